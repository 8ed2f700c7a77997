/*
 * Keeps the server's settings in the registry, under the "Connexion" key below the program's key.
 * Both readers take an earlier key first and let the program's key override it. For the connection
 * settings, the date stamped by the writer decides whether the user's or the machine's hive wins,
 * and a port reaches the controller only once it resolves. The service's password is stored as the
 * hexadecimal text of its code, and turned back into clear text only on demand. Apart from the
 * registry, a helper finds a free name for a copy.
 */
#include "app/ReglagesServeur.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kernel/coding/Codage.h"
#include "kernel/coding/CrypterInternet.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/RegistreComposant.h"
#include "network/sessions/SvClient.h"
#include "network/sessions/SvServeur.h"
#include "planning/base/VieBase.h"
#include "platform/net/SocketTcp.h"
#include "platform/registry/Magasin.h"

namespace {

// The user's value wins over the machine's (0), or the machine's (1).
constexpr std::int32_t kOrdreUtilisateur = 0;
constexpr std::int32_t kOrdreMachine = 1;

// Whether a hive holds that value.
bool ValeurPresente(ComposantRegistre::TRegistre& registre, const String& nom) {
  // Tells an absent value from one stored empty, which a read with a default cannot do. It looks
  // under the registry's current root, so the root must be set before the call.
  for (registre::TRuche ruche : {registre::TRuche::Machine, registre::TRuche::Utilisateur})
    if (registre::LireValeur(ruche, registre.Racine(), nom)) return true;
  return false;
}

String Sous(const String& cle, const char* nom) {
  // The separator is added only where it is missing: "A" and "A\" both give "A\Connexion", and an
  // empty key gives "Connexion" alone.
  return (!cle.empty() && cle.back() != '\\' ? cle + "\\" : cle) + nom;
}

// A text of decimal digits only, within the 32-bit range.
bool Nombre(const String& texte, std::int32_t& valeur) {
  // Nine digits at most keep the number within 999999999, below the 32-bit limit, so std::stol
  // cannot overflow. A sign or a space is refused too.
  if (texte.empty() || texte.size() > 9 || texte.find_first_not_of("0123456789") != String::npos) return false;
  valeur = std::int32_t(std::stol(texte));
  return true;
}

// Two digits, or the four of a year.
String Chiffres(int valeur, int largeur) {
  char tampon[16];
  // The width is a minimum: 7 on two digits gives "07", while a longer number is not cut.
  std::snprintf(tampon, sizeof tampon, "%0*d", largeur, valeur);
  return tampon;
}

// A coded value is any bytes, NUL included, which a registry string would
// cut: it is kept as hexadecimal text. Read back in either case; empty when
// the text is not whole pairs of hexadecimal digits.
String DepuisHexadecimal(const String& texte) {
  return EstHexa(UpperCaseAscii(texte)) ? HexaEnChaine(texte) : String();
}

}  // namespace

String TReglagesServeur::MotDePasseServiceEnClair() const {
  if (CodeMotDePasseService.empty()) return String();
  TMotDePasse motDePasse{String()};
  motDePasse.SetCode(CodeMotDePasseService);
  return motDePasse.GetValeur();
}

String DossierReglagesServeur() {
  const String fichier = registre::FichierRuche(registre::TRuche::Machine);
  const auto barre = fichier.rfind('/');
  // The folder comes without its final slash; a path with no slash gives an empty one.
  return barre == String::npos ? String() : fichier.substr(0, barre);
}

String CleReglagesServeur(const String& cleProgramme) { return Sous(cleProgramme, "Connexion"); }

