#include "planning/tables/Cours.h"

#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"

namespace {

enum : std::uint8_t { ChampParente, ChampEtat, ChampDomaine, ChampPotentiel, ChampMobilite, ChampFractionnement,
                      ChampPlace, ChampDuree, ChampNombreSemaines };

TDescriptionTable Construire() {
  using A = TArticleCours;
  TDescriptionTable d;
  d.Nom = "Cours";
  d.Module = MC_Cours;
  d.Genre = kGenreTableCours;
  d.Extension = ".CRS";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 1;
  d.CleIdentifiant = 1;
  // The walks of the courses go in record-number order.
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Parente), TGenreChamp::Octet},
      {offsetof(A, Etat), TGenreChamp::Octet},
      {offsetof(A, Domaine), TGenreChamp::Octets, 7},
      {offsetof(A, Potentiel), TGenreChamp::Octets, 7},
      {offsetof(A, Mobilite), TGenreChamp::Octet},
      {offsetof(A, Fractionnement), TGenreChamp::Octet},
      // The low two bytes of the little-endian words; the others stay 0.
      {offsetof(A, Place), TGenreChamp::Octets, 2},
      {offsetof(A, Duree), TGenreChamp::Octets, 2},
      {offsetof(A, NombreSemaines), TGenreChamp::Octets, 2},
  };
  d.Cles = {{1, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}}};
  // The bytes of the form this module does not hold stay 0 when it writes.
  d.Dispositions = {{{0, 0, 0, 0},
                     kTailleFormeCours,
                     {{0, ChampParente},
                      {1, ChampEtat},
                      {2, ChampDomaine},
                      {9, ChampPotentiel},
                      {16, ChampMobilite},
                      {18, ChampFractionnement},
                      {19, ChampPlace},
                      {21, ChampDuree},
                      {23, ChampNombreSemaines}}}};
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut}};
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionCours() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModuleCours::AllerACours(TNumeroArticle numero) {
  TypeTableXi table = Table();
  if (!table || numero.Valeur == 0 || !XiArticleExiste(table, numero.Valeur)) return false;
  return XiAccederArticle(table, numero.Valeur);
}

TypeDomaineHebdomadaire TModuleCours::SemainesSelonEtat() const {
  const TArticleCours& c = ArticleCourant();
  return c.Etat == 1 || c.Etat == 2 || c.Etat == 5 ? c.Domaine : c.Potentiel;
}

TModuleCours& InstallerModuleCours(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleCours>(contexte);
  TModuleCours& cours = *module;
  contexte.Modules[kGenreTableCours] = std::move(module);
  cours.EnregistrerExecuteur();
  return cours;
}

TModuleCours* ModuleCours() {
  if (!ContextePlanningExiste()) return nullptr;
  return dynamic_cast<TModuleCours*>(ContextePlanning().Modules[kGenreTableCours].get());
}

TypeDomaineHebdomadaire InterSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = a.Octets[i] & b.Octets[i];
  return r;
}

TypeDomaineHebdomadaire UnionSemaines(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  for (std::size_t i = 0; i < 7; ++i) r.Octets[i] = a.Octets[i] | b.Octets[i];
  return r;
}

bool SemainesSeRencontrent(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  return !InterSemaines(a, b).EstVide();
}
