/*
 * Turns orders into wire frames, and received bytes back into checked messages for registered
 * handlers; transmission itself is left to subclasses. Going out, EnvoyerOrdre builds a message,
 * ConstruireTrame compresses and prefixes it, and the virtual EnvoyerTrame receives the frame,
 * which ChiffrerTrame can wrap in a ciphered one. Coming in, LireMessages repeats LireTrame, which
 * deciphers and inflates, then TraiterOrdreReseau checks the code and size against the message
 * table before ExecuterMessage calls the handler. The object's one cipher and one compressor serve
 * both directions without a lock, so one thread at a time may use them.
 */
#include "network/transport/CommunicationIp.h"

#include <arpa/inet.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "network/transport/BlackListe.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/CompressionTrame.h"
#include "network/transport/IPAddress.h"
#include "network/transport/TraceProtocole.h"
#include "network/transport/TraceSimple.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TCommunicationIp)

namespace {

// Zero is inside the range and stays zero: bounds of 0 and 0 accept empty data only. The same rule
// serves the minimum, so a minimum of -1 becomes 0xA00000, not zero.
std::int64_t Borner(std::int64_t v) {
  // -1 and any other value outside the range mean "up to the frame bound".
  return (v < 0 || v > kTailleMaximumTrame) ? kTailleMaximumTrame : v;
}

// The largest inner frame kept for the next one.
constexpr std::size_t kInterneGarde = 64 * 1024;

// Overwrites the first six bytes in place, so the vector must already hold at least
// kTailleEnteteTrame bytes. The length counts the payload without these six.
void PrefixerTrame(std::vector<std::uint8_t>& trame, std::uint8_t mode, std::int32_t longueur) {
  trame[0] = 1;
  trame[1] = mode;
  EcrirePetitBoutiste<std::int32_t>(trame.data() + 2, longueur);
}


}  // namespace

// The port is left out, so connections from one host share the same text and are reported as one
// peer.
String TexteAdresse(const sockaddr_in& adresse) { return TIPAddress(adresse.sin_addr.s_addr).Texte(); }

// Leaves the cipher, the compressor and the message table null; an object built this way cannot
// send or read until they are supplied.
TCommunicationIp::TCommunicationIp(TVierge v) : TObject(v) {}

TCommunicationIp::TCommunicationIp(TObject* proprietaire)
    : Proprietaire(proprietaire),
      Cryptage(std::make_unique<TClassCryptageClientServeur>(Genre_Cryptage_AES)),
      compression_(std::make_unique<TCompressionTrame>()) {
  XiCreerTable(TableMessages, -1, sizeof(TypeInfosMessage), 1);
  XiDefinirIndex(TableMessages, 1, 1, true);
  // The key is the four bytes of Code inside the record area that starts at the table pointer
  // itself. That is why the methods below copy a record to TableMessages before they search or
  // insert.
  XiDefinirSegment(TableMessages, 1, 1, TableMessages + offsetof(TypeInfosMessage, Code), 4, &ComparerEntiers);
  // Methode calls through a pointer to a virtual member, so a subclass's override runs although
  // the base registers the handler. Bounds 0 and 0 refuse a request that carries data.
  EnregistrerMessage(CM_DEMANDER_HOST, "CM_DEMANDER_HOST", Methode<&TCommunicationIp::TraiterDemandeHost>(), this, 0, 0);
  // The range spans both host forms, 305 bytes from a client and 361 from a server. The size check
  // alone does not tell them apart, so the handler has to.
  EnregistrerMessage(CM_ENVOYER_HOST, "CM_ENVOYER_HOST", Methode<&TCommunicationIp::TraiterEnvoiHost>(), this, 33,
                     361);
  // Equal bounds demand exactly sizeof(TypeDeconnexion).
  EnregistrerMessage(CM_DECONNEXION, "CM_DECONNEXION", Methode<&TCommunicationIp::TraiterDeconnexion>(), this, 16,
                     16);
}

TCommunicationIp::~TCommunicationIp() {
  // The table is null when the object came from the TVierge constructor.
  if (TableMessages) XiDetruireTable(TableMessages);
}

String TCommunicationIp::NomProtocole() const {
  switch (Protocole) {
    case 0: return "UDP";
    case 1: return "TCP";
    default: return "???";
  }
}

// The base has no transport and drops the frame. An override receives it by mutable reference and
// so can encipher it in place.
void TCommunicationIp::EnvoyerTrame(const TypeInfosEchange&, std::vector<std::uint8_t>&) {}

