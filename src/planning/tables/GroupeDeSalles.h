#pragma once
// Room groups: a room whose number of rooms is above 1 stands for that many
// interchangeable rooms. Single rooms belong to at most one group through a
// relation between resources (group first, room second); a course names a
// group through one course relation per room it needs, each with its own
// weeks. Module 0x24 holds the commands: a room given a group or none, a
// list of rooms given a group, a group added to a course, a group's rooms
// released, and the resolution of a group into real rooms (a later layer,
// which plugs its routine in).
//
// The counts below tell the resource commands how far a group's number of
// rooms may shrink. Each works on the current resource or course and keeps
// every cursor it moves.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"

class TContextePlanning;

enum : std::uint32_t {
  CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE = 0x80240100,
  CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE = 0x80240101,
  CM_AJOUTER_GROUPE_DE_SALLES_A_COURS = 0x80240400,
  CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES = 0x80240500,
  CM_GENERER_SALLES_DU_GROUPE_DE_SALLES = 0x80240501,
};

// The resolution's message: group, count, 100 room identifiers, weeks.
inline constexpr std::size_t kTailleBlocGenerationSalles = 4 + 4 + 400 + 7;
inline constexpr std::int32_t kMaxSallesCandidates = 100;

// --- membership
// The current room joins that group (0: none), leaving its former one, and
// takes the group's site. False when the current resource is not a room or
// the group given is not a room group; nothing changed then.
bool AffecterGroupeDeSallesASalle(TContextePlanning& contexte, TNumeroArticle groupe);
bool AffecterGroupeDeSallesASalleNumero(TContextePlanning& contexte, TNumeroArticle salle, TNumeroArticle groupe);
// Each listed room joins the group (0: none); the list is emptied and the
// requester answered with it. Resources that are not rooms, and the group
// itself, are passed over; their sites stay. True for an empty list, else
// False (also when the group given is not a room group).
bool ModifierGroupeDeSallesTableauSalles(TContextePlanning& contexte, std::vector<TNumeroArticle>& salles,
                                         TNumeroArticle groupe);
// Every room of the current room group released. False for a resource that
// is not a room standing for several rooms (nor a room whose number is 0).
bool DissocierSallesDuGroupeDeSalles(TContextePlanning& contexte);
bool DissocierSallesDuGroupeDeSallesNumero(TContextePlanning& contexte, TNumeroArticle groupe);

// --- a group in a course
// The group takes those weeks in the current course: spread over its
// relations there in key order, the weeks a relation already holds going
// on to the next; what is left makes one more relation.
bool AjouterGroupeDeSallesACours(TContextePlanning& contexte, TNumeroArticle groupe,
                                 const TypeDomaineHebdomadaire& semaines);
bool AjouterGroupeDeSallesACoursNumero(TContextePlanning& contexte, TNumeroArticle cours, TNumeroArticle groupe,
                                       const TypeDomaineHebdomadaire& semaines);

// --- counts
// The rooms related to that group, in the order of the relations.
std::vector<TNumeroArticle> SallesDuGroupe(TContextePlanning& contexte, TNumeroArticle groupe);
// The room relations of the current course naming the group or one of its rooms.
std::int32_t NombreSallesDuGroupeDansCours(TContextePlanning& contexte, TNumeroArticle groupe);
// The same per week 1 to 52 inside the weeks (0 outside), and the largest.
std::int32_t CompterSallesDuGroupeParSemaine(TContextePlanning& contexte, TNumeroArticle groupe,
                                             const TypeDomaineHebdomadaire& semaines,
                                             std::array<std::int32_t, 52>& parSemaine);
// The largest cell value of the current resource's grid over those weeks.
std::int32_t OccupationMaximaleRessource(TContextePlanning& contexte, const TypeDomaineHebdomadaire& semaines);
// On the current room group: the fewest rooms it may keep (its rooms, the
// most any course uses, the most in use at one place and week).
std::int32_t NombreMinimalSallesGroupeDeSalles(TContextePlanning& contexte);
// On the current room group: the most relations one course holds with it in one week.
std::int32_t NombreMaxExemplairesGroupeParCours(TContextePlanning& contexte);
// On the current room group: two of its placed relations meet at one place in one week.
bool GroupeDeSallesUtiliseSimultanement(TContextePlanning& contexte);
// What a room's new number of rooms means (the resource's cursor kept): 6
// not a room; 5 a single room of a group asked to stand for several; 1 a
// single room becoming a group; 2 a group growing while a walk stands on
// it; 0 nothing in the way; for a group shrinking: 10 it has rooms and
// would become single, 4 becoming single and nothing in the way, 8 a
// course uses several of its rooms, 9 used twice at once, 7 below its
// minimal number, 3 above it. Below 5 the change may be made.
std::uint8_t VerdictNombreSalles(TContextePlanning& contexte, TNumeroArticle salle, std::int32_t nombre);

// The resolution of a group into rooms, which a later layer supplies: the
// group, the candidate rooms (0 for an unknown entry) and the weeks. Null:
// the command changes nothing.
using TGenerationSalles =
    std::function<void(TNumeroArticle groupe, std::span<const std::uint32_t> candidates,
                       const TypeDomaineHebdomadaire& semaines)>;
void DefinirGenerationSalles(TContextePlanning& contexte, TGenerationSalles generation);

// Module 0x24's executor registered in the dispatcher (null withdraws it).
void EnregistrerExecuteurGroupeDeSalles(TContextePlanning& contexte);
void RetirerExecuteurGroupeDeSalles(TContextePlanning& contexte);
