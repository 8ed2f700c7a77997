/*
 * Builds and runs the modal dialog that edits the mail settings. InitialiserFiche makes the
 * controls and wires their clicks, RemplirSaisie writes a record into the fields, and Saisie
 * gathers them again for Valider and LireSaisie. The installed hook drives the whole: fill, run,
 * then read the fields back if the loop ended with 1. Valider guards that result, so a refused
 * entry keeps the dialog open. renseigne_ travels beside the fields because no control shows it.
 */
#include "services/window/DialogueParametresInternet.h"

#include <QLineEdit>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "platform/rtl/Chaine.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/PanneauSkin.h"
#include "ui/skin/SaisiesPack.h"

namespace {

// The literals hold accented letters as single bytes, such as \xE8, which Qt's own conversion from
// char* would read as UTF-8; VersQString converts them instead.
QString Q(const char* texte) { return VersQString(texte); }

}  // namespace

TFicheParametresInternet::TFicheParametresInternet(QWidget* parent) : TSVSkinFormArrondie(parent) {
  setObjectName("FicheParametresInternet");
}

// A virtual call made by a base constructor would not reach this override, so the controls are
// built by a call made after construction.
void TFicheParametresInternet::InitialiserFiche() {
  TSVSkinFormArrondie::InitialiserFiche();
  SetCaption(Q("Param\xE8tres de connexion"));
  QWidget* client = this;
  // Every control is created with a parent widget, which deletes it by Qt's ownership rule; the
  // pointers kept in the members own nothing.
  auto etiquette = [](QWidget* parent, const char* nom, const char* texte, int x, int y, int l) {
    auto* e = new QLabel(Q(texte), parent);
    e->setObjectName(nom);
    e->setGeometry(x, y, l, 20);
    return e;
  };
  auto edition = [](QWidget* parent, const char* nom, int x, int y, int l) {
    auto* e = new TSVbsSkinEdit(parent);
    e->setObjectName(nom);
    e->setGeometry(x, y, l, 21);
    return e;
  };
  const QRect zone = RectangleClient();
  const int x0 = zone.left() + 10, y0 = zone.top() + 8;

  auto* utilisateur = new TSVSkinGroupBox(client);
  utilisateur->setObjectName("GroupBoxUtilisateur");
  utilisateur->SetCaption(Q("Informations utilisateur"));
  utilisateur->setGeometry(x0, y0, 532, 100);
  etiquette(utilisateur, "LabelNom", "Nom :", 10, 22, 180);
  EditName = edition(utilisateur, "EditName", 200, 22, 320);
  etiquette(utilisateur, "LabelEmail", "Adresse de messagerie :", 10, 47, 180);
  EditEmail = edition(utilisateur, "EditEmail", 200, 47, 320);
  etiquette(utilisateur, "LabelReply", "Adresse de r\xE9ponse :", 10, 72, 180);
  EditReplyTo = edition(utilisateur, "EditReplyTo", 200, 72, 320);

  auto* smtp = new TSVSkinGroupBox(client);
  smtp->setObjectName("GroupBoxSMTP");
  smtp->SetCaption(Q("Serveur de messagerie pour le courrier sortant"));
  smtp->setGeometry(x0, y0 + 106, 532, 150);
  etiquette(smtp, "LabelServeurSMTP", "Courrier sortant (SMTP) :", 10, 22, 180);
  EditSmtp = edition(smtp, "EditSmtp", 200, 22, 320);
  etiquette(smtp, "LabelPortSMTP", "Num\xE9ro de port du courrier sortant (SMTP) :", 10, 47, 300);
  EditPortSmtp = edition(smtp, "EditPortSmtp", 479, 47, 41);
  CheckBoxRequiertAuthentification = new TSVSkinCheckBox(smtp);
  CheckBoxRequiertAuthentification->setObjectName("CheckBoxRequiertAuthentification");
  CheckBoxRequiertAuthentification->SetCaption(Q("Mon serveur requiert une authentification"));
  CheckBoxRequiertAuthentification->setGeometry(10, 72, 400, 18);
  // The login fields are children of this panel, so that enabling or disabling it acts on them
  // together.
  PanelAuthentificationSMTP = new TSVSkinPanel(smtp);
  PanelAuthentificationSMTP->setObjectName("PanelAuthentificationSMTP");
  PanelAuthentificationSMTP->setGeometry(20, 94, 500, 50);
  etiquette(PanelAuthentificationSMTP, "LabelNomCompteSMTP", "Nom de compte :", 0, 2, 170);
  EditNomCompteSMTP = edition(PanelAuthentificationSMTP, "EditNomCompteSMTP", 180, 2, 320);
  etiquette(PanelAuthentificationSMTP, "LabelMotDePasseSMTP", "Mot de passe :", 0, 27, 170);
  EditMotDePasseSMTP = new TSVbsSkinPasswordEdit(PanelAuthentificationSMTP);
  EditMotDePasseSMTP->setObjectName("EditMotDePasseSMTP");
  EditMotDePasseSMTP->setGeometry(180, 27, 320, 21);
  // The record takes a password of this length: the field gives as much room.
  EditMotDePasseSMTP->Edition().setMaxLength(kLongueurMotDePasseInternet);

  auto* proxy = new TSVSkinGroupBox(client);
  proxy->setObjectName("GroupBoxProxy");
  proxy->SetCaption(Q("Serveur proxy"));
  proxy->setGeometry(x0, y0 + 262, 532, 80);
  CBProxy = new TSVSkinCheckBox(proxy);
  CBProxy->setObjectName("CBProxy");
  // The literal is cut after \xE9 because a hexadecimal escape takes in all the hex digits that
  // follow: joined, "d" and "e" would become part of the number.
  CBProxy->SetCaption(Q("Utiliser un serveur proxy pour acc\xE9" "der \xE0 Internet"));
  CBProxy->setGeometry(10, 22, 400, 18);
  PanelProxy = new TSVSkinPanel(proxy);
  PanelProxy->setObjectName("PanelProxy");
  PanelProxy->setGeometry(20, 44, 500, 26);
  etiquette(PanelProxy, "LabelAdresseProxy", "Adresse :", 0, 2, 70);
  EditAdresseProxy = edition(PanelProxy, "EditAdresseProxy", 80, 2, 260);
  etiquette(PanelProxy, "LabelPortProxy", "Port :", 360, 2, 50);
  EditPortProxy = edition(PanelProxy, "EditPortProxy", 420, 2, 60);

  // The height is left at 0 here; the loop below moves the three buttons to their common line.
  auto bouton = [client](const char* nom, const char* texte, int x) {
    auto* b = new TSVbsSkinButton(client);
    b->setObjectName(nom);
    b->SetCaption(Q(texte));
    b->setGeometry(x, 0, 150, 25);
    return b;
  };
  BtnTester = bouton("BtnTester", "Tester les param\xE8tres", x0);
  BtnAnnuler = bouton("BtnAnnuler", "Annuler", x0 + 222);
  // The right edge falls at x0 + 382 + 150 = x0 + 532, in line with the group boxes.
  BtnValider = bouton("BtnValider", "Valider", x0 + 382);
  for (TSVbsSkinButton* b : {BtnTester, BtnAnnuler, BtnValider}) b->move(b->x(), y0 + 362);

  CheckBoxRequiertAuthentification->OnClick = [this](TSVCustomCBRB&) { Activer(); };
  CBProxy->OnClick = [this](TSVCustomCBRB&) { Activer(); };
  BtnAnnuler->OnClick = [this](TSVbsSkinButton&) { boucle_.DefinirResultat(2); };
  // The loop ends only if the checks pass. renseigne_ must be set before that, since the hook
  // reads the record after the loop and LireSaisie copies the flag into it.
  BtnValider->OnClick = [this](TSVbsSkinButton&) {
    if (Valider()) {
      renseigne_ = true;
      boucle_.DefinirResultat(1);
    }
  };
  BtnTester->OnClick = [this](TSVbsSkinButton&) { Tester(); };
  OnBoutonFermerTitreClick = [this](QWidget&) { boucle_.DefinirResultat(2); };
  // The wanted size is that of the client area: 10 + 532 + 10 = 552 across. Adding width() -
  // zone.width() makes room for the form's own frame, so a frame of 8 in all gives 560.
  resize(552 + width() - zone.width(), 422 + height() - zone.height());
  // Comes last because it writes to controls made above; it also sets the first state of the two
  // panels. The values hold until a caller gives its own record.
  RemplirSaisie(ParametresInternetParDefaut);
}

