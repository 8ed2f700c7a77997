/*
 * Edits a doubly linked list whose nodes the caller creates, then inserts by position. Detaching
 * first checks membership by a walk from the first node, so its cost grows with the length. A
 * detached or extracted node belongs to the caller again, while destroying the list frees the
 * nodes still linked in it.
 */
#include "kernel/values/ListeChainee.h"

TypeListeChainee* CreerListeChainee() { return new TypeListeChainee{}; }

// Sets the caller's pointer to null, so a second call with it does nothing.
void DetruireListeChainee(TypeListeChainee*& liste) {
  if (!liste) return;
  TypeNoeudListeChainee* n = liste->Premier;
  while (n) {
    TypeNoeudListeChainee* suivant = n->Suivant;
    delete n;
    n = suivant;
  }
  delete liste;
  liste = nullptr;
}

TypeNoeudListeChainee* CreerNoeudListeChainee() { return new TypeNoeudListeChainee{}; }

// Detaching ignores a node the list does not hold, but the node is deleted in either case, so it
// must not be linked in another list.
void DetruireNoeudListeChainee(TypeNoeudListeChainee* noeud, TypeListeChainee*& liste) {
  if (!noeud) return;
  DetacherNoeudListeChainee(noeud, liste);
  delete noeud;
}

bool ListeChaineeContient(const TypeNoeudListeChainee* noeud, TypeListeChainee* const& liste) {
  return PositionListeChainee(noeud, liste) > 0;
}

void DetacherNoeudListeChainee(TypeNoeudListeChainee* noeud, TypeListeChainee*& liste) {
  // A node with null links looks like the sole node of a list: without the membership check,
  // detaching a foreign one would set Premier and Dernier to null.
  if (!noeud || !ListeChaineeContient(noeud, liste)) return;
  if (noeud->Precedent) {
    noeud->Precedent->Suivant = noeud->Suivant;
  } else {
    liste->Premier = noeud->Suivant;
  }
  if (noeud->Suivant) {
    noeud->Suivant->Precedent = noeud->Precedent;
  } else {
    liste->Dernier = noeud->Precedent;
  }
  noeud->Suivant = nullptr;
  noeud->Precedent = nullptr;
}

// A position of 1 or less inserts at the head and one past the end appends: with 3 nodes, position
// 3 goes before the third and position 9 after it.
void InsererListeChainee(TypeNoeudListeChainee* noeud, std::int32_t position, TypeListeChainee*& liste) {
  if (!noeud || !liste) return;
  if (position == 1 || !liste->Premier) {
    noeud->Precedent = nullptr;
    noeud->Suivant = liste->Premier;
    if (liste->Premier) {
      liste->Premier->Precedent = noeud;
    } else {
      liste->Dernier = noeud;
    }
    liste->Premier = noeud;
    return;
  }
  TypeNoeudListeChainee* r = liste->Premier;
  for (std::int32_t i = 1; i < position && r; ++i) r = r->Suivant;
  if (r) {
    noeud->Precedent = r->Precedent;
    noeud->Suivant = r;
    if (r->Precedent) {
      r->Precedent->Suivant = noeud;
    } else {
      liste->Premier = noeud;
    }
    r->Precedent = noeud;
  } else {
    noeud->Precedent = liste->Dernier;
    noeud->Suivant = nullptr;
    liste->Dernier->Suivant = noeud;
    liste->Dernier = noeud;
  }
}

TypeNoeudListeChainee* ExtraireListeChainee(std::int32_t position, TypeListeChainee*& liste) {
  TypeNoeudListeChainee* noeud = ElementListeChainee(position, liste);
  if (noeud) DetacherNoeudListeChainee(noeud, liste);
  return noeud;
}

std::int32_t PositionListeChainee(const TypeNoeudListeChainee* noeud, TypeListeChainee* const& liste) {
  if (!noeud || !liste) return 0;
  std::int32_t p = 1;
  for (const TypeNoeudListeChainee* n = liste->Premier; n; n = n->Suivant, ++p)
    if (n == noeud) return p;
  return 0;
}

// A position below 1 answers the first node, since the loop does not run; one past the end answers
// null.
TypeNoeudListeChainee* ElementListeChainee(std::int32_t position, const TypeListeChainee* liste) {
  if (!liste) return nullptr;
  TypeNoeudListeChainee* n = liste->Premier;
  for (std::int32_t i = 1; i < position && n; ++i) n = n->Suivant;
  return n;
}

std::int32_t NombreElementsListeChainee(const TypeListeChainee* liste) {
  std::int32_t n = 0;
  if (liste)
    for (const TypeNoeudListeChainee* r = liste->Premier; r; r = r->Suivant) ++n;
  return n;
}
