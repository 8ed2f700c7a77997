/*
 * Passes edits of the users base to the controller and applies the change orders that come back.
 * The request methods build a payload, as a raw record, a coded form or a bare number, and funnel
 * it through Demander, so they share one connection test. Much of the code works on the current
 * record of a table in base_: a search moves it, and the deletion requests and ProfilServeurLocal
 * act on whatever record the caller left current. The order handler, the profile lookups and the
 * preparation of a modified profile therefore declare a TPositionSauvee before they search.
 */
#include "network/users/ClientBaseUtilisateurs.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/IPAddress.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/net/SocketTcp.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/PetitBoutiste.h"
#include "platform/rtl/Programme.h"

namespace {

// Takes the address as sin_addr.s_addr holds it, in network byte order. Machine[1] of a profile is
// compared with the same addresses, so it is in that order too.
bool EstBouclage(std::uint32_t adresse) { return TIPAddress(adresse).EstBouclage(); }

// The holder is built on first use, so it does not depend on the order of static initialisation.
// It stays null until CreerClientBaseUtilisateurs fills it.
std::unique_ptr<TClientBaseUtilisateurs>& ClientDuProcessus() {
  static std::unique_ptr<TClientBaseUtilisateurs> client;
  return client;
}

}  // namespace

TMachineLocale TMachineLocale::Systeme() {
  TMachineLocale m;
  // A failed interface query gives an empty list, the same as a machine without a usable address;
  // the users of the list handle both as "no address".
  m.AdressesIPv4 = [] {
    std::vector<std::uint32_t> adresses;
    ifaddrs* liste = nullptr;
    if (getifaddrs(&liste) != 0) return adresses;
    for (ifaddrs* i = liste; i; i = i->ifa_next) {
      // An interface can be listed without any address, so the pointer is tested before the family
      // is read.
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
      sockaddr_in a;
      // Copied rather than read through a cast pointer, which keeps clear of alignment and
      // aliasing rules.
      std::memcpy(&a, i->ifa_addr, sizeof a);
      if (!EstBouclage(a.sin_addr.s_addr)) adresses.push_back(a.sin_addr.s_addr);
    }
    // The addresses were copied by value, so the whole list can go once the loop ends.
    freeifaddrs(liste);
    return adresses;
  };
  m.NomHote = [] { return NomHoteLocal(); };
  return m;
}

TClientBaseUtilisateurs* ClientBaseUtilisateursProcessus() { return ClientDuProcessus().get(); }

void CreerClientBaseUtilisateurs() {
  // Without a process base nothing is created. The client keeps a reference to the base, and a
  // second call replaces the client with a fresh one whose controller connection and change
  // callback must be set again.
  if (TBaseUtilisateurs* base = BaseUtilisateursProcessus())
    ClientDuProcessus() = std::make_unique<TClientBaseUtilisateurs>(*base);
}

void LibererClientBaseUtilisateurs() { ClientDuProcessus().reset(); }

TClientBaseUtilisateurs::TClientBaseUtilisateurs(TBaseUtilisateurs& base, TMachineLocale machine)
    : base_(base), machine_(std::move(machine)) {}

// Tested anew at each request, because the connection may drop between two calls; never registered
// and disconnected both give null.
IControleurBaseUtilisateurs* TClientBaseUtilisateurs::ClientControleurConnecte() {
  return client_ && client_->ControleurConnecte() ? client_ : nullptr;
}

// ---------------------------------------------------------------------------
// Requests

bool TClientBaseUtilisateurs::Demander(std::int32_t code, std::span<const std::uint8_t> donnees,
                                       std::int32_t* numero) {
  // With no connection, `numero` is left as the caller set it, which is why the creations read it
  // only after success.
  IControleurBaseUtilisateurs* client = ClientControleurConnecte();
  return client && client->DemanderControleur(code, donnees, numero);
}

// The payload is exactly four bytes, lowest first: number 258 travels as 02 01 00 00.
bool TClientBaseUtilisateurs::DemanderNumero(std::int32_t code, std::int32_t numero) {
  std::uint8_t d[4];
  EcrirePetitBoutiste<std::int32_t>(d, numero);
  return Demander(code, d);
}

