// A hostile peer against the server program, each from a loopback address of
// its own: its floods and tricks cost it alone, and the clients logging in
// meanwhile are served. The test server program's clock moves forward on a
// request, so that a delay of the server or a midnight is crossed without
// waiting for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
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
  pair.LireJusqua(lecteur, 30000, [&] { return lecteur.Nombre(CM_ENVOYER_INFOS_VERSION) > 0; });
  EXPECT_EQ(lecteur.Nombre(CM_ENVOYER_INFOS_VERSION), 1u) << Journaux();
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
  pair.LireJusqua(lecteur, 10000, [&] { return lecteur.Nombre(CM_FIN_ENVOI_PROFILS_SRV) > 0; });
  EXPECT_EQ(lecteur.Nombre(CM_FIN_ENVOI_PROFILS_SRV), 1u) << Journaux();
  EXPECT_EQ(lecteur.Nombre(CM_ENVOYER_PROFIL_SRV), 0u);
}

// A salvo of ciphered frames that decipher to nothing: a marker, mode 2, a
// length, then the bytes.
OctetsV SalveChiffree() {
  constexpr std::int32_t kCharge = 16 * 1024;
  OctetsV trame = {1, 2};
  const OctetsV longueur = Entier(kCharge);
  trame.insert(trame.end(), longueur.begin(), longueur.end());
  trame.resize(trame.size() + kCharge, 0x5A);
  OctetsV salve;
  for (int i = 0; i < 16; ++i) salve.insert(salve.end(), trame.begin(), trame.end());
  return salve;
}

// A new connection from `adresse` asks the server's version: true when it
// is answered; a black-listed address's connection is closed as soon as it is
// accepted, before it gets a number.
bool ServiDepuis(const std::string& adresse, std::uint16_t port) {
  Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION, CM_ENVOYER_INFOS_VERSION};
  PairHostile pair(adresse, port);
  if (!pair.Connecte()) return false;
  const std::int32_t numero = pair.Numero(lecteur);
  if (numero == 0) return false;
  pair.Envoyer(lecteur.Trame(numero, CM_DEMANDER_INFOS_VERSION), lecteur);
  pair.LireJusqua(lecteur, 10000, [&] { return lecteur.Nombre(CM_ENVOYER_INFOS_VERSION) > 0; });
  return lecteur.Nombre(CM_ENVOYER_INFOS_VERSION) > 0;
}

// Ciphered frames on a plain connection are dropped unread, but past their
// allowance each is a fault: the sender is black-listed and closed, its
// address refused a new connection, while a client logging in meanwhile from
// another address is served.
TEST_F(TroisProcessus, DesTramesChiffreesSurUneConnexionEnClairBlackListentEtFermentLeurPairSeul) {
  Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION};
  PairHostile pair("127.0.0.4", port);
  ASSERT_TRUE(pair.Connecte());
  ASSERT_NE(pair.Numero(lecteur), 0) << Journaux();
  const OctetsV salve = SalveChiffree();
  TProcessus& client = Client(kProfesseur, {"login", "utilisateurs", "quitter"});
  // 64 MiB at most: the server closes the peer long before.
  int salves = 0;
  while (salves < 256 && pair.Envoyer(salve, lecteur)) ++salves;
  EXPECT_FALSE(pair.LireJusqua(lecteur, 10000, [] { return false; })) << "never closed after " << salves;
  EXPECT_LT(salves, 256);
  // (The message saying why may be lost with the bytes still in flight: the
  // address's next connection says it.)
  EXPECT_FALSE(ServiDepuis("127.0.0.4", port)) << Journaux();
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(ServiDepuis("127.0.0.14", port)) << Journaux();
}

