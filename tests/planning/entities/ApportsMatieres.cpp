// The subject contributions (module 0x16) and their periods (module 0x36)
// through the program's wiring: conflicts within a cursus and its modules,
// sums, the cascades from subjects, cursus, modules, typologies, resources
// and calendars, the verifiers, the file bytes and older file forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "bases/OutilsBases.h"
#include "OutilsRelationsMatieres.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/RelationApportPeriode.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Module.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_relations_matieres;

namespace {

// Compares whole texts: a report line that merely contains the wanted words does not count.
bool Contient(const std::vector<String>& textes, const String& texte) {
  return std::find(textes.begin(), textes.end(), texte) != textes.end();
}

// Base of the tests below: two subjects, cursus C1 linked to modules M1 and M2, cursus C2 without
// a module and M3 without a cursus. The conflict and cascade tests rest on this layout, so a link
// added here changes their expected results.
class ApportsMatieres : public BaseRelationsMatieres {
 protected:
  void SetUp() override {
    maths = CreerMatiere("MA", "Maths");
    physique = CreerMatiere("PH", "Physique");
    ASSERT_TRUE(ModuleCursus()->CreerCursus("C1", "c1"));
    ASSERT_TRUE(ModuleCursus()->CreerCursus("C2", "c2"));
    for (const char* m : {"M1", "M2", "M3"}) ASSERT_TRUE(ModuleModule()->CreerModule(m));
    // The creators answer only success or failure, so the identifiers are looked up by label
    // afterwards.
    c1 = Id(*ModuleCursus(), "C1");
    c2 = Id(*ModuleCursus(), "C2");
    m1 = Id(*ModuleModule(), "M1");
    m2 = Id(*ModuleModule(), "M2");
    m3 = Id(*ModuleModule(), "M3");
    // Module methods take record numbers while the requests take identifiers, hence the passage
    // through N. M3 is left unlinked on purpose: it serves as the module that conflicts with
    // nothing in C1.
    ASSERT_TRUE(ModuleRelationCursusModule()->CreerRelationCursusModule(N(*ModuleCursus(), c1), N(*ModuleModule(), m1)));
    ASSERT_TRUE(ModuleRelationCursusModule()->CreerRelationCursusModule(N(*ModuleCursus(), c1), N(*ModuleModule(), m2)));
    TModuleTypologieCours& t = *ModuleTypologieCours();
    // The callback answers false so that the walk goes on to the end and can pick up the four
    // typologies in one pass; a true would stop it at the first.
    t.Parcourir([&] {
      const std::string nom(t.ArticleCourant().Nom.Vue());
      const std::int32_t id = t.IdentifiantCourant().Valeur;
      if (nom == "Cours") cours = id;
      if (nom == "TD") td = id;
      if (nom == "Option") option = id;
      if (nom == "Aucun") aucun = id;
      return false;
    });
    ASSERT_NE(td, 0);
    // Drops the broadcasts made by the set-up, so that a test sees those of its own requests and
    // can expect none after a refusal.
    serveur.modifications.clear();
  }
  // On a match the comma expression stores the identifier, then yields true to stop the walk. An
  // unknown label is reported as a failure that does not end the test, and the result is then 0.
  static std::int32_t Id(TModuleCursusModule& t, std::string_view libelle) {
    std::int32_t id = 0;
    t.Parcourir([&] { return t.ArticleCourant().Libelle.Vue() == libelle ? (id = t.IdentifiantCourant().Valeur, true) : false; });
    EXPECT_NE(id, 0) << libelle;
    return id;
  }
  // From identifier, as requests and files carry it, to record number, as the records' own
  // references and the module methods use it.
  static TNumeroArticle N(TModuleTable& t, std::int32_t id) { return t.Numero(TIdentifiant(id)); }
  // The 20-byte block: value, subject, typology, element, genre.
  static OctetsV Bloc(std::int32_t valeur, std::int32_t matiere, std::int32_t typologie, std::int32_t element,
                      std::uint8_t genre) {
    // The genre is one byte followed by three zero bytes, which brings the block to 5 x 4 = 20
    // bytes. The "BlocCourt" case below leaves these last four out and is refused.
    return Cat({Entier(valeur), Entier(matiere), Entier(typologie), Entier(element), OctetsV{genre, 0, 0, 0}});
  }
  // A contribution added; its identifier, 0 when refused.
  std::int32_t Ajouter(std::int32_t valeur, std::int32_t matiere, std::int32_t typologie, std::int32_t element,
                       std::uint8_t genre) {
    // An accepted request answers five bytes: a 1, then the identifier in four little-endian
    // bytes. Any other size or first byte is turned into 0, which the tests read as a refusal.
    const OctetsV r = Requete(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0, Bloc(valeur, matiere, typologie, element, genre));
    return r.size() == 5 && r[0] == 1 ? LirePetitBoutiste<std::int32_t>(r.data() + 1) : 0;
  }
  static std::size_t Nombre() { return XiNombreArticles(ModuleApportMatiere()->Table()); }
  // Returns a copy, so later changes to the table do not show in it. Its subject, element and
  // typology are record numbers: compare them with N(...), not with the identifiers kept in the
  // fixture.
  static TArticleApportMatiere Apport(std::int32_t id) {
    TArticleApportMatiere a{};
    XiLireArticle(ModuleApportMatiere()->Table(), N(*ModuleApportMatiere(), id).Valeur, &a);
    return a;
  }
  // The file form of a current contribution.
  static OctetsV Forme(std::int32_t valeur, std::int32_t matiere, std::uint8_t genre, std::int32_t element,
                       std::int32_t typologie) {
    // Same five values as Bloc but in another order: the genre comes third, before the element,
    // and the typology last. The modification command takes this order too, so the two helpers
    // cannot be swapped.
    return Cat({Entier(valeur), Entier(matiere), OctetsV{genre, 0, 0, 0}, Entier(element), Entier(typologie)});
  }

