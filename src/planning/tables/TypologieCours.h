#pragma once
// The course typologies: the kind a course is of (course, tutorial or
// practical work, option), with a colour and the duration a new course of
// that kind gets. Names are unique, case ignored. Five typologies always
// exist ("Aucun", "Cours", "TD", "TP", "Option"): they cannot be renamed or
// deleted, since courses fall back on them. The courses refer to a
// typology by its record number; deleting one first moves its courses to
// "Cours", through the courses' own command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleTypologieCours {
  std::int32_t Identifiant;
  std::uint32_t Couleur;
  TShortString<13> Nom;
  std::uint8_t Vide[2];
  std::int32_t Duree;  // in places
  std::uint8_t Structure;
  std::uint8_t Reste[3];
};
static_assert(sizeof(TArticleTypologieCours) == 32);

inline constexpr std::uint8_t kGenreTableTypologieCours = GT_TypologiesCours;
// The file form of the current bases.
inline constexpr std::int32_t kTailleFormeTypologieCours = 28;
// The colour of button faces, until one is chosen.
inline constexpr std::uint32_t kCouleurTypologieParDefaut = 0xFF00000F;

enum : std::uint8_t {
  ST_Aucune = 0,
  ST_Cours = 1,
  ST_TDTP = 2,
  ST_Option = 3,
};

enum : std::uint32_t {
  CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT = 0x800D0000,
  CM_CREER_TYPOLOGIE_COURS = 0x800D0100,
  CM_MODIFIER_TYPOLOGIE_COURS = 0x800D0200,
  CM_MODIFIER_NOM_TYPOLOGIE_COURS = 0x800D0201,
  CM_MODIFIER_DUREE_TYPOLOGIE_COURS = 0x800D0202,
  CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS = 0x800D0203,
  CM_SUPPRIMER_TYPOLOGIE_COURS = 0x800D0300,
  CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS = 0x800D0301,
};

// What the typologies ask of the layers above: the base's places per hour,
// the translated label of the default typology, and the courses and subject
// contributions that refer to a typology, changed through their own
// commands nested inside the typology's.
class IReferencesTypologies {
 public:
  virtual ~IReferencesTypologies() = default;
  virtual std::int32_t PlacesParHeure() = 0;
  virtual std::string LibelleTypologieParDefaut() = 0;
  virtual bool ADesApportsMatiere(TNumeroArticle typologie) = 0;
  // The contribution-period relations of every subject contribution of it.
  virtual void SupprimerRelationsApportsPeriodes(TNumeroArticle typologie) = 0;
  // Every course of that typology gets the other, for every week.
  virtual void RemplacerTypologieDesCours(TNumeroArticle typologie, TNumeroArticle remplacement) = 0;
};

const TDescriptionTable& DescriptionTypologieCours();

class TModuleTypologieCours : public TModuleTable {
 public:
  explicit TModuleTypologieCours(TContextePlanning& contexte) : TModuleTable(DescriptionTypologieCours(), contexte) {}

  // Not owned; null until the layers above give it: no places per hour (0),
  // no label refused, no course nor contribution to follow.
  IReferencesTypologies* References = nullptr;

  const TArticleTypologieCours& ArticleCourant() const {
    return *reinterpret_cast<const TArticleTypologieCours*>(Table());
  }
  // The buffer cleared with the values of a new typology.
  void ViderArticleTypologieCours();
  bool CreerTypologieCours(std::string_view nom, std::uint8_t structure);
  bool ModifierStructureTypologieCoursCourante(std::uint8_t structure);
  bool ModifierNomTypologieCoursCourante(std::string_view nom) { return ModifierTexteCourant(0x0201, nom); }

  bool EstParDefaut() override;
  // "Cours".
  bool AllerAParDefaut() override;
  // "Aucun", which a new course gets; 0 when absent.
  TNumeroArticle NumeroParDefaut() override;
  bool AllerATypologieAucun();
  std::int32_t DureeTypologieAucun();
  // 1 when absent.
  std::uint8_t GenreTypologie(TNumeroArticle numero);
  bool EstTypologieAucun(TNumeroArticle numero);

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif) const override;

 private:
  std::int32_t PlacesParHeure() const { return References ? References->PlacesParHeure() : 0; }
  // The record of that name made current; the previous one is not restored.
  bool AllerANom(std::string_view nom);
  TNumeroArticle NumeroDuNom(std::string_view nom);
};

TModuleTypologieCours& InstallerModuleTypologieCours(TContextePlanning& contexte);
TModuleTypologieCours* ModuleTypologieCours();
