#include "planning/tables/Famille.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "kernel/values/Version.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/SousFamille.h"

namespace {

enum : std::uint8_t { ChampGenre, ChampNom };

constexpr std::string_view kNomFamilleCFA = "CFA";

TDescriptionTable Construire() {
  using A = TArticleFamille;
  TDescriptionTable d;
  d.Nom = "Famille";
  d.Module = MC_Famille;
  d.Genre = kGenreTableFamille;
  d.Extension = ".FMR";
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
  // One form; the kind read is turned by the base's version (below).
  d.Dispositions = {{{0, 0, 0, 0}, kTailleFormeFamille, {{0, ChampGenre}, {1, ChampNom}}}};
  // Each change asks the modify right of what the family's kind groups;
  // the default family is the subjects' family of the CFA; the deletion
  // of all, an administrator.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut, 0, false, DroitRequis(DF_ModifierMatieres)},
      {0x0100, TGenreCommande::Creer, 0, false, kDroitParArticle},
      {0x0200, TGenreCommande::ModifierTout, 0, false, kDroitParArticle},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom, false, kDroitParArticle},
      {0x0300, TGenreCommande::Supprimer, 0, true, kDroitParArticle},
      {0x0301, TGenreCommande::SupprimerTous, 0, false, kDroitAdministrateur},
      {0x0302, TGenreCommande::Propre, 0, false, kDroitParArticle},
  };
  d.DroitSansLigne = kDroitAdministrateur;
  // Walked, and so all deleted, in record-number order.
  d.CleParcours = 0;
  return d;
}

