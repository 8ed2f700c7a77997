#include "network/transport/CommunicationTcpServeur.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/PetitBoutiste.h"
#include "network/transport/BlackListe.h"
#include "network/transport/BufferDynamique.h"
#include "network/SupportTcp.h"
#include "support/Octets.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

// A message as the peer took it off the wire: the inflated bytes, header included.
struct Recu {
  OctetsV brut;
  std::int32_t Code() const { return LirePetitBoutiste<std::int32_t>(brut.data() + 2); }
  std::int32_t Numero() const { return LirePetitBoutiste<std::int32_t>(brut.data() + 6); }
  std::uint8_t Genre() const { return brut[10]; }
  OctetsV Donnees() const { return OctetsV(brut.begin() + 15, brut.end()); }
};

// A client written without our transport: it frames what it sends with zlib
// itself and inflates what it receives, so that the server's bytes are read
// by a reader of its own.
class Pair {
 public:
  Pair(TBoucleMessages& boucle, std::uint16_t port) : socket_(boucle) {
    socket_.SurConnexion = [this](net::TSocketTcp&) { connecte = true; };
    socket_.SurDeconnexion = [this](net::TSocketTcp&) { ferme = true; };
    socket_.SurLecture = [this](net::TSocketTcp& s) {
      if (!lire) return;
      std::uint8_t tampon[65536];
      for (std::int32_t n; (n = s.Recevoir(tampon, sizeof tampon)) > 0;) octets_.insert(octets_.end(), tampon, tampon + n);
    };
    EXPECT_TRUE(socket_.Connecter(tcp_test::Bouclage(port)));
  }

  void Envoyer(std::int32_t code, TypeInfosEchange origine, const OctetsV& donnees = {}) {
    const OctetsV trame = tcp_test::Trame(tcp_test::MessageBrut(code, origine.Numero, origine.Genre, donnees));
    ASSERT_EQ(socket_.Envoyer(trame.data(), std::int32_t(trame.size())), std::int32_t(trame.size()));
  }
  void EnvoyerOctets(const OctetsV& octets) {
    ASSERT_EQ(socket_.Envoyer(octets.data(), std::int32_t(octets.size())), std::int32_t(octets.size()));
  }
  void Fermer() { socket_.Fermer(); }
  const OctetsV& Octets() const { return octets_; }
  // Forgets what came so far.
  void Oublier() { octets_.clear(); }

  // The messages received with that code.
  std::vector<Recu> De(std::int32_t code) const {
    std::vector<Recu> r;
    for (OctetsV& m : tcp_test::Messages(octets_))
      if (tcp_test::CodeDe(m) == code) r.push_back({std::move(m)});
    return r;
  }

  bool connecte = false;
  bool ferme = false;
  bool lire = true;

 private:
  net::TSocketTcp socket_;
  OctetsV octets_;
};

constexpr std::int32_t kMarque = 0x7FFF01;  // a code no peer knows, to mark the end of a test's traffic

class ServeurTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    serveur = std::make_unique<TCommunicationTcpServeur>(nullptr, &boucle);
    serveur->AdresseLocale = "127.0.0.1";
    serveur->PortLocal = "0";
    serveur->SurConnexion = {[](void* d, TCommunicationTcp*, std::int32_t n, std::int32_t) {
                               static_cast<ServeurTcp*>(d)->connexions.push_back(n);
                             },
                             this};
    serveur->SurCommunicationPrete = {[](void* d, TCommunicationTcp*, std::int32_t premier, std::int32_t second) {
                                        static_cast<ServeurTcp*>(d)->pretes.push_back({premier, second});
                                      },
                                      this};
    serveur->SurPerteDistant = {[](void* d, std::int32_t n, std::int32_t) {
                                  static_cast<ServeurTcp*>(d)->pertes.push_back(n);
                                },
                                this};
    serveur->SurChangementClients = {[](void* d, std::int32_t) { ++static_cast<ServeurTcp*>(d)->changements; },
                                     this};
    ASSERT_TRUE(serveur->Activer());
    ASSERT_NE(serveur->PortEcoute(), 0);
  }
  void TearDown() override {
    pairs.clear();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }

  // Runs the loop until the condition holds; bounded.
  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  // A peer connected and accepted: its number on the server.
  Pair& Connecter() {
    pairs.push_back(std::make_unique<Pair>(boucle, serveur->PortEcoute()));
    const std::size_t avant = connexions.size();
    EXPECT_TRUE(Attendre([&] { return pairs.back()->connecte && connexions.size() > avant; }));
    return *pairs.back();
  }
  std::int32_t Dernier() const { return connexions.empty() ? 0 : connexions.back(); }

  // The connection has logged in as a server: it may carry clients.
  void Relais(std::int32_t numero) {
    ASSERT_TRUE(serveur->ChercherClient(numero));
    ClientCourant(serveur->TableClients()).EtatLogin = 0;
    ClientCourant(serveur->TableClients()).GenreProcess = GP_Serveur;
    serveur->ModifierClientCourant(false);
  }

  void Connecte(std::int32_t numero, std::uint8_t etatLogin = 0) {
    ASSERT_TRUE(serveur->ChercherClient(numero));
    ClientCourant(serveur->TableClients()).EtatLogin = etatLogin;
    ClientCourant(serveur->TableClients()).GenreProcess = GP_Client;
    serveur->ModifierClientCourant(false);
  }

  // Sends a mark to every direct connection and waits until each peer has it:
  // whatever the server sent before has then arrived.
  void Synchroniser() {
    serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kMarque);
    for (auto& p : pairs) {
      if (p->ferme) continue;
      ASSERT_TRUE(Attendre([&] { return !p->De(kMarque).empty(); }));
    }
  }

  std::size_t NombreClients() { return XiNombreArticles(serveur->TableClients()); }

  THorlogeManuelle horloge{45000.5};
  TBoucleMessages boucle{horloge};
  std::unique_ptr<TCommunicationTcpServeur> serveur;
  std::vector<std::unique_ptr<Pair>> pairs;
  std::vector<std::int32_t> connexions;
  std::vector<std::pair<std::int32_t, std::int32_t>> pretes;
  std::vector<std::int32_t> pertes;
  int changements = 0;
};

TEST_F(ServeurTcp, DeuxConnexionsOntDesNumerosSuccessifsEtUnNumeroFermeNEstJamaisRedonne) {
  Connecter();
  Pair& deuxieme = Connecter();
  EXPECT_EQ(connexions, (std::vector<std::int32_t>{1, 2}));
  deuxieme.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 1; }));
  Connecter();
  EXPECT_EQ(connexions, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_FALSE(serveur->ChercherClient(2));
  EXPECT_EQ(pretes, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {0, 2}, {0, 3}}));
}

TEST_F(ServeurTcp, MessageDIdentiteEnvoieZeroPuisLeNumero) {
  Connecter();
  Pair& p = Connecter();
  serveur->EnvoyerIdentConnexion(2, 0, 2);
  ASSERT_TRUE(Attendre([&] { return !p.De(CM_ENVOYER_IDENT_CONNEXION).empty(); }));
  EXPECT_EQ(p.De(CM_ENVOYER_IDENT_CONNEXION)[0].brut,
            Octets({"01 00", "02 00 11 00", "02 00 00 00", "02", "08 00 00 00", "00 00 00 00", "02 00 00 00"}));
  EXPECT_TRUE(pairs[0]->De(CM_ENVOYER_IDENT_CONNEXION).empty());
}

struct CasGenre {
  const char* nom;
  std::uint8_t genre;
  std::int32_t numero;           // addressee number
  std::vector<bool> attendus;    // per peer 1, 2, 3
};

class RoutageServeur : public ServeurTcp, public ::testing::WithParamInterface<CasGenre> {};

