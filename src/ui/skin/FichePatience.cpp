/*
 * Shows a topmost window of stacked panels around a running job. CreerFichePatience chooses the
 * panels that appear, Tracer feeds the memo while the job works, and AttendreFin then turns the
 * button into a closing one and waits in a local event loop. The button, hiding and destruction
 * all end that wait through attente_. Showing the window disables the others and opens its input
 * in the event bridge; hiding it undoes both.
 */
#include "ui/skin/FichePatience.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

#include "database/translation/ChaineRessource.h"
#include "platform/ui/Polices.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Alignement.h"
#include "ui/skin/Dessin.h"

namespace {

const TChaineRessource kInterrompre("FichePatience", "FichePatienceInterrompre", "&Interrompre");
const TChaineRessource kFermer("FichePatience", "FichePatienceFermer", "&Fermer");
const TChaineRessource kFinDeTraitement("FichePatience", "FichePatienceFinDeTraitement", "Fin de traitement");

TZytPanel* Panneau(QWidget* parent, const char* nom, TAlign align, int hauteur = 0) {
  auto* panneau = new TZytPanel(parent);
  panneau->setObjectName(QString::fromLatin1(nom));
  panneau->SetBevelOuter(TBevelCut::bvNone);
  panneau->SetBevelInner(TBevelCut::bvNone);
  if (hauteur > 0) panneau->resize(panneau->width(), hauteur);
  DefinirAlign(*panneau, align);
  return panneau;
}

}  // namespace

// The panel pointers stay null until InitialiserFiche has built them, so it has to run before the
// window is shown, traced to or waited on.
TFichePatience::TFichePatience(QWidget* parent) : TSVSkinFormArrondie(parent) {}

TFichePatience::~TFichePatience() {
  if (attente_) attente_->quit();
}

