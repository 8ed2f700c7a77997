// The week tallies of a course (independent, father, child, in mobile
// split or not), the weeks a family shares, and the two questions the
// composition of a group asks of a component's courses and
// unavailabilities.
#include "planning/tables/RubriqueCours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OutilsFamillesCours.h"
#include "planning/tables/ComposantesGroupe.h"
#include "planning/tables/DisponibiliteRessource.h"

using namespace essai_cours;

namespace {

std::string Texte(const TypeRubriqueCours& r) {
  auto s = [](const Semaines& x) { return std::string(TMethodesDomaine::DomaineEnChaine(x)); };
  return "mobiles " + std::to_string(r.NombreCoursMobiles) + ", avec domaine " +
         std::to_string(r.NombreCoursAvecDomaine) + ", mobiles semaines " +
         std::to_string(r.NombreCoursMobilesSemaines) + ", min " + std::to_string(r.MinimumSemaines) + ", max " +
         std::to_string(r.MaximumSemaines) + ", reference " + std::to_string(r.NombreSemainesReference) +
         ", semaines mobile " + std::to_string(r.NombreSemainesMobile) + ", potentiel mobile " +
         s(r.PotentielMobile) + ", libres " + s(r.SemainesLibres) + ", potentiel propre " + s(r.PotentielPropre) +
         ", domaine " + s(r.DomaineCours) + ", possibles " + s(r.SemainesPossibles) + ", domaine propre " +
         s(r.DomainePropre) + ", potentiel reference " + s(r.PotentielReference);
}

struct CasRubrique {
  const char* nom;
  std::int32_t cours;
  // Changes of the family's courses before the tallies: (course, change).
  std::vector<std::pair<std::int32_t, std::function<void(TArticleCours&)>>> changements;
  TypeRubriqueCours attendue;
};
void PrintTo(const CasRubrique& c, std::ostream* os) { *os << c.nom; }

// The family of OutilsFamillesCours.h: father 102 (placed, weeks 1-5,
// potential 1-10), its children 204 (placed, weeks 1-2) and 306 (not
// placed, weeks 3-5), both of potential 1-10, and the independent course
// 408 (weeks and potential 1-5); each holds one week. Week 52 is locked.
class Rubriques : public FamillesCours, public ::testing::WithParamInterface<CasRubrique> {
 protected:
  Rubriques() {
    RemplirFamille();
    planning->Parametres.DomaineVerrouillage = {0, 0, 0, 0, 0, 0, 0x10};
  }
  void Changer(std::int32_t id, const std::function<void(TArticleCours&)>& changement) {
    ASSERT_TRUE(AllerAuCours(id));
    changement(cours->Article());
    ASSERT_TRUE(XiModifier(cours->Table()));
  }
};

TEST_P(Rubriques, LesDecomptesDuCoursCourant) {
  const CasRubrique& c = GetParam();
  for (const auto& [id, changement] : c.changements) Changer(id, changement);
  ASSERT_TRUE(AllerAuCours(c.cours));
  TypeRubriqueCours r;
  r.MaximumSemaines = 12345;  // cleared first
  CalculerRubriqueCours(*planning, r);
  EXPECT_EQ(Texte(r), Texte(c.attendue));
  EXPECT_EQ(CoursCourant(), c.cours);
}

TypeRubriqueCours R(std::int32_t mobiles, std::int32_t avecDomaine, std::int32_t min, std::int32_t max,
                    std::int32_t reference, std::int32_t semainesMobile, Semaines potentielMobile, Semaines libres,
                    Semaines potentielPropre, Semaines domaine, Semaines possibles, Semaines domainePropre,
                    Semaines potentielReference) {
  TypeRubriqueCours r;
  r.NombreCoursMobiles = r.NombreCoursMobilesSemaines = mobiles;
  r.NombreCoursAvecDomaine = avecDomaine;
  r.MinimumSemaines = min;
  r.MaximumSemaines = max;
  r.NombreSemainesReference = reference;
  r.NombreSemainesMobile = semainesMobile;
  r.PotentielMobile = potentielMobile;
  r.SemainesLibres = libres;
  r.PotentielPropre = potentielPropre;
  r.DomaineCours = domaine;
  r.SemainesPossibles = possibles;
  r.DomainePropre = domainePropre;
  r.PotentielReference = potentielReference;
  return r;
}

const Semaines kVide{};
const Semaines k151 = Suite(1, 51);
auto Mobile = [](TArticleCours& c) { c.Mobilite = 1; };
auto MobileFractionne = [](TArticleCours& c) {
  c.Mobilite = 1;
  c.Fractionnement = 2;
};

INSTANTIATE_TEST_SUITE_P(
    Cas, Rubriques,
    ::testing::Values(
        // Not mobile: no mobile count, one reference week, every unlocked
        // week free (it has no father).
        CasRubrique{"IndependantFixe", 408, {},
                    R(0, 1, 0, 0, 1, -1, kVide, k151, kVide, Suite(1, 5), k151, kVide, Suite(1, 5))},
        // A mobile father counts its children, its placed ones for the
        // weeks; its own potential weeks are those not all children share
        // (204 may hold weeks 1-8 only).
        CasRubrique{"PereMobile",
                    102,
                    {{102, Mobile}, {204, [](TArticleCours& c) { c.Potentiel = Suite(1, 8); }}},
                    R(2, 1, 1, 1, 1, 1, Suite(1, 10), Suite(6, 51), Semaines::De({9, 10}), Suite(1, 5), kVide,
                      Suite(1, 5), Suite(1, 10))},
        // A mobile child: its father's potential weeks bound it; the weeks
        // possible are its own and those of its potential its father lacks.
        CasRubrique{"FilsMobile",
                    204,
                    {{204, Mobile}},
                    R(1, 1, 2, 10, 1, 1, Suite(1, 10), Suite(6, 51), kVide, Suite(1, 2),
                      Semaines::De({1, 2, 6, 7, 8, 9, 10}), kVide, Suite(1, 10))},
        // In mobile split: bounded by 999 less its brothers' weeks.
        CasRubrique{"FilsEnFractionnementMobile",
                    204,
                    {{204, MobileFractionne}},
                    R(1, 1, 2, 998, 5, 1, Suite(1, 10), Suite(6, 51), kVide, Suite(1, 2), Suite(1, 10), kVide,
                      Suite(1, 10))},
        CasRubrique{"IndependantMobileSansSemaines",
                    408,
                    {{408, [](TArticleCours& c) {
                        c.Mobilite = 1;
                        c.Domaine = Semaines{};
                        c.Potentiel = Suite(40, 52);
                      }}},
                    R(1, 0, 1, 13, 1, 1, Suite(40, 52), k151, kVide, kVide, kVide, kVide, Suite(40, 51))}),
    [](const auto& info) { return std::string(info.param.nom); });

class SemainesDeFamille : public FamillesCours {};

TEST_F(SemainesDeFamille, UnPereDontLesFilsNePartagentAucuneSemaineNaRienEnCommun) {
  RemplirFamille();
  ASSERT_TRUE(AllerAuCours(PERE));
  Semaines s = Suite(40, 41);
  IntersectionSemainesFamille(*planning, 1, s);
  EXPECT_TRUE(s.EstVide());
  s = Suite(40, 41);
  IntersectionSemainesFamille(*planning, 2, s);
  EXPECT_TRUE(s == Suite(1, 10));
  IntersectionSemainesFamille(*planning, 3, s);
  EXPECT_TRUE(s == Suite(1, 10)) << "any other kind leaves the set";
  EXPECT_EQ(CoursCourant(), PERE);
}

// --- the composition of a group

// Course 204 (child, placed at place 0 in weeks 1-2) holds P and SG; the
// independent course 408 is made placed at place 0 in weeks 1-5 for C1.
class Composantes : public FamillesCours {
 protected:
  Composantes() {
    RemplirFamille();
    EXPECT_TRUE(AllerAuCours(SEUL));
    cours->Article().Etat = kEtatPose;
    EXPECT_TRUE(XiModifier(cours->Table()));
    EXPECT_TRUE(relations->AjouterRessourceAuCours(cours->Numero(TIdentifiant(SEUL)),
                                                   ressources->Numero(TIdentifiant(C1)), Suite(1, 5)));
    disponibilites = &InstallerModuleDisponibiliteRessource(*planning);
    Ouvrir(*disponibilites, essai_tables::Libre(kTailleFormeDisponibilite));
  }
  TNumeroArticle N(std::int32_t id) { return ressources->Numero(TIdentifiant(id)); }
  TModuleDisponibiliteRessource* disponibilites = nullptr;
};

// C1's course 408 and the teacher's course 204 share place 0 in weeks 1-2;
// a course both hold is no clash; another place, or other weeks, neither.
TEST_F(Composantes, UnCoursPlaceDeLaComposanteEnConflitAvecUnCoursDuGroupe) {
  EXPECT_FALSE(ComposanteSansConflitCours(*planning, N(C1), N(P)));
  EXPECT_TRUE(ComposanteSansConflitCours(*planning, N(P), N(P))) << "the same courses";
  ASSERT_TRUE(AllerAuCours(SEUL));
  cours->Article().Place = 1;
  ASSERT_TRUE(XiModifier(cours->Table()));
  EXPECT_TRUE(ComposanteSansConflitCours(*planning, N(C1), N(P)));
}

struct CasDisponibiliteComposante {
  const char* nom;
  std::uint8_t genre;
  std::int32_t premiere, derniere;
  Semaines semaines;
  bool disponible;
};
void PrintTo(const CasDisponibiliteComposante& c, std::ostream* os) { *os << c.nom; }

class DisponibiliteComposante : public Composantes,
                                public ::testing::WithParamInterface<CasDisponibiliteComposante> {};

// Only an unavailable range over the place of a placed course of the group,
// in weeks it holds it, makes the component unavailable for the group.
TEST_P(DisponibiliteComposante, SeulUnIndisponibleSurUnCoursPlaceDuGroupeCompte) {
  const CasDisponibiliteComposante& c = GetParam();
  ASSERT_TRUE(disponibilites->AjouterIndisponibilite(N(C1), c.premiere, c.derniere, c.semaines, c.genre));
  EXPECT_EQ(ComposanteDisponiblePourCoursGroupe(*planning, N(C1), N(P)), c.disponible);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DisponibiliteComposante,
    ::testing::Values(
        CasDisponibiliteComposante{"SurLaPlaceDansLesSemaines", GI_Indisponible, 0, 3, Semaines::De({2}), false},
        CasDisponibiliteComposante{"DansDAutresSemaines", GI_Indisponible, 0, 3, Semaines::De({3}), true},
        CasDisponibiliteComposante{"AUneAutrePlace", GI_Indisponible, 1, 3, Semaines::De({1, 2}), true},
        CasDisponibiliteComposante{"SeulementIndesirable", GI_Indesirable, 0, 3, Semaines::De({1, 2}), true}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
