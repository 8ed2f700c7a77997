#pragma once
// The unavailabilities of the resources: each record marks a range of
// places of the weekly grid, in a set of weeks, as unavailable (the
// placement keeps out of it) or undesirable (it only weighs the place) for
// one resource. The file names the resource by its identifier; a record
// whose resource is unknown cannot be read. Bases older than 3.0.0 knew
// unavailable places only, in a shorter record without the kind.
//
// This module keeps the table, its section, the walk of a resource's
// records and their deletion with the resource. Deleting them by command
// needs the right to modify a resource of that genre; the deletion of the
// resource itself, whose right was checked, takes them without another.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "kernel/values/DomaineHebdomadaire.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleDisponibilite {
  std::int32_t Identifiant;
  std::uint8_t Genre;  // GI_Indesirable or GI_Indisponible
  std::uint8_t Reste[3];
  std::uint32_t Element;  // the resource's record number
  std::int32_t PremierePlace;
  std::int32_t DernierePlace;  // inclusive
  TypeDomaineHebdomadaire Semaines;
  std::uint8_t Fin;
};
static_assert(sizeof(TArticleDisponibilite) == 28);

// The kinds of unavailability.
enum : std::uint8_t { GI_Indesirable = 0, GI_Indisponible = 1 };

inline constexpr std::uint8_t kGenreTableDisponibiliteRessource = GT_IndisponibilitesRessources;
inline constexpr std::int32_t kTailleFormeDisponibilite = 24;
inline constexpr std::int32_t kTailleFormeDisponibiliteAncienne = 20;
// The selector of the unavailability commands that names the resources'
// table (its table kind); any other names the courses'.
inline constexpr std::uint8_t kSelecteurRessources = GT_IndisponibilitesRessources;

enum : std::uint32_t {
  CM_CREER_DISPONIBILITES_RESSOURCE_PAR_DEFAUT = 0x801d0000,
  CM_SUPPRIMER_INDISPONIBILITES_ELEMENT = 0x801f0301,
};

const TDescriptionTable& DescriptionDisponibiliteRessource();

class TModuleRessource;

class TModuleDisponibiliteRessource : public TModuleTable {
 public:
  using TAction = std::function<bool()>;

  explicit TModuleDisponibiliteRessource(TContextePlanning& contexte)
      : TModuleTable(DescriptionDisponibiliteRessource(), contexte) {}
  // The resources stop asking a module that is gone.
  ~TModuleDisponibiliteRessource() override;

  const TArticleDisponibilite& ArticleCourant() const {
    return *reinterpret_cast<const TArticleDisponibilite*>(Table());
  }
  bool AllerADisponibiliteRessource(TIdentifiant identifiant) { return AllerA(identifiant); }

  // The records of one kind of the current resource whose weeks meet the
  // set (every one with `toutesSemaines`), in key order, each made current
  // until the action answers True; that answer. The resource is made
  // current again after each call; both positions are restored.
  bool ParcourirIndisponibilitesRessource(std::uint8_t genre, const TypeDomaineHebdomadaire& semaines,
                                          bool toutesSemaines, const TAction& action);
  // The same for a resource given by record number, the resources' cursor
  // left alone.
  bool ParcourirIndisponibilitesElement(TNumeroArticle ressource, std::uint8_t genre,
                                        const TypeDomaineHebdomadaire& semaines, bool toutesSemaines,
                                        const TAction& action);
  // Every record of that resource, of both kinds, each notified as it
  // goes; False when the selector is not the resources' or the resource is
  // missing.
  bool SupprimerIndisponibilitesElement(TNumeroArticle element, std::uint8_t selecteur);

  // The executor of the unavailability core's commands (module 0x1f) of
  // the resources; False for a code or a selector it does not serve.
  bool ExecuterCommandeAutorisation(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                    const std::uint8_t* parametre);

 protected:
  void CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  TModuleRessource* Ressources() const;
};

TModuleDisponibiliteRessource& InstallerModuleDisponibiliteRessource(TContextePlanning& contexte);
// Both executors withdrawn, the module freed.
void RetirerModuleDisponibiliteRessource(TContextePlanning& contexte);
TModuleDisponibiliteRessource* ModuleDisponibiliteRessource();
