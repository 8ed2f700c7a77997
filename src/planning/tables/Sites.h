#pragma once
// The sites of an establishment, the travel times between them and the
// site settings of the base.
//
// A site has a name (unique, case ignored) and a colour. One site is the
// default site: it is created with every new base, keeps its name, is never
// deleted by a command and receives the rooms of a deleted site. It is known
// by a mark it carries in its record (a byte of the file form), never by its
// name: its name is a translated text, and a base opened in another language
// would otherwise lose it. A base written before the mark takes it back from
// the name when it is read.
//
// A travel record relates an ordered pair of sites by one value: minutes of
// travel (0 or more) or a forbidden travel (negative: see
// TUsedTrajetSiteInterdit). Each new site brings a record to and from every
// other site, so n sites created one by one hold n(n-1) of them; a deleted
// site takes its records along.
//
// Sites are named by record number in memory and by serial in files,
// messages and the records of other tables; commands name a site or a travel
// record by its identifier (its slot in the table file).
//
// The travel file names its sites by serial: its records are turned into
// record numbers once the sites are read, whichever of the two files the
// base reads first. A travel record read before the sites waits, holding
// the serials and marked, until the sites section is loaded; one whose sites
// are then unknown is dropped.
//
// Invariants, between any two calls:
//   1. Outside a base read, no travel record is marked waiting, and each
//      names two sites by record number.
//   2. The serial counters are at least the highest serial of their table.
//   3. At most one site carries the default mark.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/NumeroSerie.h"
#include "planning/base/PreferencesBase.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleSite {
  std::int32_t Identifiant;
  std::uint32_t Serie;
  TShortString<30> Nom;
  std::uint8_t ParDefaut;  // the mark of the default site: 1
  std::int32_t Couleur;
};
static_assert(sizeof(TArticleSite) == 44);

struct TArticleTrajetSite {
  std::int32_t Identifiant;
  std::uint32_t Serie;
  std::uint32_t Site1;  // record numbers; serials while waiting
  std::uint32_t Site2;
  std::int32_t Valeur;
  std::uint8_t EnAttente;
  std::uint8_t Reste[3];
};
static_assert(sizeof(TArticleTrajetSite) == 24);

inline constexpr std::uint8_t kGenreTableSites = GT_Sites;
inline constexpr std::uint8_t kGenreTableTrajetsSites = GT_TrajetsSites;
inline constexpr std::int32_t kTailleFormeSite = 40;
inline constexpr std::int32_t kTailleFormeTrajetSite = 16;
// The system colour of a button's face, which the default site takes.
inline constexpr std::int32_t kCouleurFaceBouton = std::int32_t(0xFF00000Fu);
inline constexpr const char* kCleNomSiteDefaut = "SupEtatNomSiteDefaut";

// Forbidden travels: the codes of spans counted in weeks.
inline constexpr std::int32_t kTrajetInterditSemaine = -2147483647;
inline constexpr std::int32_t kTrajetInterdit2Semaines = -2147483646;
inline constexpr std::int32_t kTrajetInterdit4Semaines = -2147483645;

enum : std::uint32_t {
  CM_CREER_SITES_PAR_DEFAUT = 0x80300000,
  CM_CREER_SITE = 0x80300100,
  CM_MODIFIER_NOM_SITE = 0x80300201,
  CM_MODIFIER_NOM_TABLEAU_SITES = 0x80300202,
  CM_MODIFIER_COULEUR_SITE = 0x80300203,
  CM_MODIFIER_COULEUR_TABLEAU_SITES = 0x80300204,
  CM_SUPPRIMER_SITE = 0x80300300,
  CM_SUPPRIMER_SITES_DU_TABLEAU = 0x80300301,
  CM_SUPPRIMER_TOUS_LES_SITES = 0x80300302,

  CM_CREER_TRAJETSSITE_PAR_DEFAUT = 0x80310000,
  CM_CREER_TRAJETSITE = 0x80310100,
  CM_MODIFIER_DUREETRAJET_TRAJETSITE = 0x80310201,
  CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE = 0x80310202,
  CM_SUPPRIMER_TRAJETSITE = 0x80310300,
  CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU = 0x80310301,
  CM_SUPPRIMER_TOUS_LES_TRAJETSSITE = 0x80310302,

  CM_MODIFIER_ACTIVATIONSITE = 0x80320201,
  CM_MODIFIER_ACTIVATIONPAUSESITE1 = 0x80320202,
  CM_MODIFIER_ACTIVATIONPAUSESITE2 = 0x80320203,
  CM_MODIFIER_ACTIVATIONPAUSESITE3 = 0x80320204,
  CM_MODIFIER_POSITIONPAUSESITE1 = 0x80320205,
  CM_MODIFIER_POSITIONPAUSESITE2 = 0x80320206,
  CM_MODIFIER_POSITIONPAUSESITE3 = 0x80320207,
  CM_MODIFIER_MAXCHANGEMENTSPROFSSITE = 0x80320208,
  CM_MODIFIER_MAXCHANGEMENTSELEVESSITE = 0x80320209,
};

// --- what the sites ask of the layers above

