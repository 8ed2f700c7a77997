// The user groups on the screen: the administration group untouchable, a
// used group kept to the supervisor and its deletion warned in two parts,
// unchecking exclusive use taking automatic placement and room distribution
// with it, the delay typed in minutes and stored in seconds, and the
// categories following the kind switched in place; the rights boxes' check
// boxes under their headings, none over another, at any size.
#include "app/window/ecrans/CadreProfilsUtilisateurs.h"

#include <QTest>

#include "EcransEssai.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanneauxPack.h"

namespace {

using essai_administration::CodeFichier;
using P = TModeleProfilsUtilisateurs;
using namespace essai_ecrans;

// Groups: Administration (1, used), Enseignants (2, modification, used),
// Libres (4, modification, every right, unused).
class CadreGroupes : public EcransEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "groupe 4 modification Libres\n";
    EcransEssai::SetUp();
  }
  TFicheProfilsUtilisateurs& Cadre(const char* ouvreur, int largeur = 800, int hauteur = 460) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    return Montrer<TFicheProfilsUtilisateurs>(largeur, hauteur, Base(), Client());
  }
  static std::int32_t Ligne(TFicheProfilsUtilisateurs& c, const char* nom) {
    for (std::int32_t i = 0; i < c.Modele().Lignes(); ++i)
      if (c.Modele().TexteCellule(i, 0) == nom) return c.LigneGrille(i);
    return -1;
  }
  static QPoint Cellule(TFicheProfilsUtilisateurs& c, std::int32_t colonne, const char* groupe) {
    return Centre(c.Liste(), colonne, Ligne(c, groupe));
  }
  void Choisir(TFicheProfilsUtilisateurs& c, const char* groupe) {
    Clic(c.Liste(), Cellule(c, 0, groupe));
    Pomper();
  }
  const TypeGroupeUtilisateurs* Controleur(std::int32_t numero) {
    return baseControleur.TrouverGroupeUtilisateurs(numero) ? &baseControleur.GroupeCourant() : nullptr;
  }
  // The group as the controller has it, back in this server's base.
  bool Revenu(std::int32_t numero) {
    return AttendreQt([&] {
      const TypeGroupeUtilisateurs* g = Controleur(numero);
      return g && Base().TrouverGroupeUtilisateurs(numero) &&
             std::memcmp(&Base().GroupeCourant(), g, offsetof(TypeGroupeUtilisateurs, Present)) == 0;
    });
  }
};

TEST_F(CadreGroupes, LeGroupeDAdministrationMontreSesDroitsSansRienLaisserChanger) {
  auto& c = Cadre("SPR");
  Choisir(c, "Administration");
  ASSERT_TRUE(c.PanelDetailsAutorisations->isVisible());
  TSVSkinGroupBox* boite = c.BoiteVisible();
  ASSERT_NE(boite, nullptr);
  const auto cases = Enfants<TSVSkinCheckBox>(*boite);
  ASSERT_FALSE(cases.empty());
  for (TSVSkinCheckBox* cb : cases) EXPECT_FALSE(cb->isEnabled()) << cb->objectName().toStdString();
  // Name, kind and existence: one refusal each, no entry opened.
  const String refus = TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeAministrateur");
  bool entree = false;
  for (std::int32_t colonne : {0, 1}) {
    QMetaObject::invokeMethod(qApp, [&] {
      entree |= ChampSaisieExiste();
      if (ChampSaisieExiste()) TerminerSaisieEnCours(true);
    }, Qt::QueuedConnection);
    DoubleClic(c.Liste(), Cellule(c, colonne, "Administration"));
    Pomper();
  }
  const QPoint p = Cellule(c, 0, "Administration");
  Appui(c.Liste(), p);
  test_fenetre::Tourner(std::chrono::milliseconds(500));
  Relache(c.Liste(), QPoint(p.x(), 2000));
  Pomper();
  EXPECT_FALSE(entree);
  EXPECT_EQ(boites, (std::vector<String>{refus, refus, refus}));
  EXPECT_NE(Controleur(1), nullptr);
}

