/*
 * Plays the controller's half of a session through message handlers that share one state per
 * connection number. Identification finds the account and keeps a challenge; authentication checks
 * the answer against it and creates the session key; login then depends on the flag authentication
 * set. Tests steer the answers through the public accounts and login results, and read back what
 * the handlers recorded. The object does not activate its transport itself, so its owner does that
 * once the settings are in place.
 */
#pragma once
// A stand-in for the controller, stood up by a test on loopback: it numbers
// each connection, checks the identification and authentication challenges
// against its accounts, hands out session keys, answers logins and sends
// its users base. The client session tests and the server program's tests
// share it.
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "network/transport/CommunicationTcpServeur.h"
#include "network/transport/CryptageClientServeur.h"
#include "network/SupportTcp.h"
#include "network/sessions/SvClient.h"
#include "network/sessions/SvServeur.h"
#include "network/users/FormesUtilisateurs.h"
#include "network/transport/ReglagesBaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/PetitBoutiste.h"

namespace tcp_test {

struct Compte {
  String code, login, motDePasse, motDePasse2;
};

// An empty password is replaced by the configured marker before the key is derived, so both ends
// must use the same marker. The accounts below leave the second password empty and take this path.
inline String Cle(const Compte& c) {
  const String& vide = ReglagesBaseUtilisateurs().MarqueurMotDePasseVide;
  return CleAuthentification(c.code, c.motDePasse.empty() ? vide : c.motDePasse, c.login,
                             c.motDePasse2.empty() ? vide : c.motDePasse2);
}

// The fixed seed makes runs repeatable, but the generator is shared and moves on with each call:
// the bytes obtained depend on how many were drawn before.
inline OctetsV Aleatoires(std::size_t n) {
  static std::mt19937 g{12345};
  OctetsV o(n);
  for (auto& x : o) x = std::uint8_t(g());
  return o;
}

// The controller's side of the road, stood up by the test on loopback: it
// numbers each connection, checks the challenges against its accounts,
// hands out session keys, answers logins and sends its users base.
class ControleurEssai {
 public:
  // The callbacks and handlers keep a pointer to this object, so it must stay at the same address
  // while the transport can call them.
  explicit ControleurEssai(TBoucleMessages& boucle) : tcp(nullptr, &boucle) {
    tcp.AdresseLocale = "127.0.0.1";
    // Port 0 lets the system pick a free port, so tests can run side by side; the real port is
    // known once listening.
    tcp.PortLocal = "0";
    tcp.RemplirHostServeur = {[](void*, TypeEnvoiHostServeur& h) { h.Version = TypeVersion::De("", 6, 0, 7); },
                              nullptr};
    tcp.SurConnexion = {[](void* d, TCommunicationTcp*, std::int32_t n, std::int32_t) {
                          static_cast<ControleurEssai*>(d)->tcp.EnvoyerIdentConnexion(n, 0, n);
                        },
                        this};
    // A connection relayed by a server: that server learns its number here.
    tcp.SurCommunicationPrete = {[](void* d, TCommunicationTcp*, std::int32_t valeur, std::int32_t numero) {
                                   // Zero needs no answer here, since a direct connection is
                                   // numbered in SurConnexion. A nonzero value is passed back
                                   // beside the new number, where the direct case sends 0.
                                   if (valeur != 0)
                                     static_cast<ControleurEssai*>(d)->tcp.EnvoyerIdentConnexion(numero, valeur,
                                                                                                  numero);
                                 },
                                 this};
    using C = ControleurEssai;
    // The last two arguments are the payload's size limits. Login, ModificationProfil and
    // Suppression read fixed offsets without testing the size, so their limits must change
    // together with what they read.
    tcp.EnregistrerMessage(CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION",
                           Methode<&C::Identification>(), this, 0, 500);
    tcp.EnregistrerMessage(CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION",
                           Methode<&C::Authentification>(), this, 0, 800);
    tcp.EnregistrerMessage(CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", Methode<&C::Login>(), this, 8, 8);
    tcp.EnregistrerMessage(CM_DEMANDER_INFOS_UTILISATEURS, "CM_DEMANDER_INFOS_UTILISATEURS", Methode<&C::Infos>(),
                           this, 0, 0);
    // A server's profile sent back (in use, in service): recorded and granted.
    tcp.EnregistrerMessage(CM_MODIFIER_PROFIL_SRV, "CM_MODIFIER_PROFIL_SRV", Methode<&C::ModificationProfil>(), this,
                           kTailleProfilServeur, kTailleProfilServeur);
    tcp.EnregistrerMessage(CM_SUPPRIMER_UTILISATEUR, "CM_SUPPRIMER_UTILISATEUR", Methode<&C::Suppression>(), this, 4,
                           4);
  }

  // The request does not say who is calling: every account's key is tried, and one that deciphers
  // the payload to exactly 16 bytes identifies the account. The loop runs to the end, so if
  // several fit, the last wins.
  bool Identification(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                      const std::uint8_t* donnees, std::int32_t) {
    ++identifications;
    Etat& etat = etats[origine.Numero];
    // Identifying again starts afresh: the earlier account, challenge and authenticated flag are
    // dropped.
    etat = Etat{};
    for (std::size_t i = 0; i < comptes.size(); ++i) {
      TClassCryptageClientServeur c;
      c.Cle = CleIdentification(comptes[i].code, comptes[i].login);
      OctetsV positions;
      if (c.Dechiffrer({donnees, std::size_t(taille)}, positions) && positions.size() == 16) {
        etat.compte = int(i);
        std::memcpy(etat.positions.data(), positions.data(), 16);
      }
    }
    OctetsV r(37, 0);
    if (etat.compte < 0) {
      r[kIdentificationStatut] = LoginInconnu;
      r.resize(41, 0);
    } else {
      const Compte& compte = comptes[std::size_t(etat.compte)];
      // The code travels as a length then its characters: "ADM" gives 3, 'A', 'D', 'M'. It must
      // end before the extended identifier, which is written next and would overwrite it.
      r[0] = std::uint8_t(compte.code.size());
      std::memcpy(r.data() + 1, compte.code.data(), compte.code.size());
      EcrirePetitBoutiste<std::int32_t>(r.data() + kIdentificationIdentEtendu, 77);
      // Kept in clear for Authentification to compare, but sent enciphered with the account's key,
      // so the client needs the right passwords to read it.
      const OctetsV defi = Aleatoires(16);
      std::memcpy(etat.defi.data(), defi.data(), 16);
      TClassCryptageClientServeur c;
      c.Cle = Cle(compte);
      const OctetsV bloc = c.Chiffrer(defi);
      r.insert(r.end(), bloc.begin(), bloc.end());
      r.resize(r.size() + 2, 0);
    }
    tcp.EnvoyerOrdre(tcp.DestinataireClient(origine.Numero), CM_REPONDRE_IDENTIFICATION, std::int32_t(r.size()),
                     r.data());
    return true;
  }

  // Without a successful identification the account index is still -1, even for an entry just
  // created by the lookup, and the answer is a refusal.
  bool Authentification(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t) {
    Etat& etat = etats[origine.Numero];
    bool bon = false;
    if (etat.compte >= 0) {
      TClassCryptageClientServeur c;
      c.Cle = Cle(comptes[std::size_t(etat.compte)]);
      OctetsV clair;
      if (c.Dechiffrer({donnees, std::size_t(taille)}, clair) && clair.size() == 48) {
        bon = true;
        // The positions received at identification say where each challenge byte must sit in the
        // answer. The mask keeps the index within 0 to 31: a position of 37 becomes 5, so clair[5]
        // must equal that challenge byte. Bytes 32 to 47 are not compared.
        for (std::size_t i = 0; i < 16; ++i) bon = bon && clair[etat.positions[i] & 31] == etat.defi[i];
      }
    }
    // Sized to end where the enciphered key begins, so the block can simply be appended.
    OctetsV r(kAuthentificationCle, 0);
    if (!bon) {
      r[0] = MotDePasseIncorrect;
      r.resize(59, 0);
      tcp.EnvoyerOrdre(tcp.DestinataireClient(origine.Numero), CM_REPONDRE_AUTHENTIFICATION, std::int32_t(r.size()),
                       r.data());
      return true;
    }
    etat.authentifie = true;
    // One field serves the whole controller: it holds the key of the latest successful
    // authentication, whichever connection that was.
    cleSession = Aleatoires(16);
    std::memcpy(r.data() + kAuthentificationCleClaire, cleSession.data(), 16);
    TClassCryptageClientServeur c;
    c.Cle = Cle(comptes[std::size_t(etat.compte)]);
    const OctetsV bloc = c.Chiffrer(cleSession);
    EcrirePetitBoutiste<std::int32_t>(r.data() + kAuthentificationLongueurCle, std::int32_t(bloc.size()));
    r.insert(r.end(), bloc.begin(), bloc.end());
    tcp.EnvoyerOrdre(tcp.DestinataireClient(origine.Numero), CM_REPONDRE_AUTHENTIFICATION, std::int32_t(r.size()),
                     r.data());
    // A direct connection is ciphered from here on; a relayed one travels
    // inside its relay's link.
    if (tcp.ChercherClient(origine.Numero) && ClientCourant(tcp.TableClients()).Socket) {
      TypeClient& client = ClientCourant(tcp.TableClients());
      client.CryptageEnvoi.Mode = 2;
      client.CryptageEnvoi.DefinirCle(String(cleSession.begin(), cleSession.end()));
      client.CryptageReception = client.CryptageEnvoi;
      tcp.ModifierClientCourant(false);
    }
    return true;
  }

  bool Login(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t, const std::uint8_t* donnees,
             std::int32_t) {
    // Recorded before the check, so refused logins appear too. Bytes 0A 00 00 00 followed by a
    // status give profile 10 and that status.
    logins.push_back({LirePetitBoutiste<std::int32_t>(donnees), donnees[4]});
    if (etats[origine.Numero].authentifie) {
      // Kept in the record, as a controller does: a server connection logged
      // in may ask numbers for the clients it carries.
      if (tcp.ChercherClient(origine.Numero)) {
        // The status granted is the one the test configured, not the one the client asked for.
        ClientCourant(tcp.TableClients()).EtatLogin = statutLogin;
        tcp.ModifierClientCourant(false);
      }
      tcp.RepondreLogin(origine.Numero, statutLogin, resultatLogin);
    } else
      tcp.RepondreLogin(origine.Numero, NonAutorise, MotDePasseIncorrect);
    return true;
  }

  // Group Admin (20), users ADM (2, password "adm") and MOD (3), ADM
  // administrator of profile 10.
  bool Infos(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t, const std::uint8_t*, std::int32_t) {
    // Group and users go out before the assignment that refers to them by number, and the end
    // marker closes the sequence.
    ++demandesInfos;
    const TypeInfosEchange d = tcp.DestinataireClient(origine.Numero);
    TypeGroupeUtilisateurs g;
    InitialiserGroupeUtilisateurs(g);
    g.Numero = 20;
    g.Nom = "Admin";
    g.Genre = GU_Administration;
    TSerializationTypeGroupeUtilisateursCrypte fg;
    GroupeEnFormeCryptee(g, fg);
    TFormatterGroupeUtilisateursCrypte eg;
    fg.Ecrire(eg);
    tcp.EnvoyerGroupeUtilisateurs(d, eg.Octets());
    for (auto [numero, code, motDePasse] : {std::tuple{2, "ADM", "adm"}, std::tuple{3, "MOD", "mod"}}) {
      TypeUtilisateur u;
      InitialiserUtilisateur(u);
      u.Numero = numero;
      u.Code = code;
      // Gives "ADMlogin" and "MODlogin", matching the default accounts; keep codes, logins and
      // passwords in step with that list.
      u.Login = String(code) + "login";
      u.AdministrateurPotentiel = 1;
      TSerializationTypeUtilisateurCrypte fu;
      UtilisateurEnFormeCryptee(u, fu);
      // Set on the enciphered form, since u is given no password here.
      fu.MotDePasse.SetCode(TMotDePasse(motDePasse).Code());
      TFormatterUtilisateur eu;
      fu.Ecrire(eu);
      tcp.EnvoyerUtilisateur(d, eu.Octets());
    }
    TypeAffectationUtilisateur a;
    InitialiserAffectation(a);
    a.Numero = 100;
    a.ProfilServeur = 10;
    a.GroupeUtilisateurs = 20;
    a.Utilisateur = 2;
    // The structure's raw memory is the message, so its size must equal kTailleAffectation, the
    // span's fixed length.
    tcp.EnvoyerAffectation(d, std::span<const std::uint8_t, kTailleAffectation>(
                                  reinterpret_cast<const std::uint8_t*>(&a), sizeof a));
    tcp.TerminerEnvoiInfosUtilisateurs(d);
    return true;
  }

  bool Suppression(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t, const std::uint8_t* donnees,
                   std::int32_t) {
    // Recorded without a reply: a test checks the list, not an answer.
    suppressions.push_back({origine.Numero, LirePetitBoutiste<std::int32_t>(donnees)});
    return true;
  }

  bool ModificationProfil(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                          const std::uint8_t* donnees, std::int32_t) {
    TypeProfilServeur p;
    // Copied rather than cast, as the received bytes carry no alignment guarantee.
    std::memcpy(&p, donnees, sizeof p);
    profilsModifies.push_back(p);
    tcp.RepondreOrdreUtilisateur(tcp.DestinataireClient(origine.Numero), 1, p.Numero);
    return true;
  }

  void Envoyer(std::int32_t n, std::int32_t code, const OctetsV& donnees) {
    tcp.EnvoyerOrdre(tcp.DestinataireClient(n), code, std::int32_t(donnees.size()), donnees.data());
  }
  // Points to the table's current record, or null for an unknown number. Use it before the next
  // lookup, which may make another record current.
  const TypeClient* Client(std::int32_t n) {
    return tcp.ChercherClient(n) ? &ClientCourant(tcp.TableClients()) : nullptr;
  }

  struct Etat {
    // Index into comptes, or -1 when unidentified; reordering the accounts between identification
    // and authentication would point it at another one.
    int compte = -1;
    std::array<std::uint8_t, 16> positions{}, defi{};
    bool authentifie = false;
  };
  TCommunicationTcpServeur tcp;
  std::vector<Compte> comptes = {{"ADM", "ADMlogin", "adm", ""}, {"MOD", "MODlogin", "mod", ""}};
  std::map<std::int32_t, Etat> etats;
  // Answer given to authenticated logins; change it before the login a test wants refused or
  // limited.
  std::uint8_t statutLogin = AutoriseModif, resultatLogin = LoginOk;
  int identifications = 0, demandesInfos = 0;
  // The profiles the server sent back, in order.
  std::vector<TypeProfilServeur> profilsModifies;
  std::vector<std::pair<std::int32_t, std::uint8_t>> logins;  // profile, status asked
  // Connection that asked, then the user number to delete.
  std::vector<std::pair<std::int32_t, std::int32_t>> suppressions;
  OctetsV cleSession;
};

}  // namespace tcp_test
