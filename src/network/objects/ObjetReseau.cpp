/*
 * Gives objects a 16-byte identity, finds the live object behind an identity, and carries lists of
 * declarations from one copy of a base to another. Registration stores the identifier in the
 * object and uses it as the key of one static map, so changing the identifier of a registered
 * object has to go through removal and registration again, as applying a declaration does.
 * Declarations are written as a class name followed by the identifier. A received list is checked
 * element by element before it replaces the current one.
 */
#include "network/objects/ObjetReseau.h"

#include <cstring>
#include <random>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "platform/rtl/Exceptions.h"

VR_CLASSE_IMPL(TGestionnaireIdentificationReseau)
VR_CLASSE_IMPL(TCustomInfoDeclaration)
VR_CLASSE_IMPL(TInfoDeclarationObjetReseau)
VR_CLASSE_IMPL(TDeclarationObjetsReseau, VR_INTERFACE(TDeclarationObjetsReseau, IFSDeclarationObjet))

bool EstGuidNul(const TGuid& guid) { return guid == kGuidNul; }

// The first three fields are laid out low byte first, whatever the machine: a D1 of 0x01020304
// gives the bytes 04 03 02 01. D4 is already a row of bytes and is copied in order.
void GuidEnOctets(const TGuid& guid, std::uint8_t o[16]) {
  for (int i = 0; i < 4; ++i) o[i] = std::uint8_t(guid.D1 >> (8 * i));
  o[4] = std::uint8_t(guid.D2);
  o[5] = std::uint8_t(guid.D2 >> 8);
  o[6] = std::uint8_t(guid.D3);
  o[7] = std::uint8_t(guid.D3 >> 8);
  std::memcpy(o + 8, guid.D4, 8);
}

// Exact inverse of GuidEnOctets. The bytes of D1 are widened to unsigned before shifting, because
// a byte of 0x80 or more shifted by 24 would overflow a signed int.
TGuid GuidDepuisOctets(const std::uint8_t o[16]) {
  TGuid g;
  g.D1 = std::uint32_t(o[0]) | std::uint32_t(o[1]) << 8 | std::uint32_t(o[2]) << 16 | std::uint32_t(o[3]) << 24;
  g.D2 = std::uint16_t(o[4] | o[5] << 8);
  g.D3 = std::uint16_t(o[6] | o[7] << 8);
  std::memcpy(g.D4, o + 8, 8);
  return g;
}

namespace {

// Starts from byte 7 so that byte 0 ends up least significant. The sum is built unsigned and only
// turned signed at the end.
std::int64_t Moitie(const std::uint8_t* o) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | o[i];
  return std::int64_t(v);
}

}  // namespace

// The sign matters: a half whose byte 7 is 0x80 and the rest 0 is the smallest 64-bit integer, so
// it sorts before a half of zeros. The second half counts only when the first ones are equal. The
// map's order rests on this, so it can't be changed to a plain byte comparison without changing
// that order.
std::int8_t ComparerGuid(const TGuid& a, const TGuid& b) {
  std::uint8_t x[16], y[16];
  GuidEnOctets(a, x);
  GuidEnOctets(b, y);
  for (int debut : {0, 8}) {
    const std::int64_t u = Moitie(x + debut), v = Moitie(y + debut);
    if (u != v) return u < v ? -1 : 1;
  }
  return 0;
}

TGuid NouveauGuid() {
  // One generator per thread, seeded once, so that threads need no lock to draw identifiers.
  thread_local std::mt19937_64 generateur{std::random_device{}()};
  std::uint8_t o[16];
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t v = generateur();
    for (int j = 0; j < 8; ++j) o[i + j] = std::uint8_t(v >> (8 * j));
  }
  // Keeps the low four bits and forces the high ones: 0xAB becomes 0x4B. This also guarantees that
  // the identifier differs from the null one.
  o[7] = std::uint8_t((o[7] & 0x0F) | 0x40);  // version 4, in the high bits of D3
  // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF.
  o[8] = std::uint8_t((o[8] & 0x3F) | 0x80);  // variant
  return GuidDepuisOctets(o);
}

void EcrireIdentifiantReseau(const TGuid& identifiant, IFormatter& formatter) {
  std::uint8_t o[16];
  GuidEnOctets(identifiant, o);
  formatter.EcrireTampon(o, 16);
}

void LireIdentifiantReseau(TGuid& identifiant, IFormatter& formatter) {
  // Zeroed first, so bytes that the read leaves untouched are 0 and not indeterminate.
  std::uint8_t o[16] = {};
  formatter.LireTampon(o, 16);
  identifiant = GuidDepuisOctets(o);
}

// ---------------------------------------------------------------------------
namespace {

// A pointer, not a map, so that "nothing registered yet" and "finalised" are the same state: null.
std::unique_ptr<TAssociationIdentifiantObjetReseau>& Carte() {
  static std::unique_ptr<TAssociationIdentifiantObjetReseau> carte;
  return carte;
}

}  // namespace

bool TGestionnaireIdentificationReseau::Enregistrer(TObject* objet) {
  IObjetReseau* reseau = Supports<IObjetReseau>(objet);
  if (!reseau) return false;
  TGuid identifiant = reseau->ObtenirIdentifiant();
  // The new identifier is written into the object before it serves as key, which keeps the rule
  // that an entry's key is the object's own identifier.
  if (EstGuidNul(identifiant)) {
    identifiant = NouveauGuid();
    reseau->DefinirIdentifiant(identifiant);
  }
  if (!Carte()) {
    Carte() = std::make_unique<TAssociationIdentifiantObjetReseau>();
    TClasseFinalisable::Enregistrer<TGestionnaireIdentificationReseau>();
  }
  Carte()->Associer(identifiant, objet);
  return true;
}

