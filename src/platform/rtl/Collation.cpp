#include "platform/rtl/Collation.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Chaine.h"

namespace {

// The weights of one character: up to two primary weights (a ligature
// expands), an accent weight, a case weight and, in word sort, the weight of
// hyphen and apostrophe, which have no primary weight there. A character with
// neither primary nor special weight is ignored.
struct Poids {
  std::uint32_t primaire[2] = {0, 0};
  std::uint8_t accent = 0;
  std::uint8_t majuscule = 0;
  std::uint8_t special = 0;
  bool simple = false;  // one primary weight: the fast path takes it as it is
};

using Table = std::array<Poids, 256>;

enum : std::uint8_t { kSans, kAigu, kGrave, kCirconflexe, kTrema, kTilde, kRond, kCedille, kCaron, kBarre };

constexpr std::uint32_t kSymboles = 0x100;  // + the byte
constexpr std::uint32_t kChiffres = 0x200;
constexpr std::uint32_t kLettres = 0x300;
constexpr std::uint32_t kAutres = 0x10000;  // + the code unit: characters Windows-1252 lacks

constexpr std::uint32_t Lettre(char l) { return kLettres + std::uint32_t(l - 'A'); }

Table Construire(TTriTexte tri) {
  Table t{};
  for (int c = 0x20; c < 0x100; ++c) t[std::size_t(c)].primaire[0] = kSymboles + std::uint32_t(c);
  for (int c = '0'; c <= '9'; ++c) t[std::size_t(c)].primaire[0] = kChiffres + std::uint32_t(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) {
    t[std::size_t(c)].primaire[0] = Lettre(char(c));
    t[std::size_t(c)].majuscule = 1;
    t[std::size_t(c + 32)].primaire[0] = Lettre(char(c));
  }
  for (int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD}) t[std::size_t(c)] = Poids{};
  auto lettre = [&](int c, char l, std::uint8_t accent, char l2 = 0, bool majuscule = false) {
    Poids p;
    p.primaire[0] = Lettre(l);
    p.primaire[1] = l2 ? Lettre(l2) : 0;
    p.accent = accent;
    p.majuscule = majuscule;
    t[std::size_t(c)] = p;
  };
  // Capitals 0xC0-0xDE (but 0xD7) have their small letter 0x20 above.
  auto paire = [&](int c, char l, std::uint8_t accent, char l2 = 0) {
    lettre(c, l, accent, l2, true);
    lettre(c + 0x20, l, accent, l2);
  };
  const std::uint8_t accents[] = {kGrave, kAigu, kCirconflexe, kTilde, kTrema, kRond};
  for (int k = 0; k < 6; ++k) paire(0xC0 + k, 'A', accents[k]);
  paire(0xC6, 'A', kSans, 'E');
  paire(0xC7, 'C', kCedille);
  for (int k = 0; k < 4; ++k) paire(0xC8 + k, 'E', accents[k == 3 ? 4 : k]);
  for (int k = 0; k < 4; ++k) paire(0xCC + k, 'I', accents[k == 3 ? 4 : k]);
  paire(0xD0, 'D', kBarre);
  paire(0xD1, 'N', kTilde);
  for (int k = 0; k < 5; ++k) paire(0xD2 + k, 'O', accents[k]);
  paire(0xD8, 'O', kBarre);
  for (int k = 0; k < 4; ++k) paire(0xD9 + k, 'U', accents[k == 3 ? 4 : k]);
  paire(0xDD, 'Y', kAigu);
  paire(0xDE, 'T', kSans, 'H');
  lettre(0xDF, 'S', kSans, 'S');
  lettre(0xFF, 'Y', kTrema);
  lettre(0x8A, 'S', kCaron, 0, true);
  lettre(0x9A, 'S', kCaron);
  lettre(0x8E, 'Z', kCaron, 0, true);
  lettre(0x9E, 'Z', kCaron);
  lettre(0x8C, 'O', kSans, 'E', true);
  lettre(0x9C, 'O', kSans, 'E');
  lettre(0x9F, 'Y', kTrema, 0, true);
  lettre(0x83, 'F', kBarre);
  lettre(0xAA, 'A', kBarre);
  lettre(0xBA, 'O', kBarre);
  if (tri == TTriTexte::Mots) {
    for (int c : {'\'', '-'}) {
      t[std::size_t(c)] = Poids{};
      t[std::size_t(c)].special = std::uint8_t(c);
    }
  }
  for (Poids& p : t) p.simple = p.primaire[0] != 0 && p.primaire[1] == 0;
  return t;
}

