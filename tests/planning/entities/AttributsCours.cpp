// The attribute commands of the courses through the program's wiring: the
// weekly setters splitting a course whose weeks they cover in part and
// keeping a family alike, the memo, access rights, subject, head count and
// groupings; the deletions of the tables below reaching the courses.
#include <gtest/gtest.h>

#include "OutilsCommandesCours.h"
#include "planning/entities/MemoCours.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_commandes_cours;

namespace {

const Semaines kTout = Semaines::Tous();

// Two numberings meet in these tests: requests and answers carry identifiers, while a course
// record stores the TNumeroArticle of its weighting, subject or grouping. The helpers convert both
// ways, so a value sent in a request must not be compared directly with a field read back.
class AttributsCours : public BaseCours {
 protected:
  // A weighting of that value made through its command; its record number.
  TNumeroArticle CreerPonderation(std::int32_t valeur) {
    const std::int32_t id = IdentifiantCree(Requete(CM_CREER_PONDERATION, 0, Entier(valeur)));
    return ModulePonderation()->Numero(TIdentifiant(id));
  }
  std::int32_t Identifiant(TModuleTable& module, TNumeroArticle n) { return module.Identifiant(n).Valeur; }
  // Writes the record through the module, without a command, so the course is made mobile without
  // passing through a setter. The place is checked first because the mobile case below is meant
  // for a course that is not placed. A failed ASSERT leaves this helper alone, and the calling
  // test goes on.
  void RendreMobile(std::int32_t id) {
    TModuleCours& cours = *ModuleCours();
    ASSERT_TRUE(cours.AllerA(TIdentifiant(id)));
    ASSERT_EQ(cours.ArticleCourant().Place, cours.PlaceCoursNonPlace());
    cours.Article().Mobilite = 1;
    cours.Article().Domaine = Semaines{};
    ASSERT_TRUE(cours.Reecrire());
  }
};

// Each weekly setter on part of the weeks: the course split first unless it
// is mobile and not placed; the value set; the answer its Numero.
struct CasSemaines {
  // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
  // no spaces or punctuation.
  const char* nom;
  std::int32_t cours;
  bool mobile;
  // Whether a Fractionner call is expected before Compacter; the compaction is expected in every
  // case.
  bool fractionne;
};

class SetterSurDesSemaines : public AttributsCours, public ::testing::WithParamInterface<CasSemaines> {};

// Weeks 1 and 2 cover the course in part. For 408 left fixed the expected calls are "Fractionner
// 408" then "Compacter 408"; once 408 is mobile, "Compacter 408" alone. The value and the answer
// are the same in all three cases.
TEST_P(SetterSurDesSemaines, FractionneSaufUnCoursMobileNonPlace) {
  Preparer();
  if (GetParam().mobile) RendreMobile(GetParam().cours);
  Brancher();
  const TNumeroArticle p = CreerPonderation(12345);
  const std::int32_t id = GetParam().cours;
  EXPECT_EQ(Requete(CM_MODIFIER_PONDERATION_COURS, std::uint32_t(id),
                    Cat({Entier(Identifiant(*ModulePonderation(), p)), Semaine(Semaines::De({1, 2}))})),
            Cat({OctetsV{1}, Entier(id)}));
  std::vector<std::string> attendu;
  if (GetParam().fractionne) attendu.push_back("Fractionner " + std::to_string(id));
  attendu.push_back("Compacter " + std::to_string(id));
  // Comparing the whole vector checks the order as well as the absence of any further call.
  EXPECT_EQ(placement.appels, attendu);
  TArticleCours c{};
  ASSERT_TRUE(Lire(id, c));
  EXPECT_EQ(c.Ponderation, std::int32_t(p.Valeur));
}

// Course 408 appears twice so that mobility is the one difference between its two cases; 510 shows
// that a placed course is split as well.
INSTANTIATE_TEST_SUITE_P(Cas, SetterSurDesSemaines,
                         ::testing::Values(CasSemaines{"NonPlaceFixe", 408, false, true},
                                           CasSemaines{"Place", 510, false, true},
                                           CasSemaines{"MobileNonPlace", 408, true, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(AttributsCours, LesSemainesHorsDuCoursNeChangentRienEtRepondentFaux) {
  Preparer();
  const TNumeroArticle p = CreerPonderation(777);
  // Creating the weighting may leave modifications of its own; they are cleared so that the check
  // for none below concerns the setter alone.
  serveur.modifications.clear();
  // Week 40 lies outside the course: the first byte is 0, but the Numero still follows it.
  EXPECT_EQ(Requete(CM_MODIFIER_PONDERATION_COURS, SEUL,
                    Cat({Entier(Identifiant(*ModulePonderation(), p)), Semaine(Semaines::De({40}))})),
            Cat({OctetsV{0}, Entier(SEUL)}));
  EXPECT_TRUE(serveur.modifications.empty());
}

// The setter's own rule, with the placement layers recorded: the compaction
// that follows rebuilds the father from its children (its own tests).
TEST_F(AttributsCours, UnFilsDonneSaPonderationASonPereEtUnPereOptionQuatreNeChangeRien) {
  Preparer();
  Brancher();
  const TNumeroArticle p = CreerPonderation(4242);
  const std::int32_t id = Identifiant(*ModulePonderation(), p);
  // The request names the child alone; the father is then read to see that the value went up to
  // him.
  EXPECT_EQ(Requete(CM_MODIFIER_PONDERATION_T2_COURS, FILS, Cat({Entier(id), Semaine(kTout)}))[0], 1);
  TArticleCours c{};
  ASSERT_TRUE(Lire(PERE, c));
  EXPECT_EQ(c.PonderationT2, std::int32_t(p.Valeur));
  // A father with Options 4 answers True and keeps everything.
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
  // Set directly in the record, and before the clear below, so that this rewrite cannot be taken
  // for an effect of the setter.
  cours.Article().Options = 4;
  ASSERT_TRUE(cours.Reecrire());
  const TNumeroArticle q = CreerPonderation(999);
  serveur.modifications.clear();
  // The answer is 1 although nothing changes, so it cannot tell the two outcomes apart; the empty
  // list of modifications is what proves the refusal to write.
  EXPECT_EQ(Requete(CM_MODIFIER_PONDERATION_COURS, PERE,
                    Cat({Entier(Identifiant(*ModulePonderation(), q)), Semaine(kTout)})),
            Cat({OctetsV{1}, Entier(PERE)}));
  EXPECT_TRUE(serveur.modifications.empty());
}

TEST_F(AttributsCours, LaListeRepondLeCompteEtLesCoursChanges) {
  Preparer();
  const TNumeroArticle p = CreerPonderation(5555);
  const std::int32_t id = Identifiant(*ModulePonderation(), p);
  // 408 changes; 9999 is no course; 612 already has it after the first.
  ASSERT_EQ(Requete(CM_MODIFIER_PONDERATION_COURS, NU, Cat({Entier(id), Semaine(kTout)}))[0], 1);
  // The answer holds the success byte, the count, then a list with its own length. Of the three
  // courses sent, 408 alone remains, so the count is 1: an unknown course and one already holding
  // the value are dropped without making the command fail.
  const OctetsV r = Requete(CM_MODIFIER_PONDERATION_LISTE_COURS, 0,
                            Cat({Entier(id), Semaine(kTout), OctetsV{0}, Liste({SEUL, 9999, NU})}));
  EXPECT_EQ(r, Cat({OctetsV{1}, Entier(1), Liste({SEUL})}));
}

TEST_F(AttributsCours, UnMemoVideSupprimeLeMemoDuCours) {
  Preparer();
  ASSERT_EQ(Requete(CM_MODIFIER_MEMO_COURS, SEUL, Cat({Fixe("a lire", 255), Semaine(kTout)}))[0], 1);
  EXPECT_EQ(XiNombreArticles(ModuleMemoCours()->Table()), 1u);
  // The same text again changes nothing.
  serveur.modifications.clear();
  ASSERT_EQ(Requete(CM_MODIFIER_MEMO_COURS, SEUL, Cat({Fixe("a lire", 255), Semaine(kTout)}))[0], 1);
  EXPECT_TRUE(serveur.modifications.empty());
  ASSERT_EQ(Requete(CM_MODIFIER_MEMO_COURS, SEUL, Cat({Fixe("", 255), Semaine(kTout)}))[0], 1);
  EXPECT_EQ(XiNombreArticles(ModuleMemoCours()->Table()), 0u);
  TArticleCours c{};
  ASSERT_TRUE(Lire(SEUL, c));
  // The link must return to 0 along with the deletion, or the course would still point to a memo
  // record that is gone.
  EXPECT_EQ(c.Memo, 0);
}

TEST_F(AttributsCours, LeModeUnSansCodeDonneLeProprietaireSPRAuPereEtASesFils) {
  Preparer();
  // The first byte is mode 1 and the four zero bytes after it are the missing code. The answer is
  // a single byte, with no Numero behind it.
  EXPECT_EQ(Requete(CM_MODIFIER_DROITS_ACCES_COURS, PERE, OctetsV{1, 0, 0, 0, 0}), OctetsV{1});
  for (std::int32_t id : {PERE, FILS, FILS2}) {
    TArticleCours c{};
    ASSERT_TRUE(Lire(id, c));
    EXPECT_EQ(c.ModeAcces, 1) << id;
    EXPECT_EQ(c.Proprietaire.Vue(), "SPR") << id;
  }
}

TEST_F(AttributsCours, UnChangementDeMatiereQuiNAtteintQuUnFilsLeDitEtReussit) {
  Preparer();
  const std::int32_t autre = CreerMatiere("FR", "Francais");
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(FILS2)));
  // Moves the second child to weeks 3 to 5, so that a request on weeks 1 and 2 has no week in
  // common with it.
  cours.Article().Potentiel = Semaines::De({3, 4, 5});
  ASSERT_TRUE(cours.Reecrire());
  // Weeks 1-2 meet the first child only.
  EXPECT_EQ(Requete(CM_MODIFIER_MATIERE_COURS, PERE, Cat({Entier(autre), Semaine(Semaines::De({1, 2}))})),
            Cat({OctetsV{1}, Entier(PERE)}));
  // Success and a message go together here: the answer is 1, and the one message reports that the
  // change was partial.
  ASSERT_EQ(messages.size(), 1u);
  TArticleCours fils{}, fils2{}, pere{};
  ASSERT_TRUE(Lire(FILS, fils) && Lire(FILS2, fils2) && Lire(PERE, pere));
  const TNumeroArticle m = ModuleMatiere()->ArticleMatiere(autre);
  EXPECT_EQ(fils.Matiere, std::int32_t(m.Valeur));
  EXPECT_NE(fils2.Matiere, std::int32_t(m.Valeur));
  EXPECT_NE(pere.Matiere, std::int32_t(m.Valeur)) << "the subject is not passed to the father";
}

TEST_F(AttributsCours, LEffectifDUnPereVaASesFilsEtLaListeSauteCeuxQuiLOntDeja) {
  Preparer();
  EXPECT_EQ(Requete(CM_MODIFIER_EFFECTIF_COURS, PERE, Entier(28)), OctetsV{1});
  TArticleCours c{};
  ASSERT_TRUE(Lire(FILS2, c));
  EXPECT_EQ(c.Effectif, 28);
  // FILS already received 28 through its father just above, so the list answer names SEUL alone.
  // Unlike the weekly setters, this request carries no weeks and its answer no separate count.
  EXPECT_EQ(Requete(CM_MODIFIER_EFFECTIF_LISTE_COURS, 0, Cat({Entier(28), Liste({FILS, SEUL})})),
            Cat({OctetsV{1}, Liste({SEUL})}));
}

TEST_F(AttributsCours, LeDernierCoursQuiQuitteUnRegroupementLEmporte) {
  Preparer();
  const std::int32_t g = IdentifiantCree(Requete(CM_CREER_REGROUPEMENT_COURS, 0, essai_pays::Chaine("G1")));
  // The child is sent too but is absent from the courses answered as changed; the grouping
  // therefore has two members to lose below.
  EXPECT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_LISTE_COURS, std::uint32_t(g), Liste({SEUL, POSE, FILS})),
            Cat({OctetsV{1}, Liste({SEUL, POSE})}));
  // Identifier 0 takes the course out of its grouping. POSE still belongs to it, so the record
  // stays until the next request.
  EXPECT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_COURS, SEUL, Entier(0)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(ModuleRegroupementCours()->Table()), 1u);
  EXPECT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_COURS, POSE, Entier(0)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(ModuleRegroupementCours()->Table()), 0u);
  EXPECT_EQ(Requete(CM_MODIFIER_REGROUPEMENT_COURS, POSE, Entier(g)), OctetsV{0}) << "the grouping is gone";
}

