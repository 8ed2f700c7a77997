#pragma once
// What the table-file target and the seed writer share: the modules of
// every layer up to the planning tables started as a server starts them,
// quiet prompts, the table modules that have a file, the base versions
// whose layouts or conversions differ, and a small file form of a record
// for a table and a layout.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "Commun.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "kernel/system/Dialogues.h"
#include "kernel/values/Version.h"
#include "network/ModulesNetwork.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/ModuleTable.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "platform/rtl/PetitBoutiste.h"

namespace fuzz {

using TVersionBase = std::array<std::uint32_t, 4>;

// Started on the first call, never finalised: the run ends by exit. A read
// that reports errors asks whether to go on: the answer is yes, as a user
// keeping what could be read would.
inline void DemarrerPlanning() {
  static TExecuteurModules* const modules = [] {
    DemarrerModules();
    auto* m = new TExecuteurModules;
    m->Initialiser(ModulesDatabase());
    m->Initialiser(ModulesNetwork());
    InstallerModulesPlanning(*m);
    HookPatienterPendant = [](const String&, const std::function<void()>& routine) { routine(); };
    HookAfficherMessage = [](bool, const String&, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
      return mrOui;
    };
    return m;
  }();
  (void)modules;
}

// The table modules that read a file, by kind.
inline const std::vector<TModuleTable*>& ModulesAvecFichier() {
  static const std::vector<TModuleTable*> modules = [] {
    std::vector<TModuleTable*> m;
    for (auto& module : ContextePlanning().Modules)
      if (auto* table = dynamic_cast<TModuleTable*>(module.get())) m.push_back(table);
    return m;
  }();
  return modules;
}

// Every version a layout starts at, and those the conversions after a read
// compare with, sorted: each one and the one before it fall on either side
// of a threshold.
inline const std::vector<TVersionBase>& VersionsBase() {
  static const std::vector<TVersionBase> versions = [] {
    std::vector<TVersionBase> v = {{2, 0, 14, 0}, {2, 0, 18, 0}, {2, 0, 19, 0}, {4, 0, 99, 0},
                                   {5, 0, 6, 0},  {6, 0, 6, 0},  {6, 0, 7, 2}};
    for (TModuleTable* module : ModulesAvecFichier())
      for (const TDispositionFichier& d : module->Description().Dispositions) v.push_back(d.Version);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }();
  return versions;
}

inline std::uint8_t IndiceVersion(const TVersionBase& version) {
  const auto& v = VersionsBase();
  return std::uint8_t(std::find(v.begin(), v.end(), version) - v.begin());
}

// The identifier of record `n` (0 to 2) of the tables a read finds made
// (RemplirArticle): what the file forms refer to.
inline std::int32_t IdentifiantExemple(std::uint32_t n) { return std::int32_t(0x100 * (n % 3 + 1)); }

// The example value numbered `n` of a field, at `o`: texts begin with
// `lettre`, a reference names `reference`.
inline void EcrireValeurExemple(const TChampTable& champ, std::uint8_t* o, std::uint32_t n, char lettre,
                                std::int32_t reference) {
  switch (champ.Genre) {
    case TGenreChamp::ChaineCourte: {
      char texte[16];
      const int longueur = std::snprintf(texte, sizeof texte, "%c%u", lettre, n + 1);
      const std::uint8_t l = std::min<std::uint8_t>(champ.Capacite, std::uint8_t(longueur));
      o[0] = l;
      std::memcpy(o + 1, texte, l);
      break;
    }
    case TGenreChamp::Entier: EcrirePetitBoutiste<std::int32_t>(o, std::int32_t(n + 1)); break;
    case TGenreChamp::Octet: o[0] = 1; break;
    case TGenreChamp::Reel: {
      const double valeur = 1.5 + n;
      std::memcpy(o, &valeur, sizeof valeur);
      break;
    }
    case TGenreChamp::Octets: o[0] = std::uint8_t(n + 1); break;
    case TGenreChamp::Reference: EcrirePetitBoutiste<std::int32_t>(o, reference); break;
  }
}

// A plain memory record numbered `n`, its identifier IdentifiantExemple(n),
// its references to no record.
inline void RemplirArticle(const TDescriptionTable& description, std::uint8_t* article, std::uint32_t n) {
  std::memset(article, 0, std::size_t(description.TailleArticle));
  for (const TChampTable& champ : description.Champs) EcrireValeurExemple(champ, article + champ.Decalage, n, 'R', 0);
  EcrirePetitBoutiste<std::int32_t>(article, IdentifiantExemple(n));
}

// The file form of a plain record of that layout, numbered `n` so that the
// records of one file differ on their keys; its references to the records
// of the other tables that RemplirArticle makes.
inline Octets FormeExemple(const TDescriptionTable& description, const TDispositionFichier& disposition,
                           std::uint32_t n) {
  // What no field covers (the references a table converts itself, as a
  // rule) refers to that record too.
  Octets forme(std::size_t(disposition.Taille), 0);
  for (std::size_t k = 0; k + 4 <= forme.size(); k += 4) EcrirePetitBoutiste<std::int32_t>(forme.data() + k, IdentifiantExemple(n));
  for (const TPlaceFichier& place : disposition.Places)
    EcrireValeurExemple(description.Champs[place.Champ], forme.data() + place.Decalage, n, 'E', IdentifiantExemple(n));
  return forme;
}

}  // namespace fuzz
