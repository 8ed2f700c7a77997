#pragma once
// A reference table as the section of a base in a fresh folder, its file
// written by hand before it is read, under a fresh planning context; the
// data server is a recorder of what would go to the clients, and requests
// go through the dispatcher as a client's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseEssai.h"
#include "OutilsPays.h"
#include "network/bases/NetGlobales.h"

namespace essai_section {

using essai_pays::Concat;
using essai_pays::Diffusion;
using essai_pays::OctetsV;

// A table file: slot 0 (free), then the slots given; `longueur` bytes each.
inline OctetsV Fichier(std::size_t longueur, std::initializer_list<OctetsV> emplacements) {
  OctetsV f(longueur, 0xFF);
  for (const OctetsV& e : emplacements) {
    EXPECT_EQ(e.size(), longueur);
    f.insert(f.end(), e.begin(), e.end());
  }
  return f;
}

// A command's recorded call into a later table: what, the two record
// numbers, and the command code in progress with its depth.
struct Appel {
  std::string quoi;
  std::uint32_t numero, remplacement;
  std::uint32_t code, profondeur;
  friend bool operator==(const Appel&, const Appel&) = default;
};
inline void PrintTo(const Appel& a, std::ostream* os) {
  *os << a.quoi << "(" << a.numero << "->" << a.remplacement << " in " << std::hex << a.code << std::dec << "@"
      << a.profondeur << ")";
}
inline Appel NoterAppel(const char* quoi, TNumeroArticle numero, TNumeroArticle remplacement) {
  return {quoi, numero.Valeur, remplacement.Valeur, CodeCommandeEnCours(), NombreCodesCommandeEnCours()};
}

class BaseSection : public essai_base::BaseEnregistree {
 protected:
  explicit BaseSection(const char* extension) : BaseEnregistree(TypeVersion::De("Base", 1)) {
    chemin = dossier.Chemin() + "/Base" + extension;
    // A base of the current format, unless a test reads an older one.
    GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 6, 0, 7, 2);
    liberer = [this] {
      for (auto& module : planning->Modules) module.reset();
    };
  }

  // The module's table made, its section declared, and the file read.
  void Ouvrir(TModuleTable& module, const OctetsV& fichier) {
    module.CreerTable();
    module.EnregistrerSection(base);
    outils::EcrireDisque(chemin, fichier);
    // Read as in a merge, so that the section's defaults hook does not run:
    // a change made while the reader holds the file cannot reach it. The
    // default records come from their command.
    base.ActiverEtat(EB_Fusion);
    ASSERT_EQ(module.Section()->Fichier->Lire(nullptr, true), nullptr);
    base.DesactiverEtat(EB_Fusion);
    serveur.modifications.clear();
    serveur.reponses.clear();
  }
  OctetsV Disque() { return outils::LireDisque(chemin); }

  std::string chemin;
};

}  // namespace essai_section
