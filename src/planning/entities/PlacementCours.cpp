/*
 * Carries out the course commands that change length, place, state and resources, and joins them
 * to the placement engine and the compaction. BrancherPlacementCours plugs two shared objects into
 * the commands and the resources. After that a request goes to an Executer routine, which decodes
 * its block, saves the cursor, moves to the course and calls an operation on the current course.
 * That operation checks, writes or calls the engine, marks the changed weeks of the resources
 * where needed and has the family compacted. The current course is the state they share, so the
 * order of moves matters, and compaction may remove courses that a list still names.
 */
#include "planning/entities/PlacementCours.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "database/TableXi.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/ModificationPeriode.h"
#include "planning/placement/Placement.h"
#include "planning/placement/PresencesCours.h"
#include "planning/placement/ValPlaces.h"
#include "planning/tables/RelationParenteCours.h"
#include "platform/rtl/PetitBoutiste.h"
#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/TablesBase.h"
#include "planning/entities/CompactageCours.h"
#include "planning/placement/PoserCours.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/TraiterRessource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

// One object for the whole program: its address is what DebrancherPlacementCours compares to know
// whether the seam in place is this one.
TPlacementCommandes& PlacementCommandes() {
  static TPlacementCommandes placement;
  return placement;
}

TCoursRessourceMarques& CoursRessourceMarques() {
  static TCoursRessourceMarques marques;
  return marques;
}

}  // namespace

// --- the modified weeks of the resources

void MarquerSemainesModifieesRessourcesCoursCourant(std::uint8_t mode, const Semaines& semaines, bool forcer) {
  // Marks, for the resources of the current course, the weeks whose timetable has changed. Mode 1
  // takes the weeks of each relation whole; another mode cuts them to the weeks given.
  TModuleCours* cours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  if (!cours || !relations || !ressources || !cours->Table() || cours->NumeroCourant().Valeur == 0) return;
  // An unplaced course is passed over unless forced. A caller about to unplace a course must
  // therefore mark before it does so.
  if (!forcer && !EtatCoursPlace(cours->ArticleCourant().Etat)) return;
  TCurseurSauve gardeRessource(ressources);
  const bool autresClasses = ContextePlanning().Parametres.LienSelonAutresClasses;
  relations->ParcourirRessourcesCours(
      [&] {
        const Semaines s =
            mode == 1 ? relations->ArticleCourant().Semaines : InterSemaines(relations->ArticleCourant().Semaines, semaines);
        // False lets the walk go on to the next resource; a relation with no week in question
        // marks nothing.
        if (s.EstVide()) return false;
        TraiterRessourceCouranteMethode(true, autresClasses, nullptr, [&](void*) {
          ressources->ModifierDomaineModifie(true, s);
          return false;
        });
        return false;
      },
      Semaines::Tous(), true, true);
}

void MarquerSemainesModifieesListeCours(const std::vector<TNumeroArticle>& liste) {
  TModuleCours* cours = ModuleCours();
  if (!cours) return;
  TCurseurSauve garde(cours);
  // Mode 1 ignores the weeks argument, hence the empty set.
  for (TNumeroArticle n : liste)
    if (cours->AllerACours(n)) MarquerSemainesModifieesRessourcesCoursCourant(1, Semaines{}, false);
}

void TCoursRessourceMarques::MarquerCoursDeRessource(TNumeroArticle ressource) {
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  TModuleCours* cours = ModuleCours();
  if (!relations || !ressources || !cours) return;
  // The courses are gathered first and marked once the walk is over and the resource cursor
  // restored: the marking moves the course and resource cursors that the walk stands on.
  std::vector<TNumeroArticle> liste;
  {
    TCurseurSauve garde(ressources);
    if (!ressources->AllerARessource(ressource)) return;
    relations->ParcourirCoursRessource([&] { return liste.push_back(cours->NumeroCourant()), false; }, false, true,
                                       true, Semaines::Tous());
  }
  MarquerSemainesModifieesListeCours(liste);
}

// --- the course commands' seam

void TPlacementCommandes::PoserCoursCourant(std::uint8_t etat, std::int32_t place, const Semaines& semaines,
                                            std::uint8_t etatsFilsRetenus, bool conflitSeules,
                                            const Semaines& evaluation) {
  TOptionsPoser options;
  options.EtatsFilsRetenus = etatsFilsRetenus;
  options.SemainesEnConflitSeules = conflitSeules;
  ::PoserCoursCourant(0, etat, 1, place, semaines, options, evaluation, nullptr, false);
}

void TPlacementCommandes::CompacterCoursCourant() { CompactageCours().Compacter(false, 0); }
void TPlacementCommandes::SuspendreCompactage() { CompactageCours().SuspendreCompactage(); }
void TPlacementCommandes::ReprendreCompactage() { CompactageCours().ReprendreCompactage(); }

// Splits the given weeks off the current course and makes the part numbered `premier` current.
// ModifierDureeCours counts on this: the length it writes next goes to the current course.
bool TPlacementCommandes::FractionnerCours(const Semaines& semaines) {
  TModuleCours* cours = ModuleCours();
  if (!cours) return false;
  std::int32_t premier = 0, second = 0;
  // The part asked for has as many weeks as the set: three weeks given, a count of 3.
  const std::int32_t n = TMethodesDomaine::NombreSemaines(semaines);
  if (!CompactageCours().FractionnerCours(semaines, n, semaines, premier, second)) return false;
  return cours->AllerACours(TNumeroArticle(std::uint32_t(premier)));
}

// The father's weeks, potential weeks and count from its children, then
// its presences: the period layer's rebuild.
void TPlacementCommandes::RecalculerCoursPereDepuisFils() { ::RecalculerCoursPereDepuisFils(); }

// The period layer's change: checked on a copy, carried to the course's
// resources (they lose the weeks taken out) and its family; a course that
// stays placed keeps its place.
void TPlacementCommandes::ModifierPeriodeCours(const TModificationPeriodeCours& modification) {
  TModuleCours* cours = ModuleCours();
  if (!cours || !cours->Table()) return;
  TypeModificationPeriodeCours m;
  m.RetraitDomaine = modification.RetraitDomaine;
  m.RetraitPotentiel = modification.RetraitPotentiel;
  m.NouveauNombreSemaines = modification.NouveauNombreSemaines;
  m.RetraitRessources = true;
  m.PlaceCible = cours->PlaceCoursNonPlace();
  ModifierPeriodeCoursCourantPlace(m);
}

