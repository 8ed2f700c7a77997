#pragma once
// Stand-ins for the bit array, the traces, the temporaries and the durations
// until their own branches land; each keeps the names and shapes of the real one.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/Objet.h"

class TArrayOfBit : public TObject {
 public:
  explicit TArrayOfBit(std::int32_t n = 0) { SetTaille(n); }
  std::int32_t GetTaille() const { return taille_; }
  void SetTaille(std::int32_t n) {
    if (n < 0) n = 0;
    mots_.resize(std::size_t((n + 31) / 32), 0);
    taille_ = n;
  }
  bool Bit(std::int32_t i) const { return (mots_[std::size_t(i / 32)] >> (i % 32)) & 1u; }
  void SetBit(std::int32_t i, bool v) {
    auto& m = mots_[std::size_t(i / 32)];
    if (v) m |= 1u << (i % 32); else m &= ~(1u << (i % 32));
  }
  std::int32_t PremierBitNul() const {
    for (std::int32_t i = 0; i < taille_; ++i) if (!Bit(i)) return i;
    return taille_;
  }
  std::int32_t DernierBitMis() const {
    for (std::int32_t i = std::int32_t(mots_.size()) * 32 - 1; i >= 0; --i) if (Bit(i)) return i;
    return -1;
  }
  std::int32_t NiemeBitMis(std::int32_t n) const {
    if (n < 1) return -1;
    for (std::int32_t i = 0; i < taille_; ++i) if (Bit(i) && --n == 0) return i;
    return taille_;
  }
  std::int32_t NiemeBitNulApres(std::int32_t n, std::int32_t indice) const {
    if (n < 1 || indice + 1 < 0 || indice + 1 >= taille_) return -1;
    for (std::int32_t i = indice + 1; i < taille_; ++i) if (!Bit(i) && --n == 0) return i;
    return -1;
  }
  void SupprimerBit(std::int32_t indice) {
    std::int32_t fin = std::int32_t(mots_.size()) * 32;
    for (std::int32_t i = indice; i < fin - 1; ++i) SetBit(i, Bit(i + 1));
    if (fin) SetBit(fin - 1, false);
  }
  void InsererBit(std::int32_t indice) {
    std::int32_t fin = std::int32_t(mots_.size()) * 32;
    for (std::int32_t i = fin - 1; i > indice; --i) SetBit(i, Bit(i - 1));
    SetBit(indice, false);
  }
  std::int32_t CompterBitsMis(std::int32_t premier, std::int32_t dernier) const {
    if (premier == std::int32_t(0x80000000)) premier = 0;
    if (dernier == std::int32_t(0x80000000)) dernier = taille_ - 1;
    std::int32_t n = 0;
    for (std::int32_t i = premier; i <= dernier; ++i) n += Bit(i);
    return n;
  }

 private:
  std::vector<std::uint32_t> mots_;
  std::int32_t taille_ = 0;
};

class TObjetTemporaire : public TObjetInterfacable {
 public:
  explicit TObjetTemporaire(bool /*temporaire*/ = false, IInterface* controleur = nullptr)
      : TObjetInterfacable(controleur) {}
  explicit TObjetTemporaire(TVierge v) : TObjetInterfacable(v) {}
  static const TClass& Classe() { static const TClass c("TObjetTemporaire", &TObjetInterfacable::Classe(), nullptr, {}); return c; }
  const TClass& ClassType() const override { return Classe(); }
};

class TCustomTraceur : public TObject {
 public:
  String TracerDebut(const String&, const String& nom) { return Tracer(nom); }
  String Tracer(const String& texte) {
    if (texte.empty()) return {};
    String ligne = String(std::size_t(Niveau * 2), ' ') + texte + "\r\n";
    Texte += ligne;
    return ligne;
  }
  String TracerFin(const String&) { return {}; }
  String TracerValeur(const String& nom, const String& valeur) { return Tracer(nom + " = " + valeur); }
  std::int32_t GetNiveau() const { return Niveau; }
  void SetNiveau(std::int32_t n) { Niveau = n < 0 ? 0 : n; }
  std::int32_t Niveau = 0;
  String Texte;
};

inline TCustomTraceur* TraceurParDefaut() {
  static TCustomTraceur t;
  return &t;
}

class ITracable : public virtual IInterface {
 public:
  VR_GUID("{454F9B8B-6D59-4B4D-A0D5-0B40AFB5F880}");
  virtual bool GetTraceActive() = 0;
  virtual void SetTraceActive(bool actif) = 0;
  virtual String TracerProprietes(TCustomTraceur* traceur) = 0;
  virtual String TracerContenu(bool detail, TCustomTraceur* traceur) = 0;
  virtual String Tracer(bool detail, TCustomTraceur* traceur) = 0;
  virtual String TexteTrace() = 0;
};

class TCustomTracable : public TObjetInterfacable {
 public:
  explicit TCustomTracable(IInterface* controleur = nullptr) : TObjetInterfacable(controleur) {}
  bool TraceActive = true;
  static String TracerInstance(TObject* objet, bool detail, TCustomTraceur* traceur) {
    ITracable* t = Supports<ITracable>(objet);
    return t ? t->Tracer(detail, traceur) : String();
  }
};

struct TypeDureeStockee {
  double ValeurDuree = 0;
  IInterface* Reference = nullptr;
  void DepuisDouble(double v) { ValeurDuree = v; }
  double Valeur() const { return ValeurDuree; }
  double Multiplier(std::int32_t n) const { return ValeurDuree * n; }
  static void Copier(const TypeDureeStockee& source, TypeDureeStockee& destination) {
    destination.ValeurDuree = source.ValeurDuree;
    destination.Reference = nullptr;
  }
  std::int8_t Comparer(const TypeDureeStockee& autre) const {
    if (std::fabs(ValeurDuree - autre.ValeurDuree) <= 1e-12) return 0;
    return ValeurDuree < autre.ValeurDuree ? -1 : 1;
  }
};

struct TFormateurDureePourDebogage {
  static String DureeEnChaine(const TypeDureeStockee& d) { return std::to_string(d.ValeurDuree); }
};
