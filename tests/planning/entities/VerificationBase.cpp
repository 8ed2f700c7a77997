// The consistency tests of a base through the program's wiring: a small
// sound base, one defect planted through the tables' own writes (or in the
// files read), then command 0x80260000 in each mode. What is recorded on
// the records and base-wide, what the repair writes and broadcasts, what
// the answer lists, when mode 2 stops; the report, the verification
// information and the verification of old bases as they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "OutilsCommandesCours.h"
#include "kernel/values/Version.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/LogDebug.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/EcrituresVerification.h"
#include "planning/entities/ProtectionCours.h"
#include "planning/entities/VerificationBase.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/Famille.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/ProtectionRessource.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Sites.h"
#include "platform/loop/Horloge.h"

using namespace essai_commandes_cours;

namespace {

// The digits in each name are the first and last week held. s12 and s35 do not meet and together
// make s15, so the father's weeks are exactly those of its two children. Changing one set without
// the others would give a base that already has anomalies before a defect is planted.
const Semaines s12 = Semaines::De({1, 2}), s35 = Semaines::De({3, 4, 5}), s15 = Semaines::De({1, 2, 3, 4, 5}),
               s14 = Semaines::De({1, 2, 3, 4});

// A sound base: a father 102 (weeks 1-5, to place) with its children 204
// (placed at 3 on weeks 1-2) and 306 (weeks 3-5, to place); 408 (weeks
// 1-5, to place) with the teacher and the class; 510 placed at 5 on weeks
// 1-4; 612 (weeks 1-5) without resource. The teacher is in every course
// but 612 on its weeks.
class Verification : public BaseCours {
 protected:
  // Builds the base in two rounds. The subject, the teacher and the class are made through the
  // program in a first saved base; the course tables are then written by hand as files and the
  // base is read again with them. A table given in `autres` replaces the one of the same extension
  // whole, so a caller that wants one more row must also repeat the rows it keeps.
  void PreparerSaine(std::map<std::string, OctetsV> autres = {}) {
    EnregistrerEtRelire();
    matiere = CreerMatiere("MA", "Maths");
    TModuleRessource& r = *ModuleRessource();
    // Through their commands: each with its relation to itself, the class
    // with its partition without a name.
    prof = r.CreerRessourceCommande(GR_Professeur, "P", "Prof", "", TNumeroArticle(), false, 0);
    classe = r.CreerRessourceCommande(GR_Classe, "C", "Classe", "", TNumeroArticle(), false, 0);
    // Two ways of naming a resource are kept. The slots of the relation file and the results of
    // RessourcesDe use these identifiers, while records in memory are filled with prof.Valeur and
    // classe.Valeur, the record numbers. Mixing them up would compare unrelated values.
    P = r.Identifiant(prof).Valeur;
    C = r.Identifiant(classe).Valeur;
    const std::int32_t m = matiere;
    // No course slot carries its identifier: the first is 102, the second 204, and so on to 612
    // for the sixth. Inserting or moving a slot would therefore change which course each constant
    // of the tests means.
    std::map<std::string, OctetsV> fichiers = {
        {".CRS", FichierTable(kTailleFormeCours,
                              {SlotCours(kCoursPere, kEtatAPoser, s15, s15, m),
                               SlotCours(kCoursFils, kEtatPose, s12, s12, m, 0, 3),
                               SlotCours(kCoursFils, kEtatAPoser, s35, s35, m),
                               SlotCours(kCoursSimple, kEtatAPoser, s15, s15, m),
                               SlotCours(kCoursSimple, kEtatPose, s14, s14, m, 0, 5),
                               SlotCours(kCoursSimple, kEtatAPoser, s15, s15, m)})},
        {".RLC", FichierTable(kTailleFormeRelationCours,
                              {SlotRelation(P, PERE, s15), SlotRelation(P, FILS, s12), SlotRelation(P, FILS2, s35),
                               SlotRelation(P, SEUL, s15), SlotRelation(C, SEUL, s15), SlotRelation(P, POSE, s14)})},
        {".RPC", FichierTable(kTailleFormeRelationParenteCours,
                              {Cat({Entier(PERE), Entier(FILS)}), Cat({Entier(PERE), Entier(FILS2)})})},
    };
    // Done after the sound tables are filled in, so that the caller's table wins over the default
    // of the same extension.
    for (auto& [extension, octets] : autres) fichiers[extension] = octets;
    RelireAvecFichiers(fichiers);
  }

  // Command 0x80260000 as a client sends it; its answer.
  OctetsV Verifier(std::uint8_t mode, bool liste = false) {
    // The request body is two bytes, the mode and the list flag. The first byte of the answer says
    // whether an anomaly was found. Mode 0 repairs, mode 1 records everything and changes nothing
    // else, mode 2 stops at the first invalid element.
    return Requete(CM_VERIFIER_BASE, 0, OctetsV{mode, std::uint8_t(liste ? 1 : 0)});
  }

  // A course changed in memory and in its file, as a damaged base holds it.
  void AbimerCours(std::int32_t id, const std::function<void(TArticleCours&)>& abimer) {
    // The course is made the current record, changed in place through the callback, then
    // rewritten. The saved position puts the table back where the caller had it. A failed ASSERT
    // leaves this helper but not the calling test, which goes on without its defect.
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(id)));
    abimer(cours.Article());
    ASSERT_TRUE(TEcrituresVerification::ReecrireArticle(cours));
  }
  // The same as AbimerCours for a resource, except that it is found by record number and not by
  // identifier.
  void AbimerRessource(TNumeroArticle numero, const std::function<void(TArticleRessource&)>& abimer) {
    TModuleRessource& ressources = *ModuleRessource();
    TPositionSauvee garde(ressources.Table());
    ASSERT_TRUE(ressources.AllerARessource(numero));
    abimer(ressources.Article());
    ASSERT_TRUE(TEcrituresVerification::ReecrireArticle(ressources));
  }
  // Returns a copy, so what a test holds does not follow later repairs and must be read again
  // after each run. EXPECT is used because ASSERT cannot stand in a function that returns a value;
  // on a failed read the caller gets a zeroed record.
  TArticleCours LireCours(std::int32_t id) {
    TArticleCours c{};
    EXPECT_TRUE(Lire(id, c)) << "course " << id;
    return c;
  }
  TypeAnomalies AnomaliesDe(std::int32_t id) { return AnomaliesCours(LireCours(id)); }
  // The resource must still exist: the result of the read is not looked at, and a record left at
  // zero would tell nothing about the resource. Tests of a deletion use XiArticleExiste instead.
  TypeAnomalies AnomaliesDeRessource(TNumeroArticle numero) {
    TArticleRessource a{};
    XiLireArticle(ModuleRessource()->Table(), numero.Valeur, &a);
    return AnomaliesRessource(a);
  }
  static TypeAnomalies Codes(std::initializer_list<std::uint8_t> codes) {
    TypeAnomalies a = 0;
    for (std::uint8_t c : codes) a |= Anomalie(c);
    return a;
  }
};

// --- a sound base

TEST_F(Verification, UneBaseSaineNeDonneRienDansAucunModeEtSesFichiersRestentOctetPourOctet) {
  // Saved once before the reference copies are taken, so that both sides of the comparison come
  // from the program's own writer and not from the hand-made files.
  PreparerSaine();
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV crs = Fichier(".CRS"), rlc = Fichier(".RLC"), rpc = Fichier(".RPC"), res = Fichier(".RES");
  // The repairing mode comes last. Were it first, it could remove an anomaly that modes 2 and 1
  // would then no longer report, and the test would pass on a base that was not sound.
  for (std::uint8_t mode : {2, 1, 0}) {
    EXPECT_EQ(Verifier(mode, true), Cat({OctetsV{0}, Liste({})})) << "mode " << int(mode);
    EXPECT_EQ(VerificationBase().AnomaliesBase, 0u) << "mode " << int(mode);
  }
  EXPECT_TRUE(serveur.modifications.empty()) << "nothing broadcast";
  EXPECT_FALSE(base->Session().EstActive()) << "the base does not count as changed";
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".CRS"), crs);
  EXPECT_EQ(Fichier(".RLC"), rlc);
  EXPECT_EQ(Fichier(".RPC"), rpc);
  EXPECT_EQ(Fichier(".RES"), res);
}

// --- one defect per code, in the three modes

constexpr std::int32_t PERE = 102, SEUL = 408, POSE = 510;

// One planted defect: the course it is put on, the change, the codes expected and the state after
// repair. The test body is the same for each case, so a new defect needs just one more entry in
// the list of values.
struct CasCours {
  const char* nom;
  std::int32_t cours;
  std::function<void(TArticleCours&)> abimer;
  // Compared through a mask: these bits must be present, and others may come with them when one
  // bad field upsets several checks.
  TypeAnomalies attendues;  // on the course
  bool invalide;            // in the answer's list (a warning is not)
  // Repairs nothing itself: it receives the course as read after the mode 0 run and holds the
  // expectations on it.
  std::function<void(const TArticleCours&)> repare;
};

class DefautsCours : public Verification, public ::testing::WithParamInterface<CasCours> {};

