/*
 * Carries out the server window's commands on the open base and the server profiles. The Executer
 * overload that takes an administrator sets the acting user, passes guarded commands through
 * Garde, then hands over to the other overload, which picks the method. Dialogs go through
 * services_, the window's state through fiche_, and the base through the planning context and
 * ApplicationBase. The acting login lives in administrateur_ for one command, so that the later
 * checks of the same command use it too.
 */
#include "app/CommandesBase.h"

#include <cstring>
#include <optional>

#include "app/ApplicationSorvane.h"
#include "app/CommandesService.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/ParametresGrille.h"
#include "app/ReglagesServeur.h"
#include "app/ReglesFenetreServeur.h"
#include "app/VerificationLogin.h"
#include "database/TableXi.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "kernel/system/Registre.h"
#include "kernel/values/Version.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ReglagesBase.h"
#include "planning/base/Sauvegardes.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"

namespace {

// The first free port a new profile is offered.
constexpr std::uint16_t kPortProfilParDefaut = 49500;

// Nobody to type a login: every showing is a cancel.
class TSaisieAbsente : public ISaisieLogin {
 public:
  bool Saisir(const String&, bool, String&, String&) override { return false; }
  void Informer(const String&) override {}
};

void Informer(const String& texte, const String& titre = String()) {
  AfficherMessage(true, texte, titre, GenreMessageInformation, BoutonOk);
}

// Anything but an explicit yes, a closed dialog included, counts as a refusal.
bool Confirmer(const String& texte, const String& titre = String()) {
  return AfficherMessage(true, texte, titre, GenreMessageConfirmation, BoutonOui | BoutonNon) == mrOui;
}

// Gives a copy of the profile, taken while the position guard is still held, so the caller does
// not depend on the table's current row. Number 0, an unknown number or a missing user base gives
// nullopt.
std::optional<TypeProfilServeur> Profil(std::int32_t numero) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  if (!base || numero == 0) return std::nullopt;
  const TPositionSauvee position(base->TableProfilServeur());
  if (!base->ChercherProfilServeur(numero)) return std::nullopt;
  return base->ProfilCourant();
}

// The window's administrator is the acting one for the time of a command,
// so that the checks the command reaches (the data server's start and stop)
// ask the same user; what the window knew comes back after.
class TAdministrateurActif {
 public:
  // The members copy the old state before the body overwrites it. The connected number goes to 0
  // so that a login accepted earlier in the window does not count for this command.
  TAdministrateurActif(TFormServeurPrincipalNouveau& fiche, const String& administrateur)
      : fiche_(fiche), avant_(fiche.Administrateur()), loginAvant_(fiche.AdministrateurActif) {
    fiche_.AdministrateurActif = administrateur;
    fiche_.Administrateur().AdministrateurConnecte = 0;
  }
  // The whole state comes back, which also undoes what Garde and MettreEnService write into it
  // during the command. Runs on every way out, a refusal or an exception included.
  ~TAdministrateurActif() {
    fiche_.AdministrateurActif = loginAvant_;
    fiche_.Administrateur() = avant_;
  }

 private:
  TFormServeurPrincipalNouveau& fiche_;
  TAdministrateurConnu avant_;
  String loginAvant_;
};

}  // namespace

const char* NomCommande(TCommandeBase commande) {
  switch (commande) {
    case TCommandeBase::NouvelleBase: return "NouvelleBase";
    case TCommandeBase::OuvrirBase: return "OuvrirBase";
    case TCommandeBase::RouvrirBase: return "RouvrirBase";
    case TCommandeBase::RechercherBase: return "RechercherBase";
    case TCommandeBase::ConvertirBase: return "ConvertirBase";
    case TCommandeBase::VerifierBase: return "VerifierBase";
    case TCommandeBase::Enregistrer: return "Enregistrer";
    case TCommandeBase::EnregistrerSous: return "EnregistrerSous";
    case TCommandeBase::CopierBase: return "CopierBase";
    case TCommandeBase::Archiver: return "Archiver";
    case TCommandeBase::Recuperer: return "Recuperer";
    case TCommandeBase::ParametresExport: return "ParametresExport";
    case TCommandeBase::ParametresMessagerie: return "ParametresMessagerie";
    case TCommandeBase::EnvoiAssistance: return "EnvoiAssistance";
    case TCommandeBase::ModifierMotDePasse: return "ModifierMotDePasse";
    case TCommandeBase::CreerRaccourci: return "CreerRaccourci";
    case TCommandeBase::RechercheControleur: return "RechercheControleur";
    case TCommandeBase::Quitter: return "Quitter";
    case TCommandeBase::OuvrirFermerPlanning: return "OuvrirFermerPlanning";
    case TCommandeBase::DupliquerPlanning: return "DupliquerPlanning";
    case TCommandeBase::MettreEnService: return "MettreEnService";
    case TCommandeBase::AfficherConnectes: return "AfficherConnectes";
    case TCommandeBase::ParametresSauvegarde: return "ParametresSauvegarde";
  }
  return "???";
}

