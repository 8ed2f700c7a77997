// The kit's printer and canvas destination: the default queue, the PDF
// printer's page at its resolution, the printing checks, and the preview's
// size by the zoom rule.
#include <QFile>
#include <QPainter>

#include "support/DossierTemporaire.h"
#include "ui/kit/FixtureKit.h"
#include "ui/kit/Imprimante.h"

namespace {

class KitImprimante : public FixtureKit {
 protected:
  void SetUp() override {
    FixtureKit::SetUp();
    DemarrerImprimante();
  }
  void TearDown() override {
    TerminerImprimante();
    DefinirSourceImprimantes({});
    FixtureKit::TearDown();
  }
  TDossierTemporaire dossier;
};

TEST_F(KitImprimante, SansFileParDefautLImprimanteChoisieEchoue) {
  DefinirSourceImprimantes({[] { return QStringList{"Atelier", "Secretariat"}; }, [] { return QString(); }});
  EXPECT_EQ(Imprimante().Printers().size(), 2u);
  try {
    Imprimante().PrinterIndex();
    ADD_FAILURE() << "no error";
  } catch (const EZytPrinter& e) {
    EXPECT_EQ(e.Message, "Aucune imprimante par défaut sélectionnée"_cp);
  }
  // A default queue that the list lacks is no default either.
  TerminerImprimante();
  DefinirSourceImprimantes({[] { return QStringList{"Atelier"}; }, [] { return QString("Ailleurs"); }});
  EXPECT_THROW(Imprimante().PrinterIndex(), EZytPrinter);
  TerminerImprimante();
  DefinirSourceImprimantes({[] { return QStringList{"Atelier", "Secretariat"}; }, [] { return QString("Secretariat"); }});
  EXPECT_EQ(Imprimante().PrinterIndex(), 1);
}

TEST_F(KitImprimante, ImprimantePdfPageA4ASaResolutionEtControlesDImpression) {
  const String chemin = dossier.Chemin() + "/page.pdf";
  Imprimante().UtiliserImprimantePdf(chemin, 300);
  EXPECT_EQ(Imprimante().Resolution(), 300);
  // A4 at 300 dots per inch; Qt holds A4 as 595 x 842 points.
  EXPECT_EQ(Imprimante().PageWidth(), 2479);
  EXPECT_EQ(Imprimante().PageHeight(), 3508);
  EXPECT_FALSE(Imprimante().Paysage());
  try {
    Imprimante().Canvas();
    ADD_FAILURE() << "no error";
  } catch (const EZytPrinter& e) {
    EXPECT_EQ(e.Message, "L'imprimante n'imprime pas pour l'instant");
  }
  Imprimante().BeginDoc();
  EXPECT_EQ(Imprimante().PageNumber(), 1);
  try {
    Imprimante().BeginDoc();
    ADD_FAILURE() << "no error";
  } catch (const EZytPrinter& e) {
    EXPECT_EQ(e.Message, "Impression en cours");
  }
  EXPECT_THROW(Imprimante().UtiliserImprimantePdf(chemin), EZytPrinter);
  Imprimante().Canvas().fillRect(QRect(100, 100, 500, 500), Qt::black);
  Imprimante().NewPage();
  EXPECT_EQ(Imprimante().PageNumber(), 2);
  Imprimante().EndDoc();
  EXPECT_FALSE(Imprimante().Printing());
  QFile pdf(QString::fromStdString(chemin));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
}

TEST_F(KitImprimante, SurImprimanteDonneLeCanevasDeLImprimanteEtUneEchelleDe100) {
  Imprimante().UtiliserImprimantePdf(dossier.Chemin() + "/a.pdf", 300);
  TZytCanvasDestination destination;
  QImage apercu(10, 10, QImage::Format_ARGB32);
  QWidget conteneur;
  conteneur.resize(400, 300);
  destination.AttacherApercu(&apercu, &conteneur);
  EXPECT_EQ(destination.Canvas(), &apercu);
  destination.SetSurImprimante(true);
  EXPECT_EQ(destination.Canvas(), Imprimante().Peripherique());
  EXPECT_EQ(destination.Echelle(), 100);
}

// The preview at zoom 90 of an A4 page at 300 dpi: scale 300 x 110 / 96 =
// 344 %, page 721 x 1020 preview pixels, picture 649 x 918, and the scale
// that the drawing code then uses, 2479 x 100 / 649 = 382 %.
TEST_F(KitImprimante, ApercuALaTailleDeLaPageSelonLeZoom) {
  Imprimante().UtiliserImprimantePdf(dossier.Chemin() + "/a.pdf", 300);
  TZytCanvasDestination destination;
  EXPECT_EQ(destination.Zoom(), 90u);
  QImage apercu(10, 10, QImage::Format_ARGB32);
  QWidget conteneur;
  conteneur.resize(400, 300);
  destination.SetAvecZoom(true);
  destination.AttacherApercu(&apercu, &conteneur);
  EXPECT_EQ(apercu.size(), QSize(649, 918));
  EXPECT_EQ(destination.Echelle(), 382);
  // Without zoom, a portrait page in a container narrower than it: both
  // sides scaled by (400 x 100 / 721 - 1) = 54 % (389 x 551); still taller
  // than the container, by ((400 - 17) x 100 / 721 - 1) = 52 % more.
  destination.SetAvecZoom(false);
  EXPECT_EQ(apercu.size(), QSize(202, 287));
  // Without a container: scale 100, zoom 100.
  destination.AttacherApercu(&apercu, nullptr);
  EXPECT_EQ(destination.Echelle(), 100);
  EXPECT_EQ(destination.Zoom(), 100u);
}

}  // namespace
