#pragma once
// The central dispatcher of the modification commands: it passes a command to
// the executor of the table module named by the code's module byte.
//
// The executors belong to the table modules, which are built above this
// layer and register themselves when they start; the dispatcher's case table
// is fixed: which modules may have an executor, and with which arguments.
//   0x00        code 0x80000000 only: the creation of the default structures
//   0x02        the working days, through the base parameters object
//   0x05, 0x0A  names only: never an executor
//   0x30..0x32  one executor for the three site modules, told which module
//   others up to 0x37: one executor each
// A module without an executor answers False and does nothing; a module
// beyond 0x37, or a code with bits 24 to 27 set, reaches none.
//
// Invariants:
//   1. Only the modules the case table gives an executor can hold one.
//   2. Registering again replaces; an empty function removes.
//   3. The dispatcher catches nothing: an executor's exception reaches the caller.
#include <array>
#include <cstdint>
#include <functional>

// True when the executor recognised and ran the code; False for a code it
// does not know, which raises nothing. parametre points to taille bytes.
using TExecuteurCommande = std::function<bool(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                              const std::uint8_t* parametre)>;
// The same, told first which of its modules the code names (code and 0x0FFF0000).
using TExecuteurCommandeSites = std::function<bool(std::uint32_t module, std::uint32_t code, std::uint32_t valeur,
                                                   std::uint32_t taille, const std::uint8_t* parametre)>;
using TCreationStructuresParDefaut = std::function<void()>;

class TExecuteursCommandes {
 public:
  // Whether the case table gives the module an executor of its own (every
  // module 0x01 to 0x37 but 0x02, 0x05, 0x0A and 0x30 to 0x32).
  static bool AExecuteurPropre(std::uint8_t module);

  // False, and nothing registered, for a module that has no executor of its own.
  bool EnregistrerExecuteur(std::uint8_t module, TExecuteurCommande executeur);
  // The executor registered for a module (empty when none), so that a layer
  // can put its own in front of it and hand on what it does not take.
  TExecuteurCommande Executeur(std::uint8_t module) const;
  // Module 0x02: the working days of the base parameters object.
  void EnregistrerExecuteurJoursOuvres(TExecuteurCommande executeur);
  // Modules 0x30 (sites), 0x31 (travel times) and 0x32 (site settings).
  void EnregistrerExecuteurSites(TExecuteurCommandeSites executeur);
  // Code 0x80000000: the default records of every module.
  void EnregistrerStructuresParDefaut(TCreationStructuresParDefaut creation);

  // Returns what the module's executor returns; False for a module without
  // one. Code 0x80000000 answers True once the default structures were created.
  bool ExecuterCommandeModification(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                    const std::uint8_t* parametre) const;

 private:
  std::array<TExecuteurCommande, 0x38> executeurs_;  // by module byte; 0x02 for the working days
  TExecuteurCommandeSites sites_;
  TCreationStructuresParDefaut structuresParDefaut_;
};
