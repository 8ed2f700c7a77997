// Whole message sequences from one peer against a server session, before and
// after login: each input opens a connection to a server that decides logins
// from its own users base (the input's layout is in Session.h), sends its
// messages as frames into the connection's receive buffer and has the
// transport read them as a read event would, then closes the connection. No
// peer is on the other end: the connection's socket was never connected, so
// what the session answers is dropped, and the frames reach the handlers
// through the same road as a socket's bytes (the receive bounds, the shares
// per pass, the black-list and the message table).
// After each input: a relay never carries more clients than its bound; once
// the connection is gone, no record is left (neither its own nor one of the
// clients it carried), no byte is held for an unfinished frame, and with no
// client left neither exclusive use nor its lock stays on.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun.h"
#include "Reseau.h"
#include "Session.h"
#include "database/TableXi.h"
#include "kernel/coding/Codage.h"
#include "network/sessions/SvServeur.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/net/SocketTcp.h"
#include "support/EnregistrementsUtilisateurs.h"

namespace {

using essai_utilisateurs::Affectation;
using essai_utilisateurs::Groupe;
using essai_utilisateurs::Utilisateur;

constexpr std::int32_t kProfil = 10;
// The user of each login state of the selector (none for 0).
constexpr const char* kCodes[] = {"", "CON", "MOD", "ADM"};

struct Environnement {
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  TBaseUtilisateurs base;
  std::unique_ptr<TSvServeurDonnees> serveur;

