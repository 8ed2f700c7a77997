#pragma once
// One open base as the network library sees it: its files, the first of
// which is its control file (its parameters and its lock), the pieces of
// data stored in them by name, the tables by number, its version, its
// states and its work session. It reads and writes all its files, renames
// and copies them as a whole, and rebuilds its tables when its version
// changes.
//
// Invariants:
//   1. the control file is always the first file, and the only one the
//      base keeps when it drops its files;
//   2. every table of Tables() is also in the data by name, and its Numero
//      is its position in Tables();
//   3. the data by name are sorted by name, case ignored, one per name;
//   4. a write of the base ends its work session only when every file was
//      written: after a failure the base still counts as changed, and the
//      first error is the one answered.
//   5. a save on disk (Ecrire, and whatever a caller puts between
//      DebuterEnregistrement and TerminerEnregistrement) is one commit
//      across the base's files: every file is prepared beside its own, and
//      they all take their names together, through the journal of a group
//      of the file-access layer, the control file last. After a crash at
//      any point the next opening (the first lock of the control file) finds
//      the files of the last save whole, or those of the one before.
// The base owns its files; it does not own its data: whoever made a datum
// frees it, and the datum leaves its file when it goes.
//
// States (one bit each, set by ActiverEtat, cleared by DesactiverEtat, named by TypeEtatBase):
//   0 reading its files; 2 a new base; 3 a conversion; 4 an older version
//   (missing files are not reported); 5 another base read on top (merge);
//   6 partial sending of every file; 7 loading from a stream (TypeEtatBase).
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/parameters/Verification.h"
#include "kernel/services/ObjetEvent.h"
#include "kernel/values/ArrayOfBit.h"
#include "kernel/values/Version.h"
#include "network/bases/FichierReseau.h"
#include "network/bases/NetSessionDeTravail.h"

// The states of a base, by bit position.
enum TypeEtatBase : std::uint8_t {
  EB_Lecture = 0,
  EB_NouvelleBase = 2,
  EB_Conversion = 3,
  EB_AncienneVersion = 4,
  EB_Fusion = 5,
  EB_EnvoiPartiel = 6,
  EB_ChargementFlux = 7,
};

class IFormatter;
class TCustomNetDonnee;
class TCustomNetTable;
class TErreur;
class TNetControleBase;
class TNetFichier;
class TParametresFusion;

class TCompresseurZip;
class TNetBase;
namespace fichiers {
class TEnregistrementGroupe;
}
class TVerifiableDelegue;

// What a verification pass of a base carries down to its tables: the base,
// and a mark for each table whose records were found in error.
class TOptionsVerificationBase : public TOptionsVerification {
  VR_CLASSE(TOptionsVerificationBase, TOptionsVerification)
  TOptionsVerificationBase(TNetBase* base, TypeGenreVerification genre, TypeOptionsVerification options);
  void MarquerTable(std::int32_t numero);
  bool TableMarquee(std::int32_t numero) const;

  TNetBase* Base = nullptr;
  TArrayOfBit Tables;
};

// One file of a base as a save writes it on disk: its extension (with its
// dot) and its bytes.
struct TImageFichierBase {
  String Extension;
  std::vector<std::uint8_t> Octets;
};

class TNetBase : public TObjetEvent {
  VR_CLASSE_DECLARER(TNetBase, TObjetEvent)
  using TFabriqueControle = TNetControleBase* (*)(TNetBase* base, const TClasseFormatter& classeFormatter);
  using TFabriqueFichier = TNetFichier* (*)(TNetBase* base, const TClasseFormatter& classeFormatter,
                                            const String& extension);

  // `versionProgramme`: the version of this program's base format, which
  // every file written takes. The base starts at the null version, with its
  // control file alone (made by `controle`, a plain control file without)
  // and a session of the given class (a plain one, which never begins,
  // without).
  explicit TNetBase(const TypeVersion& versionProgramme,
                    const TClasseFormatter& classeFormatter = TClasseFormatter::De<TBinaryFormatter>(),
                    TFabriqueControle controle = nullptr, TFabriqueSession session = nullptr);
  ~TNetBase() override;

