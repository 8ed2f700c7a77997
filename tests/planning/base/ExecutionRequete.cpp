#include "planning/base/ExecutionRequete.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "network/CommunicationTcp.h"
#include "planning/base/ExecuteursCommandes.h"
#include "platform/rtl/Exceptions.h"

namespace {

struct Reponse {
  std::int32_t code;
  std::uint8_t resultat;
  std::int32_t taille;
  bool forcer;
  const std::uint8_t* donnees;
};

// The request context as the network layer keeps it, with a journal of what
// the handler did to it.
class ContexteEssai : public IContexteRequete {
 public:
  std::int32_t connexion = -1;
  std::int32_t code = -1;
  bool repondue = true;
  std::vector<std::string> journal;
  std::vector<Reponse> reponses;

  void DefinirConnexionRequeteCourante(std::int32_t c) override {
    connexion = c;
    journal.push_back("connexion");
  }
  void DefinirCodeRequeteCourante(std::int32_t c) override {
    code = c;
    journal.push_back("code " + std::to_string(c));
  }
  void DefinirRequeteRepondue(bool r) override {
    repondue = r;
    journal.push_back(r ? "repondue" : "non repondue");
  }
  bool RequeteRepondue() const override { return repondue; }
  void RepondreRequete(std::int32_t c, std::uint8_t resultat, std::int32_t taille, bool forcer,
                       const std::uint8_t* donnees) override {
    reponses.push_back({c, resultat, taille, forcer, donnees});
    journal.push_back("reponse");
    // As the answer rule does: an answer sent marks the request answered.
    repondue = true;
  }
};

class ExecutionRequete : public ::testing::Test {
 protected:
  TExecuteursCommandes commandes;
  ContexteEssai contexte;
  TExecutionRequete execution{commandes, contexte};

  template <class F>
  void Pays(F executeur) {
    commandes.EnregistrerExecuteur(0x28, executeur);
  }
};

TEST_F(ExecutionRequete, LeContexteEstPoseAvantLExecutionEtLeCodeRemisAZeroApres) {
  std::int32_t connexionVue = 0, codeVu = 0;
  bool reponduVu = true;
  Pays([&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    connexionVue = contexte.connexion;
    codeVu = contexte.code;
    reponduVu = contexte.repondue;
    return true;
  });
  execution.ServeurDonneesExecuterRequete(42, 0x80280100u, 0, nullptr, 0);
  EXPECT_EQ(connexionVue, 42);
  EXPECT_EQ(codeVu, std::int32_t(0x80280100u));
  EXPECT_FALSE(reponduVu);
  EXPECT_EQ(contexte.code, 0);
  EXPECT_EQ(contexte.journal, (std::vector<std::string>{"connexion", "non repondue",
                                                        "code " + std::to_string(std::int32_t(0x80280100u)),
                                                        "reponse", "code 0"}));
}

TEST_F(ExecutionRequete, LesArgumentsDeLaRequeteArriventTelsQuelsALExecuteur) {
  const std::uint8_t octets[5] = {9, 8, 7, 6, 5};
  std::uint32_t code = 0, valeur = 0, taille = 0;
  const std::uint8_t* parametre = nullptr;
  Pays([&](std::uint32_t c, std::uint32_t v, std::uint32_t t, const std::uint8_t* p) {
    code = c;
    valeur = v;
    taille = t;
    parametre = p;
    return true;
  });
  execution.ServeurDonneesExecuterRequete(1, 0x80280202u, 0xFFFFFFFEu, octets, 5);
  EXPECT_EQ(code, 0x80280202u);
  EXPECT_EQ(valeur, 0xFFFFFFFEu);
  EXPECT_EQ(taille, 5u);
  EXPECT_EQ(parametre, octets);
}

struct CasReponse {
  const char* nom;
  std::uint32_t code;
  int comportement;  // 0 True, 1 False, 2 std::exception, 3 platform Exception
  std::uint8_t resultat;
};

class ReponseDeRepli : public ExecutionRequete, public ::testing::WithParamInterface<CasReponse> {};

TEST_P(ReponseDeRepli, SansReponseDeLaRoutineLeResultatPartSeulEtForce) {
  Pays([&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool {
    switch (GetParam().comportement) {
      case 0:
        return true;
      case 1:
        return false;
      case 2:
        throw std::runtime_error("echec");
      default:
        throw EConvertError("echec");
    }
  });
  execution.ServeurDonneesExecuterRequete(3, GetParam().code, 0, nullptr, 0);
  ASSERT_EQ(contexte.reponses.size(), 1u);
  const Reponse& r = contexte.reponses[0];
  EXPECT_EQ(r.code, std::int32_t(GetParam().code));
  EXPECT_EQ(r.resultat, GetParam().resultat);
  EXPECT_EQ(r.taille, 0);
  EXPECT_TRUE(r.forcer);
  EXPECT_EQ(r.donnees, nullptr);
  EXPECT_EQ(contexte.code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ReponseDeRepli,
    ::testing::Values(CasReponse{"ExecuteeRepondUn", 0x80280100u, 0, 1},
                      CasReponse{"NonReconnueRepondZero", 0x80280100u, 1, 0},
                      CasReponse{"ModuleInconnuRepondZero", 0x80380000u, 0, 0},
                      CasReponse{"ModuleSansCasRepondZero", 0x80050000u, 0, 0},
                      CasReponse{"ExceptionStandardRepondZero", 0x80280100u, 2, 0},
                      CasReponse{"ExceptionDeLaPlateformeRepondZero", 0x80280100u, 3, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ExecutionRequete, UneRoutineQuiARepondNEstPasReponduUneSecondeFois) {
  Pays([&](std::uint32_t c, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    contexte.RepondreRequete(std::int32_t(c), 5, 0, false, nullptr);
    return true;
  });
  execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0);
  ASSERT_EQ(contexte.reponses.size(), 1u);
  EXPECT_EQ(contexte.reponses[0].resultat, 5);
  EXPECT_FALSE(contexte.reponses[0].forcer);
}

TEST_F(ExecutionRequete, UneRoutineQuiARepondPuisEchoueNEstPasReponduUneSecondeFois) {
  Pays([&](std::uint32_t c, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool {
    contexte.RepondreRequete(std::int32_t(c), 1, 0, false, nullptr);
    throw std::runtime_error("apres la reponse");
  });
  execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0);
  EXPECT_EQ(contexte.reponses.size(), 1u);
  EXPECT_EQ(contexte.code, 0);
}

TEST_F(ExecutionRequete, UnObjetLanceQuiNEstPasUneExceptionPasseSansReponseMaisRemetLeCodeAZero) {
  Pays([](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool { throw 7; });
  EXPECT_THROW(execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0), int);
  EXPECT_TRUE(contexte.reponses.empty());
  EXPECT_EQ(contexte.code, 0);
}

TEST_F(ExecutionRequete, LaRoutineDEvenementDuServeurExecuteLaRequete) {
  bool execute = false;
  Pays([&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return execute = true; });
  TCommunicationTcp::TOnExecutionRequete routine = &TExecutionRequete::SurExecuterRequete<TCommunicationTcp>;
  routine(&execution, nullptr, 4, 0x80280100u, 0, nullptr, 0);
  EXPECT_TRUE(execute);
  EXPECT_EQ(contexte.connexion, 4);
  ASSERT_EQ(contexte.reponses.size(), 1u);
  EXPECT_EQ(contexte.reponses[0].resultat, 1);
}

}  // namespace
