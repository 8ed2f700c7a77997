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
#include "network/GenreModif.h"
#include "network/bases/Identifiants.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"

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
  // Makes the record with that identifier current; true when found.
  std::function<bool(TIdentifiant identifiant)> ProcAllerAIdentifiant;
};

// What a section keeps of its numbering across a change of its base's
// version.
class TInfoNetXi : public TInfoCustomNetTable {
  VR_CLASSE(TInfoNetXi, TInfoCustomNetTable)
  TInfoNetXi() = default;
  bool Numerotation = false;
  std::uint32_t DerniereCle = 0;
};

class TNetXi : public TCustomNetTable {
  VR_CLASSE_DECLARER(TNetXi, TCustomNetTable)
  // `adresseTable`: the variable that holds the engine table's handle, read
  // at every use, so the table module may make its table again. The engine
  // table belongs to the module. `tailleArticle`: L, the slot length.
  // `numerotation`: the section numbers its records, granted only when its
  // base allows it (NumerotationPermise).
  TNetXi(TNetBase* base, TypeTableXi* adresseTable, std::int32_t tailleArticle, const String& extension,
         IControleBase* controle, bool numerotation = false);
  ~TNetXi() override;

  void DefinirProcedures(TProceduresNetXi procedures) { procedures_ = std::move(procedures); }

  TypeTableXi Table() const { return adresseTable_ ? *adresseTable_ : nullptr; }
  std::int32_t NombreArticles() const;
  // The current record's identifier (the first word of the record buffer).
  TIdentifiant IdentifiantCourant() const override;
  // The current record's second key (the second word, unsigned).
  std::uint32_t CleCourante() override;
  std::int32_t DernierEmplacement() const { return dernierEmplacement_; }
  // The identifiers a whole write would keep, and the file too: true while
  // the data server has clients, which hold the identifiers.
  static bool IdentifiantsTenusParDesClients();

  // Inserts the record buffer as a new record (without slot) and writes it;
  // a numbering section first gives it the second key after DerniereCle.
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

  bool AllerAIdentifiant(TIdentifiant identifiant) override;
  bool TableExiste() override { return Table() != nullptr; }
  bool AccederNumero(std::int32_t numero) override;
  std::int32_t NumeroCourant() override;
  // Conversions; the table's position is kept. A value not found is left out.
  bool IdentifiantDeNumero(TNumeroArticle numero, TIdentifiant& identifiant);
  bool NumeroDIdentifiant(TIdentifiant identifiant, TNumeroArticle& numero);
  std::vector<TNumeroArticle> IdentifiantsVersNumeros(std::span<const TIdentifiant> identifiants);
  std::vector<TIdentifiant> NumerosVersIdentifiants(std::span<const TNumeroArticle> numeros);

  // Takes the layout of the last whole write once it is the file on disk.
  void ApresEnregistrementFichier(bool enregistre) override;
  void Vider() override;
  // Frees the engine table (not the section), clears the handle and
  // starts the numbering again.
  void Liberer() override;
  void Fermer() override { Liberer(); }

  // Numerotation and DerniereCle, kept across a change of version.
  std::unique_ptr<TInfoCustomNetTable> CreerInfo() override { return std::make_unique<TInfoNetXi>(); }
  void EcrireInfo(TInfoCustomNetTable& info) override;
  void LireInfo(TInfoCustomNetTable& info) override;

  // With it, each record created takes DerniereCle + 1 as its second key.
  bool Numerotation = false;
  // The highest second key read, received or given (compared unsigned).
  std::uint32_t DerniereCle = 0;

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

  virtual TErreur* DeserialiserArticle(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre);
  virtual TErreur* SerialiserArticle(const std::uint8_t* article, std::uint8_t* formeFichier, TypeGenreModif genre);

 private:
  // The change of the record of that identifier (the record, unless
  // deleted, being current): the hooks around it, and the writing and the
  // broadcast while the base is served.
  TErreur* EcrireModification(TypeGenreModif genre, TIdentifiant identifiant);
  // Slot 0 and the record's slot written, then the change broadcast or
  // queued; nothing changes in memory unless both writes went through.
  TErreur* EcrireEtDiffuser(TypeGenreModif genre, TIdentifiant identifiant);
  TErreur* LireArticle(IFormatter& lecteur, bool& fin);
  TErreur* EcrireEnPaquet(IFormatter& ecrivain);
  TErreur* EcrireAuxEmplacements(IFormatter& ecrivain);
  void DefinirIdentifiantCourant(TIdentifiant identifiant);
  void DebuterSession();
  // Debug builds: invariants 1 and 2.
  void VerifierInvariants();
  bool EstVide(const std::uint8_t* octets) const;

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
  TypeTableXi* adresseTable_ = nullptr;
  TProceduresNetXi procedures_;
  std::int32_t dernierEmplacement_ = 0;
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

// The identifier buffer of the records of those numbers that exist, in the
// order given.
std::vector<std::uint8_t> EmballerIdentifiantsXi(TNetXi& table, std::span<const TNumeroArticle> numeros);
// The record numbers of the identifiers of the buffer found in the table;
// answers the bytes of the buffer (0 for a buffer refused whole).
std::size_t DeballerIdentifiantsXi(TNetXi& table, std::span<const std::uint8_t> octets,
                                   std::vector<TNumeroArticle>& numeros);
