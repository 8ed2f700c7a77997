#pragma once
// A room group resolved into real rooms: for each placed course that names
// the group, week by week, one room of a list of candidates given by the
// client, scored by how well it continues the course's use of a room and
// the courses next to it; the courses that occupy a chosen room lose it,
// get the group back and are served again in a further pass; the fathers
// are adjusted at the end.
//
// Passes are bounded, and a week in which no candidate's first place is
// free ends the resolution with an error: the courses keep the group for
// the weeks not served.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"
#include "platform/rtl/Chaine.h"

// A growable array of unsigned 32-bit values, positions from 1.
class ETableauCardinauxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TTableauCardinaux {
 public:
  static constexpr std::int32_t kCapaciteMax = 134217727;

  TTableauCardinaux() = default;
  virtual ~TTableauCardinaux() { Vider(); }
  TTableauCardinaux(const TTableauCardinaux&) = delete;
  TTableauCardinaux& operator=(const TTableauCardinaux&) = delete;

  std::int32_t Nombre() const { return nombre_; }
  std::int32_t Capacite() const { return capacite_; }
  std::uint32_t Element(std::int32_t i) const;
  void AffecterElement(std::int32_t i, std::uint32_t valeur);
  void FixerCapacite(std::int32_t n);
  // New elements are 0.
  void FixerNombre(std::int32_t n);
  void Vider();

 protected:
  // Capacity + a quarter above 64, + 16 above 8, else + 4.
  virtual void Grandir();
  // Raises ETableauCardinauxError with the translated message and the value.
  [[noreturn]] virtual void Erreur(const String& message, std::int32_t valeur) const;

 private:
  std::vector<std::uint32_t> elements_;
  std::int32_t nombre_ = 0;
  std::int32_t capacite_ = 0;
};

// The outcome of a resolution.
struct TResultatGenerationSalles {
  bool Resolue = true;
  // When not resolved: which course and week could not be served.
  String Erreur;
  std::int32_t Passes = 0;
  std::int32_t CoursServis = 0;
  std::int32_t CoursDeloges = 0;
};

// The resolution of that room group for the weeks given, candidates being
// room record numbers (0: no room). Answers the requester (result 0, and
// the error's text when a week could not be served).
TResultatGenerationSalles GenererSallesDuGroupeDeSalles(TNumeroArticle groupe,
                                                        const std::vector<std::uint32_t>& candidates,
                                                        const TypeDomaineHebdomadaire& semaines);

// The command's routine plugged into module 0x24 (null takes it back).
void InstallerGenerationSalles(bool installer);
