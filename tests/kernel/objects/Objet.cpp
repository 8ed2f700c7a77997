/*
 * Checks the object model's base rules: interface queries through class tables or a controller,
 * reference counts that free nothing, metaclasses, GUID text, comparison and owning lists. The
 * small classes declared along the way each isolate one rule, and the macros give them the class
 * description that the queries and blank creation rely on. Lifetime stays with ordinary C++ owners
 * throughout, except for elements held by an owning list.
 */
#include "kernel/objects/Objet.h"

#include <gtest/gtest.h>

namespace {

class IEssai : public virtual IInterface {
 public:
  VR_GUID("{11111111-2222-3333-4444-555555555555}");
  virtual int Valeur() = 0;
};

class TEssai : public TObjetInterfacable, public IEssai {
  VR_CLASSE(TEssai, TObjetInterfacable)
  explicit TEssai(IInterface* controleur = nullptr) : TObjetInterfacable(controleur), construit(true) {}
  int Valeur() override { return 7; }
  // False unless the constructor's work ran, which is how a blank instance is recognised.
  bool construit = false;
};
VR_CLASSE_IMPL(TEssai, VR_INTERFACE(TEssai, IEssai))

class TDerive : public TEssai {
  VR_CLASSE(TDerive, TEssai)
  TDerive() = default;
};
VR_CLASSE_IMPL(TDerive)

class TAbstraite : public TObjetInterfacable {
  VR_CLASSE(TAbstraite, TObjetInterfacable)
  virtual void Faire() = 0;
};
VR_CLASSE_IMPL(TAbstraite)

TEST(Objet, RequeteSansControleurRepondDepuisLaTableDeLaClasse) {
  // TDerive lists no interface of its own, so finding IEssai proves that the lookup climbs to the
  // parent's table.
  TDerive objet;
  void* vue = reinterpret_cast<void*>(1);
  EXPECT_EQ(objet.QueryInterface(IEssai::IID, &vue), S_OK);
  EXPECT_EQ(static_cast<IEssai*>(vue)->Valeur(), 7);
  EXPECT_EQ(objet.QueryInterface(IComparable::IID, &vue), E_NOINTERFACE);
  // The pointer still held the IEssai view from the first query; a failed query must clear it, not
  // leave it stale.
  EXPECT_EQ(vue, nullptr);
  EXPECT_EQ(E_NOINTERFACE, HRESULT(0x80004002u));
}

TEST(Objet, AvecControleurSeulLeControleurRepond) {
  TObjetInterfacable controleur;
  TEssai objet(&controleur);
  void* vue = nullptr;
  // The object implements IEssai, but its controller does not.
  EXPECT_EQ(objet.QueryInterface(IEssai::IID, &vue), E_NOINTERFACE);
  EXPECT_EQ(objet.QueryInterface(IInterface::IID, &vue), S_OK);
  EXPECT_EQ(static_cast<IInterface*>(vue), static_cast<IInterface*>(&controleur));
  // A C++ conversion to IEssai would succeed, but Supports respects the controller's refusal.
  EXPECT_EQ(Supports<IEssai>(&objet), nullptr);
}

TEST(Objet, AcquerirEtRelacherNeLibererJamais) {
  auto* objet = new TEssai;
  IInterface* i = objet;
  // Each round releases twice for one acquire, so a real count would reach zero and free the
  // object in the first round.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(i->_AddRef(), 1);
    EXPECT_EQ(i->_Release(), 1);
    EXPECT_EQ(i->_Release(), 1);
  }
  EXPECT_TRUE(objet->construit);  // still alive: the sanitizer would see a use after free
  delete objet;
}

TEST(Objet, MetaclasseNomParentEtConstructionVierge) {
  TDerive objet;
  EXPECT_EQ(objet.ClassName(), "TDerive");
  EXPECT_EQ(TDerive::Classe().ClassParent(), &TEssai::Classe());
  EXPECT_TRUE(objet.InheritsFrom(TObjetInterfacable::Classe()));
  EXPECT_TRUE(objet.Est<TObject>());
  EXPECT_FALSE(TEssai::Classe().InheritsFrom(TDerive::Classe()));

  // The result is a new object that the caller must free. An abstract class gives null instead, as
  // checked below.
  std::unique_ptr<TObject> vierge(TEssai::Classe().CreerVierge());
  ASSERT_NE(vierge, nullptr);
  EXPECT_EQ(&vierge->ClassType(), &TEssai::Classe());
  EXPECT_FALSE(static_cast<TEssai*>(vierge.get())->construit) << "the constructor's work ran";
  EXPECT_FALSE(TAbstraite::Classe().EstInstanciable());
  EXPECT_EQ(TAbstraite::Classe().CreerVierge(), nullptr);
}

