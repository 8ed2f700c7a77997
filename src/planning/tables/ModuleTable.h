#pragma once
// One table module of the planning base, written once and described by data
// per table: the memory record and its fields, the keys, the file layouts
// per base version, the command rows. A table's own module derives from it
// for the few routines only that table has (default records, the cascades
// before a deletion, commands of its own).
//
// The module owns its engine table (its handle is the planning context's
// cell of its kind) and its section in the open base. Every change follows
// one sequence:
//   1. refusal test (a protected default record): refused, nothing at all;
//   2. the command's code pushed, popped on every way out, raises included;
//   3. the record built in the table's buffer, each short string cut to its
//      field's capacity;
//   4. the engine's write;
//   5. on success the network table told: after an insert (creation) or a
//      rewrite (modification), or once the record has left memory, with the
//      identifier it had (deletion), so that the clients never hear of a
//      deletion the engine could still refuse; the section writes the slot
//      and broadcasts the change. A creation or a modification whose slot
//      could not be written is taken back from memory and fails, so that
//      memory, file and clients stay alike;
//   6. on success the work session of the base begins;
//   7. a creation answers the requester with the result and the new
//      record's 4-byte identifier (0 when refused).
// A command reads all its parameters before step 1: a short or malformed
// request answers False and changes nothing.
//
// Step 1 also holds the rights: each command row names what it asks of the
// requester of a client's request (a right, an administrator, or a rule the
// table states on each record it changes). Only the outermost command of
// the request is checked: what a granted command runs for its own needs
// (its cascades) is not checked again, and the server's own changes, made
// outside any request, never are. A list form skips the records refused
// and answers them among those still there.
//
// Invariants, between any two calls:
//   1. Table() is the context's handle of the kind: null before CreerTable
//      and after LibererTable.
//   2. A routine that moves the cursor for its own ends puts it back: the
//      caller finds the same current record, and after a failed lookup the
//      same buffer.
//   3. The command stack has the same depth after a routine as before.
// States: 1. no table (handle null); 2. table open, no section; 3. table
// open with its section declared in a base, which outlives the module's
// use of it; changes then reach the file and the clients.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "database/TableXi.h"
#include "network/objects/GenreModif.h"
#include "network/bases/Identifiants.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/ModuleTable.h"

class TContextePlanning;
class TErreur;
class TLecteurParametres;
class TNetBase;
class TNetXi;

enum class TGenreChamp : std::uint8_t {
  ChaineCourte,
  Entier,
  Octet,
  Reel,
  // A run of Capacite raw bytes (a set, say).
  Octets,
  // A record of another table: its record number in memory, its identifier
  // in the file form and in commands (0 for none either way).
  Reference,
};

// One field of the memory record.
struct TChampTable {
  std::uint32_t Decalage = 0;
  TGenreChamp Genre = TGenreChamp::Entier;
  // Characters, for a short string (its length byte comes before them);
  // bytes, for a run of bytes.
  std::uint8_t Capacite = 0;
  // Reference: the kind of the table referred to.
  std::uint8_t GenreReference = 0;
  std::size_t Taille() const;
};

// Where a field sits in the file form of a record.
struct TPlaceFichier {
  std::uint32_t Decalage = 0;
  std::uint8_t Champ = 0;  // in TDescriptionTable::Champs
};

// The file form of the records for the bases of one version and after.
struct TDispositionFichier {
  std::array<std::uint32_t, 4> Version{};
  std::int32_t Taille = 0;
  std::vector<TPlaceFichier> Places;
};

struct TCleTable {
  std::int32_t Index = 0;
  bool Unique = false;
  std::vector<TSegmentXi> Segments;  // offsets in the memory record
};

enum class TGenreCommande : std::uint8_t {
  ParDefaut,      // the default records
  Creer,          // parameters: one record in file form
  ModifierTout,   // value: identifier; parameters: one record in file form
  ModifierChamp,  // value: identifier; parameters: the field
  Supprimer,      // value: identifier
  SupprimerTous,
  // parameters: an identifier buffer; answers the identifiers of the listed
  // records that are still there (a protected default record)
  SupprimerListe,
  // parameters: the field alone (a text, as a rule); the rest of the new
  // record empty; answers as Creer
  CreerChamp,
  // a command of the table's own (ExecuterAutreCommande), listed for its right
  Propre,
};

