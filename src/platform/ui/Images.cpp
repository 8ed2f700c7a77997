/*
 * Finds compiled-in pictures by name without regard to case, and builds the numbered cursors from
 * them. Lookups share one index made on first use, and a name that leads to no readable picture
 * yields a small white image and a log line. Hiding and showing the pointer work as a counted pair
 * over Qt's stack of override cursors.
 */
#include "platform/ui/Images.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QPixmap>

#include "platform/ui/TexteQt.h"

// Resources compiled into this static library are registered by name.
static void InitialiserRessourcesImages() { Q_INIT_RESOURCE(images); }

namespace {

// Position gives the number: cursor 1 is the first entry, so inserting or reordering names
// renumbers the cursors.
constexpr const char* kNomsCurseurs[kNombreCurseursNommes] = {
    "CurseurDoubleClic",
    "CurseurClicDroit",
    "CurseurFlecheAvecPoigneeVersLeBas",
    "CurseurFlecheAvecPoigneeVersLeHaut",
    "CurseurFlecheAvecPoigneeDoubleVerticale",
    "CurseurFlecheAvecPoigneeVersLaDroite",
    "CurseurFlecheAvecPoigneeVersLaGauche",
    "CurseurFlecheAvecPoigneeDoubleHorizontale",
    "CurDeplacerFichier",
    "CurRangerFichier",
    "CurDetruireFichier",
    "CurseurAbsence",
    "CurseurRetard",
    "CurseurEclusion",
    "CurseurSensInterdit",
    "CurseurPinceau",
    "CurseurPinceauBleu",
    "CurseurPinceauMagenta",
    "CurseurPinceauViolet",
    "CurseurPinceauBleuClair",
    "CurseurPinceauOrange",
    "CurseurPinceauRouge",
    "CurseurPinceauVert",
    "CurseurCliclong",
    "CurseurMainOuverte",
    "CurseurCreationCours",
    "CurseurInfirmerie",
    "CurseurClic",
};

// Lower-case name -> resource path, built once.
const QHash<QString, QString>& Index() {
  static const QHash<QString, QString> index = [] {
    // The resources must be registered before the folders are listed, or the index would be built
    // empty and stay so.
    InitialiserRessourcesImages();
    QHash<QString, QString> h;
    // Both folders feed one table. On an equal name the cursor folder, read second, replaces the
    // picture.
    for (const char* dossier : {":/images", ":/curseurs"}) {
      const QDir d(QString::fromLatin1(dossier));
      // Dropping the four characters of ".png" turns "CurseurClic.png" into the key "curseurclic".
      for (const QString& fichier : d.entryList({"*.png"}, QDir::Files))
        h.insert(fichier.chopped(4).toLower(), d.filePath(fichier));
    }
    return h;
  }();
  return index;
}

int g_pointeurMasque = 0;

}  // namespace

bool ImageExiste(const String& nom) { return Index().contains(VersQString(nom).toLower()); }

QImage ChargerImage(const String& nom) {
  const QString chemin = Index().value(VersQString(nom).toLower());
  QImage image;
  if (!chemin.isEmpty()) image.load(chemin);
  // Covers both an unknown name and a file that fails to load.
  if (image.isNull()) {
    JournaliserUi("Image absente : " + nom);
    QImage vide(2, 2, QImage::Format_ARGB32);
    vide.fill(Qt::white);
    return vide;
  }
  // A direct 32-bit format lets callers write a transparent pixel as plain 0; in a palette image
  // that would be a colour index.
  return image.convertToFormat(QImage::Format_ARGB32);
}

QStringList NomsImages() {
  InitialiserRessourcesImages();
  QStringList noms;
  // Only the picture folder is listed, so cursor names are not included.
  for (const QString& fichier : QDir(":/images").entryList({"*.png"}, QDir::Files)) noms << fichier.chopped(4);
  return noms;
}

const char* NomCurseur(int numero) {
  return numero >= 1 && numero <= kNombreCurseursNommes ? kNomsCurseurs[numero - 1] : nullptr;
}

QCursor CurseurNomme(int numero) {
  const char* nom = NomCurseur(numero);
  // A number outside the table gives the ordinary arrow.
  if (!nom) return QCursor(Qt::ArrowCursor);
  QImage image = ChargerImage(nom);
  // The fuchsia of the pictures is the cursor's transparency; the point is
  // the arrow's tip at the top left.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) image.setPixel(x, y, 0);
  return QCursor(QPixmap::fromImage(image), 0, 0);
}

void MasquerPointeur() {
  ++g_pointeurMasque;
  QApplication::setOverrideCursor(Qt::BlankCursor);
}

void MontrerPointeur() {
  // A call without a matching hide stops here, so it cannot remove an override cursor set by other
  // code.
  if (g_pointeurMasque == 0) return;
  --g_pointeurMasque;
  QApplication::restoreOverrideCursor();
}
