/*
 * Opens a base file for reading and writing through a formatter, either on a caller's stream or on
 * a disk file. Both factories take the same path: build the bare object, pass it as controller to
 * the chosen formatter class, keep the formatter made, then call AfterConstruction. The disk path
 * first settles whether the file may exist, and can try a refused opening again.
 */
#include "network/bases/FichierReseau.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/system/Fichiers.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Format.h"

VR_CLASSE_IMPL(TFichierReseau, VR_INTERFACE(TFichierReseau, IFormatter))

TFichierReseau::TFichierReseau() {
  // Counting starts at 1, so 0 is never given. The atomic add keeps the numbers distinct between
  // threads, and relaxed order is enough because nothing else is published with them.
  static std::atomic<std::uint64_t> suivant{1};
  numero_ = suivant.fetch_add(1, std::memory_order_relaxed);
}

TFichierReseau::~TFichierReseau() = default;

std::unique_ptr<TFichierReseau> TFichierReseau::CreateSurFlux(TStream* flux, const TClasseFormatter& classe,
                                                              bool possedeFlux) {
  std::unique_ptr<TFichierReseau> fichier(new TFichierReseau);
  fichier->formatter_.reset(classe.SurFlux(flux, possedeFlux, fichier.get()));
  fichier->AfterConstruction();
  return fichier;
}

std::unique_ptr<TFichierReseau> TFichierReseau::CreateSurFichier(const String& nomFichier, std::uint8_t exclusif,
                                                                 const TClasseFormatter& classe, bool creer,
                                                                 bool ecraser, bool reessayer) {
  const bool existe = FileExists(nomFichier);
  if (!existe && !creer)
    throw EFCreateError(Format("Impossible de créer le fichier %s"_cp, {TPath::Developper(nomFichier)}));
  if (ecraser && existe && !fichiers::AccesFichiers().Supprimer(nomFichier))
    throw EFCreateError(Format("Impossible de créer le fichier %s"_cp, {TPath::Developper(nomFichier)}));
  const std::uint16_t mode =
      exclusif == 1 ? std::uint16_t(fmOpenReadWrite | fmShareExclusive) : std::uint16_t(fmOpenRead | fmShareDenyWrite);
  std::unique_ptr<TFichierReseau> fichier(new TFichierReseau);
  for (std::int32_t essai = 1;; ++essai) {
    try {
      fichier->formatter_.reset(classe.SurFichier(nomFichier, mode, fichier.get()));
      break;
    } catch (const EStreamError&) {
      // The last refusal leaves before the pause: 25 tries have at most 24 pauses of 20 ms between
      // them, so 480 ms are slept.
      if (!reessayer || essai >= kEssaisOuverture) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseOuvertureMs));
  }
  fichier->AfterConstruction();
  return fichier;
}
