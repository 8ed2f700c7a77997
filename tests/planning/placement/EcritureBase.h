#pragma once
// A generated base (reference::ModeleBase) written into a real base through
// the tables: subjects with their maxima, resources in the model's order
// with their room groups and ranges, courses and relations laid out as
// files and read back (course k of the model is slot k + 1, identifier
// (k + 1) x 102), families as their file, parts in their class's partition,
// course ranges, locked courses, holidays, half-board and spacing, sites
// with their rooms, courses, travel records and settings; the subjects
// related as the generator relates them. For the tests of the
// engine and of the layers that reuse generated bases.
#include <gtest/gtest.h>

#include <map>

#include "BasePlacement.h"
#include "planning/entities/EntitesPlacement.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Sites.h"
#include "network/sessions/ContexteRequete.h"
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

  // The size of a small generated base on the open base's grid (saved and
  // read again first, so that the grid is the one read), to be written
  // through the tables: three classes of eight courses, eight rooms in groups
  // of four.
  reference::TailleBase TaillePetiteBaseEcrite(int professeurs) {
    EnregistrerEtRelire();
    const TGrillePlaces& grille = ContextePlanning().Grille;
    reference::TailleBase taille;
    taille.Jours = grille.NombreJours;
    taille.PlacesParJour = grille.PlacesParJour;
    taille.Classes = 3;
    taille.CoursParClasse = 8;
    taille.Professeurs = professeurs;
    taille.Salles = 8;
    taille.SallesParGroupe = 4;
    taille.PourFichiers = true;
    return taille;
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
    // Resources, in the model's order, with their room groups; a named part
    // in its class's partition, an unnamed part in its class's unnamed
    // partition, each partition made with its first part.
    TModuleRessource& r = *ModuleRessource();
    std::vector<TNumeroArticle> numeros(b.Ressources.size());
    std::map<std::int32_t, TNumeroArticle> partitions, partitionsSansNom;
    for (std::size_t i = 0; i < b.Ressources.size(); ++i) {
      const auto& x = b.Ressources[i];
      if (EstPartie(x.Genre) && x.Classe >= 0) {
        const TNumeroArticle classe = numeros[std::size_t(x.Classe)];
        TNumeroArticle partition;
        if (x.Genre == GR_PartieNommee) {
          TNumeroArticle& nommee = partitions[x.Classe];
          if (!nommee.Valeur) nommee = ModulePartition()->CreerPartition("Groupes", classe);
          partition = nommee;
        } else {
          // The class's unnamed partition: the one without a name.
          TNumeroArticle& sansNom = partitionsSansNom[x.Classe];
          if (!sansNom.Valeur) sansNom = ModulePartition()->CreerPartition("", classe);
          partition = sansNom;
        }
        ASSERT_NE(partition.Valeur, 0u);
        numeros[i] = r.CreerRessourceCommande(x.Genre, "R" + std::to_string(i), "Ressource " + std::to_string(i), {},
                                              partition, false, 0);
      } else {
        numeros[i] = r.CreerRessource(x.Genre, "R" + std::to_string(i), "Ressource " + std::to_string(i));
      }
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
    // Courses, relations and families as files, read back.
    OctetsV crs(kTailleFormeCours, 0xFF), rlc(kTailleFormeRelationCours, 0xFF),
        rpc(kTailleFormeRelationParenteCours, 0xFF);
    for (std::size_t k = 0; k < b.LesCours.size(); ++k) {
      const auto& c = b.LesCours[k];
      OctetsV f(kTailleFormeCours, 0);
      f[0] = c.Parente;
      if (c.Pere >= 0) {
        const OctetsV famille = Cat({Entier((c.Pere + 1) * kTailleFormeCours), Entier(std::int32_t(k + 1) * kTailleFormeCours)});
        rpc.insert(rpc.end(), famille.begin(), famille.end());
      }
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
    RelireAvecFichiers({{".CRS", crs}, {".RLC", rlc}, {".RPC", rpc}});
    // The course ranges, the holidays and the parameters.
    TModuleCours& cours = *ModuleCours();
    // A locked course: its access mode set, owned by a user who is not the
    // requester of the tests (see Verrouiller).
    for (std::size_t k = 0; k < b.LesCours.size(); ++k)
      if (b.LesCours[k].Protege) {
        TPositionSauvee garde(cours.Table());
        ASSERT_TRUE(cours.AllerA(TIdentifiant(std::int32_t(k + 1) * kTailleFormeCours)));
        auto& c = const_cast<TArticleCours&>(cours.ArticleCourant());
        c.ModeAcces = 1;
        c.Proprietaire = "ZZZ";
        ASSERT_TRUE(XiModifier(cours.Table()));
      }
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
    if (b.Sites.Actifs) EcrireSites(b, numeros);
    precedentes = ContextePlacement().Entites;
    ContextePlacement().Entites = &entites;
  }

  // The model's sites created by command, rooms and courses put on them,
  // the travel records and the settings set by their commands; the model
  // takes the grid's places per hour and the base's working days.
  void EcrireSites(reference::ModeleBase& b, const std::vector<TNumeroArticle>& numeros) {
    TContextePlanning& ctx = ContextePlanning();
    TSites* sites = InstanceSites();
    ASSERT_NE(sites, nullptr);
    std::map<std::int32_t, TNumeroArticle> numerosSites;
    std::int32_t plusGrand = 0;
    for (const TTrajetEvaluation& t : b.Sites.Trajets) plusGrand = std::max({plusGrand, t.Premier, t.Second});
    for (std::int32_t s = 1; s <= plusGrand; ++s) {
      OctetsV p(36, 0);
      const std::string nom = "Site " + std::to_string(s);
      p[0] = std::uint8_t(nom.size());
      std::memcpy(p.data() + 1, nom.data(), nom.size());
      numerosSites[s] = sites->ModuleSites().Numero(TIdentifiant(IdentifiantCree(Requete(CM_CREER_SITE, 0, p))));
      ASSERT_NE(numerosSites[s].Valeur, 0u);
    }
    TModuleRessource& r = *ModuleRessource();
    for (std::size_t i = 0; i < numeros.size(); ++i)
      if (const std::int32_t s = b.SiteRessource[i]) {
        TPositionSauvee garde(r.Table());
        ASSERT_TRUE(r.AllerARessource(numeros[i]));
        ASSERT_TRUE(r.ModifierSiteRessourceCourante(numerosSites[s]));
      }
    TModuleCours& cours = *ModuleCours();
    for (std::size_t k = 0; k < b.LesCours.size(); ++k)
      if (const std::int32_t s = b.SiteCours[k]) {
        TPositionSauvee garde(cours.Table());
        ASSERT_TRUE(cours.AllerA(TIdentifiant(std::int32_t(k + 1) * kTailleFormeCours)));
        const_cast<TArticleCours&>(cours.ArticleCourant()).Site = std::int32_t(numerosSites[s].Valeur);
        ASSERT_TRUE(XiModifier(cours.Table()));
      }
    for (const TTrajetEvaluation& t : b.Sites.Trajets) {
      ASSERT_TRUE(sites->ModuleTrajets().AllerAPaire(numerosSites[t.Premier], numerosSites[t.Second]));
      Requete(CM_MODIFIER_DUREETRAJET_TRAJETSITE, std::uint32_t(sites->ModuleTrajets().IdentifiantCourant().Valeur),
              Entier(t.Valeur));
      ASSERT_EQ(sites->ModuleTrajets().ArticleCourant().Valeur, t.Valeur);
    }
    Requete(CM_MODIFIER_ACTIVATIONSITE, 0, OctetsV{std::uint8_t(b.Sites.PausesActives ? 2 : 1)});
    const std::uint32_t activation[] = {CM_MODIFIER_ACTIVATIONPAUSESITE1, CM_MODIFIER_ACTIVATIONPAUSESITE2,
                                        CM_MODIFIER_ACTIVATIONPAUSESITE3};
    const std::uint32_t position[] = {CM_MODIFIER_POSITIONPAUSESITE1, CM_MODIFIER_POSITIONPAUSESITE2,
                                      CM_MODIFIER_POSITIONPAUSESITE3};
    for (std::size_t n = 0; n < 3; ++n) {
      const bool active = n < b.Sites.Pauses.size();
      Requete(activation[n], 0, OctetsV{std::uint8_t(active ? 1 : 0)});
      if (active) Requete(position[n], std::uint32_t(b.Sites.Pauses[n]));
    }
    Requete(CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, std::uint32_t(b.Sites.MaxChangementsProfs));
    Requete(CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, std::uint32_t(b.Sites.MaxChangementsEleves));
    ASSERT_TRUE(sites->SitesActifs());
    ASSERT_EQ(sites->PausesUtilisees(), b.Sites.PausesActives ? b.Sites.Pauses : std::vector<std::int32_t>{});
    // The model's site numbers are now the records'.
    for (TTrajetEvaluation& t : b.Sites.Trajets) {
      t.Premier = std::int32_t(numerosSites[t.Premier].Valeur);
      t.Second = std::int32_t(numerosSites[t.Second].Valeur);
    }
    for (std::int32_t& s : b.SiteRessource)
      if (s) s = std::int32_t(numerosSites[s].Valeur);
    for (std::int32_t& s : b.SiteCours)
      if (s) s = std::int32_t(numerosSites[s].Valeur);
    b.Sites.PlacesParHeure = ctx.Grille.PlacesParHeure;
    const TJoursOuvres& jours = ctx.Parametres.JoursOuvres;
    for (std::int32_t k = 0; k < std::min(jours.NombreJoursOuvres(), 7); ++k)
      b.Sites.DecalageJour[std::size_t(k)] = jours.NiemeJourOuvre(k) - jours.PremierJourOuvre();
  }

  // A client's request of user "MOD" under way, for whom the locked
  // courses are locked, for the life of the object.
  struct Verrouiller {
    Verrouiller() : code(ContexteRequete().CodeRequeteCourante), utilisateur(ContexteRequete().CodeUtilisateurCourant) {
      ContexteRequete().CodeRequeteCourante = 0x80190213;
      ContexteRequete().CodeUtilisateurCourant = "MOD";
    }
    ~Verrouiller() {
      ContexteRequete().CodeRequeteCourante = code;
      ContexteRequete().CodeUtilisateurCourant = utilisateur;
    }
    std::uint32_t code;
    TShortString<3> utilisateur;
  };

  EntitesEssai entites;
  IEntitesPlacement* precedentes = nullptr;
};

}  // namespace essai_placement
