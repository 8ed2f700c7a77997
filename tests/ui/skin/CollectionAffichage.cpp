// The workspace model: names, indexes, activation with its events, the
// deferred action on the loop's clock, pictures and who frees them.
#include <gtest/gtest.h>

#include <QPainter>

#include <string>
#include <vector>

#include "support/ui/Fenetre.h"
#include "ui/skin/ActionDifferee.h"
#include "ui/kit/CouleursKit.h"
#include "ui/skin/CollectionAffichage.h"

namespace {

// A work group with two tabs of two displays each, every event recorded as
// "<event> <name> <flags>".
class Espace : public ::testing::Test {
 protected:
  std::unique_ptr<TGroupeDeTravail> groupe = std::make_unique<TGroupeDeTravail>("PRINCIPAL");
  TOnglet* plangs = nullptr;
  TOnglet* utls = nullptr;
  TAffichage* liste = nullptr;
  TAffichage* details = nullptr;
  TAffichage* util = nullptr;
  TAffichage* profils = nullptr;
  std::vector<std::string> journal;

  void SetUp() override {
    plangs = groupe->Onglets().Creer<TOnglet>("PLANGS");
    utls = groupe->Onglets().Creer<TOnglet>("UTLS");
    liste = plangs->Affichages().Creer<TAffichage>("LISTE");
    details = plangs->Affichages().Creer<TAffichage>("DETAILS");
    util = utls->Affichages().Creer<TAffichage>("LST_UTIL");
    profils = utls->Affichages().Creer<TAffichage>("LST_PRF_UTIL");
    for (TObjetAffichage* o : std::initializer_list<TObjetAffichage*>{groupe.get(), plangs, utls, liste, details, util,
                                                                       profils})
      Ecouter(*o);
    groupe->Onglets().SetCourant(plangs);
    plangs->Affichages().SetCourant(liste);
    utls->Affichages().SetCourant(util);
  }
  void Ecouter(TObjetAffichage& o) {
    o.SurDemandeActivation = [this](TObjetAffichage& e, bool v, bool&) {
      journal.push_back("demande " + e.Nom + (v ? " v" : " -"));
    };
    o.SurActivation = [this](TObjetAffichage& e, bool v, bool cible) {
      journal.push_back("active " + e.Nom + (v ? " v" : " -") + (cible ? " cible" : ""));
    };
    o.SurDesactivation = [this](TObjetAffichage& e, bool drapeau) {
      journal.push_back("desactive " + e.Nom + (drapeau ? " v" : " -"));
    };
  }
};

TEST_F(Espace, UnNomDejaPrisSansEgardALaCasseEstRefuseEtLaCollectionResteLaMeme) {
  TAffichages& affichages = plangs->Affichages();
  auto double_ = TObjetAffichage::Fabriquer<TAffichage>("liste");
  EXPECT_EQ(affichages.Ajouter(double_), -1);
  ASSERT_TRUE(double_) << "a refused element stays with the caller";
  EXPECT_EQ(double_->Collection(), nullptr);
  EXPECT_EQ(double_->Indice(), -1);
  EXPECT_EQ(affichages.Creer<TAffichage>("Details"), nullptr);
  EXPECT_EQ(affichages.Nombre(), 2);
  EXPECT_EQ(affichages.Element(0), liste);
  EXPECT_EQ(affichages.Element(1), details);
  EXPECT_EQ(affichages.ChercherParNom("details"), details);
  auto neuf = TObjetAffichage::Fabriquer<TAffichage>("AUTRE");
  TAffichage* brut = neuf.get();
  EXPECT_EQ(affichages.Ajouter(neuf), 2);
  EXPECT_FALSE(neuf);
  EXPECT_EQ(brut->Collection(), &affichages);
  EXPECT_EQ(brut->Onglet(), plangs);
  EXPECT_EQ(brut->GroupeDeTravail(), groupe.get());
}

TEST_F(Espace, HorsDesIndicesAucunElementEtLesInvisiblesNeComptentPas) {
  TAffichages& a = utls->Affichages();
  EXPECT_EQ(a.Element(-1), nullptr);
  EXPECT_EQ(a.Element(a.Nombre()), nullptr);
  // Five elements, the second and fourth hidden.
  TAffichage* c = a.Creer<TAffichage>("C");
  TAffichage* d = a.Creer<TAffichage>("D");
  TAffichage* e = a.Creer<TAffichage>("E");
  profils->Visible = false;
  d->Visible = false;
  EXPECT_EQ(a.Nombre(), 5);
  EXPECT_EQ(a.NombreVisibles(), 3);
  EXPECT_EQ(e->Indice(), 4);
  EXPECT_EQ(e->IndiceVisible(), 2);
  EXPECT_EQ(c->IndiceVisible(), 1);
  auto seul = TObjetAffichage::Fabriquer<TAffichage>("SEUL");
  EXPECT_EQ(seul->IndiceVisible(), -1);
  EXPECT_FALSE(seul->EstCourant());
}

TEST_F(Espace, UnRefusALaRacineNeChangeRienEtNAppelleAucunAutreGestionnaire) {
  bool racineDemandee = false;
  groupe->SurDemandeActivation = [&](TObjetAffichage&, bool, bool& autoriser) {
    racineDemandee = true;
    autoriser = false;
  };
  EXPECT_FALSE(profils->Activer(true, true));
  EXPECT_TRUE(racineDemandee);
  EXPECT_TRUE(journal.empty()) << journal.front();
  EXPECT_EQ(groupe->Onglets().Courant(), plangs);
  EXPECT_EQ(utls->Affichages().Courant(), util);
}

TEST_F(Espace, ActiverUnAffichageAvecSesAscendantsRendSonOngletCourant) {
  ASSERT_TRUE(profils->Activer(true, true));
  EXPECT_EQ(groupe->Onglets().OngletCourant(), utls);
  EXPECT_EQ(utls->Affichages().AffichageCourant(), profils);
  EXPECT_TRUE(profils->EstCourant());
  EXPECT_FALSE(liste->EstCourant() && plangs->EstCourant());
  // Asked root first, then applied root first: the tab that leaves is told
  // with its current display, the tab comes in with cible false, the display
  // with cible true.
  const std::vector<std::string> attendu{
      "demande PRINCIPAL v", "demande UTLS v",         "demande LST_PRF_UTIL v",
      "desactive PLANGS -",  "desactive LISTE -",      "active UTLS v",
      "desactive LST_UTIL v", "active LST_PRF_UTIL v cible"};
  EXPECT_EQ(journal, attendu);
}

TEST_F(Espace, ActiverUnOngletSansAscendantsPasseParSonAffichageCourant) {
  ASSERT_TRUE(utls->Activer(false, true));
  // The path holds the tab's current display: it is asked and made current
  // again, told that it stops being current first.
  const std::vector<std::string> attendu{"demande UTLS v",    "demande LST_UTIL v",   "desactive PLANGS v",
                                         "desactive LISTE v", "active UTLS v cible", "desactive LST_UTIL -",
                                         "active LST_UTIL v"};
  EXPECT_EQ(journal, attendu);
  EXPECT_EQ(groupe->Onglets().OngletCourant(), utls);
}

TEST_F(Espace, UnAffichageRefusantLaissePlanningsCourantSansDesactivation) {
  profils->SurDemandeActivation = [](TObjetAffichage&, bool, bool& autoriser) { autoriser = false; };
  EXPECT_FALSE(profils->Activer(true, true));
  EXPECT_EQ(groupe->Onglets().OngletCourant(), plangs);
  for (const std::string& ligne : journal) EXPECT_NE(ligne.rfind("desactive", 0), 0u) << ligne;
}

TEST_F(Espace, LesCouleursViennentDuJeuDuGroupeEtSansGroupeCellesParDefaut) {
  TJeuxCouleurs jeu;
  jeu.Couleurs = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
  groupe->DefinirJeuCouleurs(jeu);
  struct Cas {
    TObjetAffichage* objet;
    TColor active, fond, selection, bordure;
  };
  for (const Cas& c : {Cas{groupe.get(), 0x13, 0x13, 0x15, 0x10}, Cas{plangs, 0x15, 0x13, 0x15, 0x10},
                       Cas{liste, 0x13, clBtnFace, CouleurSysteme(TCouleurSysteme::Surbrillance), 0}}) {
    SCOPED_TRACE(c.objet->Nom);
    EXPECT_EQ(c.objet->CouleurActive(), c.active);
    EXPECT_EQ(c.objet->CouleurFond(), c.fond);
    EXPECT_EQ(c.objet->CouleurSelection(), c.selection);
    EXPECT_EQ(c.objet->CouleurBordure(), c.bordure);
  }
  auto seul = TObjetAffichage::Fabriquer<TOnglet>("SEUL");
  const TColor surbrillance = CouleurSysteme(TCouleurSysteme::Surbrillance);
  EXPECT_EQ(seul->CouleurActive(), 0);
  EXPECT_EQ(seul->CouleurFond(), clBtnFace);
  EXPECT_EQ(seul->CouleurSelection(), surbrillance);
  EXPECT_EQ(seul->CouleurBordure(), surbrillance);
  auto affichageSeul = TObjetAffichage::Fabriquer<TAffichage>("SEUL");
  EXPECT_EQ(affichageSeul->CouleurActive(), 0);
}

// A strip of five 4 x 4 squares, transparent but one pixel per square, each
// square's pixel of its own colour.
QImage Bande() {
  QImage bande(20, 4, QImage::Format_ARGB32);
  bande.fill(Qt::transparent);
  for (int i = 0; i < 5; ++i) bande.setPixelColor(4 * i + 1, 1, QColor(10 * i, 200, 0));
  return bande;
}

TEST_F(Espace, LImageEstLeCinquiemeCarreSurLaCouleurTransparenteEtResteEnCache) {
  const QImage bande = Bande();
  EXPECT_EQ(liste->Image(), nullptr) << "an empty strip gives no picture";
  liste->DefinirImage(&bande);
  const QImage* image = liste->Image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(4, 4));
  EXPECT_EQ(image->pixelColor(1, 1), QColor(40, 200, 0));
  EXPECT_EQ(image->pixelColor(0, 0), QColor(255, 0, 255));
  EXPECT_EQ(liste->Image(), image);
}

