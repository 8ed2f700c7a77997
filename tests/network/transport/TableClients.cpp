/*
 * Checks how the client table routes messages, vets origins, follows carriers and finds clients.
 * The fixture gives each test a fresh table holding the rows of kClients. Searches and insertions
 * work through one current record, which ClientCourant exposes for reading or for changes that
 * XiModifier then stores. Routing and carried-client queries return engine record numbers instead,
 * and Numeros turns these into sorted connection numbers for comparison.
 */
#include "network/transport/TableClients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A client of the table: number, carrier (itself when direct), login state.
struct Ligne {
  std::int32_t numero;
  std::int32_t porteuse;
  // States 0, 1 and 2 count as logged in throughout these tests; kEtatLoginInitial does not.
  std::uint8_t etatLogin;
};

// 1 and 3 are logged-in direct connections, 2 a direct one not logged in;
// 3 is a relay carrying 4 (logged in), and 4 carries 5 in turn.
constexpr Ligne kClients[] = {
    {1, 1, 0}, {2, 2, kEtatLoginInitial}, {3, 3, 1}, {4, 3, 0}, {5, 4, 2},
};

class TableDesClients : public ::testing::Test {
 protected:
  void SetUp() override {
    CreerTableClients(table);
    for (const Ligne& l : kClients) Inserer(l);
  }
  void TearDown() override { DetruireTableClients(table); }

  void Inserer(const Ligne& l) {
    PreparerClient(table);
    // PreparerClient has to come first: the fields are written straight into the current record,
    // which XiInserer then stores.
    TypeClient& c = ClientCourant(table);
    c.IdentConnexion = l.numero;
    c.IdentConnexionPorteuse = l.porteuse;
    c.EtatLogin = l.etatLogin;
    ASSERT_TRUE(XiInserer(table));
  }

  // The connection numbers of engine record numbers, sorted.
  std::vector<std::int32_t> Numeros(const std::vector<std::uint32_t>& articles) {
    std::vector<std::int32_t> numeros;
    for (std::uint32_t a : articles) {
      TypeClient c;
      EXPECT_TRUE(XiLireArticle(table, a, &c));
      numeros.push_back(c.IdentConnexion);
    }
    std::sort(numeros.begin(), numeros.end());
    return numeros;
  }

  TypeTableXi table = nullptr;
};

struct CasRoutage {
  const char* nom;
  // Recipient number first, then the kind: {5, 2} is kind 2 addressed to client 5.
  TypeInfosEchange destinataire;
  std::vector<std::int32_t> attendus;
};

class Routage : public TableDesClients, public ::testing::WithParamInterface<CasRoutage> {};

TEST_P(Routage, NeVaQueSurLesConnexionsDirectesQueDesigneLeGenre) {
  const CasRoutage& cas = GetParam();
  EXPECT_EQ(Numeros(ArticlesDestinataires(table, cas.destinataire)), cas.attendus);
}

