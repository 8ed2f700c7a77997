/*
 * Checks how stored sets of right bits become booleans, and which requester gets which. The first
 * tests convert sets and groups by themselves; the next compute a user's rights from a local base,
 * going from user to assignment to group for one profile. Later fixtures use the process's own
 * base and a registered session, so they empty the one and unregister the other on leaving. The
 * last tests cover the right that a change asks for. Bits in a set and indexes of booleans are two
 * numberings: bit 1 gives boolean 0, bit 54 gives boolean 41.
 */
#include "planning/base/DroitsFonctionnels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"

namespace {

// Builds a set from bit numbers, not from DF_ indexes. The bytes are zeroed first, so the set
// holds the listed bits and nothing else.
TypeEnsembleDroits Ensemble(std::initializer_list<std::uint32_t> bits) {
  TypeEnsembleDroits e;
  std::memset(&e, 0, sizeof e);
  for (std::uint32_t b : bits) e.Ajouter(b);
  return e;
}

// Every bit but 0, with or without the layout marker. Without the marker the set is read as the
// older layout and gets completed, so the two forms exercise different paths.
TypeEnsembleDroits Tous(bool avecMarqueur) {
  TypeEnsembleDroits e;
  std::memset(&e, 0xFF, sizeof e);
  e.Retirer(0);
  if (!avecMarqueur) e.Retirer(kBitDispositionCourante);
  return e;
}

// Turns the array of booleans into the set of its true indexes, so that a failed comparison prints
// the rights concerned instead of a row of zeros and ones.
std::set<std::size_t> Vrais(const TypeDroitsFonctionnels& d) {
  std::set<std::size_t> vrais;
  for (std::size_t i = 0; i < d.size(); ++i)
    if (d[i]) vrais.insert(i);
  return vrais;
}

// Both ends are included: Plage(12, 14, {0}) gives 0, 12, 13 and 14.
std::set<std::size_t> Plage(std::size_t premier, std::size_t dernier, std::set<std::size_t> autres = {}) {
  for (std::size_t i = premier; i <= dernier; ++i) autres.insert(i);
  return autres;
}

// The booleans that create, delete or modify data.
const std::set<std::size_t> kDroitsDeModification = Plage(12, 32, {DF_CreerCursusModules, DF_SupprimerCursusModules,
                                                                   DF_ModifierCursusModules});
// The booleans of the consultation mask.
const std::set<std::size_t> kDroitsDeConsultation = {5, 6, 7, 8, 9, 10, 11, 36, 41};

struct CasEnsemble {
  const char* nom;
  TypeEnsembleDroits ensemble;
  // Indexes of booleans, whereas the set beside them is given in bits.
  std::set<std::size_t> attendus;
};

class LectureEnsemble : public ::testing::TestWithParam<CasEnsemble> {};

// The marker decides the outcome: bit 2 alone is completed to booleans 1, 12 to 32, 36 and 38 to
// 41, while bits 2 and 54 together give just 1 and 41.
TEST_P(LectureEnsemble, AncienneDispositionCompleteeLaNouvelleLueTelleQuelle) {
  EXPECT_EQ(Vrais(EnsembleEnDroits(GetParam().ensemble)), GetParam().attendus);
}

INSTANTIATE_TEST_SUITE_P(
    DroitsFonctionnels, LectureEnsemble,
    ::testing::Values(
        CasEnsemble{"AncienUsageExclusif", Ensemble({1}), Plage(12, 29, {0, 32, 33, 34, 36, 38, 39, 40, 41})},
        CasEnsemble{"AncienCreerSupprimerCours", Ensemble({2}), Plage(12, 32, {1, 36, 38, 39, 40, 41})},
        CasEnsemble{"NouveauJamaisComplete", Ensemble({2, 54}), {1, 41}},
        CasEnsemble{"MasqueConsultation", MasqueConsultation(), kDroitsDeConsultation}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(DroitsFonctionnels, AllerRetourParLEnsembleRendLesMemesBooleensAvecLeMarqueur) {
  // The fixed seed makes the 200 draws the same on each run, so a failing trial number can be
  // replayed.
  std::mt19937 alea(42);
  for (int essai = 0; essai < 200; ++essai) {
    TypeDroitsFonctionnels d{};
    for (auto& b : d) b = std::uint8_t(alea() & 1);
    // Without the marker the set would be read as the older layout, and completing it could add
    // booleans that were not drawn.
    d[DF_DispositionCourante] = 1;
    EXPECT_EQ(EnsembleEnDroits(DroitsEnEnsemble(d)), d) << "essai " << essai;
  }
}

TEST(DroitsFonctionnels, DroitsEnEnsembleNePoseQueLesBitsDesDroits) {
  TypeDroitsFonctionnels d{};
  d[DF_UsageExclusif] = 1;
  d[DF_VoirReservationsSalles] = 1;
  d[DF_RepartirSalles] = 1;
  const TypeEnsembleDroits e = DroitsEnEnsemble(d);
  TypeEnsembleDroits attendu = Ensemble({1, 103, 33});
  // Comparing the raw bytes also shows a stray bit that stands for no right, which reading the set
  // back into booleans could hide. The marker was not set in d, so bit 54 must be absent too.
  EXPECT_EQ(std::memcmp(e.Octets, attendu.Octets, 32), 0);
}

struct CasGroupe {
  const char* nom;
  std::uint8_t genre;
  TypeEnsembleDroits ensemble;
};

class GenreDuGroupe : public ::testing::TestWithParam<CasGroupe> {};

// The genre filters what the set grants. A genre that is neither administration nor modification,
// the unknown 7 included, loses the modification booleans; the other two lose booleans 5 to 7 and
// the viewing of room reservations.
TEST_P(GenreDuGroupe, ConsultationSansDroitDeModificationModificationSansDroitDeConsultation) {
  TypeGroupeUtilisateurs g;
  InitialiserGroupeUtilisateurs(g);
  g.Genre = GetParam().genre;
  g.Droits = GetParam().ensemble;
  const std::set<std::size_t> vrais = Vrais(DroitsGroupe(&g));
  for (std::size_t i = 0; i < DF_Nombre; ++i) {
    if (g.Genre != GU_Administration && g.Genre != GU_Modification) {
      EXPECT_FALSE(kDroitsDeModification.count(i) && vrais.count(i)) << "droit " << i;
    } else {
      EXPECT_FALSE(i >= 5 && i <= 7 && vrais.count(i)) << "droit " << i;
      EXPECT_FALSE(i == DF_VoirReservationsSalles && vrais.count(i));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DroitsFonctionnels, GenreDuGroupe,
                         ::testing::Values(CasGroupe{"ConsultationAncienneDisposition", GU_Consultation, Tous(false)},
                                           CasGroupe{"ConsultationAncienneDispositionVide", GU_Consultation,
                                                     Ensemble({})},
                                           CasGroupe{"ConsultationNouvelleDisposition", GU_Consultation, Tous(true)},
                                           CasGroupe{"GenreInconnuCommeConsultation", 7, Tous(false)},
                                           CasGroupe{"ModificationAncienneDisposition", GU_Modification, Tous(false)},
                                           CasGroupe{"AdministrationNouvelleDisposition", GU_Administration,
                                                     Tous(true)}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The genre is left as InitialiserGroupeUtilisateurs sets it, and it must count as modification
// here. Against the plain reading of the same set in AncienUsageExclusif, boolean 36 is missing:
// the group's genre takes it away after completion.
TEST(DroitsFonctionnels, GroupeDeModificationAncienGardeSesDroitsCompletes) {
  TypeGroupeUtilisateurs g;
  InitialiserGroupeUtilisateurs(g);
  g.Droits = Ensemble({1});
  EXPECT_EQ(Vrais(DroitsGroupe(&g)), Plage(12, 29, {0, 32, 33, 34, 38, 39, 40, 41}));
}

// Inserting a user takes the coded form of a password, not its text. Its value plays no part in
// the rights.
String CodeMotDePasse() { return TMotDePasse("x").Code(); }

// Users SPR (1), MOD (2, modification group on profile 10), CON (3,
// consultation group on profile 10), INV (4, no assignment).
class DroitsDesUtilisateurs : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeGroupeUtilisateurs g;
    InitialiserGroupeUtilisateurs(g);
    g.Numero = 20;
    g.Nom = "Modif";
    // Bits 3 and 12 become boolean 2 and DF_CreerDiplomes; bit 54 keeps the set from being
    // completed.
    g.Droits = Ensemble({3, 12, 54});
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(g));
    g.Numero = 21;
    g.Nom = "Consult";
    // Set only after group 20 has been inserted, so that group keeps the default genre. The same
    // variable serves for both.
    g.Genre = GU_Consultation;
    g.Droits = Tous(false);
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(g));
    const char* codes[] = {"SPR", "MOD", "CON", "INV"};
    for (std::int32_t n = 1; n <= 4; ++n) {
      TypeUtilisateur u;
      InitialiserUtilisateur(u);
      u.Numero = n;
      // Numbers start at 1 and the array at 0, so user 1 is SPR and user 4 is INV.
      u.Code = codes[n - 1];
      u.Login = codes[n - 1];
      ASSERT_TRUE(base.InsererUtilisateur(u, CodeMotDePasse()));
    }
    TypeAffectationUtilisateur a;
    InitialiserAffectation(a);
    a.Numero = 100;
    a.ProfilServeur = 10;
    a.GroupeUtilisateurs = 20;
    a.Utilisateur = 2;
    ASSERT_TRUE(base.InsererAffectation(a));
    // The second assignment reuses the record, so it keeps profile 10 from the first.
    a.Numero = 101;
    a.GroupeUtilisateurs = 21;
    a.Utilisateur = 3;
    ASSERT_TRUE(base.InsererAffectation(a));
  }

  // The profile defaults to 10, the one both assignments name; another number asks for the same
  // user's rights where no assignment exists.
  std::set<std::size_t> DroitsDe(const char* code, bool administrateurLocal = false, std::int32_t profil = 10) {
    return Vrais(DroitsUtilisateur(&base, TIdentiteDroits{code, administrateurLocal}, profil));
  }

  TBaseUtilisateurs base;
};

// An empty code is not treated as an unknown one: it gets nothing, unless the identity says it is
// the local administrator, who then gets the whole modification mask.
TEST_F(DroitsDesUtilisateurs, CodeVideSansDroitAdministrateurLocalNommeExplicitement) {
  EXPECT_TRUE(DroitsDe("").empty());
  EXPECT_EQ(DroitsDe("", true), Vrais(EnsembleEnDroits(MasqueModification())));
}

// A code that names no user still gets the consultation rights, unlike INV, a known user without
// assignment, who gets none.
TEST_F(DroitsDesUtilisateurs, CodeInconnuDonneLesDroitsDeConsultation) {
  EXPECT_EQ(DroitsDe("XYZ"), kDroitsDeConsultation);
}

TEST_F(DroitsDesUtilisateurs, UtilisateurAffecteRecoitLesDroitsDeSonGroupeSurLeProfilServi) {
  EXPECT_EQ(DroitsDe("MOD"), (std::set<std::size_t>{2, DF_CreerDiplomes, 41}));
  // The assignment holds for profile 10 only, so on profile 11 the same user has nothing.
  EXPECT_TRUE(DroitsDe("MOD", false, 11).empty());
  const std::set<std::size_t> consultation = DroitsDe("CON");
  for (std::size_t i : kDroitsDeModification) EXPECT_EQ(consultation.count(i), 0u) << "droit " << i;
  // Group 21 holds nearly every bit, yet its genre brings the result down to exactly the
  // consultation booleans.
  EXPECT_EQ(consultation, kDroitsDeConsultation);
}

// Losing the assignment must not drop a known user back to the consultation rights given to an
// unknown code. INV, who never had one, gives the reference.
TEST_F(DroitsDesUtilisateurs, AffectationRetireeNeDonnePlusAucunDroit) {
  ASSERT_TRUE(base.ChercherAffectation(101));
  ASSERT_TRUE(base.SupprimerAffectationCourante());
  EXPECT_TRUE(DroitsDe("CON").empty());
  EXPECT_TRUE(DroitsDe("INV").empty());
}

// SPR has no assignment, and neither does profile 99. The supervisor's rights therefore come from
// the modification mask, whatever the profile.
TEST_F(DroitsDesUtilisateurs, SuperviseurSansGroupeDAdministrationAuxDroitsDeModification) {
  EXPECT_EQ(DroitsDe("SPR", false, 99), Vrais(EnsembleEnDroits(MasqueModification())));
}

// The group is linked to SPR by its name alone, with no assignment. Its set is far smaller than
// the modification mask, so getting booleans 0 and 41 shows that the group replaces the mask
// instead of adding to it.
TEST_F(DroitsDesUtilisateurs, SuperviseurAuxDroitsDuGroupeNommeCommeLAdministration) {
  TypeGroupeUtilisateurs g;
  InitialiserGroupeUtilisateurs(g);
  g.Numero = 22;
  g.Nom = LibellesGroupes().LibelleGroupeAdministration;
  g.Genre = GU_Administration;
  g.Droits = Ensemble({1, 54});
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(g));
  EXPECT_EQ(DroitsDe("SPR"), (std::set<std::size_t>{0, 41}));
}

// Each table has one current record, shared by whoever uses the base. The cursors are placed on 4,
// 21 and 101, away from the records 2, 20 and 100 that lead to MOD's rights, so a cursor that was
// moved and not put back would show.
TEST_F(DroitsDesUtilisateurs, CalculRendLesCurseursDesTables) {
  ASSERT_TRUE(base.ChercherUtilisateur(4));
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(21));
  ASSERT_TRUE(base.ChercherAffectation(101));
  DroitsDe("MOD");
  DroitsDe("SPR");
  EXPECT_EQ(base.UtilisateurCourant().Numero, 4);
  EXPECT_EQ(base.GroupeCourant().Numero, 21);
  EXPECT_EQ(base.AffectationCourante().Numero, 101);
}

// A session standing in for the server's: names the requester and records
// what would go to the controller.
class SessionEssai : public ISessionDroits {
 public:
  TIdentiteDroits IdentiteCourante() override { return identite; }
  // Records the group and reports success without touching the base, which lets a test tell what
  // was sent from what was changed locally.
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& groupe) override {
    envois.push_back(groupe);
    return true;
  }
  TIdentiteDroits identite;
  std::vector<TypeGroupeUtilisateurs> envois;
};

