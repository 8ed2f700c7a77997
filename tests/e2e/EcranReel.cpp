// The real-window check: a private X server, the stand-in controller, the
// server with its window and the test clients, each a process of its own on
// loopback. The capture tool grabs the X screen at chosen moments; the tests
// read its pixels, which the offscreen platform cannot show: the window's
// shape applied by the X server, a box on top of the main window.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "support/DossierTemporaire.h"
#include "support/ServeurX.h"

namespace essai_trois {
namespace {

using namespace std::chrono_literals;
using test_processus::TServeurX;

class EcranReel : public TroisProcessus {
 protected:
  void SetUp() override {
    if (!TServeurX::Installe()) GTEST_SKIP() << "Xvfb is not installed";
    x_ = std::make_unique<TServeurX>(1280, 1024);
    ASSERT_TRUE(x_->Pret()) << x_->Journal();
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI_FENETRE;
    argumentsServeur = {"--fenetre"};
    environnementServeur = Environnement();
    TroisProcessus::SetUp();
  }

  std::vector<std::string> Environnement() const {
    return {"DISPLAY=" + x_->Affichage(), "QT_QPA_PLATFORM=xcb",
            "LSAN_OPTIONS=suppressions=" + std::string(VR_SOURCE_DIR) + "/tests/support/ui/lsan-dbus.supp"};
  }

  // The X screen now, through the capture tool.
  QImage Capturer() {
    const std::string fichier = captures_.Chemin() + "/ecran" + std::to_string(++captures) + ".png";
    test_processus::TProcessus capture("vr-capture", VR_PROGRAMME_CAPTURE, {fichier}, Environnement());
    EXPECT_EQ(capture.AttendreFin(), 0) << capture.Journal();
    return QImage(QString::fromStdString(fichier)).convertToFormat(QImage::Format_RGB32);
  }

  // The first capture that satisfies `condition`, within `delai`.
  template <typename Condition>
  QImage AttendreEcran(Condition condition, std::chrono::milliseconds delai = 20s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    QImage ecran = Capturer();
    while (!condition(ecran) && std::chrono::steady_clock::now() < fin) {
      std::this_thread::sleep_for(200ms);
      ecran = Capturer();
    }
    return ecran;
  }

  std::unique_ptr<TServeurX> x_;
  TDossierTemporaire captures_;
  int captures = 0;
};

// The smallest rectangle holding every pixel that is not the black root.
QRect CadreNonNoir(const QImage& ecran) {
  int gauche = ecran.width(), haut = ecran.height(), droite = -1, bas = -1;
  for (int y = 0; y < ecran.height(); ++y) {
    const auto* ligne = reinterpret_cast<const QRgb*>(ecran.constScanLine(y));
    for (int x = 0; x < ecran.width(); ++x)
      if ((ligne[x] & 0xFFFFFF) != 0) {
        gauche = std::min(gauche, x);
        droite = std::max(droite, x);
        haut = std::min(haut, y);
        bas = std::max(bas, y);
      }
  }
  return droite < 0 ? QRect() : QRect(QPoint(gauche, haut), QPoint(droite, bas));
}

QRgb Pixel(const QImage& ecran, int x, int y) { return ecran.pixel(x, y) & 0xFFFFFF; }

// The box of the server's message where the server says it stands.
struct Cadre {
  int x = 0, y = 0, largeur = 0, hauteur = 0;
};

// The information box's title band green.
constexpr QRgb kTitreInformation = 0x99CC99;

// The main window stands on the screen; a box opened by a client's request
// comes on top of it, cut to its rounded corners by the X server (the
// corners show what lies beneath, the square top-left corner its border);
// another client is answered meanwhile, each request once; the box gone,
// its title is off the screen and the server still serves (the fixture's end
// then stops it with SIGTERM and expects status 0).
TEST_F(EcranReel, FenetreEtBoiteSurLEcranEtRequetesServiesPendantLaBoite) {
  // The window on screen, then settled: two captures alike.
  QImage avant = AttendreEcran([](const QImage& e) { return CadreNonNoir(e).width() >= 814; });
  const QRect fenetre = CadreNonNoir(avant);
  ASSERT_EQ(fenetre.width(), 814) << "the main window is not on the screen";
  for (QImage suivante = Capturer(); suivante != avant; suivante = Capturer()) {
    avant = suivante;
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_NE(Pixel(avant, fenetre.center().x(), fenetre.center().y()), 0u);
  EXPECT_EQ(Pixel(avant, fenetre.right() + 20, fenetre.center().y()), 0u) << "the root must show beside the window";

  TProcessus& ouvreur =
      Client(kAdministrateur, {"--delai", "30000", "login", "requete", "0x800e0f11", "4000", "-", "reponse", "01"});
  const auto ligne = serveur->AttendreLigne([](const std::string& l) { return l.rfind("cadre du message : ", 0) == 0; });
  ASSERT_TRUE(ligne) << Journaux();
  Cadre boite;
  ASSERT_EQ(std::sscanf(ligne->c_str(), "cadre du message : %d %d %d %d", &boite.x, &boite.y, &boite.largeur,
                        &boite.hauteur),
            4);
  const int droite = boite.x + boite.largeur - 1, bas = boite.y + boite.hauteur - 1;
  const QImage pendant = AttendreEcran(
      [&](const QImage& e) { return Pixel(e, boite.x + boite.largeur / 2, boite.y + 10) == kTitreInformation; }, 5s);
  ASSERT_EQ(Pixel(pendant, boite.x + boite.largeur / 2, boite.y + 10), kTitreInformation)
      << "the box's title is not on top";
  for (const QPoint coin : {QPoint(droite, boite.y), QPoint(boite.x, bas), QPoint(droite, bas)})
    EXPECT_EQ(Pixel(pendant, coin.x(), coin.y()), Pixel(avant, coin.x(), coin.y()))
        << "a rounded corner of the box hides what lies beneath: " << coin.x() << "," << coin.y();
  EXPECT_NE(Pixel(pendant, boite.x, boite.y), Pixel(avant, boite.x, boite.y)) << "the top-left corner stays square";

  TProcessus& autre = Client(kProfesseur, Requetes(10));
  ASSERT_EQ(autre.AttendreFin(), 0) << Journaux();
  EXPECT_EQ(Reponses(autre), 10) << Journaux();
  EXPECT_FALSE(serveur->AVu("message ferme")) << "the requests waited for the box";

  ASSERT_EQ(ouvreur.AttendreFin(), 0) << Journaux();
  ASSERT_TRUE(serveur->AttendreLigne("message ferme")) << Journaux();
  // The box gone: no pixel of its title band is left (what lies beneath
  // may have changed meanwhile: the window shows the clients that came).
  const auto titreVisible = [&](const QImage& e) {
    for (int x = boite.x; x <= droite; ++x)
      if (Pixel(e, x, boite.y + 10) == kTitreInformation) return true;
    return false;
  };
  const QImage apres = AttendreEcran([&](const QImage& e) { return !titreVisible(e); }, 5s);
  EXPECT_FALSE(titreVisible(apres)) << "the box left a trace on the screen";
  TProcessus& dernier = Client(kProfesseur, Requetes(2));
  ASSERT_EQ(dernier.AttendreFin(), 0) << Journaux();
  EXPECT_EQ(Reponses(dernier), 2) << Journaux();
}

}  // namespace
}  // namespace essai_trois
