// The stand-in controller driven in-process by the network library's own
// client session over loopback, and once as the real program.
#include "controleur/Controleur.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "controleur/FichierUtilisateurs.h"
#include "network/transport/BlackListe.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/CryptageClientServeur.h"
#include "network/sessions/SvClient.h"
#include "network/sessions/SvClientControleur.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/Boucle.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// Goes through the same coder as the controller's users file, so the text base holds coded
// passwords while the tests type clear ones. A non-void function cannot use ASSERT, hence
// EXPECT_TRUE: a failed coding marks the test failed, yet the function still returns.
String Code(const char* clair) {
  String hex, erreur;
  EXPECT_TRUE(CoderMotDePasse(clair, hex, erreur)) << erreur;
  return hex;
}

// Profile 10 served; ADM administers it, MOD modifies it, CON only consults
// it; NUL has no password.
String TexteBase() {
  // An affectation line reads: its number, the profile, the group, the user. So 101 puts user 3
  // (MOD) in group 2 of profile 10, and 100 puts user 2 (ADM) in the administration group. Tests
  // rely on these numbers, and on 4 being the highest user number. NUL has a lone dash where the
  // others have a coded password.
  return "# base d'essai\n"
         "groupe 1 administration Administrateurs\n"
         "groupe 2 modification Modificateurs\n"
         "groupe 3 consultation Lecteurs\n"
         "utilisateur 2 ADM admin " + Code("adm") + " 1 Administrateur\n"
         "utilisateur 3 MOD modif " + Code("mod") + " 0 Modificateur\n"
         "utilisateur 4 NUL nul - 0 Sans mot de passe\n"
         "profil 10 49200 Lycee\n"
         "affectation 100 10 1 2\n"
         "affectation 101 10 2 3\n"
         "affectation 102 10 2 4\n";
}

// Aggregates fill it in the order code, login, password; the session's Identifier takes code,
// password, login. All three are C strings, so the compiler would not notice a swap.
struct Compte {
  const char* code;
  const char* login;
  const char* motDePasse;
};
constexpr Compte kAdm{"ADM", "admin", "adm"};
constexpr Compte kMod{"MOD", "modif", "mod"};

// The defaulted comparison covers all three fields, so one EXPECT_EQ checks ident, status and
// result together.
struct ReponseLogin {
  std::int32_t ident;
  std::uint8_t statut, resultat;
  bool operator==(const ReponseLogin&) const = default;
};

// A client session of the network library with its own copy of the users
// base, as a server keeps it.
struct Client {
  // Targets the controller's TCP port over loopback and profile 10 without connecting; a test may
  // still change address or port before activating the session. The callback captures this, so a
  // Client must stay at its address once built.
  explicit Client(TBoucleMessages& boucle, std::uint16_t port) : session(nullptr, &boucle), client(base) {
    session.SetAdresseIpServeur("127.0.0.1");
    session.SetPortTcpServeur(IntToStr(port));
    session.SetIdentProfil(10);
    session.DefinirBaseLocale(&base, &client);
    session.SurReponseLogin = [this](std::int32_t ident, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
      reponses.push_back({ident, statut, resultat});
    };
  }
  // Declared before client, which is built from it: members are constructed in declaration order,
  // whatever the order of the initialiser list.
  TBaseUtilisateurs base;
  TSvClient session;
  TClientBaseUtilisateurs client;
  std::vector<ReponseLogin> reponses;
};

// The controller and its clients share one message loop, so an exchange moves on only while that
// loop is pumped. Tests therefore wait on a condition rather than check right after a send. The
// usual path is Demarrer, NouveauClient, then Connecter or Loguer.
class Controleur : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop is made current before the controller is built and stays so until TearDown has
    // destroyed clients and controller.
    DefinirBoucleCourante(&boucle);
    String erreur;
    ASSERT_TRUE(LireUtilisateurs(TexteBase(), base, erreur)) << erreur;
    controleur = std::make_unique<TSvControleur>(base, &boucle);
    controleur->Journal = [this](const String& ligne) { journal.push_back(ligne); };
  }
  // Clients go first, while the controller they are connected to still exists, then the
  // controller, and last the current-loop pointer, which would otherwise outlive the fixture's
  // loop.
  void TearDown() override {
    clients.clear();
    controleur.reset();
    DefinirBoucleCourante(nullptr);
  }

  // Kept out of SetUp so that a test can first set what the start depends on, such as Mal or
  // UdpVoulu. An ASSERT failing in a helper like this one leaves the helper only; the test body
  // carries on.
  void Demarrer() {
    controleur->Activer();
    ASSERT_TRUE(controleur->TcpActif());
  }
  // Needs Demarrer first, as it reads the port the controller is listening on. Growing the vector
  // moves the unique_ptr and not the Client, so references returned earlier remain valid.
  Client& NouveauClient() {
    clients.push_back(std::make_unique<Client>(boucle, controleur->TcpServeur()->PortEcoute()));
    return *clients.back();
  }
  bool Attendre(const std::function<bool()>& condition) { return test_boucle::Pomper(boucle, condition); }
  // A non-zero ident is the sign that the controller has numbered the connection; the TCP link
  // being up is not enough.
  void Connecter(Client& c) {
    c.session.Activer(kGenreTcp);
    ASSERT_TRUE(Attendre([&] { return c.session.IdentConnexion() != 0; }));
  }
  void Identifier(Client& c, const Compte& compte) {
    c.session.Identifier(0, compte.code, compte.motDePasse, compte.login, "");
  }
  // Connected, logged in, its users base received.
  void Loguer(Client& c, const Compte& compte) {
    Connecter(c);
    Identifier(c, compte);
    // Waits for both the login answer and affectation 100, since the base comes in its own
    // messages and a test reading it after the answer alone could find it incomplete.
    ASSERT_TRUE(Attendre([&] { return !c.reponses.empty() && c.base.ChercherAffectation(100); }));
    ASSERT_EQ(c.reponses.back().resultat, LoginOk);
  }
  // Searches for a substring in each line kept since SetUp, so a match may date from an earlier
  // step of the same test.
  bool Journalise(std::string_view extrait) const {
    for (const String& l : journal)
      if (l.find(extrait) != String::npos) return true;
    return false;
  }

  // First of the members, hence destroyed last, after everything that was given its address.
  TBoucleMessages boucle;
  TBaseUtilisateurs base;
  std::unique_ptr<TSvControleur> controleur;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<String> journal;
};

