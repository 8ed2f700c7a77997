/*
 * Checks that IPv4 address texts are parsed or refused, and that an address with a port comes out
 * right as text, as a socket address and as serialised bytes. Parsing gives the address object
 * that the endpoint tests build on. The byte tests compare whole buffers, so field order and byte
 * order are both pinned.
 */
#include "network/transport/IPAddress.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/parameters/Resultat.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "support/Octets.h"

namespace {

struct CasAdresse {
  const char* texte;
  const char* attendu;  // nullptr: refused
};

class AnalyseAdresse : public ::testing::TestWithParam<CasAdresse> {};

// The two entry points must agree on every text: where Analyser gives null, Valider gives an
// error, and where Analyser gives an address, Valider gives null.
TEST_P(AnalyseAdresse, EspacesOtesEtTexteDecimalPointe) {
  auto a = TIPAddress::Analyser(GetParam().texte);
  if (!GetParam().attendu) {
    EXPECT_EQ(a, nullptr);
    // The unique_ptr takes ownership of the returned error and frees it at the end of the branch.
    std::unique_ptr<TErreur> e(TIPAddress::Valider(GetParam().texte));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LeMessage(), "la chaîne "_cp + GetParam().texte + " n'est pas une adresse valide");
    return;
  }
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Texte(), GetParam().attendu);
  EXPECT_EQ(TIPAddress::Valider(GetParam().texte), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cas, AnalyseAdresse,
                         ::testing::Values(CasAdresse{" 192.168. 1.10 ", "192.168.1.10"},
                                           CasAdresse{"255.255.255.255", "255.255.255.255"},
                                           CasAdresse{"127.0.0.1", "127.0.0.1"},
                                           CasAdresse{"300.1.1.1", nullptr}, CasAdresse{"", nullptr},
                                           CasAdresse{"localhost", nullptr}, CasAdresse{"1.2.3", nullptr}),
                         [](const auto& info) { return "Cas" + std::to_string(info.index); });

TEST(IPAddress, BouclageEtAdressesNommees) {
  EXPECT_EQ(TIPAddress::Aucune()->Texte(), "0.0.0.0");
  EXPECT_EQ(TIPAddress::Diffusion()->Texte(), "255.255.255.255");
  EXPECT_TRUE(TIPAddress::Bouclage()->EstBouclage());
  EXPECT_TRUE(TIPAddress::Analyser("127.200.3.4")->EstBouclage());
  EXPECT_FALSE(TIPAddress::Analyser("128.0.0.1")->EstBouclage());
}

TEST(IPEndPoint, TexteEtAdresseDeSocket) {
  TIPEndPoint p(*TIPAddress::Analyser("10.0.0.1"), 49300);
  EXPECT_EQ(p.Texte(), "10.0.0.1:49300");
  const sockaddr_in s = p.VersSockAddr();
  // The port 49300 is 0xC094, hence c0 94 in network order, while the family stays in host order,
  // 02 00 on a little-endian machine.
  const auto octets = std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&s),
                                                reinterpret_cast<const std::uint8_t*>(&s) + sizeof s);
  // Family 2, the port in network order, the address, eight zero bytes.
  EXPECT_EQ(octets, Octets({"02 00 c0 94 0a 00 00 01 00 00 00 00 00 00 00 00"}));
}

TEST(IPEndPoint, SerialiseAdresseEtPortEnOrdreReseau) {
  TIPEndPoint p(*TIPAddress::Analyser("10.0.0.1"), 49300);
  TBinaryFormatter f;
  p.Ecrire(f, nullptr);
  const auto ecrits = OctetsEcrits(f);
  EXPECT_EQ(ecrits, Octets({"0a 00 00 01", "c0 94"}));

  TMemoryStream flux;
  flux.Write(ecrits.data(), std::int32_t(ecrits.size()));
  // Writing leaves the position after the sixth byte, so without this rewind the reader would find
  // nothing to read.
  flux.SetPosition(0);
  TBinaryFormatter lecteur(&flux, false);
  TIPEndPoint relu(0u, 0);
  relu.Lire(lecteur, nullptr);
  EXPECT_EQ(relu.Texte(), "10.0.0.1:49300");
}

TEST(IPEndPoint, EnregistreParSonNom) {
  // Pointers are compared: the registry must give back the very class object of the type, not an
  // equal one.
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TIPEndPoint"), &TIPEndPoint::Classe());
}

}  // namespace
