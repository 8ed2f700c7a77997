#pragma once
// The workspace model of the main window: a work group holds tabs, a tab
// holds displays, each display stands for one screen. The model holds no
// control: the tab strips draw its collections and call `Activer`.
//
// Ownership: a collection owns its elements and frees them in index order
// when it is freed; an element's destructor is not reachable from outside,
// so no element can be freed while its collection still lists it. Elements
// come into a collection only through `Creer` (or `Ajouter` of an element
// made with `Fabriquer`), which refuses a second name equal without regard
// to case.
#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"
#include "platform/ui/Couleurs.h"
#include "ui/skin/JeuxCouleurs.h"

class TCollectionAffichage;
class TObjetAffichage;

// Frees an element of the model: only collections (and the owner of a root)
// use it.
struct TLiberateurAffichage {
  void operator()(TObjetAffichage* objet) const;
};
using TObjetAffichagePossede = std::unique_ptr<TObjetAffichage, TLiberateurAffichage>;

class TObjetAffichage : public TObjetInterfacable {
  VR_CLASSE_DECLARER(TObjetAffichage, TObjetInterfacable)
 public:
  explicit TObjetAffichage(const String& nom);
  TObjetAffichage(const TObjetAffichage&) = delete;
  TObjetAffichage& operator=(const TObjetAffichage&) = delete;

  // Makes an element of the given class outside any collection; it reaches a
  // collection through `TCollectionAffichage::Ajouter`.
  template <class T, class... A>
  static std::unique_ptr<T, TLiberateurAffichage> Fabriquer(A&&... arguments) {
    return std::unique_ptr<T, TLiberateurAffichage>(new T(std::forward<A>(arguments)...));
  }

  TCollectionAffichage* Collection() const { return collection_; }
  TCollectionAffichage* SousCollection() const { return sousCollection_.get(); }

  String Nom;
  String Libelle;
  // Shown by the tab strips when the full captions do not fit; empty: the
  // caption.
  String LibelleCourt;
  String Conseil;
  bool Visible = true;
  bool Actif = true;

  // `cible`: the object on which the activation was asked (false for those
  // made current on its path).
  std::function<void(TObjetAffichage& emetteur, bool valeur, bool cible)> SurActivation;
  // `autoriser` comes in true; left false, the whole activation is cancelled.
  std::function<void(TObjetAffichage& emetteur, bool valeur, bool& autoriser)> SurDemandeActivation;
  std::function<void(TObjetAffichage& emetteur, bool valeur)> SurDesactivation;

  virtual TColor CouleurActive() const = 0;
  virtual TColor CouleurFond() const;
  virtual TColor CouleurSelection() const;
  virtual TColor CouleurBordure() const;
  // The object's picture, or none.
  virtual const QImage* Image();

  std::int32_t Indice() const;
  // Index minus the hidden elements before it; -1 without a collection.
  std::int32_t IndiceVisible() const;
  bool EstCourant() const;
  // Makes the object current (with the current path below it, and with its
  // ancestors when asked), after every object of that path agreed. False
  // when a handler refused: then nothing changed.
  bool Activer(bool avecAscendants, bool valeur);
  // Inserts at the head of `liste` the chain of current objects below this
  // one, the deepest first.
  void CheminCourant(std::vector<TObjetAffichage*>& liste) const;

 protected:
  ~TObjetAffichage() override;
  void DefinirSousCollection(std::unique_ptr<TCollectionAffichage> collection);

 private:
  friend class TCollectionAffichage;
  friend struct TLiberateurAffichage;
  void Desactiver(bool drapeau);
  TCollectionAffichage* collection_ = nullptr;
  std::unique_ptr<TCollectionAffichage> sousCollection_;
};

class TCollectionAffichage {
 public:
  explicit TCollectionAffichage(TObjetAffichage* proprietaire);
  virtual ~TCollectionAffichage();
  TCollectionAffichage(const TCollectionAffichage&) = delete;
  TCollectionAffichage& operator=(const TCollectionAffichage&) = delete;

  TObjetAffichage* Proprietaire() const { return proprietaire_; }
  TObjetAffichage* Courant() const { return courant_; }
  // Sets the current element without any event (the initial choice).
  void SetCourant(TObjetAffichage* objet) { courant_ = objet; }

  // Takes the element and answers its index; -1 when an element of the same
  // name (case ignored) is there already: then the element stays with the
  // caller and the collection is unchanged.
  template <class T>
  std::int32_t Ajouter(std::unique_ptr<T, TLiberateurAffichage>& objet) {
    TObjetAffichagePossede base(objet.release());
    const std::int32_t indice = AjouterElement(base);
    objet.reset(static_cast<T*>(base.release()));
    return indice;
  }
  // Makes an element of class T named `nom` in this collection; none when
  // the name is taken (nothing is then added).
  template <class T, class... A>
  T* Creer(const String& nom, A&&... arguments) {
    auto objet = TObjetAffichage::Fabriquer<T>(nom, std::forward<A>(arguments)...);
    T* brut = objet.get();
    return Ajouter(objet) < 0 ? nullptr : brut;
  }