// A new command is guarded unless it is listed here. Quitter is left out because it makes its own
// check at the end, and only in the states that call for one.
bool CommandeGardee(TCommandeBase commande) {
  switch (commande) {
    case TCommandeBase::ModifierMotDePasse:
    case TCommandeBase::Quitter:
    case TCommandeBase::RechercheControleur:
      return false;
    default:
      return true;
  }
}

// The fallback for services that bring no archiving of their own: it tells the user and fails,
// leaving the restored path untouched.
bool IServicesCommandes::ArchiverBaseEnZip(std::int32_t, bool, String&) {
  Informer("Archives zip : non disponibles sur ce serveur"_cp);
  return false;
}

// Checks the user against the given profile, 0 standing for no particular one. The check works on
// a fresh state, not the window's, so a refusal changes nothing there; on success only the number
// of the accepted user is copied over.
bool TCommandesBase::Garde(const String& administrateur, bool superviseur, std::int32_t profil) {
  ISaisieLogin* ecran = fiche_.Vue().SaisieLoginAdministrateur();
  TAdministrateurConnu etat;
  // Without a screen nobody can be asked: an unknown user is refused at once.
  etat.DemanderLogin = ecran != nullptr;
  TSaisieAbsente personne;
  const bool admis =
      ::VerifierLoginAdministrateur(etat, superviseur, profil, administrateur, ecran ? *ecran : personne);
  if (!admis) return false;
  fiche_.Administrateur().AdministrateurConnecte = etat.AdministrateurConnecte;
  // A user the dialog accepted acts for the rest of the command: the checks
  // that follow (the profile opened, the data server stopped) ask nobody again.
  if (enCommande_ && administrateur_.empty())
    if (TBaseUtilisateurs* base = BaseUtilisateursProcessus()) {
      const TPositionSauvee position(base->TableUtilisateurs());
      if (base->ChercherUtilisateur(etat.AdministrateurConnecte)) {
        administrateur_ = base->UtilisateurCourant().Code.Chaine();
        fiche_.AdministrateurActif = administrateur_;
      }
    }
  return true;
}

// The entry for a command with its user. The two guards are destroyed in reverse order on each
// exit: first administrateur_ and enCommande_ are reset, then the window gets its former
// administrator back. Both must exist before Garde is called, because Garde writes to the state
// they restore.
bool TCommandesBase::Executer(TCommandeBase commande, const String& administrateur, std::int32_t argument) {
  const TAdministrateurActif actif(fiche_, administrateur);
  administrateur_ = administrateur;
  enCommande_ = true;
  struct TFin {
    TCommandesBase& commandes;
    ~TFin() {
      commandes.enCommande_ = false;
      commandes.administrateur_.clear();
    }
  } fin{*this};
  if (CommandeGardee(commande)) {
    // The duplication makes a profile: any profile's administrator.
    const std::int32_t profil =
        commande == TCommandeBase::DupliquerPlanning ? 0 : NumeroProfilServeurCourant();
    if (!Garde(administrateur, false, profil)) return false;
  }
  return Executer(commande, argument);
}

