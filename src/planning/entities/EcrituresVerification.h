#pragma once
// The writes of the consistency tests' repairs: a table's own change steps
// (the engine's write, the file and the clients told, the work session),
// on the record its buffer holds, without a command row of their own. A
// repair is the server's change nested in the verification command, so no
// right is asked and the code in force is the verification's.
#include "planning/tables/ModuleTable.h"

class TEcrituresVerification : public TModuleTable {
 public:
  TEcrituresVerification() = delete;
  // The buffer written over the current record; False (the record kept)
  // when the engine refuses it.
  static bool ReecrireArticle(TModuleTable& table) {
    bool (TModuleTable::*ecrire)() = &TEcrituresVerification::Reecrire;
    return (table.*ecrire)();
  }
  static bool InsererArticle(TModuleTable& table) {
    bool (TModuleTable::*inserer)() = &TEcrituresVerification::Inserer;
    return (table.*inserer)();
  }
  // The current record deleted, without the cascades of a command.
  static bool EffacerArticle(TModuleTable& table) {
    bool (TModuleTable::*effacer)() = &TEcrituresVerification::Effacer;
    return (table.*effacer)();
  }
};