TEST(EspaceImages, UnAffichageNeLibereQueLImageQuIlPossede) {
  // Under the address sanitizer, freeing the group's picture with the display
  // (or the display's own one twice) fails the run.
  auto groupe = std::make_unique<TGroupeDeTravailVR>("PRINCIPAL");
  TOnglet* onglet = groupe->Onglets().Creer<TOnglet>("PLANGS");
  TAffichage* a = onglet->Affichages().Creer<TAffichageVR>("LISTE");
  TAffichage* b = onglet->Affichages().Creer<TAffichageVR>("AUTRE");
  EXPECT_TRUE(a->ImagePossedee());
  const QImage* partagee = groupe->ImageParNom("AccueilVRServeur");
  EXPECT_EQ(groupe->ImageParNom("accueilvrserveur"), partagee) << "one picture per name, case ignored";
  a->DefinirImage(partagee);
  b->DefinirImage(partagee);
  EXPECT_FALSE(a->ImagePossedee());
  EXPECT_EQ(a->ImagePng(), partagee);
  ASSERT_NE(a->Image(), nullptr);
  // The group frees its pictures, then its tabs and their displays; the
  // display that kept its own strip frees it (the leak checker would tell).
  onglet->Affichages().Creer<TAffichage>("PROPRE");
  groupe.reset();
}

