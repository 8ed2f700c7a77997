/*
 * Runs any planning table from its description: its keys, file layouts, fields and command rows. A
 * client's command enters by ExecuterCommande, which checks the right, reads the parameters and
 * calls the same change methods the program calls itself. These prepare the record in the table's
 * shared buffer, then Inserer, Reecrire or Effacer touch the table and notify the base. Loading
 * and saving go through Deserialiser and Serialiser, which turn references from identifiers into
 * record numbers and back. Because buffer and cursor are shared, methods that move them save the
 * position first.
 */
#include "planning/tables/ModuleTable.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/CodeCommande.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

// The base is read on top of the open one (a merge).

// A short string of that capacity from its bytes, its length cut to the capacity.
void CopierChaineCourte(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t capacite) {
  const std::uint8_t longueur = std::min(source[0], capacite);
  destination[0] = longueur;
  std::memcpy(destination + 1, source + 1, longueur);
  // The bytes past the text are cleared so that nothing of a longer former value stays: a text of
  // 5 characters in a capacity of 30 clears 25 bytes.
  std::memset(destination + 1 + longueur, 0, std::size_t(capacite - longueur));
}

// References are copied as they are; a caller going between file and memory must use
// ChampVersArticle or ChampVersFichier instead.
void CopierChamp(const TChampTable& champ, const std::uint8_t* source, std::uint8_t* destination) {
  if (champ.Genre == TGenreChamp::ChaineCourte)
    CopierChaineCourte(source, destination, champ.Capacite);
  else
    std::memcpy(destination, source, champ.Taille());
}

}  // namespace

// The size is the same in the record and in the file form. A short string counts its length byte,
// so a capacity of 30 takes 31 bytes.
std::size_t TChampTable::Taille() const {
  switch (Genre) {
    case TGenreChamp::ChaineCourte:
      return std::size_t(Capacite) + 1;
    case TGenreChamp::Entier:
    case TGenreChamp::Reference:
      return 4;
    case TGenreChamp::Octet:
      return 1;
    case TGenreChamp::Reel:
      return 8;
    case TGenreChamp::Octets:
      return Capacite;
  }
  return 0;
}

void DonnerDroits(TDescriptionTable& description, TDroitCommande creer, TDroitCommande modifier,
                  TDroitCommande supprimer) {
  for (TLigneCommande& ligne : description.Commandes) {
    // A row that already has a rule keeps it, so a table sets its exceptions before calling this.
    if (ligne.Droit.Regle != TRegleDroit::Aucune) continue;
    switch (ligne.Genre) {
      case TGenreCommande::ParDefaut:
      case TGenreCommande::Creer:
      case TGenreCommande::CreerChamp:
        ligne.Droit = creer;
        break;
      case TGenreCommande::ModifierTout:
      case TGenreCommande::ModifierChamp:
        ligne.Droit = modifier;
        break;
      case TGenreCommande::Supprimer:
      case TGenreCommande::SupprimerListe:
        ligne.Droit = supprimer;
        break;
      case TGenreCommande::SupprimerTous:
        ligne.Droit = kDroitAdministrateur;
        break;
      case TGenreCommande::Propre:
        // A table's own command is classed by the high byte of its operation: 0x0203 gives 0x02, a
        // change, while 0x0400 gives 0x04, which falls to the administrator.
        switch (ligne.Operation >> 8) {
          case 0x00:
          case 0x01: ligne.Droit = creer; break;
          case 0x02: ligne.Droit = modifier; break;
          case 0x03: ligne.Droit = supprimer; break;
          default: ligne.Droit = kDroitAdministrateur; break;
        }
        break;
    }
  }
  // A code with no row at all is held to the strictest rule, so a forgotten row closes a command
  // to ordinary users rather than opening it.
  description.DroitSansLigne = kDroitAdministrateur;
}

TModuleTable::TModuleTable(const TDescriptionTable& description, TContextePlanning& contexte)
    : description_(description), contexte_(contexte), tampon_(std::size_t(description.TailleArticle)) {
  assert(description.Genre < kNombreGenresTables);
  assert(!description.Dispositions.empty());
}

TModuleTable::~TModuleTable() {
  // The section goes first, since it was declared with the address of the table's handle and the
  // table is about to be destroyed.
  section_.reset();
  LibererTable();
}

// Methods that write in the buffer or move the cursor take the table from here; Poignee gives the
// bare handle for plain lookups. Both are null before CreerTable and after LibererTable, which
// callers test.
TypeTableXi TModuleTable::Table() const {
  const TypeTableXi table = contexte_.TablesXi[description_.Genre];
  return table ? XiTampon(table) : nullptr;
}

TypeTableXi TModuleTable::Poignee() const { return contexte_.TablesXi[description_.Genre]; }

TModuleTable* ModuleTableDuGenre(std::uint8_t genre) {
  return ModulePlanning<TModuleTable>(genre);
}

bool ArticleExiste(const TModuleTable* module, std::uint32_t numero) {
  return module && numero != 0 && module->Poignee() && XiArticleExiste(module->Poignee(), numero);
}

std::uint32_t TModuleTable::Code(std::uint16_t operation) const {
  return CodeCommande(description_.Module, operation);
}

// --- life

void TModuleTable::CreerTable() {
  // A table already there is destroyed, so calling this again starts from an empty one.
  LibererTable();
  TypeTableXi& table = contexte_.TablesXi[description_.Genre];
  XiCreerTable(table, -1, description_.TailleArticle, description_.NombreCles);
  for (const TCleTable& cle : description_.Cles) {
    XiDefinirIndex(table, cle.Index, std::int32_t(cle.Segments.size()), cle.Unique);
    // Segments are numbered from 1 in the order of the description, which is also their rank in
    // the comparison; each is given as an address inside the table's buffer.
    std::int32_t n = 0;
    for (const TSegmentXi& s : cle.Segments)
      XiDefinirSegment(table, cle.Index, ++n, table + s.Decalage, s.Valeur, s.Routine);
  }
  // Every reference another table's file holds to this one is looked up by
  // identifier as that file is read, right after this one: that order is
  // built with the read.
  XiConstruireALaFinDuChargement(table, description_.CleIdentifiant);
}

