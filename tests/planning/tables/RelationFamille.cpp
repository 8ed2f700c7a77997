// The family relations: one relation of an element per family, the table
// of the element given by the family's kind, the list commands, the
// deletions that elements' deletions cascade into, the rights of the
// requester, the file form, and the classes' relations given to their
// parts after an older base is read.
#include "planning/tables/RelationFamille.h"

#include <gtest/gtest.h>

#include <string>

#include "OutilsRessources.h"
#include "network/sessions/PileCommandes.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/Module.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/SousFamille.h"
#include "support/Octets.h"

using namespace essai_ressources;
using essai_pays::Concat;
using essai_tables::Fichier;
using essai_tables::Libre;

namespace {

constexpr std::size_t LE = kTailleFormeEleve;
constexpr std::size_t LF = kTailleFormeFamille;
constexpr std::size_t LS = kTailleFormeSousFamille;
constexpr std::size_t LRF = kTailleFormeRelationFamille;

OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}
OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entier(std::int32_t(ids.size()));
  for (std::int32_t id : ids) o = Concat(o, Entier(id));
  return o;
}
void Poser(OctetsV& f, std::size_t decalage, std::string_view texte) {
  f[decalage] = std::uint8_t(texte.size());
  std::memcpy(f.data() + decalage + 1, texte.data(), texte.size());
}
OctetsV DiffusionTable(std::uint8_t genre, std::int32_t table, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV tete(9, 0);
  tete[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 1, table);
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, identifiant);
  return Concat(tete, octets);
}

// A student: serial at 0, name at 85, first name at 137.
OctetsV FormeEleve(std::int32_t serie, std::string_view nom, std::string_view prenom) {
  OctetsV f(LE, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), serie);
  Poser(f, 85, nom);
  Poser(f, 137, prenom);
  f[513] = 1;
  return f;
}
// A family: kind at 0, name at 1.
OctetsV FormeFamille(std::uint8_t genre, std::string_view nom) {
  OctetsV f(LF, 0);
  f[0] = genre;
  Poser(f, 1, nom);
  return f;
}
// A sub-family: its family's identifier at 0, name at 4.
OctetsV FormeSousFamille(std::int32_t famille, std::string_view nom) {
  OctetsV f(LS, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), famille);
  Poser(f, 4, nom);
  return f;
}
// A relation: the element's, the family's and the sub-family's identifiers.
OctetsV Relation(std::int32_t element, std::int32_t famille, std::int32_t sousFamille) {
  return Concat(Concat(Entier(element), Entier(famille)), Entier(sousFamille));
}

// Families: "Niveaux" of classes (15), "Options" of students (30), "Profs"
// of teachers (45), "Matieres" of subjects (60). Sub-families: S1 (20) and
// S2 (40) of Niveaux, O1 (60) of Options, P1 (80) of Profs, M1 (100) of
// Matieres. Resources: class 6A (560), its part 6A1 (1120), teacher P (1680).
// Student Ana (536).
constexpr std::int32_t kNiveaux = 15, kOptions = 30, kProfs = 45, kMatieres = 60;
constexpr std::int32_t kS1 = 20, kS2 = 40, kO1 = 60, kP1 = 80, kM1 = 100;
constexpr std::int32_t k6A = 560, k6A1 = 1120, kP = 1680, kAna = 536;

// The sub-families' view of the families, read from the families table.
struct FamillesDesSousFamilles : IReferencesSousFamilles {
  TNumeroArticle NumeroFamille(TIdentifiant id) override { return familles->Numero(id); }
  TIdentifiant IdentifiantFamille(TNumeroArticle n) override { return familles->Identifiant(n); }
  std::string NomFamille(TNumeroArticle) override { return {}; }
  TNumeroArticle FamilleCFA() override { return TNumeroArticle(); }
  bool ActivationCFA() override { return false; }
  void SupprimerRelationsFamille(TNumeroArticle, TNumeroArticle) override {}
  TModuleFamille* familles = nullptr;
};

