// The texts, filters and list routines of the courses, on the small base of
// the course commands; and the journal's course line written through the
// program's wiring.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "OutilsCommandesCours.h"
#include "planning/base/Journal.h"
#include "planning/entities/TextesCours.h"
#include "platform/loop/Horloge.h"

using namespace essai_commandes_cours;

namespace {

// A duration as a number of places and how many of them make an hour, with the text expected.
struct CasHeure {
  std::int32_t places, parHeure;
  const char* texte;
};

class HeureDuCours : public ::testing::TestWithParam<CasHeure> {};

// The whole hours are places / parHeure, and the remainder is turned into minutes: 9 places at 6
// per hour give 1 hour and 3 places of 10 minutes, so " 1h30". The blank keeps the texts at one
// width: "10h30" has none. A rate of 3 per hour gives an empty text, not " 1h40".
TEST_P(HeureDuCours, LesHeuresDUnChiffreSontPrecedeesDUnBlanc) {
  EXPECT_EQ(HeureEnTexte(GetParam().places, GetParam().parHeure), GetParam().texte);
}

INSTANTIATE_TEST_SUITE_P(Cas, HeureDuCours,
                         ::testing::Values(CasHeure{9, 6, " 1h30"}, CasHeure{21, 2, "10h30"}, CasHeure{3, 4, " 0h45"},
                                           CasHeure{5, 1, " 5h00"}, CasHeure{1, 6, " 0h10"}, CasHeure{5, 3, ""}));

class TextesCours : public BaseCours {
 protected:
  // The text routines take no course: they work on the current record of the course table, which
  // is why it is moved to id before the call. The check is an EXPECT because ASSERT cannot be used
  // in a function returning a value; if id is not found, texte still runs.
  String Sur(std::int32_t id, const std::function<String()>& texte) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    EXPECT_TRUE(cours.AllerA(TIdentifiant(id)));
    return texte();
  }
};

TEST_F(TextesCours, LaMatiereSEcritCodeEtLibelleEtRienSansLibelle) {
  Preparer();
  const std::int32_t algebre = CreerMatiere("MATH", "Algebra");
  ASSERT_EQ(Requete(CM_MODIFIER_MATIERE_SIMPLE_COURS, SEUL, Entier(algebre))[0], 1);
  EXPECT_EQ(Sur(SEUL, TexteMatiereCours), "MATH - Algebra");
  const std::int32_t sansLibelle = CreerMatiere("VIDE", "");
  // A subject without a label may be refused at creation, which gives 0; the second half is then
  // skipped.
  if (sansLibelle != 0) {
    ASSERT_EQ(Requete(CM_MODIFIER_MATIERE_SIMPLE_COURS, SEUL, Entier(sansLibelle))[0], 1);
    EXPECT_EQ(Sur(SEUL, TexteMatiereCours), "");
  }
}

TEST_F(TextesCours, UnGroupeDeSallesTroisFoisSuitSonNomDuCompteSansBlanc) {
  Preparer();
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle b12 = r.CreerRessource(GR_Salle, "B12", "B12", "");
  const TNumeroArticle labos = r.CreerRessource(GR_Salle, "LAB", "Labos", "");
  ASSERT_TRUE(r.AllerARessource(labos));
  // Changes the current record, so AllerARessource must come just before; the call below then
  // saves it with its computed headcount passed back unchanged.
  r.Article().NombreSalles = 3;
  ASSERT_TRUE(r.EnregistrerEffectifCourant(r.ArticleCourant().EffectifCalcule));
  TModuleRelationCours& relations = *ModuleRelationCours();
  const TNumeroArticle seul = ModuleCours()->Numero(TIdentifiant(SEUL));
  const Semaines s = Semaines::De({1, 2});
  // The same group is linked three times over the same two weeks, and the text must say 3, not 6:
  // weeks do not multiply the count. B12, linked last and once, comes first and without a number.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(relations.AjouterRessourceAuCours(seul, labos, s));
  ASSERT_TRUE(relations.AjouterRessourceAuCours(seul, b12, s));
  EXPECT_EQ(Sur(SEUL, [] { return TexteSallesCours(Semaines::Tous()); }), "B12, Labos(3)");
}

