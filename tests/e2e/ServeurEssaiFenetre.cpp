// The server program with its window (run with --fenetre) and every module
// it installs, the subjects' executor put behind one of its own, whose
// command opens a modal box from inside the request handler (every code it
// does not take goes on to the subjects' module):
// the code 0x800E0F10 with the value V shows a box for V milliseconds (on
// the loop's clock), then answers. The box's life is written on standard
// output, after the "PRET" line: "boite ouverte" once it shows, "boite
// fermee R" with its modal result once it is gone (1 when its time ran out,
// 2 when the program's end closed it). The code 0x800E0F11 with the value V
// asks the system's message that closes by itself after V milliseconds,
// through the message hook as any layer does: "message ouvert" once the
// skinned message box shows (with its class and caption), then "cadre du
// message : x y width height" (its place on the screen), "message ferme"
// once the call has returned.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "app/ProgrammeServeur.h"
#include "app/window/ProgrammeFenetre.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/ModulesPlanningEntites.h"
#include "platform/ui/BoucleModale.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/TexteQt.h"
#include "kernel/system/Dialogues.h"
#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/CadreMessage.h"

namespace {

TExecuteurCommande matieres;

// Writes the caption of each dialog box as it shows.
class TTemoinBoites : public QObject {
 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* boite = dynamic_cast<TSVCustomBoiteDeDialogue*>(objet)) {
        const char* classe = dynamic_cast<TSVInformationNCheckBox*>(boite) ? "information" : "autre";
        std::printf("message ouvert : %s : %s\n", classe, boite->Caption().toUtf8().constData());
        const QRect cadre = boite->frameGeometry();
        std::printf("cadre du message : %d %d %d %d\n", cadre.x(), cadre.y(), cadre.width(), cadre.height());
        std::fflush(stdout);
      }
    return false;
  }
};

bool ExecuterBoite(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* octets) {
  if (code == CodeCommande(MC_Matiere, 0x0F11)) {
    TTemoinBoites temoin;
    qApp->installEventFilter(&temoin);
    AfficherMessageAvecDelai("Un message ouvert par une requete", "Essai", std::int32_t(valeur),
                             GenreMessageInformation2, BoutonOk, true);
    qApp->removeEventFilter(&temoin);
    std::printf("message ferme\n");
    std::fflush(stdout);
    return true;
  }
  if (code != CodeCommande(MC_Matiere, 0x0F10)) return matieres ? matieres(code, valeur, taille, octets) : false;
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

void Demarrer() {
  matieres = ContextePlanning().Commandes.Executeur(MC_Matiere);
  ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, &ExecuterBoite);
}
void Arreter() {
  ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, matieres);
  matieres = {};
}

const TModule kModulesTables[] = {{"BoiteEssai", &Demarrer, &Arreter, false, false}};

// The program's own planning layer, then the box's executor in front of
// the subjects' own.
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
