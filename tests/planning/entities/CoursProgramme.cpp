// The whole course record through the program's wiring: a course slot with
// every stored field set, naming a subject, weightings, a typology and a
// site of the base and a memo, read with the base and saved again, comes
// out byte for byte; a memo stored as text in an older slot becomes a memo.
#include <gtest/gtest.h>

#include <cstring>

#include "BaseEntites.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

namespace {

constexpr std::size_t LC = kTailleFormeCours;

class CoursProgramme : public BaseEntites {};

TEST_F(CoursProgramme, UnCoursEntierSeLitEtSEnregistreAuxMemesOctets) {
  const std::int32_t matiere = CreerMatiere("MA", "Maths");
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("note")), OctetsV{1});
  TModulePonderation& ponderations = *ModulePonderation();
  const std::int32_t ponderation = ponderations.Identifiant(ponderations.NumeroParDefaut()).Valeur;
  TModuleTypologieCours& typologies = *ModuleTypologieCours();
  ASSERT_TRUE(typologies.AllerAParDefaut());
  const std::int32_t typologie = typologies.IdentifiantCourant().Valeur;
  TSites& sites = *InstanceSites();
  const std::int32_t site = sites.IdentSite(sites.SiteParDefaut(1)).Valeur;
  ASSERT_NE(matiere, 0);
  ASSERT_NE(ponderation, 0);
  ASSERT_NE(typologie, 0);

  // Offsets as the current layout places them.
  OctetsV f(LC, 0);
  auto mot = [&](std::size_t d, std::int32_t v) { EcrirePetitBoutiste<std::int32_t>(f.data() + d, v); };
  auto court = [&](std::size_t d, std::int32_t v) { EcrirePetitBoutiste<std::uint16_t>(f.data() + d, std::uint16_t(v)); };
  f[0] = kCoursFils;
  f[1] = kEtatPose;
  const Semaines domaine = Semaines::De({1, 2, 3, 4, 6}), potentiel = Semaines::De({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  std::memcpy(f.data() + 2, domaine.Octets, 7);
  std::memcpy(f.data() + 9, potentiel.Octets, 7);
  f[16] = 1;
  f[17] = 4;
  f[18] = 2;
  court(19, 14);
  court(21, 4);
  court(23, 5);
  mot(27, matiere);
  mot(31, ponderation);
  mot(35, ponderation);
  mot(39, typologie);
  mot(47, 777);
  mot(51, 0x12345678);
  mot(64, 0x01020304);
  f[69] = 1;
  f[70] = 3, f[71] = 'A', f[72] = 'D', f[73] = 'M';
  mot(74, 1);
  mot(78, 25);
  f[82] = 3, f[83] = 'M', f[84] = 'O', f[85] = 'D';
  const double date = 46000.5;
  std::memcpy(f.data() + 86, &date, 8);
  mot(94, std::int32_t(0x80190205));
  mot(98, site);
  const OctetsV fichier = FichierTable(LC, {f});

  RelireAvec(".CRS", fichier);
  EXPECT_FALSE(application.BaseModifiee()) << "every reference found";
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(std::int32_t(LC))));
  const TArticleCours& c = cours.ArticleCourant();
  EXPECT_EQ(ModuleMatiere()->NumeroMatiere(TNumeroArticle(std::uint32_t(c.Matiere))), matiere);
  EXPECT_NE(c.Memo, 0);
  EXPECT_EQ(ModuleMemoCours()->IdentifiantMemo(c.Memo), 1u);
  EXPECT_EQ(c.Effectif, 25);
  EXPECT_EQ(c.Regroupement, 777);
  EXPECT_EQ(sites.IdentSite(TNumeroArticle(std::uint32_t(c.Site))).Valeur, site);
  EXPECT_EQ(c.UtilisateurModification.Vue(), "MOD");
  EXPECT_DOUBLE_EQ(c.DateModification, date);
  EXPECT_EQ(c.Place, 14);
  EXPECT_EQ(c.PlaceReference, 14);

  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".CRS"), fichier);
  // And once more through a whole read.
  EnregistrerEtRelire();
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".CRS"), fichier);
}

TEST_F(CoursProgramme, UneReferencePerdueLitLeDefautEtMarqueLaBase) {
  OctetsV f(LC, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 27, 99999);  // no such subject
  f[1] = kEtatAPoser;
  RelireAvec(".CRS", FichierTable(LC, {f}));
  EXPECT_TRUE(application.BaseModifiee());
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(std::int32_t(LC))));
  EXPECT_EQ(cours.ArticleCourant().Matiere, 1);
  // A typology of 0 is the default one.
  ASSERT_TRUE(ModuleTypologieCours()->NumeroParDefaut().Valeur != 0);
  EXPECT_EQ(cours.ArticleCourant().Typologie, std::int32_t(ModuleTypologieCours()->NumeroParDefaut().Valeur));
  EXPECT_EQ(cours.ArticleCourant().Site, std::int32_t(InstanceSites()->SiteParDefaut(1).Valeur));
}

}  // namespace
