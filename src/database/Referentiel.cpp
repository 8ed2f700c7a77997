/*
 * Keeps one tree of record classes for the process, shaped like the class hierarchy under
 * TArticle, and notes at each node the tables that hold records of that class. NoeudOuCreer adds
 * nodes, while Chercher looks them up without creating. A node's pairs are sorted by base: a pair
 * with a table is that base's table for the class, and a pair without one marks an ancestor of a
 * node that has one. Searches, copies, XML output and checks all walk this tree and rely on those
 * marks.
 */
#include "database/Referentiel.h"

#include <algorithm>

#include "database/Article.h"
#include "database/Base.h"
#include "database/ChampReference.h"
#include "database/InfosAcces.h"
#include "database/Table.h"
#include "database/TraiterArticle.h"

VR_CLASSE_IMPL(TNoeudReferentiel)
VR_CLASSE_IMPL(TReferentiel)
VR_CLASSE_IMPL(TReferentielManager)

namespace {
// The referential's structure checks, run by the verification service only
// after the tree changed.
class TVerifierReferentiel : public TCustomVerifiable {
 public:
  TVerifierReferentiel() : TCustomVerifiable(false) { VerificationActive = false; }
  TErreur* Verifier(TOptionsVerification* options) override {
    if (!VerificationActive || !options) return nullptr;
    TResultat* resultat = TReferentiel::Verifier();
    TErreur::AjouterDans(TCustomVerifiable::Verifier(options), resultat, "TVerifierReferentiel.Verifier");
    // Switched off once run, so an unchanged tree is not checked again until VerificationAFaire
    // switches it back on.
    SetVerificationActive(false);
    return static_cast<TErreur*>(resultat);
  }
};

std::unique_ptr<TNoeudReferentiel> racine;
// The verification service is given the address of this object, so Finaliser withdraws it there
// before freeing it.
std::unique_ptr<TVerifierReferentiel> verifieur;
// The classes whose NoeudOuCreer call is still running; it stops the recursion when columns lead
// back to one of them.
std::vector<const TClass*> enEnregistrement;
bool finaliseurEnregistre = false;
// The number of each base the referential has held a table of, given in
// the order the bases came, never given twice in the process.
std::vector<std::pair<const TBase*, std::uint32_t>> numerosBases;
// Starts at 1 because NumeroBase answers 0 for a base it does not know.
std::uint32_t numeroBaseSuivant = 1;

// Addresses are compared as integers, since C++ gives no dependable order to pointers into
// unrelated objects with the plain operator. The order serves the binary searches alone and may
// differ from one run to the next.
bool AvantBase(const TypeBaseEtTable& p, TBase* base) {
  return reinterpret_cast<std::uintptr_t>(p.Base) < reinterpret_cast<std::uintptr_t>(base);
}

// Inserts at the sorted place that PaireDe relies on. It does not look for a pair of the same
// base, so the caller must know there is none.
void AjouterPaire(std::vector<TypeBaseEtTable>& paires, const TypeBaseEtTable& paire) {
  paires.insert(std::lower_bound(paires.begin(), paires.end(), paire.Base, AvantBase), paire);
}

// Pre-order over the subtree.
template <class F>
void PourChaqueNoeud(TNoeudReferentiel* n, const F& f) {
  f(n);
  for (const auto& fils : n->Fils()) PourChaqueNoeud(fils.get(), f);
}

// Looks strictly below the node: a table held by the node itself does not count.
bool ContientTableDeBase(TNoeudReferentiel* n, TBase* base) {
  for (const auto& fils : n->Fils()) {
    const TypeBaseEtTable* p = fils->PaireDe(base);
    if (p && p->Table) return true;
    if (ContientTableDeBase(fils.get(), base)) return true;
  }
  return false;
}

// Climbs by recursion to TArticle, then comes down one level per return. For a class C derived
// from B, itself derived from TArticle, it finds the root, then B among its children, then C among
// those of B. One unregistered ancestor makes the answer null.
TNoeudReferentiel* Chercher(const TClass& classe) {
  if (!racine) return nullptr;
  if (&classe == &TArticle::Classe()) return racine.get();
  if (!classe.ClassParent() || !classe.InheritsFrom(TArticle::Classe())) return nullptr;
  TNoeudReferentiel* pere = Chercher(*classe.ClassParent());
  if (!pere) return nullptr;
  for (const auto& f : pere->Fils())
    if (f->ClasseArticle() == &classe) return f.get();
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
TNoeudReferentiel::TNoeudReferentiel(const TClass& classe, TNoeudReferentiel* parent)
    : classe_(&classe), pere_(parent) {}

TNoeudReferentiel::~TNoeudReferentiel() {
  fils_.clear();
  // The node owns these columns. The lists made by TReferentiel::ChampsPublies hold the same
  // pointers, so they must not be used once the node is gone.
  for (TChampPublie* c : champsPropres_) delete c;
}

const TypeBaseEtTable* TNoeudReferentiel::PaireDe(TBase* base) const {
  // The search gives the first pair not before the base, which may belong to another base or be
  // the end, hence the test that follows.
  auto it = std::lower_bound(paires_.begin(), paires_.end(), base, AvantBase);
  return (it != paires_.end() && it->Base == base) ? &*it : nullptr;
}

// Sets each child's number to its position among its siblings and its depth to one more than its
// parent's, through the whole subtree. Adresse and ComparerOrdre read these numbers, so it must
// run after a child is added.
void TNoeudReferentiel::Renumeroter() {
  for (std::size_t i = 0; i < fils_.size(); ++i) {
    fils_[i]->numero_ = std::int32_t(i);
    fils_[i]->profondeur_ = profondeur_ + 1;
    fils_[i]->Renumeroter();
  }
}

String TNoeudReferentiel::Adresse() const {
  // A node numbered 2 under a child of the root numbered 0 gives the root's own number followed by
  // .0.2.
  return pere_ ? pere_->Adresse() + "." + IntToStr(numero_) : IntToStr(numero_);
}

String TNoeudReferentiel::TexteTrace() const {
  return Format("Classe = %s; Adresse = %s; Nombre champs = %d; Nombre tables = %d",
                {classe_->ClassName(), Adresse(), std::int64_t(champsPropres_.size()), std::int64_t(paires_.size())});
}

// ---------------------------------------------------------------------------
TNoeudReferentiel* TReferentiel::Racine() {
  if (!racine) {
    racine = std::make_unique<TNoeudReferentiel>(TArticle::Classe(), nullptr);
    std::unique_ptr<TListeChampsPublies> propres(TListeChampsPublies::DeLaClasse(TArticle::Classe(), true));
    // The root has no parent node to inherit from, so it takes the columns of TArticle from
    // position 0.
    racine->champsPropres_ = propres->Extraire(0);
    verifieur = std::make_unique<TVerifierReferentiel>();
    TSingletonVerifiables::GetServiceInterfaces()->Ajouter(static_cast<IVerifiable*>(verifieur.get()));
    // Finaliser leaves this flag set, so a tree made again later does not register the manager
    // class twice.
    if (!finaliseurEnregistre) {
      TClasseFinalisable::Enregistrer<TReferentielManager>();
      finaliseurEnregistre = true;
    }
  }
  return racine.get();
}

bool TReferentiel::Existe() { return racine != nullptr; }

IVerifiable* TReferentiel::Verifiable() { return verifieur.get(); }

void TReferentiel::VerificationAFaire() {
  if (verifieur) verifieur->SetVerificationActive(true);
}

void TReferentiel::Finaliser() {
  // The verifier leaves the service before it is destroyed, and a service that no longer exists is
  // not asked for.
  if (verifieur && TSingletonVerifiables::Existe())
    TSingletonVerifiables::GetServiceInterfaces()->Retirer(static_cast<IVerifiable*>(verifieur.get()));
  verifieur.reset();
  racine.reset();
  enEnregistrement.clear();
}

TNoeudReferentiel* TReferentiel::Noeud(const TClass& classe) { return Chercher(classe); }

std::uint32_t TReferentiel::NumeroBase(const TBase* base) {
  for (const auto& [b, numero] : numerosBases)
    if (b == base) return numero;
  return 0;
}

void TReferentiel::OublierBase(const TBase* base) {
  // With the entry gone, another base made later at the same address gets a fresh number instead
  // of inheriting the old one.
  std::erase_if(numerosBases, [base](const auto& p) { return p.first == base; });
}

namespace {
// Registers the classes that the reference columns declare, then the parent, and at last the class
// itself. The answer is null for a class outside TArticle's hierarchy and for one that cannot be
// placed yet.
TNoeudReferentiel* NoeudOuCreer(const TClass& classe) {
  TReferentiel::Racine();
  if (TNoeudReferentiel* n = Chercher(classe)) return n;
  if (!classe.ClassParent() || !classe.InheritsFrom(TArticle::Classe())) return nullptr;
  // A class met again while its registration is under way (columns that
  // lead back to it) is made by the call already under way.
  if (std::find(enEnregistrement.begin(), enEnregistrement.end(), &classe) != enEnregistrement.end()) return nullptr;
  enEnregistrement.push_back(&classe);
  std::unique_ptr<TListeChampsPublies> colonnes(TArticle::Prototype(classe).ChampsPublies());
  // Classes referred to are registered first so that they come before this class among siblings.
  // Verifier reports a table whose class stands ahead of a class it refers to.
  for (std::int32_t i = 0; i < colonnes->Count(); ++i) {
    const TChampPublie* c = colonnes->Items(i);
    if (c->EstReferenceArticle())
      NoeudOuCreer(*c->ClasseDeclaree);
  }
  TNoeudReferentiel* pere = NoeudOuCreer(*classe.ClassParent());
  std::unique_ptr<TListeChampsPublies> colonnesPere(TReferentiel::ChampsPublies(*classe.ClassParent()));
  TNoeudReferentiel* noeud = Chercher(classe);
  // The parent is missing when its own registration is still under way, for instance when one of
  // its columns refers to this class. No node is made then, and a later call can make it.
  if (!noeud && pere) {
    auto nouveau = std::make_unique<TNoeudReferentiel>(classe, pere);
    noeud = nouveau.get();
    pere->fils_.push_back(std::move(nouveau));
    pere->Renumeroter();
    TReferentiel::VerificationAFaire();
    // Inherited columns come first in the list, so the parent's count is where the class's own
    // begin: with 5 columns, 3 of them inherited, the node takes positions 3 and 4.
    noeud->champsPropres_ = colonnes->Extraire(colonnesPere->Count());
  }
  enEnregistrement.erase(std::find(enEnregistrement.begin(), enEnregistrement.end(), &classe));
  return noeud;
}
}  // namespace

bool TReferentiel::EnregistrerClasse(const TClass& classe) { return NoeudOuCreer(classe) != nullptr; }

// Gathers the columns from the root down to the class, so inherited ones keep the same positions
// in descendants. The caller frees the list but not the columns, which stay with their nodes. An
// unregistered class gives an empty list.
TListeChampsPublies* TReferentiel::ChampsPublies(const TClass& classe) {
  auto* liste = new TListeChampsPublies(false);
  std::vector<TNoeudReferentiel*> lignee;
  for (TNoeudReferentiel* n = Chercher(classe); n; n = n->Pere()) lignee.insert(lignee.begin(), n);
  for (TNoeudReferentiel* n : lignee)
    for (TChampPublie* c : n->ChampsPropres()) liste->Add(c);
  return liste;
}

TInfosAcces* TReferentiel::InfosAcces(const TClass& classe, std::int32_t position) {
  if (position < 0) return nullptr;
  std::vector<TNoeudReferentiel*> lignee;
  for (TNoeudReferentiel* n = Chercher(classe); n; n = n->Pere()) lignee.insert(lignee.begin(), n);
  for (TNoeudReferentiel* n : lignee) {
    const auto nombre = std::int32_t(n->ChampsPropres().size());
    if (position < nombre) return n->ChampsPropres()[std::size_t(position)]->InfosAcces;
    // Turns the position into one relative to the next node down. With 2 columns at the root and 3
    // in the class below, position 3 becomes 1 in that class.
    position -= nombre;
  }
  return nullptr;
}

bool TReferentiel::AjouterTable(TCustomTable* table) {
  TNoeudReferentiel* noeud = NoeudOuCreer(*table->ClasseArticle());
  if (!noeud) return false;
  TBase* base = table->Base();
  // A mark without a table refuses the new table as well: a class cannot take a table in a base
  // where a descendant class already has one. Tables without a base share the null key, so a class
  // holds one of them at most.
  if (noeud->PaireDe(base)) return false;
  AjouterPaire(noeud->paires_, {base, table});
  if (base) {
    if (NumeroBase(base) == 0) numerosBases.emplace_back(base, numeroBaseSuivant++);
    base->NoterChangementTables();
    if (&base->ClassType() != &TBase::Classe()) {
      // Classes derived from TBase are noted once per node, however many bases of that class come.
      auto& classes = noeud->classesBases_;
      if (std::find(classes.begin(), classes.end(), &base->ClassType()) == classes.end())
        classes.push_back(&base->ClassType());
    }
    // Marks the ancestors so that walks for this base can find their way down. An ancestor that
    // already has a pair has marked ancestors too, so the climb stops there.
    for (TNoeudReferentiel* p = noeud->Pere(); p && !p->PaireDe(base); p = p->Pere())
      AjouterPaire(p->paires_, {base, nullptr});
  }
  return true;
}

bool TReferentiel::RetirerTable(TCustomTable* table) {
  if (!racine) return false;
  // Looks the class up without creating it, so that removing a table cannot add nodes.
  TNoeudReferentiel* noeud = Chercher(*table->ClasseArticle());
  if (!noeud) return false;
  TBase* base = table->Base();
  auto it = std::lower_bound(noeud->paires_.begin(), noeud->paires_.end(), base, AvantBase);
  if (it == noeud->paires_.end() || it->Base != base || it->Table != table) return false;
  noeud->paires_.erase(it);
  if (base) {
    base->NoterChangementTables();
    // Takes back the marks that no longer lead to a table. The first ancestor with another table
    // of the base below it ends the climb, since those above it still need their marks.
    for (TNoeudReferentiel* p = noeud->Pere(); p; p = p->Pere()) {
      auto m = std::lower_bound(p->paires_.begin(), p->paires_.end(), base, AvantBase);
      if (m == p->paires_.end() || m->Base != base || m->Table) break;
      if (ContientTableDeBase(p, base)) break;
      p->paires_.erase(m);
    }
  }
  return true;
}

void TReferentiel::AjouterReference(TChampReference* champ, const TClass& cible) {
  TNoeudReferentiel* noeud = NoeudOuCreer(cible);
  if (!noeud) return;
  auto& l = noeud->referencants_;
  // A column is entered once, since a second entry would make Referencants search it twice.
  if (std::find(l.begin(), l.end(), champ) == l.end()) l.push_back(champ);
}

void TReferentiel::RetirerReference(TChampReference* champ, const TClass& cible) {
  TNoeudReferentiel* noeud = Chercher(cible);
  if (!noeud) return;
  auto& l = noeud->referencants_;
  l.erase(std::remove(l.begin(), l.end(), champ), l.end());
}

// The caller owns the list, which is empty rather than null when nothing refers to the row.
TListeArticles* TReferentiel::Referencants(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre,
                                           bool doublons, TBase* base) {
  auto* liste = new TListeArticles(true, 32, true);
  liste->SetAvecDoublons(doublons);
  if (!reference.Table || !reference.Table->ClasseArticle()) return liste;
  // A column that refers to an ancestor class may point to a record of a descendant, so the climb
  // asks the columns noted at each node up to the root.
  for (TNoeudReferentiel* n = Chercher(*reference.Table->ClasseArticle()); n; n = n->Pere()) {
    // A copy of the list: a filter may make transient tables on the way.
    const std::vector<TChampReference*> champs = n->ChampsReferencants();
    for (TChampReference* champ : champs) {
      TCustomTable* t = champ->Table();
      if (!t) continue;
      // Working copies never count as referencing rows.
      if (filtre && filtre->IgnorerTransitoires && t->EstTransitoire()) continue;
      // A null base puts no limit on the search.
      if (base && t->Base() != base) continue;
      TListeArticles* trouves = champ->Referencants(reference, filtre);
      for (std::int32_t i = 0; i < trouves->NombreElements(); ++i) liste->Ajouter(trouves->GetElement(i));
      delete trouves;
    }
  }
  return liste;
}

TListeArticles* TReferentiel::ReferencantsArticle(TArticle* article, TCustomFiltreArticle* filtre, bool doublons,
                                                  TBase* base) {
  return Referencants(article->Reference(), filtre, doublons, base);
}

namespace {
// Visits the first table met on each branch and does not look below it, since the tree allows no
// second table of the same base there. A visitor that returns true ends the whole walk, and that
// true goes back to the caller.
bool Parcourir(TNoeudReferentiel* n, const TReferentiel::Visiteur& visiteur, TBase* base) {
  const TypeBaseEtTable* p = n->PaireDe(base);
  if (p && p->Table) return visiteur(p->Table);
  for (const auto& f : n->Fils())
    if (Parcourir(f.get(), visiteur, base)) return true;
  return false;
}
}  // namespace

bool TReferentiel::Parcourir(const Visiteur& visiteur, TBase* base) {
  if (!racine) return false;
  // The leading colons reach the free function above; without them the name would mean this
  // member.
  return ::Parcourir(racine.get(), visiteur, base);
}

std::vector<TCustomTable*> TReferentiel::Tables(const TClass& classe, TBase* base) {
  std::vector<TCustomTable*> tables;
  // The class itself and its descendants are covered, parents before children. A null base selects
  // the tables that belong to no base.
  if (TNoeudReferentiel* n = Chercher(classe))
    PourChaqueNoeud(n, [&](TNoeudReferentiel* x) {
      const TypeBaseEtTable* p = x->PaireDe(base);
      if (p && p->Table) tables.push_back(p->Table);
    });
  return tables;
}

std::int32_t TReferentiel::NombreTables(TBase* base) {
  return racine ? std::int32_t(Tables(TArticle::Classe(), base).size()) : 0;
}

// The tables are listed again after each round until none is left. The loop can end only if a
// deleted table leaves the tree, so that Tables stops returning it.
bool TReferentiel::SupprimerTables(TBase* base) {
  // Every table of the base, those of descendant classes included.
  for (std::vector<TCustomTable*> tables; !(tables = Tables(TArticle::Classe(), base)).empty();)
    for (TCustomTable* t : tables) delete t;
  return true;
}

void TReferentiel::CopierBase(TBase* source, TBase* cible) {
  // The target is emptied first, because the copies are entered below without a search for an
  // existing pair.
  SupprimerTables(cible);
  if (!racine) return;
  struct Copie {
    TBase* source;
    TBase* cible;
    void operator()(TNoeudReferentiel* n) const {
      const TypeBaseEtTable* p = n->PaireDe(source);
      // No pair means that neither this node nor its descendants hold a table of the source, so
      // the branch is skipped.
      if (!p) return;
      if (p->Table) {
        auto* t = dynamic_cast<TCustomTable*>(p->Table->ClassType().CreerVierge());
        if (!t) return;
        t->Assigner(p->Table, source, cible);
        t->MarquerDansReferentiel();
        AjouterPaire(n->paires_, {cible, t});
        // The pair is entered directly and not through AjouterTable, so the table change and the
        // class of the base are noted here.
        if (cible) cible->NoterChangementTables();
        if (cible && &cible->ClassType() != &TBase::Classe()) {
          auto& classes = n->classesBases_;
          if (std::find(classes.begin(), classes.end(), &cible->ClassType()) == classes.end())
            classes.push_back(&cible->ClassType());
        }
        // Nothing below a node with a table can belong to the same base.
        return;
      }
      for (const auto& f : n->Fils()) (*this)(f.get());
      // The mark follows the children, and the test keeps the target from having two pairs at one
      // node.
      if (!n->PaireDe(cible)) AjouterPaire(n->paires_, {cible, nullptr});
    }
  };
  Copie{source, cible}(racine.get());
}

namespace {
void EcrireNoeud(TNoeudReferentiel* n, TNoeudXml parent, TBase* base) {
  // Given a base, a branch without its pair is left out whole; without one, the full tree is
  // written.
  if (base && !n->PaireDe(base)) return;
  TNoeudXml e = parent.AjouterEnfant("noeud");
  e.DefinirAttribut("classe", n->ClasseArticle()->ClassName());
  for (TChampPublie* c : n->ChampsPropres()) {
    TNoeudXml ch = e.AjouterEnfant("champ");
    ch.DefinirAttribut("nom", c->Libelle);
    ch.DefinirAttribut("type", UpperCaseAscii(c->NomDuType));
  }
  for (const auto& f : n->Fils()) EcrireNoeud(f.get(), e, base);
}
}  // namespace

void TReferentiel::EcrireXML(TNoeudXml parent, std::uint8_t parties, TBase* base) {
  // The parts are bits that combine: 1 for the tree, 2 for the schema, 4 for the data. A value of
  // 5 writes the tree and the data.
  if (parties & 1) {
    TNoeudXml r = parent.AjouterEnfant("referentiel");
    if (racine) EcrireNoeud(racine.get(), r, base);
  }
  if (!(parties & 6)) return;
  // Vectors searched one by one keep the order in which the walk meets the bases and tables, and
  // the output follows that order.
  std::vector<TBase*> bases;
  std::vector<const TClass*> classesBases;
  std::vector<TCustomTable*> tablesSansBase;
  std::vector<const TClass*> classesTables;
  if (racine)
    PourChaqueNoeud(racine.get(), [&](TNoeudReferentiel* n) {
      for (const TypeBaseEtTable& p : n->Paires()) {
        // Transitory tables are passed over, so a base that holds nothing else does not appear in
        // the schema or the data.
        if (!p.Table || p.Table->EstTransitoire()) continue;
        if (base && p.Base != base) continue;
        if (p.Base) {
          if (std::find(bases.begin(), bases.end(), p.Base) == bases.end()) {
            bases.push_back(p.Base);
            if (std::find(classesBases.begin(), classesBases.end(), &p.Base->ClassType()) == classesBases.end())
              classesBases.push_back(&p.Base->ClassType());
          }
        } else {
          tablesSansBase.push_back(p.Table);
          if (std::find(classesTables.begin(), classesTables.end(), p.Table->ClasseArticle()) == classesTables.end())
            classesTables.push_back(p.Table->ClasseArticle());
        }
      }
    });
  if (parties & 2) {
    TNoeudXml s = parent.AjouterEnfant("schema");
    // The schema describes a class once, so the first table found for it is enough.
    for (const TClass* c : classesTables)
      for (TCustomTable* t : tablesSansBase)
        if (t->ClasseArticle() == c) {
          TNoeudXml n;
          t->EcrireXML(s, 1, n);
          break;
        }
    // Likewise, one base stands for all those of its class.
    for (const TClass* c : classesBases)
      for (TBase* b : bases)
        if (&b->ClassType() == c) {
          TNoeudXml n;
          b->EcrireXML(s, 1, n);
          break;
        }
  }
  if (parties & 4) {
    TNoeudXml d = parent.AjouterEnfant("data");
    for (TCustomTable* t : tablesSansBase) {
      TNoeudXml n;
      t->EcrireXML(d, 2, n);
    }
    for (TBase* b : bases) {
      TNoeudXml n;
      b->EcrireXML(d, 2, n);
    }
  }
}

// ---------------------------------------------------------------------------
std::int32_t TReferentiel::ComparerOrdre(const TNoeudReferentiel* a, const TNoeudReferentiel* b) {
  std::vector<const TNoeudReferentiel*> la, lb;
  for (const TNoeudReferentiel* n = a; n; n = n->Pere()) la.insert(la.begin(), n);
  for (const TNoeudReferentiel* n = b; n; n = n->Pere()) lb.insert(lb.begin(), n);
  // Both lineages begin at the root, so comparison starts one level below. Lineages numbered 2, 0
  // and 1, 5 differ at the first level and give 2 - 1, so a comes after b. A node compared with
  // itself or with an ancestor gives 0.
  for (std::size_t i = 1; i < la.size() && i < lb.size(); ++i)
    if (la[i] != lb[i]) return la[i]->Numero() - lb[i]->Numero();
  return 0;
}

namespace {

bool Herite(const TClass* classe, const TClass* ancetre) { return classe && ancetre && classe->InheritsFrom(*ancetre); }

// The columns' paths of a node: each step names the column at a position
// among all the columns of its class. A step before the last goes through a
// reference column that the previous column leads to; the last reads a
// column of the derived column's kind, or feeds an array or a list of
// records. The text of the first wrong step, or nothing.
String ErreurDeChemins(TNoeudReferentiel* noeud) {
  std::unique_ptr<TListeChampsPublies> colonnes(TReferentiel::ChampsPublies(*noeud->ClasseArticle()));
  for (std::int32_t i = 0; i < colonnes->Count(); ++i) {
    const TChampPublie* propre = colonnes->Items(i);
    const TInfosAcces* chemin = propre->InfosAcces;
    if (!chemin) continue;
    // The first step is judged against the derived column itself, and each later one against the
    // column of the step before.
    const TChampPublie* precedente = propre;
    const std::int32_t nombre = chemin->NombreElements();
    for (std::int32_t k = 0; k < nombre; ++k) {
      const TypeItemInfoAcces etape = chemin->GetElement(k);
      const TChampPublie* colonne = nullptr;
      std::unique_ptr<TListeChampsPublies> colonnesEtape;
      if (etape.ClasseArticle) {
        colonnesEtape.reset(TReferentiel::ChampsPublies(*etape.ClasseArticle));
        if (etape.NumeroChamp >= 0 && etape.NumeroChamp < colonnesEtape->Count())
          colonne = colonnesEtape->Items(etape.NumeroChamp);
      }
      bool bonne = colonne != nullptr;
      if (bonne && k + 1 < nombre) {
        // A reference column can join the previous one in three ways: it belongs to the same class
        // or an ancestor, it refers to that class, which is the reverse lookup, or it belongs to
        // the class that the previous column refers to.
        bonne = colonne->EstReferenceArticle() &&
                (Herite(precedente->ClasseProprietaire, colonne->ClasseProprietaire) ||
                 Herite(precedente->ClasseProprietaire, colonne->ClasseDeclaree) ||
                 Herite(precedente->ClasseDeclaree, colonne->ClasseProprietaire));
      } else if (bonne) {
        const bool objet = colonne->EstDeGenre(TTypeKind::tkClass);
        const bool versTableau =
            propre->EstDeGenre(TTypeKind::tkClass) && Herite(propre->ClasseDeclaree, &TCustomArray::Classe());
        const bool versListe =
            propre->EstDeGenre(TTypeKind::tkClass) && Herite(propre->ClasseDeclaree, &TListeArticles::Classe());
        bonne = (!objet && colonne->Genre == propre->Genre) || (!objet && versTableau) ||
                (colonne->EstReferenceArticle() && versListe);
      }
      if (!bonne)
        return Format("L'élément (%s, %s) du chemin est incorrect"_cp,
                      {etape.ClasseArticle ? etape.ClasseArticle->ClassName() : String(), IntToStr(etape.NumeroChamp)});
      precedente = colonne;
    }
  }
  return String();
}

}  // namespace

TErreur* TReferentiel::Verifier() {
  if (!racine) return nullptr;
  TErreur* premiere = nullptr;
  // The walk stops after a node whose paths are wrong.
  bool arret = false;
  auto signaler = [&](const String& texte) {
    auto* e = new TErreur(texte);
    // The first error becomes the parent of those found later, so one object carries them all.
    if (!premiere)
      premiere = e;
    else
      premiere->AjouterFils(e);
  };
  PourChaqueNoeud(racine.get(), [&](TNoeudReferentiel* n) {
    // PourChaqueNoeud cannot be interrupted, so the nodes that remain are still visited and left
    // at once.
    if (arret) return;
    TNoeudReferentiel* pere = n->Pere();
    if (pere && n->ClasseArticle()->ClassParent() != pere->ClasseArticle())
      signaler(Format("La classe du noeud parent (%s) n'est pas un ancêtre de la classe du noeud (%s)"_cp,
                      {pere->ClasseArticle()->ClassName(),
                       n->ClasseArticle()->ClassParent() ? n->ClasseArticle()->ClassParent()->ClassName()
                                                         : String()}));
    for (const TypeBaseEtTable& p : n->Paires()) {
      // Checks the marks that AjouterTable sets on ancestors; without them a walk limited to one
      // base would miss the tables below.
      if (p.Base && pere && !pere->PaireDe(p.Base))
        signaler(Format("Le père du noeud devrait avoir la même base : %s"_cp, {n->TexteTrace()}));
      if (p.Base && p.Table)
        for (const auto& f : n->Fils())
          if (f->PaireDe(p.Base)) {
            signaler(Format("Un fils du noeud ne doit pas avoir la même base : %s"_cp, {n->TexteTrace()}));
            break;
          }
      if (!p.Base && !p.Table) signaler(Format("Table et Base à NIL pour le noeud : %s"_cp, {n->TexteTrace()}));
      if (!p.Table) continue;
      for (std::int32_t i = 0; i < p.Table->NombreChamps(); ++i) {
        auto* c = dynamic_cast<TChampReference*>(p.Table->Champ(i));
        if (!c || !c->ClasseReferencee()) continue;
        TNoeudReferentiel* cible = Chercher(*c->ClasseReferencee());
        // A negative result puts this node ahead of the class it refers to. A class that refers to
        // itself or to an ancestor gives 0 and passes, and one error per table is enough.
        if (cible && ComparerOrdre(n, cible) < 0) {
          signaler(Format("Erreur d'ordonnancement des tables dans le référentiel : %s --> %s"_cp,
                          {n->ClasseArticle()->ClassName(), c->ClasseReferencee()->ClassName()}));
          break;
        }
      }
    }
    const String chemins = ErreurDeChemins(n);
    if (!chemins.empty()) {
      signaler(chemins);
      arret = true;
    }
  });
  TResultat* r = nullptr;
  TErreur::AjouterDans(premiere, r, "TVerifierReferentiel.Verifier");
  return static_cast<TErreur*>(r);
}
