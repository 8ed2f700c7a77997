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
class TModuleRelationRessourceEleve;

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
  // In every class whose links follow its students (not the default one,
  // with a student at least): the optional links between two of its parts
  // that share a student become mandatory, and, with the links to other
  // classes, those between it and a class linked to it; then, with those
  // links, every link between resources of two classes whose resources
  // share a student.
  void ChangerLiensFacultatifsEnObligatoires();
  void ChangerLiensObligatoiresEnFacultatifs();
  // What the base parameters and the classes' flag ask: the management by
  // students gone, every link between resources of different classes
  // deleted, forced; a class's links following its students again, the
  // class passed through the first step above; no longer, the links
  // between two of its resources optional.
  void SupprimerLiensEntreClasses();
  void ChangerLiensSelonElevesClasse(TNumeroArticle classe, bool selonEleves);
  // The first step above for one class (nothing for the default class, one
  // without students or one whose links do not follow them).
  void RendreObligatoiresLiensClasse(TNumeroArticle classe);
  // The parts of a class, named then unnamed, in key order.
  std::vector<TNumeroArticle> PartiesDeClasse(TNumeroArticle classe);

  // What a base older than 4.0.99 held as relations between two parts:
  // each becomes a link both ways whose flag is the relation's kind, and
  // goes.
  void ConvertirRelationsEntreParties();

  // --- record filters and actions for the walks over the links
  // Both resources of the link belong to that class.
  bool LienDansClasse(const TArticleLienPartie& lien, TNumeroArticle classe) const;
  // Its two resources belong to different classes.
  bool LienEntreClasses(const TArticleLienPartie& lien) const;
  // On the current link, both records.
  bool ModifierObligatoireLienCourant(bool obligatoire);
  bool SupprimerLienCourant();
  // Every link once, as its record (A, B) with A before B, that the filter
  // keeps; each made current for the action, which may change or delete
  // it. Collected first.
  void ParcourirLiensFiltres(const std::function<bool(const TArticleLienPartie&)>& filtre,
                             const std::function<void()>& action);

  // What the students give: their lists for two resources (each in its
  // own genre), True when they share one. Filled from the resource-student
  // relations, found when it is asked (none installed: no student).
  std::function<bool(TNumeroArticle a, TNumeroArticle b, std::vector<TNumeroArticle>& elevesA,
                     std::vector<TNumeroArticle>& elevesB)>
      ElevesCommuns;
  // Whether the two resources share a student other than that one.
  bool PartagentAutreEleve(TNumeroArticle a, TNumeroArticle b, TNumeroArticle eleve);

 protected:
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;

 private:
  TModuleRessource* Ressources() const;
  TModuleRelationRessource* Relations() const;
  // The right a change between these two needs.
  bool Autorise(TNumeroArticle a, TNumeroArticle b) const;
  TNumeroArticle Rattachement(TNumeroArticle ressource) const;
  TModuleRelationRessourceEleve* RelationsEleves() const;
  // Both records inserted; the second's result.
  bool Inserer(TNumeroArticle a, TNumeroArticle b, bool obligatoire);
  std::vector<TNumeroArticle> Lister(const std::vector<TIdentifiant>& identifiants) const;
  // Whether one group holds both.
  bool DansUnMemeGroupe(TNumeroArticle p, TNumeroArticle q);
  // Every link once, as (A, B) with A before B, that the filter keeps.
  std::vector<std::pair<TNumeroArticle, TNumeroArticle>> Paires(
      const std::function<bool(const TArticleLienPartie&)>& filtre);
  // Whether the two share a student (ElevesCommuns, the lists dropped).
  bool Partagent(TNumeroArticle a, TNumeroArticle b);
  std::int32_t NombreEleves(TNumeroArticle classe);
  // The optional link made mandatory when the two share a student.
  void RendreObligatoireSiPartage(TNumeroArticle a, TNumeroArticle b);
};

TModuleLiensPartie& InstallerModuleLiensPartie(TContextePlanning& contexte);
TModuleLiensPartie* ModuleLiensPartie();
