#pragma once
// A queue or a stack of pointer-size values (record numbers, object
// references) kept in blocks of 10. The values are not owned.
#include <cstdint>

#include "kernel/objects/Objet.h"

class TStockage : public TObject {
  VR_CLASSE(TStockage, TObject)
  static constexpr std::int32_t kTailleBloc = 10;

  explicit TStockage(bool pile) : pile_(pile) {}
  ~TStockage() override;

  void Ajouter(std::uintptr_t valeur);
  // The last value added (stack) or the first (queue); 0 when empty.
  std::uintptr_t Extraire();
  bool NonVide() const { return nombre_ > 0; }
  std::int32_t Nombre() const { return nombre_; }
  std::int32_t Blocs() const { return blocs_; }
  // Adds every value of the other store, first to last.
  void Copier(const TStockage* autre);

 private:
  void Redimensionner(std::int32_t blocs);

  std::int32_t nombre_ = 0;
  std::int32_t blocs_ = 0;
  std::uintptr_t* donnees_ = nullptr;
  bool pile_ = false;
};

class TPile : public TStockage {
  VR_CLASSE(TPile, TStockage)
  TPile() : TStockage(true) {}
};
