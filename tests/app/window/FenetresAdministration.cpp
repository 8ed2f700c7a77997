// The connected-users window and the choosers over the program's own form
// logged in to the stand-in controller's logic on loopback, with desktop
// clients connected: rows and buttons, one confirmation for the selection,
// the memo's text reaching a client, the controller deleting a user while a
// window shows it, the choosers' clicks and validation, their place on the
// list's screen.
#include <QScreen>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

#include "app/window/EcranSelec.h"
#include "app/window/FenetrePrincipale.h"
#include "app/window/FicheParametresServeur.h"
#include "app/window/FicheMemo.h"
#include "app/window/ListeUtilisateursConnectes.h"
#include "platform/ui/TexteQt.h"
#include "ecrans/EcransEssai.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/JaugeInfinie.h"
#include "ui/skin/Memos.h"
#include "ui/skin/SaisiesPack.h"

namespace {

using essai_administration::CodeFichier;
using essai_serveur_principal::ClientBureau;
using namespace essai_ecrans;

// The frames' fixture with the program's translation of the windows' texts.
class FenetresEssai : public EcransEssai {
 public:
  void SetUp() override {
    DefinirTraducteurUi([](const String& cle, String& texte) {
      texte = TraduireCle(cle);
      return !texte.empty();
    });
    EcransEssai::SetUp();
  }
  void TearDown() override {
    EcransEssai::TearDown();
    DefinirTraducteurUi(nullptr);
  }
};

// Three desktops logged in (PRF, ADM, NUL) and one connection that never
// logged in.
class ConnectesFenetre : public FenetresEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "affectation 105 10 2 5\n";
    FenetresEssai::SetUp();
    if (HasFatalFailure()) return;
    const std::uint16_t port = application->ServeurDonnees().TcpServeur()->PortEcoute();
    struct TCompte {
      const char *code, *motDePasse, *login;
    };
    for (const TCompte& compte : {TCompte{"PRF", "prf", "prof"}, TCompte{"ADM", "Adm1", "admin"},
                                  TCompte{"NUL", "", "nul"}, TCompte{"", "", ""}}) {
      clients.push_back(std::make_unique<ClientBureau>(boucle, port));
      ClientBureau& client = *clients.back();
      client.session.SurReceptionMessage = [&client](const TypeMessageStr& m) {
        client.messages.push_back({m.Genre, m.Valeur, m.Texte.Chaine()});
        return true;
      };
      client.session.Activer(kGenreTcp);
      ASSERT_TRUE(Attendre([&] { return client.session.IdentConnexion() != 0; }));
      if (*compte.code == 0) continue;
      client.session.Identifier(0, compte.code, compte.motDePasse, compte.login, "");
      ASSERT_TRUE(Attendre([&] { return !client.logins.empty(); })) << Journal();
      ASSERT_EQ(client.logins[0].second, LoginOk) << compte.code;
    }
    fenetre = std::make_unique<TFormListeUtilisateursConnectes>(application->ServeurDonnees(), Base());
    fenetre->show();
    Pomper();
  }
  void TearDown() override {
    fenetre.reset();
    clients.clear();
    FenetresEssai::TearDown();
  }
  TZytStringList& Liste() { return fenetre->Liste(); }
  // A click on a client's row (from 0), as a user does.
  void Choisir(std::int32_t ligne, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Clic(Liste(), Centre(Liste(), 2, ligne + 1), m);
  }
  std::vector<std::unique_ptr<ClientBureau>> clients;
  std::unique_ptr<TFormListeUtilisateursConnectes> fenetre;
};