TEST_F(CadreGroupes, UnGroupeUtiliseNeChangeQuePourLeSuperviseurEtSaSuppressionAvertitEnDeuxParties) {
  {
    auto& c = Cadre("ADM");
    Choisir(c, "Enseignants");
    for (TSVSkinCheckBox* cb : Enfants<TSVSkinCheckBox>(*c.BoiteVisible())) EXPECT_FALSE(cb->isEnabled());
    DoubleClic(c.Liste(), Cellule(c, 0, "Enseignants"));
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0], TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeUtilise"));
  }
  boites.clear();
  auto& c = Cadre("SPR");
  Choisir(c, "Enseignants");
  EXPECT_TRUE(c.CaseACocher(false, 0, "SBActiverUsageExclusif1")->isEnabled());
  reponse = mrNon;
  const QPoint p = Cellule(c, 0, "Enseignants");
  Appui(c.Liste(), p);
  test_fenetre::Tourner(std::chrono::milliseconds(500));
  Relache(c.Liste(), QPoint(p.x(), 2000));
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], TraduireCle("ListeProfilsUtilisateursConfirmerSuppression2") + " 'Enseignants'.\r\n" +
                           TraduireCle("ListeProfilsUtilisateursConfirmerSuppression3"));
  Pomper();
  EXPECT_NE(Controleur(2), nullptr);
}

TEST_F(CadreGroupes, DecocherLUsageExclusifDecocheEtGriseLePlacementEtLaRepartition) {
  auto& c = Cadre("SPR");
  Choisir(c, "Libres");
  TSVSkinCheckBox* exclusif = c.CaseACocher(false, 0, "SBActiverUsageExclusif1");
  TSVSkinCheckBox* placement = c.CaseACocher(false, 0, "SBPlacementAutomatique1");
  TSVSkinCheckBox* salles = c.CaseACocher(false, 0, "SBRepartirSalles1");
  ASSERT_TRUE(exclusif && placement && salles);
  ASSERT_EQ(c.BoiteVisible(), exclusif->parentWidget());
  ASSERT_TRUE(exclusif->Checked() && placement->Checked() && salles->Checked());
  EXPECT_TRUE(placement->isEnabled());
  QTest::mouseClick(exclusif, Qt::LeftButton, {}, QPoint(6, exclusif->height() / 2));
  ASSERT_TRUE(Revenu(4));
  c.Actualiser();
  EXPECT_FALSE(exclusif->Checked());
  for (TSVSkinCheckBox* cb : {placement, salles}) {
    EXPECT_FALSE(cb->Checked()) << cb->objectName().toStdString();
    EXPECT_FALSE(cb->isEnabled()) << cb->objectName().toStdString();
  }
}

TEST_F(CadreGroupes, VingtMinutesTapeesPartentEn1200SecondesEtSeRelisent20) {
  auto& c = Cadre("SPR");
  Choisir(c, "Libres");
  if (!c.CBDeconnexionAutomatique->Checked()) {
    QTest::mouseClick(c.CBDeconnexionAutomatique, Qt::LeftButton, {}, QPoint(6, 8));
    ASSERT_TRUE(AttendreQt([&] { return Controleur(4)->DeconnexionAutomatique == 1; }));
    ASSERT_TRUE(Revenu(4));
    c.Actualiser();
  }
  ASSERT_TRUE(c.EditDelaiDeconnexion->isEnabled());
  TaperEnsuite(QStringLiteral("20"));
  QTest::mouseClick(c.EditDelaiDeconnexion, Qt::LeftButton);
  ASSERT_TRUE(AttendreQt([&] { return Controleur(4)->DelaiDeconnexion == 1200; }));
  ASSERT_TRUE(Revenu(4));
  c.Actualiser();
  EXPECT_EQ(c.EditDelaiDeconnexion->Caption(), QStringLiteral("20"));
}

TEST_F(CadreGroupes, BasculerLeGenreFaitPasserLesCategoriesDeSeptACinqEtRetourSurLaPremiere) {
  auto& c = Cadre("SPR");
  Choisir(c, "Libres");
  TZytStringList& categories = c.ListeCategorie->Liste();
  // The fourth category shown before the switch.
  Clic(categories, Centre(categories, 0, 4));
  EXPECT_EQ(c.Modele().CategorieCourante(), 3);
  reponse = mrOui;
  for (const auto& [genre, lignes, premiere] :
       {std::tuple{GU_Consultation, 5, 1}, std::tuple{GU_Modification, 7, 0}}) {
    SCOPED_TRACE(lignes);
    DoubleClic(c.Liste(), Cellule(c, 1, "Libres"));
    ASSERT_TRUE(AttendreQt([&, g = genre] { return Controleur(4)->Genre == g; }));
    ASSERT_TRUE(Revenu(4));
    c.Actualiser();
    EXPECT_EQ(categories.RowCount() - categories.FixedRows(), lignes);
    EXPECT_EQ(c.Modele().CategorieCourante(), premiere);
    ASSERT_EQ(categories.NombreLignesSelectionnees(), 1);
    EXPECT_EQ(categories.LigneSelectionnee(1), 1);
    EXPECT_NE(c.BoiteVisible(), nullptr);
  }
}

