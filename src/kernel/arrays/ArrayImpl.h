/*
 * Implements an array whose slots may be empty, so an element has two addresses: its physical slot
 * index and its rank among the occupied slots. Operations with a physique flag take either one and
 * turn ranks into indexes with RangVersIndice, then work through slot primitives such as CaseVide,
 * GetCase, SetCase and ViderCase. TArrayOf supplies these over one contiguous block and a bit map
 * of occupied slots, with nombre_ and dernier_ kept in step with the map. Searches in a sorted
 * array go through RangTrie, which also places new elements. Supprimer empties a slot first, then
 * lets LibererSiAbsent decide whether its element is freed.
 */
#pragma once
// Bodies of the array template, included by Array.h only. Instances used by
// the system are compiled once, in Arrays.cpp.

// ---------------------------------------------------------------------------
// Common operations, written over the slot primitives.

template <class E>
bool TCustomArrayOf<E>::EnleverCase(std::int32_t indicePlusUn) {
  const std::int32_t i = indicePlusUn - 1;
  if (i < 0 || i >= NombreTotalElements()) return false;
  const std::int32_t dernier = DernierIndice();
  if (dernier < i) return false;
  const bool occupee = !CaseVide(i);
  Deplacement garde(*this);
  for (std::int32_t k = i; k < dernier; ++k) {
    if (CaseVide(k + 1)) {
      ViderCase(k);
    } else {
      Type e = GetCase(k + 1);
      SetCase(e, k);
    }
  }
  Supprimer(dernier, true);
  return occupee;
}

template <class E>
bool TCustomArrayOf<E>::InsererCase(std::int32_t indice) {
  if (indice < 0 || indice >= NombreTotalElements()) return false;
  // The first hole at or after indice absorbs the shift, so slots beyond it stay put: in A, B,
  // hole, D an insertion at 0 moves only A and B. Slot indice still holds its old content
  // afterwards, and the caller overwrites it.
  const std::int32_t libre = CaseVideSuivante(indice - 1);
  Deplacement garde(*this);
  for (std::int32_t k = libre; k > indice; --k) {
    Type e = GetCase(k - 1);
    SetCase(e, k);
  }
  return true;
}

template <class E>
std::int32_t TCustomArrayOf<E>::PositionInsertion(const Type& element) const {
  // Unsorted arrays reuse the first hole, so an added element does not necessarily come last.
  if (!toujoursTrie_) return PremiereCaseVide();
  if (NombreElements() == 0) return 0;
  // After the equal elements: they stay in the order they came, as a sort
  // leaves them.
  std::int8_t ordre;
  return RangTrie(element, Egaux::Apres, ordre);
}

template <class E>
std::int32_t TCustomArrayOf<E>::Ajouter(const Type& element) {
  std::int32_t p;
  if (!avecDoublons_ && Chercher(element, p, -1)) return -1;
  // A sorted array must be compact for its search rank to be a physical
  // index: a hole left by a removal is closed before the element goes in.
  if (toujoursTrie_ && DernierIndice() >= NombreElements()) Compacter();
  p = PositionInsertion(element);
  // In a sorted array holding 1, 3, 5, adding 4 gives slot 2, which is occupied, so 5 has to be
  // shifted. Adding 7 gives slot 3, past the last element, where nothing has to move.
  if (CaseVide(p))
    SetCase(element, p);
  else
    Inserer(element, p, true);
  return p;
}

template <class E>
bool TCustomArrayOf<E>::Retirer(const Type& element) {
  std::int32_t p;
  if (!Chercher(element, p, -1)) return false;
  // Chercher reports a rank, hence the false. Only one equal element leaves per call.
  Supprimer(p, false);
  return true;
}

template <class E>
void TCustomArrayOf<E>::Inserer(const Type& element, std::int32_t position, bool physique) {
  if (!physique) {
    const std::int32_t i = RangVersIndice(position);
    // A negative index means the rank designates no place, as in an empty array, so the element is
    // simply added.
    if (i < 0)
      Ajouter(element);
    else
      Inserer(element, i, true);
    return;
  }
  Type copie = element;  // the element may live in a slot that the growth moves
  const std::int32_t capacite = NombreTotalElements();
  // When the last slot is taken, the shift has nowhere to push the last element, so one more slot
  // is requested first.
  if (capacite == 0 || DernierIndice() == capacite - 1) SetNombreTotalElements(capacite + 1);
  Deplacement garde(*this);
  InsererCase(position);
  SetCase(copie, position);
}

