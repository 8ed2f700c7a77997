#pragma once
// The subject relations (".RLM", module 0x0f): pairs of related subjects,
// held both ways (a subject with itself once). The placement engine asks
// whether the subject of the course it places is related to another
// course's; a subject with a daily maximum is never related to itself
// there, since its own courses of a day are limited by that maximum.
//
// Bases older than 4.0.99 stored the subjects' record numbers: a record
// naming a subject that is gone is read as the relation of subject 0 with
// subject 0, which relates nothing. Newer bases store identifiers, and a
// record naming an unknown subject is not read.
//
// Changes need the right to modify subjects; deleting every relation an
// administrator of the served profile.
#include <cstdint>
#include <functional>
#include <vector>

#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleRelationMatieres {
  std::int32_t Numero;
  std::uint32_t MatiereA;  // record numbers
  std::uint32_t MatiereB;
};
static_assert(sizeof(TArticleRelationMatieres) == 12);

inline constexpr std::uint8_t kGenreTableRelationMatieres = GT_RelationsMatieres;
inline constexpr std::int32_t kTailleFormeRelationMatieres = 8;

enum : std::uint32_t {
  CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT = 0x800f0000,
  CM_CREER_RELATION_MATIERES = 0x800f0100,
  CM_SUPPRIMER_RELATION_MATIERES = 0x800f0300,
  CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES = 0x800f0301,
  CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE = 0x800f0302,
};

const TDescriptionTable& DescriptionRelationMatieres();

class TModuleRelationMatieres : public TModuleTable {
 public:
  explicit TModuleRelationMatieres(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationMatieres(), contexte) {}

  const TArticleRelationMatieres& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationMatieres*>(Table());
  }
  // (a, b) and (b, a), one record when a is b; True only when every
  // insertion tried succeeded (the second is tried whatever the first
  // did). Answers the requester with the identifier of the buffer.
  bool CreerRelationMatieres(TNumeroArticle a, TNumeroArticle b);
  // Whether (a, b) is held; a subject with itself only while it has no
  // daily maximum. No cursor moves.
  bool MatieresLiees(TNumeroArticle a, TNumeroArticle b) const;
  // Every relation that names the subject, either side.
  void SupprimerRelationsMatieresDeMatiere(TNumeroArticle matiere);
  // The relations naming the subject, gathered first (both keys), each
  // current until the action answers True; that answer. Cursor kept.
  bool ParcourirRelationsMatieresDeMatiere(TNumeroArticle matiere, const std::function<bool()>& action);

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;

 private:
  // The deletion of the current relation under its own code; False to the walks.
  bool SupprimerRelationCourante();
};

TModuleRelationMatieres& InstallerModuleRelationMatieres(TContextePlanning& contexte);
void RetirerModuleRelationMatieres(TContextePlanning& contexte);
TModuleRelationMatieres* ModuleRelationMatieres();
