// The course commands of module 0x19 through the program's wiring: creation,
// duplication and deletion as client requests, answered, broadcast, kept on
// disk; bad requests changing nothing; the journal told only of courses that
// exist; the placement layers' part through a recording fake.
#include <gtest/gtest.h>

#include "OutilsCommandesCours.h"
#include "planning/base/Journal.h"
#include "planning/entities/MemoCours.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/entities/ModulesPlanningEntites.h"
#include "planning/base/LogDebug.h"
#include "network/bases/NetGlobales.h"
#include "kernel/values/Version.h"
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace essai_commandes_cours;

namespace {

// Builds course commands as raw byte blocks, sends them through the fixture's Requete, and checks
// the reply bytes, the tables, the broadcasts and the saved files. The first byte of a reply is
// the result, 1 for done and 0 for refused, and some commands append identifiers after it.
// Preparer comes first in the tests that work on the sample courses. Where Brancher follows it,
// the placement calls are recorded as text in placement.appels and compared in order. Process-wide
// state, such as the journal's source of courses and the version of the current base, is saved by
// the test that replaces it and put back at its end.
OctetsV BlocCreation(std::int32_t matiere, std::int32_t duree, std::int32_t nombre, const Semaines& potentiel,
                     const Semaines& domaine, std::uint8_t mobilite) {
  return Cat({Entier(matiere), Entier(duree), Entier(nombre), Semaine(potentiel), Semaine(domaine), OctetsV{mobilite}});
}
// The first byte asks for the whole course (1) or only for the weeks in w (0). The second is a
// mask of the states to spare. With 0 and every week given, the course still goes, as the FILS2
// test below shows.
OctetsV BlocSuppression(std::uint8_t entier, std::uint8_t proteges, const Semaines& w) {
  return Cat({OctetsV{entier, proteges}, Semaine(w)});
}

class CommandesCours : public BaseCours {};

TEST_F(CommandesCours, UneCreationRepondSonNumeroDiffuseEtResteApresRelecture) {
  Preparer();
  const std::uint8_t table = Table(kGenreTableCours);
  const Semaines pot = Semaines::De({1, 2, 3, 4, 5, 6}), dom = Semaines::De({2, 3});
  // Not mobile: the weeks given, as many sessions as potential weeks.
  const std::int32_t fixe = IdentifiantCree(Requete(CM_CREER_COURS, 0, BlocCreation(matiere, 2, 9, pot, dom, 0)));
  // Mobile: no weeks yet, the count given.
  const std::int32_t mobile = IdentifiantCree(Requete(CM_CREER_COURS, 0, BlocCreation(matiere, 2, 4, pot, dom, 1)));
  // One change of kind 0, a creation, for each of the two requests; kind 2 is a deletion.
  EXPECT_EQ(Diffusions(table), (std::vector<std::uint8_t>{0, 0}));
  EnregistrerEtRelire();
  TArticleCours c{};
  ASSERT_TRUE(Lire(fixe, c));
  EXPECT_EQ(c.Parente, kCoursSimple);
  EXPECT_EQ(c.Etat, kEtatAPoser);
  EXPECT_EQ(c.Domaine, dom);
  EXPECT_EQ(c.Potentiel, pot);
  // The 9 sent for a course that is not mobile is not kept: six potential weeks give 6.
  EXPECT_EQ(c.NombreSemaines, 6);
  // The course stores the subject's record number, not the identifier sent in the block, so it is
  // mapped back before comparing.
  EXPECT_EQ(ModuleMatiere()->NumeroMatiere(TNumeroArticle(std::uint32_t(c.Matiere))), matiere);
  ASSERT_TRUE(Lire(mobile, c));
  EXPECT_TRUE(c.Domaine.EstVide());
  EXPECT_EQ(c.NombreSemaines, 4);
}

// Bad requests: False, nothing changed, nothing broadcast.
struct CasRefuse {
  const char* nom;
  std::uint32_t code;
  std::int32_t valeur;
  // A function rather than ready bytes: the parameters are built before any fixture exists, so the
  // subject's identifier is known only once the test runs.
  std::function<OctetsV(std::int32_t matiere)> bloc;
};

class RequeteRefusee : public BaseCours, public ::testing::WithParamInterface<CasRefuse> {};

TEST_P(RequeteRefusee, FauxRienNeChangeNiNEstDiffuse) {
  Preparer();
  // Saved before the request as well as after it, so both copies of the file come from the same
  // writing code and any byte that differs is due to the request.
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV avant = Fichier(".CRS");
  const std::size_t relations = NombreRelations();
  const OctetsV bloc = GetParam().bloc(matiere);
  // A worker that answers itself gives the course's Numero after the result.
  const OctetsV reponse = Requete(GetParam().code, std::uint32_t(GetParam().valeur), bloc);
  ASSERT_FALSE(reponse.empty());
  EXPECT_EQ(reponse[0], 0);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(NombreRelations(), relations);
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".CRS"), avant);
}

