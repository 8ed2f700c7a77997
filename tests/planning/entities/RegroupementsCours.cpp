// The course groupings (module 0x18) and the old partition relations
// (module 0x15) through the program's wiring: names, deletions that detach
// the courses, the file bytes, and the links of an older base turned into
// the resources' partition field.
#include <gtest/gtest.h>

#include "OutilsCommandesCours.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/entities/RelationPartition.h"
#include "planning/tables/Partition.h"

using namespace essai_commandes_cours;

namespace {

// Fixture for the grouping tests: groupings are created through the dispatcher as a client would
// do it, and counted directly in the module's table.
class Regroupements : public BaseCours {
 protected:
  // A success is exactly five bytes, a 1 and then the new Numero in little-endian; every other
  // answer gives 0, so callers test for 0 to see a refusal.
  std::int32_t Creer(std::string_view nom) {
    const OctetsV r = Requete(CM_CREER_REGROUPEMENT_COURS, 0, essai_pays::Chaine(nom));
    return r.size() == 5 && r[0] == 1 ? LirePetitBoutiste<std::int32_t>(r.data() + 1) : 0;
  }
  std::size_t Nombre() { return XiNombreArticles(ModuleRegroupementCours()->Table()); }
};

TEST_F(Regroupements, LesNomsSontUniquesSansLaCasseEtSEcriventSurNeufOctets) {
  Preparer();
  ASSERT_NE(Creer("a1"), 0);
  // Differs from "a1" by case alone, so it counts as a duplicate.
  EXPECT_EQ(Creer("A1"), 0);
  // Cut to eight characters.
  ASSERT_NE(Creer("123456789"), 0);
  ASSERT_TRUE(EnregistrerLaBase());
  // Slot 0 is nine unused bytes, then each name takes nine. The refused "A1" leaves no slot, so
  // the file is 27 bytes long.
  EXPECT_EQ(Fichier(".RGC"), Cat({OctetsV(9, 0xFF), Fixe("a1", 8), Fixe("12345678", 8)}));
  // "a1" is not a number and is passed over; the other name counts as it was stored, cut to
  // 12345678.
  EXPECT_EQ(ModuleRegroupementCours()->PlusGrandNomNumeriqueRegroupement(), 12345678);
}

TEST_F(Regroupements, LePlusGrandNomNumeriqueIgnoreLesNomsNonNumeriques) {
  Preparer();
  // Compared as numbers, 12 beats 3, though "3" would come last as text; "B" is skipped.
  for (const char* nom : {"3", "B", "12"}) ASSERT_NE(Creer(nom), 0);
  EXPECT_EQ(ModuleRegroupementCours()->PlusGrandNomNumeriqueRegroupement(), 12);
}

TEST_F(Regroupements, RenommerASonPropreNomRepondUnEtNeDiffuseRien) {
  Preparer();
  const std::int32_t g = Creer("G1");
  serveur.modifications.clear();
  // A grouping's own name is not a duplicate of itself: the answer is a success, but with no
  // change there is nothing to broadcast.
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_REGROUPEMENT_COURS, std::uint32_t(g), essai_pays::Chaine("G1")), OctetsV{1});
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_REGROUPEMENT_COURS, std::uint32_t(g), essai_pays::Chaine("G2")), OctetsV{1});
  // One entry only, from the renaming to "G2"; the deletion test below expects 2 for a removed
  // grouping.
  EXPECT_EQ(Diffusions(Table(kGenreTableRegroupementCours)), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_REGROUPEMENT_COURS, 9999, essai_pays::Chaine("G3")), OctetsV{0});
}

TEST_F(Regroupements, SupprimerUnRegroupementDeTroisCoursLesDetacheEtLeSupprimeUneFois) {
  Preparer();
  const std::int32_t g = Creer("G1");
  ASSERT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_LISTE_COURS, std::uint32_t(g), Liste({SEUL, POSE, NU}))[0], 1);
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_REGROUPEMENT_COURS, std::uint32_t(g)), OctetsV{1});
  EXPECT_EQ(Nombre(), 0u);
  // A single deletion is broadcast even though three courses had to be detached first.
  EXPECT_EQ(Diffusions(Table(kGenreTableRegroupementCours)), (std::vector<std::uint8_t>{2}));
  for (std::int32_t id : {SEUL, POSE, NU}) {
    TArticleCours c{};
    ASSERT_TRUE(Lire(id, c));
    EXPECT_EQ(c.Regroupement, 0) << id;
  }
}

