#pragma once
// The application object's lower classes, root first: the root owns the
// program's name, the run sequence (Executer: Initialiser, the loop, then
// Terminer, always), the message loop and the idle routine; the database
// class hears the verification errors of bases; the network class owns the
// network bases, one per base number, made on first use; the common class
// checks the language module and shows the application's messages.
//
// One application exists per process (InstanceApplication), made on first
// call from the application class of the program and freed at program end
// by the finalisable class that holds it.
//
// States of the object: created -> initialised (first Initialiser) ->
// running (BoucleDeMessages) -> terminated (Terminer back at count 1) ->
// destroyed. Initialiser and Terminer nest: only the outermost pair does the
// root's work (the loop's idle routine, the signals, the services).
//
// The platform application is the loop of the main thread (BoucleCourante)
// with the screens of PlateformeApplication: the root does its platform work
// only while a loop is set.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/ServiceNTSorvane.h"
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/services/ObjetEvent.h"
#include "platform/rtl/Chaine.h"

class IService;
class TErreur;
class TNetBase;
class TBoucleMessages;

// The exit status of a run whose initialisation failed.
inline constexpr int kCodeSortieInitialisationEchouee = 1;

class TApplicationSorvane : public TObjetAbonne {
  VR_CLASSE_DECLARER(TApplicationSorvane, TObjetAbonne)
  TApplicationSorvane();
  ~TApplicationSorvane() override;
  TApplicationSorvane(const TApplicationSorvane&) = delete;
  TApplicationSorvane& operator=(const TApplicationSorvane&) = delete;

  // The idle step run first by the idle routine: (sender, done). Clearing
  // `fait` asks for the next idle call at once.
  using TSurInactivite = std::function<void(TObject* emetteur, bool& fait)>;
  // Makes the form, which the application then owns (see CreerFiche).
  using TFabriqueFiche = std::function<std::unique_ptr<TObject>()>;
  // The form's variable: given the form once made, and null once freed.
  using TVariableFiche = std::function<void(TObject* fiche)>;

  // --- the virtual operations, in their order (lower layers call them
  // through the application object). The event receiver comes first: it is
  // RecevoirEvenement, inherited.

  // The construction's virtual part, run by InstanceApplication once the
  // object exists (a constructor cannot reach its descendants' overrides):
  // DeclarerService, then the service mode: an identity declared and the
  // switch "-svc" (or "/svc", any case) on the command line.
  virtual void Create();
  // Computes the service's identity (Service()).
  virtual void DeclarerService() {}
  // (title, text): the message shown; answers the box's result.
  virtual std::int32_t AfficherMessage(const String& titre, const String& texte);
  // (title, text): an error shown until the user closes it.
  virtual void AfficherErreur(const String& titre, const String& texte);
  virtual std::int32_t AfficherAideMFiche(const String& /*cle*/) { return 0; }
  virtual String TitreAideMFiche(const String& /*nom*/) { return String(); }
  // Makes a form and keeps it among the application's components; the first
  // form made is the main form. Answers the form, which its variable also
  // holds until the application frees the form.
  virtual TObject* CreerFiche(const TFabriqueFiche& fabrique, const TVariableFiche& variable);
  // Initialiser, the loop, Terminer; answers the program's exit status: 0,
  // or 1 when the initialisation failed.
  virtual int Executer();
  virtual void Initialiser();
  virtual void Terminer();
  virtual void BoucleDeMessages();
  // A verification error of a base (the verifiable object that reported it).
  virtual void SurErreurBase(IInterface* /*verifiable*/, TErreur* /*erreur*/) {}
  virtual void SurActivationService(IService* /*service*/) {}

  // Hears the verification and service-activation events; answers true.
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;

  // The idle routine: when InactiviteActive, SurInactivite, then the
  // application services of kind 1.
  void TraiterInactivite(bool& fait);

  // The platform application told to end: the loop ends with this code.
  void Terminate(int code);
  bool Termine() const { return termine_; }
  int CodeSortie() const { return codeSortie_; }
  std::int32_t CompteurInitialisation() const { return compteurInitialisation_; }
  // The main form (the first form made), or null.
  TObject* FichePrincipale() const { return fiches_.empty() ? nullptr : fiches_.front().fiche.get(); }
  // Frees a form the application made and clears its variable; false when
  // the form is not the application's.
  bool LibererFiche(TObject* fiche);

  // --- the program as a service (ServiceNTSorvane.h)
  TServiceNTSorvane& Service() { return service_; }
  bool ModeService() const { return service_.ModeService; }
  // In service mode: tells the manager the service serves (once the loop runs).
  void DemarrerService();
  // In service mode, once: tells the manager the service stops (before
  // anything is saved; the process's exit is the stopped state).
  void ArreterService();
  // The manager's operations on this program's own service. Installing
  // needs a manager, a program not in service mode and a profile name that
  // fits a command line.
  bool InstallerService();
  bool SupprimerService();
  bool ServiceExiste();
  services::TEtatService EtatService();

