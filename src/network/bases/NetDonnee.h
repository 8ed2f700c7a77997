#pragma once
// A piece of data of a network base (a table, the base's parameters) as its
// file sees it: a name in its base, and the three passes through which it
// reads, writes and verifies its part of the file, each a fixed sequence of
// steps with an event before and after. The data of a base derive from it
// and give the steps.
//
// Invariants:
//   1. while Fichier is set, the data is in that file's list of data;
//      freeing either side takes the data out of the other;
//   2. a pass runs its steps in order up to the first that fails, always
//      ends with its "after" step (so the events come in pairs), and
//      answers the first error: none is dropped.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kernel/objects/CustomSerializable.h"
#include "kernel/services/ObjetEvent.h"
#include "kernel/parameters/Verification.h"
#include "kernel/values/TableauIndices.h"
#include "network/objects/GenreModif.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/Identifiants.h"
#include "network/bases/InterfacesFichier.h"

class IFormatter;
class TCommandeModification;
class TErreur;
class TResultat;
class TNetBase;
class TNetFichier;

class TCustomNetDonnee : public TObjetEvent, public ISerializable {
  VR_CLASSE_DECLARER(TCustomNetDonnee, TObjetEvent)
  // The control file (not owned) answers IControleBase for the data.
  TCustomNetDonnee(TNetBase* base, const String& nom, IControleBase* controle = nullptr)
      : Nom(nom), Base(base), controle_(controle) {}
  // Leaves its file.
  ~TCustomNetDonnee() override;

  // IControleBase through the control file, IVerifiable through its
  // verification delegate, whose pass is VerifierArticles; ISerializable
  // itself.
  HRESULT QueryInterface(const TGuid& iid, void** vue) override;

  // As an object of a stream (IFormatter::EcrireObjet), the data is its
  // part of the file: written by Ecrire, read back by Lire. A stream has no
  // way to answer an error, so a pass in error raises EWriteError or
  // EReadError with its text: a half-written part is never taken for a
  // whole one.
  void Serialiser(IFormatter& formatter, const TClass* mode) override;
  void Deserialiser(IFormatter& formatter, const TClass* mode) override;

  // The data's part of the file, read from or written to the formatter
  // placed at its start; a read leaves the formatter right after the part.
  virtual TErreur* Lire(IFormatter& lecteur);
  virtual TErreur* Ecrire(IFormatter& ecrivain);
  // Checks the part without changing the data; the data part is not looked
  // at when the header is wrong, since its place is then unknown.
  virtual TErreur* VerifierFichier(IFormatter& lecteur);

  // Whether the data's part of its file holds something that must never
  // leave the server; then MasquerFichierDiffuse blanks it in a copy of the
  // whole file's bytes, as a broadcast of a change blanks it. Nothing here.
  virtual bool MasqueALaDiffusion() const { return false; }
  virtual void MasquerFichierDiffuse(std::span<std::uint8_t> /*fichier*/) const {}

  // A modification command addressed to the data; nothing here.
  virtual TResultat* TraiterCommande(TCommandeModification*) { return nullptr; }

  // Appends the data's object (ObjetAEnregistrer) to its file as a command
  // block, under the base's lock, when the base's control file reads its
  // parameters at each lock; EvenementDonneeEnregistree is then notified with
  // the object, which is freed. Nothing while the lock is off or the base
  // reads its files. A lock held by another program, or a failed append,
  // is answered and nothing is notified.
  TErreur* Enregistrer();

  // The records' check of a verification pass; nothing here.
  virtual TErreur* VerifierArticles(TOptionsVerification*) { return nullptr; }
  // The data's verification switched off: its passes find nothing.
  void DesactiverVerification();

  IControleBase* ControleBase() const { return controle_; }
  // Told by its file once a write of the file is over: `enregistre` when
  // the bytes written became the file on disk (not for a write into another
  // formatter, nor a save that failed before replacing the file), or, within
  // a save of several files, when they are ready to become it: the files
  // written after this one refer to its new form.
  virtual void ApresEnregistrementFichier(bool /*enregistre*/) {}
  // Then told whether they did become the file on disk: when not, the
  // datum goes back to what the file it still has holds.
  virtual void ApresPublicationFichier(bool /*publie*/) {}

