#include "app/ApplicationSorvane.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "app/PlateformeApplication.h"
#include "app/RapportResultat.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "database/translation/ModulesRessources.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/parameters/Verification.h"
#include "kernel/services/ServicesApplication.h"
#include "kernel/system/Dialogues.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/registry/Magasin.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Programme.h"

VR_CLASSE_IMPL(TApplicationSorvane)
VR_CLASSE_IMPL(TApplicationDBSorvane)
VR_CLASSE_IMPL(TApplicationNetlib)
VR_CLASSE_IMPL(TApplicationCommuneSorvane)
VR_CLASSE_IMPL(TInstanceApplicationSorvane)

namespace {

std::function<void(const String&)> g_journal;

TApplicationSorvane* g_application = nullptr;
TFabriqueApplication g_fabrique = nullptr;

// The program file's name without folder and extension.
String NomProgramme() {
  String nom = ParamStr(0);
  const auto barre = nom.find_last_of('/');
  if (barre != String::npos) nom = nom.substr(barre + 1);
  const auto point = nom.find_last_of('.');
  if (point != String::npos && point > 0) nom = nom.substr(0, point);
  return nom;
}

String TexteException(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const Exception& e) {
    return e.Message;
  } catch (const std::exception& e) {
    return Utf8VersCp1252(e.what());
  } catch (...) {
    return "exception inconnue";
  }
}

// Base n of the application, for the process's provider.
TNetBase* FournirNetBaseApplication(std::int32_t numero) {
  auto* netlib = dynamic_cast<TApplicationNetlib*>(g_application);
  return netlib ? netlib->NetBase(numero) : nullptr;
}

}  // namespace

// --- TApplicationSorvane

TApplicationSorvane::TApplicationSorvane() : Nom(NomProgramme()) {}

TApplicationSorvane::~TApplicationSorvane() {
  // Forms still held at the end go with the application.
  while (!fiches_.empty()) LibererFiche(fiches_.back().fiche.get());
}

void TApplicationSorvane::Journaliser(const String& texte) {
  if (g_journal) {
    g_journal(texte);
    return;
  }
  std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
  std::fflush(stderr);
}

void TApplicationSorvane::DefinirJournal(std::function<void(const String&)> journal) { g_journal = std::move(journal); }

void TApplicationSorvane::Create() {
  DeclarerService();
  service_.ModeService = (!service_.NomService.empty() || !service_.NomAffiche.empty()) && LigneDeCommandeService();
}

void TApplicationSorvane::DemarrerService() {
  // The manager's own thread has no counterpart: its stop control is SIGTERM,
  // which reaches the loop through the signal descriptor.
  if (service_.ModeService) service_.SignalerPret();
}

void TApplicationSorvane::ArreterService() { service_.SignalerArret(); }

bool TApplicationSorvane::InstallerService() {
  if (service_.ModeService || !services::TServiceControlManager::Disponible()) return false;
  services::TDefinitionService definition;
  if (!service_.Definition(CheminProgramme(), UtilisateurService(), definition)) return false;
  // The service starts with this machine's settings as they stand.
  definition.Reglages = Cp1252VersUtf8(registre::FichierRuche(registre::TRuche::Machine));
  return services::TServiceControlManager::Installer(definition);
}

bool TApplicationSorvane::SupprimerService() { return services::TServiceControlManager::Supprimer(service_.NomService); }

bool TApplicationSorvane::ServiceExiste() { return services::TServiceControlManager::Existe(service_.NomService); }

services::TEtatService TApplicationSorvane::EtatService() {
  return services::TServiceControlManager::Etat(service_.NomService);
}

std::int32_t TApplicationSorvane::AfficherMessage(const String& titre, const String& texte) {
  return ::AfficherMessage(true, texte, titre, GenreMessageInformation, BoutonOk);
}

void TApplicationSorvane::AfficherErreur(const String& titre, const String& texte) {
  ::AfficherMessage(true, texte, titre, GenreMessageInformation, BoutonOk);
}

TObject* TApplicationSorvane::CreerFiche(const TFabriqueFiche& fabrique, const TVariableFiche& variable) {
  std::unique_ptr<TObject> fiche = fabrique();
  TObject* brute = fiche.get();
  fiches_.push_back({std::move(fiche), variable});
  if (variable) variable(brute);
  return brute;
}

