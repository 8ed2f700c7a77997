#pragma once
// The unavailabilities of courses and of resources: each record marks a
// range of places of the weekly grid, in a set of weeks, as unavailable
// (the placement keeps out of it) or undesirable (it only weighs the
// place) for one element. Both tables share the record, the file forms and
// one editing core; the table selector of the commands (the kind of the
// resources' table, any other the courses') picks the table and the table
// of its elements.
//
// The core keeps, for one element and one kind, the records in their one
// normal form: no two share a place, and two with the same weeks are never
// next to each other (one range ending at p, the other beginning at p + 1).
// A place unavailable in a week is never undesirable in that week as well:
// making it unavailable takes the undesirable mark away, and an undesirable
// mark is not added where the place is unavailable.
//
// Invariants, between any two calls:
//   1. Every record of the table names an element of its element table
//      (a record read for an element that is missing, or whose range no
//      longer fits the grid, is dropped).
//   2. For one element and kind, the records are in the normal form above
//      after every change the core makes (a base read with records out of
//      it is put in it by the first change of that element and kind).
//   3. A routine that moves a cursor puts it back; the command stack is as
//      deep after it as before.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/base/CasePlace.h"
#include "planning/tables/ModuleTable.h"

class TLecteurParametres;

struct TArticleDisponibilite {
  std::int32_t Identifiant;
  std::uint8_t Genre;  // GI_Indesirable or GI_Indisponible
  std::uint8_t Reste[3];
  std::uint32_t Element;  // the element's record number
  std::int32_t PremierePlace;
  std::int32_t DernierePlace;  // inclusive
  TypeDomaineHebdomadaire Semaines;
  std::uint8_t Fin;
};
static_assert(sizeof(TArticleDisponibilite) == 28);

// The kinds of unavailability.
enum : std::uint8_t { GI_Indesirable = 0, GI_Indisponible = 1 };

inline constexpr std::int32_t kTailleFormeDisponibilite = 24;
inline constexpr std::int32_t kTailleFormeDisponibiliteAncienne = 20;
// The selectors of the core's commands: the kind of the table they change.
inline constexpr std::uint8_t kSelecteurRessources = GT_IndisponibilitesRessources;
inline constexpr std::uint8_t kSelecteurCours = GT_IndisponibilitesCours;

enum : std::uint32_t {
  CM_AJOUTER_INDISPONIBILITE = 0x801f0100,
  CM_COPIER_INDISPONIBILITES = 0x801f0101,
  CM_RETIRER_INDISPONIBILITE = 0x801f0300,
  CM_SUPPRIMER_INDISPONIBILITES_ELEMENT = 0x801f0301,
  CM_SUPPRIMER_INDISPONIBILITES_GENRE = 0x801f0302,
  CM_SUPPRIMER_INDISPONIBILITES_LISTE_RESSOURCES = 0x801f0303,
};

// One range of places and its weeks.
struct TPlageIndisponibilite {
  std::int32_t Premiere = 0;
  std::int32_t Derniere = 0;
  TypeDomaineHebdomadaire Semaines{};
  friend bool operator==(const TPlageIndisponibilite& a, const TPlageIndisponibilite& b) {
    return a.Premiere == b.Premiere && a.Derniere == b.Derniere && a.Semaines == b.Semaines;
  }
};

// The rectangle of the commands of modules 0x1d and 0x1e: a kind, weeks,
// a range of days of the grid and a range of places of the day.
struct TRectangleIndisponibilite {
  std::uint8_t Genre = 0;
  TypeDomaineHebdomadaire Semaines{};
  std::int32_t PremierJour = 0, DernierJour = 0, PremierePlace = 0, DernierePlace = 0;
};
// Read from a command's parameters; False for a short record, a kind other
// than 0 and 1, days off the grid or places off the day, or a reversed
// range. Weeks outside 1 to 52 are cleared.
bool LireRectangleIndisponibilite(TLecteurParametres& lecteur, const TGrillePlaces& grille,
                                  TRectangleIndisponibilite& rectangle);
// One range when the rectangle is one day or whole days, else one per day.
std::vector<TPlageIndisponibilite> PlagesRectangle(const TGrillePlaces& grille, const TRectangleIndisponibilite& r);

// What the rectangle commands ask of later layers: whether the current
// course or resource is locked against the connected user.
class IProtectionsDisponibilite {
 public:
  virtual ~IProtectionsDisponibilite() = default;
  virtual bool CoursProtege() = 0;
  virtual bool RessourceProtegee() = 0;
};

// The room groups' members, as the room-group layer sees them: the group
// of the current room (0 for none), and the rooms of the current group,
// each current in turn (not the group), until the action answers True.
class ISallesDeGroupe {
 public:
  virtual ~ISallesDeGroupe() = default;
  virtual TNumeroArticle GroupeDeSallesDeRessourceCourante() = 0;
  virtual bool ParcourirSallesLiees(const std::function<bool()>& action) = 0;
};

// The description of one of the two tables: its name, command module,
// kind, section and the kind of its elements' table.
TDescriptionTable DescriptionDisponibilite(const char* nom, std::uint8_t module, std::uint8_t genre,
                                           const char* extension, std::uint8_t genreElement);

