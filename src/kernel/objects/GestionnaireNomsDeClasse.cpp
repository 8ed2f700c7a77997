/*
 * Keeps one map from class name to metaclass, created by the first registration and dropped by
 * Finaliser; a later registration starts a new, empty one.
 */
#include "kernel/objects/GestionnaireNomsDeClasse.h"

#include <map>
#include <memory>

VR_CLASSE_IMPL(TGestionnaireNomsDeClasse)

namespace {
// Names compare byte for byte; a later registration under a name replaces the earlier.
std::unique_ptr<std::map<String, const TClass*>> g_classes;
}

void TGestionnaireNomsDeClasse::Enregistrer(const TClass& classe) {
  if (!g_classes) {
    g_classes = std::make_unique<std::map<String, const TClass*>>();
    // Enrols the finaliser only when a map is created, so once for each map's lifetime.
    TClasseFinalisable::Enregistrer<TGestionnaireNomsDeClasse>();
  }
  (*g_classes)[classe.ClassName()] = &classe;
}

const TClass* TGestionnaireNomsDeClasse::TrouverClasse(const String& nom) {
  if (!g_classes) return nullptr;
  auto it = g_classes->find(nom);
  return it == g_classes->end() ? nullptr : it->second;
}

void TGestionnaireNomsDeClasse::Finaliser() { g_classes.reset(); }