template <class E>
bool TCustomArrayOf<E>::SupprimerPosition(std::int32_t position, bool physique) {
  if (!physique) {
    const std::int32_t i = RangVersIndice(position);
    return i >= 0 && SupprimerPosition(i, true);
  }
  return EnleverCase(position + 1);
}

template <class E>
void TCustomArrayOf<E>::LibererSiAbsent(Type& element) {
  if (!libererElements_ || SansLiberation()) return;
  if constexpr (E::Possede) {
    // The same element, not an equal one: two distinct objects that compare
    // equal are both owned, and the one leaving would otherwise never be freed.
    for (std::int32_t i = DernierIndice(); i >= 0; --i)
      if (!CaseVide(i) && GetCase(i) == element) return;
  }
  LibererElement(element);
}

template <class E>
void TCustomArrayOf<E>::Supprimer(std::int32_t position, bool physique) {
  if (!physique) {
    const std::int32_t i = RangVersIndice(position);
    if (i < 0) return;
    // A sorted dynamic array closes the gap so that ranks remain slot indexes. Other arrays go
    // through the physical form below, which empties the slot in place and leaves later elements
    // where they are.
    if (toujoursTrie_ && dynamique_) {
      if (CaseVide(i)) return;
      // Taken before the slot is closed, since afterwards position i holds the next element.
      Type e = GetCase(i);
      SupprimerPosition(i, true);
      LibererSiAbsent(e);
      Ajuster();
      return;
    }
    Supprimer(i, true);
    return;
  }
  if (!CaseVide(position)) {
    Type e = GetCase(position);
    ViderCase(position);
    LibererSiAbsent(e);
  }
  if (dynamique_) Ajuster();
}

template <class E>
void TCustomArrayOf<E>::Echanger(std::int32_t a, std::int32_t b, bool physique) {
  if (!physique) {
    a = RangVersIndice(a);
    b = RangVersIndice(b);
  }
  Deplacement garde(*this);
  Type ea = GetCase(a);
  // Read before slot a is overwritten. A hole is swapped like an element: if only a is occupied, a
  // ends up empty and b receives its element.
  const bool occupeeA = !CaseVide(a);
  if (CaseVide(b))
    ViderCase(a);
  else
    SetCase(GetCase(b), a);
  if (occupeeA)
    SetCase(ea, b);
  else
    ViderCase(b);
}

template <class E>
void TCustomArrayOf<E>::Deplacer(std::int32_t de, std::int32_t vers, bool physique) {
  if (vers == de) return;
  if (!physique) {
    de = RangVersIndice(de);
    vers = RangVersIndice(vers);
  }
  Deplacement garde(*this);
  Type e = GetCase(de);
  const bool occupee = !CaseVide(de);
  SupprimerPosition(de, true);
  // Removing slot de moves everything after it down by one, so a later target moves too. In A, B,
  // C, D, moving 0 to 2 removes A, lowers the target to 1 and gives B, A, C, D: A lands just
  // before the element that was at 2.
  if (vers > de) --vers;
  Inserer(e, vers, true);
  // Inserer always fills its slot, so when a hole was moved the slot is emptied again.
  if (!occupee) Supprimer(vers, true);
}

template <class E>
void TCustomArrayOf<E>::Compacter() {
  // Going from the end down, each removal shifts only slots already visited. The last index may
  // drop as well, hence the minimum when stepping.
  std::int32_t i = DernierIndice();
  while (i >= 0) {
    if (CaseVide(i)) {
      SupprimerPosition(i, true);
      i = std::min(i - 1, DernierIndice());
    } else {
      --i;
    }
  }
}

