/*
 * Shows the user groups sorted by name and edits the selected one's kind, rights and disconnection
 * delay. The users base works through a current group: a search positions it, GroupeCourant reads
 * it, so each method positions the record before reading. A change copies the current record or
 * its rights, alters the copy and sends it as an order; Actualiser then reads the rows and rights
 * again from the base. The selection is kept as a group number and the category as an index valid
 * in both box tables, so they hold when the rows are sorted again.
 */
#include "app/admin/ProfilsUtilisateurs.h"

#include <algorithm>
#include <charconv>

#include "app/admin/OrdreParNom.h"
#include "database/TableXi.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

// clang-format off
const std::array<TModeleProfilsUtilisateurs::TCategorie, 7> TModeleProfilsUtilisateurs::kCategoriesModification = {{
    {"SupConstGeneralites", "GBAutorisationGeneraliteModif",
     {{"SBActiverUsageExclusif1", "SupConstActiverUsageExclusif", 0, -1},
      {"SBPlacementAutomatique1", "SupConstLancerPlacementAuto", 33, 0},
      {"SBRepartirSalles1", "EcrListeProfilsUtilisateursRepartirSalles", 34, 0},
      {"SBActiverServiceWeb1", "SupConstActiverServiceWeb", 35, -1},
      {"SBActiverEnvoiMails1", "EcrListeProfilsUtilisateursEnvoiMails", 37, -1}}},
    {"SupConstMati\xe8res2", "GBAutorisationMatiereModif",
     {{"SBCreerMatiere1", "SupConstCreerDesMatieres", 12, -1},
      {"SBSupprimerMatiere1", "SupConstSupprimerDesMatieres", 13, -1},
      {"SBModifierMatiere1", "SupConstModifierDesMatieres", 14, -1},
      {"SBServiceMatiere1", "SupConstConsulterServicesMatieres", 8, -1}}},
    {"SupConstEnseignants1", "GBAutorisationProfModif",
     {{"SBCreerProf1", "SupConstCreerDesEnseignants", 15, -1},
      {"SBSupprimerProf1", "SupConstSupprimerDesEnseignants", 16, -1},
      {"SBModifierProf1", "SupConstModifierDesEnseignants", 17, -1},
      {"SBServiceProf1", "SupConstConsulterServicesenseignants", 9, -1}}},
    {"SupConstDiplomesparties\xe9tudiants", "GBAutorisationDiplomeModif",
     {{"SBCreerDiplome1", "SupConstCreerDesDiplomes", 18, -1},
      {"SBSupprimerDiplome1", "SupConstSupprimerDesDiplomes", 19, -1},
      {"SBModifierDiplome1", "SupConstModifierDesDiplomes", 20, -1},
      {"SBServiceDiplome1", "SupConstConsulterServicesDesDiplomes", 10, -1},
      {"SBCreerTD1", "SupConstCreerDesTDEtOptions", 21, -1},
      {"SBSupprimerTD1", "SupConstSupprimerDesTDEtOptions", 22, -1},
      {"SBModifierTD1", "SupConstModifierDesTD", 23, -1},
      {"SBCreerEleve1", "SupConstCreerDesEtudiants", 24, -1},
      {"SBSupprimerEleve1", "SupConstSupprimerDesEtudiants", 25, -1},
      {"SBModifierEleve1", "SupConstModifierDesEtudiants", 26, -1}}},
    {"SupConstSalles1", "GBAutorisationSalleModif",
     {{"SBCreerSalle1", "SupconstCreerDesSalles", 27, -1},
      {"SBSupprimerSalle1", "SupConstSupprimerDesSalles", 28, -1},
      {"SBModifierSalle1", "SupConstModifierDesSalles", 29, -1},
      {"SBAutorisationSalleModif1", "SupConstConsulterLesServicesDesSalles", 11, -1},
      {"SBReserversalleModif1", "SupConstReserverDesSallesEnCreantDesCours", 2, -1},
      {"SBGestionSalleModif1", "SupConstGererLesSallesPourLesCoursProt\xe9g\xe9s", 4, -1},
      {"SBRechercheSalleCoursModif1", "SupConstRechercherDesSallesPourLesCoursExistants", 3, -1}}},
    {"SupConstCours1", "GBAutorisationCoursModif",
     {{"SBCreerCours1", "SupConstCr\xe9" "erDesCours", 30, -1},
      {"SBSupprimerCours1", "SupConstSupprimerDesCours", 31, -1},
      {"SBModifierCours1", "SupConstModifierDesCours", 32, -1},
      {"SBRechercheSalleModif1", "SupConstRechercherDesSallesPourLesCoursExistants", 3, -1},
      {"SBReserverSalleCoursModif1", "SupConstReserverDesSallesEnCreantDesCours", 2, -1},
      {"SBGestionSalleCoursModif1", "SupConstGererLesSallesPourLesCoursProt\xe9g\xe9s", 4, -1}}},
    {"SupConstCursusModules", "GBAutorisationCursusModif",
     {{"SBCreerCursus1", "SupConstCr\xe9" "erDesCursusModules", 38, -1},
      {"SBSupprimerCursus1", "SupConstSupprimerDesCursusModules", 39, -1},
      {"SBModifierCursus1", "SupConstModifierDesCursusModules", 40, -1}}},
}};

