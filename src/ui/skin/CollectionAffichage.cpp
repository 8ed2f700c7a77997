/*
 * Holds a tree of named objects in which a workspace owns tabs and a tab owns displays, each level
 * through a collection that remembers its current element. Activation gathers the path from the
 * root to the deepest current object, asks every handler on it for consent, and only then moves
 * the current elements. Objects reach their parents through their collection's owner, which is how
 * tabs and displays find the workspace's colours. Displays also cut one square out of an image
 * strip and cache it, and the VR workspace caches loaded images by name.
 */
#include "ui/skin/CollectionAffichage.h"

#include <QPainter>

#include "platform/rtl/Collation.h"
#include "platform/ui/Images.h"
#include "ui/kit/CouleursKit.h"

namespace {
constexpr TColor kClHighlight = CouleurSysteme(TCouleurSysteme::Surbrillance);

// Serves element names and image keys alike: two names differing only in case are the same name.
bool MemeNom(const String& a, const String& b) { return ComparerTexteLocaleSansCasse(a, b) == 0; }
}  // namespace

VR_CLASSE_IMPL(TObjetAffichage)
VR_CLASSE_IMPL(TGroupeDeTravail)
VR_CLASSE_IMPL(TOnglet)
VR_CLASSE_IMPL(TAffichage)
VR_CLASSE_IMPL(TGroupeDeTravailVR)
VR_CLASSE_IMPL(TAffichageVR)

void TLiberateurAffichage::operator()(TObjetAffichage* objet) const { delete objet; }

// ---------------------------------------------------------------------------
TObjetAffichage::TObjetAffichage(const String& nom) : Nom(nom) {}

TObjetAffichage::~TObjetAffichage() = default;

// Frees the former sub-collection with all its elements.
void TObjetAffichage::DefinirSousCollection(std::unique_ptr<TCollectionAffichage> collection) {
  sousCollection_ = std::move(collection);
}

TColor TObjetAffichage::CouleurFond() const { return clBtnFace; }
TColor TObjetAffichage::CouleurSelection() const { return kClHighlight; }
TColor TObjetAffichage::CouleurBordure() const { return 0; }
const QImage* TObjetAffichage::Image() { return nullptr; }

std::int32_t TObjetAffichage::Indice() const { return collection_ ? collection_->IndiceDe(this) : -1; }

// The index less the hidden elements before it: at index 3 with 0 and 2 hidden, the result is 1.
// The object's own Visible is not consulted, so a hidden one gets the place it would take.
std::int32_t TObjetAffichage::IndiceVisible() const {
  if (!collection_) return -1;
  const std::int32_t indice = Indice();
  std::int32_t resultat = indice;
  for (std::int32_t i = 0; i < indice; ++i)
    if (!collection_->Element(i)->Visible) --resultat;
  return resultat;
}

bool TObjetAffichage::EstCourant() const { return collection_ && collection_->Courant() == this; }

// Follows the current elements downwards, inserting each at the front, so the deepest comes first
// and this object is left out. From a workspace with current tab O and current display A, the list
// is A, O.
void TObjetAffichage::CheminCourant(std::vector<TObjetAffichage*>& liste) const {
  const TObjetAffichage* objet = this;
  while (objet->sousCollection_ && objet->sousCollection_->Courant()) {
    objet = objet->sousCollection_->Courant();
    liste.insert(liste.begin(), const_cast<TObjetAffichage*>(objet));
  }
}

// Works in two passes over the path. Every SurDemandeActivation is asked before any current
// element changes, so a refusal returns false with the selection as it was. An object without that
// handler counts as agreeing.
bool TObjetAffichage::Activer(bool avecAscendants, bool valeur) {
  std::vector<TObjetAffichage*> chemin;
  CheminCourant(chemin);
  chemin.push_back(this);
  if (avecAscendants) {
    // Climbs from owner to owner and ends at a collection without one, or after an owner that is
    // in no collection.
    for (TCollectionAffichage* c = collection_; c && c->Proprietaire(); c = c->Proprietaire()->collection_)
      chemin.push_back(c->Proprietaire());
  }
  // Root first, deepest last.
  for (auto it = chemin.rbegin(); it != chemin.rend(); ++it) {
    TObjetAffichage& element = **it;
    if (!element.SurDemandeActivation) continue;
    bool autoriser = true;
    element.SurDemandeActivation(element, valeur, autoriser);
    if (!autoriser) return false;
  }
  for (auto it = chemin.rbegin(); it != chemin.rend(); ++it) {
    TObjetAffichage& element = **it;
    TCollectionAffichage* collection = element.collection_;
    // A root object belongs to no collection: it was asked for consent above, but has no current
    // element to set and its SurActivation is not called.
    if (!collection) continue;
    const bool cible = &element == this;
    // The old element is told while it is still the collection's current one. The flag is true
    // only at the level of the object Activer was called on, and only if valeur is.
    if (TObjetAffichage* ancien = collection->Courant()) ancien->Desactiver(valeur && cible);
    collection->SetCourant(&element);
    if (element.SurActivation) element.SurActivation(element, valeur, cible);
  }
  return true;
}

