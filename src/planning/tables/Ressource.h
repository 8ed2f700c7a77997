#pragma once
// The resources: teachers (genre 0), groups (1), classes (2), the parts of
// the named partitions of classes (3) and of their unnamed partition (4),
// and rooms (5). Key 1 sorts them by genre, then by partition (a part holds
// its partition's identifier, any other resource 0), then by name and code;
// the identifier is key 2. Every genre has a blank default resource (no
// code, no name, no partition), made with a new base; it is never deleted.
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
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRessource {
  std::int32_t Identifiant;
  std::uint8_t Genre;
  std::uint8_t Marque;            // cleared by the verification
  std::uint8_t LiensSelonEleves;  // a class: links between its parts follow the students
  std::uint8_t Verrou;            // lock mark
  std::int32_t Partition;         // a part: its partition's identifier; else 0
  TShortString<16> Code;
  TShortString<30> Nom;
  TShortString<60> NomLong;
  TShortString<3> Proprietaire;  // the lock owner's user code
  std::uint8_t Anomalies[5];
  std::uint8_t Reste[2];
  std::uint32_t Civilite;  // record numbers, 0 for none
  std::uint32_t Cursus;
  std::uint32_t Statut;
  std::uint32_t Site;
  std::int32_t Effectif;        // counted
  std::int32_t EffectifSaisi;   // entered
  std::int32_t NombreExemplaires;  // a room that may stand that many times in one course
};
static_assert(sizeof(TArticleRessource) == 160);

inline constexpr std::uint8_t kGenreTableRessource = GT_Ressources;
// The file form: the fields in record order, references by identifier,
// little-endian (see the layout in Ressource.cpp).
inline constexpr std::int32_t kTailleFormeRessource = 154;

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

enum : std::uint32_t {
  CM_CREER_RESSOURCES_PAR_DEFAUT = 0x80110000,
  CM_CREER_RESSOURCE = 0x80110100,
  CM_DUPLIQUER_RESSOURCE = 0x80110101,
  CM_MODIFIER_CIVILITE_RESSOURCE = 0x80110207,
  CM_MODIFIER_STATUT_RESSOURCE = 0x8011020E,
  CM_MODIFIER_SITE_RESSOURCE = 0x80110230,
  CM_SUPPRIMER_RESSOURCE = 0x80110300,
  CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS = 0x80110401,
};

const TDescriptionTable& DescriptionRessource();

class TModuleRessource : public TModuleTable {
 public:
  explicit TModuleRessource(TContextePlanning& contexte) : TModuleTable(DescriptionRessource(), contexte) {}

  const TArticleRessource& ArticleCourant() const { return *reinterpret_cast<const TArticleRessource*>(Table()); }
  TArticleRessource& Article() { return *reinterpret_cast<TArticleRessource*>(Table()); }

  // The resource of that identifier (by its key), or of that record number,
  // made current; when absent, the previous record stays current.
  bool AllerARessource(TIdentifiant identifiant) { return AllerA(identifiant); }
  bool AllerARessource(TNumeroArticle numero);
  bool Existe(TNumeroArticle numero) const;
  void EmpilerCurseurRessource() { EmpilerCurseur(); }
  void DepilerCurseurRessource() { DepilerCurseur(); }

  // 0xFF when there is no such resource; the cursor is kept.
  std::uint8_t GenreRessource(TNumeroArticle numero) const;
  bool EstRessourceParDefaut() { return EstParDefaut(); }
  bool EstParDefaut() override;
  // The blank default resource of that genre; 0 when none.
  TNumeroArticle RessourceParDefaut(std::uint8_t genre);
  // The head count of the current resource: a group's is always the one
  // counted from its members; a class's or a part's the one counted from
  // its students under the management by students, else the entered one;
  // a teacher's or a room's the entered one.
  std::int32_t EffectifRessource() const;

