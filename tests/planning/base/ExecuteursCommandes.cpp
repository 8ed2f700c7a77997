/*
 * Exercises the routing of a modification command from its 32-bit code to the executor registered
 * for its module. The fixture registers recording executors, a test sends a code through
 * ExecuterCommandeModification, and the recorded calls show which route was taken and with which
 * arguments. An empty record together with a false result means that the code was refused by the
 * routing itself. The expected routes are restated here by hand in RouteAttendue, so a change of
 * the dispatcher's table must be repeated there.
 */
#include "planning/base/ExecuteursCommandes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "planning/base/CodeCommande.h"

namespace {

// Aucune is an expected outcome and is never recorded: it stands for a code that reaches no
// executor.
enum class Route { Aucune, Propre, JoursOuvres, Sites, StructuresParDefaut };

struct Appel {
  Route route;
  std::uint8_t module;  // the module the executor was registered for
  // Filled by the Sites route, which receives the module still in its place within the code: 0x31
  // arrives as 0x310000. The other routes record 0.
  std::uint32_t argumentModule;
  std::uint32_t code, valeur, taille;
  // The caller's own address, not a copy, so it can be compared but must not be read once the
  // caller's buffer is gone.
  const std::uint8_t* parametre;
};

// A dispatcher with a recording executor in every place the case table offers.
class Dispatcheur : public ::testing::Test {
 protected:
  TExecuteursCommandes commandes;
  std::vector<Appel> appels;
  // Read through the captured fixture when an executor runs, so a test may change it after
  // registering.
  bool reponse = true;

  // Offers an executor for all 256 module numbers and ignores the refusals. If a module without
  // its own executor were wrongly accepted and called, the record would show it.
  void ToutEnregistrer() {
    // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int m = 0; m <= 0xFF; ++m) {
      const auto module = std::uint8_t(m);
      commandes.EnregistrerExecuteur(module, [this, module](std::uint32_t c, std::uint32_t v, std::uint32_t t,
                                                            const std::uint8_t* p) {
        appels.push_back({Route::Propre, module, 0, c, v, t, p});
        return reponse;
      });
    }
    commandes.EnregistrerExecuteurJoursOuvres([this](std::uint32_t c, std::uint32_t v, std::uint32_t t,
                                                     const std::uint8_t* p) {
      appels.push_back({Route::JoursOuvres, 0x02, 0, c, v, t, p});
      return reponse;
    });
    // Three modules share this one executor, which is why it takes the module as an extra first
    // argument.
    commandes.EnregistrerExecuteurSites([this](std::uint32_t m, std::uint32_t c, std::uint32_t v, std::uint32_t t,
                                               const std::uint8_t* p) {
      appels.push_back({Route::Sites, 0x30, m, c, v, t, p});
      return reponse;
    });
    // This executor takes no argument and returns nothing, so its entry holds zeros and `reponse`
    // has no effect on it.
    commandes.EnregistrerStructuresParDefaut(
        [this] { appels.push_back({Route::StructuresParDefaut, 0x00, 0, 0, 0, 0, nullptr}); });
  }
};

// Where each module's commands go, as the case table says.
Route RouteAttendue(int module) {
  if (module == 0x00) return Route::StructuresParDefaut;
  if (module == 0x02) return Route::JoursOuvres;
  if (module == 0x05 || module == 0x0A) return Route::Aucune;
  if (module >= 0x30 && module <= 0x32) return Route::Sites;
  // The exclusions must come before the final return, which takes what is left: 0x01, 0x03, 0x04,
  // 0x06 to 0x09, 0x0B to 0x2F and 0x33 to 0x37.
  if (module > 0x37) return Route::Aucune;
  return Route::Propre;
}

class RoutageModule : public Dispatcheur, public ::testing::WithParamInterface<int> {};

