// The main window in-process on the offscreen platform, over the main
// window's object with no controller reachable (the road searches): its
// layout and menus with their French captions, its four tabs and their
// guards, its title, the deferred refresh and the lock after inactivity on
// the loop's fixed clock.
#include "app/window/FenetrePrincipale.h"

#include <gtest/gtest.h>

#include "app/ApplicationServeur.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/BasesRecentes.h"
#include "app/window/EcransAffichages.h"
#include "app/window/ecrans/GalerieAdministration.h"
#include "app/window/FicheParametresServeur.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/SaisiesPack.h"
#include "kernel/system/Registre.h"
#include "planning/base/IdentiteProduit.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/PontBoucleQt.h"
#include "platform/ui/TexteQt.h"
#include "support/DossierTemporaire.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/ControleOngletsEtAffichages.h"
#include "ui/skin/Menus.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/SkinsApplication.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"
#include "ui/skin/BoiteDialogue.h"

namespace {

class FenetrePrincipaleEssai : public test_fenetre::TBoucleFixe {
 protected:
  void SetUp() override {
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    ASSERT_TRUE(francais);
    TBoucleFixe::SetUp();
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
    DefinirJournalUi([this](const String& ligne) { journalUi.push_back(ligne); });
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
      boites.push_back(texte);
      return mrOk;
    };
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    String erreur;
    ASSERT_TRUE(LireUtilisateurs("groupe 1 administration Administration\n"
                                 "utilisateur 3 ADM admin - 1 Administrateur\n",
                                 *BaseUtilisateursProcessus(), erreur))
        << erreur;
    // The program's application, as the window's refresh reads it.
    DefinirClasseApplication(&CreerApplicationServeur);
    InstanceApplication();
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [](const String&) {};
    fenetre = std::make_unique<TFenetrePrincipale>(boucle, *application);
  }
  void TearDown() override {
    fenetre.reset();
    application.reset();
    HookAfficherMessage = nullptr;
    HookSaisieEnCours = nullptr;
    TInstanceApplicationSorvane::Finaliser();
    DefinirJournalUi(nullptr);
    DefinirTraducteurUi(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
    TBoucleFixe::TearDown();
  }
  void Pomper(std::int64_t ms) {
    for (; ms > 0; ms -= 100) test_fenetre::AvancerEtPomper(horloge, *pont, std::min<std::int64_t>(ms, 100));
  }
  TOnglet* Onglet(const char* nom) { return fenetre->GroupeDeTravail().Onglets().OngletParNom(nom); }
  TGraphicTab* Tab(const char* nom) { return fenetre->ControleOnglets().OngletDe(Onglet(nom)); }
  static void Cliquer(QWidget& w) {
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(5, 5));
  }

  TRegistreTemporaire registre;
  std::unique_ptr<TFormServeurPrincipalNouveau> application;
  std::unique_ptr<TFenetrePrincipale> fenetre;
  std::vector<String> journalUi, boites;
};

