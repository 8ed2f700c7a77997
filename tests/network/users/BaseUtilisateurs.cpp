/*
 * Checks the users base: its users, groups, server profiles and the assignments that tie a user to
 * a group on a profile. The main fixture fills a fresh base before each test, and the tests then
 * refuse duplicates, verify passwords, work out roles, sweep out what a transfer did not bring and
 * walk the tables. Lookups set a current record per table that later calls read, so several tests
 * check that a call leaves this cursor in place. Listeners hear of changes to users. The last test
 * reads back the bytes prepared for sending.
 */
#include "network/users/BaseUtilisateurs.h"

#include "network/transport/CryptageClientServeur.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "network/users/ParcoursBaseUtilisateurs.h"
#include "support/EnregistrementsUtilisateurs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using essai_utilisateurs::Affectation;
using essai_utilisateurs::Groupe;
using essai_utilisateurs::Profil;
using essai_utilisateurs::Utilisateur;

// The base takes and compares passwords in this coded form; VerifierMotDePasse alone is given the
// clear text.
String Code(const String& clair) { return TMotDePasse(clair).Code(); }

// Users SPR (1), ADM (2, administrator of profile 10), MOD (3, modifier on
// profile 10, no potential administrator); groups Admin (20) and Modif (21);
// profiles 10 and 11.
class BaseUtilisateurs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(20, "Admin", GU_Administration)));
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(21, "Modif", GU_Modification)));
    ASSERT_TRUE(base.InsererProfilServeur(Profil(10, "Lycee", "49200")));
    ASSERT_TRUE(base.InsererProfilServeur(Profil(11, "College", "49300")));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(1, "SPR", "superviseur"), Code("sup")));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(2, "ADM", "admin"), Code("adm")));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(3, "MOD", "modif", false), Code("Secret")));
    // Assignments come last because the base refuses one whose group or user it does not hold yet.
    ASSERT_TRUE(base.InsererAffectation(Affectation(100, 10, 20, 2)));
    ASSERT_TRUE(base.InsererAffectation(Affectation(101, 10, 21, 3)));
  }

  TBaseUtilisateurs base;
};

TEST_F(BaseUtilisateurs, CodeOuLoginEnDoubleRefuseSansLaisserDeDemiArticle) {
  std::vector<std::int32_t> annonces;
  // The listener records the number of whatever is announced, so an empty list proves that a
  // refused insertion stays silent.
  base.NotificationsUtilisateurs.Ajouter(this, [&](TypeGenreModif, std::int32_t n, const TypeUtilisateur*) {
    annonces.push_back(n);
  });
  // Both checks ignore case: code "mod" collides with MOD, and login "MODIF" collides with modif
  // even though the code NEW is free.
  EXPECT_FALSE(base.InsererUtilisateur(Utilisateur(4, "mod", "autre"), Code("x")));
  EXPECT_FALSE(base.InsererUtilisateur(Utilisateur(5, "NEW", "MODIF"), Code("x")));
  EXPECT_EQ(XiNombreArticles(base.TableUtilisateurs()), 3u);
  EXPECT_TRUE(annonces.empty());
  EXPECT_FALSE(base.ChercherUtilisateur(4));
  // The user whose code the refused one carried keeps its own password.
  std::int32_t resultat = -1;
  EXPECT_TRUE(base.VerifierMotDePasse("MOD", "Secret", resultat));
}

struct CasAdministrateurPotentiel {
  const char* nom;
  std::int32_t utilisateur;
  std::uint8_t attendu;
};

class AdministrateurPotentiel : public BaseUtilisateurs,
                                public ::testing::WithParamInterface<CasAdministrateurPotentiel> {};

TEST_P(AdministrateurPotentiel, ModificationNeLeRetirePasAUnAdministrateur) {
  ASSERT_TRUE(base.ChercherUtilisateur(GetParam().utilisateur));
  // Modifications work on a copy of the current record, which is handed back whole. The same
  // pattern serves in the other tests that change a user, group or profile.
  TypeUtilisateur image = base.UtilisateurCourant();
  image.AdministrateurPotentiel = 0;
  image.Nom = "Nouveau nom";
  ASSERT_TRUE(base.ModifierUtilisateurLocal(image, Code("pw")));
  ASSERT_TRUE(base.ChercherUtilisateur(GetParam().utilisateur));
  // Users 1 and 2 get their flag back although the image clears it: one is the supervisor, the
  // other administers profile 10. User 3 had no flag to keep and stays at 0. The new name shows
  // that the change was applied and not merely refused.
  EXPECT_EQ(base.UtilisateurCourant().AdministrateurPotentiel, GetParam().attendu);
  EXPECT_EQ(base.UtilisateurCourant().Nom.Chaine(), "Nouveau nom");
}

