#pragma once
// The association template: a map from keys to values kept sorted by key and
// searched by halving. Entries live in slots that are never compacted; the
// order is held by indexes of slot numbers, so changes move 32-bit numbers,
// never entries, and the slot freed last is reused first. An optional second
// index in value order gives the reverse lookup and lets several keys share
// one owned value, freed when its last key goes. The null value stands for
// "no value": looking up a missing key answers it, associating it removes the key.
#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/objects/Objet.h"
#include "kernel/objects/Recherche.h"

// Traits of a key or value type: Comparer answers -1, 0 or 1; Egal is the
// equality used for the null value and repeated values; Liberer frees an
// owned value (nothing for plain values).
template <class T>
struct TraitsAssociationSimple {
  static std::int8_t Comparer(const T& a, const T& b) { return a < b ? -1 : b < a ? 1 : 0; }
  static bool Egal(const T& a, const T& b) { return a == b; }
  static void Liberer(T&) {}
};

template <class K, class V, class TK = TraitsAssociationSimple<K>, class TV = TraitsAssociationSimple<V>>
class TAssociation : public TObjetInterfacable {
 public:
  using TypeCle = K;
  using TypeValeur = V;

  TAssociation(V valeurNulle, bool clesUniques, bool libererValeurs, bool indexParValeur)
      : nulle_(std::move(valeurNulle)), uniques_(clesUniques), liberer_(libererValeurs),
        parValeur_(indexParValeur) {}
  ~TAssociation() override { Vider(); }

  // --- common operations
  void Associer(const K& cle, const V& valeur) {
    std::int32_t pos;
    bool trouve = ChercherCle(cle, pos);
    if (TV::Egal(valeur, nulle_)) {
      if (trouve) RetirerEntree(pos);
    } else if (!trouve) {
      AjouterEntree(cle, valeur, pos);
    } else if (!TV::Egal(ValeurA(pos), valeur)) {
      ChangerValeur(pos, valeur);
    }
  }

  const V& Valeur(const K& cle) const {
    std::int32_t pos;
    return ChercherCle(cle, pos) ? ValeurA(pos) : nulle_;
  }

  bool Existe(const K& cle) const {
    std::int32_t pos;
    return ChercherCle(cle, pos);
  }

  std::int32_t RetirerCle(const K& cle) {
    std::int32_t pos;
    if (!ChercherCle(cle, pos)) return 0;
    std::int32_t n = 0;
    while (pos < nb_ && TK::Egal(CleA(pos), cle)) {
      RetirerEntree(pos);
      ++n;
    }
    return n;
  }

  std::int32_t Nombre() {
    if (uniques_) return nb_;
    std::int32_t n = 0;
    K cle{};
    for (bool encore = PremiereCle(cle); encore; encore = CleSuivante(cle)) ++n;
    return n;
  }

  bool CleDeValeur(const V& valeur, K& cle) const {
    std::int32_t pos;
    if (!ChercherValeur(valeur, pos)) return false;
    cle = slots_[std::size_t(indexValeurs_[std::size_t(pos)])].first;
    return true;
  }

  void Vider() {
    if (liberer_) {
      if (parValeur_) {
        // Each distinct value once; the next is fetched before the current is freed.
        V courante = nulle_;
        bool encore = PremiereValeur(courante);
        while (encore) {
          V suivante = nulle_;
          encore = ValeurSuivante(suivante);
          if (!TV::Egal(courante, nulle_)) LibererValeur(courante);
          courante = suivante;
        }
      } else {
        for (std::int32_t s = 0; s < std::int32_t(slots_.size()); ++s)
          if (!TV::Egal(slots_[std::size_t(s)].second, nulle_)) LibererValeur(slots_[std::size_t(s)].second);
      }
    }
    std::vector<std::pair<K, V>>().swap(slots_);
    std::vector<std::int32_t>().swap(libres_);
    std::vector<std::int32_t>().swap(indexCles_);
    std::vector<std::int32_t>().swap(indexValeurs_);
    nb_ = 0;
    ViderRetraitsEnAttente();
    curseurCle_ = -1;
    curseurValeur_ = -1;
  }

  // Frees an owned value that leaves the association.
  virtual void LibererValeur(V& valeur) { TV::Liberer(valeur); }

  // --- walks
  bool PremiereCle(K& cle) {
    if (nb_ == 0) {
      curseurCle_ = -1;
      return false;
    }
    curseurCle_ = 0;
    cle = CleA(0);
    return true;
  }

