// The registry's hive files from outside: the bytes become the machine hive
// in a folder of this run, then keys and values are asked for and written.
// A hive that loads must take a new key and value and give the value back.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Commun.h"
#include "platform/registry/Magasin.h"

namespace {

const std::string* g_aEffacer = nullptr;

const std::string& Fichier() {
  static const std::string fichier = [] {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string modele = std::string(base) + "/vr-fuzz-registre-XXXXXX";
    if (!::mkdtemp(modele.data())) fuzz::Echec("no folder for the hive");
    ::setenv("VR_REGISTRE_MACHINE", modele.c_str(), 1);
    // The folder goes with the run when it ends normally; the path is kept
    // apart, since this static is destroyed before the handler runs.
    g_aEffacer = new std::string(Cp1252VersUtf8(registre::FichierRuche(registre::TRuche::Machine)));
    std::atexit([] {
      for (const char* suffixe : {"", ".verrou", ".tmp"}) std::remove((*g_aEffacer + suffixe).c_str());
      ::rmdir(g_aEffacer->substr(0, g_aEffacer->rfind('/')).c_str());
    });
    return *g_aEffacer;
  }();
  return fichier;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace registre;
  const std::string& fichier = Fichier();
  FILE* f = std::fopen(fichier.c_str(), "wb");
  if (!f) fuzz::Echec("hive file not writable");
  if (taille > 0 && std::fwrite(donnees, 1, taille, f) != taille) fuzz::Echec("hive file not written");
  std::fclose(f);

  OuvrirCle(TRuche::Machine, "Logiciel\\VR");
  LireValeur(TRuche::Machine, "Logiciel\\VR", "Nom");
  if (CreerCle(TRuche::Machine, "Logiciel\\Fuzz")) {
    TValeur v;
    v.Type = TTypeValeur::Entier;
    v.Octets = {1, 2, 3, 4};
    if (!EcrireValeur(TRuche::Machine, "logiciel\\fuzz", "Valeur", v)) fuzz::Echec("a loaded hive takes no value");
    const auto relue = LireValeur(TRuche::Machine, "LOGICIEL\\Fuzz\\", "VALEUR");
    if (!relue || relue->Type != v.Type || relue->Octets != v.Octets) fuzz::Echec("a written value reads back otherwise");
    if (!SupprimerValeur(TRuche::Machine, "Logiciel\\Fuzz", "Valeur")) fuzz::Echec("a written value cannot be deleted");
  }
  return 0;
}