// Runs one defect through the modes in the order 1, 2, 0. The order matters, since mode 0 takes
// the defect away and the other two need it still there. Each run must find it anew, which also
// shows that recording an anomaly in one run does not hide it from the next.
TEST_P(DefautsCours, RecordeEnModes1Et2ReparEnMode0) {
  const CasCours& cas = GetParam();
  PreparerSaine();
  AbimerCours(cas.cours, cas.abimer);
  // Taken after the defect is planted and before the first run, as the state that mode 1 must
  // leave untouched.
  const TArticleCours abime = LireCours(cas.cours);
  // -1 means that no course is expected in the list. A warning thus still answers 1 in the first
  // byte, but with an empty list.
  const std::int32_t liste = cas.invalide ? cas.cours : -1;
  const OctetsV attendue = Cat({OctetsV{1}, liste < 0 ? Liste({}) : Liste({liste})});

  // Mode 1: recorded, the course left as it was.
  serveur.modifications.clear();
  EXPECT_EQ(Verifier(1, true), attendue);
  EXPECT_EQ(AnomaliesDe(cas.cours) & cas.attendues, cas.attendues);
  EXPECT_EQ(VerificationBase().AnomaliesBase & cas.attendues, cas.attendues);
  TArticleCours apres = LireCours(cas.cours);
  // Mode 1 does write the anomalies on the record, so they are set to zero in both copies before
  // the bytes are compared. Without this the comparison would fail on the very field that the run
  // has to change.
  DefinirAnomaliesCours(apres, 0);
  TArticleCours avant = abime;
  DefinirAnomaliesCours(avant, 0);
  EXPECT_EQ(std::memcmp(&apres, &avant, sizeof apres), 0) << "mode 1 repairs nothing";
  EXPECT_TRUE(Diffusions(Table(GT_Cours)).empty());

  // Mode 2: the same anomaly, nothing repaired.
  EXPECT_EQ(Verifier(2, true)[0], 1);
  EXPECT_EQ(VerificationBase().AnomaliesBase & cas.attendues, cas.attendues);

  // Mode 0: repaired, the change broadcast; a second run finds nothing.
  EXPECT_EQ(Verifier(0, true), attendue);
  cas.repare(LireCours(cas.cours));
  EXPECT_FALSE(Diffusions(Table(GT_Cours)).empty()) << "the repair reaches the clients";
  EXPECT_TRUE(base->Session().EstActive());
  // The second repairing run must answer 0: a repair that left an anomaly, or caused a new one,
  // would show here.
  EXPECT_EQ(Verifier(0, true), Cat({OctetsV{0}, Liste({})}));
}

// Each case changes one field of one course. Lengths are brought back to usable values: 0 becomes
// the places of an hour and 500 the places of a day. The session count 9 becomes 5, the number of
// potential weeks in s15; it is the one case with `invalide` false, so its answer is 1 with an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Codes, DefautsCours,
    ::testing::Values(
        CasCours{"DureeNulle", SEUL, [](TArticleCours& c) { c.Duree = 0; }, Anomalie(AN_DureeInvalide), true,
                 [](const TArticleCours& c) { EXPECT_EQ(c.Duree, ContextePlanning().Grille.PlacesParHeure); }},
        CasCours{"DureePlusLongueQueLeJour", SEUL, [](TArticleCours& c) { c.Duree = 500; }, Anomalie(AN_DureeInvalide),
                 true, [](const TArticleCours& c) { EXPECT_EQ(c.Duree, ContextePlanning().Grille.PlacesParJour); }},
        CasCours{"PlaceQuiDebordeLaJournee", POSE, [](TArticleCours& c) { c.Place = 19; },
                 Anomalie(AN_PlaceInvalide) | Anomalie(AN_EtatInvalide), true,
                 [](const TArticleCours& c) {
                   // The place cannot be kept, so the repair gives the value of an unplaced course
                   // and the state goes to failure with it. That is why one planted field expects
                   // two codes.
                   EXPECT_EQ(c.Place, ModuleCours()->PlaceCoursNonPlace());
                   EXPECT_EQ(c.Etat, kEtatEchec);
                 }},
        CasCours{"EtatHorsDesSixEtats", SEUL, [](TArticleCours& c) { c.Etat = 9; },
                 Anomalie(AN_EtatInvalide), true, [](const TArticleCours& c) { EXPECT_EQ(c.Etat, kEtatEchec); }},
        CasCours{"MarqueDAccesSansProprietaire", SEUL, [](TArticleCours& c) { c.ModeAcces = 1; },
                 Anomalie(AN_ProtectionInvalide), true, [](const TArticleCours& c) { EXPECT_EQ(c.ModeAcces, 0); }},
        // A mobile course not placed holds no weeks of its own.
        CasCours{"CoursMobileNonPlaceAvecDesSemaines", SEUL, [](TArticleCours& c) { c.Mobilite = 1; },
                 Anomalie(AN_DomaineCoursInvalide), true,
                 [](const TArticleCours& c) { EXPECT_TRUE(c.Domaine.EstVide()); }},
        // Too many sessions for the potential weeks: a warning only.
        CasCours{"PlusDeSeancesQueDeSemaines", SEUL, [](TArticleCours& c) { c.NombreSemaines = 9; },
                 Anomalie(AN_NombreSeancesInvalide), false,
                 [](const TArticleCours& c) { EXPECT_EQ(c.NombreSemaines, 5); }},
        CasCours{"EtatDuPereQuiNeSuitPasSesFils", PERE, [](TArticleCours& c) { c.Etat = kEtatPose; },
                 Anomalie(AN_EtatPereInvalide), true, [](const TArticleCours& c) { EXPECT_EQ(c.Etat, kEtatAPoser); }},
        CasCours{"PereAUnePlace", PERE, [](TArticleCours& c) { c.Place = 3; }, Anomalie(AN_PlacePereInvalide), true,
                 [](const TArticleCours& c) { EXPECT_EQ(c.Place, ModuleCours()->PlaceCoursNonPlace()); }}),
    [](const ::testing::TestParamInfo<CasCours>& i) { return std::string(i.param.nom); });

// A family made mobile: one repair leaves it sound, and the child to place
// (which the repair empties of weeks) keeps its potential weeks and with
// them its teacher.
TEST_F(Verification, UneFamilleRendueMobileEstSaineApresUneReparation) {
  PreparerSaine();
  // The whole family is changed together. Done on one member alone, the father and its children
  // would disagree, which is another defect than the one wanted here.
  for (std::int32_t id : {PERE, FILS, FILS2}) AbimerCours(id, [](TArticleCours& c) { c.Mobilite = 1; });
  EXPECT_EQ(Verifier(0)[0], 1);
  // Run in mode 1 after a single repair: an answer of 0 shows that the repairs of the father and
  // of the children do not undo each other.
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{0}, Liste({})}));
  EXPECT_TRUE(LireCours(FILS2).Domaine.EstVide());
  EXPECT_EQ(LireCours(FILS2).Potentiel, s35);
  // The placed child went in with weeks 1-2 in both of its sets and comes out with the potential
  // weeks 1-5 of its father, while the child to place keeps its own 3-5.
  EXPECT_EQ(LireCours(FILS).Potentiel, s15);
  // RessourcesDe gives identifiers, hence the search for P and not for the record number `prof`.
  const std::vector<std::int32_t> ressources = RessourcesDe(FILS2);
  EXPECT_NE(std::find(ressources.begin(), ressources.end(), P), ressources.end());
}

TEST_F(Verification, LaListeDonneLePereDUnFilsInvalide) {
  PreparerSaine();
  // The defect is on the child, yet the list must name 102, its father: the answer speaks of the
  // family by its father, while the record keeps the code where the fault is.
  AbimerCours(FILS2, [](TArticleCours& c) { c.Duree = 0; });
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({PERE})}));
  // The code stays on the child (which, of another length, now also
  // differs from its brother by more than the family's mark says).
  EXPECT_TRUE(AnomaliesDe(FILS2) & Anomalie(AN_DureeInvalide));
  EXPECT_FALSE(AnomaliesDe(PERE) & Anomalie(AN_DureeInvalide));
  // Without the list flag the answer carries no bytes.
  EXPECT_EQ(Verifier(1, false), OctetsV{1});
}

TEST_F(Verification, LeMode2SArreteAuPremierCoursInvalide) {
  PreparerSaine();
  AbimerCours(SEUL, [](TArticleCours& c) { c.Duree = 0; });
  AbimerCours(NU, [](TArticleCours& c) { c.Duree = 0; });
  EXPECT_EQ(Verifier(2, true), Cat({OctetsV{1}, Liste({})})) << "no list in mode 2";
  EXPECT_EQ(VerificationBase().NombreAnomaliesCours, 1);
  // The test does not fix which of the two courses is met first. The union of their masks must be
  // the one code, and the next line asks that one of the two masks be empty.
  EXPECT_EQ(AnomaliesDe(SEUL) | AnomaliesDe(NU), Anomalie(AN_DureeInvalide));
  EXPECT_TRUE(AnomaliesDe(SEUL) == 0 || AnomaliesDe(NU) == 0) << "one course only";
  // The full run does find both, so the single anomaly counted above comes from the stop and not
  // from a defect that went unseen.
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({SEUL, NU})}));
}

TEST_F(Verification, LesSeancesDUnPereSontBorneesA999) {
  PreparerSaine();
  // The child to place, mobile, with 1200 sessions; the father follows
  // its mobile child.
  AbimerCours(FILS2, [](TArticleCours& c) {
    c.Mobilite = 1;
    c.NombreSemaines = 1200;
  });
  AbimerCours(PERE, [](TArticleCours& c) { c.Mobilite = 1; });
  // The limit bears on the father's total and the excess is taken from the child to place. The
  // placed child counts for 2, so 2 + 1200 = 1202 becomes 999 for the father, and 999 - 2 = 997 is
  // left to the other child.
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_EQ(LireCours(PERE).NombreSemaines, 999) << "2 placed + 997 others";
  EXPECT_EQ(LireCours(FILS2).NombreSemaines, 997);
  EXPECT_TRUE(LireCours(FILS2).Domaine.EstVide()) << "a mobile child to place holds no week";
  EXPECT_EQ(LireCours(FILS).NombreSemaines, 2);
}

TEST_F(Verification, UnCoursSansPotentielNiPresenceEstSupprimeEnMode0) {
  PreparerSaine();
  // 612 is the course without resource. Once its weeks and its session count are emptied too,
  // nothing is left to keep, and the repair deletes it instead of correcting it.
  AbimerCours(NU, [](TArticleCours& c) {
    c.Potentiel = Semaines::Vide();
    c.Domaine = Semaines::Vide();
    c.NombreSemaines = 0;
  });
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({NU})}));
  // Strict equality, not a mask: a single further code would show that the checks went on after
  // this one.
  EXPECT_EQ(AnomaliesDe(NU), Anomalie(AN_CoursSansRessource)) << "the later checks are skipped";
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_FALSE(Existe(NU));
  EXPECT_TRUE(Existe(SEUL));
}

