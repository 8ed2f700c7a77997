// The kept year grids of the resources' occupation through the program's
// wiring: after each kind of change a client or a cascade makes (placing,
// moving, unplacing, lengths, weeks, resources added and removed, a split,
// a child and a father deleted, unavailabilities, a room joining a group, a
// resource deleted, the base read again), and after a random run of them,
// the grid the program answers equals one worked out from nothing; with no
// change between two asks, the second is answered from what was kept.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "OutilsCommandesCours.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/PlacementCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/OccupationRessource.h"
#include "planning/tables/RelationRessource.h"

using namespace essai_commandes_cours;

namespace {

const Semaines s12 = Semaines::De({1, 2}), s14 = Semaines::De({1, 2, 3, 4}), s35 = Semaines::De({3, 4, 5}),
               s15 = Semaines::De({1, 2, 3, 4, 5});

OctetsV BlocPlacement(std::int32_t place, const Semaines& w) {
  return Cat({Entier(place), OctetsV{kEtatPose}, Semaine(w), OctetsV{0, 0, 0, 0, 0}, Semaine(Semaines::Tous())});
}
OctetsV BlocAjout(std::int32_t ressource) {
  return Cat({Entier(ressource), Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0, 0}, OctetsV{0}});
}
OctetsV BlocRetrait(std::int32_t ressource) {
  return Cat({Entier(ressource), Semaine(Semaines::Tous()), Semaine(Semaines::Tous()), OctetsV{0, 0}, Entier(0),
              OctetsV{0}});
}
// A range of a resource's unavailability records (selector 30).
OctetsV BlocIndisponibilite(std::int32_t ressource, std::int32_t premiere, std::int32_t derniere, const Semaines& w,
                            std::uint8_t genre) {
  return Cat({Entier(ressource), Entier(30), Entier(premiere), Entier(derniere), Semaine(w), OctetsV{genre}});
}

// Each cell of the 53 grids, and the weeks asked.
using Occupation = std::vector<std::vector<TypeCasePlace>>;
Occupation Copie(const TypeGrilleAnnee& a) {
  Occupation o(a.Grilles.begin(), a.Grilles.end());
  o.emplace_back(a.Semaines.Octets, a.Semaines.Octets + 7);
  return o;
}

// The base of the course commands with a room group G of rooms S1 and S2,
// a room S3 outside it: S1 in the placed course 510, S2 in the father 102
// (so in its children), the group in 408 (not placed yet).
class OccupationGardee : public BaseCours {
 protected:
  void SetUp() override {
    Preparer();
    TModuleRessource& r = *ModuleRessource();
    const TNumeroArticle g = r.CreerRessource(GR_Salle, "G", "Groupe", "");
    ASSERT_TRUE(r.AllerARessource(g));
    r.Article().NombreSalles = 2;
    ASSERT_TRUE(r.EnregistrerEffectifCourant(r.ArticleCourant().EffectifCalcule));
    const TNumeroArticle s1 = r.CreerRessource(GR_Salle, "S1", "Salle 1", "");
    const TNumeroArticle s2 = r.CreerRessource(GR_Salle, "S2", "Salle 2", "");
    const TNumeroArticle s3 = r.CreerRessource(GR_Salle, "S3", "Salle 3", "");
    ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(g, s1).Valeur, 0u);
    ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(g, s2).Valeur, 0u);
    G = r.Identifiant(g).Valeur, S1 = r.Identifiant(s1).Valeur, S2 = r.Identifiant(s2).Valeur,
    S3 = r.Identifiant(s3).Valeur;
    ASSERT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, POSE, BlocAjout(S1)), OctetsV{1});
    ASSERT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, PERE, BlocAjout(S2)), OctetsV{1});
    ASSERT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, SEUL, BlocAjout(G)), OctetsV{1});
    serveur.modifications.clear();
  }

  // The year grids of the group (all weeks and weeks 1-2), its rooms, the
  // room outside it and the teacher, as the program answers them; from
  // nothing when `refaites`, the kept ones left as they were for the next
  // asks. A resource deleted is passed over.
  std::vector<Occupation> Grilles(bool refaites) {
    TContextePlanning& contexte = ContextePlanning();
    std::shared_ptr<TOccupationsGardees> gardees = refaites ? contexte.OccupationsGardees : nullptr;
    struct TRendre {
      std::shared_ptr<TOccupationsGardees>& place;
      std::shared_ptr<TOccupationsGardees> gardees;
      bool rendre;
      ~TRendre() {
        if (rendre) place = gardees;
      }
    } rendre{contexte.OccupationsGardees, gardees, refaites};
    TModuleRessource& r = *ModuleRessource();
    TPositionSauvee garde(r.Table());
    std::vector<Occupation> grilles;
    const std::pair<std::int32_t, Semaines> demandes[] = {{G, Semaines::Tous()}, {G, s12}, {S1, Semaines::Tous()},
                                                          {S2, Semaines::Tous()}, {S3, Semaines::Tous()},
                                                          {P, Semaines::Tous()}};
    for (const auto& [id, semaines] : demandes) {
      if (!r.AllerA(TIdentifiant(id))) {
        grilles.emplace_back();
        continue;
      }
      if (refaites) contexte.OccupationsGardees.reset();
      CalculerOccupationRessource(contexte, true, semaines);
      grilles.push_back(Copie(*contexte.GrilleOccupation));
      EXPECT_EQ(r.IdentifiantCourant().Valeur, id) << "the resource stays current";
    }
    return grilles;
  }
  std::uint64_t Reprises() {
    const auto& m = ContextePlanning().OccupationsGardees;
    return m ? m->Reprises : 0;
  }
  std::uint64_t MisesAJour() {
    const auto& m = ContextePlanning().OccupationsGardees;
    return m ? m->MisesAJour : 0;
  }
  // The kept grids equal grids made from nothing; then asked again without
  // a change, every one of them is a kept one.
  void Verifier(const std::vector<Occupation>& gardees) {
    const std::vector<Occupation> refaites = Grilles(true);
    ASSERT_EQ(gardees.size(), refaites.size());
    for (std::size_t i = 0; i < gardees.size(); ++i) EXPECT_TRUE(gardees[i] == refaites[i]) << "ask " << i;
    Grilles(false);
    const std::uint64_t avant = Reprises();
    EXPECT_TRUE(Grilles(false) == refaites);
    std::uint64_t demandees = 0;
    for (const Occupation& o : refaites) demandees += o.empty() ? 0 : 1;
    EXPECT_EQ(Reprises() - avant, demandees);
  }

  std::int32_t G = 0, S1 = 0, S2 = 0, S3 = 0;
};

