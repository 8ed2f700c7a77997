// The relations between resources: a relation keeps the head counts up
// (a group's grows and drops by its member's, never below 0); a part holds
// nothing but itself; the self flag; the older file forms; the walks over
// related resources, which visit none twice so that cycles end; names
// refreshed on both sides; a resource deleted takes its relations away.
#include "planning/tables/RelationRessource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "kernel/parameters/Resultat.h"
#include "planning/tables/Partition.h"

using namespace essai_tables;
using namespace essai_ressources;

namespace {

constexpr std::size_t LRR = kTailleFormeRelationRessource;

// The 12-byte form laid out by hand: the first and second resources'
// identifiers, then the kind.
OctetsV FormeRelation(std::int32_t premiere, std::int32_t seconde, std::int32_t type = 0) {
  OctetsV f(LRR, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), premiere);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, seconde);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 8, type);
  return f;
}
OctetsV Creation(std::int32_t premiere, std::int32_t seconde, std::int32_t type = 0) {
  return FormeRelation(premiere, seconde, type);
}
// A change of the relations' section, the base's third.
OctetsV DiffusionR(std::uint8_t genre, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV d = Diffusion(genre, identifiant, octets);
  d[1] = 2;
  return d;
}

// Beside the resources' defaults: group G (record 7, identifier 3920,
// counted 10), class C25 (8, 4480, entered 25), class C2 (9, 5040), room
// group SG (10, 5600), rooms S1 (11, 6160) and S2 (12, 6720), teacher T
// (13, 7280); partition "A" (serial 1) of C25 with parts PA (14, 7840) and
// PB (15, 8400); partition "B" (serial 2) of C2 with part PC (16, 8960).
class RelationsRessources : public BaseRessources {
 protected:
  void Remplir(const OctetsV& fichier = Libre(LRR)) {
    OuvrirRessources();
    Creer(GR_Groupe, "G", "Groupe");
    Creer(GR_Classe, "C25", "Classe 25");
    Creer(GR_Classe, "C2", "Classe 2");
    Creer(GR_Salle, "SG", "Salles");
    Creer(GR_Salle, "S1", "Salle 1");
    Creer(GR_Salle, "S2", "Salle 2");
    Creer(GR_Professeur, "T", "Prof");
    Changer(TNumeroArticle(7), [](TArticleRessource& a) { a.EffectifCalcule = 10; });
    Changer(TNumeroArticle(8), [](TArticleRessource& a) { a.EffectifSaisi = 25; });
    partitions = &InstallerModulePartition(*planning);
    Ouvrir(*partitions, Fichier(kTailleFormePartition, {}));
    ASSERT_NE(partitions->CreerPartition("A", TNumeroArticle(8)).Valeur, 0u);
    ASSERT_NE(partitions->CreerPartition("B", TNumeroArticle(9)).Valeur, 0u);
    Partie("PA", 1);
    Partie("PB", 1);
    Partie("PC", 2);
    relations = &InstallerModuleRelationRessource(*planning);
    Ouvrir(*relations, fichier);
    serveur.modifications.clear();
  }
  template <class F>
  void Changer(TNumeroArticle n, F f) {
    ASSERT_TRUE(ressources->AllerARessource(n));
    f(ressources->Article());
    ASSERT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
  }
  void Partie(std::string_view nom, std::int32_t partition) {
    const TNumeroArticle n = Creer(GR_PartieNommee, nom, nom);
    Changer(n, [partition](TArticleRessource& a) { a.Partition = partition; });
  }
  std::int32_t Effectif(std::uint32_t n) {
    TArticleRessource a;
    XiLireArticle(ressources->Table(), n, &a);
    return a.EffectifCalcule;
  }
  TNumeroArticle Relier(std::uint32_t p, std::uint32_t s) {
    const TNumeroArticle n = relations->CreerRelationRessource(TNumeroArticle(p), TNumeroArticle(s));
    EXPECT_NE(n.Valeur, 0u) << p << " " << s;
    return n;
  }
  // The names of the resources a walk makes current.
  template <class Walk>
  std::vector<std::string> Noms(Walk walk) {
    std::vector<std::string> noms;
    walk([&] {
      noms.emplace_back(ressources->ArticleCourant().Nom.Vue());
      return false;
    });
    return noms;
  }

  TModulePartition* partitions = nullptr;
  TModuleRelationRessource* relations = nullptr;
};

using Liste = std::vector<std::string>;

