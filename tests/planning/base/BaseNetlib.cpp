// The server's persistent base: the interlocutor it makes decides where the
// orders built without one run (sent through a server that carries orders,
// here otherwise), its path follows network base 0, and nothing of it
// outlives it in the registry of interlocutor types.
#include "planning/base/BaseNetlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "network/objects/OrdreReseau.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "support/DossierTemporaire.h"

namespace essai_base_vr {

class TOrdreCompte : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreCompte, TOrdreReseau)
  TOrdreCompte() = default;
  explicit TOrdreCompte(TVierge v) : TOrdreReseau(v) {}
  TResultat* Traiter() override {
    ++Traites;
    return nullptr;
  }
  static inline std::int32_t Traites = 0;
};

// A server that carries orders: it keeps what it is asked to send.
class TServeurPorteur : public TObjetInterfacable, public IInterlocuteurReseau {
  VR_CLASSE(TServeurPorteur, TObjetInterfacable)
  TServeurPorteur() = default;
  TResultat* EnvoyerOrdre(TOrdreReseau* ordre, bool) override {
    Envoyes.push_back(ordre);
    return nullptr;
  }
  void PosterOrdre(TOrdreReseau* ordre, std::int32_t) override { Envoyes.push_back(ordre); }
  bool Actif() override { return true; }
  std::vector<TOrdreReseau*> Envoyes;
};

// A server object that carries nothing.
class TServeurMuet : public TObjetInterfacable {
  VR_CLASSE(TServeurMuet, TObjetInterfacable)
  TServeurMuet() = default;
};

VR_CLASSE_IMPL(TOrdreCompte)
VR_CLASSE_IMPL(TServeurPorteur, VR_INTERFACE(TServeurPorteur, IInterlocuteurReseau))
VR_CLASSE_IMPL(TServeurMuet)

}  // namespace essai_base_vr

namespace {

using namespace essai_base_vr;

const String kPersistance = "TTypeInterlocuteurPersistanceVR";

class BaseVR : public ::testing::Test {
 protected:
  BaseVR() { TOrdreCompte::Traites = 0; }
  ~BaseVR() override { TSingletonRamasseMiettes::Executer(); }
  TContextePlanningLocal planning;
};

struct CasServeur {
  const char* nom;
  int serveur;  // 0 none, 1 one that carries orders, 2 one that does not
  bool envoye;
};

class ServeurDeLaBase : public BaseVR, public ::testing::WithParamInterface<CasServeur> {};

// An order that names no interlocutor runs as the base's interlocutor
// decides: sent through a server that carries orders, run here otherwise.
TEST_P(ServeurDeLaBase, DecideOuVontLesOrdresSansInterlocuteur) {
  TServeurPorteur porteur;
  TServeurMuet muet;
  TObject* serveur = GetParam().serveur == 1 ? static_cast<TObject*>(&porteur)
                     : GetParam().serveur == 2 ? static_cast<TObject*>(&muet)
                                               : nullptr;
  TBaseVR base(kPersistance, serveur);
  ASSERT_NE(base.Interlocuteur(), nullptr);
  EXPECT_EQ(base.Interlocuteur()->Base, &base);
  EXPECT_EQ(base.Interlocuteur()->Comportement, GetParam().envoye ? &TComportementEnvoiRequete::Classe()
                                                                  : &TComportementLocal::Classe());
  auto* ordre = new TOrdreCompte();
  EXPECT_EQ(ordre->Interlocuteur, base.Interlocuteur());
  ordre->Executer(nullptr);
  EXPECT_EQ(porteur.Envoyes.size(), GetParam().envoye ? 1u : 0u);
  EXPECT_EQ(TOrdreCompte::Traites, GetParam().envoye ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, ServeurDeLaBase,
                         ::testing::Values(CasServeur{"QuiPorteLesOrdres", 1, true},
                                           CasServeur{"QuiNeLesPortePas", 2, false},
                                           CasServeur{"Aucun", 0, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The interlocutor is the base's: it joins its type and becomes the default
// with the base, and leaves both with it, so no order built later takes an
// interlocutor whose base is gone.
TEST_F(BaseVR, SonInterlocuteurPartAvecElle) {
  TTypeInterlocuteur* type = nullptr;
  {
    TBaseVR base(kPersistance, nullptr);
    EXPECT_EQ(base.Nom, "Base VR");
    type = TGestionnaireTypesInterlocuteur::TrouverTypeInterlocuteurParNom(kPersistance);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->Est<TTypeInterlocuteurPersistanceVR>());
    EXPECT_EQ(base.TypeInterlocuteurDeclare(TTypeInterlocuteurPersistanceVR::Classe()), type);
    EXPECT_TRUE(type->Contient(base.Interlocuteur()));
    EXPECT_EQ(TGestionnaireTypesInterlocuteur::InterlocuteurBaseParDefaut(), base.Interlocuteur());
  }
  EXPECT_EQ(type->NombreInterlocuteurs(), 0);
  EXPECT_EQ(TGestionnaireTypesInterlocuteur::InterlocuteurBaseParDefaut(), nullptr);
  auto* ordre = new TOrdreCompte();
  EXPECT_EQ(ordre->Interlocuteur, nullptr);
}

// A name that no type class bears (or a class that is no type) makes a base
// without interlocutor and leaves the default in place.
TEST_F(BaseVR, UnTypeInconnuNeDonneAucunInterlocuteur) {
  TBaseVR premiere(kPersistance, nullptr);
  for (const char* nom : {"TTypeQuiNExistePas", "TBaseVR", ""}) {
    TBaseVR base(nom, nullptr);
    EXPECT_EQ(base.Interlocuteur(), nullptr) << nom;
    EXPECT_TRUE(base.TypesInterlocuteur.empty()) << nom;
    EXPECT_EQ(TGestionnaireTypesInterlocuteur::InterlocuteurBaseParDefaut(), premiere.Interlocuteur()) << nom;
  }
}

TNetBase* gBase0 = nullptr;
TNetBase* FournirBase0(std::int32_t numero) { return numero == 0 ? gBase0 : nullptr; }

TEST_F(BaseVR, SonCheminEstCeluiDuFichierDeControleDeLaBaseZero) {
  EXPECT_EQ(TBaseNetlib("sans base").Chemin, "");
  TDossierTemporaire dossier;
  TNetBase base0{TypeVersion::De("Base", 1), TClasseFormatter::De<TBinaryFormatter>()};
  ASSERT_TRUE(base0.Renommer(dossier.Chemin() + "/Lycee.SMP", false));
  gBase0 = &base0;
  GlobalesBase().FournisseurNetBase = &FournirBase0;
  EXPECT_EQ(TBaseNetlib("avec base").Chemin, dossier.Chemin() + "/Lycee.SMP");
  EXPECT_EQ(TBaseVR(kPersistance, nullptr).Chemin, dossier.Chemin() + "/Lycee.SMP");
  gBase0 = nullptr;
}

// A base written by class name is made again from that name.
TEST_F(BaseVR, SesClassesSeRetrouventParLeurNom) {
  for (const TClass* c : {&TTableNetlib::Classe(), &TBaseNetlib::Classe(), &TBaseVR::Classe(),
                          &TTypeInterlocuteurPersistanceVR::Classe(), &TTypeInterlocuteurControleurVR::Classe(),
                          &TTypeInterlocuteurClientsVR::Classe()})
    EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse(c->ClassName()), c) << c->ClassName();
}

}  // namespace
