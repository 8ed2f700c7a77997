/*
 * Builds and drives the server's main window: menus, tab strip, title panel and a container
 * holding one screen at a time. Most menu items and buttons lead to ExecuterCommande, which ends a
 * running entry, runs the command and refreshes the window. The refresh reads the server's state
 * once, has it turned into captions and availability, and applies these by name to the widgets and
 * menu actions recorded during construction. A display is opened through a guard, which may ask
 * for a login, and then replaces the current screen. The lock is a flag whose effects are applied
 * by the refresh.
 */
#include "app/window/FenetrePrincipale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>

#include "app/ApplicationSorvane.h"
#include "app/BasesRecentes.h"
#include "app/CommandesService.h"
#include "app/window/FicheNombreBases.h"
#include "app/window/EcranSelec.h"
#include "app/window/ListeUtilisateursConnectes.h"
#include "app/window/APropos.h"
#include "app/window/EcranMotDePasse.h"
#include "app/window/EcransAffichages.h"
#include "app/window/ecrans/Actualisable.h"
#include "app/window/FicheParametresGrille.h"
#include "app/window/FicheParametresServeur.h"
#include "kernel/system/ActiviteUtilisateur.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Panneaux.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ControleOngletsEtAffichages.h"
#include "ui/skin/FichesApplication.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/Menus.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/SaisiesPack.h"
#include "ui/skin/SkinsApplication.h"

namespace {

// The client area below the menu is cut into three bands: 95 pixels for the main panel, 112 for
// the title panel, and the remaining 680 - 95 - 112 = 473 for the displays' container.
constexpr int kLargeurClient = 814;
constexpr int kHauteurClient = 680;
constexpr int kHauteurPanelPrincipal = 95;
constexpr int kHauteurPanelTitre = 112;

QString Cle(const char* cle) { return TexteCle(String(cle)); }

// Whether an in-place entry runs, as the kit's end of entry sees it.
bool EntreeEnCours() { return HookSaisieEnCours ? HookSaisieEnCours() : SaisieEnCours(); }
String TraduireCleUi(const char* cle) { return DepuisQString(TexteCle(String(cle))); }

// The tabs of "PRINCIPAL": name, caption key, displays (name, caption key,
// picture, hint key).
struct TDefAffichage {
  const char* nom;
  const char* libelle;
  const char* image;
  const char* conseil;
};
struct TDefOnglet {
  const char* nom;
  const char* libelle;
  std::vector<TDefAffichage> affichages;
};
// These names are more than labels: screens are registered under the tab's and display's names,
// and the guard, the refresh and the lock button compare tab names such as "PRM_CNX" as literals.
// Renaming one here means renaming it in all those places.
const std::vector<TDefOnglet>& DefinitionOnglets() {
  static const std::vector<TDefOnglet> onglets{
      {"PLANGS", "SupConstPlannings1", {{"LISTE", "SupConstListe", "AffichageListe", "SupConstAfficherLaListe"}}},
      {"UTLS",
       "SupConstUtilisateurs1",
       {{"LST_UTIL", "EslPrincipalAfficherListeUtilisateurs", "AffichageListe",
         "EslPrincipalAfficherLaListeUtilisateurs"},
        {"LST_PRF_UTIL", "SupConstProfils_dutilisation2", "AffichageProfilAutorisation",
         "SupConstAfficherProfilsUtilisation"},
        {"AFF_UTL", "AdministrationUtilisateursEcrAdminUtilisateursAffectationUtilisateursProfils",
         "AffichageAffectation", "SupConstAfficherLAffectation"}}},
      {"PRM_CNX",
       "EslPrincipalParamatresConnexion",
       {{"LISTE", "EslPrincipalParametrerConnexion", "AffichageParametres", "EslPrincipalParametrerConnexion"}}},
      {"PRM_SECR",
       "EslPrincipalParamatresSecurite",
       {{"LISTE", "EslPrincipalGererConnexion", "AffichageParametres", "EslPrincipalGererConnexion"},
        {"RECAPITULATIF", "EslPrincipalListeConnexions", "AffichageListe", "SupConstAfficherLaListeDesConnexions"}}},
  };
  return onglets;
}

// A display without a screen of its own: its caption, centred.
QWidget* EcranProvisoire(QWidget* parent, const String& libelle) {
  auto* label = new QLabel(VersQString(libelle), parent);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(PoliceEcran("Arial", 10, true));
  return label;
}

}  // namespace

