// Rich texts: the strict reader of the HTML subset, links opened only for
// http and https, files only by a bare name from the configured folder,
// the editor frame's bars, the translation editor's kinds, page and texts,
// and help descriptions read strictly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <filesystem>
#include <fstream>

#include "platform/ui/Liens.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"
#include "ui/skin/EditeurRiche.h"

namespace {

TEST(TexteRiche, LeLecteurStrictNeGardeQueLesBalisesEtAttributsDuSousEnsemble) {
  struct TCas {
    const char* entree;
    const char* sortie;
  };
  // A refused tag loses its markup but keeps its text, as the table cell shows, whereas script and
  // style go with their content. A refused attribute or value leaves its tag in place. Kept names
  // come out in lower case and values in double quotes. A lone < or & becomes an entity, while
  // existing entities are not escaped twice.
  const TCas cas[] = {
      {"<p>Un <b>gras</b>, <i>un</i> <u>trait</u><br>fin</p>", "<p>Un <b>gras</b>, <i>un</i> <u>trait</u><br>fin</p>"},
      {"<img src=\"file:///etc/passwd\">texte", "texte"},
      {"<script>alert(1)</script>ok<style>p{}</style>", "ok"},
      {"<font color=\"red\" onclick=\"x()\" size='3' face=Arial>t</font>",
       "<font color=\"red\" size=\"3\" face=\"Arial\">t</font>"},
      {"<font color=\"red;background:url(x)\">t</font>", "<font>t</font>"},
      {"<a href=\"https://exemple.org/?a=1&b=2\" style=\"x\" target=_blank>lien</a>",
       "<a href=\"https://exemple.org/?a=1&amp;b=2\">lien</a>"},
      {"<P CLASS=x>Haut</P>", "<p>Haut</p>"},
      {"<!-- cache --><div><table><tr><td>case</td></tr></table></div>", "case"},
      {"a < b & c &eacute; &#233; > d", "a &lt; b &amp; c &eacute; &#233; &gt; d"},
      {"<a href=\"x\" onmouseover=\"y\">", "<a href=\"x\">"},
  };
  for (const TCas& c : cas) EXPECT_EQ(NettoyerTexteRiche(QString::fromUtf8(c.entree)), QString::fromUtf8(c.sortie)) << c.entree;
}

TEST(TexteRiche, SeulsLesLiensHttpEtHttpsSontOuverts) {
  std::vector<QString> ouverts;
  // Replaces the opener with a recorder, so that no browser starts and the accepted links can be
  // compared in order.
  DefinirOuvreurLiens([&](const QUrl& url) {
    ouverts.push_back(url.toString());
    return true;
  });
  TSVSkinCadreEditeur cadre;
  // Three of the refused links contain "http:" further along. The decision must rest on the scheme
  // of the URL, not on a search in its text.
  for (const char* lien : {"https://exemple.org/aide", "http://exemple.org", "file:///bin/sh?http:",
                           "javascript:alert('http:')", "C:/Programmes/http:/x.exe", "ftp://exemple.org"})
    cadre.LienClique(QUrl(QString::fromLatin1(lien)));
  // The recorder refers to a local of this test, so it must be removed before that local
  // disappears.
  DefinirOuvreurLiens(nullptr);
  EXPECT_EQ(ouverts, (std::vector<QString>{"https://exemple.org/aide", "http://exemple.org"}));
}

TEST(TexteRiche, UnDocumentCourtNaPasDeBarreUnLongLesDeuxEtUnEditeurPlusPetit) {
  TSVSkinCadreEditeur cadre;
  cadre.resize(300, 200);
  cadre.show();
  cadre.SetTexteRiche(QStringLiteral("<p>Court.</p>"));
  // isVisibleTo asks whether the bar is shown within its frame, whatever the state of the window
  // itself.
  EXPECT_FALSE(cadre.FScrollBarVert->isVisibleTo(&cadre));
  EXPECT_FALSE(cadre.FScrollBarHor->isVisibleTo(&cadre));
  EXPECT_EQ(cadre.Editeur().size(), QSize(300, 200));
  cadre.SetTexteRiche(QString("<p>Une ligne de texte.</p>").repeated(60));
  EXPECT_TRUE(cadre.FScrollBarVert->isVisibleTo(&cadre));
  // The two bars come together: the horizontal one appears although the lines themselves are
  // short.
  EXPECT_TRUE(cadre.FScrollBarHor->isVisibleTo(&cadre));
  // Each bar takes 18 pixels, which leaves the editor 282 x 182.
  EXPECT_EQ(cadre.Editeur().size(), QSize(300 - 18, 200 - 18));
  EXPECT_EQ(cadre.FScrollBarVert->x(), 300 - 18);
  // The bar moved by the user scrolls the text.
  cadre.FScrollBarVert->OnChange(*cadre.FScrollBarVert);
  EXPECT_EQ(cadre.Editeur().verticalScrollBar()->value(), cadre.FScrollBarVert->Position());
}

TEST(TexteRiche, UnFichierNeSeLitQueParUnNomNuDansLeDossierEtEnLectureSeule) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/page.html";
  // The stream is a temporary closed at the end of the statement, so the text is on disk before
  // the write permission is removed.
  std::ofstream(chemin) << "<p>Depuis le <b>fichier</b></p>";
  std::filesystem::permissions(chemin, std::filesystem::perms::owner_read);  // read-only, also in design mode
  std::filesystem::create_directory(dossier.Chemin() + "/sous");
  // This page does exist, so the refusal of "sous/autre" below comes from the slash in the name
  // and not from a missing file.
  std::ofstream(dossier.Chemin() + "/sous/autre.html") << "<p>ailleurs</p>";
  // The function returns a reference to a setting shared by the frames. It is cleared further
  // down, both for the last check and so that the following tests do not inherit it.
  DossierTextesRiches() = dossier.Chemin();
  TSVSkinCadreEditeur cadre;
  for (const char* refuse : {"../page", "sous/autre", "/etc/passwd", "absente"}) {
    cadre.SetFichierRTF(refuse);
    EXPECT_EQ(cadre.FichierRTF(), "") << refuse;
  }
  cadre.SetMode(SVMConception);
  // The name is given without its extension: "page" reads page.html.
  cadre.SetFichierRTF("page");
  EXPECT_EQ(cadre.FichierRTF(), "page");
  EXPECT_TRUE(cadre.Editeur().toPlainText().contains(QStringLiteral("Depuis le fichier")));
  DossierTextesRiches().clear();
  cadre.SetFichierRTF("page");  // no folder configured: nothing is read
  // A failed load empties the name; the "page" of the earlier successful load is not kept.
  EXPECT_EQ(cadre.FichierRTF(), "");
}

