/*
 * Checks an association that keeps its entries sorted by key and can also keep an index by value.
 * Small scripts, searches and walks are run on it and compared with the expected entries, slots
 * and return values. Associating the null value removes the key, and an owning association frees
 * an object once no key holds it any more. A walk keeps its position inside the association, so
 * removals wanted during a walk are marked first and applied afterwards in one call.
 */
#include "kernel/containers/Associations.h"

#include <gtest/gtest.h>

#include <map>

#include "support/CasRecherche.h"

namespace {

// --- Cases on one small association: unsigned keys to unsigned values, null
// value 0, with the value index, so that every path of the template is used.
struct Etape {
  char op;  // 'A' Associer, 'R' RetirerCle (expects n), 'M' MarquerPourRetrait, 'P' AppliquerRetraits (expects n)
  std::uint32_t cle;
  std::uint32_t valeur;
  // Read only for 'R' and 'P', so the other steps can leave it out.
  std::int32_t attendu = 0;
};

// A script played on an empty association, with the entries that must remain. The name becomes
// part of the test name, so it must be unique and made of letters, digits or underscores.
struct CasAssociation {
  const char* nom;
  std::vector<Etape> etapes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> contenu;  // in key order
};

// GoogleTest finds this function by its name and argument type, and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const CasAssociation& c, std::ostream* os) { *os << c.nom; }

class AssociationCas : public ::testing::TestWithParam<CasAssociation> {};

// Collects the entries in walk order. The parameter is not const because the walk moves a position
// held by the association.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Contenu(TAssociationCardinalCardinal& a) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> r;
  std::uint32_t k = 0, v = 0;
  for (bool encore = a.PremiereEntree(k, v); encore; encore = a.EntreeSuivante(k, v)) r.emplace_back(k, v);
  return r;
}

TEST_P(AssociationCas, ContenuApresLesEtapes) {
  const auto& c = GetParam();
  TAssociationCardinalCardinal a(0, true);
  for (const auto& e : c.etapes) {
    switch (e.op) {
      case 'A': a.Associer(e.cle, e.valeur); break;
      case 'R': EXPECT_EQ(a.RetirerCle(e.cle), e.attendu); break;
      case 'M': a.MarquerPourRetrait(e.cle, e.valeur); break;
      case 'P': EXPECT_EQ(a.AppliquerRetraits(), e.attendu); break;
    }
  }
  EXPECT_EQ(Contenu(a), c.contenu);
  EXPECT_EQ(a.Nombre(), std::int32_t(c.contenu.size()));
  for (const auto& [k, v] : c.contenu) EXPECT_EQ(a.Valeur(k), v);
}