  // Identifiers, not record numbers; 0 stands for one not found, and as a typology in a request it
  // means none.
  std::int32_t maths = 0, physique = 0, c1 = 0, c2 = 0, m1 = 0, m2 = 0, m3 = 0;
  std::int32_t cours = 0, td = 0, option = 0, aucun = 0;
};

TEST_F(ApportsMatieres, AjouterTroisPuisDeuxFaitCinqEtAjouterZeroEchoue) {
  // A second add on the same subject, typology, element and genre goes into the existing
  // contribution: 3 + 2 = 5 under the same identifier, with one record in the table.
  const std::int32_t a = Ajouter(3, maths, td, m1, 2);
  ASSERT_NE(a, 0);
  EXPECT_EQ(Ajouter(2, maths, td, m1, 2), a);
  EXPECT_EQ(Ajouter(0, maths, td, m1, 2), 0);
  EXPECT_EQ(Nombre(), 1u);
  EXPECT_EQ(Apport(a).Valeur, 5);
  // Code 0 is the creation and 1 the change that brought the value to 5; the refused add of zero
  // broadcasts nothing.
  EXPECT_EQ(Diffusions(Table(kGenreTableApportMatiere)), (std::vector<std::uint8_t>{0, 1}));
  EnregistrerEtRelire();
  const OctetsV f = Fichier(".PAM");
  // The file holds identifiers where the record in memory holds record numbers, which is why the
  // identifier kept from before the save still finds the contribution after the reading.
  EXPECT_EQ(f, essai_entites::FichierTable(20, {Forme(5, maths, 2, m1, td)}));
  EXPECT_EQ(Apport(a).Valeur, 5);
}

struct CasConflit {
  const char* nom;
  // First (element kind, element, typology) then the second one, which
  // is refused or not.
  bool premierCursus;
  // Label looked up among the cursus or the modules according to the flag before it, so the two
  // must agree: "C1" with true, "M1" with false.
  const char* premierElement;
  bool premiereTypologie;
  bool secondCursus;
  const char* secondElement;
  bool secondeTypologie;
  // True when the second add must answer 0 and leave one record, false when both contributions
  // must stand.
  bool refuse;
};
// Lets GoogleTest show a case by its name instead of dumping the bytes of the structure.
void PrintTo(const CasConflit& c, std::ostream* os) { *os << c.nom; }

class ConflitsApports : public ApportsMatieres, public ::testing::WithParamInterface<CasConflit> {};

// Both adds use the same subject and the same value, so the outcome depends on the elements and
// typologies alone. The second add is never on the same element as the first, which would be a sum
// and not a conflict.
TEST_P(ConflitsApports, UnSeulApportParMatiereEtTypologieDansUnCursusEtSesModules) {
  const CasConflit& c = GetParam();
  const auto element = [&](bool cursus, const char* nom) {
    return cursus ? Id(*ModuleCursus(), nom) : Id(*ModuleModule(), nom);
  };
  // Genre 0 marks a cursus and 2 a module, and must follow the table the identifier came from. The
  // first add has to succeed, or a refusal of the second would prove nothing.
  ASSERT_NE(Ajouter(4, maths, c.premiereTypologie ? td : 0, element(c.premierCursus, c.premierElement),
                    c.premierCursus ? 0 : 2),
            0);
  const std::int32_t second = Ajouter(4, maths, c.secondeTypologie ? td : 0, element(c.secondCursus, c.secondElement),
                                      c.secondCursus ? 0 : 2);
  EXPECT_EQ(second == 0, c.refuse);
  EXPECT_EQ(Nombre(), c.refuse ? 1u : 2u);
}

// M1 and M2 clash without being the same element because C1 holds both; M3 and C2 are outside it,
// so they are accepted. No typology counts as a value of its own: 0 against TD passes, 0 against 0
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Cas, ConflitsApports,
    ::testing::Values(CasConflit{"CursusPuisSonModule", true, "C1", true, false, "M1", true, true},
                      CasConflit{"ModulePuisSonCursus", false, "M1", true, true, "C1", true, true},
                      CasConflit{"DeuxModulesDuCursus", false, "M1", true, false, "M2", true, true},
                      CasConflit{"ModuleHorsDuCursus", true, "C1", true, false, "M3", true, false},
                      CasConflit{"AutreCursus", true, "C1", true, true, "C2", true, false},
                      CasConflit{"CursusSansTypologieModuleAvec", false, "M1", true, true, "C1", false, false},
                      CasConflit{"CursusSansTypologieModuleSans", false, "M1", false, true, "C1", false, true}));

