// The mobility and split modes of courses and the splitting of a course
// through the program's wiring: the modes a course may take, mobility
// turned on and off on an independent course and on a father, the list
// form passing over a child, and the splitting of an independent course and
// of a child, by request and by a placement on part of the weeks.
#include <gtest/gtest.h>

#include <tuple>

#include "OutilsCommandesCours.h"
#include "planning/entities/PlacementCours.h"

using namespace essai_commandes_cours;

namespace {

const Semaines s12 = Semaines::De({1, 2}), s35 = Semaines::De({3, 4, 5}), s15 = Semaines::De({1, 2, 3, 4, 5});

class Fractionnement : public BaseCours {
 protected:
  void SetUp() override { Preparer(); }
  TArticleCours CoursDe(std::int32_t id) {
    TArticleCours c{};
    EXPECT_TRUE(Lire(id, c)) << id;
    return c;
  }
  void Changer(std::int32_t id, const std::function<void(TArticleCours&)>& changement) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(id)));
    changement(cours.Article());
    ASSERT_TRUE(cours.Reecrire());
    serveur.modifications.clear();
  }
  static std::int32_t Id(std::int32_t numero) {
    return ModuleCours()->Identifiant(TNumeroArticle(std::uint32_t(numero))).Valeur;
  }
  Semaines Presence(std::int32_t id, TNumeroArticle ressource) {
    TModuleRelationCours& relations = *ModuleRelationCours();
    TPositionSauvee garde(relations.Table());
    const TNumeroArticle cours = ModuleCours()->Numero(TIdentifiant(id));
    if (!relations.AllerANiemeRelationRessourceCours(cours, ressource, 1)) return Semaines{};
    return relations.ArticleCourant().Semaines;
  }
  static OctetsV BlocFractionnement(const Semaines& w, std::int32_t n, const Semaines& v) {
    return Cat({Semaine(w), Entier(n), Semaine(v)});
  }
};

// The modes an independent course may take, over its split mode, its
// mobility and its weeks.
struct CasModes {
  const char* nom;
  std::uint8_t mobilite;
  std::uint8_t fractionnement;
  std::int32_t nombreSemaines;  // of the five potential weeks
  std::uint8_t modes;
};

TEST_F(Fractionnement, LesModesAutorisesSelonLeFractionnementEtLaMobilite) {
  const std::vector<CasModes> cas = {
      {"FixeEntier", 0, 0, 5, 0b010},
      {"MobileEntierToutesSesSemaines", 1, 0, 5, 0b001},
      {"MobileEntierMoinsDeSemaines", 1, 0, 3, 0b000},
      {"FixeFractionne", 0, 1, 5, 0b110},
      {"MobileFractionneToutesSesSemaines", 1, 1, 5, 0b101},
      {"FractionMobileAssezDeSemaines", 1, 2, 3, 0b010},
      {"FractionMobileTropPeuDeSemaines", 1, 2, 6, 0b000},
  };
  TCommandesCours& commandes = *CommandesCours();
  for (const CasModes& c : cas) {
    SCOPED_TRACE(c.nom);
    Changer(SEUL, [&](TArticleCours& a) {
      a.Mobilite = c.mobilite;
      a.Fractionnement = c.fractionnement;
      a.NombreSemaines = c.nombreSemaines;
    });
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
    EXPECT_EQ(commandes.ModesMobiliteAutorises(), c.modes);
  }
}

// The modes of a father and of a child over their split mode, mobility,
// state and their children's placement: father 102 (five weeks to hold,
// weeks 1-5) with 204 and 306; the states and weeks of the children are
// given per case.
struct CasModesFamille {
  const char* nom;
  std::int32_t cours;
  std::uint8_t mobilite, fractionnement, etat;
  std::int32_t nombreSemaines;
  // The children's states and weeks.
  std::uint8_t etat204, etat306;
  Semaines domaine204, domaine306;
  std::uint8_t modes;
};

