#pragma once
// The shape of the weekly grid chosen before a base is created or converted:
// the working days, the hours of a day, the time step and, for a new base,
// its "CFA" option. The values are edited apart from the open base, whose
// parameters stay untouched until the choice is validated; validating first
// closes the open base (asking to save its last changes), then rewrites the
// process-wide grid and the base parameters that follow from it. Cancelling
// the dialog, or the save question, leaves the open base and its parameters
// as they were.
#include <cstdint>

class TContextePlanning;

// The dialog's values.
struct TSaisieGrille {
  // Bits 1 to 7: Monday to Sunday, as the base parameters keep them.
  std::uint8_t JoursOuvres = 126;
  std::int32_t HeuresParJour = 10;   // 2 to 24
  std::int32_t PlacesParHeure = 2;   // 6, 4, 2 or 1: 10, 15, 30 or 60 minutes
  bool CFA = false;
  // Conversion mode: the base's own parameters are kept and there is no CFA
  // choice (the box is absent).
  bool Modification = false;

  // The values the dialog starts from: the open base's working days and the
  // process's grid; CFA unchecked.
  static TSaisieGrille Depuis(const TContextePlanning& contexte, bool modification);
  bool JourOuvre(std::int32_t jour) const { return jour >= 1 && jour <= 7 && ((JoursOuvres >> jour) & 1u); }
  // A click on a day's cell: a working day stops being one, and the reverse.
  void BasculerJour(std::int32_t jour);
  std::int32_t NombreJours() const;
  // At least one working day, 2 to 24 hours, one of the four steps.
  bool Valide() const;
  // Whether the CFA box is shown.
  bool ChoixCFA() const { return !Modification; }
};

enum class TResultatGrille {
  Validee,     // the grid and the parameters applied, no base open
  BaseGardee,  // the save question was cancelled: nothing changed
  Invalide,    // not a grid (no working day...): nothing changed
};

// The validation: the open base closed after the save question, then the
// working days, the grid and its derived values, the site settings back to
// their defaults for the new places per day, the CFA option (new base: on
// top of fresh default parameters; conversion: the parameters' defaults),
// and the half day at midday's place.
TResultatGrille ValiderGrille(TContextePlanning& contexte, const TSaisieGrille& saisie);
