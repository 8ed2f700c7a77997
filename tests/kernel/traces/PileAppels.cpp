/*
 * Checks the capture of the call stack and its rendering as text with module, line, routine and
 * frame variables. The first tests walk the real stack of the test program. The others write a
 * small file with debug tables built by hand, load it into the process-wide TInfosDebug and render
 * calls made up from an offset and a few bytes. As that object is shared, the fixture loads the
 * program's own information again after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "kernel/traces/InfosDebug.h"
#include "kernel/traces/PileAppels.h"
#include "platform/rtl/Programme.h"
#include "support/DossierTemporaire.h"

namespace {

// Offsets in the tables count from this base, so offset 0x10 is shown as address 00400010.
constexpr std::uintptr_t kBase = 0x400000;

// Little-endian pieces of the debug information, laid out by hand.
struct TOctets {
  std::vector<std::uint8_t> o;
  // Low byte first; L builds on it and writes the low half first, so L(0x10) gives 10 00 00 00.
  TOctets& M(std::uint16_t v) {
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
    return *this;
  }
  TOctets& L(std::uint32_t v) { return M(std::uint16_t(v)).M(std::uint16_t(v >> 16)); }
  TOctets& T(const char* t) {
    for (; *t; ++t) o.push_back(std::uint8_t(*t));
    return *this;
  }
  TOctets& Z(std::size_t n) {
    o.insert(o.end(), n, 0);
    return *this;
  }
  // A name is a length byte, the characters and a closing zero that the length does not count.
  TOctets& Nom(const char* t) {
    o.push_back(std::uint8_t(std::strlen(t)));
    return T(t).Z(1);
  }
  TOctets& Ajouter(const TOctets& autre) {
    o.insert(o.end(), autre.o.begin(), autre.o.end());
    return *this;
  }
  std::uint32_t Taille() const { return std::uint32_t(o.size()); }
};

// A routine TPlanning.Placer at 0x10..0x4F with a register variable met
// before it (ignored), two frame variables and a register one after it; a
// unit Planning.pas with lines 12, 13 and 15 at 0x10, 0x20 and 0x30.
std::vector<std::uint8_t> Executable(std::int32_t offsetA, std::int32_t offsetBb) {
  TOctets pool;
  // The count comes first, and names are then referred to by their position from 1: the unit is 1,
  // the routine 2, and A, Bb and R are 3 to 5.
  pool.L(5).Nom("C:\\src\\Planning.pas").Nom("TPlanning.Placer").Nom("A").Nom("Bb").Nom("R");
  TOctets sym;
  sym.T("FB09");
  sym.M(12).M(2).L(0).M(0).L(5);                                         // register, before any routine
  // Each record starts with its length, which leaves out the length word itself: here 2 + 7 * 4 +
  // 8 + 4 = 42. The size 0x40 and the start 0x10 put the last byte at 0x4F.
  sym.M(42).M(0x205).L(0).L(0).L(0).L(0x40).L(0).L(0).L(0x10).Z(8).L(2);  // global procedure
  sym.M(14).M(0x200).L(std::uint32_t(offsetA)).L(0).L(3);                // frame-relative A
  sym.M(14).M(0x200).L(std::uint32_t(offsetBb)).L(0).L(4);               // frame-relative Bb
  sym.M(12).M(2).L(0).M(0).L(5);                                         // register R
  sym.M(10).M(0x999).Z(8);                                               // another type, skipped
  sym.M(0);
  TOctets src;
  // The offsets count from the start of this block: the file entry begins at 2 + 2 + 4 = 8, and
  // its 10 bytes put the line table at 18. That table lists its three code offsets first, then the
  // three line numbers in the same order.
  src.M(1).M(1).L(8).M(1).L(1).L(18).M(1).M(3).L(0x10).L(0x20).L(0x30).M(12).M(13).M(15);

  // Positions count from the start of info: 8 bytes of signature and directory offset, a 6-byte
  // directory header, then three entries of 12 bytes, so the names start at 50. Adding a directory
  // entry means changing this sum.
  const std::uint32_t debutPool = 8 + 6 + 3 * 12;
  const std::uint32_t debutSym = debutPool + pool.Taille();
  const std::uint32_t debutSrc = debutSym + sym.Taille();
  TOctets info;
  info.T("FB09").L(8);
  info.M(6).M(12).M(3);
  info.M(0x130).M(0).L(debutPool).L(pool.Taille());
  info.M(0x125).M(0).L(debutSym).L(sym.Taille());
  info.M(0x127).M(0).L(debutSrc).L(src.Taille());
  info.Ajouter(pool).Ajouter(sym).Ajouter(src);

  TOctets fichier;
  fichier.T("code du programme");
  // The information is found from the end of the file: the last number is the distance back to its
  // first byte, including the 8 bytes of this trailer.
  fichier.Ajouter(info).T("FB0A").L(info.Taille() + 8);
  return fichier.o;
}

class PileAppels : public ::testing::Test {
 protected:
  void Charger(std::int32_t offsetA = -4, std::int32_t offsetBb = -8) {
    const String chemin = dossier.Chemin() + "/programme";
    const auto octets = Executable(offsetA, offsetBb);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before ChargerFichier opens the file.
    std::ofstream(chemin, std::ios::binary).write(reinterpret_cast<const char*>(octets.data()), std::streamsize(octets.size()));
    ASSERT_TRUE(TInfosDebug::Processus().ChargerFichier(chemin, kBase));
  }
  void TearDown() override { TInfosDebug::Processus().ChargerFichier(ParamStr(0), BaseCodeProgramme()); }

  static String Texte(std::uintptr_t offset, std::size_t octets, std::int32_t lu, std::int32_t ll, bool variables) {
    TAppel a;
    a.Adresse = kBase + offset;
    // Byte i holds i + 1, so a dumped value tells its place in the copy.
    for (std::size_t i = 0; i < octets; ++i) a.Octets.push_back(std::uint8_t(i + 1));
    return a.EnChaine(lu, ll, variables);
  }
  TDossierTemporaire dossier;
};

}  // namespace

TEST_F(PileAppels, SansInfoDeDebugAdressesSeules) {
  const TPileDAppel pile(0);
  // Without this check an empty stack would pass, with no lines found for no frames.
  ASSERT_GT(pile.Nombre(), 2);
  const String texte = pile.EnChaine();
  const std::regex ligne(R"(( \d|\d\d) : @[0-9A-F]{8,16} \(pas d'info de debug\)\r\n)");
  ASSERT_EQ(texte.substr(0, 2), "\r\n");
  std::size_t lignes = 0;
  for (std::sregex_iterator it(texte.begin() + 2, texte.end(), ligne), fin; it != fin; ++it) ++lignes;
  EXPECT_EQ(lignes, std::size_t(pile.Nombre())) << texte;
}

TEST_F(PileAppels, SauterDesCadresOuTropDeCadres) {
  const TPileDAppel tous(0);
  const TPileDAppel sauf1(1);
  ASSERT_EQ(sauf1.Nombre(), tous.Nombre() - 1);
  // The two objects are built at different places in the test body, so its own frame differs
  // between them; only the frames above it can be compared.
  EXPECT_EQ(sauf1.Appels[1]->Adresse, tous.Appels[2]->Adresse) << "the same callers above the test body";
  const TPileDAppel vide(100000);
  EXPECT_EQ(vide.Nombre(), 0);
  EXPECT_EQ(vide.EnChaine(), "\r\n");
}

TEST_F(PileAppels, RienPendantLaDestructionDeLaFenetrePrincipale) {
  TestFenetrePrincipaleEnDestruction = [] { return true; };
  const TPileDAppel pile(0);
  // Reset before the check, so that a failure cannot leave the hook set for later tests.
  TestFenetrePrincipaleEnDestruction = nullptr;
  EXPECT_EQ(pile.Nombre(), 0);
}

TEST_F(PileAppels, LectureDesTablesDuFichier) {
  Charger();
  const auto& infos = TInfosDebug::Processus();
  ASSERT_EQ(infos.Routines().size(), 1u);
  const auto& r = infos.Routines()[0];
  EXPECT_EQ(r.Nom, "TPlanning.Placer");
  EXPECT_EQ(r.Debut, 0x10u);
  EXPECT_EQ(r.Fin, 0x4Fu);
  // Only A, Bb and the R that follows the procedure record belong to the routine. Genre 1 marks
  // the frame-relative ones, 0 the register.
  ASSERT_EQ(r.Parametres.size(), 3u) << "the register variable met before the routine is ignored";
  EXPECT_EQ(r.Parametres[0].Genre, 1);
  EXPECT_EQ(r.Parametres[0].Valeur, -4);
  EXPECT_EQ(r.Parametres[2].Genre, 0);
  ASSERT_EQ(infos.Unites().size(), 1u);
  // The table holds a full path, of which only the file name is kept.
  EXPECT_EQ(infos.Unites()[0].Nom, "Planning.pas");
  EXPECT_EQ(infos.Unites()[0].Lignes.size(), 3u);
}

TEST_F(PileAppels, UniteLigneEtRoutineSelonLAdresse) {
  Charger();
  const struct {
    std::uintptr_t offset;
    const char* attendu;
  } cas[] = {
      {0x00, "@00400000"},
      {0x08, "@00400008                          (pas d'info de debug)"},
      {0x10, "@00400010 Module Planning.pas (12) Routine TPlanning.Placer"},
      {0x2F, "@0040002F Module Planning.pas (13) Routine TPlanning.Placer"},
      {0x30, "@00400030 Module Planning.pas (15) Routine TPlanning.Placer"},
      {0x40, "@00400040                          Routine TPlanning.Placer"},
      {0x50, "@00400050                          (pas d'info de debug)"},
  };
  for (const auto& c : cas) EXPECT_EQ(Texte(c.offset, 0, 12, 2, true), c.attendu) << c.offset;
  EXPECT_EQ(Texte(0x30, 0, 0, 0, true), "@00400030 Routine TPlanning.Placer");
}

// The copy ends at ebp, so an offset is added to its length: with 12 bytes, A at -4 starts at
// index 8 and shows 09 to 0C. Bb at -8 starts at index 4 and stops where A begins. A register
// variable has no place in the copy and shows question marks.
TEST_F(PileAppels, VariablesDuCadre) {
  Charger();
  const String retrait(15, ' ');
  EXPECT_EQ(Texte(0x20, 12, 12, 2, true),
            "@00400020 Module Planning.pas (13) Routine TPlanning.Placer\r\n"
            "  Param\xE8tres : [ebp-FFFFFFFC] A  = 00000008    09 0A 0B 0C\r\n" +
                retrait + "[ebp-FFFFFFF8] Bb = 00000004    05 06 07 08\r\n" + retrait +
                "               R  = ??");
  EXPECT_EQ(Texte(0x20, 12, 12, 2, false), "@00400020 Module Planning.pas (13) Routine TPlanning.Placer");
  EXPECT_EQ(Texte(0x20, 0, 12, 2, true), "@00400020 Module Planning.pas (13) Routine TPlanning.Placer")
      << "no copy, no variables";
}

// A at -20 covers all 20 bytes, written 16 to a line, so the second line starts at index 0x10. Bb
// at -24 would start at 20 - 24 = -4, before the copy, and its value stays empty.
TEST_F(PileAppels, VidageSurPlusieursLignesEtPlageVide) {
  Charger(-20, -24);
  const String texte = Texte(0x20, 20, 0, 0, true);
  // Lines the dump up under its first line: 15 for the heading, 2 for the longest name and 18 for
  // the bracketed offset and its separators.
  const String retrait(15 + 2 + 18, ' ');
  EXPECT_EQ(texte,
            "@00400020 Routine TPlanning.Placer\r\n"
            "  Param\xE8tres : [ebp-FFFFFFEC] A  = 00000000    01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\r\n" +
                retrait + "00000010    11 12 13 14\r\n" + String(15, ' ') + "[ebp-FFFFFFE8] Bb = \r\n" +
                String(15, ' ') + "               R  = ??")
      << "Bb's range lies before the copy";
}
