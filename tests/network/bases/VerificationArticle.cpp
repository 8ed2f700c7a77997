// A record verifier checks the current record, repairs it while the pass
// allows, and checks it again: the first failure is reported once, every
// repair's result is kept, a repair that never takes cannot loop for ever,
// and the stop and continue flags reach the caller.
#include "network/bases/VerificationArticle.h"

#include <gtest/gtest.h>

#include <optional>

#include "OutilsBases.h"

namespace {

using outils::TextesDe;

// The record is one number that must not exceed the limit; a repair takes
// `Pas` off it and may set the stop flag or say it can do no more.
class TVerificationLimite : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificationLimite, TVerificationArticle)
  TVerificationLimite() = default;

  std::int32_t Valeur = 0;
  std::int32_t Limite = 10;
  std::int32_t Pas = 0;
  bool ArretApresCorrection = false;
  bool AbandonApresCorrection = false;
  bool ContinuerTable = true;
  bool LeverALaVerification = false;
  int Verifications = 0, Corrections = 0;
  std::vector<std::int32_t> CorrectionsVues;

 protected:
  TErreur* VerifierArticle(TOptionsVerificationArticle& options) override {
    ++Verifications;
    CorrectionsVues.push_back(options.NombreCorrections);
    options.ContinuerTable = ContinuerTable;
    if (LeverALaVerification) {
      options.Arret = true;
      throw EConvertError("article illisible");
    }
    return Valeur > Limite ? new TErreur(Format("valeur %d", {Valeur})) : nullptr;
  }
  TResultat* CorrigerArticle(TOptionsVerificationArticle& options) override {
    ++Corrections;
    Valeur -= Pas;
    if (ArretApresCorrection) options.Arret = true;
    if (AbandonApresCorrection) options.CorrectionPossible = false;
    return new TErreur("correction");
  }
};

// A child that notes that it ran and fails when told.
class TVerificationFille : public TVerificationArticle {
  VR_CLASSE_DECLARER(TVerificationFille, TVerificationArticle)
  explicit TVerificationFille(int* passages, bool echoue) : passages_(passages), echoue_(echoue) {}

 protected:
  TErreur* VerifierArticle(TOptionsVerificationArticle& options) override {
    ++*passages_;
    options.CorrectionPossible = false;
    return echoue_ ? new TErreur("fille") : nullptr;
  }

 private:
  int* passages_;
  bool echoue_;
};

struct CasBoucle {
  const char* nom;
  TypeOptionsVerification options;
  std::int32_t valeur, pas;
  bool arret, abandon;
  int verifications, corrections;
  std::vector<String> textes;
  bool arretRendu;
};

void PrintTo(const CasBoucle& c, std::ostream* os) { *os << c.nom; }

class BoucleVerification : public ::testing::TestWithParam<CasBoucle> {};

TEST_P(BoucleVerification, ErreurRapporteeUneFoisEtCorrectionsGardees) {
  const CasBoucle& c = GetParam();
  TVerificationLimite verif;
  verif.Valeur = c.valeur;
  verif.Pas = c.pas;
  verif.ArretApresCorrection = c.arret;
  verif.AbandonApresCorrection = c.abandon;
  TOptionsVerificationArticle options(OV_Globale, false, c.options);

  TErreur* resultat = verif.Verifier(&options);

  EXPECT_EQ(verif.Verifications, c.verifications);
  EXPECT_EQ(verif.Corrections, c.corrections);
  EXPECT_EQ(TextesDe(resultat), c.textes);
  EXPECT_EQ(options.Arret, c.arretRendu);
}

const String kNom = "TVerificationLimite";
const String kCorrige = "correction";