// Peers 1 and 3 are logged in, peer 2 is not.
TEST_P(RoutageServeur, UnMessageNAtteintQueLesConnexionsDeSonGenre) {
  const CasGenre& cas = GetParam();
  for (int i = 0; i < 3; ++i) Connecter();
  Connecte(1);
  Connecte(3);
  serveur->EnvoyerOrdre({cas.numero, cas.genre}, CM_DEBUT_REQUETE);
  Synchroniser();
  for (std::size_t i = 0; i < 3; ++i) {
    const auto recus = pairs[i]->De(CM_DEBUT_REQUETE);
    EXPECT_EQ(recus.size(), cas.attendus[i] ? 1u : 0u) << "pair " << i + 1;
    for (const Recu& r : recus) {
      EXPECT_EQ(r.Numero(), cas.numero);
      EXPECT_EQ(r.Genre(), cas.genre);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ServeurTcp, RoutageServeur,
                         ::testing::Values(CasGenre{"Genre1ConnectesSeulement", 1, 0, {true, false, true}},
                                           CasGenre{"Genre1JamaisLeDestinataire", 1, 3, {true, false, false}},
                                           CasGenre{"Genre4ConnectesSaufUn", 4, 1, {false, false, true}},
                                           CasGenre{"Genre0ToutesSaufLeDestinataire", 0, 2, {true, false, true}},
                                           CasGenre{"Genre3ToutesSaufLeDestinataire", 3, 1, {false, true, true}},
                                           CasGenre{"Genre2UneSeule", 2, 2, {false, true, false}},
                                           CasGenre{"Genre5Aucune", 5, 0, {false, false, false}}),
                         [](const auto& info) { return std::string(info.param.nom); });

OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}

TEST_F(ServeurTcp, UnClientRelayeRecoitUneFoisSurLaConnexionDeSonRelais) {
  Pair& relais = Connecter();
  Pair& autre = Connecter();
  Relais(1);
  relais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {1, 2}, Entier(77));
  ASSERT_TRUE(Attendre([&] { return pretes.size() == 3; }));
  EXPECT_EQ(pretes.back(), (std::pair<std::int32_t, std::int32_t>{77, 3}));
  ASSERT_TRUE(serveur->ChercherClient(3));
  EXPECT_EQ(ClientCourant(serveur->TableClients()).IdentConnexionPorteuse, 1);
  EXPECT_EQ(ClientCourant(serveur->TableClients()).Socket, nullptr);

  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireClient(3), CM_RECONNEXION);
  Synchroniser();
  ASSERT_EQ(relais.De(CM_RECONNEXION).size(), 1u);
  EXPECT_EQ(relais.De(CM_RECONNEXION)[0].Numero(), 3);
  EXPECT_TRUE(autre.De(CM_RECONNEXION).empty());
}

TEST_F(ServeurTcp, UneOrigineEtrangereALaConnexionEstIgnoree) {
  Pair& a = Connecter();
  Pair& b = Connecter();
  a.Envoyer(CM_REQUETE_HTTP_VIDE, {2, 2});  // claims to be peer 2
  a.Envoyer(CM_REQUETE_HTTP_VIDE, {1, 2});
  ASSERT_TRUE(Attendre([&] { return !a.De(CM_REPONSE_HTTP_VIDE).empty(); }));
  Synchroniser();
  EXPECT_EQ(a.De(CM_REPONSE_HTTP_VIDE).size(), 1u);
  EXPECT_TRUE(b.De(CM_REPONSE_HTTP_VIDE).empty());
}

TEST_F(ServeurTcp, UnRelaisParleAuNomDesClientsQuIlPorte) {
  Pair& relais = Connecter();
  Relais(1);
  relais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {1, 2}, Entier(5));
  ASSERT_TRUE(Attendre([&] { return pretes.size() == 2; }));
  relais.Envoyer(CM_REQUETE_HTTP_VIDE, {2, 2});
  ASSERT_TRUE(Attendre([&] { return !relais.De(CM_REPONSE_HTTP_VIDE).empty(); }));
  EXPECT_EQ(relais.De(CM_REPONSE_HTTP_VIDE)[0].Numero(), 2);
}

TEST_F(ServeurTcp, FermerUnRelaisRetireSesClientsDuPlusProfondAuRelaisEtNeSignaleQuUneFois) {
  Pair& relais = Connecter();
  Pair& autre = Connecter();
  Relais(1);
  relais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {1, 2}, Entier(0));  // 3, carried by 1
  ASSERT_TRUE(Attendre([&] { return pretes.size() == 3; }));
  Relais(3);
  relais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {3, 2}, Entier(0));  // 4, carried by 3
  ASSERT_TRUE(Attendre([&] { return pretes.size() == 4; }));
  ASSERT_EQ(NombreClients(), 4u);
  changements = 0;
  relais.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 1; }));
  EXPECT_EQ(pertes, (std::vector<std::int32_t>{4, 3, 1}));
  EXPECT_EQ(changements, 1);
  EXPECT_TRUE(serveur->ChercherClient(2));
  EXPECT_FALSE(autre.ferme);
}

struct CasFermeture {
  const char* nom;
  TypeModeDeconnexionApplicatif cause;
  TDateTime parametre;
  OctetsV donnees;
};

class FermetureAvecCause : public ServeurTcp, public ::testing::WithParamInterface<CasFermeture> {};

TEST_P(FermetureAvecCause, LeClientRecoitLaCauseAvantLaFermeture) {
  const CasFermeture& cas = GetParam();
  Pair& p = Connecter();
  serveur->FermerClientNumero(1, cas.cause, cas.parametre);
  ASSERT_TRUE(Attendre([&] { return p.ferme && NombreClients() == 0; }));
  const auto recus = p.De(CM_DECONNEXION);
  ASSERT_EQ(recus.size(), 1u);
  EXPECT_EQ(recus[0].Numero(), 1);
  EXPECT_EQ(recus[0].Genre(), 2);
  EXPECT_EQ(recus[0].Donnees(), cas.donnees);
}

INSTANTIATE_TEST_SUITE_P(
    ServeurTcp, FermetureAvecCause,
    ::testing::Values(CasFermeture{"ParAdministrateur", MDA_DeconnexionParAdministrateur, 0,
                                   Octets({"02", "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"})},
                      CasFermeture{"BlackListeAvecDuree", MDA_AdresseIpBlacklistee, 1.0 / 1440,
                                   Octets({"07", "00 00 00 00 00 00 00", "17 6c c1 16 6c c1 46 3f"})}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ServeurTcp, FermerSansCauseNEnvoiePasDeDeconnexion) {
  Pair& p = Connecter();
  serveur->FermerClientNumero(1, MDA_Aucun, 0);
  ASSERT_TRUE(Attendre([&] { return p.ferme && NombreClients() == 0; }));
  EXPECT_TRUE(p.De(CM_DECONNEXION).empty());
}

OctetsV TraitementLong(std::uint8_t valeur) {
  OctetsV d(kTailleTraitementLong, 0);
  d[0] = valeur;
  return d;
}

TEST_F(ServeurTcp, TraitementLongDejaEnCoursRepondZeroEtNeChangeRien) {
  Pair& a = Connecter();
  Pair& b = Connecter();
  Connecte(1);
  Connecte(2);
  a.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, {1, 2}, TraitementLong(1));
  ASSERT_TRUE(Attendre([&] { return !a.De(CM_REPONDRE_TRAITEMENT_LONG).empty(); }));
  EXPECT_EQ(a.De(CM_REPONDRE_TRAITEMENT_LONG)[0].Donnees(), Octets({"01"}));
  EXPECT_TRUE(serveur->TraitementLong);

  b.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, {2, 2}, TraitementLong(1));
  ASSERT_TRUE(Attendre([&] { return !b.De(CM_REPONDRE_TRAITEMENT_LONG).empty(); }));
  EXPECT_EQ(b.De(CM_REPONDRE_TRAITEMENT_LONG)[0].Donnees(), Octets({"00"}));
  ASSERT_TRUE(serveur->ChercherClient(2));
  EXPECT_FALSE(ClientCourant(serveur->TableClients()).TraitementLong);

  // The server's change went once to every logged-in client.
  Synchroniser();
  for (Pair* p : {&a, &b}) {
    const auto diffusions = p->De(CM_TRAITEMENT_LONG_MODIFIE);
    ASSERT_EQ(diffusions.size(), 1u);
    EXPECT_EQ(diffusions[0].Genre(), 1);
    OctetsV attendu(202, 0);
    attendu[0] = 1;
    EXPECT_EQ(diffusions[0].Donnees(), attendu);
  }
}

TEST_F(ServeurTcp, UnPairNonConnecteNeLancePasDeTraitementLong) {
  Pair& a = Connecter();
  a.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, {1, 2}, TraitementLong(1));
  ASSERT_TRUE(Attendre([&] { return !a.De(CM_REPONDRE_TRAITEMENT_LONG).empty(); }));
  EXPECT_EQ(a.De(CM_REPONDRE_TRAITEMENT_LONG)[0].Donnees(), Octets({"00"}));
  EXPECT_FALSE(serveur->TraitementLong);
}

TEST_F(ServeurTcp, LeTraitementLongDuServeurTombeQuandSonClientSeDeconnecte) {
  Pair& a = Connecter();
  Connecter();
  Connecte(1);
  a.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, {1, 2}, TraitementLong(1));
  ASSERT_TRUE(Attendre([&] { return serveur->TraitementLong; }));
  a.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 1; }));
  EXPECT_FALSE(serveur->TraitementLong);
}

