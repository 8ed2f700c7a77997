// The product class's skin operations with the screens of the window
// program: the skin file found beside the program or copied from the user
// hive's folder, the four skin data with their pictures and colour sets,
// the skinned routines in the hooks, the global wait screen, the print
// definition and a form made with the dialogs' skin; and the headless
// server, which keeps none of it.
#include "app/window/HabillageFenetre.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ApplicationServeur.h"
#include "app/DefinitionImpression.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Programme.h"
#include "support/DossierTemporaire.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/MessagesSkin.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/RoutinesMessages.h"
#include "ui/skin/SkinData.h"
#include "ui/skin/Skinnable.h"

namespace {

namespace fs = std::filesystem;

void Ecrire(const fs::path& chemin, const std::string& contenu) { std::ofstream(chemin) << contenu; }
std::string Lire(const fs::path& chemin) {
  std::ostringstream contenu;
  contenu << std::ifstream(chemin).rdbuf();
  return contenu.str();
}
void EcrireDossier(const String& nom, const std::string& dossier) {
  String erreur;
  ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur, kCleSkinApplication, nom,
                                    AccesRegistre::ValeurChaine(dossier), erreur));
}

struct TCasFichierSkin {
  const char* nom;
  enum { Absent, PlusAncien, PlusRecent } local;
  bool cle;                  // the user hive's key exists
  bool valeurProgramme;      // the value named by the program's path names the source folder
  bool valeurNomFichier;     // the value "VRSkin2008" names it
  const char* attendu;       // the local file's content afterwards; "" for none
};

class FichierSkin : public ::testing::TestWithParam<TCasFichierSkin> {};

