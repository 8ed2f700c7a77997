// The export of a base to the sibling product's dBase files, on a real
// base served by the whole planning layer: the 19 files as an independent
// reader finds them, the courses split week by week and their groups, the
// edge cases of the preparation, a file that fails, and a base that no
// export ever changes.
#include "services/ExportationDBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "BaseExport.h"
#include "network/sessions/ContexteRequete.h"
#include "planning/entities/PlacementCours.h"
#include "planning/tables/ComposantesGroupe.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "services/FichierDBase.h"
#include "support/AccesFichiersDefaillant.h"

const char* essai_export::Source() { return VR_SOURCE_DIR; }

namespace {

using namespace essai_export;

// Each file's fields as the sibling product reads them: name, type, length.
using Champs = std::vector<std::tuple<std::string, std::string, int>>;
Champs N(std::initializer_list<const char*> noms, int longueur) {
  Champs c;
  for (const char* n : noms) c.emplace_back(n, "N", longueur);
  return c;
}
Champs operator+(Champs a, const Champs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::map<std::string, Champs>& ChampsAttendus() {
  static const std::map<std::string, Champs> champs = [] {
    Champs jours;
    for (int s = 1; s <= 52; ++s) jours.emplace_back("D_" + std::to_string(s), "N", 1);
    return std::map<std::string, Champs>{
        {"MATIERE",
         {{"IDENT", "N", 6}, {"CODE", "C", 16}, {"LIBELLE", "C", 30}, {"LIBLONG", "C", 65}, {"MH", "N", 10},
          {"MHHEBDO", "N", 10}, {"COULEUR", "N", 10}}},
        {"CIVILITE", {{"IDENT", "N", 6}, {"NOM", "C", 5}}},
        {"DISCIPLINE", {{"IDENT", "N", 6}, {"CODE", "C", 19}, {"LIBELLE", "C", 19}}},
        {"PONDERATION", {{"IDENT", "N", 6}, {"VALEUR", "N", 4}}},
        {"PROFESSEUR",
         {{"IDENT", "N", 6}, {"CIVILITE", "N", 6}, {"NOM", "C", 30}, {"PRENOM", "C", 30}, {"QUOTITE", "N", 6},
          {"MH", "N", 10}, {"STATUT", "C", 12}, {"INFOSPROF", "C", 10}, {"NBOCCUR", "N", 5}}},
        {"GROUPE", {{"IDENT", "N", 6}, {"NOM", "C", 30}, {"EFFECTIF", "N", 4}}},
        {"CLASSE",
         {{"IDENT", "N", 6}, {"NOM", "C", 30}, {"EFFECTIF", "N", 3}, {"NIVEAUCP", "N", 2}, {"PPRINCIP1", "N", 6},
          {"PPRINCIP2", "N", 6}, {"MH", "N", 10}}},
        {"PARTITION", {{"IDENT", "N", 6}, {"NOM", "C", 30}, {"CLASSE", "N", 6}}},
        {"PARTIE", {{"IDENT", "N", 6}, {"NOM", "C", 30}, {"EFFECTIF", "N", 3}, {"PARTITION", "N", 6}}},
        {"SALLE", {{"IDENT", "N", 6}, {"NOM", "C", 30}, {"CAPACITE", "N", 3}, {"NBOCCUR", "N", 5}}},
        {"RELATIONRESSOURCE",
         {{"IDENT", "N", 6}, {"RESSOURCE1", "N", 6}, {"GENRE1", "C", 15}, {"RESSOURCE2", "N", 6}, {"GENRE2", "C", 15},
          {"PARTITION", "N", 6}}},
        {"COURS", Champs{{"IDENT", "N", 6}, {"STATUT", "C", 20}, {"ETAT", "C", 10}, {"PLACEMN", "N", 10},
                         {"DUREEMN", "N", 10}, {"PLACE", "N", 10}, {"DUREE", "N", 10}, {"PERIODE", "C", 15},
                         {"MATIERE", "N", 6}, {"DISCIPLINE", "N", 6}, {"MODEREPART", "C", 15}, {"PARENTE", "C", 15},
                         {"COURSPERE", "N", 6}, {"PONDERAT", "N", 6}} +
                      jours},
        {"RELATIONCOURS",
         {{"IDENT", "N", 6}, {"RESSOURCE", "N", 6}, {"GENRE", "C", 15}, {"COURS", "N", 6}, {"NOMGROUPE", "C", 16},
          {"MATIERE", "N", 6}, {"ALTERNANCE", "N", 6}, {"PONDERAT", "N", 6}, {"OBLIGAT", "N", 1}}},
        {"JOURFERIE", {{"IDENT", "N", 6}, {"DEBUT", "D", 8}, {"FIN", "D", 8}}},
        {"CONSTANTE", Champs{{"PREMDATE", "D", 8}, {"DERDATE", "D", 8}} +
                          N({"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"}, 1) +
                          N({"DEBPENSION", "FINPENSION"}, 2) + N({"PLACEPARJ", "PLACEPARH"}, 6) +
                          N({"DEBMNPENSI", "FINMNPENSI"}, 5) + Champs{{"VERPROD", "C", 255}} +
                          N({"VERVERS", "VERSOUS", "VERREAL", "VERSSRE"}, 4) + Champs{{"IMPDATE", "D", 8}}},
        {"LIBELLEHEURE",
         Champs{{"STRHEURDEB", "C", 6}, {"HEUREDEB", "D", 8}, {"ECRANDEB", "N", 1}, {"IMPRDEB", "N", 1},
                {"STRHEURFIN", "C", 6}, {"HEUREFIN", "D", 8}, {"ECRANFIN", "N", 1}, {"IMPRFIN", "N", 1},
                {"NOMSEQ", "C", 6}} +
             N({"ECRANSEQ", "IMPRSEQ", "AFFICHSEQ"}, 1)},
        {"LIEU", {{"NDEP", "N", 6}, {"PAYS", "C", 30}, {"LIBELLE", "C", 30}}},
        {"PAYS", {{"CODE", "C", 3}, {"NOM", "C", 30}, {"NAT", "C", 30}}},
        {"ELEVE",
         {{"IDENT", "N", 6}, {"NOM", "C", 25}, {"PRENOM", "C", 25}, {"NNA", "C", 16}, {"DATEN", "D", 8},
          {"LIEUN", "C", 30}, {"NAT", "C", 30}, {"SEXE", "N", 1}, {"RED", "N", 1}, {"MAIL", "C", 60},
          {"ICLASSE", "N", 6}}},
    };
  }();
  return champs;
}

TEST_F(Exportation, DixNeufFichiersAvecLesChampsDuFormatEtLeCoursFractionneRegroupe) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  const Semaines s123 = Semaines::De({1, 2, 3});
  // 1: placed on weeks 1-3 at place 4 (Monday 09h30) for two places, with
  // P, C1 and C2; 2: not placed; 3: placed on week 2 with C1 alone.
  Preparer({SlotCours(kCoursSimple, kEtatPose, s123, 4, 2, 0), SlotCours(kCoursSimple, kEtatAPoser, s123, -1, 2, 0),
            SlotCours(kCoursSimple, kEtatPose, Semaines::De({2}), 6, 1, 0)},
           {{1, 'P', s123}, {1, '1', s123}, {1, '2', s123}, {2, 'P', s123}, {3, '1', Semaines::De({2})}});
  std::vector<TGroupeEtComposition> compositions;
  ASSERT_TRUE(Exporter(PremiereDate(), compositions)) << resultat.Erreur;

  // Exactly the 19 files, each with its fields.
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossierExport)) noms.push_back(e.path().filename().string());
  std::sort(noms.begin(), noms.end());
  std::vector<std::string> attendus;
  for (const char* t : kTablesExportDBase) attendus.push_back(std::string("ZYT_") + t + ".DBF");
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(noms, attendus);
  for (const auto& [table, champs] : ChampsAttendus()) {
    const Lu lu = Lire(table);
    ASSERT_TRUE(lu.Lu) << table << ": " << lu.Sortie;
    Champs trouves;
    for (const auto& c : lu.Champs) trouves.emplace_back(c.Nom, c.Type, c.Longueur);
    if (table == "ELEVE") {
      // One IGk per group of the base (its default group and the one the
      // export made).
      Champs attendu = champs;
      for (int k = 1; k <= GroupesDeLaBase() + 1; ++k) attendu.emplace_back("IG" + std::to_string(k), "N", 6);
      EXPECT_EQ(trouves, attendu);
    } else {
      EXPECT_EQ(trouves, champs) << table;
    }
  }
  EXPECT_EQ(Lire("CONSTANTE").Enregistrements, 1);
  EXPECT_EQ(Lire("COURS").LongueurEnregistrement, 198);

  // Course 1 in three courses of one week, course 3 alone; course 2 left out.
  const Lu cours = Lire("COURS");
  ASSERT_EQ(cours.Enregistrements, 4) << cours.Sortie;
  std::multiset<std::string> semaines;
  std::set<std::string> idents;
  for (std::size_t i = 0; i < 4; ++i) {
    int nombre = 0;
    for (int s = 1; s <= 52; ++s)
      if (cours.Valeur(i, "D_" + std::to_string(s)) == "1") {
        ++nombre;
        semaines.insert(std::to_string(s) + "@" + cours.Valeur(i, "PLACE"));
      }
    EXPECT_EQ(nombre, 1) << "record " << i;
    EXPECT_EQ(cours.Valeur(i, "COURSPERE"), cours.Valeur(i, "IDENT"));
    EXPECT_EQ(cours.Valeur(i, "STATUT"), "Enseignement");
    EXPECT_EQ(cours.Valeur(i, "ETAT"), "Pose");
    EXPECT_EQ(cours.Valeur(i, "PERIODE"), "SemaineAB");
    EXPECT_EQ(cours.Valeur(i, "MODEREPART"), "");
    idents.insert(cours.Valeur(i, "IDENT"));
  }
  EXPECT_EQ(semaines, (std::multiset<std::string>{"1@4", "2@4", "3@4", "2@6"}));
  EXPECT_EQ(idents.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    if (cours.Valeur(i, "PLACE") != "4") continue;
    // Monday: 7 h 30 + 4 places of 30 minutes.
    EXPECT_EQ(cours.Valeur(i, "PLACEMN"), "570");
    EXPECT_EQ(cours.Valeur(i, "DUREEMN"), "60");
    EXPECT_EQ(cours.Valeur(i, "DUREE"), "2");
  }

  // One group for C1 and C2, handed back and written, with their relations.
  ASSERT_EQ(compositions.size(), 1u);
  EXPECT_EQ(compositions[0].Nom, "_GR_00001");
  EXPECT_EQ(compositions[0].Membres, (std::vector<std::uint32_t>{C1.Valeur, C2.Valeur}));
  const Lu groupes = Lire("GROUPE");
  ASSERT_EQ(groupes.Enregistrements, GroupesDeLaBase() + 1);
  const std::size_t g = Rang(groupes, "NOM", "_GR_00001");
  ASSERT_LT(g, 9u);
  EXPECT_EQ(groupes.Valeur(g, "EFFECTIF"), "45");
  const Lu rr = Lire("RELATIONRESSOURCE");
  ASSERT_EQ(rr.Enregistrements, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(rr.Valeur(i, "RESSOURCE1"), groupes.Valeur(g, "IDENT"));
    EXPECT_EQ(rr.Valeur(i, "GENRE1"), "Groupe");
    EXPECT_EQ(rr.Valeur(i, "GENRE2"), "Classe");
  }
  // Each part of course 1 with P, C1, C2 and the group; course 3 with C1.
  const Lu rc = Lire("RELATIONCOURS");
  ASSERT_EQ(rc.Enregistrements, 13) << rc.Sortie;
  std::map<std::string, std::multiset<std::string>> parCours;
  for (std::size_t i = 0; i < 13; ++i) parCours[rc.Valeur(i, "COURS")].insert(rc.Valeur(i, "GENRE"));
  EXPECT_EQ(parCours.size(), 4u);
  for (const auto& [c, genres] : parCours) {
    EXPECT_TRUE(idents.count(c)) << c;
    if (genres.size() == 1) continue;
    EXPECT_EQ(genres, (std::multiset<std::string>{"Classe", "Classe", "Groupe", "Professeur"}));
  }
  const Lu prof = Lire("PROFESSEUR");
  const std::size_t p = Rang(prof, "NOM", "Prof");
  ASSERT_LT(p, 9u);
  EXPECT_EQ(prof.Valeur(p, "PRENOM"), "Paul");
  EXPECT_EQ(prof.Valeur(p, "NBOCCUR"), "1");
  const Lu constante = Lire("CONSTANTE");
  EXPECT_EQ(constante.Valeur(0, "VERPROD"), "VARDELLO");
  EXPECT_EQ(constante.Valeur(0, "PLACEPARH"), "2");
  const Lu libelles = Lire("LIBELLEHEURE");
  EXPECT_EQ(libelles.Enregistrements, ContextePlanning().Grille.PlacesParJour);
  EXPECT_EQ(libelles.Valeur(0, "STRHEURDEB"), "07h30");
  EXPECT_EQ(libelles.Valeur(0, "NOMSEQ"), "1");
}

