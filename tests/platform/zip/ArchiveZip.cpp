// Zip archives: what we write, another reader (unzip) reads back whole;
// names never lead out of the folder an archive is unpacked into; a file
// that cannot be read is refused, an empty archive is still an archive, and
// an archive opened again keeps what it held.
#include "platform/zip/ArchiveZip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/DossierTemporaire.h"
#include "support/Octets.h"
#include "support/Unzip.h"

namespace {

using archives::TArchiveZip;

// The length comes with the view, so zero bytes inside a text are kept; the table of the first
// test starts with one.
std::vector<std::uint8_t> Texte(std::string_view texte) { return {texte.begin(), texte.end()}; }

class ArchiveZip : public ::testing::Test {
 protected:
  std::string Chemin(const std::string& nom) const { return dossier.Chemin() + "/" + nom; }
  void Ecrire(const std::string& nom, std::string_view contenu) const {
    // The stream is a temporary, flushed and closed at the end of this statement, so the file is
    // complete on disk when Ecrire returns. An empty text still creates the file.
    std::ofstream(Chemin(nom), std::ios::binary) << contenu;
  }
  // A file that cannot be opened gives an empty vector, not an error.
  std::vector<std::uint8_t> Disque(const std::string& nom) const {
    std::ifstream f(Chemin(nom), std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
  }

  // GoogleTest builds a new fixture for each test, so each one works in a folder of its own.
  TDossierTemporaire dossier;
};

TEST_F(ArchiveZip, FichiersLusParUnzipSousLeurNomNuEtRelusAlIdentique) {
  Ecrire("Base.SMP", "controle");
  // Compressible and not: both kinds of entry must come back byte for byte.
  std::string table(5000, 'A');
  // Every seventh byte becomes i * 31 cut to one byte: 0 at index 0, 217 at 7, 434 - 256 = 178 at
  // 14. Runs of six 'A' remain between them.
  for (std::size_t i = 0; i < table.size(); i += 7) table[i] = char(i * 31);
  Ecrire("Base.PAY", table);
  Ecrire("Base.LG", "");

  TArchiveZip archive;
  // No file exists yet at this path: opening it starts a new archive, and Enregistrer puts it on
  // disk.
  ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
  for (const char* nom : {"Base.SMP", "Base.PAY", "Base.LG"}) EXPECT_TRUE(archive.AjouterFichier(Chemin(nom))) << nom;
  ASSERT_TRUE(archive.Enregistrer());

  TArchiveZip relue;
  ASSERT_TRUE(relue.Ouvrir(Chemin("Base.zip")));
  EXPECT_EQ(relue.Noms(), (std::vector<String>{"Base.SMP", "Base.PAY", "Base.LG"}));
  EXPECT_EQ(relue.Lire("Base.PAY"), Texte(table));
  // An empty entry gives an empty vector, while an absent one gives nullopt; callers can tell the
  // two apart.
  EXPECT_EQ(relue.Lire("Base.LG"), std::vector<std::uint8_t>{});
  EXPECT_EQ(relue.Lire("Base.CLA"), std::nullopt);

  // The skip comes after the checks made with TArchiveZip itself, so those run even where unzip is
  // absent.
  if (!unzip::Present()) GTEST_SKIP() << "unzip is not installed: the archive is not checked by another reader";
  EXPECT_EQ(unzip::Noms(Chemin("Base.zip")), "Base.SMP\nBase.PAY\nBase.LG\n");
  EXPECT_EQ(unzip::Contenu(Chemin("Base.zip"), "Base.PAY"), table);
  EXPECT_EQ(unzip::Contenu(Chemin("Base.zip"), "Base.SMP"), "controle");
  // Every entry's CRC checked by the other reader.
  EXPECT_TRUE(unzip::Sortie("-tq", Chemin("Base.zip")).has_value());
}

TEST_F(ArchiveZip, ArchiveSansEntreeEstLEnregistrementDeFinSeul) {
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(Chemin("Vide.zip")));
  // Saving with nothing added must still write a file, of 22 bytes: five groups of four and one of
  // two.
  ASSERT_TRUE(archive.Enregistrer());
  // End of central directory: signature, disk numbers, entry counts, size
  // and offset of the directory, comment length; all zero but the signature.
  EXPECT_EQ(Disque("Vide.zip"), Octets({"50 4B 05 06", "00 00 00 00", "00 00 00 00", "00 00 00 00", "00 00 00 00",
                                        "00 00"}));
  TArchiveZip relue;
  ASSERT_TRUE(relue.Ouvrir(Chemin("Vide.zip")));
  EXPECT_TRUE(relue.Noms().empty());
}

TEST_F(ArchiveZip, FichierIllisibleRefuseSansToucherALArchive) {
  // A folder with the name of a file: the path exists, so a mere test of existence would accept
  // it, but there is no content to read.
  std::filesystem::create_directory(Chemin("Dossier.PAY"));
  Ecrire("Base.SMP", "controle");
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
  EXPECT_FALSE(archive.AjouterFichier(Chemin("Absent.PAY")));
  EXPECT_FALSE(archive.AjouterFichier(Chemin("Dossier.PAY")));
  // The two refusals above must leave the archive usable: this addition succeeds, and its name is
  // the only one found on reading back.
  EXPECT_TRUE(archive.AjouterFichier(Chemin("Base.SMP")));
  ASSERT_TRUE(archive.Enregistrer());
  TArchiveZip relue;
  ASSERT_TRUE(relue.Ouvrir(Chemin("Base.zip")));
  EXPECT_EQ(relue.Noms(), std::vector<String>{"Base.SMP"});

  // An archive that was never opened refuses both to add and to save by returning false.
  TArchiveZip fermee;
  EXPECT_FALSE(fermee.AjouterFichier(Chemin("Base.SMP")));
  EXPECT_FALSE(fermee.Enregistrer());
}

TEST_F(ArchiveZip, ArchiveRouverteGardeSesEntreesEtRemplaceCelleDeMemeNom) {
  Ecrire("Base.SMP", "ancien");
  Ecrire("Base.PAY", "pays");
  {
    // The inner block ends this object's life before the file is opened again, so what the second
    // archive holds comes from the disk.
    TArchiveZip archive;
    ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
    ASSERT_TRUE(archive.AjouterFichier(Chemin("Base.SMP")));
    ASSERT_TRUE(archive.AjouterFichier(Chemin("Base.PAY")));
    ASSERT_TRUE(archive.Enregistrer());
  }
  Ecrire("Base.SMP", "nouveau");
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
  ASSERT_TRUE(archive.AjouterFichier(Chemin("Base.SMP")));
  EXPECT_EQ(archive.Lire("Base.SMP"), std::nullopt) << "an entry added is read once saved";
  ASSERT_TRUE(archive.Enregistrer());
  // The replaced entry keeps its first place and is not listed twice. The same object stays usable
  // after saving and now reads the new content.
  EXPECT_EQ(archive.Noms(), (std::vector<String>{"Base.SMP", "Base.PAY"}));
  EXPECT_EQ(archive.Lire("Base.SMP"), Texte("nouveau"));
  EXPECT_EQ(archive.Lire("Base.PAY"), Texte("pays"));
}

TEST_F(ArchiveZip, FichierQuiNEstPasUneArchiveNEstNiOuvertNiEcrase) {
  Ecrire("Base.zip", "pas une archive");
  Ecrire("Base.SMP", "controle");
  TArchiveZip archive;
  // A failed opening leaves the object closed, so the addition and the saving that follow are
  // refused too, and the bytes on disk stay as they were.
  EXPECT_FALSE(archive.Ouvrir(Chemin("Base.zip")));
  EXPECT_FALSE(archive.EstOuverte());
  EXPECT_FALSE(archive.AjouterFichier(Chemin("Base.SMP")));
  EXPECT_FALSE(archive.Enregistrer());
  EXPECT_EQ(Disque("Base.zip"), Texte("pas une archive"));
}

TEST_F(ArchiveZip, EntreePlusLongueQueLaBorneNEstPasRendue) {
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
  ASSERT_TRUE(archive.Ajouter("Base.PAY", Texte("0123456789")));
  ASSERT_TRUE(archive.Enregistrer());
  // The bound is inclusive: the entry has 10 bytes, so 10 returns it whole and 9 gives nullopt,
  // not the first nine bytes.
  EXPECT_EQ(archive.Lire("Base.PAY", 9), std::nullopt);
  EXPECT_EQ(archive.Lire("Base.PAY", 10), Texte("0123456789"));
}

// A name outside 7-bit ASCII is stored in UTF-8 and flagged so (bit 11 of
// the general-purpose flags), so that every reader shows the same name.
TEST_F(ArchiveZip, NomAccentueEnUtf8SignaleDansLEnTeteLocal) {
  const String nom = "Elève.PAY"_cp;
  // The name is held in Windows-1252 but the file on disk bears its UTF-8 form. AjouterFichier
  // below receives the Windows-1252 form and has to find this file.
  Ecrire(Cp1252VersUtf8(nom), "eleves");
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
  ASSERT_TRUE(archive.AjouterFichier(dossier.Chemin() + "/" + nom));
  ASSERT_TRUE(archive.Enregistrer());

  const auto octets = Disque("Base.zip");
  // 30 bytes of fixed header and 10 of name: the iterators below go as far as byte 40.
  ASSERT_GE(octets.size(), 40u);
  // Local file header: signature, version needed (2), flags (2) ... the name
  // length at 26 and the name itself at 30.
  EXPECT_EQ(std::vector<std::uint8_t>(octets.begin(), octets.begin() + 4), Octets({"50 4B 03 04"}));
  // The flags take bytes 6 and 7, low byte first, so bit 11 is bit 3 of byte 7: 0x08.
  EXPECT_EQ(octets[7] & 0x08, 0x08) << "UTF-8 flag";
  // The length counts bytes, not characters: nine characters, of which è takes two (C3 A8), give
  // 10, stored low byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(octets.begin() + 26, octets.begin() + 28), Octets({"0A 00"}));
  EXPECT_EQ(std::vector<std::uint8_t>(octets.begin() + 30, octets.begin() + 40),
            Octets({"45 6C C3 A8 76 65 2E 50 41 59"}));
  TArchiveZip relue;
  ASSERT_TRUE(relue.Ouvrir(Chemin("Base.zip")));
  // Reading converts the name back, so callers see the Windows-1252 form they gave.
  EXPECT_EQ(relue.Noms(), std::vector<String>{nom});
  EXPECT_EQ(relue.Lire(nom), Texte("eleves"));
}

// --- names that stay inside the folder of the unpacking

struct CasNom {
  const char* nom;
  bool sur;
};

// GoogleTest finds this function through the type's namespace, so it must stay beside CasNom. The
// quotes keep the empty name visible in a failure message.
void PrintTo(const CasNom& c, std::ostream* os) { *os << '"' << c.nom << '"'; }

class NomEntree : public ::testing::TestWithParam<CasNom> {};

TEST_P(NomEntree, SeulUnNomRelatifSansRemonteeEstAccepte) {
  const auto& [nom, sur] = GetParam();
  // The check on its own and Ajouter must give the same verdict for a name; a rule changed in one
  // but not in the other fails here.
  EXPECT_EQ(archives::NomEntreeSur(nom), sur);
  TDossierTemporaire dossier;
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(dossier.Chemin() + "/a.zip"));
  EXPECT_EQ(archive.Ajouter(nom, Texte("x")), sur);
  // Noms already lists an entry that was added but not saved, so a refused name shows as a count
  // of 0.
  EXPECT_EQ(archive.Noms().size(), sur ? 1u : 0u);
}