template <class E>
std::int8_t TCustomArrayOf<E>::Comparer(const Type& valeur, std::int32_t position, bool physique) const {
  const std::int32_t i = physique ? position : RangVersIndice(position);
  // -2 marks an empty slot and is returned before triInverse_ could change its sign. A rank
  // designates an occupied slot, so the logical form skips this test.
  if (physique && CaseVide(i)) return -2;
  const std::int8_t r = ComparerElements(valeur, GetCase(i));
  return triInverse_ ? std::int8_t(-r) : r;
}

template <class E>
bool TCustomArrayOf<E>::Chercher(const Type& valeur, std::int32_t& position, std::int32_t debut) const {
  position = -1;
  const std::int32_t n = NombreElements();
  if (!toujoursTrie_) {
    std::int32_t rang = std::max(debut + 1, 0);
    if (rang >= n) return false;
    const std::int32_t dernier = DernierIndice();
    // The starting rank is converted once, then slots and ranks advance together, with holes
    // advancing only the slot. In A, hole, B, C with debut 0, the walk starts at slot 2 with rank
    // 1.
    for (std::int32_t i = RangVersIndice(rang); i <= dernier; ++i) {
      if (CaseVide(i)) continue;
      if (ComparerElements(valeur, GetCase(i)) == 0) {
        position = rang;
        return true;
      }
      ++rang;
    }
    return false;
  }
  std::int8_t ordre;
  position = RangTrie(valeur, Egaux::Premier, ordre);
  return ordre == 0;
}

template <class E>
bool TCustomArrayOf<E>::ChercherDernier(const Type& valeur, std::int32_t& position, std::int32_t fin) const {
  if (toujoursTrie_) {
    if (!Chercher(valeur, position, -1)) return false;
    std::int8_t ordre;
    // The rank after the equal elements, less one, is the last of them: for 4 in 2, 4, 4, 7 that
    // is 3 - 1 = 2.
    position = RangTrie(valeur, Egaux::Apres, ordre) - 1;
    return true;
  }
  position = -1;
  const std::int32_t n = NombreElements();
  // fin is an exclusive rank, so 0 searches nothing and -1 stands for the whole array. The sorted
  // branch above does not use it.
  if (fin == -1) fin = n;
  std::int32_t rang = std::min(fin, n) - 1;
  if (rang < 0) return false;
  for (std::int32_t i = RangVersIndice(rang); i >= 0; --i) {
    if (CaseVide(i)) continue;
    if (ComparerElements(valeur, GetCase(i)) == 0) {
      position = rang;
      return true;
    }
    --rang;
  }
  return false;
}

template <class E>
bool TCustomArrayOf<E>::ContientDoublons() {
  std::vector<std::int32_t> occupees;
  for (std::int32_t i = 0, dernier = DernierIndice(); i <= dernier; ++i)
    if (!CaseVide(i)) occupees.push_back(i);
  const std::size_t n = occupees.size();
  for (std::size_t a = 0; a + 1 < n; ++a) {
    // Sorting puts equal elements side by side, so comparing each with its neighbour is enough;
    // otherwise every pair is compared. Four elements take at most 3 comparisons instead of 6.
    const std::size_t fin = toujoursTrie_ ? a + 2 : n;
    for (std::size_t b = a + 1; b < fin; ++b)
      if (ComparerElements(GetCase(occupees[a]), GetCase(occupees[b])) == 0) return true;
  }
  return false;
}

template <class E>
std::int8_t TCustomArrayOf<E>::ComparerRang(const Type& valeur, std::int32_t rang, const Type* brut) const {
  if (!brut) return Comparer(valeur, rang, false);
  const std::int8_t r = ComparerElements(valeur, brut[rang]);
  return triInverse_ ? std::int8_t(-r) : r;
}

template <class E>
std::int32_t TCustomArrayOf<E>::RangTrie(const Type& valeur, Egaux regle, std::int8_t& ordre) const {
  // The slots themselves when ranks are slot indexes: no rank-to-slot walk.
  const Type* brut = const_cast<TCustomArrayOf*>(this)->CasesContigues();
  const std::int32_t n = NombreElements();
  const std::int32_t rang =
      BorneInferieure(0, n, [&](std::int32_t r) { return ComparerRang(valeur, r, brut); }, regle);
  ordre = rang < n ? ComparerRang(valeur, rang, brut) : std::int8_t(-1);
  return rang;
}

