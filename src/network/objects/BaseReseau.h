#pragma once
// The record store made exchangeable between programs: a table and a base
// that are network objects (found again by identifier on the other side), a
// record that carries its own identifier given by its table and travels as
// that identifier plus a reference to its table; the base declares itself and
// its tables so that another copy of it takes over the same identifiers, and
// forwards its transactions to the interlocutor types declared for it. The
// persistent base and table classes of the server derive from these.
//
// Identifiers of records: 1 for the first record a table creates, then one
// more per record created; a refused creation consumes none; none is reused;
// the counter is not part of any written form of the table.
#include <cstdint>
#include <vector>

#include "database/Article.h"
#include "database/Base.h"
#include "database/Champs.h"
#include "database/Table.h"
#include "kernel/parameters/TraiterInstance.h"
#include "network/objects/FormatSerialisation.h"
#include "network/objects/Interlocuteur.h"

// The column of record identifiers: unsigned 32-bit values under the type name "TypeIdent".
class TChampIdent : public TChampCardinal {
  VR_CLASSE(TChampIdent, TChampCardinal)
  std::vector<String> NomsTypes() const override { return {"TypeIdent"}; }
};

// Written in a mode as the part the mode reaches (its identifier, or its
// identifier and record class for a declaration), then, unless the mode is
// by reference or a declaration, its base as a whole object in that mode.
class TTableReseau : public TTable, public IFSDeclarationObjet, public IFSObjetParReference, public ISerializable,
                     public IObjetReseau, public TFormeSelonMode {
  VR_CLASSE_DECLARER(TTableReseau, TTable)
  explicit TTableReseau(TVierge v) : TTable(v) {}
  // Registered under a new identifier and with the verification service.
  TTableReseau(const TClass& classeArticle, TBase* base, std::int32_t elementsParPage);
  ~TTableReseau() override;

  void DefinirIdentifiant(const TGuid& identifiant) override { Identifiant = identifiant; }
  TGuid ObtenirIdentifiant() override { return Identifiant; }
  void Declarer(TDeclarationObjetsReseau* declarations) override;
  // Takes the first table declaration for its record class out of the list.
  void AppliquerDeclaration(TDeclarationObjetsReseau* declarations) override;

  void EcrireReference(IFormatter& formatter) override { EcrireIdentifiantReseau(Identifiant, formatter); }
  void LireReference(IFormatter& formatter) override { LireIdentifiantReseau(Identifiant, formatter); }
  void EcrireDeclaration(IFormatter& formatter) override;
  void LireDeclaration(IFormatter& formatter) override;
  void Serialiser(IFormatter& formatter, const TClass* mode) override;
  void Deserialiser(IFormatter& formatter, const TClass* mode) override;
  void EcrireSelonMode(IFormatter& formatter, const TClass& mode) override;
  // The base read becomes the table's only when it is a live one.
  void LireSelonMode(IFormatter& formatter, const TClass& mode) override;

  TGuid Identifiant;
  std::uint32_t DernierIdent = 0;

 private:
  void LireBase(IFormatter& formatter);
};

class TInfoDeclarationTableReseau : public TInfoDeclarationObjetReseau {
  VR_CLASSE(TInfoDeclarationTableReseau, TInfoDeclarationObjetReseau)
  explicit TInfoDeclarationTableReseau(TTableReseau* table);
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
  String NomClasseArticle;
};

// A record with its identifier as its first column. A descendant that
// declares indexes calls DeclarerIndex of this class first.
class TArticleReseau : public TArticle, public ISerializable {
  VR_CLASSE(TArticleReseau, TArticle)

  std::uint32_t Ident() const { return LireCardinal(0); }
  void SetIdent(std::uint32_t ident) { EcrireCardinal(0, ident); }

  // In a network table outside its loading state: the next identifier.
  TErreur* Creer(TTable* table) override;
  TErreur* Modifier(TArticle* source) override { return ModifierAvecOption(1, source); }
  TErreur* Supprimer() override { return SupprimerAvecOption(1); }
  virtual TErreur* ModifierAvecOption(std::uint8_t option, TArticle* source);
  virtual TErreur* SupprimerAvecOption(std::uint8_t option);
  // The unique index "ArticleParIdent".
  void DeclarerIndex(TTable* table) const override;

  // Its identifier, then its table by reference (or "NIL").
  void Serialiser(IFormatter& formatter, const TClass* mode) override;
  // Becomes a reference to the row read, in the live table of the identifier read.
  void Deserialiser(IFormatter& formatter, const TClass* mode) override;

