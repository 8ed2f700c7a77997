// The kit's file component, EGA colours, named cursors, frames, control
// placing and the ghost: its shape, its placing by monitor, and the one
// ghost at a time.
#include <QGuiApplication>
#include <QScreen>

#include <filesystem>

#include "support/DossierTemporaire.h"
#include "support/Processus.h"
#include "platform/ui/Images.h"
#include "ui/kit/Cadre.h"
#include "ui/kit/Fantome.h"
#include "ui/kit/Fichier.h"
#include "ui/kit/FixtureKit.h"
#include "ui/kit/PiecesKit.h"

namespace {

// Exercises the kit's small parts one by one: the events a file component sends, the colour table,
// the shared cursors, control placing, frames built from registered constructors, and the ghost.
// The ghost and the cursors are held for the whole program, so tests that touch them must leave
// them as the next test expects. Ghost placing is checked twice, first by pure geometry on a given
// screen rectangle, then through real screens in a child run of this same program. The last test
// renders the kit's gallery into a temporary folder.
class KitPieces : public FixtureKit {
 protected:
  // Several tests end with a ghost still alive; it is freed before the base fixture takes down
  // what it set up, and does not reach the next test.
  void TearDown() override {
    LibererFantome();
    FixtureKit::TearDown();
  }
};

TEST_F(KitPieces, RepertoireGardeLaRacineEtPerdUnSeulSeparateurFinal) {
  struct Cas {
    const char* donne;
    const char* garde;
  };
  // Only one separator goes, so "/a//" becomes "/a/" and not "/a". The root is kept whole, since
  // removing its separator would leave an empty folder.
  for (const Cas& c : {Cas{"/", "/"}, Cas{"/a/", "/a"}, Cas{"/a//", "/a/"}, Cas{"/a", "/a"}, Cas{"", ""}}) {
    TFichier fichier;
    fichier.SetRepertoire(c.donne);
    EXPECT_EQ(fichier.Repertoire(), c.garde) << c.donne;
  }
}

TEST_F(KitPieces, FichierNAnnonceQueCeQuiChangeEtDechargerAnnonceChargeAvantModifie) {
  TFichier fichier;
  std::vector<std::string> evenements;
  fichier.OnNomFichier = [&](TFichier&) { evenements.push_back("nom"); };
  fichier.OnCharge = [&](TFichier& f) { evenements.push_back(f.Charge() ? "charge" : "decharge"); };
  fichier.OnModifie = [&](TFichier& f) { evenements.push_back(f.Modifie() ? "modifie" : "propre"); };
  fichier.SetNomFichier("base.Smp");
  fichier.SetNomFichier("base.Smp");
  fichier.SetRepertoire("/bases/");
  fichier.SetRepertoire("/bases");
  fichier.SetCharge(true);
  fichier.SetModifie(true);
  // Drops what the setup announced, so the list compared below holds only what unloading sends.
  evenements.clear();
  // Unloading a modified file also clears its modified state, and each handler already sees the
  // new value: "decharge" comes first, then "propre". The repeated call further down must leave
  // the list at two.
  fichier.SetCharge(false);
  EXPECT_EQ(evenements, (std::vector<std::string>{"decharge", "propre"}));
  EXPECT_FALSE(fichier.Modifie());
  fichier.SetCharge(false);
  EXPECT_EQ(evenements.size(), 2u);
  // Starts at -1, a value apart from both 0 and 1, so a handler that is never called shows up.
  int activations = -1;
  fichier.OnActivation = [&](TFichier&, int etat) { activations = etat; };
  fichier.SetActive(true);
  EXPECT_EQ(activations, 1);
}

TEST_F(KitPieces, NomFichierEtRepertoireNAnnoncentRienQuandRienNeChange) {
  TFichier fichier;
  int noms = 0;
  fichier.OnNomFichier = [&](TFichier&) { ++noms; };
  fichier.SetNomFichier("");
  EXPECT_EQ(noms, 0);
  // The first folder stored is a change, even an empty one; then only a
  // different folder is.
  fichier.SetRepertoire("");
  EXPECT_EQ(noms, 1);
  fichier.SetRepertoire("");
  // Stored as "/x", this is a change and brings the count to 2. The next call gives "/x", equal to
  // what is stored, so it announces nothing.
  fichier.SetRepertoire("/x/");
  fichier.SetRepertoire("/x");
  EXPECT_EQ(noms, 2);
}

TEST_F(KitPieces, LesSeizeCouleursEGA) {
  const std::array<TColor, 16> attendu = {0x000000, 0x800000, 0x008000, 0xFFFF00, 0x0000FF, 0x800080,
                                          0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF80,
                                          0x8080FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  EXPECT_EQ(CouleursEGA, attendu);
  // Red in the low byte: entry 4 is red on the screen, 9 blue.
  EXPECT_EQ(CouleurQt(CouleursEGA[4]), QColor(255, 0, 0));
  EXPECT_EQ(CouleurQt(CouleursEGA[9]), QColor(0, 0, 255));
}

TEST_F(KitPieces, UnSecondChargementDesCurseursNeChargeRienEtIlsRestentApresLesLiberations) {
  // An earlier test in the same process may have loaded the cursors already. The count is then 1
  // and stays 1; otherwise it goes from 0 to 1, hence the max below.
  const int avant = ChargementsCurseursNommes();
  ChargerCurseursNommes();
  ChargerCurseursNommes();
  EXPECT_LE(ChargementsCurseursNommes(), 1);
  EXPECT_EQ(ChargementsCurseursNommes(), std::max(avant, 1));
  for (int n = 1; n <= 28; ++n) EXPECT_TRUE(CurseurEcranEnregistre(n)) << n;
  EXPECT_FALSE(CurseurEcranEnregistre(29));
  EXPECT_EQ(CurseurEcran(5).pixmap().toImage(), CurseurNomme(5).pixmap().toImage());
  // One release for each of the two loads brings the users to 0, yet the cursors stay registered.
  // The load that follows finds them there and leaves the load count at 1; the final release
  // balances it for later tests.
  LibererCurseursNommes();
  LibererCurseursNommes();
  EXPECT_EQ(UtilisateursCurseursNommes(), 0);
  EXPECT_TRUE(CurseurEcranEnregistre(1));
  ChargerCurseursNommes();
  EXPECT_EQ(ChargementsCurseursNommes(), 1);
  LibererCurseursNommes();
}

TEST_F(KitPieces, PlacerADroiteDeAvecEtSansReference) {
  QWidget parent;
  QWidget reference(&parent), controle(&parent);
  reference.setGeometry(10, 0, 50, 20);
  controle.move(0, 7);
  // Without a reference the number is the left position itself; the control keeps its own top of
  // 7.
  PlacerADroiteDe(controle, nullptr, 12);
  EXPECT_EQ(controle.pos(), QPoint(12, 7));
  PlacerADroiteDe(controle, &reference, 4);
  // 10 + 50 is the reference's right side, plus the gap of 4.
  EXPECT_EQ(controle.x(), 64);
  EXPECT_FALSE(EditionVCLEditEnCours());
}

TEST_F(KitPieces, UnCadreTSVFrameFait320Sur240SansEnfantsEtUneClasseSansConstructeurEchoue) {
  TSVFrame cadre;
  EXPECT_EQ(cadre.size(), QSize(320, 240));
  EXPECT_TRUE(cadre.children().isEmpty());
  try {
    // The constructor must throw, so the failure line is reached only if it does not. A catch is
    // used to compare the message as well as the type.
    TSVFrame inconnu(nullptr, "TCadreInconnu");
    ADD_FAILURE() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Ressource TCadreInconnu non trouvée"_cp);
  }
  // The constructor is found by class name and fills the frame it is given; Champ has that frame
  // as parent, so it is deleted with it. The registration is not tied to any frame and is
  // withdrawn at the end of the test.
  EnregistrerConstructeurCadre("TCadreEssai", [](TSVCustomFrame& c) {
    c.resize(100, 50);
    (new QWidget(&c))->setObjectName("Champ");
  });
  TSVFrame essai(nullptr, "TCadreEssai");
  EXPECT_EQ(essai.size(), QSize(100, 50));
  EXPECT_NE(essai.findChild<QWidget*>("Champ"), nullptr);
  RetirerConstructeurCadre("TCadreEssai");
}

TEST_F(KitPieces, UnFantomeDe10PixelsDeHautAUnRayonDe10) {
  TInfosListeFantome liste;
  liste.AvecCouleursSkin = true;
  liste.DefaultColWidth = 80;
  liste.DefaultRowHeight = 10;
  TFantome* f = CreerFantomeSelection(liste);
  // The ghost is 16 pixels wider than the column of 80 and exactly as high as the row.
  EXPECT_EQ(f->size(), QSize(96, 10));
  EXPECT_EQ(f->Rayon(), 10);
  liste.DefaultRowHeight = 30;
  // The pointer is taken again because this creation frees the previous ghost. The radius is 10 at
  // a height of 10 but 16, not 30, at a height of 30.
  f = CreerFantomeSelection(liste);
  EXPECT_EQ(f->Rayon(), 16);
  // The bubble's region: the corner out, the centre in.
  const QRegion region = f->RegionBulle();
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_TRUE(region.contains(QPoint(48, 15)));
}

// Each creation frees the ghost before it: no window stays on top for good.
TEST_F(KitPieces, CreerUnFantomeLibereLePrecedent) {
  TInfosListeFantome liste;
  // A QPointer becomes null when its object is destroyed. No event is processed before the check,
  // so the old ghost must be deleted at once, not by a deferred deletion.
  QPointer<TFantome> premier = CreerFantomeSelection(liste);
  TFantome* second = CreerFantomeInfo(liste);
  EXPECT_TRUE(premier.isNull());
  EXPECT_EQ(Fantome(), second);
  EXPECT_TRUE(second->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(second->windowFlags() & Qt::FramelessWindowHint);
  LibererFantome();
  EXPECT_EQ(Fantome(), nullptr);
  // Releasing with no ghost left must be accepted, as TearDown does it again.
  LibererFantome();
}

TEST_F(KitPieces, SelectionRougeEnSuppressionSinonVerteEtColoreeSelonLaSouris) {
  TInfosListeFantome liste;
  liste.ModeEdition = 4;
  EXPECT_EQ(CreerFantomeSelection(liste)->Couleur, clRed);
  liste.ModeEdition = 1;
  TFantome* f = CreerFantomeSelection(liste);
  EXPECT_EQ(f->Couleur, clGreen);
  EXPECT_EQ(f->CouleurTexte, clWhite);
  // The second point is judged against the 50 by 50 area: (5, 5) lies inside and gives yellow with
  // black text, while x = 60 below lies outside and gives red. The first point only places the
  // ghost.
  ColorerFantomeSelonPosition(QPoint(100, 100), QPoint(5, 5), 50, 50);
  EXPECT_EQ(f->Couleur, clYellow);
  EXPECT_EQ(f->CouleurTexte, clBlack);
  ColorerFantomeSelonPosition(QPoint(100, 100), QPoint(60, 5), 50, 50);
  EXPECT_EQ(f->Couleur, clRed);
  // A plain ghost goes 3 pixels right and down of the point.
  EXPECT_EQ(f->pos(), QPoint(103, 103));
  const QImage rendu = f->grab().toImage();
  EXPECT_EQ(rendu.pixelColor(f->width() / 2, 2), QColor(255, 0, 0));
}

// Near the right edge of the second screen, kept inside, the bubble turns
// its arrow to the right and lies left of the point.
TEST_F(KitPieces, BulleAVingtPixelsDuBordDroitDuSecondEcranFlecheADroiteEtAGauche) {
  const QRect second(1280, 0, 1024, 768);
  // Built from left + width because QRect::right() is one less: the screen covers 1280 to 2303 and
  // the point is at 2284. A bubble 100 wide starting there would cross the edge, which forces the
  // choice between turning and sliding.
  const QPoint point(second.left() + second.width() - 20, 300);
  const TPlacementFantome p = PlacerBulle(point, true, second, QSize(100, 30), 60, true);
  EXPECT_TRUE(p.FlecheADroite);
  EXPECT_LT(p.Rectangle.right(), point.x());
  EXPECT_EQ(p.Rectangle.width(), 86);
  EXPECT_EQ(p.Rectangle.top(), 305);
  EXPECT_TRUE(second.adjusted(3, 3, -3, -3).contains(p.Rectangle));
  // Not kept inside, it stops 3 pixels from the edge, arrow on the left.
  const TPlacementFantome libre = PlacerBulle(point, false, second, QSize(100, 30), 60, true);
  EXPECT_FALSE(libre.FlecheADroite);
  // 2304 - 100 - 3 gives 2201: the bubble slides left at its full width instead of turning.
  EXPECT_EQ(libre.Rectangle.left(), second.left() + second.width() - 100 - 3);
}

// The same through the screens themselves: the program runs again with two
// screens side by side, and the ghost goes to the nearest one.
TEST_F(KitPieces, BulleSurLeSecondEcranDeDeuxEcransReels) {
  // The variable tells the two roles apart. With it, this is the child run, which checks the ghost
  // and returns before the launch below, so it does not start itself again.
  if (std::getenv("VR_ECRANS")) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    TInfosListeFantome liste;
    liste.AvecCouleursSkin = true;
    TFantome* f = CreerFantomeInfo(liste);
    f->Caption = "Professeur principal";
    const QPoint point(1280 + 1024 - 20, 300);
    PlacerFantome(point, true);
    EXPECT_TRUE(f->FlecheADroite);
    EXPECT_LT(f->geometry().right(), point.x());
    EXPECT_GE(f->x(), 1280 + 3);
    return;
  }
  // Starts the running executable again, found through Linux's /proc link, with this test alone.
  // The shard variables are forced because a sharded parent would pass its own on, and the child
  // could then skip its only test and still exit with 0.
  test_processus::TProcessus enfant("ecrans", std::filesystem::read_symlink("/proc/self/exe").string(),
                                    {"--gtest_filter=KitPieces.BulleSurLeSecondEcranDeDeuxEcransReels"},
                                    {"GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0",
                                     "VR_ECRANS=" + std::string(VR_SOURCE_DIR) + "/tests/platform/ui/ecrans/deux-ecrans.json"});
  ASSERT_TRUE(enfant.Demarre());
  // The child's failed assertions reach this run only through its exit code, so its log is added
  // to the message.
  EXPECT_EQ(enfant.AttendreFin(), 0) << enfant.Journal();
}

}  // namespace

#include "platform/ui/Galerie.h"
#include "ui/kit/GalerieKit.h"

namespace {

// Every screen of the kit in the gallery builds and renders to PNG.
TEST_F(KitPieces, LesEcransDuKitSeRendentDansLaGalerie) {
  EnregistrerEcransKit();
  TDossierTemporaire sortie;
  EXPECT_EQ(RendreGalerie(sortie.Chemin()), std::vector<String>{});
  // An empty list from the gallery would not reveal a screen that was never registered, so the
  // files are also looked for by name.
  for (const char* nom : {"kit-message-oui-non-annuler", "kit-message-tous", "kit-message-long", "kit-patienter",
                          "kit-patience2", "kit-bouton-quatre-etats", "kit-panneaux", "kit-fantomes",
                          "kit-choix-repertoire"})
    EXPECT_TRUE(std::filesystem::exists(sortie.Chemin() + "/" + nom + ".png")) << nom;
  EXPECT_EQ(ModeleFicheMessage()->PanelPourLesImages->parentWidget(), ModeleFicheMessage());
}

}  // namespace