// The empty entries at 0 and 6 keep the indexes equal to those of the modification table: teachers
// are category 2 in both, so categorie_ can stay when the selection moves to a group of another
// kind. The fourth value of a box is the right that must be checked first: boxes 6 and 9 here are
// enabled only while right 5 is held.
const std::array<TModeleProfilsUtilisateurs::TCategorie, 7> TModeleProfilsUtilisateurs::kCategoriesConsultation = {{
    {nullptr, nullptr, {}},
    {"SupConstMati\xe8res2", "GBAutorisationMatiere",
     {{"SBAutorisationMatiere1", "SupConstConsulterLesServicesDesMatieres", 8, -1}}},
    {"SupConstEnseignants1", "GBAutorisationProf",
     {{"SBConsulterEnseignant1", "SupConstConsulterLesEnseignants", 5, -1},
      {"SBConsulterOccEnseignant1", "SupConstAcc\xe8" "derALeurOccupation", 6, 5},
      {"SBAutorisationProf1", "SupConstConsulterLesServicesDesEnseignants", 9, 5}}},
    {"SupConstDiplomes2", "GBAutorisationDiplome",
     {{"SBAutorisationDiplome1", "SupConstConsulterLesServicesDesDipl\xf4mes", 10, -1}}},
    {"SupConstSalles1", "GBAutorisationSalle",
     {{"SBAutorisationSalle1", "SupConstConsulterLesServicesDesSalles", 11, -1},
      {"SBVisualisationReservationSalle", "SupConstVisualiserLaR\xe9servationDesSalles", 36, -1}}},
    {"SupConstCours1", "GBAutorisationCours",
     {{"SBConsulterCours1", "SupConstConsulterLesCours", 7, -1}}},
    {nullptr, nullptr, {}},
}};
// clang-format on

namespace {

// Any value other than the two named kinds counts as consultation, so an unexpected kind gets the
// smaller table and never the modification boxes.
bool Consultation(std::uint8_t genre) { return genre != GU_Administration && genre != GU_Modification; }

void Informer(const String& texte) { AfficherMessage(true, texte, String(), GenreMessageInformation2, BoutonOk); }

}  // namespace

TModeleProfilsUtilisateurs::TModeleProfilsUtilisateurs(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client)
    : base_(base), client_(client) {
  // Decided once, while the current record of the users table is still the logged-in user. A
  // current number of 0 means there is no such record and the answer stays false without asking
  // the base.
  parSuperviseur_ = XiNumeroCourant(base_.TableUtilisateurs()) != 0 && base_.UtilisateurEstSuperviseur();
  Actualiser();
}

// Row numbers taken before this call may name another group after it, because the rows are sorted
// again by name. Group numbers stay good.
void TModeleProfilsUtilisateurs::Actualiser() {
  lignes_ = NumerosParNom<TypeGroupeUtilisateurs>([&](const auto& r) { return base_.ParcourirGroupesUtilisateurs(r); });
  // A selected group that has left the base drops the selection, which also hides the details.
  if (groupeSelectionne_ != 0 && std::find(lignes_.begin(), lignes_.end(), groupeSelectionne_) == lignes_.end())
    groupeSelectionne_ = 0;
  // GroupeAffiche is called for its effect as well as its answer: it makes the selected group
  // current, and the rights are read from that current group.
  if (GroupeAffiche()) droits_ = DroitsProfilCourant(&base_);
}

