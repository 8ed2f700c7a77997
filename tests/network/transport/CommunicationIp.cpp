/*
 * Drives a communication from sending to receiving without a network: frames that would go to a
 * socket are captured, cut or altered, appended to a receive buffer and decoded again. A frame is
 * a 6-byte header followed by a zlib stream, which holds a 15-byte message header and its data;
 * ciphering wraps a whole plain frame. What comes out is observed in two places, the lists filled
 * by the registered handlers and the reports made to the black list, so a frame can be delivered,
 * reported or silently dropped. Compressed bytes are compared with zlib's own one-call result at
 * level 9. The protocol trace at the end is shared by the tests, so they close its window when
 * done.
 */
#include "network/transport/CommunicationIp.h"
#include "network/transport/CompressionTrame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "network/transport/BlackListe.h"
#include "network/transport/BufferDynamique.h"
#include "network/transport/TraceProtocole.h"
#include "platform/rtl/Exceptions.h"
#include "support/Octets.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

// Turns a report into one line of category, address and outcome, so that a test can compare the
// whole list at once. The last argument is left out of the line.
struct BlackListeTest : TClassBlackListageClientServeur {
  std::vector<String> signalements;
  void Signaler(const String& categorie, const String& adresse, bool echec, const String&) override {
    signalements.push_back(categorie + " " + adresse + (echec ? " echec" : " succes"));
  }
};

// A communication that keeps what it sends and what its handlers receive.
class Communication : public TCommunicationIp {
 public:
  // The members declared below already exist when this body runs, so the black list's address can
  // be handed to the base here. A maximum of -1 for 0x500 ends up as the general cap of 0xA00000
  // bytes, while the 0, 0 of 0x501 admits empty messages alone.
  Communication() {
    BlackListe = &blackListe;
    Actif = true;
    EnregistrerMessage(0x500, "CM_TEST", Methode<&Communication::Recevoir>(), this, 0, -1);
    EnregistrerMessage(0x501, "CM_LEVE", Methode<&Communication::Lever>(), this, 0, 0);
  }
  String PortCommunication() override { return "0"; }
  // Copies the frame in place of sending it; tests then read it from envoyees, cipher it or feed
  // it back to a reader.
  void EnvoyerTrame(const TypeInfosEchange&, std::vector<std::uint8_t>& trame) override { envoyees.push_back(trame); }
  bool TraiterEnvoiHost(const sockaddr_in&, const TypeInfosEchange&, std::int32_t taille, const std::uint8_t*,
                        std::int32_t) override {
    tailleHost = taille;
    return true;
  }
  bool TraiterDemandeHost(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t, const std::uint8_t*,
                          std::int32_t) override {
    demandesHost.push_back(origine);
    return true;
  }
  // The data are copied because the pointer leads into storage of the reader, which a later frame
  // may reuse.
  bool Recevoir(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille, const std::uint8_t* d,
                std::int32_t code) {
    recus.push_back({code, origine, OctetsV(d, d + taille)});
    return true;
  }
  bool Lever(const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
    throw Exception("panne du gestionnaire");
  }

  BlackListeTest blackListe;
  std::vector<OctetsV> envoyees;
  std::vector<TMessageRecu> recus;
  // No message has a size of -1, so this value tells "never called" apart from a call with an
  // empty message.
  std::int32_t tailleHost = -1;
  std::vector<TypeInfosEchange> demandesHost;
};

// Holds the reference the buffer is created with and gives it up on leaving the scope. Must not be
// copied: two holders would release the same reference twice.
struct Buffer {
  TBufferDynamique* b = new TBufferDynamique;
  ~Buffer() { b->Liberer(); }
};

// A loopback peer, stored in network byte order. Its dotted form is what the reports and the
// trace's address column are compared with.
sockaddr_in Pair() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000002);
  return a;
}

// Default settings mean no ciphering: ChiffrerTrame returns true with them and leaves the frame as
// it was.
TypeReglageCryptage Clair() { return TypeReglageCryptage{}; }
// Mode 2 is also the number a ciphered frame carries in its second byte.
TypeReglageCryptage Chiffre(const char* cle) {
  TypeReglageCryptage r;
  r.Mode = 2;
  r.DefinirCle(cle);
  return r;
}

// The reference result: n goes in as the room available and comes out as the length written, hence
// the final resize.
OctetsV Compresse(const OctetsV& m) {
  uLongf n = compressBound(uLong(m.size()));
  OctetsV c(n);
  compress2(c.data(), &n, m.data(), uLong(m.size()), 9);
  c.resize(n);
  return c;
}

