#pragma once
// The stream forms in which users and user groups travel between the
// controller, the server and its clients, their formatters, and the
// converters between a form and a record.
//
// Passwords: a form read from the controller carries the user's coded
// password, which the users base keeps. A form made from a record never
// carries it: the converters from a record leave the password empty, so no
// client ever receives another user's coded password (a coded value is clear
// text to anyone holding the program).
#include <cstdint>
#include <vector>

#include "kernel/coding/Codage.h"
#include "kernel/objects/Formatter.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "platform/rtl/Flux.h"

// A binary formatter over its own memory stream that raises on any short read
// or write, so that a form shorter than its fields is refused as a whole.
class TFormatterStrict : public TBinaryFormatter {
  VR_CLASSE_DECLARER(TFormatterStrict, TBinaryFormatter)
  TFormatterStrict() : TBinaryFormatter(nullptr, false) {}
  // Reads from a copy of the bytes, from the start.
  TFormatterStrict(const std::uint8_t* octets, std::size_t taille);

  std::int32_t EcrireOctets(const void* donnees, std::int32_t n) override;
  std::int32_t LireOctets(void* destination, std::int32_t n) override;
  std::int32_t LireString(String& valeur) override;
  // The bytes written so far.
  std::vector<std::uint8_t> Octets();
};

class TFormatterUtilisateur : public TFormatterStrict {
  VR_CLASSE_DECLARER(TFormatterUtilisateur, TFormatterStrict)
  using TFormatterStrict::TFormatterStrict;
};

class TFormatterGroupeUtilisateursCrypte : public TFormatterStrict {
  VR_CLASSE_DECLARER(TFormatterGroupeUtilisateursCrypte, TFormatterStrict)
  using TFormatterStrict::TFormatterStrict;
};

// The plain user form: the change orders of the controller carry it.
struct TSerializationTypeUtilisateur {
  std::int32_t Numero = 0;
  String Nom;
  String Code;
  String Login;
  TMotDePasse MotDePasse{TVierge{}};
  std::uint8_t MotDePasseModifiable = 0;
  String TexteLibre;
  std::uint8_t AdministrateurPotentiel = 0;

  void Ecrire(IFormatter& formatter);
  void Lire(IFormatter& formatter);
};

// The coded user form: name, code and login as coded values.
struct TSerializationTypeUtilisateurCrypte {
  std::int32_t Numero = 0;
  TLogin Nom{TVierge{}};
  TLogin Code{TVierge{}};
  TLogin Login{TVierge{}};
  TMotDePasse MotDePasse{TVierge{}};
  std::uint8_t MotDePasseModifiable = 0;
  String TexteLibre;
  std::uint8_t AdministrateurPotentiel = 0;

  void Ecrire(IFormatter& formatter);
  void Lire(IFormatter& formatter);
};

// The coded group form: the rights as 256 bytes, byte n 1 for right n.
struct TSerializationTypeGroupeUtilisateursCrypte {
  std::int32_t Numero = 0;
  TLogin Nom{TVierge{}};
  std::int16_t Genre = 0;
  std::uint8_t Droits[256] = {};
  std::uint8_t DeconnexionAutomatique = 0;
  std::int32_t DelaiDeconnexion = 0;

  void Ecrire(IFormatter& formatter);
  void Lire(IFormatter& formatter);
};

// Record to form: the password is left empty (see above). `Present` never
// travels.
void UtilisateurEnForme(const TypeUtilisateur& article, TSerializationTypeUtilisateur& forme);
void UtilisateurEnFormeCryptee(const TypeUtilisateur& article, TSerializationTypeUtilisateurCrypte& forme);
void GroupeEnFormeCryptee(const TypeGroupeUtilisateurs& article, TSerializationTypeGroupeUtilisateursCrypte& forme);
// Form to record image: texts longer than their field are cut to it; the
// password handle is 0 (the coded password stays in the form, for the users
// base to take); `Present` is set, since the record was just received.
void FormeEnUtilisateur(const TSerializationTypeUtilisateur& forme, TypeUtilisateur& article);
void FormeCrypteeEnUtilisateur(const TSerializationTypeUtilisateurCrypte& forme, TypeUtilisateur& article);
// Right 0 never enters the set, whatever byte 0 holds.
void FormeCrypteeEnGroupe(const TSerializationTypeGroupeUtilisateursCrypte& forme, TypeGroupeUtilisateurs& article);

// The bytes of the coded form of a record, as the server sends it to the
// controller and to its clients: without any password, but for a password the
// user changes, which goes to the controller alone.
std::vector<std::uint8_t> OctetsFormeCryptee(const TypeUtilisateur& utilisateur,
                                             const TMotDePasse* motDePasse = nullptr);
// The bytes of the plain form of a user; it carries a password only when the
// caller hands one over (the controller, to a supervisor or administrator).
std::vector<std::uint8_t> OctetsForme(const TypeUtilisateur& utilisateur, const TMotDePasse* motDePasse = nullptr);
std::vector<std::uint8_t> OctetsFormeCryptee(const TypeGroupeUtilisateurs& groupe);
