#pragma once
// The key comparison routines that the planning tables give to the table
// engine for the segments of their indexes. Each receives the field in a first
// record, the same field in a second record (or a key) and the segment's
// value, and answers negative, 0 or positive; the engine takes the sign.
#include <cstdint>
#include <string>

using RoutineComparaisonXi = std::int32_t (*)(const void* a, const void* b, std::int32_t valeur);

std::int32_t ComparerOctets(const void* a, const void* b, std::int32_t valeur);
std::int32_t ComparerOctetsInverse(const void* a, const void* b, std::int32_t valeur);
std::int32_t ComparerCardinaux(const void* a, const void* b, std::int32_t valeur);
std::int32_t ComparerCardinauxInverse(const void* a, const void* b, std::int32_t valeur);
std::int32_t ComparerEntiers(const void* a, const void* b, std::int32_t valeur);
// A run of `valeur` bytes, unsigned; 0 bytes compare equal.
std::int32_t ComparerMemoire(const void* a, const void* b, std::int32_t valeur);
// A run of unsigned 32-bit values, `valeur` bytes long.
std::int32_t ComparerTableauxCardinaux(const void* a, const void* b, std::int32_t valeur);
// A run of doubles, `valeur` bytes long, under the tolerant equality.
std::int32_t ComparerTableauxReels(const void* a, const void* b, std::int32_t valeur);
std::int32_t ComparerTableauxReelsInverse(const void* a, const void* b, std::int32_t valeur);
// A short string (length byte, then the characters) under the text collation,
// case ignored, in string sort.
std::int32_t ComparerChainesCourtes(const void* a, const void* b, std::int32_t valeur);

// Appends to `cle` the sort key of a field under one of the routines above:
// two fields compare under the routine as their keys compare byte by byte,
// and keys of several segments laid end to end compare as the segments one
// after the other. False, nothing appended, for a routine that has no such
// key (the real numbers, whose equality is tolerant, and routines of callers).
bool AjouterCleTri(RoutineComparaisonXi routine, const void* champ, std::int32_t valeur, std::string& cle);
// Whether AjouterCleTri knows the routine.
bool RoutineAvecCleTri(RoutineComparaisonXi routine);
