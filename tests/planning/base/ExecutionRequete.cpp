/*
 * Checks how one client request is carried out from arrival to answer. TExecutionRequete fills the
 * request context, runs the command through the dispatcher and, if the routine has not answered by
 * itself, sends one result byte: 1 for true, 0 for false or a caught exception. A fake server
 * stores what would be sent, and a fake session supplies the rights that decide whether the
 * command may run. The tests install their executor for module 0x28, then look at the context, the
 * command stack and the stored answers.
 */
#include "planning/base/ExecutionRequete.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/transport/CommunicationTcp.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ExecuteursCommandes.h"
#include "platform/rtl/Exceptions.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

// Owns a copy of the bytes, since the span given to the server need not outlive the call.
struct Reponse {
  std::int32_t connexion;
  OctetsV octets;
};

// A data server that keeps the answers it is asked to send.
struct ServeurEssai : IServeurRequetes {
  std::vector<Reponse> reponses;
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t connexion, std::span<const std::uint8_t> r) override {
    reponses.push_back({connexion, OctetsV(r.begin(), r.end())});
  }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

// The requester: the server's own administrator (every right), unless a
// test names another.
struct SessionEssai : ISessionDroits {
  TIdentiteDroits identite{"", true};
  TIdentiteDroits IdentiteCourante() override { return identite; }
  bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs&) override { return false; }
};

class ExecutionRequete : public ::testing::Test {
 protected:
  // The context and the session registration hold plain addresses of fixture members, which are
  // already constructed when SetUp runs.
  void SetUp() override {
    contexte->ServeurDonneesCourant = &serveur;
    DefinirSessionDroits(&session);
  }
  // Withdraws the address of `session` before the fixture destroys it; otherwise the next test
  // would start with a dangling session.
  void TearDown() override { DefinirSessionDroits(nullptr); }

  TContexteRequeteLocal contexte;
  SessionEssai session;
  ServeurEssai serveur;
  TExecuteursCommandes commandes;
  // Built from `commandes`, so it must stay declared after it: members are constructed in order of
  // declaration.
  TExecutionRequete execution{commandes};

  template <class F>
  void Pays(F executeur) {
    // Tests that expect their executor to run must therefore use a code whose module byte is 0x28,
    // such as 0x80280100.
    commandes.EnregistrerExecuteur(0x28, executeur);
  }
};

TEST_F(ExecutionRequete, LeContexteEstPoseAvantLExecutionEtLeCodeRemisAZeroApres) {
  std::int32_t connexionVue = 0;
  std::uint32_t codeVu = 0;
  // Starts at the opposite of the expected value, so the check also fails if the executor does not
  // run.
  bool reponduVu = true;
  // Left over as if from an earlier request. It must be cleared before the routine runs, or the
  // new request would pass for answered and get no reply.
  contexte->RequeteRepondue = true;
  Pays([&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    connexionVue = contexte->ConnexionRequeteCourante;
    codeVu = contexte->CodeRequeteCourante;
    reponduVu = contexte->RequeteRepondue;
    return true;
  });
  // The arguments are connection, code, value, parameter address and size. The executor receives
  // the last two in the reverse order, size before address.
  execution.ServeurDonneesExecuterRequete(42, 0x80280100u, 0, nullptr, 0);
  EXPECT_EQ(connexionVue, 42);
  EXPECT_EQ(codeVu, 0x80280100u);
  EXPECT_FALSE(reponduVu);
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
  ASSERT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(serveur.reponses[0].connexion, 42);
  EXPECT_EQ(serveur.reponses[0].octets, OctetsV{1});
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
  // Compares addresses: the executor must see the request's own buffer and not a copy of it.
  EXPECT_EQ(parametre, octets);
}

struct CasReponse {
  const char* nom;
  std::uint32_t code;
  int comportement;  // 0 True, 1 False, 2 std::exception, 3 platform Exception
  // The single byte expected in the answer.
  std::uint8_t resultat;
};

// GoogleTest uses this to name the case in its messages instead of dumping the bytes of the
// struct.
void PrintTo(const CasReponse& c, std::ostream* os) { *os << c.nom; }

class ReponseDeRepli : public ExecutionRequete, public ::testing::WithParamInterface<CasReponse> {};

