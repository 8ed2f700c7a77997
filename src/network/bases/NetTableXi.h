#pragma once
// The network face of one fixed-record table of the engine: the table is a
// section of its base, with a table file of its own. The records live in
// memory in the engine table; the file holds one slot of L bytes per record
// in file form, slot 0 being the empty record (L bytes 0xFF), a free slot
// being L bytes 0xFF too. A record's identifier is the byte offset of its
// slot: what the file and the clients know it by.
//
// While the base is served, every change is written at once to its slot
// (two writes of L bytes: slot 0 and the record's slot, never a rewrite of
// the file) and broadcast to the clients, or queued in grouped-broadcast
// mode.
//
// Invariants, between any two calls:
//   1. Every record in memory with an identifier holds a slot of its own: no
//      two records share one, and no free slot (PositionsLibres) is held.
//   2. DernierEmplacement() is at least the highest slot of the file and the
//      highest slot held by a record: a new slot beyond it is free in both.
//   3. A change that could not be converted or written changed nothing:
//      neither the file, the free slots, the record's identifier, nor the
//      clients.
//   4. While clients are connected, no record's identifier changes: a whole
//      write puts every record back at its slot. Only without clients does a
//      whole write pack the records into slots 1, 2, 3... and renumber them.
//   5. The identifiers and the free slots are those of the table file on
//      disk: a whole write changes them only once its bytes have replaced
//      that file.
// States of a record: 1. without slot (identifier 0: never written, or
// written while immediate writing was off); 2. at its slot.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "database/TableXi.h"
#include "network/objects/EnvoiPartiel.h"
#include "network/objects/GenreModif.h"
#include "network/bases/Identifiants.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/VerificationArticle.h"

// A converter between the memory form and the file form of a record: true
// when the conversion succeeded. The identifier passed is always 0.
using TConvertisseurNetXi = std::function<bool(const std::uint8_t* source, std::uint8_t* destination,
                                               std::int32_t identifiant, TypeGenreModif genre)>;

// The routines a table module gives its section; each may be absent.
struct TProceduresNetXi {
  TConvertisseurNetXi ProcConvertionNetXiToXi;  // file form to memory
  TConvertisseurNetXi ProcConvertionXiToNetXi;  // memory to file form
  // After the table file was read; true on failure.
  std::function<bool()> ProcApresChargement;
  // After each record was read: its file form and the record.
  std::function<void(const std::uint8_t* formeFichier, std::uint8_t* article)> ProcApresLectureArticle;
  // Around the writing of a change: the kind and the table number.
  std::function<void(TypeGenreModif genre, std::int32_t table)> ProcAvantEnregistrement;
  std::function<void(TypeGenreModif genre, std::int32_t table)> ProcApresEnregistrement;
  // Around the applying of a change received: the file form received, the
  // record buffer and the kind.
  std::function<void(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre)>
      ProcAvantApplication;
  std::function<void(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre)>
      ProcApresApplication;
  // Makes the record with that identifier current; true when found.
  std::function<bool(TIdentifiant identifiant)> ProcAllerAIdentifiant;
  // Blanks what of a file form must never leave the server (a secret), in
  // every copy a client gets (a broadcast, the whole-base stream, a partial
  // sending); the file keeps it. Null: sent as written.
  std::function<void(std::uint8_t* formeFichier)> ProcMasquerDiffusion;
  // Makes the record with that second key current; true when found.
  std::function<bool(TCleArticle cle)> ProcAllerACle;
};

// A change received from a peer, to apply to a table: the designation is
// only for messages; the file form holds at least the table's L bytes
// unless the change is a deletion.
struct TModificationRecue {
  String Designation;
  TypeGenreModif Genre = GM_Creation;
  TIdentifiant Identifiant;
  std::span<const std::uint8_t> FormeFichier;
};

// The record form of a received change (little-endian, 2080 bytes):
//   0 designation, a length byte then up to 19 characters; 20 kind (byte);
//   21 three bytes unused; 24 four bytes unused here; 28 identifier
//   (int32); 32 the file form, 2048 bytes of which a table uses its first L.
inline constexpr std::size_t kTailleFormeModification = 2048;
inline constexpr std::size_t kTailleModificationRecue = 32 + kTailleFormeModification;
// The change of those bytes, which it views; nothing for bytes of another
// size, a designation longer than 19 characters or an unknown kind.
std::optional<TModificationRecue> LireModificationRecue(std::span<const std::uint8_t> octets);