bool TGestionnaireIdentificationReseau::Desenregistrer(TObject* objet) {
  if (!Carte()) return false;
  IObjetReseau* reseau = Supports<IObjetReseau>(objet);
  if (!reseau) return false;
  const TGuid identifiant = reseau->ObtenirIdentifiant();
  if (EstGuidNul(identifiant)) return false;
  // Suppose B was registered under A's identifier and replaced it. Unregistering A then finds B in
  // the map, leaves that entry in place and answers false, yet A still loses its identifier.
  const bool retire = Carte()->Valeur(identifiant) == objet;
  if (retire) Carte()->RetirerCle(identifiant);
  // Cleared last, since the identifier is the key needed for the lookup and the removal above.
  reseau->DefinirIdentifiant(kGuidNul);
  return retire;
}

TObject* TGestionnaireIdentificationReseau::Trouver(const TGuid& identifiant) {
  return Carte() ? Carte()->Valeur(identifiant) : nullptr;
}

void TGestionnaireIdentificationReseau::Finaliser() { Carte().reset(); }

// ---------------------------------------------------------------------------
TInfoDeclarationObjetReseau::TInfoDeclarationObjetReseau(TObject* objet) {
  if (!objet) return;
  if (IObjetReseau* reseau = Supports<IObjetReseau>(objet)) Identifiant = reseau->ObtenirIdentifiant();
  NomClasse = objet->ClassName();
}

// The order is fixed: removal needs the old identifier and also clears it, then the declared one
// is set, then registration files the object under it. A null declared identifier makes
// Enregistrer draw a fresh one.
void TInfoDeclarationObjetReseau::Appliquer(TObject* objet) {
  IObjetReseau* reseau = Supports<IObjetReseau>(objet);
  if (!reseau) return;
  TGestionnaireIdentificationReseau::Desenregistrer(objet);
  reseau->DefinirIdentifiant(Identifiant);
  TGestionnaireIdentificationReseau::Enregistrer(objet);
}

// Lire must follow this same order: the parent's part, the class name, the identifier.
void TInfoDeclarationObjetReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomInfoDeclaration::Ecrire(formatter, mode);
  formatter.EcrireString(NomClasse);
  EcrireIdentifiantReseau(Identifiant, formatter);
}

void TInfoDeclarationObjetReseau::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomInfoDeclaration::Lire(formatter, mode);
  formatter.LireString(NomClasse);
  LireIdentifiantReseau(Identifiant, formatter);
}

// ---------------------------------------------------------------------------
TDeclarationObjetsReseau::TDeclarationObjetsReseau()
    : liste_(std::make_unique<TArrayOfTObject>(32, true, true, false)) {}

// The list stays absent until Lire brings one, which is why the other methods test for it.
TDeclarationObjetsReseau::TDeclarationObjetsReseau(TVierge v) : TCustomSerializable(v) {}

TDeclarationObjetsReseau::~TDeclarationObjetsReseau() = default;

// Ownership passes even when there is no list: the declaration is then freed here, so the caller
// must not use it after the call in that case.
void TDeclarationObjetsReseau::Ajouter(TCustomInfoDeclaration* declaration) {
  if (!liste_) {
    delete declaration;
    return;
  }
  liste_->Ajouter(declaration);
}

// The false in the removal keeps the declaration alive for the caller. Negative positions answer
// none as well.
TCustomInfoDeclaration* TDeclarationObjetsReseau::Extraire(std::int32_t position) {
  if (!liste_ || position < 0 || position >= liste_->NombreElements()) return nullptr;
  auto* declaration = static_cast<TCustomInfoDeclaration*>(liste_->GetElement(position));
  liste_->SupprimerPosition(position, false);
  return declaration;
}

std::int32_t TDeclarationObjetsReseau::Nombre() const { return liste_ ? liste_->NombreElements() : 0; }

TCustomInfoDeclaration* TDeclarationObjetsReseau::Declaration(std::int32_t position) const {
  if (!liste_ || position < 0 || position >= liste_->NombreElements()) return nullptr;
  return static_cast<TCustomInfoDeclaration*>(liste_->GetElement(position));
}

void TDeclarationObjetsReseau::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Ecrire(formatter, mode);
  formatter.EcrireObjet(liste_.get(), nullptr);
}

void TDeclarationObjetsReseau::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomSerializable::Lire(formatter, mode);
  // Read into a local first: if an element is refused, the exception leaves the current list as it
  // was.
  std::unique_ptr<TArrayOfTObject> liste(
      static_cast<TArrayOfTObject*>(formatter.LireObjet(TArrayOfTObject::Classe())));
  // Ownership of the elements is set before the checks, so a refused list frees what it had
  // already built.
  if (liste) {
    // A peer chooses the classes in the list: anything that is not a
    // declaration would be taken for one by Extraire's callers.
    liste->SetLibererElements(true);
    for (std::int32_t i = 0; i < liste->NombreElements(); ++i) {
      TObject* element = liste->GetElement(i);
      if (!element || !element->InheritsFrom(TCustomInfoDeclaration::Classe()))
        throw EClasseInconnue("Classe refusée dans une liste de déclarations"_cp);
    }
  }
  // When the stream held no list, the current one is dropped and Nombre answers 0.
  liste_ = std::move(liste);
}

// The classes are registered by name so that a reader can build them from the names found in a
// stream.
void InitialiserObjetReseau() {
  EnregistrerClasse(TInfoDeclarationObjetReseau::Classe());
  EnregistrerClasse(TDeclarationObjetsReseau::Classe());
}