  // Where the application writes what it reports (default: standard error).
  static void Journaliser(const String& texte);
  static void DefinirJournal(std::function<void(const String&)> journal);

  String Nom;
  bool InactiviteActive = true;
  TSurInactivite SurInactivite;

 private:
  void InstallerSignaux(TBoucleMessages& boucle);
  void RetirerSignaux(TBoucleMessages& boucle);

  struct TFicheCreee {
    std::unique_ptr<TObject> fiche;
    TVariableFiche variable;
  };
  std::vector<TFicheCreee> fiches_;
  TServiceNTSorvane service_;
  std::int32_t compteurInitialisation_ = 0;
  bool termine_ = false;
  int codeSortie_ = 0;
  int fdSignaux_ = -1;
  // The loop the root's work was done on, to undo it on that one.
  TBoucleMessages* boucle_ = nullptr;
  std::uint32_t fenetre_ = 0;
};

class TApplicationDBSorvane : public TApplicationSorvane {
  VR_CLASSE_DECLARER(TApplicationDBSorvane, TApplicationSorvane)
  // Subscribes to the verification service (every event).
  TApplicationDBSorvane();
  ~TApplicationDBSorvane() override;
};

class TApplicationNetlib : public TApplicationDBSorvane {
  VR_CLASSE_DECLARER(TApplicationNetlib, TApplicationDBSorvane)
  // Becomes the process's provider of network bases (ObtenirNetBase) unless
  // one is set already.
  TApplicationNetlib();
  ~TApplicationNetlib() override;

  void Initialiser() override;
  // Frees every network base made, then the root's steps.
  void Terminer() override;

  virtual TNetBase* CreerNetBase() = 0;
  // Base n: the array grows to n + 1 entries when shorter; an empty entry
  // is filled by CreerNetBase. Null for a negative number.
  virtual TNetBase* NetBase(std::int32_t numero);

  bool NetBaseExiste(std::int32_t numero) const;
  std::int32_t NombreNetBases() const { return std::int32_t(netBases_.size()); }

 private:
  std::vector<std::unique_ptr<TNetBase>> netBases_;
  bool fournisseur_ = false;
};

class TApplicationCommuneSorvane : public TApplicationNetlib {
  VR_CLASSE_DECLARER(TApplicationCommuneSorvane, TApplicationNetlib)
  using TApplicationNetlib::TApplicationNetlib;

  std::int32_t AfficherMessage(const String& titre, const String& texte) override;
  void AfficherErreur(const String& titre, const String& texte) override;
  // Then: the language module must answer, else the message and an
  // exception that ends the start.
  void Initialiser() override;
  // "Erreur Base de données" with the error's result report.
  void SurErreurBase(IInterface* verifiable, TErreur* erreur) override;

  // Each under the wait screen, its result kept in ResultatsService:
  // installs this program's service ("Création du service Windows en
  // cours ..."), deletes it, deletes every service of the product whose
  // display name holds `fragment` (its lines shown; always false).
  bool CreerServiceWindows();
  bool SupprimerServiceWindows();
  bool SupprimerTousLesServicesWindows(const String& fragment);

  // What the service operations leave for their caller.
  std::uint8_t ResultatsService[3] = {0, 0, 0};
  String TexteService;
};

// The text of the message, and of the exception, when the language module
// does not answer.
inline constexpr const char* kTexteModuleRessourcesAbsent =
    "Installation incorrecte : impossible de charger le module de ressources.";

// --- the one application of the process

// The class the first InstanceApplication makes; set by the program (its
// application class) before the first call.
using TFabriqueApplication = TApplicationSorvane* (*)();
void DefinirClasseApplication(TFabriqueApplication fabrique);

// The application, made on the first call (then Create runs), and its
// holder registered as a finalisable class so that program end frees it.
TApplicationSorvane& InstanceApplication();
// Without making it: null before the first call and after it was freed.
TApplicationSorvane* InstanceApplicationExistante();
// The application as that class; a wrong class throws std::bad_cast.
TApplicationCommuneSorvane& InstanceApplicationCommune();

// Whether base n was made; makes nothing (false without an application).
bool NetBaseExiste(std::int32_t numero);

// The holder of the application: its class-level finalisation frees it.
class TInstanceApplicationSorvane : public TClasseFinalisable {
  VR_CLASSE(TInstanceApplicationSorvane, TClasseFinalisable)
  TInstanceApplicationSorvane() = default;
  static void Finaliser();
};

// Runs the windows' waiting messages once, so that a long base operation
// keeps the windows painted: windows only, never a pass of the server's loop
// (no request may start inside a base being read) and no input. Nothing
// without windows.
void TraiterMessagesEnAttente();
// What runs the windows' messages: set by the window layer while its windows
// are up (this layer may not know them); empty puts "nothing" back.
void DefinirTraitementMessagesFenetres(std::function<void()> traitement);
