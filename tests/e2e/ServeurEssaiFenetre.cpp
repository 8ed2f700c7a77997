// The server program with its window (run with --fenetre) and one table
// module whose command opens a modal box from inside the request handler:
// the code 0x800E0200 with the value V shows a box for V milliseconds (on
// the loop's clock), then answers. The box's life is written on standard
// output, after the "PRET" line: "boite ouverte" once it shows, "boite
// fermee R" with its modal result once it is gone (1 when its time ran out,
// 2 when the program's end closed it). The code 0x800E0201 with the value V
// asks the system's message that closes by itself after V milliseconds,
// through the message hook as any layer does: "message du kit ouvert" once
// the kit's own message form shows (with its caption), "message ferme" once
// the call has returned.
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "app/ProgrammeServeur.h"
#include "app/window/ProgrammeFenetre.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "platform/ui/BoucleModale.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/TexteQt.h"
#include "kernel/system/Dialogues.h"
#include "ui/kit/MessagesKit.h"

namespace {

bool ExecuterBoite(std::uint32_t code, std::uint32_t valeur, std::uint32_t, const std::uint8_t*) {
  if (code == CodeCommande(MC_Matiere, 0x0201)) {
    SurFicheMessageAvantAffichage = [](TZytMessageForm& forme) {
      std::printf("message du kit ouvert : %s\n", Cp1252VersUtf8(DepuisQString(forme.windowTitle())).c_str());
      std::fflush(stdout);
    };
    AfficherMessageAvecDelai("Un message ouvert par une requete", "Essai", std::int32_t(valeur),
                             GenreMessageInformation2, BoutonOk, true);
    SurFicheMessageAvantAffichage = nullptr;
    std::printf("message ferme\n");
    std::fflush(stdout);
    return true;
  }
  if (code != CodeCommande(MC_Matiere, 0x0200)) return false;
  QWidget boite;
  boite.setObjectName("BoiteEssai");
  boite.setWindowTitle("Boite d'essai");
  auto* disposition = new QVBoxLayout(&boite);
  disposition->addWidget(new QLabel("Une boite ouverte par une requete", &boite));
  TBoucleModale modale;
  TMinuterieBoucle minuterie;
  minuterie.SurTop = [&] { modale.DefinirResultat(1); };
  minuterie.Demarrer(valeur, true);
  std::printf("boite ouverte\n");
  std::fflush(stdout);
  const std::int32_t resultat = modale.Executer(boite);
  std::printf("boite fermee %d\n", int(resultat));
  std::fflush(stdout);
  return resultat == 1;
}

void Demarrer() { ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, &ExecuterBoite); }
void Arreter() { ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, {}); }

const TModule kModulesTables[] = {{"BoiteEssai", &Demarrer, &Arreter, false, false}};

// The program's own planning layer, then the box's module in the subjects'
// place (the subjects have no module of their own yet).
void InstallerPlanning(TExecuteurModules& modules) {
  InstallerModulesPlanning(modules);
  modules.Initialiser(kModulesTables);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], kOptionFenetre, std::strlen(kOptionFenetre)) == 0)
    return ExecuterProgrammeFenetre(argc, argv, &InstallerPlanning);
  return ExecuterProgrammeServeur(argc, argv, &InstallerPlanning);
}
