#pragma once
// The main window's commands on the program's own service, and the state of
// their menu items:
//   CmdEnregistrerLeService      installs the service of the served profile;
//                                refused without a base, or when the base,
//                                the backup folder (backups on) or the archive
//                                folder (archives on) is not on a local file
//                                system, since the service starts before any
//                                network share or user session is there;
//   CmdDesEnregistrerLeService   deletes it;
//   CmdDesEnregistrerLesServices deletes every service of the product.
// The two deletions are refused to a program running as a service. Each
// command ends with one information message.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/rtl/Chaine.h"

class TApplicationCommuneSorvane;

// The file system type of the file system holding a path (statfs), none
// when it cannot be read.
using TTypeSystemeFichiers = std::function<std::optional<std::int64_t>(const String& chemin)>;
// Puts a test in place of statfs; empty puts statfs back.
void DefinirTypeSystemeFichiers(TTypeSystemeFichiers type);
// Whether a path (or, while it does not exist, its nearest existing parent)
// lies on a local file system: not a network one, not one of user space.
// False when it cannot be told.
bool CheminLocal(const String& chemin);

// What the commands need of the open base: its name (empty: none) and its
// backup and archive folders, each with whether it is in use.
struct TBaseServiceCommandes {
  String NomBase;
  bool Sauvegarde = false;
  String DossierSauvegarde;
  bool Archivage = false;
  String DossierArchivage;
};
// The open base as the server holds it (the data server's base name, the
// base's backup and archive settings under the folders' root).
TBaseServiceCommandes BaseServieCommandes();

void CmdEnregistrerLeService(TApplicationCommuneSorvane& application, const TBaseServiceCommandes& base);
void CmdDesEnregistrerLeService(TApplicationCommuneSorvane& application);
void CmdDesEnregistrerLesServices(TApplicationCommuneSorvane& application);

// The three items: shown only with a served profile and a service manager;
// the first enabled while the program's service does not exist, the second
// while it does, the third while any service of the product exists.
struct TMenusService {
  bool Visibles = false;
  bool Enregistrer = false;
  bool DesEnregistrer = false;
  bool DesEnregistrerTous = false;
};
TMenusService MenusService(TApplicationCommuneSorvane& application, bool profilServi);
