// The memory stream a file is read into before it is decoded: it holds
// exactly what the source gave from its position, and beyond that reads as
// the memory stream does (zeros in what growth adds).
#include "platform/rtl/Flux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Octets = std::vector<std::uint8_t>;

// Writing leaves the position after the last byte, so the rewind is what lets a reader start at
// the first one.
TMemoryStream Source(const Octets& octets) {
  TMemoryStream m;
  m.Write(octets.data(), std::int32_t(octets.size()));
  m.SetPosition(0);
  return m;
}

// Moves the stream's position: it rewinds, reads everything and stays where the read ended. A
// short read shrinks the result and a negative count gives an empty one.
Octets Contenu(TStream& flux) {
  Octets o(std::size_t(flux.Size()));
  flux.SetPosition(0);
  o.resize(std::size_t(std::max(0, flux.Read(o.data(), std::int32_t(o.size())))));
  return o;
}

TEST(FluxMemoireLu, ChargeLesOctetsDeLaSourceDepuisSaPositionEtPasAuDela) {
  TMemoryStream source = Source({1, 2, 3, 4, 5});
  source.SetPosition(1);
  TFluxMemoireLu lu;
  EXPECT_EQ(lu.Charger(source, 3), 3);
  EXPECT_EQ(Contenu(lu), (Octets{2, 3, 4}));
  // A source shorter than announced: what it had, no byte invented.
  source.SetPosition(3);
  // The source holds 5 bytes and stands at 3, so 2 of the 10 announced exist. The second load also
  // replaces the three bytes of the first.
  EXPECT_EQ(lu.Charger(source, 10), 2);
  EXPECT_EQ(Contenu(lu), (Octets{4, 5}));
  EXPECT_EQ(lu.Position(), 2);
}

TEST(FluxMemoireLu, CroissanceParTailleOuEcritureAuDelaDeLaFinLitDesZeros) {
  TMemoryStream source = Source({9, 9});
  TFluxMemoireLu lu;
  lu.Charger(source, 2);
  lu.SetSize(4);
  EXPECT_EQ(Contenu(lu), (Octets{9, 9, 0, 0}));
  // Cutting to 1 drops the second 9. Writing at 3 then makes the size 4, and index 1 must read 0,
  // not the old 9.
  lu.SetSize(1);
  lu.SetPosition(3);
  const std::uint8_t sept = 7;
  EXPECT_EQ(lu.Write(&sept, 1), 1);
  EXPECT_EQ(Contenu(lu), (Octets{9, 0, 0, 7})) << "the bytes cut off and the gap read as zeros";
  lu.SetPosition(10);
  std::uint8_t octet = 1;
  EXPECT_EQ(lu.Read(&octet, 1), 0);
}

}  // namespace