  String Nom;
  // For a table, its 0-based position among the tables of its base.
  std::int32_t Numero = 0;
  TNetBase* Base = nullptr;
  TNetFichier* Fichier = nullptr;

 protected:
  virtual TErreur* LireEntete(IFormatter&) { return nullptr; }
  virtual TErreur* LireDonnee(IFormatter&) { return nullptr; }
  virtual TErreur* AvantLecture();
  virtual TErreur* ApresLecture();
  virtual TErreur* EcrireEntete(IFormatter&) { return nullptr; }
  virtual TErreur* EcrireDonnee(IFormatter&) { return nullptr; }
  virtual TErreur* AvantEcriture();
  virtual TErreur* ApresEcriture();
  virtual TErreur* VerifierEntete(IFormatter&) { return nullptr; }
  virtual TErreur* VerifierDonnee(IFormatter&) { return nullptr; }
  virtual TErreur* AvantVerification();
  virtual TErreur* ApresVerification();
  // The object Enregistrer appends; none here, so nothing is appended.
  virtual std::unique_ptr<TOrdreReseau> ObjetAEnregistrer() { return nullptr; }
  virtual void AvantEnregistrementObjet() {}
  virtual void ApresEnregistrementObjet() {}

 private:
  TCustomVerifiable& Verifiable();

  IControleBase* controle_ = nullptr;
  std::unique_ptr<TCustomVerifiable> verifiable_;
};

// What a table keeps of itself across a change of its base's version, while
// its section is declared again; the tables that keep something derive it.
class TInfoCustomNetTable : public TObject {
  VR_CLASSE(TInfoCustomNetTable, TObject)
  TInfoCustomNetTable() = default;
};

class TCustomNetTable;

// What a merge of a table is given: the mode, the table merged from, the
// table merged into, and the error gathered on the way ("Erreur pendant la
// fusion", made at the first failure).
class TParametresFusion : public TObject {
  VR_CLASSE(TParametresFusion, TObject)
  TParametresFusion(std::uint8_t mode, TCustomNetTable* source, TCustomNetTable* cible)
      : Mode(mode), Source(source), Cible(cible) {}

  std::uint8_t Mode = 0;
  TCustomNetTable* Source = nullptr;
  TCustomNetTable* Cible = nullptr;
  TErreur* Erreur = nullptr;
};

// A failure of a merge added to the parameters' error.
void AjouterErreurFusion(TParametresFusion& parametres, TResultat* resultat);

// A piece of data that is a table of fixed records: the record length in
// its file, a buffer for one record in file form, and the set of its file's
// free slots, which can be saved before an operation and restored after it.
//
// States of the saved set: 1. none; 2. saved (SauverTable). RestaurerTable
// with `garder` stays in 2, without it returns to 1; LibererTableSauvee
// returns to 1. Restoring or freeing in state 1 is an error and changes
// nothing.
class TCustomNetTable : public TCustomNetDonnee {
  VR_CLASSE_DECLARER(TCustomNetTable, TCustomNetDonnee)
  TCustomNetTable(TNetBase* base, const String& nom, std::int32_t tailleArticle, IControleBase* controle = nullptr);
  ~TCustomNetTable() override;

  // Merge modes a merge of this table accepts (bit n for mode n).
  static constexpr std::uint8_t kModesFusionParDefaut = (1u << 1) | (1u << 3);
  bool AccepteFusion(std::uint8_t mode) const { return mode < 8 && (ModesFusion >> mode) & 1u; }

  virtual TErreur* SauverTable();
  virtual TErreur* RestaurerTable(bool garder);
  virtual TErreur* LibererTableSauvee();
  bool TableSauvee() const { return sauvees_ != nullptr; }

  // Across a change of the base's version: the object to keep the table's
  // information in (none here: nothing is kept), filled from the table
  // before, and given to the table declared anew under the same name after.
  virtual std::unique_ptr<TInfoCustomNetTable> CreerInfo() { return nullptr; }
  virtual void EcrireInfo(TInfoCustomNetTable&) {}
  virtual void LireInfo(TInfoCustomNetTable&) {}