INSTANTIATE_TEST_SUITE_P(BaseUtilisateurs, AdministrateurPotentiel,
                         ::testing::Values(CasAdministrateurPotentiel{"Superviseur", 1, 1},
                                           CasAdministrateurPotentiel{"AdministrateurDUnProfil", 2, 1},
                                           CasAdministrateurPotentiel{"SimpleModificateur", 3, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BaseUtilisateurs, AffectationAUnGroupeAdministrateurSansAdministrateurPotentielRefusee) {
  // User 3 is not a potential administrator and group 20 is an administration group, so the pair
  // is refused and no record 102 is left behind.
  EXPECT_FALSE(base.InsererAffectation(Affectation(102, 11, 20, 3)));
  EXPECT_FALSE(base.ChercherAffectation(102));
  // The same user in a modification group is accepted.
  EXPECT_TRUE(base.InsererAffectation(Affectation(102, 11, 21, 3)));
  // Moving him into the administrator group is refused too.
  EXPECT_FALSE(base.ModifierAffectationLocale(Affectation(102, 11, 20, 3)));
  // The record is looked up again so that the stored state is read and not the refused image: the
  // group is still 21.
  ASSERT_TRUE(base.ChercherAffectation(102));
  EXPECT_EQ(base.AffectationCourante().GroupeUtilisateurs, 21);
}

TEST_F(BaseUtilisateurs, AffectationAUnGroupeOuUnUtilisateurInconnuRefusee) {
  EXPECT_FALSE(base.InsererAffectation(Affectation(103, 11, 99, 2)));
  EXPECT_FALSE(base.InsererAffectation(Affectation(104, 11, 21, 99)));
  // The count stays at the two assignments of the fixture, so neither refusal left a record.
  EXPECT_EQ(XiNombreArticles(base.TableAffectationsUtilisateurs()), 2u);
}

struct CasMotDePasse {
  const char* nom;
  const char* code;
  const char* tape;
  bool succes;
  std::int32_t resultat;
};

class VerificationMotDePasse : public BaseUtilisateurs, public ::testing::WithParamInterface<CasMotDePasse> {
 protected:
  void SetUp() override {
    // The fixture's own users are still needed by the cases on MOD, so the base version runs
    // before VID is added.
    BaseUtilisateurs::SetUp();
    // VID's stored password is the coded marker, which stands for an empty password.
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(5, "VID", "vide"),
                                        Code(ReglagesBaseUtilisateurs().MarqueurMotDePasseVide)));
  }
};

TEST_P(VerificationMotDePasse, ComparaisonExacteEtMarqueurValantMotDePasseVide) {
  std::int32_t resultat = -1;
  EXPECT_EQ(base.VerifierMotDePasse(GetParam().code, GetParam().tape, resultat), GetParam().succes);
  EXPECT_EQ(resultat, GetParam().resultat);
}

