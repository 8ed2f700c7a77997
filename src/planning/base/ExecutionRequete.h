#pragma once
// The server's handler of a client request: it runs the request through the
// central dispatcher on the network layer's request road, which records the
// request in the request context and makes sure the client gets exactly one
// answer (the table routine's, else the dispatcher's result byte, else 0).
//
// Every request is a modification command. A requester who holds no right
// that changes data (a consultation user, or a modification group whose
// rights were all taken away) runs none: the request is answered False
// before any executor runs, nothing is pushed or sent, and one report line
// names the code and the user. A command that such a user may run all the
// same joins the list of exceptions beside that check.
#include <cstdint>
#include <functional>

#include "platform/rtl/Chaine.h"

class TExecuteursCommandes;

class TExecutionRequete {
 public:
  using TRapport = std::function<void(const String& texte)>;

  explicit TExecutionRequete(const TExecuteursCommandes& commandes) : commandes_(commandes) {}

  // Where a refused request is reported (default: standard error).
  TRapport Rapport;

  void ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete, std::uint32_t valeur,
                                     const std::uint8_t* parametre, std::uint32_t taille);

  // Whether a requester without any right that changes data may still run
  // that code (none so far).
  static bool ExceptionSansDroit(std::uint32_t code);

  // The routine of a request event whose sender is an Emetteur, the handler
  // being the event's datum.
  template <class Emetteur>
  static void SurExecuterRequete(void* donnee, Emetteur* /*emetteur*/, std::int32_t connexion, std::uint32_t requete,
                                 std::uint32_t valeur, const std::uint8_t* parametre, std::uint32_t taille) {
    static_cast<TExecutionRequete*>(donnee)->ServeurDonneesExecuterRequete(connexion, requete, valeur, parametre,
                                                                            taille);
  }

 private:
  const TExecuteursCommandes& commandes_;
};
