#include "platform/loop/Horloge.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t kJoursJusquA1970 = 25569;  // 1899-12-30 to 1970-01-01

THorlogeSysteme& HorlogeSysteme() {
  static THorlogeSysteme horloge;
  return horloge;
}

std::atomic<IHorloge*> g_horloge{nullptr};

// Days from 1970-01-01 of a civil date, and back.
std::int64_t JoursDepuisCivil(std::int64_t a, unsigned m, unsigned j) {
  a -= m <= 2;
  const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
  const unsigned ae = unsigned(a - ere * 400);
  const unsigned jda = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + j - 1;
  const unsigned jde = ae * 365 + ae / 4 - ae / 100 + jda;
  return ere * 146097 + std::int64_t(jde) - 719468;
}

void CivilDepuisJours(std::int64_t z, int& annee, int& mois, int& jour) {
  z += 719468;
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned jde = unsigned(z - ere * 146097);
  const unsigned ae = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const unsigned jda = jde - (365 * ae + ae / 4 - ae / 100);
  const unsigned mp = (5 * jda + 2) / 153;
  jour = int(jda - (153 * mp + 2) / 5 + 1);
  mois = int(mp < 10 ? mp + 3 : mp - 9);
  annee = int(std::int64_t(ae) + ere * 400 + (mois <= 2));
}

}  // namespace

std::int64_t THorlogeSysteme::Maintenant() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TDateTime THorlogeSysteme::DateHeure() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The local time of a second is taken once: a peer's every message is
  // dated, and the conversion takes the zone's lock and rules each time.
  // The zone's offset only changes on a second's boundary.
  thread_local std::time_t seconde = -1;
  thread_local std::tm local{};
  if (ts.tv_sec != seconde) {
    localtime_r(&ts.tv_sec, &local);
    seconde = ts.tv_sec;
  }
  return EncoderDateHeure(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, int(ts.tv_nsec / 1000000));
}

IHorloge& Horloge() {
  IHorloge* h = g_horloge.load(std::memory_order_acquire);
  return h ? *h : HorlogeSysteme();
}

void DefinirHorloge(IHorloge* horloge) { g_horloge.store(horloge, std::memory_order_release); }

TDateHeureDecodee DecoderDateHeure(TDateTime valeur) {
  TDateHeureDecodee d;
  if (!std::isfinite(valeur)) return d;
  // The date is the integral part; the time of day the fraction, whatever the sign.
  double jours = std::trunc(valeur);
  std::int64_t ms = std::llround(std::fabs(valeur - jours) * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  CivilDepuisJours(std::int64_t(jours) - kJoursJusquA1970, d.Annee, d.Mois, d.Jour);
  d.Heure = int(ms / 3600000);
  d.Minute = int(ms / 60000 % 60);
  d.Seconde = int(ms / 1000 % 60);
  d.Milliseconde = int(ms % 1000);
  return d;
}

TDateTime EncoderDateHeure(int annee, int mois, int jour, int heure, int minute, int seconde,
                           int milliseconde) {
  const double jours = double(JoursDepuisCivil(annee, unsigned(mois), unsigned(jour)) + kJoursJusquA1970);
  const double fraction =
      (double(heure) * 3600000.0 + minute * 60000.0 + seconde * 1000.0 + milliseconde) / 86400000.0;
  return jours >= 0 ? jours + fraction : jours - fraction;
}