// Dispatch only: the rule of CommandeGardee has been applied by the other overload. The argument
// is a rank for RouvrirBase and a profile number for OuvrirFermerPlanning; the other commands
// ignore it. Where a case calls a service and then returns true, the answer says that the command
// was carried to the service, not how it ended there.
bool TCommandesBase::Executer(TCommandeBase commande, std::int32_t argument) {
  switch (commande) {
    case TCommandeBase::NouvelleBase:
      return NouvelleBase();
    case TCommandeBase::OuvrirBase: {
      String chemin;
      return services_.ChoisirBase(chemin, false) && ChargerBase(chemin);
    }
    case TCommandeBase::RouvrirBase: {
      const String chemin = LireBaseMemorisee(argument);
      // An empty slot or a vanished file stops here, before ChargerBase could touch the state of
      // the base now open.
      return !chemin.empty() && TFile::Existe(chemin) && ChargerBase(chemin);
    }
    case TCommandeBase::RechercherBase:
      services_.RechercherBase();
      return true;
    case TCommandeBase::ConvertirBase:
      return ConvertirBase();
    case TCommandeBase::VerifierBase:
      return VerifierBase();
    case TCommandeBase::Enregistrer:
      return EnregistrerLaBase();
    case TCommandeBase::EnregistrerSous:
      EnregistrerLaBaseSous();
      return true;
    case TCommandeBase::CopierBase:
      CopierLaBase();
      return true;
    case TCommandeBase::Archiver:
      return ArchiverOuRecuperer(true);
    case TCommandeBase::Recuperer:
      return ArchiverOuRecuperer(false);
    case TCommandeBase::ParametresExport:
      return ParametresExport();
    case TCommandeBase::ParametresMessagerie:
      return services_.ParametrerMessagerie();
    case TCommandeBase::EnvoiAssistance:
      services_.EnvoyerBaseAssistance();
      return true;
    case TCommandeBase::ModifierMotDePasse:
      services_.ModifierMotDePasse();
      return true;
    case TCommandeBase::CreerRaccourci: {
      TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
      return client && client->CreerRaccourciProfilServeur(NumeroProfilServeurCourant());
    }
    case TCommandeBase::RechercheControleur:
      fiche_.BasculerRechercheControleur();
      return true;
    case TCommandeBase::Quitter:
      return Quitter();
    case TCommandeBase::OuvrirFermerPlanning:
      return OuvrirFermerPlanning(argument);
    case TCommandeBase::DupliquerPlanning:
      // The duplication gives the new profile's number, and 0 means that none was made.
      return DupliquerPlanning(NumeroProfilServeurCourant(), administrateur_) != 0;
    case TCommandeBase::MettreEnService:
      return MettreEnService();
    case TCommandeBase::AfficherConnectes:
      services_.AfficherConnectes();
      return true;
    case TCommandeBase::ParametresSauvegarde:
      services_.ParametrerSauvegardes();
      return true;
  }
  return false;
}

bool TCommandesBase::NouvelleBase() {
  // Edited apart: the open base keeps its parameters until the validation.
  TSaisieGrille saisie = TSaisieGrille::Depuis(ContextePlanning(), false);
  if (!services_.ParametrerGrille(saisie)) return false;
  if (ValiderGrille(ContextePlanning(), saisie) != TResultatGrille::Validee) return false;
  EnregistrerNouvelleBaseSous();
  // The answer is the loaded flag as it stands after the saving, not a result of the saving
  // itself.
  return ApplicationBase().FichierBase().Charge;
}

// Converts a chosen file in three steps: its path, the grid parameters to receive it, then the
// reading and a save under a new name. The path is asked first, so a cancel there leaves the
// base's state unmarked.
bool TCommandesBase::ConvertirBase() {
  String chemin;
  if (!services_.ChoisirBase(chemin, true)) return false;
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return false;
  // The base is marked for the time of the command: the grid's validation
  // keeps its parameters' defaults for a conversion.
  base->ActiverEtat(EB_Conversion);
  bool converti = false;
  TSaisieGrille saisie = TSaisieGrille::Depuis(ContextePlanning(), true);
  if (services_.ParametrerGrille(saisie) && ValiderGrille(ContextePlanning(), saisie) == TResultatGrille::Validee) {
    // Marked once more so that the reading runs in the conversion state whatever the validation
    // did to it.
    base->ActiverEtat(EB_Conversion);
    if (LireBaseDepuisFichier(chemin)) {
      EnregistrerLaBaseSous();
      converti = true;
    } else {
      Informer(TexteCle("SupFichiCopieImpossibleBaseDejaUtilisee"));
    }
  }
  // Reached after a cancelled grid, a failed reading and a success alike, so the mark does not
  // outlive the command on these paths.
  base->DesactiverEtat(EB_Conversion);
  return converti;
}

