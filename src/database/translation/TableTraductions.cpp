/*
 * Keeps translated texts in an in-memory table with two indexes, one on the key and one on the
 * pair of resource number and module. A search writes the wanted values into a working record lent
 * by the caller, then attaches that record to the entry where the search stopped, so the same
 * object carries the question and the answer. The columns must be declared before a table or a
 * working record is made, which both creation paths see to themselves.
 */
#include "database/translation/TableTraductions.h"

#include <mutex>

#include "database/Champs.h"
#include "database/TableDeTransitoires.h"

VR_CLASSE_IMPL(TTraduction)
VR_CLASSE_IMPL(TTableTraductions)

void TTableTraductions::EnregistrerChamps() {
  static std::once_flag fait;
  // Both the constructor and CreerTravail come through here, possibly from several threads; the
  // declarations run once and the other callers wait until they are done.
  std::call_once(fait, [] {
    EnregistrerClasseChamp(TChampString::Classe());
    EnregistrerClasseChamp(TChampInteger::Classe());
    EnregistrerClasseChamp(TChampCardinal::Classe());
    EnregistrerClasseChamp(TChampObject::Classe());
    const TClass& c = TTraduction::Classe();
    if (!c.ProprietesPropres().empty()) return;
    // The order of these declarations gives the column numbers 0 to 4 held in TTraduction's
    // constants; a column inserted in the middle would shift the later ones.
    DeclarerColonne(c, "Cle", "string", TTypeKind::tkLString);
    DeclarerColonne(c, "IdRessource", "Integer", TTypeKind::tkInteger);
    DeclarerColonne(c, "Module", "Cardinal", TTypeKind::tkInteger);
    DeclarerColonne(c, "ChaineUnicode", "TChaineUnicode", TTypeKind::tkClass);
    DeclarerColonne(c, "NoeudTexteSgml", "TNoeudTexteSgml", TTypeKind::tkClass);
  });
}

// The comma expression declares the columns before the base constructor receives the class.
TTableTraductions::TTableTraductions() : TTable((EnregistrerChamps(), TTraduction::Classe()), nullptr, true, 1024) {
  indexParCle_ = AjouterIndex("IDX_TraductionParCle", {TTraduction::cCle, 0, 0}, ruiSansRegle);
  indexParIdRessource_ = AjouterIndex("IDX_TraductionParIdRessource",
                                      {TTraduction::cIdRessource, 0, 0, TTraduction::cModule, 0, 0},
                                      ruiCleUniqueSiNonNulle);
}

TTableTraductions::~TTableTraductions() {
  for (std::int32_t colonne : {TTraduction::cChaineUnicode, TTraduction::cNoeudTexteSgml}) {
    auto* champ = static_cast<TChampObject*>(Champ(colonne));
    if (!champ) continue;
    for (std::int32_t l = 0, n = champ->Colonne()->NombreTotalElements(); l < n; ++l) {
      if (!ArticleExiste(l)) continue;
      TObject* objet = champ->Valeur(l);
      // The column is cleared before the object is deleted, so that the record never points to
      // freed memory.
      champ->SetValeur(l, nullptr);
      delete objet;
    }
  }
}

TTraduction* TTableTraductions::CreerTravail() {
  EnregistrerChamps();
  return static_cast<TTraduction*>(TArticle::CreerTransitoire(TTraduction::Classe(), nullptr, kMaxInt));
}

void TTableTraductions::RendreTravail(TTraduction* travail) {
  if (travail) travail->RendreTransitoire();
}

// Result 2 means that there is no entry to stop on, and the record then stays detached with the
// searched values. Any other non-zero result attaches the record to a neighbouring entry but still
// answers false, so a caller must not take a filled record for a match.
bool TTableTraductions::Chercher(std::int32_t index, TTraduction* travail) {
  std::uint8_t resultat = 2;
  std::int32_t position = ChercherParIndex(travail, index, resultat);
  if (resultat == 2) return false;
  std::int32_t numero = NumeroALaPosition(position, index);
  if (numero == kMaxInt) return false;
  travail->Attacher(this, numero, true);
  return resultat == 0;
}

bool TTableTraductions::ChercherCle(const String& cle, TTraduction* travail) {
  travail->Detacher();
  travail->SetCle(cle);
  return Chercher(indexParCle_, travail);
}

bool TTableTraductions::ChercherRessource(std::int32_t identifiant, HMODULE module, TTraduction* travail) {
  travail->Detacher();
  travail->SetIdRessource(identifiant);
  travail->SetModule(module);
  return Chercher(indexParIdRessource_, travail);
}

void TTableTraductions::AjouterEntree(const String& cle, std::int32_t identifiant, HMODULE module,
                                      TChaineUnicode* texte) {
  TTraduction* travail = CreerTravail();
  travail->SetCle(cle);
  travail->SetIdRessource(identifiant);
  travail->SetModule(module);
  travail->SetChaineUnicode(texte);
  // A refused insertion leaves no record to own the text, so it is freed here; the caller must not
  // use the pointer afterwards.
  if (Inserer(travail) == kMaxInt) delete texte;
  // The working record must not keep the text: the table owns it now.
  travail->SetChaineUnicode(nullptr);
  RendreTravail(travail);
}

bool TTableTraductions::LierCle(const String& cle, std::int32_t identifiant, HMODULE module, TTraduction* travail) {
  // After a match the record is attached to the entry, so the two setters change only the binding
  // and the key and text remain.
  if (!ChercherCle(cle, travail)) return false;
  travail->SetIdRessource(identifiant);
  travail->SetModule(module);
  travail->ModifierDepuis(nullptr);
  return true;
}