// The result of a handler tells LireMessages whether to go on: true reads the next frame, false
// ends the reading.
bool TCommunicationIp::TraiterEnvoiHost(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                        const std::uint8_t*, std::int32_t) {
  return true;
}

// False here ends the reading, so frames that follow a disconnection notice in the buffer are not
// handled in that call.
bool TCommunicationIp::TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                          const std::uint8_t*, std::int32_t) {
  return false;
}

bool TCommunicationIp::TraiterDemandeHost(const sockaddr_in&, const TypeInfosEchange&, std::int32_t,
                                          const std::uint8_t*, std::int32_t) {
  return true;
}

bool TCommunicationIp::ActiverCommunication() {
  Actif = true;
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x-%s).ActiverCommunication () !",
                             {reinterpret_cast<std::uintptr_t>(this), NomProtocole()}, 1);
  return true;
}

// The notice goes out before Actif falls, while the communication still counts as running;
// MDA_Aucun sends none. The result means "stopped", and Desactiver stores its negation in Actif.
bool TCommunicationIp::DesactiverCommunication(TypeModeDeconnexionApplicatif cause) {
  if (cause != MDA_Aucun) EnvoyerDeconnexion(DestinataireParDefaut(), cause, 0);
  Actif = false;
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x-%s).DesactiverCommunication () !",
                             {reinterpret_cast<std::uintptr_t>(this), NomProtocole()}, 1);
  return true;
}

// Kind 0 with number 0 addresses every connection except number 0.
TypeInfosEchange TCommunicationIp::DestinataireParDefaut() { return TypeInfosEchange{0, 0}; }

bool TCommunicationIp::EnregistrerMessage(std::int32_t code, const String& nom, TTraiterMessage traiter,
                                          void* proprietaire, std::int64_t minimum, std::int64_t maximum) {
  TypeInfosMessage infos;
  infos.Code = code;
  infos.Nom = std::string_view(nom).substr(0, 50);
  infos.Minimum = std::uint32_t(Borner(minimum));
  infos.Maximum = std::uint32_t(Borner(maximum));
  infos.Traiter = traiter;
  infos.Proprietaire = proprietaire;
  // The cache is emptied before the table changes, or InfosMessage could go on answering with the
  // former handler. Callers hold copies of the descriptions, so a handler may register or replace
  // codes while it runs.
  infosTrouvees_.clear();
  std::memcpy(TableMessages, &infos, sizeof infos);
  return XiInserer(TableMessages);
}

// The former record has to be deleted first, because an insertion does not displace a code already
// present. A code that is absent goes straight to registration; a failed deletion returns false
// and registers nothing.
bool TCommunicationIp::RemplacerMessage(std::int32_t code, const String& nom, TTraiterMessage traiter,
                                        void* proprietaire, std::int64_t minimum, std::int64_t maximum) {
  TypeInfosMessage cle{};
  cle.Code = code;
  infosTrouvees_.clear();
  std::memcpy(TableMessages, &cle, sizeof cle);
  if (XiRechercher(TableMessages, 1) > 0 && StatutXi == 1 && !XiSupprimer(TableMessages)) return false;
  return EnregistrerMessage(code, nom, traiter, proprietaire, minimum, maximum);
}

// Answers from the cache when it can, before the table position is touched. Otherwise it searches
// the table and caches a hit; a miss returns an empty optional.
std::optional<TypeInfosMessage> TCommunicationIp::InfosMessage(std::int32_t code) {
  if (const auto connu = infosTrouvees_.find(code); connu != infosTrouvees_.end()) return connu->second;
  TypeInfosMessage cle{};
  cle.Code = code;
  // The search moves the table's current position, so it is saved here and put back below on a hit
  // and a miss alike. Each push needs its pop: do not return in between.
  XiEmpilerPosition(TableMessages);
  std::memcpy(TableMessages, &cle, sizeof cle);
  std::optional<TypeInfosMessage> infos;
  if (XiRechercher(TableMessages, 1) > 0 && StatutXi == 1) {
    TypeInfosMessage trouve;
    if (XiLireArticle(TableMessages, XiNumeroCourant(TableMessages), &trouve)) {
      infos = trouve;
      infosTrouvees_.emplace(code, trouve);
    }
  }
  XiDepilerPosition(TableMessages);
  return infos;
}