void TPlacementCommandes::VerifierGroupesCoursCourant() { ::VerifierGroupesCoursCourant(true); }

// --- installation

void BrancherPlacementCours(TContextePlanning& contexte) {
  BrancherCompactage(contexte);
  // The commands are looked up at each call and not captured, so the compaction gets False, not a
  // dead pointer, when they are gone.
  CompactageCours().Fractionner = [](const Semaines& w, std::int32_t n, const Semaines& v, std::int32_t& premier,
                                     std::int32_t& second) {
    TCommandesCours* commandes = CommandesCours();
    return commandes && commandes->FractionnerCours(w, n, v, premier, second);
  };
  // A seam already plugged is left in place. The course commands and the resources must be
  // installed before this runs, or nothing is plugged into them.
  if (TCommandesCours* commandes = CommandesCours(); commandes && !commandes->Placement)
    commandes->Placement = &PlacementCommandes();
  if (TModuleRessource* ressources = ModuleRessource(); ressources && !ressources->Cours)
    ressources->Cours = &CoursRessourceMarques();
  // Bases older than 3.1.0 compact every father once after they are read.
  EnregistrerEtapeApresLecture(10, [] {
    if (VersionInferieureA(GlobalesBase().VersionBaseCourante, {3, 1, 0})) CompactageCours().CompacterTousLesCoursPeres();
  });
}

// Takes out the two objects only where they are still the ones plugged in, then undoes the rest in
// reverse: the splitting hook before the compaction that calls it.
void DebrancherPlacementCours(TContextePlanning& contexte) {
  if (TModuleRessource* ressources = ModuleRessource(); ressources && ressources->Cours == &CoursRessourceMarques())
    ressources->Cours = nullptr;
  if (TCommandesCours* commandes = CommandesCours(); commandes && commandes->Placement == &PlacementCommandes())
    commandes->Placement = nullptr;
  CompactageCours().Fractionner = nullptr;
  DebrancherCompactage(contexte);
}

// --- the workers of the course commands' table

bool TCommandesCours::ExecuterCompactage(TRequete& r) {
  // The single form answers whether the course was compacted; the list form answers True whatever
  // became of its courses.
  if (r.Code == CM_COMPACTER_COURS) return CompactageCours().CompacterCours(r.Cours);
  CompactageCours().CompacterListe(r.Liste);
  return true;
}

namespace {

using Semaines = TypeDomaineHebdomadaire;

// The weeks of a that are not in b, bit by bit over the seven bytes: 0b0111 without 0b0010 leaves
// 0b0101.
Semaines MoinsSemaines(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = std::uint8_t(a.Octets[i] & ~b.Octets[i]);
  return r;
}
// True when a lies wholly in b; an empty a lies in any b.
bool Dans(const Semaines& a, const Semaines& b) { return MoinsSemaines(a, b).EstVide(); }

bool LireSemainesBloc(TLecteurParametres& lecteur, Semaines& semaines) {
  std::span<const std::uint8_t> octets;
  if (!lecteur.Octets(7, octets)) return false;
  std::memcpy(semaines.Octets, octets.data(), 7);
  // Bits outside the weeks that exist are dropped here, so a stray bit in a request cannot upset
  // the inclusion and equality tests made later.
  semaines = InterSemaines(semaines, Semaines::Tous());
  return true;
}

// Answers with the first four bytes of the course record, or four zeros without a table. The
// course module is used unchecked: callers have tested it.
void RepondreAvecNumero(std::uint32_t code, bool resultat) {
  TModuleCours& cours = *ModuleCours();
  std::uint8_t numero[4] = {};
  if (cours.Table()) std::memcpy(numero, cours.Table(), 4);
  RepondreRequete(code, resultat ? 1 : 0, numero, false);
}

// The potential weeks a resource change of the current course is cut to:
// its own, its father's for a child.
Semaines PotentielDeReference() {
  TModuleCours& cours = *ModuleCours();
  // A child may take weeks its father still has; without the kinship module it falls back on its
  // own.
  if (cours.ArticleCourant().Parente == kCoursFils)
    if (TModuleRelationParenteCours* p = ModuleRelationParenteCours()) return p->PotentielCoursPere();
  return cours.ArticleCourant().Potentiel;
}

// A fresh place-value table (and diagnostics) in force for one computation.
class TValeursTemporaires {
 public:
  // The tables in force are remembered before they are replaced. Without diagnostics asked for,
  // the previous ones stay in force.
  explicit TValeursTemporaires(bool diagnostics)
      : valeurs_(std::uint32_t(ContextePlanning().Grille.PlacesGrille), 2),
        precedentValeurs_(ContextePlacement().ValPlaces),
        precedentDiagnostics_(ContextePlacement().Diagnostics) {
    ContextePlacement().ValPlaces = &valeurs_;
    if (diagnostics) {
      diagnostics_ = std::make_unique<TDiagnostics>(ContextePlanning().Grille.PlacesGrille);
      ContextePlacement().Diagnostics = diagnostics_.get();
    }
  }
  // Restored on every way out, while the temporary tables still exist: members are destroyed after
  // this body. Nested uses thus unwind in order.
  ~TValeursTemporaires() {
    ContextePlacement().ValPlaces = precedentValeurs_;
    ContextePlacement().Diagnostics = precedentDiagnostics_;
  }
  TValeursTemporaires(const TValeursTemporaires&) = delete;
  TValeursTemporaires& operator=(const TValeursTemporaires&) = delete;