// A school behind one address: 400 clients that each log in and leave, far
// more than the connections' points would allow if a login did not give its
// connection's point back; the address is still served.
TEST_F(TroisProcessus, QuatreCentsClientsLoguesDUneAdresseNeLaBlackListentPas) {
  TProcessus& ecole = Client(kProfesseur, {"--repeter", "400", "login", "quitter"});
  ASSERT_EQ(ecole.AttendreFin(300s), 0) << Journaux();
  EXPECT_EQ(std::count(ecole.Lignes().begin(), ecole.Lignes().end(), "script reussi"), 400);
  TProcessus& suivant = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(suivant.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(ServiDepuis("127.0.0.1", port)) << Journaux();
}

// A client that left exclusive use with the base changed locks the others
// until they reload it; once every client is gone nothing stays locked: a new
// client obtains exclusive use.
TEST_F(TroisProcessus, UsageExclusifQuitteAvecChangementsPuisTousPartisUnNouveauClientLObtient) {
  auto ligne = [](const char* debut) {
    return [debut](const std::string& l) { return l.rfind(debut, 0) == 0; };
  };
  TProcessus& autre = Client(kAdministrateur, {"--delai", "60000", "login", "attendre", "deconnexion"});
  ASSERT_TRUE(autre.AttendreLigne(ligne("login 0 0"))) << Journaux();
  TProcessus& exclusif = Client(kAdministrateur, {"login", "exclusif", "1", "quitter-exclusif", "1", "quitter"});
  ASSERT_EQ(exclusif.AttendreFin(), 0) << Journaux();
  // The other client is locked out of exclusive use meanwhile.
  TProcessus& pendant = Client(kAdministrateur, {"login", "exclusif", "0", "quitter"});
  ASSERT_EQ(pendant.AttendreFin(), 0) << Journaux();
  autre.Arreter();
  TProcessus& nouveau = Client(kAdministrateur, {"login", "exclusif", "1", "quitter"});
  ASSERT_EQ(nouveau.AttendreFin(), 0) << Journaux();
}

// Before login a peer sends a thousand frames whose requests inflate to the
// most a frame may announce then; each is refused without being run, and a
// client logging in meanwhile is served; the backlog is handled whole.
TEST_F(TroisProcessus, MilleTramesGonflantesAvantLoginNeRetiennentPasLesAutres) {
  Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION, CM_ENVOYER_INFOS_VERSION, CM_DECONNEXION};
  PairHostile pair("127.0.0.7", port);
  ASSERT_TRUE(pair.Connecte());
  const std::int32_t numero = pair.Numero(lecteur);
  ASSERT_NE(numero, 0) << Journaux();
  // A request (code, addressee, kind, value, size) and parameters of zeros
  // up to 64 KiB of message data.
  OctetsV requete(19, 0);
  requete[2] = 0x00;
  requete[3] = 0x01;
  requete[4] = 0x0E;
  requete[5] = 0x80;
  const std::uint32_t parametres = 64 * 1024 - 19 - 32;
  for (int k = 0; k < 4; ++k) requete[15 + k] = std::uint8_t(parametres >> (8 * k));
  requete.resize(19 + parametres, 0);
  const OctetsV trame = lecteur.Trame(numero, CM_ENVOYER_REQUETE, requete);
  ASSERT_LT(trame.size(), 2000u) << "the frame must be small and inflate";
  OctetsV arriere;
  for (int i = 0; i < 1000; ++i) arriere.insert(arriere.end(), trame.begin(), trame.end());
  TProcessus& client = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_TRUE(pair.Envoyer(arriere, lecteur)) << Journaux();
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  ASSERT_TRUE(pair.Envoyer(lecteur.Trame(numero, CM_DEMANDER_INFOS_VERSION), lecteur));
  pair.LireJusqua(lecteur, 60000, [&] { return lecteur.Nombre(CM_ENVOYER_INFOS_VERSION) > 0; });
  EXPECT_EQ(lecteur.Nombre(CM_ENVOYER_INFOS_VERSION), 1u) << Journaux();
  EXPECT_EQ(lecteur.Nombre(CM_DECONNEXION), 0u) << Journaux();
}

// --- a side file

// The program serving a new base: a user's side file lies beside it, named
// by the user's code.
class AnnexeServie : public TroisProcessus {
 protected:
  AnnexeServie() { nomBase = registre.Chemin() + "/Lycee.SMP"; }
  std::string Annexe() const { return registre.Chemin() + "/Lycee.PRF"; }
};

