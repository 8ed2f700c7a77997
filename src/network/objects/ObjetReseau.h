#pragma once
// Network objects: objects that peers name across the wire by a 16-byte
// identifier. One process-wide registry finds the live object of an
// identifier, so that a peer can send a reference alone and the receiver gets
// its own object back; declarations let a second copy of a base take on the
// identifiers of the first, so that references made on one side resolve on the other.
//
// State of the registry:
//   1. No map: nothing was ever registered; every lookup answers none.
//   2. Map present: each entry maps a non-null identifier to a live object
//      whose own identifier is that key. Objects unregister before they die,
//      so the map never holds a freed object. The map never owns its objects.
#include <cstdint>
#include <memory>

#include "kernel/arrays/Arrays.h"
#include "kernel/containers/Associations.h"
#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/objects/CustomSerializable.h"

// The null identifier: an object that has none yet.
inline constexpr TGuid kGuidNul{};

bool EstGuidNul(const TGuid& guid);
// The 16 bytes of the identifier in its standard little-endian layout.
void GuidEnOctets(const TGuid& guid, std::uint8_t octets[16]);
TGuid GuidDepuisOctets(const std::uint8_t octets[16]);
// The order of the registry: bytes 0 to 7 as one signed 64-bit little-endian
// integer, then bytes 8 to 15 the same way.
std::int8_t ComparerGuid(const TGuid& a, const TGuid& b);
// A fresh random identifier (version 4), never the null one.
TGuid NouveauGuid();

// One identifier as one sized block of 16 bytes: the sized formatter puts the
// size 16 first. Every identifier of every network form is written so.
void EcrireIdentifiantReseau(const TGuid& identifiant, IFormatter& formatter);
void LireIdentifiantReseau(TGuid& identifiant, IFormatter& formatter);

class TDeclarationObjetsReseau;

// Every network object also offers ISerializable, through which its forms are
// written; the interface does not derive from it, so that a class can take
// ISerializable from its record-store parent and this one beside it.
class IObjetReseau : public virtual IInterface {
 public:
  VR_GUID("{ACD3522B-93E2-47D4-8BCB-BB7F0700DB82}");
  virtual void DefinirIdentifiant(const TGuid& identifiant) = 0;
  virtual TGuid ObtenirIdentifiant() = 0;
  // Adds the object's declaration and those of the objects it contains.
  virtual void Declarer(TDeclarationObjetsReseau* declarations) = 0;
  // Takes its own declarations out of the list and adopts their identifiers.
  virtual void AppliquerDeclaration(TDeclarationObjetsReseau* declarations) = 0;
};

// A data connector: nothing in the system implements one; interlocutor types
// keep a list of them for their transactions.
class IConnecteurDeDonnee : public IObjetReseau {
 public:
  VR_GUID("{A9D20305-EEA0-4152-9C75-030FA288B965}");
};

struct TraitsAssociationIdentifiantReseau {
  static std::int8_t Comparer(const TGuid& a, const TGuid& b) { return ComparerGuid(a, b); }
  static bool Egal(const TGuid& a, const TGuid& b) { return a == b; }
  static void Liberer(TGuid&) {}
};

// Identifier to live object; the values are not owned.
class TAssociationIdentifiantObjetReseau
    : public TAssociation<TGuid, TObject*, TraitsAssociationIdentifiantReseau, TraitsAssociationReference<TObject>> {
 public:
  TAssociationIdentifiantObjetReseau() : TAssociation(nullptr, true, false, false) {}
};

class TGestionnaireIdentificationReseau : public TClasseFinalisable {
  VR_CLASSE(TGestionnaireIdentificationReseau, TClasseFinalisable)
  // False for an object that is not a network object; gives the object a new
  // identifier first when it has none; replaces a previous object under the
  // same identifier.
  static bool Enregistrer(TObject* objet);
  // True only when this very object was the one registered; the object's
  // identifier is cleared whenever it had one.
  static bool Desenregistrer(TObject* objet);
  static TObject* Trouver(const TGuid& identifiant);
  static void Finaliser();
};

// The declaration of one object: what another copy needs to adopt its identifier.
class TCustomInfoDeclaration : public TCustomSerializable {
  VR_CLASSE(TCustomInfoDeclaration, TCustomSerializable)
  TCustomInfoDeclaration() = default;
  virtual void Appliquer(TObject* objet) = 0;
};

class TInfoDeclarationObjetReseau : public TCustomInfoDeclaration {
  VR_CLASSE(TInfoDeclarationObjetReseau, TCustomInfoDeclaration)
  explicit TInfoDeclarationObjetReseau(TObject* objet);

  // The object moves its registration to the declared identifier.
  void Appliquer(TObject* objet) override;
  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  void Lire(IFormatter& formatter, const TClass* mode) override;

  TGuid Identifiant;
  String NomClasse;
};

class IFSDeclarationObjet : public virtual IInterface {
 public:
  VR_GUID("{70BE343D-8445-4E96-8D70-F5A4BD382C9D}");
  virtual void EcrireDeclaration(IFormatter& formatter) = 0;
  virtual void LireDeclaration(IFormatter& formatter) = 0;
};

// An ordered list of declarations that owns them.
class TDeclarationObjetsReseau : public TCustomSerializable, public IFSDeclarationObjet {
  VR_CLASSE_DECLARER(TDeclarationObjetsReseau, TCustomSerializable)
  TDeclarationObjetsReseau();
  explicit TDeclarationObjetsReseau(TVierge v);
  ~TDeclarationObjetsReseau() override;

  // Takes ownership; nothing when the list is absent.
  void Ajouter(TCustomInfoDeclaration* declaration);
  // Removed without being freed: the caller owns it. None past the end.
  TCustomInfoDeclaration* Extraire(std::int32_t position);
  std::int32_t Nombre() const;
  // Kept in the list.
  TCustomInfoDeclaration* Declaration(std::int32_t position) const;

  void Ecrire(IFormatter& formatter, const TClass* mode) override;
  // Replaces the list by the one read; a list holding anything but
  // declarations is refused before it is kept.
  void Lire(IFormatter& formatter, const TClass* mode) override;
  void EcrireDeclaration(IFormatter& formatter) override { Ecrire(formatter, nullptr); }
  void LireDeclaration(IFormatter& formatter) override { Lire(formatter, nullptr); }

 private:
  std::unique_ptr<TArrayOfTObject> liste_;
};

void InitialiserObjetReseau();
