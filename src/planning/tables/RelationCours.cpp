#include "planning/tables/RelationCours.h"

#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

enum : std::uint8_t { ChampRessource, ChampCours, ChampSemaines };

TDescriptionTable Construire() {
  using A = TArticleRelationCours;
  TDescriptionTable d;
  d.Nom = "RelationCours";
  d.Module = MC_RelationCours;
  d.Genre = kGenreTableRelationCours;
  d.Extension = ".RLC";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 3;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Ressource), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Cours), TGenreChamp::Reference, 0, GT_Cours},
      {offsetof(A, Semaines), TGenreChamp::Octets, 7},
  };
  const TSegmentXi ressource{offsetof(A, Ressource), 4, &ComparerCardinaux};
  const TSegmentXi cours{offsetof(A, Cours), 4, &ComparerCardinaux};
  d.Cles = {
      {1, false, {ressource, cours}},
      {2, false, {cours, {offsetof(A, Genre), 1, &ComparerOctets}, ressource}},
      {3, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // Byte 15 is never written.
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeRelationCours, {{0, ChampRessource}, {4, ChampCours}, {8, ChampSemaines}}}};
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  return d;
}

TArticleRelationCours* Article(TypeTableXi table) { return reinterpret_cast<TArticleRelationCours*>(table); }

// Saves a module's cursor and restores it on every way out.
class TCurseurSauve {
 public:
  explicit TCurseurSauve(TModuleTable* module) : module_(module) {
    if (module_) module_->EmpilerCurseur();
  }
  ~TCurseurSauve() {
    if (module_) module_->DepilerCurseur();
  }
  TCurseurSauve(const TCurseurSauve&) = delete;
  TCurseurSauve& operator=(const TCurseurSauve&) = delete;

 private:
  TModuleTable* module_;
};

bool AllerANumero(TModuleTable* module, std::uint32_t numero) {
  TypeTableXi table = module ? module->Table() : nullptr;
  return table && numero != 0 && XiArticleExiste(table, numero) && XiAccederArticle(table, numero);
}

}  // namespace

const TDescriptionTable& DescriptionRelationCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleCours* TModuleRelationCours::Cours() const {
  return dynamic_cast<TModuleCours*>(Contexte().Modules[kGenreTableCours].get());
}

TModuleTable* TModuleRelationCours::Ressources() const {
  return dynamic_cast<TModuleTable*>(Contexte().Modules[GT_Ressources].get());
}

bool TModuleRelationCours::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  // A relation whose resource or course this base lacks is refused.
  TArticleRelationCours* a = Article(article);
  if (a->Ressource == 0 || a->Cours == 0) return false;
  const auto* ressources = dynamic_cast<const TModuleRessource*>(Ressources());
  if (!ressources) return false;
  a->Genre = ressources->GenreRessource(TNumeroArticle(a->Ressource));
  return a->Genre != 0xFF;
}

// The numbers of the relations that `garder` accepts from where a search on
// key `cle` for the prefix `preparer` wrote lands, in that key's order; the
// cursor is kept.
template <class Preparer, class Garder>
std::vector<TNumeroArticle> TModuleRelationCours::Relations(std::int32_t cle, Preparer&& preparer, Garder&& garder) {
  std::vector<TNumeroArticle> relations;
  TypeTableXi table = Table();
  if (!table) return relations;
  TPositionSauvee garde(table);
  TArticleRelationCours* a = Article(table);
  std::memset(table, 0, sizeof(TArticleRelationCours));
  preparer(*a);
  bool present = XiRechercher(table, cle) > 0 && XiNumeroCourant(table) != 0;
  while (present && garder(*a)) {
    relations.push_back(NumeroCourant());
    present = XiAccederAuSuivant(table, cle);
  }
  return relations;
}

std::vector<TNumeroArticle> TModuleRelationCours::RelationsDuCours(TNumeroArticle cours, std::int32_t genre) {
  return Relations(
      2,
      [&](TArticleRelationCours& a) {
        a.Cours = cours.Valeur;
        a.Genre = genre < 0 ? 0 : std::uint8_t(genre);
      },
      [&](const TArticleRelationCours& a) { return a.Cours == cours.Valeur && (genre < 0 || a.Genre == genre); });
}

std::vector<TNumeroArticle> TModuleRelationCours::RelationsRessourceCours(TNumeroArticle cours,
                                                                          TNumeroArticle ressource) {
  return Relations(
      1,
      [&](TArticleRelationCours& a) {
        a.Ressource = ressource.Valeur;
        a.Cours = cours.Valeur;
      },
      [&](const TArticleRelationCours& a) { return a.Ressource == ressource.Valeur && a.Cours == cours.Valeur; });
}

