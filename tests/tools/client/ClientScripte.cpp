/*
 * Runs TClientScripte over loopback TCP and judges it by the lines it reports, the outcome of its
 * script and what the other side received. One group of tests faces a real TSvServeurDonnees in
 * this process, the other a ControleurEssai that plays the login. Both ends share one message
 * loop, so nothing crosses unless a helper or the script's run turns it. The listening side must
 * be active before a client is made, because its port goes into the client's settings.
 */
#include "client/ClientScripte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "network/transport/BlackListe.h"
#include "network/ControleurEssai.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/sessions/SvServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "support/Boucle.h"

namespace {

using Lignes = std::vector<std::string>;


// The client against a data server of this process on loopback. The login
// road needs the controller, so a client is logged in here the way that road
// leaves it: granted status and user code in its record, both directions
// ciphered with one key.
class ClientContreServeur : public ::testing::Test {
 protected:
  // The loop is made current before the server is built on it. The ASSERT at the end keeps a test
  // body from running when the server does not listen, since a fatal failure in SetUp skips the
  // test.
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    serveur = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    serveur->UdpVoulu = false;
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    // Sends the connection its own number n, and notes it in connexions for a test that needs the
    // number from the server's side.
    serveur->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) {
      connexions.push_back(n);
      serveur->TcpServeur()->EnvoyerIdentConnexion(n, 0, n);
    };
    serveur->OnExecutionRequete = [this](TSvClientServeur*, std::int32_t n, std::uint32_t requete,
                                         std::uint32_t valeur, const std::uint8_t* p, std::uint32_t taille) {
      // p may be null, and then the range is empty whatever taille says. The request is noted
      // before it is handled, so it is in recues even if the command fails or stops the client.
      recues.push_back({requete, valeur, std::vector<std::uint8_t>(p, p + (p ? taille : 0))});
      TraiterRequeteRecue(n, requete, valeur, p, taille, commande);
    };
    contexte->ServeurDonneesCourant = serveur.get();
    serveur->Activer();
    ASSERT_TRUE(serveur->TcpActif());
  }
  // Client and server go while the loop is still current, and before lignes, connexions and
  // recues, which their callbacks write to. Those vectors are declared after them, so without the
  // resets they would be destroyed first.
  void TearDown() override {
    client.reset();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }

  // The returned reference lasts until client is reset or Client is called again. delaiMs bounds
  // the waits: tests that expect a wait to expire pass a short one.
  TClientScripte& Client(TMalfacon mal = TMalfacon::Aucune, std::int32_t delaiMs = 5000) {
    TReglagesClient reglages;
    reglages.Port = serveur->TcpServeur()->PortEcoute();
    reglages.DelaiMs = delaiMs;
    reglages.Mal = mal;
    client = std::make_unique<TClientScripte>(boucle, reglages, [this](const std::string& l) { lignes.push_back(l); });
    return *client;
  }

  // Compares whole lines; a prefix is not enough.
  bool Vu(const std::string& ligne) const { return std::find(lignes.begin(), lignes.end(), ligne) != lignes.end(); }
  // The lines that say what came, in order, without the step and script lines.
  Lignes Evenements() const {
    Lignes e;
    for (const auto& l : lignes)
      if (l.rfind("etape ", 0) != 0 && l.rfind("script ", 0) != 0) e.push_back(l);
    return e;
  }

  // Call it after Client and before a script that sends requests. It holds ASSERT macros, so it
  // must return void, and a failure in it ends Loguer alone, not the calling test.
  void Loguer(TClientScripte& c) {
    ASSERT_TRUE(c.Connecter());
    const std::int32_t n = c.Session().IdentConnexion();
    // The host records are the last plain frames: both must have crossed.
    ASSERT_TRUE(test_boucle::Pomper(boucle, [&] {
      // ChercherClient comes first because it makes connection n the current record, which
      // ClientCourant then reads. The "serveur " line shows that the server's record reached the
      // client as well.
      return serveur->TcpServeur()->ChercherClient(n) &&
             ClientCourant(serveur->TableClients()).GenreProcess == GP_Client &&
             std::any_of(lignes.begin(), lignes.end(), [](const std::string& l) { return l.rfind("serveur ", 0) == 0; });
    }));
    // Set on both ends with no turn of the loop in between, so no frame can be sent under one
    // setting and read under the other. Each end's sending setting has to match the receiving one
    // across; a single value for all four does that.
    TypeReglageCryptage chiffre;
    chiffre.Mode = 2;
    chiffre.DefinirCle("cle de session");
    // A reference into the server's table, not a copy: the assignments below change the record
    // itself. It is still connection n, made current by the last check in Pomper.
    TypeClient& enregistre = ClientCourant(serveur->TableClients());
    enregistre.EtatLogin = AutoriseModif;
    enregistre.CodeUtilisateur = std::string_view("AAA");
    enregistre.CryptageEnvoi = chiffre;
    enregistre.CryptageReception = chiffre;
    serveur->TcpServeur()->ModifierClientCourant(false);
    c.Session().TcpClient()->ReglageEnvoi = chiffre;
    c.Session().TcpClient()->ReglageReception = chiffre;
  }

  // Parses the script, then runs it to its end. A script that cannot be read marks the test failed
  // but does not stop it, as ASSERT cannot be used in a function that returns a value.
  TIssueScript Executer(TClientScripte& c, const std::string& script) {
    std::vector<TEtape> etapes;
    std::string erreur;
    EXPECT_TRUE(LireEtapes(MotsDuTexte(script), etapes, erreur)) << erreur;
    return c.Executer(etapes);
  }

  struct Recue {
    std::uint32_t code, valeur;
    std::vector<std::uint8_t> octets;
    // Lets EXPECT_EQ compare whole lists of requests, bytes included.
    bool operator==(const Recue&) const = default;
  };

  // Must stay declared before boucle, which is built on it: members are constructed in the order
  // of their declaration.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  TContexteRequeteLocal contexte;
  std::unique_ptr<TSvServeur> serveur;
  std::unique_ptr<TClientScripte> client;
  std::vector<std::int32_t> connexions;
  std::vector<Recue> recues;
  TExecuterCommande commande;
  Lignes lignes;
};

