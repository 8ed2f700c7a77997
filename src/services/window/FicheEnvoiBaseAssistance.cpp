/*
 * Fills one support mail from a modal form. InitialiserFiche lays out the controls, copies the
 * mail into them and only then connects the handlers, which keep the announcement line in step.
 * The telephone, the line choice and the base's path can reach the mail while the form is open;
 * the remaining fields go there only through Copier, which Valider runs before the checks.
 * Executer runs the loop until a handler sets its result, and the installed hook turns that result
 * into a yes or no for the services.
 */
#include "services/window/FicheEnvoiBaseAssistance.h"

#include <QApplication>
#include <QPlainTextEdit>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/Memos.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/SaisiesPack.h"

namespace {

QString T(const char* cle) { return VersQString(TraduireCle(cle)); }
constexpr int kLongueurChamp = 200;

// A field of one line: Enter goes to the form, a pasted text keeps its first
// line, at most 200 characters.
TSVSkinMemoScrollBars* UneLigne(const char* nom) {
  // Made without a parent: ligne gives it the form, which by Qt's ownership then deletes it.
  auto* m = new TSVSkinMemoScrollBars();
  m->SetNom(QString::fromLatin1(nom));
  m->setObjectName(nom);
  TMemoArrondi& memo = m->Memo();
  memo.NombreMaxLignes = 1;
  memo.MaxLength = kLongueurChamp;
  memo.WantReturns = false;
  memo.SetWantTabs(false);
  memo.SetWordWrap(false);
  return m;
}

String Texte(TSVSkinMemoScrollBars& m) { return m.Texte(); }

}  // namespace

// The mail is held by reference, so it must outlive the form. The control pointers stay null until
// InitialiserFiche has run.
TFicheEnvoieBaseAsssitance::TFicheEnvoieBaseAsssitance(TCourrierAssistanceVR& courrier, QWidget* parent)
    : TSVSkinFormArrondie(parent), courrier_(courrier) {
  setObjectName("FicheEnvoieBaseAsssitance");
}

