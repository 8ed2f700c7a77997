// The server program with one table module of its own, for the three-process
// tests of the rights: no table of the planning checks a right yet, so this
// module's executor does what such a table routine does. It takes the
// creation of a subject, checks the requester's right to create subjects,
// and only then makes the change: it counts the subject and broadcasts its
// creation (table 0x0E, the subjects' module, record number the count) to
// every client before the answer. Refused, it changes nothing and the
// requester gets result 0.
#include "app/ProgrammeServeur.h"
#include "network/objects/GenreModif.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/entities/ModulesPlanningEntites.h"

namespace {

std::int32_t matieresCreees = 0;

bool ExecuterMatieres(std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
  if (code != CodeCommande(MC_Matiere, 0x0100) || !DroitCreerMatieres()) return false;
  ++matieresCreees;
  DiffuserModificationArticle(GM_Creation, MC_Matiere, matieresCreees, {});
  return true;
}

void DemarrerMatieres() { ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, &ExecuterMatieres); }
void ArreterMatieres() { ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, {}); }

const TModule kModulesTables[] = {{"MatieresEssai", &DemarrerMatieres, &ArreterMatieres, false, false}};

// The program's own planning layer, then the subjects' stand-in (the
// subjects have no module of their own yet).
void InstallerPlanning(TExecuteurModules& modules) {
  InstallerModulesPlanning(modules);
  modules.Initialiser(kModulesTables);
}

}  // namespace

int main(int argc, char** argv) { return ExecuterProgrammeServeur(argc, argv, &InstallerPlanning); }
