#include "planning/tables/DisponibiliteRessource.h"

#include <cstring>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ressource.h"

namespace {

using A = TArticleDisponibilite;

enum : std::uint8_t { ChampElement, ChampGenre, ChampPremiere, ChampDerniere, ChampSemaines };
enum : std::int32_t { CleElement = 1, CleIdentifiant = 2 };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "DisponibiliteRessource";
  d.Module = MC_DisponibiliteRessource;
  d.Genre = kGenreTableDisponibiliteRessource;
  d.Extension = ".IRS";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = CleIdentifiant;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Element), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Genre), TGenreChamp::Octet},
      {offsetof(A, PremierePlace), TGenreChamp::Entier},
      {offsetof(A, DernierePlace), TGenreChamp::Entier},
      {offsetof(A, Semaines), TGenreChamp::Octets, 7},
  };
  d.Cles = {
      {CleElement, false, {{offsetof(A, Element), 4, &ComparerCardinaux}, {offsetof(A, Genre), 1, &ComparerOctets}}},
      {CleIdentifiant, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // Before 3.0.0 a record had no kind: every place it marked was
  // unavailable. The last byte of either form is never written.
  d.Dispositions = {
      {{0, 0, 0, 0},
       kTailleFormeDisponibiliteAncienne,
       {{0, ChampElement}, {4, ChampPremiere}, {8, ChampDerniere}, {12, ChampSemaines}}},
      {{3, 0, 0, 0},
       kTailleFormeDisponibilite,
       {{0, ChampElement}, {4, ChampGenre}, {8, ChampPremiere}, {12, ChampDerniere}, {16, ChampSemaines}}},
  };
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  return d;
}

// The records of the resource (of one kind, or of both), in key order,
// listed before any is visited; the cursor kept.
std::vector<TNumeroArticle> Collecter(TypeTableXi table, TNumeroArticle element, const std::uint8_t* genre) {
  std::vector<TNumeroArticle> numeros;
  if (!table || element.Valeur == 0) return numeros;
  TPositionSauvee garde(table);
  A a{};
  a.Element = element.Valeur;
  a.Genre = genre ? *genre : 0;
  std::memcpy(table, &a, sizeof a);
  bool present = XiRechercher(table, CleElement) > 0 && (StatutXi == 1 || StatutXi == 2);
  while (present) {
    std::memcpy(&a, table, sizeof a);
    if (a.Element != element.Valeur || (genre && a.Genre != *genre)) break;
    numeros.push_back(TNumeroArticle(XiNumeroCourant(table)));
    present = XiAccederAuSuivant(table, CleElement);
  }
  return numeros;
}

}  // namespace

const TDescriptionTable& DescriptionDisponibiliteRessource() {
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleRessource* TModuleDisponibiliteRessource::Ressources() const {
  return dynamic_cast<TModuleRessource*>(Contexte().Modules[GT_Ressources].get());
}

void TModuleDisponibiliteRessource::CompleterArticle(const TDispositionFichier& disposition,
                                                     std::uint8_t* article) const {
  auto* a = reinterpret_cast<A*>(article);
  std::memset(a->Reste, 0, sizeof a->Reste);
  a->Fin = 0;
  if (disposition.Taille == kTailleFormeDisponibiliteAncienne) a->Genre = GI_Indisponible;
}

bool TModuleDisponibiliteRessource::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article,
                                                         TypeGenreModif) const {
  return reinterpret_cast<const A*>(article)->Element != 0;
}

// --- walks

bool TModuleDisponibiliteRessource::ParcourirIndisponibilitesElement(TNumeroArticle ressource, std::uint8_t genre,
                                                                     const TypeDomaineHebdomadaire& semaines,
                                                                     bool toutesSemaines, const TAction& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::vector<TNumeroArticle> numeros = Collecter(table, ressource, &genre);
  TPositionSauvee garde(table);
  for (TNumeroArticle n : numeros) {
    // A record the action took away, or changed, is passed over.
    if (!XiAccederArticle(table, n.Valeur)) continue;
    const A& a = ArticleCourant();
    if (a.Element != ressource.Valeur || a.Genre != genre) continue;
    if (!toutesSemaines && !SemainesSeRencontrent(a.Semaines, semaines)) continue;
    if (action()) return true;
  }
  return false;
}