bool TCommunicationIp::MessageConnu(std::int32_t code) { return InfosMessage(code).has_value(); }

// An unregistered code is shown in hexadecimal, so 0x70001 without a record gives "70001".
String TCommunicationIp::NomMessage(std::int32_t code) {
  if (auto infos = InfosMessage(code)) return infos->Nom.Chaine();
  return Format("%x", {code});
}

// Lays out the 15-byte header and then the data. With 16 data bytes the message is 31 bytes long
// and offset 11 holds 16. The addressee's number and kind sit at offsets 6 and 10, where
// LireMessageCompresse reads them back as the origin.
std::vector<std::uint8_t> TCommunicationIp::ConstruireMessage(const TypeInfosEchange& destinataire, std::int32_t code,
                                                              std::span<const std::uint8_t> donnees) {
  std::vector<std::uint8_t> message(kTailleEnteteMessage + donnees.size());
  message[0] = 1;
  message[1] = 0;
  EcrirePetitBoutiste<std::int32_t>(message.data() + 2, code);
  EcrirePetitBoutiste<std::int32_t>(message.data() + 6, destinataire.Numero);
  message[10] = destinataire.Genre;
  EcrirePetitBoutiste<std::int32_t>(message.data() + 11, std::int32_t(donnees.size()));
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!donnees.empty()) std::memcpy(message.data() + kTailleEnteteMessage, donnees.data(), donnees.size());
  return message;
}

void TCommunicationIp::EnvoyerOrdre(const TypeInfosEchange& destinataire, std::int32_t code, std::int32_t n,
                                    const void* donnees) {
  // Null data or a negative count gives an empty message instead of a wild length.
  const std::span<const std::uint8_t> data(static_cast<const std::uint8_t*>(donnees), donnees ? std::size_t(std::max(n, 0)) : 0);
  const auto message = ConstruireMessage(destinataire, code, data);
  // The level is tested first so that the name lookup and the formatting are not paid for on every
  // send.
  if (TTraceSimple::Ecrit(TraceReseau(), 9))
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x, #%d).EnvoyerOrdre (Ordre : %s)",
                               {reinterpret_cast<std::uintptr_t>(this), destinataire.Numero, NomMessage(code)}, 9);
  EnvoyerMessage(destinataire, message.data(), message.size());
}

// A message that cannot be framed is dropped, and the caller is not told.
void TCommunicationIp::EnvoyerMessage(const TypeInfosEchange& destinataire, const std::uint8_t* message,
                                      std::size_t taille) {
  std::vector<std::uint8_t> trame;
  if (!ConstruireTrame(std::span<const std::uint8_t>(message, taille), trame)) return;
  EnvoyerTrame(destinataire, trame);
}

bool TCommunicationIp::ConstruireTrame(std::span<const std::uint8_t> message, std::vector<std::uint8_t>& trame) {
  // Room at once for the compressed message and for what enciphering adds
  // (the digest, the lengths and at most 16 bytes of tail), so that neither
  // grows the frame again.
  trame.clear();
  trame.reserve(std::size_t(kTailleEnteteTrame) + compressBound(uLong(message.size())) +
                std::size_t(kCroissanceChiffrement));
  // Six placeholder bytes hold the header's place while the compressor appends behind them; the
  // length is known only afterwards. A message compressed to 40 bytes gives a 46-byte vector and a
  // length field of 40. When false is returned the vector may hold an unfinished frame, so it must
  // not be sent.
  trame.assign(kTailleEnteteTrame, 0);
  if (!compression_->Compresser(message, trame)) return false;
  const std::size_t longueur = trame.size() - kTailleEnteteTrame;
  if (longueur > std::size_t(kTailleMaximumTrame)) return false;  // no peer would read it
  PrefixerTrame(trame, 1, std::int32_t(longueur));
  return true;
}