  // IControleBase and INetFichierParametres through the control file,
  // ISessionDeTravail through the session, IVerifiable through its
  // verification delegate, whose pass is Verifier. The base is known to the
  // verification service for its whole life.
  HRESULT QueryInterface(const TGuid& iid, void** vue) override;
  // Passes on to its own subscribers the objects its data append to their
  // files (EvenementDonneeEnregistree).
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override;
  // A datum freed while the base holds it leaves the data and the tables,
  // which are numbered again.
  void EmetteurDetruit(TObjetAbonnant* emetteur) override;

  const TypeVersion& Version() const { return version_; }
  const TypeVersion& VersionProgramme() const { return versionProgramme_; }
  // Takes the version read from a file, which becomes the process's
  // VersionBaseCourante. A version that differs on its first three parts
  // drops every file but the control file and declares the tables again for
  // it (DeclarerTables), each new table taking back what the table of its
  // name kept (CreerInfo); the null version leaves the base without tables.
  void ChangerVersion(const TypeVersion& version);

  void ActiverEtat(TypeEtatBase etat);
  void DesactiverEtat(TypeEtatBase etat);
  bool EtatActif(TypeEtatBase etat) const { return etat < 8 && (etats_ >> etat) & 1u; }

  // Stored under its name, a table also among the tables, numbered. A datum
  // of a name already held takes its place.
  void EnregistrerDonnee(TCustomNetDonnee* donnee);
  TCustomNetDonnee* DonneeParNom(const String& nom) const;
  const std::vector<TCustomNetTable*>& Tables() const { return tables_; }
  // The tables and the data by name are forgotten, not freed.
  void ViderTables();
  // Every table emptied of its content, before a file is read into it.
  virtual void ReinitialiserTables();

  // The file of that extension (case ignored), made by `fabrique` (a plain
  // base file without) and named after the base when there is none; the
  // datum, when given, registered in the base and stored in that file.
  TNetFichier* FichierPourDonnee(const String& extension, TFabriqueFichier fabrique = nullptr,
                                 TCustomNetDonnee* donnee = nullptr);
  std::int32_t NombreFichiers() const { return std::int32_t(fichiers_.size()); }
  TNetFichier* Fichier(std::int32_t position) const;
  TNetControleBase& Controle() const { return *controle_; }
  ISessionDeTravail& Session();
  const String& Nom() const { return nom_; }

  // Every file read in order, from the reader (a whole-base stream) or from
  // disk; the first error ends the reading, is recorded as an interrupted
  // reading and answered.
  TErreur* Lire(IFormatter* lecteur);
  // Every file written in order, under the base's lock (taken for the write
  // when it was not held); the first error ends the writing and is answered.
  // On disk the write is one save of the base (DebuterEnregistrement),
  // joined to the one a caller began. A base written at a name where its
  // control file does not exist is a new base there: no lock is taken (it
  // would make an empty control file under the name first), its files
  // appear together and the save fails if another process made a control
  // file of that name meanwhile.
  TErreur* Ecrire(IFormatter* ecrivain);
  // A save of the base: until the matching TerminerEnregistrement, every
  // file written on disk is prepared beside its own; TerminerEnregistrement
  // (True) then makes them all the base's files at once, (False) drops
  // them, the files on disk as they were. Nested calls join the first:
  // the outermost ends the save. A save whose files include a whole write
  // of the base (Ecrire) ends the work session once it is made.
  void DebuterEnregistrement();
  TErreur* TerminerEnregistrement(bool valider);
  // Every file built as a save writes it (Ecrire), in order, the control
  // file first, into `image` instead of onto the disk: nothing on disk is
  // touched, no lock is taken and the work session goes on. Within the
  // image the records' identifiers are those of the write, as within one
  // save of several files; at its end every table has the layout of the
  // base's own files back (the identifiers its records and clients know).
  // On an error the image is left empty.
  TErreur* EcrireImage(std::vector<TImageFichierBase>& image);
  // Where the files being written go while EcrireImage runs; null otherwise.
  std::vector<TImageFichierBase>* ImageEnCours() const { return image_; }
  fichiers::TEnregistrementGroupe* EnregistrementEnCours() const { return enregistrement_.get(); }
  // The next save made replaces another base at the base's name: the
  // files named like it that the save does not write (what the other base
  // had) are removed with the same commit.
  void RemplacerAutreBase(bool remplacer) { remplacerAutreBase_ = remplacer; }
  // The control file takes the name with that name's extension, every other
  // file the name with its own; a refusal puts the names back as they were.
  // With `ecrire` the base is then written under its new name.
  bool Renommer(const String& nom, bool ecrire);
  // Every file copied to the name with its own extension; the first error.
  TErreur* CopierFichiers(const String& destination);
  // Every file deleted until one cannot be; when all went, the side files
  // too (SupprimerFichiersAnnexes).
  bool Supprimer();
  // Every file added to the archive, until one cannot be; then the side
  // files of the base (".??" and ".SPR") by full name. True when every file
  // of the base was added.
  bool ZipperFichiers(TCompresseurZip& compresseur);
  // The files named like the base with an extension of two characters, then
  // the one with the extension ".SPR", deleted; failures are ignored.
  static void SupprimerFichiersAnnexes(const String& nom);
  // The sum of the files' sizes as a whole-base stream holds them.
  std::int64_t TailleFichiers();
  // Every file as one block of the formatter, in order.
  void EcrireFichiersDansFormatter(IFormatter& formateur);
  std::int32_t NombreFichiersManquants() const;
  // Drops the files from the last, keeping the control file or not.
  void RetirerFichiers(bool garderControle);