TEST_F(ApportsMatieres, UneRelationCursusModuleEnConflitEstRefuseeParSaCommande) {
  // C1 and M3 may both carry (maths, TD) as long as they are not linked. Linking M3 to C2, which
  // has no contribution, is accepted; linking it to C1 would put two equal pairs in one cursus and
  // is refused.
  ASSERT_NE(Ajouter(4, maths, td, c1, 0), 0);
  ASSERT_NE(Ajouter(4, maths, td, m3, 2), 0);
  EXPECT_EQ(Requete(CM_CREER_RELATIONCURSUSMODULE, 0, Cat({Entier(c2), Entier(m3)}))[0], 1);
  EXPECT_EQ(Requete(CM_CREER_RELATIONCURSUSMODULE, 0, Cat({Entier(c1), Entier(m3)}))[0], 0);
  // One relation left for M3, the one with C2: the refused request left no link behind.
  EXPECT_TRUE(ModuleRelationCursusModule()->RelationsDuModule(N(*ModuleModule(), m3)).size() == 1);
}

TEST_F(ApportsMatieres, UneTypologiePorteeParUnApportNePassePasAAucuneStructure) {
  ASSERT_NE(Ajouter(4, maths, option, m3, 2), 0);
  // The option typology is carried by a contribution, so its structure cannot become none and
  // stays as it was. The same request on TD, carried by no contribution here, succeeds, which
  // shows that the contribution is what blocks it.
  EXPECT_EQ(Requete(CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS, std::uint32_t(option), OctetsV{ST_Aucune}), OctetsV{0});
  EXPECT_EQ(ModuleTypologieCours()->GenreTypologie(N(*ModuleTypologieCours(), option)), ST_Option);
  EXPECT_EQ(Requete(CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS, std::uint32_t(td), OctetsV{ST_Aucune}), OctetsV{1});
}

TEST_F(ApportsMatieres, LesSuppressionsDeMatiereDeCursusEtDeModuleEmportentLeursApports) {
  // Each deletion must take exactly one contribution, 3 to 2 to 1 to 0. The order matters: physics
  // has two of them, and deleting that subject first would remove both at once and hide the
  // cascade from the module.
  ASSERT_NE(Ajouter(1, maths, td, c2, 0), 0);
  ASSERT_NE(Ajouter(1, physique, td, m3, 2), 0);
  ASSERT_NE(Ajouter(1, physique, cours, c1, 0), 0);
  EXPECT_EQ(Requete(CM_SUPPRIMER_CURSUS, std::uint32_t(c2)), OctetsV{1});
  EXPECT_EQ(Nombre(), 2u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_MODULE, std::uint32_t(m3)), OctetsV{1});
  EXPECT_EQ(Nombre(), 1u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(physique)), OctetsV{1});
  EXPECT_EQ(Nombre(), 0u);
}

