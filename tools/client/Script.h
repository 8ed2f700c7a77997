#pragma once
// The steps of the test client, read from words (the command line's, or a
// file's). One step is a word followed by its arguments:
//
//   login                       identify, authenticate, log in; the login must
//                               be granted (status 0 to 2, result 0)
//   login-refuse R              the same, and the login must be refused with
//                               result R (status 6)
//   utilisateurs                wait for the end of the users base
//   base                        ask the base stream and wait for it (or its refusal)
//   base-fichier FICHIER        the same, the stream's bytes written to FICHIER
//   requete CODE VALEUR OCTETS  send a request and wait for its answer. CODE is
//                               a number (decimal or 0x...) or a command name;
//                               OCTETS the parameters in hex, "-" for none
//   envoyer CODE VALEUR OCTETS  send a request without waiting for its answer:
//                               the requests of steps that follow one another
//                               leave together, in one send
//   reponse OCTETS              the last answer was exactly these bytes (hex,
//                               result byte first; "-" for an empty answer)
//   attendre diffusion|debut|fin|message|reponses N
//                               wait until N of these have come since the start
//                               (a message of the server's stop, kind 1, prints
//                               "arret MINUTES"; the others "message CODE TEXT")
//   attendre deconnexion        wait until the server closes the connection
//   creer-utilisateur CODE      users-base order, waited for; must be accepted
//   supprimer-utilisateur N     the same, for a deletion by number
//   eleve N                     ask the server, through a network order, for
//                               pupil N of its network base: the pupil goes as
//                               a network record naming the client's copy of
//                               the pupils' table; prints "eleve N NAME base
//                               BASE table locale" (the table named back is
//                               the client's own) or "table inconnue"
//   exclusif R                  ask for exclusive use of the base and wait for
//                               the answer, which must be R (1 granted, 0 refused)
//   quitter-exclusif M          leave exclusive use, the base changed (M 1) or
//                               not (M 0), and wait for the answer ("libere R")
//   annexe N                    send the user's side file, N zero bytes, as its
//                               deflated stream, and wait until the server
//                               acknowledged it ("annexe envoyee") or refused it
//                               ("stream-refuse 1")
//   annuler-login               cancel the login (the connection stays)
//   quitter                     close the connection
//
// A file holds the same words; "#" starts a comment that runs to the end of
// its line.
#include <cstdint>
#include <string>
#include <vector>

enum class TGenreEtape {
  Login,
  LoginRefuse,
  Utilisateurs,
  Base,
  Requete,
  Envoyer,
  Reponse,
  Attendre,
  CreerUtilisateur,
  SupprimerUtilisateur,
  Eleve,
  Exclusif,
  QuitterExclusif,
  Annexe,
  AnnulerLogin,
  Quitter,
};

enum class TEvenementAttendu { Diffusion, Debut, Fin, Message, Reponses, Deconnexion };

struct TEtape {
  TGenreEtape Genre = TGenreEtape::Login;
  std::uint32_t Code = 0;
  std::uint32_t Valeur = 0;
  std::vector<std::uint8_t> Octets;
  std::int32_t Nombre = 0;  // a count, a result or a number, by kind
  TEvenementAttendu Evenement = TEvenementAttendu::Diffusion;
  std::string Fichier;  // base-fichier: where the stream goes
  std::string Texte;    // the step as written, for the messages
};

// Reads the steps; on a fault, answers False with a text naming the word.
bool LireEtapes(const std::vector<std::string>& mots, std::vector<TEtape>& etapes, std::string& erreur);
// The words of a script file's text.
std::vector<std::string> MotsDuTexte(const std::string& texte);
// A request code: a number, or the name of exactly one command.
bool LireCodeRequete(const std::string& mot, std::uint32_t& code);
// Hex pairs ("0a1B"), or "-" for none.
bool LireOctetsHex(const std::string& mot, std::vector<std::uint8_t>& octets);
std::string TexteHex(const std::uint8_t* octets, std::size_t n);