void TFicheEnvoieBaseAsssitance::InitialiserFiche() {
  // The base part comes first: the client area read just below is the origin of the whole layout.
  TSVSkinFormArrondie::InitialiserFiche();
  SetCaption(T("EcrAffEnvoiBaseAssistanceTitre"));
  const QRect zone = RectangleClient();
  const int x0 = zone.left() + 10, y0 = zone.top() + 8;
  QWidget* client = this;
  // Top of the next row, which ligne captures by reference and moves on: a plain row takes 27 (21
  // + 6), the description 126 (120 + 6). The order of the calls is therefore the order on screen,
  // and what is placed without ligne must move y itself.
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
  auto edition = [](const char* nom) { return UneLigne(nom); };
  EditEmailDest = edition("EditEmailDest");
  ligne("LabelMailDest", "EcrAffEnvoiBaseAssistanceEMailDestinataire", true, EditEmailDest);
  EditContact = edition("EditContact");
  ligne("LabelContact", "EcrAffEnvoiBaseAssistanceContact", false, EditContact);
  EditNomExpediteur = edition("EditNomExpediteur");
  ligne("LabelNomExpediteur", "EcrAffEnvoiBaseAssistanceNomExpediteur", true, EditNomExpediteur);
  EditTelephone = new TSVbsSkinMaskEdit();
  EditTelephone->setObjectName("EditTelephone");
  // In Delphi's mask notation: six pairs of optional digits, the 0 leaving the literal spaces out
  // of the text and the dash showing an empty position.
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
  // ligne made the field 340 wide; cut to 240 it ends at x0 + 430, which leaves a gap of 10 before
  // the browse button at x0 + 440.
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

  // The fields are filled while no handler of this form is connected yet, so showing the mail
  // cannot write back into it.
  EditEmailDest->SetTexte(courrier_.Destinataire);
  EditContact->SetTexte(courrier_.Contact);
  EditTelephone->SetText(VersQString(TCourrierAssistanceVR::TelephonePourSaisie(courrier_.Telephone)));
  EditNomExpediteur->SetTexte(courrier_.Expediteur);
  EditNomEtablissement->SetTexte(courrier_.Etablissement);
  String description;
  for (const String& l : courrier_.Description) description += (description.empty() ? "" : "\n") + l;
  MemoDescription->SetTexte(description);
  EditNomFichier->SetTexte(courrier_.CheminBase);
  RBDirect->SetChecked(courrier_.LigneDirecte);
  RBStandard->SetChecked(!courrier_.LigneDirecte);

  // Recipient and base share one handler because the announcement line names both; the other
  // fields do not appear in it.
  EditEmailDest->OnChange = [this](TSVSkinMemoScrollBars&) { DireEnvoi(); };
  EditNomFichier->OnChange = EditEmailDest->OnChange;
  EditNomFichier->OnExit = [this](TSVSkinMemoScrollBars&) { VerifierBase(); };
  // Enter in the telephone also goes on to the contact.
  QObject::connect(&EditTelephone->Edition(), &QLineEdit::editingFinished, this, [this] {
    // QLineEdit sends editingFinished on Enter as well as on loss of focus, so one entry can pass
    // through ValiderTelephone more than once. Nothing is done when TerminerSaisieEnCours answers
    // true.
    if (!TerminerSaisieEnCours(false)) ValiderTelephone();
  });
  QObject::connect(&EditTelephone->Edition(), &QLineEdit::returnPressed, this, [this] {
    if (TerminerSaisieEnCours(false)) return;
    ValiderTelephone();
    EditContact->Memo().setFocus(Qt::TabFocusReason);
  });
  RBDirect->OnClick = [this](TSVCustomCBRB&) { courrier_.LigneDirecte = true; };
  RBStandard->OnClick = [this](TSVCustomCBRB&) { courrier_.LigneDirecte = false; };
  BtnParcourir->OnClick = [this](TSVbsSkinButton&) {
    const String actuel = Trim(EditNomFichier->Texte());
    String choisi;
    if (DialogueOuvrir(TraduireCle("EcrAffEnvoiBaseAssistanceBaseAEnvoyer"),
                       TraduireCle("EcrAffEnvoiBaseAssistanceBases") + " VARDELLO (*.SMP)|*.SMP|" +
                           TraduireCle("EcrAffEnvoiBaseAssistanceBases") + " VARDELLO (*.Tmp)|*.Tmp",
                       TPath::Dossier(actuel), choisi)) {
      // The mail takes the path at once, not only the field: VerifierBase ends by rewriting the
      // field from courrier_.CheminBase, and an older path there would replace the choice. A
      // cancelled dialog changes neither.
      courrier_.CheminBase = choisi;
      RemplacerTexteMemo(*EditNomFichier, choisi);
      DireEnvoi();
    }
  };
  // Closes without Copier, so text typed in the memos is dropped. A telephone, line choice or base
  // path already passed on stays in the mail: the caller must go by the result.
  BtnAnnuler->OnClick = [this](TSVbsSkinButton&) { boucle_.DefinirResultat(2); };
  OnBoutonFermerTitreClick = [this](QWidget&) { boucle_.DefinirResultat(2); };
  BtnValider->OnClick = [this](TSVbsSkinButton&) {
    // A refused entry sets no result, which leaves the loop running and the form open for
    // correction.
    if (Valider()) boucle_.DefinirResultat(1);
  };
  // Width and height less those of the client area give the frame; adding it makes the client area
  // 550 by 477 whatever the skin's borders.
  resize(550 + width() - zone.width(), 477 + height() - zone.height());
  DireEnvoi();
}

std::int32_t TFicheEnvoieBaseAsssitance::Executer() { return boucle_.Executer(*this); }

// What goes and to whom, before anything goes.
void TFicheEnvoieBaseAsssitance::DireEnvoi() {
  // An empty side shows as a dash: with neither typed, the line ends in "- (zip)", the accented
  // "a" (byte E0 in Windows-1252) and "-".
  const String base = Trim(EditNomFichier->Texte());
  const String dest = Trim(EditEmailDest->Texte());
  LabelEnvoi->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceCeQuiPart") + " " +
                                  (base.empty() ? String("-") : TPath::NomFichier(base)) + " (zip) \xE0 " +
                                  (dest.empty() ? String("-") : dest)));
}

