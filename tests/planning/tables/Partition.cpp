// The partitions of classes: made only for a real class, names unique in a
// class; the colours dealt to the parts; a duplicate named after its source
// with the next free number, its parts copied; the duplication that cannot
// make a partition stops at once; a deletion takes its parts away; the
// older sections read with their identifiers.
#include "planning/tables/Partition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "kernel/parameters/Resultat.h"

using namespace essai_tables;
using namespace essai_ressources;

namespace {

constexpr std::size_t LP = kTailleFormePartition;

// The 44-byte form laid out by hand: name (length byte + 30) at 0, a
// reserved byte, the serial identifier at 32, the class's identifier at 36,
// the colour at 40.
OctetsV FormePartition(std::string_view nom, std::int32_t identifiant, std::int32_t classe, std::int32_t couleur = 0) {
  OctetsV f(LP, 0);
  f[0] = std::uint8_t(nom.size());
  if (!nom.empty()) std::memcpy(f.data() + 1, nom.data(), nom.size());
  EcrirePetitBoutiste<std::int32_t>(f.data() + 32, identifiant);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 36, classe);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 40, couleur);
  return f;
}

// A change of the partitions' section, the base's second.
OctetsV DiffusionP(std::uint8_t genre, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV d = Diffusion(genre, identifiant, octets);
  d[1] = 1;
  return d;
}

// The resources' defaults, classes C1 (record 7, identifier 3920) and C2
// (8, 4480), teacher T (9, 5040); the partitions' section empty.
class TablePartitions : public BaseRessources {
 protected:
  void Remplir(const OctetsV& fichier = Libre(LP)) {
    OuvrirRessources();
    Creer(GR_Classe, "C1", "Classe 1");
    Creer(GR_Classe, "C2", "Classe 2");
    Creer(GR_Professeur, "T", "Prof");
    partitions = &InstallerModulePartition(*planning);
    Ouvrir(*partitions, fichier);
    serveur.modifications.clear();
  }
  // A part of that partition (its serial identifier), made directly.
  TNumeroArticle Partie(std::uint8_t genre, std::string_view nom, std::int32_t partition) {
    const TNumeroArticle n = Creer(genre, "", nom);
    EXPECT_TRUE(ressources->AllerARessource(n));
    ressources->Article().Partition = partition;
    EXPECT_TRUE(ressources->EnregistrerEffectifCourant(0));
    return n;
  }
  std::int32_t Couleur(std::int32_t numero) {
    EXPECT_TRUE(partitions->AllerAPartition(TIdentifiant(numero)));
    return partitions->ArticleCourant().Couleur;
  }
  std::string Nom(std::int32_t numero) {
    EXPECT_TRUE(partitions->AllerAPartition(TIdentifiant(numero)));
    return std::string(partitions->ArticleCourant().Nom.Vue());
  }
  // The parts of a partition, by name.
  std::vector<std::string> Parties(std::int32_t numero) {
    std::vector<std::string> noms;
    EXPECT_TRUE(partitions->AllerAPartition(TIdentifiant(numero)));
    partitions->ParcourirPartiesPartitionCourante([&] {
      noms.emplace_back(ressources->ArticleCourant().Nom.Vue());
      return false;
    });
    return noms;
  }

 public:
  static OctetsV Creation(std::string_view nom, std::int32_t classe) {
    OctetsV p(36, 0);
    p[0] = std::uint8_t(nom.size());
    std::memcpy(p.data() + 1, nom.data(), nom.size());
    EcrirePetitBoutiste<std::int32_t>(p.data() + 32, classe);
    return p;
  }

 protected:
  TModulePartition* partitions = nullptr;
};

TEST_F(TablePartitions, UneCreationEcritDiffuseEtRepondLeNumero) {
  Remplir();
  EXPECT_EQ(Requete(CM_CREER_PARTITION, 0, Creation("Groupes", 3920)), Octets({"01 2C 00 00 00"}));
  const OctetsV groupes = FormePartition("Groupes", 1, 3920);
  EXPECT_EQ(Disque(*partitions), Fichier(LP, {groupes}));
  // Created, then rewritten by the dealing of the colours (no part yet).
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{DiffusionP(0, 44, groupes), DiffusionP(1, 44, groupes)}));
  EXPECT_EQ(partitions->DernierIdentifiant(), 1);
  ASSERT_TRUE(partitions->AllerAPartitionParIdentifiant(1));
  ASSERT_TRUE(partitions->AllerAPartitionDeClasseParNom(TNumeroArticle(7), "GROUPES"));
  EXPECT_FALSE(partitions->AllerAPartitionDeClasseParNom(TNumeroArticle(8), "Groupes"));
  EXPECT_EQ(partitions->IdentifiantCourant(), TIdentifiant(44));
}

