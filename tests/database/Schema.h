#pragma once
// A small schema for the record-store tests: countries, towns that refer to a
// country under each deletion rule, and inhabitants that refer to a town.
#include <gtest/gtest.h>

#include <memory>

#include "database/Article.h"
#include "database/Base.h"
#include "database/ChampReference.h"
#include "database/Referentiel.h"
#include "database/Table.h"
#include "database/TableDeTransitoires.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

class TPays : public TArticle {
  VR_CLASSE(TPays, TArticle)
  String Nom() const { return LireString(0); }
  void SetNom(const String& v) { EcrireString(0, v); }
  std::int32_t Code() const { return LireInteger(1); }
  void SetCode(std::int32_t v) { EcrireInteger(1, v); }
  // "PaysParNom": the name is unique.
  void DeclarerIndex(TTable* table) const override { table->AjouterIndex("PaysParNom", {0, 0, 0}, ruiCleUnique); }
};

// Three references to a country, one per deletion rule.
class TVille : public TArticle {
  VR_CLASSE(TVille, TArticle)
  String Nom() const { return LireString(0); }
  void SetNom(const String& v) { EcrireString(0, v); }
  TListeChampsPublies* ChampsPublies() const override {
    TListeChampsPublies* l = TArticle::ChampsPublies();
    l->Items(1)->RegleSuppressionReference = RSR_Suppression;
    l->Items(2)->RegleSuppressionReference = RSR_SuppressionInterdite;
    l->Items(3)->RegleSuppressionReference = RSR_ValeurParDefaut;
    return l;
  }
};

class THabitant : public TArticle {
  VR_CLASSE(THabitant, TArticle)
  TListeChampsPublies* ChampsPublies() const override {
    TListeChampsPublies* l = TArticle::ChampsPublies();
    l->Items(1)->RegleSuppressionReference = RSR_Suppression;
    l->Items(2)->RegleSuppressionReference = RSR_SuppressionInterdite;
    return l;
  }
};

// Two rows of this class may refer to each other, both with cascade.
class TJumeau : public TArticle {
  VR_CLASSE(TJumeau, TArticle)
  TListeChampsPublies* ChampsPublies() const override {
    TListeChampsPublies* l = TArticle::ChampsPublies();
    l->Items(1)->RegleSuppressionReference = RSR_Suppression;
    return l;
  }
};

inline constexpr std::int32_t kVillePaysCascade = 1;
inline constexpr std::int32_t kVillePaysInterdit = 2;
inline constexpr std::int32_t kVillePaysDefaut = 3;

void DeclarerSchema();

// A base with one table per class of the schema.
class SchemaFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Inserts through a transient copy; answers the numero.
  std::int32_t AjouterPays(const String& nom, std::int32_t code);
  std::int32_t AjouterVille(const String& nom, std::int32_t cascade, std::int32_t interdit, std::int32_t defaut);
  std::int32_t AjouterHabitant(const String& nom, std::int32_t ville, std::int32_t villeInterdite = kMaxInt);
  TypeReferenceArticle Ref(TCustomTable* t, std::int32_t numero) {
    TypeReferenceArticle r;
    r.IndiceArticle = numero == kMaxInt ? kMaxInt : numero - 1;
    r.Table = numero == kMaxInt ? nullptr : t;
    return r;
  }

  std::unique_ptr<TBase> base;
  TTable* pays = nullptr;
  TTable* villes = nullptr;
  TTable* habitants = nullptr;
};