 private:
  TValPlaces valeurs_;
  std::unique_ptr<TDiagnostics> diagnostics_;
  TValPlaces* precedentValeurs_;
  TDiagnostics* precedentDiagnostics_;
};

// The state commands: the states a course leaves, the one it takes, and
// what follows the single and the list forms.
enum class TApresEtat : std::uint8_t { Compacter, RecalculerPere };
// Code is the single form of the command, and Code + 1 its list form. The two forms can differ in
// what follows the change, hence the two last fields.
struct TCommandeEtat {
  std::uint32_t Code;
  std::uint8_t Depuis;  // bit per state
  std::uint8_t Vers;
  TApresEtat ApresSimple;
  TApresEtat ApresListe;
};
// One bit per state number: states 0 and 2 give 1 | 4 = 5.
constexpr std::uint8_t Bits(std::initializer_list<std::uint8_t> etats) {
  std::uint8_t b = 0;
  for (std::uint8_t e : etats) b = std::uint8_t(b | (1u << e));
  return b;
}
const TCommandeEtat kCommandesEtat[] = {
    {0x80190282, Bits({kEtatPose, kEtatTjsPose}), kEtatImpose, TApresEtat::Compacter, TApresEtat::RecalculerPere},
    {0x8019028a, Bits({kEtatImpose, kEtatPose}), kEtatTjsPose, TApresEtat::Compacter, TApresEtat::RecalculerPere},
    {0x80190284, Bits({kEtatImpose, kEtatTjsPose}), kEtatPose, TApresEtat::RecalculerPere, TApresEtat::RecalculerPere},
    {0x80190286, Bits({kEtatNonPlacable}), kEtatAPoser, TApresEtat::Compacter, TApresEtat::Compacter},
    {0x80190288, Bits({kEtatEchec, kEtatAPoser}), kEtatNonPlacable, TApresEtat::Compacter, TApresEtat::Compacter},
};
// Both forms find the same row: 0x80190282 and 0x80190283 give the first one. An unknown code
// gives null, which ChangerEtatCours refuses.
const TCommandeEtat* CommandeEtat(std::uint32_t code) {
  for (const TCommandeEtat& c : kCommandesEtat)
    if (c.Code == code || c.Code + 1 == code) return &c;
  return nullptr;
}

// A course the list form of a state command leaves alone: already there.
bool DejaDansLEtat(std::uint32_t code, std::uint8_t etat) {
  // Clearing the low bit brings the list code back to the single one, 0x80190283 to 0x80190282.
  // For 0x80190284 a course is already there when it is in neither of the two states the command
  // leaves; the codes left to the default are sorted by the Depuis bits alone.
  switch (code & ~1u) {
    case 0x80190282: return etat == kEtatImpose;
    case 0x8019028a: return etat == kEtatTjsPose;
    case 0x80190284: return etat != kEtatImpose && etat != kEtatTjsPose;
    default: return false;
  }
}

}  // namespace

// --- length

std::int32_t TCommandesCours::VerifierPlacementCours(TNumeroArticle numero, std::int32_t duree, bool garderFin,
                                                     const Semaines& w, bool juger) {
  // The answer is 0 when the length can be changed on the course as it is and 1 when it fits but
  // the course is not wholly concerned, being a child or having weeks outside w. The others are
  // refusals: 2 not enough room, 4 protected, 15 length out of range, 16 no such course, 17 no
  // right. ModifierDureeCours goes on with 0 and 1.
  TModuleCours* cours = Cours();
  if (!cours) return 16;
  TCurseurSauve garde(cours);
  if (numero.Valeur == 0 || !cours->AllerACours(numero)) return 16;
  if (ChangementDemandeParClient() && !DroitModifierCours()) return 17;
  // A course holds within one day, so its length runs from 1 to the places of a day.
  if (duree <= 0 || duree > contexte_.Grille.PlacesParJour) return 15;
  if (CoursProtege()) return 4;
  if (LongueurPossibleCours(garderFin, juger, w) < duree) return 2;
  const TArticleCours& c = cours->ArticleCourant();
  if (c.Parente == kCoursFils) return 1;
  // An unplaced course that is not a father is judged on its potential weeks, since it holds none
  // yet; a placed one or a father is judged on the weeks it has.
  if (!EtatCoursPlace(c.Etat) && c.Parente != kCoursPere) {
    if (c.Fractionnement != 2 && !Dans(c.Potentiel, w)) return 1;
  } else if (!Dans(c.Domaine, w)) {
    return 1;
  }
  return 0;
}

// The longest length the current course could take, growing backwards when its end is kept and
// forwards otherwise. Both start at a full day and are lowered by each placed course measured, so
// a father gets the smallest of its children's lengths and an unplaced course is bound by the day
// alone.
std::int32_t TCommandesCours::LongueurPossibleCours(bool garderFin, bool juger, const Semaines& w) {
  TModuleCours* cours = Cours();
  const std::int32_t parJour = contexte_.Grille.PlacesParJour;
  std::int32_t avant = parJour, apres = parJour;
  if (!cours || cours->NumeroCourant().Valeur == 0) return 0;
  // The computation works on its own table, so the values the caller has in force survive.
  TValeursTemporaires temporaires(juger);
  auto mesurer = [&] {
    const TArticleCours c = cours->ArticleCourant();
    if (!EtatCoursPlace(c.Etat) || c.Place < 0 || c.Place >= contexte_.Grille.PlacesGrille) return false;
    const Semaines w2 = InterSemaines(c.Domaine, w);
    // With none of its weeks in w, the course gives no reason to allow more than the length it
    // has.
    if (w2.EstVide()) {
      avant = std::min(avant, c.Duree);
      apres = std::min(apres, c.Duree);
      return false;
    }
    CalculerValeursPlacesCoursCourant(juger, false, true, true, 0, true, PonderationsParDefaut, w2);
    // Tells whether the course, at its present length, could start at that place. Without judging,
    // the forbidden weeks of the place decide; with it, the causes kept by mask 0x1E do, and
    // missing diagnostics count as free.
    auto libre = [&](std::int32_t place) {
      if (!juger) return !SemainesSeRencontrent(ContextePlacement().ValPlaces->SemainesInterdites(std::uint32_t(place)), w2);
      const TDiagnostics* d = ContextePlacement().Diagnostics;
      return !d || (d->CausesPlace(std::uint32_t(place), w2) & 0x1E) == 0;
    };
    // With 10 places a day, a course of length 2 at place 23 has the day 20 to 29. If everything
    // is free, places 22, 21 and 20 add 3 and give 5 backwards, and starts 24 to 28 add 5 and give
    // 7 forwards. The forward bound keeps the shifted course inside the day, and the first place
    // that is not free stops the walk.
    const std::int32_t debutJour = c.Place - c.Place % parJour, finJour = debutJour + parJour;
    std::int32_t arriere = 0, avantPlaces = 0;
    for (std::int32_t p = c.Place - 1; p >= debutJour && libre(p); --p) ++arriere;
    for (std::int32_t p = c.Place + 1; p + c.Duree <= finJour && libre(p); ++p) ++avantPlaces;
    avant = std::min(avant, c.Duree + arriere);
    apres = std::min(apres, c.Duree + avantPlaces);
    return false;
  };
  if (cours->ArticleCourant().Parente == kCoursPere) {
    TCurseurSauve garde(cours);
    ParcourirCoursFils(mesurer);
  } else {
    mesurer();
  }
  return garderFin ? avant : apres;
}

