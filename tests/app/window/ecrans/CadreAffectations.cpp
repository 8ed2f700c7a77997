// The assignments on the screen: the profiles the opening user administers,
// each group followed by its members (never the supervisor nor the guest),
// a user dragged onto a group, the drops that do nothing, the chooser opened
// by a click on a group, and a user row dragged out withdrawn.
#include "app/window/ecrans/CadreAffectations.h"

#include "EcransEssai.h"

namespace {

using essai_administration::CodeFichier;
using namespace essai_ecrans;

// Profile 10 (Lycee) served here, administered by SRV and ADM and the
// supervisor, assigned there in the administration group; profile 11
// (Annexe) administered by nobody. SEC may administer and teaches on 10;
// group 3 (Vides) has nobody.
class CadreAffectations : public EcransEssai {
 public:
  void SetUp() override {
    lignesEnPlus = "utilisateur 6 SPR superviseur " + CodeFichier("spr") + " 1 Superviseur\n"
                   "utilisateur 7 INV invite - 0 Invite\n"
                   "utilisateur 9 SEC secretaire - 1 Secretaire\n"
                   "groupe 3 modification Vides\n"
                   "profil 11 " + essai_serveur_principal::ApplicationServeurEssai::PortLibre(11) + " Annexe\n"
                   "affectation 103 10 2 9\n"
                   "affectation 104 10 1 6\n"
                   "affectation 105 10 2 7\n";
    EcransEssai::SetUp();
  }
  TFicheListesAffectationUtilisateurs& Cadre(const char* ouvreur) {
    EXPECT_TRUE(Base().ChercherUtilisateurParCode(ouvreur));
    return Montrer<TFicheListesAffectationUtilisateurs>(640, 400, Base(), Client());
  }
  static std::vector<String> Profils(TFicheListesAffectationUtilisateurs& c) {
    std::vector<String> t;
    for (std::size_t i = 0; i < c.Modele().Profils().size(); ++i) t.push_back(c.Modele().TexteProfil(i));
    return t;
  }
  void ChoisirProfil(TFicheListesAffectationUtilisateurs& c, const char* nom) {
    const auto p = Profils(c);
    const auto i = std::find(p.begin(), p.end(), nom) - p.begin();
    ASSERT_LT(std::size_t(i), p.size());
    Clic(c.ListeProfilsServeur->Liste(), Centre(c.ListeProfilsServeur->Liste(), 0, std::int32_t(i) + 1));
    Pomper();
  }
  // Code of a user row (its five leading blanks dropped), "[name]" of a group row.
  static std::vector<String> Lignes(TFicheListesAffectationUtilisateurs& c) {
    std::vector<String> t;
    for (std::size_t i = 0; i < c.Modele().Lignes().size(); ++i)
      t.push_back(c.Modele().Lignes()[i].Groupe ? "[" + c.Modele().TexteCellule(i, 0) + "]"
                                                : Trim(c.Modele().TexteCellule(i, 0)));
    return t;
  }
  static QPoint Ligne(TFicheListesAffectationUtilisateurs& c, const char* texte) {
    const auto l = Lignes(c);
    const auto i = std::find(l.begin(), l.end(), texte) - l.begin();
    EXPECT_LT(std::size_t(i), l.size()) << texte;
    return Centre(c.Liste(), 1, c.LigneGrille(std::int32_t(i)));
  }
  void Glisser(TFicheListesAffectationUtilisateurs& c, QPoint de, QPoint vers) {
    Appui(c.Liste(), de);
    Bouger(c.Liste(), vers);
    Relache(c.Liste(), vers);
    Pomper();
  }
  std::int32_t GroupeControleur(std::int32_t profil, std::int32_t utilisateur) {
    return baseControleur.ChercherAffectationProfilUtilisateur(profil, utilisateur)
               ? baseControleur.AffectationCourante().GroupeUtilisateurs
               : 0;
  }
};

TEST_F(CadreAffectations, SeulsLesProfilsAdministresSontListesEtChaqueGroupeSuiviDeSesMembres) {
  EXPECT_EQ(Profils(Cadre("ADM")), std::vector<String>{"Lycee"});
  auto& c = Cadre("SPR");
  EXPECT_EQ(Profils(c), (std::vector<String>{"Annexe", "Lycee"}));
  EXPECT_TRUE(Lignes(c).empty());
  ChoisirProfil(c, "Lycee");
  EXPECT_EQ(Lignes(c), (std::vector<String>{"[Administration]", "ADM", "SRV", "[Enseignants]", "PRF", "SEC",
                                            "[Vides]"}));
  EXPECT_EQ(c.Liste().RowCount(), 1 + 7);
  EXPECT_NE(c.TitreListeProfils->Caption().indexOf(QStringLiteral("Lycee")), -1);
}

TEST_F(CadreAffectations, UnUtilisateurGlisseSurUnGroupeYPasseEtLesAutresDeposesNeChangentRien) {
  auto& c = Cadre("SPR");
  ChoisirProfil(c, "Lycee");
  // Drops that send nothing: on the user's own group, a group row, onto a user row.
  Glisser(c, Ligne(c, "SEC"), Ligne(c, "[Enseignants]"));
  Glisser(c, Ligne(c, "[Vides]"), Ligne(c, "[Administration]"));
  Glisser(c, Ligne(c, "SEC"), Ligne(c, "ADM"));
  test_fenetre::Tourner(std::chrono::milliseconds(100));
  EXPECT_EQ(GroupeControleur(10, 9), 2);
  EXPECT_EQ(GroupeControleur(10, 3), 1);

  Glisser(c, Ligne(c, "SEC"), Ligne(c, "[Vides]"));
  ASSERT_TRUE(AttendreQt([&] {
    return Base().ChercherAffectationProfilUtilisateur(10, 9) && Base().AffectationCourante().GroupeUtilisateurs == 3;
  }));
  EXPECT_EQ(GroupeControleur(10, 9), 3);
  c.Actualiser();
  EXPECT_EQ(Lignes(c).back(), "SEC");
}

TEST_F(CadreAffectations, UnClicSurUnGroupeOuvreLeChoixEtSupprimerUneLigneDeGroupeNeFaitRien) {
  auto& c = Cadre("SPR");
  ChoisirProfil(c, "Lycee");
  int choix = 0;
  c.ChoisirUtilisateursGroupe = [&](TModeleChoixUtilisateursGroupe&, QWidget&) {
    ++choix;
    return false;
  };
  Clic(c.Liste(), Ligne(c, "[Vides]"));
  Pomper();
  EXPECT_EQ(choix, 1);
  // A user row is no group: no chooser.
  Clic(c.Liste(), Ligne(c, "PRF"));
  Pomper();
  EXPECT_EQ(choix, 1);

  // Dragged out of the list: a group row stays, a user row is withdrawn.
  for (const char* ligne : {"[Enseignants]", "PRF"}) {
    SCOPED_TRACE(ligne);
    const QPoint p = Ligne(c, ligne);
    Appui(c.Liste(), p);
    test_fenetre::Tourner(std::chrono::milliseconds(500));
    Bouger(c.Liste(), QPoint(p.x(), 2000));
    Relache(c.Liste(), QPoint(p.x(), 2000));
    Pomper();
  }
  ASSERT_TRUE(AttendreQt([&] { return !Base().ChercherAffectationProfilUtilisateur(10, 4); }));
  EXPECT_EQ(GroupeControleur(10, 4), 0);
  EXPECT_EQ(GroupeControleur(10, 9), 2);
  EXPECT_TRUE(baseControleur.TrouverGroupeUtilisateurs(2));
}

}  // namespace
