// The compaction of course families through the program's wiring: the
// comparison of two courses criterion by criterion, the merge of equal
// children (resources, weeks, lock), the dissolution of a lone child into
// its father, the difference mark, the suspension and the guards that give
// back what they took, and the compaction commands through the dispatcher.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "OutilsCommandesCours.h"
#include "planning/entities/CompactageCours.h"
#include "planning/placement/ContextePlacement.h"
#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_commandes_cours;

namespace {

const Semaines s12 = Semaines::De({1, 2}), s34 = Semaines::De({3, 4}), s5 = Semaines::De({5}),
               s15 = Semaines::De({1, 2, 3, 4, 5}), s35 = Semaines::De({3, 4, 5});

// A father 102 over weeks 1-5 with three children: 204 placed at 3 on weeks
// 1-2, 306 placed at 3 on weeks 3-4, 408 placed at 3 on week 5; an
// independent course 510 and another 612 to place on weeks 1-5. The
// teacher is in every course on its weeks.
class Compactage : public BaseCours {
 protected:
  static constexpr std::int32_t F = 102, A = 204, B = 306, K = 408, S1 = 510, S2 = 612;

  ~Compactage() override {
    while (CompactageCours().Suspension() > 0) CompactageCours().ReprendreCompactage();
  }

  void PreparerFamille() {
    EnregistrerEtRelire();
    matiere = CreerMatiere("MA", "Maths");
    autreMatiere = CreerMatiere("FR", "Francais");
    TModuleRessource& r = *ModuleRessource();
    prof = r.CreerRessource(GR_Professeur, "P", "Prof", "");
    classe = r.CreerRessource(GR_Classe, "C", "Classe", "");
    P = r.Identifiant(prof).Valeur;
    C = r.Identifiant(classe).Valeur;
    const std::int32_t m = matiere;
    RelireAvecFichiers({
        {".CRS", FichierTable(kTailleFormeCours,
                              {SlotCours(kCoursPere, kEtatPose, s15, s15, m, 0, 3),
                               SlotCours(kCoursFils, kEtatPose, s12, s12, m, 0, 3),
                               SlotCours(kCoursFils, kEtatPose, s34, s34, m, 0, 3),
                               SlotCours(kCoursFils, kEtatPose, s5, s5, m, 0, 3),
                               SlotCours(kCoursSimple, kEtatAPoser, s15, s15, m),
                               SlotCours(kCoursSimple, kEtatAPoser, s15, s15, m)})},
        {".RLC", FichierTable(kTailleFormeRelationCours,
                              {SlotRelation(P, F, s15), SlotRelation(P, A, s12), SlotRelation(P, B, s34),
                               SlotRelation(P, K, s5), SlotRelation(P, S1, s15), SlotRelation(P, S2, s15)})},
        {".RPC", FichierTable(kTailleFormeRelationParenteCours, {Cat({Entier(F), Entier(A)}), Cat({Entier(F), Entier(B)}),
                                                                  Cat({Entier(F), Entier(K)})})},
    });
  }

  static TNumeroArticle Numero(std::int32_t id) { return ModuleCours()->Numero(TIdentifiant(id)); }
  // The course changed in place and written.
  static void Changer(std::int32_t id, const std::function<void(TArticleCours&)>& changement) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(id)));
    changement(cours.Article());
    ASSERT_TRUE(cours.Reecrire());
  }
  static std::uint8_t Comparer(std::int32_t a, std::int32_t b, std::uint16_t masque) {
    return TCompactageCours::ComparerCours(Numero(a), Numero(b), masque);
  }
  bool CompacterCours(std::int32_t id) {
    EXPECT_TRUE(ModuleCours()->AllerA(TIdentifiant(id)));
    return CompactageCours().Compacter(false, 0);
  }
  // The weeks of the teacher's relations with a course.
  std::vector<Semaines> SemainesDuProf(std::int32_t id) {
    std::vector<Semaines> s;
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours& relations = *ModuleRelationCours();
    TPositionSauvee garde(cours.Table());
    if (!cours.AllerA(TIdentifiant(id))) return s;
    relations.ParcourirRelationsCoursCourant([&] {
      if (relations.ArticleCourant().Ressource == prof.Valeur) s.push_back(relations.ArticleCourant().Semaines);
      return false;
    });
    return s;
  }
  std::uint8_t Options(std::int32_t id) {
    TArticleCours c{};
    EXPECT_TRUE(Lire(id, c));
    return c.Options;
  }
  std::int32_t autreMatiere = 0;
};