// Each edge of the preparation: the courses, what they weigh and the
// groups it makes.
TEST_F(Exportation, SansCoursPlaceNiCoursNiRelationNiGroupeEtLesAutresFichiersEcrits) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  const Semaines s12 = Semaines::De({1, 2});
  Preparer({SlotCours(kCoursSimple, kEtatAPoser, s12, -1, 2, 0)}, {{1, '1', s12}, {1, '2', s12}});
  std::vector<TGroupeEtComposition> compositions;
  ASSERT_TRUE(Exporter(PremiereDate(), compositions));
  EXPECT_TRUE(compositions.empty());
  EXPECT_EQ(Lire("COURS").Enregistrements, 0);
  EXPECT_EQ(Lire("RELATIONCOURS").Enregistrements, 0);
  EXPECT_EQ(Lire("GROUPE").Enregistrements, GroupesDeLaBase());
  EXPECT_EQ(resultat.Fichiers.size(), 19u);
  const Lu classes = Lire("CLASSE");
  EXPECT_LT(Rang(classes, "NOM", "Classe 1"), 9u);
  EXPECT_LT(Rang(classes, "NOM", "Classe 2"), 9u);
}

TEST_F(Exportation, GroupeExistantDeMemeCompositionReutiliseEtNomPrisSaute) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  const Semaines s1 = Semaines::De({1});
  Preparer({SlotCours(kCoursSimple, kEtatPose, s1, 2, 1, 0), SlotCours(kCoursSimple, kEtatPose, s1, 8, 1, 0)},
           {{1, '1', s1}, {1, '2', s1}, {2, '1', s1}, {2, 'P', s1}});
  TModuleRessource& r = *ModuleRessource();
  // "_GR_00001" holds C1 alone: taken, not the composition {C1, C2}.
  const TNumeroArticle pris = r.CreerRessource(GR_Groupe, "_GR_00001", "_GR_00001", "");
  ASSERT_TRUE(AjouterComposanteAuGroupe(ContextePlanning(), C1, pris));
  serveur.modifications.clear();
  std::vector<TGroupeEtComposition> compositions;
  ASSERT_TRUE(Exporter(PremiereDate(), compositions));
  ASSERT_EQ(compositions.size(), 1u);
  EXPECT_EQ(compositions[0].Nom, "_GR_00002");

  // Now a group holding exactly C1 and C2 exists: it is taken, none made.
  const TNumeroArticle exact = r.CreerRessource(GR_Groupe, "G12", "G12", "");
  ASSERT_TRUE(AjouterComposanteAuGroupe(ContextePlanning(), C1, exact));
  ASSERT_TRUE(AjouterComposanteAuGroupe(ContextePlanning(), C2, exact));
  serveur.modifications.clear();
  compositions.clear();
  ASSERT_TRUE(Exporter(PremiereDate(), compositions));
  EXPECT_TRUE(compositions.empty());
  const Lu groupes = Lire("GROUPE");
  std::string identG12;
  for (std::size_t i = 0; i < std::size_t(groupes.Enregistrements); ++i)
    if (groupes.Valeur(i, "NOM") == "G12") identG12 = groupes.Valeur(i, "IDENT");
  ASSERT_FALSE(identG12.empty());
  const Lu rc = Lire("RELATIONCOURS");
  int avecG12 = 0;
  for (std::size_t i = 0; i < std::size_t(rc.Enregistrements); ++i)
    if (rc.Valeur(i, "RESSOURCE") == identG12) ++avecG12;
  EXPECT_EQ(avecG12, 1) << "course 1 takes the existing group; course 2 (one class) none";
}

