#include "planning/tables/Ressource.h"

#include <climits>
#include <cstring>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

enum : std::uint8_t {
  ChampGenre,
  ChampCode,
  ChampNom,
  ChampNomLong,
  ChampPartition,
  ChampCivilite,
  ChampCursus,
  ChampStatut,
  ChampSite,
  ChampEffectif,
  ChampEffectifSaisi,
  ChampNombreExemplaires,
  ChampLiensSelonEleves,
  ChampMarque,
  ChampVerrou,
  ChampProprietaire,
  ChampAnomalies,
};

TDescriptionTable Construire() {
  using A = TArticleRessource;
  TDescriptionTable d;
  d.Nom = "Ressource";
  d.Module = MC_Ressource;
  d.Genre = kGenreTableRessource;
  d.Extension = ".RES";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(A, Genre), TGenreChamp::Octet},
      {offsetof(A, Code), TGenreChamp::ChaineCourte, 16},
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 30},
      {offsetof(A, NomLong), TGenreChamp::ChaineCourte, 60},
      {offsetof(A, Partition), TGenreChamp::Entier},
      {offsetof(A, Civilite), TGenreChamp::Reference, 0, GT_Civilites},
      {offsetof(A, Cursus), TGenreChamp::Reference, 0, GT_Cursus},
      {offsetof(A, Statut), TGenreChamp::Reference, 0, GT_Statuts},
      {offsetof(A, Site), TGenreChamp::Reference, 0, GT_Sites},
      {offsetof(A, Effectif), TGenreChamp::Entier},
      {offsetof(A, EffectifSaisi), TGenreChamp::Entier},
      {offsetof(A, NombreExemplaires), TGenreChamp::Entier},
      {offsetof(A, LiensSelonEleves), TGenreChamp::Octet},
      {offsetof(A, Marque), TGenreChamp::Octet},
      {offsetof(A, Verrou), TGenreChamp::Octet},
      {offsetof(A, Proprietaire), TGenreChamp::ChaineCourte, 3},
      {offsetof(A, Anomalies), TGenreChamp::Octets, 5},
  };
  d.Cles = {
      {1,
       false,
       {{offsetof(A, Genre), 1, &ComparerOctets},
        {offsetof(A, Partition), 4, &ComparerEntiers},
        {offsetof(A, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes},
        {offsetof(A, Code), sizeof(TShortString<16>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // One form for every base version: the fields in record order.
  d.Dispositions = {{{0, 0, 0, 0},
                     kTailleFormeRessource,
                     {{0, ChampGenre},
                      {1, ChampCode},
                      {18, ChampNom},
                      {49, ChampNomLong},
                      {110, ChampPartition},
                      {114, ChampCivilite},
                      {118, ChampCursus},
                      {122, ChampStatut},
                      {126, ChampSite},
                      {130, ChampEffectif},
                      {134, ChampEffectifSaisi},
                      {138, ChampNombreExemplaires},
                      {142, ChampLiensSelonEleves},
                      {143, ChampMarque},
                      {144, ChampVerrou},
                      {145, ChampProprietaire},
                      {149, ChampAnomalies}}}};
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0300, TGenreCommande::Supprimer, 0, true},
  };
  d.CleParcours = 1;
  return d;
}

bool EstBlanche(const TArticleRessource& a) { return a.Partition == 0 && a.Code.Vide() && a.Nom.Vide(); }

// The family kind of the elements of a genre; none for a group.
int GenreFamilleDuGenre(std::uint8_t genre) {
  switch (genre) {
    case GR_Professeur: return 1;
    case GR_Classe:
    case GR_PartieNommee:
    case GR_PartieSansNom: return 2;
    case GR_Salle: return 4;
    default: return -1;
  }
}

}  // namespace

const TDescriptionTable& DescriptionRessource() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModuleRessource::Existe(TNumeroArticle numero) const {
  return Table() && numero.Valeur != 0 && XiArticleExiste(Table(), numero.Valeur);
}

bool TModuleRessource::AllerARessource(TNumeroArticle numero) {
  return Existe(numero) && XiAccederArticle(Table(), numero.Valeur);
}

std::uint8_t TModuleRessource::GenreRessource(TNumeroArticle numero) const {
  if (!Existe(numero)) return 0xFF;
  TArticleRessource a;
  XiLireArticle(Table(), numero.Valeur, &a);
  return a.Genre;
}

bool TModuleRessource::EstParDefaut() {
  if (!Table() || NumeroCourant().Valeur == 0) return false;
  const TArticleRessource& a = ArticleCourant();
  return EstBlanche(a) && RessourceParDefaut(a.Genre) == NumeroCourant();
}

TNumeroArticle TModuleRessource::RessourceParDefaut(std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table) return TNumeroArticle();
  TPositionSauvee garde(table);
  // The blank one sorts first of its genre: partition 0 and empty name and
  // code come before any other of partition 0, and only parts have another.
  TArticleRessource& a = Article();
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  if (XiRechercher(table, 1) > 0 && StatutXi == 1 && EstBlanche(ArticleCourant()) && ArticleCourant().Genre == genre)
    return NumeroCourant();
  return TNumeroArticle();
}

std::int32_t TModuleRessource::EffectifRessource() const {
  if (!Table()) return 0;
  const TArticleRessource& a = ArticleCourant();
  switch (a.Genre) {
    case GR_Groupe: return a.Effectif;
    case GR_Classe:
    case GR_PartieNommee:
    case GR_PartieSansNom: return Contexte().Parametres.GestionParEleves ? a.Effectif : a.EffectifSaisi;
    default: return a.EffectifSaisi;
  }
}

bool TModuleRessource::ChercherPremiereRessourceDuGenre(std::uint8_t genre) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  TArticleRessource& a = Article();
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  a.Partition = INT32_MIN;
  if (XiRechercher(table, 1) > 0 && (StatutXi == 1 || StatutXi == 2) && ArticleCourant().Genre == genre) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

bool TModuleRessource::ParcourirDepuis(std::uint8_t genre, std::int32_t partition, bool touteLaPartition,
                                       const std::function<bool()>& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  TArticleRessource& a = Article();
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  a.Partition = touteLaPartition ? partition : INT32_MIN;
  auto dedans = [&] {
    return ArticleCourant().Genre == genre && (!touteLaPartition || ArticleCourant().Partition == partition);
  };
  bool present = XiRechercher(table, 1) > 0 && (StatutXi == 1 || StatutXi == 2) && dedans();
  bool reponse = false;
  while (present && !reponse) {
    const std::uint32_t courant = XiNumeroCourant(table);
    // The next one is taken first: the action may delete this one.
    const std::uint32_t suivant = XiAccederAuSuivant(table, 1) && dedans() ? XiNumeroCourant(table) : 0;
    XiAccederArticle(table, courant);
    reponse = action();
    present = !reponse && suivant != 0 && XiAccederArticle(table, suivant);
  }
  return reponse;
}

bool TModuleRessource::ParcourirRessourcesDuGenre(std::uint8_t genre, const std::function<bool()>& action) {
  return ParcourirDepuis(genre, 0, false, action);
}

bool TModuleRessource::ParcourirRessourcesDePartition(std::uint8_t genre, std::int32_t partition,
                                                      const std::function<bool()>& action) {
  return ParcourirDepuis(genre, partition, true, action);
}

std::int32_t TModuleRessource::ParcourirRessources(const std::function<std::int32_t()>& action) {
  std::int32_t reponse = 0;
  Parcourir([&] {
    reponse = action();
    return reponse != 0;
  });
  return reponse;
}

TNumeroArticle TModuleRessource::CreerRessource(std::uint8_t genre, std::string_view code, std::string_view nom,
                                                std::string_view nomLong) {
  TypeTableXi table = Table();
  if (!table || genre >= GR_Nombre) return TNumeroArticle();
  TCommandeEnCours enCours(CM_CREER_RESSOURCE);
  TArticleRessource a;
  std::memset(&a, 0, sizeof a);
  a.Genre = genre;
  a.Code = code;
  a.Nom = nom;
  a.NomLong = nomLong;
  // A second blank resource of a genre would pass for its default one.
  if (EstBlanche(a) && RessourceParDefaut(genre).Valeur != 0) return TNumeroArticle();
  if (genre == GR_Salle) {
    if (auto* sites = dynamic_cast<TModuleTable*>(Contexte().Modules[GT_Sites].get())) a.Site = sites->NumeroParDefaut().Valeur;
  }
  std::memcpy(table, &a, sizeof a);
  return Inserer() ? NumeroCourant() : TNumeroArticle();
}

TNumeroArticle TModuleRessource::DupliquerRessourceCourante(std::int32_t partition) {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return TNumeroArticle();
  TArticleRessource a;
  XiLireArticle(table, NumeroCourant().Valeur, &a);
  if (!EstPartie(a.Genre) || partition == 0 || !DroitCreerTDEtOptions()) return TNumeroArticle();
  TCommandeEnCours enCours(CM_DUPLIQUER_RESSOURCE);
  // A copy of the part: no student, no lock, no anomaly yet.
  a.Identifiant = 0;
  a.Partition = partition;
  a.Effectif = 0;
  a.Marque = 0;
  a.Verrou = 0;
  a.Proprietaire = "";
  std::memset(a.Anomalies, 0, sizeof a.Anomalies);
  std::memcpy(table, &a, sizeof a);
  return Inserer() ? NumeroCourant() : TNumeroArticle();
}

bool TModuleRessource::EnregistrerEffectifCourant(std::int32_t effectif) {
  if (!Table() || NumeroCourant().Valeur == 0) return false;
  Article().Effectif = effectif;
  return Reecrire();
}

bool TModuleRessource::ModifierCiviliteRessourceCourante(TNumeroArticle civilite) {
  return ModifierReferenceCourante(CM_MODIFIER_CIVILITE_RESSOURCE, ChampCivilite, civilite);
}

bool TModuleRessource::ModifierStatutRessourceCourante(TNumeroArticle statut) {
  return ModifierReferenceCourante(CM_MODIFIER_STATUT_RESSOURCE, ChampStatut, statut);
}

bool TModuleRessource::ModifierSiteRessourceCourante(TNumeroArticle site) {
  return ModifierReferenceCourante(CM_MODIFIER_SITE_RESSOURCE, ChampSite, site);
}

// No right of the resources' own is asked: these setters carry the
// deletion of the record referred to, which was granted, and a refusal
// would leave the resource on a freed record number.
bool TModuleRessource::ModifierReferenceCourante(std::uint32_t code, std::uint8_t champ, TNumeroArticle numero) {
  TypeTableXi table = Table();
  const std::uint32_t courant = XiNumeroCourant(table);
  if (!table || courant == 0 || !XiArticleExiste(table, courant)) return false;
  const TChampTable& c = Description().Champs[champ];
  if (numero.Valeur != 0) {
    const TypeTableXi autre = Contexte().TablesXi[c.GenreReference];
    if (!autre || !XiArticleExiste(autre, numero.Valeur)) return false;
  }
  TCommandeEnCours enCours(code);
  // The stored record: the buffer may hold anything.
  XiAccederArticle(table, courant);
  EcrirePetitBoutiste<std::uint32_t>(table + c.Decalage, numero.Valeur);
  return Reecrire();
}

void TModuleRessource::RemplacerReference(std::uint32_t TArticleRessource::*champ, TNumeroArticle ancien,
                                          TNumeroArticle remplacement, int genre,
                                          bool (TModuleRessource::*modifier)(TNumeroArticle)) {
  if (!Table() || ancien.Valeur == 0) return;
  Parcourir(
      [&] {
        const TArticleRessource& a = ArticleCourant();
        if (a.*champ == ancien.Valeur && (genre < 0 || a.Genre == genre)) (this->*modifier)(remplacement);
        return false;
      },
      1);
}

void TModuleRessource::RemplacerCivilite(TNumeroArticle civilite, TNumeroArticle remplacement) {
  RemplacerReference(&TArticleRessource::Civilite, civilite, remplacement, -1,
                     &TModuleRessource::ModifierCiviliteRessourceCourante);
}

void TModuleRessource::RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement) {
  RemplacerReference(&TArticleRessource::Statut, statut, remplacement, GR_Professeur,
                     &TModuleRessource::ModifierStatutRessourceCourante);
}