// Each criterion alone, on two independent courses otherwise alike: the
// difference it gives under the merge's mask and under the mark's mask
// (which leaves the placement out).
struct CasCritere {
  const char* nom;
  std::function<void(TArticleCours& premier, TArticleCours& second, std::int32_t autreMatiere)> changer;
  std::uint8_t fusion;
  std::uint8_t marque;
};

TEST_F(Compactage, ChaqueCritereSeulDonneSaDifference) {
  PreparerFamille();
  const std::int32_t nonPlace = ContextePlanning().Grille.PlacesGrille;
  auto placer = [](TArticleCours& c, std::int32_t place, const Semaines& domaine) {
    c.Etat = kEtatPose;
    c.Place = place;
    c.Domaine = domaine;
  };
  const std::vector<CasCritere> cas = {
      {"Aucune", [](TArticleCours&, TArticleCours&, std::int32_t) {}, 0, 0},
      {"Duree", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Duree = 3; }, 6, 6},
      {"Matiere", [](TArticleCours&, TArticleCours& b, std::int32_t m) { b.Matiere = m; }, 6, 6},
      {"Typologie", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Typologie += 1; }, 2, 2},
      {"Ponderation", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Ponderation += 1; }, 2, 2},
      {"PonderationT2", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.PonderationT2 += 1; }, 2, 2},
      {"ModeAcces", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.ModeAcces = 1; }, 2, 2},
      {"Proprietaire", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Proprietaire.Affecter("ZZZ"); }, 2, 2},
      {"Site", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Site += 1; }, 2, 2},
      {"Mobilite", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Mobilite = 1; }, 2, 2},
      {"Fractionnement", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Fractionnement = 1; }, 2, 2},
      {"EtatsNonPlacesSemblables",
       [](TArticleCours& a, TArticleCours& b, std::int32_t) { a.Etat = kEtatAPoser, b.Etat = kEtatEchec; }, 0, 0},
      {"EtatNonPlacableContreAPoser", [](TArticleCours&, TArticleCours& b, std::int32_t) { b.Etat = kEtatNonPlacable; },
       1, 0},
      {"EtatsPlacesSemblablesMemePlaceSemainesDisjointes",
       [&](TArticleCours& a, TArticleCours& b, std::int32_t) {
         placer(a, 3, s12);
         placer(b, 3, s34);
         b.Etat = kEtatImpose;
       },
       0, 0},
      {"PlaceDifferente",
       [&](TArticleCours& a, TArticleCours& b, std::int32_t) {
         placer(a, 3, s12);
         placer(b, 5, s34);
       },
       1, 0},
      {"SemainesCommunes",
       [&](TArticleCours& a, TArticleCours& b, std::int32_t) {
         placer(a, 3, Semaines::De({1, 2, 3}));
         placer(b, 3, s34);
       },
       1, 0},
      // The placement is compared only when the second course is placed.
      {"SecondNonPlace",
       [&](TArticleCours& a, TArticleCours& b, std::int32_t) {
         placer(a, 3, s12);
         b.Place = nonPlace;
         b.Etat = kEtatEchec;
       },
       1, 0},
  };
  TArticleCours a0{}, b0{};
  ASSERT_TRUE(Lire(S1, a0));
  ASSERT_TRUE(Lire(S2, b0));
  const std::int32_t autre = std::int32_t(ModuleMatiere()->ArticleMatiere(autreMatiere).Valeur);
  for (const CasCritere& c : cas) {
    SCOPED_TRACE(c.nom);
    TArticleCours a = a0, b = b0;
    c.changer(a, b, autre);
    Changer(S1, [&](TArticleCours& x) { x = a; });
    Changer(S2, [&](TArticleCours& x) { x = b; });
    EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), c.fusion);
    EXPECT_EQ(Comparer(S1, S2, kMasqueCompactabilite), c.marque);
  }
}

