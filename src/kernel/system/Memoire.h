#pragma once
// Zero-filled memory blocks, as the table engine and the stores use them.
#include <cstddef>

// A zero-filled block; nothing for a size of 0.
void* AllouerMemoire(std::size_t taille);
// Same size: the block itself. Otherwise a new zero-filled block receiving
// min(old, new) bytes replaces the old one (nothing for a new size of 0).
void* ReallouerMemoire(void*& bloc, std::size_t ancienneTaille, std::size_t nouvelleTaille);
void LibererMemoire(void*& bloc, std::size_t taille = 0);
// Hands the free memory the allocator keeps back to the system: after a
// large piece of work (a base read) the room of its temporaries would
// otherwise stay counted to the process.
void RendreMemoireLibre();

// Room taken from the system in one piece, for many blocks that are written
// once over and live long (the pages of a table loaded from its file): it
// reads as zeros, and each system page costs memory only once written. Null
// when the system refuses; a size of 0 takes nothing.
void* ReserverPagesSysteme(std::size_t taille);
void LibererPagesSysteme(void* bloc, std::size_t taille);
// Those bytes of such room read as zeros again; the whole system pages among
// them go back to the system.
void RemettreAZeroPagesSysteme(void* debut, std::size_t taille);
