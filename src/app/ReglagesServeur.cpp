#include "app/ReglagesServeur.h"

#include "kernel/coding/Codage.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/system/RegistreComposant.h"
#include "platform/registry/Magasin.h"

namespace {

// The machine's value wins over the user's.
constexpr std::int32_t kOrdreMachine = 1;

// A coded value is any bytes, NUL included, which a registry string would
// cut: it is kept as hexadecimal text.
String EnHexadecimal(const String& octets) {
  String texte;
  for (unsigned char c : octets) texte += IntToHex(c, 2);
  return texte;
}

// Empty when the text is not whole pairs of hexadecimal digits.
String DepuisHexadecimal(const String& texte) {
  auto chiffre = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (texte.size() % 2 != 0) return String();
  String octets;
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    const int fort = chiffre(texte[i]), faible = chiffre(texte[i + 1]);
    if (fort < 0 || faible < 0) return String();
    octets += char(fort * 16 + faible);
  }
  return octets;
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
  return barre == String::npos ? String() : fichier.substr(0, barre);
}

String CleReglagesServeur(const String& cleProgramme) { return cleProgramme + "Connexion"; }

TReglagesServeur LireReglagesServeur(const String& cleProgramme) {
  ComposantRegistre::TRegistre registre;
  registre.SetRacine(CleReglagesServeur(cleProgramme));
  TReglagesServeur r;
  auto texte = [&](const char* nom, String& valeur) { valeur = registre.LireChaine(nom, valeur, kOrdreMachine); };
  texte("PortTcpServeur", r.PortTcpServeur);
  texte("AdresseControleur", r.AdresseControleur);
  texte("PortUdpControleur", r.PortUdpControleur);
  texte("PortTcpControleur", r.PortTcpControleur);
  r.ChargementBase = registre.LireEntier("ChargementBase", 0, kOrdreMachine) != 0;
  texte("NomBase", r.NomBase);
  texte("RacineDossiers", r.RacineDossiers);
  r.ProfilServeur = registre.LireEntier("ProfilServeur", 0, kOrdreMachine);
  texte("CodeService", r.CodeService);
  texte("LoginService", r.LoginService);
  String code;
  texte("MotDePasseService", code);
  r.CodeMotDePasseService = DepuisHexadecimal(code);
  return r;
}

TErreur* EnregistrerMotDePasseService(const String& cleProgramme, const String& motDePasse) {
  TMotDePasse code{String()};
  if (TErreur* erreur = code.SetValeur(motDePasse)) return erreur;
  ComposantRegistre::TRegistre registre;
  registre.SetRacine(CleReglagesServeur(cleProgramme));
  registre.EcrireChaineMachine("MotDePasseService", EnHexadecimal(code.Code()));
  if (registre.Erreur()) return new TErreur("EnregistrerMotDePasseService : " + registre.DerniereErreur());
  return nullptr;
}