TEST_F(ApportsMatieres, LesCommandesParElementCherchentUnModuleParmiLesModules) {
  const std::int32_t a = Ajouter(2, maths, td, m3, 2);
  ASSERT_NE(a, 0);
  // A copy onto another module, then every contribution of M3 onto C2's... module M2 is in C1: no conflict there.
  EXPECT_EQ(Requete(CM_DUPLIQUER_APPORT_MATIERE, std::uint32_t(a), Entier(m2)), OctetsV{1});
  EXPECT_EQ(Nombre(), 2u);
  // The parameters are the genre in four bytes, then the element. M2's copy goes and the
  // contribution of M3 stays.
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE, 0, Cat({OctetsV{2, 0, 0, 0}, Entier(m2)})), OctetsV{1});
  EXPECT_EQ(Nombre(), 1u);
  // The one of the typology given at offset 8: another typology deletes nothing.
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE, 0, Bloc(0, maths, option, m3, 2)), OctetsV{1});
  // The command answers 1 even when nothing matched, so the count is what tells whether a
  // contribution was deleted.
  EXPECT_EQ(Nombre(), 1u);
  // The block's value is 0 while the contribution holds 2: the value plays no part in finding the
  // one to delete.
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE, 0, Bloc(0, maths, td, m3, 2)), OctetsV{1});
  EXPECT_EQ(Nombre(), 0u);
}

TEST_F(ApportsMatieres, LesCommandesDemandentLeDroitDesCursusEtModules) {
  // Each call of Droits replaces the rights given before; otherwise the deletions further down,
  // asked after the cursus and modules right was granted, would be accepted. The right on subjects
  // does not stand in for it.
  Droits({DF_ModifierMatieres});
  EXPECT_EQ(Ajouter(2, maths, td, m3, 2), 0);
  Droits({DF_ModifierCursusModules});
  const std::int32_t a = Ajouter(2, maths, td, m3, 2);
  EXPECT_NE(a, 0);
  Droits({DF_ModifierMatieres});
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORT_MATIERE, std::uint32_t(a)), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE, 0, Bloc(0, maths, td, m3, 2))[0], 0);
  EXPECT_EQ(Nombre(), 1u);
}

struct CasRefusApport {
  const char* nom;
  std::uint32_t code;
  // A function rather than a ready block: the cases are built before any fixture exists, and the
  // identifiers are known only once SetUp has run. The test passes the maths subject, M1 and the
  // TD typology.
  std::function<OctetsV(std::int32_t matiere, std::int32_t module, std::int32_t typologie)> parametres;
};
void PrintTo(const CasRefusApport& c, std::ostream* os) { *os << c.nom; }

class RefusApports : public ApportsMatieres, public ::testing::WithParamInterface<CasRefusApport> {};

TEST_P(RefusApports, RepondZeroEtNeChangeRien) {
  const CasRefusApport& c = GetParam();
  // The request names identifier 0, which no contribution has; this is what the modification case
  // relies on, its block being otherwise well formed.
  EXPECT_EQ(Requete(c.code, 0, c.parametres(maths, m1, td))[0], 0);
  EXPECT_EQ(Nombre(), 0u);
  EXPECT_TRUE(serveur.modifications.empty());
}

// Each add case spoils one thing in a block that would otherwise be accepted: the genre (1 or 5),
// an identifier that no record has (999999), or the length (16 bytes instead of 20). A new case
// should keep to one fault, so that its refusal has one cause.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusApports,
    ::testing::Values(
        CasRefusApport{"GenreClasse", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                       [](auto m, auto e, auto t) { return Cat({Entier(1), Entier(m), Entier(t), Entier(e), OctetsV{1, 0, 0, 0}}); }},
        CasRefusApport{"GenreCinq", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                       [](auto m, auto e, auto t) { return Cat({Entier(1), Entier(m), Entier(t), Entier(e), OctetsV{5, 0, 0, 0}}); }},
        CasRefusApport{"MatiereInconnue", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                       [](auto, auto e, auto t) { return Cat({Entier(1), Entier(999999), Entier(t), Entier(e), OctetsV{2, 0, 0, 0}}); }},
        CasRefusApport{"TypologieInconnue", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                       [](auto m, auto e, auto) { return Cat({Entier(1), Entier(m), Entier(999999), Entier(e), OctetsV{2, 0, 0, 0}}); }},
        CasRefusApport{"ModuleCommeCursus", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                       [](auto m, auto, auto t) { return Cat({Entier(1), Entier(m), Entier(t), Entier(999999), OctetsV{0, 0, 0, 0}}); }},
        CasRefusApport{"BlocCourt", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                       [](auto m, auto e, auto t) { return Cat({Entier(1), Entier(m), Entier(t), Entier(e)}); }},
        CasRefusApport{"ModificationInconnue", CM_MODIFIER_APPORT_MATIERE,
                       [](auto m, auto e, auto t) { return Cat({Entier(1), Entier(m), OctetsV{2, 0, 0, 0}, Entier(e), Entier(t)}); }}));

// --- verifiers

