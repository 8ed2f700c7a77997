// An action applied to a resource and to the resources whose courses
// concern it: the resources reached by genre, each at most once per
// application, the first True ending it, the nested applications bounded.
#include "planning/tables/TraiterRessource.h"

#include <gtest/gtest.h>

#include <vector>

#include "OutilsCours.h"

using namespace essai_cours;

namespace {

// What an action saw: the resources it was called on, in order, and the one
// on which it answers True (0: none).
struct Journal {
  TModuleRessource* ressources = nullptr;
  std::vector<std::uint32_t> vues;
  std::uint32_t arret = 0;
};

bool Noter(void* donnee) {
  auto* j = static_cast<Journal*>(donnee);
  j->vues.push_back(j->ressources->NumeroCourant().Valeur);
  return j->vues.back() == j->arret;
}

// C1 holds its part P1, C2 its part P2; P1 and P2 are linked; group G12
// holds C1, P1 and P2.
class ActionRessource : public CoursRessources {
 protected:
  ActionRessource() {
    CreerRessources();
    p2 = Creer(GR_PartieNommee, "P2", "Partie 2");
    liees.Contenir(c1, p1);
    liees.Contenir(c2, p2);
    liees.Lier(p1, p2);
    liees.Contenir(g12, c1);
    liees.Contenir(g12, p1);
    liees.Contenir(g12, p2);
    journal.ressources = ressources;
  }
  std::vector<std::uint32_t> Appliquer(TNumeroArticle depart, bool avecMembres, bool autresClasses,
                                       TNumeroArticle arret = TNumeroArticle(), bool* reponse = nullptr) {
    journal.vues.clear();
    journal.arret = arret.Valeur;
    EXPECT_TRUE(ressources->AllerARessource(depart));
    const bool r = TraiterRessourceCourante(avecMembres, autresClasses, &Noter, &journal);
    if (reponse) *reponse = r;
    EXPECT_EQ(ressources->NumeroCourant(), depart) << "the resource stays current";
    EXPECT_EQ(ProfondeurTraiterRessource(false), 0u);
    return journal.vues;
  }
  using V = std::vector<std::uint32_t>;