const Table& TableDe(TTriTexte tri) {
  static const Table mots = Construire(TTriTexte::Mots);
  static const Table chaines = Construire(TTriTexte::Chaines);
  return tri == TTriTexte::Mots ? mots : chaines;
}

// A text as a run of weights, one per code unit.
struct Octets {
  std::string_view texte;
  const Table& table;
  std::size_t size() const { return texte.size(); }
  const Poids& operator[](std::size_t i) const { return table[std::uint8_t(texte[i])]; }
  bool MemeUnite(const Octets& autre, std::size_t i) const { return texte[i] == autre.texte[i]; }
  Octets Depuis(std::size_t i) const { return {texte.substr(i), table}; }
};

struct Unites {
  std::u16string_view texte;
  const Table& table;
  std::size_t size() const { return texte.size(); }
  Poids operator[](std::size_t i) const {
    const char16_t c = texte[i];
    const int octet = cp1252::DepuisUnicode(c);
    if (octet >= 0) return table[std::size_t(octet)];
    Poids p;
    if (c >= 0x20 && !(c >= 0x7F && c < 0xA0)) {
      p.primaire[0] = kAutres + c;
      p.simple = true;
    }
    return p;
  }
  bool MemeUnite(const Unites& autre, std::size_t i) const { return texte[i] == autre.texte[i]; }
  Unites Depuis(std::size_t i) const { return {texte.substr(i), table}; }
};

struct Element {
  std::uint32_t primaire = 0;
  std::uint8_t accent = 0;
  std::uint8_t majuscule = 0;
  std::uint8_t special = 0;
};

// Walks the elements of a text that are not ignored, ligatures expanded.
template <class Source>
class Elements {
 public:
  explicit Elements(const Source& source, std::size_t debut = 0) : source_(source), i_(debut) {}

  bool Suivant(Element& e) {
    while (i_ < source_.size()) {
      const Poids& p = source_[i_];
      if (second_) {
        e = {p.primaire[1], p.accent, p.majuscule, 0};
        second_ = false;
        ++i_;
        return true;
      }
      if (p.primaire[0] == 0 && p.special == 0) {
        ++i_;
        continue;
      }
      e = {p.primaire[0], p.accent, p.majuscule, p.special};
      if (p.primaire[1] != 0) {
        second_ = true;
      } else {
        ++i_;
      }
      return true;
    }
    return false;
  }

  // The next element with a primary weight.
  bool SuivantPrimaire(Element& e) {
    while (Suivant(e))
      if (e.primaire != 0) return true;
    return false;
  }

 private:
  const Source& source_;
  std::size_t i_ = 0;
  bool second_ = false;
};