// The process's users base, emptied before and after, with a registered session.
class DroitsDuProcessus : public ::testing::Test {
 protected:
  // Starts by emptying the base, since it belongs to the process and may hold rows from elsewhere.
  // Bits 9 and 10 let group 20 create and delete teachers but not modify them, which is bit 11.
  void SetUp() override {
    Vider();
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    TypeGroupeUtilisateurs g;
    InitialiserGroupeUtilisateurs(g);
    g.Numero = 20;
    g.Nom = "Modif";
    g.Droits = Ensemble({9, 10, 54});
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(g));
    TypeUtilisateur u;
    InitialiserUtilisateur(u);
    u.Numero = 2;
    u.Code = "MOD";
    u.Login = "mod";
    ASSERT_TRUE(base.InsererUtilisateur(u, CodeMotDePasse()));
    TypeAffectationUtilisateur a;
    InitialiserAffectation(a);
    a.Numero = 100;
    a.ProfilServeur = 10;
    a.GroupeUtilisateurs = 20;
    a.Utilisateur = 2;
    ASSERT_TRUE(base.InsererAffectation(a));
    DefinirNumeroProfilServeurCourant(10);
    // The registration holds a pointer to a member of this fixture, so TearDown must withdraw it
    // before the fixture is destroyed.
    DefinirSessionDroits(&session);
  }
  void TearDown() override {
    DefinirSessionDroits(nullptr);
    DefinirNumeroProfilServeurCourant(0);
    Vider();
  }
  // Recreating a table leaves it empty. The base is fetched anew on each call because the
  // BaseRecreee case frees it and creates another, so a pointer kept from SetUp would dangle. The
  // server profiles are not emptied here.
  static void Vider() {
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    base.CreerTableAffectationsUtilisateurs();
    base.CreerTableUtilisateurs();
    base.CreerTableGroupesUtilisateurs();
  }

  SessionEssai session;
};

