// The occupation of a resource: its grid over a set of weeks (flags of its
// unavailable and undesirable places, the course or courses that take each
// place) and its year grid week by week, for a teacher and for a room
// group whose cells count the rooms in use.
#include "planning/tables/OccupationRessource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "OutilsCours.h"
#include "OutilsIndisponibilites.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationRessource.h"

using namespace essai_cours;

namespace {

constexpr std::size_t LD = kTailleFormeDisponibilite;
constexpr std::int32_t P = 3920, SG = 7840, SA = 8400, SB = 8960;

OctetsV Placement(std::uint8_t parente, std::uint8_t etat, const Semaines& semaines, std::int32_t place,
                  std::int32_t duree) {
  OctetsV f = FormeCours({parente, etat, semaines, semaines});
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, std::uint16_t(place));
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 21, std::uint16_t(duree));
  return f;
}

// Places 0 to 99 (five days of twenty). The teacher P teaches course 1
// at 7-8 in weeks 1-10 and course 2 at 7 in weeks 11-12; the father course
// 3, the unplaced course 4 and course 6 of length 0 leave no mark. Room
// group SG (three rooms, SA and SB among them) is in course 5 at place 4
// in week 5 with both rooms: three rooms in use. P is unavailable at 3 in
// weeks 1-10 and undesirable there and at 12 in the same weeks; SG is
// unavailable at 0 in every week.
class Occupation : public CoursRessources {
 protected:
  Occupation() {
    EXPECT_TRUE(planning->Grille.Definir(5, 10, 2));
    CreerRessources();
    planning->RessourcesLiees = nullptr;
    groupe = Creer(GR_Salle, "SG", "Groupe de salles");
    salleA = Creer(GR_Salle, "SA", "Salle A");
    salleB = Creer(GR_Salle, "SB", "Salle B");
    EXPECT_TRUE(ressources->AllerARessource(groupe));
    ressources->Article().NombreSalles = 3;
    EXPECT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
    entre = &InstallerModuleRelationRessource(*planning);
    Ouvrir(*entre, Libre(kTailleFormeRelationRessource));
    EXPECT_NE(entre->CreerRelationRessource(groupe, salleA).Valeur, 0u);
    EXPECT_NE(entre->CreerRelationRessource(groupe, salleB).Valeur, 0u);
    const Semaines s5 = Semaines::De({5});
    OuvrirCours({Placement(kCoursSimple, kEtatPose, Suite(1, 10), 7, 2),
                 Placement(kCoursSimple, kEtatImpose, Suite(11, 12), 7, 1),
                 Placement(kCoursPere, kEtatPose, Suite(1, 5), 3, 1),
                 Placement(kCoursSimple, kEtatAPoser, Suite(1, 5), 100, 1),
                 Placement(kCoursSimple, kEtatPose, s5, 4, 1),
                 Placement(kCoursSimple, kEtatPose, Suite(1, 5), 9, 0)});
    OuvrirRelations({FormeRelation(P, 102, Suite(1, 10)), FormeRelation(P, 204, Suite(11, 12)),
                     FormeRelation(P, 306, Suite(1, 5)), FormeRelation(P, 408, Suite(1, 5)),
                     FormeRelation(SG, 510, s5), FormeRelation(SA, 510, s5), FormeRelation(SB, 510, s5),
                     FormeRelation(P, 612, Suite(1, 5))});
    disponibilites = &InstallerModuleDisponibiliteRessource(*planning);
    Ouvrir(*disponibilites, Fichier(LD, {FormeIndisponibilite(P, GI_Indisponible, 3, 3, Suite(1, 10)),
                                         FormeIndisponibilite(P, GI_Indesirable, 3, 3, Suite(1, 10)),
                                         FormeIndisponibilite(P, GI_Indesirable, 12, 12, Suite(1, 10)),
                                         FormeIndisponibilite(SG, GI_Indisponible, 0, 0, Suite(1, 52))}));
  }
  ~Occupation() override { LibererOccupationRessource(*planning); }

