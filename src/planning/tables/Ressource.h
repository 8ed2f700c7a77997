#pragma once
// The resources: teachers (genre 0), groups (1), classes (2), the parts of
// the named partitions of classes (3) and of their unnamed partition (4),
// and rooms (5). Key 1, unique, sorts them by genre, then by partition (a
// part holds its partition's identifier, any other resource 0), then by
// name, first name and code; the identifier is key 3; the fifteen keys keep
// their numbers, by which every caller searches. Every genre has a blank
// default resource (no code, no name), made with a new base and after each
// read; it is never deleted.
//
// The file form is 560 bytes; a base keeps the form of its version, and
// each of the older forms is read into a cleared record with the defaults
// of what it lacks.
//
// Deleting a resource checks the requester's right for its genre, then
// takes away, each through its own table's commands nested inside the
// deletion, what refers to it: a class's partitions (and so their parts),
// its relations with other resources, with students and with families,
// its unavailabilities.
// The tables that hold those give their routine when they are installed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

class TSites;

// The whole resource record. The fields of one genre's variant (a
// teacher's service, a room's count and site, the calendar, cursus and
// links of groups, classes and parts) are kept apart in memory: a field of
// one variant is never read for another genre, and only the file form lays
// them over one another. References to other tables are record numbers
// here and identifiers in the file form; `Partition` is an identifier in
// both.
struct TArticleRessource {
  std::int32_t Numero;  // the identifier in files and messages
  TShortString<80> Identifiant;  // external identifier
  TShortString<16> Code;
  TShortString<30> Nom;          // a teacher's surname
  TShortString<30> Prenom;       // stored for teachers only
  std::int32_t Partition;        // a part: its partition's identifier; else 0
  std::int32_t MaxHeuresJour;
  std::int32_t MaxHeuresHebdo;
  std::int32_t EffectifSaisi;    // entered (a room's capacity)
  std::int32_t EffectifCalcule;  // counted from students or members
  std::uint8_t Publication;
  std::uint8_t HorsEnseignement;
  TypeDomaineHebdomadaire DomaineModifie;
  TShortString<3> Proprietaire;  // the creating user's code
  std::uint32_t IdentifiantWeb;  // never reused
  std::uint8_t Genre;
  // Memory only, neither saved nor broadcast: the verification's marker and
  // the anomalies it found.
  std::uint8_t Marque;
  std::uint8_t Anomalies[5];
  // teacher
  std::uint32_t Civilite;  // record numbers, 0 for none
  std::uint32_t Statut;
  std::int32_t QuotiteService;
  std::int32_t QuotiteT1;
  std::int32_t QuotiteT1MaxHebdo;
  std::int32_t QuotiteT1MaxCycle;
  std::int32_t QuotiteT2;
  std::int32_t QuotiteT3;
  std::int32_t NombreMois;
  std::int32_t QuotiteMensuelle;
  std::uint8_t ModeCalculHS;
  // room
  std::uint8_t Protection;
  std::int32_t NombreSalles;
  std::uint32_t Site;
  // groups, classes and parts
  std::uint32_t Calendrier;
  std::uint32_t Cursus;
  std::uint8_t LiensSelonEleves;  // a class: links between its parts follow the students
  // teacher
  TShortString<30> MotDePasse;  // never leaves the server
  TShortString<50> Email;
  TShortString<30> NomJF;
  TShortString<60> Adresse1;
  TShortString<60> Adresse2;
  TShortString<5> CodePostal;
  std::uint32_t Ville;
  TShortString<20> TelPortable;
  TShortString<20> TelFixe;
  double Date;
};
static_assert(std::is_trivially_copyable_v<TArticleRessource> && std::is_standard_layout_v<TArticleRessource>);

inline constexpr std::uint8_t kGenreTableRessource = GT_Ressources;
// The file form, also the form in which a resource travels in messages.
inline constexpr std::int32_t kTailleFormeRessource = 560;
// Where a teacher's password lies in it: zeros in whatever leaves the server.
inline constexpr std::size_t kDecalageMotDePasseRessource = 228;
inline constexpr std::size_t kTailleMotDePasseRessource = 31;

