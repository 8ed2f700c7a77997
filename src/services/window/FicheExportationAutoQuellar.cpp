/*
 * Edits the automatic export settings through saisie_, which holds the values, the rules and the
 * flags saying what is enabled; the controls only mirror it. A click on the activation box or on a
 * moment reads the controls, applies the rule and shows the result again, with affichage_
 * silencing the handlers meanwhile. The time and the folder bypass that reading: each has its own
 * entry, which changes saisie_ directly. Valider has saisie_ judge the whole, and its outcome
 * decides whether the modal loop ends and with which result.
 */
#include "services/window/FicheExportationAutoQuellar.h"

#include <QMouseEvent>

#include <filesystem>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "planning/base/ContextePlanning.h"
#include "platform/rtl/Format.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/PuceTitre.h"
#include "ui/skin/SaisiesPack.h"

namespace {

QString T(const char* cle) { return VersQString(TraduireCle(cle)); }

// Read from the planning context at each call and not kept, so the dialog and the validation both
// work with the current root.
String Racine() { return ContextePlanning().Parametres.RacineDossiers; }

// A folder the dialog returned, as the setting holds it: relative to the
// root, the links resolved; empty when it does not lie under the root.
String RelatifALaRacine(const String& racine, const String& choisi) {
  namespace fs = std::filesystem;
  if (racine.empty() || choisi.empty()) return {};
  std::error_code e1, e2;
  // Both sides are made canonical because lexically_relative compares names only and would miss a
  // link or a "..". weakly_canonical also accepts a path whose end does not exist yet.
  const fs::path base = fs::weakly_canonical(fs::path(racine), e1);
  const fs::path cible = fs::weakly_canonical(fs::path(choisi), e2);
  if (e1 || e2) return {};
  const fs::path dessous = cible.lexically_relative(base);
  // With the root /srv/d, /srv/d/a/b gives "a/b" and is kept; /srv/d itself gives "." and /srv/e
  // gives "../e", both refused. The result is empty when the paths have no common root, as on two
  // Windows drives.
  if (dessous.empty() || dessous == "." || *dessous.begin() == "..") return {};
  // The generic form writes the separators as "/" on any platform.
  return dessous.generic_string();
}

}  // namespace

TFicheExportationAutoQuellar::TFicheExportationAutoQuellar(QWidget* parent) : TSVSkinFormArrondie(parent) {
  setObjectName("FicheExportationAutoQuellar");
}