TEST_F(ClientContreServeur, RequeteRecueEntiereEtSaReponseEntreDebutEtFinAvecLesDiffusions) {
  TClientScripte& c = Client();
  Loguer(c);
  // enCours lives until the lambda returns, so both broadcasts and the answer are sent while the
  // command is under way. The broadcasts go first, which fixes the order of lines expected below.
  commande = [](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    DiffuserModificationArticle(1, 3, 77, std::vector<std::uint8_t>{0x01, 0x02});
    DiffuserRequete(code, 9, std::vector<std::uint8_t>{0xAB}, false);
    RepondreRequete(code, 1, std::vector<std::uint8_t>{0x4D, 0, 0, 0}, false);
    return true;
  };
  // The answer reads 014d000000: the byte 01 is the 1 given to RepondreRequete, followed by its
  // data 4D 00 00 00. The two broadcasts arrive before the answer, so "attendre diffusion 2" also
  // counts what came before the step began.
  EXPECT_EQ(Executer(c, "requete CM_MODIFIER_OPTION 7 0a0b reponse 014d000000 attendre diffusion 2"),
            TIssueScript::Reussi);
  EXPECT_EQ(recues, (std::vector<Recue>{{0x80050001u, 7, {0x0A, 0x0B}}}));
  const Lignes evenements = Evenements();
  // Drops what the connection reported before the request. The ASSERT is needed: with no "debut"
  // the range would be empty and the comparison would say little.
  const auto debut = std::find(evenements.begin(), evenements.end(), "debut");
  ASSERT_NE(debut, evenements.end()) << ::testing::PrintToString(lignes);
  // "ferme" is last although the script has no step to leave: the end of the script closes the
  // connection.
  EXPECT_EQ(Lignes(debut, evenements.end()),
            (Lignes{"debut", "diffusion modif 1 3 77 0102", "diffusion requete 0x80050001 9 ab",
                    "reponse 014d000000", "fin", "ferme"}));
  EXPECT_EQ(lignes.back(), "script reussi");
}

