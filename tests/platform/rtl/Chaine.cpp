/*
 * Checks the conversions between Windows-1252 bytes, UTF-8 and UTF-16 against byte values written
 * as escapes.
 */
#include "platform/rtl/Chaine.h"

#include <gtest/gtest.h>

TEST(Chaine, LitteralCpDonneLesOctets1252) {
  EXPECT_EQ("élément(s)"_cp, "\xE9l\xE9ment(s)");
  EXPECT_EQ("€ Œ ÿ ‰"_cp, "\x80 \x8C \xFF \x89");
  EXPECT_EQ(""_cp, "");
}

TEST(Chaine, Les256OctetsFontLAllerRetourParUtf8EtUtf16) {
  String tous;
  // Byte 0 is included, so an embedded NUL must survive both round trips, as must the five bytes
  // to which Windows-1252 assigns no character.
  for (int i = 0; i < 256; ++i) tous += char(i);
  EXPECT_EQ(Utf8VersCp1252(Cp1252VersUtf8(tous)), tous);
  EXPECT_EQ(Utf16VersCp1252(Cp1252VersUtf16(tous)), tous);
}

TEST(Chaine, CaractereSansOctet1252DevientLeRemplacement) {
  EXPECT_EQ(Utf8VersCp1252("a\xE2\x82\xAC\xE4\xB8\xAD"), "a\x80?");
  EXPECT_EQ(Utf16VersCp1252(u"\u4E2D"), "?");
  // A broken UTF-8 sequence never reads past the end.
  EXPECT_EQ(Utf8VersCp1252("\xC3"), "?");
}

TEST(Chaine, Utf16GardeLesPairesDeSubstitution) {
  String utf8 = "\xF0\x9F\x98\x80";  // U+1F600
  WideString w = Utf8VersUtf16(utf8);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(Utf16VersUtf8(w), utf8);
}
