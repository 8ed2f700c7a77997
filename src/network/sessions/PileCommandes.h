#pragma once
// The stack of the modification-command codes in progress. Every table
// routine that changes planning data pushes its code before the change and
// pops it after; a command that runs other commands for its own needs nests
// their codes above its own. The answer rule reads the depth: only the
// outermost command (depth 1) answers the request being executed, and a
// forced answer empties the stack, so that the pops still to come of an
// interrupted command do nothing.
//
// Invariants:
//  1. Profondeur() <= Capacite(); entries 0 .. Profondeur()-1 hold the codes
//     in push order, entry 0 the outermost command.
//  2. The capacity is a multiple of 50; it grows by 50 when a push finds the
//     storage full and shrinks by 50 only when a pop leaves more than 100
//     entries free, so a stack that swings around one depth never reallocates.
//  3. A pop on an empty stack changes nothing.
// States: empty (between requests), or holding the codes of the commands in
// progress of one request or of one of the administrator's own changes.
#include <cstdint>
#include <vector>

class TPileCommandes {
 public:
  static constexpr std::uint32_t kPasCapacite = 50;

  // Pushes the code; answers the new depth.
  std::uint32_t Empiler(std::uint32_t code);
  void Depiler();
  // The outermost code, 0 when the stack is empty.
  std::uint32_t CodeEnCours() const { return profondeur_ ? codes_[0] : 0; }
  std::uint32_t Profondeur() const { return profondeur_; }
  std::uint32_t Capacite() const { return std::uint32_t(codes_.size()); }
  // What a forced answer does: the commands in progress no longer count.
  void Vider() { profondeur_ = 0; }

 private:
  std::vector<std::uint32_t> codes_;  // sized to the capacity
  std::uint32_t profondeur_ = 0;
};

// The stack of the request context in force (see ContexteRequete.h).
std::uint32_t EmpilerCodeCommande(std::uint32_t code);
void DepilerCodeCommande();
std::uint32_t CodeCommandeEnCours();
std::uint32_t NombreCodesCommandeEnCours();

// Pushes on construction and pops on destruction, so that every path out of
// a command pops what it pushed.
class TCommandeEnCours {
 public:
  explicit TCommandeEnCours(std::uint32_t code) : profondeur_(EmpilerCodeCommande(code)) {}
  ~TCommandeEnCours() { DepilerCodeCommande(); }
  TCommandeEnCours(const TCommandeEnCours&) = delete;
  TCommandeEnCours& operator=(const TCommandeEnCours&) = delete;
  std::uint32_t Profondeur() const { return profondeur_; }

 private:
  std::uint32_t profondeur_;
};