void TModuleTable::LibererTable() {
  TypeTableXi& table = contexte_.TablesXi[description_.Genre];
  if (!table) return;
  XiDetruireTable(table);
  // The handle lives in the context, where other modules look it up too; cleared, it tells them
  // the table is gone and lets this be called twice.
  table = nullptr;
}

void TModuleTable::EmpilerCurseur() {
  if (Poignee()) XiEmpilerPosition(Poignee());
}

void TModuleTable::DepilerCurseur() {
  if (Poignee()) XiDepilerPosition(Poignee());
}

// One cascade is held per kind of table: installing a second for the same kind replaces the first.
void TModuleTable::AjouterCascadeSuppression(std::uint8_t genre, TCascadeSuppression cascade) {
  cascades_[genre] = std::move(cascade);
}

void TModuleTable::RetirerCascadeSuppression(std::uint8_t genre) { cascades_.erase(genre); }

void TModuleTable::ExecuterCascadesSuppression(TNumeroArticle numero) {
  // A copy: a cascade may install or remove another.
  const std::map<std::uint8_t, TCascadeSuppression> cascades = cascades_;
  for (const auto& [genre, cascade] : cascades)
    if (cascade) cascade(numero);
}

const TDispositionFichier& TModuleTable::Disposition() const { return description_.Dispositions[disposition_]; }

void TModuleTable::EnregistrerSection(TNetBase& base) {
  const TypeVersion& version = TContextePlanning::VersionBase();
  const std::array<std::uint32_t, 4> parties{version.Partie1, version.Partie2, version.Partie3, version.Partie4};
  disposition_ = 0;
  for (std::size_t i = 0; i < description_.Dispositions.size(); ++i)
    if (description_.Dispositions[i].Version <= parties) disposition_ = i;

  TProceduresNetXi procedures;
  procedures.ProcConvertionNetXiToXi = [this](const std::uint8_t* s, std::uint8_t* d, std::int32_t identifiant,
                                              TypeGenreModif genre) {
    lectureFormeStockee_ = true;
    // The flag is lowered by a destructor so that it falls on every way out of the conversion, an
    // exception included.
    struct TFinLecture {
      bool& lecture;
      ~TFinLecture() { lecture = false; }
    } fin{lectureFormeStockee_};
    return Deserialiser(s, d, TIdentifiant(identifiant), genre);
  };
  procedures.ProcConvertionXiToNetXi = [this](const std::uint8_t* s, std::uint8_t* d, std::int32_t,
                                              TypeGenreModif genre) { return Serialiser(s, d, genre); };
  procedures.ProcApresChargement = [this] { return DefautsSection(); };
  procedures.ProcAllerAIdentifiant = [this](TIdentifiant identifiant) { return AllerA(identifiant); };
  procedures.ProcMasquerDiffusion = [this](std::uint8_t* forme) { MasquerDiffusion(forme); };
  // The former section is released before a new one is declared for the same table.
  section_.reset();
  base_ = &base;
  section_ = CreerSectionPropre(base);
  if (!section_)
    section_ = DeclarerTableXi(base, &contexte_.TablesXi[description_.Genre], Disposition().Taille,
                               description_.Extension, std::move(procedures));
  // Notifier and NotifierSuppression name the table to the base by this number, so they depend on
  // this call once a base is set.
  contexte_.NumerosTablesXi[description_.Genre] = section_->Numero;
}

std::unique_ptr<TNetXi> TModuleTable::CreerSectionPropre(TNetBase&) { return nullptr; }

void TModuleTable::EnregistrerExecuteur() {
  contexte_.Commandes.EnregistrerExecuteur(
      description_.Module, [this](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                  const std::uint8_t* parametre) {
        return ExecuterCommande(code, valeur, taille, parametre);
      });
}

// In a merge the default records are not made, since the open base is being added to rather than
// filled afresh.
bool TModuleTable::DefautsSection() {
  if (!(base_ && base_->EtatActif(EB_Fusion))) CreerParDefaut();
  return false;
}

// --- records

void TModuleTable::ViderArticle() {
  if (Table()) std::memset(Table(), 0, std::size_t(description_.TailleArticle));
}

TIdentifiant TModuleTable::IdentifiantCourant() const {
  return Poignee() ? TIdentifiant(LirePetitBoutiste<std::int32_t>(XiVue(Poignee()))) : TIdentifiant();
}

TNumeroArticle TModuleTable::NumeroCourant() const {
  return Poignee() ? TNumeroArticle(XiNumeroCourant(Poignee())) : TNumeroArticle();
}

// Searches by writing the identifier over the first four bytes of the buffer, which is why every
// record must begin with it. On success the found record is current; on failure the former
// position and buffer come back.
bool TModuleTable::AllerA(TIdentifiant identifiant) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::uint32_t avant = XiNumeroCourant(table);
  // A record current before is made current again on a failure, which
  // puts its buffer back; only a buffer that holds no record is kept aside.
  if (avant == 0) std::memcpy(tampon_.data(), table, tampon_.size());
  EcrirePetitBoutiste<std::int32_t>(table, identifiant.Valeur);
  if (XiRechercher(table, description_.CleIdentifiant) > 0 && StatutXi == 1) return true;
  // No record was current, or it can no longer be reached: the cursor is put on none and the bytes
  // set aside are restored. They are set aside only when no record was current.
  if (avant == 0 || !XiAccederArticle(table, avant)) {
    XiAccederArticle(table, 0);
    std::memcpy(table, tampon_.data(), tampon_.size());
  }
  return false;
}

// Reads through the cursor, which the guard puts back on return. A number that names no record
// gives an empty identifier.
TIdentifiant TModuleTable::Identifiant(TNumeroArticle numero) const {
  TypeTableXi table = Table();
  if (!table || !XiArticleExiste(table, numero.Valeur)) return TIdentifiant();
  TPositionSauvee garde(table);
  XiAccederArticle(table, numero.Valeur);
  return IdentifiantCourant();
}

// The key AllerA searches (the buffer's record with that identifier), looked
// up without making the record current: each reference of each record read
// from a file comes here.
TNumeroArticle TModuleTable::Numero(TIdentifiant identifiant) {
  TypeTableXi table = Poignee();
  if (!table) return TNumeroArticle();
  // The key is built in a private copy, so neither the shared buffer nor an edit under way in it
  // is disturbed.
  std::memcpy(tampon_.data(), XiVue(table), tampon_.size());
  EcrirePetitBoutiste<std::int32_t>(tampon_.data(), identifiant.Valeur);
  return TNumeroArticle(XiChercherNumero(table, description_.CleIdentifiant, tampon_.data()));
}

