// What a client session relays between its server and the connections of its
// partner server session: the server names each of those connections by the
// number it gave it (kept in the partner's record as IdentEtendu), and the
// partner by its own number.
#include <cstring>
#include <random>
#include <vector>

#include "kernel/objects/Formatter.h"
#include "network/transport/BlackListe.h"
#include "network/sessions/SvClient.h"
#include "network/transport/TraceSimple.h"
#include "platform/rtl/PetitBoutiste.h"

// Gives one null result for no partner, a partner of another class, an inactive TCP side or an
// absent client table, so callers test it once and then use TcpServeur() and TableClients()
// directly.
TSvServeur* TSvClient::ServeurPartenaire() const {
  auto* serveur = dynamic_cast<TSvServeur*>(Partenaire);
  return serveur && serveur->TcpActif() && serveur->TableClients() ? serveur : nullptr;
}

// True also means that ServeurPartenaire() is not null and that ClientCourant reads the record
// found; the relays below rely on both. The number 0 is refused before the search, so it never
// selects a record.
bool TSvClient::ChercherClientPartenaire(std::int32_t identServeur) {
  TSvServeur* serveur = ServeurPartenaire();
  return serveur && identServeur != 0 && serveur->TcpServeur()->ChercherClientEtendu(identServeur);
}

// Translates by lookup, and so moves the partner's current record as a side effect.
std::int32_t TSvClient::IdentPartenaire(std::int32_t identConnexion) {
  if (!ChercherClientPartenaire(identConnexion)) return 0;
  return ClientCourant(ServeurPartenaire()->TableClients()).IdentConnexion;
}

// Here numero is the partner's own number, hence ChercherClient and not the search by IdentEtendu,
// which can find this connection only once ident is stored.
void TSvClient::IdentRecuPartenaire(std::int32_t numero, std::int32_t ident) {
  TSvServeur* serveur = ServeurPartenaire();
  if (!serveur || !serveur->TcpServeur()->ChercherClient(numero)) return;
  ClientCourant(serveur->TableClients()).IdentEtendu = ident;
  serveur->TcpServeur()->ModifierClientCourant(false);
  serveur->ClientEtenduIdentifie(numero, std::uint32_t(ident));
}

void TSvClient::SurDesactivationTcpCS() {
  if (TSvServeur* serveur = ServeurPartenaire()) serveur->OublierIdentsEtendus();
  TSvClientServeur::SurDesactivationTcpCS();
}

void TSvClient::ReponseOrdreUtilisateurPartenaire(std::int32_t identConnexion, std::uint8_t resultat,
                                                  std::int32_t identifiant) {
  // A nonzero n proves the partner is active, so the pointer on the next line needs no test. An
  // answer for an unknown number is dropped.
  if (const std::int32_t n = IdentPartenaire(identConnexion)) {
    TCommunicationTcpServeur* tcp = ServeurPartenaire()->TcpServeur();
    tcp->RepondreOrdreUtilisateur(tcp->DestinataireClient(n), resultat, identifiant);
  }
}

void TSvClient::Signaler(const char* categorie, const TypeClient& client, bool echec) {
  TSvServeur* serveur = ServeurPartenaire();
  if (serveur && serveur->BlackListe()) serveur->BlackListe()->Signaler(categorie, TexteAdresse(client.Adresse), echec);
}

namespace {

// A connection that carries itself is direct; one carried by another connection came through a
// relay.
bool Directe(const TypeClient& client) { return client.IdentConnexionPorteuse == client.IdentConnexion; }

void RemplirAleatoire(std::uint8_t* octets, std::size_t n) {
  thread_local std::mt19937 generateur{std::random_device{}()};
  // Drawn as int because the standard does not allow an 8-bit type here; both bounds are included,
  // so the cast to a byte loses nothing.
  std::uniform_int_distribution<int> octet(0, 255);
  for (std::size_t i = 0; i < n; ++i) octets[i] = std::uint8_t(octet(generateur));
}

}  // namespace