// Keyboard and mouse anywhere in the program count as activity: each one
// restarts the inactivity watcher's delay.
class TFenetrePrincipale::TGardeActivite : public QObject, public TControleurActiviteUtilisateur {
 public:
  TGardeActivite(TBoucleMessages& boucle, TFenetrePrincipale& fenetre)
      : TControleurActiviteUtilisateur(boucle), fenetre_(fenetre) {
    // On the application object the filter sees the events of the program's widgets before they
    // do, whichever window they belong to. The destructor takes it off while the whole object
    // still exists.
    qApp->installEventFilter(this);
  }
  ~TGardeActivite() override { qApp->removeEventFilter(this); }
  const TClass& ClassType() const override { return TControleurActiviteUtilisateur::Classe(); }
  void DelaiEcoule() override {
    ProtegerQt([this] { fenetre_.InactiviteEcoulee(); });
  }
  // Each path returns false, so the events go on to their targets: the filter watches and consumes
  // nothing. While the watcher is not running, it does not look at them at all.
  bool eventFilter(QObject*, QEvent* evenement) override {
    if (!Actif()) return false;
    switch (evenement->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        Relancer();
        break;
      case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(evenement)->globalPosition().toPoint();
        // Only a changed screen position counts. Qt can deliver a move event although the pointer
        // stood still, for example when a widget appears beneath it, and can pass one move to
        // several widgets; neither should put off the lock.
        if (p != dernier_) {
          dernier_ = p;
          Relancer();
        }
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  TFenetrePrincipale& fenetre_;
  QPoint dernier_{-1, -1};
};

// The late half of Actualiser(false): that call only triggers this object, and the work comes back
// here as an immediate refresh.
void TActualisateurDAffichageServeur::Executer() { fenetre_.Actualiser(true); }

// The screens refresh through either interface (the administration frames
// implement IActualisable).
bool ActualiserEcran(QWidget* ecran) {
  // IEcranAffichage is tried first and returns at once, so a screen with both interfaces is
  // refreshed a single time. A null or plain widget, such as the placeholder label, gives false.
  if (auto* e = dynamic_cast<IEcranAffichage*>(ecran)) {
    e->ActualiserEcran();
    return true;
  }
  if (auto* a = dynamic_cast<IActualisable*>(ecran)) {
    a->Actualiser();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
TEtatFenetreServeur EtatFenetre(TFormServeurPrincipalNouveau& fiche) {
  // A snapshot of the server's state in plain values. The refresh takes its decisions from it
  // instead of asking the server again at each step, so captions, visibility and availability
  // within one pass agree with each other.
  TEtatFenetreServeur e;
  e.Etat = std::int32_t(fiche.Etat());
  e.ProfilServi = NumeroProfilServeurCourant() != 0;
  e.BaseChargee = fiche.ServeurDonnees().BaseChargee();
  e.ControleurTcp = fiche.ClientControleur().TcpActif();
  // The search only counts while the link is not up, so the two controller flags are never both
  // true.
  e.ControleurUdp = fiche.RechercheUdp() && !e.ControleurTcp;
  e.ServeurActif = fiche.ServeurDonnees().TcpActif();
  e.ModeExclusif = fiche.ServeurDonnees().EnModeExclusif();
  e.ModeService = fiche.ModeService;
  // The backup and archive settings belong to the served base. Without a served profile or a
  // loaded base they are not read, and the fields keep the values the structure starts with.
  if (e.ProfilServi && e.BaseChargee) {
    const TBaseServiceCommandes base = BaseServieCommandes();
    e.SauvegardeActive = base.Sauvegarde;
    e.DossierSauvegarde = base.DossierSauvegarde;
    e.ArchivageActif = base.Archivage;
    e.DossierArchivage = base.DossierArchivage;
  }
  return e;
}

namespace {
TFabriqueServicesCommandes& FabriqueServices() {
  static TFabriqueServicesCommandes fabrique;
  return fabrique;
}
}  // namespace

// The factory is called once, in the window's constructor, so it must be set before the window is
// created; setting it later does not change an existing window. Without one, services_ stays empty
// and the commands that need it fall back to a neutral answer.
void DefinirFabriqueServicesCommandes(TFabriqueServicesCommandes fabrique) { FabriqueServices() = std::move(fabrique); }

// The order of the steps matters. The work group and its colours come before Construire, which
// reads them back; the menu actions and activite_ must both exist before DefinirVerrouillageAuto
// and Verrouiller, which use them without a test. Verrouiller(false) then runs the first refresh,
// which fills in the captions that Construire leaves empty.
TFenetrePrincipale::TFenetrePrincipale(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& fiche)
    : boucle_(boucle), fiche_(fiche) {
  setObjectName("FormServeurPrincipalNouveau");
  if (FabriqueServices()) services_ = FabriqueServices()();
  commandes_ = std::make_unique<TCommandesBase>(fiche_, *this);
  actualisateur_ = std::make_unique<TActualisateurDAffichageServeur>(*this);
  groupe_ = std::make_unique<TGroupeDeTravailVR>("PRINCIPAL");
  TJeuxCouleurs jeu = JeuxCouleursPredefinis()[kJeuSkinServeur];
  groupe_->DefinirJeuCouleurs(jeu);
  // The connection tab's screen, unless a module gave its own.
  if (!FabriqueEcranAffichage("PRM_CNX", "LISTE"))
    EnregistrerEcranAffichage("PRM_CNX", "LISTE", [](QWidget* parent, TFormServeurPrincipalNouveau& fiche) {
      return new TFicheParametresServeur(parent, fiche);
    });
  Construire();
  auto* attente = new TSVSkinPatience(nullptr, HookSkinApplication ? HookSkinApplication(1) : nullptr,
                                      TSVPatienceOptions(2),
                                      DepuisQString(Cle("EcrParamConnexionAuControleurEnCours")));
  attente->setObjectName("AttenteConnexion");
  attenteConnexion_.reset(attente);
  identification_ = std::make_unique<TEcranIdentificationServeur>(fiche_);
  // The view calls this hook when the login dialog must appear or go, so the dialog's owner stays
  // this window and the view needs to know nothing of it.
  SurDialogueLogin = [this](bool visible) {
    if (visible)
      identification_->Montrer();
    else
      identification_->Cacher();
  };
  activite_ = std::make_unique<TGardeActivite>(boucle_, *this);
  DefinirVerrouillageAuto(true);
  Verrouiller(false);
  MAJBarreTitre();
}

// The flag goes up first, so that a refresh or connection step requested during the teardown
// returns at once. The event filter goes next, then the helpers that refer to the window, then the
// open screen.
TFenetrePrincipale::~TFenetrePrincipale() {
  detruite_ = true;
  activite_.reset();
  actualisateur_.reset();
  attenteConnexion_.reset();
  identification_.reset();
  LibererFrame();
  // The strip reads the model: it goes first.
  delete onglets_;
  // The strip is a child widget, which Qt would otherwise delete in the base class's destructor,
  // after the members, groupe_ included, are already gone.
  onglets_ = nullptr;
}

// The name serves both as the object's name and as the key in actions_, where ActualiserMenus
// finds the item again; it must therefore match the name used in the list of elements. A null key
// gives an empty caption, which the caller then sets on the returned action.
QAction* TFenetrePrincipale::AjouterCommande(TSVPopupMenu& menu, const std::string& nom, const char* cle,
                                             std::function<void()> routine) {
  QAction* action = menu.AjouterItem(cle ? DepuisQString(Cle(cle)) : String(), [routine] {
    ProtegerQt([&] { routine(); });
  });
  action->setObjectName(QString::fromStdString(nom));
  actions_[nom] = action;
  return action;
}

void TFenetrePrincipale::ConstruireMenus() {
  menu_ = new TSVMainMenu(this);
  menu_->setObjectName("MenuServeur");
  // Captions in the text colour over a light gradient of the window's colour
  // set: the menu's own white captions showed nothing on its white bar, nor
  // on the white start of its drop-downs' gradient to black. The drop-downs
  // take these values as they are added.
  menu_->FontColor = 0x000000;
  menu_->EndGradientColor = JeuxCouleursPredefinis()[kJeuSkinServeur].Couleurs[1];
  // Makes the routine of an item that stands for a command. The command and its argument are
  // copied into it, as it runs long after this method has returned.
  auto commande = [this](TCommandeBase c, std::int32_t argument = 0) {
    return [this, c, argument] { ExecuterCommande(c, argument); };
  };
  // Separators are recorded like commands so that the refresh can hide them by name together with
  // the items they set apart.
  auto separateur = [this](TSVPopupMenu& m, const std::string& nom) {
    QAction* s = m.addSeparator();
    s->setObjectName(QString::fromStdString(nom));
    actions_[nom] = s;
  };
  TSVPopupMenu& fichier = *menu_->AjouterMenu(DepuisQString(Cle("SupConstFichier1")));
  actions_["FileMenu"] = fichier.menuAction();
  // The items' availability is read again each time the menu opens.
  connect(&fichier, &QMenu::aboutToShow, this, [this] { ProtegerQt([this] { ActualiserMenus(); }); });
  AjouterCommande(fichier, "CmdDupliquerPlanning", "VrServeurPrincipalNouveauDupliquerPlanning",
                  commande(TCommandeBase::DupliquerPlanning));
  AjouterCommande(fichier, "CmdCreerRaccourci", "EcrMenusCreerRaccourciPlanning", commande(TCommandeBase::CreerRaccourci));
  AjouterCommande(fichier, "CmdOuvrirPlanning", "VrServeurPrincipalNouveauOuvrirPlanning",
                  commande(TCommandeBase::OuvrirFermerPlanning));
  separateur(fichier, "N1");
  AjouterCommande(fichier, "CmdChargerBase", "VrServeurPrincipalNouveauOuvrirBase", commande(TCommandeBase::OuvrirBase));
  TSVPopupMenu* rouvrir = fichier.AjouterSousMenu(DepuisQString(TexteCle("SupConstRéouvrir_une_base4"_cp)));
  rouvrir->setObjectName("RechargerBase");
  actions_["RechargerBase"] = rouvrir->menuAction();
  // The list is rebuilt at each opening, so it follows the bases opened meanwhile. The direct call
  // below fills it a first time, before any opening.
  connect(rouvrir, &QMenu::aboutToShow, this, [this, rouvrir] { ProtegerQt([&] { RemplirMenuBases(*rouvrir); }); });
  RemplirMenuBases(*rouvrir);
  AjouterCommande(fichier, "CmdRecupererBase", "EcrMenusRecupererBaseCompactee", commande(TCommandeBase::Recuperer));
  AjouterCommande(fichier, "CmdNouvelleBase", "EcrMenusNouvelleBase", commande(TCommandeBase::NouvelleBase));
  separateur(fichier, "Trait1Fichier");
  AjouterCommande(fichier, "CmdEnregistrer", "SupConstEnregistrer1", commande(TCommandeBase::Enregistrer));
  AjouterCommande(fichier, "CmdEnregistrerSous", "VrServeurPrincipalNouveauEnregistrerSous",
                  commande(TCommandeBase::EnregistrerSous));
  // The pointer comes from a temporary string that lives until the end of this statement. That is
  // enough, because AjouterCommande turns the key into a caption before it returns and does not
  // keep the pointer.
  AjouterCommande(fichier, "CmdCreerCopieBase", "SupConstCréer_une_copie_de_la_base7"_cp.c_str(),
                  commande(TCommandeBase::CopierBase));
  AjouterCommande(fichier, "CmdArchiverCompacter", "EcrMenusArchiverCompacterBase", commande(TCommandeBase::Archiver));
  separateur(fichier, "N2");
  AjouterCommande(fichier, "ExportAutoQuellar", "EcrMenusExporterAutoVersQuellar",
                  commande(TCommandeBase::ParametresExport));
  separateur(fichier, "N3");
  // The three service items have literal captions instead of keys, hence the null key followed by
  // setText. They call the service functions directly rather than through ExecuterCommande, and
  // step 7 of the refresh sets their visibility and availability.
  AjouterCommande(fichier, "CmdEnregistrerLeService", nullptr, [] {
    CmdEnregistrerLeService(InstanceApplicationCommune(), BaseServieCommandes());
  })->setText(VersQString("Créer le service Windows associé"_cp));
  AjouterCommande(fichier, "CmdDesEnregistrerLeService", nullptr, [] {
    CmdDesEnregistrerLeService(InstanceApplicationCommune());
  })->setText(VersQString("Supprimer le service Windows associé"_cp));
  AjouterCommande(fichier, "CmdDesEnregistrerLesServices", nullptr, [] {
    CmdDesEnregistrerLesServices(InstanceApplicationCommune());
  })->setText(VersQString("Supprimer tous les services Windows "_cp + TraduireCleUi("SupConstVardello2")));
  separateur(fichier, "Trait4Fichier");
  AjouterCommande(fichier, "CmdActiverRechercheControleur", "VRserveurPrincipalNouveauRelancerConnection",
                  commande(TCommandeBase::RechercheControleur));
  TSVPopupMenu* utilitaires = fichier.AjouterSousMenu(DepuisQString(Cle("EcrMenusUtilitaires")));
  actions_["CmdUtilitaires"] = utilitaires->menuAction();
  AjouterCommande(*utilitaires, "CmdConvertirunebase", "VrServeurPrincipalNouveauConvertirBase",
                  commande(TCommandeBase::ConvertirBase));
  AjouterCommande(*utilitaires, "CmdVerifierBase", "SupConstVérifier_la_base4"_cp.c_str(),
                  commande(TCommandeBase::VerifierBase));
  AjouterCommande(*utilitaires, "RechercherBase", "VrServeurPrincipalNouveauRechercherBase",
                  commande(TCommandeBase::RechercherBase));
  AjouterCommande(*utilitaires, "CmdModifierMotDePasse", "SupConstModifier_le_mot_de_passe5",
                  commande(TCommandeBase::ModifierMotDePasse));
  separateur(fichier, "Trait6Fichier");
  AjouterCommande(fichier, "CmdQuitter", "SupConstQuitter", commande(TCommandeBase::Quitter));

  TSVPopupMenu& preferences = *menu_->AjouterMenu(DepuisQString(Cle("EslPrincipalPreferences")));
  actions_["MenuPreferences"] = preferences.menuAction();
  AjouterCommande(preferences, "CmdActiverDesactiverVerrouillageAuto", "EslPrincipalDesactiverVerrouillageAuto", [this] {
    // As in ExecuterCommande, when an entry was running the click only ends it and the setting
    // stays as it was.
    if (TerminerSaisieEnCours(false)) return;
    DefinirVerrouillageAuto(!verrouillageAuto_);
    boutonVerrou_->setToolTip(
        Cle(verrouillageAuto_ ? "EslPrincipalVerrouillageAppli" : "EslPrincipalVerrouillageAppliNonAuto"));
  });
  TSVPopupMenu& web = *menu_->AjouterMenu(DepuisQString(Cle("EcrMenusWeb")));
  actions_["MenuWeb"] = web.menuAction();
  AjouterCommande(web, "CmdMessagerieElectronique", "EcrMenusMessagerieElectronique",
                  commande(TCommandeBase::ParametresMessagerie));
  TSVPopupMenu& assistance = *menu_->AjouterMenu(DepuisQString(Cle("EcrMenusAssistance")));
  actions_["MenuAssistance"] = assistance.menuAction();
  AjouterCommande(assistance, "CmdEnvoiBaseAssistance", "EcrMenusEnvoyerBaseAssistance",
                  commande(TCommandeBase::EnvoiAssistance));
  TSVPopupMenu& aide = *menu_->AjouterMenu("?");
  actions_["Aide1"] = aide.menuAction();
  AjouterCommande(aide, "Apropos1", "SupConstA_propos_...6", [this] {
    // A routine set in SurAPropos takes the place of the built-in box.
    if (SurAPropos)
      SurAPropos();
    else
      AfficherAPropos();
  });
}

// Empties the menu and fills it from the shared list of recent bases. The list is created and
// brought up to date first, since the loop only reads it. The method can be called again at any
// time outside a handler of the menu's own items.
void TFenetrePrincipale::RemplirMenuBases(TSVPopupMenu& menu) {
  menu.clear();
  CreerMenuBases();
  ActualiserMenuBases();
  for (const TEntreeMenuBase& entree : EntreesMenuBases()) {
    switch (entree.Sorte) {
      case TEntreeMenuBase::Genre::Base: {
        if (!entree.Visible) break;
        // The number is copied into the handler, not the entry: the list may have been rebuilt by
        // the time the user clicks. It is also the argument of the command and part of the
        // object's name, so number 3 gives "Base 3".
        const std::int32_t numero = entree.Numero;
        QAction* action = menu.AjouterItem(entree.Legende, [this, numero] {
          ProtegerQt([&] { ExecuterCommande(TCommandeBase::RouvrirBase, numero); });
        });
        action->setObjectName(QString("Base %1").arg(numero));
        break;
      }
      case TEntreeMenuBase::Genre::Separateur:
        menu.addSeparator();
        break;
      case TEntreeMenuBase::Genre::Parametrage: {
        QAction* action = menu.AjouterItem(entree.Legende, [this, &menu] {
          // The menu is rebuilt once this entry's routine has returned.
          ProtegerQt([&] {
            AfficherParametrageBases([this, &menu] {
              // RemplirMenuBases clears the menu and so deletes the very action whose handler is
              // still on the stack here. The queued call waits for the event loop, and with the
              // window as its context Qt drops it if the window is destroyed first.
              QMetaObject::invokeMethod(
                  this, [this, &menu] { ProtegerQt([&] { RemplirMenuBases(menu); }); }, Qt::QueuedConnection);
            });
          });
        });
        action->setObjectName("ParametrageBases");
        break;
      }
    }
  }
}

// Creates the widgets at fixed places and records under a name those that the refresh handles. The
// menus come first, because their height decides where the client area starts and how tall the
// window is. The tabs come last, when the container for their screens exists.
void TFenetrePrincipale::Construire() {
  ConstruireMenus();
  const int hauteurMenu = menu_->sizeHint().height();
  menu_->setGeometry(0, 0, kLargeurClient, hauteurMenu);
  auto* client = new QWidget(this);
  client->setObjectName("Client");
  client->setGeometry(0, hauteurMenu, kLargeurClient, kHauteurClient);
  setFixedSize(kLargeurClient, hauteurMenu + kHauteurClient);
  composants_["Client"] = client;
  TJeuxCouleurs jeu;
  groupe_->LireJeuCouleurs(jeu);

  panelPrincipal_ = new TZytPanel(client);
  panelPrincipal_->setObjectName("PanelPrincipal");
  panelPrincipal_->setGeometry(0, 0, kLargeurClient, kHauteurPanelPrincipal);
  panelPrincipal_->SetColor(jeu.Couleurs[3]);
  labelTitre_ = new QLabel(panelPrincipal_);
  labelTitre_->setObjectName("LabelTitre");
  labelTitre_->setGeometry(12, 6, 560, 26);
  labelTitre_->setFont(PoliceEcran("Arial", 14, true));
  composants_["LabelTitre"] = labelTitre_;
  // Makes a button that runs a command and records it under its name. Some buttons get no caption
  // here, such as "BtnMettreEnServiceBase" and "BtnOuvrirPlanning": theirs depends on the state
  // and is written by the refresh.
  auto bouton = [this](QWidget* parent, const std::string& nom, QRect g, TCommandeBase c) {
    auto* b = new TSVbsSkinButton(parent);
    b->setObjectName(QString::fromStdString(nom));
    b->setGeometry(g);
    b->OnClick = [this, c](TSVbsSkinButton&) { ProtegerQt([&] { ExecuterCommande(c); }); };
    composants_[nom] = b;
    return b;
  };
  bouton(panelPrincipal_, "BtnMettreEnServiceBase", QRect(580, 6, 220, 26), TCommandeBase::MettreEnService);
  onglets_ = new TSVControleOngletsEtAffichages(panelPrincipal_);
  onglets_->setObjectName("ControleOnglets");
  onglets_->Chevauchement = 0;
  onglets_->MargeTexte = 6;
  onglets_->RayonCourbure = 7;
  onglets_->SetHauteurOnglet(22);
  // The tab height is set before this line, which reads the strip's resulting height to rest its
  // bottom edge on the panel's. The width of 814 - 70 = 744 leaves the right end free for the lock
  // button at x = 754 and the delay panel at x = 752.
  onglets_->setGeometry(0, kHauteurPanelPrincipal - onglets_->height(), kLargeurClient - 70, onglets_->height());
  boutonVerrou_ = new TSVFlatBoutonImage(panelPrincipal_);
  boutonVerrou_->setObjectName("BoutonVerrou");
  boutonVerrou_->ChargerImage("VerrouillerApplication");
  boutonVerrou_->move(kLargeurClient - 60, kHauteurPanelPrincipal - 50);
  boutonVerrou_->setToolTip(Cle("EslPrincipalVerrouillageAppli"));
  boutonVerrou_->OnClick = [this](TSVFlatBoutonImage&) { ProtegerQt([&] { CliquerVerrou(); }); };
  composants_["BoutonVerrou"] = boutonVerrou_;
  auto* delai = new TZytPanel(panelPrincipal_);
  delai->setObjectName("PanelDelaiAvantVerrouillage");
  delai->setGeometry(kLargeurClient - 62, kHauteurPanelPrincipal - 20, 50, 16);
  delai->SetCaption("0:00");
  delai->setToolTip(VersQString("Délai avant verrouillage"_cp));
  composants_["PanelDelaiAvantVerrouillage"] = delai;

  // The title panel is a rounded skinned panel in the main skin; the
  // ground around it is the panels' colour (a plain panel behind it: a
  // palette given to the client would pass on to the displays' screens).
  auto* fondTitre = new TZytPanel(client);
  fondTitre->setObjectName("FondTitre");
  fondTitre->setGeometry(0, kHauteurPanelPrincipal, kLargeurClient, kHauteurPanelTitre);
  fondTitre->SetColor(jeu.Couleurs[3]);
  fondTitre->lower();
  auto* titre = new TSVSkinPanelArrondi(client);
  if (HookSkinApplication)
    if (TSVbsSkinData* skin = HookSkinApplication(0)) titre->SetSkin(skin);
  titre->setObjectName("PanelTitre");
  titre->setGeometry(8, kHauteurPanelPrincipal + 4, kLargeurClient - 16, kHauteurPanelTitre - 8);
  // These labels are placed by hand, without a layout, so each is sized to its text once. A label
  // whose text changes later has to be sized again, as the refresh does for the planning's name.
  auto label = [this](QWidget* parent, const std::string& nom, QPoint p, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QString::fromStdString(nom));
    l->move(p);
    l->setFont(PoliceEcran("Arial", 9, true));
    l->adjustSize();
    composants_[nom] = l;
    return l;
  };
  label(titre, "LabelTitrePlanning", {10, 8}, Cle("VrServeurPrincipalNouveauPlanning"));
  label(titre, "LabelNomPlanning", {110, 8}, QString());
  label(titre, "LabelTitreBase", {10, 32}, Cle("VrServeurPrincipalNouveauBase"));
  label(titre, "LabelTitreConnectes", {10, 56}, Cle("VrServeurPrincipalNouveauConnectes"));
  label(titre, "LabelTitreSauvegarde", {420, 8}, Cle("VrServeurPrincipalNouveauSauvegarde"));
  label(titre, "LabelTitreArchivage", {420, 32}, Cle("VrServeurPrincipalNouveauArchivage"));
  // This label and "EditSauvegarde" share the same place, as do the two for the archive. The
  // refresh shows at most one of each pair: the edit with its text when the function is active,
  // the label otherwise.
  label(titre, "LabelSauvegarde", {530, 8}, VersQString("à renseigner"_cp));
  label(titre, "LabelArchivage", {530, 32}, VersQString("à renseigner"_cp));
  auto edit = [this](QWidget* parent, const std::string& nom, QRect g) {
    auto* e = new TSVbsSkinEdit(parent);
    e->setObjectName(QString::fromStdString(nom));
    e->setGeometry(g);
    e->SetReadOnly(true);
    composants_[nom] = e;
    return e;
  };
  // Despite its name this is an edit, and the refresh casts it to that type without a check. The
  // type made here and the casts in ActualiserMaintenant have to change together.
  edit(titre, "LabelNomBase", QRect(110, 28, 290, 21));
  edit(titre, "EditSauvegarde", QRect(530, 4, 250, 21));
  edit(titre, "EditArchivage", QRect(530, 28, 250, 21));
  const int yb = 76;
  auto* mfiche = new TSVFlatBoutonImage(titre);
  mfiche->setObjectName("BtnMFiche");
  mfiche->ChargerImage("MonsieurFiche");
  mfiche->move(10, yb - 4);
  composants_["BtnMFiche"] = mfiche;
  bouton(titre, "BtnOuvrirPlanning", QRect(50, yb, 100, 22), TCommandeBase::OuvrirFermerPlanning);
  bouton(titre, "BtnDupliquerPlanning", QRect(155, yb, 100, 22), TCommandeBase::DupliquerPlanning)
      ->SetCaption(Cle("VrServeurPrincipalNouveauDupliquer"));
  composants_["BtnDupliquerPlanning"]->setToolTip(Cle("VrServeurPrincipalNouveauDupliquerPlanning"));
  bouton(titre, "BtnOuvrir", QRect(270, yb, 100, 22), TCommandeBase::OuvrirBase)->SetCaption(Cle("SupConstCharger1"));
  composants_["BtnOuvrir"]->setToolTip(Cle("VrServeurPrincipalNouveauOuvrirBase"));
  bouton(titre, "BtnNouvelle", QRect(375, yb, 100, 22), TCommandeBase::NouvelleBase)
      ->SetCaption(Cle("SupConstNouvelle_base2"));
  composants_["BtnNouvelle"]->setToolTip(Cle("SupConstNouvelle_base2"));
  bouton(titre, "BtnAfficherConnectes", QRect(490, yb, 140, 22), TCommandeBase::AfficherConnectes)
      ->SetCaption(Cle("VrServeurPrincipalNouveauAfficherListe"));
  bouton(titre, "BtnSauvegarde", QRect(640, yb, 140, 22), TCommandeBase::ParametresSauvegarde)
      ->SetCaption(Cle("VrServeurPrincipalNouveauModifierParametres"));
  // The separator in the fourth colour of the main skin's set, the work
  // group's.
  auto* separateur = new QWidget(titre);
  // A plain child widget does not paint its palette's window colour by itself; without this the
  // line would not show.
  separateur->setAutoFillBackground(true);
  QPalette trait = separateur->palette();
  trait.setColor(QPalette::Window, CouleurQt(jeu.Couleurs[3]));
  separateur->setPalette(trait);
  separateur->setObjectName("PanelSeparateur");
  separateur->setGeometry(10, yb - 8, titre->width() - 20, 1);
  composants_["PanelSeparateur"] = separateur;

  panelContainer_ = new TZytPanel(client);
  panelContainer_->setObjectName("PanelContainer");
  panelContainer_->setGeometry(0, kHauteurPanelPrincipal + kHauteurPanelTitre, kLargeurClient,
                               kHauteurClient - kHauteurPanelPrincipal - kHauteurPanelTitre);
  panelContainer_->SetColor(jeu.Couleurs[3]);
  panelArrondi_ = new TSVSkinPanelArrondi(panelContainer_);
  panelArrondi_->setObjectName("SkinPanelArrondi");
  panelArrondi_->SetCaption(VersQString("Serveur verrouillé"_cp));
  // It uses the application's skin data 0 (the window's colour set): the
  // displays' frames placed in it take that skin from it. Without it they
  // drew with the reference colours, off the window's.
  if (TSVbsSkinData* skin = HookSkinApplication ? HookSkinApplication(0) : nullptr) panelArrondi_->SetSkin(skin);
  // The picture covers the whole rounded panel, over the place of the screens, and is shown only
  // by the refresh of a locked window.
  imageVerrou_ = new QLabel(panelArrondi_);
  imageVerrou_->setObjectName("ImageVerrou");
  imageVerrou_->setAlignment(Qt::AlignCenter);
  imageVerrou_->setPixmap(QPixmap::fromImage(ChargerImage("AccueilVRServeur")));
  imageVerrou_->hide();
  DisposerConteneur();
  ConstruireOnglets();
}

// Leaves a margin of 8 pixels at the left, right and bottom: a container of 814 by 473 gives a
// panel of 798 by 465. The lock picture and the open screen fill that panel, so both follow it. A
// resize arriving before the container is built does nothing.
void TFenetrePrincipale::DisposerConteneur() {
  if (!panelContainer_) return;
  panelArrondi_->setGeometry(8, 0, panelContainer_->width() - 16, panelContainer_->height() - 8);
  imageVerrou_->setGeometry(panelArrondi_->rect());
  if (frame_) frame_->setGeometry(panelArrondi_->rect());
}

QWidget* TFenetrePrincipale::Conteneur() const { return panelArrondi_; }

// Fills the work group's model from the table, sets the guards, and only then gives the tabs to
// the strip, so that the strip has its callbacks from the moment it shows them.
void TFenetrePrincipale::ConstruireOnglets() {
  for (const TDefOnglet& def : DefinitionOnglets()) {
    TOnglet* onglet = groupe_->Onglets().Creer<TOnglet>(def.nom);
    onglet->Libelle = DepuisQString(Cle(def.libelle));
    for (const TDefAffichage& a : def.affichages) {
      TAffichageVR* affichage = onglet->Affichages().Creer<TAffichageVR>(a.nom);
      affichage->Libelle = DepuisQString(Cle(a.libelle));
      affichage->Conseil = DepuisQString(Cle(a.conseil));
      affichage->DefinirImage(groupe_->ImageParNom(a.image));
      // Each display asks this guard before it becomes current. The cast holds because the
      // displays are created as TAffichageVR just above.
      affichage->SurDemandeActivation = [this](TObjetAffichage& o, bool, bool& autoriser) {
        autoriser = DemandeActivationAffichage(static_cast<TAffichageVR&>(o));
      };
    }
    // The first display of each tab is current from the start.
    onglet->Affichages().SetCourant(onglet->Affichages().Element(0));
  }
  // The connection tab is the starting point, as it is the one that can be opened while there is
  // no link to the controller.
  groupe_->Onglets().SetCourant(groupe_->Onglets().OngletParNom("PRM_CNX"));
  // The strip's own question comes before the display's guard. A running entry refuses any change;
  // otherwise, with the link down, only the object named "PRM_CNX" may be activated.
  onglets_->OnQueryPageActivate = [this](TSVControleCollectionAffichage&, TObjetAffichage& o, bool& autorise) {
    if (EntreeEnCours()) {
      autorise = false;
      return;
    }
    autorise = fiche_.ClientControleur().TcpActif() || o.Nom == "PRM_CNX";
  };
  onglets_->OnAffichageActivate = [this](TSVControleOngletsEtAffichages&, TAffichage& a) { AffichageActive(a); };
  onglets_->AfficherOnglets(&groupe_->Onglets());
}

// Decides whether a display may open, in this order: no entry may be running, the open screen must
// agree to be left, and a locked window may require a login. The checks that cost the user nothing
// come first, so no login is asked for a change that would be refused anyway.
bool TFenetrePrincipale::DemandeActivationAffichage(TAffichageVR& affichage) {
  if (EntreeEnCours()) return false;
  if (frame_)
    if (auto* ecran = dynamic_cast<IEcranAffichage*>(frame_.data()); ecran && !ecran->PeutQuitterEcran()) return false;
  TOnglet* onglet = affichage.Onglet();
  if (!verrouille_) {
    // The screens open as the administrator known to the window: its record
    // is the users table's current one, where they read their opener.
    if (const std::int32_t administrateur = fiche_.Administrateur().AdministrateurConnecte)
      if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) base->ChercherUtilisateur(administrateur);
    return true;
  }
  // The connection tab stays reachable while locked, without a login. CliquerVerrou has to make up
  // for this when it unlocks from that tab.
  if (!onglet || onglet->Nom == "PRM_CNX") return true;
  fiche_.Administrateur().DemanderLogin = true;
  // The planning list is not tied to a served profile, so its login is checked with 0; the other
  // tabs pass the number of the profile being served.
  const std::int32_t profil = onglet->Nom == "PLANGS" ? 0 : NumeroProfilServeurCourant();
  if (!fiche_.VerifierLoginAdministrateur(false, profil)) return false;
  return true;
}

void TFenetrePrincipale::LibererFrame() {
  // Deleted at once rather than later, so that the old screen is gone before the next one is made
  // in the same panel.
  if (frame_) delete frame_.data();
  frame_ = nullptr;
}

// Called once the strip has made a display current: frees the former screen, makes the new one in
// the rounded panel and shows it. At most one screen exists at a time, so a screen keeps no state
// between two showings.
void TFenetrePrincipale::AffichageActive(TAffichage& affichage) {
  LibererFrame();
  TOnglet* onglet = affichage.Onglet();
  if (!onglet) return;
  const String nomOnglet = onglet->Nom, nomAffichage = affichage.Nom, libelle = affichage.Libelle;
  QWidget* ecran = nullptr;
  if (TFabriqueEcranAffichage fabrique = FabriqueEcranAffichage(nomOnglet, nomAffichage))
    ecran = fabrique(panelArrondi_, fiche_);
  // A display without a screen (none registered, or its maker could not make
  // one) shows its caption.
  if (!ecran) ecran = EcranProvisoire(panelArrondi_, libelle);
  // It stays hidden while it is named, sized and refreshed, so that it first appears already
  // filled in.
  ecran->hide();
  ecran->setObjectName(VersQString(nomOnglet + "/" + nomAffichage));
  ecran->setGeometry(panelArrondi_->rect());
  frame_ = ecran;
  ActualiserEcran(ecran);
  // Tested again because the refresh just above runs the screen's own code, after which the screen
  // may no longer be there.
  if (frame_) {
    imageVerrou_->hide();
    frame_->show();
  }
}

// Opens a display by name from code instead of by a click. True means that it was really
// activated; an unknown name, a refusal, or a display already on view without the force flag gives
// false.
bool TFenetrePrincipale::AfficherAffichage(const String& nomOnglet, const String& nomAffichage, bool forcer) {
  TOnglet* onglet = groupe_->Onglets().OngletParNom(nomOnglet);
  TAffichage* affichage = onglet ? onglet->Affichages().AffichageParNom(nomAffichage) : nullptr;
  if (!affichage) return false;
  // The frame is part of the test: after a lock the display is still current in the model but its
  // screen has been freed, and it must then be made again even without forcing.
  if (!forcer && affichage->EstCourant() && onglet->EstCourant() && frame_) return false;
  if (!affichage->Activer(true, true)) return false;
  imageVerrou_->hide();
  onglets_->AfficherOnglets(&groupe_->Onglets());
  return true;
}

void TFenetrePrincipale::ReactiverAffichage() {
  TOnglet* onglet = groupe_->Onglets().OngletCourant();
  TAffichage* affichage = onglet ? onglet->Affichages().AffichageCourant() : nullptr;
  // Forced, because the display is already the current one and only its screen needs making again.
  if (affichage) AfficherAffichage(onglet->Nom, affichage->Nom, true);
}

bool TFenetrePrincipale::ActualiserFicheAdministration() {
  // The connected users' window, while open, follows the clients as the
  // open screen does.
  if (connectes_) connectes_->Actualiser();
  // The answer concerns the open screen alone; refreshing the connected users' window does not
  // make it true.
  return frame_ && ActualiserEcran(frame_.data());
}

// Two speeds: with false the request is handed to the refresher, which calls back later, so that
// frequent changes of state need not each redraw the window; with true the work is done before
// returning.
void TFenetrePrincipale::Actualiser(bool maintenant) {
  if (detruite_) return;
  if (!maintenant) {
    actualisateur_->Declencher();
    return;
  }
  ActualiserMaintenant();
}

void TFenetrePrincipale::ActualiserMaintenant() {
  // The steps below can end an entry, open a display or run a screen's code, and any of these may
  // ask for a refresh again. Such a nested request is dropped, not queued, which keeps the method
  // from calling itself without end.
  if (actualisationEnCours_ || detruite_) return;
  actualisationEnCours_ = true;
  // The flag is lowered by a destructor, so it also comes down when a step throws; left up, it
  // would block every later refresh.
  struct TFin {
    bool& drapeau;
    ~TFin() { drapeau = false; }
  } fin{actualisationEnCours_};
  ++actualisations_;
  // 1. The lock.
  if (verrouille_) {
    // Here the lock takes effect: the administrator is forgotten and the open screen is destroyed,
    // not just covered, so nothing of it remains behind the picture. Unlocking therefore needs a
    // new login and a newly made screen.
    boutonVerrou_->ChargerImage("VerrouillerApplicationDeverrouiller");
    fiche_.Administrateur().AdministrateurConnecte = 0;
    LibererFrame();
    imageVerrou_->show();
    imageVerrou_->raise();
  } else {
    boutonVerrou_->ChargerImage("VerrouillerApplication");
    imageVerrou_->hide();
  }
  const TEtatFenetreServeur etat = EtatFenetre(fiche_);
  const TAffichageFenetre a = AffichageFenetre(etat);
  // 2. The administration tabs.
  bool change = false;
  for (const char* nom : {"PLANGS", "UTLS", "PRM_SECR"})
    if (TOnglet* o = groupe_->Onglets().OngletParNom(nom); o && o->Actif != a.OngletsAdministration) {
      // The strip is rebuilt only when a tab's availability has really changed, not at each
      // refresh. The connection tab is not in the list, so its availability is left alone.
      o->Actif = a.OngletsAdministration;
      change = true;
    }
  if (change) onglets_->AfficherOnglets(&groupe_->Onglets());
  TJeuxCouleurs jeu;
  groupe_->LireJeuCouleurs(jeu);
  QPalette palette = labelTitre_->palette();
  // The title takes colour 0 while the administration tabs are available, and the second colour of
  // the work group's set while they are not.
  palette.setColor(QPalette::WindowText, CouleurQt(a.OngletsAdministration ? 0 : jeu.Couleurs[1]));
  labelTitre_->setPalette(palette);
  // 3. The title label.
  labelTitre_->setText(VersQString(a.LabelTitre));
  // 4. Captions and availability.
  auto* ouvrir = static_cast<TSVbsSkinButton*>(composants_["BtnOuvrirPlanning"]);
  ouvrir->SetCaption(VersQString(a.LibelleOuvrirPlanning));
  ouvrir->setToolTip(VersQString(a.ConseilOuvrirPlanning));
  actions_["CmdOuvrirPlanning"]->setText(VersQString(a.ConseilOuvrirPlanning));
  static_cast<TSVbsSkinButton*>(composants_["BtnMettreEnServiceBase"])->SetCaption(VersQString(a.LibelleMettreEnService));
  for (const auto& [nom, dispo] : a.Elements) {
    // The list is shared with ActualiserMenus and may name menu items as well as widgets. Each of
    // the two loops looks names up with find and skips those it does not know, so neither adds an
    // empty entry to its map.
    if (auto it = composants_.find(nom); it != composants_.end()) {
      it->second->setVisible(dispo.Visible);
      it->second->setEnabled(dispo.Actif);
    }
  }
  // 5. The backup and archive lines.
  for (const char* nom : {"LabelSauvegarde", "EditSauvegarde", "LabelArchivage", "EditArchivage"})
    composants_[nom]->setVisible(false);
  // All four were hidden just before, so without these lines nothing shows. With the backup active
  // and the archive not, "EditSauvegarde" and "LabelArchivage" appear. This comes after step 4, so
  // it has the last word on their visibility.
  if (a.LignesSauvegarde) {
    auto ligne = [this](bool active, const String& texte, const char* edit, const char* label) {
      if (active) {
        static_cast<TSVbsSkinEdit*>(composants_[edit])->SetText(VersQString(texte));
        composants_[edit]->setVisible(true);
      } else {
        static_cast<QLabel*>(composants_[label])->setText(VersQString(texte));
        composants_[label]->setVisible(true);
      }
    };
    ligne(etat.SauvegardeActive, a.LigneSauvegarde, "EditSauvegarde", "LabelSauvegarde");
    ligne(etat.ArchivageActif, a.LigneArchivage, "EditArchivage", "LabelArchivage");
  }
  // 6. The planning and its base; the connection tab when the link is down.
  if (etat.ProfilServi && !etat.ControleurTcp) {
    // The entry is ended first, because the display's guard refuses any change while one runs. As
    // the next call does not force, nothing is made again when the connection screen is already on
    // view.
    TerminerSaisieEnCours(true);
    AfficherAffichage("PRM_CNX", "LISTE", false);
  }
  auto* nomPlanning = static_cast<QLabel*>(composants_["LabelNomPlanning"]);
  auto* nomBase = static_cast<TSVbsSkinEdit*>(composants_["LabelNomBase"]);
  if (etat.ProfilServi) {
    if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) {
      // The search moves the table's current record, which open screens may be reading; the saved
      // position guards against that. The name must be read inside this block, while the profile
      // found is still the current one.
      const TPositionSauvee position(base->TableProfilServeur());
      if (base->ChercherProfilServeur(NumeroProfilServeurCourant()))
        nomPlanning->setText(VersQString(base->ProfilCourant().Nom.Chaine()));
    }
    // The label was created with an empty text, so its size has to follow the new name or the name
    // would be cut off.
    nomPlanning->adjustSize();
    nomBase->SetText(VersQString(fiche_.ServeurDonnees().NomBase()));
    nomBase->setVisible(etat.BaseChargee);
  } else {
    nomPlanning->setText(QString());
    nomBase->SetText(QString());
    nomBase->setVisible(false);
  }
  // 7. The service items, then the open screen.
  const TMenusService service = MenusService(InstanceApplicationCommune(), etat.ProfilServi);
  // Visibility is common to the three items, but each has its own availability, worked out from
  // the program's instance and from whether a profile is served.
  actions_["CmdEnregistrerLeService"]->setVisible(service.Visibles);
  actions_["CmdEnregistrerLeService"]->setEnabled(service.Enregistrer);
  actions_["CmdDesEnregistrerLeService"]->setVisible(service.Visibles);
  actions_["CmdDesEnregistrerLeService"]->setEnabled(service.DesEnregistrer);
  actions_["CmdDesEnregistrerLesServices"]->setVisible(service.Visibles);
  actions_["CmdDesEnregistrerLesServices"]->setEnabled(service.DesEnregistrerTous);
  ActualiserFicheAdministration();
  ActualiserMenus();
  MAJBarreTitre();
}

// Runs at the end of a refresh and also each time the file menu opens, and takes its own snapshot,
// so the items are up to date even if the state changed since the last refresh.
void TFenetrePrincipale::ActualiserMenus() {
  const TAffichageFenetre a = AffichageFenetre(EtatFenetre(fiche_));
  for (const auto& [nom, dispo] : a.Elements) {
    if (auto it = actions_.find(nom); it != actions_.end()) {
      it->second->setVisible(dispo.Visible);
      // A separator is kept enabled whatever the list says, and follows it for its visibility
      // only.
      it->second->setEnabled(dispo.Actif || it->second->isSeparator());
    }
  }
  actions_["CmdActiverRechercheControleur"]->setText(VersQString(a.LibelleRechercheControleur));
}

// Gives the code shown in the title bar and passed to the commands. It is empty when nobody is
// logged in, when there is no users base, or when the number is not found.
String TFenetrePrincipale::CodeAdministrateur() const {
  const std::int32_t numero = fiche_.Administrateur().AdministrateurConnecte;
  if (numero == 0) return {};
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base) return {};
  // The current user record is where screens read who opened them, so this lookup must not leave
  // another one there. The returned text is built before the saved position goes out of scope.
  const TPositionSauvee position(base->TableUtilisateurs());
  return base->ChercherUtilisateur(numero) ? base->UtilisateurCourant().Code.Chaine() : String();
}