TEST_F(RelationsRessources, UneClasseRejointUnGroupeQuiCompteSesElevesEtLesRendJamaisSous0) {
  Remplir();
  EXPECT_EQ(Requete(CM_CREER_RELATION_RESSOURCES, 0, Creation(3920, 4480, 3)), Octets({"01 0C 00 00 00"}));
  const OctetsV relation = Octets({"50 0F 00 00 80 11 00 00 03 00 00 00"});
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {relation}));
  EXPECT_EQ(Effectif(7), 35);
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{Diffusion(1, 3920, FormeRessource({GR_Groupe, "G", "Groupe", "", 0, 35, 0, 7})),
                                  DiffusionR(0, 12, relation)}));
  ASSERT_TRUE(relations->AllerARelationRessource(TIdentifiant(12)));
  EXPECT_EQ(relations->ArticleCourant().Type, 3);
  EXPECT_EQ(relations->ArticleCourant().Compte, 1);
  EXPECT_EQ(relations->ArticleCourant().Nom2.Vue(), "Classe 25");
  // Undone: back to 10.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_RESSOURCES, 12), Octets({"01"}));
  EXPECT_EQ(Effectif(7), 10);
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {Libre(LRR)}));
  // A group whose count fell meanwhile stops at 0.
  Relier(7, 8);
  Changer(TNumeroArticle(7), [](TArticleRessource& a) { a.EffectifCalcule = 20; });
  ASSERT_TRUE(relations->AllerARelationEntre(TNumeroArticle(7), TNumeroArticle(8)));
  EXPECT_TRUE(relations->SupprimerRelationRessourceCourante());
  EXPECT_EQ(Effectif(7), 0);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_RESSOURCES, 12), Octets({"00"}));
}

// A member other than a group's gets its number of students from the
// students' table.
TEST_F(RelationsRessources, LEffectifDUnMembreDevientSonNombreDEleves) {
  Remplir();
  ressources->NombreElevesRessource = [](std::uint8_t genre, TNumeroArticle n) {
    return genre == GR_Salle ? std::int32_t(n.Valeur) * 2 : -1;
  };
  Relier(10, 11);
  EXPECT_EQ(Effectif(11), 22);
  EXPECT_EQ(Effectif(10), 0);
}

struct CasRefus {
  const char* nom;
  OctetsV parametres;
  OctetsV reponse;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusRelation : public RelationsRessources, public ::testing::WithParamInterface<CasRefus> {};

// G holds C25 first; nothing written, broadcast nor counted.
TEST_P(RefusRelation, RienNeChange) {
  Remplir(Fichier(LRR, {FormeRelation(3920, 4480)}));
  const CasRefus& c = GetParam();
  EXPECT_EQ(Requete(CM_CREER_RELATION_RESSOURCES, 0, c.parametres), c.reponse);
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {FormeRelation(3920, 4480)}));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Effectif(7), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RefusRelation,
    ::testing::Values(CasRefus{"UnePartieNeContientPasUneAutre", Creation(7840, 8400), Octets({"00"})},
                      CasRefus{"PremiereInconnue", Creation(9999, 4480), Octets({"00"})},
                      CasRefus{"SecondeInconnue", Creation(3920, 9999), Octets({"00"})},
                      CasRefus{"PaireEnDouble", Creation(3920, 4480, 5), Octets({"00 00 00 00 00"})},
                      CasRefus{"RequeteCourte", Octets({"50 0F 00 00 80 11 00 00"}), Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// The names table's creation code between resources has no case here.
TEST_F(RelationsRessources, LaCreationEntreLesRessourcesNEstPasExecutee) {
  Remplir();
  EXPECT_EQ(Requete(CM_CREER_RELATIONS_ENTRE_LES_RESSOURCES, 0, Creation(3920, 5040)), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), Libre(LRR));
}

TEST_F(RelationsRessources, LeDrapeauSoiEtLeGroupeDeSalles) {
  Remplir();
  const TNumeroArticle partie = Relier(14, 14);
  ASSERT_TRUE(relations->AllerARelationRessource(relations->Identifiant(partie)));
  EXPECT_EQ(relations->ArticleCourant().Soi, 0);
  const TNumeroArticle salle = Relier(11, 11);
  ASSERT_TRUE(relations->AllerARelationRessource(relations->Identifiant(salle)));
  EXPECT_EQ(relations->ArticleCourant().Soi, 1);
  EXPECT_EQ(relations->GroupeDeSallesDeSalle(TNumeroArticle(11)).Valeur, 0u);
  // A room group does not count its rooms.
  const TNumeroArticle groupe = Relier(10, 11);
  ASSERT_TRUE(relations->AllerARelationRessource(relations->Identifiant(groupe)));
  EXPECT_EQ(relations->ArticleCourant().Compte, 0);
  EXPECT_EQ(relations->GroupeDeSallesDeSalle(TNumeroArticle(11)).Valeur, 10u);
  EXPECT_EQ(relations->RessourceDeRattachement(TNumeroArticle(11)).Valeur, 10u);
  EXPECT_EQ(relations->RessourceDeRattachement(TNumeroArticle(12)).Valeur, 12u);
  EXPECT_EQ(relations->RessourceDeRattachement(TNumeroArticle(14)).Valeur, 8u);
  EXPECT_EQ(relations->RessourceDeRattachement(TNumeroArticle(7)).Valeur, 7u);
  EXPECT_EQ(relations->RessourceDeRattachement(TNumeroArticle(99)).Valeur, 0u);
  // The room's relation to itself is not among its related resources.
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(11)));
  EXPECT_TRUE(Noms([&](auto a) { return relations->ParcourirRessourcesLiees(false, a); }).empty());
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(10)));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirRessourcesLiees(false, a); }), (Liste{"Salle 1"}));
  EXPECT_EQ(ressources->NumeroCourant().Valeur, 10u);
  EXPECT_TRUE(relations->AllerARessourceDeRattachementDe(TNumeroArticle(11)));
  EXPECT_EQ(ressources->NumeroCourant().Valeur, 10u);
}

