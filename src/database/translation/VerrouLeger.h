#pragma once
// A light lock: zero at load, so it needs no set-up; re-entrant for the
// thread that holds it. The counter tells how many threads are inside or
// waiting.
#include <atomic>
#include <cstdint>
#include <mutex>

struct TVerrouLeger {
  std::atomic<std::uint32_t> Compteur{0};
  std::recursive_mutex Section;
};

void EntrerVerrouLeger(TVerrouLeger& verrou);
void SortirVerrouLeger(TVerrouLeger& verrou);

// Holds the lock for a scope.
class TGardeVerrouLeger {
 public:
  explicit TGardeVerrouLeger(TVerrouLeger& verrou) : verrou_(verrou) { EntrerVerrouLeger(verrou_); }
  ~TGardeVerrouLeger() { SortirVerrouLeger(verrou_); }
  TGardeVerrouLeger(const TGardeVerrouLeger&) = delete;
  TGardeVerrouLeger& operator=(const TGardeVerrouLeger&) = delete;

 private:
  TVerrouLeger& verrou_;
};