template <class T>
std::int8_t Signe(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// One level over the elements with a primary weight; a text whose elements
// run out first sorts first.
template <class Source, class Cle>
std::int8_t ComparerNiveau(const Source& a, const Source& b, std::size_t debut, Cle cle) {
  Elements<Source> ea(a, debut), eb(b, debut);
  Element x, y;
  for (;;) {
    const bool fa = ea.SuivantPrimaire(x);
    const bool fb = eb.SuivantPrimaire(y);
    if (!fa || !fb) return fa == fb ? 0 : (fa ? 1 : -1);
    if (std::int8_t r = Signe(cle(x), cle(y))) return r;
  }
}

// Word sort's last level: the hyphens and apostrophes, an earlier one sorting
// first, then by their weight; a text that has fewer sorts first.
template <class Source>
std::int8_t ComparerSpeciaux(const Source& a, const Source& b) {
  Elements<Source> ea(a), eb(b);
  std::size_t rangA = 0, rangB = 0;
  auto suivant = [](Elements<Source>& e, std::size_t& rang, Element& x) {
    while (e.Suivant(x)) {
      ++rang;
      if (x.special != 0) return true;
    }
    return false;
  };
  Element x, y;
  for (;;) {
    const bool fa = suivant(ea, rangA, x);
    const bool fb = suivant(eb, rangB, y);
    if (!fa || !fb) return fa == fb ? 0 : (fa ? 1 : -1);
    if (std::int8_t r = Signe(rangA, rangB)) return r;
    if (std::int8_t r = Signe(x.special, y.special)) return r;
  }
}

template <class Source>
std::int8_t Comparer(const Source& textA, const Source& textB, TTriTexte tri, TCasse casse) {
  // A common beginning weighs the same in both texts at every level.
  const std::size_t commun = std::min(textA.size(), textB.size());
  std::size_t debut = 0;
  while (debut < commun && textA.MemeUnite(textB, debut)) ++debut;
  if (debut == textA.size() && debut == textB.size()) return 0;
  const Source a = textA.Depuis(debut);
  const Source b = textB.Depuis(debut);
  // Fast path over the characters that neither expand nor are ignored, which
  // is most of any text; the general walk takes over from the first other one.
  std::size_t k = 0;
  const std::size_t n = std::min(a.size(), b.size());
  while (k < n) {
    const Poids& pa = a[k];
    const Poids& pb = b[k];
    if (!pa.simple || !pb.simple) break;
    if (pa.primaire[0] != pb.primaire[0]) return pa.primaire[0] < pb.primaire[0] ? -1 : 1;
    ++k;
  }
  if (std::int8_t r = ComparerNiveau(a, b, k, [](const Element& e) { return e.primaire; })) return r;
  if (std::int8_t r = ComparerNiveau(a, b, 0, [](const Element& e) { return e.accent; })) return r;
  if (casse == TCasse::Comptee) {
    if (std::int8_t r = ComparerNiveau(a, b, 0, [](const Element& e) { return e.majuscule; })) return r;
  }
  if (tri == TTriTexte::Mots) return ComparerSpeciaux(a, b);
  return 0;
}

}  // namespace

std::int8_t ComparerTexteLocale(std::string_view a, std::string_view b, TTriTexte tri, TCasse casse) {
  const Table& t = TableDe(tri);
  return Comparer(Octets{a, t}, Octets{b, t}, tri, casse);
}

std::int8_t ComparerTexteLocale(std::u16string_view a, std::u16string_view b, TTriTexte tri, TCasse casse) {
  const Table& t = TableDe(tri);
  return Comparer(Unites{a, t}, Unites{b, t}, tri, casse);
}

namespace {

// The primary weights of a table's bytes, numbered densely from 1 in their
// order, so that a key spends one byte on each; the rank of a byte whose
// weight is simple, and the rank of every weight a byte can have (below
// kAutres), each read in one step.
struct RangsPrimaires {
  std::array<std::uint8_t, kLettres + 0x100> parPoids{};
  std::array<std::uint8_t, 256> parOctet{};
};

RangsPrimaires ConstruireRangs(const Table& t) {
  RangsPrimaires r;
  std::array<bool, kLettres + 0x100> present{};
  for (const Poids& p : t)
    for (std::uint32_t w : p.primaire)
      if (w != 0) present[w] = true;
  // Fewer than 255 weights: 0 stays free to end a level.
  std::uint32_t rang = 0;
  for (std::size_t w = 0; w < present.size(); ++w)
    if (present[w]) r.parPoids[w] = std::uint8_t(++rang);
  for (std::size_t c = 0; c < 256; ++c) r.parOctet[c] = r.parPoids[t[c].primaire[0]];
  return r;
}

const RangsPrimaires& RangsDe(TTriTexte tri) {
  static const RangsPrimaires mots = ConstruireRangs(TableDe(TTriTexte::Mots));
  static const RangsPrimaires chaines = ConstruireRangs(TableDe(TTriTexte::Chaines));
  return tri == TTriTexte::Mots ? mots : chaines;
}

}  // namespace

