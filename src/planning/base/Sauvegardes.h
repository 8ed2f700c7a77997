#pragma once
// Backups and archives of the open base, on the timers of the application:
// a backup is a copy "<base>_SAUV.SMP" in the backup folder, written over
// the last one; an archive is a copy "<base>_ARCH.SMP" in a subfolder of the
// archive folder named after the day ("m-d-yyyy", no leading zeros: 3-7-2008
// for 7 March 2008), of which the newest are kept.
#include <cstdint>
#include <string_view>

#include "planning/base/ParametresBase.h"
#include "platform/rtl/DateHeure.h"

// The settings of a base that has none: backups every 4 hours, archives at
// 08:00 keeping 15, both active, in folders beside the open base.
void InitialiserParametresSauvegardeArchivage(TypeParametresSauvegarde& sauvegarde, TypeParametresArchivage& archivage);

// A backup (True) or an archive (False) of the open base; True when the copy
// was written. A folder not set, or that cannot be made, is told in a
// message that closes by itself, and nothing is copied.
bool SauvegarderEtArchiverBase(bool sauvegarde);

// Deletes the oldest dated subfolders of the archive folder beyond the
// number kept (never fewer than one kept); True when every deletion went.
bool PurgerArchives();

// The folder under which every backup and archive is written: the server's
// root (TParametresBase::RacineDossiers), else the open base's folder.
String RacineSauvegardes();
// Where a backup (True) or archive (False) folder setting points, always
// under that root: a relative folder taken under it, a full folder kept when
// it lies under it. Any other (a setting read from a base file or sent with
// a whole base, which no request checked) falls back to the default folder
// under the root, with a line in the trace. Empty when the setting is empty.
String DossierSauvegarde(std::string_view dossier, bool sauvegarde);

// The subfolder name of the day's archives.
String NomDossierArchive(TDateTime jour);