// The rule looks at each part between slashes, not at where the path ends up: "sous/./Base.PAY"
// stays inside and is still refused, as is an empty part in "sous//Base.PAY" or "sous/". "..." is
// an ordinary name. A backslash or a drive such as "C:" is refused because Windows would read it
// as part of a path.
INSTANTIATE_TEST_SUITE_P(
    Cas, NomEntree,
    ::testing::Values(CasNom{"Base.PAY", true}, CasNom{"sous/Base.PAY", true}, CasNom{"...", true},
                      CasNom{"..", false}, CasNom{".", false}, CasNom{"../Base.PAY", false},
                      CasNom{"sous/../../Base.PAY", false}, CasNom{"sous/./Base.PAY", false},
                      CasNom{"/etc/passwd", false}, CasNom{"\\Base.PAY", false}, CasNom{"sous\\Base.PAY", false},
                      CasNom{"C:Base.PAY", false}, CasNom{"sous//Base.PAY", false}, CasNom{"sous/", false},
                      CasNom{"", false}));

TEST_F(ArchiveZip, FichierDonneParUnCheminQuiRemonteEntreSousSonNomNu) {
  // The folders must exist for the system to resolve "a/b/../..", which leads back to the test's
  // own folder and its Base.PAY.
  std::filesystem::create_directories(Chemin("a/b"));
  Ecrire("Base.PAY", "pays");
  TArchiveZip archive;
  ASSERT_TRUE(archive.Ouvrir(Chemin("Base.zip")));
  ASSERT_TRUE(archive.AjouterFichier(Chemin("a/b/../../Base.PAY")));
  // This path ends in ".." and leads to a folder: it has neither a usable bare name nor a content.
  EXPECT_FALSE(archive.AjouterFichier(Chemin("a/b/..")));
  ASSERT_TRUE(archive.Enregistrer());
  EXPECT_EQ(archive.Noms(), std::vector<String>{"Base.PAY"});
  if (!unzip::Present()) GTEST_SKIP() << "unzip is not installed: the archive is not checked by another reader";
  EXPECT_EQ(unzip::Noms(Chemin("Base.zip")), "Base.PAY\n");
}

}  // namespace