TEST_F(DroitsDuProcessus, AccesseursSuiventLeDemandeurEtLesChangementsDuGroupe) {
  session.identite = {"MOD", false};
  EXPECT_TRUE(DroitCreerEnseignants());
  EXPECT_TRUE(DroitSupprimerEnseignants());
  EXPECT_FALSE(DroitModifierEnseignants());
  // The group's new set applies to the next check.
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
  TypeGroupeUtilisateurs g = base.GroupeCourant();
  g.Droits = Ensemble({11, 54});
  // The record is changed in place, with no new session or profile, so the next check has to
  // notice the change by itself.
  ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  EXPECT_FALSE(DroitCreerEnseignants());
  EXPECT_TRUE(DroitModifierEnseignants());
  session.identite = {"", false};
  EXPECT_FALSE(DroitModifierEnseignants());
  // With no session nobody is asking, so the check refuses. The identity set just after would be
  // granted everything if the session were still registered, which shows that it is not consulted.
  DefinirSessionDroits(nullptr);
  session.identite = {"", true};
  EXPECT_FALSE(DroitModifierEnseignants());
}

// The rights of a requester are kept between checks: whatever the
// controller withdraws, or whoever asks next, counts from the next check on.
struct CasRetrait {
  const char* nom;
  // Receives both the base and the identity by reference, so a case can withdraw the right from
  // either side. An ASSERT inside it leaves the function only, and the test goes on to its own
  // checks.
  void (*retirer)(TBaseUtilisateurs& base, TIdentiteDroits& qui);
};

