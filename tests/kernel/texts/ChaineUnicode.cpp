/*
 * Checks conversions between UTF-16, UTF-8 and byte strings in a numbered code page, first through
 * static functions, then through an object that holds one text in two forms. One table of pages
 * drives the static functions in both directions from the same sample. The object tests pair a
 * setter, which makes its form the reference, with a getter, which converts on demand, and Etat
 * tells which forms are current. A loss in a poorer page must stay in the value handed out.
 */
#include <gtest/gtest.h>

#include "kernel/texts/ChaineUnicode.h"
#include "kernel/texts/ConversionsTexte.h"
#include "platform/rtl/Exceptions.h"

namespace {

// "é€Œ" in each form.
const String kUtf8 = "\xC3\xA9\xE2\x82\xAC\xC5\x92";
const WideString kWide = u"\u00E9\u20AC\u0152";

// relu equals kWide only when the page has all three characters; in Latin-1 the euro and Œ turn
// into question marks and stay so when read back.
struct CasPage {
  std::int32_t page;
  String octets;       // kWide written in the page
  WideString relu;     // those bytes read back
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CasPage;
// failures then show the page number instead of raw bytes.
void PrintTo(const CasPage& c, std::ostream* os) { *os << c.page; }

class PagesDeCode : public ::testing::TestWithParam<CasPage> {};

TEST_P(PagesDeCode, EcritEtRelitSelonLaPage) {
  const auto& c = GetParam();
  EXPECT_EQ(TChaineUnicode::WideVersAnsi(kWide, c.page), c.octets);
  EXPECT_EQ(TChaineUnicode::AnsiVersWide(c.octets, c.page), c.relu);
  EXPECT_EQ(TChaineUnicode::Utf8VersAnsi(kUtf8, c.page), c.octets);
  EXPECT_EQ(TChaineUnicode::AnsiVersUtf8(c.octets, c.page), Utf16VersUtf8(c.relu));
}

// Test names come from the page number, so two rows for one page would clash.
INSTANTIATE_TEST_SUITE_P(
    Pages, PagesDeCode,
    ::testing::Values(CasPage{1252, "\xE9\x80\x8C", kWide}, CasPage{0, "\xE9\x80\x8C", kWide},
                      // Latin-1 has é but neither the euro nor Œ, and its 0x80..0x9F are controls.
                      CasPage{28591, "\xE9??", u"\u00E9??"},
                      // US-ASCII transliterates: é gives e, Œ gives O, the euro has no stand-in.
                      CasPage{20127, "e?O", u"e?O"}, CasPage{65001, kUtf8, kWide}),
    [](const auto& info) { return "Page" + std::to_string(info.param.page); });

TEST(PagesDeCode, OctetsHautsSelonLaPage) {
  EXPECT_EQ(TChaineUnicode::AnsiVersWide("\x80\x81\xFF", 28591), u"\u0080\u0081\u00FF");
  // 0x81 has no character in 1252 and comes through as U+0081, while 0x80 becomes the euro.
  EXPECT_EQ(TChaineUnicode::AnsiVersWide("\x80\x81\xFF", 1252), u"\u20AC\u0081\u00FF");
  EXPECT_EQ(TChaineUnicode::AnsiVersWide("A\x80\xFF", 20127), u"A??");
  EXPECT_EQ(TChaineUnicode::WideVersAnsi(u"\u0080\u00FF\u0100", 28591), "\x80\xFF?");
}

TEST(PagesDeCode, PageNonInstalleeLeveEConvertErrorAvecSonNumero) {
  try {
    TChaineUnicode::AnsiVersWide("abc", 12345);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "La page de code 12345 n'est pas installée"_cp);
  }
  EXPECT_THROW(TChaineUnicode::WideVersAnsi(u"abc", 12345), EConvertError);
  EXPECT_THROW(TChaineUnicode::Utf8VersAnsi("abc", 437), EConvertError);
  // An empty text needs no table.
  EXPECT_EQ(TChaineUnicode::AnsiVersWide("", 12345), u"");
}

// One UTF-16 unit gives one byte, so the ellipsis shrinks to a single dot. Full-width forms lie
// 0xFEE0 above ASCII: 0xFF21 - 0xFEE0 = 0x41, 'A'.
TEST(PagesDeCode, TranslitterationAsciiGardeLaLongueur) {
  const struct {
    char16_t unite;
    char ascii;
  } cas[] = {
      {u'A', 'A'},      {0x7F, 0x7F},     {0x00E9, 'e'},    {0x00C7, 'C'},    {0x0152, 'O'},
      {0x00A0, ' '},    {0x2013, '-'},    {0x2014, '-'},    {0x2019, '\''},   {0x201C, '"'},
      {0x2026, '.'},    {0x2122, 'T'},    {0xFF01, '!'},    {0xFF21, 'A'},    {0xFF5E, '~'},
      {0x20AC, '?'},    {0x00DF, '?'},    {0x4E2D, '?'},    {0x0107, 'c'},    {0x0141, 'L'},
  };
  for (const auto& c : cas)
    EXPECT_EQ(TChaineUnicode::WideVersAscii(WideString(1, c.unite)), String(1, c.ascii)) << int(c.unite);
  EXPECT_EQ(TChaineUnicode::WideVersAscii(u"\u00C9t\u00E9 \u201Cl\u00E0\u201D"), "Ete \"la\"");
}

TEST(ChaineUnicode, NouvelleChaineVideDansLesDeuxFormes) {
  TChaineUnicode c;
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatLesDeux);
  EXPECT_EQ(c.PageDeCode(), 0);
  EXPECT_EQ(c.GetUtf8(), "");
  EXPECT_EQ(c.GetChaine(1252), "");
}

