// Access paths: walking references forwards and backwards from one record.
#include "database/InfosAcces.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Schema.h"

namespace {

using InfosAcces = SchemaFixture;

std::set<std::int32_t> Lignes(TListeArticles* l, TCustomTable* table) {
  std::set<std::int32_t> s;
  for (std::int32_t i = 0; i < l->NombreElements(); ++i) {
    EXPECT_EQ(l->GetElement(i).Table, table);
    s.insert(l->GetElement(i).IndiceArticle);
  }
  return s;
}

TEST_F(InfosAcces, CheminSuitLesReferencesDansLesDeuxSens) {
  const std::int32_t fr = AjouterPays("France", 33), it = AjouterPays("Italie", 39);
  const std::int32_t nice = AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  const std::int32_t lyon = AjouterVille("Lyon", fr, kMaxInt, kMaxInt);
  AjouterVille("Rome", it, kMaxInt, kMaxInt);
  const std::int32_t a = AjouterHabitant("A", nice), b = AjouterHabitant("B", lyon);
  AjouterHabitant("C", kMaxInt);

  // From an inhabitant to the country of its town.
  TInfosAcces versPays;
  versPays.AjouterEtape(THabitant::Classe(), 1);
  versPays.AjouterEtape(TVille::Classe(), kVillePaysCascade);
  TInfosAccesPourChamp avant(&versPays);
  avant.Invalide = true;
  std::unique_ptr<TListeArticles> pays1(avant.ArticlesAtteints(Ref(habitants, a)));
  EXPECT_EQ(Lignes(pays1.get(), pays), std::set<std::int32_t>{fr - 1});
  EXPECT_FALSE(avant.Invalide);
  EXPECT_EQ(avant.Base, base.get());
  std::unique_ptr<TListeArticles> aucun(avant.ArticlesAtteints(Ref(habitants, 3)));
  EXPECT_EQ(aucun->NombreElements(), 0) << "a null reference ends the path";

  // From a country back to the inhabitants of its towns.
  TInfosAcces versHabitants;
  versHabitants.AjouterEtape(TVille::Classe(), kVillePaysCascade);
  versHabitants.AjouterEtape(THabitant::Classe(), 1);
  TInfosAccesPourChamp arriere(&versHabitants);
  std::unique_ptr<TListeArticles> gens(arriere.ArticlesAtteints(Ref(pays, fr)));
  EXPECT_EQ(Lignes(gens.get(), habitants), (std::set<std::int32_t>{a - 1, b - 1}));
  std::unique_ptr<TListeArticles> personne(arriere.ArticlesAtteints(Ref(pays, it)));
  EXPECT_EQ(personne->NombreElements(), 0);
}

// Refuses every row but the first of its table.
class TPremiereSeule : public TCustomFiltreArticle {
 public:
  TPremiereSeule() : TCustomFiltreArticle(false) {}
  bool Filtrer(TChampReference*) override { return ReferenceCourante().IndiceArticle == 0; }
};

TEST_F(InfosAcces, LeFiltreDeLEtapeEcarteLesLignes) {
  const std::int32_t fr = AjouterPays("France", 33);
  AjouterVille("Nice", fr, kMaxInt, kMaxInt);
  AjouterVille("Lyon", fr, kMaxInt, kMaxInt);
  TInfosAcces chemin;
  chemin.AjouterEtape(TVille::Classe(), kVillePaysCascade, new TPremiereSeule);  // owned by the path
  TInfosAccesPourChamp p(&chemin);
  std::unique_ptr<TListeArticles> villesAtteintes(p.ArticlesAtteints(Ref(pays, fr)));
  EXPECT_EQ(Lignes(villesAtteintes.get(), villes), std::set<std::int32_t>{0});
}

}  // namespace