// The memo texts compare on one line without case; the resources only when
// the second course is mobile, and then as a teaching difference.
TEST_F(Compactage, LeMemoSansCasseEtLesRessourcesDUnCoursMobile) {
  PreparerFamille();
  TCommandesCours& commandes = *CommandesCours();
  auto memo = [&](std::int32_t id, std::string_view texte) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(id)));
    ASSERT_TRUE(commandes.DonnerTexteMemoCoursCourant(texte));
  };
  memo(S1, "Salle informatique");
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 2) << "a memo against none";
  memo(S2, "SALLE Informatique");
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 0);
  memo(S2, "Salle de sport");
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 2);
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion & ~0x0080), 0);
  memo(S2, "Salle informatique");

  // The class joins S2: a difference only for mobile courses.
  ModuleRelationCours()->AjouterRessourceAuCours(Numero(S2), classe, s15);
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 0);
  Changer(S1, [](TArticleCours& c) { c.Mobilite = 1; });
  Changer(S2, [](TArticleCours& c) { c.Mobilite = 1; });
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 6) << "one resource more";
  EXPECT_EQ(Comparer(S1, S2, kMasqueCompactabilite), 6) << "the mark compares the resources too";
  ModuleRelationCours()->AjouterRessourceAuCours(Numero(S1), classe, s12);
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 6) << "the same resource on other weeks";
  ModuleRelationCours()->AjouterPresenceRessourceCours(Numero(S1), classe, s15, s15);
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 0);
}

// The first criterion that differs decides, in the fixed order.
TEST_F(Compactage, LePremierCritereQuiDiffereDecide) {
  PreparerFamille();
  Changer(S2, [](TArticleCours& c) {
    c.Typologie += 1;
    c.Etat = kEtatNonPlacable;
  });
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 2);
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion & ~0x0004), 1);
  Changer(S2, [](TArticleCours& c) { c.Duree = 4; });
  EXPECT_EQ(Comparer(S1, S2, kMasqueFusion), 6);
}

// Three children placed at one place on disjoint weeks merge into one, which
// then dissolves into its father: the father stands alone over every week,
// placed at the children's place, and the children are gone with their
// relations.
TEST_F(Compactage, DesFilsEgauxFusionnentEtLeDernierSeFondDansLePere) {
  PreparerFamille();
  const std::size_t cours = NombreCours(), relations = NombreRelations();
  EXPECT_TRUE(CompacterCours(B)) << "asked on a child";
  EXPECT_FALSE(Existe(A));
  EXPECT_FALSE(Existe(B));
  EXPECT_FALSE(Existe(K));
  EXPECT_EQ(NombreCours(), cours - 3);
  EXPECT_EQ(NombreRelations(), relations - 3);
  TArticleCours f{};
  ASSERT_TRUE(Lire(F, f));
  EXPECT_EQ(f.Parente, kCoursSimple);
  EXPECT_EQ(f.Etat, kEtatPose);
  EXPECT_EQ(f.Place, 3);
  EXPECT_EQ(f.Domaine, s15);
  EXPECT_EQ(f.NombreSemaines, 5);
  EXPECT_EQ(f.Options, 0);
  EXPECT_EQ(FilsDe(F), std::vector<std::int32_t>{});
  EnregistrerEtRelire();
  ASSERT_TRUE(Lire(F, f));
  EXPECT_EQ(f.Parente, kCoursSimple) << "on disk";
  EXPECT_FALSE(Existe(A));
}

