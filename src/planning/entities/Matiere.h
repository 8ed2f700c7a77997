#pragma once
// The subjects: what the establishment teaches, each with a code, a label, a
// full name, a colour, daily and weekly maxima and an owner. Courses name
// their subject by record number; so do the subject relations, the
// resource-subject relations and the subject contributions.
//
// The default subject has an empty code and an empty label: it sorts first,
// cannot be deleted and comes back after every load. Every other new subject
// is related with itself, but for the two labels that mark a subject still
// to be chosen and the room bookings.
//
// Invariants, between any two calls:
//   1. The web-identifier counter (the context's last number of the
//      subjects' kind) is at least the IdentifiantWeb of every subject.
//   2. Key 1 (label, code) and key 7 (IdentifiantWeb) are unique: a change
//      that would break either is refused and changes nothing.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleMatiere {
  std::int32_t Numero;
  TShortString<80> Identifiant;
  TShortString<16> Code;
  TShortString<30> Libelle;
  TShortString<65> NomComplet;
  std::uint8_t Reserve;
  std::int32_t CoefficientCCCA;
  // In places of the grid; 0: none.
  std::int32_t MaxHeuresJour;
  std::int32_t MaxHeuresHebdo;
  std::int32_t Couleur;
  std::int32_t ValeurTri;
  std::uint8_t Publication;
  std::uint8_t NonImprimable;
  // Memory only: the leading segments of keys 3 and 8.
  std::uint8_t IndicateurB;
  std::uint8_t IndicateurA;
  TShortString<3> Proprietaire;
  std::uint32_t IdentifiantWeb;
};
static_assert(offsetof(TArticleMatiere, CoefficientCCCA) == 200);
static_assert(sizeof(TArticleMatiere) == 232);

inline constexpr std::uint8_t kGenreTableMatiere = GT_Matieres;
inline constexpr std::int32_t kTailleFormeMatiere = 228;
// A new subject's colour: the face colour of buttons.
inline constexpr std::int32_t kCouleurMatiereParDefaut = std::int32_t(0xFF00000F);

enum : std::uint32_t {
  CM_CREER_MATIERES_PAR_DEFAUT = 0x800e0000,
  CM_CREER_MATIERE = 0x800e0100,
  CM_MODIFIER_MATIERE = 0x800e0200,
  CM_MODIFIER_IDENT_MATIERE = 0x800e0201,
  CM_MODIFIER_LIBELLE_MATIERE = 0x800e0202,
  CM_MODIFIER_NOM_COMPLET_MATIERE = 0x800e0203,
  CM_MODIFIER_MAXHEURESJOUR_MATIERE = 0x800e0204,
  CM_MODIFIER_MAXHEURESHEBDO_MATIERE = 0x800e0205,
  CM_MODIFIER_COULEUR_MATIERE = 0x800e0206,
  CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU = 0x800e0207,
  CM_MODIFIER_APPORT_INITIAL_MATIERE = 0x800e0208,
  CM_MODIFIER_NON_IMPRIMABLE_MATIERE = 0x800e0209,
  CM_MODIFIER_MHH_DU_TABLEAU_MATIERE = 0x800e020a,
  CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE = 0x800e020b,
  CM_MODIFIER_PROPRIETAIRE_MATIERE = 0x800e020c,
  CM_MODIFIER_COEFF_CCCA_MATIERE = 0x800e020d,
  CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE = 0x800e020e,
  CM_MODIFIER_IDENTIFIANT_MATIERE = 0x800e020f,
  CM_SUPPRIMER_MATIERE = 0x800e0300,
  CM_SUPPRIMER_TOUTES_MATIERES = 0x800e0301,
  CM_SUPPRIMER_TABLEAU_MATIERES = 0x800e0302,
  CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE = 0x800e0303,
  CM_MODIFIER_PUBLICATION_MATIERE = 0x800e0304,
  CM_MODIFIER_PUBLICATION_DU_TABLEAU_MATIERES = 0x800e0305,
};

// What a subject's life asks of the tables above it, each through their own
// commands nested in the subject's: a course deleted for all its weeks; the
// relation of two subjects created; the subject relations, contributions and
// resource-subject relations of a subject deleted.
class IReferencesMatieres {
 public:
  virtual ~IReferencesMatieres() = default;
  virtual void SupprimerCours(TNumeroArticle cours) = 0;
  virtual void CreerRelationMatieres(TNumeroArticle a, TNumeroArticle b) = 0;
  virtual void SupprimerRelationsMatieresDeMatiere(TNumeroArticle matiere) = 0;
  virtual void SupprimerApportsMatiereDeMatiere(TNumeroArticle matiere) = 0;
  virtual void SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle matiere) = 0;
};

const TDescriptionTable& DescriptionMatiere();

// The translated labels of the two subjects that get no relation with
// themselves (their French texts when the translation has none).
std::string LibelleMatiereAPreciser();
std::string LibelleReservationSalles();

class TModuleMatiere : public TModuleTable {
 public:
  explicit TModuleMatiere(TContextePlanning& contexte) : TModuleTable(DescriptionMatiere(), contexte) {}

  // Not owned; null until the layers above give it: nothing to follow.
  IReferencesMatieres* References = nullptr;

  const TArticleMatiere& ArticleCourant() const { return *reinterpret_cast<const TArticleMatiere*>(Table()); }
  // A new subject's values in the buffer.
  void InitialiserMatiere();

  // By Numero (key 4); the previous subject stays current when absent.
  bool AllerAMatiere(TIdentifiant numero) { return AllerA(numero); }
  // The subject whose external identifier is that text (cut to 80).
  bool ChercherMatiereParIdentifiant(std::string_view texte);
  bool MatiereCouranteVide() const;
  bool EstParDefaut() override { return Table() && XiNumeroCourant(Table()) != 0 && MatiereCouranteVide(); }
  bool AllerAParDefaut() override;
  TNumeroArticle NumeroParDefaut() override;
  // The Numero of a record number, and back; 0 when absent, cursor kept.
  std::int32_t NumeroMatiere(TNumeroArticle numero) const { return Identifiant(numero).Valeur; }
  TNumeroArticle ArticleMatiere(std::int32_t numero) { return Numero(TIdentifiant(numero)); }

  // Every subject but the first in label order, then every course of the
  // current subject (record-number order), each current for the action.
  bool ParcourirMatieres(const std::function<bool()>& action);
  bool ParcourirCoursMatiere(const std::function<bool()>& action);

  bool CreerMatiere(std::string_view code, std::string_view libelle);
  // The single setters, on the current subject: the operation's field from
  // its value bytes (as a command carries them).
  bool ModifierChampMatiereCourante(std::uint16_t operation, TLecteurParametres& valeur);
  bool ModifierMatiereCourante(std::span<const std::uint8_t> formeFichier);
  bool SupprimerMatiereCourante();
  bool SupprimerMatiere(TIdentifiant numero);
  // Those not deleted.
  std::vector<TNumeroArticle> SupprimerMatieres(std::span<const TNumeroArticle> numeros);
  void SupprimerToutesMatieres();

 protected:
  void CreerArticlesParDefaut() override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  void PreparerArticle(const TDispositionFichier& disposition, std::uint8_t* article,
                       TypeGenreModif genre) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;

 private:
  bool ModifierListe(std::uint32_t code, TLecteurParametres& lecteur, std::uint32_t valeur);
  std::uint32_t NouvelIdentifiantWeb() const;
  void ReleverIdentifiantWeb(std::uint32_t identifiant) const;
};

TModuleMatiere& InstallerModuleMatiere(TContextePlanning& contexte);
TModuleMatiere* ModuleMatiere();