TEST_P(FichierSkin, UnFichierLocalPlusRecentEstGardeUnPlusAncienRemplaceEtRenduInscriptible) {
  const TCasFichierSkin& cas = GetParam();
  TRegistreTemporaire ruches;
  TDossierTemporaire programme, source;
  const fs::path local = fs::path(programme.Chemin()) / kNomFichierSkinApplication;
  const fs::path distant = fs::path(source.Chemin()) / kNomFichierSkinApplication;
  Ecrire(distant, "source");
  // A read-only source: its copy must still be writable.
  fs::permissions(distant, fs::perms::owner_read | fs::perms::group_read);
  const auto age = fs::last_write_time(distant);
  if (cas.local != TCasFichierSkin::Absent) {
    Ecrire(local, "local");
    fs::last_write_time(local, cas.local == TCasFichierSkin::PlusAncien ? age - std::chrono::hours(1)
                                                                        : age + std::chrono::hours(1));
  }
  const String cheminProgramme = programme.Chemin() + "/VrServeur";
  if (cas.cle) ASSERT_TRUE(registre::CreerCle(registre::TRuche::Utilisateur, kCleSkinApplication));
  // A value named by another program, and an empty one, are passed over.
  if (cas.cle) EcrireDossier(programme.Chemin() + "/autre", "/nulle/part");
  if (cas.valeurProgramme) EcrireDossier(cheminProgramme, source.Chemin());
  if (cas.valeurNomFichier) EcrireDossier("VRSkin2008", source.Chemin() + "/");
  if (cas.cle && !cas.valeurProgramme) EcrireDossier(cheminProgramme, "");

  std::vector<bool> modaux;
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t genre, std::uint8_t boutons,
                            TObject*, bool modal) {
    EXPECT_EQ(texte, TraduireCle("ApplicationVRSkinFileAbsent"));
    EXPECT_EQ(genre, GenreMessageInformation);
    EXPECT_EQ(boutons, BoutonOk);
    modaux.push_back(modal);
    return 1;
  };
  String chemin;
  const bool trouve = TrouverFichierSkinDans(programme.Chemin() + "/", cheminProgramme, chemin);
  HookAfficherMessage = nullptr;

  EXPECT_EQ(chemin, programme.Chemin() + "/" + kNomFichierSkinApplication);
  const std::string attendu = cas.attendu;
  EXPECT_EQ(trouve, !attendu.empty());
  if (attendu.empty()) {
    EXPECT_FALSE(fs::exists(local));
    // Asked without the modal flag: the start-up does not wait on it.
    EXPECT_EQ(modaux, std::vector<bool>{false});
    return;
  }
  EXPECT_TRUE(modaux.empty());
  EXPECT_EQ(Lire(local), attendu);
  if (attendu == "source")
    EXPECT_NE(fs::status(local).permissions() & fs::perms::owner_write, fs::perms::none) << "the copy is writable";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FichierSkin,
    ::testing::Values(TCasFichierSkin{"AbsentCopieParLeCheminDuProgramme", TCasFichierSkin::Absent, true, true, false, "source"},
                      TCasFichierSkin{"AncienRemplaceParLeNomDuFichier", TCasFichierSkin::PlusAncien, true, false, true, "source"},
                      TCasFichierSkin{"LeCheminDuProgrammePasseAvant", TCasFichierSkin::PlusAncien, true, true, true, "source"},
                      TCasFichierSkin{"RecentGarde", TCasFichierSkin::PlusRecent, true, true, false, "local"},
                      TCasFichierSkin{"SansCleLeLocalSeul", TCasFichierSkin::PlusAncien, false, false, false, "local"},
                      TCasFichierSkin{"SansCleNiLocalUnMessage", TCasFichierSkin::Absent, false, false, false, ""},
                      TCasFichierSkin{"CleSansDossierNiLocalUnMessage", TCasFichierSkin::Absent, true, false, false, ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// A form of the application that can take a skin.
class TFicheSkinnable : public TObject, public ISVSkinnable {
 public:
  TSVCustomSkinnable& SVSkinInformations() override { return skinnable; }
  QWidget vue;
  TSVCustomSkinnable skinnable{&vue};
};

class HabillageApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    TApplicationSorvane::DefinirJournal([](const String&) {});
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    DefinirClasseApplication(&CreerApplicationServeur);
    // The test program's folder has no skin file: each skin data asks.
    ASSERT_FALSE(fs::exists(Cp1252VersUtf8(RepertoireApplication() + kNomFichierSkinApplication)));
  }
  void TearDown() override {
    DefinirHabillageApplication(nullptr);
    TInstanceApplicationSorvane::Finaliser();
    TApplicationSorvane::DefinirJournal(nullptr);
    DefinirBoucleCourante(nullptr);
    DefinirClasseApplication(nullptr);
    ContexteRequete().CodeUtilisateurCourant.Affecter("");
  }
  TRegistreTemporaire ruches;
  TContexteRequeteLocal contexte;
  TBoucleMessages boucle;
};

