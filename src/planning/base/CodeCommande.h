#pragma once
// A modification command is named by one 32-bit code, 0x80MMOOSS:
//   bit 31  always set;
//   MM      the table module that owns the data (0x00 to 0x37);
//   OO      the operation family: 0x00 default records (or, in modules of
//           settings, a setting number), 0x01 create, 0x02 modify (0x0200 a
//           whole record, 0x02nn one field), 0x03 delete, 0x04 and above the
//           module's other operations;
//   SS      the sub-operation within the family.
// The same code names the change in the journal, in the dispatcher and in the
// broadcast, so its layout is part of the wire and file formats.
#include <cstdint>

inline constexpr std::uint32_t kBitCommande = 0x80000000u;
// Bits 27..16: what the dispatcher routes on. Bits 24..27 are never set in a
// valid code, so a code carrying them reaches no module.
inline constexpr std::uint32_t kMasqueModuleCommande = 0x0FFF0000u;
inline constexpr std::uint8_t kDernierModuleCommande = 0x37;

// The code of an operation (OOSS) of a module.
constexpr std::uint32_t CodeCommande(std::uint8_t module, std::uint16_t operation) {
  return kBitCommande | (std::uint32_t(module) << 16) | operation;
}

// The routing value of a code: its module shifted left by 16 for every valid code.
constexpr std::uint32_t ModuleCommande(std::uint32_t code) { return code & kMasqueModuleCommande; }

// The module byte (MM) and the operation (OOSS) of a code.
constexpr std::uint8_t NumeroModuleCommande(std::uint32_t code) { return std::uint8_t(code >> 16); }
constexpr std::uint16_t OperationCommande(std::uint32_t code) { return std::uint16_t(code); }