// The fallback answer is the result byte alone, and forced: it empties the
// command stack that an interrupted command left behind.
TEST_P(ReponseDeRepli, SansReponseDeLaRoutineLeResultatPartSeulEtForce) {
  // The explicit bool return type is needed because some branches only throw.
  Pays([&](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool {
    EmpilerCodeCommande(code);  // never popped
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
  ASSERT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(serveur.reponses[0].connexion, 3);
  EXPECT_EQ(serveur.reponses[0].octets, OctetsV{GetParam().resultat});
  // The executor pushed a code without popping it, so an empty stack shows that the fallback
  // answer cleared it.
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
}

// For modules 0x38 and 0x05 the behaviour is 0, which would return true, yet 0 is expected: the
// executor sits on module 0x28 and is not reached.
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
    TCommandeEnCours commande(c);
    // Answers 5, a value the fallback does not send, so the stored byte tells whose answer it was.
    RepondreRequete(c, 5, {}, false);
    return true;
  });
  execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0);
  ASSERT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(serveur.reponses[0].octets, OctetsV{5});
}

TEST_F(ExecutionRequete, UneRoutineQuiARepondPuisEchoueNEstPasReponduUneSecondeFois) {
  Pays([&](std::uint32_t c, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool {
    TCommandeEnCours commande(c);
    RepondreRequete(c, 1, {}, false);
    // Thrown once 1 has been sent. The failure must not add a second answer of 0, and the
    // exception must not leave ServeurDonneesExecuterRequete.
    throw std::runtime_error("apres la reponse");
  });
  execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0);
  EXPECT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
}

// Something raised that is no exception goes on, but the client is answered
// first and the code is cleared.
TEST_F(ExecutionRequete, UnObjetLanceQuiNEstPasUneExceptionPasseApresLaReponseEtRemetLeCodeAZero) {
  // An int is not derived from an exception class, so it takes another path than the failures
  // tested above.
  Pays([](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool { throw 7; });
  EXPECT_THROW(execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0), int);
  ASSERT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(serveur.reponses[0].octets, OctetsV{0});
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
}

TEST_F(ExecutionRequete, LaRoutineDEvenementDuServeurExecuteLaRequete) {
  bool execute = false;
  // The assignment is also the returned value: it notes the call and reports success.
  Pays([&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return execute = true; });
  TCommunicationTcp::TOnExecutionRequete routine = &TExecutionRequete::SurExecuterRequete<TCommunicationTcp>;
  // The server calls a plain function pointer, so the object travels as the first argument and the
  // routine has to find the executor's owner from it.
  routine(&execution, nullptr, 4, 0x80280100u, 0, nullptr, 0);
  EXPECT_TRUE(execute);
  ASSERT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(serveur.reponses[0].connexion, 4);
  EXPECT_EQ(serveur.reponses[0].octets, OctetsV{1});
}

// A requester who holds no right that changes data runs no command: the
// executor is never reached, the answer is False, and one report line
// names the code and the user.
TEST_F(ExecutionRequete, UnDemandeurSansDroitDeModificationNeLanceAucuneCommande) {
  bool execute = false;
  Pays([&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return execute = true; });
  std::vector<String> rapports;
  // Must be set before the request, as the refusal is reported while the request is handled.
  execution.Rapport = [&](const String& texte) { rapports.push_back(texte); };
  // A code unknown to the users base: the consultation rights.
  session.identite = {"CON", false};
  execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0);
  EXPECT_FALSE(execute);
  ASSERT_EQ(serveur.reponses.size(), 1u);
  EXPECT_EQ(serveur.reponses[0].octets, OctetsV{0});
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  ASSERT_EQ(rapports.size(), 1u);
  // The code is looked for as eight hex digits, without assuming a prefix or the wording around
  // it.
  EXPECT_NE(rapports[0].find("80280100"), String::npos);
  EXPECT_NE(rapports[0].find("\"CON\""), String::npos);
  // Without any session, nobody holds a right.
  DefinirSessionDroits(nullptr);
  execution.ServeurDonneesExecuterRequete(3, 0x80280100u, 0, nullptr, 0);
  EXPECT_FALSE(execute);
  // The total includes the line from the first refusal, so this one added exactly one more.
  EXPECT_EQ(rapports.size(), 2u);
  EXPECT_FALSE(TExecutionRequete::ExceptionSansDroit(0x80280100u)) << "no command is granted to them so far";
}

}  // namespace
