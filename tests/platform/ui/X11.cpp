// A real X server: the window's shape takes effect there, which the
// offscreen platform ignores, and the capture tool grabs the screen. The
// test starts Xvfb, shows a rounded frameless window from a child run of
// this program, grabs the screen with vr-capture and reads the pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>


#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ui/Regions.h"
#include "support/DossierTemporaire.h"
#include "support/Processus.h"
#include "support/ServeurX.h"
#include "support/ui/Fenetre.h"

namespace {

using namespace std::chrono_literals;
using test_processus::TProcessus;

const QColor kCouleur(0x63, 0x66, 0x0A);

class Forme : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kCouleur);
  }
};

TEST(X11, FormeArrondieLaisseVoirLaRacineAuCoin) {
  if (std::getenv("VR_FENETRE_X11")) {
    // The child's part: the window, cut to 16-pixel rounded corners.
    Forme forme;
    forme.setWindowFlags(Qt::FramelessWindowHint);
    forme.setGeometry(100, 100, 200, 100);
    forme.setMask(RegionRectangleArrondi(0, 0, 200, 100, 32, 32));
    forme.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&forme));
    test_fenetre::Tourner(200ms);
    std::printf("MONTREE\n");
    std::fflush(stdout);
    test_fenetre::Tourner(20s);
    return;
  }
  if (!test_processus::TServeurX::Installe()) GTEST_SKIP() << "Xvfb is not installed";
  test_processus::TServeurX x(640, 480);
  ASSERT_TRUE(x.Pret()) << x.Journal();
  const std::string affichage = x.Affichage();
  const std::vector<std::string> environnement = {
      "DISPLAY=" + affichage, "QT_QPA_PLATFORM=xcb", "VR_FENETRE_X11=1", "GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0",
      "LSAN_OPTIONS=suppressions=" + std::string(VR_SOURCE_DIR) + "/tests/support/ui/lsan-dbus.supp"};
  TProcessus enfant("fenetre", std::filesystem::read_symlink("/proc/self/exe").string(),
                    {"--gtest_filter=X11.FormeArrondieLaisseVoirLaRacineAuCoin"}, environnement);
  ASSERT_TRUE(enfant.AttendreLigne("MONTREE", 20s)) << enfant.Journal() << x.Journal();
  TDossierTemporaire dossier;
  const std::string fichier = dossier.Chemin() + "/ecran.png";
  TProcessus capture("vr-capture", VR_PROGRAMME_CAPTURE, {fichier}, environnement);
  ASSERT_EQ(capture.AttendreFin(), 0) << capture.Journal();
  enfant.Arreter();
  QImage ecran(QString::fromStdString(fichier));
  ASSERT_EQ(ecran.size(), QSize(640, 480));
  EXPECT_EQ(QColor(ecran.pixel(100, 100)), QColor(Qt::black)) << "the corner did not show the root";
  EXPECT_EQ(QColor(ecran.pixel(299, 199)), QColor(Qt::black));
  EXPECT_EQ(QColor(ecran.pixel(200, 150)), kCouleur);
  EXPECT_EQ(QColor(ecran.pixel(110, 150)), kCouleur);
}

}  // namespace
