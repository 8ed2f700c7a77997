// The users list on the screen: codes typed in place (capitals, two
// characters, unique), the guest never listed, the supervisor's password
// changed by the supervisor alone, the entry going down a column to the next
// user who lacks the value, and a user deleted while his name is typed.
#include "app/window/ecrans/CadreListeUtilisateurs.h"

#include "EcransEssai.h"
#include "platform/ui/TexteQt.h"

namespace {

using essai_administration::CodeFichier;
using L = TModeleListeUtilisateurs;
using namespace essai_ecrans;

// Users SRV, ADM, PRF, NUL of the fixture, the supervisor and the guest;
// DX and TR are two users without a name.
class CadreUtilisateurs : public EcransEssai {
 public:
  void SetUp() override {
    // Set before the base class's `SetUp`, which prepares the fixture's users with these lines
    // added to them.
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "utilisateur 7 INV invite - 0 Invite\n"
                   "utilisateur 8 DX deux - 0 Deux\n"
                   "utilisateur 9 TR trois - 0 Trois\n";
    EcransEssai::SetUp();
  }
  // Empties the names of users 8 and 9 in the controller's base. Each is changed on a copy of the
  // record and handed back with its present password code, so that the name is the only thing that
  // changes.
  void PreparerControleur() override {
    for (std::int32_t numero : {8, 9}) {
      ASSERT_TRUE(baseControleur.ChercherUtilisateur(numero));
      TypeUtilisateur u = baseControleur.UtilisateurCourant();
      u.Nom = "";
      ASSERT_TRUE(baseControleur.ModifierUtilisateurLocal(u, baseControleur.MotDePasse(u)->Code()));
    }
  }
  TFicheListeUtilisateurs& Cadre(const char* ouvreur) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    return Montrer<TFicheListeUtilisateurs>(520, 340, Base(), Client());
  }
  // Looks in the column asked for, by the text displayed, and returns the first match as a grid
  // row, or -1. Tests use -1 to show that a user is not listed.
  static std::int32_t Ligne(TFicheListeUtilisateurs& c, L::TColonne colonne, const char* texte) {
    for (std::int32_t i = 0; i < c.Modele().Lignes(); ++i)
      if (c.Modele().TexteCellule(i, colonne) == texte) return c.LigneGrille(i);
    return -1;
  }
  static std::int32_t Colonne(TFicheListeUtilisateurs& c, const char* nom) {
    return c.Liste().PositionAffichage(c.Liste().NumeroColonneParNom(nom)) - 1;
  }
  // The pointer refers to the base's current user, which the next search may replace: read what is
  // needed before searching for someone else.
  const TypeUtilisateur* Controleur(std::int32_t numero) {
    return baseControleur.ChercherUtilisateur(numero) ? &baseControleur.UtilisateurCourant() : nullptr;
  }
  void Revenir(TFicheListeUtilisateurs& c, const std::function<bool()>& condition) {
    EXPECT_TRUE(AttendreQt(condition));
    c.Actualiser();
  }
};

TEST_F(CadreUtilisateurs, LeCodeDeCreationPasseEnCapitalesSurDeuxCaracteresEtUnCodeExistantNeCreeRien) {
  auto& c = Cadre("SPR");
  TZytStringList& l = c.Liste();
  // The guest is never a row; the supervisor is.
  EXPECT_EQ(Ligne(c, L::Code, "INV"), -1);
  EXPECT_GE(Ligne(c, L::Code, "SPR"), 0);
  // Seven users, SRV, ADM, PRF, NUL, SPR, DX and TR, with two rows that are not users. The guest
  // would make it ten.
  EXPECT_EQ(l.RowCount(), 2 + 7);
  // "xyz" must be stored as "XY": the third character is dropped and the rest put in capitals.
  TaperEnsuite(QStringLiteral("xyz"));
  Clic(l, Centre(l, 1, 1));
  Revenir(c, [&] { return baseControleur.ChercherUtilisateurParCode("XY"); });
  EXPECT_TRUE(boites.empty());
  EXPECT_FALSE(baseControleur.ChercherUtilisateurParCode("XYZ"));
  EXPECT_GE(Ligne(c, L::Code, "XY"), 0);

  // The users are counted before and after the refused entry, which catches a creation under any
  // code. Returning false lets the walk go on to the next user.
  std::int32_t utilisateurs = 0;
  baseControleur.ParcourirUtilisateurs([&](const TypeUtilisateur&) { ++utilisateurs; return false; });
  // Typed in small letters, "dx" matches the existing DX only once it is in capitals, so the check
  // for duplicates has to work on the converted code.
  TaperEnsuite(QStringLiteral("dx"));
  Clic(l, Centre(l, 1, 1));
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], TraduireCle("ListeUtilisateursEcrAdminLoginDejaExistant"));
  Pomper();
  std::int32_t apres = 0;
  baseControleur.ParcourirUtilisateurs([&](const TypeUtilisateur&) { ++apres; return false; });
  EXPECT_EQ(apres, utilisateurs);
}

