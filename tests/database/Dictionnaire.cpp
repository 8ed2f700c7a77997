/*
 * These tests cover the dictionary that turns keys and resource strings into the current language.
 * On first use it installs the module chosen by Config.lng and fills a table from that module's
 * strings and the program's own string maps; a text without a translation comes from the map. The
 * dictionary subscribes to language changes, prepares a new table when asked and switches to it
 * only when the change is applied. Its lifetime is counted through Acquerir and Liberer, and the
 * fixture resets this global state around each test. The last tests cover the loaders that find
 * strings and resource modules by number or instance.
 */
#include "database/translation/Dictionnaire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "database/translation/ChaineRessource.h"
#include "database/translation/HooksTraduction.h"
#include "kernel/texts/ConversionsTexte.h"

namespace {

namespace fs = std::filesystem;

// Resource strings of this test program; their identifiers follow name order.
const TChaineRessource STestUn("TestTraduction", "SUn", "Premier texte"_cp);
// Appears in none of the modules below, so it shows the fallback. The lone LF and the single-byte
// accents show what conversion the map's text goes through.
const TChaineRessource STestDeux("TestTraduction", "SDeux", "Ligne 1\nligne 2 \xE9t\xE9");

// UTF-8 bytes of a language module; "\xC3\xA9" is e acute.
const std::string kFrancais =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<chaines>\r\n"
    "<chaine cle=\"SupConstOui\">Oui</chaine>\r\n"
    "<chaine cle=\"Double\">Premier</chaine>\r\n"
    "<chaine cle=\"Eleve\">\xC3\xA9l\xC3\xA8ve</chaine>\r\n"
    "<chaine cle=\"TestTraduction_SUn\">Texte traduit</chaine>\r\n"
    "<chaine cle=\"Double\">Second</chaine>\r\n"
    "</chaines>\r\n";
// Has no Double and no Eleve, so a key left over from the French table would show after a change.
const std::string kAnglais =
    "<chaines><chaine cle=\"SupConstOui\">Yes</chaine>"
    "<chaine cle=\"TestTraduction_SUn\">Translated text</chaine></chaines>";
const std::string kSansChaine = "<chaines><!-- rien --></chaines>";

class Dictionnaire : public ::testing::Test {
 protected:
  fs::path dossier;

