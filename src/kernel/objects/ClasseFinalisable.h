#pragma once
// Bases of the classes used only through class-level operations, and of the
// registries and singletons whose class-level state is released at program
// end, first registered first released.
#include "kernel/objects/Objet.h"

class TClasseNonInstanciable : public TObject {
  VR_CLASSE(TClasseNonInstanciable, TObject)
  TClasseNonInstanciable() = default;
};

class TClasseFinalisable : public TClasseNonInstanciable {
  VR_CLASSE(TClasseFinalisable, TClasseNonInstanciable)
  TClasseFinalisable() = default;

  using TFinaliseur = void (*)();
  // Appends the class to the process-wide list; a class already there is not
  // added again. Descendants register with Enregistrer<T>(), which takes their
  // static Finaliser().
  static void Enregistrer(const TClass& classe, TFinaliseur finaliser);
  template <class T>
  static void Enregistrer() { Enregistrer(T::Classe(), &T::Finaliser); }

  // Runs once at program end: finalises the registered classes in
  // registration order, including the ones registered meanwhile, at most
  // n + 101 of them for n registered at the start.
  static void FinaliserTout();
  static std::int32_t NombreEnregistrees();
};