  TNumeroArticle groupe, salleA, salleB;
  TModuleRelationRessource* entre = nullptr;
  TModuleDisponibiliteRessource* disponibilites = nullptr;
};

TypeCasePlace Case(bool i, bool it, bool d, bool dt, std::uint32_t v) {
  TypeCasePlace c = 0;
  CoderCasePlace(i, it, d, dt, v, c);
  return c;
}

struct CasGrille {
  const char* nom;
  Semaines semaines;
  std::vector<std::pair<std::size_t, TypeCasePlace>> cases;  // every other cell 0
};
void PrintTo(const CasGrille& c, std::ostream* os) { *os << c.nom; }

class GrilleRessource : public Occupation, public ::testing::WithParamInterface<CasGrille> {};

// The teacher's cells over the weeks asked: only the cells listed are set.
TEST_P(GrilleRessource, MarqueLesIndisponibilitesEtLesCoursDesSemainesDemandees) {
  const CasGrille& c = GetParam();
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(P)));
  TypeGrillePlaces grille = CreerGrillePlaces(planning->Grille);
  grille[50] = 0x12345;  // made empty first
  CalculerGrilleRessource(*planning, c.semaines, grille);
  TypeGrillePlaces attendue = CreerGrillePlaces(planning->Grille);
  for (auto [j, v] : c.cases) attendue[j] = v;
  EXPECT_EQ(grille, attendue);
  EXPECT_EQ(ressources->IdentifiantCourant().Valeur, P);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, GrilleRessource,
    ::testing::Values(
        // Course 1 and course 2 share place 7 in the year: several courses.
        CasGrille{"ToutesLesSemaines",
                  Suite(1, 52),
                  {{3, Case(true, false, false, false, 0)},
                   {7, MasqueValeurCasePlace},
                   {8, 1},
                   {12, Case(false, false, true, false, 0)}}},
        // Unavailable in every week asked; the undesirable record under it
        // counts only as unavailable.
        CasGrille{"LesSemainesDeLIndisponibilite",
                  Suite(1, 10),
                  {{3, Case(true, true, false, false, 0)}, {7, 1}, {8, 1}, {12, Case(false, false, true, true, 0)}}},
        CasGrille{"LesSemainesDuSecondCours", Suite(11, 12), {{7, 2}}},
        CasGrille{"AucuneSemaineCommune", Suite(20, 30), {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Week by week: course numbers in the week cells, the undesirable place
// marked undesirable (never unavailable), nothing in the summary of a
// resource that is not a room group.
TEST_F(Occupation, LaGrilleAnnuelleDUnProfesseurMarqueChaqueSemaine) {
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(P)));
  CalculerOccupationRessource(*planning, true, Suite(1, 52));
  ASSERT_NE(planning->GrilleOccupation, nullptr);
  const TypeGrilleAnnee& a = *planning->GrilleOccupation;
  for (int i = 1; i <= 52; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ValeurCasePlace(a.Grilles[std::size_t(i)][7]), i <= 10 ? 1u : i <= 12 ? 2u : 0u);
    EXPECT_EQ(ValeurCasePlace(a.Grilles[std::size_t(i)][3]), 0u) << "father course";
    EXPECT_EQ(a.Grilles[std::size_t(i)][4], 0u) << "unplaced";
    EXPECT_EQ(a.Grilles[std::size_t(i)][9], 0u) << "length 0";
    EXPECT_EQ(a.Grilles[std::size_t(i)][12], i <= 10 ? Case(false, false, true, false, 0) : 0u);
    // Unavailable and undesirable in those weeks: unavailable only.
    EXPECT_EQ(a.Grilles[std::size_t(i)][3], i <= 10 ? Case(true, false, false, false, 0) : 0u);
  }
  EXPECT_EQ(a.Grilles[0], CreerGrillePlaces(planning->Grille));
}

