#pragma once
// The commands of the courses (module 0x19): one executor driven by a table
// of codes (form, shortest block, right, lock test, worker), the structural
// workers (creation, duplication, deletion) and the attribute setters
// (AttributsCours.cpp). The executor is put in front of the course table's
// own, which keeps the default creation.
//
// Every command runs the same road: the block is long enough for its code,
// the requester holds the code's right (only the outermost command of a
// client's request is checked: what a granted command runs for its own
// needs is not), the course exists and is not locked against the requester
// (a list form skips those it may not change), the journal line, then the
// worker. A single command whose course is missing journals nothing and
// answers False.
//
// What the placement layers do inside these commands (placing and
// unplacing, compaction, the splitting of a course along weeks, the father
// rebuilt from its children, the period change of a course, the group
// check) goes through ICoursPlacement; without it the course is left where
// it stands and a period change is written straight into the record.
//
// Invariants, between any two calls:
//   1. The command stack and every table cursor are as they were before.
//   2. Only the outermost command answers the requester.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"
#include "planning/tables/Cours.h"

class TContextePlanning;
class TLecteurParametres;
class TModuleMatiere;
class TModuleMemoCours;
class TModuleRelationCours;
class TModuleRelationParenteCours;

enum : std::uint32_t {
  CM_CREER_COURS = 0x80190100,
  CM_DUPLIQUER_COURS = 0x80190101,
  CM_DUPLIQUER_LISTE_COURS = 0x80190102,
  CM_MODIFIER_PONDERATION_COURS = 0x80190201,
  CM_MODIFIER_PONDERATION_LISTE_COURS = 0x80190202,
  CM_MODIFIER_PONDERATION_T2_COURS = 0x80190203,
  CM_MODIFIER_PONDERATION_T2_LISTE_COURS = 0x80190204,
  CM_MODIFIER_TYPOLOGIE_DU_COURS = 0x80190205,
  CM_MODIFIER_TYPOLOGIE_LISTE_COURS = 0x80190206,
  CM_MODIFIER_DROITS_ACCES_COURS = 0x80190209,
  CM_MODIFIER_DROITS_ACCES_LISTE_COURS = 0x8019020a,
  CM_MODIFIER_MEMO_COURS = 0x8019020b,
  CM_MODIFIER_MEMO_LISTE_COURS = 0x8019020c,
  CM_MODIFIER_MATIERE_COURS = 0x8019020d,
  CM_MODIFIER_MATIERE_SIMPLE_COURS = 0x8019020e,
  CM_MODIFIER_MATIERE_LISTE_COURS = 0x8019020f,
  CM_MODIFIER_MATIERE_SIMPLE_LISTE_COURS = 0x80190210,
  CM_MODIFIER_EFFECTIF_COURS = 0x80190216,
  CM_MODIFIER_EFFECTIF_LISTE_COURS = 0x80190217,
  CM_MODIFIER_REGROUPEMENT_COURS = 0x80190218,
  CM_MODIFIER_REGROUPEMENT_LISTE_COURS = 0x80190219,
  CM_GENERER_REGROUPEMENTS_COURS = 0x8019021a,
  CM_MODIFIER_SITE_COURS = 0x8019021d,
  CM_MODIFIER_SITE_LISTE_COURS = 0x8019021e,
  CM_SUPPRIMER_COURS = 0x80190300,
  CM_SUPPRIMER_LISTE_COURS = 0x80190301,
  CM_SUPPRIMER_TOUS_COURS = 0x80190302,
};

// The states of a course as bits of a protected-states byte (bit n: state n).
inline constexpr std::uint8_t kBitsEtatsVerrouilles = (1u << kEtatImpose) | (1u << kEtatTjsPose);

// A period change of the current course: weeks taken out of its weeks and
// of its potential weeks, and its new session count (0: unchanged).
struct TModificationPeriodeCours {
  TypeDomaineHebdomadaire RetraitDomaine{};
  TypeDomaineHebdomadaire RetraitPotentiel{};
  std::int32_t NouveauNombreSemaines = 0;
};