struct Changement {
  const char* nom;
  std::function<void()> faire;
  // Whether some grid must differ after it (else the change did nothing
  // the grids show, and the case proves nothing).
  bool bouge;
  // Whether the group's kept grid follows it, rather than being worked out
  // again (changes of courses and of their relations).
  bool suivie;
};

}  // namespace

// Every kind of change, one after the other on the same base: the grids
// kept before it are never answered after it.
TEST_F(OccupationGardee, ApresChaqueChangementLaGrilleRepondueEgaleUneGrilleRefaite) {
  auto requete = [this](std::uint32_t code, std::int32_t valeur, OctetsV bloc) {
    return [=, this] {
      const OctetsV r = Requete(code, std::uint32_t(valeur), bloc);
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r[0], 1) << "refused";
    };
  };
  const std::int32_t jour = ContextePlanning().Grille.PlacesParJour;
  const std::vector<Changement> changements = {
      {"PlacerUnCoursDuGroupe", requete(CM_PLACER_COURS, SEUL, BlocPlacement(10, s15)), true, true},
      {"DeplacerUnCours", requete(CM_PLACER_COURS, POSE, BlocPlacement(jour + 12, s14)), true, true},
      {"PlacerUnFilsDUnePartieDesSemaines", requete(CM_PLACER_COURS, FILS2, BlocPlacement(2 * jour, s35)), true, true},
      {"ChangerUneDuree", requete(CM_MODIFIER_DUREE_COURS, POSE, Cat({Entier(1), OctetsV{0, 0}, Semaine(s14)})), true,
       true},
      {"AjouterUneSalle", requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, POSE, BlocAjout(S3)), true, true},
      {"RetirerUneSalle", requete(CM_RETIRER_RESSOURCE_COURS_COURANT, POSE, BlocRetrait(S1)), true, true},
      {"FractionnerUnCoursPlace",
       requete(CM_FRACTIONNER_COURS, SEUL, Cat({Semaine(s12), Entier(2), Semaine(Semaines::Tous())})), false, true},
      {"IndisponibiliteDUneSalle",
       requete(CM_AJOUTER_INDISPONIBILITE, 0, BlocIndisponibilite(S1, 0, 3, s12, GI_Indisponible)), true, false},
      {"IndesirableDuGroupe",
       requete(CM_AJOUTER_INDISPONIBILITE, 0, BlocIndisponibilite(G, 6, 7, Semaines::Tous(), GI_Indesirable)), true,
       false},
      {"RetraitDIndisponibilite",
       requete(CM_RETIRER_INDISPONIBILITE, 0, BlocIndisponibilite(S1, 1, 1, s12, GI_Indisponible)), true, false},
      {"UneSalleEntreDansLeGroupe",
       [this] {
         TModuleRessource& r = *ModuleRessource();
         const TNumeroArticle g = r.Numero(TIdentifiant(G)), s3 = r.Numero(TIdentifiant(S3));
         EXPECT_NE(ModuleRelationRessource()->CreerRelationRessource(g, s3).Valeur, 0u);
       },
       true, false},
      {"DeposerUnCours", requete(CM_DEPOSER_COURS, POSE, Cat({OctetsV{0, 0}, Semaine(s14)})), true, true},
      {"SupprimerUnFils", requete(CM_SUPPRIMER_COURS, FILS, Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())})), true,
       true},
      {"SupprimerUnPereEtSesFils", requete(CM_SUPPRIMER_COURS, PERE, Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())})),
       true, true},
      {"SupprimerUneSalle", requete(CM_SUPPRIMER_RESSOURCE, S3, {}), true, false},
      {"RelireLaBase", [this] { EnregistrerEtRelire(); }, false, false},
  };
  std::vector<Occupation> avant = Grilles(false);
  Verifier(avant);
  for (const Changement& c : changements) {
    SCOPED_TRACE(c.nom);
    Grilles(false);
    c.faire();
    if (HasFatalFailure()) return;
    const std::uint64_t mises = MisesAJour();
    const std::vector<Occupation> apres = Grilles(false);
    EXPECT_EQ(MisesAJour() > mises, c.suivie);
    Verifier(apres);
    if (c.bouge) EXPECT_FALSE(apres == avant) << "the change shows in no grid";
    avant = apres;
  }
}

