#pragma once
// A reference table as a section of a base of a chosen version in a fresh
// folder, under a fresh planning context, read from a table file built by
// hand; requests go through the dispatcher, what would go to the clients is
// recorded.
#include <gtest/gtest.h>

#include <string>

#include "OutilsPays.h"
#include "network/bases/NetGlobales.h"
#include "kernel/values/Version.h"

namespace essai_tables {

using essai_pays::Chaine;
using essai_pays::Concat;
using essai_pays::Diffusion;
using essai_pays::OctetsV;
using essai_pays::ServeurEnregistreur;

// Slot 0 of a table file: a free slot of that length.
inline OctetsV Libre(std::size_t longueur) { return OctetsV(longueur, 0xFF); }

// A table file: slot 0, then the slots given.
inline OctetsV Fichier(std::size_t longueur, std::initializer_list<OctetsV> emplacements) {
  OctetsV f = Libre(longueur);
  for (const OctetsV& e : emplacements) f.insert(f.end(), e.begin(), e.end());
  return f;
}

class BaseTable : public ::testing::Test {
 protected:
  BaseTable() {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    ContexteRequete().ServeurDonneesCourant = &serveur;
    Version(6, 0, 7);
  }
  ~BaseTable() override { base.Controle().Deverrouiller(true); }

  // The version of the open base, which chooses the layout of the sections
  // registered after.
  static void Version(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", p1, p2, p3);
  }
  std::string Chemin(const TModuleTable& module) const {
    return dossier.Chemin() + "/Base" + module.Description().Extension;
  }
  // The table made, its section registered, its file written and read; the
  // reading's error. The default records are left to the tests: the hook
  // after the reading runs while the reading holds the file, which a slot
  // cannot then be written to, so the reading is made as in a merge.
  TErreur* Lire(TModuleTable& module, const OctetsV& fichier) {
    module.CreerTable();
    module.EnregistrerSection(base);
    outils::EcrireDisque(Chemin(module), fichier);
    base.ActiverEtat(5);
    TErreur* erreur = module.Section()->Fichier->Lire(nullptr, true);
    base.DesactiverEtat(5);
    return erreur;
  }
  void Ouvrir(TModuleTable& module, const OctetsV& fichier) { ASSERT_EQ(Lire(module, fichier), nullptr); }
  OctetsV Disque(const TModuleTable& module) { return outils::LireDisque(Chemin(module)); }

  // One client request through the dispatcher; its answer.
  OctetsV Requete(std::uint32_t code, std::uint32_t valeur = 0, const OctetsV& parametres = {}) {
    const std::size_t avant = serveur.reponses.size();
    execution.ServeurDonneesExecuterRequete(7, code, valeur, parametres.data(), std::uint32_t(parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    return serveur.reponses.size() > avant ? serveur.reponses.back() : OctetsV{};
  }

  TDossierTemporaire dossier;
  TNetBase base{TypeVersion::De("Base", 6, 0, 7, 2)};
  TContextePlanningLocal planning;
  ServeurEnregistreur serveur;
  TExecutionRequete execution{planning->Commandes};
};

}  // namespace essai_tables
