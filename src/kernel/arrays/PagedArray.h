#pragma once
// The paged shape: slots kept in pages of ElementsParPage slots, each page a
// plain array of the same element type, so that a large array grows and
// shrinks a page at a time and an emptied page gives its storage back.
#include <memory>
#include <unordered_set>
#include <vector>

#include "kernel/arrays/Array.h"

template <class E>
class TPagedArrayOf : public TCustomArrayOf<E> {
  using Base = TCustomArrayOf<E>;
  using Page = TArrayOf<E>;

 public:
  using Type = typename E::Type;
  using Parent = TCustomArrayOf<E>;
  static const TClass& Classe() {
    static const TClass classe((String("TPagedArrayOf") + NomDesFormesDe<E>()).c_str(), &TCustomArray::Classe(),
                               TClass::FabriqueDe<TPagedArrayOf>(), {});
    return classe;
  }
  const TClass& ClassType() const override { return Classe(); }

  TPagedArrayOf(std::int32_t elementsParPage, bool dynamique, bool libererElements, bool temporaire)
      : Base(elementsParPage, dynamique, libererElements, temporaire) {}
  explicit TPagedArrayOf(TVierge v) : Base(v) {}
  ~TPagedArrayOf() override {
    if (this->libererElements_) this->Vider();
  }

  std::int32_t NombrePages() const { return std::int32_t(pages_.size()); }
  const Page& PageNumero(std::int32_t p) const { return *pages_.at(std::size_t(p)); }

  std::int32_t NombreTotalElements() const override { return NombrePages() * this->elementsParPage_; }
  std::int32_t NombreElements() const override {
    std::int32_t n = 0;
    for (const auto& page : pages_) n += page->NombreElements();
    return n;
  }

  void SetNombreTotalElements(std::int32_t n) override {
    const std::int64_t parPage = this->elementsParPage_;
    const std::int64_t voulues = n > 0 ? (n + parPage - 1) / parPage : 0;
    // Slots are counted as pages times page size: that must stay a count.
    if (voulues * parPage > INT32_MAX) throw EListError("Capacité de tableau dépassée"_cp);
    while (NombrePages() < voulues)
      pages_.push_back(std::make_unique<Page>(this->elementsParPage_, true, false, false));
    while (NombrePages() > voulues) pages_.pop_back();
  }

