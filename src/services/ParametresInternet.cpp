/*
 * Loads the mail settings from the current user's registry hive, stores them there, and carries
 * them to and from the fields of the settings dialog. Two key layouts are tried in turn; a helper
 * that meets an unusable value throws EchecSource, which the reader of that key turns into a plain
 * false. Before a sending, the settings are read, tested for completeness, asked for through a
 * hook when something is lacking, then stored. For the dialog, RemplirSaisie comes first, then
 * ValiderSaisie, then LireSaisie, which refuses the blank ports that ValiderSaisie fills in.
 * Functions that return a TErreur pointer answer null on success.
 */
#include "services/ParametresInternet.h"

#include <charconv>
#include <optional>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/traces/Traceur.h"
#include "platform/registry/Magasin.h"
#include "platform/rtl/Format.h"
#include "services/ClientSmtp.h"

VR_CLASSE_IMPL(TMotDePasseInternet)

TMotDePasseInternet::TMotDePasseInternet(const String& valeur) : TCustomCodage(TVierge{}) {
  // Coding is done in the body, where a virtual call reaches this class's Longueur; from the base
  // constructor it would not.
  code_ = Coder(valeur, String());
}

// Empty until a screen layer assigns it, which Demander tests before calling.
THookDemanderParametresInternet HookDemanderParametresInternet;

namespace {

using registre::TRuche;
constexpr std::size_t kPlaceChaine = 4096;

// A source fails at its first missing or unreadable value: these raise.
struct EchecSource {};

String Chaine(const char* cle, const char* nom) {
  String erreur;
  // An absent string reads as empty and does not fail the source; one that is present but that
  // LireChaine cannot return does.
  if (!registre::LireValeur(TRuche::Utilisateur, cle, nom)) return String();
  auto v = AccesRegistre::LireChaine(TRuche::Utilisateur, cle, nom, kPlaceChaine, erreur);
  if (!v) throw EchecSource{};
  return *v;
}

// Unlike Chaine, has no fallback: whenever LireEntier returns nothing, the whole source fails.
std::int32_t Entier(const char* cle, const char* nom) {
  String erreur;
  auto v = AccesRegistre::LireEntier(TRuche::Utilisateur, cle, nom, erreur);
  if (!v) throw EchecSource{};
  return *v;
}

std::uint16_t Port(std::int64_t valeur) {
  // Checked before narrowing, since the cast would wrap: 65536 would become 0 and -1 would become
  // 65535.
  if (valeur < 0 || valeur > 65535) throw EchecSource{};
  return std::uint16_t(valeur);
}

// A decimal number from 0 to 65535, blanks around it allowed.
std::optional<std::uint16_t> PortTexte(const String& texte) {
  const String t = Trim(texte);
  std::uint32_t v = 0;
  const char* fin = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), fin, v);
  // The p != fin test refuses trailing text such as "25a". A sign is refused too, because
  // from_chars takes none for an unsigned type; "70000" parses but exceeds the limit, and a number
  // too big for 32 bits sets ec.
  if (t.empty() || ec != std::errc() || p != fin || v > 65535) return std::nullopt;
  return std::uint16_t(v);
}

bool LireCleSysteme(TypeParametresInternet& p) {
  const char* cle = kCleParametresSmtp;
  if (!registre::OuvrirCle(TRuche::Utilisateur, cle)) return false;
  // Set as soon as the key exists, before its values are known to be good; LireParametresInternet
  // resets the record when this function answers false.
  p.Renseigne = true;
  try {
    p.NomServeur = Chaine(cle, "NomServeur");
    p.PortIpServeur = Port(Entier(cle, "PortIpServeur"));
    p.NomExpediteur = Chaine(cle, "NomExpediteur");
    p.AdresseExpediteur = Chaine(cle, "AdresseExpediteur");
    p.AdresseReponse = Chaine(cle, "AdresseReponse");
    p.AvecAuthentification = Entier(cle, "AvecAuthentification") != 0;
    p.Identifiant = Chaine(cle, "Identifiant");
    // Read directly because the coded password is binary. Here an absent value fails the source,
    // where an absent string would only be empty.
    const auto code = registre::LireValeur(TRuche::Utilisateur, cle, "MotDePasse");
    if (!code || code->Type != registre::TTypeValeur::Binaire) return false;
    p.MotDePasse = TMotDePasseInternet(String()).Decoder(String(code->Octets.begin(), code->Octets.end()));
    p.UtiliserProxy = Entier(cle, "UtiliserProxy") != 0;
    p.NomProxy = Chaine(cle, "NomProxy");
    p.PortIpProxy = Port(Entier(cle, "PortIpProxy"));
  } catch (const EchecSource&) {
    return false;
  }
  return true;
}