  // The state of every table kept aside (what was kept before is freed
  // first), put back (and still kept with `garder`), or freed; each step
  // stops at the first table that fails, and runs between its two events
  // only when it has something to do.
  virtual TErreur* SauverTables();
  virtual TErreur* RestaurerTables(bool garder);
  virtual TErreur* LibererTablesSauvees();
  bool TablesSauvees() const { return tablesSauvees_; }

  // Around a merge of the base: each notifies its merge event with the
  // parameters and answers their error.
  virtual TErreur* FusionnerBaseEvenementA(TParametresFusion& parametres);
  virtual TErreur* FusionnerBaseEvenementB(TParametresFusion& parametres);

  // The operation of the same name on every table, in order.
  void FermerTables();
  void LibererTables();
  void EmpilerPositions();
  void DepilerPositions();

  // A verification pass over the records of every table, with the options
  // the base and the pass share; nothing without options, while the base's
  // verification is off, or when no option is shared. The tables in error
  // are marked in the pass's options; what was found is reported
  // (SignalerErreursVerification) and answered. The tables' positions are
  // put back, also on a raise.
  virtual TErreur* Verifier(TOptionsVerification* options);
  bool VerificationActive();
  // The base's verification settings: options per scope, on or off.
  IVerifiable& Verifiable();

  // Tables may number their records only when the base allows it.
  bool NumerotationPermise = false;

 protected:
  // Around the three steps on the tables' saved state: each notifies its
  // event with the base.
  virtual void AvantSauvegardeTables();
  virtual void ApresSauvegardeTables();
  virtual void AvantRestaurationTables();
  virtual void ApresRestaurationTables();
  virtual void AvantLiberationTables();
  virtual void ApresLiberationTables();
  // Declares the tables of the base for the version; nothing here.
  virtual void DeclarerTables(const TypeVersion&) {}
  // Around the tables' checks of a pass; nothing here.
  virtual TErreur* TraiterAvantVerifier(TOptionsVerificationBase&) { return nullptr; }
  virtual TErreur* TraiterApresVerifier(TOptionsVerificationBase&) { return nullptr; }
  // Told what a pass found; nothing here. The base's verification stays on,
  // as every container's does: the service runs a pass only when a caller
  // asks for one, and a base switched off after its first faults would
  // answer every later check that all is well while the faults are there.
  virtual void SignalerErreursVerification(TOptionsVerificationBase& options, TErreur* resultat);

 private:
  void VerifierInvariants() const;