// The child keeps its mark of child but loses the relation that ties it to its father. Mode 1
// reports it and leaves the mark; mode 0 settles the contradiction by making it an independent
// course, not by building the relation again.
TEST_F(Verification, UnFilsSansRelationAvecSonPereDevientIndependant) {
  PreparerSaine();
  {
    TModuleRelationParenteCours& parentes = *ModuleRelationParenteCours();
    TModuleCours& cours = *ModuleCours();
    ASSERT_TRUE(cours.AllerA(TIdentifiant(FILS2)));
    bool supprimee = false;
    // A walk ends when its callback returns true. Returning the result of the deletion ends it on
    // the deleted record, so that the walk does not go on from a row that is gone.
    parentes.ParcourirRelationsCoursFils([&] {
      if (parentes.ArticleCourant().CoursFils == cours.NumeroCourant().Valeur)
        supprimee = TEcrituresVerification::EffacerArticle(parentes);
      return supprimee;
    });
    ASSERT_TRUE(supprimee);
  }
  EXPECT_EQ(Verifier(1, true)[0], 1);
  EXPECT_TRUE(AnomaliesDe(FILS2) & Anomalie(AN_ParenteInvalide));
  EXPECT_EQ(LireCours(FILS2).Parente, kCoursFils);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_EQ(LireCours(FILS2).Parente, kCoursSimple);
}

TEST_F(Verification, UnCoursSimplePereDansDeuxRelationsLesGardeEnMode1EtLesSupprimeEnMode0) {
  // This table replaces the default one, so the two sound relations of the family are repeated
  // before the two faulty ones, where an independent course is given as father.
  PreparerSaine({{".RPC", FichierTable(kTailleFormeRelationParenteCours,
                                       {Cat({Entier(PERE), Entier(FILS)}), Cat({Entier(PERE), Entier(FILS2)}),
                                        Cat({Entier(SEUL), Entier(NU)}), Cat({Entier(SEUL), Entier(POSE)})})}});
  const std::size_t relations = XiNombreArticles(ModuleRelationParenteCours()->Table());
  ASSERT_EQ(relations, 4u);
  EXPECT_EQ(Verifier(1, true)[0], 1);
  EXPECT_TRUE(AnomaliesDe(SEUL) & Anomalie(AN_RelationParenteInvalide));
  // A lower bound and not an exact count: each faulty relation adds one, and the other courses
  // drawn into them may add their own.
  EXPECT_EQ(VerificationBase().NombreAnomaliesCours >= 2, true) << "once per relation";
  EXPECT_EQ(XiNombreArticles(ModuleRelationParenteCours()->Table()), 4u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_EQ(XiNombreArticles(ModuleRelationParenteCours()->Table()), 2u);
  // Of four relations two remain, and they are those of the real family: the repair removes by
  // fault, not by table.
  EXPECT_EQ(FilsDe(PERE), (std::vector<std::int32_t>{FILS, FILS2}));
}

// --- course-resource relations

TEST_F(Verification, DeuxRelationsDUnProfesseurDansUnCoursSeFondentEnUne) {
  PreparerSaine();
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
  {
    // A second relation of the teacher, weeks 20-22, beside its weeks 1-5.
    TModuleRelationCours& relations = *ModuleRelationCours();
    // Emptied before it is filled, so that a field not set below does not keep the value of the
    // record read before.
    relations.ViderArticle();
    TArticleRelationCours& r = relations.Article();
    r.Ressource = prof.Valeur;
    r.Cours = cours.NumeroCourant().Valeur;
    r.Genre = GR_Professeur;
    // These weeks lie outside the course on purpose. Merging alone would give 1-5 and 20-22; the
    // 1-5 expected at the end shows that the merged weeks are then cut to those of the course.
    r.Semaines = Semaines::De({20, 21, 22});
    ASSERT_TRUE(TEcrituresVerification::InsererArticle(relations));
  }
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({SEUL})}));
  EXPECT_TRUE(AnomaliesDe(SEUL) & Anomalie(AN_DoublonRelationCours));
  // Three relations: the teacher twice and the class once. Mode 1 reports the duplicate and leaves
  // it in place.
  EXPECT_EQ(RessourcesDe(SEUL).size(), 3u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  const std::vector<std::int32_t> ressources = RessourcesDe(SEUL);
  EXPECT_EQ(std::count(ressources.begin(), ressources.end(), P), 1);
  TModuleRelationCours& relations = *ModuleRelationCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
  Semaines semaines{};
  // Returning false lets the walk go over every relation of the course. The count checked above is
  // 1, so just one record can set `semaines`.
  relations.ParcourirRelationsCours(cours.NumeroCourant(), [&] {
    if (relations.ArticleCourant().Ressource == prof.Valeur) semaines = relations.ArticleCourant().Semaines;
    return false;
  });
  EXPECT_EQ(semaines, s15) << "merged, then cut to the course's weeks";
}

// One teacher or class relation given wrong weeks. `reparees` is read when `supprimee` is false;
// for a deleted relation it has no meaning and is left empty.
struct CasRelation {
  const char* nom;
  std::int32_t cours;
  bool classe;  // the class's relation, else the teacher's
  Semaines abimees;
  std::uint8_t code;
  // Differs from `cours` when the relation belongs to a child: the fault on 204 is listed under
  // 102.
  std::int32_t liste;  // the course listed
  bool supprimee;
  Semaines reparees;
};

class DefautsRelations : public Verification, public ::testing::WithParamInterface<CasRelation> {
 protected:
  // The weeks of the relation of that course and resource; false when it has none.
  bool SemainesRelation(std::int32_t id, TNumeroArticle ressource, Semaines& semaines) {
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours& relations = *ModuleRelationCours();
    TPositionSauvee garde(cours.Table());
    if (!cours.AllerA(TIdentifiant(id))) return false;
    bool trouvee = false;
    relations.ParcourirRelationsCours(cours.NumeroCourant(), [&] {
      // False moves on to the next relation. The caller's weeks are written when the right one is
      // met, so they keep their former value when the function returns false.
      if (relations.ArticleCourant().Ressource != ressource.Valeur) return false;
      semaines = relations.ArticleCourant().Semaines;
      return trouvee = true;
    });
    return trouvee;
  }
};

// Writes wrong weeks into an existing relation, checks that mode 1 reports them and leaves them,
// then that mode 0 cuts, widens or deletes the relation as the case says, and that a last run
// finds nothing.
TEST_P(DefautsRelations, LaRelationEstRecoupeeOuSupprimeeEnMode0) {
  const CasRelation& cas = GetParam();
  PreparerSaine();
  const TNumeroArticle ressource = cas.classe ? classe : prof;
  {
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours& relations = *ModuleRelationCours();
    ASSERT_TRUE(cours.AllerA(TIdentifiant(cas.cours)));
    // The callback returns the result of the rewriting, so `trouvee` is true only if the relation
    // was both found and written. A failure of either stops the test before a run on an unharmed
    // base.
    const bool trouvee = relations.ParcourirRelationsCours(cours.NumeroCourant(), [&] {
      if (relations.ArticleCourant().Ressource != ressource.Valeur) return false;
      relations.Article().Semaines = cas.abimees;
      return TEcrituresVerification::ReecrireArticle(relations);
    });
    ASSERT_TRUE(trouvee);
  }
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({cas.liste})}));
  EXPECT_TRUE(AnomaliesDe(cas.cours) & Anomalie(cas.code));
  Semaines s{};
  ASSERT_TRUE(SemainesRelation(cas.cours, ressource, s));
  EXPECT_EQ(s, cas.abimees);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  // A deleted relation is one that can no longer be found. The weeks are compared just below under
  // a condition, since `s` would still hold the damaged ones.
  EXPECT_EQ(SemainesRelation(cas.cours, ressource, s), !cas.supprimee);
  if (!cas.supprimee) EXPECT_EQ(s, cas.reparees);
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// The repair keeps the weeks common to the relation and its course. {1-5, 10} cut to 1-5 gives
// s15; {20, 21} leaves nothing, so the relation goes; {1, 2, 7} on the child of weeks 1-2 gives
// s12. The last case goes the other way: the father had 1-4, its children have the teacher on 1-2
// and 3-5, and it is widened to 1-5.
INSTANTIATE_TEST_SUITE_P(
    Codes, DefautsRelations,
    ::testing::Values(
        CasRelation{"SemainesHorsDuCours", 408, true, Semaines::De({1, 2, 3, 4, 5, 10}), AN_DomaineRelationInvalide, 408,
                    false, s15},
        CasRelation{"AucuneSemaineDuCours", 408, true, Semaines::De({20, 21}), AN_DomaineRelationInvalide, 408, true, {}},
        CasRelation{"SemainesHorsDuFils", 204, false, Semaines::De({1, 2, 7}), AN_DomaineRelationFilsInvalide, 102,
                    false, s12},
        CasRelation{"PereQuiNeSuitPasSesFils", 102, false, s14, AN_RelationCoursInvalide, 102, false, s15}),
    [](const ::testing::TestParamInfo<CasRelation>& i) { return std::string(i.param.nom); });