// Goes from the object down through its current descendants. The current elements themselves are
// kept, which lets CheminCourant find the same tab and display again at the next activation.
void TObjetAffichage::Desactiver(bool drapeau) {
  if (SurDesactivation) SurDesactivation(*this, drapeau);
  if (sousCollection_ && sousCollection_->Courant()) sousCollection_->Courant()->Desactiver(drapeau);
}

// ---------------------------------------------------------------------------
TCollectionAffichage::TCollectionAffichage(TObjetAffichage* proprietaire) : proprietaire_(proprietaire) {}

TCollectionAffichage::~TCollectionAffichage() {
  // Cleared first so that nothing run by the destructors below can reach a freed element through
  // Courant().
  courant_ = nullptr;
  // In index order, each element still listed while it is freed.
  for (auto& element : elements_) element.reset();
  elements_.clear();
}

std::int32_t TCollectionAffichage::AjouterElement(TObjetAffichagePossede& objet) {
  // On refusal, for a null object or a name already taken, the caller's pointer is not moved from
  // and the caller still owns the object. On success it is left empty.
  if (!objet || ChercherParNom(objet->Nom)) return -1;
  objet->collection_ = this;
  elements_.push_back(std::move(objet));
  return std::int32_t(elements_.size()) - 1;
}

TObjetAffichage* TCollectionAffichage::Element(std::int32_t indice) const {
  if (indice < 0 || indice >= Nombre()) return nullptr;
  return elements_[std::size_t(indice)].get();
}

TObjetAffichage* TCollectionAffichage::ChercherParNom(const String& nom) const {
  // Slots can be null while the destructor empties them one by one, hence the test here and in
  // NombreVisibles.
  for (const auto& element : elements_)
    if (element && MemeNom(element->Nom, nom)) return element.get();
  return nullptr;
}

std::int32_t TCollectionAffichage::IndiceDe(const TObjetAffichage* objet) const {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].get() == objet) return std::int32_t(i);
  return -1;
}

std::int32_t TCollectionAffichage::NombreVisibles() const {
  std::int32_t n = 0;
  for (const auto& element : elements_)
    if (element && element->Visible) ++n;
  return n;
}

// ---------------------------------------------------------------------------
TGroupeDeTravail::TGroupeDeTravail(const String& nom) : TObjetAffichage(nom) {
  // Passing this as the owner gives the tabs their way back up to the workspace.
  DefinirSousCollection(std::make_unique<TOnglets>(this));
}

TGroupeDeTravail::~TGroupeDeTravail() = default;

// The unchecked cast relies on the constructor having installed a TOnglets; a sub-collection of
// another type must not replace it. TOnglet::Affichages rests on the same rule.
TOnglets& TGroupeDeTravail::Onglets() const { return static_cast<TOnglets&>(*SousCollection()); }

// The dynamic_cast turns a missing name, or an element of another type, into null; the accessors
// below do the same.
TOnglet* TOnglets::OngletParNom(const String& nom) const { return dynamic_cast<TOnglet*>(ChercherParNom(nom)); }
TOnglet* TOnglets::OngletCourant() const { return dynamic_cast<TOnglet*>(Courant()); }
TOnglet* TOnglets::Onglet(std::int32_t indice) const { return dynamic_cast<TOnglet*>(Element(indice)); }

TOnglet::TOnglet(const String& nom) : TObjetAffichage(nom) {
  DefinirSousCollection(std::make_unique<TAffichages>(this));
}

TAffichages& TOnglet::Affichages() const { return static_cast<TAffichages&>(*SousCollection()); }

// Null for a tab not yet added to a collection, or whose collection is owned by something other
// than a workspace.
TGroupeDeTravail* TOnglet::GroupeDeTravail() const {
  return Collection() ? dynamic_cast<TGroupeDeTravail*>(Collection()->Proprietaire()) : nullptr;
}

namespace {
// Reads the workspace's whole colour set at each call, so a change of colours shows at the next
// request. sansGroupe is the answer for a tab outside any workspace.
TColor CouleurDuGroupe(const TGroupeDeTravail* groupe, int indice, TColor sansGroupe) {
  if (!groupe) return sansGroupe;
  TJeuxCouleurs jeu;
  groupe->LireJeuCouleurs(jeu);
  return jeu.Couleurs[std::size_t(indice)];
}
}  // namespace

