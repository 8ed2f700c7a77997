#pragma once
// The menu of the bases opened last, as a model the window's menu shows: one
// entry per remembered base (the values "Base 1" .. "Base n" of the session
// key, n the number of remembered bases), then a separator, then the entry
// that opens the settings of that number. An entry shows the base's path
// after its rank ("1:  chemin", with a blank before the rank while ranks
// reach two digits); a base that can no longer be reached leaves the list,
// and the remembered values are written again without it, the following
// ones moved up.
//
// There are no drive letters here: a base is out of reach when its file is
// missing, or when the file system holding it lies on a device that reports
// itself removable (the menu would wake or wait for a medium that comes and
// goes).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Chaine.h"

// At most: 20 remembered bases, the separator and the settings entry.
inline constexpr std::int32_t kNombreMaximumEntreesMenuBases = 22;

struct TEntreeMenuBase {
  enum class Genre : std::uint8_t { Base, Separateur, Parametrage };
  Genre Sorte = Genre::Base;
  std::int32_t Numero = 0;  // the entry's tag: its rank among the bases
  String Legende;
  bool Visible = false;
};

// The entries of the menu, process-wide, empty until CreerMenuBases.
std::vector<TEntreeMenuBase>& EntreesMenuBases();
void ViderEntreesMenuBases();

// The entries made afresh: one hidden entry per remembered base, a
// separator when there is at least one, and the settings entry.
void CreerMenuBases();
// The base entries filled from the remembered bases (see above).
void ActualiserMenuBases();
// Whether the base at that path can be reopened: its file exists and does
// not lie on a removable device.
bool BaseAccessible(const String& chemin);

// Whether the file system holding that path lies on a removable device;
// replaceable, so that tests stand in for a device.
using TTestSupportAmovible = std::function<bool(const String& chemin)>;
void DefinirTestSupportAmovible(TTestSupportAmovible test);
bool SurSupportAmovible(const String& chemin);
