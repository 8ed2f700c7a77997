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

}  // namespace
