// The weeks in which a resource is free for a course, on small fixtures
// laid into a real base: the edge cases as one table (a course not placed,
// other courses meeting or touching its places, unavailable places, a
// provisional course, a father, the margins of a room group, a room of a
// full group), a father's children, the sorting of a list of courses, and a
// differential against a plain walk of the records on generated fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "BasePeriodes.h"
#include "planning/placement/SemainesLibres.h"

namespace essai_periodes {
namespace {

struct CasLibres {
  std::string nom;
  // Lays what the case needs around the course K (placed at 4-5, weeks 1
  // to 10, unless the case lays K itself).
  std::function<void(BasePeriodes&)> preparer;
  // The resource asked about.
  TNumeroArticle BasePeriodes::*ressource;
  Semaines semaines;
  std::int32_t marge;
  bool avecIndisponibilites;
  Semaines attendu;
};

void PrintTo(const CasLibres& c, std::ostream* os) { *os << c.nom; }

class Libres : public BasePeriodes, public ::testing::WithParamInterface<CasLibres> {};

void KPlace(BasePeriodes& b) { b.K = BasePeriodes::Cours({}); }
// Another placed course of r at that place, those weeks.
void Autre(TNumeroArticle r, std::int32_t place, const Semaines& semaines, ChampsCours f = {}) {
  f.place = place;
  f.duree = 1;
  f.domaine = semaines;
  BasePeriodes::Relation(BasePeriodes::Cours(f), r, semaines);
}

TEST_P(Libres, RendLesSemainesOuLaRessourceEstLibre) {
  const CasLibres& c = GetParam();
  c.preparer(*this);
  Courants(K, this->*c.ressource);
  EXPECT_EQ(SemainesLibresCoursCourant(c.avecIndisponibilites, c.semaines, c.marge), c.attendu)
      << TMethodesDomaine::DomaineEnChaine(SemainesLibresCoursCourant(c.avecIndisponibilites, c.semaines, c.marge));
  EXPECT_EQ(ModuleCours()->NumeroCourant(), K) << "the course stays current";
  EXPECT_EQ(ModuleRessource()->NumeroCourant(), this->*c.ressource) << "the resource stays current";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Libres,
    ::testing::Values(
        // Not placed: W less the weeks the resource (or a part of the
        // class) already takes in the course.
        CasLibres{"CoursNonPlace",
                  [](BasePeriodes& b) {
                    b.K = BasePeriodes::Cours({.etat = 3, .place = -1});
                    BasePeriodes::Relation(b.K, b.P, Suite(1, 3));
                    Autre(b.P, 4, Suite(1, 10));
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(4, 10)},
        // Placed: a week of its weeks taken by another placed course over
        // its places is lost; weeks outside its weeks stay free.
        CasLibres{"AutreCoursSurSesPlaces",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.P, 5, Suite(2, 3));
                    Autre(b.P, 4, Suite(11, 12));
                  },
                  &BasePeriodes::P, Suite(1, 12), 1, true, Suite(1, 12).Moins(Suite(2, 3))},
        CasLibres{"CoursQuiSeTouchent",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.P, 6, Suite(1, 10));
                    Autre(b.P, 3, Suite(1, 10));
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(1, 10)},
        CasLibres{"CoursProvisoire",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.P, 4, Suite(1, 10), {.provisoire = 1});
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(1, 10)},
        CasLibres{"CoursPere",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.P, 4, Suite(1, 10), {.parente = kCoursPere});
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(1, 10)},
        CasLibres{"CoursNonPlaceAilleurs",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.P, 4, Suite(1, 10), {.etat = 3});
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(1, 10)},
        CasLibres{"PlaceIndisponible",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    BasePeriodes::Indisponible(b.P, 5, 5, Suite(7, 8));
                    BasePeriodes::Indisponible(b.P, 6, 6, Suite(1, 2));
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(1, 10).Moins(Suite(7, 8))},
        CasLibres{"IndisponibiliteNonDemandee",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    BasePeriodes::Indisponible(b.P, 5, 5, Suite(7, 8));
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, false, Suite(1, 10)},
        // Margin 0: its own relation with the course is not counted
        // against it; margin 1 counts its presence as taken.
        CasLibres{"MargeZeroEpargneSaPropreRelation",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    BasePeriodes::Relation(b.K, b.P, Suite(1, 10));
                  },
                  &BasePeriodes::P, Suite(1, 10), 0, true, Suite(1, 10)},
        CasLibres{"MargeUnCompteSaPresence",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    BasePeriodes::Relation(b.K, b.P, Suite(1, 4));
                  },
                  &BasePeriodes::P, Suite(1, 10), 1, true, Suite(5, 10)},
        // A room group of 3 the course does not use: three rooms in use at
        // its place in week 5 take the week, two leave one over.
        CasLibres{"GroupeDeSallesPleinMargeUn",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.G, 4, Semaines::De({5, 6}));
                    Autre(b.G, 4, Semaines::De({5, 6}));
                    Autre(b.R1, 4, Semaines::De({5}));
                    Autre(b.R3, 4, Semaines::De({7}));
                  },
                  &BasePeriodes::G, Suite(1, 10), 1, true, Suite(1, 10).Moins(Semaines::De({5}))},
        CasLibres{"GroupeDeSallesPleinMargeZero",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.G, 4, Semaines::De({5, 6}));
                    Autre(b.G, 4, Semaines::De({5, 6}));
                    Autre(b.R1, 4, Semaines::De({5}));
                    Autre(b.R2, 4, Semaines::De({5}));
                  },
                  &BasePeriodes::G, Suite(1, 10), 0, true, Suite(1, 10).Moins(Semaines::De({5}))},
        // Margin 2 with two copies of the group in the course in every
        // week: no week.
        CasLibres{"MargeDeuxAvecDeuxCopies",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    BasePeriodes::Relation(b.K, b.G, Suite(1, 10));
                    BasePeriodes::Relation(b.K, b.G, Suite(1, 10));
                  },
                  &BasePeriodes::G, Suite(1, 10), 2, true, Semaines{}},
        // A room of a full group: its group's weeks are its own.
        CasLibres{"SalleDUnGroupePlein",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.G, 4, Semaines::De({3}));
                    Autre(b.G, 4, Semaines::De({3}));
                    Autre(b.R2, 4, Semaines::De({3, 9}));
                  },
                  &BasePeriodes::R1, Suite(1, 10), 1, true, Suite(1, 10).Moins(Semaines::De({3}))},
        CasLibres{"SalleSeuleOccupeeAilleurs",
                  [](BasePeriodes& b) {
                    KPlace(b);
                    Autre(b.S, 5, Semaines::De({4}));
                  },
                  &BasePeriodes::S, Suite(1, 10), 1, true, Suite(1, 10).Moins(Semaines::De({4}))},
        // A father with two children placed in different weeks: a week of
        // one child's weeks is free when that child finds it free; another
        // course of the resource outside a child's weeks does not take it.
        CasLibres{"PereDeDeuxFils",
                  [](BasePeriodes& b) {
                    b.K = BasePeriodes::Cours({.parente = kCoursPere, .domaine = Suite(1, 12)});
                    const TNumeroArticle f1 = BasePeriodes::Cours({.parente = kCoursFils, .domaine = Suite(1, 5)});
                    const TNumeroArticle f2 =
                        BasePeriodes::Cours({.parente = kCoursFils, .domaine = Suite(6, 10), .place = 8});
                    BasePeriodes::Famille(b.K, f1);
                    BasePeriodes::Famille(b.K, f2);
                    Autre(b.P, 4, Semaines::De({2, 7, 11}));  // meets f1 in week 2
                    Autre(b.P, 8, Semaines::De({3, 8, 12}));  // meets f2 in week 8
                  },
                  &BasePeriodes::P, Suite(1, 12), 1, true, Suite(1, 12).Moins(Semaines::De({2, 8}))}),
    [](const ::testing::TestParamInfo<CasLibres>& i) { return i.param.nom; });

