/*
 * Writes the course, resource relation and parent relation files slot by slot and has the program
 * read them, so tests start from courses whose identifiers are known constants. Preparer first
 * creates the subject and resources through their modules, because the slots carry their
 * identifiers. A test calls Preparer, then Brancher if it wants the placement calls recorded
 * instead of carried out, and the destructor undoes the plugging. The reading helpers move the
 * shared current course and put it back, so they can be used between two requests.
 */
#pragma once
// A small base of courses for the course commands, served by the whole
// planning layer: subject MA; a teacher P and a class C; father 102 (weeks
// 1-5, placed) with its children 204 (weeks 1-2, placed) and 306 (weeks
// 3-5, to place), independent 408 (weeks 1-5, to place) and 510 (placed on
// weeks 1-4), and 612 with no resource. Each course but 612 has the
// teacher on its weeks. Requests go through the dispatcher; a recording
// fake of the placement layers can be plugged in.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BaseEntites.h"
#include "network/sessions/ContexteRequete.h"
#include "planning/entities/CommandesCours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace essai_commandes_cours {

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

inline OctetsV Semaine(const Semaines& s) { return OctetsV(s.Octets, s.Octets + 7); }

// Without a place, the course gets PlacesGrille, the value for one not placed. That is read from
// the current planning context, so the base's grid must be loaded before a slot is built.
inline OctetsV SlotCours(std::uint8_t parente, std::uint8_t etat, const Semaines& domaine, const Semaines& potentiel,
                         std::int32_t matiere, std::uint8_t mobilite = 0, std::int32_t place = -1) {
  // Bytes not set below stay zero.
  OctetsV f(kTailleFormeCours, 0);
  f[0] = parente;
  f[1] = etat;
  std::memcpy(f.data() + 2, domaine.Octets, 7);
  std::memcpy(f.data() + 9, potentiel.Octets, 7);
  f[16] = mobilite;
  if (place < 0) place = ContextePlanning().Grille.PlacesGrille;
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 19, std::uint16_t(place));
  f[21] = 2;  // two places long
  // The count comes from the potential weeks, not from the domain: child 204 is on weeks 1-2 but
  // has potential weeks 1-5, so it stores 5.
  EcrirePetitBoutiste<std::uint16_t>(f.data() + 23, std::uint16_t(TMethodesDomaine::NombreSemaines(potentiel)));
  EcrirePetitBoutiste<std::int32_t>(f.data() + 27, matiere);
  return f;
}
// The resource is at byte 0, the course at 4 and the seven bytes of weeks at 8; the rest stays
// zero. Both references are identifiers, not record numbers.
inline OctetsV SlotRelation(std::int32_t ressource, std::int32_t cours, const Semaines& semaines) {
  OctetsV f(kTailleFormeRelationCours, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), ressource);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, cours);
  std::memcpy(f.data() + 8, semaines.Octets, 7);
  return f;
}

// What the placement layers are asked, in order, with the course current.
struct PlacementEssai : ICoursPlacement {
  std::vector<std::string> appels;
  // Read at the moment of the call, so an entry shows which course the caller had made current.
  std::string Cours() {
    TModuleCours& c = *ModuleCours();
    return std::to_string(c.IdentifiantCourant().Valeur);
  }
  // The place, the mobility byte and the flag are not recorded, so a test cannot check them here.
  // The two sets of weeks appear as counts: weeks 1-2 evaluated over weeks 1-5 end the entry with
  // "2 5".
  void PoserCoursCourant(std::uint8_t etat, std::int32_t, const Semaines& semaines, std::uint8_t, bool,
                         const Semaines& evaluation) override {
    appels.push_back("Poser " + Cours() + " " + std::to_string(etat) + " " +
                     std::to_string(TMethodesDomaine::NombreSemaines(semaines)) + " " +
                     std::to_string(TMethodesDomaine::NombreSemaines(evaluation)));
  }
  void CompacterCoursCourant() override { appels.push_back("Compacter " + Cours()); }
  void SuspendreCompactage() override { appels.push_back("Suspendre"); }
  void ReprendreCompactage() override { appels.push_back("Reprendre"); }
  // Records the call and answers false without splitting anything, so callers follow their path
  // for that answer.
  bool FractionnerCours(const Semaines&) override {
    appels.push_back("Fractionner " + Cours());
    return false;
  }
  void RecalculerCoursPereDepuisFils() override { appels.push_back("Recalculer " + Cours()); }
  // Keeps the first 8 characters of each set of bits to make entries short; a difference further
  // on does not show.
  void ModifierPeriodeCours(const TModificationPeriodeCours& m) override {
    appels.push_back("Periode " + Cours() + " -" + TMethodesDomaine::DomaineEnBits(m.RetraitDomaine).substr(0, 8) +
                     " -" + TMethodesDomaine::DomaineEnBits(m.RetraitPotentiel).substr(0, 8) + " " +
                     std::to_string(m.NouveauNombreSemaines));
  }
  void VerifierGroupesCoursCourant() override { appels.push_back("Groupes " + Cours()); }
};

class BaseCours : public BaseEntites {
 protected:
  // These follow the order of the six course slots in Preparer, in steps of 102. Moving or
  // inserting a slot there would make the names point at other courses.
  static constexpr std::int32_t PERE = 102, FILS = 204, FILS2 = 306, SEUL = 408, POSE = 510, NU = 612;

