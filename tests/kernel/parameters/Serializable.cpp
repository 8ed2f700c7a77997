/*
 * Checks that properties declared on a class become an indexed parameter list in each object, and
 * that this list drives writing, reading and tracing. The suite's set-up declares the properties
 * and registers the classes, which has to happen before a test builds or reads an object.
 * Accessors go through the index alone, and a descendant can change the kind of list by overriding
 * CreerParametres. Other tests cover the exact bytes written, the temporary flag across threads
 * and the masking of a secret value.
 */
#include "kernel/parameters/Serializable.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "kernel/parameters/Parametres.h"
#include "support/Octets.h"
#include "support/Passe.h"

namespace {

// A descendant that declares only properties: an Integer, a string, and a
// password that must never reach a trace.
class TCompte : public TSerializable {
  VR_CLASSE(TCompte, TSerializable)
  explicit TCompte(bool temporaire = false) : TSerializable(temporaire) {}
  // The accessors name a parameter by position, so these indices must match those declared in
  // SetUpTestSuite: 0 for the integer, 1 and 2 for the strings. Moving one means moving the other.
  std::int32_t Numero() { return GetParametreEntier(0); }
  void SetNumero(std::int32_t v) { SetParametreEntier(0, v); }
  String Titulaire() { return GetParametreChaine(1); }
  void SetTitulaire(const String& v) { SetParametreChaine(1, v); }
  void SetMotDePasse(const String& v) { SetParametreChaine(2, v); }
};

class TVide : public TSerializable {
  VR_CLASSE(TVide, TSerializable)
  TVide() = default;
};

// A published parameter of its own, and a descendant whose list is made of
// them: what a family of network orders does by overriding the list's making.
class TParametrePublieMarque : public TParametrePublie {
  VR_CLASSE(TParametrePublieMarque, TParametrePublie)
};

class TOrdreCompte : public TCompte {
  VR_CLASSE(TOrdreCompte, TCompte)
  TOrdreCompte() = default;
  // Returns a new list that the caller owns, as the tests show by putting it in a unique_ptr.
  // ClassType() gives the class of the actual object, so a further descendant would be described
  // as itself.
  TListeParametresPublies* CreerParametres() const override {
    return new TListeParametresPublies(&ClassType(), &TParametrePublieMarque::Classe());
  }
};

}  // namespace

// These stand after the unnamed namespace has closed; its names stay visible in the rest of this
// source file, so the classes can still be named here.
VR_CLASSE_IMPL(TCompte)
VR_CLASSE_IMPL(TVide)
VR_CLASSE_IMPL(TParametrePublieMarque)
VR_CLASSE_IMPL(TOrdreCompte)