TReglagesServeur LireReglagesServeur(const String& cleProgramme, const String& cleAncienne) {
  TReglagesServeur r;
  String code;
  // The earlier key first: this key's values override it.
  for (const String& cle : {cleAncienne, cleProgramme}) {
    if (cle.empty()) continue;
    ComposantRegistre::TRegistre registre;
    registre.SetRacine(CleReglagesServeur(cle));
    // The value held so far serves as the default, so a value absent from the program's key keeps
    // what the earlier key gave.
    auto texte = [&](const char* nom, String& valeur) { valeur = registre.LireChaine(nom, valeur, kOrdreMachine); };
    texte("RacineDossiers", r.RacineDossiers);
    texte("CodeService", r.CodeService);
    texte("LoginService", r.LoginService);
    texte("MotDePasseService", code);
    texte("PortTcpServeur", r.PortTcpServeur);
    r.ProfilServeur = registre.LireEntier("ProfilServeur", r.ProfilServeur, kOrdreMachine);
  }
  // Decoded once after both keys, so only the winning text counts: if it is malformed the code
  // ends empty, without falling back on the earlier key's.
  r.CodeMotDePasseService = DepuisHexadecimal(code);
  return r;
}

// A port that does not resolve and one that resolves to 0 are refused alike.
bool PortAdmis(const String& port, const char* protocole) { return net::ResoudrePort(port, protocole).value_or(0) != 0; }

// The layout must stay one that LireDerniereSauvegarde parses, since the choice between the hives
// rests on reading it back.
String TexteDerniereSauvegarde(TDateTime moment) {
  const TDateHeureDecodee d = DecoderDateHeure(moment);
  return Chiffres(d.Jour, 2) + "/" + Chiffres(d.Mois, 2) + "/" + Chiffres(d.Annee, 4) + " " + Chiffres(d.Heure, 2) +
         ":" + Chiffres(d.Minute, 2) + ":" + Chiffres(d.Seconde, 2);
}

TDateTime LireDerniereSauvegarde(const String& texte) {
  int jour = 0, mois = 0, annee = 0, heure = 0, minute = 0, seconde = 0, fin = 0;
  const String t = Trim(texte);
  // %n stores the position reached and is not counted in the answer: a date alone gives 3, a date
  // with its time 6, and the second %n then overwrites the first. A time without seconds gives 5
  // and is refused; text left over after the last field leaves `fin` short of the size.
  const int lus = std::sscanf(t.c_str(), "%d/%d/%d%n %d:%d:%d%n", &jour, &mois, &annee, &fin, &heure, &minute,
                              &seconde, &fin);
  if ((lus != 3 && lus != 6) || std::size_t(fin) != t.size()) return 0;
  if (mois < 1 || mois > 12 || jour < 1 || jour > 31 || annee < 1 || annee > 9999 || heure > 23 || minute > 59 ||
      seconde > 59 || heure < 0 || minute < 0 || seconde < 0)
    return 0;
  // A day past the month's end is not a date.
  const TDateTime date = EncoderDateHeure(annee, mois, jour, heure, minute, seconde);
  // Decoding the date again catches what the ranges let through: 31/02 passes them, but no date
  // decodes to that day and month, so the answer is 0.
  const TDateHeureDecodee d = DecoderDateHeure(date);
  if (d.Jour != jour || d.Mois != mois) return 0;
  return date;
}