TEST(TraductionEditeur, NeufIlTientUneBoiteDAideEtSesGenresRetombentSurUnPossible) {
  TSVTraductionEditeur editeur;
  EXPECT_EQ(editeur.TypeCourant(), SVAide);
  // Stops the test if there is no box, since the lines below dereference the pointer.
  ASSERT_TRUE(editeur.BoiteCourante());
  EXPECT_EQ(editeur.BoiteCourante()->Boutons(), EnsembleBoutons({SVBFermer}));
  EXPECT_EQ(editeur.Titre(), "");
  EXPECT_TRUE(dynamic_cast<TSVMrFicheEditeur*>(editeur.BoiteCourante()));
  // Not possible: back to the first possible kind.
  editeur.SetTypeCourant(SVConfirmation);
  EXPECT_EQ(editeur.TypeCourant(), SVAide);
  // Help made impossible with nothing else possible: a plain frame.
  editeur.SetPossibles(SVAide, {false, EnsembleBoutons({SVBFermer})});
  EXPECT_EQ(editeur.TypeCourant(), SVAucun);
  EXPECT_EQ(editeur.BoiteCourante(), nullptr);
  // Without a dialog box there is still a frame, so callers can go on using Cadre() but must test
  // BoiteCourante() for null.
  EXPECT_NE(editeur.Cadre(), nullptr);
}