// Checks the row and makes its group the current one. Callers read GroupeCourant right after a
// true answer; after a false one they must not.
bool TModeleProfilsUtilisateurs::Groupe(std::int32_t ligne) {
  return ligne >= 0 && ligne < Lignes() && base_.TrouverGroupeUtilisateurs(lignes_[std::size_t(ligne)]);
}

// The same positioning for the selected group; 0 stands for no selection.
bool TModeleProfilsUtilisateurs::GroupeAffiche() {
  return groupeSelectionne_ != 0 && base_.TrouverGroupeUtilisateurs(groupeSelectionne_);
}

String TModeleProfilsUtilisateurs::TexteCellule(std::int32_t ligne, std::int32_t colonne) {
  if (!Groupe(ligne)) return String();
  const TypeGroupeUtilisateurs& g = base_.GroupeCourant();
  if (colonne == 0) return g.Nom.Chaine();
  return TraduireCle(g.Genre == GU_Administration   ? "ListeProfilsUtilisateursAdmin"
                     : g.Genre == GU_Modification ? "ListeProfilsUtilisateursModif"
                                                  : "ListeProfilsUtilisateursCons");
}

// The order of the two tests matters: the kind is read only once the row's group is current.
bool TModeleProfilsUtilisateurs::Ombree(std::int32_t ligne) {
  return Groupe(ligne) && base_.GroupeCourant().Genre == GU_Administration;
}

const std::array<TModeleProfilsUtilisateurs::TCategorie, 7>& TModeleProfilsUtilisateurs::Categories(
    std::uint8_t genre) const {
  return Consultation(genre) ? kCategoriesConsultation : kCategoriesModification;
}

void TModeleProfilsUtilisateurs::Selectionner(const std::vector<std::int32_t>& lignes) {
  // The details belong to exactly one group, so an empty or multiple selection gives 0.
  groupeSelectionne_ = lignes.size() == 1 && Groupe(lignes[0]) ? lignes_[std::size_t(lignes[0])] : 0;
  if (!GroupeAffiche()) return;
  if (base_.GroupeCourant().Genre == GU_Consultation) {
    // A category that exists for consultation is kept, another falls back to the first one. Coming
    // from a modification group, category 3 stays 3, while 0 or 6 becomes 1.
    if (categorie_ == 0 || categorie_ > 5) categorie_ = 1;
  } else if (categorie_ > 6) {
    categorie_ = 0;
  }
  // Loads the rights of the newly selected group; until then droits_ still holds those of the
  // former one.
  Actualiser();
}

String TModeleProfilsUtilisateurs::TitreAutorisations() {
  if (!GroupeAffiche()) return " " + TraduireCle("EcrProfilsUtilisateursAutorisationsProfil");
  // Copied because TexteCellule, called below, positions the base again.
  const String nom = base_.GroupeCourant().Nom.Chaine();
  const std::int32_t ligne =
      std::int32_t(std::find(lignes_.begin(), lignes_.end(), groupeSelectionne_) - lignes_.begin());
  // If the selected group is not among the rows, ligne equals the row count and TexteCellule
  // answers an empty text, so the title only loses its kind.
  return " " + TraduireCle("EcrProfilsUtilisateursAutorisationsDuProfil") + " \"" + nom + "\" - " +
         TraduireCle("SupConstType1") + " " + TexteCellule(ligne, 1);
}

std::vector<std::int32_t> TModeleProfilsUtilisateurs::CategoriesVisibles() {
  if (!GroupeAffiche()) return {};
  if (Consultation(base_.GroupeCourant().Genre)) return {1, 2, 3, 4, 5};
  return {0, 1, 2, 3, 4, 5, 6};
}

// Turns a row of the categories list into a category index. The two differ for consultation: its
// row 0 is category 1, its row 4 is category 5. A row outside the list changes nothing.
void TModeleProfilsUtilisateurs::SelectionnerCategorie(std::int32_t ligne) {
  const std::vector<std::int32_t> visibles = CategoriesVisibles();
  if (ligne < 0 || ligne >= std::int32_t(visibles.size())) return;
  categorie_ = visibles[std::size_t(ligne)];
  Actualiser();
}