// The weeks a class takes in a course through one of its parts count as
// its presence; a group's presence is its own.
TEST_F(BasePeriodes, LaPresenceDUneClasseComprendSesParties) {
  K = Cours({});
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle partie = r.CreerRessource(GR_PartieNommee, "P1", "Groupe 1");
  ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(C, partie).Valeur, 0u);
  Relation(K, C, Suite(1, 2));
  Relation(K, partie, Suite(5, 6));
  Courants(K, C);
  EXPECT_EQ(SemainesPresenceRessourceCours(), UnionSemaines(Suite(1, 2), Suite(5, 6)));
  Courants(K, partie);
  Semaines x = Semaines::De({9});
  CumulerSemainesRessourceCours(x);
  EXPECT_EQ(x, UnionSemaines(Suite(5, 6), Semaines::De({9})));
  // A room group's presence is counted by its copies, never as a resource.
  Relation(K, G, Suite(1, 3));
  Courants(K, G);
  EXPECT_EQ(SemainesPresenceRessourceCours(), Semaines{});
  EXPECT_EQ(MaxExemplairesGroupeCoursCourant(G, Suite(1, 10)), 1);
  Relation(K, R1, Suite(3, 4));
  EXPECT_EQ(MaxExemplairesGroupeCoursCourant(G, Suite(1, 10)), 2);
  EXPECT_EQ(MaxExemplairesGroupeCoursCourant(G, Suite(4, 10)), 1);
}

