// A hostile peer against the server program, each from a loopback address of
// its own: its floods and tricks cost it alone, and the clients logging in
// meanwhile are served.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/PairHostile.h"
#include "e2e/TroisProcessus.h"
#include "kernel/system/GenreProcess.h"
#include "network/transport/CommunicationTcpClient.h"

namespace {

using essai_trois::TroisProcessus;
using namespace essai_trois;
using test_processus::TProcessus;
using namespace std::chrono_literals;

using essai_hostile::OctetsV;
using essai_hostile::PairHostile;
using essai_hostile::Trameur;

OctetsV Entier(std::int32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// A connection that has not logged in asks again and again for relayed
// clients' numbers: it gets none, and a client logging in meanwhile is served.
TEST_F(TroisProcessus, DesDemandesDeNumerosEnRafaleAvantLoginNObtiennentRienEtNeRetiennentPasLesAutres) {
  Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION, CM_ENVOYER_INFOS_VERSION};
  PairHostile pair("127.0.0.2", port);
  ASSERT_TRUE(pair.Connecte());
  const std::int32_t numero = pair.Numero(lecteur);
  ASSERT_NE(numero, 0) << Journaux();
  OctetsV rafale;
  for (int i = 0; i < 1000; ++i) {
    const OctetsV t = lecteur.Trame(numero, CM_DEMANDER_IDENT_CONNEXION, Entier(i));
    rafale.insert(rafale.end(), t.begin(), t.end());
  }
  TProcessus& client = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  for (int envoi = 0; envoi < 100; ++envoi) ASSERT_TRUE(pair.Envoyer(rafale, lecteur)) << envoi << Journaux();
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  // Everything before the version's answer was handled: no number came back
  // but the connection's own.
  ASSERT_TRUE(pair.Envoyer(lecteur.Trame(numero, CM_DEMANDER_INFOS_VERSION), lecteur));
  EXPECT_TRUE(pair.LireJusqua(lecteur, 30000, [&] { return lecteur.Nombre(CM_ENVOYER_INFOS_VERSION) > 0; }))
      << Journaux();
  EXPECT_EQ(lecteur.Nombre(CM_ENVOYER_IDENT_CONNEXION), 1u);
  // No record was made for the requests: the client that came next is the
  // server's second connection, as the controller was told.
  EXPECT_TRUE(controleur->AttendreLigne(
      [](const std::string& l) { return l.find("(client #2 de son serveur)") != std::string::npos; }, 5s))
      << Journaux();
}

// A peer that says it is a server, before any login, learns nothing of the
// installation's server profiles: it gets the end of an empty list.
TEST_F(TroisProcessus, UnPairQuiSeDitServeurNeRecoitAucunProfilAvantLogin) {
  Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION, CM_ENVOYER_PROFIL_SRV, CM_FIN_ENVOI_PROFILS_SRV};
  PairHostile pair("127.0.0.3", port);
  ASSERT_TRUE(pair.Connecte());
  const std::int32_t numero = pair.Numero(lecteur);
  ASSERT_NE(numero, 0) << Journaux();
  TypeEnvoiHostClient host{};
  host.GenreProcess = GP_Serveur;
  const auto* h = reinterpret_cast<const std::uint8_t*>(&host);
  OctetsV envoi = lecteur.Trame(numero, CM_ENVOYER_HOST, {h, sizeof host});
  const OctetsV demande = lecteur.Trame(numero, CM_DEMANDER_PROFILS_SRV);
  envoi.insert(envoi.end(), demande.begin(), demande.end());
  ASSERT_TRUE(pair.Envoyer(envoi, lecteur));
  EXPECT_TRUE(pair.LireJusqua(lecteur, 10000, [&] { return lecteur.Nombre(CM_FIN_ENVOI_PROFILS_SRV) > 0; }))
      << Journaux();
  EXPECT_EQ(lecteur.Nombre(CM_ENVOYER_PROFIL_SRV), 0u);
}

// Ciphered frames on a plain connection are dropped unread: past their bound
// the sender is closed, while a client logging in meanwhile is served.
TEST_F(TroisProcessus, DesTramesChiffreesSurUneConnexionEnClairFermentLeurPairSeul) {
  Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION};
  PairHostile pair("127.0.0.4", port);
  ASSERT_TRUE(pair.Connecte());
  ASSERT_NE(pair.Numero(lecteur), 0) << Journaux();
  // Marker, mode 2, a length, then bytes that decipher to nothing.
  constexpr std::int32_t kCharge = 16 * 1024;
  OctetsV trame = {1, 2};
  const OctetsV longueur = Entier(kCharge);
  trame.insert(trame.end(), longueur.begin(), longueur.end());
  trame.resize(trame.size() + kCharge, 0x5A);
  OctetsV salve;
  for (int i = 0; i < 16; ++i) salve.insert(salve.end(), trame.begin(), trame.end());
  TProcessus& client = Client(kProfesseur, {"login", "utilisateurs", "quitter"});
  // 64 MiB at most: the server closes the peer long before.
  int salves = 0;
  while (salves < 256 && pair.Envoyer(salve, lecteur)) ++salves;
  EXPECT_FALSE(pair.LireJusqua(lecteur, 10000, [] { return false; })) << "never closed after " << salves;
  EXPECT_LT(salves, 256);
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
}

}  // namespace
