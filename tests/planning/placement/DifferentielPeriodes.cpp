// Scripted period changes and room-group resolutions on generated bases,
// judged by the naive reference. A period change goes through module
// 0x1c's command as a client sends it: every course that a
// change placed anew (its place or its weeks moved, or a part split off)
// has none of the weeks it holds anew there forbidden by the reference's
// evaluation of the base as it stands afterwards, and a course changed
// holds the weeks asked (with the part split off for the weeks nothing
// could take, as its family).
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "EcritureBase.h"
#include "planning/placement/GenerationSalles.h"
#include "planning/placement/LectureEvaluation.h"
#include "planning/placement/ModificationPeriode.h"
#include "planning/placement/SemainesMasque.h"
#include "reference/ReferenceEvaluation.h"

namespace essai_placement {
namespace {

struct Etat {
  std::uint8_t etat = 0;
  std::int32_t place = 0;
  Semaines domaine{};
  bool operator==(const Etat&) const = default;
};

class DifferentielPeriodes : public BaseEcrite {
 protected:
  void Preparer(std::uint32_t graine) {
    reference::TailleBase taille = TaillePetiteBaseEcrite(4);
    const TGrillePlaces& grille = ContextePlanning().Grille;
    modele = reference::GenererBase(graine, taille);
    modele.Geometrie.PlaceDemiJournee = grille.PlacesParJour / 2;
    Ecrire(modele);
  }

  std::map<std::uint32_t, Etat> Photo() {
    std::map<std::uint32_t, Etat> photo;
    TModuleCours& cours = *ModuleCours();
    TCurseurSauve garde(&cours);
    cours.Parcourir([&] {
      const TArticleCours& c = cours.ArticleCourant();
      photo[cours.NumeroCourant().Valeur] = Etat{c.Etat, c.Place, c.Domaine};
      return false;
    });
    return photo;
  }

  // The weeks the reference forbids the course at its place, among its own.
  TMasqueSemaines InterditesSelonLaReference(TNumeroArticle n) {
    TModuleCours& cours = *ModuleCours();
    TCurseurSauve garde(&cours);
    EXPECT_TRUE(cours.AllerACours(n));
    const TArticleCours c = cours.ArticleCourant();
    TEntreeEvaluation lue;
    {
      Verrouiller requete;
      EXPECT_TRUE(LireEntreeEvaluation(lue));
    }
    TOptionsEvaluation o;
    o.Semaines = MasqueDe(c.Domaine);
    o.EvaluerRessources = true;
    o.SemainesEnConflitSeules = true;
    const std::int32_t places = ContextePlanning().Grille.PlacesGrille;
    reference::ValPlaces vp(places, 2);
    reference::Diagnostics diag(places);
    reference::EvaluerContraintes(lue, o, vp, diag);
    return reference::MasqueDe(vp.SemainesInterdites(c.Place)) & MasqueDe(c.Domaine);
  }

  OctetsV Changer(const TypeModificationPeriodeCours& m, std::int32_t id) {
    std::vector<std::uint8_t> bloc;
    EcrireModificationPeriodeCours(m, bloc);
    const auto liste = [](std::initializer_list<std::int32_t> ids) {
      OctetsV o = Entier(std::int32_t(4 + 4 * ids.size()));
      o = Cat({o, Entier(std::int32_t(ids.size()))});
      for (std::int32_t i : ids) o = Cat({o, Entier(i)});
      return o;
    };
    return Requete(0x801c0200, 0, Cat({OctetsV(bloc.begin(), bloc.end()), liste({id}), liste({})}));
  }

  void Derouler(std::uint32_t graine);
  void Resoudre(std::uint32_t graine);

