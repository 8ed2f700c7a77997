#pragma once
// Treatments visit the rows of a list of references; filters decide which
// referencing rows the referential and the reference columns keep.
#include "database/Article.h"

class TChampReference;

class TCustomTraiterArticle : public TArticleEtReference {
  VR_CLASSE(TCustomTraiterArticle, TArticleEtReference)
  TCustomTraiterArticle() : TArticleEtReference(true) {}
  // 0 lets the visit go on; any other value stops it and is its answer.
  virtual std::uint8_t Traiter(TListeArticles*) { return 0; }
  std::int32_t Position = 0;
};

class TCustomFiltreArticle : public TArticleEtReference {
  VR_CLASSE(TCustomFiltreArticle, TArticleEtReference)
  explicit TCustomFiltreArticle(bool ignorerTransitoires) : TArticleEtReference(true),
      IgnorerTransitoires(ignorerTransitoires) {}
  virtual bool Filtrer(TChampReference*) { return true; }
  std::uint8_t IgnorerTransitoires = 0;
};

class TListerArticleSupprimable : public TCustomTraiterArticle {
  VR_CLASSE(TListerArticleSupprimable, TCustomTraiterArticle)
  TListerArticleSupprimable();
  std::uint8_t Traiter(TListeArticles* liste) override;
  TListeArticles* Liste = nullptr;
};

class TVerifierArticle : public TCustomTraiterArticle {
  VR_CLASSE(TVerifierArticle, TCustomTraiterArticle)
  TVerifierArticle(TOptionsVerification* options, TErreur* resultat) : Options(options), Resultat(resultat) {}
  std::uint8_t Traiter(TListeArticles* liste) override;
  TOptionsVerification* Options = nullptr;
  TErreur* Resultat = nullptr;
};

class TTracerArticle : public TCustomTraiterArticle {
  VR_CLASSE(TTracerArticle, TCustomTraiterArticle)
  TTracerArticle(TCustomTraceur* traceur, bool detail, bool simple) : Traceur(traceur), Detail(detail), Simple(simple) {}
  std::uint8_t Traiter(TListeArticles* liste) override;
  TCustomTraceur* Traceur = nullptr;
  bool Detail = false;
  bool Simple = false;
  String Texte;
};

class TTesterSuppressionImpossible : public TCustomTraiterArticle {
  VR_CLASSE(TTesterSuppressionImpossible, TCustomTraiterArticle)
  TTesterSuppressionImpossible() = default;
  std::uint8_t Traiter(TListeArticles* liste) override;
  bool Impossible = false;
};

class TTraiterDestruction : public TCustomTraiterArticle {
  VR_CLASSE(TTraiterDestruction, TCustomTraiterArticle)
  TTraiterDestruction() = default;
  std::uint8_t Traiter(TListeArticles* liste) override;
};

class TSaveArticleToXMLNode : public TCustomTraiterArticle {
  VR_CLASSE(TSaveArticleToXMLNode, TCustomTraiterArticle)
  TSaveArticleToXMLNode(TNoeudXml parent, std::int32_t mode) : Parent_(parent), Mode(mode) {}
  std::uint8_t Traiter(TListeArticles* liste) override;
  TNoeudXml Parent_;
  std::int32_t Mode = 0;
};

class TFiltreSuppressionReferencant : public TCustomFiltreArticle {
  VR_CLASSE(TFiltreSuppressionReferencant, TCustomFiltreArticle)
  TFiltreSuppressionReferencant() : TCustomFiltreArticle(true) {}
  bool Filtrer(TChampReference* champ) override;
  bool SuppressionInterdite = false;
};

// The references of rule RSR_ValeurParDefaut are replaced once the listing
// is over, so that no reverse index changes while it is being read.
class TFiltreDestructionReferencant : public TCustomFiltreArticle {
  VR_CLASSE(TFiltreDestructionReferencant, TCustomFiltreArticle)
  TFiltreDestructionReferencant() : TCustomFiltreArticle(true) {}
  bool Filtrer(TChampReference* champ) override;
  void AppliquerValeursParDefaut();

 private:
  struct Remplacement {
    TChampReference* Champ;
    std::int32_t Ligne;
    TCustomTable* TableReferencee;
  };
  std::vector<Remplacement> remplacements_;
};

// The archive writer of the maintenance services: an archive name without
// the ".zip" extension (in any letter case) gets it.
class TCompresseurZip : public TObjetTemporaire {
  VR_CLASSE(TCompresseurZip, TObjetTemporaire)
  TCompresseurZip() : TObjetTemporaire(true) {}
  void Ouvrir(const String& nomFichier) { OuvrirArchive(NomArchive(nomFichier)); }
  virtual void OuvrirArchive(const String&) {}
  // False when the file does not exist.
  virtual bool AjouterFichier(const String&) { return false; }
  static String NomArchive(const String& nomFichier);
};