TEST_F(Fractionnement, LesModesAutorisesDUnPereEtDUnFilsSelonSesFilsPlaces) {
  const Semaines s23 = Semaines::De({2, 3});
  const std::uint8_t P = kEtatPose, N = kEtatAPoser;
  const std::int32_t pere = 102, fils = 204;
  const std::vector<CasModesFamille> cas = {
      {"PereFixeEntier", pere, 0, 0, P, 5, P, N, s12, s35, 0b010},
      {"PereFixeFractionne", pere, 0, 1, P, 5, P, N, s12, s35, 0b110},
      // Mobile: back to fixed weeks only when placed, or with fewer than
      // two children to place.
      {"PereMobilePlace", pere, 1, 0, P, 5, N, N, s12, s35, 0b001},
      {"PereMobileNonPlaceUnFilsAPlacer", pere, 1, 0, N, 5, P, N, s12, s35, 0b001},
      {"PereMobileNonPlaceDeuxFilsAPlacer", pere, 1, 0, N, 5, N, N, s12, s35, 0b000},
      {"PereMobileFractionneNonPlaceDeuxFilsAPlacer", pere, 1, 1, N, 5, N, N, s12, s35, 0b100},
      // Mobile split: its other modes need enough weeks and children whose
      // placed weeks do not overlap; fixed weeks again only when placed.
      {"PereFractionMobileNonPlace", pere, 1, 2, N, 5, P, N, s12, s35, 0b010},
      {"PereFractionMobilePlace", pere, 1, 2, P, 5, P, N, s12, s35, 0b011},
      {"PereFractionMobileFilsPlacesQuiSeChevauchent", pere, 1, 2, P, 5, P, P, s12, s23, 0b000},
      {"PereFractionMobileChevauchementDUnFilsAPlacer", pere, 1, 2, P, 5, P, N, s12, s23, 0b011},
      {"PereFractionMobileTropPeuDeSemaines", pere, 1, 2, P, 6, P, N, s12, s35, 0b000},
      // A child: back to fixed weeks when its potential holds just its weeks.
      {"FilsMobileToutesSesSemaines", fils, 1, 0, P, 5, P, N, s12, s35, 0b001},
      {"FilsMobileMoinsDeSemaines", fils, 1, 0, P, 2, P, N, s12, s35, 0b000},
      {"FilsFixe", fils, 0, 0, P, 2, P, N, s12, s35, 0b010},
  };
  TCommandesCours& commandes = *CommandesCours();
  for (const CasModesFamille& c : cas) {
    SCOPED_TRACE(c.nom);
    Changer(204, [&](TArticleCours& a) {
      a.Etat = c.etat204;
      a.Domaine = c.domaine204;
    });
    Changer(306, [&](TArticleCours& a) {
      a.Etat = c.etat306;
      a.Domaine = c.domaine306;
    });
    Changer(c.cours, [&](TArticleCours& a) {
      a.Mobilite = c.mobilite;
      a.Fractionnement = c.fractionnement;
      a.Etat = c.etat;
      a.NombreSemaines = c.nombreSemaines;
      if (c.cours == fils) a.Domaine = c.domaine204;
    });
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(c.cours)));
    EXPECT_EQ(commandes.ModesMobiliteAutorises(), c.modes);
  }
}

// The mode command alone: an independent course goes to mobile split (the
// split set first, then the mobility), then back to fixed weeks split over
// weeks (the mobility first); asking what it has, mobile split without the
// split, turning a father's split off, or a child: False, nothing changed.
TEST_F(Fractionnement, LaCommandeDeModeChangeSplitEtMobiliteDansLOrdre) {
  auto bloc = [](std::uint8_t fractionne, std::uint8_t mode) { return OctetsV{fractionne, mode}; };
  EXPECT_EQ(Requete(CM_MODIFIER_MODE_COURS, SEUL, bloc(1, 2)), OctetsV{1});
  EXPECT_EQ(CoursDe(SEUL).Fractionnement, 2);
  EXPECT_EQ(CoursDe(SEUL).Mobilite, 1);
  EXPECT_TRUE(CoursDe(SEUL).Domaine.EstVide()) << "a mobile course to place holds no week yet";
  EXPECT_EQ(Requete(CM_MODIFIER_MODE_COURS, SEUL, bloc(1, 0)), OctetsV{1});
  EXPECT_EQ(CoursDe(SEUL).Fractionnement, 1);
  EXPECT_EQ(CoursDe(SEUL).Mobilite, 0);
  EXPECT_EQ(CoursDe(SEUL).Domaine, s15);
  EXPECT_EQ(Requete(CM_MODIFIER_MODE_COURS, SEUL, bloc(0, 0)), OctetsV{1}) << "an independent course may drop its split";
  EXPECT_EQ(CoursDe(SEUL).Fractionnement, 0);

  Changer(PERE, [](TArticleCours& a) { a.Fractionnement = 1; });
  const TArticleCours pere = CoursDe(PERE), seul = CoursDe(SEUL), fils = CoursDe(FILS);
  const std::vector<std::tuple<const char*, std::int32_t, OctetsV>> refus = {
      {"RienNeChange", SEUL, bloc(0, 0)},
      {"FractionMobileSansSplit", SEUL, bloc(0, 2)},
      {"SplitDUnPereRetire", PERE, bloc(0, 0)},
      {"UnFils", FILS, bloc(1, 1)},
      {"ModeInconnu", SEUL, bloc(1, 3)},
      {"CoursInconnu", 9999, bloc(1, 1)},
  };
  for (const auto& [nom, id, b] : refus) {
    SCOPED_TRACE(nom);
    serveur.modifications.clear();
    EXPECT_EQ(Requete(CM_MODIFIER_MODE_COURS, std::uint32_t(id), b), OctetsV{0});
    EXPECT_TRUE(serveur.modifications.empty());
  }
  for (const auto& [avant, id] : {std::pair{pere, PERE}, std::pair{seul, SEUL}, std::pair{fils, FILS}}) {
    EXPECT_EQ(CoursDe(id).Fractionnement, avant.Fractionnement) << id;
    EXPECT_EQ(CoursDe(id).Mobilite, avant.Mobilite) << id;
  }

  // A father in mobile split leaves it only while its placed children's
  // weeks do not overlap.
  Changer(PERE, [](TArticleCours& a) {
    a.Mobilite = 1;
    a.Fractionnement = 2;
  });
  Changer(FILS2, [](TArticleCours& a) {
    a.Etat = kEtatPose;
    a.Domaine = Semaines::De({2, 3});
  });
  EXPECT_EQ(Requete(CM_MODIFIER_MODE_COURS, PERE, bloc(1, 1)), OctetsV{0});
  EXPECT_EQ(CoursDe(PERE).Fractionnement, 2);
}

