/*
 * Keeps one executor slot per module number, plus separate functions for the three site modules
 * and for the default structures. Registration fills them; ExecuterCommandeModification then takes
 * the module out of a code and tries module 0, the site range and the numbered slots in that
 * order. An empty function at the end of a path means False.
 */
#include "planning/base/ExecuteursCommandes.h"

#include "planning/base/CodeCommande.h"
#include "planning/base/DroitsFonctionnels.h"

namespace {

// Compares module numbers still shifted left by 16: 0x00310000 lies between 0x00300000 and
// 0x00320000, while 0x01310000 falls outside.
bool EstModuleSites(std::uint32_t module) {
  return module >= (std::uint32_t(MC_Sites) << 16) && module <= (std::uint32_t(MC_ParametresSites) << 16);
}

}  // namespace

bool TExecuteursCommandes::AExecuteurPropre(std::uint8_t module) {
  switch (module) {
    case MC_StructuresParDefaut:
    case MC_JoursOuvres:
    case MC_Options:
    case MC_Discipline:
    case MC_Sites:
    case MC_TrajetsSites:
    case MC_ParametresSites:
      return false;
    default:
      return module <= kDernierModuleCommande;
  }
}

bool TExecuteursCommandes::EnregistrerExecuteur(std::uint8_t module, TExecuteurCommande executeur) {
  if (!AExecuteurPropre(module)) return false;
  executeurs_[module] = std::move(executeur);
  return true;
}

// Hands out a copy, so registering again later does not change what the caller holds. The site
// modules give an empty one, since theirs is kept in sites_.
TExecuteurCommande TExecuteursCommandes::Executeur(std::uint8_t module) const {
  return module < executeurs_.size() ? executeurs_[module] : TExecuteurCommande();
}

void TExecuteursCommandes::EnregistrerExecuteurJoursOuvres(TExecuteurCommande executeur) {
  // Writes the slot directly because EnregistrerExecuteur refuses this module.
  executeurs_[MC_JoursOuvres] = std::move(executeur);
}

void TExecuteursCommandes::EnregistrerExecuteurSites(TExecuteurCommandeSites executeur) {
  sites_ = std::move(executeur);
}

void TExecuteursCommandes::EnregistrerStructuresParDefaut(TCreationStructuresParDefaut creation) {
  structuresParDefaut_ = std::move(creation);
}

bool TExecuteursCommandes::ExecuterCommandeModification(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                                        const std::uint8_t* parametre) const {
  const std::uint32_t module = ModuleCommande(code);
  if (module == 0) {
    // Only the one code of the whole base; the other codes of module 0 name nothing.
    if (code != CodeCommande(MC_StructuresParDefaut, 0) || !structuresParDefaut_) return false;
    // The default records of every table, asked by a client: an administrator's.
    if (ChangementDemandeParClient() && !EstAdministrateur()) return false;
    structuresParDefaut_();
    return true;
  }
  if (EstModuleSites(module)) return sites_ ? sites_(module, code, valeur, taille, parametre) : false;
  const std::uint32_t numero = module >> 16;
  // Guards the index below: 0x01050000 gives 0x105, far past the last slot, 0x37.
  if (numero > kDernierModuleCommande) return false;
  const TExecuteurCommande& executeur = executeurs_[numero];
  return executeur ? executeur(code, valeur, taille, parametre) : false;
}
