/*
 * Starts the kernel modules, fills and reads back the formatters, and stops the process on a
 * broken invariant. Lecteur builds on Formatteur, so one flag chooses the same kind in both.
 * Modules stay up once started, while Ramasser can run after each input.
 */
#include "Commun.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/arrays/Arrays.h"
#include "kernel/objects/Modules.h"
#include "kernel/services/RamasseMiettes.h"

namespace fuzz {

void DemarrerModules() {
  static TExecuteurModules* modules = [] {
    auto* m = new TExecuteurModules;  // never finalised: the run ends by exit
    m->Initialiser(ModulesKernel());
    return m;
  }();
  (void)modules;
}

void Ramasser() {
  if (TSingletonRamasseMiettes::EstDemarre()) TSingletonRamasseMiettes::Executer();
}

std::unique_ptr<TBinaryFormatter> Formatteur(bool avecTaille) {
  if (avecTaille) return std::make_unique<TBinaryFormatterWithSize>();
  return std::make_unique<TBinaryFormatter>();
}

std::unique_ptr<TBinaryFormatter> Lecteur(bool avecTaille, std::span<const std::uint8_t> octets) {
  auto f = Formatteur(avecTaille);
  f->Flux().WriteBuffer(octets.data(), std::int64_t(octets.size()));
  // Writing moves the position past the bytes; without this return to 0 a read would begin at the
  // end.
  f->Flux().SetPosition(0);
  return f;
}

Octets Contenu(TBinaryFormatter& f) {
  const std::uint8_t* debut = f.Memoire();
  // A null Memoire gives an empty vector.
  return debut ? Octets(debut, debut + f.Taille()) : Octets();
}

std::span<const TClass* const> ClassesTableaux() {
#define VR_FUZZ_TABLEAUX(Nom_) &TArrayOf##Nom_::Classe(), &TPagedArrayOf##Nom_::Classe(), &TFixedArrayOf##Nom_::Classe()
  // The order is part of the array seeds' format: TArrayOfInteger is entry 6, its paged form 7,
  // its fixed form 8.
  static const TClass* const classes[] = {
      VR_FUZZ_TABLEAUX(TObject),   VR_FUZZ_TABLEAUX(Cardinal), VR_FUZZ_TABLEAUX(Integer),
      VR_FUZZ_TABLEAUX(Booleen),   VR_FUZZ_TABLEAUX(Double),   VR_FUZZ_TABLEAUX(Duree),
      VR_FUZZ_TABLEAUX(Int64),     VR_FUZZ_TABLEAUX(Real),     VR_FUZZ_TABLEAUX(Single),
      VR_FUZZ_TABLEAUX(String),    VR_FUZZ_TABLEAUX(TDateTime), VR_FUZZ_TABLEAUX(WideString),
      &TArrayOfIInterface::Classe(), &TArrayOfClasses::Classe(),
  };
#undef VR_FUZZ_TABLEAUX
  return classes;
}

void Echec(const char* quoi) {
  std::fprintf(stderr, "invariant broken: %s\n", quoi);
  std::abort();
}

}  // namespace fuzz
