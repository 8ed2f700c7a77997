/*
 * Checks SGML text that moves between code pages without losing characters. A fragment holds
 * markup: references to ordinary characters become those characters in UTF-8, and a character the
 * target page lacks goes back out as an entity. A text node takes plain text instead, escapes it
 * when set and gives it back unescaped through TexteBrut. Conversion errors surface when a form is
 * read, not when the text is set.
 */
#include <gtest/gtest.h>

#include "kernel/texts/FragmentSgml.h"
#include "platform/rtl/Exceptions.h"

namespace {

TEntitesHtml* Html() { return TEntitesHtml::ParDefaut(); }

struct CasEuro {
  std::int32_t page;
  String attendu;
};
void PrintTo(const CasEuro& c, std::ostream* os) { *os << c.page; }

class FragmentEuro : public ::testing::TestWithParam<CasEuro> {};

// A character the page lacks is written as its entity; one it has is written as itself.
TEST_P(FragmentEuro, CaractereAbsentDeLaPageDevientEntite) {
  TFragmentSgml f(Html());
  f.SetUtf8("\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD \xE2\x82\xAC");  // "€ é 中 €"
  EXPECT_EQ(f.GetChaine(GetParam().page), GetParam().attendu);
}

// The euro has a name in the table and becomes &euro;, while 中 has none and becomes its number,
// &#20013;.
INSTANTIATE_TEST_SUITE_P(
    Pages, FragmentEuro,
    ::testing::Values(CasEuro{1252, "\x80 \xE9 &#20013; \x80"}, CasEuro{28591, "&euro; \xE9 &#20013; &euro;"},
                      CasEuro{20127, "&euro; &eacute; &#20013; &euro;"},
                      CasEuro{65001, "\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD \xE2\x82\xAC"}),
    [](const auto& info) { return "Page" + std::to_string(info.param.page); });

TEST(FragmentSgml, EntitesDeLaPageDeCodeDeviennentCaracteres) {
  TFragmentSgml f(Html());
  f.SetChaine(28591, "&euro; &eacute; &#20013; \xE9 &amp; &#38; &#39; &lt;");
  // Markup references stay escaped, as named entities when the table has one.
  EXPECT_EQ(f.GetUtf8(), "\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD \xC3\xA9 &amp; &amp; &#39; &lt;");
  EXPECT_EQ(f.TexteBrut(), "\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD \xC3\xA9 & & &#39; <");
  // Plain text has no entities to fall back on, so 中 becomes a question mark here, where GetChaine
  // would write &#20013;. The reference &#39; stays as it is, since the table has no name for 39.
  EXPECT_EQ(f.TexteDansPageDeCode(1252), "\x80 \xE9 ? \xE9 & & &#39; <");
}

TEST(FragmentSgml, NoeudEn1252PuisEnAscii) {
  TNoeudTexteSgml n(Html(), false);
  n.SetTexte(1252, "é"_cp);
  EXPECT_EQ(n.GetUtf8(), "\xC3\xA9");
  EXPECT_EQ(n.GetChaine(20127), "&eacute;");
}

TEST(FragmentSgml, ErreursDEntitePropageesALaDemande) {
  TFragmentSgml f(Html());
  // The setter accepts the unknown entity; it is only looked up when GetUtf8 has to convert.
  f.SetChaine(1252, "a &inconnue; b");
  EXPECT_THROW(f.GetUtf8(), EConvertError);
  f.SetUtf8("a &#233 b");
  EXPECT_THROW(f.GetChaine(1252), EConvertError);
}

// With a null table the markup names still work, but é has no name, so ASCII gets &#233; instead
// of &eacute;.
TEST(FragmentSgml, SansTableSeulesLesEntitesDeBalisage) {
  TNoeudTexteSgml n(nullptr, true);
  n.SetTexte(1252, "<\"é\">"_cp);
  EXPECT_EQ(n.TexteBrut(), "<\"\xC3\xA9\">");
  EXPECT_EQ(n.GetChaine(28591), "&lt;&quot;\xE9&quot;&gt;");
  EXPECT_EQ(n.GetChaine(20127), "&lt;&quot;&#233;&quot;&gt;");
}

struct CasNoeud {
  const char* nom;
  bool guillemets;
  String texte;
  String echappe;
};
void PrintTo(const CasNoeud& c, std::ostream* os) { *os << c.nom; }

class NoeudTexte : public ::testing::TestWithParam<CasNoeud> {};

// The escaped form and the original must both be available from one node. TexteBrut answers in
// UTF-8, so the 1252 sample is converted before it is compared.
TEST_P(NoeudTexte, EchappeEtRendLeTexteBrut) {
  const auto& c = GetParam();
  TNoeudTexteSgml n(Html(), c.guillemets);
  n.SetTexte(1252, c.texte);
  EXPECT_EQ(n.GetChaine(1252), c.echappe);
  EXPECT_EQ(n.TexteBrut(), Cp1252VersUtf8(c.texte));
  EXPECT_EQ(n.TexteDansPageDeCode(1252), c.texte);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, NoeudTexte,
    ::testing::Values(
        CasNoeud{"AvecGuillemets", true, "a<b & \"c\">", "a&lt;b &amp; &quot;c&quot;&gt;"},
        CasNoeud{"SansGuillemets", false, "a<b & \"c\">", "a&lt;b &amp; \"c\"&gt;"},
        // An entity written literally is text, not markup.
        CasNoeud{"EntiteLitterale", true, "&lt; &amp;", "&amp;lt; &amp;amp;"},
        CasNoeud{"Accents", false, "\xE9t\xE9 \x80", "\xE9t\xE9 \x80"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Escaping the ampersand last would also catch those just written: "<" would become "&lt;" and
// then "&amp;lt;".
TEST(FragmentSgml, EchapperTexteCommenceParLEsperluette) {
  EXPECT_EQ(TNoeudTexteSgml::EchapperTexte("<&>\"", true), "&lt;&amp;&gt;&quot;");
  EXPECT_EQ(TNoeudTexteSgml::EchapperTexte("<&>\"", false), "&lt;&amp;&gt;\"");
}

}  // namespace
