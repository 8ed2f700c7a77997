#pragma once
// The modules of the cursus: the cursus's record, rights and cascades (see
// Cursus.h); a module may be created with its label alone.
#include <functional>

#include "planning/tables/Cursus.h"

enum : std::uint32_t {
  CM_CREER_MODULE_PAR_DEFAUT = 0x80340000,
  CM_CREER_MODULE = 0x80340100,
  CM_CREER_MODULEAVECCODE = 0x80340101,
  CM_MODIFIER_MODULE = 0x80340200,
  CM_MODIFIER_LIBELLE_MODULE = 0x80340201,
  CM_MODIFIER_CODE_MODULE = 0x80340202,
  CM_SUPPRIMER_MODULE = 0x80340300,
  CM_SUPPRIMER_TOUS_MODULE = 0x80340301,
};

const TDescriptionTable& DescriptionModule();

class TModuleModule : public TModuleCursusModule {
 public:
  explicit TModuleModule(TContextePlanning& contexte) : TModuleCursusModule(DescriptionModule(), contexte) {}
  bool CreerModule(std::string_view libelle) { return CreerDepuisTextes(0x0100, libelle, {}); }
  bool CreerModuleAvecCode(std::string_view libelle, std::string_view code) {
    return CreerDepuisTextes(0x0101, libelle, code);
  }
  // The upgrade of the subject contributions of bases older than 5.0.1,
  // which must run before the switch of the modules and cursus is set from
  // the tables (a later layer; null until it is installed).
  std::function<void()> ConvertirApportsMatiere;

 protected:
  bool Utilise(TNumeroArticle numero) override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
};

TModuleModule& InstallerModuleModule(TContextePlanning& contexte);
TModuleModule* ModuleModule();
