// The placing commands of the courses through the dispatcher and the
// program's wiring, with the real engine and compaction: placing at a free
// place and refusing a taken or impossible one with nothing changed,
// forcing, a locked course kept locked, lengths, unplacing one course and a
// list, the state commands, and adding, removing and replacing resources.
#include <gtest/gtest.h>

#include <algorithm>

#include "OutilsCommandesCours.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/PlacementCours.h"
#include "planning/placement/ContextePlacement.h"
#include "planning/placement/PoserCours.h"

using namespace essai_commandes_cours;

namespace {

const Semaines s12 = Semaines::De({1, 2}), s14 = Semaines::De({1, 2, 3, 4}), s15 = Semaines::De({1, 2, 3, 4, 5});

// The block of a placement.
OctetsV BlocPlacement(std::int32_t place, std::uint8_t etat, const Semaines& w, std::uint8_t diagnostics = 0,
                      std::uint8_t forcer = 0, const Semaines& evaluation = Semaines::Tous()) {
  return Cat({Entier(place), OctetsV{etat}, Semaine(w), OctetsV{diagnostics, forcer, 0, 0, 0}, Semaine(evaluation)});
}
OctetsV BlocDuree(std::int32_t duree, std::uint8_t garderFin, const Semaines& w) {
  return Cat({Entier(duree), OctetsV{garderFin, 0}, Semaine(w)});
}
OctetsV BlocDepose(std::uint8_t proteges, const Semaines& w) { return Cat({OctetsV{0, proteges}, Semaine(w)}); }

class PlacementCours : public BaseCours {
 protected:
  void SetUp() override {
    Preparer();
    ContextePlanning().Parametres.OptionFichierRacineHTML = true;
  }
  void TearDown() override { ContextePlanning().Parametres.OptionFichierRacineHTML = false; }

  std::int32_t NonPlace() const { return ContextePlanning().Grille.PlacesGrille; }
  std::int32_t ParJour() const { return ContextePlanning().Grille.PlacesParJour; }
  TArticleCours CoursDe(std::int32_t id) {
    TArticleCours c{};
    EXPECT_TRUE(Lire(id, c)) << id;
    return c;
  }
  std::vector<std::uint8_t> DiffusionsCours() { return Diffusions(Table(kGenreTableCours)); }
  // The modified weeks of a resource; and cleared.
  Semaines DomaineModifie(TNumeroArticle r) {
    TModuleRessource& ressources = *ModuleRessource();
    TPositionSauvee garde(ressources.Table());
    EXPECT_TRUE(ressources.AllerARessource(r));
    return ressources.ArticleCourant().DomaineModifie;
  }
  void ViderDomaineModifie(TNumeroArticle r) {
    TModuleRessource& ressources = *ModuleRessource();
    TPositionSauvee garde(ressources.Table());
    ASSERT_TRUE(ressources.AllerARessource(r));
    ressources.ModifierDomaineModifie(false, Semaines::Tous());
    serveur.modifications.clear();
  }
  void Changer(std::int32_t id, const std::function<void(TArticleCours&)>& changement) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(id)));
    changement(cours.Article());
    ASSERT_TRUE(cours.Reecrire());
    serveur.modifications.clear();
  }
  // The weeks of a resource's relation with a course (empty: none).
  Semaines Presence(std::int32_t id, TNumeroArticle ressource) {
    TModuleRelationCours& relations = *ModuleRelationCours();
    TPositionSauvee garde(relations.Table());
    const TNumeroArticle cours = ModuleCours()->Numero(TIdentifiant(id));
    if (!relations.AllerANiemeRelationRessourceCours(cours, ressource, 1)) return Semaines{};
    return relations.ArticleCourant().Semaines;
  }
};

