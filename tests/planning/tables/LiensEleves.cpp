// The students and the links between parts together, every table real: a
// class with two partitions, a group of the parts of one of them, another
// class with a part, and students. Head counts after every membership that
// comes or goes, links made, made mandatory, made optional and deleted by
// the students the parts share, through the dispatcher, with the files and
// the broadcasts; the recount of the classes whatever the order the tables
// came in; the relations between parts of an older base turned into links.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "kernel/objects/Modules.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "support/Octets.h"

using namespace essai_ressources;
using essai_pays::Concat;
using essai_tables::Fichier;
using essai_tables::Libre;

namespace {

constexpr std::size_t LE = kTailleFormeEleve;
constexpr std::size_t LRE = kTailleFormeRelationRessourceEleve;
constexpr std::size_t LL = kTailleFormeLienPartie;
constexpr std::size_t LRR = kTailleFormeRelationRessource;

// Resources: class 6A (record 1, identifier 560); its partition "Langues"
// (serial 1) holds A1 (2: 1120) and A2 (3: 1680), its partition "Options"
// (serial 2) holds B1 (4: 2240); group G (5: 2800) holds A1 and A2; class 6B
// (6: 3360) whose partition (serial 3) holds X1 (7: 3920). Students: Ana
// (1: 536), Luc (2: 1072), Zoe (3: 1608).
constexpr std::int32_t k6A = 560, kA1 = 1120, kA2 = 1680, kB1 = 2240, kG = 2800, k6B = 3360, kX1 = 3920;
constexpr std::int32_t kAna = 536, kLuc = 1072, kZoe = 1608;
constexpr std::uint32_t n6A = 1, nA1 = 2, nA2 = 3, nB1 = 4, nG = 5, n6B = 6, nX1 = 7;

// A student: serial at 0, name at 85, first name at 137, published at 513.
OctetsV FormeEleve(std::int32_t serie, std::string_view nom, std::string_view prenom) {
  OctetsV f(LE, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), serie);
  f[85] = std::uint8_t(nom.size());
  std::memcpy(f.data() + 86, nom.data(), nom.size());
  f[137] = std::uint8_t(prenom.size());
  std::memcpy(f.data() + 138, prenom.data(), prenom.size());
  f[513] = 1;
  return f;
}

// Each resource's never-reused number is its record number.
std::uint32_t Web(std::string_view code) {
  const std::string_view codes[] = {"6A", "A1", "A2", "B1", "G", "6B", "X1"};
  for (std::uint32_t i = 0; i < 7; ++i)
    if (codes[i] == code) return i + 1;
  return 0;
}
OctetsV Classe(std::string_view code, std::int32_t effectif, bool selonEleves) {
  OctetsV f = FormeRessource({GR_Classe, code, code, {}, 0, effectif, 0, Web(code)});
  f[192] = selonEleves ? 1 : 0;
  return f;
}
OctetsV Partie(std::string_view code, std::int32_t partition, std::int32_t effectif = 0) {
  return FormeRessource({GR_PartieNommee, code, code, {}, partition, effectif, 0, Web(code)});
}
OctetsV Groupe(std::int32_t effectif = 0) {
  return FormeRessource({GR_Groupe, "G", "Groupe", {}, 0, effectif, 0, Web("G")});
}

// A membership's 12 bytes: genre, 3 reserved bytes, the resource, the student.
OctetsV Appartenance(std::uint8_t genre, std::int32_t ressource, std::int32_t eleve) {
  OctetsV f(LRE, 0);
  f[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, ressource);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 8, eleve);
  return f;
}
// A link's 12 bytes: the two identifiers, the flag, three reserved bytes.
OctetsV Lien(std::int32_t a, std::int32_t b, std::uint8_t obligatoire) {
  OctetsV f(LL, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), a);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, b);
  f[8] = obligatoire;
  return f;
}
// A relation between resources as a base of 3.1.99 and above holds it.
OctetsV RelationEntre(std::int32_t premiere, std::int32_t seconde, std::int32_t type) {
  OctetsV f(LRR, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), premiere);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, seconde);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 8, type);
  return f;
}