// The room group counts its rooms in use per week and keeps the most in
// its summary, with its unavailable places; its grid over a set of weeks
// is that summary, and a year grid the caller holds stays its own.
TEST_F(Occupation, UnGroupeDeSallesCompteSesSallesOccupees) {
  ASSERT_TRUE(ressources->AllerARessource(groupe));
  CalculerOccupationRessource(*planning, true, Suite(1, 52));
  const TypeGrilleAnnee& a = *planning->GrilleOccupation;
  EXPECT_EQ(ValeurCasePlace(a.Grilles[5][4]), 3u);
  EXPECT_EQ(ValeurCasePlace(a.Grilles[6][4]), 0u);
  EXPECT_EQ(a.Grilles[0][4], 3u);
  EXPECT_EQ(a.Grilles[0][0], Case(true, true, false, false, 0));
  const TypeGrilleAnnee* tenue = planning->GrilleOccupation.get();
  TypeGrillePlaces grille = CreerGrillePlaces(planning->Grille);
  CalculerGrilleRessource(*planning, Suite(1, 52), grille);
  EXPECT_EQ(planning->GrilleOccupation.get(), tenue);
  EXPECT_EQ(grille[4], 3u);
  EXPECT_EQ(grille[0], Case(true, true, false, false, 0));
}

// The group's counts against a plain count, week by week, of courses laid
// at random on its rooms and on itself, and at one place and week more
// courses than a byte counts (300): every cell and the summary agree.
TEST_F(Occupation, UnGroupeDeSallesCompteCommeUnDecompteSemaineParSemaine) {
  std::mt19937 alea(7);
  const std::int32_t places = planning->Grille.PlacesGrille;
  // The fixture's course 5: its three rooms at place 4 in week 5.
  std::vector<std::vector<std::uint32_t>> attendu(53, std::vector<std::uint32_t>(std::size_t(places), 0));
  attendu[5][4] = 3;
  auto poser = [&](TNumeroArticle salle, std::int32_t place, std::int32_t duree, const Semaines& semaines,
                   const Semaines& relation) {
    cours->InitialiserCours();
    TArticleCours& c = cours->Article();
    c.Parente = kCoursSimple;
    c.Etat = kEtatPose;
    c.Domaine = c.Potentiel = semaines;
    c.Place = place;
    c.Duree = duree;
    ASSERT_TRUE(XiInserer(cours->Table()));
    // Laid in memory alone, as the course is: the fixture's tables have no
    // base to write to.
    relations->InitialiserArticleRelationCours();
    TArticleRelationCours& r = relations->Article();
    r.Cours = cours->NumeroCourant().Valeur;
    r.Ressource = salle.Valeur;
    r.Genre = GR_Salle;
    r.Semaines = InterSemaines(relation, semaines);
    ASSERT_TRUE(XiInserer(relations->Table()));
    for (int i = 1; i <= 52; ++i)
      if (semaines.Contient(i) && relation.Contient(i))
        for (std::int32_t j = place; j < place + duree && j < places; ++j) ++attendu[std::size_t(i)][std::size_t(j)];
  };
  const TNumeroArticle salles[] = {groupe, salleA, salleB};
  for (int k = 0; k < 200; ++k) {
    Semaines s{}, r{};
    for (int i = 1; i <= 52; ++i) {
      if (alea() % 3 == 0) s.Inclure(i);
      if (alea() % 4 != 0) r.Inclure(i);
    }
    poser(salles[alea() % 3], std::int32_t(alea() % std::uint32_t(places - 2)), std::int32_t(1 + alea() % 3), s, r);
  }
  for (int k = 0; k < 300; ++k) poser(salles[k % 3], 30, 1, Semaines::De({7, 8}), Semaines::De({7}));

  ASSERT_TRUE(ressources->AllerARessource(groupe));
  CalculerOccupationRessource(*planning, true, Suite(1, 52));
  const TypeGrilleAnnee& a = *planning->GrilleOccupation;
  EXPECT_EQ(ValeurCasePlace(a.Grilles[7][30]), attendu[7][30]);
  EXPECT_GE(attendu[7][30], 300u);
  for (std::int32_t j = 0; j < places; ++j) {
    SCOPED_TRACE(j);
    std::uint32_t plus = 0;
    for (std::size_t i = 1; i <= 52; ++i) {
      ASSERT_EQ(ValeurCasePlace(a.Grilles[i][std::size_t(j)]), attendu[i][std::size_t(j)]) << "week " << i;
      plus = std::max(plus, attendu[i][std::size_t(j)]);
    }
    EXPECT_EQ(ValeurCasePlace(a.Grilles[0][std::size_t(j)]), plus);
  }
  // Unavailable at place 0 in every week, whatever the courses there.
  for (std::size_t i = 1; i <= 52; ++i) EXPECT_TRUE(a.Grilles[i][0] & kBitIndisponible);
}