void TFenetrePrincipale::MAJBarreTitre() {
  // A nested call made while the title is being worked out is dropped.
  if (titreEnCours_) return;
  titreEnCours_ = true;
  setWindowTitle(VersQString(TitreFenetre(CodeAdministrateur())));
  titreEnCours_ = false;
}

// Only sets the flag and the delay; the visible effects, and forgetting the administrator, happen
// in the refresh it runs. The inactivity delay counts only when the window is unlocked and the
// automatic lock is on, and is 0 in all other cases.
void TFenetrePrincipale::Verrouiller(bool verrouille) {
  verrouille_ = verrouille;
  activite_->SetDelaiInactivite(!verrouille && verrouillageAuto_ ? kDelaiVerrouillageSecondes : 0);
  Actualiser(true);
}

void TFenetrePrincipale::DefinirVerrouillageAuto(bool actif) {
  verrouillageAuto_ = actif;
  // The caption names what the next click will do, so it is the opposite of the current setting.
  actions_["CmdActiverDesactiverVerrouillageAuto"]->setText(
      Cle(actif ? "EslPrincipalDesactiverVerrouillageAuto" : "EslPrincipalActiverVerrouillageAuto"));
  // The same condition as in Verrouiller, since either the setting or the lock can change alone.
  // Turning the setting on while the window is locked starts nothing; the delay begins at the next
  // unlocking.
  activite_->SetDelaiInactivite(actif && !verrouille_ ? kDelaiVerrouillageSecondes : 0);
}