TEST_F(Verification, UneRelationDontLaRessourceAEteEffaceeEstSupprimeeEnMode0) {
  PreparerSaine();
  // The room is given to 612 and then deleted from the resource table alone, which leaves a
  // relation pointing at a record that no longer exists.
  TNumeroArticle salle = ModuleRessource()->CreerRessource(GR_Salle, "S", "Salle", "");
  {
    TModuleCours& cours = *ModuleCours();
    ASSERT_TRUE(cours.AllerA(TIdentifiant(NU)));
    ASSERT_TRUE(ModuleRelationCours()->AjouterRessourceAuCours(cours.NumeroCourant(), salle, s15));
    // The room taken from its table alone, as a damaged base would hold it.
    TModuleRessource& ressources = *ModuleRessource();
    ASSERT_TRUE(ressources.AllerARessource(salle));
    ASSERT_TRUE(XiSupprimer(ressources.Table()));
  }
  // Counted after the room is gone and while its relation is still there. Mode 1 must keep this
  // number and mode 0 lower it by exactly one.
  const std::size_t avant = NombreRelations();
  EXPECT_EQ(Verifier(1, true)[0], 1);
  EXPECT_TRUE(VerificationBase().AnomaliesBase & Anomalie(AN_RelationCoursInvalide));
  EXPECT_EQ(NombreRelations(), avant);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_EQ(NombreRelations(), avant - 1);
}

// --- resources

TEST_F(Verification, RessourcesDefaillantes) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle sansNom = r.CreerRessource(GR_Salle, "S1", "", "");
  const TNumeroArticle partition =
      r.CreerRessourceCommande(GR_Professeur, "Q", "Autre", "", TNumeroArticle(), false, 0);
  const TNumeroArticle marquee = r.CreerRessourceCommande(GR_Classe, "D", "Classe D", "", TNumeroArticle(), false, 0);
  const TNumeroArticle homonyme = r.CreerRessource(GR_Classe, "C", "Classe", "");  // same as C but its code
  // A creation that is refused returns the number 0. The first three must succeed for the defects
  // to have a record to sit on; the fourth must be refused.
  ASSERT_NE(sansNom.Valeur, 0u);
  ASSERT_NE(partition.Valeur, 0u);
  ASSERT_NE(marquee.Valeur, 0u);
  ASSERT_EQ(homonyme.Valeur, 0u) << "the class C exists";
  // Each defect sits on a resource of its own, so the masks can be compared for equality: a code
  // written on the wrong resource would fail the test.
  AbimerRessource(partition, [](TArticleRessource& a) { a.Partition = 7; });
  AbimerRessource(marquee, [](TArticleRessource& a) { a.Prenom = std::string_view("X"); });

  EXPECT_EQ(Verifier(1, true)[0], 1);
  EXPECT_EQ(AnomaliesDeRessource(sansNom), Anomalie(AN_NomRessourceVide));
  EXPECT_EQ(AnomaliesDeRessource(partition), Anomalie(AN_NumeroPartitionInvalide));
  EXPECT_EQ(AnomaliesDeRessource(marquee), Anomalie(AN_MarqueRessource));
  EXPECT_EQ(AnomaliesDeRessource(prof), 0u);
  EXPECT_EQ(VerificationBase().NombreAnomaliesRessources, 3);

  EXPECT_EQ(Verifier(0, true)[0], 1);
  TArticleRessource a{};
  ASSERT_TRUE(XiLireArticle(r.Table(), sansNom.Valeur, &a));
  EXPECT_EQ(a.Nom.Chaine(), "S1") << "the code becomes the name";
  ASSERT_TRUE(XiLireArticle(r.Table(), partition.Valeur, &a));
  EXPECT_EQ(a.Partition, 0);
  ASSERT_TRUE(XiLireArticle(r.Table(), marquee.Valeur, &a));
  EXPECT_EQ(a.Prenom.Chaine(), "");
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// Blanking the marker would leave two classes with the same code and name. The repair blanks it
// all the same and makes the name differ: "Classe" becomes "Classe_2".
TEST_F(Verification, UneMarqueQuiNePeutSEffacerSansDoublonRenommeLaRessource) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  // A second class C, kept apart from the first by its marker only.
  const TNumeroArticle jumelle = r.CreerRessource(GR_Classe, "C", "Classe", "Z");
  ASSERT_NE(jumelle.Valeur, 0u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  TArticleRessource a{};
  ASSERT_TRUE(XiLireArticle(r.Table(), jumelle.Valeur, &a));
  EXPECT_EQ(a.Prenom.Chaine(), "");
  EXPECT_EQ(a.Nom.Chaine(), "Classe_2");
}

TEST_F(Verification, Mode2SArreteALaPremiereRessourceVideEtSauteLesPassesSuivantes) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  // A teacher without name nor code, apart from the blank one by a first name.
  const TNumeroArticle vide = r.CreerRessource(GR_Professeur, "", "", "Y");
  ASSERT_NE(vide.Valeur, 0u);
  // A second resource with an empty name, made after the first. It must stay without a code in
  // mode 2, which shows that the run ended before reaching it.
  const TNumeroArticle sansNom = r.CreerRessource(GR_Salle, "S1", "", "");
  EXPECT_EQ(Verifier(2, true), Cat({OctetsV{1}, Liste({})}));
  // Equality on the base-wide mask also shows that no later pass added a code of its own.
  EXPECT_EQ(VerificationBase().AnomaliesBase, Anomalie(AN_NomRessourceVide));
  EXPECT_EQ(VerificationBase().NombreAnomaliesRessources, 1) << "the first one only";
  EXPECT_EQ(AnomaliesDeRessource(sansNom), 0u);
  EXPECT_TRUE(XiArticleExiste(r.Table(), vide.Valeur)) << "mode 2 repairs nothing";
  EXPECT_EQ(Verifier(0, true)[0], 1);
  // With neither name nor code there is nothing to build a name from, so the resource is deleted.
  // The room S1 of the test on faulty resources had a code, and it was given that as its name.
  EXPECT_FALSE(XiArticleExiste(r.Table(), vide.Valeur));
}

TEST_F(Verification, UneRessourceDUnGenreInconnuEstSupprimeeEnMode0) {
  PreparerSaine();
  const TNumeroArticle n = ModuleRessource()->CreerRessource(GR_Salle, "S9", "Salle 9", "");
  AbimerRessource(n, [](TArticleRessource& a) { a.Genre = 7; });
  EXPECT_EQ(Verifier(1, true)[0], 1);
  // The unknown kind is the one code recorded. The repair deletes the resource instead of choosing
  // another kind for it.
  EXPECT_EQ(AnomaliesDeRessource(n), Anomalie(AN_GenreInvalide));
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_FALSE(XiArticleExiste(ModuleRessource()->Table(), n.Valeur));
}

TEST_F(Verification, RelationsEntreRessources) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  TModuleRelationRessource& liens = *ModuleRelationRessource();
  const TNumeroArticle salle = r.CreerRessourceCommande(GR_Salle, "S", "Salle", "", TNumeroArticle(), false, 0);
  // Made by the server alone: no relation to itself, no partition.
  const TNumeroArticle seul = r.CreerRessource(GR_Professeur, "Q", "Seul", "");
  const TNumeroArticle classeNue = r.CreerRessource(GR_Classe, "D", "Classe D", "");
  // A teacher holding a room.
  ASSERT_NE(liens.CreerRelationRessource(prof, salle).Valeur, 0u);
  TModulePartition& partitions = *ModulePartition();

  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})})) << "no course is invalid";
  EXPECT_EQ(AnomaliesDeRessource(prof), Anomalie(AN_RelationRessourceInvalide)) << "on the container";
  EXPECT_EQ(AnomaliesDeRessource(salle), 0u);
  EXPECT_EQ(AnomaliesDeRessource(seul), Anomalie(AN_RelationRessourceInvalide));
  // Two codes on one record: the class lacks its relation to itself and its partition without a
  // name.
  EXPECT_EQ(AnomaliesDeRessource(classeNue),
            Anomalie(AN_RelationRessourceInvalide) | Anomalie(AN_ClasseSansPartitionVide));
  EXPECT_TRUE(liens.RessourcesEnRelation(prof, salle));

  EXPECT_EQ(Verifier(0, true)[0], 1);
  // The repair works in both directions: the teacher's link to the room is removed, while the
  // missing relations to itself and the unnamed partition are created.
  EXPECT_FALSE(liens.RessourcesEnRelation(prof, salle));
  EXPECT_TRUE(liens.AllerARelationEntre(seul, seul));
  EXPECT_TRUE(liens.AllerARelationEntre(classeNue, classeNue));
  EXPECT_TRUE(partitions.AllerAPartitionDeClasseParNom(classeNue, ""));
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// Without an owner there is nobody for whom access could be limited. The mark and the two list
// entries are thus three anomalies under one code: the repair sets the mark to 0 and deletes both
// entries.
TEST_F(Verification, UneSalleSansProprietaireNeGardeNiMarqueNiListeDAcces) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle salle = r.CreerRessourceCommande(GR_Salle, "S", "Salle", "", TNumeroArticle(), false, 0);
  // Nobody's room (no owner code), yet marked and listed.
  AbimerRessource(salle, [](TArticleRessource& a) {
    a.Proprietaire = std::string_view();
    a.Protection = 1;
  });
  TModuleProtectionRessource& acces = *ModuleProtectionRessource();
  for (const char* qui : {"ABC", "DEF"}) {
    acces.ViderArticle();
    // The address of the table is used as that of its current record, so what is written here is
    // what InsererArticle then adds. The structure must be the one of that very table; nothing
    // checks the cast.
    auto* e = reinterpret_cast<TArticleAccesLimite*>(acces.Table());
    e->Genre = GR_Salle;
    e->Ressource = salle.Valeur;
    e->Nature = 1;
    e->Texte = std::string_view(qui);
    ASSERT_TRUE(TEcrituresVerification::InsererArticle(acces));
  }
  EXPECT_EQ(Verifier(1, true)[0], 1);
  EXPECT_EQ(AnomaliesDeRessource(salle), Anomalie(AN_ProtectionInvalide));
  EXPECT_EQ(VerificationBase().NombreAnomaliesRessources, 3) << "the mark and each entry";
  EXPECT_EQ(XiNombreArticles(acces.Table()), 2u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  TArticleRessource a{};
  ASSERT_TRUE(XiLireArticle(r.Table(), salle.Valeur, &a));
  EXPECT_EQ(a.Protection, 0);
  EXPECT_EQ(XiNombreArticles(acces.Table()), 0u);
}