struct CasRefus {
  const char* nom;
  OctetsV parametres;
  OctetsV reponse;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusPartition : public TablePartitions, public ::testing::WithParamInterface<CasRefus> {};

// "Groupes" of C1 there first: nothing written, broadcast nor counted.
TEST_P(RefusPartition, RienNeChange) {
  Remplir(Fichier(LP, {FormePartition("Groupes", 1, 3920)}));
  const CasRefus& c = GetParam();
  EXPECT_EQ(Requete(CM_CREER_PARTITION, 0, c.parametres), c.reponse);
  EXPECT_EQ(Disque(*partitions), Fichier(LP, {FormePartition("Groupes", 1, 3920)}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(partitions->DernierIdentifiant(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RefusPartition,
    ::testing::Values(CasRefus{"NomDejaPrisDansLaClasse", TablePartitions::Creation("GROUPES", 3920), Octets({"00 00 00 00 00"})},
                      CasRefus{"ClasseParDefaut", TablePartitions::Creation("Langues", 1680), Octets({"00"})},
                      CasRefus{"PasUneClasse", TablePartitions::Creation("Langues", 5040), Octets({"00"})},
                      CasRefus{"ClasseInconnue", TablePartitions::Creation("Langues", 4000), Octets({"00"})},
                      CasRefus{"RequeteCourte", OctetsV(35, 0), Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// Three named partitions with parts, teal, purple, teal in name order; the
// one without part keeps its colour; the unnamed one yellow.
TEST_F(TablePartitions, LesCouleursAlternentDansLOrdreDesNoms) {
  Remplir(Fichier(LP, {FormePartition("Options", 1, 3920, 7), FormePartition("Langues", 2, 3920, 7),
                       FormePartition("Vide", 3, 3920, 7), FormePartition("Sport", 4, 3920, 7),
                       FormePartition("", 5, 3920, 7), FormePartition("Autre", 6, 4480, 7)}));
  for (std::int32_t p : {1, 2, 4}) Partie(GR_PartieNommee, "P", p);
  Partie(GR_PartieSansNom, "Moitie", 5);
  Partie(GR_PartieNommee, "X", 6);
  serveur.modifications.clear();
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(7)));
  partitions->AlternerCouleursParties();
  EXPECT_EQ(Couleur(88), kCouleurSarcelle);   // Langues
  EXPECT_EQ(Couleur(44), kCouleurPourpre);    // Options
  EXPECT_EQ(Couleur(176), kCouleurSarcelle);  // Sport
  EXPECT_EQ(Couleur(132), 7);                 // Vide
  EXPECT_EQ(Couleur(220), kCouleurSansNom);
  EXPECT_EQ(Couleur(264), 7);  // another class's
  // The colour at its place in the file; every partition of the class rewritten.
  EXPECT_EQ(Disque(*partitions),
            Fichier(LP, {FormePartition("Options", 1, 3920, 0x800080), FormePartition("Langues", 2, 3920, 0x808000),
                         FormePartition("Vide", 3, 3920, 7), FormePartition("Sport", 4, 3920, 0x808000),
                         FormePartition("", 5, 3920, 0x00FFFF), FormePartition("Autre", 6, 4480, 7)}));
  EXPECT_EQ(serveur.modifications.size(), 5u);
  // On another resource than a class, nothing.
  serveur.modifications.clear();
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(9)));
  partitions->AlternerCouleursParties();
  EXPECT_TRUE(serveur.modifications.empty());
}

TEST_F(TablePartitions, UnDoubleSAppelleA2PuisA3AvecSesParties) {
  Remplir(Fichier(LP, {FormePartition("A", 1, 3920)}));
  Partie(GR_PartieNommee, "A-1", 1);
  Partie(GR_PartieNommee, "A-2", 1);
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 44, Octets({"50 0F 00 00"})), Octets({"01 58 00 00 00"}));
  EXPECT_EQ(Nom(88), "A2");
  EXPECT_EQ(partitions->ArticleCourant().IdentifiantPartition, 2);
  EXPECT_EQ(Parties(88), (std::vector<std::string>{"A-1", "A-2"}));
  EXPECT_EQ(Parties(44), (std::vector<std::string>{"A-1", "A-2"}));
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 44, Octets({"50 0F 00 00"})), Octets({"01 84 00 00 00"}));
  EXPECT_EQ(Nom(132), "A3");
  // Into another class, its own name.
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 44, Octets({"80 11 00 00"})), Octets({"01 B0 00 00 00"}));
  EXPECT_EQ(Nom(176), "A");
  EXPECT_EQ(Parties(176), (std::vector<std::string>{"A-1", "A-2"}));
}

