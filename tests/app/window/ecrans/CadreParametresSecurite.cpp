// The security settings on the screen, through the program's own form:
// scripted input gives exactly the rules text, addresses are checked and
// kept as typed, the controlled list follows the radio buttons, the
// filtering box enables its lists and rules, and the slider sets the pace
// of the connection recording.
#include "app/window/ecrans/CadreParametresSecurite.h"

#include <QTest>

#include "EcransEssai.h"
#include "app/PlanificationBase.h"
#include "network/transport/ParametreSecuriteClientServeur.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanneauxPack.h"
#include "ui/skin/PuceTitre.h"

namespace {

using namespace essai_ecrans;
using F = TFicheParametreSecuriteClientServeur;

class CadreSecurite : public EcransEssai {
 public:
  F& Cadre() {
    // The function handed to the frame re-arms the recording from the application's settings as
    // they stand when it is called. The test of the slider's pace depends on it.
    auto& c = Montrer<F>(660, 580, application->ParametresSecurite(), [this] {
      application->Planification().ArmerEnregistrementConnexions(application->ParametresSecurite());
    });
    return c;
  }
  // The settings are read back from the application and not from the frame, so a match proves that
  // an action on the screen really reached them.
  String Texte() { return application->ParametresSecurite().TexteParametres(); }
  // A range typed in the creation row of a list: from, then to.
  void Plage(TSVSkinListe& liste, const char* de, const char* a) {
    std::vector<TListCoord> saisies;
    // Both texts are queued before the click because a single click leads to two entries:
    // validating the first address opens the entry of the second. Cell 0, 1 is in the creation
    // row, just under the header.
    SaisirSuite(liste.Liste(), {QString::fromLatin1(de), QString::fromLatin1(a)}, saisies);
    Clic(liste.Liste(), Centre(liste.Liste(), 0, 1));
    Pomper();
  }
  // Clicks 6 pixels from the left edge at mid-height, where a check box or radio button has its
  // mark. The middle of a wide control could fall beyond its caption.
  static void Cliquer(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
};

TEST_F(CadreSecurite, DesClicsScriptesDonnentExactementLeTexteDesRegles) {
  auto& c = Cadre();
  c.TrackBarNiveauSecurite->setFocus();
  // One step to the right gives 4, so the slider starts at 3. The labels are indexed from 0: level
  // 4 is `PanneauxNiveau[3]`, the only one of the two tested to be bold.
  QTest::keyClick(c.TrackBarNiveauSecurite, Qt::Key_Right);
  EXPECT_EQ(c.TrackBarNiveauSecurite->Value(), 4);
  EXPECT_TRUE(c.PanneauxNiveau[3]->font().bold());
  EXPECT_FALSE(c.PanneauxNiveau[2]->font().bold());
  Plage(*c.ListeControlee().Liste, "192.168.1.10", "192.168.1.20");
  EXPECT_TRUE(boites.empty());
  // The whole text is compared, so an extra rule, a missing one or a change of order fails. The
  // range goes out as one IP entry with its two addresses, then its kind.
  EXPECT_EQ(Texte(), "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;"
                     "IP:192.168.1.10:192.168.1.20:ParametreSecuriteClientServeur_AdresseInderdite:"
                     "ParametreSecuriteClientServeur_Aucune;;");
  // The header and the creation row make 2, and the range typed adds 1.
  EXPECT_EQ(c.ListeControlee().Liste->Liste().RowCount(), 2 + 1);
}

TEST_F(CadreSecurite, UneAdresseInvalideMontreSaBoiteEtNAjouteRienEtUneAdresseValideResteCommeTapee) {
  auto& c = Cadre();
  TSVSkinListe& liste = *c.Listes[0].Liste;
  // Three ways to be wrong: a number above 255, three parts instead of four, and an empty part.
  for (const char* invalide : {"10.0.0.256", "10.0.0", "10..0.1"}) {
    SCOPED_TRACE(invalide);
    boites.clear();
    std::vector<TListCoord> saisies;
    SaisirSuite(liste.Liste(), {QString::fromLatin1(invalide)}, saisies);
    Clic(liste.Liste(), Centre(liste.Liste(), 0, 1));
    Pomper();
    EXPECT_EQ(saisies.size(), 1u);  // no entry of the to address
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0], TraduireCle("EcrParametreSecuriteClientServeurAdresseInvalide"));
    EXPECT_EQ(liste.Liste().RowCount(), 2);
    // The refused start address must not stay in the model, or it would be paired with the next
    // address typed.
    EXPECT_EQ(c.Modele().AdresseDebutSaisie(), "");
  }
  boites.clear();
  // The leading zero has to survive both in the model and in the rules text: the address is
  // checked as numbers but stored as the characters typed.
  Plage(liste, "010.0.0.1", "010.0.0.9");
  EXPECT_TRUE(boites.empty());
  ASSERT_EQ(c.Modele().Plages(3).size(), 1u);
  EXPECT_EQ(c.Modele().Plages(3)[0].De, "010.0.0.1");
  EXPECT_NE(Texte().find("IP:010.0.0.1:010.0.0.9:"), String::npos);
}