// What a command asks of the requester of a client's request.
enum class TRegleDroit : std::uint8_t {
  Aucune,          // nothing here (the table may check in its own routines)
  Droit,           // one of the functional rights
  Administrateur,  // an administrator of the served profile (EstAdministrateur)
  ParArticle,      // the table's DroitArticle, on each record changed
};

struct TDroitCommande {
  TRegleDroit Regle = TRegleDroit::Aucune;
  std::uint8_t Droit = 0;  // Regle Droit: its place among the booleans (DF_...)
};

constexpr TDroitCommande DroitRequis(std::size_t position) {
  return {TRegleDroit::Droit, std::uint8_t(position)};
}
inline constexpr TDroitCommande kDroitAdministrateur{TRegleDroit::Administrateur, 0};
inline constexpr TDroitCommande kDroitParArticle{TRegleDroit::ParArticle, 0};

struct TLigneCommande {
  std::uint16_t Operation = 0;  // the low half of the code
  TGenreCommande Genre = TGenreCommande::ParDefaut;
  std::uint8_t Champ = 0;       // ModifierChamp: the field
  bool ProtegeDefaut = false;   // refused on a default record (Refuse)
  TDroitCommande Droit{};       // what a client's request of it asks
};

struct TDescriptionTable {
  const char* Nom = "";
  std::uint8_t Module = 0;  // command module
  std::uint8_t Genre = 0;   // table kind
  const char* Extension = "";
  std::int32_t TailleArticle = 0;  // memory record; its first word is the identifier
  std::int32_t NombreCles = 0;
  std::int32_t CleIdentifiant = 1;
  std::vector<TChampTable> Champs;
  std::vector<TCleTable> Cles;
  std::vector<TDispositionFichier> Dispositions;  // by increasing version
  std::vector<TLigneCommande> Commandes;
  // The key of the walks (and so of the deletion of every record); -1: the
  // identifier's, 0: record-number order.
  std::int32_t CleParcours = -1;
  // What a client's request of a code of the module that no row lists asks.
  TDroitCommande DroitSansLigne{};
};

// The rights of a table whose rule goes by what a command does: the rows
// that name no rule of their own take `creer` (default records and
// creations), `modifier` or `supprimer` (one record or a list) after their
// kind, the deletion of every record an administrator; the table's own
// commands go by their operation family (0x00 and 0x01 create, 0x02 modify,
// 0x03 delete, any other an administrator), and a code that no row lists
// asks an administrator.
void DonnerDroits(TDescriptionTable& description, TDroitCommande creer, TDroitCommande modifier,
                  TDroitCommande supprimer);

class TModuleTable : public TModuleTableAbstrait {
 public:
  // The description outlives the module; the context owns it.
  TModuleTable(const TDescriptionTable& description, TContextePlanning& contexte);
  ~TModuleTable() override;
  TModuleTable(const TModuleTable&) = delete;
  TModuleTable& operator=(const TModuleTable&) = delete;

  const TDescriptionTable& Description() const { return description_; }
  // The table's handle, its buffer holding the current record: when a walk
  // made it current in place, it is copied there first, so that a caller
  // that reads or writes the buffer finds it whatever made it current.
  TypeTableXi Table() const;
  // The same handle as it stands (the current record may be read in place:
  // XiVue reads it, XiTampon asks for the buffer); for the lookups that
  // read a field of the current record or move the cursor, which a walk
  // calls for each record it visits.
  TypeTableXi Poignee() const;
  TNetXi* Section() const { return section_.get(); }
  // The code of an operation of the module.
  std::uint32_t Code(std::uint16_t operation) const;

  // --- life
  // Frees an open table first.
  void CreerTable() override;
  void LibererTable() override;
  void EmpilerCurseur() override;
  void DepilerCurseur() override;
  // The section of the layout that serves the open base's version.
  void EnregistrerSection(TNetBase& base) override;
  // Registers the module's executor in the context's dispatcher.
  void EnregistrerExecuteur();

