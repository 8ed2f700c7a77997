#pragma once
// A base in a fresh folder under a fresh planning context, for the tests of
// its tables: the data server is a recorder of what would go to the
// clients, and requests go through the dispatcher as a client's would.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "OutilsPays.h"
#include "support/RequerantsEssai.h"

namespace essai_base {

using essai_pays::OctetsV;

// A case of a table of commands: the command, its answer, the table file
// it leaves (whole, or the slots it adds after a fixture's), what goes to
// the clients, and the calls a later layer gets.
template <class Appel, class Fichier = OctetsV>
struct CasCommande {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  Fichier fichier;
  std::vector<OctetsV> diffusions = {};
  std::vector<Appel> appels = {};
};
template <class Appel, class Fichier>
void PrintTo(const CasCommande<Appel, Fichier>& c, std::ostream* os) {
  *os << c.nom;
}

class BaseEnregistree : public ::testing::Test {
 protected:
  explicit BaseEnregistree(TypeVersion version) : base{version} {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    ContexteRequete().ServeurDonneesCourant = &serveur;
    requerants.code = "ADM";
  }
  // Unlocked first, then the modules a fixture asked to free.
  ~BaseEnregistree() override {
    base.Controle().Deverrouiller(true);
    if (liberer) liberer();
  }

  // One client request through the dispatcher; its answer.
  OctetsV Requete(std::uint32_t code, std::uint32_t valeur = 0, const OctetsV& parametres = {}) {
    const std::size_t avant = serveur.reponses.size();
    execution.ServeurDonneesExecuterRequete(7, code, valeur, parametres.data(), std::uint32_t(parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    return serveur.reponses.size() > avant ? serveur.reponses.back() : OctetsV{};
  }

  // A case's command through the dispatcher; then its answer, the file
  // `disque` reads after it against `fichier`, the broadcasts, and the
  // calls `appels` holds.
  template <class Cas, class Disque, class Appels>
  void VerifierCommande(const Cas& c, Disque disque, const OctetsV& fichier, const Appels& appels) {
    EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
    EXPECT_EQ(disque(), fichier);
    EXPECT_EQ(serveur.modifications, c.diffusions);
    EXPECT_EQ(appels, c.appels);
  }

  TDossierTemporaire dossier;
  TNetBase base;
  TContextePlanningLocal planning;
  // The requester of the requests: ADM, an administrator, unless a test
  // names another.
  essai_droits::RequerantsEssai requerants;
  essai_pays::ServeurEnregistreur serveur;
  TExecutionRequete execution{planning->Commandes};
  // What the closing frees after the base is unlocked.
  std::function<void()> liberer;
};

}  // namespace essai_base