// Placing at a free place answers the result and the course's Numero,
// broadcasts the change and marks the weeks on the course's resources.
TEST_F(PlacementCours, PlacerALaPlaceLibreRepondEtMarqueLesSemaines) {
  ViderDomaineModifie(prof);
  ViderDomaineModifie(classe);
  EXPECT_EQ(Requete(CM_PLACER_COURS, SEUL, BlocPlacement(0, kEtatPose, s15)), Cat({OctetsV{1}, Entier(SEUL)}));
  const TArticleCours c = CoursDe(SEUL);
  EXPECT_EQ(c.Etat, kEtatPose);
  EXPECT_EQ(c.Place, 0);
  EXPECT_EQ(c.Domaine, s15);
  EXPECT_FALSE(DiffusionsCours().empty());
  EXPECT_EQ(DomaineModifie(prof), s15);
  EXPECT_EQ(DomaineModifie(classe), s15);
  EXPECT_FALSE(ContextePlacement().PlacementManuelEnCours) << "the flag is put back";
  EnregistrerEtRelire();
  EXPECT_EQ(CoursDe(SEUL).Place, 0) << "on disk";
}

// Bad requests and taken places: False, nothing changed, nothing broadcast.
struct CasPlacementRefuse {
  const char* nom;
  std::int32_t cours;
  // The place from the grid: -1 none given, else as is.
  std::function<OctetsV(std::int32_t nonPlace, std::int32_t parJour)> bloc;
};

TEST_F(PlacementCours, UnePlaceHorsGrilleOuPriseEstRefuseeSansRienChanger) {
  const std::vector<CasPlacementRefuse> cas = {
      {"PlaceNegative", SEUL, [](std::int32_t, std::int32_t) { return BlocPlacement(-1, kEtatPose, s15); }},
      {"PlaceAuDelaDeLaGrille", SEUL, [](std::int32_t n, std::int32_t) { return BlocPlacement(n + 1, kEtatPose, s15); }},
      {"CoursQuiDepasseLaJournee", SEUL,
       [](std::int32_t, std::int32_t j) { return BlocPlacement(j - 1, kEtatPose, s15); }},
      {"EtatPlaceSansPlace", SEUL, [](std::int32_t n, std::int32_t) { return BlocPlacement(n, kEtatPose, s15); }},
      {"EtatInconnu", SEUL, [](std::int32_t, std::int32_t) { return BlocPlacement(0, 9, s15); }},
      {"BlocCourt", SEUL,
       [](std::int32_t, std::int32_t) {
         OctetsV b = BlocPlacement(0, kEtatPose, s15);
         b.pop_back();
         return b;
       }},
      {"CoursInconnu", 9999, [](std::int32_t, std::int32_t) { return BlocPlacement(0, kEtatPose, s15); }},
      // The teacher holds place 5 on weeks 1-4 in course 510.
      {"PlacePrise", SEUL, [](std::int32_t, std::int32_t) { return BlocPlacement(5, kEtatPose, s15); }},
      {"PlacePriseAvecDiagnostics", SEUL, [](std::int32_t, std::int32_t) { return BlocPlacement(5, kEtatPose, s15, 1); }},
  };
  const TArticleCours seul = CoursDe(SEUL), pose = CoursDe(POSE);
  for (const CasPlacementRefuse& c : cas) {
    SCOPED_TRACE(c.nom);
    serveur.modifications.clear();
    EXPECT_EQ(Requete(CM_PLACER_COURS, std::uint32_t(c.cours), c.bloc(NonPlace(), ParJour())), OctetsV{0});
    EXPECT_EQ(CoursDe(SEUL).Etat, seul.Etat);
    EXPECT_EQ(CoursDe(SEUL).Place, seul.Place);
    EXPECT_EQ(CoursDe(POSE).Place, pose.Place);
    EXPECT_TRUE(serveur.modifications.empty());
  }
}