bool TCommandesCours::AppliquerDureeCours(std::int32_t duree, std::int32_t decalage) {
  TModuleCours* cours = Cours();
  TArticleCours& c = cours->Article();
  // The place of no place is left untouched; shifting it would turn it into a real one.
  if (c.Place < cours->PlaceCoursNonPlace()) c.Place += decalage;
  c.Duree = duree;
  if (!cours->Reecrire()) return false;
  // Marked after the write, for a placed course: its resources see their timetable change.
  MarquerSemainesModifieesRessourcesCoursCourant(1, Semaines{}, false);
  return true;
}

bool TCommandesCours::ModifierDureeCours(std::int32_t duree, bool garderFin, bool juger, const Semaines& w) {
  TModuleCours* cours = Cours();
  if (!cours || cours->NumeroCourant().Valeur == 0 || duree <= 0) return false;
  // A copy, since the cursor moves and the record is rewritten below while the old length and
  // state are still needed.
  const TArticleCours c = cours->ArticleCourant();
  const bool place = EtatCoursPlace(c.Etat);
  if ((c.Parente == kCoursPere || place) ? !SemainesSeRencontrent(c.Domaine, w) : !SemainesSeRencontrent(c.Potentiel, w))
    return false;
  const std::int32_t verification = VerifierPlacementCours(cours->NumeroCourant(), duree, garderFin, w, juger);
  if (verification != 0 && verification != 1) return false;
  TCommandeEnCours enCours(CM_MODIFIER_DUREE_COURS);
  // Keeping the end moves the start: from length 2 to 4 the shift is -2, so place 23 becomes 21
  // and both end before place 25.
  const std::int32_t decalage = garderFin ? c.Duree - duree : 0;
  // True when the whole course lies in w and can be changed without splitting. A child does not
  // qualify, whatever its weeks.
  const bool entier = c.Parente != kCoursFils &&
                      ((c.Parente == kCoursPere || place) ? Dans(c.Domaine, w) : Dans(c.Potentiel, w));
  bool resultat = false;
  if (entier) {
    if (c.Parente == kCoursPere) {
      const TNumeroArticle pere = cours->NumeroCourant();
      // The father's own record is changed, then each child's. The call stands before `&&
      // resultat` so that one failure does not stop the children after it, and the father is made
      // current again for the compaction.
      resultat = AppliquerDureeCours(duree, decalage);
      for (TNumeroArticle f : NumerosCoursFils())
        if (cours->AllerACours(f)) resultat = AppliquerDureeCours(duree, decalage) && resultat;
      cours->AllerACours(pere);
    } else {
      resultat = AppliquerDureeCours(duree, decalage);
    }
  } else {
    // Only the weeks asked for are to change: the split leaves that part current and the new
    // length is written to it. A mobile course not yet placed is not split.
    if (!(c.Mobilite && !place) && Placement) Placement->FractionnerCours(w);
    resultat = AppliquerDureeCours(duree, decalage);
  }
  if (resultat) {
    // Equal parts may now be merged again, so the compaction follows the change.
    if (Placement) Placement->CompacterCoursCourant();
    cours->DebuterSessionCours();
  }
  RepondreAvecNumero(CM_MODIFIER_DUREE_COURS, resultat);
  return resultat;
}

bool TCommandesCours::ExecuterDuree(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t duree = 0;
  std::uint8_t garderFin = 0, juger = 0;
  Semaines w{};
  if (!l.Entier(duree) || !l.Octet(garderFin) || !l.Octet(juger) || !LireSemainesBloc(l, w)) return false;
  TModuleCours* cours = Cours();
  // The single form leaves the answer to ModifierDureeCours; the list form adds its own at the
  // end, with the courses changed.
  if (r.Code == CM_MODIFIER_DUREE_COURS) {
    TCurseurSauve garde(cours);
    return cours->AllerACours(r.Cours) && ModifierDureeCours(duree, garderFin != 0, juger != 0, w);
  }
  TCommandeEnCours enCours(CM_MODIFIER_DUREE_LISTE_COURS);
  std::vector<TNumeroArticle> changes;
  {
    TCurseurSauve garde(cours);
    // The course noted is the one current after the change, which may be the part split off and
    // not n.
    for (TNumeroArticle n : r.Liste)
      if (cours->AllerACours(n) && SemainesSeRencontrent(cours->ArticleCourant().Potentiel, w) &&
          ModifierDureeCours(duree, garderFin != 0, juger != 0, w))
        changes.push_back(cours->NumeroCourant());
  }
  // The answer is the number of courses on four bytes, low byte first, then their packed
  // identifiers.
  std::vector<std::uint8_t> reponse(4);
  EcrirePetitBoutiste<std::int32_t>(reponse.data(), std::int32_t(changes.size()));
  const std::vector<std::uint8_t> paquet = cours->EmballerIdentifiants(changes);
  reponse.insert(reponse.end(), paquet.begin(), paquet.end());
  RepondreRequete(CM_MODIFIER_DUREE_LISTE_COURS, 1, reponse, false);
  return true;
}

// --- placement

