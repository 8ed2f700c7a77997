/*
 * Manages the partitions of classes: finding, listing, colouring, creating, duplicating, deleting
 * and loading them. A partition points to its class by record number, while its parts point to it
 * by IdentifiantPartition, a number drawn from a counter in the context. Lookups write the sought
 * values into the table's own buffer, which is also the current record, so methods that must keep
 * their place hold a TPositionSauvee. Creating a partition recolours those of its class, and
 * deleting one first deletes its parts. The resource module must be installed first, since
 * InstallerModulePartition hooks the deletion of a class's partitions onto it.
 */
#include "planning/tables/Partition.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/values/Comparaisons.h"
#include "kernel/values/Version.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// These values are positions in d.Champs, so both lists must keep the same order. ChampNom and
// ChampNom15 describe the same member with different lengths.
enum : std::uint8_t { ChampNom, ChampNom15, ChampIdentifiant, ChampClasse, ChampCouleur };

// The numbers a duplicate's name may take before the duplication gives up.
constexpr int kDernierNumeroDuplication = 999;

TDescriptionTable Construire() {
  using A = TArticlePartition;
  TDescriptionTable d;
  d.Nom = "Partition";
  d.Module = MC_Partition;
  d.Genre = kGenreTablePartition;
  d.Extension = ".PRT";
  d.TailleArticle = sizeof(A);
  d.NombreCles = 3;
  d.CleIdentifiant = 2;
  d.Champs = {
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 30},
      // The older bases kept 15 characters.
      {offsetof(A, Nom), TGenreChamp::ChaineCourte, 15},
      {offsetof(A, IdentifiantPartition), TGenreChamp::Entier},
      {offsetof(A, Classe), TGenreChamp::Reference, 0, GT_Ressources},
      {offsetof(A, Couleur), TGenreChamp::Entier},
  };
  // Key 1 sorts by class and then by name, which lets PartitionsDeClasse read a class's partitions
  // in one run, the empty name first. Key 3 serves the search by IdentifiantPartition.
  d.Cles = {
      {1,
       true,
       {{offsetof(A, Classe), 4, &ComparerCardinaux},
        {offsetof(A, Nom), sizeof(TShortString<30>), &ComparerChainesCourtes}}},
      {2, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
      {3, false, {{offsetof(A, IdentifiantPartition), 4, &ComparerEntiers}}},
  };
  // Each pair gives a position in the stored record and the field found there. A 15-character name
  // takes 16 bytes with its length, so the class follows at 16 and the colour at 20, 24 bytes in
  // all. The first layout has no identifier, and ApresDeserialisation recognises it by its index
  // 0, so no layout may be put before it.
  d.Dispositions = {
      {{0, 0, 0, 0}, 24, {{0, ChampNom15}, {16, ChampClasse}, {20, ChampCouleur}}},
      {{3, 0, 0, 0}, 28, {{0, ChampNom15}, {16, ChampIdentifiant}, {20, ChampClasse}, {24, ChampCouleur}}},
      {{4, 0, 8, 0},
       kTailleFormePartition,
       {{0, ChampNom}, {32, ChampIdentifiant}, {36, ChampClasse}, {40, ChampCouleur}}},
  };
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0200, TGenreCommande::ModifierTout},
      {0x0201, TGenreCommande::ModifierChamp, ChampNom},
      {0x0300, TGenreCommande::Supprimer},
      {0x0301, TGenreCommande::SupprimerTous},
      {0x0100, TGenreCommande::Propre},
      {0x0101, TGenreCommande::Propre},
  };
  // A partition holds parts of a class: the rights of the parts (a deleted
  // part's own deletion asks its right again).
  DonnerDroits(d, DroitRequis(DF_CreerTDEtOptions), DroitRequis(DF_ModifierTDEtOptions),
               DroitRequis(DF_SupprimerTDEtOptions));
  return d;
}

// The source's name followed by the number, the number over the name's
// last characters when both would not fit.
std::string NomNumerote(std::string_view nom, int numero) {
  const std::string chiffres = std::to_string(numero);
  // The result never exceeds the 30 characters of Nom: a 30-character name with number 12 keeps
  // its first 28, and a 10-character one with number 2 becomes 11 long.
  const std::size_t garde = std::min(nom.size(), std::size_t(30) - chiffres.size());
  return std::string(nom.substr(0, garde)) + chiffres;
}

}  // namespace

