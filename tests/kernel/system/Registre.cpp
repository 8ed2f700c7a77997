/*
 * Checks the program's session settings and its list of recent databases, kept in the registry
 * under a key built from the version. Writes go to the machine hive, while reads try that hive
 * first and then the user's. The session is global to the module, so the fixture initialises it
 * before each of its tests and finalises it afterwards, over temporary hives.
 */
#include <gtest/gtest.h>

#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Fichiers.h"
#include "kernel/system/Registre.h"
#include "platform/rtl/Programme.h"
#include "support/DossierTemporaire.h"

namespace {

void VersionServeur(TypeVersion& v) { v = TypeVersion::De("Serveur", 5, 1, 2, 7); }

// Only the first two version numbers, 5 and 1, enter the key, so versions that differ further down
// share their settings.
const char kCle[] = "Software\\Sorvane\\Serveur\\5.1\\Session";

class SessionRegistre : public ::testing::Test {
 protected:
  void SetUp() override { InitialiserRegistreSession(&VersionServeur, 10); }
  void TearDown() override { FinaliserRegistre(); }

  static std::vector<String> Liste() {
    std::vector<String> r;
    // Reads one slot beyond the maximum of 20, so an overlong list would show. Only trailing
    // blanks are trimmed; a gap in the middle stays visible.
    for (int n = 1; n <= 21; ++n) r.push_back(LireBaseMemorisee(n));
    while (!r.empty() && r.back().empty()) r.pop_back();
    return r;
  }
  static void Remplir(int nombre) {
    // Stores from the highest number down, because each new path goes to the head: b1 comes last
    // and ends up first.
    for (int n = nombre; n >= 1; --n) MemoriserBase("/bases/b" + IntToStr(n) + ".SMP");
  }

  // Being a member, it is built before SetUp and destroyed after TearDown, so the session only
  // ever opens and closes on temporary hives.
  TRegistreTemporaire hives;
};

}  // namespace

TEST_F(SessionRegistre, CleParVersionEtNombreParDefautEcritAussitot) {
  EXPECT_EQ(CheminCleSession(), "Software\\Sorvane\\Serveur\\5.1\\");
  EXPECT_EQ(NombreBasesMemorisees(), 5);
  String erreur;
  EXPECT_EQ(AccesRegistre::LireChaine(registre::TRuche::Machine, kCle, "NombreBasesMemorisees", 100, erreur), "5");
  EcrireValeurSession("NombreBasesMemorisees", "8");
  InitialiserRegistreSession(&VersionServeur, 10);
  EXPECT_EQ(NombreBasesMemorisees(), 8);
  // Text that is not a number counts as no value, so the default passed to the next call, 3, is
  // used.
  EcrireValeurSession("NombreBasesMemorisees", "huit");
  LireNombreBasesMemorisees(3);
  EXPECT_EQ(NombreBasesMemorisees(), 3);
}

TEST_F(SessionRegistre, MemoriserRemonteLeCheminEnTete) {
  Remplir(5);
  ASSERT_EQ(Liste(), (std::vector<String>{"/bases/b1.SMP", "/bases/b2.SMP", "/bases/b3.SMP", "/bases/b4.SMP",
                                          "/bases/b5.SMP"}));
  // Paths are compared without case. The old entry at rank 3 is removed and the new spelling goes
  // first, so b1 and b2 move down one while b4 and b5 keep their ranks.
  MemoriserBase("/BASES/B3.smp");
  EXPECT_EQ(Liste(), (std::vector<String>{"/BASES/B3.smp", "/bases/b1.SMP", "/bases/b2.SMP", "/bases/b4.SMP",
                                          "/bases/b5.SMP"}));
  MemoriserBase("/BASES/B3.smp");
  EXPECT_EQ(Liste().size(), 5u);
  EXPECT_EQ(Liste()[1], "/bases/b1.SMP");
}

TEST_F(SessionRegistre, VingtEntreesAuPlusLaVingtiemeTombe) {
  Remplir(20);
  MemoriserBase("/bases/neuve.SMP");
  const auto liste = Liste();
  ASSERT_EQ(liste.size(), 20u);
  EXPECT_EQ(liste.front(), "/bases/neuve.SMP");
  EXPECT_EQ(liste.back(), "/bases/b19.SMP");
}

TEST_F(SessionRegistre, LectureSeRabatSurLaRucheUtilisateur) {
  String erreur;
  AccesRegistre::Ecrire(registre::TRuche::Utilisateur, kCle, "Base 1", AccesRegistre::ValeurChaine("/u.SMP"), erreur);
  EXPECT_EQ(LireBaseMemorisee(1), "/u.SMP");
  // The write goes to the machine hive and hides the user's value without replacing it.
  EcrireValeurSession("Base 1", "/m.SMP");
  EXPECT_EQ(LireBaseMemorisee(1), "/m.SMP");
  EXPECT_EQ(LireBaseMemorisee(2), "");
  EXPECT_TRUE(RegistreSession()->Erreur());
  EXPECT_EQ(RegistreSession()->DerniereErreur(),
            "Key \"Base 2\" not found in path \"Software\\Sorvane\\Serveur\\5.1\\Session\"");
}

TEST_F(SessionRegistre, SansDroitsSurLaMachineRienNEstMemorise) {
  String erreur;
  AccesRegistre::Ecrire(registre::TRuche::Utilisateur, kCle, "Base 1", AccesRegistre::ValeurChaine("/u.SMP"), erreur);
  hives.MachineInaccessible();
  // The refused write is not diverted to the user hive: the list still reads /u.SMP from there,
  // alone.
  MemoriserBase("/autre.SMP");
  EXPECT_TRUE(RegistreSession()->Erreur());
  EXPECT_EQ(RegistreSession()->DerniereErreur(),
            "CreateKey failed for path \"Software\\Sorvane\\Serveur\\5.1\\Session\"");
  EXPECT_EQ(Liste(), std::vector<String>{"/u.SMP"});
}

TEST_F(SessionRegistre, NomInitialSelonLaBaseMemorisee) {
  const String dossier = hives.Chemin() + "/bases/";
  TDirectory::Creer(dossier);
  EXPECT_EQ(NomInitialOuvertureBase("SMP", "Bases/"), "*.SMP") << "the program's subfolder does not exist";
  EXPECT_EQ(NomInitialOuvertureBase(".SMP", ""), RepertoireApplication() + "*.SMP");

  // The file was never created. Its folder is enough for the full name to be proposed, and another
  // extension keeps the folder but turns the name into a pattern.
  MemoriserBase(dossier + "disparue.SMP");
  EXPECT_EQ(NomInitialOuvertureBase("SMP", ""), dossier + "disparue.SMP") << "same extension, folder exists";
  EXPECT_EQ(NomInitialOuvertureBase("ZIP", ""), dossier + "*.ZIP");

  MemoriserBase(hives.Chemin() + "/absent/x.SMP");
  EXPECT_EQ(NomInitialOuvertureBase("SMP", ""), "*.SMP");
}

TEST(RegistreModule, AvantLInitialisationRienNeSeLit) {
  // Clears any session left over and shows that finalising is allowed without a prior
  // initialisation. Reads then give empty strings.
  FinaliserRegistre();
  EXPECT_EQ(RegistreSession(), nullptr);
  EXPECT_EQ(LireBaseMemorisee(1), "");
  EXPECT_EQ(CheminCleSession(), "");
}