// Only a collection frees its elements: a direct delete does not compile, so
// no freed element can stay listed.
static_assert(!std::is_destructible_v<TOnglet> && !std::is_destructible_v<TAffichage> &&
              !std::is_destructible_v<TAffichageVR> && std::is_destructible_v<TGroupeDeTravailVR>);

class ActionCompteur : public TActionDifferee {
 public:
  using TActionDifferee::TActionDifferee;
  std::vector<std::int64_t> instants;
  THorlogeManuelle* horloge = nullptr;

 protected:
  void Executer() override { instants.push_back(horloge->Maintenant()); }
};

class ActionDiffereeBoucle : public test_fenetre::TBoucleFixe {};

TEST_F(ActionDiffereeBoucle, UneRafaleToutesLes100msDonneUneSeuleExecution500msApresLaDerniere) {
  ActionCompteur action(500);
  action.horloge = &horloge;
  const std::int64_t debut = horloge.Maintenant();
  for (int t = 0; t <= 2000; t += 100) {
    if (t > 0) test_fenetre::AvancerEtPomper(horloge, *pont, 100);
    action.Declencher();
  }
  // Last call at 2,000 ms: nothing until 2,500.
  test_fenetre::AvancerEtPomper(horloge, *pont, 499);
  EXPECT_TRUE(action.instants.empty());
  test_fenetre::AvancerEtPomper(horloge, *pont, 1);
  ASSERT_EQ(action.instants.size(), 1u);
  EXPECT_EQ(action.instants[0] - debut, 2500);
  test_fenetre::AvancerEtPomper(horloge, *pont, 2000);
  EXPECT_EQ(action.instants.size(), 1u);
  EXPECT_FALSE(action.EnAttente());
}

}  // namespace
