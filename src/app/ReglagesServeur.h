#pragma once
// The server program's connection settings, kept in the registry under the
// key "Connexion" of the program's key (Software\Sorvane\VARDELLO\6.0\Connexion).
// A value is read from the machine hive first, then from the user hive; an
// absent value takes the default shown.
//
//   PortTcpServeur     text     "0"   the data server's TCP port (a number or a
//                                     service name); "0" takes any free port
//   AdresseControleur  text     ""    the controller's address; empty: found by
//                                     UDP discovery on PortUdpControleur
//   PortUdpControleur  text     "0"   the controller's UDP port (discovery)
//   PortTcpControleur  text     "0"   the controller's TCP port (fixed address)
//   ChargementBase     integer  0     1: the data server's ChargementBase option
//   NomBase            text     ""    the data server's base name
//   RacineDossiers     text     ""    the folder under which the backup, archive
//                                     and export folders that clients set are
//                                     taken; empty: the folder of the base
//   ProfilServeur      integer  0     the number of the server profile served;
//                                     0 serves none in particular
//   CodeService        text     ""    the user code (3 characters), login and
//   LoginService       text     ""    password with which the server logs in
//   MotDePasseService  text     ""    to the controller; the password is
//                                     stored only in its coded form (TMotDePasse),
//                                     written in hexadecimal since the coded form
//                                     may hold any byte
//
// The password is decoded only when the server identifies itself; it is
// never traced, logged or shown. Decoding a coded value needs no key, so the
// hive files stay readable by their owner alone (the registry sees to it).
#include <cstdint>

#include "platform/rtl/Chaine.h"

class TErreur;

struct TReglagesServeur {
  String PortTcpServeur = "0";
  String AdresseControleur;
  String PortUdpControleur = "0";
  String PortTcpControleur = "0";
  bool ChargementBase = false;
  String NomBase;
  String RacineDossiers;
  std::int32_t ProfilServeur = 0;
  String CodeService;
  String LoginService;
  // The coded form, as stored; MotDePasseServiceEnClair decodes it.
  String CodeMotDePasseService;

  String MotDePasseServiceEnClair() const;
};

// The folder of the settings files (the security rules "serveur.txt" and
// the connection recordings under "journaux/connexions_relais"): the folder
// of the machine hive, so that VR_REGISTRE_MACHINE moves them with it.
String DossierReglagesServeur();

// The key of the settings under the program's key.
String CleReglagesServeur(const String& cleProgramme);

// Reads the settings; absent values keep their default.
TReglagesServeur LireReglagesServeur(const String& cleProgramme);

// Stores the service's password in its coded form in the machine hive.
// Nothing when all went well; else the error (a password longer than the
// coded form holds, or a hive that cannot be written).
TErreur* EnregistrerMotDePasseService(const String& cleProgramme, const String& motDePasse);