  // --- records
  void ViderArticle();
  TIdentifiant IdentifiantCourant() const;
  TNumeroArticle NumeroCourant() const;
  // Makes the record of that identifier current; when none has it, the
  // previous record stays current and the buffer unchanged.
  virtual bool AllerA(TIdentifiant identifiant);
  // 0 when absent; the cursor is kept.
  TIdentifiant Identifiant(TNumeroArticle numero) const;
  // Neither the cursor nor the buffer moves.
  virtual TNumeroArticle Numero(TIdentifiant identifiant);
  // Those found, in the order given.
  std::vector<TNumeroArticle> Numeros(std::span<const TIdentifiant> identifiants);
  std::vector<TIdentifiant> Identifiants(std::span<const TNumeroArticle> numeros) const;
  std::vector<std::uint8_t> EmballerIdentifiants(std::span<const TNumeroArticle> numeros) const;
  // Every record in the order of key `cle` (by default the walks' order: the
  // identifiers', unless the table says otherwise) made current in turn
  // until the action answers True; that answer. The next record is taken
  // before the action runs, so the action may delete the current one. The
  // cursor is kept.
  bool Parcourir(const std::function<bool()>& action, std::int32_t cle = -1);

  // --- default records; the family's answers for a table without any
  virtual bool EstParDefaut() { return false; }
  virtual bool AllerAParDefaut() { return false; }
  virtual TNumeroArticle NumeroParDefaut() { return TNumeroArticle(); }
  // Its code pushed and popped around CreerArticlesParDefaut.
  void CreerParDefaut() override;

  // --- the converters of the section, of the open base's layout
  bool Deserialiser(const std::uint8_t* formeFichier, std::uint8_t* article, TIdentifiant identifiant,
                    TypeGenreModif genre) const;
  bool Serialiser(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre) const;
  std::int32_t TailleFormeFichier() const { return Disposition().Taille; }
  // What a section of the table's own class (CreerSectionPropre) runs once
  // its file is read: the default records; False: no failure.
  bool SectionApresChargement() { return DefautsSection(); }

  // --- changes
  bool CreerDepuisForme(std::span<const std::uint8_t> formeFichier);
  // A new record holding that one field (its memory bytes), of the row's code.
  bool CreerDepuisChamp(const TLigneCommande& ligne, std::span<const std::uint8_t> valeur);
  // The same from a text, through the table's CreerChamp row.
  bool CreerTexte(std::string_view texte);
  bool ModifierCourant(std::span<const std::uint8_t> formeFichier);
  // The field's memory bytes (a short string: length byte and characters;
  // the length is cut to the capacity).
  bool ModifierChampCourant(const TLigneCommande& ligne, std::span<const std::uint8_t> valeur);
  bool ModifierTexteCourant(std::uint16_t operation, std::string_view texte);
  bool SupprimerCourant();
  void SupprimerTous();
  // Each listed record deleted; answers those still there.
  std::vector<TNumeroArticle> SupprimerListe(std::span<const TNumeroArticle> numeros);
  // The same on the record of an identifier; False when none has it (a
  // deletion: or when the requester may not delete it).
  bool Modifier(TIdentifiant identifiant, std::span<const std::uint8_t> formeFichier);
  bool Supprimer(TIdentifiant identifiant);

  // What another table does when a record of this one is deleted (its own
  // records that name it removed), by that table's kind: the cascades run
  // in the order of the kinds, whatever the order the modules were
  // installed in; one per kind, a second replaces the first.
  using TCascadeSuppression = std::function<void(TNumeroArticle numero)>;
  void AjouterCascadeSuppression(std::uint8_t genre, TCascadeSuppression cascade);
  void RetirerCascadeSuppression(std::uint8_t genre);
  // What a deletion of that record runs before it goes, the record still
  // there; public for the deletions of a table made by a later layer's
  // commands (the courses').
  void ExecuterCascadesSuppression(TNumeroArticle numero);

  // The module's executor; False for a code it does not know.
  bool ExecuterCommande(std::uint32_t code, std::uint32_t valeur, std::uint32_t taille, const std::uint8_t* parametre);

  // Step 1's rights of a command whose rule does not depend on its record
  // (a right, an administrator): True outside a change a client asked for
  // itself. An executor of the table's own runs it before any other work.
  bool CommandeAutorisee(std::uint32_t code) const;
  // The rule of a row on a record (memory layout): True unless the row goes
  // by record, the change is a client's own, and DroitArticle refuses.
  bool ArticleAutorise(const TLigneCommande& ligne, const std::uint8_t* article) const;

