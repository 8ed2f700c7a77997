#include "planning/base/ExecutionRequete.h"

#include "network/sessions/ReponseRequete.h"
#include "planning/base/ExecuteursCommandes.h"

void TExecutionRequete::ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete,
                                                      std::uint32_t valeur, const std::uint8_t* parametre,
                                                      std::uint32_t taille) {
  TraiterRequeteRecue(connexion, requete, valeur, parametre, taille,
                      [this](std::uint32_t code, std::uint32_t v, std::uint32_t t, const std::uint8_t* p) {
                        return commandes_.ExecuterCommandeModification(code, v, t, p);
                      });
}
