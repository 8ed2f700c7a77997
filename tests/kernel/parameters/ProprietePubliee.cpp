/*
 * Checks how a class's published properties become descriptions, and how these are listed,
 * written, read and traced. Properties are declared on the class itself; a list built from that
 * class then holds one description per index, and TParametrePublie adds a parameter chosen by type
 * name. Ownership differs: TListeProprietesPubliees leaves its descriptions to the caller when
 * built from a class but frees those it has read, while a parameter list follows its option.
 * Reading turns class names back into classes, so a class has to be registered by name to be
 * found.
 */
#include "kernel/parameters/ProprietePubliee.h"

#include <gtest/gtest.h>

#include <memory>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Parametres.h"
#include "support/Octets.h"
#include "support/Passe.h"

namespace {

using T = MorceauOctets;

// A small family whose published properties are declared once per class.
class TBaseDecrite : public TObject {
  VR_CLASSE(TBaseDecrite, TObject)
  TBaseDecrite() = default;
};
class TDecrite : public TBaseDecrite {
  VR_CLASSE(TDecrite, TBaseDecrite)
  TDecrite() = default;
};
// Has no properties and is not registered by name, so it also serves as an owner that cannot be
// found again on reading.
class TSansPropriete : public TObject {
  VR_CLASSE(TSansPropriete, TObject)
  TSansPropriete() = default;
};
// Its single property has index 2, which leaves positions 0 and 1 without a declaration.
class TAvecTrou : public TObject {
  VR_CLASSE(TAvecTrou, TObject)
  TAvecTrou() = default;
};

}  // namespace

VR_CLASSE_IMPL(TBaseDecrite)
VR_CLASSE_IMPL(TDecrite)
VR_CLASSE_IMPL(TSansPropriete)
VR_CLASSE_IMPL(TAvecTrou)