const TDescriptionTable& DescriptionPartition() {
  static const TDescriptionTable description = Construire();
  return description;
}

TModuleRessource* TModulePartition::Ressources() const {
  return ModulePlanning<TModuleRessource>(Contexte(), GT_Ressources);
}

// This slot holds the last IdentifiantPartition given out, not a record number, in spite of its
// type; hence the casts here and in the setter.
std::int32_t TModulePartition::DernierIdentifiant() const {
  return std::int32_t(Contexte().DerniersNumerosArticles[kGenreTablePartition].Valeur);
}

void TModulePartition::DefinirDernierIdentifiant(std::int32_t identifiant) const {
  Contexte().DerniersNumerosArticles[kGenreTablePartition] = TNumeroArticle(std::uint32_t(identifiant));
}

// On success the partition found is current. Otherwise the previous record is read again, or the
// cursor goes to 0 when there was none. Either way, changes to the buffer not yet written are
// lost, since the buffer carries the search key.
bool TModulePartition::AllerAPartitionParIdentifiant(std::int32_t identifiant) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  reinterpret_cast<TArticlePartition*>(table)->IdentifiantPartition = identifiant;
  if (XiRechercher(table, 3) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

bool TModulePartition::AllerAPartitionDeClasseParNom(TNumeroArticle classe, std::string_view nom) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  auto* a = reinterpret_cast<TArticlePartition*>(table);
  a->Classe = classe.Valeur;
  a->Nom = nom;
  // Only an exact match counts; PartitionsDeClasse also accepts status 2, the next record after
  // the key.
  if (XiRechercher(table, 1) > 0 && StatutXi == 1) return true;
  if (avant == 0 || !XiAccederArticle(table, avant)) XiAccederArticle(table, 0);
  return false;
}

bool TModulePartition::AllerAPartitionDePartie(TNumeroArticle ressource) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Existe(ressource)) return false;
  TArticleRessource a;
  // Read into a local copy, so the current resource doesn't move. The Partition field is used only
  // once the genre shows a part.
  XiLireArticle(r->Table(), ressource.Valeur, &a);
  return EstPartie(a.Genre) && AllerAPartitionParIdentifiant(a.Partition);
}

std::vector<TNumeroArticle> TModulePartition::PartiesPartitionCourante() {
  std::vector<TNumeroArticle> parties;
  TModuleRessource* r = Ressources();
  if (!r || !Table() || NumeroCourant().Valeur == 0) return parties;
  const std::int32_t identifiant = ArticleCourant().IdentifiantPartition;
  // Named parts come first, then unnamed ones. The numbers are all gathered before the caller
  // acts, so it may delete or duplicate parts while going through them.
  for (std::uint8_t genre : {GR_PartieNommee, GR_PartieSansNom})
    r->ParcourirRessourcesDePartition(genre, identifiant, [&] {
      parties.push_back(r->NumeroCourant());
      return false;
    });
  return parties;
}

bool TModulePartition::ParcourirPartiesPartitionCourante(const std::function<bool()>& action) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table() || !Table()) return false;
  TPositionSauvee garde(Table());
  TPositionSauvee gardeRessources(r->Table());
  // A part deleted by an earlier call of the action is skipped, because AllerARessource fails on
  // it. The first true answer ends the walk, and both cursors are put back.
  for (TNumeroArticle partie : PartiesPartitionCourante())
    if (r->AllerARessource(partie) && action()) return true;
  return false;
}

std::int32_t TModulePartition::NombrePartiesPartitionCourante() {
  return std::int32_t(PartiesPartitionCourante().size());
}