  TypeVersion versionProgramme_;
  TypeVersion version_{};
  const TClasseFormatter& classeFormatter_;
  TFabriqueSession fabriqueSession_ = nullptr;
  std::uint8_t etats_ = 0;
  bool tablesSauvees_ = false;
  String nom_;
  std::vector<std::unique_ptr<TNetFichier>> fichiers_;
  TNetControleBase* controle_ = nullptr;  // the first file
  std::unique_ptr<TNetSessionDeTravail> session_;
  std::vector<TCustomNetDonnee*> donnees_;
  std::vector<TCustomNetTable*> tables_;
  std::unique_ptr<TVerifiableDelegue> verifiable_;
  std::unique_ptr<fichiers::TEnregistrementGroupe> enregistrement_;
  std::int32_t niveauEnregistrement_ = 0;
  bool enregistrementAbandonne_ = false;
  bool enregistrementComplet_ = false;  // a whole write of the base is in it
  bool remplacerAutreBase_ = false;
  std::vector<TImageFichierBase>* image_ = nullptr;
  // Each datum held, as the publisher it is: a datum being freed is known
  // by that address alone.
  std::vector<std::pair<TObjetAbonnant*, TCustomNetDonnee*>> emetteurs_;
};

// The files of the base of that file name, on disk, without a base object:
// the full names of the regular files of its folder named like it with any
// extension, except the extensions ".sem", ".bak", ".tmp", ".zip" (any
// letter case), the journal of a save and the temporary files of an
// unfinished save; in name order.
std::vector<String> ListerFichiersBase(const String& nomBase);
// Each listed file copied, or renamed (replacing a file in place), to the
// new name with its own extension; the first failure ends the transfer and
// is answered. A copy is one save of the files at the new name: they are
// all the copies or all as they were, and the files there that the base
// has not are removed with it (the new name holds the base's files alone).
TErreur* TransfererFichiersBase(const String& nomBase, const String& nouveauNom, bool renommer);
// Before the files of the base of that file name are read or counted: the
// save a killed process left half made there carried out
// (fichiers::TerminerEnregistrementInterrompu). An error when a save of
// another process is under way there, or when the one left cannot be
// carried out (nothing there should be read).
TErreur* TerminerEnregistrementBase(const String& nomBase);
// To the base's "_ancien" name.
TErreur* TransfererFichiersBaseVersAncien(const String& nomBase, bool renommer);
// The image of a base (EcrireImage) saved as the base of that file name, as
// a copy of a base is: what was at that name first kept whole as its
// "_ancien" files (without them nothing is written), then every file of the
// image written there as one save, its control file last, the files of the
// other base that the image has not removed with it; a new base there also
// leaves no "_ancien" files behind. The text of the first failure, empty
// when the copy was made; the files at that name are then the old ones or
// the new ones, whole. Touches no object of the system: it may run off the
// loop while the base goes on changing.
String EnregistrerImageBase(const std::vector<TImageFichierBase>& image, const String& nomBase);
// Each listed file added to the archive.
void ZipperFichiersBase(const String& nomBase, TCompresseurZip& compresseur);
// Each listed file deleted; failures are ignored. True.
bool SupprimerFichiersBase(const String& nomBase);

// Notified with the base around its reading, with each file before it is
// read or written, and when its name changed.
extern TypeEventId EvenementAvantLectureBase;
extern TypeEventId EvenementApresLectureBase;
extern TypeEventId EvenementLectureFichierBase;
extern TypeEventId EvenementEcritureFichierBase;
extern TypeEventId EvenementBaseRenommee;
// Notified with the base before and after its tables' state is saved,
// restored and freed.
extern TypeEventId EvenementAvantSauvegardeTables;
extern TypeEventId EvenementApresSauvegardeTables;
extern TypeEventId EvenementAvantRestaurationTables;
extern TypeEventId EvenementApresRestaurationTables;
extern TypeEventId EvenementAvantLiberationTables;
extern TypeEventId EvenementApresLiberationTables;
// Notified with the merge parameters around a merge of the base.
extern TypeEventId EvenementFusionBaseA;
extern TypeEventId EvenementFusionBaseB;

void InitialiserNetBase();
