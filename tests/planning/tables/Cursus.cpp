// The cursus and the modules: a label and a code unique together; every
// change checks the right of the requester's group (create, delete,
// modify); a cursus a class has and a module of a cursus stay; a deletion
// first takes away the subject contributions, the cursus's relations with
// its modules and the family relations, inside its command; the cursus
// sections of the older bases hold the label alone.
#include "planning/tables/Cursus.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <set>

#include "OutilsTables.h"
#include "support/EnregistrementsUtilisateurs.h"
#include "bases/OutilsBases.h"
#include "kernel/parameters/Resultat.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/tables/Module.h"
#include "planning/tables/RelationCursusModule.h"

using namespace essai_tables;

namespace {

// Slots follow one another from slot 0, which holds no record, so a record's identifier is its
// number times this size: record 1 is 52, record 2 is 104 and record 3 is 156 (9C in hex).
constexpr std::size_t L = kTailleFormeCursus;

// The 52-byte form, laid out here by hand: label (length byte + 30) at 0,
// code (length byte + 20) at 31.
OctetsV Forme(std::string_view libelle, std::string_view code) {
  // The form starts all zero, so the bytes after each text stay zero, as the file comparisons
  // expect. The lengths aren't checked here: a caller keeps the label to 30 bytes and the code to
  // 20.
  OctetsV f(L, 0);
  f[0] = std::uint8_t(libelle.size());
  std::memcpy(f.data() + 1, libelle.data(), libelle.size());
  // The code's length byte sits at 31, just after the label's own length byte and its 30
  // characters; 31 + 1 + 20 gives the 52 bytes of the form.
  f[31] = std::uint8_t(code.size());
  std::memcpy(f.data() + 32, code.data(), code.size());
  return f;
}

// One call that a deletion made through a references interface: what was asked, for which genre
// and record number, and the command under way at that moment.
struct Appel {
  std::string quoi;
  std::uint32_t genre, numero, code;
  // Field-by-field equality lets a whole vector of calls be compared at once, so a missing call,
  // an extra one or a different order fails the test.
  friend bool operator==(const Appel&, const Appel&) = default;
};
// GoogleTest finds this overload by the argument's type and prints a failed comparison with it;
// the command code is in hexadecimal.
void PrintTo(const Appel& a, std::ostream* os) {
  *os << a.quoi << " " << a.genre << " " << a.numero << " " << std::hex << a.code;
}

// Cursus 2 is a class's.
struct References : IReferencesCursusModules {
  // The number is a record number, not an identifier: record 2 is "Master", identifier 104, so
  // deleting "Master" is refused while "Licence" can go.
  bool CursusUtilise(TNumeroArticle c) override { return c.Valeur == 2; }
  // Both removals are only noted, nothing is deleted, so a test sees which removals a deletion
  // asks for and in what order.
  void SupprimerApportsMatiere(std::uint8_t genre, TNumeroArticle e) override { Noter("apports", genre, e); }
  void SupprimerRelationsFamille(std::uint8_t genre, TNumeroArticle e) override { Noter("familles", genre, e); }
  void Noter(const char* quoi, std::uint32_t genre, TNumeroArticle n) {
    // The command code is read at the time of the call, not at the end of the request; that is
    // what shows the removal ran inside the deletion's command.
    appels.push_back({quoi, genre, n.Valeur, CodeCommandeEnCours()});
  }
  std::vector<Appel> appels;
};

// Builds a group's rights from bit numbers. kBitDispositionCourante is added whatever the list, so
// an empty list gives a set holding that one bit and none of the three rights.
TypeEnsembleDroits Ensemble(const std::vector<std::uint32_t>& bits) {
  TypeEnsembleDroits e;
  // The set is zeroed before the first bit is added, so no right comes from leftover memory.
  std::memset(&e, 0, sizeof e);
  for (std::uint32_t b : bits) e.Ajouter(b);
  e.Ajouter(kBitDispositionCourante);
  return e;
}

// The bits of the three rights in a group's set.
constexpr std::uint32_t kCreer = 30, kSupprimer = 31, kModifier = 32;

// The requester of every request: user MOD of the group 20 on profile 10.
class SessionEssai : public ISessionDroits {
 public:
  // The name must be that of the user the fixture inserts, since it links a request to group 20
  // and its rights.
  TIdentiteDroits IdentiteCourante() override { return {"MOD", false}; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

// The fixture pairs the tables with a process-wide user base that holds one user in one group. The
// constructor gives that group all three rights; a test narrows them with Droits once its records
// are in place.
class TableCursus : public BaseTable {
 protected:
  TableCursus() {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    // The user base belongs to the process and outlives the test, so it is emptied before the
    // fixture's own group, user and assignment go in.
    essai_utilisateurs::Vider(base);
    TypeGroupeUtilisateurs g = essai_utilisateurs::Groupe(20, "Modif", GU_Modification);
    g.Droits = Ensemble({kCreer, kSupprimer, kModifier});
    EXPECT_TRUE(base.InsererGroupeUtilisateurs(g));
    EXPECT_TRUE(base.InsererUtilisateur(essai_utilisateurs::Utilisateur(2, "MOD", "mod"), TMotDePasse("x").Code()));
    // The assignment ties profile 10, group 20 and user 2 together; it comes last because it names
    // the group and the user inserted just above.
    EXPECT_TRUE(base.InsererAffectation(essai_utilisateurs::Affectation(100, 10, 20, 2)));
    // The same profile as in the assignment: with another number, the requester would not be found
    // in group 20.
    DefinirNumeroProfilServeurCourant(10);
    DefinirSessionDroits(&session);
  }
  ~TableCursus() override {
    // The registered session is a member of this fixture, so it is withdrawn before the member is
    // destroyed; otherwise the process would keep a dangling pointer.
    DefinirSessionDroits(nullptr);
    essai_utilisateurs::Vider(*BaseUtilisateursProcessus());
  }
  // Replaces the rights of group 20 and keeps the rest of the group, by changing a copy of it and
  // writing that back. The tests call it after filling the tables, so the fixture's records are
  // made under the full rights.
  static void Droits(TypeEnsembleDroits droits) {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
    TypeGroupeUtilisateurs g = base.GroupeCourant();
    g.Droits = droits;
    ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  }

  // Cursus "Licence" L1 and "Master" M1, modules "Algebre" (no code) and
  // "Analyse" AN: records 1 and 2, slots 52 and 104 of each; "Analyse"
  // belongs to "Master" (the relations' slot 8).
  void Remplir() {
    // Cursus and modules are installed and opened before the relations, which name records of
    // both. The same order gives the table numbers found in the broadcasts: 0 for cursus, 1 for
    // modules, 2 for relations.
    cursus = &InstallerModuleCursus(*planning);
    modules = &InstallerModuleModule(*planning);
    relations = &InstallerModuleRelationCursusModule(*planning);
    cursus->References = &references;
    modules->References = &references;
    // Each section is opened with its slot 0 alone, so the first record made takes slot 1:
    // identifier 52 in the first two tables and 8 in the relations.
    Ouvrir(*cursus, Libre(L));
    Ouvrir(*modules, Libre(L));
    Ouvrir(*relations, Libre(8));
    ASSERT_TRUE(cursus->CreerCursus("Licence", "L1"));
    ASSERT_TRUE(cursus->CreerCursus("Master", "M1"));
    ASSERT_TRUE(modules->CreerModule("Algebre"));
    ASSERT_TRUE(modules->CreerModuleAvecCode("Analyse", "AN"));
    // The arguments are record numbers: cursus 2 is "Master" and module 2 is "Analyse". This
    // relation is what later keeps "Analyse" from being deleted.
    ASSERT_TRUE(relations->CreerRelationCursusModule(TNumeroArticle(2), TNumeroArticle(2)));
    // The creations above were broadcast too; clearing them leaves a test with only the broadcasts
    // of its own request.
    serveur.modifications.clear();
  }

  SessionEssai session;
  References references;
  // The three pointers stay null until Remplir, or the test itself, installs the modules.
  TModuleCursus* cursus = nullptr;
  TModuleModule* modules = nullptr;
  TModuleRelationCursusModule* relations = nullptr;
};

struct CasActivation {
  const char* nom;
  // The three leading parts of the base's version, most significant first.
  std::array<std::uint32_t, 3> version;
  bool remplir;     // cursus and modules present
  // The switch before the call and the value expected after it.
  bool avant, apres;
};
void PrintTo(const CasActivation& c, std::ostream* os) { *os << c.nom; }

class ActivationApresLecture : public TableCursus, public ::testing::WithParamInterface<CasActivation> {};

// Bases older than 5.0.6 had no switch: the modules and cursus are on
// exactly when either table holds a record; later bases keep their own.
TEST_P(ActivationApresLecture, SuitLesTablesPourUneBaseAncienne) {
  const CasActivation& c = GetParam();
  if (c.remplir) {
    Remplir();
  } else {
    // The empty case opens both tables with slot 0 alone, so neither holds a record; the relations
    // are not needed here.
    cursus = &InstallerModuleCursus(*planning);
    modules = &InstallerModuleModule(*planning);
    Ouvrir(*cursus, Libre(L));
    Ouvrir(*modules, Libre(L));
  }
  TypeVersion version{};
  version.Partie1 = c.version[0];
  version.Partie2 = c.version[1];
  version.Partie3 = c.version[2];
  // The call below receives only the planning, so the version reaches it through the base's
  // globals and must be set first.
  GlobalesBase().VersionBaseCourante = version;
  planning->Parametres.ActivationModulesEtCursus = c.avant;
  ActiverModulesEtCursusApresLecture(*planning);
  EXPECT_EQ(planning->Parametres.ActivationModulesEtCursus, c.apres);
  // No command may stay open once the switch has been settled.
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// Each starting value is chosen so that the wrong rule shows. At 5.0.5 the switch must flip to
// follow the tables. From 5.0.6 on it must stand against them: on with empty tables, off with
// filled ones.
INSTANTIATE_TEST_SUITE_P(
    Cursus, ActivationApresLecture,
    ::testing::Values(CasActivation{"AncienneRemplie", {5, 0, 5}, true, false, true},
                      CasActivation{"AncienneVide", {5, 0, 5}, false, true, false},
                      CasActivation{"RecenteGardeLaSienne", {5, 0, 6}, false, true, true},
                      CasActivation{"RecenteEteinteResteEteinte", {6, 0, 7}, true, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(TableCursus, UneCreationEcritLeLibelleEtLeCode) {
  Remplir();
  // The parameters are the 52-byte form itself, 31 bytes for "Doctorat" then 21 for "D1". The
  // answer is True followed by the new identifier in four bytes, low byte first: 9C is 156, slot
  // 3.
  EXPECT_EQ(Requete(CM_CREER_CURSUS, 0,
                    Octets({"08 44 6F 63 74 6F 72 61 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                            "02 44 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"})),
            Octets({"01 9C 00 00 00"}));
  // The same form as the request, cut here into two halves of 26 bytes: the code's length byte, at
  // 31, is the sixth of the second half.
  const OctetsV doctorat = Octets({"08 44 6F 63 74 6F 72 61 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                                   "00 00 00 00 00 02 44 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"});
  EXPECT_EQ(Disque(*cursus), Fichier(L, {Forme("Licence", "L1"), Forme("Master", "M1"), doctorat}));
  // The label and the code fill the whole form, so Actif is not in the file; a new record gets it
  // in memory.
  EXPECT_EQ(cursus->ArticleCourant().Actif, 1);
  // The first argument of Diffusion is the kind of change: 0 for a creation, 1 for a modification,
  // 2 for a deletion.
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, 156, doctorat)});
}

struct CasCommande {
  const char* nom;
  // Chooses the table whose file is compared and the table number expected in the broadcasts.
  bool surModules;
  std::uint32_t code;
  // The identifier of the record aimed at, or 0 for a command that names no existing record.
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  std::vector<OctetsV> fichier;  // the table's slots after slot 0
  // Left out of a case, the broadcasts and the calls are expected to be empty, so a refused change
  // is also checked for silence.
  std::vector<OctetsV> diffusions = {};
  std::vector<Appel> appels = {};
};
void PrintTo(const CasCommande& c, std::ostream* os) { *os << c.nom; }

class CommandeCursus : public TableCursus, public ::testing::WithParamInterface<CasCommande> {};

// Sends one request to the filled tables and checks its four effects: the answer, the whole file,
// the broadcasts and the removals asked of the references.
TEST_P(CommandeCursus, EcritLeFichierDiffuseEtSuitLesReferences) {
  Remplir();
  const CasCommande& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  OctetsV attendu = Libre(L);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  // The cast gives both branches of the conditional the common base type; without it two unrelated
  // module types would not combine.
  EXPECT_EQ(Disque(c.surModules ? static_cast<TModuleTable&>(*modules) : *cursus), attendu);
  // The modules' section is the base's second table.
  std::vector<OctetsV> diffusions = c.diffusions;
  // The second byte of a broadcast is the table number; the cases leave it open and it is filled
  // in here from the table they act on.
  for (OctetsV& d : diffusions) d[1] = c.surModules ? 1 : 0;
  EXPECT_EQ(serveur.modifications, diffusions);
  EXPECT_EQ(references.appels, c.appels);
}

// The slots that Remplir leaves in the two files. A case lists one of these constants for a slot
// that must not change, and a new form for one that must.
const OctetsV kLicence = Forme("Licence", "L1");
const OctetsV kMaster = Forme("Master", "M1");
const OctetsV kAlgebre = Forme("Algebre", "");
const OctetsV kAnalyse = Forme("Analyse", "AN");
const OctetsV kLibre = Libre(L);

// Label and code count together, ignoring case: "Licence" with "L2" is accepted, "LICENCE" with
// "l1" is not. A module made from its label alone has an empty code, so "ALGEBRE" collides with
// "Algebre" but "Algebre" with "AL" does not. A duplicate answers False and a zero identifier,
// five bytes in all. A deleted record leaves a free slot in place, so the file keeps its length
// and the other identifiers hold.
INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeCursus,
    ::testing::Values(
        CasCommande{"CursusParDefautNAjouteRien", false, CM_CREER_CURSUS_PAR_DEFAUT, 0, {}, Octets({"01"}),
                    {kLicence, kMaster}},
        CasCommande{"CursusDeMemeLibelleAutreCode", false, CM_CREER_CURSUS, 0, Forme("Licence", "L2"),
                    Octets({"01 9C 00 00 00"}), {kLicence, kMaster, Forme("Licence", "L2")},
                    {Diffusion(0, 156, Forme("Licence", "L2"))}},
        CasCommande{"CursusDeMemesLibelleEtCodeCasseIgnoree", false, CM_CREER_CURSUS, 0, Forme("LICENCE", "l1"),
                    Octets({"00 00 00 00 00"}), {kLicence, kMaster}},
        CasCommande{"CursusRenomme", false, CM_MODIFIER_LIBELLE_CURSUS, 52, Chaine("Licence pro"), Octets({"01"}),
                    {Forme("Licence pro", "L1"), kMaster}, {Diffusion(1, 52, Forme("Licence pro", "L1"))}},
        CasCommande{"CursusModifieEntier", false, CM_MODIFIER_CURSUS, 104, Forme("Master", "M2"), Octets({"01"}),
                    {kLicence, Forme("Master", "M2")}, {Diffusion(1, 104, Forme("Master", "M2"))}},
        // Found, so True; but a class has it.
        CasCommande{"CursusDUneClasseReste", false, CM_SUPPRIMER_CURSUS, 104, {}, Octets({"01"}), {kLicence, kMaster}},
        CasCommande{"CursusSupprimeAvecCeQuiLeNomme",
                    false,
                    CM_SUPPRIMER_CURSUS,
                    52,
                    {},
                    Octets({"01"}),
                    {kLibre, kMaster},
                    {Diffusion(2, 52, kLibre)},
                    {{"apports", kGenreApportCursus, 1, CM_SUPPRIMER_CURSUS},
                     {"familles", kGenreFamilleCursus, 1, CM_SUPPRIMER_CURSUS}}},
        CasCommande{"TousLesCursusSaufCeuxDesClasses",
                    false,
                    CM_SUPPRIMER_TOUS_CURSUS,
                    0,
                    {},
                    Octets({"01"}),
                    {kLibre, kMaster},
                    {Diffusion(2, 52, kLibre)},
                    {{"apports", kGenreApportCursus, 1, CM_SUPPRIMER_TOUS_CURSUS},
                     {"familles", kGenreFamilleCursus, 1, CM_SUPPRIMER_TOUS_CURSUS}}},
        CasCommande{"ModuleParSonLibelleSeul", true, CM_CREER_MODULE, 0, Chaine("Probas"), Octets({"01 9C 00 00 00"}),
                    {kAlgebre, kAnalyse, Forme("Probas", "")}, {Diffusion(0, 156, Forme("Probas", ""))}},
        CasCommande{"ModuleParSonLibelleDejaPris", true, CM_CREER_MODULE, 0, Chaine("ALGEBRE"),
                    Octets({"00 00 00 00 00"}), {kAlgebre, kAnalyse}},
        CasCommande{"ModuleAvecCode", true, CM_CREER_MODULEAVECCODE, 0, Forme("Algebre", "AL"),
                    Octets({"01 9C 00 00 00"}), {kAlgebre, kAnalyse, Forme("Algebre", "AL")},
                    {Diffusion(0, 156, Forme("Algebre", "AL"))}},
        CasCommande{"ModuleCodeModifie", true, CM_MODIFIER_CODE_MODULE, 52, Chaine("AL"), Octets({"01"}),
                    {Forme("Algebre", "AL"), kAnalyse}, {Diffusion(1, 52, Forme("Algebre", "AL"))}},
        CasCommande{"ModuleDUnCursusReste", true, CM_SUPPRIMER_MODULE, 104, {}, Octets({"01"}), {kAlgebre, kAnalyse}},
        CasCommande{"ModuleSupprimeAvecCeQuiLeNomme",
                    true,
                    CM_SUPPRIMER_MODULE,
                    52,
                    {},
                    Octets({"01"}),
                    {kLibre, kAnalyse},
                    {Diffusion(2, 52, kLibre)},
                    {{"apports", kGenreApportModule, 1, CM_SUPPRIMER_MODULE},
                     {"familles", kGenreFamilleModule, 1, CM_SUPPRIMER_MODULE}}},
        CasCommande{"TousLesModulesSaufCeuxDesCursus",
                    true,
                    CM_SUPPRIMER_TOUS_MODULE,
                    0,
                    {},
                    Octets({"01"}),
                    {kLibre, kAnalyse},
                    {Diffusion(2, 52, kLibre)},
                    {{"apports", kGenreApportModule, 1, CM_SUPPRIMER_TOUS_MODULE},
                     {"familles", kGenreFamilleModule, 1, CM_SUPPRIMER_TOUS_MODULE}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Each change needs its one right of the requester's group, whatever the
// others: refused, nothing is written, broadcast or cascaded; the answer is
// False, or True for a deletion whose record was found.
struct CasDroit {
  const char* nom;
  // The only rights, among the three, that the group holds during the request.
  std::vector<std::uint32_t> droits;
  bool surModules;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  // Whether the request is expected to change the file; the broadcasts must agree with it.
  bool change;
};
void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

class DroitCursus : public TableCursus, public ::testing::WithParamInterface<CasDroit> {};

TEST_P(DroitCursus, DecideSeulDuChangement) {
  Remplir();
  const CasDroit& c = GetParam();
  Droits(Ensemble(c.droits));
  TModuleTable& table = c.surModules ? static_cast<TModuleTable&>(*modules) : *cursus;
  // Read after the filling and before the request, so the comparison shows the request's effect
  // alone.
  const OctetsV avant = Disque(table);
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  EXPECT_EQ(Disque(table) != avant, c.change);
  EXPECT_EQ(serveur.modifications.empty(), !c.change);
  // Only a deletion asks for removals, so the list stays empty for a refused request and for the
  // creation and modification codes named here. A new case that succeeds with another non-deletion
  // code must be added to this condition.
  EXPECT_EQ(references.appels.empty(), !c.change || c.code == CM_CREER_CURSUS || c.code == CM_MODIFIER_CODE_MODULE ||
                                           c.code == CM_CREER_MODULE);
}

// The refused cases hold the two other rights, the accepted ones hold the needed right alone. A
// creation refused for lack of right answers the single byte 00, unlike a duplicate with its five
// bytes. "Licence", identifier 52, has no module at this point, so the right to delete is enough
// to remove it.
INSTANTIATE_TEST_SUITE_P(
    Cas, DroitCursus,
    ::testing::Values(
        CasDroit{"CreationSansCreer", {kSupprimer, kModifier}, false, CM_CREER_CURSUS, 0, Forme("BTS", ""),
                 Octets({"00"}), false},
        CasDroit{"CreationAvecCreerSeul", {kCreer}, false, CM_CREER_CURSUS, 0, Forme("BTS", ""),
                 Octets({"01 9C 00 00 00"}), true},
        CasDroit{"ModuleSansCreer", {kSupprimer, kModifier}, true, CM_CREER_MODULE, 0, Chaine("Probas"),
                 Octets({"00"}), false},
        CasDroit{"ModificationSansModifier", {kCreer, kSupprimer}, true, CM_MODIFIER_CODE_MODULE, 52, Chaine("AL"),
                 Octets({"00"}), false},
        CasDroit{"ModificationAvecModifierSeul", {kModifier}, true, CM_MODIFIER_CODE_MODULE, 52, Chaine("AL"),
                 Octets({"01"}), true},
        CasDroit{"SuppressionSansSupprimer", {kCreer, kModifier}, false, CM_SUPPRIMER_CURSUS, 52, {}, Octets({"01"}),
                 false},
        CasDroit{"SuppressionAvecSupprimerSeul", {kSupprimer}, false, CM_SUPPRIMER_CURSUS, 52, {}, Octets({"01"}),
                 true},
        CasDroit{"ToutSansSupprimer", {kCreer, kModifier}, true, CM_SUPPRIMER_TOUS_MODULE, 0, {}, Octets({"01"}),
                 false},
        CasDroit{"AucunDroit", {}, false, CM_MODIFIER_LIBELLE_CURSUS, 52, Chaine("X"), Octets({"00"}), false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A cursus section of a base older than 4.0.99, read from bytes laid out
// here by hand: 31-byte slots, the label alone; the codes are empty. The
// modules' section has one layout.
TEST_F(TableCursus, UnAncienCursusEstLuSansCode) {
  // The version is set before the sections are opened, because the reading chooses the slot layout
  // from it.
  Version(4, 0, 98);
  cursus = &InstallerModuleCursus(*planning);
  modules = &InstallerModuleModule(*planning);
  // Slot 0 is 31 bytes of FF and slot 1 holds the length 7 followed by "Licence".
  Ouvrir(*cursus, Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                          "07 4C 69 63 65 6E 63 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}));
  // Under the same old version the modules are still read from 52-byte slots, code included.
  Ouvrir(*modules, Fichier(L, {Forme("Algebre", "AL")}));
  // With 31-byte slots the first record's identifier is 31, not 52.
  ASSERT_TRUE(cursus->AllerA(TIdentifiant(31)));
  EXPECT_EQ(cursus->ArticleCourant().Libelle.Vue(), "Licence");
  EXPECT_EQ(cursus->ArticleCourant().Code.Vue(), "");
  // Neither layout holds Actif, so the reading itself must set it, for the old cursus as for the
  // module below.
  EXPECT_EQ(cursus->ArticleCourant().Actif, 1);
  ASSERT_TRUE(modules->AllerA(TIdentifiant(52)));
  EXPECT_EQ(modules->ArticleCourant().Code.Vue(), "AL");
  EXPECT_EQ(modules->ArticleCourant().Actif, 1);
}

// --- the relations between cursus and modules

struct ReferencesRelations : IReferencesRelationsCursusModule {
  // The pairs are record numbers, cursus first; a relation is refused when its pair is in the set.
  bool ConflitApports(TNumeroArticle c, TNumeroArticle m) override {
    return conflits.count({c.Valeur, m.Valeur}) != 0;
  }
  void SupprimerRelationsApportsPeriodes(TNumeroArticle m) override {
    // This call carries no genre, so the recorded one is 0.
    appels.push_back({"apports-periodes", 0, m.Valeur, CodeCommandeEnCours()});
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> conflits;
  std::vector<Appel> appels;
};

// The cursus and modules above, "Analyse" (identifier 104) moved from
// "Master" to "Licence" (52): record 1, slot 8; the relations' section is
// the base's third table. "Algebre" conflicts with "Licence" by their
// subject contributions.
class TableRelations : public TableCursus {
 protected:
  void RemplirRelations() {
    Remplir();
    // Attached after Remplir and before the deletion below, which calls it.
    relations->References = &referencesRelations;
    // Cursus 1 is "Licence" and module 1 is "Algebre".
    referencesRelations.conflits = {{1, 1}};
    ASSERT_TRUE(relations->AllerA(TIdentifiant(8)));
    ASSERT_TRUE(relations->SupprimerCourant());
    // Deleting the first relation freed slot 8, and this one takes it again, so the tests still
    // find it under identifier 8.
    ASSERT_TRUE(relations->CreerRelationCursusModule(TNumeroArticle(1), TNumeroArticle(2)));
    // The move itself was broadcast and asked for a removal; both lists are emptied so that only
    // the tested request shows.
    serveur.modifications.clear();
    referencesRelations.appels.clear();
  }

  ReferencesRelations referencesRelations;
};

struct CasRelation {
  const char* nom;
  std::uint32_t code;
  // The identifier of the relation aimed at; commands that name a cursus or a module carry its
  // identifier in the parameters instead.
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  std::vector<OctetsV> fichier;  // the slots after slot 0
  std::vector<OctetsV> diffusions = {};
  std::vector<Appel> appels = {};
};
void PrintTo(const CasRelation& c, std::ostream* os) { *os << c.nom; }

class CommandeRelation : public TableRelations, public ::testing::WithParamInterface<CasRelation> {};

// Checks the answer, the relations' file, the broadcasts and the contribution-period removals
// after one request. The cursus and modules files are not compared here.
TEST_P(CommandeRelation, EcritLeFichierDiffuseEtSuitLesApports) {
  RemplirRelations();
  const CasRelation& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  OctetsV attendu = Libre(8);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  EXPECT_EQ(Disque(*relations), attendu);
  std::vector<OctetsV> diffusions = c.diffusions;
  // The relations are the table numbered 2 in the broadcasts.
  for (OctetsV& d : diffusions) d[1] = 2;
  EXPECT_EQ(serveur.modifications, diffusions);
  EXPECT_EQ(referencesRelations.appels, c.appels);
}

// Slot 8: cursus 52 with module 104, written by hand.
const OctetsV kLicenceAnalyse = Octets({"34 00 00 00 68 00 00 00"});
// A deleted relation leaves this free slot behind, so a file whose one relation is gone still
// holds two slots.
const OctetsV kLibre8 = Libre(8);

// 34 is 52 in hex, 68 is 104 and E7 03 is 999, which no record has. A duplicate or a conflict
// answers five zero bytes; an unknown cursus or parameters of six bytes instead of eight answer 00
// alone. Deleting the relations of "Master", which has none, is still True, but an unknown cursus
// gives False. Each deletion that takes the relation away first asks for the removal for module 2,
// under the code of the command received.
INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeRelation,
    ::testing::Values(
        CasRelation{"ParDefautNAjouteRien", CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT, 0, {}, Octets({"01"}),
                    {kLicenceAnalyse}},
        CasRelation{"Creation", CM_CREER_RELATIONCURSUSMODULE, 0, Octets({"68 00 00 00 34 00 00 00"}),
                    Octets({"01 10 00 00 00"}), {kLicenceAnalyse, Octets({"68 00 00 00 34 00 00 00"})},
                    {Diffusion(0, 16, Octets({"68 00 00 00 34 00 00 00"}))}},
        CasRelation{"CreationDUneRelationExistante", CM_CREER_RELATIONCURSUSMODULE, 0,
                    Octets({"34 00 00 00 68 00 00 00"}), Octets({"00 00 00 00 00"}), {kLicenceAnalyse}},
        CasRelation{"CreationEnConflitDApports", CM_CREER_RELATIONCURSUSMODULE, 0, Octets({"34 00 00 00 34 00 00 00"}),
                    Octets({"00 00 00 00 00"}), {kLicenceAnalyse}},
        // Nothing is answered but the result.
        CasRelation{"CreationDUnCursusInconnu", CM_CREER_RELATIONCURSUSMODULE, 0, Octets({"E7 03 00 00 34 00 00 00"}),
                    Octets({"00"}), {kLicenceAnalyse}},
        CasRelation{"CreationCourte", CM_CREER_RELATIONCURSUSMODULE, 0, Octets({"34 00 00 00 34 00"}), Octets({"00"}),
                    {kLicenceAnalyse}},
        CasRelation{"Suppression", CM_SUPPRIMER_RELATIONCURSUSMODULE, 8, {}, Octets({"01"}), {kLibre8},
                    {Diffusion(2, 8, kLibre8)}, {{"apports-periodes", 0, 2, CM_SUPPRIMER_RELATIONCURSUSMODULE}}},
        CasRelation{"SuppressionInconnue", CM_SUPPRIMER_RELATIONCURSUSMODULE, 16, {}, Octets({"00"}),
                    {kLicenceAnalyse}},
        CasRelation{"SuppressionDesRelationsDUnCursus", CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, 0,
                    Octets({"34 00 00 00"}), Octets({"01"}), {kLibre8}, {Diffusion(2, 8, kLibre8)},
                    {{"apports-periodes", 0, 2, CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS}}},
        CasRelation{"SuppressionDesRelationsDUnAutreCursus", CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, 0,
                    Octets({"68 00 00 00"}), Octets({"01"}), {kLicenceAnalyse}},
        CasRelation{"SuppressionDesRelationsDUnCursusInconnu", CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, 0,
                    Octets({"E7 03 00 00"}), Octets({"00"}), {kLicenceAnalyse}},
        CasRelation{"SuppressionDesRelationsDUnModule", CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE, 0,
                    Octets({"68 00 00 00"}), Octets({"01"}), {kLibre8}, {Diffusion(2, 8, kLibre8)},
                    {{"apports-periodes", 0, 2, CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE}}},
        CasRelation{"SuppressionDeToutes", CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE, 0, {}, Octets({"01"}),
                    {kLibre8}, {Diffusion(2, 8, kLibre8)},
                    {{"apports-periodes", 0, 2, CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without the right to modify, no relation is made or unmade, whatever the
// other rights.
TEST_F(TableRelations, SansLeDroitDeModifierAucuneRelationNeChange) {
  RemplirRelations();
  // Both other rights are kept, which shows that neither stands in for the right to modify.
  Droits(Ensemble({kCreer, kSupprimer}));
  const OctetsV avant = Disque(*relations);
  EXPECT_EQ(Requete(CM_CREER_RELATIONCURSUSMODULE, 0, Octets({"68 00 00 00 34 00 00 00"})), Octets({"00"}));
  // The deletions answer True even though nothing is deleted, so the answer alone does not tell a
  // refusal; the file, the broadcasts and the calls below do.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONCURSUSMODULE, 8), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, 0, Octets({"34 00 00 00"})), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE), Octets({"01"}));
  EXPECT_EQ(Disque(*relations), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(referencesRelations.appels.empty());
  // The relation is still there in memory as well: "Analyse" counts as used and "Algebre" does
  // not.
  EXPECT_TRUE(relations->ModuleUtilise(TNumeroArticle(2)));
  EXPECT_FALSE(relations->ModuleUtilise(TNumeroArticle(1)));
}

// A cursus's deletion first deletes its relations, each of which first
// removes the contribution-period relations of its module; the clients hear
// of the relation before the cursus. A module in a cursus stays.
TEST_F(TableRelations, UnCursusSupprimeEmporteSesRelations) {
  RemplirRelations();
  // "Analyse" is in "Licence", so it stays although the answer is True; the broadcasts checked
  // below contain nothing for it.
  EXPECT_EQ(Requete(CM_SUPPRIMER_MODULE, 104), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_CURSUS, 52), Octets({"01"}));
  EXPECT_EQ(Disque(*relations), Fichier(8, {kLibre8}));
  EXPECT_EQ(Disque(*cursus), Fichier(L, {kLibre, kMaster}));
  OctetsV relation = Diffusion(2, 8, kLibre8);
  relation[1] = 2;
  // The order matters: a client told of the cursus first would for a moment hold a relation naming
  // a cursus it no longer has.
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{relation, Diffusion(2, 52, kLibre)}));
  // The code is that of the cursus's deletion, not of a relation command: the removal runs inside
  // the command the client sent.
  EXPECT_EQ(referencesRelations.appels, (std::vector<Appel>{{"apports-periodes", 0, 2, CM_SUPPRIMER_CURSUS}}));
  // Free now, the module goes.
  EXPECT_EQ(Requete(CM_SUPPRIMER_MODULE, 104), Octets({"01"}));
  // Record 2 of the modules is now a free slot; the same request did nothing while the relation
  // existed.
  EXPECT_EQ(Disque(*modules), Fichier(L, {kAlgebre, kLibre}));
}

// Without the right to change relations, a cursus that has some stays:
// deleted alone, it would leave relations naming a record number that the
// next cursus made takes.
TEST_F(TableRelations, UnCursusAvecModulesResteSansLeDroitDeModifier) {
  RemplirRelations();
  Droits(Ensemble({kCreer, kSupprimer}));
  const OctetsV avant = Disque(*cursus);
  EXPECT_EQ(Requete(CM_SUPPRIMER_CURSUS, 52), Octets({"01"}));
  // Neither cursus can go: "Licence" has a relation that may not be removed, and "Master" is a
  // class's.
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_CURSUS), Octets({"01"}));
  EXPECT_EQ(Disque(*cursus), avant);
  EXPECT_EQ(Disque(*relations), Fichier(8, {kLicenceAnalyse}));
  EXPECT_TRUE(serveur.modifications.empty());
  // A cursus without modules goes.
  ASSERT_TRUE(cursus->CreerCursus("BTS", ""));
  // The creation of "BTS" was broadcast; it is dropped so that only the deletion remains.
  serveur.modifications.clear();
  // "BTS" took slot 3, identifier 156. Without relations to remove, the right to delete is enough.
  EXPECT_EQ(Requete(CM_SUPPRIMER_CURSUS, 156), Octets({"01"}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(2, 156, kLibre)});
}

// The file names the cursus and the module by their identifiers; a relation
// whose module is unknown is an error of the reading and stays out.
TEST_F(TableRelations, LeFichierNommeLesDeuxParLeursIdentifiants) {
  Remplir();
  // 68 is identifier 104 and 34 is identifier 52. Divided by the 52-byte slot size they give
  // cursus record 2 and module record 1, the numbers kept in memory.
  Ouvrir(*relations, Octets({"FF FF FF FF FF FF FF FF", "68 00 00 00 34 00 00 00"}));
  ASSERT_TRUE(relations->AllerA(TIdentifiant(8)));
  EXPECT_EQ(relations->ArticleCourant().Cursus, 2u);
  EXPECT_EQ(relations->ArticleCourant().Module, 1u);
  // The reading hands over its error and the test owns it, hence the unique_ptr; module 999 does
  // not exist.
  std::unique_ptr<TErreur> erreur(Lire(*relations, Octets({"FF FF FF FF FF FF FF FF", "68 00 00 00 E7 03 00 00"})));
  EXPECT_NE(erreur, nullptr);
  // The relation read before is gone too: a new reading replaces the table's contents instead of
  // adding to them.
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
}

// The relations of one cursus or one module, taken before the walk: the
// action may delete the one it is on; a True answer ends the walk; the
// cursors of the three tables are put back.
TEST_F(TableRelations, LesRelationsDUnCursusOuDUnModuleSontParcourues) {
  RemplirRelations();
  // With the relation of slot 8, the table now holds the pairs 1-2, 2-2 and 2-1, cursus first, in
  // the order they were made.
  ASSERT_TRUE(relations->CreerRelationCursusModule(TNumeroArticle(2), TNumeroArticle(2)));
  ASSERT_TRUE(relations->CreerRelationCursusModule(TNumeroArticle(2), TNumeroArticle(1)));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> vues;
  // Builds the action for a walk. The inner lambda copies supprimer, which is a parameter of the
  // outer one and no longer exists when the walk runs; the rest is captured by reference.
  auto noter = [&](bool supprimer) {
    return [&, supprimer] {
      vues.emplace_back(relations->ArticleCourant().Cursus, relations->ArticleCourant().Module);
      if (supprimer) {
        // Deletes the relation the walk is on; the walk must still reach the next one.
        EXPECT_TRUE(relations->SupprimerCourant());
      }
      return false;
    };
  };
  using Paires = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_FALSE(relations->ParcourirRelationsDuCursus(TNumeroArticle(2), noter(false)));
  // The pair 2-1 comes first although it was made last: the walk goes by module number, not by
  // order of creation.
  EXPECT_EQ(vues, (Paires{{2, 1}, {2, 2}}));

  vues.clear();
  // Places the three cursors before the walk. The walk starts from the current module, "Analyse",
  // and will delete relation 8, so only the cursus and module positions can be checked afterwards.
  ASSERT_TRUE(cursus->AllerA(TIdentifiant(52)));
  ASSERT_TRUE(modules->AllerA(TIdentifiant(104)));
  ASSERT_TRUE(relations->AllerA(TIdentifiant(8)));
  EXPECT_FALSE(relations->ParcourirRelationsDuModuleCourant(noter(true)));
  // Both relations of "Analyse" are seen although each is deleted as it is visited.
  EXPECT_EQ(vues, (Paires{{1, 2}, {2, 2}}));
  EXPECT_EQ(relations->RelationsDuModule(TNumeroArticle(2)).size(), 0u);
  EXPECT_EQ(cursus->IdentifiantCourant(), TIdentifiant(52));
  EXPECT_EQ(modules->IdentifiantCourant(), TIdentifiant(104));

  vues.clear();
  ASSERT_TRUE(cursus->AllerA(TIdentifiant(104)));
  // The first True stops the walk and is its result. "Master" stays the current cursus, which the
  // next walk relies on.
  EXPECT_TRUE(relations->ParcourirRelationsDuCursusCourant([&] { return true; }));
  EXPECT_FALSE(relations->ParcourirRelationsDuCursusCourant(noter(false)));
  // Only 2-1 is left for "Master", since the walk over "Analyse" deleted 2-2.
  EXPECT_EQ(vues, (Paires{{2, 1}}));
}

// A form naming a cursus or a module the base does not have is an error of
// the reading that says which, under the relations' own text; the relation
// stays out.
struct CasFormeInconnue {
  const char* nom;
  OctetsV forme;
  // Both flags are compared in both directions, so an error that names a reference which does
  // exist fails too.
  bool cursus, module;  // named in the error
};
void PrintTo(const CasFormeInconnue& c, std::ostream* os) { *os << c.nom; }

class FormeInconnue : public TableRelations, public ::testing::WithParamInterface<CasFormeInconnue> {};

bool Contient(const std::vector<String>& textes, const String& texte) {
  return std::find(textes.begin(), textes.end(), texte) != textes.end();
}

TEST_P(FormeInconnue, LaLectureNommeCeQuiManque) {
  Remplir();
  const CasFormeInconnue& c = GetParam();
  // A free slot 0 precedes the form, so the form is read as the first relation.
  std::unique_ptr<TErreur> erreur(Lire(*relations, Concat(kLibre8, c.forme)));
  const std::vector<String> textes = outils::TextesDe(erreur.get());
  EXPECT_TRUE(Contient(textes, "Export TNetRelationCursusModule"));
  EXPECT_EQ(Contient(textes, "Impossible d'accéder au cursus"_cp), c.cursus);
  EXPECT_EQ(Contient(textes, "Impossible d'accéder au module"_cp), c.module);
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
}

// When both references are unknown both are named, so the reading does not stop at the first.
// Identifier 0 falls on slot 0, which holds no record, and counts as unknown.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormeInconnue,
    ::testing::Values(CasFormeInconnue{"Cursus", Octets({"E7 03 00 00 34 00 00 00"}), true, false},
                      CasFormeInconnue{"Module", Octets({"68 00 00 00 E7 03 00 00"}), false, true},
                      CasFormeInconnue{"LesDeux", Octets({"00 00 00 00 E7 03 00 00"}), true, true}),
    [](const auto& info) { return std::string(info.param.nom); });

// A relation whose cursus or module record has gone from memory (a change
// that bypassed the cascade): the pass reports it under its verifier, with
// the record number; the repair deletes it as a command would, and the file
// and the clients hear of it.
struct CasReferencePerdue {
  const char* nom;
  // Also decides which record the test removes: cursus 1 or module 2, the two ends of the
  // fixture's single relation.
  bool cursus;  // else the module
  const char* verificateur;
  const char* texte;
};
void PrintTo(const CasReferencePerdue& c, std::ostream* os) { *os << c.nom; }

class ReferencePerdue : public TableRelations, public ::testing::WithParamInterface<CasReferencePerdue> {
 protected:
  // Runs one verification of the relations' section with the given options and returns the texts
  // of its error; an empty list means the pass found nothing to report.
  std::vector<String> Passe(TypeOptionsVerification options) {
    TOptionsVerification o(OV_Globale, options, false);
    std::unique_ptr<TErreur> erreur(relations->Section()->VerifierArticles(&o));
    return outils::TextesDe(erreur.get());
  }
};

TEST_P(ReferencePerdue, EstRapporteeEtLaReparationLaSupprime) {
  RemplirRelations();
  const CasReferencePerdue& c = GetParam();
  // With both records present the pass reports nothing, so what it reports later comes from the
  // removal below.
  EXPECT_TRUE(Passe(OV_AvecMessage).empty());
  TModuleTable& voisin = c.cursus ? static_cast<TModuleTable&>(*cursus) : *modules;
  // The deletion is made directly on the table, after placing it on the record. Going through the
  // module would also delete the relation and leave nothing to find.
  ASSERT_TRUE(XiAccederArticle(voisin.Table(), c.cursus ? 1 : 2));
  ASSERT_TRUE(XiSupprimer(voisin.Table()));

  const std::vector<String> rapport = Passe(OV_AvecMessage);
  EXPECT_TRUE(Contient(rapport, c.verificateur));
  EXPECT_TRUE(Contient(rapport, String(c.texte, std::strlen(c.texte)))) << c.texte;
  // The pass with messages only reports: the file keeps the relation and no client is told.
  EXPECT_EQ(Disque(*relations), Fichier(8, {kLicenceAnalyse}));
  EXPECT_TRUE(serveur.modifications.empty());

  // The correcting pass reports what it repairs as well, so its texts are not empty.
  EXPECT_FALSE(Passe(OV_AvecCorrection).empty());
  EXPECT_EQ(Disque(*relations), Fichier(8, {kLibre8}));
  OctetsV suppression = Diffusion(2, 8, kLibre8);
  suppression[1] = 2;
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{suppression});
  // The repair goes through the usual deletion of a relation, which asks once for the removal of
  // the module's contribution-period relations.
  EXPECT_EQ(referencesRelations.appels.size(), 1u);
  // A second look finds nothing, so the repair was complete.
  EXPECT_TRUE(Passe(OV_AvecMessage).empty());
}

// The text ends with the record number of the missing record. The literals are split after \xE8
// because a hex escape takes every hex digit that follows, and the "d" and "e" of "der" are hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cas, ReferencePerdue,
    ::testing::Values(CasReferencePerdue{"Cursus", true, "TVerificateurCursusRelationCursusModule",
                                         "Impossible d'acc\xE8" "der au cursus = 1"},
                      CasReferencePerdue{"Module", false, "TVerificateurModuleRelationCursusModule",
                                         "Impossible d'acc\xE8" "der au module = 2"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
