#pragma once
// The control file of a base: the base's own file, which carries its
// parameters and serves as its lock between processes. The first lock opens
// the file in the mode asked (read-write and exclusive for a server), which
// keeps any other process from locking the same base until the last lock is
// released; nested locks mark the periods in which the base is changed, and
// the end of one writes the parameters back.
//
// States (lock count):
//   1. unlocked (0): the file is closed;
//   2. locked (1): the file is open in the mode of the first lock, and the
//      grouped-broadcast level is the highest any lock asked;
//   3. nested (above 1).
// Invariants:
//   - the file is open exactly while the count is above 0 (unless the lock
//     is turned off, when nothing opens or counts);
//   - the grouped-broadcast level is raised only by a lock actually taken,
//     and back to 0 once the last is released;
//   - the parameters are written back through the atomic save: a failed or
//     interrupted write leaves the last good file, and the lock is kept;
//     parameters the file holds already are not written again;
//   - the first lock carries out the save of the base that a killed process
//     left half made (TerminerEnregistrementBase) before the file is opened
//     and its parameters read.
#include <cstdint>
#include <functional>
#include <vector>

#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"

// A base file that may carry the parameters of the base.
class INetFichierParametres : public virtual IInterface {
 public:
  VR_GUID("{1897C092-033C-4D61-ABE9-1490655F7CED}");
  virtual void SetAvecParametres(bool valeur) = 0;
  virtual bool GetAvecParametres() = 0;
  virtual TErreur* LireParametres(IFormatter& lecteur, std::int32_t tailleMax) = 0;
  virtual TErreur* EcrireParametres(IFormatter& ecrivain, std::int32_t tailleMax) = 0;
  virtual TErreur* ChargerParametres() = 0;
  virtual TErreur* EnregistrerParametres() = 0;
};

class TNetFichierParametres : public TNetFichier, public INetFichierParametres {
  VR_CLASSE_DECLARER(TNetFichierParametres, TNetFichier)
  using TNetFichier::TNetFichier;

  static constexpr std::int32_t kTailleMaxParametres = 2147483647;

  void SetAvecParametres(bool valeur) override { avecParametres_ = valeur; }
  bool GetAvecParametres() override { return avecParametres_; }
  // The parameters' own form, given by the class that knows them; nothing here.
  TErreur* LireParametres(IFormatter&, std::int32_t) override { return nullptr; }
  TErreur* EcrireParametres(IFormatter&, std::int32_t) override { return nullptr; }
  // From the open file at its position.
  TErreur* ChargerParametres() override;
  // The parameters written from the start of the open file, the bytes after
  // them kept, and the whole saved atomically; the file stays open.
  TErreur* EnregistrerParametres() override;

 protected:
  // Saves these bytes as the open file unless it holds them already: every
  // answer writes the parameters again, and so does the end of a nested
  // lock, so that most writes would cost a save and its syncs for nothing.
  TErreur* EnregistrerSiChange(const TMemoryStream& image);
  // The bytes the open disk file holds, when they are known without reading
  // it (found there or saved there through EnregistrerSiChange, on this very
  // open form of the file); null otherwise. Every base file is replaced
  // whole, never written in place, so a new content comes with a new open
  // form, which is not the one remembered.
  const std::vector<std::uint8_t>* ContenuConnu();

 private:
  void RetenirContenu(std::vector<std::uint8_t> octets);

  bool avecParametres_ = true;
  // What the open form numbered `numeroConnu_` holds (0: nothing known).
  std::uint64_t numeroConnu_ = 0;
  std::vector<std::uint8_t> contenuConnu_;
};

class TNetControleBase : public TNetFichierParametres, public IControleBase {
  VR_CLASSE_DECLARER(TNetControleBase, TNetFichierParametres)
  TNetControleBase(TNetBase* base, const String& extension, const TClasseFormatter& classeFormatter,
                   bool sansVerrouillage = false);
  // The control file of a base as the base makes it: ".SMP", locking.
  TNetControleBase(TNetBase* base, const TClasseFormatter& classeFormatter)
      : TNetControleBase(base, ".SMP", classeFormatter) {}
  ~TNetControleBase() override;

  std::int32_t NombreVerrous() override { return verrous_; }
  bool EstVerrouillee() override { return verrous_ > 0; }
  bool GetSansVerrouillage() override { return sansVerrouillage_; }
  void SetSansVerrouillage(bool valeur) override { sansVerrouillage_ = valeur; }
  bool GetLectureAutorisee() override { return lectureAutorisee_; }
  void SetLectureAutorisee(bool valeur) override { lectureAutorisee_ = valeur; }
  bool GetLireParametresAuVerrouillage() override { return lireParametresAuVerrouillage_; }
  void SetLireParametresAuVerrouillage(bool valeur) override { lireParametresAuVerrouillage_ = valeur; }
  // A file held by another process is not waited for (`attendre` changes
  // nothing): the lock is then not taken, without a word. Nor is it while
  // another process makes a save of the base, or when the save a killed one
  // left cannot be carried out: the error says which.
  TErreur* Verrouiller(bool attendre, std::uint8_t mode, std::uint8_t niveau) override;
  TErreur* Deverrouiller(bool tout) override;

 private:
  void VerifierInvariants() const;

  std::int32_t verrous_ = 0;
  bool sansVerrouillage_ = false;
  bool lireParametresAuVerrouillage_ = true;
  bool lectureAutorisee_ = true;
};

// Reads the current base (NumeroBaseCourante) from its files, under a wait
// screen, after running `avant` (which declares its tables), when the base
// reads its parameters at each lock: True when the reading went through.
// After a reading that failed before, the reason recorded
// (MotifInterruptionLecture) is shown, unless the reader showed its own,
// and the answer is False without reading. A reading that fails here
// answers False, and the parameters are read again at the next first lock.
// While the base is read this way the first lock does not read the
// parameters (ChargementBaseEnCours), until AvecControleBase.
bool ConfirmerConversionBase(const std::function<void()>& avant, const String& titre);
// Runs `action` with the control file of the current base, then ends the
// loading begun by ConfirmerConversionBase.
void AvecControleBase(const std::function<void(IControleBase&)>& action);

// Notified with the control file when the first lock is taken and when the
// last is released.
extern TypeEventId EvenementVerrouillageBase;
extern TypeEventId EvenementDeverrouillageBase;

void InitialiserNetControleBase();