TEST(TraductionEditeur, LaPageDimensionneLaBoiteEtTitreEtTexteSurviventAuxChangementsDeGenre) {
  TSVTraductionEditeur editeur;
  editeur.SetTitre(QStringLiteral("Mon aide"));
  editeur.SetTexteRiche(QStringLiteral("<p>Le <b>texte</b></p>"));
  // The page is measured in twips, while the box is sized in pixels. 600 and 400 must survive the
  // conversion both ways.
  editeur.SetHeader({PixelsVersTwips(600), PixelsVersTwips(400)});
  ASSERT_TRUE(editeur.BoiteCourante());
  EXPECT_EQ(editeur.BoiteCourante()->ClientWidth(), 600);
  EXPECT_EQ(editeur.BoiteCourante()->ClientHeight(), 400);
  // The kind has to be made possible before it is chosen; otherwise SetTypeCourant would fall back
  // to a possible one, as the previous test shows.
  editeur.SetPossibles(SVBoite, {true, EnsembleBoutons({SVBFermer})});
  editeur.SetTypeCourant(SVBoite);
  // The general kind uses another class of box, so title and text have to be carried over to it by
  // the editor.
  ASSERT_TRUE(dynamic_cast<TSVSkinBoiteDeDialogue*>(editeur.BoiteCourante()));
  EXPECT_EQ(editeur.BoiteCourante()->Caption(), "Mon aide");
  EXPECT_TRUE(editeur.Cadre()->Editeur().toPlainText().contains(QStringLiteral("Le texte")));
  editeur.SetTypeCourant(SVAide);
  EXPECT_EQ(editeur.BoiteCourante()->Caption(), "Mon aide");
  EXPECT_TRUE(editeur.Cadre()->Editeur().toPlainText().contains(QStringLiteral("Le texte")));
  // Buttons changed on the current general box reach it.
  editeur.SetTypeCourant(SVBoite);
  editeur.SetPossibles(SVBoite, {true, EnsembleBoutons({SVBOK, SVBCancel})});
  EXPECT_EQ(editeur.BoiteCourante()->Boutons(), EnsembleBoutons({SVBOK, SVBCancel}));
}

// Points the shared help folder at a temporary one for the length of a test. GoogleTest runs
// TearDown even after a failed ASSERT, so the setting does not leak into the next test.
class PagesAide : public ::testing::Test {
 protected:
  void SetUp() override { DossierAide() = dossier.Chemin(); }
  void TearDown() override { DossierAide().clear(); }
  void Ecrire(const std::string& nom, const std::string& texte) {
    // Binary mode writes the bytes as given, without translating line ends. The temporary stream
    // closes at once, so the page can be read right after the call.
    std::ofstream(dossier.Chemin() + "/" + nom + ".txt", std::ios::binary) << texte;
  }
  TDossierTemporaire dossier;
};