void TFenetrePrincipale::InactiviteEcoulee() {
  // The running entry and the secondary windows are closed before the lock, so that none of them
  // stays usable above a locked window.
  TerminerSaisieEnCours(true);
  FermerFichesSecondaires(this);
  Verrouiller(true);
  activite_->SetDelaiInactivite(0);
}

void TFenetrePrincipale::CliquerVerrou() {
  if (EntreeEnCours()) return;
  if (verrouille_) {
    TOnglet* courant = groupe_->Onglets().OngletCourant();
    if (courant && courant->Nom == "PRM_CNX") {
      // The guard lets the connection tab through without a login, so it has to be asked for here;
      // otherwise choosing that tab first would be enough to unlock the window.
      fiche_.Administrateur().DemanderLogin = true;
      if (!fiche_.VerifierLoginAdministrateur(false, 0)) return;
    }
    // The display asks the login itself (its tab's guard) while locked.
    TAffichage* affichage = courant ? courant->Affichages().AffichageCourant() : nullptr;
    if (affichage && !DemandeActivationAffichage(static_cast<TAffichageVR&>(*affichage))) return;
    // The number is read before unlocking and written back after, so the refresh in between cannot
    // lose the administrator who has just logged in. It must be back before ReactiverAffichage,
    // because the guard uses it to place the users table.
    const std::int32_t admin = fiche_.Administrateur().AdministrateurConnecte;
    Verrouiller(false);
    fiche_.Administrateur().AdministrateurConnecte = admin;
    MAJBarreTitre();
    ReactiverAffichage();
  } else {
    Verrouiller(true);
  }
}

