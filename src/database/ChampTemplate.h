#pragma once
// The field template: one value column per value type, kept in an array of
// that type indexed by row. Each instance names its type names and its text.
#include <memory>
#include <span>
#include <vector>

#include "database/ArraysArticle.h"
#include "database/Champ.h"
#include "kernel/arrays/Arrays.h"
#include "platform/rtl/Exceptions.h"

// Text of a value in a field; each value type gives its own.
template <class E>
struct TexteValeurChamp;

class TCustomParametre;

// The typed parameters that carry a value type, tried in turn; a value type
// without one has none.
template <class E>
struct ParametresDeChamp {
  static bool Ecrire(TCustomParametre*, const typename E::Type&) { return false; }
  static bool Lire(TCustomParametre*, typename E::Type&) { return false; }
};

template <class E, class... P>
struct ParametresPossibles {
  static bool Ecrire(TCustomParametre* p, const typename E::Type& v) {
    return ([&] {
      auto* q = dynamic_cast<P*>(p);
      if (q) q->SetValeur(v);
      return q != nullptr;
    }() || ...);
  }
  static bool Lire(TCustomParametre* p, typename E::Type& v) {
    return ([&] {
      auto* q = dynamic_cast<P*>(p);
      if (q) v = q->GetValeur();
      return q != nullptr;
    }() || ...);
  }
};

template <class E>
class TChamp : public TCustomChamp {
 public:
  using Type = typename E::Type;
  using Parent = TCustomChamp;
  explicit TChamp(TVierge v) : TCustomChamp(v) {}
  ~TChamp() override = default;
  // The members' metaclasses hang under the field base.
  static const TClass& Classe() { return TCustomChamp::Classe(); }

  void Initialiser(const String& nom, TCustomTable* table, std::int32_t elementsParPage, std::int32_t reserve,
                   bool libererElements) override {
    TCustomChamp::Initialiser(nom, table, elementsParPage, reserve, libererElements);
    colonne_ = std::make_unique<TArrayOf<E>>(1024, true, libererElements, false);
  }
  void Assigner(TCustomChamp* source, TParametreAssignationChamp* parametre) override {
    TCustomChamp::Assigner(source, parametre);
    colonne_ = std::make_unique<TArrayOf<E>>(32, true, false, false);
    colonne_->Assigner(*MemeClasse(source)->colonne_, parametre);
  }

  // The value of the row: the stored one, or for a derived column the value
  // reached by its path, computed on the first read after a change along the
  // path and cached until the next.
  const Type& Valeur(std::int32_t ligne) const {
    if (!infosAccesPourChamp_) return colonne_->GetCase(ligne);
    return ValeurCalculee(ligne);
  }
  // The slot as it stands, derived or not.
  const Type& ValeurStockee(std::int32_t ligne) const { return colonne_->GetCase(ligne); }
  // Stores a derived value and marks the row's value as cached.
  void StockerValeurCalculee(const Type& valeur, std::int32_t ligne) {
    colonne_->SetCase(valeur, ligne);
    NoterLigneCalculee(ligne);
  }
  // Stores without notifying, checking or indexing. A derived column takes no
  // value from outside: its slots hold what the field computed and owns.
  virtual void SetValeur(std::int32_t ligne, const Type& valeur) {
    if (infosAccesPourChamp_) return;
    colonne_->SetCase(valeur, ligne);
  }
  // The value of a path's end: the value, in the field at that position of its
  // table, of the first record reached; the empty value when none was.
  virtual Type ValeurDepuisArticles(TArrayOfReferenceArticle* articles, std::int32_t numeroChamp) const {
    if (!articles || articles->NombreElements() == 0) return E::Vide();
    const TypeReferenceArticle premier = articles->GetElement(0);
    TCustomChamp* champ = ChampDeReference(premier, numeroChamp);
    if (!champ) return E::Vide();
    return MemeClasse(champ)->Valeur(premier.IndiceArticle);
  }