// The genres of resource.
enum : std::uint8_t {
  GR_Professeur = 0,
  GR_Groupe = 1,
  GR_Classe = 2,
  GR_PartieNommee = 3,
  GR_PartieSansNom = 4,
  GR_Salle = 5,
  GR_Nombre = 6,
};
inline constexpr bool EstPartie(std::uint8_t genre) { return genre == GR_PartieNommee || genre == GR_PartieSansNom; }
// Groups, classes and parts: those that have a calendar, a cursus and links.
inline constexpr bool EstGroupeClasseOuPartie(std::uint8_t genre) { return genre >= GR_Groupe && genre <= GR_PartieSansNom; }

// The keys, by the numbers every caller searches and walks them by.
enum : std::int32_t {
  CR_GenrePartitionNomPrenomCode = 1,  // unique
  CR_GenrePartitionCodeNom = 2,
  CR_Numero = 3,
  CR_GenrePrenomNom = 4,
  CR_GenreEmail = 5,
  CR_IdentifiantWeb = 6,  // unique
  CR_Nom = 7,
  CR_PartitionNom = 8,
  CR_GenreNom = 9,
  CR_GenreNumero = 10,
  CR_Genre = 11,
  CR_GenreCode = 12,
  CR_Identifiant = 13,
  CR_GenreIdentifiant = 14,
  CR_Proprietaire = 15,
};

enum : std::uint32_t {
  CM_CREER_RESSOURCES_PAR_DEFAUT = 0x80110000,
  CM_CREER_RESSOURCE = 0x80110100,
  CM_DUPLIQUER_RESSOURCE = 0x80110101,
  CM_MODIFIER_RESSOURCE = 0x80110200,
  CM_MODIFIER_NOM_RESSOURCE = 0x80110201,
  CM_MODIFIER_CODE_RESSOURCE = 0x80110202,
  CM_MODIFIER_MAXHEURESJOUR_RESSOURCE = 0x80110203,
  CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE = 0x80110204,
  CM_MODIFIER_EFFECTIF_RESSOURCE = 0x80110205,
  CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE = 0x80110206,
  CM_MODIFIER_CIVILITE_RESSOURCE = 0x80110207,
  CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE = 0x80110208,
  CM_MODIFIER_NOMBRE_MOIS_RESSOURCE = 0x8011020A,
  CM_MODIFIER_MODE_CALCUL_HS_RESSOURCE = 0x8011020B,
  CM_MODIFIER_QUOTITE_MENSUELLE_RESSOURCE = 0x8011020C,
  CM_MODIFIER_QUOTITE_T1_RESSOURCE = 0x8011020D,
  CM_MODIFIER_STATUT_RESSOURCE = 0x8011020E,
  CM_MODIFIER_QUOTITE_T3_RESSOURCE = 0x8011020F,
  CM_MODIFIER_QUOTITE_T1MAX_HEBDO_RESSOURCE = 0x80110210,
  CM_MODIFIER_QUOTITE_T1MAX_CYCLE_RESSOURCE = 0x80110211,
  CM_MODIFIER_CURSUS_RESSOURCE = 0x80110212,
  CM_MODIFIER_CALENDRIER_RESSOURCE = 0x80110213,
  CM_MODIFIER_NOMBRE_SALLES_RESSOURCE = 0x80110214,
  CM_MODIFIER_PROTECTION_RESSOURCE = 0x80110215,
  CM_MODIFIER_MOT_DE_PASSE_RESSOURCE = 0x80110216,
  CM_MODIFIER_PRENOM_RESSOURCE = 0x80110217,
  CM_MODIFIER_EMAIL_RESSOURCE = 0x80110218,
  CM_MODIFIER_EFFECTIF_CALCULE_RESSOURCE = 0x80110219,
  CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE = 0x8011021A,
  CM_MODIFIER_EFFECTIF_SAISI_TAB_RESSOURCES = 0x8011021B,
  CM_MODIFIER_NOMJF_RESSOURCE = 0x8011021C,
  CM_MODIFIER_DATE_RESSOURCE = 0x8011021D,
  CM_MODIFIER_ADRESSE1_RESSOURCE = 0x8011021E,
  CM_MODIFIER_ADRESSE2_RESSOURCE = 0x8011021F,
  CM_MODIFIER_CODEPOSTAL_RESSOURCE = 0x80110220,
  CM_MODIFIER_VILLE_RESSOURCE = 0x80110221,
  CM_MODIFIER_TELPORTABLE_RESSOURCE = 0x80110222,
  CM_MODIFIER_TELFIXE_RESSOURCE = 0x80110223,
  CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES = 0x80110224,
  CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES = 0x80110225,
  CM_MODIFIER_EFFECTIF_DU_TABLEAU_RESSOURCES = 0x80110226,
  CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES = 0x80110227,
  CM_MODIFIER_CIVILITE_DU_TABLEAU_RESSOURCES = 0x80110228,
  CM_MODIFIER_CURSUS_DU_TABLEAU_RESSOURCES = 0x80110229,
  CM_MODIFIER_CALENDRIER_DU_TABLEAU_RESSOURCES = 0x8011022A,
  CM_MODIFIER_APPORTANNUEL_DU_TABLEAU_RESSOURCES = 0x8011022B,
  CM_MODIFIER_MDP_DU_TABLEAU_RESSOURCES = 0x8011022C,
  CM_MODIFIER_PROPRIETAIRE_RESSOURCE = 0x8011022D,
  CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE = 0x8011022E,
  CM_MODIFIER_IDENTIFIANT_RESSOURCE = 0x8011022F,
  CM_MODIFIER_SITE_RESSOURCE = 0x80110230,
  CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE = 0x80110231,
  CM_MODIFIER_HORS_ENSEIGNEMENT_DU_TABLEAU_RESSOURCES = 0x80110232,
  CM_SUPPRIMER_RESSOURCE = 0x80110300,
  CM_SUPPRIMER_TABLEAU_RESSOURCES = 0x80110301,
  CM_SUPPRIMER_TOUTES_RESSOURCES = 0x80110302,
  CM_MODIFIER_DOMAINE_MODIFIE_RESS = 0x80110400,
  CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS = 0x80110401,
  CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE = 0x80110403,
  CM_MODIFIER_PUBLICATION_RESSOURCE = 0x80110404,
  CM_MODIFIER_PUBLICATION_DU_TABLEAU_RESSOURCES = 0x80110405,
};

