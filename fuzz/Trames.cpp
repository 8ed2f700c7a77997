// Bytes from a peer: the first input byte chooses the receive setting (plain,
// or ciphered under a known key) and how the rest is cut into socket reads;
// the rest goes through the frame reader and the message table to the
// handlers, as a connection's read events would deliver it. Whatever is read,
// the buffer never keeps more than it was given, and a message handed to a
// handler holds no more than its code allows.
#include <cstring>

#include "Commun.h"
#include "Reseau.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/CommunicationIp.h"

namespace {

class Communication : public TCommunicationIp {
 public:
  Communication() { Actif = true; }
  String PortCommunication() override { return "0"; }
  bool TraiterEnvoiHost(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille, const std::uint8_t* d,
                        std::int32_t) override {
    if (taille < 33 || taille > 361) fuzz::Echec("host record outside its bounds");
    if (taille == std::int32_t(sizeof(TypeEnvoiHostServeur))) {
      TypeEnvoiHostServeur h;
      std::memcpy(&h, d, sizeof h);
      SignalerHostServeur(0, h);
    } else if (taille == std::int32_t(sizeof(TypeEnvoiHostClient))) {
      TypeEnvoiHostClient h;
      std::memcpy(&h, d, sizeof h);
      SignalerHostClient(0, h);
    }
    return true;
  }
  bool TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille, const std::uint8_t* d,
                          std::int32_t) override {
    if (taille != 16) fuzz::Echec("disconnection outside its bounds");
    TypeDeconnexion c;
    std::memcpy(&c, d, sizeof c);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerReseau();
  if (taille < 1) return 0;
  static Communication communication;
  TypeReglageCryptage reception;
  if (donnees[0] & 1) {
    reception.Mode = 2;
    reception.DefinirCle("cle de fuzz");
  }
  const std::size_t morceau = 1 + (donnees[0] >> 1);
  auto* buffer = new TBufferDynamique;
  sockaddr_in pair{};
  for (std::size_t pos = 1; pos < taille; pos += morceau) {
    const std::size_t n = std::min(morceau, taille - pos);
    const std::size_t avant = buffer->Disponible();
    buffer->Ajouter(donnees + pos, n);
    communication.LireMessages(*buffer, pair, reception);
    if (buffer->Disponible() > avant + n) fuzz::Echec("the buffer grew beyond what it was given");
  }
  buffer->Liberer();
  fuzz::Ramasser();
  return 0;
}