  bool CleSuivante(K& cle) {
    ++curseurCle_;
    if (!uniques_)
      while (curseurCle_ < nb_ && TK::Egal(CleA(curseurCle_), cle)) ++curseurCle_;
    if (curseurCle_ < nb_) {
      cle = CleA(curseurCle_);
      return true;
    }
    curseurCle_ = -1;
    return false;
  }

  bool PremiereEntree(K& cle, V& valeur) {
    valeur = V{};
    if (nb_ == 0) {
      curseurCle_ = -1;
      return false;
    }
    curseurCle_ = 0;
    cle = CleA(0);
    valeur = ValeurA(0);
    return true;
  }

  bool EntreeSuivante(K& cle, V& valeur) {
    valeur = V{};
    ++curseurCle_;
    if (curseurCle_ < nb_) {
      cle = CleA(curseurCle_);
      valeur = ValeurA(curseurCle_);
      return true;
    }
    curseurCle_ = -1;
    return false;
  }

  void ReinitialiserParcours() { curseurCle_ = -1; }

  bool PremiereValeur(V& valeur) {
    if (nb_ == 0) {
      curseurValeur_ = -1;
      return false;
    }
    curseurValeur_ = 0;
    valeur = ValeurParRang(0);
    return true;
  }

  bool ValeurSuivante(V& valeur) {
    if (curseurValeur_ < 0 || curseurValeur_ >= nb_) {
      curseurValeur_ = -1;
      return false;
    }
    V courante = ValeurParRang(curseurValeur_);
    while (curseurValeur_ < nb_ && TV::Egal(ValeurParRang(curseurValeur_), courante)) ++curseurValeur_;
    if (curseurValeur_ < nb_) {
      valeur = ValeurParRang(curseurValeur_);
      return true;
    }
    curseurValeur_ = -1;
    return false;
  }

  // Calls routine(key, value, data) in key order until one answers True.
  // The routine must not change the association.
  template <class F>
  bool Parcourir(F&& routine, void* donnees) {
    const std::int32_t n = nb_;
    for (std::int32_t i = 0; i < n; ++i)
      if (routine(CleA(i), ValeurA(i), donnees)) return true;
    return false;
  }

  // --- removals decided during a walk, applied after it
  void MarquerPourRetrait(const K& cle, const V& valeur) { retraits_.emplace_back(cle, valeur); }
  void ViderRetraitsEnAttente() { std::vector<std::pair<K, V>>().swap(retraits_); }
  std::int32_t AppliquerRetraits() {
    std::int32_t total = 0;
    auto retraits = std::move(retraits_);
    for (const auto& [cle, valeur] : retraits) {
      if (TV::Egal(valeur, nulle_)) {
        total += RetirerCle(cle);
      } else {
        std::int32_t pos;
        if (ChercherCleValeur(cle, valeur, pos)) {
          RetirerEntree(pos);
          ++total;
        }
      }
    }
    ViderRetraitsEnAttente();
    return total;
  }

  // Slot number of the key, -1 when absent: for diagnostics and tests.
  std::int32_t EmplacementDe(const K& cle) const {
    std::int32_t pos;
    return ChercherCle(cle, pos) ? indexCles_[std::size_t(pos)] : -1;
  }
  const V& ValeurNulle() const { return nulle_; }

 protected:
  // --- searches: found flag, and the position where the entry is or would go
  // The first equal entry: with repeated keys, the one a removal or a
  // change reaches first.
  bool ChercherCle(const K& cle, std::int32_t& position) const {
    const auto comparer = [&](std::int32_t p) { return TK::Comparer(cle, CleA(p)); };
    position = BorneInferieure(0, std::int32_t(indexCles_.size()), comparer, Egaux::Premier);
    return position < std::int32_t(indexCles_.size()) && comparer(position) == 0;
  }

  // Over the value index only, empty when the association keeps none.
  bool ChercherValeur(const V& valeur, std::int32_t& position) const {
    const auto comparer = [&](std::int32_t p) { return TV::Comparer(valeur, ValeurParRang(p)); };
    position = BorneInferieure(0, std::int32_t(indexValeurs_.size()), comparer, Egaux::Premier);
    return position < std::int32_t(indexValeurs_.size()) && comparer(position) == 0;
  }

  bool ChercherCleValeur(const K& cle, const V& valeur, std::int32_t& position) const {
    return ChercherPaire(indexCles_, cle, valeur, true, position);
  }

  bool ChercherValeurCle(const K& cle, const V& valeur, std::int32_t& position) const {
    return ChercherPaire(indexValeurs_, cle, valeur, false, position);
  }

