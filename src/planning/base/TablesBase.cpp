/*
 * Treats the tables of a planning base as one set: it registers their sections, makes and frees
 * them, pushes and pops their cursors and gives them default records. The walks take the modules
 * from the shared ContextePlanning() in a fixed order of kinds, skipping absent ones, and the
 * cursor and default walks then call the parts in PartiesEtatBase. Section registration instead
 * follows the numeric order of the kinds. CreerTablesBase ties the pieces together: free, make the
 * tables, build the placement state, then declare the sections again. The steps that follow the
 * reading of a base are kept here too, and run by number.
 */
#include "planning/base/TablesBase.h"

#include <array>
#include <memory>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ControleBaseParametres.h"
#include "planning/base/IdentiteProduit.h"

VR_CLASSE_IMPL(TSupNetBase)

namespace {

// This is not the numeric order of the kinds: GT_Modules is kind 14 but comes after the
// disciplines here, near the end.
constexpr std::uint8_t kOrdreModules[] = {
    GT_Civilites, GT_Ponderations, GT_Calendriers, GT_JoursFeries, GT_ModalitesAdmission, GT_Pays, GT_Lieux,
    GT_Eleves, GT_Familles, GT_SousFamilles, GT_TypologiesCours, GT_Matieres, GT_RelationsMatieres, GT_Cursus,
    GT_Statuts, GT_Ressources, GT_Partitions, GT_RelationsFamille, GT_RelationsRessources, GT_LiensParties,
    GT_RelationsPartitions, GT_LibellesClasses, GT_RegroupementsCours, GT_MemosCours, GT_Cours, GT_RelationsCours,
    GT_RelationsCoursParent, GT_IndisponibilitesRessources, GT_IndisponibilitesCours, GT_ApportsMatieres,
    GT_AccesLimitesRessources, GT_AccesLimitesCours, GT_QuotasService, GT_RelationsRessourceEleve, GT_LibellesSalles,
    GT_PublicationInternet, GT_Sites, GT_TrajetsSites, GT_RelationsRessourceMatiere, kGenreDisciplines, GT_Modules,
    GT_RelationsCursusModule, GT_RelationsApportPeriode,
};
// 42 kinds plus the disciplines make 43 entries. Only the count is checked, so an entry replaced
// by a duplicate of another still compiles.
static_assert(std::size(kOrdreModules) == kNombreGenresTables + 1);

constexpr std::uint8_t kOrdreCurseurs[] = {
    GT_Civilites, GT_Ponderations, GT_Calendriers, GT_JoursFeries, GT_ModalitesAdmission, GT_Pays, GT_Lieux,
    GT_Eleves, GT_Familles, GT_SousFamilles, GT_TypologiesCours, GT_Matieres, GT_RelationsMatieres, GT_Cursus,
    GT_Statuts, GT_Ressources, GT_Partitions, GT_RelationsFamille, GT_RelationsRessources, GT_LiensParties,
    GT_RelationsPartitions, GT_LibellesClasses, GT_LibellesSalles, GT_RegroupementsCours, GT_MemosCours, GT_Cours,
    GT_RelationsCours, GT_RelationsCoursParent, GT_IndisponibilitesRessources, GT_IndisponibilitesCours,
    GT_ApportsMatieres, GT_AccesLimitesRessources, GT_AccesLimitesCours, GT_QuotasService, GT_RelationsRessourceEleve,
    GT_PublicationInternet, GT_Sites, GT_TrajetsSites, GT_RelationsRessourceMatiere, GT_Modules,
    GT_RelationsCursusModule, GT_RelationsApportPeriode,
};
static_assert(std::size(kOrdreCurseurs) == kNombreGenresTables);

// 0xFF marks the disciplines and is no index, so it is tested before Modules is read. The result
// is null for an absent module and stays owned by the context.
TModuleTableAbstrait* Module(TContextePlanning& contexte, std::uint8_t genre) {
  return genre == kGenreDisciplines ? contexte.ModuleDiscipline.get() : contexte.Modules[genre].get();
}

template <class Action>
void PourChaqueModule(std::span<const std::uint8_t> ordre, Action action) {
  TContextePlanning& contexte = ContextePlanning();
  for (std::uint8_t genre : ordre)
    if (TModuleTableAbstrait* module = Module(contexte, genre)) action(*module);
}

// The section of a kind whose module this program lacks: it holds the
// kind's number, so that the kinds after it keep theirs, and has no file.
class TSectionReservee : public TCustomNetTable {
 public:
  // The number is part of the name, "#Genre14" for kind 14, so two placeholders of one base never
  // share a name.
  TSectionReservee(TNetBase* base, std::uint8_t genre) : TCustomNetTable(base, "#Genre" + IntToStr(genre), 0) {}
};

}  // namespace