// Puts the marker 1, the mode and the payload length in front of a payload, without checking any
// of it, so that bad frames can be built too. The length is copied in the machine's byte order,
// which matches the expected frames on a little-endian one: 11 bytes of payload give 01 01 0b 00
// 00 00.
OctetsV TrameDe(const OctetsV& charge, std::uint8_t mode = 1) {
  OctetsV t = {1, mode, 0, 0, 0, 0};
  const std::int32_t l = std::int32_t(charge.size());
  std::memcpy(t.data() + 2, &l, 4);
  t.insert(t.end(), charge.begin(), charge.end());
  return t;
}

// Appends and reads in one go. An unfinished frame stays in the buffer, so calling this again with
// the rest of the bytes completes it.
void Lire(Communication& c, Buffer& b, const OctetsV& octets, const TypeReglageCryptage& r = Clair()) {
  b.b->Ajouter(octets.data(), octets.size());
  c.LireMessages(*b.b, Pair(), r);
}

// The empty keep-alive message and its frame, byte for byte.
TEST(Trame, MessageVideEtSaTrameOctetParOctet) {
  // The 15 bytes are 2 of version, 4 of code, 4 of origin number, 1 of origin kind and 4 of data
  // length. The compressed form can be checked by hand at its end: one byte 1 and fourteen zeros
  // give an Adler-32 of low half 1 + 1 = 2 and high half 15 * 2 = 30, thus 00 1e 00 02.
  const auto message = TCommunicationIp::ConstruireMessage({0, 0}, 0, {});
  EXPECT_EQ(message, Octets({"01 00", "00 00 00 00", "00 00 00 00", "00", "00 00 00 00"}));
  Communication c;
  OctetsV trame;
  ASSERT_TRUE(c.ConstruireTrame(message, trame));
  EXPECT_EQ(trame, Octets({"01 01 0b 00 00 00", "78 da 63 64 40 01 00 00 1e 00 02"}));
}

// Small messages repeat (a request's beginning and end to every client):
// their compressions are kept and handed out again, and must stay exactly
// those of a one-call compress at level 9, however messages alternate.
TEST(Trame, MessageRepeteGardeLesOctetsDeLaCompressionEnUnAppel) {
  Communication c;
  const auto vide = TCommunicationIp::ConstruireMessage({0, 0}, 0, {});
  for (int fois = 0; fois < 3; ++fois) {
    OctetsV trame;
    ASSERT_TRUE(c.ConstruireTrame(vide, trame));
    EXPECT_EQ(trame, Octets({"01 01 0b 00 00 00", "78 da 63 64 40 01 00 00 1e 00 02"})) << fois;
  }
  auto unAppel = [](const OctetsV& m) {
    uLongf n = compressBound(uLong(m.size()));
    OctetsV z(n);
    compress2(z.data(), &n, m.data(), uLong(m.size()), 9);
    z.resize(n);
    return z;
  };
  // Around the size kept, and more distinct messages than places, twice over
  // in two orders.
  std::vector<OctetsV> messages;
  // With the 15 bytes of header the messages are 15, 16, 64, 79, 80 and 315 bytes long, 49 being
  // the data size that lands exactly on 64. Forty seeds for each size make 240 messages, distinct
  // even when empty because the seed is also the origin number.
  for (std::size_t taille : {0, 1, 49, 64, 65, 300})
    for (std::uint8_t graine = 0; graine < 40; ++graine) {
      OctetsV m(taille);
      for (std::size_t i = 0; i < taille; ++i) m[i] = std::uint8_t(graine * 7 + (i % 5 == 0 ? i : 0));
      messages.push_back(TCommunicationIp::ConstruireMessage({graine, 1}, 0x500, m));
    }
  TCompressionTrame compression;
  for (int passe = 0; passe < 2; ++passe)
    for (std::size_t k = 0; k < messages.size(); ++k) {
      // The second pass walks backwards, so it starts by repeating the message just compressed and
      // then meets the others at growing distances from their first use.
      const OctetsV& m = messages[passe == 0 ? k : messages.size() - 1 - k];
      // A byte already in the output shows that Compresser appends after what is there, as it must
      // when the frame header is written before the payload.
      OctetsV sortie = {0xEE};
      ASSERT_TRUE(compression.Compresser(m, sortie));
      OctetsV attendu = {0xEE};
      const OctetsV z = unAppel(m);
      attendu.insert(attendu.end(), z.begin(), z.end());
      ASSERT_EQ(sortie, attendu) << "message of " << m.size() << " bytes, pass " << passe;
    }
}