TEST_F(TablePartitions, UnNomPleinPerdSonDernierCaracterePourLeNumero) {
  const std::string long30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  Remplir(Fichier(LP, {FormePartition(long30, 1, 3920)}));
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 44, Octets({"50 0F 00 00"})), Octets({"01 58 00 00 00"}));
  EXPECT_EQ(Nom(88), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1232");
}

// The creation refused for another reason than a taken name: the
// duplication ends at once, with no partition and no part made.
TEST_F(TablePartitions, UnDoubleImpossibleSArreteSansRienCreer) {
  Remplir(Fichier(LP, {FormePartition("A", 1, 3920), FormePartition("", 2, 3920)}));
  Partie(GR_PartieNommee, "A-1", 1);
  serveur.modifications.clear();
  const OctetsV ressourcesAvant = Disque(*ressources), partitionsAvant = Disque(*partitions);
  for (std::int32_t cible : {1680, 5040}) {  // the blank class, a teacher
    OctetsV p(4);
    EcrirePetitBoutiste<std::int32_t>(p.data(), cible);
    EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 44, p), Octets({"00 00 00 00 00"})) << cible;
    EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 88, p), Octets({"00 00 00 00 00"})) << cible;
  }
  EXPECT_EQ(Disque(*ressources), ressourcesAvant);
  EXPECT_EQ(Disque(*partitions), partitionsAvant);
  EXPECT_TRUE(serveur.modifications.empty());
  // The unnamed one into its own class: that class's unnamed partition.
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 88, Octets({"50 0F 00 00"})), Octets({"01 58 00 00 00"}));
  EXPECT_EQ(Disque(*partitions), partitionsAvant);
  // An unknown partition or class.
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 999, Octets({"50 0F 00 00"})), Octets({"00"}));
  EXPECT_EQ(Requete(CM_DUPLIQUER_PARTITION, 44, Octets({"99 09 00 00"})), Octets({"00"}));
}

TEST_F(TablePartitions, LaSuppressionEmporteSesPartiesEtRedonneLesCouleurs) {
  Remplir(Fichier(LP, {FormePartition("A", 1, 3920, 0x808000), FormePartition("B", 2, 3920, 0x800080)}));
  const TNumeroArticle a1 = Partie(GR_PartieNommee, "A-1", 1);
  const TNumeroArticle a2 = Partie(GR_PartieNommee, "A-2", 1);
  Partie(GR_PartieNommee, "B-1", 2);
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(7)));
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_PARTITION, 44), Octets({"01"}));
  EXPECT_FALSE(ressources->Existe(a1));
  EXPECT_FALSE(ressources->Existe(a2));
  EXPECT_EQ(Disque(*partitions), Fichier(LP, {Libre(LP), FormePartition("B", 2, 3920, 0x808000)}));
  // The parts (records 10 and 11), then the partition, then the colours
  // dealt again on the current class.
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(2, 5600, Libre(LR)), Diffusion(2, 6160, Libre(LR)),
                                  DiffusionP(2, 44, Libre(LP)),
                                  DiffusionP(1, 88, FormePartition("B", 2, 3920, 0x808000))}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_PARTITION, 44), Octets({"00"}));
}

// A class deleted: its partitions and their parts first, inside its command.
TEST_F(TablePartitions, LaSuppressionDUneClasseEmporteSesPartitions) {
  Remplir(Fichier(LP, {FormePartition("A", 1, 3920), FormePartition("B", 2, 4480)}));
  const TNumeroArticle a1 = Partie(GR_PartieNommee, "A-1", 1);
  const TNumeroArticle b1 = Partie(GR_PartieNommee, "B-1", 2);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, 3920), Octets({"01"}));
  EXPECT_FALSE(ressources->Existe(TNumeroArticle(7)));
  EXPECT_FALSE(ressources->Existe(a1));
  EXPECT_TRUE(ressources->Existe(b1));
  EXPECT_EQ(Disque(*partitions), Fichier(LP, {Libre(LP), FormePartition("B", 2, 4480)}));
}