// The split command alone: a father split over weeks gives its children
// the split and their own weeks as potential, and holds its potential; the
// list form turns it off on the father, passing over a child and a course
// already whole.
TEST_F(Fractionnement, LeFractionnementDUnPerePasseASesFilsEtLaListeSauteUnFils) {
  EXPECT_EQ(Requete(CM_MODIFIER_FRACTIONNEMENT_COURS, PERE, OctetsV{1}), OctetsV{1});
  for (std::int32_t id : {PERE, FILS, FILS2}) EXPECT_EQ(CoursDe(id).Fractionnement, 1) << id;
  EXPECT_EQ(CoursDe(FILS).Potentiel, s12);
  EXPECT_EQ(CoursDe(FILS2).Potentiel, s35);
  EXPECT_EQ(CoursDe(PERE).Domaine, s15);
  EXPECT_EQ(Requete(CM_MODIFIER_FRACTIONNEMENT_COURS, PERE, OctetsV{1}), OctetsV{0}) << "already split";

  const OctetsV r = Requete(CM_MODIFIER_FRACTIONNEMENT_LISTE_COURS, 0, Cat({OctetsV{0}, Liste({FILS, PERE, SEUL})}));
  EXPECT_EQ(r, Cat({OctetsV{1}, Liste({PERE})}));
  for (std::int32_t id : {PERE, FILS, FILS2}) EXPECT_EQ(CoursDe(id).Fractionnement, 0) << id;
  EXPECT_EQ(CoursDe(SEUL).Mobilite, 0) << "the split command changes no mobility";
}

// Mobility on and off an independent course to place: on, its weeks are
// chosen at placement (none yet); off, it holds its first weeks again. A
// child refuses; the list form passes over it.
TEST_F(Fractionnement, LaMobiliteDUnCoursIndependantEtLaListeQuiSauteUnFils) {
  EXPECT_EQ(Requete(CM_MODIFIER_MOBILITE_COURS, SEUL, OctetsV{1}), OctetsV{1});
  EXPECT_EQ(CoursDe(SEUL).Mobilite, 1);
  EXPECT_TRUE(CoursDe(SEUL).Domaine.EstVide());
  EXPECT_EQ(Requete(CM_MODIFIER_MOBILITE_COURS, SEUL, OctetsV{0}), OctetsV{1});
  EXPECT_EQ(CoursDe(SEUL).Mobilite, 0);
  EXPECT_EQ(CoursDe(SEUL).Domaine, s15);
  EXPECT_EQ(Requete(CM_MODIFIER_MOBILITE_COURS, FILS, OctetsV{1}), OctetsV{0});
  EXPECT_EQ(CoursDe(FILS).Mobilite, 0);
  const OctetsV r = Requete(CM_MODIFIER_MOBILITE_LISTE_COURS, 0, Cat({OctetsV{1}, Liste({FILS, SEUL, NU})}));
  EXPECT_EQ(r, Cat({OctetsV{1}, Liste({SEUL, NU})}));
}

