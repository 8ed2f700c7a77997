#pragma once
// The reads and writes that both registry classes make, with their error
// texts. A failure answers nothing (or False) and leaves its text in `erreur`.
#include <cstdint>
#include <optional>

#include "platform/registry/Magasin.h"

namespace AccesRegistre {

String TexteEchecOuverture(const String& chemin);
// A string is taken up to its first NUL; one of `place` bytes or more does not fit.
std::optional<String> LireChaine(registre::TRuche ruche, const String& chemin, const String& nom,
                                 std::size_t place, String& erreur);
// Four bytes, whatever the stored type; a longer value does not fit.
std::optional<std::int32_t> LireEntier(registre::TRuche ruche, const String& chemin, const String& nom,
                                       String& erreur);
// Creates the key when needed, then sets the value.
bool Ecrire(registre::TRuche ruche, const String& chemin, const String& nom, const registre::TValeur& valeur,
            String& erreur);
// A string is stored with its length, without a terminating NUL.
registre::TValeur ValeurChaine(const String& texte);
registre::TValeur ValeurEntier(std::int32_t valeur);

}  // namespace AccesRegistre