// The caller must have checked the length: the status is read at offset 36, so taille has to be at
// least 37.
void TSvClient::RelayerIdentification(const TypeInfosEchange& origine, std::int32_t taille,
                                      const std::uint8_t* donnees) {
  if (!ChercherClientPartenaire(origine.Numero)) return;
  TSvServeur* serveur = ServeurPartenaire();
  TCommunicationTcpServeur* tcp = serveur->TcpServeur();
  TypeClient& courant = ClientCourant(serveur->TableClients());
  const std::uint8_t statut = donnees[kIdentificationStatut];
  if (statut == 0) {
    // Byte 0 is the length and the text follows it. The cap keeps the read within the first four
    // bytes: a length of 7 still takes 3 characters.
    courant.CodeUtilisateur = std::string_view(reinterpret_cast<const char*>(donnees + 1),
                                               std::min<std::size_t>(donnees[0], 3));
    tcp->ModifierClientCourant(false);
  }
  // A copy, so that the steps below do not depend on which record is current.
  const TypeClient client = courant;
  Signaler("Identification", client, statut != 0);
  std::vector<std::uint8_t> reponse(donnees, donnees + taille);
  // A relay needs the user's code; a direct client learns it from its own login.
  if (Directe(client)) std::memset(reponse.data(), 0, 4);
  tcp->EnvoyerOrdre(tcp->DestinataireClient(client.IdentConnexion), CM_REPONDRE_IDENTIFICATION, taille,
                    reponse.data());
}

// Reads the status at offset 0 and 16 key bytes from offset 33, so taille must be at least 49.
void TSvClient::RelayerAuthentification(const TypeInfosEchange& origine, std::int32_t taille,
                                        const std::uint8_t* donnees) {
  if (!ChercherClientPartenaire(origine.Numero)) return;
  TSvServeur* serveur = ServeurPartenaire();
  TCommunicationTcpServeur* tcp = serveur->TcpServeur();
  const TypeClient client = ClientCourant(serveur->TableClients());
  const std::uint8_t statut = donnees[0];
  constexpr std::size_t kLongueurCle = 16;
  // Only an accepted answer is stopped here; a refusal carries no key to use and is relayed
  // whatever the link's mode. Returning at this point sends the client nothing and leaves its
  // record unchanged.
  if (statut == 0 && TcpClient()->ReglageReception.Mode != 2) {
    // The session key came in plain: anyone on the way has it. It protects
    // nothing, so the client is not switched to it.
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClient(%x).SurRepondreAuthentification : clé reçue en clair (%d)"_cp,
                               {IdTrace(this), client.IdentConnexion}, 1);
    return;
  }
  Signaler("Authentification", client, statut != 0);
  std::vector<std::uint8_t> reponse(donnees, donnees + taille);
  const String cle(reinterpret_cast<const char*>(donnees + kAuthentificationCleClaire), kLongueurCle);
  // Only a relay, itself behind a ciphered link, is given the key in plain.
  if (statut != 0 || Directe(client))
    RemplirAleatoire(reponse.data() + kAuthentificationCleClaire, kLongueurCle);
  // Must go out before the modes change below: the client needs this answer to obtain the key, so
  // it cannot already be ciphered with it.
  tcp->EnvoyerOrdre(tcp->DestinataireClient(client.IdentConnexion), CM_REPONDRE_AUTHENTIFICATION, taille,
                    reponse.data());
  // The record is searched again after the sending, and a client no longer found is left alone.
  if (statut != 0 || !tcp->ChercherClient(client.IdentConnexion)) return;
  TypeClient& courant = ClientCourant(serveur->TableClients());
  courant.CryptageEnvoi.Mode = 2;
  courant.CryptageEnvoi.DefinirCle(cle);
  // Copied after the mode and key are set, so both directions get the same pair.
  courant.CryptageReception = courant.CryptageEnvoi;
  tcp->ModifierClientCourant(false);
}

void TSvClient::RelayerLogin(const TypeInfosEchange& origine, std::uint8_t statut, std::uint8_t resultat) {
  if (!ChercherClientPartenaire(origine.Numero)) return;
  TSvServeur* serveur = ServeurPartenaire();
  TCommunicationTcpServeur* tcp = serveur->TcpServeur();
  const std::int32_t n = ClientCourant(serveur->TableClients()).IdentConnexion;
  // Answers first, using the saved number, then finds the record again to store the state.
  tcp->RepondreLogin(n, statut, resultat);
  if (!tcp->ChercherClient(n)) return;
  ClientCourant(serveur->TableClients()).EtatLogin = statut;
  // Passes true only for a status below DemandeModif, unlike the other relay steps, which pass
  // false.
  tcp->ModifierClientCourant(statut < DemandeModif);
}
