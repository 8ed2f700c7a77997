#pragma once
// The self-checking cipher block of ciphered frames and of the identification
// exchange: the MD5 digest of the plain bytes, the block and plain lengths,
// then the body enciphered with AES-128 in counter mode. Peers must read each
// other's blocks, so the byte form is fixed:
//   key = MD5 of the key text's bytes;
//   first counter = AES-128-ECB of 16 zero bytes under that key, afresh for
//   every block; the counter grows as a 128-bit big-endian number.
//
//   offset 0   16 bytes  MD5 of the plain data
//   offset 16  int32     total block length T = n - n mod 16 + 40
//   offset 20  int32     plain length n
//   offset 24  T - 24    enciphered body: the plain bytes, then random tail bytes
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "kernel/objects/Objet.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Chaine.h"

enum TypeGenreCryptage : std::uint8_t { Genre_Cryptage_Aucun, Genre_Cryptage_AES };

inline constexpr std::int32_t kTailleEnteteBlocCryptage = 24;
// The most a block is longer than its input: the header and 16 bytes of tail.
inline constexpr std::int32_t kCroissanceChiffrement = kTailleEnteteBlocCryptage + 16;

// One direction of a connection: mode 1 plain, 2 ciphered, and the key text
// (a length byte then up to 67 characters; the session puts at most 60).
struct TypeReglageCryptage {
  std::uint8_t Mode = 1;
  std::uint8_t LongueurCle = 0;
  char Cle[66] = {};

  String TexteCle() const { return String(Cle, std::min<std::size_t>(LongueurCle, sizeof Cle)); }
  void DefinirCle(const String& cle);
  void Reinitialiser() { *this = TypeReglageCryptage{}; }
};
static_assert(sizeof(TypeReglageCryptage) == 68);

class TClassCryptageClientServeur : public TObject {
  VR_CLASSE(TClassCryptageClientServeur, TObject)
  explicit TClassCryptageClientServeur(TypeGenreCryptage genre = Genre_Cryptage_AES) : Genre(genre) {}

  String Cle;
  TypeGenreCryptage Genre = Genre_Cryptage_AES;
  std::uint8_t Sens = 0;  // 0 encipher, 1 decipher

  void DefinirEntree(const std::uint8_t* octets, std::int32_t longueur);
  // Enciphering: the block length T for the input. Deciphering: the plain
  // length n the block announces, or -1 when the block is malformed (its T is
  // not its length, n is negative or beyond T - 24), checked before any
  // buffer is sized from it.
  std::int32_t TailleSortie() const;
  // Runs in the direction of Sens into a buffer of TailleSortie() bytes;
  // deciphering answers whether the digest matches. Either way the output
  // may overlap the input: a frame is ciphered where it lies.
  bool Executer(std::uint8_t* sortie);
  // Enciphering with the input's digest already known: a frame sent to many
  // connections, each under its own key, has one digest.
  void Chiffrer(std::uint8_t* sortie, const crypto::TDigestMd5& empreinte);

  // The AES set-up of a key text: every block of a key starts from the same
  // counter, so the set-up of each key in use, with the head of its
  // keystream, is kept rather than made again for every frame.
  struct TAesPrepare {
    explicit TAesPrepare(const String& cle);
    crypto::TAesCtrFixe Flot;
  };
  // The set-up of `Cle`, which a caller ciphering under many keys (a server's
  // connections) may keep and hand back with each frame: it stays valid
  // while held, whatever the table of keys drops.
  std::shared_ptr<TAesPrepare> AesDeLaCle();
  // Chiffrer with the set-up of the key given (AES only).
  void Chiffrer(std::uint8_t* sortie, const crypto::TDigestMd5& empreinte, TAesPrepare& aes);

  // Convenience over the three calls above.
  std::vector<std::uint8_t> Chiffrer(std::span<const std::uint8_t> clair);
  bool Dechiffrer(std::span<const std::uint8_t> bloc, std::vector<std::uint8_t>& clair);

 private:
  void Chiffrer(std::uint8_t* sortie);
  // AES under `aes`, or the plain copy of the other kind when it is null.
  void ChiffrerAvec(std::uint8_t* sortie, const crypto::TDigestMd5& empreinte, TAesPrepare* aes);
  bool Dechiffrer(std::uint8_t* sortie);

  // The set-ups of the keys in use (a server ciphers for all its
  // connections, each with its own key), at most kClesGardees of them.
  static constexpr std::size_t kClesGardees = 1024;
  TAesPrepare& PreparerAes();
  // Key texts are some fifty bytes that differ anywhere: a hash that takes
  // them eight bytes at a time. Not declared noexcept, so that the table
  // keeps each key's hash and compares texts only on equal hashes.
  struct THachageCle {
    std::size_t operator()(const String& cle) const;
  };
  std::unordered_map<String, std::shared_ptr<TAesPrepare>, THachageCle> aesParCle_;
  // The last key's set-up: a client ciphers with one key per direction, a
  // server answers the connection it reads. Both point into the table.
  const String* dernierCle_ = nullptr;
  TAesPrepare* dernier_ = nullptr;

  const std::uint8_t* entree_ = nullptr;
  std::int32_t longueurEntree_ = 0;
};

// 32 random bytes, with byte i of `octets` at the position the low 5 bits of
// `positions[i]` give.
std::array<std::uint8_t, 32> PlacerOctets(const std::array<std::uint8_t, 16>& octets,
                                          const std::array<std::uint8_t, 16>& positions);

// The identification exchange that precedes ciphered frames. The client draws
// 16 distinct positions among 0..31 (each stored with random high bits) and
// sends them enciphered under a key made of its code and login; later it
// sends a 32-byte block holding its secret at those positions, followed by 16
// random bytes, enciphered under a key made of its code and three more texts.
using TPositionsDefi = std::array<std::uint8_t, 16>;
TPositionsDefi TirerPositionsDefi();
// Key texts: the pieces cut to their sizes (code 3, texts 30), each followed
// by the separator of the settings (ReglagesBaseUtilisateurs), which no piece
// may hold.
String CleIdentification(const String& code, const String& nom);
String CleAuthentification(const String& code, const String& texte1, const String& texte2, const String& texte3);
// The 56-byte identification block.
std::vector<std::uint8_t> ConstruireDemandeIdentification(const TPositionsDefi& positions, const String& code,
                                                          const String& nom);
// The 88-byte authentication block; `aleatoire` receives the 16 random bytes
// drawn for it, which the answer must echo.
std::vector<std::uint8_t> ConstruireDemandeAuthentification(const std::array<std::uint8_t, 32>& melange,
                                                            const String& code, const String& texte1,
                                                            const String& texte2, const String& texte3,
                                                            std::array<std::uint8_t, 16>& aleatoire);