TEST_F(ServeurTcp, VerrouDuModeExclusifRefuseTouteModificationDuMode) {
  Pair& a = Connecter();
  Connecte(1);
  ASSERT_TRUE(serveur->ChangerVerrouModeExclusif(true, GP_Serveur, 0));
  EXPECT_FALSE(serveur->ChangerModeExclusif(true, GP_Serveur, 0));
  EXPECT_FALSE(serveur->ChangerModeExclusif(true, GP_Client, 1));
  EXPECT_FALSE(serveur->ModeExclusif);
  ASSERT_TRUE(serveur->ChercherClient(1));
  EXPECT_FALSE(ClientCourant(serveur->TableClients()).ModeExclusif);

  ASSERT_TRUE(serveur->ChangerVerrouModeExclusif(false, GP_Serveur, 0));
  EXPECT_TRUE(serveur->ChangerModeExclusif(true, GP_Client, 1));
  EXPECT_TRUE(serveur->ModeExclusif);  // recomputed from its client
  Synchroniser();
  EXPECT_EQ(a.De(CM_VERROU_MODE_EXCLUSIF_MODIFIE).size(), 2u);
  ASSERT_FALSE(a.De(CM_VERROU_MODE_EXCLUSIF_MODIFIE).empty());
  EXPECT_EQ(a.De(CM_VERROU_MODE_EXCLUSIF_MODIFIE)[0].Donnees(), Octets({"02 01"}));
}

TEST_F(ServeurTcp, VerrouDUnClientVerrouilleLeServeur) {
  Connecter();
  Connecte(1);
  EXPECT_TRUE(serveur->ChangerVerrouModeExclusif(true, GP_Client, 1));
  EXPECT_TRUE(serveur->VerrouModeExclusif);
  EXPECT_FALSE(serveur->ChangerModeExclusif(true, GP_Serveur, 0));
  EXPECT_TRUE(serveur->ChangerVerrouModeExclusif(false, GP_Client, 1));
  EXPECT_FALSE(serveur->VerrouModeExclusif);
}

TEST(DonneesServeurTcp, ModeExclusifModifieOctetParOctet) {
  const OctetsV d = DonneesModeExclusifModifie(GP_Serveur, true, true, AE_CopieDeBase, 0x01020304, "Dupont");
  OctetsV attendu = Octets({"02 01 01 02", "04 03 02 01", "06"});
  attendu.insert(attendu.end(), {'D', 'u', 'p', 'o', 'n', 't'});
  attendu.resize(212, 0);
  EXPECT_EQ(d, attendu);
}

TEST(DonneesServeurTcp, VerrouEtTraitementLongOctetParOctet) {
  EXPECT_EQ(DonneesVerrouModifie(GP_Client, false), Octets({"03 00"}));
  OctetsV attendu(202, 0);
  attendu[0] = 1;
  EXPECT_EQ(DonneesTraitementLongModifie(true), attendu);
}

TEST_F(ServeurTcp, InfosVersionSansIdentiteDuProduitEnvoieLaVersionParDefaut) {
  Pair& p = Connecter();
  p.Envoyer(CM_DEMANDER_INFOS_VERSION, {1, 2});
  ASSERT_TRUE(Attendre([&] { return !p.De(CM_ENVOYER_INFOS_VERSION).empty(); }));
  const OctetsV d = p.De(CM_ENVOYER_INFOS_VERSION)[0].Donnees();
  ASSERT_EQ(d.size(), 272u);
  EXPECT_EQ(OctetsV(d.begin() + 256, d.end()), Octets({"06 00 00 00", "00 00 00 00", "07 00 00 00", "02 00 00 00"}));
}

TEST_F(ServeurTcp, InfosDuClientGardeesAuPlusCentCaracteres) {
  Pair& p = Connecter();
  OctetsV d(101, 'x');
  d[0] = 200;  // a length beyond what the record holds
  p.Envoyer(CM_ENVOYER_INFO_CLIENT_CONNECTE, {1, 2}, d);
  ASSERT_TRUE(Attendre([&] {
    return serveur->ChercherClient(1) && ClientCourant(serveur->TableClients()).InfosClient.Longueur == 100;
  }));
}

TEST_F(ServeurTcp, DesactiverFermeToutesLesConnexionsAvecLaCause) {
  Pair& a = Connecter();
  Pair& b = Connecter();
  ASSERT_TRUE(serveur->Desactiver(MDA_ArretFonctionServeur, true));
  EXPECT_EQ(serveur->TableClients(), nullptr);
  ASSERT_TRUE(Attendre([&] { return a.ferme && b.ferme; }));
  for (Pair* p : {&a, &b}) {
    ASSERT_EQ(p->De(CM_DECONNEXION).size(), 1u);
    EXPECT_EQ(p->De(CM_DECONNEXION)[0].Donnees()[0], MDA_ArretFonctionServeur);
  }
}

TEST_F(ServeurTcp, PortInconnuEchoueALActivation) {
  TCommunicationTcpServeur autre(nullptr, &boucle);
  autre.PortLocal = "service-qui-n-existe-pas";
  EXPECT_FALSE(autre.Activer());
  EXPECT_EQ(autre.TableClients(), nullptr);
}

TEST_F(ServeurTcp, FermerAvecDesOctetsNonLusNePerdPasLaDeconnexion) {
  Pair& p = Connecter();
  p.Envoyer(CM_REQUETE_HTTP_VIDE, {1, 2});
  // Closed before the server has read what the peer sent.
  serveur->FermerClientNumero(1, MDA_DeconnexionParAdministrateur, 0);
  ASSERT_TRUE(Attendre([&] { return p.ferme && NombreClients() == 0; }));
  EXPECT_EQ(p.De(CM_DECONNEXION).size(), 1u);
}


struct CasHost {
  const char* nom;
  std::uint8_t genre;
  bool admis;
};

class HostDuClient : public ServeurTcp, public ::testing::WithParamInterface<CasHost> {};

TEST_P(HostDuClient, SeulUnGenreDeClientConnuEstGarde) {
  const CasHost& cas = GetParam();
  Pair& p = Connecter();
  OctetsV host(305, 0);
  host[0] = cas.genre;
  host[1] = 7;
  std::memcpy(host.data() + 2, "POSTE-1", 7);
  p.Envoyer(CM_ENVOYER_HOST, {1, 2}, host);
  if (cas.admis) {
    ASSERT_TRUE(Attendre([&] { return !p.De(CM_ENVOYER_HOST).empty(); }));
    EXPECT_EQ(p.De(CM_ENVOYER_HOST)[0].Donnees().size(), 361u);
    ASSERT_TRUE(serveur->ChercherClient(1));
    EXPECT_EQ(ClientCourant(serveur->TableClients()).GenreProcess, cas.genre);
    EXPECT_EQ(ClientCourant(serveur->TableClients()).NomHote.Chaine(), "POSTE-1");
    EXPECT_TRUE(p.De(CM_DECONNEXION).empty());
  } else {
    ASSERT_TRUE(Attendre([&] { return p.ferme && NombreClients() == 0; }));
    ASSERT_EQ(p.De(CM_DECONNEXION).size(), 1u);
    EXPECT_EQ(p.De(CM_DECONNEXION)[0].Donnees()[0], MDA_AdresseIpInterditeACeTypeDeClient);
  }
}