TEST_F(FenetrePrincipaleEssai, ClientDe814Sur680MenusDansLOrdreEtChaqueLibelleTraduit) {
  fenetre->show();
  fenetre->Actualiser(true);
  QWidget* client = fenetre->Composant("Client");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->size(), QSize(814, 680));
  // The File menu's items in order, by their component names.
  QMenu* fichier = fenetre->Action("FileMenu")->menu();
  ASSERT_NE(fichier, nullptr);
  std::vector<std::string> noms;
  for (QAction* a : fichier->actions()) noms.push_back(a->menu() ? a->menu()->objectName().toStdString()
                                                                : a->objectName().toStdString());
  const std::vector<std::string> attendu{
      "CmdDupliquerPlanning", "CmdCreerRaccourci", "CmdOuvrirPlanning", "N1", "CmdChargerBase", "RechargerBase",
      "CmdRecupererBase", "CmdNouvelleBase", "Trait1Fichier", "CmdEnregistrer", "CmdEnregistrerSous",
      "CmdCreerCopieBase", "CmdArchiverCompacter", "N2", "ExportAutoQuellar", "N3", "CmdEnregistrerLeService",
      "CmdDesEnregistrerLeService", "CmdDesEnregistrerLesServices", "Trait4Fichier", "CmdActiverRechercheControleur",
      "", "Trait6Fichier", "CmdQuitter"};
  EXPECT_EQ(noms, attendu);
  struct Cas {
    const char* composant;
    const char* texte;
  };
  for (const Cas& c : {Cas{"CmdNouvelleBase", "Nouvelle base..."}, Cas{"CmdQuitter", "Quitter"},
                       Cas{"Apropos1", "\xC0 propos..."}}) {
    SCOPED_TRACE(c.composant);
    EXPECT_EQ(DepuisQString(fenetre->Action(c.composant)->text()), c.texte);
  }
  // Every key the window uses has its French text: nothing was logged missing.
  for (const String& ligne : journalUi) ADD_FAILURE() << Cp1252VersUtf8(ligne);
  // The tabs in order, the connection tab current with its display shown.
  const TOnglets& onglets = fenetre->GroupeDeTravail().Onglets();
  ASSERT_EQ(onglets.Nombre(), 4);
  EXPECT_EQ(onglets.Element(0)->Nom, "PLANGS");
  EXPECT_EQ(onglets.Element(3)->Nom, "PRM_SECR");
  EXPECT_EQ(Onglet("UTLS")->Affichages().Nombre(), 3);
  EXPECT_EQ(onglets.Courant()->Nom, "PRM_CNX");
  ASSERT_NE(fenetre->FrameAffichee(), nullptr);
  EXPECT_EQ(fenetre->FrameAffichee()->objectName(), "PRM_CNX/LISTE");
  EXPECT_EQ(fenetre->FrameAffichee()->parentWidget(), fenetre->Conteneur());
}

// A person reads the menus: the bar's captions and those of a drop-down
// stand out from what lies behind them (they were white on white), and the
// button of the title panel is one picture wide, clear of the buttons beside
// it (its picture of four faces once covered the first button).
TEST_F(FenetrePrincipaleEssai, LesLibellesDesMenusSeLisentEtLeBoutonFicheNeCouvreRien) {
  fenetre->show();
  fenetre->Actualiser(true);
  // Pixels much darker than the lightest of the region: captions drawn.
  auto sombres = [](const QImage& image, QRect zone) {
    int clair = 0, n = 0;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
      for (int x = zone.left(); x <= zone.right(); ++x) clair = std::max(clair, qGray(image.pixel(x, y)));
    for (int y = zone.top(); y <= zone.bottom(); ++y)
      for (int x = zone.left(); x <= zone.right(); ++x) n += qGray(image.pixel(x, y)) < clair - 120;
    return n;
  };
  QMenuBar& barre = fenetre->MenuServeur();
  QAction* fichierAction = fenetre->Action("FileMenu");
  const QImage imageBarre = barre.grab().toImage();
  EXPECT_GT(sombres(imageBarre, barre.actionGeometry(fichierAction)), 20) << "the bar's File caption";
  QMenu* fichier = fichierAction->menu();
  fichier->popup(barre.mapToGlobal(QPoint(0, barre.height())));
  const QImage imageMenu = fichier->grab().toImage();
  const QRect quitter = fichier->actionGeometry(fenetre->Action("CmdQuitter"));
  fichier->hide();
  // The caption's start, past the side bar, where the background is at its lightest.
  EXPECT_GT(sombres(imageMenu, quitter.adjusted(30, 0, -quitter.width() * 3 / 4, 0)), 20) << "the Quit caption";

  QWidget* fiche = fenetre->Composant("BtnMFiche");
  ASSERT_NE(fiche, nullptr);
  const QRect g = fiche->geometry();
  EXPECT_LE(g.width(), g.height() + 2);
  for (const char* voisin : {"BtnOuvrirPlanning", "BtnDupliquerPlanning"})
    EXPECT_FALSE(g.intersects(fenetre->Composant(voisin)->geometry())) << voisin;
}