bool TCommandesCours::PlacerCours(const TPlacementDemande& d) {
  TModuleCours* cours = Cours();
  // The state may come straight from a request: one above the last state is refused before it is
  // used.
  if (!cours || cours->NumeroCourant().Valeur == 0 || d.Etat > kEtatTjsPose) return false;
  const TArticleCours c = cours->ArticleCourant();
  // Only the place of no place, or a start place where the course fits its day.
  const std::int32_t nonPlace = cours->PlaceCoursNonPlace(), parJour = contexte_.Grille.PlacesParJour;
  // With 10 places a day and length 3, place 27 is accepted, 7 + 3 = 10, and place 28 is refused,
  // 8 + 3 = 11.
  if (d.Place != nonPlace &&
      (d.Place < 0 || d.Place >= nonPlace || d.Place % parJour + c.Duree > parJour || !EtatCoursPlace(d.Etat)))
    return false;
  if (EtatCoursPlace(d.Etat) && d.Place == nonPlace) return false;
  const bool diagnostics = d.Forcer || d.Diagnostics;
  std::uint8_t etat = d.Etat;
  // Moving a course does not weaken its state: an imposed one stays imposed in any placed state,
  // and kEtatTjsPose is kept when a plain placement is asked.
  if (c.Etat == kEtatImpose && EtatCoursPlace(etat)) etat = kEtatImpose;
  if (c.Etat == kEtatTjsPose && etat == kEtatPose) etat = kEtatTjsPose;
  TCommandeEnCours enCours(CM_PLACER_COURS);
  CalculerValeursPlacesCoursCourant(true, true, true, d.IgnorerJoursFeries, d.EtatsFilsRetenus,
                                    d.SemainesEnConflitSeules, PonderationsParDefaut, d.Semaines);
  // The place is checked for a placed state that is not forced; the unplaced states have no place
  // to check.
  const bool verifier = !(etat == kEtatEchec || etat == kEtatAPoser || etat == kEtatNonPlacable ||
                          (d.Forcer && diagnostics)) && !d.Forcer;
  if (verifier) {
    Semaines pris{};
    // With diagnostics, the weeks taken are those of other causes joined to the holidays; without
    // them, the forbidden weeks of the value table computed just above.
    if (diagnostics) {
      if (const TDiagnostics* diag = ContextePlacement().Diagnostics) {
        Semaines autres{}, feries{};
        diag->SemainesAutres(std::uint32_t(d.Place), 3, autres);
        diag->SemainesFeries(std::uint32_t(d.Place), 3, feries);
        pris = UnionSemaines(autres, feries);
      }
    } else if (const TValPlaces* valeurs = ContextePlacement().ValPlaces) {
      pris = valeurs->SemainesInterdites(std::uint32_t(d.Place));
    }
    // A single week in common refuses the placement, before the engine has changed anything.
    if (SemainesSeRencontrent(pris, d.Semaines)) return false;
  }
  TOptionsPoser options;
  options.IgnorerJoursFeries = d.IgnorerJoursFeries;
  options.EtatsFilsRetenus = d.EtatsFilsRetenus;
  options.SemainesEnConflitSeules = d.SemainesEnConflitSeules;
  bool resultat = false;
  {
    TPlacementManuelGarde manuel;
    // Forced, the courses that occupy the place are unplaced where they
    // allow it: the engine is told to take the place rather than refuse it
    // for what the evaluation above found there.
    resultat = ::PoserCoursCourant(0, etat, 1, d.Place, d.Semaines, options, d.SemainesEvaluation, nullptr, d.Forcer);
  }
  // A father is placed through its children, which the engine places one
  // by one, answering False for the father itself.
  resultat = resultat || c.Parente == kCoursPere;
  cours->DebuterSessionCours();
  // Marked after the engine has run, when the course has its new state: an unplaced one is passed
  // over there.
  if (resultat) MarquerSemainesModifieesRessourcesCoursCourant(1, Semaines{}, false);
  RepondreAvecNumero(CM_PLACER_COURS, resultat);
  return resultat;
}

// Decodes the block in the order it is written; any non-zero byte sets its flag. The caller's
// current course is restored whatever the outcome.
bool TCommandesCours::ExecuterPlacement(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  TPlacementDemande d;
  std::uint8_t diag = 0, forcer = 0, feries = 0, conflit = 0;
  if (!l.Entier(d.Place) || !l.Octet(d.Etat) || !LireSemainesBloc(l, d.Semaines) || !l.Octet(diag) ||
      !l.Octet(forcer) || !l.Octet(feries) || !l.Octet(d.EtatsFilsRetenus) || !l.Octet(conflit) ||
      !LireSemainesBloc(l, d.SemainesEvaluation))
    return false;
  d.Diagnostics = diag != 0;
  d.Forcer = forcer != 0;
  d.IgnorerJoursFeries = feries != 0;
  d.SemainesEnConflitSeules = conflit != 0;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  return cours->AllerACours(r.Cours) && PlacerCours(d);
}

// --- unplacing

bool TCommandesCours::DeposerCours(std::uint8_t proteges, const Semaines& w) {
  TModuleCours* cours = Cours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return false;
  TCommandeEnCours enCours(CM_DEPOSER_COURS);
  const TArticleCours c = cours->ArticleCourant();
  // A course alone or a child: one already without a place is refused, and so is one in a
  // protected state. `proteges` has one bit per state number, tested here for kEtatImpose and
  // kEtatTjsPose.
  if (c.Parente != kCoursPere) {
    if (c.Etat == kEtatAPoser || c.Etat == kEtatNonPlacable) return false;
    if ((c.Etat == kEtatImpose || c.Etat == kEtatTjsPose) && (proteges & (1u << c.Etat))) return false;
    bool resultat = false;
    // A course in kEtatEchec is treated even if its weeks do not meet w.
    if (SemainesSeRencontrent(c.Domaine, w) || c.Etat == kEtatEchec) {
      // Marked before the engine unplaces the course: afterwards it would no longer count as
      // placed and its resources would be passed over.
      MarquerSemainesModifieesRessourcesCoursCourant(1, Semaines{}, false);
      TOptionsPoser options;
      options.EtatsFilsRetenus = proteges;
      options.SemainesEnConflitSeules = true;
      ::PoserCoursCourant(0, kEtatAPoser, c.IndicateurC, cours->PlaceCoursNonPlace(), w, options, w, nullptr, false);
      resultat = true;
    }
    cours->DebuterSessionCours();
    RepondreAvecNumero(CM_DEPOSER_COURS, resultat);
    return resultat;
  }
  const TNumeroArticle pere = cours->NumeroCourant();
  bool resultat = false;
  {
    // The children are unplaced one by one through this same routine. Compaction is suspended
    // meanwhile, since a merge could remove a child the loop has still to visit; it runs once
    // after the loop, from the father.
    TSuspensionCompactage suspendu;
    for (TNumeroArticle f : NumerosCoursFils())
      if (cours->AllerACours(f)) resultat = DeposerCours(proteges, w) || resultat;
  }
  // Nothing unplaced, nothing to compact: a refusal changes nothing.
  if (resultat && cours->AllerACours(pere) && Placement) Placement->CompacterCoursCourant();
  return resultat;
}

