// The older file forms of the room access entries and of the teachers'
// weekly quotas, from bytes laid by hand: a base before 3.0.4 kept a user
// code of three characters in 12 bytes; the quotas kept 216 bytes before
// 2.0.108 and 420 before 4.0.99, the same values at the same offsets and
// bytes after them that are not read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OutilsRessources.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/Quotite.h"
#include "platform/rtl/PetitBoutiste.h"

using essai_pays::OctetsV;
using essai_tables::Fichier;

namespace {

class FormesAnciennes : public essai_ressources::BaseRessources {
 protected:
  FormesAnciennes() {
    OuvrirRessources();
    salle = Creer(GR_Salle, "S1", "Salle 1");
    prof = Creer(GR_Professeur, "P1", "Prof 1");
  }
  TNumeroArticle salle, prof;
};

// Genre 5, three bytes unused, the room's identifier, the code "AB" in a
// short string of three characters: a user-code entry (nature 1).
TEST_F(FormesAnciennes, UnAccesDeDouzeOctetsEstUnCodeUtilisateur) {
  Version(3, 0, 3);
  TModuleProtectionRessource& acces = InstallerModuleProtectionRessource(*planning);
  OctetsV slot{0x05, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0, 0x02, 'A', 'B', 0xEE};
  EcrirePetitBoutiste<std::int32_t>(slot.data() + 4, Id(salle).Valeur);
  Ouvrir(acces, Fichier(kTailleFormeAccesLimiteAncienne, {slot}));
  ASSERT_EQ(XiNombreArticles(acces.Table()), 1u);
  ASSERT_TRUE(XiAccederAuPremier(acces.Table(), 0));
  const TArticleAccesLimite& a = acces.ArticleCourant();
  EXPECT_EQ(a.Genre, GR_Salle);
  EXPECT_EQ(a.Ressource, salle.Valeur);
  EXPECT_EQ(a.Nature, 1);
  EXPECT_EQ(a.Texte.Vue(), "AB");
  EXPECT_EQ(a.Numero, kTailleFormeAccesLimiteAncienne);
}

// From 3.0.4 on the same entry takes 44 bytes: nature at 8, a text of 32.
TEST_F(FormesAnciennes, UnAccesDeQuaranteQuatreOctetsPorteSaNature) {
  Version(3, 0, 4);
  TModuleProtectionRessource& acces = InstallerModuleProtectionRessource(*planning);
  OctetsV slot(kTailleFormeAccesLimite, 0);
  slot[0] = 0x05;
  EcrirePetitBoutiste<std::int32_t>(slot.data() + 4, Id(salle).Valeur);
  slot[8] = 0;
  const char groupe[] = "Direction";
  slot[9] = sizeof groupe - 1;
  std::copy(groupe, groupe + sizeof groupe - 1, slot.begin() + 10);
  Ouvrir(acces, Fichier(kTailleFormeAccesLimite, {slot}));
  ASSERT_TRUE(XiAccederAuPremier(acces.Table(), 0));
  EXPECT_EQ(acces.ArticleCourant().Nature, 0);
  EXPECT_EQ(acces.ArticleCourant().Texte.Vue(), "Direction");
  EXPECT_EQ(acces.ArticleCourant().Ressource, salle.Valeur);
}

struct CasQuotite {
  const char* nom;
  std::uint32_t version[3];
  std::size_t longueur;
};
void PrintTo(const CasQuotite& c, std::ostream* o) { *o << c.nom; }

class FormesQuotites : public FormesAnciennes, public ::testing::WithParamInterface<CasQuotite> {};

// The teacher's identifier, week i at 4 i; whatever follows offset 211 in
// an older slot is not read.
TEST_P(FormesQuotites, LesSemainesSeLisentAuxMemesPlaces) {
  const CasQuotite& c = GetParam();
  Version(c.version[0], c.version[1], c.version[2]);
  TModuleQuotite& quotites = InstallerModuleQuotite(*planning);
  OctetsV slot(c.longueur, 0xEE);
  EcrirePetitBoutiste<std::int32_t>(slot.data(), Id(prof).Valeur);
  for (int s = 1; s <= 52; ++s) EcrirePetitBoutiste<std::int32_t>(slot.data() + 4 * s, 100 + s);
  Ouvrir(quotites, Fichier(c.longueur, {slot}));
  ASSERT_TRUE(quotites.ChercherQuotiteRessource(prof));
  const TArticleQuotite& a = quotites.ArticleCourant();
  EXPECT_EQ(a.Numero, std::int32_t(c.longueur));
  for (int s = 1; s <= 52; ++s) EXPECT_EQ(a.ValeursHebdomadaires[s - 1], 100 + s) << "week " << s;
}

INSTANTIATE_TEST_SUITE_P(Versions, FormesQuotites,
                         ::testing::Values(CasQuotite{"Avant2_0_108", {2, 0, 107}, 216},
                                           CasQuotite{"Avant4_0_99", {4, 0, 98}, 420},
                                           CasQuotite{"Actuelle", {4, 0, 99}, 212}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A record naming a teacher the base does not hold is not read.
TEST_F(FormesAnciennes, UneQuotiteDUnProfesseurInconnuNEstPasLue) {
  Version(2, 0, 107);
  TModuleQuotite& quotites = InstallerModuleQuotite(*planning);
  OctetsV slot(216, 0);
  EcrirePetitBoutiste<std::int32_t>(slot.data(), 99999);
  std::unique_ptr<TErreur> erreur(Lire(quotites, Fichier(216, {slot})));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(XiNombreArticles(quotites.Table()), 0u);
}

}  // namespace
