/*
 * Turns script text into checked steps; nothing is run or sent here. MotsDuTexte cuts the text
 * into words, and LireEtapes takes them from left to right, passing arguments to the readers of
 * numbers, command codes and hex bytes. Line ends are lost on the way, so a step ends only when it
 * has taken its arguments.
 */
#include "client/Script.h"

#include <charconv>
#include <cstring>
#include <sstream>

#include "planning/base/NomsCommandes.h"

namespace {

// The whole word must be a number that fits T: "0x1F" gives 31, while "12x", a bare "0x" and an
// overflow fail. A minus sign is refused when T is unsigned. The value may have been written even
// on failure, as 12 is for "12x".
template <class T>
bool LireEntier(const std::string& mot, T& valeur) {
  const char* debut = mot.data();
  const char* fin = debut + mot.size();
  int base = 10;
  if (mot.size() > 2 && mot[0] == '0' && (mot[1] == 'x' || mot[1] == 'X')) {
    debut += 2;
    base = 16;
  }
  if (debut == fin) return false;
  const auto [p, e] = std::from_chars(debut, fin, valeur, base);
  return e == std::errc{} && p == fin;
}

int ChiffreHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// On failure the pairs before the bad one stay in the list: "0a1g" leaves the single byte 0x0a. An
// empty word is refused, since "-" is how no bytes are written.
bool LireOctetsHex(const std::string& mot, std::vector<std::uint8_t>& octets) {
  octets.clear();
  if (mot == "-") return true;
  if (mot.empty() || mot.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < mot.size(); i += 2) {
    const int fort = ChiffreHex(mot[i]), faible = ChiffreHex(mot[i + 1]);
    if (fort < 0 || faible < 0) return false;
    octets.push_back(std::uint8_t(fort * 16 + faible));
  }
  return true;
}

// Gives lower-case pairs that LireOctetsHex reads back, 0x1B as "1b". With n at 0 the pointer is
// not read.
std::string TexteHex(const std::uint8_t* octets, std::size_t n) {
  if (n == 0) return "-";
  static const char kChiffres[] = "0123456789abcdef";
  std::string t;
  for (std::size_t i = 0; i < n; ++i) {
    t += kChiffres[octets[i] >> 4];
    t += kChiffres[octets[i] & 15];
  }
  return t;
}

bool LireCodeRequete(const std::string& mot, std::uint32_t& code) {
  if (LireEntier(mot, code)) return true;
  // Several codes may share a name: a name read here must name one only.
  int trouves = 0;
  for (const TNomCommande& nom : NomsCommandes()) {
    if (mot == nom.Nom) {
      code = nom.Code;
      ++trouves;
    }
  }
  // After a refusal for several matches, code holds the last of them, so callers must go by the
  // result.
  return trouves == 1;
}

std::vector<std::string> MotsDuTexte(const std::string& texte) {
  std::vector<std::string> mots;
  std::istringstream lignes(texte);
  for (std::string ligne; std::getline(lignes, ligne);) {
    // The cut comes before the split into words, so "base#x" yields "base" and no argument can
    // contain "#".
    if (const auto diese = ligne.find('#'); diese != std::string::npos) ligne.erase(diese);
    std::istringstream l(ligne);
    for (std::string mot; l >> mot;) mots.push_back(mot);
  }
  return mots;
}

// On a fault, the steps read before it remain in the list; erreur is written only then.
bool LireEtapes(const std::vector<std::string>& mots, std::vector<TEtape>& etapes, std::string& erreur) {
  etapes.clear();
  std::size_t i = 0;
  // The next argument of the step being read; False at the end of the words.
  auto argument = [&](std::string& mot) {
    // Takes the next word whatever it is: in "base-fichier quitter", the file is named "quitter"
    // and no step to quit follows.
    if (i >= mots.size()) return false;
    mot = mots[i++];
    return true;
  };
  while (i < mots.size()) {
    const std::size_t debut = i;
    const std::string nom = mots[i++];
    TEtape e;
    std::string a, b, c;
    bool bon = true;
    if (nom == "login") {
      e.Genre = TGenreEtape::Login;
    } else if (nom == "login-refuse") {
      e.Genre = TGenreEtape::LoginRefuse;
      // The number is read wide and then bounded, so 256 is refused instead of wrapping to 0 as a
      // byte would.
      bon = argument(a) && LireEntier(a, e.Nombre) && e.Nombre >= 0 && e.Nombre <= 255;
    } else if (nom == "utilisateurs") {
      e.Genre = TGenreEtape::Utilisateurs;
    } else if (nom == "base") {
      e.Genre = TGenreEtape::Base;
    } else if (nom == "base-fichier") {
      e.Genre = TGenreEtape::Base;
      bon = argument(e.Fichier) && !e.Fichier.empty();
    } else if (nom == "requete") {
      e.Genre = TGenreEtape::Requete;
      bon = argument(a) && LireCodeRequete(a, e.Code) && argument(b) && LireEntier(b, e.Valeur) && argument(c) &&
            LireOctetsHex(c, e.Octets);
    } else if (nom == "envoyer") {
      e.Genre = TGenreEtape::Envoyer;
      bon = argument(a) && LireCodeRequete(a, e.Code) && argument(b) && LireEntier(b, e.Valeur) && argument(c) &&
            LireOctetsHex(c, e.Octets);
    } else if (nom == "reponse") {
      e.Genre = TGenreEtape::Reponse;
      bon = argument(a) && LireOctetsHex(a, e.Octets);
    } else if (nom == "attendre") {
      e.Genre = TGenreEtape::Attendre;
      bon = argument(a);
      if (bon && a == "deconnexion") {
        e.Evenement = TEvenementAttendu::Deconnexion;
      } else if (bon) {
        if (a == "diffusion")
          e.Evenement = TEvenementAttendu::Diffusion;
        else if (a == "debut")
          e.Evenement = TEvenementAttendu::Debut;
        else if (a == "fin")
          e.Evenement = TEvenementAttendu::Fin;
        else if (a == "message")
          e.Evenement = TEvenementAttendu::Message;
        else if (a == "reponses")
          e.Evenement = TEvenementAttendu::Reponses;
        else
          bon = false;
        // Testing bon first keeps an unknown event from taking one more word as its count.
        bon = bon && argument(b) && LireEntier(b, e.Nombre) && e.Nombre >= 0;
      }
    } else if (nom == "creer-utilisateur") {
      e.Genre = TGenreEtape::CreerUtilisateur;
      // The limit of 3 counts bytes, not letters: an accented letter in UTF-8 uses two of them.
      bon = argument(a) && !a.empty() && a.size() <= 3;
      e.Octets.assign(a.begin(), a.end());
    } else if (nom == "supprimer-utilisateur") {
      e.Genre = TGenreEtape::SupprimerUtilisateur;
      bon = argument(a) && LireEntier(a, e.Nombre);
    } else if (nom == "eleve") {
      e.Genre = TGenreEtape::Eleve;
      bon = argument(a) && LireEntier(a, e.Nombre) && e.Nombre >= 1 && e.Nombre <= 1000;
    } else if (nom == "exclusif") {
      e.Genre = TGenreEtape::Exclusif;
      bon = argument(a) && LireEntier(a, e.Nombre) && (e.Nombre == 0 || e.Nombre == 1);
    } else if (nom == "quitter-exclusif") {
      e.Genre = TGenreEtape::QuitterExclusif;
      bon = argument(a) && LireEntier(a, e.Nombre) && (e.Nombre == 0 || e.Nombre == 1);
    } else if (nom == "annexe") {
      e.Genre = TGenreEtape::Annexe;
      bon = argument(a) && LireEntier(a, e.Nombre) && e.Nombre >= 0;
    } else if (nom == "annuler-login") {
      e.Genre = TGenreEtape::AnnulerLogin;
    } else if (nom == "quitter") {
      e.Genre = TGenreEtape::Quitter;
    } else {
      erreur = "etape inconnue : " + nom;
      return false;
    }
    // Joins the words taken so far. Reading stops at the first bad argument, so "requete zz 0 -"
    // with zz unknown is reported as "requete zz".
    for (std::size_t j = debut; j < i; ++j) e.Texte += (j == debut ? "" : " ") + mots[j];
    if (!bon) {
      erreur = "etape mal formee : " + e.Texte;
      return false;
    }
    etapes.push_back(std::move(e));
  }
  return true;
}