// The user code is matched without regard to case, the password exactly: "mod" is accepted,
// "SECRET" is not. For VID an empty entry succeeds, while typing the marker itself fails, so the
// marker cannot serve as a password. The literal is cut after \xE8 because a hexadecimal escape
// takes in the digits that follow it, and 5 and 2 would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    BaseUtilisateurs, VerificationMotDePasse,
    ::testing::Values(CasMotDePasse{"Exact", "MOD", "Secret", true, VMP_Succes},
                      CasMotDePasse{"CodeUtilisateurSansCasse", "mod", "Secret", true, VMP_Succes},
                      CasMotDePasse{"CasseDifferenteRefusee", "MOD", "SECRET", false, VMP_MotDePasseErrone},
                      CasMotDePasse{"Faux", "MOD", "Secrex", false, VMP_MotDePasseErrone},
                      CasMotDePasse{"VideRefusePourUnVraiMotDePasse", "MOD", "", false, VMP_MotDePasseErrone},
                      CasMotDePasse{"UtilisateurInconnu", "XYZ", "Secret", false, VMP_UtilisateurInconnu},
                      CasMotDePasse{"MarqueurAccepteLeVide", "VID", "", true, VMP_Succes},
                      CasMotDePasse{"MarqueurRefuseToutAutreSaisie", "VID", "nimportequoi", false,
                                    VMP_MotDePasseErrone},
                      CasMotDePasse{"MarqueurTapeNEstPasLeVide", "VID", "@pelumaq\xE8" "52#", false,
                                    VMP_MotDePasseErrone}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ReglagesBaseUtilisateurs, MarqueurReglableReconnuParEstMotDePasseVide) {
  // This has to be a copy, since the settings are shared by the whole process and are replaced
  // below.
  const TReglagesBaseUtilisateurs avant = ReglagesBaseUtilisateurs();
  TBaseUtilisateurs base;
  EXPECT_TRUE(base.EstMotDePasseVide(Code(avant.MarqueurMotDePasseVide)));
  TReglagesBaseUtilisateurs autre;
  autre.MarqueurMotDePasseVide = "#autre#";
  DefinirReglagesBaseUtilisateurs(autre);
  // The base was built before the settings changed and still recognises the new marker, so it
  // reads the settings when asked and not once at construction.
  EXPECT_TRUE(base.EstMotDePasseVide(Code("#autre#")));
  EXPECT_FALSE(base.EstMotDePasseVide(Code(avant.MarqueurMotDePasseVide)));
  // Without this the tests that run later would see "#autre#" as marker. The checks above use
  // EXPECT, which lets control reach this line even after a failure.
  DefinirReglagesBaseUtilisateurs(avant);
}

TEST(ReglagesBaseUtilisateurs, SeparateurReglableFermeChaqueMorceauDesClesDIdentification) {
  const TReglagesBaseUtilisateurs avant = ReglagesBaseUtilisateurs();
  // The code is cut to three characters, so "ABCD" gives "ABC", and the separator closes the last
  // piece too instead of merely standing between two pieces.
  EXPECT_EQ(CleIdentification("ABCD", "nom"), String("ABC\x1E" "nom\x1E"));
  // Starting from a copy of the current settings changes the separator alone and leaves the marker
  // as it was.
  TReglagesBaseUtilisateurs autre = avant;
  autre.SeparateurCleIdentification = '|';
  DefinirReglagesBaseUtilisateurs(autre);
  EXPECT_EQ(CleIdentification("ABC", "nom"), "ABC|nom|");
  EXPECT_EQ(CleAuthentification("ABC", "a", "b", "c"), "ABC|a|b|c|");
  DefinirReglagesBaseUtilisateurs(avant);
}

TEST(BaseUtilisateursProcessus, CreeeParLeDemarrageDuModuleAvecSesQuatreTables) {
  ASSERT_NE(BaseUtilisateursProcessus(), nullptr);
  EXPECT_NE(BaseUtilisateursProcessus()->TableUtilisateurs(), nullptr);
  EXPECT_NE(BaseUtilisateursProcessus()->TableAffectationsUtilisateurs(), nullptr);
  // ASSERT stops the test here on a null pointer, since the checks below go through it.
  ASSERT_NE(ClientBaseUtilisateursProcessus(), nullptr);
  // With no controller registered, requests are refused.
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->ClientControleurConnecte(), nullptr);
  EXPECT_FALSE(ClientBaseUtilisateursProcessus()->CreerUtilisateur("ABC"));
}

TEST_F(BaseUtilisateurs, LongueurDeNomAuDelaDeLaCapaciteBorneeALInsertion) {
  TypeGroupeUtilisateurs g = Groupe(22, "Long", GU_Consultation);
  // The length is a field of its own, so a record can claim more characters than its text can
  // hold. Insertion brings 255 down to 32 for this name, and 200 down to 30 for the port below.
  g.Nom.Longueur = 255;
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(g));
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(22));
  EXPECT_EQ(base.GroupeCourant().Nom.Longueur, 32);
  TypeProfilServeur p = Profil(12, "Ecole", "49400");
  p.Port.Longueur = 200;
  ASSERT_TRUE(base.InsererProfilServeur(p));
  ASSERT_TRUE(base.ChercherProfilServeur(12));
  EXPECT_EQ(base.ProfilCourant().Port.Longueur, 30);
}