// Takes WithParamInterface and not TestWithParam, because DroitsDuProcessus already derives from
// testing::Test and a second such base would be ambiguous.
class RetraitDeDroit : public DroitsDuProcessus, public ::testing::WithParamInterface<CasRetrait> {};

TEST_P(RetraitDeDroit, CompteDesLaVerificationSuivante) {
  session.identite = {"MOD", false};
  ASSERT_TRUE(DroitCreerEnseignants());
  // Asked twice so that the rights are already kept when the withdrawal comes; the test is about
  // dropping them in time.
  ASSERT_TRUE(DroitCreerEnseignants());
  GetParam().retirer(*BaseUtilisateursProcessus(), session.identite);
  EXPECT_FALSE(DroitCreerEnseignants());
  EXPECT_FALSE(DroitSupprimerEnseignants());
}

INSTANTIATE_TEST_SUITE_P(
    DroitsDuProcessus, RetraitDeDroit,
    ::testing::Values(
        CasRetrait{"EnsembleDuGroupe",
                   [](TBaseUtilisateurs& base, TIdentiteDroits&) {
                     ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
                     TypeGroupeUtilisateurs g = base.GroupeCourant();
                     // The marker stays, so the set is read as it is and not completed as an older
                     // one.
                     g.Droits = Ensemble({54});
                     ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
                   }},
        CasRetrait{"GroupeDeConsultation",
                   [](TBaseUtilisateurs& base, TIdentiteDroits&) {
                     ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
                     TypeGroupeUtilisateurs g = base.GroupeCourant();
                     // Bits 9 and 10 remain in the set; only the genre changes, and that is enough
                     // to remove the creating and deleting rights.
                     g.Genre = GU_Consultation;
                     ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
                   }},
        CasRetrait{"AffectationSupprimee",
                   [](TBaseUtilisateurs& base, TIdentiteDroits&) {
                     ASSERT_TRUE(base.ChercherAffectation(100));
                     ASSERT_TRUE(base.SupprimerAffectationCourante());
                   }},
        CasRetrait{"UtilisateurSupprime",
                   [](TBaseUtilisateurs& base, TIdentiteDroits&) {
                     // MOD then names no user and falls under the rule for unknown codes, whose
                     // consultation rights do not include creating teachers.
                     ASSERT_TRUE(base.ChercherUtilisateur(2));
                     ASSERT_TRUE(base.SupprimerUtilisateurCourant());
                   }},
        // The controller sends the base again without the assignment.
        CasRetrait{"BaseRenvoyeeSansLAffectation",
                   [](TBaseUtilisateurs& base, TIdentiteDroits&) {
                     // Opens a full resend of the base. The user and the group are marked present
                     // again before it is closed; assignment 100 is not, so closing the resend
                     // removes it.
                     base.PreparerInfosUtilisateurs();
                     ASSERT_TRUE(base.ChercherUtilisateur(2));
                     TypeUtilisateur u = base.UtilisateurCourant();
                     u.Present = 1;
                     ASSERT_TRUE(base.ModifierUtilisateurLocal(u, CodeMotDePasse()));
                     ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
                     TypeGroupeUtilisateurs g = base.GroupeCourant();
                     g.Present = 1;
                     ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
                     base.TerminerInfosUtilisateurs();
                   }},
        CasRetrait{"AutreProfilServi",
                   [](TBaseUtilisateurs&, TIdentiteDroits&) { DefinirNumeroProfilServeurCourant(11); }},
        CasRetrait{"AutreDemandeur", [](TBaseUtilisateurs&, TIdentiteDroits& qui) { qui.CodeUtilisateur = "AUT"; }},
        // A new users base, likely at the address of the one freed.
        CasRetrait{"BaseRecreee",
                   [](TBaseUtilisateurs&, TIdentiteDroits&) {
                     // Rights kept by the address of the base alone could pass for valid here. The
                     // base parameter is left unnamed, as its reference is dead once the base is
                     // freed.
                     LibererBaseUtilisateurs();
                     CreerBaseUtilisateurs();
                   }}),
    [](const auto& info) { return std::string(info.param.nom); });