// Kinds 0 and 3 take the direct connections, kinds 1 and 4 the logged-in ones among them, less the
// recipient in each case. Excluding 4 under kind 0 removes nothing, as 4 is not direct. Kind 2
// climbs from the recipient to its direct connection, so 5 goes through 4 to 3. An unknown
// recipient, or kinds 5 and 200, give an empty list.
INSTANTIATE_TEST_SUITE_P(
    TableClients, Routage,
    ::testing::Values(
        CasRoutage{"Genre0AucunExcluToutesLesDirectes", {0, 0}, {1, 2, 3}},
        CasRoutage{"Genre0SansLeDestinataire", {2, 0}, {1, 3}},
        CasRoutage{"Genre3SansLeDestinataire", {1, 3}, {2, 3}},
        CasRoutage{"Genre0ExclureUnRelayeNExclutPasSonRelais", {4, 0}, {1, 2, 3}},
        CasRoutage{"Genre1ConnectesSeulement", {0, 1}, {1, 3}},
        CasRoutage{"Genre1JamaisLeDestinataire", {1, 1}, {3}},
        CasRoutage{"Genre4ConnectesSaufLeDestinataire", {3, 4}, {1}},
        CasRoutage{"Genre2UneDirecte", {2, 2}, {2}},
        CasRoutage{"Genre2RelayeParSonRelais", {4, 2}, {3}},
        CasRoutage{"Genre2RelayeDeuxFoisParLaDirecte", {5, 2}, {3}},
        CasRoutage{"Genre2Inconnu", {9, 2}, {}},
        CasRoutage{"Genre5Rien", {0, 5}, {}},
        CasRoutage{"GenreAuDelaRien", {0, 200}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(TableDesClients, RoutageGardeLArticleCourant) {
  ASSERT_TRUE(ChercherClient(table, 2));
  const std::uint32_t courant = XiNumeroCourant(table);
  // Resolving 5 has to go through rows 4 and 3, yet client 2 must still be the current record
  // afterwards, in number and in content.
  ArticlesDestinataires(table, {5, 2});
  ArticlesDestinataires(table, {0, 1});
  EXPECT_EQ(XiNumeroCourant(table), courant);
  EXPECT_EQ(ClientCourant(table).IdentConnexion, 2);
}

struct CasOrigine {
  std::int32_t connexion;
  std::int32_t origine;
  bool admise;
};

class Origine : public TableDesClients, public ::testing::WithParamInterface<CasOrigine> {};

TEST_P(Origine, UneOrigineEtrangereALaConnexionEstRefusee) {
  const CasOrigine& cas = GetParam();
  EXPECT_EQ(OrigineAdmise(table, cas.connexion, cas.origine), cas.admise)
      << "connexion " << cas.connexion << ", origine " << cas.origine;
}

// Zero, the connection itself and a client it carries are admitted as origins. So 4 may speak for
// 5, while 1 may not speak for 4, which 3 carries, and the unknown 99 is refused.
INSTANTIATE_TEST_SUITE_P(TableClients, Origine,
                         ::testing::Values(CasOrigine{3, 0, true}, CasOrigine{3, 3, true}, CasOrigine{3, 4, true},
                                           CasOrigine{3, 1, false}, CasOrigine{1, 3, false},
                                           CasOrigine{1, 4, false}, CasOrigine{3, 99, false},
                                           CasOrigine{4, 5, true}),
                         [](const auto& info) {
                           return "Connexion" + std::to_string(info.param.connexion) + "Origine" +
                                  std::to_string(info.param.origine);
                         });

TEST_F(TableDesClients, ClientsPortesParUnRelaisSansLuiMeme) {
  // Row 3 names itself as carrier, so a plain match on the carrier would return it too. Client 5
  // is absent here because its immediate carrier is 4.
  EXPECT_EQ(Numeros(ArticlesPortes(table, 3)), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(Numeros(ArticlesPortes(table, 4)), (std::vector<std::int32_t>{5}));
  EXPECT_TRUE(ArticlesPortes(table, 1).empty());
}

TEST_F(TableDesClients, ConnexionPhysiqueSuitLesPorteusesJusquALaDirecte) {
  ASSERT_TRUE(ConnexionPhysique(table, 5));
  EXPECT_EQ(ClientCourant(table).IdentConnexion, 3);
}

TEST_F(TableDesClients, ConnexionPhysiqueEchoueQuandUnMaillonManque) {
  // No row 6 exists, so the climb from 7 breaks at its first step.
  Inserer({7, 6, 0});
  EXPECT_FALSE(ConnexionPhysique(table, 7));
}

TEST_F(TableDesClients, ConnexionPhysiqueEchoueSurUneBoucle) {
  // 8 and 9 carry each other, so the climb meets no row that carries itself and needs another way
  // to stop.
  Inserer({8, 9, 0});
  Inserer({9, 8, 0});
  EXPECT_FALSE(ConnexionPhysique(table, 8));
}

TEST_F(TableDesClients, UnNumeroDejaPresentEstRefuse) {
  PreparerClient(table);
  ClientCourant(table).IdentConnexion = 3;
  ClientCourant(table).IdentConnexionPorteuse = 3;
  EXPECT_FALSE(XiInserer(table));
}

TEST_F(TableDesClients, ChercherParSocketNeTrouvePasUnAutreSocket) {
  // No socket exists at these addresses: the search may compare the pointers but must not follow
  // them.
  auto* socketA = reinterpret_cast<net::TSocketTcp*>(std::uintptr_t(0x1000));
  auto* socketB = reinterpret_cast<net::TSocketTcp*>(std::uintptr_t(0x2000));
  ASSERT_TRUE(ChercherClient(table, 2));
  ClientCourant(table).Socket = socketA;
  ASSERT_TRUE(XiModifier(table));
  EXPECT_TRUE(ChercherClientSocket(table, socketA));
  EXPECT_EQ(ClientCourant(table).IdentConnexion, 2);
  EXPECT_FALSE(ChercherClientSocket(table, socketB));
}

TEST_F(TableDesClients, ChercherParAdresseVeutLaMemeAdresse) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(4000);
  a.sin_addr.s_addr = htonl(0x7F000001);
  ASSERT_TRUE(ChercherClient(table, 1));
  ClientCourant(table).Adresse = a;
  ASSERT_TRUE(XiModifier(table));
  EXPECT_TRUE(ChercherClientAdresse(table, a));
  EXPECT_EQ(ClientCourant(table).IdentConnexion, 1);
  sockaddr_in autrePort = a;
  autrePort.sin_port = htons(4001);
  EXPECT_FALSE(ChercherClientAdresse(table, autrePort));
}

TEST_F(TableDesClients, DrapeauDUnClientNonConnecteNeCompteQuePourToutClient) {
  ASSERT_TRUE(ChercherClient(table, 2));
  ClientCourant(table).ModeExclusif = true;
  ASSERT_TRUE(XiModifier(table));
  EXPECT_FALSE(UnConnecteAvec(table, &TypeClient::ModeExclusif));
  EXPECT_TRUE(UnClientAvec(table, &TypeClient::ModeExclusif));
  // Client 5 is relayed, with login state 2, and still counts as connected: the test looks at the
  // login, not at whether the connection is direct.
  ASSERT_TRUE(ChercherClient(table, 5));
  ClientCourant(table).ModeExclusif = true;
  ASSERT_TRUE(XiModifier(table));
  EXPECT_TRUE(UnConnecteAvec(table, &TypeClient::ModeExclusif));
}

}  // namespace
