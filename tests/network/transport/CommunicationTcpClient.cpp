/*
 * Exercises a TCP client transport in two ways: through a derived client that keeps what it sends
 * in memory, and through real sockets on the loopback address. In the in-memory tests, a hook run
 * by each send queues an answer, and a window callback of the message loop hands that answer to
 * the client while its call is still waiting. Since such a call blocks the test body, the answers
 * must be arranged before it starts. The tests then compare the kept messages, the callback
 * results and the clock. On the manual clock, a time still at 0 shows that a wait was ended by an
 * event, and a time at the limit shows that it ran out.
 */
#include "network/transport/CommunicationTcpClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/system/Dialogues.h"
#include "network/transport/BlackListe.h"
#include "network/transport/BufferDynamique.h"
#include "support/Octets.h"
#include "network/SupportTcp.h"

namespace {

using namespace tcp_test;

// A client without a socket: it is open, what it sends is kept, and the
// test hands it frames as its socket would.
class Client : public TCommunicationTcpClient {
 public:
  // The base gets no real connection, so Actif is set by hand; a closed client would refuse to
  // wait for answers.
  explicit Client(TBoucleMessages* boucle) : TCommunicationTcpClient(nullptr, boucle) {
    BlackListe = &blackListe;
    Actif = true;
  }
  // Replaces the real send. The message is stored before surEnvoi runs, so the hook already finds
  // it in envois, and the hook gets only the code, by value, so further sends that grow the vector
  // cannot disturb it. Being called from within the send, the hook can react to one precise
  // request.
  void EnvoyerTrame(const TypeInfosEchange& d, std::vector<std::uint8_t>& trame) override {
    envois.push_back({d, Messages(trame).at(0)});
    if (surEnvoi) surEnvoi(CodeDe(envois.back().message));
  }
  void Recevoir(const OctetsV& message) { Recevoir(std::vector<OctetsV>{message}); }
  // The frames of the messages in one read, as one chunk of the socket.
  void Recevoir(const std::vector<OctetsV>& messages) {
    // All the frames go into the reception buffer before any is read. When the first message is
    // handled, the next ones are therefore already waiting behind it, which is what the tests on
    // one shared read depend on.
    for (const OctetsV& m : messages) {
      const OctetsV t = Trame(m);
      BufferReception->Ajouter(t.data(), t.size());
    }
    LireMessages(*BufferReception, Bouclage(), ReglageReception);
  }
  std::vector<std::int32_t> Codes() const {
    std::vector<std::int32_t> codes;
    for (const auto& e : envois) codes.push_back(CodeDe(e.message));
    return codes;
  }

  BlackListeTest blackListe;
  std::vector<EnvoiCapture> envois;
  // May stay empty: EnvoyerTrame checks it before the call.
  std::function<void(std::int32_t code)> surEnvoi;
};

// The data is two 32-bit numbers, 8 bytes in all, while numero goes in the message header.
// Ident(11, 3, 11) thus has 11 in its header and hands 3 and 11 to the identification callback.
OctetsV Ident(std::int32_t numero, std::int32_t premier, std::int32_t second) {
  OctetsV d(8);
  std::memcpy(d.data(), &premier, 4);
  std::memcpy(d.data() + 4, &second, 4);
  return MessageBrut(CM_ENVOYER_IDENT_CONNEXION, numero, 2, d);
}

// The data is the TypeVersion structure byte for byte, so its length is sizeof v and follows any
// change to the structure. The header number is fixed at 7, the connection number these tests give
// the client.
OctetsV Version(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
  const TypeVersion v = TypeVersion::De("Serveur", p1, p2, p3);
  const auto* o = reinterpret_cast<const std::uint8_t*>(&v);
  return MessageBrut(CM_ENVOYER_INFOS_VERSION, 7, 2, OctetsV(o, o + sizeof v));
}

// A manual clock; messages handed to the client from the loop, as if they
// came from its socket during a wait.
class ClientTcp : public ::testing::Test {
 protected:
  ClientTcp() : boucle(horloge), client(&boucle) {
    fenetre = boucle.CreerFenetre([this](TMessage&) {
      // Each posting is one loop step: a message waits its number of steps.
      std::vector<OctetsV> prets;
      // A message queued with 1 leaves at the first step and one queued with 3 at the third: 3, 2,
      // 1, then 0. Ready messages are copied out first, because the list must not be walked while
      // the client runs.
      for (auto& [etapes, message] : aLivrer)
        if (--etapes == 0) prets.push_back(message);
      // The list is cleaned and the next step posted before any delivery. Handling a message can
      // start a wait that runs the loop again and so re-enters this callback; it must then find no
      // message that is already on its way.
      std::erase_if(aLivrer, [](const auto& e) { return e.first == 0; });
      if (!aLivrer.empty()) boucle.PosterMessage(fenetre, WM_USER);
      for (const auto& m : prets) client.Recevoir(m);
    });
  }
  ~ClientTcp() override {
    // The hook is global and may hold references to locals of a finished test, so it is cleared
    // before another test can call it.
    HookPatience2 = nullptr;
    boucle.DetruireFenetre(fenetre);
  }

