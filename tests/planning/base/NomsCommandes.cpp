/*
 * Checks the text shown for the code of a modification command, from the lookup in a table to the
 * final wording. The parameterised cases go through NomCommandeModification: a code in the table
 * gives either its CM_ name as it stands or the translation of its key, and any other code gives a
 * text holding its number. The later tests walk the table from NomsCommandes itself, for its
 * search, its count per module and its keys. Expected translations are read through TraduireCle,
 * so rewording the language file does not break them.
 */
#include "planning/base/NomsCommandes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database/translation/Dictionnaire.h"
#include "planning/base/CodeCommande.h"
#include "platform/rtl/Format.h"

namespace {

String Nom(std::uint32_t code) {
  // The text starts filled, so a call that appended to it or left it alone would fail the
  // comparison.
  String texte = "reste d'un appel precedent";
  NomCommandeModification(code, texte);
  return texte;
}

struct CasNom {
  const char* nom;
  std::uint32_t code;
  const char* attendu;  // a name shown as it stands, or the key whose text is shown
};

class NomDUnCode : public ::testing::TestWithParam<CasNom> {};

TEST_P(NomDUnCode, ChaqueCodeDonneSonNomOuLeTexteDeSaCle) {
  // The prefix alone decides here: what starts with CM_ is expected literally, the rest is taken
  // as a key and translated.
  const String attendu = std::string_view(GetParam().attendu).starts_with("CM_") ? String(GetParam().attendu)
                                                                                   : TraduireCle(GetParam().attendu);
  EXPECT_EQ(Nom(GetParam().code), attendu);
}

// The second highest byte is the module: 0x80280100 belongs to module 0x28. Several codes may
// share one text, as 0x80190000 and 0x80190100 do, so a text does not lead back to a single code.
INSTANTIATE_TEST_SUITE_P(
    Cas, NomDUnCode,
    ::testing::Values(
        CasNom{"PremierCode", 0x80000000u, "CM_CREER_STRUCTURES_PAR_DEFAUT"},
        CasNom{"CreerPays", 0x80280100u, "CM_CREER_PAYS"},
        CasNom{"DernierCode", 0x80370000u, "CM_ENVOYER_SAISIES_NET"},
        CasNom{"OptionsSansExecuteur", 0x80050000u, "CM_METTRE_OPTIONS_PAR_DEFAUT"},
        CasNom{"DisciplinesSansExecuteur", 0x800A0000u, "CM_CREER_DISCIPLINES_PAR_DEFAUT"},
        CasNom{"ReglageDeParametres", 0x800100FFu, "SupTraitementChangementVersion"},
        CasNom{"DernierChampDeRessource", 0x80110232u, "CM_MODIFIER_HORS_ENSEIGNEMENT_DU_TABLEAU_RESSOURCES"},
        CasNom{"StatutApres0209", 0x80250210u, "CM_MODIFIER_QUOTITE_HEBDO_STATUT_PROFESSEUR"},
        CasNom{"CoursCreation", 0x80190000u, "SupTraitementCreation"},
        CasNom{"CoursAjoutParDuplication", 0x80190100u, "SupTraitementCreation"},
        CasNom{"CoursPlacementAutomatique", 0x80191000u, "SupTraitementPlacamentAutomatique"},
        CasNom{"AccesLimiteDefinition", 0x80200000u, "SupTraitementDefinitionAccesLimite"},
        CasNom{"AccesLimiteSuppression", 0x80210302u, "SupTraitementSuppressionAccesLimite"},
        CasNom{"ReglageDeSites", 0x80320209u, "CM_MODIFIER_MAXCHANGEMENTSELEVESSITE"},
        CasNom{"Verification", 0x80260400u, "SupTraitementModifVerificationBase"}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasInconnu {
  const char* nom;
  std::uint32_t code;
  std::int32_t nombre;  // the code as the text shows it
};

class CodeInconnu : public ::testing::TestWithParam<CasInconnu> {};

TEST_P(CodeInconnu, UnCodeSansNomMontreSonNombreSigne) {
  const String texte = Nom(GetParam().code);
  EXPECT_EQ(texte, Format(TraduireCle("SupTraitementInconnu"), {GetParam().nombre}));
  // The equality above would also hold if the translated text had lost its %d, since both sides
  // would lack the number; this looks for the digits themselves.
  EXPECT_NE(texte.find(std::to_string(GetParam().nombre)), String::npos) << texte;
}

// Codes have bit 31 set, so as signed numbers they are negative: 0x80010401 is -2147483648 + 66561
// = -2147417087. 0x00280100 has the low bits of a named code but not bit 31, and must not be taken
// for it. 0x7FFFFFFF and 0x80370001 lie just outside the two ends of the table.
INSTANTIATE_TEST_SUITE_P(
    Cas, CodeInconnu,
    ::testing::Values(CasInconnu{"CodeDesParametresSansEntree", 0x80010401u, -2147417087},
                      CasInconnu{"EntreDeuxCodesDuMemeModule", 0x80190403u, std::int32_t(0x80190403u)},
                      CasInconnu{"ModuleSansNomPourCetteOperation", 0x80230000u, std::int32_t(0x80230000u)},
                      CasInconnu{"SansBit31", 0x00280100u, 0x00280100},
                      CasInconnu{"AvantLePremier", 0x7FFFFFFFu, 0x7FFFFFFF},
                      CasInconnu{"ApresLeDernier", 0x80370001u, std::int32_t(0x80370001u)},
                      CasInconnu{"ToutAUn", 0xFFFFFFFFu, -1},
                      CasInconnu{"Zero", 0u, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(NomsCommandes, LaRechercheTrouveChaqueCodeEtAucunVoisinAbsent) {
  const auto noms = NomsCommandes();
  for (std::size_t i = 0; i < noms.size(); ++i) {
    // Addresses are compared, so noms must be a view of the very table that the search walks; a
    // copy would fail.
    EXPECT_EQ(ChercherNomCommande(noms[i].Code), &noms[i]) << std::hex << noms[i].Code;
    const std::uint32_t suivant = noms[i].Code + 1;
    // The last row is tested first so that noms[i + 1] is not read past the end. Looking only at
    // the adjacent row relies on the table being in ascending order of code.
    if (i + 1 == noms.size() || noms[i + 1].Code != suivant) {
      EXPECT_EQ(ChercherNomCommande(suivant), nullptr) << std::hex << suivant;
    }
    const std::uint32_t precedent = noms[i].Code - 1;
    if (i == 0 || noms[i - 1].Code != precedent) {
      EXPECT_EQ(ChercherNomCommande(precedent), nullptr) << std::hex << precedent;
    }
  }
}

// The number of named codes of each module; a row dropped or misplaced while
// the table is edited shows here.
TEST(NomsCommandes, ChaqueModuleGardeTousSesCodes) {
  // Adding or removing a command means changing the count of its module here. Whole maps are
  // compared, so a module missing from the table or new to it fails as well.
  const std::map<int, int> attendus = {
      {0x00, 1},  {0x01, 38}, {0x02, 2},  {0x03, 5},  {0x04, 3},  {0x05, 2},  {0x06, 6},  {0x07, 6},
      {0x08, 6},  {0x09, 8},  {0x0A, 6},  {0x0B, 7},  {0x0C, 7},  {0x0D, 8},  {0x0E, 24}, {0x0F, 5},
      {0x10, 7},  {0x11, 62}, {0x12, 7},  {0x13, 7},  {0x14, 8},  {0x15, 4},  {0x16, 10}, {0x17, 3},
      {0x18, 5},  {0x19, 60}, {0x1A, 9},  {0x1B, 5},  {0x1C, 3},  {0x1D, 5},  {0x1E, 5},  {0x1F, 6},
      {0x20, 5},  {0x21, 5},  {0x22, 10}, {0x23, 2},  {0x24, 5},  {0x25, 16}, {0x26, 2},  {0x27, 4},
      {0x28, 8},  {0x29, 6},  {0x2A, 30}, {0x2B, 8},  {0x2C, 3},  {0x2D, 7},  {0x2E, 6},  {0x2F, 10},
      {0x30, 9},  {0x31, 7},  {0x32, 9},  {0x33, 7},  {0x34, 8},  {0x35, 6},  {0x36, 7},  {0x37, 1}};
  std::map<int, int> comptes;
  for (const TNomCommande& n : NomsCommandes()) {
    // The top byte is checked separately, since the counts are kept by module number alone.
    EXPECT_EQ(n.Code & 0xFF000000u, 0x80000000u) << std::hex << n.Code;
    ++comptes[NumeroModuleCommande(n.Code)];
  }
  EXPECT_EQ(comptes, attendus);
}

TEST(NomsCommandes, ChaqueCleDeTraductionADuTexteDansLeFichierDeLangue) {
  for (const TNomCommande& n : NomsCommandes()) {
    const std::string_view nom(n.Nom);
    // ASSERT stops at the first name of neither form, because the steps after it only make sense
    // for these two.
    ASSERT_TRUE(nom.starts_with("CM_") || nom.starts_with("SupTraitement")) << nom;
    if (EstCleDeTraduction(n.Nom)) {
      EXPECT_FALSE(TraduireCle(n.Nom).empty()) << nom;
    }
  }
  const String inconnu = TraduireCle(kCleCommandeInconnue);
  // Format puts the code in place of this %d; without it an unknown code would show no number.
  EXPECT_NE(inconnu.find("%d"), String::npos) << inconnu;
}

TEST(NomsCommandes, LeLibelleRemplaceLeTexteRecuParLeNom) {
  String texte = "ancien";
  LibelleCommandeModification(0x80280100u, texte);
  EXPECT_EQ(texte, "CM_CREER_PAYS");
  // texte still holds the name from the first call, so this also shows that a translated text
  // replaces it entirely.
  LibelleCommandeModification(0x80190000u, texte);
  EXPECT_EQ(texte, TraduireCle("SupTraitementCreation"));
}

}  // namespace
