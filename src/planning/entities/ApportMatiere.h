#pragma once
// The subject contributions (".PAM", module 0x16): how much of a subject a
// cursus or a module receives, for one course typology or none. Within a
// cursus and its modules a subject and typology hold one contribution: a
// cursus's refuses one of its modules' and the reverse. A contribution's
// periods (the contribution periods) go with it.
//
// Bases older than 2.0.65 held the contributions of classes (112-byte
// records), bases older than 4.0.99 no typology (16 bytes); both take the
// typology "Cours". The contributions of classes are turned into those of
// modules once such a base is read. A current record naming a class, or a
// record naming what the base lacks, is not read, and the reading says why.
//
// Every change needs the right to modify cursus and modules.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

class TErreur;

struct TArticleApportMatiere {
  std::int32_t Numero;
  std::int32_t Valeur;
  std::uint32_t Matiere;  // record numbers
  std::uint8_t Genre;     // of the element: 0 cursus, 1 class (older bases), 2 module
  std::uint8_t Reserve[3];
  std::uint32_t Element;
  std::uint32_t Typologie;  // 0: none
};
static_assert(sizeof(TArticleApportMatiere) == 24);

inline constexpr std::uint8_t kGenreTableApportMatiere = GT_ApportsMatieres;
inline constexpr std::int32_t kTailleFormeApportMatiere = 20;
inline constexpr std::int32_t kTailleFormeApportMatiere4099 = 16;
inline constexpr std::int32_t kTailleFormeApportMatiere2064 = 112;
inline constexpr std::uint8_t kGenreApportClasse = 1;

enum : std::uint32_t {
  CM_CREER_APPORTS_MATIERE_PAR_DEFAUT = 0x80160000,
  CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT = 0x80160100,
  CM_DUPLIQUER_APPORT_MATIERE = 0x80160102,
  CM_DUPLIQUER_APPORTS_MATIERES = 0x80160103,
  CM_MODIFIER_APPORT_MATIERE = 0x80160200,
  CM_SUPPRIMER_APPORT_MATIERE = 0x80160300,
  CM_SUPPRIMER_TOUS_APPORTS_MATIERE = 0x80160301,
  CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE = 0x80160302,
  CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE = 0x80160303,
  CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE = 0x80160304,
};

const TDescriptionTable& DescriptionApportMatiere();

class TModuleApportMatiere : public TModuleTable {
 public:
  explicit TModuleApportMatiere(TContextePlanning& contexte) : TModuleTable(DescriptionApportMatiere(), contexte) {}

  const TArticleApportMatiere& ArticleCourant() const {
    return *reinterpret_cast<const TArticleApportMatiere*>(Table());
  }
  // The table of an element's genre: 0 the cursus, 1 the resources, any
  // other the modules.
  TModuleTable* TableElement(std::uint8_t genre) const;

  // Some contribution of one of the cursus, or of one of their modules,
  // has that subject and typology (with a typology of 0 only the modules'
  // are looked at). No cursor moves.
  bool ConflitApportMatiere(TNumeroArticle matiere, TNumeroArticle typologie,
                            std::span<const TNumeroArticle> cursus) const;
  // The cursus of an element: itself, a module's, none for a class.
  std::vector<TNumeroArticle> CursusElement(std::uint8_t genre, TNumeroArticle element) const;
  // A value added to the contribution of (genre, element, subject,
  // typology), or a new one unless it conflicts; False with a value of 0
  // on an existing one. Answers the requester with the identifier.
  bool CreerApportMatiere(std::int32_t valeur, TNumeroArticle matiere, TNumeroArticle element,
                          TNumeroArticle typologie, std::uint8_t genre);
  // The current contribution copied onto another element of its genre.
  bool DupliquerApportMatiere(TNumeroArticle element);
  bool DupliquerApportsMatieres(std::uint8_t genre, TNumeroArticle source, TNumeroArticle cible);
  // The current contribution replaced by that record (memory form), but
  // its identifier; refused on a conflict of its new subject or typology.
  // A typology of another kind takes the periods along once rewritten.
  bool ModifierApportMatiereCourant(const TArticleApportMatiere& article);
  // The current one, with its periods.
  bool SupprimerApportMatiereCourant() { return SupprimerCourant(); }
  void SupprimerApportsMatiereDeMatiere(TNumeroArticle matiere);
  void SupprimerApportsMatiereElement(TNumeroArticle element, std::uint8_t genre);
  // The contribution of (genre, element, subject, typology) alone; its
  // periods stay.
  bool SupprimerApportMatiereElement(TNumeroArticle matiere, TNumeroArticle element, TNumeroArticle typologie,
                                     std::uint8_t genre);

  // The walks: the contributions selected, gathered first, each current
  // until the action answers True; that answer. The cursor is kept.
  bool ParcourirApportsMatiereElement(TNumeroArticle element, std::uint8_t genre, const std::function<bool()>& action);
  bool ParcourirApportsMatiereDeMatiere(TNumeroArticle matiere, const std::function<bool()>& action);
  bool ParcourirApportsMatiereDeTypologie(TNumeroArticle typologie, const std::function<bool()>& action);
  bool ADesApportsMatiere(TNumeroArticle typologie);

  // The errors of a record's file form in the open base's layout; null when it reads.
  TErreur* ErreursForme(const std::uint8_t* formeFichier) const;
  // The verifiers' checks of the current contribution; null when it passes.
  TErreur* ErreurMatiere() const;
  TErreur* ErreurType() const;
  TErreur* ErreurGenre() const;
  TErreur* ErreurElement() const;

  // Older bases: the contributions of classes turned into those of modules
  // named after the class's cursus (or the class), made as needed, and of
  // cursus into those of modules of the cursus's name; then each takes the
  // typology of a course of its subject given to a class of its cursus.
  void ConvertirApportsMatiere();

 protected:
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const override;
  std::unique_ptr<TNetXi> CreerSectionPropre(TNetBase& base) override;

 private:
  bool ParcourirListe(const std::vector<TNumeroArticle>& liste, const std::function<bool()>& action);
  void SupprimerListe(std::uint32_t code, const std::vector<TNumeroArticle>& liste);
  void AffecterTypologieApportModuleCourant();
  // While a command's record is read: of the current layout, whatever the base's.
  bool formeCommande_ = false;
};

TModuleApportMatiere& InstallerModuleApportMatiere(TContextePlanning& contexte);
void RetirerModuleApportMatiere(TContextePlanning& contexte);
TModuleApportMatiere* ModuleApportMatiere();
