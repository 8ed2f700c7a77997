/*
 * Checks the tables that link character codes to entity names, and the two passes that rewrite
 * references inside a text. The base table knows the markup entities, while the HTML table is a
 * shared instance with the full set. One pass turns names into numbers and the other turns numbers
 * into names where the table has one. Faulty references raise EConvertError, and the tests compare
 * the whole message, position included.
 */
#include <gtest/gtest.h>

#include "kernel/texts/EntitesSgml.h"
#include "kernel/texts/FragmentSgml.h"
#include "platform/rtl/Exceptions.h"

namespace {

const TEntitesHtml& Html() { return *TEntitesHtml::ParDefaut(); }

// Catches only EConvertError; another exception goes on to gtest. The fixed text at the end makes
// a missing throw show up as a message that does not match.
String MessageDe(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& e) {
    return e.Message;
  }
  return "(no exception)";
}

TEST(EntitesSgml, TableDeBaseNeConnaitQueLesQuatreEntitesDeBalisage) {
  TEntitesSgml t;
  EXPECT_EQ(t.Nombre(), 4);
  EXPECT_EQ(t.Valeur(34), "&quot;");
  EXPECT_EQ(t.Valeur(38), "&amp;");
  EXPECT_EQ(t.Valeur(60), "&lt;");
  EXPECT_EQ(t.Valeur(62), "&gt;");
  EXPECT_EQ(t.Valeur(39), "");
  EXPECT_EQ(t.NommeesVersNumeriques("&lt;&amp;&gt;&quot;"), "&#60;&#38;&#62;&#34;");
  EXPECT_EQ(MessageDe([&] { t.NommeesVersNumeriques("&eacute;"); }), "L'entité '&eacute;' est inconnue"_cp);
}

TEST(EntitesHtml, TableParDefautTientLesEntitesHtml401) {
  TEntitesHtml& t = *TEntitesHtml::ParDefaut();
  EXPECT_EQ(&t, TEntitesHtml::ParDefaut());
  EXPECT_EQ(t.Nombre(), 252);
  const struct {
    std::uint32_t code;
    const char* entite;
  } cas[] = {
      {160, "&nbsp;"},   {192, "&Agrave;"}, {224, "&agrave;"}, {233, "&eacute;"}, {255, "&yuml;"},
      {338, "&OElig;"},  {402, "&fnof;"},   {913, "&Alpha;"},  {969, "&omega;"},  {977, "&thetasym;"},
      {978, "&upsih;"},  {982, "&piv;"},    {8226, "&bull;"},  {8364, "&euro;"},  {9830, "&diams;"},
      {38, "&amp;"},     {39, ""},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(t.Valeur(c.code), c.entite) << c.code;
    std::uint32_t code = 0;
    // An empty string marks a code without an entity, for which there is no name to look up
    // backwards.
    if (*c.entite) {
      EXPECT_TRUE(t.CleDeValeur(c.entite, code));
      EXPECT_EQ(code, c.code);
    }
  }
  std::uint32_t code = 0;
  EXPECT_FALSE(t.CleDeValeur("&apos;", code));
  // Names are case-sensitive, as they must be to keep &Agrave; (192) apart from &agrave; (224).
  EXPECT_FALSE(t.CleDeValeur("&AMP;", code));
}

TEST(EntitesHtml, NommeesVersNumeriquesRemplaceLesNomsEtGardeLesReferences) {
  EXPECT_EQ(Html().NommeesVersNumeriques("a &eacute; &#233; b"), "a &#233; &#233; b");
  EXPECT_EQ(Html().NommeesVersNumeriques("&Agrave;&agrave;"), "&#192;&#224;");
  EXPECT_EQ(Html().NommeesVersNumeriques("sans entit\xE9"), "sans entit\xE9");
  // Both ends of the accepted range, 0 and 65535; a larger number such as 70000 is refused.
  EXPECT_EQ(Html().NommeesVersNumeriques("&#0;&#65535;"), "&#0;&#65535;");
}

TEST(EntitesHtml, NumeriquesVersNommeesSeulementPourLesCodesConnus) {
  EXPECT_EQ(Html().NumeriquesVersNommees(String("&#38;&#39;&#8364;")), "&amp;&#39;&euro;");
  EXPECT_EQ(Html().NumeriquesVersNommees(String("x &amp; &#233;y")), "x &amp; &eacute;y");
  // Only references are rewritten: the é written as itself stays, while &#233; becomes &eacute;.
  // Code 20013 has no name and keeps its number.
  EXPECT_EQ(Html().NumeriquesVersNommees(WideString(u"\u00E9&#233;&#20013;")), u"\u00E9&eacute;&#20013;");
}

// Positions count from 1 and point at the ampersand: in "x & y" it is the third character. A bare
// ampersand counts as an entity without its end, and the hexadecimal form &#x41; is not accepted.
// In the wide text é counts as one place, so the reference after it is at 2.
TEST(EntitesHtml, ErreursDesEntites) {
  const struct {
    const char* nom;
    std::function<void()> action;
    String message;
  } cas[] = {
      {"inconnue", [] { Html().NommeesVersNumeriques("a &AMP; b"); }, "L'entité '&AMP;' est inconnue"_cp},
      {"non terminee", [] { Html().NommeesVersNumeriques("x & y"); },
       "Une entité n'est pas terminée dans la chaîne 'x & y' à la position 3"_cp},
      {"trop grande", [] { Html().NommeesVersNumeriques("&#70000;"); },
       "L'entité '&#70000;' est invalide, chaîne '&#70000;', position 1"_cp},
      {"vide", [] { Html().NommeesVersNumeriques("ab&#;"); }, "L'entité '&#;' est invalide, chaîne 'ab&#;', position 3"_cp},
      {"pas un nombre", [] { Html().NumeriquesVersNommees(String("&#x41;")); },
       "L'entité '&#x41;' est invalide, chaîne '&#x41;', position 1"_cp},
      {"numerique non terminee", [] { Html().NumeriquesVersNommees(String("a &amp; &#233")); },
       "Une entité n'est pas terminée dans la chaîne 'a &amp; &#233' à la position 9"_cp},
      {"large non terminee", [] { Html().NumeriquesVersNommees(WideString(u"\u00E9&#233")); },
       "Une entité n'est pas terminée dans la chaîne 'é&#233' à la position 2"_cp},
  };
  for (const auto& c : cas) EXPECT_EQ(MessageDe(c.action), c.message) << c.nom;
}

}  // namespace