// The displays' frames take the application's skin data 0 from the
// container they are put in, so they draw in the window's colour set.
TEST_F(FenetrePrincipaleEssai, LeCadreDUnAffichagePrendLeSkinDeLaFenetre) {
  TSVbsSkinData principal, dialogues;
  for (TSVbsSkinData* s : {&principal, &dialogues}) s->ChargerDefaut();
  principal.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuSkinServeur]);
  HookSkinApplication = [&](int numero) { return numero == 0 ? &principal : &dialogues; };
  const TFabriqueEcranAffichage avant = FabriqueEcranAffichage("PRM_SECR", "LISTE");
  EnregistrerEcranAffichage("PRM_SECR", "LISTE",
                            [](QWidget* parent, TFormServeurPrincipalNouveau&) -> QWidget* { return new TSVSkinFrame(parent); });
  TFenetrePrincipale skinnee(boucle, *application);
  HookSkinApplication = nullptr;
  skinnee.AfficherAffichage("PRM_SECR", "LISTE", true);
  auto* cadre = dynamic_cast<TSVSkinFrame*>(skinnee.FrameAffichee());
  EnregistrerEcranAffichage("PRM_SECR", "LISTE", avant);
  ASSERT_NE(cadre, nullptr);
  EXPECT_EQ(cadre->SVSkinInformations().GetSVSkinData(), &principal);
  // The connection tab's title band too, once drawn.
  skinnee.AfficherAffichage("PRM_CNX", "LISTE", true);
  ASSERT_NE(skinnee.FrameAffichee(), nullptr);
  skinnee.grab();
  auto* bande = dynamic_cast<TSVSkinPanelTitre*>(skinnee.FrameAffichee()->findChild<QWidget*>("PanelTitreListe"));
  ASSERT_NE(bande, nullptr);
  EXPECT_EQ(bande->SVSkinInformations().GetSVSkinData(), &principal);
}

// The title panel is drawn in the main skin (its inside in the skin's colour
// 0), its separator and the ground around it in the panels' colour (the
// set's fourth): no grey band between the green panels.
TEST_F(FenetrePrincipaleEssai, LePanneauDuTitreEtSonSeparateurSontAuxCouleursDuSkinPrincipal) {
  fenetre.reset();
  TSkinsApplication skins(kJeuSkinServeur);
  DefinirSkinsApplication(&skins);
  fenetre = std::make_unique<TFenetrePrincipale>(boucle, *application);
  fenetre->show();
  fenetre->Actualiser(true);
  const TColor c3 = JeuxCouleursPredefinis()[kJeuSkinServeur].Couleurs[3];
  auto* titre = fenetre->findChild<QWidget*>("PanelTitre");
  ASSERT_NE(titre, nullptr);
  QWidget* separateur = fenetre->Composant("PanelSeparateur");
  QWidget* client = fenetre->Composant("Client");
  const QImage vue = client->grab().toImage();
  auto couleur = [&](QPoint p) { return CouleurEcran(vue.pixelColor(p)); };
  EXPECT_EQ(couleur(titre->mapTo(client, QPoint(300, 62))), skins.DonneesSkin(0)->Couleur(0));
  EXPECT_EQ(couleur(separateur->mapTo(client, QPoint(separateur->width() / 2, 0))), c3);
  EXPECT_EQ(couleur(QPoint(2, titre->y() + titre->height() / 2)), c3);
  fenetre.reset();
  DefinirSkinsApplication(nullptr);
}

// The gallery shows the administration frames at the size the display area
// gives them here.
TEST_F(FenetrePrincipaleEssai, LaZoneDesAffichagesALaTailleQueLaGalerieDonneAuxCadres) {
  fenetre->show();
  EXPECT_EQ(fenetre->Conteneur()->size(), QSize(kLargeurAffichage, kHauteurAffichage));
}