  // Etapes must be at least 1: a count of 0 would drop to -1 and never be equal to 0, so the
  // message would stay queued and the window would repost itself endlessly.
  void LivrerDepuisLaBoucle(const OctetsV& message, int etapes = 1) {
    // A list that is not empty already has a posting under way, since the callback renews it. A
    // second posting would make the counts fall twice as fast.
    if (aLivrer.empty()) boucle.PosterMessage(fenetre, WM_USER);
    aLivrer.emplace_back(etapes, message);
  }
  // An idle loop under a wait moves the clock to its next timer: a wait that
  // nothing answers reaches its time limit at once.
  void SauterAuxTimers() {
    boucle.DefinirTraitementInactif([this] {
      // Outside a wait the clock must stand still, or the time read at the end of a test would no
      // longer measure the wait alone.
      if (client.AttenteLibre) return;
      const std::int64_t d = boucle.DelaiProchainTimer();
      // Zero or less gives nothing to skip, so the clock is left as it is.
      if (d > 0) horloge.Avancer(d);
    });
  }
  void VerifierVersion(bool reponse) {
    reponseVerification = reponse;
    // The callback is a plain function pointer with a context pointer: the lambda captures
    // nothing, the + turns it into a pointer, and the fixture comes back through d. The answer is
    // read from the fixture at the time of the call.
    client.SurVerifierVersionServeur = {+[](void* d, TCommunicationTcpClient*, const TypeVersion& v) {
                                          auto* t = static_cast<ClientTcp*>(d);
                                          t->versionsVerifiees.push_back(v);
                                          return t->reponseVerification;
                                        },
                                        this};
  }

  // Declaration order matters: the loop is built on the clock and the client on the loop, and
  // destruction runs the other way, so the client goes first.
  THorlogeManuelle horloge;
  TBoucleMessages boucle;
  Client client;
  HWND fenetre = 0;
  std::vector<std::pair<int, OctetsV>> aLivrer;
  std::vector<TypeVersion> versionsVerifiees;
  bool reponseVerification = true;
};

// No version check is installed here, so the host message is the only reply to the first number.
// The second, identical number must bring neither a send nor a callback, which leaves both counts
// at 1.
TEST_F(ClientTcp, IdentRepeteeAvecLeMemeNumeroNEnvoiePasDeSecondHost) {
  int idents = 0;
  client.SurIdentConnexion = {+[](void* d, std::int32_t, std::int32_t) { ++*static_cast<int*>(d); }, &idents};
  client.Recevoir(Ident(7, 0, 7));
  EXPECT_EQ(client.IdentConnexion, 7);
  ASSERT_EQ(client.Codes(), std::vector<std::int32_t>{CM_ENVOYER_HOST});
  EXPECT_EQ(client.envois[0].destinataire, (TypeInfosEchange{7, 2}));
  EXPECT_EQ(DonneesDe(client.envois[0].message).size(), sizeof(TypeEnvoiHostClient));
  client.Recevoir(Ident(7, 0, 7));
  EXPECT_EQ(client.envois.size(), 1u);
  EXPECT_EQ(idents, 1);
}

// A server that relays clients through this connection is told that two of
// them left, then the number of a new one, in one read: this connection
// stays open, so the number is read at once, not left waiting for the next
// bytes.
TEST_F(ClientTcp, LaPerteDeClientsRelayesLaisseLireLaSuiteDeLaConnexion) {
  // The callbacks below take no context and cannot capture, so they write to static vectors. These
  // outlive one run of the test, hence the clearing.
  static std::vector<std::pair<std::int32_t, std::int32_t>> idents;
  static std::vector<std::int32_t> pertes;
  idents.clear();
  pertes.clear();
  // The client's own number, 7, is received before the callback is set, so idents will hold only
  // the pair that comes after the two losses.
  client.Recevoir(Ident(7, 0, 7));
  client.SurIdentConnexion = {+[](void*, std::int32_t premier, std::int32_t second) {
                                idents.push_back({premier, second});
                              },
                              nullptr};
  client.OnDeconnexionApplicatif = {+[](void*, TCommunicationTcp*, std::int32_t n, TypeModeDeconnexionApplicatif,
                                        TDateTime) { pertes.push_back(n); },
                                    nullptr};
  // One mode byte, then 7 and 8 zero bytes: 16 bytes of data. The messages name connections 9 and
  // 10, not the client's own 7, and that is why Actif must still be true at the end.
  const OctetsV silencieux = Octets({"01", "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"});
  client.Recevoir({MessageBrut(CM_DECONNEXION, 9, 2, silencieux), MessageBrut(CM_DECONNEXION, 10, 2, silencieux),
                   Ident(11, 3, 11)});
  EXPECT_EQ(pertes, (std::vector<std::int32_t>{9, 10}));
  EXPECT_EQ(idents, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 11}}));
  EXPECT_TRUE(client.Actif);
}

