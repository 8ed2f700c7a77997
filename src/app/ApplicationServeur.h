#pragma once
// The server program's application class, the last of the chain: its
// initialisation makes the planning's persistent base, sets the title and
// the current user code "SPR", opens the session key of the registry with
// its remembered bases, then makes the main window's object and the global
// data module (the login dialog and the selection form exist only with a
// screen) and hands the idle routine to the main window; its termination
// ends the main window's road, saves the open base when it has changes,
// and frees the forms.
#include <cstdint>
#include <functional>

#include "app/ApplicationVR.h"

class TFormServeurPrincipalNouveau;
class TFicheGlobales;
class TControleurActiviteUtilisateur;

class TApplicationServeur : public TApplicationVRBase {
  VR_CLASSE_DECLARER(TApplicationServeur, TApplicationVRBase)
  TApplicationServeur();
  ~TApplicationServeur() override;

  void Initialiser() override;
  void Terminer() override;
  // The identity of the service: the served profile when the data server
  // has a base loaded, else none.
  void DeclarerService() override;
  // Base n of the planning with the server's work session and the base
  // control that reads the parameters; the global data module follows it.
  TNetBase* CreerNetBase() override;
  void JeuCouleursSkinPrincipale(std::int32_t& jeu) override { jeu = 6; }

  // The application's title: the version text at level 0 with the server
  // kind and the product's name.
  String Titre;
  // Once, when the data server first listens, with its TCP port.
  std::function<void(std::uint16_t port)> SurServeurPret;
  // Where the main window reads its settings (the program's key and the
  // folder of the security rules); empty: kCleProgrammeServeur and the
  // machine hive's folder.
  String CleProgramme, DossierReglages;
  // The name of the server profile to serve, from the command line; empty:
  // the ProfilServeur setting's number.
  String ProfilDemande;

 private:
  // Service mode's unattended login: the credentials the manager hands the
  // service (or the older command line's), decoded and given to the road.
  void ConnexionService(TFormServeurPrincipalNouveau& fiche);
  std::unique_ptr<TControleurActiviteUtilisateur> controleurActivite_;
};

// The application as TApplicationServeur; a wrong class throws std::bad_cast.
TApplicationServeur& InstanceApplicationServeur();
// The program's application class, for DefinirClasseApplication.
TApplicationSorvane* CreerApplicationServeur();

// The main window's object while the application runs; null otherwise.
extern TFormServeurPrincipalNouveau* FormServeurPrincipalNouveau;