TColor TOnglet::CouleurActive() const { return CouleurDuGroupe(GroupeDeTravail(), 5, 0); }
TColor TOnglet::CouleurFond() const { return CouleurDuGroupe(GroupeDeTravail(), 3, clBtnFace); }
TColor TOnglet::CouleurSelection() const { return CouleurDuGroupe(GroupeDeTravail(), 5, kClHighlight); }
TColor TOnglet::CouleurBordure() const { return CouleurDuGroupe(GroupeDeTravail(), 0, kClHighlight); }

TAffichage* TAffichages::Affichage(std::int32_t indice) const { return dynamic_cast<TAffichage*>(Element(indice)); }
TAffichage* TAffichages::AffichageParNom(const String& nom) const {
  return dynamic_cast<TAffichage*>(ChercherParNom(nom));
}
TAffichage* TAffichages::AffichageCourant() const { return dynamic_cast<TAffichage*>(Courant()); }
void TAffichages::SetAffichageCourant(TAffichage* affichage) { SetCourant(affichage); }

// ---------------------------------------------------------------------------
TAffichage::TAffichage(const String& nom) : TObjetAffichage(nom) { TAffichage::PreparerImage(); }

TAffichage::~TAffichage() {
  // Only the image made by PreparerImage is owned; one given to DefinirImage stays the caller's.
  if (imagePossedee_) delete imagePng_;
}

// Starts the display with an empty image of its own, which Image() treats as no image.
void TAffichage::PreparerImage() {
  if (imagePossedee_) delete imagePng_;
  imagePng_ = new QImage();
  imagePossedee_ = true;
}

// Borrows png without copying it, so it must outlive its use here. The cached square is dropped,
// and pointers returned earlier by Image() end with it.
void TAffichage::DefinirImage(const QImage* png) {
  if (imagePossedee_) delete imagePng_;
  imagePng_ = png;
  imagePossedee_ = false;
  bitmap_.reset();
  bitmapFait_ = false;
}

TOnglet* TAffichage::Onglet() const { return Collection() ? dynamic_cast<TOnglet*>(Collection()->Proprietaire()) : nullptr; }

TGroupeDeTravail* TAffichage::GroupeDeTravail() const {
  TOnglet* onglet = Onglet();
  return onglet ? onglet->GroupeDeTravail() : nullptr;
}

TColor TAffichage::CouleurActive() const {
  TGroupeDeTravail* groupe = GroupeDeTravail();
  return groupe ? groupe->CouleurActive() : 0;
}

const QImage* TAffichage::Image() {
  if (!bitmapFait_) {
    // Set before the work, so a missing or empty image is not tried again: null is returned until
    // DefinirImage resets the flag. CouleurTransparente is likewise read once per image.
    bitmapFait_ = true;
    if (imagePng_ && !imagePng_->isNull() && imagePng_->height() > 0) {
      const int h = imagePng_->height();
      // RGB32 has no transparency, so the strip is first painted over the transparent colour;
      // see-through pixels take that colour and half-transparent ones blend with it.
      QImage fond(imagePng_->width(), h, QImage::Format_RGB32);
      fond.fill(CouleurQt(CouleurTransparente));
      {
        QPainter peintre(&fond);
        peintre.drawImage(0, 0, *imagePng_);
      }
      // The fifth square of the strip; a strip too short leaves the
      // transparent colour.
      auto carre = std::make_unique<QImage>(h, h, QImage::Format_RGB32);
      carre->fill(CouleurQt(CouleurTransparente));
      {
        QPainter peintre(carre.get());
        // The squares are as wide as the strip is high. A 160 x 32 strip gives x = 128 to 159; in
        // a 96 x 32 one, that range lies outside and nothing is copied.
        peintre.drawImage(QPoint(0, 0), fond, QRect(4 * h, 0, h, h));
      }
      bitmap_ = std::move(carre);
    }
  }
  return bitmap_.get();
}

// ---------------------------------------------------------------------------
TGroupeDeTravailVR::~TGroupeDeTravailVR() { images_.clear(); }

// Loads on the first request and keeps the result, even an image that came back empty, so a name
// is loaded only once. Each image has its own allocation, so returned pointers stay valid as the
// list grows, until the workspace is destroyed.
const QImage* TGroupeDeTravailVR::ImageParNom(const String& nom) {
  for (auto& [cle, image] : images_)
    if (MemeNom(cle, nom)) return image.get();
  images_.emplace_back(nom, std::make_unique<QImage>(ChargerImage(nom)));
  return images_.back().second.get();
}