// Takes upper-case digits only: 'A' gives 10, while 'a' gives -1 and makes the caller give up this
// source.
int ValeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool LireCleAncienne(TypeParametresInternet& p) {
  const char* cle = kCleInternetAncienne;
  if (!registre::OuvrirCle(TRuche::Utilisateur, cle)) return false;
  p.Renseigne = true;
  try {
    p.NomServeur = Chaine(cle, "SMTP");
    // This key keeps its ports as text. A missing port reads as an empty string, which PortTexte
    // refuses, so it fails the source.
    auto port = PortTexte(Chaine(cle, "PortSMTP"));
    if (!port) return false;
    p.PortIpServeur = *port;
    p.NomExpediteur = Chaine(cle, "Name");
    p.AdresseExpediteur = Chaine(cle, "Email");
    p.AdresseReponse = Chaine(cle, "ReplyTo");
    p.AvecAuthentification = Entier(cle, "UtiliserAuthentificationSMTP") != 0;
    p.Identifiant = Chaine(cle, "StockageParametresInternet");
    const String hexa = Chaine(cle, "MotDePasseSMTP");
    if (hexa.size() % 2 != 0) return false;
    String code;
    // Two digits make one byte, high half first: "4A" gives 4 * 16 + 10 = 74. An empty string
    // passes and leaves an empty code to decode.
    for (std::size_t i = 0; i < hexa.size(); i += 2) {
      const int h = ValeurHexa(hexa[i]), l = ValeurHexa(hexa[i + 1]);
      if (h < 0 || l < 0) return false;
      code += char(h * 16 + l);
    }
    p.MotDePasse = TMotDePasseInternet(String()).Decoder(code);
    p.UtiliserProxy = Entier(cle, "UtiliserProxy") != 0;
    p.NomProxy = Chaine(cle, "ServeurProxy");
    // Required even when UtiliserProxy is zero.
    port = PortTexte(Chaine(cle, "PortProxy"));
    if (!port) return false;
    p.PortIpProxy = *port;
  } catch (const EchecSource&) {
    return false;
  }
  return true;
}

}  // namespace

void LireParametresInternet(TypeParametresInternet& parametres) {
  parametres = ParametresInternetParDefaut;
  if (LireCleSysteme(parametres)) return;
  // The failed attempt may have filled some fields and set Renseigne; without this reset they
  // would mix with the values of the older key.
  parametres = ParametresInternetParDefaut;
  if (LireCleAncienne(parametres)) return;
  // No other mail program keeps settings this system could read here.
  parametres = ParametresInternetParDefaut;
}

TErreur* EcrireParametresInternet(const TypeParametresInternet& p) {
  // Refused before the first write, so the stored settings stay as they were.
  if (p.MotDePasse.size() > std::size_t(kLongueurMotDePasseInternet))
    return TMotDePasseInternet(String()).ControlerValeur(p.MotDePasse);
  const String code = TMotDePasseInternet(p.MotDePasse).Code();
  using namespace AccesRegistre;
  const char* cle = kCleParametresSmtp;
  String erreur;
  // The names and types must match what LireCleSysteme reads. The chain stops at the first write
  // that fails, and the values written before it remain. Renseigne is not stored: the existence of
  // the key stands for it on reading.
  const bool ok = Ecrire(TRuche::Utilisateur, cle, "NomServeur", ValeurChaine(p.NomServeur), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "PortIpServeur", ValeurEntier(p.PortIpServeur), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "NomExpediteur", ValeurChaine(p.NomExpediteur), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "AdresseExpediteur", ValeurChaine(p.AdresseExpediteur), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "AdresseReponse", ValeurChaine(p.AdresseReponse), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "AvecAuthentification", ValeurEntier(p.AvecAuthentification),
                         erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "Identifiant", ValeurChaine(p.Identifiant), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "MotDePasse",
                         {registre::TTypeValeur::Binaire, std::vector<std::uint8_t>(code.begin(), code.end())},
                         erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "UtiliserProxy", ValeurEntier(p.UtiliserProxy), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "NomProxy", ValeurChaine(p.NomProxy), erreur) &&
                  Ecrire(TRuche::Utilisateur, cle, "PortIpProxy", ValeurEntier(p.PortIpProxy), erreur);
  return ok ? nullptr : new TErreur(erreur);
}

// The account and the proxy count only when their option is on, and a port of 0 counts as missing.
// An empty reply address does not make the record incomplete.
bool ParametresInternetIncomplets(const TypeParametresInternet& p) {
  const bool complets = p.Renseigne && !p.NomServeur.empty() && p.PortIpServeur != 0 && !p.NomExpediteur.empty() &&
                        !p.AdresseExpediteur.empty() &&
                        (!p.AvecAuthentification || (!p.Identifiant.empty() && !p.MotDePasse.empty())) &&
                        (!p.UtiliserProxy || (!p.NomProxy.empty() && p.PortIpProxy != 0));
  return !complets;
}

bool TDemandeParametresInternet::Demander(TypeParametresInternet& parametres) {
  if (!HookDemanderParametresInternet) {
    TraceurParDefaut()->Tracer("Paramètres de connexion : aucun écran pour les demander"_cp);
    return false;
  }
  // The hook works on a copy, so a cancelled dialog leaves the caller's record untouched even if
  // it had already changed some fields.
  TypeParametresInternet copie = parametres;
  if (!HookDemanderParametresInternet(copie)) return false;
  parametres = copie;
  return true;
}