void TModuleRessource::RemplacerSite(TNumeroArticle site, TNumeroArticle remplacement) {
  RemplacerReference(&TArticleRessource::Site, site, remplacement, -1, &TModuleRessource::ModifierSiteRessourceCourante);
}

void TModuleRessource::CreerArticlesParDefaut() {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (std::uint8_t genre = 0; genre < GR_Nombre; ++genre)
    if (RessourceParDefaut(genre).Valeur == 0) CreerRessource(genre, "", "", "");
}

bool TModuleRessource::Refuse(const TLigneCommande& ligne) {
  if (ligne.Genre != TGenreCommande::Supprimer) return false;
  TypeTableXi table = Table();
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0 || !XiArticleExiste(table, numero)) return true;
  // The stored record: the buffer may hold anything.
  XiAccederArticle(table, numero);
  return EstParDefaut() || !DroitSurGenre(ArticleCourant().Genre, TActionDroit::Supprimer);
}

void TModuleRessource::AvantSuppression(TNumeroArticle numero) {
  const std::uint8_t genre = GenreRessource(numero);
  if (genre == GR_Classe && SupprimerPartitionsClasse) SupprimerPartitionsClasse(numero);
  if (SupprimerRelationsRessource) SupprimerRelationsRessource(numero);
  if (SupprimerRelationsEleves) SupprimerRelationsEleves(numero);
  if (SupprimerIndisponibilites) SupprimerIndisponibilites(numero);
  if (const int famille = GenreFamilleDuGenre(genre); famille >= 0 && SupprimerRelationsFamilleElement)
    SupprimerRelationsFamilleElement(std::uint8_t(famille), numero);
}