namespace {

class Serialisables : public ::testing::Test {
 protected:
  // Runs once for the suite, not before each test, because properties are added to the class
  // itself and are shared by all its instances.
  static void SetUpTestSuite() {
    TCompte::Classe().DeclarerPropriete(ProprieteEntier("Numero", 0));
    TCompte::Classe().DeclarerPropriete(ProprieteChaine("Titulaire", 1));
    // The final true marks the value as secret: the trace prints it as three asterisks, while the
    // property is otherwise declared like the one above.
    TCompte::Classe().DeclarerPropriete(ProprieteChaine("MotDePasse", 2, true));
    EnregistrerClasse(TCompte::Classe());
    EnregistrerClasse(TVide::Classe());
  }
};

// The list is made by the object's class: a descendant's own making is the
// one used, for an instance as for a blank one.
TEST_F(Serialisables, DescendantFaitSaListeParSaPropreOperation) {
  TOrdreCompte ordre;
  ordre.SetNumero(7);
  TListeParametresPublies& liste = ordre.Parametres();
  // The three entries come from the properties declared on TCompte; TOrdreCompte declares none and
  // just changes the class of the elements.
  ASSERT_EQ(liste.NombreElements(), 3);
  for (std::int32_t i = 0; i < 3; ++i)
    EXPECT_NE(dynamic_cast<TParametrePublieMarque*>(liste.Propriete(i)), nullptr) << i;
  EXPECT_EQ(ordre.Numero(), 7);
  TOrdreCompte vierge{TVierge{}};
  std::unique_ptr<TListeParametresPublies> autre(vierge.CreerParametres());
  EXPECT_EQ(autre->ClasseElement, &TParametrePublieMarque::Classe());
  TCompte compte;
  std::unique_ptr<TListeParametresPublies> simple(compte.CreerParametres());
  EXPECT_EQ(dynamic_cast<TParametrePublieMarque*>(simple->Propriete(0)), nullptr);
}

TEST_F(Serialisables, EcritPuisRelitVierge) {
  TCompte compte;
  compte.SetNumero(42);
  compte.SetTitulaire("Dupont");
  for (bool avecTaille : {false, true}) {
    std::unique_ptr<TCustomFormatter> f;
    if (avecTaille) f = std::make_unique<TBinaryFormatterWithSize>();
    else f = std::make_unique<TBinaryFormatter>();
    f->EcrireObjet(&compte, nullptr);
    const auto octets = OctetsEcrits(*f);
    // Class name, "NIL", the temporary flag, then the framed parameter list.
    const auto debut = Octets({"07 00 00 00", MorceauOctets::Texte("TCompte"), "03 00 00 00",
                               MorceauOctets::Texte("NIL"), "00", "17 00 00 00",
                               MorceauOctets::Texte("TListeParametresPublies")});
    ASSERT_GE(octets.size(), debut.size());
    // Compares the opening bytes only. Each string is preceded by its length as a little-endian
    // 32-bit integer: 07 for the seven letters of TCompte, and hexadecimal 17, that is 23, for
    // TListeParametresPublies.
    EXPECT_TRUE(std::equal(debut.begin(), debut.end(), octets.begin()));
    f->DefinirPosition(0);
    std::unique_ptr<TCompte> lu(f->LireObjet<TCompte>());
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lu->Numero(), 42);
    EXPECT_EQ(lu->Titulaire(), "Dupont");
    EXPECT_EQ(f->Position(), f->Taille());
    // Read back, it writes what it was read from: a peer that passes it on
    // sends the same bytes.
    std::unique_ptr<TCustomFormatter> g;
    if (avecTaille) g = std::make_unique<TBinaryFormatterWithSize>();
    else g = std::make_unique<TBinaryFormatter>();
    g->EcrireObjet(lu.get(), nullptr);
    EXPECT_EQ(OctetsEcrits(*g), octets);
  }
}

TEST_F(Serialisables, ListeDUneAutreClasseEstRefuseeEtLaListeGardee) {
  TCompte compte;
  compte.SetNumero(7);
  TBinaryFormatter f;
  // Hand-writes the body of an object: the temporary flag, then a framed object where the
  // parameter list is expected.
  f.EcrireBooleen(false);
  TParametreInteger intrus("x");
  f.EcrireObjet(&intrus, nullptr);
  f.DefinirPosition(0);
  EXPECT_ANY_THROW(compte.Lire(f, nullptr));
  // The number set before the read survives, so the current list is not given up until the
  // incoming one has been accepted.
  EXPECT_EQ(compte.Numero(), 7);
}

TEST_F(Serialisables, TemporaireEcritRedevientTemporaireSurLeFilLecteur) {
  auto* compte = new TCompte(true);
  EXPECT_TRUE(compte->EstTemporaire());
  TBinaryFormatter f;
  f.EcrireObjet(compte, nullptr);
  PasseRamasseMiettes();  // frees the original
  bool tenuParLeLecteur = false, absentIci = true;
  TObject* lu = nullptr;
  std::thread lecteur([&] {
    f.DefinirPosition(0);
    lu = f.LireObjet<TCompte>();
    tenuParLeLecteur = static_cast<TCompte*>(lu)->EstTemporaire();
    // The reader thread runs its own pass before it ends, which releases the temporary it has just
    // read. Therefore lu must not be dereferenced after the join, and what the test needs from it
    // is copied into a boolean first.
    PasseRamasseMiettes();
  });
  lecteur.join();
  EXPECT_TRUE(tenuParLeLecteur);
  EXPECT_TRUE(absentIci);
}

