/*
 * Bodies of the row treatments and of the filters that judge reference columns. A treatment works
 * on the row its own reference_ designates and ignores the list argument; what it gathers stays in
 * its fields, to be read after the visit. The two filters decide by the column's deletion rule:
 * one also records that a deletion is forbidden, the other sets default-value replacements aside
 * until AppliquerValeursParDefaut is called.
 */
#include "database/TraiterArticle.h"

#include "database/ChampReference.h"
#include "database/Table.h"

VR_CLASSE_IMPL(TCustomTraiterArticle)
VR_CLASSE_IMPL(TCustomFiltreArticle)
VR_CLASSE_IMPL(TListerArticleSupprimable)
VR_CLASSE_IMPL(TTracerArticle)
VR_CLASSE_IMPL(TVerifierArticle)
VR_CLASSE_IMPL(TTesterSuppressionImpossible)
VR_CLASSE_IMPL(TTraiterDestruction)
VR_CLASSE_IMPL(TSaveArticleToXMLNode)
VR_CLASSE_IMPL(TFiltreSuppressionReferencant)
VR_CLASSE_IMPL(TFiltreDestructionReferencant)
VR_CLASSE_IMPL(TCompresseurZip)

TListerArticleSupprimable::TListerArticleSupprimable() : Liste(new TListeArticles(true, 32, true)) {}

std::uint8_t TListerArticleSupprimable::Traiter(TListeArticles*) {
  TArticle* a = Article();
  if (a && a->PeutEtreSupprime()) Liste->Ajouter(reference_.IndiceArticle, reference_.Table);
  return 0;
}

std::uint8_t TTracerArticle::Traiter(TListeArticles*) {
  TArticle* a = Article();
  if (!a) return 0;
  if (Simple) {
    if (!Texte.empty()) Texte += "\r\n";
    Texte += a->TexteTrace();
  } else {
    Texte += a->Tracer(Detail, Traceur);
  }
  return 0;
}

std::uint8_t TTesterSuppressionImpossible::Traiter(TListeArticles*) {
  TArticle* a = Article();
  // One such row settles the answer, so 1 stops the visit there.
  if (a && !a->PeutEtreSupprime()) {
    Impossible = true;
    return 1;
  }
  return 0;
}

std::uint8_t TTraiterDestruction::Traiter(TListeArticles*) {
  TCustomTable* t = reference_.Table;
  // The boolean is inverted because 0 means "go on": a missing table or a failed removal stops the
  // visit with 1.
  return t && t->SupprimerIndice(Numero()) ? 0 : 1;
}

std::uint8_t TSaveArticleToXMLNode::Traiter(TListeArticles*) {
  TArticle* a = Article();
  if (!a) return 0;
  TNoeudXml n;
  a->EcrireXML(Parent_, Mode, n);
  return 0;
}

bool TFiltreSuppressionReferencant::Filtrer(TChampReference* champ) {
  switch (champ->RegleSuppression()) {
    case RSR_Suppression: return true;
    // A forbidding reference is kept like a deleting one; the flag is what tells the caller them
    // apart.
    case RSR_SuppressionInterdite: SuppressionInterdite = true; return true;
    default: return false;
  }
}

bool TFiltreDestructionReferencant::Filtrer(TChampReference* champ) {
  switch (champ->RegleSuppression()) {
    case RSR_Suppression: return true;
    case RSR_ValeurParDefaut: {
      TypeReferenceArticle valeur;
      champ->Reference(reference_.IndiceArticle, valeur);
      // The table is remembered with the row because the default article is later looked up in it.
      // Returning false keeps the row out of the listing: it is repointed, not destroyed.
      remplacements_.push_back({champ, reference_.IndiceArticle, valeur.Table});
      return false;
    }
    default: return false;
  }
}

void TFiltreDestructionReferencant::AppliquerValeursParDefaut() {
  for (const Remplacement& r : remplacements_) {
    TArticle* defaut = nullptr;
    if (r.Champ->ClasseReferencee())
      defaut = TArticle::Prototype(*r.Champ->ClasseReferencee()).ArticleParDefaut(r.TableReferencee);
    r.Champ->DefinirArticle(defaut, r.Ligne);
  }
  remplacements_.clear();
}

String TCompresseurZip::NomArchive(const String& nomFichier) {
  // Searching for separators too keeps a dot in a folder name from counting as an extension:
  // "a.zip/b" stops at "/" and becomes "a.zip/b.zip", while "x.ZIP" is unchanged.
  const auto point = nomFichier.find_last_of("./\\");
  const bool aExtension = point != String::npos && nomFichier[point] == '.' &&
                          UpperCaseAscii(nomFichier.substr(point)) == ".ZIP";
  return aExtension ? nomFichier : nomFichier + ".zip";
}

std::uint8_t TVerifierArticle::Traiter(TListeArticles*) {
  TResultat* r = Resultat;
  // The row's own error is collected even when no article can be obtained for it.
  if (reference_.Table) TErreur::AjouterDans(reference_.Table->VerifierLigneErreur(reference_.IndiceArticle), r,
                                             "Erreur Verification Articles");
  if (TArticle* a = Article()) TErreur::AjouterDans(a->Verifier(Options), r, "Erreur Verification Articles");
  Resultat = static_cast<TErreur*>(r);
  return 0;
}
