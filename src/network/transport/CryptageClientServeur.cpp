/*
 * Wraps plain bytes into a self-checking block, unwraps such blocks, and builds the key texts and
 * requests of the identification exchange. A caller sets Cle, Genre and Sens, gives the input with
 * DefinirEntree, sizes a buffer from TailleSortie, then calls Executer; the vector forms do these
 * steps themselves. AES set-ups are found by key text in a table fronted by a one-entry shortcut,
 * so Cle may change between calls.
 */
#include "network/transport/CryptageClientServeur.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "network/transport/ReglagesBaseUtilisateurs.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/PetitBoutiste.h"

VR_CLASSE_IMPL(TClassCryptageClientServeur)

namespace {

std::mt19937& Aleatoire() {
  thread_local std::mt19937 generateur{std::random_device{}()};
  return generateur;
}

// The remainder of n is dropped before 24 + 16 is added, so the tail is never empty: n = 20 gives
// 56 (body 32, tail 12) and n = 16 also gives 56 (tail 16).
std::int32_t LongueurBloc(std::int32_t n) { return n - n % 16 + kCroissanceChiffrement; }

// The tail bytes of a block are padding that no peer reads: a generator of
// a few instructions per draw serves them (every frame to every connection
// draws them), seeded from the system's entropy.
std::uint64_t TirageQueue() {
  thread_local std::uint64_t etat = (std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
  // splitmix64
  std::uint64_t z = (etat += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Each byte of the word taken modulo 255 (255 becomes 0, the rest stay),
// eight at once: a byte is 255 exactly when its complement is zero.
std::uint64_t OctetsMoinsDe255(std::uint64_t mot) {
  constexpr std::uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t k80 = 0x8080808080808080ull;
  const std::uint64_t complement = ~mot;
  // Adding 7F to the low seven bits sets the top bit unless they are zero, and cannot carry into
  // the next byte (7F + 7F = FE). A byte FF has complement 00 and sum 7F, top bit clear; a byte 80
  // has complement 7F and sum FE, top bit set.
  const std::uint64_t nonNuls = (((complement & k7F) + k7F) | complement) & k80;
  const std::uint64_t pleins = ((~nonNuls & k80) >> 7) * 0xFF;
  return mot & ~pleins;
}

}  // namespace

std::size_t TClassCryptageClientServeur::THachageCle::operator()(const String& cle) const {
  // The length enters the seed because the last partial word is filled up with zeros: texts
  // differing only by trailing zero bytes could otherwise mix the same words.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ cle.size();
  const char* p = cle.data();
  std::size_t reste = cle.size();
  for (; reste >= 8; p += 8, reste -= 8) {
    std::uint64_t mot;
    std::memcpy(&mot, p, 8);
    h = (h ^ mot) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t fin = 0;
  std::memcpy(&fin, p, reste);
  h = (h ^ fin) * 0xC4CEB9FE1A85EC53ull;
  return std::size_t(h ^ (h >> 29));
}

TClassCryptageClientServeur::TAesPrepare& TClassCryptageClientServeur::PreparerAes() {
  // dernier_ is tested first: dernierCle_ may be read only while dernier_ is non-null, since
  // clearing the table resets dernier_ alone.
  if (dernier_ && Cle == *dernierCle_) return *dernier_;
  auto it = aesParCle_.find(Cle);
  if (it != aesParCle_.end()) {
    dernierCle_ = &it->first;
    dernier_ = it->second.get();
    return *dernier_;
  }
  // A full table is emptied whole, not entry by entry. References returned by earlier calls may
  // end here, unless a shared_ptr still holds their set-up.
  if (aesParCle_.size() >= kClesGardees) {
    dernier_ = nullptr;
    aesParCle_.clear();
  }
  auto prepare = std::make_shared<TAesPrepare>(Cle);
  const auto place = aesParCle_.emplace(Cle, std::move(prepare)).first;
  dernierCle_ = &place->first;
  dernier_ = place->second.get();
  return *dernier_;
}

namespace {
crypto::TAesCtrFixe FlotDeLaCle(const String& texte) {
  const crypto::TCleAes128 cle = crypto::Md5(std::string_view(texte));
  const std::vector<std::uint8_t> zero(16, 0);
  const auto bloc = crypto::Aes128Ecb(cle, zero, true);
  std::array<std::uint8_t, 16> compteur;
  std::copy(bloc.begin(), bloc.end(), compteur.begin());
  return crypto::TAesCtrFixe(cle, compteur);
}
}  // namespace

TClassCryptageClientServeur::TAesPrepare::TAesPrepare(const String& cle) : Flot(FlotDeLaCle(cle)) {}

void TypeReglageCryptage::DefinirCle(const String& cle) {
  // A longer key text is cut to the 66 bytes of Cle. The zero fill before the copy leaves nothing
  // of a longer previous key behind.
  LongueurCle = std::uint8_t(std::min(cle.size(), sizeof Cle));
  std::memset(Cle, 0, sizeof Cle);
  std::memcpy(Cle, cle.data(), LongueurCle);
}

// Only the pointer is kept, so the bytes must stay in place until Executer has run. A negative
// length counts as empty.
void TClassCryptageClientServeur::DefinirEntree(const std::uint8_t* octets, std::int32_t longueur) {
  entree_ = octets;
  longueurEntree_ = std::max(longueur, 0);
}

std::int32_t TClassCryptageClientServeur::TailleSortie() const {
  if (Sens == 0) return LongueurBloc(longueurEntree_);
  // Even an empty input makes a block of 40 bytes; this test also ensures that both header
  // integers can be read. With T = 56 the body has 32 bytes, so n = 32 passes and n = 33 gives -1.
  if (longueurEntree_ < kCroissanceChiffrement) return -1;
  const std::int32_t t = LirePetitBoutiste<std::int32_t>(entree_ + 16);
  const std::int32_t n = LirePetitBoutiste<std::int32_t>(entree_ + 20);
  if (t != longueurEntree_ || n < 0 || n > t - kTailleEnteteBlocCryptage) return -1;
  return n;
}

bool TClassCryptageClientServeur::Executer(std::uint8_t* sortie) {
  if (Sens == 0) {
    Chiffrer(sortie);
    return true;
  }
  return Dechiffrer(sortie);
}

void TClassCryptageClientServeur::Chiffrer(std::uint8_t* sortie) {
  Chiffrer(sortie, crypto::Md5(std::span<const std::uint8_t>(entree_, std::size_t(longueurEntree_))));
}

std::shared_ptr<TClassCryptageClientServeur::TAesPrepare> TClassCryptageClientServeur::AesDeLaCle() {
  PreparerAes();
  // PreparerAes has just left dernierCle_ on a key of the table, so the search cannot miss.
  return aesParCle_.find(*dernierCle_)->second;
}

void TClassCryptageClientServeur::Chiffrer(std::uint8_t* sortie, const crypto::TDigestMd5& digest) {
  ChiffrerAvec(sortie, digest, Genre == Genre_Cryptage_AES ? &PreparerAes() : nullptr);
}

void TClassCryptageClientServeur::Chiffrer(std::uint8_t* sortie, const crypto::TDigestMd5& digest, TAesPrepare& aes) {
  ChiffrerAvec(sortie, digest, Genre == Genre_Cryptage_AES ? &aes : nullptr);
}

void TClassCryptageClientServeur::ChiffrerAvec(std::uint8_t* sortie, const crypto::TDigestMd5& digest,
                                               TAesPrepare* aes) {
  const std::int32_t n = longueurEntree_;
  const std::int32_t t = LongueurBloc(n);
  const std::size_t corps = std::size_t(t - kTailleEnteteBlocCryptage);
  // One draw of 64 bits per 8 tail bytes (1 to 16 of them), each from 0 to 254.
  const std::size_t longueurQueue = corps - std::size_t(n);
  std::uint8_t queue[16];
  // Whole 8-byte words are stored even when fewer bytes are wanted: a tail of 12 takes two draws,
  // fills the 16 bytes of queue and uses 12.
  for (std::size_t i = 0; i < longueurQueue; i += 8) {
    const std::uint64_t tirage = OctetsMoinsDe255(TirageQueue());
    std::memcpy(queue + i, &tirage, 8);
  }
  // The input moves first, whole: the output may lie over it.
  std::uint8_t* corpsSortie = sortie + kTailleEnteteBlocCryptage;
  if (n > 0) std::memmove(corpsSortie, entree_, std::size_t(n));
  std::memcpy(corpsSortie + n, queue, longueurQueue);
  std::memcpy(sortie, digest.data(), 16);
  EcrirePetitBoutiste<std::int32_t>(sortie + 16, t);
  EcrirePetitBoutiste<std::int32_t>(sortie + 20, n);
  // The keystream covers the plain bytes and the tail but not the header, whose lengths must be
  // readable before deciphering.
  if (aes) aes->Flot.Appliquer(std::span<const std::uint8_t>(corpsSortie, corps), corpsSortie);
}

// A malformed block answers false with the output untouched, but a digest mismatch is known only
// after `sortie` has been overwritten. Sens must be non-zero here, as Executer ensures, for
// TailleSortie to read the header.
bool TClassCryptageClientServeur::Dechiffrer(std::uint8_t* sortie) {
  const std::int32_t n = TailleSortie();
  if (n < 0) return false;
  // Kept aside: the output may lie over the block. Only the plain bytes are
  // deciphered; the tail is padding that nothing reads.
  std::array<std::uint8_t, 16> attendu;
  std::memcpy(attendu.data(), entree_, 16);
  if (n > 0) std::memmove(sortie, entree_ + kTailleEnteteBlocCryptage, std::size_t(n));
  // Counter mode applies the same keystream in both directions, so Appliquer deciphers too and can
  // stop at n. For the other Genre the moved bytes are already plain, and the digest is still
  // checked.
  if (Genre == Genre_Cryptage_AES)
    PreparerAes().Flot.Appliquer(std::span<const std::uint8_t>(sortie, std::size_t(n)), sortie);
  const auto digest = crypto::Md5(std::span<const std::uint8_t>(sortie, std::size_t(n)));
  return digest == attendu;
}

std::vector<std::uint8_t> TClassCryptageClientServeur::Chiffrer(std::span<const std::uint8_t> clair) {
  Sens = 0;
  DefinirEntree(clair.data(), std::int32_t(clair.size()));
  std::vector<std::uint8_t> bloc(static_cast<std::size_t>(TailleSortie()));
  Executer(bloc.data());
  return bloc;
}

// `bloc` must not lie inside `clair`, which is cleared and resized before the body is read. A
// malformed block leaves `clair` empty; a digest mismatch leaves the n deciphered bytes in it, so
// test the answer before using them.
bool TClassCryptageClientServeur::Dechiffrer(std::span<const std::uint8_t> bloc, std::vector<std::uint8_t>& clair) {
  Sens = 1;
  DefinirEntree(bloc.data(), std::int32_t(std::min<std::size_t>(bloc.size(), INT32_MAX)));
  const std::int32_t n = TailleSortie();
  clair.clear();
  if (n < 0) return false;
  if (Genre != Genre_Cryptage_AES) {
    clair.resize(std::size_t(n));
    return Executer(clair.data());
  }
  clair.resize(std::size_t(n));
  PreparerAes().Flot.Appliquer(bloc.subspan(kTailleEnteteBlocCryptage, std::size_t(n)), clair.data());
  const auto digest = crypto::Md5(std::span<const std::uint8_t>(clair.data(), clair.size()));
  return std::memcmp(digest.data(), bloc.data(), 16) == 0;
}

std::array<std::uint8_t, 32> PlacerOctets(const std::array<std::uint8_t, 16>& octets,
                                          const std::array<std::uint8_t, 16>& positions) {
  std::array<std::uint8_t, 32> sortie;
  std::uniform_int_distribution<int> octet(0, 255);
  for (auto& o : sortie) o = std::uint8_t(octet(Aleatoire()));
  // The mask drops the random high bits: A5 gives position 5. Positions must be distinct, or a
  // later byte replaces an earlier one.
  for (std::size_t i = 0; i < 16; ++i) sortie[positions[i] & 0x1F] = octets[i];
  return sortie;
}

TPositionsDefi TirerPositionsDefi() {
  TPositionsDefi positions;
  bool pris[32] = {};
  std::uniform_int_distribution<int> haut(0, 7);
  for (int i = 0; i < 16; ++i) {
    // The k-th position not yet taken, k drawn among those left.
    int k = std::uniform_int_distribution<int>(0, 31 - i)(Aleatoire());
    int p = 0;
    for (;; ++p) {
      if (pris[p]) continue;
      if (k-- == 0) break;
    }
    pris[p] = true;
    positions[std::size_t(i)] = std::uint8_t(p | (haut(Aleatoire()) << 5));
  }
  return positions;
}

namespace {
String Morceau(const String& texte, std::size_t taille) { return texte.substr(0, taille); }
}  // namespace

String CleIdentification(const String& code, const String& nom) {
  const char separateur = ReglagesBaseUtilisateurs().SeparateurCleIdentification;
  // If the separator were '|', code AB12 and name marie would give AB1|marie|; a short piece is
  // not padded.
  return Morceau(code, 3) + separateur + Morceau(nom, 30) + separateur;
}

String CleAuthentification(const String& code, const String& texte1, const String& texte2, const String& texte3) {
  const char separateur = ReglagesBaseUtilisateurs().SeparateurCleIdentification;
  return Morceau(code, 3) + separateur + Morceau(texte1, 30) + separateur + Morceau(texte2, 30) +
         separateur + Morceau(texte3, 30) + separateur;
}

std::vector<std::uint8_t> ConstruireDemandeIdentification(const TPositionsDefi& positions, const String& code,
                                                          const String& nom) {
  TClassCryptageClientServeur c(Genre_Cryptage_AES);
  c.Cle = CleIdentification(code, nom);
  return c.Chiffrer(positions);
}

std::vector<std::uint8_t> ConstruireDemandeAuthentification(const std::array<std::uint8_t, 32>& melange,
                                                            const String& code, const String& texte1,
                                                            const String& texte2, const String& texte3,
                                                            std::array<std::uint8_t, 16>& aleatoire) {
  std::uniform_int_distribution<int> octet(0, 255);
  for (auto& o : aleatoire) o = std::uint8_t(octet(Aleatoire()));
  // The 32 mixed bytes then the 16 drawn ones: 48 in, hence a block of 48 + 40 = 88.
  std::array<std::uint8_t, 48> bloc;
  std::copy(melange.begin(), melange.end(), bloc.begin());
  std::copy(aleatoire.begin(), aleatoire.end(), bloc.begin() + 32);
  TClassCryptageClientServeur c(Genre_Cryptage_AES);
  c.Cle = CleAuthentification(code, texte1, texte2, texte3);
  return c.Chiffrer(bloc);
}