TEST_F(CadreGroupes, LesCasesDesDroitsTiennentSousLeursIntertitresSansSeChevaucher) {
  // A heading and the first check box of its part.
  const std::pair<const char*, const char*> intertitres[] = {
      {"LabelDiplomes", "SBCreerDiplome1"},          {"LabelTDEtOptions", "SBCreerTD1"},
      {"LabelEtudiants", "SBCreerEleve1"},           {"LabelGestionSalles", "SBReserversalleModif1"},
      {"LabelGestionSalles2", "SBRechercheSalleModif1"},
  };
  // The usual size, and one too low for a column of the students' rights.
  for (const QSize taille : {QSize(800, 460), QSize(700, 300)}) {
    SCOPED_TRACE(taille.height());
    auto& c = Cadre("SPR", taille.width(), taille.height());
    std::map<QString, QRect> places;
    for (TSVSkinGroupBox* boite : Enfants<TSVSkinGroupBox>(*c.PanelDetailsAutorisations)) {
      if (boite == c.GBDeconnexionAutomatique) continue;
      SCOPED_TRACE(boite->objectName().toStdString());
      std::vector<QWidget*> contenu;
      for (QWidget* w : boite->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<TSVSkinCheckBox*>(w) || dynamic_cast<QLabel*>(w)) contenu.push_back(w);
      ASSERT_FALSE(contenu.empty());
      for (std::size_t i = 0; i < contenu.size(); ++i) {
        const QRect r = contenu[i]->geometry();
        places[contenu[i]->objectName()] = r;
        EXPECT_FALSE(r.isEmpty()) << contenu[i]->objectName().toStdString();
        // Under the box's caption, inside its frame.
        EXPECT_TRUE(boite->rect().adjusted(0, 18, 0, 0).contains(r)) << contenu[i]->objectName().toStdString();
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_FALSE(r.intersects(contenu[j]->geometry()))
              << contenu[i]->objectName().toStdString() << " / " << contenu[j]->objectName().toStdString();
      }
    }
    for (const auto& [titre, premiere] : intertitres) {
      SCOPED_TRACE(titre);
      ASSERT_TRUE(places.count(titre) && places.count(premiere));
      EXPECT_EQ(places[premiere].left(), places[titre].left());
      EXPECT_GT(places[premiere].top(), places[titre].top());
      EXPECT_LE(places[premiere].top() - places[titre].bottom(), 10);
    }
    // The notes close their boxes, under every check box.
    EXPECT_GE(places["LabelSalleModif"].top(), places["SBRechercheSalleCoursModif1"].bottom());
    EXPECT_GE(places["LabelCoursModif"].top(), places["SBGestionSalleCoursModif1"].bottom());
  }
}

// At the size the main window gives its frames, every category's name fits
// its column, the column fits the list, and every right's caption shows
// whole: on one line when it fits its column, else wrapped in a check box
// high enough for it.
TEST_F(CadreGroupes, ChaqueCategorieEtChaqueDroitSeLisentEnEntier) {
  auto& c = Cadre("SPR", 798, 465);
  TZytStringList& categories = c.ListeCategorie->Liste();
  const QFontMetrics mesure(categories.font());
  const int colonne = categories.LargeurColonneParNom("0");
  for (const auto* liste : {&P::kCategoriesModification, &P::kCategoriesConsultation})
    for (const P::TCategorie& categorie : *liste) {
      const QString texte = VersQString(P::TexteCategorie(categorie));
      // The cell writes its text 1 pixel in, and keeps 1 at the right.
      EXPECT_LE(mesure.horizontalAdvance(texte) + 2, colonne) << texte.toStdString();
    }
  EXPECT_LE(c.ListeCategorie->LargeurNecessaire(), c.ListeCategorie->width());
  for (TSVSkinGroupBox* boite : Enfants<TSVSkinGroupBox>(*c.PanelDetailsAutorisations)) {
    if (boite == c.GBDeconnexionAutomatique) continue;
    for (TSVSkinCheckBox* cb : Enfants<TSVSkinCheckBox>(*boite)) {
      SCOPED_TRACE(cb->objectName().toStdString());
      if (cb->WordWrap())
        EXPECT_GE(cb->height(), cb->HauteurEnveloppee(cb->width()));
      else
        EXPECT_LE(cb->LargeurSurUneLigne(), cb->width());
    }
  }
}

}  // namespace
