#pragma once
// Integers of wire and disk forms, which are little-endian whatever the host:
// read and written through memcpy, never through a cast pointer.
#include <bit>
#include <cstring>
#include <type_traits>

template <class T>
T LirePetitBoutiste(const void* source) {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(std::endian::native == std::endian::little, "byte swapping is not written: only little-endian hosts");
  T valeur;
  std::memcpy(&valeur, source, sizeof valeur);
  return valeur;
}

template <class T>
void EcrirePetitBoutiste(void* destination, T valeur) {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(std::endian::native == std::endian::little, "byte swapping is not written: only little-endian hosts");
  std::memcpy(destination, &valeur, sizeof valeur);
}