TEST_F(ClientTcp, VersionDeMauvaiseTailleAttendSaBorneEtLaVerificationRecoitDesZeros) {
  SauterAuxTimers();
  VerifierVersion(true);
  std::vector<bool> patience;
  HookPatience2 = [&](const String&, bool visible) { patience.push_back(visible); };
  client.surEnvoi = [&](std::int32_t code) {
    if (code == CM_DEMANDER_INFOS_VERSION) {
      // Popping a byte leaves the old count in the header, so the length is rewritten as well. It
      // lies at offset 11, after fields of 2, 4, 4 and 1 bytes.
      OctetsV courte = Version(6, 0, 7);
      courte.pop_back();
      const std::int32_t n = 271;
      std::memcpy(courte.data() + 11, &n, 4);
      LivrerDepuisLaBoucle(courte);
    }
  };
  client.Recevoir(Ident(7, 0, 7));
  EXPECT_EQ(client.Codes(), (std::vector<std::int32_t>{CM_ENVOYER_HOST, CM_DEMANDER_INFOS_VERSION}));
  EXPECT_EQ(client.blackListe.signalements, 1) << "the message table refuses 271 bytes";
  // The refused message does not count as an answer: the wait goes on to its full limit, and the
  // idle handler takes the clock there from 0.
  EXPECT_EQ(horloge.Maintenant(), kDelaiVersionServeur);
  ASSERT_EQ(versionsVerifiees.size(), 1u);
  // The message carried 6 and 7, so zeros show that nothing of the refused data reached the check.
  // The check still runs and accepts, which keeps the connection open.
  EXPECT_EQ(versionsVerifiees[0].Partie1, 0u);
  EXPECT_EQ(versionsVerifiees[0].Partie3, 0u);
  EXPECT_TRUE(client.Actif);
  EXPECT_TRUE(client.AttenteLibre);
  // The patience display is shown once and hidden once, even when the wait runs out.
  EXPECT_EQ(patience, (std::vector<bool>{true, false}));
}

TEST_F(ClientTcp, VersionRefuseeFermeAvecDeconnexionDeCauseQuatre) {
  VerifierVersion(false);
  client.surEnvoi = [&](std::int32_t code) {
    if (code == CM_DEMANDER_INFOS_VERSION) LivrerDepuisLaBoucle(Version(6, 0, 7));
  };
  client.Recevoir(Ident(7, 0, 7));
  ASSERT_EQ(versionsVerifiees.size(), 1u);
  EXPECT_EQ(versionsVerifiees[0].Partie1, 6u);
  EXPECT_EQ(versionsVerifiees[0].Partie3, 7u);
  ASSERT_EQ(client.Codes(), (std::vector<std::int32_t>{CM_ENVOYER_HOST, CM_DEMANDER_INFOS_VERSION, CM_DECONNEXION}));
  // After the first 6 bytes come the number 7 in little-endian order, the kind 02, the length 0x10
  // = 16, then the data: the cause 04 and 15 zero bytes, 7 + 8. The message must be sent before
  // the client becomes inactive, or the peer would not learn the cause.
  EXPECT_EQ(client.envois[2].message, Octets({"01 00", "01 00 0a 00", "07 00 00 00", "02", "10 00 00 00", "04",
                                              "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"}));
  EXPECT_FALSE(client.Actif);
}