class RelationsFamille : public BaseRessources {
 protected:
  // Sections: students 0, families 1, sub-families 2, resources 3, relations 4.
  void Remplir(const OctetsV& fichierRelations = Libre(LRF)) {
    eleves = &InstallerModuleEleve(*planning);
    Ouvrir(*eleves, Fichier(LE, {FormeEleve(1, "Durand", "Ana")}));
    familles = &InstallerModuleFamille(*planning);
    Ouvrir(*familles, Fichier(LF, {FormeFamille(2, "Niveaux"), FormeFamille(3, "Options"), FormeFamille(1, "Profs"),
                                   FormeFamille(0, "Matieres")}));
    sousFamilles = &InstallerModuleSousFamille(*planning);
    vueFamilles.familles = familles;
    sousFamilles->References = &vueFamilles;
    Ouvrir(*sousFamilles, Fichier(LS, {FormeSousFamille(kNiveaux, "S1"), FormeSousFamille(kNiveaux, "S2"),
                                       FormeSousFamille(kOptions, "O1"), FormeSousFamille(kProfs, "P1"),
                                       FormeSousFamille(kMatieres, "M1")}));
    OuvrirRessources(false, Fichier(LR, {FormeRessource({GR_Classe, "6A", "6A"}),
                                         FormeRessource({GR_PartieNommee, "6A1", "6A1", {}, 1}),
                                         FormeRessource({GR_Professeur, "P", "P"})}));
    relations = &InstallerModuleRelationFamille(*planning);
    relations->PartiesDeClasse = [](TNumeroArticle classe) {
      return classe.Valeur == 1 ? std::vector<TNumeroArticle>{TNumeroArticle(2)} : std::vector<TNumeroArticle>{};
    };
    Ouvrir(*relations, fichierRelations);
    serveur.modifications.clear();
  }
  OctetsV Relations(std::initializer_list<OctetsV> emplacements) { return Fichier(LRF, emplacements); }

  TModuleEleve* eleves = nullptr;
  TModuleFamille* familles = nullptr;
  TModuleSousFamille* sousFamilles = nullptr;
  TModuleRelationFamille* relations = nullptr;
  FamillesDesSousFamilles vueFamilles;
};

// An element sits once in a family: a second sub-family of the same family
// is refused and the first relation stays; another family takes it.
TEST_F(RelationsFamille, UnElementNEstQuUneFoisDansUneFamille) {
  Remplir();
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(k6A), Entier(kS1))), Octets({"01 0C 00 00 00"}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{DiffusionTable(0, 4, 12, Relation(k6A, kNiveaux, kS1))});
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(k6A), Entier(kS2))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(kAna), Entier(kO1))), Octets({"01 18 00 00 00"}));
  // The element looked up in the table of the family's kind: 560 is no student.
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(k6A), Entier(kO1))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(k6A), Entier(999))), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), Relations({Relation(k6A, kNiveaux, kS1), Relation(kAna, kOptions, kO1)}));
}

// Rank, family, kind, 3 bytes, the packed elements: each put into the
// family's n-th sub-family; a rank past the last creates nothing; the
// answer is 1 and an empty list either way.
TEST_F(RelationsFamille, LaListeVaDansLaNiemeSousFamille) {
  Remplir();
  auto liste = [](std::int32_t rang, std::int32_t famille, std::uint8_t genre, std::initializer_list<std::int32_t> ids) {
    return Concat(Concat(Concat(Entier(rang), Entier(famille)), OctetsV{genre, 0, 0, 0}), Liste(ids));
  };
  EXPECT_EQ(Requete(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, 0, liste(3, kNiveaux, 2, {k6A, k6A1})),
            Octets({"01 00 00 00 00"}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
  EXPECT_EQ(Requete(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, 0, liste(2, kNiveaux, 2, {k6A, k6A1})),
            Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Requete(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, 0, liste(0, kOptions, 3, {kAna})),
            Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Disque(*relations), Relations({Relation(k6A, kNiveaux, kS2), Relation(k6A1, kNiveaux, kS2),
                                           Relation(kAna, kOptions, kO1)}));
}

// An element's deletion takes its relations in the families of its kind
// only; the deletion commands by relation, by element, by list and all.
TEST_F(RelationsFamille, LesSuppressionsSuiventLeGenreDeLaFamille) {
  Remplir(Relations({Relation(k6A, kNiveaux, kS1), Relation(kP, kProfs, kP1), Relation(kAna, kOptions, kO1),
                     Relation(k6A1, kNiveaux, kS2)}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, kP), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_ELEVE, kAna, Octets({"00"})), Octets({"01"}));
  EXPECT_EQ(serveur.modifications.size(), 4u);  // each record and its relation
  EXPECT_EQ(Disque(*relations),
            Relations({Relation(k6A, kNiveaux, kS1), Libre(LRF), Libre(LRF), Relation(k6A1, kNiveaux, kS2)}));
  // A kind that is not the family's: nothing.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0, Concat(OctetsV{1, 0, 0, 0}, Entier(k6A))),
            Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 2u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0, Concat(OctetsV{2, 0, 0, 0}, Entier(k6A))),
            Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_FAMILLE, 12), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU, 0, Liste({48, 12})), Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Disque(*relations), Relations({Libre(LRF), Libre(LRF), Libre(LRF), Libre(LRF)}));
}

