/*
 * Offers a list of two columns to choose from and reports the choice through the modal result: 1
 * when validated, 2 when given up. The caller fills in Texte, Parseur and Validation and sets the
 * list's rows before showing the window. Each showing wires the selection, fits the size to the
 * rows and goes to the first row; each hiding removes the wiring. The size itself comes from a
 * free function that depends on its arguments alone.
 */
#include "app/window/SrvFicheSelection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/BoutonSkin.h"

namespace {
constexpr int kHauteurLigne = 17;
constexpr int kHauteurBoutons = 30;
}  // namespace

QSize TailleFicheSelection(std::int32_t lignes, std::int32_t hauteurLigne, const std::vector<int>& largeurs, int haut,
                           int hauteurEcran, const TMetriquesFicheSelection& m) {
  const int fixe = m.HauteurTitre + m.HauteurBoutons + 2 * m.CadreY + 8;
  // A row takes one pixel more than its height: 10 rows of 17 need 180.
  int hauteur = fixe + (hauteurLigne + 1) * lignes;
  const int deuxTiers = hauteurEcran * 2 / 3;
  // With 68 fixed, 50 rows of 17 and a screen 1080 high, the wanted height is 968 and two thirds
  // are 720. A top at 100 gives 720; a top at 500 leaves no room for that and gives 1080 - 500 -
  // 10 = 570; a top at 950 would leave 120, so 90 is taken, which the minimum below raises to 200.
  if (hauteur >= deuxTiers || haut + hauteur > hauteurEcran) {
    if (haut + deuxTiers <= hauteurEcran)
      hauteur = deuxTiers;
    else if (hauteurEcran - haut - 10 > 150)
      hauteur = hauteurEcran - haut - 10;
    else
      hauteur = 90;
  }
  hauteur = std::max(hauteur, 200);
  int largeur = 0;
  for (int l : largeurs) largeur += l;
  // Tested on the final height: in the example, 900 of rows against 720 - 68 = 652 adds the scroll
  // bar.
  if ((hauteurLigne + 1) * lignes > hauteur - fixe) largeur += m.Ascenseur;
  return QSize(largeur + 2 * m.CadreX + 4, hauteur);
}

TSrvFicheSelection::TSrvFicheSelection()
    : TFormeKit(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint) {
  setObjectName("SrvFicheSelection");
  setWindowTitle(VersQString("Sélectionner"_cp));
  setFont(PoliceEcran("Arial", 9, true));
  resize(268, 365);
  setMinimumHeight(200);
  liste_ = new TZytStringList(this);
  liste_->setObjectName("SrvListeSelection");
  liste_->SetFixedCols(0);
  liste_->SetFixedRows(0);
  liste_->SetDefaultRowHeight(kHauteurLigne);
  liste_->SetZytOptions(TZytOptions{AvecModification});
  for (std::int32_t c = 1; c <= 2; ++c)
    liste_->AjouterColonne(String(1, char('0' + c)), 120, nullptr, nullptr,
                           [this, c](TZytCustomList& l, std::int32_t, std::int32_t ligne, QRect& r, TListZytDrawState) {
                             // Texte is tested at each paint, since calling an empty std::function
                             // throws.
                             if (QPainter* p = l.Canvas(); p && Texte)
                               DessinerTexte(*p, r.adjusted(2, 0, -2, 0), VersQString(Texte(c, ligne)),
                                             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                           },
                           nullptr, String());
  liste_->SurAccederAuPremier = [](TZytCustomList&, TListCoord) { return true; };
  liste_->SurAvancer = liste_->SurAccederAuPremier;
  liste_->installEventFilter(this);
  panelBoutons_ = new QWidget(this);
  panelBoutons_->setObjectName("PanelBoutons");
  annuler_ = new TSVbsSkinButton(panelBoutons_);
  annuler_->setObjectName("BoutonAnnuler");
  annuler_->SetCaption(TexteCle(String("srvselecA")));
  annuler_->Cancel = true;
  annuler_->OnClick = [this](TSVbsSkinButton&) {
    SetModalResult(2);
    hide();
  };
  valider_ = new TSVbsSkinButton(panelBoutons_);
  valider_->setObjectName("BoutonValider");
  valider_->SetCaption(TexteCle(String("srvselecV")));
  valider_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Valider(); }); };
  // Parseur is looked up at each call, so it may be set after the window is made; without one no
  // text designates a row.
  liste_->SurParseur = [this](TZytCustomList&, const String& texte) { return Parseur ? Parseur(texte) : -1; };
  // A request to modify a row stands for the Validate button and obeys the same enabled state; the
  // modification itself is always refused.
  liste_->SurRequeteModification = [this](TZytCustomList&, TListCoord) {
    if (valider_->isEnabled()) Valider();
    return false;
  };
}

