// The typed parameter over a row reference.
#include "database/ParametreReferenceArticle.h"

#include <gtest/gtest.h>

#include <memory>

#include "Schema.h"
#include "kernel/objects/Formatter.h"
#include "support/Octets.h"
#include "platform/rtl/Chaine.h"

namespace {

using T = MorceauOctets;
using ParametreReferenceArticle = SchemaFixture;

// The parameter holds a reference when written, but the stream has no field for it, so reading
// back gives the null reference. Each text follows its length on four bytes, low byte first: 1A is
// 26, the length of the class name.
TEST_F(ParametreReferenceArticle, EncadreNEcritQueLeNomEtRelitLaReferenceNulle) {
  AjouterPays("France", 33);
  TParametreReferenceArticle p("r");
  p.SetValeur(Ref(pays, 1));
  TBinaryFormatter f;
  f.EcrireObjet(&p, nullptr);
  EXPECT_EQ(OctetsEcrits(f), Octets({"1A 00 00 00", T::Texte("TParametreReferenceArticle"),  // class
                                     "03 00 00 00", T::Texte("NIL"),                         // no mode
                                     "01 00 00 00 72",                                      // name
                                     "00 00 00 00",                                         // IndiceElement
                                     "00"}));                                               // not temporary

  // Read back framed: found by class name, and holding no row.
  f.DefinirPosition(0);
  // The class asked for is the base class; the actual one comes from the name in the stream. The
  // check on ClassType must precede the static_cast that relies on it.
  std::unique_ptr<TObject> lu(f.LireObjet(TCustomParametre::Classe()));
  ASSERT_NE(lu, nullptr);
  ASSERT_EQ(&lu->ClassType(), &TParametreReferenceArticle::Classe());
  auto* relu = static_cast<TParametreReferenceArticle*>(lu.get());
  EXPECT_EQ(relu->Nom, "r");
  EXPECT_TRUE(EstReferenceNulle(relu->GetValeur()));
  EXPECT_EQ(relu->GetValeur().Table, nullptr);
  EXPECT_EQ(relu->GetValeur().IndiceArticle, kMaxInt);
  EXPECT_FALSE(f.LectureEchouee());
  // The position reaches the end only if reading consumes exactly the fields that were written.
  EXPECT_EQ(f.Position(), f.Taille());

  // Read into a parameter that held a reference: the reference is dropped.
  TBinaryFormatter nu;
  // Ecrire called directly skips the framing of EcrireObjet, so Lire must be its counterpart here,
  // on an object that already exists.
  p.Ecrire(nu, nullptr);
  nu.DefinirPosition(0);
  p.Lire(nu, nullptr);
  EXPECT_TRUE(EstReferenceNulle(p.GetValeur()));
  EXPECT_EQ(p.GetValeur().Table, nullptr);
}

// Affecter copies the name along with the reference, so "c" becomes "s". Row 4 does not exist, as
// no country is added: the parameter stores the reference without looking it up. A parameter of
// another class is refused by an exception.
TEST_F(ParametreReferenceArticle, NAucunNomDeTypeEtSeCopieDansSonMembre) {
  EXPECT_EQ(TCustomParametre::ClasseDuType("TYPEREFERENCEARTICLE"), nullptr);
  TParametreReferenceArticle source("s"), cible("c");
  source.SetValeur(Ref(pays, 4));
  cible.Affecter(&source);
  EXPECT_EQ(cible.Nom, "s");
  EXPECT_TRUE(MemeArticle(cible.GetValeur(), Ref(pays, 4)));
  TParametreInteger intrus("i");
  EXPECT_THROW(cible.Affecter(&intrus), EInvalidCast);
}

TEST_F(ParametreReferenceArticle, TraceNommeLaTablePuisLaLigne) {
  AjouterPays("France", 33);
  AjouterPays("Italie", 39);
  TParametreReferenceArticle p("r");
  TCustomTraceur traceur;
  const String classeSeule = "TParametreReferenceArticle\r\n";
  EXPECT_EQ(p.Tracer(false, &traceur), classeSeule);  // null: no parameter block

  p.SetValeur(Ref(pays, 2));
  TCustomTraceur autre;
  const String ligneTable = "    Table = Table de 'TPays' (2 élément(s))\r\n"_cp;
  // Ref takes a row number from 1 while the trace prints the stored index from 0, so row 2 appears
  // as 1. The 2 in the table line is the number of countries added.
  EXPECT_EQ(p.Tracer(false, &autre),
            "TParametreReferenceArticle\r\n  TypeReferenceArticle\r\n" + ligneTable + "    IndiceArticle = 1\r\n");

  // Either part missing makes the reference null, and the block goes.
  TypeReferenceArticle sansTable;
  // Index 0 is a valid row, so only the missing table makes this reference null. The Ref(pays,
  // kMaxInt) case is the reverse: a table without a row.
  sansTable.IndiceArticle = 0;
  p.SetValeur(sansTable);
  EXPECT_EQ(p.Tracer(false, &autre), classeSeule);
  p.SetValeur(Ref(pays, kMaxInt));
  EXPECT_EQ(p.Tracer(false, &autre), classeSeule);
}

}  // namespace