// The grid of the day, which the base parameters hold.
class IGrilleJourSites {
 public:
  virtual ~IGrilleJourSites() = default;
  virtual std::int32_t PlacesParJour() const = 0;
  virtual std::int32_t PlacesParHeure() const = 0;
};

// What the courses and resources tables do when a site goes, each through
// its own command, nested inside the deletion.
class IReferencesSites {
 public:
  virtual ~IReferencesSites() = default;
  // The courses whose site is `site` get `remplacement` (0: none) over weeks 1 to 52.
  virtual void ChangerSiteDesCours(TNumeroArticle site, TNumeroArticle remplacement,
                                   const TypeDomaineHebdomadaire& semaines) = 0;
  // The rooms whose site is `site` get `remplacement`.
  virtual void ChangerSiteDesRessources(TNumeroArticle site, TNumeroArticle remplacement) = 0;
};

// What the used sites of a course ask of the courses table, on its
// current record (its table positions kept).
class ICoursSites {
 public:
  struct TSalle {
    TNumeroArticle Salle, Relation, Site;  // Site 0: the room has none
    TypeDomaineHebdomadaire Semaines;        // of the room's relation to the course
  };
  virtual ~ICoursSites() = default;
  // 0 when the course names no site.
  virtual TNumeroArticle SiteCoursCourant() = 0;
  virtual TypeDomaineHebdomadaire DomaineCoursCourant() = 0;
  virtual TypeDomaineHebdomadaire DomainePotentielCoursCourant() = 0;
  // The rooms of the course whose relation weeks meet `semaines`.
  virtual std::vector<TSalle> SallesCoursCourant(const TypeDomaineHebdomadaire& semaines) = 0;
};

// What the settings commands ask of the base: its parameters file saved.
class IParametresBaseSites {
 public:
  virtual ~IParametresBaseSites() = default;
  virtual void EnregistrerParametres() = 0;
};

// --- the settings

// The 36 bytes kept in the preferences of the base, as they stand.
struct TypeParametresSites {
  std::array<std::uint8_t, 36> Octets{};

  std::uint8_t Mode() const { return Octets[0]; }
  bool PauseActive(int n) const { return Octets[std::size_t(4 + 8 * (n - 1))] != 0; }
  std::int32_t PositionPause(int n) const;
  std::int32_t MaxChangementsProfs() const;
  std::int32_t MaxChangementsEleves() const;
};

class TModuleSite;
class TModuleTrajetSite;
class TUsedSites;
class TUsedTrajetsSites;

// The one entry to the sites of the open base: the two tables, the settings
// and the lookups of the courses, the resources and the placement engine.
class TSites : public IProprietaireParametresSites {
 public:
  TSites(TContextePlanning& contexte, TModuleSite& sites, TModuleTrajetSite& trajets)
      : contexte_(contexte), sites_(sites), trajets_(trajets) {}
  // No longer the owner of the preference block's site settings.
  ~TSites() override;

  TModuleSite& ModuleSites() const { return sites_; }
  TModuleTrajetSite& ModuleTrajets() const { return trajets_; }
  TypeTableXi TableSites() const;
  TypeTableXi TableTrajets() const;

  // The whole-base routines, once for the two tables: sites first, travel
  // times first when freed or popped.
  void CreerTables();
  void LibererTables();
  void EmpilerCurseurs();
  void DepilerCurseurs();
  void EnregistrerSections(TNetBase& base);
  void CreerParDefaut();

  // --- settings, stored in the base's preference block as they stand
  const TypeParametresSites& Parametres() const { return parametres_; }
  void LireParametres(std::span<const std::uint8_t, 36> octets) override;
  std::array<std::uint8_t, 36> EcrireParametres() const override { return parametres_.Octets; }
  void InitialiserParametres() override;
  std::uint8_t ModeSites() const { return parametres_.Mode(); }
  bool SitesActifs() const { return ModeSites() != 0; }
  bool PausesActives() const { return ModeSites() == 2; }
  bool PauseActive(int n) const;
  std::int32_t PositionPause(int n) const;
  std::int32_t MaxChangementsSite(int genre) const;
  // The pauses the placement engine takes: in order, up to the first inactive one.
  std::vector<std::int32_t> PausesUtilisees() const;

  // Modules 0x30, 0x31 and 0x32; `module` is the code masked with 0x0FFF0000.
  bool ExecuterCommande(std::uint32_t module, std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                        const std::uint8_t* parametre);

  // --- lookups (the site table's position kept)
  // Holder: 0 a used-site set, 1 a course (no site), 2 a resource.
  TNumeroArticle SiteParDefaut(int detenteur) const;
  TNumeroSerie IdentSite(TNumeroArticle numero) const;
  bool NumeroSite(TNumeroSerie serie, TNumeroArticle& numero, int detenteur) const;
  String NomSite(TNumeroArticle numero) const;

  // A duration (0 or more) rather than a forbidden travel.
  static bool EstDuree(std::int32_t valeur) { return valeur >= 0; }
  // The travel records of the used sites of a set, filed by direction.
  void ChargerTrajets(TUsedTrajetsSites& trajets, const TUsedSites& utilises) const;
  // The used sites of the current course (see SitesUtilises.h); False when
  // two rooms on two sites share a week.
  bool CreerSitesUtilises(std::unique_ptr<TUsedSites>& ensemble, const TypeDomaineHebdomadaire& semaines,
                          bool domaineCours, bool utilisateurs);

