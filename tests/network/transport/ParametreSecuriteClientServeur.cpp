/*
 * Checks how a rules text becomes security settings, and how those settings drive a black-list, a
 * presence limiter and the recording of connections. The parser is first tried alone on a rules
 * structure, then through the settings object, which keeps the text in a file and copies accepted
 * rules to the two objects attached to it. The fixture attaches them on one manual clock, so its
 * tests start with level 3 in force and move time by hand. A refused text must leave both the
 * rules and the file as they were. The last tests drive the limiter alone, with its own default
 * limits.
 */
#include "network/transport/ParametreSecuriteClientServeur.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/parameters/Resultat.h"
#include "network/transport/BlackListe.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"

namespace {

using TParametres = TClassParametreSecuriteClientServeur;

// Expected both as the text in memory and as the file's content, where a line end is added after
// it.
const char kTexteDefaut[] =
    "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;";

// Binary mode keeps the carriage returns, which the tests compare exactly. A file that cannot be
// opened reads as an empty string.
std::string LireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void EcrireFichier(const std::string& chemin, const std::string& contenu) {
  std::ofstream f(chemin, std::ios::binary);
  f << contenu;
}

// Security settings attached to a black-list and a limiter, on a clock of
// their own, with the rules file and the recordings in a fresh folder.
class ParametresSecurite : public ::testing::Test {
 protected:
  // The folder is set before the attachment. Attaching already applies the default rules to both
  // objects, so a test sees level 3 values without calling Lire or Appliquer.
  ParametresSecurite()
      : horloge(EncoderDateHeure(2026, 12, 16, 10, 0, 0)), liste(&horloge), limiteur(&horloge), parametres(&horloge) {
    parametres.Dossier = dossier.Chemin();
    parametres.Attacher(&liste, &limiteur);
  }
  std::string Fichier() const { return dossier.Chemin() + "/serveur.txt"; }