// Builds an array indexed by key value that gives the record number, so a lookup is one read. It
// is kept only when the key is a single 4-byte value and the values are non-negative, distinct and
// not too spread out; otherwise dense_ stays False and callers use the ordinary search.
void TCarteIdentifiants::Construire(TModuleTable& module, TypeTableXi table, std::int32_t cle) {
  module_ = &module;
  table_ = table;
  cle_ = cle;
  dense_ = false;
  numeros_.clear();
  const TDescriptionTable& description = module.Description();
  const auto ligne = std::find_if(description.Cles.begin(), description.Cles.end(),
                                  [&](const TCleTable& c) { return c.Index == cle; });
  const TypeEnteteXi* e = XiEntete(table);
  if (ligne != description.Cles.end() && ligne->Segments.size() == 1 && ligne->Segments[0].Valeur == 4 &&
      ligne->Segments[0].Decalage + 4 <= std::size_t(e->LongueurArticle)) {
    const std::size_t decalage = ligne->Segments[0].Decalage;
    const std::uint32_t nombre = e->NombreArticles;
    // Bounds the memory for sparse values: 100 records allow values up to 464, and a value of 465
    // gives up the array.
    const std::uint64_t limite = 4 * std::uint64_t(nombre) + 64;
    dense_ = true;
    std::uint32_t vus = 0;
    // Record numbers start at 1 and may have gaps, so the loop counts the records met and stops at
    // the last one rather than at the capacity.
    for (std::uint32_t numero = 1; vus < nombre && numero <= e->Capacite; ++numero) {
      const std::uint8_t* article = XiArticleEnPlace(table, numero);
      if (!article) continue;
      ++vus;
      const auto valeur = LirePetitBoutiste<std::int32_t>(article + decalage);
      if (valeur < 0 || std::uint64_t(valeur) > limite) {
        dense_ = false;
        break;
      }
      if (numeros_.size() <= std::size_t(valeur)) numeros_.resize(std::size_t(valeur) + 1, 0);
      // Two records of one value: which answers is the order's to say.
      if (numeros_[std::size_t(valeur)] != 0) {
        dense_ = false;
        break;
      }
      numeros_[std::size_t(valeur)] = numero;
    }
  }
  if (!dense_) numeros_.clear();
  // Recorded even when the array was given up, so a table that does not suit it is not scanned
  // again until its version changes.
  version_ = XiVersion(table);
}

// The answer says whether the map could decide, not whether the value was found: True with number
// 0 means no such record, False means the caller must search the table itself.
bool TCarteIdentifiants::Chercher(TModuleTable& module, std::int32_t cle, std::int32_t valeur,
                                  TNumeroArticle& numero) {
  TypeTableXi table = module.Poignee();
  numero = TNumeroArticle();
  if (!table) return true;
  // Any change of the table moves its version and makes the map stale, so it is rebuilt before
  // use. Lookups mixed with changes therefore cost a scan each time.
  if (&module != module_ || table != table_ || cle != cle_ || XiVersion(table) != version_)
    Construire(module, table, cle);
  if (!dense_) return false;
  if (valeur >= 0 && std::size_t(valeur) < numeros_.size()) numero = TNumeroArticle(numeros_[std::size_t(valeur)]);
  return true;
}

TNumeroArticle TCarteIdentifiants::Numero(TModuleTable* module, TIdentifiant identifiant) {
  if (!module) return TNumeroArticle();
  TNumeroArticle numero;
  if (Chercher(*module, module->Description().CleIdentifiant, identifiant.Valeur, numero)) return numero;
  return module->Numero(identifiant);
}

// Unknown identifiers are dropped, so the result may be shorter than the list and its positions do
// not match it.
std::vector<TNumeroArticle> TModuleTable::Numeros(std::span<const TIdentifiant> identifiants) {
  std::vector<TNumeroArticle> numeros;
  for (TIdentifiant identifiant : identifiants)
    if (TNumeroArticle numero = Numero(identifiant); numero.Valeur != 0) numeros.push_back(numero);
  return numeros;
}

std::vector<TIdentifiant> TModuleTable::Identifiants(std::span<const TNumeroArticle> numeros) const {
  std::vector<TIdentifiant> identifiants;
  for (TNumeroArticle numero : numeros)
    if (Table() && XiArticleExiste(Table(), numero.Valeur)) identifiants.push_back(Identifiant(numero));
  return identifiants;
}

std::vector<std::uint8_t> TModuleTable::EmballerIdentifiants(std::span<const TNumeroArticle> numeros) const {
  return ::EmballerIdentifiants(Identifiants(numeros));
}

// Makes each record current in key order until the action answers True, and gives that answer. A
// negative key means the description's own walking order, or the identifier's when it has none.
bool TModuleTable::Parcourir(const std::function<bool()>& action, std::int32_t cle) {
  TypeTableXi table = Table();
  if (!table) return false;
  if (cle < 0) cle = description_.CleParcours >= 0 ? description_.CleParcours : description_.CleIdentifiant;
  TPositionSauvee garde(table);
  bool reponse = false;
  bool present = XiAccederAuPremier(table, cle);
  while (!reponse && present) {
    const std::uint32_t courant = XiNumeroCourant(table);
    // The next record is chosen before the action, which may then change or delete the current
    // one. A record the action inserts just after the current one is thus not visited.
    const std::uint32_t suivant = XiAccederAuSuivant(table, cle) ? XiNumeroCourant(table) : 0;
    XiAccederArticle(table, courant);
    reponse = action();
    // The next record, unless the action took it away too.
    present = suivant != 0 && XiAccederArticle(table, suivant);
  }
  return reponse;
}

void TModuleTable::CreerParDefaut() {
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::ParDefaut);
  // The code stays in progress while the default records are created, and is withdrawn when this
  // returns. A table without such a row uses operation 0.
  TCommandeEnCours enCours(Code(ligne ? ligne->Operation : 0));
  CreerArticlesParDefaut();
}

// --- converters