// G holds C25, PA and C2; C25 holds PA and PB; a teacher holds nothing.
TEST_F(RelationsRessources, LesRessourcesLieesSelonLeGenre) {
  Remplir();
  for (auto [p, s] : {std::pair{7u, 8u}, {7u, 14u}, {7u, 9u}, {8u, 14u}, {8u, 15u}}) Relier(p, s);
  Relier(13, 8);
  auto liees = [&](std::uint32_t n, bool autres) {
    EXPECT_TRUE(ressources->AllerARessource(TNumeroArticle(n)));
    return Noms([&](auto a) { return relations->ParcourirRessourcesLiees(autres, a); });
  };
  EXPECT_TRUE(liees(13, true).empty());
  EXPECT_EQ(liees(7, false), (Liste{"Classe 25", "Classe 2", "PA"}));
  EXPECT_EQ(liees(8, false), (Liste{"PA", "PB"}));
  EXPECT_EQ(liees(14, false), (Liste{"PA"}));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirPartiesDeClasse(GR_PartieNommee, TNumeroArticle(8), a); }),
            (Liste{"PA", "PB"}));
  EXPECT_TRUE(
      Noms([&](auto a) { return relations->ParcourirPartiesDeClasse(GR_PartieSansNom, TNumeroArticle(8), a); }).empty());
  EXPECT_TRUE(
      Noms([&](auto a) { return relations->ParcourirPartiesDeClasse(GR_PartieNommee, TNumeroArticle(7), a); }).empty());
  // Through the links between parts: PA with PB (its class) and PC (C2).
  relations->RessourcesLiees = [](TNumeroArticle n) {
    if (n.Valeur == 14) return std::vector<TNumeroArticle>{TNumeroArticle(16), TNumeroArticle(15), TNumeroArticle(14)};
    if (n.Valeur == 8) return std::vector<TNumeroArticle>{TNumeroArticle(15), TNumeroArticle(16)};
    return std::vector<TNumeroArticle>{};
  };
  EXPECT_EQ(liees(14, false), (Liste{"PA", "PB"}));
  EXPECT_EQ(liees(14, true), (Liste{"PA", "PC", "PB"}));
  EXPECT_EQ(liees(8, true), (Liste{"PA", "PB", "PC"}));
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(7)));
  EXPECT_EQ(relations->NombreRessourcesLiees(), 3);
  // The containers of a kind, the groups of a class, the members of a group.
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(14)));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirRessourcesLieesListe(GR_Groupe, a); }), (Liste{"Groupe"}));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirRessourcesLieesListe(GR_Classe, a); }), (Liste{"Classe 25"}));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirGroupesDeRessource(GR_Classe, TNumeroArticle(8), a); }),
            (Liste{"Groupe"}));
  EXPECT_TRUE(
      Noms([&](auto a) { return relations->ParcourirGroupesDeRessource(GR_Professeur, TNumeroArticle(13), a); })
          .empty());
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirMembresDeGroupe(TNumeroArticle(7), a); }),
            (Liste{"Classe 25", "Classe 2", "PA"}));
  // The parts of a class, their partition current, those of a partition skipped.
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(8)));
  std::vector<std::string> partitionsVues;
  EXPECT_FALSE(relations->ParcourirMembresDuGenre(GR_PartieNommee, 0, [&] {
    partitionsVues.emplace_back(partitions->ArticleCourant().Nom.Vue());
    return false;
  }));
  EXPECT_EQ(partitionsVues, (Liste{"A", "A"}));
  EXPECT_TRUE(Noms([&](auto a) { return relations->ParcourirMembresDuGenre(GR_PartieNommee, 1, a); }).empty());
  EXPECT_EQ(ressources->NumeroCourant().Valeur, 8u);
}