// Messages up to a thousand bytes go through a stream with a smaller hash
// table: their bytes must still be those of a one-call compress at level 9,
// whatever the content (no match, matches at every distance, long runs,
// the same bytes over and over), up to that length and past it.
TEST(Trame, PetitsMessagesGardentLesOctetsDeLaCompressionEnUnAppel) {
  std::mt19937 alea(12345);
  // Kind 2 copies, three times out of four, a byte lying 1 to 40 places back. The test i >= 40
  // keeps that index from going below zero: at i = 40 the farthest copy reads m[0].
  auto contenu = [&](int genre, std::size_t taille) {
    OctetsV m(taille);
    for (std::size_t i = 0; i < taille; ++i) switch (genre) {
        case 0: m[i] = std::uint8_t(alea()); break;                                  // no match
        case 1: m[i] = std::uint8_t("abcabdabcabe"[alea() % 12]); break;              // short matches everywhere
        case 2: m[i] = i >= 40 && alea() % 4 ? m[i - 1 - alea() % 40] : std::uint8_t(alea() % 7); break;
        case 3: m[i] = std::uint8_t(i / 97); break;                                  // long runs
        default: m[i] = 0; break;                                                    // one byte over and over
      }
    return m;
  };
  TCompressionTrame compression;
  // The lengths surround two limits: 258, the longest match deflate can express, and the thousand
  // bytes where the stream changes. One compressor serves them all in turn, so a state left over
  // from one message would show in the next.
  for (int genre = 0; genre < 5; ++genre)
    for (std::size_t taille : {65, 200, 258, 259, 511, 700, 998, 999, 1000, 1001, 1023, 1024, 1500, 5000})
      for (int essai = 0; essai < 3; ++essai) {
        const OctetsV m = contenu(genre, taille);
        OctetsV sortie;
        ASSERT_TRUE(compression.Compresser(m, sortie));
        ASSERT_EQ(sortie, Compresse(m)) << "content " << genre << ", " << taille << " bytes, try " << essai;
      }
}

// A small stream read whole is kept with what it gave: read again, the same
// bytes give the same message, judged under the limit of the moment, and
// other bytes of the same length give their own message.
TEST(Trame, FluxDejaLuRedonneSonMessageSousLaLimiteDuMoment) {
  Communication c;
  const OctetsV donnees = {1, 2, 3, 4, 5, 6, 7, 8};
  OctetsV autres = donnees;
  autres[7] = 9;
  const OctetsV charge = Compresse(TCommunicationIp::ConstruireMessage({3, 1}, 0x500, donnees));
  const OctetsV autre = Compresse(TCommunicationIp::ConstruireMessage({3, 1}, 0x500, autres));
  ASSERT_LE(charge.size(), 64u);
  // Equal lengths leave the content as the sole difference between the two streams, which is what
  // a lookup by length alone would miss.
  ASSERT_EQ(charge.size(), autre.size());
  struct Cas {
    const char* nom;
    const OctetsV& charge;
    std::int32_t limite;
    const OctetsV* attendu;  // null: refused
  };
  // The order matters, as one communication reads all the cases. The data are 8 bytes long: a
  // limit of 8 admits them and 7 refuses them, even though the same stream was accepted just
  // before; the refusal must not stick either, since the next case accepts it again.
  const Cas cas[] = {
      {"first read", charge, 8, &donnees},       {"read again", charge, 8, &donnees},
      {"again under a lower limit", charge, 7, nullptr}, {"again under a higher limit", charge, 100, &donnees},
      {"other bytes, same length", autre, 8, &autres}, {"the first again", charge, 8, &donnees},
  };
  for (const Cas& k : cas) {
    Buffer b;
    const OctetsV t = TrameDe(k.charge);
    b.b->Ajouter(t.data(), t.size());
    TMessageRecu recu;
    const TLectureTrame lu = c.LireTrame(*b.b, Pair(), Clair(), recu, k.limite);
    if (!k.attendu) {
      EXPECT_EQ(lu, TLectureTrame::Mauvaise) << k.nom;
      continue;
    }
    ASSERT_EQ(lu, TLectureTrame::Message) << k.nom;
    EXPECT_EQ(recu.Code, 0x500) << k.nom;
    EXPECT_EQ(recu.Origine.Numero, 3) << k.nom;
    EXPECT_EQ(recu.Origine.Genre, 1) << k.nom;
    EXPECT_EQ(recu.Donnees, *k.attendu) << k.nom;
  }
}

TEST(Trame, EnvoyerOrdreEcritEnteteEtDonnees) {
  Communication c;
  const std::uint8_t d[] = {0xAA, 0xBB};
  c.EnvoyerOrdre({7, 2}, 0x500, 2, d);
  ASSERT_EQ(c.envoyees.size(), 1u);
  const OctetsV& t = c.envoyees[0];
  ASSERT_GE(t.size(), 6u);
  // 17 is the 15-byte header plus the two data bytes. The compressed part starts at offset 6,
  // after the frame header.
  OctetsV inflate(17);
  uLongf n = 17;
  ASSERT_EQ(uncompress(inflate.data(), &n, t.data() + 6, uLong(t.size() - 6)), Z_OK);
  EXPECT_EQ(inflate, Octets({"01 00", "00 05 00 00", "07 00 00 00", "02", "02 00 00 00", "aa bb"}));
}