TEST(ChaineUnicode, Utf8DonneLaPageDemandee) {
  TChaineUnicode c;
  c.SetUtf8("\xC3\xA9");
  EXPECT_EQ(c.GetChaine(1252), "\xE9");
  EXPECT_EQ(c.GetChaine(20127), "e");
  // If the ASCII read had become the source, this would give e instead of é.
  EXPECT_EQ(c.GetChaine(1252), "\xE9");
  EXPECT_EQ(c.GetUtf8(), "\xC3\xA9");
}

TEST(ChaineUnicode, ChangerDePageGardeLeTexteDeLAnciennePage) {
  TChaineUnicode c;
  c.SetChaine(1252, "\x80");
  // The euro read in 1252, then asked in UTF-8 and in Latin-1.
  EXPECT_EQ(c.GetChaine(65001), "\xE2\x82\xAC");
  EXPECT_EQ(c.GetUtf8(), "\xE2\x82\xAC");
  EXPECT_EQ(c.GetChaine(28591), "?");
  EXPECT_EQ(c.GetChaine(1252), "\x80");
}

TEST(ChaineUnicode, NeConvertitQuALaDemande) {
  TChaineUnicode c;
  c.SetUtf8("abc");
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatUtf8);
  c.SetChaine(1252, "xyz");
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatChaine);
  EXPECT_EQ(c.GetChaine(1252), "xyz");
  // Reading in the page already held converts nothing, so the UTF-8 form stays out of date until
  // GetUtf8 asks for it.
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatChaine);
  EXPECT_EQ(c.GetUtf8(), "xyz");
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatLesDeux);
  // Setting the same text again leaves both forms valid.
  c.SetChaine(1252, "xyz");
  c.SetUtf8("xyz");
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatLesDeux);
}

TEST(ChaineUnicode, SetChaineApresSetUtf8RemplaceLeTexteMemeIdentique) {
  TChaineUnicode c;
  c.SetChaine(1252, "a");
  c.SetUtf8("b");
  // Same page and same text as before, but the UTF-8 form is now the reference.
  c.SetChaine(1252, "a");
  // A setter that compared only the page and the bytes would return early and leave b here.
  EXPECT_EQ(c.GetUtf8(), "a");
}

TEST(ChaineUnicode, PageInconnueLeveALaDemande) {
  TChaineUnicode c;
  c.SetUtf8("abc");
  EXPECT_THROW(c.GetChaine(12345), EConvertError);
}

TEST(ChaineUnicode, ConvertirRetoursChariotDesFormesValides) {
  TChaineUnicode c;
  c.SetChaine(1252, "a\nb");
  c.ConvertirRetoursChariot(RC_CRLF);
  EXPECT_EQ(c.GetChaine(1252), "a\r\nb");
  EXPECT_EQ(c.GetUtf8(), "a\r\nb");
  c.ConvertirRetoursChariot(RC_HTML);
  EXPECT_EQ(c.Etat(), TChaineUnicode::etatLesDeux);
  EXPECT_EQ(c.GetChaine(1252), "a<BR/>b");
  EXPECT_EQ(c.GetUtf8(), "a<BR/>b");
  // The byte form still dates from the HTML step; only the UTF-8 form is valid, and the last read
  // must be built from it.
  c.SetUtf8("x\ry");
  c.ConvertirRetoursChariot(RC_LF);
  EXPECT_EQ(c.GetChaine(1252), "x\ny");
}

}  // namespace