TModuleTable* TModuleTable::ModuleReference(const TChampTable& champ) const {
  // A field whose kind is out of range refers to no table, and its references then read as 0.
  if (champ.GenreReference >= kNombreGenresTables) return nullptr;
  return ModulePlanning<TModuleTable>(contexte_, champ.GenreReference);
}

void TModuleTable::ChampVersArticle(const TChampTable& champ, const std::uint8_t* source,
                                    std::uint8_t* destination) const {
  if (champ.Genre != TGenreChamp::Reference) return CopierChamp(champ, source, destination);
  // A record the other table does not have (or no such table): none.
  const TIdentifiant identifiant{LirePetitBoutiste<std::int32_t>(source)};
  TModuleTable* autre = identifiant.Valeur != 0 ? ModuleReference(champ) : nullptr;
  EcrirePetitBoutiste<std::uint32_t>(destination, autre ? autre->Numero(identifiant).Valeur : 0);
}

void TModuleTable::ChampVersFichier(const TChampTable& champ, const std::uint8_t* source,
                                    std::uint8_t* destination) const {
  if (champ.Genre != TGenreChamp::Reference) return CopierChamp(champ, source, destination);
  const TNumeroArticle numero{LirePetitBoutiste<std::uint32_t>(source)};
  // The reverse of the reading: the record number, which has a meaning only in memory, becomes the
  // identifier the file keeps. Number 0 stays 0.
  TModuleTable* autre = numero.Valeur != 0 ? ModuleReference(champ) : nullptr;
  EcrirePetitBoutiste<std::int32_t>(destination, autre ? autre->Identifiant(numero).Valeur : 0);
}

namespace {

// A form's runs are a few bytes each: copied inline, by loads of fixed
// size that may overlap, rather than through a call per run.
inline void CopierOctets(std::uint8_t* destination, const std::uint8_t* source, std::size_t longueur) {
  // Copies N bytes from the start and N up to the end, which cover the run when it is between N
  // and 2N long. For 13 bytes and N of 8, they take bytes 0 to 7 and 5 to 12; bytes 5 to 7 are
  // written twice with the same values.
  auto copier = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
    std::memcpy(destination, source, N);
    std::memcpy(destination + longueur - N, source + longueur - N, N);
  };
  if (longueur > 16)
    std::memcpy(destination, source, longueur);
  else if (longueur >= 8)
    copier(std::integral_constant<std::size_t, 8>{});
  else if (longueur >= 4)
    copier(std::integral_constant<std::size_t, 4>{});
  else if (longueur > 0) {
    // Three single bytes cover lengths 1 to 3: length 3 writes places 0, 1 and 2, length 2 writes
    // 0, 1 and 1, length 1 writes place 0 three times.
    destination[0] = source[0];
    destination[longueur / 2] = source[longueur / 2];
    destination[longueur - 1] = source[longueur - 1];
  }
}

// A short string of 3 characters (the users' codes of most records), cut
// to its capacity and zero past its length, as CopierChaineCourte leaves it.
inline void CopierChaine3(const std::uint8_t* source, std::uint8_t* destination) {
  // Each character is tested against the length, so bytes past the text in the source never reach
  // the record: length 1 copies one character and clears two.
  const std::uint8_t longueur = std::min<std::uint8_t>(source[0], 3);
  destination[0] = longueur;
  destination[1] = longueur > 0 ? source[1] : 0;
  destination[2] = longueur > 1 ? source[2] : 0;
  destination[3] = longueur > 2 ? source[3] : 0;
}

// The ways a layout's copy is made (TLectureForme::TCopie::Sorte).
enum : std::uint8_t {
  // The order of these values is the order of the loops in Deserialiser, since the copies are
  // sorted by them. A new way needs its loop at the matching place; the last two share the final
  // loop.
  kCopie1,
  kCopie2,
  kCopie4,
  kCopie8,
  kCopie16,
  kCopieOctets,
  kCopieChaine3,
  kCopieChaine,
  kCopieChamp,
};

}  // namespace

bool TModuleTable::Deserialiser(const std::uint8_t* formeFichier, std::uint8_t* article, TIdentifiant identifiant,
                                TypeGenreModif genre) const {
  // A deletion brings no form to read, so nothing is converted.
  if (genre == GM_Suppression) return true;
  const TLectureForme& lecture = LectureForme();
  // A real that is no number (NaN, an infinity) has no place in the order of
  // a key, whose searches then miss records and let a unique key twice:
  // the record is refused before any byte of it is taken.
  for (std::uint32_t decalage : lecture.Reels) {
    double valeur;
    std::memcpy(&valeur, formeFichier + decalage, sizeof valeur);
    if (!std::isfinite(valeur)) return false;
  }
  PreparerArticle(Disposition(), article, genre);
  // The copies come grouped by their way (see LectureForme): one loop per
  // way, whose length each record of the layout repeats, rather than a jump
  // chosen per copy, which the processor mispredicts from one copy to the next.
  const TLectureForme::TCopie* copie = lecture.Copies.data();
  const TLectureForme::TCopie* const fin = copie + lecture.Copies.size();
  auto source = [&] { return formeFichier + copie->Fichier; };
  auto destination = [&] { return article + copie->Article; };
  for (; copie != fin && copie->Sorte == kCopie1; ++copie) *destination() = *source();
  for (; copie != fin && copie->Sorte == kCopie2; ++copie) std::memcpy(destination(), source(), 2);
  for (; copie != fin && copie->Sorte == kCopie4; ++copie) std::memcpy(destination(), source(), 4);
  for (; copie != fin && copie->Sorte == kCopie8; ++copie) std::memcpy(destination(), source(), 8);
  for (; copie != fin && copie->Sorte == kCopie16; ++copie) std::memcpy(destination(), source(), 16);
  for (; copie != fin && copie->Sorte == kCopieOctets; ++copie) CopierOctets(destination(), source(), copie->Longueur);
  for (; copie != fin && copie->Sorte == kCopieChaine3; ++copie) CopierChaine3(source(), destination());
  // Takes whatever the loops above left: longer strings, references, and the mixed copies of a
  // layout whose fields overlap.
  for (; copie != fin; ++copie) {
    if (copie->Sorte == kCopieChaine)
      CopierChaineCourte(source(), destination(), std::uint8_t(copie->Longueur - 1));
    else if (copie->Champ >= 0)
      ChampVersArticle(description_.Champs[std::size_t(copie->Champ)], source(), destination());
    else
      CopierOctets(destination(), source(), copie->Longueur);
  }
  CompleterArticle(Disposition(), article);
  // Written after the fields and their completion, so that neither can leave another identifier in
  // the first four bytes. The table's own check comes last and sees the finished record.
  EcrirePetitBoutiste<std::int32_t>(article, identifiant.Valeur);
  return ApresDeserialisation(formeFichier, article, genre);
}