TEST_F(BaseUtilisateurs, BalayageApresReceptionPartielleSupprimeLeNonRecuEtLAnnonce) {
  std::vector<std::pair<TypeGenreModif, std::int32_t>> annonces;
  base.NotificationsUtilisateurs.Ajouter(this, [&](TypeGenreModif g, std::int32_t n, const TypeUtilisateur* a) {
    annonces.push_back({g, n});
    // The listener gets the record with an insertion or a change, and a null pointer with a
    // deletion, where just the number is left to identify the user.
    EXPECT_EQ(a == nullptr, g == GM_Suppression);
  });
  // The marking opens a reception: users whose Present is not set to 1 before the sweep are taken
  // as gone. Here 1 and 3 are received again and 2 is not.
  base.MarquerUtilisateurs();
  for (std::int32_t n : {1, 3}) {
    ASSERT_TRUE(base.ChercherUtilisateur(n));
    TypeUtilisateur recu = base.UtilisateurCourant();
    recu.Present = 1;
    ASSERT_TRUE(base.ModifierUtilisateurLocal(recu, Code("pw")));
  }
  // Whatever the modifications announced is dropped, so that the count below covers the sweep
  // alone.
  annonces.clear();
  base.BalayerUtilisateurs();
  EXPECT_FALSE(base.ChercherUtilisateur(2));
  EXPECT_TRUE(base.ChercherUtilisateur(1));
  EXPECT_TRUE(base.ChercherUtilisateur(3));
  ASSERT_EQ(annonces.size(), 1u);
  EXPECT_EQ(annonces[0].first, GM_Suppression);
  EXPECT_EQ(annonces[0].second, 2);
}

TEST_F(BaseUtilisateurs, TransfertDesInfosNeGardeQueCeQuiAEteRecu) {
  // This opens a transfer that TerminerInfosUtilisateurs closes. Between the two, one group, one
  // user and one assignment are received, each through its local modification.
  base.PreparerInfosUtilisateurs();
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(21));
  TypeGroupeUtilisateurs g = base.GroupeCourant();
  g.Present = 1;
  ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  TypeUtilisateur u = base.UtilisateurCourant();
  u.Present = 1;
  ASSERT_TRUE(base.ModifierUtilisateurLocal(u, Code("pw")));
  ASSERT_TRUE(base.ModifierAffectationLocale(Affectation(101, 10, 21, 3)));
  // Closing the transfer deletes what was not received: group 20, users 1 and 2 and assignment 100
  // go, which leaves one record in each of the three tables counted.
  base.TerminerInfosUtilisateurs();
  EXPECT_EQ(XiNombreArticles(base.TableGroupesUtilisateurs()), 1u);
  EXPECT_EQ(XiNombreArticles(base.TableUtilisateurs()), 1u);
  EXPECT_EQ(XiNombreArticles(base.TableAffectationsUtilisateurs()), 1u);
  EXPECT_TRUE(base.ChercherAffectation(101));
}

TEST(NotificationsUtilisateurs, RetraitDuPremierGardeLesAutresDansLOrdreEtInconnuSansEffet) {
  TBaseUtilisateurs base;
  std::string journal;
  // The addresses of these variables serve as listener keys; their values play no part.
  int a = 0, b = 0, c = 0, jamais = 0;
  base.NotificationsUtilisateurs.Ajouter(&a, [&](auto, auto, auto) { journal += 'a'; });
  base.NotificationsUtilisateurs.Ajouter(&b, [&](auto, auto, auto) { journal += 'b'; });
  base.NotificationsUtilisateurs.Ajouter(&c, [&](auto, auto, auto) { journal += 'c'; });
  // Removing a key that was not registered has to leave the list untouched. Removing the first
  // listener must then keep the other two in their order of registration, hence "bc" for one
  // insertion.
  base.NotificationsUtilisateurs.Retirer(&jamais);
  base.NotificationsUtilisateurs.Retirer(&a);
  ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(1, "AAA", "a"), Code("x")));
  EXPECT_EQ(journal, "bc");
}

TEST_F(BaseUtilisateurs, SuppressionLibereLeMotDePasseEtAnnonceSansArticle) {
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  bool annonce = false;
  base.NotificationsUtilisateurs.Ajouter(this, [&](TypeGenreModif g, std::int32_t n, const TypeUtilisateur* a) {
    // The flag becomes true if the deletion of user 3 arrives with a null record; a later
    // announcement would overwrite it, so it is checked right after the deletion.
    annonce = g == GM_Suppression && n == 3 && a == nullptr;
  });
  ASSERT_TRUE(base.SupprimerUtilisateurCourant());
  EXPECT_TRUE(annonce);
  // The freed slot is taken again by the next user, with its own password.
  ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(6, "NEW", "nouveau"), Code("neuf")));
  std::int32_t resultat = -1;
  EXPECT_TRUE(base.VerifierMotDePasse("NEW", "neuf", resultat));
  // The deleted user is reported as unknown and not as a wrong password, even though a new user
  // has been inserted since.
  EXPECT_FALSE(base.VerifierMotDePasse("MOD", "Secret", resultat));
  EXPECT_EQ(resultat, VMP_UtilisateurInconnu);
}