TEST_F(ApportsMatieres, ChaqueVerificateurNommeSaFauteEtLaReparationSupprimeLApport) {
  TModuleApportMatiere& apports = *ModuleApportMatiere();
  const std::int32_t a = Ajouter(2, maths, td, m3, 2);
  ASSERT_NE(a, 0);
  // Records as a change that bypassed the commands leaves them: a genre 5,
  // no typology, a module gone.
  TArticleApportMatiere r = Apport(a);
  // Accessing a record makes it current, and the table pointer then gives its bytes in place.
  // Writing there and calling XiModifier stores the fault without the checks the commands make.
  ASSERT_TRUE(XiAccederArticle(apports.Table(), N(apports, a).Valeur));
  reinterpret_cast<TArticleApportMatiere*>(apports.Table())->Genre = 5;
  ASSERT_TRUE(XiModifier(apports.Table()));
  // Runs the section's verifiers with the given options and returns the texts of the error they
  // hand back, which the unique_ptr frees.
  const auto passe = [&](TypeOptionsVerification options) {
    TOptionsVerification o(OV_Globale, options, false);
    std::unique_ptr<TErreur> erreur(apports.Section()->VerifierArticles(&o));
    return outils::TextesDe(erreur.get());
  };
  const std::vector<String> rapport = passe(OV_AvecMessage);
  EXPECT_TRUE(Contient(rapport, "Genre apport matière incompatible"_cp));
  // The record is accessed again so that the edits below do not depend on where the verification
  // left the table.
  ASSERT_TRUE(XiAccederArticle(apports.Table(), N(apports, a).Valeur));
  auto& courant = *reinterpret_cast<TArticleApportMatiere*>(apports.Table());
  courant.Genre = 2;
  courant.Typologie = 0;
  ASSERT_TRUE(XiModifier(apports.Table()));
  EXPECT_EQ(outils::TextesDe(apports.ErreurType()), std::vector<String>{"Impossible d'accèder au type no = 0"_cp});
  // The sound typology, kept in the copy taken at the start, is put back before the element is
  // broken, so that each verifier meets one fault at a time. 4242 is a record number that no
  // module has.
  courant.Typologie = r.Typologie;
  courant.Element = 4242;
  ASSERT_TRUE(XiModifier(apports.Table()));
  EXPECT_EQ(outils::TextesDe(apports.ErreurElement()), std::vector<String>{"Impossible d'accèder au module no = 4242"_cp});
  courant.Element = r.Element;
  // This typology exists, so the reference is good, but its structure does not suit a
  // contribution: the same verifier gives another message than for number 0.
  courant.Typologie = N(*ModuleTypologieCours(), aucun).Valeur;
  ASSERT_TRUE(XiModifier(apports.Table()));
  EXPECT_EQ(outils::TextesDe(apports.ErreurType()),
            std::vector<String>{"Structure de type incompatible avec l'apport matière"_cp});
  // The fault just written is left in place for the repair. The correcting pass must report it,
  // delete the contribution and broadcast that one deletion, code 2.
  serveur.modifications.clear();
  EXPECT_FALSE(passe(OV_AvecCorrection).empty());
  EXPECT_EQ(Nombre(), 0u);
  EXPECT_EQ(Diffusions(Table(kGenreTableApportMatiere)), (std::vector<std::uint8_t>{2}));
}

// --- periods

