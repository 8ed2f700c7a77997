#pragma once
// One open base as the network library sees it: its version, its states,
// its data by name and its tables by number. This is the part that the base
// files and their formatters rely on; reading, writing and renaming the
// base as a whole come on top of it.
//
// Invariants:
//   1. every table of Tables() is also in the data by name, and its Numero
//      is its position in Tables();
//   2. the data by name are sorted by name, case ignored, and hold one
//      datum per name.
// The base does not own its data: whoever made a datum frees it, and the
// datum leaves its file when it goes; ViderTables only forgets them.
#include <cstdint>
#include <vector>

#include "kernel/services/ObjetEvent.h"
#include "kernel/values/Version.h"

class TCustomNetDonnee;
class TCustomNetTable;

class TNetBase : public TObjetEvent {
  VR_CLASSE_DECLARER(TNetBase, TObjetEvent)
  // `versionProgramme`: the version of this program's base format, which
  // every file written takes. The base itself starts at the null version.
  explicit TNetBase(const TypeVersion& versionProgramme);
  ~TNetBase() override;

  const TypeVersion& Version() const { return version_; }
  const TypeVersion& VersionProgramme() const { return versionProgramme_; }
  // Takes the version read from a file. A version that differs on its first
  // three parts rebuilds the tables for it (DeclarerTables); the null
  // version leaves the base without tables.
  void ChangerVersion(const TypeVersion& version);

  // States 0 to 7 of the base, one bit each.
  void ActiverEtat(std::uint8_t etat);
  void DesactiverEtat(std::uint8_t etat);
  bool EtatActif(std::uint8_t etat) const { return etat < 8 && (etats_ >> etat) & 1u; }

  // Stored under its name, a table also among the tables, numbered. A datum
  // of a name already held takes its place.
  void EnregistrerDonnee(TCustomNetDonnee* donnee);
  TCustomNetDonnee* DonneeParNom(const String& nom) const;
  const std::vector<TCustomNetTable*>& Tables() const { return tables_; }
  // The tables and the data by name are forgotten, not freed.
  void ViderTables();
  // Every table emptied of its content, before a file is read into it.
  virtual void ReinitialiserTables();

 protected:
  // Declares the tables of the base for the version; nothing here.
  virtual void DeclarerTables(const TypeVersion&) {}

 private:
  void VerifierInvariants() const;

  TypeVersion versionProgramme_;
  TypeVersion version_{};
  std::uint8_t etats_ = 0;
  std::vector<TCustomNetDonnee*> donnees_;
  std::vector<TCustomNetTable*> tables_;
};
