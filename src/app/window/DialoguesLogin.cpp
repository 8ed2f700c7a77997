/*
 * Asks for a user code and a password, in two windows built on one common form. The form lays out
 * the fields, puts the entries in capitals and leads Enter from one field to the next. The
 * server's identification screen is not modal: it hands the entry to the main form, and closing it
 * cancels the login in progress. The password dialog is modal and returns the entry to its caller,
 * with a new dialog for each request.
 */
#include "app/window/DialoguesLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include "app/FormServeurPrincipalNouveau.h"
#include "kernel/system/Dialogues.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "platform/ui/ChampMotDePasse.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/SaisiesPack.h"

namespace {
QString Libelle(const char* cle) { return TexteCle(String(cle)) + " :"; }

// Goes through QString so that accented letters are capitalised too, not just ASCII ones.
String Majuscules(const String& texte) { return DepuisQString(VersQString(texte).toUpper()); }
}  // namespace

// ---------------------------------------------------------------------------
TFicheLogin::TFicheLogin(int largeur, int hauteur, const char* cleCode, const char* cleMotDePasse,
                         const char* cleValider, const char* cleAnnuler) {
  setFixedSize(largeur, hauteur);
  setFont(PoliceEcran("Arial", 9));
  auto* lCode = new QLabel(Libelle(cleCode), this);
  lCode->setObjectName("LUserName");
  lCode->setGeometry(12, 12, largeur - 24, 16);
  login_ = new TSVbsSkinEdit(this);
  login_->setObjectName("EditLogin");
  login_->setGeometry(12, 30, 60, 21);
  // Codes have at most three characters; Qt also cuts longer texts set by program.
  login_->Edition().setMaxLength(3);
  QFont gras = login_->Edition().font();
  gras.setBold(true);
  login_->Edition().setFont(gras);
  auto* lMotDePasse = new QLabel(Libelle(cleMotDePasse), this);
  lMotDePasse->setObjectName("LPassword");
  lMotDePasse->setGeometry(12, 56, largeur - 24, 16);
  motDePasse_ = new TSVbsSkinPasswordEdit(this);
  motDePasse_->setObjectName("EditMotDePasse");
  motDePasse_->setGeometry(12, 74, largeur - 24, 21);
  annuler_ = new TSVbsSkinButton(this);
  annuler_->setObjectName("BtnAnnuler");
  annuler_->SetCaption(TexteCle(String(cleAnnuler)));
  // Both buttons are placed from the right edge: for a width of 210, this one covers 38 to 116 and
  // the other 122 to 200.
  annuler_->setGeometry(largeur - 172, hauteur - 32, 78, 24);
  annuler_->Cancel = true;
  annuler_->ModalResult = 2;
  valider_ = new TSVbsSkinButton(this);
  valider_->setObjectName("BtnValider");
  valider_->SetCaption(TexteCle(String(cleValider)));
  valider_->setGeometry(largeur - 88, hauteur - 32, 78, 24);
  // The filters go in last, because eventFilter dereferences both fields.
  login_->Edition().installEventFilter(this);
  motDePasse_->Edition().installEventFilter(this);
  for (TSVbsSkinButton* b : {valider_, annuler_}) b->installEventFilter(this);
}

// Capitalises by itself, so the answer does not depend on the field having lost the focus first.
String TFicheLogin::Code() const { return Majuscules(DepuisQString(login_->Text())); }

// The password is capitalised as well: abc is passed on as ABC. Callers run this before reading
// the password field, since a validation by keyboard may come before any loss of focus.
void TFicheLogin::MettreEnMajuscules() {
  login_->SetText(login_->Text().toUpper());
  QLineEdit& champ = motDePasse_->Edition();
  champ.setText(champ.text().toUpper());
}

// Answers True only for an Enter key that moved the focus; other events go on to their widget,
// including the mouse press that ends a pending entry. Enter in the password field only focuses
// the validate button and submits nothing.
bool TFicheLogin::eventFilter(QObject* objet, QEvent* evenement) {
  bool pris = false;
  ProtegerQt([&] {
    if (evenement->type() == QEvent::MouseButtonPress && (objet == valider_ || objet == annuler_)) {
      // A pending in-place entry anywhere ends before the button acts.
      TerminerSaisieEnCours(false);
      return;
    }
    if (evenement->type() == QEvent::FocusOut) {
      if (objet == &login_->Edition()) login_->SetText(login_->Text().toUpper());
      if (objet == &motDePasse_->Edition()) {
        QLineEdit& champ = motDePasse_->Edition();
        champ.setText(champ.text().toUpper());
      }
      return;
    }
    if (evenement->type() != QEvent::KeyPress) return;
    auto* touche = static_cast<QKeyEvent*>(evenement);
    if (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter) return;
    // Enter moves on and is swallowed.
    if (objet == &login_->Edition()) {
      motDePasse_->Edition().setFocus();
      pris = true;
    } else if (objet == &motDePasse_->Edition()) {
      valider_->setFocus();
      pris = true;
    }
  });
  return pris;
}

