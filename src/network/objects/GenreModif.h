#pragma once
// The kind of a change of a record, as the tables announce it and as the
// change orders carry it (one byte).
#include <cstdint>

enum TypeGenreModif : std::uint8_t {
  GM_Creation = 0,
  GM_Modification = 1,
  GM_Suppression = 2,
};
