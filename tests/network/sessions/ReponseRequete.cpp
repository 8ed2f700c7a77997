/*
 * Checks what a data server sends while a request runs: modification orders, alone or packed, and
 * the answer owed to the requester. The fixture puts a recording fake in a local request context,
 * which is how the free functions under test, called without a server argument, come to send
 * through it. A test sets the current request, the broadcast mode and the stack of commands, calls
 * these functions, then reads the recorded sends for their order and bytes. The byte layouts come
 * first, then the rules on which call may answer, then the whole road from a received request to
 * its single answer.
 */
#include "network/sessions/ReponseRequete.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "network/sessions/ContexteRequete.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/Octets.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

// A data server that records what it is asked to send, in order.
struct ServeurFactice : IServeurRequetes {
  // One value per sending method, because the recorded bytes alone do not tell a lone modification
  // from a pack.
  enum Genre { Reponse, Modification, Paquet, Requete };
  struct Envoi {
    Genre genre;
    // Stays 0 for broadcasts, which name no connection; only an answer fills it.
    std::int32_t connexion = 0;
    // A copy: the span received by the fake only views the caller's buffer.
    OctetsV octets;
  };
  // Cleared to play a server that is present but stopped, a different case from a null server
  // pointer in the context.
  bool actif = true;
  std::vector<Envoi> envois;

  bool ServeurActif() override { return actif; }
  void EnvoyerReponseRequete(std::int32_t connexion, std::span<const std::uint8_t> r) override {
    envois.push_back({Reponse, connexion, OctetsV(r.begin(), r.end())});
  }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> o) override {
    envois.push_back({Modification, 0, OctetsV(o.begin(), o.end())});
  }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> o) override {
    envois.push_back({Paquet, 0, OctetsV(o.begin(), o.end())});
  }
  void EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> p) override {
    // Code and value go in front of the parameters as two little-endian words, so one comparison
    // checks all three arguments: code 0x80280100, value 9 and parameter 05 give 00 01 28 80, 09
    // 00 00 00, 05.
    OctetsV o(8);
    EcrirePetitBoutiste<std::uint32_t>(o.data(), code);
    EcrirePetitBoutiste<std::uint32_t>(o.data() + 4, valeur);
    o.insert(o.end(), p.begin(), p.end());
    envois.push_back({Requete, 0, o});
  }
  // Keeps the order of sending within the kind, but loses the position relative to other kinds;
  // tests on the mixed order read envois directly.
  std::vector<Envoi> De(Genre g) const {
    std::vector<Envoi> r;
    for (const Envoi& e : envois)
      if (e.genre == g) r.push_back(e);
    return r;
  }
};

// The identifiers of the entries of a pack, read by the walk a client does.
std::vector<std::int32_t> IdentifiantsDuPaquet(const OctetsV& paquet) {
  std::vector<std::int32_t> ids;
  std::size_t pos = 0;
  // The subtraction cannot wrap, since pos only moves past an entry already checked to fit in the
  // pack.
  while (paquet.size() - pos >= 4) {
    const auto l = LirePetitBoutiste<std::int32_t>(paquet.data() + pos);
    // An entry holds at least 9 bytes: one byte and two 32-bit words. Testing this first also
    // rejects a negative length before it is converted to an unsigned size.
    if (l < 9 || std::size_t(l) > paquet.size() - pos - 4) break;
    // The identifier follows the 4 length bytes, one byte and a 32-bit word, hence offset 9 from
    // the start of the entry.
    ids.push_back(LirePetitBoutiste<std::int32_t>(paquet.data() + pos + 9));
    // The length does not count its own 4 bytes: an entry of length 0x0C takes 16 bytes in the
    // pack.
    pos += 4 + std::size_t(l);
  }
  return ids;
}

constexpr std::uint32_t kCode = 0x80280100;  // a creation command

class Reponse : public ::testing::Test {
 protected:
  void SetUp() override { contexte->ServeurDonneesCourant = &serveur; }
  // The state the request road sets before it runs a command.
  void EnRequete(std::int32_t connexion = 7, std::uint32_t code = kCode) {
    // Sets the request only and pushes no command. A test that expects an unforced answer must
    // push one itself, as such an answer needs a stack of depth one.
    contexte->ConnexionRequeteCourante = connexion;
    contexte->CodeRequeteCourante = code;
    contexte->RequeteRepondue = false;
  }
  // Reads the mode at each call, so a test must choose the mode before its first modification. The
  // fixed arguments 1 and 3 become the bytes 01 and 03 00 00 00 ahead of the identifier.
  void Modifier(std::int32_t identifiant, const OctetsV& octets = {0xAA}) {
    if (contexte->ModeDiffusionGroupee == DiffusionImmediate)
      DiffuserModificationArticle(1, 3, identifiant, octets);
    else
      MettreEnAttenteModificationArticle(1, 3, identifiant, octets);
  }

