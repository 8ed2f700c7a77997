/*
 * Exercises path, file and folder helpers on the real file system, then the creation of desktop
 * shortcuts. Path results are compared as strings, some of them against the process's current
 * folder, while file contents are written to and read back from temporary folders. For shortcuts,
 * a test first records a target folder in a temporary registry. CreerRaccourci finds the folder
 * there and writes a .desktop file, whose text is then checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Fichiers.h"
#include "platform/rtl/Exceptions.h"
#include "support/DossierTemporaire.h"

namespace {

// Gives the prefix expected for names without a folder, which the helpers complete with the
// process's current folder.
String Courant() {
  char t[PATH_MAX];
  return ::getcwd(t, sizeof t);
}

// The stream is a temporary, destroyed at the end of the statement, so the content is flushed and
// the file closed before the next line reads it.
void Ecrire(const String& chemin, const String& contenu) { std::ofstream(chemin) << contenu; }

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
String Lire(const String& chemin) {
  std::ifstream f(chemin);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(Chemins, CombinerAvecOuSansDelimiteurFinal) {
  EXPECT_EQ(TPath::Combiner("/bases/", "a.SMP"), "/bases/a.SMP");
  EXPECT_EQ(TPath::Combiner("/bases", "a.SMP"), "/bases/a.SMP");
  EXPECT_EQ(TPath::Combiner("", "a.SMP"), Courant() + "/a.SMP");
  // The joined path is normalised: x is cancelled by the following .. and the single dot is
  // dropped, which leaves /bases/a.SMP.
  EXPECT_EQ(TPath::Combiner("/bases/x/..", "./a.SMP"), "/bases/a.SMP");
}

TEST(Chemins, CombinerDansDossierRefuseCeQuiEnSort) {
  // What counts is where the path ends up, not whether it contains dots: sous/../a.SMP resolves to
  // /bases/a.SMP and is accepted, sous/../../a resolves to /a and is refused. The folder itself,
  // given by a dot or an empty name, is refused too.
  const struct {
    const char* nom;
    bool accepte;
  } cas[] = {{"a.SMP", true}, {"sous/a.SMP", true},     {"sous/../a.SMP", true}, {"../a.SMP", false},
             {"/etc/passwd", false}, {"sous/../../a", false}, {"..", false},        {".", false},
             {"", false}};
  for (const auto& c : cas) {
    String r;
    EXPECT_EQ(TPath::CombinerDansDossier("/bases", c.nom, r), c.accepte) << c.nom;
    if (c.accepte) {
      // A search backwards from position 0 can match only at the start, so this is a prefix test.
      // The closing slash keeps a sibling such as /bases2 from passing.
      EXPECT_EQ(r.rfind("/bases/", 0), 0u) << r;
    } else {
      EXPECT_EQ(r, "");
    }
  }
  String r;
  // The length 3 is needed to keep the NUL inside the string. Without it the name would stop at
  // "a", which is acceptable.
  EXPECT_FALSE(TPath::CombinerDansDossier("/bases", String("a\0b", 3), r));
}

TEST(Chemins, DevelopperVariablesGardeLesInconnues) {
  ::setenv("VR_ESSAI_DOSSIER", "/srv/bases", 1);
  EXPECT_EQ(TPath::DevelopperVariables("%VR_ESSAI_DOSSIER%/a.SMP"), "/srv/bases/a.SMP");
  EXPECT_EQ(TPath::DevelopperVariables("%VR_ESSAI_INCONNUE%/x"), "%VR_ESSAI_INCONNUE%/x");
  EXPECT_EQ(TPath::DevelopperVariables("100% %VR_ESSAI_DOSSIER%"), "100% /srv/bases");
  // The text between the first two percent signs names no variable, so "%a" is kept and the second
  // sign then opens %VR_ESSAI_DOSSIER%. A scan that consumed signs in pairs would miss the
  // variable.
  EXPECT_EQ(TPath::DevelopperVariables("%a%VR_ESSAI_DOSSIER%"), "%a/srv/bases");
  ::unsetenv("VR_ESSAI_DOSSIER");
}

TEST(NomsDeSauvegarde, SuffixeAvantLExtension) {
  // The suffix goes before the last dot of the file name alone: the dot in the folder v1.0 is
  // ignored, and Lycee.2024.SMP is split before .SMP.
  const struct {
    const char* nom;
    const char* attendu;  // "~" stands for the current folder
  } cas[] = {{"/bases/Lycee.SMP", "/bases/Lycee_ancien.SMP"},
             {"/bases/Lycee", "/bases/Lycee_ancien"},
             {"/bases/v1.0/Lycee", "/bases/v1.0/Lycee_ancien"},
             {"/bases/Lycee.2024.SMP", "/bases/Lycee.2024_ancien.SMP"},
             {"Lycee.SMP", "~/Lycee_ancien.SMP"}};
  for (const auto& c : cas) {
    String nom = c.nom;
    TFile::NomAncien(nom);
    String attendu = c.attendu;
    if (attendu[0] == '~') attendu = Courant() + attendu.substr(1);
    EXPECT_EQ(nom, attendu) << c.nom;
  }
  String nom = "/bases/Lycee.SMP";
  // Only the first three numbers enter the name; the fourth, 9, is dropped.
  TFile::NomVersion(TypeVersion::De("Serveur", 5, 1, 2, 9), nom);
  EXPECT_EQ(nom, "/bases/Lycee_V_5_1_2.SMP");
  // An empty or blank suffix leaves the name wholly unchanged: it is not even completed with the
  // current folder, as NomAncien does.
  for (const char* blanc : {"", "   "}) {
    nom = "Lycee.SMP";
    TFile::NomAvecSuffixe(blanc, nom);
    EXPECT_EQ(nom, "Lycee.SMP");
  }
  nom = "/bases/Lycee.SMP";
  TFile::NomAvecSuffixe(" x ", nom);
  EXPECT_EQ(nom, "/bases/Lycee x .SMP") << "the suffix is used untrimmed";
}

TEST(Fichiers, TailleCopieEtSuppression) {
  TDossierTemporaire d;
  const String a = d.Chemin() + "/a.SMP";
  const String b = d.Chemin() + "/b.SMP";
  Ecrire(a, "abcdef");
  EXPECT_EQ(TFile::Taille(a), 6);
  EXPECT_THROW(TFile::Taille(d.Chemin() + "/absent"), EFOpenError);
  EXPECT_TRUE(TFile::Copier(a, b, false));
  EXPECT_EQ(Lire(b), "abcdef");
  // The new content is shorter than the old, so an overwrite that failed to truncate would leave
  // "autref" in the target.
  Ecrire(a, "autre");
  EXPECT_FALSE(TFile::Copier(a, b, false)) << "an existing target is kept without overwrite";
  EXPECT_EQ(Lire(b), "abcdef");
  EXPECT_TRUE(TFile::Copier(a, b, true));
  EXPECT_EQ(Lire(b), "autre");
  EXPECT_FALSE(TFile::Copier(d.Chemin() + "/absent", b, true));
  EXPECT_TRUE(TFile::Existe(b));
  EXPECT_FALSE(TFile::Existe(d.Chemin())) << "a folder is no file";
  EXPECT_TRUE(TFile::Supprimer(b));
  EXPECT_FALSE(TFile::Supprimer(b));
  EXPECT_FALSE(TPath::Existe(b));
}

TEST(Fichiers, CheminCompletGardeUnNomAvecDossier) {
  // A name that already has a folder part is returned as it is, even when relative; only a bare
  // name gets the current folder.
  EXPECT_EQ(TFile::CheminComplet("sous/a.SMP"), "sous/a.SMP");
  EXPECT_EQ(TFile::CheminComplet("a.SMP"), Courant() + "/a.SMP");
}

TEST(Dossiers, CreerLesParentsManquants) {
  TDossierTemporaire d;
  EXPECT_FALSE(TDirectory::Creer(""));
  EXPECT_TRUE(TDirectory::Creer(d.Chemin() + "/a/b/c"));
  EXPECT_TRUE(TDirectory::Existe(d.Chemin() + "/a/b/c"));
  EXPECT_TRUE(TPath::Existe(d.Chemin() + "/a/b"));
  Ecrire(d.Chemin() + "/f", "x");
  EXPECT_FALSE(TDirectory::Existe(d.Chemin() + "/f"));
  EXPECT_FALSE(TDirectory::Creer(d.Chemin() + "/f/g"));
}

TEST(Raccourci, DeuxiemeCreationRepondDeux) {
  TRegistreTemporaire hives;
  const String bureau = hives.Chemin() + "/Bureau";
  TDirectory::Creer(bureau);
  String erreur;
  // The shortcut code looks up the desktop folder in this user value, which is what sends the file
  // into the temporary folder.
  ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur,
                                    "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                    "Desktop", AccesRegistre::ValeurChaine(bureau), erreur));
  // The literal is split after \xE9 because the following e is a hexadecimal digit and would be
  // taken into the escape. The byte goes in as Latin-1 and is expected in the file as the UTF-8
  // pair C3 A9.
  EXPECT_EQ(CreerRaccourci("/profils/Lycee", "/opt/client/client", "-profil Lycee", "/opt/client/icone.png",
                           "Serveur du lyc\xE9""e", "/opt/client", 0, ""),
            0);
  const String fichier = bureau + "/Lycee.desktop";
  const String contenu = Lire(fichier);
  EXPECT_NE(contenu.find("Exec=\"/opt/client/client\" -profil Lycee\n"), String::npos) << contenu;
  EXPECT_NE(contenu.find("Comment=Serveur du lyc\xC3\xA9""e\n"), String::npos) << contenu;
  EXPECT_NE(contenu.find("Icon=/opt/client/icone.png\n"), String::npos);
  EXPECT_NE(contenu.find("Path=/opt/client\n"), String::npos);
  // The same name, even with another target, returns 2 and leaves the first shortcut as it was.
  EXPECT_EQ(CreerRaccourci("Lycee", "/autre", "", "", "", "", 0, ""), 2);
  EXPECT_EQ(Lire(fichier), contenu);
}

TEST(Raccourci, EmplacementInconnuOuCheminHorsDuDossier) {
  TRegistreTemporaire hives;
  String erreur;
  ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur,
                                    "Software\\MicroSoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups",
                                    "Quick Launch", AccesRegistre::ValeurChaine(hives.Chemin()), erreur));
  EXPECT_EQ(CreerRaccourci("Lycee", "/opt/client", "", "", "", "", 7, ""), 0);
  EXPECT_EQ(CreerRaccourci("Lycee", "/opt/client", "", "", "", "", 1, "../.."), 1);
  // Getting 0 here and not 2 also shows that the two calls before left no Lycee.desktop in this
  // folder.
  EXPECT_EQ(CreerRaccourci("Lycee", "/opt/client", "", "", "Deux\nLignes", "", 1, ""), 0);
  const String contenu = Lire(hives.Chemin() + "/Lycee.desktop");
  EXPECT_NE(contenu.find("Comment=Deux Lignes\n"), String::npos) << "a field never starts a new key";
}
