#pragma once
// The server's main window: 814 x 680, its title band with the state of the
// planning, its base, backup and archive lines and its buttons, the
// navigation bar over the work group "PRINCIPAL" (four tabs and their
// displays), the container where the current display's screen or the lock
// picture appears, and the main menu. It draws the state of the main
// window's object (the rules of ReglesFenetreServeur) and runs its commands
// (TCommandesBase); it is that object's view.
//
// The window locks itself after 180 s without keyboard or mouse activity
// (automatic locking on): an application-wide event filter feeds the
// inactivity watcher, whose delay runs on the loop's clock. Locked, the
// displays but the connection tab ask the administrator's login first.
//
// The window keeps no record pointer across a nested loop: a display's
// screen and the administrator are found again by name and by number.
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "app/CommandesBase.h"
#include "app/window/DialoguesLogin.h"
#include "app/window/ListeUtilisateursConnectes.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/VueServeurPrincipal.h"
#include "ui/skin/ActionDifferee.h"
#include "ui/skin/CollectionAffichage.h"

class QAction;
class TSVMainMenu;
class TSVPopupMenu;
class TSVControleOngletsEtAffichages;
class TSVFlatBoutonImage;
class TSVbsSkinButton;
class TSVbsSkinEdit;
class TSVSkinPanelArrondi;
class TZytPanel;
class TFenetrePrincipale;

inline constexpr std::uint32_t kDelaiVerrouillageSecondes = 180;

// What the window shows of the object's state, read from the object.
TEtatFenetreServeur EtatFenetre(TFormServeurPrincipalNouveau& fiche);

class TActualisateurDAffichageServeur : public TActionDifferee {
 public:
  explicit TActualisateurDAffichageServeur(TFenetrePrincipale& fenetre) : TActionDifferee(500), fenetre_(fenetre) {}

 protected:
  void Executer() override;

 private:
  TFenetrePrincipale& fenetre_;
};

// What the commands ask of the services' windows (the mail and backup
// settings, the support form, the base search, the archives): the program
// gives a maker, and each window makes its own services from it. Without
// one the services answer "not available".
using TFabriqueServicesCommandes = std::function<std::unique_ptr<IServicesCommandes>()>;
void DefinirFabriqueServicesCommandes(TFabriqueServicesCommandes fabrique);

class TFenetrePrincipale : public QWidget, public IServicesCommandes {
 public:
  TFenetrePrincipale(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& fiche);
  ~TFenetrePrincipale() override;

  // --- the view
  void Actualiser(bool maintenant);
  bool AfficherAffichage(const String& onglet, const String& affichage, bool forcer);
  void ReactiverAffichage();
  bool ActualiserFicheAdministration();
  void ActualiserMenus();
  void MAJBarreTitre();
  // The login dialog (the road's states 8 and after): shown or hidden.
  std::function<void(bool visible)> SurDialogueLogin;
  // The "?" menu's about item.
  std::function<void()> SurAPropos;

  // The window's part of the road to the controller, at each of its steps:
  // disabled while the link opens (4, 5, 6: the connection wait screen
  // shown) and while the login is asked or sent (7 to 10); enabled and both
  // screens hidden otherwise.
  void AppliquerEtatConnexion();
  QWidget* AttenteConnexion() const;
  TEcranIdentificationServeur& EcranIdentification() { return *identification_; }
  // The administrator's confirmation of the guarded actions.
  TSaisieLoginFenetre& SaisieLogin() { return saisieLogin_; }

  // --- lock
  void Verrouiller(bool verrouille);
  void DefinirVerrouillageAuto(bool actif);
  bool Verrouille() const { return verrouille_; }
  bool VerrouillageAuto() const { return verrouillageAuto_; }
  // The reaction to the inactivity: entry ended, other windows closed, lock.
  void InactiviteEcoulee();
  // The lock button's click.
  void CliquerVerrou();

