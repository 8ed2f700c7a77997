/*
 * Runs the recount steps on whichever of the three tables the context holds when called, skipping
 * an absent one, and stores that run in the context as a callback.
 */
#include "planning/tables/RecalculRessources.h"

#include "planning/tables/LiensPartie.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"

void RecalculerRessourcesClasses(TContextePlanning& contexte, bool sansGestionParEleves) {
  auto* eleves = ModulePlanning<TModuleRelationRessourceEleve>(contexte, GT_RelationsRessourceEleve);
  auto* relations = ModulePlanning<TModuleRelationRessource>(contexte, GT_RelationsRessources);
  auto* liens = ModulePlanning<TModuleLiensPartie>(contexte, GT_LiensParties);
  if (eleves) eleves->RecompterRessourcesClasses();
  // The groups once: by the relations that hold them, else by what the
  // memberships were given of them.
  if (relations)
    relations->RecompterGroupes();
  else if (eleves)
    eleves->RecompterGroupes();
  if (sansGestionParEleves && liens) liens->SupprimerLiensEntreClasses();
}

void InstallerRecalculRessourcesClasses(TContextePlanning& contexte) {
  // The callback captures the context's address, so the context has to stay at that address for as
  // long as the callback can be called.
  TContextePlanning* c = &contexte;
  contexte.RecalculerRessourcesClasses = [c](bool sansGestionParEleves) {
    RecalculerRessourcesClasses(*c, sansGestionParEleves);
  };
}
