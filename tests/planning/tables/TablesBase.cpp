// The table set of a planning base with the real table modules: the section
// numbers the files and the broadcasts carry.
#include "planning/base/TablesBase.h"

#include <gtest/gtest.h>

#include <string>

#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/ModulesPlanningTables.h"

namespace {

TNetBase* g_base = nullptr;

class TablesDUneBase : public ::testing::Test {
 protected:
  TablesDUneBase() {
    for (const TModule& module : ModulesPlanningTables()) module.Initialiser();
    g_base = base.get();
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    base->ChangerVersion(TSupNetBase::VersionParDefaut());
  }
  ~TablesDUneBase() override {
    // The sections go before their base.
    for (auto module = planning->Modules.rbegin(); module != planning->Modules.rend(); ++module) module->reset();
    planning->ModuleDiscipline.reset();
    base.reset();
    GlobalesBase().FournisseurNetBase = nullptr;
    g_base = nullptr;
  }

  TContextePlanningLocal planning;
  std::unique_ptr<TSupNetBase> base = std::make_unique<TSupNetBase>();
};

struct CasSection {
  std::size_t genre;
  const char* nom;
};

// Each module's section sits at its kind, whatever modules come before it
// or are missing: modules right after cursus, sites and travel times before
// the resources, the cursus-module relations at 40.
TEST_F(TablesDUneBase, ChaqueSectionPorteLeNumeroDeSonGenre) {
  const CasSection cas[] = {{0, ".CIV"}, {1, ".PON"}, {3, ".JRF"}, {4, ".MAD"},  {5, ".PAY"},
                            {6, ".LIE"}, {9, ".SFM"}, {10, ".TYP"}, {15, ".STP"}, {16, ".SIT"},
                            {17, ".TSI"}, {22, ".LPP"}, {27, ".CRS"}, {28, ".RLC"}, {30, ".IRS"}, {40, ".RCM"}};
  ASSERT_EQ(base->Tables().size(), kNombreGenresTables);
  for (const CasSection& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(planning->NumerosTablesXi[c.genre], std::int32_t(c.genre));
    EXPECT_EQ(base->Tables()[c.genre]->Numero, std::int32_t(c.genre));
    EXPECT_NE(base->FichierPourDonnee(c.nom), nullptr);
  }
  EXPECT_EQ(planning->NumerosTablesXi[13] + 1, planning->NumerosTablesXi[14]) << "modules right after cursus";
}

}  // namespace
