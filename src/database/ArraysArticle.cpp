/*
 * Instantiates the array templates for the record store's element types and defines how their
 * elements are compared, copied, traced and, for some, written and read. Each operation is static
 * and works on the element it is given, so context such as a target base, a comparison mode or a
 * week filter comes in through a parameter. The class expected of a copy parameter depends on the
 * element type. Class pointers are stored as class names and looked up again on reading, so every
 * Lire must follow the field order of its Ecrire.
 */
#include "database/ArraysArticle.h"

#include "database/Article.h"
#include "database/Base.h"
#include "database/Index.h"
#include "database/Table.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

// The header declares these same instantiations extern, so their code is generated here. A new
// element type needs its lines in both places, or the linker will not find the members. Only the
// week domain also has paged and fixed shapes.
template class TCustomArrayOf<TMethodesReferenceArticle>;
template class TArrayOf<TMethodesReferenceArticle>;
template class TCustomArrayOf<ElementsChamp>;
template class TArrayOf<ElementsChamp>;
template class TCustomArrayOf<ElementsArticle>;
template class TArrayOf<ElementsArticle>;
template class TCustomArrayOf<ElementsIndex>;
template class TArrayOf<ElementsIndex>;
template class TCustomArrayOf<ElementsBaseEtTable>;
template class TArrayOf<ElementsBaseEtTable>;
template class TCustomArrayOf<ElementsNomTypeEtClasseChamp>;
template class TArrayOf<ElementsNomTypeEtClasseChamp>;
template class TCustomArrayOf<ElementsItemInfoAcces>;
template class TArrayOf<ElementsItemInfoAcces>;
template class TCustomArrayOf<ElementsDomaine>;
template class TArrayOf<ElementsDomaine>;
template class TPagedArrayOf<ElementsDomaine>;
template class TFixedArrayOf<ElementsDomaine>;

namespace {
// Comparing rather than subtracting keeps the result within -1, 0 and 1, with no wrap-around on
// unsigned values.
template <class T>
std::int8_t ComparerNonSignes(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}
// The integer conversion gives unrelated pointers a usable order. That order depends on where the
// objects were allocated, so it can differ from one run to the next.
std::int8_t ComparerAdresses(const void* a, const void* b) {
  return ComparerNonSignes(reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b));
}
}  // namespace

// ---------------------------------------------------------------------------
std::int8_t TMethodesReferenceArticle::Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t donnee) {
  if (donnee != kSansDonneeComparaison && a.Table && b.Table) {
    // The rows' values in the field at that position of each one's table.
    TCustomChamp* champA = donnee >= 0 && donnee < a.Table->NombreChamps() ? a.Table->Champ(donnee) : nullptr;
    TCustomChamp* champB = donnee >= 0 && donnee < b.Table->NombreChamps() ? b.Table->Champ(donnee) : nullptr;
    // When either table has no field at that position, the comparison falls back to table and row
    // below.
    if (champA && champB) {
      // The receiver is b's field and the argument a's. An equal result is returned as it is, so
      // two different rows holding the same value compare equal here, with no tie-break on table
      // or row.
      const std::int8_t r = champB->ComparerValeur(champA, a.IndiceArticle, b.IndiceArticle, 0, kSansDonneeComparaison);
      // b holding no value there (-2) puts it first.
      return r < -1 ? std::int8_t(1) : r;
    }
  }
  if (std::int8_t r = ComparerAdresses(a.Table, b.Table)) return r;
  // Read as unsigned, a row of -1 becomes 4294967295 and sorts after the non-negative rows.
  return ComparerNonSignes(std::uint32_t(a.IndiceArticle), std::uint32_t(b.IndiceArticle));
}

// Without a parameter of the expected class the copy keeps the source's table. The row position is
// carried over unchanged, so after a change of base it designates the same record only if both
// tables hold their rows in the same order.
TypeReferenceArticle TMethodesReferenceArticle::Copier(const Type& e, TObject* parametre) {
  TypeReferenceArticle copie;
  copie.IndiceArticle = e.IndiceArticle;
  copie.Table = e.Table;
  TBase* cible = nullptr;
  if (auto* p = dynamic_cast<TParametreAssignationChamp*>(parametre)) cible = p->BaseCible;
  if (cible) copie.Table = e.Table && e.Table->ClasseArticle() ? cible->Table(*e.Table->ClasseArticle()) : nullptr;
  return copie;
}

// The detailed form is the referenced record's own trace; the short form is a block giving the row
// and the table.
String TMethodesReferenceArticle::Tracer(const Type& e, bool detail, TCustomTraceur* traceur) {
  if (EstReferenceNulle(e)) return {};
  if (!traceur) traceur = TraceurParDefaut();
  if (detail) {
    if (auto* t = dynamic_cast<TTable*>(e.Table)) {
      // References count rows from 0 while Article takes a number counted from 1: row 4 is
      // requested as 5.
      TArticle* a = t->Article(e.IndiceArticle + 1, false);
      return a ? a->Tracer(true, traceur) : String();
    }
    return {};
  }
  String s = traceur->TracerDebut("classe", "TMethodesReferenceArticle");
  // The tracer may be the caller's, so the level raised here has to be lowered again before the
  // block is closed.
  traceur->SetNiveau(traceur->Niveau() + 1);
  s += traceur->TracerValeur("IndiceArticle", IntToStr(e.IndiceArticle));
  s += traceur->TracerValeur("Table", e.Table->Tracer(false, traceur));
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("classe");
  return s;
}

