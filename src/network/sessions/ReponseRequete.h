#pragma once
// How the planning routines talk back to the clients: the answer of the
// request being executed, the broadcast of the request itself, and the
// broadcast of record changes, at once or grouped. They are plain routines
// over the request context in force (ContexteRequete.h), so that a table
// routine calls them without knowing the server component.
//
// The road of a client request (TraiterRequeteRecue): the context records
// the connection and the code, the command runs, and the client receives
// exactly one answer: the one its outermost command sent, else the command's
// result byte, else 0 when the command raised.
#include <cstdint>
#include <functional>
#include <span>

// One record change to every logged-in client at once. False, and nothing
// sent, without an active data server.
bool DiffuserModificationArticle(std::uint8_t genre, std::int32_t table, std::int32_t article,
                                 std::span<const std::uint8_t> octets);
// Queues the change; in mode 1 past 20 queued changes, sends the 10 oldest.
void MettreEnAttenteModificationArticle(std::uint8_t genre, std::int32_t table, std::int32_t article,
                                        std::span<const std::uint8_t> octets);
// Mode 0 sends one pack of the oldest queued changes; mode 1 empties the
// queue pack by pack.
void DiffuserModificationsEnAttente(std::uint8_t mode);

// The answer rule. When the code is the current request's, the pre-answer
// hook runs (active data server only) and every queued change is sent first,
// so that the clients hold every change of the request before its answer.
// Then EnvoyerReponseRequeteCourante.
void RepondreRequete(std::uint32_t code, std::uint8_t resultat, std::span<const std::uint8_t> donnees,
                     bool forcer);
// Sends [result][data] to the requester as the answer. Unforced, only the
// outermost command of the current request answers (its code, depth 1),
// and only once;
// forced, the code is not compared and the command stack is emptied. Answers
// whether it sent.
bool EnvoyerReponseRequeteCourante(std::uint32_t code, std::uint8_t resultat, std::span<const std::uint8_t> donnees,
                                   bool forcer);
// The request itself to every logged-in client (the requester too), which
// replays it. Unforced, only for the current request's code.
bool DiffuserRequete(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> parametres, bool forcer);

// The command of a request: answers whether it recognised and ran the code.
using TExecuterCommande =
    std::function<bool(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre)>;
// Runs one client request under the request context and makes sure it is
// answered once. An exception of the command (the platform's or the
// standard library's) counts as result 0; anything else raised is answered
// 0 and goes on after the context is cleared.
void TraiterRequeteRecue(std::int32_t connexion, std::uint32_t code, std::uint32_t valeur,
                         const std::uint8_t* parametre, std::uint32_t taille, const TExecuterCommande& executer);
