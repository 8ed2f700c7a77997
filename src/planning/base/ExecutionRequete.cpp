/*
 * Puts a rights check in front of the dispatcher: the callback given to TraiterRequeteRecue either
 * refuses the command and reports it, or passes it on and returns the executor's verdict.
 */
#include "planning/base/ExecutionRequete.h"

#include <array>
#include <cstdio>

#include "network/sessions/ReponseRequete.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecuteursCommandes.h"
#include "platform/rtl/Format.h"

namespace {

// The commands that a requester without any right that changes data may
// run: each one granted to such users joins here, with its test.
constexpr std::array<std::uint32_t, 0> kExceptionsSansDroit{};

}  // namespace

// The list is empty, so the loop has nothing to compare and the answer is False for every code.
bool TExecutionRequete::ExceptionSansDroit(std::uint32_t code) {
  for (std::uint32_t exception : kExceptionsSansDroit)
    if (exception == code) return true;
  return false;
}

void TExecutionRequete::ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete,
                                                      std::uint32_t valeur, const std::uint8_t* parametre,
                                                      std::uint32_t taille) {
  TraiterRequeteRecue(connexion, requete, valeur, parametre, taille,
                      [this](std::uint32_t code, std::uint32_t v, std::uint32_t t, const std::uint8_t* p) {
                        // Within the request's context: the requester is known.
                        if (!ExceptionSansDroit(code) && !DetientDroitDeModification(DroitsUtilisateurConnecte())) {
                          ISessionDroits* session = SessionDroits();
                          // Without a registered session nobody holds a right, so this branch is
                          // reached with a null session too; the report then shows an empty name.
                          const String qui = session ? session->IdentiteCourante().CodeUtilisateur : String();
                          const String texte =
                              Format("Requête %.8x refusée à \"%s\" : aucun droit de modifier les données"_cp,
                                     {std::int64_t(code), qui});
                          // Calling an empty std::function would throw, hence the test. The
                          // fallback converts the text from code page 1252 to UTF-8.
                          if (Rapport)
                            Rapport(texte);
                          else
                            std::fprintf(stderr, "%s\n", Cp1252VersUtf8(texte).c_str());
                          return false;
                        }
                        return commandes_.ExecuterCommandeModification(code, v, t, p);
                      });
}