std::vector<TNumeroArticle> TModulePartition::PartitionsDeClasse(TNumeroArticle classe, int genre) {
  std::vector<TNumeroArticle> partitions;
  TypeTableXi table = Table();
  if (!table) return partitions;
  TPositionSauvee garde(table);
  auto* a = reinterpret_cast<TArticlePartition*>(table);
  // The zeroed buffer leaves an empty name, which sorts before any other in the class. The search
  // thus lands on the unnamed partition if there is one (status 1), or else on the next record
  // (status 2), which the loop checks for its class.
  std::memset(a, 0, sizeof *a);
  a->Classe = classe.Valeur;
  bool present = XiRechercher(table, 1) > 0 && (StatutXi == 1 || StatutXi == 2);
  while (present && ArticleCourant().Classe == classe.Valeur) {
    const bool sansNom = ArticleCourant().Nom.Vide();
    // A negative genre takes every partition of the class, GR_PartieSansNom those with an empty
    // name, and any other value those with a name.
    if (genre < 0 || (genre == GR_PartieSansNom) == sansNom) partitions.push_back(NumeroCourant());
    present = XiAccederAuSuivant(table, 1);
  }
  return partitions;
}

// The class is the current resource, and nothing is walked if that is another genre. As `genre` is
// unsigned here, it always selects either the named or the unnamed partitions.
bool TModulePartition::ParcourirPartitionsDeClasse(std::uint8_t genre, const std::function<bool()>& action) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table || r->NumeroCourant().Valeur == 0 || r->ArticleCourant().Genre != GR_Classe)
    return false;
  TPositionSauvee garde(table);
  for (TNumeroArticle p : PartitionsDeClasse(r->NumeroCourant(), genre))
    if (XiAccederArticle(table, p.Valeur) && action()) return true;
  return false;
}

void TModulePartition::AlternerCouleursParties(bool siChangee) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table || r->NumeroCourant().Valeur == 0 || r->ArticleCourant().Genre != GR_Classe) return;
  const TNumeroArticle classe = r->NumeroCourant();
  TPositionSauvee garde(table);
  // Starting from neither of the two alternating colours makes the first named partition with
  // parts take kCouleurSarcelle.
  std::int32_t courante = kCouleurSansNom;
  for (TNumeroArticle p : PartitionsDeClasse(classe, GR_PartieNommee)) {
    if (!XiAccederArticle(table, p.Valeur)) continue;
    const std::int32_t avant = ArticleCourant().Couleur;
    // A partition without parts keeps its colour and doesn't count in the alternation. If A and C
    // have parts and B has none, A gets kCouleurSarcelle, B is unchanged and C gets
    // kCouleurPourpre.
    if (NombrePartiesPartitionCourante() > 0) {
      courante = courante == kCouleurSarcelle ? kCouleurPourpre : kCouleurSarcelle;
      reinterpret_cast<TArticlePartition*>(table)->Couleur = courante;
    }
    // With `siChangee` only the records whose colour really changed are written; without it each
    // one is, even unchanged.
    if (!siChangee || ArticleCourant().Couleur != avant) Reecrire();
  }
  for (TNumeroArticle p : PartitionsDeClasse(classe, GR_PartieSansNom)) {
    if (!XiAccederArticle(table, p.Valeur)) continue;
    const std::int32_t avant = ArticleCourant().Couleur;
    reinterpret_cast<TArticlePartition*>(table)->Couleur = kCouleurSansNom;
    courante = kCouleurSarcelle;
    if (!siChangee || avant != kCouleurSansNom) Reecrire();
  }
}

// The caller must have checked that the table exists. On success the new partition is the current
// record, with an identifier one above the counter.
TNumeroArticle TModulePartition::InsererPartition(std::string_view nom, TNumeroArticle classe) {
  TypeTableXi table = Table();
  ViderArticle();
  auto* a = reinterpret_cast<TArticlePartition*>(table);
  const std::int32_t identifiant = DernierIdentifiant() + 1;
  a->IdentifiantPartition = identifiant;
  a->Nom = nom;
  a->Classe = classe.Valeur;
  if (!Inserer()) return TNumeroArticle();
  // The counter moves only after the insertion succeeded, so a refused name uses up no identifier.
  DefinirDernierIdentifiant(identifiant);
  return NumeroCourant();
}

