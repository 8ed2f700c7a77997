#pragma once
// Durations: the stored form (days as a double, NaN for none), their tolerant
// comparisons, and their text forms.
#include <cmath>
#include <cstdint>

#include "kernel/objects/Formatter.h"
#include "kernel/objects/Objet.h"

// Equality of doubles with a relative tolerance of 1e-12 (absolute near 0).
bool ReelsEgaux(double a, double b);
// -1, 0 or 1 under that equality.
std::int32_t ComparerReels(double a, double b);

struct TypeDureeStockee {
  double Valeur_ = 0.0;
  // Carried with the record; a copy made by Copier has it cleared.
  IInterface* Reference = nullptr;

  void DepuisDouble(double valeur) { Valeur_ = valeur; }
  double Valeur() const { return Valeur_; }
  static void Affecter(const TypeDureeStockee& source, TypeDureeStockee& destination) {
    destination.Valeur_ = source.Valeur_;
  }
  static void Copier(const TypeDureeStockee& source, TypeDureeStockee& destination) {
    destination.Valeur_ = source.Valeur_;
    destination.Reference = nullptr;
  }
  double Multiplier(std::int32_t n) const { return Valeur_ * n; }
  bool EstInfinie() const { return std::isinf(Valeur_); }
  bool EstIndefinie() const { return std::isnan(Valeur_); }
  std::int32_t ComparerAValeur(double x) const { return ComparerReels(Valeur_, x); }
  bool EgaleA(double x) const { return ComparerAValeur(x) == 0; }
  bool SuperieureA(double x) const { return ComparerAValeur(x) == 1; }
  std::int32_t Comparer(const TypeDureeStockee& autre) const { return ComparerReels(Valeur_, autre.Valeur_); }
  // Through a formatter a duration is its double alone.
  void Ecrire(IFormatter& formatter) const;
  void Lire(IFormatter& formatter);
};

// The error result of a text that is not a duration: a result like any other
// (kernel/parameters/Resultat.h), so the failing conversion's answer can be
// gathered, written and read back.
class TErreurChaineEnDuree;

class TCustomFormateurDuree : public TObject {
  VR_CLASSE(TCustomFormateurDuree, TObject)
  TCustomFormateurDuree() = default;
  virtual String DureeEnChaine(double duree) = 0;
  // Nothing on success; otherwise an error the caller owns, and NaN.
  virtual TErreurChaineEnDuree* ChaineEnDuree(const String& texte, double& duree) = 0;
};

// Days followed by their breakdown in French units; what the traces of
// durations use.
class TFormateurDureePourDebogage : public TCustomFormateurDuree {
  VR_CLASSE(TFormateurDureePourDebogage, TCustomFormateurDuree)
  TFormateurDureePourDebogage() = default;
  String DureeEnChaine(double duree) override;
  // Defined with the results, since its failure is one.
  TErreurChaineEnDuree* ChaineEnDuree(const String& texte, double& duree) override;
  // The number the text starts with: "NAN", "+ infini", "- infini", or the
  // part before the first blank read as a decimal with "."; False, and NaN,
  // when it is none of them.
  static bool LireDuree(const String& texte, double& duree);
};

// The run-time library's general floating format: up to 15 significant
// digits, "." as decimal separator, exponent as "E-5".
String ReelEnChaineGenerale(double valeur);