TEST_F(Regroupements, UnCoursVerrouilleContreLeDemandeurEmpecheLaSuppression) {
  Preparer();
  const std::int32_t g = Creer("G1");
  ASSERT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_LISTE_COURS, std::uint32_t(g), Liste({SEUL, POSE}))[0], 1);
  // Must come before the switch to MOD below, who is neither the owner nor on an access list and
  // so could not set this up.
  ASSERT_EQ(Requete(CM_MODIFIER_DROITS_ACCES_COURS, SEUL, OctetsV{1, 3, 'O', 'W', 'N'}), OctetsV{1});
  requerants.code = "MOD";
  ContexteRequete().CodeUtilisateurCourant = std::string_view("MOD");
  EXPECT_EQ(Requete(CM_SUPPRIMER_REGROUPEMENT_COURS, std::uint32_t(g)), OctetsV{0});
  EXPECT_EQ(Nombre(), 1u);
  // 510 is open to MOD, so finding it still attached shows that one locked course stops the whole
  // deletion, not just its own detaching.
  TArticleCours c{};
  ASSERT_TRUE(Lire(POSE, c));
  EXPECT_NE(c.Regroupement, 0) << "nothing detached";
}

TEST_F(Regroupements, LeRegroupementDUnCoursResteApresRelecture) {
  Preparer();
  // Takes the first place, so that G1 is not simply the first grouping in the table.
  Creer("X");
  const std::int32_t g = Creer("G1");
  ASSERT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_COURS, SEUL, Entier(g)), OctetsV{1});
  EnregistrerEtRelire();
  TArticleCours c{};
  ASSERT_TRUE(Lire(SEUL, c));
  // In memory the course holds the grouping's record number, which has to be turned into its
  // Numero before comparing.
  EXPECT_EQ(ModuleRegroupementCours()->Identifiant(TNumeroArticle(std::uint32_t(c.Regroupement))).Valeur, g);
  // A course's Numero is also the byte offset of its record in the file: for 408 the grouping is
  // read at 408 + 47 = 455, and there it is the Numero itself.
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(Fichier(".CRS").data() + SEUL + 47), g);
}

TEST_F(Regroupements, LesLiensDePartitionDevienentLeChampPartitionDesRessources) {
  Preparer();
  TModulePartition& partitions = *ModulePartition();
  const TNumeroArticle partition = partitions.CreerPartition("Langues", classe);
  ASSERT_NE(partition.Valeur, 0u);
  TArticlePartition p{};
  ASSERT_TRUE(XiLireArticle(partitions.Table(), partition.Valeur, &p));
  const TNumeroArticle partie = ModuleRessource()->CreerRessource(GR_Groupe, "ANG", "Anglais", "");
  // A served base has no file for these links: a link made by a command is refused.
  EXPECT_EQ(Requete(CM_CREER_RELATION_PARTITION, 0,
                    Cat({Entier(partitions.Identifiant(partition).Valeur), Entier(ModuleRessource()->Identifiant(partie).Valeur)})),
            OctetsV{0});
  // As an older base's file gives them.
  TModuleRelationPartition& liens = *ModuleRelationPartition();
  // The table pointer gives access to the current record: it is emptied, filled in place, then
  // inserted.
  liens.ViderArticle();
  auto& a = *reinterpret_cast<TArticleRelationPartition*>(liens.Table());
  // The link holds record numbers, unlike the request above, which sends identifiers.
  a.Partition = partition.Valeur;
  a.Ressource = partie.Valeur;
  ASSERT_TRUE(XiInserer(liens.Table()));
  liens.ConvertirRelationsPartition();
  // The conversion uses up the links: none stays in the table once the resource carries its
  // partition.
  EXPECT_EQ(XiNombreArticles(liens.Table()), 0u);
  ASSERT_TRUE(ModuleRessource()->AllerARessource(partie));
  // The resource receives the partition's own IdentifiantPartition, read earlier into p, not the
  // record number the link held.
  EXPECT_EQ(ModuleRessource()->ArticleCourant().Partition, p.IdentifiantPartition);
}

}  // namespace