class TModuleDisponibilite : public TModuleTable {
 public:
  using TAction = std::function<bool()>;

  TModuleDisponibilite(const TDescriptionTable& description, TContextePlanning& contexte)
      : TModuleTable(description, contexte) {}

  const TArticleDisponibilite& ArticleCourant() const {
    return *reinterpret_cast<const TArticleDisponibilite*>(Table());
  }
  // The selector that names this table.
  std::uint8_t Selecteur() const { return Description().Genre; }
  // The module of the elements (resources or courses); null when absent.
  TModuleTable* ModuleElement() const;
  bool ElementExiste(TNumeroArticle element) const;

  // The records of one kind of an element whose weeks meet the set (every
  // one with `toutesSemaines`), in key order, each made current until the
  // action answers True; that answer. The table's position is restored.
  bool ParcourirIndisponibilitesElement(TNumeroArticle element, std::uint8_t genre,
                                        const TypeDomaineHebdomadaire& semaines, bool toutesSemaines,
                                        const TAction& action);
  // The ranges of one kind of an element, by increasing first place.
  std::vector<TPlageIndisponibilite> Plages(TNumeroArticle element, std::uint8_t genre) const;
  // One record in the form the core keeps every record in: its weeks those
  // of 1 to 52 only. False when nothing of it is left to keep (no week, or
  // a range that ends before it begins): the core holds no such record.
  static bool FormeNormale(TArticleDisponibilite& article);

  // --- the core; each pushes its code and pops it; False when the element
  // is missing, and nothing changed
  // The rectangle (range x weeks) of that kind added to the element.
  bool AjouterIndisponibilite(TNumeroArticle element, std::int32_t premiere, std::int32_t derniere,
                              const TypeDomaineHebdomadaire& semaines, std::uint8_t genre);
  // The weeks taken from the element's records of that kind over the range.
  bool RetirerIndisponibilite(TNumeroArticle element, std::int32_t premiere, std::int32_t derniere,
                              const TypeDomaineHebdomadaire& semaines, std::uint8_t genre);
  // A copy of every record of the source, with the target as element;
  // nothing onto the source itself.
  bool CopierIndisponibilites(TNumeroArticle source, TNumeroArticle cible);
  // Every record of the element, of both kinds.
  bool SupprimerIndisponibilitesElement(TNumeroArticle element);
  bool SupprimerIndisponibilitesGenre(TNumeroArticle element, std::uint8_t genre);
  // Every record whose element is 0 (a base left in its third state holds
  // some); notified as the others.
  void SupprimerIndisponibilitesOrphelines();

  // Not owned; null: nothing is locked, and the room groups' members are
  // those of the relations between resources.
  IProtectionsDisponibilite* Protections = nullptr;
  ISallesDeGroupe* Salles = nullptr;

 protected:
  // A rectangle worker's end: its code answered when its command is the
  // request's own (success below 2), the work session begun unless
  // nothing could be done; the code.
  std::uint8_t TerminerTravail(std::uint32_t commande, std::uint8_t code);
  void CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  // The records of the element (of one kind, or of both), in key order.
  std::vector<TNumeroArticle> Collecter(TNumeroArticle element, const std::uint8_t* genre) const;
  // The ranges of (element, kind) that meet [premiere - 1, derniere + 1]
  // given new weeks over [premiere, derniere] by `nouvelles` (place's old
  // weeks to its new weeks, with the first place of the piece), then put
  // back in normal form: unchanged records stay, the others are rewritten,
  // deleted or added. False when the engine refused a change.
  bool Remplacer(TNumeroArticle element, std::uint8_t genre, std::int32_t premiere, std::int32_t derniere,
                 const std::function<TypeDomaineHebdomadaire(std::int32_t, const TypeDomaineHebdomadaire&)>& nouvelles,
                 const std::vector<std::int32_t>& coupures);
  bool InsererPlage(TNumeroArticle element, std::uint8_t genre, const TPlageIndisponibilite& plage);
};

// The range of places a record stored under the base file's grid covers in
// the grid in force: days counted among the working days, places of a day
// scaled by the places per hour; the days that are no longer working days
// are skipped at either end. False when nothing of the range is left.
bool ConvertirPlagePlaces(const TContextePlanning& contexte, std::int32_t& premiere, std::int32_t& derniere);

// The table the selector names (30 the resources', any other the courses');
// null when its module is not installed.
TModuleDisponibilite* ModuleDisponibilite(TContextePlanning& contexte, std::uint8_t selecteur);

// The executor of the core's commands (module 0x1f) for both tables.
bool ExecuterCommandeAutorisation(TContextePlanning& contexte, std::uint32_t code, std::uint32_t valeur,
                                  std::uint32_t taille, const std::uint8_t* parametre);
// Registered once either table's module is there, withdrawn once neither is.
void EnregistrerExecuteurAutorisation(TContextePlanning& contexte);
void RetirerExecuteurAutorisation(TContextePlanning& contexte);