bool TApplicationSorvane::LibererFiche(TObject* fiche) {
  if (!fiche) return false;
  for (auto it = fiches_.begin(); it != fiches_.end(); ++it) {
    if (it->fiche.get() != fiche) continue;
    // Out of the list first: a form's destructor may free another form.
    TFicheCreee creee = std::move(*it);
    fiches_.erase(it);
    if (creee.variable) creee.variable(nullptr);
    creee.fiche.reset();
    return true;
  }
  return false;
}

int TApplicationSorvane::Executer() {
  try {
    Initialiser();
  } catch (...) {
    Journaliser(TexteException(std::current_exception()));
    Terminate(kCodeSortieInitialisationEchouee);
  }
  try {
    BoucleDeMessages();
  } catch (...) {
    // The loop hands its exceptions to its reporter; what escapes here
    // still leaves the termination to run.
    Journaliser(TexteException(std::current_exception()));
  }
  try {
    Terminer();
  } catch (...) {
    // The program always halts normally.
    Journaliser(TexteException(std::current_exception()));
  }
  return codeSortie_;
}

void TApplicationSorvane::Initialiser() {
  const bool premier = compteurInitialisation_++ == 0;
  TBoucleMessages* boucle = BoucleCourante();
  if (!premier || !boucle) return;
  boucle_ = boucle;
  // A window of its own, whose messages only wake the loop for the next
  // idle step.
  fenetre_ = boucle->CreerFenetre([](TMessage&) {});
  InstallerSignaux(*boucle);
}

void TApplicationSorvane::Terminer() {
  // Ended otherwise than by the manager: it learns it before the save.
  if (compteurInitialisation_ == 1) ArreterService();
  if (compteurInitialisation_ == 1 && boucle_) {
    RetirerSignaux(*boucle_);
    if (IPlateformeApplication* plateforme = PlateformeApplication()) plateforme->DetruireFiches();
    while (!fiches_.empty()) LibererFiche(fiches_.back().fiche.get());
    boucle_->DetruireFenetre(fenetre_);
    fenetre_ = 0;
    boucle_ = nullptr;
  }
  if (compteurInitialisation_ > 0) --compteurInitialisation_;
}

void TApplicationSorvane::BoucleDeMessages() {
  TBoucleMessages* boucle = BoucleCourante();
  if (!boucle) return;
  IPlateformeApplication* plateforme = PlateformeApplication();
  if (plateforme && FichePrincipale()) plateforme->AfficherFichePrincipale();
  // Whenever the queue is empty: the services of kind 0, then the idle
  // routine. After the loop: kind 0 once more, then every service stops.
  boucle->DefinirTraitementInactif([this] {
    TServicesApplication::Executer(0);
    bool fait = true;
    TraiterInactivite(fait);
    // A step that changed the state asks for the next one at once.
    if (!fait && fenetre_) BoucleCourante()->PosterMessage(fenetre_, WM_USER);
  });
  boucle->DefinirTraitementFin([] {
    try {
      TServicesApplication::Executer(0);
    } catch (...) {
      TServicesApplication::Arreter();
      throw;
    }
    TServicesApplication::Arreter();
  });
  boucle->DefinirRapporteur([](const String& texte) { Journaliser(texte); });
  if (termine_) {
    // A failed start: one pass over what is ready, so that nothing posted
    // meanwhile is left unhandled, then the end work.
    boucle->TraiterMessages();
  } else {
    DemarrerService();
    const int code = plateforme ? plateforme->ExecuterBoucle(*boucle) : boucle->Executer();
    if (codeSortie_ == 0) codeSortie_ = code;
  }
  boucle->DefinirTraitementInactif(nullptr);
  boucle->DefinirTraitementFin(nullptr);
}

void TApplicationSorvane::TraiterInactivite(bool& fait) {
  if (!InactiviteActive) return;
  if (SurInactivite) SurInactivite(this, fait);
  TServicesApplication::Executer(1);
}

void TApplicationSorvane::Terminate(int code) {
  if (!termine_) codeSortie_ = code;
  termine_ = true;
  if (TBoucleMessages* boucle = BoucleCourante()) boucle->PosterQuitter(code);
}