  Environnement() {
    DefinirBoucleCourante(&boucle);
    bool ok = base.InsererGroupeUtilisateurs(Groupe(20, "Admin", GU_Administration)) &&
              base.InsererGroupeUtilisateurs(Groupe(21, "Modif", GU_Modification)) &&
              base.InsererGroupeUtilisateurs(Groupe(22, "Consult", GU_Consultation)) &&
              base.InsererProfilServeur(essai_utilisateurs::Profil(kProfil, "Lycee", "0"));
    const String code = TMotDePasse("secret").Code();
    ok = ok && base.InsererUtilisateur(Utilisateur(2, "ADM", "adm", true), code) &&
         base.InsererUtilisateur(Utilisateur(3, "MOD", "mod", true), code) &&
         base.InsererUtilisateur(Utilisateur(4, "CON", "con", true), code) &&
         base.InsererAffectation(Affectation(100, kProfil, 20, 2)) &&
         base.InsererAffectation(Affectation(101, kProfil, 21, 3)) &&
         base.InsererAffectation(Affectation(102, kProfil, 22, 4));
    if (!ok) fuzz::Echec("the users base of the fixture was not made");
    serveur = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    serveur->UdpVoulu = false;
    serveur->IdentProfil = kProfil;
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    serveur->DefinirBaseLocale(&base);
    // Exclusive use for a user who may change the base, as the program rules.
    serveur->SurAutoriserModeExclusif = [](const TypeClient& c) { return c.EtatLogin == AutoriseModif; };
    // The table of clients is made by the activation, which also listens on
    // an ephemeral loopback port that nothing connects to.
    serveur->Activer();
    if (!serveur->TcpActif()) fuzz::Echec("the server session did not start");
  }
};

// Handles what the loop holds: the shares left, the messages the handlers
// posted. Bounded: a handler that posts at every turn is a fault of its own.
void Pomper(TBoucleMessages& boucle) {
  for (int tour = 0; tour < 1000; ++tour)
    if (boucle.TraiterMessages() == 0) return;
  fuzz::Echec("the loop never came to rest");
}

// The connection's state before its first frame, as the selector gives it.
void Preparer(TCommunicationTcpServeur& tcp, std::int32_t numero, std::uint8_t selecteur) {
  if (!tcp.ChercherClient(numero)) return;
  TypeClient& client = ClientCourant(tcp.TableClients());
  client.GenreProcess = (selecteur & session_fuzz::kServeur) ? GP_Serveur : GP_Client;
  const std::uint8_t etat = selecteur & session_fuzz::kEtatLogin;
  if (etat != 0) {
    client.EtatLogin = etat == 1 ? AutoriseConsult : AutoriseModif;
    client.CodeUtilisateur = std::string_view(kCodes[etat]);
    client.ProfilServeur = kProfil;
  }
  if (selecteur & session_fuzz::kChiffre) {
    TypeReglageCryptage chiffre;
    chiffre.Mode = 2;
    chiffre.DefinirCle("cle " + std::to_string(numero));
    client.CryptageEnvoi = chiffre;
    client.CryptageReception = chiffre;
  }
  tcp.ModifierClientCourant(false);
}

// The connection's frame for the message, under its receive setting now;
// false when the connection is gone.
bool Trame(TCommunicationTcpServeur& tcp, std::int32_t numero, std::int32_t code,
           std::span<const std::uint8_t> donnees, std::vector<std::uint8_t>& trame) {
  if (!tcp.ChercherClient(numero)) return false;
  const TypeReglageCryptage reception = ClientCourant(tcp.TableClients()).CryptageReception;
  const auto message = TCommunicationIp::ConstruireMessage({numero, 0}, code, donnees);
  trame.clear();
  if (!tcp.ConstruireTrame(message, trame)) return false;
  if (reception.Mode == 2 && !tcp.ChiffrerTrame(trame, reception)) return false;
  return true;
}

// Appends to the connection's receive buffer; false when the connection is gone.
bool Recevoir(TCommunicationTcpServeur& tcp, std::int32_t numero, const std::vector<std::uint8_t>& trame,
              std::int64_t maintenant) {
  if (!tcp.ChercherClient(numero)) return false;
  TBufferDynamique* buffer = ClientCourant(tcp.TableClients()).BufferReception;
  if (!buffer) return false;
  buffer->Ajouter(trame.data(), trame.size());
  buffer->DerniereCroissance = maintenant;
  return true;
}

// The socket of the numbered connection, or null once it is gone.
net::TSocketTcp* Socket(TCommunicationTcpServeur& tcp, std::int32_t numero) {
  return tcp.ChercherClient(numero) ? ClientCourant(tcp.TableClients()).Socket : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerReseau();
  static Environnement* const e = new Environnement;
  if (taille < 1) return 0;
  TCommunicationTcpServeur& tcp = *e->serveur->TcpServeur();
  // A second later than the last input: the connection limiter counts per
  // second, and every input is a new connection.
  e->horloge.Avancer(1000);
  Pomper(e->boucle);

  const std::uint8_t selecteur = donnees[0];
  auto* socket = new net::TSocketTcp(e->boucle);
  tcp.ConnexionSocket(socket);  // the record owns the socket from here
  if (!tcp.ChercherClientSocket(socket)) return 0;
  const std::int32_t numero = ClientCourant(tcp.TableClients()).IdentConnexion;
  Preparer(tcp, numero, selecteur);
  Pomper(e->boucle);

  std::vector<std::uint8_t> trame;
  std::size_t pos = 1;
  while (pos < taille) {
    std::uint8_t entete[6] = {};
    const std::size_t e6 = std::min<std::size_t>(6, taille - pos);
    std::memcpy(entete, donnees + pos, e6);
    pos += e6;
    const std::int32_t code = std::int32_t(std::uint32_t(entete[0]) | std::uint32_t(entete[1]) << 8 |
                                           std::uint32_t(entete[2]) << 16 | std::uint32_t(entete[3]) << 24);
    const std::size_t n = std::min<std::size_t>(std::size_t(entete[4]) | std::size_t(entete[5]) << 8, taille - pos);
    const std::span<const std::uint8_t> message(donnees + pos, n);
    pos += n;
    if (!Trame(tcp, numero, code, message, trame) || !Recevoir(tcp, numero, trame, e->horloge.Maintenant())) break;
    if (!(selecteur & session_fuzz::kUneLecture)) {
      if (net::TSocketTcp* s = Socket(tcp, numero)) tcp.LectureSocket(*s);
      Pomper(e->boucle);
    }
    if (tcp.ChercherClient(numero) && NombrePortes(tcp.TableClients(), numero) > tcp.RelayesMaximum)
      fuzz::Echec("a relay carries more clients than its bound");
  }
  if (net::TSocketTcp* s = Socket(tcp, numero)) tcp.LectureSocket(*s);
  Pomper(e->boucle);

  // The peer leaves, as a socket's end would tell.
  if (net::TSocketTcp* s = Socket(tcp, numero)) tcp.DeconnexionSocket(s);
  Pomper(e->boucle);
  if (XiNombreArticles(tcp.TableClients()) != 0) fuzz::Echec("a record outlived the connection");
  if (tcp.OctetsRetenus() != 0) fuzz::Echec("bytes of unfinished frames held with no connection");
  if (tcp.ModeExclusif || tcp.VerrouModeExclusif) fuzz::Echec("exclusive use stayed on with no client");
  fuzz::Ramasser();
  return 0;
}