TEST_F(FenetrePrincipaleEssai, SansControleurSeulLOngletDeConnexionSOuvre) {
  fenetre->show();
  fenetre->Actualiser(true);
  // Outside the states 7 to 22 the administration tabs are disabled.
  EXPECT_FALSE(Onglet("UTLS")->Actif);
  EXPECT_FALSE(Tab("UTLS")->isEnabled());
  // Even enabled, the controller's link is down: only the connection tab.
  Onglet("UTLS")->Actif = true;
  fenetre->ControleOnglets().AfficherOnglets(&fenetre->GroupeDeTravail().Onglets());
  Cliquer(*Tab("UTLS"));
  EXPECT_EQ(fenetre->GroupeDeTravail().Onglets().Courant()->Nom, "PRM_CNX");
}

TEST_F(FenetrePrincipaleEssai, UneSaisieEnCoursRefuseLeChangementDOngletEtLesCommandes) {
  fenetre->show();
  Onglet("PLANGS")->Actif = true;
  fenetre->ControleOnglets().AfficherOnglets(&fenetre->GroupeDeTravail().Onglets());
  bool enCours = true;
  HookSaisieEnCours = [&] { return enCours; };
  EXPECT_FALSE(fenetre->AfficherAffichage("PLANGS", "LISTE", false));
  EXPECT_EQ(fenetre->GroupeDeTravail().Onglets().Courant()->Nom, "PRM_CNX");
  // A command ends the entry and does nothing more.
  EXPECT_FALSE(fenetre->ExecuterCommande(TCommandeBase::Quitter));
  EXPECT_FALSE(boucle.Termine());
  EXPECT_TRUE(boites.empty());
}

TEST_F(FenetrePrincipaleEssai, LeTitreSeulPuisAvecLeCodeEtLeTexteConnecte) {
  const String seul = TitreFenetre("");
  EXPECT_EQ(DepuisQString(fenetre->windowTitle()), seul);
  ASSERT_TRUE(BaseUtilisateursProcessus()->ChercherUtilisateurParCode("ADM"));
  application->Administrateur().AdministrateurConnecte = BaseUtilisateursProcessus()->UtilisateurCourant().Numero;
  fenetre->MAJBarreTitre();
  EXPECT_EQ(DepuisQString(fenetre->windowTitle()), seul + " - ADM " + TraduireCle("EslPrincipalConnecte"));
}

// A display shown in the unlocked window makes the administrator the window
// knows the users table's current record, where its screen reads the user
// who opens it; with none known, the record stays where it was.
TEST_F(FenetrePrincipaleEssai, UnAffichageMontreOuvreSonEcranAuNomDeLAdministrateurConnu) {
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  TypeUtilisateur autre;
  InitialiserUtilisateur(autre);
  autre.Numero = 4;
  autre.Code = "MOD";
  ASSERT_TRUE(base.InsererUtilisateur(autre, String()));
  ASSERT_TRUE(base.ChercherUtilisateurParCode("ADM"));
  const std::int32_t adm = base.UtilisateurCourant().Numero;
  fenetre->show();
  for (const auto& [administrateur, attendu] : {std::pair<std::int32_t, const char*>{adm, "ADM"}, {0, "MOD"}}) {
    SCOPED_TRACE(attendu);
    application->Administrateur().AdministrateurConnecte = administrateur;
    ASSERT_TRUE(base.ChercherUtilisateurParCode("MOD"));
    EXPECT_TRUE(fenetre->AfficherAffichage("PRM_CNX", "LISTE", true));
    EXPECT_EQ(String(base.UtilisateurCourant().Code.Chaine()), attendu);
  }
}

TEST_F(FenetrePrincipaleEssai, UneRafaleDeDemandesDifferesDonneUneSeuleActualisation) {
  const int avant = fenetre->Actualisations();
  for (int i = 0; i < 1000; ++i) fenetre->Actualiser(false);
  Pomper(400);
  EXPECT_EQ(fenetre->Actualisations(), avant);
  Pomper(100);
  EXPECT_EQ(fenetre->Actualisations(), avant + 1);
  Pomper(1000);
  EXPECT_EQ(fenetre->Actualisations(), avant + 1);
}