bool TApplicationSorvane::RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) {
  if (id == EvenementVerification) {
    auto* erreur = dynamic_cast<TErreur*>(parametre);
    IInterface* verifiable = emetteur ? Supports<IInterface>(emetteur) : nullptr;
    if (erreur) SurErreurBase(verifiable, erreur);
  } else if (id == EvenementActivationService) {
    if (IService* service = emetteur ? Supports<IService>(emetteur) : nullptr) SurActivationService(service);
  }
  return true;
}

// SIGINT and SIGTERM end the loop; SIGHUP, which the end of a user's session
// sends, is only logged: the server outlives the session. The signals reach
// the loop through its descriptor alone when the program blocked them before
// starting its threads.
void TApplicationSorvane::InstallerSignaux(TBoucleMessages& boucle) {
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGHUP);
  sigset_t bloques;
  if (::pthread_sigmask(SIG_BLOCK, nullptr, &bloques) != 0) return;
  // Only what the program blocked: a signal left to its default action is
  // not the application's to take.
  sigset_t pris;
  sigemptyset(&pris);
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    if (sigismember(&bloques, s)) sigaddset(&pris, s);
  fdSignaux_ = ::signalfd(-1, &pris, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fdSignaux_ < 0) {
    Journaliser("signalfd : "_cp + Utf8VersCp1252(std::strerror(errno)));
    return;
  }
  boucle.AjouterDescripteur(fdSignaux_, EPOLLIN, [](int fd, std::uint32_t) {
    signalfd_siginfo info;
    while (::read(fd, &info, sizeof info) == ssize_t(sizeof info)) {
      if (info.ssi_signo == SIGHUP) {
        Journaliser("SIGHUP ignoré : la fin de la session n'arrête pas le serveur"_cp);
        continue;
      }
      Journaliser(info.ssi_signo == SIGINT ? "SIGINT reçu : arrêt du serveur"_cp : "SIGTERM reçu : arrêt du serveur"_cp);
      // The manager learns at once that the service stops; it waits for the
      // process to end, after the save.
      if (g_application) g_application->ArreterService();
      if (TBoucleMessages* b = BoucleCourante()) b->PosterQuitter(0);
    }
  });
}

void TApplicationSorvane::RetirerSignaux(TBoucleMessages& boucle) {
  if (fdSignaux_ < 0) return;
  boucle.RetirerDescripteur(fdSignaux_);
  ::close(fdSignaux_);
  fdSignaux_ = -1;
}

// --- TApplicationDBSorvane

TApplicationDBSorvane::TApplicationDBSorvane() {
  if (TSingletonVerifiables::Existe()) TSingletonVerifiables::Abonner(this, {-1});
}

TApplicationDBSorvane::~TApplicationDBSorvane() {
  // The service may have gone first at program end.
  if (TSingletonVerifiables::Existe()) TSingletonVerifiables::Desabonner(this);
}

// --- TApplicationNetlib

TApplicationNetlib::TApplicationNetlib() {
  if (!GlobalesBase().FournisseurNetBase) {
    GlobalesBase().FournisseurNetBase = &FournirNetBaseApplication;
    fournisseur_ = true;
  }
}

TApplicationNetlib::~TApplicationNetlib() {
  netBases_.clear();
  if (fournisseur_ && GlobalesBase().FournisseurNetBase == &FournirNetBaseApplication)
    GlobalesBase().FournisseurNetBase = nullptr;
}

void TApplicationNetlib::Initialiser() { TApplicationDBSorvane::Initialiser(); }

void TApplicationNetlib::Terminer() {
  // Only the outermost Terminer ends anything. Last made, first freed: a
  // later base may refer to an earlier one.
  if (CompteurInitialisation() <= 1)
    while (!netBases_.empty()) netBases_.pop_back();
  TApplicationDBSorvane::Terminer();
}

TNetBase* TApplicationNetlib::NetBase(std::int32_t numero) {
  if (numero < 0) return nullptr;
  if (std::size_t(numero) >= netBases_.size()) netBases_.resize(std::size_t(numero) + 1);
  if (!netBases_[std::size_t(numero)]) netBases_[std::size_t(numero)].reset(CreerNetBase());
  return netBases_[std::size_t(numero)].get();
}

bool TApplicationNetlib::NetBaseExiste(std::int32_t numero) const {
  return numero >= 0 && std::size_t(numero) < netBases_.size() && netBases_[std::size_t(numero)] != nullptr;
}

// --- TApplicationCommuneSorvane

