/*
 * Checks from the environment that a window can open, then builds the QApplication with the
 * project's style, palette and font. Each step reports through a String that is empty on success,
 * so the first non-empty one ends the start and becomes the error line. The order matters: the
 * check and the changes to Qt's environment variables come before the QApplication is constructed,
 * because Qt reads them at that moment. The off-screen variant only prepares the environment and a
 * lasting argument list, then takes the same path.
 */
#include "platform/ui/DemarrageFenetre.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProxyStyle>
#include <QStyleFactory>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/Couleurs.h"
#include "platform/ui/Polices.h"

namespace {

String Variable(const char* nom) {
  const char* v = std::getenv(nom);
  // An unset variable and one set to nothing both come back empty, so callers test a single case.
  return v ? String(v) : String();
}

// The socket of a local X display (":0", ":1.0", "unix:0"), or empty for a
// display reached otherwise.
String SocketX(const String& affichage) {
  // ":1.0" has an empty host and the number "1.0", cut at the dot to "1", which gives
  // /tmp/.X11-unix/X1.
  std::size_t deuxPoints = affichage.rfind(':');
  if (deuxPoints == String::npos) return {};
  const String hote = affichage.substr(0, deuxPoints);
  // A named host, as in "localhost:10.0", has no socket file to look for, so the answer is empty
  // and the caller skips the file test.
  if (!hote.empty() && hote != "unix") return {};
  String numero = affichage.substr(deuxPoints + 1);
  numero = numero.substr(0, numero.find('.'));
  if (numero.empty() || numero.find_first_not_of("0123456789") != String::npos) return {};
  return "/tmp/.X11-unix/X" + numero;
}

String VerifierConfigurationEcrans(const String& chemin) {
  QFile fichier(QString::fromUtf8(chemin.data(), qsizetype(chemin.size())));
  if (!fichier.open(QIODevice::ReadOnly)) return "Configuration d'écrans absente : "_cp + chemin;
  QJsonParseError erreur{};
  const QJsonDocument document = QJsonDocument::fromJson(fichier.readAll(), &erreur);
  if (erreur.error != QJsonParseError::NoError || !document.isObject() || !document.object()["screens"].isArray() ||
      document.object()["screens"].toArray().isEmpty())
    return "Configuration d'écrans illisible : "_cp + chemin;
  for (const auto& ecran : document.object()["screens"].toArray()) {
    const QJsonObject o = ecran.toObject();
    // toInt() gives 0 for a missing or non-numeric value, so one test refuses those along with
    // zero and negative sizes. A single bad screen refuses the whole file.
    if (o["width"].toInt() <= 0 || o["height"].toInt() <= 0) return "Configuration d'écrans illisible : "_cp + chemin;
  }
  return {};
}

// Fusion with what the screens expect of their platform.
class TStyleProjet : public QProxyStyle {
 public:
  // The proxy takes ownership of the Fusion style it wraps.
  TStyleProjet() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  // Scroll bars take the metrics table's size, so that the lists' layouts
  // come out as their rules compute them.
  int pixelMetric(PixelMetric metrique, const QStyleOption* option, const QWidget* widget) const override {
    if (metrique == PM_ScrollBarExtent) return MetriquesSysteme().LargeurBarreVerticale;
    return QProxyStyle::pixelMetric(metrique, option, widget);
  }
  int styleHint(StyleHint indice, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* retour) const override {
    switch (indice) {
      case SH_LineEdit_PasswordCharacter:
        return '*';
      case SH_LineEdit_PasswordMaskDelay:
        return 0;  // never shows the last character typed
      case SH_Widget_Animation_Duration:
        return 0;
      default:
        return QProxyStyle::styleHint(indice, option, widget, retour);
    }
  }
};

}  // namespace

String VerifierAffichage() {
  const String plateformeComplete = Variable("QT_QPA_PLATFORM");
  // Parameters follow the platform's name: "offscreen:configfile=/a/b.json" gives "offscreen".
  // Without a colon, find() returns npos and substr keeps the whole text.
  const String plateforme = plateformeComplete.substr(0, plateformeComplete.find(':'));
  const String sansFenetre = " ; sans --fenetre le serveur tourne sans fenêtre"_cp;
  if (plateforme == "offscreen" || plateforme == "minimal") {
    const std::size_t cle = plateformeComplete.find("configfile=");
    if (cle == String::npos) return {};
    // 11 is the length of "configfile=". The path then runs to the next colon, where another
    // parameter would begin, or to the end.
    String chemin = plateformeComplete.substr(cle + 11);
    chemin = chemin.substr(0, chemin.find(':'));
    return VerifierConfigurationEcrans(chemin);
  }
  if (plateforme.empty() || plateforme == "xcb") {
    const String affichage = Variable("DISPLAY");
    if (affichage.empty()) return "Pas d'affichage pour la fenêtre (DISPLAY vide)"_cp + sansFenetre;
    const String socket = SocketX(affichage);
    struct stat s {};
    // Only the presence of the socket file is tested; no connection is made. An empty path means a
    // display reached otherwise, which passes here.
    if (!socket.empty() && ::stat(socket.c_str(), &s) != 0)
      return "Pas d'affichage pour la fenêtre (aucun serveur X sur "_cp + affichage + ")" + sansFenetre;
    return {};
  }
  if (plateforme == "wayland" && Variable("WAYLAND_DISPLAY").empty())
    return "Pas d'affichage pour la fenêtre (WAYLAND_DISPLAY vide)"_cp + sansFenetre;
  return {};
}

std::unique_ptr<QApplication> CreerApplicationFenetre(int& argc, char** argv, String& erreur) {
  erreur = VerifierAffichage();
  if (!erreur.empty()) return nullptr;
  // Geometry is the screens' own, in pixels: no scaling from the desktop.
  ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  ::unsetenv("QT_SCALE_FACTOR");
  ::unsetenv("QT_SCREEN_SCALE_FACTORS");
  ::unsetenv("QT_FONT_DPI");
  // The variables above must be settled by now; changing them once the application exists would
  // come too late for its scaling.
  auto application = std::make_unique<QApplication>(argc, argv);
  // QApplication takes ownership of the style, so it is not deleted here.
  QApplication::setStyle(new TStyleProjet);
  QApplication::setPalette(PaletteProjet());
  for (auto effet : {Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo, Qt::UI_AnimateTooltip,
                     Qt::UI_FadeTooltip, Qt::UI_AnimateToolBox})
    QApplication::setEffectEnabled(effet, false);
  // Fonts need a live application, hence their place after it. If loading fails, returning null
  // also destroys the application just made.
  erreur = ChargerPolices(DossierPolices());
  if (!erreur.empty()) return nullptr;
  return application;
}

std::unique_ptr<QApplication> CreerApplicationHorsEcran(char* programme) {
  ::unsetenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt keeps references to argc and argv for the application's whole life, so both are static
  // rather than locals that would die on return.
  static int argc = 1;
  static char* argv[] = {programme, nullptr};
  String erreur;
  auto application = CreerApplicationFenetre(argc, argv, erreur);
  if (!application) std::fprintf(stderr, "%s\n", Cp1252VersUtf8(erreur).c_str());
  return application;
}