TEST_P(RoutageModule, ChaqueModuleAtteintLExecuteurQueLaTableDesCasLuiDonne) {
  ToutEnregistrer();
  const int module = GetParam();
  // Module 0 knows its one code only; any other module is asked an operation
  // in the middle of its range.
  const std::uint32_t code = module == 0 ? 0x80000000u : CodeCommande(std::uint8_t(module), 0x0203);
  const std::uint8_t octets[3] = {1, 2, 3};
  // The value uses the full 32 bits, so a narrowing on the way to the executor would change it.
  const bool resultat = commandes.ExecuterCommandeModification(code, 0xDEADBEEF, 3, octets);
  const Route attendue = RouteAttendue(module);
  if (attendue == Route::Aucune) {
    EXPECT_FALSE(resultat);
    EXPECT_TRUE(appels.empty());
    return;
  }
  EXPECT_TRUE(resultat);
  // An ASSERT, because the next line reads the first entry and must not run on an empty vector.
  ASSERT_EQ(appels.size(), 1u);
  const Appel& a = appels[0];
  EXPECT_EQ(a.route, attendue);
  if (attendue == Route::StructuresParDefaut) return;
  if (attendue == Route::Propre) {
    // The recorded module was captured at registration, so this catches a code sent to another
    // module's executor.
    EXPECT_EQ(a.module, module);
  }
  if (attendue == Route::Sites) {
    EXPECT_EQ(a.argumentModule, std::uint32_t(module) << 16);
  }
  EXPECT_EQ(a.code, code);
  EXPECT_EQ(a.valeur, 0xDEADBEEFu);
  EXPECT_EQ(a.taille, 3u);
  EXPECT_EQ(a.parametre, octets);
}

// Runs through the whole table and one module past its end, 0x38, then adds two far values: 59
// modules in all.
std::vector<int> ModulesEssayes() {
  std::vector<int> modules;
  for (int m = 0; m <= 0x38; ++m) modules.push_back(m);
  modules.push_back(0x7F);
  modules.push_back(0xFF);
  return modules;
}

INSTANTIATE_TEST_SUITE_P(Modules, RoutageModule, ::testing::ValuesIn(ModulesEssayes()), [](const auto& info) {
  char nom[16];
  // Test names must be unique and made of plain characters; two hex digits give for example
  // Module0A, well within the 16 bytes.
  std::snprintf(nom, sizeof nom, "Module%02X", info.param);
  return std::string(nom);
});

// One code for each of the three routes that return a result. The count of 3 shows that the false
// came from the executors and not from a refusal by the routing.
TEST_F(Dispatcheur, LeResultatFauxDeLExecuteurRevientTelQuel) {
  ToutEnregistrer();
  reponse = false;
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80020000u, 0, 0, nullptr));
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80310000u, 0, 0, nullptr));
  EXPECT_EQ(appels.size(), 3u);
}

struct CasSites {
  const char* nom;
  std::uint32_t code;
  std::uint32_t module;
};

class RoutageSites : public Dispatcheur, public ::testing::WithParamInterface<CasSites> {};

TEST_P(RoutageSites, LesTroisModulesDeSitesRecoiventLeurModuleEnPremierArgument) {
  ToutEnregistrer();
  EXPECT_TRUE(commandes.ExecuterCommandeModification(GetParam().code, 7, 0, nullptr));
  ASSERT_EQ(appels.size(), 1u);
  EXPECT_EQ(appels[0].route, Route::Sites);
  EXPECT_EQ(appels[0].argumentModule, GetParam().module);
  EXPECT_EQ(appels[0].code, GetParam().code);
  EXPECT_EQ(appels[0].valeur, 7u);
}

