/*
 * Exercises the login checks that guard the server's actions, against a small users base filled
 * afresh for each test. A scripted dialog supplies the typed codes and passwords and records what
 * it was shown, so a test can compare the verdict, the boxes and the number of displays. The
 * tables cover the three kinds of login and then the administrator check, which first considers
 * the user already logged in and turns to the dialog if none is known. Further tests follow the
 * last login code, the warning for a user without an assignment, and the answers given without a
 * screen. The base and its client are process-wide, and the checks must leave the tables' current
 * records where they stood.
 */
#include "app/VerificationLogin.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "database/TableXi.h"
#include "kernel/coding/Codage.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/VieBase.h"
#include "support/EnregistrementsUtilisateurs.h"

namespace {

using namespace essai_utilisateurs;

// The dialog: hands out the typed pairs in turn (none: cancelled), records
// what it was shown and the boxes.
class TSaisieEssai : public ISaisieLogin {
 public:
  // One entry per display of the dialog, in order; an empty entry is a cancel. Running past the
  // end also cancels, so a check that asks too often ends instead of looping.
  std::vector<std::optional<std::pair<String, String>>> saisies;
  std::vector<String> proposes;
  std::vector<bool> modifiables;
  std::vector<String> boites;
  // The display is recorded before the answer is looked up, so the size of proposes is the number
  // of the current try: on the third call it is 3 and entry 2 is read. On a cancel, code and
  // motDePasse are left as the caller set them.
  bool Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) override {
    proposes.push_back(codePropose);
    modifiables.push_back(codeModifiable);
    if (proposes.size() > saisies.size() || !saisies[proposes.size() - 1]) return false;
    code = saisies[proposes.size() - 1]->first;
    motDePasse = saisies[proposes.size() - 1]->second;
    return true;
  }
  void Informer(const String& texte) override { boites.push_back(texte); }
};

constexpr std::int32_t kProfil = 10;
// This profile exists but nobody is assigned to it, which separates rights on one profile from
// rights on another.
constexpr std::int32_t kAutreProfil = 11;

// SPR the supervisor; ADM administrator of profile 10 with the flag; CNS in
// a consultation group of profile 10, flag clear; SAN without assignment.
class VerificationLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client is released before the base and created after it, the same order as in TearDown.
    // Starting from a release also drops whatever an earlier test left in the process.
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    Vider(base);
    // An ASSERT inside this lambda leaves the lambda only: SetUp goes on, with the failure already
    // recorded.
    auto utilisateur = [&](std::int32_t numero, const char* code, const char* mdp, bool admin) {
      TMotDePasse motDePasse{String()};
      // SetValeur returns a null pointer on success, hence the comparison with nullptr.
      ASSERT_EQ(motDePasse.SetValeur(mdp), nullptr);
      ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(numero, code, code, admin), motDePasse));
    };
    utilisateur(1, "SPR", "spr", true);
    utilisateur(2, "ADM", "adm", true);
    utilisateur(3, "CNS", "cns", false);
    utilisateur(4, "SAN", "san", false);
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(1, "Administrateurs", GU_Administration)));
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(3, "Lecteurs", GU_Consultation)));
    ASSERT_TRUE(base.InsererProfilServeur(Profil(kProfil, "Lycee", "49162")));
    ASSERT_TRUE(base.InsererProfilServeur(Profil(kAutreProfil, "College", "49163")));
    // The arguments are the assignment's number, the profile, the group and the user: ADM, user 2,
    // is in group 1, and on the next line CNS, user 3, is in group 3. SPR gets no assignment, so
    // its rights cannot come from one.
    ASSERT_TRUE(base.InsererAffectation(Affectation(100, kProfil, 1, 2)));
    ASSERT_TRUE(base.InsererAffectation(Affectation(101, kProfil, 3, 3)));
    // Gives the dialog a known code to propose; the table of cases relies on it being SPR.
    ClientBaseUtilisateursProcessus()->DefinirCodeIdentification("SPR");
  }
  void TearDown() override {
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
  }

  TContexteRequeteLocal contexte;
};

using Saisie = std::optional<std::pair<String, String>>;

struct CasLogin {
  const char* nom;
  std::int32_t genre;
  std::vector<Saisie> saisies;
  bool admis;
  // Texts expected from the dialog's Informer, in order. They are kept as keys and translated when
  // the test runs.
  std::vector<const char*> boites;  // keys
  // Counts the displays of the dialog, including those answered by a cancel or an empty code, so
  // it may exceed the number of boxes.
  std::size_t affichages;
};