// Links that come back on themselves: the walks end, each resource once.
TEST_F(RelationsRessources, UnCycleDeLiensSeTermineSansRienVisiterDeuxFois) {
  Remplir();
  Relier(8, 14);
  Relier(8, 15);
  relations->RessourcesLiees = [](TNumeroArticle n) {
    return n.Valeur == 14 ? std::vector<TNumeroArticle>{TNumeroArticle(15), TNumeroArticle(14), TNumeroArticle(15)}
                          : std::vector<TNumeroArticle>{TNumeroArticle(14), TNumeroArticle(15), TNumeroArticle(14)};
  };
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(14)));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirRessourcesLiees(true, a); }), (Liste{"PA", "PB"}));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirMembresDuGenre(GR_PartieNommee, 0, a); }),
            (Liste{"PA", "PB"}));
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(8)));
  EXPECT_EQ(Noms([&](auto a) { return relations->ParcourirRessourcesLiees(true, a); }), (Liste{"PA", "PB"}));
  // A stop on the way.
  int appels = 0;
  EXPECT_TRUE(relations->ParcourirRessourcesLiees(true, [&] { return ++appels == 1; }));
  EXPECT_EQ(appels, 1);
}

// The routine and the method forms visit the same resources.
struct Compteur {
  int vus = 0;
  bool Compter(void* fin) {
    ++vus;
    return *static_cast<int*>(fin) == vus;
  }
};
bool Compter(void* compteur) {
  ++*static_cast<int*>(compteur);
  return false;
}

TEST_F(RelationsRessources, LesFormesRoutineEtMethodeVisitentLesMemes) {
  Remplir();
  for (auto [p, s] : {std::pair{7u, 8u}, {7u, 14u}, {7u, 9u}}) Relier(p, s);
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(7)));
  int n = 0;
  EXPECT_FALSE(relations->ParcourirRessourcesLiees(false, &Compter, &n));
  EXPECT_EQ(n, 3);
  Compteur c;
  int fin = 2;
  EXPECT_TRUE(relations->ParcourirMembresDeGroupe(TNumeroArticle(7), c, &Compteur::Compter, &fin));
  EXPECT_EQ(c.vus, 2);
  n = 0;
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(8)));
  EXPECT_FALSE(relations->ParcourirRessourcesLieesListe(GR_Groupe, &Compter, &n));
  EXPECT_EQ(n, 1);
}

TEST_F(RelationsRessources, LesNomsSontRafraichisDesDeuxCotes) {
  Remplir();
  const TNumeroArticle soi = Relier(10, 10);
  const TNumeroArticle autre = Relier(10, 12);
  Changer(TNumeroArticle(10), [](TArticleRessource& a) {
    a.Code = "SGX";
    a.Nom = "Salles X";
  });
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_RELATIONS_RESSOURCE, 5600), Octets({"01"}));
  ASSERT_TRUE(relations->AllerARelationRessource(relations->Identifiant(soi)));
  EXPECT_EQ(relations->ArticleCourant().Nom1.Vue(), "Salles X");
  EXPECT_EQ(relations->ArticleCourant().Code2.Vue(), "SGX");
  EXPECT_EQ(relations->ArticleCourant().Nom2.Vue(), "Salles X");
  ASSERT_TRUE(relations->AllerARelationRessource(relations->Identifiant(autre)));
  EXPECT_EQ(relations->ArticleCourant().Code1.Vue(), "SGX");
  EXPECT_EQ(relations->ArticleCourant().Nom2.Vue(), "Salle 2");
  EXPECT_EQ(serveur.modifications.size(), 2u);
}