bool EgalSansCasse(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::uint8_t ConvertirGenreFamille(std::uint8_t genre) {
  static constexpr std::uint8_t kGenres[] = {0, 1, 2, 3, 1, 4, 1};
  const std::uint8_t k = genre & 0x7F;
  return k < std::size(kGenres) ? kGenres[k] : 0;
}

const TDescriptionTable& DescriptionFamille() {
  static const TDescriptionTable description = Construire();
  return description;
}

namespace {

// The kind a base of that version (and CFA mode) reads from the stored kind k.
std::uint8_t GenreLu(std::uint8_t k, const TypeVersion& version, bool cfa) {
  auto inferieure = [&version](std::uint32_t c) { return VersionInferieureA(version, {2, 0, c}); };
  // The kinds the older bases stored.
  auto ancien = [k] { return k == 3 ? std::uint8_t(2) : k == 4 ? std::uint8_t(4) : ConvertirGenreFamille(k); };
  if (inferieure(3)) return k == 0 ? 1 : k == 2 ? 2 : k == 5 ? 4 : ConvertirGenreFamille(k);
  if ((cfa && inferieure(103)) || VersionInferieureA(version, {4, 0, 3})) return ancien();
  if (VersionInferieureA(version, {4, 0, 99})) return ConvertirGenreFamille(k);
  return k;
}

}  // namespace

bool TModuleFamille::ApresDeserialisation(const std::uint8_t* forme, std::uint8_t* article,
                                          TypeGenreModif genre) const {
  // The base's version says what a stored form holds; a command's form (a
  // client's change while an older base is open) is already today's.
  if (genre == GM_Suppression || !LectureFormeStockee()) return true;
  const TypeVersion& version = TContextePlanning::VersionBase();
  auto inferieure = [&version](std::uint32_t c) { return VersionInferieureA(version, {2, 0, c}); };
  auto* a = reinterpret_cast<TArticleFamille*>(article);
  const bool cfa = Contexte().Parametres.ActivationCFA;
  a->Genre = GenreLu(forme[0], version, cfa);
  // The names the older bases gave the CFA family.
  if (!inferieure(3) && cfa && inferieure(86) && EgalSansCasse(a->Nom.Vue(), "faf")) a->Nom = kNomFamilleCFA;
  if (!inferieure(3) && cfa && !inferieure(86) && inferieure(103) && EgalSansCasse(a->Nom.Vue(), "cfa"))
    a->Nom = kNomFamilleCFA;
  return true;
}

bool TModuleFamille::ApresSerialisation(const std::uint8_t* article, std::uint8_t* forme,
                                        TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  const TypeVersion& version = TContextePlanning::VersionBase();
  const bool cfa = Contexte().Parametres.ActivationCFA;
  const std::uint8_t voulu = reinterpret_cast<const TArticleFamille*>(article)->Genre;
  if (GenreLu(voulu, version, cfa) == voulu) return true;
  // The lowest stored kind that reads as it. A kind those bases did not
  // know (cursus, modules) has none: the older file cannot hold it, and a
  // change the file refuses is taken back (it waits for the whole save that
  // converts the base when the base is not served).
  for (std::uint32_t k = 0; k < 0x80; ++k)
    if (GenreLu(std::uint8_t(k), version, cfa) == voulu) {
      forme[0] = std::uint8_t(k);
      return true;
    }
  return false;
}

bool TModuleFamille::DroitArticle(const TLigneCommande&, const TypeDroitsFonctionnels& droits,
                                  const std::uint8_t* article) const {
  return DroitSurFamille(droits, reinterpret_cast<const TArticleFamille*>(article)->Genre);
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
  TCommandeEnCours enCours(CM_CREER_FAMILLE);
  ViderArticle();
  auto* a = reinterpret_cast<TArticleFamille*>(table);
  a->Genre = genre;
  a->Nom = nom.substr(0, 13);
  return InsererTampon(CM_CREER_FAMILLE);
}

bool TModuleFamille::EstFamilleCFA() const {
  return Table() && NumeroCourant().Valeur != 0 && Contexte().Parametres.ActivationCFA &&
         ArticleCourant().Nom.Vue() == kNomFamilleCFA;
}

bool TModuleFamille::ParcourirFamilles(const std::function<bool()>& action, bool garderCurseur) {
  TypeTableXi table = Table();
  if (!table) return false;
  XiEmpilerPosition(table);
  bool reponse = false;
  bool present = XiAccederAuPremier(table, 0);
  while (!reponse && present) {
    const std::uint32_t courant = XiNumeroCourant(table);
    const std::uint32_t suivant = XiAccederAuSuivant(table, 0) ? XiNumeroCourant(table) : 0;
    XiAccederArticle(table, courant);
    reponse = action();
    if (!reponse) present = suivant != 0 && XiAccederArticle(table, suivant);
  }
  if (reponse && !garderCurseur) {
    // The family the walk stopped on stays current; the saved position goes.
    const std::uint32_t courant = XiNumeroCourant(table);
    XiDepilerPosition(table);
    XiAccederArticle(table, courant);
  } else {
    XiDepilerPosition(table);
  }
  return reponse;
}

void TModuleFamille::CreerArticlesParDefaut() {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // The subjects' family of the CFA was once named "CCCA".
  if (ChercherFamille(GF_Matieres, "CCCA")) {
    std::uint8_t forme[kTailleFormeFamille] = {GF_Matieres, 3, 'C', 'F', 'A'};
    TCommandeEnCours enCours(CM_MODIFIER_FAMILLE);
    std::vector<std::uint8_t> article(sizeof(TArticleFamille), 0);
    if (Deserialiser(forme, article.data(), IdentifiantCourant(), GM_Modification)) {
      std::memcpy(table + 4, article.data() + 4, article.size() - 4);
      Reecrire();
    }
  } else if (Contexte().Parametres.ActivationCFA) {
    CreerFamille(GF_Matieres, kNomFamilleCFA);
  }
}

void TModuleFamille::AvantSuppression(TNumeroArticle numero) {
  if (TModuleRelationFamille* relations = ModuleRelationFamille()) {
    relations->ParcourirRelationsFamilleCourante(numero, [relations] {
      relations->SupprimerCourant();
      return false;
    });
  }
  if (TModuleSousFamille* sousFamilles = ModuleSousFamille()) {
    sousFamilles->ParcourirSousFamillesDeLaFamille(
        numero,
        [sousFamilles] {
          sousFamilles->SupprimerCourant();
          return false;
        },
        true);
  }
}

std::vector<TIdentifiant> TModuleFamille::SupprimerFamilles(std::span<const TIdentifiant> identifiants) {
  std::vector<TIdentifiant> absentes;
  TypeTableXi table = Table();
  if (!table) return absentes;
  // Asked before the command is pushed: nested, it would pass for the
  // server's own.
  const bool client = ChangementDemandeParClient();
  TCommandeEnCours enCours(CM_SUPPRIMER_TABLEAU_FAMILLES);
  TPositionSauvee garde(table);
  for (TIdentifiant identifiant : identifiants) {
    if (!AllerA(identifiant)) {
      absentes.push_back(identifiant);
      continue;
    }
    // A family the requester may not change stays, as the protected one.
    if (!client || DroitSurFamille(DroitsUtilisateurConnecte(), ArticleCourant().Genre)) SupprimerCourant();
  }
  std::sort(absentes.begin(), absentes.end(),
            [](TIdentifiant a, TIdentifiant b) { return a.Valeur < b.Valeur; });
  return absentes;
}

bool TModuleFamille::ExecuterAutreCommande(std::uint32_t code, std::uint32_t, TLecteurParametres& lecteur) {
  if (code != CM_SUPPRIMER_TABLEAU_FAMILLES) return false;
  std::vector<TIdentifiant> identifiants;
  if (!lecteur.Identifiants(identifiants)) return false;
  const std::vector<TIdentifiant> absentes = SupprimerFamilles(identifiants);
  // The answer belongs to the command, as if it still ran.
  TCommandeEnCours enCours(CM_SUPPRIMER_TABLEAU_FAMILLES);
  RepondreRequete(CM_SUPPRIMER_TABLEAU_FAMILLES, 1, ::EmballerIdentifiants(absentes), false);
  return true;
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
  return ModulePlanning<TModuleFamille>(kGenreTableFamille);
}