// Forced (with or without the diagnostics byte), the placement unplaces the
// blocking course, marked as unplaced by another's placement; a locked
// course asked for state 2 stays locked.
TEST_F(PlacementCours, ForcerDeposeLeGenantEtUnCoursVerrouilleLeReste) {
  for (const std::uint8_t diagnostics : {0, 1}) {
    SCOPED_TRACE(diagnostics);
    ASSERT_EQ(Requete(CM_PLACER_COURS, SEUL, BlocPlacement(5, kEtatPose, s15, diagnostics, 1)),
              Cat({OctetsV{1}, Entier(SEUL)}));
    EXPECT_EQ(CoursDe(SEUL).Place, 5);
    EXPECT_EQ(CoursDe(POSE).Etat, kEtatAPoser);
    EXPECT_EQ(CoursDe(POSE).Place, NonPlace());
    EXPECT_TRUE(CoursDe(POSE).IndicateursPlacement & kMarqueDeposee);
    EXPECT_FALSE(ContextePlacement().PlacementManuelEnCours);
    // Both back as they were.
    ASSERT_EQ(Requete(CM_DEPOSER_COURS, SEUL, BlocDepose(0, s15)), Cat({OctetsV{1}, Entier(SEUL)}));
    ASSERT_EQ(Requete(CM_PLACER_COURS, POSE, BlocPlacement(5, kEtatPose, Semaines::De({1, 2, 3, 4}))),
              Cat({OctetsV{1}, Entier(POSE)}));
  }

  Changer(SEUL, [](TArticleCours& c) { c.Etat = kEtatImpose; });
  EXPECT_EQ(Requete(CM_PLACER_COURS, SEUL, BlocPlacement(9, kEtatPose, s15)), Cat({OctetsV{1}, Entier(SEUL)}));
  EXPECT_EQ(CoursDe(SEUL).Place, 9);
  EXPECT_EQ(CoursDe(SEUL).Etat, kEtatImpose);
}

// The length: growing forward where the places are free; keeping the end
// moves the place back, refused when the teacher is busy before it; a
// length of none or past the day is refused.
TEST_F(PlacementCours, LaDureeGranditOuLaPlaceLibreLePermet) {
  TCommandesCours& commandes = *CommandesCours();
  {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(POSE)));
    // The teacher is at 3-4 on weeks 1-2 (child 204): nothing before 5.
    EXPECT_EQ(commandes.LongueurPossibleCours(true, false, s15), 2);
    EXPECT_EQ(commandes.LongueurPossibleCours(false, false, s15), ParJour() - 5);
    EXPECT_EQ(commandes.LongueurPossibleCours(true, true, s15), 2) << "judged by the occupation causes";
  }
  EXPECT_EQ(Requete(CM_MODIFIER_DUREE_COURS, POSE, BlocDuree(3, 1, s15)), OctetsV{0});
  EXPECT_EQ(CoursDe(POSE).Duree, 2);
  EXPECT_EQ(Requete(CM_MODIFIER_DUREE_COURS, POSE, BlocDuree(3, 0, s15)), Cat({OctetsV{1}, Entier(POSE)}));
  EXPECT_EQ(CoursDe(POSE).Duree, 3);
  EXPECT_EQ(CoursDe(POSE).Place, 5);
  for (std::int32_t duree : {0, ParJour() + 1}) {
    SCOPED_TRACE(duree);
    EXPECT_EQ(Requete(CM_MODIFIER_DUREE_COURS, POSE, BlocDuree(duree, 0, s15)), OctetsV{0});
    EXPECT_EQ(CoursDe(POSE).Duree, 3);
  }
  // Course 612 has no resource: placed at 10, it grows back to 8.
  ASSERT_EQ(Requete(CM_PLACER_COURS, NU, BlocPlacement(10, kEtatPose, s15)), Cat({OctetsV{1}, Entier(NU)}));
  EXPECT_EQ(Requete(CM_MODIFIER_DUREE_COURS, NU, BlocDuree(4, 1, s15)), Cat({OctetsV{1}, Entier(NU)}));
  EXPECT_EQ(CoursDe(NU).Place, 8);
  EXPECT_EQ(CoursDe(NU).Duree, 4);
  EXPECT_EQ(commandes.VerifierPlacementCours(ModuleCours()->Numero(TIdentifiant(NU)), 4, true, s12, false), 1)
      << "only part of the weeks";
  EXPECT_EQ(commandes.VerifierPlacementCours(TNumeroArticle(), 4, true, s15, false), 16);
}