TEST_F(ConnectesFenetre, UneLigneParClientEtLesBoutonsSuiventLaSelection) {
  EXPECT_EQ(fenetre->TailleClient(), QSize(683, 276));
  ASSERT_EQ(Liste().RowCount(), 1 + 4);
  const std::int32_t largeurs[] = {20, 150, 60, 120, 200, 35};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(Liste().LargeurColonne(c + 1), largeurs[c]) << c + 1;
  // The time connected shows whole, its margins of 5 aside, and every
  // column fits beside the scroll bar.
  EXPECT_GE(Liste().LargeurColonne(7) - 10, QFontMetrics(Liste().font()).horizontalAdvance("02:05:00"));
  int total = 0;
  for (int c = 1; c <= 7; ++c) total += Liste().LargeurColonne(c);
  EXPECT_LE(total + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), fenetre->ListeConnexions().width());
  EXPECT_FALSE(fenetre->BtnDeconnecter().isEnabled());
  EXPECT_FALSE(fenetre->BtnEnvoyerMessage().isEnabled());
  Choisir(1);
  EXPECT_TRUE(fenetre->BtnDeconnecter().isEnabled());
  EXPECT_TRUE(fenetre->BtnEnvoyerMessage().isEnabled());
  EXPECT_EQ(fenetre->Modele().Selection(), (std::set<std::int32_t>{1}));
  // Rows painted: the list's, with the model's texts.
  fenetre->grab();
  EXPECT_GE(fenetre->LignesPeintes(), 4);
}

TEST_F(ConnectesFenetre, TroisClientsDeconnectesApresUneSeuleConfirmation) {
  Choisir(0);
  Choisir(2, Qt::ShiftModifier);
  ASSERT_EQ(fenetre->Modele().Selection(), (std::set<std::int32_t>{0, 1, 2}));
  reponse = mrOui;
  const std::size_t avant = boites.size();
  QTest::mouseClick(&fenetre->BtnDeconnecter(), Qt::LeftButton);
  EXPECT_EQ(boites.size(), avant + 1);
  for (std::size_t i : {0u, 1u, 2u}) {
    ASSERT_TRUE(AttendreQt([&] { return !clients[i]->causes.empty(); })) << i;
    EXPECT_EQ(clients[i]->causes[0], MDA_DeconnexionParAdministrateur);
  }
  // The rows are the table's again: the connection that never logged in.
  ASSERT_TRUE(AttendreQt([&] {
    fenetre->Actualiser();
    return Liste().RowCount() == 2;
  }));
  EXPECT_EQ(fenetre->Modele().Client(0).IdentConnexion, clients[3]->session.IdentConnexion());
  EXPECT_FALSE(fenetre->BtnDeconnecter().isEnabled()) << "the selection went with its clients";
}

TEST_F(ConnectesFenetre, LeTexteTapeDansLeMemoArriveAuClientChoisi) {
  Choisir(1);
  test_fenetre::TSurProchaineModale memo([](QWidget& w) {
    auto& fiche = static_cast<TFicheMemo&>(w);
    QTest::keyClicks(&fiche.MemoTexte(), "Salle 12");
    QTest::keyClick(&fiche.MemoTexte(), Qt::Key_Return);
  });
  QTest::mouseClick(&fenetre->BtnEnvoyerMessage(), Qt::LeftButton);
  ASSERT_TRUE(memo.Fait());
  ASSERT_TRUE(AttendreQt([&] { return !clients[1]->messages.empty(); }));
  EXPECT_EQ(clients[1]->messages.back().texte, "Salle 12");
  EXPECT_TRUE(clients[0]->messages.empty());
}

TEST_F(ConnectesFenetre, UnUtilisateurSupprimeParLeControleurPendantQueLaFenetreLeMontre) {
  Choisir(0);
  ASSERT_TRUE(Base().ChercherUtilisateur(4));
  ASSERT_TRUE(Client().SupprimerUtilisateur());
  ASSERT_TRUE(AttendreQt([&] { return !Base().ChercherUtilisateur(4); }));
  fenetre->Actualiser();
  fenetre->grab();
  // The teacher's row names nobody now: it may no longer be disconnected.
  for (std::int32_t l = 0; l < fenetre->Modele().Lignes(); ++l)
    EXPECT_NE(fenetre->Modele().TexteCellule(l, 4, Now()), "Professeur") << l;
}