struct CasRole {
  const char* nom;
  std::int32_t utilisateur;
  bool adminProfil10, adminProfil11, affecte10, affecte11, adminDUnProfil, affecte;
  // Potential administrator, administrator of the served profile 10, and of
  // a served profile 12 that the base does not hold.
  bool adminPotentiel, adminServeur10, adminServeur12;
};

class Roles : public BaseUtilisateurs, public ::testing::WithParamInterface<CasRole> {};

TEST_P(Roles, TestsDeRoleSurLUtilisateurCourant) {
  const CasRole& c = GetParam();
  // User 7 is created for its own case and has no assignment, unlike users 2 and 3 of the fixture.
  if (c.utilisateur == 7) {
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(7, "INV", "invite"), Code("x")));
  }
  // The role tests take no user argument: they read the current user, so this lookup must come
  // first.
  ASSERT_TRUE(base.ChercherUtilisateur(c.utilisateur));
  EXPECT_EQ(base.UtilisateurAdminDuProfil(10), c.adminProfil10);
  EXPECT_EQ(base.UtilisateurAdminDuProfil(11), c.adminProfil11);
  EXPECT_EQ(base.UtilisateurAffecteAuProfil(10), c.affecte10);
  EXPECT_EQ(base.UtilisateurAffecteAuProfil(11), c.affecte11);
  EXPECT_EQ(base.UtilisateurAdminDUnProfil(), c.adminDUnProfil);
  EXPECT_EQ(base.UtilisateurAffecte(), c.affecte);
  EXPECT_EQ(base.UtilisateurAdministrateurPotentiel(), c.adminPotentiel);
  EXPECT_EQ(base.UtilisateurAdminDuServeurCourant(10), c.adminServeur10);
  EXPECT_EQ(base.UtilisateurAdminDuServeurCourant(12), c.adminServeur12);
  // The tests leave the user current.
  EXPECT_EQ(base.UtilisateurCourant().Numero, c.utilisateur);
}

// User 1 has no assignment either, yet passes as administrator and as assigned everywhere except
// on profile 12, which the base does not hold. User 7 counts as assigned to profiles 10 and 11,
// while UtilisateurAffecte answers False: having no assignment leaves the profiles open to him.
// User 2, once assigned to 10, is no longer assigned to 11.
INSTANTIATE_TEST_SUITE_P(BaseUtilisateurs, Roles,
                         ::testing::Values(
                             CasRole{"Superviseur", 1, true, true, true, true, true, true, true, true, false},
                             CasRole{"Administrateur", 2, true, false, true, false, true, true, true, true, false},
                             CasRole{"Modificateur", 3, false, false, true, false, false, true, false, false, false},
                             CasRole{"Invite", 7, false, false, true, true, false, false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BaseUtilisateurs, AdministrateurDuServeurParCodeRendLUtilisateurCourant) {
  // This overload looks the user up by code and leaves the user it found current, which the next
  // check relies on.
  EXPECT_TRUE(base.UtilisateurAdminDuServeurCourant("ADM", 10));
  EXPECT_EQ(base.UtilisateurCourant().Numero, 2);
  EXPECT_FALSE(base.UtilisateurAdminDuServeurCourant("MOD", 10));
  // An unknown code answers False, even right after an administrator was current.
  ASSERT_TRUE(base.ChercherUtilisateur(2));
  EXPECT_FALSE(base.UtilisateurAdminDuServeurCourant("XYZ", 10));
  // The served profile's test keeps the profiles table where it was.
  ASSERT_TRUE(base.ChercherProfilServeur(11));
  EXPECT_TRUE(base.UtilisateurAdminDuServeurCourant("SPR", 10));
  EXPECT_EQ(base.ProfilCourant().Numero, 11);
}

TEST_F(BaseUtilisateurs, GroupeDeLUtilisateurCourantSurUnProfil) {
  // Group 19 has a lower number than 20 but is inserted after it, so the test can tell record
  // order from number order.
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(19, "Autre admin", GU_Administration)));
  ASSERT_TRUE(base.ChercherUtilisateur(1));
  // The supervisor has no assignment on profile 11, so he is given an administrator group instead.
  // User 3 gets the group of his assignment on 10, and on 11, where he has none, the answer is
  // False.
  ASSERT_TRUE(base.ChercherAffectationUtilisateurCourant(11));
  EXPECT_EQ(base.GroupeCourant().Numero, 20);  // the first administrator group in record order
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  ASSERT_TRUE(base.ChercherAffectationUtilisateurCourant(10));
  EXPECT_EQ(base.GroupeCourant().Numero, 21);
  EXPECT_FALSE(base.ChercherAffectationUtilisateurCourant(11));
}

