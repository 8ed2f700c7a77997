// The constraint evaluation against the reference: seeded inputs of growing
// size, every option drawn, compared place by place and week by week with
// the diagnostics; then the edge cases of the constraints run on both.
#include <gtest/gtest.h>

#include "DeuxMoteurs.h"
#include "planning/placement/EvaluationContraintes.h"
#include "reference/GenerateurBase.h"
#include "reference/GenerateurEntrees.h"
#include "reference/ReferenceEvaluation.h"

namespace essai_placement {
namespace {

// Both evaluations of one input; the first difference, empty when none.
struct DeuxEvaluations {
  explicit DeuxEvaluations(const TEntreeEvaluation& e) : entree(e), m(e.Geometrie.PlacesGrille, 2, e.Geometrie) {}
  std::string Evaluer(const TOptionsEvaluation& o) {
    const std::uint32_t r1 = moteur.Evaluer(entree, o, m.moteur, &m.diag);
    const int r2 = reference::EvaluerContraintes(entree, o, m.ref, m.refDiag);
    if (int(r1) != r2) return "number of resources";
    if (!o.Diagnostics) {
      // Diagnostics off leave both lists as they were: compare them emptied.
      m.diag.Reinitialiser();
      m.refDiag.Reinitialiser();
    }
    return m.Ecart();
  }
  // The start places the engine forbids in week 1, in order.
  std::vector<std::uint32_t> InterditesSemaine1() const {
    std::vector<std::uint32_t> interdites;
    for (std::uint32_t p = 0; p < std::uint32_t(entree.Geometrie.PlacesGrille); ++p)
      if (m.moteur.MasqueInterdites(p) & Sem({1})) interdites.push_back(p);
    return interdites;
  }
  const TEntreeEvaluation& entree;
  DeuxMoteurs m;
  TEvaluateurContraintes moteur;
};

TEST(Evaluation, LeMoteurEvalueCommeLaReferenceSurDesEntreesGenerees) {
  for (std::uint32_t graine = 1; graine <= 1500; ++graine) {
    reference::TailleGeneration taille;
    taille.JoursMax = 1 + int(std::min<std::uint32_t>(6, graine / 100));
    taille.PlacesParJourMax = 2 + int(std::min<std::uint32_t>(18, graine / 40));
    taille.RessourcesMax = 1 + int(std::min<std::uint32_t>(6, graine / 150));
    taille.CoursParRessourceMax = 1 + int(std::min<std::uint32_t>(15, graine / 60));
    const TEntreeEvaluation e = reference::GenererEntree(graine, taille);
    DeuxEvaluations d(e);
    const std::string ecart = d.Evaluer(reference::GenererOptions(graine, e));
    ASSERT_TRUE(ecart.empty()) << "seed " << graine << " (" << e.Geometrie.NombreJours << " days of "
                               << e.Geometrie.PlacesParJour << " places, " << e.Ressources.size()
                               << " resources, course of " << e.Duree << "): " << ecart;
  }
}

// --- edge cases: a day of 10 places, one course, week 1

TEntreeEvaluation Base(int jours = 1, int ppj = 10, int duree = 1) {
  TEntreeEvaluation e;
  e.Geometrie = Geometrie(jours, ppj);
  e.Cours = 1;
  e.Duree = duree;
  e.Potentiel = kToutesSemaines;
  e.Domaine = 0;
  e.Matiere = 1;
  e.PremiereDate = 40000;
  return e;
}
TOptionsEvaluation Options(bool diagnostics = true) {
  TOptionsEvaluation o;
  o.Semaines = Sem({1});
  o.Diagnostics = diagnostics;
  return o;
}
TCoursLie Autre(int relation, int place, int duree, std::uint8_t etat = 2, int matiere = 1) {
  TCoursLie c;
  c.Relation = relation;
  c.Cours = 100 + relation;
  c.Etat = etat;
  c.Place = place;
  c.Duree = duree;
  c.Domaine = Sem({1});
  c.SemainesRelation = kToutesSemaines;
  c.Matiere = matiere;
  return c;
}
TRessourceEvaluee Ressource(std::uint8_t genre, std::vector<TCoursLie> cours) {
  TRessourceEvaluee r;
  r.Ressource = 50;
  r.Relation = 60;
  r.Genre = genre;
  r.SemainesRelation = kToutesSemaines;
  r.Cours = std::move(cours);
  return r;
}

struct CasContrainte {
  const char* nom;
  TEntreeEvaluation entree;
  TOptionsEvaluation options;
  // Start places expected forbidden in week 1 (all others allowed).
  std::vector<std::uint32_t> interdites;
  // A cause expected at a place, or cause 0 for none.
  std::uint32_t place;
  std::uint8_t cause;
};
void PrintTo(const CasContrainte& c, std::ostream* o) { *o << c.nom; }

class Contraintes : public ::testing::TestWithParam<CasContrainte> {};

TEST_P(Contraintes, LesDeuxMoteursInterdisentLesPlacesAttendues) {
  const CasContrainte& c = GetParam();
  DeuxEvaluations d(c.entree);
  EXPECT_EQ(d.Evaluer(c.options), "");
  EXPECT_EQ(d.InterditesSemaine1(), c.interdites);
  const std::uint32_t causes = d.m.diag.CausesPlace(c.place, Dom(Sem({1})));
  if (c.cause)
    EXPECT_TRUE(causes & (1u << c.cause)) << "causes " << causes;
  else
    EXPECT_EQ(causes, 0u);
}

// The places the 29 courses of 10 places of the case below take: those alone are forbidden.
std::vector<std::uint32_t> PlacesDesCoursAuDelaDe255() {
  std::vector<std::uint32_t> places;
  for (int i = 0; i < 29; ++i)
    for (int k = 0; k < 10; ++k) places.push_back(std::uint32_t((i % 7) * 144 + (i / 7) * 10 + 60 + k));
  std::sort(places.begin(), places.end());
  return places;
}

// Half-board from place 3 to 6 of a day of 10, a class, a service of L places.
TEntreeEvaluation DemiPension(int service, int duree, std::vector<TCoursLie> cours) {
  TEntreeEvaluation e = Base(1, 10, duree);
  e.Geometrie.ActivationDemiPension = true;
  e.Geometrie.DebutDemiPension = 3;
  e.Geometrie.FinDemiPension = 6;
  e.DureeServiceDemiPension = service;
  e.GenresRessourcesDemiPension = 29;
  e.Ressources.push_back(Ressource(2, std::move(cours)));
  return e;
}

TEntreeEvaluation Avec(TEntreeEvaluation e, std::function<void(TEntreeEvaluation&)> f) {
  f(e);
  return e;
}
TCoursLie Avec1(TCoursLie c, std::function<void(TCoursLie&)> f) {
  f(c);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Bords, Contraintes,
    ::testing::Values(
        CasContrainte{"UnCoursDUnePlaceNAPasDeFinDeJournee", Base(2, 5, 1), Options(), {}, 4, 0},
        CasContrainte{"UnCoursDUneJourneeNeCommenceQuEnDebutDeJour", Base(2, 5, 5), Options(),
                      {1, 2, 3, 4, 6, 7, 8, 9}, 4, kCauseFinDeJour},
        // Spacing 2 for teachers, courses at 0 and 9: a course at 2 or 7 would leave one
        // free place beside them.
        CasContrainte{"EspacementMinimumDesProfesseurs",
                      Avec(Base(), [](TEntreeEvaluation& e) {
                        e.EspacementMinimumProfesseur = 2;
                        e.Ressources.push_back(Ressource(0, {Autre(1, 0, 1), Autre(2, 9, 1)}));
                      }),
                      Options(), {0, 1, 2, 7, 8, 9}, 2, kCauseEspacement},
        // A room group of 2 rooms: two courses at a place leave it, three take it.
        CasContrainte{"GroupeDeDeuxSallesDeuxCoursLaissentLaPlace",
                      Avec(Base(), [](TEntreeEvaluation& e) {
                        TRessourceEvaluee r = Ressource(5, {Autre(1, 3, 1), Autre(2, 3, 1)});
                        r.NombreSalles = 2;
                        e.Ressources.push_back(r);
                      }),
                      Options(), {}, 3, 0},
        CasContrainte{"GroupeDeDeuxSallesTroisCoursPrennentLaPlace",
                      Avec(Base(), [](TEntreeEvaluation& e) {
                        TRessourceEvaluee r = Ressource(5, {Autre(1, 3, 1), Autre(2, 3, 1), Autre(3, 3, 1)});
                        r.NombreSalles = 2;
                        e.Ressources.push_back(r);
                      }),
                      Options(), {3}, 3, kCauseOccupation},
        // Subject at most 4 places a day; the class already has 3 of it that day.
        CasContrainte{"MaximumDeLaMatiereParJourCoursDeDeux",
                      Avec(Base(2, 10, 2), [](TEntreeEvaluation& e) {
                        e.MaxHeuresJourMatiere = 4;
                        e.Ressources.push_back(Ressource(2, {Autre(1, 0, 3)}));
                      }),
                      Options(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 19}, 5, kCauseMatiereJour},
        CasContrainte{"MaximumDeLaMatiereParJourCoursDUn",
                      Avec(Base(2, 10, 1), [](TEntreeEvaluation& e) {
                        e.MaxHeuresJourMatiere = 4;
                        e.Ressources.push_back(Ressource(2, {Autre(1, 0, 3)}));
                      }),
                      Options(), {0, 1, 2}, 5, 0},
        // Diagnostics off: the occupation records nothing.
        CasContrainte{"SansDiagnosticLOccupationNEnregistreRien",
                      Avec(Base(), [](TEntreeEvaluation& e) {
                        e.Ressources.push_back(Ressource(0, {Autre(1, 3, 1, 1)}));
                      }),
                      Options(false), {3}, 3, 0},
        CasContrainte{"UnCoursImposeEstLaCauseDeLOccupation",
                      Avec(Base(), [](TEntreeEvaluation& e) {
                        e.Ressources.push_back(Ressource(0, {Autre(1, 3, 1, 1)}));
                      }),
                      Options(), {3}, 3, kCauseOccupationImpose},
        // Holidays before the first date, or past week 52, are outside the year;
        // one on the first date's day 2 bans that day in week 1.
        CasContrainte{"JoursFeriesHorsDeLAnneeIgnores",
                      Avec(Base(7, 2, 1), [](TEntreeEvaluation& e) {
                        e.JoursFeries = {{39990, 39995}, {40000 + 364, 40000 + 370}, {40002, 40002}};
                      }),
                      Options(), {4, 5}, 4, kCauseJourFerie},
        // A course of 2 in the break of 3 places leaves a meal run of 2 only at its ends.
        CasContrainte{"DemiPensionSansRepasPossible", DemiPension(2, 2, {}), Options(), {3, 4, 9}, 3,
                      kCauseDemiPension},
        // Two courses sharing place 4: the stretch of the first does not hide the second,
        // so starting at 2 leaves no free place in the break.
        CasContrainte{"DemiPensionDeuxCoursQuiSeChevauchent", DemiPension(1, 2, {Autre(1, 2, 3), Autre(2, 4, 4)}),
                      Options(), {1, 2, 3, 4, 5, 6, 7, 9}, 2, kCauseDemiPension},
        // A weekly maximum of 300 places with 290 places taken elsewhere: the
        // counter holds it (a byte would wrap to 44 and block every place).
        CasContrainte{"UnMaximumAuDelaDe255NeBloquePasLaRessource",
                      Avec(Base(7, 144, 1), [](TEntreeEvaluation& e) {
                        TRessourceEvaluee r = Ressource(0, {});
                        r.MaxHeuresHebdo = 300;
                        for (int i = 0; i < 29; ++i) r.Cours.push_back(Autre(i + 1, (i % 7) * 144 + (i / 7) * 10 + 60, 10));
                        e.Ressources.push_back(r);
                      }),
                      Options(), PlacesDesCoursAuDelaDe255(), 0, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- site constraints: the evaluated course on site 1, a teacher whose
// other courses are on site 2; places of 30 minutes.

TTrajetEvaluation Trajet(std::int32_t de, std::int32_t vers, std::int32_t valeur) { return {de, vers, valeur}; }

TEntreeEvaluation AvecSites(TEntreeEvaluation e, std::vector<TTrajetEvaluation> trajets,
                            std::vector<TCoursLie> cours, std::uint8_t genre = 0) {
  e.Sites.Actifs = true;
  e.Sites.PlacesParHeure = 2;
  e.Sites.MaxChangementsProfs = e.Sites.MaxChangementsEleves = 9;
  e.Sites.Trajets = std::move(trajets);
  e.Sites.SitesCours = {{1, kToutesSemaines, {}}};
  for (TCoursLie& c : cours)
    if (c.Sites.empty()) c.Sites = {{2, kToutesSemaines, {}}};
  e.Ressources.push_back(Ressource(genre, std::move(cours)));
  return e;
}
TCoursLie SurSite(TCoursLie c, std::int32_t site) {
  c.Sites = {{site, kToutesSemaines, {}}};
  return c;
}

struct CasSite {
  const char* nom;
  TEntreeEvaluation entree;
  TOptionsEvaluation options;
  // Start places expected forbidden in week 1 (all others allowed).
  std::vector<std::uint32_t> interdites;
  std::uint32_t place;
  // A cause expected at the place, and one it must not hold there (0: none).
  std::uint8_t cause;
  std::uint8_t absente;
};
void PrintTo(const CasSite& c, std::ostream* o) { *o << c.nom; }

class Sites : public ::testing::TestWithParam<CasSite> {};

TEST_P(Sites, LesDeuxMoteursInterdisentLesPlacesAttendues) {
  const CasSite& c = GetParam();
  DeuxEvaluations d(c.entree);
  EXPECT_EQ(d.Evaluer(c.options), "");
  EXPECT_EQ(d.InterditesSemaine1(), c.interdites);
  const std::uint32_t causes = d.m.diag.CausesPlace(c.place, Dom(Sem({1})));
  if (c.cause) EXPECT_TRUE(causes & (1u << c.cause)) << "causes " << causes;
  if (c.absente) EXPECT_FALSE(causes & (1u << c.absente)) << "causes " << causes;
}

std::vector<std::uint32_t> Places(std::uint32_t premiere, std::uint32_t derniere) {
  std::vector<std::uint32_t> r;
  for (std::uint32_t p = premiere; p <= derniere; ++p) r.push_back(p);
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Bords, Sites,
    ::testing::Values(
        // Travel of 0 minutes: only the course itself takes its places.
        CasSite{"UnTrajetDeDureeNulleNInterditRien",
                AvecSites(Base(), {Trajet(1, 2, 0), Trajet(2, 1, 0)}, {Autre(1, 4, 2)}), Options(), {4, 5}, 3, 0,
                kCauseSiteTrajet},
        // 30 minutes to go (one place), an hour to come back (two).
        CasSite{"LeTrajetInterditAvantEtApresLeCours",
                AvecSites(Base(), {Trajet(1, 2, 30), Trajet(2, 1, 60)}, {Autre(1, 4, 2)}), Options(), Places(3, 7), 7,
                kCauseSiteTrajet, 0},
        CasSite{"UnTrajetPlusLongQueLeJourInterditJusquAuxBords",
                AvecSites(Base(), {Trajet(1, 2, 600), Trajet(2, 1, 600)}, {Autre(1, 4, 2)}), Options(), Places(0, 9), 0,
                kCauseSiteTrajet, 0},
        CasSite{"SansSitesEnServiceRienNEstInterdit",
                Avec(AvecSites(Base(), {Trajet(1, 2, 600), Trajet(2, 1, 600)}, {Autre(1, 4, 2)}),
                     [](TEntreeEvaluation& e) { e.Sites.Actifs = false; }),
                Options(), {4, 5}, 3, 0, kCauseSiteTrajet},
        // Only a room links the course to the other: rooms are not compared.
        CasSite{"UneSalleNEstPasComparee",
                AvecSites(Base(), {Trajet(1, 2, 600), Trajet(2, 1, 600)}, {Autre(1, 4, 2)}, 5), Options(), {4, 5}, 3, 0,
                kCauseSiteTrajet},
        // Pauses in force but none: the whole day apart from the course is
        // closed to another site; a pause at 7 opens the end of the day.
        CasSite{"PausesSansAucunePauseToutLeJourEstFerme",
                Avec(AvecSites(Base(), {Trajet(1, 2, 0), Trajet(2, 1, 0)}, {Autre(1, 4, 2)}),
                     [](TEntreeEvaluation& e) { e.Sites.PausesActives = true; }),
                Options(), Places(0, 9), 9, kCauseSitePause, 0},
        CasSite{"UnePauseOuvreLeChangementDeSite",
                Avec(AvecSites(Base(), {Trajet(1, 2, 0), Trajet(2, 1, 0)}, {Autre(1, 4, 2)}),
                     [](TEntreeEvaluation& e) {
                       e.Sites.PausesActives = true;
                       e.Sites.Pauses = {7};
                     }),
                Options(), Places(0, 6), 6, kCauseSitePause, 0},
        CasSite{"SansModePausesAucuneInterdictionDePause",
                Avec(AvecSites(Base(), {Trajet(1, 2, 0), Trajet(2, 1, 0)}, {Autre(1, 4, 2)}),
                     [](TEntreeEvaluation& e) { e.Sites.Pauses = {7}; }),
                Options(), {4, 5}, 3, 0, kCauseSitePause},
        // A travel forbidden for the day: only the rest of C's day; the next day is free.
        CasSite{"UnTrajetInterditUnJourNeFermeQueCeJour",
                AvecSites(Base(2, 10, 1), {Trajet(1, 2, -1)}, {Autre(1, 4, 2)}), Options(), Places(0, 5), 0,
                kCauseSiteTrajetInterdit, 0},
        // Two days, C on day 1 of three: the rest of its day after it and the next day.
        CasSite{"UnTrajetInterditDeuxJoursFermeLeLendemain",
                AvecSites(Base(3, 5, 1), {Trajet(2, 1, -2)}, {Autre(1, 7, 1)}), Options(), Places(7, 14), 12,
                kCauseSiteTrajetInterdit, 0},
        // Two weeks, C in weeks 1 and 2 on day 1, the course (two places)
        // before it: week 1 is closed for C of week 2, but the start places
        // that overlap C on its day are left to the occupation.
        CasSite{"LesSemainesVoisinesLaissentLesPlacesQuiChevauchentC",
                AvecSites(Base(3, 5, 2), {Trajet(1, 2, -2147483646)},
                          {Avec1(Autre(1, 7, 1), [](TCoursLie& c) { c.Domaine = Sem({1, 2}); })}),
                Options(), Places(0, 14), 6, kCauseOccupation, kCauseSiteTrajetInterdit},
        // At most 0 changes a day: any place next to another site's course;
        // at most 1: nothing but the course.
        CasSite{"AucunChangementPermisFermeLeJour",
                Avec(AvecSites(Base(), {}, {Autre(1, 2, 1)}),
                     [](TEntreeEvaluation& e) { e.Sites.MaxChangementsProfs = 0; }),
                Options(), Places(0, 9), 5, kCauseSiteChangements, 0},
        CasSite{"UnMaximumEgalAuCompteNInterditRien",
                Avec(AvecSites(Base(), {}, {Autre(1, 2, 1)}),
                     [](TEntreeEvaluation& e) { e.Sites.MaxChangementsProfs = 1; }),
                Options(), {2}, 5, 0, kCauseSiteChangements},
        // Between two courses of site 2, site 1 makes two changes.
        CasSite{"DeuxChangementsEntreDeuxCoursDUnAutreSite",
                Avec(AvecSites(Base(), {}, {Autre(1, 2, 1), Autre(2, 6, 1)}),
                     [](TEntreeEvaluation& e) { e.Sites.MaxChangementsProfs = 1; }),
                Options(), Places(2, 6), 4, kCauseSiteChangements, 0},
        CasSite{"UnCoursDuMemeSiteNeChangeRien",
                Avec(AvecSites(Base(), {Trajet(1, 1, 600)}, {SurSite(Autre(1, 2, 1), 1), SurSite(Autre(2, 6, 1), 1)}),
                     [](TEntreeEvaluation& e) { e.Sites.MaxChangementsProfs = 0; }),
                Options(), Places(0, 9), 4, kCauseSiteTrajet, kCauseSiteChangements},
        CasSite{"UnCoursPereNEstJamaisCompare",
                AvecSites(Base(), {Trajet(1, 2, 600), Trajet(2, 1, 600)},
                          {Avec1(Autre(1, 4, 2), [](TCoursLie& c) { c.Parente = 0; })}),
                Options(), {}, 0, 0, kCauseSiteTrajet},
        // The evaluated father: its child placed (state 2) is not compared,
        // an imposed one (state 1) is.
        CasSite{"UnFilsPoseDuCoursEvalueNEstPasCompare",
                Avec(AvecSites(Base(), {Trajet(1, 2, 600), Trajet(2, 1, 600)},
                               {Avec1(Autre(1, 4, 2), [](TCoursLie& c) { c.Parente = 1, c.FilsDuCoursEvalue = true; })}),
                     [](TEntreeEvaluation& e) { e.Parente = 0; }),
                Options(), {}, 0, 0, kCauseSiteTrajet},
        CasSite{"UnFilsImposeDuCoursEvalueEstCompare",
                Avec(AvecSites(Base(), {Trajet(1, 2, 600), Trajet(2, 1, 600)},
                               {Avec1(Autre(1, 4, 2, 1),
                                      [](TCoursLie& c) { c.Parente = 1, c.FilsDuCoursEvalue = true; })}),
                     [](TEntreeEvaluation& e) { e.Parente = 0; }),
                Options(), Places(0, 9), 0, kCauseSiteTrajet, 0},
        // Rooms on sites 1 and 2 in week 1: no place at all that week.
        CasSite{"UnCoursSurDeuxSitesALaFoisNePeutSePlacer",
                Avec(AvecSites(Base(), {}, {}),
                     [](TEntreeEvaluation& e) {
                       e.Sites.SitesCours = {{1, Sem({1, 2}), {{70, 80, Sem({1, 2})}}}, {2, Sem({1}), {{71, 81, Sem({1})}}}};
                     }),
                Options(), Places(0, 9), 0, kCauseSitesSimultanes, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace essai_placement

namespace essai_placement {
namespace {

// Whole generated bases: every course of each, evaluated and searched by
// both; three of four bases with sites.
TEST(Evaluation, ChaqueCoursDeBasesGenereesEstEvalueCommeParLaReference) {
  for (std::uint32_t graine = 1; graine <= 12; ++graine) {
    reference::TailleBase taille;
    taille.Jours = 1 + int(graine % 5);
    taille.PlacesParJour = 6 + int(graine % 4) * 4;
    taille.Classes = 2 + int(graine % 3);
    taille.CoursParClasse = 4 + int(graine % 5);
    taille.Professeurs = 3;
    taille.Salles = 8;
    taille.SallesParGroupe = 4;
    taille.Sites = int(graine % 4);
    const reference::ModeleBase base = reference::GenererBase(graine, taille);
    for (std::size_t c = 0; c < base.LesCours.size(); ++c) {
      const TEntreeEvaluation e = reference::EntreeDuCours(base, c);
      DeuxEvaluations d(e);
      TOptionsEvaluation o;
      o.Semaines = e.Potentiel;
      o.Diagnostics = (c + graine) % 2;
      o.EvaluerRessources = true;
      std::string ecart = d.Evaluer(o);
      if (ecart.empty()) {
        const int n = std::min(4, NombreSemainesMasque(e.Potentiel));
        const auto r = d.m.Chercher(e.Potentiel, n, {std::uint32_t(base.LesCours[c].Place)}, e.Duree, 0);
        ecart = DeuxMoteurs::EcartRecherche(r);
      }
      ASSERT_TRUE(ecart.empty()) << "seed " << graine << ", course " << c << ": " << ecart;
    }
  }
}

}  // namespace
}  // namespace essai_placement