  // None when the index is out of range (negative ones included).
  TObjetAffichage* Element(std::int32_t indice) const;
  TObjetAffichage* ChercherParNom(const String& nom) const;
  std::int32_t IndiceDe(const TObjetAffichage* objet) const;
  std::int32_t Nombre() const { return std::int32_t(elements_.size()); }
  std::int32_t NombreVisibles() const;

 private:
  std::int32_t AjouterElement(TObjetAffichagePossede& objet);
  TObjetAffichage* proprietaire_;
  TObjetAffichage* courant_ = nullptr;
  std::vector<TObjetAffichagePossede> elements_;
};

class TOnglets;
class TOnglet;
class TAffichages;
class TAffichage;

// The root of a tree: its tabs and the colour set that colours them.
class TGroupeDeTravail : public TObjetAffichage {
  VR_CLASSE_DECLARER(TGroupeDeTravail, TObjetAffichage)
 public:
  explicit TGroupeDeTravail(const String& nom);
  // The root is freed by whoever made it, with its whole tree.
  ~TGroupeDeTravail() override;

  TOnglets& Onglets() const;
  virtual void LireJeuCouleurs(TJeuxCouleurs& jeu) const { jeu = jeu_; }
  void DefinirJeuCouleurs(const TJeuxCouleurs& jeu) { jeu_ = jeu; }

  TColor CouleurActive() const override { return jeu_.Couleurs[3]; }
  TColor CouleurFond() const override { return jeu_.Couleurs[3]; }
  TColor CouleurSelection() const override { return jeu_.Couleurs[5]; }
  TColor CouleurBordure() const override { return jeu_.Couleurs[0]; }

 private:
  TJeuxCouleurs jeu_;
};

class TOnglets : public TCollectionAffichage {
 public:
  explicit TOnglets(TGroupeDeTravail* groupe) : TCollectionAffichage(groupe) {}
  TOnglet* OngletParNom(const String& nom) const;
  TOnglet* OngletCourant() const;
  TOnglet* Onglet(std::int32_t indice) const;
};

class TOnglet : public TObjetAffichage {
  VR_CLASSE_DECLARER(TOnglet, TObjetAffichage)
 public:
  explicit TOnglet(const String& nom);

  TAffichages& Affichages() const;
  // The owner of its collection, none outside a work group's tabs.
  TGroupeDeTravail* GroupeDeTravail() const;

  TColor CouleurActive() const override;
  TColor CouleurFond() const override;
  TColor CouleurSelection() const override;
  TColor CouleurBordure() const override;

 protected:
  ~TOnglet() override = default;
};

class TAffichages : public TCollectionAffichage {
 public:
  explicit TAffichages(TOnglet* onglet) : TCollectionAffichage(onglet) {}
  TAffichage* Affichage(std::int32_t indice) const;
  TAffichage* AffichageParNom(const String& nom) const;
  TAffichage* AffichageCourant() const;
  void SetAffichageCourant(TAffichage* affichage);
};

// A display: its picture is the fifth square of a strip of square pictures.
class TAffichage : public TObjetAffichage {
  VR_CLASSE_DECLARER(TAffichage, TObjetAffichage)
 public:
  explicit TAffichage(const String& nom);

  TOnglet* Onglet() const;
  TGroupeDeTravail* GroupeDeTravail() const;

  // The strip; the display frees it only while it owns it.
  const QImage* ImagePng() const { return imagePng_; }
  bool ImagePossedee() const { return imagePossedee_; }
  // Stores a strip that the caller keeps owning (the display's own strip,
  // when it owned one, is freed). The cached picture is built again.
  void DefinirImage(const QImage* png);

  bool ImageTransparente = true;
  TColor CouleurTransparente = 0xFF00FF;

  TColor CouleurActive() const override;
  // The fifth square of the strip over the transparent colour, built on the
  // first call; none for an empty strip.
  const QImage* Image() override;

 protected:
  ~TAffichage() override;
  // Gives the display a strip of its own (empty).
  virtual void PreparerImage();

 private:
  const QImage* imagePng_ = nullptr;
  bool imagePossedee_ = false;
  std::unique_ptr<QImage> bitmap_;
  bool bitmapFait_ = false;
};

// The product's work group: it keeps the pictures of the displays, loaded by
// name once and shared by every display that shows them.
class TGroupeDeTravailVR : public TGroupeDeTravail {
  VR_CLASSE_DECLARER(TGroupeDeTravailVR, TGroupeDeTravail)
 public:
  explicit TGroupeDeTravailVR(const String& nom) : TGroupeDeTravail(nom) {}
  ~TGroupeDeTravailVR() override;
  // The project's picture of that name (case ignored), loaded on the first
  // call; the group keeps it until it is freed.
  const QImage* ImageParNom(const String& nom);

 private:
  std::vector<std::pair<String, std::unique_ptr<QImage>>> images_;
};

class QWidget;

// A display of the product: the screen it stands for, made by the window when
// the display is shown.
class TAffichageVR : public TAffichage {
  VR_CLASSE_DECLARER(TAffichageVR, TAffichage)
 public:
  explicit TAffichageVR(const String& nom) : TAffichage(nom) {}
  std::function<QWidget*(QWidget* parent)> ClasseEcran;

 protected:
  ~TAffichageVR() override = default;
};
