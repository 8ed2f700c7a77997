// Each layer, and each folder of the kernel, may include only itself and what
// lies below it: an upward include would tie a lower layer to everything built
// on it and, between kernel folders, close a cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom first. A folder not listed here belongs to the layer of its parent.
// In the network library the transport knows no message's meaning, the
// network objects ride on no socket, the users base speaks through the
// transport, the sessions serve both, and the network base answers requests
// through the sessions' request context. In the planning layer the base
// knows no table, and the tables (the mechanism, the reference tables) know
// none of the entities above them; the placement engine works on the tables
// and is called by the entities' commands, which answer what it asks of
// them through an interface they plug.
const std::vector<std::string> kOrdre = {
    "platform",
    "kernel/objects",
    "kernel/containers",
    "kernel/traces",
    "kernel/values",
    "kernel/texts",
    "kernel/services",
    "kernel/arrays",
    "kernel/parameters",
    "kernel/coding",
    "kernel/system",
    "kernel",
    "database",
    "network/transport",
    "network/objects",
    "network/users",
    "network/sessions",
    "network/bases",
    "network",
    "planning/base",
    "planning/tables",
    "planning/placement",
    "planning/entities",
    "planning",
    "ui",
    "app",
    "services",
};

// The rank of a path under src/ ("kernel/values/Duree.h"): its longest listed prefix.
int Rang(const std::string& chemin) {
  int rang = -1;
  std::size_t longueur = 0;
  for (std::size_t i = 0; i < kOrdre.size(); ++i) {
    const std::string& p = kOrdre[i];
    if (chemin.compare(0, p.size(), p) == 0 && chemin.size() > p.size() && chemin[p.size()] == '/' &&
        p.size() > longueur) {
      rang = static_cast<int>(i);
      longueur = p.size();
    }
  }
  return rang;
}

TEST(Couches, LeRangSuitLePlusLongPrefixe) {
  EXPECT_EQ(kOrdre[Rang("kernel/values/Duree.h")], "kernel/values");
  EXPECT_EQ(kOrdre[Rang("kernel/ModulesKernel.cpp")], "kernel");
  EXPECT_EQ(kOrdre[Rang("platform/rtl/Chaine.h")], "platform");
  EXPECT_EQ(kOrdre[Rang("network/sessions/SvServeur.h")], "network/sessions");
  EXPECT_EQ(kOrdre[Rang("network/ModulesNetwork.h")], "network");
  EXPECT_EQ(kOrdre[Rang("planning/entities/Matiere.h")], "planning/entities");
  EXPECT_EQ(Rang("kernelx/Objet.h"), -1);
}

TEST(Couches, AucuneInclusionNeRemonte) {
  const fs::path src = fs::path(VR_SOURCE_DIR) / "src";
  const std::regex inclusion(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const auto& entree : fs::recursive_directory_iterator(src)) {
    auto ext = entree.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string fichier = fs::relative(entree.path(), src).generic_string();
    const int rang = Rang(fichier);
    if (rang < 0) continue;
    std::ifstream f(entree.path());
    std::string ligne;
    int numero = 0;
    while (std::getline(f, ligne)) {
      ++numero;
      std::smatch m;
      if (!std::regex_search(ligne, m, inclusion)) continue;
      const int cible = Rang(m[1].str());
      EXPECT_LE(cible, rang) << fichier << ":" << numero << " includes " << m[1].str() << ", above its layer";
    }
  }
}

// Qt stays in the window layers: the platform's window folder, the kit and
// the skinned layer, the screens, the services' windows, and the program's
// main that opens them.
// Everything else, the rest of the platform included, links no Qt, so that
// the headless server and its tests never start it.
bool CoteFenetre(const std::string& fichier) {
  for (const char* dossier : {"platform/ui/", "ui/", "app/window/", "services/window/"})
    if (fichier.compare(0, std::strlen(dossier), dossier) == 0) return true;
  return fichier == "app/main.cpp";
}

TEST(Couches, QtEtLesCouchesFenetreNeSortentPasDuCoteFenetre) {
  EXPECT_TRUE(CoteFenetre("platform/ui/PontBoucleQt.h"));
  EXPECT_TRUE(CoteFenetre("app/window/FenetreServeur.cpp"));
  EXPECT_FALSE(CoteFenetre("app/ApplicationServeur.cpp"));
  EXPECT_FALSE(CoteFenetre("platform/loop/BoucleMessages.cpp"));
  const fs::path src = fs::path(VR_SOURCE_DIR) / "src";
  const std::regex qt(R"re(^\s*#\s*include\s*<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]*)>)re");
  const std::regex fenetre(R"re(^\s*#\s*include\s*"((platform/ui|ui|app/window|services/window)/[^"]+)")re");
  int vus = 0;
  for (const auto& entree : fs::recursive_directory_iterator(src)) {
    auto ext = entree.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string fichier = fs::relative(entree.path(), src).generic_string();
    if (CoteFenetre(fichier)) continue;
    ++vus;
    std::ifstream f(entree.path());
    std::string ligne;
    int numero = 0;
    while (std::getline(f, ligne)) {
      ++numero;
      if (ligne.find("include") == std::string::npos) continue;
      std::smatch m;
      EXPECT_FALSE(std::regex_search(ligne, m, qt)) << fichier << ":" << numero << " includes Qt";
      if (std::regex_search(ligne, m, fenetre) && fichier != "app/main.cpp")
        ADD_FAILURE() << fichier << ":" << numero << " includes " << m[1].str() << ", a window layer";
    }
  }
  EXPECT_GT(vus, 100);
}

}  // namespace