namespace {

// The key text of a setting, written only when it differs from the cipher's
// (a connection's frames come one after the other under the same key).
void DefinirCleCryptage(TClassCryptageClientServeur& cryptage, const TypeReglageCryptage& reglage) {
  // The announced length is capped at the size of the array, so the comparison and the copy stay
  // inside Cle.
  const std::size_t n = std::min<std::size_t>(reglage.LongueurCle, sizeof reglage.Cle);
  if (cryptage.Cle.size() != n || std::memcmp(cryptage.Cle.data(), reglage.Cle, n) != 0)
    cryptage.Cle.assign(reglage.Cle, n);
}

// Enciphered where it lies: the cipher takes in the whole plain frame before
// it writes, and a frame built here has room for the growth, so a frame costs
// no second allocation. `chiffrer` writes the cipher's output at the place
// given.
template <class Chiffrer>
bool ChiffrerEnPlace(TClassCryptageClientServeur& cryptage, std::vector<std::uint8_t>& trame, Chiffrer chiffrer) {
  cryptage.Sens = 0;
  cryptage.DefinirEntree(trame.data(), std::int32_t(trame.size()));
  // The output size is asked for before the vector changes, so a refusal for size leaves the plain
  // frame as it was.
  const std::int32_t t = cryptage.TailleSortie();
  if (t > kTailleMaximumTrame) return false;
  trame.reserve(std::size_t(kTailleEnteteTrame + t));
  // The reserve may have moved the bytes, so the input is given again. This must come before the
  // resize, while size() is still the plain length; the resize then stays within the reserved
  // capacity and moves nothing.
  cryptage.DefinirEntree(trame.data(), std::int32_t(trame.size()));
  trame.resize(std::size_t(kTailleEnteteTrame + t));
  chiffrer(trame.data() + kTailleEnteteTrame);
  // The header is written last because the plain input starts at offset 0: writing it earlier
  // would overwrite the inner frame's own header before it is enciphered. If the output takes 80
  // bytes, the vector ends at 86 and the length field holds 80.
  PrefixerTrame(trame, 2, t);
  return true;
}

}  // namespace

bool TCommunicationIp::ChiffrerTrame(std::vector<std::uint8_t>& trame, const TypeReglageCryptage& reglage) {
  if (reglage.Mode != 2) return reglage.Mode == 1;
  // The digest covers the whole plain frame, its six header bytes included, and must be taken
  // before the frame is overwritten.
  return ChiffrerTrame(trame, reglage, crypto::Md5(std::span<const std::uint8_t>(trame)));
}

bool TCommunicationIp::ChiffrerTrame(std::vector<std::uint8_t>& trame, const TypeReglageCryptage& reglage,
                                     const crypto::TDigestMd5& empreinte) {
  if (reglage.Mode == 1) return true;
  if (reglage.Mode != 2) return false;
  // The cipher object is shared by connections with different keys and by both directions, so the
  // key is set before each use.
  DefinirCleCryptage(*Cryptage, reglage);
  return ChiffrerEnPlace(*Cryptage, trame, [&](std::uint8_t* sortie) { Cryptage->Chiffrer(sortie, empreinte); });
}

// Neither checks a mode nor touches the cipher's key text: the caller must already know that the
// setting is mode 2 and that the prepared key belongs to it.
bool TCommunicationIp::ChiffrerTrame(std::vector<std::uint8_t>& trame, const crypto::TDigestMd5& empreinte,
                                     TClassCryptageClientServeur::TAesPrepare& aes) {
  return ChiffrerEnPlace(*Cryptage, trame, [&](std::uint8_t* sortie) { Cryptage->Chiffrer(sortie, empreinte, aes); });
}

bool TCommunicationIp::DechiffrerTrame(std::span<const std::uint8_t> charge, const TypeReglageCryptage& reglage,
                                       std::vector<std::uint8_t>& interne) {
  if (reglage.Mode != 2) return false;
  DefinirCleCryptage(*Cryptage, reglage);
  return Cryptage->Dechiffrer(charge, interne);
}

