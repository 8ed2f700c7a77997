// Tables: rows, writes under uniqueness rules, events and error codes.
#include <gtest/gtest.h>

#include "Schema.h"

namespace {

using Table = SchemaFixture;

TEST_F(Table, LignesLibereesSontReutiliseesEnDernierLibereEnPremier) {
  EXPECT_EQ(AjouterPays("A", 1), 1);
  EXPECT_EQ(AjouterPays("B", 2), 2);
  EXPECT_EQ(AjouterPays("C", 3), 3);
  ASSERT_TRUE(pays->SupprimerIndice(2));
  ASSERT_TRUE(pays->SupprimerIndice(1));
  EXPECT_EQ(AjouterPays("D", 4), 1);
  EXPECT_EQ(AjouterPays("E", 5), 2);
  EXPECT_EQ(pays->NombreArticles(), 3);
}

TEST_F(Table, DoublonRefuseSansEvenementNiChangement) {
  AjouterPays("France", 33);
  EXPECT_EQ(AjouterPays("FRANCE", 1), kMaxInt) << "names compare without regard to case";
  EXPECT_EQ(pays->DerniereErreur(), -2);
  EXPECT_EQ(pays->TexteErreur(), "Table : Création d'un doublon"_cp);
  EXPECT_EQ(pays->DernierIndexViole(), 1);
  EXPECT_EQ(pays->NombreArticles(), 1);
  AjouterPays("Italie", 39);
  EXPECT_EQ(pays->TexteErreur(), "Table : Création d'un doublon"_cp) << "success never clears the code";
}

}  // namespace