TEST_F(FenetrePrincipaleEssai, TroisMinutesSansActiviteVerrouillentFermentLesAutresFenetresEtMontrentLImage) {
  fenetre->show();
  QWidget autre;
  autre.setWindowTitle("Choix");
  autre.show();
  ASSERT_TRUE(fenetre->VerrouillageAuto());
  Pomper(179000);
  EXPECT_FALSE(fenetre->Verrouille());
  // A key anywhere in the program starts the delay again.
  QTest::keyClick(&autre, Qt::Key_A);
  Pomper(179000);
  EXPECT_FALSE(fenetre->Verrouille());
  Pomper(1000);
  EXPECT_TRUE(fenetre->Verrouille());
  EXPECT_FALSE(autre.isVisible());
  EXPECT_TRUE(fenetre->ImageVerrou()->isVisible());
  EXPECT_EQ(fenetre->FrameAffichee(), nullptr);
  // Locked, a display of the users' tab asks the login first: nobody can be
  // asked here, so it stays closed.
  Onglet("UTLS")->Actif = true;
  EXPECT_FALSE(fenetre->AfficherAffichage("UTLS", "LST_UTIL", false));
  EXPECT_EQ(fenetre->GroupeDeTravail().Onglets().Courant()->Nom, "PRM_CNX");
  EXPECT_EQ(fenetre->FrameAffichee(), nullptr);
  // The connection tab needs no login.
  EXPECT_TRUE(fenetre->AfficherAffichage("PRM_CNX", "LISTE", true));
  ASSERT_NE(fenetre->FrameAffichee(), nullptr);
  EXPECT_FALSE(fenetre->ImageVerrou()->isVisible());
}

TEST_F(FenetrePrincipaleEssai, SansVerrouillageAutomatiqueRienNeSeVerrouille) {
  fenetre->Action("CmdActiverDesactiverVerrouillageAuto")->trigger();
  EXPECT_FALSE(fenetre->VerrouillageAuto());
  EXPECT_EQ(fenetre->Action("CmdActiverDesactiverVerrouillageAuto")->text(),
            TexteCle(String("EslPrincipalActiverVerrouillageAuto")));
  Pomper(400000);
  EXPECT_FALSE(fenetre->Verrouille());
  fenetre->CliquerVerrou();
  EXPECT_TRUE(fenetre->Verrouille());
}

// A screen registered for a display is made when the display is shown and
// freed when another is.
class EcranEssai : public QWidget, public IEcranAffichage {
 public:
  explicit EcranEssai(QWidget* parent, int& vivants, int& actualisations)
      : QWidget(parent), vivants_(vivants), actualisations_(actualisations) {
    ++vivants_;
  }
  ~EcranEssai() override { --vivants_; }
  void ActualiserEcran() override { ++actualisations_; }

 private:
  int& vivants_;
  int& actualisations_;
};

TEST_F(FenetrePrincipaleEssai, LEcranDUnAffichageEstCreeQuandIlEstMontreEtLibereQuandUnAutreLEst) {
  int vivants = 0, actualisations = 0;
  EnregistrerEcranAffichage("PRM_SECR", "RECAPITULATIF", [&](QWidget* parent, TFormServeurPrincipalNouveau&) {
    return new EcranEssai(parent, vivants, actualisations);
  });
  Onglet("PRM_SECR")->Actif = true;
  ASSERT_TRUE(fenetre->AfficherAffichage("PRM_SECR", "RECAPITULATIF", false));
  EXPECT_EQ(vivants, 1);
  EXPECT_EQ(actualisations, 1);
  EXPECT_EQ(fenetre->FrameAffichee()->size(), fenetre->Conteneur()->size());
  EXPECT_TRUE(fenetre->ActualiserFicheAdministration());
  EXPECT_EQ(actualisations, 2);
  ASSERT_TRUE(fenetre->AfficherAffichage("PRM_CNX", "LISTE", false));
  EXPECT_EQ(vivants, 0);
  EnregistrerEcranAffichage("PRM_SECR", "RECAPITULATIF", nullptr);
}

}  // namespace