 protected:
  virtual void CreerArticlesParDefaut() {}
  // Before a deletion, the record still current: the references other
  // tables hold to it are moved or cleared through their own commands. By
  // default, the cascades the other tables added.
  virtual void AvantSuppression(TNumeroArticle numero) { ExecuterCascadesSuppression(numero); }
  virtual bool ExecuterAutreCommande(std::uint32_t /*code*/, std::uint32_t /*valeur*/, TLecteurParametres& /*lecteur*/) {
    return false;
  }
  // Step 1 of the change sequence: whether the change of that row is
  // refused on the current record (a creation or a deletion of all asks it
  // too, whatever record is current). Here, a protected row on a default
  // record; a table that checks a functional right adds it.
  virtual bool Refuse(const TLigneCommande& ligne) { return ligne.ProtegeDefaut && EstParDefaut(); }
  // A row whose right goes by record: whether those rights allow its change
  // of that record (memory layout; for a creation or a whole-record
  // modification, the new record too). Refused unless the table says.
  virtual bool DroitArticle(const TLigneCommande& /*ligne*/, const TypeDroitsFonctionnels& /*droits*/,
                            const std::uint8_t* /*article*/) const {
    return false;
  }
  // Run after the section's file was read: the default records, unless
  // another base is being merged into the open one. False: no failure.
  virtual bool DefautsSection();
  // After the fields were copied by a converter: what the table turns
  // between its file and memory forms beyond the fields (a reference held
  // by serial in the file and by record number in memory). False refuses
  // the conversion.
  virtual bool ApresDeserialisation(const std::uint8_t* /*formeFichier*/, std::uint8_t* /*article*/,
                                    TypeGenreModif /*genre*/) const {
    return true;
  }
  virtual bool ApresSerialisation(const std::uint8_t* /*article*/, std::uint8_t* /*formeFichier*/,
                                  TypeGenreModif /*genre*/) const {
    return true;
  }
  // What of a file form never leaves the server (a secret), blanked in the
  // copy that is broadcast; the file keeps it.
  virtual void MasquerDiffusion(std::uint8_t* /*formeFichier*/) const {}
  void DebuterSessionDeTravail() const;
  TContextePlanning& Contexte() const { return contexte_; }
  // The base the section was declared in; null before.
  TNetBase* Base() const { return base_; }
  // True while a form stored in the base's file (a slot, a journalled
  // change) is read: only such a form holds what an older version stored;
  // a command's form is always of today's values.
  bool LectureFormeStockee() const { return lectureFormeStockee_; }
  // Before a file form is read into a memory record: the record as the
  // fields the layout does not hold start (a new record's values, say);
  // by default the record is left as it is.
  virtual void PreparerArticle(const TDispositionFichier& /*disposition*/, std::uint8_t* /*article*/,
                               TypeGenreModif /*genre*/) const {}
  // After a file form was read into a memory record: the fields that
  // layout does not hold get their values (an older layout's missing
  // fields their defaults).
  virtual void CompleterArticle(const TDispositionFichier& /*disposition*/, std::uint8_t* /*article*/) const {}
  // After a deletion the engine took, inside its command.
  virtual void ApresSuppression() {}
  // Steps 4 to 6 for a table whose changes are not one command's record:
  // the buffer as built inserted, the current record rewritten (the buffer
  // back to the stored record when refused), the current record deleted
  // (no refusal test, no cascade). No code pushed, no answer sent.
  bool Inserer();
  bool Reecrire();
  bool Effacer();

  // The layout the open base's version reads, by its place in Dispositions.
  std::size_t IndiceDisposition() const { return disposition_; }
  // The section of a table that needs a class of its own (errors of its
  // reading named, record verifiers), made on the base for the handle of
  // its kind and the open base's layout; null: a plain section given the
  // module's routines. Its class converts through the module and runs its
  // defaults (SectionApresChargement).
  virtual std::unique_ptr<TNetXi> CreerSectionPropre(TNetBase& base);

  // A creation from a row of the table's own (a command whose parameters
  // are not the file form builds the form first).
  bool CreerDepuisForme(const TLigneCommande& ligne, std::span<const std::uint8_t> formeFichier);
  // Steps 4 to 7 of a creation, the record built in the buffer and its code
  // pushed by the caller: insert, tell, answer the requester.
  bool InsererTampon(std::uint32_t code);

