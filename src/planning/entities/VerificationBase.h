#pragma once
// The consistency tests of a whole base (command module 0x26): the courses,
// the resources and the tables around them walked pass by pass. Each
// anomaly found has a code from 0 to 36, recorded on the course or the
// resource concerned and in a base-wide set; in repair mode it is corrected
// through the tables' ordinary writes, which, made inside the verification
// command, reach the other clients as its nested changes.
//
// The three modes:
//   0  repair: every anomaly recorded and corrected, every pass run;
//   1  record: every anomaly recorded, none of the coded ones corrected;
//   2  stop: as 1, and the passes end once one anomaly was found.
// Whatever the mode, the record verifiers of the network tables run with
// their repairs, and the clean-ups that record no code (families whose
// elements do not fit, availabilities brought to the form their table
// keeps, subject relations whose subject is gone) are made: they only take
// away what no reading could have kept.
//
// The anomaly sets of courses and resources live only in memory: a
// course's in its five bytes of test values (ValeurTest, then MarqueTest),
// a resource's in its own five bytes. They are neither saved nor broadcast:
// the clients learn of anomalies from the command's answer (the invalid
// courses) and from the repair report.
//
// Invariants, between any two calls:
//   1. VerificationEnCours is True exactly while VerifierBase runs.
//   2. The command stack, the cursors of the tables walked and the record
//      verification service's settings are as they were before a run.
#include <array>
#include <cstdint>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"

struct TArticleCours;
struct TArticleRessource;
class TContextePlanning;

enum : std::uint32_t {
  CM_VERIFIER_BASE = 0x80260000,
  CM_ECRIRE_RAPPORT_REPARATION = 0x80260400,
};

// The anomaly codes.
enum : std::uint8_t {
  AN_ParenteInvalide = 0,
  AN_PlaceInvalide = 1,
  AN_PlacePereInvalide = 2,
  AN_DureeInvalide = 3,
  AN_EtatInvalide = 4,
  AN_EtatPereInvalide = 5,
  AN_CompactageInvalide = 6,
  AN_CompactabiliteInvalide = 7,
  AN_DomaineCoursInvalide = 9,
  AN_DomainePotentielInvalide = 10,
  AN_MobiliteInvalide = 11,
  AN_FractionnementInvalide = 12,
  AN_NombreSeancesInvalide = 13,
  AN_ProtectionInvalide = 15,
  AN_CoursSansRessource = 16,
  AN_Superposition = 18,
  AN_DomaineRelationInvalide = 19,
  AN_DomaineRelationFilsInvalide = 20,
  AN_RelationRessourceInvalide = 22,
  AN_RelationParenteInvalide = 23,
  AN_DoublonRelationCours = 24,
  AN_NumeroPartitionInvalide = 25,
  AN_NomRessourceVide = 26,
  AN_MarqueRessource = 27,
  AN_RelationCoursInvalide = 28,
  AN_ClasseSansPartitionVide = 31,
  AN_GenreInvalide = 32,
  AN_LienPartiesInvalide = 33,
  AN_ChevauchementDisponibilites = 34,
  AN_ProtectionCoursFils = 35,
  AN_ProtectionCoursAbsent = 36,
};
inline constexpr std::uint8_t kDerniereAnomalie = 36;

// The targets of an anomaly.
enum : std::uint8_t { CA_Cours = 0, CA_Ressource = 1, CA_Globale = 2 };

// A set of codes 0 to 39, bit n for code n; the five bytes of a record
// hold it little-endian.
using TypeAnomalies = std::uint64_t;
inline constexpr TypeAnomalies kMasqueAnomalies = (TypeAnomalies(1) << 40) - 1;
constexpr TypeAnomalies Anomalie(std::uint8_t code) { return code < 40 ? TypeAnomalies(1) << code : 0; }
TypeAnomalies AnomaliesCours(const TArticleCours& cours);
void DefinirAnomaliesCours(TArticleCours& cours, TypeAnomalies anomalies);
TypeAnomalies AnomaliesRessource(const TArticleRessource& ressource);
void DefinirAnomaliesRessource(TArticleRessource& ressource, TypeAnomalies anomalies);
// The key the repair report writes for a code; empty for the codes without.
const char* CleAnomalie(std::uint8_t code);

// The verification information of the preferences block: the first four
// fields, 20 bytes little-endian in this order; the count of global
// anomalies is kept beside them in memory only.
struct TInfosVerification {
  TDateTime DateDerniereVerification = 0;
  TDateTime DateDerniereReparation = 0;
  std::uint16_t NombreCoursRepares = 0;
  std::uint16_t NombreRessourcesReparees = 0;
  std::uint16_t NombreAnomaliesGlobales = 0;
};
void EcrireInfosVerification(const TInfosVerification& infos, std::array<std::uint8_t, 20>& octets);
TInfosVerification LireInfosVerification(const std::array<std::uint8_t, 20>& octets);

