#include "kernel/objects/Modules.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/objects/ClasseFinalisable.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"

namespace {

std::vector<String> g_traces;
void Ecouter(const String& texte) { g_traces.push_back(texte); }

std::vector<String> g_travail;

class EcouteTraces : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    g_travail.clear();
    DefinirEcouteurTracerModule(&Ecouter);
  }
  void TearDown() override { DefinirEcouteurTracerModule(nullptr); }
};

TEST_F(EcouteTraces, DemarragesDansLOrdreSortiesALEnversChacunUneFois) {
  static const TModule modules[] = {
      {"A", [] { g_travail.push_back("init A"); }, [] { g_travail.push_back("fin A"); }},
      {"B", [] { g_travail.push_back("init B"); }, [] { g_travail.push_back("fin B"); }, true, false},
  };
  {
    TExecuteurModules executeur;
    executeur.Initialiser(modules);
    executeur.Initialiser(modules);  // a module reached again does nothing
    EXPECT_EQ(g_travail, (std::vector<String>{"init A", "init B"}));
  }
  EXPECT_EQ(g_travail, (std::vector<String>{"init A", "init B", "fin B", "fin A"}));
  EXPECT_EQ(g_traces, (std::vector<String>{"Initialisation du module A.", "Initialisation du module B.",
                                           "Finalisation du module A."}));
}

// Finalisable classes and their finalisers, recorded in order.
std::vector<String> g_finalises;

#define CLASSE_FINALISABLE(Nom)                                  \
  class Nom : public TClasseFinalisable {                         \
    VR_CLASSE(Nom, TClasseFinalisable)                           \
    static void Finaliser() { g_finalises.push_back(#Nom); }     \
  };                                                             \
  VR_CLASSE_IMPL(Nom)

CLASSE_FINALISABLE(TPremiere)
CLASSE_FINALISABLE(TSeconde)

// A finaliser that registers a further class each time it runs, forever.
std::vector<std::unique_ptr<TClass>> g_classesSansFin;
void FinaliserSansFin() {
  g_finalises.push_back("sans fin");
  g_classesSansFin.push_back(std::make_unique<TClass>("TSansFin", &TObject::Classe(), nullptr,
                                                      std::initializer_list<TEntreeInterface>{}));
  TClasseFinalisable::Enregistrer(*g_classesSansFin.back(), &FinaliserSansFin);
}

class Finalisation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start from an empty list; the registry by name goes too and comes back
    // on its next registration.
    TClasseFinalisable::FinaliserTout();
    g_finalises.clear();
  }
};

TEST_F(Finalisation, DansLOrdreDEnregistrementEtUneFoisParClasse) {
  TClasseFinalisable::Enregistrer<TPremiere>();
  TClasseFinalisable::Enregistrer<TSeconde>();
  TClasseFinalisable::Enregistrer<TPremiere>();
  EXPECT_EQ(TClasseFinalisable::NombreEnregistrees(), 2);
  TClasseFinalisable::FinaliserTout();
  EXPECT_EQ(g_finalises, (std::vector<String>{"TPremiere", "TSeconde"}));
  EXPECT_EQ(TClasseFinalisable::NombreEnregistrees(), 0);
}

TEST_F(Finalisation, UnFinaliseurQuiEnregistreSansFinEstBorne) {
  TClasseFinalisable::Enregistrer<TPremiere>();
  TClasseFinalisable::Enregistrer(TSeconde::Classe(), &FinaliserSansFin);
  TClasseFinalisable::FinaliserTout();
  // n = 2 at the start: at most n + 101 finalisers run, then the list goes.
  EXPECT_EQ(g_finalises.size(), 2u + 101u);
  EXPECT_EQ(g_finalises.front(), "TPremiere");
  EXPECT_EQ(TClasseFinalisable::NombreEnregistrees(), 0);
  g_classesSansFin.clear();
}

TEST_F(Finalisation, RegistreParNomVideAvantToutEnregistrement) {
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TPremiere"), nullptr);
  EnregistrerClasse(TPremiere::Classe());
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TPremiere"), &TPremiere::Classe());
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("tpremiere"), nullptr) << "names are case-sensitive";
  EnregistrerClasse(TPremiere::Classe());
  // A second class under a taken name becomes the one found.
  TClass homonyme("TPremiere", &TObject::Classe(), nullptr, {});
  EnregistrerClasse(homonyme);
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TPremiere"), &homonyme);
  // The registry itself is a finalisable class, registered on first use.
  TClasseFinalisable::FinaliserTout();
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("TPremiere"), nullptr);
}

}  // namespace
