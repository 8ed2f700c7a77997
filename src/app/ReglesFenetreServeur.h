#pragma once
// The main window's rules without the window: from the state of the server
// (the road's state, the served profile, the loaded base, the controller's
// link, the data server, its exclusive use), which menu items and buttons
// are shown and enabled and with which captions, the title and state texts,
// the backup and archive lines, and the closing rules. The window layer
// draws what these answer; the tests check the rules here, on a server
// with or without a screen.
//
// Also the window's trace "VrServeur.Trace": in the server's state folder,
// its level from the user hive's value "Traces" of the program's key (0:
// no trace); a level above 0 starts each run with a new file. Only the
// lines the window traces go there, never a password.
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "platform/rtl/Chaine.h"

// What the rules read of the server.
struct TEtatFenetreServeur {
  std::int32_t Etat = 2;  // the road's state byte, 0 to 22
  bool ProfilServi = false;
  bool BaseChargee = false;
  bool ControleurTcp = false;  // the controller's TCP link is up
  bool ControleurUdp = false;  // the controller is searched by UDP
  bool ServeurActif = false;   // the data server serves
  bool ModeExclusif = false;   // a client holds the base alone
  bool ModeService = false;    // the program runs as a service
  bool SauvegardeActive = false, ArchivageActif = false;
  String DossierSauvegarde, DossierArchivage;
};

struct TDisponibilite {
  bool Visible = true;
  bool Actif = false;
  bool operator==(const TDisponibilite&) const = default;
};

// What the window shows for that state. Menu items and buttons by their
// component names ("BtnNouvelle", "CmdEnregistrer"...); captions as the
// texts of their keys.
struct TAffichageFenetre {
  std::map<std::string, TDisponibilite> Elements;
  String LibelleOuvrirPlanning, ConseilOuvrirPlanning;
  String LibelleMettreEnService;
  String LibelleRechercheControleur;
  // The tabs "PLANGS", "UTLS" and "PRM_SECR" (the connection tab always is).
  bool OngletsAdministration = false;
  // The state text after "Serveur Vardello - " in the title label.
  String TexteEtat;
  String LabelTitre;
  // The backup and archive lines: hidden without a served profile and a
  // loaded base; else the folder, or the "disabled" text.
  bool LignesSauvegarde = false;
  String LigneSauvegarde, LigneArchivage;

  const TDisponibilite& Element(const std::string& nom) const;
};

TAffichageFenetre AffichageFenetre(const TEtatFenetreServeur& etat);

// The window's caption: the product's version text at level 4, then, with
// an administrator known, " - ", the administrator's code, a blank and the
// text of "EslPrincipalConnecte".
String TitreFenetre(const String& codeAdministrateur);

// What closing the window asks first.
enum class TFermetureFenetre {
  Fermer,             // nothing to ask
  DesactiverServeur,  // clients connected: the data server's deactivation asks (it counts them)
  Confirmer,          // serving without clients: "VRServeurPrincipalConfirmerQuitter"
};
TFermetureFenetre PremiereEtapeFermeture(bool serveurActif, std::int32_t clientsConnectes);
// Whether, in that state, closing needs the administrator's check (the
// states 7 to 22, where a planning may be served).
bool FermetureGardee(std::int32_t etat);

class TTraceFenetre {
 public:
  // The trace of `dossier` at `niveau`; a level above 0 deletes the previous
  // file first. Nothing is opened at level 0.
  TTraceFenetre(const String& dossier, std::int32_t niveau);
  std::int32_t Niveau() const { return niveau_; }
  const String& Chemin() const { return chemin_; }
  // One line, when the trace is on.
  void Tracer(const String& texte);

 private:
  String chemin_;
  std::int32_t niveau_ = 0;
  std::ofstream fichier_;
};

// The level of the trace, the user hive's integer "Traces" under the
// program's key (0 when absent).
std::int32_t NiveauTraceFenetre(const String& cleProgramme);