 private:
  const TLigneCommande* Ligne(std::uint16_t operation) const;
  // ArticleAutorise on the stored current record (none: allowed, the
  // routine refuses it on its own).
  bool ArticleCourantAutorise(const TLigneCommande& ligne) const;
  const TLigneCommande* LigneDeGenre(TGenreCommande genre) const;
  const TDispositionFichier& Disposition() const;
  // The module of the table a Reference field refers to; null when there is none.
  TModuleTable* ModuleReference(const TChampTable& champ) const;
  // The field's memory bytes to or from its file bytes, references converted.
  void ChampVersArticle(const TChampTable& champ, const std::uint8_t* source, std::uint8_t* destination) const;
  void ChampVersFichier(const TChampTable& champ, const std::uint8_t* source, std::uint8_t* destination) const;
  // The section's error when the change could not reach the file.
  TErreur* Notifier(TypeGenreModif genre);
  void NotifierSuppression(TIdentifiant identifiant);
  // The field's memory bytes read from the parameters.
  bool LireChamp(const TChampTable& champ, TLecteurParametres& lecteur, std::vector<std::uint8_t>& valeur) const;

  // How Deserialiser reads a layout, decided once per layout rather than
  // once per record: its plain fields (numbers, bytes) copied in runs where
  // the file form and the record lay them side by side in the same order,
  // its other fields one by one, all in the layout's order; and where its
  // reals lie in the file form.
  struct TLectureForme {
    struct TCopie {
      std::uint32_t Fichier = 0, Article = 0, Longueur = 0;
      // Of a field converted on its own, in TDescriptionTable::Champs; -1
      // for a run of plain bytes.
      std::int32_t Champ = -1;
      // How it is copied, chosen with the layout so that each record's copy
      // is one fixed-size move (see Deserialiser).
      std::uint8_t Sorte = 0;
    };
    std::size_t Disposition = ~std::size_t(0);
    std::vector<TCopie> Copies;
    std::vector<std::uint32_t> Reels;
  };
  const TLectureForme& LectureForme() const;
  mutable TLectureForme lectureForme_;

  const TDescriptionTable& description_;
  TContextePlanning& contexte_;
  std::size_t disposition_ = 0;
  TNetBase* base_ = nullptr;
  bool lectureFormeStockee_ = false;
  std::unique_ptr<TNetXi> section_;
  std::vector<std::uint8_t> tampon_;  // the buffer kept by a lookup
  std::map<std::uint8_t, TCascadeSuppression> cascades_;
};

// The record numbers of a table's identifiers, as TModuleTable::Numero
// answers them, taken from one pass over its records and kept while they
// stay as they were (XiVersion): a read of another table's whole file names
// the same few records thousands of times, and each search of an order costs
// a hundred times an array's read. Only a table whose values of the key are
// unique, none below 0 and none past about four times its record count, is
// held in the array; any other is searched each time, and so is a key of
// more than one 4-byte field. Numero is for the tables whose Numero is the
// base class's (not the civilities', whose small identifiers are record
// numbers).
class TCarteIdentifiants {
 public:
  TNumeroArticle Numero(TModuleTable* module, TIdentifiant identifiant);
  // The record whose field of key `cle` (of the module's description: one
  // 4-byte field) holds that value, as the first in the key's order would
  // be; False when the table is not held in the array, for the caller to
  // search it.
  bool Chercher(TModuleTable& module, std::int32_t cle, std::int32_t valeur, TNumeroArticle& numero);
  // Whether the last table asked was held in the array.
  bool Dense() const { return dense_; }

 private:
  void Construire(TModuleTable& module, TypeTableXi table, std::int32_t cle);

  const TModuleTable* module_ = nullptr;
  TypeTableXi table_ = nullptr;
  std::int32_t cle_ = -1;
  std::uint64_t version_ = 0;
  bool dense_ = false;
  // By value; 0: no record has it.
  std::vector<std::uint32_t> numeros_;
};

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

// The open context's table module of that kind; null without a context or
// when the kind holds no table module.
TModuleTable* ModuleTableDuGenre(std::uint8_t genre);
// False for a missing module, a table not created yet and the empty number.
bool ArticleExiste(const TModuleTable* module, std::uint32_t numero);
inline bool ArticleExiste(const TModuleTable* module, TNumeroArticle numero) {
  return ArticleExiste(module, numero.Valeur);
}