// Another answer that comes during a wait is handled, but it does not end
// the wait: the version check must not be given a version that never came.
TEST_F(ClientTcp, UneAutreReponsePendantLAttenteNeLaTerminePas) {
  VerifierVersion(true);
  std::vector<std::int32_t> ordres;
  client.SurReponseOrdreUtilisateur = {+[](void* d, std::int32_t, std::uint8_t, std::int32_t id) {
                                         static_cast<std::vector<std::int32_t>*>(d)->push_back(id);
                                       },
                                       &ordres};
  client.surEnvoi = [&](std::int32_t code) {
    if (code != CM_DEMANDER_INFOS_VERSION) return;
    // This answer is due at the first loop step and the version at the third, so at least one step
    // passes in which the client has handled an answer and must still be waiting.
    LivrerDepuisLaBoucle(MessageBrut(CM_REPONDRE_ORDRE_UTIL, 7, 2, Octets({"01", "2a 00 00 00"})));
    LivrerDepuisLaBoucle(Version(6, 0, 7), 3);
  };
  client.Recevoir(Ident(7, 0, 7));
  EXPECT_EQ(ordres, std::vector<std::int32_t>{42});
  ASSERT_EQ(versionsVerifiees.size(), 1u);
  EXPECT_EQ(versionsVerifiees[0].Partie1, 6u);
  // No timer skipping is installed, so the clock cannot move; the version itself ended the wait,
  // not the limit.
  EXPECT_EQ(horloge.Maintenant(), 0);
}

TEST_F(ClientTcp, UnOrdreUtilisateurSansReponseFinitASaBorne) {
  SauterAuxTimers();
  // This field bounds the waits of user orders, so the call returns false once the manual clock
  // reaches 1000.
  client.DelaiAttenteSansLimite = 1000;
  std::int32_t identifiant = -1;
  EXPECT_FALSE(client.CreerUtilisateur(0, "ABC", true, &identifiant));
  EXPECT_EQ(horloge.Maintenant(), 1000);
  // Without an answer the output parameter is left untouched and keeps the -1 it was given.
  EXPECT_EQ(identifiant, -1);
  EXPECT_TRUE(client.AttenteLibre);
}

TEST_F(ClientTcp, UnOrdreUtilisateurRepondRendSonResultatEtSonIdentifiant) {
  // The order is sent to connection 0, which stands for the client's own number: the message
  // leaves for 7, as the last check shows. An explicit number, such as the 9 of the layout tests,
  // is used as it is.
  client.IdentConnexion = 7;
  client.surEnvoi = [&](std::int32_t code) {
    if (code == CM_CREER_UTILISATEUR)
      LivrerDepuisLaBoucle(MessageBrut(CM_REPONDRE_ORDRE_UTIL, 7, 2, Octets({"01", "2a 00 00 00"})));
  };
  std::int32_t identifiant = -1;
  EXPECT_TRUE(client.CreerUtilisateur(0, "ABC", true, &identifiant));
  EXPECT_EQ(identifiant, 42);
  EXPECT_EQ(client.envois[0].destinataire, (TypeInfosEchange{7, 2}));
}

TEST_F(ClientTcp, LaFermeturePendantUneAttenteLaTermineEnEchec) {
  client.surEnvoi = [&](std::int32_t code) {
    if (code == CM_DEMANDER_PROFILS_SRV)
      LivrerDepuisLaBoucle(MessageBrut(CM_DECONNEXION, 7, 2, Octets({"03", "00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"})));
  };
  // The callback closes the client from inside the loop step that delivers the message, while the
  // request is still waiting. The context must be passed as a Client pointer, since it is cast
  // back from void* to that same type.
  client.OnDeconnexionApplicatif = {+[](void* d, TCommunicationTcp*, std::int32_t, TypeModeDeconnexionApplicatif,
                                        TDateTime) { static_cast<Client*>(d)->Desactiver(MDA_Aucun, true); },
                                    &client};
  EXPECT_FALSE(client.DemanderProfilsServeurs(0));
  EXPECT_FALSE(client.Actif);
  // Closing ends the wait at once, with no time spent, and the request reports failure instead of
  // running to its limit.
  EXPECT_EQ(horloge.Maintenant(), 0);
  EXPECT_FALSE(client.DemanderProfilsServeurs(0)) << "a closed client does not wait";
}

