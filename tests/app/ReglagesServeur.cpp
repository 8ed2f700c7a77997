/*
 * Checks how the server's settings travel between the registry and the objects that use them, and
 * how a copy of a base gets its name. The fixtures seed values through r under the current key and
 * through ancienne under the older one, run a read, then compare the components or the returned
 * structure. The writing tests go the other way: they save, then look at what the hives hold or
 * read it back. The temporary registry and the manual clock are shared state, set up afresh for
 * each test. The copy name tests need neither and drive their object through its acceptance
 * callback.
 */
#include "app/ReglagesServeur.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "kernel/coding/Codage.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/RegistreComposant.h"
#include "network/sessions/SvClientControleur.h"
#include "network/sessions/SvServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/registry/Magasin.h"
#include "support/DossierTemporaire.h"

namespace {

const String kCle = "Software\\Essai\\Serveur\\";
const String kAncienne = "Software\\Essai\\Ancienne\\";

class ReglagesServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both accessors stand on the path CleReglagesServeur derives, while the functions under test
    // receive the bare program key. A value seeded here is found only if those functions derive
    // the same path.
    r.SetRacine(CleReglagesServeur(kCle));
    ancienne.SetRacine(CleReglagesServeur(kAncienne));
    // The clock is installed globally by address. TearDown takes it out again before the fixture's
    // members are destroyed, so the global never points at a dead clock.
    DefinirHorloge(&horloge);
  }
  void TearDown() override { DefinirHorloge(nullptr); }

  // Declared first, so it is built before the accessors below and destroyed after them.
  TRegistreTemporaire ruches;
  ComposantRegistre::TRegistre r, ancienne;
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0)};
};

// The main window's two components as its form sets them, and the settings
// read into them under the program key.
class ParametresConnexion : public ReglagesServeur {
 protected:
  void SetUp() override {
    // This override replaces the base's SetUp, so the base's must be called by hand; without it r
    // and ancienne have no root and no clock is installed.
    ReglagesServeur::SetUp();
    controleur->SetPortUdpServeur(kPortControleurParDefaut);
    controleur->SetPortTcpServeur(kPortControleurParDefaut);
    controleur->SetAdresseIpServeur(kAdresseControleurParDefaut);
    // The root is the program key itself, not the settings path under it. The tests check that
    // reading and writing leave it at kCle.
    programme.SetRacine(kCle);
  }
  // Each call adds to journal without emptying it, and writes into the same components and
  // rechercheUdp. A second Lire in a test therefore starts from what the first one left, not from
  // the defaults.
  void Lire() {
    LireParametresConnexion(*serveur, *controleur, rechercheUdp, programme, kAncienne,
                            [this](const String& ligne) { journal.push_back(ligne); });
  }
  // ChargementBase is a bit position, not a mask, hence the shift.
  bool ChargerBase() const { return (serveur->Options & (1u << ChargementBase)) != 0; }

  // The server and the controller client are given this loop's address, so it must stay declared
  // before them: members are destroyed in reverse order and the loop goes last.
  TBoucleMessages boucle;
  std::unique_ptr<TSvServeurDonnees> serveur = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
  std::unique_ptr<TSvClientControleur> controleur = std::make_unique<TSvClientControleur>(nullptr, &boucle);
  ComposantRegistre::TRegistre programme;
  // Input as well as output: with nothing stored, the read leaves the true set here.
  bool rechercheUdp = true;
  std::vector<String> journal;
};

