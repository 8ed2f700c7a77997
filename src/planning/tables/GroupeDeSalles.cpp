/*
 * Attaches single rooms to room groups through relations between resources, puts groups into
 * courses week by week, and works out how far a group's number of rooms may shrink. The functions
 * mostly act on the table's current record; the variants ending in Numero save the cursor, move to
 * the given record and call the plain form. Commands from the dispatcher are decoded at the end,
 * where rights are tested only for a client's own change before the same functions run. Everything
 * goes through the context's modules, fetched again on each call and tested for null before use.
 * The routine that resolves a group into real rooms is plugged in per context, and its command
 * does nothing until then.
 */
#include "planning/tables/GroupeDeSalles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/OccupationRessource.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"

namespace {

// Plain pointers that may be null, so a caller must test Ressources() or Complets() before using
// them. Membership needs only the resources and the relations between them; whatever touches a
// course needs all four tables.
struct TModulesGroupe {
  TContextePlanning* contexte;
  TModuleRessource* ressources;
  TModuleRelationRessource* liens;
  TModuleRelationCours* relations;
  TModuleCours* cours;
  bool Ressources() const { return ressources && ressources->Table() && liens && liens->Table(); }
  bool Complets() const { return Ressources() && relations && relations->Table() && cours && cours->Table(); }
};

TModulesGroupe Modules(TContextePlanning& contexte) {
  return {&contexte, ModulePlanning<TModuleRessource>(contexte, GT_Ressources),
          ModulePlanning<TModuleRelationRessource>(contexte, GT_RelationsRessources),
          ModulePlanning<TModuleRelationCours>(contexte, GT_RelationsCours),
          ModulePlanning<TModuleCours>(contexte, GT_Cours)};
}

// A room standing for several rooms; the cursor kept.
bool EstGroupe(TModuleRessource* ressources, TNumeroArticle n) {
  // A null module, a resource of another kind or an unreadable record all answer False. The limit
  // is strict: a room whose NombreSalles is 1 or 0 is a single room.
  if (!ressources || ressources->GenreRessource(n) != GR_Salle) return false;
  TArticleRessource a{};
  return XiLireArticle(ressources->Table(), n.Valeur, &a) && a.NombreSalles > 1;
}

TArticleRessource LireRessource(TModuleRessource* ressources, TNumeroArticle n) {
  TArticleRessource a{};
  XiLireArticle(ressources->Table(), n.Valeur, &a);
  return a;
}

// The work session of the base (begun by the tables' own changes too).
void DebuterSession(const TModulesGroupe& m) {
  if (m.contexte->Application) m.contexte->Application->DebuterSessionDeTravail();
}

// The room's former membership removed, the new one made; the cursors kept.
void Rattacher(const TModulesGroupe& m, TNumeroArticle salle, TNumeroArticle groupe) {
  // AllerARelationEntre moves the cursor of the relations between resources, hence the saved
  // position.
  TPositionSauvee garde(m.liens->Table());
  const TNumeroArticle ancien = m.liens->GroupeDeSallesDeSalle(salle);
  // The old relation goes before the new one is made, which keeps a room in at most one group. The
  // group is the first argument here and at creation; swapped, the relation would not be the one
  // this code makes. With a group of 0 the room is only released.
  if (ancien.Valeur != 0 && m.liens->AllerARelationEntre(ancien, salle)) m.liens->SupprimerRelationRessourceCourante();
  if (groupe.Valeur != 0 && groupe != salle) m.liens->CreerRelationRessource(groupe, salle);
  DebuterSession(m);
}

// A room closed to the connected user, for a client's own change.
bool SalleFermee(TNumeroArticle salle) {
  // Only a change asked by a client is checked, so the program's own changes pass even on a
  // protected room. Without a protection table no room counts as closed.
  if (!ChangementDemandeParClient()) return false;
  TModuleProtectionRessource* acces = ModuleProtectionRessource();
  return acces && acces->Table() && acces->RessourceNumeroProtegee(salle);
}

// Keyed by the context's address and built at first use. An entry lasts until
// DefinirGenerationSalles receives an empty function for that context.
std::map<const TContextePlanning*, TGenerationSalles>& Generations() {
  static std::map<const TContextePlanning*, TGenerationSalles> generations;
  return generations;
}

// The relations of the current course with rooms (key-2 order, genre 5).
std::vector<TArticleRelationCours> RelationsSallesCours(const TModulesGroupe& m) {
  // Walks the course the module stands on, so the caller must have placed the course cursor.
  // Records are copied, which lets callers work on the list after the walk has ended; answering
  // False keeps the walk going.
  std::vector<TArticleRelationCours> liste;
  m.relations->ParcourirRelationsCoursCourant([&] {
    const TArticleRelationCours& r = m.relations->ArticleCourant();
    if (r.Genre == GR_Salle) liste.push_back(r);
    return false;
  });
  return liste;
}

// The group and its rooms, sorted.
std::set<std::uint32_t> GroupeEtSalles(TContextePlanning& contexte, TNumeroArticle groupe) {
  // The group's own number is in the set because a course relation may name either the group or
  // one of its rooms.
  std::set<std::uint32_t> s{groupe.Valeur};
  for (TNumeroArticle n : SallesDuGroupe(contexte, groupe)) s.insert(n.Valeur);
  return s;
}

// The courses of a resource, once each, in record order.
std::vector<TNumeroArticle> CoursDe(const TModulesGroupe& m, TNumeroArticle ressource) {
  // A group has one relation per room needed in a course, so the same course can come up several
  // times; the set keeps it once. Relations are read by number, and unreadable ones are skipped.
  std::set<std::uint32_t> numeros;
  for (TNumeroArticle n : m.relations->RelationsDeRessource(ressource)) {
    TArticleRelationCours r;
    if (XiLireArticle(m.relations->Table(), n.Valeur, &r)) numeros.insert(r.Cours);
  }
  return std::vector<TNumeroArticle>(numeros.begin(), numeros.end());
}

}  // namespace

