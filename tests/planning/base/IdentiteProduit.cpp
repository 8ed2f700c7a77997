/*
 * Checks how a version is filled with the product's identity and how it is turned into text. The
 * first test overwrites an unrelated version and reads back its name and four parts. The
 * table-driven test builds a version from each CasTexte row, passes it to TexteVersionProduit with
 * the row's level, flags and genre, and compares the whole string, spaces included.
 */
#include "planning/base/IdentiteProduit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IdentiteProduit, LIdentiteEstVardello6072) {
  TypeVersion v = TypeVersion::De("autre", 1, 2, 3, 4);
  // v starts with another name and other parts, so a field left untouched would show.
  InitialiserIdentiteProduit(v);
  EXPECT_EQ(v.Nom.Chaine(), "VARDELLO");
  EXPECT_EQ(v.Partie1, 6u);
  EXPECT_EQ(v.Partie2, 0u);
  EXPECT_EQ(v.Partie3, 7u);
  EXPECT_EQ(v.Partie4, 2u);
}

struct CasTexte {
  const char* nom;
  std::uint32_t majeur, mineur;
  std::int32_t niveau;
  bool avecGenre, avecNom;
  TypeGenreVersion genre;
  const char* attendu;  // in the shipped French language file
};

class TexteVersion : public ::testing::TestWithParam<CasTexte> {};

TEST_P(TexteVersion, LeTexteSuitLeNiveauLeGenreEtLeNom) {
  const CasTexte& c = GetParam();
  // Parts 3 and 4 stay at 7 and 2 so the level alone decides whether they appear: level 3 ends in
  // ".7", level 4 in ".7.2".
  const TypeVersion v = TypeVersion::De("VARDELLO", c.majeur, c.mineur, 7, 2);
  EXPECT_EQ(TexteVersionProduit(v, c.niveau, c.avecGenre, c.avecNom, c.genre), String(c.attendu));
}

// Majors 4, 5 and 6 read as 2006, 2007 and 2008; the other majors here are written as numbers.
// 0xFFFFFFFF must be treated like major 7 and give " - 1": a signed comparison would see -1 and
// give the ".1" form of major 3.
INSTANTIATE_TEST_SUITE_P(
    Cas, TexteVersion,
    ::testing::Values(
        CasTexte{"ServeurNiveau1SansGenre", 6, 0, 1, false, true, GV_Serveur, "VARDELLO 2008"},
        CasTexte{"ServeurNiveau4AvecGenre", 6, 0, 4, true, true, GV_Serveur, "Serveur VARDELLO 2008 - 0.7.2"},
        CasTexte{"Niveau0AvecGenreNeGardeQueLeCadre", 6, 0, 0, true, true, GV_Serveur, "Serveur VARDELLO "},
        CasTexte{"GenreZeroCompteCommeServeur", 6, 0, 1, true, true, GV_Defaut, "Serveur VARDELLO 2008"},
        CasTexte{"Niveau4SansGenreNiNom", 6, 0, 4, false, false, GV_Serveur, " 2008 - 0.7.2"},
        CasTexte{"Majeur4", 4, 1, 2, false, true, GV_Serveur, "VARDELLO 2006 - 1"},
        CasTexte{"Majeur5", 5, 1, 2, false, true, GV_Serveur, "VARDELLO 2007 - 1"},
        CasTexte{"Majeur7AuNiveau1MontreAussiLeMineur", 7, 0, 1, false, true, GV_Serveur, "VARDELLO 7 - 0"},
        CasTexte{"Majeur3AuNiveau2", 3, 1, 2, false, true, GV_Serveur, "VARDELLO 3.1"},
        CasTexte{"Majeur7AuNiveau3GardeSonNiveau", 7, 0, 3, false, true, GV_Serveur, "VARDELLO 7 - 0.7"},
        CasTexte{"MajeurHautCompareSansSigne", 0xFFFFFFFFu, 1, 2, false, true, GV_Serveur,
                 "VARDELLO 4294967295 - 1"},
        CasTexte{"Monoposte", 6, 0, 1, true, true, GV_Monoposte, "VARDELLO Monoposte 2008"},
        CasTexte{"Controleur", 6, 0, 1, true, true, GV_Controleur, "Contr\xF4leur VARDELLO 2008"},
        CasTexte{"Client", 6, 0, 1, true, true, GV_Client, "Client VARDELLO 2008"},
        CasTexte{"NetColleAuNom", 6, 0, 1, true, true, GV_Net, "VARDELLONet 2008"},
        CasTexte{"ServiceWeb", 6, 0, 1, true, true, GV_ServiceWeb, "Service web VARDELLO 2008"},
        CasTexte{"GenreInconnuNAjouteRien", 6, 0, 1, true, true, TypeGenreVersion(7), "VARDELLO2008"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
