#pragma once
// Small helpers of the base-file tests: disk bytes, result texts, and a
// journal of the events a publisher sends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kernel/parameters/Resultat.h"
#include "kernel/services/ObjetEvent.h"

namespace outils {

inline std::vector<std::uint8_t> LireDisque(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

inline void EcrireDisque(const std::string& chemin, const std::vector<std::uint8_t>& octets) {
  std::ofstream(chemin, std::ios::binary)
      .write(reinterpret_cast<const char*>(octets.data()), std::streamsize(octets.size()));
}

// The labels of a result tree, depth first (results go to the collector).
inline std::vector<String> TextesDe(TResultat* resultat) {
  std::vector<String> textes;
  if (!resultat) return textes;
  textes.push_back(resultat->GetLibelle());
  for (std::int32_t i = 0; i < resultat->NombreFils(); ++i)
    for (const String& t : TextesDe(resultat->Fils(i))) textes.push_back(t);
  return textes;
}

class TJournal : public TObjetAbonne {
 public:
  bool RecevoirEvenement(TObject*, TypeEventId id, TObject*) override {
    Ids.push_back(id);
    return true;
  }
  std::vector<TypeEventId> Ids;
};

}  // namespace outils