bool TModuleDisponibiliteRessource::ParcourirIndisponibilitesRessource(std::uint8_t genre,
                                                                       const TypeDomaineHebdomadaire& semaines,
                                                                       bool toutesSemaines, const TAction& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return false;
  const TNumeroArticle ressource = r->NumeroCourant();
  TPositionSauvee garde(r->Table());
  return ParcourirIndisponibilitesElement(ressource, genre, semaines, toutesSemaines, [&] {
    const bool fin = action();
    r->AllerARessource(ressource);
    return fin;
  });
}

// --- deletions

bool TModuleDisponibiliteRessource::SupprimerIndisponibilitesElement(TNumeroArticle element, std::uint8_t selecteur) {
  TCommandeEnCours enCours(CM_SUPPRIMER_INDISPONIBILITES_ELEMENT);
  TypeTableXi table = Table();
  TModuleRessource* r = Ressources();
  // The courses' unavailabilities are not this table's.
  if (!table || selecteur != kSelecteurRessources || !r || !r->Existe(element)) return false;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : Collecter(table, element, nullptr))
    if (XiAccederArticle(table, n.Valeur)) Effacer();
  return true;
}

bool TModuleDisponibiliteRessource::ExecuterCommandeAutorisation(std::uint32_t code, std::uint32_t,
                                                                 std::uint32_t taille, const std::uint8_t* parametre) {
  if (code != CM_SUPPRIMER_INDISPONIBILITES_ELEMENT) return false;
  TLecteurParametres lecteur(taille, parametre);
  std::int32_t identifiant = 0;
  std::uint8_t selecteur = 0;
  if (!lecteur.Entier(identifiant) || !lecteur.Octet(selecteur)) return false;
  TModuleRessource* r = Ressources();
  if (selecteur != kSelecteurRessources || !r || !r->Table()) return false;
  const TNumeroArticle element = r->Numero(TIdentifiant(identifiant));
  if (element.Valeur == 0 || !DroitSurGenre(r->GenreRessource(element), TActionDroit::Modifier)) return false;
  return SupprimerIndisponibilitesElement(element, selecteur);
}

// --- installation

TModuleDisponibiliteRessource& InstallerModuleDisponibiliteRessource(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleDisponibiliteRessource>(contexte);
  TModuleDisponibiliteRessource& disponibilites = *module;
  contexte.Modules[kGenreTableDisponibiliteRessource] = std::move(module);
  disponibilites.EnregistrerExecuteur();
  contexte.Commandes.EnregistrerExecuteur(
      MC_Autorisation, [&disponibilites](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                         const std::uint8_t* parametre) {
        return disponibilites.ExecuterCommandeAutorisation(code, valeur, taille, parametre);
      });
  if (auto* ressources = dynamic_cast<TModuleRessource*>(contexte.Modules[GT_Ressources].get()))
    ressources->SupprimerIndisponibilites = [&disponibilites](TNumeroArticle ressource) {
      disponibilites.SupprimerIndisponibilitesElement(ressource, kSelecteurRessources);
    };
  return disponibilites;
}

TModuleDisponibiliteRessource::~TModuleDisponibiliteRessource() {
  if (auto* ressources = dynamic_cast<TModuleRessource*>(Contexte().Modules[GT_Ressources].get()))
    ressources->SupprimerIndisponibilites = nullptr;
}

void RetirerModuleDisponibiliteRessource(TContextePlanning& contexte) {
  contexte.Commandes.EnregistrerExecuteur(MC_Autorisation, nullptr);
  contexte.Commandes.EnregistrerExecuteur(MC_DisponibiliteRessource, nullptr);
  contexte.Modules[kGenreTableDisponibiliteRessource].reset();
}

TModuleDisponibiliteRessource* ModuleDisponibiliteRessource() {
  if (!ContextePlanningExiste()) return nullptr;
  return dynamic_cast<TModuleDisponibiliteRessource*>(
      ContextePlanning().Modules[kGenreTableDisponibiliteRessource].get());
}