bool TFenetrePrincipale::ParametrerGrille(TSaisieGrille& saisie) { return ParametrerGrilleHoraire(saisie); }

void TFenetrePrincipale::ModifierMotDePasse() { ModifierMotDePasseUtilisateur(); }

std::int32_t TFenetrePrincipale::ChoisirPlanning() {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base) return 0;
  // The leading colons choose the free function; inside the class the bare name would mean this
  // method, which takes no arguments. Without a users base the method answers 0.
  return ::ChoisirPlanning(*base, 0, geometry(), true, false);
}

void TFenetrePrincipale::AfficherConnectes() {
  // The modal window runs its own event loop, so this command can arrive again while it is open; a
  // second list is not created.
  if (connectes_) return;
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base) return;
  // Freed when it closes; the window's refresh reaches it meanwhile.
  std::unique_ptr<TFormListeUtilisateursConnectes> fenetre(
      new TFormListeUtilisateursConnectes(fiche_.ServeurDonnees(), *base));
  // Set before the modal call, which returns only when the window closes: the refreshes arriving
  // meanwhile find the list through this member.
  connectes_ = fenetre.get();
  fenetre->CentrerSurFichePrincipale();
  fenetre->ShowModal();
}

bool TFenetrePrincipale::ChoisirBase(String& chemin, bool conversion) {
  // Without services the answer is false, as if nothing had been chosen. The other service
  // commands follow the same pattern: they do nothing, or answer false, or -1 for VerifierBase.
  return services_ ? services_->ChoisirBase(chemin, conversion) : false;
}
void TFenetrePrincipale::RechercherBase() {
  if (!services_) return;
  // The automatic lock stays off while the search window is open.
  const bool avant = verrouillageAuto_;
  DefinirVerrouillageAuto(false);
  services_->RechercherBase();
  // Puts back the setting found at the start rather than simply true, so a lock the user had
  // switched off stays off.
  if (!detruite_) DefinirVerrouillageAuto(avant);
}
void TFenetrePrincipale::ParametrerSauvegardes() {
  if (services_) services_->ParametrerSauvegardes();
}
std::int32_t TFenetrePrincipale::VerifierBase(std::int32_t mode) { return services_ ? services_->VerifierBase(mode) : -1; }
bool TFenetrePrincipale::ParametrerExportAuto(TypeParametresExportAutoQuellar& parametres) {
  return services_ ? services_->ParametrerExportAuto(parametres) : false;
}
bool TFenetrePrincipale::ParametrerMessagerie() { return services_ ? services_->ParametrerMessagerie() : false; }
void TFenetrePrincipale::EnvoyerBaseAssistance() {
  if (services_) services_->EnvoyerBaseAssistance();
}
bool TFenetrePrincipale::ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte, String& baseRecuperee) {
  // Without services this one falls back on the interface's own implementation. The qualified name
  // calls that version directly; an unqualified call would come back to this method.
  return services_ ? services_->ArchiverBaseEnZip(mode, baseOuverte, baseRecuperee)
                   : IServicesCommandes::ArchiverBaseEnZip(mode, baseOuverte, baseRecuperee);
}