OctetsV Entiers(std::initializer_list<std::int32_t> valeurs) {
  OctetsV o;
  for (std::int32_t v : valeurs) {
    o.resize(o.size() + 4);
    EcrirePetitBoutiste<std::int32_t>(o.data() + o.size() - 4, v);
  }
  return o;
}
OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entiers({std::int32_t(ids.size())});
  for (std::int32_t id : ids) o = Concat(o, Entiers({id}));
  return o;
}

// The tables that join the students and the links, in the order given.
enum class Table { Relations, Liens, Eleves };

class LiensEleves : public BaseRessources {
 protected:
  // Sections: students, resources, partitions, then the three tables in
  // the order given.
  void Remplir(bool selonEleves,
               std::vector<Table> ordre = {Table::Relations, Table::Liens, Table::Eleves}) {
    planning->Parametres.GestionParEleves = true;
    eleves = &InstallerModuleEleve(*planning);
    Ouvrir(*eleves, Fichier(LE, {FormeEleve(1, "Durand", "Ana"), FormeEleve(2, "Martin", "Luc"),
                                 FormeEleve(3, "Petit", "Zoe")}));
    OuvrirRessources(false, Fichier(LR, {Classe("6A", 0, selonEleves), Partie("A1", 1), Partie("A2", 1),
                                         Partie("B1", 2), Groupe(), Classe("6B", 0, false), Partie("X1", 3)}));
    partitions = &InstallerModulePartition(*planning);
    Ouvrir(*partitions, Fichier(kTailleFormePartition, {}));
    EXPECT_NE(partitions->CreerPartition("Langues", TNumeroArticle(n6A)).Valeur, 0u);
    EXPECT_NE(partitions->CreerPartition("Options", TNumeroArticle(n6A)).Valeur, 0u);
    EXPECT_NE(partitions->CreerPartition("Groupes", TNumeroArticle(n6B)).Valeur, 0u);
    for (Table t : ordre) switch (t) {
        case Table::Relations:
          entre = &InstallerModuleRelationRessource(*planning);
          Ouvrir(*entre, Libre(LRR));
          break;
        case Table::Liens:
          liens = &InstallerModuleLiensPartie(*planning);
          Ouvrir(*liens, Libre(LL));
          break;
        case Table::Eleves:
          appartenances = &InstallerModuleRelationRessourceEleve(*planning);
          Ouvrir(*appartenances, Libre(LRE));
          break;
      }
    if (entre) {
      EXPECT_NE(entre->CreerRelationRessource(TNumeroArticle(nG), TNumeroArticle(nA1)).Valeur, 0u);
      EXPECT_NE(entre->CreerRelationRessource(TNumeroArticle(nG), TNumeroArticle(nA2)).Valeur, 0u);
    }
    serveur.modifications.clear();
    serveur.reponses.clear();
  }

  OctetsV Ajouter(std::int32_t ressource, std::initializer_list<std::int32_t> lesEleves) {
    return Requete(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, 0,
                   Concat(Entiers({ressource, 0}), Liste(lesEleves)));
  }
  OctetsV Retirer(std::int32_t relation, std::uint8_t mode) {
    return Requete(CM_SUPPRIMER_RELATIONRESSOURCEELEVE, std::uint32_t(relation), OctetsV{0, mode});
  }
  OctetsV SelonEleves(std::uint8_t valeur, std::initializer_list<std::int32_t> lesRessources) {
    return Requete(CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS, 0, Concat(OctetsV{valeur}, Liste(lesRessources)));
  }
  std::int32_t Effectif(std::uint32_t numero) {
    TPositionSauvee garde(ressources->Table());
    EXPECT_TRUE(ressources->AllerARessource(TNumeroArticle(numero)));
    return ressources->ArticleCourant().EffectifCalcule;
  }
  // 6A, A1, A2, B1, G.
  std::array<std::int32_t, 5> Effectifs() {
    return {Effectif(n6A), Effectif(nA1), Effectif(nA2), Effectif(nB1), Effectif(nG)};
  }
  std::uint8_t Obligatoire(std::uint32_t a, std::uint32_t b) {
    std::uint8_t obligatoire = 0xFF;
    EXPECT_TRUE(liens->TrouverLien(TNumeroArticle(a), TNumeroArticle(b), obligatoire)) << a << "-" << b;
    return obligatoire;
  }
  // A broadcast change of the table of that kind: change, table, identifier, bytes.
  OctetsV Diffusion(std::uint8_t genre, std::uint8_t table, std::int32_t identifiant, const OctetsV& octets) {
    OctetsV d = essai_pays::Diffusion(genre, identifiant, octets);
    d[1] = std::uint8_t(planning->NumerosTablesXi[table]);
    return d;
  }

