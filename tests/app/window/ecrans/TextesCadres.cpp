// Every text the administration frames show comes from the language module:
// no column header, button, check box or label of a frame is left empty; and
// each title band that has a help page carries the help button that opens it,
// and the page ships with the program;
// every key that the frames, the services' windows and their models hand to
// the translation has its text; and every frame renders in the gallery.
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "EcransEssai.h"
#include "app/window/ecrans/CadreAffectations.h"
#include "app/window/ecrans/CadreListeProfils.h"
#include "app/window/ecrans/CadreListeUtilisateurs.h"
#include "app/window/ecrans/CadreParametresSecurite.h"
#include "app/window/ecrans/CadreProfilsUtilisateurs.h"
#include "app/window/ecrans/CadrePanneauSecurite.h"
#include "app/PlanificationBase.h"
#include "app/window/ecrans/GalerieAdministration.h"
#include "platform/ui/Galerie.h"
#include "support/DossierTemporaire.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/EditeurRiche.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/PanelTitre.h"

namespace {

using namespace essai_ecrans;

class TextesCadres : public EcransEssai {
 public:
  // The texts of the frame's controls shown, with the control's name.
  static void Verifier(TCadreAdministration& c) {
    SCOPED_TRACE(c.objectName().toStdString());
    for (const auto& [nom, texte] : c.Entetes) EXPECT_FALSE(texte.trimmed().isEmpty()) << nom;
    for (auto* b : Enfants<TSVbsSkinButton>(c)) EXPECT_FALSE(b->Caption().trimmed().isEmpty()) << b->objectName().toStdString();
    for (auto* cb : Enfants<TSVSkinCheckBox>(c))
      if (cb->parentWidget()->isVisibleTo(&c) || !cb->parentWidget()->parentWidget()->isVisibleTo(&c))
        EXPECT_FALSE(cb->Caption().trimmed().isEmpty()) << cb->objectName().toStdString();
    for (auto* g : Enfants<TSVSkinGroupBox>(c)) EXPECT_FALSE(g->Caption().trimmed().isEmpty()) << g->objectName().toStdString();
    for (auto* t : Enfants<TSVSkinPanelTitre>(c))
      if (t->isVisibleTo(&c)) EXPECT_FALSE(t->Caption().trimmed().isEmpty()) << t->objectName().toStdString();
    for (auto* l : c.findChildren<QLabel*>())
      if (l->isVisibleTo(&c) && !l->objectName().isEmpty() && l->objectName() != "LabelFinDeconnexionAutomatique")
        EXPECT_FALSE(l->text().trimmed().isEmpty()) << l->objectName().toStdString();
  }
};

TEST_F(TextesCadres, ChaqueTexteDesCadresVientDuModuleDeLangue) {
  ASSERT_TRUE(Base().ChercherUtilisateurParCode("ADM"));
  Verifier(Montrer<TFrameListeProfilsServeur>(600, 320, Base(), Client(), false));
  Verifier(Montrer<TFicheListeUtilisateurs>(600, 320, Base(), Client()));
  auto& groupes = Montrer<TFicheProfilsUtilisateurs>(800, 460, Base(), Client());
  Clic(groupes.Liste(), Centre(groupes.Liste(), 0, groupes.LigneGrille(0)));
  Verifier(groupes);
  // Every rights box, in each kind's categories.
  for (auto* cb : Enfants<TSVSkinCheckBox>(groupes))
    EXPECT_FALSE(cb->Caption().trimmed().isEmpty()) << cb->objectName().toStdString();
  Verifier(Montrer<TFicheListesAffectationUtilisateurs>(640, 400, Base(), Client()));
  Verifier(Montrer<TFichePanneauControleSecuriteClientServeur>(480, 460, application->ParametresSecurite()));
  Verifier(Montrer<TFicheParametreSecuriteClientServeur>(660, 580, application->ParametresSecurite(), [] {}));
}

TEST_F(TextesCadres, LeBoutonDAideDuBandeauOuvreLaPageDeSonEcran) {
  std::vector<String> pages;
  HookAfficherAide = [&](const String& identifiant) { pages.push_back(identifiant); };
  struct TRemise {
    ~TRemise() { HookAfficherAide = nullptr; }
  } remise;
  ASSERT_TRUE(Base().ChercherUtilisateurParCode("ADM"));
  struct TCas {
    std::function<TCadreAdministration&()> montrer;
    const char* bandeau;
    const char* page;  // null: a band without help
  };
  const TCas cas[] = {
      {[&]() -> TCadreAdministration& { return Montrer<TFicheListeUtilisateurs>(600, 320, Base(), Client()); },
       "PanelTitreListe", "MFicheUtilisateurs"},
      {[&]() -> TCadreAdministration& { return Montrer<TFicheProfilsUtilisateurs>(800, 460, Base(), Client()); },
       "PanelTitreListe", "MFicheProfilsUtilisation"},
      {[&]() -> TCadreAdministration& { return Montrer<TFicheProfilsUtilisateurs>(800, 460, Base(), Client()); },
       "PanelTitreAutorisations", "MFicheProfil"},
      {[&]() -> TCadreAdministration& {
         return Montrer<TFicheListesAffectationUtilisateurs>(640, 400, Base(), Client());
       },
       "PanelTitreListe", "MFicheAffectationUtilisateurs"},
      {[&]() -> TCadreAdministration& {
         return Montrer<TFicheParametreSecuriteClientServeur>(660, 580, application->ParametresSecurite(), [] {});
       },
       "PanelTitreListe", "MFicheParametresSecurite"},
      {[&]() -> TCadreAdministration& {
         return Montrer<TFrameListeProfilsServeur>(600, 320, Base(), Client(), false);
       },
       "PanelTitreListe", nullptr},
  };
  for (const TCas& k : cas) {
    TCadreAdministration& c = k.montrer();
    SCOPED_TRACE(c.objectName().toStdString() + " " + k.bandeau);
    TSVSkinPanelTitre* bandeau = nullptr;
    for (auto* t : Enfants<TSVSkinPanelTitre>(c))
      if (t->objectName() == k.bandeau) bandeau = t;
    ASSERT_NE(bandeau, nullptr);
    if (!k.page) {
      EXPECT_FALSE(bandeau->BoutonAide());
      continue;
    }
    ASSERT_TRUE(bandeau->BoutonAide());
    // The button lies on the band, where a click reaches it.
    EXPECT_TRUE(bandeau->rect().contains(bandeau->BoutonAideControle()->geometry()));
    pages.clear();
    QTest::mouseClick(bandeau->BoutonAideControle(), Qt::LeftButton);
    EXPECT_EQ(pages, std::vector<String>{k.page});
    // The page ships with the program, whole and titled.
    TSVTraductionEditeur page(nullptr, nullptr, true);
    String erreur;
    EXPECT_TRUE(LireDescriptionAide(std::string(VR_SOURCE_DIR) + "/data/aide/" + k.page + ".txt", page, erreur))
        << erreur;
    EXPECT_FALSE(page.Titre().trimmed().isEmpty());
    EXPECT_EQ(page.TypeCourant(), SVAide);
  }
}

TEST_F(TextesCadres, ChaqueCadreSeRendDansLaGalerie) {
  EnregistrerEcransAdministration(Base(), Client(), application->ParametresSecurite());
  TDossierTemporaire sortie;
  EXPECT_EQ(RendreGalerie(sortie.Chemin()), std::vector<String>{});
  for (const char* nom : {"admin-profils-serveur", "admin-utilisateurs", "admin-groupes", "admin-groupes-diplomes",
                          "admin-groupes-salles", "admin-affectations", "admin-panneau-securite",
                          "admin-parametres-securite"})
    EXPECT_TRUE(std::filesystem::exists(sortie.Chemin() + "/" + nom + ".png")) << nom;
  // Made and shown, no frame refused anything.
  EXPECT_TRUE(boites.empty());
}

TEST_F(TextesCadres, ChaqueCleTraduiteParLesEcransALeTexteDuModuleDeLangue) {
  // The keys written as the first argument of the translating calls, in the
  // sources of the frames, their models and the services with their windows:
  // a key without text would show an empty box or label.
  const std::regex appel(R"re(\b(?:TraduireCle|TexteCle|T|Refuser)\(\s*"([A-Za-z0-9_]+)"\s*[,)])re");
  std::size_t cles = 0;
  for (const char* dossier : {"/src/app/window/ecrans", "/src/app/admin", "/src/services", "/src/services/window"})
    for (const auto& entree : std::filesystem::directory_iterator(std::string(VR_SOURCE_DIR) + dossier)) {
      if (entree.path().extension() != ".cpp") continue;
      std::ifstream fichier(entree.path());
      std::stringstream texte;
      texte << fichier.rdbuf();
      const std::string source = texte.str();
      for (std::sregex_iterator it(source.begin(), source.end(), appel), fin; it != fin; ++it) {
        ++cles;
        EXPECT_FALSE(TraduireCle((*it)[1].str()).empty())
            << entree.path().filename().string() << " : " << (*it)[1].str();
      }
    }
  EXPECT_GT(cles, 100u);
}

}  // namespace