TNumeroArticle TModulePartition::CreerPartition(std::string_view nom, TNumeroArticle classe) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table) return TNumeroArticle();
  TCommandeEnCours enCours(CM_CREER_PARTITION);
  TPositionSauvee gardeRessources(r->Table());
  // Making the class current is also what AlternerCouleursParties relies on below, as it works on
  // the current resource.
  if (!r->AllerARessource(classe) || r->ArticleCourant().Genre != GR_Classe || r->EstRessourceParDefaut())
    return TNumeroArticle();
  const TNumeroArticle cree = InsererPartition(nom, classe);
  std::uint8_t numero[4] = {};
  if (cree.Valeur != 0) {
    {
      // Recolouring goes through the class's other partitions and rewrites records; the cursor
      // must be back on the new one before the first bytes of its buffer are copied into the
      // reply.
      TPositionSauvee garde(table);
      AlternerCouleursParties();
    }
    std::memcpy(numero, table, 4);
  }
  RepondreRequete(CM_CREER_PARTITION, cree.Valeur != 0 ? 1 : 0, numero, false);
  return cree;
}

TNumeroArticle TModulePartition::NouvellePartitionPourDuplication(TNumeroArticle classe) {
  TypeTableXi table = Table();
  if (!table || NumeroCourant().Valeur == 0) return TNumeroArticle();
  const TNumeroArticle source = NumeroCourant();
  // A copy of the name, because CreerPartition clears the buffer it comes from.
  const std::string nom(ArticleCourant().Nom.Vue());
  if (TNumeroArticle n = CreerPartition(nom, classe); n.Valeur != 0) return n;
  if (nom.empty()) {
    // An unnamed partition can't be told apart by a number, so the one the class already has is
    // used, and the duplicated parts join it.
    if (AllerAPartitionDeClasseParNom(classe, "")) return NumeroCourant();
    XiAccederArticle(table, source.Valeur);
    return TNumeroArticle();
  }
  // Another number only while the failure was a name taken in the class:
  // any other refusal would refuse every name.
  std::string essai = nom;
  for (int numero = 2; numero <= kDernierNumeroDuplication; ++numero) {
    if (!AllerAPartitionDeClasseParNom(classe, essai)) break;
    // Always built from the source's name, so numbers don't pile up: with "Groupe" taken the loop
    // tries "Groupe2", then "Groupe3" if that is taken too, and so on up to 999.
    essai = NomNumerote(nom, numero);
    if (TNumeroArticle n = CreerPartition(essai, classe); n.Valeur != 0) return n;
  }
  // On failure the source is current again, whereas the successful returns leave the new partition
  // current for DupliquerPartitionCourante to read.
  XiAccederArticle(table, source.Valeur);
  return TNumeroArticle();
}

bool TModulePartition::DupliquerPartitionCourante(TNumeroArticle classe) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !r->Table() || !table) return false;
  TCommandeEnCours enCours(CM_DUPLIQUER_PARTITION);
  bool resultat = false;
  {
    TPositionSauvee gardeRessources(r->Table());
    if (r->AllerARessource(classe) && NumeroCourant().Valeur != 0 && XiArticleExiste(table, NumeroCourant().Valeur)) {
      XiAccederArticle(table, NumeroCourant().Valeur);
      // Listed before the creation, which makes another partition current and would give its parts
      // instead.
      const std::vector<TNumeroArticle> parties = PartiesPartitionCourante();
      const TNumeroArticle nouvelle = NouvellePartitionPourDuplication(classe);
      if (nouvelle.Valeur != 0) {
        const std::int32_t identifiant = ArticleCourant().IdentifiantPartition;
        for (TNumeroArticle partie : parties)
          if (r->AllerARessource(partie)) r->DupliquerRessourceCourante(identifiant);
        // Duplicating parts may move the partition cursor, and the reply below takes its number
        // from the current buffer.
        XiAccederArticle(table, nouvelle.Valeur);
        resultat = true;
      }
    }
  }
  std::uint8_t numero[4] = {};
  if (resultat) std::memcpy(numero, table, 4);
  RepondreRequete(CM_DUPLIQUER_PARTITION, resultat ? 1 : 0, numero, false);
  return resultat;
}

// Works while the partition is still current, since its parts are found through its identifier.
// They are listed first, so deleting one doesn't disturb the rest.
void TModulePartition::AvantSuppression(TNumeroArticle) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return;
  TPositionSauvee garde(r->Table());
  for (TNumeroArticle partie : PartiesPartitionCourante())
    if (r->AllerARessource(partie)) r->SupprimerRessourceCourante();
}

