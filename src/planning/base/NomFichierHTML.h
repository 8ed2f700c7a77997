#pragma once
// The HTML publication file name of a base: "Dossier_HTML/<base>/index.htm"
// under the server's data folder (the program's folder is read-only), the
// base's name taken without folder and extension, its trailing blanks
// removed. The base parameters keep the name as their FichierRacineHTML,
// which the base's preferences store and a command changes.
#include "platform/rtl/Chaine.h"

struct TParametresBase;

class TNomFichierComplet {
 public:
  TNomFichierComplet() = default;
  explicit TNomFichierComplet(String nom) : NomFichier(std::move(nom)) {}
  virtual ~TNomFichierComplet() = default;
  String NomFichier;
};

class TNomFichierCompletHTML : public TNomFichierComplet {
 public:
  using TNomFichierComplet::TNomFichierComplet;
  // The folder of NomFichier, without its closing delimiter.
  String Repertoire() const;
};

// The server's data folder, ending with its delimiter: VR_DOSSIER_DONNEES,
// else "vr-serveur" under the user's data folder (XDG_DATA_HOME, else
// ~/.local/share).
String DossierDonneesServeur();
String NomFichierHTMLDeBase(const String& nomBase, const String& dossierDonnees);
String NomFichierHTMLDeBase(const String& nomBase);
// The parameters' name made again from the base's file name.
void ActualiserNomFichierHTML(TParametresBase& parametres, const String& nomBase);