  void AjouterEntree(const K& cle, const V& valeur, std::int32_t positionCle) {
    std::int32_t slot;
    if (!libres_.empty()) {
      slot = libres_.back();
      libres_.pop_back();
      slots_[std::size_t(slot)] = {cle, valeur};
    } else {
      slot = std::int32_t(slots_.size());
      slots_.emplace_back(cle, valeur);
    }
    std::int32_t positionValeur = 0;
    if (parValeur_) ChercherValeurCle(cle, valeur, positionValeur);
    indexCles_.insert(indexCles_.begin() + positionCle, slot);
    ++nb_;
    if (parValeur_) indexValeurs_.insert(indexValeurs_.begin() + positionValeur, slot);
  }

  void RetirerEntree(std::int32_t positionCle) {
    const std::int32_t slot = indexCles_[std::size_t(positionCle)];
    auto& entree = slots_[std::size_t(slot)];
    std::int32_t positionValeur = 0;
    if (parValeur_) ChercherValeurCle(entree.first, entree.second, positionValeur);
    indexCles_.erase(indexCles_.begin() + positionCle);
    --nb_;
    if (parValeur_) indexValeurs_.erase(indexValeurs_.begin() + positionValeur);
    V ancienne = liberer_ ? entree.second : nulle_;
    entree.second = nulle_;
    libres_.push_back(slot);
    std::int32_t p;
    if (!TV::Egal(ancienne, nulle_) && (!parValeur_ || !ChercherValeur(ancienne, p))) LibererValeur(ancienne);
  }

  void ChangerValeur(std::int32_t positionCle, const V& valeur) {
    const std::int32_t slot = indexCles_[std::size_t(positionCle)];
    auto& entree = slots_[std::size_t(slot)];
    if (uniques_ && !parValeur_) {
      V ancienne = entree.second;
      entree.second = valeur;
      LibererRemplacee(ancienne);
      return;
    }
    if (parValeur_) {
      std::int32_t p;
      ChercherValeurCle(entree.first, entree.second, p);
      indexValeurs_.erase(indexValeurs_.begin() + p);
    }
    indexCles_.erase(indexCles_.begin() + positionCle);
    --nb_;
    std::int32_t nouvelleCle, nouvelleValeur = 0;
    ChercherCleValeur(entree.first, valeur, nouvelleCle);
    if (parValeur_) ChercherValeurCle(entree.first, valeur, nouvelleValeur);
    indexCles_.insert(indexCles_.begin() + nouvelleCle, slot);
    if (parValeur_) indexValeurs_.insert(indexValeurs_.begin() + nouvelleValeur, slot);
    ++nb_;
    V ancienne = entree.second;
    entree.second = valeur;
    LibererRemplacee(ancienne);
  }

  // An owned value that a new one replaces has no other owner: free it, unless
  // another key still holds it.
  void LibererRemplacee(V& ancienne) {
    std::int32_t p;
    if (liberer_ && !TV::Egal(ancienne, nulle_) && (!parValeur_ || !ChercherValeur(ancienne, p)))
      LibererValeur(ancienne);
  }

  const K& CleA(std::int32_t position) const { return slots_[std::size_t(indexCles_[std::size_t(position)])].first; }
  const V& ValeurA(std::int32_t position) const {
    return slots_[std::size_t(indexCles_[std::size_t(position)])].second;
  }
  const V& ValeurParRang(std::int32_t position) const {
    return slots_[std::size_t(indexValeurs_[std::size_t(position)])].second;
  }

 private:
  // Entries ordered by key then value (cleDAbord), or by value then key.
  bool ChercherPaire(const std::vector<std::int32_t>& index, const K& cle, const V& valeur, bool cleDAbord,
                     std::int32_t& position) const {
    const auto comparer = [&](std::int32_t p) {
      const auto& e = slots_[std::size_t(index[std::size_t(p)])];
      std::int8_t c = cleDAbord ? TK::Comparer(cle, e.first) : TV::Comparer(valeur, e.second);
      if (c == 0) c = cleDAbord ? TV::Comparer(valeur, e.second) : TK::Comparer(cle, e.first);
      return c;
    };
    position = BorneInferieure(0, std::int32_t(index.size()), comparer, Egaux::Premier);
    return position < std::int32_t(index.size()) && comparer(position) == 0;
  }

  V nulle_;
  bool uniques_;
  bool liberer_;
  bool parValeur_;
  std::vector<std::pair<K, V>> slots_;  // never compacted; free slots hold the null value
  std::vector<std::int32_t> libres_;    // free slot numbers, the last freed on top
  std::vector<std::int32_t> indexCles_;
  std::vector<std::int32_t> indexValeurs_;
  std::int32_t nb_ = 0;
  std::int32_t curseurCle_ = -1;
  std::int32_t curseurValeur_ = -1;
  std::vector<std::pair<K, V>> retraits_;
};
