#include "platform/rtl/Collation.h"

#include <vector>

#include "platform/rtl/Chaine.h"

namespace {

// One collation element: primary weight (0 = ignored at the first two
// levels), accent weight, and the weight of the ignored ones.
struct Poids {
  std::uint32_t Primaire = 0;
  std::uint32_t Accent = 0;
  std::uint32_t Ignore = 0;
};

constexpr std::uint32_t kSymboles = 0x1000;
constexpr std::uint32_t kChiffres = 0x100000;
constexpr std::uint32_t kLettres = 0x200000;

std::uint32_t Lettre(char c) { return kLettres + std::uint32_t(c - 'a') * 4; }

// Latin letters with diacritics fold onto their base letter; ligatures expand.
void Decomposer(char32_t c, std::vector<Poids>& sortie) {
  auto lettre = [&](char base, std::uint32_t accent) { sortie.push_back({Lettre(base), accent, 0}); };
  if (c >= 'A' && c <= 'Z') c += 32;
  if (c >= 'a' && c <= 'z') return lettre(char(c), 0);
  if (c >= '0' && c <= '9') return void(sortie.push_back({kChiffres + std::uint32_t(c - '0'), 0, 0}));
  if (c == '-' || c == '\'' || c == 0xAD) return void(sortie.push_back({0, 0, std::uint32_t(c)}));
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 32;  // upper Latin-1 letters to lower
  switch (c) {
    case 0x160: c = 0x161; break;
    case 0x17D: c = 0x17E; break;
    case 0x152: c = 0x153; break;
    case 0x178: c = 0xFF; break;
    default: break;
  }
  switch (c) {
    case 0xE0: return lettre('a', 2);
    case 0xE1: return lettre('a', 1);
    case 0xE2: return lettre('a', 3);
    case 0xE3: return lettre('a', 5);
    case 0xE4: return lettre('a', 4);
    case 0xE5: return lettre('a', 6);
    case 0xE6: lettre('a', 7); return lettre('e', 7);
    case 0xE7: return lettre('c', 8);
    case 0xE8: return lettre('e', 2);
    case 0xE9: return lettre('e', 1);
    case 0xEA: return lettre('e', 3);
    case 0xEB: return lettre('e', 4);
    case 0xEC: return lettre('i', 2);
    case 0xED: return lettre('i', 1);
    case 0xEE: return lettre('i', 3);
    case 0xEF: return lettre('i', 4);
    case 0xF0: return lettre('d', 9);
    case 0xF1: return lettre('n', 5);
    case 0xF2: return lettre('o', 2);
    case 0xF3: return lettre('o', 1);
    case 0xF4: return lettre('o', 3);
    case 0xF5: return lettre('o', 5);
    case 0xF6: return lettre('o', 4);
    case 0xF8: return lettre('o', 10);
    case 0xF9: return lettre('u', 2);
    case 0xFA: return lettre('u', 1);
    case 0xFB: return lettre('u', 3);
    case 0xFC: return lettre('u', 4);
    case 0xFD: return lettre('y', 1);
    case 0xFF: return lettre('y', 4);
    case 0xDF: lettre('s', 7); return lettre('s', 7);
    case 0xFE: return void(sortie.push_back({Lettre('z') + 1, 0, 0}));
    case 0x153: lettre('o', 7); return lettre('e', 7);
    case 0x161: return lettre('s', 11);
    case 0x17E: return lettre('z', 11);
    default: break;
  }
  if (c >= 0x100) return void(sortie.push_back({kLettres + 0x1000 + std::uint32_t(c), 0, 0}));
  sortie.push_back({kSymboles + std::uint32_t(c), 0, 0});
}

std::int8_t Signe(std::uint32_t a, std::uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

std::int8_t Comparer(const std::vector<Poids>& a, const std::vector<Poids>& b) {
  // Level 1: base characters; level 2: accents; level 3: the ignored ones in place.
  for (int niveau = 0; niveau < 3; ++niveau) {
    std::size_t i = 0, j = 0;
    for (;;) {
      if (niveau < 2) {
        while (i < a.size() && a[i].Primaire == 0) ++i;
        while (j < b.size() && b[j].Primaire == 0) ++j;
      }
      if (i == a.size() || j == b.size()) {
        bool finA = i == a.size(), finB = j == b.size();
        if (finA != finB) return finA ? -1 : 1;
        break;
      }
      std::int8_t r = 0;
      if (niveau == 0) r = Signe(a[i].Primaire, b[j].Primaire);
      else if (niveau == 1) r = Signe(a[i].Accent, b[j].Accent);
      else r = Signe(a[i].Ignore, b[j].Ignore);
      if (r) return r;
      ++i;
      ++j;
    }
  }
  return 0;
}

}  // namespace

std::int8_t ComparerTexteLocaleSansCasse(std::string_view a, std::string_view b) {
  std::vector<Poids> pa, pb;
  for (char c : a) Decomposer(cp1252::VersUnicode(std::uint8_t(c)), pa);
  for (char c : b) Decomposer(cp1252::VersUnicode(std::uint8_t(c)), pb);
  return Comparer(pa, pb);
}

std::int8_t ComparerTexteLocaleSansCasse(std::u16string_view a, std::u16string_view b) {
  std::vector<Poids> pa, pb;
  for (char16_t c : a) Decomposer(c, pa);
  for (char16_t c : b) Decomposer(c, pb);
  return Comparer(pa, pb);
}