  // --- the dialogs the commands open: the window's own, and the services'
  // windows through the services the window made.
  bool ParametrerGrille(TSaisieGrille& saisie) override;
  void ModifierMotDePasse() override;
  std::int32_t ChoisirPlanning() override;
  // The connected users' window, modal; refreshed with the window meanwhile.
  void AfficherConnectes() override;
  TFormListeUtilisateursConnectes* FenetreConnectes() const { return connectes_; }
  bool ChoisirBase(String& chemin, bool conversion) override;
  void RechercherBase() override;
  void ParametrerSauvegardes() override;
  std::int32_t VerifierBase(std::int32_t mode) override;
  bool ParametrerExportAuto(TypeParametresExportAutoQuellar& parametres) override;
  bool ParametrerMessagerie() override;
  void EnvoyerBaseAssistance() override;
  bool ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte, String& baseRecuperee) override;
  IServicesCommandes* Services() const { return services_.get(); }

  // --- commands: each ends an in-place entry first (and does nothing more
  // when one ran), then goes through the commands' guard.
  bool ExecuterCommande(TCommandeBase commande, std::int32_t argument = 0);
  TCommandesBase& Commandes() { return *commandes_; }
  // The code of the administrator the window knows (empty: none).
  String CodeAdministrateur() const;

  // --- parts, by the names the screens give them
  TGroupeDeTravailVR& GroupeDeTravail() { return *groupe_; }
  TSVControleOngletsEtAffichages& ControleOnglets() { return *onglets_; }
  TSVMainMenu& MenuServeur() { return *menu_; }
  // A menu item or a button by its component name ("CmdEnregistrer",
  // "BtnNouvelle"...), none when the window has none of that name.
  QAction* Action(const std::string& nom) const;
  QWidget* Composant(const std::string& nom) const;
  QWidget* FrameAffichee() const { return frame_; }
  QLabel* ImageVerrou() const { return imageVerrou_; }
  QWidget* Conteneur() const;
  TFormServeurPrincipalNouveau& Fiche() { return fiche_; }
  // Refreshes done (the deferred ones count once).
  int Actualisations() const { return actualisations_; }

 protected:
  void closeEvent(QCloseEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void Construire();
  void ConstruireMenus();
  void ConstruireOnglets();
  // The reopen menu: one entry per remembered base within reach, then the
  // settings of their number.
  void RemplirMenuBases(TSVPopupMenu& menu);
  void ActualiserMaintenant();
  QAction* AjouterCommande(TSVPopupMenu& menu, const std::string& nom, const char* cle, std::function<void()> routine);
  bool DemandeActivationAffichage(TAffichageVR& affichage);
  void AffichageActive(TAffichage& affichage);
  void LibererFrame();
  void DisposerConteneur();

  TBoucleMessages& boucle_;
  TFormServeurPrincipalNouveau& fiche_;
  std::unique_ptr<IServicesCommandes> services_;
  std::unique_ptr<TCommandesBase> commandes_;
  QPointer<TFormListeUtilisateursConnectes> connectes_;
  std::unique_ptr<TGroupeDeTravailVR> groupe_;
  std::unique_ptr<TActualisateurDAffichageServeur> actualisateur_;
  class TGardeActivite;
  std::unique_ptr<TGardeActivite> activite_;
  TSVMainMenu* menu_ = nullptr;
  TSVControleOngletsEtAffichages* onglets_ = nullptr;
  TSVFlatBoutonImage* boutonVerrou_ = nullptr;
  TZytPanel* panelPrincipal_ = nullptr;
  TZytPanel* panelContainer_ = nullptr;
  TSVSkinPanelArrondi* panelArrondi_ = nullptr;
  QLabel* labelTitre_ = nullptr;
  QLabel* imageVerrou_ = nullptr;
  QPointer<QWidget> frame_;
  std::unique_ptr<QWidget> attenteConnexion_;
  std::unique_ptr<TEcranIdentificationServeur> identification_;
  TSaisieLoginFenetre saisieLogin_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QWidget*> composants_;
  bool verrouille_ = false;
  bool verrouillageAuto_ = true;
  bool actualisationEnCours_ = false;
  bool titreEnCours_ = false;
  bool detruite_ = false;
  bool fermee_ = false;
  int actualisations_ = 0;
};

// The window as the object's view; it answers nothing once the window is
// gone.
class TVueFenetrePrincipale : public IVueServeurPrincipal {
 public:
  explicit TVueFenetrePrincipale(TFenetrePrincipale& fenetre) : fenetre_(&fenetre) {}
  void Actualiser(bool maintenant) override;
  bool AfficherAffichage(const String& onglet, const String& affichage, bool forcer) override;
  void AfficherDialogueLogin(bool visible) override;
  bool ActualiserFicheAdministration() override;
  ISaisieLogin* SaisieLoginAdministrateur() override;

 private:
  QPointer<TFenetrePrincipale> fenetre_;
};
