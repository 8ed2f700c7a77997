#pragma once
// One signed value per week of the school year (index 0 for week 1 to index
// 51 for week 52), read and written through week numbers and week sets.
#include <array>
#include <cstdint>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/objects/Objet.h"

class TFixedArrayOfValeurHebdomadaire : public TObject {
  VR_CLASSE(TFixedArrayOfValeurHebdomadaire, TObject)
  static constexpr int kNombreSemaines = 52;

  TFixedArrayOfValeurHebdomadaire() = default;

  // Only the low 7 bits of the week are used; weeks outside 1 to 52 read 0
  // and are not written.
  std::int32_t ValeurSemaine(int semaine) const;
  void AffecterValeurSemaine(int semaine, std::int32_t valeur);
  // The value for every week of the set, 0 for every other week.
  void AffecterValeurSemaines(std::int32_t valeur, const TypeDomaineHebdomadaire& semaines);
  // The weeks of the set whose value is above 0.
  TypeDomaineHebdomadaire SemainesAvecValeur(const TypeDomaineHebdomadaire& semaines) const;

 private:
  std::array<std::int32_t, kNombreSemaines> valeurs_{};
};
