/*
 * Keeps the named groupings of courses and detaches their courses before a grouping is deleted.
 * The link lives in the course record, so finding a grouping's members means walking the courses'
 * table. Commands position the module on the grouping named by its identifier, then call the
 * routine that works on the current one; saved positions are put back on the way out. Renaming
 * writes to memory first and then to the file, and undoes the first if the second fails.
 */
#include "planning/entities/RegroupementCours.h"

#include <charconv>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/bases/NetTableXi.h"
#include "kernel/parameters/Resultat.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"

namespace {

using A = TArticleRegroupementCours;

enum : std::uint8_t { ChampNom };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "RegroupementCours";
  d.Module = MC_RegroupementCours;
  d.Genre = kGenreTableRegroupementCours;
  d.Extension = ".RGC";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.CleParcours = 0;
  d.Champs = {{offsetof(A, Nom), TGenreChamp::ChaineCourte, 8}};
  d.Cles = {
      {1, true, {{offsetof(A, Nom), sizeof(TShortString<8>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Numero), 4, &ComparerEntiers}}},
  };
  // The form holds the name alone: a length byte and 8 characters make its 9 bytes. Creation by
  // command is described below as a field creation, which is why ExecuterAutreCommande has no case
  // for it.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRegroupementCours, {{0, ChampNom}}}};
  // No functional right guards the groupings; the course locks guard the
  // courses a deletion detaches.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0100, TGenreCommande::CreerChamp, ChampNom},
      {0x0200, TGenreCommande::Propre},
      {0x0300, TGenreCommande::Propre},
      {0x0301, TGenreCommande::Propre},
  };
  return d;
}

TModuleCours* Cours(TContextePlanning& contexte) {
  return ModulePlanning<TModuleCours>(contexte, kGenreTableCours);
}

}  // namespace

const TDescriptionTable& DescriptionRegroupementCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModuleRegroupementCours::CreerRegroupementCours(std::string_view nom) { return CreerTexte(nom); }

// The new grouping's number is taken before the saved position is put back, so the caller gets it
// while the current grouping stays what it was.
TNumeroArticle TModuleRegroupementCours::CreerRegroupement(std::string_view nom) {
  if (!Table()) return TNumeroArticle();
  TCurseurSauve garde(this);
  return CreerRegroupementCours(nom) ? NumeroCourant() : TNumeroArticle();
}

bool TModuleRegroupementCours::ModifierNomRegroupementCoursCourant(std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return true;
  TCommandeEnCours enCours(CM_MODIFIER_NOM_REGROUPEMENT_COURS);
  TShortString<8> nouveau;
  nouveau.Affecter(nom);
  // The comparison is exact, so a change of case alone is still written.
  if (nouveau.Vue() != ArticleCourant().Nom.Vue()) {
    reinterpret_cast<A*>(table)->Nom = nouveau;
    // The session is not begun for a name.
    const std::uint32_t numero = XiNumeroCourant(table);
    // The former record is read back from the table by its number, because the buffer already
    // holds the new name.
    std::vector<std::uint8_t> ancien(sizeof(A));
    XiLireArticle(table, numero, ancien.data());
    if (XiModifier(table)) {
      // A change the file and the clients never got is taken back.
      std::unique_ptr<TErreur> erreur(
          Base() ? EnregistrerModificationTableXi(*Base(), GM_Modification,
                                                  Contexte().NumerosTablesXi[kGenreTableRegroupementCours])
                 : nullptr);
      if (erreur) {
        std::memcpy(table, ancien.data(), ancien.size());
        XiModifier(table);
      }
    }
    // Reloads the buffer from the table, so that a refused name does not linger in it.
    XiAccederArticle(table, numero);
  }
  return true;
}

bool TModuleRegroupementCours::RegroupementExiste(TNumeroArticle numero) {
  return Table() && numero.Valeur != 0 && XiArticleExiste(Table(), numero.Valeur);
}

// Stops at the first member found. The number should not be 0, which is also what a course without
// grouping holds.
bool TModuleRegroupementCours::RegroupementUtilise(TNumeroArticle numero) {
  TModuleCours* cours = Cours(Contexte());
  if (!cours || !cours->Table()) return false;
  return cours->Parcourir([&] { return cours->ArticleCourant().Regroupement == std::int32_t(numero.Valeur); }, 0);
}

bool TModuleRegroupementCours::RegroupementCoursUtilise() { return RegroupementUtilise(NumeroCourant()); }