// Two paths lead to the same message: an inflation remembered for an identical payload, or a fresh
// one done in two steps, the header first and then the data. Both go through lireEntete, so both
// obey the caller's limit.
bool TCommunicationIp::LireMessageCompresse(std::span<const std::uint8_t> charge, TMessageRecu& message,
                                            std::int32_t tailleMaximum) {
  auto lireEntete = [&](const std::uint8_t* entete) {
    const std::int32_t n = LirePetitBoutiste<std::int32_t>(entete + 11);
    // Checked before a byte of the data is inflated: a small frame may
    // announce megabytes. The limit is the connection's of the moment.
    if (entete[0] != 1 || n < 0 || n > kTailleMaximumTrame || n > tailleMaximum) return -1;
    // The message is filled in only after the checks, so a refused header leaves it untouched.
    message.Code = LirePetitBoutiste<std::int32_t>(entete + 2);
    message.Origine.Numero = LirePetitBoutiste<std::int32_t>(entete + 6);
    message.Origine.Genre = entete[10];
    return n;
  };
  // A remembered payload is still checked, since the limit may be lower now than when it was
  // stored.
  if (const std::vector<std::uint8_t>* connu = compression_->InflationConnue(charge)) {
    // Kept only once read whole to its exact end: the header, then the data
    // it announces.
    if (lireEntete(connu->data()) < 0) return false;
    message.Donnees.assign(connu->begin() + kTailleEnteteMessage, connu->end());
    return true;
  }
  std::uint8_t entete[kTailleEnteteMessage];
  if (!compression_->Commencer(charge, entete, sizeof entete)) return false;
  const std::int32_t n = lireEntete(entete);
  if (n < 0) return false;
  // The allocation is bounded here, n having passed both limits above.
  message.Donnees.resize(std::size_t(n));
  if (!compression_->Poursuivre(message.Donnees.data(), std::size_t(n)) || !compression_->Terminer()) return false;
  // Only small messages are remembered, which also bounds the stack copy at 15 + 256 = 271 bytes.
  // A message with 16 data bytes is stored as 31.
  if (n <= 256) {
    std::uint8_t entier[kTailleEnteteMessage + 256];
    std::memcpy(entier, entete, kTailleEnteteMessage);
    if (n > 0) std::memcpy(entier + kTailleEnteteMessage, message.Donnees.data(), std::size_t(n));
    compression_->MemoriserInflation(charge, std::span<const std::uint8_t>(entier, kTailleEnteteMessage + std::size_t(n)));
  }
  return true;
}

// Takes at most one frame. Each shortage of bytes goes back to the mark, so the next call starts
// again at the frame's first byte; each fault goes through `mauvaise`.
TLectureTrame TCommunicationIp::LireTrame(TBufferDynamique& buffer, const sockaddr_in& adresse,
                                          const TypeReglageCryptage& reception, TMessageRecu& message,
                                          std::int32_t tailleMaximum) {
  auto mauvaise = [&] {
    SignalerFaute(adresse);
    buffer.Vider();
    return TLectureTrame::Mauvaise;
  };
  try {
    buffer.Marquer();
    std::uint8_t entete[kTailleEnteteTrame];
    // The header is read in three steps so that a wrong marker or mode is a fault as soon as its
    // byte arrives, without waiting for the rest.
    if (!buffer.Lire(entete, 1)) {
      buffer.Restaurer();
      return TLectureTrame::Incomplete;
    }
    if (entete[0] != 1) return mauvaise();
    if (!buffer.Lire(entete + 1, 1)) {
      buffer.Restaurer();
      return TLectureTrame::Incomplete;
    }
    const std::uint8_t mode = entete[1];
    if (mode > 2) return mauvaise();
    // Plain frames on a ciphered connection are never read.
    if (mode != 2 && reception.Mode == 2) return mauvaise();
    if (!buffer.Lire(entete + 2, 4)) {
      buffer.Restaurer();
      return TLectureTrame::Incomplete;
    }
    const std::int32_t longueur = LirePetitBoutiste<std::int32_t>(entete + 2);
    if (longueur < 0 || longueur > kTailleMaximumTrame) return mauvaise();  // "Taille erronée !"
    if (buffer.Disponible() < std::size_t(longueur)) {
      // The six header bytes are given back too. If a header announces 100 and 60 payload bytes
      // are there, 66 bytes wait for the next read.
      buffer.Restaurer();
      return TLectureTrame::Incomplete;
    }
    // The body is read where it lies, and released once it has been used.
    const std::uint8_t* surPlace = buffer.LireSurPlace(static_cast<std::size_t>(longueur));
    const std::span<const std::uint8_t> charge(surPlace, surPlace ? static_cast<std::size_t>(longueur) : 0);
    std::span<const std::uint8_t> corps = charge;
    // Kept between frames, unless a large frame made it large.
    struct Rendre {
      std::vector<std::uint8_t>& v;
      ~Rendre() {
        // Runs on every way out of the block. Swapping with an empty vector gives the memory back,
        // which clear() would not do.
        if (v.capacity() > kInterneGarde) std::vector<std::uint8_t>().swap(v);
      }
    } rendre{interne_};
    if (mode == 2) {
      if (!DechiffrerTrame(charge, reception, interne_)) {
        // The length field has already marked where this frame ends, so only this frame is
        // released and the next one can still be read. The peer is not reported and the buffer is
        // not emptied.
        buffer.Valider();
        message = TMessageRecu{};
        return TLectureTrame::Ignoree;
      }
      // The plain text must be one whole mode-1 frame.
      if (interne_.size() < std::size_t(kTailleEnteteTrame) || interne_[0] != 1 || interne_[1] > 1 ||
          LirePetitBoutiste<std::int32_t>(interne_.data() + 2) != std::int32_t(interne_.size() - kTailleEnteteTrame))
        return mauvaise();
      // A 46-byte plain text gets this far only if its own length field says 40. The span points
      // into interne_, which must stay unchanged until the message has been inflated.
      corps = std::span<const std::uint8_t>(interne_).subspan(kTailleEnteteTrame);
    }
    if (!LireMessageCompresse(corps, message, tailleMaximum)) return mauvaise();
    // Released only now, because a plain frame's body was read directly from the buffer's block;
    // the message owns its own copy of the data.
    buffer.Valider();
    return TLectureTrame::Message;
  } catch (const std::exception&) {
    // An exception while reading, a failed allocation included, is handled as a fault of the
    // frame.
    return mauvaise();
  }
}