class VerifierLoginCas : public VerificationLogin, public ::testing::WithParamInterface<CasLogin> {};

TEST_P(VerifierLoginCas, AdmisOuRefuseAvecSesBoites) {
  const CasLogin& cas = GetParam();
  TSaisieEssai saisie;
  saisie.saisies = cas.saisies;
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  // Places the groups table on group 3 before the check. ADM belongs to group 1, so a lookup that
  // did not restore the current record would show in the last line of the test.
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(3));
  EXPECT_EQ(VerifierLogin(kProfil, cas.genre, saisie), cas.admis);
  std::vector<String> attendues;
  for (const char* cle : cas.boites) attendues.push_back(TexteCle(cle));
  EXPECT_EQ(saisie.boites, attendues);
  EXPECT_EQ(saisie.proposes.size(), cas.affichages);
  // The supervisor only: the code is fixed to SPR; else the last login code
  // is proposed and may be changed.
  for (std::size_t i = 0; i < saisie.proposes.size(); ++i) {
    // SPR is expected at every try, not just the first: a wrong password does not change the code
    // proposed next.
    EXPECT_EQ(saisie.proposes[i], "SPR");
    EXPECT_EQ(saisie.modifiables[i], cas.genre != VL_Superviseur);
  }
  EXPECT_EQ(base.GroupeCourant().Numero, 3) << "the groups table moved";
}

// Has the type Saisie so that it can stand in a list beside the results of Tape.
const Saisie kAnnule = std::nullopt;
Saisie Tape(const char* code, const char* mdp) { return std::pair<String, String>{code, mdp}; }

// Three wrong passwords end the check, but an empty or blank code costs no try and shows no box.
// In CodeVideNeComptePas, entries 1 and 3 are blank, 2 and 4 are wrong, and entry 5 is thus the
// third counted try and succeeds: five displays, two boxes. A cancel ends the check at once, even
// when a good pair follows in the list.
INSTANTIATE_TEST_SUITE_P(
    VerificationLogin, VerifierLoginCas,
    ::testing::Values(
        CasLogin{"SuperviseurAvecSonMotDePasse", VL_Superviseur, {Tape("SPR", "spr")}, true, {}, 1},
        // The code cannot be changed: another user's password is SPR's wrong one.
        CasLogin{"SuperviseurSeulAutreCodeSansEffet",
                 VL_Superviseur,
                 {Tape("ADM", "adm"), Tape("ADM", "adm"), Tape("ADM", "adm")},
                 false,
                 {"NetUserLoginIncorrect", "NetUserLoginIncorrect", "NetUserLoginIncorrect"},
                 3},
        CasLogin{"AdministrateurDuProfil", VL_AdministrateurProfil, {Tape("ADM", "adm")}, true, {}, 1},
        CasLogin{"CodeEnMinusculesMisEnCapitales", VL_AdministrateurProfil, {Tape("adm", "adm")}, true, {}, 1},
        CasLogin{"SuperviseurPasseToujours", VL_AdministrateurProfil, {Tape("SPR", "spr")}, true, {}, 1},
        CasLogin{"GroupeDeConsultation",
                 VL_AdministrateurProfil,
                 {Tape("CNS", "cns")},
                 false,
                 {"NetUserUtilisateurNonAutorise"},
                 1},
        CasLogin{"SansAffectationSurLeProfil",
                 VL_AdministrateurProfil,
                 {Tape("SAN", "san")},
                 false,
                 {"NetUserUtilisateurSansDoitsPourceServeur"},
                 1},
        CasLogin{"DrapeauAdministrateur", VL_Administrateur, {Tape("ADM", "adm")}, true, {}, 1},
        CasLogin{"DrapeauAdministrateurAbsent",
                 VL_Administrateur,
                 {Tape("CNS", "cns")},
                 false,
                 {"NetUserUtilisateurNEstPasAdministrateur"},
                 1},
        // The fourth try is never asked.
        CasLogin{"TroisMauvaisMotsDePasse",
                 VL_Administrateur,
                 {Tape("ADM", "x"), Tape("ADM", "y"), Tape("ZZZ", "adm"), Tape("ADM", "adm")},
                 false,
                 {"NetUserLoginIncorrect", "NetUserLoginIncorrect", "NetUserLoginIncorrect"},
                 3},
        CasLogin{"CodeVideNeComptePas",
                 VL_Administrateur,
                 {Tape("", "x"), Tape("ADM", "x"), Tape(" ", "x"), Tape("ADM", "y"), Tape("ADM", "adm")},
                 true,
                 {"NetUserLoginIncorrect", "NetUserLoginIncorrect"},
                 5},
        CasLogin{"AnnuleSansBoite", VL_Administrateur, {kAnnule, Tape("ADM", "adm")}, false, {}, 1},
        CasLogin{"AnnuleApresUnRefus",
                 VL_Administrateur,
                 {Tape("ADM", "x"), kAnnule},
                 false,
                 {"NetUserLoginIncorrect"},
                 2}),
    [](const auto& info) { return std::string(info.param.nom); });

