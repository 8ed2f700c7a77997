/*
 * Asks for a multi-line text in a modal dialog and hands it back only when the user validates.
 * SaisirMemo builds, fills and runs the dialog; the buttons, or Enter caught by the event filter,
 * set the modal result it tests. Text changes pass through the length cut, and resizes through one
 * layout routine. The size lives in a process-wide static, read when a dialog is built and shown,
 * and written when it hides.
 */
#include "app/window/FicheMemo.h"

#include <QKeyEvent>

#include <algorithm>

#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/PiecesKit.h"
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
  // Keys go to the memo first, so Enter has to be caught here before the memo turns it into a line
  // break.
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
  annuler_->Cancel = true;
  annuler_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(2); };
  valider_ = new TSVbsSkinButton(panelBoutons_);
  valider_->setObjectName("BtnValider");
  valider_->SetCaption(TexteCle(String("SaisirMemoValider")));
  valider_->SetDefault(true);
  valider_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(1); };
  for (TSVbsSkinButton* b : {annuler_, valider_}) b->resize(90, 25);
  retaillage_ = new QLabel(this);
  retaillage_->setObjectName("ImageResize");
  retaillage_->setPixmap(QPixmap::fromImage(ImageTransparente(ChargerImage("RetaillageFenetre"))));
  retaillage_->resize(12, 12);
  Resizeable = true;
  resize(Memorisee());
}

// When not editable, only the cancel button stays usable, and showEvent gives it the focus.
void TFicheMemo::DefinirEditable(bool editable) {
  memo_->setEnabled(editable);
  valider_->setEnabled(editable);
}

String TFicheMemo::Texte() const { return DepuisQString(memo_->toPlainText()); }

// Drops what exceeds the limit from the end of the text, wherever the typing took place: with a
// limit of 5, "abcdef" becomes "abcde". A limit of 0 or less means none.
void TFicheMemo::Couper() {
  if (coupe_ || longueurMaximale_ <= 0) return;
  const QString texte = memo_->toPlainText();
  if (texte.size() <= longueurMaximale_) return;
  // setPlainText emits textChanged again; the flag stops that nested call. It also resets the
  // cursor, hence the move to the end.
  coupe_ = true;
  memo_->setPlainText(texte.left(longueurMaximale_));
  QTextCursor curseur = memo_->textCursor();
  curseur.movePosition(QTextCursor::End);
  memo_->setTextCursor(curseur);
  coupe_ = false;
}

void TFicheMemo::Disposer() {
  // Inside the frame and the title band.
  const QRect c = contentsRect();
  const int largeur = c.width(), hauteur = c.height();
  panelBoutons_->setGeometry(c.left(), c.top() + hauteur - kHauteurBoutons, largeur, kHauteurBoutons);
  label_->setGeometry(c.left() + kBord, c.top() + kBord, largeur - 2 * kBord, kHauteurLabel);
  // With a content height of 140, the memo gets 140 - 47 - 16 - 18 = 59 pixels; max keeps a very
  // small window from giving a negative height.
  memo_->setGeometry(c.left() + kBord, c.top() + kBord + kHauteurLabel, largeur - 2 * kBord,
                     std::max(0, hauteur - kHauteurBoutons - 2 * kBord - kHauteurLabel));
  aide_->move(kBord, (kHauteurBoutons - aide_->height()) / 2);
  const int y = (kHauteurBoutons - valider_->height()) / 2;
  valider_->move(largeur - kBord - valider_->width(), y);
  annuler_->move(valider_->x() - 6 - annuler_->width(), y);
  // QRect's right and bottom are the last pixels inside, hence the + 1 before taking off the
  // grip's 12.
  retaillage_->move(c.right() + 1 - 12, c.bottom() + 1 - 12);
  retaillage_->raise();
}

void TFicheMemo::resizeEvent(QResizeEvent* evenement) {
  TFicheModaleArrondie::resizeEvent(evenement);
  ProtegerQt([this] { Disposer(); });
}

void TFicheMemo::showEvent(QShowEvent* evenement) {
  resize(Memorisee());
  // The memo keeps 40 pixels, and the buttons' row its help text.
  const QMargins m = contentsMargins();
  const int fixe = kHauteurBoutons + 2 * kBord + kHauteurLabel + m.top() + m.bottom();
  // At this minimum width, 8 pixels remain between the help text and the cancel button.
  setMinimumSize(aide_->width() + 2 * kBord + annuler_->width() + valider_->width() + 6 + kBord + m.left() + m.right(),
                 fixe + kMemoMinimum);
  if (memo_->isEnabled())
    memo_->setFocus();
  else
    annuler_->setFocus();
  TFicheModaleArrondie::showEvent(evenement);
}

void TFicheMemo::hideEvent(QHideEvent* evenement) {
  // The size is kept whether the user validated or cancelled.
  Memorisee() = size();
  TFicheModaleArrondie::hideEvent(evenement);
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
  // A plain Enter is swallowed even when the validate button is disabled, so it never adds a line.
  return pris;
}

bool SaisirMemo(const String& titre, const String& libelle, std::int32_t gauche, std::int32_t haut,
                std::int32_t longueurMaximale, String& texte, bool editable) {
  TFicheMemo fiche;
  // One non-zero coordinate is enough: (0, 200) is used as given, (0, 0) centres.
  if (gauche != 0 || haut != 0)
    fiche.move(gauche, haut);
  else
    fiche.CentrerSurFichePrincipale();
  fiche.DefinirEditable(editable);
  fiche.SetCaption(VersQString(titre));
  fiche.LabelMemo().setText(VersQString(libelle));
  // Set before the text, so that an initial text that is too long is cut as well.
  fiche.DefinirLongueurMaximale(longueurMaximale);
  fiche.MemoTexte().setPlainText(VersQString(texte));
  // 1 comes from the validate button; with another result the caller's text stays untouched.
  if (fiche.ShowModal() != 1) return false;
  texte = fiche.Texte();
  return true;
}
