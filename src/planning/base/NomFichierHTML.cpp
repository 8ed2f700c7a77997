/*
 * Builds the path of a base's HTML index page from the base's file name and a data folder. The
 * one-argument form takes that folder from the environment, read again at each call, and
 * ActualiserNomFichierHTML stores the result in the parameters, replacing what was there. Nothing
 * here creates a folder or a file.
 */
#include "planning/base/NomFichierHTML.h"

#include <cstdlib>

#include "kernel/system/Fichiers.h"
#include "planning/base/ParametresBase.h"

String TNomFichierCompletHTML::Repertoire() const {
  String dossier = TPath::Dossier(NomFichier);
  // The size test keeps the root folder "/" whole instead of making it empty.
  if (dossier.size() > 1 && dossier.back() == TPath::Delimiteur) dossier.pop_back();
  return dossier;
}

String DossierDonneesServeur() {
  auto avecDelimiteur = [](String dossier) {
    if (!dossier.empty() && dossier.back() != TPath::Delimiteur) dossier += TPath::Delimiteur;
    return dossier;
  };
  // A variable set to an empty text counts as unset. This folder is used as given, without
  // "vr-serveur/" added.
  if (const char* dossier = std::getenv("VR_DOSSIER_DONNEES"); dossier && *dossier)
    return avecDelimiteur(Utf8VersCp1252(dossier));
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return avecDelimiteur(Utf8VersCp1252(xdg)) + "vr-serveur/";
  const char* home = std::getenv("HOME");
  return avecDelimiteur(Utf8VersCp1252(home && *home ? home : "/tmp")) + ".local/share/vr-serveur/";
}

String NomFichierHTMLDeBase(const String& nomBase, const String& dossierDonnees) {
  String nom = TPath::NomFichier(nomBase);
  const String extension = TPath::Extension(nom);
  nom.resize(nom.size() - extension.size());
  while (!nom.empty() && nom.back() == ' ') nom.pop_back();
  String dossier = dossierDonnees;
  // An empty folder gets no delimiter, which would turn the relative path into one from the root.
  if (!dossier.empty() && dossier.back() != TPath::Delimiteur) dossier += TPath::Delimiteur;
  return dossier + "Dossier_HTML/" + nom + "/index.htm";
}

String NomFichierHTMLDeBase(const String& nomBase) { return NomFichierHTMLDeBase(nomBase, DossierDonneesServeur()); }

void ActualiserNomFichierHTML(TParametresBase& parametres, const String& nomBase) {
  parametres.FichierRacineHTML = NomFichierHTMLDeBase(nomBase);
}
