#pragma once
// The courses: one record per lesson to place in the weekly grid, the table
// whose current record is the current course of the whole planning layer.
// The record holds what the file holds (kind in its family, state, weeks,
// place, length, the records it names, access, head count, the stamp of its
// last change) and what only memory holds (the placement engine's working
// values, the key indicators, the marks of the consistency tests).
//
// The section reads every layout a base has ever written, each from a
// cleared record with a new course's values, and writes the current one.
// The records a course names are turned from the identifiers of the file
// into record numbers here; one that is gone reads as the table's default
// and, while a base is being loaded, makes the base count as changed.
//
// The course commands belong to the layer above; this module offers the
// table, its section and stamping, the lookups, the grid conversion and
// the state rules.
//
// Invariants, between any two calls:
//   1. A record's references are record numbers of their tables (or 0 for
//      none where the field allows it); the grouping keeps the identifier
//      it was read with only while the groupings have no table.
//   2. The stamping suspension count is never negative; a change is stamped
//      exactly when it is 0.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/ShortString.h"
#include "platform/rtl/DateHeure.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

class TSites;

// The kind of a course in its family.
enum : std::uint8_t { kCoursPere = 0, kCoursFils = 1, kCoursSimple = 2 };

// The placement states.
enum : std::uint8_t {
  kEtatEchec = 0,
  kEtatImpose = 1,
  kEtatPose = 2,
  kEtatAPoser = 3,
  kEtatNonPlacable = 4,
  kEtatTjsPose = 5,
};
inline bool EtatCoursPlace(std::uint8_t etat) { return etat == kEtatImpose || etat == kEtatPose || etat == kEtatTjsPose; }

// The record; every byte is spelt out, so that no padding holds stray bytes.
struct TArticleCours {
  std::int32_t Numero;
  std::uint8_t Parente;
  std::uint8_t Etat;
  TypeDomaineHebdomadaire Domaine;
  TypeDomaineHebdomadaire Potentiel;
  // Memory only: the weeks that go with PlaceRetenue.
  TypeDomaineHebdomadaire SemainesRetenues;
  // Memory only: the leading segments of keys 1, 3 and 5.
  std::uint8_t IndicateurB;
  std::uint8_t IndicateurC;
  std::uint8_t IndicateurA;
  std::uint8_t Mobilite;
  std::uint8_t Options;
  std::uint8_t Fractionnement;
  std::uint8_t Reserve1[3];
  // The file keeps the low 16 bits of these three.
  std::int32_t Place;
  std::int32_t Duree;
  std::int32_t NombreSemaines;
  // Memory only.
  std::int32_t PlaceRetenue;
  std::int32_t Matiere;
  // Memory only: read by the dBase export, set by no command here.
  std::int32_t Discipline;
  std::int32_t Ponderation;
  std::int32_t PonderationT2;
  std::int32_t Typologie;
  // See invariant 1.
  std::int32_t Regroupement;
  std::int32_t ValeurPlacement;
  // Memory only.
  std::int32_t ValeurMeilleurePlace;
  // Memory only: segments of key 3 that nothing sets.
  std::int32_t MotsCle3[5];
  std::uint8_t MarqueCompactage;
  std::uint8_t IndicateursPlacement;
  std::uint8_t ModeAcces;
  std::uint8_t Reserve2;
  std::int32_t ValeurConservee;
  TShortString<3> Proprietaire;
  std::int32_t Memo;
  std::int32_t Effectif;
  TShortString<3> UtilisateurModification;
  TDateTime DateModification;
  std::int32_t CommandeModification;
  // Memory only: the consistency tests' working value and mark.
  std::int32_t ValeurTest;
  std::uint8_t MarqueTest;
  // Memory only: 1, the record is never written to the file.
  std::uint8_t Provisoire;
  std::uint8_t Reserve4[2];
  std::int32_t Site;
  // Memory only.
  std::int32_t ValeurAuxiliaire;
  // Memory only: the place the course had when it was read or created.
  std::int32_t PlaceReference;
};
static_assert(offsetof(TArticleCours, Place) == 36);
static_assert(offsetof(TArticleCours, DateModification) % 8 == 0);
static_assert(sizeof(TArticleCours) == 160);