void DemanderParametresInternet(TypeParametresInternet& parametres) {
  LireParametresInternet(parametres);
  if (!ParametresInternetIncomplets(parametres)) return;
  // On a refusal the record stays as read, still incomplete. Nothing is returned to say so; a
  // caller can find out with ParametresInternetIncomplets.
  if (!TDemandeParametresInternet::Demander(parametres)) return;
  if (TErreur* erreur = EcrireParametresInternet(parametres)) {
    TraceurParDefaut()->Tracer(erreur->LeMessage());
    // What was validated still serves this sending.
  }
}

bool ModifierParametresInternet() {
  TypeParametresInternet parametres;
  LireParametresInternet(parametres);
  if (!TDemandeParametresInternet::Demander(parametres)) return false;
  // The record is local here, so a failed write loses the entry and the answer is false, whereas
  // DemanderParametresInternet keeps the entry for its caller.
  if (TErreur* erreur = EcrireParametresInternet(parametres)) {
    TraceurParDefaut()->Tracer(erreur->LeMessage());
    return false;
  }
  return true;
}

void RemplirSaisie(const TypeParametresInternet& p, TSaisieParametresInternet& s) {
  s.Nom = p.NomExpediteur;
  s.Email = p.AdresseExpediteur;
  s.Reponse = p.AdresseReponse;
  s.Smtp = p.NomServeur;
  // Ports become text because their fields hold whatever is typed; LireSaisie parses them back.
  s.PortSmtp = IntToStr(p.PortIpServeur);
  s.Authentification = p.AvecAuthentification;
  s.NomCompte = p.Identifiant;
  s.MotDePasse = p.MotDePasse;
  s.Proxy = p.UtiliserProxy;
  s.AdresseProxy = p.NomProxy;
  s.PortProxy = IntToStr(p.PortIpProxy);
  s.Renseigne = p.Renseigne;
}

TVerdictSaisieInternet ValiderSaisie(TSaisieParametresInternet& s) {
  // The defaults go into the entry itself and remain there even when a later check fails. Whether
  // a typed port is a valid number is left to LireSaisie.
  if (Trim(s.PortSmtp).empty()) s.PortSmtp = "25";
  if (Trim(s.PortProxy).empty()) s.PortProxy = "8080";
  using C = TChampParametresInternet;
  if (s.Smtp.empty()) return {C::Smtp, "Vous devez spécifier le nom ou l'adresse IP du serveur de messagerie."_cp};
  if (s.Nom.empty()) return {C::Nom, "Vous devez spécifier le nom de l'expéditeur."_cp};
  if (s.Email.empty()) return {C::Email, "Vous devez spécifier l'adresse électronique de l'expéditeur."_cp};
  // The proxy address and the account name are demanded only when their box is ticked.
  if (s.Proxy && s.AdresseProxy.empty())
    return {C::AdresseProxy, "Vous devez spécifier le nom ou l'adresse IP du serveur proxy."_cp};
  if (s.Authentification && s.NomCompte.empty())
    return {C::NomCompte, "Vous devez spécifier un identifiant pour la connexion au serveur de messagerie."_cp};
  return {};
}

TErreur* LireSaisie(const TSaisieParametresInternet& s, TypeParametresInternet& p) {
  const auto portSmtp = PortTexte(s.PortSmtp);
  if (!portSmtp) return new TErreur(Format("'%s' n'est pas une valeur de port correcte (0 à 65535)"_cp, {s.PortSmtp}));
  const auto portProxy = PortTexte(s.PortProxy);
  if (!portProxy)
    return new TErreur(Format("'%s' n'est pas une valeur de port correcte (0 à 65535)"_cp, {s.PortProxy}));
  // The last check that can fail; the assignments start only after it, which keeps p unchanged on
  // an error.
  if (TErreur* e = TMotDePasseInternet(String()).ControlerValeur(s.MotDePasse)) return e;
  p.NomExpediteur = s.Nom;
  p.AdresseExpediteur = s.Email;
  p.AdresseReponse = s.Reponse;
  p.NomServeur = s.Smtp;
  p.PortIpServeur = *portSmtp;
  p.AvecAuthentification = s.Authentification;
  p.Identifiant = s.NomCompte;
  p.MotDePasse = s.MotDePasse;
  p.UtiliserProxy = s.Proxy;
  p.NomProxy = s.AdresseProxy;
  p.PortIpProxy = *portProxy;
  p.Renseigne = s.Renseigne;
  return nullptr;
}

bool TesterParametresInternet(const TypeParametresInternet& parametres, String& texte) {
  TClientSmtp client;
  // The test runs on the record passed in, not on the stored one, so settings can be tried before
  // they are saved.
  client.AppliquerParametres(parametres);
  if (TErreur* erreur = client.TesterConnexion()) {
    texte = Format("La connexion avec le serveur SMTP a échoué (%s)."_cp, {erreur->LeMessage()});
    return false;
  }
  texte = "La connexion avec le serveur SMTP a pu être établie correctement."_cp;
  return true;
}