// Turns the current layout into a list of copies, made once and kept until another layout is
// chosen. Neighbouring plain fields are joined, and each copy is given the way it will be made.
const TModuleTable::TLectureForme& TModuleTable::LectureForme() const {
  if (lectureForme_.Disposition == disposition_) return lectureForme_;
  TLectureForme lecture;
  lecture.Disposition = disposition_;
  for (const TPlaceFichier& place : Disposition().Places) {
    const TChampTable& champ = description_.Champs[place.Champ];
    if (champ.Genre == TGenreChamp::Reel) lecture.Reels.push_back(place.Decalage);
    const bool simple = champ.Genre != TGenreChamp::Reference && champ.Genre != TGenreChamp::ChaineCourte;
    const auto longueur = std::uint32_t(champ.Taille());
    // Strings must be cut and cleared, and references looked up in another table, so each keeps a
    // copy of its own with its field's index. The plain fields carry -1 and may be joined.
    if (!simple) {
      lecture.Copies.push_back({place.Decalage, champ.Decalage, longueur, std::int32_t(place.Champ)});
      continue;
    }
    if (!lecture.Copies.empty()) {
      TLectureForme::TCopie& derniere = lecture.Copies.back();
      // Joined only when the field follows the last copy both in the file and in the record: three
      // 4-byte fields side by side in both become one copy of 12 bytes. A gap on either side
      // starts a new copy.
      if (derniere.Champ < 0 && derniere.Fichier + derniere.Longueur == place.Decalage &&
          derniere.Article + derniere.Longueur == champ.Decalage) {
        derniere.Longueur += longueur;
        continue;
      }
    }
    lecture.Copies.push_back({place.Decalage, champ.Decalage, longueur, -1});
  }
  for (TLectureForme::TCopie& copie : lecture.Copies) {
    if (copie.Champ >= 0) {
      const TChampTable& champ = description_.Champs[std::size_t(copie.Champ)];
      copie.Sorte = champ.Genre != TGenreChamp::ChaineCourte ? kCopieChamp
                    : champ.Capacite == 3                    ? kCopieChaine3
                                                             : kCopieChaine;
      continue;
    }
    switch (copie.Longueur) {
      case 1:
        copie.Sorte = kCopie1;
        break;
      case 2:
        copie.Sorte = kCopie2;
        break;
      case 4:
        copie.Sorte = kCopie4;
        break;
      case 8:
        copie.Sorte = kCopie8;
        break;
      case 16:
        copie.Sorte = kCopie16;
        break;
      default:
        copie.Sorte = kCopieOctets;
    }
  }
  // Grouped by way for Deserialiser's loops; each field of the record is
  // written by one copy, so their order does not matter. Two copies into the
  // same bytes would (the later wins): such a layout keeps its order, and
  // Deserialiser's last loop then takes the copies as they come.
  bool recouvrement = false;
  for (std::size_t i = 0; i < lecture.Copies.size() && !recouvrement; ++i)
    for (std::size_t j = i + 1; j < lecture.Copies.size() && !recouvrement; ++j) {
      const TLectureForme::TCopie &a = lecture.Copies[i], &b = lecture.Copies[j];
      // Two ranges meet when each begins before the other ends: bytes 0 to 3 and 4 to 7 do not,
      // bytes 0 to 7 and 4 to 7 do.
      recouvrement = a.Article < b.Article + b.Longueur && b.Article < a.Article + a.Longueur;
    }
  if (recouvrement) {
    // Only two ways are left here, so that Deserialiser takes the copies in the layout's order:
    // its loop for plain runs takes the leading ones and the final loop the rest.
    for (TLectureForme::TCopie& copie : lecture.Copies) copie.Sorte = copie.Champ >= 0 ? kCopieChamp : kCopieOctets;
  } else {
    std::stable_sort(lecture.Copies.begin(), lecture.Copies.end(),
                     [](const auto& a, const auto& b) { return a.Sorte < b.Sorte; });
  }
  lectureForme_ = std::move(lecture);
  return lectureForme_;
}

// Writes the fields one by one from the layout chosen for the base, so a base is written back in
// the form it was read in. The table's own additions come after the fields.
bool TModuleTable::Serialiser(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const {
  if (genre == GM_Suppression) return true;
  for (const TPlaceFichier& place : Disposition().Places) {
    const TChampTable& champ = description_.Champs[place.Champ];
    ChampVersFichier(champ, article + champ.Decalage, formeFichier + place.Decalage);
  }
  return ApresSerialisation(article, formeFichier, genre);
}

// --- changes

const TLigneCommande* TModuleTable::Ligne(std::uint16_t operation) const {
  for (const TLigneCommande& ligne : description_.Commandes)
    if (ligne.Operation == operation) return &ligne;
  return nullptr;
}

const TLigneCommande* TModuleTable::LigneDeGenre(TGenreCommande genre) const {
  // The first row of the kind answers, so this suits kinds that a table has once; a field change
  // must be found by its operation.
  for (const TLigneCommande& ligne : description_.Commandes)
    if (ligne.Genre == genre) return &ligne;
  return nullptr;
}

// The first of two checks, made on the command alone. A right that depends on the record passes
// here and is judged later by ArticleAutorise, when the record is known. What the program does by
// itself, without a client's request, is not limited.
bool TModuleTable::CommandeAutorisee(std::uint32_t code) const {
  if (!ChangementDemandeParClient()) return true;
  const TLigneCommande* ligne = Ligne(OperationCommande(code));
  const TDroitCommande droit = ligne ? ligne->Droit : description_.DroitSansLigne;
  switch (droit.Regle) {
    case TRegleDroit::Aucune:
    case TRegleDroit::ParArticle:
      return true;
    case TRegleDroit::Droit:
      // The bound is tested before the rights are indexed, so a right outside the list is refused.
      return droit.Droit < DF_Nombre && DroitsUtilisateurConnecte()[droit.Droit] != 0;
    case TRegleDroit::Administrateur:
      return EstAdministrateur();
  }
  return false;
}

bool TModuleTable::ArticleAutorise(const TLigneCommande& ligne, const std::uint8_t* article) const {
  if (ligne.Droit.Regle != TRegleDroit::ParArticle || !ChangementDemandeParClient()) return true;
  return DroitArticle(ligne, DroitsUtilisateurConnecte(), article);
}

// Judges the record as the table holds it, not the buffer, which may already contain the requested
// change. With no current record there is nothing to judge and the answer is True.
bool TModuleTable::ArticleCourantAutorise(const TLigneCommande& ligne) const {
  TypeTableXi table = Table();
  if (ligne.Droit.Regle != TRegleDroit::ParArticle || !table || !ChangementDemandeParClient()) return true;
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0 || !XiArticleExiste(table, numero)) return true;
  std::vector<std::uint8_t> article(std::size_t(description_.TailleArticle));
  XiLireArticle(table, numero, article.data());
  return ArticleAutorise(ligne, article.data());
}

