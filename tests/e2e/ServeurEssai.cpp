// The server program with every module it installs, and two additions of
// its own for the end-to-end tests.
//
// The answer rule's tests need routines that raise, which no table has, and
// the server's delays a clock that a request moves: the subjects' executor is
// put behind one that takes three codes the subjects do not use and hands
// every other code to the subjects' own module:
//   0x800E0F02 raises a standard exception; 0x800E0F03 raises something else;
//   0x800E0F10 moves the clock forward (below);
//   0x800E0F20 creates the server profile named by its data through the
//   profiles list's model, as the administrator logged in on this server
//   does from the list: the order goes to the controller, which sends the
//   records back to every server and client.
//
// It also holds a network base "Ecole" of two pupils, which clients may ask
// about with the pupils' network order (client/ElevesReseau.h).
//
// Its clock, which the loop and every timer read, is the system's moved
// forward by the request 0x800E0F10 (its value: milliseconds), so that a
// test crosses a delay of the server without waiting for it; with
// VR_ESSAI_DEBUT ("AAAA-MM-JJ HH:MM:SS") the date and time of day start
// there, so that a test crosses a midnight.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/ProgrammeServeur.h"
#include "app/admin/ListeProfilsServeur.h"
#include "client/ElevesReseau.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/entities/ModulesPlanningEntites.h"
#include "services/ModulesServices.h"
#include "platform/loop/Horloge.h"

namespace {

class THorlogeEssai : public IHorloge {
 public:
  THorlogeEssai() : origine_(systeme_.Maintenant()), debut_(systeme_.DateHeure()) {
    int a, mo, j, h, mi, se;
    if (const char* t = std::getenv("VR_ESSAI_DEBUT"); t && std::sscanf(t, "%d-%d-%d %d:%d:%d", &a, &mo, &j, &h, &mi, &se) == 6)
      debut_ = EncoderDateHeure(a, mo, j, h, mi, se);
  }
  std::int64_t Maintenant() const override { return systeme_.Maintenant() + avance_; }
  TDateTime DateHeure() const override { return debut_ + double(Maintenant() - origine_) / 86400000.0; }
  // Only forward: the loop's clock never goes back.
  void Avancer(std::uint32_t millisecondes) { avance_ += millisecondes; }

 private:
  THorlogeSysteme systeme_;
  std::int64_t origine_;
  TDateTime debut_;
  std::int64_t avance_ = 0;
};

THorlogeEssai& HorlogeEssai() {
  static THorlogeEssai horloge;
  return horloge;
}

TExecuteurCommande matieres;

void DemarrerPannes() {
  matieres = ContextePlanning().Commandes.Executeur(MC_Matiere);
  ContextePlanning().Commandes.EnregistrerExecuteur(
      MC_Matiere, [](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* octets) {
        if (code == CodeCommande(MC_Matiere, 0x0F10)) {
          HorlogeEssai().Avancer(valeur);
          return true;
        }
        if (code == CodeCommande(MC_Matiere, 0x0F20)) {
          TModeleListeProfilsServeur liste(*BaseUtilisateursProcessus(), *ClientBaseUtilisateursProcessus(), false);
          return liste.SaisirNom(TModeleListeProfilsServeur::kLigneCreation,
                                 String(reinterpret_cast<const char*>(octets), taille));
        }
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

// The program's own planning layer and services, then the test's additions over it.
void InstallerPlanning(TExecuteurModules& modules) {
  InstallerModulesServeur(modules);
  modules.Initialiser(kModulesTables);
}

}  // namespace

int main(int argc, char** argv) {
  DefinirHorloge(&HorlogeEssai());
  return ExecuterProgrammeServeur(argc, argv, &InstallerPlanning);
}
