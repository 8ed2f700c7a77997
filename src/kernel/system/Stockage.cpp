/*
 * Keeps the values in one contiguous array resized by whole blocks, so that blocs_ stays the
 * smallest number of blocks that holds nombre_ values. pile_ only decides which end Extraire takes
 * from; a queue shifts the remaining values down at each removal.
 */
#include "kernel/system/Stockage.h"

#include <cstring>

#include "kernel/system/Memoire.h"

VR_CLASSE_IMPL(TStockage)
VR_CLASSE_IMPL(TPile)

TStockage::~TStockage() { Redimensionner(0); }

void TStockage::Redimensionner(std::int32_t blocs) {
  void* bloc = donnees_;
  ReallouerMemoire(bloc, std::size_t(blocs_) * kTailleBloc * sizeof(std::uintptr_t),
                   std::size_t(blocs) * kTailleBloc * sizeof(std::uintptr_t));
  donnees_ = static_cast<std::uintptr_t*>(bloc);
  blocs_ = blocs;
}

void TStockage::Ajouter(std::uintptr_t valeur) {
  nombre_ += 1;
  if (blocs_ * kTailleBloc < nombre_) Redimensionner(blocs_ + 1);
  donnees_[nombre_ - 1] = valeur;
}

std::uintptr_t TStockage::Extraire() {
  // A stored 0 looks the same as this answer; NonVide tells the two apart.
  if (nombre_ == 0) return 0;
  std::uintptr_t valeur;
  if (pile_) {
    valeur = donnees_[nombre_ - 1];
  } else {
    valeur = donnees_[0];
    std::memmove(donnees_, donnees_ + 1, std::size_t(nombre_ - 1) * sizeof(std::uintptr_t));
  }
  nombre_ -= 1;
  // From 11 values in 2 blocks, one removal leaves 10 and gives a block back; removing the last
  // value leaves 0 blocks.
  if ((blocs_ - 1) * kTailleBloc >= nombre_) Redimensionner(blocs_ - 1);
  return valeur;
}

void TStockage::Copier(const TStockage* autre) {
  if (!autre || autre == this) {
    if (autre == this) {
      // Fixed before the loop: Ajouter raises nombre_, so testing it directly would never end.
      std::int32_t n = nombre_;
      for (std::int32_t i = 0; i < n; ++i) Ajouter(donnees_[i]);
    }
    return;
  }
  for (std::int32_t i = 0; i < autre->nombre_; ++i) Ajouter(autre->donnees_[i]);
}
