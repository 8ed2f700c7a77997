// Seeded runs of the placing commands on generated bases, through the
// dispatcher and the program's wiring, checked step by step against the
// naive reference. After each step the model is read back from the tables
// (courses, families, relations), so the reference sees what the engine
// sees. A course placed at a place on a set of its weeks is accepted
// exactly when the reference finds none of those weeks forbidden there; on
// part of its weeks the course splits into a family, and the family is
// compacted again by unplacing, locking and the compaction commands;
// resources join courses to place and leave courses. After
// each step the families hold (every child under a father, every father
// with two children at least). A course made longer may grow exactly over
// the start places next to its own that the reference finds free. At the
// end every course placed during the run that stands alone or as a child
// meets no other course where it stands, by the reference.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "EcritureBase.h"
#include "reference/GenerateurBase.h"
#include "reference/ReferenceEvaluation.h"
#include "reference/ReferencePlacement.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/PlacementCours.h"
#include "planning/placement/SemainesMasque.h"

namespace essai_placement {
namespace {

OctetsV Semaine(TMasqueSemaines m) {
  const TypeDomaineHebdomadaire d = DomaineDe(m);
  return OctetsV(d.Octets, d.Octets + 7);
}

// The first half (rounded up) of the weeks of a set.
TMasqueSemaines Moitie(TMasqueSemaines m) {
  const int n = (NombreSemainesMasque(m) + 1) / 2;
  TMasqueSemaines r = 0;
  for (int w = 0, pris = 0; w < 64 && pris < n; ++w)
    if (m & (TMasqueSemaines(1) << w)) r |= TMasqueSemaines(1) << w, ++pris;
  return r;
}

class CommandesContreReference : public BaseEcrite, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  // The model's courses, families and relations as the tables hold them
  // now; numeros[k] is the record of the model's course k.
  void Relire(reference::ModeleBase& b) {
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours& relations = *ModuleRelationCours();
    TModuleRelationParenteCours& parentes = *ModuleRelationParenteCours();
    TPositionSauvee garde(cours.Table());
    TPositionSauvee gardeRelations(relations.Table());
    numeros.clear();
    cours.Parcourir([&] { return numeros.push_back(cours.NumeroCourant().Valeur), false; });
    std::sort(numeros.begin(), numeros.end());
    std::map<std::uint32_t, std::int32_t> indice;
    for (std::size_t k = 0; k < numeros.size(); ++k) indice[numeros[k]] = std::int32_t(k);
    b.LesCours.assign(numeros.size(), {});
    for (std::size_t k = 0; k < numeros.size(); ++k) {
      ASSERT_TRUE(cours.AllerACours(TNumeroArticle(numeros[k])));
      const TArticleCours c = cours.ArticleCourant();
      auto& m = b.LesCours[k];
      m.Etat = c.Etat;
      m.Place = c.Place;
      m.Duree = c.Duree;
      m.Matiere = entites.indices.count(c.Matiere) ? entites.indices[c.Matiere] : 0;
      m.Domaine = MasqueDe(c.Domaine);
      m.Potentiel = MasqueDe(c.Potentiel);
      m.Parente = c.Parente;
      if (c.Parente == kCoursFils) {
        const TNumeroArticle pere = parentes.NumeroCoursPere();
        ASSERT_TRUE(indice.count(pere.Valeur)) << "a child without its father, record " << numeros[k];
        m.Pere = indice[pere.Valeur];
      }
    }
    b.Relations.clear();
    relations.Parcourir([&] {
      const TArticleRelationCours& r = relations.ArticleCourant();
      if (indice.count(r.Cours) && ressources.count(r.Ressource))
        b.Relations.push_back({indice[r.Cours], ressources[r.Ressource], MasqueDe(r.Semaines)});
      return false;
    });
    b.RelationsCours.assign(b.LesCours.size(), {});
    b.RelationsRessource.assign(b.Ressources.size(), {});
    for (std::size_t i = 0; i < b.Relations.size(); ++i) {
      b.RelationsCours[std::size_t(b.Relations[i].Cours)].push_back(std::int32_t(i));
      b.RelationsRessource[std::size_t(b.Relations[i].Ressource)].push_back(std::int32_t(i));
    }
    b.SiteCours.assign(b.LesCours.size(), 0);
    // Every child under a father, every father with two children at least.
    std::map<std::int32_t, int> enfants;
    for (const auto& c : b.LesCours)
      if (c.Parente == kCoursFils) {
        ASSERT_EQ(b.LesCours[std::size_t(c.Pere)].Parente, kCoursPere);
        ++enfants[c.Pere];
      }
    for (std::size_t k = 0; k < b.LesCours.size(); ++k)
      if (b.LesCours[k].Parente == kCoursPere) EXPECT_GE(enfants[std::int32_t(k)], 2) << "father " << numeros[k];
  }