void LireParametresConnexion(TSvServeur& serveur, TSvClient& controleur, bool& rechercheUdp,
                             ComposantRegistre::TRegistre& registre, const String& cleAncienne,
                             const TJournalReglages& journal) {
  // These first ports stand wherever the registry has no value or a refused one.
  serveur.InitialiserPorts();
  controleur.InitialiserPorts();
  serveur.UdpVoulu = false;
  const String racine = registre.Racine();
  auto refuser = [&](const String& nom, const String& valeur) {
    if (journal) journal("Réglage "_cp + nom + " refusé : \""_cp + valeur + "\" n'est pas un port de 1 à 65535"_cp);
  };
  // One check for both protocols; a refused value is only logged, and the port keeps what it had.
  auto port = [&](const String& nom, const String& valeur, const char* protocole, void (TSvClient::*affecter)(const String&)) {
    if (PortAdmis(valeur, protocole))
      (controleur.*affecter)(valeur);
    else
      refuser(nom, valeur);
  };
  // Only the bit numbered ChargementBase changes; the other options stay as they were.
  auto chargerBase = [&](bool charger) {
    if (charger)
      serveur.Options |= std::uint8_t(1u << ChargementBase);
    else
      serveur.Options &= std::uint8_t(~(1u << ChargementBase));
  };

  // The older form: today's names under the earlier key (the machine's value
  // winning, as they were read), the defaults of the values below.
  if (!cleAncienne.empty()) {
    // Each value below is tested for presence first, so one missing from the earlier key changes
    // nothing.
    registre.SetRacine(CleReglagesServeur(cleAncienne));
    auto ancien = [&](const char* nom) { return registre.LireChaine(nom, String(), kOrdreMachine); };
    if (ValeurPresente(registre, "PortUdpControleur")) port("PortUdpControleur", ancien("PortUdpControleur"), "udp", &TSvClient::SetPortUdpServeur);
    if (ValeurPresente(registre, "PortTcpControleur")) port("PortTcpControleur", ancien("PortTcpControleur"), "tcp", &TSvClient::SetPortTcpServeur);
    if (ValeurPresente(registre, "AdresseControleur")) {
      // Its empty address meant the search; any other the fixed address.
      const String adresse = ancien("AdresseControleur");
      rechercheUdp = adresse.empty();
      if (!adresse.empty()) controleur.SetAdresseIpServeur(adresse);
    }
    if (ValeurPresente(registre, "ChargementBase")) chargerBase(registre.LireEntier("ChargementBase", 0, kOrdreMachine) != 0);
    if (ValeurPresente(registre, "NomBase")) serveur.SetNomBase(ancien("NomBase"));
  }

  // Built from the saved root, because the current one may by now be the earlier key's.
  registre.SetRacine(CleReglagesServeur(racine));
  const TDateTime utilisateur = LireDerniereSauvegarde(registre.LireChaineUtilisateur("Derniere Sauvegarde", kDerniereSauvegardeParDefaut));
  const TDateTime machine = LireDerniereSauvegarde(registre.LireChaineMachine("Derniere Sauvegarde", kDerniereSauvegardeParDefaut));
  // The value read second wins: the hive written last.
  const std::int32_t ordre = utilisateur > machine ? kOrdreUtilisateur : kOrdreMachine;
  // The numeric form of a port. The current port is the default, so a missing value equals it and
  // nothing is set; a current port that is not plain digits leaves this form aside. With "4000" in
  // place, a stored 5000 is checked and then set as "5000".
  auto envoi = [&](const char* nom, const char* protocole, void (TSvClient::*affecter)(const String&), const String& actuel) {
    std::int32_t numero = 0;
    if (!Nombre(actuel, numero)) return;
    const std::int32_t valeur = registre.LireEntier(nom, numero, ordre);
    if (valeur == numero) return;
    port(nom, IntToStr(valeur), protocole, affecter);
  };
  auto texte = [&](const char* nom, const char* protocole, void (TSvClient::*affecter)(const String&), const String& actuel) {
    const String valeur = registre.LireChaine(nom, actuel, ordre);
    if (valeur != actuel) port(nom, valeur, protocole, affecter);
  };
  envoi("Port UDP Envoi", "udp", &TSvClient::SetPortUdpServeur, controleur.PortUdpServeur());
  // Read after the numeric form, and compared with the port that one may just have set, so the
  // text wins when both are stored.
  texte("Port UDP Controleur", "udp", &TSvClient::SetPortUdpServeur, controleur.PortUdpServeur());
  envoi("Port TCP Envoi", "tcp", &TSvClient::SetPortTcpServeur, controleur.PortTcpServeur());
  texte("Port TCP Controleur", "tcp", &TSvClient::SetPortTcpServeur, controleur.PortTcpServeur());
  // The caller's value, or the earlier key's, is the default here: `rechercheUdp` must hold a
  // meaningful value on entry.
  rechercheUdp = registre.LireEntier("Activer Recherche UDP", rechercheUdp ? 1 : 0, ordre) != 0;
  controleur.SetAdresseIpServeur(registre.LireChaine("Parametres Ip Fixe", controleur.AdresseIpServeur(), ordre));
  const bool charger = (serveur.Options & (1u << ChargementBase)) != 0;
  chargerBase(registre.LireEntier("Charger base", charger ? 1 : 0, ordre) != 0);
  serveur.SetNomBase(registre.LireChaine("Dernière base"_cp, serveur.NomBase(), ordre));
  // The caller gets its root back; left under "Connexion", the next read or write would aim at
  // "Connexion\Connexion".
  registre.SetRacine(racine);
}