// --- membership

bool AffecterGroupeDeSallesASalle(TContextePlanning& contexte, TNumeroArticle groupe) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Ressources()) return false;
  TCommandeEnCours enCours(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE);
  const TNumeroArticle salle = m.ressources->NumeroCourant();
  if (m.ressources->GenreRessource(salle) != GR_Salle) return false;
  // With no group given, the site stays the room's own and the write below puts back the same
  // value; with a group it is replaced by the group's site.
  TNumeroArticle site(LireRessource(m.ressources, salle).Site);
  if (groupe.Valeur != 0) {
    // A room does not join itself, nor a room that stands for one room.
    if (groupe == salle || !EstGroupe(m.ressources, groupe)) return false;
    site = TNumeroArticle(LireRessource(m.ressources, groupe).Site);
  }
  // Writes to the current resource, so the cursor must still stand on the room. Every refusal
  // comes earlier, so that a refused call changes nothing.
  m.ressources->ModifierSiteRessourceCourante(site);
  Rattacher(m, salle, groupe);
  return true;
}

bool AffecterGroupeDeSallesASalleNumero(TContextePlanning& contexte, TNumeroArticle salle, TNumeroArticle groupe) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Ressources()) return false;
  TCurseurSauve garde(m.ressources);
  return m.ressources->AllerARessource(salle) && AffecterGroupeDeSallesASalle(contexte, groupe);
}

bool ModifierGroupeDeSallesTableauSalles(TContextePlanning& contexte, std::vector<TNumeroArticle>& salles,
                                         TNumeroArticle groupe) {
  if (salles.empty()) return true;
  const TModulesGroupe m = Modules(contexte);
  if (!m.Ressources()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE);
  std::vector<TNumeroArticle> liste;
  // From here the caller's list is empty, even if the group is refused on the next line. In that
  // case no answer is sent to the requester.
  liste.swap(salles);
  if (groupe.Valeur != 0 && !EstGroupe(m.ressources, groupe)) return false;
  for (TNumeroArticle salle : liste) {
    // Only rooms join: a teacher related to a room group would be counted
    // as one of its rooms, and the group may not hold itself.
    if (salle == groupe || m.ressources->GenreRessource(salle) != GR_Salle || SalleFermee(salle))
      continue;
    Rattacher(m, salle, groupe);
  }
  RepondreRequete(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, 0, m.ressources->EmballerIdentifiants(salles), true);
  return false;
}

