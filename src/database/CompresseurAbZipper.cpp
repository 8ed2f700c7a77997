/*
 * Forwards opening and adding to the caller's zip archive; with no archive given, opening does
 * nothing and adding a file returns False.
 */
#include "database/CompresseurAbZipper.h"

VR_CLASSE_IMPL(TCompresseurAbZipper)

TCompresseurAbZipper::TCompresseurAbZipper(const String& nomArchive, archives::TArchiveZip* archive)
    : archive_(archive) {
  Ouvrir(nomArchive);
}

void TCompresseurAbZipper::OuvrirArchive(const String& nomFichier) {
  if (archive_) archive_->Ouvrir(nomFichier);
}

bool TCompresseurAbZipper::AjouterFichier(const String& nomFichier) {
  return archive_ && archive_->AjouterFichier(nomFichier);
}