// Stable, so that equal elements (distinct objects, texts equal but for case)
// keep the order they had. The elements are sorted as a copy and written back
// whole: an order that throws leaves the array as it was, and an order that is
// not transitive may misplace elements but never loses or repeats one.
template <class E>
void TCustomArrayOf<E>::Trier() {
  const std::int32_t n = NombreElements();
  if (n < 2) return;
  const bool inverse = triInverse_;
  std::vector<Type> elements;
  elements.reserve(std::size_t(n));
  Type* brut = CasesContigues();
  std::vector<std::int32_t> indices;
  if (brut) {
    elements.assign(brut, brut + n);
  } else {
    // Without contiguous slots, the slot of each rank is noted before sorting, so the sorted
    // values go back into the same occupied slots and the holes stay where they were.
    indices.reserve(std::size_t(n));
    for (std::int32_t rang = 0; rang < n; ++rang) {
      indices.push_back(RangVersIndice(rang));
      elements.push_back(GetCase(indices.back()));
    }
  }
  std::stable_sort(elements.begin(), elements.end(), [&](const Type& a, const Type& b) {
    const std::int8_t r = ComparerElements(a, b);
    // Both directions use a strict comparison, so equal elements answer false either way and keep
    // their order in a reversed sort too.
    return inverse ? r > 0 : r < 0;
  });
  if (brut) {
    std::move(elements.begin(), elements.end(), brut);
    return;
  }
  // During these writes one element can sit in two slots while another is in none, so the guard
  // must cover the whole loop.
  Deplacement garde(*this);
  for (std::int32_t rang = 0; rang < n; ++rang) SetCase(elements[std::size_t(rang)], indices[std::size_t(rang)]);
}

template <class E>
TCustomArrayOf<E>& TCustomArrayOf<E>::MemeType(TCustomArray& autre) {
  auto* meme = dynamic_cast<TCustomArrayOf*>(&autre);
  if (!meme) throw EInvalidCast("Transtypage de classe incorrect");
  return *meme;
}

template <class E>
std::int8_t TCustomArrayOf<E>::ComparerTableau(TCustomArray& autre) {
  const std::int32_t nous = NombreElements(), eux = autre.NombreElements();
  const std::int32_t n = std::min(nous, eux);
  if (n > 0) {
    TCustomArrayOf& o = MemeType(autre);
    for (std::int32_t i = 0; i < n; ++i) {
      std::int8_t r = o.Comparer(GetElement(i), i, false);
      // Comparer has applied the other array's reversed order; undoing it leaves the plain
      // comparison of our element with theirs.
      if (o.GetTriInverse()) r = std::int8_t(-r);
      if (r) return r;
    }
  }
  // With equal leading elements the shorter array comes first: 1, 2 against 1, 2, 3 gives -1, or 1
  // when triInverse_ is set.
  const std::int8_t r = nous > eux ? 1 : nous < eux ? -1 : 0;
  return triInverse_ ? std::int8_t(-r) : r;
}

template <class E>
void TCustomArrayOf<E>::AjouterTableau(TCustomArray& autre) {
  if (autre.NombreElements() == 0) return;
  TCustomArrayOf& o = MemeType(autre);
  // Copied first: the other array may be this one.
  std::vector<Type> elements;
  for (std::int32_t i = 0, n = o.NombreElements(); i < n; ++i) elements.push_back(o.GetElement(i));
  for (const Type& e : elements) Ajouter(e);
}

template <class E>
void TCustomArrayOf<E>::RetirerTableau(TCustomArray& autre) {
  if (autre.NombreElements() == 0) return;
  TCustomArrayOf& o = MemeType(autre);
  std::vector<Type> elements;
  for (std::int32_t i = 0, n = o.NombreElements(); i < n; ++i) elements.push_back(o.GetElement(i));
  // Each copied element removes at most one equal element, so taking 5, 5 out of 5, 5, 5 leaves
  // one 5.
  for (const Type& e : elements) Retirer(e);
}