TFicheParametresInternet::~TFicheParametresInternet() = default;

// The name field takes the focus at each showing, after the base class has handled the event.
void TFicheParametresInternet::showEvent(QShowEvent* evenement) {
  TSVSkinFormArrondie::showEvent(evenement);
  EditName->Edition().setFocus();
}

// Qt disables the children along with their panel, so the fields follow without being named here.
// Their text is kept and Saisie still reads it.
void TFicheParametresInternet::Activer() {
  PanelAuthentificationSMTP->setEnabled(CheckBoxRequiertAuthentification->Checked());
  PanelProxy->setEnabled(CBProxy->Checked());
}

// The "::" inside reaches the free function, which turns the record into texts; this method of the
// same name would otherwise hide it.
void TFicheParametresInternet::RemplirSaisie(const TypeParametresInternet& parametres) {
  TSaisieParametresInternet s;
  ::RemplirSaisie(parametres, s);
  EditName->SetText(VersQString(s.Nom));
  EditEmail->SetText(VersQString(s.Email));
  EditReplyTo->SetText(VersQString(s.Reponse));
  EditSmtp->SetText(VersQString(s.Smtp));
  EditPortSmtp->SetText(VersQString(s.PortSmtp));
  CheckBoxRequiertAuthentification->CocherSansEvenement(s.Authentification);
  EditNomCompteSMTP->SetText(VersQString(s.NomCompte));
  EditMotDePasseSMTP->SetText(VersQString(s.MotDePasse));
  CBProxy->CocherSansEvenement(s.Proxy);
  EditAdresseProxy->SetText(VersQString(s.AdresseProxy));
  EditPortProxy->SetText(VersQString(s.PortProxy));
  // Kept aside so that Saisie can give the flag back with the fields.
  renseigne_ = s.Renseigne;
  // The boxes are ticked through CocherSansEvenement rather than by a click, so the panels are
  // brought into step here.
  Activer();
}