// The common road of menu items, buttons and the close button. The result tells whether the
// command was carried out, and is also false when the call only ended an entry. The refresh
// follows whatever the outcome, since even a command that failed may have changed the state.
bool TFenetrePrincipale::ExecuterCommande(TCommandeBase commande, std::int32_t argument) {
  // A command first ends an in-place entry, and does nothing more when one ran.
  if (TerminerSaisieEnCours(false)) return false;
  const bool fait = commandes_->Executer(commande, CodeAdministrateur(), argument);
  Actualiser(true);
  return fait;
}

QAction* TFenetrePrincipale::Action(const std::string& nom) const {
  // Looked up with find, so an unknown name gives null and leaves the map unchanged.
  auto it = actions_.find(nom);
  return it == actions_.end() ? nullptr : it->second;
}

QWidget* TFenetrePrincipale::Composant(const std::string& nom) const {
  auto it = composants_.find(nom);
  return it == composants_.end() ? nullptr : it->second;
}

void TFenetrePrincipale::resizeEvent(QResizeEvent*) {
  ProtegerQt([&] { DisposerConteneur(); });
}

void TFenetrePrincipale::closeEvent(QCloseEvent* evenement) {
  ProtegerQt([&] {
    // The window stays until the loop has ended: the program's end, not the
    // window's, takes it away.
    evenement->ignore();
    if (fermee_) return;
    // The flag is set only when quitting was accepted. If an entry was running or the command was
    // refused it stays false, and the next attempt asks again; once true, further close events do
    // nothing.
    fermee_ = ExecuterCommande(TCommandeBase::Quitter);
  });
}