namespace {

TEST_F(FenetrePrincipaleEssai, LeMenuRouvrirMontreLesBasesMemoriseesPuisLeParametrage) {
  InitialiserRegistreSession(&InitialiserIdentiteProduit, 10);
  TDossierTemporaire dossier;
  DefinirNombreBasesMemorisees(12);
  std::vector<String> chemins;
  for (int n = 1; n <= 12; ++n) {
    chemins.push_back(dossier.Chemin() + "/b" + IntToStr(n) + ".SMP");
    std::ofstream(chemins.back()) << "x";
    EcrireValeurSession("Base " + IntToStr(n), chemins.back());
  }
  // The second one is gone: it leaves the menu, the others move up.
  std::filesystem::remove(chemins[1]);
  QMenu* rouvrir = fenetre->Action("RechargerBase")->menu();
  ASSERT_NE(rouvrir, nullptr);
  QMetaObject::invokeMethod(rouvrir, "aboutToShow");
  std::vector<std::string> legendes;
  for (QAction* a : rouvrir->actions()) legendes.push_back(a->isSeparator() ? "-" : DepuisQString(a->text()));
  ASSERT_EQ(legendes.size(), 13u);
  EXPECT_EQ(legendes[0], " 1:  " + chemins[0]);
  EXPECT_EQ(legendes[1], " 2:  " + chemins[2]);
  EXPECT_EQ(legendes[9], "10:  " + chemins[10]);
  EXPECT_EQ(legendes[11], "-");
  EXPECT_EQ(legendes[12], TraduireCle("ReouvertureBasesParametrage") + "...");
  ViderEntreesMenuBases();
}

}  // namespace

