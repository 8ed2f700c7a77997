/*
 * Declares the keys of the client table and offers searches and walks over it. The searches write
 * their key over the record buffer at the start of the table and move the current position, after
 * which ClientCourant gives the record found. The walks built on Parcourir hand out copies and
 * leave the position alone, and code that must search without disturbing the caller pushes the
 * position and pops it again. No function here takes VerrouTableClients, so holding it is left to
 * the callers.
 */
#include "network/transport/TableClients.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "kernel/coding/Codage.h"
#include "network/transport/BufferDynamique.h"
#include "platform/rtl/Flux.h"

namespace {

void Segment(TypeTableXi table, std::int32_t index, std::int32_t segment, std::size_t decalage,
             std::int32_t valeur, RoutineComparaisonXi routine) {
  XiDefinirSegment(table, index, segment, table + decalage, valeur, routine);
}

// Walks the records in the order of a key from the given key record, and
// calls the visitor on a copy of each until it answers False. The cursor
// never moves.
template <class F>
void Parcourir(TypeTableXi table, std::int32_t index, const TypeClient& depart, F&& visiteur) {
  TypeParcoursXi parcours;
  XiInitialiserParcours(parcours, table, index, &depart);
  TypeClient client;
  while (XiLireSuivant(parcours, &client))
    if (!visiteur(parcours.Numero, client)) break;
}

TypeClient CleDepart() {
  TypeClient cle{};
  // The lowest number, so that a walk by number misses no record, negative numbers included, and a
  // key that ends with the number starts at the first record sharing its other fields.
  cle.IdentConnexion = INT_MIN;
  cle.IdentConnexionPorteuse = INT_MIN;
  return cle;
}

bool Chercher(TypeTableXi table, std::int32_t index, const TypeClient& cle) {
  std::memcpy(table, &cle, sizeof cle);
  return XiRechercher(table, index) > 0 && StatutXi == 1;
}

}  // namespace

std::mutex& VerrouTableClients() {
  static std::mutex verrou;
  return verrou;
}

void CreerTableClients(TypeTableXi& table) {
  // The 11 is the number of keys declared below, and the third argument of each XiDefinirIndex is
  // the number of its segments; a new key or segment has to change them too.
  XiCreerTable(table, -1, sizeof(TypeClient), 11);
  XiDefinirIndex(table, CLE_CLIENT_IDENT, 1, true);
  Segment(table, CLE_CLIENT_IDENT, 1, offsetof(TypeClient, IdentConnexion), 4, &ComparerEntiers);
  XiDefinirIndex(table, CLE_CLIENT_UTILISATEUR, 1, false);
  Segment(table, CLE_CLIENT_UTILISATEUR, 1, offsetof(TypeClient, CodeUtilisateur), 4, &ComparerChainesCourtes);
  XiDefinirIndex(table, CLE_CLIENT_INDICATEUR, 3, false);
  Segment(table, CLE_CLIENT_INDICATEUR, 1, offsetof(TypeClient, IndicateurConnexion), 1, &ComparerOctets);
  Segment(table, CLE_CLIENT_INDICATEUR, 2, offsetof(TypeClient, IdentConnexionPorteuse), 4, &ComparerEntiers);
  Segment(table, CLE_CLIENT_INDICATEUR, 3, offsetof(TypeClient, IdentConnexion), 4, &ComparerEntiers);
  XiDefinirIndex(table, CLE_CLIENT_SOCKET, 2, false);
  Segment(table, CLE_CLIENT_SOCKET, 1, offsetof(TypeClient, Socket), sizeof(net::TSocketTcp*), &ComparerMemoire);
  Segment(table, CLE_CLIENT_SOCKET, 2, offsetof(TypeClient, IdentConnexion), 4, &ComparerEntiers);
  XiDefinirIndex(table, CLE_CLIENT_ETENDU, 1, false);
  Segment(table, CLE_CLIENT_ETENDU, 1, offsetof(TypeClient, IdentEtendu), 4, &ComparerEntiers);
  XiDefinirIndex(table, CLE_CLIENT_PORTEUSE, 2, false);
  Segment(table, CLE_CLIENT_PORTEUSE, 1, offsetof(TypeClient, IdentConnexionPorteuse), 4, &ComparerEntiers);
  Segment(table, CLE_CLIENT_PORTEUSE, 2, offsetof(TypeClient, IdentConnexion), 4, &ComparerEntiers);
  XiDefinirIndex(table, CLE_CLIENT_ADRESSE, 1, false);
  Segment(table, CLE_CLIENT_ADRESSE, 1, offsetof(TypeClient, Adresse), sizeof(sockaddr_in), &ComparerMemoire);
  XiDefinirIndex(table, CLE_CLIENT_PROFIL, 2, false);
  Segment(table, CLE_CLIENT_PROFIL, 1, offsetof(TypeClient, GenreProcess), 1, &ComparerOctets);
  Segment(table, CLE_CLIENT_PROFIL, 2, offsetof(TypeClient, ProfilServeur), 4, &ComparerEntiers);
  // Flag first, login state second: UnConnecteAvec needs this order to find a logged-in holder
  // with one read. The CLE_CLIENT_VERROU key below has no state and makes it walk instead.
  XiDefinirIndex(table, CLE_CLIENT_EXCLUSIF, 2, false);
  Segment(table, CLE_CLIENT_EXCLUSIF, 1, offsetof(TypeClient, ModeExclusif), 1, &ComparerOctets);
  Segment(table, CLE_CLIENT_EXCLUSIF, 2, offsetof(TypeClient, EtatLogin), 1, &ComparerOctets);
  XiDefinirIndex(table, CLE_CLIENT_TRAITEMENT_LONG, 2, false);
  Segment(table, CLE_CLIENT_TRAITEMENT_LONG, 1, offsetof(TypeClient, TraitementLong), 1, &ComparerOctets);
  Segment(table, CLE_CLIENT_TRAITEMENT_LONG, 2, offsetof(TypeClient, EtatLogin), 1, &ComparerOctets);
  XiDefinirIndex(table, CLE_CLIENT_VERROU, 1, false);
  Segment(table, CLE_CLIENT_VERROU, 1, offsetof(TypeClient, VerrouModeExclusif), 1, &ComparerOctets);
}

