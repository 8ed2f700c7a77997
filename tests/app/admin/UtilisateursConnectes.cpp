// The connected-users window's model over the program's own data server, with
// desktop clients logged in through the stand-in controller on loopback.
#include "app/admin/UtilisateursConnectes.h"

#include <cstring>

#include "AdministrationEssai.h"
#include "network/transport/LimitationDemandeDePresence.h"

namespace {

using essai_administration::AdministrationEssai;
using essai_serveur_principal::ClientBureau;

// A record of the client table as the data server keeps one.
TypeClient Client(std::uint8_t etatLogin, const char* code, std::uint8_t genre = GP_Client) {
  TypeClient c;
  // Zeroing the whole record first means every field not set below reads as zero, so two rows
  // differ only through the three arguments.
  std::memset(&c, 0, sizeof c);
  c.EtatLogin = etatLogin;
  c.CodeUtilisateur = std::string_view(code);
  c.GenreProcess = genre;
  c.IdentConnexion = 7;
  // The fixed connection time keeps durations repeatable: tests that use this record pass a "now"
  // computed from it instead of reading the clock.
  c.HeureConnexion = EncoderDateHeure(2026, 12, 1, 8, 0, 0);
  return c;
}

// Texts: "@" then a translation key stands for its translation; a status
// below 10 for its text.
struct CasLigne {
  const char* nom;
  TypeClient client;
  const char* code;         // column 3
  const char* utilisateur;  // column 4
  const char* etat;         // column 5, when not a status
  int statut;
  bool eligible;
};

// For an empty text, *t is the terminating zero, so the result is an empty String. Only a leading
// '@' leads to a lookup, with the key starting at the next character.
String Texte(const char* t) { return *t == '@' ? TraduireCle(t + 1) : String(t); }

class LignesConnectes : public AdministrationEssai, public ::testing::WithParamInterface<CasLigne> {};

TEST_P(LignesConnectes, TextesEtActionsPermises) {
  const CasLigne& c = GetParam();
  const TDateTime maintenant = c.client.HeureConnexion + 0.5;
  EXPECT_EQ(TModeleUtilisateursConnectes::TexteCellule(c.client, 3, Base(), maintenant), c.code);
  EXPECT_EQ(TModeleUtilisateursConnectes::TexteCellule(c.client, 4, Base(), maintenant), Texte(c.utilisateur));
  // A statut of -1 means that column 5 holds a text taken from etat. Zero or more is a login
  // state, and the expected text then comes from StatutConnectionEnChaine.
  EXPECT_EQ(TModeleUtilisateursConnectes::TexteCellule(c.client, 5, Base(), maintenant),
            c.statut >= 0 ? StatutConnectionEnChaine(std::uint8_t(c.statut)) : Texte(c.etat));
  EXPECT_EQ(TModeleUtilisateursConnectes::Eligible(c.client, Base()), c.eligible);
}

// The values are built when the tests are registered, before any SetUp runs. That is why rows
// carry "@" keys rather than translated texts: Texte looks them up inside the test body.
INSTANTIATE_TEST_SUITE_P(
    UtilisateursConnectes, LignesConnectes,
    ::testing::Values(
        CasLigne{"Professeur", Client(AutoriseModif, "PRF"), "PRF", "Professeur", "", AutoriseModif, true},
        CasLigne{"Consultation", Client(AutoriseConsult, "ADM"), "ADM", "Administrateur", "", AutoriseConsult, true},
        // Restricted modification may be neither disconnected nor messaged.
        CasLigne{"ModificationRestreinte", Client(AutoriseModifRestreinte, "PRF"), "PRF", "Professeur", "",
                 AutoriseModifRestreinte, false},
        CasLigne{"NonIdentifie", Client(kEtatLoginInitial, ""), "-", "-", "@EcrUtilisateursConnectesChoixBase", -1,
                 false},
        CasLigne{"CodeSansUtilisateur", Client(AutoriseModif, "ZZZ"), "ZZZ", "-", "", AutoriseModif, false},
        CasLigne{"InviteDuFrontalWeb", Client(AutoriseConsult, "INV", GP_ServeurHttp), "", "@SupConstVardello.net3",
                 "@VrServeurPrincipalNouveauCnxServeurHttp", -1, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(UtilisateursConnectes, DureeEnJoursPuisHeureLongue) {
  TBaseUtilisateurs base;
  const TypeClient c = Client(AutoriseModif, "PRF");
  // A TDateTime counts in days, so adding jours to the connection time gives a "now" exactly that
  // much later. Column 7 is the duration.
  auto duree = [&](double jours) {
    return TModeleUtilisateursConnectes::TexteCellule(c, 7, base, c.HeureConnexion + jours);
  };
  // One day and 3/24 gives "1", the singular key and 03:00:00. Half an hour past two days switches
  // to the plural key, and 65 seconds gives 00:01:05 with no day part at all.
  EXPECT_EQ(duree(1 + 3.0 / 24), "1 " + TraduireCle("SupConstJour") + " 03:00:00");
  EXPECT_EQ(duree(2 + 0.5 / 24), "2 " + TraduireCle("SupConstJours") + " 00:30:00");
  EXPECT_EQ(duree(65.0 / 86400), "00:01:05");
  // Restricted modification shows an empty duration even after a full day, whereas a connection
  // that has not logged in shows a dash.
  EXPECT_EQ(TModeleUtilisateursConnectes::TexteCellule(Client(AutoriseModifRestreinte, "PRF"), 7, base,
                                                       c.HeureConnexion + 1),
            "");
  EXPECT_EQ(TModeleUtilisateursConnectes::TexteCellule(Client(kEtatLoginInitial, ""), 7, base, c.HeureConnexion), "-");
}

// Three desktops logged in (PRF, ADM, NUL) and one connection that never
// logged in.
class Connectes : public AdministrationEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "affectation 105 10 2 5\n";  // NUL teaches there too
    AdministrationEssai::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the next line would use an application that may not exist.
    if (HasFatalFailure()) return;
    const std::uint16_t port = application->ServeurDonnees().TcpServeur()->PortEcoute();
    struct TCompte {
      const char *code, *motDePasse, *login;
    };
    // The order of the accounts fixes the row numbers used by the tests: 0 is PRF, 1 is ADM, 2 is
    // NUL and 3 is the connection left without a login.
    for (const TCompte& compte : {TCompte{"PRF", "prf", "prof"}, TCompte{"ADM", "Adm1", "admin"},
                                  TCompte{"NUL", "", "nul"}, TCompte{"", "", ""}}) {
      const char* code = compte.code;
      // Each client lives behind a unique_ptr, so its address stays the same when the vector
      // grows. The message handler set below keeps a reference to it and relies on this.
      clients.push_back(std::make_unique<ClientBureau>(boucle, port));
      ClientBureau& client = *clients.back();
      client.session.SurReceptionMessage = [&client](const TypeMessageStr& m) {
        client.messages.push_back({m.Genre, m.Valeur, m.Texte.Chaine()});
        return true;
      };
      client.session.Activer(kGenreTcp);
      // Waiting for each identifier before opening the next connection makes the server number
      // them in the order of the vector, which the row comparisons need.
      ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
      // An empty code stops here: the connection has its identifier but sends no login. NUL has an
      // empty password, not an empty code, so it does log in.
      if (*code == 0) continue;
      client.session.Identifier(0, code, compte.motDePasse, compte.login, "");
      ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); })) << Journal();
      ASSERT_EQ(client.logins[0].second, LoginOk) << code;
    }
  }
  void TearDown() override {
    // The clients go first, while the loop they were built on and the server they talk to are
    // still up.
    clients.clear();
    AdministrationEssai::TearDown();
  }
  std::vector<std::unique_ptr<ClientBureau>> clients;
};

