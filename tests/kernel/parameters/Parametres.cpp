/*
 * Checks the typed parameters: their bytes, their round trip through two formatters, assignment,
 * the registry from type names to classes, ownership by the collector, and their traces. Ecrire
 * and Lire handle a parameter's bare contents, while EcrireObjet and LireObjet add the class name
 * that lets the reader choose what to build. Tests that read back first return to position 0. The
 * type registry is shared by the whole program, so a test that changes an entry has to put it
 * back.
 */
#include "kernel/parameters/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "kernel/services/RamasseMiettes.h"
#include "kernel/objects/CustomSerializable.h"
#include "support/Octets.h"
#include "support/Passe.h"

namespace {

using T = MorceauOctets;

std::unique_ptr<TCustomFormatter> Formatter(bool avecTaille) {
  if (avecTaille) return std::make_unique<TBinaryFormatterWithSize>();
  return std::make_unique<TBinaryFormatter>();
}

// The frame is the class name and "NIL"; the parameter's own contents follow. The total is 4 + 17
// for the class, 4 + 3 for "NIL", 4 + 3 for the name, 4 for the index, 1 for the flag and 1 for
// the value: 41.
TEST(Parametre, BooleenEncadreDonneLesQuaranteEtUnOctetsAttendus) {
  TParametreBooleen p("abc");
  p.SetValeur(true);
  TBinaryFormatter f;
  f.EcrireObjet(&p, nullptr);
  EXPECT_EQ(OctetsEcrits(f), Octets({"11 00 00 00", T::Texte("TParametreBooleen"),  // class
                                     "03 00 00 00", T::Texte("NIL"),                // no mode
                                     "03 00 00 00 61 62 63",                        // name
                                     "00 00 00 00",                                 // IndiceElement
                                     "00",                                          // not temporary
                                     "01"}));
  EXPECT_EQ(OctetsEcrits(f).size(), 41u);
}

TEST(Parametre, SingleEstEcritElargiEnDouble) {
  TParametreSingle p("s");
  p.SetValeur(0.5f);
  TBinaryFormatter f;
  p.Ecrire(f, nullptr);
  // 0.5 takes eight bytes, not four. As a double it is 3FE0000000000000 in hexadecimal, written
  // lowest byte first.
  EXPECT_EQ(OctetsEcrits(f), Octets({"01 00 00 00 73", "00 00 00 00", "00", "00 00 00 00 00 00 E0 3F"}));
}

TEST(Parametre, IndiceEtDrapeauTemporaireVoyagentAvecLeNom) {
  TParametreInteger p("n");
  p.IndiceElement = 7;
  p.SetValeur(-2);
  TBinaryFormatter f;
  p.Ecrire(f, nullptr);
  // Without a frame the contents start at the name. The index 7 comes next, then the flag, then -2
  // in two's complement, lowest byte first.
  EXPECT_EQ(OctetsEcrits(f), Octets({"01 00 00 00 6E", "07 00 00 00", "00", "FE FF FF FF"}));
}

// One case per member: a value is set, the parameter goes through a formatter
// framed, and the object read back must be of the same class with the same
// name and value.
struct CasAllerRetour {
  const char* nom;
  // The caller owns the new parameter.
  std::function<TCustomParametre*()> creer;
  // Casts without checking, so the classes must be compared before it is called.
  std::function<bool(TCustomParametre*, TCustomParametre*)> memeValeur;
};

// Builds the case for a member whose value can be compared with ==. The value is captured by copy,
// since the lambda runs long after this function has returned.
template <class P>
CasAllerRetour Cas(const char* nom, typename P::Type valeur) {
  return {nom,
          [valeur] {
            auto* p = new P("nom");
            p->SetValeur(valeur);
            return p;
          },
          [](TCustomParametre* a, TCustomParametre* b) {
            return static_cast<P*>(a)->GetValeur() == static_cast<P*>(b)->GetValeur();
          }};
}

// Values chosen to expose a loss: the largest 32-bit unsigned number, the smallest 32-bit integer
// (written as a subtraction because 2147483648 does not fit an int), an Int64 beyond 32 bits,
// fractions with no exact binary form, and text outside ASCII. 0.1f still compares equal because
// widening a float to double and back is exact.
const CasAllerRetour kMembres[] = {
    Cas<TParametreBooleen>("Booleen", true),
    Cas<TParametreCardinal>("Cardinal", 4294967295u),
    Cas<TParametreInteger>("Integer", -2147483647 - 1),
    Cas<TParametreInt64>("Int64", -(std::int64_t(1) << 40)),
    Cas<TParametreDouble>("Double", 1.0 / 3.0),
    Cas<TParametreReal>("Real", -2.5e100),
    Cas<TParametreSingle>("Single", 0.1f),
    Cas<TParametreTDateTime>("TDateTime", 46000.75),
    Cas<TParametreString>("String", "\xE9l\xE8ve"),
    Cas<TParametreWideString>("WideString", u"\u20AC\u00E9"),
    Cas<TParametreIdent>("Ident", 123456789u),
    {"Duree",
     [] {
       // Written out by hand because the value is a TypeDureeStockee filled from a double, and the
       // comparison goes through Valeur() instead of the stored objects.
       auto* p = new TParametreDuree("nom");
       TypeDureeStockee d;
       d.DepuisDouble(1.25);
       p->SetValeur(d);
       return p;
     },
     [](TCustomParametre* a, TCustomParametre* b) {
       return static_cast<TParametreDuree*>(a)->GetValeur().Valeur() ==
              static_cast<TParametreDuree*>(b)->GetValeur().Valeur();
     }},
};

class AllerRetour : public ::testing::TestWithParam<std::tuple<CasAllerRetour, bool>> {};

TEST_P(AllerRetour, ValeurEtClasseSurviventAuxDeuxFormatters) {
  const auto& [c, avecTaille] = GetParam();
  std::unique_ptr<TCustomParametre> ecrit(c.creer());
  auto f = Formatter(avecTaille);
  f->EcrireObjet(ecrit.get(), nullptr);
  f->DefinirPosition(0);
  std::unique_ptr<TObject> lu(f->LireObjet(TCustomParametre::Classe()));
  ASSERT_NE(lu, nullptr);
  // Must come before the casts below: it is what entitles memeValeur to treat both objects as the
  // same class.
  ASSERT_EQ(&lu->ClassType(), &ecrit->ClassType());
  auto* p = static_cast<TCustomParametre*>(lu.get());
  EXPECT_EQ(p->Nom, "nom");
  EXPECT_TRUE(c.memeValeur(ecrit.get(), p));
  EXPECT_FALSE(f->LectureEchouee());
  // The reader must stop exactly at the end; a shorter or longer read would put every later object
  // of a stream out of step.
  EXPECT_EQ(f->Position(), f->Taille());
}

INSTANTIATE_TEST_SUITE_P(Membres, AllerRetour, ::testing::Combine(::testing::ValuesIn(kMembres), ::testing::Bool()),
                         [](const auto& info) {
                           // Gives names such as BooleenBinaire and BooleenAvecTaille, so a
                           // failure shows both the member and the formatter.
                           return String(std::get<0>(info.param).nom) +
                                  (std::get<1>(info.param) ? "AvecTaille" : "Binaire");
                         });

TEST(Parametre, ObjetAbsentEcritNilEtRelitRien) {
  TParametreObject p("o");
  TBinaryFormatter f;
  p.Ecrire(f, nullptr);
  EXPECT_EQ(OctetsEcrits(f), Octets({"01 00 00 00 6F", "00 00 00 00", "00", "03 00 00 00", T::Texte("NIL")}));
  f.DefinirPosition(0);
  TParametreObject lu("x");
  // Any non-null pointer would do: it shows that reading "NIL" clears the old value instead of
  // leaving it.
  lu.SetValeur(&lu);
  lu.Lire(f, nullptr);
  EXPECT_EQ(lu.GetValeur(), nullptr);
}

TEST(Parametre, ObjetReluAppartientAuRamasseMiettes) {
  TParametreInteger valeur("v");
  valeur.SetValeur(5);
  TParametreObject p("o");
  p.SetValeur(&valeur);
  for (bool avecTaille : {false, true}) {
    auto f = Formatter(avecTaille);
    p.Ecrire(*f, nullptr);
    f->DefinirPosition(0);
    TParametreObject lu;
    lu.Lire(*f, nullptr);
    ASSERT_NE(lu.GetValeur(), nullptr);
    EXPECT_EQ(&lu.GetValeur()->ClassType(), &TParametreInteger::Classe());
    EXPECT_EQ(static_cast<TParametreInteger*>(lu.GetValeur())->GetValeur(), 5);
    // The parameter does not own the object it has read; the collector holds it. The checks on the
    // object therefore come before the pass, which frees it.
    EXPECT_TRUE(EstTenu(lu.GetValeur()));
    PasseRamasseMiettes();
  }
}

TEST(Parametre, InterfaceNeVoyagePasEtRelitRien) {
  TParametreInteger cible;
  TParametreInterface p("i");
  p.SetValeur(static_cast<ITracable*>(&cible));
  TBinaryFormatter f;
  p.Ecrire(f, nullptr);
  // Name, index and flag only: a pointer would mean nothing to a reader, so no value is written,
  // and Lire sets the value to null.
  EXPECT_EQ(OctetsEcrits(f), Octets({"01 00 00 00 69", "00 00 00 00", "00"}));
  f.DefinirPosition(0);
  p.Lire(f, nullptr);
  EXPECT_EQ(p.GetValeur(), nullptr);
}

TEST(Parametre, LectureCourteNeLevePasEtLeSignale) {
  TBinaryFormatter f;
  f.EcrireString("n");
  f.EcrireInteger(0);
  f.EcrireBooleen(false);
  f.EcrireByte(1);  // a Cardinal needs four bytes
  f.DefinirPosition(0);
  TParametreCardinal p;
  p.SetValeur(9);
  EXPECT_NO_THROW(p.Lire(f, nullptr));
  EXPECT_EQ(p.Nom, "n");
  // No exception reports the missing bytes, so a caller has to ask LectureEchouee before relying
  // on the value. The name, which was complete, has been read normally.
  EXPECT_TRUE(f.LectureEchouee());
}

// ---------------------------------------------------------------------------
TEST(Parametre, AffecterDAutreTypeLeveApresAvoirCopieLeNom) {
  TParametreString source("source");
  source.SetValeur("texte");
  TParametreInteger cible("cible");
  cible.SetValeur(4);
  // The name is copied before the types are compared, so a failed assignment leaves cible renamed
  // but with its old value, 4.
  EXPECT_THROW(cible.Affecter(&source), EInvalidCast);
  EXPECT_EQ(cible.Nom, "source");
  EXPECT_EQ(cible.GetValeur(), 4);
}

TEST(Parametre, AffecterCopieNomEtValeurMaisNiIndiceNiTemporaire) {
  TParametreString source("source", true);
  source.IndiceElement = 3;
  source.SetValeur("texte");
  TParametreString cible("cible");
  cible.Affecter(&source);
  EXPECT_EQ(cible.Nom, "source");
  EXPECT_EQ(cible.GetValeur(), "texte");
  EXPECT_EQ(cible.IndiceElement, 0);
  EXPECT_FALSE(cible.Temporaire);
  // source was built temporary but lives on the stack, so it must leave the collector before a
  // pass could try to free it.
  source.RendrePermanent();
}

TEST(Parametre, DoubleEtRealSontDesMembresDistincts) {
  TParametreDouble d;
  TParametreReal r;
  EXPECT_THROW(r.Affecter(&d), EInvalidCast);
}

// ---------------------------------------------------------------------------
TEST(RegistreParametres, NomsDeTypeEnMajusculesExactes) {
  struct Cas {
    const char* nom;
    const TClass* attendue;
  };
  // The lookup is case-sensitive: "LONGINT" is found, "LongInt" is not. Several names may lead to
  // one class, as the three for TParametreCardinal do, and an unknown name gives null, not an
  // exception.
  const Cas cas[] = {
      {"BOOLEAN", &TParametreBooleen::Classe()},   {"LONGCARD", &TParametreCardinal::Classe()},
      {"UINT32", &TParametreCardinal::Classe()},   {"CARDINAL", &TParametreCardinal::Classe()},
      {"LONGINT", &TParametreInteger::Classe()},   {"LongInt", nullptr},
      {"integer", nullptr},                        {"INT64", &TParametreInt64::Classe()},
      {"TYPEDUREESTOCKEE", &TParametreDuree::Classe()}, {"TYPEIDENT", &TParametreIdent::Classe()},
      {"STRING", &TParametreString::Classe()},     {"WIDESTRING", &TParametreWideString::Classe()},
      {"TOBJECT", &TParametreObject::Classe()},    {"INTERFACE", &TParametreInterface::Classe()},
      {"TDATETIME", &TParametreTDateTime::Classe()}, {"SINGLE", &TParametreSingle::Classe()},
      {"", nullptr},
  };
  for (const auto& c : cas) EXPECT_EQ(TCustomParametre::ClasseDuType(c.nom), c.attendue) << c.nom;
}

TEST(RegistreParametres, LaDerniereInscriptionGagne) {
  // The second registration differs from the first only in case and yet replaces it: afterwards
  // "INTEGER" gives Cardinal and "Integer" gives nothing.
  TCustomParametre::EnregistrerClasse(TParametreInt64::Classe(), "Integer");
  TCustomParametre::EnregistrerClasse(TParametreCardinal::Classe(), "INTEGER");
  EXPECT_EQ(TCustomParametre::ClasseDuType("INTEGER"), &TParametreCardinal::Classe());
  EXPECT_EQ(TCustomParametre::ClasseDuType("Integer"), nullptr);
  // Restores the usual entry; left as it was, integer properties would get Cardinal parameters in
  // later tests.
  TCustomParametre::EnregistrerClasse(TParametreInteger::Classe(), "INTEGER");
  EXPECT_EQ(TCustomParametre::ClasseDuType("INTEGER"), &TParametreInteger::Classe());
}

// ---------------------------------------------------------------------------
TEST(Temporaire, RendreTemporairePuisPermanentNeLaisseRienAuRamasseMiettes) {
  auto* p = new TParametreInteger("t");
  EXPECT_FALSE(p->EstTemporaire());
  p->RendreTemporaire();
  EXPECT_TRUE(p->EstTemporaire());
  EXPECT_TRUE(p->Temporaire);
  p->RendrePermanent();
  EXPECT_FALSE(p->EstTemporaire());
  // Once permanent, the parameter belongs to the caller again, who has to delete it.
  delete p;
  EXPECT_FALSE(EstTenu(p));
}

TEST(Temporaire, DetruitAvantLaPasseNEstPasLibereDeuxFois) {
  auto* p = new TParametreString("t", true);
  ASSERT_TRUE(p->EstTemporaire());
  delete p;
  PasseRamasseMiettes();  // would free it again under ASan
}

TEST(Temporaire, ParametreLuTemporaireVaAuRamasseMiettes) {
  TParametreBooleen ecrit("t", true);
  TBinaryFormatter f;
  ecrit.Ecrire(f, nullptr);
  // Done after writing, so that the stream carries the flag, and before the pass, because ecrit is
  // on the stack.
  ecrit.RendrePermanent();
  f.DefinirPosition(0);
  // On the heap because reading the flag hands the object to the collector, and the pass below
  // frees it.
  auto* lu = new TParametreBooleen;
  lu->Lire(f, nullptr);
  EXPECT_TRUE(lu->Temporaire);
  EXPECT_TRUE(lu->EstTemporaire());
  PasseRamasseMiettes();
}

// ---------------------------------------------------------------------------
String Trace(TCustomParametre& p) {
  TCustomTraceur traceur;
  return p.Tracer(false, &traceur);
}

TEST(TraceParametre, ValeursEnDecimalSousLeLibelleDuMembre) {
  TParametreCardinal c("c");
  c.SetValeur(4294967295u);
  // The full unsigned value, not -1, which the same 32 bits would give as a signed number.
  EXPECT_EQ(Trace(c), "TParametreCardinal\r\n  CARDINAL\r\n    Valeur = 4294967295\r\n");
  TParametreInteger i("i");
  i.SetValeur(-1);
  EXPECT_EQ(Trace(i), "TParametreInteger\r\n  INTEGER\r\n    Valeur = -1\r\n");
  TParametreBooleen b("b");
  EXPECT_EQ(Trace(b), "TParametreBooleen\r\n  BOOLEAN\r\n    Valeur = False\r\n");
}

// A date-time read from outside may hold anything a double can: turning NaN or
// a huge value into a day count was undefined. Only days of years 1 to 9999
// are written as a date; any other value is traced as the number it is.
struct CasTraceDateHeure {
  double valeur;
  const char* texte;
  friend void PrintTo(const CasTraceDateHeure& c, std::ostream* os) { *os << c.valeur; }
};

class TraceDateHeure : public ::testing::TestWithParam<CasTraceDateHeure> {};

// The limits are tested on both sides: -693593 is 01/01/0001 and -693594 is already a plain
// number; 2958465.5 is noon on 31/12/9999 and 2958466 is a plain number. A whole day prints no
// time, while a half adds 12:00:00.
TEST_P(TraceDateHeure, HorsDesAnnees1A9999LeNombreTelQuel) {
  TParametreTDateTime p("d");
  p.SetValeur(GetParam().valeur);
  EXPECT_EQ(Trace(p), String("TParametreTDateTime\r\n  TDateTime\r\n    Valeur = ") + GetParam().texte + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Valeurs, TraceDateHeure,
    ::testing::Values(CasTraceDateHeure{std::nan(""), "NAN"}, CasTraceDateHeure{INFINITY, "INF"},
                      CasTraceDateHeure{-INFINITY, "-INF"}, CasTraceDateHeure{1e300, "1E300"},
                      CasTraceDateHeure{-1e19, "-1E19"}, CasTraceDateHeure{2958466.0, "2958466"},
                      CasTraceDateHeure{-693594.0, "-693594"},
                      CasTraceDateHeure{2958465.5, "31/12/9999 12:00:00"},
                      CasTraceDateHeure{-693593.0, "01/01/0001"}, CasTraceDateHeure{45000.5, "15/03/2023 12:00:00"}));

TEST(TraceParametre, InterfaceNaQueSonLibelle) {
  TParametreInterface p("i");
  EXPECT_EQ(Trace(p), "TParametreInterface\r\n  Interface\r\n");
}

TEST(TraceParametre, ObjetDonneLeBlocDeLObjet) {
  TParametreInteger valeur("v");
  valeur.SetValeur(3);
  TParametreObject p("o");
  p.SetValeur(&valeur);
  // The held object's block is nested whole under the label, two spaces deeper for each level,
  // which puts its value line at eight.
  EXPECT_EQ(Trace(p), "TParametreObject\r\n  TObject\r\n    TParametreInteger\r\n      INTEGER\r\n        Valeur = 3\r\n");
}

TEST(TraceParametre, SecretNeMontreJamaisSaValeur) {
  TParametreString p("MotDePasse");
  p.SetValeur("hunter2");
  // The mask replaces the value when the trace is built; the stored value is unchanged, and three
  // stars do not show the length of the seven-character text.
  p.Secret = true;
  const String texte = Trace(p);
  EXPECT_EQ(texte, "TParametreString\r\n  STRING\r\n    Valeur = ***\r\n");
  EXPECT_EQ(texte.find("hunter2"), String::npos);
}

TEST(TraceParametre, TraceEteinteDonneUnTexteVide) {
  TParametreInteger p("i");
  p.SetTraceActive(false);
  // Nothing at all is produced, not even the class name, by either way of asking for the text.
  EXPECT_EQ(Trace(p), "");
  EXPECT_EQ(p.TexteTrace(), "");
}

}  // namespace