TEST_F(ParametresConnexion, ValeursLuesDansLesComposantsEtDefautsDuFormulairePourLesAbsentes) {
  // Nothing is stored yet, so this first read must leave the components as SetUp filled them.
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "49300");
  EXPECT_EQ(controleur->PortTcpServeur(), "49300");
  EXPECT_EQ(controleur->AdresseIpServeur(), "127.0.0.1");
  EXPECT_TRUE(rechercheUdp);
  EXPECT_FALSE(ChargerBase());
  EXPECT_EQ(serveur->NomBase(), "");
  EXPECT_FALSE(serveur->UdpVoulu);
  EXPECT_EQ(programme.Racine(), kCle) << "the component's root is given back";

  r.EcrireChaineMachine("Port UDP Controleur", "5101");
  r.EcrireChaineMachine("Port TCP Controleur", "5102");
  r.EcrireEntierMachine("Activer Recherche UDP", 0);
  r.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.9");
  r.EcrireEntierMachine("Charger base", 1);
  // The accented name passes through _cp wherever these tests use it; a plain literal could have
  // other bytes and so name another value.
  r.EcrireChaineMachine("Dernière base"_cp, "bases/Lycee.SMP");
  ASSERT_FALSE(r.Erreur()) << r.DerniereErreur();
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "5101");
  EXPECT_EQ(controleur->PortTcpServeur(), "5102");
  EXPECT_FALSE(rechercheUdp);
  EXPECT_EQ(controleur->AdresseIpServeur(), "127.0.0.9");
  EXPECT_TRUE(ChargerBase());
  EXPECT_EQ(serveur->NomBase(), "bases/Lycee.SMP");
  EXPECT_TRUE(journal.empty());
}

// The hive written last wins, by its "Derniere Sauvegarde"; equal or
// unreadable dates leave the machine's values.
struct CasRuches {
  const char* nom;
  const char* dateUtilisateur;  // nullptr: absent
  const char* dateMachine;
  bool utilisateurGagne;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RuchesConnexion : public ParametresConnexion, public ::testing::WithParamInterface<CasRuches> {};

TEST_P(RuchesConnexion, LaRucheEcriteEnDernierGagne) {
  const CasRuches& cas = GetParam();
  if (cas.dateUtilisateur) r.EcrireChaineUtilisateur("Derniere Sauvegarde", cas.dateUtilisateur);
  if (cas.dateMachine) r.EcrireChaineMachine("Derniere Sauvegarde", cas.dateMachine);
  r.EcrireChaineUtilisateur("Parametres Ip Fixe", "127.0.0.2");
  r.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.3");
  r.EcrireChaineUtilisateur("Port TCP Controleur", "6002");
  r.EcrireChaineMachine("Port TCP Controleur", "6003");
  // A value the machine lacks comes from the user either way.
  r.EcrireEntierUtilisateur("Activer Recherche UDP", 0);
  Lire();
  EXPECT_EQ(controleur->AdresseIpServeur(), cas.utilisateurGagne ? "127.0.0.2" : "127.0.0.3");
  EXPECT_EQ(controleur->PortTcpServeur(), cas.utilisateurGagne ? "6002" : "6003");
  EXPECT_FALSE(rechercheUdp);
}

// The user's hive needs a strictly later date. One second is enough, equality is not. An
// unreadable date counts as 0, so "hier" loses to any real date, two unreadable ones tie and go to
// the machine, and a user date facing an absent one wins.
INSTANTIATE_TEST_SUITE_P(
    ReglagesServeur, RuchesConnexion,
    ::testing::Values(CasRuches{"UtilisateurPlusRecent", "02/01/2024", "01/01/2024", true},
                      CasRuches{"MachinePlusRecente", "01/01/2024", "02/01/2024", false},
                      CasRuches{"UneSecondePlusTard", "01/01/2024 10:00:01", "01/01/2024 10:00:00", true},
                      CasRuches{"DatesEgales", "01/01/2024 10:00:00", "01/01/2024 10:00:00", false},
                      CasRuches{"DatesIllisibles", "hier", "31/02/2024", false},
                      CasRuches{"UtilisateurSeulIllisible", "hier", "01/01/2024", false},
                      CasRuches{"AucuneDate", nullptr, nullptr, false},
                      CasRuches{"UtilisateurSeulDate", "02/01/2024", nullptr, true}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ParametresConnexion, EntiersEnvoiLusSeulementQuandLePortActuelEstUnNombre) {
  // The current ports are the numeric defaults, so these integers are accepted in the absence of
  // the text values.
  r.EcrireEntierMachine("Port UDP Envoi", 5001);
  r.EcrireEntierMachine("Port TCP Envoi", 5002);
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "5001");
  EXPECT_EQ(controleur->PortTcpServeur(), "5002");

  // The texts override the older integers.
  r.EcrireChaineMachine("Port TCP Controleur", "5003");
  Lire();
  EXPECT_EQ(controleur->PortTcpServeur(), "5003");

  // A port given as a service name ignores them.
  controleur->SetPortUdpServeur("domain");
  controleur->SetPortTcpServeur("domain");
  // The text has to go, or its 5003 would replace "domain" and hide whether the integers were
  // ignored.
  r.SupprimerValeur("Port TCP Controleur");
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "domain");
  EXPECT_EQ(controleur->PortTcpServeur(), "domain");
}