  std::int32_t NombreValeurs() const override { return colonne_->NombreElements(); }
  bool LigneVide(std::int32_t ligne) const override { return colonne_->CaseVide(ligne); }
  std::int32_t PremiereLigneVide() const override { return colonne_->PremiereCaseVide(); }
  void EffacerValeur(std::int32_t ligne) override {
    OublierLigneCalculee(ligne);
    colonne_->SetCase(E::Vide(), ligne);
  }
  void ReserverLigne(std::int32_t ligne) override {
    OublierLigneCalculee(ligne);
    colonne_->SetCase(E::Vide(), ligne);
  }
  bool LibererLigne(std::int32_t ligne) override {
    OublierLigneCalculee(ligne);
    const bool occupee = !colonne_->CaseVide(ligne);
    if (occupee) colonne_->Supprimer(ligne, true);
    NotifierChangement();
    return occupee;
  }
  bool EstValeurParDefaut(std::int32_t ligne) const override {
    if (infosAccesPourChamp_) Valeur(ligne);
    const ValeursEnPlace enPlace(*this, {&ligne, 1});
    return colonne_->Comparer(E::Vide(), ligne, true) == 0;
  }
  std::int8_t ComparerAvecValeur(const Type& valeur, std::int32_t ligne, std::intptr_t parametre,
                                 std::int32_t donnee) {
    if (infosAccesPourChamp_) Valeur(ligne);
    const ValeursEnPlace enPlace(*this, {&ligne, 1});
    colonne_->SetParametreComparaison(parametre);
    colonne_->SetDonneeComparaison(donnee);
    return colonne_->Comparer(valeur, ligne, true);
  }
  std::int8_t ComparerValeur(TCustomChamp* autre, std::int32_t ligneAutre, std::int32_t ligne,
                             std::intptr_t parametre, std::int32_t donnee) override {
    TChamp* a = MemeClasse(autre);
    if (a->LigneVide(ligneAutre)) return colonne_->CaseVide(ligne) ? -2 : std::int8_t(-1);
    return ComparerAvecValeur(a->Valeur(ligneAutre), ligne, parametre, donnee);
  }
  // A derived column is not written, as every other write path skips it: a
  // copied object would be owned by two rows.
  void CopierValeur(TCustomChamp* source, std::int32_t ligneSource, std::int32_t ligne) override {
    if (infosAccesPourChamp_) return;
    TChamp* s = MemeClasse(source);
    const Type valeur = s->Valeur(ligneSource);
    colonne_->SetCase(valeur, ligne);
    NotifierChangement();
  }
  TCustomArray* CreerTableauValeurs(std::int32_t n) const override {
    auto* t = new TArrayOf<E>(32, true, false, false);
    t->SetNombreTotalElements(n);
    for (std::int32_t i = 0; i < n; ++i) t->Ajouter(E::Vide());
    return t;
  }
  void PlacerValeurDansTableau(std::int32_t ligne, TCustomArray* tableau, std::int32_t position) const override {
    auto* t = dynamic_cast<TArrayOf<E>*>(tableau);
    if (!t) throw EInvalidCast("Transtypage incorrect");
    if (position < t->NombreElements())
      t->SetElement(position, Valeur(ligne));
    else
      t->Ajouter(Valeur(ligne));
  }
  String ValeurTexte(std::int32_t ligne) const override { return TexteValeurChamp<E>::Texte(Valeur(ligne)); }
  void ValeurVersParametre(std::int32_t ligne, TCustomParametre* parametre) const override {
    if (!ParametresDeChamp<E>::Ecrire(parametre, Valeur(ligne))) throw EInvalidCast("Transtypage incorrect");
  }
  void ValeurDepuisParametre(std::int32_t ligne, TCustomParametre* parametre) override {
    Type valeur = E::Vide();
    if (!ParametresDeChamp<E>::Lire(parametre, valeur)) throw EInvalidCast("Transtypage incorrect");
    if (infosAccesPourChamp_) return;
    SetValeur(ligne, valeur);
  }
  String TracerContenu(bool detail, TCustomTraceur* traceur) override {
    std::vector<std::int32_t> lignes;
    if (infosAccesPourChamp_)
      for (std::int32_t i = 0, n = colonne_->NombreTotalElements(); i < n; ++i)
        if (!colonne_->CaseVide(i)) lignes.push_back(i);
    const ValeursEnPlace enPlace(*this, lignes);
    return colonne_->Tracer(detail, traceur);
  }

