// The disciplines table is made with the base's tables but no section holds
// it and no command reaches it: it stays empty, with its keys.
#include "planning/tables/Discipline.h"

#include <gtest/gtest.h>

#include <cstring>

#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"

namespace {

TEST(TableDiscipline, AucuneCommandeNeLaChangeEtSaCleDeCodeEstUnique) {
  TContextePlanningLocal planning;
  TModuleDiscipline& disciplines = InstallerModuleDiscipline(*planning);
  disciplines.CreerTable();
  disciplines.CreerParDefaut();
  const std::uint8_t parametres[] = {3, 'M', 'A', 'T'};
  for (std::uint16_t operation : {0x0000, 0x0100, 0x0201, 0x0300, 0x0301})
    EXPECT_FALSE(planning->Commandes.ExecuterCommandeModification(CodeCommande(MC_Discipline, operation), 0,
                                                                   sizeof parametres, parametres));
  EXPECT_EQ(XiNombreArticles(disciplines.Table()), 0u);

  // Key 1 is on the code at offset 4, case ignored.
  auto inserer = [&](const char* code) {
    std::memset(disciplines.Table(), 0, sizeof(TArticleDiscipline));
    reinterpret_cast<TArticleDiscipline*>(disciplines.Table())->Code.Affecter(code);
    return XiInserer(disciplines.Table());
  };
  EXPECT_TRUE(inserer("Mat"));
  EXPECT_FALSE(inserer("MAT"));
  EXPECT_TRUE(inserer("Phy"));

  // Made again, it is empty again.
  disciplines.CreerTable();
  EXPECT_EQ(XiNombreArticles(disciplines.Table()), 0u);
}

}  // namespace