bool TClientBaseUtilisateurs::CreerUtilisateur(const String& code) {
  // Zeroed before the assignment, so that a short code leaves no uninitialised bytes in the
  // fixed-size record that is sent.
  TypeCodeUtilisateur c{};
  c = code;
  std::int32_t numero = 0;
  if (!Demander(CM_CREER_UTILISATEUR, OctetsArticle(c), &numero)) return false;
  // The search only positions the table. Its result is not looked at: True means that the
  // controller accepted the creation.
  base_.ChercherUtilisateur(numero);
  return true;
}

bool TClientBaseUtilisateurs::ModifierUtilisateur(const TypeUtilisateur& utilisateur, const TMotDePasse* motDePasse) {
  return Demander(CM_MODIFIER_UTILISATEUR, OctetsFormeCryptee(utilisateur, motDePasse));
}

bool TClientBaseUtilisateurs::SupprimerUtilisateur() {
  // Zero means that no record is current, so UtilisateurCourant must not be read. This value
  // serves only as the test; what is sent is the Numero field of the record.
  if (XiNumeroCourant(base_.TableUtilisateurs()) == 0) return false;
  return DemanderNumero(CM_SUPPRIMER_UTILISATEUR, base_.UtilisateurCourant().Numero);
}

bool TClientBaseUtilisateurs::CreerGroupeUtilisateurs(const String& nom) {
  // The name travels as a fixed 32-character string, zeroed first for the same reason as the user
  // code.
  TShortString<32> n{};
  n = nom;
  std::int32_t numero = 0;
  if (!Demander(CM_CREER_PROFIL_UTIL, OctetsArticle(n), &numero)) return false;
  base_.TrouverGroupeUtilisateurs(numero);
  return true;
}

bool TClientBaseUtilisateurs::ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe) {
  return Demander(CM_MODIFIER_PROFIL_UTIL, OctetsFormeCryptee(groupe));
}

bool TClientBaseUtilisateurs::SupprimerGroupeUtilisateurs() {
  if (XiNumeroCourant(base_.TableGroupesUtilisateurs()) == 0) return false;
  return DemanderNumero(CM_SUPPRIMER_PROFIL_UTIL, base_.GroupeCourant().Numero);
}

bool TClientBaseUtilisateurs::CreerProfilServeur(const TypeProfilServeur& profil) {
  std::int32_t numero = 0;
  if (!Demander(CM_CREER_PROFIL_SRV, OctetsArticle(profil), &numero)) return false;
  base_.ChercherProfilServeur(numero);
  return true;
}

bool TClientBaseUtilisateurs::ModifierProfilServeur(const TypeProfilServeur& profil) {
  // The preparation overwrites fields, so it works on a copy: the caller's record stays as it was
  // and may differ from what is sent.
  TypeProfilServeur envoi = profil;
  PreparerModificationProfilServeur(envoi);
  return Demander(CM_MODIFIER_PROFIL_SRV, OctetsArticle(envoi));
}

bool TClientBaseUtilisateurs::SupprimerProfilServeur() {
  if (XiNumeroCourant(base_.TableProfilServeur()) == 0) return false;
  return DemanderNumero(CM_SUPPRIMER_PROFIL_SRV, base_.ProfilCourant().Numero);
}

bool TClientBaseUtilisateurs::CreerAffectation(const TypeAffectationUtilisateur& affectation) {
  std::int32_t numero = 0;
  if (!Demander(CM_CREER_AFFECTATION_UTIL, OctetsArticle(affectation), &numero)) return false;
  base_.ChercherAffectation(numero);
  return true;
}

bool TClientBaseUtilisateurs::ModifierAffectation(const TypeAffectationUtilisateur& affectation) {
  return Demander(CM_MODIFIER_AFFECTATION_UTIL, OctetsArticle(affectation));
}

bool TClientBaseUtilisateurs::SupprimerAffectation() {
  if (XiNumeroCourant(base_.TableAffectationsUtilisateurs()) == 0) return false;
  return DemanderNumero(CM_SUPPRIMER_AFFECTATION_UTIL, base_.AffectationCourante().Numero);
}

