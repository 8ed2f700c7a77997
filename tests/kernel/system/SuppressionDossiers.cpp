/*
 * Checks the deletion of folders with their contents, and the errors reported when part of it
 * fails. The fixture replaces the routine that deletes files with one that refuses certain names,
 * so a failure can be provoked at will. TDirectory::Supprimer returns null on success; otherwise
 * the first failure is the returned error and later ones become its children. Deletion carries on
 * after a failure, so one locked file also makes its parent folders fail.
 */
#include "kernel/system/Fichiers.h"


#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "kernel/parameters/Resultat.h"
#include "support/DossierTemporaire.h"

namespace {

// Any name ending in "verrouille" cannot be deleted, as a file held open elsewhere.
int SupprimerSaufVerrouille(const char* chemin) {
  // 10 is the length of "verrouille". Testing n first keeps the comparison from starting before
  // the beginning of a shorter path.
  const std::size_t n = std::strlen(chemin);
  if (n >= 10 && std::strcmp(chemin + n - 10, "verrouille") == 0) {
    // Follows the convention of unlink, -1 with errno set; this value produces the "Permission
    // denied" in the expected texts.
    errno = EACCES;
    return -1;
  }
  return ::unlink(chemin);
}

class SuppressionDossiers : public ::testing::Test {
 protected:
  // The routine is shared by the whole process, so TearDown passes null to remove it before
  // another test deletes files.
  void SetUp() override { TFile::DefinirSuppression(&SupprimerSaufVerrouille); }
  void TearDown() override { TFile::DefinirSuppression(nullptr); }
  // The mode is forced to 0644 whatever the process's umask, because error texts quote it. The
  // parent folder must already exist.
  String Creer(const String& relatif) {
    const String chemin = dossier.Chemin() + "/" + relatif;
    std::ofstream(chemin) << "x";
    ::chmod(chemin.c_str(), 0644);
    return chemin;
  }
  TDossierTemporaire dossier;
};

}  // namespace

TEST_F(SuppressionDossiers, LeLienEstSupprimeSansEtreSuivi) {
  const String d = dossier.Chemin() + "/base";
  TDirectory::Creer(d + "/sous/plus");
  TDirectory::Creer(dossier.Chemin() + "/dehors");
  const String garde = Creer("dehors/garde.SMP");
  Creer("base/a.SMP");
  Creer("base/sous/plus/b.SMP");
  // One link leads to a folder outside and the other to the file in it. Following either could
  // delete garde.
  ASSERT_EQ(::symlink((dossier.Chemin() + "/dehors").c_str(), (d + "/lien").c_str()), 0);
  ASSERT_EQ(::symlink(garde.c_str(), (d + "/sous/lienfichier").c_str()), 0);
  EXPECT_EQ(TDirectory::Supprimer(d, true), nullptr);
  EXPECT_FALSE(TPath::Existe(d));
  EXPECT_TRUE(TFile::Existe(garde)) << "the link's target survives";
}

TEST_F(SuppressionDossiers, FichierIndelebileEtDossierEnFils) {
  const String d = dossier.Chemin() + "/base";
  TDirectory::Creer(d);
  Creer("base/verrouille");
  TErreur* erreur = TDirectory::Supprimer(d, true);
  ASSERT_NE(erreur, nullptr);
  EXPECT_TRUE(erreur->EstErreur());
  // ATTR is the file mode in hexadecimal: 0x8000 for a regular file plus 0x1A4, which is octal
  // 0644.
  EXPECT_EQ(erreur->GetLibelle(),
            "Impossible de supprimer le fichier \"" + d + "/verrouille\" (ATTR=81A4) : Permission denied.");
  ASSERT_EQ(erreur->NombreFils(), 1);
  EXPECT_EQ(erreur->Fils(0)->GetLibelle(),
            "Impossible de supprimer le dossier \"" + d + "\" : Directory not empty.");
  EXPECT_TRUE(TFile::Existe(d + "/verrouille"));
}

TEST_F(SuppressionDossiers, ErreurDUnSousDossierRemonte) {
  const String d = dossier.Chemin() + "/base";
  TDirectory::Creer(d + "/sous");
  Creer("base/sous/verrouille");
  TErreur* erreur = TDirectory::Supprimer(d, true);
  ASSERT_NE(erreur, nullptr);
  EXPECT_EQ(erreur->GetLibelle().find("Impossible de supprimer le fichier \"" + d + "/sous/verrouille\""), 0u);
  // The list of children is flat and in order of failure, from the inside out: the file is the
  // error itself, then come sous and base, each left non-empty by what it contains.
  ASSERT_EQ(erreur->NombreFils(), 2);
  EXPECT_EQ(erreur->Fils(0)->GetLibelle(),
            "Impossible de supprimer le dossier \"" + d + "/sous\" : Directory not empty.");
  EXPECT_EQ(erreur->Fils(1)->GetLibelle(), "Impossible de supprimer le dossier \"" + d + "\" : Directory not empty.");
}

TEST_F(SuppressionDossiers, SansLeContenuSeulLeDossierEchoue) {
  const String d = dossier.Chemin() + "/base";
  TDirectory::Creer(d);
  Creer("base/a.SMP");
  // With false the contents are not touched, so removing the folder is the only step that fails
  // and the error has no children. The file is therefore still there for SupprimerContenu to
  // delete.
  TErreur* erreur = TDirectory::Supprimer(d, false);
  ASSERT_NE(erreur, nullptr);
  EXPECT_EQ(erreur->GetLibelle(), "Impossible de supprimer le dossier \"" + d + "\" : Directory not empty.");
  EXPECT_EQ(erreur->NombreFils(), 0);
  EXPECT_EQ(TDirectory::SupprimerContenu(d), nullptr);
  EXPECT_TRUE(TDirectory::Existe(d)) << "the contents go, the folder stays";
  EXPECT_FALSE(TFile::Existe(d + "/a.SMP"));
}