  TModuleEleve* eleves = nullptr;
  TModulePartition* partitions = nullptr;
  TModuleRelationRessource* entre = nullptr;
  TModuleLiensPartie* liens = nullptr;
  TModuleRelationRessourceEleve* appartenances = nullptr;
};

using Effectifs5 = std::array<std::int32_t, 5>;

// A student in two parts of two partitions of a class whose links follow
// its students links them, mandatory, both records told; out of one part,
// the link becomes optional; back in, mandatory again; out of the class, out
// of both parts found through their partitions, and the mandatory link goes
// with the last student they shared. Two parts of one group refuse a
// student they would share.
TEST_F(LiensEleves, LesElevesPartagesFontEtDefontLesLiensEtLesEffectifs) {
  Remplir(true);
  EXPECT_EQ(Ajouter(k6A, {kAna, kLuc}), Octets({"01 02 00 00 00 18 02 00 00 30 04 00 00"}));
  EXPECT_EQ(Ajouter(kA1, {kAna}), Octets({"01 01 00 00 00 18 02 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs5{2, 1, 0, 0, 1}));
  EXPECT_EQ(Disque(*liens), Libre(LL)) << "a class is not linked with its own parts";
  serveur.modifications.clear();

  // Ana in B1 too: A1 and B1 share her.
  EXPECT_EQ(Ajouter(kB1, {kAna}), Octets({"01 01 00 00 00 18 02 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs5{2, 1, 0, 1, 1}));
  const OctetsV b1a1 = Lien(kB1, kA1, 1), a1b1 = Lien(kA1, kB1, 1);
  EXPECT_EQ(Disque(*liens), Fichier(LL, {b1a1, a1b1}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(0, GT_RelationsRessourceEleve, 48, Appartenance(GR_PartieNommee, kB1, kAna)),
                                  Diffusion(1, GT_Ressources, kB1, Partie("B1", 2, 1)),
                                  Diffusion(0, GT_LiensParties, 12, b1a1), Diffusion(0, GT_LiensParties, 24, a1b1)}));

  // A2 and A1 are in one group: Ana cannot be in both.
  serveur.modifications.clear();
  EXPECT_EQ(Ajouter(kA2, {kAna}), Octets({"00 01 00 00 00 18 02 00 00"}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Effectifs(), (Effectifs5{2, 1, 0, 1, 1}));

  // Ana out of A1, mode 0: nobody else in common, the link becomes optional.
  EXPECT_EQ(Retirer(36, 0), Octets({"01"}));
  EXPECT_EQ(Effectifs(), (Effectifs5{2, 0, 0, 1, 0}));
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Lien(kB1, kA1, 0), Lien(kA1, kB1, 0)}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(1, GT_LiensParties, 24, Lien(kA1, kB1, 0)),
                                  Diffusion(1, GT_LiensParties, 12, Lien(kB1, kA1, 0)),
                                  Diffusion(1, GT_Ressources, kA1, Partie("A1", 1, 0)),
                                  Diffusion(1, GT_Ressources, kG, Groupe(0)),
                                  Diffusion(2, GT_RelationsRessourceEleve, 36, Libre(LRE))}));

  // Back in A1: shared again, the optional link is made mandatory.
  EXPECT_EQ(Ajouter(kA1, {kAna})[0], 1);
  EXPECT_EQ(Disque(*liens), Fichier(LL, {b1a1, a1b1}));
  EXPECT_EQ(Effectifs(), (Effectifs5{2, 1, 0, 1, 1}));

  // Out of 6A, mode 1: out of A1 and B1, and the mandatory link goes, forced.
  EXPECT_EQ(Retirer(12, 1), Octets({"01"}));
  EXPECT_EQ(Effectifs(), (Effectifs5{1, 0, 0, 0, 0}));
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Libre(LL), Libre(LL)}));
  EXPECT_TRUE(liens->Liees(TNumeroArticle(nA1)).empty());
  const OctetsV disque = Disque(*appartenances);
  EXPECT_EQ(disque.size(), 5 * LRE) << "slot 0 and the four used";
  EXPECT_EQ(OctetsV(disque.begin() + 2 * LRE, disque.begin() + 3 * LRE), Appartenance(GR_Classe, k6A, kLuc));
  EXPECT_EQ(XiNombreArticles(appartenances->Table()), 1u);
}