void TFicheExportationAutoQuellar::InitialiserFiche() {
  TSVSkinFormArrondie::InitialiserFiche();
  SetCaption(VersQString(" " + TraduireCle("EcrExportationAutoQuellarTitre")));
  const QRect zone = RectangleClient();
  const int x0 = zone.left() + 10, y0 = zone.top() + 8;
  QWidget* client = this;
  // All the radios have the same parent, so the group index is what separates the two choices: 0
  // for the moment of export, 1 for keeping or deleting.
  auto radio = [client](const char* nom, const char* cle, int groupe, int x, int y, int l) {
    auto* r = new TSVSkinRadioButton(client);
    r->setObjectName(nom);
    r->SetCaption(T(cle));
    r->SetGroupeIndex(groupe);
    r->setGeometry(x, y, l, 18);
    return r;
  };
  auto etiquette = [client](const char* nom, const char* cle, int x, int y, int l, int h) {
    auto* e = new QLabel(T(cle), client);
    e->setObjectName(nom);
    e->setGeometry(x, y, l, h);
    return e;
  };
  auto puce = [client](const char* nom, const char* cle, int x, int y) {
    auto* p = new TSVSkinPuceTitre(client);
    p->setObjectName(nom);
    p->SetCaption(T(cle));
    p->setGeometry(x, y, 468, 20);
    return p;
  };
  auto bouton = [client](const char* nom, const char* cle, int x, int y) {
    auto* b = new TSVbsSkinButton(client);
    b->setObjectName(nom);
    b->SetCaption(T(cle));
    b->setGeometry(x, y, 100, 25);
    return b;
  };

  CheckBoxActiver = new TSVSkinCheckBox(client);
  CheckBoxActiver->setObjectName("CheckBoxActiver");
  CheckBoxActiver->SetCaption(T("EcrExportationAutoQuellarActiver"));
  CheckBoxActiver->setGeometry(x0, y0, 460, 18);
  RadioHeureFixe = radio("RadioHeureFixe", "EcrExportationAutoQuellarHeureFixe", 0, x0 + 20, y0 + 26, 220);
  PanelHeureExport = new TSVbsSkinEdit(client);
  PanelHeureExport->setObjectName("PanelHeureExport");
  PanelHeureExport->setGeometry(x0 + 250, y0 + 24, 60, 21);
  // The time is never typed in the panel itself: it takes neither text nor focus, and a left
  // click, caught by eventFilter, opens the entry.
  PanelHeureExport->SetReadOnly(true);
  PanelHeureExport->Edition().setFocusPolicy(Qt::NoFocus);
  RadioIntervalleHeures =
      radio("RadioIntervalleHeures", "EcrExportationAutoQuellarIntervalle", 0, x0 + 20, y0 + 52, 220);
  CBFrequence = new TSVbsSkinComboBox(client);
  CBFrequence->setObjectName("CBFrequence");
  CBFrequence->setGeometry(x0 + 250, y0 + 50, 120, 21);
  // Item 0 is 2 hours and item 10 is 12, so index 3 means 5 hours. saisie_ holds the index and not
  // the hours: another first value here would shift the meaning of each index.
  for (int heures = 2; heures <= 12; ++heures)
    CBFrequence->Items.push_back(QString::number(heures) + ' ' + T("SupConstHeures"));
  // Moments the export routine does not act upon: kept for the record's
  // sake, never offered.
  RadioFermeture = radio("RadioFermeture", "EcrExportationAutoQuellarFermeture", 0, x0 + 20, y0 + 78, 220);
  RadioSave = radio("RadioSave", "EcrExportationAutoQuellarSave", 0, x0 + 250, y0 + 78, 200);
  // Hidden but still alive: LireControles and Montrer go on carrying their state, and choosing a
  // visible moment unchecks them as members of the same group.
  RadioFermeture->hide();
  RadioSave->hide();

  LabelCheminPrincipal =
      etiquette("LabelCheminPrincipal", "EcrExportationAutoQuellarLabelCheminGeneral", x0, y0 + 82, 460, 18);
  EditChemin1Etab = new TSVbsSkinEdit(client);
  EditChemin1Etab->setObjectName("EditChemin1Etab");
  EditChemin1Etab->setGeometry(x0, y0 + 102, 436, 21);
  EditChemin1Etab->SetReadOnly(true);
  ParcourirOne = new TSVFlatBoutonImage(client);
  ParcourirOne->setObjectName("ParcourirOne");
  ParcourirOne->ChargerImage("Btn3Points");
  ParcourirOne->setGeometry(x0 + 442, y0 + 101, 24, 23);

  PuceTitreGroupe = puce("PuceTitreGroupe", "EcrExportationAutoQuellarTitreGroupe", x0, y0 + 132);
  LabelModification = etiquette("LabelModification", "EcrExportationAutoQuellarLabelModif", x0 + 10, y0 + 154, 456, 34);
  LabelModification->setWordWrap(true);
  RadioConserver = radio("RadioConserver", "EcrExportationAutoQuellarConservation", 1, x0 + 20, y0 + 190, 440);
  RadioSupprimer = radio("RadioSupprimer", "EcrExportationAutoQuellarSuppression", 1, x0 + 20, y0 + 210, 440);
  PuceTitreCours = puce("PuceTitreCours", "EcrExportationAutoQuellarTitreCours", x0, y0 + 234);
  LabelCommentaire = etiquette("LabelCommentaire", "EcrExportataionAutoQuellarComment", x0 + 10, y0 + 256, 456, 18);
  BtnFermer = bouton("BtnFermer", "SupConstAnnuler", x0 + 254, y0 + 280);
  BtnValider = bouton("BtnValider", "SupConstValider", x0 + 364, y0 + 280);

  // The order matters: the rule works on what was just read, and Montrer then shows what the rule
  // made of it. Without the test, the SetChecked calls in Montrer could come back here and read
  // controls only half updated.
  auto regle = [this](TSVCustomCBRB&) {
    if (affichage_) return;
    LireControles();
    saisie_.AppliquerRegle();
    Montrer();
  };
  CheckBoxActiver->OnClick = regle;
  for (TSVSkinRadioButton* r : {RadioHeureFixe, RadioIntervalleHeures, RadioFermeture, RadioSave}) r->OnClick = regle;
  // These two, like the period below, are only read: no rule is applied and nothing is shown
  // again.
  for (TSVSkinRadioButton* r : {RadioConserver, RadioSupprimer})
    r->OnClick = [this](TSVCustomCBRB&) {
      if (!affichage_) LireControles();
    };
  CBFrequence->OnChange = [this](TSVbsSkinComboBox&) {
    if (!affichage_) LireControles();
  };
  ParcourirOne->OnClick = [this](TSVFlatBoutonImage&) { ChoisirDossier(); };
  PanelHeureExport->installEventFilter(this);
  // A press lands on the innermost widget, so the panel's inner children need the filter too. Only
  // those existing now get it.
  for (QWidget* enfant : PanelHeureExport->findChildren<QWidget*>()) enfant->installEventFilter(this);
  BtnFermer->OnClick = [this](TSVbsSkinButton&) {
    // When TerminerSaisieEnCours answers true, the click sets no result and the form stays open.
    if (!TerminerSaisieEnCours(false)) boucle_.DefinirResultat(2);
  };
  BtnValider->OnClick = [this](TSVbsSkinButton&) {
    // A false from Valider does not always mean that the form stays: it may have set result 2
    // itself.
    if (!TerminerSaisieEnCours(false) && Valider()) boucle_.DefinirResultat(1);
  };
  OnBoutonFermerTitreClick = [this](QWidget&) { boucle_.DefinirResultat(2); };
  resize(488 + width() - zone.width(), 315 + height() - zone.height());
  // Starts from a default record with time and folder blank, so that the form is coherent before
  // ChargerParametres. The handlers are already connected here, which is why Montrer has to
  // silence them.
  saisie_.Charger(TypeParametresExportAutoQuellar{});
  saisie_.Heure.clear();
  saisie_.Chemin.clear();
  Montrer();
}

