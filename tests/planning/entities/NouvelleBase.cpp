// A base made new in a process that already served another starts its
// record numbers afresh: the counters are the open base's, not the
// process's. Through the program's wiring: the base made by the fixture,
// records created, a second base made new, its first record of each kind.
#include <gtest/gtest.h>

#include <functional>

#include "BaseEntites.h"
#include "planning/tables/Ressource.h"

using namespace essai_entites;

namespace {

class NouvelleBaseProgramme : public BaseEntites {
 protected:
  // Another base made new in the same folder, the open one closed without
  // a question.
  void CreerAutreBase() {
    application.FichierBase().Consultation = true;
    ASSERT_TRUE(CreerNouvelleBase(dossier.Chemin() + "/Autre.SMP"));
    application.FichierBase().Consultation = false;
    Servir();
  }
};

struct CasCompteur {
  const char* nom;
  std::size_t genre;
  std::function<void()> creer;
};

TEST_F(NouvelleBaseProgramme, LePremierArticleDUneNouvelleBasePrendLePremierNumeroApresUneAutreBase) {
  std::uint32_t n = 0;
  const CasCompteur cas[] = {
      {"memo", kGenreTableMemoCours,
       [&] {
         ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("note")), OctetsV{1});
       }},
      {"subject", kGenreTableMatiere,
       [&] { ASSERT_NE(CreerMatiere("M" + std::to_string(++n), "Matiere"), 0); }},
      {"resource", kGenreTableRessource,
       [&] {
         ASSERT_NE(ModuleRessource()->CreerRessource(GR_Salle, "S" + std::to_string(++n), "Salle", "").Valeur, 0u);
       }},
  };
  auto Compteur = [](std::size_t genre) { return ContextePlanning().DerniersNumerosArticles[genre].Valeur; };

  // The numbers the first base's first records took, then a few more.
  std::vector<std::uint32_t> premiers;
  for (const CasCompteur& c : cas) {
    c.creer();
    premiers.push_back(Compteur(c.genre));
    for (int i = 0; i < 3; ++i) c.creer();
    EXPECT_GT(Compteur(c.genre), premiers.back()) << c.nom;
  }
  EXPECT_EQ(premiers[0], 1u) << "a new base's first memo";

  CreerAutreBase();
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    cas[i].creer();
    EXPECT_EQ(Compteur(cas[i].genre), premiers[i]) << cas[i].nom;
  }
  ASSERT_TRUE(ModuleMemoCours()->AllerAMemoCoursParIdentifiant(1));
  EXPECT_EQ(ModuleMemoCours()->ArticleCourant().Texte.Vue(), "note");
}

}  // namespace
