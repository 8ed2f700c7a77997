#pragma once
// What an independent reader (python3-dbfread, character fields in code
// page 850) finds in a dBase file: the header's counts, the fields and
// each record's values as texts (None for a blank number or date).
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace essai_dbf {

struct ChampLu {
  std::string Nom, Type;
  int Longueur = 0, Decimales = 0;
};

struct FichierLu {
  bool Lu = false;
  int Enregistrements = -1, LongueurEntete = -1, LongueurEnregistrement = -1;
  std::vector<ChampLu> Champs;
  std::vector<std::vector<std::string>> Valeurs;
  std::string Sortie;
  // The value of a field in a record, by the field's name.
  std::string Valeur(std::size_t enregistrement, const std::string& champ) const {
    for (std::size_t i = 0; i < Champs.size(); ++i)
      if (Champs[i].Nom == champ && enregistrement < Valeurs.size() && i < Valeurs[enregistrement].size())
        return Valeurs[enregistrement][i];
    return "<absent>";
  }
};

// Debian's python3 (the one with python3-dbfread), else the first in PATH.
inline std::string PythonDbf() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline bool DbfreadPresent() {
  return std::system((PythonDbf() + " -c 'import dbfread' 2>/dev/null").c_str()) == 0;
}

// `source`: the checkout (VR_SOURCE_DIR of the test's own file).
inline FichierLu LireDbf(const std::string& source, const std::string& chemin) {
  FichierLu lu;
  const std::string commande = PythonDbf() + " " + source + "/tests/tools/lire_dbf.py '" + chemin + "' 2>&1";
  FILE* tube = ::popen(commande.c_str(), "r");
  if (!tube) return lu;
  char tampon[65536];
  std::size_t n;
  while ((n = std::fread(tampon, 1, sizeof tampon, tube)) > 0) lu.Sortie.append(tampon, n);
  lu.Lu = ::pclose(tube) == 0;
  std::istringstream lignes(lu.Sortie);
  std::string ligne;
  while (std::getline(lignes, ligne)) {
    if (ligne.rfind("ENTETE ", 0) == 0) {
      std::istringstream(ligne.substr(7)) >> lu.Enregistrements >> lu.LongueurEntete >> lu.LongueurEnregistrement;
    } else if (ligne.rfind("CHAMP ", 0) == 0) {
      ChampLu c;
      std::istringstream(ligne.substr(6)) >> c.Nom >> c.Type >> c.Longueur >> c.Decimales;
      lu.Champs.push_back(c);
    } else if (ligne.rfind("ENREG ", 0) == 0) {
      std::vector<std::string> valeurs;
      std::string reste = ligne.substr(6), valeur;
      std::size_t debut = 0;
      for (;;) {
        const std::size_t barre = reste.find('|', debut);
        valeurs.push_back(reste.substr(debut, barre == std::string::npos ? std::string::npos : barre - debut));
        if (barre == std::string::npos) break;
        debut = barre + 1;
      }
      lu.Valeurs.push_back(std::move(valeurs));
    }
  }
  return lu;
}

}  // namespace essai_dbf
