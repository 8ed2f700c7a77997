#pragma once
// The working archive writer behind TCompresseurZip: it hands each file to a
// zip archive that its caller owns and saves once every file is in (the
// archive is written whole, atomically, so a half-made archive never
// replaces a good one).
#include "database/TraiterArticle.h"
#include "platform/zip/ArchiveZip.h"

class TCompresseurAbZipper : public TCompresseurZip {
  VR_CLASSE(TCompresseurAbZipper, TCompresseurZip)
  // Opens the archive of that name (".zip" added when the name lacks it) in
  // `archive`, which is not owned and outlives the compressor.
  TCompresseurAbZipper(const String& nomArchive, archives::TArchiveZip* archive);

  // Opens, or starts when no file has that name, the archive.
  void OuvrirArchive(const String& nomFichier) override;
  // The file under its bare name; False when it does not exist, cannot be
  // read, or no archive is open.
  bool AjouterFichier(const String& nomFichier) override;

 private:
  archives::TArchiveZip* archive_ = nullptr;
};