// Saving goes through the session: it hands over a group with the new set and leaves the base
// alone.
TEST_F(DroitsDuProcessus, EnregistrementEnvoieLeGroupeSansToucherLaCopieLocale) {
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
  TypeDroitsFonctionnels d{};
  d[DF_CreerCours] = 1;
  // The marker travels with the set, so the receiver reads back exactly the chosen rights.
  d[DF_DispositionCourante] = 1;
  EXPECT_TRUE(EnregistrerDroitsProfilCourant(d));
  ASSERT_EQ(session.envois.size(), 1u);
  EXPECT_EQ(session.envois[0].Numero, 20);
  EXPECT_EQ(Vrais(EnsembleEnDroits(session.envois[0].Droits)), (std::set<std::size_t>{DF_CreerCours, 41}));
  // Bit 9 comes from SetUp and is still there, and bit 24 has not appeared, so the local group is
  // unchanged after the save.
  EXPECT_TRUE(base.GroupeCourant().Droits.Contient(9));
  EXPECT_FALSE(base.GroupeCourant().Droits.Contient(24));
  DefinirSessionDroits(nullptr);
  // With no session there is nowhere to send the group, and the caller learns it from the false
  // result.
  EXPECT_FALSE(EnregistrerDroitsProfilCourant(d));
}

}  // namespace

