/*
 * Keeps no list of tables in the object: lookup, counting, visiting, copying and removal all go to
 * TReferentiel, with this base passed as the key. Only the name and the flag are held here and
 * serialised. Tracing and most XML output ask for the tables of TArticle, then hand the work to
 * each table.
 */
#include "database/Base.h"

#include "database/Article.h"
#include "database/Referentiel.h"
#include "database/Table.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

const TClass& TBase::Classe() {
  static const TClass classe("TBase", &TObjetInterfacable::Classe(), TClass::FabriqueDe<TBase>(),
                             {VR_INTERFACE(TBase, ISerializable), VR_INTERFACE(TBase, ISauvegardeXML),
                              VR_INTERFACE(TBase, ITracable)});
  return classe;
}

TBase::TBase(const String& nom, bool drapeau) : TObjetInterfacable(nullptr), Nom(nom), Drapeau(drapeau) {}

// The tables are removed while the referential still knows the base; only afterwards is the base
// itself forgotten.
TBase::~TBase() {
  Etat = 2;
  TReferentiel::SupprimerTables(this);
  TReferentiel::OublierBase(this);
}

const TClass& TBase::ClasseTable() { return TTable::Classe(); }

TTable* TBase::CreerTable(const TClass& classeArticle) { return new TTable(classeArticle, this, true, 1024); }

void TBase::Ecrire(IFormatter& formatter, const TClass*) {
  formatter.EcrireString(Nom);
  formatter.EcrireBooleen(Drapeau);
}

// Must read in the order that Ecrire writes: the name, then the flag. Tables and Etat are not part
// of this stream.
void TBase::Lire(IFormatter& formatter, const TClass*) {
  formatter.LireString(Nom);
  formatter.LireBooleen(Drapeau);
}

void TBase::Assigner(TBase* source, bool sansTables) {
  Nom = source->Nom;
  Drapeau = source->Drapeau;
  if (!sansTables) TReferentiel::CopierBase(source, this);
}

bool TBase::CreerArticlesParDefaut() {
  return TReferentiel::Parcourir(
      [](TCustomTable* t) {
        // Tables that are not a TTable are passed over.
        if (auto* table = dynamic_cast<TTable*>(t)) table->CreerArticlesParDefaut();
        return false;
      },
      this);
}

std::vector<TCustomTable*> TBase::Tables(const TClass& classe) { return TReferentiel::Tables(classe, this); }

// Answers only when the match is unique: with no table, or with two or more, the result is null,
// so callers must test it.
TCustomTable* TBase::Table(const TClass& classe) {
  std::vector<TCustomTable*> tables = Tables(classe);
  return tables.size() == 1 ? tables.front() : nullptr;
}

std::int32_t TBase::NombreTables() { return TReferentiel::NombreTables(this); }

bool TBase::Parcourir(const std::function<bool(TCustomTable*)>& visiteur) {
  return TReferentiel::Parcourir(visiteur, this);
}

void TBase::EcrireXML(TNoeudXml parent, std::int32_t mode, TNoeudXml& sortie) {
  // Mode 0 adds no "base" node: the referential writes under the parent in mode 1, and the parent
  // itself is handed back as the output.
  if (mode == 0) {
    TReferentiel::EcrireXML(parent, 1, this);
    sortie = parent;
    return;
  }
  sortie = parent.AjouterEnfant("base");
  sortie.DefinirAttribut("classe", ClassName());
  TNoeudXml dans = sortie;
  for (TCustomTable* t : Tables(TArticle::Classe())) {
    TNoeudXml n;
    t->EcrireXML(dans, mode, n);
  }
}

String TBase::Tracer(bool detail, TCustomTraceur* traceur) {
  if (!traceActive_) return {};
  if (!detail) return TexteTrace();
  for (TCustomTable* t : Tables(TArticle::Classe())) t->Tracer(true, traceur);
  return {};
}

String TBase::TexteTrace() {
  if (!traceActive_) return {};
  return Format("%s contenant %d tables(s)", {ClassName(), NombreTables()});
}

void InitialiserModuleBase() { EnregistrerClasse(TBase::Classe()); }
