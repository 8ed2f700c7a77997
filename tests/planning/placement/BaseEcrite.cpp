// A generated base written through the tables (resources, parts in their
// classes' partitions, room groups, subjects and their maxima, ranges,
// holidays, half-board as the tables and parameters hold them; courses,
// families and relations laid out as files and read back): every course's
// input read through the tables' walks evaluates as the input the
// generator gives for it.
#include <gtest/gtest.h>

#include <map>

#include "DeuxMoteurs.h"
#include "EcritureBase.h"
#include "planning/placement/EvaluationContraintes.h"
#include "planning/placement/LectureEvaluation.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ressource.h"

namespace essai_placement {
namespace {

class BaseEcriteComparee : public BaseEcrite {
 protected:
  void Comparer(int sites);
};

TEST_F(BaseEcriteComparee, ChaqueCoursLuParLesTablesEvalueCommeLeModele) { Comparer(0); }

// Rooms and some courses on three sites, travel times, pauses, forbidden
// travels and change maxima: the sites read through the tables give the
// same bans as the model's.
TEST_F(BaseEcriteComparee, AvecDesSitesChaqueCoursEvalueCommeLeModele) { Comparer(3); }

void BaseEcriteComparee::Comparer(int sites) {
  reference::TailleBase taille = TaillePetiteBaseEcrite(4);
  const TGrillePlaces& grille = ContextePlanning().Grille;
  taille.Sites = sites;
  taille.Parties = true;
  taille.Familles = true;
  reference::ModeleBase b = reference::GenererBase(7, taille);
  b.Geometrie.PlaceDemiJournee = grille.PlacesParJour / 2;
  Ecrire(b);
  ASSERT_FALSE(HasFatalFailure());
  TEvaluateurContraintes moteur;
  // What the base holds of families and parts, as the tables read it.
  int peres = 0, fils = 0, parties = 0, partiesSansNom = 0, coursParties = 0;
  for (std::size_t k = 0; k < b.LesCours.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(std::int32_t(k + 1) * kTailleFormeCours)));
    TEntreeEvaluation lue;
    {
      Verrouiller requete;
      ASSERT_TRUE(LireEntreeEvaluation(lue));
    }
    const TEntreeEvaluation modele = reference::EntreeDuCours(b, k);
    ASSERT_EQ(lue.Parente, modele.Parente);
    ASSERT_EQ(lue.PlagesCours.size(), modele.PlagesCours.size());
    ASSERT_EQ(lue.Ressources.size(), modele.Ressources.size());
    for (std::size_t i = 0; i < lue.Ressources.size(); ++i) {
      const TRessourceEvaluee &x = lue.Ressources[i], &y = modele.Ressources[i];
      ASSERT_EQ(x.Genre, y.Genre) << "resource " << i;
      ASSERT_EQ(x.Cours.size(), y.Cours.size()) << "resource " << i;
      ASSERT_EQ(x.CoursParties.size(), y.CoursParties.size()) << "resource " << i;
      ASSERT_EQ(x.Plages.size(), y.Plages.size()) << "resource " << i;
      for (std::size_t j = 0; j < x.Cours.size(); ++j) {
        ASSERT_EQ(x.Cours[j].Parente, y.Cours[j].Parente) << "resource " << i << " course " << j;
        ASSERT_EQ(x.Cours[j].FilsDuCoursEvalue, y.Cours[j].FilsDuCoursEvalue) << "resource " << i << " course " << j;
        fils += x.Cours[j].FilsDuCoursEvalue ? 1 : 0;
      }
      parties += x.Genre == GR_PartieNommee ? 1 : 0;
      partiesSansNom += x.Genre == GR_PartieSansNom ? 1 : 0;
      coursParties += int(x.CoursParties.size());
    }
    peres += lue.Parente == kCoursPere ? 1 : 0;
    TOptionsEvaluation o;
    o.Semaines = modele.Potentiel;
    o.Diagnostics = true;
    o.EvaluerRessources = true;
    DeuxMoteurs a(grille.PlacesGrille, 2, lue.Geometrie), m(grille.PlacesGrille, 2, modele.Geometrie);
    moteur.Evaluer(lue, o, a.moteur, &a.diag);
    moteur.Evaluer(modele, o, m.moteur, &m.diag);
    for (std::uint32_t p = 0; p < std::uint32_t(grille.PlacesGrille); ++p) {
      ASSERT_EQ(a.moteur.MasqueInterdites(p), m.moteur.MasqueInterdites(p)) << "place " << p;
      for (int w = 1; w <= 52; ++w) ASSERT_EQ(a.moteur.ValeurSemaine(p, w), m.moteur.ValeurSemaine(p, w)) << p << " " << w;
      ASSERT_EQ(a.diag.ListeComplete().Causes(p, Dom(kToutesSemaines)), m.diag.ListeComplete().Causes(p, Dom(kToutesSemaines)))
          << "place " << p;
    }
  }
  EXPECT_EQ(peres, taille.Classes);
  EXPECT_GT(fils, 0);
  EXPECT_GT(parties, 0);
  EXPECT_GT(partiesSansNom, 0);
  EXPECT_GT(coursParties, 0);
}

}  // namespace
}  // namespace essai_placement