  // Not owned; each null until the layer that gives it starts. Without a
  // grid of its own, the sites follow the grid of their context.
  IGrilleJourSites* Grille = nullptr;
  ICoursSites* Cours = nullptr;
  IParametresBaseSites* ParametresBase = nullptr;

 private:
  std::int32_t PlacesParJour() const;
  bool ExecuterCommandeParametres(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre);

  TContextePlanning& contexte_;
  TModuleSite& sites_;
  TModuleTrajetSite& trajets_;
  TypeParametresSites parametres_;
};

const TDescriptionTable& DescriptionSites();
const TDescriptionTable& DescriptionTrajetsSites();

class TModuleSite : public TModuleTable {
 public:
  explicit TModuleSite(TContextePlanning& contexte);
  ~TModuleSite() override;

  TSites& Sites() { return *sitesObjet_; }
  const TArticleSite& ArticleCourant() const { return *reinterpret_cast<const TArticleSite*>(Table()); }

  // The site of that record number made current; the previous one kept when absent.
  bool AllerANumero(TNumeroArticle numero);
  bool CreerSite(std::string_view nom, std::int32_t couleur);
  bool CreerSiteParDefaut();
  // Nested in a command or alone: the current site.
  bool SupprimerSiteCourant() { return SupprimerCourant(); }
  bool SiteExiste(TNumeroArticle numero) const;
  TNumeroSerie IdentifiantSite(TNumeroArticle numero) const;
  TNumeroArticle NumeroSiteDIdentifiant(TNumeroSerie serie) const;
  TNumeroArticle NumeroSiteParDefaut() const;
  // Every site in record-number order.
  std::vector<TNumeroArticle> NumerosSites() const;

  bool EstParDefaut() override;
  bool AllerAParDefaut() override;
  TNumeroArticle NumeroParDefaut() override { return NumeroSiteParDefaut(); }

  bool Executer(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre);
  // The site table's defaults after a base read, once the travel file is in too.
  bool SectionApresChargementSites();

  // Not owned; null until the courses and resources modules give it.
  IReferencesSites* References = nullptr;
  // The name a new default site takes: the translated text, in the
  // language of the day.
  std::function<String()> NomSiteDefaut;

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool DefautsSection() override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  bool ModifierListe(std::uint16_t operation, std::uint32_t code, std::span<const std::uint8_t> valeur,
                     std::span<const TNumeroArticle> numeros);
  bool SupprimerListeSites(std::span<const TNumeroArticle> numeros);
  bool SupprimerParIdentifiant(TIdentifiant identifiant);
  // A base written before the mark: the site of the translated name takes it.
  void MarquerSiteParDefautSelonNom();
  bool CreerSiteMarque(std::string_view nom, std::int32_t couleur, std::uint8_t marque);
  friend TSites& InstallerModulesSites(TContextePlanning& contexte);

  std::unique_ptr<TSites> sitesObjet_;
};

class TModuleTrajetSite : public TModuleTable {
 public:
  explicit TModuleTrajetSite(TContextePlanning& contexte, TModuleSite& sites);

  const TArticleTrajetSite& ArticleCourant() const { return *reinterpret_cast<const TArticleTrajetSite*>(Table()); }

  // Sites named by serial; False, nothing pushed, when either is unknown.
  bool CreerTrajet(TNumeroSerie premier, TNumeroSerie second, std::int32_t valeur);
  // The same, sites named by record number (nested in a site creation).
  bool CreerTrajetEntre(TNumeroArticle premier, TNumeroArticle second, std::int32_t valeur);
  // The records where the site is first, then those where it is second,
  // each made current in turn; the action may delete it.
  void ParcourirTrajetsDuSite(TNumeroArticle site, const std::function<void()>& action);
  // The record from `premier` to `second` made current.
  bool AllerAPaire(TNumeroArticle premier, TNumeroArticle second);

  bool Executer(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre);

  // Once the sites are read: the waiting records take their sites' record
  // numbers, or leave memory when a site is unknown.
  void ResoudreTrajetsEnAttente();
  // The two sections' loads within one base read, whatever their order.
  bool SitesCharges = false;
  bool TrajetsCharges = false;

 protected:
  bool DefautsSection() override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;

 private:
  bool ModifierListe(std::int32_t valeur, std::span<const TNumeroArticle> numeros);
  bool SupprimerListeTrajets(std::span<const TNumeroArticle> numeros);

  TModuleSite& sites_;
  // A creation by command: its sites are resolved at once.
  bool parCommande_ = false;
};

// Both modules made, their executor registered, the sites object the owner
// of the site settings of the preference block; their tables are made by
// the base's creation of tables (or TSites::CreerTables).
TSites& InstallerModulesSites(TContextePlanning& contexte);
void RetirerModulesSites(TContextePlanning& contexte);
// The sites object of the process's context, null when it is not installed.
TSites* InstanceSites();
