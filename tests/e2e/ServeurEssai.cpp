// The server program with every module it installs, and two additions of
// its own for the end-to-end tests.
//
// The answer rule's tests need routines that raise, which no table has: the
// subjects' executor is put behind one that takes two codes the subjects do
// not use and hands every other code to the subjects' own module:
//   0x800E0F02 raises a standard exception; 0x800E0F03 raises something else.
//
// It also holds a network base "Ecole" of two pupils, which clients may ask
// about with the pupils' network order (client/ElevesReseau.h).
#include <stdexcept>

#include "app/ProgrammeServeur.h"
#include "client/ElevesReseau.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/ModulesPlanningEntites.h"

namespace {

TExecuteurCommande matieres;

void DemarrerPannes() {
  matieres = ContextePlanning().Commandes.Executeur(MC_Matiere);
  ContextePlanning().Commandes.EnregistrerExecuteur(
      MC_Matiere, [](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* octets) {
        if (code == CodeCommande(MC_Matiere, 0x0F02)) throw std::runtime_error("routine en panne");
        if (code == CodeCommande(MC_Matiere, 0x0F03)) throw 42;
        return matieres ? matieres(code, valeur, taille, octets) : false;
      });
}
void ArreterPannes() {
  ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, matieres);
  matieres = {};
}

std::unique_ptr<TBaseEleves> eleves;

void DemarrerEleves() {
  DeclarerElevesReseau();
  TOrdresAutorises::Autoriser(GP_Client, TRequeteEleve::Classe());
  eleves = std::make_unique<TBaseEleves>("Ecole", std::vector<String>{"Anne", "Bruno"});
}

void ArreterEleves() {
  eleves.reset();
  TOrdresAutorises::Retirer(GP_Client, TRequeteEleve::Classe());
}

const TModule kModulesTables[] = {{"PannesEssai", &DemarrerPannes, &ArreterPannes, false, false},
                                  {"ElevesEssai", &DemarrerEleves, &ArreterEleves, false, false}};

// The program's own planning layer, then the test's additions over it.
void InstallerPlanning(TExecuteurModules& modules) {
  InstallerModulesPlanning(modules);
  modules.Initialiser(kModulesTables);
}

}  // namespace

int main(int argc, char** argv) { return ExecuterProgrammeServeur(argc, argv, &InstallerPlanning); }