void TCommunicationIp::LireMessages(TBufferDynamique& buffer, const sockaddr_in& adresse,
                                    const TypeReglageCryptage& reception) {
  // The setting is copied from the caller's reference on each round, with the default size limit
  // and no limit on the share of work.
  LireMessages(buffer, adresse, [&reception](TEtatReception& etat) {
    etat.Reglage = reception;
    return true;
  });
}

TBilanLecture TCommunicationIp::LireMessages(TBufferDynamique& buffer, const sockaddr_in& adresse,
                                             const TEtatCourant& etatCourant, const TPartLecture& part) {
  // The buffer outlives a handler that removes the connection owning it.
  buffer.Referencer();
  TBilanLecture bilan;
  std::size_t octets = 0;
  std::int32_t messages = 0;
  TEtatReception etat;
  // Both conditions are asked again each round because the previous handler may have stopped the
  // communication or removed the connection. The state is one object reused across rounds, so a
  // field the source does not write keeps its earlier value.
  while (Actif && etatCourant(etat)) {
    // The share is tested before a frame is read, so the last one may overrun it: with Octets at
    // 100, two messages of 60 are both handled and the third waits. Reste tells only that bytes
    // remain, which may be a partial frame.
    if (octets >= part.Octets || messages >= part.Messages) {
      bilan.Reste = !buffer.EstVide();
      break;
    }
    TMessageRecu message;
    const std::size_t avant = buffer.Disponible();
    const TLectureTrame lecture = LireTrame(buffer, adresse, etat.Reglage, message, etat.TailleMaximum);
    if (lecture == TLectureTrame::Incomplete || lecture == TLectureTrame::Mauvaise) break;
    if (lecture == TLectureTrame::Ignoree) {
      // The drop in available bytes is the whole frame, header included.
      const std::size_t n = avant - buffer.Disponible();
      bilan.TramesIgnorees += 1;
      bilan.OctetsIgnores += n;
      octets += n;  // deciphering them was work too
      continue;
    }
    octets += message.Donnees.size();
    // Empty messages add nothing to the byte count, so this count is what bounds a run of them.
    messages += 1;
    if (!TraiterOrdreReseau(adresse, message.Origine, std::int32_t(message.Donnees.size()), message.Donnees.data(),
                            message.Code))
      break;
  }
  // This may be the last reference, so the buffer must not be touched after it.
  buffer.Liberer();
  return bilan;
}

// Faults found here concern one message whose frame was read whole: the peer is reported, but true
// is returned so that the following frames are still read.
bool TCommunicationIp::TraiterOrdreReseau(const sockaddr_in& adresse, const TypeInfosEchange& origine,
                                          std::int32_t taille, const std::uint8_t* donnees, std::int32_t code) {
  // Code 0 needs no record in the table. It is accepted empty and does nothing; with data it is
  // reported.
  if (code == 0) {
    if (taille != 0) SignalerFaute(adresse);
    return true;
  }
  const auto infos = InfosMessage(code);
  if (!infos) {
    SignalerFaute(adresse);
    return true;
  }
  if (TTraceSimple::Ecrit(TraceReseau(), 9))
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x, #%d).TraiterOrdreReseau (Ordre : %s(%x)) !",
                               {reinterpret_cast<std::uintptr_t>(this), origine.Numero, infos->Nom.Chaine(), code},
                               9);
  // Both bounds are inclusive: a code registered with 16 and 16 refuses 15 and 17. The sign is
  // tested first, since -1 cast to unsigned would be a huge size.
  if (taille < 0 || std::uint32_t(taille) < infos->Minimum || std::uint32_t(taille) > infos->Maximum) {
    SignalerFaute(adresse);
    return true;
  }
  return ExecuterMessage(*infos, adresse, origine, taille, donnees);
}