class PeriodesApports : public ApportsMatieres {
 protected:
  void SetUp() override {
    // The base set-up comes first: the cursus, subjects and typologies used below come from it.
    ApportsMatieres::SetUp();
    classe = CreerRessource(GR_Classe, "6A");
    memeCursus = CreerPartie(classe, GR_PartieNommee, "Anglais");
    autreCursus = CreerPartie(classe, GR_PartieNommee, "Allemand");
    ASSERT_NE(autreCursus, 0);
    // The class and its first part follow C1, the other part C2. This difference decides which
    // part receives a period given to the class.
    for (std::int32_t r : {classe, memeCursus})
      ASSERT_EQ(Requete(CM_MODIFIER_CURSUS_RESSOURCE, std::uint32_t(r), Entier(c1)), OctetsV{1});
    ASSERT_EQ(Requete(CM_MODIFIER_CURSUS_RESSOURCE, std::uint32_t(autreCursus), Entier(c2)), OctetsV{1});
    ASSERT_TRUE(ModuleCalendrier()->CreerCalendrier("Semestre", TNumeroArticle()));
    TModuleCalendrier& c = *ModuleCalendrier();
    c.Parcourir([&] { return std::string(c.ArticleCourant().Nom.Vue()) == "Semestre" ? (semestre = c.IdentifiantCourant().Valeur, true) : false; });
    ASSERT_NE(semestre, 0);
    // Both contributions are on M1 but differ in subject and typology, so neither conflicts with
    // the other or adds to it.
    apportTD = Ajouter(3, maths, td, m1, 2);
    apportCours = Ajouter(3, physique, cours, m1, 2);
    ASSERT_NE(apportCours, 0);
    serveur.modifications.clear();
  }
  static OctetsV BlocPeriode(std::int32_t ressource, std::int32_t apport, std::int32_t calendrier, std::int32_t valeur,
                             std::uint8_t coche = 0) {
    // Requests and the periods' file share this 20-byte form, the mark being one byte followed by
    // three zeros. A calendar of 0 means none.
    return Cat({Entier(ressource), Entier(apport), Entier(calendrier), Entier(valeur), OctetsV{coche, 0, 0, 0}});
  }
  // The periods as (resource, contribution, calendar, value, mark) identifiers.
  std::vector<std::vector<std::int32_t>> Periodes() {
    std::vector<std::vector<std::int32_t>> v;
    TModuleRelationApportPeriode& p = *ModuleRelationApportPeriode();
    p.Parcourir([&] {
      const TArticleRelationApportPeriode& a = p.ArticleCourant();
      // The record numbers are turned back into identifiers, so that the lists compare directly
      // with what the requests sent. A period without a calendar shows 0 there.
      v.push_back({ModuleRessource()->IdentRessource(TNumeroArticle(a.Ressource)).Valeur,
                   ModuleApportMatiere()->Identifiant(TNumeroArticle(a.Apport)).Valeur,
                   ModuleCalendrier()->Identifiant(TNumeroArticle(a.Calendrier)).Valeur, a.Valeur, a.Coche});
      return false;
    });
    return v;
  }

  std::int32_t classe = 0, memeCursus = 0, autreCursus = 0, semestre = 0, apportTD = 0, apportCours = 0;
};

TEST_F(PeriodesApports, UnePeriodeDeClasseVaAuxPartiesDuMemeCursusEtRepondVrai) {
  // Asked for the class with a TD contribution, the period is stored on the part that shares C1.
  // Neither the class nor the part in C2 gets one.
  const OctetsV r = Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(classe, apportTD, semestre, 7));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], 1) << "a part received it";
  EXPECT_EQ(Periodes(), (std::vector<std::vector<std::int32_t>>{{memeCursus, apportTD, semestre, 7, 0}}));
  // A contribution of the course kind stays with the class.
  EXPECT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(classe, apportCours, 0, 9))[0], 1);
  EXPECT_EQ(Periodes().size(), 2u);
  // The value 9 was sent without a calendar and is stored as 0.
  EXPECT_EQ(Periodes()[1], (std::vector<std::int32_t>{classe, apportCours, 0, 0, 0})) << "no calendar, no value";
}

TEST_F(PeriodesApports, DeuxFoisGardeUneRelationAvecLaSecondeValeurEtLaCoche) {
  // Three requests on one resource and contribution keep one record. The mark set first survives
  // the two plain requests, whose mark byte is 0; the 4 sent without a calendar is lost, and the
  // last request sets the calendar and 5. The broadcasts are one creation and two changes.
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE_COCHE, 0, BlocPeriode(memeCursus, apportTD, 0, 0, 1))[0], 1);
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(memeCursus, apportTD, 0, 4))[0], 1);
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(memeCursus, apportTD, semestre, 5))[0], 1);
  EXPECT_EQ(Periodes(), (std::vector<std::vector<std::int32_t>>{{memeCursus, apportTD, semestre, 5, 1}}));
  EXPECT_EQ(Diffusions(Table(kGenreTableRelationApportPeriode)), (std::vector<std::uint8_t>{0, 1, 1}));
  EnregistrerEtRelire();
  EXPECT_EQ(Fichier(".RAP"),
            essai_entites::FichierTable(20, {BlocPeriode(memeCursus, apportTD, semestre, 5, 1)}));
}

TEST_F(PeriodesApports, UnCalendrierSupprimeDetacheSesPeriodesQuiRestentSansValeurDansLeFichier) {
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(classe, apportCours, semestre, 5))[0], 1);
  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, std::uint32_t(semestre)), OctetsV{1});
  EnregistrerEtRelire();
  // The period outlives its calendar, but the file shows neither the calendar nor the 5 that went
  // with it.
  EXPECT_EQ(Fichier(".RAP"), essai_entites::FichierTable(20, {BlocPeriode(classe, apportCours, 0, 0)}));
}