  BaseCours() { ContexteRequete().CodeUtilisateurCourant = std::string_view("ADM"); }
  // The fake is a member and dies with the fixture, so the program must not keep its address. The
  // comparison also covers tests that never called Brancher, where placementAvant is null and must
  // not replace the real layer.
  ~BaseCours() override {
    // The program's own seam back for the tests that follow.
    if (TCommandesCours* c = CommandesCours(); c && c->Placement == &placement) c->Placement = placementAvant;
    ContexteRequete().CodeUtilisateurCourant = std::string_view("");
  }

  // The order matters: the grid is read first, then the subject and resources are created, then
  // the slots that use all three are built.
  void Preparer() {
    // The grid of the base as read, which the unplaced place comes from.
    EnregistrerEtRelire();
    matiere = CreerMatiere("MA", "Maths");
    TModuleRessource& r = *ModuleRessource();
    prof = r.CreerRessource(GR_Professeur, "P", "Prof", "");
    classe = r.CreerRessource(GR_Classe, "C", "Classe", "");
    // CreerRessource returns record numbers, while the relation slots need identifiers, hence the
    // conversion.
    P = r.Identifiant(prof).Valeur;
    C = r.Identifiant(classe).Valeur;
    const Semaines s15 = Semaines::De({1, 2, 3, 4, 5}), s12 = Semaines::De({1, 2}), s35 = Semaines::De({3, 4, 5}),
                   s14 = Semaines::De({1, 2, 3, 4});
    const std::int32_t m = matiere;
    // The three files are read together because the relations refer to the courses by identifier.
    // In the last one each record is the father followed by the child.
    RelireAvecFichiers({
        {".CRS", FichierTable(kTailleFormeCours,
                              {SlotCours(kCoursPere, kEtatPose, s15, s15, m, 0, 3),
                               SlotCours(kCoursFils, kEtatPose, s12, s15, m, 0, 3),
                               SlotCours(kCoursFils, kEtatAPoser, s35, s15, m),
                               SlotCours(kCoursSimple, kEtatAPoser, s15, s15, m),
                               SlotCours(kCoursSimple, kEtatPose, s14, s14, m, 0, 5),
                               SlotCours(kCoursSimple, kEtatAPoser, s15, s15, m)})},
        {".RLC", FichierTable(kTailleFormeRelationCours,
                              {SlotRelation(P, PERE, s15), SlotRelation(P, FILS, s12), SlotRelation(P, FILS2, s35),
                               SlotRelation(P, SEUL, s15), SlotRelation(C, SEUL, s15), SlotRelation(P, POSE, s14)})},
        {".RPC", FichierTable(kTailleFormeRelationParenteCours,
                              {Cat({Entier(PERE), Entier(FILS)}), Cat({Entier(PERE), Entier(FILS2)})})},
    });
  }
  // Call it once at most, after the program is wired: a second call would save the fake itself as
  // the layer to put back.
  void Brancher() {
    placementAvant = CommandesCours()->Placement;
    CommandesCours()->Placement = &placement;
  }

  // The course of that identifier (a copy), or none.
  bool Lire(std::int32_t id, TArticleCours& c) {
    // The saved position returns when the function ends, found or not. On a miss the caller's copy
    // is left untouched.
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    if (!cours.AllerA(TIdentifiant(id))) return false;
    c = cours.ArticleCourant();
    return true;
  }
  bool Existe(std::int32_t id) {
    TArticleCours c{};
    return Lire(id, c);
  }
  // After Preparer this count and the next are both 6: course 408 has two resources and 612 has
  // none.
  std::size_t NombreCours() { return XiNombreArticles(ModuleCours()->Table()); }
  std::size_t NombreRelations() { return XiNombreArticles(ModuleRelationCours()->Table()); }
  // The identifiers of the resources of a course.
  std::vector<std::int32_t> RessourcesDe(std::int32_t id) {
    // An unknown course gives an empty list, just like a course with no resource; use Existe to
    // tell them apart. Only the position in the course table is restored, not the one in the
    // relation table.
    std::vector<std::int32_t> ids;
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours& relations = *ModuleRelationCours();
    TPositionSauvee garde(cours.Table());
    if (!cours.AllerA(TIdentifiant(id))) return ids;
    relations.ParcourirRessourcesCours(
        [&] {
          // The relation record holds the resource's record number, turned back into an identifier
          // to compare with P and C.
          ids.push_back(ModuleRessource()->Identifiant(TNumeroArticle(relations.ArticleCourant().Ressource)).Valeur);
          return false;
        },
        Semaines::Vide(), true, true);
    return ids;
  }
  // The children of a father, by identifier.
  std::vector<std::int32_t> FilsDe(std::int32_t id) {
    std::vector<std::int32_t> ids;
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    if (!cours.AllerA(TIdentifiant(id))) return ids;
    // The walk makes each child the current course, hence the position saved above. The comma
    // expression adds the identifier and then returns false, so the walk goes on to the next
    // child.
    ModuleRelationParenteCours()->ParcourirCoursFils([&] { return ids.push_back(cours.IdentifiantCourant().Valeur), false; },
                                                      false);
    return ids;
  }

  std::int32_t matiere = 0;
  // Record numbers, unlike the identifiers kept in matiere, P and C.
  TNumeroArticle prof, classe;
  std::int32_t P = 0, C = 0;
  PlacementEssai placement;
  // Null until Brancher has run.
  ICoursPlacement* placementAvant = nullptr;
};

}  // namespace essai_commandes_cours
