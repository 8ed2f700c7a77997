// The students' memberships of a class with a partition of two parts and a
// group of those parts: head counts after every change, the cascades into
// the parts of a class and into the links, the deletions of students and
// resources, the rights of the requester and the file form.
#include "planning/tables/RelationRessourceEleve.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "OutilsRessources.h"
#include "network/sessions/PileCommandes.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/RelationRessource.h"
#include "support/Octets.h"

using namespace essai_ressources;
using essai_tables::Fichier;
using essai_tables::Libre;

namespace {

constexpr std::size_t LE = kTailleFormeEleve;
constexpr std::size_t LRE = kTailleFormeRelationRessourceEleve;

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

// A membership: genre, 3 reserved bytes, the resource's identifier, the student's.
OctetsV Relation(std::uint8_t genre, std::int32_t ressource, std::int32_t eleve) {
  OctetsV f(LRE, 0);
  f[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, ressource);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 8, eleve);
  return f;
}

OctetsV DiffusionTable(std::uint8_t genre, std::int32_t table, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV tete(9, 0);
  tete[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 1, table);
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, identifiant);
  return essai_pays::Concat(tete, octets);
}

OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}
OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entier(std::int32_t(ids.size()));
  for (std::int32_t id : ids) o = essai_pays::Concat(o, Entier(id));
  return o;
}
using essai_pays::Concat;

// Resources: class 6A (record 1, identifier 560), its parts 6A1 and 6A2
// (2 and 3: 1120, 1680), group G of the two parts (4: 2240), a teacher (5:
// 2800). Students: Ana (1: 536), Luc (2: 1072), Zoe (3: 1608).
constexpr std::int32_t k6A = 560, k6A1 = 1120, k6A2 = 1680, kG = 2240, kProf = 2800;
constexpr std::int32_t kAna = 536, kLuc = 1072, kZoe = 1608;

// Each resource's never-reused number is its record number.
OctetsV Classe(std::int32_t effectif = 0, bool selonEleves = false) {
  OctetsV f = FormeRessource({GR_Classe, "6A", "Sixieme A", {}, 0, effectif, 0, 1});
  f[192] = selonEleves ? 1 : 0;
  return f;
}
OctetsV Partie(std::string_view code, std::int32_t effectif = 0) {
  return FormeRessource({GR_PartieNommee, code, code, {}, 1, effectif, 0, code == "6A1" ? 2u : 3u});
}
OctetsV Groupe(std::int32_t effectif = 0) { return FormeRessource({GR_Groupe, "G", "Groupe", {}, 0, effectif, 0, 4}); }
OctetsV Prof() { return FormeRessource({GR_Professeur, "P", "Prof", {}, 0, 0, 0, 5}); }

// The partitions, the relations between resources and the links, as the
// later layers would give them: the parts belong to the class, the group
// holds the two parts, the two parts are linked (mandatory).
struct LieesEssai : IRessourcesLieesEleves {
  TNumeroArticle RessourceDeRattachement(TNumeroArticle r) override {
    return r.Valeur >= 1 && r.Valeur <= 3 ? TNumeroArticle(1) : TNumeroArticle();
  }
  std::vector<TNumeroArticle> GroupesDeRessource(TNumeroArticle r) override {
    if (r.Valeur == 2 || r.Valeur == 3) return {TNumeroArticle(4)};
    return {};
  }
  std::vector<TNumeroArticle> MembresDeGroupe(TNumeroArticle g) override {
    if (g.Valeur == 4) return {TNumeroArticle(2), TNumeroArticle(3)};
    return {};
  }
  bool RessourcesIncompatibles(TNumeroArticle, TNumeroArticle) override { return incompatibles; }
  void CreerLienPartie(TNumeroArticle a, TNumeroArticle b, bool o) override {
    appels.push_back("lien " + std::to_string(a.Valeur) + "-" + std::to_string(b.Valeur) + (o ? " obligatoire" : ""));
  }
  std::vector<TLien> LiensDeRessource(TNumeroArticle r) override {
    std::vector<TLien> l;
    for (auto& [a, b, o] : liens) {
      if (a == r.Valeur) l.push_back({TNumeroArticle(b), o});
      if (b == r.Valeur) l.push_back({TNumeroArticle(a), o});
    }
    return l;
  }
  void ModifierObligatoireLien(TNumeroArticle a, TNumeroArticle b, bool o) override {
    appels.push_back((o ? "obligatoire " : "optionnel ") + std::to_string(a.Valeur) + "-" + std::to_string(b.Valeur));
  }
  void SupprimerLien(TNumeroArticle a, TNumeroArticle b) override {
    appels.push_back("supprime " + std::to_string(a.Valeur) + "-" + std::to_string(b.Valeur));
  }
  std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> liens{{2, 3, true}};
  std::vector<std::string> appels;
  bool incompatibles = false;
};

