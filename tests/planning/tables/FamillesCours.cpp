// Father and child courses: the ".RPC" form, the moves between a course,
// its father, its children and its siblings, and module 0x1b driven through
// the dispatcher as client requests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OutilsFamillesCours.h"
#include "kernel/parameters/Resultat.h"
#include "network/bases/NetTableXi.h"

using namespace essai_cours;

namespace {

// Plain tests and the parameterized request cases (CommandeParente) share the FamillesCours
// fixture. Each test calls RemplirFamille itself when it wants the ready-made family.
class Familles : public FamillesCours {};

// In memory a relation holds the record numbers of its two courses, 1 and 3; the form holds their
// identifiers, little-endian: 66 hex is 102, and 01 32 hex is 306, three times 102. Relation 16 is
// likewise the second slot of 8 bytes.
TEST_F(Familles, LaFormeDUneRelationParenteNommeLesDeuxCoursParLeursIdentifiants) {
  RemplirFamille();
  ASSERT_TRUE(parentes->AllerARelationParenteCours(TIdentifiant(16)));
  EXPECT_EQ(parentes->ArticleCourant().CoursPere, 1u);
  EXPECT_EQ(parentes->ArticleCourant().CoursFils, 3u);
  OctetsV forme(LRP, 0);
  ASSERT_TRUE(parentes->Serialiser(parentes->Table(), forme.data(), GM_Modification));
  EXPECT_EQ(forme, Octets({"66 00 00 00 32 01 00 00"}));
  // A course gone: nothing to write, the conversion fails instead of
  // writing a zero identifier.
  TArticleRelationParenteCours perdue{24, 1, 99};
  EXPECT_FALSE(parentes->Serialiser(reinterpret_cast<const std::uint8_t*>(&perdue), forme.data(), GM_Modification));
}

TEST_F(Familles, UneRelationAUnCoursInconnuNeSeLitPas) {
  CreerRessources();
  // The courses are opened before the relations are read, because both ends of a relation are
  // looked up among them. Only 102 and 204 exist here, so 612 is an unknown child and 999 an
  // unknown father.
  OuvrirCours({FormeCours({kCoursPere}), FormeCours({kCoursFils})});
  parentes = &InstallerModuleRelationParenteCours(*planning);
  TErreur* erreur = Lire(*parentes, Fichier(LRP, {FormeParente(102, 204), FormeParente(102, 612),
                                                  FormeParente(999, 204)}));
  EXPECT_NE(erreur, nullptr);
  // The error belongs to the caller. It does not undo the whole reading: the one relation whose
  // two courses exist stays in the table.
  delete erreur;
  EXPECT_EQ(XiNombreArticles(parentes->Table()), 1u);
}

TEST_F(Familles, LesDeplacementsEntrePereFilsEtFreres) {
  RemplirFamille();
  // An independent course has no father and stays current.
  ASSERT_TRUE(AllerAuCours(SEUL));
  // For a course outside any family the move fails, yet NumeroCoursPere answers the course's own
  // number, just as it does for a father. Only a child without its link gets 0, so that number
  // alone does not tell whether there is a father.
  EXPECT_FALSE(parentes->AllerAuCoursPere());
  EXPECT_EQ(CoursCourant(), SEUL);
  EXPECT_EQ(parentes->NumeroCoursPere(), cours->NumeroCourant());
  ASSERT_TRUE(AllerAuCours(ORPHELIN));
  EXPECT_EQ(parentes->NumeroCoursPere().Valeur, 0u);
  EXPECT_FALSE(parentes->AllerAuCoursPere());
  ASSERT_TRUE(AllerAuCours(PERE));
  EXPECT_EQ(parentes->NumeroCoursPere(), cours->NumeroCourant());
  // On a father the move succeeds and stays in place, unlike on the independent course, where it
  // answers false.
  EXPECT_TRUE(parentes->AllerAuCoursPere());
  EXPECT_EQ(CoursCourant(), PERE);
  EXPECT_EQ(parentes->NombreCoursFils(), 2);
  EXPECT_EQ(parentes->NombreCoursFilsPlaces(), 1);
  EXPECT_EQ(parentes->NombreCoursFilsNonPlaces(), 1);
  // The child not placed (state 3) does not count.
  EXPECT_EQ(parentes->DomaineCoursFils(), Semaines::De({1, 2}));
  std::vector<TNumeroArticle> fils;
  // The second argument is a mask with one bit per state, so 1 << 3 asks for state 3. A child must
  // also match the weeks given, and the list receives record numbers, not identifiers: 3 is course
  // 306.
  EXPECT_TRUE(parentes->ListerCoursFilsSelonEtat(fils, 1 << 3, Semaines::De({4})));
  EXPECT_EQ(fils, std::vector<TNumeroArticle>{TNumeroArticle(3)});
  fils.clear();
  // No child matches both state 2 and week 20: the answer is false and the list stays empty.
  // Neither search moves the current course.
  EXPECT_FALSE(parentes->ListerCoursFilsSelonEtat(fils, 1 << 2, Semaines::De({20})));
  EXPECT_EQ(CoursCourant(), PERE);
  ASSERT_TRUE(AllerAuCours(FILS2));
  EXPECT_EQ(parentes->DomaineCoursFreres(), Semaines::De({1, 2}));
  EXPECT_EQ(parentes->DomaineDuCoursPere(), Semaines::De({1, 2, 3, 4, 5}));
  // The count of weeks is not the size of the domain: the father's domain spans five weeks while
  // its count is 1.
  EXPECT_EQ(parentes->NombreSemainesCoursPere(), 1);
  EXPECT_EQ(parentes->SommeNombreSemainesCoursFreres(), 1);
  // The questions about the father and the siblings leave the cursor on the child; only the
  // explicit moves that follow change it.
  EXPECT_EQ(CoursCourant(), FILS2);
  ASSERT_TRUE(parentes->AllerAuCoursPere());
  EXPECT_EQ(CoursCourant(), PERE);
  ASSERT_TRUE(parentes->AllerAuPremierCoursFils());
  EXPECT_EQ(CoursCourant(), FILS1);
}

TEST_F(Familles, LesParcoursDesFilsEtDesFreres) {
  RemplirFamille();
  ASSERT_TRUE(AllerAuCours(PERE));
  std::vector<std::int32_t> vus;
  // The comma expression notes the current course, then answers false so that the walk goes on to
  // the next one.
  auto noter = [&] { return vus.push_back(CoursCourant()), false; };
  // The last argument includes the starting course: the father comes first, then its children.
  EXPECT_FALSE(parentes->ParcourirCoursFils(noter, true));
  EXPECT_EQ(vus, (std::vector<std::int32_t>{PERE, FILS1, FILS2}));
  // True on the father: the children are not visited.
  vus.clear();
  EXPECT_TRUE(parentes->ParcourirCoursFils([&] { return vus.push_back(CoursCourant()), true; }, true));
  EXPECT_EQ(vus, (std::vector<std::int32_t>{PERE}));
  ASSERT_TRUE(AllerAuCours(FILS1));
  vus.clear();
  // With false the course the walk starts from is left out; with true it is visited in its place
  // among the siblings. Either way the cursor is back on it afterwards.
  parentes->ParcourirCoursFreres(noter, false);
  EXPECT_EQ(vus, (std::vector<std::int32_t>{FILS2}));
  vus.clear();
  parentes->ParcourirCoursFreres(noter, true);
  EXPECT_EQ(vus, (std::vector<std::int32_t>{FILS1, FILS2}));
  EXPECT_EQ(CoursCourant(), FILS1);
  // Through the courses' interface, the state of the father follows its
  // children (the dominant one: 3 over 2).
  cours->RecalculerEtatCoursPere();
  // The recalculation was asked while FILS1 was current, so the father must be made current before
  // its state is read.
  ASSERT_TRUE(AllerAuCours(PERE));
  EXPECT_EQ(cours->ArticleCourant().Etat, 3);
}

// A relation marked provisional is never written nor broadcast: its
// section cancels it.
TEST_F(Familles, UneRelationProvisoireNEstJamaisEcrite) {
  RemplirFamille();
  const OctetsV avant = Disque(*relations);
  relations->InitialiserArticleRelationCours();
  TArticleRelationCours& a = relations->Article();
  a.Cours = 4;
  a.Ressource = prof.Valeur;
  a.Semaines = Semaines::De({1});
  a.Provisoire = 1;
  ASSERT_TRUE(XiInserer(relations->Table()));
  // The record is already in the memory table, so it is the saving step that has to refuse it. The
  // refusal comes back as an error that is a cancellation, and the caller owns it.
  std::unique_ptr<TErreur> erreur(
      EnregistrerModificationTableXi(base, GM_Creation, planning->NumerosTablesXi[kGenreTableRelationCours]));
  ASSERT_NE(erreur, nullptr);
  EXPECT_TRUE(erreur->EstAnnulation());
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Disque(*relations), avant);
}