TEST_F(CadreUtilisateurs, SeulLeSuperviseurSaisitLeMotDePasseDuSuperviseurEtLaSaisieCommenceVide) {
  // The two rounds differ only in who opens the frame; both double click the password cell of the
  // supervisor's row.
  for (const char* ouvreur : {"ADM", "SPR"}) {
    SCOPED_TRACE(ouvreur);
    boites.clear();
    auto& c = Cadre(ouvreur);
    bool ouverte = false;
    // Starts as "?" so that an empty field really read by the probe differs from a probe that
    // never found a field.
    QString depart = QStringLiteral("?");
    QMetaObject::invokeMethod(qApp, [&] {
      ouverte = ChampSaisieExiste();
      if (ouverte) {
        depart = Champ().text();
        EXPECT_EQ(Champ().echoMode(), QLineEdit::Password);
        // Closes the entry from inside, which lets the double click that opened it return.
        TerminerSaisieEnCours(true);
      }
    }, Qt::QueuedConnection);
    DoubleClic(c.Liste(), Centre(c.Liste(), Colonne(c, "03"), Ligne(c, L::Code, "SPR")));
    Pomper();
    const bool superviseur = std::string(ouvreur) == "SPR";
    EXPECT_EQ(ouverte, superviseur);
    if (superviseur) {
      EXPECT_EQ(depart, QString());
      EXPECT_TRUE(boites.empty());
    } else {
      ASSERT_EQ(boites.size(), 1u);
      // The box only has to begin with this message, since position 0 is the one place `rfind` is
      // allowed to look.
      EXPECT_EQ(boites[0].rfind(TraduireCle("ListeUtilisateursEcrAdminModifMotPasseImpossible"), 0), 0u);
    }
  }
}

TEST_F(CadreUtilisateurs, UnMotDePasseVideNeMontreRienEtUnMotDePasseMontreUneMarqueFixe) {
  auto& c = Cadre("SPR");
  // `nul` is a row of the model, as `TexteCellule` expects. It is converted back with
  // `LigneGrille` to be clicked.
  const std::int32_t nul = c.LigneModele(Ligne(c, L::Code, "NUL"));
  EXPECT_EQ(c.Modele().TexteCellule(nul, L::MotDePasse), "");
  // The next user below without a password (TR) is asked next: left as it is.
  std::vector<TListCoord> saisies;
  // One text is given for two entries: sixteen letters for NUL, then nothing for the user asked
  // next. `saisies` receives the cell of each entry as it opens.
  SaisirSuite(c.Liste(), {QStringLiteral("abcdefghijklmnop")}, saisies);
  DoubleClic(c.Liste(), Centre(c.Liste(), Colonne(c, "03"), c.LigneGrille(nul)));
  ASSERT_EQ(saisies.size(), 2u);
  EXPECT_EQ(saisies[1].Y, Ligne(c, L::Code, "TR"));
  // User 5 is NUL. The password record may be missing, so it is tested before its code is read,
  // and the wait ends when that code is no longer the empty one.
  Revenir(c, [&] {
    const TMotDePasse* m = baseControleur.MotDePasse(*Controleur(5));
    return m && !baseControleur.EstMotDePasseVide(m->Code());
  });
  // Twelve characters at most, upper-cased; shown as the fixed mark.
  EXPECT_EQ(baseControleur.MotDePasse(*Controleur(5))->GetValeur(), "ABCDEFGHIJKL");
  // The row is searched again by the user's name after the refresh, and the cell must equal the
  // constant mark, which tells nothing of the password's length.
  Revenir(c, [&] { return c.Modele().TexteCellule(c.LigneModele(Ligne(c, L::Nom, "Sans mot de passe")), L::MotDePasse) == L::kEtoiles; });
}

