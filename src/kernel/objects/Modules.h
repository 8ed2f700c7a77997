#pragma once
// Module start-up and exit, run by one explicit runner in a fixed order:
// nothing depends on the order of static initialisation, since event
// identifiers and the last registration by name depend on this order.
#include <span>
#include <vector>

#include "platform/rtl/Chaine.h"

// The module trace routine: receives the start and exit texts of the modules
// and does nothing with them. Tests may listen.
void TracerModule(const String& texte);
using TEcouteurTracerModule = void (*)(const String& texte);
void DefinirEcouteurTracerModule(TEcouteurTracerModule ecouteur);

struct TModule {
  const char* Nom;
  void (*Initialiser)() = nullptr;
  void (*Finaliser)() = nullptr;
  bool TraceInitialisation = true;  // hands "Initialisation du module X." to TracerModule
  bool TraceFinalisation = true;    // hands "Finalisation du module X." to TracerModule
};

// Runs each module's start-up once, in the given order (a module met again does
// nothing), and the exits in the reverse order.
class TExecuteurModules {
 public:
  void Initialiser(std::span<const TModule> modules);
  void Finaliser();
  ~TExecuteurModules() { Finaliser(); }

 private:
  std::vector<const TModule*> initialises_;
};

// The modules of the kernel layer, lowest first.
std::span<const TModule> ModulesKernel();