// --- login

struct CasLogin {
  const char* nom;
  Compte compte;
  // The answer the client reports; a wrong password is refused by the client
  // itself, as the challenge, ciphered under the stored password, does not
  // decipher under the one typed.
  ReponseLogin reponse;
};

// Joins the fixture to a parameter, which TEST_P needs; each CasLogin runs with a fresh loop, base
// and controller.
class LoginControleur : public Controleur, public ::testing::WithParamInterface<CasLogin> {};

TEST_P(LoginControleur, AccepteSeulementLeMotDePasseExactDuBonLogin) {
  const CasLogin& cas = GetParam();
  Demarrer();
  Client& c = NouveauClient();
  Connecter(c);
  const std::int32_t n = c.session.IdentConnexion();
  Identifier(c, cas.compte);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  // The ident is known only once connected, so the table carries 0 there and the expected answer
  // is rebuilt here with n.
  EXPECT_EQ(c.reponses[0], (ReponseLogin{n, cas.reponse.statut, cas.reponse.resultat}));
  // Keeps the loop turning after the first answer, so that a second one would have time to arrive
  // and break the count below.
  test_boucle::Tourner(boucle, 20);
  EXPECT_EQ(c.reponses.size(), 1u);
  const bool accepte = cas.reponse.resultat == LoginOk;
  EXPECT_TRUE(c.session.TcpActif());
  // A refused login leaves the TCP link up with both directions still in mode 1; an accepted one
  // moves both to 2.
  EXPECT_EQ(c.session.TcpClient()->ReglageEnvoi.Mode, accepte ? 2 : 1);
  EXPECT_EQ(c.session.TcpClient()->ReglageReception.Mode, accepte ? 2 : 1);
  // The controller holds the user code only of a connection that proved it.
  ASSERT_TRUE(controleur->TcpServeur()->ChercherClient(n));
  // ClientCourant takes no ident: it gives the record the search just above stopped on. The copy
  // keeps the values whatever search follows.
  const TypeClient enregistre = ClientCourant(controleur->TableClients());
  EXPECT_EQ(enregistre.CodeUtilisateur.Chaine(), accepte ? String(cas.compte.code) : String());
  EXPECT_EQ(enregistre.EtatLogin, accepte ? AutoriseModif : NonAutorise);
  // An empty password must be skipped, because find on an empty string succeeds in any line. The
  // check is on substrings: for ADM, a journal line holding the login "admin" would fail it too,
  // since "adm" begins it.
  if (*cas.compte.motDePasse) {
    for (const String& ligne : journal) EXPECT_EQ(ligne.find(cas.compte.motDePasse), String::npos) << ligne;
  }
}