INSTANTIATE_TEST_SUITE_P(Cas, RoutageSites,
                         ::testing::Values(CasSites{"Sites", 0x80300000u, 0x300000u},
                                           CasSites{"Trajets", 0x80310000u, 0x310000u},
                                           CasSites{"Reglages", 0x80320201u, 0x320000u}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasSansExecuteur {
  const char* nom;
  std::uint32_t code;
};

class CodeSansExecuteur : public Dispatcheur, public ::testing::WithParamInterface<CasSansExecuteur> {};

// Executors are registered first, so a false here cannot come from a forgotten registration.
TEST_P(CodeSansExecuteur, RepondFauxSansRienAppeler) {
  ToutEnregistrer();
  EXPECT_FALSE(commandes.ExecuterCommandeModification(GetParam().code, 0, 0, nullptr));
  EXPECT_TRUE(appels.empty());
}

// The last two cases set a bit above the module byte. In 0x81280100 bits 16 to 23 still read 0x28,
// a known module, so masking out that byte alone would wrongly accept the code.
INSTANTIATE_TEST_SUITE_P(
    Cas, CodeSansExecuteur,
    ::testing::Values(CasSansExecuteur{"OptionsNommeesMaisSansCas", 0x80050000u},
                      CasSansExecuteur{"DisciplinesNommeesMaisSansCas", 0x800A0000u},
                      CasSansExecuteur{"AutreCodeDuModuleZero", 0x80000001u},
                      CasSansExecuteur{"AutreOperationDuModuleZero", 0x80000100u},
                      CasSansExecuteur{"ZeroSansBit31", 0x00000000u},
                      CasSansExecuteur{"ModuleAuDelaDu37", 0x80380000u},
                      CasSansExecuteur{"Bit24PoseSurUnModuleConnu", 0x81280100u},
                      CasSansExecuteur{"Bit27PoseSurLesSites", 0x88300000u}),
    [](const auto& info) { return std::string(info.param.nom); });

// Nothing is registered here, so codes that are valid for the table must still give false instead
// of calling an empty function.
TEST_F(Dispatcheur, UnModuleSansExecuteurEnregistreRepondFaux) {
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80020000u, 0, 0, nullptr));
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80300000u, 0, 0, nullptr));
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80000000u, 0, 0, nullptr));
}

TEST_F(Dispatcheur, SeulsLesModulesAExecuteurPropreAcceptentUnEnregistrement) {
  const auto executeur = [](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return true; };
  for (std::uint8_t refuse : {0x00, 0x02, 0x05, 0x0A, 0x30, 0x31, 0x32, 0x38, 0xFF})
    EXPECT_FALSE(commandes.EnregistrerExecuteur(refuse, executeur)) << int(refuse);
  // The refused registration for module 0x05 must leave nothing behind: its code still gives false
  // although the executor would return true.
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80050000u, 0, 0, nullptr));
  // 0x01 and 0x37 are the lowest and highest modules that accept an executor of their own.
  EXPECT_TRUE(commandes.EnregistrerExecuteur(0x01, executeur));
  EXPECT_TRUE(commandes.EnregistrerExecuteur(0x37, executeur));
}

TEST_F(Dispatcheur, UnNouvelEnregistrementRemplaceEtUneFonctionVideRetire) {
  int premier = 0, second = 0;
  commandes.EnregistrerExecuteur(0x28, [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    ++premier;
    return true;
  });
  commandes.EnregistrerExecuteur(0x28, [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    ++second;
    return true;
  });
  EXPECT_TRUE(commandes.ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
  EXPECT_EQ(premier, 0);
  EXPECT_EQ(second, 1);
  // A null function withdraws the executor, and the module then answers as if none had been
  // registered.
  commandes.EnregistrerExecuteur(0x28, nullptr);
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80280100u, 0, 0, nullptr));
  commandes.EnregistrerStructuresParDefaut([] {});
  commandes.EnregistrerStructuresParDefaut(nullptr);
  EXPECT_FALSE(commandes.ExecuterCommandeModification(0x80000000u, 0, 0, nullptr));
}

// The dispatcher lets the exception through, so turning a failure into an answer is left to its
// caller.
TEST_F(Dispatcheur, LExceptionDUnExecuteurTraverseLeDispatcheur) {
  commandes.EnregistrerExecuteur(0x19, [](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool {
    throw std::runtime_error("cours");
  });
  EXPECT_THROW(commandes.ExecuterCommandeModification(0x80190100u, 0, 0, nullptr), std::runtime_error);
}

}  // namespace
