/*
 * Exercises a component that reads and writes strings and integers below a root key in two
 * registry hives, machine and user. Methods with a hive suffix touch that hive alone; the others
 * combine both, and reads take an order. An operation updates an error flag and may set an error
 * text, and a failed read returns the caller's default. The temporary hives start empty, so a key
 * exists only once a test has written to it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kernel/system/RegistreComposant.h"
#include "support/DossierTemporaire.h"

using ComposantRegistre::TRegistre;

namespace {

class RegistreComposant : public ::testing::Test {
 protected:
  // The root must be set before any access, since value names are looked up below it.
  void SetUp() override { reg.SetRacine("Software\\Essai\\Serveur"); }
  TRegistreTemporaire hives;
  TRegistre reg;
};

// The strings must hold whole numbers: the same case is stored as text and, through std::stoi, as
// an integer, so both kinds of read are held to one rule.
struct CasPreseance {
  const char* machine;      // nullptr: absent
  const char* utilisateur;  // nullptr: absent
  // 0 tries the user hive first and 1 the machine hive, each falling back on the other. Any other
  // value tested here, 2, reads neither and gives the default.
  int ordre;
  const char* attendu;
};

class PreseanceDesRuches : public RegistreComposant, public ::testing::WithParamInterface<CasPreseance> {};

}  // namespace

TEST_P(PreseanceDesRuches, LireChaineEtLireEntierSuiventLOrdre) {
  const auto& c = GetParam();
  if (c.machine) {
    reg.EcrireChaineMachine("Hote", c.machine);
    reg.EcrireEntierMachine("Port", std::stoi(c.machine));
  }
  if (c.utilisateur) {
    reg.EcrireChaineUtilisateur("Hote", c.utilisateur);
    reg.EcrireEntierUtilisateur("Port", std::stoi(c.utilisateur));
  }
  EXPECT_EQ(reg.LireChaine("Hote", "99", c.ordre), c.attendu);
  EXPECT_EQ(reg.LireEntier("Port", 99, c.ordre), std::stoi(c.attendu));
}

INSTANTIATE_TEST_SUITE_P(Ordres, PreseanceDesRuches,
                         ::testing::Values(CasPreseance{"1", "2", 0, "2"}, CasPreseance{"1", "2", 1, "1"},
                                           CasPreseance{"1", nullptr, 0, "1"}, CasPreseance{nullptr, "2", 0, "2"},
                                           CasPreseance{nullptr, "2", 1, "2"}, CasPreseance{"1", nullptr, 1, "1"},
                                           CasPreseance{nullptr, nullptr, 0, "99"},
                                           CasPreseance{"1", "2", 2, "99"}));

TEST_F(RegistreComposant, CleAbsenteDonneLeDefautEtLeTexteDOuverture) {
  // Nothing has been written yet, so opening the key itself fails and the text names only the
  // path. After the write below, the key exists and a missing value is reported by its own name.
  EXPECT_EQ(reg.LireChaineMachine("Hote", "defaut"), "defaut");
  EXPECT_TRUE(reg.Erreur());
  EXPECT_EQ(reg.DerniereErreur(), "OpenKey failed for path \"Software\\Essai\\Serveur\"");
  reg.EcrireChaineMachine("Hote", "serveur");
  // Success clears the flag but not the text, so the text means something only while Erreur() is
  // true.
  EXPECT_FALSE(reg.Erreur());
  EXPECT_EQ(reg.DerniereErreur(), "OpenKey failed for path \"Software\\Essai\\Serveur\"") << "kept after success";
  EXPECT_EQ(reg.LireChaineMachine("Autre", "d"), "d");
  EXPECT_EQ(reg.DerniereErreur(), "Key \"Autre\" not found in path \"Software\\Essai\\Serveur\"");
}

TEST_F(RegistreComposant, ChaineDe255CaracteresEstLueAbsente) {
  // The longest string that can be read back has 254 characters. One of 255 is written all the
  // same, but reading it gives the default and sets the error flag.
  reg.EcrireChaineUtilisateur("Longue", String(255, 'a'));
  reg.EcrireChaineUtilisateur("Juste", String(254, 'a'));
  EXPECT_EQ(reg.LireChaineUtilisateur("Longue", "d"), "d");
  EXPECT_TRUE(reg.Erreur());
  EXPECT_EQ(reg.LireChaineUtilisateur("Juste", "d"), String(254, 'a'));
  EXPECT_FALSE(reg.Erreur());
}

TEST_F(RegistreComposant, LeTypeStockeNEstPasVerifie) {
  reg.EcrireChaineUtilisateur("Court", "AB");
  reg.EcrireChaineUtilisateur("Long", "ABCDE");
  // The stored bytes are taken as they are, low byte first: A is 0x41 and B is 0x42, hence 0x4241.
  // ABCDE does not fit in the four bytes of an integer, so the default is returned.
  EXPECT_EQ(reg.LireEntierUtilisateur("Court", -1), 0x4241);
  EXPECT_EQ(reg.LireEntierUtilisateur("Long", -1), -1);
  // The bytes in memory are 41 42 43 00, so read as text they give ABC, ended by the zero high
  // byte.
  reg.EcrireEntierUtilisateur("Entier", 0x00434241);
  EXPECT_EQ(reg.LireChaineUtilisateur("Entier", ""), "ABC");
}

TEST_F(RegistreComposant, SansDroitsSurLaMachineLEcritureEchoue) {
  hives.MachineInaccessible();
  reg.EcrireChaine("Hote", "serveur");
  EXPECT_TRUE(reg.Erreur());
  EXPECT_EQ(reg.DerniereErreur(), "CreateKey failed for path \"Software\\Essai\\Serveur\"");
  EXPECT_EQ(reg.LireChaineUtilisateur("Hote", ""), "serveur") << "the user hive was written first";
  // Order 1 asks for the machine hive first; as it cannot be reached, the value comes from the
  // user hive.
  EXPECT_EQ(reg.LireChaine("Hote", "", 1), "serveur");
}

TEST_F(RegistreComposant, SupprimerValeurDansLesDeuxRuches) {
  reg.EcrireChaine("Hote", "serveur");
  reg.SupprimerValeur("Hote");
  EXPECT_FALSE(reg.Erreur());
  EXPECT_EQ(reg.LireChaine("Hote", "d", 0), "d");
  TRegistre autre;
  autre.SetRacine("Software\\Inconnue");
  // Deleting below a root that was never written is an error, not a silent success.
  autre.SupprimerValeurUtilisateur("Hote");
  EXPECT_TRUE(autre.Erreur());
  EXPECT_EQ(autre.DerniereErreur(), "OpenKey failed for path \"Software\\Inconnue\"");
}

TEST_F(RegistreComposant, NomsSansCasseEtFichierReserveAuProprietaire) {
  reg.EcrireChaineUtilisateur("Hote", "serveur");
  TRegistre autre;
  // Neither the case of root and value names nor a closing backslash on the root makes a different
  // key.
  autre.SetRacine("software\\ESSAI\\serveur\\");
  EXPECT_EQ(autre.LireChaineUtilisateur("HOTE", ""), "serveur");
  struct stat st {};
  ASSERT_EQ(::stat((hives.Chemin() + "/utilisateur/utilisateur.reg").c_str(), &st), 0);
  // The mask keeps the permission bits alone: read and write for the owner, nothing for anyone
  // else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistreComposant, RacineEstPubliee) {
  bool trouvee = false;
  for (const auto* p : TRegistre::Classe().Proprietes())
    if (p->Nom == "Racine") {
      trouvee = true;
      EXPECT_EQ(p->NomType, "TypeNomCle");
      String valeur;
      // The property reads through untyped pointers, so the destination must really be a String,
      // matching the type of Racine.
      p->Lire(&reg, &valeur);
      EXPECT_EQ(valeur, "Software\\Essai\\Serveur");
    }
  EXPECT_TRUE(trouvee);
  TRegistre neuf;
  EXPECT_EQ(neuf.Racine(), "");
  EXPECT_FALSE(neuf.Erreur());
  EXPECT_EQ(neuf.DerniereErreur(), "");
}