  std::int32_t Id(std::size_t k) { return ModuleCours()->Identifiant(TNumeroArticle(numeros[k])).Valeur; }

  // The weeks the reference forbids to course k at each place, over the
  // weeks w: evaluated as the placing command evaluates a course, or as the
  // length check measures the places around it (no place search, holidays
  // ignored, only the weeks in conflict).
  static std::vector<TMasqueSemaines> Interdites(const reference::ModeleBase& b, std::size_t k, TMasqueSemaines w,
                                                 bool mesureDeLongueur = false) {
    const int places = b.Geometrie.PlacesGrille;
    reference::ValPlaces vp(places, 2);
    reference::Diagnostics diag(places);
    TOptionsEvaluation o;
    o.Semaines = w;
    o.Diagnostics = !mesureDeLongueur;
    o.EvaluerRessources = !mesureDeLongueur;
    o.UtiliserSemaines = true;
    o.IgnorerJoursFeries = mesureDeLongueur;
    o.SemainesEnConflitSeules = mesureDeLongueur;
    reference::EvaluerContraintes(reference::EntreeDuCours(b, k), o, vp, diag);
    std::vector<TMasqueSemaines> interdites(std::size_t(places), 0);
    for (int p = 0; p < places; ++p) interdites[std::size_t(p)] = reference::MasqueDe(vp.SemainesInterdites(p)) & w;
    return interdites;
  }

  void Derouler(std::uint32_t graine, int pas);