// A requester changes the family relations of an element only with the
// right to modify that element; a consultation user changes none.
TEST_F(RelationsFamille, SansLeDroitDeLElementRienNeChange) {
  Remplir(Relations({Relation(kAna, kOptions, kO1)}));
  Droits({DF_ModifierDiplomes});
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(k6A1), Entier(kS1))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_FAMILLE, 12), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE), Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 1u);
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(k6A), Entier(kS1))), Octets({"01 18 00 00 00"}));
  // A consultation user runs no command at all.
  Consultation();
  EXPECT_EQ(Requete(CM_CREER_RELATION_FAMILLE, 0, Concat(Entier(kP), Entier(kP1))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_FAMILLE, 24), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), Relations({Relation(kAna, kOptions, kO1), Relation(k6A, kNiveaux, kS1)}));
}

// A record whose family, sub-family or element is unknown is refused;
// the subjects' relations of a base older than 2.0.19 are read without
// element and go after the reading.
TEST_F(RelationsFamille, LaLectureRefuseLesInconnusSaufLesMatieresAnciennes) {
  Remplir();
  for (const OctetsV& refusee : {Relation(k6A, 999, kS1), Relation(k6A, kNiveaux, 999), Relation(999, kNiveaux, kS1),
                                 Relation(7, kMatieres, kM1)}) {
    TErreur* erreur = Lire(*relations, Fichier(LRF, {refusee}));
    EXPECT_NE(erreur, nullptr);
    delete erreur;
  }
  Version(2, 0, 18);
  ASSERT_EQ(Lire(*relations, Fichier(LRF, {Relation(7, kMatieres, kM1), Relation(k6A, kNiveaux, kS1)})), nullptr);
  ASSERT_EQ(XiNombreArticles(relations->Table()), 2u);
  relations->ApresLecture();
  // The subjects' relation gone, the class's given to its part.
  EXPECT_EQ(XiNombreArticles(relations->Table()), 2u);
  EXPECT_FALSE(relations->AllerA(TIdentifiant(12)));
  EXPECT_EQ(Disque(*relations), Relations({Libre(LRF), Relation(k6A, kNiveaux, kS1)}));
}

// After an older base is read, each part gets its class's relation in the
// families of classes, as a record of its own: taking the part's copy away
// again leaves the class's relation in its slot of the file.
TEST_F(RelationsFamille, LaCopieDUnePartieNEcrasePasLaRelationDeSaClasse) {
  Version(6, 0, 5);
  Remplir(Relations({Relation(k6A, kNiveaux, kS1)}));
  relations->ApresLecture();
  ASSERT_EQ(XiNombreArticles(relations->Table()), 2u);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0, Concat(OctetsV{2, 0, 0, 0}, Entier(k6A1))),
            Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 1u);
  EXPECT_EQ(Disque(*relations), Relations({Relation(k6A, kNiveaux, kS1)}));
  // The class's relation is still the one of slot 12.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_FAMILLE, 12), Octets({"01"}));
  EXPECT_EQ(Disque(*relations), Relations({Libre(LRF)}));
}

// Without parts given, a class's parts are the parts related to it by the
// relations between resources.
TEST_F(RelationsFamille, LesPartiesSontCellesQueLesRelationsEntreRessourcesDonnent) {
  Version(6, 0, 5);
  Remplir(Relations({Relation(k6A, kNiveaux, kS1)}));
  relations->PartiesDeClasse = nullptr;
  TModuleRelationRessource& entre = InstallerModuleRelationRessource(*planning);
  Ouvrir(entre, Libre(kTailleFormeRelationRessource));
  ASSERT_NE(entre.CreerRelationRessource(TNumeroArticle(1), TNumeroArticle(2)).Valeur, 0u);
  relations->ApresLecture();
  EXPECT_EQ(XiNombreArticles(relations->Table()), 2u);
  RetirerModuleRelationRessource(*planning);
}