inline constexpr std::uint8_t kGenreTableCours = GT_Cours;
inline constexpr std::int32_t kTailleFormeCours = 102;
// The command code a course read without a stamped one holds.
inline constexpr std::uint32_t kCommandeModificationInconnue = 0x800100ff;

enum : std::uint32_t {
  CM_CREER_COURS_PAR_DEFAUT = 0x80190000,
};
// The codes under which the course layer's setters of a typology and of a
// site run, which a change made on their behalf is stamped with.
inline constexpr std::uint32_t kCodeModificationTypologieCours = 0x80190205;
inline constexpr std::uint32_t kCodeModificationSiteCours = 0x8019021d;

// What the courses ask of the memos (a table above): a memo of that text
// created through its own command; its record number, 0 when refused.
class IMemosCours {
 public:
  virtual ~IMemosCours() = default;
  virtual std::int32_t CreerMemo(std::string_view texte) = 0;
  // The identifier of the memo of that record number, 0 when absent; and
  // the record number of that identifier, 0 when absent. The memos' cursor
  // is kept.
  virtual std::uint32_t IdentifiantMemo(std::int32_t numero) = 0;
  virtual std::int32_t NumeroMemo(std::uint32_t identifiant) = 0;
};

// The father of a course and its children (a later layer): the father of
// the current course made current (False: none), and each child of the
// current course made current in turn until the action answers True.
class IFamillesCours {
 public:
  virtual ~IFamillesCours() = default;
  virtual bool AllerAuCoursPere() = 0;
  virtual bool ParcourirCoursFils(const std::function<bool()>& action) = 0;
};

const TDescriptionTable& DescriptionCours();

class TModuleCours : public TModuleTable {
 public:
  explicit TModuleCours(TContextePlanning& contexte);

  // Read in place when a walk made it current so; the buffer otherwise.
  const TArticleCours& ArticleCourant() const { return *reinterpret_cast<const TArticleCours*>(XiVue(Poignee())); }
  // The buffer, for a caller that changes the record (copied there first).
  TArticleCours& Article() { return *reinterpret_cast<TArticleCours*>(Table()); }
  // Makes that course current by record number; False (the previous one
  // kept) when absent.
  bool AllerACours(TNumeroArticle numero);
  // The weeks in which the current course stands: its week set when it is
  // placed (states 1, 2, 5), else its potential weeks.
  TypeDomaineHebdomadaire SemainesSelonEtat() const;

  // The buffer holds a new course: zero, then the defaults of each field.
  void InitialiserCours();
  // False suspends the stamping of changes, True resumes it (a suspension
  // count: as many resumptions as suspensions); answers its argument.
  bool AutoriserMarquageCours(bool autoriser);
  bool MarquageSuspendu() const { return suspensionMarquage_ > 0; }
  // The current course stamped: who, when and through which command.
  void MarquerCoursCourant();
  // The place grid of the open base applied to the current course read
  // with another grid: length and place converted, the course unplaced
  // with its place and weeks kept aside for the load to place it again.
  void ConvertirGrilleCours();
  // The father of the current course gets the dominant state of its
  // children (4 when it has none); the cursor is kept.
  void RecalculerEtatCoursPere();

  // Every course whose site (typology) is that one gets the other, for all
  // its weeks, each change written, stamped and broadcast; the cursor is
  // kept. They carry the deletion of the record named, which was granted:
  // no right of the courses is asked.
  void RemplacerSiteDesCours(TNumeroArticle site, TNumeroArticle remplacement);
  void RemplacerTypologieDesCours(TNumeroArticle typologie, TNumeroArticle remplacement);
  // The course commands of the layer above, once installed, make those
  // replacements through their setters (splitting, family rules): member 2
  // the typology, 3 the site. Empty: the field is written straight.
  std::function<void(std::size_t membre, TNumeroArticle ancien, TNumeroArticle remplacement)> RemplacerParCommandes;

  // The place of a course that is not placed.
  std::int32_t PlaceCoursNonPlace() const;