  // The position in the table, kept across an operation that moves it; and
  // the table closed or freed; nothing here.
  virtual void EmpilerPosition() {}
  virtual void DepilerPosition() {}
  virtual void Fermer() {}
  virtual void Liberer() {}

  // A merge whose mode the table accepts: mode 0 by FusionnerMode0, any
  // other by FusionnerTable; nothing for another mode.
  TErreur* Fusionner(TParametresFusion& parametres);
  // One record of the source, current there, merged into this table;
  // nothing here.
  virtual TErreur* FusionnerArticle(TCustomNetTable& source, TParametresFusion& parametres);
  // Each notifies its merge event with the parameters and answers their error.
  virtual TErreur* FusionnerEvenementA(TParametresFusion& parametres);
  virtual TErreur* FusionnerMode0(TParametresFusion& parametres);
  virtual TErreur* FusionnerTable(TParametresFusion& parametres);
  virtual TErreur* FusionnerEvenementB(TParametresFusion& parametres);

  // --- identifiers, second keys and record numbers
  // What a table of records gives the conversions below; here a table
  // without records. Moving to a record makes it current.
  virtual bool TableExiste() { return false; }
  virtual bool AllerAIdentifiant(TIdentifiant) { return false; }
  virtual bool AllerACle(TCleArticle) { return false; }
  virtual bool AccederNumero(TNumeroArticle) { return false; }
  virtual TNumeroArticle NumeroCourant() { return TNumeroArticle(); }
  virtual TIdentifiant IdentifiantCourant() const { return TIdentifiant(); }
  virtual TCleArticle CleCourante() { return TCleArticle(); }

  // Each keeps the current record: the position is pushed first and popped
  // last. A single conversion answers whether the record was found, and
  // changes its out value only then, except where a 0 is given for a record
  // that is absent. Lists are emptied first and take the values found, in
  // the given order; sets are made anew, in the given order. The lists of
  // integers (TypeTableInd, sets) are the forms requests and answers carry;
  // every conversion goes through the single typed ones.
  bool IdentifiantDeCle(TCleArticle cle, TIdentifiant& identifiant);
  bool CleDIdentifiant(TIdentifiant identifiant, TCleArticle& cle);
  bool IdentifiantDeNumero(TNumeroArticle numero, TIdentifiant& identifiant);  // 0 when absent
  bool NumeroDIdentifiant(TIdentifiant identifiant, TNumeroArticle& numero);
  bool CleDeNumero(TNumeroArticle numero, TCleArticle& cle);  // 0 when absent
  bool NumeroDeCle(TCleArticle cle, TNumeroArticle& numero);
  std::vector<TNumeroArticle> IdentifiantsVersNumeros(std::span<const TIdentifiant> identifiants);
  std::vector<TIdentifiant> NumerosVersIdentifiants(std::span<const TNumeroArticle> numeros);
  void IdentifiantsVersNumeros(const TypeTableInd& identifiants, TypeTableInd& numeros);
  void NumerosVersIdentifiants(const TypeTableInd& numeros, TypeTableInd& identifiants);
  void ClesVersNumeros(const TypeTableInd& cles, TypeTableInd& numeros);
  std::unique_ptr<TTableauIndices> TableauClesVersNumeros(const TTableauIndices& cles);
  void TableauClesVersListeNumeros(const TTableauIndices& cles, TypeTableInd& numeros);
  void NumerosVersCles(const TypeTableInd& numeros, TypeTableInd& cles);
  std::unique_ptr<TTableauIndices> TableauNumerosVersCles(const TTableauIndices& numeros);
  std::unique_ptr<TTableauIndices> ListeNumerosVersTableauCles(const TypeTableInd& numeros);
  // False when a key (a number) is not found; the others are still given.
  bool ClesVersNumerosArray(const TArrayOfNumero& cles, std::unique_ptr<TArrayOfNumero>& numeros);
  bool NumerosVersClesArray(const TArrayOfNumero& numeros, std::unique_ptr<TArrayOfNumero>& cles);

