#pragma once
// The rate limit of the presence requests that the UDP server accepts: more
// than MaxParSeconde datagrams within one second of the clock saturate it, and
// it ignores every datagram for DureeSaturation whole seconds. The starts of
// the last saturations are kept for the administration screen and the
// connection recordings.
//
// Seconds are counted on the monotonic clock, so that a change of the system
// time neither ends a saturation early nor prolongs it; the date and time of
// each start is kept for display.
//
// States: 1. counting (Compte datagrams in the second SecondeCourante);
// 2. saturated since DebutSaturation: refuses until more than DureeSaturation
// whole seconds have passed, then back to 1 with a count of 0.
// Invariant: at most kNombreSaturations starts are kept, newest first.
#include <cstdint>
#include <vector>

#include "kernel/objects/Objet.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Chaine.h"

class TClassLimitationDemandeDePresence : public TObject {
  VR_CLASSE(TClassLimitationDemandeDePresence, TObject)
  // The clock is not owned; none means the process's clock.
  explicit TClassLimitationDemandeDePresence(IHorloge* horloge = nullptr) : horloge_(horloge) {}

  static constexpr std::size_t kNombreSaturations = 20;

  std::int32_t MaxParSeconde = 5;
  std::int32_t DureeSaturation = 10;  // seconds

  // May this datagram be handled; the one that starts a saturation still is.
  bool Autoriser();
  bool Sature() const { return sature_; }

  // Every kept start, newest first, in the default date and time format, each
  // followed by ";".
  String TexteSaturations() const;
  // The same as an HTML table; empty when no saturation was recorded.
  String HtmlSaturations() const;
  const std::vector<TDateTime>& Saturations() const { return saturations_; }

 private:
  IHorloge& LHorloge() const { return horloge_ ? *horloge_ : Horloge(); }

  IHorloge* horloge_ = nullptr;
  std::int32_t compte_ = 0;
  std::int64_t secondeCourante_ = -1;  // whole seconds of the monotonic clock
  bool sature_ = false;
  std::int64_t debutSaturation_ = 0;    // monotonic milliseconds
  std::vector<TDateTime> saturations_;  // newest first
};

// Texts of dates and times as the screens and recordings show them.
String TexteDateCourte(TDateTime valeur);        // dd/mm/yyyy
String TexteHeureLongue(TDateTime valeur);       // hh:nn:ss
String TexteDateHeure(TDateTime valeur);         // dd/mm/yyyy hh:nn:ss