INSTANTIATE_TEST_SUITE_P(
    Cas, BoucleVerification,
    ::testing::Values(
        CasBoucle{"ArticleValide", OV_Toutes, 5, 0, false, false, 1, 0, {}, false},
        CasBoucle{"SansCorrectionUneErreurEtFin", OV_AvecTrace, 12, 1, false, false, 1, 0,
                  {kNom, "valeur 12"}, false},
        CasBoucle{"CorrectionReussieReverifiee", OV_AvecCorrection, 12, 2, false, false, 2, 1,
                  {kNom, "valeur 12", kCorrige}, false},
        CasBoucle{"DeuxCorrectionsErreurRapporteeUneFois", OV_AvecCorrection, 12, 1, false, false, 3, 2,
                  {kNom, "valeur 12", kCorrige, kCorrige}, false},
        CasBoucle{"ArretApresUneCorrection", OV_AvecCorrection, 20, 1, true, false, 1, 1,
                  {kNom, "valeur 20", kCorrige}, true},
        CasBoucle{"CorrectionImpossibleFinitLaBoucle", OV_AvecCorrection, 20, 1, false, true, 1, 1,
                  {kNom, "valeur 20", kCorrige}, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// Options sets that do not meet in the caller's scope: nothing is checked.
TEST(VerificationArticle, SansOptionCommuneRienNEstVerifie) {
  TVerificationLimite verif;
  verif.Valeur = 20;
  verif.SetOptions(OV_Partielle, OV_AvecTrace);
  TOptionsVerificationArticle options(OV_Partielle, false, OV_AvecCorrection | OV_AvecMessage);
  EXPECT_EQ(verif.Verifier(&options), nullptr);
  EXPECT_EQ(verif.Verifications, 0);

  verif.SetVerificationActive(false);
  TOptionsVerificationArticle toutes(OV_Globale, false, OV_Toutes);
  EXPECT_EQ(verif.Verifier(&toutes), nullptr);
  EXPECT_EQ(verif.Verifier(nullptr), nullptr);
  EXPECT_EQ(verif.Verifications, 0);
}

TEST(VerificationArticle, CorrectionForceeDansLesDeuxPortees) {
  TVerificationLimite verif;
  EXPECT_EQ(verif.GetOptions(OV_Globale), OV_Toutes);
  EXPECT_EQ(verif.GetOptions(OV_Partielle), OV_Toutes);
}

// A repair that never makes the record pass nor gives up would check and
// repair the same record for ever: the loop stops after the bound and says
// the record still fails.
TEST(VerificationArticle, CorrectionSansEffetBorneeEtSignalee) {
  TVerificationLimite verif;
  verif.Valeur = 20;
  verif.Pas = 0;
  TOptionsVerificationArticle options(OV_Globale, false, OV_AvecCorrection);

  const auto textes = TextesDe(verif.Verifier(&options));

  EXPECT_EQ(verif.Corrections, TVerificationArticle::kCorrectionsMax);
  EXPECT_EQ(verif.Verifications, TVerificationArticle::kCorrectionsMax + 1);
  ASSERT_EQ(textes.size(), std::size_t(TVerificationArticle::kCorrectionsMax) + 3);
  EXPECT_EQ(textes[1], "valeur 20");
  EXPECT_EQ(textes.back(), Format("TVerificationLimite : l'article reste en erreur après %d corrections"_cp,
                                  {TVerificationArticle::kCorrectionsMax}));
  // The pass counts repairs from 0 for the record, one more at each check.
  EXPECT_EQ(verif.CorrectionsVues.front(), 0);
  EXPECT_EQ(verif.CorrectionsVues.back(), TVerificationArticle::kCorrectionsMax);
}

struct CasFilles {
  const char* nom;
  TypeOptionsVerification options;
  std::int32_t valeur;
  bool filleEchoue;
  int passagesPremiere, passagesSeconde;
  std::vector<String> textes;
};

void PrintTo(const CasFilles& c, std::ostream* os) { *os << c.nom; }

class FillesVerification : public ::testing::TestWithParam<CasFilles> {};

TEST_P(FillesVerification, FillesApresLaBoucleSaufArret) {
  const CasFilles& c = GetParam();
  int premiere = 0, seconde = 0;
  TVerificationLimite verif;
  verif.Valeur = c.valeur;
  verif.Pas = 100;
  verif.Ajouter(new TVerificationFille(&premiere, c.filleEchoue));
  verif.Ajouter(new TVerificationFille(&seconde, false));
  TOptionsVerificationArticle options(OV_Globale, false, c.options);

  EXPECT_EQ(TextesDe(verif.Verifier(&options)), c.textes);
  EXPECT_EQ(premiere, c.passagesPremiere);
  EXPECT_EQ(seconde, c.passagesSeconde);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FillesVerification,
    ::testing::Values(
        CasFilles{"ArticleValideFillesToutes", OV_AvecCorrection, 5, false, 1, 1, {}},
        CasFilles{"ArretSurErreurApresLaCorrectionSansFilles", OV_AvecCorrection | OV_ArretSurErreur, 20, false, 0, 0,
                  {kNom, "valeur 20", kCorrige}},
        CasFilles{"ErreurDeFilleSousLeNomEtArret", OV_AvecCorrection | OV_ArretSurErreur, 5, true, 1, 0,
                  {kNom, "TVerificationFille", "fille"}},
        CasFilles{"ErreurDeFilleSansArretLesSuivantesTournent", OV_AvecCorrection, 5, true, 1, 1,
                  {kNom, "TVerificationFille", "fille"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(VerificationArticle, ContinuerTableRenduAuxOptionsDeLAppelant) {
  TVerificationLimite verif;
  verif.ContinuerTable = false;
  TOptionsVerificationArticle options(OV_Globale, false, OV_Toutes);
  EXPECT_EQ(verif.Verifier(&options), nullptr);
  EXPECT_FALSE(options.ContinuerTable);
}

// The stop flag set before a raise still reaches the caller, so the table
// stops its walk.
TEST(VerificationArticle, ExceptionRendQuandMemeLArret) {
  TVerificationLimite verif;
  verif.LeverALaVerification = true;
  verif.ContinuerTable = false;
  TOptionsVerificationArticle options(OV_Globale, false, OV_Toutes);
  EXPECT_THROW(verif.Verifier(&options), EConvertError);
  EXPECT_TRUE(options.Arret);
  EXPECT_FALSE(options.ContinuerTable);
}

// Options of another class are refused before the record is touched.
TEST(VerificationArticle, OptionsDUneAutreClasseRefuseesAvantToutEssai) {
  TVerificationLimite verif;
  verif.Valeur = 20;
  verif.Pas = 20;
  TOptionsVerification options(OV_Globale, OV_Toutes, false);
  EXPECT_THROW(verif.Verifier(&options), EInvalidCast);
  EXPECT_EQ(verif.Verifications, 0);
  EXPECT_EQ(verif.Valeur, 20);
}

}  // namespace

VR_CLASSE_IMPL(TVerificationLimite)
VR_CLASSE_IMPL(TVerificationFille)