TEST_F(TablePartitions, RenommerOuRemplacerSansClasseConnueEstRefuse) {
  Remplir(Fichier(LP, {FormePartition("A", 1, 3920), FormePartition("B", 2, 3920)}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_PARTITION, 88, Chaine("a")), Octets({"00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_PARTITION, 88, FormePartition("C", 2, 4000)), Octets({"00"}));
  EXPECT_EQ(Disque(*partitions), Fichier(LP, {FormePartition("A", 1, 3920), FormePartition("B", 2, 3920)}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_MODIFIER_PARTITION, 88, FormePartition("C", 2, 4480, 5)), Octets({"01"}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_PARTITION, 44, Chaine("Z")), Octets({"01"}));
  EXPECT_EQ(Disque(*partitions), Fichier(LP, {FormePartition("Z", 1, 3920), FormePartition("C", 2, 4480, 5)}));
}

// Sections of bases before 3.0.0 (24 bytes: name of 15 at 0, class at 16,
// colour at 20): each loaded record gets the next identifier; one whose
// class is missing is dropped and spends none. From 3.0.0 (28 bytes, the
// identifier at 16) the counter follows the highest identifier read.
TEST_F(TablePartitions, LesAnciennesSectionsSontLuesAvecLeursIdentifiants) {
  Version(2, 9, 0);
  OuvrirRessources(true, Libre(120));  // the resources' form of that version: C1 is 840
  Creer(GR_Classe, "C1", "Classe 1");
  partitions = &InstallerModulePartition(*planning);
  // The record dropped is told by the reading.
  std::unique_ptr<TErreur> erreur(
      Lire(*partitions, Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                                "01 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 48 03 00 00 07 00 00 00",
                                "01 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A0 0F 00 00 07 00 00 00",
                                "01 43 00 00 00 00 00 00 00 00 00 00 00 00 00 00 48 03 00 00 08 00 00 00"})));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(XiNombreArticles(partitions->Table()), 2u);
  ASSERT_TRUE(partitions->AllerAPartitionDeClasseParNom(TNumeroArticle(7), "A"));
  EXPECT_EQ(partitions->ArticleCourant().IdentifiantPartition, 1);
  EXPECT_EQ(partitions->ArticleCourant().Couleur, 7);
  ASSERT_TRUE(partitions->AllerAPartitionDeClasseParNom(TNumeroArticle(7), "C"));
  EXPECT_EQ(partitions->ArticleCourant().IdentifiantPartition, 2);
  EXPECT_FALSE(partitions->AllerAPartitionDeClasseParNom(TNumeroArticle(7), "B"));
  EXPECT_EQ(partitions->DernierIdentifiant(), 2);
}

TEST_F(TablePartitions, UneSectionDe28OctetsRemonteLeCompteur) {
  Version(3, 0, 0);
  OuvrirRessources(true, Libre(128));  // the resources' form of that version: C1 is 896
  Creer(GR_Classe, "C1", "Classe 1");
  partitions = &InstallerModulePartition(*planning);
  Ouvrir(*partitions, Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                              "01 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 09 00 00 00 80 03 00 00 07 00 00 00",
                              "01 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 80 03 00 00 07 00 00 00"}));
  EXPECT_EQ(partitions->DernierIdentifiant(), 9);
  ASSERT_TRUE(partitions->AllerAPartitionParIdentifiant(4));
  EXPECT_EQ(partitions->ArticleCourant().Nom.Vue(), "B");
}

TEST_F(TablePartitions, LesPartitionsDUneClasseNommeesOuSansNom) {
  Remplir(Fichier(LP, {FormePartition("B", 1, 3920), FormePartition("", 2, 3920), FormePartition("A", 3, 3920),
                       FormePartition("Z", 4, 4480)}));
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(7)));
  auto noms = [&](std::uint8_t genre) {
    std::vector<std::string> v;
    partitions->ParcourirPartitionsDeClasse(genre, [&] {
      v.emplace_back(partitions->ArticleCourant().Nom.Vue());
      return false;
    });
    return v;
  };
  EXPECT_EQ(noms(GR_PartieNommee), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(noms(GR_PartieSansNom), (std::vector<std::string>{""}));
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(9)));
  EXPECT_TRUE(noms(GR_PartieNommee).empty());
  // A part leads to its partition.
  const TNumeroArticle p = Partie(GR_PartieNommee, "P", 4);
  ASSERT_TRUE(partitions->AllerAPartitionDePartie(p));
  EXPECT_EQ(partitions->ArticleCourant().Nom.Vue(), "Z");
  EXPECT_FALSE(partitions->AllerAPartitionDePartie(TNumeroArticle(7)));
}

}  // namespace