// A port out of range is refused, never wrapped to another (70000 would
// become 4464); the current one stays and the refusal is logged.
TEST_F(ParametresConnexion, PortHorsDeUnA65535RefuseEtLActuelGarde) {
  // Above the range, zero, negative, and a service name the system cannot resolve: each is refused
  // in the same way.
  for (const char* port : {"70000", "0", "-1", "port-inconnu-du-systeme"}) {
    SCOPED_TRACE(port);
    // Emptied on each turn because Lire only appends; the count below is then one line for each
    // port, the UDP one first.
    journal.clear();
    r.EcrireChaineMachine("Port UDP Controleur", port);
    r.EcrireChaineMachine("Port TCP Controleur", port);
    Lire();
    EXPECT_EQ(controleur->PortUdpServeur(), "49300");
    EXPECT_EQ(controleur->PortTcpServeur(), "49300");
    // An assertion rather than an expectation, since journal[0] is read next.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0].find("Port UDP Controleur"), String::npos) << journal[0];
  }
  r.SupprimerValeur("Port UDP Controleur");
  r.SupprimerValeur("Port TCP Controleur");
  // The range check covers the older integer too. Only the UDP one is stored, hence a single log
  // line.
  r.EcrireEntierMachine("Port UDP Envoi", 70000);
  journal.clear();
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "49300");
  EXPECT_EQ(journal.size(), 1u);
  // Both ends of the range pass.
  r.EcrireChaineMachine("Port UDP Controleur", "1");
  r.EcrireChaineMachine("Port TCP Controleur", "65535");
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "1");
  EXPECT_EQ(controleur->PortTcpServeur(), "65535");
}

// The earlier key's values stand as the defaults of this key's: alone they
// are taken, and this key's values override them.
TEST_F(ParametresConnexion, ValeursDeLAncienneCleCommeDefautsDeLaNouvelle) {
  // The older key uses its own value names, so each of them has to be matched to its newer
  // counterpart: AdresseControleur to "Parametres Ip Fixe", NomBase to the last base.
  ancienne.EcrireChaineMachine("AdresseControleur", "127.0.0.5");
  ancienne.EcrireChaineMachine("PortTcpControleur", "5200");
  ancienne.EcrireChaineMachine("PortUdpControleur", "5201");
  ancienne.EcrireEntierMachine("ChargementBase", 1);
  ancienne.EcrireChaineMachine("NomBase", "ancienne.SMP");
  Lire();
  EXPECT_FALSE(rechercheUdp) << "an address meant the fixed address";
  EXPECT_EQ(controleur->AdresseIpServeur(), "127.0.0.5");
  EXPECT_EQ(controleur->PortTcpServeur(), "5200");
  EXPECT_EQ(controleur->PortUdpServeur(), "5201");
  EXPECT_TRUE(ChargerBase());
  EXPECT_EQ(serveur->NomBase(), "ancienne.SMP");

  // An explicit 1 beats the choice deduced from the older address, which is still stored.
  r.EcrireEntierMachine("Activer Recherche UDP", 1);
  r.EcrireChaineMachine("Port TCP Controleur", "5300");
  // The first read set the loading bit, so this 0 shows that a read clears it as well as sets it.
  r.EcrireEntierMachine("Charger base", 0);
  r.EcrireChaineMachine("Dernière base"_cp, "nouvelle.SMP");
  Lire();
  EXPECT_TRUE(rechercheUdp);
  EXPECT_EQ(controleur->PortTcpServeur(), "5300");
  EXPECT_FALSE(ChargerBase());
  EXPECT_EQ(serveur->NomBase(), "nouvelle.SMP");

  // An empty address meant the search.
  ancienne.EcrireChaineMachine("AdresseControleur", "");
  r.SupprimerValeur("Activer Recherche UDP");
  // Set to false first, so that the true expected after the read can come only from the empty
  // address.
  rechercheUdp = false;
  Lire();
  EXPECT_TRUE(rechercheUdp);
}