// Two of three children merge: the kept one gains the other's weeks and its
// teacher's weeks, and takes its lock; the third (another length) stays,
// and the mark says the teaching differs.
TEST_F(Compactage, LaFusionReporteRessourcesSemainesEtVerrou) {
  PreparerFamille();
  Changer(B, [](TArticleCours& c) {
    c.Etat = kEtatImpose;
    c.Effectif = 30;
  });
  Changer(K, [](TArticleCours& c) { c.Duree = 4; });
  EXPECT_TRUE(CompacterCours(F));
  EXPECT_FALSE(Existe(B));
  TArticleCours a{};
  ASSERT_TRUE(Lire(A, a));
  EXPECT_EQ(a.Domaine, Semaines::De({1, 2, 3, 4}));
  EXPECT_EQ(a.NombreSemaines, 4);
  EXPECT_EQ(a.Etat, kEtatImpose) << "the lock passed on";
  EXPECT_EQ(a.Effectif, 30);
  EXPECT_EQ(SemainesDuProf(A), std::vector<Semaines>{Semaines::De({1, 2, 3, 4})});
  EXPECT_EQ(FilsDe(F), (std::vector<std::int32_t>{A, K}));
  for (std::int32_t id : {F, A, K}) EXPECT_EQ(Options(id), 6) << id;
  TArticleCours f{};
  ASSERT_TRUE(Lire(F, f));
  EXPECT_EQ(f.Etat, kEtatPose) << "the father's state is its children's dominant one (2 over 1)";
  EXPECT_EQ(f.NombreSemaines, 5);
  EXPECT_EQ(f.Duree, 2) << "the first child gives its length";
}

// The rebuilt father takes the first child's typology and weighting unless
// a later child's come first in their tables' main order (the typology's
// name, the weighting's value), whatever their record numbers.
TEST_F(Compactage, LePereReconstruitPrendTypologieEtPonderationPremieresDansLeurOrdre) {
  PreparerFamille();
  TModuleTypologieCours& typologies = *ModuleTypologieCours();
  ASSERT_TRUE(typologies.CreerTypologieCours("Zeta", ST_Cours));
  const std::int32_t td = std::int32_t(typologies.NumeroCourant().Valeur);
  ASSERT_TRUE(typologies.CreerTypologieCours("Alpha", ST_Cours));
  const std::int32_t option = std::int32_t(typologies.NumeroCourant().Valeur);
  ASSERT_GT(option, td) << "the later record comes first by name";
  TModulePonderation& ponderations = *ModulePonderation();
  const std::int32_t reference = std::int32_t(ponderations.NumeroPonderationReference().Valeur);
  ASSERT_TRUE(ponderations.CreerPonderation(1));
  const std::int32_t petite = std::int32_t(ponderations.NumeroCourant().Valeur);
  ASSERT_GT(petite, reference);
  // A and K alike (they merge), B of the later records.
  for (std::int32_t id : {A, K})
    Changer(id, [&](TArticleCours& c) {
      c.Typologie = td;
      c.Ponderation = reference;
    });
  Changer(B, [&](TArticleCours& c) {
    c.Typologie = option;
    c.Ponderation = petite;
  });
  EXPECT_TRUE(CompacterCours(F));
  EXPECT_EQ(FilsDe(F), (std::vector<std::int32_t>{A, B}));
  TArticleCours f{};
  ASSERT_TRUE(Lire(F, f));
  EXPECT_EQ(f.Typologie, option);
  EXPECT_EQ(f.Ponderation, petite);
}

// Children that differ only by their placement stay apart, and the final
// mark drops the placement bit; the mark alone (no merge) leaves the
// placement out too.
TEST_F(Compactage, DesFilsQuiNeDifferentQueParLeurPlacementRestentSansMarque) {
  PreparerFamille();
  Changer(B, [](TArticleCours& c) { c.Place = 7; });
  Changer(K, [](TArticleCours& c) { c.Place = 9; });
  for (std::int32_t id : {F, A, B, K}) Changer(id, [](TArticleCours& c) { c.Options = 1; });
  EXPECT_FALSE(CompacterCours(F));
  EXPECT_EQ(FilsDe(F), (std::vector<std::int32_t>{A, B, K}));
  for (std::int32_t id : {F, A, B, K}) EXPECT_EQ(Options(id), 0) << id;

  Changer(K, [](TArticleCours& c) { c.Ponderation += 1; });
  ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(A)));
  CompactageCours().EvaluerCompactabiliteCoursCourant();
  for (std::int32_t id : {F, A, B, K}) EXPECT_EQ(Options(id), 2) << id;
  EXPECT_EQ(ModuleCours()->IdentifiantCourant().Valeur, A) << "the cursor is kept";
}

