#pragma once
// The disciplines table: made and freed with the base's other tables, but
// held by no section and changed by no command, so it stays empty; the
// dBase export reads its identifier, code and label. Having no section, it
// has no table kind: the planning context holds its module apart.
#include <cstddef>
#include <cstdint>

#include "database/TableXi.h"
#include "kernel/values/ShortString.h"
#include "planning/base/ModuleTable.h"

class TContextePlanning;

struct TArticleDiscipline {
  std::int32_t Identifiant;
  TShortString<19> Code;
  std::uint8_t Reste[8];
  TShortString<19> Libelle;
};
static_assert(sizeof(TArticleDiscipline) == 52 && offsetof(TArticleDiscipline, Code) == 4 &&
              offsetof(TArticleDiscipline, Libelle) == 32);

class TModuleDiscipline : public TModuleTableAbstrait {
 public:
  TModuleDiscipline() = default;
  ~TModuleDiscipline() override { LibererTable(); }
  TModuleDiscipline(const TModuleDiscipline&) = delete;
  TModuleDiscipline& operator=(const TModuleDiscipline&) = delete;

  TypeTableXi Table() const { return table_; }

  // Frees an open table first.
  void CreerTable() override;
  void LibererTable() override;
  void EmpilerCurseur() override;
  void DepilerCurseur() override;
  // No section and no default record.
  void EnregistrerSection(TNetBase&) override {}
  void CreerParDefaut() override {}

 private:
  TypeTableXi table_ = nullptr;
};

// The module of the context; it registers no executor.
TModuleDiscipline& InstallerModuleDiscipline(TContextePlanning& contexte);
