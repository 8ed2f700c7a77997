// The journal of a base, on a base file in a temporary folder and a clock
// set by hand: the folder and the day file's name, the bytes of a line, the
// fields that must not break a line, the switch to the new day's file with
// its timer, the purge of the old day files, and the journal that stays
// silent while it is off.
#include "planning/base/Journal.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ReglagesBase.h"
#include "planning/base/TablesBase.h"
#include "platform/files/AccesFichiers.h"
#include "platform/loop/Horloge.h"
#include "support/DossierTemporaire.h"

namespace fs = std::filesystem;

namespace {

TDateTime Le(int annee, int mois, int jour, int heure = 0, int minute = 0, int seconde = 0, int ms = 0) {
  return EncoderDateHeure(annee, mois, jour, heure, minute, seconde, ms);
}

// Binary mode keeps CR and LF as written, so tests can compare exact bytes. A file that can't be
// opened reads as an empty string.
std::string Lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

// Splits on tabs and keeps empty fields: n tabs give n + 1 fields, so a journal line of 12 fields
// holds 11 tabs. An empty line gives one empty field.
std::vector<std::string> Champs(const std::string& ligne) {
  std::vector<std::string> champs;
  std::size_t debut = 0;
  for (std::size_t tab; (tab = ligne.find('\t', debut)) != std::string::npos; debut = tab + 1)
    champs.push_back(ligne.substr(debut, tab - debut));
  champs.push_back(ligne.substr(debut));
  return champs;
}

// The lines of a day file, each without its CR LF; a line end of any other
// kind would show as a character of a line.
std::vector<std::string> Lignes(const std::string& chemin) {
  const std::string texte = Lire(chemin);
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  for (std::size_t fin; (fin = texte.find("\r\n", debut)) != std::string::npos; debut = fin + 2)
    lignes.push_back(texte.substr(debut, fin - debut));
  // debut reaches the end of the text only if the last line is closed by CR LF. An empty or absent
  // file passes too and gives no lines.
  EXPECT_EQ(debut, texte.size()) << "the file ends with a whole line";
  return lignes;
}

// Looks at the mode bits instead of trying to write, because root can write to a file whatever its
// bits say. An absent file also gives false.
bool EnEcriture(const std::string& chemin) {
  struct stat s {};
  return ::stat(chemin.c_str(), &s) == 0 && (s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Keeps the order of the calls and the interval asked for, but runs no timer: tests call
// ChangerJourJournal themselves when the time has come.
struct MinuterieEnregistreuse : IMinuterieJournal {
  std::vector<std::string> appels;
  void Arreter() override { appels.push_back("Arreter"); }
  void Armer(std::uint32_t intervalleMs) override { appels.push_back("Armer " + std::to_string(intervalleMs)); }
};

// Courses 1 to 9 exist; the texts of course n carry n. A relation n leads to
// course n + 100, which exists too.
struct CoursEnregistreurs : ICoursJournal {
  std::vector<std::string> appels;
  // Key in textes of the course last reached; 0 until a move succeeds.
  std::int64_t courant = 0;
  std::map<std::uint32_t, TTextesCoursJournal> textes;
  void EmpilerCurseurs(bool relations) override { appels.push_back(relations ? "Empiler+R" : "Empiler"); }
  void DepilerCurseurs(bool relations) override { appels.push_back(relations ? "Depiler+R" : "Depiler"); }
  // Records the move before looking the course up, so failed moves appear in appels too. Only
  // courses put in textes by the test can be reached; a failed move returns false and leaves
  // courant as it was. Relation 4, for example, needs an entry 104.
  bool RendreCoursCourant(std::int32_t genre, TNumeroArticle numero) override {
    appels.push_back("Aller " + std::to_string(genre) + " " + std::to_string(numero.Valeur));
    const std::uint32_t cours = genre == 1 ? numero.Valeur + 100 : numero.Valeur;
    if (!textes.count(cours)) return false;
    courant = cours;
    return true;
  }
  // at() throws when courant has no entry, so asking for texts before a first successful move
  // fails the test instead of giving blank texts.
  TTextesCoursJournal TextesCoursCourant() override {
    appels.push_back("Textes " + std::to_string(courant));
    return textes.at(std::uint32_t(courant));
  }
};

// Gives each field a different value, so two fields written in the wrong order show in the line.
// The comma and space in "3A, 3B" must come through unchanged, as only tabs separate fields.
TTextesCoursJournal Textes(const std::string& n, std::int32_t numero) {
  TTextesCoursJournal t;
  t.Matiere = "MATH" + n;
  t.Duree = "1h" + n;
  t.Ressources[0] = "PROF" + n;
  t.Ressources[1] = "3A, 3B";
  t.Ressources[2] = "S" + n;
  t.Place = "lundi 08h00";
  t.Numero = numero;
  t.Dernier = "fin";
  return t;
}

// The base provider set in the fixture captures nothing and reaches the current test's base
// through this pointer. Null stands for having no base.
TNetBase* gBase = nullptr;

// Puts a journal that is switched on in a temporary folder, with the clock, timer, course cursors
// and message display replaced by recorders. It leaves the journal closed: each test opens it
// directly or by writing an entry.
class Journal : public ::testing::Test {
 protected:
  Journal() {
    DefinirHorloge(&horloge);
    // The base name holds a dot before its extension, so the fixture itself depends on cutting at
    // the first one: Base.2008.SMP must lead to Journal_Base.
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.2008.SMP", false));
    gBase = &base;
    // Only base number 0 is answered; another number gets null, as if no such base were loaded.
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? gBase : nullptr; };
    planning->Parametres.ConserverTrace = true;
    ContexteRequete().CodeUtilisateurCourant = std::string_view("ABC");
    etat->Minuterie = &minuterie;
    etat->Cours = &cours;
    // The hook is global and its replacement captures this, so the previous one is kept for the
    // destructor to put back.
    precedent_ = HookAfficherMessageAvecDelai;
    HookAfficherMessageAvecDelai = [this](const String& texte, const String& titre, std::int32_t delai,
                                          std::uint8_t, std::uint8_t, bool) {
      // Joined as text|title|delay. A message without a title therefore shows two bars in a row,
      // as in "...||5000".
      messages.push_back(texte + "|" + titre + "|" + std::to_string(delai));
    };
  }
  // Runs before the members are destroyed, so the global hook, clock and base pointer stop
  // referring to them while they still exist.
  ~Journal() override {
    HookAfficherMessageAvecDelai = precedent_;
    DefinirHorloge(nullptr);
    gBase = nullptr;
  }

  std::string DossierJournalAttendu() const { return dossier.Chemin() + "/Journal_Base/"; }
  std::string Jour(const std::string& nom) const { return DossierJournalAttendu() + nom; }
  // Makes an older day file holding one whole line, creating the journal folder first if needed.
  void CreerJour(const std::string& nom) {
    fs::create_directories(DossierJournalAttendu());
    std::ofstream(Jour(nom)) << "ancien\r\n";
  }
  // Directory order is unspecified, hence the sort. Subfolders are listed as well, and an absent
  // folder throws.
  std::vector<std::string> Fichiers() const {
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(DossierJournalAttendu())) noms.push_back(e.path().filename());
    std::sort(noms.begin(), noms.end());
    return noms;
  }

  // Declared first and so destroyed last: the folder outlives the base and the journal state that
  // use paths inside it.
  TDossierTemporaire dossier;
  // Start time of each test unless it moves the clock. The expected "16/12/26", "21:05:09" and
  // 26-12-16.Txt all come from it.
  THorlogeManuelle horloge{Le(2026, 12, 16, 21, 5, 9)};
  TContextePlanningLocal planning;
  TEtatJournalLocal etat;
  TNetBase base{TypeVersion::De("Base", 1)};
  MinuterieEnregistreuse minuterie;
  CoursEnregistreurs cours;
  std::vector<std::string> messages;

 private:
  THookAfficherMessageAvecDelai precedent_;
};

// --- the folder and the day file

struct CasDossier {
  const char* nom;
  const char* base;
  const char* dossier;
};

// Lets GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
void PrintTo(const CasDossier& c, std::ostream* os) { *os << c.nom; }

class DossierDuJournal : public ::testing::TestWithParam<CasDossier> {};

TEST_P(DossierDuJournal, LeNomDeLaBaseEstCoupeAuPremierPointDuNomPasDuChemin) {
  EXPECT_EQ(DossierJournalDeBase(GetParam().base), GetParam().dossier);
}

// Only dots after the last slash count: Lycee.2008.SMP gives Journal_Lycee, while /bases.v2/ keeps
// its dot. A name without a dot is used whole.
INSTANTIATE_TEST_SUITE_P(
    Cas, DossierDuJournal,
    ::testing::Values(CasDossier{"NomAvecAnnee", "/bases/Lycee.2008.SMP", "/bases/Journal_Lycee/"},
                      CasDossier{"NomSimple", "/bases/Base.SMP", "/bases/Journal_Base/"},
                      CasDossier{"PointDansLeDossier", "/bases.v2/Base.SMP", "/bases.v2/Journal_Base/"},
                      CasDossier{"PointDansLeDossierNomSansPoint", "/a.b/Base", "/a.b/Journal_Base/"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(NomDuFichierDuJour, AnneeSurDeuxChiffresEtZerosEnTete) {
  EXPECT_EQ(NomFichierJournal(Le(2026, 12, 16, 23, 59, 59)), "26-12-16.Txt");
  EXPECT_EQ(NomFichierJournal(Le(2009, 1, 5)), "09-01-05.Txt");
  // The separator is added when missing and not doubled when present.
  EXPECT_EQ(AvecSeparateurFinal("/a/b"), "/a/b/");
  EXPECT_EQ(AvecSeparateurFinal("/a/b/"), "/a/b/");
}

// Opening creates both the folder and the day file, and the new file is included in
// NombreJournaux.
TEST_F(Journal, UneBaseNommeeAvecUnPointJournaliseDansLeDossierACoteDelle) {
  EXPECT_EQ(DossierJournal(), DossierJournalAttendu());
  ASSERT_TRUE(OuvrirJournal());
  EXPECT_EQ(etat->Chemin, Jour("26-12-16.Txt"));
  EXPECT_EQ(etat->DateOuverture, "16/12/26");
  EXPECT_EQ(Fichiers(), std::vector<std::string>{"26-12-16.Txt"});
  EXPECT_EQ(etat->NombreJournaux, 1);
  EXPECT_TRUE(messages.empty());
}

// --- lines

TEST_F(Journal, UneCommandeDonneDouzeChampsEtUneFinDeLigneCRLF) {
  JournaliserCommande(0x80280100);
  ASSERT_TRUE(etat->Ouvert) << "opened by the first command";
  // 61 seconds take 21:05:09 to 21:06:10, which proves that the time is read for each line and not
  // kept from the opening.
  horloge.Avancer(61000);
  JournaliserCommande(0x80280100);
  // Date, time, label and user are filled; the eight course fields stay empty but keep their tabs,
  // so the line still has 12 fields.
  EXPECT_EQ(Lire(Jour("26-12-16.Txt")),
            "16/12/26\t21:05:09\tCM_CREER_PAYS\tABC\t\t\t\t\t\t\t\t\r\n"
            "16/12/26\t21:06:10\tCM_CREER_PAYS\tABC\t\t\t\t\t\t\t\t\r\n");
}

TEST_F(Journal, LeLibelleDUneCommandeEstSonTexteTraduit) {
  JournaliserCommande(0x80190000);
  const auto lignes = Lignes(Jour("26-12-16.Txt"));
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(Champs(lignes[0])[2], TraduireCle("SupTraitementCreation"));
  // Without this, a key missing from the dictionary could make both sides empty and let the
  // comparison above pass.
  EXPECT_FALSE(Champs(lignes[0])[2].empty());
}

TEST_F(Journal, LeFichierNEstModifiableQuePendantQueLeServeurLeTient) {
  ASSERT_TRUE(OuvrirJournal());
  EXPECT_TRUE(EnEcriture(Jour("26-12-16.Txt")));
  JournaliserCommande(0x80280100);
  // Closing takes the write permission away. The next command must give it back before it can
  // append, which the two lines at the end confirm.
  FermerJournal();
  EXPECT_FALSE(etat->Ouvert);
  EXPECT_FALSE(EnEcriture(Jour("26-12-16.Txt")));
  // Reopened the same day, it goes on after what was written.
  JournaliserCommande(0x80280100);
  EXPECT_TRUE(EnEcriture(Jour("26-12-16.Txt")));
  EXPECT_EQ(Lignes(Jour("26-12-16.Txt")).size(), 2u);
}

TEST_F(Journal, JournalEteintNiLigneNiFichier) {
  planning->Parametres.ConserverTrace = false;
  cours.textes[1] = Textes("1", 1);
  const TNumeroArticle numeros[] = {TNumeroArticle(1)};
  // The caller supplies ten fields; the journal puts date and time in front to make twelve. Those
  // not listed here are empty strings.
  const std::array<String, 10> champs{"x"};
  JournaliserCommande(0x80280100);
  JournaliserModificationCours(0, 0x80190000, numeros);
  JournaliserUsageExclusif(true, false);
  AjouterLigneJournal(champs);
  EXPECT_FALSE(etat->Ouvert);
  EXPECT_FALSE(fs::exists(DossierJournalAttendu()));
  // No cursor call at all: the setting is checked before the cursors are pushed, so a journal that
  // is off costs no course lookup.
  EXPECT_TRUE(cours.appels.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(Journal, AjouterUneLigneNOuvrePasLeJournal) {
  const std::array<String, 10> champs{"x"};
  // Written while the journal is closed, so it is dropped and not held back: the file ends up with
  // just the line added after OuvrirJournal.
  AjouterLigneJournal(champs);
  EXPECT_FALSE(etat->Ouvert);
  ASSERT_TRUE(OuvrirJournal());
  AjouterLigneJournal(champs);
  EXPECT_EQ(Lire(Jour("26-12-16.Txt")), "16/12/26\t21:05:09\tx\t\t\t\t\t\t\t\t\t\r\n");
}

// Names come from clients: a tab or a line end in one must not add a field
// or a line.
TEST_F(Journal, TabulationsEtFinsDeLigneDesChampsDeviennentDesEspaces) {
  ContexteRequete().CodeUtilisateurCourant = std::string_view("A\tB");
  TTextesCoursJournal t = Textes("1", 7);
  t.Matiere = "MATH\tS";
  // Replacement goes character by character, so CR LF becomes two spaces: "DUPONT  DURAND". The
  // same treatment applies to the user code, not just to the course texts.
  t.Ressources[0] = "DUPONT\r\nDURAND";
  t.Dernier = "a\nb\rc";
  cours.textes[7] = t;
  const TNumeroArticle numeros[] = {TNumeroArticle(7)};
  JournaliserModificationCours(0, 0x80280100, numeros);
  EXPECT_EQ(Lire(Jour("26-12-16.Txt")),
            "16/12/26\t21:05:09\tCM_CREER_PAYS\tA B\tMATH S\t1h1\tDUPONT  DURAND\t3A, 3B\tS1\tlundi 08h00\t7\ta b c\r\n");
}

// --- courses

struct CasCours {
  const char* nom;
  std::int32_t genre;
  std::vector<std::uint32_t> numeros;
  std::vector<std::string> appels;
  // One entry per course found, so it may be shorter than numeros.
  std::vector<std::string> numerosEcrits;  // the number field of each line
};

void PrintTo(const CasCours& c, std::ostream* os) { *os << c.nom; }

class CoursJournalises : public Journal, public ::testing::WithParamInterface<CasCours> {};

TEST_P(CoursJournalises, UneLigneParCoursTrouveCurseursRemisApres) {
  // Course n carries number n * 10, which tells the course reached from the value asked for:
  // relation 4 leads to course 104 and writes 1040. Course 2 and relation 5 have no texts and
  // can't be reached.
  for (std::uint32_t n : {1u, 3u, 104u}) cours.textes[n] = Textes(std::to_string(n), std::int32_t(n) * 10);
  // A negative number must be written with its sign.
  cours.textes[3].Numero = -5;
  std::vector<TNumeroArticle> numeros;
  for (std::uint32_t n : GetParam().numeros) numeros.push_back(TNumeroArticle(n));
  JournaliserModificationCours(GetParam().genre, 0x80280100, numeros);
  EXPECT_EQ(cours.appels, GetParam().appels);
  // For the empty list, this gives no lines whether or not a day file was created.
  const auto lignes = Lignes(Jour("26-12-16.Txt"));
  ASSERT_EQ(lignes.size(), GetParam().numerosEcrits.size());
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const auto champs = Champs(lignes[i]);
    ASSERT_EQ(champs.size(), 12u);
    EXPECT_EQ(champs[2], "CM_CREER_PAYS");
    EXPECT_EQ(champs[3], "ABC");
    // Field 10 is the course number: date, time, label and user come first, then subject,
    // duration, three resources and place.
    EXPECT_EQ(champs[10], GetParam().numerosEcrits[i]);
  }
}

// A course that isn't found leaves an "Aller" with no "Textes" after it, writes no line and
// doesn't stop the loop. Cursors are pushed once before the loop and popped once after it, even
// for an empty list, with the same relations flag both times.
INSTANTIATE_TEST_SUITE_P(
    Cas, CoursJournalises,
    ::testing::Values(
        CasCours{"NumerosDeCours",
                 0,
                 {1, 2, 3},
                 {"Empiler", "Aller 0 1", "Textes 1", "Aller 0 2", "Aller 0 3", "Textes 3", "Depiler"},
                 {"10", "-5"}},
        CasCours{"NumerosDeRelations", 1, {4, 5}, {"Empiler+R", "Aller 1 4", "Textes 104", "Aller 1 5", "Depiler+R"},
                 {"1040"}},
        CasCours{"ListeVide", 0, {}, {"Empiler", "Depiler"}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Journal, LesHuitTextesDuCoursSuiventLeLibelleEtLUtilisateurDansLOrdre) {
  cours.textes[1] = Textes("1", 42);
  const TNumeroArticle numeros[] = {TNumeroArticle(1)};
  // With a different text in each field, this line fixes the order: Matiere, Duree, the three
  // Ressources, Place, Numero, Dernier.
  JournaliserModificationCours(0, 0x80280100, numeros);
  EXPECT_EQ(Lire(Jour("26-12-16.Txt")),
            "16/12/26\t21:05:09\tCM_CREER_PAYS\tABC\tMATH1\t1h1\tPROF1\t3A, 3B\tS1\tlundi 08h00\t42\tfin\r\n");
}

// --- exclusive use

struct CasExclusif {
  const char* nom;
  bool entree, enregistre;
  // Key of the text expected in field 4, the third of the ten fields that follow date and time.
  const char* cleTroisieme;
  const char* cleDerniere;  // null: empty
};

void PrintTo(const CasExclusif& c, std::ostream* os) { *os << c.nom; }

class UsageExclusif : public Journal, public ::testing::WithParamInterface<CasExclusif> {};

TEST_P(UsageExclusif, TexteDEntreeOuDeSortieEtDernierChampSelonLEnregistrement) {
  JournaliserUsageExclusif(GetParam().entree, GetParam().enregistre);
  const auto lignes = Lignes(Jour("26-12-16.Txt"));
  ASSERT_EQ(lignes.size(), 1u);
  const auto champs = Champs(lignes[0]);
  ASSERT_EQ(champs.size(), 12u);
  const std::vector<std::string> debut(champs.begin(), champs.begin() + 4);
  // The label field is empty here, since no command is involved; the user code keeps its usual
  // place.
  EXPECT_EQ(debut, (std::vector<std::string>{"16/12/26", "21:05:09", "", "ABC"}));
  EXPECT_EQ(champs[4], TraduireCle(GetParam().cleTroisieme));
  EXPECT_FALSE(champs[4].empty());
  for (std::size_t i = 5; i < 11; ++i) EXPECT_EQ(champs[i], "") << i;
  EXPECT_EQ(champs[11], GetParam().cleDerniere ? TraduireCle(GetParam().cleDerniere) : String());
}

// On entry the last field stays empty even though enregistre is true. On leaving, it says whether
// the changes were saved.
INSTANTIATE_TEST_SUITE_P(
    Cas, UsageExclusif,
    ::testing::Values(
        CasExclusif{"Entree", true, true, "SupJournalRentreModeUsageExclusif", nullptr},
        CasExclusif{"SortieEnregistree", false, true, "SupJournalQuitteModeUsageExclusif",
                    "SupJournalEnregistrementModifications"},
        CasExclusif{"SortieNonEnregistree", false, false, "SupJournalQuitteModeUsageExclusif",
                    "SupJournalNonEnregistrementModifications"}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- the day change

struct CasMinuit {
  const char* nom;
  TDateTime maintenant;
  std::uint32_t intervalle;
};

void PrintTo(const CasMinuit& c, std::ostream* os) { *os << c.nom; }

class ChangementDeJour : public Journal, public ::testing::WithParamInterface<CasMinuit> {};

// The returned interval and the armed one must agree, and the timer is stopped before it is armed
// again. The call also opens the journal, which was closed until then.
TEST_P(ChangementDeJour, LaMinuterieSeRearmePourUneMinuteApresMinuit) {
  horloge.FixerDateHeure(GetParam().maintenant);
  EXPECT_EQ(ChangerJourJournal(), GetParam().intervalle);
  EXPECT_EQ(minuterie.appels,
            (std::vector<std::string>{"Arreter", "Armer " + std::to_string(GetParam().intervalle)}));
  EXPECT_TRUE(etat->Ouvert);
}

// The target is 00:01:00 of the next day. From 23:59:30 that is 30 s + 60 s = 90000 ms; from
// 12:00:00.250 it is 43260000 - 250 = 43259750. At 00:01:00 exactly, a whole day is waited and not
// 0 ms. At midnight, the wait runs to the following night: 86400000 + 60000.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementDeJour,
    ::testing::Values(CasMinuit{"TrenteSecondesAvantMinuit", Le(2026, 12, 16, 23, 59, 30), 90000},
                      CasMinuit{"UneMinuteApresMinuit", Le(2026, 12, 17, 0, 1, 0), 86400000},
                      CasMinuit{"MidiEtDesMillisecondes", Le(2026, 12, 16, 12, 0, 0, 250), 43259750},
                      CasMinuit{"Minuit", Le(2026, 12, 17), 86460000}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Journal, ApresMinuitLesLignesVontAuFichierDuNouveauJour) {
  horloge.FixerDateHeure(Le(2026, 12, 16, 23, 59, 30));
  JournaliserCommande(0x80280100);
  ASSERT_EQ(ChangerJourJournal(), 90000u);
  // Moves the clock by exactly the interval just returned, to 00:01:00 on the 17th, as a real
  // timer would.
  horloge.Avancer(90000);
  EXPECT_EQ(ChangerJourJournal(), 86400000u);
  JournaliserCommande(0x80280100);
  EXPECT_EQ(etat->Chemin, Jour("26-12-17.Txt"));
  EXPECT_EQ(etat->DateOuverture, "17/12/26");
  // Changing day closes the old file, which makes it read-only, before lines go to the new one.
  EXPECT_FALSE(EnEcriture(Jour("26-12-16.Txt"))) << "the day left is read-only";
  EXPECT_EQ(Lire(Jour("26-12-16.Txt")), "16/12/26\t23:59:30\tCM_CREER_PAYS\tABC\t\t\t\t\t\t\t\t\r\n");
  EXPECT_EQ(Lire(Jour("26-12-17.Txt")), "17/12/26\t00:01:00\tCM_CREER_PAYS\tABC\t\t\t\t\t\t\t\t\r\n");
}

// --- purge

struct CasPurge {
  const char* nom;
  // Number of day files to keep, with the one being opened included.
  std::int32_t conserves;
  std::vector<std::string> presents;  // before today's file is created
  std::vector<std::string> restants;  // after, sorted
};

void PrintTo(const CasPurge& c, std::ostream* os) { *os << c.nom; }

class Purge : public Journal, public ::testing::WithParamInterface<CasPurge> {};

TEST_P(Purge, OuvrirLeFichierDuJourNeGardeQueLesPlusRecents) {
  planning->Parametres.JoursConservationJournal = GetParam().conserves;
  for (const auto& nom : GetParam().presents) CreerJour(nom);
  // Its name holds a "-" like a day file's, so only its being a folder keeps it out of the count
  // and the deletion.
  fs::create_directories(Jour("dossier-x"));  // a folder is not a day file
  ASSERT_TRUE(OuvrirJournal());
  // The folder is added to each expected list here, then sorted in, to match what Fichiers
  // returns.
  std::vector<std::string> restants = GetParam().restants;
  restants.push_back("dossier-x");
  std::sort(restants.begin(), restants.end());
  EXPECT_EQ(Fichiers(), restants);
  EXPECT_TRUE(messages.empty());
}

// Today's file counts toward the limit: seven old files plus today's make eight, so keeping five
// removes the three oldest. With a limit of 3 and a file dated the 20th, five files are present
// and the 10th and 11th go. In NomQuiNeSeConvertitPas four files count against a limit of 2, but
// only 26-12-10 can be chosen, so three remain.
INSTANTIATE_TEST_SUITE_P(
    Cas, Purge,
    ::testing::Values(
        CasPurge{"CinqGardesSeptPresents",
                 5,
                 {"26-12-09.Txt", "26-12-10.Txt", "26-12-11.Txt", "26-12-12.Txt", "26-12-13.Txt", "26-12-14.Txt",
                  "26-12-15.Txt"},
                 {"26-12-12.Txt", "26-12-13.Txt", "26-12-14.Txt", "26-12-15.Txt", "26-12-16.Txt"}},
        // By the date the name gives, not by the name: "26-9-1" sorts after "26-10-01".
        CasPurge{"ParDateEtNonParNom", 2, {"26-9-1.Txt", "26-10-01.Txt"}, {"26-10-01.Txt", "26-12-16.Txt"}},
        CasPurge{"AnneePrecedente", 2, {"25-12-31.Txt", "26-01-01.Txt"}, {"26-01-01.Txt", "26-12-16.Txt"}},
        CasPurge{"FichierDateApresAujourdhuiJamaisSupprime",
                 3,
                 {"26-12-20.Txt", "26-12-10.Txt", "26-12-11.Txt", "26-12-12.Txt"},
                 {"26-12-12.Txt", "26-12-16.Txt", "26-12-20.Txt"}},
        // Counted, as every plain file with a "-", but never chosen; the
        // file just opened is not chosen either, though dated today.
        CasPurge{"NomQuiNeSeConvertitPas",
                 2,
                 {"notes-a.Txt", "26-12-10.Txt", "26-13-01.Txt"},
                 {"26-12-16.Txt", "26-13-01.Txt", "notes-a.Txt"}},
        CasPurge{"PasPlusQueLeNombreGarde", 5, {"26-12-10.Txt", "sans_tiret.Txt"},
                 {"26-12-10.Txt", "26-12-16.Txt", "sans_tiret.Txt"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The purge goes with the creation of a day file. Today's file already exists here, so both files
// stay despite a limit of 1, though NombreJournaux is still counted.
TEST_F(Journal, RouvrirLeFichierExistantDuJourNePurgePas) {
  planning->Parametres.JoursConservationJournal = 1;
  CreerJour("26-12-10.Txt");
  CreerJour("26-12-16.Txt");
  ASSERT_TRUE(OuvrirJournal());
  EXPECT_EQ(Fichiers(), (std::vector<std::string>{"26-12-10.Txt", "26-12-16.Txt"}));
  EXPECT_EQ(etat->NombreJournaux, 2);
}

// Deletion fails for one name; everything else goes to the file system.
class SuppressionRefusee : public fichiers::TAccesFichiersPosix {
 public:
  // Installs itself as the file access for as long as it lives, so it must be created after the
  // day files and stay in scope while the journal opens.
  explicit SuppressionRefusee(std::string nom) : nom_(std::move(nom)) { fichiers::DefinirAccesFichiers(this); }
  ~SuppressionRefusee() override { fichiers::DefinirAccesFichiers(nullptr); }
  bool Supprimer(const String& chemin) override {
    if (!chemin.ends_with("/" + nom_)) return TAccesFichiersPosix::Supprimer(chemin);
    ++essais;
    // Fails as the system call would, with false and a reason in errno.
    errno = EACCES;
    return false;
  }
  int essais = 0;

 private:
  std::string nom_;
};

// Four files against a limit of 2 call for two deletions. The 10th is refused and the 11th
// removed; the refusal uses up its turn, so the 12th isn't deleted in its place and three files
// remain. One attempt and one message are expected.
TEST_F(Journal, UneSuppressionRefuseeEstSignaleeEtPasReessayee) {
  planning->Parametres.JoursConservationJournal = 2;
  for (const char* nom : {"26-12-10.Txt", "26-12-11.Txt", "26-12-12.Txt"}) CreerJour(nom);
  SuppressionRefusee refus("26-12-10.Txt");
  ASSERT_TRUE(OuvrirJournal());
  EXPECT_EQ(refus.essais, 1);
  EXPECT_EQ(Fichiers(), (std::vector<std::string>{"26-12-10.Txt", "26-12-12.Txt", "26-12-16.Txt"}));
  EXPECT_EQ(messages, std::vector<std::string>{TraduireCle("SupJournalPbSurvenuLorsDestruction") + "||5000"});
}

// --- opening failures

TEST_F(Journal, UnEchecDOuvertureNEstSignaleQuUneFoisEtLOuvertureEstRetentee) {
  // A plain file where the folder should be.
  std::ofstream(dossier.Chemin() + "/Journal_Base") << "x";
  // Both entries try to open the journal and fail, yet a single message is shown.
  JournaliserCommande(0x80280100);
  JournaliserUsageExclusif(true, false);
  EXPECT_FALSE(etat->Ouvert);
  EXPECT_EQ(messages, std::vector<std::string>{TraduireCle("SupJournalPbOuvertureJournal") + "|" +
                                               TraduireCle("SupJournalPbOuvertureJournalTitre") + "|5000"});
  fs::remove(dossier.Chemin() + "/Journal_Base");
  // With the obstacle gone, the next entry opens the journal by itself. The file holds one line:
  // entries made during the failure are lost, not replayed.
  JournaliserCommande(0x80280100);
  EXPECT_TRUE(etat->Ouvert);
  EXPECT_EQ(Lignes(Jour("26-12-16.Txt")).size(), 1u);
  EXPECT_EQ(messages.size(), 1u);
}

// With no base to place the folder next to, DossierJournal is empty and the failed opening is
// reported like any other.
TEST_F(Journal, SansFichierDeBaseLeJournalResteFerme) {
  gBase = nullptr;
  EXPECT_FALSE(OuvrirJournal());
  EXPECT_EQ(DossierJournal(), "");
  EXPECT_EQ(messages.size(), 1u);
}

// --- the settings that drive it

TEST_F(Journal, ApresLaLectureDUneBaseLeJournalActifSOuvreEtArmeSaMinuterie) {
  InstallerJournal();
  // With the setting off, loading a base must neither open the journal nor touch the timer.
  planning->Parametres.ConserverTrace = false;
  ApresLectureBase();
  EXPECT_FALSE(etat->Ouvert);
  EXPECT_TRUE(minuterie.appels.empty());
  planning->Parametres.ConserverTrace = true;
  ApresLectureBase();
  EXPECT_EQ(etat->Chemin, Jour("26-12-16.Txt"));
  // From 21:05:09 to 00:01:00 is 2 h 55 min 51 s, or 10551 s.
  EXPECT_EQ(minuterie.appels, (std::vector<std::string>{"Arreter", "Armer 10551000"}));
}

// The file must exist as soon as the setting is turned on, without waiting for a first line.
TEST_F(Journal, ActiverLeJournalOuvreLeFichierDuJour) {
  planning->Parametres.ConserverTrace = false;
  TReglagesBase reglages(*planning);
  EXPECT_TRUE(reglages.ModifierBooleen(0x80010800, true));
  EXPECT_TRUE(etat->Ouvert);
  EXPECT_TRUE(fs::exists(Jour("26-12-16.Txt")));
}

// Today's file isn't created here, so the limit of 1 leaves the most recent old one, 26-12-12. The
// purge runs without opening the journal, and NombreJournaux follows the deletions.
TEST_F(Journal, SupprimerLesJournauxInutilesPurgeMaintenant) {
  planning->Parametres.JoursConservationJournal = 1;
  for (const char* nom : {"26-12-10.Txt", "26-12-11.Txt", "26-12-12.Txt"}) CreerJour(nom);
  TReglagesBase reglages(*planning);
  EXPECT_TRUE(reglages.SupprimerJournauxInutiles());
  EXPECT_EQ(Fichiers(), std::vector<std::string>{"26-12-12.Txt"});
  EXPECT_EQ(etat->NombreJournaux, 1);
}

}  // namespace