  // The change steps, for the course commands of the layer above: the
  // buffer inserted, the current course rewritten or deleted, each told to
  // the file and the clients; and the work session begun.
  using TModuleTable::Effacer;
  using TModuleTable::Inserer;
  using TModuleTable::Reecrire;
  void DebuterSessionCours() const { DebuterSessionDeTravail(); }

  // Run by the load while stamping is suspended: the placement state of
  // every course checked again (the placement layer's); empty: nothing.
  std::function<void()> ReverifierPlacementCours;

  // Not owned; null until the layers that give them start.
  IMemosCours* Memos = nullptr;
  IFamillesCours* Familles = nullptr;

  // The hook of the verifiers: the messages of the two checks of the current
  // course, empty when it passes.
  String ErreurTypologie();
  String ErreurDomaines() const;
  // Their repairs.
  void CorrigerTypologie();
  void CorrigerDomaines();

 protected:
  void PreparerArticle(const TDispositionFichier& disposition, std::uint8_t* article,
                       TypeGenreModif genre) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;
  std::unique_ptr<TNetXi> CreerSectionPropre(TNetBase& base) override;

 private:
  // A new course's values in a record.
  void InitialiserArticle(TArticleCours& c) const;
  void ConvertirGrille(TArticleCours& c) const;
  void RemplacerReferenceDesCours(std::int32_t TArticleCours::*champ, std::uint32_t code, TNumeroArticle ancien,
                                  TNumeroArticle remplacement);
  void MarquerBase() const;
  // The change of the current course written and broadcast.
  void NotifierModificationCours();

  // What a read asks of the tables a course names: their modules (each a
  // cast), their identifiers' record numbers, their counts, the typologies'
  // default (a search by name) and whether the base was marked. While the
  // section reads its whole file they are found once and kept (the maps
  // and the default for as long as their tables stay as they were), rather
  // than for each of the thousands of courses that name the same records;
  // any other read asks the tables themselves.
  struct TReferencesLues {
    bool Lecture = false;
    TModuleTable* Matieres = nullptr;
    TModuleTable* Ponderations = nullptr;
    TModuleTable* Typologies = nullptr;
    TModuleTable* Regroupements = nullptr;
    TModuleTable* ModuleSites = nullptr;
    TSites* Sites = nullptr;
    TCarteIdentifiants CarteMatieres, CartePonderations, CarteTypologies, CarteRegroupements, CarteSites;
    TypeTableXi TableTypologies = nullptr;
    std::uint64_t VersionTypologies = 0;
    std::int32_t TypologieParDefaut = 0;
    bool BaseMarquee = false;
  };
  void ChercherTablesReferencees(TReferencesLues& r) const;
  // The reference rules of a read; True when one was not found (the base is
  // then marked while it is loaded).
  bool ResoudreReferences(const std::uint8_t* formeFichier, TArticleCours& c, std::size_t disposition,
                          TReferencesLues& r) const;
  std::int32_t NumeroLu(TReferencesLues& r, TCarteIdentifiants& carte, TModuleTable* module,
                        std::int32_t identifiant) const;
  std::int32_t TypologieParDefaut(TReferencesLues& r) const;
  std::int32_t SiteLu(TReferencesLues& r, std::int32_t serie) const;

  std::int32_t suspensionMarquage_ = 0;
  mutable TReferencesLues referencesLues_;
  // While the section reads its whole file: a new course's values, taken
  // from the weightings', typologies' and sites' defaults, and the stamp of
  // a layout that has none, are made once (those tables do not change
  // meanwhile) rather than for every course.
  friend struct TLectureFichierCours;
  bool lectureFichier_ = false;
  mutable bool modeleValide_ = false;
  mutable TArticleCours modele_{};
};

// The dominant state of two: the one of higher priority (0 above 3 above 2
// above 5 above 1 above 4); b when they rank alike.
std::uint8_t EtatCoursDominant(std::uint8_t a, std::uint8_t b);

TModuleCours& InstallerModuleCours(TContextePlanning& contexte);
TModuleCours* ModuleCours();

// Week-set arithmetic the course walks share.
TypeDomaineHebdomadaire InterSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
TypeDomaineHebdomadaire UnionSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
bool SemainesSeRencontrent(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