// At namespace scope because the lambdas of the cases capture nothing and could not use a local
// variable.
const Semaines kTout = Semaines::Tous();

// The identifier 9999 belongs to no subject, course or weighting of the base. The list case
// announces 5 identifiers and carries only 408. The owner case gives a length of 4 with three
// letters behind it. The memo case is 100 bytes of value 200, so its first byte, read as a length,
// runs past the end of the block.
INSTANTIATE_TEST_SUITE_P(
    Cas, RequeteRefusee,
    ::testing::Values(
        CasRefuse{"CreationMatiereInconnue", CM_CREER_COURS, 0,
                  [](std::int32_t) { return BlocCreation(9999, 2, 1, Semaines::De({1}), Semaines::De({1}), 0); }},
        CasRefuse{"CreationDureeNulle", CM_CREER_COURS, 0,
                  [](std::int32_t m) { return BlocCreation(m, 0, 1, Semaines::De({1}), Semaines::De({1}), 0); }},
        CasRefuse{"CreationBlocCourt", CM_CREER_COURS, 0,
                  [](std::int32_t m) {
                    OctetsV b = BlocCreation(m, 2, 1, Semaines::De({1}), Semaines::De({1}), 0);
                    // Drops the mobility byte, the last of the block; all that comes before it is
                    // valid.
                    b.pop_back();
                    return b;
                  }},
        CasRefuse{"DuplicationCoursInconnu", CM_DUPLIQUER_COURS, 9999, [](std::int32_t) { return Semaine(kTout); }},
        CasRefuse{"DuplicationSansRessource", CM_DUPLIQUER_COURS, 612, [](std::int32_t) { return Semaine(kTout); }},
        CasRefuse{"DuplicationHorsSemaines", CM_DUPLIQUER_COURS, 408,
                  [](std::int32_t) { return Semaine(Semaines::De({30})); }},
        CasRefuse{"SuppressionCoursInconnu", CM_SUPPRIMER_COURS, 9999,
                  [](std::int32_t) { return BlocSuppression(1, 0, kTout); }},
        CasRefuse{"SuppressionBlocCourt", CM_SUPPRIMER_COURS, 408,
                  [](std::int32_t) {
                    OctetsV b = BlocSuppression(1, 0, kTout);
                    // Cuts the last byte of the weeks, so the two leading bytes are still whole.
                    b.pop_back();
                    return b;
                  }},
        CasRefuse{"ListeAuCompteTropGrand", CM_SUPPRIMER_LISTE_COURS, 0,
                  [](std::int32_t) { return Cat({BlocSuppression(1, 0, kTout), OctetsV(7, 0), Entier(5), Entier(408)}); }},
        CasRefuse{"PonderationInconnue", CM_MODIFIER_PONDERATION_COURS, 408,
                  [](std::int32_t) { return Cat({Entier(9999), Semaine(kTout)}); }},
        CasRefuse{"ProprietairePlusLongQueSaPlace", CM_MODIFIER_DROITS_ACCES_COURS, 408,
                  [](std::int32_t) { return OctetsV{1, 4, 'A', 'B', 'C'}; }},
        CasRefuse{"MemoPlusLongQueLeBloc", CM_MODIFIER_MEMO_COURS, 408,
                  [](std::int32_t) { return OctetsV(100, 200); }},
        CasRefuse{"CodeSansLigne", 0x80190200, 408, [](std::int32_t) { return OctetsV(32, 0); }}),
    [](const auto& info) { return std::string(info.param.nom); });

