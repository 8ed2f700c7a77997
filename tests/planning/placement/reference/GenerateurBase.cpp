/*
 * Draws a random but repeatable timetable base from a seed and a size, then turns one course of
 * that base into the input of an evaluation. GenererBase builds resources first, then courses and
 * the relations joining them, then the optional parts, sites and families, each step relying on
 * the indexes laid down before it. EntreeDuCours only reads the finished base: it follows the
 * course's relations to their resources, and from there the relations of those resources to the
 * other courses. In the base, courses, resources and relations are known by their index from 0; in
 * the entry they are numbered from 1.
 */
#include "GenerateurBase.h"

#include <algorithm>
#include <random>
#include <utility>

namespace reference {
namespace {

// One generator feeds these draws, so the base depends on their number and order: a draw added or
// removed in the middle changes what is drawn after it for the same seed.
struct Tirage {
  std::mt19937 g;
  // Both ends are included: Entre(2, 4) is 2 plus a remainder by 3, so 2, 3 or 4. b must not be
  // below a, since b = a - 1 would divide by zero.
  int Entre(int a, int b) { return a + int(g() % std::uint32_t(b - a + 1)); }
  // True about once in sur draws; sur must not be 0.
  bool Un(int sur) { return g() % std::uint32_t(sur) == 0; }
  // Week w is bit w, so weeks 1 to 52 leave bit 0 clear; a greater than b gives an empty set.
  TMasqueSemaines Suite(int a, int b) {
    TMasqueSemaines m = 0;
    for (int w = a; w <= b; ++w) m |= TMasqueSemaines(1) << w;
    return m;
  }
  // The whole year half the time, else one half of it, so that two courses on the same places may
  // still share no week.
  TMasqueSemaines Semaines() {
    switch (g() % 4) {
      case 0: case 1: return kToutesSemaines;
      case 2: return Suite(1, 26);
      default: return Suite(27, 52);
    }
  }
};

// A range never runs over into the next day: its end is cut at the last place of its day. With 20
// places per day, day 1 and start 18 give a first place of 38; a drawn length of 4 would end at 42
// and is cut to 39.
TPlageEvaluation Plage(Tirage& t, const TGeometriePlacement& g) {
  TPlageEvaluation r;
  const int jour = t.Entre(0, g.NombreJours - 1), debut = t.Entre(0, g.PlacesParJour - 1);
  r.Premiere = jour * g.PlacesParJour + debut;
  r.Derniere = std::min(jour * g.PlacesParJour + g.PlacesParJour - 1, r.Premiere + t.Entre(0, g.PlacesParJour / 4));
  r.Genre = t.Un(3) ? 0 : 1;
  r.Semaines = t.Semaines();
  return r;
}

// Keeps the first range of Genre 0 and the first of another Genre, in their order. The exchange
// returns the flag as it was, false at the first meeting, so that range stays and later ones go:
// genres 1, 0, 1 become 1, 0.
void UnParGenre(std::vector<TPlageEvaluation>& plages) {
  bool vu[2] = {};
  std::erase_if(plages, [&](const TPlageEvaluation& p) {
    const int k = p.Genre ? 1 : 0;
    return std::exchange(vu[k], true);
  });
}

}  // namespace

// The same seed and size give the same base. A day needs at least 4 places, the longest course,
// and there must be at least one teacher and one room, because courses pick theirs by a remainder
// on the list sizes.
ModeleBase GenererBase(std::uint32_t graine, const TailleBase& taille) {
  Tirage t{std::mt19937(graine)};
  ModeleBase b;
  TGeometriePlacement& g = b.Geometrie;
  g.NombreJours = taille.Jours;
  g.PlacesParJour = taille.PlacesParJour;
  g.PlacesGrille = g.NombreJours * g.PlacesParJour;
  g.PlaceDemiJournee = g.PlacesParJour / 2;
  g.ActivationDemiPension = true;
  // With 20 places per day the window runs from 8 to 10 and the service lasts 1. The lower bounds
  // of 1 keep both from vanishing on short days.
  g.DebutDemiPension = g.PlacesParJour * 2 / 5;
  g.FinDemiPension = g.DebutDemiPension + std::max(1, g.PlacesParJour / 10);
  b.ServiceDemiPension = std::max(1, g.PlacesParJour / 20);
  b.EspacementProfesseur = t.Un(2) ? 1 : 0;
  for (int i = 0; i < 5; ++i) {
    const double d = b.PremiereDate + t.Entre(0, 360);
    b.JoursFeries.push_back({d, d + t.Entre(0, 6)});
  }
  // Entry 0 is there so that subjects, drawn from 1 to 20, index the list directly.
  for (int m = 0; m <= 20; ++m) b.MaximaMatieres.emplace_back(t.Un(2) ? t.Entre(2, 8) : 0, t.Un(2) ? t.Entre(4, 300) : 0);
  // Returns an index and not a reference, because the next push_back may move the resources in
  // memory.
  auto ressource = [&](std::uint8_t genre) {
    ModeleBase::Ressource r;
    r.Genre = genre;
    r.MaxJour = t.Un(3) ? t.Entre(4, 16) : 0;
    r.MaxHebdo = t.Un(3) ? t.Entre(20, 400) : 0;
    for (int k = t.Entre(0, 3); k > 0; --k) r.Plages.push_back(Plage(t, g));
    if (taille.PourFichiers) UnParGenre(r.Plages);
    b.Ressources.push_back(r);
    return std::int32_t(b.Ressources.size() - 1);
  };
  std::vector<std::int32_t> classes, professeurs, salles, groupes;
  for (int i = 0; i < taille.Classes; ++i) {
    const std::int32_t c = ressource(2);
    classes.push_back(c);
    if (!taille.PourFichiers)
      for (int p = 0; p < 2; ++p) b.Ressources[std::size_t(ressource(3))].Classe = c;
  }
  for (int i = 0; i < taille.Professeurs; ++i) professeurs.push_back(ressource(0));
  for (int i = 0; i < taille.Salles; ++i) {
    // A group is created just before its first room, so its index is lower than those of its
    // rooms; the drawing of sites relies on this. With 5 rooms in groups of 2, groups come before
    // rooms 0, 2 and 4.
    if (i % taille.SallesParGroupe == 0) {
      const std::int32_t gr = ressource(5);
      b.Ressources[std::size_t(gr)].NombreSalles = taille.SallesParGroupe;
      groupes.push_back(gr);
    }
    const std::int32_t s = ressource(5);
    b.Ressources[std::size_t(s)].Groupe = groupes.back();
    salles.push_back(s);
  }
  // Sized once the resources exist, since relier writes into the list of its resource by index.
  b.RelationsRessource.resize(b.Ressources.size());
  // Records the relation and its index under the resource; the lists by course are built at the
  // end.
  auto relier = [&](std::int32_t cours, std::int32_t r, TMasqueSemaines semaines) {
    b.Relations.push_back({cours, r, semaines});
    b.RelationsRessource[std::size_t(r)].push_back(std::int32_t(b.Relations.size() - 1));
  };
  for (std::int32_t classe : classes)
    for (int k = 0; k < taille.CoursParClasse; ++k) {
      ModeleBase::Cours c;
      c.Duree = t.Entre(2, 4);
      c.Matiere = t.Entre(1, 20);
      c.Potentiel = t.Semaines();
      // One course in eight gets state 3; of the others one in ten gets state 1 and the rest state
      // 2. State 3 goes with an empty Domaine and the place PlacesGrille, one past the last of the
      // grid.
      c.Etat = t.Un(8) ? 3 : t.Un(10) ? 1 : 2;
      c.Domaine = c.Etat == 3 ? 0 : c.Potentiel;
      const int jour = t.Entre(0, g.NombreJours - 1);
      // The start leaves room for the whole course in its day: with 20 places and a duration of 3
      // it is at most 17, covering 17 to 19. Nothing keeps courses of one resource apart, so they
      // may overlap.
      c.Place = c.Etat == 3 ? g.PlacesGrille : jour * g.PlacesParJour + t.Entre(0, g.PlacesParJour - c.Duree);
      c.Protege = t.Un(20);
      if (t.Un(4)) c.Plages.push_back(Plage(t, g));
      b.LesCours.push_back(c);
      // Courses are added class by class, so those of class i start at i * CoursParClasse; the
      // families below count on it.
      const std::int32_t n = std::int32_t(b.LesCours.size() - 1);
      relier(n, classe, c.Potentiel);
      relier(n, professeurs[t.g() % professeurs.size()], c.Potentiel);
      relier(n, t.Un(5) ? groupes[t.g() % groupes.size()] : salles[t.g() % salles.size()], c.Potentiel);
    }
  if (taille.Parties) {
    // Drawn apart, so that a base without parts stays what it was.
    Tirage u{std::mt19937(graine * 104729u + 11)};
    for (std::int32_t classe : classes) {
      std::int32_t parties[3];
      for (std::size_t k = 0; k < 3; ++k) {
        std::int32_t& p = parties[k];
        ModeleBase::Ressource r;
        // Two parts of Genre 3 and one of Genre 4 per class, added at the end so that the existing
        // indexes stay valid.
        r.Genre = k < 2 ? 3 : 4;
        r.Classe = classe;
        r.MaxJour = u.Un(3) ? u.Entre(4, 16) : 0;
        r.MaxHebdo = u.Un(3) ? u.Entre(20, 400) : 0;
        b.Ressources.push_back(r);
        p = std::int32_t(b.Ressources.size() - 1);
      }
      // About a quarter of the class's relations move to one of its three parts, so those courses
      // no longer hang on the class itself.
      for (ModeleBase::Relation& r : b.Relations)
        if (r.Ressource == classe && u.Un(4)) r.Ressource = parties[u.g() % 3];
    }
    // Built afresh, because relations have changed resource and the new parts had no list yet.
    b.RelationsRessource.assign(b.Ressources.size(), {});
    for (std::size_t i = 0; i < b.Relations.size(); ++i)
      b.RelationsRessource[std::size_t(b.Relations[i].Ressource)].push_back(std::int32_t(i));
  }
  b.RelationsCours.resize(b.LesCours.size());
  for (std::size_t i = 0; i < b.Relations.size(); ++i) b.RelationsCours[std::size_t(b.Relations[i].Cours)].push_back(std::int32_t(i));
  // 0 stands for no site. Sized after the parts are added, so that they have an entry too.
  b.SiteRessource.assign(b.Ressources.size(), 0);
  b.SiteCours.assign(b.LesCours.size(), 0);
  if (taille.Sites > 0) {
    // Drawn apart, so that a base without sites stays what it was.
    Tirage u{std::mt19937(graine * 7919u + 3)};
    TSitesEvaluation& s = b.Sites;
    s.Actifs = true;
    s.PausesActives = u.Un(2);
    s.Pauses = {g.PlacesParJour / 4, g.PlacesParJour / 2, g.PlacesParJour * 3 / 4};
    s.MaxChangementsProfs = 2;
    s.MaxChangementsEleves = 2;
    s.PlacesParHeure = 4;
    for (int a = 1; a <= taille.Sites; ++a)
      for (int c = 1; c <= taille.Sites; ++c)
        if (a != c) s.Trajets.push_back({a, c, u.Entre(0, 6) * 15});
    // A single site has no journey, and front() on an empty list would be undefined. With two
    // sites these are the only journeys: 1 to 2 gets -1 and 2 to 1 gets -2.
    if (taille.Sites > 1) {
      s.Trajets.front().Valeur = -1;
      s.Trajets.back().Valeur = -2;
    }
    // One pass in index order is enough: a group comes before its rooms, so its site is already
    // drawn when they copy it.
    for (std::size_t r = 0; r < b.Ressources.size(); ++r)
      if (b.Ressources[r].Genre == 5) b.SiteRessource[r] = b.Ressources[r].Groupe >= 0 ? b.SiteRessource[std::size_t(b.Ressources[r].Groupe)] : u.Entre(1, taille.Sites);
    // A room of a group is on its group's site, most of the time.
    for (std::size_t r = 0; r < b.Ressources.size(); ++r)
      if (b.Ressources[r].Genre == 5 && b.Ressources[r].Groupe >= 0 && u.Un(10)) b.SiteRessource[r] = u.Entre(1, taille.Sites);
    for (std::size_t c = 0; c < b.LesCours.size(); ++c)
      if (u.Un(10)) b.SiteCours[c] = u.Entre(1, taille.Sites);
  }
  // The first three courses of each class become a father and two sons; a class with fewer courses
  // could not hold them without reaching into the next class.
  if (taille.Familles && taille.CoursParClasse >= 3)
    for (std::size_t classe = 0; classe < classes.size(); ++classe) {
      const std::size_t pere = classe * std::size_t(taille.CoursParClasse);
      for (std::size_t k = pere; k < pere + 3; ++k) {
        ModeleBase::Cours& c = b.LesCours[k];
        c.Protege = false;
        // Without a site of their own, these courses take the sites of their rooms.
        b.SiteCours[k] = 0;
        if (k == pere) {
          c.Parente = 0;
        } else {
          c.Parente = 1;
          c.Pere = std::int32_t(pere);
          // A son's entry reads the father's ranges, so it keeps none itself.
          c.Plages.clear();
        }
      }
    }
  return b;
}

// numero is an index from 0 into LesCours.
TEntreeEvaluation EntreeDuCours(const ModeleBase& b, std::size_t numero) {
  const ModeleBase::Cours& c = b.LesCours[numero];
  TEntreeEvaluation e;
  e.Geometrie = b.Geometrie;
  e.PremiereDate = b.PremiereDate;
  e.EspacementMinimumProfesseur = b.EspacementProfesseur;
  e.EspacementMinimumClasse = b.EspacementClasse;
  e.DureeServiceDemiPension = b.ServiceDemiPension;
  e.GenresRessourcesDemiPension = 29;
  e.Cours = std::int32_t(numero) + 1;
  e.Parente = c.Parente;
  e.Duree = c.Duree;
  e.Matiere = c.Matiere;
  e.Domaine = c.Domaine;
  e.Potentiel = c.Potentiel;
  e.MaxHeuresJourMatiere = b.MaximaMatieres[std::size_t(c.Matiere)].first;
  e.MaxHeuresHebdoMatiere = b.MaximaMatieres[std::size_t(c.Matiere)].second;
  e.PlagesCours = c.Pere >= 0 ? b.LesCours[std::size_t(c.Pere)].Plages : c.Plages;
  e.JoursFeries = b.JoursFeries;
  // The sites of a course over all its weeks: its own over its placed
  // (potential) weeks, or those of its rooms, with the rooms when asked.
  auto sitesDe = [&](std::int32_t cours, bool domaine, bool utilisateurs) {
    std::vector<TSiteCours> sites;
    const ModeleBase::Cours& k = b.LesCours[std::size_t(cours)];
    // A site of its own hides those of the rooms, even when the chosen weeks are empty and no site
    // is returned. The domaine flag matters only here: the rooms count with the weeks of their
    // relations.
    if (std::int32_t site = b.SiteCours[std::size_t(cours)]) {
      if (const TMasqueSemaines w = domaine ? k.Domaine : k.Potentiel) sites.push_back({site, w, {}});
      return sites;
    }
    for (std::int32_t rel : b.RelationsCours[std::size_t(cours)]) {
      const ModeleBase::Relation& r = b.Relations[std::size_t(rel)];
      const std::int32_t site = b.SiteRessource[std::size_t(r.Ressource)];
      if (b.Ressources[std::size_t(r.Ressource)].Genre != 5 || !site || !r.Semaines) continue;
      // Rooms on the same site share one entry whose weeks are joined: weeks 1 to 26 in one and 27
      // to 52 in another give the whole year.
      auto it = std::find_if(sites.begin(), sites.end(), [&](const TSiteCours& x) { return x.Site == site; });
      if (it == sites.end()) it = sites.insert(sites.end(), TSiteCours{site, 0, {}});
      it->Semaines |= r.Semaines;
      if (utilisateurs) it->Utilisateurs.push_back({r.Ressource + 1, rel + 1, r.Semaines});
    }
    std::sort(sites.begin(), sites.end(), [](const TSiteCours& x, const TSiteCours& y) { return x.Site < y.Site; });
    return sites;
  };
  if (b.Sites.Actifs) {
    e.Sites = b.Sites;
    e.Sites.SitesCours = sitesDe(std::int32_t(numero), false, true);
  }
  // Describes the course at the other end of a relation, as seen from the evaluated one. Sites are
  // worked out only on request.
  auto lie = [&](std::int32_t relation, bool avecSites = false) {
    const ModeleBase::Relation& r = b.Relations[std::size_t(relation)];
    const ModeleBase::Cours& k = b.LesCours[std::size_t(r.Cours)];
    TCoursLie l;
    if (avecSites && b.Sites.Actifs) l.Sites = sitesDe(r.Cours, true, false);
    l.Relation = relation + 1;
    l.Cours = r.Cours + 1;
    l.Parente = k.Parente;
    l.FilsDuCoursEvalue = k.Parente == 1 && k.Pere == std::int32_t(numero);
    l.Etat = k.Etat;
    l.Place = k.Place;
    l.Duree = k.Duree;
    l.Domaine = k.Domaine;
    l.SemainesRelation = r.Semaines;
    l.Matiere = k.Matiere;
    l.Protege = k.Protege;
    // An arbitrary but symmetric link between subjects: 3 goes with 4 and 11, and 7 with itself.
    l.MatiereLiee = (k.Matiere + c.Matiere) % 7 == 0;
    return l;
  };
  // Appends without clearing, so calls can be chained to gather several resources. The evaluated
  // course is in the list too when it has a relation to the resource.
  auto coursDe = [&](std::int32_t ressource, std::vector<TCoursLie>& cours, bool avecSites = false) {
    for (std::int32_t rel : b.RelationsRessource[std::size_t(ressource)]) cours.push_back(lie(rel, avecSites));
  };
  // One mask per relation of the evaluated course to a room of the group, not joined, so that the
  // number of rooms taken in a week can still be counted.
  auto sallesPropres = [&](std::int32_t groupe) {
    std::vector<TMasqueSemaines> propres;
    for (std::int32_t rel : b.RelationsCours[numero]) {
      const ModeleBase::Relation& r = b.Relations[std::size_t(rel)];
      if (b.Ressources[std::size_t(r.Ressource)].Groupe == groupe) propres.push_back(r.Semaines);
    }
    return propres;
  };
  std::vector<std::int32_t> relations = b.RelationsCours[numero];
  // Sorts a copy by Genre, then by resource, so the order of the entry does not depend on the
  // order in which relations were created.
  std::sort(relations.begin(), relations.end(), [&](std::int32_t x, std::int32_t y) {
    const auto& rx = b.Relations[std::size_t(x)];
    const auto& ry = b.Relations[std::size_t(y)];
    const auto gx = b.Ressources[std::size_t(rx.Ressource)].Genre, gy = b.Ressources[std::size_t(ry.Ressource)].Genre;
    return gx != gy ? gx < gy : rx.Ressource < ry.Ressource;
  });
  for (std::int32_t rel : relations) {
    const ModeleBase::Relation& r = b.Relations[std::size_t(rel)];
    const ModeleBase::Ressource& res = b.Ressources[std::size_t(r.Ressource)];
    TRessourceEvaluee x;
    x.Ressource = r.Ressource + 1;
    x.Relation = rel + 1;
    x.Genre = res.Genre;
    x.NombreSalles = res.NombreSalles;
    x.MaxHeuresJour = res.MaxJour;
    x.MaxHeuresHebdo = res.MaxHebdo;
    x.SemainesRelation = r.Semaines;
    // A part: its class's ranges, its class's courses before its own.
    const bool partie = (res.Genre == 3 || res.Genre == 4) && res.Classe >= 0;
    x.Plages = partie ? b.Ressources[std::size_t(res.Classe)].Plages : res.Plages;
    // Only people, not rooms, get the sites of their courses.
    const bool personne = res.Genre == 0 || res.Genre == 2 || res.Genre == 3 || res.Genre == 4;
    if (partie) coursDe(res.Classe, x.Cours, true);
    coursDe(r.Ressource, x.Cours, personne);
    // A named part: the courses of every part of its class's partition.
    if (res.Genre == 3 && res.Classe >= 0)
      for (std::size_t p = 0; p < b.Ressources.size(); ++p)
        if (b.Ressources[p].Genre == 3 && b.Ressources[p].Classe == res.Classe) coursDe(std::int32_t(p), x.CoursParties);
    // A class is also held by the courses of its parts, whatever their Genre, added after its own.
    if (res.Genre == 2)
      for (std::size_t p = 0; p < b.Ressources.size(); ++p)
        if (b.Ressources[p].Classe == r.Ressource) coursDe(std::int32_t(p), x.Cours, true);
    // For a group asked for as such, the courses of its rooms follow its own.
    if (res.Genre == 5 && res.NombreSalles > 1) {
      for (std::size_t s = 0; s < b.Ressources.size(); ++s)
        if (b.Ressources[s].Groupe == r.Ressource) coursDe(std::int32_t(s), x.Cours);
      x.SallesPropres = sallesPropres(r.Ressource);
    }
    // For a room inside a group, x.Cours keeps the courses of that room alone, while the group's
    // list takes those of the group and of its rooms, this one included.
    if (res.Genre == 5 && res.Groupe >= 0) {
      TGroupeSallesEvaluation gr;
      gr.Ressource = res.Groupe + 1;
      gr.NombreSalles = b.Ressources[std::size_t(res.Groupe)].NombreSalles;
      gr.SallesPropres = sallesPropres(res.Groupe);
      coursDe(res.Groupe, gr.Cours);
      for (std::size_t s = 0; s < b.Ressources.size(); ++s)
        if (b.Ressources[s].Groupe == res.Groupe) coursDe(std::int32_t(s), gr.Cours);
      x.Groupe = std::move(gr);
    }
    e.Ressources.push_back(std::move(x));
  }
  return e;
}

}  // namespace reference