template <class E>
void TCustomArrayOf<E>::Assigner(TCustomArray& source, TObject* parametre) {
  if (&source == this) return;  // emptying first would lose what is to be copied
  // Must run before libererElements_ is overwritten, so that the old elements are treated under
  // this array's own setting.
  Vider();
  TCustomArrayOf& s = MemeType(source);
  libererElements_ = s.libererElements_;
  elementsParPage_ = s.elementsParPage_;
  parametreComparaison_ = s.parametreComparaison_;
  donneeComparaison_ = s.donneeComparaison_;
  avecDoublons_ = s.avecDoublons_;
  toujoursTrie_ = s.toujoursTrie_;
  triInverse_ = s.GetTriInverse();
  dynamique_ = s.dynamique_;
  // Owned elements are shared, not duplicated: the copy takes the ownership
  // over, so that each is freed once.
  if constexpr (E::Possede) s.libererElements_ = false;
  const std::int32_t n = s.NombreTotalElements();
  // elementsParPage_ has to be copied by now, because TArrayOf rounds the capacity with it.
  SetNombreTotalElements(n);
  // Slots keep their indexes, holes included. Filling upwards from 0 means a source without holes
  // never shows one midway, which would make TArrayOf::SetCase turn toujoursTrie_ off.
  for (std::int32_t k = 0; k < n; ++k) {
    if (s.CaseVide(k)) continue;
    if (parametre && DefinirIndiceElementAssignation) DefinirIndiceElementAssignation(parametre, k);
    SetCase(E::Copier(s.GetCase(k), parametre), k);
  }
}

template <class E>
void TCustomArrayOf<E>::Vider() {
  if (libererElements_) {
    if constexpr (E::Possede) {
      // Each element once, whatever the number of slots that hold it.
      std::vector<Type> partants;
      std::unordered_set<Type> vus;
      for (std::int32_t k = 0, n = NombreTotalElements(); k < n; ++k) {
        if (CaseVide(k)) continue;
        if (vus.insert(GetCase(k)).second) partants.push_back(GetCase(k));
        ViderCase(k);
      }
      // Freed only once every slot is empty, so the array no longer refers to any element being
      // freed.
      for (Type& e : partants) LibererElement(e);
    }
  }
  SetNombreTotalElements(0);
}

template <class E>
String TCustomArrayOf<E>::TracerContenu(bool detail, TCustomTraceur* traceur) {
  if (!GetTraceActive()) return {};
  if (!traceur) traceur = TraceurParDefaut();
  String s;
  for (std::int32_t i = 0, dernier = DernierIndice(); i <= dernier; ++i)
    if (!CaseVide(i)) s += E::Tracer(GetCase(i), detail, traceur);
  return s;
}

// ---------------------------------------------------------------------------
// Plain shape.

template <class E>
void TArrayOf<E>::Redimensionner(std::int32_t n) {
  if (carte_)
    for (std::int32_t i = n; i < capacite_; ++i) carte_->DefinirBit(i, false);
  std::unique_ptr<Type[]> nouvelles(n > 0 ? new Type[std::size_t(n)] : nullptr);
  const std::int32_t gardees = std::min(n, capacite_);
  std::move(cases_.get(), cases_.get() + std::max(gardees, 0), nouvelles.get());
  // A new array of plain numbers starts with indeterminate values, so the slots that received
  // nothing are set to the empty value.
  for (std::int32_t i = std::max(gardees, 0); i < n; ++i) nouvelles[std::size_t(i)] = E::Vide();
  cases_ = std::move(nouvelles);
  if (!carte_) carte_ = std::make_unique<TArrayOfBit>(0);
  carte_->SetTaille(n);
  capacite_ = n;
}