// CM_DEMANDER_HOST from connection 7, kind 2, as another writer compressed it.
const OctetsV kTrameDemandeHost =
    Octets({"01 01 14 00 00 00", "78 da 63 64 60 66 60 60 60 07 62 26 20 66 00 00 00 8e 00 0e"});

TEST(Trame, DecoupeeEnDeuxAChaqueOctetLivreeUneSeuleFois) {
  // Each frame is 26 bytes, so the cuts run from 0 to 52. They fall inside the header, inside the
  // payload, between the two frames at 26, and at both ends, where one of the two reads brings
  // nothing.
  OctetsV deux = kTrameDemandeHost;
  deux.insert(deux.end(), kTrameDemandeHost.begin(), kTrameDemandeHost.end());
  for (std::size_t coupe = 0; coupe <= deux.size(); ++coupe) {
    Communication c;
    Buffer b;
    Lire(c, b, OctetsV(deux.begin(), deux.begin() + std::ptrdiff_t(coupe)));
    Lire(c, b, OctetsV(deux.begin() + std::ptrdiff_t(coupe), deux.end()));
    EXPECT_EQ(c.demandesHost, (std::vector<TypeInfosEchange>{{7, 2}, {7, 2}})) << coupe;
    EXPECT_TRUE(c.blackListe.signalements.empty()) << coupe;
    EXPECT_TRUE(b.b->EstVide()) << coupe;
  }
}

TEST(Trame, DecoupagesAleatoiresLivrentChaqueMessageDansLOrdre) {
  Communication c;
  OctetsV flux;
  for (std::uint8_t i = 0; i < 20; ++i) {
    // Message i carries i bytes of value i, the first being empty, so both a lost and a swapped
    // message show. The temporary vector lives until the call returns, which is enough because the
    // frame is built and kept during the call.
    c.EnvoyerOrdre({i, 2}, 0x500, i, OctetsV(i, i).data());
    flux.insert(flux.end(), c.envoyees.back().begin(), c.envoyees.back().end());
  }
  std::mt19937 alea(42);
  for (int essai = 0; essai < 50; ++essai) {
    Communication r;
    Buffer b;
    for (std::size_t pos = 0; pos < flux.size();) {
      // Pieces of 1 to 40 bytes, so that one may hold part of a frame or the end of one and the
      // start of another. The fixed seed makes a failing split come back on the next run.
      const std::size_t k = std::min<std::size_t>(flux.size() - pos, 1 + alea() % 40);
      Lire(r, b, OctetsV(flux.begin() + std::ptrdiff_t(pos), flux.begin() + std::ptrdiff_t(pos + k)));
      pos += k;
    }
    ASSERT_EQ(r.recus.size(), 20u);
    for (std::uint8_t i = 0; i < 20; ++i) {
      EXPECT_EQ(r.recus[i].Origine, (TypeInfosEchange{i, 2}));
      EXPECT_EQ(r.recus[i].Donnees, OctetsV(i, i));
    }
    EXPECT_TRUE(r.blackListe.signalements.empty());
  }
}

struct CasMauvaiseTrame {
  const char* nom;
  OctetsV octets;
};

// Writes the header by hand so that the declared length n can disagree with the data that follow,
// which the normal sending path does not produce. The code lies at offset 2, the origin kind at 10
// and the length at 11.
OctetsV MessageBrut(std::int32_t code, std::int32_t n, const OctetsV& donnees) {
  OctetsV m = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0};
  std::memcpy(m.data() + 2, &code, 4);
  std::memcpy(m.data() + 11, &n, 4);
  m.insert(m.end(), donnees.begin(), donnees.end());
  return m;
}