// Removing a partition may leave two neighbours of the same colour. Nothing is recoloured unless
// the current resource is a class.
void TModulePartition::ApresSuppression() { AlternerCouleursParties(); }

void TModulePartition::SupprimerPartitionsClasse(TNumeroArticle classe) {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  // -1 takes named and unnamed partitions alike. Each goes through SupprimerCourant on its own.
  for (TNumeroArticle p : PartitionsDeClasse(classe, -1))
    if (XiAccederArticle(table, p.Valeur)) SupprimerCourant();
}

void TModulePartition::SupprimerPartitionsOrphelines() {
  TModuleRessource* r = Ressources();
  Parcourir([&] {
    if (!(r && r->Existe(TNumeroArticle(ArticleCourant().Classe)))) SupprimerCourant();
    return false;
  });
}

bool TModulePartition::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  auto* a = reinterpret_cast<TArticlePartition*>(article);
  // Its class unknown: not loaded, and no identifier spent on it.
  if (a->Classe == 0) return false;
  // The oldest layout stored no identifier, so each record takes the next one. In the others a
  // larger identifier raises the counter: with the counter at 5, loading 9 brings it to 9 and the
  // next creation gets 10, while loading 3 changes nothing.
  if (IndiceDisposition() == 0) {
    a->IdentifiantPartition = DernierIdentifiant() + 1;
    DefinirDernierIdentifiant(a->IdentifiantPartition);
  } else if (a->IdentifiantPartition > DernierIdentifiant()) {
    DefinirDernierIdentifiant(a->IdentifiantPartition);
  }
  return true;
}

bool TModulePartition::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur, TLecteurParametres& lecteur) {
  TModuleRessource* r = Ressources();
  TypeTableXi table = Table();
  if (!r || !table) return false;
  switch (code) {
    case CM_CREER_PARTITION: {
      std::span<const std::uint8_t> octets;
      if (!lecteur.Octets(36, octets)) return false;
      // The block is a length byte, up to 30 characters of name, and the class's identifier at 32.
      // Capping the length keeps an announced 200 from reading the identifier as part of the name.
      const std::size_t n = std::min<std::size_t>(octets[0], 30);
      const std::string nom(reinterpret_cast<const char*>(octets.data() + 1), n);
      const TNumeroArticle classe = r->Numero(TIdentifiant(LirePetitBoutiste<std::int32_t>(octets.data() + 32)));
      return classe.Valeur != 0 && CreerPartition(nom, classe).Valeur != 0;
    }
    case CM_DUPLIQUER_PARTITION: {
      std::int32_t identifiantClasse = 0;
      if (!lecteur.Entier(identifiantClasse)) return false;
      const TNumeroArticle classe = r->Numero(TIdentifiant(identifiantClasse));
      // Taken before the partition is looked up, so the cursor returns to its place whether the
      // command succeeds or not.
      TPositionSauvee garde(table);
      if (classe.Valeur == 0 || !AllerAPartition(TIdentifiant(std::int32_t(valeur)))) return false;
      return DupliquerPartitionCourante(classe);
    }
    default:
      return false;
  }
}

TModulePartition& InstallerModulePartition(TContextePlanning& contexte) {
  auto module = std::make_unique<TModulePartition>(contexte);
  // The reference stays valid after the move, because the context then owns the same object. The
  // hook below captures it and must not outlive the module.
  TModulePartition& partitions = *module;
  contexte.Modules[kGenreTablePartition] = std::move(module);
  partitions.EnregistrerExecuteur();
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->SupprimerPartitionsClasse = [&partitions](TNumeroArticle classe) { partitions.SupprimerPartitionsClasse(classe); };
  return partitions;
}

// The hook and the executor are removed before the module is destroyed, so that neither can call
// into it afterwards.
void RetirerModulePartition(TContextePlanning& contexte) {
  if (auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources))
    r->SupprimerPartitionsClasse = nullptr;
  contexte.Commandes.EnregistrerExecuteur(MC_Partition, nullptr);
  contexte.Modules[kGenreTablePartition].reset();
}

TModulePartition* ModulePartition() {
  return ModulePlanning<TModulePartition>(kGenreTablePartition);
}