TEST_F(CadreSecurite, LAutreBoutonRadioMontreLaListeDesAdressesAutoriseesEtGardeLesDeux) {
  auto& c = Cadre();
  Plage(*c.ListeControlee().Liste, "10.0.0.1", "10.0.0.2");
  Cliquer(c.RadioButtonadresseautorisation);
  // The radio buttons choose between two separate lists, kind 4 for forbidden addresses and kind 2
  // for authorised ones. The second starts with its two fixed rows alone, whatever the first
  // contains.
  EXPECT_EQ(c.ListeControlee().Genre, 2);
  EXPECT_EQ(c.ListeControlee().Liste->Liste().RowCount(), 2);
  Plage(*c.ListeControlee().Liste, "10.0.1.1", "10.0.1.2");
  // Only the flag tells which list applies. Both ranges are written in either mode, so changing
  // the radio button loses nothing.
  EXPECT_NE(Texte().find("BOOLEAN:GererParInterdiction:0;"), String::npos);
  EXPECT_NE(Texte().find("IP:10.0.0.1:10.0.0.2:ParametreSecuriteClientServeur_AdresseInderdite"), String::npos);
  EXPECT_NE(Texte().find("IP:10.0.1.1:10.0.1.2:ParametreSecuriteClientServeur_AdresseControlee"), String::npos);
  Cliquer(c.RadioButtonadresseinterdiction);
  EXPECT_EQ(c.ListeControlee().Genre, 4);
  // Back on the first list, its single range is still there and the one typed in the other list
  // has not slipped in.
  EXPECT_EQ(c.ListeControlee().Liste->Liste().RowCount(), 2 + 1);
}

TEST_F(CadreSecurite, DecocherLeFiltrageGriseSesListesEtSesReglesEtLesGarde) {
  auto& c = Cadre();
  EXPECT_FALSE(c.ListeWeb().Liste->isEnabled());
  // The box that turns filtering on is part of the group's title, so the click goes to that
  // control and not to the group.
  Cliquer(&c.GroupBoxadressevardellonet->CaseTitre());
  ASSERT_TRUE(c.Modele().Filtrage());
  EXPECT_TRUE(c.ListeWeb().Liste->isEnabled());
  EXPECT_TRUE(c.CasesRegles[3]->isEnabled());
  Plage(*c.ListeWeb().Liste, "10.1.0.1", "10.1.0.2");
  Cliquer(c.CasesRegles[3]);
  // A ticked rule is written as an IP entry with both addresses empty, hence "IP:::", followed by
  // the two kinds it links.
  EXPECT_NE(Texte().find("IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:ParametreSecuriteClientServeur_AdresseClient;"),
            String::npos);
  Cliquer(&c.GroupBoxadressevardellonet->CaseTitre());
  EXPECT_FALSE(c.ListeWeb().Liste->isEnabled());
  EXPECT_FALSE(c.CasesRegles[3]->isEnabled());
  // Disabling is only a matter of display: the rule stays ticked, the range stays listed, and the
  // text still carries the range beside a filtering flag of 0.
  EXPECT_TRUE(c.CasesRegles[3]->Checked());
  EXPECT_EQ(c.ListeWeb().Liste->Liste().RowCount(), 2 + 1);
  EXPECT_NE(Texte().find("BOOLEAN:FiltrageDesApplications:0;"), String::npos);
  EXPECT_NE(Texte().find("IP:10.1.0.1:10.1.0.2:ParametreSecuriteClientServeur_AdresseServeurHttp"), String::npos);
}

