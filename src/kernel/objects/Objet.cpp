/*
 * Carries out the run-time side of the object model: walks along parent links, interface lookup,
 * an object list and a fallback ordering. A query on an interfaced object goes to its controller
 * when it has one, else through GetInterface to the class tables. Supports takes that same path,
 * and the static comparison depends on Supports.
 */
#include "kernel/objects/Objet.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

String TGuid::EnTexte() const {
  return Format("{%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X}",
                {D1, unsigned(D2), unsigned(D3), unsigned(D4[0]), unsigned(D4[1]), unsigned(D4[2]),
                 unsigned(D4[3]), unsigned(D4[4]), unsigned(D4[5]), unsigned(D4[6]), unsigned(D4[7])});
}

// Compares metaclasses by address, which works because each class has a single static TClass that
// cannot be copied.
bool TClass::InheritsFrom(const TClass& ancetre) const {
  for (const TClass* c = this; c; c = c->parent_)
    if (c == &ancetre) return true;
  return false;
}

void* TClass::Interface(TObject* objet, const TGuid& iid) const {
  // The search starts at the object's own class, so an interface listed again by a descendant
  // hides the ancestor's entry. Vue returns a pointer already adjusted to that interface, so it
  // may be cast to that interface type only.
  for (const TClass* c = this; c; c = c->parent_)
    for (const auto& e : c->interfaces_)
      if (*e.Iid == iid) return e.Vue(objet);
  return nullptr;
}

std::vector<const TInfoPropriete*> TClass::Proprietes() const {
  std::vector<const TClass*> chaine;
  for (const TClass* c = this; c; c = c->parent_) chaine.push_back(c);
  std::vector<const TInfoPropriete*> r;
  for (auto it = chaine.rbegin(); it != chaine.rend(); ++it)
    for (const auto& p : (*it)->proprietes_) {
      auto meme = std::find_if(r.begin(), r.end(), [&](const TInfoPropriete* q) { return q->Nom == p.Nom; });
      // Replaced in place: with A and B in the ancestor, then B and C in the descendant, the
      // result is A, the descendant's B, C. The pointers aim into the classes' own vectors, so a
      // later declaration may invalidate them.
      if (meme != r.end()) *meme = &p;
      else r.push_back(&p);
    }
  return r;
}

void TClass::DeclarerPropriete(TInfoPropriete propriete) const {
  // Declared again (a module started twice): the later declaration stands.
  for (auto& p : proprietes_)
    if (p.Nom == propriete.Nom) {
      p = std::move(propriete);
      return;
    }
  proprietes_.push_back(std::move(propriete));
}

const TClass& TObject::Classe() {
  static const TClass classe("TObject", nullptr, TClass::FabriqueDe<TObject>(), {});
  return classe;
}

bool TObject::GetInterface(const TGuid& iid, void** vue) {
  *vue = ClassType().Interface(this, iid);
  return *vue != nullptr;
}

VR_CLASSE_IMPL(TObjetInterfacable, VR_INTERFACE(TObjetInterfacable, IInterface))

HRESULT TObjetInterfacable::QueryInterface(const TGuid& iid, void** vue) {
  if (controleur_) return controleur_->QueryInterface(iid, vue);
  return GetInterface(iid, vue) ? S_OK : E_NOINTERFACE;
}

VR_CLASSE_IMPL(TListeObjetsInterfacable)

TListeObjetsInterfacable::~TListeObjetsInterfacable() { Clear(); }

std::int32_t TListeObjetsInterfacable::Add(TObject* objet) {
  elements_.push_back(objet);
  return Count() - 1;
}

void TListeObjetsInterfacable::Insert(std::int32_t i, TObject* objet) {
  // An index equal to Count() is accepted and appends: with three elements, 3 is valid and 4
  // raises.
  if (i < 0 || i > Count()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  elements_.insert(elements_.begin() + i, objet);
}

std::int32_t TListeObjetsInterfacable::IndexOf(const TObject* objet) const {
  auto it = std::find(elements_.begin(), elements_.end(), objet);
  return it == elements_.end() ? -1 : std::int32_t(it - elements_.begin());
}

std::int32_t TListeObjetsInterfacable::Remove(TObject* objet) {
  std::int32_t i = IndexOf(objet);
  if (i >= 0) Delete(i);
  // The position held before removal, or -1 when absent; of duplicates, only the first goes.
  return i;
}

void TListeObjetsInterfacable::Delete(std::int32_t i) {
  if (i < 0 || i >= Count()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  TObject* objet = elements_[std::size_t(i)];
  // Erased before the delete, so a destructor that looks at the list no longer finds the dying
  // element.
  elements_.erase(elements_.begin() + i);
  if (possede_) delete objet;
}

TObject* TListeObjetsInterfacable::Extract(TObject* objet) {
  std::int32_t i = IndexOf(objet);
  if (i < 0) return nullptr;
  elements_.erase(elements_.begin() + i);
  return objet;
}

void TListeObjetsInterfacable::Clear() {
  // Elements freed here may look at the list; take them out first.
  std::vector<TObject*> anciens;
  anciens.swap(elements_);
  if (possede_)
    for (TObject* o : anciens) delete o;
}

VR_CLASSE_IMPL(TCustomComparable, VR_INTERFACE(TCustomComparable, IComparable))

std::int8_t TCustomComparable::Comparer(TObject* a, TObject* b, std::intptr_t opaque) {
  IComparable* ca = Supports<IComparable>(a);
  // Both sides must offer the interface; a null on either side falls through to the address order.
  if (ca && Supports<IComparable>(b)) return ca->Comparer(b, opaque);
  // Compared as integers because the language leaves the order of unrelated pointers unspecified.
  // The result says nothing about content and may differ between runs.
  auto pa = reinterpret_cast<std::uintptr_t>(a), pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}
