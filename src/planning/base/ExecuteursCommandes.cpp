#include "planning/base/ExecuteursCommandes.h"

#include "planning/base/CodeCommande.h"

namespace {

constexpr std::uint8_t kModuleStructures = 0x00;
constexpr std::uint8_t kModuleJoursOuvres = 0x02;
constexpr std::uint8_t kModuleOptions = 0x05;
constexpr std::uint8_t kModuleDisciplines = 0x0A;
constexpr std::uint8_t kPremierModuleSites = 0x30;
constexpr std::uint8_t kDernierModuleSites = 0x32;

bool EstModuleSites(std::uint32_t module) {
  return module >= (std::uint32_t(kPremierModuleSites) << 16) && module <= (std::uint32_t(kDernierModuleSites) << 16);
}

}  // namespace

bool TExecuteursCommandes::AExecuteurPropre(std::uint8_t module) {
  return module != kModuleStructures && module != kModuleJoursOuvres && module != kModuleOptions &&
         module != kModuleDisciplines && !(module >= kPremierModuleSites && module <= kDernierModuleSites) &&
         module <= kDernierModuleCommande;
}

bool TExecuteursCommandes::EnregistrerExecuteur(std::uint8_t module, TExecuteurCommande executeur) {
  if (!AExecuteurPropre(module)) return false;
  executeurs_[module] = std::move(executeur);
  return true;
}

void TExecuteursCommandes::EnregistrerExecuteurJoursOuvres(TExecuteurCommande executeur) {
  executeurs_[kModuleJoursOuvres] = std::move(executeur);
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
    if (code != CodeCommande(kModuleStructures, 0) || !structuresParDefaut_) return false;
    structuresParDefaut_();
    return true;
  }
  if (EstModuleSites(module)) return sites_ ? sites_(module, code, valeur, taille, parametre) : false;
  const std::uint32_t numero = module >> 16;
  if (numero > kDernierModuleCommande) return false;
  const TExecuteurCommande& executeur = executeurs_[numero];
  return executeur ? executeur(code, valeur, taille, parametre) : false;
}