// A named part of `classe` and one of another class "D", linked both ways
// through the table's own writes (no check of the pair on the way).
std::pair<TNumeroArticle, TNumeroArticle> LierPartiesDeDeuxClasses(TNumeroArticle classe) {
  TModuleRessource& r = *ModuleRessource();
  TModulePartition& partitions = *ModulePartition();
  const TNumeroArticle autre = r.CreerRessourceCommande(GR_Classe, "D", "Classe D", "", TNumeroArticle(), false, 0);
  const TNumeroArticle langues = partitions.CreerPartition("Langues", classe);
  const TNumeroArticle languesD = partitions.CreerPartition("Langues", autre);
  const TNumeroArticle a = r.CreerRessourceCommande(GR_PartieNommee, "LAT", "Latin", "", langues, false, 0);
  const TNumeroArticle b = r.CreerRessourceCommande(GR_PartieNommee, "GRE", "Grec", "", languesD, false, 0);
  EXPECT_NE(a.Valeur, 0u);
  EXPECT_NE(b.Valeur, 0u);
  TModuleLiensPartie& liens = *ModuleLiensPartie();
  // A link is held as two records, one in each direction. Planting just one would make a half
  // link, another state than the one these tests look at.
  for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
    liens.ViderArticle();
    auto* l = reinterpret_cast<TArticleLienPartie*>(liens.Table());
    l->Premiere = x.Valeur;
    l->Seconde = y.Valeur;
    EXPECT_TRUE(TEcrituresVerification::InsererArticle(liens));
  }
  return {a, b};
}

TEST_F(Verification, UnLienEntrePartiesDeDeuxClassesPartSansGestionParEleves) {
  PreparerSaine();
  const auto [a, b] = LierPartiesDeDeuxClasses(classe);
  TModuleLiensPartie& liens = *ModuleLiensPartie();
  // The outcome depends on this parameter: with it on, the same link is sound, as a later test
  // shows. Asserted here so that a changed default is seen at once.
  ASSERT_FALSE(ContextePlanning().Parametres.GestionParEleves);
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})}));
  EXPECT_EQ(VerificationBase().AnomaliesBase, Anomalie(AN_LienPartiesInvalide));
  // The test does not say which end carries the code, so the two masks are joined before they are
  // compared.
  EXPECT_EQ(AnomaliesDeRessource(a) | AnomaliesDeRessource(b), Anomalie(AN_LienPartiesInvalide))
      << "on one end of the link";
  EXPECT_TRUE(liens.ExisteLien(a, b));
  EXPECT_EQ(Verifier(0, true)[0], 1);
  // Both directions must go; a record left in one of them would still tie the parts together.
  EXPECT_FALSE(liens.ExisteLien(a, b));
  EXPECT_FALSE(liens.ExisteLien(b, a));
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

TEST_F(Verification, UnePartieAppartientASaClasseEtASaClasseSeule) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  TModuleRelationRessource& liens = *ModuleRelationRessource();
  const TNumeroArticle partition = ModulePartition()->CreerPartition("Langues", classe);
  const TNumeroArticle latin = r.CreerRessourceCommande(GR_PartieNommee, "LAT", "Latin", "", partition, false, 0);
  const TNumeroArticle autre = r.CreerRessourceCommande(GR_Classe, "D", "Classe D", "", TNumeroArticle(), false, 0);
  ASSERT_NE(latin.Valeur, 0u);
  // Its class's relation gone, another class holding it instead.
  ASSERT_TRUE(liens.AllerARelationEntre(classe, latin));
  // Deletes the current record, which is the relation that the search just above stopped on.
  // Another search between the two would make it delete something else.
  ASSERT_TRUE(TEcrituresVerification::EffacerArticle(liens));
  ASSERT_NE(liens.CreerRelationRessource(autre, latin).Valeur, 0u);
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})}));
  EXPECT_EQ(AnomaliesDeRessource(latin), Anomalie(AN_RelationRessourceInvalide));
  // Two faults, the class that is missing and the class that is too many, but one code on the
  // record: the count tells them apart where the mask cannot.
  EXPECT_EQ(VerificationBase().NombreAnomaliesRessources, 2) << "one per fault";
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_TRUE(liens.RessourcesEnRelation(classe, latin));
  EXPECT_FALSE(liens.RessourcesEnRelation(autre, latin));
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// How a named part lost its class: its partition gone, or its partition
// now held by a group (which holds the part too).
struct CasPartieSansClasse {
  const char* nom;
  bool parUnGroupe;
};

class PartieSansClasse : public Verification, public ::testing::WithParamInterface<CasPartieSansClasse> {};

// Takes the class away from a named part in one of two ways, then follows the repair, which
// attaches the part to a recovery class and to a partition of the same name, and unties it from
// its former holders.
TEST_P(PartieSansClasse, RecueillieParLaClasseDeRecuperationPuisSaine) {
  PreparerSaine();
  TModuleRessource& r = *ModuleRessource();
  TModuleRelationRessource& liens = *ModuleRelationRessource();
  TModulePartition& partitions = *ModulePartition();
  const TNumeroArticle langues = partitions.CreerPartition("Langues", classe);
  const TNumeroArticle latin = r.CreerRessourceCommande(GR_PartieNommee, "LAT", "Latin", "", langues, false, 0);
  ASSERT_NE(latin.Valeur, 0u);
  ASSERT_TRUE(liens.RessourcesEnRelation(classe, latin));
  // Stays at number 0 in the case without a group; the check after the repair uses that to know
  // whether there was one.
  TNumeroArticle groupe;
  // Makes the part's partition the current record, on which both branches act: one gives it to the
  // group, the other deletes it.
  ASSERT_TRUE(XiAccederArticle(partitions.Table(), langues.Valeur));
  if (GetParam().parUnGroupe) {
    groupe = r.CreerRessourceCommande(GR_Groupe, "G", "Groupe", "", TNumeroArticle(), false, 0);
    ASSERT_NE(liens.CreerRelationRessource(groupe, latin).Valeur, 0u);
    auto* p = reinterpret_cast<TArticlePartition*>(partitions.Table());
    p->Classe = groupe.Valeur;
    ASSERT_TRUE(TEcrituresVerification::ReecrireArticle(partitions));
  } else {
    ASSERT_TRUE(TEcrituresVerification::EffacerArticle(partitions));
  }
  // Makes sure that the damage took before the runs: the part must no longer be attached to its
  // class, even though the relation between the two is still in the table.
  ASSERT_NE(liens.RessourceDeRattachement(latin), classe);

  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})}));
  EXPECT_EQ(AnomaliesDeRessource(latin), Anomalie(AN_RelationRessourceInvalide));
  EXPECT_TRUE(liens.RessourcesEnRelation(classe, latin)) << "mode 1 repairs nothing";

  EXPECT_EQ(Verifier(0, true)[0], 1);
  const TNumeroArticle recuperation = liens.RessourceDeRattachement(latin);
  TArticleRessource c{};
  ASSERT_TRUE(XiLireArticle(r.Table(), recuperation.Valeur, &c));
  EXPECT_EQ(c.Genre, GR_Classe);
  EXPECT_EQ(c.Nom.Chaine(), "##Récupération§§"_cp);
  EXPECT_TRUE(liens.AllerARelationEntre(recuperation, latin));
  // The old relation with the class must go as well. Left in place, the part would belong to two
  // classes, which is itself an anomaly.
  EXPECT_FALSE(liens.RessourcesEnRelation(classe, latin));
  if (groupe.Valeur != 0) EXPECT_FALSE(liens.RessourcesEnRelation(groupe, latin));
  ASSERT_TRUE(partitions.AllerAPartitionDePartie(latin));
  EXPECT_EQ(partitions.ArticleCourant().Nom.Chaine(), "##Récupération§§"_cp);
  EXPECT_EQ(Verifier(1, true)[0], 0) << "the part is found sound at the next run";
}

INSTANTIATE_TEST_SUITE_P(Cas, PartieSansClasse,
                         ::testing::Values(CasPartieSansClasse{"SansPartition", false},
                                           CasPartieSansClasse{"PartitionDUnGroupe", true}),
                         [](const ::testing::TestParamInfo<CasPartieSansClasse>& i) {
                           return std::string(i.param.nom);
                         });