  // GoogleTest builds a new fixture for each test, so the queue, the mode and the command stack do
  // not leak from one test into the next.
  TContexteRequeteLocal contexte;
  ServeurFactice serveur;
};

// The value 0x0102 shows the byte order, 02 01 00 00. A lone modification carries no length in
// front, unlike an entry of a pack.
TEST(OctetsModification, UneModificationOctetParOctet) {
  EXPECT_EQ(DonneesModificationArticle(2, 0x0102, 0x30, Octets({"AA BB"})),
            Octets({"02", "02 01 00 00", "30 00 00 00", "AA BB"}));
}

// Each entry starts with the length of what follows: 1 + 4 + 4 + 3 = 12, written 0C, for the
// first, and 9 for the second, which has no data. The first argument of Ajouter does not appear in
// the bytes.
TEST(OctetsModification, UnPaquetOctetParOctetDansLOrdreDeLaFile) {
  TFileModificationsEnAttente file;
  file.Ajouter(1, 0, 5, 0x40, Octets({"01 02 03"}));
  file.Ajouter(1, 2, 6, 0x80, {});
  OctetsV paquet;
  EXPECT_TRUE(file.Extraire(paquet));
  EXPECT_EQ(paquet, Octets({"0C 00 00 00", "00", "05 00 00 00", "40 00 00 00", "01 02 03",  //
                            "09 00 00 00", "02", "06 00 00 00", "80 00 00 00"}));
}

TEST(OctetsModification, UneFileVideDonneUnPaquetVide) {
  TFileModificationsEnAttente file;
  // Starts with one byte in it, to show that extraction replaces the content instead of adding to
  // it.
  OctetsV paquet{1};
  EXPECT_TRUE(file.Extraire(paquet));
  EXPECT_TRUE(paquet.empty());
}

// No mode is set here: the test relies on immediate sending being the default of a new context.
TEST_F(Reponse, EnModeImmediatChaqueModificationPartSeule) {
  Modifier(0x40, {0xAA});
  ASSERT_EQ(serveur.envois.size(), 1u);
  EXPECT_EQ(serveur.envois[0].genre, ServeurFactice::Modification);
  EXPECT_EQ(serveur.envois[0].octets, Octets({"01", "03 00 00 00", "40 00 00 00", "AA"}));
}

TEST_F(Reponse, SansServeurActifUneModificationNEstPasEnvoyee) {
  serveur.actif = false;
  EXPECT_FALSE(DiffuserModificationArticle(1, 3, 4, {}));
  // The second way to have no server: no pointer at all. Both ways must return false rather than
  // fail.
  contexte->ServeurDonneesCourant = nullptr;
  EXPECT_FALSE(DiffuserModificationArticle(1, 3, 4, {}));
  EXPECT_TRUE(serveur.envois.empty());
}