bool TClientBaseUtilisateurs::AffecterUtilisateur(std::int32_t utilisateur, std::int32_t groupe, std::int32_t profil) {
  // A successful search makes the user's assignment on this profile current. If user 7 has group 2
  // on profile 3, asking for group 2 sends nothing, asking for group 5 sends a modification, and
  // with no assignment at all a creation is sent.
  if (base_.ChercherAffectationProfilUtilisateur(profil, utilisateur)) {
    // A copy is changed, not the record in the table, which must wait for the controller's order.
    TypeAffectationUtilisateur a = base_.AffectationCourante();
    // Already as wanted: True even when no controller is connected.
    if (a.GroupeUtilisateurs == groupe) return true;
    a.GroupeUtilisateurs = groupe;
    return ModifierAffectation(a);
  }
  TypeAffectationUtilisateur a;
  InitialiserAffectation(a);
  a.ProfilServeur = profil;
  a.Utilisateur = utilisateur;
  a.GroupeUtilisateurs = groupe;
  return CreerAffectation(a);
}

// ---------------------------------------------------------------------------
// Change orders

bool TClientBaseUtilisateurs::AppliquerOrdreBaseUtilisateurs(std::span<const std::uint8_t> ordre) {
  // One byte of kind, four of table and four of number make the nine bytes. The test comes before
  // the reads at offsets 0, 1 and 5 and before the subspan, which would otherwise run past the
  // end. An order of exactly nine bytes leaves `donnees` empty, which is enough for a deletion.
  if (ordre.size() < kTailleEnteteOrdreBaseUtilisateurs) return false;
  const std::uint8_t genreLu = ordre[0];
  const auto table = LirePetitBoutiste<std::int32_t>(ordre.data() + 1);
  const auto numero = LirePetitBoutiste<std::int32_t>(ordre.data() + 5);
  const std::span<const std::uint8_t> donnees = ordre.subspan(kTailleEnteteOrdreBaseUtilisateurs);
  // Checked before the conversion because the choices below treat whatever is neither creation nor
  // modification as a deletion: an unknown kind would delete a record.
  if (genreLu > GM_Suppression) return false;
  const auto genre = TypeGenreModif(genreLu);

  // Copies the fixed record of the order into `article`: the whole record is
  // needed, a shorter one is dropped.
  auto Lire = [&](auto& article) {
    // A deletion needs no record, so the article stays zeroed and goes unused.
    if (genre == GM_Suppression) return true;
    if (donnees.size() < sizeof article) return false;
    std::memcpy(&article, donnees.data(), sizeof article);
    // The number in the header wins over the one inside the record. Bytes beyond the record's size
    // are ignored.
    article.Numero = numero;
    return true;
  };

  bool applique = false;
  switch (table) {
    case TBU_ProfilsServeurs: {
      // Declared before the search moves the table, and destroyed at the end of this case, so
      // before the change callback runs. The other tables follow the same pattern.
      const TPositionSauvee position(base_.TableProfilServeur());
      // Besides rejecting an unknown number, the search makes current the record that the deletion
      // below works on. A creation skips it, so a number already in use is left to the insertion
      // to deal with.
      if (genre != GM_Creation && !base_.ChercherProfilServeur(numero)) return false;
      TypeProfilServeur p{};
      if (!Lire(p)) return false;
      applique = genre == GM_Creation       ? base_.InsererProfilServeur(p)
                 : genre == GM_Modification ? base_.ModifierProfilServeurLocal(p)
                                            : base_.SupprimerProfilServeurCourant();
      break;
    }
    case TBU_GroupesUtilisateurs: {
      const TPositionSauvee position(base_.TableGroupesUtilisateurs());
      if (genre != GM_Creation && !base_.TrouverGroupeUtilisateurs(numero)) return false;
      TypeGroupeUtilisateurs g{};
      if (!Lire(g)) return false;
      applique = genre == GM_Creation       ? base_.InsererGroupeUtilisateurs(g)
                 : genre == GM_Modification ? base_.ModifierGroupeUtilisateursLocal(g)
                                            : base_.SupprimerGroupeUtilisateursCourant();
      break;
    }
    case TBU_Affectations: {
      const TPositionSauvee position(base_.TableAffectationsUtilisateurs());
      if (genre != GM_Creation && !base_.ChercherAffectation(numero)) return false;
      TypeAffectationUtilisateur a{};
      if (!Lire(a)) return false;
      applique = genre == GM_Creation       ? base_.InsererAffectation(a)
                 : genre == GM_Modification ? base_.ModifierAffectationLocale(a)
                                            : base_.SupprimerAffectationCourante();
      break;
    }
    case TBU_Utilisateurs: {
      const TPositionSauvee position(base_.TableUtilisateurs());
      if (genre != GM_Creation && !base_.ChercherUtilisateur(numero)) return false;
      // Settled before any decoding, since a deletion has no user form to read.
      if (genre == GM_Suppression) {
        applique = base_.SupprimerUtilisateurCourant();
        break;
      }
      TSerializationTypeUtilisateur forme;
      // Users arrive as a form of variable length, not as a fixed record, so `Lire` does not serve
      // here. The formatter throws when the form is cut short, and the order is then dropped
      // before the table has been changed.
      try {
        TFormatterUtilisateur f(donnees.data(), donnees.size());
        forme.Lire(f);
      } catch (const EStreamError&) {
        return false;
      }
      TypeUtilisateur u;
      FormeEnUtilisateur(forme, u);
      // FormeEnUtilisateur has just filled the whole record, number included, so the header's
      // number must be set after it.
      u.Numero = numero;
      // The password is handed over separately because the conversion to TypeUtilisateur does not
      // carry it.
      applique = genre == GM_Creation ? base_.InsererUtilisateur(u, forme.MotDePasse)
                                      : base_.ModifierUtilisateurLocal(u, forme.MotDePasse);
      break;
    }
    default:
      return false;
  }
  // The early returns above skip this call. The callback is tested because calling an empty
  // std::function throws.
  if (ApresModificationBaseUtilisateurs) ApresModificationBaseUtilisateurs(table, genre);
  return applique;
}

