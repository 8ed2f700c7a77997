/*
 * Compares Format's output with exact text and checks which formats it refuses. A first table
 * covers the specifiers, with a comma as decimal separator. Other tests cover arguments that are
 * missing or of the wrong type, outputs longer than a thousand characters, and the limit on width
 * and precision. Refusals are expected as EConvertError.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace {

// The result is computed while the table is being built, so a row that throws ends the test before
// any row is compared.
struct CasFormat {
  const char* nom;
  String attendu;
  String obtenu;
};

TEST(Format, SpecificateursDuFormatDeLaBibliotheque) {
  const CasFormat cas[] = {
      {"chaine", "abc", Format("%s", {"abc"})},
      {"entier negatif", "-42", Format("%d", {-42})},
      {"largeur", "   42", Format("%5d", {42})},
      {"largeur depuis l'argument, a gauche", "ab   |", Format("%-*s|", {5, "ab"})},
      {"hexadecimal sur 8 chiffres", "000000FF", Format("%.8X", {255})},
      {"hexadecimal d'un entier negatif sur 32 bits", "FFFFFFFF", Format("%x", {-1})},
      {"index repete", "a-a", Format("%0:s-%0:s", {"a"})},
      {"apres un index, l'argument suivant", "b c a", Format("%1:s %s %0:s", {"a", "b", "c"})},
      {"pour-cent", "100 %", Format("%d %%", {100})},
      {"precision d'un entier", "007", Format("%.3d", {7})},
      {"precision d'une chaine coupe", "ab", Format("%.2s", {"abcdef"})},
      {"virgule decimale du programme", "1,50", Format("%.2f", {1.5})},
      {"entier 64 bits", "-9000000000", Format("%d", {-9000000000LL})},
      {"caractere", "x=y", Format("%s=%s", {'x', "y"})},
      {"sans specificateur", "texte", Format("texte", {})},
  };
  for (const auto& c : cas) EXPECT_EQ(c.obtenu, c.attendu) << c.nom;
}

TEST(Format, ArgumentManquantOuIncompatibleLeveEConvertError) {
  // In order: an argument is missing, text is given for a number, a number for text, the format
  // ends after the percent sign, the letter is unknown, and the star's width is text.
  EXPECT_THROW(Format("%s %d", {"a"}), EConvertError);
  EXPECT_THROW(Format("%d", {"a"}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
  EXPECT_THROW(Format("%", {1}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
  EXPECT_THROW(Format("%*d", {"a", 1}), EConvertError);
}

TEST(Format, FixeDeGrandePrecisionNEstPasCoupe) {
  const String fixe = Format("%.600f", {1.5});
  // 1.5 is exact in binary, so its 600 decimals are a 5 and 599 zeros.
  EXPECT_EQ(fixe, "1,5" + String(599, '0'));
  const String grand = Format("%.600n", {-1e300});
  // 1e300 has 301 digits, hence 300 / 3 = 100 separators and a first group of one digit. Only the
  // two ends are compared, as the double is not exactly 1e300 and its inner digits are not all
  // zeros.
  ASSERT_EQ(grand.size(), 1 + 301 + 100 + 1 + 600u) << "sign, digits, separators, comma, decimals";
  EXPECT_EQ(grand.substr(0, 6), "-1\xA0" "000");
  EXPECT_EQ(grand.substr(grand.size() - 601), "," + String(600, '0'));
}

// A format can come from a language module: no conversion may ask for more
// than kBorne characters of width or precision.
constexpr int kBorne = 1000;

struct CasBorne {
  const char* nom;
  const char* format;
  // Both are passed every time. Without a star the first is the value and the second goes unused;
  // with a star the first is the width or precision and the second the value.
  int premier, second;  // the arguments
  bool refuse;
};
void PrintTo(const CasBorne& c, std::ostream* os) { *os << c.nom; }

class FormatBorne : public ::testing::TestWithParam<CasBorne> {};

TEST_P(FormatBorne, LargeurEtPrecisionBornees) {
  const CasBorne& c = GetParam();
  if (c.refuse) {
    EXPECT_THROW(Format(c.format, {c.premier, c.second}), EConvertError);
  } else {
    // At the limit itself the output must reach 1000 characters, which shows that the width or
    // precision was applied and not silently reduced.
    EXPECT_GE(Format(c.format, {c.premier, c.second}).size(), std::size_t(kBorne));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FormatBorne,
    ::testing::Values(CasBorne{"LargeurALaBorne", "%1000d", 7, 0, false},
                      CasBorne{"LargeurAuDela", "%1001d", 7, 0, true},
                      CasBorne{"LargeurAuDelaApresUnIndex", "%0:1001d", 7, 0, true},
                      CasBorne{"LargeurAGaucheAuDela", "%-1001d", 7, 0, true},
                      CasBorne{"PrecisionEntiereALaBorne", "%.1000d", 7, 0, false},
                      CasBorne{"PrecisionEntiereAuDela", "%.1001d", 7, 0, true},
                      CasBorne{"PrecisionFixeAuDela", "%.1001f", 7, 0, true},
                      CasBorne{"LargeurEtoileALaBorne", "%*d", kBorne, 7, false},
                      CasBorne{"LargeurEtoileAuDela", "%*d", kBorne + 1, 7, true},
                      CasBorne{"PrecisionEtoileAuDela", "%.*d", kBorne + 1, 7, true},
                      CasBorne{"LargeurDUnMillion", "%1000000d", 7, 0, true}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