// What the journal asked to be made current: the courses it wrote a line for.
struct JournalCoursEssai : ICoursJournal {
  // Holds record numbers, not course identifiers; a test has to convert before it compares.
  std::vector<std::uint32_t> cours;
  void EmpilerCurseurs(bool) override {}
  void DepilerCurseurs(bool) override {}
  // Answers True as if the course had been found, so the only thing observed is which courses were
  // asked for.
  bool RendreCoursCourant(std::int32_t, TNumeroArticle numero) override {
    cours.push_back(numero.Valeur);
    return true;
  }
  TTextesCoursJournal TextesCoursCourant() override { return {}; }
};

TEST_F(CommandesCours, UnCoursAbsentNeJournaliseRienEtUnCoursPresentUneLigne) {
  Preparer();
  JournalCoursEssai journal;
  ICoursJournal* avant = EtatJournal().Cours;
  // The journal now points at a local object. The checks from here to the restoring line are
  // EXPECT and not ASSERT, because an early return would leave the pointer on a destroyed fake.
  EtatJournal().Cours = &journal;
  ContextePlanning().Parametres.ConserverTrace = true;
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, 9999, BlocSuppression(1, 0, kTout)), OctetsV{0});
  EXPECT_TRUE(journal.cours.empty()) << "no line for a course that does not exist";
  EXPECT_EQ(Requete(CM_MODIFIER_EFFECTIF_COURS, SEUL, Entier(30)), OctetsV{1});
  EXPECT_EQ(journal.cours, (std::vector<std::uint32_t>{ModuleCours()->Numero(TIdentifiant(SEUL)).Valeur}));
  ContextePlanning().Parametres.ConserverTrace = false;
  // Closed while the fake is still alive and still plugged in; only then does the former source
  // come back.
  FermerJournal();
  EtatJournal().Cours = avant;
}

TEST_F(CommandesCours, DupliquerUnFilsSeulDonneUnCoursIndependantAvecSesRessources) {
  Preparer();
  const std::size_t avant = NombreCours();
  const OctetsV r = Requete(CM_DUPLIQUER_COURS, FILS, Semaine(kTout));
  const std::int32_t copie = IdentifiantCree(r);
  // One course more, not two: duplicating a child does not copy its father.
  ASSERT_EQ(NombreCours(), avant + 1);
  TArticleCours c{};
  ASSERT_TRUE(Lire(copie, c));
  EXPECT_EQ(c.Parente, kCoursSimple);
  EXPECT_EQ(c.Etat, kEtatAPoser);
  // A place equal to PlacesGrille means that the course is not placed.
  EXPECT_EQ(c.Place, ContextePlanning().Grille.PlacesGrille);
  EXPECT_EQ(c.Potentiel, Semaines::De({1, 2, 3, 4, 5}));
  EXPECT_EQ(c.Proprietaire.Vue(), "ADM");
  EXPECT_EQ(RessourcesDe(copie), (std::vector<std::int32_t>{P}));
  EXPECT_EQ(FilsDe(PERE), (std::vector<std::int32_t>{FILS, FILS2})) << "the source's family is untouched";
}

// The father's copy gets one child per child of the source; both copies are
// unplaced and alike, so the compaction that ends the duplication merges
// them and the copy stands as one independent course over every week.
TEST_F(CommandesCours, DupliquerUnPereDonneUneFamilleQueLaCompactionRejoint) {
  Preparer();
  const std::size_t avant = NombreCours();
  const OctetsV r = Requete(CM_DUPLIQUER_LISTE_COURS, 0, Cat({Semaine(kTout), Liste({PERE})}));
  // One result byte, a count of four bytes and one identifier of four bytes: 1 + 4 + 4 = 9.
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0], 1);
  ASSERT_EQ(LirePetitBoutiste<std::int32_t>(r.data() + 1), 1);
  const std::int32_t copie = LirePetitBoutiste<std::int32_t>(r.data() + 5);
  // The copy makes three courses, a father and two children. The children merge into one, which
  // then dissolves into the father, so the net gain is 1.
  EXPECT_EQ(NombreCours(), avant + 1);
  TArticleCours c{};
  ASSERT_TRUE(Lire(copie, c));
  EXPECT_EQ(c.Parente, kCoursSimple);
  EXPECT_EQ(c.Etat, kEtatAPoser);
  EXPECT_EQ(c.Potentiel, Semaines::De({1, 2, 3, 4, 5}));
  EXPECT_EQ(RessourcesDe(copie), (std::vector<std::int32_t>{P}));
  EXPECT_EQ(FilsDe(PERE), (std::vector<std::int32_t>{FILS, FILS2})) << "the source's family is untouched";
  EnregistrerEtRelire();
  ASSERT_TRUE(Lire(copie, c));
  EXPECT_EQ(c.Parente, kCoursSimple) << "the compacted copy is on disk";
}

