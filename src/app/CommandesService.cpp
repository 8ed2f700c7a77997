/*
 * Carries out the service commands as a chain of refusals: each failed check shows its message and
 * returns before the application is asked to create or delete anything. BaseServieCommandes
 * gathers the base name and folders that CmdEnregistrerLeService then passes to CheminLocal, which
 * judges a path by its file system's number, read by statfs or by the replacement held in g_type.
 * For the single service, DeclarerService must come before the creation or deletion.
 */
#include "app/CommandesService.h"

#include <sys/vfs.h>

#include <filesystem>

#include "app/ApplicationServeur.h"
#include "app/ApplicationSorvane.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/Sauvegardes.h"
#include "planning/base/VieBase.h"
#include "platform/rtl/Format.h"

namespace {

// Empty unless DefinirTypeSystemeFichiers filled it; CheminLocal then falls back on TypeStatfs.
TTypeSystemeFichiers g_type;

std::optional<std::int64_t> TypeStatfs(const String& chemin) {
  struct statfs s {};
  if (::statfs(Cp1252VersUtf8(chemin).c_str(), &s) != 0) return std::nullopt;
  return std::int64_t(s.f_type);
}

// Network and user-space file systems (the kernel's magic numbers).
bool TypeDistant(std::int64_t type) {
  // The cast keeps the low 32 bits, so a number with its top bit set matches even when it arrives
  // sign-extended: -11317950 becomes 0xFF534D42.
  switch (std::uint32_t(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x0BD00BD0:  // Lustre
    case 0x65735546:  // FUSE
    case 0x65735543:  // FUSE control
      return true;
    // A type not listed counts as local.
    default:
      return false;
  }
}

const char* const kNomProduit = "Serveur VARDELLO";

String TexteRefusEnModeService() {
  // %0:s takes argument 0 by its index, so the single product name fills both places.
  return Format(
      "Cette commande nécessite que %0:s ne soit pas démarré en tant que service Windows. Lancez %0:s à partir du "_cp
      "menu Démarrer > Programmes > ... et réactivez la commande."_cp,
      {kNomProduit});
}

}  // namespace

void DefinirTypeSystemeFichiers(TTypeSystemeFichiers type) { g_type = std::move(type); }

bool CheminLocal(const String& chemin) {
  if (chemin.empty()) return false;
  // A folder still to be made lies where its nearest existing parent lies.
  std::filesystem::path p(Cp1252VersUtf8(chemin));
  std::error_code e;
  // Climbs until something exists: with only /srv present, /srv/a/b gives /srv. The comparison
  // with the parent ends the loop at the root, which is its own parent; the error code keeps
  // exists from throwing.
  while (!p.empty() && !std::filesystem::exists(p, e) && p.has_parent_path() && p.parent_path() != p)
    p = p.parent_path();
  const String existant = Utf8VersCp1252(p.string());
  const std::optional<std::int64_t> type = g_type ? g_type(existant) : TypeStatfs(existant);
  // An unreadable type is refused like a distant one.
  return type && !TypeDistant(*type);
}

TBaseServiceCommandes BaseServieCommandes() {
  TBaseServiceCommandes base;
  // Without the main window the name stays empty, which CmdEnregistrerLeService refuses.
  if (FormServeurPrincipalNouveau) base.NomBase = FormServeurPrincipalNouveau->ServeurDonnees().NomBase();
  const TParametresBase& parametres = ContextePlanning().Parametres;
  base.Sauvegarde = parametres.Sauvegarde.Active;
  base.DossierSauvegarde = DossierSauvegarde(parametres.Sauvegarde.Repertoire.Chaine(), true);
  // An empty folder would fail CheminLocal, so the root that is really used stands in for it.
  if (base.DossierSauvegarde.empty()) base.DossierSauvegarde = RacineSauvegardes();
  base.Archivage = parametres.Archivage.Active;
  base.DossierArchivage = DossierSauvegarde(parametres.Archivage.Repertoire.Chaine(), false);
  if (base.DossierArchivage.empty()) base.DossierArchivage = RacineSauvegardes();
  return base;
}

void CmdEnregistrerLeService(TApplicationCommuneSorvane& application, const TBaseServiceCommandes& base) {
  const String impossible = "Création du service Windows impossible"_cp;
  if (base.NomBase.empty()) {
    // Shown as the refusal it is, not under the title of a success.
    application.AfficherMessage(impossible, TexteCle("VrServeurPrincipalNouveauNTMessage1"));
    return;
  }
  if (!CheminLocal(base.NomBase)) {
    application.AfficherMessage(impossible, TexteCle("VrServeurPrincipalNouveauNTMessage2"));
    return;
  }
  // A folder counts only while its function is active: a network archive folder does not block the
  // installation when archiving is off.
  if ((base.Sauvegarde && !CheminLocal(base.DossierSauvegarde)) ||
      (base.Archivage && !CheminLocal(base.DossierArchivage))) {
    application.AfficherMessage(impossible, TexteCle("VrServeurPrincipalNouveauNTMessage4"));
    return;
  }
  // The identity of the profile served now.
  application.DeclarerService();
  if (application.CreerServiceWindows())
    application.AfficherMessage(
        "Création du service Windows terminée"_cp,
        Format("Au prochain démarrage de l'ordinateur %s sera exécuté comme un service Windows."_cp, {kNomProduit}));
  else
    application.AfficherMessage(impossible, "Veuillez renouveler l'opération plus tard."_cp);
}

void CmdDesEnregistrerLeService(TApplicationCommuneSorvane& application) {
  const String impossible = "Suppression de services Windows impossible";
  if (application.ModeService()) {
    application.AfficherMessage(impossible, TexteRefusEnModeService());
    return;
  }
  application.DeclarerService();
  if (application.SupprimerServiceWindows())
    application.AfficherMessage(
        "Suppression de services Windows terminée"_cp,
        Format("Au prochain démarrage de l'ordinateur %s ne sera plus exécuté comme un service Windows."_cp,
               {kNomProduit}));
  else
    application.AfficherMessage(impossible, "Veuillez renouveler l'opération plus tard."_cp);
}

void CmdDesEnregistrerLesServices(TApplicationCommuneSorvane& application) {
  if (application.ModeService()) {
    application.AfficherMessage("Suppression de services Windows impossible", TexteRefusEnModeService());
    return;
  }
  application.SupprimerTousLesServicesWindows(kFragmentServicesProduit);
}

TMenusService MenusService(TApplicationCommuneSorvane& application, bool profilServi) {
  TMenusService menus;
  menus.Visibles = profilServi && services::TServiceControlManager::Disponible();
  // The other flags stay false, and no service is looked up.
  if (!menus.Visibles) return menus;
  const bool existe = application.ServiceExiste();
  menus.Enregistrer = !existe;
  menus.DesEnregistrer = existe;
  // Looked up by the product's fragment rather than this program's own service, so it can be true
  // together with Enregistrer.
  menus.DesEnregistrerTous = services::TServiceControlManager::ServiceExiste(kFragmentServicesProduit);
  return menus;
}