// What the course commands ask of the placement layers, on the current
// course. Not owned; null until those layers plug in.
class ICoursPlacement {
 public:
  virtual ~ICoursPlacement() = default;
  // The current course placed at `place` in `etat` over `semaines` (state 3
  // and the unplaced place: unplaced).
  virtual void PoserCoursCourant(std::uint8_t etat, std::int32_t place, const TypeDomaineHebdomadaire& semaines,
                                 std::uint8_t etatsFilsRetenus, bool semainesEnConflitSeules,
                                 const TypeDomaineHebdomadaire& semainesEvaluation) = 0;
  virtual void CompacterCoursCourant() = 0;
  virtual void SuspendreCompactage() = 0;
  virtual void ReprendreCompactage() = 0;
  // The current course split along those weeks; True when it split, the
  // part on those weeks then current.
  virtual bool FractionnerCours(const TypeDomaineHebdomadaire& semaines) = 0;
  // The current father course rebuilt from its remaining children.
  virtual void RecalculerCoursPereDepuisFils() = 0;
  // The period change applied to the current course.
  virtual void ModifierPeriodeCours(const TModificationPeriodeCours& modification) = 0;
  // The groups of the current course checked and repaired.
  virtual void VerifierGroupesCoursCourant() = 0;
};

// What a course deletion or a lock test asks of the rooms (a later layer):
// whether that resource is closed to the connected user. Null: none is.
class IRessourcesProtegees {
 public:
  virtual ~IRessourcesProtegees() = default;
  virtual bool RessourceProtegee(TNumeroArticle ressource) = 0;
};

// What the commands ask of the course locks: the current course is locked
// against the connected user. Null: none is.
class ICoursProteges {
 public:
  virtual ~ICoursProteges() = default;
  virtual bool CoursProtege() = 0;
};

// What the commands ask of the groupings.
class IRegroupementsCours {
 public:
  virtual ~IRegroupementsCours() = default;
  // The record number of that identifier, 0 when absent.
  virtual TNumeroArticle NumeroRegroupement(TIdentifiant identifiant) = 0;
  virtual bool RegroupementExiste(TNumeroArticle numero) = 0;
  // Whether some course belongs to it.
  virtual bool RegroupementUtilise(TNumeroArticle numero) = 0;
  virtual void SupprimerRegroupement(TNumeroArticle numero) = 0;
  // A new grouping of that name; its record number, 0 when refused.
  virtual TNumeroArticle CreerRegroupement(std::string_view nom) = 0;
  virtual std::int32_t PlusGrandNomNumerique() = 0;
};

class TCommandesCours {
 public:
  explicit TCommandesCours(TContextePlanning& contexte) : contexte_(contexte) {}
  TCommandesCours(const TCommandesCours&) = delete;
  TCommandesCours& operator=(const TCommandesCours&) = delete;

  // The executor of module 0x19; False for a code no row lists.
  bool Executer(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre);

  // --- creation, duplication, deletion
  bool CreerCours(TNumeroArticle matiere, std::int32_t duree, std::int32_t nombreSemaines, std::uint8_t mobilite,
                  const TypeDomaineHebdomadaire& domaine, const TypeDomaineHebdomadaire& potentiel);
  bool CoursDuplicable(const TypeDomaineHebdomadaire& semaines);
  // The current course copied over those weeks, attached to `pere` when
  // given; the copy current on success, the source otherwise.
  bool DupliquerCoursCourant(const TypeDomaineHebdomadaire& semaines, TNumeroArticle pere);
  bool DupliquerCours(const TypeDomaineHebdomadaire& semaines);
  bool DupliquerCoursParNumero(TNumeroArticle cours, const TypeDomaineHebdomadaire& semaines);
  // The copies replace the list.
  void DupliquerListeCours(std::vector<TNumeroArticle>& liste, const TypeDomaineHebdomadaire& semaines);
  // The number of courses left alone (0: done).
  std::int32_t SupprimerCours(const TypeDomaineHebdomadaire& semaines, bool entier, std::uint8_t etatsProteges);
  std::int32_t SupprimerCoursParNumero(TNumeroArticle cours, const TypeDomaineHebdomadaire& semaines, bool entier,
                                       std::uint8_t etatsProteges);
  std::int32_t SupprimerListeCours(const std::vector<TNumeroArticle>& liste, const TypeDomaineHebdomadaire& semaines,
                                   bool entier, std::uint8_t etatsProteges);
  void SupprimerTousLesCours();

  // --- attribute setters (AttributsCours.cpp), on the current course
  // The weekly setters: the member (0 weighting, 1 second weighting, 2
  // typology, 3 site, 4 memo), its value (a record number; the memo's text
  // in `texte`) and the weeks.
  bool ModifierAttributCours(std::size_t membre, TNumeroArticle valeur, std::string_view texte,
                             const TypeDomaineHebdomadaire& semaines);
  void ModifierAttributListeCours(std::size_t membre, std::vector<TNumeroArticle>& liste, TNumeroArticle valeur,
                                  std::string_view texte, const TypeDomaineHebdomadaire& semaines);
  bool ModifierDroitsAccesCours(std::uint8_t mode, std::string_view proprietaire);
  bool ModifierMatiereCours(TNumeroArticle matiere, const TypeDomaineHebdomadaire& semaines);
  bool ModifierMatiereCoursSimple(TNumeroArticle matiere);
  bool ModifierEffectifCours(std::int32_t effectif);
  bool ModifierRegroupementCours(TNumeroArticle regroupement);
  bool GenererRegroupementsCours(std::vector<TNumeroArticle>& liste);
  // The memo text on the current course (no split, no family).
  bool DonnerTexteMemoCoursCourant(std::string_view texte);