// An accepted login becomes the last login code, proposed next time, and the
// current user code; a refused one changes neither.
TEST_F(VerificationLogin, LoginAdmisDevientLeDernierCodeEtLUtilisateurCourant) {
  TSaisieEssai refus;
  // The password of CNS is right but its group only consults, so the login is refused on rights,
  // after the identification itself succeeded. The last login code moves from SPR to CNS all the
  // same.
  refus.saisies = {Tape("CNS", "cns")};
  EXPECT_FALSE(VerifierLogin(kProfil, VL_AdministrateurProfil, refus));
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "CNS")
      << "the password was right: the code is recorded before the rights are checked";
  TSaisieEssai mauvais;
  // Here the password itself is wrong, and the code typed must not replace CNS. The cancel then
  // ends the check, after CNS has been proposed both times.
  mauvais.saisies = {Tape("ADM", "x"), kAnnule};
  EXPECT_FALSE(VerifierLogin(kProfil, VL_Administrateur, mauvais));
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "CNS");
  EXPECT_EQ(mauvais.proposes, (std::vector<String>{"CNS", "CNS"}));

  TSaisieEssai admis;
  admis.saisies = {Tape("ADM", "adm")};
  EXPECT_TRUE(VerifierLogin(kProfil, VL_Administrateur, admis));
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "ADM");
  // Besides the client's last code, an accepted login sets the current user in the request
  // context, which other code reads from there.
  EXPECT_EQ(ContexteRequete().CodeUtilisateurCourant.Chaine(), "ADM");
}

// The server's own login dialog warns a user without an assignment on the
// profile chosen, and leaves the profiles table where it stood.
TEST_F(VerificationLogin, UtilisateurSansAffectationAverti) {
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  struct Cas {
    const char* code;
    std::int32_t profil;
    bool averti;
  };
  // A warning needs a known user, a known profile and no assignment between them. SPR is exempt
  // although it has none; the unknown code XYZ and the profiles 0 and 99 give no warning.
  for (const Cas& cas : {Cas{"SAN", kProfil, true}, Cas{"san", kProfil, true}, Cas{"ADM", kAutreProfil, true},
                         Cas{"ADM", kProfil, false}, Cas{"CNS", kProfil, false}, Cas{"SPR", kProfil, false},
                         Cas{"XYZ", kProfil, false}, Cas{"SAN", 0, false}, Cas{"SAN", 99, false}}) {
    SCOPED_TRACE(std::string(cas.code) + " " + std::to_string(cas.profil));
    // Sets the current profile again for each case. Those on profile 10 would reveal a search that
    // leaves the table on the profile it looked up.
    ASSERT_TRUE(base.ChercherProfilServeur(kAutreProfil));
    TSaisieEssai saisie;
    EXPECT_EQ(AvertirUtilisateurSansAffectation(cas.code, cas.profil, saisie), cas.averti);
    EXPECT_EQ(saisie.boites.size(), cas.averti ? 1u : 0u);
    EXPECT_EQ(base.ProfilCourant().Numero, kAutreProfil);
    if (cas.averti) {
      const String nom = cas.profil == kProfil ? "Lycee" : "College";
      // The comparison goes through std::string because two char pointers would compare addresses.
      // The box shows the code as stored in the base, so "san" is reported as SAN.
      const String code = cas.code == std::string("ADM") ? "ADM" : "SAN";
      EXPECT_EQ(saisie.boites[0], TexteCle("SupConstLutilisateur1") + " " + code + " " +
                                      TexteCle("EcrIdentificationAffecteAAuncunProfil") + " " + nom + ".\r\n" +
                                      TexteCle("EcrIdentificationEffectuerOperation"));
    }
  }
}

// --- the check before a guarded action of the main window

