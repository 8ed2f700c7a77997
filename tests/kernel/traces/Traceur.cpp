/*
 * Checks the tracer, which lays out a text as indented lines with an optional counter and time,
 * and the traceable objects that write themselves through it. Each call returns the bytes it
 * wrote, and the tests compare them with the memory stream. A tracer writes to memory unless it
 * could open a file. Objects nest by raising the tracer's level while they write and must give it
 * back, even when an exception passes through.
 */
#include "kernel/traces/Traceur.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "platform/loop/Horloge.h"

namespace {

// Needs a tracer that writes to memory, as Memoire() is null for one that has opened a file.
String Contenu(TCustomTraceur& t) {
  const auto& o = t.Memoire()->Octets();
  return String(o.begin(), o.end());
}

struct CasLigne {
  const char* nom;
  std::int32_t niveau;
  bool compteur, heure;
  String texte;
  String attendu;
};

// Expected bytes written by hand from the line layout.
const CasLigne kLignes[] = {
    {"Niveau0", 0, false, false, "abc", "abc\r\n"},
    {"Niveau2DeuxLignes", 2, false, false, "a\r\nb", "    a\r\n    b\r\n"},
    {"Compteur", 0, true, false, "x", "[     1 ] x\r\n"},
    {"Heure", 0, false, true, "x", "16/12/26 02:45:07 | x\r\n"},
    {"ToutEnsembleNePrefixeQueLaPremiereLigne", 1, true, true, "a\r\nb",
     "[     1 ] 16/12/26 02:45:07 |   a\r\n  b\r\n"},
    {"LfSeulNEstPasUneCoupure", 1, false, false, "a\nb", "  a\nb\r\n"},
};

class LigneTrace : public ::testing::TestWithParam<CasLigne> {};

// The level indents by two spaces each, the counter is padded to six places, and both prefixes
// stand on the first line only. The returned text, the stream and the callback must agree byte for
// byte.
TEST_P(LigneTrace, MiseEnPageOctetParOctet) {
  const CasLigne& c = GetParam();
  THorlogeManuelle horloge(EncoderDateHeure(2026, 12, 16, 2, 45, 7));
  DefinirHorloge(&horloge);
  TCustomTraceur t;
  t.SetNiveau(c.niveau);
  t.AvecCompteur = c.compteur;
  t.AvecHeure = c.heure;
  String vu;
  t.SurTrace = [&](TCustomTraceur* qui, const String& ligne) {
    EXPECT_EQ(qui, &t);
    vu = ligne;
  };
  EXPECT_EQ(t.Tracer(c.texte), c.attendu);
  EXPECT_EQ(Contenu(t), c.attendu);
  EXPECT_EQ(vu, c.attendu);
  EXPECT_EQ(t.Compteur, 1);
  // The clock is a local object that the process-wide setting points to, so the setting must be
  // cleared before the test ends.
  DefinirHorloge(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Traceur, LigneTrace, ::testing::ValuesIn(kLignes),
                         [](const auto& info) { return String(info.param.nom); });

TEST(Traceur, TexteVideOuInactifNeProduitRienNiNeCompte) {
  TCustomTraceur t;
  t.AvecCompteur = true;
  EXPECT_EQ(t.Tracer(""), "");
  t.Actif = false;
  EXPECT_EQ(t.Tracer("x"), "");
  EXPECT_EQ(t.Compteur, 0);
  t.Actif = true;
  // The counter still shows 1, as neither the empty text nor the inactive call used up a number.
  EXPECT_EQ(t.Tracer("x"), "[     1 ] x\r\n");
  EXPECT_EQ(Contenu(t), "[     1 ] x\r\n");
}

TEST(Traceur, NiveauNegatifDevientZero) {
  TCustomTraceur t;
  t.SetNiveau(-3);
  EXPECT_EQ(t.Niveau(), 0);
}

TEST(Traceur, ValeurVideEtTitreNonEcrit) {
  // In TracerValeur an empty value still gets its line. TracerDebut writes only its second
  // argument, and TracerFin writes nothing.
  TCustomTraceur t;
  EXPECT_EQ(t.TracerValeur("Nom", ""), "Nom = \r\n");
  EXPECT_EQ(t.TracerDebut("classe", "TFoo"), "TFoo\r\n");
  EXPECT_EQ(t.TracerFin("classe"), "");
  EXPECT_EQ(t.TracerFormat("%s=%d", {"n", 4}), "n=4\r\n");
}

TEST(Traceur, ProprieteSecreteNeMontreJamaisSaValeur) {
  TCustomTraceur t;
  TInfoPropriete secret{"MotDePasse", "String", TTypeKind::tkLString};
  secret.Secrete = true;
  TInfoPropriete simple{"Login", "String", TTypeKind::tkLString};
  EXPECT_EQ(t.TracerPropriete(secret, "hunter2"), "MotDePasse = ***\r\n");
  EXPECT_EQ(t.TracerPropriete(simple, "jean"), "Login = jean\r\n");
  // The masked line alone is not enough: the value must not have reached the stream either.
  EXPECT_EQ(Contenu(t).find("hunter2"), String::npos);
}

TEST(Traceur, TraceurParDefautNeGardeQueLesDernieresLignes) {
  TCustomTraceur* t = TraceurParDefaut();
  ASSERT_EQ(t, TraceurParDefaut());
  ASSERT_NE(t->Memoire(), nullptr);
  const String ligne(98, 'z');
  // Each line takes 98 characters plus CR LF, so the loop writes 500,000 bytes. To see old lines
  // dropped, the limit has to stay below that total.
  for (int i = 0; i < 5000; ++i) t->Tracer(ligne);
  t->Tracer("derniere");
  String c = Contenu(*t);
  EXPECT_LE(std::int64_t(c.size()), kMemoireTraceurParDefaut);
  EXPECT_EQ(c.substr(c.size() - 10), "derniere\r\n");
  EXPECT_EQ(c.substr(0, 98), ligne);  // cut at a line start
}

TEST(Traceur, FichierExistantEcritDepuisLeDebutEtDossierAbsentVaEnMemoire) {
  String nom = ::testing::TempDir() + "trace_existante.txt";
  {
    TFileStream f(nom, fmCreate);
    f.WriteBuffer("0123456789", 10);
  }
  {
    TCustomTraceur t(nom);
    EXPECT_EQ(t.Memoire(), nullptr);
    t.Tracer("ab");
  }
  TMemoryStream lu;
  lu.LoadFromFile(nom);
  // The file is not emptied on opening: the four bytes of "ab" and its line end replace "0123",
  // and the old tail remains. The inner blocks close each stream before the file is used again.
  EXPECT_EQ(String(lu.Octets().begin(), lu.Octets().end()), "ab\r\n456789");
  std::remove(nom.c_str());
  TCustomTraceur absent(::testing::TempDir() + "dossier_absent/x/trace.txt");
  ASSERT_NE(absent.Memoire(), nullptr);
  absent.Tracer("ok");
  EXPECT_EQ(Contenu(absent), "ok\r\n");
}

// A container with one field that holds traceable children.
class TNoeudTrace : public TCustomTracable {
 public:
  TNoeudTrace(String nom, int valeur) : nom_(std::move(nom)), valeur_(valeur) {}
  // Returns the class record inherited from the base, which is why the expected blocks are titled
  // TCustomTracable.
  const TClass& ClassType() const override { return Classe(); }
  String TracerProprietes(TCustomTraceur* t) override {
    // A negative value makes the object fail halfway through its block, after the level has been
    // raised.
    if (valeur_ < 0) throw std::runtime_error("panne");
    return t->TracerValeur(nom_, IntToStr(valeur_));
  }
  String TracerContenu(bool detail, TCustomTraceur* t) override {
    String r;
    if (detail)
      for (auto* e : enfants) r += TracerInstance(e, detail, t);
    return r;
  }
  // Plain pointers, not owned: the children must outlive each call to Tracer.
  std::vector<TObject*> enfants;

 private:
  String nom_;
  int valeur_;
};

TEST(Tracable, BlocEmboiteUnNiveauPlusLoinEtNiveauRestaure) {
  TNoeudTrace racine("A", 1), enfant("B", 2);
  TObject etranger;
  // The plain TObject cannot be traced and adds nothing. The child's title sits at the level of
  // the root's fields, one step in, and its own field one step further.
  racine.enfants = {&enfant, &etranger};
  TCustomTraceur t;
  const String attendu =
      "TCustomTracable\r\n"
      "  A = 1\r\n"
      "  TCustomTracable\r\n"
      "    B = 2\r\n";
  EXPECT_EQ(racine.Tracer(true, &t), attendu);
  EXPECT_EQ(Contenu(t), attendu);
  EXPECT_EQ(t.Niveau(), 0);
  EXPECT_EQ(racine.Tracer(false, &t), "TCustomTracable\r\n  A = 1\r\n");
}

// Switching the root off silences its whole block, child included, and no line is counted.
TEST(Tracable, InterrupteurCoupeRendUnBlocVideMemeAvecContenu) {
  TNoeudTrace racine("A", 1), enfant("B", 2);
  racine.enfants = {&enfant};
  racine.SetTraceActive(false);
  TCustomTraceur t;
  EXPECT_EQ(racine.Tracer(true, &t), "");
  EXPECT_EQ(t.Compteur, 0);
}

TEST(Tracable, ExceptionPendantLeBlocRendLeNiveau) {
  TNoeudTrace casse("A", -1);
  TCustomTraceur t;
  // Starting from 3 tells a level that was restored from one merely reset to 0.
  t.SetNiveau(3);
  EXPECT_THROW(casse.Tracer(true, &t), std::runtime_error);
  EXPECT_EQ(t.Niveau(), 3);
}

}  // namespace