String TMethodesReferenceArticle::TexteArticle(const Type& e) {
  TCustomTable* t = e.Table;
  // The null test comes first because the later ones dereference the table. Tracing switched off
  // on the table also gives an empty text.
  if (!t || e.IndiceArticle == kMaxInt || !t->GetTraceActive() || !t->ArticleExiste(e.IndiceArticle)) return {};
  String s;
  for (std::int32_t i = 0; i < t->NombreChamps(); ++i) {
    if (i > 0) s += " | ";
    s += t->Champ(i)->ValeurTexte(e.IndiceArticle);
  }
  return s;
}

// ---------------------------------------------------------------------------
std::int8_t ElementsChamp::Comparer(Type a, Type b, std::intptr_t parametre, std::int32_t) {
  switch (parametre) {
    // A null field counts as an empty name, so it compares equal to an unnamed one.
    case 0: return ComparerNomsSansCasse(a ? a->Nom() : String(), b ? b->Nom() : String());
    case 1: return a == b ? 0 : ComparerAdresses(a, b);
    default: return 0;
  }
}

// A null source gives null before the parameter is looked at. Otherwise a blank object of the
// source's runtime class is created and filled by Assigner; the arrays do not own their fields, so
// the copy's release is up to whoever asked for it.
TCustomChamp* ElementsChamp::Copier(Type e, TObject* parametre) {
  if (!e) return nullptr;
  auto* p = dynamic_cast<TParametreAssignationChamp*>(parametre);
  // A null parameter ends here too, since its cast also yields null.
  if (!p) throw EInvalidCast("Transtypage incorrect");
  auto* copie = dynamic_cast<TCustomChamp*>(e->ClassType().CreerVierge());
  copie->Assigner(e, p);
  return copie;
}

String ElementsChamp::Tracer(Type e, bool detail, TCustomTraceur* traceur) {
  return e ? e->Tracer(detail, traceur) : String();
}

// ---------------------------------------------------------------------------
std::int8_t ElementsArticle::Comparer(Type a, Type b, std::intptr_t parametre, std::int32_t) {
  switch (parametre) {
    // Comparer is called only with two non-null records; a null against a record is settled by
    // address.
    case 0: return a == b ? 0 : (a && b ? a->Comparer(b) : ComparerAdresses(a, b));
    case 1:
      if (a == b) return 0;
      // Null counts as handle 0, and Initialiser numbers records from 1, so null sorts before
      // them.
      return (a ? a->Handle() : 0) < (b ? b->Handle() : 0) ? -1 : 1;
    default: return 0;
  }
}

String ElementsArticle::Tracer(Type e, bool detail, TCustomTraceur* traceur) {
  return e ? e->Tracer(detail, traceur) : String();
}

// ---------------------------------------------------------------------------
std::int8_t ElementsIndex::Comparer(Type a, Type b, std::intptr_t, std::int32_t) {
  return ComparerNomsSansCasse(a ? a->Nom() : String(), b ? b->Nom() : String());
}

// As for fields, null is copied as null and a parameter of the right class is compulsory; it
// supplies both bases and both tables to Assigner.
TIndex* ElementsIndex::Copier(Type e, TObject* parametre) {
  if (!e) return nullptr;
  auto* p = dynamic_cast<TParametreAssignationIndex*>(parametre);
  if (!p) throw EInvalidCast("Transtypage incorrect");
  auto* copie = new TIndex(TVierge{});
  copie->Assigner(e, p->BaseSource, p->BaseCible, p->TableSource, p->NouvelleTable);
  return copie;
}

// ---------------------------------------------------------------------------
std::int8_t ElementsBaseEtTable::Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t) {
  // The table takes no part, so two pairs with the same base and different tables compare equal.
  return ComparerAdresses(a.Base, b.Base);
}

String ElementsBaseEtTable::Tracer(const Type& e, bool, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("Element", Libelle);
  traceur->SetNiveau(traceur->Niveau() + 1);
  s += traceur->TracerValeur("Base", e.Base ? e.Base->TexteTrace() : String("NIL"));
  s += traceur->TracerValeur("Table", e.Table ? e.Table->ClassName() + " de " +
                                                    (e.Table->ClasseArticle() ? e.Table->ClasseArticle()->ClassName()
                                                                              : String())
                                              : String("NIL"));
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("Element");
  return s;
}

// ---------------------------------------------------------------------------
TypeNomTypeEtClasseChamp ElementsNomTypeEtClasseChamp::Vide() { return {String(), &TCustomChamp::Classe()}; }

// The name alone identifies an entry: "Date" and "DATE" are equal even with different classes.
std::int8_t ElementsNomTypeEtClasseChamp::Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t) {
  return ComparerNomsSansCasse(a.Nom, b.Nom);
}