TEST_F(Reponse, LaVingtEtUniemeModificationEnvoieLesDixPlusAnciennes) {
  contexte->ModeDiffusionGroupee = DiffusionParPaquets;
  for (std::int32_t i = 1; i <= 20; ++i) Modifier(i);
  // Twenty waiting modifications are still within the limit; the next one triggers the send.
  EXPECT_TRUE(serveur.envois.empty());
  Modifier(21);
  ASSERT_EQ(serveur.envois.size(), 1u);
  EXPECT_EQ(serveur.envois[0].genre, ServeurFactice::Paquet);
  EXPECT_EQ(IdentifiantsDuPaquet(serveur.envois[0].octets), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // 21 queued less the 10 sent leaves 11, so the newest one, which triggered the send, is still
  // waiting.
  EXPECT_EQ(contexte->FileModificationsEnAttente.Nombre(), 11u);
}

TEST_F(Reponse, EnModeALaReponseRienNePartAvantLaReponse) {
  contexte->ModeDiffusionGroupee = DiffusionALaReponse;
  // Thirty is well past the limit of twenty that makes the packet mode send, so it shows that this
  // limit does not apply here.
  for (std::int32_t i = 1; i <= 30; ++i) Modifier(i);
  EXPECT_TRUE(serveur.envois.empty());
}

TEST_F(Reponse, VingtCinqModificationsPartentParDixDixCinqAvantLaReponse) {
  contexte->ModeDiffusionGroupee = DiffusionALaReponse;
  EnRequete();
  // Puts the stack at depth one, without which the unforced answer would be refused.
  TCommandeEnCours commande(kCode);
  for (std::int32_t i = 1; i <= 25; ++i) Modifier(i);
  RepondreRequete(kCode, 1, Octets({"2A 00 00 00"}), false);
  // Three packs and one answer. The check is fatal because the lines below index the four sends.
  ASSERT_EQ(serveur.envois.size(), 4u);
  std::vector<std::int32_t> ordre;
  const std::size_t tailles[] = {10, 10, 5};
  for (int p = 0; p < 3; ++p) {
    ASSERT_EQ(serveur.envois[p].genre, ServeurFactice::Paquet);
    const auto ids = IdentifiantsDuPaquet(serveur.envois[p].octets);
    EXPECT_EQ(ids.size(), tailles[p]);
    ordre.insert(ordre.end(), ids.begin(), ids.end());
  }
  // The identifiers of the three packs, put end to end, must read 1 to 25: neither the cut into
  // packs nor the sending may change the order.
  for (std::int32_t i = 0; i < 25; ++i) EXPECT_EQ(ordre[i], i + 1);
  EXPECT_EQ(serveur.envois[3].genre, ServeurFactice::Reponse);
  EXPECT_EQ(serveur.envois[3].connexion, 7);
  // The status byte 01 comes first, then the data of the answer unchanged.
  EXPECT_EQ(serveur.envois[3].octets, Octets({"01 2A 00 00 00"}));
  EXPECT_TRUE(contexte->FileModificationsEnAttente.Vide());
}

TEST_F(Reponse, LesModificationsDeLAdministrateurAttendentLaProchaineReponse) {
  contexte->ModeDiffusionGroupee = DiffusionALaReponse;
  {
    TCommandeEnCours commande(kCode);  // no request: the administrator's own change
    Modifier(1);
    RepondreRequete(kCode, 1, {}, false);
  }
  // With no current request, the call neither answered nor emptied the queue. Leaving the block
  // popped its command; otherwise the next command would sit at depth two and its unforced answer
  // would be refused.
  EXPECT_TRUE(serveur.envois.empty());
  EnRequete(7, 0x80060100);
  TCommandeEnCours commande(0x80060100);
  RepondreRequete(0x80060100, 1, {}, false);
  ASSERT_EQ(serveur.envois.size(), 2u);
  EXPECT_EQ(serveur.envois[0].genre, ServeurFactice::Paquet);
  EXPECT_EQ(serveur.envois[1].genre, ServeurFactice::Reponse);
}

struct CasReponse {
  const char* nom;
  std::uint32_t profondeur;
  bool memeCode;
  bool forcer;
  bool envoyee;
  // A forced answer empties the stack, so 0 is expected after it; an unforced one leaves the depth
  // alone, sent or not.
  std::uint32_t profondeurApres;
};

// Takes WithParamInterface rather than TestWithParam, because Reponse already derives from the
// GoogleTest base class.
class RegleReponse : public Reponse, public ::testing::WithParamInterface<CasReponse> {};

TEST_P(RegleReponse, SeuleLaCommandeExterieureDeLaRequeteCouranteRepond) {
  const CasReponse cas = GetParam();
  EnRequete();
  // Pushes without the TCommandeEnCours guard, so nothing pops before the final count. The first
  // code pushed is kCode, the request's own, so in the nested case it is the depth and not the
  // code that stops the answer.
  for (std::uint32_t i = 0; i < cas.profondeur; ++i) EmpilerCodeCommande(kCode + i);
  EXPECT_EQ(EnvoyerReponseRequeteCourante(cas.memeCode ? kCode : kCode + 1, 3, {}, cas.forcer), cas.envoyee);
  EXPECT_EQ(contexte->RequeteRepondue, cas.envoyee);
  EXPECT_EQ(serveur.De(ServeurFactice::Reponse).size(), cas.envoyee ? 1u : 0u);
  EXPECT_EQ(NombreCodesCommandeEnCours(), cas.profondeurApres);
}

// An unforced answer goes out only at depth one and with the code of the request; each of the
// unforced refusals breaks just one of these conditions. Forcing overrides both: at depth 3 with
// another code the answer still leaves, and the depth drops to 0.
INSTANTIATE_TEST_SUITE_P(
    Reponse, RegleReponse,
    ::testing::Values(CasReponse{"Exterieure", 1, true, false, true, 1},
                      CasReponse{"Imbriquee", 2, true, false, false, 2},
                      CasReponse{"SansCommande", 0, true, false, false, 0},
                      CasReponse{"AutreCode", 1, false, false, false, 1},
                      CasReponse{"ForceeImbriquee", 2, true, true, true, 0},
                      CasReponse{"ForceeAutreCode", 3, false, true, true, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// The client takes one answer per request: a second one would be read as the
// answer to its next request.
TEST_F(Reponse, UneDeuxiemeReponseNonForceeNEstPasEnvoyee) {
  EnRequete();
  TCommandeEnCours commande(kCode);
  EXPECT_TRUE(EnvoyerReponseRequeteCourante(kCode, 1, {}, false));
  // The code and the depth are the same as for the first call; only RequeteRepondue has changed,
  // so that flag alone causes the refusal.
  EXPECT_FALSE(EnvoyerReponseRequeteCourante(kCode, 1, {}, false));
  EXPECT_EQ(serveur.De(ServeurFactice::Reponse).size(), 1u);
}

TEST_F(Reponse, UneReponseForceeDUnAutreCodeNeLancePasLeCrochetNiLaFile) {
  // Static so that the lambda, which captures nothing, can reach it. It outlives the test body,
  // hence the explicit reset for runs that repeat the test.
  static int appels = 0;
  appels = 0;
  contexte->AvantReponseRequete = [] { ++appels; };
  contexte->ModeDiffusionGroupee = DiffusionALaReponse;
  EnRequete();
  Modifier(1);
  RepondreRequete(kCode + 1, 0, {}, true);
  EXPECT_EQ(appels, 0);
  ASSERT_EQ(serveur.envois.size(), 1u);
  EXPECT_EQ(serveur.envois[0].genre, ServeurFactice::Reponse);
  // The hook and the flush go with the request's own code, so the modification still waits for the
  // real answer.
  EXPECT_EQ(contexte->FileModificationsEnAttente.Nombre(), 1u);
}

TEST_F(Reponse, UneReponseDUnAutreCodeNeLancePasLeCrochet) {
  static int appels = 0;
  appels = 0;
  contexte->AvantReponseRequete = [] { ++appels; };
  EnRequete();
  TCommandeEnCours commande(kCode + 1);
  RepondreRequete(kCode + 1, 1, {}, false);
  EXPECT_EQ(appels, 0);
  EXPECT_TRUE(serveur.envois.empty());
  // The command on the stack is still kCode + 1: the hook follows the code given to
  // RepondreRequete, not the one on the stack.
  RepondreRequete(kCode, 1, {}, false);
  EXPECT_EQ(appels, 1);
}

TEST_F(Reponse, SansServeurActifRienNEstRepondu) {
  static int appels = 0;
  appels = 0;
  contexte->AvantReponseRequete = [] { ++appels; };
  // The code and the depth would both allow an answer, so the stopped server is the only reason
  // for the refusal. RequeteRepondue must then stay false, since nobody was answered.
  serveur.actif = false;
  EnRequete();
  TCommandeEnCours commande(kCode);
  RepondreRequete(kCode, 1, {}, false);
  EXPECT_EQ(appels, 0);
  EXPECT_FALSE(contexte->RequeteRepondue);
  EXPECT_TRUE(serveur.envois.empty());
}

// No command is pushed: for this broadcast the code of the current request or the force flag is
// enough, whatever the stack.
TEST_F(Reponse, DiffuserUneAutreRequeteQueLaCouranteNEnvoieRienSaufForcee) {
  EnRequete();
  EXPECT_FALSE(DiffuserRequete(kCode + 1, 9, {}, false));
  EXPECT_TRUE(DiffuserRequete(kCode, 9, Octets({"05"}), false));
  EXPECT_TRUE(DiffuserRequete(kCode + 1, 9, {}, true));
  ASSERT_EQ(serveur.envois.size(), 2u);
  EXPECT_EQ(serveur.envois[0].octets, Octets({"00 01 28 80", "09 00 00 00", "05"}));
}

// --- the road of one request: exactly one answer.

struct CasRoute {
  const char* nom;
  int comportement;  // 0 answers itself, 1 true without answer, 2 nested answer only, 3 platform exception,
                    // 4 standard exception
  OctetsV reponse;
};

class RouteRequete : public Reponse, public ::testing::WithParamInterface<CasRoute> {};

TEST_P(RouteRequete, LeDemandeurRecoitExactementUneReponse) {
  const CasRoute cas = GetParam();
  // The road must put back the value it found, so the test fixes it to check for 0 at the end.
  contexte->CodeRequeteCourante = 0;
  TraiterRequeteRecue(12, kCode, 0, nullptr, 0, [&](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    // Pushes the code as a real command does, and pops it when an exception unwinds the handler.
    TCommandeEnCours commande(code);
    switch (cas.comportement) {
      case 0:
        RepondreRequete(code, 1, Octets({"44 00 00 00"}), false);
        return true;
      case 1:
        return true;
      case 2: {
        // This puts the stack at depth two, so the answer below is refused even though it has the
        // right code. The road then finds the request unanswered and sends a bare 01 itself.
        TCommandeEnCours imbriquee(code + 1);
        RepondreRequete(code, 1, Octets({"44 00 00 00"}), false);
        return true;
      }
      case 3:
        throw EConvertError("x");
      default:
        throw std::runtime_error("x");
    }
  });
  const auto reponses = serveur.De(ServeurFactice::Reponse);
  // In the first case this also shows that the road adds nothing after a command that answered for
  // itself.
  ASSERT_EQ(reponses.size(), 1u);
  EXPECT_EQ(reponses[0].connexion, 12);
  EXPECT_EQ(reponses[0].octets, cas.reponse);
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// A handler that returns true without an answer sent gives 01, and an exception gives 00. Only the
// command that answers at depth one gets its data through, as 01 44 00 00 00.
INSTANTIATE_TEST_SUITE_P(Reponse, RouteRequete,
                         ::testing::Values(CasRoute{"RepondSeule", 0, Octets({"01 44 00 00 00"})},
                                           CasRoute{"SansReponse", 1, Octets({"01"})},
                                           CasRoute{"ReponseImbriquee", 2, Octets({"01"})},
                                           CasRoute{"Exception", 3, Octets({"00"})},
                                           CasRoute{"ExceptionStandard", 4, Octets({"00"})}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A handler returning false means that no command took the code; the client still gets a 00, so
// that it does not wait.
TEST_F(Reponse, UneCommandeInconnueEstReponduZero) {
  TraiterRequeteRecue(3, 0x80050000, 0, nullptr, 0,
                      [](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) { return false; });
  ASSERT_EQ(serveur.envois.size(), 1u);
  EXPECT_EQ(serveur.envois[0].octets, Octets({"00"}));
}

// Something raised that is not an exception still leaves the client
// answered and the context clean before it goes on.
TEST_F(Reponse, UnObjetLanceEtrangerEstReponduPuisPoursuitSonChemin) {
  // The handler states its bool result because its body only throws: without a return statement
  // the lambda would be deduced as void.
  EXPECT_THROW(TraiterRequeteRecue(3, kCode, 0, nullptr, 0,
                                   [](std::uint32_t code, std::uint32_t, std::uint32_t, const std::uint8_t*) -> bool {
                                     TCommandeEnCours commande(code);
                                     EmpilerCodeCommande(code);  // a push the command never pops
                                     throw 7;
                                   }),
               int);
  ASSERT_EQ(serveur.envois.size(), 1u);
  EXPECT_EQ(serveur.envois[0].octets, Octets({"00"}));
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
  // Unwinding pops one of the two pushes, so the depth is 0 only if the road clears the rest
  // itself.
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

// A request run inside another (a box a command opened serves the loop,
// and a second client's request comes): each is answered once, to its own
// requester, and the outer one still after the inner one.
TEST_F(Reponse, RequeteImbriqueeRendLeContexteALaRequeteEnglobante) {
  contexte->CodeRequeteCourante = 0;
  const TExecuterCommande interieure = [](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    return true;
  };
  TraiterRequeteRecue(12, kCode, 0, nullptr, 0, [&](std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t*) {
    TraiterRequeteRecue(21, kCode + 1, 0, nullptr, 0, interieure);
    // The inner request set its own connection, code and answered flag. Were the flag left true,
    // the outer request would count as answered and client 12 would get nothing.
    EXPECT_EQ(contexte->ConnexionRequeteCourante, 12);
    EXPECT_EQ(contexte->CodeRequeteCourante, kCode);
    EXPECT_FALSE(contexte->RequeteRepondue);
    // Makes the outer answer 00, so that it cannot be mistaken for the inner 01.
    return false;
  });
  const auto reponses = serveur.De(ServeurFactice::Reponse);
  ASSERT_EQ(reponses.size(), 2u);
  EXPECT_EQ(reponses[0].connexion, 21);
  EXPECT_EQ(reponses[0].octets, Octets({"01"}));
  EXPECT_EQ(reponses[1].connexion, 12);
  EXPECT_EQ(reponses[1].octets, Octets({"00"}));
  EXPECT_EQ(contexte->CodeRequeteCourante, 0u);
}

}  // namespace