// A run of changes drawn with a fixed seed (places, unplacing, lengths,
// rooms in and out of courses, unavailabilities, a room joining the group,
// the base read again), some of them refused: after each, the answered
// grids equal grids made from nothing.
TEST_F(OccupationGardee, UneSuiteAleatoireDeChangementsGardeDesGrillesExactes) {
  std::mt19937 alea(20261218);
  const std::int32_t jour = ContextePlanning().Grille.PlacesParJour;
  const std::int32_t cours[] = {SEUL, POSE, FILS, FILS2};
  const std::int32_t salles[] = {G, S1, S2, S3};
  auto semaines = [&] {
    Semaines w{};
    for (int i = 1; i <= 5; ++i)
      if (alea() % 2) w.Inclure(i);
    return w.EstVide() ? s15 : w;
  };
  auto un = [&](const auto& liste) { return liste[alea() % std::size(liste)]; };
  bool s3DansLeGroupe = false;
  std::size_t acceptees = 0;
  for (int pas = 0; pas < 120; ++pas) {
    SCOPED_TRACE(pas);
    Grilles(false);
    OctetsV r{1};
    switch (alea() % 8) {
      case 0:
        r = Requete(CM_PLACER_COURS, std::uint32_t(un(cours)),
                    BlocPlacement(std::int32_t(alea() % 5) * jour + std::int32_t(alea() % std::uint32_t(jour - 3)),
                                  semaines()));
        break;
      case 1:
        r = Requete(CM_DEPOSER_COURS, std::uint32_t(un(cours)), Cat({OctetsV{0, 0}, Semaine(Semaines::Tous())}));
        break;
      case 2:
        r = Requete(CM_MODIFIER_DUREE_COURS, std::uint32_t(un(cours)),
                    Cat({Entier(std::int32_t(1 + alea() % 3)), OctetsV{0, 0}, Semaine(Semaines::Tous())}));
        break;
      case 3:
        r = Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, std::uint32_t(un(cours)), BlocAjout(un(salles)));
        break;
      case 4:
        r = Requete(CM_RETIRER_RESSOURCE_COURS_COURANT, std::uint32_t(un(cours)), BlocRetrait(un(salles)));
        break;
      case 5: {
        const std::int32_t premiere = std::int32_t(alea() % 40);
        r = Requete(alea() % 3 ? CM_AJOUTER_INDISPONIBILITE : CM_RETIRER_INDISPONIBILITE, 0,
                    BlocIndisponibilite(un(salles), premiere, premiere + std::int32_t(alea() % 6), semaines(),
                                        std::uint8_t(alea() % 2)));
        break;
      }
      case 6:
        if (!s3DansLeGroupe) {
          TModuleRessource& res = *ModuleRessource();
          s3DansLeGroupe = ModuleRelationRessource()
                               ->CreerRelationRessource(res.Numero(TIdentifiant(G)), res.Numero(TIdentifiant(S3)))
                               .Valeur != 0;
          EXPECT_TRUE(s3DansLeGroupe);
        }
        break;
      default:
        if (pas % 4 == 0) EnregistrerEtRelire();
        break;
    }
    if (!r.empty() && r[0] == 1) ++acceptees;
    Verifier(Grilles(false));
    if (HasFatalFailure()) return;
  }
  // A run where every change was refused, or where no kept grid was
  // brought up to date, would prove little.
  EXPECT_GT(acceptees, 60u);
  EXPECT_GT(MisesAJour(), 60u);
}