// A transfer ends when its reception stream is freed: that ends the wait.
TEST_F(ClientTcp, LaReceptionDuStreamTermineeFinitLAttenteEnSucces) {
  int debuts = 0, fins = 0;
  client.SurDebutReceptionStream = {+[](void* d, TCommunicationTcpClient* c) {
                                      EXPECT_TRUE(c->ReceptionDebutee);
                                      ++*static_cast<int*>(d);
                                    },
                                    &debuts};
  client.SurFinReceptionStream = {+[](void* d, TCommunicationTcpClient* c) {
                                    EXPECT_TRUE(c->FinReceptionEnCours);
                                    ++*static_cast<int*>(d);
                                  },
                                  &fins};
  // Asking for a stream is enough to start the reception and call the start callback, with
  // ReceptionDebutee already set when it runs.
  client.DemanderStream(client.DestinataireConnexion(0), StreamBase);
  EXPECT_EQ(debuts, 1);
  // The loop step frees the stream as the session does once it has read it.
  const HWND liberer = boucle.CreerFenetre([&](TMessage&) {
    // The reception is ended first and its stream freed next. The end callback must see
    // FinReceptionEnCours set, and both flags must be down again after the request returns.
    client.TerminerReceptionStream();
    client.LibererStreamReception(0);
  });
  // The step is posted only when the request goes out, so the stream is freed during the wait and
  // not before it. The window handle is captured by value.
  client.surEnvoi = [&, liberer](std::int32_t code) {
    if (code == CM_DEMANDER_INFOS_UTILISATEURS) boucle.PosterMessage(liberer, WM_USER);
  };
  client.CreerStreamReception(0);
  EXPECT_TRUE(client.DemanderInfosUtilisateurs(0));
  EXPECT_EQ(fins, 1);
  EXPECT_FALSE(client.ReceptionDebutee);
  EXPECT_FALSE(client.FinReceptionEnCours);
  TEtatStream etat;
  // The stream is gone after the wait, so a read on it must fail.
  EXPECT_FALSE(client.LireStreamReception(0, etat));
  EXPECT_EQ(horloge.Maintenant(), 0);
  // The fixture destroys only its own window, and this one's callback refers to locals of the
  // test.
  boucle.DetruireFenetre(liberer);
}

// --- byte layouts of the users-base orders, sent without waiting to connection 9

struct CasOrdre {
  const char* nom;
  // Sends one order with waiting turned off; it must return true without any answer.
  std::function<bool(TCommunicationTcpClient&)> envoyer;
  std::int32_t code;
  // The data expected after the header; destination and code are checked apart.
  OctetsV donnees;
};
// Found by GoogleTest through argument lookup, it prints the case name in reports in place of the
// raw bytes of the structure.
void PrintTo(const CasOrdre& c, std::ostream* os) { *os << c.nom; }

class OrdreUtilisateur : public ::testing::TestWithParam<CasOrdre> {};

TEST_P(OrdreUtilisateur, OctetsDuMessageSansAttente) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  Client c(&boucle);
  EXPECT_TRUE(GetParam().envoyer(c));
  ASSERT_EQ(c.envois.size(), 1u);
  // All the cases must end up at 9, whether they pass it as an argument or set it as the client's
  // own number, and with kind 2.
  EXPECT_EQ(c.envois[0].destinataire, (TypeInfosEchange{9, 2}));
  EXPECT_EQ(CodeDe(c.envois[0].message), GetParam().code);
  EXPECT_EQ(DonneesDe(c.envois[0].message), GetParam().donnees);
}

// The three blocks have different fill bytes, so data taken from the wrong one would show in the
// comparison.
const OctetsV kGroupe(kTailleGroupeUtilisateurs, 0x33);
const OctetsV kProfil(kTailleProfilServeur, 0x66);
const OctetsV kAffectation(kTailleAffectation, 0x20);