// The list is both input and output: it comes in with the courses asked for and goes out with
// those that carry the result, sorted by number and without duplicates.
void TCommandesCours::DeposerListeCours(std::vector<TNumeroArticle>& liste, std::uint8_t proteges, const Semaines& w) {
  TModuleCours* cours = Cours();
  TCommandeEnCours enCours(CM_DEPOSER_LISTE_COURS);
  // Each course unplaced, with the head of its family (itself when alone).
  std::vector<std::pair<TNumeroArticle, TNumeroArticle>> deposes;
  std::vector<TNumeroArticle> tetes;
  {
    TCurseurSauve garde(cours);
    TSuspensionCompactage suspendu;
    TModuleRelationParenteCours* parentes = Parentes();
    for (TNumeroArticle n : liste) {
      // The cursor is set on n again below, because unplacing a father leaves it elsewhere.
      if (!cours->AllerACours(n) || cours->ArticleCourant().Etat == kEtatAPoser || !DeposerCours(proteges, w)) continue;
      TNumeroArticle tete = n;
      if (parentes && cours->AllerACours(n) && cours->ArticleCourant().Parente != kCoursSimple) {
        tete = parentes->NumeroCoursPere();
        tetes.push_back(tete);
      }
      deposes.emplace_back(n, tete);
    }
  }
  {
    // The families are compacted once the suspension above has ended with its block, and together,
    // not after each course.
    TCurseurSauve garde(cours);
    CompactageCours().CompacterListe(tetes);
  }
  // A course merged away is answered by the head of its family, which
  // carries it now.
  liste.clear();
  // If children 12 and 15 of father 9 are unplaced and 15 is merged away, the list receives 12 and
  // 9. A course whose head is gone too is left out.
  for (const auto& [n, tete] : deposes) {
    if (XiArticleExiste(cours->Table(), n.Valeur))
      liste.push_back(n);
    else if (tete.Valeur != 0 && XiArticleExiste(cours->Table(), tete.Valeur))
      liste.push_back(tete);
  }
  // Two children merged into one father bring its number twice; the sort puts equal numbers side
  // by side, which std::unique needs.
  std::sort(liste.begin(), liste.end(), [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur < b.Valeur; });
  liste.erase(std::unique(liste.begin(), liste.end(), [](TNumeroArticle a, TNumeroArticle b) { return a.Valeur == b.Valeur; }),
              liste.end());
  RepondreRequete(CM_DEPOSER_LISTE_COURS, 1, cours->EmballerIdentifiants(liste), false);
}

bool TCommandesCours::ExecuterDepose(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::uint8_t inutilise = 0, proteges = 0;
  Semaines w{};
  // The first byte serves no purpose here but must be read to reach the next ones.
  if (!l.Octet(inutilise) || !l.Octet(proteges) || !LireSemainesBloc(l, w)) return false;
  TModuleCours* cours = Cours();
  if (r.Code == CM_DEPOSER_COURS) {
    TCurseurSauve garde(cours);
    return cours->AllerACours(r.Cours) && DeposerCours(proteges, w);
  }
  DeposerListeCours(r.Liste, proteges, w);
  return true;
}

// --- states

bool TCommandesCours::ChangerEtatCours(std::uint32_t code) {
  TModuleCours* cours = Cours();
  const TCommandeEtat* commande = CommandeEtat(code);
  if (!cours || !commande || cours->NumeroCourant().Valeur == 0) return false;
  TCommandeEnCours enCours(commande->Code);
  auto appliquer = [&] {
    // The state number selects a bit of Depuis: a course in a state the command does not leave is
    // not written.
    if (!((commande->Depuis >> cours->ArticleCourant().Etat) & 1)) return false;
    cours->Article().Etat = commande->Vers;
    if (!cours->Reecrire()) return false;
    cours->DebuterSessionCours();
    return true;
  };
  const TNumeroArticle numero = cours->NumeroCourant();
  bool change = false;
  if (cours->ArticleCourant().Parente == kCoursPere) {
    for (TNumeroArticle f : NumerosCoursFils())
      if (cours->AllerACours(f)) change = appliquer() || change;
    cours->AllerACours(numero);
  } else {
    change = appliquer();
  }
  const bool liste = (code & 1) != 0;
  const TApresEtat apres = liste ? commande->ApresListe : commande->ApresSimple;
  // What follows is run for a real change, from the course the command was given: for a father the
  // cursor has just been brought back from its children.
  if (change) {
    if (apres == TApresEtat::Compacter) {
      if (Placement) Placement->CompacterCoursCourant();
    } else {
      cours->RecalculerEtatCoursPere();
    }
  }
  if (!cours->AllerACours(numero)) return change;
  return change;
}

bool TCommandesCours::ExecuterEtat(TRequete& r) {
  TModuleCours* cours = Cours();
  // Even codes are the single form, odd ones the list form. The single form sends no answer of its
  // own here.
  if ((r.Code & 1) == 0) {
    TCurseurSauve garde(cours);
    return cours->AllerACours(r.Cours) && ChangerEtatCours(r.Code);
  }
  TCommandeEnCours enCours(r.Code);
  std::vector<TNumeroArticle> changes;
  {
    TCurseurSauve garde(cours);
    for (TNumeroArticle n : r.Liste)
      if (cours->AllerACours(n) && !DejaDansLEtat(r.Code, cours->ArticleCourant().Etat) && ChangerEtatCours(r.Code))
        changes.push_back(n);
  }
  // The compaction may have merged some of the changed courses away; their numbers no longer name
  // a record, so they go before the identifiers are packed.
  std::erase_if(changes, [&](TNumeroArticle n) { return !XiArticleExiste(cours->Table(), n.Valeur); });
  RepondreRequete(r.Code, 1, cours->EmballerIdentifiants(changes), false);
  return true;
}

// --- resources