TEST_F(Verification, UneSalleDUnGroupeDeSallesEstSurLeSiteDuGroupe) {
  PreparerSaine();
  TModuleSite& sites = InstanceSites()->ModuleSites();
  ASSERT_TRUE(sites.CreerSite("Nord", 0));
  const TNumeroArticle nord = sites.NumeroCourant();
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle labos = r.CreerRessourceCommande(GR_Salle, "LAB", "Labos", "", TNumeroArticle(), false, 0);
  const TNumeroArticle b12 = r.CreerRessourceCommande(GR_Salle, "B12", "B12", "", TNumeroArticle(), false, 0);
  // Makes B12 a room of the group LAB; the comparison of sites rests on this relation.
  ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(labos, b12).Valeur, 0u);
  for (TNumeroArticle salle : {labos, b12}) {
    ASSERT_TRUE(r.AllerARessource(salle));
    ASSERT_TRUE(r.ModifierSiteRessourceCourante(nord));
  }
  // A run on the undamaged pair first, so that the anomaly found next can come from nothing but
  // the site set to 0.
  EXPECT_EQ(Verifier(1, true)[0], 0) << "each room on its group's site";

  AbimerRessource(b12, [](TArticleRessource& a) { a.Site = 0; });
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})}));
  // The code goes on the room and not on the group. The repair also goes from group to room: B12
  // takes back the site of LAB.
  EXPECT_EQ(AnomaliesDeRessource(b12), Anomalie(AN_RelationRessourceInvalide));
  EXPECT_EQ(AnomaliesDeRessource(labos), 0u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  TArticleRessource a{};
  ASSERT_TRUE(XiLireArticle(r.Table(), b12.Valeur, &a));
  EXPECT_EQ(a.Site, nord.Valeur);
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

TEST_F(Verification, UnLienEntrePartiesDeDeuxClassesResteSousLaGestionParEleves) {
  PreparerSaine();
  const auto [a, b] = LierPartiesDeDeuxClasses(classe);
  TModuleLiensPartie& liens = *ModuleLiensPartie();
  // Links across classes live while the links follow the students: the
  // links drop them when it is switched off.
  TParametresBase& parametres = ContextePlanning().Parametres;
  // The parameter belongs to the context shared by the program, so its value is kept and put back.
  // The check in between is an EXPECT, which does not leave the test, so the restoring line is
  // reached even if it fails.
  const bool avant = parametres.GestionParEleves;
  parametres.GestionParEleves = true;
  EXPECT_EQ(Verifier(0, true), Cat({OctetsV{0}, Liste({})}));
  parametres.GestionParEleves = avant;
  EXPECT_TRUE(liens.ExisteLien(a, b));
}

// --- superpositions

class Superpositions : public Verification {
 protected:
  // Two parts of the class C in one named partition, and SEUL's relation
  // with each over those weeks (through the table's own write).
  void Preparer(const Semaines& latin, const Semaines& grec) {
    PreparerSaine();
    TModuleRessource& r = *ModuleRessource();
    const TNumeroArticle partition = ModulePartition()->CreerPartition("Langues", classe);
    ASSERT_NE(partition.Valeur, 0u);
    a = r.CreerRessourceCommande(GR_PartieNommee, "LAT", "Latin", "", partition, false, 0);
    b = r.CreerRessourceCommande(GR_PartieNommee, "GRE", "Grec", "", partition, false, 0);
    ASSERT_NE(a.Valeur, 0u);
    ASSERT_NE(b.Valeur, 0u);
    TModuleCours& cours = *ModuleCours();
    ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
    seul = cours.NumeroCourant();
    TModuleRelationCours& relations = *ModuleRelationCours();
    for (auto [partie, semaines] : {std::pair{a, latin}, std::pair{b, grec}}) {
      // Empty weeks mean no relation at all: a test can thus put a single part in the course,
      // while both parts are still created.
      if (semaines.EstVide()) continue;
      relations.ViderArticle();
      TArticleRelationCours& x = relations.Article();
      x.Ressource = partie.Valeur;
      x.Cours = seul.Valeur;
      x.Genre = GR_PartieNommee;
      x.Semaines = semaines;
      ASSERT_TRUE(TEcrituresVerification::InsererArticle(relations));
    }
  }
  // The weeks during which the resource is in the course, joined over all its relations there.
  // With no relation left the result is empty, so a deleted relation and one without weeks look
  // alike here.
  Semaines Presence(TNumeroArticle x) {
    Semaines w{};
    TModuleRelationCours& relations = *ModuleRelationCours();
    relations.ParcourirRelationsRessourceCours(x, seul, [&] {
      w = UnionSemaines(w, relations.ArticleCourant().Semaines);
      return false;
    });
    return w;
  }
  // Record numbers set by Preparer: `a` is Latin, `b` is Grec and `seul` is the course 408. They
  // hold nothing usable before it has run.
  TNumeroArticle a, b, seul;
};

TEST_F(Superpositions, UneClasseEtSaPartieDansLesMemesSemaines) {
  // The class C is in SEUL on weeks 1-5; its part Latin too on weeks 4-5.
  Preparer(Semaines::De({4, 5}), {});
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({SEUL})}));
  EXPECT_EQ(AnomaliesDe(SEUL), Anomalie(AN_Superposition));
  EXPECT_EQ(Presence(a), Semaines::De({4, 5}));
  // Weeks 4-5 lie wholly inside the class's 1-5. The class keeps its weeks and the part, which has
  // no week of its own beyond them, ends with none.
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_TRUE(Presence(a).EstVide()) << "the part leaves the weeks the class holds";
  EXPECT_EQ(Presence(classe), s15);
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

TEST_F(Superpositions, DeuxPartiesLieesDansLesMemesSemaines) {
  // Latin on weeks 1-3, Grec on weeks 3-5, linked: week 3 twice. The class
  // leaves the course so that only the link counts.
  Preparer(Semaines::De({1, 2, 3}), Semaines::De({3, 4, 5}));
  {
    TModuleRelationCours& relations = *ModuleRelationCours();
    // The callback returns the result of the deletion, so the walk stops there and the assertion
    // fails if the class had no relation with the course or if it could not be deleted.
    ASSERT_TRUE(relations.ParcourirRelationsRessourceCours(classe, seul, [&] {
      return TEcrituresVerification::EffacerArticle(relations);
    }));
    TModuleLiensPartie& liens = *ModuleLiensPartie();
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      liens.ViderArticle();
      auto* l = reinterpret_cast<TArticleLienPartie*>(liens.Table());
      l->Premiere = x.Valeur;
      l->Seconde = y.Valeur;
      ASSERT_TRUE(TEcrituresVerification::InsererArticle(liens));
    }
  }
  EXPECT_EQ(Verifier(1, true)[0], 1);
  EXPECT_TRUE(AnomaliesDe(SEUL) & Anomalie(AN_Superposition));
  EXPECT_EQ(Verifier(0, true)[0], 1);
  // 1-3 and 3-5 must become two sets that do not meet, yet still cover 1-5. Week 3 is taken from
  // one part and stays with the other; which one loses it is left open.
  EXPECT_FALSE(SemainesSeRencontrent(Presence(a), Presence(b))) << "week 3 once";
  EXPECT_EQ(UnionSemaines(Presence(a), Presence(b)), s15);
}

// --- the compactability mark of a family

class MarqueCompactabilite : public Verification {
 protected:
  // The number is read before the saved position is restored on leaving, so the caller's current
  // course does not change.
  TNumeroArticle Numero(std::int32_t id) {
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    EXPECT_TRUE(cours.AllerA(TIdentifiant(id)));
    return cours.NumeroCourant();
  }
  // The mark as the compaction itself writes it on the family.
  void EvaluerParLeCompactage() {
    // The compaction works on the current course, which must be the father for the mark of the
    // whole family to be written.
    TModuleCours& cours = *ModuleCours();
    TPositionSauvee garde(cours.Table());
    ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
    CompactageCours().EvaluerCompactabiliteCoursCourant();
  }
  std::uint8_t Marque(std::int32_t id) { return LireCours(id).Options; }
};

TEST_F(MarqueCompactabilite, UneFamilleMarqueeParLeCompactageNEstPasSignalee) {
  PreparerSaine();
  // The second child of another weighting: a difference of description.
  AbimerCours(FILS2, [](TArticleCours& c) { c.Ponderation = 7; });
  // Brings the mark up to date after the weighting was changed. The check recomputes the mark and
  // compares, so a mark left from before the change would be reported as false.
  EvaluerParLeCompactage();
  ASSERT_EQ(Marque(PERE), kDifferenceDescription);
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{0}, Liste({})}));
}

// Mobile children, one placed and one not, with other weeks of the
// teacher: compared on every criterion the placement difference comes
// first and hides the difference of teaching; the compaction's mark (and
// the check's) holds it.
TEST_F(MarqueCompactabilite, LaPlacementNeCachePasLaDifferenceDEnseignement) {
  PreparerSaine();
  for (std::int32_t id : {PERE, FILS, FILS2}) AbimerCours(id, [](TArticleCours& c) { c.Mobilite = 1; });
  // One repair first, because making the three courses mobile upsets their weeks. The second run
  // must be clean, so that what follows bears on the mark alone.
  ASSERT_EQ(Verifier(0)[0], 1);
  ASSERT_EQ(Verifier(1)[0], 0);
  ASSERT_EQ(TCompactageCours::ComparerCours(Numero(FILS), Numero(FILS2), kMasqueFusion), kDifferencePlacement)
      << "the case where the two comparisons part";
  EvaluerParLeCompactage();
  // 6 is the value of kDifferenceEnseignement | kDifferenceDescription, the pair of bits that the
  // next test writes by hand. The full comparison above answered with the placement difference
  // instead.
  ASSERT_EQ(Marque(PERE), 6);
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{0}, Liste({})}));
  EXPECT_EQ(Marque(PERE), 6);
}

TEST_F(MarqueCompactabilite, UneMarqueFausseEstReecriteSurLePereEtChaqueFils) {
  PreparerSaine();
  // One child alone gets the false mark. The code is thus expected on it and on neither the father
  // nor the brother, while the list names the father.
  AbimerCours(FILS, [](TArticleCours& c) { c.Options = kDifferenceEnseignement | kDifferenceDescription; });
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({PERE})}));
  EXPECT_EQ(AnomaliesDe(FILS), Anomalie(AN_CompactabiliteInvalide));
  EXPECT_EQ(AnomaliesDe(PERE) | AnomaliesDe(FILS2), 0u);
  EXPECT_EQ(Marque(FILS), 6);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  // The repair writes the mark on the three members, not just where it was false, so that they
  // agree.
  for (std::int32_t id : {PERE, FILS, FILS2}) EXPECT_EQ(Marque(id), 0) << id;
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// Two children that differ by nothing (both to place): the compaction has
// them to merge, and the father is left an independent course.
TEST_F(MarqueCompactabilite, DesFilsQueRienNeDistingueSontCompactes) {
  PreparerSaine();
  AbimerCours(FILS, [](TArticleCours& c) {
    c.Etat = kEtatAPoser;
    c.Place = ModuleCours()->PlaceCoursNonPlace();
  });
  // With the first child no longer placed, both are to place. Their different weeks, 1-2 and 3-5,
  // do not keep them apart, so the family has no more reason to be and the father is reported.
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({PERE})}));
  EXPECT_EQ(AnomaliesDe(PERE), Anomalie(AN_CompactageInvalide));
  EXPECT_EQ(FilsDe(PERE).size(), 2u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_TRUE(FilsDe(PERE).empty());
  EXPECT_EQ(LireCours(PERE).Parente, kCoursSimple);
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// --- courses whose resources other courses occupy

TEST_F(Verification, DeuxCoursDUnProfesseurALaMemePlaceEnLaissentUnSeulPlace) {
  PreparerSaine();
  // 510 moved onto 204's place (3 and 4): the teacher twice in weeks 1-2.
  AbimerCours(POSE, [](TArticleCours& c) { c.Place = 3; });
  // The two courses share places 3 and 4 and weeks 1-2, so each finds the teacher taken by the
  // other and both get the code.
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({PERE, POSE})})) << "a child lists its father";
  EXPECT_EQ(AnomaliesDe(FILS), Anomalie(AN_Superposition));
  EXPECT_EQ(AnomaliesDe(POSE), Anomalie(AN_Superposition));
  EXPECT_TRUE(EtatCoursPlace(LireCours(FILS).Etat)) << "mode 1 takes nothing off the grid";

  serveur.modifications.clear();
  // The list is shorter than in mode 1 because the repair acts during the walk: once the child is
  // off the grid, 510 no longer meets anybody and keeps place 3.
  EXPECT_EQ(Verifier(0, true), Cat({OctetsV{1}, Liste({PERE})})) << "the first met is taken off, the other is free";
  const TArticleCours pose = LireCours(POSE);
  EXPECT_TRUE(EtatCoursPlace(pose.Etat));
  EXPECT_EQ(pose.Place, 3);
  // The child unplaced (and then merged by the compaction into its
  // brother, which nothing else tells apart).
  TArticleCours fils{};
  EXPECT_TRUE(!Lire(FILS, fils) || !EtatCoursPlace(fils.Etat));
  EXPECT_FALSE(Diffusions(Table(GT_Cours)).empty());
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