// A room group's kept grid follows a change of one course or of one of
// its rooms' relations, written in the tables as any path writes it: after
// each, the grid answered was brought up to date (not worked out again)
// and equals one worked out from nothing. Course 5 holds the group and
// both rooms at place 4 in week 5; the changes touch what decides whether
// and where a relation counts.
struct CasSuivi {
  const char* nom;
  std::function<void(TArticleCours&)> cours;               // course 5
  std::function<void(TArticleRelationCours&)> relation;    // room A's in course 5
  bool supprimerRelation;
  std::uint32_t valeurAttendue;  // week 5, place 4, after the change
};
void PrintTo(const CasSuivi& c, std::ostream* os) { *os << c.nom; }

class SuiviGroupe : public Occupation, public ::testing::WithParamInterface<CasSuivi> {};

TEST_P(SuiviGroupe, LaGrilleGardeeSuitLeChangementEtEgaleUneGrilleRefaite) {
  const CasSuivi& c = GetParam();
  ASSERT_TRUE(ressources->AllerARessource(groupe));
  CalculerOccupationRessource(*planning, true, Suite(1, 52));
  ASSERT_EQ(ValeurCasePlace(planning->GrilleOccupation->Grilles[5][4]), 3u);
  const TNumeroArticle cinq = cours->Numero(TIdentifiant(510));
  if (c.cours) {
    ASSERT_TRUE(cours->AllerACours(cinq));
    c.cours(cours->Article());
    ASSERT_TRUE(XiModifier(cours->Table()));
  }
  if (c.relation || c.supprimerRelation) {
    ASSERT_TRUE(relations->AllerANiemeRelationRessourceCours(cinq, salleA, 1));
    if (c.relation) c.relation(relations->Article());
    ASSERT_TRUE(c.supprimerRelation ? XiSupprimer(relations->Table()) : XiModifier(relations->Table()));
  }
  ASSERT_TRUE(ressources->AllerARessource(groupe));
  const std::uint64_t mises = planning->OccupationsGardees->MisesAJour;
  CalculerOccupationRessource(*planning, true, Suite(1, 52));
  EXPECT_EQ(planning->OccupationsGardees->MisesAJour, mises + 1);
  const TypeGrilleAnnee suivie = *planning->GrilleOccupation;
  EXPECT_EQ(ValeurCasePlace(suivie.Grilles[5][4]), c.valeurAttendue);
  EXPECT_EQ(ValeurCasePlace(suivie.Grilles[0][4]), c.valeurAttendue) << "the summary";
  planning->OccupationsGardees.reset();
  CalculerOccupationRessource(*planning, true, Suite(1, 52));
  for (std::size_t i = 0; i < suivie.Grilles.size(); ++i)
    EXPECT_EQ(suivie.Grilles[i], planning->GrilleOccupation->Grilles[i]) << "grid " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SuiviGroupe,
    ::testing::Values(
        CasSuivi{"Deplace", [](TArticleCours& c) { c.Place = 20, c.Duree = 3; }, nullptr, false, 0},
        CasSuivi{"CoupeEnFinDeGrille", [](TArticleCours& c) { c.Place = 98, c.Duree = 4; }, nullptr, false, 0},
        CasSuivi{"NonPlace", [](TArticleCours& c) { c.Place = 100; }, nullptr, false, 0},
        CasSuivi{"DureeNulle", [](TArticleCours& c) { c.Duree = 0; }, nullptr, false, 0},
        CasSuivi{"DevenuPere", [](TArticleCours& c) { c.Parente = kCoursPere; }, nullptr, false, 0},
        CasSuivi{"Provisoire", [](TArticleCours& c) { c.Provisoire = 1; }, nullptr, false, 0},
        CasSuivi{"PotentielAilleurs", [](TArticleCours& c) { c.Potentiel = Semaines::De({9}); }, nullptr, false, 0},
        CasSuivi{"DomaineAilleurs", [](TArticleCours& c) { c.Domaine = Semaines::De({6}); }, nullptr, false, 0},
        CasSuivi{"RelationSansLaSemaine", nullptr, [](TArticleRelationCours& r) { r.Semaines = Semaines::De({6}); },
                 false, 2},
        CasSuivi{"RelationPasseAUnAutreCours", nullptr, [](TArticleRelationCours& r) { r.Cours = 0; }, false, 2},
        CasSuivi{"RelationSupprimee", nullptr, nullptr, true, 2}),
    [](const auto& info) { return std::string(info.param.nom); });

