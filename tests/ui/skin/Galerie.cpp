// Every screen of the skinned layer in the gallery builds and renders.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/Galerie.h"
#include "support/DossierTemporaire.h"
#include "ui/skin/GalerieSkin.h"

namespace {

// Registers the skin screens, renders the gallery into a temporary folder and looks for one PNG
// per screen name.
TEST(GalerieSkin, LesEcransDuSkinSeRendentDansLaGalerie) {
  // Has to come before the rendering, which can only draw screens already registered.
  EnregistrerEcransSkin();
  TDossierTemporaire sortie;
  // An empty list means that nothing was reported; the file checks below do not rely on it.
  EXPECT_EQ(RendreGalerie(sortie.Chemin()), std::vector<String>{});
  // The names are kept by hand, so a new screen is checked here only once it is added.
  for (const char* nom : {"skin-jeux-couleurs", "skin-images-recolorees", "skin-panneaux-arrondis", "skin-bulles",
                          "skin-cases-jeu0", "skin-cases-jeu3", "skin-groupes", "skin-boutons-plats", "skin-puces",
                          "skin-bandeaux-titre", "skin-forme-arrondie", "skin-boutons-pack",
                          "skin-patience-progression", "skin-patience-infinie", "skin-memos", "skin-fiche-patience",
                          "skin-jauges-infinies", "skin-menus", "skin-boites-messages", "skin-panneau-choix",
                          "skin-liste", "skin-selection", "skin-selection-decoree", "skin-page-aide"})
    EXPECT_TRUE(std::filesystem::exists(sortie.Chemin() + "/" + nom + ".png")) << nom;
}

}  // namespace
