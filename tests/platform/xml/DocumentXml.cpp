#include "platform/xml/DocumentXml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/rtl/Flux.h"

TEST(DocumentXml, EcritEnWindows1252AvecAttributsEtTextesEchappes) {
  TDocumentXml doc;
  TNoeudXml base = doc.CreerRacine("base");
  TNoeudXml article = base.AjouterEnfant("article");
  article.DefinirAttribut("numero", "3");
  TNoeudXml champ = article.AjouterEnfant("champ");
  champ.DefinirAttribut("nom", "Clé"_cp);
  champ.DefinirTexte("a < b & \"été\""_cp);
  EXPECT_EQ(doc.EnOctets("windows-1252", false),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
            "<base><article numero=\"3\"><champ nom=\"Cl\xE9\">a &lt; b &amp; \"\xE9t\xE9\"</champ></article></base>\n");
}

TEST(DocumentXml, RelitUnDocumentDeclareEnWindows1252) {
  auto doc = TDocumentXml::Analyser(
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r a=\"\x80\"><e>\xE9t\xE9</e><e>x</e></r>");
  TNoeudXml r = doc->Racine();
  EXPECT_EQ(r.Nom(), "r");
  EXPECT_EQ(r.Attribut("a"), "\x80");
  EXPECT_EQ(r.Enfant("e").Texte(), "\xE9t\xE9");
  EXPECT_EQ(r.Enfants().size(), 2u);
  EXPECT_EQ(doc->Selectionner("/r/e").size(), 2u);
  EXPECT_EQ(doc->Selectionner("/r/e[2]")[0].Texte(), "x");
  EXPECT_TRUE(r.Enfant("absent").EstNul());
  EXPECT_EQ(r.Attribut("absent"), "");
}

TEST(DocumentXml, EntiteExterneJamaisLueNiDeveloppee) {
  const std::string secret = ::testing::TempDir() + "secret_xml.txt";
  std::ofstream(secret) << "SECRET";
  const std::string texte = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                            "\">]><r>&x;</r>";
  try {
    auto doc = TDocumentXml::Analyser(texte);
    EXPECT_EQ(doc->Racine().Texte().find("SECRET"), String::npos);
  } catch (const EXmlErreur&) {
    // Refusing the document is as good.
  }
  std::remove(secret.c_str());
}

TEST(DocumentXml, DocumentMalFormeLeveEXmlErreur) {
  EXPECT_THROW(TDocumentXml::Analyser("<r><e></r>"), EXmlErreur);
  TDocumentXml doc;
  doc.CreerRacine("r");
  EXPECT_THROW(doc.Selectionner("///["), EXmlErreur);
}

TEST(DocumentXml, EnregistreParFichierTemporaireRenomme) {
  const String nom = ::testing::TempDir() + "doc_essai.xml";
  TDocumentXml doc;
  doc.CreerRacine("r").DefinirTexte("\xE9");
  doc.Enregistrer(nom);
  EXPECT_FALSE(FileExists(nom + ".tmp"));
  EXPECT_EQ(TDocumentXml::Charger(nom)->Racine().Texte(), "\xE9");
  std::remove(nom.c_str());
}

// Entities declared by a document would be expanded on every read of a text
// or an attribute: 28 KB of nested entities gave 16 MB.
struct CasEntites {
  const char* nom;
  std::string document;
  bool refuse;
};
void PrintTo(const CasEntites& c, std::ostream* os) { *os << c.nom; }

class DocumentXmlEntites : public ::testing::TestWithParam<CasEntites> {};

TEST_P(DocumentXmlEntites, DocumentQuiDeclareDesEntitesEstRefuse) {
  const CasEntites& c = GetParam();
  if (c.refuse) {
    EXPECT_THROW(TDocumentXml::Analyser(c.document), EXmlErreur);
    return;
  }
  auto doc = TDocumentXml::Analyser(c.document);
  EXPECT_EQ(doc->Racine().Texte(), "a<b");
}