void EcrireParametresConnexion(TSvServeur& serveur, TSvClient& controleur, bool rechercheUdp,
                               ComposantRegistre::TRegistre& registre, TDateTime maintenant) {
  const String racine = registre.Racine();
  registre.SetRacine(CleReglagesServeur(racine));
  // This stamp makes the hive written last win at the next reading.
  registre.EcrireChaine("Derniere Sauvegarde", TexteDerniereSauvegarde(maintenant));
  // The numeric form is removed because it is read first, and an old number would stand if the
  // text port were refused.
  registre.SupprimerValeur("Port UDP Envoi");
  registre.EcrireChaine("Port UDP Controleur", controleur.PortUdpServeur());
  registre.EcrireEntier("Activer Recherche UDP", rechercheUdp ? 1 : 0);
  registre.EcrireChaine("Parametres Ip Fixe", controleur.AdresseIpServeur());
  registre.SupprimerValeur("Port TCP Envoi");
  registre.EcrireChaine("Port TCP Controleur", controleur.PortTcpServeur());
  registre.EcrireEntier("Charger base", (serveur.Options & (1u << ChargementBase)) != 0 ? 1 : 0);
  registre.EcrireChaine("Dernière base"_cp, serveur.NomBase());
  registre.SetRacine(racine);
}

namespace {
// Bounds the search, so that a test refusing each candidate cannot loop for ever.
constexpr std::int32_t kEssaisNomCopie = 100000;
}  // namespace

TNomCopie::TNomCopie(const String& nom, std::int32_t longueurMaximum, const String& extension, const String& dossier)
    : nom_(nom), extension_(extension), dossier_(dossier), longueurMaximum_(longueurMaximum) {}

void TNomCopie::CalculerNom(String& nom) const {
  if (nom_.empty()) return;
  const String base = String(TexteCle("SupConstCopieDe")) + " " + nom_;
  // A zero or negative length counts as 1; cast directly, a negative one would become a huge size
  // and lift the limit.
  const std::size_t maximum = std::size_t(std::max<std::int32_t>(longueurMaximum_, 1));
  // A test that refuses every name leaves the name as it was.
  for (std::int32_t n = 1; n <= kEssaisNomCopie; ++n) {
    // The first candidate has no number and the second ends in " (2)". With a maximum of 12, a
    // 20-character base is cut to 8 and the 4 of the suffix fill the rest.
    const String suffixe = n > 1 ? " (" + IntToStr(n) + ")" : String();
    String candidat = base;
    // A long name gives way to the suffix, which keeps the candidates apart.
    if (candidat.size() + suffixe.size() > maximum)
      candidat.resize(maximum > suffixe.size() ? maximum - suffixe.size() : 0);
    // The final cut matters when the suffix alone exceeds the maximum: with 3, " (2)" becomes "
    // (2".
    candidat = (candidat + suffixe).substr(0, maximum);
    // The folder and the extension do not count towards the maximum length.
    const String complet = dossier_ + candidat + extension_;
    // Without a test the first candidate is taken; with one, it is given the complete name, folder
    // and extension included.
    if (!Accepter || Accepter(complet)) {
      nom = complet;
      return;
    }
  }
}

TErreur* EnregistrerMotDePasseService(const String& cleProgramme, const String& motDePasse) {
  TMotDePasse code{String()};
  // A password refused here returns its error before the registry is touched, so the stored one
  // stays.
  if (TErreur* erreur = code.SetValeur(motDePasse)) return erreur;
  ComposantRegistre::TRegistre registre;
  registre.SetRacine(CleReglagesServeur(cleProgramme));
  // Written to the machine's hive, the one LireReglagesServeur prefers, and in the hexadecimal
  // form it decodes.
  registre.EcrireChaineMachine("MotDePasseService", ChaineEnHexa(code.Code()));
  // The write answers nothing itself: its failure is read from the registry object afterwards.
  // Null means the password is stored.
  if (registre.Erreur()) return new TErreur("EnregistrerMotDePasseService : " + registre.DerniereErreur());
  return nullptr;
}
