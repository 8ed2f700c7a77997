// What the screens take from the machine, made the project's own: the face
// and its metrics, the pictures and cursors by name, the screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <filesystem>
#include <set>

#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"
#include "support/Processus.h"

namespace {

TEST(Polices, ChaqueNomDesEcransDonneLaFace) {
  for (const char* nom : {"Arial", "arial", "ARIAL", "MS Sans Serif", "ms sans serif"}) {
    const QFont police = PoliceEcran(nom, 8);
    EXPECT_EQ(QFontInfo(police).family(), QString(kFacePolice)) << nom;
    EXPECT_EQ(QFontInfo(police).pixelSize(), 11) << nom;
  }
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), QString(kFacePolice));
}

TEST(Polices, PointsA96PointsParPouce) {
  EXPECT_EQ(PointsVersPixels(8), 11);
  EXPECT_EQ(PointsVersPixels(9), 12);
  EXPECT_EQ(PointsVersPixels(10), 13);
  EXPECT_EQ(PointsVersPixels(12), 16);
  EXPECT_EQ(PointsVersPixels(-8), -11);
}

// Frozen widths of the face: a change of the font package that moves them
// would move every layout; this fails loudly first.
TEST(Polices, LargeursFigeesDeLaFace) {
  QFont police(kFacePolice);
  police.setPixelSize(12);
  const QFontMetrics m(police);
  EXPECT_EQ(m.horizontalAdvance("Veuillez patienter"), 91);
  EXPECT_EQ(m.height(), 14);
  police.setPixelSize(11);
  const QFontMetrics m11(police);
  EXPECT_EQ(m11.horizontalAdvance("W"), 10);
  EXPECT_EQ(m11.horizontalAdvance(VersQString("Sélection"_cp)), 45);
  police.setBold(true);
  EXPECT_EQ(QFontMetrics(police).horizontalAdvance("Information"), 60);
}

TEST(Polices, DossierSansLaFaceNommeLeFichier) {
  const String erreur = ChargerPolices("/nulle/part");
  EXPECT_EQ(erreur, "Fichier de police absent : /nulle/part/LiberationSans-Regular.ttf");
}

TEST(Polices, MetriquesDuProjetPasDuBureau) {
  const TMetriquesSysteme& m = MetriquesSysteme();
  EXPECT_GT(m.LargeurBarreVerticale, 0);
  EXPECT_EQ(QFontInfo(PoliceMessage()).pixelSize(), PointsVersPixels(m.TaillePoliceMessage));
  EXPECT_EQ(QFontInfo(PoliceMenu()).family(), QString(kFacePolice));
}

// Every picture the screens ask for by name.
TEST(Images, ChaqueNomDemandeParLesEcransExiste) {
  const char* noms[] = {
      "PATIENCE2", "CREATIONGAUCHE", "CREATIONDROITE", "CREATIONPLUS", "CURSEURTRI1", "CURSEURTRI2",
      "ImageJaugeInfinie", "LogoSorvaneFairePatienter", "MonsieurFiche", "CroixPourFermetureFenetre",
      "OutilsPourBandeauTitre", "MessageInformationIcone", "MessageConfirmationIcone", "TriCurseur",
      "ClefPourListe", "DeployerPourListe", "BtnListeVide", "CumulSans", "CumulLight", "CumulClair",
      "CumulMoyen", "CumulFonce", "CumulSombre", "COCHEVERTE", "CocheGrise", "VERROUROUGE", "IconeVRServeur",
      "AccueilVRServeur", "VerrouillerApplication", "VerrouillerApplicationDeverrouiller", "PlanningPublie",
      "PlanningCharge", "PlanningNonCharge", "IdentificationApplicationNet",
      "IdentificationApplicationServiceWeb", "IdentificationApplicationClient", "APropos_VRServeur",
      "Btn3Points", "RetaillageFenetre", "AffichageListe", "AffichageProfilAutorisation",
      "AffichageAffectation", "AffichageParametres", "ImageInformationND", "ImageConfirmationND", "ImageAideND",
      "ImagePatienter"};
  for (const char* nom : noms) {
    EXPECT_TRUE(ImageExiste(nom)) << nom;
    EXPECT_GT(ChargerImage(nom).width(), 2) << nom;
  }
  // Any case finds it; the card button's picture is its strip of five
  // faces of 18 x 18 (it held four once, and the button showed them all).
  EXPECT_TRUE(ImageExiste("cocheverte"));
  EXPECT_EQ(ChargerImage("monsieurfiche").size(), QSize(90, 18));
}

