/*
 * Makes, frees and saves the cursor of a table held by one pointer; freeing and cursor calls do
 * nothing while that pointer is null, so they may be repeated.
 */
#include "planning/tables/Discipline.h"

#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"

void TModuleDiscipline::CreerTable() {
  LibererTable();
  XiCreerTable(table_, -1, sizeof(TArticleDiscipline), 2);
  XiDefinirCle(table_, 1, true,
               {{offsetof(TArticleDiscipline, Code), sizeof(TShortString<19>), &ComparerChainesCourtes}});
  XiDefinirCle(table_, 2, false, {{offsetof(TArticleDiscipline, Identifiant), 4, &ComparerEntiers}});
}

void TModuleDiscipline::LibererTable() {
  if (!table_) return;
  XiDetruireTable(table_);
  table_ = nullptr;
}

void TModuleDiscipline::EmpilerCurseur() {
  if (table_) XiEmpilerPosition(table_);
}

void TModuleDiscipline::DepilerCurseur() {
  if (table_) XiDepilerPosition(table_);
}

TModuleDiscipline& InstallerModuleDiscipline(TContextePlanning& contexte) {
  // The context owns the module; installing again destroys the former one and its table, so
  // earlier references end.
  contexte.ModuleDiscipline = std::make_unique<TModuleDiscipline>();
  return static_cast<TModuleDiscipline&>(*contexte.ModuleDiscipline);
}