// What the end writes, in both hives: the Part's values only, the older
// integers gone, the date to the second.
TEST_F(ParametresConnexion, EcritureDansLesDeuxRuchesSansLesEntiersEnvoi) {
  // One older integer is planted in each hive, to see that the write removes them from both.
  r.EcrireEntierMachine("Port UDP Envoi", 5001);
  r.EcrireEntierUtilisateur("Port TCP Envoi", 5002);
  controleur->SetPortUdpServeur("5101");
  controleur->SetPortTcpServeur("domain");
  controleur->SetAdresseIpServeur("127.0.0.7");
  // Sets the bit that ChargerBase tests; it must come out as "Charger base" 1.
  serveur->Options |= std::uint8_t(1u << ChargementBase);
  serveur->SetNomBase("bases/x.SMP");
  // The date is passed in rather than taken from the clock, so the expected text is fixed: 2
  // January 2024, 03:04:05.
  EcrireParametresConnexion(*serveur, *controleur, false, programme, EncoderDateHeure(2024, 1, 2, 3, 4, 5));
  ASSERT_FALSE(programme.Erreur()) << programme.DerniereErreur();
  EXPECT_EQ(programme.Racine(), kCle);
  for (registre::TRuche ruche : {registre::TRuche::Machine, registre::TRuche::Utilisateur}) {
    SCOPED_TRACE(ruche == registre::TRuche::Machine ? "machine" : "utilisateur");
    const bool machine = ruche == registre::TRuche::Machine;
    // The defaults "<absent>" and -1 differ from every expected value, so a value missing from one
    // hive fails instead of passing unnoticed.
    auto texte = [&](const String& nom) {
      return machine ? r.LireChaineMachine(nom, "<absent>") : r.LireChaineUtilisateur(nom, "<absent>");
    };
    auto entier = [&](const char* nom) {
      return machine ? r.LireEntierMachine(nom, -1) : r.LireEntierUtilisateur(nom, -1);
    };
    EXPECT_EQ(texte("Derniere Sauvegarde"), "02/01/2024 03:04:05");
    EXPECT_EQ(texte("Port UDP Controleur"), "5101");
    EXPECT_EQ(texte("Port TCP Controleur"), "domain");
    EXPECT_EQ(entier("Activer Recherche UDP"), 0);
    EXPECT_EQ(texte("Parametres Ip Fixe"), "127.0.0.7");
    EXPECT_EQ(entier("Charger base"), 1);
    EXPECT_EQ(texte("Dernière base"_cp), "bases/x.SMP");
    for (const char* nom : {"Port UDP Envoi", "Port TCP Envoi"})
      EXPECT_FALSE(registre::LireValeur(ruche, CleReglagesServeur(kCle), nom)) << nom;
  }
  // Read back, they give the same settings.
  auto autre = std::make_unique<TSvClientControleur>(nullptr, &boucle);
  // A fresh client takes the place of the one that was saved, so the values checked below must
  // come from the registry. Its ports are put back to numbers and rechercheUdp to true, all
  // different from what was stored.
  controleur.swap(autre);
  controleur->SetPortUdpServeur(kPortControleurParDefaut);
  controleur->SetPortTcpServeur(kPortControleurParDefaut);
  rechercheUdp = true;
  Lire();
  EXPECT_EQ(controleur->PortUdpServeur(), "5101");
  EXPECT_EQ(controleur->PortTcpServeur(), "domain");
  EXPECT_EQ(controleur->AdresseIpServeur(), "127.0.0.7");
  EXPECT_FALSE(rechercheUdp);
}

TEST(DerniereSauvegarde, TexteJourMoisAnneeEtRelecture) {
  // Without a time the text still carries midnight, and a date read without a time gives midnight
  // as well.
  EXPECT_EQ(TexteDerniereSauvegarde(EncoderDateHeure(2007, 5, 30)), "30/05/2007 00:00:00");
  EXPECT_EQ(TexteDerniereSauvegarde(EncoderDateHeure(2024, 12, 1, 23, 59, 58)), "01/12/2024 23:59:58");
  EXPECT_EQ(LireDerniereSauvegarde("30/05/2007 00:00:00"), EncoderDateHeure(2007, 5, 30));
  EXPECT_EQ(LireDerniereSauvegarde("02/01/2024"), EncoderDateHeure(2024, 1, 2));
  // Unreadable means 0, which ranks before any real date when the hives are compared. An
  // impossible day is not rolled over into March, and text after a valid date spoils the whole.
  for (const char* illisible : {"", "hier", "31/02/2024", "2024-01-02", "02/01/2024 25:00:00", "02/01/2024 x"})
    EXPECT_EQ(LireDerniereSauvegarde(illisible), 0) << illisible;
}