class TVerificationBase {
 public:
  // --- the mode's flags and the state other units read
  bool Reparer = false;
  bool Continuer = false;
  bool VerificationEnCours = false;
  TypeAnomalies AnomaliesBase = 0;
  std::int32_t NombreAnomaliesCours = 0;
  std::int32_t NombreAnomaliesRessources = 0;
  std::int32_t NombreAnomaliesGlobales = 0;

  // The whole base verified in that mode (0, 1 or 2), under the wait screen
  // when asked; the invalid courses (record numbers; a child's father in its
  // place; none for warnings only) gathered in `liste` when given. The
  // requester is answered. True when anomalies were found.
  bool VerifierBase(std::uint8_t mode, bool attente, std::vector<TNumeroArticle>* liste);

  // One anomaly recorded: on the current course (target 0; with
  // `ajouterListe`, the course, or its father, joins the list of invalid
  // courses unless the code is a warning for it), on the current resource
  // (1) or base-wide (2).
  void SignalerAnomalie(std::uint8_t code, std::uint8_t cible, bool ajouterListe = true);
  // True when a pass must end the walk it is in: a stop mode that found
  // something.
  bool Arreter() const { return !Continuer && AnomaliesBase != 0; }

  // The repair report: three lines, CR LF after each.
  String TexteRapportReparation() const;
  // The report appended to the base's debug log, under code 0x80260400.
  void EcrireRapportReparation() const;

  // The verification information of the open base's preferences, and the
  // count of global anomalies kept beside it.
  TInfosVerification InfosVerification() const;
  void EffacerInfosVerification();

  // --- the passes, in the order ExecuterTests runs them
  void ExecuterTests();
  void EffacerAnomaliesCours();
  void VerifierFamilles();
  void NormaliserDisponibilites();
  void VerifierChevauchementsDisponibilites(bool ressources);
  void VerifierProtectionsCours();
  void VerifierCours();
  void VerifierRelationsCours();
  void VerifierRelationsRessources();
  void VerifierRessources();
  void VerifierLiensParties();
  void VerifierRelationsMatieres();
  // The superposition pass: a class and a resource linked to it, or two
  // linked parts, present in a course in the same weeks. The two lists are
  // the courses found superposed on their resources' other courses and
  // their relations (see the note in VerificationCours.cpp).
  void VerifierSuperpositionsCours(bool reparer, std::vector<TNumeroArticle>& superposes,
                                   std::vector<TNumeroArticle>& relationsSuperposees);

  // --- the checks of one course (VerificationCours.cpp)
  void VerifierCoursCourant();
  // The setters: each compares its value with the current course's, raises
  // its code when they differ and, when repairing, writes the value.
  void VerifierGenreCours(std::uint8_t genre);
  void VerifierDureeCours(std::int32_t duree);
  void VerifierEtatCours(std::uint8_t etat);
  void VerifierPlaceCours(std::int32_t place);
  void VerifierDomaineCours(const TypeDomaineHebdomadaire& domaine);
  void VerifierDomainePotentielCours(const TypeDomaineHebdomadaire& potentiel);
  void VerifierNombreSeancesCours(std::int32_t nombre);
  void VerifierFractionnementCours(std::uint8_t fractionnement);
  void VerifierMobiliteCours(std::uint8_t mobilite);
  void VerifierProtectionCours(std::uint8_t modeAcces, const String& proprietaire);
  // The compactability mark of the family (code 7).
  void VerifierMarqueCompactabiliteCours(std::uint8_t marque);
  // The current course's family to compact again (code 6).
  void VerifierCompactageCours();
  // The current course-resource relation given that week set: kept when it
  // is not empty and (for a course without mobility) meets the course's
  // weeks, else the relation goes.
  void VerifierDomaineRelationCours(const TypeDomaineHebdomadaire& semaines);

 private:
  friend class TPassesCours;
  std::vector<TNumeroArticle>* liste_ = nullptr;
  std::uint16_t anomaliesGlobalesGardees_ = 0;
};

TVerificationBase& VerificationBase();

// Module 0x26's executor registered in the dispatcher, and the after-read
// step that verifies and repairs the bases older than 6.0.7; taken back.
void BrancherVerificationBase(TContextePlanning& contexte);
void DebrancherVerificationBase(TContextePlanning& contexte);