// Null means the change was recorded, or that there is no base to tell; an error makes the caller
// undo its change.
TErreur* TModuleTable::Notifier(TypeGenreModif genre) {
  return base_ ? EnregistrerModificationTableXi(*base_, genre, contexte_.NumerosTablesXi[description_.Genre])
               : nullptr;
}

void TModuleTable::NotifierSuppression(TIdentifiant identifiant) {
  if (base_) EnregistrerSuppressionTableXi(*base_, contexte_.NumerosTablesXi[description_.Genre], identifiant);
}

void TModuleTable::DebuterSessionDeTravail() const {
  // The application's session is preferred; the base's own serves when there is no application,
  // and with neither nothing is started.
  if (contexte_.Application)
    contexte_.Application->DebuterSessionDeTravail();
  else if (base_)
    base_->Session().Debuter();
}

bool TModuleTable::CreerDepuisForme(std::span<const std::uint8_t> formeFichier) {
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::Creer);
  return ligne && CreerDepuisForme(*ligne, formeFichier);
}

bool TModuleTable::CreerDepuisForme(const TLigneCommande& ligne, std::span<const std::uint8_t> formeFichier) {
  TypeTableXi table = Table();
  if (!table || formeFichier.size() < std::size_t(TailleFormeFichier())) return false;
  if (Refuse(ligne)) return false;
  // A form that cannot be read (a record it names is unknown) creates
  // nothing and answers nothing.
  std::vector<std::uint8_t> article(std::size_t(description_.TailleArticle), 0);
  // Read into a separate record, so a refusal leaves the shared buffer as it was. The buffer is
  // filled only once the rights on the new record are settled.
  if (!Deserialiser(formeFichier.data(), article.data(), TIdentifiant(), GM_Creation)) return false;
  if (!ArticleAutorise(ligne, article.data())) return false;
  const std::uint32_t code = Code(ligne.Operation);
  TCommandeEnCours enCours(code);
  std::memcpy(table, article.data(), article.size());
  return InsererTampon(code);
}

bool TModuleTable::CreerDepuisChamp(const TLigneCommande& ligne, std::span<const std::uint8_t> valeur) {
  TypeTableXi table = Table();
  if (!table || ligne.Champ >= description_.Champs.size()) return false;
  const TChampTable& champ = description_.Champs[ligne.Champ];
  if (valeur.size() < champ.Taille() || Refuse(ligne)) return false;
  // The other fields of the new record are zero, so its references are none and its texts empty.
  std::vector<std::uint8_t> article(std::size_t(description_.TailleArticle), 0);
  CopierChamp(champ, valeur.data(), article.data() + champ.Decalage);
  if (!ArticleAutorise(ligne, article.data())) return false;
  const std::uint32_t code = Code(ligne.Operation);
  TCommandeEnCours enCours(code);
  std::memcpy(table, article.data(), article.size());
  return InsererTampon(code);
}

// Builds the short string the creation row's field expects. A longer text is cut, not refused: 70
// characters in a field of 60 are stored as 60.
bool TModuleTable::CreerTexte(std::string_view texte) {
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::CreerChamp);
  if (!ligne || ligne->Champ >= description_.Champs.size()) return false;
  const TChampTable& champ = description_.Champs[ligne->Champ];
  if (champ.Genre != TGenreChamp::ChaineCourte) return false;
  std::vector<std::uint8_t> valeur(champ.Taille(), 0);
  const std::size_t n = std::min<std::size_t>(texte.size(), champ.Capacite);
  valeur[0] = std::uint8_t(n);
  if (n != 0) std::memcpy(valeur.data() + 1, texte.data(), n);  // an empty view may have no data
  return CreerDepuisChamp(*ligne, valeur);
}

// The requester is answered in both cases: 1 with the new record's identifier, or 0 with four zero
// bytes. The identifier is read from the buffer after the insertion.
bool TModuleTable::InsererTampon(std::uint32_t code) {
  TypeTableXi table = Table();
  const bool cree = Inserer();
  std::uint8_t identifiant[4] = {};
  if (cree) std::memcpy(identifiant, table, 4);
  RepondreRequete(code, cree ? 1 : 0, identifiant, false);
  return cree;
}

bool TModuleTable::Inserer() {
  TypeTableXi table = Table();
  // The insertion fails when the table refuses the record, for instance for a value already
  // present in a unique key.
  if (!table || !XiInserer(table)) return false;
  // A record the file and the clients never got leaves memory again.
  if (Notifier(GM_Creation)) {
    XiSupprimer(table);
    return false;
  }
  DebuterSessionDeTravail();
  return true;
}

bool TModuleTable::Effacer() {
  TypeTableXi table = Table();
  if (!table || XiNumeroCourant(table) == 0) return false;
  // Taken before the deletion, because the notification needs it once the record is gone.
  const TIdentifiant identifiant = IdentifiantCourant();
  if (!XiSupprimer(table)) return false;
  NotifierSuppression(identifiant);
  DebuterSessionDeTravail();
  return true;
}

