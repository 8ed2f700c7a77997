/*
 * Checks that the _cp literal encodes Unicode text as single Windows-1252 bytes.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Chaine.h"

TEST(Chaine, LitteralCpDonneLesOctets1252) {
  EXPECT_EQ("élément(s)"_cp, "\xE9l\xE9ment(s)");
  EXPECT_EQ("€ Œ ÿ"_cp, "\x80 \x8C \xFF");
  EXPECT_EQ(""_cp, "");
}
