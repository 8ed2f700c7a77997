#pragma once
// The registry that finds a class again from its exact name, so that an
// object read from a file or a message can be rebuilt.
#include "kernel/objects/ClasseFinalisable.h"

class TGestionnaireNomsDeClasse : public TClasseFinalisable {
  VR_CLASSE(TGestionnaireNomsDeClasse, TClasseFinalisable)
  // A later class registered under a taken name becomes the one found.
  static void Enregistrer(const TClass& classe);
  // Nothing when the name is unknown or nothing was registered yet.
  static const TClass* TrouverClasse(const String& nom);
  static void Finaliser();
};

inline void EnregistrerClasse(const TClass& classe) { TGestionnaireNomsDeClasse::Enregistrer(classe); }