void DetruireTableClients(TypeTableXi& table) {
  if (!table) return;
  std::vector<std::uint32_t> numeros;
  Parcourir(table, CLE_CLIENT_IDENT, CleDepart(), [&](std::uint32_t numero, const TypeClient&) {
    numeros.push_back(numero);
    return true;
  });
  for (std::uint32_t numero : numeros) {
    TypeClient client;
    if (!XiLireArticle(table, numero, &client)) continue;
    // Only the copy's pointers are cleared. The record in the table still holds the old ones, so
    // nothing may use them before the table is destroyed.
    LibererClient(client);
  }
  XiDetruireTable(table);
  table = nullptr;
}

void PreparerClient(TypeTableXi table) {
  TypeClient& client = ClientCourant(table);
  // Overwrites the pointers without freeing them, so a record that owns buffers must first go
  // through LibererClient.
  client = TypeClient{};
  client.EtatLogin = kEtatLoginInitial;
}

void LibererClient(TypeClient& client) {
  // The buffers are given back through their own Liberer, the passwords and streams are deleted,
  // and the timer is only forgotten. Clearing the pointers makes a second call on the same record
  // do nothing.
  if (client.BufferEnvoi) client.BufferEnvoi->Liberer();
  if (client.BufferReception) client.BufferReception->Liberer();
  delete client.MotDePasse;
  delete client.MotDePasseSecondaire;
  delete client.Reception.Stream;
  delete client.Emission.Stream;
  client.BufferEnvoi = client.BufferReception = nullptr;
  client.MotDePasse = client.MotDePasseSecondaire = nullptr;
  client.Reception.Stream = client.Emission.Stream = nullptr;
  client.Timer = nullptr;
}

bool ChercherClient(TypeTableXi table, std::int32_t numero) {
  TypeClient cle = CleDepart();
  cle.IdentConnexion = numero;
  return Chercher(table, CLE_CLIENT_IDENT, cle);
}

