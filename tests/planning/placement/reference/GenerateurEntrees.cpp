/*
 * Draws one evaluation input, and the options that go with it, from a seed through a Mersenne
 * Twister. GenererEntree fills the grid, then the evaluated course, then the resources with their
 * related courses, and hands the result to GenererSites, which adds the sites. The helpers share
 * the generator state held in Tirage, so the order of the draws is part of the result: a draw
 * added, removed or moved changes what follows it for the same seed.
 */
#include "GenerateurEntrees.h"

#include <algorithm>
#include <limits>
#include <random>

namespace reference {
namespace {

struct Tirage {
  std::mt19937 g;
  // Both bounds are included and b must not be below a, since b = a - 1 would give a modulus of 0.
  // Entre(2, 5) is 2 + g() % 4.
  int Entre(int a, int b) { return a + int(g() % std::uint32_t(b - a + 1)); }
  bool Un(int sur) { return g() % std::uint32_t(sur) == 0; }
  // Week w is bit w. The shapes are all weeks, one run such as weeks 10 to 14, about half the
  // weeks, and about three in four, as a bit is then missing only when both draws lack it.
  TMasqueSemaines Semaines() {
    switch (g() % 4) {
      case 0: return kToutesSemaines;
      case 1: {
        const int a = Entre(1, 52), b = std::min(52, a + Entre(0, 20));
        TMasqueSemaines m = 0;
        for (int w = a; w <= b; ++w) m |= TMasqueSemaines(1) << w;
        return m;
      }
      case 2: return ((TMasqueSemaines(g()) << 32) | g()) & kToutesSemaines;
      default: return (((TMasqueSemaines(g()) << 32) | g()) | ((TMasqueSemaines(g()) << 32) | g())) & kToutesSemaines;
    }
  }
};

TPlageEvaluation Plage(Tirage& t, const TGeometriePlacement& g) {
  TPlageEvaluation r;
  const int jour = t.Entre(0, g.NombreJours - 1);
  const int a = t.Entre(0, g.PlacesParJour - 1);
  r.Premiere = jour * g.PlacesParJour + a;
  // With 10 places a day the range runs up to 5 places past its start, or one time in six up to
  // 15, so it can spill into later days; the last place of the grid bounds it.
  r.Derniere = std::min(g.PlacesGrille - 1, r.Premiere + t.Entre(0, g.PlacesParJour / 2 + (t.Un(6) ? g.PlacesParJour : 0)));
  r.Genre = t.Un(3) ? 0 : 1;
  r.Semaines = t.Semaines();
  return r;
}

// relation and numero are the caller's counters, raised across all the resources of one input, so
// each call gets a new relation number. One time in 15 the course is the evaluated one, which the
// evaluation has to leave out.
TCoursLie CoursLie(Tirage& t, const TEntreeEvaluation& e, const bool* liees, int& relation, int& numero) {
  const TGeometriePlacement& g = e.Geometrie;
  TCoursLie c;
  c.Relation = ++relation;
  c.Cours = t.Un(15) ? e.Cours : ++numero;
  c.Parente = std::uint8_t(t.Un(8) ? 0 : t.Un(3) ? 1 : 2);
  c.FilsDuCoursEvalue = c.Parente == 1 && t.Un(3);
  static constexpr std::uint8_t kEtats[] = {0, 1, 2, 2, 2, 3, 4, 5};
  c.Etat = kEtats[t.g() % 8];
  c.Duree = t.Entre(1, std::max(1, std::min(4, g.PlacesParJour)));
  const int jour = t.Entre(0, g.NombreJours - 1);
  // The place is drawn so that the course ends within its day: with 10 places and a duration of 4,
  // it starts at 6 at the latest.
  c.Place = jour * g.PlacesParJour + t.Entre(0, g.PlacesParJour - c.Duree);
  c.Domaine = t.Semaines();
  c.SemainesRelation = t.Un(3) ? kToutesSemaines : t.Semaines();
  c.Matiere = t.Entre(1, 4);
  c.Protege = t.Un(5);
  c.MatiereLiee = liees[c.Matiere];
  return c;
}

std::vector<TSiteCours> SitesDeCours(Tirage& t, int sites, TMasqueSemaines semaines) {
  std::vector<TSiteCours> r;
  if (t.Un(3)) {
    r.push_back({t.Entre(1, sites), semaines, {}});
    return r;
  }
  // Two entries may name different sites in the same weeks, or the same site twice.
  for (int k = t.Entre(0, 2); k > 0; --k) r.push_back({t.Entre(1, sites), t.Un(2) ? semaines : t.Semaines(), {}});
  return r;
}

// Sites in use or not, their settings and travel records; the evaluated
// course's sites (its own, or its rooms', sometimes two in one week) and
// those of the other courses. Drawn apart, so that the other draws of a
// seed stay what they were before sites were drawn.
void GenererSites(std::uint32_t graine, TEntreeEvaluation& e) {
  Tirage t{std::mt19937(graine * 40503u + 11)};
  TSitesEvaluation& s = e.Sites;
  const TGeometriePlacement& g = e.Geometrie;
  s.Actifs = !t.Un(3);
  const int sites = t.Entre(1, 4);
  s.PausesActives = t.Un(2);
  // Pauses come out strictly increasing: after one at 4, the next is drawn from 5 up. The list
  // ends early once p passes the number of places in a day.
  for (int k = t.Entre(0, 3), p = 0; k > 0 && p <= g.PlacesParJour; --k) {
    p = t.Entre(p, g.PlacesParJour);
    s.Pauses.push_back(p);
    ++p;
  }
  s.MaxChangementsProfs = t.Entre(0, 3);
  s.MaxChangementsEleves = t.Entre(0, 3);
  s.PlacesParHeure = t.Entre(1, 4);
  // The working days: offsets from the first, some weekdays skipped.
  for (int j = 1, ecarts = 7 - g.NombreJours; j < 7; ++j) {
    // At most 7 - NombreJours weekdays are skipped, so a working day stays within six days of the
    // first. With 5 days and both skips drawn at once, the steps are 2, 2, 1, 1.
    const int saut = ecarts > 0 && t.Un(3) ? 1 : 0;
    ecarts -= saut;
    s.DecalageJour[std::size_t(j)] = s.DecalageJour[std::size_t(j - 1)] + 1 + saut;
  }
  static constexpr std::int32_t kInterdits[] = {-1, -2, -3, -6, -9, -16, -2147483647, -2147483646, -2147483645,
                                                std::numeric_limits<std::int32_t>::min()};
  for (int a = 1; a <= sites; ++a)
    for (int b = 1; b <= sites; ++b) {
      // Each direction is drawn by itself, and a pair may be left without a record; a site paired
      // with itself rarely gets one.
      if ((a == b && !t.Un(8)) || t.Un(4)) continue;
      const std::int32_t v = t.Un(3) ? kInterdits[t.g() % 10] : t.Entre(0, 150);
      s.Trajets.push_back({a, b, v});
    }
  if (t.Un(3)) {
    s.SitesCours.push_back({t.Entre(1, sites), e.Potentiel, {}});
  } else {
    std::int32_t relation = 8000;
    for (int k = t.Entre(0, 3); k > 0; --k) {
      const std::int32_t site = t.Entre(1, sites);
      const TUtilisateurSite u{7000 + k, ++relation, t.Un(2) ? kToutesSemaines : t.Semaines()};
      // Users of one site share a single entry whose weeks are the union of theirs.
      auto it = std::find_if(s.SitesCours.begin(), s.SitesCours.end(), [&](const TSiteCours& c) { return c.Site == site; });
      if (it == s.SitesCours.end()) {
        s.SitesCours.push_back({site, u.Semaines, {u}});
      } else {
        it->Semaines |= u.Semaines;
        it->Utilisateurs.push_back(u);
      }
    }
  }
  // Only the resources' own course lists receive sites here, not the courses of parts or of room
  // groups.
  for (TRessourceEvaluee& r : e.Ressources)
    for (TCoursLie& c : r.Cours) c.Sites = SitesDeCours(t, sites, c.Domaine);
}

}  // namespace

TEntreeEvaluation GenererEntree(std::uint32_t graine, const TailleGeneration& taille) {
  Tirage t{std::mt19937(graine)};
  TEntreeEvaluation e;
  TGeometriePlacement& g = e.Geometrie;
  g.NombreJours = t.Entre(1, taille.JoursMax);
  // The limits in taille must allow at least one day and two places, or Entre would get an empty
  // range.
  g.PlacesParJour = t.Entre(2, taille.PlacesParJourMax);
  g.PlacesGrille = g.NombreJours * g.PlacesParJour;
  g.PlaceDemiJournee = t.Entre(0, g.PlacesParJour);
  g.RegroupementAutourDP = t.Un(3);
  if (t.Un(3)) {
    g.ActivationDemiPension = true;
    g.DebutDemiPension = t.Entre(0, g.PlacesParJour - 1);
    // The end may equal the start, an empty break that the half-board check has to ignore.
    g.FinDemiPension = t.Entre(g.DebutDemiPension, g.PlacesParJour);
  }
  e.PremiereDate = 40000 + t.Entre(0, 6);
  e.EspacementMinimumProfesseur = t.Un(2) ? 0 : t.Entre(1, 3);
  e.EspacementMinimumClasse = t.Un(2) ? 0 : t.Entre(1, 3);
  e.DureeServiceDemiPension = t.Entre(0, 3);
  // One bit per genre: 29 is 16 + 8 + 4 + 1, so genres 0, 2, 3 and 4.
  e.GenresRessourcesDemiPension = 29;
  e.Cours = 1;
  e.Parente = std::uint8_t(t.Un(5) ? 0 : t.Un(4) ? 1 : 2);
  e.Duree = t.Un(20) ? g.PlacesParJour : t.Entre(1, std::min(4, g.PlacesParJour));
  e.Matiere = t.Entre(1, 4);
  e.Potentiel = t.Semaines();
  // The domain is kept inside the potential weeks.
  e.Domaine = e.Potentiel & t.Semaines();
  e.MaxHeuresJourMatiere = t.Un(2) ? 0 : t.Entre(1, 8);
  e.MaxHeuresHebdoMatiere = t.Un(2) ? 0 : t.Entre(1, 20);
  // The subjects related to the course's.
  bool liees[5] = {};
  // Indexed by subject 1 to 4, entry 0 unused; the course's own subject is not related to itself.
  for (int m = 1; m <= 4; ++m) liees[m] = m != e.Matiere && t.Un(3);
  for (int i = t.Entre(0, 3); i > 0; --i) e.PlagesCours.push_back(Plage(t, g));
  for (int i = t.Entre(0, 3); i > 0; --i) {
    // Some before the first date, some past the year.
    const double debut = e.PremiereDate + t.Entre(-10, 380);
    e.JoursFeries.push_back({debut, debut + t.Entre(0, 9)});
  }
  // Other courses are numbered from 101, clear of the evaluated course's 1.
  int relation = 0, numero = 100;
  const int ressources = t.Entre(0, taille.RessourcesMax);
  for (int i = 0; i < ressources; ++i) {
    TRessourceEvaluee r;
    r.Ressource = 1000 + i;
    r.Relation = 5000 + i;
    r.Genre = std::uint8_t(t.Entre(0, 5));
    r.NombreSalles = r.Genre == 5 && t.Un(2) ? t.Entre(2, 4) : 1;
    r.MaxHeuresJour = t.Un(2) ? 0 : t.Entre(1, 10);
    // One branch goes above 255, beyond what a byte can hold.
    r.MaxHeuresHebdo = t.Un(2) ? 0 : t.Un(6) ? t.Entre(256, 400) : t.Entre(1, 30);
    r.SemainesRelation = t.Un(2) ? kToutesSemaines : t.Semaines();
    for (int k = t.Entre(0, 3); k > 0; --k) r.Plages.push_back(Plage(t, g));
    for (int k = t.Entre(0, taille.CoursParRessourceMax); k > 0; --k) r.Cours.push_back(CoursLie(t, e, liees, relation, numero));
    // A relation reached twice (a room and its group).
    if (!r.Cours.empty() && t.Un(4)) r.Cours.push_back(r.Cours[t.g() % r.Cours.size()]);
    if (r.NombreSalles > 1)
      for (int k = t.Entre(0, 2); k > 0; --k) r.SallesPropres.push_back(t.Semaines());
    if (r.Genre == 3)
      for (int k = t.Entre(0, 4); k > 0; --k) {
        TCoursLie c = CoursLie(t, e, liees, relation, numero);
        // Half the courses of parts take the evaluated duration and some sit just past the grid,
        // so both sides of the evaluation's tests on duration and place are reached.
        if (t.Un(2)) c.Duree = e.Duree;
        if (t.Un(4)) c.Place = g.PlacesGrille;
        r.CoursParties.push_back(c);
      }
    if (r.Genre == 5 && r.NombreSalles == 1 && t.Un(2)) {
      TGroupeSallesEvaluation groupe;
      groupe.Ressource = 900 + i;
      groupe.NombreSalles = t.Entre(2, 3);
      for (int k = t.Entre(0, 2); k > 0; --k) groupe.SallesPropres.push_back(t.Semaines());
      for (int k = t.Entre(0, taille.CoursParRessourceMax); k > 0; --k) groupe.Cours.push_back(CoursLie(t, e, liees, relation, numero));
      r.Groupe = groupe;
    }
    e.Ressources.push_back(r);
  }
  // Must come after the resources are filled, as it writes into their courses and reads the
  // potential weeks.
  GenererSites(graine, e);
  return e;
}

TOptionsEvaluation GenererOptions(std::uint32_t graine, const TEntreeEvaluation& e) {
  Tirage t{std::mt19937(graine * 2654435761u + 7)};
  TOptionsEvaluation o;
  o.UtiliserSemaines = t.Un(3);
  // Imposed weeks may fall outside the potential ones; otherwise the weeks are a subset of them.
  o.Semaines = o.UtiliserSemaines ? t.Semaines() : e.Potentiel & (t.Un(2) ? kToutesSemaines : t.Semaines());
  o.Diagnostics = t.Un(2);
  o.EvaluerRessources = t.Un(2);
  o.IgnorerJoursFeries = t.Un(4);
  // Six bits, one for each state from 0 to 5.
  o.EtatsFilsRetenus = std::uint8_t(t.g() & 0x3F);
  if (t.Un(3))
    for (auto& p : o.Ponderations) p = t.Entre(-60, 60);
  return o;
}

}  // namespace reference