// A sub-family that goes takes its relations with it, through the view of
// the families the relations give the sub-families.
TEST_F(RelationsFamille, UneSousFamilleSupprimeeEmporteSesRelations) {
  Remplir(Relations({Relation(k6A, kNiveaux, kS1), Relation(k6A1, kNiveaux, kS2), Relation(kAna, kOptions, kO1)}));
  IReferencesSousFamilles& vue = relations->ReferencesSousFamilles();
  sousFamilles->References = &vue;
  EXPECT_EQ(vue.NumeroFamille(TIdentifiant(kOptions)).Valeur, 2u);
  EXPECT_EQ(vue.IdentifiantFamille(TNumeroArticle(3)).Valeur, kProfs);
  EXPECT_EQ(vue.NomFamille(TNumeroArticle(1)), "Niveaux");
  EXPECT_EQ(vue.FamilleCFA().Valeur, 0u);
  EXPECT_EQ(Requete(CM_SUPPRIMER_SOUS_FAMILLE, kS1), Octets({"01"}));
  EXPECT_EQ(Disque(*relations),
            Relations({Libre(LRF), Relation(k6A1, kNiveaux, kS2), Relation(kAna, kOptions, kO1)}));
}

// A part that already has a relation in the family keeps it.
TEST_F(RelationsFamille, UnePartieDejaRangeeGardeSaSousFamille) {
  Version(6, 0, 5);
  Remplir(Relations({Relation(k6A, kNiveaux, kS1), Relation(k6A1, kNiveaux, kS2)}));
  relations->ApresLecture();
  EXPECT_EQ(XiNombreArticles(relations->Table()), 2u);
}


// --- the deletions of cursus, modules and sub-families, with the modules
// wired as the installation wires them

// A cursus or a module: label at 0, code at 31.
OctetsV FormeCursus(std::string_view libelle, std::string_view code) {
  OctetsV f(kTailleFormeCursus, 0);
  Poser(f, 0, libelle);
  Poser(f, 31, code);
  return f;
}

// Families "Niveaux" of classes (15), "Parcours" of cursus (30), "Blocs"
// of modules (45); sub-families S1 (20), K (40), B (60). Class 6A (560)
// and class 5A (1120) whose cursus is K2; cursus K1 (52) and K2 (104);
// modules M1 (52) and M2 (104). Relations: 6A in S1 (12), K1 and K2 in K
// (24, 36), M1 and M2 in B (48, 60). 6A, K1 and M1 are each record 1 of
// their table.
class CascadesRelationsFamille : public BaseRessources {
 protected:
  CascadesRelationsFamille() {
    familles = &InstallerModuleFamille(*planning);
    sousFamilles = &InstallerModuleSousFamille(*planning);
    ressources = &InstallerModuleRessource(*planning);
    cursus = &InstallerModuleCursus(*planning);
    modules = &InstallerModuleModule(*planning);
    relations = &InstallerModuleRelationFamille(*planning);
    Ouvrir(*familles, Fichier(LF, {FormeFamille(2, "Niveaux"), FormeFamille(5, "Parcours"), FormeFamille(6, "Blocs")}));
    Ouvrir(*sousFamilles,
           Fichier(LS, {FormeSousFamille(15, "S1"), FormeSousFamille(30, "K"), FormeSousFamille(45, "B")}));
    Ouvrir(*cursus, Fichier(kTailleFormeCursus, {FormeCursus("Cursus 1", "K1"), FormeCursus("Cursus 2", "K2")}));
    Ouvrir(*modules, Fichier(kTailleFormeCursus, {FormeCursus("Module 1", "M1"), FormeCursus("Module 2", "M2")}));
    OctetsV a5 = FormeRessource({GR_Classe, "5A", "5A"});
    EcrirePetitBoutiste<std::int32_t>(a5.data() + 188, 104);  // cursus K2
    Ouvrir(*ressources, Fichier(LR, {FormeRessource({GR_Classe, "6A", "6A"}), a5}));
    Ouvrir(*relations, Fichier(LRF, {Relation(560, 15, 20), Relation(52, 30, 40), Relation(104, 30, 40),
                                      Relation(52, 45, 60), Relation(104, 45, 60)}));
    serveur.modifications.clear();
  }