  // Around the applying of a change received from a peer: the file form
  // received, the record buffer and the kind of change. Each notifies its
  // event with the table and answers nothing.
  virtual TErreur* AvantApplication(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre);
  virtual TErreur* ApresApplication(const std::uint8_t* formeFichier, std::uint8_t* article, TypeGenreModif genre);

  // Emptied of its content before its file is read again.
  virtual void Vider() { PositionsLibres.Vider(); }
  // The default records of a table that has some; nothing here.
  virtual TErreur* CreerDonneesParDefaut() { return nullptr; }
  // Once the table's file is read: the default records (but while another
  // base is read on top of the current one, state 5, whose records the
  // merge decides), then EvenementFichierCharge; the defaults' error.
  virtual TErreur* FaireApresChargementFichier();
  // Once a record of the file is read into memory (its file form and the
  // record): EvenementArticleLu, with the table.
  virtual TErreur* ApresLectureArticle(const std::uint8_t* formeFichier, std::uint8_t* article);

  std::int32_t TailleArticle() const { return tailleArticle_; }
  std::uint8_t ModesFusion = kModesFusionParDefaut;
  // Byte offsets of the free slots of the table file.
  TTableauIndices PositionsLibres{16};
  // One record in file form, TailleArticle bytes.
  std::vector<std::uint8_t> TamponArticle;

 protected:
  // A table read without error gets its default records.
  TErreur* ApresLecture() override;

 private:
  std::int32_t tailleArticle_ = 0;
  std::unique_ptr<TTableauIndices> sauvees_;
};

// The element operations of the arrays of data, such as a file's list of
// the data stored in it. An array frees its data only when it owns its
// elements (a file's list does not: the data leave their file when freed).
// Data compare by name, case ignored, in the user's locale; each traces as
// an "Element" block holding the datum's own trace, and travels as an
// object of the stream (its class, then its part of the file).
struct ElementsNetDonnee {
  using Type = TCustomNetDonnee*;
  static constexpr const char* Nom = "TNetDonnee";
  static constexpr const char* Libelle = "TCustomNetDonnee";
  static constexpr bool Possede = true;
  static Type Vide() { return nullptr; }
  static std::int8_t Comparer(Type a, Type b, std::intptr_t, std::int32_t);
  static Type Copier(Type e, TObject*) { return e; }
  static void Liberer(Type& e) {
    delete e;
    e = nullptr;
  }
  static String Tracer(Type e, bool detail, TCustomTraceur* traceur);
  static void Ecrire(Type e, IFormatter& formatter, const TClass* mode);
  static Type Lire(IFormatter& formatter, const TClass* mode);
  // Only data are built: a stream that names another class is refused
  // before anything is made.
  static Type Lire(IFormatter& formatter, const TClass* mode, const TClass& attendue);
  static void Adopter(Type e);
};

extern template class TCustomArrayOf<ElementsNetDonnee>;
extern template class TArrayOf<ElementsNetDonnee>;
using TArrayOfTNetDonnee = TArrayOf<ElementsNetDonnee>;

// Notified with the data around each of its passes.
extern TypeEventId EvenementAvantLectureDonnee;
extern TypeEventId EvenementApresLectureDonnee;
extern TypeEventId EvenementAvantEcritureDonnee;
extern TypeEventId EvenementApresEcritureDonnee;
extern TypeEventId EvenementAvantVerificationDonnee;
extern TypeEventId EvenementApresVerificationDonnee;
// Notified by a datum, and passed on by its base, with the object appended
// to the datum's file.
extern TypeEventId EvenementDonneeEnregistree;

// Notified with the table around the applying of a change received.
extern TypeEventId EvenementAvantApplication;
extern TypeEventId EvenementApresApplication;

// Notified with the table once its file is read (FaireApresChargementFichier),
// and once each record of its file is in memory (the table's current record).
extern TypeEventId EvenementFichierCharge;
extern TypeEventId EvenementArticleLu;

// Notified with the merge parameters at each step of a table's merge.
extern TypeEventId EvenementFusionA;
extern TypeEventId EvenementFusionMode0;
extern TypeEventId EvenementFusionTable;
extern TypeEventId EvenementFusionB;

void InitialiserNetDonnee();
