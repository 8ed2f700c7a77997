#include "app/window/FicheMemo.h"

#include <QKeyEvent>

#include <algorithm>

#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/Memos.h"

namespace {
constexpr int kBord = 8;
constexpr int kHauteurBoutons = 47;
constexpr int kHauteurLabel = 18;
constexpr int kMemoMinimum = 40;
QSize& Memorisee() {
  static QSize taille(539, 155);
  return taille;
}
}  // namespace

QSize TFicheMemo::TailleMemorisee() { return Memorisee(); }

TFicheMemo::TFicheMemo() {
  setObjectName("FicheMemo");
  setFont(PoliceEcran("Arial", 9));
  label_ = new QLabel(this);
  label_->setObjectName("LabelMemo");
  memo_ = new TSVSkinMemo(this);
  memo_->setObjectName("MemoTexte");
  memo_->installEventFilter(this);
  QObject::connect(memo_, &QPlainTextEdit::textChanged, this, [this] { ProtegerQt([this] { Couper(); }); });
  panelBoutons_ = new QWidget(this);
  panelBoutons_->setObjectName("PanelBoutons");
  aide_ = new QLabel(TexteCle(String("SaisirMemoAideRetourChariot")), panelBoutons_);
  aide_->setObjectName("LabelRetourALaLigne");
  aide_->adjustSize();
  annuler_ = new TSVbsSkinButton(panelBoutons_);
  annuler_->setObjectName("BtnAnnule");
  annuler_->SetCaption(TexteCle(String("SaisirMemoAnnuler")));
  annuler_->ModalResult = 2;
  annuler_->Cancel = true;
  valider_ = new TSVbsSkinButton(panelBoutons_);
  valider_->setObjectName("BtnValider");
  valider_->SetCaption(TexteCle(String("SaisirMemoValider")));
  valider_->ModalResult = 1;
  valider_->SetDefault(true);
  for (TSVbsSkinButton* b : {annuler_, valider_}) b->resize(90, 25);
  retaillage_ = new QLabel(this);
  retaillage_->setObjectName("ImageResize");
  retaillage_->setPixmap(QPixmap::fromImage(ChargerImage("RetaillageFenetre")));
  retaillage_->resize(12, 12);
  resize(Memorisee());
}

void TFicheMemo::DefinirEditable(bool editable) {
  memo_->setEnabled(editable);
  valider_->setEnabled(editable);
}

String TFicheMemo::Texte() const { return DepuisQString(memo_->toPlainText()); }

void TFicheMemo::Couper() {
  if (coupe_ || longueurMaximale_ <= 0) return;
  const QString texte = memo_->toPlainText();
  if (texte.size() <= longueurMaximale_) return;
  coupe_ = true;
  memo_->setPlainText(texte.left(longueurMaximale_));
  QTextCursor curseur = memo_->textCursor();
  curseur.movePosition(QTextCursor::End);
  memo_->setTextCursor(curseur);
  coupe_ = false;
}

void TFicheMemo::Disposer() {
  const int largeur = width(), hauteur = height();
  panelBoutons_->setGeometry(0, hauteur - kHauteurBoutons, largeur, kHauteurBoutons);
  label_->setGeometry(kBord, kBord, largeur - 2 * kBord, kHauteurLabel);
  memo_->setGeometry(kBord, kBord + kHauteurLabel, largeur - 2 * kBord,
                     std::max(0, hauteur - kHauteurBoutons - 2 * kBord - kHauteurLabel));
  aide_->move(kBord, (kHauteurBoutons - aide_->height()) / 2);
  const int y = (kHauteurBoutons - valider_->height()) / 2;
  valider_->move(largeur - kBord - valider_->width(), y);
  annuler_->move(valider_->x() - 6 - annuler_->width(), y);
  retaillage_->move(largeur - 12, hauteur - 12);
  retaillage_->raise();
}

void TFicheMemo::resizeEvent(QResizeEvent*) {
  ProtegerQt([this] { Disposer(); });
}

void TFicheMemo::showEvent(QShowEvent* evenement) {
  resize(Memorisee());
  // The memo keeps 40 pixels, and the buttons' row its help text.
  const int fixe = kHauteurBoutons + 2 * kBord + kHauteurLabel;
  setMinimumSize(aide_->width() + 2 * kBord + annuler_->width() + valider_->width() + 6 + kBord,
                 fixe + kMemoMinimum);
  if (memo_->isEnabled())
    memo_->setFocus();
  else
    annuler_->setFocus();
  TFormeKit::showEvent(evenement);
}

void TFicheMemo::hideEvent(QHideEvent* evenement) {
  Memorisee() = size();
  TFormeKit::hideEvent(evenement);
}

bool TFicheMemo::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet != memo_ || evenement->type() != QEvent::KeyPress) return false;
  auto* touche = static_cast<QKeyEvent*>(evenement);
  if (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter) return false;
  bool pris = true;
  ProtegerQt([&] {
    if (touche->modifiers() & Qt::ShiftModifier)
      memo_->insertPlainText("\n");
    else if (valider_->isEnabled())
      valider_->ExecuterClic();
  });
  return pris;
}

bool SaisirMemo(const String& titre, const String& libelle, std::int32_t gauche, std::int32_t haut,
                std::int32_t longueurMaximale, String& texte, bool editable) {
  TFicheMemo fiche;
  if (gauche != 0 || haut != 0)
    fiche.move(gauche, haut);
  else
    fiche.CentrerSurFichePrincipale();
  fiche.DefinirEditable(editable);
  fiche.setWindowTitle(VersQString(titre));
  fiche.LabelMemo().setText(VersQString(libelle));
  fiche.DefinirLongueurMaximale(longueurMaximale);
  fiche.MemoTexte().setPlainText(VersQString(texte));
  if (fiche.ShowModal() != 1) return false;
  texte = fiche.Texte();
  return true;
}