// The class is written as long as no group is linked; once Latin is added, it replaces the class
// in the text instead of joining it. Latin is there in week 1 alone, which is enough when the text
// is asked for all weeks.
TEST_F(TextesCours, LesGroupesPassentAvantLesClassesEtSansSemainesPasDEnseignant) {
  Preparer();
  EXPECT_EQ(Sur(SEUL, [] { return TexteGroupesCours(Semaines::Tous()); }), "Classe");
  const TNumeroArticle latin = ModuleRessource()->CreerRessource(GR_Groupe, "LAT", "Latin", "");
  ASSERT_TRUE(ModuleRelationCours()->AjouterRessourceAuCours(ModuleCours()->Numero(TIdentifiant(SEUL)), latin,
                                                             Semaines::De({1})));
  EXPECT_EQ(Sur(SEUL, [] { return TexteGroupesCours(Semaines::Tous()); }), "Latin");
  EXPECT_NE(Sur(SEUL, [] { return TexteEnseignantsCours(Semaines::Tous()); }), "");
  EXPECT_EQ(Sur(SEUL, [] { return TexteEnseignantsCours(Semaines::De({30})); }), "")
      << "a course not mobile, weeks outside its own";
}

TEST_F(TextesCours, UnCoursFusionneDansSonPereEstRemplaceParLuiDansLaListe) {
  Preparer();
  TModuleCours& cours = *ModuleCours();
  const TNumeroArticle fils2 = cours.Numero(TIdentifiant(FILS2)), seul = cours.Numero(TIdentifiant(SEUL)),
                       pere = cours.Numero(TIdentifiant(PERE));
  std::vector<TNumeroArticle> liste = {seul, fils2};
  // Taken while the child still exists, since its father is found through it. The result runs
  // parallel to liste: the same index holds a course and its head, and a course without a father
  // is its own head.
  const std::vector<TNumeroArticle> tetes = ListerTetesDeFamille(liste);
  EXPECT_EQ(tetes, (std::vector<TNumeroArticle>{seul, pere}));
  // As a compaction would: the child merged away.
  ASSERT_EQ(Requete(CM_SUPPRIMER_COURS, FILS2, Cat({OctetsV{1, 0}, Semaine(Semaines::Tous())})), OctetsV{1});
  RemplacerCoursDisparus(liste, tetes);
  std::vector<TNumeroArticle> attendu = {seul, pere};
  // The replaced list comes back in ascending record number, so the expected one is sorted the
  // same way before comparing.
  std::sort(attendu.begin(), attendu.end(), [](auto a, auto b) { return a.Valeur < b.Valeur; });
  EXPECT_EQ(liste, attendu);
}

TEST_F(TextesCours, UnPereOptionQuatreDontUnFilsAUneAutreMatiereNEstPasDeLaMatiere) {
  Preparer();
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
  // Option 4 is set directly in the current record and written back, so that the father's answer
  // depends on its children too: 1 while they share the subject, 0 once FILS2 has another.
  cours.Article().Options = 4;
  ASSERT_TRUE(cours.Reecrire());
  TModuleMatiere& matieres = *ModuleMatiere();
  ASSERT_TRUE(matieres.AllerAMatiere(TIdentifiant(matiere)));
  EXPECT_TRUE(Sur(PERE, [] { return CoursDeLaMatiereCourante() ? "1" : "0"; }) == "1");
  const std::int32_t autre = CreerMatiere("FR", "Francais");
  ASSERT_EQ(Requete(CM_MODIFIER_MATIERE_SIMPLE_COURS, FILS2, Entier(autre))[0], 1);
  // The routine compares the current course with the current subject. Creating and assigning the
  // other subject may have moved the latter, so it is set again; otherwise the 0 below could come
  // from the wrong subject.
  ASSERT_TRUE(matieres.AllerAMatiere(TIdentifiant(matiere)));
  EXPECT_TRUE(Sur(PERE, [] { return CoursDeLaMatiereCourante() ? "1" : "0"; }) == "0");
}

TEST_F(TextesCours, LeJournalEcritLesTextesDuCoursParLeCablage) {
  Preparer();
  // The trace is on for the one command and off again right after, so nothing later is written to
  // the journal.
  ContextePlanning().Parametres.ConserverTrace = true;
  ASSERT_EQ(Requete(CM_MODIFIER_EFFECTIF_COURS, SEUL, Entier(30)), OctetsV{1});
  const std::string chemin = DossierJournal() + NomFichierJournal(Now());
  ContextePlanning().Parametres.ConserverTrace = false;
  // Closed before it is read back, so that what was written is in the file.
  FermerJournal();
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream texte;
  texte << f.rdbuf();
  // This is the whole journal, not one line: the searches below find their text anywhere in it.
  const std::string ligne = texte.str();
  // The subject, the length (two places at two per hour), the teacher, the
  // class, no room, then the course's Numero.
  EXPECT_NE(ligne.find("\tMA - Maths\t 1h00\t"), std::string::npos) << ligne;
  EXPECT_NE(ligne.find("\tClasse\t\t"), std::string::npos) << ligne;
  EXPECT_NE(ligne.find("\t408\t"), std::string::npos) << ligne;
}

}  // namespace
