// The model of typed values as XML: the typed reads and what a wrong type,
// an absent element or a text that is no number gives, the week-set and
// colour texts, and the HTML publication file name of a base.
#include "planning/base/ModeleXml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "planning/base/NomFichierHTML.h"
#include "planning/base/ParametresBase.h"

namespace {

// With true, an empty text yields a new document without a root element, where false would yield a
// null pointer; a malformed text throws EXmlErreur.
std::unique_ptr<TDocumentXml> Document(std::string_view texte) {
  return TXmlDonnees::OuvrirDocument(texte, true);
}

// ElementRacine, like the typed reads below, returns true on failure, so EXPECT_FALSE here means
// that the root was found.
TNoeudXml Racine(const TDocumentXml& d) {
  TNoeudXml r;
  EXPECT_FALSE(TXmlDonnees::ElementRacine(d, r));
  return r;
}

// echec is what the read returns. Only an absent element counts as a failure; a wrong type or an
// unreadable number returns false and gives 0, so a caller can't tell these from a real 0 by the
// return value.
struct CasEntier {
  const char* nom;
  const char* xml;
  bool echec;
  std::int32_t valeur;
};

class LectureEntier : public ::testing::TestWithParam<CasEntier> {};

TEST_P(LectureEntier, UnTypeOuUnTexteFauxDonneZero) {
  const CasEntier& c = GetParam();
  auto d = Document(c.xml);
  // No case expects -7, so a read that leaves its output untouched is caught, even where the
  // expected value is 0.
  std::int32_t v = -7;
  EXPECT_EQ(TXmlDonneesModeleProduit::LireEntier(Racine(*d), "NumeroIdentRessource", v), c.echec);
  EXPECT_EQ(v, c.valeur);
}

// LireEntier accepts the element only when T is 1. 4294967308 is 2^32 + 12: cutting it to 32 bits
// would give 12, so the expected 0 shows that the range is checked. Likewise "12a" must give 0 and
// not its leading 12.
INSTANTIATE_TEST_SUITE_P(
    Cas, LectureEntier,
    ::testing::Values(
        CasEntier{"Entier", "<E><NumeroIdentRessource T=\"1\">12</NumeroIdentRessource></E>", false, 12},
        CasEntier{"Negatif", "<E><NumeroIdentRessource T=\"1\">-3</NumeroIdentRessource></E>", false, -3},
        CasEntier{"TypeTexte", "<E><NumeroIdentRessource T=\"3\">12</NumeroIdentRessource></E>", false, 0},
        CasEntier{"TexteNonNumerique", "<E><NumeroIdentRessource T=\"1\">12a</NumeroIdentRessource></E>", false, 0},
        CasEntier{"AuDelaDe32Bits", "<E><NumeroIdentRessource T=\"1\">4294967308</NumeroIdentRessource></E>", false,
                  0},
        CasEntier{"SansType", "<E><NumeroIdentRessource>12</NumeroIdentRessource></E>", false, 0},
        CasEntier{"Absent", "<E><Autre T=\"1\">12</Autre></E>", true, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ModeleXml, UnTexteRevientAvecDesRetoursCRLF) {
  auto d = Document("<E><T1 T=\"3\">a\nb\r\nc\rd</T1></E>");
  String v;
  EXPECT_FALSE(TXmlDonneesModeleProduit::LireTexte(Racine(*d), "T1", v));
  // The parser makes every line break of the document a lone LF: CR LF comes back for each.
  EXPECT_EQ(v, "a\r\nb\r\nc\r\nd");
}

TEST(ModeleXml, RangEtAttributsAbsentsSansEchec) {
  auto d = Document("<E><Jour G=\"3\"/><Nu/></E>");
  std::int32_t g = -1;
  EXPECT_FALSE(TXmlDonneesModeleProduit::LireGenre(Racine(*d), "Jour", g));
  EXPECT_EQ(g, 3);
  // An absent attribute: empty, no failure; an absent child: failure.
  EXPECT_FALSE(TXmlDonneesModeleProduit::LireGenre(Racine(*d), "Nu", g));
  EXPECT_EQ(g, 0);
  // The previous read left 0 in g; without this 5, a read of the absent child that wrote nothing
  // would still pass.
  g = 5;
  EXPECT_TRUE(TXmlDonneesModeleProduit::LireGenre(Racine(*d), "Absent", g));
  EXPECT_EQ(g, 0);
}

// Character n of the text stands for week n, counted from 1, so "0100" is week 2 alone.
TEST(ModeleXml, SemainesDuTexteDeBits) {
  EXPECT_EQ(BitsEnDomaine("0100"), TypeDomaineHebdomadaire::De({2}));
  EXPECT_EQ(BitsEnDomaine(""), TypeDomaineHebdomadaire::Vide());
  // Past the 52nd character nothing counts; any other character than "1" is no member.
  EXPECT_EQ(BitsEnDomaine(std::string(52, '1') + "1111"), TypeDomaineHebdomadaire::Tous());
  EXPECT_EQ(BitsEnDomaine("1x2 1"), TypeDomaineHebdomadaire::De({1, 5}));
  auto d = Document("<E><W T=\"8\">0011</W><P T=\"3\">0011</P></E>");
  // Starting from the full set shows that the read replaces the set instead of adding to it: only
  // weeks 3 and 4 remain.
  TypeDomaineHebdomadaire s = TypeDomaineHebdomadaire::Tous();
  EXPECT_FALSE(TXmlDonneesModeleProduit::LireDomaine(Racine(*d), "W", s));
  EXPECT_EQ(s, TypeDomaineHebdomadaire::De({3, 4}));
  // The T of P is 3 and not the 8 of W, so its bits are ignored: the set is emptied, yet no
  // failure is returned.
  EXPECT_FALSE(TXmlDonneesModeleProduit::LireDomaine(Racine(*d), "P", s));
  EXPECT_EQ(s, TypeDomaineHebdomadaire::Vide());
  // The text written back has 52 characters whatever the length of the one read: the four of
  // "0100" come back followed by 48 more zeros.
  EXPECT_EQ(TMethodesDomaine::DomaineEnBits(BitsEnDomaine("0100")), "01" + std::string(50, '0'));
}

TEST(ModeleXml, EntierSur) {
  EXPECT_EQ(ChaineEnEntierSur("42"), 42);
  EXPECT_EQ(ChaineEnEntierSur("+42"), 42);
  EXPECT_EQ(ChaineEnEntierSur("-2147483648"), INT32_MIN);
  // One bad character refuses the whole text, with no partial result: "1e3" gives 0 and not 1.
  // 2147483648 is one above the largest 32-bit value.
  for (const char* t : {"", "+", "-", "+-1", " 1", "1 ", "2147483648", "0x10", "1e3"})
    EXPECT_EQ(ChaineEnEntierSur(t), 0) << t;
}

// Red is the low byte of the number, and HTML writes it first: 204643 is 0x031F63, hence 63, 1F,
// 03.
TEST(ModeleXml, CouleurEnHtmlRouge_Vert_Bleu) {
  EXPECT_EQ(TMethodesConversionGraphique::CouleurEnHtml(153), "#990000");
  EXPECT_EQ(TMethodesConversionGraphique::CouleurEnHtml(204643), "#631F03");
  EXPECT_EQ(TMethodesConversionGraphique::CouleurEnHtml(16777215), "#FFFFFF");
  EXPECT_EQ(TMethodesConversionGraphique::CouleurEnHtml(0), "#000000");
}

TEST(ModeleXml, UnNouveauDocumentPorteLaDeclarationIso88591) {
  auto d = TXmlDonnees::OuvrirDocument("", true);
  ASSERT_TRUE(d);
  TNoeudXml r;
  // The new document has no root yet, so this read reports a failure.
  EXPECT_TRUE(TXmlDonnees::ElementRacine(*d, r));
  d->CreerRacine("E");
  EXPECT_EQ(TXmlDonnees::TexteDocument(*d).rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u);
  EXPECT_EQ(TXmlDonnees::OuvrirDocument("", false), nullptr);
}

// A mismatched end tag and a declared entity both end in an exception, so the entity is never
// expanded into the text.
TEST(ModeleXml, UnTexteMalFormeOuAvecEntitesLeve) {
  EXPECT_THROW(Document("<E><NumeroIdentRessource T=\"1\">12</E>"), EXmlErreur);
  EXPECT_THROW(Document("<!DOCTYPE E [<!ENTITY x \"yyyy\">]><E>&x;</E>"), EXmlErreur);
}

// --- the HTML file name

TEST(NomFichierHTML, DossierHtmlDuDossierDeDonneesEtNomSansBlancsFinaux) {
  // The blank before the extension is dropped and the one inside the name kept. In the next check,
  // a data folder that already ends with a slash doesn't get a second one.
  EXPECT_EQ(NomFichierHTMLDeBase("/srv/bases/Lycee 2007 .SMP", "/var/lib/vr"),
            "/var/lib/vr/Dossier_HTML/Lycee 2007/index.htm");
  EXPECT_EQ(NomFichierHTMLDeBase("Base.SMP", "/d/"), "/d/Dossier_HTML/Base/index.htm");
  TNomFichierCompletHTML nom("/d/Dossier_HTML/Base/index.htm");
  EXPECT_EQ(nom.Repertoire(), "/d/Dossier_HTML/Base");
  EXPECT_EQ(TNomFichierCompletHTML().NomFichier, "");
}

TEST(NomFichierHTML, ActualiserPrendLeDossierDeDonneesDuServeur) {
  const char* ancien = std::getenv("VR_DOSSIER_DONNEES");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string garde = ancien ? ancien : "";
  setenv("VR_DOSSIER_DONNEES", "/tmp/donnees-vr", 1);
  TParametresBase p;
  ActualiserNomFichierHTML(p, "/x/Ecole.SMP");
  // EXPECT rather than ASSERT lets the test go on after a mismatch, so the environment below is
  // still restored. A variable that was absent is removed, since an empty one would not be the
  // same state.
  EXPECT_EQ(p.FichierRacineHTML, "/tmp/donnees-vr/Dossier_HTML/Ecole/index.htm");
  if (ancien)
    setenv("VR_DOSSIER_DONNEES", garde.c_str(), 1);
  else
    unsetenv("VR_DOSSIER_DONNEES");
}

}  // namespace
