#pragma once
// A planning base packed into one zip archive, and an archive unpacked into a
// base again: the choices (asked through the prompt and file-dialog hooks of
// kernel/system/Dialogues.h), then the work under a wait screen.
//
// Packing writes the files of the base under their bare names; the archive
// is written whole and atomically (platform/zip), so a packing that stops
// leaves no half archive at the target.
//
// Unpacking is a restore of files from outside: before anything is written
// the whole archive is checked, and refused (nothing written anywhere) when
// an entry's name holds a separator, "..", a drive or an absolute form, is a
// link or a folder, has an extension no file of a base has, shares its
// extension with another entry, declares more than the size bound or more
// inflated bytes than a fixed ratio of its stored size. Each entry then takes
// the name chosen with its own extension, in the chosen folder and nowhere
// else; every file is prepared under a temporary name and they all take their
// names at once (one commit, platform/files), the files of a base already at
// that name replaced only after the user's yes and removed with the same
// commit when the archive has none of their extension.
#include <cstdint>

#include "platform/rtl/Chaine.h"

// The modes of the work.
inline constexpr std::int32_t kModeRecuperation = 0;
inline constexpr std::int32_t kModeArchivage = 1;

// The choices of the last run, kept between runs. BaseRecuperee is emptied at
// the start of each ArchiverBaseEnZip and set only by a restore that went
// through: the path of the base made, which the caller then opens.
struct TChoixArchivageZip {
  String BaseAArchiver;
  String ArchiveCible;
  String ArchiveARecuperer;
  String CibleRecuperation;
  String BaseRecuperee;
};
TChoixArchivageZip& ChoixArchivageZip();

// "(SMP)" for a path ending ".SMP": the extension without its dot, between
// parentheses, its letter case kept.
String SuffixeArchive(const String& chemin);

// The choices, then the work. Mode 0 restores a base from an archive, mode 1
// packs a base; `baseOuverte` says the base to pack is the open one. True when
// the user went through the choices (the work was run).
bool ArchiverBaseEnZip(std::int32_t mode, bool baseOuverte);
// The dialogs of the choice: they fill ChoixArchivageZip. Mode 1 may find that
// the chosen base is the open one (same bare file name) and set `baseOuverte`,
// after offering to save its unsaved changes.
bool ChoisirFichiersArchivage(std::int32_t mode, bool& baseOuverte);
bool ChoisirCibleRecuperation(const String& archive);
// The work without any dialog. Mode 1 packs `base` into `archive` (".zip"
// added when the name lacks it); mode 0 unpacks ArchiveARecuperer to
// CibleRecuperation. True when the archive, or the restored base, was written.
// A base that another process holds (its control file's lock) is not packed:
// the user is told and no archive is written.
bool ExecuterArchivageZip(const String& base, const String& archive, std::int32_t mode, bool baseOuverte);

// Whether an extension (with its dot) may name a file of a base: the
// control file, a section or a side file, that is one to three letters or
// digits, and none of the files a base's folder holds beside it (".sem",
// ".bak", ".tmp", ".zip").
bool ExtensionFichierBase(const String& extension);

// The bounds of an unpacking: the bytes of one entry, and how many times its
// stored size an entry of more than kTailleSansRapport bytes may inflate to.
inline constexpr std::uint64_t kTailleEntreeMaximale = 0x7FFFFFFF;
inline constexpr std::uint64_t kRapportCompressionMaximal = 200;
inline constexpr std::uint64_t kTailleSansRapport = 1 << 20;
