// What the places table adds to the family: a place holds its country by
// record number in memory and by identifier in its file form and in the
// commands, and a country's deletion leaves its places with none.
#include "planning/tables/Lieu.h"

#include <gtest/gtest.h>

#include "OutilsTablesReference.h"

using namespace essai_tables;

namespace {

// The 36-byte form of a place, laid out by hand: the label (length byte +
// 30) at 0, a zero byte at 31, the country's identifier at 32.
OctetsV Lieu(std::string_view libelle, std::int32_t pays) {
  OctetsV f(36, 0);
  f[0] = std::uint8_t(libelle.size());
  std::memcpy(f.data() + 1, libelle.data(), libelle.size());
  EcrirePetitBoutiste<std::int32_t>(f.data() + 32, pays);
  return f;
}

// France at 66 (record 1) and Italie at 132 (record 2); places read from a
// file: Rennes of France at 36, Lyon of a country no record has at 72,
// Rome of Italie at 108, Brest of France at 144.
class TableLieu : public BaseReference {
 protected:
  void SetUp() override {
    pays = &OuvrirPays({essai_pays::Forme("FRA", "France", "Francaise"), essai_pays::Forme("ITA", "Italie", "Italienne")});
    lieux = &InstallerModuleLieu(*planning);
    lieux->References = &references;
    Ouvrir(*lieux, Concat(Libre(36), Concat(Concat(Lieu("Rennes", 66), Lieu("Lyon", 264)),
                                            Concat(Lieu("Rome", 132), Lieu("Brest", 66)))));
    serveur.modifications.clear();
  }
  std::uint32_t PaysDe(std::int32_t identifiant) {
    EXPECT_TRUE(lieux->AllerA(TIdentifiant(identifiant)));
    return lieux->ArticleCourant().Pays;
  }

  TModulePays* pays = nullptr;
  TModuleLieu* lieux = nullptr;
  ReferencesEnregistrees references;
};

// Written byte by byte: the file as the whole write after the reading
// leaves it; Lyon's country, which no record had, is none.
TEST_F(TableLieu, UnLieuLuPrendLeNumeroDeSonPaysEtAucunPourUnPaysInconnu) {
  EXPECT_EQ(PaysDe(36), 1u);
  EXPECT_EQ(PaysDe(72), 0u);
  EXPECT_EQ(PaysDe(108), 2u);
  const char* zeros = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  EXPECT_EQ(Disque(*lieux),
            Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                    "06 52 65 6E 6E 65 73", zeros, "00 42 00 00 00",    // Rennes, France
                    "04 4C 79 6F 6E 00 00", zeros, "00 00 00 00 00",    // Lyon, none
                    "04 52 6F 6D 65 00 00", zeros, "00 84 00 00 00",    // Rome, Italie
                    "05 42 72 65 73 74 00", zeros, "00 42 00 00 00"}));  // Brest, France
}

// The country arrives as an identifier and is kept as a record number; an
// identifier no country has means none.
struct CasPays {
  const char* nom;
  OctetsV parametres;
  OctetsV reponse;
  std::uint32_t numero;      // Rennes's country after
  std::int32_t identifiant;  // in Rennes's slot after
};
void PrintTo(const CasPays& c, std::ostream* os) { *os << c.nom; }

class PaysDuLieu : public TableLieu, public ::testing::WithParamInterface<CasPays> {};

TEST_P(PaysDuLieu, LeLieuGardeLeNumeroDuPaysQueDesigneLIdentifiant) {
  EXPECT_EQ(Requete(CM_MODIFIER_PAYS_LIEU, 36, GetParam().parametres), GetParam().reponse);
  EXPECT_EQ(PaysDe(36), GetParam().numero);
  const OctetsV forme = Lieu("Rennes", GetParam().identifiant);
  const OctetsV disque = Disque(*lieux);
  EXPECT_EQ(OctetsV(disque.begin() + 36, disque.begin() + 72), forme);
  if (GetParam().reponse == Octets({"01"})) {
    EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(1, 1, 36, forme)});
  } else {
    EXPECT_TRUE(serveur.modifications.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, PaysDuLieu,
                         ::testing::Values(CasPays{"UnAutrePays", Octets({"84 00 00 00"}), Octets({"01"}), 2, 132},
                                           CasPays{"Aucun", Octets({"00 00 00 00"}), Octets({"01"}), 0, 0},
                                           CasPays{"IdentifiantInconnu", Octets({"08 01 00 00"}), Octets({"01"}), 0, 0},
                                           CasPays{"ParametreCourt", Octets({"84 00"}), Octets({"00"}), 1, 66}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A record number no country has is refused after its code was pushed, and popped.
TEST_F(TableLieu, UnNumeroDePaysInconnuEstRefuse) {
  ASSERT_TRUE(lieux->AllerA(TIdentifiant(36)));
  EXPECT_FALSE(lieux->ModifierPaysLieuCourant(TNumeroArticle(3)));
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(PaysDe(36), 1u);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(lieux->ModifierPaysLieuCourant(TNumeroArticle(2)));
  EXPECT_EQ(PaysDe(36), 2u);
}

// Inside the country's deletion, before it: its students through their
// own command, then each of its places through the places' command, each
// change written and broadcast; the other places keep their country.
TEST_F(TableLieu, SupprimerUnPaysLaisseSesLieuxSansPays) {
  ASSERT_EQ(pays->References, &lieux->ReferencesPays());
  lieux->ReferencesPays().Eleves = &references;
  references.module = pays;
  ASSERT_TRUE(lieux->AllerA(TIdentifiant(108)));
  EXPECT_EQ(Requete(CM_SUPPRIMER_PAYS, 66), Octets({"01"}));
  const Appel eleves{"eleves.pays", 1, 0, 1, 2, CM_SUPPRIMER_PAYS};
  EXPECT_EQ(references.appels, std::vector<Appel>{eleves});
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(1, 1, 36, Lieu("Rennes", 0)), Diffusion(1, 1, 144, Lieu("Brest", 0)),
                                  Diffusion(2, 0, 66, Libre(66))}));
  EXPECT_EQ(Disque(*lieux), Concat(Libre(36), Concat(Concat(Lieu("Rennes", 0), Lieu("Lyon", 0)),
                                                     Concat(Lieu("Rome", 132), Lieu("Brest", 0)))));
  // The places' cursor is where it was.
  EXPECT_EQ(lieux->ArticleCourant().Libelle.Vue(), "Rome");
}

// The places module, freed first, takes its answer back from the countries.
TEST_F(TableLieu, LeModuleDesLieuxLibereNeResteNiBrancheNiAppele) {
  planning->Modules[kGenreTableLieu].reset();
  EXPECT_EQ(pays->References, nullptr);
  EXPECT_EQ(Requete(CM_SUPPRIMER_PAYS, 66), Octets({"01"}));
}

}  // namespace