TEST_F(Exportation, CoursFiniAvantLaDateExcluEtDateHorsAnneeRameneeALaPremiereDate) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  // Course 1 ends with week 2, course 2 runs to week 10.
  Preparer({SlotCours(kCoursSimple, kEtatPose, Semaines::De({1, 2}), 2, 1, 0),
            SlotCours(kCoursSimple, kEtatImpose, Semaines::De({10}), 4, 1, 0)},
           {{1, 'P', Semaines::De({1, 2})}, {2, 'P', Semaines::De({10})}});
  struct Cas {
    double decalage;  // days after the first date
    int cours;
    double impdate;   // days after the first date
  };
  // Week 2's last working day (Saturday) is 12 days in: a day later course
  // 1 is over; a date past the year (or
  // before it) counts as the first date.
  for (const Cas& c : {Cas{13, 1, 13}, Cas{12, 3, 12}, Cas{400, 3, 0}, Cas{-1, 3, 0}, Cas{364, 0, 364}}) {
    std::vector<TGroupeEtComposition> compositions;
    ASSERT_TRUE(Exporter(PremiereDate() + c.decalage, compositions));
    EXPECT_EQ(Lire("COURS").Enregistrements, c.cours) << c.decalage;
    int annee, mois, jour;
    DecoderDate(PremiereDate() + c.impdate, annee, mois, jour);
    char attendu[16];
    std::snprintf(attendu, sizeof attendu, "%04d%02d%02d", annee, mois, jour);
    EXPECT_EQ(Lire("CONSTANTE").Valeur(0, "IMPDATE"), attendu) << c.decalage;
  }
}