template <class E>
void TArrayOf<E>::SetNombreTotalElements(std::int32_t n) {
  if (n == capacite_) return;
  const std::int64_t parPage = this->elementsParPage_;
  std::int64_t nouvelle = 0;
  // Rounds up to whole pages: 9 slots with 8 per page give (1 + 1) * 8 = 16. The 64-bit arithmetic
  // lets the limit be tested before narrowing.
  if (n > 0) nouvelle = (n / parPage + (n % parPage > 0 ? 1 : 0)) * parPage;
  if (nouvelle > INT32_MAX) throw EListError("Capacité de tableau dépassée"_cp);
  if (nouvelle == capacite_) return;
  Redimensionner(std::int32_t(nouvelle));
  nombre_ = capacite_ ? carte_->CompterBitsMis(std::int32_t(0x80000000), std::int32_t(0x80000000)) : 0;
  RecalculerDernier();
}

template <class E>
std::int32_t TArrayOf<E>::RangVersIndice(std::int32_t rang) const {
  if (nombre_ == 0 || rang < 0) return -1;
  if (rang >= nombre_) return capacite_;
  if (Compact()) return rang;
  return carte_->NiemeBitMis(rang + 1);
}

template <class E>
std::int32_t TArrayOf<E>::IndiceVersRang(std::int32_t indice) const {
  if (indice < 0 || capacite_ == 0) return -1;
  indice = std::min(indice, capacite_ - 1);
  if (Compact()) return std::min(indice, nombre_ - 1);
  // A hole gets the rank of the nearest element before it, or -1 if there is none: in A, hole, B,
  // index 1 gives 0 and index 2 gives 1.
  return carte_->CompterBitsMis(0, indice) - 1;
}

template <class E>
void TArrayOf<E>::ViderCase(std::int32_t indice) {
  if (CaseVide(indice)) return;
  carte_->DefinirBit(indice, false);
  --nombre_;
  cases_[std::size_t(indice)] = E::Vide();
  if (indice == dernier_) RecalculerDernier();
}

template <class E>
std::int32_t TArrayOf<E>::PremiereCaseVide() const {
  if (!carte_ || capacite_ == 0) return 0;
  // When the array is full this equals the capacity, an index that SetCase accepts by growing.
  if (Compact()) return nombre_;
  return carte_->PremierBitNul();
}

template <class E>
std::int32_t TArrayOf<E>::CaseVideSuivante(std::int32_t indice) const {
  indice = std::max(indice, -1);
  if (carte_ && indice + 1 < capacite_) {
    const std::int32_t r = carte_->NiemeBitNulApres(1, indice);
    if (r >= 0) return r;
  }
  // With no hole left, the answer lies outside the current slots: 8 after index 3 in a full array
  // of 8, 10 after index 9.
  return std::max(indice + 1, capacite_);
}

template <class E>
void TArrayOf<E>::SetCase(const Type& element, std::int32_t indice) {
  if (indice < 0) VerifierIndice(indice);
  if (indice >= capacite_) {
    // indice + 1 below would overflow for this value.
    if (indice == INT32_MAX) throw EListError("Capacité de tableau dépassée"_cp);
    Type copie = element;  // the element may live in a slot that the growth moves
    this->SetNombreTotalElements(indice + 1);
    SetCase(copie, indice);
    return;
  }
  Type& place = cases_[std::size_t(indice)];
  if (!carte_->Bit(indice)) {
    carte_->DefinirBit(indice, true);
    ++nombre_;
    dernier_ = std::max(dernier_, indice);
  } else if constexpr (E::Possede) {
    // The same object put back stays; another one replaces and frees it.
    if (this->libererElements_ && !this->SansLiberation() && !(place == element)) LibererElement(place);
  }
  place = element;
  // A hole before the last element breaks the rule that ranks are slot indexes, so the sorted
  // option is dropped. With elements in 0 and 1, writing slot 4 gives a last index of 4 for 3
  // elements.
  if (this->toujoursTrie_ && DernierIndice() >= nombre_) this->toujoursTrie_ = false;
}

template <class E>
bool TArrayOf<E>::InsererCase(std::int32_t indice) {
  if (indice < 0 || indice >= capacite_) return false;
  if (dernier_ < indice) return true;
  // The shift takes the slot after the last element: there must be one.
  if (dernier_ == capacite_ - 1) this->SetNombreTotalElements(capacite_ + 1);
  if (dernier_ == capacite_ - 1) throw EListError("Capacité de tableau dépassée"_cp);
  Type* c = cases_.get();
  // Source and destination overlap with the destination higher, so the copy runs from the end.
  // Holes in the tail move along with the elements.
  std::move_backward(c + indice, c + dernier_ + 1, c + dernier_ + 2);
  c[indice] = E::Vide();
  // The map shifts with the slots and nombre_ stays as it is: the opened slot is empty until
  // SetCase fills it.
  carte_->InsererBit(indice);
  ++dernier_;
  return true;
}