  Journal journal;
  TNumeroArticle p2;
};

TEST_F(ActionRessource, ChaqueGenreAtteintSesRessourcesLiees) {
  EXPECT_EQ(Appliquer(prof, true, true), (V{prof.Valeur}));
  EXPECT_EQ(Appliquer(g12, false, true), (V{g12.Valeur})) << "a group alone without its members";
  EXPECT_EQ(Appliquer(c1, false, false), (V{c1.Valeur, p1.Valeur}));
  // Its class before the part; the part linked to it belongs to another class.
  EXPECT_EQ(Appliquer(p1, true, false), (V{c1.Valeur, p1.Valeur}));
  EXPECT_EQ(Appliquer(p1, true, true), (V{c1.Valeur, p1.Valeur, p2.Valeur}));
  EXPECT_EQ(Appliquer(p1, false, true), (V{c1.Valeur, p1.Valeur}));
}

// P1 is reached as the part of member C1, as a member and as the part linked
// to P2; C1 as a member and as the class of P1: each gets the action once.
TEST_F(ActionRessource, UnGroupeAtteintChaqueRessourceUneSeuleFois) {
  EXPECT_EQ(Appliquer(g12, true, true), (V{g12.Valeur, c1.Valeur, p1.Valeur, p2.Valeur, c2.Valeur}));
  EXPECT_EQ(DrapeauGroupeTraiterRessource(), 1);
  EXPECT_EQ(Appliquer(g12, true, false), (V{g12.Valeur, c1.Valeur, p1.Valeur, c2.Valeur, p2.Valeur}));
  EXPECT_EQ(DrapeauGroupeTraiterRessource(), 0);
}

TEST_F(ActionRessource, LePremierVraiArreteTout) {
  bool reponse = false;
  EXPECT_EQ(Appliquer(g12, true, true, c1, &reponse), (V{g12.Valeur, c1.Valeur}));
  EXPECT_TRUE(reponse);
  EXPECT_EQ(Appliquer(c1, true, true, c1, &reponse), (V{c1.Valeur})) << "a class whose action answers True";
  EXPECT_TRUE(reponse);
  Appliquer(g12, true, true, TNumeroArticle(), &reponse);
  EXPECT_FALSE(reponse);
}

// An action that applies another action to another resource: the inner
// application has its own visited set, and the outer one still reaches what
// the inner one did.
TEST_F(ActionRessource, UneApplicationImbriqueeASonPropreEnsemble) {
  struct Imbrique {
    Journal* journal;
    TNumeroArticle interieur;
    bool fait = false;
  } imbrique{&journal, c2};
  auto action = [](void* donnee) {
    auto* i = static_cast<Imbrique*>(donnee);
    Noter(i->journal);
    if (!i->fait) {
      i->fait = true;
      TModuleRessource* ressources = i->journal->ressources;
      ressources->EmpilerCurseur();
      ressources->AllerARessource(i->interieur);
      TraiterRessourceCourante(true, false, &Noter, i->journal);
      ressources->DepilerCurseur();
    }
    return false;
  };
  ASSERT_TRUE(ressources->AllerARessource(g12));
  EXPECT_FALSE(TraiterRessourceCourante(true, true, action, &imbrique));
  EXPECT_EQ(journal.vues, (V{g12.Valeur, c2.Valeur, p2.Valeur, c1.Valeur, p1.Valeur, p2.Valeur, c2.Valeur}));
}

// Each application that starts another on the same resource: twelve of
// each form run, the thirteenth is refused, and nothing is left behind.
TEST_F(ActionRessource, LaTreiziemeImbricationEstRefusee) {
  struct Compte {
    std::size_t appels = 0, profondeurMax = 0;
    bool treizieme = true;
  } compte;
  // A routine that nests itself again and again.
  static Compte* courant = nullptr;
  courant = &compte;
  struct Recursif {
    static bool Appel(void*) {
      ++courant->appels;
      courant->profondeurMax = std::max(courant->profondeurMax, ProfondeurTraiterRessource(false));
      const bool r = TraiterRessourceCourante(false, false, &Appel, nullptr);
      // Only the innermost call, refused, sees False without an action.
      if (ProfondeurTraiterRessource(false) == kProfondeurMaxTraiterRessource) courant->treizieme = r;
      return false;
    }
  };
  ASSERT_TRUE(ressources->AllerARessource(prof));
  EXPECT_FALSE(TraiterRessourceCourante(false, false, &Recursif::Appel, nullptr));
  EXPECT_EQ(compte.appels, kProfondeurMaxTraiterRessource);
  EXPECT_EQ(compte.profondeurMax, kProfondeurMaxTraiterRessource);
  EXPECT_FALSE(compte.treizieme);
  EXPECT_EQ(ProfondeurTraiterRessource(false), 0u);

  // The same with the method form, bound to its object.
  std::size_t appels = 0;
  TMethodeTraiterRessource methode;
  methode = [&](void*) {
    ++appels;
    TraiterRessourceCouranteMethode(false, false, nullptr, methode);
    return false;
  };
  EXPECT_FALSE(TraiterRessourceCouranteMethode(false, false, nullptr, methode));
  EXPECT_EQ(appels, kProfondeurMaxTraiterRessource);
  EXPECT_EQ(ProfondeurTraiterRessource(true), 0u);
  courant = nullptr;
}

TEST_F(ActionRessource, LaFormeMethodeAtteintLesMemesRessources) {
  std::vector<std::uint32_t> vues;
  TMethodeTraiterRessource methode = [&](void*) {
    vues.push_back(ressources->NumeroCourant().Valeur);
    return false;
  };
  ASSERT_TRUE(ressources->AllerARessource(g12));
  EXPECT_FALSE(TraiterRessourceCouranteMethode(true, true, nullptr, methode));
  EXPECT_EQ(vues, (V{g12.Valeur, c1.Valeur, p1.Valeur, p2.Valeur, c2.Valeur}));
}

}  // namespace