TEST_F(PeriodesApports, SupprimerUnApportEmporteSesPeriodesMaisPasParLaCommandeParElement) {
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(memeCursus, apportTD, semestre, 5))[0], 1);
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(classe, apportCours, semestre, 5))[0], 1);
  // Deleting by identifier takes the contribution's periods along. Deleting by subject, typology
  // and element does not, so a period can remain while no contribution is left.
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORT_MATIERE, std::uint32_t(apportTD)), OctetsV{1});
  EXPECT_EQ(Periodes().size(), 1u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE, 0, Bloc(0, physique, cours, m1, 2)), OctetsV{1});
  EXPECT_EQ(Nombre(), 0u);
  EXPECT_EQ(Periodes().size(), 1u) << "that command leaves the periods";
}

TEST_F(PeriodesApports, UnChangementDeTypologieDUnAutreGenreEmporteLesPeriodesUneFoisReecrit) {
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(classe, apportCours, semestre, 5))[0], 1);
  // Refused: M2 of the same cursus holds (maths, TD).
  ASSERT_NE(Ajouter(1, maths, option, m2, 2), 0);
  // M2 already holds this subject and typology, and C1 links it to M1, so the change is refused
  // and the periods stay untouched.
  EXPECT_EQ(Requete(CM_MODIFIER_APPORT_MATIERE, std::uint32_t(apportCours), Forme(3, maths, 2, m1, option)), OctetsV{0});
  EXPECT_EQ(Periodes().size(), 1u);
  // Same kind: kept.
  EXPECT_EQ(Requete(CM_MODIFIER_APPORT_MATIERE, std::uint32_t(apportCours), Forme(8, physique, 2, m1, cours)), OctetsV{1});
  EXPECT_EQ(Periodes().size(), 1u);
  // The earlier change, with the typology kept, raised the value to 8 and kept the period. This
  // one alters nothing but the typology, to one of another kind, and the period goes.
  EXPECT_EQ(Requete(CM_MODIFIER_APPORT_MATIERE, std::uint32_t(apportCours), Forme(8, physique, 2, m1, option)), OctetsV{1});
  EXPECT_TRUE(Periodes().empty());
  EXPECT_EQ(Apport(apportCours).Valeur, 8);
}

TEST_F(PeriodesApports, LaRessourceCopieeLesReprendEtUnCursusChangeOuUneSuppressionLesEmporte) {
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, BlocPeriode(classe, apportCours, semestre, 5))[0], 1);
  // The mark is added to the period already there: a request with neither calendar nor value
  // leaves the semester and the 5 in place, as the copy shows below.
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE_COCHE, 0, BlocPeriode(classe, apportCours, 0, 0, 1))[0], 1);
  const std::int32_t copie = IdentifiantCree(Requete(CM_DUPLIQUER_RESSOURCE, std::uint32_t(classe), Entier(0)));
  ASSERT_NE(copie, 0);
  auto p = Periodes();
  EXPECT_NE(std::find(p.begin(), p.end(), std::vector<std::int32_t>{copie, apportCours, semestre, 5, 1}), p.end());
  // The copy loses its period by leaving C1 for C2; the class keeps its own until it is deleted.
  EXPECT_EQ(Requete(CM_MODIFIER_CURSUS_RESSOURCE, std::uint32_t(copie), Entier(c2)), OctetsV{1});
  EXPECT_EQ(Periodes().size(), 1u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(classe)), OctetsV{1});
  EXPECT_TRUE(Periodes().empty());
}

TEST_F(PeriodesApports, UneRessourceUnApportOuUnCalendrierInconnuRepondZero) {
  for (const OctetsV& bloc : {BlocPeriode(999999, apportTD, 0, 1), BlocPeriode(classe, 999999, 0, 1),
                              BlocPeriode(classe, apportCours, 999999, 1)})
    EXPECT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, bloc)[0], 0);
  OctetsV court = BlocPeriode(classe, apportCours, 0, 1);
  // Cuts the last four bytes, those of the mark, from a block whose identifiers are all valid: the
  // length alone causes the refusal, even for the command that sets no mark.
  court.resize(16);
  EXPECT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE, 0, court)[0], 0);
  EXPECT_TRUE(Periodes().empty());
  EXPECT_TRUE(serveur.modifications.empty());
}

