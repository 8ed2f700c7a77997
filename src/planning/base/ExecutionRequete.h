#pragma once
// The server's handler of a client request: it records which request is
// being executed, runs it through the dispatcher and, when no table routine
// answered, answers with the result byte alone, so that every request gets
// exactly one answer.
#include <cstdint>

class TExecuteursCommandes;

// What the handler needs of the request context and of the answer rule,
// which belong to the network layer. Held, not owned.
class IContexteRequete {
 public:
  virtual ~IContexteRequete() = default;
  virtual void DefinirConnexionRequeteCourante(std::int32_t connexion) = 0;
  virtual void DefinirCodeRequeteCourante(std::int32_t code) = 0;
  virtual void DefinirRequeteRepondue(bool repondue) = 0;
  virtual bool RequeteRepondue() const = 0;
  // The answer rule: a forced answer is sent whatever the command depth and resets it.
  virtual void RepondreRequete(std::int32_t code, std::uint8_t resultat, std::int32_t taille, bool forcer,
                               const std::uint8_t* donnees) = 0;
};

class TExecutionRequete {
 public:
  TExecutionRequete(const TExecuteursCommandes& commandes, IContexteRequete& contexte)
      : commandes_(commandes), contexte_(contexte) {}

  // Runs one request. An execution that raises a standard exception answers
  // 0; anything else raised passes through. The current request code is 0
  // again on every way out.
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
  IContexteRequete& contexte_;
};