void TFichePatience::InitialiserFiche() {
  TSVSkinFormArrondie::InitialiserFiche();
  setObjectName(QStringLiteral("FichePatience"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Resizeable = true;
  SetCaption(QStringLiteral("Patientez"));
  SetFermer(true);
  SetAide(false);
  SetConfiguration(false);
  QFont police = PoliceEcran("Arial", 8, true);
  setFont(police);

  PanelPere = Panneau(this, "PanelPere", alNone);
  PanelPere->SetBorderWidth(10);
  PanelTexte = Panneau(PanelPere, "PanelTexte", alTop, 41);
  PanelTexte->SetCaption(QStringLiteral("Chargement..."));
  PanelTexte->setFont(PoliceEcran("Arial", 8, true));
  PanelBouton = Panneau(PanelPere, "PanelBouton", alBottom, 45);
  BtnInterrompre = new TSVbsSkinButton(PanelBouton);
  BtnInterrompre->setObjectName(QStringLiteral("BtnInterrompre"));
  BtnInterrompre->SetDefault(true);
  BtnInterrompre->SetCaption(VersQString(LoadResString(kInterrompre)));
  // A click only raises flags and ends a pending wait; it does not stop the job, which has to look
  // at Interrompu() itself.
  BtnInterrompre->OnClick = [this](TSVbsSkinButton&) {
    interrompu_ = true;
    clique_ = true;
    if (attente_) attente_->quit();
  };
  PanelGauge = Panneau(PanelPere, "PanelGauge", alBottom, 44);
  PanelGauge->SetBorderWidth(4);
  PanelPourcent = Panneau(PanelGauge, "PanelPourcent", alTop, 18);
  PanelPourcent->SetCaption(QStringLiteral("0%"));
  ProgressBar = new TSVbsSkinGauge(PanelGauge);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->SetSVCouleur(0x33FF33);
  ProgressBar->SetValue(0);
  DefinirAlign(*ProgressBar, alTop);
  PanelTrace = Panneau(PanelPere, "PanelTrace", alClient);
  PanelTrace->SetBorderWidth(4);
  IEbsSkinScrollBar1 = new TSVbsSkinScrollBar(PanelTrace, TScrollBarKind::sbVertical);
  IEbsSkinScrollBar1->setObjectName(QStringLiteral("IEbsSkinScrollBar1"));
  DefinirAlign(*IEbsSkinScrollBar1, alRight);
  Memo1 = new TSVSkinMemo(PanelTrace);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(PoliceEcran("Arial", 8));
  Memo1->setReadOnly(true);
  DefinirAlign(*Memo1, alClient);
  Memo1->SetVScrollBar(IEbsSkinScrollBar1);
  // The client area 587 x 450.
  const QSize marges = size() - RectangleClient().size();
  resize(QSize(587, 450) + marges);
}

void TFichePatience::resizeEvent(QResizeEvent* e) {
  TSVSkinFormArrondie::resizeEvent(e);
  ProtegerQt([&] {
    // A resize can arrive before InitialiserFiche has built the panels.
    if (!PanelPere) return;
    PanelPere->setGeometry(RectangleClient());
    BtnInterrompre->move((PanelBouton->width() - BtnInterrompre->width()) / 2,
                         (PanelBouton->height() - BtnInterrompre->height()) / 2);
  });
}

// Adds up the heights of the parts in use and takes the wider of the text and a minimum. With
// button, gauge and trace the height is 51 + 45 + 44 + 300 = 440. Without a trace, a text 300
// pixels wide gives 300 + 2 * 10 + 10 = 330, above the minimum of 250.
QSize TFichePatience::TailleClientAjustee() const {
  int hauteur = 51;
  if (BtnInterrompre->isEnabled()) hauteur += 45;
  // isVisibleTo tells whether the panel would show along with PanelPere, so the size can be asked
  // for before the window is on screen, when isVisible would be false.
  if (PanelGauge->isVisibleTo(PanelPere)) hauteur += 44;
  if (PanelTrace->isVisibleTo(PanelPere)) hauteur += 300;
  const int texte = TSVRetaillageObjet::LargeurTexte(PanelTexte->font(), PanelTexte->Caption());
  const int largeur =
      std::max(texte + 2 * PanelPere->BorderWidth() + 10, PanelTrace->isVisibleTo(PanelPere) ? 590 : 250);
  return {largeur, hauteur};
}

void TFichePatience::AjusterTaille() {
  // What the frame and title band add around the client area, measured at the current size; it
  // turns the wanted client size into a window size.
  const QSize marges = size() - RectangleClient().size();
  resize(TailleClientAjustee() + marges);
  if (QScreen* ecran = QApplication::primaryScreen()) {
    const QRect zone = ecran->geometry();
    move(zone.left() + (zone.width() - width()) / 2, zone.top() + (zone.height() - height()) / 2);
  }
}

void TFichePatience::showEvent(QShowEvent* e) {
  TSVSkinFormArrondie::showEvent(e);
  ProtegerQt([&] {
    desactivees_ = std::make_unique<TFenetresDesactivees>(this);
    AjusterTaille();
  });
  // The only enabled window: its button reaches it whenever the job lets the
  // windows turn.
  if (TPontBoucleQt* pont = TPontBoucleQt::Courant()) pont->OuvrirEntree(*this);
}

// Undoes showEvent in reverse order, then ends the wait of AttendreFin, which would otherwise hold
// on for a click that can no longer come.
void TFichePatience::hideEvent(QHideEvent* e) {
  if (TPontBoucleQt* pont = TPontBoucleQt::Courant()) pont->FermerEntree(*this);
  TSVSkinFormArrondie::hideEvent(e);
  desactivees_.reset();
  if (attente_) attente_->quit();
}

void TFichePatience::Tracer(const String& texte) {
  const QString ajout = VersQString(texte);
  const QString ancien = Memo1->toPlainText();
  // No line break is added, so callers end their text with one. With "a\n" already there, adding
  // "b\n" gives "b\na\n" under TraceAvant and "a\nb\n" otherwise.
  Memo1->setPlainText(TraceAvant ? ajout + ancien : ancien + ajout);
  // repaint draws immediately; update would wait for the event loop, which a busy job may not
  // reach for a long time.
  if (Memo1->isVisible()) Memo1->repaint();
}

void TFichePatience::AttendreFin() {
  fini_ = true;
  // Forgets an interruption asked for during the job, so a caller that needs Interrompu() reads it
  // before this call.
  interrompu_ = false;
  clique_ = false;
  BtnInterrompre->setEnabled(true);
  BtnInterrompre->SetCaption(VersQString(LoadResString(kFermer)));
  Tracer(LoadResString(kFinDeTraitement) + "\n");
  // A hidden window cannot be clicked, and its hideEvent has already passed, so a loop started
  // here might never end.
  if (!isVisible()) return;
  QEventLoop boucle;
  // The loop lives on this stack; the QPointer becomes null when it is destroyed, which makes
  // later quit calls skip it.
  attente_ = &boucle;
  boucle.exec();
}

std::unique_ptr<TFichePatience> CreerFichePatience(TSVbsSkinData* skin, const String& titre, const String& texte,
                                                   bool traceAvant, bool avecTrace, bool interruptible,
                                                   bool avecJauge) {
  auto fiche = TSVCustomFormArrondie::Creer<TFichePatience>();
  if (skin) fiche->SetSkin(skin);
  fiche->SetCaption(VersQString(titre));
  fiche->PanelTexte->SetCaption(VersQString(texte));
  fiche->TraceAvant = traceAvant;
  fiche->PanelGauge->setVisible(avecJauge);
  fiche->BtnInterrompre->setEnabled(interruptible);
  // A trace keeps the button panel even with nothing to interrupt, because AttendreFin enables the
  // button there for closing.
  fiche->PanelBouton->setVisible(avecTrace || interruptible);
  fiche->PanelTrace->setVisible(avecTrace);
  if (!interruptible) {
    // Nothing to interrupt: the work counts as over and the button closes.
    fiche->fini_ = true;
    fiche->BtnInterrompre->SetCaption(VersQString(LoadResString(kFermer)));
  }
  // Panels were shown or hidden after their first alignment, so their places are worked out again.
  AlignerEnfants(*fiche->PanelPere, fiche->PanelPere->contentsRect());
  return fiche;
}

void AfficherErreurFichePatience(const String& titre, const String& texte, const String& details) {
  auto fiche = CreerFichePatience(nullptr, titre, texte, false, true, false, false);
  // Has to come before AttendreFin, which returns at once for a hidden window and would let the
  // error vanish unread.
  fiche->show();
  if (TPontBoucleQt* pont = TPontBoucleQt::Courant()) pont->TraiterEvenementsFenetres();
  fiche->repaint();
  fiche->Tracer(details + "\n");
  fiche->AttendreFin();
  fiche->hide();
}