TEST_F(BaseUtilisateurs, GroupeAdministrateurOublieQuandSonGroupeDisparait) {
  // This first search gives the base the chance to remember where the administrator group lies.
  ASSERT_TRUE(base.ChercherGroupeAdministrateur());
  ASSERT_TRUE(base.SupprimerGroupeUtilisateursCourant());
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(23, "Consult", GU_Consultation)));  // takes the freed number
  // Group 23 now sits in the record that group 20 left, so an answer based on a remembered
  // position would hand administration to a consultation group.
  EXPECT_FALSE(base.ChercherGroupeAdministrateur());
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(24, "Admin 2", GU_Administration)));
  ASSERT_TRUE(base.ChercherGroupeAdministrateur());
  EXPECT_EQ(base.GroupeCourant().Numero, 24);
}

TEST_F(BaseUtilisateurs, TestsDuGroupeCourant) {
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
  EXPECT_TRUE(base.GroupeCourantEstAdmin());
  // Group 20 is used by assignment 100, whereas group 22 below is named by no assignment.
  EXPECT_FALSE(base.GroupeCourantNonAffecte());
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(22, "Libre", GU_Consultation)));
  EXPECT_FALSE(base.GroupeCourantEstAdmin());
  EXPECT_TRUE(base.GroupeCourantNonAffecte());
}

TEST_F(BaseUtilisateurs, ParcoursDesAffectationsDUnProfilDansLOrdreDesUtilisateurs) {
  ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(0, "ZER", "zero"), Code("x")));
  // The assignment of user 0 is inserted after the others on profile 10 and still comes first in
  // the walk, which follows user numbers. Assignment 106 belongs to profile 11 and must stay out.
  ASSERT_TRUE(base.InsererAffectation(Affectation(105, 10, 21, 0)));
  ASSERT_TRUE(base.InsererAffectation(Affectation(106, 11, 21, 3)));
  ASSERT_TRUE(base.ChercherAffectation(101));
  std::vector<std::int32_t> vus;
  // A routine that answers False lets the walk run to its end, and the walk then answers False
  // itself.
  EXPECT_FALSE(base.ParcourirAffectationsProfil(10, [&](const TypeAffectationUtilisateur& a) {
    vus.push_back(a.Utilisateur);
    return false;
  }));
  EXPECT_EQ(vus, (std::vector<std::int32_t>{0, 2, 3}));
  // The walk gives the cursor back.
  EXPECT_EQ(base.AffectationCourante().Numero, 101);
  // A routine answering True stops the walk and gives its answer.
  vus.clear();
  EXPECT_TRUE(base.ParcourirUtilisateurs([&](const TypeUtilisateur& u) {
    vus.push_back(u.Numero);
    return u.Numero == 2;
  }));
  EXPECT_EQ(vus, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(BaseUtilisateurs, ProfilServiLibereQuandSonServeurPart) {
  ASSERT_TRUE(base.ChercherProfilServeur(10));
  TypeProfilServeur p = base.ProfilCourant();
  // Both fields are set as for a profile in service, so that releasing it has something to undo.
  p.PlanningCharge = 1;
  p.BaseEnService = 1;
  ASSERT_TRUE(base.ModifierProfilServeurLocal(p));
  ASSERT_TRUE(base.ChercherProfilServeur(11));
  EXPECT_TRUE(base.LibererProfilServeurServi(10));
  EXPECT_EQ(base.ProfilCourant().Numero, 11);  // the cursor is given back
  ASSERT_TRUE(base.ChercherProfilServeur(10));
  EXPECT_EQ(base.ProfilCourant().PlanningCharge, 0);
  EXPECT_EQ(base.ProfilCourant().BaseEnService, 0);
  // The first call already put both fields back to 0, so there is nothing left to release and the
  // answer is False, as it is for the unknown profile 99.
  EXPECT_FALSE(base.LibererProfilServeurServi(10));
  EXPECT_FALSE(base.LibererProfilServeurServi(99));
  base.ViderProfilsServeurs();
  EXPECT_EQ(XiNombreArticles(base.TableProfilServeur()), 0u);
}

TEST_F(BaseUtilisateurs, ModificationEnDoubleRefuseeGardeLArticleEtSonMotDePasse) {
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  TypeUtilisateur image = base.UtilisateurCourant();
  // Code ADM belongs to user 2, so the change is refused as a whole: user 3 keeps the code MOD,
  // and the password "autre" sent with the image must not replace "Secret".
  image.Code = "ADM";
  EXPECT_FALSE(base.ModifierUtilisateurLocal(image, Code("autre")));
  ASSERT_TRUE(base.ChercherUtilisateur(3));
  EXPECT_EQ(base.UtilisateurCourant().Code.Chaine(), "MOD");
  std::int32_t resultat = -1;
  EXPECT_TRUE(base.VerifierMotDePasse("MOD", "Secret", resultat));
}

}  // namespace

