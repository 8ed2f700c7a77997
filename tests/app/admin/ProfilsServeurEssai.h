#pragma once
// The server profiles of the controller, shared by the profiles list's model
// tests and its screen's: Lycee (10, served here: loaded), Annexe (11, free,
// no machine), Archives (12, in service on another machine), Distant (13,
// free, bound to another machine). ADM administers 10; SPR and DIR may
// create, PRF may not. `TEssai` is the fixture it completes (the models' or
// the screens').
#include <arpa/inet.h>

#include "AdministrationEssai.h"

namespace essai_administration {

template <class TEssai>
class ProfilsServeurEssai : public TEssai {
 public:
  void SetUp() override {
    using essai_serveur_principal::ApplicationServeurEssai;
    this->lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                         "utilisateur 8 DIR directeur - 1 Directeur\n"
                         "profil 11 " + ApplicationServeurEssai::PortLibre(11) + " Annexe\n"
                         "profil 12 " + ApplicationServeurEssai::PortLibre(12) + " Archives\n"
                         "profil 13 " + ApplicationServeurEssai::PortLibre(13) + " Distant\n";
    TEssai::SetUp();
  }
  void PreparerControleur() override {
    for (std::int32_t numero : {12, 13}) {
      ASSERT_TRUE(this->baseControleur.ChercherProfilServeur(numero));
      TypeProfilServeur p = this->baseControleur.ProfilCourant();
      p.NomHote = numero == 12 ? "autre" : "ailleurs";
      p.Machine[1] = ::inet_addr(numero == 12 ? "10.1.2.3" : "10.9.9.9");
      p.FichierBase = "/srv/bases/" + p.Nom.Chaine() + ".SMP";
      p.PlanningCharge = p.BaseEnService = numero == 12;
      ASSERT_TRUE(this->baseControleur.ModifierProfilServeurLocal(p));
    }
  }
  // The controller's profile of that number, or of that name; null when it
  // has none.
  const TypeProfilServeur* Controleur(std::int32_t numero) {
    return this->baseControleur.ChercherProfilServeur(numero) ? &this->baseControleur.ProfilCourant() : nullptr;
  }
  const TypeProfilServeur* ControleurParNom(const char* nom) {
    return this->baseControleur.ChercherProfilServeurParNom(nom) ? &this->baseControleur.ProfilCourant() : nullptr;
  }
};

}  // namespace essai_administration
