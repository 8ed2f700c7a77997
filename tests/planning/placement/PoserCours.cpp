// Placing the current course through the program's wiring: the four modes,
// the blocking courses in and out of a manual placement, the locked weeks,
// a father's children, and the compaction resumed on every way out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BasePlacement.h"
#include "planning/placement/PoserCours.h"
#include "planning/placement/SemainesMasque.h"
#include "planning/placement/ValPlaces.h"

namespace essai_placement {
namespace {

// What the course splitting and the compaction are asked, in order.
struct CompactageEssai : ICompactagePlacement {
  std::vector<std::string> appels;
  bool lever = false;
  // Two course numbers to answer, when set.
  std::int32_t premier = 0, second = 0;
  bool FractionnerCours(const TypeDomaineHebdomadaire& g, std::int32_t t, const TypeDomaineHebdomadaire&,
                        std::int32_t& p, std::int32_t& s) override {
    appels.push_back("Fractionner " + std::to_string(TMethodesDomaine::NombreSemaines(g)) + " " + std::to_string(t));
    if (lever) throw std::runtime_error("split failed");
    p = premier;
    s = second;
    return premier != 0;
  }
  void CompacterCoursCourant(bool apres, std::uint8_t mode) override {
    appels.push_back("Compacter " + std::to_string(apres) + " " + std::to_string(mode));
  }
  void CompacterListeCours(const std::vector<std::int32_t>& cours) override {
    appels.push_back("Liste " + std::to_string(cours.size()));
  }
  void SuspendreCompactage() override { appels.push_back("Suspendre"); }
  void ReprendreCompactage() override { appels.push_back("Reprendre"); }
  void RecalculerPotentielsFils() override { appels.push_back("Potentiels"); }
  // Every suspension resumed.
  bool Equilibre() const {
    int n = 0;
    for (const std::string& a : appels) n += a == "Suspendre" ? 1 : a == "Reprendre" ? -1 : 0;
    return n == 0;
  }
};

class PoserProgramme : public PlacementProgramme {
 protected:
  PoserProgramme() : installee(CompactagePlacement()) { DefinirCompactagePlacement(&compactage); }
  ~PoserProgramme() override {
    // The program's own compaction back for the tests that follow.
    DefinirCompactagePlacement(installee);
    ContextePlacement().PlacementManuelEnCours = false;
  }
  bool Poser(std::int32_t slot, std::uint8_t etat, std::int32_t place, const Semaines& semaines, bool force = false,
             TOptionsPoser options = {}) {
    EXPECT_TRUE(Aller(slot));
    return PoserCoursCourant(0, etat, 1, place, semaines, options, Semaines::Tous(), nullptr, force);
  }
  // The caller's evaluation of the course, as the commands make it before placing.
  void Evaluer(std::int32_t slot) {
    ASSERT_TRUE(Aller(slot));
    CalculerValeursPlacesCoursCourant(false, true, false, false, 0, false, PonderationsParDefaut, Semaines::Tous());
  }
  static std::int32_t NonPlace() { return ContextePlanning().Grille.PlacesGrille; }
  ICompactagePlacement* installee;
  CompactageEssai compactage;
};

const Semaines s15 = Semaines::De({1, 2, 3, 4, 5});

TEST_F(PoserProgramme, PlacerEcritEtatPlaceSemainesEtCompacte) {
  Preparer();
  Evaluer(1);
  ASSERT_TRUE(Poser(1, kEtatPose, 0, s15));
  const TArticleCours c = Cours(Id(1));
  EXPECT_EQ(c.Etat, kEtatPose);
  EXPECT_EQ(c.Place, 0);
  EXPECT_EQ(c.Domaine, s15);
  EXPECT_TRUE(c.IndicateursPlacement & kMarqueModifie) << "the place differs from the one read";
  EXPECT_EQ(compactage.appels,
            (std::vector<std::string>{"Suspendre", "Fractionner 5 5", "Reprendre", "Compacter 1 0", "Liste 0"}));
}

TEST_F(PoserProgramme, PlacerSurPlusDeSemainesQueNecessaireGardeLesPremieres) {
  Preparer({SlotCours(kCoursSimple, kEtatAPoser, s15, -1, 1, 0, 2)}, {{5, 0}});
  Evaluer(5);
  ASSERT_TRUE(Poser(5, kEtatPose, 0, s15));
  EXPECT_EQ(Cours(Id(5)).Domaine, Semaines::De({1, 2}));
}

TEST_F(PoserProgramme, ChangerDEtatSeulementEtRienQuandLEtatEstDeja) {
  Preparer();
  EXPECT_TRUE(Poser(1, kEtatNonPlacable, NonPlace(), s15));
  EXPECT_EQ(Cours(Id(1)).Etat, kEtatNonPlacable);
  EXPECT_FALSE(Poser(1, kEtatNonPlacable, NonPlace(), s15));
}

TEST_F(PoserProgramme, DeposerSeulementSurLesSemainesPlacees) {
  Preparer();
  EXPECT_FALSE(Poser(2, kEtatAPoser, NonPlace(), Semaines::De({10})));
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatPose);
  ASSERT_TRUE(Poser(2, kEtatAPoser, NonPlace(), s15));
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatAPoser);
  EXPECT_EQ(Cours(Id(2)).Place, NonPlace());
}