void TFicheEnvoieBaseAsssitance::ValiderTelephone() {
  // The field is refilled from the mail and not from what was typed, so the user sees the number
  // as DefinirTelephone left it.
  courrier_.DefinirTelephone(DepuisQString(EditTelephone->Text()));
  EditTelephone->SetText(VersQString(TCourrierAssistanceVR::TelephonePourSaisie(courrier_.Telephone)));
}

// Brings the mail up to date with the whole form, except the direct line or switchboard choice,
// which the radios' handlers have already written. Only the recipient and the path are trimmed.
void TFicheEnvoieBaseAsssitance::Copier() {
  courrier_.Destinataire = Trim(Texte(*EditEmailDest));
  courrier_.Contact = Texte(*EditContact);
  courrier_.Expediteur = Texte(*EditNomExpediteur);
  courrier_.Etablissement = Texte(*EditNomEtablissement);
  ValiderTelephone();
  courrier_.Description.clear();
  const String texte = MemoDescription->Texte();
  // Cuts the description at each line end, CR LF counting as one: in "a\r\nb" the cut is at 1 and
  // the next line starts at 3. The test is "<=" so that a final line end still yields its empty
  // last line: "a\n" gives "a" and "". An empty text gives one empty line.
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    const std::size_t fin = texte.find_first_of("\r\n", debut);
    courrier_.Description.push_back(texte.substr(debut, fin == String::npos ? String::npos : fin - debut));
    if (fin == String::npos) break;
    debut = fin + (texte.compare(fin, 2, "\r\n") == 0 ? 2 : 1);
  }
  courrier_.CheminBase = Trim(Texte(*EditNomFichier));
}

void TFicheEnvoieBaseAsssitance::VerifierBase() {
  if (verificationBase_ || TerminerSaisieEnCours(false)) return;
  // The focus gone to another window (a box, the file dialog) or the form
  // going: checked when it moves within the form, or by "Envoyer".
  QWidget* vers = QApplication::focusWidget();
  if (!isVisible() || !isActiveWindow() || (vers && vers->window() != window())) return;
  // Raised only after the early returns, which would otherwise leave it set and stop every later
  // check. While it is up, the box and the focus changes below cannot start a second check through
  // OnExit.
  verificationBase_ = true;
  const String chemin = Trim(Texte(*EditNomFichier));
  // An empty path is accepted here, since the user may still be filling the form; the verdict on
  // the complete entry belongs to VerifierSaisie.
  if (chemin.empty() || TFile::Existe(chemin)) {
    courrier_.CheminBase = chemin;
  } else if (vers != BtnAnnuler) {
    // Leaving for "Annuler" asks nothing: the form is going.
    AfficherMessage(true, TraduireCle("EcrAffEnvoiBaseAssistanceVerifiezNom"),
                    TraduireCle("EcrAffEnvoiBaseAssistanceBaseInexistante"), GenreMessageInformation2, BoutonOk);
    EditNomFichier->Memo().setFocus(Qt::OtherFocusReason);
  }
  // Done in both cases: an accepted path comes back trimmed, a refused one gives way to the last
  // path kept.
  RemplacerTexteMemo(*EditNomFichier, courrier_.CheminBase);
  DireEnvoi();
  verificationBase_ = false;
}

bool TFicheEnvoieBaseAsssitance::Valider() {
  // The mail is written before it is checked, so after a refusal it already holds the refused
  // values.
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
  // Ordered by VerifierSaisie's codes, from 2 to 6: code 2 focuses the description (index 0), code
  // 5 the telephone (index 3), code 6 the recipient (index 4). A change in those codes must be
  // followed here; a code out of the range shows the box but moves no focus.
  QWidget* champs[] = {&MemoDescription->Memo(), &EditNomEtablissement->Memo(), &EditNomExpediteur->Memo(),
                       &EditTelephone->Edition(), &EditEmailDest->Memo()};
  if (code >= 2 && code <= 6) champs[code - 2]->setFocus();
  return false;
}

void InstallerFicheEnvoiBaseAssistance() {
  // Each request gets a new form working directly on the caller's mail. Only result 1 gives true;
  // cancelling and closing by the title both give false.
  HookFicheEnvoiBaseAssistance = [](TCourrierAssistanceVR& courrier) {
    auto fiche = TSVCustomFormArrondie::Creer<TFicheEnvoieBaseAsssitance>(courrier);
    return fiche->Executer() == 1;
  };
}
