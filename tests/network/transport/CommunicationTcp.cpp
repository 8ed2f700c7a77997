/*
 * Checks the TCP message layer at two levels. The first tests use Tcp, a subclass that stands in
 * for the socket: Recevoir pushes a framed message through LireMessages and the tests look at the
 * events that ran, while calls that send end in EnvoyerTrame, which stores the message for
 * byte-by-byte comparison. The shared-state tests read the lists and flags filled by the other
 * overrides. The last tests connect a TCommunicationTcpClient to a local peer, and there nothing
 * moves unless the test pumps the message loop; timers follow a clock advanced by hand.
 */
#include "network/transport/CommunicationTcp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>

#include "network/transport/BlackListe.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/CommunicationTcpClient.h"
#include "kernel/system/Dialogues.h"
#include "support/Octets.h"
#include "network/SupportTcp.h"

namespace {

using namespace tcp_test;

// A transport with no socket: what it sends is kept, what its slots are
// asked is written down.
class Tcp : public TCommunicationTcp {
 public:
  // BlackListe points at a member of this same object, so a Tcp has to stay where it was built: a
  // copy would still report to the list of the original.
  Tcp() {
    BlackListe = &blackListe;
    Actif = true;
  }
  String PortCommunication() override { return "0"; }
  // Keeps the first message of the frame, already unframed, so tests compare plain messages. at(0)
  // throws if the frame holds none, which fails the test instead of storing an empty entry.
  void EnvoyerTrame(const TypeInfosEchange& d, std::vector<std::uint8_t>& trame) override {
    envois.push_back({d, Messages(trame).at(0)});
  }
  // std::exchange returns the old value, so the slot answers true only when the state really
  // changes: from false, a first true gives true and a second true gives false. The three client
  // slots share one flag and the three server slots another, so changing two kinds of state on the
  // same side within one Tcp would make the second look unchanged.
  bool AffecterModeExclusifClient(bool v, std::int32_t) override { return std::exchange(client, v) != v; }
  bool AffecterModeExclusifServeur(bool v) override { return std::exchange(serveur, v) != v; }
  bool AffecterVerrouClient(bool v, std::int32_t) override { return std::exchange(client, v) != v; }
  bool AffecterVerrouServeur(bool v) override { return std::exchange(serveur, v) != v; }
  bool AffecterTraitementLongClient(bool v, std::int32_t) override { return std::exchange(client, v) != v; }
  bool AffecterTraitementLongServeur(bool v) override { return std::exchange(serveur, v) != v; }
  bool AdresseAutorisee(net::TSocketTcp*, const sockaddr_in&) override { return true; }
  // The autorise flag drives both this check and the one for network orders, so a test refuses
  // either kind by clearing it before the message arrives.
  bool RequeteAutorisee(std::int32_t, std::uint32_t) override { return autorise; }
  bool OrdreReseauAutorise(std::int32_t, const TypeNomOrdreReseau&) override { return autorise; }
  // The three addressee slots return different pairs, {0, 1}, {0, 0} and {n, 2}, so an expected
  // addressee also proves which slot was asked.
  TypeInfosEchange DestinataireChangement(std::int32_t) override { return {0, 1}; }
  TypeInfosEchange DestinataireDiffusion(std::int32_t) override { return {0, 0}; }
  TypeInfosEchange DestinataireConnexion(std::int32_t n) override { return {n, 2}; }
  // The three kinds of broadcast go into one list, in call order. The kind itself is not recorded,
  // so a test has to tell entries apart by position, addressee or genre.
  void DiffuserModeExclusif(const TypeInfosEchange& d, bool v, const String&, std::int32_t, TypeActionExclusive, bool,
                            TypeGenreProcess g) override {
    diffusions.push_back({d, v, g});
  }
  void DiffuserVerrou(const TypeInfosEchange& d, bool v, TypeGenreProcess g) override { diffusions.push_back({d, v, g}); }
  void DiffuserTraitementLong(const TypeInfosEchange& d, bool v, TypeGenreProcess g) override {
    diffusions.push_back({d, v, g});
  }

  // Frames the message, then reads it on the spot: the events have run by the time this returns,
  // which is why tests check their results on the next line without pumping a loop. The buffer is
  // given up through Liberer, not delete.
  void Recevoir(const OctetsV& message) {
    TBufferDynamique* b = new TBufferDynamique;
    const OctetsV t = Trame(message);
    b->Ajouter(t.data(), t.size());
    sockaddr_in pair = Bouclage();
    LireMessages(*b, pair, TypeReglageCryptage{});
    b->Liberer();
  }

