#pragma once
// The links between parts of classes (or between classes): two resources
// whose courses must not be placed at the same time because students may
// belong to both. A link is optional or mandatory. Every link is held
// twice, as (A, B) and (B, A) with the same flag, and every command keeps
// both records in step. The file names both resources by their identifiers;
// a link whose resource is unknown cannot be read.
//
// Changing a link needs the right to modify classes when a class is one of
// the two, the right to modify parts when a part is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleLienPartie {
  std::int32_t Identifiant;
  std::uint8_t Obligatoire;
  std::uint8_t Reste[3];
  std::uint32_t Premiere;  // record numbers
  std::uint32_t Seconde;
};
static_assert(sizeof(TArticleLienPartie) == 16);

inline constexpr std::uint8_t kGenreTableLiensPartie = GT_LiensParties;
inline constexpr std::int32_t kTailleFormeLienPartie = 12;

enum : std::uint32_t {
  CM_CREER_LIENS_PARTIE_PAR_DEFAUT = 0x802f0000,
  CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES = 0x802f0101,
  CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU = 0x802f0102,
  CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE = 0x802f0203,
  CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES = 0x802f0302,
  CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE = 0x802f0303,
  CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU = 0x802f0304,
  CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES = 0x802f0400,
  CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS = 0x802f0401,
};

// Why two resources can or cannot be linked.
enum : std::int32_t {
  EL_Possible = 0,
  EL_GenreExclu = 1,    // a teacher, a group or a room
  EL_MemeClasse = 2,    // a class and its own part, or both in one group
  EL_CoursSimultanes = 3,
  EL_Inexistant = 4,    // missing, or the same resource
};

const TDescriptionTable& DescriptionLiensPartie();

class TModuleRessource;
class TModuleRelationRessource;

class TModuleLiensPartie : public TModuleTable {
 public:
  using TAction = std::function<bool()>;

  explicit TModuleLiensPartie(TContextePlanning& contexte) : TModuleTable(DescriptionLiensPartie(), contexte) {}

  const TArticleLienPartie& ArticleCourant() const { return *reinterpret_cast<const TArticleLienPartie*>(Table()); }

  // --- lookups; each keeps the positions it moves unless it says so
  // The record (A, B) made current; with the flag, only between classes and
  // parts.
  bool AllerALienPartie(TNumeroArticle a, TNumeroArticle b, bool classesEtParties);
  bool TrouverLien(TNumeroArticle a, TNumeroArticle b, std::uint8_t& obligatoire);
  bool ExisteLien(TNumeroArticle a, TNumeroArticle b);
  // The resources linked to the current resource (or to a given one), each
  // made current until the action answers True; the same-class flag keeps
  // only those of the same class, the other-classes flag only the others.
  bool ParcourirLiens(const TAction& action, bool memeClasse, bool autresClasses);
  bool ParcourirLiensRessource(TNumeroArticle ressource, const TAction& action, bool memeClasse, bool autresClasses);
  // The resources linked to that one, in key order; the cursor is kept.
  std::vector<TNumeroArticle> Liees(TNumeroArticle ressource);

  // --- linking tests
  // No course of p at the same time as q: a placed course of p whose places
  // meet those of a placed course of q in a common week, or an unplaced
  // course of p that q (not a group) also has in a common week, is a clash.
  bool SansCoursSimultanes(TNumeroArticle p, TNumeroArticle q);
  std::int32_t EtatLien(TNumeroArticle p, TNumeroArticle q);
  // On the current resource: False when it is q; True when a group holds
  // both, or when they have courses at the same time.
  bool RessourcesIncompatibles(TNumeroArticle q);
  // Whether p (its class, for a part) is free wherever q has a placed
  // course: no unavailable place of p meets the course's places in one of
  // its weeks. Undesirable places do not count.
  bool DisponiblePourCoursDe(TNumeroArticle p, TNumeroArticle q);

  // --- changes
  bool CreerLienPartie(TNumeroArticle a, TNumeroArticle b, bool obligatoire);
  // Answers the requester with the last creation's result and the count.
  bool CreerLiensPartieAvecListe(TNumeroArticle a, const std::vector<TNumeroArticle>& liste, std::int32_t& nombre);
  bool ModifierObligatoireLien(TNumeroArticle a, TNumeroArticle b, bool obligatoire);
  bool SupprimerLienPartie(TNumeroArticle a, TNumeroArticle b, bool force);
  bool SupprimerLiensPartiesDeRessource(TNumeroArticle ressource, bool force);
  bool SupprimerLiensPartieAvecListe(TNumeroArticle a, const std::vector<TNumeroArticle>& liste, bool force);
  // Optional links between parts that share a student become mandatory, in
  // the classes whose links follow their students.
  void ChangerLiensFacultatifsEnObligatoires();
  void ChangerLiensObligatoiresEnFacultatifs();
  // What the base parameters and the classes' flag ask: the management by
  // students gone, every link between resources of different classes
  // deleted, forced; a class's links following its students again, its
  // shared-student links made mandatory; no longer, its links optional.
  void SupprimerLiensEntreClasses();
  void ChangerLiensSelonElevesClasse(TNumeroArticle classe, bool selonEleves);

  // What the students give: whether two resources share a student. Null
  // until the resource-student relations are installed: none shared.
  std::function<bool(TNumeroArticle a, TNumeroArticle b)> ElevesCommuns;

 protected:
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  TModuleRessource* Ressources() const;
  TModuleRelationRessource* Relations() const;
  // The right a change between these two needs.
  bool Autorise(TNumeroArticle a, TNumeroArticle b) const;
  TNumeroArticle Rattachement(TNumeroArticle ressource) const;
  // Both records inserted; the second's result.
  bool Inserer(TNumeroArticle a, TNumeroArticle b, bool obligatoire);
  std::vector<TNumeroArticle> Lister(const std::vector<TIdentifiant>& identifiants) const;
  // Whether one group holds both.
  bool DansUnMemeGroupe(TNumeroArticle p, TNumeroArticle q);
  // Every link once, as (A, B) with A before B, that the filter keeps.
  std::vector<std::pair<TNumeroArticle, TNumeroArticle>> Paires(
      const std::function<bool(const TArticleLienPartie&)>& filtre);
};

TModuleLiensPartie& InstallerModuleLiensPartie(TContextePlanning& contexte);
TModuleLiensPartie* ModuleLiensPartie();