// Two students kept apart (Luc in A2 and B1, Zoe in 6A and 6B, A1 and X1)
// while 6A's links do not follow them; then the class's flag, the
// other-classes parameter and the command that makes optional links
// mandatory decide, each through the dispatcher.
TEST_F(LiensEleves, LeDrapeauDeLaClasseEtLesAutresClassesRendentLesLiensObligatoires) {
  Remplir(false);
  ASSERT_EQ(Ajouter(k6A, {kLuc, kZoe})[0], 1);
  ASSERT_EQ(Ajouter(k6B, {kZoe})[0], 1);
  ASSERT_EQ(Ajouter(kA2, {kLuc})[0], 1);
  ASSERT_EQ(Ajouter(kB1, {kLuc})[0], 1);
  ASSERT_EQ(Ajouter(kA1, {kZoe})[0], 1);
  ASSERT_EQ(Ajouter(kX1, {kZoe})[0], 1);
  EXPECT_EQ(Disque(*liens), Libre(LL)) << "neither the class's links nor other classes follow the students";
  for (auto [a, b] : {std::pair{kA2, kB1}, {k6A, k6B}, {kA1, kX1}, {kA2, kX1}})
    ASSERT_EQ(Requete(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Entiers({a, b, 0})), Octets({"01"}));
  serveur.modifications.clear();

  // Without the right on classes, nothing.
  std::vector<std::size_t> droits = TousLesDroits();
  std::erase(droits, std::size_t(DF_ModifierDiplomes));
  Droits(droits);
  EXPECT_EQ(SelonEleves(1, {k6A}), Octets({"00"}));
  EXPECT_TRUE(serveur.modifications.empty());
  Droits(TousLesDroits());

  // The flag set: the class's record, then its shared-student link.
  EXPECT_EQ(SelonEleves(1, {k6A, kX1}), Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Obligatoire(nA2, nB1), 1);
  EXPECT_EQ(Obligatoire(n6A, n6B), 0) << "other classes do not follow";
  EXPECT_EQ(Obligatoire(nA1, nX1), 0);
  // The class's record first, the part's last, the link's two records between.
  ASSERT_EQ(serveur.modifications.size(), 4u);
  EXPECT_EQ(serveur.modifications.front(), Diffusion(1, GT_Ressources, k6A, Classe("6A", 2, true)));
  OctetsV x1 = Partie("X1", 3, 1);
  x1[192] = 1;
  EXPECT_EQ(serveur.modifications.back(), Diffusion(1, GT_Ressources, kX1, x1));
  // Cleared: the links within the class become optional.
  EXPECT_EQ(SelonEleves(0, {k6A}), Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Obligatoire(nA2, nB1), 0);

  // The classes' flag set again by hand, other classes followed: every
  // optional link whose two ends share a student becomes mandatory.
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(n6A)));
  ressources->Article().LiensSelonEleves = 1;
  ASSERT_TRUE(ressources->EnregistrerEffectifCourant(2));
  planning->Parametres.LienSelonAutresClasses = true;
  EXPECT_EQ(Requete(CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES), Octets({"01"}));
  EXPECT_EQ(Obligatoire(nA2, nB1), 1);
  EXPECT_EQ(Obligatoire(n6A, n6B), 1) << "Zoe is in both classes";
  EXPECT_EQ(Obligatoire(nA1, nX1), 1) << "Zoe is in both parts";
  EXPECT_EQ(Obligatoire(nA2, nX1), 0) << "Luc is not in X1";
  // Both records of each link, in step.
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Lien(kA2, kB1, 1), Lien(kB1, kA2, 1), Lien(k6A, k6B, 1), Lien(k6B, k6A, 1),
                                         Lien(kA1, kX1, 1), Lien(kX1, kA1, 1), Lien(kA2, kX1, 0),
                                         Lien(kX1, kA2, 0)}));
}

