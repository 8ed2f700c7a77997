#pragma once
// Time as the program sees it: a monotonic count of milliseconds for timers and
// the local date and time for what is shown or stamped. Both come from one
// replaceable clock, so that tests fix them and advance them by hand.
#include <cstdint>

// Days since 1899-12-30, the fraction being the time of day; files and
// messages store it so.
#include "platform/rtl/DateHeure.h"

class IHorloge {
 public:
  virtual ~IHorloge() = default;
  // Milliseconds from an arbitrary origin; never goes back.
  virtual std::int64_t Maintenant() const = 0;
  // Local date and time.
  virtual TDateTime DateHeure() const = 0;
};

class THorlogeSysteme : public IHorloge {
 public:
  std::int64_t Maintenant() const override;
  TDateTime DateHeure() const override;
};

// A clock that moves only when told: both readings advance together.
class THorlogeManuelle : public IHorloge {
 public:
  explicit THorlogeManuelle(TDateTime dateHeure = 0, std::int64_t maintenant = 0)
      : maintenant_(maintenant), dateHeure_(dateHeure) {}
  std::int64_t Maintenant() const override { return maintenant_; }
  TDateTime DateHeure() const override { return dateHeure_; }
  void Avancer(std::int64_t millisecondes) {
    maintenant_ += millisecondes;
    dateHeure_ += double(millisecondes) / 86400000.0;
  }
  void FixerDateHeure(TDateTime dateHeure) { dateHeure_ = dateHeure; }

 private:
  std::int64_t maintenant_;
  TDateTime dateHeure_;
};

// The process's clock: the system clock unless a test put another in place.
// The clock given stays owned by the caller; null restores the system clock.
IHorloge& Horloge();
void DefinirHorloge(IHorloge* horloge);
inline TDateTime Now() { return Horloge().DateHeure(); }

// Date and time parts of a TDateTime (proleptic Gregorian calendar).
struct TDateHeureDecodee {
  int Annee = 1899, Mois = 12, Jour = 30, Heure = 0, Minute = 0, Seconde = 0, Milliseconde = 0;
};
TDateHeureDecodee DecoderDateHeure(TDateTime valeur);
TDateTime EncoderDateHeure(int annee, int mois, int jour, int heure = 0, int minute = 0,
                           int seconde = 0, int milliseconde = 0);