// Numbers are 32-bit and little-endian: 0x11223344 gives 44 33 22 11, 0x0102 gives 02 01 00 00, -1
// gives four ff bytes and 77 gives 4d 00 00 00. A user name is a length byte and its characters,
// cut to three: "ABCD" becomes 03 and "ABC".
INSTANTIATE_TEST_SUITE_P(
    Ordres, OrdreUtilisateur,
    ::testing::Values(
        CasOrdre{"CreerUtilisateur", [](auto& c) { return c.CreerUtilisateur(9, "ABCD", false); },
                 CM_CREER_UTILISATEUR, Octets({"03", MorceauOctets::Texte("ABC")})},
        CasOrdre{"ModifierUtilisateur",
                 [](auto& c) { return c.ModifierUtilisateur(9, Octets({"01 02 03"}), false); },
                 CM_MODIFIER_UTILISATEUR, Octets({"01 02 03"})},
        CasOrdre{"SupprimerUtilisateur", [](auto& c) { return c.SupprimerUtilisateur(9, 0x11223344, false); },
                 CM_SUPPRIMER_UTILISATEUR, Octets({"44 33 22 11"})},
        CasOrdre{"CreerGroupe",
                 [](auto& c) {
                   // A span of fixed extent requires a block of exactly that size; kGroupe is
                   // built from the same constant, and the other two blocks follow the same
                   // pattern.
                   return c.CreerGroupeUtilisateurs(
                       9, std::span<const std::uint8_t, kTailleGroupeUtilisateurs>(kGroupe.data(), kGroupe.size()),
                       false);
                 },
                 CM_CREER_PROFIL_UTIL, kGroupe},
        CasOrdre{"SupprimerGroupe", [](auto& c) { return c.SupprimerGroupeUtilisateurs(9, 5, false); },
                 CM_SUPPRIMER_PROFIL_UTIL, Octets({"05 00 00 00"})},
        CasOrdre{"ModifierProfilServeur",
                 [](auto& c) {
                   return c.ModifierProfilServeur(
                       9, std::span<const std::uint8_t, kTailleProfilServeur>(kProfil.data(), kProfil.size()), false);
                 },
                 CM_MODIFIER_PROFIL_SRV, kProfil},
        CasOrdre{"SupprimerProfilServeur", [](auto& c) { return c.SupprimerProfilServeur(9, 6, false); },
                 CM_SUPPRIMER_PROFIL_SRV, Octets({"06 00 00 00"})},
        CasOrdre{"CreerAffectation",
                 [](auto& c) {
                   return c.CreerAffectation(
                       9, std::span<const std::uint8_t, kTailleAffectation>(kAffectation.data(), kAffectation.size()),
                       false);
                 },
                 CM_CREER_AFFECTATION_UTIL, kAffectation},
        CasOrdre{"SupprimerAffectation", [](auto& c) { return c.SupprimerAffectation(9, -1, false); },
                 CM_SUPPRIMER_AFFECTATION_UTIL, Octets({"ff ff ff ff"})},
        CasOrdre{"DemanderLogin",
                 [](auto& c) {
                   // This request takes no destination and goes to the client's own connection, so
                   // the number is set first. The return true only supplies the bool that envoyer
                   // needs.
                   c.IdentConnexion = 9;
                   c.DemanderLogin(3, 0x0102);
                   return true;
                 },
                 CM_DEMANDER_LOGIN, Octets({"03 00 00 00", "02 01 00 00"})},
        CasOrdre{"DemanderIdentConnexion",
                 [](auto& c) {
                   c.IdentConnexion = 9;
                   c.DemanderIdentConnexion(77);
                   return true;
                 },
                 CM_DEMANDER_IDENT_CONNEXION, Octets({"4d 00 00 00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- over a real connection to a peer on 127.0.0.1

class ClientReel : public ::testing::Test {
 protected:
  ClientReel() : boucle(horloge), pair(boucle), client(nullptr, &boucle) {
    // The spaces around the address are deliberate input: the connection succeeds only if the
    // client copes with them.
    client.AdresseServeur = " 127.0.0.1 ";
    client.PortServeur = IntToStr(pair.Port());
  }
  void Connecter() {
    ASSERT_TRUE(client.Activer());
    // Activer only starts the connection. The client's end and the peer's accepted end become
    // ready through separate loop events, so both are awaited before the test uses either.
    ASSERT_TRUE(Pomper(boucle, [&] { return client.Socket->Connecte() && pair.connexion; }));
  }

  THorlogeManuelle horloge;
  TBoucleMessages boucle;
  PairFactice pair;
  TCommunicationTcpClient client;
};

TEST_F(ClientReel, NumeroRecuHostEnvoyeEtVersionLueAupresDuPair) {
  std::vector<TypeVersion> versions;
  client.SurVerifierVersionServeur = {+[](void* d, TCommunicationTcpClient*, const TypeVersion& v) {
                                        static_cast<std::vector<TypeVersion>*>(d)->push_back(v);
                                        return true;
                                      },
                                      &versions};
  pair.surMessage = [&](const OctetsV& m) {
    // The peer answers from its own message callback, so the version arrives over the socket while
    // the client is waiting for it.
    if (CodeDe(m) == CM_DEMANDER_INFOS_VERSION) pair.Envoyer(Trame(Version(6, 0, 7)));
  };
  Connecter();
  pair.Envoyer(Trame(Ident(7, 0, 7)));
  ASSERT_TRUE(Pomper(boucle, [&] { return versions.size() == 1; }));
  EXPECT_EQ(client.IdentConnexion, 7);
  EXPECT_EQ(versions[0].Partie1, 6u);
  const auto recus = pair.MessagesRecus();
  ASSERT_EQ(recus.size(), 2u);
  EXPECT_EQ(CodeDe(recus[0]), CM_ENVOYER_HOST);
  // Bytes 6 to 10 of the header hold the destination: the number 7 on four bytes, then the kind 2.
  EXPECT_EQ(OctetsV(recus[0].begin() + 6, recus[0].begin() + 11), Octets({"07 00 00 00", "02"}));
  EXPECT_EQ(CodeDe(recus[1]), CM_DEMANDER_INFOS_VERSION);
  EXPECT_TRUE(client.Actif);
}

TEST_F(ClientReel, SeulUnMessageDeGenreDeuxQuitteLeClient) {
  Connecter();
  client.IdentConnexion = 7;
  // Kind 2 is sent last on purpose: TCP keeps the order, so had another kind left the client, it
  // would have arrived before this one and been counted.
  for (std::uint8_t genre : {0, 1, 3, 4, 5, 2}) client.EnvoyerOrdre({9, genre}, CM_DEBUT_REQUETE);
  ASSERT_TRUE(Pomper(boucle, [&] { return !pair.MessagesRecus().empty(); }));
  Tourner(boucle);
  const auto recus = pair.MessagesRecus();
  ASSERT_EQ(recus.size(), 1u);
  // The destination 9 follows the first 6 bytes, then the kind 02 and a length of 0, since the
  // order carries no data.
  EXPECT_EQ(recus[0], Octets({"01 00", "10 00 07 00", "09 00 00 00", "02", "00 00 00 00"}));
}

TEST_F(ClientReel, LePairQuiFermeDesactiveLeClientUneFois) {
  int deconnexions = 0, desactivations = 0;
  client.SurDeconnexion = {+[](void* d, TCommunicationTcp*, std::int32_t, std::int32_t) { ++*static_cast<int*>(d); },
                           &deconnexions};
  client.SurDesactivation = {+[](void* d, TCommunicationIp*) { ++*static_cast<int*>(d); }, &desactivations};
  Connecter();
  pair.connexion->Fermer();
  ASSERT_TRUE(Pomper(boucle, [&] { return deconnexions == 1; }));
  // More loop turns after the first notice give a repeated one the chance to appear; both counts
  // must still be 1.
  Tourner(boucle);
  EXPECT_FALSE(client.Actif);
  EXPECT_EQ(desactivations, 1);
  EXPECT_EQ(deconnexions, 1);
}

// The answer that switches a connection to ciphered frames may arrive in
// the same read as the first ciphered frame: that frame is read under the
// new setting, not dropped.
TEST_F(ClientReel, UneTrameChiffreeLueDansLaMemeLectureQueLeBasculementEstLue) {
  // The callbacks accept a single context pointer, so the cipher setting and the counter travel
  // together.
  struct Etat {
    TypeReglageCryptage chiffre;
    int fins = 0;
  } etat;
  etat.chiffre.Mode = 2;
  etat.chiffre.DefinirCle("cle de session");
  const TypeReglageCryptage chiffre = etat.chiffre;
  client.SurDebutRequete = {+[](void* d, TCommunicationTcpClient* c, std::int32_t) {
                              const auto& r = static_cast<Etat*>(d)->chiffre;
                              // Both directions switch while the first message is being handled,
                              // before the reader goes on to the ciphered frame already in its
                              // buffer.
                              c->EcrireReglagesCryptage(c->Socket.get(), r, r);
                            },
                            &etat};
  client.SurFinRequete = {+[](void* d, TCommunicationTcpClient*, std::int32_t) { ++static_cast<Etat*>(d)->fins; },
                          &etat};
  Connecter();
  OctetsV deux = Trame(MessageBrut(CM_DEBUT_REQUETE, 0, 2, {}));
  std::vector<std::uint8_t> fin = Trame(MessageBrut(CM_FIN_REQUETE, 0, 2, {}));
  // The frame is ciphered in place, so this must come before it is appended. The first frame stays
  // plain because the client still reads it under the old setting.
  ASSERT_TRUE(client.ChiffrerTrame(fin, chiffre));
  deux.insert(deux.end(), fin.begin(), fin.end());
  // One send for both frames lets them arrive in the same read; two sends could be read apart and
  // miss the case.
  pair.Envoyer(deux);
  ASSERT_TRUE(Pomper(boucle, [&] { return etat.fins == 1; }));
  EXPECT_EQ(client.ReglageReception.Mode, 2);
}

TEST(ClientTcpOuverture, UnPortOuUneAdresseQuiNeSeResolventPasEchouent) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  TCommunicationTcpClient client(nullptr, &boucle);
  client.AdresseServeur = "127.0.0.1";
  // The address is valid, so the failure comes from the service name alone. It is known at once:
  // Activer itself returns false, unlike a refused connection, which is reported later through the
  // loop.
  client.PortServeur = "service-qui-n-existe-pas";
  EXPECT_FALSE(client.Activer());
  EXPECT_FALSE(client.Actif);
}

}  // namespace

namespace {
// Writes what the transport asks of the users base into the test's log, so
// that its place among the messages sent shows.
struct BaseUtilisateursFactice : IBaseUtilisateursTransport {
  explicit BaseUtilisateursFactice(std::vector<std::string>& j) : journal(j) {}
  bool LibererProfilServeurServi(std::int32_t) override {
    journal.push_back("liberer");
    return true;
  }
  void ViderProfilsServeurs() override { journal.push_back("vider"); }
  void PreparerInfosUtilisateurs() override { journal.push_back("preparer"); }
  void TerminerInfosUtilisateurs() override { journal.push_back("terminer"); }
  // A reference to the test's own log, which must outlive this object; the send hook writes to the
  // same log, which gives one common order.
  std::vector<std::string>& journal;
};

// One request of the users base: the member function to call, the code whose sending is awaited,
// the code that ends the wait, whether that end comes at all, and the log expected.
struct CasTransfertBase {
  const char* nom;
  bool (TCommunicationTcpClient::*demande)(std::int32_t);
  std::int32_t code, fin;
  bool repondre;
  std::vector<std::string> journal;
};

// ClientTcp is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TransfertBase : public ClientTcp, public ::testing::WithParamInterface<CasTransfertBase> {};

TEST_P(TransfertBase, LaBaseDUtilisateursEstPrepareeAvantEtCompleteeApres) {
  const CasTransfertBase& cas = GetParam();
  std::vector<std::string> journal;
  BaseUtilisateursFactice base(journal);
  client.BaseUtilisateurs = &base;
  client.IdentConnexion = 7;
  // Only the case without an answer needs this: its wait reaches the limit of 1000 on the manual
  // clock and does not hang.
  SauterAuxTimers();
  client.DelaiAttenteSansLimite = 1000;
  client.surEnvoi = [&](std::int32_t code) {
    if (code != cas.code) return;
    journal.push_back("envoi");
    // The session ends the wait when the end of the transfer arrives.
    if (cas.repondre) client.ReponseRecue(cas.fin);
  };
  // The request must succeed exactly when the end of the transfer was reported.
  EXPECT_EQ((client.*cas.demande)(0), cas.repondre);
  EXPECT_EQ(journal, cas.journal);
}

// The log fixes the order around the send: emptying or preparing comes before it, completion after
// the wait. The case without an answer expects "terminer" too, so a preparation is closed even
// when the transfer fails.
INSTANTIATE_TEST_SUITE_P(
    ClientTcp, TransfertBase,
    ::testing::Values(
        CasTransfertBase{"ProfilsServeurs", &TCommunicationTcpClient::DemanderProfilsServeurs,
                         CM_DEMANDER_PROFILS_SRV, CM_FIN_ENVOI_PROFILS_SRV, true, {"vider", "envoi"}},
        CasTransfertBase{"InfosUtilisateurs", &TCommunicationTcpClient::DemanderInfosUtilisateurs,
                         CM_DEMANDER_INFOS_UTILISATEURS, CM_FIN_ENVOI_INFOS_UTILISATEURS, true,
                         {"preparer", "envoi", "terminer"}},
        CasTransfertBase{"InfosUtilisateursSansReponse", &TCommunicationTcpClient::DemanderInfosUtilisateurs,
                         CM_DEMANDER_INFOS_UTILISATEURS, CM_FIN_ENVOI_INFOS_UTILISATEURS, false,
                         {"preparer", "envoi", "terminer"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A connection that cannot be made (nobody listens) leaves the client
// inactive, with its deactivation told once, so that it can be opened again.
TEST(ClientTcpReel, ConnexionRefuseeRendLaCommunicationInactiveEtRouvrable) {
  TBoucleMessages boucle;
  std::uint16_t port = 0;
  {
    // The listener serves only to obtain a free port. It closes at the end of the block, which
    // leaves a port number where a connection is refused.
    net::TSocketServeurTcp ecoute(boucle);
    ASSERT_TRUE(ecoute.Ecouter(Bouclage(0)));
    port = ecoute.Port();
  }
  TCommunicationTcpClient client(nullptr, &boucle);
  client.AdresseServeur = "127.0.0.1";
  client.PortServeur = IntToStr(port);
  int desactivations = 0;
  client.SurDesactivation = {[](void* d, TCommunicationIp*) { ++*static_cast<int*>(d); }, &desactivations};
  // The second round shows that the client can be opened again after a refusal. The count must
  // equal the round number, so each failure is told exactly once.
  for (int essai = 1; essai <= 2; ++essai) {
    // Opening succeeds because the connection is only started here; the refusal comes later
    // through the loop, which then clears Actif.
    ASSERT_TRUE(client.Activer()) << essai;
    ASSERT_TRUE(Pomper(boucle, [&] { return !client.Actif; })) << essai;
    EXPECT_EQ(desactivations, essai);
  }
}
}  // namespace