bool TCommandesCours::AjouterRessourceCoursCourant(TNumeroArticle ressource, const Semaines& w, bool partielles) {
  // Adds the resource to the current course over the weeks asked for, cut to those the course or
  // its father may use. The three cursors are restored at the end, as the presence change moves
  // them.
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCours* relations = Relations();
  if (!cours || !ressources || !relations || ressource.Valeur == 0 || cours->NumeroCourant().Valeur == 0) return false;
  TCommandeEnCours enCours(CM_AJOUTER_RESSOURCE_COURS_COURANT);
  TCurseurSauve gardeCours(cours);
  TCurseurSauve gardeRessource(ressources);
  TCurseurSauve gardeRelation(relations);
  if (!XiArticleExiste(cours->Table(), cours->NumeroCourant().Valeur) || !ressources->AllerARessource(ressource))
    return false;
  TypeModificationPresence m;
  m.AjoutSemaines = InterSemaines(w, PotentielDeReference());
  m.AjouterSiAbsente = true;
  m.SemainesPartielles = partielles;
  return PresencesCours().ModifierPresenceCoursCourant(m);
}

bool TCommandesCours::RetirerRessourceCoursCourant(TNumeroArticle ressource, const Semaines& w, const Semaines& w2,
                                                   bool sansControle) {
  // The weeks taken out are those common to w, w2 and the reference potential weeks. True is the
  // answer when there is nothing to work on, False when the resource is locked in the course or no
  // course was changed; RemplacerDansListe gives up the course on False.
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCours* relations = Relations();
  if (!cours || !ressources || !relations || ressource.Valeur == 0 || cours->NumeroCourant().Valeur == 0) return true;
  if (TModuleProtectionCours* p = ModuleProtectionCours(); p && p->RessourceCoursProtegee(ressource)) return false;
  TCommandeEnCours enCours(CM_RETIRER_RESSOURCE_COURS_COURANT);
  TCurseurSauve gardeCours(cours);
  TCurseurSauve gardeRessource(ressources);
  TCurseurSauve gardeRelation(relations);
  if (!ressources->AllerARessource(ressource)) return false;
  TypeModificationPresence m;
  m.RetraitSemaines = InterSemaines(InterSemaines(w, w2), PotentielDeReference());
  m.SansControleRetrait = sansControle;
  PresencesCours().ModifierPresenceCoursCourant(m);
  // A father's children are each counted: any course changed is a success.
  return m.NombreModifications >= 1;
}

bool TCommandesCours::ExecuterAjoutRessource(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t identifiant = 0;
  Semaines w{};
  std::span<const std::uint8_t> reserve;
  std::uint8_t partielles = 0;
  // The five reserved bytes are read only to bring the reader to the last flag.
  if (!l.Entier(identifiant) || !LireSemainesBloc(l, w) || !l.Octets(5, reserve) || !l.Octet(partielles)) return false;
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources) return false;
  // Requests name resources by identifier and the operations by record number; an unknown
  // identifier gives 0 and is refused.
  const TNumeroArticle ressource = ressources->Numero(TIdentifiant(identifiant));
  if (ressource.Valeur == 0) return false;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  return cours->AllerACours(r.Cours) && AjouterRessourceCoursCourant(ressource, w, partielles != 0);
}

bool TCommandesCours::ExecuterRetraitRessource(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t identifiant = 0, relation = 0;
  Semaines w{}, w2{};
  std::span<const std::uint8_t> reserve;
  std::uint8_t sansControle = 0;
  // The reserved bytes and `relation` are read to keep the reader in step up to sansControle.
  if (!l.Entier(identifiant) || !LireSemainesBloc(l, w) || !LireSemainesBloc(l, w2) || !l.Octets(2, reserve) ||
      !l.Entier(relation) || !l.Octet(sansControle))
    return false;
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources) return false;
  const TNumeroArticle ressource = ressources->Numero(TIdentifiant(identifiant));
  if (ressource.Valeur == 0) return false;
  TModuleCours* cours = Cours();
  TCurseurSauve garde(cours);
  return cours->AllerACours(r.Cours) && RetirerRessourceCoursCourant(ressource, w, w2, sansControle != 0);
}

// --- replacement of resources

