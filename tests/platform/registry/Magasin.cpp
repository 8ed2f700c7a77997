#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/Magasin.h"
#include "support/DossierTemporaire.h"

using namespace registre;

namespace {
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
  std::ofstream(fichier) << "pas un registre\n";
  EXPECT_FALSE(OuvrirCle(TRuche::Machine, "Software"));
  EXPECT_FALSE(CreerCle(TRuche::Machine, "Software"));
  EXPECT_EQ(Contenu(fichier), "pas un registre\n");
}

TEST(MagasinRegistre, EcritureAtomiqueSansResteEtValeursConservees) {
  TRegistreTemporaire hives;
  ASSERT_TRUE(CreerCle(TRuche::Utilisateur, "Software\\A\\B"));
  EXPECT_TRUE(OuvrirCle(TRuche::Utilisateur, "Software\\A")) << "parents are created";
  const TValeur v{TTypeValeur::Chaine, {'x', 0, '\n', ' ', 0xFF}};
  ASSERT_TRUE(EcrireValeur(TRuche::Utilisateur, "Software\\A\\B", "Nom avec espace", v));
  ASSERT_TRUE(EcrireValeur(TRuche::Utilisateur, "Software\\A\\B", "", TValeur{TTypeValeur::Entier, {1, 2, 3, 4}}));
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
