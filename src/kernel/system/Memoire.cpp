/*
 * Hands out zero-filled memory from two sources, the C heap and pages mapped from the system. Each
 * kind must go back through its own release, and they report failure differently: the heap throws,
 * the mapping answers null.
 */
#include "kernel/system/Memoire.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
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
  // Allocating before freeing leaves the old block intact if this throws. From 8 to 12 bytes, 8
  // are copied and 4 stay zero; a new size of 0 frees the block and leaves null.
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

void* ReserverPagesSysteme(std::size_t taille) {
  if (taille == 0) return nullptr;
  void* bloc = ::mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return bloc == MAP_FAILED ? nullptr : bloc;
}

void LibererPagesSysteme(void* bloc, std::size_t taille) {
  if (bloc && taille) ::munmap(bloc, taille);
}

void RemettreAZeroPagesSysteme(void* debut, std::size_t taille) {
  if (!debut || taille == 0) return;
  static const auto kPage = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto a = reinterpret_cast<std::uintptr_t>(debut);
  const std::uintptr_t b = a + taille;
  // With pages of 4096, 10000 bytes from address 5000 give 8192 and 12288: 3192 and 2712 bytes are
  // cleared by hand and one page goes back. From 5000 to 8000 no whole page fits, so all is
  // cleared by hand.
  const std::uintptr_t premiere = (a + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t derniere = b & ~(kPage - 1);
  if (premiere >= derniere) {
    std::memset(debut, 0, taille);
    return;
  }
  // A private anonymous page given back reads as zeros when next touched;
  // the ends that share a system page with other bytes are cleared by hand.
  std::memset(debut, 0, premiere - a);
  if (::madvise(reinterpret_cast<void*>(premiere), derniere - premiere, MADV_DONTNEED) != 0)
    std::memset(reinterpret_cast<void*>(premiere), 0, derniere - premiere);
  std::memset(reinterpret_cast<void*>(derniere), 0, b - derniere);
}