// The placement check's codes, each in the order of its conditions: no
// course (16), no right (17), a length of none or past the day (15), a
// course locked against the requester (4), a length the places around do
// not allow (2), a change on part of the course (1), else 0.
struct CasVerification {
  const char* nom;
  std::int32_t cours;
  std::int32_t duree;
  bool garderFin;
  Semaines semaines;
  const char* requerant;
  std::int32_t code;
};

TEST_F(PlacementCours, LaVerificationDuPlacementDonneSonCodeDansLOrdre) {
  Changer(SEUL, [](TArticleCours& c) {
    c.ModeAcces = 1;
    c.Proprietaire.Affecter("ZZZ");
  });
  const std::vector<CasVerification> cas = {
      {"CoursInconnu", 9999, 3, false, s15, "ADM", 16},
      {"SansDroit", POSE, 0, false, s15, "CON", 17},
      {"DureeNulle", POSE, 0, false, s15, "ADM", 15},
      {"PlusLongQueLaJournee", POSE, 99, false, s15, "ADM", 15},
      {"VerrouilleContreLeRequerant", SEUL, 99, false, s15, "MOD", 15},
      {"VerrouilleContreLeRequerantDureePossible", SEUL, 3, false, s15, "MOD", 4},
      {"VerrouillePourSonAdministrateur", SEUL, 3, false, s15, "ADM", 0},
      {"PlacesAvantPrises", POSE, 3, true, s15, "ADM", 2},
      {"UnFils", FILS, 2, false, s15, "ADM", 1},
      {"UnePartieDesSemainesDuCoursPlace", POSE, 3, false, s12, "ADM", 1},
      {"UnePartieDesSemainesDuCoursAPlacer", NU, 3, false, s12, "ADM", 1},
      {"ToutLeCours", POSE, 3, false, s15, "ADM", 0},
  };
  TCommandesCours& commandes = *CommandesCours();
  for (const CasVerification& c : cas) {
    SCOPED_TRACE(c.nom);
    requerants.code = c.requerant;
    ContexteRequete().CodeUtilisateurCourant = std::string_view(c.requerant);
    ContexteRequete().CodeRequeteCourante = CM_MODIFIER_DUREE_COURS;
    const std::int32_t code = commandes.VerifierPlacementCours(ModuleCours()->Numero(TIdentifiant(c.cours)), c.duree,
                                                               c.garderFin, c.semaines, false);
    ContexteRequete().CodeRequeteCourante = 0;
    requerants.code = "ADM";
    ContexteRequete().CodeUtilisateurCourant = std::string_view("ADM");
    EXPECT_EQ(code, c.code);
  }
}

// Unplacing: a placed course answers True; one to place, or a locked one
// whose state is protected, False; a failed course is unplaced even when
// its weeks miss the asked ones.
TEST_F(PlacementCours, DeposerSelonLEtatEtLesEtatsProteges) {
  EXPECT_EQ(Requete(CM_DEPOSER_COURS, SEUL, BlocDepose(0, s15)), OctetsV{0});
  Changer(POSE, [](TArticleCours& c) { c.Etat = kEtatImpose; });
  EXPECT_EQ(Requete(CM_DEPOSER_COURS, POSE, BlocDepose(kBitsEtatsVerrouilles, s15)), OctetsV{0});
  EXPECT_EQ(CoursDe(POSE).Etat, kEtatImpose);
  EXPECT_EQ(Requete(CM_DEPOSER_COURS, POSE, BlocDepose(0, s15)), Cat({OctetsV{1}, Entier(POSE)}));
  EXPECT_EQ(CoursDe(POSE).Etat, kEtatAPoser);
  EXPECT_EQ(CoursDe(POSE).Place, NonPlace());
  Changer(NU, [](TArticleCours& c) { c.Etat = kEtatEchec; });
  EXPECT_EQ(Requete(CM_DEPOSER_COURS, NU, BlocDepose(0, Semaines::De({30}))), Cat({OctetsV{1}, Entier(NU)}));
  EXPECT_EQ(CoursDe(NU).Etat, kEtatAPoser);
}

