#pragma once
// IPv4 addresses and end points as the transport names its peers: an address
// kept in network byte order, a port in host order, and the 16-byte socket
// address the sockets take.
#include <netinet/in.h>

#include <cstdint>
#include <memory>

#include "kernel/objects/CustomSerializable.h"
#include "platform/rtl/Chaine.h"

class TErreur;

std::uint16_t HoteVersReseau(std::uint16_t port);
std::uint16_t ReseauVersHote(std::uint16_t port);

class TIPAddress : public TObject {
  VR_CLASSE(TIPAddress, TObject)
  // `adresse` in network byte order.
  explicit TIPAddress(std::uint32_t adresse = 0) : Adresse(adresse) {}

  std::uint32_t Adresse = 0;
  std::uint16_t FamilleAdresse = AF_INET;

  static std::unique_ptr<TIPAddress> Aucune();
  static std::unique_ptr<TIPAddress> Diffusion();
  static std::unique_ptr<TIPAddress> Bouclage();
  // Spaces are removed first; a text that is not a dotted IPv4 address gives
  // nothing. Never raises.
  static std::unique_ptr<TIPAddress> Analyser(const String& texte);
  // Nothing when the text is an address, else an error naming the text.
  static TErreur* Valider(const String& texte);

  String Texte() const;
  bool EstBouclage() const;
};

class TIPEndPoint : public TCustomSerializable {
  VR_CLASSE(TIPEndPoint, TCustomSerializable)
  TIPEndPoint(const TIPAddress& adresse, std::uint16_t port);
  // `adresse` in network byte order, `port` in host order.
  TIPEndPoint(std::uint32_t adresse, std::uint16_t port);

  std::unique_ptr<TIPAddress> Adresse;
  std::uint16_t Port = 0;

  sockaddr_in VersSockAddr() const;
  String Texte() const;

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
};

// The computer's host name, read afresh at each call.
String NomHoteLocal();