class RelationsEleves : public BaseRessources {
 protected:
  // Sections: students 0, resources 1, memberships 2.
  void Remplir(bool selonEleves = false) {
    planning->Parametres.GestionParEleves = true;
    eleves = &InstallerModuleEleve(*planning);
    Ouvrir(*eleves, Fichier(LE, {FormeEleve(1, "Durand", "Ana"), FormeEleve(2, "Martin", "Luc"),
                                 FormeEleve(3, "Petit", "Zoe")}));
    OuvrirRessources(false, Fichier(LR, {Classe(0, selonEleves), Partie("6A1"), Partie("6A2"), Groupe(), Prof()}));
    relations = &InstallerModuleRelationRessourceEleve(*planning);
    relations->Liees = &liees;
    Ouvrir(*relations, Libre(LRE));
    serveur.modifications.clear();
  }
  std::int32_t Effectif(std::uint32_t numero) {
    TPositionSauvee garde(ressources->Table());
    EXPECT_TRUE(ressources->AllerARessource(TNumeroArticle(numero)));
    return ressources->ArticleCourant().EffectifCalcule;
  }
  // Class, 6A1, 6A2, group.
  std::array<std::int32_t, 4> Effectifs() { return {Effectif(1), Effectif(2), Effectif(3), Effectif(4)}; }
  OctetsV Ajouter(std::int32_t ressource, std::initializer_list<std::int32_t> eleves) {
    return Requete(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, 0,
                   Concat(Concat(Entier(ressource), Entier(0)), Liste(eleves)));
  }
  OctetsV Retirer(std::int32_t relation, std::uint8_t mode) {
    return Requete(CM_SUPPRIMER_RELATIONRESSOURCEELEVE, std::uint32_t(relation), OctetsV{0, mode});
  }

  TModuleEleve* eleves = nullptr;
  TModuleRelationRessourceEleve* relations = nullptr;
  LieesEssai liees;
};

using Effectifs4 = std::array<std::int32_t, 4>;

