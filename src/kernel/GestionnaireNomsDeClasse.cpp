/*
 * Keeps one program-wide map from class names to class descriptions, created by the first
 * registration and dropped by Finaliser.
 */
#include "kernel/GestionnaireNomsDeClasse.h"

#include <memory>

#include "kernel/containers/Associations.h"

VR_CLASSE_IMPL(TGestionnaireNomsDeClasse)

namespace {
std::unique_ptr<TAssociationStringClass> g_classes;
}

void TGestionnaireNomsDeClasse::Enregistrer(const TClass& classe) {
  if (!g_classes) {
    g_classes = std::make_unique<TAssociationStringClass>(false, false);
    // Tied to the map's creation, so a registration after Finaliser does it again.
    TClasseFinalisable::Enregistrer<TGestionnaireNomsDeClasse>();
  }
  g_classes->Associer(classe.ClassName(), &classe);
}

const TClass* TGestionnaireNomsDeClasse::TrouverClasse(const String& nom) {
  return g_classes ? g_classes->Valeur(nom) : nullptr;
}

void TGestionnaireNomsDeClasse::Finaliser() { g_classes.reset(); }