struct CasAdministrateur {
  const char* nom;
  const char* login;       // the user the window logged in as
  // A user number, with 0 for none known.
  std::int32_t connu;      // the administrator known before
  bool demander;           // DemanderLogin
  bool superviseur;
  // With 0 there is no profile to administer, and the user's administrator flag decides instead.
  std::int32_t profil;
  std::vector<Saisie> saisies;
  bool admis;
  // The user found is remembered even when refused: CNS leaves 3 here although the action is
  // denied. A login refused in the dialog leaves 0.
  std::int32_t connuApres;
  // This box goes through the general message hook, unlike those of the dialog below. A refusal
  // inside the dialog shows the dialog's own boxes and not this one as well.
  bool droitsInsuffisants;         // the refusal box of the window
  std::vector<const char*> boites;  // the dialog's, by key
  std::size_t affichages;
};

class VerifierAdministrateurCas : public VerificationLogin, public ::testing::WithParamInterface<CasAdministrateur> {
 protected:
  void TearDown() override {
    // The hook refers to a local variable of the test body, so it must be removed before another
    // test can show a message. TearDown also runs when an ASSERT has cut the test short.
    HookAfficherMessage = nullptr;
    VerificationLogin::TearDown();
  }
};

TEST_P(VerifierAdministrateurCas, AdmisOuRefuseSansToucherLaTableDesUtilisateurs) {
  const CasAdministrateur& cas = GetParam();
  std::vector<std::pair<String, String>> messages;
  HookAfficherMessage = [&](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t, TObject*,
                            bool) {
    // Stored with the title first, the reverse of the order in which the hook receives them.
    messages.push_back({titre, texte});
    return mrOk;
  };
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  // Places the users table on SAN. Looking up ADM, CNS or SPR moves it, and the check has to bring
  // it back to user 4.
  ASSERT_TRUE(base.ChercherUtilisateur(4));
  TAdministrateurConnu etat{cas.connu, cas.demander};
  TSaisieEssai saisie;
  saisie.saisies = cas.saisies;
  EXPECT_EQ(VerifierLoginAdministrateur(etat, cas.superviseur, cas.profil, cas.login, saisie), cas.admis);
  EXPECT_EQ(etat.AdministrateurConnecte, cas.connuApres);
  // The demand is used up in all cases, even when a known user settles the matter and no dialog
  // appears.
  EXPECT_FALSE(etat.DemanderLogin) << "asked at most once per demand";
  std::vector<String> boites;
  for (const char* cle : cas.boites) boites.push_back(TexteCle(cle));
  EXPECT_EQ(saisie.boites, boites);
  EXPECT_EQ(saisie.proposes.size(), cas.affichages);
  if (cas.droitsInsuffisants)
    EXPECT_EQ(messages, (std::vector<std::pair<String, String>>{
                            {TexteCle("EslPrincipalAccesImpossible"), TexteCle("EslPrincipalVosDroitsInsuff")}}));
  else
    EXPECT_TRUE(messages.empty());
  EXPECT_EQ(base.UtilisateurCourant().Numero, 4) << "the users table moved";
}

// The login decides if it names a user of the base, then the administrator already known, then the
// dialog if it was demanded. For instance ZZZ is in no table, so the dialog is shown once, ADM
// answers, and user 2 becomes the known administrator. Without a demand the same situation is
// refused with no display, even though a good pair is ready.
INSTANTIATE_TEST_SUITE_P(
    VerificationLogin, VerifierAdministrateurCas,
    ::testing::Values(
        // The user the window logged in as decides, without a dialog.
        CasAdministrateur{"AdministrateurDuProfilServi", "ADM", 0, true, false, kProfil, {}, true, 2, false, {}, 0},
        CasAdministrateur{"CodeEnMinuscules", "adm", 0, true, false, kProfil, {}, true, 2, false, {}, 0},
        CasAdministrateur{"GroupeDeConsultation", "CNS", 0, true, false, kProfil, {}, false, 3, true, {}, 0},
        // The administrator flag does not make an administrator of a profile.
        CasAdministrateur{"DrapeauSansAffectationSurLeProfil", "ADM", 0, true, false, kAutreProfil, {}, false, 2, true,
                          {}, 0},
        CasAdministrateur{"SuperviseurAdministrateurDeToutProfil", "SPR", 0, true, false, kAutreProfil, {}, true, 1,
                          false, {}, 0},
        CasAdministrateur{"SansProfilLeDrapeau", "ADM", 0, true, false, 0, {}, true, 2, false, {}, 0},
        CasAdministrateur{"SansProfilDrapeauAbsent", "SAN", 0, true, false, 0, {}, false, 4, true, {}, 0},
        CasAdministrateur{"SuperviseurVoulu", "SPR", 0, true, true, kProfil, {}, true, 1, false, {}, 0},
        CasAdministrateur{"SuperviseurVouluAutreAdministrateur", "ADM", 0, true, true, kProfil, {}, false, 2, true, {},
                          0},
        // Known from an earlier check: kept while the window has no login.
        CasAdministrateur{"ConnuAvantSansLogin", "", 3, true, false, kProfil, {}, false, 3, true, {}, 0},
        // None known: a login is asked only when asked for, and an unknown
        // user never goes through unasked.
        CasAdministrateur{"InconnuSansDemandeRefuse", "", 0, false, false, kProfil, {Tape("ADM", "adm")}, false, 0,
                          true, {}, 0},
        CasAdministrateur{"InconnuDemandeAdmis", "ZZZ", 0, true, false, kProfil, {Tape("ADM", "adm")}, true, 2, false,
                          {}, 1},
        CasAdministrateur{"InconnuDemandeRefuse", "", 0, true, false, kProfil, {Tape("CNS", "cns")}, false, 0, false,
                          {"NetUserUtilisateurNonAutorise"}, 1},
        CasAdministrateur{"InconnuDemandeSuperviseurSeul", "", 0, true, true, kProfil, {Tape("ADM", "adm"), kAnnule},
                          false, 0, false, {"NetUserLoginIncorrect"}, 2},
        CasAdministrateur{"InconnuDemandeAnnule", "", 0, true, false, 0, {kAnnule}, false, 0, false, {}, 1}),
    [](const auto& info) { return std::string(info.param.nom); });