TEST_F(Exportation, EnfantPlaceAmeneTousLesEnfantsPlacesDeSonPere) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  const Semaines s1 = Semaines::De({1});
  // Father 1 with children 2 (placed, ended before the date), 3 (placed,
  // current) and 4 (not placed).
  OctetsV familles(kTailleFormeRelationParenteCours, 0xFF);
  for (int fils : {2, 3, 4}) {
    OctetsV r(kTailleFormeRelationParenteCours, 0);
    EcrirePetitBoutiste<std::int32_t>(r.data(), Id(1));
    EcrirePetitBoutiste<std::int32_t>(r.data() + 4, Id(fils));
    familles.insert(familles.end(), r.begin(), r.end());
  }
  Preparer({SlotCours(kCoursPere, kEtatAPoser, Semaines::De({1, 5}), -1, 1, 0),
            SlotCours(kCoursFils, kEtatPose, s1, 2, 1, 0), SlotCours(kCoursFils, kEtatPose, Semaines::De({5}), 4, 1, 0),
            SlotCours(kCoursFils, kEtatAPoser, Semaines::De({5}), -1, 1, 0)},
           {{2, 'P', s1}, {3, 'P', Semaines::De({5})}, {4, 'P', Semaines::De({5})}}, familles);
  std::vector<TGroupeEtComposition> compositions;
  ASSERT_TRUE(Exporter(PremiereDate() + 21, compositions));
  const Lu cours = Lire("COURS");
  ASSERT_EQ(cours.Enregistrements, 2) << cours.Sortie;
  std::set<std::string> places = {cours.Valeur(0, "PLACE"), cours.Valeur(1, "PLACE")};
  EXPECT_EQ(places, (std::set<std::string>{"2", "4"}));
}

