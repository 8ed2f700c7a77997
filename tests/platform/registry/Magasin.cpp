/*
 * Checks a registry-like store that keeps keys and typed byte values in a text file per hive. Each
 * test first creates a TRegistreTemporaire, then goes through the store's functions, and some also
 * write or read the hive file directly to check what is on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/Magasin.h"
#include "support/DossierTemporaire.h"

using namespace registre;

namespace {
// A file that cannot be opened yields empty text, so comparisons with expected content fail.
String Contenu(const String& chemin) {
  std::ifstream f(chemin);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

TEST(MagasinRegistre, FichierIlliblePasEcraseParLaProchaineEcriture) {
  TRegistreTemporaire hives;
  const String fichier = FichierRuche(TRuche::Machine);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // store looks for it.
  std::ofstream(fichier) << "pas un registre\n";
  EXPECT_FALSE(OuvrirCle(TRuche::Machine, "Software"));
  // Creating a key must fail too: saving it would replace content the store could not parse.
  EXPECT_FALSE(CreerCle(TRuche::Machine, "Software"));
  EXPECT_EQ(Contenu(fichier), "pas un registre\n");
}

TEST(MagasinRegistre, EcritureAtomiqueSansResteEtValeursConservees) {
  TRegistreTemporaire hives;
  ASSERT_TRUE(CreerCle(TRuche::Utilisateur, "Software\\A\\B"));
  EXPECT_TRUE(OuvrirCle(TRuche::Utilisateur, "Software\\A")) << "parents are created";
  // Zero, newline, space and 0xFF would break a format that stored raw text or stopped at a
  // terminator.
  const TValeur v{TTypeValeur::Chaine, {'x', 0, '\n', ' ', 0xFF}};
  ASSERT_TRUE(EcrireValeur(TRuche::Utilisateur, "Software\\A\\B", "Nom avec espace", v));
  ASSERT_TRUE(EcrireValeur(TRuche::Utilisateur, "Software\\A\\B", "", TValeur{TTypeValeur::Entier, {1, 2, 3, 4}}));
  // Lookup ignores case and outer backslashes, in the path, and case in the value name.
  auto lu = LireValeur(TRuche::Utilisateur, "\\software\\a\\b\\", "NOM AVEC ESPACE");
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->Octets, v.Octets);
  EXPECT_EQ(LireValeur(TRuche::Utilisateur, "Software\\A\\B", "")->Type, TTypeValeur::Entier);
  EXPECT_FALSE(EcrireValeur(TRuche::Utilisateur, "Software\\Absente", "x", v)) << "the key must exist";
  EXPECT_TRUE(SupprimerValeur(TRuche::Utilisateur, "Software\\A\\B", "nom avec espace"));
  EXPECT_FALSE(SupprimerValeur(TRuche::Utilisateur, "Software\\A\\B", "nom avec espace"));
  for (const auto& e : std::filesystem::directory_iterator(hives.Chemin() + "/utilisateur"))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// A hive written by hand or by an older program may spell a key path with
// extra separators; the key must still answer to its plain path.
class MagasinCheminsLus : public ::testing::TestWithParam<const char*> {};

TEST_P(MagasinCheminsLus, CleLueSousSonCheminNormalise) {
  TRegistreTemporaire hives;
  auto hexa = [](const std::string& t) {
    std::string r;
    // The unsigned char keeps bytes from 0x80 up from giving a negative index. 'S' is 0x53, so it
    // becomes "53".
    for (unsigned char c : t) r += "0123456789ABCDEF"[c >> 4], r += "0123456789ABCDEF"[c & 15];
    return r;
  };
  const std::string chemin = GetParam();
  // The C line declares the key; the V line gives key, value name, type and data, here "Nom"
  // holding 'v'.
  std::ofstream(FichierRuche(TRuche::Machine)) << "VR-REGISTRE 1\nC " << hexa(chemin) << "\nV " << hexa(chemin)
                                               << " 4E6F6D 1 76\n";
  EXPECT_TRUE(OuvrirCle(TRuche::Machine, "Software\\A"));
  auto lu = LireValeur(TRuche::Machine, "Software\\A", "Nom");
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->Octets, std::vector<std::uint8_t>{'v'});
  // Writing forces the file to be saved again, which reveals the path the store kept:
  // "Software\A\" loses its final 5C.
  ASSERT_TRUE(EcrireValeur(TRuche::Machine, "Software\\A", "Nom", TValeur{TTypeValeur::Chaine, {'w'}}));
  // Written back under its plain path ("Software\A"), once.
  EXPECT_EQ(Contenu(FichierRuche(TRuche::Machine)),
            "VR-REGISTRE 1\nC 536F6674776172655C41\nV 536F6674776172655C41 4E6F6D 1 77\n");
}

INSTANTIATE_TEST_SUITE_P(Cas, MagasinCheminsLus,
                         ::testing::Values("Software\\A\\", "\\Software\\A", "Software\\\\A", "Software\\A\\\\"));
