/*
 * Parses, prints and serializes IPv4 addresses and end points, and turns an end point into the
 * socket address form. An address stays in network order throughout, while a port is in host order
 * and is swapped only when it enters or leaves a socket address or a formatter.
 */
#include "network/transport/IPAddress.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>

#include "kernel/parameters/Resultat.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TIPAddress)
VR_CLASSE_IMPL(TIPEndPoint)

std::uint16_t HoteVersReseau(std::uint16_t port) { return htons(port); }
std::uint16_t ReseauVersHote(std::uint16_t port) { return ntohs(port); }

std::unique_ptr<TIPAddress> TIPAddress::Aucune() { return std::make_unique<TIPAddress>(htonl(INADDR_ANY)); }
std::unique_ptr<TIPAddress> TIPAddress::Diffusion() { return std::make_unique<TIPAddress>(htonl(INADDR_BROADCAST)); }
std::unique_ptr<TIPAddress> TIPAddress::Bouclage() { return std::make_unique<TIPAddress>(htonl(INADDR_LOOPBACK)); }

std::unique_ptr<TIPAddress> TIPAddress::Analyser(const String& texte) {
  String sansEspace;
  for (char c : texte)
    if (c != ' ') sansEspace += c;
  if (sansEspace == "255.255.255.255") return Diffusion();
  in_addr a{};
  // inet_pton takes only the four-part dotted decimal form, never a host name.
  if (inet_pton(AF_INET, sansEspace.c_str(), &a) != 1) return nullptr;
  return std::make_unique<TIPAddress>(a.s_addr);
}

TErreur* TIPAddress::Valider(const String& texte) {
  if (Analyser(texte)) return nullptr;
  return new TErreur(Format("la chaîne %s n'est pas une adresse valide"_cp, {texte}));
}

String TIPAddress::Texte() const {
  char tampon[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = Adresse;
  inet_ntop(AF_INET, &a, tampon, sizeof tampon);
  return tampon;
}

bool TIPAddress::EstBouclage() const { return (ntohl(Adresse) >> 24) == 127; }

// The end point owns a new address built from the 32 bits alone, so FamilleAdresse returns to
// AF_INET.
TIPEndPoint::TIPEndPoint(const TIPAddress& adresse, std::uint16_t port)
    : Adresse(std::make_unique<TIPAddress>(adresse.Adresse)), Port(port) {}

TIPEndPoint::TIPEndPoint(std::uint32_t adresse, std::uint16_t port)
    : Adresse(std::make_unique<TIPAddress>(adresse)), Port(port) {}

sockaddr_in TIPEndPoint::VersSockAddr() const {
  sockaddr_in s;
  std::memset(&s, 0, sizeof s);
  s.sin_family = AF_INET;
  s.sin_port = htons(Port);
  s.sin_addr.s_addr = Adresse ? Adresse->Adresse : 0;
  return s;
}

String TIPEndPoint::Texte() const {
  return (Adresse ? Adresse->Texte() : String("0.0.0.0")) + ":" + IntToStr(Port);
}

// Lire must mirror this order: base, address, port. A missing address is created here, so writing
// can change the object.
void TIPEndPoint::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  if (!Adresse) Adresse = std::make_unique<TIPAddress>();
  formatter.EcrireCardinal(Adresse->Adresse);
  if (Adresse->FamilleAdresse == AF_INET) formatter.EcrireWord(htons(Port));
}

void TIPEndPoint::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  if (!Adresse) Adresse = std::make_unique<TIPAddress>();
  formatter.LireCardinal(Adresse->Adresse);
  // The family is not in the stream: the receiving object's own value decides whether a port is
  // read.
  if (Adresse->FamilleAdresse == AF_INET) {
    std::uint16_t port = 0;
    formatter.LireWord(port);
    Port = ntohs(port);
  }
}

String NomHoteLocal() {
  // One byte more than gethostname is told of, so a name cut at 64 still ends in zero.
  char nom[65] = {};
  if (gethostname(nom, sizeof nom - 1) != 0) return String();
  return nom;
}
