// The whole course record through the program's wiring: a course slot with
// every stored field set, naming a subject, weightings, a typology and a
// site of the base and a memo, read with the base and saved again, comes
// out byte for byte; a memo stored as text in an older slot becomes a memo.
// A deleted site or typology moves its courses to the default one.
#include <gtest/gtest.h>

#include <cstring>

#include "BaseEntites.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Ressource.h"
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
  // The first memo of a new base.
  const std::uint32_t memo = 1;
  TModulePonderation& ponderations = *ModulePonderation();
  const std::int32_t ponderation = ponderations.Identifiant(ponderations.NumeroParDefaut()).Valeur;
  TModuleTypologieCours& typologies = *ModuleTypologieCours();
  ASSERT_TRUE(typologies.AllerAParDefaut());
  const std::int32_t typologie = typologies.IdentifiantCourant().Valeur;
  TSites& sites = *InstanceSites();
  const std::int32_t site = sites.IdentSite(sites.SiteParDefaut(1)).Valeur;
  ASSERT_NE(matiere, 0);
  ASSERT_NE(ponderation, 0);
  const std::int32_t regroupement = IdentifiantCree(Requete(CM_CREER_REGROUPEMENT_COURS, 0, essai_pays::Chaine("G1")));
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
  mot(47, regroupement);
  mot(51, 0x12345678);
  mot(64, 0x01020304);
  f[69] = 1;
  f[70] = 3, f[71] = 'A', f[72] = 'D', f[73] = 'M';
  mot(74, std::int32_t(memo));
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
  EXPECT_EQ(ModuleMemoCours()->IdentifiantMemo(c.Memo), memo);
  EXPECT_EQ(c.Effectif, 25);
  EXPECT_EQ(ModuleRegroupementCours()->Identifiant(TNumeroArticle(std::uint32_t(c.Regroupement))).Valeur, regroupement);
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

// The load's own changes of courses (the placement re-check) leave the
// stamps as they were, and stamping is back on once the base is read.
TEST_F(CoursProgramme, LaLectureNeMarquePasLesCoursQuElleChangeEtRendLeMarquage) {
  OctetsV f(LC, 0);
  f[1] = kEtatAPoser;
  f[82] = 3, f[83] = 'A', f[84] = 'U', f[85] = 'T';
  TModuleCours& cours = *ModuleCours();
  bool suspendu = false;
  cours.ReverifierPlacementCours = [&cours, &suspendu] {
    suspendu = cours.MarquageSuspendu();
    if (cours.AllerA(TIdentifiant(std::int32_t(LC)))) cours.MarquerCoursCourant();
  };
  ContexteRequete().CodeUtilisateurCourant.Affecter("SRV");
  RelireAvec(".CRS", FichierTable(LC, {f}));
  ContexteRequete().CodeUtilisateurCourant.Affecter("");
  cours.ReverifierPlacementCours = nullptr;
  EXPECT_TRUE(suspendu);
  EXPECT_FALSE(cours.MarquageSuspendu());
  ASSERT_TRUE(cours.AllerA(TIdentifiant(std::int32_t(LC))));
  EXPECT_EQ(cours.ArticleCourant().UtilisateurModification.Vue(), "AUT");
}

// A slot of the current layout: a course to place on that site (its
// identifier) and typology (its identifier; 0: the default).
OctetsV SlotCours(std::int32_t site, std::int32_t typologie) {
  OctetsV f(LC, 0);
  f[1] = kEtatAPoser;
  std::memcpy(f.data() + 2, Semaines::De({1, 2}).Octets, 7);
  std::memcpy(f.data() + 9, Semaines::De({1, 2}).Octets, 7);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 39, typologie);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 98, site);
  return f;
}