bool DissocierSallesDuGroupeDeSalles(TContextePlanning& contexte) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Ressources()) return false;
  const TNumeroArticle groupe = m.ressources->NumeroCourant();
  if (m.ressources->GenreRessource(groupe) != GR_Salle || LireRessource(m.ressources, groupe).NombreSalles == 1)
    return false;
  TCommandeEnCours enCours(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES);
  TPositionSauvee garde(m.liens->Table());
  // SallesDuGroupe returns a finished copy of the list, so deleting relations here does not
  // disturb the walk that found the rooms.
  for (TNumeroArticle salle : SallesDuGroupe(contexte, groupe))
    if (m.liens->AllerARelationEntre(groupe, salle)) m.liens->SupprimerRelationRessourceCourante();
  DebuterSession(m);
  return true;
}

bool DissocierSallesDuGroupeDeSallesNumero(TContextePlanning& contexte, TNumeroArticle groupe) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Ressources()) return false;
  TCurseurSauve garde(m.ressources);
  return m.ressources->AllerARessource(groupe) && DissocierSallesDuGroupeDeSalles(contexte);
}

// --- a group in a course

bool AjouterGroupeDeSallesACours(TContextePlanning& contexte, TNumeroArticle groupe,
                                 const TypeDomaineHebdomadaire& semaines) {
  // Adds one room's worth of the group to each week asked. Say weeks 1-10 are asked, and two
  // relations hold 1-5 and 6-8. The first becomes 1-10 and passes on 1-5, which it already held;
  // the second becomes 1-8 and nothing is left. Had there been only the first relation, a new one
  // would be made for weeks 1-5.
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return false;
  const TNumeroArticle cours = m.cours->NumeroCourant();
  // Only the existence of the resource is tested here; that it stands for several rooms is checked
  // by Executer before the call.
  if (cours.Valeur == 0 || !m.ressources->Existe(groupe)) return false;
  TCommandeEnCours enCours(CM_AJOUTER_GROUPE_DE_SALLES_A_COURS);
  TCurseurSauve gardeRelations(m.relations);
  bool present = false;
  TypeDomaineHebdomadaire reste = semaines;
  m.relations->ParcourirRelationsRessourceCours(groupe, cours, [&] {
    present = true;
    // Must be a copy taken before the change: once the record holds the union, its intersection
    // with the remaining weeks would give them all back, and nothing would ever be used up.
    const TypeDomaineHebdomadaire avant = m.relations->ArticleCourant().Semaines;
    const TypeDomaineHebdomadaire union_ = UnionSemaines(avant, reste);
    if (!(union_ == avant)) m.relations->ModifierPresenceRessourceCours(union_);
    // The weeks this copy already held go on to the next one.
    reste = InterSemaines(reste, avant);
    // True ends the walk as soon as no week is left to place.
    return reste.EstVide();
  });
  // The group was not yet in the course: one relation takes all the weeks, and the result is that
  // of the addition itself.
  if (!present) return m.relations->AjouterRessourceAuCours(cours, groupe, semaines);
  if (!reste.EstVide()) m.relations->AjouterRessourceAuCours(cours, groupe, reste);
  DebuterSession(m);
  return true;
}

bool AjouterGroupeDeSallesACoursNumero(TContextePlanning& contexte, TNumeroArticle cours, TNumeroArticle groupe,
                                       const TypeDomaineHebdomadaire& semaines) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return false;
  TCurseurSauve garde(m.cours);
  return m.cours->AllerACours(cours) && AjouterGroupeDeSallesACours(contexte, groupe, semaines);
}