// A stream read through a window reads as the image of the same bytes
// would, whatever the window's size against the reads, seeks and writes.
namespace {

// What a script saw: the counts answered and the bytes read, in order.
using Script = std::function<void(TStream&, std::vector<std::int64_t>&)>;

// Logs the count, the bytes received and the new position. The two max calls keep a negative size
// or count from producing an invalid range, while the count itself is still logged as answered.
void Lire(TStream& f, std::int32_t n, std::vector<std::int64_t>& vu) {
  std::vector<std::uint8_t> o(std::size_t(std::max(n, 0)), 0xCC);
  const std::int32_t lus = f.Read(o.data(), n);
  vu.push_back(lus);
  vu.insert(vu.end(), o.begin(), o.begin() + std::max(lus, 0));
  vu.push_back(f.Position());
}

struct CasFenetre {
  const char* nom;
  std::int64_t debut;   // the source's position at the start
  std::int64_t taille;  // bytes announced
  Script script;
};

void PrintTo(const CasFenetre& cas, std::ostream* os) { *os << cas.nom; }

class FluxFenetre : public ::testing::TestWithParam<std::tuple<CasFenetre, std::int32_t>> {};

// Runs one script on a fully loaded image and on a window over an equal source, then compares the
// two logs. Final size and content are appended, so a difference the script did not read still
// shows.
TEST_P(FluxFenetre, LitCommeLImageDesMemesOctets) {
  const auto& [cas, fenetre] = GetParam();
  Octets octets(40);
  // Values run from 1 to 40, so a zero among the bytes read can only come from growth, never from
  // the source.
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = std::uint8_t(i + 1);
  std::vector<std::int64_t> attendu, vu;
  {
    TMemoryStream source = Source(octets);
    source.SetPosition(cas.debut);
    TFluxMemoireLu image;
    image.Charger(source, cas.taille);
    image.SetPosition(0);
    cas.script(image, attendu);
    attendu.push_back(image.Size());
    const Octets tout = Contenu(image);
    attendu.insert(attendu.end(), tout.begin(), tout.end());
  }
  // A fresh source is needed because loading the image moved the first one.
  TMemoryStream source = Source(octets);
  source.SetPosition(cas.debut);
  TFluxFenetre lu(source, cas.taille, fenetre);
  cas.script(lu, vu);
  vu.push_back(lu.Size());
  const Octets tout = Contenu(lu);
  vu.insert(vu.end(), tout.begin(), tout.end());
  EXPECT_EQ(vu, attendu);
  EXPECT_EQ(Contenu(source), octets) << "the source is only read";
}

// Seven scripts times four window sizes. Size 1 is smaller than nearly every read, and 64 exceeds
// the whole 40-byte source.
INSTANTIATE_TEST_SUITE_P(
    Cas, FluxFenetre,
    ::testing::Combine(
        ::testing::Values(
            CasFenetre{"ParMorceauxJusquAuBout", 3, 30,
                       [](TStream& f, auto& vu) {
                         // 30 bytes in reads of 4: seven full reads, one of 2, then one that meets
                         // the end.
                         for (int i = 0; i < 9; ++i) Lire(f, 4, vu);
                       }},
            CasFenetre{"LectureDUnCoupPlusGrandeQueLaFenetre", 0, 40, [](TStream& f, auto& vu) { Lire(f, 39, vu); }},
            CasFenetre{"RetoursEnArriereEtSautsAuDelaDeLaFin", 5, 25,
                       [](TStream& f, auto& vu) {
                         Lire(f, 7, vu);
                         vu.push_back(f.Seek(-5, TSeekOrigin::soCurrent));
                         Lire(f, 6, vu);
                         vu.push_back(f.Seek(-3, TSeekOrigin::soEnd));
                         Lire(f, 10, vu);
                         // The position is 25 here, so this seek aims at -75; whatever the image
                         // answers, the window must answer too.
                         vu.push_back(f.Seek(-100, TSeekOrigin::soCurrent));
                         Lire(f, 2, vu);
                         f.SetPosition(30);
                         Lire(f, 1, vu);
                       }},
            CasFenetre{"SourcePlusCourteQueLAnnonce", 32, 20,
                       [](TStream& f, auto& vu) {
                         // The source has 40 bytes and starts at 32, so only 8 of the 20 announced
                         // exist.
                         vu.push_back(f.Size());
                         Lire(f, 20, vu);
                       }},
            CasFenetre{"EcritureAuMilieuPuisRelecture", 2, 20,
                       [](TStream& f, auto& vu) {
                         Lire(f, 5, vu);
                         const std::uint8_t ecrits[3] = {0xA1, 0xA2, 0xA3};
                         // The write covers indexes 5 to 7, and the reread from 0 must show it
                         // over the source's bytes.
                         vu.push_back(f.Write(ecrits, 3));
                         f.SetPosition(0);
                         Lire(f, 20, vu);
                       }},
            CasFenetre{"EcritureAuDelaDeLaFinLaisseDesZeros", 0, 6,
                       [](TStream& f, auto& vu) {
                         f.SetPosition(9);
                         const std::uint8_t sept = 7;
                         vu.push_back(f.Write(&sept, 1));
                         f.SetPosition(4);
                         Lire(f, 10, vu);
                       }},
            CasFenetre{"RaccourciPuisAllonge", 0, 12,
                       [](TStream& f, auto& vu) {
                         // After the cut to 7 and the growth to 10, reading from 5 gives 6, 7 and
                         // three zeros; the source's own 8, 9, 10 must not come back.
                         Lire(f, 3, vu);
                         f.SetSize(7);
                         Lire(f, 10, vu);
                         f.SetSize(10);
                         f.SetPosition(5);
                         Lire(f, 10, vu);
                       }}),
        ::testing::Values(1, 3, 8, 64)),
    [](const auto& info) {
      // Test names must be unique and hold only letters, digits and underscores, hence the case
      // name joined to the window size.
      return std::string(std::get<0>(info.param).nom) + "_Fenetre" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
