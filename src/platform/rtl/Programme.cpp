/*
 * Keeps the command line in Windows-1252 and finds the running program's path and folder.
 * DefinirLigneDeCommande fills the one list that ParamStr and ParamCount read. Index 0 and
 * RepertoireApplication go through /proc/self/exe instead of that list.
 */
#include "platform/rtl/Programme.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {
std::vector<String>& Arguments() {
  static std::vector<String> arguments;
  return arguments;
}

String Executable() {
  char chemin[PATH_MAX];
  // readlink adds no terminating zero: the length it returns marks the end.
  auto n = ::readlink("/proc/self/exe", chemin, sizeof chemin - 1);
  return n > 0 ? String(chemin, std::size_t(n)) : String();
}
}  // namespace

void DefinirLigneDeCommande(int argc, char** argv) {
  auto& a = Arguments();
  a.clear();
  for (int i = 0; i < argc; ++i) a.push_back(Utf8VersCp1252(argv[i]));
}

String ParamStr(int index) {
  auto& a = Arguments();
  if (index == 0) return Utf8VersCp1252(Executable());
  return index > 0 && index < int(a.size()) ? a[std::size_t(index)] : String();
}

// The program's own entry is not counted.
int ParamCount() { return Arguments().empty() ? 0 : int(Arguments().size()) - 1; }

const String& RepertoireApplication() {
  static const String repertoire = [] {
    String chemin = Cp1252VersUtf8(ParamStr(0));
    char* complet = ::realpath(chemin.c_str(), nullptr);
    if (complet) {
      chemin = complet;
      std::free(complet);
    }
    auto barre = chemin.rfind('/');
    return Utf8VersCp1252(barre == String::npos ? String("./") : chemin.substr(0, barre + 1));
  }();
  return repertoire;
}