TEST_F(Verification, UnCoursQueLeServeurNEcritPasNeGenePersonne) {
  PreparerSaine();
  AbimerCours(POSE, [](TArticleCours& c) { c.Place = 3; });
  {
    // In memory only, as the server keeps such a course.
    TModuleCours& cours = *ModuleCours();
    ASSERT_TRUE(cours.AllerA(TIdentifiant(POSE)));
    // The place set above is the one that clashes in the test before; this mark is the sole
    // difference, and with it the same clash is no anomaly. XiModifier changes the table in
    // memory, where AbimerCours also wrote the file.
    cours.Article().Provisoire = 1;
    XiModifier(cours.Table());
  }
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{0}, Liste({})}));
}

// --- base-wide passes

struct CasPlages {
  const char* nom;
  // The order counts: the records are inserted in it, and the one met second is corrected. The
  // repaired ranges are given in order of place, as they are read back.
  std::vector<std::pair<std::int32_t, std::int32_t>> plages;
  std::vector<std::pair<std::int32_t, std::int32_t>> reparees;
};

class Chevauchements : public Verification, public ::testing::WithParamInterface<CasPlages> {};

TEST_P(Chevauchements, LaPlageRencontreeEnSecondEstCorrigee) {
  PreparerSaine();
  TModuleDisponibiliteCours& table = *ModuleDisponibiliteCours();
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
  const TNumeroArticle seul = cours.NumeroCourant();
  for (auto [premiere, derniere] : GetParam().plages) {
    table.ViderArticle();
    auto* a = reinterpret_cast<TArticleDisponibilite*>(table.Table());
    a->Element = seul.Valeur;
    a->Genre = GI_Indisponible;
    a->PremierePlace = premiere;
    a->DernierePlace = derniere;
    // The same weeks for each range, so that ranges which share a place do overlap.
    a->Semaines = s15;
    ASSERT_TRUE(TEcrituresVerification::InsererArticle(table));
  }
  const auto plages = [&] {
    std::vector<std::pair<std::int32_t, std::int32_t>> p;
    for (const TPlageIndisponibilite& x : table.Plages(seul, GI_Indisponible)) p.emplace_back(x.Premiere, x.Derniere);
    return p;
  };
  // Read back before the first run, so that mode 1 is compared with what the table gives and not
  // with the order of insertion.
  const auto avant = plages();
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})})) << "a global anomaly lists no course";
  EXPECT_EQ(VerificationBase().AnomaliesBase, Anomalie(AN_ChevauchementDisponibilites));
  EXPECT_EQ(plages(), avant);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_EQ(plages(), GetParam().reparees);
  EXPECT_EQ(Verifier(1, true)[0], 0);
}

// Both ends of a range belong to it. {15, 25} after {10, 20} keeps 21-25; {12, 14} inside {10, 20}
// disappears; {10, 20} after {15, 25} keeps 10-14; {10, 20} around {12, 14} is cut in two, 10-11
// and 15-20, so a repair may also add a record.
INSTANTIATE_TEST_SUITE_P(
    Plages, Chevauchements,
    ::testing::Values(CasPlages{"FinCouverte", {{10, 20}, {15, 25}}, {{10, 20}, {21, 25}}},
                      CasPlages{"Contenue", {{10, 20}, {12, 14}}, {{10, 20}}},
                      CasPlages{"DebutCouvert", {{15, 25}, {10, 20}}, {{10, 14}, {15, 25}}},
                      CasPlages{"CoupeeEnDeux", {{12, 14}, {10, 20}}, {{10, 11}, {12, 14}, {15, 20}}}),
    [](const ::testing::TestParamInfo<CasPlages>& i) { return std::string(i.param.nom); });

// Whatever the mode, and without a code: each record in the form its table
// keeps, one with nothing left to mark gone.
TEST_F(Verification, LesIndisponibilitesSontMisesSousLaFormeDeLeurTable) {
  PreparerSaine();
  TModuleDisponibiliteRessource& table = *ModuleDisponibiliteRessource();
  Semaines horsAnnee{};
  // Written straight into the bytes. Week n is bit n % 8 of byte n / 8: 53 = 6 x 8 + 5, hence bit
  // 5 of byte 6, which is 0x20.
  horsAnnee.Octets[0] = 0x01;  // week 0
  horsAnnee.Octets[6] = 0x20;  // week 53
  Semaines avecHorsAnnee = s12;
  avecHorsAnnee.Octets[0] |= 0x01;
  avecHorsAnnee.Octets[6] |= 0x20;
  struct Plante {
    std::int32_t premiere, derniere;
    Semaines semaines;
  };
  // Four records, four outcomes: 20-21 loses weeks 0 and 53 and keeps 1-2; 25-26 has no other
  // weeks and goes; 12-10 ends before it starts and goes; 30-31 is already in form and is not
  // touched. Two records are left.
  for (const Plante& x : {Plante{20, 21, avecHorsAnnee}, Plante{25, 26, horsAnnee}, Plante{12, 10, s12},
                          Plante{30, 31, s35}}) {
    table.ViderArticle();
    auto* a = reinterpret_cast<TArticleDisponibilite*>(table.Table());
    a->Element = prof.Valeur;
    a->Genre = GI_Indisponible;
    a->PremierePlace = x.premiere;
    a->DernierePlace = x.derniere;
    a->Semaines = x.semaines;
    ASSERT_TRUE(TEcrituresVerification::InsererArticle(table));
  }
  ASSERT_EQ(XiNombreArticles(table.Table()), 4u);
  serveur.modifications.clear();
  EXPECT_EQ(Verifier(2, true), Cat({OctetsV{0}, Liste({})})) << "no code, even in stop mode";
  EXPECT_EQ(table.Plages(prof, GI_Indisponible),
            (std::vector<TPlageIndisponibilite>{{20, 21, s12}, {30, 31, s35}}));
  EXPECT_EQ(XiNombreArticles(table.Table()), 2u);
  EXPECT_EQ(Diffusions(Table(GT_IndisponibilitesRessources)), (std::vector<std::uint8_t>{1, 2, 2}))
      << "one rewritten, two deleted";
}

TEST_F(Verification, LAccesLimiteDUnCoursFilsEstSupprimeEnMode0) {
  PreparerSaine();
  TModuleProtectionCours& protections = *ModuleProtectionCours();
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(FILS)));
  protections.ViderArticle();
  auto* a = reinterpret_cast<TArticleProtectionCours*>(protections.Table());
  a->Cours = cours.NumeroCourant().Valeur;
  a->GenreAcces = 1;
  a->NomAcces = std::string_view("ABC");
  ASSERT_TRUE(TEcrituresVerification::InsererArticle(protections));
  // The fault is in the protection table and not on a course record, so it shows in the base-wide
  // mask and the list stays empty.
  EXPECT_EQ(Verifier(1, true), Cat({OctetsV{1}, Liste({})}));
  EXPECT_EQ(VerificationBase().AnomaliesBase, Anomalie(AN_ProtectionCoursFils));
  EXPECT_EQ(XiNombreArticles(protections.Table()), 1u);
  EXPECT_EQ(Verifier(0, true)[0], 1);
  EXPECT_EQ(XiNombreArticles(protections.Table()), 0u);
  EXPECT_EQ(Diffusions(Table(kGenreTableProtectionCours)).back(), 2) << "the deletion broadcast";
}

// --- bases older than 6.0.7, verified as they are read

class LectureAncienneBase : public Verification {
 protected:
  // The saved base made one of 6.0.6 (its version words in the control
  // file), then read again.
  void RelireEn606() {
    ASSERT_TRUE(EnregistrerLaBase());
    application.FichierBase().Consultation = true;
    FermerBase();
    application.FichierBase().Consultation = false;
    // Three version words of two bytes each, low byte first: 6, 0, 7 becomes 6, 0, 6. Both
    // sequences have the same length, so the bytes are replaced in place and the rest of the
    // control file does not move.
    const OctetsV courante = {6, 0, 0, 0, 7, 0}, ancienne = {6, 0, 0, 0, 6, 0};
    OctetsV controle = Fichier(".SMP");
    const auto debut = std::search(controle.begin(), controle.end(), courante.begin(), courante.end());
    ASSERT_NE(debut, controle.end());
    std::copy(ancienne.begin(), ancienne.end(), debut);
    outils::EcrireDisque(Chemin(".SMP"), controle);
    // Emptied just before the read, so that an announcement found afterwards comes from this
    // reading.
    messages.clear();
    ASSERT_TRUE(LireLaBase(Chemin()));
    Servir();
  }
  bool ReparationAnnoncee() const {
    return std::find(messages.begin(), messages.end(), TexteCle("SupFichiReparationBaseNecessaire")) != messages.end();
  }
};