// --- counts

std::vector<TNumeroArticle> SallesDuGroupe(TContextePlanning& contexte, TNumeroArticle groupe) {
  std::vector<TNumeroArticle> salles;
  const TModulesGroupe m = Modules(contexte);
  if (!m.Ressources() || m.ressources->GenreRessource(groupe) != GR_Salle) return salles;
  // The walk below moves the resource cursor onto each linked room, and callers rely on finding it
  // where they left it.
  TCurseurSauve garde(m.ressources);
  if (!m.ressources->AllerARessource(groupe)) return salles;
  m.liens->ParcourirRessourcesLiees(false, [&] {
    salles.push_back(m.ressources->NumeroCourant());
    return false;
  });
  return salles;
}

// Counts relations, not distinct resources: a group named by three relations of the current course
// counts for three, and each of its own rooms placed there adds one.
std::int32_t NombreSallesDuGroupeDansCours(TContextePlanning& contexte, TNumeroArticle groupe) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return 0;
  const std::set<std::uint32_t> duGroupe = GroupeEtSalles(contexte, groupe);
  std::int32_t n = 0;
  for (const TArticleRelationCours& r : RelationsSallesCours(m))
    if (duGroupe.count(r.Ressource)) ++n;
  return n;
}

// Week w is stored at index w - 1. With relations on weeks 1-10 and 5-20 and weeks 1-12 asked,
// weeks 1-4 get 1, 5-10 get 2, 11-12 get 1, later ones 0, and the result is 2. The array is
// cleared first, so it holds zeros even when a table is absent.
std::int32_t CompterSallesDuGroupeParSemaine(TContextePlanning& contexte, TNumeroArticle groupe,
                                             const TypeDomaineHebdomadaire& semaines,
                                             std::array<std::int32_t, 52>& parSemaine) {
  parSemaine.fill(0);
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return 0;
  const std::set<std::uint32_t> duGroupe = GroupeEtSalles(contexte, groupe);
  for (const TArticleRelationCours& r : RelationsSallesCours(m))
    if (duGroupe.count(r.Ressource))
      for (int w = 1; w <= 52; ++w)
        if (semaines.Contient(w) && r.Semaines.Contient(w)) ++parSemaine[std::size_t(w - 1)];
  return *std::max_element(parSemaine.begin(), parSemaine.end());
}

std::int32_t OccupationMaximaleRessource(TContextePlanning& contexte, const TypeDomaineHebdomadaire& semaines) {
  // A negative number of places is brought to 0 before the conversion to an unsigned size, which
  // would otherwise be huge. An empty grid gives 0.
  TypeGrillePlaces grille(std::size_t(std::max<std::int32_t>(contexte.Grille.PlacesGrille, 0)), 0);
  CalculerGrilleRessource(contexte, semaines, grille);
  std::uint32_t maximum = 0;
  for (TypeCasePlace c : grille) maximum = std::max(maximum, ValeurCasePlace(c));
  return std::int32_t(maximum);
}

// Takes the largest of three lower bounds, starting from the rooms already linked. With 2 linked
// rooms, a course holding 4 relations and a peak of 3 in the grid, the answer is 4.
std::int32_t NombreMinimalSallesGroupeDeSalles(TContextePlanning& contexte) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return 0;
  const TNumeroArticle groupe = m.ressources->NumeroCourant();
  std::int32_t minimum = std::int32_t(SallesDuGroupe(contexte, groupe).size());
  {
    TCurseurSauve garde(m.cours);
    // The count reads the current course, so the cursor moves to each one in turn. It ignores
    // weeks: two relations of one course on separate weeks still count for two.
    for (TNumeroArticle c : CoursDe(m, groupe))
      if (m.cours->AllerACours(c)) minimum = std::max(minimum, NombreSallesDuGroupeDansCours(contexte, groupe));
  }
  TCurseurSauve garde(m.ressources);
  // The occupation is computed for the current resource, so the cursor is set on the group again
  // before that last bound.
  m.ressources->AllerARessource(groupe);
  return std::max(minimum, OccupationMaximaleRessource(contexte, TypeDomaineHebdomadaire::Tous()));
}