// Validate is enabled only on an existing row: with 5 rows and no fixed one, rows 0 to 4.
void TSrvFicheSelection::Brancher() {
  liste_->SurSelection = [this](TZytCustomList& l) {
    const TListCoord c = l.Courante();
    valider_->setEnabled(c.Y >= l.FixedRows() && c.Y < l.RowCount());
  };
}

void TSrvFicheSelection::Valider() {
  if (Validation && !Validation()) return;
  // The result is set before hiding, because changeEvent writes 2 over a result still at 0 when
  // the window loses activation.
  SetModalResult(1);
  hide();
}

void TSrvFicheSelection::AjusterTaille() {
  TMetriquesFicheSelection m;
  // This difference holds the whole vertical frame, top and bottom together, so CadreY stays at 0
  // and nothing is counted twice.
  m.HauteurTitre = frameGeometry().height() - geometry().height();
  m.CadreX = (frameGeometry().width() - geometry().width()) / 2;
  m.Ascenseur = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m.HauteurBoutons = kHauteurBoutons;
  std::vector<int> largeurs;
  for (std::int32_t c = 1; c <= liste_->NombreColonnes(); ++c) largeurs.push_back(liste_->LargeurColonne(c));
  QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect zone = ecran ? ecran->geometry() : QRect(0, 0, 1024, 768);
  // The top is counted from the screen's own: on a screen that starts at 1080, a window at 1200
  // has its top at 120.
  resize(TailleFicheSelection(liste_->RowCount(), kHauteurLigne, largeurs, y() - zone.top(), zone.height(), m));
}

void TSrvFicheSelection::showEvent(QShowEvent* evenement) {
  TFormeKit::showEvent(evenement);
  ProtegerQt([this] {
    Brancher();
    AjusterTaille();
    liste_->Redessiner();
    liste_->setFocus();
    if (liste_->RowCount() > 0) liste_->DeplacerCourante(0, 0);
    valider_->setEnabled(true);
  });
}

void TSrvFicheSelection::hideEvent(QHideEvent* evenement) {
  liste_->SurSelection = nullptr;
  TFormeKit::hideEvent(evenement);
}

void TSrvFicheSelection::changeEvent(QEvent* evenement) {
  TFormeKit::changeEvent(evenement);
  // The event comes on gaining activation as well as on losing it; only a loss on a visible window
  // goes on.
  if (evenement->type() != QEvent::ActivationChange || !isVisible() || isActiveWindow()) return;
  // Another window taken: the choice is given up.
  if (ModalResult() == 0) SetModalResult(2);
  hide();
}

void TSrvFicheSelection::resizeEvent(QResizeEvent*) {
  ProtegerQt([this] {
    panelBoutons_->setGeometry(0, height() - kHauteurBoutons, width(), kHauteurBoutons);
    liste_->setGeometry(0, 0, width(), height() - kHauteurBoutons);
    const int moitie = width() / 2;
    annuler_->setGeometry(0, 2, moitie, kHauteurBoutons - 4);
    // Validate takes the remainder, so an odd width leaves no gap: 269 is split into 134 and 135.
    valider_->setGeometry(moitie, 2, width() - moitie, kHauteurBoutons - 4);
  });
}

bool TSrvFicheSelection::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == liste_ && evenement->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(evenement)->key();
    if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
      // Return in the list moves the focus to Validate and goes no further, so the list does not
      // see the key.
      valider_->setFocus();
      return true;
    }
  }
  return false;
}
