#pragma once
// A short string as fixed records hold it: a length byte, then a fixed byte
// capacity. Plain data, so that a record holding it is copied byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/rtl/Chaine.h"

template <std::size_t N>
struct TShortString {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
  std::uint8_t Longueur;
  char Octets[N];

  static constexpr std::size_t Capacite() { return N; }
  // Longer texts are cut to the capacity; the unused bytes are zeroed.
  void Affecter(std::string_view texte) {
    std::size_t n = std::min(texte.size(), N);
    Longueur = std::uint8_t(n);
    if (n != 0) std::memcpy(Octets, texte.data(), n);  // an empty view may have no data
    std::memset(Octets + n, 0, N - n);
  }
  TShortString& operator=(std::string_view texte) {
    Affecter(texte);
    return *this;
  }
  // A length byte above the capacity (a damaged record) reads as the capacity.
  std::string_view Vue() const { return std::string_view(Octets, std::min<std::size_t>(Longueur, N)); }
  String Chaine() const { return String(Vue()); }
  bool Vide() const { return Longueur == 0; }
};

static_assert(std::is_trivially_copyable_v<TShortString<10>> && std::is_standard_layout_v<TShortString<10>>);
static_assert(sizeof(TShortString<255>) == 256);