// Unplacing a list: the child unplaced joins its sibling (both to place and
// alike), the family dissolves, and the answer names the father that
// carries it now, beside the other course unplaced.
TEST_F(PlacementCours, DeposerUneListeRepondLeCoursQuiPorteLeFilsFusionne) {
  const OctetsV r = Requete(CM_DEPOSER_LISTE_COURS, 0, Cat({BlocDepose(0, s15), Liste({FILS, POSE})}));
  EXPECT_FALSE(Existe(FILS));
  EXPECT_FALSE(Existe(FILS2));
  EXPECT_EQ(CoursDe(PERE).Parente, kCoursSimple);
  EXPECT_EQ(CoursDe(PERE).Etat, kEtatAPoser);
  EXPECT_EQ(r, Cat({OctetsV{1}, Liste({PERE, POSE})}));
}

// Unplacing a father unplaces its children and compacts the family: the
// child unplaced joins its sibling to place and the father stands alone;
// with the child's lock protected nothing is unplaced and the family stays.
TEST_F(PlacementCours, DeposerUnPereDeposeSesFilsPuisCompacte) {
  Changer(FILS, [](TArticleCours& c) { c.Etat = kEtatImpose; });
  Requete(CM_DEPOSER_COURS, PERE, BlocDepose(kBitsEtatsVerrouilles, s15));
  EXPECT_EQ(CoursDe(FILS).Etat, kEtatImpose);
  EXPECT_EQ(FilsDe(PERE), (std::vector<std::int32_t>{FILS, FILS2}));

  Requete(CM_DEPOSER_COURS, PERE, BlocDepose(0, s15));
  EXPECT_FALSE(Existe(FILS));
  EXPECT_FALSE(Existe(FILS2));
  const TArticleCours pere = CoursDe(PERE);
  EXPECT_EQ(pere.Parente, kCoursSimple);
  EXPECT_EQ(pere.Etat, kEtatAPoser);
  EXPECT_EQ(pere.Place, NonPlace());
}

// The length of a list: each course whose weeks meet the asked ones and
// that may take the length changes; the answer counts and lists them.
struct CasDureeListe {
  const char* nom;
  std::int32_t duree;
  std::uint8_t garderFin;
  Semaines semaines;
  std::vector<std::int32_t> changes;
};

TEST_F(PlacementCours, LaDureeDUneListeCompteEtListeLesCoursChanges) {
  const std::vector<CasDureeListe> cas = {
      // 510 cannot grow backwards (its teacher is at 3-4 on weeks 1-2).
      {"GarderLaFin", 3, 1, s15, {NU}},
      {"GarderLeDebut", 4, 0, s15, {POSE, NU}},
      {"SemainesHorsDesCours", 4, 0, Semaines::De({30}), {}},
      {"PlusLongQueLaJournee", 99, 0, s15, {}},
  };
  for (const CasDureeListe& c : cas) {
    SCOPED_TRACE(c.nom);
    const TArticleCours pose = CoursDe(POSE), nu = CoursDe(NU);
    const OctetsV r = Requete(CM_MODIFIER_DUREE_LISTE_COURS, 0,
                              Cat({Entier(c.duree), OctetsV{c.garderFin, 0}, Semaine(c.semaines), OctetsV(3, 0),
                                   Liste({POSE, NU, 9999})}));
    OctetsV liste = Entier(std::int32_t(c.changes.size()));
    for (std::int32_t id : c.changes) liste = Cat({liste, Entier(id)});
    EXPECT_EQ(r, Cat({OctetsV{1}, Entier(std::int32_t(c.changes.size())), liste}));
    for (const auto& [id, avant] : {std::pair{POSE, pose}, std::pair{NU, nu}}) {
      const bool change = std::find(c.changes.begin(), c.changes.end(), id) != c.changes.end();
      EXPECT_EQ(CoursDe(id).Duree, change ? c.duree : avant.Duree) << id;
      EXPECT_EQ(CoursDe(id).Place, avant.Place) << id << ": the start kept";
    }
  }
}

