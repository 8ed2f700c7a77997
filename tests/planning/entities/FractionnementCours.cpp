// The mobility and split modes of courses and the splitting of a course
// through the program's wiring: the modes a course may take, mobility
// turned on and off on an independent course and on a father, the list
// form passing over a child, and the splitting of an independent course and
// of a child, by request and by a placement on part of the weeks.
#include <gtest/gtest.h>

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