// The service's answer has three meanings: negative when it cannot check, 0 for no defect,
// positive for defects found. With 3, say, the user is asked; a yes calls the service again with 0
// and saves the base, while a no still returns true, since the check itself was done.
bool TCommandesBase::VerifierBase() {
  const std::int32_t defauts = services_.VerifierBase(2);
  if (defauts < 0) {
    Informer("Vérification de la base : non disponible sur ce serveur"_cp);
    return false;
  }
  if (defauts == 0) {
    AfficherMessage(true, TexteCle("EcrMenusAucunDefautsDetectes"), String(), GenreMessageInformation, BoutonOk);
    return true;
  }
  if (!Confirmer(TexteCle("EcrMenusDefautsDetectes") + "\r\n" + TexteCle("EcrMenusVoulezVousReparerBase")))
    return true;
  services_.VerifierBase(0);
  return EnregistrerLaBase();
}

bool TCommandesBase::ArchiverOuRecuperer(bool archiver) {
  // The working folder of the archives, under the server's root.
  const String racine = RacineSauvegardes();
  const String dossier = racine.empty() ? String() : CheminSousRacine(racine, TexteCle("EcrAffEnvoiBaseAssitanceRepertoire"));
  // An existing folder is taken as it is, and creation is tried only when it is missing. Without a
  // root, a missing folder name or a failed creation, the command ends before the archiver is
  // called.
  if (dossier.empty() || (!TDirectory::Existe(dossier) && !TDirectory::Creer(dossier))) {
    AfficherMessage(true, TexteCle("EcrMenusPbEcritureSurC"), String(), GenreMessageInformation, BoutonOui);
    return false;
  }
  // The archive command packs (mode 1), the restore command unpacks (mode 0).
  String restauree;
  const bool fait = services_.ArchiverBaseEnZip(archiver ? 1 : 0, ApplicationBase().FichierBase().Charge, restauree);
  // After a restore that names a base, the command succeeds only if that base also loads. A
  // restore that gives no path just reports the service's answer.
  if (fait && !archiver && !restauree.empty()) return ChargerBase(restauree);
  return fait;
}

bool TCommandesBase::ParametresExport() {
  // The dialog edits a copy, so a cancel leaves the parameters of the base as they were.
  TypeParametresExportAutoQuellar parametres = ContextePlanning().Parametres.ExportAuto;
  if (!services_.ParametrerExportAuto(parametres)) return false;
  // Stored back through the setting, which plans the export timer again.
  TReglagesBase(ContextePlanning()).ModifierParametresExportAuto(parametres);
  EnregistrerParametresBase();
  return true;
}

// Loads a base file in place of the current one and returns whether it was read. The path is
// checked first, then come the reading, a possible save, and last the timers.
bool TCommandesBase::ChargerBase(const String& chemin) {
  // The hook answers when one is set; otherwise the running application is asked. No application,
  // or one of another class, counts as no service, because the cast then gives null.
  const bool service = ServiceEnregistre ? ServiceEnregistre() : [] {
    auto* application = dynamic_cast<TApplicationCommuneSorvane*>(InstanceApplicationExistante());
    return application && application->ServiceExiste();
  }();
  // A service starts before any network share is there: refused before
  // anything is read.
  if (service && !CheminLocal(chemin)) {
    Informer(TexteCle("VrServeurPrincipalNouveauServiceNtImpossibleChargerBaseDunLecteurReseau"));
    return false;
  }
  IApplicationBase& application = ApplicationBase();
  if (!LireLaBase(chemin)) {
    // After a failed reading the context no longer stands for a file: both flags are cleared so
    // that it is taken neither for a loaded base nor for one with changes to save.
    application.FichierBase().DefinirCharge(false);
    ContextePlanning().Parametres.Modifie = false;
    return false;
  }
  TNetBase* base = ObtenirNetBase(0);
  const bool ancienne = base && VersionInferieureAValeurs(base->Version(), 6, 0, 7, 0, 3);
  // An older base is written in the current format at once, and a base
  // that its reading changed is saved: both first keep their files as they
  // were in the "_ancien" base.
  if (ancienne || application.BaseModifiee()) EnregistrerLaBase();
  // Planned only after the reading has succeeded and any first save is done, since the schedule
  // belongs to the base just loaded.
  application.PlanifierSauvegardesEtExport();
  return true;
}

