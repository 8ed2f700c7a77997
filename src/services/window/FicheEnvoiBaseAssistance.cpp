#include "services/window/FicheEnvoiBaseAssistance.h"

#include <QPlainTextEdit>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/Memos.h"
#include "ui/skin/SaisiesPack.h"

namespace {

QString T(const char* cle) { return VersQString(TraduireCle(cle)); }
constexpr int kLongueurChamp = 200;

}  // namespace

TFicheEnvoieBaseAsssitance::TFicheEnvoieBaseAsssitance(TCourrierAssistanceVR& courrier, QWidget* parent)
    : TSVSkinFormArrondie(parent), courrier_(courrier) {
  setObjectName("FicheEnvoieBaseAsssitance");
}

void TFicheEnvoieBaseAsssitance::InitialiserFiche() {
  TSVSkinFormArrondie::InitialiserFiche();
  SetCaption(T("EcrAffEnvoiBaseAssistanceTitre"));
  const QRect zone = RectangleClient();
  const int x0 = zone.left() + 10, y0 = zone.top() + 8;
  QWidget* client = this;
  int y = y0;
  // A label (with the red mark of a required field) and its field on a row.
  auto ligne = [&](const char* nom, const char* cle, bool requis, QWidget* champ, int hauteur = 21) {
    auto* l = new QLabel((requis ? QStringLiteral("<font color=red>*</font> ") : QString()) + T(cle), client);
    l->setObjectName(nom);
    l->setGeometry(x0, y, 180, 20);
    champ->setParent(client);
    champ->setGeometry(x0 + 190, y, 340, hauteur);
    y += hauteur + 6;
  };
  auto edition = [](const char* nom) {
    auto* e = new TSVbsSkinEdit();
    e->setObjectName(nom);
    e->Edition().setMaxLength(kLongueurChamp);
    return e;
  };
  EditEmailDest = edition("EditEmailDest");
  ligne("LabelMailDest", "EcrAffEnvoiBaseAssistanceEMailDestinataire", true, EditEmailDest);
  EditContact = edition("EditContact");
  ligne("LabelContact", "EcrAffEnvoiBaseAssistanceContact", false, EditContact);
  EditNomExpediteur = edition("EditNomExpediteur");
  ligne("LabelNomExpediteur", "EcrAffEnvoiBaseAssistanceNomExpediteur", true, EditNomExpediteur);
  EditTelephone = new TSVbsSkinMaskEdit();
  EditTelephone->setObjectName("EditTelephone");
  EditTelephone->SetEditMask(QStringLiteral("!99 99 99 99 99 99;0;-"));
  ligne("LabelTelephone", "EcrAffEnvoiBaseAssistanceTelephone", true, EditTelephone);
  RBDirect = new TSVSkinRadioButton(client);
  RBDirect->setObjectName("RBDirect");
  RBDirect->SetCaption(T("EcrAffEnvoiBaseAssistanceDirect"));
  RBDirect->setGeometry(x0 + 190, y, 160, 18);
  RBStandard = new TSVSkinRadioButton(client);
  RBStandard->setObjectName("RBStandard");
  RBStandard->SetCaption(T("EcrAffEnvoiBaseAssistanceStandard"));
  RBStandard->setGeometry(x0 + 360, y, 160, 18);
  y += 24;
  EditNomEtablissement = edition("EditNomEtablissement");
  ligne("LabelNomEtablissement", "EcrAffEnvoiBaseAssistanceNomEtablissement", true, EditNomEtablissement);
  MemoDescription = new TSVSkinMemoScrollBars();
  MemoDescription->setObjectName("MemoDescription");
  ligne("LabelDescription", "EcrAffEnvoiBaseAssistanceDescription", true, MemoDescription, 120);
  EditNomFichier = edition("EditNomFichier");
  ligne("LabelFichier", "EcrAffEnvoiBaseAssistanceBaseAEnvoyer", false, EditNomFichier);
  EditNomFichier->resize(240, 21);
  BtnParcourir = new TSVbsSkinButton(client);
  BtnParcourir->setObjectName("BtnParcourir");
  BtnParcourir->SetCaption(T("EcrAffEnvoiBaseAssistanceParcourir"));
  BtnParcourir->setGeometry(x0 + 440, EditNomFichier->y(), 90, 23);
  LabelEnvoi = new QLabel(client);
  LabelEnvoi->setObjectName("LabelEnvoi");
  LabelEnvoi->setWordWrap(true);
  LabelEnvoi->setGeometry(x0, y, 530, 34);
  y += 38;
  auto* obligatoire = new QLabel(QStringLiteral("<font color=red><b>") + T("EcrAffEnvoiBaseAssistanceLesChampsMarques") +
                                     QStringLiteral("</b></font>"),
                                 client);
  obligatoire->setObjectName("LabelObligatoire");
  obligatoire->setGeometry(x0, y, 300, 20);
  BtnAnnuler = new TSVbsSkinButton(client);
  BtnAnnuler->setObjectName("BtnAnnuler");
  BtnAnnuler->SetCaption(T("EcrAffEnvoiBaseAssistanceAnnuler"));
  BtnAnnuler->setGeometry(x0 + 320, y, 100, 25);
  BtnValider = new TSVbsSkinButton(client);
  BtnValider->setObjectName("BtnValider");
  BtnValider->SetCaption(T("EcrAffEnvoiBaseAssistanceEnvoyer"));
  BtnValider->setGeometry(x0 + 430, y, 100, 25);

  EditEmailDest->SetText(VersQString(courrier_.Destinataire));
  EditContact->SetText(VersQString(courrier_.Contact));
  EditTelephone->SetText(VersQString(TCourrierAssistanceVR::TelephonePourSaisie(courrier_.Telephone)));
  EditNomExpediteur->SetText(VersQString(courrier_.Expediteur));
  EditNomEtablissement->SetText(VersQString(courrier_.Etablissement));
  String description;
  for (const String& l : courrier_.Description) description += (description.empty() ? "" : "\n") + l;
  MemoDescription->SetTexte(description);
  EditNomFichier->SetText(VersQString(courrier_.CheminBase));
  RBDirect->SetChecked(courrier_.LigneDirecte);
  RBStandard->SetChecked(!courrier_.LigneDirecte);

  QObject::connect(&EditEmailDest->Edition(), &QLineEdit::textChanged, this, [this] { DireEnvoi(); });
  QObject::connect(&EditTelephone->Edition(), &QLineEdit::editingFinished, this, [this] { ValiderTelephone(); });
  RBDirect->OnClick = [this](TSVCustomCBRB&) { courrier_.LigneDirecte = true; };
  RBStandard->OnClick = [this](TSVCustomCBRB&) { courrier_.LigneDirecte = false; };
  BtnParcourir->OnClick = [this](TSVbsSkinButton&) {
    const String actuel = DepuisQString(EditNomFichier->Text());
    String choisi;
    if (DialogueOuvrir(TraduireCle("EcrAffEnvoiBaseAssistanceBaseAEnvoyer"),
                       TraduireCle("EcrAffEnvoiBaseAssistanceBases") + " VARDELLO (*.SMP)|*.SMP|" +
                           TraduireCle("EcrAffEnvoiBaseAssistanceBases") + " VARDELLO (*.Tmp)|*.Tmp",
                       TPath::Dossier(actuel), choisi)) {
      courrier_.CheminBase = choisi;
      EditNomFichier->SetText(VersQString(choisi));
      DireEnvoi();
    }
  };
  BtnAnnuler->OnClick = [this](TSVbsSkinButton&) { boucle_.DefinirResultat(2); };
  OnBoutonFermerTitreClick = [this](QWidget&) { boucle_.DefinirResultat(2); };
  BtnValider->OnClick = [this](TSVbsSkinButton&) {
    if (Valider()) boucle_.DefinirResultat(1);
  };
  resize(550 + width() - zone.width(), 477 + height() - zone.height());
  DireEnvoi();
}