// While suspended, compaction does nothing and answers True; suspensions
// nest, and resuming never goes below zero.
TEST_F(Compactage, SuspendueRienNeSeFaitEtLaSuspensionSImbrique) {
  PreparerFamille();
  TCompactageCours& compactage = CompactageCours();
  compactage.ReprendreCompactage();
  EXPECT_EQ(compactage.Suspension(), 0);
  {
    TSuspensionCompactage un;
    {
      TSuspensionCompactage deux;
      EXPECT_TRUE(CompacterCours(F));
    }
    EXPECT_EQ(compactage.Suspension(), 1);
    EXPECT_TRUE(CompacterCours(F));
    EXPECT_EQ(FilsDe(F), (std::vector<std::int32_t>{A, B, K})) << "nothing merged while suspended";
  }
  EXPECT_EQ(compactage.Suspension(), 0);
  EXPECT_TRUE(CompacterCours(F));
  EXPECT_FALSE(Existe(A));
}

// An independent course is not compacted.
TEST_F(Compactage, UnCoursIndependantNEstPasCompacte) {
  PreparerFamille();
  const std::size_t cours = NombreCours();
  EXPECT_FALSE(CompacterCours(S1));
  EXPECT_EQ(NombreCours(), cours);
}

// The three guards give back what they took, an exception included.
TEST_F(Compactage, LesGardesRendentCeQuellesOntPrisMemeSurUneException) {
  TContextePlacementLocal local;
  local->ModePlacement = 7;
  local->PlacementManuelEnCours = false;
  struct Cas {
    const char* nom;
    std::function<void()> garder;
  };
  const std::vector<Cas> cas = {
      {"Suspension", [] {
         TSuspensionCompactage g;
         EXPECT_EQ(CompactageCours().Suspension(), 1);
         throw std::runtime_error("x");
       }},
      {"Mode", [] {
         TModePlacementGarde g(true, 3);
         EXPECT_EQ(ContextePlacement().ModePlacement, 3);
         throw std::runtime_error("x");
       }},
      {"ModeNonRemplace", [] {
         TModePlacementGarde g(false, 3);
         EXPECT_EQ(ContextePlacement().ModePlacement, 7);
         throw std::runtime_error("x");
       }},
      {"Manuel", [] {
         TPlacementManuelGarde g;
         EXPECT_TRUE(ContextePlacement().PlacementManuelEnCours);
         throw std::runtime_error("x");
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_THROW(c.garder(), std::runtime_error);
    EXPECT_EQ(CompactageCours().Suspension(), 0);
    EXPECT_EQ(ContextePlacement().ModePlacement, 7);
    EXPECT_FALSE(ContextePlacement().PlacementManuelEnCours);
  }
}

// Through the dispatcher: the single command answers its result and the
// course's Numero; the list answers the courses whose compaction merged
// something, and broadcasts the deletions.
TEST_F(Compactage, LesCommandesDeCompactageRepondentEtDiffusent) {
  PreparerFamille();
  const OctetsV seul = Requete(CM_COMPACTER_COURS, S1);
  EXPECT_EQ(seul, Cat({OctetsV{0}, Entier(S1)}));
  const OctetsV liste = Requete(CM_COMPACTER_LISTE_COURS, 0, Liste({S1, F}));
  EXPECT_EQ(liste, Cat({OctetsV{1}, Liste({F})}));
  EXPECT_FALSE(Existe(A));
  const std::vector<std::uint8_t> diffusions = Diffusions(Table(kGenreTableCours));
  EXPECT_EQ(std::count(diffusions.begin(), diffusions.end(), 2), 3) << "three children deleted";
}

// After a base older than 3.1.0 is read, every father is compacted once; a
// base of the current version is read as it stands.
TEST_F(Compactage, UneBaseAnterieureA310CompacteSesPeresApresLecture) {
  PreparerFamille();
  TypeVersion& version = GlobalesBase().VersionBaseCourante;
  const TypeVersion courante = version;
  ApresLectureBase();
  EXPECT_EQ(FilsDe(F), (std::vector<std::int32_t>{A, B, K})) << "the current version";
  version.Partie1 = 3;
  version.Partie2 = 0;
  version.Partie3 = 27;
  ApresLectureBase();
  version = courante;
  EXPECT_FALSE(Existe(A));
  TArticleCours f{};
  ASSERT_TRUE(Lire(F, f));
  EXPECT_EQ(f.Parente, kCoursSimple);
}

}  // namespace