  void SetUp() override {
    char modele[] = "/tmp/vr_dictionnaire_XXXXXX";
    ASSERT_NE(::mkdtemp(modele), nullptr);
    dossier = modele;
    Reinitialiser();
  }
  void TearDown() override {
    // Comes before Finaliser, which leaves a dictionary alive as long as someone holds it and
    // would let it leak into the next test.
    if (tenu) TDictionnaire::Liberer();
    TDictionnaire::Finaliser();
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
    DefinirRepertoireLangue(String());
    fs::remove_all(dossier);
  }
  // Once finalisation was asked, a dictionary lives only while someone holds it.
  void Tenir() {
    TDictionnaire::Acquerir();
    tenu = true;
  }
  // Tells TearDown that it owes a Liberer. Tests that call Acquerir themselves release it
  // themselves and leave this false.
  bool tenu = false;
  // A fresh dictionary is made from what the folder holds at the next use.
  void Reinitialiser() {
    TDictionnaire::Finaliser();
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
    DefinirRepertoireLangue(dossier.string());
  }
  void Ecrire(const std::string& nom, const std::string& octets) {
    std::ofstream f(dossier / nom, std::ios::binary);
    f << octets;
  }
  void Francais() {
    // Defaut matches any locale, so the tests do not depend on the LANG of the machine.
    Ecrire("Config.lng", "Defaut=Francais.xml\r\n");
    Ecrire("Francais.xml", kFrancais);
  }
  String Chemin(const std::string& nom) { return (dossier / nom).string(); }
};

TEST_F(Dictionnaire, TraduireParCleSansCasseLePremierDesDoublonsEtVidePourLInconnue) {
  Francais();
  struct {
    const char* cle;
    String attendu;
  } cas[] = {
      {"SupConstOui", "Oui"}, {"supconstoui", "Oui"}, {"Double", "Premier"},
      {"Inconnue", ""},       {"", ""},               {"Eleve", "\xE9l\xE8ve"},
  };
  // Double stands twice in the module, as Premier and then Second, and the first is kept. Eleve is
  // stored in UTF-8 but comes back with one byte per accent.
  for (const auto& c : cas) EXPECT_EQ(TraduireCle(c.cle), c.attendu) << c.cle;
  // Asking for CP_UTF8 gives the two-byte accents back.
  EXPECT_EQ(Traduire("Eleve", CP_UTF8), "\xC3\xA9l\xC3\xA8ve");
}

TEST_F(Dictionnaire, CleVideTrouveeQuandLeModuleEnAUne) {
  Ecrire("Config.lng", "Defaut=M.xml\r\n");
  Ecrire("M.xml", "<chaines><chaine cle=\"\">Vide</chaine></chaines>");
  // An empty key is looked up like any other: it gave nothing with the French module only because
  // no entry had it.
  EXPECT_EQ(TraduireCle(""), "Vide");
}

TEST_F(Dictionnaire, ChaineRessourceTraduiteOuTexteDeLaCarte) {
  Francais();
  EXPECT_EQ(STestUn.Texte(), "Texte traduit");
  EXPECT_EQ(TraduireRessource(STestUn.Identifiant(), HInstanceProgramme, 0), "Texte traduit");
  // Not translated: the map's text, line breaks as CR LF.
  EXPECT_EQ(STestDeux.Texte(), "Ligne 1\r\nligne 2 \xE9t\xE9");
  EXPECT_EQ(TraduireRessourceUtf8(STestDeux.Identifiant(), HInstanceProgramme), "Ligne 1\r\nligne 2 \xC3\xA9t\xC3\xA9");
  // An identifier counts only together with its module: the same number under another instance
  // finds nothing.
  EXPECT_EQ(TraduireRessource(STestUn.Identifiant(), 0x00500000, 0), "");
  EXPECT_EQ(TraduireRessource(1, HInstanceProgramme, 0), "");
  // Reachable by its name too.
  EXPECT_EQ(TraduireCle("TestTraduction_SDeux"), "Ligne 1\r\nligne 2 \xE9t\xE9");
}

TEST_F(Dictionnaire, TraductionDisponibleSeulementAvecUnModuleDeLangue) {
  Francais();
  EXPECT_TRUE(TraductionDisponible());
  // The text of Config.lng and the dictionary are both kept once made, so removing the file would
  // go unnoticed without this reset.
  Reinitialiser();
  fs::remove(dossier / "Config.lng");
  EXPECT_FALSE(TraductionDisponible());
  // Without a module the maps still answer.
  EXPECT_EQ(STestUn.Texte(), "Premier texte");
  EXPECT_EQ(TraduireCle("SupConstOui"), "");
}

TEST_F(Dictionnaire, ChangementDeLangueBasculeLesTextes) {
  Francais();
  Ecrire("Anglais.xml", kAnglais);
  // Held across the change, so that one dictionary, still subscribed, answers before and after.
  // Otherwise it would end with each use and be rebuilt from Config.lng.
  Tenir();
  EXPECT_EQ(TraduireCle("SupConstOui"), "Oui");
  EXPECT_TRUE(TListeNotifiables::ChangerModule(Chemin("Anglais.xml"), String(), {}));
  EXPECT_EQ(TraduireCle("SupConstOui"), "Yes");
  EXPECT_EQ(STestUn.Texte(), "Translated text");
  // The new table replaces the old one and is not merged into it.
  EXPECT_EQ(TraduireCle("Double"), "");
}

TEST_F(Dictionnaire, ModuleSansChaineRefuseParLeDictionnaire) {
  Francais();
  Ecrire("Vide.xml", kSansChaine);
  Tenir();
  EXPECT_EQ(TraduireCle("SupConstOui"), "Oui");
  // The dictionary itself refuses as a subscriber, since a table without entries would leave every
  // text untranslated. The French table stays in use.
  EXPECT_FALSE(TListeNotifiables::ChangerModule(Chemin("Vide.xml"), String(), {}));
  EXPECT_EQ(TraduireCle("SupConstOui"), "Oui");
}

// Refuses every change, after the dictionary has prepared its table.
class Refus : public TObjetInterfacable, public INotifiableChangementDeLangue {
  VR_CLASSE_DECLARER(Refus, TObjetInterfacable)
  Refus() = default;
  bool PreparerChangementDeLangue(HMODULE) override { return false; }
  // A refused change must never reach this stage, so a call here is a failure in itself.
  void AppliquerChangementDeLangue(HMODULE) override { ADD_FAILURE() << "told to apply a refused change"; }
};
VR_CLASSE_IMPL(Refus)

TEST_F(Dictionnaire, AbonneQuiRefuseLaisseLaTableCourante) {
  Francais();
  Ecrire("Anglais.xml", kAnglais);
  // Acquired before Refus subscribes, so the dictionary is asked first and has its table ready
  // when the refusal comes. In the other order there would be no prepared table to check.
  TDictionnaire* d = TDictionnaire::Acquerir();
  Refus refus;
  TChangementDeLangue::Abonner(&refus);
  EXPECT_FALSE(TListeNotifiables::ChangerModule(Chemin("Anglais.xml"), String(), {}));
  EXPECT_EQ(TraduireCle("SupConstOui"), "Oui");
  // The dictionary prepared its table and keeps it until its next preparation.
  EXPECT_NE(d->TablePreparee(), nullptr);
  TChangementDeLangue::Desabonner(&refus);
  TDictionnaire::Liberer();
}

TEST_F(Dictionnaire, FinaliserPendantUnUsageAttendLaDerniereLiberation) {
  Francais();
  TDictionnaire::Acquerir();
  EXPECT_EQ(TDictionnaire::Utilisateurs(), 1);
  // With one user left this only records the request. The Liberer below brings the count from 1 to
  // 0 and destroys the dictionary.
  TDictionnaire::Finaliser();
  EXPECT_TRUE(TDictionnaire::Existe());
  TDictionnaire::Liberer();
  EXPECT_FALSE(TDictionnaire::Existe());
}

// Reads a resource string from inside the dictionary's creation.
class LecteurPendantCreation : public TObjetInterfacable, public INotifiableChangementDeLangue {
  VR_CLASSE_DECLARER(LecteurPendantCreation, TObjetInterfacable)
  LecteurPendantCreation() = default;
  bool PreparerChangementDeLangue(HMODULE) override {
    // Asks for a translation while the dictionary is still being made. The call must neither wait
    // for that to finish nor start a second creation, so it gets the map's own text.
    lu = STestUn.Texte();
    return true;
  }
  void AppliquerChangementDeLangue(HMODULE) override {}
  String lu;
};
VR_CLASSE_IMPL(LecteurPendantCreation)

TEST_F(Dictionnaire, ChaineRessourcePendantUneTraductionLueSansTraduction) {
  Francais();
  LecteurPendantCreation lecteur;
  TChangementDeLangue::Abonner(&lecteur);
  // The dictionary is made by this first resource string; making it installs
  // the language module, which asks the subscriber, which reads a string.
  EXPECT_EQ(STestUn.Texte(), "Texte traduit");
  EXPECT_EQ(lecteur.lu, "Premier texte");
  TChangementDeLangue::Desabonner(&lecteur);
}

TEST_F(Dictionnaire, TraductionsConcurrentesDUnChangementDeLangueSansTexteLibere) {
  Francais();
  Ecrire("Anglais.xml", kAnglais);
  // Keeps a single dictionary alive for all the threads, instead of having it made and destroyed
  // under them.
  TDictionnaire::Acquerir();
  std::atomic<bool> fin{false};
  // The threads count their errors here and the main thread checks the total once they have ended.
  std::atomic<int> fautes{0};
  std::vector<std::thread> fils;
  for (int i = 0; i < 4; ++i)
    fils.emplace_back([&] {
      while (!fin) {
        String t = TraduireCle("SupConstOui");
        // A change may fall between any two reads, so both languages are right. An empty or
        // damaged text means that the table was seen half switched or already freed.
        if (t != "Oui" && t != "Yes") ++fautes;
      }
    });
  // Even turns install English and odd ones French, twelve changes in all while the readers run.
  for (int i = 0; i < 12; ++i)
    TListeNotifiables::ChangerModule(Chemin(i % 2 ? "Francais.xml" : "Anglais.xml"), String(), {});
  // Must come before the joins, since the threads loop until they see it.
  fin = true;
  for (auto& f : fils) f.join();
  EXPECT_EQ(fautes.load(), 0);
  TDictionnaire::Liberer();
}

TEST_F(Dictionnaire, SecondeCarteQuiRepeteUnNomLeLieSansAjouter) {
  TTableTraductions table;
  // The defines give each name its number and the string table gives it its text; the parser joins
  // the two by name.
  const String carte =
      "#define M_SA 65000\r\n#define M_SB 65001\r\nSTRINGTABLE\r\nBEGIN\r\n\tM_SA,\t\"a\"\r\n\tM_SB,\t\"b\"\r\nEND\r\n";
  TDictionnaire::AnalyserDrc(carte, table, 0x00500000);
  EXPECT_EQ(table.NombreArticles(), 2);
  // The names are already known, so the count stays at 2 and both entries now belong to
  // 0x00600000. That is why 65000 is found under the second instance and no longer under the
  // first.
  TDictionnaire::AnalyserDrc(carte, table, 0x00600000);
  EXPECT_EQ(table.NombreArticles(), 2);
  // A work object that receives the result of the search. It is borrowed and has to be handed back
  // with RendreTravail.
  TTraduction* travail = TTableTraductions::CreerTravail();
  EXPECT_TRUE(table.ChercherRessource(65000, 0x00600000, travail));
  EXPECT_EQ(travail->GetChaineUnicode()->GetChaine(0), "a");
  EXPECT_FALSE(table.ChercherRessource(65000, 0x00500000, travail));
  TTableTraductions::RendreTravail(travail);
}

TEST_F(Dictionnaire, SansModuleDeLangueLesChainesDuProgrammeLuesSIlEnA) {
  // Only the program's own strings are there, as a bare element without the chaines root that a
  // module file needs.
  ModulesRessources::DefinirDonnees(HInstanceProgramme, "CHAINES", "<chaine cle=\"Propre\">du programme</chaine>");
  EXPECT_EQ(TraduireCle("Propre"), "du programme");
  EXPECT_EQ(FindResourceHInstance(HInstanceProgramme), HInstanceProgramme);
}

TEST_F(Dictionnaire, ModuleFrancaisLivreChoisiEtLu) {
  for (const char* nom : {"Config.lng", "Francais.xml"})
    fs::copy_file(fs::path(VR_SOURCE_DIR) / "data/langues" / nom, dossier / nom);
  std::ifstream f(dossier / "Francais.xml", std::ios::binary);
  const std::string octets((std::istreambuf_iterator<char>(f)), {});
  EXPECT_TRUE(VerifierModuleDeLangue(octets));
  EXPECT_EQ(NomModuleDeLangue(0x040C), Chemin("Francais.xml"));
  // English has no module of its own in the shipped files and gets the French one as well.
  EXPECT_EQ(NomModuleDeLangue(0x0409), Chemin("Francais.xml"));
  Tenir();
  EXPECT_EQ(TraduireCle("SupConstOui"), "Oui");
  EXPECT_EQ(TraduireCle("AutorisationC"), "Connecté en modification"_cp);
  EXPECT_EQ(StatutConnectionEnChaine(AutoriseConsult), "Connecté en consultation"_cp);
}

// --- the run time's other loaders

TEST_F(Dictionnaire, ChaineParNumeroDuPremierModuleQuiLAEtVideSinon) {
  ModulesRessources::AjouterModule(0x00500000, "/usr/lib/vr/Bibliotheque.so");
  ModulesRessources::DefinirChaine(0x00500000, 10, "de la bibliotheque");
  ModulesRessources::DefinirChaine(0x00500000, 11, "seconde");
  // The explicit length keeps the inner zero byte in the stored text. Reading stops there, after
  // the 12 characters of "du programme". Number 11 exists in both modules and the program's is
  // found first.
  ModulesRessources::DefinirChaine(HInstanceProgramme, 11, String("du programme\0reste", 19));
  EXPECT_EQ(LoadStrModifiee(10), "de la bibliotheque");
  EXPECT_EQ(LoadStrModifiee(11), "du programme");
  EXPECT_EQ(LoadStrModifiee(12), "");
  ModulesRessources::DefinirChaine(HInstanceProgramme, 13, "%s et %d");
  EXPECT_EQ(FmtLoadStrModifiee(13, {"un", 2}), "un et 2");
  // A module without a map: its resource strings have no entry.
  EXPECT_EQ(LoadResStringModifiee(0x00500000, 10), "");
}

TEST_F(Dictionnaire, SansFichierDeLangueChaqueModuleGardeSesRessources) {
  ModulesRessources::AjouterModule(0x00500000, "/usr/lib/vr/Bibliotheque.so");
  EXPECT_EQ(FindResourceHInstance(HInstanceProgramme), HInstanceProgramme);
  EXPECT_EQ(FindResourceHInstance(0x00500000), 0x00500000u);
  Francais();
  // Makes the new Config.lng readable, so the unchanged answer below comes from the choice
  // remembered for the module and not from old text.
  TImplChangementDeLangue::Finaliser();
  // Chosen once per module: the choice stays.
  EXPECT_EQ(FindResourceHInstance(HInstanceProgramme), HInstanceProgramme);
}

TEST_F(Dictionnaire, ModuleDeRessourcesChoisiAuPremierBesoin) {
  Francais();
  // No change of language was requested: this first question alone makes the module be chosen and
  // loaded, and its strings are the file's bytes unaltered.
  HMODULE r = FindResourceHInstance(HInstanceProgramme);
  EXPECT_NE(r, HInstanceProgramme);
  String chaines;
  EXPECT_TRUE(ModulesRessources::LireDonnees(r, "CHAINES", chaines));
  EXPECT_EQ(chaines, kFrancais);
}

}  // namespace