// Through the program's wiring: the main window opens the window and, while
// it is open, a client that connects reaches it.
TEST_F(ConnectesFenetre, OuverteParLaFenetrePrincipaleElleSuitLesClientsQuiArrivent) {
  TFenetrePrincipale principale(boucle, *application);
  application->DefinirVue(std::make_unique<TVueFenetrePrincipale>(principale));
  principale.show();
  std::int32_t avant = -1, apres = -1;
  std::unique_ptr<ClientBureau> nouveau;
  test_fenetre::TSurProchaineModale surModale([&](QWidget& w) {
    auto& f = static_cast<TFormListeUtilisateursConnectes&>(w);
    EXPECT_EQ(principale.FenetreConnectes(), &f);
    avant = f.Modele().Lignes();
    nouveau = std::make_unique<ClientBureau>(boucle, application->ServeurDonnees().TcpServeur()->PortEcoute());
    nouveau->session.Activer(kGenreTcp);
    AttendreQt([&] { return f.Modele().Lignes() == avant + 1; });
    apres = f.Modele().Lignes();
    QTest::mouseClick(&f.OkButton(), Qt::LeftButton);
  });
  principale.AfficherConnectes();
  ASSERT_TRUE(surModale.Fait());
  EXPECT_EQ(avant, 4);
  EXPECT_EQ(apres, 5);
  EXPECT_EQ(principale.FenetreConnectes(), nullptr) << "freed once closed";
}

// Profile 10 served here, administered by SRV, ADM and the supervisor;
// profile 11 by nobody. DIR may administer and has no assignment; SEC may
// but teaches on 10, so is never offered.
class ChoixFenetre : public FenetresEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "utilisateur 8 DIR directeur - 1 Directeur\n"
                   "utilisateur 9 SEC secretaire - 1 Secretaire\n"
                   "profil 11 " + essai_serveur_principal::ApplicationServeurEssai::PortLibre(11) + " Annexe\n"
                   "affectation 103 10 2 9\n"
                   "affectation 104 10 1 6\n";
    FenetresEssai::SetUp();
    if (HasFatalFailure()) return;
    ancre.setGeometry(300, 200, 120, 200);
    ancre.show();
  }
  void TearDown() override {
    SurEcranSelecAffiche = nullptr;
    SurChoixPlanningAffiche = nullptr;
    FenetresEssai::TearDown();
  }
  std::int32_t GroupeControleur(std::int32_t profil, std::int32_t utilisateur) {
    return baseControleur.ChercherAffectationProfilUtilisateur(profil, utilisateur)
               ? baseControleur.AffectationCourante().GroupeUtilisateurs
               : 0;
  }
  static std::vector<String> Codes(const std::vector<TLigneSelectionUtilisateur>& lignes) {
    std::vector<String> codes;
    for (const auto& l : lignes) codes.push_back(l.Code + (l.Choisi ? "+" : ""));
    return codes;
  }
  // The grid row of a user's code in the chooser's list.
  static std::int32_t Ligne(TEcranSelec& e, const std::vector<TLigneSelectionUtilisateur>& lignes, const char* code,
                            std::int32_t fixes) {
    for (std::size_t i = 0; i < lignes.size(); ++i)
      if (lignes[i].Code == code) return std::int32_t(i) + fixes;
    ADD_FAILURE() << code;
    (void)e;
    return 0;
  }
  QWidget ancre;
};