TEST_F(HabillageApplication, AvecLesEcransLeServeurPoseRoutinesSkinsBullesEtPatiencePuisTerminerRendLesDefauts) {
  THabillageFenetre habillage;
  DefinirHabillageApplication(&habillage);
  TApplicationServeur& application = InstanceApplicationServeur();
  application.DossierReglages = ruches.Chemin();
  application.Initialiser();

  // The skinned routines are in the hooks.
  ASSERT_TRUE(HookAfficherMessage);
  EXPECT_NE(HookAfficherMessage.target<decltype(&AfficherMessageSkin)>(), nullptr);
  ASSERT_TRUE(HookPatienterPendant);
  EXPECT_NE(HookPatienterPendant.target<decltype(&PatienterSkin)>(), nullptr);
  // The missing file, once per skin data, waits without blocking the start.
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), std::size_t(4));

  // Four skin data by number (low seven bits), none beyond.
  for (int n : {0, 1, 2, 3}) ASSERT_NE(application.DonneesSkin(n), nullptr) << n;
  EXPECT_EQ(application.DonneesSkin(129), application.DonneesSkin(1));
  EXPECT_EQ(application.DonneesSkin(4), nullptr);
  EXPECT_EQ(application.DonneesSkin(132), nullptr);
  EXPECT_EQ(HookSkinApplication(1), application.DonneesSkin(1));
  // The server's main skin in set 6, the dialogs' in set 0, the others in 3.
  const auto& jeux = JeuxCouleursPredefinis();
  EXPECT_EQ(application.DonneesSkin(0)->SkinJeuxCouleurs(), jeux[6]);
  EXPECT_EQ(application.DonneesSkin(1)->SkinJeuxCouleurs(), jeux[0]);
  EXPECT_EQ(application.DonneesSkin(2)->SkinJeuxCouleurs(), jeux[3]);
  EXPECT_EQ(application.DonneesSkin(3)->SkinJeuxCouleurs(), jeux[3]);
  // Each skin data carries the pictures of its number.
  EXPECT_NE(application.DonneesSkin(1)->ImageParNom("TriCurseur"), nullptr);
  EXPECT_EQ(application.DonneesSkin(2)->ImageParNom("TriCurseur"), nullptr);
  EXPECT_NE(application.DonneesSkin(0)->ImageParNom("Btn3Points"), nullptr);
  EXPECT_EQ(application.DonneesSkin(0)->ImageParNom("TriCurseur"), nullptr);

  EXPECT_NE(habillage.Bulles(), nullptr);
  ASSERT_TRUE(PatienceGlobale);
  EXPECT_EQ(PatienceGlobale->Skin(), application.DonneesSkin(1));
  EXPECT_FALSE(PatienceGlobale->isVisible());
  ASSERT_NE(application.DefinitionImpression(), nullptr);
  EXPECT_EQ(&application.DefinitionImpression()->ClassType(), &TDefinitionImpression::Classe());

  // A form made with the skin takes the dialogs' skin; another is left alone.
  TFicheSkinnable* skinnable = nullptr;
  application.CreerFicheAvecSkin([] { return std::make_unique<TFicheSkinnable>(); },
                                 [&](TObject* f) { skinnable = dynamic_cast<TFicheSkinnable*>(f); });
  ASSERT_NE(skinnable, nullptr);
  EXPECT_EQ(skinnable->skinnable.GetSVSkinData(), application.DonneesSkin(1));
  TObject* simple = application.CreerFicheAvecSkin([] { return std::make_unique<TObject>(); }, {});
  EXPECT_NE(simple, nullptr);

  application.Terminer();
  EXPECT_FALSE(HookAfficherMessage);
  EXPECT_FALSE(HookPatienterPendant);
  EXPECT_FALSE(HookSkinApplication);
  EXPECT_FALSE(PatienceGlobale);
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), std::size_t(0));
  EXPECT_EQ(application.DonneesSkin(1), nullptr);
  EXPECT_EQ(habillage.Bulles(), nullptr);
  EXPECT_EQ(application.DefinitionImpression(), nullptr);
}

TEST_F(HabillageApplication, SansEcransLeServeurGardeLesRoutinesDuJournalEtNAAucunSkin) {
  TApplicationServeur& application = InstanceApplicationServeur();
  application.DossierReglages = ruches.Chemin();
  HookAfficherMessage = nullptr;
  application.Initialiser();
  EXPECT_TRUE(!HookAfficherMessage || !HookAfficherMessage.target<decltype(&AfficherMessageSkin)>());
  EXPECT_EQ(application.DonneesSkin(1), nullptr);
  EXPECT_FALSE(HookSkinApplication);
  EXPECT_FALSE(PatienceGlobale);
  EXPECT_EQ(TSVCustomMessage::NombreEnFile(), std::size_t(0)) << "no skin file is looked for";
  EXPECT_EQ(application.AfficherAideMFiche("MFicheDefinitionPlanning"), 0);
  EXPECT_EQ(application.TitreAideMFiche("MFicheDefinitionPlanning"), "");
  application.Terminer();
}

}  // namespace