struct CasEchec {
  const char* nom;
  const char* script;
  const char* ligne;  // the line that says why
};

class ScriptEchoue : public ClientContreServeur, public ::testing::WithParamInterface<CasEchec> {};

TEST_P(ScriptEchoue, LaLigneDEchecDitPourquoiEtLaSuiteNeCourtPas) {
  // 300 ms rather than 5000, because RienNeVient has to wait the whole delay before it fails.
  TClientScripte& c = Client(TMalfacon::Aucune, 300);
  Loguer(c);
  commande = [](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TCommandeEnCours enCours(code);
    RepondreRequete(code, 1, std::vector<std::uint8_t>{0x4D}, false);
    return true;
  };
  EXPECT_EQ(Executer(c, std::string(GetParam().script) + " requete 0x80280100 0 -"), TIssueScript::Echoue);
  EXPECT_TRUE(Vu(GetParam().ligne)) << ::testing::PrintToString(lignes);
  EXPECT_EQ(lignes.back(), "script echoue");
  // The request written after the failed step was never sent.
  EXPECT_LE(recues.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    ClientContreServeur, ScriptEchoue,
    ::testing::Values(CasEchec{"ReponseDifferente", "requete 0x80280100 0 - reponse 01",
                               "echec reponse 01 : derniere reponse 014d"},
                      CasEchec{"ReponseAvantToute", "reponse 01", "echec reponse 01 : derniere reponse aucune"},
                      CasEchec{"RienNeVient", "attendre message 1", "echec attendre message 1 : delai depasse"}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasFermeture {
  const char* nom;
  const char* script;
  TIssueScript issue;
};

class FermeParLeServeur : public ClientContreServeur, public ::testing::WithParamInterface<CasFermeture> {};

TEST_P(FermeParLeServeur, SeuleLAttenteDeLaDeconnexionReussit) {
  TClientScripte& c = Client();
  ASSERT_TRUE(c.Connecter());
  // Asked for before the script starts, so the script meets a connection that is ending. The
  // reason comes back to the client as "deconnexion 3".
  serveur->DeconnecterClient(c.Session().IdentConnexion(), MDA_ArretFonctionServeur);
  EXPECT_EQ(Executer(c, GetParam().script), GetParam().issue);
  EXPECT_TRUE(Vu("deconnexion 3")) << ::testing::PrintToString(lignes);
  EXPECT_TRUE(Vu("ferme"));
  if (GetParam().issue == TIssueScript::Echoue) {
    // The failure line quotes the step as written, which works here because each script is a
    // single step.
    EXPECT_TRUE(Vu("echec " + std::string(GetParam().script) + " : connexion perdue"));
  }
}

INSTANTIATE_TEST_SUITE_P(ClientContreServeur, FermeParLeServeur,
                         ::testing::Values(CasFermeture{"AttenteDeLaDeconnexion", "attendre deconnexion",
                                                        TIssueScript::Reussi},
                                           CasFermeture{"AttenteDUneDiffusion", "attendre diffusion 1",
                                                        TIssueScript::Echoue}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The same bad frame under two server settings. With a threshold of 300 the server closes,
// reported as "deconnexion 7"; with 0 the connection lives on and the client says "mal trame
// toleree", then leaves by itself.
struct CasTrame {
  const char* nom;
  std::int32_t seuil;  // of the black-list, by address; 0 black-lists nobody
  const char* script;
  std::vector<const char*> lignes;
};

class MauvaiseTrame : public ClientContreServeur, public ::testing::WithParamInterface<CasTrame> {};

TEST_P(MauvaiseTrame, LeServeurFermeOuTolereSelonSaListeNoire) {
  // Set before the script runs: Executer opens the connection itself here, and the bad frame goes
  // out during that run.
  serveur->BlackListe()->SeuilAdresse = GetParam().seuil;
  TClientScripte& c = Client(TMalfacon::Trames);
  EXPECT_EQ(Executer(c, GetParam().script), TIssueScript::Reussi);
  for (const char* ligne : GetParam().lignes) EXPECT_TRUE(Vu(ligne)) << ligne << ::testing::PrintToString(lignes);
}

INSTANTIATE_TEST_SUITE_P(
    ClientContreServeur, MauvaiseTrame,
    ::testing::Values(CasTrame{"ListeNoire", 300, "attendre deconnexion", {"mal trame", "deconnexion 7", "ferme"}},
                      CasTrame{"SansSeuil", 0, "quitter", {"mal trame", "mal trame toleree"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ClientContreServeur, SilencieuxNEnvoieMemePasSonHost) {
  TClientScripte& c = Client(TMalfacon::Silence);
  ASSERT_TRUE(c.Connecter());
  ASSERT_TRUE(test_boucle::Pomper(boucle, [&] { return connexions.size() == 1; }));
  // An absence cannot be waited for, so the loop turns for a while to let a host record arrive if
  // one had been sent.
  test_boucle::Tourner(boucle, 100);
  ASSERT_TRUE(serveur->TcpServeur()->ChercherClient(connexions[0]));
  EXPECT_EQ(ClientCourant(serveur->TableClients()).GenreProcess, GP_Inconnu);
  serveur->DeconnecterClient(connexions[0], MDA_ArretFonctionServeur);
  EXPECT_EQ(Executer(c, "attendre deconnexion"), TIssueScript::Reussi);
  // No "deconnexion" line here: the closing of the connection is enough to satisfy the wait.
  EXPECT_EQ(Evenements(), (Lignes{"connecte", "ferme"}));
}

TEST_F(ClientContreServeur, VersionAnnonceeDansLeHostSelonLaMalfacon) {
  for (TMalfacon mal : {TMalfacon::Aucune, TMalfacon::Version}) {
    TClientScripte& c = Client(mal);
    ASSERT_TRUE(c.Connecter());
    const std::int32_t n = c.Session().IdentConnexion();
    ASSERT_TRUE(test_boucle::Pomper(boucle, [&] {
      return serveur->TcpServeur()->ChercherClient(n) && ClientCourant(serveur->TableClients()).GenreProcess == GP_Client;
    }));
    // The faulty client announces 1 as the first part of its version, the normal one 6. Reading it
    // is valid only once GenreProcess is set, which shows that the host record arrived.
    EXPECT_EQ(ClientCourant(serveur->TableClients()).Version.Partie1, mal == TMalfacon::Version ? 1u : 6u);
    // Ends this connection before the next round makes its client; assigning over the old one
    // would build the new client while the old is still connected.
    client.reset();
  }
}

TEST_F(ClientContreServeur, ArretPendantUneAttenteInterromptSansEchec) {
  TClientScripte& c = Client();
  Loguer(c);
  // The stop comes while the request runs on the server, as a signal would.
  commande = [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    // Called from inside the client's own Executer, which is turning the loop. The command sends
    // no answer, and the next step is not even announced, so the stop acts between steps and not
    // only during a wait.
    c.Arreter();
    return true;
  };
  EXPECT_EQ(Executer(c, "requete 0x80280100 0 - attendre message 1"), TIssueScript::Interrompu);
  EXPECT_EQ(lignes.back(), "script interrompu");
  EXPECT_FALSE(Vu("etape attendre message 1"));
}

// --- the login road, straight to a controller that checks the challenges

struct CasLogin {
  const char* nom;
  const char* code;
  const char* login;
  const char* motDePasse;
  std::uint8_t statutControleur, resultatControleur;
  const char* script;
  TIssueScript issue;
  Lignes attendues;
};

class LoginDirect : public ::testing::TestWithParam<CasLogin> {
 protected:
  void SetUp() override { DefinirBoucleCourante(&boucle); }
  void TearDown() override { DefinirBoucleCourante(nullptr); }
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
};

TEST_P(LoginDirect, LIssueDuLoginDecideDeLaSuiteDuScript) {
  const CasLogin& cas = GetParam();
  tcp_test::ControleurEssai controleur(boucle);
  controleur.statutLogin = cas.statutControleur;
  controleur.resultatLogin = cas.resultatControleur;
  // Must precede PortEcoute, which gives the port the client connects to.
  ASSERT_TRUE(controleur.tcp.Activer());
  TReglagesClient reglages;
  reglages.Port = controleur.tcp.PortEcoute();
  reglages.Code = cas.code;
  reglages.Login = cas.login;
  reglages.MotDePasse = cas.motDePasse;
  reglages.Profil = 10;
  Lignes lignes;
  TClientScripte client(boucle, reglages, [&](const std::string& l) { lignes.push_back(l); });
  std::vector<TEtape> etapes;
  std::string erreur;
  ASSERT_TRUE(LireEtapes(MotsDuTexte(cas.script), etapes, erreur)) << erreur;
  // No Connecter and no Loguer: Executer connects and goes through the real login, with the code,
  // login and password of the settings.
  EXPECT_EQ(client.Executer(etapes), cas.issue) << ::testing::PrintToString(lignes);
  for (const auto& l : cas.attendues)
    EXPECT_NE(std::find(lignes.begin(), lignes.end(), l), lignes.end()) << l << ::testing::PrintToString(lignes);
  // The password is never written out.
  for (const auto& l : lignes) EXPECT_EQ(l.find(cas.motDePasse), std::string::npos) << l;
}

// In "login 6 3" the first number is the status and the second the result. A wrong password gives
// 6 3 although the controller is set to grant, so its settings count only after the challenges
// pass. "login-refuse 3" succeeds on result 3 alone: result 6 fails it, though that login is
// refused too. "utilisateurs 2 1 1" agrees with the two user lines, one group and one assignment
// listed before it.
INSTANTIATE_TEST_SUITE_P(
    ClientScripte, LoginDirect,
    ::testing::Values(
        CasLogin{"AccordeAvecLaBaseDesUtilisateurs", "ADM", "ADMlogin", "adm", AutoriseModif, LoginOk,
                 "login utilisateurs", TIssueScript::Reussi,
                 {"login 0 0", "groupe 20 Admin", "utilisateur 2 ADM", "utilisateur 3 MOD", "affectation 100 2 20 10",
                  "utilisateurs 2 1 1"}},
        CasLogin{"MauvaisMotDePasseAttendu", "ADM", "ADMlogin", "faux", AutoriseModif, LoginOk, "login-refuse 3",
                 TIssueScript::Reussi, {"login 6 3"}},
        CasLogin{"MauvaisMotDePasseInattendu", "ADM", "ADMlogin", "faux", AutoriseModif, LoginOk, "login utilisateurs",
                 TIssueScript::Echoue, {"login 6 3", "echec login : statut 6 resultat 3"}},
        CasLogin{"LoginInconnu", "ADM", "personne", "adm", AutoriseModif, LoginOk, "login-refuse 4",
                 TIssueScript::Reussi, {"login 6 4"}},
        // Refused, but for another reason than the one the script expects.
        CasLogin{"RefusDUneAutreCause", "ADM", "ADMlogin", "adm", NonAutorise, GroupeRefuse, "login-refuse 3",
                 TIssueScript::Echoue, {"login 6 6", "echec login-refuse 3 : statut 6 resultat 6"}},
        // A status that is not granted is no login, even with result 0.
        CasLogin{"StatutNonAccorde", "ADM", "ADMlogin", "adm", DemandeAdmin, LoginOk, "login", TIssueScript::Echoue,
                 {"login 8 0", "echec login : statut 8 resultat 0"}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