struct CasParente {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  std::vector<OctetsV> fichier;  // the slots after slot 0
  // Empty by default, so a refused request is also checked to broadcast nothing.
  std::vector<OctetsV> diffusions = {};
};
// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes.
void PrintTo(const CasParente& c, std::ostream* os) { *os << c.nom; }

class CommandeParente : public FamillesCours, public ::testing::WithParamInterface<CasParente> {};

// Relation 8, from father 102 to child 204 (CC hex); the next one is relation 16, from 102 to 306.
const OctetsV kF1 = Octets({"66 00 00 00 CC 00 00 00"});
const OctetsV kF2 = Octets({"66 00 00 00 32 01 00 00"});
// A deleted relation leaves a free slot instead of closing the gap, so the relations after it keep
// their identifiers.
const OctetsV kLibreP = Libre(LRP);

TEST_P(CommandeParente, EcritLeFichierEtDiffuse) {
  RemplirFamille();
  const CasParente& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  // The expected file starts with slot 0, which is a free one; the case lists only the slots after
  // it.
  OctetsV attendu = Libre(LRP);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  EXPECT_EQ(Disque(*parentes), attendu);
  std::vector<OctetsV> diffusions = c.diffusions;
  // The table's number is known only once the planning is set up, after the cases were written, so
  // it is put into each expected broadcast here.
  for (OctetsV& d : diffusions) d[1] = std::uint8_t(planning->NumerosTablesXi[kGenreTableRelationParenteCours]);
  EXPECT_EQ(serveur.modifications, diffusions);
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// A creation answers 01 and the new identifier: 18 hex is 24, the third slot of 8 bytes. One
// refused for its courses answers 00 and a zero identifier, but a form cut to 6 of its 8 bytes
// gets a lone 00.
INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeParente,
    ::testing::Values(
        // Course 510 (a child without its father) given course 102.
        CasParente{"Creation", CM_CREER_RELATION_PARENTE_COURS, 0, Octets({"66 00 00 00 FE 01 00 00"}),
                   Octets({"01 18 00 00 00"}), {kF1, kF2, Octets({"66 00 00 00 FE 01 00 00"})},
                   {Diffusion(0, 24, Octets({"66 00 00 00 FE 01 00 00"}))}},
        CasParente{"UnFilsADejaSonPere", CM_CREER_RELATION_PARENTE_COURS, 0, Octets({"66 00 00 00 CC 00 00 00"}),
                   Octets({"00 00 00 00 00"}), {kF1, kF2}},
        CasParente{"LePereNEstPasUnPere", CM_CREER_RELATION_PARENTE_COURS, 0, Octets({"98 01 00 00 FE 01 00 00"}),
                   Octets({"00 00 00 00 00"}), {kF1, kF2}},
        CasParente{"CoursInconnu", CM_CREER_RELATION_PARENTE_COURS, 0, Octets({"66 00 00 00 00 10 00 00"}),
                   Octets({"00 00 00 00 00"}), {kF1, kF2}},
        CasParente{"RequeteCourte", CM_CREER_RELATION_PARENTE_COURS, 0, Octets({"66 00 00 00 FE 01"}), Octets({"00"}),
                   {kF1, kF2}},
        CasParente{"Suppression", CM_SUPPRIMER_RELATION_PARENTE_COURS, 8, {}, Octets({"01"}), {kLibreP, kF2},
                   {Diffusion(2, 8, kLibreP)}},
        CasParente{"SuppressionInconnue", CM_SUPPRIMER_RELATION_PARENTE_COURS, 40, {}, Octets({"00"}), {kF1, kF2}},
        // Every relation of the base: an administrator's (see below).
        CasParente{"ToutesLesRelationsSansEtreAdministrateur", CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS, 0, {},
                   Octets({"00"}), {kF1, kF2}},
        // From a child, its link to its father; from the father, every link.
        CasParente{"RelationsDUnFils", CM_SUPPRIMER_RELATIONS_COURS_FILS, 306, {}, Octets({"01"}), {kF1, kLibreP},
                   {Diffusion(2, 16, kLibreP)}},
        CasParente{"RelationsDuPere", CM_SUPPRIMER_RELATIONS_COURS_FILS, 102, {}, Octets({"01"}), {kLibreP, kLibreP},
                   {Diffusion(2, 8, kLibreP), Diffusion(2, 16, kLibreP)}},
        CasParente{"RelationsDUnCoursInconnu", CM_SUPPRIMER_RELATIONS_COURS_FILS, 103, {}, Octets({"00"}), {kF1, kF2}},
        CasParente{"ParDefaut", CM_CREER_RELATION_PARENTE_COURS_PAR_DEFAUT, 0, {}, Octets({"01"}), {kF1, kF2}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Familles, UnAdministrateurSupprimeToutesLesRelations) {
  RemplirFamille();
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS), Octets({"01"}));
  // Both slots remain in the file as free ones, while the table in memory counts no relation.
  EXPECT_EQ(Disque(*parentes), Fichier(LRP, {kLibreP, kLibreP}));
  EXPECT_EQ(XiNombreArticles(parentes->Table()), 0u);
}

TEST_F(Familles, SansLeDroitDeModifierLesCoursLesFamillesNeChangentPas) {
  RemplirFamille();
  std::vector<std::size_t> droits = essai_ressources::TousLesDroits();
  // Every other right is kept, so the refusals below can come only from this one.
  std::erase(droits, std::size_t(DF_ModifierCours));
  Droits(droits);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_COURS_FILS, 102), Octets({"00"}));
  // The same form succeeds in the "Creation" case. Refused for want of the right, it answers a
  // single 00, without the zero identifier.
  EXPECT_EQ(Requete(CM_CREER_RELATION_PARENTE_COURS, 0, Octets({"66 00 00 00 FE 01 00 00"})), Octets({"00"}));
  EXPECT_EQ(Disque(*parentes), Fichier(LRP, {kF1, kF2}));
  EXPECT_TRUE(serveur.modifications.empty());
}

}  // namespace
