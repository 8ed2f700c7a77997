#include "planning/base/ExecutionRequete.h"

#include <exception>

#include "planning/base/ExecuteursCommandes.h"

namespace {

// Sets the current request code back to 0 however the execution ends.
class TFinRequete {
 public:
  explicit TFinRequete(IContexteRequete& contexte) : contexte_(contexte) {}
  ~TFinRequete() { contexte_.DefinirCodeRequeteCourante(0); }
  TFinRequete(const TFinRequete&) = delete;
  TFinRequete& operator=(const TFinRequete&) = delete;

 private:
  IContexteRequete& contexte_;
};

}  // namespace

void TExecutionRequete::ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete,
                                                      std::uint32_t valeur, const std::uint8_t* parametre,
                                                      std::uint32_t taille) {
  const auto code = std::int32_t(requete);
  contexte_.DefinirConnexionRequeteCourante(connexion);
  contexte_.DefinirRequeteRepondue(false);
  contexte_.DefinirCodeRequeteCourante(code);
  TFinRequete fin(contexte_);
  std::uint8_t resultat = 0;
  try {
    resultat = commandes_.ExecuterCommandeModification(requete, valeur, taille, parametre) ? 1 : 0;
  } catch (const std::exception&) {
    // The client still gets an answer, 0, unless the routine answered
    // before it raised.
    resultat = 0;
  }
  // Forced: also resets the depth of the command stack that an interrupted
  // command left behind.
  if (!contexte_.RequeteRepondue()) contexte_.RepondreRequete(code, resultat, 0, true, nullptr);
}