TEST_F(PoserProgramme, DeplacerUnCoursPlace) {
  Preparer();
  Evaluer(2);
  ASSERT_TRUE(Poser(2, kEtatPose, 7, s15));
  EXPECT_EQ(Cours(Id(2)).Place, 7);
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatPose);
}

// The caller's evaluation showed the place taken: refused without force.
TEST_F(PoserProgramme, UnePlaceDejaPriseALEvaluationEstRefuseeSansForcer) {
  Preparer();
  Evaluer(1);
  EXPECT_FALSE(Poser(1, kEtatPose, 4, s15));
  EXPECT_EQ(Cours(Id(1)).Etat, kEtatAPoser);
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatPose);
  EXPECT_TRUE(compactage.Equilibre());
}

// Free at the caller's evaluation, taken at the fresh one: the blocker in
// state 2 is unplaced and the course placed.
TEST_F(PoserProgramme, UnCoursGenantPoseEstDepose) {
  Preparer();
  Evaluer(1);
  ContextePlacement().ValPlaces->Initialiser(0);
  ASSERT_TRUE(Poser(1, kEtatPose, 4, s15));
  EXPECT_EQ(Cours(Id(1)).Place, 4);
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatAPoser);
  EXPECT_EQ(Cours(Id(2)).Place, NonPlace());
  EXPECT_EQ(Cours(Id(2)).IndicateursPlacement & kMarqueDeposee, 0) << "no manual placement";
  EXPECT_EQ(compactage.appels.back(), "Liste 1") << "the unplaced course is compacted";
  EXPECT_TRUE(compactage.Equilibre());
}

// Course 5 of 8 places at 4 meets course 2 (state 2, at 4) and course 3
// (state 1, at 10). Outside a manual placement the imposed course refuses,
// and then nothing is unplaced, course 2 included.
TEST_F(PoserProgramme, UnCoursImposeRefuseEtAucunGenantNEstDepose) {
  Preparer({SlotCours(kCoursSimple, kEtatAPoser, s15, -1, 8, 0)}, {{5, 0}});
  Evaluer(5);
  ContextePlacement().ValPlaces->Initialiser(0);
  EXPECT_FALSE(Poser(5, kEtatPose, 4, s15));
  EXPECT_EQ(Cours(Id(5)).Etat, kEtatAPoser);
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatPose);
  EXPECT_EQ(Cours(Id(2)).Place, 4);
  EXPECT_EQ(Cours(Id(3)).Etat, kEtatImpose);
  EXPECT_TRUE(compactage.Equilibre());
}

// In a manual placement the imposed course is unplaced too (state 1 not
// kept), both marked as unplaced by another's placement.
TEST_F(PoserProgramme, EnPlacementManuelLesCoursImposesSontDeposesEtMarques) {
  Preparer({SlotCours(kCoursSimple, kEtatAPoser, s15, -1, 8, 0)}, {{5, 0}});
  Evaluer(5);
  ContextePlacement().ValPlaces->Initialiser(0);
  ContextePlacement().PlacementManuelEnCours = true;
  ASSERT_TRUE(Poser(5, kEtatPose, 4, s15));
  for (std::int32_t slot : {2, 3}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(Cours(Id(slot)).Etat, kEtatAPoser);
    EXPECT_EQ(Cours(Id(slot)).IndicateursPlacement & (kMarqueDeposee | kMarqueModifie), kMarqueDeposee | kMarqueModifie);
  }
  EXPECT_EQ(Cours(Id(5)).Place, 4);
  // With state 1 kept, the imposed course refuses again.
  TOptionsPoser garder;
  garder.EtatsFilsRetenus = 1u << kEtatImpose;
  Evaluer(1);
  ContextePlacement().ValPlaces->Initialiser(0);
  ASSERT_TRUE(Poser(3, kEtatImpose, 10, s15, true));
  Evaluer(1);
  ContextePlacement().ValPlaces->Initialiser(0);
  EXPECT_FALSE(Poser(1, kEtatPose, 10, s15, false, garder));
}