// The parameter block of a resource's creation.
inline constexpr std::size_t kTailleBlocCreationRessource = 92;

// An old combined teacher name split: the surname in capitals (spaces and
// hyphens allowed) before the first names. The password takes the surname.
struct TNomPrenom {
  std::string Nom, Prenom, MotDePasse;
};
TNomPrenom SeparerNomPrenom(std::string_view nomCombine);

const TDescriptionTable& DescriptionRessource();
// The layouts of the file form by base version, oldest first.
std::vector<TDispositionFichier> DispositionsRessource();

// The single-resource workers of the resource field commands (a later
// layer), which the walks run when a referenced record goes away: each sets
// one field of the current resource through its own command and checks.
// Null until that layer plugs them in: the resources' own setters below
// serve instead.
class IChampsRessource {
 public:
  virtual ~IChampsRessource() = default;
  virtual bool AffecterCiviliteEnseignant(TNumeroArticle civilite) = 0;
  virtual bool AffecterStatutEnseignant(TNumeroArticle statut, bool quotiteHebdo) = 0;
  virtual bool AffecterCursusRessource(TNumeroArticle cursus) = 0;
  virtual bool AffecterCalendrierRessource(TNumeroArticle calendrier) = 0;
  virtual bool AffecterSiteParDefautSalle() = 0;
};

// What the courses give the resources (a later layer): the courses of the
// current resource, whose resources' weeks are then all marked as changed.
class ICoursRessource {
 public:
  virtual ~ICoursRessource() = default;
  virtual void MarquerCoursDeRessource(TNumeroArticle ressource) = 0;
};