TEST_F(PeriodesApports, LesVerificateursDesPeriodesDetachentEtDecochent) {
  ASSERT_EQ(Requete(CM_CREER_RELATION_APPORT_PERIODE_COCHE, 0, BlocPeriode(memeCursus, apportCours, 0, 0, 1))[0], 1);
  TModuleRelationApportPeriode& p = *ModuleRelationApportPeriode();
  std::uint32_t n = 0;
  // One period exists, so the walk stops at the first record and keeps its number for the direct
  // edit that follows.
  ASSERT_TRUE(p.Parcourir([&] { return n = p.NumeroCourant().Valeur, true; }));
  ASSERT_TRUE(XiAccederArticle(p.Table(), n));
  reinterpret_cast<TArticleRelationApportPeriode*>(p.Table())->Calendrier = 4242;
  ASSERT_TRUE(XiModifier(p.Table()));
  EXPECT_EQ(outils::TextesDe(p.ErreurCalendrier()), std::vector<String>{"Impossible d'accèder au calendrier no =4242"_cp});
  EXPECT_EQ(outils::TextesDe(p.ErreurCoche()), std::vector<String>{"Structure d'apport période incompatible"_cp});
  TOptionsVerification o(OV_Globale, OV_AvecCorrection, false);
  std::unique_ptr<TErreur> erreur(p.Section()->VerifierArticles(&o));
  // The correction mends the record instead of deleting it, unlike that of the contributions: the
  // missing calendar becomes 0, the mark is removed and the period stays.
  EXPECT_EQ(Periodes(), (std::vector<std::vector<std::int32_t>>{{memeCursus, apportCours, 0, 0, 0}}));
}

}  // namespace

namespace {

// The upgrade of an older base's contributions, in the after-read step that
// then sets the switch of the modules and cursus from the tables: the
// switch sees the module and cursus the upgrade made.
class ConversionApports : public BaseRelationsMatieres {};

TEST_F(ConversionApports, LEtapeDouzeFaitDUnApportDeClasseCeluiDUnModuleAvantDAllumerModulesEtCursus) {
  const std::int32_t maths = CreerMatiere("MA", "Maths");
  const std::int32_t classe = CreerRessource(GR_Classe, "6A");
  TModuleApportMatiere& apports = *ModuleApportMatiere();
  // Clears the record buffer so that the fields not set below hold no leftovers. The record is
  // then written straight into the table, with record numbers as references, because the add
  // command refuses a contribution of a class.
  apports.ViderArticle();
  auto& r = *reinterpret_cast<TArticleApportMatiere*>(apports.Table());
  r.Genre = kGenreApportClasse;
  r.Element = NumeroRessource(classe).Valeur;
  r.Matiere = NumeroMatiere(maths).Valeur;
  r.Valeur = 4;
  ASSERT_TRUE(XiInserer(apports.Table()));
  ASSERT_EQ(XiNombreArticles(ModuleModule()->Table()), 0u);
  // Switched off, and with no module in the table, so that the final checks can only pass through
  // the work of the steps.
  ContextePlanning().Parametres.ActivationModulesEtCursus = false;
  // The current base version is global and outlives the test, so it is put back after the steps.
  // In between it claims an older base, which makes the conversion apply.
  const TypeVersion avant = GlobalesBase().VersionBaseCourante;
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 5, 0, 0, 0);
  // Runs what is registered under 12 in the container's order. The conversion has to come before
  // the setting of the switch, which is worked out from the tables and would otherwise find no
  // module.
  auto [debut, fin] = ContextePlanning().EtapesApresLecture.equal_range(12);
  for (auto it = debut; it != fin; ++it) it->second();
  GlobalesBase().VersionBaseCourante = avant;

  EXPECT_TRUE(ContextePlanning().Parametres.ActivationModulesEtCursus);
  // Still one contribution: the old one was turned into a module's, not kept beside a new one.
  ASSERT_EQ(XiNombreArticles(apports.Table()), 1u);
  TArticleApportMatiere a{};
  apports.Parcourir([&] { return a = apports.ArticleCourant(), true; });
  EXPECT_EQ(a.Genre, kGenreApportModule);
  EXPECT_EQ(ModuleModule()->Libelle(TNumeroArticle(a.Element)), "6A");
  EXPECT_EQ(a.Valeur, 4);
  TArticleRessource c{};
  ASSERT_TRUE(XiLireArticle(ModuleRessource()->Table(), NumeroRessource(classe).Valeur, &c));
  EXPECT_EQ(ModuleCursus()->Libelle(TNumeroArticle(c.Cursus)), "6A") << "the class takes the cursus made";
  // The module made is linked to one cursus, the same that the class received, so the contribution
  // still reaches the class through it.
  EXPECT_EQ(apports.CursusElement(kGenreApportModule, TNumeroArticle(a.Element)),
            std::vector<TNumeroArticle>{TNumeroArticle(c.Cursus)});
}

}  // namespace
