#pragma once
// A reference table as a section of a base of a chosen version in a fresh
// folder, under a fresh planning context, read from a table file built by
// hand; requests go through the dispatcher, what would go to the clients is
// recorded.
#include <gtest/gtest.h>

#include <string>

#include "BaseEssai.h"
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

class BaseTable : public essai_base::BaseEnregistree {
 protected:
  BaseTable() : BaseEnregistree(TypeVersion::De("Base", 6, 0, 7, 2)) { Version(6, 0, 7); }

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
    base.ActiverEtat(EB_Fusion);
    TErreur* erreur = module.Section()->Fichier->Lire(nullptr, true);
    base.DesactiverEtat(EB_Fusion);
    return erreur;
  }
  void Ouvrir(TModuleTable& module, const OctetsV& fichier) { ASSERT_EQ(Lire(module, fichier), nullptr); }
  OctetsV Disque(const TModuleTable& module) { return outils::LireDisque(Chemin(module)); }
};

}  // namespace essai_tables