// ZYT_ELEVE as its bytes: each student's class and groups as positions in
// the resources' order (genre, partition, name...), the IGk fields as many
// as the groups when the file is described, the export's own group among
// them. The resources: the default teacher and "Prof" (1, 2), the default
// group, "_GR_00000" holding C1 and "_GR_00001" that the export makes for C1
// and C2 (3, 4, 5), the default class, "Classe 1" and "Classe 2" (6, 7, 8).
TEST_F(Exportation, EleveClasseEtGroupesEnPositionsDesRessources) {
  const Semaines s1 = Semaines::De({1});
  Preparer({SlotCours(kCoursSimple, kEtatPose, s1, 2, 1, 0)}, {{1, '1', s1}, {1, '2', s1}});
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle g0 = r.CreerRessource(GR_Groupe, "_GR_00000", "_GR_00000", "");
  ASSERT_TRUE(AjouterComposanteAuGroupe(ContextePlanning(), C1, g0));
  TModuleEleve& eleves = *ModuleEleve();
  TModuleRelationRessourceEleve& liens = *ModuleRelationRessourceEleve();
  // Key 2 takes them by name: Ardant in C1, Bernard in C2, Collin in none.
  for (const auto& [nom, classe] : {std::pair{"Collin", TNumeroArticle()}, std::pair{"Ardant", C1},
                                    std::pair{"Bernard", C2}}) {
    ASSERT_TRUE(eleves.CreerEleve(nom, "E", PremiereDate()));
    if (classe.Valeur != 0) ASSERT_TRUE(liens.CreerRelationRessourceEleve(classe, eleves.NumeroCourant()));
  }
  serveur.modifications.clear();
  std::vector<TGroupeEtComposition> compositions;
  ASSERT_TRUE(Exporter(PremiereDate(), compositions));
  ASSERT_EQ(compositions.size(), 1u);
  ASSERT_EQ(compositions[0].Nom, "_GR_00001");

  std::ifstream f(dossierExport + "/ZYT_ELEVE.DBF", std::ios::binary);
  const std::string octets((std::istreambuf_iterator<char>(f)), {});
  // 11 fields and IG1 to IG3, the descriptors ended by 0D 00; each record:
  // the deletion mark, then IDENT 6,
  // NOM 25, PRENOM 25, NNA 16, DATEN 8, LIEUN 30, NAT 30, SEXE 1, RED 1,
  // MAIL 60, ICLASSE 6 (at 203) and the IGk of 6 each (at 209, 215, 221).
  const std::size_t entete = 32 + 32 * 14 + 2, longueur = 227;
  ASSERT_EQ(octets.size(), entete + 3 * longueur + 1);
  EXPECT_EQ(std::uint8_t(octets[8]) | std::uint8_t(octets[9]) << 8, int(entete));
  EXPECT_EQ(std::uint8_t(octets[10]) | std::uint8_t(octets[11]) << 8, int(longueur));
  EXPECT_EQ(octets.substr(32 + 32 * 11, 3), "IG1");
  EXPECT_EQ(octets.substr(32 + 32 * 13, 3), "IG3");
  struct Attendu {
    const char* ident;
    const char* nom;
    const char* iclasse;
    const char* groupes;  // IG1 IG2 IG3
  };
  const Attendu attendus[] = {
      // C1's groups by record number: "_GR_00000", then the export's own.
      {"     1", "Ardant", "     7", "     4     5      "},
      {"     2", "Bernard", "     8", "     5            "},
      // No class: position 0, no group.
      {"     3", "Collin", "     0", "                  "},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string e = octets.substr(entete + i * longueur, longueur);
    EXPECT_EQ(e[0], ' ') << i;
    EXPECT_EQ(e.substr(1, 6), attendus[i].ident) << i;
    EXPECT_EQ(e.substr(7, 25), std::string(attendus[i].nom) + std::string(25 - std::strlen(attendus[i].nom), ' '))
        << i;
    EXPECT_EQ(e.substr(203, 6), attendus[i].iclasse) << i;
    EXPECT_EQ(e.substr(209, 18), attendus[i].groupes) << i;
  }
  EXPECT_EQ(octets.back(), '\x1A');
}