// A link with a part of another class goes, forced, with the last student
// the two shared, whatever the mode; one within the class is only made
// optional with mode 0.
TEST_F(LiensEleves, UnLienVersUneAutreClassePartAvecLeDernierEleveCommun) {
  Remplir(true);
  ASSERT_EQ(Ajouter(kA1, {kZoe})[0], 1);  // relation 12
  ASSERT_EQ(Ajouter(kX1, {kZoe})[0], 1);  // 24
  ASSERT_EQ(Ajouter(kB1, {kZoe})[0], 1);  // 36: linked with A1, mandatory
  ASSERT_TRUE(liens->CreerLienPartie(TNumeroArticle(nA1), TNumeroArticle(nX1), true));
  ASSERT_EQ(Obligatoire(nA1, nB1), 1);
  EXPECT_EQ(Retirer(12, 0), Octets({"01"}));
  EXPECT_FALSE(liens->ExisteLien(TNumeroArticle(nA1), TNumeroArticle(nX1)));
  EXPECT_EQ(Obligatoire(nA1, nB1), 0);
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Lien(kB1, kA1, 0), Lien(kA1, kB1, 0), Libre(LL), Libre(LL)}));
}

// A class whose links follow its students but that has none is left as it
// is, whatever its parts share.
TEST_F(LiensEleves, UneClasseSansEleveGardeSesLiensFacultatifs) {
  Remplir(false);
  ASSERT_EQ(Requete(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Entiers({kA2, kB1, 0})), Octets({"01"}));
  // Luc in both parts, not in the class.
  ASSERT_EQ(Ajouter(kA2, {kLuc})[0], 1);
  ASSERT_EQ(Ajouter(kB1, {kLuc})[0], 1);
  ASSERT_EQ(SelonEleves(1, {k6A}), Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Obligatoire(nA2, nB1), 0);
  EXPECT_EQ(Requete(CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES), Octets({"01"}));
  EXPECT_EQ(Obligatoire(nA2, nB1), 0);
  ASSERT_EQ(Ajouter(k6A, {kLuc})[0], 1);
  EXPECT_EQ(Requete(CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES), Octets({"01"}));
  EXPECT_EQ(Obligatoire(nA2, nB1), 1);
}

// The recount after a change of the management: the classes' and parts'
// counts from their students first, the groups from those counts next, the
// links between classes last, whatever order the tables came in.
class OrdreRecalcul : public LiensEleves, public ::testing::WithParamInterface<std::vector<Table>> {};