// One command for both directions: with a planning open it closes it and ignores the argument,
// otherwise it opens the given profile, or asks for one when the argument is 0. A choice of 0 is a
// cancel.
bool TCommandesBase::OuvrirFermerPlanning(std::int32_t profil) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  bool profils = false;
  // Only the existence of a profile matters, so the visitor returns false at the first one to end
  // the walk.
  if (base) base->ParcourirProfilsServeurs([&](const TypeProfilServeur&) {
    profils = true;
    return false;
  });
  if (!profils) {
    Informer(TexteCle("EslPrincipalVousDevezCreerPlanning"), TexteCle("EslPrincipalAucunPlanningCree"));
    return false;
  }
  if (NumeroProfilServeurCourant() != 0) return fiche_.FermerPlanning();
  const std::int32_t choisi = profil != 0 ? profil : services_.ChoisirPlanning();
  return choisi != 0 && OuvrirPlanningDeLaListe(choisi, false, administrateur_);
}

// The refusals come before anything is closed: an unknown profile, one loaded by another server,
// or a user not admitted to it leaves the current planning open. Only then is the user asked to
// give up the current one, and the new profile is selected once the closing has succeeded.
bool TCommandesBase::OuvrirPlanningDeLaListe(std::int32_t profil, bool ouvrir, const String& administrateur) {
  const std::optional<TypeProfilServeur> image = Profil(profil);
  if (!image) return false;
  // A profile marked as loaded is accepted when it is this server's own current one; for any other
  // number the mark means that another server holds it.
  if (image->PlanningCharge != 0 && profil != NumeroProfilServeurCourant()) {
    Informer(TexteCle("ListeProfilsServeurPlanningDejaChargeParAutreServeur"),
             TexteCle("ListeProfilsServeurChargementImpossible"));
    return false;
  }
  if (!Garde(administrateur, false, profil)) return false;
  if (NumeroProfilServeurCourant() != 0) {
    if (!Confirmer(TexteCle("ListeProfilsServeurPlanningDejaCharge"),
                   TexteCle("ListeProfilsServeurChargementDUnPlanning")))
      return false;
    if (!fiche_.FermerPlanning()) return false;
  }
  return fiche_.SelectionnerProfilServeur(profil, ouvrir);
}

// Makes a new profile from an existing one and returns its number, or 0 when it is refused,
// cancelled or not created. The profile comes first because the base copy and the user assignments
// both need its number. Once it exists its number is returned, even if no base file could be
// copied.
std::int32_t TCommandesBase::DupliquerPlanning(std::int32_t profil, const String& administrateur) {
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  TClientBaseUtilisateurs* client = ClientBaseUtilisateursProcessus();
  const std::optional<TypeProfilServeur> ancien = Profil(profil);
  if (!base || !client || !ancien) return 0;
  if (!Garde(administrateur, false, 0)) return 0;
  // The file copy is made from the base in memory, so it is offered only for the loaded, current
  // profile. The test is repeated before copying, whatever the box says.
  const bool chargee = ApplicationBase().FichierBase().Charge && profil == NumeroProfilServeurCourant();
  bool copierBase = chargee, utilisateurs = true;
  if (AfficherConfirmationDeuxCases(TexteCle("VRserveurPrincipalNouveauConfirmezDuplication"),
                                    TexteCle("VRserveurPrincipalNouveauCreerCopie"),
                                    TexteCle("VRserveurPrincipalNouveauRecupererUtilisateurs"), copierBase, utilisateurs,
                                    TexteCle("VRserveurPrincipalNouveauDuplication")) != mrOui)
    return 0;

  // A name no profile has.
  String nom = ancien->Nom.Chaine();
  TNomCopie copieNom(ancien->Nom.Chaine(), 32);
  copieNom.Accepter = [client](const String& candidat) { return client->NomProfilServeurLibre(candidat); };
  copieNom.CalculerNom(nom);
  TypeProfilServeur nouveau = *ancien;
  // Name, port and the two flag blocks are set after this call, so that its initial values cannot
  // replace them.
  InitialiserProfilServeur(nouveau);
  nouveau.Nom.Affecter(nom.substr(0, 32));
  nouveau.Port.Affecter(IntToStr(client->ChercherPortTcpLibre(kPortProfilParDefaut)).substr(0, 30));
  std::memcpy(nouveau.Drapeaux374, ancien->Drapeaux374, sizeof nouveau.Drapeaux374);
  std::memcpy(nouveau.Drapeaux376, ancien->Drapeaux376, sizeof nouveau.Drapeaux376);
  std::int32_t numero = 0;
  {
    // Just after its creation the new profile is the current row, so its number is read inside
    // this scope, while the guard is still held.
    const TPositionSauvee position(base->TableProfilServeur());
    if (!client->CreerProfilServeur(nouveau)) return 0;
    numero = base->ProfilCourant().Numero;
  }
  if (numero == 0) return 0;

  if (copierBase && chargee) {
    TNetBase* net = ObtenirNetBase(0);
    const String courant = net ? net->Nom() : String();
    const String dossier = TPath::Dossier(courant);
    const String sansExtension = TPath::NomFichier(courant).substr(
        0, TPath::NomFichier(courant).size() - TPath::Extension(courant).size());
    String cible;
    // A folder "/data" becomes "/data/", while "/" and an empty folder stay as they are, so no
    // separator is doubled and a bare name does not turn into a path at the root.
    const String prefixe = dossier.empty() || dossier.back() == '/' ? dossier : dossier + "/";
    TNomCopie copieBase(sansExtension, 1000, ".SMP", prefixe);
    // A name is accepted only if no file has it, so the copy does not replace an existing base.
    copieBase.Accepter = [](const String& candidat) { return !TFile::Existe(candidat); };
    copieBase.CalculerNom(cible);
    if (!cible.empty() &&
        EnregistrerCopieBase(cible, false, TexteCle("SupFichiCopieDeBase"), TexteCle("SupFichiCopieImpossiblePlusPlace"))) {
      // The record is read again by its number, and the path is attached only after the copy has
      // succeeded; otherwise the new profile does not point to a file that was never written.
      if (std::optional<TypeProfilServeur> cree = Profil(numero)) {
        cree->FichierBase.Affecter(cible.substr(0, 255));
        client->ModifierProfilServeur(*cree);
      }
    }
  }
  if (utilisateurs) {
    // Gathered first and created afterwards, because creating assignments during the walk would
    // add rows to the table being read.
    std::vector<TypeAffectationUtilisateur> affectations;
    base->ParcourirAffectationsProfil(profil, [&](const TypeAffectationUtilisateur& a) {
      affectations.push_back(a);
      return true;
    });
    for (TypeAffectationUtilisateur a : affectations) {
      // Each copy drops the number of its source row and moves to the new profile; the user and
      // the other fields stay as they were.
      a.Numero = 0;
      a.ProfilServeur = numero;
      client->CreerAffectation(a);
    }
  }
  return numero;
}

