#include "app/ApplicationServeur.h"

#include <typeinfo>

#include "app/FicheGlobales.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/HabillageApplication.h"
#include "app/PlateformeApplication.h"
#include "app/ReglagesServeur.h"
#include "app/VueServeurPrincipal.h"
#include "database/TableXi.h"
#include "kernel/system/ActiviteUtilisateur.h"
#include "kernel/system/Registre.h"
#include "network/bases/NetControleBase.h"
#include "network/sessions/ContexteRequete.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/BaseNetlib.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ControleBaseParametres.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Programme.h"

VR_CLASSE_IMPL(TApplicationServeur)

TFormServeurPrincipalNouveau* FormServeurPrincipalNouveau = nullptr;

namespace {

// The number of remembered bases the registry keeps when it has none.
constexpr std::int32_t kNombreBasesParDefaut = 10;

// The user-inactivity watcher of the server: the main window locks itself
// when the delay runs out, which only a window can do; the countdown stays
// off until the window sets a delay.
class TControleurActiviteUtilisateurServeur : public TControleurActiviteUtilisateur {
 public:
  using TControleurActiviteUtilisateur::TControleurActiviteUtilisateur;
  const TClass& ClassType() const override { return TControleurActiviteUtilisateur::Classe(); }
  void DelaiEcoule() override { SetDelaiInactivite(0); }
};


}  // namespace

TApplicationServeur::TApplicationServeur() {
  if (TBoucleMessages* boucle = BoucleCourante())
    controleurActivite_ = std::make_unique<TControleurActiviteUtilisateurServeur>(*boucle);
}

TApplicationServeur::~TApplicationServeur() = default;

void TApplicationServeur::Initialiser() {
  TApplicationVRBase::Initialiser();
  TBoucleMessages* boucle = BoucleCourante();
  if (CompteurInitialisation() != 1 || !boucle) return;

  base_ = std::make_unique<TBaseVR>(TTypeInterlocuteurPersistanceVR::Classe().ClassName(), nullptr);
  std::int32_t jeu = 0;
  JeuCouleursSkinPrincipale(jeu);
  if (IHabillageApplication* habillage = HabillageApplication()) habillage->AppliquerJeuCouleurs(0, jeu);
  JeuCouleursSkinDialogues(jeu);
  if (IHabillageApplication* habillage = HabillageApplication()) habillage->AppliquerJeuCouleurs(1, jeu);
  TypeVersion identite{};
  InitialiserIdentiteProduit(identite);
  Titre = TexteVersionProduit(identite, 0, true, true, GV_Serveur);
  ContexteRequete().CodeUtilisateurCourant.Affecter(kCodeSuperviseur);
  InitialiserRegistreSession(&InitialiserIdentiteProduit, kNombreBasesParDefaut);

  // The main window first (the main form), then the global data module.
  IPlateformeApplication* plateforme = PlateformeApplication();
  TFormServeurPrincipalNouveau* fiche = nullptr;
  CreerFiche(
      [&]() -> std::unique_ptr<TObject> {
        auto form = std::make_unique<TFormServeurPrincipalNouveau>(*boucle);
        if (plateforme)
          if (std::unique_ptr<IVueServeurPrincipal> vue = plateforme->CreerVue(*form)) form->DefinirVue(std::move(vue));
        return form;
      },
      [](TObject* f) { FormServeurPrincipalNouveau = dynamic_cast<TFormServeurPrincipalNouveau*>(f); });
  fiche = FormServeurPrincipalNouveau;
  CreerFiche([&]() -> std::unique_ptr<TObject> { return std::make_unique<TFicheGlobales>(fiche, *boucle); },
             [](TObject* f) { ::FicheGlobales = dynamic_cast<TFicheGlobales*>(f); });
  SurInactivite = [fiche](TObject* emetteur, bool& fait) { fiche->Idle(emetteur, fait); };

  fiche->SurServeurPret = [this](std::uint16_t port) {
    if (SurServeurPret) SurServeurPret(port);
  };
  fiche->ProfilDemande = ProfilDemande;
  // The identity follows the base loaded by the data server.
  fiche->ServeurDonnees().OnBaseChargeeChange = [this, fiche](TSvServeur*) {
    fiche->ServeurBaseChargeeChange();
    DeclarerService();
  };
  fiche->ModeService = ModeService();
  if (ModeService()) {
    // Each state of the road is the status the manager shows.
    fiche->Journal = [this](const String& texte) {
      Journaliser(texte);
      if (texte.rfind("Changement d'état"_cp, 0) == 0) Service().SignalerStatut(texte);
    };
    // A refused login also says, in the trace and to the manager, that the
    // stored credentials are to be registered again; the road tries them
    // again after its back-off.
    fiche->SurLoginRefuse = [this] {
      Journaliser(kTexteLoginServiceRefuse);
      Service().SignalerStatut(kTexteLoginServiceRefuse);
    };
    ConnexionService(*fiche);
  }
  fiche->Demarrer(CleProgramme.empty() ? String(kCleProgrammeServeur) : CleProgramme,
                  DossierReglages.empty() ? DossierReglagesServeur() : DossierReglages);
}