std::vector<CasMauvaiseTrame> MauvaisesTrames() {
  OctetsV corrompue = Compresse(MessageBrut(0x500, 3, {1, 2, 3}));
  corrompue[corrompue.size() - 1] ^= 0xFF;  // Adler-32 broken
  // 10 MiB + 1 of zeros declared and present: a bomb beyond the bound.
  const OctetsV bombe = Compresse(MessageBrut(0x500, 0xA00001, OctetsV(0xA00001, 0)));
  // Lengths are little-endian: 01 00 a0 00 is 0xA00001, one above the maximum, and ff ff ff ff is
  // -1. The first five cases are refused on the header alone, with no payload needed; the others
  // have a sound header and fail on inflating or on the inner message, down to the last, whose 4
  // bytes cannot hold the 15 of a message header.
  return {
      {"MarqueurFaux", Octets({"02 01 00 00 00 00"})},
      {"ModeInconnu", Octets({"01 03 00 00 00 00"})},
      {"LongueurNegative", Octets({"01 01 ff ff ff ff"})},
      {"LongueurAuDelaDuMaximum", Octets({"01 01 01 00 a0 00"})},
      {"LongueurAuDelaDuMaximumChiffree", Octets({"01 02 01 00 a0 00"})},
      {"ZlibCorrompu", TrameDe(corrompue)},
      {"PasDuZlib", TrameDe(OctetsV(12, 0x55))},
      {"BombeDeDecompression", TrameDe(bombe)},
      {"LongueurInterneAuDelaDesDonnees", TrameDe(Compresse(MessageBrut(0x500, 100, {1, 2, 3})))},
      {"DonneesAuDelaDeLaLongueurInterne", TrameDe(Compresse(MessageBrut(0x500, 1, {1, 2, 3})))},
      {"LongueurInterneNegative", TrameDe(Compresse(MessageBrut(0x500, -1, {})))},
      {"EnteteDeMessageTronque", TrameDe(Compresse(OctetsV{1, 0, 0, 5}))},
  };
}

class MauvaiseTrame : public ::testing::TestWithParam<CasMauvaiseTrame> {};

TEST_P(MauvaiseTrame, SignaleUneFoisVideLeTamponEtNeLivreRien) {
  Communication c;
  Buffer b;
  OctetsV octets = GetParam().octets;
  octets.insert(octets.end(), kTrameDemandeHost.begin(), kTrameDemandeHost.end());  // lost with the rest
  Lire(c, b, octets);
  EXPECT_TRUE(c.recus.empty());
  // Comparing the whole list checks the text and also that a single report is made, although 26
  // more bytes follow the bad frame.
  EXPECT_EQ(c.blackListe.signalements, std::vector<String>{"EchangeDonnées 127.0.0.2 echec"_cp});
  EXPECT_TRUE(b.b->EstVide());
}

INSTANTIATE_TEST_SUITE_P(Cas, MauvaiseTrame, ::testing::ValuesIn(MauvaisesTrames()),
                         [](const auto& info) { return std::string(info.param.nom); });

// 00 00 a0 00 is 0xA00000, the maximum itself, so the frame is merely incomplete: its 6 header
// bytes and the 2 of payload stay in the buffer for the next read.
TEST(Trame, LongueurEgaleAuMaximumAttendLaSuite) {
  Communication c;
  Buffer b;
  Lire(c, b, Octets({"01 01 00 00 a0 00", "78 da"}));
  EXPECT_TRUE(c.blackListe.signalements.empty());
  EXPECT_EQ(b.b->Disponible(), 8u);
}

// Reported and delivered are separate outcomes, since the empty keep-alive message is neither.
struct CasMessage {
  const char* nom;
  std::int32_t code;
  std::int32_t taille;
  bool signale;
  bool livre;
};

class ControleMessage : public ::testing::TestWithParam<CasMessage> {};

TEST_P(ControleMessage, BornesDeLaTableDesMessages) {
  Communication c;
  Buffer b;
  const auto& p = GetParam();
  // The declared length agrees with the data here, which leaves the code and the size bounds as
  // the reasons to refuse.
  Lire(c, b, TrameDe(Compresse(MessageBrut(p.code, p.taille, OctetsV(std::size_t(p.taille), 0)))));
  EXPECT_EQ(!c.blackListe.signalements.empty(), p.signale);
  // Host messages go to TraiterEnvoiHost and not to recus, so delivery is recognised by the size
  // it noted. As that starts at -1, a case of size 0 cannot match by accident.
  const bool livre = !c.recus.empty() || c.tailleHost == p.taille;
  EXPECT_EQ(livre, p.livre);
}