// ---------------------------------------------------------------------------
// Server profiles

void TClientBaseUtilisateurs::PreparerModificationProfilServeur(TypeProfilServeur& profil) {
  // `profil` is the record about to be sent and `courant` the stored one. If no stored profile has
  // that number, `profil` is left untouched.
  const TPositionSauvee position(base_.TableProfilServeur());
  if (!base_.ChercherProfilServeur(profil.Numero)) return;
  const TypeProfilServeur& courant = base_.ProfilCourant();
  profil.Numero = courant.Numero;
  // Taken from the stored record whatever its flags, so a caller's edits to these bytes are never
  // sent.
  std::memcpy(profil.Valeurs620, courant.Valeurs620, 28);  // bytes 620 to 647
  if (courant.PlanningCharge) {
    profil.NomHote = courant.NomHote;
    std::uint32_t adresse = courant.Machine[1];
    // A loopback address means something only on the machine itself, so it gives way to the first
    // local address, or to 0 when there is none.
    if (EstBouclage(adresse)) {
      const std::vector<std::uint32_t> locales = machine_.AdressesIPv4();
      adresse = locales.empty() ? 0 : locales.front();
    }
    const bool sansAdresse = profil.Machine[1] == 0 && profil.Machine[0] == 0;
    if (adresse == profil.Machine[1] || sansAdresse) {
      std::memcpy(profil.Machine, courant.Machine, sizeof profil.Machine);
      // Must follow the copy, which brings back the stored address, possibly the loopback one.
      profil.Machine[1] = adresse;
    }
  }
  if (courant.BaseEnService) {
    profil.Nom = courant.Nom;
    profil.Port = courant.Port;
    profil.FichierBase = courant.FichierBase;
  }
  if (!courant.PlanningCharge) profil.Drapeaux376[1] = courant.Drapeaux376[1];
  // Judges the record as it will be sent, so it must come after FichierBase may have been restored
  // above.
  if (profil.FichierBase.Vide() || !profil.PlanningCharge) profil.BaseEnService = 0;
}

std::uint16_t TClientBaseUtilisateurs::ChercherPortTcpLibre(std::uint16_t parDefaut) {
  std::vector<std::uint32_t> utilises;
  bool vide = true;
  // `vide` is cleared even by a profile whose port does not resolve: the default is for a base
  // without profiles only.
  base_.ParcourirProfilsServeurs([&](const TypeProfilServeur& p) {
    vide = false;
    if (const auto port = net::ResoudrePort(p.Port.Chaine(), "tcp")) utilises.push_back(*port);
    return false;
  });
  if (vide) return parDefaut;
  // The same answer as when all known ports lie below the range, since 49152 is then taken as the
  // highest.
  if (utilises.empty()) return 49153;
  std::sort(utilises.begin(), utilises.end());
  // Both ends are clamped so that the tests below stay within the range. Ports 3000 and 8080 give
  // 49153; 50000 and 65535 give 49999; 3000 and 65535 leave no room at either end and go on to the
  // search for a gap.
  const std::uint32_t plusBas = std::min<std::uint32_t>(utilises.front(), 65535);
  const std::uint32_t plusHaut = std::max<std::uint32_t>(utilises.back(), 49152);
  if (plusHaut < 65535) return std::uint16_t(plusHaut + 1);
  if (plusBas > 49152) return std::uint16_t(plusBas - 1);
  // The ports in order from the lowest: the first gap is the answer.
  std::uint32_t candidat = plusBas;
  // The list must be sorted. A duplicate is below `candidat` by then and is passed over: 3000,
  // 3000, 3001, 65535 moves it to 3001, then 3002, and stops there.
  for (std::uint32_t port : utilises) {
    if (port > candidat) break;
    if (port == candidat) ++candidat;
  }
  // With no gap up to 65535, `candidat` has passed the last port and 0 is returned.
  return candidat <= 65535 ? std::uint16_t(candidat) : 0;
}

