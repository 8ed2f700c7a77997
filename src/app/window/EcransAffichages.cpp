/*
 * Keeps the makers of the displays' screens in one map, keyed by tab and display name without
 * regard to case, and hands back a copy of the one asked for.
 */
#include "app/window/EcransAffichages.h"

#include <map>
#include <utility>

#include "platform/rtl/Collation.h"

namespace {
struct TCleSansCasse {
  bool operator()(const std::pair<String, String>& a, const std::pair<String, String>& b) const {
    // The tab decides first; the display name only separates equal tabs, since "LISTE" exists
    // under several.
    if (const int c = ComparerTexteLocaleSansCasse(a.first, b.first)) return c < 0;
    return ComparerTexteLocaleSansCasse(a.second, b.second) < 0;
  }
};
std::map<std::pair<String, String>, TFabriqueEcranAffichage, TCleSansCasse>& Fabriques() {
  static std::map<std::pair<String, String>, TFabriqueEcranAffichage, TCleSansCasse> fabriques;
  return fabriques;
}
}  // namespace

void EnregistrerEcranAffichage(const String& onglet, const String& affichage, TFabriqueEcranAffichage fabrique) {
  if (fabrique)
    Fabriques()[{onglet, affichage}] = std::move(fabrique);
  else
    Fabriques().erase({onglet, affichage});
}

TFabriqueEcranAffichage FabriqueEcranAffichage(const String& onglet, const String& affichage) {
  auto it = Fabriques().find({onglet, affichage});
  return it == Fabriques().end() ? TFabriqueEcranAffichage{} : it->second;
}
