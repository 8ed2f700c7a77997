#pragma once
// The students: their civil and contact data, one command per field. Their
// memberships of classes and parts, and their families, are other tables',
// which a student's deletion empties first through their own commands.
//
// A student's coded value is kept as the bytes its file held and written
// back as they stand: it is never decoded, traced or shown, and no command
// sets it.
//
// Every change checks a right of the user the request runs for: creating,
// deleting or modifying students.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/ModuleTable.h"
#include "planning/tables/Pays.h"

struct TArticleEleve {
  std::int32_t Identifiant;
  std::uint32_t NumeroEleve;  // the student's serial, unique
  TShortString<80> IdentifiantConnexion;
  TShortString<25> Nom;
  TShortString<25> NomJeuneFille;
  TShortString<25> Prenom;
  TShortString<60> Adresse1;
  TShortString<60> Adresse2;
  TShortString<5> CodePostal;
  std::uint8_t Reserve1;
  std::uint32_t Ville;  // a place
  TShortString<20> Fixe;
  TShortString<20> Portable;
  TShortString<16> NumeroNational;
  std::uint8_t Reserve2;
  std::uint8_t Date[8];  // a date and time value
  std::uint32_t Lieu;    // place of birth
  std::uint32_t Pays;
  std::uint8_t Sexe;
  std::uint8_t Redoublant;
  TShortString<60> Cursus;
  std::uint8_t Reserve3;
  std::uint32_t Modalite;  // admission mode
  TShortString<60> Email;
  std::uint8_t OrdreB;
  std::uint8_t Publie;
  std::uint8_t OrdreA;
  // Opaque bytes, as the file held them.
  TShortString<16> ValeurCodee;
  TShortString<3> Proprietaire;
  std::uint8_t Reste[15];

  double DateNaissance() const;
};
static_assert(sizeof(TArticleEleve) == 544);

inline constexpr std::uint8_t kGenreTableEleve = GT_Eleves;
inline constexpr std::int32_t kTailleFormeEleve = 536;
// The family kind of the students.
inline constexpr std::uint8_t kGenreFamilleEleves = 3;

enum : std::uint32_t {
  CM_CREER_ELEVES_PAR_DEFAUT = 0x802a0000,
  CM_CREER_ELEVE = 0x802a0001,
  CM_MODIFIER_NOM_ELEVE = 0x802a0200,
  CM_MODIFIER_PRENOM_ELEVE = 0x802a0201,
  CM_MODIFIER_NUMERONATIONAL_ELEVE = 0x802a0202,
  CM_MODIFIER_DATE_ELEVE = 0x802a0203,
  CM_MODIFIER_LIEU_ELEVE = 0x802a0204,
  CM_MODIFIER_PAYS_ELEVE = 0x802a0205,
  CM_MODIFIER_SEXE_ELEVE = 0x802a0206,
  CM_MODIFIER_REDOUBLANT_ELEVE = 0x802a0207,
  CM_MODIFIER_EMAIL_ELEVE = 0x802a0208,
  CM_MODIFIER_NOMJF_ELEVE = 0x802a0209,
  CM_MODIFIER_CURSUS_ELEVE = 0x802a020a,
  CM_MODIFIER_ADRESSE1_ELEVE = 0x802a020b,
  CM_MODIFIER_ADRESSE2_ELEVE = 0x802a020c,
  CM_MODIFIER_CODEPOSTAL_ELEVE = 0x802a020d,
  CM_MODIFIER_VILLE_ELEVE = 0x802a020e,
  CM_MODIFIER_FIXE_ELEVE = 0x802a020f,
  CM_MODIFIER_PORTABLE_ELEVE = 0x802a0210,
  CM_MODIFIER_PROPRIETAIRE_ELEVE = 0x802a0211,
  CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE = 0x802a0212,
  CM_MODIFIER_MODALITEADMISSION_ELEVE = 0x802a0213,
  CM_MODIFIER_IDENTIFIANT_ELEVE = 0x802a0214,
  CM_MODIFIER_SEXE_DU_TABLEAU_ELEVE = 0x802a0215,
  CM_SUPPRIMER_ELEVE = 0x802a0300,
  CM_SUPPRIMER_TOUS_LES_ELEVES = 0x802a0301,
  CM_SUPPRIMER_ELEVES_DU_TABLEAU = 0x802a0302,
  CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE = 0x802a0303,
  CM_MODIFIER_PUBLICATION_ELEVE = 0x802a0304,
  CM_MODIFIER_PUBLICATION_DU_TABLEAU_ELEVE = 0x802a0305,
};

// The keys of the students table.
enum : std::int32_t {
  CleEleveNumero = 1,
  CleEleveNomPrenomDate = 2,
  CleEleveOrdre = 3,
  CleEleveNumeroNational = 4,
  CleEleveSerie = 5,
  CleEleveConnexion = 6,
  CleEleveNomDate = 7,
  CleEleveNomPrenom = 8,
};

