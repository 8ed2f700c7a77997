// Period changes of courses: the 52-byte block from hand-written bytes,
// the check's verdicts as one table, and the command 0x801c0200 through
// the dispatcher: a placed course that loses weeks keeps its place, one
// that gains weeks is placed again at its place with the added weeks that
// nothing forbids, a refused course goes to the failure list, and without
// the right nothing is done and nothing answers success.
#include <gtest/gtest.h>

#include <map>

#include "BasePeriodes.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/placement/ModificationPeriode.h"
#include "platform/rtl/PetitBoutiste.h"

namespace essai_periodes {
namespace {

OctetsV Plus(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o(8 + 4 * ids.size(), 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), std::int32_t(4 + 4 * ids.size()));
  EcrirePetitBoutiste<std::int32_t>(o.data() + 4, std::int32_t(ids.size()));
  std::size_t d = 8;
  for (std::int32_t id : ids) EcrirePetitBoutiste<std::int32_t>(o.data() + d, id), d += 4;
  return o;
}

TEST(BlocPeriode, SeLitEtSEcritOctetPourOctet) {
  OctetsV o(52, 0);
  o[0] = 0x02;   // potential + week 1
  o[7] = 0x04;   // potential - week 2
  o[15] = 0x01;  // weeks + week 8
  o[21] = 0x08;  // weeks - week 3
  o[28] = 1;
  o[32] = 12;
  o[36] = 1;
  o[37] = 0x22;
  o[38] = 1;
  o[40] = 0x34, o[41] = 0x12;
  o[44] = 1;
  o[51] = 0x08;  // filter week 51
  o[29] = o[30] = o[31] = o[39] = 0xEE;  // padding, never read
  TypeModificationPeriodeCours m;
  ASSERT_TRUE(LireModificationPeriodeCours(o, m));
  EXPECT_EQ(m.AjoutPotentiel, Semaines::De({1}));
  EXPECT_EQ(m.RetraitPotentiel, Semaines::De({2}));
  EXPECT_EQ(m.AjoutDomaine, Semaines::De({8}));
  EXPECT_EQ(m.RetraitDomaine, Semaines::De({3}));
  EXPECT_TRUE(m.SansAnciennesSemaines);
  EXPECT_EQ(m.NouveauNombreSemaines, 12);
  EXPECT_TRUE(m.RetraitRessources);
  EXPECT_EQ(m.EtatsFilsRetenus, 0x22);
  EXPECT_EQ(m.IgnorerJoursFeries, 1);
  EXPECT_EQ(m.PlaceCible, 0x1234);
  EXPECT_TRUE(m.FiltreRessources);
  EXPECT_EQ(m.SemainesFiltre, Semaines::De({51}));
  std::vector<std::uint8_t> ecrit;
  EcrireModificationPeriodeCours(m, ecrit);
  o[29] = o[30] = o[31] = o[39] = 0;
  EXPECT_EQ(ecrit, o);
  EXPECT_FALSE(LireModificationPeriodeCours(OctetsV(51, 0), m));
}

struct CasVerdict {
  std::string nom;
  ChampsCours cours;
  TypeModificationPeriodeCours modification;
  std::uint8_t attendu;
};
void PrintTo(const CasVerdict& c, std::ostream* os) { *os << c.nom; }

class Verdicts : public BasePeriodes, public ::testing::WithParamInterface<CasVerdict> {};

TEST_P(Verdicts, LeControleRendSonVerdictSansToucherAuCours) {
  const CasVerdict& c = GetParam();
  K = Cours(c.cours);
  ASSERT_TRUE(ModuleCours()->AllerACours(K));
  const TArticleCours avant = ModuleCours()->ArticleCourant();
  TypeModificationPeriodeCours m = c.modification;
  EXPECT_EQ(TesterModificationPeriodeCours(m), c.attendu);
  const TArticleCours apres = ModuleCours()->ArticleCourant();
  EXPECT_EQ(apres.Domaine, avant.Domaine);
  EXPECT_EQ(apres.NombreSemaines, avant.NombreSemaines);
}

TypeModificationPeriodeCours RetraitDomaine(const Semaines& s) {
  TypeModificationPeriodeCours m;
  m.RetraitDomaine = s;
  return m;
}
TypeModificationPeriodeCours AjoutDomaine(const Semaines& s) {
  TypeModificationPeriodeCours m;
  m.AjoutDomaine = s;
  return m;
}
TypeModificationPeriodeCours RetraitPotentiel(const Semaines& s) {
  TypeModificationPeriodeCours m;
  m.RetraitPotentiel = s;
  return m;
}
TypeModificationPeriodeCours Nombre(std::int32_t n) {
  TypeModificationPeriodeCours m;
  m.NouveauNombreSemaines = n;
  return m;
}

const Semaines kTout = Suite(1, 10);

INSTANTIATE_TEST_SUITE_P(
    Cas, Verdicts,
    ::testing::Values(CasVerdict{"RetirerDesSemainesEstFaisable", {}, RetraitDomaine(Suite(3, 4)), 0},
                      CasVerdict{"RetirerToutSansRienAjouterEstImpossible", {}, RetraitDomaine(kTout), 3},
                      CasVerdict{"AjouterDesSemainesDejaLaEstRefuse", {}, AjoutDomaine(Suite(2, 3)), 2},
                      CasVerdict{"AjouterDesSemainesNouvellesEstFaisable", {}, AjoutDomaine(Suite(11, 12)), 0},
                      CasVerdict{"LeMemeNombreDeSemainesNeChangeRien", {}, Nombre(10), 1},
                      CasVerdict{"UnCoursImposeRetenuEstRefuse", {.etat = kEtatImpose},
                                 [] {
                                   TypeModificationPeriodeCours m = RetraitDomaine(Suite(3, 4));
                                   m.EtatsFilsRetenus = 1 << kEtatImpose;
                                   return m;
                                 }(),
                                 2},
                      CasVerdict{"RetirerToutLePotentielEstImpossible",
                                 {.etat = 3, .domaine = Semaines{}, .place = -1, .mobilite = 1, .potentiel = &kTout},
                                 RetraitPotentiel(kTout),
                                 3},
                      CasVerdict{"UnCoursFixeNaPasDePotentielARetirer", {}, RetraitPotentiel(Suite(1, 2)), 2}),
    [](const ::testing::TestParamInfo<CasVerdict>& i) { return i.param.nom; });

class Periodes : public BasePeriodes {
 protected:
  static std::int32_t Id(TNumeroArticle cours) { return ModuleCours()->Identifiant(cours).Valeur; }
  OctetsV Changer(const TypeModificationPeriodeCours& m, std::initializer_list<std::int32_t> cours) {
    std::vector<std::uint8_t> bloc;
    EcrireModificationPeriodeCours(m, bloc);
    return Requete(0x801c0200, 0, Plus(Plus(OctetsV(bloc.begin(), bloc.end()), Liste(cours)), Liste({})));
  }
  static TArticleCours Article(TNumeroArticle c) {
    TArticleCours a{};
    XiLireArticle(ModuleCours()->Table(), c.Valeur, &a);
    return a;
  }
  static std::vector<TNumeroArticle> Fils(TNumeroArticle pere) {
    std::vector<TNumeroArticle> fils;
    TCurseurSauve garde(ModuleCours());
    if (!ModuleCours()->AllerACours(pere)) return fils;
    ModuleRelationParenteCours()->ParcourirCoursFils([&] {
      fils.push_back(ModuleCours()->NumeroCourant());
      return false;
    });
    return fils;
  }
  // The weeks of a resource's first relation with a course (empty: none).
  static Semaines Presence(TNumeroArticle cours, TNumeroArticle ressource) {
    TModuleRelationCours& relations = *ModuleRelationCours();
    TCurseurSauve garde(&relations);
    if (!relations.AllerANiemeRelationRessourceCours(cours, ressource, 1)) return Semaines{};
    return relations.ArticleCourant().Semaines;
  }
};

// A placed course that only loses weeks keeps its place; its resources
// lose the weeks when asked. One that gains weeks is placed again at the
// same place on the added weeks that nothing forbids there (its teacher is
// taken there in week 12): the course now counts ten weeks, so the week
// left over stays to place in a part split beside the placed one.
TEST_F(Periodes, UnCoursPlaceGardeSaPlaceEtNeGagneQueLesSemainesLibres) {
  K = Cours({});
  Relation(K, P, Suite(1, 10));
  const TNumeroArticle autre = Cours({.domaine = Semaines::De({12}), .place = 4});
  Relation(autre, P, Semaines::De({12}));
  TypeModificationPeriodeCours retrait = RetraitDomaine(Suite(9, 10));
  retrait.RetraitRessources = true;
  retrait.PlaceCible = ModuleCours()->PlaceCoursNonPlace();
  const OctetsV r = Changer(retrait, {Id(K)});
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(Article(K).Domaine, Suite(1, 8));
  EXPECT_EQ(Article(K).Place, 4);
  EXPECT_TRUE(EtatCoursPlace(Article(K).Etat));
  EXPECT_EQ(Presence(K, P), Suite(1, 8));

  TypeModificationPeriodeCours ajout = AjoutDomaine(Suite(11, 12));
  ajout.PlaceCible = ModuleCours()->PlaceCoursNonPlace();
  const OctetsV r2 = Changer(ajout, {Id(K)});
  ASSERT_EQ(r2.size(), 1u + 52 + 12 + 8);
  EXPECT_EQ(r2[0], 1);
  EXPECT_EQ(OctetsV(r2.begin() + 53, r2.end()), Plus(Liste({Id(K)}), Liste({}))) << "not a failure";
  const TArticleCours k = Article(K);
  EXPECT_EQ(k.Parente, kCoursPere);
  EXPECT_EQ(k.NombreSemaines, 10);
  const std::vector<TNumeroArticle> fils = Fils(K);
  ASSERT_EQ(fils.size(), 2u);
  const TArticleCours a = Article(fils[0]), b = Article(fils[1]);
  const TArticleCours& place = EtatCoursPlace(a.Etat) ? a : b;
  const TArticleCours& reste = EtatCoursPlace(a.Etat) ? b : a;
  EXPECT_TRUE(EtatCoursPlace(place.Etat));
  EXPECT_EQ(place.Place, 4);
  EXPECT_EQ(place.Domaine, UnionSemaines(Suite(1, 8), Semaines::De({11})));
  EXPECT_FALSE(EtatCoursPlace(reste.Etat)) << "its teacher is taken in week 12";
  EXPECT_EQ(reste.Potentiel, Semaines::De({12}));
  EXPECT_EQ(reste.NombreSemaines, 1);
}

// With a target place and only weeks added, the course is placed again at
// its place on its own weeks, and the part split off for the added weeks
// goes to the target place.
TEST_F(Periodes, LesSemainesAjouteesVontALaPlaceCible) {
  ASSERT_GE(ContextePlanning().Grille.PlacesParJour, 8);
  K = Cours({});
  Relation(K, P, Suite(1, 10));
  TypeModificationPeriodeCours ajout = AjoutDomaine(Suite(11, 12));
  ajout.PlaceCible = 6;
  EXPECT_EQ(Changer(ajout, {Id(K)})[0], 1);
  EXPECT_EQ(Article(K).Parente, kCoursPere);
  EXPECT_EQ(Article(K).Etat, kEtatPose);
  std::map<std::int32_t, Semaines> parPlace;
  for (TNumeroArticle f : Fils(K)) {
    const TArticleCours a = Article(f);
    EXPECT_TRUE(EtatCoursPlace(a.Etat));
    parPlace[a.Place] = a.Domaine;
  }
  EXPECT_EQ(parPlace, (std::map<std::int32_t, Semaines>{{4, Suite(1, 10)}, {6, Suite(11, 12)}}));
}

// A course unplaced for the change and placed again nowhere (its teacher
// holds the target place in the added weeks) is a failure: answer 0, in
// the failure list, and left to place.
TEST_F(Periodes, UnCoursQuiNeSePlaceNullePartVaDansLesEchecs) {
  ASSERT_GE(ContextePlanning().Grille.PlacesParJour, 10);
  K = Cours({});
  Relation(K, P, Suite(1, 10));
  const TNumeroArticle autre = Cours({.domaine = Suite(11, 12), .place = 8});
  Relation(autre, P, Suite(11, 12));
  TypeModificationPeriodeCours m = AjoutDomaine(Suite(11, 12));
  m.RetraitDomaine = Semaines::De({10});
  m.PlaceCible = 8;
  const OctetsV r = Changer(m, {Id(K)});
  ASSERT_EQ(r.size(), 1u + 52 + 8 + 12);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(OctetsV(r.begin() + 53, r.end()), Plus(Liste({}), Liste({Id(K)})));
  EXPECT_FALSE(EtatCoursPlace(Article(K).Etat));
  EXPECT_EQ(Article(autre).Place, 8) << "the other course keeps its place";
}

// A mobile child's siblings share its potential weeks: the weeks added to
// and taken from one child's reach the other, with its resource, and the
// father follows; each child keeps its own count.
TEST_F(Periodes, LesFreresDUnFilsMobilePartagentSesSemainesPossibles) {
  const Semaines dix = Suite(1, 10);
  const auto mobile = [&](std::uint8_t parente, std::int32_t nombre) {
    const TNumeroArticle c = Cours({.parente = parente, .etat = kEtatAPoser, .domaine = Semaines{}, .place = -1,
                                    .mobilite = 1, .potentiel = &dix});
    XiAccederArticle(ModuleCours()->Table(), c.Valeur);
    ModuleCours()->Article().NombreSemaines = nombre;
    EXPECT_TRUE(ModuleCours()->Reecrire());
    return c;
  };
  const TNumeroArticle pere = mobile(kCoursPere, 6), a = mobile(kCoursFils, 3), b = mobile(kCoursFils, 3);
  Famille(pere, a);
  Famille(pere, b);
  Relation(a, P, dix);
  Relation(b, C, dix);
  TypeModificationPeriodeCours m;
  m.AjoutPotentiel = Suite(11, 12);
  m.RetraitPotentiel = Semaines::De({1});
  m.RetraitRessources = true;
  m.PlaceCible = ModuleCours()->PlaceCoursNonPlace();
  EXPECT_EQ(Changer(m, {Id(a)})[0], 1);
  const Semaines attendues = Suite(2, 12);
  for (TNumeroArticle f : {a, b, pere}) {
    SCOPED_TRACE(f.Valeur);
    EXPECT_EQ(Article(f).Potentiel, attendues);
  }
  EXPECT_EQ(Article(a).NombreSemaines, 3);
  EXPECT_EQ(Article(b).NombreSemaines, 3);
  EXPECT_EQ(Article(pere).NombreSemaines, 6);
  EXPECT_EQ(Presence(a, P), attendues);
  EXPECT_EQ(Presence(b, C), attendues) << "the sibling's resource follows";
}

// A refused course goes to the failure list of the answer; the others are
// changed.
TEST_F(Periodes, UnCoursRefuseVaDansLaListeDesEchecs) {
  const TNumeroArticle a = Cours({.etat = 3, .place = -1}), b = Cours({.etat = 3, .place = -1});
  TypeModificationPeriodeCours m = RetraitDomaine(Suite(2, 3));
  m.PlaceCible = ModuleCours()->PlaceCoursNonPlace();
  ASSERT_TRUE(ModuleCours()->AllerACours(b));
  // b holds only weeks 2 and 3: taking them all is impossible.
  XiAccederArticle(ModuleCours()->Table(), b.Valeur);
  ModuleCours()->Article().Domaine = ModuleCours()->Article().Potentiel = Suite(2, 3);
  ASSERT_TRUE(ModuleCours()->Reecrire());
  const OctetsV r = Changer(m, {Id(a), Id(b), 999999});
  ASSERT_EQ(r.size(), 1u + 52 + 12 + 12);
  EXPECT_EQ(OctetsV(r.begin() + 53, r.end()), Plus(Liste({Id(a)}), Liste({Id(b)})))
      << "an identifier no course has is dropped as the list is read";
  EXPECT_EQ(Article(a).Domaine, UnionSemaines(Semaines::De({1}), Suite(4, 10)));
  EXPECT_EQ(Article(b).Domaine, Suite(2, 3));
}

// Without the right to change courses nothing is done and the answer is 0.
TEST_F(Periodes, SansLeDroitRienNEstFaitEtLaReponseEst0) {
  K = Cours({.etat = 3, .place = -1});
  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierEnseignants});
  TypeModificationPeriodeCours m = RetraitDomaine(Suite(2, 3));
  m.PlaceCible = ModuleCours()->PlaceCoursNonPlace();
  EXPECT_EQ(Changer(m, {Id(K)}), OctetsV{0});
  EXPECT_EQ(Article(K).Domaine, Suite(1, 10));
  // A target place that does not fit the course's day.
  requerants.code = "ADM";
  m.PlaceCible = ContextePlanning().Grille.PlacesParJour - 1;
  K = Cours({.duree = 2});
  EXPECT_EQ(Changer(m, {Id(K)})[0], 0);
  EXPECT_EQ(Article(K).Domaine, Suite(1, 10));
}

}  // namespace
}  // namespace essai_periodes
