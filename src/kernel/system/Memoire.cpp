#include "kernel/system/Memoire.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void* AllouerMemoire(std::size_t taille) {
  if (taille == 0) return nullptr;
  void* bloc = std::calloc(1, taille);
  if (!bloc) throw std::bad_alloc();
  return bloc;
}

void* ReallouerMemoire(void*& bloc, std::size_t ancienneTaille, std::size_t nouvelleTaille) {
  if (ancienneTaille == nouvelleTaille) return bloc;
  void* nouveau = AllouerMemoire(nouvelleTaille);
  if (nouveau && bloc) std::memcpy(nouveau, bloc, std::min(ancienneTaille, nouvelleTaille));
  std::free(bloc);
  bloc = nouveau;
  return bloc;
}

void LibererMemoire(void*& bloc, std::size_t) {
  std::free(bloc);
  bloc = nullptr;
}

void RendreMemoireLibre() { ::malloc_trim(0); }