QWidget* TFenetrePrincipale::AttenteConnexion() const { return attenteConnexion_.get(); }

// Translates the connection's state number into what the user may touch. In states 4 to 6 the
// waiting window shows, in 7 to 10 the login is in progress, and in both ranges the main window is
// disabled. State 5 thus shows the waiting window, while state 8 hides it and opens the dialog to
// input.
void TFenetrePrincipale::AppliquerEtatConnexion() {
  if (detruite_) return;
  const auto etat = std::int32_t(fiche_.Etat());
  const bool lien = etat >= 4 && etat <= 6;
  const bool login = etat >= 7 && etat <= 10;
  setEnabled(!lien && !login);
  // The login dialog takes input only while it asks (state 8).
  identification_->setEnabled(etat == 8);
  identification_->BoutonValider().setEnabled(etat == 8);
  auto* attente = static_cast<TSVSkinPatience*>(attenteConnexion_.get());
  // Visibility is checked first, so that repeated calls in the same state neither show nor hide
  // the waiting window again.
  if (lien && !attente->isVisible())
    attente->Afficher();
  else if (!lien && attente->isVisible())
    attente->Masquer();
}

// ---------------------------------------------------------------------------
void TVueFenetrePrincipale::Actualiser(bool maintenant) {
  // The view may be called while it has no window. Its methods all allow for this and then do
  // nothing, or answer false or null.
  if (!fenetre_) return;
  // The road's step shows at once; the rest of the window within 500 ms.
  fenetre_->AppliquerEtatConnexion();
  fenetre_->Actualiser(maintenant);
}

bool TVueFenetrePrincipale::AfficherAffichage(const String& onglet, const String& affichage, bool forcer) {
  return fenetre_ && fenetre_->AfficherAffichage(onglet, affichage, forcer);
}

void TVueFenetrePrincipale::AfficherDialogueLogin(bool visible) {
  // Both are tested: the window must exist and its hook must be set, as calling an empty function
  // object would throw.
  if (fenetre_ && fenetre_->SurDialogueLogin) fenetre_->SurDialogueLogin(visible);
}

ISaisieLogin* TVueFenetrePrincipale::SaisieLoginAdministrateur() {
  return fenetre_ ? &fenetre_->SaisieLogin() : nullptr;
}

bool TVueFenetrePrincipale::ActualiserFicheAdministration() {
  return fenetre_ && fenetre_->ActualiserFicheAdministration();
}