TEST_F(ReglagesServeur, NosValeursLuesSousLaCleConnexionLaNouvellePrimantSurLAncienne) {
  // The fallback works value by value: CodeService and ProfilServeur exist under both keys and the
  // newer ones win, while LoginService, present only under the older key, is still taken.
  ancienne.EcrireChaineMachine("CodeService", "OLD");
  ancienne.EcrireChaineMachine("LoginService", "ancien");
  ancienne.EcrireChaineMachine("RacineDossiers", "/ancienne");
  ancienne.EcrireEntierMachine("ProfilServeur", 7);
  ancienne.EcrireChaineMachine("PortTcpServeur", "6000");
  r.EcrireChaineMachine("CodeService", "SRV");
  r.EcrireEntierMachine("ProfilServeur", 10);
  ASSERT_FALSE(r.Erreur()) << r.DerniereErreur();

  const TReglagesServeur lus = LireReglagesServeur(kCle, kAncienne);
  EXPECT_EQ(lus.CodeService, "SRV");
  EXPECT_EQ(lus.LoginService, "ancien");
  EXPECT_EQ(lus.RacineDossiers, "/ancienne");
  EXPECT_EQ(lus.ProfilServeur, 10);
  EXPECT_EQ(lus.PortTcpServeur, "6000");
  EXPECT_EQ(lus.MotDePasseServiceEnClair(), "");
  // An empty older key means no fallback: the port 6000 seen above disappears and the default "0"
  // takes its place.
  const TReglagesServeur vides = LireReglagesServeur(kCle, String());
  EXPECT_EQ(vides.PortTcpServeur, "0");
  EXPECT_EQ(vides.LoginService, "");
}

TEST_F(ReglagesServeur, ValeurDeLaMachinePrefereeACelleDeLUtilisateur) {
  // The port is stored only for the user and the code in both hives, so the preference for the
  // machine is also decided value by value, not for a whole hive.
  r.EcrireChaineUtilisateur("PortTcpServeur", "6000");
  r.EcrireChaineUtilisateur("CodeService", "UTI");
  r.EcrireChaineMachine("CodeService", "MAC");
  const TReglagesServeur lus = LireReglagesServeur(kCle);
  EXPECT_EQ(lus.CodeService, "MAC");
  EXPECT_EQ(lus.PortTcpServeur, "6000");
}

// The coded form changes with the instant and may hold a NUL byte: many
// codings are tried so that such a byte comes up.
TEST_F(ReglagesServeur, MotDePasseStockeSousSaFormeCodeeEtReluQuelsQueSoientSesOctets) {
  for (int i = 0; i < 200; ++i) {
    // Integer division gives 12342857, so each turn advances by 12342870. Seven turns make
    // 86400090, not 86400000, so the instants do not fall back into step with that period.
    horloge.Avancer(86400000 / 7 + 13);
    // A null result means success; otherwise an error object is returned.
    ASSERT_EQ(EnregistrerMotDePasseService(kCle, "mdp"), nullptr);
    ASSERT_EQ(LireReglagesServeur(kCle).MotDePasseServiceEnClair(), "mdp") << i;
  }
  ASSERT_EQ(EnregistrerMotDePasseService(kCle, "secret"), nullptr);
  const String stocke = r.LireChaineMachine("MotDePasseService", "");
  EXPECT_FALSE(stocke.empty());
  EXPECT_EQ(stocke.find("secret"), String::npos);
  // Only hexadecimal digits reach the registry, so a NUL byte in the coded form cannot cut the
  // stored text short.
  EXPECT_EQ(stocke.find_first_not_of("0123456789ABCDEF"), String::npos);
  EXPECT_EQ(LireReglagesServeur(kCle).MotDePasseServiceEnClair(), "secret");
}