  TModuleFamille* familles = nullptr;
  TModuleSousFamille* sousFamilles = nullptr;
  TModuleCursus* cursus = nullptr;
  TModuleModule* modules = nullptr;
  TModuleRelationFamille* relations = nullptr;
};

struct CasCascade {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV reponse;
  // The deletions broadcast, in order: the table kind and the identifier.
  std::vector<std::pair<std::uint8_t, std::int32_t>> suppressions;
};
void PrintTo(const CasCascade& c, std::ostream* os) { *os << c.nom; }

class CascadeRelationsFamille : public CascadesRelationsFamille, public ::testing::WithParamInterface<CasCascade> {};

// The element's relations in the families of its own kind go first, each
// broadcast, then the element; a relation of another kind's element of the
// same record number stays.
TEST_P(CascadeRelationsFamille, LaSuppressionDeLElementEmporteSesRelations) {
  const CasCascade& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur), c.reponse);
  std::vector<OctetsV> slots{Relation(560, 15, 20), Relation(52, 30, 40), Relation(104, 30, 40), Relation(52, 45, 60),
                             Relation(104, 45, 60)};
  std::vector<OctetsV> diffusions;
  for (auto [genre, id] : c.suppressions) {
    std::size_t longueur = kTailleFormeCursus;
    if (genre == kGenreTableRelationFamille) {
      longueur = LRF;
      slots[std::size_t(id) / LRF - 1] = Libre(LRF);
    } else if (genre == kGenreTableSousFamille) {
      longueur = LS;
    } else if (genre == kGenreTableFamille) {
      longueur = LF;
    }
    diffusions.push_back(DiffusionTable(2, planning->NumerosTablesXi[genre], id, Libre(longueur)));
  }
  OctetsV attendu = Libre(LRF);
  for (const OctetsV& s : slots) attendu = Concat(attendu, s);
  EXPECT_EQ(Disque(*relations), attendu);
  EXPECT_EQ(serveur.modifications, diffusions);
}

constexpr std::uint8_t RF = kGenreTableRelationFamille, CU = kGenreTableCursus, MO = kGenreTableModule,
                       SF = kGenreTableSousFamille, FA = kGenreTableFamille;

INSTANTIATE_TEST_SUITE_P(
    Cas, CascadeRelationsFamille,
    ::testing::Values(
        CasCascade{"UnCursus", CM_SUPPRIMER_CURSUS, 52, Octets({"01"}), {{RF, 24}, {CU, 52}}},
        CasCascade{"UnModule", CM_SUPPRIMER_MODULE, 52, Octets({"01"}), {{RF, 48}, {MO, 52}}},
        CasCascade{"TousLesModules", CM_SUPPRIMER_TOUS_MODULE, 0, Octets({"01"}),
                   {{RF, 48}, {MO, 52}, {RF, 60}, {MO, 104}}},
        // A class has it: found, but not deleted; its relations stay.
        CasCascade{"LeCursusDUneClasse", CM_SUPPRIMER_CURSUS, 104, Octets({"01"}), {}},
        CasCascade{"UneSousFamille", CM_SUPPRIMER_SOUS_FAMILLE, 40, Octets({"01"}), {{RF, 24}, {RF, 36}, {SF, 40}}},
        // Its relations, then its sub-families, then the family.
        CasCascade{"UneFamille", CM_SUPPRIMER_FAMILLE, 30, Octets({"01"}), {{RF, 24}, {RF, 36}, {SF, 40}, {FA, 30}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Once the relations' module is gone, the cursus, the modules and the
// sub-families no longer ask it.
TEST_F(CascadesRelationsFamille, SansLeModuleDesRelationsPlusRienNeLeDemande) {
  EXPECT_EQ(cursus->References, &relations->ReferencesCursusModules());
  EXPECT_EQ(modules->References, &relations->ReferencesCursusModules());
  EXPECT_EQ(sousFamilles->References, &relations->ReferencesSousFamilles());
  planning->Modules[kGenreTableRelationFamille].reset();
  EXPECT_EQ(cursus->References, nullptr);
  EXPECT_EQ(modules->References, nullptr);
  EXPECT_EQ(sousFamilles->References, nullptr);
}

}  // namespace