TEST_F(CommandesCours, LeMemoDuSourceVaALaCopieDansUnMemoASoi) {
  Preparer();
  ASSERT_EQ(Requete(CM_MODIFIER_MEMO_COURS, SEUL, Cat({Fixe("note", 255), Semaine(kTout)})),
            Cat({OctetsV{1}, Entier(SEUL)}));
  const std::int32_t copie = IdentifiantCree(Requete(CM_DUPLIQUER_COURS, SEUL, Semaine(kTout)));
  TArticleCours source{}, c{};
  ASSERT_TRUE(Lire(SEUL, source) && Lire(copie, c));
  // Zero means no memo. It is ruled out first because the value is used below as a record number
  // to move to.
  ASSERT_NE(c.Memo, 0);
  EXPECT_NE(c.Memo, source.Memo);
  TModuleMemoCours& memos = *ModuleMemoCours();
  ASSERT_TRUE(memos.AllerAMemoCours(TNumeroArticle(std::uint32_t(c.Memo))));
  EXPECT_EQ(memos.ArticleCourant().Texte.Vue(), "note");
}

TEST_F(CommandesCours, UneSuppressionEntiereEmporteRelationsFamilleEtMemo) {
  Preparer();
  ASSERT_EQ(Requete(CM_MODIFIER_MEMO_COURS, SEUL, Cat({Fixe("note", 255), Semaine(kTout)}))[0], 1);
  // Forgets what the memo request broadcast, so the list checked below holds only what the
  // deletion sends.
  serveur.modifications.clear();
  const std::size_t relations = NombreRelations();
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, SEUL, BlocSuppression(1, 0, kTout)), OctetsV{1});
  EXPECT_FALSE(Existe(SEUL));
  // SEUL has two resources, hence two relations fewer.
  EXPECT_EQ(NombreRelations(), relations - 2);
  EXPECT_EQ(XiNombreArticles(ModuleMemoCours()->Table()), 0u);
  EXPECT_EQ(Diffusions(Table(kGenreTableCours)), (std::vector<std::uint8_t>{2}));
  // A father takes its children and the family links along.
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, PERE, BlocSuppression(1, 0, kTout)), OctetsV{1});
  EXPECT_FALSE(Existe(PERE) || Existe(FILS) || Existe(FILS2));
  EXPECT_EQ(XiNombreArticles(ModuleRelationParenteCours()->Table()), 0u);
  EnregistrerEtRelire();
  // Of six courses, SEUL and then the father with its two children have gone: 6 - 1 - 3 = 2.
  EXPECT_EQ(NombreCours(), 2u);
  EXPECT_EQ(NombreRelations(), 1u);
}

TEST_F(CommandesCours, SupprimerUnePartieDUnCoursPlaceGardeLesAutresSemaines) {
  Preparer();
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, POSE, BlocSuppression(0, 0, Semaines::De({1, 2}))), OctetsV{1});
  TArticleCours c{};
  ASSERT_TRUE(Lire(POSE, c));
  EXPECT_EQ(c.Domaine, Semaines::De({3, 4}));
  EXPECT_EQ(c.NombreSemaines, 2);
  // Its teacher follows the weeks left.
  TModuleRelationCours& relations = *ModuleRelationCours();
  TModuleCours& cours = *ModuleCours();
  // The scan below takes no course as argument and reads the current one, so the cursor must be on
  // POSE first.
  ASSERT_TRUE(cours.AllerA(TIdentifiant(POSE)));
  Semaines presence{};
  // The comma expression stores the weeks and then returns false. The variable starts empty, so a
  // scan that visits no relation fails the comparison.
  relations.ParcourirRessourcesCours([&] { return presence = relations.ArticleCourant().Semaines, false; },
                                     Semaines::Vide(), true, true);
  EXPECT_EQ(presence, Semaines::De({3, 4}));
}