namespace {

// Runs the action from Qt's loop once the current handler has returned (in
// the in-place entry's own loop).
void Ensuite(std::function<void()> action) {
  QMetaObject::invokeMethod(qApp, [action] { action(); }, Qt::QueuedConnection);
}
void Taper(QLineEdit& w, const QString& texte) {
  w.selectAll();
  for (QChar c : texte) {
    QKeyEvent e(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&w, &e);
  }
  QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(&w, &entree);
}

class ConnexionEssai : public FenetrePrincipaleEssai {
 protected:
  void SetUp() override {
    FenetrePrincipaleEssai::SetUp();
    DemarrerKit();
    fenetre->show();
    fenetre->AfficherAffichage("PRM_CNX", "LISTE", true);
    ecran = dynamic_cast<TFicheParametresServeur*>(fenetre->FrameAffichee());
    ASSERT_NE(ecran, nullptr);
  }
  void TearDown() override {
    TerminerKit();
    FenetrePrincipaleEssai::TearDown();
  }
  TFicheParametresServeur* ecran = nullptr;
};

TEST_F(ConnexionEssai, SansLienLeChoixDuModeOuvreSesChampsEtLeBoutonConnecte) {
  EXPECT_EQ(DepuisQString(ecran->LabelTitre().text()), String(TexteEtatConnexion(application->Etat())));
  EXPECT_EQ(ecran->BtnConnecter().Caption(), TexteCle(String("EcrParametresServeurSeConnecter")));
  EXPECT_TRUE(ecran->BtnDefaut().isEnabled());
  EXPECT_FALSE(ecran->LabelDesactivationAutomatique().isVisible());
  const bool udp = application->RechercheUdp();
  EXPECT_EQ(ecran->RBRechercheUDP().Checked(), udp);
  EXPECT_EQ(ecran->PanelSaisiePortUDP().isEnabled(), udp);
  EXPECT_EQ(ecran->PanelSaisieAdresseIP().isEnabled(), !udp);
  // The other choice.
  QTest::mouseClick(udp ? static_cast<QWidget*>(&ecran->RBRechercheTCP()) : &ecran->RBRechercheUDP(),
                    Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(application->RechercheUdp(), !udp);
  EXPECT_EQ(ecran->PanelSaisiePortUDP().isEnabled(), !udp);
  EXPECT_EQ(ecran->PanelSaisiePortTCP().isEnabled(), udp);
}

TEST_F(ConnexionEssai, UnPortReserveEstGardeAvecSonAvertissementUnPortInvalideRefuse) {
  application->DefinirRechercheUdp(true);
  ecran->ActualiserEcran();
  const String avant = application->ClientControleur().PortUdpServeur();
  Ensuite([] { Taper(*ChampSaisieSimpleCourant, "80"); });
  ecran->SaisirPort(true);
  EXPECT_EQ(application->ClientControleur().PortUdpServeur(), "80");
  EXPECT_EQ(DepuisQString(ecran->PanelSaisiePortUDP().Text()), "80");
  ASSERT_EQ(boites.size(), 1u) << boites.size();
  EXPECT_NE(boites[0].find("80"), String::npos) << Cp1252VersUtf8(boites[0]);
  boites.clear();
  Ensuite([] { Taper(*ChampSaisieSimpleCourant, "70000"); });
  ecran->SaisirPort(true);
  EXPECT_EQ(application->ClientControleur().PortUdpServeur(), "80");
  EXPECT_EQ(boites.size(), 1u);
  EXPECT_NE(avant, "80");
}

// The services the program gives the window: each command that needs one
// reaches it; the base search runs with the automatic lock off.
TEST_F(FenetrePrincipaleEssai, LesServicesDonnesParLeProgrammeRecoiventLesCommandesEtLaRechercheSuspendLeVerrou) {
  struct Services : IServicesCommandes {
    std::vector<std::string> appels;
    std::function<void()> pendantRecherche;
    void RechercherBase() override {
      appels.push_back("recherche");
      if (pendantRecherche) pendantRecherche();
    }
    bool ParametrerMessagerie() override {
      appels.push_back("messagerie");
      return true;
    }
    void ParametrerSauvegardes() override { appels.push_back("sauvegardes"); }
  };
  Services* services = nullptr;
  fenetre.reset();
  DefinirFabriqueServicesCommandes([&] {
    auto s = std::make_unique<Services>();
    services = s.get();
    return s;
  });
  fenetre = std::make_unique<TFenetrePrincipale>(boucle, *application);
  DefinirFabriqueServicesCommandes(nullptr);
  ASSERT_NE(services, nullptr);
  ASSERT_EQ(fenetre->Services(), services);
  bool verrouPendant = true;
  services->pendantRecherche = [&] { verrouPendant = fenetre->VerrouillageAuto(); };
  ASSERT_TRUE(fenetre->VerrouillageAuto());
  fenetre->RechercherBase();
  EXPECT_FALSE(verrouPendant);
  EXPECT_TRUE(fenetre->VerrouillageAuto()) << "back on afterwards";
  EXPECT_TRUE(fenetre->ParametrerMessagerie());
  fenetre->ParametrerSauvegardes();
  EXPECT_EQ(services->appels, (std::vector<std::string>{"recherche", "messagerie", "sauvegardes"}));
}

struct CasMasque {
  const char* saisie;
  const char* adresse;
};

class MasqueAdresse : public ::testing::TestWithParam<CasMasque> {};

// Four groups of three digits: letters and blanks dropped, a dot moves on to
// the next group, digits past the twelfth dropped.
TEST_P(MasqueAdresse, TexteQuiNEstPasUneAdresseMisEnForme) {
  EXPECT_EQ(AdresseSelonMasque(GetParam().saisie), GetParam().adresse);
}

INSTANTIATE_TEST_SUITE_P(FicheParametresServeur, MasqueAdresse,
                         ::testing::Values(CasMasque{"10.0.0", "10.0.0."}, CasMasque{"1234567890123", "123.456.789.012"},
                                           CasMasque{"serveur", "..."}, CasMasque{"10. 0.0.7", "10.0.0.7"}));

}  // namespace