TEST_F(Connectes, LignesDansLOrdreDesConnexionsEtBoutonsSelonLaSelection) {
  TModeleUtilisateursConnectes fenetre(application->ServeurDonnees(), Base());
  ASSERT_EQ(fenetre.Lignes(), 4);
  for (std::int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(fenetre.Client(i).IdentConnexion, clients[std::size_t(i)]->session.IdentConnexion());
  EXPECT_EQ(fenetre.TexteCellule(0, 4, Now()), "Professeur");
  EXPECT_EQ(fenetre.TexteCellule(3, 3, Now()), "-");
  EXPECT_EQ(fenetre.ImageGenre(0), "IdentificationApplicationClient");
  // With nothing selected the actions are off; choosing row 1, a logged-in administrator, is
  // enough to turn them on.
  EXPECT_FALSE(fenetre.ActionsActives());
  fenetre.Selectionner({1});
  EXPECT_TRUE(fenetre.ActionsActives());
}

// One confirmation for the whole selection; the connection that never logged
// in stays.
TEST_F(Connectes, SelectionDeconnecteeApresUneSeuleConfirmation) {
  TModeleUtilisateursConnectes fenetre(application->ServeurDonnees(), Base());
  // Row 3 is selected on purpose: it is not eligible, so four selected rows give only three
  // disconnections.
  fenetre.Selectionner({0, 1, 2, 3});
  reponse = mrNon;
  EXPECT_EQ(fenetre.DeconnecterSelection(), 0);
  reponse = mrOui;
  // The count is taken after the refused attempt, so the single extra box belongs to the accepted
  // one and shows that three users share one question.
  const std::size_t avant = boites.size();
  EXPECT_EQ(fenetre.DeconnecterSelection(), 3);
  EXPECT_EQ(boites.size(), avant + 1);
  for (std::size_t i : {0u, 1u, 2u}) {
    ASSERT_TRUE(Attendre([&] { return !clients[i]->causes.empty(); })) << i;
    EXPECT_EQ(clients[i]->causes[0], MDA_DeconnexionParAdministrateur);
  }
  // Actualiser is called inside the wait because the rows leave the server's table while the loop
  // runs; the model has to be read again until one is left.
  ASSERT_TRUE(Attendre([&] {
    fenetre.Actualiser();
    return fenetre.Lignes() == 1;
  }));
  EXPECT_EQ(fenetre.Client(0).IdentConnexion, clients[3]->session.IdentConnexion());
}

TEST_F(Connectes, TexteEnvoyeAuxLignesChoisiesEtRefuseAuDelaDe255) {
  TModeleUtilisateursConnectes fenetre(application->ServeurDonnees(), Base());
  fenetre.Selectionner({1, 3});
  // 256 characters is one past the limit, so nothing is sent and the count is 0. The next text
  // goes to row 1 alone, since row 3 never logged in, hence a count of 1.
  EXPECT_EQ(fenetre.EnvoyerMessage(String(256, 'x')), 0);
  EXPECT_EQ(fenetre.EnvoyerMessage("Salle 12 fermée"_cp), 1);
  ASSERT_TRUE(Attendre([&] { return !clients[1]->messages.empty(); }));
  EXPECT_EQ(clients[1]->messages.back().texte, "Salle 12 fermée"_cp);
  // Extra turns of the loop give a message sent to the wrong client time to arrive before the
  // lists are checked for being empty.
  tcp_test::Tourner(boucle, 10);
  EXPECT_TRUE(clients[0]->messages.empty());
  EXPECT_TRUE(clients[2]->messages.empty());
  EXPECT_TRUE(clients[3]->messages.empty());
  EXPECT_EQ(clients[1]->messages.size(), 1u);
}

TEST_F(Connectes, UneLigneDeconnecteeApresSaConfirmationNommantLUtilisateur) {
  TModeleUtilisateursConnectes fenetre(application->ServeurDonnees(), Base());
  reponse = mrOui;
  EXPECT_FALSE(fenetre.DeconnecterLigne(3));  // never logged in: not asked
  // Counting starts after the call on row 3, so the one new box is the question about row 0.
  const std::size_t avant = boites.size();
  EXPECT_TRUE(fenetre.DeconnecterLigne(0));
  ASSERT_EQ(boites.size(), avant + 1);
  EXPECT_NE(boites.back().find("'Professeur' ?"), String::npos) << boites.back();
  ASSERT_TRUE(Attendre([&] { return !clients[0]->causes.empty(); }));
}

}  // namespace