struct TFormeRessource;
struct TLigneChampRessource;

// The field workers of the commands serve the walks too (IChampsRessource):
// the module gives them to itself when it is installed.
class TModuleRessource : public TModuleTable, public IChampsRessource {
 public:
  explicit TModuleRessource(TContextePlanning& contexte) : TModuleTable(DescriptionRessource(), contexte) {}

  // Read in place when a walk made it current so; the buffer otherwise.
  const TArticleRessource& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRessource*>(XiVue(Poignee()));
  }
  // The buffer, for a caller that changes the record (copied there first).
  TArticleRessource& Article() { return *reinterpret_cast<TArticleRessource*>(Table()); }

  // --- lookups; when absent, the previous record stays current
  // By identifier (`Numero`, key 3), by record number.
  bool AllerARessource(TIdentifiant identifiant) { return AllerA(identifiant); }
  bool AllerARessource(TNumeroArticle numero);
  // By identifier and genre (key 10).
  bool AllerARessourceDuGenre(TIdentifiant identifiant, std::uint8_t genre);
  // The record number of that identifier and genre, 0 when absent; 0 for
  // groups, rooms and beyond without searching. The cursor is kept.
  TNumeroArticle NumeroRessourceDuGenre(TIdentifiant identifiant, std::uint8_t genre);
  TIdentifiant IdentRessource(TNumeroArticle numero) const { return Identifiant(numero); }
  // By the never-reused number (key 6).
  bool AllerARessourceParIdentifiant(std::uint32_t identifiantWeb);
  bool Existe(TNumeroArticle numero) const;
  bool ExisteRessource(TNumeroArticle numero) const { return Existe(numero); }
  void EmpilerCurseurRessource() { EmpilerCurseur(); }
  void DepilerCurseurRessource() { DepilerCurseur(); }

  // 0xFF when there is no such resource; the cursor is kept.
  std::uint8_t GenreRessource(TNumeroArticle numero) const;
  // A blank resource (no code, no name, genre 0 to 5). While a verification
  // runs, only the first blank one of its genre in name order.
  bool EstRessourceParDefaut() { return EstParDefaut(); }
  bool EstParDefaut() override;
  // The first blank resource of that genre in name order; 0 when none.
  TNumeroArticle RessourceParDefaut(std::uint8_t genre);
  // Set by the base's verification while it works.
  bool VerificationEnCours = false;

  // The table's buffer filled with a new resource of that genre (nothing
  // inserted): all weeks changed, the connected user as owner, published;
  // a teacher's service from the default status, a class's calendar and
  // links, a room's count and default site.
  void InitialiserRessource(std::uint8_t genre, std::int32_t effectif);

  // The head count that every other table uses: a teacher's or a room's
  // entered one; a class's or a part's entered one unless the management
  // by students is on; else the counted one under the management of head
  // counts, or the entered one when it is not 0.
  std::int32_t EffectifRessource() const;
  // A room standing for several rooms.
  bool EstGroupeDeSalles() const;
  // A room's site, or its group's for a single room of a room group; 0 for
  // other genres or a record that is not there.
  TNumeroArticle SiteDeSalleCourante();
  TNumeroArticle SiteDeSalle(TNumeroArticle numero);
  // The current record among the sorted record numbers.
  bool RessourceCouranteDansListe(std::span<const TNumeroArticle> liste) const;

  // --- walks: each visited resource current for the action until it
  // answers True (that answer); the next one is taken before the action
  // runs, so the action may change or delete the visited one. The cursor is
  // kept.
  // The first resource of the genre in name order (key 9) made current;
  // False (the previous one current) when the genre has none.
  bool ChercherPremiereRessourceDuGenre(std::uint8_t genre);
  // Every resource, by record number.
  bool ParcourirRessources(const std::function<bool()>& action);
  // The resources of a genre in name order, but its blank default one.
  bool ParcourirRessourcesDuGenre(std::uint8_t genre, const std::function<bool()>& action);
  std::int32_t NombreRessourcesDuGenre(std::uint8_t genre);
  // The parts of that genre whose partition has that identifier (key 1).
  bool ParcourirRessourcesDePartition(std::uint8_t genre, std::int32_t partition, const std::function<bool()>& action);
  // Teachers of that civility, of that status; classes and parts of that
  // calendar; classes of that cursus (each in key-1 order); rooms of that
  // site, by record number.
  bool ParcourirEnseignantsDeCivilite(TNumeroArticle civilite, const std::function<bool()>& action);
  bool ParcourirEnseignantsDuStatut(TNumeroArticle statut, const std::function<bool()>& action);
  bool ParcourirRessourcesDuCalendrier(TNumeroArticle calendrier, const std::function<bool()>& action);
  bool ParcourirClassesDuCursus(TNumeroArticle cursus, const std::function<bool()>& action);
  bool ParcourirSallesDuSite(TNumeroArticle site, const std::function<bool()>& action);
  // The parts of genre 3 or 4 related to a class, by record number.
  bool ParcourirPartiesDeClasse(TNumeroArticle classe, std::uint8_t genre, const std::function<bool()>& action);
  // The resources related to a class, sorted; empty for anything else.
  std::vector<TNumeroArticle> ComposantesDeClasse(TNumeroArticle classe);

  // --- collectors, to run as walk actions: the current resource added,
  // False so that the walk goes on
  bool AjouterRessourceCouranteListe(std::vector<TNumeroArticle>& liste) const;  // sorted, no duplicate
  bool AjouterRessourceCouranteTableau(std::vector<TNumeroArticle>& tableau) const;
  bool AjouterPositionCouranteListe(std::vector<std::int32_t>& liste, bool doublons) const;  // position in key 1
  bool AjouterClasseOuPartieCouranteListe(std::vector<TNumeroArticle>& liste) const;
  bool AjouterGroupeCourantListe(std::vector<TNumeroArticle>& liste) const;

  // --- texts of the current resource (empty when their condition fails)
  std::string TexteNomEnseignant(bool avecCivilite, bool avecPrenom);
  std::string TextePrenomRessource() const;
  std::string TexteCiviliteRessource();
  std::string TexteStatutRessource();
  std::string TexteNomStatut(TNumeroArticle statut);
  std::string TexteMotDePasseRessource(bool masque) const;
  // Groups, classes and parts: the code appended; else the text cleared.
  void AjouterCodeRessource(std::string& texte) const;
  std::string TexteNomPartitionRessource();
  std::string TexteRessource(bool avecCode, bool avecPartition, bool avecClasse);
  std::string TexteRessourceDeRattachement();
  std::string TexteGroupeDeSallesDeSalle();
  std::string TexteSalle(bool avecGroupe);

  // --- maintenance
  // Under the CFA: each teacher's service made the sum of its parts again.
  void EquilibrerServicesEnseignants();
  // Every week of every resource marked changed, without telling anyone.
  void ReinitialiserDomainesRessources();
  void MarquerCoursDeRessource();

  // --- changes
  // A new resource, made by the server itself (nested in the caller's
  // command, or under its own code), with nothing brought along; its
  // record number, 0 when refused.
  TNumeroArticle CreerRessource(std::uint8_t genre, std::string_view code, std::string_view nom,
                                std::string_view prenom = {}, std::int32_t effectif = 0);
  // The current resource copied with its limits, the first fields of its
  // genre and its unavailabilities, a part into the partition of that
  // serial identifier (0: none), under a name of its own: the source's, a
  // class's after a prefix, followed by " (2)", " (3)" ... while the name is
  // taken. The new record number, current; 0 when refused (the create
  // right, a part without a partition) or when no free name was found.
  TNumeroArticle DupliquerRessourceCourante(std::int32_t partition);
  // The civility, the teacher status, the site, the calendar, the cursus of
  // the current resource, each its own command nested in the caller's:
  // rewritten, told to the clients. Refused (False) for a record its table
  // does not have, or for a genre without that field; 0 is none.
  bool ModifierCiviliteRessourceCourante(TNumeroArticle civilite);
  bool ModifierStatutRessourceCourante(TNumeroArticle statut);
  bool ModifierSiteRessourceCourante(TNumeroArticle site);
  bool ModifierCalendrierRessourceCourante(TNumeroArticle calendrier);
  bool ModifierCursusRessourceCourante(TNumeroArticle cursus);
  // Every teacher of that civility or status, every room of that site, every
  // class and part of that calendar, every class of that cursus given
  // `remplacement` through the setters above. The cursor is kept.
  void RemplacerCivilite(TNumeroArticle civilite, TNumeroArticle remplacement);
  void RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement);
  void RemplacerSite(TNumeroArticle site, TNumeroArticle remplacement);
  void RemplacerCalendrier(TNumeroArticle calendrier, TNumeroArticle remplacement);
  void RemplacerCursus(TNumeroArticle cursus, TNumeroArticle remplacement);
  // Every teacher living in that place gets `remplacement`, rewritten under
  // the place's deletion.
  void RemplacerVilleDesEnseignants(TNumeroArticle lieu, TNumeroArticle remplacement);
  // Command 0x80110300 on the current resource.
  bool SupprimerRessourceCourante() { return SupprimerCourant(); }
  // The counted head count of the current resource stored, rewritten and
  // told; False when the rewrite failed. No code of its own.
  bool EnregistrerEffectifCourant(std::int32_t effectif);
  // The links-by-students flag of the listed groups, classes and parts
  // whose genre the requester may change; a class's links follow (the
  // hook below). The last rewrite's result; the requester is answered with
  // an empty list.
  bool ModifierLiensSelonEleves(std::span<const TNumeroArticle> ressources, bool selonEleves);

  // Whether an old teacher's surname becomes its password when an old base
  // is read, and a new teacher's surname its first password (on by
  // default); off, such a teacher has none until one is set.
  bool NomCommeMotDePasse = true;

  // --- the commands of clients (CommandesRessource.cpp). Each worker
  // checks the requester's right for the genre of the resource it changes
  // when the change is the one a client asked for itself (a group takes the
  // teachers' rights; a genre beyond the rooms has none); what a granted
  // command runs for its own needs, or the server itself, is not checked
  // again.
  //
  // A new resource with what it brings along: its relation to itself, a
  // class's unnamed partition, a part's relation to its class and the
  // colours of the class's parts, a copy of the unavailabilities of its
  // genre's first resource. `partition`: a partition's record number (0:
  // none); a part without one may only be blank. A teacher's first password
  // is its name while `NomCommeMotDePasse` holds. The requester is answered
  // with the new identifier. Its record number, 0 when refused or when the
  // insert failed (a duplicate of key 1 or key 6).
  TNumeroArticle CreerRessourceCommande(std::uint8_t genre, std::string_view code, std::string_view nom,
                                        std::string_view prenom, TNumeroArticle partition, bool propager,
                                        std::int32_t effectif);
  // The current resource copied under a name of its own (a class's with
  // its partitions and their parts), answered as its command; the new
  // record number, current, 0 when nothing was made.
  TNumeroArticle DupliquerRessource(TNumeroArticle partition);
  // The current resource replaced by that record (memory form); its
  // number, owner, protection, password and web number are kept, and a
  // change of genre is refused.
  bool ModifierRessourceCourante(const TArticleRessource& article);
  // The password of the current teacher, cut to 30 characters; never
  // answered, broadcast nor journaled with its value.
  bool ModifierMotDePasseRessource(std::string_view motDePasse);
  // The resources of the listed relations deleted, each the second side of
  // its relation.
  void SupprimerRessourcesDeRelations(std::span<const TIdentifiant> relations);

  // The walks' field workers: the commands' own, without a right checked
  // (they carry the deletion of the record referred to, which was granted).
  bool AffecterCiviliteEnseignant(TNumeroArticle civilite) override;
  bool AffecterStatutEnseignant(TNumeroArticle statut, bool quotiteHebdo) override;
  bool AffecterCursusRessource(TNumeroArticle cursus) override;
  bool AffecterCalendrierRessource(TNumeroArticle calendrier) override;
  bool AffecterSiteParDefautSalle() override;

  // What the weekly quotas of teachers give the resources; null until
  // their table is installed: no quota record is made or spread.
  std::function<void(TNumeroArticle professeur)> CreerQuotite;
  // On the current teacher: its service spread over its weeks again; a
  // value for a set of weeks.
  std::function<void()> AffecterQuotitesDuProfesseur;
  std::function<void(std::int32_t valeur, const TypeDomaineHebdomadaire& semaines)> ModifierQuotiteHebdomadaire;

  // What the later tables plug in, each called inside the deletion of the
  // resource of that record number, the resource still current; each is
  // the owner table's own command and may move no cursor of this table.
  // Null until that table is installed.
  std::function<void(TNumeroArticle classe)> SupprimerPartitionsClasse;
  std::function<void(TNumeroArticle ressource)> SupprimerRelationsEleves;
  std::function<void(TNumeroArticle ressource)> SupprimerIndisponibilites;
  // With the family kind of the resource's genre (1 teacher, 2 class or
  // part, 4 room); not called for a group.
  std::function<void(std::uint8_t genreFamille, TNumeroArticle element)> SupprimerRelationsFamilleElement;
  // What the labels and the contribution periods ask of a resource's life
  // (later tables; null until installed): a new resource's empty label
  // (each label table takes the genres it labels), a copy's periods taken
  // from its source, and the periods of a resource whose cursus changed
  // deleted.
  std::function<void(TNumeroArticle ressource)> CreerLibelleRessource;
  std::function<void(TNumeroArticle source, TNumeroArticle copie)> CopierPeriodesRessource;
  std::function<void(TNumeroArticle ressource)> SupprimerPeriodesRessource;
  // The number of students of the resource (the resource-student
  // relations of its genre); null: the counted head count stays.
  std::function<std::int32_t(std::uint8_t genre, TNumeroArticle ressource)> NombreElevesRessource;
  // What a class's links-by-students flag set or cleared asks of the links
  // between parts; null: nothing.
  std::function<void(TNumeroArticle classe, bool selonEleves)> ChangerLiensSelonEleves;
  // Not owned; null until the layers that give them start.
  IChampsRessource* Champs = nullptr;
  ICoursRessource* Cours = nullptr;

  // The modified weeks of the current resource gain (lose) those weeks,
  // under their own command; adding does nothing while the base does not
  // keep them. Always False.
  bool ModifierDomaineModifie(bool ajout, const TypeDomaineHebdomadaire& semaines);

 protected:
  void CreerArticlesParDefaut() override;
  bool Refuse(const TLigneCommande& ligne) override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;
  void MasquerDiffusion(std::uint8_t* formeFichier) const override;

 private:
  // From the first resource of the genre in the order of `cle` while they
  // stay in it (and in the partition, when asked), each passing `filtre`;
  // the first one skipped when `sansPremier` and it is blank.
  bool ParcourirGenre(std::uint8_t genreMin, std::uint8_t genreMax, std::int32_t cle, bool sansPremier,
                      const std::function<bool(const TArticleRessource&)>& filtre,
                      const std::function<bool()>& action);
  bool ParcourirDePartition(std::uint8_t genre, std::int32_t partition, const std::function<bool()>& action);
  bool ModifierReferenceCourante(std::uint32_t code, std::uint32_t TArticleRessource::*champ, std::uint8_t genreTable,
                                 TNumeroArticle numero, bool (*genreAdmis)(std::uint8_t));
  // The file form read by the layout of the open base's version.
  void LireForme(const std::uint8_t* forme, TArticleRessource& a) const;
  // The stored status ratio of the older forms (in units of `echelle`
  // ten-thousandths) that finds the teacher's status again on a read.
  std::int32_t RapportStatutEcrit(std::uint32_t statut, std::int32_t echelle) const;
  void LireProfesseur(const std::uint8_t* forme, const TFormeRessource& f, std::int32_t variante,
                      TArticleRessource& a) const;
  // The record numbers of identifiers read; `trouve` false when the table
  // has no such record.
  TNumeroArticle NumeroReference(std::uint8_t genreTable, std::int32_t identifiant, bool& trouve) const;
  std::int32_t IdentifiantReference(std::uint8_t genreTable, std::uint32_t numero) const;
  // A repaired reference while the base is read: its work session begins,
  // so that the repair is saved.
  void ReferenceReparee() const;
  // The next never-reused number, never 0 (which no resource holds): past
  // the largest a file gave, the counter starts again at 1.
  std::uint32_t NouvelIdentifiantWeb() const;
  // The rooms' default site; a room's site of a stored serial (the default
  // one when none has it), False when it was not found.
  TNumeroArticle SiteDefautSalles(TSites& sites) const;
  bool SiteSalleLu(TSites& sites, std::int32_t serie, TNumeroArticle& site) const;
  // The rooms' default site and the sites' serials, kept while the sites
  // stay as they were: the default is a walk of every site and a serial a
  // search with a copy of the buffer, and every room of a read asks both.
  mutable TypeTableXi tableSitesLue_ = nullptr;
  mutable std::uint64_t versionSitesLue_ = 0;
  mutable TNumeroArticle siteDefautLu_;
  mutable TCarteIdentifiants carteSeriesSites_;

  // --- the commands (CommandesRessource.cpp)
  bool ExecuterCommandeRessource(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur);
  // The one sequence of the commands that change one field of one
  // resource, and of those that change it on a list.
  bool ModifierChampRessource(std::uint32_t code, TIdentifiant ressource, TLecteurParametres& lecteur);
  bool ModifierChampListe(std::uint32_t code, TLecteurParametres& lecteur);
  // A new resource and what it brings along, no right checked, nothing
  // answered; `partition` a partition's record number. Its record number;
  // `tente` whether the insert was tried (it fails on a taken key 1 or 6).
  TNumeroArticle Creer(std::uint8_t genre, std::string_view code, std::string_view nom, std::string_view prenom,
                       TNumeroArticle partition, bool propager, std::int32_t effectif, bool& tente);
  // The same with the partition's serial and the class it hangs from.
  TNumeroArticle CreerDansPartition(std::uint8_t genre, std::string_view code, std::string_view nom,
                                    std::string_view prenom, std::int32_t serie, TNumeroArticle classe,
                                    std::int32_t effectif, bool& tente);
  void AccompagnerCreation(TNumeroArticle nouvelle, TNumeroArticle classe);
  // The current record reloaded, changed under that code and rewritten;
  // `apres` runs on success, the code still pushed. Whether it was rewritten.
  bool ReecrireCourant(std::uint32_t code, const std::function<void(TArticleRessource&)>& changer,
                       const std::function<void()>& apres = {});
  // A room's number of rooms, when the room-group verdict allows it.
  bool ModifierNombreSalles(std::uint32_t code, std::int32_t nombre, bool client);
  // A row's value (memory bytes) on the current resource.
  bool AppliquerChamp(const TLigneChampRessource& ligne, std::uint32_t code, std::span<const std::uint8_t> valeur,
                      bool client);
  // The service fields of the teacher in the buffer from its status, after
  // the field of that row changed.
  void CalculerService(const TLigneChampRessource& ligne, TArticleRessource& a) const;
  bool ModifierStatut(TNumeroArticle statut, bool quotiteHebdo, bool client);
  bool ModifierProtection(std::uint32_t code, std::uint8_t protection, std::string_view proprietaire, bool liste,
                          bool client);
  bool ModifierIdentifiant(std::string_view identifiant, bool client);
  bool ModifierSite(TNumeroArticle site, bool client);
  // Whether the requester may change who may use the current room: its
  // owner or an administrator of the served profile (always, outside a
  // client's own change).
  bool MaitreDeLaSalle(bool client) const;
};

TModuleRessource& InstallerModuleRessource(TContextePlanning& contexte);
TModuleRessource* ModuleRessource();