  std::vector<std::uint32_t> numeros;
  // Resource record -> the model's index.
  std::map<std::uint32_t, std::int32_t> ressources;
};

void CommandesContreReference::Derouler(std::uint32_t graine, int pas) {
  reference::TailleBase taille = TaillePetiteBaseEcrite(3);
  const TGrillePlaces& grille = ContextePlanning().Grille;
  reference::ModeleBase b = reference::GenererBase(graine, taille);
  b.Geometrie.PlaceDemiJournee = grille.PlacesParJour / 2;
  // The requester may change every course; a course's own ranges would go
  // to the children a split makes, which the model does not follow.
  for (auto& c : b.LesCours) {
    c.Protege = false;
    c.Plages.clear();
  }
  Ecrire(b);
  ASSERT_FALSE(HasFatalFailure());
  ModuleRessource()->Parcourir([&] {
    const std::string code(ModuleRessource()->ArticleCourant().Code.Vue());
    if (code.size() > 1 && code[0] == 'R') ressources[ModuleRessource()->NumeroCourant().Valeur] = std::stoi(code.substr(1));
    return false;
  });
  ASSERT_EQ(ressources.size(), b.Ressources.size());
  Relire(b);
  ASSERT_FALSE(HasFatalFailure());
  // The weeks placed at each place by the base as it started, which the run
  // does not vouch for (a course split off keeps its part of them), and by
  // the run's own placements and lengths.
  std::map<std::int32_t, TMasqueSemaines> initiales, garanties;
  for (const auto& c : b.LesCours)
    if (EtatCoursPlace(c.Etat)) initiales[c.Place] |= c.Domaine;
  auto garanti = [&](std::int32_t place, TMasqueSemaines semaines) {
    return (semaines & ~garanties[place]) == 0 && (semaines & initiales[place]) == 0;
  };

  std::mt19937 tirage(graine);
  const std::int32_t nonPlace = grille.PlacesGrille, parJour = grille.PlacesParJour;
  int acceptes = 0, refuses = 0, familles = 0;
  for (int i = 0; i < pas; ++i) {
    const std::size_t k = tirage() % b.LesCours.size();
    const auto avant = b.LesCours[k];
    const std::int32_t id = Id(k);
    const int action = int(tirage() % 14);
    SCOPED_TRACE("step " + std::to_string(i) + ", course " + std::to_string(id) + ", action " + std::to_string(action));
    if (action < 6) {
      // A place where the course fits its day, on its weeks or on a part
      // of them; half of the time one the reference finds free.
      const TMasqueSemaines semaines = avant.Parente == kCoursFils || avant.Etat == kEtatAPoser ? avant.Potentiel
                                                                                                  : avant.Domaine;
      const TMasqueSemaines w = action < 2 ? Moitie(semaines) : semaines;
      if (w == 0) continue;
      const std::vector<TMasqueSemaines> interdites = Interdites(b, k, w);
      std::vector<std::int32_t> candidates, libres;
      for (std::int32_t p = 0; p < nonPlace; ++p)
        if (p % parJour + avant.Duree <= parJour) {
          candidates.push_back(p);
          if (interdites[std::size_t(p)] == 0) libres.push_back(p);
        }
      const std::vector<std::int32_t>& parmi = (tirage() % 2 && !libres.empty()) ? libres : candidates;
      const std::int32_t place = parmi[tirage() % parmi.size()];
      const bool libre = interdites[std::size_t(place)] == 0;
      const OctetsV r = Requete(CM_PLACER_COURS, std::uint32_t(id),
                                Cat({Entier(place), OctetsV{kEtatPose}, Semaine(w), OctetsV{0, 0, 0, 0, 0}, Semaine(w)}));
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r[0] == 1, libre) << "place " << place << " weeks " << w;
      (r[0] == 1 ? acceptes : refuses) += 1;
      if (r[0] == 1) garanties[place] |= w;
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
      if (r[0] == 1 && avant.Parente != kCoursPere) {
        // The course, or the part of it the placement split off, is there.
        bool trouve = false;
        for (const auto& c : b.LesCours)
          trouve = trouve || (c.Parente != kCoursPere && c.Place == place && EtatCoursPlace(c.Etat) && (c.Domaine & w));
        EXPECT_TRUE(trouve) << "nothing placed at " << place;
      }
      if (r[0] != 1) {
        // Refused: nothing changed (the course is still the model's k).
        ASSERT_LT(k, b.LesCours.size());
        EXPECT_EQ(b.LesCours[k].Etat, avant.Etat);
        EXPECT_EQ(b.LesCours[k].Place, avant.Place);
      }
    } else if (action == 6) {
      const OctetsV r = Requete(CM_DEPOSER_COURS, std::uint32_t(id), Cat({OctetsV{0, 0}, Semaine(kToutesSemaines)}));
      ASSERT_FALSE(r.empty());
      if (avant.Parente != kCoursPere) EXPECT_EQ(r[0] == 1, EtatCoursPlace(avant.Etat) || avant.Etat == kEtatEchec);
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
    } else if (action == 7) {
      const std::size_t autre = tirage() % b.LesCours.size();
      const OctetsV r = Requete(CM_DEPOSER_LISTE_COURS, 0,
                                Cat({OctetsV{0, 0}, Semaine(kToutesSemaines), Entier(2), Entier(id), Entier(Id(autre))}));
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r[0], 1);
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
    } else if (action == 8) {
      Requete(avant.Etat == kEtatImpose ? CM_DEVERROUILLER_COURS : CM_VERROUILLER_COURS, std::uint32_t(id));
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
    } else if (action >= 12) {
      // A teacher or a class added to a course to place (where it can meet
      // no placed course), or a resource of the course taken out: what the
      // engine evaluates next follows the relations.
      std::vector<std::uint32_t> candidates;
      if (action == 12) {
        if (avant.Parente == kCoursPere || EtatCoursPlace(avant.Etat)) continue;
        for (const auto& [numero, indice] : ressources)
          if (b.Ressources[std::size_t(indice)].Genre == GR_Professeur ||
              b.Ressources[std::size_t(indice)].Genre == GR_Classe)
            candidates.push_back(numero);
      } else {
        for (const auto& [numero, indice] : ressources)
          for (std::int32_t rel : b.RelationsCours[k])
            if (b.Relations[std::size_t(rel)].Ressource == indice) candidates.push_back(numero);
      }
      if (candidates.empty()) continue;
      const std::int32_t ressource =
          ModuleRessource()->Identifiant(TNumeroArticle(candidates[tirage() % candidates.size()])).Valeur;
      const OctetsV r =
          action == 12
              ? Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, std::uint32_t(id),
                        Cat({Entier(ressource), Semaine(kToutesSemaines), OctetsV(5, 0), OctetsV{1}}))
              : Requete(CM_RETIRER_RESSOURCE_COURS_COURANT, std::uint32_t(id),
                        Cat({Entier(ressource), Semaine(kToutesSemaines), Semaine(kToutesSemaines), OctetsV(2, 0),
                             Entier(0), OctetsV{0}}));
      ASSERT_FALSE(r.empty());
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
    } else if (action >= 10) {
      // A longer course alone, keeping its start or its end: placed, it may
      // grow over the start places next to its own that the reference finds
      // free on its weeks, within its day.
      if (avant.Parente != kCoursSimple) continue;
      const bool garderFin = action == 11;
      const std::int32_t duree = avant.Duree + 1 + std::int32_t(tirage() % 2);
      std::int32_t possible = parJour;
      if (EtatCoursPlace(avant.Etat)) {
        const std::vector<TMasqueSemaines> interdites = Interdites(b, k, avant.Domaine, true);
        const std::int32_t debutJour = avant.Place - avant.Place % parJour;
        std::int32_t n = 0;
        if (garderFin)
          for (std::int32_t p = avant.Place - 1; p >= debutJour && interdites[std::size_t(p)] == 0; --p) ++n;
        else
          for (std::int32_t p = avant.Place + 1; p + avant.Duree <= debutJour + parJour && interdites[std::size_t(p)] == 0;
               ++p)
            ++n;
        possible = avant.Duree + n;
      }
      const bool permis = duree <= possible && duree <= parJour;
      const OctetsV r = Requete(CM_MODIFIER_DUREE_COURS, std::uint32_t(id),
                                Cat({Entier(duree), OctetsV{std::uint8_t(garderFin), 0}, Semaine(kToutesSemaines)}));
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r[0] == 1, permis) << "length " << duree << " from " << avant.Duree << " at " << avant.Place
                                   << (garderFin ? " keeping its end" : " keeping its start");
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_LT(k, b.LesCours.size());
      EXPECT_EQ(b.LesCours[k].Duree, r[0] == 1 ? duree : avant.Duree);
      if (r[0] == 1 && EtatCoursPlace(avant.Etat)) {
        const std::int32_t place = garderFin ? avant.Place - (duree - avant.Duree) : avant.Place;
        EXPECT_EQ(b.LesCours[k].Place, place);
        (garanti(avant.Place, avant.Domaine) ? garanties : initiales)[place] |= avant.Domaine;
      }
    } else {
      const std::size_t autre = tirage() % b.LesCours.size();
      const OctetsV r = Requete(CM_COMPACTER_LISTE_COURS, 0, Cat({Entier(2), Entier(id), Entier(Id(autre))}));
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r[0], 1);
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
    }
    for (const auto& c : b.LesCours) familles += c.Parente == kCoursPere;
  }
  EXPECT_GT(acceptes, 0) << "some placements succeed";
  EXPECT_GT(refuses, 0) << "some placements are refused";
  EXPECT_GT(familles, 0) << "some placements split a course";
  for (std::size_t k = 0; k < b.LesCours.size(); ++k) {
    const auto& c = b.LesCours[k];
    if (c.Parente == kCoursPere || !EtatCoursPlace(c.Etat) || !garanti(c.Place, c.Domaine)) continue;
    // Judged as the length check judges, since a longer course was checked
    // so (holidays and the other causes left out).
    EXPECT_EQ(Interdites(b, k, c.Domaine, true)[std::size_t(c.Place)], 0u) << "course " << Id(k) << " at " << c.Place;
  }
}

TEST_P(CommandesContreReference, PlacerDeposerVerrouillerEtCompacterSuiventLaReference) { Derouler(GetParam(), 150); }

INSTANTIATE_TEST_SUITE_P(Graines, CommandesContreReference, ::testing::Values(11u, 37u, 41u, 53u, 61u));

}  // namespace
}  // namespace essai_placement
