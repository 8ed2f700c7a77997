// The skinned wait screens: the value rules, the throttled update whose
// last value is always shown, Escape that never ends the wait, the sizes
// and parts by option, the counted references, and the wait routines
// (shown and painted before the job, hidden and freed in every case, the
// other windows disabled until the job ends).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <stdexcept>

#include "support/ui/Fenetre.h"
#include "ui/skin/FichePatience.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/SkinData.h"

namespace {

class Patience : public test_fenetre::TBoucleFixe {
 protected:
  void SetUp() override {
    TBoucleFixe::SetUp();
    DemarrerModuleCouleurs();
  }
  void TearDown() override {
    HookSkinApplication = nullptr;
    TBoucleFixe::TearDown();
  }
};

// The value the gauge shows, back in the window's unsigned terms.
std::int64_t ValeurJauge(TSVCustomPatience& p) { return std::int64_t(p.Jauge().Value()) + 0x80000000LL; }

struct CasAvancer {
  TSVPatienceOptions options;
  std::uint32_t min, max, depart;
  std::int32_t pas;
  std::uint32_t attendu;
};

class PatienceAvancer : public Patience, public ::testing::WithParamInterface<CasAvancer> {};

TEST_P(PatienceAvancer, AvancerResteDansLesBornesEtNeDescendPasSousZero) {
  const CasAvancer c = GetParam();
  TSVCustomPatience p(nullptr, nullptr, c.options, "Calcul");
  p.SetValeurMin(c.min);
  p.SetValeurMax(c.max);
  p.SetValeur(c.depart);
  p.Avancer(c.pas);
  EXPECT_EQ(p.Valeur(), c.attendu);
  EXPECT_EQ(ValeurJauge(p), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(Cas, PatienceAvancer,
                         ::testing::Values(CasAvancer{SVPODecroissant, 0, 100, 3, 5, 0},
                                           CasAvancer{SVPODecroissant, 10, 100, 12, 5, 10},
                                           CasAvancer{0, 0, 100, 98, 5, 100},
                                           CasAvancer{0, 0, 100, 40, 5, 45},
                                           CasAvancer{SVPODecroissant, 0, 100, 50, 5, 45}));

TEST_F(Patience, LesBornesFixentLaValeurSelonLeSensEtLeTexteDitLeRestant) {
  TSVCustomPatience croissant(nullptr, nullptr, SVPOChiffreProgression | SVPOAfficherRestant, "Calcul");
  croissant.SetValeur(30);
  croissant.SetValeurMin(20);  // the value follows the minimum
  EXPECT_EQ(croissant.Valeur(), 20u);
  croissant.SetValeurMax(50);  // not the maximum
  EXPECT_EQ(croissant.Valeur(), 20u);
  EXPECT_EQ(croissant.Jauge().TexteAffiche(), "30");  // 50 - 20 remain

  TSVCustomPatience decroissant(nullptr, nullptr, SVPOChiffreProgression | SVPOAfficherRestant | SVPODecroissant,
                                "Calcul");
  decroissant.SetValeurMax(80);  // the value follows the maximum
  EXPECT_EQ(decroissant.Valeur(), 80u);
  decroissant.Avancer(30);
  EXPECT_EQ(decroissant.Jauge().TexteAffiche(), "50");  // the value itself: "remaining" ignored
  decroissant.SetValeurMin(10);
  EXPECT_EQ(decroissant.Valeur(), 50u);
}

TEST_F(Patience, SousLaLimiteDeCadenceLaDerniereValeurSAfficheToujours) {
  TSVCustomPatience p(nullptr, nullptr, SVPOActualisationSurTimer | SVPOPourcentageProgression, "Calcul");
  p.Afficher();
  // The job runs without letting the loop turn: only the clock moves.
  horloge.Avancer(300);
  p.SetValeur(10);
  EXPECT_EQ(ValeurJauge(p), 0);
  EXPECT_TRUE(p.ValeurEnAttente());
  horloge.Avancer(300);
  p.SetValeur(20);  // 600 ms after the last update: the newest value
  EXPECT_EQ(ValeurJauge(p), 20);
  EXPECT_EQ(p.Jauge().TexteAffiche(), "20%");
  horloge.Avancer(100);
  p.SetValeur(97);
  EXPECT_EQ(ValeurJauge(p), 20);
  p.Masquer();  // the job's end shows its last value
  EXPECT_EQ(ValeurJauge(p), 97);
  EXPECT_FALSE(p.ValeurEnAttente());

  // A value left waiting shows as soon as the loop is idle.
  p.Afficher();
  horloge.Avancer(600);
  p.SetValeur(98);
  horloge.Avancer(100);
  p.SetValeur(99);
  EXPECT_EQ(ValeurJauge(p), 98);
  test_fenetre::Pomper(*pont);
  EXPECT_EQ(ValeurJauge(p), 99);
  // Without the option every write shows at once.
  TSVCustomPatience direct(nullptr, nullptr, SVPOPourcentageProgression, "Calcul");
  direct.SetValeur(5);
  direct.SetValeur(6);
  EXPECT_EQ(ValeurJauge(direct), 6);
}

TEST_F(Patience, NiEchapNiLaFermetureNeMasquentLaFenetreEtEchapNInterrompQueSiElleLePropose) {
  for (TSVPatienceOptions options : {TSVPatienceOptions(SVPOInfinie), TSVPatienceOptions(SVPOInfinie | SVPOAvecInterruption)}) {
    QWidget principale;
    principale.show();
    TSVCustomPatience p(nullptr, nullptr, options, "Sauvegarde");
    p.Afficher();
    EXPECT_FALSE(principale.isEnabled());
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(p.isVisible()) << int(options);
    EXPECT_FALSE(principale.isEnabled()) << int(options);
    EXPECT_EQ(p.EstInterrompu(), bool(options & SVPOAvecInterruption));
    p.close();  // nor does a close from the desktop
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(principale.isEnabled());
    p.Masquer();
    EXPECT_TRUE(principale.isEnabled());
  }
}

TEST_F(Patience, GlisserLaFenetreLaDeplace) {
  TSVCustomPatience p(nullptr, nullptr, SVPOInfinie, "Calcul");
  p.Afficher();
  p.move(100, 100);
  // On the logo (a label: the press reaches the window).
  const QPoint prise = p.Logo().geometry().center();
  QTest::mousePress(&p, Qt::LeftButton, {}, prise);
  QMouseEvent glisse(QEvent::MouseMove, QPointF(prise + QPoint(30, 20)), QPointF(p.mapToGlobal(prise + QPoint(30, 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &glisse);
  QTest::mouseRelease(&p, Qt::LeftButton, {}, prise + QPoint(30, 20));
  EXPECT_EQ(p.pos(), QPoint(130, 120));
}

TEST_F(Patience, LeBoutonInterrompreLeveLeDrapeauSansMasquer) {
  TSVCustomPatience p(nullptr, nullptr, SVPOInfinie | SVPOAvecInterruption, "Export");
  p.Afficher();
  ASSERT_TRUE(p.BoutonInterrompre().isVisible());
  EXPECT_FALSE(p.EstInterrompu());
  QTest::mouseClick(&p.BoutonInterrompre(), Qt::LeftButton);
  EXPECT_TRUE(p.EstInterrompu());
  EXPECT_TRUE(p.isVisible());
}

// Input that arrives while a job runs on the window thread: the wait window
// gets its Escape and its button's click when the job lets the windows turn,
// while another window's click waits for the job's end.
TEST_F(Patience, PendantLeTravailEchapEtLeBoutonAtteignentLaFenetreDAttenteSeule) {
  enum Saisie { Echap, Bouton };
  struct Cas {
    const char* nom;
    bool fiche;  // the wait and trace window rather than the wait window
    TSVPatienceOptions options;
    Saisie saisie;
    bool interrompu;
  } const cas[] = {
      {"Echap interruptible", false, SVPOInfinie | SVPOAvecInterruption, Echap, true},
      {"Echap sans interruption", false, SVPOInfinie, Echap, false},
      {"bouton", false, SVPOInfinie | SVPOAvecInterruption, Bouton, true},
      {"bouton de la fiche", true, 0, Bouton, true},
  };
  auto cliquer = [](QWidget* cible) {
    const QPointF centre(cible->rect().center());
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(cible, new QMouseEvent(type, centre, cible->mapToGlobal(centre), Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                          : Qt::NoButton,
                                                         Qt::NoModifier));
  };
  for (const Cas& c : cas) {
    QWidget principale;
    principale.show();
    std::unique_ptr<TSVCustomPatience> attente;
    std::unique_ptr<TFichePatience> fiche;
    QWidget* fenetre = nullptr;
    QWidget* bouton = nullptr;
    std::function<bool()> interrompu;
    if (c.fiche) {
      fiche = CreerFichePatience(nullptr, "Export", "Export des cours", false, false, true, true);
      fiche->show();
      fenetre = fiche.get();
      bouton = fiche->BtnInterrompre;
      interrompu = [&] { return fiche->Interrompu(); };
    } else {
      attente = std::make_unique<TSVCustomPatience>(nullptr, nullptr, c.options, "Export");
      attente->Afficher();
      fenetre = attente.get();
      bouton = &attente->BoutonInterrompre();
      interrompu = [&] { return attente->EstInterrompu(); };
    }
    fenetre->activateWindow();
    // The button takes the focus it is pressed with.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre)) << c.nom;
    const std::size_t retenuesAvant = pont->EntreesRetenues();
    // The job runs: the person acts, then the job lets the windows turn.
    if (c.saisie == Echap)
      QCoreApplication::postEvent(fenetre, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    else
      cliquer(bouton);
    cliquer(&principale);
    EXPECT_FALSE(interrompu()) << c.nom;
    pont->TraiterEvenementsFenetres();
    EXPECT_EQ(interrompu(), c.interrompu) << c.nom;
    EXPECT_TRUE(fenetre->isVisible()) << c.nom;
    EXPECT_EQ(pont->EntreesRetenues(), retenuesAvant + 2) << c.nom << ": another window's input went through";
    if (attente) attente->Masquer();
    if (fiche) fiche->hide();
  }
}

TEST_F(Patience, TaillesTextesEtPartiesSelonLesOptions) {
  TSVCustomPatience defaut;
  EXPECT_EQ(defaut.Caption(), "Traitement en cours ...");
  EXPECT_EQ(defaut.Options(), SVPOInfinie);
  EXPECT_EQ(defaut.LabelAttente().text(), "Veuillez patienter");
  EXPECT_EQ(defaut.BoutonInterrompre().Caption(), "&Interrompre");
  // A short text: the minimum, client 400 x 80 inside the 8-pixel border.
  EXPECT_EQ(defaut.size(), QSize(416, 96));
  EXPECT_EQ(defaut.TailleClient(), QSize(400, 80));
  EXPECT_EQ(defaut.LabelTexte().width(), 316);

  struct Cas {
    TSVPatienceOptions options;
    bool infinie, progression, bouton, info;
  };
  for (const Cas c : {Cas{SVPOInfinie | SVPOAvecInterruption, true, false, true, false},
                      Cas{SVPOPourcentageProgression | SVPOInfoSecondaire, false, true, false, true},
                      Cas{0, false, true, false, false}}) {
    TSVCustomPatience p(nullptr, nullptr, c.options, "Calcul");
    p.Afficher();
    EXPECT_EQ(p.JaugeInfinie().isVisible(), c.infinie) << int(c.options);
    EXPECT_EQ(p.JaugeInfinie().Anime(), c.infinie) << int(c.options);
    EXPECT_EQ(p.Jauge().isVisible(), c.progression) << int(c.options);
    EXPECT_EQ(p.BoutonInterrompre().isVisible(), c.bouton) << int(c.options);
    EXPECT_EQ(p.LabelInfo().isVisible(), c.info) << int(c.options);
    // The logo a square of the client height; the column after it.
    const int ch = p.TailleClient().height();
    EXPECT_EQ(p.Logo().geometry(), QRect(8, 8, ch, ch));
    EXPECT_EQ(p.LabelTexte().pos(), QPoint(8 + ch + 4, 8));
    QWidget& jauge = c.infinie ? static_cast<QWidget&>(p.JaugeInfinie()) : p.Jauge();
    EXPECT_EQ(jauge.geometry().right(), p.width() - 8 - 1);  // stretched to the right edge
    EXPECT_EQ(jauge.height(), 16);
    if (c.bouton) EXPECT_EQ(p.BoutonInterrompre().x(), p.LabelAttente().x() + p.LabelAttente().width() + 4);
  }

  // A text of many lines: the window grows to hold it.
  String long_;
  for (int i = 0; i < 12; ++i) long_ += "Une ligne de texte assez longue pour passer a la suivante. ";
  TSVCustomPatience grand(nullptr, nullptr, SVPOInfinie, long_);
  const int h = grand.LabelTexte().height() + 16 + 4;
  const int b = grand.LabelAttente().height();
  EXPECT_GT(grand.LabelTexte().height(), 80);
  EXPECT_EQ(grand.TailleClient().height(), b + h + 4);
  EXPECT_EQ(grand.TailleClient().width(), b + h + 316 + 8);
}

TEST_F(Patience, LaFenetreSeLibereAvecSaDerniereReferenceEtPasParUneRequete) {
  QPointer<TSVCustomPatience> garde;
  {
    TRefPatience a(new TSVCustomPatience(nullptr, nullptr, SVPOInfinie, "Calcul"));
    garde = dynamic_cast<TSVCustomPatience*>(a.get());
    {
      TRefPatience b = a;
      // Asking for its skin binding or outline does not end its life.
      auto* fenetre = dynamic_cast<QWidget*>(b.get());
      EXPECT_NE(dynamic_cast<ISVSkinnable*>(fenetre), nullptr);
      EXPECT_NE(dynamic_cast<ISVArrondi*>(fenetre), nullptr);
    }
    EXPECT_FALSE(garde.isNull());
  }
  EXPECT_TRUE(garde.isNull());
}

TEST_F(Patience, LeSkinDonneLaCouleurDeFondEtLaBordure) {
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  TSVCustomPatience simple(nullptr, &skin, SVPOInfinie, "Calcul");
  EXPECT_EQ(simple.CouleurFond(), 0xCCCCCCu);  // the plain window keeps its colour
  TSVSkinPatience p(nullptr, &skin, SVPOInfinie, "Calcul");
  EXPECT_EQ(p.CouleurFond(), skin.Couleur(0));
  EXPECT_EQ(p.Arrondi().CouleurBordure().CouleurActive(), skin.Couleur(5));
  const QImage image = p.grab().toImage();
  EXPECT_EQ(image.pixel(p.width() / 2, p.height() - 12) & 0xFFFFFF, CouleurQt(skin.Couleur(0)).rgb() & 0xFFFFFF);
}

// The routines behind the hooks.
struct CasRoutine {
  const char* nom;
  std::function<void(std::function<void()>)> lancer;
};

class PatienceRoutines : public Patience, public ::testing::WithParamInterface<CasRoutine> {};

TSVSkinPatience* PatienceVisible() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<TSVSkinPatience*>(w); p && p->isVisible()) return p;
  return nullptr;
}

// Counts the paintings of the wait windows.
class TCompteurPeintures : public QObject {
 public:
  TCompteurPeintures() { qApp->installEventFilter(this); }
  ~TCompteurPeintures() override { qApp->removeEventFilter(this); }
  int peintures = 0;

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() == QEvent::Paint && dynamic_cast<TSVCustomPatience*>(objet)) ++peintures;
    return false;
  }
};

TEST_P(PatienceRoutines, FenetrePeinteAvantLeTravailPuisMasqueeEtLibereeMemeSurErreur) {
  TSVbsSkinData skin;
  skin.ChargerDefaut();
  skin.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
  int numero = 0;
  HookSkinApplication = [&](int n) {
    numero = n;
    return &skin;
  };
  QWidget principale;
  principale.show();
  TCompteurPeintures compteur;
  QPointer<TSVSkinPatience> pendant;
  int peinturesAvant = 0;
  bool principaleActive = true;
  GetParam().lancer([&] {
    pendant = PatienceVisible();
    peinturesAvant = compteur.peintures;
    principaleActive = principale.isEnabled();
  });
  ASSERT_NE(peinturesAvant, 0);
  EXPECT_EQ(numero, 1);
  EXPECT_FALSE(principaleActive);
  EXPECT_TRUE(pendant.isNull());  // freed with its last reference
  EXPECT_TRUE(principale.isEnabled());

  EXPECT_THROW(GetParam().lancer([&] {
                 pendant = PatienceVisible();
                 ASSERT_NE(pendant, nullptr);
                 EXPECT_EQ(pendant->Options(), SVPOInfinie);
                 EXPECT_EQ(pendant->SVSkinInformations().GetSVSkinData(), &skin);
                 throw std::runtime_error("panne");
               }),
               std::runtime_error);
  EXPECT_TRUE(pendant.isNull());
  EXPECT_EQ(PatienceVisible(), nullptr);
  EXPECT_TRUE(principale.isEnabled());
  EXPECT_EQ(PatienceEnCours(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, PatienceRoutines,
    ::testing::Values(CasRoutine{"PatienterSkin", [](std::function<void()> t) { PatienterSkin("Lecture", t); }},
                      CasRoutine{"AvecDonnee", [](std::function<void()> t) { PatienterSkinAvecDonnee("Lecture", t); }},
                      CasRoutine{"AvecSuivi",
                                 [](std::function<void()> t) {
                                   int donnee = 0;
                                   PatienterSkinAvecSuivi(
                                       "Lecture",
                                       [&](void* d) {
                                         EXPECT_EQ(d, &donnee);
                                         t();
                                       },
                                       &donnee);
                                 }}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Patience, AvecSuiviLeTravailAtteintSaFenetreParPatienceEnCours) {
  PatienterSkinAvecSuivi(
      "Import",
      [](void*) {
        ISVPatience* p = PatienceEnCours();
        ASSERT_NE(p, nullptr);
        p->DefinirTexte("Import des cours");
        EXPECT_EQ(PatienceVisible()->Caption(), "Import des cours");
      },
      nullptr);
  EXPECT_EQ(PatienceEnCours(), nullptr);
}

// While the job runs the loop does not turn: each report of the job shows
// a fresh frame, the endless gauge at the place of the clock.
TEST_F(Patience, ChaqueRapportDuTravailPeintUneImageNeuveDeLaJauge) {
  int peintures = 0, position = 0;
  class TCompteur : public QObject {
   public:
    int& n;
    explicit TCompteur(int& compte) : n(compte) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && dynamic_cast<TSVGaugeInfinie*>(o)) ++n;
      return false;
    }
  } compteur(peintures);
  qApp->installEventFilter(&compteur);
  PatienterSkinAvecSuivi(
      "Calcul",
      [&](void*) {
        auto* fenetre = dynamic_cast<TSVCustomPatience*>(PatienceEnCours());
        ASSERT_NE(fenetre, nullptr);
        const int avant = peintures;
        position = fenetre->JaugeInfinie().Position();
        horloge.Avancer(100);
        PatienceEnCours()->DefinirTexte("Calcul des cours");
        EXPECT_GT(peintures, avant);
        EXPECT_EQ(fenetre->JaugeInfinie().Position(), position + 10);
      },
      nullptr);
  qApp->removeEventFilter(&compteur);
}

TEST_F(Patience, MasquerPatienceGlobaleSkinSansFenetreNeFaitRien) {
  MasquerPatienceGlobaleSkin();
  auto globale = std::make_unique<TSVSkinPatience>();
  PatienceGlobale = globale.get();
  globale->Afficher();
  MasquerPatienceGlobaleSkin();
  EXPECT_FALSE(globale->isVisible());
  globale.reset();
  MasquerPatienceGlobaleSkin();
}

}  // namespace