INSTANTIATE_TEST_SUITE_P(ServeurTcp, HostDuClient,
                         ::testing::Values(CasHost{"Client", GP_Client, true}, CasHost{"Relais", GP_Relais, true},
                                           CasHost{"ServiceWeb", GP_ServiceWeb, true},
                                           CasHost{"Inconnu", GP_Inconnu, false},
                                           CasHost{"Controleur", GP_Controleur, false},
                                           CasHost{"HorsDesGenres", 9, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasRequete {
  const char* nom;
  std::uint8_t modeEnvoi;
  std::uint8_t modeReception;
  int evenement;  // -1 unassigned, else its answer
  std::int32_t connexion;
  bool autorisee;
};

class RequeteAutorisee : public ServeurTcp, public ::testing::WithParamInterface<CasRequete> {};

TEST_P(RequeteAutorisee, SeuleUneConnexionChiffreeDansLesDeuxSensEtAdmiseExecute) {
  const CasRequete& cas = GetParam();
  Connecter();
  ASSERT_TRUE(serveur->ChercherClient(1));
  ClientCourant(serveur->TableClients()).CryptageEnvoi.Mode = cas.modeEnvoi;
  ClientCourant(serveur->TableClients()).CryptageReception.Mode = cas.modeReception;
  serveur->ModifierClientCourant(false);
  static bool reponse;
  reponse = cas.evenement == 1;
  if (cas.evenement >= 0)
    serveur->SurRequeteAutorisee = {[](void*, std::int32_t, std::uint32_t) { return reponse; }, nullptr};
  EXPECT_EQ(serveur->RequeteAutorisee(cas.connexion, 0x1234), cas.autorisee);
}

INSTANTIATE_TEST_SUITE_P(ServeurTcp, RequeteAutorisee,
                         ::testing::Values(CasRequete{"ChiffreeEtAdmise", 2, 2, 1, 1, true},
                                           CasRequete{"EnvoiEnClair", 1, 2, 1, 1, false},
                                           CasRequete{"ReceptionEnClair", 2, 1, 1, 1, false},
                                           CasRequete{"RefuseeParLaSession", 2, 2, 0, 1, false},
                                           CasRequete{"SansSession", 2, 2, -1, 1, false},
                                           CasRequete{"ConnexionInconnue", 2, 2, 1, 9, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The message that switches a connection to ciphered frames may arrive in
// the same read as the first ciphered frame: that frame is read under the
// new setting, not dropped and reported.
TEST_F(ServeurTcp, UneTrameChiffreeLueDansLaMemeLectureQueLeBasculementEstLue) {
  constexpr std::int32_t kBascule = 0x7FFF10, kApres = 0x7FFF11;
  struct Etat {
    TCommunicationTcpServeur* serveur;
    TypeReglageCryptage chiffre;
    int apres = 0;
  } etat{serveur.get(), {}};
  etat.chiffre.Mode = 2;
  etat.chiffre.DefinirCle("cle de session");
  serveur->EnregistrerMessage(
      kBascule, "BASCULE",
      [](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
        auto* e = static_cast<Etat*>(d);
        EXPECT_TRUE(e->serveur->ChercherClient(1));
        e->serveur->EcrireReglagesCryptage(ClientCourant(e->serveur->TableClients()).Socket, e->chiffre, e->chiffre);
        return true;
      },
      &etat, 0, 0);
  serveur->EnregistrerMessage(
      kApres, "APRES",
      [](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
        ++static_cast<Etat*>(d)->apres;
        return true;
      },
      &etat, 0, 0);
  Pair& p = Connecter();
  OctetsV deux = tcp_test::Trame(tcp_test::MessageBrut(kBascule, 0, 2, {}));
  std::vector<std::uint8_t> chiffree = tcp_test::Trame(tcp_test::MessageBrut(kApres, 0, 2, {}));
  ASSERT_TRUE(serveur->ChiffrerTrame(chiffree, etat.chiffre));
  deux.insert(deux.end(), chiffree.begin(), chiffree.end());
  p.EnvoyerOctets(deux);
  ASSERT_TRUE(Attendre([&] { return etat.apres == 1; }));
}

TEST_F(ServeurTcp, UnPairQuiNeLitPlusEstFermeAuDelaDeDixMegaOctetsEnAttente) {
  Pair& p = Connecter();
  p.lire = false;
  ASSERT_TRUE(serveur->ChercherClient(1));
  net::TSocketTcp* socket = ClientCourant(serveur->TableClients()).Socket;
  const OctetsV octets(16 * 1024 * 1024, 0x5A);
  serveur->EcrireSocket(socket, octets.data(), octets.size());
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 0; }));
  EXPECT_EQ(pertes, (std::vector<std::int32_t>{1}));
}

TEST_F(ServeurTcp, UnClientModifieAvecNotificationApprendLeModeExclusifEnCours) {
  Connecter();
  Connecte(1);
  serveur->InfosDemandeur = "Dupont";
  ASSERT_TRUE(serveur->ChangerModeExclusif(true, GP_Client, 1));
  Pair& p = Connecter();
  p.Oublier();
  Connecte(2);  // no notification
  ASSERT_TRUE(serveur->ChercherClient(2));
  serveur->ModifierClientCourant(true);
  Synchroniser();
  const auto etats = p.De(CM_MODE_EXCLUSIF_MODIFIE);
  ASSERT_EQ(etats.size(), 1u);
  EXPECT_EQ(etats[0].Numero(), 2);
  EXPECT_EQ(etats[0].Genre(), 2);
  const OctetsV d = etats[0].Donnees();
  EXPECT_EQ(OctetsV(d.begin(), d.begin() + 2), Octets({"02 01"}));
  EXPECT_EQ(OctetsV(d.begin() + 8, d.begin() + 15), (OctetsV{6, 'D', 'u', 'p', 'o', 'n', 't'}));
}

struct CasDeconnexion {
  const char* nom;
  std::int32_t origine;
};

class DeconnexionDuPair : public ServeurTcp, public ::testing::WithParamInterface<CasDeconnexion> {};

TEST_P(DeconnexionDuPair, LaCauseDUnPairConnuEstTransmise) {
  const CasDeconnexion& cas = GetParam();
  Pair& p = Connecter();
  static std::vector<std::pair<std::int32_t, int>> recues;
  recues.clear();
  serveur->OnDeconnexionApplicatif = {
      [](void*, TCommunicationTcp*, std::int32_t n, TypeModeDeconnexionApplicatif cause, TDateTime) {
        recues.push_back({n, cause});
      },
      nullptr};
  p.Envoyer(CM_DECONNEXION, {cas.origine, 2}, Octets({"04", "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"}));
  ASSERT_TRUE(Attendre([&] { return !recues.empty(); }));
  EXPECT_EQ(recues, (std::vector<std::pair<std::int32_t, int>>{{cas.origine, MDA_VersionsIncompatibles}}));
}

// Origin 0 comes from a direct connection the server knows by its address.
INSTANTIATE_TEST_SUITE_P(ServeurTcp, DeconnexionDuPair,
                         ::testing::Values(CasDeconnexion{"NumeroDuPair", 1},
                                           CasDeconnexion{"OrigineZeroAdresseConnue", 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A relay announces the loss of clients it carries and, in the same write,
// asks a number for a new one: the relay's connection stays open, so what it
// sent after the losses is read at once, not left waiting for its next bytes.
struct CasPerteRelayee {
  const char* nom;
  std::vector<std::int32_t> pertes;  // the carried clients announced lost, in order
};

class PerteRelayee : public ServeurTcp, public ::testing::WithParamInterface<CasPerteRelayee> {};

TEST_P(PerteRelayee, LaDemandeQuiSuitLesPertesEstLueDansLaMemeLecture) {
  static std::vector<std::int32_t> recues;
  recues.clear();
  serveur->OnDeconnexionApplicatif = {[](void*, TCommunicationTcp*, std::int32_t n, TypeModeDeconnexionApplicatif,
                                         TDateTime) { recues.push_back(n); },
                                      nullptr};
  Pair& relais = Connecter();
  Relais(1);
  for (std::int32_t valeur : {11, 12}) relais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {1, 2}, Entier(valeur));
  ASSERT_TRUE(Attendre([&] { return pretes.size() == 3; }));  // 2 and 3, carried by 1

  OctetsV octets;
  for (std::int32_t n : GetParam().pertes) {
    const OctetsV t = tcp_test::Trame(tcp_test::MessageBrut(
        CM_DECONNEXION, n, 2, Octets({"01", "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"})));
    octets.insert(octets.end(), t.begin(), t.end());
  }
  const OctetsV demande = tcp_test::Trame(tcp_test::MessageBrut(CM_DEMANDER_IDENT_CONNEXION, 1, 2, Entier(13)));
  octets.insert(octets.end(), demande.begin(), demande.end());
  relais.EnvoyerOctets(octets);

  ASSERT_TRUE(Attendre([&] { return pretes.size() == 4; })) << "the request behind the losses was not read";
  EXPECT_EQ(pretes.back(), (std::pair<std::int32_t, std::int32_t>{13, 4}));
  EXPECT_EQ(recues, GetParam().pertes);
  EXPECT_FALSE(relais.ferme);
}

INSTANTIATE_TEST_SUITE_P(ServeurTcp, PerteRelayee,
                         ::testing::Values(CasPerteRelayee{"UnClient", {2}},
                                           CasPerteRelayee{"DeuxClientsPartisEnsemble", {3, 2}}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The server's categories, with the address threshold of security level 3.
class ServeurTcpBlackListe : public ServeurTcp {
 protected:
  void SetUp() override {
    ServeurTcp::SetUp();
    blackListe.DeclarerCategorie(CategorieConnexion(), 25, 0);
    blackListe.DeclarerCategorie(CategorieEchangeDonnees(), 500, 0);
    blackListe.SeuilAdresse = 300;
    serveur->BlackListe = &blackListe;
  }
  TClassBlackListageClientServeur blackListe{&horloge};
};

TEST_F(ServeurTcpBlackListe, UneMauvaiseTrameFermeALaLectureSuivantePuisRefuseLAdresse) {
  Pair& p = Connecter();
  const OctetsV mauvaise = {2, 1, 0, 0, 0, 0};
  p.EnvoyerOctets(mauvaise);
  ASSERT_TRUE(Attendre([&] { return blackListe.EstBlackListee("127.0.0.1"); }));
  EXPECT_FALSE(p.ferme);

  // The next read of that connection closes it, telling how long it lasts.
  p.Envoyer(CM_REQUETE_HTTP_VIDE, {1, 2});
  ASSERT_TRUE(Attendre([&] { return p.ferme && NombreClients() == 0; }));
  ASSERT_EQ(p.De(CM_DECONNEXION).size(), 1u);
  EXPECT_EQ(p.De(CM_DECONNEXION)[0].Donnees(),
            Octets({"07", "00 00 00 00 00 00 00", "17 6c c1 16 6c c1 46 3f"}));
  EXPECT_TRUE(p.De(CM_REPONSE_HTTP_VIDE).empty());

  // A new connection from the address is refused at once.
  pairs.push_back(std::make_unique<Pair>(boucle, serveur->PortEcoute()));
  Pair& nouveau = *pairs.back();
  ASSERT_TRUE(Attendre([&] { return nouveau.ferme; }));
  ASSERT_EQ(nouveau.De(CM_DECONNEXION).size(), 1u);
  EXPECT_EQ(nouveau.De(CM_DECONNEXION)[0].Donnees(), Octets({"05", "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"}));
  EXPECT_EQ(connexions, (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(Attendre([&] { return NombreClients() == 0; }));
}

TEST_F(ServeurTcpBlackListe, ChaqueConnexionAccepteeEstComptee) {
  Connecter();
  Connecter();
  const auto* surveillee = blackListe.AdresseSurveillee("127.0.0.1");
  ASSERT_NE(surveillee, nullptr);
  EXPECT_EQ(surveillee->Points, 50);
}

// --- what a peer may cost on the receive side

constexpr std::int32_t kCodeEssai = 0x7FFF02;  // a code the tests register, any size

// Registers kCodeEssai on the server; each message handled is noted as
// (connection, first byte of its data).
struct Traites {
  std::vector<std::pair<std::int32_t, std::uint8_t>> messages;
  void Brancher(TCommunicationTcpServeur& serveur) {
    serveur.EnregistrerMessage(
        kCodeEssai, "CODE_ESSAI",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
            const std::uint8_t* donnees, std::int32_t) {
          static_cast<Traites*>(d)->messages.push_back({origine.Numero, taille > 0 ? donnees[0] : 0});
          return true;
        },
        this, 0, -1);
  }
  std::size_t De(std::int32_t connexion) const {
    return std::size_t(std::count_if(messages.begin(), messages.end(), [&](const auto& m) { return m.first == connexion; }));
  }
};

OctetsV TrameEssai(std::int32_t origine, std::size_t taille, std::uint8_t premier = 0) {
  OctetsV donnees(taille, 0);
  if (taille > 0) donnees[0] = premier;
  return tcp_test::Trame(tcp_test::MessageBrut(kCodeEssai, origine, 2, donnees));
}

// The first bytes of a frame whose payload announces `longueur` bytes, and
// `n` of them.
OctetsV DebutDeTrame(std::int32_t longueur, std::size_t n) {
  OctetsV t = {1, 1, 0, 0, 0, 0};
  EcrirePetitBoutiste<std::int32_t>(t.data() + 2, longueur);
  t.resize(6 + n, 0x55);
  return t;
}

TEST_F(ServeurTcp, DemandeDIdentRelayeeRefuseeHorsDUnServeurLogueEtBorneeParRelais) {
  Pair& anonyme = Connecter();
  Pair& bureau = Connecter();
  Connecte(2);  // a desktop client, logged in
  for (std::int32_t i = 0; i < 200; ++i) {
    anonyme.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {1, 2}, Entier(i));
    bureau.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {2, 2}, Entier(i));
  }
  for (Pair* p : {&anonyme, &bureau}) p->Envoyer(CM_REQUETE_HTTP_VIDE, {p == &anonyme ? 1 : 2, 2});
  ASSERT_TRUE(Attendre([&] {
    return !anonyme.De(CM_REPONSE_HTTP_VIDE).empty() && !bureau.De(CM_REPONSE_HTTP_VIDE).empty();
  }));
  anonyme.Oublier();
  EXPECT_EQ(NombreClients(), 2u);
  EXPECT_EQ(pretes.size(), 2u);

  // A logged-in server carries clients, up to its bound.
  serveur->RelayesMaximum = 3;
  Relais(1);
  for (std::int32_t i = 0; i < 5; ++i) anonyme.Envoyer(CM_DEMANDER_IDENT_CONNEXION, {1, 2}, Entier(i));
  // An answer to a message sent behind them: the server has read them all.
  anonyme.Envoyer(CM_REQUETE_HTTP_VIDE, {1, 2});
  ASSERT_TRUE(Attendre([&] { return !anonyme.De(CM_REPONSE_HTTP_VIDE).empty(); }));
  EXPECT_EQ(NombreClients(), 5u);
  EXPECT_EQ(pretes.size(), 5u);
  EXPECT_EQ(NombrePortes(serveur->TableClients(), 1), 3u);
}

// A frame may announce at most the bound's data before its connection logged
// in: a small frame that inflates to megabytes is refused before its data is
// inflated; the same frame after login goes through.
TEST_F(ServeurTcp, AvantLoginUneTrameQuiAnnonceTropDeDonneesEstRefuseeSansEtreGonflee) {
  Traites traites;
  traites.Brancher(*serveur);
  serveur->LimitesReception.TailleAvantLogin = 64 * 1024;
  Pair& p = Connecter();
  const OctetsV grosse = TrameEssai(1, 4 << 20, 1);
  ASSERT_LT(grosse.size(), 10000u);
  p.EnvoyerOctets(grosse);
  p.EnvoyerOctets(TrameEssai(1, 64 * 1024, 2));
  Synchroniser();
  EXPECT_TRUE(traites.messages.empty()) << "the bad frame emptied the buffer, the frame behind it included";
  p.EnvoyerOctets(TrameEssai(1, 64 * 1024, 3));
  ASSERT_TRUE(Attendre([&] { return traites.De(1) == 1; }));
  Connecte(1);
  p.EnvoyerOctets(grosse);
  ASSERT_TRUE(Attendre([&] { return traites.De(1) == 2; }));
  EXPECT_EQ(traites.messages.back().second, 1);
}

// One peer's backlog takes one share per pass: a message another peer sends
// behind it is handled long before the backlog ends, and the backlog is
// handled whole, in order, even once its peer sends nothing more.
TEST_F(ServeurTcp, UnArriereDeTramesNeRetientPasLesAutresConnexions) {
  Traites traites;
  traites.Brancher(*serveur);
  serveur->LimitesReception.Part = TPartLecture{std::size_t(1) << 20, 4};
  Pair& bavard = Connecter();
  Pair& autre = Connecter();
  OctetsV arriere;
  for (int i = 0; i < 200; ++i) {
    const OctetsV t = TrameEssai(1, 8, std::uint8_t(i));
    arriere.insert(arriere.end(), t.begin(), t.end());
  }
  bavard.EnvoyerOctets(arriere);
  // The shares left waiting are served by a timer of the loop: its clock
  // moves on as the loop turns.
  ASSERT_TRUE(Attendre([&] {
    horloge.Avancer(1);
    return traites.De(1) > 0;
  }));
  autre.EnvoyerOctets(TrameEssai(2, 8, 0xEE));
  ASSERT_TRUE(Attendre([&] {
    horloge.Avancer(1);
    return traites.De(1) == 200 && traites.De(2) == 1;
  }));
  const auto position = std::find(traites.messages.begin(), traites.messages.end(),
                                  std::pair<std::int32_t, std::uint8_t>{2, 0xEE}) - traites.messages.begin();
  EXPECT_LT(position, 60) << "the other peer waited for most of the backlog";
  std::vector<std::uint8_t> ordre;
  for (const auto& m : traites.messages)
    if (m.first == 1) ordre.push_back(m.second);
  for (std::size_t i = 0; i < ordre.size(); ++i) ASSERT_EQ(ordre[i], std::uint8_t(i));
}

// An unfinished frame that stops growing closes its connection once the
// delay has passed on the loop's clock; one that keeps growing does not.
TEST_F(ServeurTcp, UneTrameInacheveeQuiNeGranditPlusFermeSaConnexionApresLeDelai) {
  serveur->LimitesReception.DelaiTrameFigee = 60000;
  Pair& figee = Connecter();
  Pair& lente = Connecter();
  const OctetsV debut = DebutDeTrame(100000, 1000);
  figee.EnvoyerOctets(debut);
  lente.EnvoyerOctets(debut);
  ASSERT_TRUE(Attendre([&] { return serveur->OctetsRetenus() == 2 * debut.size(); }));
  for (int s = 0; s < 59; ++s) {
    horloge.Avancer(1000);
    lente.EnvoyerOctets(OctetsV(100, 0x55));
    ASSERT_TRUE(Attendre([&] { return serveur->OctetsRetenus() == 2 * debut.size() + 100u * std::size_t(s + 1); }));
  }
  EXPECT_FALSE(figee.ferme);
  horloge.Avancer(1000);
  lente.EnvoyerOctets(OctetsV(100, 0x55));
  ASSERT_TRUE(Attendre([&] { return figee.ferme; }));
  EXPECT_FALSE(lente.ferme);
  EXPECT_TRUE(serveur->ChercherClient(2));
}

// Past the bound of the bytes held for unfinished frames across connections,
// the connection holding the most is closed first, and only as many as it
// takes.
TEST_F(ServeurTcp, AuDelaDeLaRetenueTotaleLaConnexionQuiRetientLePlusEstFermee) {
  serveur->LimitesReception.RetenuMaximum = 100000;
  Pair& grande = Connecter();
  Pair& moyenne = Connecter();
  Pair& petite = Connecter();
  grande.EnvoyerOctets(DebutDeTrame(1000000, 60000));
  ASSERT_TRUE(Attendre([&] { return serveur->OctetsRetenus() == 60006u; }));
  moyenne.EnvoyerOctets(DebutDeTrame(1000000, 30000));
  ASSERT_TRUE(Attendre([&] { return serveur->OctetsRetenus() == 90012u; }));
  petite.EnvoyerOctets(DebutDeTrame(1000000, 20000));
  ASSERT_TRUE(Attendre([&] { return grande.ferme; }));
  EXPECT_EQ(serveur->OctetsRetenus(), 50012u);
  Synchroniser();
  EXPECT_FALSE(moyenne.ferme);
  EXPECT_FALSE(petite.ferme);
}

// The exclusive-use lock waits for the clients that must fetch a changed
// base: when they leave instead, nothing stays locked.
TEST_F(ServeurTcp, LeVerrouDUsageExclusifTombeQuandSesClientsSontPartis) {
  Pair& a = Connecter();
  Pair& b = Connecter();
  Connecte(1);
  Connecte(2);
  serveur->AffecterVerrouClient(true, 0);
  ASSERT_TRUE(serveur->VerrouModeExclusif);
  a.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 1; }));
  EXPECT_TRUE(serveur->VerrouModeExclusif);
  b.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 0; }));
  EXPECT_FALSE(serveur->VerrouModeExclusif);
}

