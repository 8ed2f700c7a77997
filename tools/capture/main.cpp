// vr-capture FICHIER: grabs the whole X screen (Qt's grab of the root window)
// into a PNG file, for a look at the real windows under Xvfb.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage : vr-capture FICHIER.png\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  QScreen* ecran = QGuiApplication::primaryScreen();
  if (!ecran) {
    std::fprintf(stderr, "vr-capture : aucun ecran\n");
    return 1;
  }
  if (!ecran->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vr-capture : impossible d'ecrire %s\n", argv[1]);
    return 1;
  }
  return 0;
}