void TApplicationServeur::ConnexionService(TFormServeurPrincipalNouveau& fiche) {
  // The first argument names the profile; the credentials are never traced.
  Journaliser("Paramètre 1 = \""_cp + ParamStr(1) + "\"");
  String hexa;
  const TSourceIdentifiants source = LireIdentifiantsService(hexa);
  if (source == TSourceIdentifiants::LigneDeCommande)
    Journaliser("Attention : les identifiants du service sont sur la ligne de commande, lisible de tout "_cp
                "utilisateur de la machine ; enregistrez de nouveau le service."_cp);
  String login, motDePasse;
  if (source == TSourceIdentifiants::Aucune || !DecoderIdentifiants(hexa, login, motDePasse)) {
    Journaliser("Aucun identifiant lisible pour le service : le serveur attend un login"_cp);
    return;
  }
  Journaliser("Login récupéré des paramètres du service : \""_cp + login + "\"");
  // The guest naming its user by the code stored as the login, as the login
  // dialog hands a login over (the service was registered with that code).
  fiche.SaisirLogin(kCodeInvite, login, motDePasse);
}

void TApplicationServeur::DeclarerService() {
  std::optional<TProfilServi> profil;
  String login, motDePasse;
  TFormServeurPrincipalNouveau* fiche = FormServeurPrincipalNouveau;
  const std::int32_t numero = NumeroProfilServeurCourant();
  if (fiche && fiche->ServeurDonnees().BaseChargee() && numero != 0) {
    if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) {
      const TPositionSauvee position(base->TableProfilServeur());
      if (base->ChercherProfilServeur(numero))
        profil = TProfilServi{base->ProfilCourant().Numero, base->ProfilCourant().Nom.Chaine()};
    }
    login = fiche->LoginConnexion();
    motDePasse = fiche->MotDePasseConnexion();
  }
  Service().Declarer(profil, login, motDePasse, TexteCle("ApplicationServeurServiceDescription"));
}

void TApplicationServeur::Terminer() {
  if (CompteurInitialisation() == 1) {
    // The manager learns that the service stops before the save.
    ArreterService();
    SurInactivite = nullptr;
    // The road ends and the open base is saved while every form still stands.
    if (FormServeurPrincipalNouveau) FormServeurPrincipalNouveau->Fermer();
    LibererFiche(::FicheGlobales);
    LibererFiche(FormServeurPrincipalNouveau);
  }
  TApplicationVRBase::Terminer();
}

TNetBase* TApplicationServeur::CreerNetBase() {
  auto* base = new TSupNetBase();
  if (::FicheGlobales) ::FicheGlobales->SuivreBase(base);
  return base;
}

TApplicationServeur& InstanceApplicationServeur() {
  auto* serveur = dynamic_cast<TApplicationServeur*>(&InstanceApplication());
  if (!serveur) throw std::bad_cast();
  return *serveur;
}

TApplicationSorvane* CreerApplicationServeur() { return new TApplicationServeur(); }
