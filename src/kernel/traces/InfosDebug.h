#pragma once
// Symbolic debug information appended to an executable: routines with their
// frame variables, source units with their line tables, all as offsets from
// the start of the program's code in memory. Read once, at the first lookup,
// from the end of the program's own file; a file without it gives empty
// tables, and call stacks then show addresses alone.
#include <cstdint>
#include <vector>

#include "platform/rtl/Chaine.h"

struct TParametreRoutine {
  String Nom;
  std::uint8_t Genre = 0;  // 0 register variable, 1 at a fixed offset from the frame pointer
  std::int32_t Valeur = 0;
};

struct TInfosDebugRoutine {
  String Nom;
  std::uint32_t Debut = 0;
  std::uint32_t Fin = 0;  // Debut + length - 1
  std::vector<TParametreRoutine> Parametres;
};

struct TAddresseEnLigne {
  std::uint32_t Adresse = 0;
  std::int32_t Ligne = 0;
};

struct TInfosDebugUnite {
  String Nom;  // without its folder
  std::vector<TAddresseEnLigne> Lignes;
};

class TInfosDebug {
 public:
  // Loads the process's own information on first use.
  static TInfosDebug& Processus();

  // Replaces the tables with what the file holds; code offsets count from
  // baseCode. Answers whether any information was found.
  bool ChargerFichier(const String& fichier, std::uintptr_t baseCode);
  void Vider();

  std::uintptr_t BaseCode() const { return baseCode_; }
  const std::vector<TInfosDebugRoutine>& Routines() const { return routines_; }
  const std::vector<TInfosDebugUnite>& Unites() const { return unites_; }

  // The unit whose first and last line entries enclose the offset.
  const TInfosDebugUnite* Unite(std::uint32_t offset) const;
  const TInfosDebugRoutine* Routine(std::uint32_t offset) const;
  // The number of the last line entry not above the offset; empty before the first.
  static String Ligne(const TInfosDebugUnite& unite, std::uint32_t offset);

 private:
  void ChargerProcessus();

  bool charge_ = false;
  std::uintptr_t baseCode_ = 0;
  std::vector<TInfosDebugRoutine> routines_;
  std::vector<TInfosDebugUnite> unites_;
};

// The address at which the program's code starts in memory.
std::uintptr_t BaseCodeProgramme();
