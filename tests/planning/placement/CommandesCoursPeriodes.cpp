// The course commands answered by the period layer, through the program's
// wiring: adding and replacing resources count only the weeks in which the
// new resource is free at the course's place (another course holds the
// class there in week 3); taking weeks out of a course keeps its place and
// takes them off its resources, marked as changed; deleting a child
// rebuilds its father's weeks, count, state and presences.
#include <gtest/gtest.h>

#include "BasePeriodes.h"
#include "planning/placement/PresencesCours.h"
#include "platform/rtl/PetitBoutiste.h"

namespace essai_periodes {
namespace {

OctetsV Entier(std::int32_t v) {
  OctetsV o(4, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}
OctetsV Semaine(const Semaines& s) { return OctetsV(s.Octets, s.Octets + 7); }
OctetsV Cat(std::initializer_list<OctetsV> parties) {
  OctetsV o;
  for (const OctetsV& p : parties) o.insert(o.end(), p.begin(), p.end());
  return o;
}
// A packed list of identifiers: the count, then each one.
OctetsV Paquet(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entier(std::int32_t(ids.size()));
  for (std::int32_t id : ids) o = Cat({o, Entier(id)});
  return o;
}

constexpr std::uint32_t kAjouterRessource = 0x80190501, kRemplacerRessources = 0x80190502,
                        kSupprimerCours = 0x80190300;

class CommandesPeriodes : public BasePeriodes {
 protected:
  static std::int32_t Id(TNumeroArticle cours) { return ModuleCours()->Identifiant(cours).Valeur; }
  static std::int32_t IdR(TNumeroArticle r) { return ModuleRessource()->IdentRessource(r).Valeur; }
  static TArticleCours Article(TNumeroArticle c) {
    TArticleCours a{};
    EXPECT_TRUE(XiLireArticle(ModuleCours()->Table(), c.Valeur, &a));
    return a;
  }
  // Every week of a resource's relations with a course (empty: none).
  static Semaines Presence(TNumeroArticle cours, TNumeroArticle ressource) {
    Semaines s{};
    TCurseurSauve garde(ModuleRelationCours());
    ModuleRelationCours()->ParcourirRelationsRessourceCours(ressource, cours, [&] {
      s = UnionSemaines(s, ModuleRelationCours()->ArticleCourant().Semaines);
      return false;
    });
    return s;
  }
  static Semaines DomaineModifie(TNumeroArticle r) {
    TArticleRessource a{};
    EXPECT_TRUE(XiLireArticle(ModuleRessource()->Table(), r.Valeur, &a));
    return a.DomaineModifie;
  }
  static void ViderDomaineModifie(TNumeroArticle r) {
    TCurseurSauve garde(ModuleRessource());
    ASSERT_TRUE(ModuleRessource()->AllerARessource(r));
    ModuleRessource()->ModifierDomaineModifie(false, Semaines::Tous());
  }

  // K placed at 4 on weeks 1-10 with the teacher; the class is taken at
  // place 5 in week 3 by another course.
  void Preparer() {
    K = Cours({});
    Relation(K, P, Suite(1, 10));
    const TNumeroArticle autre = Cours({.domaine = Semaines::De({3}), .place = 5});
    Relation(autre, C, Semaines::De({3}));
  }
};

// The period layer answers the course commands' presence questions once
// the program is installed (the plain default finds every week free).
TEST_F(CommandesPeriodes, LesQuestionsDePresenceSontCellesDesPeriodes) {
  Preparer();
  Courants(K, C);
  EXPECT_EQ(PresencesCours().SemainesLibresCoursCourant(true, Suite(1, 10), 1, 0),
            UnionSemaines(Suite(1, 2), Suite(4, 10)));
}

struct CasRessource {
  const char* nom;
  std::uint32_t code;
  std::uint8_t partielles;
  Semaines professeur, classe;
};
void PrintTo(const CasRessource& c, std::ostream* os) { *os << c.nom; }

class Ressources : public CommandesPeriodes, public ::testing::WithParamInterface<CasRessource> {};

// Adding the class, or putting it in the teacher's place: with partial
// weeks it takes the weeks it is free and the teacher keeps week 3;
// without, the course is left whole as it was.
TEST_P(Ressources, UneRessourceNeRejointQueLesSemainesOuElleEstLibre) {
  const CasRessource& c = GetParam();
  Preparer();
  if (c.code == kAjouterRessource) {
    EXPECT_EQ(Requete(c.code, std::uint32_t(Id(K)),
                      Cat({Entier(IdR(C)), Semaine(Semaines::Tous()), OctetsV(5, 0), OctetsV{c.partielles}})),
              OctetsV{c.partielles});
  } else {
    EXPECT_EQ(Requete(c.code, 0,
                      Cat({Entier(IdR(P)), OctetsV{0}, Semaine(Semaines::Tous()), OctetsV{c.partielles, 0, 0, 0},
                           Entier(1), Paquet({Id(K)}), Paquet({IdR(C)})})),
              Cat({OctetsV{1}, c.partielles ? Paquet({Id(K)}) : Paquet({})}));
  }
  EXPECT_EQ(Presence(K, P), c.professeur);
  EXPECT_EQ(Presence(K, C), c.classe);
}

const Semaines kLibres = UnionSemaines(Suite(1, 2), Suite(4, 10));

INSTANTIATE_TEST_SUITE_P(
    Cas, Ressources,
    ::testing::Values(CasRessource{"AjoutPartiel", kAjouterRessource, 1, Suite(1, 10), kLibres},
                      CasRessource{"AjoutEntierRefuse", kAjouterRessource, 0, Suite(1, 10), Semaines{}},
                      CasRessource{"RemplacementPartiel", kRemplacerRessources, 1, Semaines::De({3}), kLibres},
                      CasRessource{"RemplacementEntierRefuse", kRemplacerRessources, 0, Suite(1, 10), Semaines{}}),
    [](const ::testing::TestParamInfo<CasRessource>& i) { return i.param.nom; });

// A room group taking a single room's place must keep a room over for the
// copy it gains: where other courses hold all three of its rooms at the
// course's place (week 3), the single room stays.
TEST_F(CommandesPeriodes, UnGroupeDeSallesNeRemplaceQueLaOuUneSalleResteLibre) {
  K = Cours({});
  Relation(K, S, Suite(1, 10));
  for (TNumeroArticle salle : {R1, R2, R3})
    Relation(Cours({.domaine = Semaines::De({3}), .place = 4}), salle, Semaines::De({3}));
  EXPECT_EQ(Requete(kRemplacerRessources, 0,
                    Cat({Entier(IdR(S)), OctetsV{0}, Semaine(Semaines::Tous()), OctetsV{1, 0, 0, 0}, Entier(1),
                         Paquet({Id(K)}), Paquet({IdR(G)})})),
            Cat({OctetsV{1}, Paquet({Id(K)})}));
  EXPECT_EQ(Presence(K, S), Semaines::De({3}));
  EXPECT_EQ(Presence(K, G), UnionSemaines(Suite(1, 2), Suite(4, 10)));
}

// Taking weeks out of a placed course (a partial deletion) goes through
// the period layer: the course keeps its place, its teacher loses the
// weeks, which are marked as changed for the teacher.
TEST_F(CommandesPeriodes, RetirerDesSemainesGardeLaPlaceEtLesOteAuxRessources) {
  Preparer();
  // A base that keeps its resources' changed weeks (the fixture puts the
  // settings back).
  ContextePlanning().Parametres.OptionFichierRacineHTML = true;
  ViderDomaineModifie(P);
  const OctetsV reponse = Requete(kSupprimerCours, std::uint32_t(Id(K)), Cat({OctetsV{0, 0}, Semaine(Suite(9, 10))}));
  ASSERT_FALSE(reponse.empty());
  const TArticleCours k = Article(K);
  EXPECT_EQ(k.Domaine, Suite(1, 8));
  EXPECT_EQ(k.NombreSemaines, 8);
  EXPECT_EQ(k.Place, 4);
  EXPECT_TRUE(EtatCoursPlace(k.Etat));
  EXPECT_EQ(Presence(K, P), Suite(1, 8));
  EXPECT_EQ(InterSemaines(DomaineModifie(P), Suite(9, 10)), Suite(9, 10));
}

// A child deleted whole: its father's weeks, count and state follow the
// two children left, and so do its presences (the teacher's weeks of the
// deleted child leave the father).
TEST_F(CommandesPeriodes, SupprimerUnFilsRecalculeLePereEtSesPresences) {
  const TNumeroArticle pere = Cours({.parente = kCoursPere, .etat = kEtatAPoser, .domaine = Suite(1, 10), .place = -1});
  const TNumeroArticle a = Cours({.parente = kCoursFils, .domaine = Suite(1, 4), .place = 4});
  const TNumeroArticle b = Cours({.parente = kCoursFils, .domaine = Suite(5, 8), .place = 6});
  const TNumeroArticle d = Cours({.parente = kCoursFils, .etat = kEtatAPoser, .domaine = Suite(9, 10), .place = -1});
  for (TNumeroArticle f : {a, b, d}) Famille(pere, f);
  Relation(pere, P, Suite(1, 10));
  Relation(a, P, Suite(1, 4));
  Relation(b, P, Suite(5, 8));
  Relation(d, P, Suite(9, 10));
  Requete(kSupprimerCours, std::uint32_t(Id(d)), Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())}));
  EXPECT_FALSE(XiArticleExiste(ModuleCours()->Table(), d.Valeur));
  const TArticleCours p = Article(pere);
  EXPECT_EQ(p.Parente, kCoursPere);
  EXPECT_EQ(p.Domaine, Suite(1, 8));
  EXPECT_EQ(p.Potentiel, Suite(1, 8));
  EXPECT_EQ(p.NombreSemaines, 8);
  EXPECT_EQ(p.Etat, kEtatPose) << "both children left are placed";
  EXPECT_EQ(Presence(pere, P), Suite(1, 8));
}

}  // namespace
}  // namespace essai_periodes
