#pragma once
// The jobs that write the open base's files, under a wait screen: the save of
// the base under its own name, and the copy of the base under the name base
// 0 points at for the time of the copy. Both write the parameters with the
// control file locked (LireParametresAuVerrouillage set for the write) and
// put back the base's states 3 and 4 after.

// The save: the sections rebuilt for the base's version, the parameters and
// every file written, as one save of the base (TNetBase::DebuterEnregistrement).
// False (the user told) when a write failed: the files on disk are then all
// the old ones, and the base still counts as changed.
bool EnregistrerBaseSousAttente();

// The copy: the files already at that name kept as its "_ancien" files, then
// every file written there as one save, the tables put back as they were (the open base's
// records keep the identifiers of its own files). A second copy started from
// inside the first does nothing and answers False. The work session is
// left as it was: a copy is not a save.
bool EnregistrerCopieBaseReseau();
