/*
 * These tests drive the path from Config.lng to an installed language module. A line of that file
 * picks a module for a locale, ChangerLangue checks and loads it, asks the subscribers in turn to
 * prepare and, if none refuses, has them apply it. When a message loop has been set and the file
 * gives an update location, a fresh copy is then fetched over HTTP and goes through the same
 * steps. The language state is global to the process, so the fixture resets it before and after
 * each test and gives each one a temporary folder.
 */
#include "database/translation/ChangementDeLangue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "database/translation/Dictionnaire.h"
#include "database/translation/ModuleDeRessources.h"
#include "platform/loop/BoucleMessages.h"
#include "support/ServeurHttpLocal.h"

namespace {

namespace fs = std::filesystem;

// The two modules differ in their text, Oui against Yes, so a test can tell which one is on disk
// or installed. This one also carries an XML declaration and CR LF line ends, which the other goes
// without.
const String kModuleA =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<chaines>\r\n<chaine cle=\"Oui\">Oui</chaine>\r\n</chaines>\r\n";
const String kModuleB = "<chaines><chaine cle=\"Oui\">Yes</chaine></chaines>";

// A folder of its own for the language file and the modules, and a fresh
// language state: tests run side by side in separate processes.
class Langue : public ::testing::Test {
 protected:
  fs::path dossier;

  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char modele[] = "/tmp/vr_langue_XXXXXX";
    ASSERT_NE(::mkdtemp(modele), nullptr);
    dossier = modele;
    DefinirRepertoireLangue(dossier.string());
    // The dictionary subscribes too: these tests count the subscribers.
    TDictionnaire::Finaliser();
    // Also drops the text of Config.lng, which is otherwise read once and kept.
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
  }
  void TearDown() override {
    // The loop may be a member of a derived fixture, destroyed right after TearDown, so its
    // pointer is withdrawn first.
    DefinirBoucleMiseAJour(nullptr);
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
    DefinirRepertoireLangue(String());
    fs::remove_all(dossier);
  }
  // Replaces any earlier content. Binary mode keeps the CR LF pairs as given, and the stream
  // closes on return, so the code under test finds the whole file.
  void Ecrire(const std::string& nom, const std::string& octets) {
    std::ofstream f(dossier / nom, std::ios::binary);
    f << octets;
  }
  // A missing file reads as an empty string, so comparing with the expected bytes also proves that
  // the file is there.
  std::string Lire(const std::string& nom) {
    std::ifstream f(dossier / nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  String Chemin(const std::string& nom) { return (dossier / nom).string(); }
};

// --- which module serves which locale

struct CasModule {
  // Becomes part of the test's name, where GoogleTest accepts only letters and digits, hence the
  // run-together words.
  const char* nom;
  std::string fichier;
  std::uint32_t locale;
  std::string attendu;  // file name in the folder, or "" for none
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name on failure instead
// of a dump of its bytes.
void PrintTo(const CasModule& c, std::ostream* os) { *os << c.nom; }

class LangueModule : public Langue, public ::testing::WithParamInterface<CasModule> {};

TEST_P(LangueModule, PremiereLigneQuiConvientGagne) {
  const CasModule& c = GetParam();
  Ecrire("Config.lng", c.fichier);
  // Chemin("") would give the folder itself with a trailing slash, so "no module" needs its own
  // branch.
  String attendu = c.attendu.empty() ? String() : Chemin(c.attendu);
  EXPECT_EQ(NomModuleDeLangue(c.locale), attendu);
}

// The low ten bits of a locale number are its language: 0x040C and 0x080C share 0x0C, French, and
// differ in the country. NomsLocale has no names for 0x7777.
constexpr std::uint32_t kFrFR = 0x040C, kFrBE = 0x080C, kEnUS = 0x0409, kInconnue = 0x7777;

// Lines are tried from the top and the first match decides, even when Defaut stands before an
// exact locale. For fr-BE, "fr-FR=f.xml" does not match and "fr=l.xml" does, giving l.xml. Keys
// are case-sensitive and end at the first equals sign, so "fr=a=b.xml" names "a=b.xml". The value
// must be a bare file name. A refused one ends the search: after "fr=../dehors.xml" the Defaut
// line is not used as a fallback.
INSTANTIATE_TEST_SUITE_P(
    Cas, LangueModule,
    ::testing::Values(
        CasModule{"DefautEnPremierGagneSurLaLocaleExacte", "Defaut=d.xml\r\nfr-FR=f.xml\r\n", kFrFR, "d.xml"},
        CasModule{"LocaleExacteAvantLaLangue", "fr-FR=f.xml\r\nfr=l.xml\r\n", kFrFR, "f.xml"},
        CasModule{"LangueSeuleDansUnAutrePays", "fr-FR=f.xml\r\nfr=l.xml\r\n", kFrBE, "l.xml"},
        CasModule{"MajusculeALaLangueNeConvientAPersonne", "Fr=l.xml\r\n", kFrFR, ""},
        CasModule{"LigneSansEgalPassee", "sans egal\r\nfr=l.xml", kFrFR, "l.xml"},
        CasModule{"CleAvantLePremierEgal", "fr=a=b.xml\r\n", kFrFR, "a=b.xml"},
        CasModule{"AucuneLigneNeConvient", "en=e.xml\r\nCheminMiseAJour=http://x/\r\n", kFrFR, ""},
        CasModule{"AutreLangue", "fr=l.xml\r\nen=e.xml\r\n", kEnUS, "e.xml"},
        CasModule{"LocaleInconnueSeulementDefaut", "fr=l.xml\r\nDefaut=d.xml\r\n", kInconnue, "d.xml"},
        CasModule{"FichierVide", "", kFrFR, ""},
        CasModule{"FinsDeLigneLF", "en=e.xml\nfr=l.xml\n", kFrFR, "l.xml"},
        CasModule{"CheminRemontantRefuse", "fr=../dehors.xml\r\nDefaut=d.xml\r\n", kFrFR, ""},
        CasModule{"CheminAbsoluRefuse", "fr=/etc/passwd\r\n", kFrFR, ""},
        CasModule{"SousDossierRefuse", "fr=sous/l.xml\r\n", kFrFR, ""},
        CasModule{"AntislashRefuse", "fr=..\\l.xml\r\n", kFrFR, ""},
        CasModule{"NomVideRefuse", "fr=\r\n", kFrFR, ""}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Langue, SansFichierDeLangueAucunModule) {
  EXPECT_EQ(ContenuFichierLangue(), "");
  EXPECT_EQ(NomModuleDeLangue(kFrFR), "");
  EXPECT_FALSE(ChangerLangue(kFrFR));
}

TEST_F(Langue, FichierLuUneFoisPuisGardeJusquALaFinalisation) {
  Ecrire("Config.lng", "fr=a.xml\r\n");
  EXPECT_EQ(NomModuleDeLangue(kFrFR), Chemin("a.xml"));
  // The new content goes unseen at first, because the text read for the first question is still
  // held. Only finalisation makes the next question read the file again, and a.xml becomes b.xml.
  Ecrire("Config.lng", "fr=b.xml\r\n");
  EXPECT_EQ(NomModuleDeLangue(kFrFR), Chemin("a.xml"));
  TImplChangementDeLangue::Finaliser();
  EXPECT_EQ(NomModuleDeLangue(kFrFR), Chemin("b.xml"));
}

TEST_F(Langue, FichierDeLangueDemesureCompteCommeVide) {
  // 10 bytes of valid line plus 2,097,152 of filler. The first line alone would match fr-FR, so
  // the empty result shows that an oversized file is dropped whole rather than cut short.
  Ecrire("Config.lng", "fr=a.xml\r\n" + std::string(2 * 1024 * 1024, '#'));
  EXPECT_EQ(ContenuFichierLangue(), "");
  EXPECT_EQ(NomModuleDeLangue(kFrFR), "");
}

// --- update location

struct CasMiseAJour {
  const char* nom;
  std::string fichier;
  std::string attendu;
};
void PrintTo(const CasMiseAJour& c, std::ostream* os) { *os << c.nom; }

class LangueMiseAJour : public Langue, public ::testing::WithParamInterface<CasMiseAJour> {};

TEST_P(LangueMiseAJour, CheminLuApresUnRetourALaLigne) {
  Ecrire("Config.lng", GetParam().fichier);
  EXPECT_EQ(LireCheminMiseAJour(), GetParam().attendu);
}

// The key is looked for behind a line break, so an entry on the very first line is not found. The
// value runs to the next line end or to the end of the text, and the first of two entries wins.
INSTANTIATE_TEST_SUITE_P(
    Cas, LangueMiseAJour,
    ::testing::Values(CasMiseAJour{"PremiereLigneNonVue", "CheminMiseAJour=http://a/\r\nfr=l.xml\r\n", ""},
                      CasMiseAJour{"LigneSuivanteVue", "fr=l.xml\r\nCheminMiseAJour=http://a/\r\nen=e\r\n", "http://a/"},
                      CasMiseAJour{"JusquALaFinDuTexte", "fr=l.xml\r\nCheminMiseAJour=http://b/m/", "http://b/m/"},
                      CasMiseAJour{"PremiereOccurrence",
                                   "x\r\nCheminMiseAJour=http://1/\r\nCheminMiseAJour=http://2/\r\n", "http://1/"},
                      CasMiseAJour{"Absent", "fr=l.xml\r\n", ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- the user's locale

TEST(NomsLocale, LocaleDeLUtilisateurPriseDeLANGFrancaisParDefaut) {
  struct {
    const char* lang;  // null: unset
    const char* langue;
    const char* pays;
  } cas[] = {
      {"en_GB.UTF-8", "en", "GB"}, {"de_CH@euro", "de", "CH"}, {"pt", "pt", ""},
      {"C", "fr", "FR"},           {"POSIX", "fr", "FR"},      {nullptr, "fr", "FR"},
  };
  const char* avant = std::getenv("LANG");
  // Copied at once, because setenv and unsetenv below may invalidate the pointer that getenv
  // returned.
  std::string sauve = avant ? avant : "";
  for (const auto& c : cas) {
    if (c.lang)
      ::setenv("LANG", c.lang, 1);
    else
      ::unsetenv("LANG");
    String langue, pays;
    // Locale 0 stands for the user's own, taken from LANG: "en_GB.UTF-8" splits into en and GB,
    // and "pt" leaves the country empty. C, POSIX and an unset variable name no language and fall
    // back to fr and FR.
    EXPECT_TRUE(NomsLocale(0, langue, pays)) << (c.lang ? c.lang : "(none)");
    EXPECT_EQ(langue, c.langue) << (c.lang ? c.lang : "(none)");
    EXPECT_EQ(pays, c.pays) << (c.lang ? c.lang : "(none)");
  }
  // The environment belongs to the whole process, so later tests must find LANG as it was,
  // including not set at all.
  if (avant)
    ::setenv("LANG", sauve.c_str(), 1);
  else
    ::unsetenv("LANG");
  String langue, pays;
  EXPECT_FALSE(NomsLocale(0x7777, langue, pays));
  // An explicit number is looked up by itself, whatever LANG holds: 0x080C gives fr and BE.
  EXPECT_TRUE(NomsLocale(0x080C, langue, pays));
  EXPECT_EQ(langue + "-" + pays, "fr-BE");
}

// --- the module's format

TEST(ModuleDeLangue, FormatVerifieAvantUsage) {
  struct {
    const char* nom;
    // A std::string, so that the OctetNul case can hold a zero byte: 9 characters of opening tag,
    // the zero and 10 of closing tag make the length of 20 passed there.
    std::string octets;
    bool accepte;
  } cas[] = {
      {"ModuleComplet", kModuleA, true},
      {"SansDeclaration", kModuleB, true},
      {"Vide", "", false},
      {"PasDuXml", "cle=\"Oui\">Oui</chaine>", false},
      {"MalForme", "<chaines><chaine cle=\"Oui\">Oui</chaines>", false},
      {"AutreRacine", "<html><chaine cle=\"Oui\">Oui</chaine></html>", false},
      {"PageHtml", "<!DOCTYPE html><html><body>404</body></html>", false},
      {"OctetHorsUtf8", "<chaines><chaine cle=\"Oui\">\xE9t\xE9</chaine></chaines>", false},
      {"OctetNul", std::string("<chaines>\0</chaines>", 20), false},
  };
  for (const auto& c : cas) {
    String raison;
    EXPECT_EQ(VerifierModuleDeLangue(c.octets, &raison), c.accepte) << c.nom;
    // The reason is filled exactly when the module is refused, so a caller can report it without a
    // second check.
    EXPECT_EQ(raison.empty(), c.accepte) << c.nom;
  }
  // Well-formed apart from its size: the blanks alone reach the limit and the two tags take it 19
  // bytes over. The reason pointer may be left out.
  EXPECT_FALSE(VerifierModuleDeLangue("<chaines>" + std::string(TailleMaximaleModuleDeLangue, ' ') + "</chaines>"));
}

// --- subscribers

// Writes down what it is asked; refuses when told to.
class Abonne : public TObjetInterfacable, public INotifiableChangementDeLangue {
  VR_CLASSE_DECLARER(Abonne, TObjetInterfacable)
  Abonne(std::vector<std::string>& journal, std::string nom, bool accepte = true)
      : journal_(journal), nom_(std::move(nom)), accepte_(accepte) {}
  // Reads the offered module before answering, so a test can check that its strings were already
  // readable at this stage. A failed read empties lu_ instead of leaving the previous module's
  // text.
  bool PreparerChangementDeLangue(HMODULE module) override {
    journal_.push_back(nom_ + ".Preparer");
    String chaines;
    lu_ = ModulesRessources::LireDonnees(module, "CHAINES", chaines) ? chaines : String();
    return accepte_;
  }
  void AppliquerChangementDeLangue(HMODULE module) override {
    journal_.push_back(nom_ + ".Appliquer");
    (void)module;
  }
  String lu_;

 private:
  // Shared by the subscribers of a test, so that the order of calls between them shows. The vector
  // must outlive them.
  std::vector<std::string>& journal_;
  std::string nom_;
  bool accepte_;
};
VR_CLASSE_IMPL(Abonne)

HMODULE ResInstanceProgramme() {
  // The resource module now serving the program, or 0 when none is installed or the program is not
  // listed. Tests compare this with 0 to prove that a failed change left nothing behind.
  for (const TEntreeModule& m : ModulesRessources::ListeModules())
    if (m.Instance == HInstanceProgramme) return m.ResInstance;
  return 0;
}

String ChainesDe(HMODULE module) {
  String octets;
  ModulesRessources::LireDonnees(module, "CHAINES", octets);
  return octets;
}

TEST_F(Langue, AbonnementUniqueEtListeLibereeQuandElleSeVide) {
  std::vector<std::string> j;
  Abonne a(j, "a"), b(j, "b");
  EXPECT_TRUE(TChangementDeLangue::Abonner(&a));
  // A second subscription of the same object is refused, so it is counted and called once.
  EXPECT_FALSE(TChangementDeLangue::Abonner(&a));
  EXPECT_TRUE(TChangementDeLangue::Abonner(&b));
  ASSERT_NE(TImplChangementDeLangue::Liste(), nullptr);
  EXPECT_EQ(TImplChangementDeLangue::Liste()->NombreElements(), 2);
  EXPECT_TRUE(TChangementDeLangue::Desabonner(&a));
  EXPECT_FALSE(TChangementDeLangue::Desabonner(&a));
  EXPECT_TRUE(TChangementDeLangue::Desabonner(&b));
  // The list goes away with its last subscriber and is made again by the next Abonner. Desabonner
  // must therefore cope with there being no list, as the next line checks.
  EXPECT_EQ(TImplChangementDeLangue::Liste(), nullptr);
  EXPECT_FALSE(TChangementDeLangue::Desabonner(&b));
  EXPECT_TRUE(TChangementDeLangue::Abonner(&b));
  EXPECT_NE(TImplChangementDeLangue::Liste(), nullptr);
  // The list was given the address of a local object, so it has to leave the list before the scope
  // ends.
  TChangementDeLangue::Desabonner(&b);
}

TEST_F(Langue, ChangementAccepteInstalleLeModuleEtPrevientDansLOrdre) {
  Ecrire("Config.lng", "fr=Francais.xml\r\n");
  Ecrire("Francais.xml", kModuleA);
  // A second module beside the program, so that the change has two entries to serve.
  ModulesRessources::AjouterModule(0x00500000, "/usr/lib/vr/Bibliotheque.so");
  std::vector<std::string> j;
  // b subscribes before a, which tells subscription order apart from alphabetical order.
  Abonne b(j, "b"), a(j, "a");
  TChangementDeLangue::Abonner(&b);
  TChangementDeLangue::Abonner(&a);
  EXPECT_TRUE(ChangerLangue(kFrFR));
  // Every subscriber has prepared before the first one applies, so a late refusal cannot leave
  // some of them switched and others not.
  EXPECT_EQ(j, (std::vector<std::string>{"b.Preparer", "a.Preparer", "b.Appliquer", "a.Appliquer"}));
  EXPECT_EQ(a.lu_, kModuleA);
  // Each module of the program has its own load of the file.
  auto modules = ModulesRessources::ListeModules();
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_NE(modules[0].ResInstance, 0u);
  EXPECT_NE(modules[1].ResInstance, 0u);
  EXPECT_NE(modules[0].ResInstance, modules[1].ResInstance);
  EXPECT_EQ(ChainesDe(modules[1].ResInstance), kModuleA);
  EXPECT_EQ(ModulesRessources::NombreChargements(), 2);

  // A second change replaces those loads rather than adding to them.
  HMODULE avant = ResInstanceProgramme();
  EXPECT_TRUE(ChangerLangue(kFrFR));
  EXPECT_EQ(ModulesRessources::NombreChargements(), 2);
  // The count alone would not show which loads remain; the handle from the first change must have
  // been released.
  EXPECT_FALSE(ModulesRessources::EstCharge(avant));
  TChangementDeLangue::Desabonner(&a);
  TChangementDeLangue::Desabonner(&b);
}

TEST_F(Langue, AbonneQuiRefuseArreteLeChangementSansRienInstaller) {
  Ecrire("Config.lng", "fr=Francais.xml\r\n");
  Ecrire("Francais.xml", kModuleA);
  std::vector<std::string> j;
  Abonne a(j, "a"), refus(j, "refus", false), c(j, "c");
  TChangementDeLangue::Abonner(&a);
  TChangementDeLangue::Abonner(&refus);
  TChangementDeLangue::Abonner(&c);
  EXPECT_FALSE(ChangerLangue(kFrFR));
  // c is missing from the journal: the first refusal ends the round, and a, though already
  // prepared, is not told to apply.
  EXPECT_EQ(j, (std::vector<std::string>{"a.Preparer", "refus.Preparer"}));
  EXPECT_EQ(ResInstanceProgramme(), 0u);
  // The loads made for the attempt are released again, not just left uninstalled.
  EXPECT_EQ(ModulesRessources::NombreChargements(), 0);
  for (Abonne* x : {&a, &refus, &c}) TChangementDeLangue::Desabonner(x);
}

TEST_F(Langue, ModuleIllisibleOuInvalideNeDemandeRienAuxAbonnes) {
  // Francais.xml is named but never written, so French fails on reading; English.xml exists but
  // has the wrong root, so English fails on checking.
  Ecrire("Config.lng", "fr=Francais.xml\r\nen=English.xml\r\n");
  Ecrire("English.xml", "<html>pas un module</html>");
  std::vector<std::string> j;
  Abonne a(j, "a");
  TChangementDeLangue::Abonner(&a);
  std::vector<String> lignes;
  EXPECT_FALSE(ChangerLangue(kFrFR, [&](const String& l) { lignes.push_back(l); }));
  EXPECT_FALSE(ChangerLangue(kEnUS));
  // Both failures come before the subscribers are asked, so they are never offered a module that
  // cannot serve.
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(ResInstanceProgramme(), 0u);
  EXPECT_FALSE(lignes.empty());
  TChangementDeLangue::Desabonner(&a);
}

// --- refresh of the module

struct CasReponse {
  const char* nom;
  bool recue;
  // -1 is passed on as it stands and means that the server announced no length, which is reason
  // enough to refuse.
  std::int64_t longueur;  // -2: the body's own length
  std::string corps;
  bool remplace;
};
void PrintTo(const CasReponse& c, std::ostream* os) { *os << c.nom; }

class LangueReponse : public Langue, public ::testing::WithParamInterface<CasReponse> {};

TEST_P(LangueReponse, SeulUnModuleCompletRemplaceLeFichier) {
  const CasReponse& c = GetParam();
  Ecrire("Francais.xml", kModuleA);
  TReponseHttp r;
  r.Recue = c.recue;
  // Fixed at 200, so a refusal here comes from the reception, the length or the body, never from
  // the status.
  r.Statut = 200;
  r.Corps.assign(c.corps.begin(), c.corps.end());
  // For kModuleB, -2 becomes 49, its real size, and passes; 1000 stays and is refused because the
  // body is shorter. 0x100000000 has 32 low zero bits, so it would turn into 0 if it were cut to
  // 32 bits.
  r.LongueurAnnoncee = c.longueur == -2 ? std::int64_t(c.corps.size()) : c.longueur;
  EXPECT_EQ(TModuleDeRessources::AppliquerMiseAJour(Chemin("Francais.xml"), r, {}), c.remplace);
  EXPECT_EQ(Lire("Francais.xml"), c.remplace ? c.corps : kModuleA);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LangueReponse,
    ::testing::Values(CasReponse{"ModuleComplet", true, -2, kModuleB, true},
                      CasReponse{"RienRecu", false, -1, "", false},
                      CasReponse{"SansLongueur", true, -1, kModuleB, false},
                      CasReponse{"LongueurAuDelaDe32Bits", true, 0x100000000LL, kModuleB, false},
                      CasReponse{"CorpsPlusCourtQueAnnonce", true, 1000, kModuleB, false},
                      CasReponse{"PageHtml", true, -2, "<!DOCTYPE html><html>erreur</html>", false},
                      CasReponse{"PasUnModule", true, -2, "<autre/>", false},
                      CasReponse{"CorpsVide", true, -2, "", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ModuleDeLangue, RequeteDeMiseAJourNommeLeFichierSansSonDossier) {
  // The literal is split because the a of "ais" would otherwise be read as another hexadecimal
  // digit. The single byte E7 becomes the UTF-8 pair C3 A7 before escaping, and the space becomes
  // %20.
  TRequeteHttp r = TModuleDeRessources::RequeteMiseAJour("/opt/vr/Fran\xE7" "ais 2.xml", "http://h/l/");
  EXPECT_EQ(r.Url, "http://h/l/Fran%C3%A7ais%202.xml");
  EXPECT_EQ(r.AgentUtilisateur, "Module de traduction Sorvane");
  EXPECT_EQ(r.TailleMaximale, TailleMaximaleModuleDeLangue);
}

class LangueServeur : public Langue {
 protected:
  ServeurHttpLocal serveur;
  TBoucleMessages boucle;
  std::vector<std::string> j;
  std::vector<String> lignes;

  // Runs the loop until the refresh has ended one way or the other.
  void AttendreMiseAJour() {
    // A guard against waiting for ever: after 10,000 ms the timer's message quits the loop with 1,
    // whereas Journal quits it with 0. Executer returns that code, so 0 means the refresh came to
    // an end.
    HWND garde = boucle.CreerFenetre([&](TMessage&) { boucle.PosterQuitter(1); });
    boucle.SetTimer(garde, 1, 10000);
    EXPECT_EQ(boucle.Executer(), 0) << "the refresh never ended";
  }
  TJournalLangue Journal() {
    return [this](const String& l) {
      lignes.push_back(l);
      // These fragments are the only signal that the refresh is over. If the wording of the
      // messages changes, the loop runs until the guard and the test fails. The lambda holds this
      // fixture, so it must not be called after the test.
      if (l.find("mis à jour"_cp) != String::npos || l.find("refusée"_cp) != String::npos) boucle.PosterQuitter(0);
    };
  }
};

TEST_F(LangueServeur, ModuleFraisRemplaceLeFichierEtEstInstalle) {
  Ecrire("Config.lng", "fr=Francais.xml\r\nCheminMiseAJour=" + serveur.Base() + "langues/\r\n");
  Ecrire("Francais.xml", kModuleA);
  serveur.RepondreCorps("/langues/Francais.xml", kModuleB);
  // Without a loop there is no refresh, as SansBoucleLeModuleLocalSertSansMiseAJour shows. It must
  // be set before ChangerLangue.
  DefinirBoucleMiseAJour(&boucle);
  Abonne a(j, "a");
  TChangementDeLangue::Abonner(&a);
  // The local module serves at once.
  EXPECT_TRUE(ChangerLangue(kFrFR, Journal()));
  // The loop has not run yet, so the answer cannot have arrived: the change does not wait for the
  // server.
  EXPECT_EQ(a.lu_, kModuleA);
  AttendreMiseAJour();
  EXPECT_EQ(Lire("Francais.xml"), kModuleB);
  EXPECT_EQ(a.lu_, kModuleB);
  EXPECT_EQ(ChainesDe(ResInstanceProgramme()), kModuleB);
  // The refreshed module goes through a complete second round, so subscribers may refuse it like
  // any other.
  EXPECT_EQ(j, (std::vector<std::string>{"a.Preparer", "a.Appliquer", "a.Preparer", "a.Appliquer"}));
  auto requetes = serveur.Requetes();
  // A single request: the change made by the refresh has not asked the server again.
  ASSERT_EQ(requetes.size(), 1u);
  // rfind from position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(requetes[0].rfind("GET /langues/Francais.xml HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(requetes[0].find("User-Agent: Module de traduction Sorvane\r\n"), std::string::npos);
  TChangementDeLangue::Desabonner(&a);
}

TEST_F(LangueServeur, PageHtmlDuServeurGardeLAncienModule) {
  Ecrire("Config.lng", "fr=Francais.xml\r\nCheminMiseAJour=" + serveur.Base() + "\r\n");
  Ecrire("Francais.xml", kModuleA);
  serveur.RepondreCorps("/Francais.xml", "<!DOCTYPE html><html><body>Introuvable</body></html>");
  DefinirBoucleMiseAJour(&boucle);
  Abonne a(j, "a");
  TChangementDeLangue::Abonner(&a);
  EXPECT_TRUE(ChangerLangue(kFrFR, Journal()));
  AttendreMiseAJour();
  EXPECT_EQ(Lire("Francais.xml"), kModuleA);
  EXPECT_EQ(ChainesDe(ResInstanceProgramme()), kModuleA);
  // Only the first round is there: the page was turned down before any subscriber was asked.
  EXPECT_EQ(j, (std::vector<std::string>{"a.Preparer", "a.Appliquer"}));
  TChangementDeLangue::Desabonner(&a);
}

TEST_F(Langue, SansBoucleLeModuleLocalSertSansMiseAJour) {
  Ecrire("Config.lng", "fr=Francais.xml\r\nCheminMiseAJour=http://127.0.0.1:9/\r\n");
  Ecrire("Francais.xml", kModuleA);
  std::vector<String> lignes;
  EXPECT_TRUE(ChangerLangue(kFrFR, [&](const String& l) { lignes.push_back(l); }));
  EXPECT_EQ(ChainesDe(ResInstanceProgramme()), kModuleA);
  // An update location is configured, yet the change succeeds with the local file and writes a
  // single line to the journal.
  EXPECT_EQ(lignes.size(), 1u);
}

}  // namespace