const TDescriptionTable& DescriptionEleve();

class TModuleEleve : public TModuleTable, public IReferencesLieu, public IReferencesModaliteAdmission {
 public:
  explicit TModuleEleve(TContextePlanning& contexte);
  ~TModuleEleve() override;

  const TArticleEleve& ArticleCourant() const { return *reinterpret_cast<const TArticleEleve*>(Table()); }

  // Name and first name cut to 25 characters; the new student current.
  bool CreerEleve(std::string_view nom, std::string_view prenom, double date);
  // The current student with every relation to a class or part (unlinked
  // by `mode`) and every family relation.
  bool SupprimerEleveCourant(std::uint8_t mode);
  bool SupprimerTousLesEleves(std::uint8_t mode);
  // A student's number from its record number, and back; 0 when absent.
  TIdentifiant NumeroEleve(TNumeroArticle numero) const { return Identifiant(numero); }
  TNumeroArticle RecordEleveDuNumero(TIdentifiant identifiant) { return Numero(identifiant); }
  // The student of that login current; False (cursor kept) when none.
  bool AllerAEleveParIdentifiant(std::string_view identifiant);
  // Every student in the order of a key, each made current, until the
  // action answers True; the next is taken first, so the action may delete
  // the current one. The cursor is kept.
  bool ParcourirEleves(std::int32_t cle, const std::function<bool()>& action);
  bool ParcourirElevesDuLieu(TNumeroArticle lieu, const std::function<bool()>& action);
  bool ParcourirElevesDuPays(TNumeroArticle pays, const std::function<bool()>& action);
  bool ParcourirElevesDeModalite(TNumeroArticle modalite, const std::function<bool()>& action);
  // The setter of a field by its command code on the current student
  // (a record number for a reference field).
  bool ModifierChampEleveCourant(std::uint32_t code, std::span<const std::uint8_t> valeur);

  // The deletions of the referenced records: their students get
  // `remplacement`, each through the setter's command.
  void RemplacerLieuDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) override;
  void RemplacerVilleDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) override;
  void RemplacerModaliteDesEleves(TNumeroArticle modalite, TNumeroArticle remplacement) override;
  void RemplacerPaysDesEleves(TNumeroArticle pays, TNumeroArticle remplacement);

  // The module's executor: the deletions that carry an unlink mode, then
  // the rows.
  bool ExecuterCommandeEleve(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                             const std::uint8_t* parametre);

  // What a deletion asks of the later tables (null: none installed): the
  // student's relations to classes and parts, unlinked by the mode, and its
  // family relations, each through their own commands.
  std::function<void(TNumeroArticle eleve, std::uint8_t mode)> SupprimerRelationsRessources;
  std::function<void(TNumeroArticle eleve)> SupprimerRelationsFamille;

  // What the countries module calls when a country goes, through the places
  // module when there is one.
  IReferencesPays& ReferencesPays() { return referencesPays_; }

 protected:
  bool Refuse(const TLigneCommande& ligne) override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  void CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;

 private:
  TArticleEleve& Article() { return *reinterpret_cast<TArticleEleve*>(Table()); }
  bool ParcourirElevesDuChamp(std::size_t decalage, TNumeroArticle valeur, const std::function<bool()>& action);
  void RemplacerReference(std::size_t decalage, std::uint32_t code, TNumeroArticle ancien, TNumeroArticle nouveau);
  // The list setters: each listed student changed by `affecter` and
  // rewritten; the answer [1][count 0]; the result for the last one.
  bool ModifierListe(std::uint32_t code, std::span<const TNumeroArticle> numeros,
                     const std::function<void(TArticleEleve&)>& affecter);
  bool ModifierProprietaire(std::string_view proprietaire);
  bool ModifierIdentifiantConnexion(std::string_view identifiant);
  bool ModifierPublication(std::uint8_t publie);
  bool SupprimerEleves(std::span<const TNumeroArticle> numeros);

  std::uint8_t modeSuppression_ = 0;
  // A reference cleared for the deletion of the record it names.
  bool enCascade_ = false;
  // Its answer to the countries' deletion when no places module relays it.
  struct TReferencesPays final : IReferencesPays {
    explicit TReferencesPays(TModuleEleve& e) : eleves(e) {}
    void RemplacerPaysDesEleves(TNumeroArticle pays, TNumeroArticle remplacement) override {
      eleves.RemplacerPaysDesEleves(pays, remplacement);
    }
    void RemplacerPaysDesLieux(TNumeroArticle, TNumeroArticle) override {}
    TModuleEleve& eleves;
  } referencesPays_{*this};
};

// The module of the context, made and its executor registered; it answers
// the deletions of places, countries and admission modes from then on.
TModuleEleve& InstallerModuleEleve(TContextePlanning& contexte);
TModuleEleve* ModuleEleve();