namespace {

// For each byte, as the strings' sort with case ignored keys it: its primary
// rank (bits 0-7) and its accent level + 1 (bits 8-15), with bit 16 set when
// it takes the fast path; 0 for a byte that does not.
std::array<std::uint32_t, 256> ConstruireSimples() {
  const Table& t = TableDe(TTriTexte::Chaines);
  const RangsPrimaires& rangs = RangsDe(TTriTexte::Chaines);
  std::array<std::uint32_t, 256> simples{};
  for (std::size_t c = 0; c < 256; ++c)
    if (t[c].simple) simples[c] = rangs.parOctet[c] | std::uint32_t(t[c].accent + 1) << 8 | 1u << 16;
  return simples;
}

}  // namespace

bool PairesTexteSimpleSansCasse(std::string_view texte, std::uint16_t* paires) {
  static const std::array<std::uint32_t, 256> simples = ConstruireSimples();
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const std::uint32_t v = simples[std::uint8_t(texte[i])];
    if (!(v >> 16)) return false;
    paires[i] = std::uint16_t(v);
  }
  return true;
}

// One level after the other, as Comparer weighs them; each level ends on a 0
// that no element of it writes, so that a key ends exactly where its text
// ends at every level.
void AjouterCleTexteLocale(std::string_view texte, TTriTexte tri, TCasse casse, std::string& cle) {
  const Table& t = TableDe(tri);
  const RangsPrimaires& rangs = RangsDe(tri);
  const std::size_t debut = cle.size();
  // Most texts are made of simple characters alone (one primary weight each,
  // none ignored, no hyphen or apostrophe in word sort): every level reads
  // the characters' weights as they stand, in one pass.
  const std::size_t n = texte.size();
  const bool casseComptee = casse == TCasse::Comptee;
  cle.resize(debut + (casseComptee ? 3 : 2) * (n + 1) + (tri == TTriTexte::Mots ? 2 : 0), '\0');
  char* primaires = cle.data() + debut;
  char* accents = primaires + n + 1;
  char* majuscules = accents + n + 1;
  std::size_t i = 0;
  for (; i < n; ++i) {
    const auto c = std::uint8_t(texte[i]);
    const Poids& p = t[c];
    if (!p.simple) break;
    primaires[i] = char(rangs.parOctet[c]);
    accents[i] = char(p.accent + 1);
    if (casseComptee) majuscules[i] = char(p.majuscule + 1);
  }
  if (i == n) return;
  cle.resize(debut);
  // Otherwise one level after the other, as Comparer weighs them; each
  // level ends on a 0 that no element of it writes, so that a key ends
  // exactly where its text ends at every level.
  const Octets source{texte, t};
  auto niveau = [&](auto poids) {
    Elements<Octets> e(source);
    Element x;
    while (e.SuivantPrimaire(x)) cle.push_back(char(poids(x)));
    cle.push_back('\0');
  };
  niveau([&](const Element& x) { return rangs.parPoids[x.primaire]; });
  niveau([](const Element& x) { return x.accent + 1; });
  if (casse == TCasse::Comptee) niveau([](const Element& x) { return x.majuscule + 1; });
  if (tri == TTriTexte::Mots) {
    // Each hyphen or apostrophe by its rank among all the elements (from 1,
    // on two bytes), then its weight; an earlier one sorts first.
    Elements<Octets> e(source);
    Element x;
    std::uint32_t rang = 0;
    while (e.Suivant(x)) {
      ++rang;
      if (x.special == 0) continue;
      cle.push_back(char(rang >> 8));
      cle.push_back(char(rang & 0xFF));
      cle.push_back(char(x.special));
    }
    cle.append(2, '\0');
  }
}