// Ciphered frames on a plain connection are dropped without a report, but
// past the allowance of a minute each one is a fault: the peer is
// black-listed and closed as a black-listed peer is.
TEST_F(ServeurTcpBlackListe, DesTramesChiffreesSurUneConnexionEnClairFinissentParBlackListerEtFermer) {
  serveur->LimitesReception.IgnoreesParMinute = 10;
  Pair& p = Connecter();
  OctetsV chiffree = {1, 2, 32, 0, 0, 0};
  chiffree.resize(6 + 32, 0xA5);
  OctetsV dix;
  for (int i = 0; i < 10; ++i) dix.insert(dix.end(), chiffree.begin(), chiffree.end());
  p.EnvoyerOctets(dix);
  Synchroniser();
  EXPECT_FALSE(blackListe.EstBlackListee("127.0.0.1"));
  EXPECT_FALSE(p.ferme);
  p.EnvoyerOctets(chiffree);
  ASSERT_TRUE(Attendre([&] { return p.ferme; }));
  EXPECT_TRUE(blackListe.EstBlackListee("127.0.0.1"));
  ASSERT_EQ(p.De(CM_DECONNEXION).size(), 1u);
  EXPECT_EQ(p.De(CM_DECONNEXION)[0].Donnees()[0], MDA_AdresseIpBlacklistee);
}

