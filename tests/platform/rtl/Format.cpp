#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace {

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
  EXPECT_THROW(Format("%s %d", {"a"}), EConvertError);
  EXPECT_THROW(Format("%d", {"a"}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
  EXPECT_THROW(Format("%", {1}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
  EXPECT_THROW(Format("%*d", {"a", 1}), EConvertError);
}

}  // namespace
