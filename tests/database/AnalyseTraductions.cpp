/*
 * Checks that translation texts are read and written back unchanged, and that the light lock
 * excludes other threads. The chaine reader pushes pairs into a callback, which Lire gathers in
 * order for one comparison. The map parser is pulled instead: Suivant walks the #define lines
 * while TexteDrc searches the string table, and calls to the two can alternate. EcrireDrc output
 * goes back through that same parser. The lock test sets a second thread against a lock entered
 * twice.
 */
#include "database/translation/AnalyseTraductions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include "database/translation/VerrouLeger.h"

namespace {

using Paires = std::vector<std::pair<String, String>>;

Paires Lire(std::string_view octets) {
  Paires r;
  ParcourirChaines(octets, [&](const String& cle, const String& texte) { r.emplace_back(cle, texte); });
  return r;
}

TEST(ParcourirChaines, ClesEtTextesLusDansLOrdreAvecEntitesEtRetoursChariot) {
  // UTF-8 bytes as a language module holds them; "\xC3\xA9" is e acute.
  const std::string octets =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<chaines>\r\n"
      "<chaine id=\"1\" cle=\"Oui\">Oui</chaine>\r\n"
      "<chaine cle=\"A&amp;B\">x &lt; y &quot;z&quot; &gt;</chaine>\r\n"
      "<chaine cle=\"Multi\">l1\nl2\rl3\r\nl4</chaine>\r\n"
      "<chaine cle=\"Cl\xC3\xA9\">\xC3\xA9l\xC3\xA8ve</chaine>\r\n"
      "<chaine cle=\"Oui\">Encore</chaine>\r\n"
      "<chaine cle=\"\"></chaine>\r\n"
      "</chaines>\r\n";
  // Keys and texts leave in different encodings: the key's two bytes C3 A9 become the single byte
  // E9, while the text keeps its UTF-8. A lone \n, a lone \r and an existing \r\n each end as one
  // \r\n. The repeated key and the empty key are delivered too.
  const Paires attendu = {
      {"Oui", "Oui"},
      {"A&B", "x < y \"z\" >"},
      {"Multi", "l1\r\nl2\r\nl3\r\nl4"},
      {"Cl\xE9", "\xC3\xA9l\xC3\xA8ve"},
      {"Oui", "Encore"},
      {"", ""},
  };
  EXPECT_EQ(Lire(octets), attendu);
}

TEST(ParcourirChaines, ElementIncompletArreteLaLecture) {
  // A missing closing quote or closing tag ends the reading, but pairs already delivered stay. A
  // key in single quotes is not recognised.
  struct {
    const char* nom;
    std::string octets;
    Paires attendu;
  } cas[] = {
      {"SansFinDeCle", "<chaine cle=\"A\">a</chaine><chaine cle=\"B>b</chaine>", {{"A", "a"}}},
      {"SansFinDeTexte", "<chaine cle=\"A\">a</chaine><chaine cle=\"B\">b", {{"A", "a"}}},
      {"Rien", "<chaines></chaines>", {}},
      {"AutreGuillemet", "<chaine cle='A'>a</chaine>", {}},
  };
  for (const auto& c : cas) EXPECT_EQ(Lire(c.octets), c.attendu) << c.nom;
}

// The map as the compiler writes it, escapes and all.
const std::string kDrc =
    "/* Resource strings */\r\n"
    "#define Kernel_SUn 65535\r\n"
    "#define Kernel_SDeux 65534\r\n"
    "#define Kernel_SAbsent 65533\r\n"
    "#define Kernel_STrois 00042\r\n"
    "STRINGTABLE\r\n"
    "BEGIN\r\n"
    "\tKernel_SUn,\t\"Un \\\"cit\xE9\\\" \\\\ fin\"\r\n"
    "\tKernel_SDeux,\t\"L1\\r\\nL2\\nL3\"\r\n"
    "\tKernel_STrois,\t\"Trois\"\r\n"
    "END\r\n";

TEST(AnalyseurDrc, NomsIdentifiantsEtTextesAvecEchappementsResolus) {
  TAnalyseurDrc a(kDrc);
  String nom, texte;
  std::int32_t id = 0;
  ASSERT_TRUE(a.Suivant(nom, id));
  EXPECT_EQ(nom, "Kernel_SUn");
  EXPECT_EQ(id, 65535);
  ASSERT_TRUE(a.TexteDrc(nom, texte));
  EXPECT_EQ(texte, "Un \"cit\xE9\" \\ fin");
  ASSERT_TRUE(a.Suivant(nom, id));
  EXPECT_EQ(id, 65534);
  ASSERT_TRUE(a.TexteDrc(nom, texte));
  EXPECT_EQ(texte, "L1\r\nL2\r\nL3");
  ASSERT_TRUE(a.Suivant(nom, id));
  EXPECT_EQ(nom, "Kernel_SAbsent");
  // This name has a #define but no table entry. The failed search must not use up the table, since
  // Kernel_STrois is still found below.
  EXPECT_FALSE(a.TexteDrc(nom, texte));
  ASSERT_TRUE(a.Suivant(nom, id));
  EXPECT_EQ(nom, "Kernel_STrois");
  // The zeros of 00042 are padding: the number is decimal, not octal, which would give 34.
  EXPECT_EQ(id, 42);
  ASSERT_TRUE(a.TexteDrc(nom, texte));
  EXPECT_EQ(texte, "Trois");
  EXPECT_FALSE(a.Suivant(nom, id));
}

TEST(AnalyseurDrc, TableDesChainesChercheeEnAvantSeulement) {
  TAnalyseurDrc a(kDrc);
  String texte;
  ASSERT_TRUE(a.TexteDrc("Kernel_SDeux", texte));
  // Behind the working position now.
  EXPECT_FALSE(a.TexteDrc("Kernel_SUn", texte));
  EXPECT_TRUE(a.TexteDrc("Kernel_STrois", texte));
}

TEST(EcrireDrc, FormeLueParLAnalyseur) {
  // Identifiers are padded to five digits, so 7 becomes 00007. The empty text still gets its
  // entry, which lets the lookup below succeed with "" instead of failing.
  const String drc = EcrireDrc({{"M_SA", 65535, "a \"b\" \\ c\r\nd"}, {"M_SB", 7, ""}});
  EXPECT_EQ(drc,
            "/* Resource strings of the module */\r\n"
            "#define M_SA 65535\r\n"
            "#define M_SB 00007\r\n"
            "STRINGTABLE\r\nBEGIN\r\n"
            "\tM_SA,\t\"a \\\"b\\\" \\\\ c\\r\\nd\"\r\n"
            "\tM_SB,\t\"\"\r\n"
            "END\r\n");
  TAnalyseurDrc a(drc);
  String nom, texte;
  std::int32_t id = 0;
  ASSERT_TRUE(a.Suivant(nom, id));
  ASSERT_TRUE(a.TexteDrc(nom, texte));
  EXPECT_EQ(texte, "a \"b\" \\ c\r\nd");
  ASSERT_TRUE(a.Suivant(nom, id));
  EXPECT_EQ(id, 7);
  ASSERT_TRUE(a.TexteDrc(nom, texte));
  EXPECT_EQ(texte, "");
}

TEST(VerrouLeger, ReentrantPourSonFilExclusifPourLesAutres) {
  static TVerrouLeger verrou;
  EntrerVerrouLeger(verrou);
  EntrerVerrouLeger(verrou);
  EXPECT_EQ(verrou.Compteur.load(), 2u);
  std::atomic<bool> entre{false};
  std::thread autre([&] {
    TGardeVerrouLeger g(verrou);
    entre = true;
  });
  // Gives the other thread time to reach the lock; without the wait, a false flag could just mean
  // it had not started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entre.load());
  // Still held once: re-entry counts.
  SortirVerrouLeger(verrou);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entre.load());
  SortirVerrouLeger(verrou);
  // After the join the guard's destructor has run, so the counter can be expected back at 0.
  autre.join();
  EXPECT_TRUE(entre.load());
  EXPECT_EQ(verrou.Compteur.load(), 0u);
}

}  // namespace