TEST_F(AttributsCours, GenererPourDeuxFamillesDeMemesMatiereEtClassesCreeLeRegroupement0001) {
  Preparer();
  // 408 has the teacher and the class; give 510 the class too.
  TModuleRelationCours& relations = *ModuleRelationCours();
  ASSERT_TRUE(relations.AjouterRessourceAuCours(ModuleCours()->Numero(TIdentifiant(POSE)), classe,
                                                Semaines::De({1, 2, 3, 4})));
  // A grouping named "B" exists beforehand, which shows that the generation makes its own, named
  // "0001", instead of taking this one.
  ASSERT_EQ(Requete(CM_CREER_REGROUPEMENT_COURS, 0, essai_pays::Chaine("B")).at(0), 1);
  EXPECT_EQ(Requete(CM_GENERER_REGROUPEMENTS_COURS, 0, Liste({SEUL, POSE})), OctetsV{1});
  TModuleRegroupementCours& regroupements = *ModuleRegroupementCours();
  TArticleCours a{}, b{};
  ASSERT_TRUE(Lire(SEUL, a) && Lire(POSE, b));
  // Checked before the equality, since two courses without a grouping would both hold 0 and
  // compare equal.
  ASSERT_NE(a.Regroupement, 0);
  EXPECT_EQ(a.Regroupement, b.Regroupement);
  TArticleRegroupementCours r{};
  ASSERT_TRUE(XiLireArticle(regroupements.Table(), std::uint32_t(a.Regroupement), &r));
  EXPECT_EQ(r.Nom.Vue(), "0001");
  // Alone with its classes, a family leaves its grouping.
  EXPECT_EQ(Requete(CM_GENERER_REGROUPEMENTS_COURS, 0, Liste({SEUL})), OctetsV{1});
  ASSERT_TRUE(Lire(SEUL, a));
  EXPECT_EQ(a.Regroupement, 0);
}

