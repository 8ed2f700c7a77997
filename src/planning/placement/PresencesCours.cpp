/*
 * Answers questions on a resource's weeks in a course and applies changes to them, using the
 * relation table alone. PresencesCours returns the implementation installed by
 * DefinirPresencesCours, or the stateless default here when there is none. The default works on
 * the current course and current resource, so both have to be set before a call.
 */
#include "planning/placement/PresencesCours.h"

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

Semaines Moins(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = std::uint8_t(a.Octets[i] & ~b.Octets[i]);
  return r;
}

// The plain answers, over the relation table alone.
class TPresencesParDefaut final : public IPresencesCours {
 public:
  bool ModifierPresenceCoursCourant(TypeModificationPresence& m) override {
    TModuleCours* cours = ModuleCours();
    TModuleRessource* ressources = ModuleRessource();
    if (!cours || !ressources || !cours->Table() || !ressources->Table()) return false;
    const TNumeroArticle c = cours->NumeroCourant();
    const TNumeroArticle r = ressources->NumeroCourant();
    if (c.Valeur == 0 || r.Valeur == 0) return false;
    bool change = false;
    if (cours->ArticleCourant().Parente == kCoursPere) {
      // The children are listed before any change, because Appliquer moves the course cursor that
      // the walk relies on.
      std::vector<TNumeroArticle> fils;
      if (TModuleRelationParenteCours* p = ModuleRelationParenteCours())
        p->ParcourirCoursFils([&] { return fils.push_back(cours->NumeroCourant()), false; }, false);
      // Appliquer stands first in the expression: the other way round, the first change would keep
      // the remaining children from being handled.
      for (TNumeroArticle f : fils) change = Appliquer(f, r, m) || change;
    } else {
      change = Appliquer(c, r, m);
    }
    return change;
  }

  Semaines SemainesLibresCoursCourant(bool, const Semaines& semaines, std::int32_t, std::uint32_t) override {
    // The resource counts as free in every valid week; its other courses are not looked at.
    return InterSemaines(semaines, Semaines::Tous());
  }

  Semaines SemainesPresenceRessourceCours() override {
    Semaines x{};
    TModuleRelationCours* relations = ModuleRelationCours();
    if (!relations) return x;
    // Adds up the weeks of the relations between the two, and stays empty when there is none.
    relations->ParcourirRelationsRessourceCoursCourants([&] { return relations->CumulerSemainesRelation(x); });
    return x;
  }

 private:
  // The change on course c; True when it changed.
  static bool Appliquer(TNumeroArticle c, TNumeroArticle r, TypeModificationPresence& m) {
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours* relations = ModuleRelationCours();
    if (!relations) return false;
    // Both cursors return to their records on each way out, the early ones included.
    TCurseurSauve gardeCours(&cours);
    TCurseurSauve gardeRelation(relations);
    if (!cours.AllerACours(c)) return false;
    Semaines potentiel = cours.ArticleCourant().Potentiel;
    // A child is limited by its father's potential weeks, not its own.
    if (cours.ArticleCourant().Parente == kCoursFils)
      if (TModuleRelationParenteCours* p = ModuleRelationParenteCours()) potentiel = p->PotentielCoursPere();
    const Semaines verrouillees = ContextePlanning().Parametres.SemainesVerrouillees();
    // Locked weeks are dropped from both sets: adding 3 to 6 with 3 and 4 locked adds only 5 and
    // 6.
    const Semaines ajout = Moins(InterSemaines(m.AjoutSemaines, potentiel), verrouillees);
    const Semaines retrait = Moins(InterSemaines(m.RetraitSemaines, potentiel), verrouillees);
    if (ajout.EstVide() && retrait.EstVide()) return false;
    bool change = false;
    if (relations->AllerANiemeRelationRessourceCours(c, r, 1)) {
      const Semaines avant = relations->ArticleCourant().Semaines;
      // Removal comes last and wins over an addition: 1 to 3, plus 4 and 5, minus 3 and 5, gives
      // 1, 2 and 4. An equal result writes nothing and does not count as a change.
      const Semaines apres = Moins(UnionSemaines(avant, ajout), retrait);
      if (!(apres == avant)) change = relations->ModifierPresenceRessourceCours(apres);
    } else if (m.AjouterSiAbsente && !ajout.EstVide()) {
      change = relations->AjouterRessourceAuCours(c, r, ajout);
    }
    // Counted once per course changed, so a father with three changed children adds 3.
    if (change) ++m.NombreModifications;
    return change;
  }
};

TPresencesParDefaut g_defaut;
IPresencesCours* g_presences = nullptr;

}  // namespace

// The object is not owned and must outlive its use; null brings the default back.
void DefinirPresencesCours(IPresencesCours* presences) { g_presences = presences; }

IPresencesCours& PresencesCours() { return g_presences ? *g_presences : g_defaut; }