// Switches the data server: stops it when it is active, otherwise asks for its start.
bool TCommandesBase::MettreEnService() {
  TSvServeurDonnees& serveur = fiche_.ServeurDonnees();
  fiche_.Administrateur().DemanderLogin = true;
  if (serveur.TcpActif()) {
    serveur.Desactiver(MDA_DeconnexionParAdministrateur, kGenresUdpTcp, false);
    // The stop can be declined on the way, so the answer is taken from the server's state after
    // the call.
    return !serveur.TcpActif();
  }
  if (!fiche_.ClientControleur().TcpActif()) {
    Informer(TexteCle("VRServeurPrincipalServeurNePeutPublierBase"));
    return false;
  }
  if (!Profil(NumeroProfilServeurCourant())) {
    Informer(TexteCle("VRServeurPrincipalServeurProfilInconnuNePeutPublierBase"));
    return false;
  }
  // Starting is only requested through the window's state: true means that the conditions were
  // met, not that the server is already active.
  fiche_.ChangerEtat(TEtatServeur::ServeurAActiver);
  return true;
}

bool TCommandesBase::Quitter() {
  TSvServeurDonnees& serveur = fiche_.ServeurDonnees();
  // The step depends only on whether clients are connected, hence 1 or 0 in place of a real count.
  switch (PremiereEtapeFermeture(serveur.TcpActif(), serveur.ClientsConnectes() ? 1 : 0)) {
    case TFermetureFenetre::DesactiverServeur:
      // The deactivation's own confirmation counts the clients.
      serveur.Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, false);
      if (serveur.TcpActif()) return false;
      break;
    case TFermetureFenetre::Confirmer:
      if (!Confirmer(TexteCle("VRServeurPrincipalConfirmerQuitter"))) return false;
      break;
    case TFermetureFenetre::Fermer:
      break;
  }
  // The login check that CommandeGardee leaves out for this command, made only when the window's
  // state requires it and after the user has confirmed.
  if (FermetureGardee(std::int32_t(fiche_.Etat())) && !Garde(administrateur_, false, NumeroProfilServeurCourant()))
    return false;
  // The end is posted to the loop, not carried out here, so the command still returns and its
  // guards restore the window's state. Without a running loop nothing is posted.
  if (TBoucleMessages* boucle = BoucleCourante()) boucle->PosterQuitter(0);
  return true;
}