String ElementsNomTypeEtClasseChamp::Tracer(const Type& e, bool, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("Element", Libelle);
  traceur->SetNiveau(traceur->Niveau() + 1);
  s += traceur->TracerValeur("Nom", e.Nom);
  s += traceur->TracerValeur("Classe", e.Classe ? e.Classe->ClassName() : String());
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("Element");
  return s;
}

// The name goes first, then the class name, empty for a null class.
void ElementsNomTypeEtClasseChamp::Ecrire(const Type& e, IFormatter& f, const TClass*) {
  f.EcrireString(e.Nom);
  f.EcrireString(e.Classe ? e.Classe->ClassName() : String());
}

TypeNomTypeEtClasseChamp ElementsNomTypeEtClasseChamp::Lire(IFormatter& f, const TClass*) {
  Type e;
  String nomClasse;
  f.LireString(e.Nom);
  f.LireString(nomClasse);
  e.Classe = TGestionnaireNomsDeClasse::TrouverClasse(nomClasse);
  return e;
}

// ---------------------------------------------------------------------------
TypeItemInfoAcces ElementsItemInfoAcces::Vide() { return {&TArticle::Classe(), kMaxInt, nullptr}; }

std::int8_t ElementsItemInfoAcces::Comparer(const Type& a, const Type& b, std::intptr_t, std::int32_t) {
  if (std::int8_t r = ComparerNomsSansCasse(a.ClasseArticle ? a.ClasseArticle->ClassName() : String(),
                                            b.ClasseArticle ? b.ClasseArticle->ClassName() : String()))
    return r;
  // Filtre is left out, so steps that differ only by their filter are equal. An unset field
  // number, kMaxInt, sorts after the ordinary positions.
  return ComparerNonSignes(std::uint32_t(a.NumeroChamp), std::uint32_t(b.NumeroChamp));
}

String ElementsItemInfoAcces::Tracer(const Type& e, bool, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  String s = traceur->TracerDebut("Element", Libelle);
  traceur->SetNiveau(traceur->Niveau() + 1);
  s += traceur->TracerValeur("ClasseArticle", e.ClasseArticle ? e.ClasseArticle->ClassName() : String());
  s += traceur->TracerValeur("NumeroChamp", IntToStr(e.NumeroChamp));
  traceur->SetNiveau(traceur->Niveau() - 1);
  s += traceur->TracerFin("Element");
  return s;
}

// The filter is not written, and a step read back has a null Filtre.
void ElementsItemInfoAcces::Ecrire(const Type& e, IFormatter& f, const TClass*) {
  f.EcrireString(e.ClasseArticle ? e.ClasseArticle->ClassName() : String());
  f.EcrireInteger(e.NumeroChamp);
}

TypeItemInfoAcces ElementsItemInfoAcces::Lire(IFormatter& f, const TClass*) {
  Type e;
  String nom;
  f.LireString(nom);
  e.ClasseArticle = TGestionnaireNomsDeClasse::TrouverClasse(nom);
  f.LireInteger(e.NumeroChamp);
  return e;
}

// ---------------------------------------------------------------------------
VR_CLASSE_IMPL(TParametreEnsemble)

TypeDomaineHebdomadaire ElementsDomaine::Copier(const Type& e, TObject* parametre) {
  if (!parametre) return e;
  auto* p = dynamic_cast<TParametreEnsemble*>(parametre);
  if (!p) throw EInvalidCast("Transtypage incorrect");
  // Removing from e what lies outside the set leaves their intersection. With e = {1, 2, 3} and
  // the set {2, 3, 4}, the inner difference is {1} and the outer one {2, 3}.
  return e.Moins(e.Moins(p->GetValeur()));
}

String ElementsDomaine::Tracer(const Type& e, bool, TCustomTraceur* traceur) {
  if (!traceur) traceur = TraceurParDefaut();
  return traceur->Tracer(TMethodesDomaine::DomaineEnChaine(e));
}

// The count comes first, then the weeks in ascending order: {3, 10} is written as 2, 3, 10.
void ElementsDomaine::Ecrire(const Type& e, IFormatter& f, const TClass*) {
  f.EcrireInteger(TMethodesDomaine::NombreSemaines(e));
  for (int s = 1; s <= 55; ++s)
    if (e.Contient(s)) f.EcrireInteger(s);
}

TypeDomaineHebdomadaire ElementsDomaine::Lire(IFormatter& f, const TClass*) {
  Type e = Vide();
  std::int32_t n = 0;
  f.LireInteger(n);
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t s = -1;
    // A read that returns 0 ends the loop and keeps the weeks gathered so far.
    if (f.LireInteger(s) == 0) break;
    // A value out of range is dropped but still uses up one of the n announced.
    if (s >= 0 && s <= 55) e.Inclure(s);
  }
  return e;
}

void InitialiserArrayOfDomaine() {
  EnregistrerClasse(TArrayOfDomaine::Classe());
  EnregistrerClasse(TPagedArrayOfTypeDomaine::Classe());
  EnregistrerClasse(TFixedArrayOfTypeDomaine::Classe());
  EnregistrerClasse(TParametreEnsemble::Classe());
}