  // Declaration order matters: the clock is built before the three objects that are given its
  // address, and is destroyed after them. The folder, declared first, outlives them all.
  TDossierTemporaire dossier;
  THorlogeManuelle horloge;
  TClassBlackListageClientServeur liste;
  TClassLimitationDemandeDePresence limiteur;
  TParametres parametres;
};

// Reading of texts.

struct CasTexte {
  // The columns from niveau on are the state expected after the reading. For a refused text they
  // repeat the starting state: level 2, 0, 1, one range, no link.
  const char* nom;
  const char* texte;
  bool bon;
  std::int32_t niveau;
  std::uint8_t gererParInterdiction;
  std::uint8_t filtrage;
  std::size_t plages;
  std::size_t liens;
};

class LectureTexte : public ::testing::TestWithParam<CasTexte> {};

// Each reading starts from level 2, authorisation management, filter on.
TEST_P(LectureTexte, LitLeTexteEntierOuNeChangeRien) {
  TParametres::TRegles regles;
  regles.NiveauSecurite = 2;
  regles.GererParInterdiction = 0;
  regles.FiltrageDesApplications = 1;
  // This range tells replacement from addition. An accepted text with no range leaves 0 of them,
  // one with a single range leaves 1 and not 2, and a refused text leaves this one in place.
  regles.Plages.push_back({"1.1.1.1", "1.1.1.2", GA_Privilegiee});
  TErreur* erreur = TParametres::Analyser(GetParam().texte, regles);
  EXPECT_EQ(erreur == nullptr, GetParam().bon) << (erreur ? erreur->LeMessage() : String());
  EXPECT_EQ(regles.NiveauSecurite, GetParam().niveau);
  EXPECT_EQ(regles.GererParInterdiction, GetParam().gererParInterdiction);
  EXPECT_EQ(regles.FiltrageDesApplications, GetParam().filtrage);
  EXPECT_EQ(regles.Plages.size(), GetParam().plages);
  EXPECT_EQ(regles.Liens.size(), GetParam().liens);
}

// A level or boolean the text leaves out keeps its former value, whereas ranges and links are
// replaced as a whole. An IP field with both addresses empty is a link, and one with a single
// address is refused. In NiveauNonEntier the good level 4 comes before the bad field, yet level 2
// remains, so nothing may be stored until the whole text has been read. The kind accepted for a
// forbidden range is spelt AdresseInderdite; the usual spelling is refused, and existing rules
// files depend on this.
INSTANTIATE_TEST_SUITE_P(
    Cas, LectureTexte,
    ::testing::Values(
        CasTexte{"TexteParDefaut", kTexteDefaut, true, 3, 1, 0, 0, 0},
        CasTexte{"NiveauSeulGardeLesBooleens", "version 1.0;NiveauSecurite:4", true, 4, 0, 1, 0, 0},
        CasTexte{"PlagePrivilegiee",
                 "version 1.0;IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:"
                 "ParametreSecuriteClientServeur_Aucune;",
                 true, 2, 0, 1, 1, 0},
        CasTexte{"LienServeurClient",
                 "version 1.0;IP:::ParametreSecuriteClientServeur_AdresseServeur:"
                 "ParametreSecuriteClientServeur_AdresseClient;",
                 true, 2, 0, 1, 0, 1},
        CasTexte{"ChampsDansNImporteQuelOrdre",
                 "version 1.0;BOOLEAN:FiltrageDesApplications:0;NiveauSecurite:1;BOOLEAN:GererParInterdiction:1",
                 true, 1, 1, 0, 0, 0},
        CasTexte{"ChampsInconnusIgnores", "version 1.0;Couleur:bleu;BOOLEAN:Autre:x;;NiveauSecurite:3", true, 3, 0,
                 1, 0, 0},
        CasTexte{"GenreInconnuRefuse", "version 1.0;IP:10.0.0.1:10.0.0.9:Rien:Rien", false, 2, 0, 1, 1, 0},
        CasTexte{"GenreInterditBienOrthographieRefuse",
                 "version 1.0;IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdresseInterdite:"
                 "ParametreSecuriteClientServeur_Aucune",
                 false, 2, 0, 1, 1, 0},
        CasTexte{"SecondGenreDUnePlageNonLu",
                 "version 1.0;IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdresseInderdite:Rien", true, 2, 0,
                 1, 1, 0},
        CasTexte{"GenreDApplicationDUnLienInconnu",
                 "version 1.0;IP:::ParametreSecuriteClientServeur_AdresseServeur:Client", false, 2, 0, 1, 1, 0},
        CasTexte{"GenreDUnLienInconnu", "version 1.0;IP:::Serveur:ParametreSecuriteClientServeur_AdresseClient",
                 false, 2, 0, 1, 1, 0},
        CasTexte{"NiveauHorsDesQuatre", "version 1.0;NiveauSecurite:7", true, 7, 0, 1, 0, 0},
        CasTexte{"MauvaiseVersion", "version 2.0;NiveauSecurite:4", false, 2, 0, 1, 1, 0},
        CasTexte{"TexteVide", "", false, 2, 0, 1, 1, 0},
        CasTexte{"NiveauNonEntier", "version 1.0;NiveauSecurite:4;NiveauSecurite:trois", false, 2, 0, 1, 1, 0},
        CasTexte{"NiveauTropGrand", "version 1.0;NiveauSecurite:99999999999", false, 2, 0, 1, 1, 0},
        CasTexte{"BooleenNonEntier", "version 1.0;BOOLEAN:GererParInterdiction:oui", false, 2, 0, 1, 1, 0},
        CasTexte{"AdresseMalFormee",
                 "version 1.0;NiveauSecurite:4;IP:10.0.0.1:10.0.300.9:"
                 "ParametreSecuriteClientServeur_AdresseInderdite:ParametreSecuriteClientServeur_Aucune",
                 false, 2, 0, 1, 1, 0},
        CasTexte{"UneSeuleAdresse",
                 "version 1.0;IP:10.0.0.1::ParametreSecuriteClientServeur_AdresseInderdite:"
                 "ParametreSecuriteClientServeur_Aucune",
                 false, 2, 0, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// A bad text keeps the rules in force and the file, and says why.
TEST_F(ParametresSecurite, UnTexteFauxGardeLesReglesEtLeFichier) {
  // The text ends with a semicolon and uses the spelling of the forbidden kind that the parser
  // accepts; it must come back character for character.
  const String bon = "version 1.0;NiveauSecurite:4;IP:10.0.0.1:10.0.0.9:"
                     "ParametreSecuriteClientServeur_AdresseInderdite:ParametreSecuriteClientServeur_Aucune;";
  ASSERT_EQ(parametres.Appliquer(bon), nullptr);
  ASSERT_FALSE(liste.AdresseAutorisee("10.0.0.5"));
  // The refused text asks for level 1, so a partial application would show in the level and in the
  // black-listing time below.
  TErreur* erreur = parametres.Appliquer("version 1.1;NiveauSecurite:1;");
  ASSERT_NE(erreur, nullptr);
  EXPECT_NE(erreur->LeMessage().find("version 1.1"), String::npos);
  EXPECT_FALSE(liste.AdresseAutorisee("10.0.0.5"));
  EXPECT_EQ(parametres.NiveauSecurite, 4);
  // Five minutes is the level 4 time, 300000 ms; the level 3 time would be 59000.
  EXPECT_EQ(liste.DureeBlackListage, 5 * 60000);
  EXPECT_EQ(parametres.TexteParametres(), bon);
  EXPECT_EQ(LireFichier(Fichier()), bon + "\r\n");
}

// The default text.

TEST_F(ParametresSecurite, UnFichierAbsentEstEcritAvecLeTexteParDefaut) {
  // Attaching puts the defaults in force without writing them; the file appears only with the
  // reading that follows.
  ASSERT_FALSE(std::filesystem::exists(Fichier()));
  EXPECT_EQ(parametres.Lire(), nullptr);
  EXPECT_EQ(LireFichier(Fichier()), std::string(kTexteDefaut) + "\r\n");
  EXPECT_EQ(parametres.TexteParametres(), kTexteDefaut);
  EXPECT_EQ(parametres.Texte(), kTexteDefaut);
  EXPECT_EQ(liste.SeuilAdresse, 300);
  EXPECT_TRUE(liste.GererParInterdiction);
  EXPECT_FALSE(liste.FiltrageDesApplications);
  EXPECT_TRUE(liste.Plages().empty());
}

TEST_F(ParametresSecurite, UnFichierLuEstApplique) {
  // Only the first line of the file counts. GererParInterdiction is left out of it, so the value 1
  // already in force is kept.
  EcrireFichier(Fichier(),
                "version 1.0;NiveauSecurite:4;BOOLEAN:FiltrageDesApplications:1;IP:::"
                "ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseClient;"
                "IP:10.0.5.0:10.0.5.255:ParametreSecuriteClientServeur_AdresseServeur:"
                "ParametreSecuriteClientServeur_Aucune\r\nseconde ligne ignoree\r\n");
  EXPECT_EQ(parametres.Lire(), nullptr);
  EXPECT_EQ(parametres.NiveauSecurite, 4);
  // Texte gives just the level and the two booleans, in a fixed order, without the link and the
  // range that were read.
  EXPECT_EQ(parametres.Texte(),
            "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;");
  EXPECT_FALSE(liste.AutoriserClient("10.0.5.1"));
  EXPECT_TRUE(liste.AutoriserClient("10.0.6.1"));
}

// A file the administrator spoilt: the server keeps the rules in force (here
// the defaults, level 3 included), and the file stays for him to mend.
TEST_F(ParametresSecurite, UnFichierFauxLaisseLesReglesEnVigueurEtLeFichier) {
  // Spoils a value on purpose: finding 300 again afterwards shows that a failed reading applies
  // the rules in force once more, rather than just returning.
  liste.SeuilAdresse = 0;
  // Both fields are well formed; the text is refused because the version does not come first.
  EcrireFichier(Fichier(), "NiveauSecurite:1;version 1.0\r\n");
  TErreur* erreur = parametres.Lire();
  ASSERT_NE(erreur, nullptr);
  EXPECT_EQ(parametres.TexteParametres(), kTexteDefaut);
  EXPECT_EQ(parametres.NiveauSecurite, 3);
  EXPECT_EQ(liste.SeuilAdresse, 300);
  EXPECT_FALSE(liste.BlackListageInactif);
  EXPECT_EQ(LireFichier(Fichier()), "NiveauSecurite:1;version 1.0\r\n");
}

// A forbidden range whose kind is spelt otherwise than the rules files
// spell it: the field is reported, and its addresses are in no rule (here
// they stay refused by the range of the rules in force, not let in).
TEST_F(ParametresSecurite, UnGenreInconnuDuFichierEstSignaleEtSaPlageNEntreDansAucuneRegle) {
  ASSERT_EQ(parametres.Appliquer("version 1.0;NiveauSecurite:3;IP:10.0.0.1:10.0.0.9:"
                                 "ParametreSecuriteClientServeur_AdresseInderdite:ParametreSecuriteClientServeur_Aucune"),
            nullptr);
  const std::string faux =
      "version 1.0;NiveauSecurite:3;IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdresseInderdite:"
      "ParametreSecuriteClientServeur_Aucune;IP:10.1.0.1:10.1.0.9:ParametreSecuriteClientServeur_AdresseInterdite:"
      "ParametreSecuriteClientServeur_Aucune";
  EcrireFichier(Fichier(), faux + "\r\n");
  TErreur* erreur = parametres.Lire();
  ASSERT_NE(erreur, nullptr);
  const String message = erreur->LeMessage();
  // Fields are counted from 1 with the version included: version is 1, the level 2, the good range
  // 3 and the misspelt one 4.
  EXPECT_NE(message.find("champ 4"), String::npos) << message;
  EXPECT_NE(message.find("AdresseInterdite"), String::npos) << message;
  // The bad text also holds the good range, so a count of 1 shows that the former rules stayed and
  // nothing was added to them.
  ASSERT_EQ(liste.Plages().size(), 1u);
  EXPECT_EQ(liste.Plages()[0].Genre, GA_Interdite);
  EXPECT_FALSE(liste.AdresseAutorisee("10.0.0.5"));
  EXPECT_TRUE(liste.AdresseAutorisee("10.1.0.5"));
  EXPECT_EQ(LireFichier(Fichier()), faux + "\r\n");
}

TEST_F(ParametresSecurite, UnFichierTropLongNEstPasLu) {
  // The filler alone reaches the size limit, so the 29 characters before it take the text over.
  // Level 1 among them must not take effect.
  EcrireFichier(Fichier(), "version 1.0;NiveauSecurite:1;" + std::string(TParametres::kTailleMaximaleTexte, 'x'));
  EXPECT_NE(parametres.Lire(), nullptr);
  EXPECT_EQ(parametres.NiveauSecurite, 3);
}

// The save goes through the file-access layer: a failed save leaves the old
// file whole, and is answered.
TEST_F(ParametresSecurite, UnEnregistrementRateLaisseLAncienFichier) {
  // Writes the default file first, so that there is an old file for the failed save to spare.
  ASSERT_EQ(parametres.Lire(), nullptr);
  {
    // The inner block bounds the life of the simulated write failure, which is gone before the
    // file is read back.
    TAccesFichiersDefaillant panne(fichiers::TEtape::Ecriture);
    EXPECT_NE(parametres.Appliquer("version 1.0;NiveauSecurite:2;"), nullptr);
  }
  EXPECT_EQ(LireFichier(Fichier()), std::string(kTexteDefaut) + "\r\n");
  EXPECT_EQ(parametres.NiveauSecurite, 2) << "the rules were good: they are applied even when unsaved";
}

// Levels.

struct CasNiveau {
  // The times duree, expiration and intervalle are in milliseconds: 59000 is 59 seconds and
  // 1800000 is half an hour.
  std::int32_t niveau;
  bool inactif;
  std::int64_t duree;
  std::int64_t expiration;
  std::int32_t maximum;
  std::int32_t connexion;
  std::int32_t authentificationSucces;
  std::int32_t seuil;
  std::int32_t liberation;
  std::int32_t maxParSeconde;
  std::int32_t dureeSaturation;
  bool enregistrement;
  std::int32_t intervalle;
};

class Niveau : public ParametresSecurite, public ::testing::WithParamInterface<CasNiveau> {};

// An unknown level is accepted and gives the black-list and limiter values of level 3, but
// recording stays off: compare the rows for 7 and 3. Level 1 also turns recording off, and it is
// the one level that makes black-listing inactive.
TEST_P(Niveau, RegleLaBlackListeEtLeLimiteur) {
  const CasNiveau& c = GetParam();
  ASSERT_EQ(parametres.Appliquer("version 1.0;NiveauSecurite:" + IntToStr(c.niveau)), nullptr);
  EXPECT_EQ(liste.BlackListageInactif, c.inactif);
  EXPECT_EQ(liste.DureeBlackListage, c.duree);
  // The remote duration is the same time expressed in days: at level 4, 300000 / 86400000 is about
  // 0.00347.
  EXPECT_DOUBLE_EQ(liste.DureeBlackListageDistant, double(c.duree) / 86400000.0);
  EXPECT_EQ(liste.DureeExpiration, c.expiration);
  EXPECT_EQ(liste.MaximumEntrees, c.maximum);
  EXPECT_EQ(liste.Categorie(CategorieConnexion())->PointsEchec, c.connexion);
  EXPECT_EQ(liste.Categorie(CategorieIdentification())->PointsEchec, 100);
  EXPECT_EQ(liste.Categorie(CategorieAuthentification())->PointsEchec, 100);
  EXPECT_EQ(liste.Categorie(CategorieAuthentification())->PointsSucces, c.authentificationSucces);
  EXPECT_EQ(liste.Categorie(CategorieEchangeDonnees())->PointsEchec, 500);
  // Both thresholds follow the level together, so one expected column serves for the two.
  EXPECT_EQ(liste.SeuilAdresse, c.seuil);
  EXPECT_EQ(liste.SeuilIdentification, c.seuil);
  EXPECT_EQ(liste.PointsLiberation, c.liberation);
  EXPECT_EQ(limiteur.MaxParSeconde, c.maxParSeconde);
  EXPECT_EQ(limiteur.DureeSaturation, c.dureeSaturation);
  EXPECT_EQ(parametres.EnregistrementConnexionsActif(), c.enregistrement);
  EXPECT_EQ(parametres.IntervalleEnregistrementConnexions(), c.intervalle);
}

// Level 1 keeps what level 3 (applied at the attachment) had set, but the
// expiry and the limiter.
INSTANTIATE_TEST_SUITE_P(
    Cas, Niveau,
    ::testing::Values(CasNiveau{1, true, 59000, 59 * 60000, 1000, 1, 1, 300, 200, 1000, 0, false, 1800000},
                      CasNiveau{2, false, 59000, 31 * 60000, 1000, 1, 1, 500, 300, 200, 5, true, 1800000},
                      CasNiveau{3, false, 59000, 31 * 60000, 1000, 1, 1, 300, 200, 100, 20, true, 1800000},
                      CasNiveau{4, false, 300000, 11 * 60000, 500, 2, 2, 300, 200, 50, 30, true, 600000},
                      CasNiveau{7, false, 59000, 31 * 60000, 1000, 1, 1, 300, 200, 100, 20, false, 1800000}),
    [](const auto& info) { return "Niveau" + std::to_string(info.param.niveau); });

TEST_F(ParametresSecurite, AuNiveauTroisUneTrameFausseBlackListePourCinquanteNeufSecondes) {
  // One bad frame is worth 500 points, above the threshold of 300, so a single report is enough to
  // black-list the address.
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  EXPECT_FALSE(liste.AdresseAutorisee("10.0.0.1"));
  horloge.Avancer(58999);
  EXPECT_FALSE(liste.AdresseAutorisee("10.0.0.1"));
  // Brings the total to 59000 ms exactly; the address is free at that very instant, not one
  // millisecond later.
  horloge.Avancer(1);
  EXPECT_TRUE(liste.AdresseAutorisee("10.0.0.1"));
  // Release sets the count to the level's 200 points instead of clearing it, so the address comes
  // back closer to the threshold than a new one.
  EXPECT_EQ(liste.AdresseSurveillee("10.0.0.1")->Points, 200);
}

TEST_F(ParametresSecurite, UneAdressePrivilegieeDuFichierNEstJamaisComptee) {
  ASSERT_EQ(parametres.Appliquer("version 1.0;NiveauSecurite:4;IP:127.0.0.1:127.0.0.9:"
                                 "ParametreSecuriteClientServeur_AdressePrivilegiee:"
                                 "ParametreSecuriteClientServeur_Aucune"),
            nullptr);
  // Five reports at 500 points each would make 2500, far beyond the threshold, yet the count of a
  // privileged address stays at 0.
  for (int i = 0; i < 5; ++i) liste.Signaler(CategorieEchangeDonnees(), "127.0.0.1", true, "poste");
  EXPECT_EQ(liste.AdresseSurveillee("127.0.0.1")->Points, 0);
  EXPECT_TRUE(liste.AdresseAutorisee("127.0.0.1"));
}

TEST_F(ParametresSecurite, LesBooleensSontCopiesALaBlackListe) {
  // Both values are the opposite of the defaults, so each expectation below fails if its boolean
  // is not copied.
  ASSERT_EQ(parametres.Appliquer("version 1.0;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1"),
            nullptr);
  EXPECT_FALSE(liste.GererParInterdiction);
  EXPECT_TRUE(liste.FiltrageDesApplications);
  EXPECT_FALSE(liste.AdresseAutorisee("10.0.0.1")) << "management by authorisation: no range, no access";
  EXPECT_FALSE(liste.AutoriserServeurHttp("10.0.0.1"));
  EXPECT_TRUE(liste.AutoriserServeur("10.0.0.1"));
}

// Recordings.

TEST_F(ParametresSecurite, DeuxEnregistrementsDuMemeJourVontDansLeMemeFichierAvecUneTete) {
  // The identifier holds markup, so the recording has to escape it before writing it into the HTML
  // page.
  liste.Signaler(CategorieIdentification(), "10.0.0.1", true, "<script>");
  ASSERT_EQ(parametres.EnregistrerConnexions(), nullptr);
  // One minute separates the two recordings: the same day gives the same file, with a second time
  // heading, 10:01:00.
  horloge.Avancer(60000);
  ASSERT_EQ(parametres.EnregistrerConnexions(), nullptr);
  const std::string chemin = dossier.Chemin() + "/journaux/connexions_relais/2026-12-16.log";
  ASSERT_TRUE(std::filesystem::exists(chemin));
  const std::string contenu = LireFichier(chemin);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // next check then looks for a second page head, which the second recording must not add.
  EXPECT_EQ(contenu.rfind("<HTML>\r\n<head>\r\n", 0), 0u);
  EXPECT_EQ(contenu.find("<HTML>", 1), std::string::npos);
  EXPECT_NE(contenu.find("Suivi des connexions du 16/12/2026<BR><BR>\r\n"), std::string::npos);
  EXPECT_NE(contenu.find("\r\n10:00:00\r\n<br>\r\n"), std::string::npos);
  EXPECT_NE(contenu.find("\r\n10:01:00\r\n<br>\r\n"), std::string::npos);
  EXPECT_EQ(contenu.find("<script>"), std::string::npos);
  EXPECT_NE(contenu.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(ParametresSecurite, UnEnregistrementDUnAutreJourVaDansUnAutreFichier) {
  ASSERT_EQ(parametres.EnregistrerConnexions(), nullptr);
  // Exactly one day in milliseconds: the time of day is unchanged and only the date, which names
  // the file, moves on.
  horloge.Avancer(86400000);
  ASSERT_EQ(parametres.EnregistrerConnexions(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dossier.Chemin() + "/journaux/connexions_relais/2026-12-16.log"));
  EXPECT_TRUE(std::filesystem::exists(dossier.Chemin() + "/journaux/connexions_relais/2026-12-17.log"));
}

// The presence limiter.

TEST(LimitationDemandeDePresence, SeptDatagrammesDansLaSecondeSaturentOnzeSecondes) {
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 16, 10, 0, 0), 5000);
  TClassLimitationDemandeDePresence limiteur(&horloge);
  // The seventh request is still granted, but it is the one that saturates the limiter; refusals
  // start with the next request.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(limiteur.Autoriser()) << i;
  EXPECT_TRUE(limiteur.Sature());
  // At 10999 ms the limiter still refuses, and at 11999 ms it accepts, which places the reopening
  // between the two.
  horloge.Avancer(10999);
  EXPECT_FALSE(limiteur.Autoriser());
  horloge.Avancer(1000);
  EXPECT_TRUE(limiteur.Autoriser());
  EXPECT_FALSE(limiteur.Sature());
  // The recorded time is that of the start of the saturation, not of its end.
  EXPECT_EQ(limiteur.TexteSaturations(), "16/12/2026 10:00:00;");
}

TEST(LimitationDemandeDePresence, SixDatagrammesParSecondeNeSaturentPas) {
  THorlogeManuelle horloge(0, 5000);
  TClassLimitationDemandeDePresence limiteur(&horloge);
  for (int seconde = 0; seconde < 3; ++seconde) {
    // Six is the most a second can take without saturating. The eighteen requests in all pass only
    // because the count starts again each second.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(limiteur.Autoriser());
    horloge.Avancer(1000);
  }
  EXPECT_FALSE(limiteur.Sature());
  EXPECT_EQ(limiteur.HtmlSaturations(), "");
}

TEST(LimitationDemandeDePresence, LaVingtEtUniemeSaturationEffaceLaPlusAncienne) {
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 16, 10, 0, 0), 5000);
  TClassLimitationDemandeDePresence limiteur(&horloge);
  // With no extra time, a saturation can end in the following second, so each round below takes
  // exactly two seconds.
  limiteur.DureeSaturation = 0;
  for (int n = 0; n < 21; ++n) {
    for (int i = 0; i < 7; ++i) limiteur.Autoriser();
    horloge.Avancer(1000);
    limiteur.Autoriser();  // ends the saturation
    horloge.Avancer(1000);
  }
  ASSERT_EQ(limiteur.Saturations().size(), 20u);
  // Round n starts 2n seconds after 10:00:00. The last, n = 20, gives 10:00:40 at the front, and n
  // = 0 has been dropped, leaving n = 1, 10:00:02, at the back: the list runs from newest to
  // oldest and holds 20.
  EXPECT_EQ(TexteDateHeure(limiteur.Saturations().front()), "16/12/2026 10:00:40");
  EXPECT_EQ(TexteDateHeure(limiteur.Saturations().back()), "16/12/2026 10:00:02");
  // The accented letter is the single byte E9, so the page is in a one-byte encoding and not
  // UTF-8. The newest saturation must fill the first row.
  EXPECT_EQ(limiteur.HtmlSaturations().rfind(
                "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px><TR><TD COLSPAN=2 class=titreborddroit>"
                "Saturation du serveur sur le r\xE9seau local</TD></TR>"
                "<TR><TD class=contenubordgauche >16/12/2026</TD><TD class=contenuborddroit>10:00:40</TD></TR>",
                0),
            0u);
}

}  // namespace
