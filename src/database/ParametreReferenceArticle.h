#pragma once
// The typed parameter over a row reference. A reference only means something
// inside the process that holds the table, so it never travels: nothing is
// written, and reading gives the null reference.
#include <array>

#include "database/ArraysArticle.h"
#include "kernel/parameters/Parametres.h"

struct TDescripteurReferenceArticle {
  using Traits = TMethodesReferenceArticle;
  static constexpr const char* Libelle = "TypeReferenceArticle";
  // Found by class name only: no property type names it.
  static constexpr std::array<const char*, 0> Noms{};
  static void ApresLecture(TypeReferenceArticle&) {}
  // The referenced table's own block, then the row.
  static String TracerValeur(const TypeReferenceArticle& valeur, TCustomTraceur& traceur);
};

class TParametreReferenceArticle : public TParametreDe<TDescripteurReferenceArticle> {
  VR_CLASSE(TParametreReferenceArticle, TParametreDe<TDescripteurReferenceArticle>)
  explicit TParametreReferenceArticle(const String& nom = String(), bool temporaire = false)
      : TParametreDe<TDescripteurReferenceArticle>(nom, temporaire) {}

  // A reference to no row has nothing to show, not even its label.
  String TracerProprietes(TCustomTraceur* traceur) override;
};

// Registers the class by name, so that a framed one can be read back.
void InitialiserParametreReferenceArticle();