  // Every course whose member (0 weighting, 1 second weighting, 2 typology,
  // 3 site) is `ancien` gets `remplacement` for every week, through the
  // setter with its splitting and family rules; the cursor is kept. The
  // deletions of those records run it; no right is asked again.
  void RemplacerDansLesCours(std::size_t membre, TNumeroArticle ancien, TNumeroArticle remplacement);

  // --- placing, unplacing, locking, resizing and resources
  // (PlacementCours.cpp), on the current course
  // 16 no such course, 17 no right, 15 a length of none or past the day,
  // 4 locked, 2 no room to grow, 1 only part of the course changes, 0 the
  // whole course changes. The cursor is kept.
  std::int32_t VerifierPlacementCours(TNumeroArticle cours, std::int32_t duree, bool garderFin,
                                      const TypeDomaineHebdomadaire& semaines, bool juger);
  // How long the course may grow where it stands over those weeks, keeping
  // its end or its start; by its forbidden weeks, or (judging) by the
  // occupation causes alone.
  std::int32_t LongueurPossibleCours(bool garderFin, bool juger, const TypeDomaineHebdomadaire& semaines);
  bool ModifierDureeCours(std::int32_t duree, bool garderFin, bool juger, const TypeDomaineHebdomadaire& semaines);
  struct TPlacementDemande {
    std::int32_t Place = 0;
    std::uint8_t Etat = 0;
    TypeDomaineHebdomadaire Semaines{};
    bool Diagnostics = false;
    bool Forcer = false;
    bool IgnorerJoursFeries = false;
    std::uint8_t EtatsFilsRetenus = 0;
    bool SemainesEnConflitSeules = false;
    TypeDomaineHebdomadaire SemainesEvaluation{};
  };
  bool PlacerCours(const TPlacementDemande& demande);
  bool DeposerCours(std::uint8_t etatsProteges, const TypeDomaineHebdomadaire& semaines);
  // The list unplaced; the list becomes the courses unplaced, each replaced
  // by the course that carries it after the compaction of their families.
  void DeposerListeCours(std::vector<TNumeroArticle>& liste, std::uint8_t etatsProteges,
                         const TypeDomaineHebdomadaire& semaines);
  // A state command (its code) on the current course, or on each child of
  // a father; True when one course changed.
  bool ChangerEtatCours(std::uint32_t code);
  bool AjouterRessourceCoursCourant(TNumeroArticle ressource, const TypeDomaineHebdomadaire& semaines, bool partielles);
  bool RetirerRessourceCoursCourant(TNumeroArticle ressource, const TypeDomaineHebdomadaire& semaines,
                                    const TypeDomaineHebdomadaire& semaines2, bool sansControle);
  // The replacement of `ancienne` (none: 0) by each new resource in the
  // courses, `repetitions` times each; the courses changed, sorted.
  std::vector<TNumeroArticle> RemplacerRessourcesCours(TNumeroArticle ancienne, std::uint8_t a,
                                                       const TypeDomaineHebdomadaire& semaines, std::uint8_t b,
                                                       std::int32_t repetitions,
                                                       const std::vector<TNumeroArticle>& cours,
                                                       const std::vector<TNumeroArticle>& nouvelles);

  // --- mobility, split modes and splitting (FractionnementCours.cpp)
  // The mobility modes (bit 0 fixed weeks, 1 mobile, 2 mobile split) the
  // current course may take.
  std::uint8_t ModesMobiliteAutorises();
  bool ChangementModeAutorise(bool fractionne, std::uint8_t mode);
  // No placed child of the current course holds a week of the children
  // before it.
  bool FilsDisjoints();
  bool CoursFractionnable(const TypeDomaineHebdomadaire& semaines, std::int32_t nombre);
  void ChangerMobiliteCours(bool mobile);
  bool ModifierMobiliteCours(std::uint8_t mode);
  bool ModifierFractionnementCours(bool fractionne);
  bool ModifierModeCours(bool fractionne, std::uint8_t mode);
  // A new child of `pere` from the current course, holding its weeks but
  // `retirees` and `nombre` weeks fewer; current.
  bool CreerCoursFils(TNumeroArticle pere, std::int32_t nombre, const TypeDomaineHebdomadaire& retirees,
                      const TypeDomaineHebdomadaire& evaluation);
  // The current course split so that the weeks w (n of them for a mobile
  // course) stand apart; the course holding them (current) and the other,
  // by record number.
  bool FractionnerCours(const TypeDomaineHebdomadaire& w, std::int32_t n, const TypeDomaineHebdomadaire& v,
                        std::int32_t& premier, std::int32_t& second);

