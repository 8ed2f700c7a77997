// The parameters of a command come from a client: every read must stay
// within the bytes received, and the first read that does not fit must
// fail every read after it, so that a command never acts on half a request.
#include "planning/base/LecteurParametres.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/Octets.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;

struct CasLecture {
  const char* nom;
  OctetsV octets;
  // The reads, in order; the text of what was read, "!" for a failed read.
  std::function<std::string(TLecteurParametres&)> lire;
  std::string attendu;
  std::size_t position;
};
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

class Lecture : public ::testing::TestWithParam<CasLecture> {};

TEST_P(Lecture, NeDepassePasLesOctetsRecus) {
  TLecteurParametres lecteur(GetParam().octets);
  EXPECT_EQ(GetParam().lire(lecteur), GetParam().attendu);
  EXPECT_EQ(lecteur.Position(), GetParam().position);
  EXPECT_EQ(lecteur.Echec(), GetParam().attendu.find('!') != std::string::npos);
}

std::string Entier(TLecteurParametres& l) {
  std::int32_t v = 0;
  return l.Entier(v) ? std::to_string(v) + ";" : "!;";
}
std::string Octet(TLecteurParametres& l) {
  std::uint8_t v = 0;
  return l.Octet(v) ? std::to_string(v) + ";" : "!;";
}
std::string Chaine3(TLecteurParametres& l) {
  TShortString<3> c{};
  return l.ChaineCourte(c) ? std::string(c.Vue()) + ";" : "!;";
}
std::string Liste(TLecteurParametres& l) {
  std::vector<TIdentifiant> ids;
  if (!l.Identifiants(ids)) return "!;";
  std::string t;
  for (TIdentifiant id : ids) t += std::to_string(id.Valeur) + ",";
  return t + ";";
}
std::string Reel(TLecteurParametres& l) {
  double v = 0;
  return l.Reel(v) ? std::to_string(v) + ";" : "!;";
}

// The reads in order (the operands of + are not sequenced).
std::function<std::string(TLecteurParametres&)> Suite(std::vector<std::string (*)(TLecteurParametres&)> lectures) {
  return [lectures](TLecteurParametres& l) {
    std::string texte;
    for (auto lire : lectures) texte += lire(l);
    return texte;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Lecture,
    ::testing::Values(
        CasLecture{"EntierEtOctet", Octets({"FE FF FF FF 07"}), Suite({&Entier, &Octet}),
                   "-2;7;", 5},
        CasLecture{"EntierSurTroisOctets", Octets({"01 02 03"}), Suite({&Entier, &Octet}),
                   "!;!;", 0},
        CasLecture{"UnEchecArreteLaSuite", Octets({"01 02 03 04"}),
                   Suite({&Octet, &Entier, &Octet}), "1;!;!;", 1},
        CasLecture{"ChaineCoupeeASaCapacite", Octets({"05 41 42 43 44 45 09"}),
                   Suite({&Chaine3, &Octet}), "ABC;9;", 7},
        CasLecture{"ChainePlusCourteQueSaLongueur", Octets({"05 41 42"}), Suite({&Chaine3}), "!;",
                   0},
        CasLecture{"ChaineVide", Octets({"00"}), Suite({&Chaine3}), ";", 1},
        CasLecture{"Reel", Octets({"00 00 00 00 00 00 F8 3F"}), Suite({&Reel}), "1.500000;", 8},
        CasLecture{"ListeExacte", Octets({"02 00 00 00 42 00 00 00 84 00 00 00 01"}),
                   Suite({&Liste, &Octet}), "66,132,;1;", 13},
        CasLecture{"ListeDontLeCompteDepasse", Octets({"03 00 00 00 42 00 00 00 84 00 00 00"}),
                   Suite({&Liste}), "!;", 0},
        CasLecture{"ListeAuCompteNegatif", Octets({"FF FF FF FF"}), Suite({&Liste}), "!;", 0},
        CasLecture{"ListeAuCompteImmense", Octets({"FF FF FF 7F 00 00 00 00"}), Suite({&Liste}),
                   "!;", 0},
        CasLecture{"ListeApresUnEchec", Octets({"00 00 00 00"}), Suite({&Entier, &Entier, &Liste}),
                   "0;!;!;", 4}),
    [](const auto& info) { return std::string(info.param.nom); });

// The dispatcher hands a null pointer with a size when a request has no parameters.
TEST(LecteurParametres, UnPointeurNulNeDonneAucunOctetQuelleQueSoitLaTaille) {
  TLecteurParametres lecteur(16, nullptr);
  std::int32_t v = 0;
  EXPECT_FALSE(lecteur.Entier(v));
  EXPECT_EQ(lecteur.Restants(), 0u);
}

}  // namespace
