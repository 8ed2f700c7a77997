// Seeded runs of the placing commands on generated bases, through the
// dispatcher and the program's wiring, checked step by step against the
// naive reference: a course placed at a place on its weeks is accepted
// exactly when the reference finds none of those weeks forbidden there,
// and then holds that place and those weeks while no other course moves;
// unplacing, locking and compacting leave the other courses as they were;
// at the end every course a run placed and that is still placed is valid
// where it stands by the reference.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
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

class CommandesContreReference : public BaseEcrite, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  static std::int32_t Id(std::size_t k) { return std::int32_t(k + 1) * kTailleFormeCours; }

  // The model's courses as the table holds them now.
  void Relire(reference::ModeleBase& b) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_EQ(XiNombreArticles(cours.Table()), b.LesCours.size()) << "no course made or deleted";
    for (std::size_t k = 0; k < b.LesCours.size(); ++k) {
      ASSERT_TRUE(cours.AllerA(TIdentifiant(Id(k)))) << k;
      const TArticleCours& c = cours.ArticleCourant();
      ASSERT_EQ(c.Parente, kCoursSimple) << k;
      auto& m = b.LesCours[k];
      m.Etat = c.Etat;
      m.Place = c.Place;
      m.Duree = c.Duree;
      m.Domaine = MasqueDe(c.Domaine);
      m.Potentiel = MasqueDe(c.Potentiel);
    }
  }

  // The weeks the reference forbids to course k at each place, over its weeks w.
  static std::vector<TMasqueSemaines> Interdites(const reference::ModeleBase& b, std::size_t k, TMasqueSemaines w) {
    const int places = b.Geometrie.PlacesGrille;
    reference::ValPlaces vp(places, 2);
    reference::Diagnostics diag(places);
    TOptionsEvaluation o;
    o.Semaines = w;
    o.Diagnostics = true;
    o.EvaluerRessources = true;
    o.UtiliserSemaines = true;
    reference::EvaluerContraintes(reference::EntreeDuCours(b, k), o, vp, diag);
    std::vector<TMasqueSemaines> interdites(std::size_t(places), 0);
    for (int p = 0; p < places; ++p) interdites[std::size_t(p)] = reference::MasqueDe(vp.SemainesInterdites(p)) & w;
    return interdites;
  }

  static std::string Etats(const reference::ModeleBase& b, std::size_t sauf) {
    std::ostringstream o;
    for (std::size_t k = 0; k < b.LesCours.size(); ++k)
      if (k != sauf) o << int(b.LesCours[k].Etat) << "@" << b.LesCours[k].Place << ":" << b.LesCours[k].Domaine << " ";
    return o.str();
  }

  void Derouler(std::uint32_t graine, int pas);
};

void CommandesContreReference::Derouler(std::uint32_t graine, int pas) {
  EnregistrerEtRelire();
  const TGrillePlaces& grille = ContextePlanning().Grille;
  reference::TailleBase taille;
  taille.Jours = grille.NombreJours;
  taille.PlacesParJour = grille.PlacesParJour;
  taille.Classes = 3;
  taille.CoursParClasse = 8;
  taille.Professeurs = 3;
  taille.Salles = 8;
  taille.SallesParGroupe = 4;
  taille.PourFichiers = true;
  reference::ModeleBase b = reference::GenererBase(graine, taille);
  b.Geometrie.PlaceDemiJournee = grille.PlacesParJour / 2;
  // The requester may change every course.
  for (auto& c : b.LesCours) c.Protege = false;
  Ecrire(b);
  ASSERT_FALSE(HasFatalFailure());
  Relire(b);
  ASSERT_FALSE(HasFatalFailure());

  std::mt19937 tirage(graine);
  const std::int32_t nonPlace = grille.PlacesGrille, parJour = grille.PlacesParJour;
  std::set<std::size_t> places;
  int acceptes = 0, refuses = 0;
  for (int i = 0; i < pas; ++i) {
    const std::size_t k = tirage() % b.LesCours.size();
    const auto avant = b.LesCours[k];
    const std::string autresAvant = Etats(b, k);
    const int action = int(tirage() % 8);
    SCOPED_TRACE("step " + std::to_string(i) + ", course " + std::to_string(k) + ", action " + std::to_string(action));
    if (action < 5) {
      // A place where the course fits its day, on the weeks it holds: half
      // of the time one the reference finds free, when there is one.
      const TMasqueSemaines w = avant.Potentiel;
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
      const OctetsV r = Requete(CM_PLACER_COURS, std::uint32_t(Id(k)),
                                Cat({Entier(place), OctetsV{kEtatPose}, Semaine(w), OctetsV{0, 0, 0, 0, 0}, Semaine(w)}));
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r[0] == 1, libre) << "place " << place << " weeks " << w;
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
      const auto& apres = b.LesCours[k];
      if (r[0] == 1) {
        ++acceptes;
        EXPECT_EQ(apres.Place, place);
        EXPECT_TRUE(EtatCoursPlace(apres.Etat));
        EXPECT_EQ(apres.Domaine, w);
        places.insert(k);
      } else {
        ++refuses;
        EXPECT_EQ(apres.Etat, avant.Etat);
        EXPECT_EQ(apres.Place, avant.Place);
      }
    } else if (action == 5) {
      const OctetsV r = Requete(CM_DEPOSER_COURS, std::uint32_t(Id(k)), Cat({OctetsV{0, 0}, Semaine(kToutesSemaines)}));
      ASSERT_FALSE(r.empty());
      const bool place = EtatCoursPlace(avant.Etat);
      EXPECT_EQ(r[0] == 1, place || avant.Etat == kEtatEchec);
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
      if (r[0] == 1) {
        EXPECT_EQ(b.LesCours[k].Etat, kEtatAPoser);
        EXPECT_EQ(b.LesCours[k].Place, nonPlace);
        places.erase(k);
      }
    } else if (action == 6) {
      Requete(avant.Etat == kEtatImpose ? CM_DEVERROUILLER_COURS : CM_VERROUILLER_COURS, std::uint32_t(Id(k)));
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(b.LesCours[k].Place, avant.Place);
    } else {
      const std::size_t autre = tirage() % b.LesCours.size();
      const OctetsV r = Requete(CM_COMPACTER_LISTE_COURS, 0,
                                Cat({Entier(2), Entier(Id(k)), Entier(Id(autre))}));
      EXPECT_EQ(r, Cat({OctetsV{1}, Entier(0)})) << "independent courses merge with nothing";
      Relire(b);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(b.LesCours[k].Place, avant.Place);
    }
    ASSERT_EQ(Etats(b, k), autresAvant) << "another course moved";
  }
  EXPECT_GT(acceptes, 0) << "some placements succeed";
  EXPECT_GT(refuses, 0) << "some placements are refused";
  for (std::size_t k : places) {
    const auto& c = b.LesCours[k];
    if (!EtatCoursPlace(c.Etat)) continue;
    EXPECT_EQ(Interdites(b, k, c.Domaine)[std::size_t(c.Place)], 0u) << "course " << k << " at " << c.Place;
  }
}

TEST_P(CommandesContreReference, PlacerDeposerVerrouillerEtCompacterSuiventLaReference) { Derouler(GetParam(), 150); }

INSTANTIATE_TEST_SUITE_P(Graines, CommandesContreReference, ::testing::Values(11u, 37u, 41u, 53u, 61u));

}  // namespace
}  // namespace essai_placement
