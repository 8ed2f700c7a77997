#include "planning/tables/Famille.h"

#include <algorithm>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "planning/base/ContextePlanning.h"

namespace {

enum : std::uint8_t { ChampGenre, ChampNom };

constexpr std::string_view kNomFamilleCFA = "CFA";

TDescriptionTable Construire() {
  using A = TArticleFamille;
  TDescriptionTable d;
  d.Nom = "Famille";
  d.Module = MC_Famille;
  d.Genre = kGenreTableFamille;
  d.Extension = ".FAM";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(A, Genre), TGenreChamp::Octet},
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 13},
  };
  d.Cles = {
      {1, true, {{offsetof(A, Genre), 1, &ComparerOctets}, {offsetof(A, Nom), sizeof(TShortString<13>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeFamille, {{0, ChampGenre}, {1, ChampNom}}}};
  // The default family is the subjects' family of the CFA: the right of the
  // families of subjects.
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut, 0, false, DroitRequis(DF_ModifierMatieres)}};
  d.DroitSansLigne = kDroitAdministrateur;
  d.CleParcours = 1;
  return d;
}

}  // namespace

const TDescriptionTable& DescriptionFamille() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModuleFamille::ChercherFamille(std::uint8_t genre, std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  auto* a = reinterpret_cast<TArticleFamille*>(table);
  a->Genre = genre;
  a->Nom = nom.substr(0, 13);
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

bool TModuleFamille::CreerFamille(std::uint8_t genre, std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return false;
  if (ChercherFamille(genre, nom)) return true;
  std::uint8_t forme[kTailleFormeFamille] = {};
  forme[0] = genre;
  const std::size_t n = std::min<std::size_t>(nom.size(), 13);
  forme[1] = std::uint8_t(n);
  if (n != 0) std::memcpy(forme + 2, nom.data(), n);
  std::vector<std::uint8_t> article(sizeof(TArticleFamille), 0);
  if (!Deserialiser(forme, article.data(), TIdentifiant(), GM_Creation)) return false;
  std::memcpy(table, article.data(), article.size());
  return Inserer();
}

bool TModuleFamille::EstParDefaut() {
  if (!Table() || NumeroCourant().Valeur == 0 || !Contexte().Parametres.ActivationCFA) return false;
  return ArticleCourant().Genre == GF_Matieres && ArticleCourant().Nom.Vue() == kNomFamilleCFA;
}

void TModuleFamille::CreerArticlesParDefaut() {
  if (!Contexte().Parametres.ActivationCFA) return;
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  CreerFamille(GF_Matieres, kNomFamilleCFA);
}

TModuleFamille& InstallerModuleFamille(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleFamille>(contexte);
  TModuleFamille& familles = *module;
  contexte.Modules[kGenreTableFamille] = std::move(module);
  familles.EnregistrerExecuteur();
  contexte.CreerFamillesParDefaut = [&familles] { familles.CreerParDefautFamille(); };
  return familles;
}

TModuleFamille* ModuleFamille() {
  if (!ContextePlanningExiste()) return nullptr;
  return dynamic_cast<TModuleFamille*>(ContextePlanning().Modules[kGenreTableFamille].get());
}