// --- the network base

TypeVersion TSupNetBase::VersionParDefaut() {
  TypeVersion version{};
  InitialiserIdentiteProduit(version);
  return version;
}

TSupNetBase::TSupNetBase(TFabriqueSession session)
    : TNetBase(VersionParDefaut(), TClasseFormatter::De<TBinaryFormatter>(), &TSupNetControleBaseAvecParametres::Creer,
               session ? session : &TSupSessionDeTravailServeur::Creer) {}

void TSupNetBase::DeclarerTables(const TypeVersion& version) {
  TNetBase::DeclarerTables(version);
  TContextePlanning& contexte = ContextePlanning();
  // Registration order decides the section number, so this loop must count up from 0 and never
  // follow kOrdreModules.
  for (std::uint8_t genre = 0; genre < kNombreGenresTables; ++genre) {
    if (TModuleTableAbstrait* module = contexte.Modules[genre].get()) {
      module->EnregistrerSection(*this);
      continue;
    }
    auto& reservee = reservees_[genre];
    // Made once and reused when the sections are declared again for another version; reservees_
    // keeps the ownership.
    if (!reservee) reservee = std::make_unique<TSectionReservee>(this, genre);
    EnregistrerDonnee(reservee.get());
    contexte.NumerosTablesXi[genre] = reservee->Numero;
  }
}

// Defined here because the header only forward-declares TCustomNetTable, and destroying the
// unique_ptr array needs the full type.
TSupNetBase::~TSupNetBase() = default;

// --- orders

std::span<const std::uint8_t> OrdreModulesBase() { return kOrdreModules; }
std::span<const std::uint8_t> OrdreCurseursBase() { return kOrdreCurseurs; }

// --- the whole-base operations

void CreerTablesBase() {
  LibererTablesBase();
  PourChaqueModule(kOrdreModules, [](TModuleTableAbstrait& m) { m.CreerTable(); });
  // This step and the next free their own state first, which does nothing here since
  // LibererTablesBase has just done it.
  ReconstruireEtatPlacement();
  CreerTableChoixAffichagePlanning();
  ReinitialiserVersionBase();
}

void LibererTablesBase() {
  // The travel times go before the sites they join.
  TContextePlanning& contexte = ContextePlanning();
  for (std::uint8_t genre : kOrdreModules) {
    // The loop variable is a copy, so the two kinds trade places without touching the array: the
    // slot of GT_Sites, which comes first, frees GT_TrajetsSites, and the later slot frees
    // GT_Sites.
    if (genre == GT_Sites || genre == GT_TrajetsSites) genre = genre == GT_Sites ? GT_TrajetsSites : GT_Sites;
    if (TModuleTableAbstrait* module = Module(contexte, genre)) module->LibererTable();
  }
  LibererEtatPlacement();
  LibererTableChoixAffichagePlanning();
}

void EmpilerTousLesCurseurs() {
  PourChaqueModule(kOrdreCurseurs, [](TModuleTableAbstrait& m) { m.EmpilerCurseur(); });
  for (IPartieEtatBase* partie : ContextePlanning().PartiesEtatBase) partie->EmpilerCurseur();
}

// Walks in the same order as the push, not in reverse, so no module may count on last-in,
// first-out order across modules. A module or part added between the two calls would be popped
// without having been pushed.
void DepilerTousLesCurseurs() {
  PourChaqueModule(kOrdreCurseurs, [](TModuleTableAbstrait& m) { m.DepilerCurseur(); });
  for (IPartieEtatBase* partie : ContextePlanning().PartiesEtatBase) partie->DepilerCurseur();
}

