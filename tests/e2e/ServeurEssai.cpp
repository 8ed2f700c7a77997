// The server program with one table module of its own, for the three-process
// tests of the rights: no table of the planning checks a right yet, so this
// module's executor does what such a table routine does. It takes the
// creation of a subject, checks the requester's right to create subjects,
// and only then makes the change: it counts the subject and broadcasts its
// creation (table 0x0E, the subjects' module, record number the count) to
// every client before the answer. Refused, it changes nothing and the
// requester gets result 0.
//
// The same module holds the routines of the answer rule's tests:
//   0x800E0F00 answers by itself with the bytes AB CD (result 1);
//   0x800E0F01 answers nothing and returns True;
//   0x800E0F02 raises a standard exception; 0x800E0F03 raises something else.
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
#include "client/ElevesReseau.h"
#include "network/objects/GenreModif.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/entities/ModulesPlanningEntites.h"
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

std::int32_t matieresCreees = 0;

bool ExecuterMatieres(std::uint32_t code, std::uint32_t valeur, std::uint32_t, const std::uint8_t*) {
  switch (code) {
    case CodeCommande(MC_Matiere, 0x0F10):
      HorlogeEssai().Avancer(valeur);
      return true;
    case CodeCommande(MC_Matiere, 0x0F00): {
      // As a table routine does: its code pushed, so that its answer is the
      // outermost command's.
      const TCommandeEnCours commande(code);
      const std::uint8_t donnees[] = {0xAB, 0xCD};
      RepondreRequete(code, 1, donnees, false);
      return true;
    }
    case CodeCommande(MC_Matiere, 0x0F01):
      return true;
    case CodeCommande(MC_Matiere, 0x0F02):
      throw std::runtime_error("routine en panne");
    case CodeCommande(MC_Matiere, 0x0F03):
      throw 42;
    default:
      break;
  }
  if (code != CodeCommande(MC_Matiere, 0x0100) || !DroitCreerMatieres()) return false;
  ++matieresCreees;
  DiffuserModificationArticle(GM_Creation, MC_Matiere, matieresCreees, {});
  return true;
}

void DemarrerMatieres() { ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, &ExecuterMatieres); }
void ArreterMatieres() { ContextePlanning().Commandes.EnregistrerExecuteur(MC_Matiere, {}); }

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

const TModule kModulesTables[] = {{"MatieresEssai", &DemarrerMatieres, &ArreterMatieres, false, false},
                                  {"ElevesEssai", &DemarrerEleves, &ArreterEleves, false, false}};

// The program's own planning layer, then the subjects' stand-in (the
// subjects have no module of their own yet).
void InstallerPlanning(TExecuteurModules& modules) {
  InstallerModulesPlanning(modules);
  modules.Initialiser(kModulesTables);
}

}  // namespace

int main(int argc, char** argv) {
  DefinirHorloge(&HorlogeEssai());
  return ExecuterProgrammeServeur(argc, argv, &InstallerPlanning);
}