// The site held by a room and two courses, deleted by a requester holding
// the sites' right alone: the deletion completes, the room and the courses
// on it go to the default site, each course's change stamped and broadcast,
// the course on another site untouched; the same after a save and a read.
TEST_F(CoursProgramme, UnSiteSupprimeParLeSeulDroitDesSitesEmporteSesSallesEtSesCours) {
  TSites& sites = *InstanceSites();
  TModuleSite& tableSites = sites.ModuleSites();
  const std::int32_t nord = IdentifiantCree(Requete(CM_CREER_SITE, 0, Cat({Fixe("Nord", 30), OctetsV{0}, Entier(0xFF)})));
  const TNumeroArticle numeroNord = tableSites.Numero(TIdentifiant(nord));
  const std::int32_t serieNord = std::int32_t(sites.IdentSite(numeroNord).Valeur);
  const TNumeroArticle parDefaut = sites.SiteParDefaut(1);
  const std::int32_t serieDefaut = std::int32_t(sites.IdentSite(parDefaut).Valeur);
  ASSERT_NE(numeroNord, parDefaut);
  TModuleRessource& ressources = *ModuleRessource();
  const TNumeroArticle salle = ressources.CreerRessource(GR_Salle, "S1", "S1", "");
  ASSERT_TRUE(ressources.AllerARessource(salle) && ressources.ModifierSiteRessourceCourante(numeroNord));
  RelireAvec(".CRS", FichierTable(LC, {SlotCours(serieNord, 0), SlotCours(serieDefaut, 0), SlotCours(serieNord, 0)}));
  TModuleCours& cours = *ModuleCours();
  auto site = [&cours](std::int32_t numero) {
    EXPECT_TRUE(cours.AllerA(TIdentifiant(numero)));
    return cours.ArticleCourant().Site;
  };
  const std::int32_t c1 = std::int32_t(LC), c2 = 2 * c1, c3 = 3 * c1;
  ASSERT_EQ(site(c1), std::int32_t(tableSites.Numero(TIdentifiant(nord)).Valeur));

  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierSalles});
  // As the sessions set it for a client's request.
  ContexteRequete().CodeUtilisateurCourant.Affecter("MOD");
  EXPECT_EQ(Requete(CM_SUPPRIMER_SITE, std::uint32_t(nord)), OctetsV{1});
  ContexteRequete().CodeUtilisateurCourant.Affecter("");
  const TNumeroArticle defautApres = sites.SiteParDefaut(1);
  EXPECT_EQ(tableSites.Numero(TIdentifiant(nord)).Valeur, 0u) << "the site went";
  for (std::int32_t c : {c1, c2, c3}) EXPECT_EQ(site(c), std::int32_t(defautApres.Valeur)) << c;
  ASSERT_TRUE(cours.AllerA(TIdentifiant(c1)));
  EXPECT_EQ(cours.ArticleCourant().UtilisateurModification.Vue(), "MOD");
  EXPECT_EQ(std::uint32_t(cours.ArticleCourant().CommandeModification), CM_SUPPRIMER_SITE);
  EXPECT_EQ(Diffusions(Table(kGenreTableCours)), (std::vector<std::uint8_t>{1, 1}));
  ASSERT_TRUE(ressources.AllerARessource(salle));
  EXPECT_EQ(ressources.ArticleCourant().Site, sites.SiteParDefaut(2).Valeur);

  EnregistrerEtRelire();
  const std::int32_t serie = std::int32_t(sites.IdentSite(sites.SiteParDefaut(1)).Valeur);
  const OctetsV crs = Fichier(".CRS");
  ASSERT_EQ(crs.size(), 4 * LC);
  for (std::size_t slot = 1; slot <= 3; ++slot)
    EXPECT_EQ(LirePetitBoutiste<std::int32_t>(crs.data() + slot * LC + 98), serie) << slot;
  for (std::int32_t c : {c1, c2, c3}) EXPECT_EQ(site(c), std::int32_t(sites.SiteParDefaut(1).Valeur)) << c;
}

// A deleted typology: its courses take the "Cours" typology, the others
// keep theirs, in memory and after a save and a read.
TEST_F(CoursProgramme, UneTypologieSupprimeeDonneLaTypologieCoursASesCours) {
  TModuleTypologieCours& typologies = *ModuleTypologieCours();
  ASSERT_TRUE(typologies.CreerTypologieCours("Atelier", 0));
  const std::int32_t atelier = typologies.IdentifiantCourant().Valeur;
  ASSERT_TRUE(typologies.AllerAParDefaut());
  const std::int32_t parDefaut = typologies.IdentifiantCourant().Valeur;
  const std::int32_t serie = std::int32_t(InstanceSites()->IdentSite(InstanceSites()->SiteParDefaut(1)).Valeur);
  RelireAvec(".CRS", FichierTable(LC, {SlotCours(serie, atelier), SlotCours(serie, parDefaut)}));
  TModuleCours& cours = *ModuleCours();
  const std::int32_t c1 = std::int32_t(LC), c2 = 2 * c1;

  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TYPOLOGIE_COURS, std::uint32_t(atelier)), OctetsV{1});
  // The record number of the typology named "Cours".
  auto typologieCours = [&typologies] {
    std::int32_t numero = 0;
    typologies.Parcourir([&] {
      if (typologies.ArticleCourant().Nom.Vue() == "Cours") numero = std::int32_t(typologies.NumeroCourant().Valeur);
      return numero != 0;
    });
    return numero;
  };
  const std::int32_t nomCours = typologieCours();
  ASSERT_NE(nomCours, 0);
  auto typologie = [&cours](std::int32_t numero) {
    EXPECT_TRUE(cours.AllerA(TIdentifiant(numero)));
    return cours.ArticleCourant().Typologie;
  };
  EXPECT_EQ(typologie(c1), nomCours);
  EXPECT_EQ(typologie(c2), std::int32_t(typologies.Numero(TIdentifiant(parDefaut)).Valeur));
  EXPECT_EQ(Diffusions(Table(kGenreTableCours)), (std::vector<std::uint8_t>{1}));

  EnregistrerEtRelire();
  const std::int32_t identifiantCours =
      typologies.Identifiant(TNumeroArticle(std::uint32_t(typologieCours()))).Valeur;
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(Fichier(".CRS").data() + LC + 39), identifiantCours);
  EXPECT_EQ(typologie(c1), typologieCours());
  EXPECT_FALSE(application.BaseModifiee());
}

}  // namespace