TEST_F(Serialisables, PermanentNeToucheplusLeRamasseMiettes) {
  auto* compte = new TCompte(true);
  // Takes the object away from the garbage pass, which makes the explicit delete valid; the pass
  // that follows must then find nothing of it to free.
  compte->RendrePermanent();
  EXPECT_FALSE(compte->EstTemporaire());
  delete compte;
  PasseRamasseMiettes();
}

TEST_F(Serialisables, TraceMontreLesParametresSaufLeSecret) {
  TCompte compte;
  compte.SetNumero(3);
  compte.SetTitulaire("Durand");
  compte.SetMotDePasse("s3cr3t");
  TCustomTraceur traceur;
  const String texte = compte.Tracer(false, &traceur);
  EXPECT_EQ(texte,
            "TCompte\r\n"
            "  TParametreInteger\r\n    INTEGER\r\n      Valeur = 3\r\n"
            "  TParametreString\r\n    STRING\r\n      Valeur = Durand\r\n"
            "  TParametreString\r\n    STRING\r\n      Valeur = ***\r\n");
  // Besides the exact text, looks for the secret anywhere in the trace, so a change of layout
  // cannot hide a leak.
  EXPECT_EQ(texte.find("s3cr3t"), String::npos);
}

TEST_F(Serialisables, TraceEteinteDonneDesTextesVides) {
  TCompte compte;
  compte.SetTraceActive(false);
  // With tracing off the text is empty even when details are asked for and no tracer is given.
  EXPECT_EQ(compte.Tracer(true, nullptr), "");
  EXPECT_EQ(compte.TexteTrace(), "");
}

TEST_F(Serialisables, ClasseSansProprieteEcritUneListeVide) {
  using T = MorceauOctets;
  TVide vide;
  EXPECT_EQ(vide.Parametres().NombreElements(), 0);
  TBinaryFormatter f;
  f.EcrireObjet(&vide, nullptr);
  // Pins the full layout for an empty list. The integers are little-endian: 20 00 00 00 is 32, FF
  // FF FF 7F is 2147483647, the largest signed 32-bit value, and the final 10 00 00 00 announces
  // the 16 letters of TParametrePublie.
  EXPECT_EQ(OctetsEcrits(f), Octets({"05 00 00 00", T::Texte("TVide"), "03 00 00 00", T::Texte("NIL"),
                                     "00",  // not temporary
                                     "17 00 00 00", T::Texte("TListeParametresPublies"), "03 00 00 00",
                                     T::Texte("NIL"),
                                     // array body: not owning, no slot, duplicates, unsorted, 32 per
                                     // page, dynamic, no comparison parameter, no maximum, no element
                                     "00", "00 00 00 00", "01", "00", "20 00 00 00", "01", "00 00 00 00",
                                     "FF FF FF 7F", "00 00 00 00",
                                     "05 00 00 00", T::Texte("TVide"), "10 00 00 00", T::Texte("TParametrePublie")}));
  f.DefinirPosition(0);
  std::unique_ptr<TVide> lu(f.LireObjet<TVide>());
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(lu->Parametres().NombreElements(), 0);
  // The two class names that end the list come back as pointers to the class objects themselves,
  // so they can be compared by address.
  EXPECT_EQ(lu->Parametres().ClasseDecrite, &TVide::Classe());
  EXPECT_EQ(lu->Parametres().ClasseElement, &TParametrePublie::Classe());
}

}  // namespace