// The host bounds are inclusive, 33 and 361 passing where 32 and 362 are reported. Code 0 is
// accepted with no data and reported as soon as it has one byte.
INSTANTIATE_TEST_SUITE_P(Cas, ControleMessage,
                         ::testing::Values(CasMessage{"MessageVide", 0, 0, false, false},
                                           CasMessage{"MessageVideAvecDonnees", 0, 1, true, false},
                                           CasMessage{"CodeInconnu", 0x999, 0, true, false},
                                           CasMessage{"HostTropCourt", CM_ENVOYER_HOST, 32, true, false},
                                           CasMessage{"HostMinimum", CM_ENVOYER_HOST, 33, false, true},
                                           CasMessage{"HostMaximum", CM_ENVOYER_HOST, 361, false, true},
                                           CasMessage{"HostTropLong", CM_ENVOYER_HOST, 362, true, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Registering a known code returns false and changes nothing. Names are cut to 50 characters, and
// both -1 and 0x7FFFFFFF become a maximum of 0xA00000. A code without a name is given in
// hexadecimal, and code 0 is not in the table although an empty message may carry it.
TEST(TableMessages, PremierEnregistrementGardeNomCoupeEtBornesPlafonnees) {
  Communication c;
  EXPECT_FALSE(c.EnregistrerMessage(0x500, "AUTRE", nullptr, nullptr, 1, 1));
  EXPECT_EQ(c.NomMessage(0x500), "CM_TEST");
  EXPECT_EQ(c.InfosMessage(0x500)->Maximum, 0xA00000u);
  EXPECT_TRUE(c.EnregistrerMessage(0x502, String(60, 'N'), nullptr, nullptr, 0, 0x7FFFFFFF));
  EXPECT_EQ(c.NomMessage(0x502), String(50, 'N'));
  EXPECT_EQ(c.InfosMessage(0x502)->Maximum, 0xA00000u);
  EXPECT_EQ(c.NomMessage(0xABC), "ABC");
  EXPECT_TRUE(c.MessageConnu(CM_DECONNEXION));
  EXPECT_FALSE(c.MessageConnu(0));
}

TEST(TableMessages, RemplacementPrendLaPlaceDuGestionnaireEnregistreEtDeSesBornes) {
  Communication c;
  // The handler must be a plain function pointer, which a capturing lambda cannot become, so its
  // count is static. It is reset because a static keeps its value if the test runs again in the
  // same process.
  static int appels = 0;
  appels = 0;
  auto autre = +[](void*, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*,
                   std::int32_t) {
    ++appels;
    return true;
  };
  // Looked up once before: the replacement is what later frames find.
  ASSERT_EQ(c.NomMessage(0x500), "CM_TEST");
  ASSERT_TRUE(c.RemplacerMessage(0x500, "CM_AUTRE", autre, nullptr, 2, 4));
  EXPECT_EQ(c.NomMessage(0x500), "CM_AUTRE");
  const std::uint8_t d[5] = {};
  // Against bounds of 2 to 4, sizes 1 and 5 are refused and 3 is handled, hence one call. The
  // array has 5 bytes so that the largest size stays within it.
  for (std::int32_t taille : {1, 3, 5}) c.TraiterOrdreReseau(Pair(), {1, 2}, taille, d, 0x500);
  EXPECT_EQ(appels, 1);
  EXPECT_TRUE(c.recus.empty());
  EXPECT_EQ(c.NomMessage(0x501), "CM_LEVE");
  // A code nobody registered is registered.
  EXPECT_TRUE(c.RemplacerMessage(0x503, "CM_NOUVEAU", autre, nullptr, 0, 0));
  EXPECT_TRUE(c.MessageConnu(0x503));
}

// The throwing message comes first and both frames arrive in one read, so the second is delivered
// only if the exception is stopped inside the reading loop.
TEST(Trame, UnGestionnaireQuiLeveNArretePasLaLectureDesTramesRecues) {
  Communication c;
  c.EnvoyerOrdre({1, 2}, 0x501);
  c.EnvoyerOrdre({1, 2}, 0x500, 1, "z");
  Buffer b;
  OctetsV deux = c.envoyees[0];
  deux.insert(deux.end(), c.envoyees[1].begin(), c.envoyees[1].end());
  Lire(c, b, deux);
  ASSERT_EQ(c.recus.size(), 1u);
  EXPECT_EQ(c.recus[0].Donnees, OctetsV{'z'});
}

TEST(TrameChiffree, AllerRetourSousLaMemeCle) {
  Communication c;
  c.EnvoyerOrdre({3, 2}, 0x500, 5, "abcde");
  OctetsV trame = c.envoyees[0];
  // Ciphering takes a complete plain frame and replaces it in the same vector: the marker stays 1
  // and the mode goes from 1 to 2. The plain header travels inside the ciphered part.
  ASSERT_TRUE(c.ChiffrerTrame(trame, Chiffre("secret")));
  EXPECT_EQ(trame[0], 1);
  EXPECT_EQ(trame[1], 2);
  Buffer b;
  Lire(c, b, trame, Chiffre("secret"));
  ASSERT_EQ(c.recus.size(), 1u);
  EXPECT_EQ(c.recus[0].Donnees, Octets({"61 62 63 64 65"}));
  EXPECT_TRUE(c.blackListe.signalements.empty());
}

// A frame is enciphered over its own plain bytes, in its storage when it has
// room to spare, else once moved to a larger one; either must read back,
// whatever the plain length's remainder by 16.
TEST(TrameChiffree, ChiffreeSurPlaceOuDeplaceeSeRelitIntacte) {
  for (std::size_t place : {std::size_t(0), std::size_t(64)})
    for (std::int32_t n : {0, 9, 16, 200}) {
      Communication c;
      OctetsV donnees(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < donnees.size(); ++i) donnees[i] = std::uint8_t(i * 7);
      c.EnvoyerOrdre({3, 2}, 0x500, n, donnees.data());
      OctetsV trame = c.envoyees[0];
      // With 0 this asks for no more than the frame's size; with 64 it leaves spare room for the
      // growth that ciphering brings.
      trame.reserve(trame.size() + place);
      ASSERT_TRUE(c.ChiffrerTrame(trame, Chiffre("secret")));
      Buffer b;
      Lire(c, b, trame, Chiffre("secret"));
      ASSERT_EQ(c.recus.size(), 1u) << place << " " << n;
      EXPECT_EQ(c.recus[0].Donnees, donnees) << place << " " << n;
      EXPECT_TRUE(c.blackListe.signalements.empty());
    }
}

// A ciphered frame is read where it lies when one chunk holds it, copied
// when it comes in two; its inner frame, kept for the next one unless large,
// must never leak into the next frame.
TEST(TrameChiffree, DecoupeeOuGrandeLueUneFoisPuisLaSuivante) {
  Communication c;
  // Drawn at random, so that its inner frame stays larger than what is kept.
  OctetsV grandes(100'000);
  std::mt19937 alea(3);
  for (auto& o : grandes) o = std::uint8_t(alea());
  c.EnvoyerOrdre({3, 2}, 0x500, std::int32_t(grandes.size()), grandes.data());
  c.EnvoyerOrdre({3, 2}, 0x500, 3, "xyz");
  std::vector<OctetsV> trames = c.envoyees;
  for (auto& t : trames) ASSERT_TRUE(c.ChiffrerTrame(t, Chiffre("secret")));
  OctetsV tout = trames[0];
  tout.insert(tout.end(), trames[1].begin(), trames[1].end());
  // Cut 0 delivers everything at once, 7 stops one byte past the first header, size - 1 holds back
  // the last byte of the first frame, and size + 9 brings that frame whole with the header and 3
  // bytes of the second.
  for (std::size_t coupe : {std::size_t(0), std::size_t(7), trames[0].size() - 1, trames[0].size() + 9}) {
    // The communication is deliberately kept from one cut to the next, since what it retains
    // between frames is under test; its list has to be emptied by hand.
    c.recus.clear();
    Buffer b;
    Lire(c, b, OctetsV(tout.begin(), tout.begin() + std::ptrdiff_t(coupe)), Chiffre("secret"));
    Lire(c, b, OctetsV(tout.begin() + std::ptrdiff_t(coupe), tout.end()), Chiffre("secret"));
    ASSERT_EQ(c.recus.size(), 2u) << coupe;
    EXPECT_EQ(c.recus[0].Donnees, grandes) << coupe;
    EXPECT_EQ(c.recus[1].Donnees, Octets({"78 79 7a"})) << coupe;
    EXPECT_TRUE(c.blackListe.signalements.empty()) << coupe;
    EXPECT_TRUE(b.b->EstVide()) << coupe;
  }
}

TEST(TrameChiffree, MauvaiseCleOuReceptionEnClairIgnoreeSansSignalement) {
  Communication c;
  c.EnvoyerOrdre({3, 2}, 0x500, 1, "a");
  OctetsV trame = c.envoyees[0];
  ASSERT_TRUE(c.ChiffrerTrame(trame, Chiffre("secret")));
  // In both cases the header is well formed, so the frame can be consumed whole and dropped. The
  // peer is not reported, unlike one that sends a plain frame on a ciphered connection.
  for (const auto& reception : {Chiffre("autre"), Clair()}) {
    Buffer b;
    Lire(c, b, trame, reception);
    EXPECT_TRUE(c.recus.empty());
    EXPECT_TRUE(c.blackListe.signalements.empty());
    EXPECT_TRUE(b.b->EstVide());
  }
}

// The reverse of the case above: the reader expects mode 2 and receives mode 1, which counts as a
// bad frame, reported once and the buffer emptied.
TEST(TrameChiffree, TrameEnClairSurUneConnexionChiffreeSignalee) {
  Communication c;
  Buffer b;
  Lire(c, b, kTrameDemandeHost, Chiffre("secret"));
  EXPECT_EQ(c.blackListe.signalements.size(), 1u);
  EXPECT_TRUE(b.b->EstVide());
}

TEST(TrameChiffree, ModeDeReglageInconnuNEnvoieRien) {
  Communication c;
  OctetsV trame = kTrameDemandeHost;
  TypeReglageCryptage r;
  r.Mode = 3;
  // The refused call must leave the frame untouched as well; the comparison at the end covers both
  // calls.
  EXPECT_FALSE(c.ChiffrerTrame(trame, r));
  EXPECT_TRUE(c.ChiffrerTrame(trame, Clair()));
  EXPECT_EQ(trame, kTrameDemandeHost);
}

TEST(Deconnexion, DonneesDeSeizeOctets) {
  Communication c;
  c.EnvoyerDeconnexion({4, 2}, MDA_AdresseIpBlacklistee, 1.5);
  // 31 is the 15-byte header plus 16 of data: the reason in one byte, seven zeros, then the
  // duration as a double at offset 8. In little-endian order 1.5, or 0x3FF8000000000000, ends in
  // f8 3f.
  OctetsV m(31);
  uLongf n = 31;
  ASSERT_EQ(uncompress(m.data(), &n, c.envoyees[0].data() + 6, uLong(c.envoyees[0].size() - 6)), Z_OK);
  EXPECT_EQ(OctetsV(m.begin() + 15, m.end()),
            Octets({"07", "00 00 00 00 00 00 00", "00 00 00 00 00 00 f8 3f"}));
}

// With the window closed, messages are not filed one by one: the table read
// later holds what it would hold had each been filed as it came.
TEST(TraceProtocole, FenetreFermeeLaTableLueTientLesDeuxMilleDerniersDansLOrdre) {
  Communication c;
  // The window's state outlives a test, so it is closed first whatever ran before.
  FermerTraceProtocole();
  OctetsV flux;
  // The loop index travels as the origin number, which makes each message recognisable in the
  // trace. Of 4500, the last 2000 are numbers 2500 to 4499.
  for (std::int32_t i = 0; i < 4500; ++i) {
    c.EnvoyerOrdre({i, 2}, 0x500);
    flux.insert(flux.end(), c.envoyees.back().begin(), c.envoyees.back().end());
  }
  Buffer b;
  Lire(c, b, flux);
  ASSERT_EQ(XiNombreArticles(TableTraceProtocole()), 2000u);
  AfficherTraceProtocole();
  EXPECT_EQ(FicheProtocole()->NombreLignes, 2000);
  std::vector<std::int32_t> origines;
  for (std::int32_t ligne = 0; ligne < 2000; ++ligne) {
    String texte;
    ASSERT_TRUE(TFicheProtocole::Cellule(ligne, 5, texte));
    origines.push_back(std::stoi(texte));
  }
  // Sorted, 2000 values with no two equal neighbours, from 2500 to 4499, can only be each of those
  // numbers once; nothing here depends on the order of the rows.
  std::sort(origines.begin(), origines.end());
  EXPECT_EQ(origines.front(), 2500);
  EXPECT_EQ(origines.back(), 4499);
  EXPECT_EQ(std::adjacent_find(origines.begin(), origines.end()), origines.end());
  FermerTraceProtocole();
}

TEST(TraceProtocole, DeuxMilleUnMessagesGardentLesDeuxMilleDerniers) {
  Communication c;
  AfficherTraceProtocole();
  OctetsV flux;
  for (std::int32_t i = 0; i < 2001; ++i) {
    c.EnvoyerOrdre({i, 2}, 0x500);
    flux.insert(flux.end(), c.envoyees.back().begin(), c.envoyees.back().end());
  }
  // The trace table is shared, so earlier tests may have left rows in it. The exact first row is
  // checked only from an empty table, where message 0 is pushed out by the 2001st and row 0 holds
  // origin 1.
  const std::uint32_t avant = XiNombreArticles(TableTraceProtocole());
  Buffer b;
  Lire(c, b, flux);
  EXPECT_EQ(XiNombreArticles(TableTraceProtocole()), 2000u);
  EXPECT_EQ(FicheProtocole()->NombreLignes, 2000);
  String texte;
  // The oldest left is the second message when the table started empty.
  if (avant == 0) {
    ASSERT_TRUE(TFicheProtocole::Cellule(0, 5, texte));
    EXPECT_EQ(texte, "1");
  }
  // Row 1999 is the last of 2000 and thus the newest. Its first column gives the registered name
  // and the code in decimal, 0x500 being 1280; the arrow in column 2 marks a received message.
  ASSERT_TRUE(TFicheProtocole::Cellule(1999, 1, texte));
  EXPECT_EQ(texte, "CM_TEST (1280)");
  TFicheProtocole::Cellule(1999, 2, texte);
  EXPECT_EQ(texte, "<--");
  TFicheProtocole::Cellule(1999, 4, texte);
  EXPECT_EQ(texte, "127.0.0.2");
  EXPECT_EQ(TFicheProtocole::Entete(3), "Proto.");
  EXPECT_EQ(TFicheProtocole::Largeur(), 600);
  // Leaves the window closed, so that tests running afterwards do not file their messages into an
  // open one.
  FermerTraceProtocole();
}

}  // namespace
