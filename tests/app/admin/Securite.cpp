// The security screens without their windows: the settings screen builds the
// whole rules text after each change and applies it at once, and the summary
// lists what the data server's watch has seen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ServeurPrincipalEssai.h"
#include "app/admin/PanneauSecurite.h"
#include "app/admin/ParametresSecuriteEcran.h"
#include "network/transport/BlackListe.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "support/DossierTemporaire.h"

namespace {

const String kInterdite = "ParametreSecuriteClientServeur_AdresseInderdite";
const String kAucune = "ParametreSecuriteClientServeur_Aucune";

// The settings object writing its rules file in a folder of its own; the
// boxes shown are kept.
class EcranSecurite : public ::testing::Test {
 protected:
  void SetUp() override {
    parametres.Dossier = dossier.Chemin();
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      boites.push_back(texte);
      return mrOk;
    };
  }
  void TearDown() override { HookAfficherMessage = nullptr; }

  String Fichier() const {
    std::ifstream f(dossier.Chemin() + "/serveur.txt");
    std::stringstream s;
    s << f.rdbuf();
    String texte = s.str();
    while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r')) texte.pop_back();
    return texte;
  }
  // A range typed in the creation row of the list of that kind.
  static void Entrer(TModeleParametreSecurite& ecran, std::int32_t genre, const char* de, const char* a) {
    ASSERT_TRUE(ecran.SaisirDebut(de));
    ASSERT_TRUE(ecran.SaisirFin(genre, a));
  }

  TDossierTemporaire dossier;
  TClassParametreSecuriteClientServeur parametres;
  std::vector<String> boites;
  int applications = 0;
};

TEST_F(EcranSecurite, NiveauQuatreEtUnePlageInterditeDonnentLeTexteExactDansLeFichier) {
  TModeleParametreSecurite ecran(parametres, [this] { ++applications; });
  ecran.ChangerNiveau(4);
  Entrer(ecran, ecran.GenreListeControlee(), "192.168.1.10", "192.168.1.20");
  const String attendu =
      "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;"
      "IP:192.168.1.10:192.168.1.20:ParametreSecuriteClientServeur_AdresseInderdite:"
      "ParametreSecuriteClientServeur_Aucune;;";
  EXPECT_EQ(ecran.Texte(), attendu);
  EXPECT_EQ(parametres.TexteParametres(), attendu);
  EXPECT_EQ(Fichier(), attendu);
  EXPECT_EQ(parametres.NiveauSecurite, 4);
  EXPECT_EQ(applications, 2);
  EXPECT_TRUE(boites.empty());
}

struct CasAdresse {
  const char* texte;
  bool valide;
};

class AdresseSaisie : public EcranSecurite, public ::testing::WithParamInterface<CasAdresse> {};