// What a table keeps across a change of its base's version: its numbering
// and the highest second key it has seen.
class TInfoNetXi : public TInfoCustomNetTable {
  VR_CLASSE(TInfoNetXi, TInfoCustomNetTable)
  TInfoNetXi() = default;
  bool Numerotation = false;
  TCleArticle DerniereCle;
};

class TNetXi;

// The options of a verification pass over the records of one table.
class TOptionsVerificationTable : public TOptionsVerificationArticle {
  VR_CLASSE(TOptionsVerificationTable, TOptionsVerificationArticle)
  TOptionsVerificationTable(TypeGenreVerification genre, TypeOptionsVerification options, TNetXi* table)
      : TOptionsVerificationArticle(genre, false, options), Table(table) {}
  TNetXi* Table = nullptr;
};

class TNetXi : public TCustomNetTable, public IEnvoiPartiel {
  VR_CLASSE_DECLARER(TNetXi, TCustomNetTable)
  // `adresseTable`: the variable that holds the engine table's handle, read
  // at every use, so the table module may make its table again. The engine
  // table belongs to the module. `tailleArticle`: L, the slot length.
  // `numerotation`: new records take the serial after the last one, granted
  // only when the base allows it too (NumerotationPermise).
  TNetXi(TNetBase* base, TypeTableXi* adresseTable, std::int32_t tailleArticle, const String& extension,
         IControleBase* controle, bool numerotation = false);
  ~TNetXi() override;

  // The module's routines, taken by a plain section only: a section of a
  // module's own class answers through its own overrides, which routines
  // given later must not undercut. Elsewhere the routines are not kept.
  void DefinirProcedures(TProceduresNetXi procedures);

  TypeTableXi Table() const { return adresseTable_ ? *adresseTable_ : nullptr; }
  // Through the module's ProcMasquerDiffusion, on every taken slot of the
  // file's bytes (slot 0, free slots and a cut last slot left as they are).
  bool MasqueALaDiffusion() const override { return bool(procedures_.ProcMasquerDiffusion); }
  void MasquerFichierDiffuse(std::span<std::uint8_t> fichier) const override;
  std::int32_t NombreArticles() const;
  // The current record's identifier (the first word of the record buffer).
  TIdentifiant IdentifiantCourant() const override;
  std::int32_t DernierEmplacement() const { return dernierEmplacement_; }
  // The identifiers a whole write would keep, and the file too: true while
  // the data server has clients, which hold the identifiers.
  static bool IdentifiantsTenusParDesClients();

  // Inserts the record buffer as a new record (without slot) and writes it;
  // a numbering section first gives it the second key after DerniereCle,
  // and refuses it once that key would wrap round to 0.
  TErreur* Creer();
  // Rewrites the current record and writes it.
  TErreur* Modifier();
  // Deletes the current record, then frees its slot and tells the clients.
  TErreur* Detruire();
  // The roads by which a change reaches the table file and the clients. A
  // creation or a modification is told after the engine took it, of the
  // current record; a deletion once the record has left memory, with the
  // identifier it had (a deletion told before could be refused by the
  // engine after the clients heard of it, so it is refused here).
  TErreur* EnregistrerModification(TypeGenreModif genre);
  TErreur* EnregistrerSuppression(TIdentifiant identifiant);

  // A change received from a peer applied to the table in memory (the
  // table file is the server's); the current record is kept. A change
  // whose record is unknown, whose slot is not one of the file's, whose
  // file form is short, or that the engine refuses, changes nothing but
  // the buffer and is answered.
  TErreur* AppliquerModification(const TModificationRecue& modification);

  bool AllerAIdentifiant(TIdentifiant identifiant) override;
  bool AllerACle(TCleArticle cle) override;
  bool TableExiste() override { return Table() != nullptr; }
  bool AccederNumero(TNumeroArticle numero) override;
  TNumeroArticle NumeroCourant() override;
  // The current record's second key (the second word, unsigned).
  TCleArticle CleCourante() override;
  void EmpilerPosition() override;
  void DepilerPosition() override;

  // Numbering: each record created takes the serial after DerniereCle, the
  // highest second key read, received or given (compared unsigned). Both
  // are kept across a change of the base's version.
  bool Numerotation() const { return numerotation_; }
  TCleArticle DerniereCle() const { return derniereCle_; }
  std::unique_ptr<TInfoCustomNetTable> CreerInfo() override { return std::make_unique<TInfoNetXi>(); }
  void EcrireInfo(TInfoCustomNetTable& info) override;
  void LireInfo(TInfoCustomNetTable& info) override;

