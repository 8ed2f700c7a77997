// The security summary on the screen: headers alone without data, the
// black-listed address in a red "S" cell, an empty suspension cell for none,
// the order chosen by the sort cursor, and a snapshot kept until refreshed.
#include "app/window/ecrans/CadrePanneauSecurite.h"

#include <QTest>

#include "../../admin/AdministrationEssai.h"
#include "network/transport/BlackListe.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "platform/ui/Couleurs.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/FixtureKit.h"
#include "ui/kit/FixtureListe.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ListeSkin.h"

namespace {

using A = TModelePanneauControleSecurite::TAdresse;
using namespace test_liste;

class CadrePanneauSecurite : public FixtureKit {
 protected:
  void SetUp() override {
    // A static local is initialised once, so the French texts are loaded for the first test and
    // the later ones reuse the result.
    static const bool francais = essai_administration::ChargerFrancais();
    ASSERT_TRUE(francais);
    FixtureKit::SetUp();
  }
  void TearDown() override {
    // The window and its frame are destroyed before the base class takes down what they were shown
    // with.
    fenetre.reset();
    FixtureKit::TearDown();
  }
  TFichePanneauControleSecuriteClientServeur& Cadre(const TClassParametreSecuriteClientServeur& p) {
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(480, 460);
    // The frame belongs to the window, its parent, and is deleted with it; a second call replaces
    // both. A refresh reads `p` again, so `p` has to be alive whenever the frame is refreshed.
    auto* c = new TFichePanneauControleSecuriteClientServeur(fenetre.get(), p);
    c->setGeometry(0, 0, 480, 460);
    fenetre->show();
    test_fenetre::Pomper(*pont);
    return *c;
  }
  // Reads the addresses in the order displayed, which is how the tests observe the sort.
  static std::vector<String> Ips(TFichePanneauControleSecuriteClientServeur& c) {
    std::vector<String> ips;
    for (const A& a : c.AdressesAffichees())
      ips.push_back(TModelePanneauControleSecurite::TexteCellule(a, "ColPosteconnecteIP"));
    return ips;
  }
  static void Trier(TFichePanneauControleSecuriteClientServeur& c, const char* colonne) {
    TSVSkinListe& l = *c.ListeSkin;
    // The sort cursor expects a position on the header band, so the column's left edge is
    // converted from the list's coordinates. The 5 pixels put the point inside the column and not
    // on its border.
    l.ChoisirColonneBandeau(l.XListeVersBandeau(l.XColonne(colonne) + 5));
  }
  std::unique_ptr<QWidget> fenetre;
};

TEST_F(CadrePanneauSecurite, SansAdresseNiSaturationLesDeuxListesNOntQueLeurEntete) {
  TClassParametreSecuriteClientServeur parametres;
  auto& c = Cadre(parametres);
  // One row is the header, so a count of 1 means an empty list.
  EXPECT_EQ(c.Liste().RowCount(), 1);
  EXPECT_EQ(c.ZytStringListSaturation->Liste().RowCount(), 1);
  EXPECT_EQ(c.ListeSkin->ColonneTri(1), "ColPosteconnecteHeure");
}

// The watch as it runs on a fixed clock: 10.0.0.9 black-listed twice,
// 9.0.0.1 and 200.0.0.1 once each and released.
TEST_F(CadrePanneauSecurite, LAdresseSuspendueEnRougeEtLOrdreDuCurseurEtLInstantaneJusquAuRafraichissement) {
  // Time moves only through `Avancer`, so the suspensions run out at known points. The clock is
  // declared first because the objects below keep its address and must be destroyed before it.
  THorlogeManuelle temps(EncoderDateHeure(2026, 12, 17, 9, 0, 0), 1000000);
  TClassBlackListageClientServeur liste(&temps);
  TClassLimitationDemandeDePresence limiteur(&temps);
  TClassParametreSecuriteClientServeur parametres(&temps);
  parametres.Attacher(&liste, &limiteur);
  liste.DeclarerCategorie("Essai", 1000, 0);
  liste.SeuilAdresse = 1000;
  liste.DureeBlackListage = 1000;
  liste.Signaler("Essai", "10.0.0.9", true);
  temps.Avancer(2000);
  // Called for its effect, not its answer: 2000 have passed against a suspension of 1000, and
  // asking is what releases the address. The next report can then count as a second suspension.
  liste.EstBlackListee("10.0.0.9");
  liste.Signaler("Essai", "10.0.0.9", true);
  temps.Avancer(2000);
  liste.DeclarerCategorie("Leger", 1, 0);
  liste.Signaler("Leger", "9.0.0.1", true);
  temps.Avancer(2000);
  liste.Signaler("Leger", "200.0.0.1", true);
  temps.Avancer(5000);
  liste.EstBlackListee("9.0.0.1");
  liste.EstBlackListee("200.0.0.1");

  auto& c = Cadre(parametres);
  TZytStringList& l = c.Liste();
  ASSERT_EQ(l.RowCount(), 1 + 3);
  EXPECT_EQ(Ips(c), (std::vector<String>{"200.0.0.1", "9.0.0.1", "10.0.0.9"}));

  Trier(c, "ColPosteconnecteNbSusp");
  EXPECT_EQ(Ips(c).front(), "10.0.0.9");
  Trier(c, "ColPosteconnecteIP");
  EXPECT_EQ(Ips(c), (std::vector<String>{"9.0.0.1", "10.0.0.9", "200.0.0.1"}));
  Trier(c, "ColPosteconnecteEtat");
  ASSERT_EQ(Ips(c).front(), "10.0.0.9");
  ASSERT_TRUE(c.AdressesAffichees().front().BlackListee);

  // Row 1 (black-listed, 2 suspensions): a red state cell; row 2: white
  // state and suspension cells.
  const QImage image = l.viewport()->grab().toImage();
  const auto colonne = [&](const char* nom) { return l.PositionAffichage(l.NumeroColonneParNom(nom)) - 1; };
  const QRect etat1 = l.RectangleCellule(colonne("ColPosteconnecteEtat"), 1);
  const QRect etat2 = l.RectangleCellule(colonne("ColPosteconnecteEtat"), 2);
  const QRect susp2 = l.RectangleCellule(colonne("ColPosteconnecteNbSusp"), 2);
  // One pixel in from the corner shows the cell's background, clear of the "S" in the middle.
  EXPECT_EQ(image.pixel(etat1.left() + 1, etat1.top() + 1), qRgb(255, 0, 0));
  // A whole line across the middle of each cell must be white, which proves both the background
  // and the absence of any text.
  for (const QRect& r : {etat2, susp2})
    for (int x = r.left(); x < r.right(); ++x) ASSERT_EQ(image.pixel(x, r.center().y()), qRgb(255, 255, 255)) << x;
  EXPECT_EQ(TModelePanneauControleSecurite::TexteCellule(c.AdressesAffichees()[0], "ColPosteconnecteEtat"), "S");

  // A new address is seen only after "Rafraichir".
  liste.Signaler("Leger", "8.8.8.8", true);
  // An ordinary refresh of the frame redraws the addresses already taken; only the button takes
  // them again, and the count goes from 3 to 4.
  c.Actualiser();
  EXPECT_EQ(l.RowCount(), 1 + 3);
  QTest::mouseClick(c.ZytSpeedButtonRafraichir, Qt::LeftButton);
  EXPECT_EQ(l.RowCount(), 1 + 4);
}

}  // namespace