TEST_F(ChoixFenetre, UnClicCocheLAdministrateurEtUnUtilisateurSupprimeEntreTempsEstIgnore) {
  TModeleChoixAdministrateurs choix(Base(), Client(), 10);
  ASSERT_TRUE(choix.Ouvert());
  bool vu = false;
  SurEcranSelecAffiche = [&](TEcranSelec& e) {
    vu = true;
    EXPECT_EQ(e.Liste().RowCount(), 1 + std::int32_t(choix.Lignes().size()));
    // Beside the list that asked: at its right, 12 pixels above its top.
    EXPECT_EQ(e.pos(), QPoint(ancre.geometry().right() + 1, 200 - 12));
    Clic(e.Liste(), Centre(e.Liste(), 2, Ligne(e, choix.Lignes(), "DIR", 1)));
    Clic(e.Liste(), Centre(e.Liste(), 2, Ligne(e, choix.Lignes(), "ADM", 1)));
    EXPECT_EQ(Codes(choix.Lignes()), (std::vector<String>{"ADM", "DIR+", "SRV+"}));
    // The keys move in the list and tick nothing.
    Touche(e.Liste(), Qt::Key_Down);
    Touche(e.Liste(), Qt::Key_Up);
    EXPECT_EQ(Codes(choix.Lignes()), (std::vector<String>{"ADM", "DIR+", "SRV+"}));
    // The controller deletes DIR while the chooser shows him.
    ASSERT_TRUE(Base().ChercherUtilisateur(8));
    ASSERT_TRUE(Client().SupprimerUtilisateur());
    ASSERT_TRUE(AttendreQt([&] { return !Base().ChercherUtilisateur(8); }));
    e.grab();
    QTest::mouseClick(&e.BoutonValider(), Qt::LeftButton);
  };
  EXPECT_TRUE(ChoisirAdministrateursProfil(choix, ancre));
  EXPECT_TRUE(vu);
  ASSERT_TRUE(AttendreQt([&] { return GroupeControleur(10, 3) == 0; })) << "ADM unticked: withdrawn";
  EXPECT_FALSE(baseControleur.ChercherUtilisateur(8)) << "the deleted user is not made again";
}

TEST_F(ChoixFenetre, UnClicSimpleChoisitLUtilisateurDuGroupeAussitot) {
  TModeleChoixUtilisateursGroupe choix(Base(), Client(), 2, 10);
  ASSERT_TRUE(choix.Ouvert());
  SurEcranSelecAffiche = [&](TEcranSelec& e) {
    Clic(e.Liste(), Centre(e.Liste(), 1, Ligne(e, choix.Lignes(), "DIR", 0)));
  };
  EXPECT_TRUE(ChoisirUtilisateursGroupe(choix, ancre));
  ASSERT_TRUE(AttendreQt([&] { return GroupeControleur(10, 8) == 2; }));
  EXPECT_EQ(GroupeControleur(10, 5), 0) << "only the row clicked";
}

TEST_F(ChoixFenetre, AnnulerNEnvoieRien) {
  TModeleChoixAdministrateurs choix(Base(), Client(), 10);
  SurEcranSelecAffiche = [&](TEcranSelec& e) {
    Clic(e.Liste(), Centre(e.Liste(), 2, Ligne(e, choix.Lignes(), "DIR", 1)));
    QTest::mouseClick(&e.BoutonAnnuler(), Qt::LeftButton);
  };
  EXPECT_FALSE(ChoisirAdministrateursProfil(choix, ancre));
  Tourner();
  EXPECT_EQ(GroupeControleur(10, 8), 0);
}

TEST_F(ChoixFenetre, LePlanningChoisiEstUnProfilQueNulServeurNUtiliseEtLeCourantNeDonneRien) {
  std::vector<QString> lignes;
  int hauteur = 0;
  SurChoixPlanningAffiche = [&](TSVSelec& f, TFrameDecoSelecPlanning& deco) {
    for (std::int32_t l = -1; l < f.NombreLignes; ++l) lignes.push_back(VersQString(deco.Modele().Texte(l)));
    hauteur = f.height();
    TZytStringList& liste = f.ListeChoix->Liste();
    Clic(liste, Centre(liste, 1, liste.FixedRows()));
    QTest::mouseClick(f.BoutonValider, Qt::LeftButton);
  };
  // Profile 10 is served here: only the annex is offered.
  EXPECT_EQ(ChoisirPlanning(Base(), 0, QRect(100, 100, 300, 300), true, false), 11);
  EXPECT_EQ(lignes, (std::vector<QString>{TexteCle(String("ListeProfilsServeurLabel")), "Annexe"}));
  // The decorator shows nothing of its own: the window is as tall as its
  // title, its row and its buttons (an empty frame once pushed the rows
  // down a window 370 high).
  EXPECT_GT(hauteur, 0);
  EXPECT_LT(hauteur, 150);
  EXPECT_EQ(ChoisirPlanning(Base(), 11, QRect(100, 100, 300, 300), true, false), 0) << "the current one";
}

