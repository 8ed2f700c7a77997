#pragma once
// The families: the named classifications of the subjects, teachers,
// classes and their parts, students, rooms, cursus and modules, one kind
// each. Within a kind names are unique, case ignored. The CFA needs the
// family "CFA": while the base's CFA activation is set it is made with the
// base (an old "CCCA" subjects' family is renamed to it) and never deleted.
// Deleting a family takes its relations and sub-families with it, each
// through its own table's command.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/values/ShortString.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/TablesBase.h"
#include "planning/tables/ModuleTable.h"

struct TArticleFamille {
  std::int32_t Identifiant;
  std::uint8_t Genre;  // 0 subjects ... 6 modules
  TShortString<13> Nom;
  std::uint8_t Reste[1];
};
static_assert(sizeof(TArticleFamille) == 20);

inline constexpr std::uint8_t kGenreTableFamille = GT_Familles;
// The file form: kind byte, then the name (length byte + 13).
inline constexpr std::int32_t kTailleFormeFamille = 15;

// The kinds of family.
enum : std::uint8_t {
  GF_Matieres = 0,
  GF_Professeurs = 1,
  GF_Classes = 2,
  GF_Eleves = 3,
  GF_Salles = 4,
  GF_Cursus = 5,
  GF_Modules = 6,
};

enum : std::uint32_t {
  CM_CREER_FAMILLES_PAR_DEFAUT = 0x800B0000,
  CM_CREER_FAMILLE = 0x800B0100,
  CM_MODIFIER_FAMILLE = 0x800B0200,
  CM_MODIFIER_NOM_FAMILLE = 0x800B0201,
  CM_SUPPRIMER_FAMILLE = 0x800B0300,
  CM_SUPPRIMER_TOUTES_FAMILLES = 0x800B0301,
  CM_SUPPRIMER_TABLEAU_FAMILLES = 0x800B0302,
};

// The kind an older base stored, on its low 7 bits, as the kinds are now.
std::uint8_t ConvertirGenreFamille(std::uint8_t genre);

const TDescriptionTable& DescriptionFamille();

class TModuleFamille : public TModuleTable {
 public:
  explicit TModuleFamille(TContextePlanning& contexte) : TModuleTable(DescriptionFamille(), contexte) {}

  const TArticleFamille& ArticleCourant() const { return *reinterpret_cast<const TArticleFamille*>(Table()); }
  bool AllerAFamille(TIdentifiant identifiant) { return AllerA(identifiant); }
  // The family of that kind and name (cut to 13 characters) made current;
  // when none, the previous record stays current.
  bool ChercherFamille(std::uint8_t genre, std::string_view nom);
  // A new family (its own command, answering the requester with its
  // identifier); False when the kind already has that name.
  bool CreerFamille(std::uint8_t genre, std::string_view nom);
  bool ModifierNomFamilleCourante(std::string_view nom) { return ModifierTexteCourant(0x0201, nom); }
  bool SupprimerFamilleCourante() { return SupprimerCourant(); }
  // Each listed family deleted (but the CFA's); those that were not there.
  std::vector<TIdentifiant> SupprimerFamilles(std::span<const TIdentifiant> identifiants);
  void EmpilerCurseurFamille() { EmpilerCurseur(); }
  void DepilerCurseurFamille() { DepilerCurseur(); }
  void CreerParDefautFamille() { CreerParDefaut(); }
  // The CFA activation is on and the current family is named "CFA".
  bool EstFamilleCFA() const;
  bool EstParDefaut() override { return EstFamilleCFA(); }
  // Every family by record number, the next taken before the action runs,
  // until the action answers True: that family then stays current, unless
  // `garderCurseur`, which puts the cursor back in every case.
  bool ParcourirFamilles(const std::function<bool()>& action, bool garderCurseur);

 protected:
  void CreerArticlesParDefaut() override;
  void AvantSuppression(TNumeroArticle numero) override;
  bool ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) override;
  bool DroitArticle(const TLigneCommande& ligne, const TypeDroitsFonctionnels& droits,
                    const std::uint8_t* article) const override;
  bool ApresDeserialisation(const std::uint8_t* formeFichier, std::uint8_t* article,
                            TypeGenreModif genre) const override;
  // Below 4.0.99 the kind goes out as the stored kind the base's reader
  // turns into it, so that the file read again at that version finds it.
  bool ApresSerialisation(const std::uint8_t* article, std::uint8_t* formeFichier,
                          TypeGenreModif genre) const override;
};

TModuleFamille& InstallerModuleFamille(TContextePlanning& contexte);
TModuleFamille* ModuleFamille();