std::vector<TNumeroArticle> TCommandesCours::RemplacerDansListe(TNumeroArticle ancienne, TNumeroArticle nouvelle,
                                                                std::uint8_t a, const Semaines& w, std::uint8_t b,
                                                                const std::vector<TNumeroArticle>& liste) {
  // Replaces one resource by another in each course of the list and returns the courses changed.
  // No old resource means a plain addition, no new one a plain removal. For each course the weeks
  // are worked out first, then the old resource goes out, then the new one comes in.
  TModuleCours* cours = Cours();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationCours* relations = Relations();
  std::vector<TNumeroArticle> changes;
  if (!cours || !ressources || !relations) return changes;
  TCurseurSauve gardeCours(cours);
  TCurseurSauve gardeRessource(ressources);
  TCurseurSauve gardeRelation(relations);
  for (TNumeroArticle c : liste) {
    if (!cours->AllerACours(c)) continue;
    // A copy of the record: the cursor moves several times before its potential weeks are used.
    const TArticleCours article = cours->ArticleCourant();
    const Semaines potentielPere = PotentielDeReference();
    // The weeks of the old resource in the course (every week without one).
    Semaines semainesAncienne = Semaines::Tous();
    std::uint32_t relationAncienne = 0;
    if (ancienne.Valeur != 0) {
      // A course that does not have the old resource has nothing to replace and is left out.
      if (!relations->AllerANiemeRelationRessourceCours(c, ancienne, 1)) continue;
      semainesAncienne = relations->ArticleCourant().Semaines;
      relationAncienne = relations->NumeroCourant().Valeur;
    }
    Semaines f = Semaines::Tous();
    bool libreToutAuLong = false;
    if (nouvelle.Valeur != 0) {
      // The weeks to fill: those the old resource has there, within the weeks asked for and those
      // of the course's reference potential.
      const Semaines r = InterSemaines(InterSemaines(semainesAncienne, w), potentielPere);
      if (!ressources->AllerARessource(nouvelle)) continue;
      // A room group must keep one room over for the copy it gains; any
      // other resource's own presence in the course does not count against
      // it (it already holds those weeks there).
      const TArticleRessource& n = ressources->ArticleCourant();
      const std::int32_t marge = (n.Genre == GR_Salle && n.NombreSalles > 1) ? 1 : 0;
      cours->AllerACours(c);
      // The old relation is passed along with the weeks to fill. The new resource is then free
      // throughout when the answer equals r.
      f = PresencesCours().SemainesLibresCoursCourant(true, r, marge, relationAncienne);
      libreToutAuLong = f == r;
      // Without partial weeks the new resource takes the course whole or
      // not at all: the old one is never taken out for nothing.
      if (!libreToutAuLong && b == 0) continue;
    }
    // A mobile child can take weeks of its father's potential; any other course is held to its
    // own.
    const Semaines potentiel = (article.Parente == kCoursFils && article.Mobilite) ? potentielPere : article.Potentiel;
    Semaines x = InterSemaines(InterSemaines(f, w), potentiel);
    bool change = false;
    if (ancienne.Valeur != 0) {
      // The old resource is taken out only over the weeks where the new one can replace it. If it
      // had weeks 1 to 4 and the new one is free in weeks 1 and 2, it stays in 3 and 4, provided
      // partial weeks are allowed.
      x = InterSemaines(x, semainesAncienne);
      cours->AllerACours(c);
      // A refused removal, such as a locked resource, ends the work on this course before anything
      // is added.
      if (!RetirerRessourceCoursCourant(ancienne, x, w, nouvelle.Valeur != 0)) continue;
      change = true;
    }
    TNumeroArticle ajout = nouvelle;
    if (nouvelle.Valeur == 0 && ancienne.Valeur != 0) {
      cours->AllerACours(c);
      // When the removal leaves the course with no resource, the old one is put forward as the one
      // to add.
      if (relations->NombreRessourcesCours() == 0) ajout = ancienne;
    }
    if (ajout.Valeur != 0 && (b != 0 || libreToutAuLong) && ressources->AllerARessource(ajout) && cours->AllerACours(c)) {
      // Only the weeks missing are added: with weeks 1 to 4 wanted and 1 and 2 already held, 3 and
      // 4 are. When the resource holds them all, the addition is skipped unless a is 1.
      const Semaines deja = InterSemaines(PresencesCours().SemainesPresenceRessourceCours(), x);
      const bool toutDeja = !x.EstVide() && deja == x;
      if (!(toutDeja && a != 1) && AjouterRessourceCoursCourant(ajout, MoinsSemaines(x, deja), b != 0)) change = true;
    }
    if (change) changes.push_back(c);
  }
  return changes;
}

std::vector<TNumeroArticle> TCommandesCours::RemplacerRessourcesCours(TNumeroArticle ancienne, std::uint8_t a,
                                                                      const Semaines& w, std::uint8_t b,
                                                                      std::int32_t repetitions,
                                                                      const std::vector<TNumeroArticle>& liste,
                                                                      const std::vector<TNumeroArticle>& nouvelles) {
  std::vector<TNumeroArticle> changes;
  if (ancienne.Valeur == 0 && nouvelles.empty()) return changes;
  TCommandeEnCours enCours(CM_REMPLACER_RESSOURCES_COURS);
  // Merges the courses of one pass into the result. A course changed in several passes must be
  // answered once, hence the sort and the removal of equal neighbours.
  auto fusionner = [&](const std::vector<TNumeroArticle>& autres) {
    changes.insert(changes.end(), autres.begin(), autres.end());
    std::sort(changes.begin(), changes.end(), [](TNumeroArticle x, TNumeroArticle y) { return x.Valeur < y.Valeur; });
    changes.erase(std::unique(changes.begin(), changes.end(),
                              [](TNumeroArticle x, TNumeroArticle y) { return x.Valeur == y.Valeur; }),
                  changes.end());
  };
  if (nouvelles.empty()) {
    fusionner(RemplacerDansListe(ancienne, TNumeroArticle(), a, w, b, liste));
  } else {
    // Each new resource goes over the whole list as often as asked: three resources and two
    // repetitions make six passes, and zero repetitions change nothing.
    for (TNumeroArticle r : nouvelles)
      for (std::int32_t i = 0; i < repetitions; ++i) fusionner(RemplacerDansListe(ancienne, r, a, w, b, liste));
  }
  // Courses that no longer exist after the passes are dropped before their identifiers are packed.
  std::erase_if(changes, [&](TNumeroArticle n) { return !XiArticleExiste(Cours()->Table(), n.Valeur); });
  RepondreRequete(CM_REMPLACER_RESSOURCES_COURS, 1, Cours()->EmballerIdentifiants(changes), false);
  return changes;
}

// At most as many repetitions as the resolution has candidates.
inline constexpr std::int32_t kRepetitionsMax = 100;

bool TCommandesCours::ExecuterRemplacementRessources(TRequete& r) {
  TLecteurParametres l(r.Bloc);
  std::int32_t ancienneId = 0, repetitions = 0;
  std::uint8_t a = 0, b = 0;
  Semaines w{};
  std::span<const std::uint8_t> reserve;
  std::vector<TIdentifiant> coursIds, nouvellesIds;
  if (!l.Entier(ancienneId) || !l.Octet(a) || !LireSemainesBloc(l, w) || !l.Octet(b) || !l.Octets(3, reserve) ||
      !l.Entier(repetitions) || !l.Identifiants(coursIds) || !l.Identifiants(nouvellesIds))
    return false;
  // The count comes from the request and drives a loop over the whole list, so it is bounded
  // before any work starts.
  if (repetitions < 0 || repetitions > kRepetitionsMax) return false;
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources) return false;
  TCurseurSauve garde(ressources);
  TNumeroArticle ancienne;
  // Identifier 0 means no old resource; any other one must exist, or the request would turn into a
  // plain addition.
  if (ancienneId != 0) {
    ancienne = ressources->Numero(TIdentifiant(ancienneId));
    if (ancienne.Valeur == 0) return false;
  }
  const std::vector<TNumeroArticle> nouvelles = ressources->Numeros(nouvellesIds);
  if (ancienne.Valeur == 0 && nouvelles.empty()) return false;
  // True tells that the request was carried out, even if no course changed; the courses changed
  // are in the answer sent by the call.
  RemplacerRessourcesCours(ancienne, a, w, b, repetitions, r.Liste, nouvelles);
  return true;
}