// What a session sends of the users base: records in record-number order,
// and no user form ever carries a password, even the asker's own.
TEST_F(BaseUtilisateurs, ParcoursEnvoyeEnOrdreSansAucunMotDePasse) {
  // The walker reads the base and hands each record to a routine as a span of bytes, in the form
  // in which it is sent.
  TParcoursBaseUtilisateurs parcours(base);
  const String secret = Code("Secret");
  // Both values of the masking flag are tried with MOD as the asker, the one user whose own
  // password might be thought fit to send.
  for (const bool masquer : {false, true}) {
    std::vector<std::int32_t> numeros;
    parcours.ParcourirUtilisateurs(masquer, "MOD", [&](std::span<const std::uint8_t> octets) {
      TFormatterUtilisateur lecteur(octets.data(), octets.size());
      TSerializationTypeUtilisateurCrypte forme;
      forme.Lire(lecteur);
      numeros.push_back(forme.Numero);
      // The number is added to the message because the loop over users would otherwise not tell
      // which record failed.
      EXPECT_TRUE(forme.MotDePasse.Code().empty()) << forme.Numero;
      // Searching the raw bytes also catches a password lying outside the field that the form
      // decodes. std::search returns the end of the range when nothing matches; an empty sequence
      // would match at the start, so the check also needs Code to give some characters.
      EXPECT_EQ(std::search(octets.begin(), octets.end(), secret.begin(), secret.end()), octets.end());
    });
    EXPECT_EQ(numeros, (std::vector<std::int32_t>{1, 2, 3}));
  }

  std::vector<std::int32_t> groupes;
  parcours.ParcourirGroupesUtilisateurs([&](std::span<const std::uint8_t> octets) {
    TFormatterGroupeUtilisateursCrypte lecteur(octets.data(), octets.size());
    TSerializationTypeGroupeUtilisateursCrypte forme;
    forme.Lire(lecteur);
    groupes.push_back(forme.Numero);
  });
  EXPECT_EQ(groupes, (std::vector<std::int32_t>{20, 21}));

  std::vector<std::int32_t> profils;
  parcours.ParcourirProfilsServeurs([&](std::span<const std::uint8_t> octets) {
    // A failed ASSERT leaves just this lambda, so the record's number would then be missing from
    // the list compared below.
    ASSERT_EQ(octets.size(), 664u);
    std::int32_t numero;
    // The record number fills the first four bytes. memcpy reads it without requiring the span to
    // be aligned for an integer.
    std::memcpy(&numero, octets.data(), 4);
    profils.push_back(numero);
  });
  EXPECT_EQ(profils, (std::vector<std::int32_t>{10, 11}));

  std::vector<std::int32_t> affectations;
  parcours.ParcourirAffectations([&](std::span<const std::uint8_t> octets) {
    // Assignments have a fixed size too, and also begin with their number.
    ASSERT_EQ(octets.size(), 20u);
    std::int32_t numero;
    std::memcpy(&numero, octets.data(), 4);
    affectations.push_back(numero);
  });
  EXPECT_EQ(affectations, (std::vector<std::int32_t>{100, 101}));
}