const std::string kImbriquees =
    "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>";

INSTANTIATE_TEST_SUITE_P(
    Cas, DocumentXmlEntites,
    ::testing::Values(CasEntites{"EntiteDansUnTexte", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">]><r>&a;</r>", true},
                      CasEntites{"EntitesImbriqueesDansUnAttribut", kImbriquees + "<r x=\"&c;\">t</r>", true},
                      CasEntites{"EntiteDeclareeJamaisUtilisee", kImbriquees + "<r>a&lt;b</r>", true},
                      CasEntites{"EntiteParametre", "<!DOCTYPE r [<!ENTITY % p \"x\">]><r>a&lt;b</r>", true},
                      CasEntites{"EntiteNonAnalysee",
                                 "<!DOCTYPE r [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]>"
                                 "<r>a&lt;b</r>",
                                 true},
                      CasEntites{"DoctypeSansEntite", "<!DOCTYPE r [<!ELEMENT r (#PCDATA)>]><r>a&lt;b</r>", false},
                      CasEntites{"EntitesPredefiniesEtCaracteres", "<r>a&#60;b</r>", false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A document read from outside may name an element or an attribute with a
// character Windows-1252 lacks; libxml2 would write it as a character
// reference inside the name, and the bytes written would not parse: such a
// document is refused when written in Windows-1252, and stays writable in UTF-8.
TEST(DocumentXml, NomHorsDeWindows1252RefuseALEcritureEn1252) {
  // The last letter of the attribute name is the Cyrillic U+0435, byte E5 in windows-1251.
  for (const char* nom : {"<chaines><chaine cl\xE5=\"Vide\"/></chaines>", "<chaines><cl\xE5/></chaines>"}) {
    const std::string source = std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n") + nom;
    const auto document = TDocumentXml::Analyser(source);
    EXPECT_THROW(document->EnOctets("windows-1252", false), EXmlErreur) << nom;
    const String utf8 = document->EnOctets("UTF-8", false);
    EXPECT_NO_THROW(TDocumentXml::Analyser(utf8)) << utf8;
  }
  // A document found by the fuzzer, whose long attribute name of characters
  // the page holds libxml2's encoder fails to write (it wrote the name cut in
  // the middle of a character): refused, not written unparsable; in UTF-8 it
  // writes and reads back.
  const std::string trouvaille =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<chaines>\n\xFF\xFF\xFF\xFF\xFF$" + std::string(27, '\xFF') +
      "ot;\">Tex>\n  <chaine cl" + std::string(6, '\xC7') + "\xFF\xFFINTERNAL" + std::string(12, '\xFF') +
      "\xC7\xC7\xC7RRR" + std::string(119, '\x80') + "RRRRRR\xD2" + std::string(15, 'R') + std::string(83, '\xD2') +
      std::string(40, 'R') + std::string(19, '\xC7') + "e=\"V" + std::string(17, '\xFF') +
      "ide\">\n    <sous>profond</sous>\n  </chaine>\n</chaines>\n";
  const auto long_ = TDocumentXml::Analyser(trouvaille);
  String ecrit;
  bool refuse = false;
  try {
    ecrit = long_->EnOctets("windows-1252", false);
  } catch (const EXmlErreur&) {
    refuse = true;
  }
  if (!refuse) EXPECT_NO_THROW(TDocumentXml::Analyser(ecrit)) << "written, but does not parse";
  EXPECT_NO_THROW(TDocumentXml::Analyser(long_->EnOctets("UTF-8", false)));
  // A text or an attribute value outside the page takes a reference and reads back.
  const auto valeur = TDocumentXml::Analyser(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<chaines a=\"\xE5\">\xE5</chaines>");
  EXPECT_NO_THROW(TDocumentXml::Analyser(valeur->EnOctets("windows-1252", false)));
}
