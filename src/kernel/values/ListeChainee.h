/*
 * Declares the node and list records and the functions that link them; a node is created unlinked,
 * inserted, then either taken back by the caller or freed with the list.
 */
#pragma once
// A doubly linked list of nodes carrying one pointer-size value each; the
// values are not owned. Positions are 1-based.
#include <cstdint>

struct TypeNoeudListeChainee {
  void* Valeur = nullptr;
  // Null in the last node and in a node that is in no list.
  TypeNoeudListeChainee* Suivant = nullptr;
  TypeNoeudListeChainee* Precedent = nullptr;
};

struct TypeListeChainee {
  // Premier and Dernier are both null in an empty list and the same node in a list of one.
  TypeNoeudListeChainee* Premier = nullptr;
  TypeNoeudListeChainee* Dernier = nullptr;
};

TypeListeChainee* CreerListeChainee();
void DetruireListeChainee(TypeListeChainee*& liste);
TypeNoeudListeChainee* CreerNoeudListeChainee();
void DetruireNoeudListeChainee(TypeNoeudListeChainee* noeud, TypeListeChainee*& liste);
bool ListeChaineeContient(const TypeNoeudListeChainee* noeud, TypeListeChainee* const& liste);
void DetacherNoeudListeChainee(TypeNoeudListeChainee* noeud, TypeListeChainee*& liste);
void InsererListeChainee(TypeNoeudListeChainee* noeud, std::int32_t position, TypeListeChainee*& liste);
TypeNoeudListeChainee* ExtraireListeChainee(std::int32_t position, TypeListeChainee*& liste);
std::int32_t PositionListeChainee(const TypeNoeudListeChainee* noeud, TypeListeChainee* const& liste);
TypeNoeudListeChainee* ElementListeChainee(std::int32_t position, const TypeListeChainee* liste);
std::int32_t NombreElementsListeChainee(const TypeListeChainee* liste);