// ---------------------------------------------------------------------------
TEcranIdentificationServeur::TEcranIdentificationServeur(TFormServeurPrincipalNouveau& fiche)
    : TFicheLogin(210, 145, "SupConstCode_de_lutilisateur3", "SupConstMot_de_passe3", "SupConstValider",
                  "SupConstAnnuler"),
      fiche_(fiche) {
  setObjectName("IdentificationServeur");
  setWindowTitle(TexteCle(String("EcrIdentificationTitreFenetre")));
  BoutonValider().OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Valider(); }); };
  // The common form gives this button the modal result 2; here it is reset and the click closes
  // the window, which leads to closeEvent.
  BoutonAnnuler().ModalResult = 0;
  BoutonAnnuler().OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { close(); }); };
}

void TEcranIdentificationServeur::Informer(const String& texte) {
  AfficherMessage(true, texte, String(), GenreMessageInformation, BoutonOk);
}

void TEcranIdentificationServeur::VerifierProfil() {
  AvertirUtilisateurSansAffectation(Code(), NumeroProfilServeurCourant(), *this);
}

// Can be called again while the window is already visible: the fields start afresh and the button
// that Valider disabled works again, but the window is not centred a second time.
void TEcranIdentificationServeur::Montrer() {
  EditLogin().SetText("SPR");
  EditMotDePasse().Edition().clear();
  setEnabled(true);
  BoutonValider().setEnabled(true);
  if (!isVisible()) {
    show();
    CentrerSurFichePrincipale();
  }
  VerifierProfil();
  // Comes after the profile check, so that the code field has the focus at the end.
  EditLogin().Edition().setFocus();
}

// hide() runs hideEvent before returning; the flag tells it that the program itself is hiding the
// window, so the login in progress is not cancelled.
void TEcranIdentificationServeur::Cacher() {
  enMasquage_ = true;
  hide();
  enMasquage_ = false;
}

void TEcranIdentificationServeur::Valider() {
  MettreEnMajuscules();
  // Prevents a second submission while this one is under way; Montrer enables the button again.
  BoutonValider().setEnabled(false);
  const String code = Code();
  const String motDePasse = DepuisQString(EditMotDePasse().Edition().text());
  // The users base client, when there is one, gets the code before the login starts.
  if (TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus())
    client->DefinirCodeIdentification(code.substr(0, 3));
  fiche_.SaisirLogin(code, motDePasse);
  VerifierProfil();
}

void TEcranIdentificationServeur::closeEvent(QCloseEvent* evenement) {
  ProtegerQt([&] {
    evenement->accept();
    // Cancel (or the close box) stops the search.
    fiche_.AnnulerSaisieLogin();
  });
}

void TEcranIdentificationServeur::hideEvent(QHideEvent* evenement) {
  TFicheLogin::hideEvent(evenement);
  ProtegerQt([&] {
    setEnabled(true);
    // A hide that does not come from Cacher cancels the login, but only if the main form is still
    // waiting for the entry.
    if (!enMasquage_ && fiche_.Etat() == TEtatServeur::EnCoursDeSaisieDuLogin) fiche_.AnnulerSaisieLogin();
  });
}

// ---------------------------------------------------------------------------
TPasswordDlgSkinee::TPasswordDlgSkinee()
    : TFicheLogin(208, 135, "NetUserCode", "NetUserMotDePasse", "NetUserValider", "NetUserAnnuler") {
  setObjectName("PasswordDlgSkinee");
  BoutonValider().ModalResult = 1;
  BoutonValider().SetDefault(true);
  // The click only capitalises the fields; the modal result 1 is what makes Saisir answer True.
  BoutonValider().OnClick = [this](TSVbsSkinButton&) { MettreEnMajuscules(); };
}

void TPasswordDlgSkinee::Informer(const String& texte) {
  AfficherMessage(true, texte, String(), GenreMessageInformation, BoutonOk);
}

// Both outputs are filled even when the user cancels, so the caller must test the answer before
// using them.
bool TPasswordDlgSkinee::Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) {
  setWindowTitle(TexteCle(String("NetUserTitreFenetre")));
  EditLogin().SetText(VersQString(codePropose));
  EditLogin().setEnabled(codeModifiable);
  EditMotDePasse().Edition().clear();
  // A click of the caller still held by a mouse grab ends before the window
  // takes the input.
  if (QWidget* prise = QWidget::mouseGrabber()) prise->releaseMouse();
  // A disabled code field cannot take the focus, so the password field gets it when the code is
  // imposed.
  QWidget& entree = codeModifiable ? static_cast<QWidget&>(EditLogin().Edition()) : EditMotDePasse().Edition();
  // ShowModal blocks, so the focus and the SurAffichage callback are queued to run once its event
  // loop is turning.
  QTimer::singleShot(0, this, [this, &entree] {
    entree.setFocus();
    if (SurAffichage) SurAffichage(*this);
  });
  // Clears the result of an earlier showing, which would otherwise still be there.
  SetModalResult(0);
  const std::int32_t resultat = ShowModal();
  MettreEnMajuscules();
  code = Code();
  motDePasse = DepuisQString(EditMotDePasse().Edition().text());
  // The password has been copied out and must not stay in the field.
  EditMotDePasse().Edition().clear();
  return resultat == 1;
}

bool TSaisieLoginFenetre::Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) {
  TPasswordDlgSkinee dialogue;
  // The callback has to be handed over before Saisir, which blocks until the dialog closes.
  dialogue.SurAffichage = SurAffichage;
  return dialogue.Saisir(codePropose, codeModifiable, code, motDePasse);
}

void TSaisieLoginFenetre::Informer(const String& texte) {
  AfficherMessage(true, texte, String(), GenreMessageInformation, BoutonOk);
}