 private:
  TCustomTable* TableReferencee() const;
};

// Run by a base over each of its tables: every network table adds its
// declaration to the list. The list is not owned.
class TDeclarerTableReseau : public TCustomTraiterInstance {
  VR_CLASSE(TDeclarerTableReseau, TCustomTraiterInstance)
  explicit TDeclarerTableReseau(TDeclarationObjetsReseau* declarations = nullptr) : Declarations(declarations) {}
  // Never stops the traversal.
  bool Traiter(TObject* instance) override;
  TDeclarationObjetsReseau* Declarations = nullptr;
};

// Run by a base over each of its tables: every network table takes its own
// declaration out of the list and adopts its identifier. The list is not owned.
class TParametrerTableReseau : public TCustomTraiterInstance {
  VR_CLASSE(TParametrerTableReseau, TCustomTraiterInstance)
  explicit TParametrerTableReseau(TDeclarationObjetsReseau* declarations = nullptr) : Declarations(declarations) {}
  bool Traiter(TObject* instance) override;
  TDeclarationObjetsReseau* Declarations = nullptr;
};

// Written in a mode as the part the mode reaches (its identifier, by
// reference, in a declaration and in the contents), then, unless by
// reference, its name and its option.
class TBaseReseau : public TBase, public IFSObjetParReference, public IFSDeclarationObjet, public ITransactionnel,
                    public IObjetReseau, public TFormeSelonMode {
  VR_CLASSE(TBaseReseau, TBase)
  explicit TBaseReseau(const String& nom);
  ~TBaseReseau() override;

  TTable* CreerTable(const TClass& classeArticle) override;
  // Takes the source's identifier without being registered under it.
  void Assigner(TBase* source, bool sansTables) override;
  TTypeInterlocuteur* DeclarerTypeInterlocuteur(const TClass& classe);
  TTypeInterlocuteur* TypeInterlocuteurDeclare(const TClass& classe);

  void DefinirIdentifiant(const TGuid& identifiant) override { Identifiant = identifiant; }
  TGuid ObtenirIdentifiant() override { return Identifiant; }
  // Its own declaration first, then its tables'.
  void Declarer(TDeclarationObjetsReseau* declarations) override;
  // The base's own declaration must be first; a list that does not start with
  // one leaves the base's identifier alone.
  void AppliquerDeclaration(TDeclarationObjetsReseau* declarations) override;

  void EcrireReference(IFormatter& formatter) override { EcrireIdentifiantReseau(Identifiant, formatter); }
  void LireReference(IFormatter& formatter) override { LireIdentifiantReseau(Identifiant, formatter); }
  void EcrireDeclaration(IFormatter& formatter) override { EcrireIdentifiantReseau(Identifiant, formatter); }
  void LireDeclaration(IFormatter& formatter) override { LireIdentifiantReseau(Identifiant, formatter); }
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
  void EcrireSelonMode(IFormatter& formatter, const TClass& mode) override;
  void LireSelonMode(IFormatter& formatter, const TClass& mode) override;

  void DebuterTransaction() override;
  void TerminerTransaction() override;
  TResultat* SerialiserTransaction(IFormatter&) override { return nullptr; }
  TResultat* ValiderTransaction() override;
  bool EstEnTransaction() override { return EnTransaction; }

  std::vector<String> TypesInterlocuteur;
  bool EnTransaction = false;
  TGuid Identifiant;
};

class TInfoDeclarationBaseReseau : public TInfoDeclarationObjetReseau {
  VR_CLASSE(TInfoDeclarationBaseReseau, TInfoDeclarationObjetReseau)
  explicit TInfoDeclarationBaseReseau(TBaseReseau* base);
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;
  String NomBase;
  String NomBaseSecondaire;
  // The number the referential knows the base by (0: it holds none of its tables).
  std::uint32_t NumeroBase = 0;
};

// The classes of the server's persistent bases: they differ from the network
// ones only in the class of the tables the base creates.
class TTablePersistante : public TTableReseau {
  VR_CLASSE(TTablePersistante, TTableReseau)
  using TTableReseau::TTableReseau;
};

class TBasePersistante : public TBaseReseau {
  VR_CLASSE(TBasePersistante, TBaseReseau)
  using TBaseReseau::TBaseReseau;
  TTable* CreerTable(const TClass& classeArticle) override;
};

void InitialiserBaseReseau();