template <class E>
bool TArrayOf<E>::EnleverCase(std::int32_t indicePlusUn) {
  const std::int32_t i = indicePlusUn - 1;
  if (i < 0 || i >= capacite_) return false;
  const std::int32_t dernier = DernierIndice();
  if (dernier < i) return false;
  const bool occupee = carte_->Bit(i);
  if (dernier > i) {
    Type* c = cases_.get();
    std::move(c + i + 1, c + dernier + 1, c + i);
    c[dernier] = E::Vide();
    carte_->SupprimerBit(i);
    // Closing a hole removes no element, so the count changes only when the slot was occupied. The
    // element itself is not freed here.
    if (occupee) --nombre_;
    --dernier_;
    Ajuster();
  } else {
    ViderCase(i);
    if (this->dynamique_) Ajuster();
  }
  return occupee;
}

template <class E>
void TArrayOf<E>::Ecrire(IFormatter& formatter, const TClass* mode) {
  TCustomArray::Ecrire(formatter, mode);
  formatter.EcrireInteger(nombre_);
  for (std::int32_t i = 0; i < capacite_; ++i) formatter.EcrireBooleen(carte_->Bit(i));
  for (std::int32_t i = 0; i < capacite_; ++i) {
    if (!carte_->Bit(i)) continue;
    formatter.EcrireInteger(i);
    E::Ecrire(cases_[std::size_t(i)], formatter, mode);
  }
}

template <class E>
void TArrayOf<E>::Lire(IFormatter& formatter, const TClass* mode) {
  TCustomArray::Lire(formatter, mode);
  const std::int32_t n = capacite_;
  std::int32_t nombre = 0;
  formatter.LireInteger(nombre);
  TCustomArray::VerifierLecture(nombre >= 0 && nombre <= n);
  for (std::int32_t i = 0; i < n; ++i) {
    bool occupee = false;
    formatter.LireBooleen(occupee);
    carte_->DefinirBit(i, occupee);
  }
  // The count is derived from the map and later compared with the announced one. An array without
  // slots is kept apart, as its last index would be -1.
  nombre_ = n ? carte_->CompterBitsMis(0, n - 1) : 0;
  RecalculerDernier();
  if (formatter.LectureEchouee()) return;  // a map cut short: no element follows
  // A slot marked and never written would read as a phantom element.
  TCustomArray::VerifierLecture(nombre_ == nombre);
  // As the count equals the number of marked slots and none may be filled twice, a complete read
  // fills each marked slot exactly once.
  std::vector<bool> lues(std::size_t(n), false);
  for (std::int32_t k = 0; k < nombre && !formatter.LectureEchouee(); ++k) {
    std::int32_t indice = -1;
    formatter.LireInteger(indice);
    if (formatter.LectureEchouee()) break;  // a short stream leaves the rest empty
    // Each marked slot once: an index elsewhere would make the array grow at
    // will or leave a marked slot unwritten.
    TCustomArray::VerifierLecture(indice >= 0 && indice < n && carte_->Bit(indice) && !lues[std::size_t(indice)]);
    lues[std::size_t(indice)] = true;
    // The map already counts the slot: it is filled directly, since SetCase
    // would take a hole of a sorted array for a reason to drop the option.
    if constexpr (E::Possede) {
      Type objet = E::Lire(formatter, mode, this->ClasseElements());
      if (objet) {
        // Built here, held by nobody else: the array owns it, even when the
        // array it was written from did not.
        E::Adopter(objet);
        if (this->PossedeCeQuIlLit()) this->libererElements_ = true;
      }
      cases_[std::size_t(indice)] = objet;
    } else {
      cases_[std::size_t(indice)] = E::Lire(formatter, mode);
    }
  }
}