// Expects the group shown to be current already, which Cases and CocherDroit ensure through
// GroupeAffiche. The group's own refusals come first, then the required right, looked up in the
// rights on screen.
bool TModeleProfilsUtilisateurs::CaseActive(const TCase& c) {
  const TypeGroupeUtilisateurs& g = base_.GroupeCourant();
  if (g.Genre == GU_Administration) return false;
  if (!parSuperviseur_ && !base_.GroupeCourantNonAffecte()) return false;
  return c.Requis < 0 || droits_[std::size_t(c.Requis)];
}

std::vector<TModeleProfilsUtilisateurs::TEtatCase> TModeleProfilsUtilisateurs::Cases() {
  std::vector<TEtatCase> cases;
  if (!GroupeAffiche()) return cases;
  const TCategorie& categorie = Categories(base_.GroupeCourant().Genre)[std::size_t(categorie_)];
  // The pointer leads into the static tables, so it stays usable after the returned vector's
  // source objects are gone.
  for (const TCase& c : categorie.Cases) cases.push_back({&c, droits_[c.Droit] != 0, CaseActive(c)});
  return cases;
}

String TModeleProfilsUtilisateurs::TexteCase(const TCase& c) { return " " + TraduireCle(c.Cle); }

String TModeleProfilsUtilisateurs::TexteCategorie(const TCategorie& c) {
  return c.Cle ? TraduireCle(c.Cle) : String();
}

bool TModeleProfilsUtilisateurs::CocherDroit(std::uint8_t droit, bool coche) {
  if (droit >= DF_Nombre || !GroupeAffiche()) return false;
  const TCase* laCase = nullptr;
  // A right can have two boxes, such as right 3 under rooms and under courses; the first one found
  // decides. This works because the boxes that share a right have the same requirement. A right
  // with no box for this kind is refused, as is one whose box is disabled.
  for (const TCategorie& c : Categories(base_.GroupeCourant().Genre))
    for (const TCase& x : c.Cases)
      if (x.Droit == droit && !laCase) laCase = &x;
  if (!laCase || !CaseActive(*laCase)) return false;
  // Works on a copy, so the screen keeps the former rights until Actualiser reads them back from
  // the base.
  TypeDroitsFonctionnels droits = droits_;
  droits[droit] = coche ? 1 : 0;
  // Without exclusive use, the two rights whose boxes require it are cleared too; otherwise they
  // would stay granted behind disabled boxes. Unchecking exclusive use with both held therefore
  // sends all three as 0.
  if (!droits[DF_UsageExclusif]) droits[DF_PlacementAutomatique] = droits[DF_RepartirSalles] = 0;
  if (!droits[DF_ConsulterEnseignants])
    droits[DF_ConsulterOccupationEnseignants] = droits[DF_ServicesParEnseignant] = 0;
  // Writes to the current group, which is still the one GroupeAffiche positioned above. Moving the
  // base between the two would change another group's rights.
  const bool envoye = EnregistrerDroitsProfilCourant(droits);
  Actualiser();
  return envoye;
}

// Sends the whole record, so callers start from a copy of the current group and change one field.
// The refresh also runs when the order did not go, which brings the screen back to what the base
// holds. It may move the current group.
bool TModeleProfilsUtilisateurs::Envoyer(const TypeGroupeUtilisateurs& groupe) {
  const bool envoye = client_.ModifierGroupeUtilisateurs(groupe);
  Actualiser();
  return envoye;
}

bool TModeleProfilsUtilisateurs::DeconnexionAutomatique() {
  return GroupeAffiche() && base_.GroupeCourant().DeconnexionAutomatique != 0;
}

std::int32_t TModeleProfilsUtilisateurs::DelaiMinutes() {
  // The delay is held in seconds, and the division drops a partial minute: 90 seconds shows as 1.
  return GroupeAffiche() ? base_.GroupeCourant().DelaiDeconnexion / 60 : 0;
}

bool TModeleProfilsUtilisateurs::CocherDeconnexion(bool coche) {
  if (!GroupeAffiche()) return false;
  TypeGroupeUtilisateurs g = base_.GroupeCourant();
  g.DeconnexionAutomatique = coche ? 1 : 0;
  return Envoyer(g);
}

