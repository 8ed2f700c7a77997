/*
 * Declares the four record classes with their columns, and gives each test a fresh base with
 * country, town and inhabitant tables. SetUp declares the schema before it creates any table. The
 * insertion helpers share one path: take a transient record, fill it, insert it into its table,
 * give it back, and answer the numero. Towns refer to countries and inhabitants to towns, so a
 * test inserts the record referred to first.
 */
#include "Schema.h"

VR_CLASSE_IMPL(TPays)
VR_CLASSE_IMPL(TVille)
VR_CLASSE_IMPL(THabitant)
VR_CLASSE_IMPL(TJumeau)

void DeclarerSchema() {
  // SetUp comes here before each test, but the classes and columns are declared once per process.
  static bool fait = false;
  if (fait) return;
  fait = true;
  for (const TClass* c : {&TPays::Classe(), &TVille::Classe(), &THabitant::Classe(), &TJumeau::Classe()})
    EnregistrerClasse(*c);
  // The order of declaration fixes the field numbers: Nom is 0 and Code is 1, as the accessors of
  // TPays expect. TVille and THabitant set their deletion rules by the same positions, so moving a
  // column would move its rule.
  DeclarerColonne(TPays::Classe(), "Nom", "String", TTypeKind::tkLString);
  DeclarerColonne(TPays::Classe(), "Code", "Integer", TTypeKind::tkInteger);
  DeclarerColonne(TVille::Classe(), "Nom", "String", TTypeKind::tkLString);
  DeclarerColonne(TVille::Classe(), "PaysCascade", "TPays", TTypeKind::tkClass);
  DeclarerColonne(TVille::Classe(), "PaysInterdit", "TPays", TTypeKind::tkClass);
  DeclarerColonne(TVille::Classe(), "PaysDefaut", "TPays", TTypeKind::tkClass);
  DeclarerColonne(THabitant::Classe(), "Nom", "String", TTypeKind::tkLString);
  DeclarerColonne(THabitant::Classe(), "Ville", "TVille", TTypeKind::tkClass);
  DeclarerColonne(THabitant::Classe(), "VilleInterdite", "TVille", TTypeKind::tkClass);
  DeclarerColonne(TJumeau::Classe(), "Nom", "String", TTypeKind::tkLString);
  DeclarerColonne(TJumeau::Classe(), "Autre", "TJumeau", TTypeKind::tkClass);
}

void SchemaFixture::SetUp() {
  DeclarerSchema();
  base = std::make_unique<TBase>("Test", false);
  pays = base->CreerTable(TPays::Classe());
  villes = base->CreerTable(TVille::Classe());
  habitants = base->CreerTable(THabitant::Classe());
}

void SchemaFixture::TearDown() { base.reset(); }

std::int32_t SchemaFixture::AjouterPays(const String& nom, std::int32_t code) {
  auto* p = static_cast<TPays*>(TArticle::CreerTransitoire(TPays::Classe(), nullptr, kMaxInt));
  p->SetNom(nom);
  p->SetCode(code);
  const std::int32_t n = pays->Inserer(p);
  // The copy is given back whether or not the insertion was refused.
  p->RendreTransitoire();
  return n;
}

std::int32_t SchemaFixture::AjouterVille(const String& nom, std::int32_t cascade, std::int32_t interdit,
                                         std::int32_t defaut) {
  TArticle* v = TArticle::CreerTransitoire(TVille::Classe(), nullptr, kMaxInt);
  v->EcrireString(0, nom);
  auto champ = [&](std::int32_t i) { return static_cast<TChampReference*>(v->Table()->Champ(i)); };
  const std::int32_t numeros[] = {cascade, interdit, defaut};
  // Callers pass numeros counted from 1, while a reference holds an index counted from 0: country
  // 1 becomes 0. kMaxInt means no reference and goes through unchanged.
  for (std::int32_t i = 0; i < 3; ++i)
    champ(i + 1)->DefinirReference(numeros[i] == kMaxInt ? kMaxInt : numeros[i] - 1, pays, v->IndiceArticle());
  const std::int32_t n = villes->Inserer(v);
  v->RendreTransitoire();
  return n;
}

std::int32_t SchemaFixture::AjouterHabitant(const String& nom, std::int32_t ville, std::int32_t villeInterdite) {
  TArticle* h = TArticle::CreerTransitoire(THabitant::Classe(), nullptr, kMaxInt);
  h->EcrireString(0, nom);
  const std::int32_t numeros[] = {ville, villeInterdite};
  for (std::int32_t i = 0; i < 2; ++i)
    static_cast<TChampReference*>(h->Table()->Champ(i + 1))
        ->DefinirReference(numeros[i] == kMaxInt ? kMaxInt : numeros[i] - 1, villes, h->IndiceArticle());
  const std::int32_t n = habitants->Inserer(h);
  h->RendreTransitoire();
  return n;
}