// The state commands, single form: each from its states only.
struct CasEtat {
  std::uint32_t code;
  std::uint8_t avant;
  std::uint8_t apres;  // the state after (avant when refused)
};

TEST_F(PlacementCours, ChaqueCommandeDEtatPartDeSesEtatsSeulement) {
  const std::vector<CasEtat> cas = {
      {CM_VERROUILLER_COURS, kEtatPose, kEtatImpose},         {CM_VERROUILLER_COURS, kEtatTjsPose, kEtatImpose},
      {CM_VERROUILLER_COURS, kEtatAPoser, kEtatAPoser},       {CM_VERROUILLER_SOUPLE_COURS, kEtatImpose, kEtatTjsPose},
      {CM_VERROUILLER_SOUPLE_COURS, kEtatPose, kEtatTjsPose}, {CM_DEVERROUILLER_COURS, kEtatImpose, kEtatPose},
      {CM_DEVERROUILLER_COURS, kEtatTjsPose, kEtatPose},      {CM_DEVERROUILLER_COURS, kEtatEchec, kEtatEchec},
      {CM_RENDRE_PLACABLE_COURS, kEtatNonPlacable, kEtatAPoser}, {CM_RENDRE_PLACABLE_COURS, kEtatAPoser, kEtatAPoser},
      {CM_RENDRE_NON_PLACABLE_COURS, kEtatAPoser, kEtatNonPlacable},
      {CM_RENDRE_NON_PLACABLE_COURS, kEtatEchec, kEtatNonPlacable},
      {CM_RENDRE_NON_PLACABLE_COURS, kEtatPose, kEtatPose},
  };
  for (const CasEtat& c : cas) {
    SCOPED_TRACE(std::to_string(c.code) + " from " + std::to_string(c.avant));
    Changer(POSE, [&](TArticleCours& a) { a.Etat = c.avant; });
    Requete(c.code, POSE);
    EXPECT_EQ(CoursDe(POSE).Etat, c.apres);
    EXPECT_EQ(DiffusionsCours().empty(), c.avant == c.apres);
  }
}

// Unlocking one child recomputes its father's state from its children; the
// list form skips the courses already in the target state.
TEST_F(PlacementCours, DeverrouillerUnFilsRecalculeLePereEtLaListeSauteCeuxDejaVerrouilles) {
  Changer(FILS, [](TArticleCours& c) { c.Etat = kEtatImpose; });
  Changer(PERE, [](TArticleCours& c) { c.Etat = kEtatImpose; });
  Requete(CM_DEVERROUILLER_COURS, FILS);
  EXPECT_EQ(CoursDe(FILS).Etat, kEtatPose);
  EXPECT_EQ(CoursDe(PERE).Etat, kEtatAPoser) << "3 dominates 2";
  Changer(SEUL, [](TArticleCours& c) { c.Etat = kEtatImpose; });
  const OctetsV r = Requete(CM_VERROUILLER_LISTE_COURS, 0, Liste({SEUL, POSE}));
  EXPECT_EQ(r, Cat({OctetsV{1}, Liste({POSE})}));
  EXPECT_EQ(CoursDe(POSE).Etat, kEtatImpose);
}