std::vector<TNumeroArticle> TModuleRelationCours::RelationsDeRessource(TNumeroArticle ressource) {
  return Relations(
      1, [&](TArticleRelationCours& a) { a.Ressource = ressource.Valeur; },
      [&](const TArticleRelationCours& a) { return a.Ressource == ressource.Valeur; });
}

bool TModuleRelationCours::ParcourirRessourcesCours(const TAction& action, const TypeDomaineHebdomadaire& semaines,
                                                    bool toutesSemaines) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  if (!table || !cours || !cours->Table()) return false;
  if (!toutesSemaines && semaines.EstVide()) return false;
  const TNumeroArticle c = cours->NumeroCourant();
  std::vector<TNumeroArticle> liste;
  for (TNumeroArticle r : RelationsDuCours(c, -1)) {
    TArticleRelationCours relation{};
    XiLireArticle(table, r.Valeur, &relation);
    if (toutesSemaines || SemainesSeRencontrent(relation.Semaines, semaines)) liste.push_back(r);
  }
  TCurseurSauve relation(this);
  TCurseurSauve ressource(Ressources());
  TCurseurSauve gardeCours(cours);
  bool reponse = false;
  for (std::size_t i = 0; i < liste.size() && !reponse; ++i) {
    if (!XiAccederArticle(table, liste[i].Valeur)) continue;
    if (!AllerANumero(Ressources(), ArticleCourant().Ressource)) continue;
    reponse = action();
    cours->AllerACours(c);
  }
  return reponse;
}

bool TModuleRelationCours::ParcourirRessourcesCoursDuGenre(std::uint8_t genre, const TAction& action,
                                                           const TypeDomaineHebdomadaire& semaines,
                                                           bool toutesSemaines) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  if (!table || !cours || !cours->Table()) return false;
  const TNumeroArticle c = cours->NumeroCourant();
  TCurseurSauve relation(this);
  TCurseurSauve ressource(Ressources());
  TCurseurSauve gardeCours(cours);
  const std::vector<TNumeroArticle> debut = RelationsDuCours(c, genre);
  std::uint32_t courant = debut.empty() ? 0 : debut.front().Valeur;
  bool reponse = false;
  while (!reponse && courant != 0 && XiAccederArticle(table, courant)) {
    if (ArticleCourant().Cours != c.Valeur || ArticleCourant().Genre != genre) break;
    // The next one noted first: the action may take this one away.
    std::uint32_t suivant = 0;
    XiPositionArticle(table, courant, 2);
    if (XiAccederAuSuivant(table, 2)) suivant = XiNumeroCourant(table);
    XiAccederArticle(table, courant);
    if ((toutesSemaines || SemainesSeRencontrent(ArticleCourant().Semaines, semaines)) &&
        AllerANumero(Ressources(), ArticleCourant().Ressource)) {
      reponse = action();
      cours->AllerACours(c);
    }
    courant = suivant;
  }
  return reponse;
}

bool TModuleRelationCours::ParcourirRelationsCoursCourant(const TAction& action) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  if (!table || !cours || !cours->Table()) return false;
  const std::vector<TNumeroArticle> liste = RelationsDuCours(cours->NumeroCourant(), -1);
  TCurseurSauve relation(this);
  bool reponse = false;
  for (std::size_t i = 0; i < liste.size() && !reponse; ++i)
    if (XiAccederArticle(table, liste[i].Valeur)) reponse = action();
  return reponse;
}

std::int32_t TModuleRelationCours::NombreRessourcesCours() {
  std::int32_t n = 0;
  ParcourirRessourcesCours([&n] { return ++n, false; }, TypeDomaineHebdomadaire::Tous(), true);
  return n;
}

bool TModuleRelationCours::AllerANiemeRelationRessourceCours(TNumeroArticle cours, TNumeroArticle ressource,
                                                              std::int32_t n) {
  if (n <= 0) return false;
  const std::vector<TNumeroArticle> liste = RelationsRessourceCours(cours, ressource);
  if (std::size_t(n) > liste.size()) return false;
  return XiAccederArticle(Table(), liste[std::size_t(n - 1)].Valeur);
}

bool TModuleRelationCours::CoursCourantAGenre(std::uint8_t genre) {
  TModuleCours* cours = Cours();
  return cours && cours->Table() && !RelationsDuCours(cours->NumeroCourant(), genre).empty();
}