// A listed father gives way to its children, each examined and sorted: the
// second list has the courses where P is absent from the reference weeks
// and free on all of them, the first those where it could take only some,
// or holds some and could take more; a course P already holds wholly is
// only examined; a course missing h is dropped.
TEST_F(BasePeriodes, UneListeDeCoursSeRangeDansSesDeuxListes) {
  const TNumeroArticle libre = Cours({.domaine = Suite(1, 4), .place = 2});
  const TNumeroArticle partiel = Cours({.domaine = Suite(1, 4), .place = 6});
  Autre(P, 6, Semaines::De({2}));
  const TNumeroArticle tenu = Cours({.domaine = Suite(1, 4), .place = 10});
  Relation(tenu, P, Suite(1, 4));
  const TNumeroArticle pere = Cours({.parente = kCoursPere, .domaine = Suite(1, 8), .place = -1});
  const TNumeroArticle f1 = Cours({.parente = kCoursFils, .domaine = Suite(1, 4), .place = 12});
  const TNumeroArticle f2 = Cours({.parente = kCoursFils, .domaine = Suite(5, 8), .place = 14});
  Famille(pere, f1);
  Famille(pere, f2);
  for (TNumeroArticle c : {libre, partiel, tenu, f1, f2}) Relation(c, C, c == f2 ? Suite(5, 8) : Suite(1, 4));
  Autre(P, 14, Semaines::De({7}));
  const TNumeroArticle inconnu(987654);

  ASSERT_TRUE(ModuleRessource()->AllerARessource(P));
  std::vector<TNumeroArticle> examines, seconde, premiere;
  Semaines f{};
  TRelationsIgnorees ignorees;
  SemainesLibresListeCours({inconnu, libre, partiel, tenu, pere}, C, Suite(1, 8), false, true, false, examines, seconde,
                           premiere, f, &ignorees);
  auto tries = [](std::vector<TNumeroArticle> v) {
    std::sort(v.begin(), v.end(), [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
    return v;
  };
  EXPECT_EQ(examines, tries({libre, partiel, tenu, f1, f2}));
  EXPECT_EQ(seconde, tries({libre, f1}));
  EXPECT_EQ(premiere, tries({partiel, f2}));
  EXPECT_EQ(f, Suite(1, 8).Moins(Semaines::De({7}))) << "the union of what each course found free";
  EXPECT_EQ(ignorees.size(), 2u) << "C's relations with the children of the last listed course";
  EXPECT_EQ(ModuleRessource()->NumeroCourant(), P);

  // Intersected: the weeks free in every course examined.
  SemainesLibresListeCours({libre, partiel}, C, Suite(1, 8), true, true, false, examines, seconde, premiere, f);
  EXPECT_EQ(f, Suite(1, 4).Moins(Semaines::De({2})));
  // With h = P, the courses P is not in are dropped.
  SemainesLibresListeCours({libre, tenu}, P, Suite(1, 8), false, true, false, examines, seconde, premiere, f);
  EXPECT_EQ(examines, (std::vector<TNumeroArticle>{tenu}));
}

// Differential: on generated fixtures (teachers, single rooms, a room group
// and its rooms; placed, unplaced, provisional and father courses of every
// length; unavailable places), the free weeks equal a plain walk of the
// records: for each week of W, whether the resource's other courses or
// unavailabilities take a place of K that week, or, for the group, whether
// its rooms in use there leave the margin.
TEST_F(BasePeriodes, LesSemainesLibresSontCellesDUneMarcheSimpleDesArticles) {
  std::mt19937 alea(20261218);
  const TNumeroArticle ressourcesEssai[] = {P, P2, S, G, R1, R2};
  const std::int32_t places = ContextePlanning().Grille.PlacesGrille;
  struct Occupation {
    TNumeroArticle ressource;
    std::int32_t place, duree;
    Semaines semaines;
  };
  std::vector<Occupation> occupations;
  auto semainesAuHasard = [&](int densite) {
    Semaines s{};
    for (int i = 1; i <= 52; ++i)
      if (int(alea() % 10) < densite) s.Inclure(i);
    return s;
  };
  for (int k = 0; k < 60; ++k) {
    ChampsCours f;
    f.place = std::int32_t(alea() % std::uint32_t(places - 3));
    f.duree = std::int32_t(1 + alea() % 3);
    f.domaine = semainesAuHasard(4);
    const std::uint32_t sorte = alea() % 10;
    if (sorte == 0) f.etat = 3, f.place = -1;
    if (sorte == 1) f.provisoire = 1;
    if (sorte == 2) f.parente = kCoursPere;
    const TNumeroArticle c = Cours(f);
    const TNumeroArticle r = ressourcesEssai[alea() % 6];
    const Semaines rel = semainesAuHasard(7);
    Relation(c, r, rel);
    if (sorte > 2) occupations.push_back({r, f.place, f.duree, InterSemaines(f.domaine, rel)});
  }
  for (int k = 0; k < 6; ++k) {
    const TNumeroArticle r = ressourcesEssai[alea() % 3];
    const std::int32_t p = std::int32_t(alea() % std::uint32_t(places - 1));
    Indisponible(r, p, p, semainesAuHasard(3));
  }
  for (int essai = 0; essai < 40; ++essai) {
    SCOPED_TRACE(essai);
    ChampsCours f;
    f.place = std::int32_t(alea() % std::uint32_t(places - 3));
    f.duree = std::int32_t(1 + alea() % 3);
    f.domaine = semainesAuHasard(6);
    K = Cours(f);
    const TNumeroArticle r = ressourcesEssai[alea() % 6];
    const Semaines w = semainesAuHasard(8);
    const std::int32_t marge = std::int32_t(alea() % 2);
    Courants(K, r);
    const Semaines obtenu = SemainesLibresCoursCourant(true, w, marge);
    const TNumeroArticle groupe = r == G || r == R1 || r == R2 ? G : TNumeroArticle();
    Semaines attendu{};
    for (int i = 1; i <= 52; ++i) {
      if (!w.Contient(i)) continue;
      bool libre = true;
      const bool dansSesSemaines = f.domaine.Contient(i);
      for (std::int32_t j = f.place; j < f.place + f.duree && libre; ++j) {
        std::int32_t salles = 0;
        bool prise = false;
        for (const Occupation& o : occupations) {
          if (!o.semaines.Contient(i) || j < o.place || j >= o.place + o.duree) continue;
          if (o.ressource == r && r != G) prise = true;
          if (o.ressource == G || o.ressource == R1 || o.ressource == R2) ++salles;
        }
        bool indispo = false;
        for (const TPlageIndisponibilite& x : ModuleDisponibiliteRessource()->Plages(r, GI_Indisponible))
          if (x.Premiere <= j && j <= x.Derniere && x.Semaines.Contient(i)) indispo = true;
        // A resource's own courses and unavailable places take only the
        // course's weeks; a room group's rooms in use at its places take
        // any asked week.
        if (dansSesSemaines && (prise || indispo)) libre = false;
        if (groupe.Valeur != 0 && salles > (marge > 0 ? 3 - marge : 3)) libre = false;
      }
      if (libre) attendu.Inclure(i);
    }
    EXPECT_EQ(obtenu, attendu) << "resource " << r.Valeur << " margin " << marge << ": got "
                               << TMethodesDomaine::DomaineEnChaine(obtenu) << " expected "
                               << TMethodesDomaine::DomaineEnChaine(attendu);
    // K goes: the next trial asks about a new course.
    ASSERT_TRUE(ModuleCours()->AllerACours(K));
    ASSERT_TRUE(XiSupprimer(ModuleCours()->Table()));
  }
}

}  // namespace
}  // namespace essai_periodes