  struct Diffusion {
    TypeInfosEchange destinataire;
    bool valeur;
    TypeGenreProcess genre;
  };
  BlackListeTest blackListe;
  std::vector<EnvoiCapture> envois;
  std::vector<Diffusion> diffusions;
  bool autorise = true;
  // Both start false, so the first change to true counts as a change and a first change to false
  // does not.
  bool client = false, serveur = false;
};

// What the events were handed.
struct Requete {
  std::int32_t connexion;
  std::uint32_t requete, valeur;
  OctetsV parametre;
  // Kept apart from parametre because an empty vector cannot tell a null pointer from a valid
  // pointer with length zero.
  bool parametreNul;
};

// --- received messages

TEST(CommunicationTcp, RequeteDeDixNeufOctetsArriveSansParametre) {
  Tcp c;
  std::vector<Requete> requetes;
  // The event is a plain function pointer plus a context pointer. The unary plus turns the lambda
  // into that pointer, which works only without captures, so the vector travels through the void*
  // and must outlive the call to Recevoir.
  c.ExecuterRequete = {+[](void* d, TCommunicationTcp*, std::int32_t n, std::uint32_t r, std::uint32_t v,
                           const std::uint8_t* p, std::uint32_t t) {
                         static_cast<std::vector<Requete>*>(d)->push_back({n, r, v, OctetsV(p, p + t), p == nullptr});
                       },
                       &requetes};
  // The data is 2 + 4 + 4 + 1 + 4 + 4 = 19 bytes. Integers are little-endian: 04 03 02 01 is
  // request 0x01020304 and 2a 00 00 00 is value 42. The last four bytes declare a parameter of
  // length zero, which must reach the event as a null pointer.
  c.Recevoir(MessageBrut(CM_ENVOYER_REQUETE, 9, 2,
                         Octets({"00 00", "04 03 02 01", "09 00 00 00", "02", "2a 00 00 00", "00 00 00 00"})));
  ASSERT_EQ(requetes.size(), 1u);
  EXPECT_EQ(requetes[0].connexion, 9);
  EXPECT_EQ(requetes[0].requete, 0x01020304u);
  EXPECT_EQ(requetes[0].valeur, 42u);
  EXPECT_TRUE(requetes[0].parametre.empty());
  EXPECT_TRUE(requetes[0].parametreNul);
  EXPECT_TRUE(c.envois.empty());
}

TEST(CommunicationTcp, RequeteNonAutoriseeRecoitUnOctetNulSansAtteindreExecuterRequete) {
  Tcp c;
  c.autorise = false;
  int executions = 0;
  c.ExecuterRequete = {+[](void* d, TCommunicationTcp*, std::int32_t, std::uint32_t, std::uint32_t,
                           const std::uint8_t*, std::uint32_t) { ++*static_cast<int*>(d); },
                       &executions};
  // The request is well formed, with a declared length of 1 and one byte following, so the refusal
  // can only come from RequeteAutorisee and not from the length check.
  c.Recevoir(MessageBrut(CM_ENVOYER_REQUETE, 9, 2,
                         Octets({"00 00", "04 03 02 01", "09 00 00 00", "02", "00 00 00 00", "01 00 00 00", "ff"})));
  EXPECT_EQ(executions, 0);
  ASSERT_EQ(c.envois.size(), 1u);
  EXPECT_EQ(c.envois[0].destinataire, (TypeInfosEchange{9, 2}));
  // After two leading bytes come the four-byte code, the requester 9 and 2, the data length 1 and
  // a single zero byte.
  EXPECT_EQ(c.envois[0].message, Octets({"01 00", "02 00 07 00", "09 00 00 00", "02", "01 00 00 00", "00"}));
}

TEST(CommunicationTcp, DeconnexionDeSeizeOctetsDonneSaCauseEtSaDate) {
  Tcp c;
  // The starting values of -1 match no expected result, so the test also fails when the event is
  // not called at all.
  struct Vu {
    std::int32_t connexion = -1;
    int cause = -1;
    TDateTime date = 0;
  } vu;
  c.OnDeconnexionApplicatif = {+[](void* d, TCommunicationTcp*, std::int32_t n, TypeModeDeconnexionApplicatif cause,
                                   TDateTime date) { *static_cast<Vu*>(d) = {n, cause, date}; },
                               &vu};
  // 45000.5 as a little-endian double.
  c.Recevoir(MessageBrut(CM_DECONNEXION, 3, 2, Octets({"04", "00 00 00 00 00 00 00", "00 00 00 00 10 f9 e5 40"})));
  EXPECT_EQ(vu.connexion, 3);
  EXPECT_EQ(vu.cause, MDA_VersionsIncompatibles);
  EXPECT_EQ(vu.date, 45000.5);
}

TEST(CommunicationTcp, OrdreReseauEtSaReponseDonnentNomEtOctets) {
  Tcp c;
  // The octets are copied inside the event, so the checks do not depend on the received buffer,
  // which Recevoir has released by then.
  struct Vu {
    TypeInfosEchange origine;
    String nom;
    OctetsV octets;
  };
  std::vector<Vu> ordres, reponses;
  c.ExecuterOrdreReseau = {+[](void* d, TCommunicationTcp*, const TypeInfosEchange& o, const TypeNomOrdreReseau& n,
                               const std::uint8_t* p, std::uint32_t t) {
                             static_cast<std::vector<Vu>*>(d)->push_back({o, n.Chaine(), OctetsV(p, p + t)});
                           },
                           &ordres};
  c.OnReceptionReponseOrdre = {+[](void* d, const TypeInfosEchange& o, const TypeNomOrdreReseau& n,
                                   const std::uint8_t* p, std::uint32_t t) {
                                 static_cast<std::vector<Vu>*>(d)->push_back({o, n.Chaine(), OctetsV(p, p + t)});
                               },
                               &reponses};
  // The name takes a fixed 129 bytes: one length byte, then 128 characters padded with zeros. With
  // the two letters of TO, 126 zeros remain.
  const std::string reste(128 - 2, '\0');
  c.Recevoir(MessageBrut(CM_ENVOYER_OrdreReseau, 4, 2,
                         Octets({"00 00", "04 00 00 00", "02", "02", MorceauOctets::Texte("TO"),
                                 MorceauOctets::Texte(reste), "01 00 00 00", "aa"})));
  // An answer has no seven-byte prefix before the name, unlike the order above: its data starts
  // directly with the length byte.
  c.Recevoir(MessageBrut(CM_REPONDRE_OrdreReseau, 4, 2,
                         Octets({"02", MorceauOctets::Texte("TO"), MorceauOctets::Texte(reste), "02 00 00 00",
                                 "bb cc"})));
  // Each list must hold exactly one entry, which also shows that an order does not set off the
  // answer event, nor an answer the order event.
  ASSERT_EQ(ordres.size(), 1u);
  EXPECT_EQ(ordres[0].origine, (TypeInfosEchange{4, 2}));
  EXPECT_EQ(ordres[0].nom, "TO");
  EXPECT_EQ(ordres[0].octets, Octets({"aa"}));
  ASSERT_EQ(reponses.size(), 1u);
  EXPECT_EQ(reponses[0].nom, "TO");
  EXPECT_EQ(reponses[0].octets, Octets({"bb cc"}));
}

// A declared length beyond the data received would read past the message:
// such a message is dropped and its peer reported.
struct CasLongueur {
  // Shown in failure output and used as the test name suffix, so it must be unique within the
  // suite and hold only letters, digits or underscores.
  const char* nom;
  std::int32_t code;
  OctetsV donnees;
};

// GoogleTest finds this overload by the argument's type, so it must stay in the same namespace as
// CasLongueur. Without it the parameter would be printed as raw bytes.
void PrintTo(const CasLongueur& c, std::ostream* os) { *os << c.nom; }

class LongueurDeclaree : public ::testing::TestWithParam<CasLongueur> {};

TEST_P(LongueurDeclaree, AuDelaDesDonneesLeMessageEstRejete) {
  Tcp c;
  // The three events share one counter, so a rejected message that reaches the wrong event is
  // caught as well.
  int evenements = 0;
  c.ExecuterRequete = {+[](void* d, TCommunicationTcp*, std::int32_t, std::uint32_t, std::uint32_t,
                           const std::uint8_t*, std::uint32_t) { ++*static_cast<int*>(d); },
                       &evenements};
  c.ExecuterOrdreReseau = {+[](void* d, TCommunicationTcp*, const TypeInfosEchange&, const TypeNomOrdreReseau&,
                               const std::uint8_t*, std::uint32_t) { ++*static_cast<int*>(d); },
                           &evenements};
  c.OnReceptionReponseOrdre = {+[](void* d, const TypeInfosEchange&, const TypeNomOrdreReseau&, const std::uint8_t*,
                                   std::uint32_t) { ++*static_cast<int*>(d); },
                               &evenements};
  c.Recevoir(MessageBrut(GetParam().code, 4, 2, GetParam().donnees));
  EXPECT_EQ(evenements, 0);
  // Exactly one report per message: zero would mean a silent drop, two would count the peer twice.
  EXPECT_EQ(c.blackListe.signalements, 1);
}

// A whole name field of 129 zero bytes: length 0, then 128 unused characters.
const std::string kNomVide(129, '\0');

// Each case breaks only the last length: 2 declared with one byte present, ff ff ff ff (-1 if
// signed, 4294967295 if not), 5 declared with one byte, and 1 declared with none. The OrdreReseau
// name is written as 128 zeros plus one, the same 129 bytes as kNomVide, so the length still falls
// at the right offset.
INSTANTIATE_TEST_SUITE_P(
    Messages, LongueurDeclaree,
    ::testing::Values(
        CasLongueur{"Requete", CM_ENVOYER_REQUETE,
                    Octets({"00 00", "01 00 00 00", "04 00 00 00", "02", "00 00 00 00", "02 00 00 00", "aa"})},
        CasLongueur{"RequeteLongueurNegative", CM_ENVOYER_REQUETE,
                    Octets({"00 00", "01 00 00 00", "04 00 00 00", "02", "00 00 00 00", "ff ff ff ff"})},
        CasLongueur{"OrdreReseau", CM_ENVOYER_OrdreReseau,
                    Octets({"00 00", "04 00 00 00", "02", MorceauOctets::Texte(std::string_view(kNomVide).substr(1)),
                            "00", "05 00 00 00", "aa"})},
        CasLongueur{"ReponseOrdreReseau", CM_REPONDRE_OrdreReseau,
                    Octets({MorceauOctets::Texte(kNomVide), "01 00 00 00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- byte layouts of what is sent, to addressee {5, 2}

struct CasEnvoi {
  const char* nom;
  // Must send exactly one message, since the test asserts a single capture before it looks at the
  // bytes.
  std::function<void(Tcp&)> envoyer;
  std::int32_t code;
  // The data after the message header; the header's code and addressee are checked separately.
  OctetsV donnees;
};

void PrintTo(const CasEnvoi& c, std::ostream* os) { *os << c.nom; }

class Envoi : public ::testing::TestWithParam<CasEnvoi> {};

TEST_P(Envoi, OctetsDuMessage) {
  Tcp c;
  GetParam().envoyer(c);
  ASSERT_EQ(c.envois.size(), 1u);
  const OctetsV& m = c.envois[0].message;
  EXPECT_EQ(CodeDe(m), GetParam().code);
  // Bytes 2 to 5 hold the code and bytes 6 to 10 the addressee: 5 as a four-byte integer, then 2
  // in one byte. The MessageVide case passes only the number 5 and must still come out as {5, 2},
  // the pair DestinataireConnexion returns.
  EXPECT_EQ(OctetsV(m.begin() + 6, m.begin() + 11), Octets({"05 00 00 00", "02"}));
  EXPECT_EQ(DonneesDe(m), GetParam().donnees);
}

const TypeInfosEchange kA{5, 2};
// Two characters over the 128 a name can hold, so the expected bytes carry the length 80 (128) and
// kNom128.
const std::string kNom130(130, 'A');
const std::string kNom128(128, 'A');
const std::string kZeros(4096, '\0');
// The view points into kZeros, which lives as long as the program. n may not exceed 4096: substr
// would quietly return a shorter run and the expected bytes would be too few.
std::string_view Zeros(std::size_t n) { return std::string_view(kZeros).substr(0, n); }

TypeMessageStr MessageTexte() {
  TypeMessageStr m;
  m.Genre = 1;
  m.IdentConnexion = 9;
  m.CodeUtilisateur = "SPR";
  m.DateHeure = 2.5;
  m.Texte = "Bonjour";
  m.Valeur = 15;
  return m;
}

// Each case pairs one call with the exact data it must produce. The records have fixed sizes, so
// alignment gaps and unused characters appear as zeros. In MessageTexte, seven zeros follow the
// first byte so that 9 starts at offset 8, and the text takes one length byte plus 255 characters,
// 7 used and 248 zero, for 296 bytes in all.
std::vector<CasEnvoi> CasEnvois() {
  const OctetsV affectation = Octets({"00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13"});
  return {
      {"Requete",
       [](Tcp& c) { c.EnvoyerRequete(kA, 0x80010203, 7, Octets({"aa bb"})); },
       CM_ENVOYER_REQUETE,
       Octets({"00 00", "03 02 01 80", "05 00 00 00", "02", "07 00 00 00", "02 00 00 00", "aa bb"})},
      {"OrdreReseauNomCoupeA128",
       [](Tcp& c) { c.EnvoyerOrdreReseau(kA, kNom130, Octets({"aa bb"})); },
       CM_ENVOYER_OrdreReseau,
       Octets({"00 00", "05 00 00 00", "02", "80", MorceauOctets::Texte(kNom128), "02 00 00 00", "aa bb"})},
      {"ReponseOrdreReseau",
       [](Tcp& c) { c.EnvoyerReponseOrdreReseau(kA, "TOrdre", Octets({"cc"})); },
       CM_REPONDRE_OrdreReseau,
       Octets({"06", MorceauOctets::Texte("TOrdre"), MorceauOctets::Texte(Zeros(122)), "01 00 00 00", "cc"})},
      {"ReponseRequete", [](Tcp& c) { c.EnvoyerReponseRequete(kA, Octets({"01 02"})); }, CM_REPONDRE_REQUETE,
       Octets({"01 02"})},
      {"MessageVide", [](Tcp& c) { c.EnvoyerMessageVide(5); }, 0, {}},
      {"MessageTexte",
       [](Tcp& c) { c.EnvoyerMessageTexte(kA, MessageTexte()); },
       CM_ENVOYER_MESSAGE,
       Octets({"01", "00 00 00 00 00 00 00", "09 00 00 00", "00 00 00 00", "03", MorceauOctets::Texte("SPR"),
               "00 00 00 00", "00 00 00 00 00 00 04 40", "07", MorceauOctets::Texte("Bonjour"),
               MorceauOctets::Texte(Zeros(248)), "0f 00 00 00", "00 00 00 00"})},
      {"RepondreOrdreUtilisateur", [](Tcp& c) { c.RepondreOrdreUtilisateur(kA, 1, 0x01020304); },
       CM_REPONDRE_ORDRE_UTIL, Octets({"01", "04 03 02 01"})},
      {"Affectation",
       [affectation](Tcp& c) {
         // The span has a fixed extent, so the count 20 must equal kTailleAffectation. The lambda
         // holds its own copy of the bytes because the local vector is gone by the time the test
         // runs.
         c.EnvoyerAffectation(kA, std::span<const std::uint8_t, kTailleAffectation>(affectation.data(), 20));
       },
       CM_ENVOYER_AFFECTATION_UTIL, affectation},
      {"FinEnvoiProfilsServeurs", [](Tcp& c) { c.TerminerEnvoiProfilsServeurs(kA); }, CM_FIN_ENVOI_PROFILS_SRV, {}},
      {"DemanderStream", [](Tcp& c) { c.DemanderStream(kA, StreamInfosUtilisateur); }, CM_DEMANDER_STREAM,
       Octets({"01"})},
      {"StreamPret", [](Tcp& c) { c.SignalerStreamPret(kA, StreamInfosUtilisateur, 0x1234); }, CM_STREAM_PRET,
       Octets({"01 00 00 00", "34 12 00 00"})},
      {"StreamRefuse", [](Tcp& c) { c.SignalerStreamRefuse(kA, StreamBase); }, CM_STREAM_REFUSE,
       Octets({"00", "00 00 00 00 00 00 00"})},
      {"StreamSuivant", [](Tcp& c) { c.DemanderStreamSuivant(kA, StreamBase, 8192); }, CM_DEMANDER_STREAM_SUIVANT,
       Octets({"00 00 00 00", "00 20 00 00", "00 10 00 00"})},
      {"StreamBienRecu", [](Tcp& c) { c.SignalerStreamBienRecu(kA, 1); }, CM_STREAM_BIEN_RECU, Octets({"01"})},
      {"PieceDeStreamLueALaPosition",
       [](Tcp& c) {
         // Writing ten bytes leaves the stream positioned at its end, so the piece is right only
         // if the sender moves to the position it is given.
         TMemoryStream s;
         const OctetsV dix = Octets({"00 01 02 03 04 05 06 07 08 09"});
         s.Write(dix.data(), 10);
         // From position 6 only four bytes are left, so the count sent is 4 even though 5000 is
         // passed. The data area keeps its full 4096 bytes, 4 real and 4092 zero, followed by four
         // more zero bytes.
         c.EnvoyerStream(kA, StreamBase, 5000, 6, s);
       },
       CM_ENVOYER_STREAM,
       Octets({"00 00 00 00", "04 00 00 00", "06 07 08 09", MorceauOctets::Texte(Zeros(4092)),
               MorceauOctets::Texte(Zeros(4))})},
  };
}

// ValuesIn copies the vector returned by CasEnvois, so the cases outlive that call.
INSTANTIATE_TEST_SUITE_P(Operations, Envoi, ::testing::ValuesIn(CasEnvois()),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- shared states

TEST(CommunicationTcp, UnEtatPartageNeSignaleEtNeDiffuseQueSIlChange) {
  Tcp c;
  std::vector<std::pair<std::int32_t, bool>> signaux;
  c.SurChangementModeExclusif = {+[](void* d, TCommunicationTcp*, bool v, TypeGenreProcess, std::int32_t n, bool,
                                     TypeActionExclusive, std::int32_t, const String&) {
                                   static_cast<std::vector<std::pair<std::int32_t, bool>>*>(d)->push_back({n, v});
                                 },
                                 &signaux};
  // Sets the server flag, which was false, so this signals and broadcasts once.
  EXPECT_TRUE(c.ChangerModeExclusif(true, GP_Serveur, 7));
  EXPECT_FALSE(c.ChangerModeExclusif(true, GP_Serveur, 7));
  EXPECT_FALSE(c.ChangerModeExclusif(false, GP_Relais, 7)) << "another genre changes nothing";
  // The client state is separate from the server state, so true is still a change here although
  // the server is already exclusive.
  EXPECT_TRUE(c.ChangerModeExclusif(true, GP_Client, 7));
  EXPECT_TRUE(c.serveur);
  // The server's change is signalled with connection 0 although 7 was passed; only the client's
  // change keeps its number.
  EXPECT_EQ(signaux, (std::vector<std::pair<std::int32_t, bool>>{{0, true}, {7, true}}));
  ASSERT_EQ(c.diffusions.size(), 2u);
  // A server change goes to the addressee from DestinataireChangement, a client change to the one
  // from DestinataireConnexion for its own connection.
  EXPECT_EQ(c.diffusions[0].destinataire, (TypeInfosEchange{0, 1}));
  EXPECT_EQ(c.diffusions[1].destinataire, (TypeInfosEchange{7, 2}));
  EXPECT_EQ(c.diffusions[1].genre, GP_Client);
}

TEST(CommunicationTcp, VerrouDUnClientSansConnexionVaAuDestinataireParDefaut) {
  Tcp c;
  // Connection 0 names no client, so the addressee comes from DestinataireDiffusion, {0, 0},
  // instead of {0, 2}. The next call uses the server side because both kinds of state share the
  // client flag in Tcp.
  EXPECT_TRUE(c.ChangerVerrouModeExclusif(true, GP_Client, 0));
  EXPECT_TRUE(c.ChangerTraitementLong(true, GP_Serveur, 0));
  ASSERT_EQ(c.diffusions.size(), 2u);
  EXPECT_EQ(c.diffusions[0].destinataire, (TypeInfosEchange{0, 0}));
  EXPECT_EQ(c.diffusions[1].destinataire, (TypeInfosEchange{0, 1}));
}


// --- the identification exchange: the drawn bytes are kept to read the answers

TEST(CommunicationTcp, DemandesDIdentificationPortentLesOctetsGardes) {
  Tcp c;
  c.DemanderIdentification(9, "SPR", "Dupont");
  std::array<std::uint8_t, 32> melange{};
  // The largest value is 31 * 7 = 217, which fits in a byte, so all 32 bytes differ and a shifted
  // or reordered block would show.
  for (std::size_t i = 0; i < melange.size(); ++i) melange[i] = std::uint8_t(i * 7);
  c.DemanderAuthentification(9, melange, "a", "b", "c", "SPR");
  // The two relay calls pass on bytes prepared elsewhere: they must leave unchanged, with the same
  // codes as the direct requests.
  c.RelayerIdentification(4, Octets({"01 02"}));
  c.RelayerAuthentification(4, Octets({"03"}));
  ASSERT_EQ(c.envois.size(), 4u);
  TClassCryptageClientServeur cryptage;
  OctetsV clair;

  EXPECT_EQ(c.envois[0].destinataire, (TypeInfosEchange{9, 2}));
  EXPECT_EQ(CodeDe(c.envois[0].message), CM_DEMANDER_IDENTIFICATION);
  // The key is rebuilt from the arguments given to DemanderIdentification, so decryption works
  // only if the sender derived its key from the same ones.
  cryptage.Cle = CleIdentification("SPR", "Dupont");
  ASSERT_TRUE(cryptage.Dechiffrer(DonneesDe(c.envois[0].message), clair));
  // Compared after all four sends, so the later calls must not have replaced the positions kept
  // from the first one.
  EXPECT_EQ(clair, OctetsV(c.PositionsIdentification.begin(), c.PositionsIdentification.end()));

  EXPECT_EQ(CodeDe(c.envois[1].message), CM_DEMANDER_AUTHENTIFICATION);
  // The user code comes first here but last in DemanderAuthentification; mixing up the orders
  // gives another key.
  cryptage.Cle = CleAuthentification("SPR", "a", "b", "c");
  ASSERT_TRUE(cryptage.Dechiffrer(DonneesDe(c.envois[1].message), clair));
  // The clear text is the 32 bytes supplied by the caller followed by the random bytes the
  // transport drew and kept.
  OctetsV attendu(melange.begin(), melange.end());
  attendu.insert(attendu.end(), c.AleatoireAuthentification.begin(), c.AleatoireAuthentification.end());
  EXPECT_EQ(clair, attendu);

  EXPECT_EQ(c.envois[2].destinataire, (TypeInfosEchange{4, 2}));
  EXPECT_EQ(CodeDe(c.envois[2].message), CM_DEMANDER_IDENTIFICATION);
  EXPECT_EQ(DonneesDe(c.envois[2].message), Octets({"01 02"}));
  EXPECT_EQ(CodeDe(c.envois[3].message), CM_DEMANDER_AUTHENTIFICATION);
  EXPECT_EQ(DonneesDe(c.envois[3].message), Octets({"03"}));
}

// --- over a real connection on 127.0.0.1: the client is the transport, a
// bare socket the peer.

class Transport : public ::testing::Test {
 protected:
  Transport() : boucle(horloge), pair(boucle), client(nullptr, &boucle) {}

  // Connected, with the peer's socket accepted.
  void Connecter() {
    client.AdresseServeur = "127.0.0.1";
    client.PortServeur = IntToStr(pair.Port());
    // ASSERT macros need a void function and return only from this helper, so a test carries on
    // after a failed connection unless it checks for that itself.
    ASSERT_TRUE(client.Activer());
    // Activer only starts the connection. The loop must run until both ends are ready, because the
    // tests use pair.connexion as well as the client socket.
    ASSERT_TRUE(Pomper(boucle, [&] { return client.Socket->Connecte() && pair.connexion; }));
  }
  // Moves the clock, then runs one pass so that timers now due can fire. A minute of silence costs
  // no real time.
  void Avancer(std::int64_t ms) {
    horloge.Avancer(ms);
    boucle.TraiterMessages();
  }

  // The order of these members matters: the loop is built on the clock, and the peer and the
  // client on the loop. Destruction runs in reverse, so both sockets go before the loop they use.
  THorlogeManuelle horloge;
  TBoucleMessages boucle;
  PairFactice pair;
  TCommunicationTcpClient client;
};

TEST_F(Transport, OctetsEcritsPendantUneAttenteSuiventCeuxQuiAttendent) {
  // Set before connecting, so the peer reads nothing from the moment it accepts.
  pair.lire = false;
  Connecter();
  int petit = 4096;
  ::setsockopt(client.Socket->Handle(), SOL_SOCKET, SO_SNDBUF, &petit, sizeof petit);
  // More than the kernel takes: the rest waits in the send buffer.
  OctetsV premier(2 * 1024 * 1024);
  // 251 is prime, so the pattern does not line up with power-of-two block sizes: a lost or swapped
  // 4096-byte block shifts the values by 80 and shows up.
  for (std::size_t i = 0; i < premier.size(); ++i) premier[i] = std::uint8_t(i % 251);
  client.EcrireSocket(client.Socket.get(), premier.data(), premier.size());
  // Without bytes still pending, the second write would have nothing to overtake and the test
  // would prove nothing.
  ASSERT_GT(client.BufferEnvoi->Disponible(), 0u);
  const OctetsV second = Octets({"de ad be ef"});
  client.EcrireSocket(client.Socket.get(), second.data(), second.size());
  // The peer reads now.
  pair.connexion->DefinirLectureEcriture(true);
  ASSERT_TRUE(Pomper(boucle, [&] { return pair.recu.size() == premier.size() + second.size(); }))
      << pair.recu.size() << " " << client.BufferEnvoi->Disponible();
  OctetsV attendu = premier;
  attendu.insert(attendu.end(), second.begin(), second.end());
  EXPECT_TRUE(pair.recu == attendu) << "bytes written later went out ahead of pending ones";
  EXPECT_TRUE(client.BufferEnvoi->EstVide());
}

// What one pass of the loop writes to a connection waits until the loop is
// about to wait, then leaves together, in the order written; a large write
// leaves at once, behind what waited.
TEST_F(Transport, EcrituresDUnePasseParventEnsembleApresLaPasseDansLOrdre) {
  Connecter();
  const OctetsV a = Octets({"01 02 03"}), b = Octets({"04"}), c = Octets({"05 06"});
  for (const OctetsV* o : {&a, &b, &c}) client.EcrireSocket(client.Socket.get(), o->data(), o->size());
  // 3 + 1 + 2 = 6 bytes still wait, since the loop has not run since the writes.
  EXPECT_EQ(client.BufferEnvoi->Disponible(), 6u) << "sent before the pass ended";
  boucle.TraiterMessages();
  EXPECT_TRUE(client.BufferEnvoi->EstVide());
  ASSERT_TRUE(Pomper(boucle, [&] { return pair.recu.size() == 6; }));
  EXPECT_EQ(pair.recu, Octets({"01 02 03 04 05 06"}));

  client.EcrireSocket(client.Socket.get(), a.data(), a.size());
  const OctetsV grand(100 * 1024, 0x77);
  client.EcrireSocket(client.Socket.get(), grand.data(), grand.size());
  // Less than the total, not zero: the kernel may take only part of a large write, and the
  // remainder stays pending.
  EXPECT_LT(client.BufferEnvoi->Disponible(), grand.size() + a.size()) << "a large write waited for the pass";
  ASSERT_TRUE(Pomper(boucle, [&] { return pair.recu.size() == 6 + a.size() + grand.size(); }));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), pair.recu.begin() + 6));
  // The large block starts at 9: the 6 bytes of the first pass, then the 3 of a, which had to go
  // out first.
  EXPECT_TRUE(std::equal(grand.begin(), grand.end(), pair.recu.begin() + 9));
}

TEST_F(Transport, UnPairQuiNeLitPlusEstDeconnecteAuDelaDeDixMegaOctetsEnAttente) {
  pair.lire = false;
  Connecter();
  int desactivations = 0;
  client.SurDesactivation = {+[](void* d, TCommunicationIp*) { ++*static_cast<int*>(d); }, &desactivations};
  const OctetsV morceau(1024 * 1024, 0x55);
  std::size_t ecrits = 0;
  // The limit of 40 writes of 1 MiB ends the loop even if the disconnection never comes, while
  // leaving room for what the kernel buffers absorb beyond the allowed backlog.
  while (client.Actif && ecrits < 40 * morceau.size()) {
    client.EcrireSocket(client.Socket.get(), morceau.data(), morceau.size());
    ecrits += morceau.size();
    if (client.Actif) {
      // Checked only while active: as long as the connection is kept, its backlog must fit within
      // the limit.
      EXPECT_LE(client.BufferEnvoi->Disponible(), std::size_t(kTailleMaximumTrame));
    }
  }
  EXPECT_FALSE(client.Actif);
  // The write that goes over the limit must report the closing once, not again from a later step
  // of the same shutdown.
  EXPECT_EQ(desactivations, 1);
  EXPECT_EQ(client.Socket->Handle(), -1);
  EXPECT_TRUE(client.BufferEnvoi->EstVide()) << "a closed connection keeps nothing to send";
  // Guards against closing too early: the backlog cannot pass the limit before more than that has
  // been written.
  EXPECT_GT(ecrits, std::size_t(kTailleMaximumTrame));
}

TEST_F(Transport, MessageVideApresSoixanteSecondesDeSilencePuisChaqueMinute) {
  // Set before connecting, because the timer is expected to be armed as soon as the connection is
  // up.
  client.KeepSocketTcpAlive = true;
  Connecter();
  client.IdentConnexion = 12;
  EXPECT_TRUE(client.TimerInactiviteArme());
  // One millisecond short of the minute. The extra turns of the loop give a message sent too early
  // time to reach the peer before the check.
  Avancer(59999);
  Tourner(boucle);
  EXPECT_TRUE(pair.recu.empty());
  Avancer(1);
  ASSERT_TRUE(Pomper(boucle, [&] { return pair.MessagesRecus().size() == 1; }));
  Avancer(60000);
  ASSERT_TRUE(Pomper(boucle, [&] { return pair.MessagesRecus().size() == 2; }));
  // An empty message is the bare 15-byte header: code 0, connection 12 (0c), the byte 02 and a
  // data length of zero.
  for (const OctetsV& m : pair.MessagesRecus())
    EXPECT_EQ(m, Octets({"01 00", "00 00 00 00", "0c 00 00 00", "02", "00 00 00 00"}));
}

TEST_F(Transport, SansKeepSocketTcpAliveAucunMessageVide) {
  Connecter();
  EXPECT_FALSE(client.TimerInactiviteArme());
  int requetes = 0;
  client.SurDebutRequete = {+[](void* d, TCommunicationTcpClient*, std::int32_t) { ++*static_cast<int*>(d); },
                            &requetes};
  for (int minute = 0; minute < 3; ++minute) Avancer(60000);
  // Traffic does not arm the timer either.
  pair.Envoyer(Trame(MessageBrut(CM_DEBUT_REQUETE, 0, 2, {})));
  // Waiting for the event proves the message was handled before the timer is checked again.
  ASSERT_TRUE(Pomper(boucle, [&] { return requetes == 1; }));
  EXPECT_FALSE(client.TimerInactiviteArme());
  Avancer(60000);
  Tourner(boucle);
  EXPECT_TRUE(pair.recu.empty());
}

// Peers are named by address in error texts unless lookups are asked for.
TEST_F(Transport, ErreurDeSocketAfficheeCinqSecondesSaufFermetureEtSansRechercheDeNom) {
  std::vector<std::int32_t> delais;
  // The hook outlives this test and holds a reference to the local delais, so it must be cleared
  // before the function returns.
  HookAfficherMessageAvecDelai = [&](const String&, const String&, std::int32_t d, std::uint8_t, std::uint8_t, bool) {
    delais.push_back(d);
  };
  Connecter();
  EXPECT_FALSE(client.ResolutionNomsDistants);
  // Only the address is expected: the port 80 does not appear in the name.
  EXPECT_EQ(client.NomDistant(Bouclage(80)), "127.0.0.1");
  client.TraiterErreurSocket(client.Socket.get(), net::TEvenementErreur::Envoi, 32);
  EXPECT_EQ(client.CodeErreur, 32);
  EXPECT_TRUE(client.Socket->Connecte()) << "a send error does not close the socket";
  client.TraiterErreurSocket(client.Socket.get(), net::TEvenementErreur::Deconnexion, 104);
  EXPECT_FALSE(client.Socket->Connecte());
  // Two errors were raised but a single delay of 5000 ms was recorded, the one for the send error.
  EXPECT_EQ(delais, std::vector<std::int32_t>{5000}) << "a disconnection shows nothing";
  HookAfficherMessageAvecDelai = nullptr;
}

}  // namespace