// Every membership that comes or goes leaves each resource's counted head
// count equal to its students, and the group's equal to its parts'.
TEST_F(RelationsEleves, LesEffectifsSuiventChaqueAjoutEtRetrait) {
  Remplir();
  EXPECT_EQ(Ajouter(k6A, {kAna, kLuc}), Octets({"01 02 00 00 00 18 02 00 00 30 04 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{2, 0, 0, 0}));
  serveur.modifications.clear();

  EXPECT_EQ(Ajouter(k6A1, {kAna}), Octets({"01 01 00 00 00 18 02 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{2, 1, 0, 1}));
  // The membership, its part's count, then the group's.
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{DiffusionTable(0, 2, 36, Relation(GR_PartieNommee, k6A1, kAna)),
                                  DiffusionTable(1, 1, k6A1, Partie("6A1", 1)),
                                  DiffusionTable(1, 1, kG, Groupe(1))}));

  EXPECT_EQ(Ajouter(k6A2, {kLuc}), Octets({"01 01 00 00 00 30 04 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{2, 1, 1, 2}));

  // Twice in the same class: one membership, the count unchanged.
  serveur.modifications.clear();
  EXPECT_EQ(Ajouter(k6A, {kAna}), Octets({"00 01 00 00 00 18 02 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{2, 1, 1, 2}));
  EXPECT_TRUE(serveur.modifications.empty());

  // Out of the class, out of its part too; the parts then share nobody, so
  // their link becomes optional.
  EXPECT_EQ(Retirer(12, 0), Octets({"01"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{1, 0, 1, 1}));
  EXPECT_EQ(liees.appels, std::vector<std::string>{"optionnel 2-3"});
  EXPECT_EQ(Disque(*relations), Fichier(LRE, {Libre(LRE), Relation(GR_Classe, k6A, kLuc), Libre(LRE),
                                              Relation(GR_PartieNommee, k6A2, kLuc)}));
  EXPECT_EQ(Disque(*ressources),
            Fichier(LR, {Classe(1), Partie("6A1", 0), Partie("6A2", 1), Groupe(1), Prof()}));
}

// The unlink mode decides what becomes of a mandatory link between parts
// that no longer share a student: optional with 0, deleted with 1; a link
// whose parts still share another student stays.
TEST_F(RelationsEleves, LeModeDecideDuLienEntrePartiesSansEleveCommun) {
  Remplir();
  ASSERT_EQ(Ajouter(k6A1, {kAna, kLuc})[0], 1);
  ASSERT_EQ(Ajouter(k6A2, {kAna, kLuc})[0], 1);
  // Ana leaves 6A1: Luc is still in both.
  EXPECT_EQ(Retirer(12, 1), Octets({"01"}));
  EXPECT_TRUE(liees.appels.empty());
  // Luc leaves 6A1: nobody left in common.
  EXPECT_EQ(Retirer(24, 1), Octets({"01"}));
  EXPECT_EQ(liees.appels, std::vector<std::string>{"supprime 2-3"});
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 0, 2, 2}));
}

// A student's deletion takes it out of its classes and parts, with their
// counts; a resource's deletion takes its memberships with it.
TEST_F(RelationsEleves, LesSuppressionsDEleveEtDeRessourceEmportentLesRelations) {
  Remplir();
  ASSERT_EQ(Ajouter(k6A, {kAna, kLuc})[0], 1);
  ASSERT_EQ(Ajouter(k6A1, {kAna})[0], 1);
  ASSERT_EQ(Ajouter(k6A2, {kLuc})[0], 1);
  EXPECT_EQ(Requete(CM_SUPPRIMER_ELEVE, kAna, Octets({"00"})), Octets({"01"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{1, 0, 1, 1}));
  EXPECT_EQ(Disque(*relations), Fichier(LRE, {Libre(LRE), Relation(GR_Classe, k6A, kLuc), Libre(LRE),
                                              Relation(GR_PartieNommee, k6A2, kLuc)}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, k6A2), Octets({"01"}));
  EXPECT_EQ(Disque(*relations),
            Fichier(LRE, {Libre(LRE), Relation(GR_Classe, k6A, kLuc), Libre(LRE), Libre(LRE)}));
  EXPECT_EQ(Effectif(4), 0);
}

// Every list command through the dispatcher: its answer and what it leaves.
TEST_F(RelationsEleves, LesCommandesDeListeRepondentSelonLeurDisposition) {
  Remplir();
  // Each student of the list added one at a time; the list handed back is empty.
  EXPECT_EQ(Requete(CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU, 0, Concat(Entier(k6A1), Liste({kAna, kZoe}))),
            Octets({"01 00 00 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 2, 0, 2}));
  // Into a class: the students processed.
  EXPECT_EQ(Requete(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, Concat(Entier(k6A), Liste({kAna, kLuc}))),
            Octets({"01 02 00 00 00 18 02 00 00 30 04 00 00"}));
  // A class number that names no resource.
  EXPECT_EQ(Requete(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, Concat(Entier(9999), Liste({kAna}))), Octets({"00"}));
  // Out of every class: only the students that had one.
  EXPECT_EQ(Requete(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, Concat(Entier(0), Liste({kLuc, kZoe}))),
            Octets({"01 01 00 00 00 30 04 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{1, 2, 0, 2}));
  // Mode, 3 bytes, the resource, the students.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE, 0,
                    Concat(Octets({"01 00 00 00"}), Concat(Entier(k6A1), Liste({kZoe})))),
            Octets({"01 01 00 00 00 48 06 00 00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{1, 1, 0, 1}));
  // Mode, the packed students and the packed resources, each after its length.
  const OctetsV eleves = Liste({kAna}), ressourcesListe = Liste({k6A, k6A1});
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES, 0,
                    Concat(Concat(Concat(Octets({"00"}), Entier(std::int32_t(eleves.size()))), eleves),
                           Concat(Entier(std::int32_t(ressourcesListe.size())), ressourcesListe))),
            Octets({"01"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 0, 0, 0}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE, 0, Octets({"00 00"})), Octets({"01"}));
  EXPECT_EQ(Disque(*relations), Fichier(LRE, {Libre(LRE), Libre(LRE), Libre(LRE), Libre(LRE)}));
}

TEST_F(RelationsEleves, ToutSupprimerVideLaTableEtLesEffectifs) {
  Remplir();
  ASSERT_EQ(Ajouter(k6A, {kAna, kLuc})[0], 1);
  ASSERT_EQ(Ajouter(k6A1, {kAna})[0], 1);
  ASSERT_EQ(Ajouter(k6A2, {kLuc})[0], 1);
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE, 0, Octets({"00 01"})), Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 0, 0, 0}));
}

// Under the links by students, a student added to a part is linked to the
// parts of its class it is already in; incompatible parts refuse it.
TEST_F(RelationsEleves, UnElevePartageLieLesPartiesOuEstRefuseSiIncompatibles) {
  Remplir(true);
  liees.liens.clear();
  ASSERT_EQ(Ajouter(k6A1, {kAna})[0], 1);
  EXPECT_EQ(Ajouter(k6A2, {kAna}), Octets({"01 01 00 00 00 18 02 00 00"}));
  EXPECT_EQ(liees.appels, std::vector<std::string>{"lien 3-2 obligatoire"});
  liees.incompatibles = true;
  EXPECT_EQ(Ajouter(k6A2, {kLuc}), Octets({"01 01 00 00 00 30 04 00 00"}));
  ASSERT_EQ(Ajouter(k6A1, {kLuc})[0], 0);
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 1, 2, 3}));
}

// The walks make each visited record current and give every position back.
TEST_F(RelationsEleves, LesParcoursRendentLesPositions) {
  Remplir();
  ASSERT_EQ(Ajouter(k6A, {kLuc, kAna})[0], 1);
  ASSERT_EQ(Ajouter(k6A2, {kAna})[0], 1);
  ASSERT_TRUE(eleves->AllerA(TIdentifiant(kZoe)));
  ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(5)));
  std::vector<std::string> vus;
  relations->ParcourirElevesDeRessource(GR_Classe, TNumeroArticle(1), [&] {
    vus.push_back(std::string(eleves->ArticleCourant().Prenom.Vue()));
    return false;
  });
  relations->ParcourirRessourcesDeLEleve(TNumeroArticle(1), [&] {
    vus.push_back(std::string(ressources->ArticleCourant().Code.Vue()));
    return false;
  });
  // Stopped by the first True.
  EXPECT_TRUE(relations->ParcourirClassesDeLEleve(TNumeroArticle(1), [&] {
    vus.push_back(std::string(ressources->ArticleCourant().Code.Vue()));
    return true;
  }));
  EXPECT_EQ(vus, (std::vector<std::string>{"Ana", "Luc", "6A", "6A2", "6A"}));
  EXPECT_EQ(eleves->IdentifiantCourant().Valeur, kZoe);
  EXPECT_EQ(ressources->NumeroCourant().Valeur, 5u);
  EXPECT_EQ(relations->NombreElevesClasse(TNumeroArticle(1)), 2);
  EXPECT_EQ(relations->GroupesDesRessourcesDeLEleve(TNumeroArticle(1)), std::vector<TNumeroArticle>{TNumeroArticle(4)});
  EXPECT_TRUE(relations->GroupesDesRessourcesDeLEleve(TNumeroArticle(2)).empty());
}

// A change of the management by students or head counts counts the groups again.
TEST_F(RelationsEleves, LeRecalculDesClassesRecompteLesGroupes) {
  Remplir();
  ASSERT_EQ(Ajouter(k6A1, {kAna, kLuc})[0], 1);
  ASSERT_EQ(Effectif(4), 2);
  planning->Parametres.GestionParEleves = false;
  ASSERT_TRUE(planning->RecalculerRessourcesClasses);
  planning->RecalculerRessourcesClasses(true);
  // The parts' entered head counts (0) count now.
  EXPECT_EQ(Effectif(4), 0);
}

// With the relations between resources installed, the groups that hold a
// part are theirs: a membership of the part counts in the group.
TEST_F(RelationsEleves, LesGroupesDesRelationsEntreRessourcesSuiventLesEleves) {
  planning->Parametres.GestionParEleves = true;
  eleves = &InstallerModuleEleve(*planning);
  Ouvrir(*eleves, Fichier(LE, {FormeEleve(1, "Durand", "Ana"), FormeEleve(2, "Martin", "Luc")}));
  OuvrirRessources(false, Fichier(LR, {Classe(), Partie("6A1"), Partie("6A2"), Groupe(), Prof()}));
  TModuleRelationRessource& entre = InstallerModuleRelationRessource(*planning);
  Ouvrir(entre, Libre(kTailleFormeRelationRessource));
  ASSERT_NE(entre.CreerRelationRessource(TNumeroArticle(4), TNumeroArticle(2)).Valeur, 0u);
  ASSERT_NE(entre.CreerRelationRessource(TNumeroArticle(4), TNumeroArticle(3)).Valeur, 0u);
  relations = &InstallerModuleRelationRessourceEleve(*planning);
  Ouvrir(*relations, Libre(LRE));
  ASSERT_NE(relations->Liees, nullptr);
  EXPECT_EQ(Ajouter(k6A1, {kAna, kLuc})[0], 1);
  EXPECT_EQ(Ajouter(k6A2, {kAna})[0], 1);
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 2, 1, 3}));
  EXPECT_EQ(Retirer(12, 0), Octets({"01"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{0, 1, 1, 2}));
  EXPECT_EQ(relations->GroupesDesRessourcesDeLEleve(TNumeroArticle(2)), std::vector<TNumeroArticle>{TNumeroArticle(4)});
  planning->Modules[GT_RelationsRessourceEleve].reset();
  RetirerModuleRelationRessource(*planning);
}

struct CasDroit {
  const char* nom;
  std::vector<std::size_t> droits;
  bool consultation;
  std::int32_t ressource;
};
void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

class DroitsRelationsEleves : public RelationsEleves, public ::testing::WithParamInterface<CasDroit> {};

// The students of a class change with the right to modify classes, those
// of a part with the right to modify parts; a consultation user changes
// none, whatever its set holds.
TEST_P(DroitsRelationsEleves, SansLeDroitDeLaRessourceRienNeChange) {
  Remplir();
  ASSERT_EQ(Ajouter(k6A, {kLuc})[0], 1);
  ASSERT_EQ(Ajouter(k6A1, {kLuc})[0], 1);
  serveur.modifications.clear();
  const CasDroit& c = GetParam();
  if (c.consultation)
    Consultation();
  else
    Droits(c.droits);
  EXPECT_EQ(Ajouter(c.ressource, {kAna})[0], 0);
  EXPECT_EQ(Retirer(c.ressource == k6A ? 12 : 24, 0), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE, 0,
                    Concat(Octets({"00 00 00 00"}), Concat(Entier(c.ressource), Liste({kLuc}))))[0],
            0);
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE, 0, Octets({"00 00"})), Octets({"00"}));
  EXPECT_EQ(Effectifs(), (Effectifs4{1, 1, 0, 1}));
  EXPECT_TRUE(serveur.modifications.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DroitsRelationsEleves,
    ::testing::Values(CasDroit{"ClasseSansDroitDesClasses", {DF_ModifierTDEtOptions, DF_ModifierEtudiants}, false, k6A},
                      CasDroit{"PartieSansDroitDesParties", {DF_ModifierDiplomes, DF_ModifierEtudiants}, false, k6A1},
                      CasDroit{"ConsultationSurUneClasse", {}, true, k6A},
                      CasDroit{"ConsultationSurUnePartie", {}, true, k6A1}),
    [](const auto& info) { return std::string(info.param.nom); });

// The file form: a membership of a class, part or unnamed part whose
// resource and student exist is read; one of another genre, or whose
// resource is not of its genre, is refused.
TEST_F(RelationsEleves, LaLectureRefuseUnGenreOuUneRessourceQuiNeVontPas) {
  Remplir();
  relations->LibererTable();
  EXPECT_EQ(Lire(*relations, Fichier(LRE, {Relation(GR_Classe, k6A, kAna), Relation(GR_PartieNommee, k6A1, kLuc)})),
            nullptr);
  EXPECT_EQ(XiNombreArticles(relations->Table()), 2u);
  for (const OctetsV& refusee : {Relation(GR_Salle, k6A, kAna), Relation(GR_Classe, k6A1, kAna),
                                 Relation(GR_Classe, kProf, kAna), Relation(GR_Classe, k6A, 9999)}) {
    TErreur* erreur = Lire(*relations, Fichier(LRE, {refusee}));
    EXPECT_NE(erreur, nullptr);
    delete erreur;
  }
}

}  // namespace