// A marked removal takes effect only if the key still holds the marked value: key 1 holds 5, so
// the mark with 9 is ignored, while key 2 goes and the count is 1. A mark with the null value 0
// removes the key whatever it holds. Applying empties the list of marks, so a second call answers
// 0.
INSTANTIATE_TEST_SUITE_P(
    Association, AssociationCas,
    ::testing::Values(
        CasAssociation{"CleesTriees", {{'A', 30, 3}, {'A', 10, 1}, {'A', 20, 2}}, {{10, 1}, {20, 2}, {30, 3}}},
        CasAssociation{"ValeurNulleSurCleAbsenteNeChangeRien", {{'A', 1, 1}, {'A', 2, 0}}, {{1, 1}}},
        CasAssociation{"ValeurNulleSurClePresenteRetireLaCle", {{'A', 1, 1}, {'A', 2, 2}, {'A', 1, 0}}, {{2, 2}}},
        CasAssociation{"MemeValeurNeChangeRien", {{'A', 1, 5}, {'A', 1, 5}}, {{1, 5}}},
        CasAssociation{"AutreValeurRemplace", {{'A', 1, 5}, {'A', 1, 6}}, {{1, 6}}},
        CasAssociation{"RetirerCleAbsenteRepondZero", {{'A', 1, 5}, {'R', 2, 0, 0}, {'R', 1, 0, 1}}, {}},
        CasAssociation{"RetraitEnAttenteAvecAutreValeurNeRetireRien",
                       {{'A', 1, 5}, {'A', 2, 6}, {'M', 1, 9}, {'M', 2, 6}, {'P', 0, 0, 1}},
                       {{1, 5}}},
        CasAssociation{"RetraitEnAttenteAvecValeurNulleRetireLaCle",
                       {{'A', 1, 5}, {'A', 2, 6}, {'M', 1, 0}, {'P', 0, 0, 1}, {'P', 0, 0, 0}},
                       {{2, 6}}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Association, LaCleDUneValeurPartageeEstLaPlusPetite) {
  TAssociationCardinalCardinal a(0, true);
  a.Associer(30, 7);
  a.Associer(10, 7);
  a.Associer(20, 8);
  std::uint32_t cle = 99;
  EXPECT_TRUE(a.CleDeValeur(7, cle));
  EXPECT_EQ(cle, 10u);
  EXPECT_FALSE(a.CleDeValeur(9, cle));
  EXPECT_EQ(cle, 10u) << "a missing value leaves the key unchanged";
  // The walk over distinct values in value order.
  std::vector<std::uint32_t> valeurs;
  std::uint32_t v = 0;
  for (bool encore = a.PremiereValeur(v); encore; encore = a.ValeurSuivante(v)) valeurs.push_back(v);
  // Three entries give two values, because 7 is held by two keys but visited once.
  EXPECT_EQ(valeurs, (std::vector<std::uint32_t>{7, 8}));
}

TEST(Association, LEmplacementLibereEnDernierEstReprisDAbord) {
  TAssociationCardinalCardinal a(0, false);
  // Keys 1 to 4 take slots 0 to 3. Freed slots are reused last in, first out: slots 1 and then 3
  // are released, so key 9 gets 3 and key 8 gets 1.
  for (std::uint32_t k = 1; k <= 4; ++k) a.Associer(k, k);
  EXPECT_EQ(a.EmplacementDe(3), 2);
  a.RetirerCle(2);  // slot 1
  a.RetirerCle(4);  // slot 3, freed last
  a.Associer(9, 9);
  EXPECT_EQ(a.EmplacementDe(9), 3);
  a.Associer(8, 8);
  EXPECT_EQ(a.EmplacementDe(8), 1);
  a.Vider();
  a.Associer(5, 5);
  EXPECT_EQ(a.EmplacementDe(5), 0) << "after Vider, slots are handed out from 0 again";
}

TEST(Association, ParcoursDesCles) {
  TAssociationCardinalCardinal a(0, false);
  std::uint32_t k = 77;
  EXPECT_FALSE(a.PremiereCle(k));
  EXPECT_EQ(a.Nombre(), 0);
  a.Associer(2, 20);
  a.Associer(1, 10);
  // With no walk in progress, CleSuivante starts at the first key.
  EXPECT_TRUE(a.CleSuivante(k));
  EXPECT_EQ(k, 1u);
  EXPECT_TRUE(a.CleSuivante(k));
  EXPECT_EQ(k, 2u);
  // The false answer ends the walk, so the next call starts again at the first key.
  EXPECT_FALSE(a.CleSuivante(k));
  EXPECT_TRUE(a.CleSuivante(k));
  EXPECT_EQ(k, 1u);
  // Without this reset the next call would go on to key 2.
  a.ReinitialiserParcours();
  EXPECT_TRUE(a.CleSuivante(k));
  EXPECT_EQ(k, 1u);
}

TEST(Association, ParcourirSArreteAuPremierVraiEtRienSurVide) {
  TAssociationCardinalCardinal a(0, false);
  int appels = 0;
  EXPECT_FALSE(a.Parcourir([&](std::uint32_t, std::uint32_t, void*) { return ++appels, true; }, nullptr));
  EXPECT_EQ(appels, 0);
  for (std::uint32_t k = 1; k <= 5; ++k) a.Associer(k, k * 10);
  int donnee = 3;
  std::vector<std::uint32_t> vus;
  // The callback stops the walk by returning true, and Parcourir reports that it was stopped. The
  // pointer given last is handed to each call; here it asks for 3, so keys 4 and 5 are not
  // visited.
  EXPECT_TRUE(a.Parcourir(
      [&](std::uint32_t cle, std::uint32_t, void* d) {
        vus.push_back(cle);
        return cle == std::uint32_t(*static_cast<int*>(d));
      },
      &donnee));
  EXPECT_EQ(vus, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(Association, RetraitsMarquesPendantUnParcoursAppliquesApres) {
  TAssociationCardinalCardinal a(0, false);
  for (std::uint32_t k = 1; k <= 6; ++k) a.Associer(k, k);
  std::uint32_t k = 0, v = 0;
  for (bool encore = a.PremiereEntree(k, v); encore; encore = a.EntreeSuivante(k, v))
    if (k % 2 == 0) a.MarquerPourRetrait(k, v);
  // Marking alone removes nothing, so the walk saw all six entries. The marks carry the values
  // still held, and the even keys go together when applied.
  EXPECT_EQ(a.Nombre(), 6);
  EXPECT_EQ(a.AppliquerRetraits(), 3);
  EXPECT_EQ(Contenu(a), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {3, 3}, {5, 5}}));
}

// --- Byte strings: case-sensitive, a prefix comes first.
TEST(Association, ClesChainesSensiblesALaCasseEtPrefixeDAbord) {
  TAssociationStringClass a(false, false);
  a.Associer("abc", &TObject::Classe());
  a.Associer("Abc", &TObjetInterfacable::Classe());
  a.Associer("ab", &TListeObjetsInterfacable::Classe());
  a.Associer("\xE9t\xE9", &TCustomComparable::Classe());
  std::vector<String> cles;
  String k;
  for (bool encore = a.PremiereCle(k); encore; encore = a.CleSuivante(k)) cles.push_back(k);
  // Bytes are compared as unsigned: 'A' (0x41) precedes 'a' (0x61), and 0xE9 comes after the ASCII
  // letters, where a signed char would put it first.
  EXPECT_EQ(cles, (std::vector<String>{"Abc", "ab", "abc", "\xE9t\xE9"}));
  EXPECT_EQ(a.Valeur("abc"), &TObject::Classe());
  EXPECT_EQ(a.Valeur("ABC"), nullptr);
}

// --- Owned objects.
class TSuivi : public TObject {
 public:
  // Counts its own destructions under its id in a map of the caller. Only a reference is kept, so
  // the map must outlive the objects; the tests declare it before the association.
  explicit TSuivi(std::map<int, int>& liberes, int id) : liberes_(liberes), id_(id) {}
  ~TSuivi() override { ++liberes_[id_]; }

 private:
  std::map<int, int>& liberes_;
  int id_;
};

TEST(Association, ProprietaireLibereCeQuIlRetireEtCeQuIlRemplace) {
  std::map<int, int> liberes;
  {
    TAssociationCardinalObjet a(true, false);
    a.Associer(1, new TSuivi(liberes, 1));
    a.Associer(2, new TSuivi(liberes, 2));
    // A null pointer is the null value here, so this removes key 1 and frees its object.
    a.Associer(1, nullptr);
    EXPECT_EQ(liberes[1], 1);
    // The replaced object has no other owner.
    a.Associer(2, new TSuivi(liberes, 3));
    EXPECT_EQ(liberes[2], 1);
    a.Associer(4, new TSuivi(liberes, 4));
    EXPECT_EQ(a.RetirerCle(4), 1);
    EXPECT_EQ(liberes[4], 1);
  }
  EXPECT_EQ(liberes[3], 1) << "Vider at destruction frees what is left";
  // A count above 1 would reveal an object deleted twice, which the checks on single ids could
  // miss.
  for (const auto& [id, n] : liberes) EXPECT_EQ(n, 1) << "object " << id << " freed " << n << " times";
}

TEST(Association, ObjetPartageLibereQuandSaDerniereCleSEnVa) {
  std::map<int, int> liberes;
  auto* partage = new TSuivi(liberes, 1);
  {
    TAssociationStringObject a(true, true);
    a.Associer("x", partage);
    a.Associer("y", partage);
    a.Associer("z", new TSuivi(liberes, 2));
    // Key y still holds the object, so removing x must not free it; replacing the value of y does.
    a.RetirerCle("x");
    EXPECT_EQ(liberes[1], 0);
    // Replacing y's value leaves the object to no key.
    a.Associer("y", new TSuivi(liberes, 3));
    EXPECT_EQ(liberes[1], 1);
    // Object 2 is now under both z and w when the association is destroyed.
    a.Associer("w", a.Valeur("z"));
  }
  EXPECT_EQ(liberes[2], 1) << "a shared object is freed once by Vider";
  EXPECT_EQ(liberes[3], 1);
}

TEST(Association, NonProprietaireNeLibereRien) {
  std::map<int, int> liberes;
  TSuivi objet(liberes, 1);
  {
    TAssociationCardinalObjet a(false, false);
    a.Associer(1, &objet);
    a.Associer(1, nullptr);
    a.Associer(2, &objet);
  }
  // Checked before the local object reaches the end of its scope, since its own destructor would
  // add 1. An association that owned it would have deleted an object on the stack.
  EXPECT_EQ(liberes[1], 0);
}

// --- Event-id lists as values, and the null values of the members.
TEST(Association, ListesDEventsCommeValeurs) {
  TAssociationObjetTypeListeEventId a;
  TObject abonne;
  EXPECT_TRUE(a.Valeur(&abonne).Ids.empty()) << "absent key: the empty list";
  a.Associer(&abonne, TypeListeEventId::DepuisTableau({1, 2}));
  // Equality ignores the order of the ids, so the stored list stays {1, 2}. The empty list is the
  // null value, and associating it below removes the key.
  a.Associer(&abonne, TypeListeEventId::DepuisTableau({2, 1}));  // equal lists: nothing changes
  EXPECT_EQ(a.Valeur(&abonne).Ids, (std::vector<TypeEventId>{1, 2}));
  a.Associer(&abonne, TypeListeEventId{});
  EXPECT_EQ(a.Nombre(), 0);

  TAssociationClasseClasse cc;
  // For an absent key this association answers the class TObject, its null value, and not a null
  // pointer.
  EXPECT_EQ(cc.Valeur(&TObjetInterfacable::Classe()), &TObject::Classe());
}

TEST(ListeEventId, UnionInclusionEgalite) {
  auto a = TypeListeEventId::DepuisTableau({1, 2, 2});
  auto b = TypeListeEventId::DepuisTableau({3, 2, 3});
  // The union keeps the first list as it is, repeats included, and adds only ids not yet present:
  // from {3, 2, 3} just one 3 is added.
  EXPECT_EQ(TypeListeEventId::Union(a, b).Ids, (std::vector<TypeEventId>{1, 2, 2, 3}));
  EXPECT_TRUE(TypeListeEventId::EstInclusDans({}, b));
  EXPECT_TRUE(TypeListeEventId::EstStrictementInclusDans(TypeListeEventId::DepuisId(2), a));
  EXPECT_FALSE(TypeListeEventId::EstStrictementInclusDans(a, a));
  EXPECT_TRUE(TypeListeEventId::Egale(TypeListeEventId::DepuisTableau({1, 2}), TypeListeEventId::DepuisTableau({2, 1})));
  // Repeats count in equality: {1, 1} is not {1}, though both hold the same single id.
  EXPECT_FALSE(TypeListeEventId::Egale(TypeListeEventId::DepuisTableau({1, 1}), TypeListeEventId::DepuisTableau({1})));
  EXPECT_EQ(TypeListeEventId::Longueur(a), 3);
}

// The searches of the template, opened for the tests.
class TAssociationOuverte : public TAssociation<std::uint32_t, std::uint32_t> {
 public:
  // The null value is the largest 32-bit number, so that 0 can serve as an ordinary value. The
  // using lines below make the inherited searches callable from the tests.
  TAssociationOuverte(bool clesUniques, bool indexParValeur)
      : TAssociation(0xFFFFFFFFu, clesUniques, false, indexParValeur) {}
  using TAssociation::AjouterEntree;
  using TAssociation::ChercherCle;
  using TAssociation::ChercherCleValeur;
  using TAssociation::ChercherValeur;
  using TAssociation::ChercherValeurCle;
};

class RechercheAssociation : public ::testing::TestWithParam<CasRecherche> {};

// Keys repeated (each with its own value) and values shared by several keys:
// every search gives the first equal entry, else where the entry would go.
TEST_P(RechercheAssociation, PremierEgalSinonPlaceDInsertion) {
  const CasRecherche& c = GetParam();
  const std::uint32_t cherchee = std::uint32_t(c.Cherchee);
  // The same sorted list is loaded twice: as keys in cles, each with its index as value, and as
  // values in valeurs, each under its index as key. For 10, 20, 20, 30 and a search for 20,
  // Premier() is 1 and Apres() is 3.
  TAssociationOuverte cles(false, false);
  TAssociationOuverte valeurs(true, true);
  for (std::size_t i = 0; i < c.Valeurs.size(); ++i) {
    std::int32_t p = -1;
    // The search comes before the insertion because it sets p to the place where AjouterEntree
    // must put the entry to keep the order.
    EXPECT_FALSE(cles.ChercherCleValeur(std::uint32_t(c.Valeurs[i]), std::uint32_t(i), p));
    cles.AjouterEntree(std::uint32_t(c.Valeurs[i]), std::uint32_t(i), p);
    valeurs.Associer(std::uint32_t(i), std::uint32_t(c.Valeurs[i]));
  }
  std::int32_t p = -1;
  EXPECT_EQ(cles.ChercherCle(cherchee, p), c.Present());
  EXPECT_EQ(p, c.Premier());
  EXPECT_EQ(cles.Existe(cherchee), c.Present());
  p = -1;
  EXPECT_EQ(valeurs.ChercherValeur(cherchee, p), c.Present());
  EXPECT_EQ(p, c.Premier());
  std::uint32_t cle = 99;
  EXPECT_EQ(valeurs.CleDeValeur(cherchee, cle), c.Present());
  if (c.Present()) {
    EXPECT_EQ(cle, std::uint32_t(c.Premier())) << "the smallest key holding the value";
  }
  // The pair searches: key 0 with the sought value sorts first among equal values.
  p = -1;
  // Key 0 holds the first value of the list, so the exact pair exists only if that value is the
  // one sought. Otherwise p is still the first place among equal values, as no key is smaller than
  // 0.
  EXPECT_EQ(valeurs.ChercherValeurCle(0, cherchee, p), !c.Valeurs.empty() && c.Valeurs[0] == c.Cherchee);
  EXPECT_EQ(p, c.Premier());
  p = -1;
  // 0xFFFFFFFE is larger than the indexes stored as values, so this pair sorts behind the entries
  // with the same key.
  EXPECT_EQ(cles.ChercherCleValeur(cherchee, 0xFFFFFFFEu, p), false);
  EXPECT_EQ(p, c.Apres());
}

INSTANTIATE_TEST_SUITE_P(Cas, RechercheAssociation, ::testing::ValuesIn(CasDeRecherche()),
                         [](const auto& info) { return NomDuCas(info.param); });

// Without a value index the value search read past the index it searches.
TEST(Association, CleDeValeurSansIndexDesValeursNeTrouveRien) {
  TAssociationCardinalCardinal a(0, false);
  a.Associer(1, 7);
  a.Associer(2, 8);
  std::uint32_t cle = 99;
  // Finding a key from its value needs the index, which the second constructor argument turns on.
  // Without it the answer is false even though key 1 holds 7, and the caller's variable is left
  // alone.
  EXPECT_FALSE(a.CleDeValeur(7, cle));
  EXPECT_EQ(cle, 99u);
}

}  // namespace