// A father turned mobile: its unplaced child loses its weeks and may take
// any of the father's weeks the placed child leaves free; the placed child
// keeps its weeks. Turned back, the unplaced child gets those free weeks.
TEST_F(Fractionnement, UnPereMobileElargitLePotentielDeSesFilsNonPlaces) {
  EXPECT_EQ(Requete(CM_MODIFIER_MOBILITE_COURS, PERE, OctetsV{1}), OctetsV{1});
  EXPECT_EQ(CoursDe(PERE).Mobilite, 1);
  EXPECT_EQ(CoursDe(PERE).Domaine, s12) << "the placed children's weeks";
  EXPECT_EQ(CoursDe(FILS).Domaine, s12);
  EXPECT_EQ(CoursDe(FILS).Potentiel, s15);
  EXPECT_TRUE(CoursDe(FILS2).Domaine.EstVide());
  EXPECT_EQ(CoursDe(FILS2).Potentiel, s35);
  EXPECT_EQ(CoursDe(FILS2).Mobilite, 1);
  EXPECT_EQ(Presence(FILS2, prof), s15) << "the children share their resources before becoming mobile";
}

// An independent course of five weeks split on two: it becomes a father of
// a two-week child (answered first, current) and a three-week child; each
// child has the course's resources on its weeks.
TEST_F(Fractionnement, UnCoursIndependantSeFractionneEnDeuxFils) {
  const OctetsV r = Requete(CM_FRACTIONNER_COURS, SEUL, BlocFractionnement(s12, 2, Semaines::Tous()));
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0], 1);
  const std::int32_t premier = LirePetitBoutiste<std::int32_t>(r.data() + 1);
  const std::int32_t second = LirePetitBoutiste<std::int32_t>(r.data() + 5);
  EXPECT_EQ(CoursDe(SEUL).Parente, kCoursPere);
  EXPECT_EQ(FilsDe(SEUL), (std::vector<std::int32_t>{second, premier}));
  EXPECT_EQ(CoursDe(premier).NombreSemaines, 2);
  EXPECT_EQ(CoursDe(premier).Domaine, s12);
  EXPECT_EQ(CoursDe(second).NombreSemaines, 3);
  EXPECT_EQ(CoursDe(second).Domaine, s35);
  for (std::int32_t id : {premier, second}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(CoursDe(id).Parente, kCoursFils);
    EXPECT_FALSE(Presence(id, prof).EstVide());
    EXPECT_FALSE(Presence(id, classe).EstVide());
  }
  EnregistrerEtRelire();
  EXPECT_EQ(FilsDe(SEUL).size(), 2u) << "on disk";
}

// A child split on one of its weeks keeps that week; a new sibling holds
// the rest, and the child's resources are cut to its week.
TEST_F(Fractionnement, UnFilsSeFractionneEtGardeLaSemaineDemandee) {
  const OctetsV r = Requete(CM_FRACTIONNER_COURS, FILS2, BlocFractionnement(Semaines::De({3}), 1, Semaines::Tous()));
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(r.data() + 1), FILS2);
  const std::int32_t frere = LirePetitBoutiste<std::int32_t>(r.data() + 5);
  EXPECT_EQ(CoursDe(FILS2).Domaine, Semaines::De({3}));
  EXPECT_EQ(CoursDe(FILS2).NombreSemaines, 1);
  EXPECT_EQ(Presence(FILS2, prof), Semaines::De({3}));
  EXPECT_EQ(CoursDe(frere).Domaine, Semaines::De({4, 5}));
  EXPECT_EQ(FilsDe(PERE), (std::vector<std::int32_t>{FILS, FILS2, frere}));
}

