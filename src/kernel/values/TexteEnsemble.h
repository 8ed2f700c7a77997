#pragma once
// A set as text: its runs of consecutive members, "first..last" for a run of
// several, joined by "," and enclosed in "[" and "]".
#include "platform/rtl/Chaine.h"

template <class Membre, class Nom>
String EnsembleEnTexte(int premier, int dernier, Membre&& membre, Nom&& nom) {
  String texte = "[";
  bool debut = true;
  for (int v = premier; v <= dernier;) {
    if (!membre(v)) {
      ++v;
      continue;
    }
    int fin = v;
    while (fin < dernier && membre(fin + 1)) ++fin;
    if (!debut) texte += ",";
    debut = false;
    texte += nom(v);
    if (fin > v) texte += ".." + nom(fin);
    v = fin + 1;
  }
  return texte + "]";
}