// The whole name must be a number that fits 32 bits: "12" counts as 12, while "12A" or a number
// too large is passed over. The result is 0 when no name gives a positive number.
std::int32_t TModuleRegroupementCours::PlusGrandNomNumeriqueRegroupement() {
  std::int32_t plus = 0;
  Parcourir([&] {
    const std::string_view nom = ArticleCourant().Nom.Vue();
    std::int32_t valeur = 0;
    const auto [fin, erreur] = std::from_chars(nom.data(), nom.data() + nom.size(), valeur);
    // A name that is not an integer counts 0.
    if (erreur == std::errc() && fin == nom.data() + nom.size() && valeur > plus) plus = valeur;
    return false;
  });
  return plus;
}

// Works in three passes: gather the members, test their locks, then detach them. With three
// members of which the second is locked, it returns False before the first has been touched.
bool TModuleRegroupementCours::SupprimerRegroupementCoursCourant() {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours(Contexte());
  TCommandesCours* commandes = CommandesCours();
  if (!table || !cours || !cours->Table()) return false;
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_REGROUPEMENT_COURS);
  TCurseurSauve garde(cours);
  // Gathered beforehand because detaching changes the very field the walk tests.
  std::vector<TNumeroArticle> membres;
  cours->Parcourir(
      [&] {
        if (cours->ArticleCourant().Regroupement == std::int32_t(numero)) membres.push_back(cours->NumeroCourant());
        return false;
      },
      0);
  // A course locked against the requester would keep a grouping that is gone.
  if (commandes)
    for (TNumeroArticle n : membres)
      if (cours->AllerACours(n) && commandes->CoursProtege()) return false;
  for (TNumeroArticle n : membres) {
    if (!cours->AllerACours(n)) continue;
    if (commandes) {
      commandes->ModifierRegroupementCours(TNumeroArticle());
    } else {
      // Without the course commands the field is cleared directly in the record, and no lock has
      // been tested.
      cours->Article().Regroupement = 0;
      cours->Reecrire();
    }
  }
  // Detaching the last course may have taken the grouping already.
  if (XiArticleExiste(table, numero) && XiAccederArticle(table, numero)) Effacer();
  return true;
}

// Works by moving to the grouping, since the deletion acts on the current one; an unknown number
// does nothing.
void TModuleRegroupementCours::SupprimerRegroupement(TNumeroArticle numero) {
  if (!RegroupementExiste(numero)) return;
  TCurseurSauve garde(this);
  XiAccederArticle(Table(), numero.Valeur);
  SupprimerRegroupementCoursCourant();
}

void TModuleRegroupementCours::SupprimerTousRegroupementsCours() {
  TCommandeEnCours enCours(CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS);
  // A grouping refused because of a locked course stays, and the walk goes on to the next.
  Parcourir([this] {
    SupprimerRegroupementCoursCourant();
    return false;
  });
}

// The value is the grouping's identifier, and an unknown one returns False. Deleting every
// grouping answers True even if some were refused.
bool TModuleRegroupementCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TypeTableXi table = Table();
  if (!table) return false;
  switch (code) {
    case CM_MODIFIER_NOM_REGROUPEMENT_COURS: {
      std::string_view nom;
      if (!lecteur.ChaineCourte(nom)) return false;
      TCurseurSauve garde(this);
      if (!AllerA(TIdentifiant(std::int32_t(valeur)))) return false;
      return ModifierNomRegroupementCoursCourant(nom);
    }
    case CM_SUPPRIMER_REGROUPEMENT_COURS: {
      TCurseurSauve garde(this);
      if (!AllerA(TIdentifiant(std::int32_t(valeur)))) return false;
      return SupprimerRegroupementCoursCourant();
    }
    case CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS:
      SupprimerTousRegroupementsCours();
      return true;
  }
  return false;
}

// The context takes ownership; the reference stays valid until the module is retired.
TModuleRegroupementCours& InstallerModuleRegroupementCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRegroupementCours>(contexte);
  TModuleRegroupementCours& regroupements = *module;
  contexte.Modules[kGenreTableRegroupementCours] = std::move(module);
  regroupements.EnregistrerExecuteur();
  return regroupements;
}

// The executor is unregistered first, so that no command reaches a destroyed module.
void RetirerModuleRegroupementCours(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_RegroupementCours, nullptr);
  contexte.Modules[kGenreTableRegroupementCours].reset();
}

TModuleRegroupementCours* ModuleRegroupementCours() {
  return ModulePlanning<TModuleRegroupementCours>(kGenreTableRegroupementCours);
}
