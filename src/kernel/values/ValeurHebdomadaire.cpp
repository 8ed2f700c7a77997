/*
 * Stores one signed value per week of the year and reads, sets or filters them by 1-based week
 * number; a single-week access outside the year reads 0 and writes nothing.
 */
#include "kernel/values/ValeurHebdomadaire.h"

VR_CLASSE_IMPL(TFixedArrayOfValeurHebdomadaire)

namespace {

// The week's index, or -1 outside the year.
int Rang(int semaine) {
  // Only the low seven bits count, so 129 is taken as week 1.
  semaine &= 0x7F;
  return semaine >= 1 && semaine <= TFixedArrayOfValeurHebdomadaire::kNombreSemaines ? semaine - 1 : -1;
}

}  // namespace

std::int32_t TFixedArrayOfValeurHebdomadaire::ValeurSemaine(int semaine) const {
  int r = Rang(semaine);
  return r < 0 ? 0 : valeurs_[std::size_t(r)];
}

void TFixedArrayOfValeurHebdomadaire::AffecterValeurSemaine(int semaine, std::int32_t valeur) {
  int r = Rang(semaine);
  if (r >= 0) valeurs_[std::size_t(r)] = valeur;
}

void TFixedArrayOfValeurHebdomadaire::AffecterValeurSemaines(std::int32_t valeur,
                                                            const TypeDomaineHebdomadaire& semaines) {
  // Weeks outside the domain are reset to 0, not kept.
  for (int w = 1; w <= kNombreSemaines; ++w) valeurs_[std::size_t(w - 1)] = semaines.Contient(w) ? valeur : 0;
}

// Negative values are left out, like 0.
TypeDomaineHebdomadaire TFixedArrayOfValeurHebdomadaire::SemainesAvecValeur(
    const TypeDomaineHebdomadaire& semaines) const {
  TypeDomaineHebdomadaire resultat{};
  for (int w = 1; w <= kNombreSemaines; ++w)
    if (semaines.Contient(w) && valeurs_[std::size_t(w - 1)] > 0) resultat.Inclure(w);
  return resultat;
}
