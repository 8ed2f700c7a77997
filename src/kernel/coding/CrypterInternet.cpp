/*
 * Converts between bytes and hexadecimal, and codes texts for keeping outside the program.
 * Emballer puts an MD5 digest and a length before the enciphered text; CrypterInternet then runs
 * the result through 100 rounds, each enciphering under one key of a chain and deciphering under
 * the next. Decoding walks the chain backwards, and Deballer accepts the result only if the digest
 * agrees.
 */
#include "kernel/coding/CrypterInternet.h"

#include <array>

#include "kernel/coding/ReglagesCodage.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr char kChiffres[] = "0123456789ABCDEF";
constexpr int kTours = 100;

int ValeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// MD5 answers 16 bytes whatever the length of the key text, which is exactly an AES-128 key.
crypto::TCleAes128 CleAes(const String& cle) { return crypto::Md5(cle); }

std::span<const std::uint8_t> Octets(const String& t) {
  return {reinterpret_cast<const std::uint8_t*>(t.data()), t.size()};
}

// E(k): 16-character blocks, the last one padded with "0", each written as 32 digits.
String ChiffrerTexte(const String& texte, const String& cle) {
  String blocs = texte;
  if (blocs.size() % 16 != 0) blocs.append(16 - blocs.size() % 16, '0');
  const auto chiffre = crypto::Aes128Ecb(CleAes(cle), Octets(blocs), true);
  return ChaineEnHexa(String(chiffre.begin(), chiffre.end()));
}

// D(k): each group of 32 digits back to 16 characters.
String DechiffrerTexte(const String& texte, const String& cle) {
  if (texte.size() % 32 != 0) return String();
  const String blocs = HexaEnChaine(texte);
  const auto clair = crypto::Aes128Ecb(CleAes(cle), Octets(blocs), false);
  return String(clair.begin(), clair.end());
}

// k0 is the key setting; each next key is the digest of the previous one
// followed by the character of the round's number, then the key setting.
std::array<String, kTours + 1> Cles(const String& cle) {
  std::array<String, kTours + 1> cles;
  cles[0] = cle;
  // The round number enters as a single character of that code, not as digits. Each derived key
  // has the 32 digest digits followed by the key setting; changing this order makes existing coded
  // texts unreadable.
  for (int r = 1; r <= kTours; ++r) cles[std::size_t(r)] = Md5EnHexa(cles[std::size_t(r - 1)] + char(r)) + cle;
  return cles;
}

}  // namespace

String OctetEnHexa(std::uint8_t octet) { return {kChiffres[octet >> 4], kChiffres[octet & 15]}; }

String ChaineEnHexa(const String& texte) {
  String r;
  r.reserve(texte.size() * 2);
  for (char c : texte) r += OctetEnHexa(std::uint8_t(c));
  return r;
}

String HexaEnChaine(const String& texte) {
  String r;
  r.reserve(texte.size() / 2);
  for (std::size_t i = 0; i + 1 < texte.size(); i += 2) {
    const int h = ValeurHexa(texte[i]);
    const int l = ValeurHexa(texte[i + 1]);
    if (h < 0 || l < 0) throw EConvertError("'" + texte.substr(i, 2) + "' n'est pas une valeur hexadécimale correcte"_cp);
    r += char(h * 16 + l);
  }
  return r;
}

std::uint64_t HexaEnEntier(const String& texte) {
  std::uint64_t v = 0;
  for (char c : texte) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      throw EConvertError("'" + texte + "' n'est pas une valeur hexadécimale correcte"_cp);
    v = v * 16 + std::uint64_t(ValeurHexa(c));
  }
  return v;
}

bool EstHexa(const String& texte) {
  if (texte.size() % 2 != 0) return false;
  for (char c : texte)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

String Md5EnHexa(const String& texte) {
  const auto d = crypto::Md5(texte);
  return ChaineEnHexa(String(d.begin(), d.end()));
}

String Emballer(const String& texte, const String& cle) {
  String longueur = IntToStr(std::int64_t(texte.size()));
  // Ten digits keep the layout fixed: digest at 0 to 31, length at 32 to 41, blocks from 42. A
  // 5-character text gets "0000000005".
  if (longueur.size() < 10) longueur.insert(0, 10 - longueur.size(), '0');
  return Md5EnHexa(texte + cle) + longueur + ChiffrerTexte(texte, cle);
}

String Deballer(const String& texte, const String& cle) {
  if (texte.size() <= 42 || (texte.size() - 42) % 32 != 0) return String();
  // Digests are written in upper case and EstHexa takes no lower case, so the text is raised
  // before either is compared or tested.
  const String t = UpperCaseAscii(texte);
  const String digest = t.substr(0, 32);
  std::uint64_t n = 0;
  for (char c : t.substr(32, 10)) {
    if (c < '0' || c > '9') return String();
    n = n * 10 + std::uint64_t(c - '0');
  }
  // A damaged text leaves bytes that are no digits where the blocks should be.
  if (n == 0 || !EstHexa(t.substr(42))) return String();
  String clair = DechiffrerTexte(t.substr(42), cle);
  // Removes the "0" padding of the last block: 5 characters come back as 16 and are cut to 5. A
  // length larger than the text cuts nothing, and the digest decides.
  if (clair.size() > n) clair.resize(n);
  return Md5EnHexa(clair + cle) == digest ? clair : String();
}

String CrypterInternet(const String& texte, bool coder) {
  const String& cle = ReglagesCodage().CleInternet;
  const auto cles = Cles(cle);
  if (coder) {
    // The six zeros bring the length to a multiple of 16, so no round adds padding. For 5
    // characters, 42 + 32 + 6 = 80, five blocks, and the final text has 160 digits.
    String t = Emballer(texte, cle) + "000000";
    for (int r = 1; r <= kTours; ++r)
      t = DechiffrerTexte(ChiffrerTexte(t, cles[std::size_t(r - 1)]), cles[std::size_t(r)]);
    return ChaineEnHexa(t);
  }
  // Text from outside that is not hexadecimal is a foreign text, not an error.
  String t;
  try {
    t = HexaEnChaine(texte);
  } catch (const EConvertError&) {
    return String();
  }
  // Enciphering under key r cancels the deciphering that ended round r, and deciphering under key
  // r - 1 then cancels its enciphering, so the rounds must be undone from the last.
  for (int r = kTours; r >= 1; --r)
    t = DechiffrerTexte(ChiffrerTexte(t, cles[std::size_t(r)]), cles[std::size_t(r - 1)]);
  if (t.size() < 6) return String();
  t.resize(t.size() - 6);
  return Deballer(t, cle);
}
