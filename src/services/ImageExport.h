#pragma once
// What the export of a base to dBase files reads, copied from the open
// base's tables at one moment (on the loop), and the preparation the
// sibling product needs, made on that copy only: the placed courses split
// week by week, and a group for each set of classes and parts taught
// together that no group holds yet. The base itself is never changed, so
// no client, journal line or section file ever sees the export's work; the
// copy can be written anywhere (off the loop).
//
// Positions: the 1-based rank of a record in the order of a key of its
// table, equal keys in increasing record number, as the table engine
// orders them. The records the preparation adds (the parts of a split
// course, the new groups, their relations) take record numbers after the
// table's highest, in the order they are made, and are ranked with the
// others.
//
// Invariants of an image: each table holds whole records of its kind's
// length, its rows in increasing record number; the per-row extras
// (head counts) are as many as the resources' rows.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/values/Version.h"
#include "planning/base/Calendrier.h"
#include "planning/base/GrillePlaces.h"
#include "planning/tables/ModuleTable.h"
#include "platform/rtl/Chaine.h"

class TContextePlanning;

// The records of one table, copied.
class TImageTable {
 public:
  std::int32_t Taille = 0;
  std::vector<std::uint32_t> Numeros;
  std::vector<std::uint8_t> Octets;

  std::size_t Nombre() const { return Numeros.size(); }
  const std::uint8_t* Article(std::size_t i) const { return Octets.data() + i * std::size_t(Taille); }
  std::uint8_t* Article(std::size_t i) { return Octets.data() + i * std::size_t(Taille); }
  template <class A>
  const A& Ligne(std::size_t i) const {
    return *reinterpret_cast<const A*>(Article(i));
  }
  template <class A>
  A& Ligne(std::size_t i) {
    return *reinterpret_cast<A*>(Article(i));
  }
  std::uint32_t NumeroMaximal() const { return Numeros.empty() ? 0 : Numeros.back(); }
  // The row of a record number; -1 when absent.
  std::int64_t Rang(std::uint32_t numero) const;
  // A record added after the others (its number above every other).
  std::size_t Ajouter(std::uint32_t numero, const void* article);
  // The rows in the order of that key of the description (equal keys in
  // increasing record number).
  std::vector<std::uint32_t> Ordre(const TDescriptionTable& description, std::int32_t cle) const;
  // The position of each record number in that order (0: absent).
  std::unordered_map<std::uint32_t, std::int32_t> Positions(const std::vector<std::uint32_t>& ordre) const;
};

struct TGroupeEtComposition {
  String Nom;
  // Record numbers of the group's classes and parts, increasing.
  std::vector<std::uint32_t> Membres;
};

struct TImageExport {
  TImageTable Matieres, Civilites, Disciplines, Ponderations, Statuts, Ressources, Partitions, RelationsRessource,
      Cours, RelationsCours, ParentesCours, JoursFeries, Lieux, Pays, Eleves, RelationsRessourceEleve;
  // Per row of Ressources: its head count as every table counts it.
  std::vector<std::int32_t> Effectifs;

  double PremiereDate = 0;
  std::uint8_t JoursOuvres = 0;
  TGrillePlaces Grille;
  TLibellesHeures LibellesHeures{};
  TDemiPension DemiPension;
  TypeVersion Version{};
  // The translated hour separator of the labels ("h").
  String SeparateurHeure;
};

// The tables and settings of the open base of the context, copied; the
// cursors of its tables are kept.
TImageExport PrendreImageExport(TContextePlanning& contexte);

// The export date the base's calendar allows: the date given when it lies
// within the base's year (first date to first date + 364, both included),
// else the first date.
double DateExportRetenue(const TImageExport& image, double date);

// The preparation, on the image: the courses the files hold (record
// numbers, increasing) and, in `compositions`, one entry per group made.
std::vector<std::uint32_t> PreparerImageExport(TImageExport& image, double dateExport,
                                               std::vector<TGroupeEtComposition>& compositions);
