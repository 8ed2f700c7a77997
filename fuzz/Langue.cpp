// The translation layer's outside texts, the first byte picking which: the
// language file "Config.lng" (read from a folder of this run), a language
// module, or a module's resource-string map. A module name taken from the
// language file must stay in the language folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Commun.h"
#include "database/translation/AnalyseTraductions.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/ModulesRessources.h"

namespace {

const std::string* g_aEffacer = nullptr;

const String& Dossier() {
  static const String dossier = [] {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string modele = std::string(base) + "/vr-fuzz-langue-XXXXXX";
    if (!::mkdtemp(modele.data())) fuzz::Echec("no folder for the language file");
    const String d = Utf8VersCp1252(modele) + "/";
    DefinirRepertoireLangue(d);
    // The folder goes with the run when it ends normally; the path is kept
    // apart, since this static is destroyed before the handler runs.
    g_aEffacer = new std::string(modele);
    std::atexit([] {
      std::remove((*g_aEffacer + "/Config.lng").c_str());
      ::rmdir(g_aEffacer->c_str());
    });
    return d;
  }();
  return dossier;
}

void FichierLangue(std::string_view texte) {
  const String& dossier = Dossier();
  FILE* f = std::fopen(Cp1252VersUtf8(dossier + "Config.lng").c_str(), "wb");
  if (!f) fuzz::Echec("language file not writable");
  if (!texte.empty() && std::fwrite(texte.data(), 1, texte.size(), f) != texte.size()) fuzz::Echec("language file not written");
  std::fclose(f);
  TImplChangementDeLangue::Finaliser();  // forget the last input's file
  for (std::uint32_t locale : {0x0000u, 0x040Cu, 0x0807u, 0x0409u, 0x1234u}) {
    const String nom = NomModuleDeLangue(locale);
    if (nom.empty()) continue;
    if (nom.compare(0, dossier.size(), dossier) != 0 || !EstNomFichierNu(nom.substr(dossier.size())))
      fuzz::Echec("a module name leaves the language folder");
  }
  LireCheminMiseAJour();
}

void ModuleDeLangue(std::string_view octets) {
  String raison;
  VerifierModuleDeLangue(octets, &raison);
  ParcourirChaines(octets, [](const String& cle, const String& texte) {
    (void)cle;
    (void)texte;
  });
}

void CarteDrc(std::string_view texte) {
  TAnalyseurDrc analyseur(texte);
  String nom, chaine;
  std::int32_t identifiant = 0;
  std::size_t tours = 0;
  while (analyseur.Suivant(nom, identifiant)) {
    analyseur.TexteDrc(nom, chaine);
    if (++tours > texte.size() + 1) fuzz::Echec("the map reader does not move on");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerModules();
  if (taille == 0) return 0;
  const std::string_view reste(reinterpret_cast<const char*>(donnees + 1), taille - 1);
  switch (donnees[0] % 3) {
    case 0: FichierLangue(reste); break;
    case 1: ModuleDeLangue(reste); break;
    default: CarteDrc(reste); break;
  }
  return 0;
}
