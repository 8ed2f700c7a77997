/*
 * Loads the font files, makes the face the application's default and builds the screens' fonts
 * from sizes in points. Every size goes through PointsVersPixels, and the default sizes come from
 * the one object MetriquesSysteme keeps.
 */
#include "platform/ui/Polices.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include <cstdlib>

#include "platform/ui/TexteQt.h"

String DossierPolices() {
  const char* dossier = std::getenv("VR_DOSSIER_POLICES");
  // A variable set to nothing counts as unset.
  return dossier && *dossier ? String(dossier) : String(kDossierPolicesParDefaut);
}

String ChargerPolices(const String& dossier) {
  for (const char* fichier : kFichiersPolice) {
    const String chemin = dossier + "/" + fichier;
    const QString cheminQt = QString::fromUtf8(chemin.data(), qsizetype(chemin.size()));
    // The first bad file ends the load before any substitution or application font is set; files
    // already added stay registered.
    if (!QFile::exists(cheminQt)) return "Fichier de police absent : " + chemin;
    if (QFontDatabase::addApplicationFont(cheminQt) < 0) return "Fichier de police illisible : " + chemin;
  }
  for (const char* face : kFacesSubstituees) QFont::insertSubstitution(QString::fromLatin1(face), kFacePolice);
  QFont police(kFacePolice);
  police.setPixelSize(PointsVersPixels(MetriquesSysteme().TaillePoliceMessage));
  QApplication::setFont(police);
  return {};
}

int PointsVersPixels(int points) {
  // The platform's MulDiv: rounded half away from zero.
  const int produit = points * 96;
  // Division truncates toward zero, so a negative size is rounded as its opposite: 8 gives 804 /
  // 72 = 11, and -8 gives -11.
  return produit >= 0 ? (produit + 36) / 72 : -((-produit + 36) / 72);
}

QFont PoliceEcran(const String& nom, int points, bool gras, bool italique) {
  QFont police(VersQString(nom));
  // In pixels, because Qt would convert a point size with the screen's own resolution.
  police.setPixelSize(PointsVersPixels(points));
  police.setBold(gras);
  police.setItalic(italique);
  return police;
}

const TMetriquesSysteme& MetriquesSysteme() {
  static const TMetriquesSysteme metriques;
  return metriques;
}

QFont PoliceMessage() { return PoliceEcran(kFacePolice, MetriquesSysteme().TaillePoliceMessage); }
QFont PoliceMenu() { return PoliceEcran(kFacePolice, MetriquesSysteme().TaillePoliceMenu); }
