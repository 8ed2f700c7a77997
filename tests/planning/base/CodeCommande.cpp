/*
 * Pins the command code layout with fixed values: top bit set, module number in bits 16 to 23,
 * operation in the low 16 bits.
 */
#include "planning/base/CodeCommande.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeCommande, LeModuleEtLOperationSePlacentAuxOctetsDuFormat) {
  EXPECT_EQ(CodeCommande(0x28, 0x0100), 0x80280100u);
  EXPECT_EQ(CodeCommande(0x00, 0x0000), 0x80000000u);
  EXPECT_EQ(CodeCommande(0x37, 0xFFFF), 0x8037FFFFu);
  EXPECT_EQ(NumeroModuleCommande(0x80320201u), 0x32);
  EXPECT_EQ(OperationCommande(0x80320201u), 0x0201);
}

TEST(CodeCommande, LeRoutageGardeLesBits24A27EtIgnoreLeBit31) {
  EXPECT_EQ(ModuleCommande(0x80280100u), 0x00280000u);
  EXPECT_EQ(ModuleCommande(0x00280100u), 0x00280000u);
  // Bit 24 survives the routing mask; bits 28 to 31 do not.
  EXPECT_EQ(ModuleCommande(0x81280100u), 0x01280000u);
  EXPECT_EQ(ModuleCommande(0xF0280100u), 0x00280000u);
}

}  // namespace
