// The server program. Until the server itself stands, it runs the module
// start-ups and exits in order and ends.
#include <cstdio>

#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "platform/rtl/Programme.h"

int main(int argc, char** argv) {
  DefinirLigneDeCommande(argc, argv);
  DefinirEcouteurTracerModule([](const String& texte) { std::puts(Cp1252VersUtf8(texte).c_str()); });
  TExecuteurModules modules;
  modules.Initialiser(ModulesKernel());
  modules.Initialiser(ModulesDatabase());
  modules.Finaliser();
  return 0;
}
