#pragma once
// A generated base (reference::ModeleBase) written into a real base through
// the tables: subjects with their maxima, resources in the model's order
// with their room groups and ranges, courses and relations laid out as
// files and read back (course k of the model is slot k + 1, identifier
// (k + 1) x 102), course ranges, holidays, half-board and spacing; the
// subjects related as the generator relates them. For the tests of the
// engine and of the layers that reuse generated bases.
#include <gtest/gtest.h>

#include <map>

#include "BasePlacement.h"
#include "planning/entities/EntitesPlacement.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/RelationRessource.h"
#include "reference/GenerateurBase.h"

namespace essai_placement {

// The entities' answers, with the subjects related as the generator relates
// them (by their numbers in the model).
struct EntitesEssai : TEntitesPlacement {
  std::map<std::int32_t, std::int32_t> indices;
  bool MatieresLiees(std::int32_t a, std::int32_t b) override {
    return indices.count(a) && indices.count(b) && (indices[a] + indices[b]) % 7 == 0;
  }
};

class BaseEcrite : public BaseEntites {
 protected:
  ~BaseEcrite() override {
    if (ContextePlacement().Entites == &entites) ContextePlacement().Entites = precedentes;
  }

  // The model written into the open base; the slot of each course is its index + 1.
  void Ecrire(reference::ModeleBase& b) {
    TContextePlanning& ctx = ContextePlanning();
    // Subjects 1 to 20 with their maxima.
    std::vector<std::int32_t> matieres(b.MaximaMatieres.size(), 0);
    TModuleMatiere& m = *ModuleMatiere();
    for (std::size_t i = 1; i < b.MaximaMatieres.size(); ++i) {
      const std::int32_t id = CreerMatiere("M" + std::to_string(i), "Matiere " + std::to_string(i));
      matieres[i] = id;
      TPositionSauvee garde(m.Table());
      ASSERT_TRUE(m.AllerAMatiere(TIdentifiant(id)));
      auto& article = const_cast<TArticleMatiere&>(m.ArticleCourant());
      article.MaxHeuresJour = b.MaximaMatieres[i].first;
      article.MaxHeuresHebdo = b.MaximaMatieres[i].second;
      ASSERT_TRUE(XiModifier(m.Table()));
      entites.indices[std::int32_t(m.Numero(TIdentifiant(id)).Valeur)] = std::int32_t(i);
    }
    // Resources, in the model's order, with their room groups.
    TModuleRessource& r = *ModuleRessource();
    std::vector<TNumeroArticle> numeros(b.Ressources.size());
    for (std::size_t i = 0; i < b.Ressources.size(); ++i) {
      const auto& x = b.Ressources[i];
      numeros[i] = r.CreerRessource(x.Genre, "R" + std::to_string(i), "Ressource " + std::to_string(i));
      ASSERT_NE(numeros[i].Valeur, 0u);
      TPositionSauvee garde(r.Table());
      ASSERT_TRUE(r.AllerARessource(numeros[i]));
      r.Article().NombreSalles = x.NombreSalles;
      r.Article().MaxHeuresJour = x.MaxJour;
      r.Article().MaxHeuresHebdo = x.MaxHebdo;
      ASSERT_TRUE(XiModifier(r.Table()));
      if (x.Groupe >= 0)
        ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(numeros[std::size_t(x.Groupe)], numeros[i]).Valeur, 0u);
      for (const TPlageEvaluation& p : x.Plages)
        ASSERT_TRUE(ModuleDisponibiliteRessource()->AjouterIndisponibilite(numeros[i], p.Premiere, p.Derniere,
                                                                           DomaineDe(p.Semaines), p.Genre));
    }
    // Courses and relations as files, read back.
    OctetsV crs(kTailleFormeCours, 0xFF), rlc(kTailleFormeRelationCours, 0xFF);
    for (const auto& c : b.LesCours) {
      OctetsV f(kTailleFormeCours, 0);
      f[0] = kCoursSimple;
      f[1] = c.Etat;
      std::memcpy(f.data() + 2, DomaineDe(c.Domaine).Octets, 7);
      std::memcpy(f.data() + 9, DomaineDe(c.Potentiel).Octets, 7);
      EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, std::uint16_t(c.Place));
      f[21] = std::uint8_t(c.Duree);
      EcrirePetitBoutiste<std::uint16_t>(f.data() + 23, std::uint16_t(NombreSemainesMasque(c.Potentiel)));
      EcrirePetitBoutiste<std::int32_t>(f.data() + 27, matieres[std::size_t(c.Matiere)]);
      crs.insert(crs.end(), f.begin(), f.end());
    }
    for (const auto& x : b.Relations) {
      const OctetsV f = SlotRelation(std::int32_t(r.Identifiant(numeros[std::size_t(x.Ressource)]).Valeur),
                                     (x.Cours + 1) * kTailleFormeCours, DomaineDe(x.Semaines));
      rlc.insert(rlc.end(), f.begin(), f.end());
    }
    RelireAvecFichiers({{".CRS", crs}, {".RLC", rlc}});
    // The course ranges, the holidays and the parameters.
    TModuleCours& cours = *ModuleCours();
    for (std::size_t k = 0; k < b.LesCours.size(); ++k)
      for (const TPlageEvaluation& p : b.LesCours[k].Plages) {
        TPositionSauvee garde(cours.Table());
        ASSERT_TRUE(cours.AllerA(TIdentifiant(std::int32_t(k + 1) * kTailleFormeCours)));
        ASSERT_TRUE(ModuleDisponibiliteCours()->AjouterIndisponibilite(cours.NumeroCourant(), p.Premiere, p.Derniere,
                                                                       DomaineDe(p.Semaines), p.Genre));
      }
    const double decalage = ctx.Parametres.PremiereDate - b.PremiereDate;
    b.PremiereDate = ctx.Parametres.PremiereDate;
    for (auto& j : b.JoursFeries) {
      j.Premiere += decalage;
      j.Derniere += decalage;
      ASSERT_TRUE(ModuleJourFerie()->AjouterJoursFeries(j.Premiere, j.Derniere));
    }
    TDemiPension& dp = ctx.Parametres.DemiPension;
    dp.Activation = b.Geometrie.ActivationDemiPension;
    dp.Debut = std::uint32_t(b.Geometrie.DebutDemiPension);
    dp.Fin = std::uint32_t(b.Geometrie.FinDemiPension);
    dp.DureeService = std::uint32_t(b.ServiceDemiPension);
    dp.GenresRessources = 29;
    ctx.Parametres.EspacementMinimumProfesseur = b.EspacementProfesseur;
    ctx.Parametres.EspacementMinimumClasse = b.EspacementClasse;
    ctx.Parametres.PlaceDemiJournee = b.Geometrie.PlaceDemiJournee;
    precedentes = ContextePlacement().Entites;
    ContextePlacement().Entites = &entites;
  }

  EntitesEssai entites;
  IEntitesPlacement* precedentes = nullptr;
};

}  // namespace essai_placement