namespace {

// --- the rights a change asks

struct CasGenre {
  const char* nom;
  std::uint8_t genre;
  TActionDroit action;
  std::size_t droit;  // DF_Nombre: none
};
// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// bytes.
void PrintTo(const CasGenre& c, std::ostream* os) { *os << c.nom; }

class DroitDuGenre : public ::testing::TestWithParam<CasGenre> {};

// One map for every table: a group takes the teachers' rights (deleting a
// group asks right 16, not the parts' 22), and a genre no right covers is
// refused whatever the requester holds.
TEST_P(DroitDuGenre, UneSeuleCarteDonneLeDroitDeChaqueGenre) {
  const CasGenre& c = GetParam();
  EXPECT_EQ(PositionDroitSurGenre(c.genre, c.action), c.droit);
  // Three probes follow: all rights held, only the expected one, and all but that one. Together
  // they show that this right is both enough and necessary.
  TypeDroitsFonctionnels tous{};
  tous.fill(1);
  EXPECT_EQ(DroitSurGenre(tous, c.genre, c.action), c.droit != DF_Nombre);
  // DF_Nombre means that no right applies; it is not the index of one, so the probes below cannot
  // use it.
  if (c.droit == DF_Nombre) return;
  TypeDroitsFonctionnels seul{};
  seul[c.droit] = 1;
  EXPECT_TRUE(DroitSurGenre(seul, c.genre, c.action));
  TypeDroitsFonctionnels sauf = tous;
  sauf[c.droit] = 0;
  EXPECT_FALSE(DroitSurGenre(sauf, c.genre, c.action));
}

// Genres 3 and 4, the named and unnamed parts, share the same rights, so creating and modifying
// are tried on one and deleting on the other. From 6 upwards no right applies.
INSTANTIATE_TEST_SUITE_P(
    DroitsFonctionnels, DroitDuGenre,
    ::testing::Values(CasGenre{"ProfesseurCreer", 0, TActionDroit::Creer, DF_CreerEnseignants},
                      CasGenre{"ProfesseurModifier", 0, TActionDroit::Modifier, DF_ModifierEnseignants},
                      CasGenre{"ProfesseurSupprimer", 0, TActionDroit::Supprimer, DF_SupprimerEnseignants},
                      CasGenre{"GroupeCreer", 1, TActionDroit::Creer, DF_CreerEnseignants},
                      CasGenre{"GroupeModifier", 1, TActionDroit::Modifier, DF_ModifierEnseignants},
                      CasGenre{"GroupeSupprimer", 1, TActionDroit::Supprimer, DF_SupprimerEnseignants},
                      CasGenre{"ClasseCreer", 2, TActionDroit::Creer, DF_CreerDiplomes},
                      CasGenre{"ClasseModifier", 2, TActionDroit::Modifier, DF_ModifierDiplomes},
                      CasGenre{"ClasseSupprimer", 2, TActionDroit::Supprimer, DF_SupprimerDiplomes},
                      CasGenre{"PartieNommeeCreer", 3, TActionDroit::Creer, DF_CreerTDEtOptions},
                      CasGenre{"PartieNommeeModifier", 3, TActionDroit::Modifier, DF_ModifierTDEtOptions},
                      CasGenre{"PartieSansNomSupprimer", 4, TActionDroit::Supprimer, DF_SupprimerTDEtOptions},
                      CasGenre{"SalleCreer", 5, TActionDroit::Creer, DF_CreerSalles},
                      CasGenre{"SalleModifier", 5, TActionDroit::Modifier, DF_ModifierSalles},
                      CasGenre{"SalleSupprimer", 5, TActionDroit::Supprimer, DF_SupprimerSalles},
                      CasGenre{"GenreInconnu", 6, TActionDroit::Modifier, DF_Nombre},
                      CasGenre{"GenreAbsent", 0xFF, TActionDroit::Supprimer, DF_Nombre}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(DroitsFonctionnels, ChaqueGenreDeFamilleDemandeLeDroitDeModifierCeQuIlGroupe) {
  // The position in this array is the family's genre. Genres 5 and 6 ask for the same right.
  const std::size_t attendus[] = {DF_ModifierMatieres, DF_ModifierEnseignants, DF_ModifierDiplomes,
                                  DF_ModifierEtudiants, DF_ModifierSalles,      DF_ModifierCursusModules,
                                  DF_ModifierCursusModules};
  for (std::uint8_t genre = 0; genre < 7; ++genre) EXPECT_EQ(PositionDroitSurFamille(genre), attendus[genre]);
  EXPECT_EQ(PositionDroitSurFamille(7), std::size_t(DF_Nombre));
  TypeDroitsFonctionnels tous{};
  tous.fill(1);
  // Even a requester holding everything is refused for a genre outside the table.
  EXPECT_FALSE(DroitSurFamille(tous, 0xFF));
}

// The rights that change data are the booleans 0 to 4, 12 to 35 and 37 to
// 40; a consultation group's rights hold none of them.
TEST(DroitsFonctionnels, SeulsLesDroitsQuiChangentLesDonneesPermettentUneModification) {
  // One boolean is set at a time, so each is judged alone. Those expected to change nothing, 5 to
  // 11, 36 and 41, are the ones in kDroitsDeConsultation.
  for (std::size_t i = 0; i < DF_Nombre; ++i) {
    TypeDroitsFonctionnels d{};
    d[i] = 1;
    const bool change = i <= 4 || (i >= 12 && i <= 35) || (i >= 37 && i <= 40);
    EXPECT_EQ(DetientDroitDeModification(d), change) << i;
  }
  TypeGroupeUtilisateurs consultation;
  InitialiserGroupeUtilisateurs(consultation);
  consultation.Genre = GU_Consultation;
  // Fills every bit, marker included, so the genre alone must remove the rights that change data.
  std::memset(&consultation.Droits, 0xFF, sizeof consultation.Droits);
  EXPECT_FALSE(DetientDroitDeModification(DroitsGroupe(&consultation)));
}

// Only the outermost command of a client's request is its own change: what
// it runs inside, and what the server does outside any request, is not.
TEST(DroitsFonctionnels, SeuleLaCommandeExterieureDUneRequeteEstUnChangementDuClient) {
  TContexteRequeteLocal contexte;
  EXPECT_FALSE(ChangementDemandeParClient());
  contexte->CodeRequeteCourante = 0x80060100;
  EXPECT_TRUE(ChangementDemandeParClient());
  {
    // Puts a command on the stack for the length of the block. While it is there the answer is no;
    // its destructor takes it off and the answer is yes again.
    TCommandeEnCours enCours(0x80060100);
    EXPECT_FALSE(ChangementDemandeParClient());
  }
  EXPECT_TRUE(ChangementDemandeParClient());
  contexte->CodeRequeteCourante = 0;
}

}  // namespace

// Walks one requester through the conditions in turn; each step changes one thing and relies on
// the state left by the step before.
TEST_F(DroitsDuProcessus, AdministrateurLeServeurHorsRequeteOuUnAdministrateurDuProfilServi) {
  TContexteRequeteLocal contexte;
  session.identite = {"MOD", false};
  EXPECT_TRUE(EstAdministrateur()) << "outside a request, the server itself";
  // A request code other than 0 puts the code inside a request, and from here on the requester's
  // identity counts.
  contexte->CodeRequeteCourante = 0x80010002;
  EXPECT_FALSE(EstAdministrateur()) << "a modification group";
  session.identite = {"", true};
  EXPECT_TRUE(EstAdministrateur()) << "the server's own administrator, named";
  // An administration group on the served profile, which must exist.
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(20));
  TypeGroupeUtilisateurs g = base.GroupeCourant();
  g.Genre = GU_Administration;
  ASSERT_TRUE(base.ModifierGroupeUtilisateursLocal(g));
  session.identite = {"MOD", false};
  // Empties the profiles, so profile 10 is still the served number but has no record. The
  // administration genre is then not enough.
  base.CreerTableProfilServeur();
  EXPECT_FALSE(EstAdministrateur()) << "a profile that no longer exists";
  TypeProfilServeur p;
  InitialiserProfilServeur(p);
  p.Numero = 10;
  p.Nom = "Servi";
  ASSERT_TRUE(base.InsererProfilServeur(p));
  // Places the users' cursor on a known record, because the check looks the requester up in that
  // same table.
  ASSERT_TRUE(base.ChercherUtilisateur(2));
  const std::uint32_t courant = XiNumeroCourant(base.TableUtilisateurs());
  EXPECT_TRUE(EstAdministrateur());
  EXPECT_EQ(XiNumeroCourant(base.TableUtilisateurs()), courant) << "the users' cursor kept";
  contexte->CodeRequeteCourante = 0;
  // The fixture's emptying leaves this table alone, so the profile added here has to be removed by
  // the test itself.
  base.CreerTableProfilServeur();
}