// A stream of about a hundred kilobytes that inflates to 128 MiB, twice the
// side files' bound: refused once the bound is passed, nothing written
// beside the base; a small one is written whole.
TEST_F(AnnexeServie, UneAnnexeQuiGonflePasseSaBorneEstRefuseeEtUnePetiteEstEcrite) {
  TProcessus& grosse = Client(kProfesseur, {"--delai", "120000", "login", "annexe", "134217728", "quitter"});
  ASSERT_EQ(grosse.AttendreFin(120s), 0) << Journaux();
  EXPECT_TRUE(grosse.AVu("annexe envoyee")) << Journaux();
  // The server reads a stream once it has acknowledged its last piece: a
  // login served after that has waited for the reading.
  TProcessus& apres = Client(kAdministrateur, {"login", "quitter"});
  ASSERT_EQ(apres.AttendreFin(), 0) << Journaux();
  EXPECT_FALSE(std::filesystem::exists(Annexe())) << Journaux();

  TProcessus& petite = Client(kProfesseur, {"login", "annexe", "1000", "quitter"});
  ASSERT_EQ(petite.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(petite.AVu("annexe envoyee")) << Journaux();
  const auto fin2 = std::chrono::steady_clock::now() + 30s;
  while (!std::filesystem::exists(Annexe()) && std::chrono::steady_clock::now() < fin2)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(std::filesystem::exists(Annexe())) << Journaux();
  EXPECT_EQ(std::filesystem::file_size(Annexe()), 1000u);
}

// --- the server's clock moved by a request of the test server program

class HorlogeAvancee : public TroisProcessus {
 protected:
  HorlogeAvancee() { programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI; }
  // A client has the server's clock moved forward.
  void Avancer(std::int64_t millisecondes) {
    TProcessus& horloger = Client(kAdministrateur, {"login", "requete", "0x800E0F10", std::to_string(millisecondes),
                                                   "-", "reponse", "01", "quitter"});
    ASSERT_EQ(horloger.AttendreFin(), 0) << Journaux();
  }
};

// Thirty peers each leave a large frame unfinished: they hold it until the
// frame has not grown for a minute of the server's clock, then each is
// closed.
TEST_F(HorlogeAvancee, TrenteTramesFigeesFermentLeursConnexionsApresLeDelai) {
  std::vector<std::unique_ptr<PairHostile>> pairs;
  std::vector<std::unique_ptr<Trameur>> lecteurs;
  // Marker, mode 1, a length of 8 MiB, then one MiB of it.
  OctetsV debut = {1, 1};
  const OctetsV longueur = Entier(8 << 20);
  debut.insert(debut.end(), longueur.begin(), longueur.end());
  debut.resize(debut.size() + (1 << 20), 0x55);
  for (int i = 1; i <= 30; ++i) {
    pairs.push_back(std::make_unique<PairHostile>("127.0.1." + std::to_string(i), port));
    lecteurs.push_back(std::make_unique<Trameur>(std::initializer_list<std::int32_t>{CM_ENVOYER_IDENT_CONNEXION}));
    ASSERT_TRUE(pairs.back()->Connecte());
    ASSERT_TRUE(pairs.back()->Envoyer(debut, *lecteurs.back())) << i << Journaux();
  }
  // A second of real time: well short of the delay, nobody is closed.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_TRUE(pairs[i]->LireJusqua(*lecteurs[i], i == 0 ? 1000 : 0, [] { return false; })) << i;
  Avancer(61000);
  for (std::size_t i = 0; i < pairs.size(); ++i)
    EXPECT_FALSE(pairs[i]->LireJusqua(*lecteurs[i], 10000, [] { return false; })) << i << Journaux();
  TProcessus& apres = Client(kProfesseur, {"login", "utilisateurs", "quitter"});
  EXPECT_EQ(apres.AttendreFin(), 0) << Journaux();
}

// The server's day ends half a minute after it starts: an address
// black-listed just before midnight is served again once its black-listing
// has lasted its duration, after midnight.
class Minuit : public HorlogeAvancee {
 protected:
  Minuit() { environnementServeur = {"VR_ESSAI_DEBUT=2026-12-17 23:59:30"}; }
};

TEST_F(Minuit, UneAdresseBlackListeeAvantMinuitEstServieApresSaDuree) {
  {
    Trameur lecteur{CM_ENVOYER_IDENT_CONNEXION};
    PairHostile pair("127.0.0.6", port);
    ASSERT_TRUE(pair.Connecte());
    ASSERT_NE(pair.Numero(lecteur), 0) << Journaux();
    const OctetsV salve = SalveChiffree();
    for (int salves = 0; salves < 256 && pair.Envoyer(salve, lecteur);) ++salves;
    ASSERT_FALSE(pair.LireJusqua(lecteur, 10000, [] { return false; })) << Journaux();
  }
  ASSERT_FALSE(ServiDepuis("127.0.0.6", port)) << Journaux();
  // Still black-listed short of its duration, past midnight already.
  Avancer(40000);
  EXPECT_FALSE(ServiDepuis("127.0.0.6", port)) << Journaux();
  Avancer(20000);
  EXPECT_TRUE(ServiDepuis("127.0.0.6", port)) << Journaux();
}

// --- descriptors run out

// The server under a descriptor limit that a few dozen connections reach:
// the connections it has are served, the others wait in the queue, and they
// are taken as descriptors free again. (What the server's processor does
// while they wait is measured by bench_hostile.)
//
// The sanitizers' check of a dynamic type tests that the memory it reads is
// readable through a pipe of its own: with no descriptor left that check
// fails on every valid object. The server runs without it here.
class DescripteursEpuises : public TroisProcessus {
 protected:
  DescripteursEpuises() {
    lanceurServeur = {"/usr/bin/prlimit", "--nofile=48:48"};
    std::ofstream(registre.Chemin() + "/ubsan.supp") << "vptr:*\n";
    environnementServeur = {"UBSAN_OPTIONS=print_stacktrace=1:suppressions=" + registre.Chemin() + "/ubsan.supp"};
  }
};

TEST_F(DescripteursEpuises, LesConnexionsPresentesSontServiesEtUneAttenteEstPriseQuandUnDescripteurSeLibere) {
  std::vector<std::unique_ptr<PairHostile>> pairs;
  std::vector<std::unique_ptr<Trameur>> lecteurs;
  auto ouvrir = [&](int i) {
    pairs.push_back(std::make_unique<PairHostile>("127.0.2." + std::to_string(i), port));
    lecteurs.push_back(std::make_unique<Trameur>(
        std::initializer_list<std::int32_t>{CM_ENVOYER_IDENT_CONNEXION, CM_ENVOYER_INFOS_VERSION}));
    return pairs.back()->Connecte();
  };
  // Connections until one gets no number: the server has no descriptor left.
  std::size_t acceptees = 0;
  std::vector<std::int32_t> numeros;
  for (int i = 1; i <= 60; ++i) {
    ASSERT_TRUE(ouvrir(i)) << Journaux();
    numeros.push_back(pairs.back()->Numero(*lecteurs.back(), 3000));
    if (numeros.back() == 0) break;
    ++acceptees;
  }
  ASSERT_GT(acceptees, 3u) << Journaux();
  ASSERT_LT(acceptees, pairs.size()) << "the limit was never reached" << Journaux();
  // The waiting connection and one more stay queued; those accepted are
  // answered meanwhile.
  ASSERT_TRUE(ouvrir(61));
  for (std::size_t i = 0; i < acceptees; ++i) {
    ASSERT_TRUE(pairs[i]->Envoyer(lecteurs[i]->Trame(numeros[i], CM_DEMANDER_INFOS_VERSION), *lecteurs[i]));
    pairs[i]->LireJusqua(*lecteurs[i], 10000, [&] { return lecteurs[i]->Nombre(CM_ENVOYER_INFOS_VERSION) > 0; });
    EXPECT_EQ(lecteurs[i]->Nombre(CM_ENVOYER_INFOS_VERSION), 1u) << i << Journaux();
  }
  EXPECT_EQ(pairs[acceptees]->Numero(*lecteurs[acceptees], 0), 0);
  // Two descriptors freed: the two waiting connections are taken.
  pairs[0].reset();
  pairs[1].reset();
  EXPECT_NE(pairs[acceptees]->Numero(*lecteurs[acceptees], 10000), 0) << Journaux();
  EXPECT_NE(pairs.back()->Numero(*lecteurs.back(), 10000), 0) << Journaux();
}

}  // namespace