// With black-listing off, the dropped bytes alone close the connection past
// their bound.
TEST_F(ServeurTcpBlackListe, SansBlackListageLesOctetsIgnoresFermentAuDelaDeLeurBorne) {
  blackListe.BlackListageInactif = true;
  serveur->LimitesReception.OctetsIgnoresMaximum = 64 * 1024;
  Pair& p = Connecter();
  OctetsV chiffree = {1, 2, 0, 0x40, 0, 0};
  chiffree.resize(6 + 0x4000, 0xA5);
  for (int i = 0; i < 4; ++i) p.EnvoyerOctets(chiffree);
  Synchroniser();
  EXPECT_FALSE(p.ferme);
  p.EnvoyerOctets(chiffree);
  ASSERT_TRUE(Attendre([&] { return p.ferme; }));
  EXPECT_FALSE(blackListe.EstBlackListee("127.0.0.1"));
}

// Each connection costs its address a point, and a login gives it back: 400
// users behind one address, each logging in and leaving, do not lock it out.
TEST_F(ServeurTcpBlackListe, QuatreCentsConnexionsLogueesDUneAdresseNeLaBlackListentPas) {
  blackListe.DeclarerCategorie(CategorieConnexion(), 1, 0);
  blackListe.PointsRendusParMinute = 0;
  for (int i = 0; i < 400; ++i) {
    Pair& p = Connecter();
    ASSERT_FALSE(p.ferme) << "connection " << i;
    serveur->RepondreLogin(Dernier(), 0, 0);  // granted, login ok
    p.Fermer();
    ASSERT_TRUE(Attendre([&] { return NombreClients() == 0; }));
    pairs.clear();
  }
  EXPECT_FALSE(blackListe.EstBlackListee("127.0.0.1"));
  EXPECT_EQ(blackListe.AdresseSurveillee("127.0.0.1")->Points, 0);
}

}  // namespace

namespace {
// Records what the transport asks of the users base.
struct BaseUtilisateursFactice : IBaseUtilisateursTransport {
  bool LibererProfilServeurServi(std::int32_t profil) override {
    liberes.push_back(profil);
    return true;
  }
  void ViderProfilsServeurs() override { appels.push_back("vider"); }
  void PreparerInfosUtilisateurs() override { appels.push_back("preparer"); }
  void TerminerInfosUtilisateurs() override { appels.push_back("terminer"); }
  std::vector<std::int32_t> liberes;
  std::vector<std::string> appels;
};
}  // namespace

struct CasProfilServi {
  const char* nom;
  std::uint8_t genre;
  std::vector<std::int32_t> liberes;
};

class ProfilServi : public ServeurTcp, public ::testing::WithParamInterface<CasProfilServi> {};

TEST_P(ProfilServi, SeulUnServeurQuiPartLibereSonProfil) {
  BaseUtilisateursFactice base;
  serveur->BaseUtilisateurs = &base;
  Pair& p = Connecter();
  ASSERT_TRUE(serveur->ChercherClient(Dernier()));
  ClientCourant(serveur->TableClients()).GenreProcess = GetParam().genre;
  ClientCourant(serveur->TableClients()).ProfilServeur = 7;
  serveur->ModifierClientCourant(false);
  p.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 0; }));
  EXPECT_EQ(base.liberes, GetParam().liberes);
  EXPECT_TRUE(base.appels.empty());
}

INSTANTIATE_TEST_SUITE_P(ServeurTcp, ProfilServi,
                         ::testing::Values(CasProfilServi{"Serveur", GP_Serveur, {7}},
                                           CasProfilServi{"Client", GP_Client, {}}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ServeurTcp, SansBaseDUtilisateursUnServeurQuiPartEstRetireQuandMeme) {
  Pair& p = Connecter();
  ASSERT_TRUE(serveur->ChercherClient(Dernier()));
  ClientCourant(serveur->TableClients()).GenreProcess = GP_Serveur;
  serveur->ModifierClientCourant(false);
  p.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 0; }));
  EXPECT_EQ(pertes, (std::vector<std::int32_t>{1}));
}

namespace {
// Incompressible bytes, so that the frames stay as large as their data.
OctetsV OctetsAleatoires(std::size_t n, std::uint32_t graine) {
  OctetsV o(n);
  for (auto& c : o) {
    graine = graine * 1664525u + 1013904223u;
    c = std::uint8_t(graine >> 24);
  }
  return o;
}
}  // namespace

// Fills the connection's send buffer well beyond what the kernel takes while
// the peer does not read, then closes it with a cause.
class FermetureDerriereUnEnvoiEnAttente : public ServeurTcp {
 protected:
  static constexpr std::int32_t kGros = 0x7FFF02;
  static constexpr int kMessages = 6;