void CreerStructuresParDefaut() {
  // A named object, so the command lasts until the parts have made their defaults too. This
  // function also runs as step 1 after a base is read, when records already exist.
  TCommandeEnCours commande(CodeCommande(MC_StructuresParDefaut, 0));
  TContextePlanning& contexte = ContextePlanning();
  for (std::uint8_t genre : kOrdreModules)
    if (genre != kGenreDisciplines)
      if (TModuleTableAbstrait* module = contexte.Modules[genre].get()) module->CreerParDefaut();
  for (IPartieEtatBase* partie : contexte.PartiesEtatBase) partie->CreerParDefaut();
}

void ReconstruireEtatPlacement() {
  LibererEtatPlacement();
  TContextePlanning& contexte = ContextePlanning();
  const std::int32_t places = contexte.Grille.PlacesGrille;
  TEtatPlacement& etat = contexte.EtatPlacement;
  etat.Grille.assign(std::size_t(places), 0);
  etat.EnsemblePlaces.assign(std::size_t(contexte.Grille.MotsPlacesGrille), 0);
  // Real places run from 0 to places - 1: with 60 places the last is 59, and 60 can only mean "not
  // placed".
  etat.PlaceCoursNonPlace = places;
  // Set before the parts are built, so that LibererEtatPlacement still frees everything if one of
  // them throws.
  etat.Present = true;
  for (IPartieEtatBase* partie : contexte.PartiesEtatBase) partie->Construire(places);
}

void LibererEtatPlacement() {
  TContextePlanning& contexte = ContextePlanning();
  TEtatPlacement& etat = contexte.EtatPlacement;
  // Closing a base reaches this twice, through LibererTablesBase and then directly; the parts are
  // freed only the first time.
  if (!etat.Present) return;
  etat.Grille.clear();
  etat.Grille.shrink_to_fit();
  etat.EnsemblePlaces.clear();
  etat.Present = false;
  for (IPartieEtatBase* partie : contexte.PartiesEtatBase) partie->Liberer();
}

void ReinitialiserAffichageFamilles() {
  for (IPartieEtatBase* partie : ContextePlanning().PartiesEtatBase) partie->ReinitialiserAffichage();
}

void ReinitialiserVersionBase() {
  TNetBase* base = ObtenirNetBase(0);
  if (!base) return;
  // A copy: going through the null version clears the process's version.
  const TypeVersion version = GlobalesBase().VersionBaseCourante;
  // Leaves the base at the null version, so the next call is a real change even when the version
  // is the one it had. Callers set VersionBaseCourante before coming here.
  base->ChangerVersion(TypeVersion{});
  base->ChangerVersion(version);
}

// --- the planning display choices

void CreerTableChoixAffichagePlanning() {
  TypeTableXi& table = ContextePlanning().ChoixAffichagePlanning;
  LibererTableChoixAffichagePlanning();
  XiCreerTable(table, -1, 8, 2);
  XiDefinirCle(table, 1, true, {{0, 2, &ComparerMemoire}});
  // Records starting with bytes 3, 1 and 3, 2 differ in key 1 but share the first part of key 2,
  // where the integer at offset 4 then orders them. Bytes 2 and 3 belong to neither key.
  XiDefinirCle(table, 2, false, {{0, 1, &ComparerOctets}, {4, 4, &ComparerEntiers}});
}

void LibererTableChoixAffichagePlanning() {
  TypeTableXi& table = ContextePlanning().ChoixAffichagePlanning;
  if (!table) return;
  XiDetruireTable(table);
  // The reference clears the context's own handle, so a second call returns at once.
  table = nullptr;
}

// --- after a base was read

void EnregistrerEtapeApresLecture(std::int32_t numero, TEtapeApresLecture etape) {
  ContextePlanning().EtapesApresLecture.emplace(numero, std::move(etape));
}

void ApresLectureBase() {
  // A copy: a step may register another (a layer started late).
  const auto etapes = ContextePlanning().EtapesApresLecture;
  // A step registered during this loop first runs after the next base is read.
  for (const auto& [numero, etape] : etapes) etape();
}
