#pragma once
// The family relations: which element sits in which sub-family of a family.
// The family's kind says which table the element belongs to (subjects,
// resources, students, cursus, modules); an element has at most one
// relation in a family. The file names the element, the family and the
// sub-family by their identifiers.
//
// A requester changes the relations of an element only with the right to
// modify that element (a subject, teacher, class, part, student, room,
// cursus or module); the deletions that other tables' own deletions cascade
// into are theirs to check.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/ModuleTable.h"
#include "planning/tables/SousFamille.h"

struct TArticleRelationFamille {
  std::int32_t Identifiant;
  std::uint32_t Element;  // record number in the table of the family's kind; 0 for none
  std::uint32_t Famille;
  std::uint32_t SousFamille;
};
static_assert(sizeof(TArticleRelationFamille) == 16);

inline constexpr std::uint8_t kGenreTableRelationFamille = GT_RelationsFamille;
inline constexpr std::int32_t kTailleFormeRelationFamille = 12;

enum : std::uint32_t {
  CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT = 0x80130000,
  CM_CREER_RELATION_FAMILLE = 0x80130100,
  CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES = 0x80130101,
  CM_SUPPRIMER_RELATION_FAMILLE = 0x80130300,
  CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE = 0x80130301,
  CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE = 0x80130302,
  CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU = 0x80130303,
};

// The table kind of the elements of a family kind.
std::uint8_t GenreTableElementFamille(std::uint8_t genreFamille);

const TDescriptionTable& DescriptionRelationFamille();

class TModuleRelationFamille : public TModuleTable {
 public:
  explicit TModuleRelationFamille(TContextePlanning& contexte)
      : TModuleTable(DescriptionRelationFamille(), contexte) {}
  // The students and the resources stop asking a module that is gone.
  ~TModuleRelationFamille() override;

  const TArticleRelationFamille& ArticleCourant() const {
    return *reinterpret_cast<const TArticleRelationFamille*>(Table());
  }

  // The element (a record number) put into the sub-family, under the
  // sub-family's family; False when the family already has a relation for
  // it (nothing pushed) or the insert was refused.
  bool CreerRelationFamille(TNumeroArticle sousFamille, TNumeroArticle element);
  // Each listed element of that kind that exists put into the n-th
  // sub-family of the family; the answer [1][count 0].
  bool CreerRelationsFamilleDuTableau(std::span<const TNumeroArticle> elements, TNumeroArticle famille,
                                      std::uint32_t rang, std::uint8_t genre);
  bool SupprimerRelationFamilleCourante();
  // Every relation of the element in families of that kind, under its code.
  void SupprimerRelationsFamilleElement(TNumeroArticle element, std::uint8_t genre);
  bool SupprimerRelationsFamilleTableau(std::span<const TNumeroArticle> relations);
  bool SupprimerToutesRelationsFamille();
  // Whether that relation existed; the cursor is kept.
  bool SupprimerRelationFamilleNumero(TNumeroArticle relation);
  void SupprimerRelationsFamilleListe(std::span<const TNumeroArticle> relations);
  // Every relation of that family and sub-family, each through its deletion.
  void SupprimerRelationsSousFamille(TNumeroArticle famille, TNumeroArticle sousFamille);

  // Walks: each relation made current until the action answers True; that
  // answer; the cursor kept.
  bool ParcourirRelationsFamille(const std::function<bool()>& action) { return Parcourir(action); }
  bool ParcourirRelationsFamilleCourante(TNumeroArticle famille, const std::function<bool()>& action);
  bool ParcourirRelationsSousFamille(TNumeroArticle famille, TNumeroArticle sousFamille,
                                     const std::function<bool()>& action);
  // The relations of the element whose family exists and has that kind.
  bool ParcourirRelationsFamilleElement(std::uint8_t genre, TNumeroArticle element,
                                        const std::function<bool()>& action);
  // The record numbers of the relations whose family exists and has that kind.
  std::vector<TNumeroArticle> RelationsFamilleDuGenre(std::uint8_t genre);

  // After a base older than 6.0.6 was read: each part of a class gets the
  // class's relations in families of classes, unless the part already has
  // one in that family. The copies have no identifier yet: the next write
  // of the table gives each its own slot.
  void PropagerRelationsFamilleClasses();
  // The steps after a base was read: the relations without element go
  // (those of the subjects of bases older than 2.0.19), then the
  // propagation for the bases that need it.
  void ApresLecture();

  // The family kind of a family (record number); 0xFF when there is none.
  std::uint8_t GenreFamille(TNumeroArticle famille) const;
  // The sub-families' view of the families and of these relations: the
  // sub-families module's answers when nothing gave it others.
  IReferencesSousFamilles& ReferencesSousFamilles() { return referencesSousFamilles_; }

  // The cursus' and the modules' view of what refers to them: their family
  // relations go with them, a cursus that a class has stays; no subject
  // contribution is kept at this layer. Given to them when nothing else
  // gave them one.
  IReferencesCursusModules& ReferencesCursusModules() { return referencesCursusModules_; }

  // The parts of a class; null: the resources related to it (other classes
  // left out) that are parts, when the relations between resources are
  // installed, else none.
  std::function<std::vector<TNumeroArticle>(TNumeroArticle classe)> PartiesDeClasse;

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;

 private:
  TArticleRelationFamille& Article() { return *reinterpret_cast<TArticleRelationFamille*>(Table()); }
  TModuleTable* ModuleDuGenre(std::uint8_t genreFamille) const;
  TModuleTable* ModuleDeTable(std::uint8_t genreTable) const;
  // Whether the requester may change the family relations of that element.
  bool DroitElement(std::uint8_t genreFamille, TNumeroArticle element) const;

  class TReferencesSousFamilles final : public IReferencesSousFamilles {
   public:
    explicit TReferencesSousFamilles(TModuleRelationFamille& relations) : relations_(relations) {}
    TNumeroArticle NumeroFamille(TIdentifiant identifiant) override;
    TIdentifiant IdentifiantFamille(TNumeroArticle famille) override;
    std::string NomFamille(TNumeroArticle famille) override;
    std::uint8_t GenreFamille(TNumeroArticle famille) override { return relations_.GenreFamille(famille); }
    TNumeroArticle FamilleCFA() override;
    bool ActivationCFA() override;
    void SupprimerRelationsFamille(TNumeroArticle famille, TNumeroArticle sousFamille) override {
      relations_.SupprimerRelationsSousFamille(famille, sousFamille);
    }

   private:
    TModuleRelationFamille& relations_;
  } referencesSousFamilles_{*this};

  class TReferencesCursusModules final : public IReferencesCursusModules {
   public:
    explicit TReferencesCursusModules(TModuleRelationFamille& relations) : relations_(relations) {}
    bool CursusUtilise(TNumeroArticle cursus) override;
    void SupprimerApportsMatiere(std::uint8_t, TNumeroArticle) override {}
    void SupprimerRelationsFamille(std::uint8_t genreFamille, TNumeroArticle element) override {
      relations_.SupprimerRelationsFamilleElement(element, genreFamille);
    }

   private:
    TModuleRelationFamille& relations_;
  } referencesCursusModules_{*this};
};

TModuleRelationFamille& InstallerModuleRelationFamille(TContextePlanning& contexte);
TModuleRelationFamille* ModuleRelationFamille();