// The last argument turns nom into the test's suffix. GoogleTest takes only letters, digits and
// underscores there, and no two alike, which is why the cases are named without spaces or accents.
INSTANTIATE_TEST_SUITE_P(
    Controleur, LoginControleur,
    ::testing::Values(
        CasLogin{"Administrateur", kAdm, ReponseLogin{0, AutoriseModif, LoginOk}},
        CasLogin{"Modificateur", kMod, ReponseLogin{0, AutoriseModif, LoginOk}},
        CasLogin{"SansMotDePasseAvecLeMotDePasseVide", {"NUL", "nul", ""}, ReponseLogin{0, AutoriseModif, LoginOk}},
        CasLogin{"SansMotDePasseAvecUnMotDePasse", {"NUL", "nul", "q7"}, ReponseLogin{0, NonAutorise, MotDePasseIncorrect}},
        CasLogin{"MauvaisMotDePasse", {"ADM", "admin", "mod"}, ReponseLogin{0, NonAutorise, MotDePasseIncorrect}},
        CasLogin{"MotDePasseDUneAutreCasse", {"ADM", "admin", "Adm"}, ReponseLogin{0, NonAutorise, MotDePasseIncorrect}},
        CasLogin{"LoginInconnu", {"ADM", "personne", "adm"}, ReponseLogin{0, NonAutorise, LoginInconnu}},
        CasLogin{"CodeDUnAutre", {"MOD", "admin", "adm"}, ReponseLogin{0, NonAutorise, LoginInconnu}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Controleur, LoginDemandeSansAuthentificationNeTrouvePersonne) {
  Demarrer();
  Client& c = NouveauClient();
  Connecter(c);
  // Identified (the challenge names ADM), but the proof is never sent: the
  // login asked in plain must not find the user.
  c.session.Tcp()->DemanderIdentification(0, "ADM", "admin");
  // Waits until the controller has journalled the identification, so the plain login request that
  // follows meets a connection already tied to ADM. The text "authentification #" does not contain
  // this extract, so a line about the later step cannot satisfy the wait.
  ASSERT_TRUE(Attendre([&] { return Journalise("identification #"); }));
  c.session.DemanderLogin(0, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0].statut, NonAutorise);
  EXPECT_NE(c.reponses[0].resultat, LoginOk);
}

// --- the users base

TEST_F(Controleur, AvantLeLoginLaBaseDemandeeNeDonneQueSesFins) {
  Demarrer();
  Client& c = NouveauClient();
  Connecter(c);
  // Both requests succeed although nothing was granted: the exchange runs to its end, and the
  // emptiness shows only in the local base checked below.
  EXPECT_TRUE(c.session.TcpClient()->DemanderInfosUtilisateurs(0));
  EXPECT_TRUE(c.session.TcpClient()->DemanderProfilsServeurs(0));
  EXPECT_FALSE(c.base.ParcourirUtilisateurs([](const TypeUtilisateur&) { return true; }));
  EXPECT_FALSE(c.base.ParcourirGroupesUtilisateurs([](const TypeGroupeUtilisateurs&) { return true; }));
  EXPECT_FALSE(c.base.ChercherProfilServeur(10));
}

// One row per kind of user: the records expected are the same for both, and motsDePasse alone
// changes what the test expects.
struct CasBase {
  const char* nom;
  Compte compte;
  bool motsDePasse;  // the other users' passwords come with the base
};

class BaseRecue : public Controleur, public ::testing::WithParamInterface<CasBase> {};

TEST_P(BaseRecue, EntiereApresLeLoginAvecLesMotsDePassePourUnAdministrateurSeulement) {
  const CasBase& cas = GetParam();
  Demarrer();
  Client& c = NouveauClient();
  Loguer(c, cas.compte);
  EXPECT_TRUE(c.session.TcpClient()->DemanderProfilsServeurs(0));
  // All the groups, users and affectations of TexteBase are looked for, including those unrelated
  // to the user logged in: MOD receives ADM's and NUL's records as well.
  for (std::int32_t g : {1, 2, 3}) EXPECT_TRUE(c.base.TrouverGroupeUtilisateurs(g)) << g;
  for (std::int32_t u : {2, 3, 4}) EXPECT_TRUE(c.base.ChercherUtilisateur(u)) << u;
  for (std::int32_t a : {100, 101, 102}) EXPECT_TRUE(c.base.ChercherAffectation(a)) << a;
  ASSERT_TRUE(c.base.ChercherProfilServeur(10));
  EXPECT_EQ(c.base.ProfilCourant().Nom.Chaine(), "Lycee");
  ASSERT_TRUE(c.base.TrouverGroupeUtilisateurs(1));
  EXPECT_EQ(c.base.GroupeCourant().Genre, GU_Administration);
  // The search makes user 2 current, and UtilisateurAdminDuProfil then judges that user. ADM
  // passes through affectation 100, which links it to profile 10 by group 1, of the administration
  // kind.
  ASSERT_TRUE(c.base.ChercherUtilisateur(2));
  EXPECT_TRUE(c.base.UtilisateurAdminDuProfil(10));
  std::int32_t resultat = -1;
  // For MOD both checks must fail, its own password included: a copy received by a
  // non-administrator cannot verify anyone's, even though the one typed is right.
  EXPECT_EQ(c.base.VerifierMotDePasse("MOD", "mod", resultat), cas.motsDePasse);
  EXPECT_EQ(c.base.VerifierMotDePasse("ADM", "adm", resultat), cas.motsDePasse);
}

INSTANTIATE_TEST_SUITE_P(Controleur, BaseRecue,
                         ::testing::Values(CasBase{"Administrateur", kAdm, true},
                                           CasBase{"NonAdministrateur", kMod, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- users-base orders

TEST_F(Controleur, OrdreDUnAdministrateurAppliqueEtDiffuseAvantSaReponse) {
  Demarrer();
  Client& adm = NouveauClient();
  Client& mod = NouveauClient();
  Loguer(adm, kAdm);
  Loguer(mod, kMod);
  // The waiting creation finds the new user in its own copy when it ends.
  std::int32_t numero = 0;
  bool presentALaReponse = false;
  ASSERT_TRUE(adm.session.EnvoyerCreationUtilisateur(0, "NEW", true, &numero));
  // Read straight after the waiting call, with no pumping in between: the new record must already
  // be in the client's copy when the answer releases it. An Attendre here would hide a wrong
  // order.
  presentALaReponse = adm.base.ChercherUtilisateur(numero);
  // The users of the base are numbered 2, 3 and 4, so the next number is 5.
  EXPECT_EQ(numero, 5);
  EXPECT_TRUE(presentALaReponse);
  ASSERT_TRUE(base.ChercherUtilisateurParCode("NEW"));
  // The other client hears of it too.
  ASSERT_TRUE(Attendre([&] { return mod.base.ChercherUtilisateur(5); }));
  EXPECT_EQ(mod.base.UtilisateurCourant().Code.Chaine(), "NEW");
}

TEST_F(Controleur, ModificationSansMotDePasseGardeLeMotDePasseStockeEtNeLeDiffuseQuAuxAdministrateurs) {
  Demarrer();
  Client& adm = NouveauClient();
  Client& mod = NouveauClient();
  Loguer(adm, kAdm);
  Loguer(mod, kMod);
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  // A copy, so the new name reaches the controller's base only through the order sent, not by
  // editing the current record.
  TypeUtilisateur u = base.UtilisateurCourant();
  u.Nom = "Renomme";
  // The record sent carries no password.
  ASSERT_TRUE(adm.session.EnvoyerModificationUtilisateur(0, u, true));
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  EXPECT_EQ(base.UtilisateurCourant().Nom.Chaine(), "Renomme");
  std::int32_t resultat = -1;
  // Checks the controller's own base: an order without a password must leave the old one in place,
  // not blank it.
  EXPECT_TRUE(base.VerifierMotDePasse("MOD", "mod", resultat));
  // The change comes to both clients; the password only to the administrator.
  ASSERT_TRUE(Attendre([&] {
    return mod.base.ChercherUtilisateur(3) && mod.base.UtilisateurCourant().Nom.Chaine() == "Renomme" &&
           adm.base.ChercherUtilisateur(3) && adm.base.UtilisateurCourant().Nom.Chaine() == "Renomme";
  }));
  // After the wait both copies hold the renamed record, so these two checks compare what each
  // client was sent: the same change, with the password for ADM and without it for MOD.
  EXPECT_TRUE(adm.base.VerifierMotDePasse("MOD", "mod", resultat));
  EXPECT_FALSE(mod.base.VerifierMotDePasse("MOD", "mod", resultat));
}

TEST_F(Controleur, SuppressionEmporteLesAffectationsDeLUtilisateur) {
  Demarrer();
  Client& adm = NouveauClient();
  Loguer(adm, kAdm);
  // User 3 is MOD, whose only link to the profile is affectation 101. That one must go with it,
  // while 100, which belongs to ADM, stays.
  ASSERT_TRUE(adm.session.EnvoyerSuppressionUtilisateur(0, 3, true));
  EXPECT_FALSE(base.ChercherUtilisateur(3));
  EXPECT_FALSE(base.ChercherAffectation(101));
  EXPECT_TRUE(base.ChercherAffectation(100));
  ASSERT_TRUE(Attendre([&] { return !adm.base.ChercherAffectation(101) && !adm.base.ChercherUtilisateur(3); }));
}

TEST_F(Controleur, OrdreDUnNonAdministrateurRefuseSansRienChanger) {
  Demarrer();
  Client& mod = NouveauClient();
  Loguer(mod, kMod);
  // Both orders would succeed from ADM: user 2 exists and the code NEW is free. A refusal can
  // therefore only come from the sender's rights, and the controller's base is then checked for
  // the absence of either effect.
  EXPECT_FALSE(mod.session.EnvoyerSuppressionUtilisateur(0, 2, true));
  EXPECT_FALSE(mod.session.EnvoyerCreationUtilisateur(0, "NEW", true));
  EXPECT_TRUE(base.ChercherUtilisateur(2));
  EXPECT_FALSE(base.ChercherUtilisateurParCode("NEW"));
}

// --- misbehaviour, as a client sees it

struct CasMal {
  const char* nom;
  TMalControleur mal;
};

class MalControleur : public Controleur, public ::testing::WithParamInterface<CasMal> {};

TEST_P(MalControleur, VuParUnClient) {
  // Set before Demarrer, so the controller misbehaves from its first connection on.
  controleur->Mal = GetParam().mal;
  Demarrer();
  switch (GetParam().mal) {
    case TMalControleur::Version: {
      // A server's controller connection drops a controller of another version.
      TBaseUtilisateurs baseServeur;
      TSvClientControleur serveur(nullptr, &boucle);
      serveur.DefinirBaseLocale(&baseServeur, nullptr);
      serveur.SetAdresseIpServeur("127.0.0.1");
      serveur.SetPortTcpServeur(IntToStr(controleur->TcpServeur()->PortEcoute()));
      std::optional<TypeVersion> vue;
      // Notes the version before judging it, so the test can examine the very value that made the
      // callback refuse. Returning false is what leads the connection to be dropped, awaited
      // further down.
      serveur.OnVerifierVersionServeur = [&](const TypeVersion& v) {
        vue = v;
        return VersionsEgales(v, VersionControleurParDefaut(), 3);
      };
      serveur.Activer(kGenreTcp);
      ASSERT_TRUE(Attendre([&] { return vue.has_value(); }));
      EXPECT_FALSE(VersionsEgales(*vue, VersionControleurParDefaut(), 3));
      EXPECT_TRUE(Attendre([&] { return !serveur.TcpActif(); }));
      break;
    }
    case TMalControleur::Refus: {
      Client& c = NouveauClient();
      Connecter(c);
      Identifier(c, kAdm);
      ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
      // The refusal is a complete answer: it carries the connection's own ident, unlike the silent
      // case, where nothing comes back.
      EXPECT_EQ(c.reponses[0], (ReponseLogin{c.session.IdentConnexion(), NonAutorise, ConnexionRefusee}));
      break;
    }
    case TMalControleur::Silence: {
      Client& c = NouveauClient();
      Connecter(c);
      Identifier(c, kAdm);
      // The journal line proves the request reached the controller. Without this wait, an empty
      // list of answers could just mean that the request was still on its way.
      ASSERT_TRUE(Attendre([&] { return Journalise("sans reponse"); }));
      test_boucle::Tourner(boucle, 100);
      EXPECT_TRUE(c.reponses.empty());
      EXPECT_EQ(c.session.TcpClient()->ReglageEnvoi.Mode, 1);
      break;
    }
    case TMalControleur::Trames: {
      struct Fautes : TClassBlackListageClientServeur {
        int n = 0;
        // Adding a bool counts one for a failure and nothing otherwise, so n rises only on reports
        // made with echec true.
        void Signaler(const String&, const String&, bool echec, const String&) override { n += echec; }
      } fautes;
      Client& c = NouveauClient();
      // The counter is plugged in before activation to catch faults from the first bytes.
      // Connecter cannot be used here: it waits for a non-zero ident, and this case expects the
      // ident to stay 0.
      c.session.Tcp()->BlackListe = &fautes;
      c.session.Activer(kGenreTcp);
      ASSERT_TRUE(Attendre([&] { return fautes.n > 0; }));
      test_boucle::Tourner(boucle, 100);
      EXPECT_TRUE(c.session.TcpActif());
      EXPECT_EQ(c.session.IdentConnexion(), 0);
      // The session outlives this block, being owned by the fixture, whereas fautes is a local.
      // The session is stopped, then the pointer cleared, so nothing reports to an object that is
      // gone.
      c.session.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
      c.session.Tcp()->BlackListe = nullptr;
      break;
    }
    case TMalControleur::Aucun:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Controleur, MalControleur,
                         ::testing::Values(CasMal{"Version", TMalControleur::Version},
                                           CasMal{"Refus", TMalControleur::Refus},
                                           CasMal{"Silence", TMalControleur::Silence},
                                           CasMal{"Trames", TMalControleur::Trames}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- a server's clients, relayed to the controller

// What came back for the relayed client, caught on the carrier's link.
struct Capture {
  // Empty until a message arrives, which lets a test wait on has_value, and reset the field before
  // expecting another answer of the same kind.
  std::optional<Octets> identification, authentification;
  std::optional<std::pair<std::int32_t, std::int32_t>> ident;

  // Takes the place of the link's handlers for the two answers, so the test plays the client's
  // part by hand. The link keeps this object's address: a Capture must not move, and must exist as
  // long as the link is pumped.
  void Brancher(TCommunicationTcpClient& tcp) {
    // The plus sign converts the lambda to a plain function pointer, which is possible only
    // without captures; the Capture therefore travels through the void pointer d.
    auto prendre = +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille,
                       const std::uint8_t* donnees, std::int32_t code) {
      auto* c = static_cast<Capture*>(d);
      (code == CM_REPONDRE_IDENTIFICATION ? c->identification : c->authentification) =
          Octets(donnees, donnees + taille);
      return true;
    };
    tcp.RemplacerMessage(CM_REPONDRE_IDENTIFICATION, "CM_REPONDRE_IDENTIFICATION", prendre, this, 0, 1000);
    tcp.RemplacerMessage(CM_REPONDRE_AUTHENTIFICATION, "CM_REPONDRE_AUTHENTIFICATION", prendre, this, 0, 1000);
    tcp.SurIdentConnexion = {[](void* d, std::int32_t premier, std::int32_t second) {
                               // A first number of 0 is passed over, so only an ident given for a
                               // carried client is kept: asking for client 55 yields the pair 55
                               // and its new ident.
                               if (premier != 0) static_cast<Capture*>(d)->ident = {premier, second};
                             },
                             this};
  }
};

struct CasRelais {
  const char* nom;
  bool porteuseChiffree;
};

class ClientRelaye : public Controleur, public ::testing::WithParamInterface<CasRelais> {};

TEST_P(ClientRelaye, CleDeSessionEnClairSeulementAUnePorteuseChiffree) {
  Demarrer();
  Client& porteuse = NouveauClient();
  if (GetParam().porteuseChiffree)
    Loguer(porteuse, kAdm);
  else
    Connecter(porteuse);
  Capture capture;
  TCommunicationTcpClient& tcp = *porteuse.session.TcpClient();
  capture.Brancher(tcp);
  // Only a logged-in server carries clients: the carrier is taken as one,
  // its link ciphered or not, once its host record has come.
  ASSERT_TRUE(Attendre([&] {
    return controleur->TcpServeur()->ChercherClient(porteuse.session.IdentConnexion()) &&
           ClientCourant(controleur->TableClients()).GenreProcess != GP_Inconnu;
  }));
  // The search in the condition above left the carrier's record current. Both fields are set on
  // it, then ModifierClientCourant stores the record; a search of another client in between would
  // redirect the change.
  ClientCourant(controleur->TableClients()).EtatLogin = AutoriseModif;
  ClientCourant(controleur->TableClients()).GenreProcess = GP_Serveur;
  controleur->TcpServeur()->ModifierClientCourant(false);

  // The server asks an ident for its client number 55.
  tcp.DemanderIdentConnexion(55);
  ASSERT_TRUE(Attendre([&] { return capture.ident.has_value(); }));
  EXPECT_EQ(capture.ident->first, 55);
  const std::int32_t ident = capture.ident->second;
  EXPECT_NE(ident, porteuse.session.IdentConnexion());

  // The client's road, as the server relays it unchanged.
  tcp.DemanderIdentification(ident, "MOD", "modif");
  ASSERT_TRUE(Attendre([&] { return capture.identification.has_value(); }));
  const Octets& id = *capture.identification;
  ASSERT_EQ(id.size(), 95u);
  // Code "MOD" as a short string, the extended ident (the number here), accepted.
  EXPECT_EQ(Octets(id.begin(), id.begin() + 4), (Octets{3, 'M', 'O', 'D'}));
  // The answer's 95 bytes as read here: the short string in the first 32, the ident at 32 to 35,
  // the result at 36, then the ciphered challenge from 37. Its length is 95 - 39 = 56, which
  // leaves two bytes after it.
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(id.data() + 32), ident);
  EXPECT_EQ(id[36], 0);
  const String& vide = ReglagesBaseUtilisateurs().MarqueurMotDePasseVide;
  TClassCryptageClientServeur c;
  // Made from code, password, login and the empty-password marker. The same key opens the
  // challenge here and the session key further down, so a wrong ingredient would already fail at
  // the first deciphering.
  c.Cle = CleAuthentification("MOD", "mod", "modif", vide);
  Octets defi;
  ASSERT_TRUE(c.Dechiffrer({id.data() + 37, id.size() - 39}, defi));
  ASSERT_EQ(defi.size(), 16u);
  std::array<std::uint8_t, 16> d;
  std::memcpy(d.data(), defi.data(), 16);
  // The proof returns the deciphered challenge with its 16 bytes placed according to the link's
  // PositionsIdentification, not in the order received. Note the argument order: password, login,
  // marker, and the code last.
  tcp.DemanderAuthentification(ident, PlacerOctets(d, tcp.PositionsIdentification), "mod", "modif", vide, "MOD");
  ASSERT_TRUE(Attendre([&] { return capture.authentification.has_value(); }));
  const Octets& au = *capture.authentification;
  ASSERT_GE(au.size(), 56u);
  EXPECT_EQ(au[0], 0);
  const auto longueur = LirePetitBoutiste<std::int32_t>(au.data() + 52);
  // The length announced at byte 52 must account exactly for what follows byte 56. A negative one
  // becomes huge once converted to size_t and fails here, before it is used to delimit the
  // ciphered key.
  ASSERT_EQ(std::size_t(longueur), au.size() - 56);
  Octets cle;
  ASSERT_TRUE(c.Dechiffrer({au.data() + 56, std::size_t(longueur)}, cle));
  ASSERT_EQ(cle.size(), 16u);
  const Octets enClair(au.begin() + 33, au.begin() + 49);
  // Bytes 33 to 48 are the 16-byte plain field. It must equal the deciphered key when the carrier
  // is ciphered, and must differ when it is not: the test fails either way round.
  EXPECT_EQ(enClair == cle, GetParam().porteuseChiffree);
  // The relayed client is MOD at the controller; its carrier stays who it was.
  ASSERT_TRUE(controleur->TcpServeur()->ChercherClient(ident));
  EXPECT_EQ(ClientCourant(controleur->TableClients()).CodeUtilisateur.Chaine(), "MOD");
}

// Numbers for carried clients go only to a logged-in server: a peer that has
// not logged in, or a desktop client that has, gets none, however often it
// asks, and the controller's table does not grow.
TEST_F(Controleur, IdentDeClientRelayeRefuseAQuiNEstPasUnServeurLogue) {
  Demarrer();
  Client& anonyme = NouveauClient();
  Connecter(anonyme);
  Client& bureau = NouveauClient();
  Loguer(bureau, kAdm);
  ASSERT_TRUE(Attendre([&] {
    return controleur->TcpServeur()->ChercherClient(bureau.session.IdentConnexion()) &&
           ClientCourant(controleur->TableClients()).GenreProcess != GP_Inconnu;
  }));
  ClientCourant(controleur->TableClients()).GenreProcess = GP_Client;
  controleur->TcpServeur()->ModifierClientCourant(false);
  // Counted once both peers are in the table, so any growth afterwards comes from the requests
  // alone.
  const std::size_t avant = XiNombreArticles(controleur->TableClients());
  Capture captureAnonyme, captureBureau;
  captureAnonyme.Brancher(*anonyme.session.TcpClient());
  captureBureau.Brancher(*bureau.session.TcpClient());
  // The numbers run from 100 to 149 and from 200 to 249. None is 0, so Capture would record an
  // ident given for any of them.
  for (int i = 0; i < 50; ++i) {
    anonyme.session.TcpClient()->DemanderIdentConnexion(100 + i);
    bureau.session.TcpClient()->DemanderIdentConnexion(200 + i);
  }
  // A round trip on each link: what the controller answered has arrived.
  for (Client* c : {&anonyme, &bureau})
    ASSERT_TRUE(c->session.TcpClient()->EnvoyerEtAttendre(c->session.Tcp()->DestinataireConnexion(0),
                                                         CM_DEMANDER_INFOS_VERSION, 5000, 0, nullptr,
                                                         CM_ENVOYER_INFOS_VERSION));
  EXPECT_FALSE(captureAnonyme.ident.has_value());
  EXPECT_FALSE(captureBureau.ident.has_value());
  EXPECT_EQ(XiNombreArticles(controleur->TableClients()), avant);
}

INSTANTIATE_TEST_SUITE_P(Controleur, ClientRelaye,
                         ::testing::Values(CasRelais{"PorteuseChiffree", true}, CasRelais{"PorteuseEnClair", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Controleur, PreuveFausseRefuseeEtLeDefiNeSertQuUneFois) {
  Demarrer();
  Client& c = NouveauClient();
  Connecter(c);
  Capture capture;
  TCommunicationTcpClient& tcp = *c.session.TcpClient();
  capture.Brancher(tcp);
  tcp.DemanderIdentification(0, "ADM", "admin");
  ASSERT_TRUE(Attendre([&] { return capture.identification.has_value(); }));
  const Octets& id = *capture.identification;
  ASSERT_EQ(id.size(), 95u);
  const String& vide = ReglagesBaseUtilisateurs().MarqueurMotDePasseVide;
  TClassCryptageClientServeur lecteur;
  lecteur.Cle = CleAuthentification("ADM", "adm", "admin", vide);
  Octets defi;
  ASSERT_TRUE(lecteur.Dechiffrer({id.data() + 37, id.size() - 39}, defi));
  ASSERT_EQ(defi.size(), 16u);
  std::array<std::uint8_t, 16> d;
  std::memcpy(d.data(), defi.data(), 16);
  // Computed once and sent in both attempts below, so they differ only by the password.
  const auto melange = PlacerOctets(d, tcp.PositionsIdentification);

  // The right challenge under a wrong password: status 3, no key.
  Octets refus(59, 0);
  refus[0] = 3;
  // "ADM" stands here as the password too: the right letters in the wrong case.
  tcp.DemanderAuthentification(0, melange, "ADM", "admin", vide, "ADM");
  ASSERT_TRUE(Attendre([&] { return capture.authentification.has_value(); }));
  EXPECT_EQ(*capture.authentification, refus);
  // The right proof, now that the challenge was spent.
  capture.authentification.reset();
  tcp.DemanderAuthentification(0, melange, "adm", "admin", vide, "ADM");
  ASSERT_TRUE(Attendre([&] { return capture.authentification.has_value(); }));
  EXPECT_EQ(*capture.authentification, refus);
  ASSERT_TRUE(controleur->TcpServeur()->ChercherClient(c.session.IdentConnexion()));
  EXPECT_EQ(ClientCourant(controleur->TableClients()).CodeUtilisateur.Chaine(), "");
  EXPECT_EQ(ClientCourant(controleur->TableClients()).CryptageReception.Mode, 1);
}

// --- presence, and a server between a client and the controller

TEST_F(Controleur, TrouveParSaPresenceUdpPuisConnecteEnTcp) {
  controleur->UdpVoulu = true;
  // Port 0 lets the system choose a free one; the client is given the real number from PortEcoute
  // after the start.
  controleur->SetPortUdpServeur("0");
  Demarrer();
  ASSERT_TRUE(controleur->Udp()->Actif);
  Client& c = NouveauClient();
  c.session.SetNomApplication("VR");
  // Blanks the TCP address and port set by the constructor. With only UDP activated, the session
  // has to learn them from the controller's presence, as the port comparison below confirms.
  c.session.SetAdresseIpServeur("0.0.0.0");
  c.session.SetPortTcpServeur("0");
  c.session.Udp()->AdresseLocale = "127.0.0.1";
  c.session.SetPortUdpServeur(IntToStr(controleur->UdpServeur()->PortEcoute()));
  c.session.Activer(kGenreUdp);
  ASSERT_TRUE(Attendre([&] { return c.session.IdentConnexion() != 0; }));
  EXPECT_EQ(c.session.PortTcpServeur(), IntToStr(controleur->TcpServeur()->PortEcoute()));
  Identifier(c, kAdm);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0].resultat, LoginOk);
}

// The data server and its controller connection, as the server program links
// them, with a desktop client of the data server logged in by the controller.
TEST_F(Controleur, ClientDUnServeurLogueParLeControleurATraversCeServeur) {
  Demarrer();
  TBaseUtilisateurs baseServeur;
  TClientBaseUtilisateurs clientBaseServeur(baseServeur);
  TSvClientControleur controle(nullptr, &boucle);
  TSvServeurDonnees serveur(nullptr, &boucle);
  controle.DefinirBaseLocale(&baseServeur, &clientBaseServeur);
  controle.SetAdresseIpServeur("127.0.0.1");
  controle.SetPortTcpServeur(IntToStr(controleur->TcpServeur()->PortEcoute()));
  controle.SetIdentProfil(10);
  controle.OnVerifierVersionServeur = [](const TypeVersion& v) {
    return VersionsEgales(v, VersionControleurParDefaut(), 3);
  };
  bool controleLogue = false;
  controle.SurReponseLogin = [&](std::int32_t, std::int32_t, std::uint8_t, std::uint8_t resultat) {
    controleLogue = resultat == LoginOk;
  };
  serveur.UdpVoulu = false;
  serveur.Tcp()->AdresseLocale = "127.0.0.1";
  serveur.SetIdentProfil(10);
  serveur.DefinirBaseLocale(&baseServeur);
  // Each side points to the other: the data server reaches the controller through controle, and
  // what comes back for its clients finds the server. Both pointers are cleared by hand at the
  // end.
  serveur.Partenaire = &controle;
  controle.Partenaire = &serveur;

  controle.Activer(kGenreTcp);
  ASSERT_TRUE(Attendre([&] { return controle.IdentConnexion() != 0; }));
  controle.Identifier(0, "ADM", "adm", "admin", "");
  // The data server starts only once its controller connection is logged in and its base has
  // arrived, so its first client finds both ready.
  ASSERT_TRUE(Attendre([&] { return controleLogue && baseServeur.ChercherAffectation(100); }));
  serveur.Activer();
  ASSERT_TRUE(serveur.TcpActif());

  Client& c = NouveauClient();
  // Replaces the controller's port, set by the constructor, with the data server's; it must be
  // done before Connecter opens the link.
  c.session.SetPortTcpServeur(IntToStr(serveur.TcpServeur()->PortEcoute()));
  Connecter(c);
  Identifier(c, kMod);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0].statut, AutoriseModif);
  EXPECT_EQ(c.reponses[0].resultat, LoginOk);
  EXPECT_EQ(c.session.TcpClient()->ReglageReception.Mode, 2);
  // The controller knows the client by its ident, as MOD, logged in.
  ASSERT_TRUE(serveur.TcpServeur()->ChercherClient(c.session.IdentConnexion()));
  // Two numberings meet here: the data server's table is searched by the session's ident, and its
  // record gives the extended ident under which the controller's table knows the same client.
  const std::int32_t ident = ClientCourant(serveur.TableClients()).IdentEtendu;
  ASSERT_TRUE(controleur->TcpServeur()->ChercherClient(ident));
  const TypeClient relaye = ClientCourant(controleur->TableClients());
  EXPECT_EQ(relaye.CodeUtilisateur.Chaine(), "MOD");
  EXPECT_EQ(relaye.EtatLogin, AutoriseModif);
  // A directly connected client would be its own carrier; a different number shows that this one
  // came through the data server.
  EXPECT_NE(relaye.IdentConnexionPorteuse, relaye.IdentConnexion);

  // These servers are locals, while the client session belongs to the fixture and lives until
  // TearDown. All three links are stopped from the client inwards, then the cross pointers and the
  // base pointer are cleared before the locals go.
  c.session.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  serveur.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  controle.Desactiver(MDA_Aucun, kGenresUdpTcp, false);
  serveur.Partenaire = nullptr;
  controle.Partenaire = nullptr;
  serveur.DefinirBaseLocale(nullptr);
}

// --- the program

TEST(ProgrammeControleur, PretPuisLoginPuisArretPropreSurSigterm) {
  const String chemin = ::testing::TempDir() + "vr-controleur-utilisateurs.txt";
  {
    // The inner scope closes the stream, so the file is complete on disk before the child opens
    // it.
    std::ofstream f(chemin);
    f << TexteBase();
  }
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // A failed check leaves no controller behind.
  struct Enfant {
    pid_t pid;
    ~Enfant() {
      // The child runs with pid 0 and the parent sets 0 once it has reaped the child. Passing 0 to
      // kill would signal the whole process group, the test program included.
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } enfant{pid};
  if (pid == 0) {
    dup2(tube[1], STDOUT_FILENO);
    close(tube[0]);
    close(tube[1]);
    execl(VR_CONTROLEUR, VR_CONTROLEUR, "--utilisateurs", chemin.c_str(), "--port-tcp", "0", nullptr);
    // Reached only if execl fails. _exit skips the destructors and the output buffers inherited
    // from the test program; the pipe closes, so the parent's first read ends instead of waiting.
    _exit(127);
  }
  // The parent must drop its own writing end, otherwise the reading loop further down would never
  // see the end of the output.
  close(tube[1]);
  std::FILE* sortie = fdopen(tube[0], "r");
  char ligne[256] = {};
  ASSERT_NE(std::fgets(ligne, sizeof ligne, sortie), nullptr);
  unsigned port = 0;
  // The program, started on port 0, announces the one it obtained: a line "PRET 40123" gives port
  // 40123. Reading it also ensures that the controller is listening before the client connects.
  ASSERT_EQ(std::sscanf(ligne, "PRET %u", &port), 1) << ligne;

  {
    // The child has its own process, so this loop carries only the client. The inner block
    // destroys the client before the loop stops being current and is itself destroyed.
    TBoucleMessages boucle;
    DefinirBoucleCourante(&boucle);
    {
      Client c(boucle, std::uint16_t(port));
      c.session.Activer(kGenreTcp);
      ASSERT_TRUE(test_boucle::Pomper(boucle, [&] { return c.session.IdentConnexion() != 0; }));
      c.session.Identifier(0, "ADM", "adm", "admin", "");
      ASSERT_TRUE(test_boucle::Pomper(boucle, [&] { return !c.reponses.empty() && c.base.ChercherAffectation(100); }));
      EXPECT_EQ(c.reponses[0].resultat, LoginOk);
    }
    DefinirBoucleCourante(nullptr);
  }

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // The output is read to its end before waitpid, so the child cannot stay blocked on a full pipe
  // while the parent waits for its exit.
  String reste;
  while (std::fgets(ligne, sizeof ligne, sortie)) reste += ligne;
  std::fclose(sortie);
  int statut = 0;
  ASSERT_EQ(waitpid(pid, &statut, 0), pid);
  // The child is reaped, and its number may be reused by the system; clearing it keeps the guard
  // from killing an unrelated process.
  enfant.pid = 0;
  ASSERT_TRUE(WIFEXITED(statut));
  EXPECT_EQ(WEXITSTATUS(statut), 0);
  EXPECT_NE(reste.find("authentification #1 : ADM"), String::npos) << reste;
  EXPECT_NE(reste.find("ARRET"), String::npos) << reste;
  // Looks for a line ending in the clear password. The journal's "ADM" does not match, as the
  // search is case-sensitive.
  EXPECT_EQ(reste.find("adm\n"), String::npos);
  std::remove(chemin.c_str());
}

}  // namespace