  void Vider() { colonne_->Vider(); }
  std::int32_t AjouterValeur(const Type& valeur) {
    const std::int32_t i = colonne_->PremiereCaseVide();
    colonne_->SetCase(valeur, i);
    return i;
  }
  // Empties the slot without notifying; an object the column owns goes with it.
  void SupprimerValeur(std::int32_t ligne) {
    OublierLigneCalculee(ligne);
    colonne_->Supprimer(ligne, true);
  }
  // The first row after the start row (kMaxInt: from the first) holding an
  // equal value.
  bool ChercherValeur(const Type& valeur, std::int32_t& ligne, std::int32_t depart) const {
    const std::int32_t dernier = colonne_->DernierIndice();
    for (std::int32_t i = depart == kMaxInt ? 0 : depart + 1; i <= dernier; ++i) {
      if (ValeurEgale(valeur, i)) {
        ligne = i;
        return true;
      }
    }
    ligne = kMaxInt;
    return false;
  }
  bool ChercherValeurArriere(const Type& valeur, std::int32_t& ligne, std::int32_t depart) const {
    for (std::int32_t i = depart == kMaxInt ? colonne_->DernierIndice() : depart - 1; i >= 0; --i) {
      if (ValeurEgale(valeur, i)) {
        ligne = i;
        return true;
      }
    }
    ligne = kMaxInt;
    return false;
  }
  TArrayOf<E>* Colonne() const { return colonne_.get(); }

 protected:
  // A derived slot holds whatever was cached last, or the reserved default:
  // the row's value is read first, as every other read does.
  bool ValeurEgale(const Type& valeur, std::int32_t ligne) const {
    if (colonne_->CaseVide(ligne)) return false;
    if (infosAccesPourChamp_) Valeur(ligne);
    const ValeursEnPlace enPlace(*this, {&ligne, 1});
    return colonne_->Comparer(valeur, ligne, true) == 0;
  }
  const Type& ValeurCalculee(std::int32_t ligne) const {
    // The cache is that of the row's own table: a transient row reads the
    // field of the record it stands for.
    std::int32_t ligneCache = ligne;
    TChamp* cache = MemeClasse(ChampDuCache(ligneCache));
    if (cache->InfosAccesInvalides()) cache->lignesCalculees_->Vider();
    if (cache->NonListe(ligneCache)) {
      TInfosAccesPourChamp* etat = cache->infosAccesPourChamp_ ? cache->infosAccesPourChamp_.get()
                                                               : infosAccesPourChamp_.get();
      TypeReferenceArticle depart = kReferenceNulle;
      depart.IndiceArticle = ligneCache;
      depart.Table = cache->table_;
      cache->StockerValeurCalculee(ValeurAtteinte(etat, depart), ligneCache);
    }
    return cache->colonne_->GetCase(ligneCache);
  }
  // A transient row's derived value stays in the record's field, which frees
  // it when it computes the next: the row's own slot holds it only while a
  // comparison or a trace reads the slot, so that no later raw read finds an
  // object freed since.
  class ValeursEnPlace {
   public:
    ValeursEnPlace(const TChamp& champ, std::span<const std::int32_t> lignes) : champ_(champ) {
      if (!champ.infosAccesPourChamp_) return;
      for (const std::int32_t ligne : lignes) {
        std::int32_t ligneCache = ligne;
        if (champ.ChampDuCache(ligneCache) == &champ) continue;
        champ.colonne_->SetCase(champ.ValeurCalculee(ligne), ligne);
        lignes_.push_back(ligne);
      }
    }
    ~ValeursEnPlace() {
      for (const std::int32_t ligne : lignes_) champ_.colonne_->SetCase(E::Vide(), ligne);
    }
    ValeursEnPlace(const ValeursEnPlace&) = delete;
    ValeursEnPlace& operator=(const ValeursEnPlace&) = delete;

   private:
    const TChamp& champ_;
    std::vector<std::int32_t> lignes_;
  };
  Type ValeurAtteinte(TInfosAccesPourChamp* etat, const TypeReferenceArticle& depart) const {
    std::unique_ptr<TArrayOfReferenceArticle> atteints(ArticlesAtteints(etat, depart));
    return ValeurDepuisArticles(atteints.get(), DernierNumeroChamp(etat));
  }

  TChamp* MemeClasse(TCustomChamp* autre) const {
    // Fields of one column share their class: the common case costs no cast.
    if (autre && &autre->ClassType() == &ClassType()) return static_cast<TChamp*>(autre);
    auto* a = dynamic_cast<TChamp*>(autre);
    if (!a) throw EInvalidCast("Transtypage incorrect");
    return a;
  }
  std::unique_ptr<TArrayOf<E>> colonne_;
};

// Declares a public member of the family.
#define VR_CHAMP(Classe_, Elements_)                          \
  class Classe_ : public TChamp<Elements_> {                  \
    VR_CLASSE(Classe_, TChamp<Elements_>)                     \
    std::vector<String> NomsTypes() const override;           \
  };
