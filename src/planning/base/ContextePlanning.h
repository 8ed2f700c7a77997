#pragma once
// The process-wide state of the planning layer, in one object: the process
// has one, made when the planning modules start and freed when they end;
// tests build their own (TContextePlanningLocal), with a fresh request
// context and fresh base globals, so that no state leaks between tests.
//
// The state it holds: the dispatcher and the table modules, the engine table
// handle of every table kind, the section number each table got in the
// open base, the highest record number of every kind, the server profile.
// The request context (the stack of commands in progress, the requester,
// the broadcast mode) and the format version of the open base are the
// network layer's; the accessors below reach the ones in force.
//
// Invariants:
//   1. Modules[k], when present, is the only module of kind k; its engine
//      table handle is TablesXi[k] and its section number NumerosTablesXi[k].
//   2. The modules are freed in decreasing kind, before the handles.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>

#include "database/TableXi.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/Identifiants.h"
#include "planning/base/ExecuteursCommandes.h"
#include "planning/base/GrillePlaces.h"
#include "planning/base/ModuleTable.h"
#include "planning/base/ParametresBase.h"
#include "planning/base/TablesBase.h"

struct TypeVersion;
class IProprietaireParametresSites;
class IRessourcesLiees;
struct TOccupationsGardees;

class TContextePlanning {
 public:
  TContextePlanning() = default;
  ~TContextePlanning();
  TContextePlanning(const TContextePlanning&) = delete;
  TContextePlanning& operator=(const TContextePlanning&) = delete;

  // The table modules register their executors here when they start.
  TExecuteursCommandes Commandes;
  // The server profile this server runs, 0 when none; set when a profile is chosen.
  std::int32_t NumeroProfilServeurCourant = 0;
  // By table kind.
  std::array<std::unique_ptr<TModuleTableAbstrait>, kNombreGenresTables> Modules;
  std::array<TypeTableXi, kNombreGenresTables> TablesXi{};
  std::array<std::int32_t, kNombreGenresTables> NumerosTablesXi{};
  std::array<TNumeroArticle, kNombreGenresTables> DerniersNumerosArticles{};
  // The application above, not owned; null while there is none (tests, tools).
  IApplicationPlanning* Application = nullptr;
  // The disciplines' module: its table has no section, hence no kind.
  std::unique_ptr<TModuleTableAbstrait> ModuleDiscipline;
  // The grid of places and the base-wide parameters of the open base.
  TGrillePlaces Grille;
  TParametresBase Parametres;
  // The open base's placement state, and what later layers keep beside it
  // (not owned: each part outlives its place in the list).
  TEtatPlacement EtatPlacement;
  // The year grid the last occupation computation filled; null at start and
  // once freed.
  std::unique_ptr<TypeGrilleAnnee> GrilleOccupation;
  // The year grids of the last few occupation computations, each kept
  // while the tables it was worked out from stay unchanged (the tables
  // layer's own).
  std::shared_ptr<TOccupationsGardees> OccupationsGardees;
  std::vector<IPartieEtatBase*> PartiesEtatBase;
  TypeTableXi ChoixAffichagePlanning = nullptr;
  // The steps after a base was read, by number.
  std::multimap<std::int32_t, TEtapeApresLecture> EtapesApresLecture;
  // The owner of the site settings of the preference block, not owned; null
  // while the sites are not installed.
  IProprietaireParametresSites* ParametresSites = nullptr;
  // The walks of the relations between resources that the resource actions
  // and the group checks follow, not owned; null: those of the relations'
  // table (none while it is not installed).
  IRessourcesLiees* RessourcesLiees = nullptr;
  // 1 while the resource a walk of the courses' resources made current is a
  // room group; every walk that sets it puts it back.
  std::uint8_t SalleMultipleCourante = 0;
  // What a change of the base's first date asks of the public holidays (a
  // table above this layer): those outside the new dates deleted, within the
  // change's command. Null while that table is not installed.
  std::function<void(double premiere, double derniere)> SupprimerJoursFeriesHorsDates;
  // What the management by students or by head counts asks of the resources
  // (a later layer): the classes' counts computed again, and, when the
  // management by students goes, the resource-student relations walked.
  // Null while that layer is not installed.
  std::function<void(bool sansGestionParEleves)> RecalculerRessourcesClasses;
  // The default families the CFA needs (a later layer); null until then.
  std::function<void()> CreerFamillesParDefaut;

  static TContexteRequete& Requete() { return ContexteRequete(); }
  static const TypeVersion& VersionBase();
};

// The process's context, between the start and the end of the planning modules.
TContextePlanning& ContextePlanning();
bool ContextePlanningExiste();

// The installed module of kind `genre` as its class; null when there is no
// context, no module of that kind, or one of another class. The walks and the
// loads ask at every record, and a cast through the modules' hierarchy costs
// as much as a short walk: the answer depends only on the module's address
// and dynamic type, so it is kept for both.
template <class M>
M* ModulePlanning(const TContextePlanning& contexte, std::size_t genre) {
  TModuleTableAbstrait* module = contexte.Modules[genre].get();
  if (!module) return nullptr;
  struct TConnu {
    const TModuleTableAbstrait* module = nullptr;
    const std::type_info* type = nullptr;
    M* reponse = nullptr;
  };
  thread_local std::array<TConnu, kNombreGenresTables> connus;
  TConnu& connu = connus[genre];
  const std::type_info& type = typeid(*module);
  if (connu.module != module || connu.type != &type) connu = {module, &type, dynamic_cast<M*>(module)};
  return connu.reponse;
}
template <class M>
M* ModulePlanning(std::size_t genre) {
  return ContextePlanningExiste() ? ModulePlanning<M>(ContextePlanning(), genre) : nullptr;
}

// The process's dispatcher.
bool ExecuterCommandeModification(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre);
std::int32_t NumeroProfilServeurCourant();
void DefinirNumeroProfilServeurCourant(std::int32_t numero);

// Module start-up and exit.
void CreerContextePlanning();
void LibererContextePlanning();

// A fresh planning context, request context and base globals in force for
// the life of this object; the previous ones come back after.
class TContextePlanningLocal {
 public:
  TContextePlanningLocal();
  ~TContextePlanningLocal();
  TContextePlanningLocal(const TContextePlanningLocal&) = delete;
  TContextePlanningLocal& operator=(const TContextePlanningLocal&) = delete;
  TContextePlanning& operator*() { return ContextePlanning(); }
  TContextePlanning* operator->() { return &ContextePlanning(); }

 private:
  TContexteRequeteLocal requete_;
  std::unique_ptr<TContextePlanning> precedent_;
};
