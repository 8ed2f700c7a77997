// The re-check of the courses' placements after a read: a course without a
// length, and, in a base read under another grid, a placed course going
// back to its stored place unless one of its resources is taken there,
// with and without the room count managed.
#include "planning/tables/ReverificationPlacement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OutilsCours.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/RelationRessource.h"

using namespace essai_cours;

namespace {

constexpr std::int32_t P = 3920, SG = 7840, SA = 8400, SB = 8960;

OctetsV Placement(std::uint8_t etat, const Semaines& semaines, std::int32_t place, std::int32_t duree) {
  OctetsV f = FormeCours({kCoursSimple, etat, semaines, semaines});
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, std::uint16_t(place));
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 21, std::uint16_t(duree));
  return f;
}

// Places 0 to 99. Courses 102 (imposed: first in key order) and 204 of the
// teacher P, placed in weeks 1-5 for two places; 306 and 408 in rooms SA
// and SB, and 510 in their room group SG (3 rooms), placed at 40 in week 5.
class Reverification : public CoursRessources {
 protected:
  Reverification() {
    EXPECT_TRUE(planning->Grille.Definir(5, 10, 2));
    CreerRessources();
    planning->RessourcesLiees = nullptr;
    groupe = Creer(GR_Salle, "SG", "Groupe de salles");
    const TNumeroArticle a = Creer(GR_Salle, "SA", "Salle A"), b = Creer(GR_Salle, "SB", "Salle B");
    EXPECT_TRUE(ressources->AllerARessource(groupe));
    ressources->Article().NombreSalles = 3;
    EXPECT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
    entre = &InstallerModuleRelationRessource(*planning);
    Ouvrir(*entre, Libre(kTailleFormeRelationRessource));
    EXPECT_NE(entre->CreerRelationRessource(groupe, a).Valeur, 0u);
    EXPECT_NE(entre->CreerRelationRessource(groupe, b).Valeur, 0u);
    const Semaines s15 = Semaines::De({1, 2, 3, 4, 5}), s5 = Semaines::De({5});
    OuvrirCours({Placement(kEtatImpose, s15, 10, 2), Placement(kEtatPose, s15, 30, 2), Placement(kEtatPose, s5, 40, 1),
                 Placement(kEtatPose, s5, 40, 1), Placement(kEtatPose, s5, 40, 1)});
    OuvrirRelations({FormeRelation(P, 102, s15), FormeRelation(P, 204, s15), FormeRelation(SA, 306, s5),
                     FormeRelation(SB, 408, s5), FormeRelation(SG, 510, s5)});
  }
  // As a grid conversion leaves a course: unplaced, its place stored.
  void Convertie(std::int32_t id, std::int32_t stockee) {
    ASSERT_TRUE(cours->AllerA(TIdentifiant(id)));
    TArticleCours& c = cours->Article();
    c.PlaceRetenue = stockee;
    c.SemainesRetenues = c.Domaine;
    c.Place = cours->PlaceCoursNonPlace();
    ASSERT_TRUE(XiModifier(cours->Table()));
  }
  TArticleCours Lu(std::int32_t id) {
    EXPECT_TRUE(cours->AllerA(TIdentifiant(id)));
    return cours->ArticleCourant();
  }
  TNumeroArticle groupe;
  TModuleRelationRessource* entre = nullptr;
};

// The teacher's course 102 goes back to 10-11 first; 204's stored place
// is checked against it.
struct CasPlace {
  const char* nom;
  std::int32_t stockee;
  bool replace;
};
void PrintTo(const CasPlace& c, std::ostream* os) { *os << c.nom; }

class PlaceStockee : public Reverification, public ::testing::WithParamInterface<CasPlace> {};

TEST_P(PlaceStockee, LeCoursRetrouveSaPlaceSiElleEstLibre) {
  const CasPlace& c = GetParam();
  Convertie(102, 10);
  Convertie(204, c.stockee);
  ReverifierPlacementCours(*planning, true, false);
  const TArticleCours premier = Lu(102), second = Lu(204);
  EXPECT_EQ(premier.Place, 10);
  EXPECT_EQ(premier.Etat, kEtatImpose) << "its state back";
  if (c.replace) {
    EXPECT_EQ(second.Place, c.stockee);
    EXPECT_EQ(second.Etat, kEtatPose);
  } else {
    EXPECT_EQ(second.Place, cours->PlaceCoursNonPlace());
    EXPECT_EQ(second.Etat, kEtatEchec);
  }
  EXPECT_TRUE(second.SemainesRetenues == second.Domaine);
}

INSTANTIATE_TEST_SUITE_P(Cas, PlaceStockee,
                         ::testing::Values(CasPlace{"Libre", 12, true}, CasPlace{"PriseParLAutreCours", 11, false},
                                           CasPlace{"JusteAvant", 8, true}, CasPlace{"AucunePlaceStockee", 100, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A course without a length takes a whole day and fails, placed or not,
// converted or not; a course with a length outside a conversion is left.
TEST_F(Reverification, UnCoursSansDureePrendUneJourneeEtEchoue) {
  ASSERT_TRUE(cours->AllerA(TIdentifiant(204)));
  cours->Article().Duree = 0;
  ASSERT_TRUE(XiModifier(cours->Table()));
  ReverifierPlacementCours(*planning, false, false);
  const TArticleCours c = Lu(204), autre = Lu(102);
  EXPECT_EQ(c.Duree, 20);
  EXPECT_EQ(c.Etat, kEtatEchec);
  EXPECT_EQ(c.IndicateursPlacement & 0x20, 0x20);
  EXPECT_EQ(autre.Etat, kEtatImpose);
  EXPECT_EQ(autre.Place, 10);
}

// With the room count managed, a room group is taken where all its rooms
// are in use in a week: after 306 (SA) and 408 (SB) are back at 40, the
// group's course 510 (checked last) finds a room left of three, none of
// two.
TEST_F(Reverification, AvecLeNombreDeSallesUnGroupeEstPrisQuandToutesSesSallesLeSont) {
  auto convertir = [&] {
    for (std::int32_t id : {306, 408, 510}) Convertie(id, 40);
    ASSERT_TRUE(cours->AllerA(TIdentifiant(510)));
    cours->Article().ValeurPlacement = 1;  // last of its state in key order
    ASSERT_TRUE(XiModifier(cours->Table()));
  };
  convertir();
  ReverifierPlacementCours(*planning, true, true);
  for (std::int32_t id : {306, 408, 510}) {
    EXPECT_EQ(Lu(id).Place, 40) << id;
    EXPECT_EQ(Lu(id).Etat, kEtatPose) << id;
  }
  ASSERT_TRUE(ressources->AllerARessource(groupe));
  ressources->Article().NombreSalles = 2;
  ASSERT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
  convertir();
  ReverifierPlacementCours(*planning, true, true);
  EXPECT_EQ(Lu(306).Etat, kEtatPose);
  EXPECT_EQ(Lu(408).Etat, kEtatPose);
  EXPECT_EQ(Lu(510).Etat, kEtatEchec) << "both rooms of the group in use";
}

}  // namespace