// Pictures are drawn only in the reference tones, white, black and the
// transparent fuchsia, so that recolouring maps every pixel.
TEST(Images, DessineesDansLesTonsDeReferenceSeulement) {
  const std::set<QRgb> permises = {0xFEFFE5, 0xF1F2C2, 0xD6D98D, 0xC9CC66, 0xAFB33E, 0x898C1C,
                                   0x63660A, 0xFFFFFF, 0x000000, 0xFF00FF};
  for (const QString& nom : NomsImages()) {
    const QImage image = ChargerImage(DepuisQString(nom));
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        ASSERT_TRUE(permises.count(image.pixel(x, y) & 0xFFFFFF))
            << nom.toStdString() << " " << x << "," << y << " " << std::hex << image.pixel(x, y);
  }
}

TEST(Images, NomAbsentDonneDeuxSurDeuxEtUneLigne) {
  std::vector<String> lignes;
  DefinirJournalUi([&](const String& l) { lignes.push_back(l); });
  const QImage image = ChargerImage("PasUneImage");
  DefinirJournalUi(nullptr);
  EXPECT_EQ(image.size(), QSize(2, 2));
  EXPECT_EQ(lignes, (std::vector<String>{"Image absente : PasUneImage"}));
}

TEST(Images, LesVingtHuitCurseursNommes) {
  for (int n = 1; n <= kNombreCurseursNommes; ++n) {
    const QCursor curseur = CurseurNomme(n);
    EXPECT_EQ(curseur.shape(), Qt::BitmapCursor) << NomCurseur(n);
    EXPECT_EQ(curseur.pixmap().size(), QSize(32, 32)) << NomCurseur(n);
    // The fuchsia is transparent: the corner far from the arrow and badge shows through.
    EXPECT_EQ(qAlpha(curseur.pixmap().toImage().pixel(31, 0)), 0) << NomCurseur(n);
  }
  EXPECT_STREQ(NomCurseur(1), "CurseurDoubleClic");
  EXPECT_STREQ(NomCurseur(28), "CurseurClic");
  EXPECT_EQ(NomCurseur(29), nullptr);
  MasquerPointeur();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  MontrerPointeur();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Ecrans, UnEcranDe1280Sur1024A96PointsParPouce) {
  if (std::getenv("VR_ECRANS")) GTEST_SKIP() << "run with another screen configuration";
  ASSERT_EQ(QGuiApplication::screens().size(), 1);
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
  EXPECT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96);
}

// Two screens side by side: the program itself, run again with the other
// configuration, finds the second one at a point on it.
TEST(Ecrans, DeuxEcransCoteACoteEtScreenAtTrouveLeSecond) {
  if (const char* ecrans = std::getenv("VR_ECRANS")) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << ecrans;
    QScreen* second = QGuiApplication::screenAt(QPoint(1300, 100));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->geometry(), QRect(1280, 0, 1024, 768));
    EXPECT_EQ(QGuiApplication::screenAt(QPoint(100, 100)), QGuiApplication::primaryScreen());
    return;
  }
  test_processus::TProcessus enfant("ecrans", std::filesystem::read_symlink("/proc/self/exe").string(),
                    {"--gtest_filter=Ecrans.DeuxEcransCoteACoteEtScreenAtTrouveLeSecond"},
                    {"GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0",
                     "VR_ECRANS=" + std::string(VR_SOURCE_DIR) + "/tests/platform/ui/ecrans/deux-ecrans.json"});
  ASSERT_TRUE(enfant.Demarre());
  EXPECT_EQ(enfant.AttendreFin(), 0) << enfant.Journal();
}

}  // namespace
