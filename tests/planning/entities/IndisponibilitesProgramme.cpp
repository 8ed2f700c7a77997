// The unavailabilities of courses and resources through the program's
// wiring: one executor of the core serves both tables, a child course's
// records go to its father, and what the commands made is in the files
// after a save and a read.
#include <gtest/gtest.h>

#include <cstring>

#include "BaseEntites.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Ressource.h"
#include "support/Octets.h"

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

namespace {

constexpr std::size_t LC = kTailleFormeCours, LD = kTailleFormeDisponibilite;

class IndisponibilitesProgramme : public BaseEntites {};

// A course of identifier 102 read with the base; an unavailable range
// given to it and an undesirable one to the base's first teacher, each by
// its selector; both written in their files in the bytes laid out by hand.
TEST_F(IndisponibilitesProgramme, LExecuteurServantLesDeuxTablesEcritLeursFichiers) {
  OctetsV c(LC, 0);
  c[0] = kCoursSimple;
  c[1] = 3;
  c[2] = c[9] = 0x3E;  // weeks 1 to 5
  c[21] = 1;
  c[23] = 1;
  RelireAvec(".CRS", FichierTable(LC, {c}));
  TModuleRessource& ressources = *ModuleRessource();
  const std::int32_t prof = ressources.Identifiant(ressources.RessourceParDefaut(GR_Professeur)).Valeur;
  ASSERT_NE(prof, 0);
  // Course 102, selector 31, places 3 to 6, weeks 1 and 2, unavailable.
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE, 0,
                    Octets({"66 00 00 00 1F 00 00 00 03 00 00 00 06 00 00 00 06 00 00 00 00 00 00 01"})),
            OctetsV{1});
  OctetsV r(24, 0);
  EcrirePetitBoutiste<std::int32_t>(r.data(), prof);
  r[4] = 30;
  r[8] = 7;
  r[12] = 7;
  r[16] = 0x10;  // week 4
  r[23] = GI_Indesirable;
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE, 0, r), OctetsV{1});
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(outils::LireDisque(Chemin(".ICR")),
            FichierTable(LD, {Octets({"66 00 00 00 01 00 00 00 03 00 00 00 06 00 00 00 06 00 00 00 00 00 00 00"})}));
  OctetsV slot(LD, 0);
  EcrirePetitBoutiste<std::int32_t>(slot.data(), prof);
  slot[8] = slot[12] = 7;
  slot[16] = 0x10;
  EXPECT_EQ(outils::LireDisque(Chemin(".IRS")), FichierTable(LD, {slot}));
  RelireAvec(".ICR", outils::LireDisque(Chemin(".ICR")));
  ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(102)));
  EXPECT_EQ(ModuleDisponibiliteCours()->Plages(ModuleCours()->NumeroCourant(), GI_Indisponible),
            (std::vector<TPlageIndisponibilite>{{3, 6, Semaines::De({1, 2})}}));
}

// The rectangle commands of both tables through the program's wiring:
// whole days of the teacher in weeks 1-2, then one place of day 1 of the
// course for every week.
TEST_F(IndisponibilitesProgramme, LesRectanglesDesDeuxModulesPassentParLeRepartiteur) {
  OctetsV c(LC, 0);
  c[0] = kCoursSimple;
  c[1] = 3;
  c[2] = c[9] = 0x3E;
  c[21] = 1;
  c[23] = 1;
  RelireAvec(".CRS", FichierTable(LC, {c}));
  TModuleRessource& ressources = *ModuleRessource();
  const TNumeroArticle prof = ressources.RessourceParDefaut(GR_Professeur);
  const TGrillePlaces& g = ContextePlanning().Grille;
  OctetsV r = Octets({"01 06 00 00 00 00 00 00"});
  for (std::int32_t v : {0, 1, 0, g.DernierePlaceJour}) {
    OctetsV x(4, 0);
    EcrirePetitBoutiste<std::int32_t>(x.data(), v);
    r.insert(r.end(), x.begin(), x.end());
  }
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, std::uint32_t(ressources.Identifiant(prof).Valeur), r),
            Octets({"01 00"}));
  EXPECT_EQ(ModuleDisponibiliteRessource()->Plages(prof, GI_Indisponible),
            (std::vector<TPlageIndisponibilite>{{0, 2 * g.PlacesParJour - 1, Semaines::De({1, 2})}}));
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, 102,
                    Octets({"00 FE FF FF FF FF FF 1F 01 00 00 00 01 00 00 00 03 00 00 00 03 00 00 00"})),
            Octets({"01 00"}));
  ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(102)));
  EXPECT_EQ(ModuleDisponibiliteCours()->Plages(ModuleCours()->NumeroCourant(), GI_Indesirable),
            (std::vector<TPlageIndisponibilite>{{g.PlacesParJour + 3, g.PlacesParJour + 3, Semaines::Tous()}}));
}

// After a read, the first room and the parts lose the unavailabilities
// they cannot hold; a teacher keeps his.
TEST_F(IndisponibilitesProgramme, ApresLectureLaPremiereSalleEtLesPartiesNOntPasDIndisponibilite) {
  TModuleRessource& ressources = *ModuleRessource();
  auto forme = [&](std::uint8_t genre) {
    OctetsV f(LD, 0);
    EcrirePetitBoutiste<std::int32_t>(f.data(), ressources.Identifiant(ressources.RessourceParDefaut(genre)).Valeur);
    f[4] = GI_Indisponible;
    f[8] = 1;
    f[12] = 2;
    f[16] = 0x06;
    return f;
  };
  const OctetsV prof = forme(GR_Professeur), salle = forme(GR_Salle), partie = forme(GR_PartieNommee);
  ASSERT_NE(ressources.RessourceParDefaut(GR_PartieNommee).Valeur, 0u);
  RelireAvec(".IRS", FichierTable(LD, {salle, prof, partie}));
  ASSERT_TRUE(EnregistrerLaBase());
  // The file ends at its last record.
  EXPECT_EQ(outils::LireDisque(Chemin(".IRS")), FichierTable(LD, {OctetsV(LD, 0xFF), prof}));
}

}  // namespace
