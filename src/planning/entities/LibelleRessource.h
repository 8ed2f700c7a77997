#pragma once
// The labels of resources: a free text of up to 73 characters, at most one
// per resource, in two twin tables made from one description: the class
// labels (".LCL", module 0x17) for classes and partition parts, the room
// labels (".LSL", module 0x2c) for rooms. A table labels only the genres it
// is for. New resources of those genres get an empty label; a resource's
// deletion takes its label.
//
// A client's request needs the right to modify the labelled genre (classes,
// parts, rooms); what the resource commands run for their own needs is not
// checked again.
#include <cstdint>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleLibelleRessource {
  std::int32_t Numero;
  std::uint32_t Ressource;  // record number
  TShortString<73> Libelle;
};

inline constexpr std::uint8_t kGenreTableLibelleClasse = GT_LibellesClasses;
inline constexpr std::uint8_t kGenreTableLibelleSalle = GT_LibellesSalles;
inline constexpr std::int32_t kTailleFormeLibelleRessource = 80;

enum : std::uint32_t {
  CM_CREER_LIBELLES_CLASSE_PAR_DEFAUT = 0x80170000,
  CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE = 0x80170100,
  CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE = 0x80170300,
  CM_CREER_LIBELLES_SALLE_PAR_DEFAUT = 0x802c0000,
  CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE = 0x802c0100,
  CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE = 0x802c0300,
};

const TDescriptionTable& DescriptionLibelleClasse();
const TDescriptionTable& DescriptionLibelleSalle();

class TModuleLibelleRessource : public TModuleTable {
 public:
  // `salles`: the room labels; else the class labels.
  TModuleLibelleRessource(TContextePlanning& contexte, bool salles);

  const TArticleLibelleRessource& ArticleCourant() const {
    return *reinterpret_cast<const TArticleLibelleRessource*>(Table());
  }
  // Whether a resource of that genre takes a label of this table.
  bool GenreLibelle(std::uint8_t genre) const;
  // The label written, cut to 73 characters: inserted, or the one the
  // resource has rewritten. False when the resource is not there or not of
  // this table's genres.
  bool AffecterLibelle(TNumeroArticle ressource, std::string_view libelle);
  // Whether a label was deleted.
  bool SupprimerLibelle(TNumeroArticle ressource);
  // The label's record of the resource, made current; the cursor stays when
  // there is none.
  bool ChercherLibelle(TNumeroArticle ressource);
  // Every resource of this table's genres without a label gets an empty
  // one, the default resources excepted.
  void CompleterLibelles();

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;

 private:
  // A client's own request on a resource of that genre: its right.
  bool DroitGenre(std::uint8_t genre) const;
  bool salles_;
};

TModuleLibelleRessource& InstallerModuleLibelleRessource(TContextePlanning& contexte, bool salles);
void RetirerModuleLibelleRessource(TContextePlanning& contexte, bool salles);
TModuleLibelleRessource* ModuleLibelleClasse();
TModuleLibelleRessource* ModuleLibelleSalle();