// A placed course split twice, the second time a child of the first split
// on one of its weeks: the child keeps that week alone and the week it gives
// away goes to its new sibling only; no week is held by two children.
TEST_F(Fractionnement, UnFilsPlaceFractionneNeGardePasLaSemaineQuIlDonne) {
  const OctetsV r = Requete(CM_FRACTIONNER_COURS, POSE, BlocFractionnement(s12, 2, Semaines::Tous()));
  ASSERT_EQ(r.size(), 9u);
  const std::int32_t partie = LirePetitBoutiste<std::int32_t>(r.data() + 1);
  ASSERT_EQ(CoursDe(partie).Domaine, s12);
  const OctetsV r2 = Requete(CM_FRACTIONNER_COURS, partie, BlocFractionnement(Semaines::De({1}), 1, Semaines::Tous()));
  ASSERT_EQ(r2.size(), 9u);
  const std::int32_t frere = LirePetitBoutiste<std::int32_t>(r2.data() + 5);
  EXPECT_EQ(CoursDe(partie).Domaine, Semaines::De({1}));
  EXPECT_EQ(CoursDe(partie).NombreSemaines, 1);
  EXPECT_EQ(CoursDe(frere).Domaine, Semaines::De({2}));
  Semaines tenues{};
  for (const std::int32_t fils : FilsDe(POSE)) {
    const TArticleCours c = CoursDe(fils);
    EXPECT_TRUE(InterSemaines(tenues, c.Domaine).EstVide()) << "a week held twice, course " << fils;
    EXPECT_EQ(TMethodesDomaine::NombreSemaines(c.Domaine), c.NombreSemaines) << fils;
    tenues = UnionSemaines(tenues, c.Domaine);
  }
  EXPECT_EQ(tenues, Semaines::De({1, 2, 3, 4}));
}

// Nothing would remain, or no such course: refused, nothing changed.
TEST_F(Fractionnement, UnFractionnementSansResteEstRefuse) {
  const std::size_t avant = NombreCours();
  EXPECT_EQ(Requete(CM_FRACTIONNER_COURS, SEUL, BlocFractionnement(s15, 5, Semaines::Tous())), OctetsV{0});
  EXPECT_EQ(Requete(CM_FRACTIONNER_COURS, SEUL, BlocFractionnement(Semaines::De({20}), 1, Semaines::Tous())),
            OctetsV{0});
  EXPECT_EQ(Requete(CM_FRACTIONNER_COURS, 9999, BlocFractionnement(s12, 2, Semaines::Tous())), OctetsV{0});
  EXPECT_EQ(NombreCours(), avant);
  EXPECT_EQ(CoursDe(SEUL).Parente, kCoursSimple);
}

// Placing a course on part of its weeks splits it: the placed part and the
// rest stay apart (they differ by their placement state).
TEST_F(Fractionnement, PlacerSurUnePartieDesSemainesFractionneLeCours) {
  const OctetsV r = Requete(CM_PLACER_COURS, SEUL,
                            Cat({Entier(0), OctetsV{kEtatPose}, Semaine(s12), OctetsV{0, 0, 0, 0, 0},
                                 Semaine(Semaines::Tous())}));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], 1);
  const std::int32_t place = LirePetitBoutiste<std::int32_t>(r.data() + 1);
  EXPECT_EQ(CoursDe(SEUL).Parente, kCoursPere);
  EXPECT_EQ(CoursDe(place).Parente, kCoursFils);
  EXPECT_EQ(CoursDe(place).Place, 0);
  EXPECT_EQ(CoursDe(place).Domaine, s12);
  const std::vector<std::int32_t> fils = FilsDe(SEUL);
  ASSERT_EQ(fils.size(), 2u);
  for (std::int32_t f : fils)
    if (f != place) EXPECT_EQ(CoursDe(f).Etat, kEtatAPoser);
}


// A father's modes: mobile with a placed state, it may go back to fixed
// weeks; turned back, its unplaced child holds the weeks the placed one
// leaves, and the children's relations are cut to their weeks.
TEST_F(Fractionnement, UnPereMobileRevientAuxSemainesFixes) {
  ASSERT_EQ(Requete(CM_MODIFIER_MOBILITE_COURS, PERE, OctetsV{1}), OctetsV{1});
  {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
    EXPECT_EQ(CommandesCours()->ModesMobiliteAutorises(), 0b001) << "a placed father may go back";
  }
  EXPECT_EQ(Requete(CM_MODIFIER_MOBILITE_COURS, PERE, OctetsV{0}), OctetsV{1});
  EXPECT_EQ(CoursDe(PERE).Mobilite, 0);
  EXPECT_EQ(CoursDe(FILS2).Mobilite, 0);
  EXPECT_EQ(CoursDe(FILS2).Domaine, s35);
  EXPECT_EQ(CoursDe(FILS2).Potentiel, s35);
  EXPECT_EQ(CoursDe(FILS).Potentiel, s12);
  EXPECT_EQ(Presence(FILS, prof), s12) << "cut to the placed child's weeks";
  EXPECT_EQ(Presence(FILS2, prof), s35);
}

}  // namespace
