// The kit's message window behind AfficherMessage under the window: the
// queue of pending messages and its guard, the form's layout by kind, set
// and length, the delay on the loop's clock, and the hosted control.
#include <QLabel>
#include <QScrollBar>

#include <stdexcept>
#include <vector>

#include "platform/ui/TexteQt.h"
#include "ui/kit/FixtureKit.h"

namespace {

class KitMessages : public FixtureKit {
 protected:
  // What each shown form held, in order, and the button each one is answered with.
  std::vector<QString> textes;
  // Each form takes the next name in boutons, and BoutonMDBOk once the list runs out. The counter
  // sits behind a shared_ptr so that copies of the hook go on with the same count.
  void Repondre(std::vector<const char*> boutons) {
    SurFicheMessageAvantAffichage = [this, boutons, n = std::make_shared<std::size_t>(0)](TZytMessageForm& forme) {
      // The text is read from the model and not from the form, because the label belongs to the
      // model, whose panels the forms borrow.
      textes.push_back(ModeleFicheMessage()->LabelTexte->text());
      const char* nom = *n < boutons.size() ? boutons[*n] : "BoutonMDBOk";
      ++*n;
      QPointer<TZytMessageForm> f(&forme);
      // The click is put off until after the hook, when the box is up to receive it. The QPointer
      // turns null if the form is gone by then.
      Ensuite([f, nom] {
        if (!f) return;
        auto* bouton = f->findChild<TZytSpeedButton*>(QString::fromLatin1(nom));
        ASSERT_TRUE(bouton && bouton->isVisible()) << nom;
        QTest::mouseClick(bouton, Qt::LeftButton);
      });
    };
  }
};

// One button set and the answer expected when nothing may be shown.
struct CasSansAffichage {
  const char* nom;
  std::uint8_t boutons;
  std::int32_t attendu;
};

class KitSansAffichage : public KitMessages, public ::testing::WithParamInterface<CasSansAffichage> {};

// The first argument, false, forbids the form, and the hook fails the test if one appears. Cancel
// with Ok still answers mrOk, so Ok wins wherever it is in the set.
TEST_P(KitSansAffichage, RepondOkAvecOkDansLeJeuSinonOuiEtNeMetRienEnAttente) {
  SurFicheMessageAvantAffichage = [](TZytMessageForm&) { ADD_FAILURE() << "a form was shown"; };
  EXPECT_EQ(AfficherMessage(false, "texte", "titre", GenreMessageConfirmation, GetParam().boutons), GetParam().attendu);
  EXPECT_EQ(NombreMessagesEnAttente(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Jeux, KitSansAffichage,
                         ::testing::Values(CasSansAffichage{"Ok", BoutonOk, mrOk},
                                           CasSansAffichage{"AnnulerOk", BoutonAnnuler | BoutonOk, mrOk},
                                           CasSansAffichage{"OuiNon", BoutonOui | BoutonNon, mrOui},
                                           CasSansAffichage{"Oui", BoutonOui, mrOui}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(KitMessages, TroisSansModalPuisUnModalMontresDansLOrdreEtResultatDuQuatrieme) {
  // With the last argument false each call only queues its message and answers mrAnnuler at once,
  // which is no one's choice.
  for (const char* t : {"un", "deux", "trois"})
    EXPECT_EQ(AfficherMessage(true, t, "titre", GenreMessageConfirmation, BoutonOui | BoutonNon, nullptr, false),
              mrAnnuler);
  EXPECT_EQ(NombreMessagesEnAttente(), 3u);
  // Only the fourth answer is No, so mrNon below can't have come from one of the three queued
  // messages.
  Repondre({"BoutonMDBYes", "BoutonMDBYes", "BoutonMDBYes", "BoutonMDBNo"});
  EXPECT_EQ(AfficherMessage(true, "quatre", "titre", GenreMessageConfirmation, BoutonOui | BoutonNon), mrNon);
  EXPECT_EQ(textes, (std::vector<QString>{"un", "deux", "trois", "quatre"}));
  EXPECT_EQ(NombreMessagesEnAttente(), 0u);
}

// A message asked from the loop while a box is up (a timer, a request)
// must not open a second box on top: it answers 2 and comes after.
TEST_F(KitMessages, UnMessageDemandePendantUnAutreRepond2EtSuitLePremier) {
  // -1 is not an expected answer, so it shows up if the inner call never ran.
  std::int32_t reponseInterieure = -1;
  SurFicheMessageAvantAffichage = [&](TZytMessageForm& forme) {
    textes.push_back(ModeleFicheMessage()->LabelTexte->text());
    QPointer<TZytMessageForm> f(&forme);
    const bool premier = textes.size() == 1;
    // The inner call is made while the first box is still open. It returns straight away, then the
    // click on Yes closes that box and lets the second one through.
    Ensuite([&, f, premier] {
      if (premier)
        reponseInterieure = AfficherMessage(true, "second", "titre", GenreMessageConfirmation, BoutonOui | BoutonNon);
      if (f) QTest::mouseClick(f->findChild<TZytSpeedButton*>(premier ? "BoutonMDBYes" : "BoutonMDBNo"), Qt::LeftButton);
    });
  };
  // The outer call goes on through the queue and returns the answer of the last box, the second's
  // No, not the Yes given to its own message.
  EXPECT_EQ(AfficherMessage(true, "premier", "titre", GenreMessageConfirmation, BoutonOui | BoutonNon), mrNon);
  EXPECT_EQ(reponseInterieure, mrAnnuler);
  EXPECT_EQ(textes, (std::vector<QString>{"premier", "second"}));
}

TEST_F(KitMessages, CrlfEnCasseExacteCoupeLaLigneEnCapitalesResteTelQuel) {
  Repondre({"BoutonMDBOk", "BoutonMDBOk"});
  std::vector<int> hauteurs;
  // Keeps the hook Repondre installed, so that the new one can measure the label and then hand
  // over for the text and the click.
  auto suite = SurFicheMessageAvantAffichage;
  SurFicheMessageAvantAffichage = [&](TZytMessageForm& f) {
    hauteurs.push_back(ModeleFicheMessage()->LabelTexte->height());
    suite(f);
  };
  AfficherMessage(true, "un\\crlf\\deux", "", GenreMessageInformation, BoutonOk);
  AfficherMessage(true, "un\\CRLF\\deux", "", GenreMessageInformation, BoutonOk);
  EXPECT_EQ(textes, (std::vector<QString>{"un\ndeux", "un\\CRLF\\deux"}));
  ASSERT_EQ(hauteurs.size(), 2u);
  // The first text became two lines and the second stayed on one, so the label is twice as high.
  EXPECT_EQ(hauteurs[0], 2 * hauteurs[1]);
}

TEST_F(KitMessages, JeuOuiSeulSansBoutonEtSaCaseDeFermetureRepond2) {
  SurFicheMessageAvantAffichage = [&](TZytMessageForm& forme) {
    int visibles = 0;
    for (auto* b : forme.findChildren<TZytSpeedButton*>()) visibles += b->isVisible();
    EXPECT_EQ(visibles, 0);
    QPointer<TZytMessageForm> f(&forme);
    // There is no button to click, so the form is closed directly. The same set answers mrOui when
    // no form may be shown, but mrAnnuler here.
    Ensuite([f] {
      if (f) f->close();
    });
  };
  EXPECT_EQ(AfficherMessage(true, "texte", "titre", GenreMessageConfirmation, BoutonOui), mrAnnuler);
}

TEST_F(KitMessages, UnDelaiDe5000FermeAvec1A5000EtPasA4999) {
  bool encoreLaA4999 = false;
  SurFicheMessageAvantAffichage = [&](TZytMessageForm& forme) {
    ASSERT_NE(forme.Minuterie, nullptr);
    QPointer<TZytMessageForm> f(&forme);
    // The clock moves only from inside the box's loop: 4999 first, where the form must still be
    // modal, then the 1 that reaches 5000 and ends it with mrOk.
    Ensuite([&, f] {
      test_fenetre::AvancerEtPomper(horloge, *pont, 4999);
      encoreLaA4999 = f && f->EnModal();
      test_fenetre::AvancerEtPomper(horloge, *pont, 1);
    });
  };
  MettreMessageEnAttente("texte", "titre", GenreMessageInformation2, BoutonOk, nullptr, 5000);
  EXPECT_EQ(kit::AfficherMessagesEnAttente(), mrOk);
  EXPECT_TRUE(encoreLaA4999);

  // A delay of 0 creates no timer at all, so such a form waits for an answer.
  auto forme = CreerFicheMessage("texte", "titre", GenreMessageInformation2, BoutonOk, nullptr, 0);
  EXPECT_EQ(forme->Minuterie, nullptr);
  forme.reset();
  // A form built directly has not gone through AfficherMessage, so the test itself must give the
  // panels back to the shared model for the next form.
  ModeleFicheMessage()->ReprendrePanneaux();
}

TEST_F(KitMessages, AfficherMessageAvecDelaiSansMontrerMaintenantAttendLeProchainAffichage) {
  AfficherMessageAvecDelai("plus tard", "titre", 5000, GenreMessageInformation2, BoutonOk, false);
  EXPECT_EQ(NombreMessagesEnAttente(), 1u);
  // Nothing here advances the clock, so it is the click that ends the box and not the 5000 delay.
  Repondre({"BoutonMDBOk"});
  EXPECT_EQ(AfficherMessagesEnAttente(), mrOk);
  EXPECT_EQ(textes, std::vector<QString>{"plus tard"});
}

// An error while a box is up (here from the hook that sees the form) must
// not leave the guard set or the record queued: every later message would
// answer 2 unseen. The hosted control goes back to its parent either way.
TEST_F(KitMessages, ControleHebergeRevientAPresLaBoiteAussiSurErreurEtLaFileResteSaine) {
  QWidget parent;
  // parent deletes this control through Qt's ownership. Left under a message form, it would be
  // deleted with that form and heberge would keep a dead pointer.
  auto* controle = new QWidget(&parent);
  controle->setGeometry(7, 9, 200, 100);
  TControleHeberge heberge(controle);
  SurFicheMessageAvantAffichage = [&](TZytMessageForm& forme) {
    EXPECT_EQ(controle->parentWidget(), &forme);
    // The width is the 58 to the left of the control, its own 200 and 4 to its right.
    EXPECT_EQ(forme.size(), QSize(262, 137));
    EXPECT_EQ(controle->pos(), QPoint(58, 4));
    EXPECT_EQ(ModeleFicheMessage()->PanelPourLesImages->parentWidget(), &forme);
    // The hosted control takes the place of the title and text, so their panel stays with the
    // model while the picture panel moves to the form.
    EXPECT_EQ(ModeleFicheMessage()->PanelTitreTexteScrollbar->parentWidget(), ModeleFicheMessage());
    QPointer<TZytMessageForm> f(&forme);
    Ensuite([f] {
      if (f) QTest::mouseClick(f->findChild<TZytSpeedButton*>("BoutonMDBOk"), Qt::LeftButton);
    });
  };
  EXPECT_EQ(AfficherMessage(true, "", "", GenreMessageAide, BoutonOk, &heberge), mrOk);
  EXPECT_EQ(controle->parentWidget(), &parent);
  EXPECT_EQ(controle->geometry(), QRect(7, 9, 200, 100));

  // The hook throws when the message is already queued and the control already moved, so the error
  // has to undo both on its way out to the caller.
  SurFicheMessageAvantAffichage = [](TZytMessageForm&) { throw std::runtime_error("panne"); };
  EXPECT_THROW(AfficherMessage(true, "", "", GenreMessageAide, BoutonOk, &heberge), std::runtime_error);
  EXPECT_EQ(controle->parentWidget(), &parent);
  EXPECT_EQ(ModeleFicheMessage()->PanelPourLesImages->parentWidget(), ModeleFicheMessage());
  EXPECT_EQ(NombreMessagesEnAttente(), 0u);

  // This is the check on the guard: had it stayed set, the next message would answer mrAnnuler and
  // textes would stay empty. Repondre also replaces the hook that throws.
  Repondre({"BoutonMDBOk"});
  EXPECT_EQ(AfficherMessage(true, "ensuite", "titre", GenreMessageInformation, BoutonOk), mrOk);
  EXPECT_EQ(textes, std::vector<QString>{"ensuite"});
}

// One kind with a button set, and the title word, colour and picture name it must give. An empty
// word means no title, and an empty picture name means none of the three is shown.
struct CasGenre {
  std::uint8_t genre;
  std::uint8_t boutons;
  const char* mot;
  TColor couleur;
  const char* image;
};

class KitGenres : public KitMessages, public ::testing::WithParamInterface<CasGenre> {};

TEST_P(KitGenres, TitreCouleurEtImageSelonLeGenre) {
  const CasGenre& c = GetParam();
  auto forme = CreerFicheMessage("texte", "titre", c.genre, c.boutons, nullptr, 0);
  TZytMessageJPEG& m = *ModeleFicheMessage();
  // The title is the executable's name, a dash and the word, but with no word the whole title is
  // empty, not just its end.
  const QString attendu = *c.mot ? QString::fromLatin1(NomExecutable().c_str()) + " - " + c.mot : QString();
  EXPECT_EQ(forme->windowTitle(), attendu);
  EXPECT_EQ(m.PanelPourLesBoutons->Color(), c.couleur);
  EXPECT_EQ(m.PanelPourLesImages->Color(), c.couleur);
  EXPECT_EQ(CouleurEcran(forme->palette().color(QPalette::Window)), c.couleur);
  // isHidden() tells what was set on the picture itself. isVisible() would be false for all three
  // here, as the form isn't shown yet.
  for (QLabel* image : {m.ImageInformationND, m.ImageConfirmationND, m.ImageAideND})
    EXPECT_EQ(!image->isHidden(), image->objectName() == c.image) << image->objectName().toStdString();
  // What the person sees: the button band in the kind's colour.
  forme->show();
  // Draws the form and reads a pixel near its bottom left corner, so a band with the right
  // property but painted otherwise is caught.
  const QImage rendu = forme->grab().toImage();
  EXPECT_EQ(CouleurEcran(rendu.pixelColor(2, forme->height() - 2)), c.couleur);
  forme.reset();
  m.ReprendrePanneaux();
}

// For kind 0 the buttons decide the word: Ok alone gives Information, Yes with No gives
// Confirmation, with the same colour and picture.
INSTANTIATE_TEST_SUITE_P(
    Genres, KitGenres,
    ::testing::Values(CasGenre{0, BoutonOk, "Information", 0x99CC99, "ImageInformationND"},
                      CasGenre{0, BoutonOui | BoutonNon, "Confirmation", 0x99CC99, "ImageInformationND"},
                      CasGenre{1, BoutonOui | BoutonNon, "Confirmation", 0x9999CC, "ImageConfirmationND"},
                      CasGenre{2, BoutonOk, "Conseil", 0x99CC99, "ImageInformationND"},
                      CasGenre{3, BoutonOk, "Information", 0x99CC99, "ImageInformationND"},
                      CasGenre{4, BoutonOk, "Aide", 0xCCCC99, "ImageAideND"},
                      CasGenre{5, BoutonOk, "Alerte", 0x0000FF, ""}, CasGenre{6, BoutonOk, "", 0x99CC99, ""}));

// One button set with the x of each button shown, the default and cancel buttons, and the caption
// Ok must carry.
struct CasBoutons {
  const char* nom;
  std::uint8_t boutons;
  std::vector<std::pair<const char*, int>> places;  // left to right
  const char* parDefaut;
  const char* annuler;
  const char* legendeOk;
};

class KitBoutons : public KitMessages, public ::testing::WithParamInterface<CasBoutons> {};

TEST_P(KitBoutons, BoutonsPlacesDeDroiteAGaucheAvecDefautEtAnnulation) {
  const CasBoutons& c = GetParam();
  auto forme = CreerFicheMessage("texte", "titre", GenreMessageConfirmation, c.boutons, nullptr, 0);
  std::vector<std::pair<std::string, int>> vus;
  for (auto* b : forme->findChildren<TZytSpeedButton*>())
    if (!b->isHidden()) vus.emplace_back(b->objectName().toStdString(), b->x());
  // findChildren gives no screen order, so the buttons are sorted by x to compare with places.
  std::sort(vus.begin(), vus.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<std::pair<std::string, int>> attendus;
  for (const auto& [n, x] : c.places) attendus.emplace_back(n, x);
  EXPECT_EQ(vus, attendus);
  // Goes through the hidden buttons as well, so a default or cancel mark left on one of them fails
  // the test.
  for (auto* b : forme->findChildren<TZytSpeedButton*>()) {
    EXPECT_EQ(b->Default(), b->objectName() == c.parDefaut) << b->objectName().toStdString();
    EXPECT_EQ(b->Cancel(), b->objectName() == c.annuler) << b->objectName().toStdString();
  }
  EXPECT_EQ(ModeleFicheMessage()->BoutonMDBOk->Caption(), QString::fromLatin1(c.legendeOk));
  forme.reset();
  ModeleFicheMessage()->ReprendrePanneaux();
}

// Places are counted from the right: 421, then 79 less for each further button, 342 and 263. The
// two "to all" buttons take 22 more, so 0xC3 starts at 421 - 22 = 399, then 399 - 79 = 320, 320 -
// 101 = 219 and 219 - 79 = 140. Ok alone is both default and cancel, and reads " Valider " only
// beside Cancel. Without Cancel, No takes the Escape role.
INSTANTIATE_TEST_SUITE_P(
    Jeux, KitBoutons,
    ::testing::Values(
        CasBoutons{"OuiNonAnnuler", 7, {{"BoutonMDBYes", 263}, {"BoutonMDBNo", 342}, {"BoutonMDBCancel", 421}},
                   "BoutonMDBYes", "BoutonMDBCancel", " Fermer "},
        CasBoutons{"OuiNon", 3, {{"BoutonMDBYes", 342}, {"BoutonMDBNo", 421}}, "BoutonMDBYes", "BoutonMDBNo", " Fermer "},
        CasBoutons{"AnnulerOk", 12, {{"BoutonMDBCancel", 342}, {"BoutonMDBOk", 421}}, "BoutonMDBOk", "BoutonMDBCancel",
                   " Valider "},
        CasBoutons{"Ok", 8, {{"BoutonMDBOk", 421}}, "BoutonMDBOk", "BoutonMDBOk", " Fermer "},
        CasBoutons{"OuiAnnuler", 5, {{"BoutonMDBYes", 342}, {"BoutonMDBCancel", 421}}, "BoutonMDBYes",
                   "BoutonMDBCancel", " Fermer "},
        CasBoutons{"TousC3",
                   0xC3,
                   {{"BoutonMDBYes", 140}, {"BoutonMDBYesToAll", 219}, {"BoutonMDBNo", 320}, {"BoutonMDBNoToAll", 399}},
                   "BoutonMDBYes", "BoutonMDBNo", " Fermer "},
        CasBoutons{"Reessayer", BoutonReessayer, {}, "", "", " Fermer "}),
    [](const auto& info) { return std::string(info.param.nom); });

// Enter answers the default button and Escape the cancel one, in the box's
// own loop.
TEST_F(KitMessages, EntreeValideLeBoutonParDefautEtEchapLAnnulation) {
  // 7 is Yes, No and Cancel together, so the two keys have different buttons to reach. They are
  // sent to the form and not to a button, which leaves it to the form to find the right one.
  for (auto cas : {std::pair{Qt::Key_Return, mrOui}, std::pair{Qt::Key_Escape, mrAnnuler}}) {
    const Qt::Key touche = cas.first;
    const std::int32_t attendu = cas.second;
    SurFicheMessageAvantAffichage = [touche](TZytMessageForm& forme) {
      QPointer<TZytMessageForm> f(&forme);
      Ensuite([f, touche] {
        if (f) QTest::keyClick(f, touche);
      });
    };
    EXPECT_EQ(AfficherMessage(true, "texte", "titre", GenreMessageConfirmation, 7), attendu);
  }
}

// Line counts for title and text, then the height of the form, the height of the panel and whether
// the scroll bar shows.
struct CasHauteur {
  const char* nom;
  int lignesTitre;
  int lignesTexte;
  bool titreA15;  // the title in a 15-pixel line, so that sums reach any value
  int client;
  int panneau;
  bool barre;
};

class KitHauteur : public KitMessages, public ::testing::WithParamInterface<CasHauteur> {};

// The lines are joined without a final break, so n gives exactly n lines and 1 gives no break.
QString Lignes(int n) {
  QStringList l;
  for (int i = 0; i < n; ++i) l << QStringLiteral("ligne");
  return l.join(QStringLiteral("\n"));
}

TEST_P(KitHauteur, HauteurEgaleTitrePlusTextePlus23SelonLesSeuils) {
  const CasHauteur& c = GetParam();
  TZytMessageJPEG& m = *ModeleFicheMessage();
  // The title label belongs to the shared model, so its font is kept here and put back at the end.
  // Otherwise the larger line would change the heights in later cases.
  const QFont avant = m.LabelTitre->font();
  // With 14-pixel lines alone the sums go from 392 to 406 and can't touch 395 or 396, on either
  // side of the limit.
  if (c.titreA15) {
    QFont f = avant;
    f.setPixelSize(13);
    m.LabelTitre->setFont(f);
  }
  auto en1252 = [](const QString& s) { return DepuisQString(s); };
  auto forme = CreerFicheMessage(en1252(Lignes(c.lignesTexte)), en1252(Lignes(c.lignesTitre)),
                                 GenreMessageInformation, BoutonOk, nullptr, 0);
  EXPECT_EQ(forme->height(), c.client);
  EXPECT_EQ(forme->width(), 500);
  EXPECT_EQ(m.PanelTitreTexteScrollbar->height(), c.panneau);
  EXPECT_EQ(!m.ScrollBarTitreEtTexte->isHidden(), c.barre);
  EXPECT_EQ(m.LabelTexte->y(), m.LabelTitre->y() + m.LabelTitre->height() + 15);
  if (c.barre) {
    // 23 is the 15 between title and text plus 8 more. The bar covers only what passes the panel's
    // 418: Total396 gives 419 and a maximum of 1, Long gives 14 + 840 + 23 = 877 and a maximum of
    // 459.
    const int H = m.LabelTitre->height() + m.LabelTexte->height() + 23;
    EXPECT_EQ(m.ScrollBarTitreEtTexte->maximum(), H - 418);
    m.ScrollBarTitreEtTexte->setValue(m.ScrollBarTitreEtTexte->maximum());
    // At the end of the bar the inner panel has moved up by the whole excess, which brings the
    // last line into view.
    EXPECT_EQ(m.PanelTitreEtTexte->y(), -m.ScrollBarTitreEtTexte->maximum());
  }
  m.LabelTitre->setFont(avant);
  forme.reset();
  m.ReprendrePanneaux();
}

// Lines are 14 pixels in the face at 12 pixels, 15 at 13: 3 x 15 + 25 x 14
// = 395 (H = 418), 4 x 15 + 24 x 14 = 396 (H = 419).
INSTANTIATE_TEST_SUITE_P(Seuils, KitHauteur,
                         ::testing::Values(CasHauteur{"Court", 1, 1, false, 155, 118, false},
                                           CasHauteur{"Moyen", 1, 10, false, 14 + 140 + 23 + 37, 14 + 140 + 23, false},
                                           CasHauteur{"Total395", 3, 25, true, 455, 418, false},
                                           CasHauteur{"Total396", 4, 24, true, 455, 418, true},
                                           CasHauteur{"Long", 1, 60, false, 455, 418, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Outside the module's life the headless routine answers: the log, the
// default button.
TEST_F(KitMessages, HorsDuModuleLaRoutineSansEcranRepond) {
  TerminerKit();
  SurFicheMessageAvantAffichage = [](TZytMessageForm&) { ADD_FAILURE() << "a form was shown"; };
  // The same arguments show a form while the module is alive. After TerminerKit they answer Yes
  // unseen, and the call on the queue gives mrAnnuler.
  EXPECT_EQ(AfficherMessage(true, "texte", "titre", GenreMessageConfirmation, BoutonOui | BoutonNon), mrOui);
  EXPECT_EQ(AfficherMessagesEnAttente(), mrAnnuler);
}

}  // namespace