bool ChercherClientSocket(TypeTableXi table, const net::TSocketTcp* socket) {
  // The key goes on to the number: the first record of that socket is sought.
  TypeClient cle = CleDepart();
  cle.Socket = const_cast<net::TSocketTcp*>(socket);
  std::memcpy(table, &cle, sizeof cle);
  // The key's number is INT_MIN, so the search can land on a neighbour; the comparison below
  // rejects a record that belongs to another socket.
  if (XiRechercher(table, CLE_CLIENT_SOCKET) <= 0 || XiNumeroCourant(table) == 0) return false;
  return ClientCourant(table).Socket == socket;
}

bool ChercherClientAdresse(TypeTableXi table, const sockaddr_in& adresse) {
  TypeClient cle = CleDepart();
  cle.Adresse = adresse;
  // The whole sockaddr_in is compared byte for byte, family, port and padding included, so the
  // caller's address must be filled like the stored one.
  return Chercher(table, CLE_CLIENT_ADRESSE, cle) &&
         std::memcmp(&ClientCourant(table).Adresse, &adresse, sizeof adresse) == 0;
}

bool ChercherClientEtendu(TypeTableXi table, std::int32_t valeur) {
  TypeClient cle = CleDepart();
  cle.IdentEtendu = valeur;
  return Chercher(table, CLE_CLIENT_ETENDU, cle);
}

// Follows the carriers up to the connection that carries itself and leaves the position there.
// With 9 carried by 7 and 7 by itself, asking for 9 looks up 9, then 7, and answers True. A
// carrier absent from the table gives False.
bool ConnexionPhysique(TypeTableXi table, std::int32_t numero) {
  // A chain longer than the table cannot end: a loop is a missing end.
  std::uint32_t pas = XiNombreArticles(table) + 1;
  while (pas-- > 0) {
    if (!ChercherClient(table, numero)) return false;
    const TypeClient& client = ClientCourant(table);
    if (client.IdentConnexionPorteuse == client.IdentConnexion) return true;
    numero = client.IdentConnexionPorteuse;
  }
  return false;
}

namespace {

// Kinds 0, 1, 3 and 4 visit each self-carried connection except destinataire.Numero, and 1 and 4
// keep only login states below kEtatLoginConnecte. In kind 2 the number is the target instead: its
// physical connection is visited, once. Other kinds and a null table visit nobody.
template <class F>
void VisiterDestinataires(TypeTableXi table, const TypeInfosEchange& destinataire, F&& visiteur) {
  if (!table) return;
  switch (destinataire.Genre) {
    case 0:
    case 1:
    case 3:
    case 4: {
      const bool connectesSeulement = destinataire.Genre == 1 || destinataire.Genre == 4;
      Parcourir(table, CLE_CLIENT_IDENT, CleDepart(), [&](std::uint32_t numero, const TypeClient& client) {
        if (client.IdentConnexionPorteuse == client.IdentConnexion && client.IdentConnexion != destinataire.Numero &&
            (!connectesSeulement || client.EtatLogin < kEtatLoginConnecte))
          visiteur(numero, client);
        return true;
      });
      break;
    }
    case 2:
      XiEmpilerPosition(table);
      if (ConnexionPhysique(table, destinataire.Numero)) {
        // The copy and the record number are taken before the pop, so the caller's position is
        // back before the visitor runs.
        const TypeClient client = ClientCourant(table);
        const std::uint32_t numero = XiNumeroCourant(table);
        XiDepilerPosition(table);
        visiteur(numero, client);
        return;
      }
      XiDepilerPosition(table);
      break;
    default:
      break;
  }
}

}  // namespace

std::vector<std::uint32_t> ArticlesDestinataires(TypeTableXi table, const TypeInfosEchange& destinataire) {
  std::vector<std::uint32_t> numeros;
  VisiterDestinataires(table, destinataire,
                       [&](std::uint32_t numero, const TypeClient&) { numeros.push_back(numero); });
  return numeros;
}

void ParcourirDestinataires(TypeTableXi table, const TypeInfosEchange& destinataire,
                            const std::function<void(const TypeClient&)>& visiteur) {
  VisiterDestinataires(table, destinataire, [&](std::uint32_t, const TypeClient& client) { visiteur(client); });
}

