#pragma once
// The server's handler of a client request: it runs the request through the
// central dispatcher on the network layer's request road, which records the
// request in the request context and makes sure the client gets exactly one
// answer (the table routine's, else the dispatcher's result byte, else 0).
#include <cstdint>

class TExecuteursCommandes;

class TExecutionRequete {
 public:
  explicit TExecutionRequete(const TExecuteursCommandes& commandes) : commandes_(commandes) {}

  void ServeurDonneesExecuterRequete(std::int32_t connexion, std::uint32_t requete, std::uint32_t valeur,
                                     const std::uint8_t* parametre, std::uint32_t taille);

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