// Nobody to ask for: with no user in the base, nobody can be an
// administrator, and the action is refused without a dialog.
TEST_F(VerificationLogin, BaseSansUtilisateurRefuseeSansDialogue) {
  // Emptying the base also removes ADM, so the login given below names nobody; the demand is set,
  // yet no dialog may open.
  Vider(*BaseUtilisateursProcessus());
  TAdministrateurConnu etat{0, true};
  TSaisieEssai saisie;
  EXPECT_FALSE(VerifierLoginAdministrateur(etat, false, kProfil, "ADM", saisie));
  EXPECT_TRUE(saisie.proposes.empty());
}

// Without a screen the server's own credentials answer the dialog once, and
// nothing is waited for: a refused pair ends the check at the first try.
TEST_F(VerificationLogin, SansEcranLesIdentifiantsDuServeurRepondentUneFois) {
  std::vector<String> journal;
  // Shared by the three blocks and never reset, so each expected value includes the requests of
  // the blocks before.
  int motsDePasse = 0;
  // Returns a function that counts its calls, so the test sees when the password is really
  // requested and not just when the dialog is built. The inner function refers to the counter,
  // which therefore has to outlive it.
  const auto motDePasse = [&](const char* mdp) {
    return [&motsDePasse, mdp] {
      ++motsDePasse;
      return String(mdp);
    };
  };
  {
    TSaisieLoginSansEcran sansEcran("ADM", motDePasse("adm"), [&](const String& t) { journal.push_back(t); });
    TAdministrateurConnu etat{0, true};
    // Its own login unknown to the window (another code): the dialog's turn.
    EXPECT_TRUE(VerifierLoginAdministrateur(etat, false, kProfil, "", sansEcran));
    // The number of ADM, found through the answer without a screen exactly as through a typed one.
    EXPECT_EQ(etat.AdministrateurConnecte, 2);
    EXPECT_EQ(motsDePasse, 1);
  }
  {
    TSaisieLoginSansEcran sansEcran("ADM", motDePasse("faux"), [&](const String& t) { journal.push_back(t); });
    TAdministrateurConnu etat{0, true};
    EXPECT_FALSE(VerifierLoginAdministrateur(etat, false, kProfil, "", sansEcran));
    // The counter goes from 1 to 2: the wrong password is requested a single time, although a
    // dialog with a user in front of it allows three tries.
    EXPECT_EQ(motsDePasse, 2) << "asked once, never three times";
    // Holds for both blocks so far: the accepted login wrote nothing, the refused one a single
    // line.
    EXPECT_EQ(journal, std::vector<String>{TexteCle("NetUserLoginIncorrect")});
  }
  {
    // Known as administrator: the password is not even decoded.
    TSaisieLoginSansEcran sansEcran("ADM", motDePasse("adm"), nullptr);
    TAdministrateurConnu etat{0, true};
    // The window's login already names ADM, so the dialog is not consulted and the counter stays
    // at 2.
    EXPECT_TRUE(VerifierLoginAdministrateur(etat, false, kProfil, "ADM", sansEcran));
    EXPECT_EQ(motsDePasse, 2);
  }
}

}  // namespace