// Keeps one row of 52 week counters per course, so that relations of different courses never add
// up. A course with the group on weeks 1-10 and 8-20 reaches 2 in week 8; a second course using it
// once that week leaves the maximum at 2.
std::int32_t NombreMaxExemplairesGroupeParCours(TContextePlanning& contexte) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return 0;
  const TNumeroArticle groupe = m.ressources->NumeroCourant();
  std::map<std::uint32_t, std::array<std::int32_t, 52>> parCours;
  std::int32_t maximum = 0;
  for (TNumeroArticle n : m.relations->RelationsDeRessource(groupe)) {
    TArticleRelationCours r;
    if (!XiLireArticle(m.relations->Table(), n.Valeur, &r)) continue;
    auto [it, nouveau] = parCours.try_emplace(r.Cours);
    if (nouveau) it->second.fill(0);
    for (int w = 1; w <= 52; ++w)
      if (r.Semaines.Contient(w)) maximum = std::max(maximum, ++it->second[std::size_t(w - 1)]);
  }
  return maximum;
}

// Each place of the grid remembers the weeks already taken by the relations seen so far. A course
// at place 10 lasting 4 takes places 10 to 13; another at place 12 sharing a week with it gives
// True, while one on other weeks is merged in. Two relations of the same placed course meet as
// well if they share a week.
bool GroupeDeSallesUtiliseSimultanement(TContextePlanning& contexte) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return false;
  const TNumeroArticle groupe = m.ressources->NumeroCourant();
  std::vector<TypeDomaineHebdomadaire> parPlace(std::size_t(std::max<std::int32_t>(contexte.Grille.PlacesGrille, 0)));
  for (TNumeroArticle n : m.relations->RelationsDeRessource(groupe)) {
    TArticleRelationCours r;
    TArticleCours c;
    if (!XiLireArticle(m.relations->Table(), n.Valeur, &r) || !XiLireArticle(m.cours->Table(), r.Cours, &c)) continue;
    // Courses marked kCoursPere and courses not placed do not take part in the comparison.
    if (c.Parente == kCoursPere || !EtatCoursPlace(c.Etat)) continue;
    // A relation counts only in the weeks when the course itself takes place.
    const TypeDomaineHebdomadaire w = InterSemaines(c.Domaine, r.Semaines);
    // The span is cut to the grid at both ends, the start being raised to 0 below, so the indexes
    // stay inside parPlace.
    const std::int32_t fin = std::min<std::int32_t>(c.Place + c.Duree, std::int32_t(parPlace.size()));
    for (std::int32_t p = std::max(c.Place, 0); p < fin; ++p)
      if (SemainesSeRencontrent(parPlace[std::size_t(p)], w)) return true;
    for (std::int32_t p = std::max(c.Place, 0); p < fin; ++p)
      parPlace[std::size_t(p)] = UnionSemaines(parPlace[std::size_t(p)], w);
  }
  return false;
}

// The order of the tests decides the verdict. Past the test that answers 0, the room is a group
// and the number asked is below its present one. For a group of 5 whose minimum is 3, asking 4 or
// 3 gives 3 and asking 2 gives 7.
std::uint8_t VerdictNombreSalles(TContextePlanning& contexte, TNumeroArticle salle, std::int32_t nombre) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets() || m.ressources->GenreRessource(salle) != GR_Salle) return 6;
  const std::int32_t actuel = LireRessource(m.ressources, salle).NombreSalles;
  const bool groupe = actuel > 1;
  if (!groupe && nombre >= 2) return m.liens->GroupeDeSallesDeSalle(salle).Valeur != 0 ? 5 : 1;
  if (contexte.SalleMultipleCourante && nombre > actuel) return 2;
  if (!groupe || nombre >= actuel) return 0;
  // The counts that follow read the current resource, so the cursor must be on this room; the
  // caller's position comes back on return.
  TCurseurSauve garde(m.ressources);
  m.ressources->AllerARessource(salle);
  if (nombre < 2) {
    // Two or more linked resources stop the change; a single one does not.
    if (m.liens->NombreRessourcesLiees() >= 2) return 10;
    const std::int32_t exemplaires = NombreMaxExemplairesGroupeParCours(contexte);
    if (exemplaires == 0) return 4;
    if (exemplaires > 1) return 8;
    // At this point no course has the group more than once in a week, so a clash can only come
    // from two different courses.
    return GroupeDeSallesUtiliseSimultanement(contexte) ? 9 : 4;
  }
  return nombre < NombreMinimalSallesGroupeDeSalles(contexte) ? 7 : 3;
}