bool TModuleRessource::ModifierLiensSelonEleves(std::span<const TNumeroArticle> ressources, bool selonEleves) {
  if (ressources.empty()) return true;
  TypeTableXi table = Table();
  if (!table || !DroitModifierDiplomes()) return false;
  TCommandeEnCours enCours(CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS);
  bool resultat = false;
  {
    TPositionSauvee garde(table);
    for (TNumeroArticle n : ressources) {
      if (!AllerARessource(n)) continue;
      const std::uint8_t genre = ArticleCourant().Genre;
      if (genre < GR_Groupe || genre > GR_PartieSansNom) continue;
      if (!(genre == GR_Classe ? DroitModifierDiplomes() : DroitModifierTDEtOptions())) continue;
      Article().LiensSelonEleves = selonEleves ? 1 : 0;
      resultat = Reecrire();
      if (resultat && genre == GR_Classe && ChangerLiensSelonEleves) ChangerLiensSelonEleves(n, selonEleves);
    }
  }
  RepondreRequete(CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS, 1, EmballerIdentifiants({}), false);
  return resultat;
}

bool TModuleRessource::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  if (code == CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS) {
    std::uint8_t selonEleves = 0;
    std::vector<TIdentifiant> identifiants;
    if (!lecteur.Octet(selonEleves) || !lecteur.Identifiants(identifiants)) return false;
    return ModifierLiensSelonEleves(Numeros(identifiants), selonEleves != 0);
  }
  if (code != CM_DUPLIQUER_RESSOURCE) return false;
  std::int32_t partition = 0;
  if (!lecteur.Entier(partition)) return false;
  TypeTableXi table = Table();
  if (!table) return false;
  TCommandeEnCours enCours(CM_DUPLIQUER_RESSOURCE);
  TNumeroArticle nouvelle;
  std::uint8_t identifiant[4] = {};
  {
    TPositionSauvee garde(table);
    if (AllerARessource(TIdentifiant(std::int32_t(valeur)))) nouvelle = DupliquerRessourceCourante(partition);
    if (nouvelle.Valeur != 0) std::memcpy(identifiant, table, 4);
  }
  RepondreRequete(CM_DUPLIQUER_RESSOURCE, nouvelle.Valeur != 0 ? 1 : 0, identifiant, false);
  return nouvelle.Valeur != 0;
}

TModuleRessource& InstallerModuleRessource(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleRessource>(contexte);
  TModuleRessource& ressources = *module;
  contexte.Modules[kGenreTableRessource] = std::move(module);
  ressources.EnregistrerExecuteur();
  return ressources;
}

TModuleRessource* ModuleRessource() {
  if (!ContextePlanningExiste()) return nullptr;
  return dynamic_cast<TModuleRessource*>(ContextePlanning().Modules[kGenreTableRessource].get());
}
