/*
 * Checks the text helpers: replacing line breaks, wrapping at a width, turning numbers and
 * booleans into text and back, splitting off fields, and choosing the key of a connection status.
 * Line breaks and wrapping share the RC_ kinds and run from tables, where an unknown kind must
 * leave the text as it is. The other helpers are called directly with their limits. The status
 * test also installs a translation routine that outlives the call, so it has to take it out again.
 */
#include <gtest/gtest.h>

#include "kernel/texts/ConversionsTexte.h"

namespace {

struct CasRetours {
  const char* nom;
  std::uint8_t genre;
  String attendu;
};
void PrintTo(const CasRetours& c, std::ostream* os) { *os << c.nom; }

class RetoursChariot : public ::testing::TestWithParam<CasRetours> {};

// Every kind must catch all three breaks, and CR LF must count as one break, not two.
TEST_P(RetoursChariot, ChaqueGenreRemplaceLesTroisFormesDeCoupure) {
  // The input holds a CR, a CR LF and an LF, so a correct result has three breaks; counting CR LF
  // as two would give four.
  EXPECT_EQ(ConvertirRetoursChariot("a\rb\r\nc\nd", GetParam().genre), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Genres, RetoursChariot,
    ::testing::Values(CasRetours{"CrLf", RC_CRLF, "a\r\nb\r\nc\r\nd"}, CasRetours{"Lf", RC_LF, "a\nb\nc\nd"},
                      CasRetours{"Cr", RC_CR, "a\rb\rc\rd"}, CasRetours{"Html", RC_HTML, "a<BR/>b<BR/>c<BR/>d"},
                      CasRetours{"AntislashN", RC_ANTISLASH_N, "a\\nb\\nc\\nd"},
                      CasRetours{"GenreInconnuLaisseLeTexte", 5, "a\rb\r\nc\nd"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Replacing each LF blindly would turn CR LF into CR CR LF. The reverse pair, LF then CR, is two
// separate breaks and gives two CRs.
TEST(RetoursChariot, CrLfDejaPresentNeDevientPasCrCrLf) {
  EXPECT_EQ(ConvertirRetoursChariot("a\r\n\r\nb", RC_CRLF), "a\r\n\r\nb");
  EXPECT_EQ(ConvertirRetoursChariot("a\n\rb", RC_CR), "a\r\rb");
}

struct CasCoupe {
  const char* nom;
  String texte;
  std::int32_t largeur;
  std::uint8_t genre;
  String attendu;
};
void PrintTo(const CasCoupe& c, std::ostream* os) { *os << c.nom; }

class CouperLignesCas : public ::testing::TestWithParam<CasCoupe> {};

// The cut falls after the last blank within the width, and that blank stays at the end of its
// line. With "aaa bbb ccc" and width 5, the window "aaa b" has its blank at the fourth character,
// so "aaa " is cut off and the search restarts at "bbb ccc". Without a blank the cut is made at
// the width itself.
TEST_P(CouperLignesCas, CoupeAuDernierBlancDansLaLargeur) {
  const auto& c = GetParam();
  EXPECT_EQ(CouperLignes(c.texte, c.largeur, c.genre), c.attendu);
}

// The width counts anew after a break already in the text, and the break does not count towards
// it: "aaaaa<BR/>bb" at width 3 gives lines of 3, 2 and 2 characters. A final break adds no
// further line.
INSTANTIATE_TEST_SUITE_P(
    Cas, CouperLignesCas,
    ::testing::Values(
        CasCoupe{"BlancReste", "aaa bbb ccc", 5, RC_LF, "aaa \nbbb \nccc"},
        CasCoupe{"SansBlancCoupeALaLargeur", "abcdefgh", 3, RC_LF, "abc\ndef\ngh"},
        CasCoupe{"AssezCourtInchange", "abc def", 7, RC_LF, "abc def"},
        CasCoupe{"CoupureExistanteGardee", "aaa bbb\nccc ddd eee", 8, RC_LF, "aaa bbb\nccc ddd \neee"},
        CasCoupe{"CoupureFinale", "abcdef\n", 3, RC_LF, "abc\ndef\n"},
        CasCoupe{"CrLf", "aaa bbb", 4, RC_CRLF, "aaa \r\nbbb"},
        CasCoupe{"Cr", "aaa bbb", 4, RC_CR, "aaa \rbbb"},
        // The HTML kind breaks lines with the HTML break, not the letters "BR".
        CasCoupe{"HtmlInsereLaBaliseBR", "aaa bbb ccc", 4, RC_HTML, "aaa <BR/>bbb <BR/>ccc"},
        CasCoupe{"HtmlGardeSesBalises", "aaaaa<BR/>bb", 3, RC_HTML, "aaa<BR/>aa<BR/>bb"},
        CasCoupe{"AntislashN", "aaa bbb", 4, RC_ANTISLASH_N, "aaa \\nbbb"},
        // A width below 1 would otherwise never shorten the rest.
        CasCoupe{"LargeurNulleLaisseLeTexte", "aaa bbb", 0, RC_LF, "aaa bbb"},
        CasCoupe{"GenreInconnuLaisseLeTexte", "aaa bbb", 3, 9, "aaa bbb"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Width 1 puts each character on its own line: 1,000,000 characters plus 999,999 breaks. A version
// that called itself once per line would nest about a million deep.
TEST(CouperLignes, TexteTresLongNEpuisePasLaPile) {
  String texte(1'000'000, 'x');
  String r = CouperLignes(texte, 1, RC_LF);
  EXPECT_EQ(r.size(), 2'000'000u - 1);
}

// The second argument is a minimum width: 1234 with width 2 keeps its four digits. EntierEnChaine
// writes the 32 bits as unsigned, so -1 gives 4294967295.
TEST(MethodesConversionChaine, NombresEnChaineCompletesEnZeros) {
  EXPECT_EQ(TMethodesConversionChaine::CardinalEnChaine(7, 3), "007");
  EXPECT_EQ(TMethodesConversionChaine::CardinalEnChaine(7, 1), "7");
  EXPECT_EQ(TMethodesConversionChaine::CardinalEnChaine(1234, 2), "1234");
  EXPECT_EQ(TMethodesConversionChaine::CardinalEnChaine(4294967295u, 0), "4294967295");
  EXPECT_EQ(TMethodesConversionChaine::EntierEnChaine(-1, 0), "4294967295");
  EXPECT_EQ(TMethodesConversionChaine::EntierEnChaine(42, 5), "00042");
  EXPECT_EQ(TMethodesConversionChaine::BooleenEnChaine(true), "vrai");
  EXPECT_EQ(TMethodesConversionChaine::BooleenEnChaine(false), "faux");
}

// Leading blanks are accepted but trailing ones are not, and hexadecimal needs its $ or 0x.
// Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while decimal stops at the signed range
// and 2147483648 already gives 0.
TEST(MethodesConversionChaine, ChaineEnEntierDonneZeroSurTexteInvalide) {
  const struct {
    const char* texte;
    std::int32_t attendu;
  } cas[] = {
      {"12", 12},          {"-12", -12},       {"+7", 7},          {"  12", 12},
      {"$1F", 31},         {"0x1f", 31},       {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},              {"2147483648", 0},  {"12x", 0},
      {"", 0},             {"$", 0},           {"-", 0},           {"12 ", 0},
      {"$1G", 0},          {"1F", 0},          {"$100000000", 0},
  };
  for (const auto& c : cas) EXPECT_EQ(TMethodesConversionChaine::ChaineEnEntier(c.texte), c.attendu) << c.texte;
}

// Decouper returns the text before the separator and removes both from source, which it changes in
// place. When the separator is absent, the whole rest is returned and source becomes empty.
TEST(MethodesConversionChaine, DecouperPrendLesChampsUnAUn) {
  String source = "a;b;c";
  EXPECT_EQ(TMethodesConversionChaine::Decouper(source, ";"), "a");
  EXPECT_EQ(source, "b;c");
  EXPECT_EQ(TMethodesConversionChaine::Decouper(source, ";"), "b");
  EXPECT_EQ(TMethodesConversionChaine::Decouper(source, ";"), "c");
  EXPECT_EQ(source, "");

  source = "a;b;c";
  EXPECT_EQ(TMethodesConversionChaine::Decouper(source, "|"), "a;b;c");
  EXPECT_EQ(source, "");

  source = "a;b;c";
  // An empty separator returns everything but leaves source untouched, so a loop that runs until
  // source is empty needs a non-empty separator.
  EXPECT_EQ(TMethodesConversionChaine::Decouper(source, ""), "a;b;c");
  EXPECT_EQ(source, "a;b;c");

  source = "a::b";
  EXPECT_EQ(TMethodesConversionChaine::Decouper(source, "::"), "a");
  EXPECT_EQ(source, "b");
}

// Puts its two arguments in the result, so the test can see which key and which page reached the
// routine.
String TraductionDeTest(const String& cle, std::int32_t pageDeCode) { return "[" + cle + "/" + IntToStr(pageDeCode) + "]"; }

// The top bit is ignored, so 0x80 | AutoriseConsult gives the same key as AutoriseConsult. A value
// outside the known ones, such as 42, falls back to the key for no authorisation.
TEST(StatutConnection, CleSelonLesSeptBitsBas) {
  const struct {
    std::uint8_t statut;
    const char* cle;
  } cas[] = {
      {AutoriseModif, "AutorisationC"},       {AutoriseModifRestreinte, "AutorisationC"},
      {AutoriseConsult, "AutorisationCo"},    {DemandeModif, "AutorisationE"},
      {DemandeModifRestreinte, "AutorisationE"}, {DemandeConsult, "AutorisationE"},
      {DemandeAutomatique, "AutorisationE"},  {NonAutorise, "AutorisationCon"},
      {DemandeInvite, "AutorisationCon"},     {DemandeAdmin, "AutorisationCon"},
      {0x80 | AutoriseConsult, "AutorisationCo"}, {42, "AutorisationCon"},
  };
  for (const auto& c : cas) EXPECT_EQ(CleStatutConnection(c.statut), c.cle) << int(c.statut);

  // With no routine installed the text is empty, not the bare key.
  EXPECT_EQ(StatutConnectionEnChaine(AutoriseConsult), "");
  DefinirRoutineTraduction(&TraductionDeTest);
  EXPECT_EQ(StatutConnectionEnChaine(AutoriseConsult), "[AutorisationCo/0]");
  // The routine is shared by the whole process; left in place, it would break the empty result
  // expected above when the test is repeated.
  DefinirRoutineTraduction(nullptr);
}

}  // namespace