TEST_F(RelationsRessources, LesSuppressionsEntreEtDUneRessource) {
  Remplir(Fichier(LRR, {FormeRelation(3920, 4480), FormeRelation(4480, 7840), FormeRelation(3920, 7840)}));
  // Both ways between C25 and PA: one exists.
  OctetsV entre(8);
  EcrirePetitBoutiste<std::int32_t>(entre.data(), 7840);
  EcrirePetitBoutiste<std::int32_t>(entre.data() + 4, 4480);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES, 0, entre), Octets({"01"}));
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {FormeRelation(3920, 4480), Libre(LRR), FormeRelation(3920, 7840)}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES, 0, entre), Octets({"00"}));
  // Every relation of the group, the classes' kept with the flag.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE, 3920, Octets({"01"})), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {FormeRelation(3920, 4480), Libre(LRR), Libre(LRR)}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE, 3920, Octets({"00"})), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {Libre(LRR), Libre(LRR), Libre(LRR)}));
}

// A resource deleted takes its relations away inside its command; the
// group it was in counts it no more.
TEST_F(RelationsRessources, UneRessourceSupprimeeEmporteSesRelations) {
  Remplir();
  Relier(7, 8);
  Relier(7, 9);
  EXPECT_EQ(Effectif(7), 35);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, 4480), Octets({"01"}));
  EXPECT_EQ(Effectif(7), 10);
  EXPECT_EQ(Disque(*relations), Fichier(LRR, {Libre(LRR), FormeRelation(3920, 5040)}));
}

// The groups recounted when the management of head counts changes.
TEST_F(RelationsRessources, LesGroupesSontRecomptes) {
  Remplir();
  Relier(7, 8);
  Relier(7, 9);
  Changer(TNumeroArticle(9), [](TArticleRessource& a) { a.EffectifSaisi = 4; });
  ASSERT_TRUE(planning->RecalculerRessourcesClasses);
  planning->RecalculerRessourcesClasses(false);
  EXPECT_EQ(Effectif(7), 29);
}

// The older forms: 12 bytes before 3.0.0 (the last 4 not read), 8 bytes
// before 3.1.99; the kind 0; a relation whose resource is missing dropped.
struct CasForme {
  const char* nom;
  std::array<std::uint32_t, 3> version;
  OctetsV fichier;
  std::uint32_t lues;
  bool perdue;  // a relation dropped, which the reading tells
  std::uint8_t type;
};
void PrintTo(const CasForme& c, std::ostream* os) { *os << c.nom; }

class FormeRelationAncienne : public RelationsRessources, public ::testing::WithParamInterface<CasForme> {};

TEST_P(FormeRelationAncienne, LuesAvecLeursRessources) {
  const CasForme& c = GetParam();
  Remplir();
  Version(c.version[0], c.version[1], c.version[2]);
  relations->CreerTable();
  relations->EnregistrerSection(base);
  std::unique_ptr<TErreur> erreur(Lire(*relations, c.fichier));
  EXPECT_EQ(erreur != nullptr, c.perdue);
  EXPECT_EQ(XiNombreArticles(relations->Table()), c.lues);
  ASSERT_TRUE(relations->AllerARelationEntre(TNumeroArticle(7), TNumeroArticle(8)));
  EXPECT_EQ(relations->ArticleCourant().Type, c.type);
  EXPECT_EQ(relations->ArticleCourant().Compte, 1);
  EXPECT_EQ(relations->ArticleCourant().Nom1.Vue(), "Groupe");
  EXPECT_EQ(relations->ArticleCourant().Genre2, GR_Classe);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FormeRelationAncienne,
    ::testing::Values(
        CasForme{"Avant300Sur12", {2, 9, 9},
                 Octets({"FF FF FF FF FF FF FF FF FF FF FF FF", "50 0F 00 00 80 11 00 00 07 00 00 00",
                         "50 0F 00 00 B0 13 00 00 07 00 00 00"}),
                 2, false, 0},
        CasForme{"Avant3199Sur8", {3, 1, 98},
                 Octets({"FF FF FF FF FF FF FF FF", "50 0F 00 00 80 11 00 00", "50 0F 00 00 0F 27 00 00"}), 1, true, 0},
        CasForme{"ActuelleAvecType", {3, 1, 99},
                 Octets({"FF FF FF FF FF FF FF FF FF FF FF FF", "50 0F 00 00 80 11 00 00 07 00 00 00"}), 1, false, 7}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