// No command is sent here: reading a base marked 6.0.6 is enough to have it verified and repaired.
// The effects looked for are the corrected course, the message, the changed state of the base and
// the report next to it.
TEST_F(LectureAncienneBase, UneBaseDefaillanteEstRepareeALaLectureEtLeRapportEcritAcoteDElle) {
  PreparerSaine();
  AbimerCours(SEUL, [](TArticleCours& c) { c.ModeAcces = 1; });
  RelireEn606();
  EXPECT_EQ(LireCours(SEUL).ModeAcces, 0);
  EXPECT_TRUE(ReparationAnnoncee());
  EXPECT_TRUE(base->Session().EstActive()) << "the base counts as changed";
  const OctetsV log = outils::LireDisque(Chemin(".LOG"));
  const String texte(log.begin(), log.end());
  EXPECT_NE(texte.find("Réparation de la base \"Base\" (v.6.0.6."_cp), String::npos) << texte;
  EXPECT_NE(texte.find("\tProtectionInvalide\r\n"), String::npos) << texte;
}

TEST_F(LectureAncienneBase, UneBaseSaineEstLueSansRapportNiAnnonce) {
  PreparerSaine();
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 18, 9));
  DefinirHorloge(&horloge);
  RelireEn606();
  // The clock in use is a local object of the test. It must be taken away before the test ends, or
  // the program would be left with the address of a destroyed clock.
  DefinirHorloge(nullptr);
  EXPECT_FALSE(ReparationAnnoncee());
  EXPECT_TRUE(outils::LireDisque(Chemin(".LOG")).empty());
  EXPECT_EQ(LireCours(SEUL).Duree, 2);
  EXPECT_EQ(VerificationBase().InfosVerification().DateDerniereVerification, EncoderDateHeure(2026, 12, 18, 9))
      << "it was verified all the same";
}

TEST_F(Verification, UneRelationDeFamilleQuiNeConvientPasPartDansTousLesModes) {
  PreparerSaine();
  TModuleFamille& familles = *ModuleFamille();
  ASSERT_TRUE(familles.CreerFamille(GF_Professeurs, "Lettres"));
  const TNumeroArticle lettres = familles.NumeroCourant();
  TModuleRelationFamille& relations = *ModuleRelationFamille();
  const auto inserer = [&](TNumeroArticle element) {
    relations.ViderArticle();
    auto* r = reinterpret_cast<TArticleRelationFamille*>(relations.Table());
    r->Element = element.Valeur;
    r->Famille = lettres.Valeur;
    ASSERT_TRUE(TEcrituresVerification::InsererArticle(relations));
  };
  inserer(prof);
  inserer(classe);  // a class among teachers
  ASSERT_EQ(XiNombreArticles(relations.Table()), 2u);
  // The same treatment as for the unavailabilities: the record that does not fit is removed in
  // each mode and no code is recorded, so the answer is 0 even though the table has changed.
  EXPECT_EQ(Verifier(2, true), Cat({OctetsV{0}, Liste({})})) << "no code, even in stop mode";
  EXPECT_EQ(XiNombreArticles(relations.Table()), 1u);
  // The walk returns true if its callback accepted a record. As one record is left, this shows
  // that the teacher stayed and the class went.
  ASSERT_TRUE(relations.Parcourir([&] { return relations.ArticleCourant().Element == prof.Valeur; }));
}

// --- rights

TEST_F(Verification, LaReparationEstReserveeALAdministrateur) {
  PreparerSaine();
  AbimerCours(SEUL, [](TArticleCours& c) { c.Duree = 0; });
  requerants.code = "MOD";  // a user who may change the base, not an administrator
  // A refusal answers 0 in the first byte, as a base without anomaly does. The course is therefore
  // read again below, and mode 1 run, to show that the defect is still there.
  EXPECT_EQ(Verifier(0, true), OctetsV{0});
  EXPECT_EQ(LireCours(SEUL).Duree, 0) << "nothing repaired";
  EXPECT_EQ(Verifier(1, true)[0], 1) << "looking is allowed";
  requerants.code = "CON";  // consultation only
  EXPECT_EQ(Verifier(1, true), OctetsV{0});
  EXPECT_EQ(Verifier(2, true), OctetsV{0});
  const OctetsV avant = outils::LireDisque(CheminLogDebug());
  EXPECT_EQ(Requete(CM_ECRIRE_RAPPORT_REPARATION), OctetsV{0}) << "nor write the report";
  EXPECT_EQ(outils::LireDisque(CheminLogDebug()), avant);
  requerants.code = "ADM";
  // Asked as administrator, so the refusal comes from the mode and not from the rights. The defect
  // is still in place and must stay there.
  EXPECT_EQ(Verifier(3), OctetsV{0}) << "no mode 3";
  EXPECT_EQ(LireCours(SEUL).Duree, 0);
}

// --- the report and the verification information

TEST(InfosVerification, VingtOctetsPetitBoutistes) {
  TInfosVerification infos;
  infos.DateDerniereVerification = 1.5;
  infos.DateDerniereReparation = 2.0;
  infos.NombreCoursRepares = 3;
  // Its two bytes differ, so a wrong byte order would be seen: low byte first gives 2 then 1. The
  // record is two dates of 8 bytes and two counts of 2, which makes 20.
  infos.NombreRessourcesReparees = 0x0102;
  std::array<std::uint8_t, 20> octets{};
  EcrireInfosVerification(infos, octets);
  const std::array<std::uint8_t, 20> attendus = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40,
                                                 3, 0, 2, 1};
  EXPECT_EQ(octets, attendus);
  const TInfosVerification relues = LireInfosVerification(attendus);
  EXPECT_EQ(relues.DateDerniereVerification, 1.5);
  EXPECT_EQ(relues.DateDerniereReparation, 2.0);
  EXPECT_EQ(relues.NombreCoursRepares, 3);
  EXPECT_EQ(relues.NombreRessourcesReparees, 0x0102);
}

TEST_F(Verification, LesDatesDeVerificationEtDeReparation) {
  PreparerSaine();
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 18, 10, 11, 12));
  DefinirHorloge(&horloge);
  // The base is sound at this point. A run that finds nothing sets the date of verification even
  // in mode 2, and leaves the date of repair at 0.
  Verifier(2);
  TInfosVerification infos = VerificationBase().InfosVerification();
  EXPECT_EQ(infos.DateDerniereVerification, horloge.DateHeure()) << "nothing found: the date of the check";
  EXPECT_EQ(infos.DateDerniereReparation, 0.0);

  AbimerCours(SEUL, [](TArticleCours& c) { c.Duree = 0; });
  // The clock is moved before each run, so that a date read back tells which run wrote it: the
  // 18th for the clean one, the 19th for the one that must write nothing, the 20th for the repair.
  horloge.FixerDateHeure(EncoderDateHeure(2026, 12, 19));
  Verifier(1);
  infos = VerificationBase().InfosVerification();
  EXPECT_EQ(infos.DateDerniereVerification, EncoderDateHeure(2026, 12, 18, 10, 11, 12))
      << "anomalies found without repair: no date";
  horloge.FixerDateHeure(EncoderDateHeure(2026, 12, 20));
  Verifier(0);
  infos = VerificationBase().InfosVerification();
  EXPECT_EQ(infos.DateDerniereVerification, EncoderDateHeure(2026, 12, 20));
  EXPECT_EQ(infos.DateDerniereReparation, EncoderDateHeure(2026, 12, 20));
  EXPECT_EQ(infos.NombreCoursRepares, 1);
  DefinirHorloge(nullptr);
}

TEST_F(Verification, LeRapportNommeLesCodesTrouvesDansLOrdre) {
  PreparerSaine();
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 18, 10, 11, 12));
  DefinirHorloge(&horloge);
  // The mask is set by hand and no verification is run: the report is built from the base-wide
  // anomalies as they stand.
  VerificationBase().AnomaliesBase = Anomalie(AN_MarqueRessource) | Anomalie(AN_DureeInvalide);
  const String texte = VerificationBase().TexteRapportReparation();
  DefinirHorloge(nullptr);
  const std::size_t fin1 = texte.find("\r\n");
  ASSERT_NE(fin1, String::npos);
  const String ligne1 = texte.substr(0, fin1);
  EXPECT_EQ(ligne1, "Réparation de la base \"Base\" (v.6.0.7.2) par VARDELLO 2008 - 0.7.2 effectuée le 18/12/2026 à 10:11:12 :"_cp);
  // The second line has as many dashes as the first has characters. Each code then adds a tab and
  // its name on one line; AN_MarqueRessource adds its tab with no name after it, hence the tab
  // before the line end.
  EXPECT_EQ(texte.substr(fin1), "\r\n" + String(ligne1.size(), '-') + "\r\n\tDureeInvalide\t\r\n");
}

TEST_F(Verification, LaCommandeDuRapportLAjouteAuJournalDeDebogage) {
  PreparerSaine();
  AbimerCours(SEUL, [](TArticleCours& c) { c.Duree = 0; });
  // Needed before the command: the report tells what the last verification left in the base-wide
  // mask.
  Verifier(1);
  const String chemin = CheminLogDebug();
  const OctetsV avant = outils::LireDisque(chemin);
  EXPECT_EQ(Requete(CM_ECRIRE_RAPPORT_REPARATION), OctetsV{1});
  const OctetsV apres = outils::LireDisque(chemin);
  // The log may already hold text, so what the command added is taken as the bytes beyond the
  // former length. This counts on the report being put at the end.
  const String ajout(apres.begin() + std::ptrdiff_t(avant.size()), apres.end());
  EXPECT_NE(ajout.find("\tDureeInvalide\r\n"), String::npos) << ajout;
}

}  // namespace
