/*
 * Lists the kernel's modules in the order in which they start, each with a name, a start function,
 * an end function and two flags. A null pointer stands where a module has nothing to run at that
 * stage, and some entries have neither function. The position of an entry is part of its meaning:
 * a module that needs another one at its start must stand below it, and ends run in the opposite
 * direction.
 */
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/coding/Codage.h"
#include "kernel/objects/Modules.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/values/TableauIndices.h"
#include "kernel/services/RamasseMiettes.h"
#include "kernel/services/ServicesApplication.h"
#include "kernel/values/Version.h"
#include "kernel/arrays/Arrays.h"
#include "kernel/parameters/Arbre.h"
#include "kernel/parameters/ProprietePubliee.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/parameters/Serializable.h"
#include "kernel/parameters/Verification.h"
#include "kernel/parameters/Parametres.h"
#include "kernel/traces/PileAppels.h"
#include "kernel/system/Registre.h"
#include "kernel/system/RegistreComposant.h"

namespace {

// Table entries hold functions without arguments, so this wrapper supplies the class to register.
void InitialiserTableauIndices() { EnregistrerClasse(TTableauIndices::Classe()); }

// First to start, so last to end: every class-level state is released after
// the exit of every module that registered one.
const TModule kModules[] = {
    {"ClasseFinalisable", nullptr, &TClasseFinalisable::FinaliserTout, false, false},
    {"ObjetEvent", nullptr, nullptr, true, false},
    {"ServicesApplication", &InitialiserServicesApplication, nullptr, true, false},
    {"RamasseMiettes", &InitialiserRamasseMiettes, nullptr, true, false},
    // The array modules only register their classes.
    {"ArrayOfObject", &ModulesArray::ArrayOfObject, nullptr, false, false},
    // The interface arrays register nothing.
    {"ArrayOfCardinal", &ModulesArray::ArrayOfCardinal, nullptr, false, false},
    {"ArrayOfClasses", &ModulesArray::ArrayOfClasses, nullptr, false, false},
    {"ArrayOfInteger", &ModulesArray::ArrayOfInteger, nullptr, false, false},
    {"ArrayOfBooleen", &ModulesArray::ArrayOfBooleen, nullptr, false, false},
    {"ArrayOfDouble", &ModulesArray::ArrayOfDouble, nullptr, false, false},
    {"ArrayOfDuree", &ModulesArray::ArrayOfDuree, nullptr, false, false},
    {"ArrayOfInt64", &ModulesArray::ArrayOfInt64, nullptr, false, false},
    {"ArrayOfReal", &ModulesArray::ArrayOfReal, nullptr, false, false},
    {"ArrayOfSingle", &ModulesArray::ArrayOfSingle, nullptr, false, false},
    {"ArrayOfString", &ModulesArray::ArrayOfString, nullptr, false, false},
    {"ArrayOfTDateTime", &ModulesArray::ArrayOfTDateTime, nullptr, false, false},
    {"ArrayOfWideString", &ModulesArray::ArrayOfWideString, nullptr, false, false},
    {"TableauIndices", &InitialiserTableauIndices, nullptr, true, false},
    {"Version", &InitialiserModuleVersion, nullptr, true, false},
    // The parameter classes are registered by type name before any published
    // property is described; later modules may take a type name over.
    {"Parametres", &InitialiserParametres, nullptr, false, false},
    {"ProprietePubliee", &InitialiserProprietesPubliees, nullptr, true, false},
    {"Serializable", &InitialiserSerializable, nullptr, true, false},
    {"Arbre", &InitialiserArbre, nullptr, true, false},
    {"Resultat", &InitialiserResultat, nullptr, true, false},
    {"Verification", &InitialiserVerification, nullptr, true, false},
    {"PileAppels", nullptr, &FinaliserPileAppels, false, false},
    {"Codage", &InitialiserCodage, nullptr, false, false},
    {"SVPath", nullptr, nullptr, true, true},
    {"SVDirectory", nullptr, nullptr, true, true},
    {"BureauWindows", nullptr, nullptr, true, false},
    {"RegistreComposant", &ComposantRegistre::TRegistre::DeclarerProprietes, nullptr, false, false},
    {"Registre", nullptr, &FinaliserRegistre, true, true},
};

}  // namespace

// The span is a view of the constant static array: nothing is copied, the caller frees nothing,
// and the count follows the array when an entry is added. Read backwards for the end, the list
// gives FinaliserRegistre, then FinaliserPileAppels, and last FinaliserTout. A new module with
// class-level state to release must therefore stay below the first entry.
std::span<const TModule> ModulesKernel() { return kModules; }
