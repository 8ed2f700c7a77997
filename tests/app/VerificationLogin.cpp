#include "app/VerificationLogin.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "database/TableXi.h"
#include "kernel/coding/Codage.h"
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
  std::vector<std::optional<std::pair<String, String>>> saisies;
  std::vector<String> proposes;
  std::vector<bool> modifiables;
  std::vector<String> boites;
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
constexpr std::int32_t kAutreProfil = 11;

// SPR the supervisor; ADM administrator of profile 10 with the flag; CNS in
// a consultation group of profile 10, flag clear; SAN without assignment.
class VerificationLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
    Vider(base);
    auto utilisateur = [&](std::int32_t numero, const char* code, const char* mdp, bool admin) {
      TMotDePasse motDePasse{String()};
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
    ASSERT_TRUE(base.InsererAffectation(Affectation(100, kProfil, 1, 2)));
    ASSERT_TRUE(base.InsererAffectation(Affectation(101, kProfil, 3, 3)));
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
  std::vector<const char*> boites;  // keys
  std::size_t affichages;
};

class VerifierLoginCas : public VerificationLogin, public ::testing::WithParamInterface<CasLogin> {};

TEST_P(VerifierLoginCas, AdmisOuRefuseAvecSesBoites) {
  const CasLogin& cas = GetParam();
  TSaisieEssai saisie;
  saisie.saisies = cas.saisies;
  TBaseUtilisateurs& base = *BaseUtilisateursProcessus();
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(3));
  EXPECT_EQ(VerifierLogin(kProfil, cas.genre, saisie), cas.admis);
  std::vector<String> attendues;
  for (const char* cle : cas.boites) attendues.push_back(TexteCle(cle));
  EXPECT_EQ(saisie.boites, attendues);
  EXPECT_EQ(saisie.proposes.size(), cas.affichages);
  // The supervisor only: the code is fixed to SPR; else the last login code
  // is proposed and may be changed.
  for (std::size_t i = 0; i < saisie.proposes.size(); ++i) {
    EXPECT_EQ(saisie.proposes[i], "SPR");
    EXPECT_EQ(saisie.modifiables[i], cas.genre != VL_Superviseur);
  }
  EXPECT_EQ(base.GroupeCourant().Numero, 3) << "the groups table moved";
}

const Saisie kAnnule = std::nullopt;
Saisie Tape(const char* code, const char* mdp) { return std::pair<String, String>{code, mdp}; }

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
  refus.saisies = {Tape("CNS", "cns")};
  EXPECT_FALSE(VerifierLogin(kProfil, VL_AdministrateurProfil, refus));
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "CNS")
      << "the password was right: the code is recorded before the rights are checked";
  TSaisieEssai mauvais;
  mauvais.saisies = {Tape("ADM", "x"), kAnnule};
  EXPECT_FALSE(VerifierLogin(kProfil, VL_Administrateur, mauvais));
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "CNS");
  EXPECT_EQ(mauvais.proposes, (std::vector<String>{"CNS", "CNS"}));

  TSaisieEssai admis;
  admis.saisies = {Tape("ADM", "adm")};
  EXPECT_TRUE(VerifierLogin(kProfil, VL_Administrateur, admis));
  EXPECT_EQ(ClientBaseUtilisateursProcessus()->CodeIdentification(), "ADM");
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
  for (const Cas& cas : {Cas{"SAN", kProfil, true}, Cas{"san", kProfil, true}, Cas{"ADM", kAutreProfil, true},
                         Cas{"ADM", kProfil, false}, Cas{"CNS", kProfil, false}, Cas{"SPR", kProfil, false},
                         Cas{"XYZ", kProfil, false}, Cas{"SAN", 0, false}, Cas{"SAN", 99, false}}) {
    SCOPED_TRACE(std::string(cas.code) + " " + std::to_string(cas.profil));
    ASSERT_TRUE(base.ChercherProfilServeur(kAutreProfil));
    TSaisieEssai saisie;
    EXPECT_EQ(AvertirUtilisateurSansAffectation(cas.code, cas.profil, saisie), cas.averti);
    EXPECT_EQ(saisie.boites.size(), cas.averti ? 1u : 0u);
    EXPECT_EQ(base.ProfilCourant().Numero, kAutreProfil);
    if (cas.averti) {
      const String nom = cas.profil == kProfil ? "Lycee" : "College";
      const String code = cas.code == std::string("ADM") ? "ADM" : "SAN";
      EXPECT_EQ(saisie.boites[0], TexteCle("SupConstLutilisateur1") + " " + code + " " +
                                      TexteCle("EcrIdentificationAffecteAAuncunProfil") + " " + nom + ".\r\n" +
                                      TexteCle("EcrIdentificationEffectuerOperation"));
    }
  }
}

}  // namespace