  // The first resource of that genre made current; False (the previous one
  // current) when the genre has none.
  bool ChercherPremiereRessourceDuGenre(std::uint8_t genre);
  // The resources of a genre, in key order, each made current until the
  // action answers True; that answer. The action may delete the current
  // one. The cursor is kept.
  bool ParcourirRessourcesDuGenre(std::uint8_t genre, const std::function<bool()>& action);
  // The parts of that genre whose partition has that identifier, in name
  // order, as the walk by genre does.
  bool ParcourirRessourcesDePartition(std::uint8_t genre, std::int32_t partition, const std::function<bool()>& action);
  // Every resource in key order until the action answers non-zero; that
  // answer. The cursor is kept.
  std::int32_t ParcourirRessources(const std::function<std::int32_t()>& action);

  // A new resource (nested in the caller's command, or under its own code);
  // its record number, 0 when refused. A new room gets the default site.
  TNumeroArticle CreerRessource(std::uint8_t genre, std::string_view code, std::string_view nom,
                                std::string_view nomLong);
  // The current part copied into the partition of that identifier; the new
  // record number, 0 when refused (not a part, the part's table missing).
  TNumeroArticle DupliquerRessourceCourante(std::int32_t partition);
  // The civility, the teacher status, the site of the current resource,
  // each its own command nested in the caller's: rewritten, told to the
  // clients. Refused (False) for a record its table does not have; 0 is none.
  bool ModifierCiviliteRessourceCourante(TNumeroArticle civilite);
  bool ModifierStatutRessourceCourante(TNumeroArticle statut);
  bool ModifierSiteRessourceCourante(TNumeroArticle site);
  // Every resource of that civility, every teacher of that status, every
  // resource of that site, in key-1 order, given `remplacement` through the
  // setters above. The cursor is kept.
  void RemplacerCivilite(TNumeroArticle civilite, TNumeroArticle remplacement);
  void RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement);
  void RemplacerSite(TNumeroArticle site, TNumeroArticle remplacement);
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

  // What the later tables plug in, each called inside the deletion of the
  // resource of that record number, the resource still current; each is
  // the owner table's own command and may move no cursor of this table.
  // Null until that table is installed.
  std::function<void(TNumeroArticle classe)> SupprimerPartitionsClasse;
  std::function<void(TNumeroArticle ressource)> SupprimerRelationsRessource;
  std::function<void(TNumeroArticle ressource)> SupprimerRelationsEleves;
  std::function<void(TNumeroArticle ressource)> SupprimerIndisponibilites;
  // With the family kind of the resource's genre (1 teacher, 2 class or
  // part, 4 room); not called for a group.
  std::function<void(std::uint8_t genreFamille, TNumeroArticle element)> SupprimerRelationsFamilleElement;
  // The number of students of the resource (the resource-student
  // relations of its genre); null: the counted head count stays.
  std::function<std::int32_t(std::uint8_t genre, TNumeroArticle ressource)> NombreElevesRessource;
  // What a class's links-by-students flag set or cleared asks of the links
  // between parts; null: nothing.
  std::function<void(TNumeroArticle classe, bool selonEleves)> ChangerLiensSelonEleves;

 protected:
  void CreerArticlesParDefaut() override;
  bool Refuse(const TLigneCommande& ligne) override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  // From the first resource of the genre (of that partition too, when
  // asked) in key 1 order while they stay in it.
  bool ParcourirDepuis(std::uint8_t genre, std::int32_t partition, bool touteLaPartition,
                       const std::function<bool()>& action);
  bool ModifierReferenceCourante(std::uint32_t code, std::uint8_t champ, TNumeroArticle numero);
  // Genre -1: every genre.
  void RemplacerReference(std::uint32_t TArticleRessource::*champ, TNumeroArticle ancien, TNumeroArticle remplacement,
                          int genre, bool (TModuleRessource::*modifier)(TNumeroArticle));
};

TModuleRessource& InstallerModuleRessource(TContextePlanning& contexte);
TModuleRessource* ModuleRessource();