// The deletions of the tables below reach the courses through the setters.
TEST_F(AttributsCours, UnePonderationSupprimeeEstRemplaceeDansSesCoursEtDiffusee) {
  Preparer();
  const TNumeroArticle p = CreerPonderation(31000);
  const std::int32_t id = Identifiant(*ModulePonderation(), p);
  ASSERT_EQ(Requete(CM_MODIFIER_PONDERATION_LISTE_COURS, 0, Cat({Entier(id), Semaine(kTout), OctetsV{0}, Liste({SEUL, NU})}))[0],
            1);
  // The third course holds the weighting in its T2 field, so the deletion has to look at both
  // fields: 408 and 612 through one, 510 through the other, which gives the three entries expected
  // below.
  ASSERT_EQ(Requete(CM_MODIFIER_PONDERATION_T2_COURS, POSE, Cat({Entier(id), Semaine(kTout)}))[0], 1);
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_PONDERATION, std::uint32_t(id)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(kGenreTableCours)), (std::vector<std::uint8_t>{1, 1, 1}));
  const std::int32_t reference = std::int32_t(ModulePonderation()->NumeroPonderationReference().Valeur);
  // Saving and reading again shows that the replacement reached the files and not just the records
  // in memory.
  EnregistrerEtRelire();
  TArticleCours c{};
  ASSERT_TRUE(Lire(SEUL, c));
  EXPECT_EQ(c.Ponderation, reference);
  ASSERT_TRUE(Lire(POSE, c));
  EXPECT_EQ(c.PonderationT2, reference);
}