std::int32_t TApplicationCommuneSorvane::AfficherMessage(const String& titre, const String& texte) {
  return ::AfficherMessage(true, texte, titre, GenreMessageInformation2, BoutonOk, nullptr, true);
}

void TApplicationCommuneSorvane::AfficherErreur(const String& titre, const String& texte) {
  // The wait and trace window of a screen; without one, the log.
  ::AfficherMessage(true, texte + "\r\n", titre.empty() ? Nom : titre, GenreMessageInformation, BoutonOk, nullptr,
                    true);
}

bool TApplicationCommuneSorvane::CreerServiceWindows() {
  bool resultat = false;
  PatienterPendantAvecDonnee("Création du service Windows en cours ..."_cp, [&] { resultat = InstallerService(); });
  ResultatsService[0] = resultat ? 1 : 0;
  return resultat;
}

bool TApplicationCommuneSorvane::SupprimerServiceWindows() {
  bool resultat = false;
  PatienterPendantAvecDonnee("Suppression de services Windows en cours ..."_cp, [&] { resultat = SupprimerService(); });
  ResultatsService[1] = resultat ? 1 : 0;
  return resultat;
}

bool TApplicationCommuneSorvane::SupprimerTousLesServicesWindows(const String& fragment) {
  TexteService = fragment;
  PatienterPendantAvecDonnee("Suppression de services Windows en cours ..."_cp, [&] {
    services::TServiceControlManager::SupprimerServicesNommes(fragment,
                                                              [&](const String& lignes) { AfficherMessage("", lignes); });
  });
  ResultatsService[2] = 0;
  return false;
}

namespace {

// Why no language module answers, for the log: no language file, no module
// named for the locale, or a file that is not a language module.
String CauseModuleAbsent() {
  const String module = NomModuleDeLangue(0);
  if (module.empty())
    return "aucun module de langue nommé par \"Config.lng\" dans "_cp + RepertoireLangue();
  String raison;
  const HMODULE charge = ModulesRessources::ChargerModuleDonnees(module, &raison);
  if (charge != 0) {
    ModulesRessources::Liberer(charge);
    return "le module de langue "_cp + module + " ne contient aucun texte du programme"_cp;
  }
  return "module de langue "_cp + module + " refusé : "_cp + raison;
}

}  // namespace

void TApplicationCommuneSorvane::Initialiser() {
  TApplicationNetlib::Initialiser();
  if (!TraductionDisponible()) {
    Journaliser(CauseModuleAbsent());
    ::AfficherMessage(true, kTexteModuleRessourcesAbsent, String(), GenreMessageInformation, BoutonOk, nullptr, true);
    throw Exception(kTexteModuleRessourcesAbsent);
  }
}

void TApplicationCommuneSorvane::SurErreurBase(IInterface*, TErreur* erreur) {
  AfficherErreur("Erreur Base de données"_cp, TexteResultat(erreur));
}

// --- the one application

void DefinirClasseApplication(TFabriqueApplication fabrique) { g_fabrique = fabrique; }

TApplicationSorvane& InstanceApplication() {
  if (!g_application) {
    if (!g_fabrique) throw Exception("Aucune classe d'application n'est définie"_cp);
    TClasseFinalisable::Enregistrer<TInstanceApplicationSorvane>();
    g_application = g_fabrique();
    g_application->Create();
  }
  return *g_application;
}

TApplicationSorvane* InstanceApplicationExistante() { return g_application; }

TApplicationCommuneSorvane& InstanceApplicationCommune() {
  auto* commune = dynamic_cast<TApplicationCommuneSorvane*>(&InstanceApplication());
  if (!commune) throw std::bad_cast();
  return *commune;
}

bool NetBaseExiste(std::int32_t numero) {
  auto* netlib = dynamic_cast<TApplicationNetlib*>(g_application);
  return netlib && netlib->NetBaseExiste(numero);
}

void TInstanceApplicationSorvane::Finaliser() {
  TApplicationSorvane* application = g_application;
  g_application = nullptr;
  delete application;
}

namespace {
std::function<void()> g_traitementFenetres;
}  // namespace

void TraiterMessagesEnAttente() {
  if (g_traitementFenetres) g_traitementFenetres();
}

void DefinirTraitementMessagesFenetres(std::function<void()> traitement) {
  g_traitementFenetres = std::move(traitement);
}