bool TModuleRelationCours::ModifierPresenceRessourceCours(const TypeDomaineHebdomadaire& semaines) {
  TypeTableXi table = Table();
  TModuleCours* cours = Cours();
  if (!table || !cours || !cours->Table() || !DroitModifierCours()) return false;
  TCurseurSauve gardeCours(cours);
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0 || !XiAccederArticle(table, numero)) return false;
  if (!cours->AllerACours(TNumeroArticle(ArticleCourant().Cours))) return false;
  TCommandeEnCours enCours(CM_MODIFIER_PRESENCE_RESSOURCE_COURS);
  const TArticleCours& c = cours->ArticleCourant();
  const TypeDomaineHebdomadaire nouvelles = c.Mobilite ? semaines : InterSemaines(semaines, c.Domaine);
  std::uint8_t identifiant[4] = {};
  if (nouvelles.EstVide()) {
    RetirerRessourceDuCours();
  } else {
    Article(table)->Semaines = nouvelles;
    if (Reecrire()) std::memcpy(identifiant, table, 4);
  }
  RepondreRequete(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 1, identifiant, false);
  return true;
}

bool TModuleRelationCours::RetirerRessourceDuCours() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  TCommandeEnCours enCours(CM_RETIRER_RELATION_COURS);
  return Effacer();
}

bool TModuleRelationCours::RetirerRessourceCours(TNumeroArticle cours, TNumeroArticle ressource) {
  TypeTableXi table = Table();
  TModuleCours* moduleCours = Cours();
  if (!table || !moduleCours) return false;
  TCommandeEnCours enCours(CM_RETIRER_RESSOURCE_COURS);
  TPositionSauvee garde(table);
  if (!moduleCours->Table() || !XiArticleExiste(moduleCours->Table(), cours.Valeur)) return false;
  TModuleTable* ressources = Ressources();
  if (!ressources || !ressources->Table() || !XiArticleExiste(ressources->Table(), ressource.Valeur)) return false;
  if (AllerANiemeRelationRessourceCours(cours, ressource, 1)) RetirerRessourceDuCours();
  return false;
}

void TModuleRelationCours::RetirerRessourceDesCours(TNumeroArticle ressource) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : RelationsDeRessource(ressource))
    if (XiAccederArticle(table, n.Valeur)) RetirerRessourceDuCours();
}

bool TModuleRelationCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                 TLecteurParametres& lecteur) {
  switch (code) {
    case CM_MODIFIER_PRESENCE_RESSOURCE_COURS: {
      std::span<const std::uint8_t> octets;
      if (!lecteur.Octets(7, octets)) return false;
      TypeDomaineHebdomadaire semaines{};
      std::memcpy(semaines.Octets, octets.data(), 7);
      TPositionSauvee garde(Table());
      return AllerA(TIdentifiant(std::int32_t(valeur))) && ModifierPresenceRessourceCours(semaines);
    }
    case CM_RETIRER_RESSOURCE_COURS: {
      std::int32_t cours = 0, ressource = 0;
      if (!lecteur.Entier(cours) || !lecteur.Entier(ressource)) return false;
      TModuleCours* moduleCours = Cours();
      TModuleTable* ressources = Ressources();
      if (!moduleCours || !ressources) return false;
      return RetirerRessourceCours(moduleCours->Numero(TIdentifiant(cours)), ressources->Numero(TIdentifiant(ressource)));
    }
    default:
      return false;
  }
}

TModuleRelationCours& InstallerModuleRelationCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRelationCours>(contexte);
  TModuleRelationCours& relations = *module;
  contexte.Modules[kGenreTableRelationCours] = std::move(module);
  relations.EnregistrerExecuteur();
  // A resource deleted leaves its courses, after its other relations: a
  // relation to a resource that is gone is refused when the base is read
  // again, and the check of the relations deletes it.
  if (auto* r = dynamic_cast<TModuleRessource*>(contexte.Modules[GT_Ressources].get())) {
    TContextePlanning* c = &contexte;
    r->SupprimerRelationsRessource = [c, precedent = r->SupprimerRelationsRessource](TNumeroArticle ressource) {
      if (precedent) precedent(ressource);
      if (auto* m = dynamic_cast<TModuleRelationCours*>(c->Modules[kGenreTableRelationCours].get()))
        m->RetirerRessourceDesCours(ressource);
    };
  }
  return relations;
}

TModuleRelationCours* ModuleRelationCours() {
  if (!ContextePlanningExiste()) return nullptr;
  return dynamic_cast<TModuleRelationCours*>(ContextePlanning().Modules[kGenreTableRelationCours].get());
}