// To be called after InitialiserFiche, which ends by loading a default record and would wipe out
// parameters given earlier.
void TFicheExportationAutoQuellar::ChargerParametres(const TypeParametresExportAutoQuellar& parametres) {
  saisie_.Charger(parametres);
  Montrer();
}

std::int32_t TFicheExportationAutoQuellar::Executer() { return boucle_.Executer(*this); }

void TFicheExportationAutoQuellar::LireControles() {
  // Time and folder are left out on purpose: saisie_ is their source and their boxes are read-only
  // displays.
  saisie_.Activer = CheckBoxActiver->Checked();
  saisie_.HeureFixe = RadioHeureFixe->Checked();
  saisie_.Intervalle = RadioIntervalleHeures->Checked();
  saisie_.Fermeture = RadioFermeture->Checked();
  saisie_.Sauvegarde = RadioSave->Checked();
  saisie_.Conserver = RadioConserver->Checked();
  saisie_.Supprimer = RadioSupprimer->Checked();
  // An index of -1 means that nothing is selected; the period already held is then kept.
  if (CBFrequence->ItemIndex() >= 0) saisie_.IndexFrequence = CBFrequence->ItemIndex();
}

void TFicheExportationAutoQuellar::Montrer() {
  // The first control made serves as the sign that InitialiserFiche has begun; before that there
  // is nothing to show.
  if (!CheckBoxActiver) return;
  affichage_ = true;
  // A reference and not a copy: a handler writing to saisie_ during the display would change the
  // values still to be shown. The flag must therefore stay up to the last line, and a return added
  // in between would leave the form deaf.
  const TSaisieExportationAuto& s = saisie_;
  CheckBoxActiver->SetChecked(s.Activer);
  // The radios of a group uncheck each other: the checked one last.
  for (auto [radio, coche] : {std::pair{RadioFermeture, s.Fermeture}, std::pair{RadioSave, s.Sauvegarde},
                              std::pair{RadioHeureFixe, s.HeureFixe}, std::pair{RadioIntervalleHeures, s.Intervalle}})
    if (!coche) radio->SetChecked(false);
  // Going from the period to the fixed time, the first loop clears the three other radios and this
  // one checks RadioHeureFixe, with nothing after it to undo that.
  for (auto [radio, coche] : {std::pair{RadioFermeture, s.Fermeture}, std::pair{RadioSave, s.Sauvegarde},
                              std::pair{RadioHeureFixe, s.HeureFixe}, std::pair{RadioIntervalleHeures, s.Intervalle}})
    if (coche) radio->SetChecked(true);
  RadioConserver->SetChecked(s.Conserver);
  RadioSupprimer->SetChecked(s.Supprimer);
  PanelHeureExport->SetText(VersQString(s.Heure));
  CBFrequence->SetItemIndex(s.IndexFrequence);
  EditChemin1Etab->SetText(VersQString(s.Chemin));
  EditChemin1Etab->setToolTip(EditChemin1Etab->Text());
  // From here on the enabled states are copied from saisie_'s flags; the form decides none of them
  // itself.
  LabelModification->setEnabled(s.ModificationActive);
  for (TSVSkinRadioButton* r : {RadioHeureFixe, RadioIntervalleHeures, RadioFermeture, RadioSave})
    r->setEnabled(s.MomentsActifs);
  RadioConserver->setEnabled(s.RegroupementsActifs);
  RadioSupprimer->setEnabled(s.RegroupementsActifs);
  PanelHeureExport->setEnabled(s.HeureActive);
  CBFrequence->setEnabled(s.FrequenceActive);
  affichage_ = false;
}