TEST_F(CommandesCours, UnCoursVerrouilleDontLEtatEstProtegeResteEtCompteCommeFait) {
  Preparer();
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(POSE)));
  cours.Article().Etat = kEtatImpose;
  ASSERT_TRUE(cours.Reecrire());
  // The whole course is asked for over every week, yet the mask spares it because its state is a
  // locked one. The reply is still 1, so a result of 1 does not prove that the course is gone.
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, POSE, BlocSuppression(1, kBitsEtatsVerrouilles, kTout)), OctetsV{1});
  EXPECT_TRUE(Existe(POSE));
}

TEST_F(CommandesCours, UneListeQuiNommeUnPereAvantSonFilsCompteCeFilsNonSupprime) {
  Preparer();
  const OctetsV r = Requete(CM_SUPPRIMER_LISTE_COURS, 0,
                            Cat({BlocSuppression(1, 0, kTout), OctetsV(7, 0), Liste({PERE, FILS, SEUL})}));
  // The number after the result counts the courses not deleted. FILS has already gone with PERE
  // when its turn comes, so it counts as 1 although it no longer exists.
  EXPECT_EQ(r, Cat({OctetsV{1}, Entier(1)}));
  EXPECT_FALSE(Existe(PERE) || Existe(FILS) || Existe(FILS2) || Existe(SEUL));
}

TEST_F(CommandesCours, ToutSupprimerDeposeChaqueCoursSurToutesLesSemaines) {
  Preparer();
  Brancher();
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_COURS), OctetsV{1});
  EXPECT_EQ(NombreCours(), 0u);
  EXPECT_EQ(NombreRelations(), 0u);
  // Each course but a father is unplaced over the 52 weeks before it goes.
  std::vector<std::string> poses;
  // Keeps only the entries that begin with "Poser"; the other recorded calls are not the subject
  // here.
  for (const std::string& a : placement.appels)
    if (a.rfind("Poser", 0) == 0) poses.push_back(a);
  EXPECT_EQ(poses, (std::vector<std::string>{"Poser 204 3 5 52", "Poser 306 3 5 52", "Poser 408 3 5 52",
                                             "Poser 510 3 4 52", "Poser 612 3 5 52"}));
}

TEST_F(CommandesCours, LeFilsSupprimeFaitRecalculerEtCompacterSonPere) {
  Preparer();
  Brancher();
  // Removing every week of a child deletes it. The unplacing happens between Suspendre and
  // Reprendre, and the father is recalculated before it is compacted.
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, FILS2, BlocSuppression(0, 0, kTout)), OctetsV{1});
  EXPECT_EQ(placement.appels, (std::vector<std::string>{"Suspendre", "Poser 306 3 5 52", "Reprendre", "Recalculer 102",
                                                        "Compacter 102"}));
  // The fake only records the compaction. The real one would dissolve a lone child into its
  // father, and FILS would not be listed.
  EXPECT_EQ(FilsDe(PERE), (std::vector<std::int32_t>{FILS}));
}

TEST_F(CommandesCours, UneSuppressionPartielleDUnPerePasseParLeChangementDePeriodeDeChaqueFils) {
  Preparer();
  Brancher();
  // Each child gets its own change of period, followed at once by its own compaction; the father
  // is compacted once, after both.
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, PERE, BlocSuppression(0, 0, Semaines::De({2, 3}))), OctetsV{1});
  // The father is not mobile: nothing of its own is taken out.
  EXPECT_EQ(placement.appels,
            (std::vector<std::string>{"Periode 204 -01000000 -00000000 0", "Compacter 204",
                                      "Periode 306 -00100000 -00000000 0", "Compacter 306", "Compacter 102"}));
}

