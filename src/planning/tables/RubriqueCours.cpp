/*
 * Fills a record of week counts and week sets for the current course, from its own fields and from
 * its father and children through the parent relations. CalculerRubriqueCours clears the record,
 * copies the course and derives each tally according to whether it is mobile, a father or a child.
 * It calls IntersectionSemainesFamille for the weeks a father shares with its children. Without
 * the parent relations, the family figures it would read count as zero or as empty sets.
 */
#include "planning/tables/RubriqueCours.h"

#include <algorithm>
#include <cstring>

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RelationParenteCours.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

constexpr std::uint8_t kFractionnementMobile = 2;
constexpr std::int32_t kMaximumSemainesMobile = 999;

std::int32_t NombreSemaines(const Semaines& s) { return TMethodesDomaine::NombreSemaines(s); }

}  // namespace

void ViderRubriqueCours(TypeRubriqueCours& rubrique) { rubrique = TypeRubriqueCours(); }

void IntersectionSemainesFamille(TContextePlanning& contexte, std::int32_t quelles, Semaines& semaines) {
  if (quelles != 1 && quelles != 2) return;
  auto* cours = ModulePlanning<TModuleCours>(contexte, GT_Cours);
  auto* parentes = ModulePlanning<TModuleRelationParenteCours>(contexte, GT_RelationsCoursParent);
  if (!cours || !cours->Table()) return;
  // Read through the cursor at each call: first the current course's set, then that of the child
  // the walk has made current.
  auto ensemble = [&] { return quelles == 1 ? cours->ArticleCourant().Domaine : cours->ArticleCourant().Potentiel; };
  semaines = ensemble();
  if (!parentes || !parentes->Table() || semaines.EstVide()) return;
  parentes->ParcourirCoursFils(
      [&] {
        // With {1,2,3} for the father and {1,2} then {2,3} for the children, {2} is left.
        semaines = InterSemaines(semaines, ensemble());
        return semaines.EstVide();
      },
      false);
}

void CalculerRubriqueCours(TContextePlanning& contexte, TypeRubriqueCours& r) {
  ViderRubriqueCours(r);
  auto* cours = ModulePlanning<TModuleCours>(contexte, GT_Cours);
  auto* parentes = ModulePlanning<TModuleRelationParenteCours>(contexte, GT_RelationsCoursParent);
  if (!cours || !cours->Table() || cours->NumeroCourant().Valeur == 0) return;
  const bool famille = parentes && parentes->Table();
  TCurseurSauve garde(cours);
  const TArticleCours c = cours->ArticleCourant();
  const bool mobile = c.Mobilite != 0;
  const bool pere = c.Parente == kCoursPere, fils = c.Parente == kCoursFils;
  const bool fractionnementMobile = c.Fractionnement == kFractionnementMobile;
  const Semaines verrou = contexte.Parametres.SemainesVerrouillees();
  const Semaines toutes = Semaines::Tous();
  const std::int32_t nombreFils = famille && pere ? parentes->NombreCoursFils() : 0;
  const Semaines domainePere = famille ? parentes->DomaineDuCoursPere() : Semaines{};

  r.NombreCoursMobiles = mobile ? (pere ? nombreFils : 1) : 0;
  if (!c.Domaine.EstVide())
    r.NombreCoursAvecDomaine = pere ? (mobile ? (famille ? parentes->NombreCoursFilsPlaces() : 0) : nombreFils) : 1;
  r.NombreCoursMobilesSemaines = r.NombreCoursMobiles;
  if (mobile) {
    // Without a mobile split, a child may grow into what the father's potential leaves: 10
    // potential weeks, 3 of its own and 8 for the father give 10 + 3 - 8 = 5. With a mobile split,
    // the ceiling of 999 is reduced by the siblings' weeks. A course that is not mobile keeps 0
    // for both limits.
    r.MinimumSemaines = pere ? c.NombreSemaines : (EtatCoursPlace(c.Etat) ? NombreSemaines(c.Domaine) : 1);
    if (pere)
      r.MaximumSemaines = c.NombreSemaines;
    else if (fils)
      r.MaximumSemaines = fractionnementMobile
                              ? kMaximumSemainesMobile - (famille ? parentes->SommeNombreSemainesCoursFreres() : 0)
                              : NombreSemaines(famille ? parentes->PotentielCoursPere() : Semaines{}) +
                                    c.NombreSemaines - (famille ? parentes->NombreSemainesCoursPere() : 0);
    else
      r.MaximumSemaines = fractionnementMobile ? kMaximumSemainesMobile : NombreSemaines(c.Potentiel);
  }
  if (mobile && !fils)
    r.NombreSemainesReference = fractionnementMobile ? std::max(1, NombreSemaines(c.Domaine)) : c.NombreSemaines;
  else
    r.NombreSemainesReference = fractionnementMobile
                                    ? std::max(1, NombreSemaines(domainePere))
                                    : std::max(1, famille ? parentes->NombreSemainesCoursPere() : 0);
  // -1 tells a course that is not mobile from a mobile one with no weeks.
  r.NombreSemainesMobile = mobile ? c.NombreSemaines : -1;
  if (mobile) r.PotentielMobile = c.Potentiel;
  r.SemainesLibres = mobile && !fils ? toutes.Moins(verrou).Moins(c.Domaine) : toutes.Moins(domainePere).Moins(verrou);
  if (mobile && pere) {
    Semaines commun{};
    IntersectionSemainesFamille(contexte, 2, commun);
    r.PotentielPropre = c.Potentiel.Moins(commun);
  }
  r.DomaineCours = c.Domaine;
  if (!pere && !c.Domaine.EstVide()) {
    const Semaines base = mobile ? c.Potentiel : toutes;
    // A child keeps its own weeks and adds those its father does not hold: with base 1 to 10,
    // father {1,2,3} and child {3}, it may have 3 to 10.
    r.SemainesPossibles = (!fils || fractionnementMobile) ? base : UnionSemaines(c.Domaine, base.Moins(domainePere));
    // Done last, so that locked weeks go even when the course holds them.
    r.SemainesPossibles = r.SemainesPossibles.Moins(verrou);
  }
  if (pere) {
    Semaines commun{};
    IntersectionSemainesFamille(contexte, 1, commun);
    r.DomainePropre = c.Domaine.Moins(commun);
  }
  Semaines reference = c.Potentiel;
  // Kept last, since it leaves the father current; the saved cursor is restored on return.
  if (mobile && famille && parentes->AllerAuCoursPere()) reference = cours->ArticleCourant().Potentiel;
  r.PotentielReference = reference.Moins(verrou);
}