std::vector<std::uint32_t> ArticlesPortes(TypeTableXi table, std::int32_t porteuse) {
  std::vector<std::uint32_t> numeros;
  // The walk starts at (porteuse, INT_MIN) and stops at the first other carrier. For porteuse 3
  // and connections 3, 7 and 9 carried by 3, it gives the table's record numbers of 7 and 9, since
  // 3 itself is left out.
  TypeClient cle = CleDepart();
  cle.IdentConnexionPorteuse = porteuse;
  Parcourir(table, CLE_CLIENT_PORTEUSE, cle, [&](std::uint32_t numero, const TypeClient& client) {
    if (client.IdentConnexionPorteuse != porteuse) return false;
    if (client.IdentConnexion != porteuse) numeros.push_back(numero);
    return true;
  });
  return numeros;
}

bool OrigineAdmise(TypeTableXi table, std::int32_t connexion, std::int32_t origine) {
  if (origine == 0 || origine == connexion) return true;
  XiEmpilerPosition(table);
  // Only a direct carrier counts: an origin carried through an intermediate connection is refused.
  // The pop below runs whether or not the search succeeds.
  const bool admise = ChercherClient(table, origine) && ClientCourant(table).IdentConnexionPorteuse == connexion;
  XiDepilerPosition(table);
  return admise;
}

namespace {

// The first record at or after the key record in the key's order: a copy of
// it, or nothing. The cursor never moves.
bool Premier(TypeTableXi table, std::int32_t index, const TypeClient& cle, TypeClient& premier) {
  bool trouve = false;
  Parcourir(table, index, cle, [&](std::uint32_t, const TypeClient& client) {
    premier = client;
    trouve = true;
    return false;
  });
  return trouve;
}

// The key that leads with the flag.
std::int32_t IndexDrapeau(bool TypeClient::*drapeau) {
  if (drapeau == &TypeClient::ModeExclusif) return CLE_CLIENT_EXCLUSIF;
  if (drapeau == &TypeClient::TraitementLong) return CLE_CLIENT_TRAITEMENT_LONG;
  // Any other flag is taken for the lock flag, so a new flag needs its own key and its own line
  // here.
  return CLE_CLIENT_VERROU;
}

}  // namespace

bool UnConnecteAvec(TypeTableXi table, bool TypeClient::*drapeau) {
  // In (flag, login state) order the first record from (true, 0) is the
  // holder with the lowest state, logged in if any holder is.
  const std::int32_t index = IndexDrapeau(drapeau);
  // This key holds no login state, so the first holder could be logged out while another is logged
  // in; the walk goes on until one record has both.
  if (index == CLE_CLIENT_VERROU) {
    bool trouve = false;
    Parcourir(table, CLE_CLIENT_IDENT, CleDepart(), [&](std::uint32_t, const TypeClient& client) {
      trouve = client.EtatLogin < kEtatLoginConnecte && client.*drapeau;
      return !trouve;
    });
    return trouve;
  }
  TypeClient cle = CleDepart();
  cle.*drapeau = true;
  cle.EtatLogin = 0;
  TypeClient premier;
  return Premier(table, index, cle, premier) && premier.*drapeau && premier.EtatLogin < kEtatLoginConnecte;
}

// Login state plays no part here, so the first record from the flag's true value is enough with
// each of the three keys.
bool UnClientAvec(TypeTableXi table, bool TypeClient::*drapeau) {
  TypeClient cle = CleDepart();
  cle.*drapeau = true;
  TypeClient premier;
  return Premier(table, IndexDrapeau(drapeau), cle, premier) && premier.*drapeau;
}

// Same walk and limits as ArticlesPortes: directly carried connections only, without porteuse
// itself, so the result equals the size of that list.
std::size_t NombrePortes(TypeTableXi table, std::int32_t porteuse) {
  std::size_t n = 0;
  TypeClient cle = CleDepart();
  cle.IdentConnexionPorteuse = porteuse;
  Parcourir(table, CLE_CLIENT_PORTEUSE, cle, [&](std::uint32_t, const TypeClient& client) {
    if (client.IdentConnexionPorteuse != porteuse) return false;
    if (client.IdentConnexion != porteuse) ++n;
    return true;
  });
  return n;
}