TEST_F(ReglagesServeur, MotDePasseTropLongRefuseSansToucherAuStocke) {
  ASSERT_EQ(EnregistrerMotDePasseService(kCle, "court"), nullptr);
  // Thirteen characters are too many. The refusal must come before anything is written, since
  // "court" has to be readable afterwards.
  TErreur* erreur = EnregistrerMotDePasseService(kCle, String(13, 'x'));
  ASSERT_NE(erreur, nullptr);
  EXPECT_EQ(LireReglagesServeur(kCle).MotDePasseServiceEnClair(), "court");
}

TEST_F(ReglagesServeur, RucheMachineInaccessibleRefuseLeMotDePasse) {
  // Cut off after SetUp, so the failure arises in the save itself and has to come back as an
  // error.
  ruches.MachineInaccessible();
  EXPECT_NE(EnregistrerMotDePasseService(kCle, "secret"), nullptr);
}

// --- copy names

TEST(NomCopie, PrefixePuisSuffixesTantQueLeTestRefuse) {
  // The plain name and the first suffix are taken, so the third candidate is the answer. Numbering
  // starts at (2), the plain copy standing for the first.
  std::set<String> pris = {"Copie de Base", "Copie de Base (2)"};
  std::vector<String> essais;
  TNomCopie copie("Base", 32);
  copie.Accepter = [&](const String& nom) {
    essais.push_back(nom);
    return !pris.count(nom);
  };
  // CalculerNom replaces this text only when a candidate is accepted; its former contents play no
  // part in the candidates.
  String nom = "inchange";
  copie.CalculerNom(nom);
  EXPECT_EQ(nom, "Copie de Base (3)");
  EXPECT_EQ(essais, (std::vector<String>{"Copie de Base", "Copie de Base (2)", "Copie de Base (3)"}));
  // Without a test the first candidate stands.
  copie.Accepter = nullptr;
  copie.CalculerNom(nom);
  EXPECT_EQ(nom, "Copie de Base");
}

TEST(NomCopie, AuMaximumLeSuffixeResteALaFinEtLesCandidatsDifferent) {
  const String longue(40, 'x');
  TNomCopie copie(longue, 32);
  std::vector<String> essais;
  copie.Accepter = [&](const String& nom) {
    essais.push_back(nom);
    // The eleven first candidates are refused and the twelfth accepted, which takes the suffix
    // from one digit to two.
    return essais.size() == 12;
  };
  String nom;
  copie.CalculerNom(nom);
  ASSERT_EQ(essais.size(), 12u);
  // The prefix takes 9 characters, leaving 23 of the 32. " (2)" takes 4 more and leaves 19, "
  // (12)" takes 5 and leaves 18: the base name is shortened, never the suffix.
  EXPECT_EQ(essais[0], "Copie de " + String(23, 'x'));
  EXPECT_EQ(essais[1], "Copie de " + String(19, 'x') + " (2)");
  EXPECT_EQ(nom, "Copie de " + String(18, 'x') + " (12)");
  for (const String& essai : essais) EXPECT_EQ(essai.size(), 32u) << essai;
  // Cutting the end of the whole text instead would make every candidate the same, and the search
  // could not progress.
  EXPECT_EQ(std::set<String>(essais.begin(), essais.end()).size(), essais.size());
}

TEST(NomCopie, DossierEtExtensionAutourEtNomVideSansRien) {
  TNomCopie copie("Lycee", 1000, ".SMP", "/bases/");
  String vu;
  copie.Accepter = [&](const String& nom) {
    // The callback gets the complete path with folder and extension, as it will be returned, so it
    // can test for an existing file directly.
    vu = nom;
    return true;
  };
  String nom;
  copie.CalculerNom(nom);
  EXPECT_EQ(nom, "/bases/Copie de Lycee.SMP");
  EXPECT_EQ(vu, nom);
  // With an empty base name there is nothing to copy, and the caller's text is left alone.
  TNomCopie vide("", 32);
  nom = "inchange";
  vide.CalculerNom(nom);
  EXPECT_EQ(nom, "inchange");
  // A test that refuses everything leaves the name as it was.
  TNomCopie refusee("Base", 32);
  // The call has to return even so: the number of attempts is bounded.
  refusee.Accepter = [](const String&) { return false; };
  refusee.CalculerNom(nom);
  EXPECT_EQ(nom, "inchange");
}

}  // namespace