bool TCommunicationIp::ExecuterMessage(const TypeInfosMessage& infos, const sockaddr_in& adresse,
                                       const TypeInfosEchange& origine, std::int32_t taille,
                                       const std::uint8_t* donnees) {
  // A code registered without a handler counts as handled.
  if (!infos.Traiter) return true;
  TracerMessageProtocole(infos, adresse, origine.Numero, 0);
  try {
    // Only Exception and its subclasses are caught; another type leaves this method and the
    // reading loop.
    return infos.Traiter(infos.Proprietaire, adresse, origine, taille, donnees, infos.Code);
  } catch (const Exception& e) {
    // The handler's fault is its message's alone: the frames already received
    // are still read.
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x).ExecuterMessage (Ordre : %s) : %s",
                               {reinterpret_cast<std::uintptr_t>(this), infos.Nom.Chaine(), String(e.what())}, 1);
    return true;
  }
}

void TCommunicationIp::SignalerFaute(const sockaddr_in& adresse) {
  // Without a blacklist the report is skipped, while the caller's handling of the fault stays the
  // same.
  if (BlackListe) BlackListe->Signaler(CategorieEchangeDonnees(), TexteAdresse(adresse), true);
}

void TCommunicationIp::EnvoyerDeconnexion(const TypeInfosEchange& destinataire, TypeModeDeconnexionApplicatif cause,
                                          TDateTime parametre) {
  TypeDeconnexion d;
  d.Cause = cause;
  d.Parametre = parametre;
  EnvoyerOrdre(destinataire, CM_DECONNEXION, sizeof d, &d);
}

void TCommunicationIp::EnvoyerRequete(const TypeInfosEchange& destinataire, std::uint32_t requete,
                                      std::uint32_t valeur, std::span<const std::uint8_t> parametre) {
  // The fixed part is 2 + 4 + 4 + 1 + 4 + 4 = 19 bytes, and the zero fill supplies the first two.
  // With 5 parameter bytes the block is 24 long and offset 15 holds 5. The addressee appears here
  // and again in the message header.
  std::vector<std::uint8_t> d(19 + parametre.size(), 0);
  EcrirePetitBoutiste<std::uint32_t>(d.data() + 2, requete);
  EcrirePetitBoutiste<std::int32_t>(d.data() + 6, destinataire.Numero);
  d[10] = destinataire.Genre;
  EcrirePetitBoutiste<std::uint32_t>(d.data() + 11, valeur);
  EcrirePetitBoutiste<std::uint32_t>(d.data() + 15, std::uint32_t(parametre.size()));
  if (!parametre.empty()) std::memcpy(d.data() + 19, parametre.data(), parametre.size());
  if (TTraceSimple::Ecrit(TraceReseau(), 9))
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x, id cnx #).EnvoyerRequete (Requete : %x)",
                               {reinterpret_cast<std::uintptr_t>(this), requete}, 9);
  EnvoyerOrdre(destinataire, CM_ENVOYER_REQUETE, std::int32_t(d.size()), d.data());
}

void TCommunicationIp::EnvoyerOrdreReseau(const TypeInfosEchange& destinataire, const String& nomOrdre,
                                          std::span<const std::uint8_t> ordre) {
  // The fixed part is 2 + 4 + 1 + 129 + 4 = 140 bytes: the name with its length byte fills offsets
  // 7 to 135, and the order's size starts at 136.
  std::vector<std::uint8_t> d(140 + ordre.size(), 0);
  EcrirePetitBoutiste<std::int32_t>(d.data() + 2, destinataire.Numero);
  d[6] = destinataire.Genre;
  TypeNomOrdreReseau nom;
  nom = nomOrdre;
  std::memcpy(d.data() + 7, &nom, sizeof nom);
  EcrirePetitBoutiste<std::uint32_t>(d.data() + 136, std::uint32_t(ordre.size()));
  if (!ordre.empty()) std::memcpy(d.data() + 140, ordre.data(), ordre.size());
  if (TTraceSimple::Ecrit(TraceReseau(), 9))
    TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x, #%d).EnvoyerOrdreReseau (OrdreReseau : %s)",
                               {reinterpret_cast<std::uintptr_t>(this), destinataire.Numero, nom.Chaine()}, 9);
  EnvoyerOrdre(destinataire, CM_ENVOYER_OrdreReseau, std::int32_t(d.size()), d.data());
}