// The export splits a placed course on its copy of the tables; the course
// commands split a course in the base itself, as a father and its children.
// For the sibling product both are the same courses: one a week, at the
// course's place and length, each with the course's resources and the group
// of its classes. The export split once, then the base split by the command
// (the weeks less the last, then again) and exported, give the same records
// but for their positions.
TEST_F(Exportation, LeFractionnementDeLExportDonneLesCoursDuFractionnementDesCommandes) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  const Semaines s123 = Semaines::De({1, 2, 3});
  Preparer({SlotCours(kCoursSimple, kEtatPose, s123, 4, 2, 0)}, {{1, 'P', s123}, {1, '1', s123}, {1, '2', s123}});
  // Each exported course: its week, place, length, state and subject, and
  // the genres of its resources.
  const auto cours = [&] {
    const Lu c = Lire("COURS"), rc = Lire("RELATIONCOURS");
    std::map<std::string, std::multiset<std::string>> genres;
    for (std::size_t i = 0; i < rc.Valeurs.size(); ++i) genres[rc.Valeur(i, "COURS")].insert(rc.Valeur(i, "GENRE"));
    std::multiset<std::string> vus;
    for (std::size_t i = 0; i < c.Valeurs.size(); ++i) {
      std::string ligne;
      for (int s = 1; s <= 52; ++s)
        if (c.Valeur(i, "D_" + std::to_string(s)) == "1") ligne += "S" + std::to_string(s);
      for (const char* champ : {"PLACE", "DUREE", "PLACEMN", "DUREEMN", "ETAT", "STATUT", "MATIERE", "PARENTE"})
        ligne += std::string(" ") + champ + "=" + c.Valeur(i, champ);
      for (const std::string& g : genres[c.Valeur(i, "IDENT")]) ligne += " " + g;
      vus.insert(ligne);
    }
    return vus;
  };
  std::vector<TGroupeEtComposition> compositions;
  ASSERT_TRUE(Exporter(PremiereDate(), compositions));
  const std::multiset<std::string> parLExport = cours();
  ASSERT_EQ(parLExport.size(), 3u);

  ContexteRequete().CodeUtilisateurCourant = std::string_view("ADM");
  const auto fractionner = [&](std::int32_t id, const Semaines& semaines) {
    OctetsV bloc(semaines.Octets, semaines.Octets + 7);
    const OctetsV n = {std::uint8_t(TMethodesDomaine::NombreSemaines(semaines)), 0, 0, 0};
    bloc.insert(bloc.end(), n.begin(), n.end());
    const Semaines toutes = Semaines::Tous();
    bloc.insert(bloc.end(), toutes.Octets, toutes.Octets + 7);
    const OctetsV r = Requete(CM_FRACTIONNER_COURS, std::uint32_t(id), bloc);
    EXPECT_EQ(r.size(), 9u);
    return r.size() == 9 && r[0] == 1 ? LirePetitBoutiste<std::int32_t>(r.data() + 1) : 0;
  };
  const std::int32_t deuxSemaines = fractionner(Id(1), Semaines::De({1, 2}));
  ASSERT_NE(deuxSemaines, 0);
  ASSERT_NE(fractionner(deuxSemaines, Semaines::De({1})), 0);
  ContexteRequete().CodeUtilisateurCourant = std::string_view("");
  TArticleCours garde{};
  {
    TPositionSauvee position(ModuleCours()->Table());
    ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(deuxSemaines)));
    garde = ModuleCours()->ArticleCourant();
  }
  // The child split on week 1 keeps week 1 alone.
  ASSERT_EQ(garde.Domaine, Semaines::De({1}));
  serveur.modifications.clear();
  compositions.clear();
  ASSERT_TRUE(Exporter(PremiereDate(), compositions));
  EXPECT_EQ(cours(), parLExport);
}

