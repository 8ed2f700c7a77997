#pragma once
// The preference block of a planning base's control file: a 64-byte header
// of 16-bit words (the format version, the grid, the half-board and a few
// switches), then the base-wide parameters, the hour labels, the highest
// record number of every table kind and the settings, closed by the end
// marker "FIN". The writer writes the current layout; the reader accepts
// the layouts of every older version of the base and upgrades them.
//
// The reader refuses, with the reason of its stop (MotifInterruptionLecture):
//   3 a base newer than this format; 4 a header whose first word is 1;
//   5 a damaged block: a header whose grid cannot hold (hours per day 1 to
//     24, places per hour 1, 2, 4 or 6, at most 144 places per day, 1 to 7
//     days, at least one working day), a value that runs past the end, or
//     no end marker;
//   6 an empty block, or a base with files missing that the user chose not
//     to read (the reader has asked its own question).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class TContextePlanning;

// The owner of the 36 bytes of site settings the block carries (the sites
// object, a layer above). The block holds them as they stand; what they mean
// is the owner's.
class IProprietaireParametresSites {
 public:
  virtual ~IProprietaireParametresSites() = default;
  virtual std::array<std::uint8_t, 36> EcrireParametres() const = 0;
  virtual void LireParametres(std::span<const std::uint8_t, 36> octets) = 0;
  // A block written before the site settings existed, or a new grid: the
  // owner's defaults, which follow the grid in force.
  virtual void InitialiserParametres() = 0;
};

inline constexpr std::uint8_t kMotifBaseTropRecente = 3;
inline constexpr std::uint8_t kMotifEnTeteArret = 4;
inline constexpr std::uint8_t kMotifBlocEndommage = 5;
inline constexpr std::uint8_t kMotifBlocVide = 6;
inline constexpr std::uint8_t kMotifFichiersManquants = 6;

// The block of the context's parameters, grid and record numbers.
std::vector<std::uint8_t> EcrirePreferencesBase(const TContextePlanning& contexte);
// Whether `bloc` is the block EcrirePreferencesBase would write, found
// without building it.
bool PreferencesBaseEgales(const TContextePlanning& contexte, std::span<const std::uint8_t> bloc);
// Reads the block into the context; 0, or the reason of the stop, also
// recorded with LectureBaseInterrompue. Nothing is read while a base is
// loaded under the control file (ChargementBaseEnCours).
std::uint8_t LirePreferencesBase(TContextePlanning& contexte, std::span<const std::uint8_t> bloc);
