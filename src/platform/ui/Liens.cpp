/*
 * Opens web and mail links once their form is checked, through an installed opener or else the
 * desktop's. Each refusal is logged and answers false.
 */
#include "platform/ui/Liens.h"

#include <QDesktopServices>

#include <cstdlib>
#include <cstring>

#include "platform/ui/TexteQt.h"

namespace {

TOuvreurLiens g_ouvreur;

}  // namespace

void DefinirOuvreurLiens(TOuvreurLiens ouvreur) { g_ouvreur = std::move(ouvreur); }

bool OuvrirLien(const String& lien, bool courriel) {
  const char* desactive = std::getenv("VR_LIENS_DESACTIVES");
  // Only the exact value "1" disables opening.
  if (desactive && std::strcmp(desactive, "1") == 0) {
    JournaliserUi("Ouverture de lien désactivée : "_cp + lien);
    return false;
  }
  const QUrl url(VersQString(lien), QUrl::StrictMode);
  const QString schema = url.scheme();
  // Mail addresses have no host, so only web links must name one: "http:page" is refused.
  const bool accepte = url.isValid() && !url.isRelative() &&
                       (courriel ? schema == QLatin1String("mailto")
                                 : (schema == QLatin1String("http") || schema == QLatin1String("https")) &&
                                       !url.host().isEmpty());
  if (!accepte) {
    JournaliserUi("Lien refusé : "_cp + lien);
    return false;
  }
  // A custom opener receives only links that passed the check; an empty one restores the
  // desktop's.
  if (g_ouvreur) return g_ouvreur(url);
  return QDesktopServices::openUrl(url);
}