TEST(Objet, GuidTexteEtEgalite) {
  // Being constexpr, the text is parsed at compile time.
  constexpr TGuid g = TGuid::De("{1ED26CE5-2DC2-4CB2-BB76-45997728BDC6}");
  EXPECT_EQ(g.D1, 0x1ED26CE5u);
  EXPECT_EQ(g.D4[7], 0xC6);
  EXPECT_EQ(g.EnTexte(), "{1ED26CE5-2DC2-4CB2-BB76-45997728BDC6}");
  EXPECT_EQ(g, IComparable::IID);
  EXPECT_FALSE(g == IInterface::IID);
}

class TNombre : public TCustomComparable {
  VR_CLASSE(TNombre, TCustomComparable)
  explicit TNombre(int v) : valeur(v) {}
  // The cast is unchecked, so autre must be a TNombre. Declaring this overload hides the inherited
  // ones, which the using declaration brings back.
  std::int8_t Comparer(TObject* autre, std::intptr_t opaque) override {
    dernierOpaque = opaque;
    int w = static_cast<TNombre*>(autre)->valeur;
    return valeur < w ? -1 : valeur > w ? 1 : 0;
  }
  using TCustomComparable::Comparer;
  int valeur = 0;
  std::intptr_t dernierOpaque = 0;
};
VR_CLASSE_IMPL(TNombre)

TEST(Objet, ComparaisonParCapaciteSinonParAdresse) {
  TNombre a(5), b(3);
  EXPECT_EQ(TCustomComparable::Comparer(&a, &b, 42), 1);
  EXPECT_EQ(a.dernierOpaque, 42);
  EXPECT_EQ(TCustomComparable::Comparer(&a, &a, 0), 0);

  // Elements of one array have a defined address order, so the exact sign can be expected. For
  // unrelated objects, as in the last check, only a non-zero answer can.
  TObject tableau[2];
  EXPECT_EQ(TCustomComparable::Comparer(&tableau[0], &tableau[1], 0), -1);
  EXPECT_EQ(TCustomComparable::Comparer(&tableau[1], &tableau[0], 0), 1);
  EXPECT_EQ(TCustomComparable::Comparer(&tableau[0], &tableau[0], 0), 0);
  // One side without the capability: the order of addresses.
  EXPECT_NE(TCustomComparable::Comparer(&a, &tableau[0], 0), 0);
}

// Counts destructions in the caller's integer, which must outlive the object.
class TCompteur : public TObject {
 public:
  explicit TCompteur(int& n) : n_(n) {}
  ~TCompteur() override { ++n_; }

 private:
  int& n_;
};

TEST(Objet, ListeProprietaireLibereSesElementsEtExtractNon) {
  int liberes = 0;
  auto* garde = new TCompteur(liberes);
  {
    TListeObjetsInterfacable liste(true);
    liste.Add(new TCompteur(liberes));
    liste.Add(garde);
    liste.Add(new TCompteur(liberes));
    // Extract hands the object back without freeing it. Delete then frees the first element (1),
    // the end of the block frees the last (2), and garde is freed by hand (3).
    EXPECT_EQ(liste.Extract(garde), garde);
    liste.Delete(0);
    EXPECT_EQ(liberes, 1);
    EXPECT_EQ(liste.Count(), 1);
  }
  EXPECT_EQ(liberes, 2);
  delete garde;
  TListeObjetsInterfacable nonProprietaire(false);
  TCompteur c(liberes);
  nonProprietaire.Add(&c);
  // c is a local, so freeing it here would be an error; the count staying at 3 shows that the list
  // only forgot it.
  nonProprietaire.Clear();
  EXPECT_EQ(liberes, 3);
}

}  // namespace