  // The current course is locked against the connected user.
  bool CoursProtege();

  // A period change written straight into the current course: the weeks
  // taken out, the count set, the relations cut to the new weeks.
  void EcrirePeriodeCoursCourant(const TModificationPeriodeCours& modification);

  // Not owned; null until the layers that give them start.
  ICoursPlacement* Placement = nullptr;
  IRessourcesProtegees* RessourcesProtegees = nullptr;
  ICoursProteges* Proteges = nullptr;
  IRegroupementsCours* Regroupements = nullptr;
  // The unavailabilities of a course copied onto its copy, for every week
  // (the unavailabilities' layer); empty: none copied.
  std::function<void(TNumeroArticle source, TNumeroArticle copie)> CopierIndisponibilites;

 private:
  // A command as the executor unpacked it.
  struct TRequete {
    std::uint32_t Code = 0;
    std::uint32_t Valeur = 0;
    std::span<const std::uint8_t> Bloc;
    TNumeroArticle Cours;               // the single form's course
    std::vector<TNumeroArticle> Liste;  // the list form's courses
  };
  struct TLigne;
  // The base's locked weeks.
  TypeDomaineHebdomadaire SemainesVerrouillees() const;
  static const std::vector<TLigne>& Lignes();

  TModuleCours* Cours() const;
  TModuleMatiere* Matieres() const;
  TModuleMemoCours* Memos() const;
  TModuleRelationCours* Relations() const;
  TModuleRelationParenteCours* Parentes() const;
  bool AllerAuCoursPere();
  bool ParcourirCoursFils(const std::function<bool()>& action);
  // The current father's children in walk order, taken before a walk that
  // changes them.
  std::vector<TNumeroArticle> NumerosCoursFils();

  // Workers of the rows.
  bool ExecuterCreation(TRequete& r);
  bool ExecuterDuplication(TRequete& r);
  bool ExecuterSuppression(TRequete& r);
  bool ExecuterSuppressionTous(TRequete& r);
  bool ExecuterAttribut(TRequete& r);
  bool ExecuterDroitsAcces(TRequete& r);
  bool ExecuterMatiere(TRequete& r);
  bool ExecuterEffectif(TRequete& r);
  bool ExecuterRegroupement(TRequete& r);
  bool ExecuterGeneration(TRequete& r);
  // The placing workers (PlacementCours.cpp).
  bool ExecuterCompactage(TRequete& r);
  bool ExecuterDuree(TRequete& r);
  bool ExecuterPlacement(TRequete& r);
  bool ExecuterDepose(TRequete& r);
  bool ExecuterEtat(TRequete& r);
  bool ExecuterAjoutRessource(TRequete& r);
  bool ExecuterRemplacementRessources(TRequete& r);
  bool ExecuterRetraitRessource(TRequete& r);
  bool ExecuterMode(TRequete& r);
  bool ExecuterFractionnement(TRequete& r);
  // The length applied to the current course (its place moved by `decalage`).
  bool AppliquerDureeCours(std::int32_t duree, std::int32_t decalage);
  // One replacement over a list of courses; the courses changed.
  std::vector<TNumeroArticle> RemplacerDansListe(TNumeroArticle ancienne, TNumeroArticle nouvelle, std::uint8_t a,
                                                 const TypeDomaineHebdomadaire& semaines, std::uint8_t b,
                                                 const std::vector<TNumeroArticle>& cours);

  // The partial deletion of the current course over W.
  std::int32_t SupprimerPartieCours(const TypeDomaineHebdomadaire& semaines, bool entier, std::uint8_t etatsProteges);
  void AppliquerPeriode(const TModificationPeriodeCours& modification);
  // The field of the member set on the current course and written, passed
  // on to the father of a child.
  bool AppliquerAttribut(std::size_t membre, TNumeroArticle valeur, std::string_view texte);
  bool EcrireAttribut(std::size_t membre, TNumeroArticle valeur, std::string_view texte);
  bool RessourceProtegee(TNumeroArticle ressource);

  TContextePlanning& contexte_;
};

// The context's course commands, installed in front of module 0x19's
// executor; null while they are not installed.
TCommandesCours* CommandesCours();
TCommandesCours& InstallerCommandesCours(TContextePlanning& contexte);
void RetirerCommandesCours(TContextePlanning& contexte);