// Puts the buffer in place of the current record. The former bytes are read from the table first,
// the buffer already holding the new ones, so that a failed notification can be undone.
bool TModuleTable::Reecrire() {
  TypeTableXi table = Table();
  const std::uint32_t numero = XiNumeroCourant(table);
  std::vector<std::uint8_t> ancien(std::size_t(description_.TailleArticle));
  XiLireArticle(table, numero, ancien.data());
  if (!XiModifier(table)) {
    // The table refused the change: reloading the record drops the refused values from the buffer,
    // where later code would take them for the record's.
    XiAccederArticle(table, numero);
    return false;
  }
  // A change the file and the clients never got is taken back.
  if (Notifier(GM_Modification)) {
    std::memcpy(table, ancien.data(), ancien.size());
    XiModifier(table);
    XiAccederArticle(table, numero);
    return false;
  }
  DebuterSessionDeTravail();
  return true;
}

bool TModuleTable::ModifierCourant(std::span<const std::uint8_t> formeFichier) {
  TypeTableXi table = Table();
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::ModifierTout);
  if (!table || !ligne || formeFichier.size() < std::size_t(TailleFormeFichier())) return false;
  if (Refuse(*ligne)) return false;
  std::vector<std::uint8_t> article(std::size_t(description_.TailleArticle), 0);
  // Converted apart from the buffer, like a creation: a form that cannot be read leaves the
  // current record untouched.
  if (!Deserialiser(formeFichier.data(), article.data(), TIdentifiant(), GM_Modification)) return false;
  // The record as it is and as it would be.
  if (!ArticleCourantAutorise(*ligne) || !ArticleAutorise(*ligne, article.data())) return false;
  TCommandeEnCours enCours(Code(ligne->Operation));
  // Everything but the identifier, which stays the record's.
  std::memcpy(table + 4, article.data() + 4, article.size() - 4);
  return Reecrire();
}

bool TModuleTable::ModifierChampCourant(const TLigneCommande& ligne, std::span<const std::uint8_t> valeur) {
  TypeTableXi table = Table();
  if (!table || ligne.Champ >= description_.Champs.size()) return false;
  const TChampTable& champ = description_.Champs[ligne.Champ];
  if (valeur.size() < champ.Taille()) return false;
  // A real that no file can hold (the read refuses it) would leave a base
  // that cannot be opened again.
  if (champ.Genre == TGenreChamp::Reel) {
    double reel;
    std::memcpy(&reel, valeur.data(), sizeof reel);
    if (!std::isfinite(reel)) return false;
  }
  if (Refuse(ligne)) return false;
  // With a right that depends on the record, both states must be allowed: the record as it is,
  // then a copy carrying the new value. Otherwise a user could move a record into or out of what
  // they may change.
  if (ligne.Droit.Regle == TRegleDroit::ParArticle && ChangementDemandeParClient()) {
    if (!ArticleCourantAutorise(ligne)) return false;
    std::vector<std::uint8_t> article(std::size_t(description_.TailleArticle));
    XiLireArticle(table, XiNumeroCourant(table), article.data());
    CopierChamp(champ, valeur.data(), article.data() + champ.Decalage);
    if (!ArticleAutorise(ligne, article.data())) return false;
  }
  // The command is in progress before the reference is checked, so a refused reference still
  // passes through it.
  TCommandeEnCours enCours(Code(ligne.Operation));
  // A reference to a record its table does not have is refused; 0 is none.
  if (champ.Genre == TGenreChamp::Reference) {
    const std::uint32_t numero = LirePetitBoutiste<std::uint32_t>(valeur.data());
    TModuleTable* autre = ModuleReference(champ);
    if (numero != 0 && !(autre && autre->Table() && XiArticleExiste(autre->Table(), numero))) return false;
  }
  CopierChamp(champ, valeur.data(), table + champ.Decalage);
  return Reecrire();
}

// The operation chooses the row, and through it the field, which must be a short string. The text
// is cut to the field's capacity, and the checks are those of ModifierChampCourant.
bool TModuleTable::ModifierTexteCourant(std::uint16_t operation, std::string_view texte) {
  const TLigneCommande* ligne = Ligne(operation);
  if (!ligne || ligne->Champ >= description_.Champs.size()) return false;
  const TChampTable& champ = description_.Champs[ligne->Champ];
  if (champ.Genre != TGenreChamp::ChaineCourte) return false;
  std::vector<std::uint8_t> valeur(champ.Taille(), 0);
  const std::size_t n = std::min<std::size_t>(texte.size(), champ.Capacite);
  valeur[0] = std::uint8_t(n);
  std::memcpy(valeur.data() + 1, texte.data(), n);
  return ModifierChampCourant(*ligne, valeur);
}

bool TModuleTable::SupprimerCourant() {
  TypeTableXi table = Table();
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::Supprimer);
  if (!table || !ligne || Refuse(*ligne) || !ArticleCourantAutorise(*ligne)) return false;
  TCommandeEnCours enCours(Code(ligne->Operation));
  // The current record reloaded: the buffer may hold anything.
  XiEmpilerPosition(table);
  XiDepilerPosition(table);
  const std::uint32_t numero = XiNumeroCourant(table);
  if (numero == 0 || StatutXi != 1) return false;
  // The tables that refer to this record let go of it while it still exists: once deleted, its
  // number could name another record. Their changes are nested inside this command.
  AvantSuppression(TNumeroArticle(numero));
  // The cascades change other tables; this record is made current again
  // in case one of them moved it.
  if (!XiAccederArticle(table, numero)) return false;
  if (!Effacer()) return false;
  ApresSuppression();
  return true;
}

void TModuleTable::SupprimerTous() {
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::SupprimerTous);
  if (ligne && Refuse(*ligne)) return;
  TCommandeEnCours enCours(Code(ligne ? ligne->Operation : 0));
  // Each record goes through its own deletion, with its cascades and checks. One that is refused
  // stays, and the walk goes on because the action answers False.
  Parcourir([this] {
    SupprimerCourant();
    return false;
  });
}