void TCommunicationIp::DemanderHost(const TypeInfosEchange& destinataire) { EnvoyerOrdre(destinataire, CM_DEMANDER_HOST); }

void TCommunicationIp::EnvoyerHostClient(const TypeInfosEchange& destinataire) {
  TypeEnvoiHostClient host{};
  // Without a routine the zeroed structure is sent as it is.
  if (RemplirHostClient) RemplirHostClient.Routine(RemplirHostClient.Donnee, host);
  EnvoyerOrdre(destinataire, CM_ENVOYER_HOST, sizeof host, &host);
}

void TCommunicationIp::EnvoyerHostServeur(const TypeInfosEchange& destinataire) {
  TypeEnvoiHostServeur host{};
  if (RemplirHostServeur) RemplirHostServeur.Routine(RemplirHostServeur.Donnee, host);
  // Set after the routine, so the local host name replaces whatever the routine put there; it is
  // cut to the field's 31 characters.
  host.NomHote = std::string_view(NomHoteLocal()).substr(0, 31);
  EnvoyerOrdre(destinataire, CM_ENVOYER_HOST, sizeof host, &host);
}

void TCommunicationIp::SignalerHostClient(std::int32_t numero, const TypeEnvoiHostClient& host) {
  if (SurReceptionHostClient) SurReceptionHostClient.Routine(SurReceptionHostClient.Donnee, numero, host);
}

// With no routine attached the server is accepted.
bool TCommunicationIp::SignalerHostServeur(std::int32_t numero, const TypeEnvoiHostServeur& host) {
  return SurReceptionHostServeur ? SurReceptionHostServeur.Routine(SurReceptionHostServeur.Donnee, numero, host) : true;
}

// With no routine attached the request is granted; a routine can refuse it by returning false.
bool TCommunicationIp::DemandeCreationInfosDistant(const sockaddr_in& adresse) {
  return SurDemandeCreationInfosDistant
             ? SurDemandeCreationInfosDistant.Routine(SurDemandeCreationInfosDistant.Donnee, adresse)
             : true;
}

void TCommunicationIp::SignalerPerteDistant(std::int32_t numero, std::int32_t identPartenaire) {
  if (SurPerteDistant) SurPerteDistant.Routine(SurPerteDistant.Donnee, numero, identPartenaire);
}

// False also means "already active", so it does not prove that the communication is stopped. The
// request event may veto the start, and SurActivation fires only after a successful one.
bool TCommunicationIp::Activer() {
  if (Actif) return false;
  const auto moi = reinterpret_cast<std::uintptr_t>(this);
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x-%s).Activer () --->", {moi, NomProtocole()}, 1);
  TTraceSimple::Indenter(TraceReseau());
  if (!SurRequeteActivation || SurRequeteActivation.Routine(SurRequeteActivation.Donnee, this))
    Actif = ActiverCommunication();
  if (Actif && SurActivation) SurActivation.Routine(SurActivation.Donnee, this);
  TTraceSimple::Desindenter(TraceReseau());
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x-%s).Activer () <---", {moi, NomProtocole()}, 1);
  return Actif;
}

// Mirrors Activer: false when there was nothing to stop, when the request event refused, or when
// DesactiverCommunication failed. With `force` the request event is not even called.
bool TCommunicationIp::Desactiver(TypeModeDeconnexionApplicatif cause, bool force) {
  if (!Actif) return false;
  const auto moi = reinterpret_cast<std::uintptr_t>(this);
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x-%s).Desactiver () --->", {moi, NomProtocole()}, 1);
  if (force || !SurRequeteDesactivation || SurRequeteDesactivation.Routine(SurRequeteDesactivation.Donnee, this))
    Actif = !DesactiverCommunication(cause);
  // Fired once Actif is false, so a routine that looks at the object sees it already stopped.
  if (!Actif && SurDesactivation) SurDesactivation.Routine(SurDesactivation.Donnee, this);
  TTraceSimple::TracerFormat(TraceReseau(), "TCommunicationIp(%x-%s).Desactiver () <---", {moi, NomProtocole()}, 1);
  return !Actif;
}