TEST_F(PoserProgramme, UnGenantSurUneSemaineVerrouilleeRefuse) {
  Preparer();
  ContextePlanning().Parametres.DomaineVerrouillage[0] = 1 << 3;  // week 3
  Evaluer(1);
  ContextePlacement().ValPlaces->Initialiser(0);
  EXPECT_FALSE(Poser(1, kEtatPose, 4, s15));
  EXPECT_EQ(Cours(Id(2)).Etat, kEtatPose);
  ContextePlanning().Parametres.DomaineVerrouillage[0] = 0;
}

// A father with two unplaced children: each is placed on its own weeks,
// and the call answers False (the father itself unchanged).
TEST_F(PoserProgramme, UnPereAvecPlusieursFilsAPoserPlaceChacunSurSesSemaines) {
  const Semaines s12 = Semaines::De({1, 2}), s35 = Semaines::De({3, 4, 5});
  Preparer({SlotCours(kCoursPere, kEtatAPoser, s15, -1, 1, 0), SlotCours(kCoursFils, kEtatAPoser, s12, -1, 1, 0),
            SlotCours(kCoursFils, kEtatAPoser, s35, -1, 1, 0)},
           {{6, 0}},
           FichierTable(kTailleFormeRelationParenteCours,
                        {Cat({Entier(Id(5)), Entier(Id(6))}), Cat({Entier(Id(5)), Entier(Id(7))})}));
  Evaluer(5);
  const TArticleCours pere = Cours(Id(5));
  EXPECT_FALSE(Poser(5, kEtatPose, 2, s15));
  EXPECT_EQ(Cours(Id(6)).Etat, kEtatPose);
  EXPECT_EQ(Cours(Id(6)).Domaine, s12);
  EXPECT_EQ(Cours(Id(7)).Etat, kEtatPose);
  EXPECT_EQ(Cours(Id(7)).Domaine, s35);
  EXPECT_EQ(Cours(Id(7)).Place, 2);
  EXPECT_EQ(Cours(Id(5)).Place, pere.Place) << "the father's place is not written";
  EXPECT_EQ(Cours(Id(5)).Domaine, pere.Domaine);
}

// A mobile placed course moved onto weeks 2-3 (placed on 1-2, may take 1-5):
// the weeks handed to the split are its new weeks, the weeks it may still
// take and one week of those it leaves, of which 2 are placed now.
TEST_F(PoserProgramme, UnCoursMobileDeplaceDonneSesSemainesAuFractionnement) {
  const Semaines s12 = Semaines::De({1, 2});
  Preparer({SlotCours(kCoursSimple, kEtatPose, s12, 7, 2, 0, 2, 1, &s15)}, {{5, 0}});
  Evaluer(5);
  ASSERT_TRUE(Poser(5, kEtatPose, 0, Semaines::De({2, 3})));
  EXPECT_EQ(compactage.appels[1], "Fractionner 5 2");
  EXPECT_EQ(Cours(Id(5)).Domaine, Semaines::De({2, 3}));
  EXPECT_EQ(Cours(Id(5)).Place, 0);
}

// A split answered with two courses: the first is handled from then on and
// the result object receives both.
TEST_F(PoserProgramme, UnFractionnementRendSesDeuxCoursAuResultat) {
  Preparer();
  Evaluer(1);
  ASSERT_TRUE(Aller(1));
  compactage.premier = std::int32_t(ModuleCours()->NumeroCourant().Valeur);
  compactage.second = 77;
  TResultPoserCoursCourant resultat;
  ASSERT_TRUE(PoserCoursCourant(0, kEtatPose, 1, 0, s15, {}, Semaines::Tous(), &resultat, false));
  EXPECT_EQ(resultat.PremierCours, compactage.premier);
  EXPECT_EQ(resultat.SecondCours, 77);
  EXPECT_EQ(Cours(Id(1)).Place, 0);
}

TEST_F(PoserProgramme, LeCompactageReprendMemeApresUneException) {
  Preparer();
  Evaluer(1);
  compactage.lever = true;
  EXPECT_THROW(Poser(1, kEtatPose, 0, s15), std::runtime_error);
  EXPECT_EQ(compactage.appels, (std::vector<std::string>{"Suspendre", "Fractionner 5 5", "Reprendre"}));
}

}  // namespace
}  // namespace essai_placement