// Resources: added on the course's weeks, removed, replaced in a list.
TEST_F(PlacementCours, AjouterRetirerEtRemplacerDesRessources) {
  const OctetsV ajout = Cat({Entier(C), Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0, 0}, OctetsV{0}});
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, POSE, ajout), OctetsV{1});
  EXPECT_EQ(Presence(POSE, classe), s14) << "cut to the course's weeks";

  const OctetsV retrait =
      Cat({Entier(C), Semaine(Semaines::Tous()), Semaine(Semaines::Tous()), OctetsV{0, 0}, Entier(0), OctetsV{0}});
  EXPECT_EQ(Requete(CM_RETIRER_RESSOURCE_COURS_COURANT, POSE, retrait), OctetsV{1});
  EXPECT_TRUE(Presence(POSE, classe).EstVide());

  // The teacher replaced by the class in 408 and 510 (the class is already
  // in 408 on every week).
  const OctetsV remplacement = Cat({Entier(P), OctetsV{1}, Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0}, Entier(1),
                                    Liste({SEUL, POSE}), Liste({C})});
  EXPECT_EQ(Requete(CM_REMPLACER_RESSOURCES_COURS, 0, remplacement), Cat({OctetsV{1}, Liste({SEUL, POSE})}));
  for (std::int32_t id : {SEUL, POSE}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Presence(id, prof).EstVide());
    EXPECT_FALSE(Presence(id, classe).EstVide());
  }
}


// A resource added to a father goes to each child on the weeks it holds; replacing the teacher by the class in a child changes that child
// alone, in the father every child, and the answer names the course asked.
TEST_F(PlacementCours, RessourcesAjouteesEtRemplaceesSurUnPereEtSurUnFils) {
  const OctetsV ajout = Cat({Entier(C), Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0, 0}, OctetsV{0}});
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, PERE, ajout), OctetsV{1});
  for (std::int32_t id : {FILS, FILS2}) EXPECT_EQ(Presence(id, classe), CoursDe(id).Domaine) << id;
  ASSERT_EQ(Requete(CM_RETIRER_RESSOURCE_COURS_COURANT, PERE,
                    Cat({Entier(C), Semaine(Semaines::Tous()), Semaine(Semaines::Tous()), OctetsV{0, 0}, Entier(0),
                         OctetsV{1}})),
            OctetsV{1});
  for (std::int32_t id : {FILS, FILS2}) EXPECT_TRUE(Presence(id, classe).EstVide()) << id;

  auto remplacer = [&](std::int32_t cours) {
    return Requete(CM_REMPLACER_RESSOURCES_COURS, 0,
                   Cat({Entier(P), OctetsV{1}, Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0}, Entier(1),
                        Liste({cours}), Liste({C})}));
  };
  EXPECT_EQ(remplacer(FILS), Cat({OctetsV{1}, Liste({FILS})}));
  EXPECT_TRUE(Presence(FILS, prof).EstVide());
  EXPECT_EQ(InterSemaines(Presence(FILS, classe), s12), s12);
  EXPECT_EQ(Presence(FILS2, prof), Semaines::De({3, 4, 5})) << "the sibling keeps its teacher";
  EXPECT_TRUE(Presence(FILS2, classe).EstVide());

  EXPECT_EQ(remplacer(PERE), Cat({OctetsV{1}, Liste({PERE})}));
  for (std::int32_t id : {FILS, FILS2}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Presence(id, prof).EstVide());
    EXPECT_EQ(InterSemaines(Presence(id, classe), CoursDe(id).Domaine), CoursDe(id).Domaine);
  }
}

