/*
 * Answers the placement engine's questions on subjects and course locks from the modules that hold
 * the data. With no module, subjects are unrelated, maxima are zero and the course is not locked.
 * The engine is installed before ContextePlacement().Entites is pointed at g_entites, and
 * unplugging runs in the reverse order, clearing the pointer only if it is still this object.
 */
#include "planning/entities/EntitesPlacement.h"

#include "database/TableXi.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/RelationMatieres.h"
#include "planning/placement/Placement.h"

namespace {
TEntitesPlacement g_entites;
}

bool TEntitesPlacement::MatieresLiees(std::int32_t matiere, std::int32_t autre) {
  const TModuleRelationMatieres* relations = ModuleRelationMatieres();
  return relations && matiere > 0 && autre > 0 &&
         relations->MatieresLiees(TNumeroArticle(std::uint32_t(matiere)), TNumeroArticle(std::uint32_t(autre)));
}

void TEntitesPlacement::MaximaMatiere(std::int32_t matiere, std::int32_t& parJour, std::int32_t& parSemaine) {
  parJour = parSemaine = 0;
  TModuleMatiere* m = ModuleMatiere();
  if (!m || !m->Table() || matiere <= 0) return;
  // AllerAMatiere moves the subjects' cursor; the guard puts it back on every return.
  TPositionSauvee garde(m->Table());
  const TIdentifiant identifiant = m->Identifiant(TNumeroArticle(std::uint32_t(matiere)));
  if (!m->AllerAMatiere(identifiant)) return;
  parJour = m->ArticleCourant().MaxHeuresJour;
  parSemaine = m->ArticleCourant().MaxHeuresHebdo;
}

bool TEntitesPlacement::CoursCourantProtege() {
  TModuleProtectionCours* p = ModuleProtectionCours();
  return p && p->CoursProtege();
}

void BrancherPlacement(TContextePlanning& contexte) {
  InstallerPlacement(contexte);
  ContextePlacement().Entites = &g_entites;
}

void DebrancherPlacement(TContextePlanning& contexte) {
  if (ContextePlacement().Entites == &g_entites) ContextePlacement().Entites = nullptr;
  RetirerPlacement(contexte);
}