  const Type& GetCase(std::int32_t i) const override {
    if (i < 0 || i >= NombreTotalElements())
      throw EListError("Indice de tableau hors limites ("_cp + IntToStr(i) + ")");
    const Page& page = *pages_[std::size_t(i / this->elementsParPage_)];
    const std::int32_t k = i % this->elementsParPage_;
    return page.CaseVide(k) ? Vide() : page.GetCase(k);
  }
  void SetCase(const Type& element, std::int32_t i) override {
    if (i < 0) throw EListError("Indice de tableau hors limites ("_cp + IntToStr(i) + ")");
    if (i == INT32_MAX) throw EListError("Capacité de tableau dépassée"_cp);
    if (i >= NombreTotalElements()) SetNombreTotalElements(i + 1);
    Page& page = *pages_[std::size_t(i / this->elementsParPage_)];
    const std::int32_t k = i % this->elementsParPage_;
    if constexpr (E::Possede) {
      // The pages own nothing: the same object put back stays; another one
      // replaces and frees it, as in the plain shape.
      if (this->libererElements_ && !this->SansLiberation() && !page.CaseVide(k) && !(page.GetCase(k) == element)) {
        Type ancien = page.GetCase(k);
        page.SetCase(element, k);
        LibererElement(ancien);
        return;
      }
    }
    page.SetCase(element, k);
  }
  void LibererElement(Type& element) override {
    if constexpr (E::Possede) E::Liberer(element);
  }
  // Each owned element once, found page by page: the slots of a page that
  // holds nothing are never visited, however large the pages.
  void Vider() override {
    if constexpr (E::Possede) {
      if (this->libererElements_) {
        std::vector<Type> partants;
        std::unordered_set<Type> vus;
        for (const auto& page : pages_)
          for (std::int32_t k = 0, dernier = page->DernierIndice(); k <= dernier; ++k)
            if (!page->CaseVide(k) && vus.insert(page->GetCase(k)).second) partants.push_back(page->GetCase(k));
        pages_.clear();
        for (Type& e : partants) LibererElement(e);
        return;
      }
    }
    pages_.clear();
  }
  void ViderCase(std::int32_t i) override {
    if (i < 0 || i >= NombreTotalElements()) return;
    pages_[std::size_t(i / this->elementsParPage_)]->Supprimer(i % this->elementsParPage_, true);
  }
  bool CaseVide(std::int32_t i) const override {
    if (i < 0 || i >= NombreTotalElements()) return true;
    return pages_[std::size_t(i / this->elementsParPage_)]->CaseVide(i % this->elementsParPage_);
  }
  std::int32_t PremiereCaseVide() const override {
    const std::int32_t parPage = this->elementsParPage_;
    for (std::int32_t p = 0; p < NombrePages(); ++p) {
      const std::int32_t k = pages_[std::size_t(p)]->PremiereCaseVide();
      if (k < parPage) return p * parPage + k;
    }
    return NombreTotalElements();
  }
  std::int32_t CaseVideSuivante(std::int32_t i) const override {
    const std::int32_t parPage = this->elementsParPage_, total = NombreTotalElements();
    for (std::int32_t j = std::max(i + 1, 0); j < total;) {
      const std::int32_t p = j / parPage;
      const std::int32_t k = pages_[std::size_t(p)]->CaseVideSuivante(j % parPage - 1);
      if (k < parPage) return p * parPage + k;
      j = (p + 1) * parPage;
    }
    return total;
  }
  // Unlike the plain shape, a rank at or past the count answers -1.
  std::int32_t RangVersIndice(std::int32_t rang) const override {
    if (rang < 0) return -1;
    for (std::int32_t p = 0; p < NombrePages(); ++p) {
      const std::int32_t n = pages_[std::size_t(p)]->NombreElements();
      if (rang < n) return p * this->elementsParPage_ + pages_[std::size_t(p)]->RangVersIndice(rang);
      rang -= n;
    }
    return -1;
  }
  std::int32_t IndiceVersRang(std::int32_t i) const override {
    if (i < 0 || NombrePages() == 0) return -1;
    i = std::min(i, NombreTotalElements() - 1);
    const std::int32_t page = i / this->elementsParPage_;
    std::int32_t avant = 0;
    for (std::int32_t p = 0; p < page; ++p) avant += pages_[std::size_t(p)]->NombreElements();
    return avant + pages_[std::size_t(page)]->IndiceVersRang(i % this->elementsParPage_);
  }
  // The elements in rank order go to fresh pages from slot 0, each moved once:
  // closing the holes one at a time moved every later slot for each hole, and
  // a stream may choose a page size that leaves tens of thousands of holes. As
  // the common walk does, a dynamic array keeps only the pages it fills.
  void Compacter() override {
    const std::int32_t n = NombreElements();
    if (n == 0 || this->DernierIndice() == n - 1) return;
    std::vector<Type> elements;
    elements.reserve(std::size_t(n));
    for (const auto& page : pages_)
      for (std::int32_t k = 0, dernier = page->DernierIndice(); k <= dernier; ++k)
        if (!page->CaseVide(k)) elements.push_back(page->GetCase(k));
    const std::int32_t parPage = this->elementsParPage_;
    const std::int32_t remplies = (n + parPage - 1) / parPage;
    std::vector<std::unique_ptr<Page>> nouvelles;
    for (std::int32_t p = 0, total = this->dynamique_ ? remplies : NombrePages(); p < total; ++p)
      nouvelles.push_back(std::make_unique<Page>(parPage, true, false, false));
    for (std::int32_t r = 0; r < n; ++r)
      nouvelles[std::size_t(r / parPage)]->SetCase(elements[std::size_t(r)], r % parPage);
    pages_ = std::move(nouvelles);
  }
  // Drops the trailing empty pages.
  void Ajuster() override {
    while (!pages_.empty() && pages_.back()->NombreElements() == 0) pages_.pop_back();
  }

  void Ecrire(IFormatter& formatter, const TClass* mode) override {
    TCustomArray::Ecrire(formatter, mode);
    formatter.EcrireInteger(NombrePages());
    for (auto& page : pages_) formatter.EcrireObjet(page.get(), mode);
  }
  void Lire(IFormatter& formatter, const TClass* mode) override {
    TCustomArray::Lire(formatter, mode);
    std::int32_t n = 0;
    formatter.LireInteger(n);
    // Slots are counted as pages times page size: that must stay a count.
    TCustomArray::VerifierLecture(n >= 0 && n <= TCustomArray::OctetsRestants(formatter) &&
                                  std::int64_t(n) * this->elementsParPage_ <= INT32_MAX);
    std::vector<std::unique_ptr<Page>> lues;
    bool construits = false;
    for (std::int32_t p = 0; p < n; ++p) {
      std::unique_ptr<TObject> objet(formatter.LireObjet(Page::Classe()));
      // Only a page of this element type no larger than a page keeps the
      // index arithmetic sound.
      TCustomArray::VerifierLecture(objet && &objet->ClassType() == &Page::Classe());
      std::unique_ptr<Page> page(static_cast<Page*>(objet.release()));
      TCustomArray::VerifierLecture(page->NombreTotalElements() <= this->elementsParPage_);
      if constexpr (E::Possede)
        for (std::int32_t r = 0; r < page->NombreElements() && !construits; ++r)
          construits = page->GetElement(r) != nullptr;
      lues.push_back(std::move(page));
    }
    // The paged array owns through its own option, and owns what its pages
    // built: a page that freed too would free twice.
    for (auto& page : lues) page->SetLibererElements(false);
    pages_ = std::move(lues);
    if (construits) this->libererElements_ = true;
  }

 protected:
  std::int32_t CapaciteEcrite() const override { return 0; }

 private:
  static const Type& Vide() {
    static const Type vide = E::Vide();
    return vide;
  }
  std::vector<std::unique_ptr<Page>> pages_;
};