// A new routine replaces the former one for that context, and an empty function removes the entry.
void DefinirGenerationSalles(TContextePlanning& contexte, TGenerationSalles generation) {
  if (generation)
    Generations()[&contexte] = std::move(generation);
  else
    Generations().erase(&contexte);
}

// --- the executor

namespace {

bool LireSemaines(TLecteurParametres& lecteur, TypeDomaineHebdomadaire& semaines) {
  std::span<const std::uint8_t> octets;
  if (!lecteur.Octets(7, octets)) return false;
  std::memcpy(semaines.Octets, octets.data(), 7);
  // Seven bytes carry 56 bits for 52 weeks; the intersection drops the bits that stand for no
  // week.
  semaines = InterSemaines(semaines, TypeDomaineHebdomadaire::Tous());
  return true;
}

// Each command reads its parameters first, then tests the rights, then acts, so a malformed or
// refused message changes nothing. The rights and room protection are asked only when the change
// comes from a client.
bool Executer(TContextePlanning& contexte, std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  const TModulesGroupe m = Modules(contexte);
  if (!m.Complets()) return false;
  const bool client = ChangementDemandeParClient();
  // Meaningful only for the commands that give a room its group or release a group's rooms. When a
  // group is added to a course, valeur is the course's identifier and is looked up again among the
  // courses.
  const TNumeroArticle p1 = m.ressources->Numero(TIdentifiant(std::int32_t(valeur)));
  // The group of the record: an identifier no resource has stands for none.
  const auto lireGroupe = [&](TNumeroArticle& groupe, bool& donne) {
    std::int32_t id = 0;
    if (!lecteur.Entier(id)) return false;
    // Tells "no group asked" (identifier 0) from "unknown group" (identifier set, number 0). The
    // command on a list of rooms refuses the second; the one on a single room treats both as
    // leaving the group.
    donne = id != 0;
    groupe = id != 0 ? m.ressources->Numero(TIdentifiant(id)) : TNumeroArticle();
    return true;
  };
  switch (code) {
    case CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE: {
      TNumeroArticle groupe;
      bool donne = false;
      // Bytes left over after the group make the command refused.
      if (!lireGroupe(groupe, donne) || lecteur.Restants() != 0) return false;
      if (client && (!DroitModifierSalles() || SalleFermee(p1))) return false;
      return p1.Valeur != 0 && AffecterGroupeDeSallesASalleNumero(contexte, p1, groupe);
    }
    case CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE: {
      TNumeroArticle groupe;
      bool donne = false;
      std::vector<TIdentifiant> identifiants;
      if (!lireGroupe(groupe, donne) || !lecteur.Identifiants(identifiants)) return false;
      if (client && !DroitModifierSalles()) return false;
      if (donne && groupe.Valeur == 0) return false;
      std::vector<TNumeroArticle> salles = m.ressources->Numeros(identifiants);
      if (identifiants.empty()) return true;
      return ModifierGroupeDeSallesTableauSalles(contexte, salles, groupe);
    }
    case CM_AJOUTER_GROUPE_DE_SALLES_A_COURS: {
      std::int32_t idGroupe = 0;
      TypeDomaineHebdomadaire semaines{};
      if (!lecteur.Entier(idGroupe) || !LireSemaines(lecteur, semaines)) return false;
      const TNumeroArticle cours = m.cours->Numero(TIdentifiant(std::int32_t(valeur)));
      const TNumeroArticle groupe = m.ressources->Numero(TIdentifiant(idGroupe));
      // The test for a real group belongs here, since the function called below accepts whatever
      // resource exists.
      if (cours.Valeur == 0 || !EstGroupe(m.ressources, groupe)) return false;
      if (client) {
        if (!DroitModifierCours() || SalleFermee(groupe)) return false;
        // CoursProtege takes no argument, so the course is made current first; the guard puts the
        // cursor back at the end of this block, before the change is made.
        TCurseurSauve garde(m.cours);
        if (m.cours->AllerACours(cours) && m.relations->Exterieur && m.relations->Exterieur->CoursProtege())
          return false;
      }
      // The weeks the base locked are never added to a presence.
      if (client) semaines = semaines.Moins(contexte.Parametres.SemainesVerrouillees());
      return AjouterGroupeDeSallesACoursNumero(contexte, cours, groupe, semaines);
    }
    case CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES: {
      if (lecteur.Restants() != 0) return false;
      if (client && (!DroitModifierSalles() || SalleFermee(p1))) return false;
      return p1.Valeur != 0 && DissocierSallesDuGroupeDeSallesNumero(contexte, p1);
    }
    case CM_GENERER_SALLES_DU_GROUPE_DE_SALLES: {
      std::int32_t idGroupe = 0, n = 0;
      std::span<const std::uint8_t> entrees;
      TypeDomaineHebdomadaire semaines{};
      // The message has a fixed size: all 100 slots are read whatever the count, and the weeks
      // follow the full table of 400 bytes.
      if (!lecteur.Entier(idGroupe) || !lecteur.Entier(n) || !lecteur.Octets(4 * kMaxSallesCandidates, entrees) ||
          !LireSemaines(lecteur, semaines))
        return false;
      // The loop below reads 4 bytes per candidate, so a count above 100 would run past the 400
      // bytes, and a negative one would turn into a huge size.
      if (n < 0 || n > kMaxSallesCandidates) return false;
      if (client && !DroitModifierCours()) return false;
      const TNumeroArticle groupe = m.ressources->Numero(TIdentifiant(idGroupe));
      if (!EstGroupe(m.ressources, groupe)) return false;
      // Each candidate keeps its position, and a refused one stays 0 instead of being removed. If
      // the second of three is closed to the user, the routine receives the first number, 0, then
      // the third.
      std::vector<std::uint32_t> candidates(std::size_t(n), 0);
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::int32_t id = 0;
        // Copied byte by byte because the slot may not be aligned for a 32-bit integer.
        std::memcpy(&id, entrees.data() + 4 * i, 4);
        const TNumeroArticle salle = id != 0 ? m.ressources->Numero(TIdentifiant(id)) : TNumeroArticle();
        // A candidate must be a single room the user may use.
        if (salle.Valeur != 0 && m.ressources->GenreRessource(salle) == GR_Salle && !EstGroupe(m.ressources, salle) &&
            !SalleFermee(salle))
          candidates[i] = salle.Valeur;
      }
      if (client) semaines = semaines.Moins(contexte.Parametres.SemainesVerrouillees());
      auto it = Generations().find(&contexte);
      if (it != Generations().end() && it->second) it->second(groupe, candidates, semaines);
      // The answer is False whether or not a routine was there to run.
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

// The executor holds the context by reference, so the context must outlive the registration. A
// fresh reader is built over the parameter bytes of each command.
void EnregistrerExecuteurGroupeDeSalles(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(
      MC_GroupeDeSalles,
      [&contexte](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre) {
        TLecteurParametres lecteur(taille, parametre);
        return Executer(contexte, code, valeur, lecteur);
      });
}

void RetirerExecuteurGroupeDeSalles(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_GroupeDeSalles, nullptr);
}