std::int32_t TFicheEnvoieBaseAsssitance::Executer() { return boucle_.Executer(*this); }

// What goes and to whom, before anything goes.
void TFicheEnvoieBaseAsssitance::DireEnvoi() {
  const String base = DepuisQString(EditNomFichier->Text());
  const String dest = DepuisQString(EditEmailDest->Text());
  LabelEnvoi->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceCeQuiPart") + " " +
                                  (base.empty() ? String("-") : TPath::NomFichier(base)) + " (zip) \xE0 " +
                                  (dest.empty() ? String("-") : dest)));
}

void TFicheEnvoieBaseAsssitance::ValiderTelephone() {
  courrier_.DefinirTelephone(DepuisQString(EditTelephone->Text()));
  EditTelephone->SetText(VersQString(TCourrierAssistanceVR::TelephonePourSaisie(courrier_.Telephone)));
}

void TFicheEnvoieBaseAsssitance::Copier() {
  courrier_.Destinataire = Trim(DepuisQString(EditEmailDest->Text()));
  courrier_.Contact = DepuisQString(EditContact->Text());
  courrier_.Expediteur = DepuisQString(EditNomExpediteur->Text());
  courrier_.Etablissement = DepuisQString(EditNomEtablissement->Text());
  ValiderTelephone();
  courrier_.Description.clear();
  const String texte = MemoDescription->Texte();
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    const std::size_t fin = texte.find_first_of("\r\n", debut);
    courrier_.Description.push_back(texte.substr(debut, fin == String::npos ? String::npos : fin - debut));
    if (fin == String::npos) break;
    debut = fin + (texte.compare(fin, 2, "\r\n") == 0 ? 2 : 1);
  }
  courrier_.CheminBase = Trim(DepuisQString(EditNomFichier->Text()));
}

bool TFicheEnvoieBaseAsssitance::Valider() {
  Copier();
  const std::int32_t code = courrier_.VerifierSaisie();
  if (code == 0) return true;
  const String titre = TraduireCle("EcrAffEnvoiBaseAssistanceEnvoiImpossible");
  if (code == 1) {
    AfficherMessage(true, TraduireCle("EcrAffEnvoiBaseAssistanceLaBaseDeDonnees"), titre, GenreMessageInformation2,
                    BoutonOk);
    return false;
  }
  AfficherMessage(true, TraduireCle("EcrAffEnvoiBaseAssistanceUnDesChamps"), titre, GenreMessageInformation2, BoutonOk);
  QWidget* champs[] = {&MemoDescription->Memo(), &EditNomEtablissement->Edition(), &EditNomExpediteur->Edition(),
                       &EditTelephone->Edition(), &EditEmailDest->Edition()};
  if (code >= 2 && code <= 6) champs[code - 2]->setFocus();
  return false;
}

void InstallerFicheEnvoiBaseAssistance() {
  HookFicheEnvoiBaseAssistance = [](TCourrierAssistanceVR& courrier) {
    auto fiche = TSVCustomFormArrondie::Creer<TFicheEnvoieBaseAsssitance>(courrier);
    return fiche->Executer() == 1;
  };
}