  Pair& RemplirPuisFermer() {
    Pair& p = Connecter();
    p.lire = false;
    EXPECT_TRUE(serveur->ChercherClient(1));
    net::TSocketTcp* socket = ClientCourant(serveur->TableClients()).Socket;
    for (int i = 0; i < kMessages; ++i) {
      const OctetsV trame = tcp_test::Trame(tcp_test::MessageBrut(kGros, 1, 2, OctetsAleatoires(1 << 20, i + 1)));
      serveur->EcrireSocket(socket, trame.data(), trame.size());
    }
    EXPECT_TRUE(serveur->ChercherClient(1));
    EXPECT_FALSE(ClientCourant(serveur->TableClients()).BufferEnvoi->EstVide()) << "nothing left to wait for";
    serveur->FermerClientNumero(1, MDA_DeconnexionParAdministrateur, 0);
    return p;
  }
};

TEST_F(FermetureDerriereUnEnvoiEnAttente, LaDeconnexionArriveQuandLePairLitPlusTard) {
  Pair& p = RemplirPuisFermer();
  tcp_test::Tourner(boucle, 50);
  EXPECT_EQ(NombreClients(), 1u) << "closed before the peer read";
  p.lire = true;
  ASSERT_TRUE(Attendre([&] { return p.ferme && NombreClients() == 0; }));
  EXPECT_EQ(p.De(kGros).size(), std::size_t(kMessages));
  ASSERT_EQ(p.De(CM_DECONNEXION).size(), 1u);
  EXPECT_EQ(p.De(CM_DECONNEXION)[0].Donnees()[0], MDA_DeconnexionParAdministrateur);
}

TEST_F(FermetureDerriereUnEnvoiEnAttente, UnPairQuiNeLitJamaisEstFermeASaBorne) {
  RemplirPuisFermer();
  tcp_test::Tourner(boucle, 50);
  horloge.Avancer(4999);
  tcp_test::Tourner(boucle, 50);
  EXPECT_EQ(NombreClients(), 1u) << "closed before its bound";
  horloge.Avancer(1);
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 0; }));
  EXPECT_EQ(pertes, (std::vector<std::int32_t>{1}));
}

// Two connections that end in the same turn of the loop and a third that
// comes right behind them: the third takes the number of a closed descriptor
// and must stay connected.
struct CasRemplacement {
  const char* nom;
  bool parlerAvant;   // the leaving peers send a message just before closing
  bool serveurFerme;  // the server closes them instead of the peers
};

class RemplacementDeDescripteur : public ServeurTcp, public ::testing::WithParamInterface<CasRemplacement> {
 protected:
  // A plain blocking client, so that its close and connect are done when
  // the call returns, before the loop runs again.
  // It keeps to high descriptor numbers, so that the numbers it frees go to
  // the server's side and not to the next client.
  static int ConnecterBrut(std::uint16_t port) {
    const int bas = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int fd = ::fcntl(bas, F_DUPFD_CLOEXEC, 512);
    ::close(bas);
    const sockaddr_in a = tcp_test::Bouclage(port);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    return fd;
  }
};

TEST_P(RemplacementDeDescripteur, LaNouvelleConnexionResteConnectee) {
  const CasRemplacement& cas = GetParam();
  const int a = ConnecterBrut(serveur->PortEcoute());
  const int b = ConnecterBrut(serveur->PortEcoute());
  ASSERT_TRUE(Attendre([&] { return connexions.size() == 2; }));
  std::vector<int> descripteurs;
  for (std::int32_t numero : {1, 2}) {
    ASSERT_TRUE(serveur->ChercherClient(numero));
    descripteurs.push_back(ClientCourant(serveur->TableClients()).Socket->Handle());
  }
  if (cas.parlerAvant) {
    const OctetsV trame = tcp_test::Trame(tcp_test::MessageBrut(CM_REQUETE_HTTP_VIDE, 0, 2, {}));
    for (int fd : {a, b}) ASSERT_EQ(::send(fd, trame.data(), trame.size(), MSG_NOSIGNAL), ssize_t(trame.size()));
  }
  int c = -1;
  if (cas.serveurFerme) {
    serveur->FermerClientNumero(1, MDA_Aucun, 0);
    serveur->FermerClientNumero(2, MDA_Aucun, 0);
    c = ConnecterBrut(serveur->PortEcoute());
  } else {
    ::close(a);
    ::close(b);
    c = ConnecterBrut(serveur->PortEcoute());
  }
  ASSERT_TRUE(Attendre([&] { return connexions.size() == 3 && NombreClients() == 1; }));
  ASSERT_TRUE(serveur->ChercherClient(3));
  const int repris = ClientCourant(serveur->TableClients()).Socket->Handle();
  EXPECT_NE(std::find(descripteurs.begin(), descripteurs.end(), repris), descripteurs.end())
      << "the case needs the new connection on a number just freed";
  // Whatever was still due about the closed ones has come by now.
  tcp_test::Tourner(boucle);
  EXPECT_TRUE(serveur->ChercherClient(3));
  EXPECT_EQ(pertes, (std::vector<std::int32_t>{1, 2}));
  // And the server still writes to it rather than closing it.
  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kMarque);
  ssize_t lus = -1;
  ASSERT_TRUE(Attendre([&] {
    std::uint8_t tampon[4096];
    lus = ::recv(c, tampon, sizeof tampon, MSG_DONTWAIT);
    return lus >= 0 || errno != EAGAIN;
  }));
  EXPECT_GT(lus, 0) << "the server closed the new connection";
  EXPECT_TRUE(serveur->ChercherClient(3));
  for (int fd : cas.serveurFerme ? std::vector<int>{a, b, c} : std::vector<int>{c}) ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(ServeurTcp, RemplacementDeDescripteur,
                         ::testing::Values(CasRemplacement{"PairsMuets", false, false},
                                           CasRemplacement{"PairsQuiParlentPuisFerment", true, false},
                                           CasRemplacement{"ServeurQuiFerme", false, true},
                                           CasRemplacement{"ServeurQuiFermeDesPairsQuiParlent", true, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A broadcast ciphers its frame under each connection's own key (the set-up
// of each connection's key is kept from frame to frame), and under its new
// key once a connection's key changed.
// A broadcast reaches the connections of its moment: what was found for the
// previous one is not taken again after a login, a logout, an arrival or a
// departure.
TEST_F(ServeurTcp, UneDiffusionAtteintLesConnexionsDuMomentApresChaqueChangement) {
  constexpr std::int32_t kDiffusion = 0x7FFF02;
  Pair& a = Connecter();
  const std::int32_t na = Dernier();
  Pair& b = Connecter();
  const std::int32_t nb = Dernier();
  // Each open peer's next mark arrives behind the broadcast.
  auto diffuser = [&](std::uint8_t n) {
    std::vector<std::size_t> marques;
    for (auto& p : pairs) marques.push_back(p->De(kMarque).size());
    serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireTous(), kDiffusion, 1, &n);
    serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kMarque);
    for (std::size_t k = 0; k < pairs.size(); ++k)
      if (!pairs[k]->ferme) ASSERT_TRUE(Attendre([&] { return pairs[k]->De(kMarque).size() > marques[k]; }));
  };
  auto recues = [](const Pair& p) {
    std::vector<int> r;
    for (const Recu& m : p.De(kDiffusion)) r.push_back(m.Donnees().at(0));
    return r;
  };
  Connecte(na);
  diffuser(1);
  diffuser(2);
  Connecte(nb);
  diffuser(3);
  Pair& c = Connecter();
  Connecte(Dernier());
  a.Fermer();
  a.ferme = true;
  ASSERT_TRUE(Attendre([&] { return std::count(pertes.begin(), pertes.end(), na) == 1; }));
  // From here on, every byte c receives is known.
  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kMarque);
  ASSERT_TRUE(Attendre([&] { return !c.De(kMarque).empty(); }));
  c.Oublier();
  diffuser(4);
  Connecte(nb, kEtatLoginConnecte);
  diffuser(5);
  EXPECT_EQ(recues(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(recues(b), (std::vector<int>{3, 4}));
  EXPECT_EQ(recues(c), (std::vector<int>{4, 5}));
  // The frames a kept list sends are byte for byte those of the messages,
  // in order, and nothing else.
  OctetsV attendus;
  for (std::uint8_t n : {4, 5}) {
    const OctetsV diffusion = tcp_test::Trame(tcp_test::MessageBrut(kDiffusion, 0, 1, {n}));
    const OctetsV marque = tcp_test::Trame(tcp_test::MessageBrut(kMarque, 0, 0, {}));
    attendus.insert(attendus.end(), diffusion.begin(), diffusion.end());
    attendus.insert(attendus.end(), marque.begin(), marque.end());
  }
  EXPECT_EQ(c.Octets(), attendus);
}

TEST_F(ServeurTcp, UneDiffusionChiffreeSuitLaCleDeChaqueConnexionEtSonChangement) {
  constexpr std::int32_t kDiffuse = 0x7FFF05;
  Pair& un = Connecter();
  const std::int32_t numeroUn = Dernier();
  Pair& deux = Connecter();
  const std::int32_t numeroDeux = Dernier();
  const auto chiffrer = [&](std::int32_t numero, const char* cle) {
    ASSERT_TRUE(serveur->ChercherClient(numero));
    TypeReglageCryptage envoi, reception;
    envoi.Mode = 2;
    envoi.DefinirCle(cle);
    serveur->EcrireReglagesCryptage(ClientCourant(serveur->TableClients()).Socket, envoi, reception);
  };
  // The codes of the ciphered frames received, each read under the key
  // given; 0 for a frame that does not decipher under it.
  const auto codes = [&](const Pair& p, const char* cle) {
    TypeReglageCryptage reglage;
    reglage.Mode = 2;
    reglage.DefinirCle(cle);
    std::vector<std::int32_t> r;
    const OctetsV& flux = p.Octets();
    for (std::size_t pos = 0; flux.size() - pos >= 6;) {
      const auto l = std::size_t(LirePetitBoutiste<std::int32_t>(flux.data() + pos + 2));
      if (flux.size() - pos - 6 < l) break;
      if (flux[pos + 1] == 2) {
        std::vector<std::uint8_t> interne;
        const bool lu = serveur->DechiffrerTrame(std::span<const std::uint8_t>(flux.data() + pos + 6, l), reglage, interne);
        const auto messages = lu ? tcp_test::Messages(interne) : std::vector<OctetsV>{};
        r.push_back(messages.size() == 1 ? tcp_test::CodeDe(messages[0]) : 0);
      }
      pos += 6 + l;
    }
    return r;
  };
  chiffrer(numeroUn, "cle de la connexion un");
  chiffrer(numeroDeux, "cle de la connexion deux");
  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kDiffuse, 2, "ab");
  ASSERT_TRUE(Attendre([&] { return codes(un, "cle de la connexion un").size() == 1 && codes(deux, "cle de la connexion deux").size() == 1; }));
  EXPECT_EQ(codes(un, "cle de la connexion un"), (std::vector<std::int32_t>{kDiffuse}));
  EXPECT_EQ(codes(deux, "cle de la connexion deux"), (std::vector<std::int32_t>{kDiffuse}));
  EXPECT_EQ(codes(deux, "cle de la connexion un"), (std::vector<std::int32_t>{0}));

  un.Oublier();
  deux.Oublier();
  chiffrer(numeroUn, "nouvelle cle de la connexion un");
  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kDiffuse, 2, "cd");
  ASSERT_TRUE(Attendre([&] { return codes(un, "x").size() == 1 && codes(deux, "x").size() == 1; }));
  EXPECT_EQ(codes(un, "nouvelle cle de la connexion un"), (std::vector<std::int32_t>{kDiffuse}));
  EXPECT_EQ(codes(deux, "cle de la connexion deux"), (std::vector<std::int32_t>{kDiffuse}));
}

