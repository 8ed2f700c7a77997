// The dialog box base: button kinds, captions and results, the button row
// placed from the right (touching when skinned, 2 pixels apart without a
// skin), the box's sizes for its frame, the redefined client height, and
// how the box closes (a button, Escape, the band's close button).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/ui/TexteQt.h"
#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/SkinData.h"

namespace {

TEST(BoiteDialogue, ChaqueOrdinalASaLegendeEtSonResultatEtLesBitsHautsSontIgnores) {
  struct TCas {
    int ordinal;
    String legende;
    std::int32_t resultat;
  };
  const TCas cas[] = {{0, "", 0},          {1, "&Oui", 6},      {2, "Oui pour tous", 10}, {3, "&Non", 7},
                      {4, "Non pour tous", 9}, {5, "&Annuler", 2}, {6, "&Valider", 1},        {7, "&Réessayer"_cp, 4},
                      {8, "&Fermer", 1},       {9, "&Créer"_cp, 0},    {10, "&Interrompre", 0}};
  for (const TCas& c : cas) {
    EXPECT_EQ(ResultatModal(std::uint8_t(c.ordinal)), c.resultat) << c.ordinal;
    EXPECT_EQ(LibelleBouton(c.ordinal), c.legende) << c.ordinal;
  }
  EXPECT_EQ(ResultatModal(128 + 1), 6);  // the low seven bits
  EXPECT_EQ(ResultatModal(11), 0);
  EXPECT_EQ(ResultatModal(127), 0);
}

TEST(BoiteDialogue, SansBoutonNiCadreLaZoneClienteFait300Sur100EtLaLargeurMinimale0) {
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>();
  EXPECT_EQ(boite->ClientWidth(), 300);
  EXPECT_EQ(boite->ClientHeight(), 100);
  EXPECT_EQ(boite->minimumWidth(), 0);
  EXPECT_EQ(boite->LargeurPanelBoutons(), 0);
  EXPECT_EQ(boite->PanelBoutons()->height(), 0);
  // The client panel runs from under the band to the bottom.
  const QRect client = boite->PanelClient()->geometry();
  EXPECT_EQ(client.top(), boite->PanelTitre()->height() + 4);
  EXPECT_EQ(client.height(), 100);
  EXPECT_EQ(boite->width(), 300 + 16);
}

// The buttons' captions, left to right.
std::vector<QString> Legendes(const TSVCustomBoiteDeDialogue& boite) {
  std::vector<std::pair<int, QString>> boutons;
  for (int o = 1; o < kNombreBoutonsBoite; ++o)
    if (TSVbsSkinButton* b = boite.Bouton(o)) boutons.emplace_back(b->x(), b->Caption());
  std::sort(boutons.begin(), boutons.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<QString> l;
  for (auto& [x, legende] : boutons) l.push_back(legende);
  return l;
}

// The box's buttons in the order of the focus chain.
std::vector<TSVbsSkinButton*> OrdreTabulation(const TSVCustomBoiteDeDialogue& boite) {
  std::vector<TSVbsSkinButton*> ordre;
  QWidget* premier = nullptr;
  for (int o = 1; o < kNombreBoutonsBoite && !premier; ++o) premier = boite.Bouton(o);
  for (QWidget* w = premier; w; w = w->nextInFocusChain()) {
    if (auto* b = dynamic_cast<TSVbsSkinButton*>(w)) {
      if (!ordre.empty() && b == ordre.front()) break;
      ordre.push_back(b);
    }
    if (w->nextInFocusChain() == premier) break;
  }
  return ordre;
}

TEST(BoiteDialogue, LesBoutonsSontCollesADroiteParOrdinalEtEspacesDe2PixelsSansSkin) {
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  for (TSVbsSkinData* s : {static_cast<TSVbsSkinData*>(nullptr), &skin}) {
    SCOPED_TRACE(s ? "skinned" : "plain");
    auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(
        EnsembleBoutons({SVBNo, SVBYes, SVBAucun}), QStringLiteral("Question"), {}, nullptr, s);
    EXPECT_EQ(boite->Boutons(), EnsembleBoutons({SVBYes, SVBNo}));
    EXPECT_EQ(Legendes(*boite), (std::vector<QString>{"&Oui", "&Non"}));
    TSVbsSkinButton* oui = boite->Bouton(SVBYes);
    TSVbsSkinButton* non = boite->Bouton(SVBNo);
    const int ecart = s ? 0 : 2;
    if (!s) {
      // Short captions take the chart's least width: 1 + 77 + 77, and 16 more.
      EXPECT_EQ(boite->LargeurPanelBoutons(), 155);
      EXPECT_EQ(boite->minimumWidth(), 171);
    }
    EXPECT_EQ(boite->LargeurPanelBoutons(), 1 + oui->width() + non->width() + 2 * ecart);
    EXPECT_EQ(boite->minimumWidth(), boite->LargeurPanelBoutons() + 16);
    QWidget* rangee = boite->PanelBoutons();
    EXPECT_EQ(non->x() + non->width(), rangee->width());
    EXPECT_EQ(oui->x() + oui->width() + ecart, non->x());
    EXPECT_EQ(rangee->height(), 30);
    EXPECT_EQ(rangee->y(), boite->height() - 30 - 12);
    EXPECT_EQ(OrdreTabulation(*boite), (std::vector<TSVbsSkinButton*>{oui, non}));
  }
}

TEST(BoiteDialogue, DonnerLesBoutonsDeuxFoisNeLaisseQueLeSecondJeuDansLOrdreDesOrdinaux) {
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(
      EnsembleBoutons({SVBYes, SVBNo, SVBCancel}));
  QPointer<TSVbsSkinButton> ancien = boite->Bouton(SVBYes);
  boite->SetBoutons(EnsembleBoutons({SVBInterrompre, SVBOK, SVBRetry}));
  EXPECT_TRUE(ancien.isNull());
  EXPECT_EQ(Legendes(*boite), (std::vector<QString>{"&Valider", VersQString("&Réessayer"_cp), "&Interrompre"}));
  EXPECT_EQ(boite->Bouton(SVBYes), nullptr);
  EXPECT_EQ(OrdreTabulation(*boite), (std::vector<TSVbsSkinButton*>{boite->Bouton(SVBOK), boite->Bouton(SVBRetry),
                                                                     boite->Bouton(SVBInterrompre)}));
}

TEST(BoiteDialogue, LaHauteurClienteEcriteSeRelitIdentiqueQuelsQueSoientBandeauEtBoutons) {
  struct TCas {
    const char* legende;
    TSVBDBoutons boutons;
    bool avecTitre;
  };
  const TCas cas[] = {{"Court", 0, true},
                      {"Une\nlegende\nsur trois lignes", EnsembleBoutons({SVBOK}), true},
                      {"Court", EnsembleBoutons({SVBYes, SVBNo}), false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.legende);
    auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(c.boutons, c.legende);
    boite->SetAvecTitre(c.avecTitre);
    for (int h : {40, 100, 257}) {
      boite->SetClientHeight(h);
      EXPECT_EQ(boite->ClientHeight(), h);
      EXPECT_EQ(boite->PanelClient()->height(), h);
    }
  }
  // A band that grows keeps the client height.
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(EnsembleBoutons({SVBOK}), "Court");
  boite->SetClientHeight(120);
  const int avant = boite->height();
  boite->SetCaption(QStringLiteral("Une\nlegende\nsur trois lignes"));
  EXPECT_EQ(boite->ClientHeight(), 120);
  EXPECT_GT(boite->height(), avant);
}

class TCadreEssai : public TSVFrame {
 public:
  explicit TCadreEssai(QWidget* parent) : TSVFrame(parent) { resize(250, 120); }
};

TEST(BoiteDialogue, LaBoiteSeDimensionneAuCadreQuiOccupeToutLePanneauEtPartAvecElle) {
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(
      EnsembleBoutons({SVBOK}), "Cadre", FabriqueCadre<TCadreEssai>());
  QPointer<TSVFrame> cadre = boite->Cadre();
  ASSERT_TRUE(cadre);
  EXPECT_EQ(boite->ClientWidth(), 250);
  EXPECT_EQ(boite->ClientHeight(), 120);
  EXPECT_EQ(cadre->geometry(), QRect(0, 0, 250, 120));
  EXPECT_EQ(cadre->parentWidget(), boite->PanelClient());
  // Narrower than its buttons need, the box keeps its minimum width.
  boite->SetBoutons(EnsembleBoutons({SVBYes, SVBYesToAll, SVBNo, SVBNoToAll}));
  EXPECT_GE(boite->width(), boite->minimumWidth());
  boite->DefinirCadre({});
  EXPECT_TRUE(cadre.isNull());
  EXPECT_EQ(boite->ClientHeight(), 100);
  boite->DefinirCadre(FabriqueCadre<TCadreEssai>());
  cadre = boite->Cadre();
  boite.reset();
  EXPECT_TRUE(cadre.isNull());
}

// Shows the box modally and runs the action once it is up; the box's result.
std::int32_t Montrer(TSVCustomBoiteDeDialogue& boite, const std::function<void()>& action) {
  bool fait = false;
  QTimer::singleShot(0, &boite, [&] {
    fait = true;
    // Buttons that take the focus click only in the active window.
    boite.activateWindow();
    QApplication::setActiveWindow(&boite);
    action();
  });
  // A safety: a box that does not close fails instead of hanging.
  QTimer::singleShot(5000, &boite, [&] { boite.Fermer(); });
  boite.Executer(true);
  EXPECT_TRUE(fait);
  return boite.Resultat();
}

TEST(BoiteDialogue, UnBoutonEchapEtLaFermetureDuBandeauDonnentLeurResultat) {
  const TSVBDBoutons ouiNon = EnsembleBoutons({SVBYes, SVBNo});
  struct TCas {
    const char* nom;
    TSVBDBoutons boutons;
    std::function<void(TSVCustomBoiteDeDialogue&)> action;
    std::int32_t resultat;
  };
  const auto clic = [](int ordinal) {
    return [ordinal](TSVCustomBoiteDeDialogue& b) { QTest::mouseClick(b.Bouton(ordinal), Qt::LeftButton); };
  };
  const auto echap = [](TSVCustomBoiteDeDialogue& b) { QTest::keyClick(&b, Qt::Key_Escape); };
  const auto titre = [](TSVCustomBoiteDeDialogue& b) {
    QTest::mouseClick(b.PanelTitre()->BoutonFermerControle(), Qt::LeftButton);
  };
  const TCas cas[] = {
      {"yes", ouiNon, clic(SVBYes), 6},
      {"no", ouiNon, clic(SVBNo), 7},
      {"escape", ouiNon, echap, 0},
      {"band on yes/no", ouiNon, titre, 7},
      {"band with cancel", EnsembleBoutons({SVBOK, SVBCancel}), titre, 2},
      {"band with no to all", EnsembleBoutons({SVBYes, SVBNo, SVBNoToAll}), titre, 9},
      {"band on close only", EnsembleBoutons({SVBFermer}), titre, 1},
      {"band without buttons", 0, titre, 1},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(c.boutons, c.nom);
    bool fermeParTitre = false;
    boite->OnBoutonFermerTitreClick = [&](TSVCustomBoiteDeDialogue&) { fermeParTitre = true; };
    TSVCustomBoiteDeDialogue& b = *boite;
    EXPECT_EQ(Montrer(b, [&] { c.action(b); }), c.resultat);
    EXPECT_EQ(boite->BoutonChoisi() != 0, c.resultat != 0 || fermeParTitre);
    EXPECT_FALSE(boite->isVisible());
    EXPECT_EQ(fermeParTitre, std::string(c.nom).rfind("band", 0) == 0);
  }
}

TEST(BoiteDialogue, LaRoutineDUnBoutonPasseAvantLaFermetureEtUnBoutonInactifNeFermePas) {
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(EnsembleBoutons({SVBYes, SVBNo}));
  std::vector<std::string> vus;
  boite->SetEvenementBouton(SVBYes, [&](TSVCustomBoiteDeDialogue& b) {
    vus.push_back(b.isVisible() ? "visible" : "hidden");
  });
  boite->SetBoutonActif(SVBNo, false);
  EXPECT_FALSE(boite->Bouton(SVBNo)->isEnabled());
  TSVCustomBoiteDeDialogue& b = *boite;
  EXPECT_EQ(Montrer(b,
                    [&] {
                      QTest::mouseClick(b.Bouton(SVBNo), Qt::LeftButton);
                      EXPECT_TRUE(b.isVisible());
                      QTest::mouseClick(b.Bouton(SVBYes), Qt::LeftButton);
                    }),
            6);
  EXPECT_EQ(vus, std::vector<std::string>{"visible"});
}

TEST(BoiteDialogue, GlisserLeCorpsOuLeBandeauDeplaceLaBoite) {
  auto boite = TSVCustomBoiteDeDialogue::Creer<TSVBoiteDeDialogueGenerale>(EnsembleBoutons({SVBOK}), "Titre");
  boite->move(100, 100);
  boite->show();
  for (QWidget* prise : {boite->Fond(), static_cast<QWidget*>(boite->PanelTitre())}) {
    const QPoint depart = boite->pos();
    const QPoint local(2, 2);
    QTest::mousePress(prise, Qt::LeftButton, {}, local);
    QMouseEvent deplacement(QEvent::MouseMove, QPointF(local + QPoint(30, 20)),
                            QPointF(prise->mapToGlobal(local + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(prise, &deplacement);
    QTest::mouseRelease(prise, Qt::LeftButton, {}, local + QPoint(30, 20));
    EXPECT_EQ(boite->pos(), depart + QPoint(30, 20));
  }
  boite->hide();
}

}  // namespace