namespace {

// Fills the fields these tests vary. By default there is no declared class and the property is
// stored.
TInfoPropriete Info(const char* nom, const char* type, TTypeKind genre, std::int32_t index,
                    const TClass* classe = nullptr, bool stockee = true) {
  TInfoPropriete p;
  p.Nom = nom;
  p.NomType = type;
  p.Genre = genre;
  p.Index = index;
  p.ClasseDeclaree = classe;
  p.Stockee = stockee;
  return p;
}

class ProprietesPubliees : public ::testing::Test {
 protected:
  // gtest calls this once for each suite using the fixture, so it runs again for
  // ListeParametresRelue. Declaring the same properties twice must not lengthen the tables, whose
  // sizes the tests check.
  static void SetUpTestSuite() {
    TBaseDecrite::Classe().DeclarerPropriete(Info("Nombre", "Integer", TTypeKind::tkInteger, 0));
    TBaseDecrite::Classe().DeclarerPropriete(Info("Texte", "string", TTypeKind::tkLString, 1));
    TDecrite::Classe().DeclarerPropriete(Info("Compte", "Cardinal", TTypeKind::tkInteger, 2, nullptr, false));
    // Published again by the descendant: keeps its place.
    TDecrite::Classe().DeclarerPropriete(Info("Nombre", "Integer", TTypeKind::tkInteger, 0));
    TDecrite::Classe().DeclarerPropriete(Info("Objet", "TObject", TTypeKind::tkClass, 3, &TObject::Classe()));
    // An index beyond the number of declared properties, to create the gap tested further down.
    TAvecTrou::Classe().DeclarerPropriete(Info("Loin", "Integer", TTypeKind::tkInteger, 2));
    EnregistrerClasse(TBaseDecrite::Classe());
    EnregistrerClasse(TDecrite::Classe());
  }
};

TEST_F(ProprietesPubliees, TableDeLaClasseAvecLesAncetresDAbord) {
  // The ancestor's properties come first: Nombre and Texte, then Compte and Objet. Nombre,
  // declared again by TDecrite, replaces the inherited entry in place, so there are four
  // properties and not five.
  const auto proprietes = TDecrite::Classe().Proprietes();
  ASSERT_EQ(proprietes.size(), 4u);
  struct Attendu {
    const char* nom;
    const char* type;
    TTypeKind genre;
    bool stockee;
    std::int32_t index;
  };
  const Attendu attendus[] = {{"Nombre", "Integer", TTypeKind::tkInteger, true, 0},
                              {"Texte", "string", TTypeKind::tkLString, true, 1},
                              {"Compte", "Cardinal", TTypeKind::tkInteger, false, 2},
                              {"Objet", "TObject", TTypeKind::tkClass, true, 3}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(proprietes[i]->Nom, attendus[i].nom);
    EXPECT_EQ(proprietes[i]->NomType, attendus[i].type);
    EXPECT_EQ(proprietes[i]->Genre, attendus[i].genre);
    EXPECT_EQ(proprietes[i]->Stockee, attendus[i].stockee);
    EXPECT_EQ(proprietes[i]->Index, attendus[i].index);
  }
  // The republished property is the descendant's own declaration.
  EXPECT_EQ(proprietes[0], &TDecrite::Classe().ProprietesPropres()[1]);
  EXPECT_EQ(TBaseDecrite::Classe().Proprietes().size(), 2u);
}

TEST_F(ProprietesPubliees, ListeDesDescriptionsDansLOrdreFixe) {
  TListeProprietesPubliees liste(&TDecrite::Classe());
  ASSERT_EQ(liste.NombreElements(), 4);
  EXPECT_EQ(liste.Propriete(1)->Libelle, "Texte");
  // The type name is put in capitals, the form the parameter registry is searched with; the label
  // keeps its case.
  EXPECT_EQ(liste.Propriete(1)->NomDuType, "STRING");
  EXPECT_EQ(liste.Propriete(1)->Genre, 10);
  // The property was declared without a class, and its description gives TObject instead of null.
  EXPECT_EQ(liste.Propriete(1)->ClasseDeclaree, &TObject::Classe());
  EXPECT_FALSE(liste.Propriete(2)->Stocke);
  EXPECT_EQ(liste.Propriete(3)->ClasseDeclaree, &TObject::Classe());
  EXPECT_EQ(liste.Propriete(0)->ClasseProprietaire, &TDecrite::Classe());
  // A list built from a class does not free its descriptions, so the test has to.
  for (std::int32_t i = 0; i < liste.NombreElements(); ++i) delete liste.Propriete(i);
}

// The descriptions a list reads have no other holder: the list owns them and
// frees them with itself, though the list it was written from did not.
TEST_F(ProprietesPubliees, ListeRelueLibereSesDescriptions) {
  TBinaryFormatter f;
  {
    // The scope ends the written list and its descriptions before the reading starts, so what is
    // read back can rest only on the bytes.
    TListeProprietesPubliees liste(&TDecrite::Classe());
    f.EcrireObjet(&liste, nullptr);
    for (std::int32_t i = 0; i < liste.NombreElements(); ++i) delete liste.Propriete(i);
  }
  f.DefinirPosition(0);
  std::unique_ptr<TObject> lu(f.LireObjet(TListeProprietesPubliees::Classe()));
  // Cast to a reference, so a wrong class throws here instead of giving a null to check.
  auto& liste = dynamic_cast<TListeProprietesPubliees&>(*lu);
  ASSERT_EQ(liste.NombreElements(), 4);
  EXPECT_EQ(liste.Propriete(1)->Libelle, "Texte");
  // The option is on for a list that was read, which is why no deletion loop follows as in the
  // test above.
  EXPECT_TRUE(liste.LibererElements());
}

// A parameter list frees its descriptions itself: reading one keeps the
// ownership option its stream gave, so that a list made for a class (option
// off) writes the same bytes once read back.
class ListeParametresRelue : public ProprietesPubliees, public ::testing::WithParamInterface<bool> {};

TEST_P(ListeParametresRelue, GardeLOptionDePossessionDuFlux) {
  const bool possede = GetParam();
  TBinaryFormatter f;
  {
    TListeParametresPublies liste(&TBaseDecrite::Classe());
    // Set before writing, since the stream records the option and both settings have to be tried.
    liste.SetLibererElements(possede);
    f.EcrireObjet(&liste, nullptr);
  }
  const auto ecrits = OctetsEcrits(f);
  // Class name, "NIL", then the option as the array body's first byte.
  const auto debut = Octets({"17 00 00 00", T::Texte("TListeParametresPublies"), "03 00 00 00", T::Texte("NIL"),
                             possede ? "01" : "00", "20 00 00 00"});
  // Needed before the comparison: std::equal takes its length from debut and would run past the
  // end of a shorter ecrits.
  ASSERT_GE(ecrits.size(), debut.size());
  EXPECT_TRUE(std::equal(debut.begin(), debut.end(), ecrits.begin()));
  f.DefinirPosition(0);
  std::unique_ptr<TObject> lu(f.LireObjet(TListeParametresPublies::Classe()));
  auto& liste = dynamic_cast<TListeParametresPublies&>(*lu);
  ASSERT_EQ(liste.NombreElements(), 2);
  EXPECT_EQ(liste.LibererElements(), possede);
  TBinaryFormatter g;
  g.EcrireObjet(&liste, nullptr);
  // Stronger than checking the option: any field lost or changed in reading would alter the second
  // set of bytes.
  EXPECT_EQ(OctetsEcrits(g), ecrits);
}

INSTANTIATE_TEST_SUITE_P(Option, ListeParametresRelue, ::testing::Bool());

// A list holds descriptions only: an element of another class is refused
// before it is built, not taken for a description.
TEST_F(ProprietesPubliees, ListeRefuseUnElementQuiNEstPasUneDescription) {
  // A plain object array holding an integer array, written bare and then read as if it were a list
  // of descriptions.
  TArrayOfTObject intrus(32, true, true, false);
  intrus.Ajouter(new TArrayOfInteger(4, false, false, false));
  TBinaryFormatter f;
  intrus.Ecrire(f, nullptr);
  f.EcrireString("");
  f.EcrireString("");
  f.DefinirPosition(0);
  TListeProprietesPubliees lu(TVierge{});
  EXPECT_THROW(lu.Lire(f, nullptr), EClasseInconnue);
}

TEST_F(ProprietesPubliees, ClasseSansProprieteDonneUneListeVide) {
  TListeProprietesPubliees liste(&TSansPropriete::Classe());
  EXPECT_EQ(liste.NombreElements(), 0);
  TListeProprietesPubliees aucune(nullptr);
  EXPECT_EQ(aucune.NombreElements(), 0);
  // Even without a class to describe, the list knows what its elements are; reading relies on this
  // to refuse others.
  EXPECT_EQ(aucune.ClasseElement, &TProprietePubliee::Classe());
}

TEST_F(ProprietesPubliees, IndexAuDelaDeLaPositionLaisseDesEntreesVides) {
  TListeParametresPublies liste(&TAvecTrou::Classe());
  // The count is the highest index plus one: 2 + 1 = 3. The gap is filled with descriptions of
  // kind 0 that have no parameter, so Propriete(i) can be used at each position but Parametre(i)
  // has to be checked for null.
  ASSERT_EQ(liste.NombreElements(), 3);
  EXPECT_EQ(liste.Propriete(0)->Libelle, "");
  EXPECT_EQ(liste.Propriete(0)->Genre, 0);
  EXPECT_EQ(liste.Parametre(0), nullptr);
  EXPECT_EQ(liste.Propriete(2)->Libelle, "Loin");
  ASSERT_NE(liste.Parametre(2), nullptr);
}

TEST_F(ProprietesPubliees, ParametresPubliesTypesParNomDeType) {
  TListeParametresPublies liste(&TDecrite::Classe());
  ASSERT_EQ(liste.NombreElements(), 4);
  // The class follows from the type name in capitals: "Integer" becomes INTEGER and gives
  // TParametreInteger, "string" becomes STRING. This depends on the registry holding its usual
  // entries.
  EXPECT_EQ(&liste.Parametre(0)->ClassType(), &TParametreInteger::Classe());
  EXPECT_EQ(&liste.Parametre(1)->ClassType(), &TParametreString::Classe());
  EXPECT_EQ(&liste.Parametre(2)->ClassType(), &TParametreCardinal::Classe());
  EXPECT_EQ(&liste.Parametre(3)->ClassType(), &TParametreObject::Classe());
  EXPECT_EQ(liste.Parametre(1)->Nom, "Texte");
  // The description owns its parameter, so the collector must not be given it too.
  EXPECT_FALSE(liste.Parametre(1)->Temporaire);
}

// ---------------------------------------------------------------------------
TEST(DescriptionPubliee, GenreDixSansCinquiemeValeur) {
  // Kind 10 writes four values: owner class name, label, type name and kind. The declared class,
  // TObject here, is not written.
  TProprietePubliee d(&TSansPropriete::Classe(), "Nom", "string", 10, &TObject::Classe(), true);
  TBinaryFormatter f;
  d.Ecrire(f, nullptr);
  EXPECT_EQ(OctetsEcrits(f), Octets({"0E 00 00 00", T::Texte("TSansPropriete"), "03 00 00 00", T::Texte("Nom"),
                                     "06 00 00 00", T::Texte("STRING"), "0A 00 00 00"}));
}

TEST(DescriptionPubliee, GenreSeptAvecLaClasseDeclaree) {
  // Kind 7 adds a fifth value, the name of the declared class. That name is found again on
  // reading, whereas the owner's is not and gives null.
  TProprietePubliee d(&TSansPropriete::Classe(), "O", "TProprietePubliee", 7, &TProprietePubliee::Classe(), true);
  TBinaryFormatter f;
  d.Ecrire(f, nullptr);
  EXPECT_EQ(OctetsEcrits(f),
            Octets({"0E 00 00 00", T::Texte("TSansPropriete"), "01 00 00 00", T::Texte("O"), "11 00 00 00",
                    T::Texte("TPROPRIETEPUBLIEE"), "07 00 00 00", "11 00 00 00", T::Texte("TProprietePubliee")}));
  f.DefinirPosition(0);
  TProprietePubliee lu(TVierge{});
  lu.Lire(f, nullptr);
  EXPECT_EQ(lu.ClasseDeclaree, &TProprietePubliee::Classe());
  EXPECT_EQ(lu.ClasseProprietaire, nullptr);  // not registered by name
  EXPECT_EQ(lu.Libelle, "O");
}

TEST(DescriptionPubliee, ClasseTObjectRelueResteNonDefinie) {
  TProprietePubliee d(nullptr, "O", "TObject", 7, &TObject::Classe(), true);
  TBinaryFormatter f;
  d.Ecrire(f, nullptr);
  f.DefinirPosition(0);
  TProprietePubliee lu(TVierge{});
  lu.Lire(f, nullptr);
  // TObject as declared class comes back as null, so code using a description that was read must
  // accept null for kind 7 as well.
  EXPECT_EQ(lu.ClasseDeclaree, nullptr);
  EXPECT_EQ(lu.Genre, 7);
}

TEST(DescriptionPubliee, ParametrePublieEncadreSonParametre) {
  // "Boolean" leads to a TParametreBooleen, already created by the constructor. Its complete
  // frame, class name included, becomes the fifth value of the description.
  TParametrePublie d(&TSansPropriete::Classe(), "B", "Boolean", 3, &TObject::Classe(), true);
  ASSERT_NE(d.Parametre(), nullptr);
  static_cast<TParametreBooleen*>(d.Parametre())->SetValeur(true);
  TBinaryFormatter f;
  d.Ecrire(f, nullptr);
  EXPECT_EQ(OctetsEcrits(f),
            Octets({"0E 00 00 00", T::Texte("TSansPropriete"), "01 00 00 00", T::Texte("B"), "07 00 00 00",
                    T::Texte("BOOLEAN"), "03 00 00 00", "11 00 00 00", T::Texte("TParametreBooleen"),
                    "03 00 00 00", T::Texte("NIL"), "01 00 00 00", T::Texte("B"), "00 00 00 00", "00", "01"}));
  f.DefinirPosition(0);
  TParametrePublie lu(TVierge{});
  lu.Lire(f, nullptr);
  ASSERT_NE(lu.Parametre(), nullptr);
  EXPECT_TRUE(static_cast<TParametreBooleen*>(lu.Parametre())->GetValeur());
}

// A stream may mark the parameter temporary; the description owns it all the
// same, so the collector's next pass must not free it under the description.
TEST(DescriptionPubliee, ParametreLuMarqueTemporaireAppartientALaDescription) {
  // Written by hand to set the flag: of the last two bytes, the first marks the parameter
  // temporary and the second is its value, true.
  const auto octets = Octets({"00 00 00 00", "01 00 00 00", T::Texte("B"), "07 00 00 00", T::Texte("BOOLEAN"),
                              "03 00 00 00", "11 00 00 00", T::Texte("TParametreBooleen"), "03 00 00 00",
                              T::Texte("NIL"), "01 00 00 00", T::Texte("B"), "00 00 00 00", "01", "01"});
  TBinaryFormatter f;
  f.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  f.DefinirPosition(0);
  auto lu = std::make_unique<TParametrePublie>(TVierge{});
  lu->Lire(f, nullptr);
  ASSERT_NE(lu->Parametre(), nullptr);
  // Reading the parameter alone would hand it to the collector, so the description has to make it
  // permanent again. If it did not, the pass below would free it and the description would free it
  // a second time.
  ASSERT_FALSE(lu->Parametre()->EstTemporaire());
  EXPECT_FALSE(lu->Parametre()->Temporaire);
  PasseRamasseMiettes();
  EXPECT_TRUE(static_cast<TParametreBooleen*>(lu->Parametre())->GetValeur());
  lu.reset();  // frees the parameter once (ASan)
}

TEST(DescriptionPubliee, ObjetEncadreQuiNEstPasUnParametreEstRefuse) {
  // A description framed where the parameter should be: a known class, but of the wrong family.
  TProprietePubliee intrus(nullptr, "x", "Integer", 1, &TObject::Classe(), true);
  TBinaryFormatter f;
  f.EcrireString("");
  f.EcrireString("P");
  f.EcrireString("INTEGER");
  f.EcrireInteger(1);
  f.EcrireObjet(&intrus, nullptr);
  f.DefinirPosition(0);
  TParametrePublie lu(TVierge{});
  EXPECT_ANY_THROW(lu.Lire(f, nullptr));
  // After the failure the description must not keep the object it refused.
  EXPECT_EQ(lu.Parametre(), nullptr);
}

TEST(DescriptionPubliee, TraceDesChampsEtDuParametre) {
  TParametrePublie d(nullptr, "N", "Integer", 1, &TObject::Classe(), true);
  TCustomTraceur traceur;
  EXPECT_EQ(d.Tracer(false, &traceur), "TParametrePublie\r\n  Libelle = N\r\n  NomDuType = INTEGER\r\n  Type = tkInteger\r\n"
                                       // The parameter's block is one value of several lines, each
                                       // indented by the writer.
                                       "  Parametre = TParametreInteger\r\n    INTEGER\r\n      Valeur = 0\r\n  \r\n");
  // Called on the class, so it can answer for a missing object.
  EXPECT_EQ(TProprietePubliee::TexteTrace(nullptr), "NULL");
}

// The secret mark travels from the property's information to the parameter, whose trace then shows
// stars. The literal used as value is in two pieces because "c" is a hexadecimal digit and would
// otherwise be read as part of the escape before it.
TEST(DescriptionPubliee, ParametreDUneProprieteSecreteNeTraceQueDesEtoiles) {
  TInfoPropriete info = Info("MotDePasse", "string", TTypeKind::tkLString, 0);
  info.Secrete = true;
  // The first argument chooses the class of description to build. The result has the base type,
  // hence the cast that follows, and belongs to the caller.
  std::unique_ptr<TProprietePubliee> d(
      TProprietePubliee::CreerDepuisInfo(TParametrePublie::Classe(), &TSansPropriete::Classe(), info));
  auto* publie = dynamic_cast<TParametrePublie*>(d.get());
  ASSERT_NE(publie, nullptr);
  // A coded form is no safer in a trace than the clear one.
  static_cast<TParametreString*>(publie->Parametre())->SetValeur("\x8F\x12" "code");
  TCustomTraceur traceur;
  const String texte = d->Tracer(false, &traceur);
  EXPECT_NE(texte.find("Valeur = ***"), String::npos);
  EXPECT_EQ(texte.find("code"), String::npos);
}

// These numbers are the ones descriptions write to streams, so a kind's number must stay the same
// for older data to be read correctly.
TEST(DescriptionPubliee, NomsDesGenres) {
  EXPECT_EQ(GenreProprieteEnChaine(0), "tkUnknown");
  EXPECT_EQ(GenreProprieteEnChaine(7), "tkClass");
  EXPECT_EQ(GenreProprieteEnChaine(10), "tkLString");
  EXPECT_EQ(GenreProprieteEnChaine(17), "tkDynArray");
}

}  // namespace