TEST_F(PagesAide, UneDescriptionSeLitEnEntierOuPasDuTout) {
  // A value is built from quoted pieces and character codes: 'Aide '#233'l'#232've' joins five
  // pieces, 233 and 232 being the two accented letters. A + at the end of a line continues the
  // value on the next one.
  Ecrire("eleves",
         "object AideEleves: TSVTraductionEditeur\n"
         "  Boite.Possible = True\n"
         "  Boite.Boutons = [SVBOK, SVBCancel]\n"
         "  TypeCourant = SVBoite\n"
         "  Titre = 'Aide '#233'l'#232've'\n"
         "  TexteRiche = '<p>Un texte ' +\n"
         "    'sur deux lignes<img src=x></p>'\n"
         "  Header.LargeurPage = 9000\n"
         "end\n");
  TSVTraductionEditeur editeur(nullptr, nullptr, true);
  String erreur;
  ASSERT_TRUE(LireDescriptionAide(dossier.Chemin() + "/eleves.txt", editeur, erreur)) << erreur;
  EXPECT_EQ(editeur.TypeCourant(), SVBoite);
  EXPECT_EQ(editeur.BoiteCourante()->Boutons(), EnsembleBoutons({SVBOK, SVBCancel}));
  EXPECT_EQ(editeur.Titre(), VersQString("Aide \xE9l\xE8ve"));
  // The two pieces are joined and the img tag is gone: text read from a description goes through
  // the same strict subset.
  EXPECT_EQ(editeur.TexteRiche(), "<p>Un texte sur deux lignes</p>");
  EXPECT_EQ(editeur.Header().LargeurPage, 9000);
  // Anything else refuses the whole file, naming it and the line.
  struct TCas {
    const char* texte;
    int ligne;
  };
  const TCas refuses[] = {{"Titre = 'ok'\nOnClick = 'x'\n", 2},
                          {"Titre = 'non fermee\n", 1},
                          {"Aide.Possible = Peut-etre\n", 1},
                          {"TypeCourant = SVFenetre\n", 1},
                          {"Titre = 'ok'\nsans egal\n", 2},
                          {"Aide.Boutons = [SVBJamais]\n", 1}};
  for (const TCas& c : refuses) {
    SCOPED_TRACE(c.texte);
    Ecrire("refusee", c.texte);
    TSVTraductionEditeur autre(nullptr, nullptr, true);
    // A marker title: if a refused file had applied its own, the last check of the loop would find
    // "ok" instead.
    autre.SetTitre(QStringLiteral("avant"));
    String e;
    EXPECT_FALSE(LireDescriptionAide(dossier.Chemin() + "/refusee.txt", autre, e));
    EXPECT_NE(e.find("refusee.txt, ligne " + std::to_string(c.ligne)), String::npos) << e;
    EXPECT_EQ(autre.Titre(), "avant");  // nothing applied
  }
}

TEST_F(PagesAide, LeTitreDUnePageSuitLesReglesDeGuillemets) {
  Ecrire("accent", "Titre = 'Aide '#233'l'#232've'\n");
  // A title continued on a second line is not followed here: the result is empty rather than the
  // first half.
  Ecrire("coupe", "Titre = 'Aide ' +\n  'coupee'\n");
  // Inside quotes, a doubled quote stands for one apostrophe.
  Ecrire("quote", "Titre = 'L''emploi du temps'\n");
  EXPECT_EQ(TitreAideMFiche("accent"), "Aide \xE9l\xE8ve");
  EXPECT_EQ(TitreAideMFiche("coupe"), "");
  EXPECT_EQ(TitreAideMFiche("quote"), "L'emploi du temps");
  // A missing page gives an empty title, the same answer as a refused name.
  EXPECT_EQ(TitreAideMFiche("absente"), "");
  EXPECT_EQ(TitreAideMFiche("../accent"), "");  // only a bare name
}

}  // namespace

namespace {

TEST(MrFicheEditeur, EnConceptionLaLegendeEstCeQueLUtilisateurTapeEtRevientAuTitreEnVisualisation) {
  TSVMrFicheEditeur boite;
  boite.Construire(SVMVisualisation, nullptr);
  boite.SetCaptionEditeur(QStringLiteral("Avant"));
  // The title field exists only in design mode, so EditionTitre() must be tested for null, and its
  // pointer must not be kept across a change of mode.
  EXPECT_EQ(boite.EditionTitre(), nullptr);
  boite.DefinirMode(SVMConception);
  ASSERT_NE(boite.EditionTitre(), nullptr);
  EXPECT_EQ(boite.EditionTitre()->text(), "Avant");
  EXPECT_FALSE(boite.CadreEditeur()->Editeur().isReadOnly());
  boite.EditionTitre()->setText(QStringLiteral("Tape par l'utilisateur"));
  // In design mode the caption follows the field directly, without a separate step to confirm it.
  EXPECT_EQ(boite.CaptionEditeur(), "Tape par l'utilisateur");
  boite.DefinirMode(SVMVisualisation);
  EXPECT_EQ(boite.EditionTitre(), nullptr);
  // The caption was "Avant" before, so the typed text has to be taken over before the field is
  // removed.
  EXPECT_EQ(boite.Caption(), "Tape par l'utilisateur");
  EXPECT_TRUE(boite.CadreEditeur()->Editeur().isReadOnly());
}

}  // namespace