bool TModeleProfilsUtilisateurs::SaisirDelai(const String& minutes) {
  // The delay can be typed only while automatic disconnection is on.
  if (!GroupeAffiche() || !base_.GroupeCourant().DeconnexionAutomatique) return false;
  std::int32_t n = 0;
  const String t = Trim(minutes);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  // The whole trimmed text must be a number: "15mn" stops before its end and is refused, like an
  // empty text, "-5" or "12345". Zero is accepted. Four characters allow 9999 at most, which is
  // 599940 seconds and fits the 32-bit product below.
  if (t.empty() || t.size() > 4 || r.ec != std::errc() || r.ptr != t.data() + t.size() || n < 0) return false;
  TypeGroupeUtilisateurs g = base_.GroupeCourant();
  g.DelaiDeconnexion = n * 60;
  return Envoyer(g);
}

// Leaves the row's group current, and its callers build on that. A row outside the list is refused
// silently; the two other refusals show a box. The administration test comes first, so even the
// supervisor is stopped there.
bool TModeleProfilsUtilisateurs::ModificationPermise(std::int32_t ligne) {
  if (!Groupe(ligne)) return false;
  if (base_.GroupeCourant().Genre == GU_Administration) {
    Informer(TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeAministrateur"));
    return false;
  }
  if (parSuperviseur_ || base_.GroupeCourantNonAffecte()) return true;
  Informer(TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeUtilise"));
  return false;
}

bool TModeleProfilsUtilisateurs::SaisirNom(std::int32_t ligne, const String& nom) {
  const bool creation = ligne == kLigneCreation;
  if (!creation && !ModificationPermise(ligne)) return false;
  // A name has 1 to 32 characters; anything else is refused without a box.
  if (nom.empty() || nom.size() > 32) return false;
  // The number lets the search leave out the group being renamed, so it may keep its own name. A
  // creation has no number yet and passes 0.
  const std::int32_t numero = creation ? 0 : lignes_[std::size_t(ligne)];
  if (NomPrisParUnAutre<TypeGroupeUtilisateurs>([&](const auto& r) { return base_.ParcourirGroupesUtilisateurs(r); }, numero, nom)) {
    Informer(TraduireCle("EcrAdminGroupeDejaExistant"));
    return false;
  }
  if (creation) {
    const bool envoye = client_.CreerGroupeUtilisateurs(nom);
    Actualiser();
    return envoye;
  }
  // The name search walked through the groups, so the one to rename is positioned again before its
  // record is copied.
  if (!base_.TrouverGroupeUtilisateurs(numero)) return false;
  TypeGroupeUtilisateurs g = base_.GroupeCourant();
  g.Nom = nom;
  return Envoyer(g);
}

bool TModeleProfilsUtilisateurs::BasculerGenre(std::int32_t ligne) {
  if (!ModificationPermise(ligne)) return false;
  if (AfficherMessage(true, TraduireCle("EcrListeProfilsUtilisateursConfirmerModification"), String(),
                      GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui)
    return false;
  // Makes the group current again after the confirmation box, since the copy below is taken from
  // whatever record is current.
  Groupe(ligne);
  TypeGroupeUtilisateurs g = base_.GroupeCourant();
  // Only two kinds can reach this line, as ModificationPermise refused the administration group.
  g.Genre = g.Genre == GU_Modification ? GU_Consultation : GU_Modification;
  // The categories start again from the first of the new kind.
  categorie_ = g.Genre == GU_Consultation ? 1 : 0;
  return Envoyer(g);
}

bool TModeleProfilsUtilisateurs::Supprimer(std::int32_t ligne) {
  if (!ModificationPermise(ligne)) return false;
  // The name and the use are read before the box, while the group is still current. Only the
  // supervisor can get here with a group in use, and then the longer warning is shown.
  const String nom = base_.GroupeCourant().Nom.Chaine();
  const bool utilise = !base_.GroupeCourantNonAffecte();
  const String texte = utilise ? TraduireCle("ListeProfilsUtilisateursConfirmerSuppression2") + " '" + nom + "'.\r\n" +
                                     TraduireCle("ListeProfilsUtilisateursConfirmerSuppression3")
                               : TraduireCle("ListeProfilsUtilisateursConfirmerSuppression") + " '" + nom + "'?";
  if (AfficherMessage(true, texte, String(), GenreMessageConfirmation, BoutonOui | BoutonNon) != mrOui) return false;
  // The deletion order takes no number and acts on the current group, so the row must be
  // positioned again after the box.
  Groupe(ligne);
  const bool envoye = client_.SupprimerGroupeUtilisateurs();
  // The selection is dropped whichever row was deleted, and even when the order did not go.
  groupeSelectionne_ = 0;
  Actualiser();
  return envoye;
}
