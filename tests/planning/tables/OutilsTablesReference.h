#pragma once
// The small reference tables (civilities, admission modes, places) as
// sections of one base in a fresh folder, under a fresh planning context:
// the countries section first (table number 0: the places refer to it),
// then the table under test (table number 1). The data server is a
// recorder of what would go to the clients; the later layers the deletions
// call into are one recording fake.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "BaseEssai.h"
#include "OutilsPays.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"

namespace essai_tables {

using essai_pays::Chaine;
using essai_pays::Concat;
using essai_pays::OctetsV;

// A free slot as the file and a deletion's broadcast show it.
inline OctetsV Libre(std::size_t longueur) { return OctetsV(longueur, 0xFF); }

// A broadcast change of the table of that number: kind, table number, the
// identifier, the slot's bytes.
inline OctetsV Diffusion(std::uint8_t genre, std::int32_t table, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV tete(9, 0);
  tete[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 1, table);
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, identifiant);
  return Concat(tete, octets);
}

// One call of a deletion into a later layer: what, the record going, its
// replacement, the deleted table's current record, the depth of the
// command stack and the outermost code when the call ran.
struct Appel {
  std::string quoi;
  std::uint32_t numero = 0, remplacement = 0, courant = 0, profondeur = 0, code = 0;
  friend bool operator==(const Appel&, const Appel&) = default;
};
inline void PrintTo(const Appel& a, std::ostream* os) {
  *os << a.quoi << "(" << a.numero << " -> " << a.remplacement << ", courant " << a.courant << ", profondeur "
      << a.profondeur << ", code " << std::hex << a.code << std::dec << ")";
}

// The resources and the students: each call runs as a nested command of
// theirs would, its own code pushed above the deletion's.
struct ReferencesEnregistrees : IReferencesCivilite, IReferencesLieu, IReferencesModaliteAdmission, IReferencesPays {
  void RemplacerCiviliteDesRessources(TNumeroArticle n, TNumeroArticle r) override { Noter("ressources.civilite", n, r); }
  void RemplacerLieuDesEleves(TNumeroArticle n, TNumeroArticle r) override { Noter("eleves.lieu", n, r); }
  void RemplacerVilleDesEleves(TNumeroArticle n, TNumeroArticle r) override { Noter("eleves.ville", n, r); }
  void RemplacerModaliteDesEleves(TNumeroArticle n, TNumeroArticle r) override { Noter("eleves.modalite", n, r); }
  void RemplacerPaysDesEleves(TNumeroArticle n, TNumeroArticle r) override { Noter("eleves.pays", n, r); }
  void RemplacerPaysDesLieux(TNumeroArticle n, TNumeroArticle r) override { Noter("lieux.pays", n, r); }

  void Noter(const char* quoi, TNumeroArticle n, TNumeroArticle r) {
    TCommandeEnCours enCours(0x802A0200);
    appels.push_back({quoi, n.Valeur, r.Valeur, module ? module->NumeroCourant().Valeur : 0,
                      NombreCodesCommandeEnCours(), CodeCommandeEnCours()});
  }

  // The table whose deletions are watched.
  const TModuleTable* module = nullptr;
  std::vector<Appel> appels;
};

class BaseReference : public essai_base::BaseEnregistree {
 protected:
  BaseReference() : BaseEnregistree(TypeVersion::De("Base", 1)) {
    liberer = [this] {
      for (std::uint8_t genre : {kGenreTableLieu, kGenreTablePays, kGenreTableModaliteAdmission, kGenreTableCivilite})
        planning->Modules[genre].reset();
    };
  }

  std::string Chemin(const TModuleTable& module) const {
    return dossier.Chemin() + "/Base" + module.Description().Extension;
  }
  // The module's table and section, and its file read as a base is read
  // before it is served: the changes made meanwhile (the default records
  // that follow the reading) reach no file and no client, and get their
  // slots with the whole write that comes next; then the base is served.
  void Ouvrir(TModuleTable& module, const OctetsV& fichier) {
    module.CreerTable();
    module.EnregistrerSection(base);
    outils::EcrireDisque(Chemin(module), fichier);
    base.Controle().SetLireParametresAuVerrouillage(false);
    ASSERT_EQ(module.Section()->Fichier->Lire(nullptr, true), nullptr);
    ASSERT_EQ(module.Section()->Fichier->Ecrire(nullptr), nullptr);
    base.Controle().SetLireParametresAuVerrouillage(true);
  }
  // The countries, from a file holding those slots after slot 0.
  TModulePays& OuvrirPays(std::initializer_list<OctetsV> emplacements = {}) {
    TModulePays& pays = InstallerModulePays(*planning);
    Ouvrir(pays, essai_pays::Fichier(emplacements));
    return pays;
  }
  OctetsV Disque(const TModuleTable& module) { return outils::LireDisque(Chemin(module)); }
};

}  // namespace essai_tables
