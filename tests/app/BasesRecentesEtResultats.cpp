// The result report's text and display, and the menu of the bases opened
// last with its compaction of the remembered values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/BasesRecentes.h"
#include "app/RapportResultat.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Registre.h"
#include "planning/base/IdentiteProduit.h"
#include "support/DossierTemporaire.h"

namespace {

// --- the result report

TEST(RapportResultat, DetailDesFilsDirectsSeulementSousLeTitreDetail) {
  // The literal is cut after \xC9 because a hexadecimal escape takes every hexadecimal digit that
  // follows, and the "c" of "chec" is one. "D\xE9tail" needs no cut, as "t" is not a digit.
  auto echec = std::make_unique<TErreur>("\xC9" "chec");
  auto* a = new TErreur("A");
  // The grandchild must stay out of the parent's text: the report goes down one level only.
  a->AjouterFils(new TErreur("petit-fils"));
  echec->AjouterFils(a);
  echec->AjouterFils(new TErreur("B"));
  // "Échec", CR LF twice, "Détail :", CR LF, then CR LF before each child.
  EXPECT_EQ(TexteResultat(echec.get()), "\xC9" "chec\r\n\r\nD\xE9tail :\r\n\r\nA\r\nB");
  // Without children, the message alone.
  EXPECT_EQ(TexteResultat(a->Fils(0)), "petit-fils");
  EXPECT_EQ(TexteResultat(nullptr), "");
}

// One row of the table. `annulation` wins over `erreur` when both are set, and `genre` is not
// compared when `montre` is false.
struct CasAffichage {
  const char* nom;
  bool annulation, erreur, ignorer;
  bool montre;
  std::uint8_t genre;
};
// GoogleTest finds this function through the type's namespace and prints the case's name instead
// of the bytes of the structure.
void PrintTo(const CasAffichage& c, std::ostream* os) { *os << c.nom; }

class AffichageResultat : public ::testing::TestWithParam<CasAffichage> {
 protected:
  // The hook refers to variables of the test's body, so it is cleared here, whichever way the body
  // was left.
  void TearDown() override { HookAfficherMessage = nullptr; }
};

TEST_P(AffichageResultat, GenreSelonLErreurEtAnnulationIgnoreeSansRienMontrer) {
  const CasAffichage& c = GetParam();
  std::unique_ptr<TResultat> resultat;
  if (c.annulation)
    resultat = std::make_unique<TErreurAnnulation>("Annul\xE9");
  else if (c.erreur)
    resultat = std::make_unique<TErreur>("Erreur");
  else
    resultat = std::make_unique<TResultat>();
  struct Vu {
    String texte, titre;
    std::uint8_t genre, boutons;
  };
  std::vector<Vu> vus;
  // The answer is mrAnnuler although only the OK button is offered, so that a result passed on
  // from the box can be told from one made up by AfficherResultat.
  HookAfficherMessage = [&](bool, const String& texte, const String& titre, std::uint8_t genre, std::uint8_t boutons,
                            TObject*, bool modal) {
    EXPECT_TRUE(modal);
    vus.push_back({texte, titre, genre, boutons});
    return mrAnnuler;
  };
  const std::int32_t reponse = AfficherResultat(resultat.get(), "Titre", c.ignorer);
  // An ignored cancellation opens no box and counts as accepted, with 1. The same cancellation
  // with `ignorer` false is shown with kind 0, like any error.
  if (!c.montre) {
    EXPECT_TRUE(vus.empty());
    EXPECT_EQ(reponse, 1);
    return;
  }
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_EQ(vus[0].titre, "Titre");
  EXPECT_EQ(vus[0].genre, c.genre);
  EXPECT_EQ(vus[0].boutons, BoutonOk);
  EXPECT_EQ(reponse, mrAnnuler) << "the box's own result";
}

// The first two rows also set `ignorer`, which shows that it acts on cancellations only: the error
// and the plain result still appear, with kinds 0 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cas, AffichageResultat,
    ::testing::Values(CasAffichage{"ErreurGenreZero", false, true, true, true, 0},
                      CasAffichage{"ResultatSimpleGenreTrois", false, false, true, true, 3},
                      CasAffichage{"AnnulationIgnoreeRendUn", true, true, true, false, 0},
                      CasAffichage{"AnnulationNonIgnoreeMontreeCommeErreur", true, true, false, true, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- the recent bases

class BasesRecentes : public ::testing::Test {
 protected:
  void SetUp() override { InitialiserRegistreSession(&InitialiserIdentiteProduit, 10); }
  // The predicate may refer to a test's local paths, and the menu entries are kept outside the
  // fixture, so both are reset for the next test.
  void TearDown() override {
    DefinirTestSupportAmovible(nullptr);
    ViderEntreesMenuBases();
  }
  // `nombre` bases remembered, each an existing file "bases/bN.SMP".
  std::vector<String> Memoriser(std::int32_t nombre) {
    DefinirNombreBasesMemorisees(nombre);
    EcrireNombreBasesMemorisees();
    std::vector<String> chemins;
    std::filesystem::create_directories(dossier.Chemin() + "/bases");
    for (std::int32_t n = 1; n <= nombre; ++n) {
      const String chemin = dossier.Chemin() + "/bases/b" + IntToStr(n) + ".SMP";
      // One character is enough: the list needs a file that exists, not a base that can be read.
      std::ofstream(chemin) << "x";
      EcrireValeurSession("Base " + IntToStr(n), chemin);
      chemins.push_back(chemin);
    }
    return chemins;
  }
  std::vector<String> Legendes() const {
    // Keeps the menu's order, and leaves out the separator, the settings entry and the hidden
    // entries of places without a base.
    std::vector<String> l;
    for (const TEntreeMenuBase& e : EntreesMenuBases())
      if (e.Sorte == TEntreeMenuBase::Genre::Base && e.Visible) l.push_back(e.Legende);
    return l;
  }

  TRegistreTemporaire ruches;
  TDossierTemporaire dossier;
};

TEST_F(BasesRecentes, LegendeRangDeuxBlancsPuisLeChemin) {
  DefinirNombreBasesMemorisees(3);
  // A path as remembered, relative to the folder the program runs in.
  const std::filesystem::path avant = std::filesystem::current_path();
  // The relative path exists only as seen from this folder, and the legend must show it as
  // written, not completed. The working folder belongs to the whole process, so it is put back at
  // the end.
  std::filesystem::current_path(dossier.Chemin());
  std::filesystem::create_directories("bases");
  const String relatif = "bases/x.SMP";
  std::ofstream(relatif) << "x";
  EcrireValeurSession("Base 1", relatif);
  // A single blank stands for an empty place, the same value that the compaction leaves in the
  // places it frees.
  EcrireValeurSession("Base 2", " ");
  CreerMenuBases();
  ActualiserMenuBases();
  EXPECT_EQ(Legendes(), std::vector<String>{"1:  bases/x.SMP"});
  // One entry per remembered base, the separator, the settings entry.
  ASSERT_EQ(EntreesMenuBases().size(), 5u);
  // Three places are allowed, so three base entries come first (0 to 2), even though only one is
  // visible.
  EXPECT_EQ(EntreesMenuBases()[3].Sorte, TEntreeMenuBase::Genre::Separateur);
  EXPECT_EQ(EntreesMenuBases()[4].Sorte, TEntreeMenuBase::Genre::Parametrage);
  EXPECT_EQ(EntreesMenuBases()[4].Legende.substr(EntreesMenuBases()[4].Legende.size() - 3), "...");
  // Nothing left the list: the values stay as written, the empty slot too.
  EXPECT_EQ(LireBaseMemorisee(2), " ");
  std::filesystem::current_path(avant);
}

TEST_F(BasesRecentes, AvecDouzeLesNeufPremiersRangsPrennentUnBlancDevant) {
  const std::vector<String> chemins = Memoriser(12);
  CreerMenuBases();
  ActualiserMenuBases();
  const std::vector<String> l = Legendes();
  ASSERT_EQ(l.size(), 12u);
  // The ranks are padded to the width of the largest: " 9:  " lines up with "10:  ". With fewer
  // than ten bases there is no padding, as the other tests show.
  for (std::int32_t p = 1; p <= 12; ++p)
    EXPECT_EQ(l[std::size_t(p - 1)], (p <= 9 ? " " : "") + IntToStr(p) + ":  " + chemins[std::size_t(p - 1)]);
}

TEST_F(BasesRecentes, BaseSurSupportAmovibleQuitteLaListeEtLesSuivantesRemontent) {
  const std::vector<String> chemins = Memoriser(4);
  // All four files exist, so the predicate alone makes the second base inaccessible.
  DefinirTestSupportAmovible([&](const String& chemin) { return chemin == chemins[1]; });
  EXPECT_FALSE(BaseAccessible(chemins[1]));
  EXPECT_TRUE(BaseAccessible(chemins[0]));
  CreerMenuBases();
  ActualiserMenuBases();
  // Base 2 leaves, base 3 takes rank 2 and base 4 rank 3. The remembered values are rewritten in
  // the same way, not just the menu, and place 4 becomes blank.
  EXPECT_EQ(Legendes(), (std::vector<String>{"1:  " + chemins[0], "2:  " + chemins[2], "3:  " + chemins[3]}));
  EXPECT_EQ(LireBaseMemorisee(1), chemins[0]);
  EXPECT_EQ(LireBaseMemorisee(2), chemins[2]);
  EXPECT_EQ(LireBaseMemorisee(3), chemins[3]);
  EXPECT_EQ(LireBaseMemorisee(4), " ");
}

TEST_F(BasesRecentes, BaseDisparueQuitteAussiLaListe) {
  const std::vector<String> chemins = Memoriser(3);
  // No predicate is set here: the missing file is reason enough. Losing the first base moves all
  // the others, 2 to 1 and 3 to 2, and blanks place 3.
  std::filesystem::remove(chemins[0]);
  EXPECT_FALSE(BaseAccessible(chemins[0]));
  CreerMenuBases();
  ActualiserMenuBases();
  EXPECT_EQ(Legendes(), (std::vector<String>{"1:  " + chemins[1], "2:  " + chemins[2]}));
  EXPECT_EQ(LireBaseMemorisee(1), chemins[1]);
  EXPECT_EQ(LireBaseMemorisee(3), " ");
}

}  // namespace
