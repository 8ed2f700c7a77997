#pragma once
// What the fuzz targets share: the kernel's modules started once, the pass of
// the collector after each input, a formatter over the input's bytes and the
// arrays the readers are tried on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kernel/objects/Formatter.h"

namespace fuzz {

using Octets = std::vector<std::uint8_t>;

// Starts the kernel's modules on the first call; they stay up for the run.
void DemarrerModules();
// Frees what the input left to the collector, as the loop would when idle.
void Ramasser();

// Both formatters, chosen by one bit of the input's first byte.
std::unique_ptr<TBinaryFormatter> Formatteur(bool avecTaille);
// A formatter of that kind whose stream holds the bytes, read from the start.
std::unique_ptr<TBinaryFormatter> Lecteur(bool avecTaille, std::span<const std::uint8_t> octets);
// What a formatter's stream holds.
Octets Contenu(TBinaryFormatter& f);

// Every public array class, plain, paged and fixed; the array target picks
// one by the low bits of the first byte.
std::span<const TClass* const> ClassesTableaux();

// Stops the run on a broken invariant, so that libFuzzer keeps the input.
[[noreturn]] void Echec(const char* quoi);

}  // namespace fuzz
