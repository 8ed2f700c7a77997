// What the civilities table adds to the family: its default records in the
// file as a new base gets them, identifiers 1 to 5 naming a record by its
// number, and a deleted civility's resources moved to the blank one.
#include "planning/tables/Civilite.h"

#include <gtest/gtest.h>

#include "OutilsTablesReference.h"

using namespace essai_tables;

namespace {

class TableCivilite : public BaseReference {
 protected:
  void Ouvrir(const OctetsV& fichier) {
    OuvrirPays();
    civilites = &InstallerModuleCivilite(*planning);
    civilites->References = &references;
    references.module = civilites;
    BaseReference::Ouvrir(*civilites, fichier);
    serveur.modifications.clear();
  }

  TModuleCivilite* civilites = nullptr;
  ReferencesEnregistrees references;
};

// Written byte by byte: slot 0 free, then the blank civility and the three
// of the language, in the order they are made.
TEST_F(TableCivilite, UneNouvelleBaseALaCiviliteVideEtLesTroisDeLaLangue) {
  Ouvrir(Libre(6));
  EXPECT_EQ(Disque(*civilites), Octets({"FF FF FF FF FF FF", "00 00 00 00 00 00", "02 4D 2E 00 00 00",
                                        "04 4D 6C 6C 65 00", "03 4D 6D 65 00 00"}));
  EXPECT_EQ(civilites->NomCivilite(TNumeroArticle(3)), "Mlle");
  EXPECT_EQ(civilites->NumeroCourant(), TNumeroArticle(0));
}

// A file with a free slot (identifier 6), "Dr" at 12 and "Pr" at 18; the
// default civilities take the slots past them (24 for the blank one, as
// record 3). Then "Pr" (record 2) is deleted and "M." (record 4) made current.
class AllerACivilite : public TableCivilite, public ::testing::WithParamInterface<std::tuple<std::int32_t, std::uint32_t>> {
 protected:
  void SetUp() override {
    Ouvrir(Octets({"FF FF FF FF FF FF", "FF FF FF FF FF FF", "02 44 72 00 00 00", "02 50 72 00 00 00"}));
    ASSERT_EQ(Requete(CM_SUPPRIMER_CIVILITE, 18), Octets({"01"}));
    ASSERT_TRUE(civilites->AllerA(TIdentifiant(30)));
    ASSERT_EQ(civilites->NumeroCourant(), TNumeroArticle(4));
  }
};

TEST_P(AllerACivilite, UnIdentifiantDe1A5DesigneLeNumeroDArticle) {
  const auto [identifiant, numero] = GetParam();
  EXPECT_EQ(civilites->AllerA(TIdentifiant(identifiant)), numero != 0);
  // Not found: the record that was current stays so, its buffer too.
  EXPECT_EQ(civilites->NumeroCourant(), TNumeroArticle(numero != 0 ? numero : 4));
  if (numero == 0) {
    EXPECT_EQ(civilites->NomCiviliteCourante(), "M.");
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, AllerACivilite,
                         ::testing::Values(std::tuple{3, 3u},    // the blank civility, identifier 24
                                           std::tuple{5, 5u},    // "Mlle", identifier 36
                                           std::tuple{2, 0u},    // the deleted "Pr"
                                           std::tuple{12, 1u},   // "Dr" by its identifier
                                           std::tuple{18, 0u},   // the deleted "Pr"
                                           std::tuple{6, 0u},    // a free slot
                                           std::tuple{0, 0u}, std::tuple{-12, 0u}));

TEST_F(TableCivilite, UneCommandeNommeAussiUnArticleParSonNumero) {
  Ouvrir(Octets({"FF FF FF FF FF FF", "FF FF FF FF FF FF", "02 44 72 00 00 00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_CIVILITE, 1, Chaine("Dre")), Octets({"01"}));
  EXPECT_EQ(Requete(CM_MODIFIER_CIVILITE, 12, Octets({"03 44 72 73 00 00"})), Octets({"01"}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{Diffusion(1, 1, 12, Octets({"03 44 72 65 00 00"})),
                                                         Diffusion(1, 1, 12, Octets({"03 44 72 73 00 00"}))}));
  // A default civility by its number is still a default civility.
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_CIVILITE, 3, Chaine("Dr")), Octets({"00"}));
}

// The walk goes in record-number order, not in identifier order: "Dr" and
// "Pr" read from the file are records 1 and 2; "Xa", made last (record 7),
// takes the free slot 6 before them.
TEST_F(TableCivilite, ToutSupprimerVaDansLOrdreDesNumerosDArticle) {
  Ouvrir(Octets({"FF FF FF FF FF FF", "FF FF FF FF FF FF", "02 44 72 00 00 00", "02 50 72 00 00 00"}));
  ASSERT_EQ(Requete(CM_CREER_CIVILITE, 0, Chaine("Xa")), Octets({"01 06 00 00 00"}));
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_CIVILITES), Octets({"01"}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{Diffusion(2, 1, 12, Libre(6)), Diffusion(2, 1, 18, Libre(6)),
                                                         Diffusion(2, 1, 6, Libre(6))}));
  std::vector<std::uint32_t> numeros;
  for (const Appel& appel : references.appels) numeros.push_back(appel.numero);
  EXPECT_EQ(numeros, (std::vector<std::uint32_t>{1, 2, 7}));
  EXPECT_EQ(XiNombreArticles(civilites->Table()), 4u);
}

// The replacement is the blank civility wherever it stands (record 3 here),
// and none when the table has no blank civility (read into a base being
// merged, where no default record is made).
class CiviliteSupprimee : public TableCivilite, public ::testing::WithParamInterface<bool> {};

TEST_P(CiviliteSupprimee, SesRessourcesVontALaCiviliteVide) {
  const bool fusion = GetParam();
  if (fusion) base.ActiverEtat(EB_Fusion);
  Ouvrir(Octets({"FF FF FF FF FF FF", "02 44 72 00 00 00", "02 50 72 00 00 00"}));
  base.DesactiverEtat(EB_Fusion);
  ASSERT_EQ(XiNombreArticles(civilites->Table()), fusion ? 2u : 6u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_CIVILITE, 6), Octets({"01"}));
  const Appel appel{"ressources.civilite", 1, fusion ? 0u : 3u, 1, 2, CM_SUPPRIMER_CIVILITE};
  EXPECT_EQ(references.appels, std::vector<Appel>{appel});
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(2, 1, 6, Libre(6))});
}

INSTANTIATE_TEST_SUITE_P(Cas, CiviliteSupprimee, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SansCiviliteVide" : "AvecCiviliteVide"; });

}  // namespace