  // Saved with the free slots: a copy of the engine table. Restored, the
  // copy (or a copy of it, when kept) becomes the module's table. Changes
  // written one by one since the save stay in the table file: a caller
  // restores a state the file still holds (a save of the base restores its
  // tables once it has written them whole).
  TErreur* SauverTable() override;
  TErreur* RestaurerTable(bool garder) override;
  TErreur* LibererTableSauvee() override;

  // Each record, in record-number order and made current in turn, merged
  // into the target table of the parameters (its FusionnerArticle); the
  // first failure ends the walk and joins the parameters' error, which is
  // answered. The current record is kept.
  TErreur* FusionnerTable(TParametresFusion& parametres) override;

  // IEnvoiPartiel: while on, a write of the table writes only the records
  // of the second keys of NumerosEnvoiPartiel, in key order.
  void Debuter() override;
  void Terminer() override;
  bool GetActif() override;
  void SetActif(bool valeur) override;
  // The keys of a partial sending; none outside one.
  TTableauIndices* NumerosEnvoiPartiel() { return numerosEnvoiPartiel_.get(); }

  // Record verifiers, run on each record by a pass; the table owns them.
  void AjouterVerificateur(std::unique_ptr<TVerificationArticle> verificateur);
  // The verifiers on the current record; without any, the walk of the
  // table stops.
  virtual TErreur* VerifierArticle(TOptionsVerificationArticle& options);
  // VerifierArticle, its error kept for the pass; answers whether the walk
  // goes on.
  bool VerifierUnArticle(TOptionsVerificationArticle& options);
  // A pass over the records: a global pass every record, a partial one
  // those created or modified since the previous pass.
  TErreur* VerifierArticles(TOptionsVerification* options) override;
  // The identifiers the next pass checks; none before a first pass.
  const std::optional<std::vector<TIdentifiant>>& IdentifiantsAVerifier() const { return identifiantsAVerifier_; }

  // Takes the layout of the last whole write once it is the file on disk,
  // or ready to be (a save of several files); the layout it had is kept
  // until ApresPublicationFichier, which puts it back when the save of the
  // file failed.
  void ApresEnregistrementFichier(bool enregistre) override;
  void ApresPublicationFichier(bool publie) override;
  void Vider() override;
  // Frees the engine table (not the section), clears the handle and
  // starts the numbering again.
  void Liberer() override;
  void Fermer() override { Liberer(); }

  // The slot number at an offset, and the offset of a slot.
  std::int32_t EmplacementDePosition(std::int32_t position) const { return position / TailleArticle(); }
  std::int32_t PositionEmplacement(std::int32_t emplacement) const { return emplacement * TailleArticle(); }

 protected:
  TErreur* LireEntete(IFormatter& lecteur) override;
  TErreur* LireDonnee(IFormatter& lecteur) override;
  TErreur* ApresLecture() override;
  // The defaults and the event, then the module's after-load routine, whose
  // failure is answered.
  TErreur* FaireApresChargementFichier() override;
  // The event, then the module's routine.
  TErreur* ApresLectureArticle(const std::uint8_t* formeFichier, std::uint8_t* article) override;
  TErreur* EcrireEntete(IFormatter& ecrivain) override;
  TErreur* EcrireDonnee(IFormatter& ecrivain) override;
  TErreur* VerifierEntete(IFormatter& lecteur) override;
  TErreur* VerifierDonnee(IFormatter& lecteur) override;

  // Before a change of the current record (of the record gone, for a
  // deletion) is written: the module's routine, when it gave one.
  virtual void AvantEnregistrement(TypeGenreModif genre);
  virtual TErreur* DeserialiserArticle(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre);
  virtual TErreur* SerialiserArticle(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre);
  TErreur* AvantApplication(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) override;
  TErreur* ApresApplication(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre) override;

 private:
  // The change of the record of that identifier (the record, unless
  // deleted, being current): the hooks around it, and the writing and the
  // broadcast while the base is served.
  TErreur* EcrireModification(TypeGenreModif genre, TIdentifiant identifiant);
  // Slot 0 and the record's slot written, then the change broadcast or
  // queued; nothing changes in memory unless both writes went through.
  TErreur* EcrireEtDiffuser(TypeGenreModif genre, TIdentifiant identifiant);
  // The slot at that position of the file, its bytes read.
  TErreur* LireArticle(const std::uint8_t* forme, std::int32_t position);
  TErreur* EcrirePartiel(IFormatter& ecrivain);
  TErreur* AppliquerAuMoteur(const TModificationRecue& modification);
  void VoirCle(TCleArticle cle);
  void DefinirCleCourante(TCleArticle cle);
  TErreur* EcrireEnPaquet(IFormatter& ecrivain);
  TErreur* EcrireAuxEmplacements(IFormatter& ecrivain);
  void DefinirIdentifiantCourant(TIdentifiant identifiant);
  void DebuterSession();
  // Debug builds: invariants 1 and 2.
  void VerifierInvariants();
  bool EstVide(const std::uint8_t* octets) const;