// Deletes what it can and gives back the records that remain, which are also sent to the
// requester. An empty list or a table without this command does nothing and sends no answer.
std::vector<TNumeroArticle> TModuleTable::SupprimerListe(std::span<const TNumeroArticle> numeros) {
  TypeTableXi table = Table();
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::SupprimerListe);
  if (!table || !ligne || numeros.empty()) return {};
  // A record the requester may not delete is skipped, before anything
  // begins: it stays among those answered as still there. The rights are
  // read once for the whole list.
  std::vector<bool> refuses(numeros.size(), false);
  if (ligne->Droit.Regle == TRegleDroit::ParArticle && ChangementDemandeParClient()) {
    const TypeDroitsFonctionnels droits = DroitsUtilisateurConnecte();
    std::vector<std::uint8_t> article(std::size_t(description_.TailleArticle));
    // A record that cannot be read is not marked here; it fails when it is sought below and joins
    // the remaining ones by that path.
    for (std::size_t i = 0; i < numeros.size(); ++i)
      refuses[i] = XiLireArticle(table, numeros[i].Valeur, article.data()) &&
                   !DroitArticle(*ligne, droits, article.data());
  }
  const std::uint32_t code = Code(ligne->Operation);
  TCommandeEnCours enCours(code);
  std::vector<TNumeroArticle> restants;
  {
    // The guard ends with this block, so the caller's position is back before the answer is sent.
    TPositionSauvee garde(table);
    for (std::size_t i = 0; i < numeros.size(); ++i)
      if (refuses[i] || !XiAccederArticle(table, numeros[i].Valeur) || !SupprimerCourant())
        restants.push_back(numeros[i]);
  }
  RepondreRequete(code, 1, EmballerIdentifiants(restants), false);
  return restants;
}

// Finds the record by identifier, changes it, and puts the caller's position back whether or not
// the change was made.
bool TModuleTable::Modifier(TIdentifiant identifiant, std::span<const std::uint8_t> formeFichier) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  return AllerA(identifiant) && ModifierCourant(formeFichier);
}

bool TModuleTable::Supprimer(TIdentifiant identifiant) {
  TypeTableXi table = Table();
  if (!table) return false;
  TPositionSauvee garde(table);
  if (!AllerA(identifiant)) return false;
  // A record the requester may not delete is refused outright; a refusal
  // of the table's own (a default record) answers that the record was found.
  const TLigneCommande* ligne = LigneDeGenre(TGenreCommande::Supprimer);
  if (ligne && !ArticleCourantAutorise(*ligne)) return false;
  SupprimerCourant();
  return true;
}

// --- the executor

bool TModuleTable::LireChamp(const TChampTable& champ, TLecteurParametres& lecteur,
                             std::vector<std::uint8_t>& valeur) const {
  // Starts from zeros at the field's full size, so a short text leaves a clean tail. The value
  // comes out in its in-memory form, ready for the change methods.
  valeur.assign(champ.Taille(), 0);
  switch (champ.Genre) {
    case TGenreChamp::ChaineCourte: {
      std::string_view texte;
      if (!lecteur.ChaineCourte(texte)) return false;
      const std::size_t n = std::min<std::size_t>(texte.size(), champ.Capacite);
      valeur[0] = std::uint8_t(n);
      std::memcpy(valeur.data() + 1, texte.data(), n);
      return true;
    }
    case TGenreChamp::Reference: {
      // The identifier received, turned into the record number (0 when
      // unknown: none).
      std::span<const std::uint8_t> octets;
      if (!lecteur.Octets(4, octets)) return false;
      ChampVersArticle(champ, octets.data(), valeur.data());
      return true;
    }
    case TGenreChamp::Entier:
    case TGenreChamp::Octet:
    case TGenreChamp::Reel:
    case TGenreChamp::Octets: {
      std::span<const std::uint8_t> octets;
      if (!lecteur.Octets(champ.Taille(), octets)) return false;
      std::memcpy(valeur.data(), octets.data(), octets.size());
      return true;
    }
  }
  return false;
}

// Entry for a client's command: 0x80290201, for instance, leads to row 0x0201 of the places table.
// The code's module and command bit are checked, then the right, and only then are the parameters
// read. False means the command was refused or could not be carried out.
bool TModuleTable::ExecuterCommande(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                    const std::uint8_t* parametre) {
  if (ModuleCommande(code) != std::uint32_t(description_.Module) << 16 || (code & kBitCommande) == 0) return false;
  TLecteurParametres lecteur(taille, parametre);
  const TLigneCommande* ligne = Ligne(OperationCommande(code));
  if (!CommandeAutorisee(code)) return false;
  // A code without a row, or one marked as the table's own, goes to the table's override, after
  // the right has been checked like the others.
  if (!ligne || ligne->Genre == TGenreCommande::Propre) return ExecuterAutreCommande(code, valeur, lecteur);
  const TIdentifiant identifiant{std::int32_t(valeur)};
  std::span<const std::uint8_t> forme;
  switch (ligne->Genre) {
    case TGenreCommande::ParDefaut:
      CreerParDefaut();
      return true;
    case TGenreCommande::Creer:
      return lecteur.Octets(std::size_t(TailleFormeFichier()), forme) && CreerDepuisForme(forme);
    case TGenreCommande::ModifierTout:
      return lecteur.Octets(std::size_t(TailleFormeFichier()), forme) && Modifier(identifiant, forme);
    case TGenreCommande::ModifierChamp: {
      if (ligne->Champ >= description_.Champs.size()) return false;
      std::vector<std::uint8_t> champ;
      if (!LireChamp(description_.Champs[ligne->Champ], lecteur, champ)) return false;
      TypeTableXi table = Table();
      if (!table) return false;
      // The value was read before the cursor moves, so a malformed request changes no position.
      // From here the guard restores the caller's record on every return.
      TPositionSauvee garde(table);
      return AllerA(identifiant) && ModifierChampCourant(*ligne, champ);
    }
    case TGenreCommande::Supprimer:
      return Supprimer(identifiant);
    case TGenreCommande::SupprimerTous:
      SupprimerTous();
      return true;
    case TGenreCommande::SupprimerListe: {
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      // Identifiers the table does not know are dropped on the way, so the answer's list of
      // remaining records does not mention them.
      SupprimerListe(Numeros(identifiants));
      return true;
    }
    case TGenreCommande::CreerChamp: {
      if (ligne->Champ >= description_.Champs.size()) return false;
      std::vector<std::uint8_t> champ;
      return LireChamp(description_.Champs[ligne->Champ], lecteur, champ) && CreerDepuisChamp(*ligne, champ);
    }
    case TGenreCommande::Propre:
      break;
  }
  return false;
}
