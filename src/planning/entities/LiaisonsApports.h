#pragma once
// What the tables below ask of the subject contributions and their periods,
// answered once those tables are installed: the typologies (a typology a
// contribution names keeps a structure; a change of structure takes the
// periods along), the relations of cursus and modules (a conflict of
// contributions refuses a relation), the cursus and modules (their
// contributions go with them), the resources (a copy's periods, a cursus
// changed, a deletion) and the calendars (their periods detached).
//
// The typologies', cursus' and modules' interfaces already answer other
// questions: each answer forwards those to the one it takes the place of.
#include <string>

#include "planning/tables/Cursus.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/TypologieCours.h"

class TContextePlanning;

class TLiaisonsApports final {
 public:
  // The interfaces pointed at this object's answers (the ones they held kept
  // to forward to), the hooks set; and all given back.
  void Brancher(TContextePlanning& contexte);
  void Debrancher(TContextePlanning& contexte);

 private:
  class TTypologies final : public IReferencesTypologies {
   public:
    std::int32_t PlacesParHeure() override { return avant ? avant->PlacesParHeure() : 0; }
    std::string LibelleTypologieParDefaut() override {
      return avant ? avant->LibelleTypologieParDefaut() : std::string();
    }
    bool ADesApportsMatiere(TNumeroArticle typologie) override;
    void SupprimerRelationsApportsPeriodes(TNumeroArticle typologie) override;
    void RemplacerTypologieDesCours(TNumeroArticle typologie, TNumeroArticle remplacement) override {
      if (avant) avant->RemplacerTypologieDesCours(typologie, remplacement);
    }
    IReferencesTypologies* avant = nullptr;
  } typologies_;

  class TRelations final : public IReferencesRelationsCursusModule {
   public:
    // A contribution of the module has the subject and typology of one of
    // the cursus or of its other modules.
    bool ConflitApports(TNumeroArticle cursus, TNumeroArticle module) override;
    // The periods of the module's contributions.
    void SupprimerRelationsApportsPeriodes(TNumeroArticle module) override;
  } relations_;

  class TCursusModules final : public IReferencesCursusModules {
   public:
    bool CursusUtilise(TNumeroArticle cursus) override { return avant && avant->CursusUtilise(cursus); }
    void SupprimerApportsMatiere(std::uint8_t genreElement, TNumeroArticle element) override;
    void SupprimerRelationsFamille(std::uint8_t genreFamille, TNumeroArticle element) override {
      if (avant) avant->SupprimerRelationsFamille(genreFamille, element);
    }
    IReferencesCursusModules* avant = nullptr;
  } cursus_, modules_;
};

TLiaisonsApports& LiaisonsApports();
