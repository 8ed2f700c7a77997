// The memory stream a file is read into before it is decoded: it holds
// exactly what the source gave from its position, and beyond that reads as
// the memory stream does (zeros in what growth adds).
#include "platform/rtl/Flux.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Octets = std::vector<std::uint8_t>;

TMemoryStream Source(const Octets& octets) {
  TMemoryStream m;
  m.Write(octets.data(), std::int32_t(octets.size()));
  m.SetPosition(0);
  return m;
}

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