// An invalid address shows its box, adds nothing and drops the pending from
// address; a valid one is kept as typed (never read as octal).
TEST_P(AdresseSaisie, RefuseeAvecSaBoiteOuGardeeTelleQueTapee) {
  TModeleParametreSecurite ecran(parametres, nullptr);
  // As the from address.
  EXPECT_EQ(ecran.SaisirDebut(GetParam().texte), GetParam().valide);
  EXPECT_EQ(boites.size(), GetParam().valide ? 0u : 1u);
  // As the to address of a pending range.
  ASSERT_TRUE(ecran.SaisirDebut("10.0.0.1"));
  EXPECT_EQ(ecran.SaisirFin(GA_Privilegiee, GetParam().texte), GetParam().valide);
  EXPECT_TRUE(ecran.AdresseDebutSaisie().empty());
  if (GetParam().valide) {
    ASSERT_EQ(ecran.Plages(GA_Privilegiee).size(), 1u);
    EXPECT_EQ(ecran.Plages(GA_Privilegiee)[0].A, GetParam().texte);
    EXPECT_NE(parametres.TexteParametres().find(String(":") + GetParam().texte + ":"), String::npos);
  } else {
    EXPECT_EQ(boites.size(), 2u);
    EXPECT_TRUE(ecran.Plages(GA_Privilegiee).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(EcranSecurite, AdresseSaisie,
                         ::testing::Values(CasAdresse{"10.0.0.256", false}, CasAdresse{"10.0.0", false},
                                           CasAdresse{"10..0.1", false}, CasAdresse{"010.0.0.1", true},
                                           CasAdresse{"1.2.3.4.5", false}, CasAdresse{"0010.000.000.0001", false}));

TEST_F(EcranSecurite, UnePlageEntreeDeuxFoisNEstGardeeQuUneFois) {
  TModeleParametreSecurite ecran(parametres, nullptr);
  Entrer(ecran, GA_Privilegiee, "10.0.0.1", "10.0.0.9");
  Entrer(ecran, GA_Privilegiee, "10.0.0.1", "10.0.0.9");
  // The same addresses in another list are another range.
  Entrer(ecran, GA_Interdite, "10.0.0.1", "10.0.0.9");
  EXPECT_EQ(ecran.Plages(GA_Privilegiee).size(), 1u);
  EXPECT_EQ(ecran.LignesListe(GA_Privilegiee), 3);
  EXPECT_EQ(ecran.Plages(GA_Interdite).size(), 1u);
}

TEST_F(EcranSecurite, TexteSansVersionDonneLeNiveauTroisSansPlageNiRegle) {
  TModeleParametreSecurite ecran(parametres, nullptr);
  ecran.Charger("NiveauSecurite:4;IP:1.1.1.1:1.1.1.2:" + kInterdite + ":" + kAucune + ";");
  EXPECT_EQ(ecran.Niveau(), 3);
  EXPECT_TRUE(ecran.Plages(GA_Interdite).empty());
  EXPECT_TRUE(ecran.ParInterdiction());
}

// The text read: unknown names skipped, ranges in their lists, the rules
// ticked; written back, every range by kind then the rules in their order.
TEST_F(EcranSecurite, TexteLuPuisRecritPlagesParGenreEtReglesDansLeurOrdre) {
  TModeleParametreSecurite ecran(parametres, nullptr);
  ecran.Charger(
      "version 1.0;Inconnu:3;NiveauSecurite:2;BOOLEAN:Autre:1;BOOLEAN:GererParInterdiction:0;"
      "BOOLEAN:FiltrageDesApplications:1;"
      "IP:2.2.2.2:2.2.2.3:ParametreSecuriteClientServeur_AdresseServiceWeb:" + kAucune + ";"
      "IP:1.1.1.1:1.1.1.2:ParametreSecuriteClientServeur_AdresseControlee:" + kAucune + ";"
      "IP:::ParametreSecuriteClientServeur_AdresseServiceWeb:ParametreSecuriteClientServeur_AdresseClient;"
      "IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseServeurHttp;"
      "IP:::ParametreSecuriteClientServeur_AdresseClient:ParametreSecuriteClientServeur_AdresseServeur;;");
  EXPECT_EQ(ecran.Niveau(), 2);
  EXPECT_FALSE(ecran.ParInterdiction());
  EXPECT_EQ(ecran.GenreListeControlee(), GA_Controlee);
  EXPECT_TRUE(ecran.Filtrage());
  EXPECT_EQ((std::array<bool, 5>{ecran.Regle(0), ecran.Regle(1), ecran.Regle(2), ecran.Regle(3), ecran.Regle(4)}),
            (std::array<bool, 5>{true, false, false, false, true}));
  EXPECT_EQ(ecran.Texte(),
            "version 1.0;NiveauSecurite:2;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
            "IP:1.1.1.1:1.1.1.2:ParametreSecuriteClientServeur_AdresseControlee:" + kAucune + ";"
            "IP:2.2.2.2:2.2.2.3:ParametreSecuriteClientServeur_AdresseServiceWeb:" + kAucune + ";"
            "IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseServeurHttp;"
            "IP:::ParametreSecuriteClientServeur_AdresseServiceWeb:ParametreSecuriteClientServeur_AdresseClient;;");
}

// Management by authorisation shows the allowed list instead of the
// forbidden one; unticking the filtering greys its lists: every list is kept
// and written.
TEST_F(EcranSecurite, BasculesGardentToutesLesListesEtLesEcrivent) {
  TModeleParametreSecurite ecran(parametres, nullptr);
  ecran.CocherFiltrage(true);
  Entrer(ecran, GA_Interdite, "10.0.0.1", "10.0.0.2");
  Entrer(ecran, GA_ServeurHttp, "10.0.1.1", "10.0.1.2");
  ecran.CocherRegle(3, true);
  EXPECT_EQ(ecran.CouleurAdresses(GA_ServeurHttp), 0x008000u);
  ecran.ChoisirParInterdiction(false);
  EXPECT_EQ(ecran.GenreListeControlee(), GA_Controlee);
  Entrer(ecran, ecran.GenreListeControlee(), "10.0.2.1", "10.0.2.2");
  ecran.CocherFiltrage(false);
  EXPECT_FALSE(ecran.FiltrageActif());
  EXPECT_EQ(ecran.CouleurAdresses(GA_ServeurHttp), 8421504u);
  EXPECT_EQ(parametres.TexteParametres(),
            "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:0;"
            "IP:10.0.2.1:10.0.2.2:ParametreSecuriteClientServeur_AdresseControlee:" + kAucune + ";"
            "IP:10.0.0.1:10.0.0.2:" + kInterdite + ":" + kAucune + ";"
            "IP:10.0.1.1:10.0.1.2:ParametreSecuriteClientServeur_AdresseServeurHttp:" + kAucune + ";"
            "IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:ParametreSecuriteClientServeur_AdresseClient;;");
  // Deleting the second row of a list takes that range alone.
  Entrer(ecran, GA_Interdite, "10.0.3.1", "10.0.3.2");
  ecran.SupprimerPlage(GA_Interdite, 0);
  ASSERT_EQ(ecran.Plages(GA_Interdite).size(), 1u);
  EXPECT_EQ(ecran.Plages(GA_Interdite)[0].De, "10.0.3.1");
  EXPECT_EQ(parametres.TexteParametres().find("10.0.0.1"), String::npos);
}

// Through the program's own form: a level changed on the screen is in force
// at once, in the rules file and in the recording's pace.
using essai_serveur_principal::ApplicationServeurEssai;

TEST_F(ApplicationServeurEssai, EcranDeSecuriteRearmeLEnregistrementDesConnexions) {
  Demarrer();
  TModeleParametreSecurite ecran(application->ParametresSecurite(), [this] {
    application->Planification().ArmerEnregistrementConnexions(application->ParametresSecurite());
  });
  EXPECT_EQ(application->Planification().IntervalleEnregistrement(), 1800000u);
  ecran.ChangerNiveau(4);
  EXPECT_EQ(application->Planification().IntervalleEnregistrement(), 600000u);
  EXPECT_EQ(application->ServeurDonnees().LimiteurPresence()->MaxParSeconde, 50);
  std::ifstream f(ruches.Chemin() + "/serveur.txt");
  std::string ligne;
  std::getline(f, ligne);
  EXPECT_EQ(ligne.rfind("version 1.0;NiveauSecurite:4;", 0), 0u) << ligne;
  ecran.ChangerNiveau(1);
  EXPECT_EQ(application->Planification().IntervalleEnregistrement(), 0u);
}

// --- the summary

TEST(PanneauSecurite, SansAdresseNiSaturationLesListesNOntQueLeurEntete) {
  TClassParametreSecuriteClientServeur parametres;
  TModelePanneauControleSecurite panneau(parametres);
  EXPECT_EQ(panneau.LignesAdresses(), 1);
  EXPECT_EQ(panneau.LignesSaturations(), 1);
  EXPECT_EQ(panneau.TrierPar("autre"), "ColPosteconnecteHeure");
}

// The data server's watch as it runs: three addresses seen at different
// times, one black-listed twice, and two floods.
TEST(PanneauSecurite, AdressesEtSaturationsDeLaSurveillanceDansChaqueOrdre) {
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 17, 9, 0, 0), 1000000);
  TClassBlackListageClientServeur liste(&horloge);
  TClassLimitationDemandeDePresence limiteur(&horloge);
  TClassParametreSecuriteClientServeur parametres(&horloge);
  parametres.Attacher(&liste, &limiteur);
  liste.DeclarerCategorie("Essai", 1000, 0);
  liste.SeuilAdresse = 1000;
  liste.DureeBlackListage = 1000;
  liste.Signaler("Essai", "10.0.0.9", true);  // black-listed at 9:00:00
  horloge.Avancer(2000);
  liste.EstBlackListee("10.0.0.9");  // released
  liste.Signaler("Essai", "10.0.0.9", true);  // black-listed again at 9:00:02
  horloge.Avancer(2000);
  liste.DeclarerCategorie("Leger", 1, 0);
  liste.Signaler("Leger", "9.0.0.1", true);  // 9:00:04
  horloge.Avancer(2000);
  liste.Signaler("Leger", "200.0.0.1", true);  // 9:00:06
  for (int seconde = 0; seconde < 2; ++seconde) {
    // The first call ends the flood before (when there was one).
    do limiteur.Autoriser();
    while (!limiteur.Sature());
    horloge.Avancer((limiteur.DureeSaturation + 2) * 1000);
  }

  TModelePanneauControleSecurite panneau(parametres);
  ASSERT_EQ(panneau.LignesAdresses(), 4);
  ASSERT_EQ(panneau.LignesSaturations(), 3) << parametres.ListeDemandesDePresence();
  auto ordre = [&](const char* colonne) {
    panneau.TrierPar(colonne);
    std::vector<String> ips;
    for (const auto& a : panneau.Adresses()) ips.push_back(panneau.TexteCellule(a, "ColPosteconnecteIP"));
    return ips;
  };
  EXPECT_EQ(ordre("ColPosteconnecteHeure"), (std::vector<String>{"200.0.0.1", "9.0.0.1", "10.0.0.9"}));
  // 200 sorts after 10 and 9 as a number, not as a text.
  EXPECT_EQ(ordre("ColPosteconnecteIP"), (std::vector<String>{"9.0.0.1", "10.0.0.9", "200.0.0.1"}));
  EXPECT_EQ(ordre("ColPosteconnecteEtat")[0], "10.0.0.9");
  EXPECT_EQ(ordre("ColPosteconnecteNbSusp")[0], "10.0.0.9");
  const auto adresses = panneau.Adresses();
  EXPECT_EQ(panneau.TexteCellule(adresses[0], "ColPosteconnecteNbSusp"), "2");
  EXPECT_EQ(panneau.TexteCellule(adresses[0], "ColPosteconnecteEtat"), "S");
  EXPECT_EQ(panneau.TexteCellule(adresses[0], "ColPosteconnecteHeure"), "09:00:02");
  EXPECT_EQ(panneau.TexteCellule(adresses[1], "ColPosteconnecteNbSusp"), "");
  EXPECT_EQ(panneau.TexteCellule(adresses[1], "ColPosteconnecteEtat"), "");
  const auto saturations = panneau.Saturations();
  ASSERT_EQ(saturations.size(), 2u);
  EXPECT_GT(saturations[0], saturations[1]);
  EXPECT_EQ(TModelePanneauControleSecurite::TexteSaturation(saturations[1], "ColSaturationDate"), "17/12/2026");
  EXPECT_EQ(TModelePanneauControleSecurite::TexteSaturation(saturations[1], "ColSaturationHeure"), "09:00:06");
  // A snapshot: what the watch sees later shows only after a refresh.
  liste.Signaler("Leger", "1.1.1.1", true);
  EXPECT_EQ(panneau.LignesAdresses(), 4);
  panneau.Rafraichir();
  EXPECT_EQ(panneau.LignesAdresses(), 5);
}

}  // namespace
