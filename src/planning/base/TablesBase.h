#pragma once
// The tables of a planning base as one set: made, freed, walked and given
// their default records together, and the placement state kept beside them
// while a base is open. The base life (read, new base, close) and the
// whole-base stream call these.
//
// Two orders, never to be changed:
//   - the kind of a table (its place in the registration of the sections)
//     is the number its section takes in the open base; that number is in
//     the base's files and in every broadcast change, so TSupNetBase keeps
//     it even for a kind whose module this program lacks;
//   - the whole-base operations run over the modules in another fixed order
//     (kOrdreModules below), which the default records rely on: a module's
//     defaults may refer to those of a module before it.
// Kinds whose module is absent are skipped by the operations.
//
// Invariants, between calls:
//   1. after CreerTablesBase every present module has its table, whatever
//      was there before (it frees first);
//   2. the placement state is present exactly between
//      ReconstruireEtatPlacement and LibererEtatPlacement, sized for the
//      grid of places in force when it was built;
//   3. every whole-base operation leaves the command stack as it found it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "database/TableXi.h"
#include "network/bases/NetBase.h"
#include "planning/base/CasePlace.h"

class TContextePlanning;
class TCustomNetTable;

// The table kinds: a module's position in the registration of the sections.
inline constexpr std::size_t kNombreGenresTables = 42;

// The table kinds: each table's place in the registration of the sections,
// which is its section number in every base.
enum TGenreTable : std::uint8_t {
  GT_Civilites, GT_Ponderations, GT_Calendriers, GT_JoursFeries, GT_ModalitesAdmission, GT_Pays, GT_Lieux, GT_Eleves,
  GT_Familles, GT_SousFamilles, GT_TypologiesCours, GT_Matieres, GT_RelationsMatieres, GT_Cursus, GT_Modules,
  GT_Statuts, GT_Sites, GT_TrajetsSites, GT_Ressources, GT_Partitions, GT_RelationsFamille, GT_RelationsRessources,
  GT_LiensParties, GT_RelationsPartitions, GT_LibellesClasses, GT_RegroupementsCours, GT_MemosCours, GT_Cours,
  GT_RelationsCours, GT_RelationsCoursParent, GT_IndisponibilitesRessources, GT_IndisponibilitesCours,
  GT_ApportsMatieres, GT_AccesLimitesRessources, GT_AccesLimitesCours, GT_QuotasService, GT_RelationsRessourceEleve,
  GT_LibellesSalles, GT_PublicationInternet, GT_RelationsRessourceMatiere, GT_RelationsCursusModule,
  GT_RelationsApportPeriode, GT_FinGenres
};
static_assert(GT_FinGenres == kNombreGenresTables);

// The access mode in which the base file and its control file are opened.
inline constexpr std::uint8_t ModeOuvertureFichierBase = 1;

// The whole-base operations' stand-in for the disciplines, which have no kind.
inline constexpr std::uint8_t kGenreDisciplines = 0xFF;

// The planning base's network base: the control file with the preference
// block, the server's work session (or the one given), and the sections of
// every table kind in order.
class TSupNetBase : public TNetBase {
  VR_CLASSE_DECLARER(TSupNetBase, TNetBase)
  // The version of the current file format: "VARDELLO" 6.0.7.2.
  static TypeVersion VersionParDefaut();
  explicit TSupNetBase(TFabriqueSession session = nullptr);
  ~TSupNetBase() override;

 protected:
  // The section of every kind 0 to 41, in order; a kind without a module
  // takes a placeholder that holds its number and no file.
  void DeclarerTables(const TypeVersion& version) override;

 private:
  std::array<std::unique_ptr<TCustomNetTable>, kNombreGenresTables> reservees_;
};

// What a later layer keeps per open base beside the tables (the placement
// engine's place values and diagnostics, the family cumulation, the course
// card's place sets). Each part joins the context's list once; the
// whole-base operations call the parts in the order they joined, at the
// point where their state is built, freed, walked or given its defaults.
class IPartieEtatBase {
 public:
  virtual ~IPartieEtatBase() = default;
  // Built with the placement state, for that many places.
  virtual void Construire(std::int32_t /*placesGrille*/) {}
  virtual void Liberer() {}
  virtual void EmpilerCurseur() {}
  virtual void DepilerCurseur() {}
  virtual void CreerParDefaut() {}
  // When a base is closed: the display switches back to their defaults.
  virtual void ReinitialiserAffichage() {}
};

// The placement state of the open base: what this layer builds itself.
struct TEtatPlacement {
  bool Present = false;
  // One cell per place of the grid.
  TypeGrillePlaces Grille;
  // A set of the places of the grid, one bit per place.
  TypeEnsemblePlaces EnsemblePlaces;
  // The place of a course that is not placed: the number of places.
  std::int32_t PlaceCoursNonPlace = 0;
};

// The kinds, in the order of the whole-base operations.
std::span<const std::uint8_t> OrdreModulesBase();
// The same for pushing and popping the cursors: room labels right after
// class labels, no disciplines.
std::span<const std::uint8_t> OrdreCurseursBase();

void CreerTablesBase();
void LibererTablesBase();
void EmpilerTousLesCurseurs();
void DepilerTousLesCurseurs();
// The default records every module lacks, under the command 0x80000000.
void CreerStructuresParDefaut();
void ReconstruireEtatPlacement();
void LibererEtatPlacement();
void ReinitialiserAffichageFamilles();
// Network base 0's sections rebuilt for the version of the open base.
void ReinitialiserVersionBase();

// The planning display choices: 8-byte records, key 1 on the first two
// bytes (unique), key 2 on the first byte and the 32-bit value at offset 4.
void CreerTableChoixAffichagePlanning();
void LibererTableChoixAffichagePlanning();

// The steps run after a base was read, each at its number (1 to 22), in
// increasing number; a layer registers the step it owns when it starts.
// Several may share a number: they run in the order they were registered.
using TEtapeApresLecture = std::function<void()>;
void EnregistrerEtapeApresLecture(std::int32_t numero, TEtapeApresLecture etape);
void ApresLectureBase();