// Reads the current profile without a search, so the caller must have positioned the table.
bool TClientBaseUtilisateurs::ProfilServeurLocal() {
  const TypeProfilServeur& p = base_.ProfilCourant();
  const bool sansHote = p.NomHote.Vide();
  const bool cetHote = !sansHote && p.NomHote.Chaine() == machine_.NomHote();
  // A profile without a host name is local as soon as the machine has one address; a named one
  // needs both the same name and one matching address. An empty list gives False in either case.
  for (std::uint32_t adresse : machine_.AdressesIPv4())
    if (sansHote || (cetHote && adresse == p.Machine[1])) return true;
  return false;
}

bool TClientBaseUtilisateurs::NomProfilServeurLibre(const String& nom) {
  const TPositionSauvee position(base_.TableProfilServeur());
  // No profile is left out of the search, so the name of a profile being edited counts as taken.
  return !base_.ChercherProfilServeurParNom(nom);
}

String TClientBaseUtilisateurs::NomProfilServeur(std::int32_t numero) {
  const TPositionSauvee position(base_.TableProfilServeur());
  // The string is built before `position` is destroyed, while the profile found is still current.
  // An unknown number gives an empty string.
  return base_.ChercherProfilServeur(numero) ? base_.ProfilCourant().Nom.Chaine() : String();
}

bool TClientBaseUtilisateurs::CreerRaccourciProfilServeur(std::int32_t numero) {
  String nom;
  {
    // The inner block ends the use of the table before the shortcut is made and the message shown;
    // only the copied name is needed from there on.
    const TPositionSauvee position(base_.TableProfilServeur());
    if (!base_.ChercherProfilServeur(numero)) return false;
    nom = base_.ProfilCourant().Nom.Chaine();
  }
  // The quotes keep a name with spaces, such as Site Nord, in a single argument.
  const std::int32_t issue =
      CreerRaccourci(Format(TraduireCle("ProfilVedevovArServeurPrincipalFormatNomRaccourci"), {nom}), ParamStr(0),
                     "\"" + nom + "\"", String(),
                     Format(TraduireCle("ProfilVedevovArServeurPrincipalFormatDescriptionRaccourci"), {nom}), String(),
                     0, String());
  // 0 is success and 2 a name already used; any other value is reported as a system error.
  const char* cle = issue == 0   ? "ProfilServeurListeSimpleProfilsServeurRaccourciOK"
                    : issue == 2 ? "ProfilServeurListeSimpleProfilsServeurErreurDoublonRaccourci"
                                 : "ProfilServeurListeSimpleProfilsServeurErreurSystemRaccourci";
  AfficherMessage(true, TraduireCle(cle), String(), GenreMessageInformation, BoutonOk);
  return issue == 0;
}

// ---------------------------------------------------------------------------
// Login

bool TClientBaseUtilisateurs::VerifierMotDePasseUtilisateur(const String& code, const String& motDePasse,
                                                           std::int32_t& resultat) {
  // Starts as unknown user, so a check that fails without setting a verdict is reported that way.
  std::int32_t verdict = VMP_UtilisateurInconnu;
  const bool succes = base_.VerifierMotDePasse(code, motDePasse, verdict);
  // Each failure other than an unknown user is reported as a wrong password.
  resultat = succes ? VMPU_Succes : verdict == VMP_UtilisateurInconnu ? VMPU_UtilisateurInconnu : VMPU_MotDePasseErrone;
  return succes;
}
