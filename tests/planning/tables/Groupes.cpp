// The group of a course: found from the course's classes and parts, checked
// (the right group, present in the weeks they all share) and repaired
// through the course-resource changes, which reach the file and the clients.
#include "planning/tables/Groupes.h"

#include <gtest/gtest.h>

#include <vector>

#include "OutilsCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/TraiterRessource.h"

using namespace essai_cours;

namespace {

// G12 and G12b hold C1 and C2, G1 holds C1 alone; C1 holds its part P1.
class GroupesCours : public CoursRessources {
 protected:
  GroupesCours() {
    CreerRessources();
    liees.Contenir(g12, c1);
    liees.Contenir(g12, c2);
    liees.Contenir(g1, c1);
    liees.Contenir(g12b, c1);
    liees.Contenir(g12b, c2);
    liees.Contenir(c1, p1);
  }
};

TEST_F(GroupesCours, LesMembresDesGroupesSeComparent) {
  ASSERT_TRUE(ressources->AllerARessource(prof));
  EXPECT_TRUE(MemesMembres(g12, g12b));
  EXPECT_FALSE(MemesMembres(g12, g1));
  EXPECT_EQ(ressources->NumeroCourant(), prof);
  EXPECT_TRUE(GroupeAPourMembres({c2.Valeur, c1.Valeur}, g12));
  EXPECT_FALSE(GroupeAPourMembres({c1.Valeur}, g12));
  TNumeroArticle groupe;
  EXPECT_TRUE(ChercherGroupeDeMembres({c1.Valeur, c2.Valeur}, TNumeroArticle(), groupe));
  EXPECT_EQ(groupe, g12) << "the first in key order";
  EXPECT_TRUE(ChercherGroupeDeMembres({c1.Valeur, c2.Valeur}, g12, groupe));
  EXPECT_EQ(groupe, g12b);
  EXPECT_FALSE(ChercherGroupeDeMembres({c2.Valeur}, TNumeroArticle(), groupe));
  EXPECT_EQ(groupe.Valeur, 0u);
  EXPECT_EQ(ressources->NumeroCourant(), prof);
}

// The blank default group, which stands for no combination, is never a
// candidate; the first group in key order is one like the others, also in
// a base that has no blank group.
TEST_F(GroupesCours, LePremierGroupeEstUnCandidatMaisPasLeGroupeBlanc) {
  TNumeroArticle groupe;
  EXPECT_TRUE(ChercherGroupeDeMembres({c1.Valeur}, TNumeroArticle(), groupe));
  EXPECT_EQ(groupe, g1) << "Groupe 1 comes first after the blank group";
  EXPECT_FALSE(ChercherGroupeDeMembres({}, TNumeroArticle(), groupe));
}

TEST_F(CoursRessources, SansGroupeBlancLePremierGroupeEstTrouve) {
  OuvrirRessources(false);
  const TNumeroArticle classe = Creer(GR_Classe, "C", "Classe"), seul = Creer(GR_Groupe, "G", "Groupe");
  liees.Contenir(seul, classe);
  TNumeroArticle groupe;
  EXPECT_TRUE(ChercherGroupeDeMembres({classe.Valeur}, TNumeroArticle(), groupe));
  EXPECT_EQ(groupe, seul);
}

TEST_F(GroupesCours, UneRessourceEstDansUnGroupeSeulementSiCEstUneClasseOuUnePartie) {
  ASSERT_TRUE(ressources->AllerARessource(c2));
  EXPECT_TRUE(RessourceCouranteDansGroupe(g12));
  EXPECT_FALSE(RessourceCouranteDansGroupe(g1));
  ASSERT_TRUE(ressources->AllerARessource(prof));
  liees.Contenir(g1, prof);
  EXPECT_FALSE(RessourceCouranteDansGroupe(g1)) << "a teacher";
}

struct Relation {
  std::int32_t ressource;
  Semaines semaines;
};

struct CasGroupe {
  const char* nom;
  ChampsCours cours;
  std::vector<Relation> relations;  // of course 1 (102), slots 16, 32, ...
  bool anomalie;
  // After the repair: the relations' slots, and the broadcasts (kind and
  // identifier; the slot's bytes are the file's).
  std::vector<OctetsV> fichier;
  std::vector<std::pair<std::uint8_t, std::int32_t>> diffusions = {};
};
void PrintTo(const CasGroupe& c, std::ostream* os) { *os << c.nom; }

class VerificationGroupe : public GroupesCours, public ::testing::WithParamInterface<CasGroupe> {
 protected:
  void Ouvrir(const CasGroupe& c) {
    OuvrirCours({FormeCours(c.cours)});
    std::vector<OctetsV> slots;
    relations = &InstallerModuleRelationCours(*planning);
    OctetsV fichier = Libre(LRC);
    for (const Relation& r : c.relations) fichier = Concat(fichier, FormeRelation(r.ressource, 102, r.semaines));
    BaseTable::Ouvrir(*relations, fichier);
    serveur.modifications.clear();
    ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  }
};

const Semaines s14 = Semaines::De({1, 2, 3, 4}), s15 = Semaines::De({1, 2, 3, 4, 5}), s5 = Semaines::De({5});
constexpr std::int32_t P = 3920, C1 = 4480, C2 = 5040, P1 = 5600, G12 = 6160, G1 = 6720, G12b = 7280;

TEST_P(VerificationGroupe, SignaleEtRepare) {
  const CasGroupe& c = GetParam();
  Ouvrir(c);
  const OctetsV avant = Disque(*relations);
  ASSERT_TRUE(relations->AllerA(TIdentifiant(16)));
  // Checked alone: nothing changes.
  EXPECT_EQ(VerifierGroupesCoursCourant(false), c.anomalie);
  EXPECT_EQ(Disque(*relations), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  // Repaired inside a command, as the consistency tests do.
  {
    TCommandeEnCours enCours(0x80260000);
    EXPECT_EQ(VerifierGroupesCoursCourant(true), c.anomalie);
  }
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(cours->NumeroCourant().Valeur, 1u) << "the course stays current";
  OctetsV attendu = Libre(LRC);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  const OctetsV apres = Disque(*relations);
  EXPECT_EQ(apres, attendu);
  std::vector<OctetsV> diffusions;
  for (auto [genre, identifiant] : c.diffusions) {
    OctetsV d = Diffusion(genre, identifiant, OctetsV(apres.begin() + identifiant, apres.begin() + identifiant + LRC));
    d[1] = std::uint8_t(planning->NumerosTablesXi[kGenreTableRelationCours]);
    diffusions.push_back(d);
  }
  EXPECT_EQ(serveur.modifications, diffusions);
  // Repaired, the course is right.
  EXPECT_FALSE(VerifierGroupesCoursCourant(false));
}

const OctetsV kLibreR = Libre(LRC);

INSTANTIATE_TEST_SUITE_P(
    Cas, VerificationGroupe,
    ::testing::Values(
        CasGroupe{"GroupeJusteDansLesSemainesCommunes",
                  {},
                  {{P, s15}, {C1, s14}, {C2, s15}, {G12, s14}},
                  false,
                  {FormeRelation(P, 102, s15), FormeRelation(C1, 102, s14), FormeRelation(C2, 102, s15),
                   FormeRelation(G12, 102, s14)}},
        CasGroupe{"GroupeAuxMemesMembresAccepte",
                  {},
                  {{C1, s15}, {C2, s15}, {G12b, s15}},
                  false,
                  {FormeRelation(C1, 102, s15), FormeRelation(C2, 102, s15), FormeRelation(G12b, 102, s15)}},
        CasGroupe{"CoursPereIgnore",
                  {kCoursPere},
                  {{C1, s15}, {G1, s15}, {G12, s15}},
                  false,
                  {FormeRelation(C1, 102, s15), FormeRelation(G1, 102, s15), FormeRelation(G12, 102, s15)}},
        CasGroupe{"CoursSansGroupeIgnore",
                  {},
                  {{C1, s15}, {C2, s15}},
                  false,
                  {FormeRelation(C1, 102, s15), FormeRelation(C2, 102, s15)}},
        // Week 5 of the group, in which C1 is absent, goes; the group keeps
        // its weeks outside the course (a mobile course's relation may hold
        // weeks beyond its week set).
        CasGroupe{"GroupeDansUneSemaineSansSaClasse",
                  {kCoursSimple, 3, s15, Semaines::De({1, 2, 3, 4, 5, 6, 7}), 1},
                  {{C1, s14}, {C2, s15}, {G12, Semaines::De({1, 2, 3, 4, 5, 7})}},
                  true,
                  {FormeRelation(C1, 102, s14), FormeRelation(C2, 102, s15),
                   FormeRelation(G12, 102, Semaines::De({1, 2, 3, 4, 7}))},
                  {{1, 48}}},
        CasGroupe{"DeuxGroupesRetires",
                  {},
                  {{C1, s15}, {C2, s15}, {G1, s15}, {G12, s15}},
                  true,
                  {FormeRelation(C1, 102, s15), FormeRelation(C2, 102, s15), kLibreR, kLibreR},
                  {{2, 64}, {2, 48}}},  // in the order of the resources: G12 is made before G1
        CasGroupe{"GroupeSansClasseNiPartieRetire",
                  {},
                  {{P, s15}, {G12, s5}},
                  true,
                  {FormeRelation(P, 102, s15), kLibreR},
                  {{2, 32}}},
        CasGroupe{"MauvaisGroupeRetire",
                  {},
                  {{C1, s15}, {C2, s15}, {G1, s15}},
                  true,
                  {FormeRelation(C1, 102, s15), FormeRelation(C2, 102, s15), kLibreR},
                  {{2, 48}}},
        // No group has C1 and its part P1.
        CasGroupe{"GroupeIntrouvableRetire",
                  {},
                  {{C1, s15}, {P1, s15}, {G1, s15}},
                  true,
                  {FormeRelation(C1, 102, s15), FormeRelation(P1, 102, s15), kLibreR},
                  {{2, 48}}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(GroupesCours, LeGroupeDuCoursVientDeSesClassesPresentes) {
  OuvrirCours({FormeCours({})});
  // C2 stands in no week of the course: only C1 counts.
  OuvrirRelations({FormeRelation(C1, 102, s15), FormeRelation(C2, 102, Semaines::De({9}))});
  TNumeroArticle groupe;
  ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  EXPECT_TRUE(ChercherGroupeDuCours(TNumeroArticle(1), groupe));
  EXPECT_EQ(groupe, g1);
}

TEST_F(GroupesCours, LaRoutineDesParcoursNArreteJamais) {
  OuvrirCours({FormeCours({})});
  OuvrirRelations({FormeRelation(C1, 102, s15), FormeRelation(G12, 102, s15)});
  ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  bool reparer = true;
  EXPECT_FALSE(VerifierGroupesCours(&reparer));
  EXPECT_EQ(Disque(*relations), Fichier(LRC, {FormeRelation(C1, 102, s15), kLibreR}));
}

// The same checks and actions on the relations' table itself rather than
// the fixture's stand-in.
TEST_F(CoursRessources, LesVerificationsSuiventLaTableDesRelationsEntreRessources) {
  planning->RessourcesLiees = nullptr;
  CreerRessources();
  TModuleRelationRessource& table = InstallerModuleRelationRessource(*planning);
  Ouvrir(table, Libre(kTailleFormeRelationRessource));
  for (auto [groupe, classe] : {std::pair{g12, c1}, {g12, c2}, {g1, c1}})
    ASSERT_NE(table.CreerRelationRessource(groupe, classe).Valeur, 0u);
  OuvrirCours({FormeCours({})});
  OuvrirRelations({FormeRelation(C1, 102, s15), FormeRelation(C2, 102, s15), FormeRelation(G1, 102, s15)});
  ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  TNumeroArticle groupe;
  EXPECT_TRUE(ChercherGroupeDuCours(TNumeroArticle(1), groupe));
  EXPECT_EQ(groupe, g12);
  EXPECT_TRUE(VerifierGroupesCoursCourant(true));
  EXPECT_EQ(Disque(*relations), Fichier(LRC, {FormeRelation(C1, 102, s15), FormeRelation(C2, 102, s15), Libre(LRC)}));
  ASSERT_TRUE(ressources->AllerARessource(c1));
  EXPECT_TRUE(RessourceCouranteDansGroupe(g12));
  EXPECT_FALSE(RessourceCouranteDansGroupe(g12b));

  std::vector<std::uint32_t> vues;
  TMethodeTraiterRessource noter = [&](void*) { return vues.push_back(ressources->NumeroCourant().Valeur), false; };
  ASSERT_TRUE(ressources->AllerARessource(g12));
  EXPECT_FALSE(TraiterRessourceCouranteMethode(true, false, nullptr, noter));
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{g12.Valeur, c1.Valeur, c2.Valeur}));
}

}  // namespace