  reference::ModeleBase modele;
};

void DifferentielPeriodes::Derouler(std::uint32_t graine) {
  Preparer(graine);
  ASSERT_FALSE(HasFatalFailure());
  std::mt19937 alea(graine);
  const std::int32_t parJour = ContextePlanning().Grille.PlacesParJour;
  const std::int32_t nonPlace = ModuleCours()->PlaceCoursNonPlace();
  int replaces = 0, reussis = 0;
  for (int pas = 0; pas < 60; ++pas) {
    // A placed course taken at random, among those whose records agree
    // (the generator gives some more potential weeks than they hold).
    const std::map<std::uint32_t, Etat> avant = Photo();
    std::vector<std::uint32_t> candidats;
    for (const auto& [n, e] : avant) {
      TArticleCours c{};
      XiLireArticle(ModuleCours()->Table(), n, &c);
      if (EtatCoursPlace(e.etat) && c.Parente == kCoursSimple && !c.Mobilite && c.Potentiel == c.Domaine &&
          c.NombreSemaines == TMethodesDomaine::NombreSemaines(c.Domaine))
        candidats.push_back(n);
    }
    ASSERT_FALSE(candidats.empty());
    const std::uint32_t n = candidats[alea() % candidats.size()];
    const Etat e = avant.at(n);
    TArticleCours article{};
    ASSERT_TRUE(XiLireArticle(ModuleCours()->Table(), n, &article));
    const std::int32_t id = ModuleCours()->Identifiant(TNumeroArticle(n)).Valeur;
    // Weeks added (outside its weeks), taken out (inside), or both, at its
    // place or at another place of a day where it fits.
    TypeModificationPeriodeCours m;
    m.PlaceCible = nonPlace;
    const int genre = int(alea() % 4);
    std::vector<int> dedans, dehors;
    for (int w = 1; w <= 52; ++w) (e.domaine.Contient(w) ? dedans : dehors).push_back(w);
    if (genre != 1)
      for (int i = 0; i < 3 && !dehors.empty(); ++i) m.AjoutDomaine.Inclure(dehors[alea() % dehors.size()]);
    if (genre >= 1 && dedans.size() > 2) m.RetraitDomaine.Inclure(dedans[alea() % dedans.size()]);
    if (genre == 3) m.PlaceCible = std::int32_t(alea() % std::uint32_t(parJour - article.Duree + 1));
    m.RetraitRessources = true;
    SCOPED_TRACE("step " + std::to_string(pas) + ", course " + std::to_string(id) + ", kind " + std::to_string(genre));
    const OctetsV reponse = Changer(m, id);
    ASSERT_FALSE(reponse.empty());
    if (reponse[0] == 1) ++reussis;

    const std::map<std::uint32_t, Etat> apres = Photo();
    for (const auto& [k, f] : apres) {
      const auto ancien = avant.find(k);
      if (!EtatCoursPlace(f.etat) || (ancien != avant.end() && ancien->second == f)) continue;
      TArticleCours c{};
      ASSERT_TRUE(XiLireArticle(ModuleCours()->Table(), k, &c));
      if (c.Parente == kCoursPere) continue;
      // The weeks it holds anew at its place: all of them at a new place.
      const bool memePlace =
          ancien != avant.end() && EtatCoursPlace(ancien->second.etat) && ancien->second.place == f.place;
      const TMasqueSemaines nouvelles = MasqueDe(memePlace ? f.domaine.Moins(ancien->second.domaine) : f.domaine);
      if (!nouvelles) continue;
      ++replaces;
      EXPECT_EQ(InterditesSelonLaReference(TNumeroArticle(k)) & nouvelles, 0u)
          << "course " << k << " at " << f.place << " on " << TMethodesDomaine::DomaineEnBits(f.domaine) << " was "
          << (ancien == avant.end() ? std::string("new")
                                    : std::to_string(ancien->second.place) + " " +
                                          TMethodesDomaine::DomaineEnBits(ancien->second.domaine))
          << "; added " << TMethodesDomaine::DomaineEnBits(m.AjoutDomaine) << " removed "
          << TMethodesDomaine::DomaineEnBits(m.RetraitDomaine) << " target " << m.PlaceCible << " answer "
          << int(reponse[0]);
    }
    // A course changed holds the weeks asked, placed or left to place in a
    // part split beside it (its family's weeks then).
    if (reponse[0] == 1 && XiArticleExiste(ModuleCours()->Table(), n)) {
      TArticleCours c{};
      ASSERT_TRUE(XiLireArticle(ModuleCours()->Table(), n, &c));
      EXPECT_EQ(c.Domaine, UnionSemaines(e.domaine.Moins(m.RetraitDomaine), m.AjoutDomaine));
    }
  }
  // The script must exercise what it judges.
  EXPECT_GT(reussis, 0);
  EXPECT_GT(replaces, 0);
}

// Each room group of the base resolved into its rooms: the reference finds
// no course forbidden at its place in a week it was not forbidden before
// (a room given for a group copy is free there; an occupant evicted keeps
// the group).
void DifferentielPeriodes::Resoudre(std::uint32_t graine) {
  Preparer(graine);
  ASSERT_FALSE(HasFatalFailure());
  std::map<std::uint32_t, TMasqueSemaines> avant;
  for (const auto& [n, e] : Photo())
    if (EtatCoursPlace(e.etat)) avant[n] = InterditesSelonLaReference(TNumeroArticle(n));
  // The groups and their rooms.
  std::map<std::uint32_t, std::vector<std::uint32_t>> groupes;
  {
    TModuleRessource& r = *ModuleRessource();
    TCurseurSauve garde(&r);
    std::vector<std::pair<std::uint32_t, bool>> salles;
    r.Parcourir([&] {
      const TArticleRessource& a = r.ArticleCourant();
      if (a.Genre == GR_Salle) salles.push_back({r.NumeroCourant().Valeur, a.NombreSalles > 1});
      return false;
    });
    for (const auto& [s, groupe] : salles) {
      if (groupe) {
        groupes[s];
      } else if (const TNumeroArticle g = ModuleRelationRessource()->GroupeDeSallesDeSalle(TNumeroArticle(s));
                 g.Valeur != 0) {
        groupes[g.Valeur].push_back(s);
      }
    }
  }
  ASSERT_FALSE(groupes.empty());
  int resolues = 0;
  for (const auto& [g, salles] : groupes) {
    const TResultatGenerationSalles r = GenererSallesDuGroupeDeSalles(TNumeroArticle(g), salles, Semaines::Tous());
    if (r.Resolue) ++resolues;
  }
  int juges = 0;
  for (const auto& [n, e] : Photo()) {
    if (!EtatCoursPlace(e.etat)) continue;
    const auto ancien = avant.find(n);
    const TMasqueSemaines interdites = InterditesSelonLaReference(TNumeroArticle(n));
    ++juges;
    EXPECT_EQ(interdites & ~(ancien == avant.end() ? 0 : ancien->second), 0u)
        << "course " << n << " at " << e.place << " on " << TMethodesDomaine::DomaineEnBits(e.domaine);
  }
  EXPECT_GT(resolues, 0);
  EXPECT_GT(juges, 0);
}

class GrainesPeriodes : public DifferentielPeriodes, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(GrainesPeriodes, ChaqueCoursPlaceDeNouveauEstValideSelonLaReference) { Derouler(GetParam()); }
TEST_P(GrainesPeriodes, LaResolutionDesGroupesNAjouteAucunConflitSelonLaReference) { Resoudre(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Bases, GrainesPeriodes, ::testing::Values(7u, 31u, 101u));

}  // namespace
}  // namespace essai_placement