// A change of a resource's record: a room of the group that is no longer a
// room leaves the rooms the group counts, and the grid is worked out again
// (its course no longer counts that room); a change of the group's own
// record that keeps it a group is followed.
TEST_F(Occupation, UnChangementDeRessourceQuiChangeLesSallesDuGroupeFaitRefaireLaGrille) {
  struct Cas {
    const char* nom;
    bool salleA;  // the room changed, else the group
    std::function<void(TArticleRessource&)> changer;
    bool suivie;
    std::uint32_t valeurAttendue;
  };
  const Cas cas[] = {
      {"UneSalleDevientUnProfesseur", true, [](TArticleRessource& r) { r.Genre = GR_Professeur; }, false, 2},
      {"UneSalleChangeDAutreChose", true, [](TArticleRessource& r) { r.DomaineModifie = Suite(1, 3); }, true, 3},
      {"LeGroupeChangeDAutreChose", false, [](TArticleRessource& r) { r.DomaineModifie = Suite(1, 3); }, true, 3},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ASSERT_TRUE(ressources->AllerARessource(groupe));
    CalculerOccupationRessource(*planning, true, Suite(1, 52));
    ASSERT_TRUE(ressources->AllerARessource(c.salleA ? salleA : groupe));
    TArticleRessource avant = ressources->ArticleCourant();
    c.changer(ressources->Article());
    ASSERT_TRUE(XiModifier(ressources->Table()));
    ASSERT_TRUE(ressources->AllerARessource(groupe));
    const std::uint64_t mises = planning->OccupationsGardees->MisesAJour;
    CalculerOccupationRessource(*planning, true, Suite(1, 52));
    EXPECT_EQ(planning->OccupationsGardees->MisesAJour > mises, c.suivie);
    const TypeGrilleAnnee suivie = *planning->GrilleOccupation;
    EXPECT_EQ(ValeurCasePlace(suivie.Grilles[5][4]), c.valeurAttendue);
    auto gardees = std::move(planning->OccupationsGardees);
    CalculerOccupationRessource(*planning, true, Suite(1, 52));
    for (std::size_t i = 0; i < suivie.Grilles.size(); ++i)
      EXPECT_EQ(suivie.Grilles[i], planning->GrilleOccupation->Grilles[i]) << "grid " << i;
    planning->OccupationsGardees = std::move(gardees);
    // Back as it was for the next case.
    ASSERT_TRUE(ressources->AllerARessource(c.salleA ? salleA : groupe));
    ressources->Article() = avant;
    ASSERT_TRUE(XiModifier(ressources->Table()));
  }
}

// A course routine replaces the marking of the courses.
TEST_F(Occupation, UneRoutineDeCoursRemplaceLeMarquageDesCours) {
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(P)));
  int appels = 0;
  CalculerOccupationRessource(*planning, true, Suite(1, 52), [&] { ++appels; });
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(ValeurCasePlace(planning->GrilleOccupation->Grilles[1][7]), 0u);
  LibererOccupationRessource(*planning);
  EXPECT_EQ(planning->GrilleOccupation, nullptr);
}

}  // namespace