TEST_P(OrdreRecalcul, LesClassesSontRecompteesAvantLesGroupesEtLesLiensEntreClassesPartent) {
  Remplir(false, GetParam());
  ASSERT_EQ(Ajouter(kA1, {kAna, kLuc})[0], 1);
  ASSERT_EQ(Ajouter(kX1, {kAna})[0], 1);
  ASSERT_TRUE(liens->CreerLienPartie(TNumeroArticle(nA1), TNumeroArticle(nX1), true));
  ASSERT_TRUE(liens->CreerLienPartie(TNumeroArticle(nA1), TNumeroArticle(nB1), true));
  // A1's counted head count gone astray (as a base may bring it).
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(nA1)));
  ASSERT_TRUE(ressources->EnregistrerEffectifCourant(7));
  ASSERT_TRUE(planning->RecalculerRessourcesClasses);
  planning->RecalculerRessourcesClasses(false);
  EXPECT_EQ(Effectif(nA1), 2);
  EXPECT_EQ(Effectif(nG), 2) << "the group counts A1 as its students make it";
  EXPECT_TRUE(liens->ExisteLien(TNumeroArticle(nA1), TNumeroArticle(nX1)));
  // The management by students gone: the entered counts, the links between
  // classes deleted, forced; those within a class stay.
  planning->Parametres.GestionParEleves = false;
  planning->RecalculerRessourcesClasses(true);
  EXPECT_EQ(Effectif(nG), 0);
  EXPECT_FALSE(liens->ExisteLien(TNumeroArticle(nA1), TNumeroArticle(nX1)));
  EXPECT_TRUE(liens->ExisteLien(TNumeroArticle(nA1), TNumeroArticle(nB1)));
}

INSTANTIATE_TEST_SUITE_P(Ordres, OrdreRecalcul,
                         ::testing::Values(std::vector<Table>{Table::Relations, Table::Liens, Table::Eleves},
                                           std::vector<Table>{Table::Eleves, Table::Liens, Table::Relations},
                                           std::vector<Table>{Table::Liens, Table::Eleves, Table::Relations}),
                         [](const auto& info) {
                           std::string nom;
                           for (Table t : info.param)
                             nom += t == Table::Relations ? "Relations" : t == Table::Liens ? "Liens" : "Eleves";
                           return nom;
                         });

// A base older than 4.0.99 held the links between parts as relations
// between them: after the reading, each becomes a link both ways whose flag
// is the relation's kind, and goes; a group's relations stay.
TEST_F(LiensEleves, LesRelationsEntrePartiesDUneBaseAncienneDeviennentDesLiens) {
  planning->Parametres.GestionParEleves = true;
  OuvrirRessources(false, Fichier(LR, {Classe("6A", 0, true), Partie("A1", 1), Partie("A2", 1), Partie("B1", 2),
                                       Groupe(), Classe("6B", 0, false), Partie("X1", 3)}));
  partitions = &InstallerModulePartition(*planning);
  Ouvrir(*partitions, Fichier(kTailleFormePartition, {}));
  entre = &InstallerModuleRelationRessource(*planning);
  Ouvrir(*entre, Fichier(LRR, {RelationEntre(kA1, kB1, 1), RelationEntre(kG, kA1, 0), RelationEntre(kX1, kA2, 0),
                               RelationEntre(kB1, kA1, 0)}));
  const auto modules = ModulesPlanningTables();
  const auto module = std::find_if(modules.begin(), modules.end(),
                                   [](const TModule& m) { return std::string_view(m.Nom) == "SupLiensPartie"; });
  ASSERT_NE(module, modules.end());
  module->Initialiser();
  liens = ModuleLiensPartie();
  ASSERT_NE(liens, nullptr);
  Ouvrir(*liens, Libre(LL));
  const OctetsV relations = Disque(*entre);
  // A base of 4.0.99 is left as it is.
  Version(4, 0, 99);
  ApresLectureBase();
  EXPECT_EQ(Disque(*liens), Libre(LL));
  EXPECT_EQ(Disque(*entre), relations);
  Version(4, 0, 0);
  ApresLectureBase();
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Lien(kA1, kB1, 1), Lien(kB1, kA1, 1), Lien(kX1, kA2, 0),
                                         Lien(kA2, kX1, 0)}));
  EXPECT_EQ(Disque(*entre), Fichier(LRR, {Libre(LRR), RelationEntre(kG, kA1, 0), Libre(LRR), Libre(LRR)}));
}

}  // namespace