// The settings, number and buffer read for a socket are those of the
// connection holding it at the time: switching between connections, after a
// change of its settings, after it left (nothing then), and when a new
// connection comes to the same socket.
TEST_F(ServeurTcp, LesReglagesLusSontCeuxDeLaConnexionQuiTientLaSocket) {
  Connecter();
  const std::int32_t numeroUn = Dernier();
  Pair& deux = Connecter();
  const std::int32_t numeroDeux = Dernier();
  const auto socketDe = [&](std::int32_t numero) {
    EXPECT_TRUE(serveur->ChercherClient(numero));
    return ClientCourant(serveur->TableClients()).Socket;
  };
  const auto chiffrer = [&](std::int32_t numero, const char* cle) {
    TypeReglageCryptage envoi, reception;
    envoi.Mode = 2;
    envoi.DefinirCle(cle);
    reception.Mode = 3;
    reception.DefinirCle(std::string(cle) + " en reception");
    serveur->EcrireReglagesCryptage(socketDe(numero), envoi, reception);
  };
  // The key read for the socket, with the connection's number: "" and 0 when
  // none holds it.
  const auto lu = [&](net::TSocketTcp* socket) {
    TypeReglageCryptage envoi, reception;
    TDonneesConnexion donnees;
    const bool trouve = serveur->LireReglagesCryptage(socket, envoi, reception);
    EXPECT_EQ(trouve, serveur->DonneesConnexion(socket, SensReception, donnees));
    if (!trouve) return std::pair<std::string, std::int32_t>{"", 0};
    EXPECT_EQ(donnees.Reglage.TexteCle(), reception.TexteCle());
    EXPECT_EQ(reception.TexteCle(), envoi.TexteCle() + " en reception");
    return std::pair<std::string, std::int32_t>{envoi.TexteCle(), donnees.Numero};
  };
  using Lu = std::pair<std::string, std::int32_t>;
  net::TSocketTcp* const un = socketDe(numeroUn);
  net::TSocketTcp* const sdeux = socketDe(numeroDeux);
  chiffrer(numeroUn, "un");
  chiffrer(numeroDeux, "deux");
  for (int tour = 0; tour < 2; ++tour) {
    EXPECT_EQ(lu(un), (Lu{"un", numeroUn}));
    EXPECT_EQ(lu(un), (Lu{"un", numeroUn}));
    EXPECT_EQ(lu(sdeux), (Lu{"deux", numeroDeux}));
  }
  chiffrer(numeroDeux, "deux encore");
  EXPECT_EQ(lu(sdeux), (Lu{"deux encore", numeroDeux}));

  deux.Fermer();
  ASSERT_TRUE(Attendre([&] { return NombreClients() == 1; }));
  Connecter();
  const std::int32_t numeroTrois = Dernier();
  net::TSocketTcp* const trois = socketDe(numeroTrois);
  chiffrer(numeroTrois, "trois");
  EXPECT_EQ(lu(trois), (Lu{"trois", numeroTrois}));
  if (trois != sdeux) EXPECT_EQ(lu(sdeux), (Lu{"", 0}));

  // The new connection's socket at the address the one that left had: its
  // record is rewritten to that address, then given back its own.
  EXPECT_EQ(lu(un), (Lu{"un", numeroUn}));
  ASSERT_TRUE(serveur->ChercherClient(numeroTrois));
  ClientCourant(serveur->TableClients()).Socket = sdeux;
  serveur->ModifierClientCourant(false);
  EXPECT_EQ(lu(sdeux), (Lu{"trois", numeroTrois}));
  EXPECT_EQ(lu(trois == sdeux ? un : trois), (trois == sdeux ? Lu{"un", numeroUn} : Lu{"", 0}));
  ASSERT_TRUE(serveur->ChercherClient(numeroTrois));
  ClientCourant(serveur->TableClients()).Socket = trois;
  serveur->ModifierClientCourant(false);
  if (trois != sdeux) EXPECT_EQ(lu(sdeux), (Lu{"", 0}));
  EXPECT_EQ(lu(trois), (Lu{"trois", numeroTrois}));
  EXPECT_EQ(lu(un), (Lu{"un", numeroUn}));
}

// A broadcast waits in each connection's buffer until the loop is about to
// wait; a connection that goes in that same pass (its record and socket
// freed by then) is left out, and the others still get every message once,
// in the order written.
TEST_F(ServeurTcp, UnePasseQuiFermeUneConnexionApresUneDiffusionLaLivreAuxAutresDansLOrdre) {
  constexpr std::int32_t kPremier = 0x7FFF03, kSecond = 0x7FFF04;
  Pair& partant = Connecter();
  const std::int32_t numeroPartant = Dernier();
  Pair& premier = Connecter();
  Pair& dernier = Connecter();
  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kPremier, 3, "abc");
  serveur->FermerClientNumero(numeroPartant, MDA_Aucun, 0);
  serveur->EnvoyerOrdre(TCommunicationTcpServeur::DestinataireToutesConnexions(), kSecond, 2, "de");
  ASSERT_TRUE(Attendre([&] { return partant.ferme && NombreClients() == 2; }));
  Synchroniser();
  for (Pair* p : {&premier, &dernier}) {
    ASSERT_EQ(p->De(kPremier).size(), 1u);
    ASSERT_EQ(p->De(kSecond).size(), 1u);
    EXPECT_EQ(p->De(kPremier)[0].Donnees(), OctetsV({'a', 'b', 'c'}));
    // The messages come in the order they were written.
    std::vector<std::int32_t> recus;
    for (const OctetsV& m : tcp_test::Messages(p->Octets()))
      if (const std::int32_t code = tcp_test::CodeDe(m); code == kPremier || code == kSecond || code == kMarque)
        recus.push_back(code);
    EXPECT_EQ(recus, (std::vector<std::int32_t>{kPremier, kSecond, kMarque}));
  }
  EXPECT_TRUE(partant.De(kSecond).empty());
}