TEST_F(Exportation, FichierQuiEchoueArreteLesSuivantsEtLeDitSansToucherLaBase) {
  const Semaines s1 = Semaines::De({1});
  Preparer({SlotCours(kCoursSimple, kEtatPose, s1, 2, 1, 0)}, {{1, '1', s1}, {1, '2', s1}});
  std::vector<TGroupeEtComposition> compositions;
  messages.clear();
  {
    // The folder is gone: the first file cannot be created.
    dossierExport = dossier.Chemin() + "/absent";
    EXPECT_FALSE(ExporterBaseDBase(dossierExport, compositions, PremiereDate(), &resultat,
                                   [](const std::function<void()>& travail) { travail(); }));
  }
  EXPECT_FALSE(resultat.Succes);
  EXPECT_TRUE(resultat.Fichiers.empty());
  EXPECT_NE(resultat.Erreur.find("ZYT_MATIERE.DBF"), String::npos) << resultat.Erreur;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], TexteCle("SupDBaseErreurEcriture"));
  EXPECT_TRUE(serveur.modifications.empty());

  // A write that fails at the fifth file: the four before it stay.
  fs::create_directories(dossier.Chemin() + "/export");
  struct AccesQuiCede : fichiers::TAccesFichiersPosix {
    int creations = 0;
    int Creer(const String& chemin, std::uint32_t mode) override {
      if (++creations == 5) {
        errno = ENOSPC;
        return -1;
      }
      return TAccesFichiersPosix::Creer(chemin, mode);
    }
  } acces;
  fichiers::DefinirAccesFichiers(&acces);
  const bool succes = Exporter(PremiereDate(), compositions);
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_FALSE(succes);
  EXPECT_EQ(resultat.Fichiers.size(), 4u);
  EXPECT_TRUE(fs::exists(dossierExport + "/ZYT_PONDERATION.DBF"));
  EXPECT_FALSE(fs::exists(dossierExport + "/ZYT_PROFESSEUR.DBF"));
  EXPECT_FALSE(fs::exists(dossierExport + "/ZYT_ELEVE.DBF"));
}

}  // namespace
