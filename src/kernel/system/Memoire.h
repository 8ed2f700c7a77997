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