// A replacement block that asks too many repetitions, whose lists count
// more than its bytes hold, or that names an unknown old resource: False,
// nothing changed, nothing broadcast.
TEST_F(PlacementCours, UnRemplacementMalFormeEstRefuseSansRienChanger) {
  auto bloc = [&](std::int32_t ancienne, std::int32_t repetitions, const OctetsV& cours, const OctetsV& nouvelles) {
    return Cat({Entier(ancienne), OctetsV{1}, Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0}, Entier(repetitions), cours,
                nouvelles});
  };
  const std::vector<std::pair<const char*, OctetsV>> cas = {
      {"TropDeRepetitions", bloc(P, 101, Liste({SEUL}), Liste({C}))},
      {"RepetitionsNegatives", bloc(P, -1, Liste({SEUL}), Liste({C}))},
      {"ListeDeCoursAuDelaDesOctets", bloc(P, 1, Cat({Entier(1000), Entier(SEUL)}), Liste({C}))},
      {"ListeDeRessourcesAuDelaDesOctets", bloc(P, 1, Liste({SEUL}), Cat({Entier(1000), Entier(C)}))},
      {"AncienneRessourceInconnue", bloc(99999, 1, Liste({SEUL}), Liste({C}))},
      {"NiAncienneNiNouvelle", bloc(0, 1, Liste({SEUL}), Liste({}))},
  };
  const Semaines prof408 = Presence(SEUL, prof), classe408 = Presence(SEUL, classe);
  for (const auto& [nom, b] : cas) {
    SCOPED_TRACE(nom);
    serveur.modifications.clear();
    EXPECT_EQ(Requete(CM_REMPLACER_RESSOURCES_COURS, 0, b), OctetsV{0});
    EXPECT_TRUE(serveur.modifications.empty());
    EXPECT_EQ(Presence(SEUL, prof), prof408);
    EXPECT_EQ(Presence(SEUL, classe), classe408);
  }
}

// A resource added to a mobile child takes its father's potential weeks.
TEST_F(PlacementCours, UneRessourceAjouteeAUnFilsPrendLePotentielDuPere) {
  Changer(FILS2, [](TArticleCours& c) {
    c.Mobilite = 1;
    c.Potentiel = Semaines::De({3, 4, 5});
  });
  const OctetsV ajout = Cat({Entier(C), Semaine(Semaines::Tous()), OctetsV{0, 0, 0, 0, 0}, OctetsV{0}});
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS_COURANT, FILS2, ajout), OctetsV{1});
  EXPECT_EQ(Presence(FILS2, classe), s15);
}

// Every placing, mode and resource command with a block one byte short of
// its form: False, nothing changed, nothing broadcast.
TEST_F(PlacementCours, UnBlocTropCourtEstRefuseSansRienChanger) {
  const std::vector<std::pair<std::uint32_t, std::size_t>> cas = {
      {CM_MODIFIER_DUREE_COURS, 13}, {CM_MODIFIER_DUREE_LISTE_COURS, 20}, {CM_PLACER_COURS, 24},
      {CM_DEPOSER_COURS, 9},         {CM_DEPOSER_LISTE_COURS, 13},        {CM_VERROUILLER_LISTE_COURS, 4},
      {CM_COMPACTER_LISTE_COURS, 4}, {CM_FRACTIONNER_COURS, 18},          {CM_AJOUTER_RESSOURCE_COURS_COURANT, 17},
      {CM_REMPLACER_RESSOURCES_COURS, 28}, {CM_RETIRER_RESSOURCE_COURS_COURANT, 25},
      {CM_MODIFIER_FRACTIONNEMENT_COURS, 1}, {CM_MODIFIER_MOBILITE_COURS, 1}, {CM_MODIFIER_MODE_COURS, 2},
  };
  const TArticleCours avant = CoursDe(POSE);
  for (const auto& [code, taille] : cas) {
    SCOPED_TRACE(std::to_string(code));
    serveur.modifications.clear();
    EXPECT_EQ(Requete(code, POSE, OctetsV(taille - 1, 0)), OctetsV{0});
    EXPECT_TRUE(serveur.modifications.empty());
    EXPECT_EQ(CoursDe(POSE).Etat, avant.Etat);
    EXPECT_EQ(CoursDe(POSE).Duree, avant.Duree);
  }
}

}  // namespace
