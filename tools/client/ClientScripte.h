#pragma once
// The test client: a client session of kind GP_Client that connects to one
// server, runs a script of steps (client/Script.h) and writes one line per
// event it receives, so that a test or a person can follow the road of a
// desktop client through the server and, behind it, the controller.
//
// States: not connected -> connecting -> numbered -> (steps) -> closed.
// A step waits for what it needs, bounded by DelaiMs; a lost connection ends
// every step but "attendre deconnexion". Stop() ends the current wait and
// the script, which then counts as interrupted rather than failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/Script.h"
#include "network/sessions/SvClient.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"

namespace net {
class TSocketTcp;
}

// How the client misbehaves, for the tests of the server's defences.
enum class TMalfacon {
  Aucune,
  Version,  // announces a version of another generation in its host record
  Trames,   // once numbered, sends a frame whose length is past any bound,
            // then probes the connection until the server answers or closes it
  Silence,  // opens the connection and never sends a byte
};

struct TReglagesClient {
  std::string Adresse = "127.0.0.1";
  std::uint16_t Port = 0;
  String Code, MotDePasse, Login;
  std::uint8_t Statut = DemandeModif;
  std::int32_t Profil = 0;
  // The kind of program it says it is (a web front end: GP_ServeurHttp).
  std::uint8_t Genre = GP_Client;
  std::int32_t DelaiMs = 10000;
  TMalfacon Mal = TMalfacon::Aucune;
};

enum class TIssueScript { Reussi, Echoue, Interrompu };

class TClientScripte {
 public:
  using TSortie = std::function<void(const std::string& ligne)>;
  TClientScripte(TBoucleMessages& boucle, TReglagesClient reglages, TSortie sortie);
  ~TClientScripte();
  TClientScripte(const TClientScripte&) = delete;
  TClientScripte& operator=(const TClientScripte&) = delete;

  // Opens the connection and waits until the server numbers it (or closes
  // it). Done once; Executer does it when it was not.
  bool Connecter();
  // Connects, then runs the steps in order; closes the connection at the end.
  TIssueScript Executer(const std::vector<TEtape>& etapes);
  // Safe from a loop handler (a signal read from the loop).
  void Arreter();

  TSvClient& Session();

 private:
  class TSession;
  void Ecrire(const std::string& ligne) { sortie_(ligne); }
  bool ConnecterSession();
  bool ConnecterEnSilence();
  void EnvoyerMauvaiseTrame();
  bool Etape(const TEtape& etape);
  // Runs the loop until the condition holds; False (with a line saying why)
  // when the time runs out, the script is stopped, or the connection goes
  // while it may not.
  bool Attendre(const std::function<bool()>& condition, const std::string& etape, bool deconnexionAdmise = false);
  bool Login(const TEtape& etape);
  bool OrdreUtilisateur(const TEtape& etape);
  bool Eleve(const TEtape& etape);
  bool Annexe(const TEtape& etape);
  void Brancher();

  TBoucleMessages& boucle_;
  TReglagesClient reglages_;
  TSortie sortie_;
  TBaseUtilisateurs base_;
  std::unique_ptr<TClientBaseUtilisateurs> clientBase_;
  std::unique_ptr<TSession> session_;
  std::unique_ptr<net::TSocketTcp> silencieux_;
  bool arrete_ = false;
  std::optional<bool> connexion_;  // once tried, whether it went
  bool deconnecte_ = false;
  // What came, counted since the start.
  int diffusions_ = 0, debuts_ = 0, fins_ = 0, messages_ = 0, finsUtilisateurs_ = 0, streams_ = 0,
      reponsesLogin_ = 0, reponses_ = 0, reponsesOrdres_ = 0;
  std::uint8_t statutLogin_ = 0, resultatLogin_ = 0;
  int reponsesExclusif_ = 0;
  int liberationsExclusif_ = 0;
  std::uint8_t reponseExclusif_ = 0;
  std::vector<std::uint8_t> derniereReponse_;
  // Where the next base stream goes (base-fichier); empty: nowhere.
  std::string fichierBase_;
  // The previous holder of the users-order answer event, called first.
  TCommunicationIp::TEvenement<TCommunicationTcpClient::TSurReponseOrdreUtilisateur> reponseOrdreAvant_;
};