void TFicheExportationAutoQuellar::SaisirHeure() {
  // Qt shows an event filter the presses meant for a disabled widget as well, so a time that is
  // switched off has to be refused here.
  if (!PanelHeureExport->isEnabled()) return;
  String texte = saisie_.Heure;
  TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
  if (SaisirImageDansRect(*PanelHeureExport, sdTexte, PanelHeureExport->rect(), "00:00", true, false, nullptr, touche,
                          texte)) {
    String message;
    // The entry works on a copy of the time, and saisie_ judges it. Montrer runs in each case, so
    // after a refusal or a cancel the panel shows the time saisie_ holds.
    if (!saisie_.SaisirHeure(texte, message))
      AfficherMessage(true, message, String(), GenreMessageInformation, BoutonOk);
  }
  Montrer();
}

void TFicheExportationAutoQuellar::ChoisirDossier() {
  const String racine = Racine();
  // dossier serves both ways: the dialog opens on it and returns the choice in it. It starts from
  // the current export folder, or from the root when DossierExportAuto gives none.
  String dossier = DossierExportAuto(racine, saisie_.Chemin);
  if (dossier.empty()) dossier = racine;
  if (!ChoisirRepertoireDialogue(TraduireCle("EcrExportationAutoQuellarChoisirRep"), TraduireCle("SupConstValider"),
                                 dossier))
    return;
  // The setting holds a folder under the root: one out of it is not kept.
  const String relatif = RelatifALaRacine(racine, dossier);
  if (relatif.empty()) {
    AfficherMessage(true,
                    Format("Le dossier %s n'est pas sous la racine des dossiers %s : il n'est pas retenu."_cp,
                           {dossier, racine}),
                    String(), GenreMessageInformation, BoutonOk);
    // Leaves before saisie_ is touched: the earlier folder stays set and displayed.
    return;
  }
  saisie_.ChoisirDossier(relatif);
  Montrer();
}

bool TFicheExportationAutoQuellar::Valider() {
  // Read once more so that saisie_ judges exactly what the controls show at this moment.
  LireControles();
  String message, titre;
  switch (saisie_.Valider(Racine(), message, titre)) {
    case TSaisieExportationAuto::TIssue::ResteOuverte:
      AfficherMessage(true, message, titre, GenreMessageInformation, BoutonOk);
      return false;
    // Sets the result itself and still returns false, otherwise the button's handler would follow
    // with 1 and report a change.
    case TSaisieExportationAuto::TIssue::FermeeSansChangement:
      // Closed, the record as it was loaded.
      boucle_.DefinirResultat(2);
      return false;
    case TSaisieExportationAuto::TIssue::Valide:
      break;
  }
  return true;
}

bool TFicheExportationAutoQuellar::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) {
    auto* w = qobject_cast<QWidget*>(objet);
    // Accepts the panel and whatever lies inside it, since the object filtered is the one that was
    // pressed.
    if (w && (w == PanelHeureExport || PanelHeureExport->isAncestorOf(w))) {
      SaisirHeure();
      // The press stops here, even when SaisirHeure declined because the panel is disabled, and
      // never reaches the inner edit.
      return true;
    }
  }
  return TSVSkinFormArrondie::eventFilter(objet, evenement);
}
