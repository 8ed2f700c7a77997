#pragma once
// Ownership of the screens' components where Qt's parent is not the owner (a
// box owned by the application and shown on its own; a frame parented into
// a box and given back): the owner keeps them here and frees what is left
// when it goes; a component destroyed first simply leaves the list. Where
// the owner is also the parent, Qt's parent owns and this list is not used.
#include <QObject>
#include <QPointer>

#include <vector>

class TComposantsPossedes {
 public:
  TComposantsPossedes() = default;
  ~TComposantsPossedes() { LibererTout(); }
  TComposantsPossedes(const TComposantsPossedes&) = delete;
  TComposantsPossedes& operator=(const TComposantsPossedes&) = delete;

  template <class T>
  T* Ajouter(T* composant) {
    Purger();
    if (composant) composants_.emplace_back(composant);
    return composant;
  }
  // Gives the component up without freeing it; false when it was not owned here.
  bool Retirer(QObject* composant);
  void LibererTout();
  // Components still alive.
  std::size_t Nombre() const;

 private:
  void Purger();
  std::vector<QPointer<QObject>> composants_;
};