TEST_F(ChoixFenetre, SansAutreUtilisateurQueSPRetINVLesDeuxChoixFinissentParLeurBoite) {
  TBaseUtilisateurs base;
  String erreur;
  ASSERT_TRUE(LireUtilisateurs("groupe 1 administration Administration\n"
                               "groupe 2 modification Enseignants\n"
                               "utilisateur 6 SPR superviseur - 1 Superviseur\n"
                               "utilisateur 7 INV invite - 1 Invite\n"
                               "profil 10 49990 Lycee\n",
                               base, erreur))
      << erreur;
  bool montre = false;
  SurEcranSelecAffiche = [&](TEcranSelec& e) {
    montre = true;
    e.SetModalResult(2);
  };
  const std::size_t avant = boites.size();
  TModeleChoixAdministrateurs administrateurs(base, Client(), 10);
  EXPECT_FALSE(ChoisirAdministrateursProfil(administrateurs, ancre));
  TModeleChoixUtilisateursGroupe groupe(base, Client(), 2, 10);
  EXPECT_FALSE(ChoisirUtilisateursGroupe(groupe, ancre));
  EXPECT_EQ(boites.size(), avant + 2);
  EXPECT_FALSE(montre);
}

struct CasPlace {
  const char* nom;
  QRect liste;
  QPoint attendu;
};

class PlaceSurLEcran : public ::testing::TestWithParam<CasPlace> {};

// The list's screen is the second one, right of a first of 1024 pixels.
TEST_P(PlaceSurLEcran, SelonLesBordsDeLEcranDeLaListe) {
  const CasPlace& c = GetParam();
  TEcranSelec e;
  e.resize(282, 288);
  e.move(1100, 50);
  EXPECT_EQ(e.Placement(c.liste, QRect(1024, 0, 1280, 1024)), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    EcranSelec, PlaceSurLEcran,
    ::testing::Values(CasPlace{"ADroite", QRect(1200, 100, 100, 200), QPoint(1300, 88)},
                      CasPlace{"PresDuBordDroitAGauche", QRect(2100, 100, 100, 200), QPoint(2100 - 282, 88)},
                      CasPlace{"PresDuBasCentreEnHauteur", QRect(1200, 900, 100, 50),
                               QPoint(1300, (1024 - 288) / 2)}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

namespace {

class ConnexionEtablie : public FenetresEssai {};

TEST_F(ConnexionEtablie, LesChampsLesChoixEtLeDefautSontInactifsEtLeBoutonDeconnecte) {
  ASSERT_TRUE(application->ClientControleur().TcpActif());
  auto& cadre = Montrer<TFicheParametresServeur>(746, 501, *application);
  for (QWidget* w : std::initializer_list<QWidget*>{&cadre.PanelSaisiePortUDP(), &cadre.PanelSaisieAdresseIP(),
                                                     &cadre.PanelSaisiePortTCP(), &cadre.RBRechercheUDP(),
                                                     &cadre.RBRechercheTCP(), &cadre.BtnDefaut()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(cadre.BtnConnecter().Caption(), TexteCle(String("EcrParametresServeurSeDeconnecter")));
  EXPECT_TRUE(cadre.BtnConnecter().isEnabled());
  EXPECT_FALSE(cadre.JaugeRecherche().isVisible()) << "no search while connected";
  EXPECT_FALSE(cadre.LabelDesactivationAutomatique().isVisible());
  // A click on a disabled edit opens no entry.
  QTest::mouseClick(&cadre.PanelSaisiePortTCP().Edition(), Qt::LeftButton);
  EXPECT_FALSE(ChampSaisieExiste());
}

}  // namespace
