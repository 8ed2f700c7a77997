/*
 * Reads and writes registry values as raw bytes and turns each failure into an error text. Both
 * readers go through Lire, which opens the key and checks the size before they decode the bytes;
 * ValeurChaine and ValeurEntier do the reverse encoding for Ecrire.
 */
#include "kernel/system/AccesRegistre.h"

#include <cstring>

namespace AccesRegistre {

namespace {

String EntreGuillemets(const String& t) { return "\"" + t + "\""; }

std::optional<registre::TValeur> Lire(registre::TRuche ruche, const String& chemin, const String& nom,
                                      std::size_t place, String& erreur) {
  if (!registre::OuvrirCle(ruche, chemin)) {
    erreur = TexteEchecOuverture(chemin);
    return std::nullopt;
  }
  auto valeur = registre::LireValeur(ruche, chemin, nom);
  // A value that is too long gets the same text as a missing one, so the caller cannot tell them
  // apart.
  if (!valeur || valeur->Octets.size() > place) {
    erreur = "Key " + EntreGuillemets(nom) + " not found in path " + EntreGuillemets(chemin);
    return std::nullopt;
  }
  return valeur;
}

}  // namespace

String TexteEchecOuverture(const String& chemin) { return "OpenKey failed for path " + EntreGuillemets(chemin); }

std::optional<String> LireChaine(registre::TRuche ruche, const String& chemin, const String& nom,
                                 std::size_t place, String& erreur) {
  // The buffer keeps its last byte for the terminating NUL.
  auto valeur = Lire(ruche, chemin, nom, place - 1, erreur);
  if (!valeur) return std::nullopt;
  String texte(valeur->Octets.begin(), valeur->Octets.end());
  // The size test has already counted the bytes after a NUL too: with a place of 256, 255 stored
  // bytes pass and 256 fail, even if the text ends earlier.
  if (auto nul = texte.find('\0'); nul != String::npos) texte.resize(nul);
  return texte;
}

std::optional<std::int32_t> LireEntier(registre::TRuche ruche, const String& chemin, const String& nom,
                                       String& erreur) {
  auto valeur = Lire(ruche, chemin, nom, 4, erreur);
  if (!valeur) return std::nullopt;
  // Shorter values are completed with zeros, lowest byte first: the bytes 2C 01 give 300, and an
  // empty value gives 0.
  std::uint8_t octets[4] = {};
  if (!valeur->Octets.empty()) std::memcpy(octets, valeur->Octets.data(), valeur->Octets.size());
  return std::int32_t(std::uint32_t(octets[0]) | std::uint32_t(octets[1]) << 8 | std::uint32_t(octets[2]) << 16 |
                      std::uint32_t(octets[3]) << 24);
}

bool Ecrire(registre::TRuche ruche, const String& chemin, const String& nom, const registre::TValeur& valeur,
            String& erreur) {
  if (!registre::CreerCle(ruche, chemin)) {
    erreur = "CreateKey failed for path " + EntreGuillemets(chemin);
    return false;
  }
  // When this fails, a key created just above stays.
  if (!registre::EcrireValeur(ruche, chemin, nom, valeur)) {
    erreur = "RegSetValueEx failed for path " + EntreGuillemets(chemin) + " key " + EntreGuillemets(nom);
    return false;
  }
  return true;
}

registre::TValeur ValeurChaine(const String& texte) {
  return {registre::TTypeValeur::Chaine, std::vector<std::uint8_t>(texte.begin(), texte.end())};
}

registre::TValeur ValeurEntier(std::int32_t valeur) {
  // The unsigned copy keeps the bit pattern of negative numbers: -2 is stored as FE FF FF FF.
  const auto v = std::uint32_t(valeur);
  return {registre::TTypeValeur::Entier,
          {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
}

}  // namespace AccesRegistre