TEST_F(AttributsCours, UneTypologieSupprimeePasseParLeSetterQuiFractionne) {
  Preparer();
  Brancher();
  TModuleTypologieCours& typologies = *ModuleTypologieCours();
  ASSERT_TRUE(typologies.CreerTypologieCours("Atelier", 0));
  // Read from the module's current record, right after the creation and before anything moves it.
  const std::int32_t atelier = typologies.IdentifiantCourant().Valeur;
  ASSERT_EQ(Requete(CM_MODIFIER_TYPOLOGIE_DU_COURS, POSE, Cat({Entier(atelier), Semaine(kTout)}))[0], 1);
  // Drops the calls made by the assignment above, leaving those caused by the deletion.
  placement.appels.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_TYPOLOGIE_COURS, std::uint32_t(atelier)), OctetsV{1});
  EXPECT_EQ(placement.appels, (std::vector<std::string>{"Fractionner 510", "Compacter 510"}));
  TArticleCours c{};
  ASSERT_TRUE(Lire(POSE, c));
  TArticleTypologieCours t{};
  ASSERT_TRUE(XiLireArticle(typologies.Table(), std::uint32_t(c.Typologie), &t));
  EXPECT_EQ(t.Nom.Vue(), "Cours");
  EXPECT_NE(c.Typologie, std::int32_t(typologies.Numero(TIdentifiant(atelier)).Valeur));
}

TEST_F(AttributsCours, UnSiteSupprimeRendSesCoursAuSiteParDefautVuParLesClients) {
  Preparer();
  TSites& sites = *InstanceSites();
  const std::int32_t nord = IdentifiantCree(Requete(CM_CREER_SITE, 0, Cat({Fixe("Nord", 30), OctetsV{0}, Entier(0xFF)})));
  // A course stores the value given by IdentSite, neither the identifier nor the record number of
  // the site. The setter below is therefore sent this value, while the deletion takes the
  // identifier.
  const std::int32_t serie = std::int32_t(sites.IdentSite(sites.ModuleSites().Numero(TIdentifiant(nord))).Valeur);
  ASSERT_EQ(Requete(CM_MODIFIER_SITE_LISTE_COURS, 0, Cat({Entier(serie), Semaine(kTout), OctetsV{0}, Liste({SEUL, POSE})})),
            Cat({OctetsV{1}, Entier(2), Liste({SEUL, POSE})}));
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_SITE, std::uint32_t(nord)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(kGenreTableCours)), (std::vector<std::uint8_t>{1, 1}));
  TArticleCours c{};
  ASSERT_TRUE(Lire(SEUL, c));
  EXPECT_EQ(c.Site, std::int32_t(sites.SiteParDefaut(1).Valeur));
}

}  // namespace
