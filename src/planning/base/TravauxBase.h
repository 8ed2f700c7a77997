#pragma once
// The jobs that write the open base's files, under a wait screen: the save of
// the base under its own name, which writes the parameters with the control
// file locked (LireParametresAuVerrouillage set for the write), and the copy
// of the base under another name. Both put back the base's states 3 and 4
// after.
#include "platform/rtl/Chaine.h"

// The save: the sections rebuilt for the base's version, the parameters and
// every file written, as one save of the base (TNetBase::DebuterEnregistrement).
// False (the user told) when a write failed: the files on disk are then all
// the old ones, and the base still counts as changed.
bool EnregistrerBaseSousAttente();

// The copy of the open base at `cible` (a full name): the image of its
// files (TNetBase::EcrireImage) built on the loop in the current version,
// the records then keeping the identifiers of the base's own files, and the
// work session left as it was, since a copy is not a save; then, off the loop, the files already at that name
// kept as its "_ancien" files and the image written there as one save
// (EnregistrerImageBase). The loop serves meanwhile: what changes the base
// then is not in the copy, which is the base as it was when the copy began.
// A failure is told to the user and answered False; the files at that name
// are then the old ones, whole. A copy to a name that a copy of this process
// is still writing is refused.
bool EnregistrerCopieBaseReseau(const String& cible);