TEST_F(CommandesCours, SansLeDroitDeSupprimerOuDeCreerRienNeSeFait) {
  Preparer();
  requerants.code = "MOD";
  // Everything but deletion is granted here, and everything but creation further down. The right
  // to modify is held both times, which shows that it replaces neither.
  essai_droits::RequerantsEssai::Droits({DF_CreerCours, DF_ModifierCours});
  EXPECT_EQ(Requete(CM_SUPPRIMER_COURS, SEUL, BlocSuppression(1, 0, kTout)), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_COURS), OctetsV{0});
  EXPECT_EQ(NombreCours(), 6u);
  // A duplication is a creation.
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours, DF_SupprimerCours});
  EXPECT_EQ(Requete(CM_DUPLIQUER_COURS, SEUL, Semaine(kTout)), OctetsV{0});
  EXPECT_EQ(NombreCours(), 6u);
}

}  // namespace

namespace {

// A base below 4.0.3 read with the first preference option: read without
// the course upgrade, which the debug log says; a newer base says nothing.
struct CasMiseANiveau {
  std::uint32_t version[3];
  bool option;
  bool ditLeLog;
};

class MiseANiveauCours : public BaseCours, public ::testing::WithParamInterface<CasMiseANiveau> {};

TEST_P(MiseANiveauCours, LeLogDitQuUneBaseAncienneEstLueSansLaMiseANiveauDeSesCours) {
  const TypeVersion avant = GlobalesBase().VersionBaseCourante;
  const auto& v = GetParam().version;
  GlobalesBase().VersionBaseCourante = TypeVersion::De("VARDELLO", v[0], v[1], v[2]);
  ContextePlanning().Parametres.OptionPreferences1 = GetParam().option;
  // The steps run below belong to the reading of a base, so the loading flag is raised around them
  // and lowered afterwards.
  GlobalesBase().ChargementBaseEnCours = true;
  const String log = CheminLogDebug();
  // A message left by an earlier case would otherwise be found again and make a silent case fail.
  std::filesystem::remove(Cp1252VersUtf8(log));
  auto etapes = ContextePlanning().EtapesApresLecture.equal_range(16);
  // Several steps can share one key, so the whole range is run, not just the first.
  for (auto it = etapes.first; it != etapes.second; ++it) it->second();
  GlobalesBase().ChargementBaseEnCours = false;
  GlobalesBase().VersionBaseCourante = avant;
  std::ifstream f(Cp1252VersUtf8(log), std::ios::binary);
  std::stringstream texte;
  texte << f.rdbuf();
  // If no log was written, the stream does not open, the text stays empty and the search finds
  // nothing, which is what a silent case expects.
  EXPECT_EQ(texte.str().find(TexteSansMiseANiveauCours()) != std::string::npos, GetParam().ditLeLog);
}

// The two silent cases each change one input of the first: the option, then the version.
INSTANTIATE_TEST_SUITE_P(Cas, MiseANiveauCours,
                         ::testing::Values(CasMiseANiveau{{4, 0, 2}, true, true}, CasMiseANiveau{{4, 0, 2}, false, false},
                                           CasMiseANiveau{{4, 0, 3}, true, false}));

}  // namespace

namespace {

TEST_F(CommandesCours, LaCopieDUnCoursPrendSesIndisponibilitesSurToutesLesSemaines) {
  Preparer();
  TModuleDisponibiliteCours& d = *ModuleDisponibiliteCours();
  const TNumeroArticle seul = ModuleCours()->Numero(TIdentifiant(SEUL));
  ASSERT_TRUE(d.AjouterIndisponibilite(seul, 2, 3, Semaines::De({1, 2}), 1));
  const std::int32_t copie = IdentifiantCree(Requete(CM_DUPLIQUER_COURS, SEUL, Semaine(Semaines::Tous())));
  const std::vector<TPlageIndisponibilite> plages = d.Plages(ModuleCours()->Numero(TIdentifiant(copie)), 1);
  // Checked with ASSERT because the lines below index the first range.
  ASSERT_EQ(plages.size(), 1u);
  EXPECT_EQ(plages[0].Premiere, 2);
  EXPECT_EQ(plages[0].Derniere, 3);
  // The source was unavailable on weeks 1 and 2 only; the copy keeps the range 2 to 3 but has it
  // on every week.
  EXPECT_EQ(plages[0].Semaines, Semaines::Tous());
}

}  // namespace
