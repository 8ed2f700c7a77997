/*
 * Lists the modules of the database layer in one constant table that ModulesDatabase exposes. A
 * row gives a name, a function that starts the module, a function that ends it, and two flags;
 * either function may be null. The field classes have no start function of their own: instances of
 * one template take that place.
 */
#include "database/ModulesDatabase.h"

#include "database/ArraysArticle.h"
#include "database/Base.h"
#include "database/ChampReference.h"
#include "database/Champs.h"
#include "database/ParametreReferenceArticle.h"
#include "database/TableXi.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "database/translation/HooksTraduction.h"

namespace {

// Each instance is a plain function without parameters, which is what a row can point to; the
// class to register is fixed by the template argument.
template <class C>
void EnregistrerChamp() {
  EnregistrerClasseChamp(C::Classe());
}

// The order of the rows matters: a module may rely on those above it, which start earlier and end
// later.
const TModule kModules[] = {
    {"Xi", &InitialiserModuleXi, nullptr, true, false},
    {"ArrayOfDomaine", &InitialiserArrayOfDomaine, nullptr, false, false},
    {"ParametreReferenceArticle", &InitialiserParametreReferenceArticle, nullptr, true, false},
    // Started first so that it ends last: the registry of field classes.
    {"Champ", nullptr, &FinaliserRegistreChamps, true, false},
    {"ChampBooleen", &EnregistrerChamp<TChampBooleen>, nullptr, true, false},
    {"ChampCardinal", &EnregistrerChamp<TChampCardinal>, nullptr, true, false},
    {"ChampInteger", &EnregistrerChamp<TChampInteger>, nullptr, true, false},
    {"ChampInt64", &EnregistrerChamp<TChampInt64>, nullptr, true, false},
    {"ChampDouble", &EnregistrerChamp<TChampDouble>, nullptr, true, false},
    {"ChampReal", &EnregistrerChamp<TChampReal>, nullptr, true, false},
    {"ChampSingle", &EnregistrerChamp<TChampSingle>, nullptr, true, false},
    {"ChampTDateTime", &EnregistrerChamp<TChampTDateTime>, nullptr, true, false},
    {"ChampDuree", &EnregistrerChamp<TChampDuree>, nullptr, true, false},
    {"ChampString", &EnregistrerChamp<TChampString>, nullptr, true, false},
    {"ChampWideString", &EnregistrerChamp<TChampWideString>, nullptr, true, false},
    {"ChampObject", &EnregistrerChamp<TChampObject>, nullptr, true, false},
    {"ChampInterface", &EnregistrerChamp<TChampInterface>, nullptr, true, false},
    {"ChampReference", &EnregistrerChamp<TChampReference>, nullptr, true, false},
    {"Base", &InitialiserModuleBase, nullptr, true, false},
    {"HooksTraduction", nullptr, &FinaliserHooksTraduction, true, false},
    {"ChangementDeLangue", nullptr, &FinaliserChangementDeLangue, true, false},
    {"Traduction", &InitialiserTraduction, &FinaliserTraduction, true, true},
};

}  // namespace

// The array has static storage, so the returned view needs no copy and no owner.
std::span<const TModule> ModulesDatabase() { return kModules; }