TEST_F(CadreSecurite, LeCurseurA4RegleLEnregistrementA600000MsEtA1LArrete) {
  auto& c = Cadre();
  c.TrackBarNiveauSecurite->setFocus();
  QTest::keyClick(c.TrackBarNiveauSecurite, Qt::Key_Right);
  // The interval is expected straight after the key press, with no button to confirm, so moving
  // the slider has to re-arm the recording by itself.
  EXPECT_EQ(application->Planification().IntervalleEnregistrement(), 600000u);
  // Three steps to the left bring the slider from 4 to 1, where an interval of 0 means that no
  // recording is armed.
  for (int i = 0; i < 3; ++i) QTest::keyClick(c.TrackBarNiveauSecurite, Qt::Key_Left);
  EXPECT_EQ(c.TrackBarNiveauSecurite->Value(), 1);
  EXPECT_EQ(application->Planification().IntervalleEnregistrement(), 0u);
  EXPECT_EQ(c.PanneauxNiveau[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// At the size it has in the main window, a person reads every text whole:
// the level names over the slider, the level's description (one dash each),
// the titles of the filtering lists and the rules beside them.
TEST_F(CadreSecurite, DansLaFenetreChaqueTexteSeLitEnEntier) {
  // Only the layout is looked at here, so the function handed to the frame does nothing.
  F& c = Montrer<F>(798, 465, application->ParametresSecurite(), [] {});
  // The texts are measured at level 4, and the events are pumped before any width is read so that
  // the layout has settled.
  c.TrackBarNiveauSecurite->SetValue(4);
  Pomper();
  std::vector<QWidget*> vus;
  // Compares the text's width in the control's own font, plus what is drawn before it, with the
  // control's width. A null control fails the assertion and leaves only this lambda, so the others
  // are still measured.
  auto entier = [&](QWidget* w, const QString& texte, int marge) {
    ASSERT_NE(w, nullptr);
    vus.push_back(w);
    EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(texte) + marge, w->width()) << texte.toStdString();
  };
  for (QLabel* l : c.PanneauxNiveau) entier(l, l->text(), 0);
  for (QLabel* l : {c.LabelProtectionDesIdentifiants, c.LabeljournalisationSaturation,
                    c.LabelLimitationDuNombreDeTentative}) {
    entier(l, l->text(), 0);
    // The text must start with one dash and not two, as it would if a dash were added to a text
    // that already has its own.
    EXPECT_TRUE(l->text().startsWith("- ") && !l->text().startsWith("- -")) << l->text().toStdString();
  }
  // A bullet or a box takes 16 pixels before its caption.
  for (const char* nom : {"Labelautoriservardellonet", "Labelautoriserserviceweb"}) {
    // The cast gives null when the name is not found or belongs to another type. The caption is
    // then not read, and `entier` reports the missing control.
    auto* puce = dynamic_cast<TSVSkinPuceTitre*>(c.findChild<QWidget*>(nom));
    entier(puce, puce ? puce->Caption() : QString(), 16);
  }
  // Side by side, nothing overlaps.
  for (std::size_t i = 1; i < c.PanneauxNiveau.size(); ++i) {
    const QLabel* g = c.PanneauxNiveau[i - 1];
    const QLabel* d = c.PanneauxNiveau[i];
    // Where the left label's text ends: from its left edge if aligned left, otherwise from a
    // centred start. For a label at 0, 100 wide, with a centred text of 40, that is 30 + 40 = 70.
    const int finTexteGauche = g->x() + (g->alignment() & Qt::AlignLeft ? 0 : (g->width() - QFontMetrics(g->font()).horizontalAdvance(g->text())) / 2) +
                               QFontMetrics(g->font()).horizontalAdvance(g->text());
    // The right label's text is taken as centred. At x = 90, 100 wide with a text of 40, it starts
    // at 120, beyond 70, so the two do not touch even though the labels themselves overlap.
    const int debutTexteDroit = d->x() + (d->width() - QFontMetrics(d->font()).horizontalAdvance(d->text())) / 2;
    EXPECT_LT(finTexteGauche, debutTexteDroit) << i;
  }
}

}  // namespace