// Takes the fields as typed, ports included, as texts: the checks belong to ValiderSaisie and the
// conversion to the free LireSaisie.
TSaisieParametresInternet TFicheParametresInternet::Saisie() const {
  TSaisieParametresInternet s;
  s.Nom = DepuisQString(EditName->Text());
  s.Email = DepuisQString(EditEmail->Text());
  s.Reponse = DepuisQString(EditReplyTo->Text());
  s.Smtp = DepuisQString(EditSmtp->Text());
  s.PortSmtp = DepuisQString(EditPortSmtp->Text());
  s.Authentification = CheckBoxRequiertAuthentification->Checked();
  s.NomCompte = DepuisQString(EditNomCompteSMTP->Text());
  s.MotDePasse = DepuisQString(EditMotDePasseSMTP->Text());
  s.Proxy = CBProxy->Checked();
  s.AdresseProxy = DepuisQString(EditAdresseProxy->Text());
  s.PortProxy = DepuisQString(EditPortProxy->Text());
  s.Renseigne = renseigne_;
  return s;
}

bool TFicheParametresInternet::LireSaisie(TypeParametresInternet& parametres) {
  TSaisieParametresInternet s = Saisie();
  s.Renseigne = renseigne_;
  // A null pointer means that the texts were converted; otherwise the error carries the message to
  // show.
  if (TErreur* e = ::LireSaisie(s, parametres)) {
    // A temporary of the collector: shown, never freed here.
    AfficherMessage(true, e->LeMessage(), String(), GenreMessageInformation, BoutonOk);
    return false;
  }
  return true;
}

bool TFicheParametresInternet::Valider() {
  TSaisieParametresInternet s = Saisie();
  const TVerdictSaisieInternet verdict = ValiderSaisie(s);
  // ValiderSaisie may fill in empty ports in s, so both are written back whatever the verdict.
  // LireSaisie reads the fields afresh and would miss them otherwise.
  EditPortSmtp->SetText(VersQString(s.PortSmtp));
  EditPortProxy->SetText(VersQString(s.PortProxy));
  if (verdict.Champ == TChampParametresInternet::Aucun) {
    // The ports must read as ports before anything is kept or tried.
    TypeParametresInternet essai;
    // The conversion goes into a scratch record: a port that does not convert is reported here,
    // and the caller's record is not touched.
    return LireSaisie(essai);
  }
  // The last branch takes any field not named before it, so a new value of
  // TChampParametresInternet that needs another control must get its own test here.
  TSVbsSkinEdit* champ = verdict.Champ == TChampParametresInternet::Smtp          ? EditSmtp
                         : verdict.Champ == TChampParametresInternet::Nom        ? EditName
                         : verdict.Champ == TChampParametresInternet::Email      ? EditEmail
                         : verdict.Champ == TChampParametresInternet::AdresseProxy ? EditAdresseProxy
                                                                                 : EditNomCompteSMTP;
  champ->Edition().setFocus();
  AfficherMessage(true, verdict.Message, String(), GenreMessageInformation, BoutonOk);
  return false;
}

// Uses the values on screen and leaves the dialog open. renseigne_ is not set, so a successful
// test does not count as a validation.
void TFicheParametresInternet::Tester() {
  if (!Valider()) return;
  TypeParametresInternet parametres;
  if (!LireSaisie(parametres)) return;
  String texte;
  const bool reussi = TesterParametresInternet(parametres, texte);
  // The text comes from the test in both cases; only the kind of box tells success from failure.
  AfficherMessage(true, texte, String(), reussi ? GenreMessageInformation2 : GenreMessageInformation, BoutonOk);
}

std::int32_t TFicheParametresInternet::Executer() { return boucle_.Executer(*this); }

// Each request makes its own form, filled from the caller's record. Any result but 1 returns false
// before the record is written; after a 1, the form still exists and its fields can be read.
void InstallerDialogueParametresInternet() {
  HookDemanderParametresInternet = [](TypeParametresInternet& parametres) {
    auto fiche = TSVCustomFormArrondie::Creer<TFicheParametresInternet>();
    fiche->RemplirSaisie(parametres);
    if (fiche->Executer() != 1) return false;
    return fiche->LireSaisie(parametres);
  };
}