TEST_F(CadreUtilisateurs, ApresLeNomDUnUtilisateurSansNomLaSaisieDescendAuSuivantSansNomEtSinonSArrete) {
  auto& c = Cadre("SPR");
  const std::int32_t premiere = Ligne(c, L::Code, "DX");
  const std::int32_t seconde = Ligne(c, L::Code, "TR");
  ASSERT_EQ(c.Modele().TexteCellule(c.LigneModele(premiere), L::Nom), "");
  std::vector<TListCoord> saisies;
  // One double click on DX must use both texts: the first entry, once validated, opens the second
  // on TR. With no further user lacking a name it stops there, hence exactly two cells recorded.
  SaisirSuite(c.Liste(), {QStringLiteral("Deux"), QStringLiteral("Trois")}, saisies);
  DoubleClic(c.Liste(), Centre(c.Liste(), Colonne(c, "01"), premiere));
  Pomper();
  ASSERT_EQ(saisies.size(), 2u);
  EXPECT_EQ(saisies[0].Y, premiere);
  EXPECT_EQ(saisies[1].Y, seconde);
  EXPECT_EQ(saisies[1].X, Colonne(c, "01"));
  // Both names must reach the controller, each on its own user: 8 for DX and 9 for TR.
  Revenir(c, [&] { return Controleur(8)->Nom.Chaine() == "Deux" && Controleur(9)->Nom.Chaine() == "Trois"; });
  EXPECT_EQ(Controleur(9)->Nom.Chaine(), "Trois");

  // A name that was set: one entry only.
  saisies.clear();
  // ADM already has a name, so this is a correction and the entry must not move on to another
  // user.
  SaisirSuite(c.Liste(), {QStringLiteral("Adm")}, saisies);
  DoubleClic(c.Liste(), Centre(c.Liste(), Colonne(c, "01"), Ligne(c, L::Code, "ADM")));
  Pomper();
  EXPECT_EQ(saisies.size(), 1u);
}

TEST_F(CadreUtilisateurs, UnUtilisateurSupprimeParLeControleurPendantQueSonNomEstTapeArreteLaSaisie) {
  auto& c = Cadre("SPR");
  bool ouverte = false;
  QMetaObject::invokeMethod(qApp, [&] {
    ouverte = ChampSaisieExiste();
    // User 4 is PRF, the one whose name is being typed. The search makes it current, and the
    // deletion that follows applies to the current user.
    ASSERT_TRUE(Base().ChercherUtilisateur(4));
    ASSERT_TRUE(Client().SupprimerUtilisateur());
    ASSERT_TRUE(AttendreQt([&] { return !Base().ChercherUtilisateur(4); }));
    Taper(Champ(), QStringLiteral("Perdu"));
    c.Actualiser();
    TaperEnsuite(QString(), false);
  }, Qt::QueuedConnection);
  DoubleClic(c.Liste(), Centre(c.Liste(), Colonne(c, "01"), Ligne(c, L::Code, "PRF")));
  EXPECT_TRUE(ouverte);
  EXPECT_TRUE(EtatSaisie & kSaisieAnnulee);
  ASSERT_EQ(boites.size(), 1u);
  EXPECT_EQ(boites[0], TraduireCle("EcrAdminEnregistrementSupprimeDurantSaisie"));
  Pomper();
  bool envoye = false;
  // User 4 no longer exists, so the lost name is looked for on every remaining user and not under
  // that number.
  baseControleur.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
    envoye |= u.Nom.Chaine() == "Perdu";
    return false;
  });
  EXPECT_FALSE(envoye);
  EXPECT_EQ(Ligne(c, L::Code, "PRF"), -1);
}

// The administrator's check and the lock of the rows stand on their cells:
// the pictures' fuchsia is see-through, never drawn.
TEST_F(CadreUtilisateurs, LesImagesDesCellulesLaissentVoirLeurFond) {
  auto& c = Cadre("SPR");
  bool images = false;
  for (std::int32_t i = 0; i < c.Modele().Lignes(); ++i)
    images = images || !c.Modele().TexteCellule(i, L::Administrateur).empty();
  // Without a single picture on the screen the count of fuchsia pixels would be zero for the wrong
  // reason.
  ASSERT_TRUE(images) << "no picture to look at";
  const QImage image = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int fuchsia = 0;
  // Every pixel of the frame is compared on its red, green and blue bytes alone; the mask removes
  // the top byte, which carries no colour in this format.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) fuchsia += (image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
  EXPECT_EQ(fuchsia, 0);
}

}  // namespace