  struct TDisposition;
  // Memory takes that layout: the records' identifiers, the free slots and the last slot.
  void PrendreDisposition(const TDisposition& disposition);

  // The layout a whole write gave the file: the records' new identifiers
  // (by record number), the free slots and the last slot. Memory takes it
  // only once those bytes are the file on disk, so that the identifiers
  // always name the slots of the file the single writes go to.
  struct TDisposition {
    std::vector<std::pair<std::uint32_t, TIdentifiant>> Identifiants;
    std::vector<std::uint32_t> Libres;
    std::int32_t DernierEmplacement = 0;
  };
  std::optional<TDisposition> disposition_;
  // The layout memory had before the last one it took, until that one is
  // known to be the file on disk.
  std::optional<TDisposition> precedente_;
  TypeTableXi* adresseTable_ = nullptr;
  TProceduresNetXi procedures_;
  std::int32_t dernierEmplacement_ = 0;
  bool numerotation_ = false;
  TCleArticle derniereCle_;
  TypeTableXi tableSauvee_ = nullptr;
  std::unique_ptr<TNetEnvoiPartiel> envoiPartiel_;
  std::unique_ptr<TTableauIndices> numerosEnvoiPartiel_;
  std::unique_ptr<TVerificationArticle> verificateurs_;
  std::optional<std::vector<TIdentifiant>> identifiantsAVerifier_;
  // The table's file as the last change left it: open, without its lock.
  struct TFichierChangements;
  std::unique_ptr<TFichierChangements> changements_;
  // The table's file for one change, locked; the one the last change left
  // when it is still the file at the name.
  TFichierReseau& OuvrirPourChangement();
  // The lock let go; the file kept for the next change when `garder`.
  void FermerApresChangement(bool garder);
  TResultat* erreurVerification_ = nullptr;
};

// A section of class T (TNetXi, or a subclass built as TNetXi is) made on the
// base: stored in the file of its extension (its name too), numbered among
// the base's tables (`Numero`), numbering its records when asked and the
// base allows it. The table module owns the section.
template <class T = TNetXi>
std::unique_ptr<T> CreerNetXi(TNetBase& base, TypeTableXi* adresseTable, std::int32_t tailleArticle,
                              const String& extension, bool numerotation) {
  auto table = std::make_unique<T>(&base, adresseTable, tailleArticle, extension,
                                   static_cast<IControleBase*>(&base.Controle()), numerotation);
  base.FichierPourDonnee(extension, nullptr, table.get());
  return table;
}

// Declares the table as a plain section of the base (CreerNetXi, without
// numbering) given the module's routines.
std::unique_ptr<TNetXi> DeclarerTableXi(TNetBase& base, TypeTableXi* adresseTable, std::int32_t tailleArticle,
                                        const String& extension, TProceduresNetXi procedures);
// The creation or modification of the current record of the base's table of
// that number, and the deletion of a record once it has left memory. Nothing
// for a number the base has no table of.
TErreur* EnregistrerModificationTableXi(TNetBase& base, TypeGenreModif genre, std::int32_t table);
TErreur* EnregistrerSuppressionTableXi(TNetBase& base, std::int32_t table, TIdentifiant identifiant);
// A broadcast change order (kind byte, int32 table number, int32 identifier,
// the L bytes of the file form) applied to the base's table of that number.
// An order too short, of an unknown kind or table, or whose form is not L
// bytes, is refused whole and answered.
TErreur* AppliquerOrdreModification(TNetBase& base, std::span<const std::uint8_t> ordre);

// The identifier buffer of the records of those numbers that exist, in the
// order given.
std::vector<std::uint8_t> EmballerIdentifiantsXi(TNetXi& table, std::span<const TNumeroArticle> numeros);
// The record numbers of the identifiers of the buffer found in the table;
// answers the bytes of the buffer (0 for a buffer refused whole).
std::size_t DeballerIdentifiantsXi(TNetXi& table, std::span<const std::uint8_t> octets,
                                   std::vector<TNumeroArticle>& numeros);
