/*
 * Runs verification passes over trees of verifiable objects and checks which children are reached,
 * with which options, and how their errors are gathered. A container keeps the options it shares
 * with the request, visits its children in the order they were added, and puts their errors under
 * one labelled error. The options object travels down the tree and back, so a stop raised by a
 * leaf is seen by the containers above it. The last test drives the same mechanism through the
 * service singleton and puts its settings back afterwards.
 */
#include "kernel/parameters/Verification.h"

#include <gtest/gtest.h>

#include <memory>

#include "kernel/services/ObjetEvent.h"
#include "kernel/parameters/Parametres.h"
#include "support/Passe.h"

namespace {

// A leaf that records its passes and answers an error, or asks the pass to stop.
class TFeuille : public TCustomVerifiable {
 public:
  // A null text means the leaf finds nothing wrong. The pointer is kept, not copied, so the text
  // must outlive the leaf.
  TFeuille(const char* erreur = nullptr, bool arret = false) : TCustomVerifiable(false), erreur_(erreur), arret_(arret) {}
  TErreur* Verifier(TOptionsVerification* options) override {
    ++Passes;
    // Records the options as they arrive, after the containers above have narrowed them, which is
    // what the tests on option passing compare.
    DernieresOptions = options->Options;
    // The stop is written into the shared options object and is independent of the error: a leaf
    // can stop a pass while returning null.
    if (arret_) options->Arret = true;
    return erreur_ ? new TErreur(erreur_) : nullptr;
  }
  int Passes = 0;
  TypeOptionsVerification DernieresOptions = 0;

 private:
  const char* erreur_;
  bool arret_;
};

class Verifications : public ::testing::Test {
 protected:
  void TearDown() override { PasseRamasseMiettes(); }
  static TOptionsVerification* Options(TypeGenreVerification genre, TypeOptionsVerification options) {
    return new TOptionsVerification(genre, options, true);
  }
};

TEST_F(Verifications, PortesVidesNeVerifientRien) {
  TCustomVerifiable c(true);
  auto* f = new TFeuille("faux");
  c.Ajouter(f);
  // Empties the options of one genre alone. A partial pass then shares nothing with the request
  // and never reaches the leaf, while a global pass still does.
  c.SetOptions(OV_Partielle, 0);
  EXPECT_EQ(c.Verifier(Options(OV_Partielle, OV_Toutes)), nullptr);
  EXPECT_EQ(f->Passes, 0);
  EXPECT_NE(c.Verifier(Options(OV_Globale, OV_Toutes)), nullptr);
  EXPECT_EQ(f->Passes, 1);
  // Null is tolerated at both entry points: a pass without options reports nothing, and adding
  // null answers -1 where an index would be.
  EXPECT_EQ(c.Verifier(nullptr), nullptr);
  EXPECT_EQ(c.Ajouter(nullptr), -1);
}

TEST_F(Verifications, OptionsCommunesTransmisesAuxFils) {
  TCustomVerifiable c(true);
  auto* f = new TFeuille;
  c.Ajouter(f);
  c.SetOptions(OV_Globale, OV_AvecTrace | OV_AvecCorrection);
  EXPECT_EQ(c.Verifier(Options(OV_Globale, OV_AvecTrace | OV_AvecMessage)), nullptr);
  // The child receives the intersection: the container allows trace and correction, the request
  // asks for trace and message, and trace alone is common to both.
  EXPECT_EQ(f->DernieresOptions, OV_AvecTrace);
}

TEST_F(Verifications, ArretSurErreurNeVerifieQueLesDeuxPremiers) {
  TCustomVerifiable c(true);
  auto* a = new TFeuille;
  auto* b = new TFeuille("b");
  auto* d = new TFeuille("d");
  c.Ajouter(a);
  c.Ajouter(b);
  c.Ajouter(d);
  TErreur* e = c.Verifier(Options(OV_Globale, OV_ArretSurErreur));
  // The passes add up to 2 because a succeeds, b fails and the loop stops before d. The gathered
  // error therefore has the single child "b".
  EXPECT_EQ(a->Passes + b->Passes + d->Passes, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetLibelle(), "TCustomVerifiable.Verifier");
  ASSERT_EQ(e->NombreFils(), 1);
  EXPECT_EQ(e->Fils(0)->GetLibelle(), "b");
  // Without the option every child is verified and every error gathered.
  e = c.Verifier(Options(OV_Globale, OV_AvecTrace));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->NombreFils(), 2);
  // Still 1 after two passes, which confirms that the first one never reached d.
  EXPECT_EQ(d->Passes, 1);
}

TEST_F(Verifications, ArretDUnFilsRemonteJusquEnHaut) {
  TCustomVerifiable haut(true);
  auto* milieu = new TCustomVerifiable(true);
  auto* stoppe = new TFeuille(nullptr, true);
  auto* apres = new TFeuille;
  auto* voisin = new TFeuille;
  milieu->Ajouter(stoppe);
  milieu->Ajouter(apres);
  haut.Ajouter(milieu);
  haut.Ajouter(voisin);
  // Kept in a variable because the flag is inspected after the pass and the same stopped object is
  // used again for a second one.
  auto* options = Options(OV_Globale, OV_Toutes);
  // A stop is not an error: the pass returns null, so a caller has to look at Arret to know that
  // it was cut short.
  EXPECT_EQ(haut.Verifier(options), nullptr);
  EXPECT_TRUE(options->Arret);
  EXPECT_EQ(apres->Passes, 0);
  // The stop skips the leaf's next sibling and also its parent's next sibling, so each container
  // has to test the flag again after a child returns.
  EXPECT_EQ(voisin->Passes, 0);
  EXPECT_EQ(haut.Verifier(options), nullptr);  // a stopped pass goes no further
  EXPECT_EQ(stoppe->Passes, 1);
}

// The base container used to switch itself off after a pass with errors, so
// that every later pass reported nothing while the fault was still there.
TEST_F(Verifications, ConteneurResteActifApresUnePasseAvecErreurs) {
  TCustomVerifiable c(true);
  auto* f = new TFeuille("toujours faux");
  c.Ajouter(f);
  EXPECT_NE(c.Verifier(Options(OV_Globale, OV_Toutes)), nullptr);
  EXPECT_TRUE(c.GetVerificationActive());
  EXPECT_NE(c.Verifier(Options(OV_Globale, OV_Toutes)), nullptr);
  EXPECT_EQ(f->Passes, 2);
}

TEST_F(Verifications, ConteneurEteintNeVerifieRien) {
  TCustomVerifiable c(true);
  auto* f = new TFeuille("x");
  c.Ajouter(f);
  int changements = 0;
  c.SurChangementVerification = [&](IVerifiable*) { ++changements; };
  c.SetVerificationActive(false);
  c.SetVerificationActive(false);
  // The second call sets the value already in force and raises no notification, so the handler
  // runs once for two calls.
  EXPECT_EQ(changements, 1);
  EXPECT_EQ(c.Verifier(Options(OV_Globale, OV_Toutes)), nullptr);
  EXPECT_EQ(f->Passes, 0);
}

TEST_F(Verifications, AjouterEtRetirerDesOptionsDescendentAuxFils) {
  TCustomVerifiable c(true);
  auto* f = new TFeuille;
  c.Ajouter(f);
  c.RetirerOptions(OV_Partielle, OV_AvecTrace | OV_AvecMessage);
  // A container starts with all four options, so removing trace and message leaves correction and
  // stop on error.
  EXPECT_EQ(c.GetOptions(OV_Partielle), OV_AvecCorrection | OV_ArretSurErreur);
  EXPECT_EQ(f->GetOptions(OV_Partielle), OV_AvecCorrection | OV_ArretSurErreur);
  // The change touches the named genre alone; the child's global options remain complete.
  EXPECT_EQ(f->GetOptions(OV_Globale), OV_Toutes);
  c.AjouterOptions(OV_Partielle, OV_AvecMessage);
  EXPECT_EQ(f->GetOptions(OV_Partielle), OV_AvecCorrection | OV_ArretSurErreur | OV_AvecMessage);
}

TEST_F(Verifications, Trace) {
  TCustomVerifiable c(true);
  c.SetOptions(OV_Partielle, OV_AvecCorrection | OV_AvecTrace);
  TCustomTraceur t;
  EXPECT_EQ(c.Tracer(false, &t),
            "TCustomVerifiable\r\n  VerificationActive = True\r\n"
            "  Options [OV_Globale] = [OV_AvecCorrection..OV_AvecMessage]\r\n"
            "  Options [OV_Partielle] = [OV_AvecCorrection,OV_AvecTrace]\r\n");
}

// ---------------------------------------------------------------------------
TEST(TexteVerification, NomsEtEnsembles) {
  EXPECT_EQ(TChaineVerification::GenreVerificationEnChaine(1), "OV_Partielle");
  // Genres are numbered 0 and 1, so 2 is the first value out of range. Such values, negative ones
  // included, give a text and do not fail.
  EXPECT_EQ(TChaineVerification::GenreVerificationEnChaine(2), "Inconnu");
  EXPECT_EQ(TChaineVerification::OptionVerificationEnChaine(3), "OV_AvecMessage");
  EXPECT_EQ(TChaineVerification::OptionVerificationEnChaine(-1), "Inconnu");
  EXPECT_EQ(TChaineVerification::OptionsVerificationEnChaine(0), "[]");
  // Options count from 0: correction, stop on error, trace, message. Here the set holds 1 and 3,
  // which are not neighbours, so they are listed with a comma; neighbours would be joined by two
  // dots, as in the trace above.
  EXPECT_EQ(TChaineVerification::OptionsVerificationEnChaine(OV_ArretSurErreur | OV_AvecMessage),
            "[OV_ArretSurErreur,OV_AvecMessage]");
  EXPECT_EQ(TChaineType::EtatIndexEnChaine(2), "EI_Detruite");
  EXPECT_EQ(TChaineType::RegleUniciteEnChaine(2), "ruiCleUniqueSiNonNulle");
  EXPECT_EQ(TChaineType::RegleSuppressionEnChaine(1), "RSR_SuppressionInterdite");
  EXPECT_EQ(TChaineType::RegleSuppressionEnChaine(3), "Inconnu");
}

TEST(TexteVerification, EnsembleDOctetsEnSuites) {
  std::bitset<256> e;
  EXPECT_EQ(TChaineType::EnsembleEnChaine(e), "[]");
  // Traced through: 0, 1 and 2 form the run 0..2, 5 stands alone, and 254 and 255 form a run that
  // reaches the last possible value, so it has to be closed when the set ends and not by a
  // following gap.
  for (int v : {0, 1, 2, 5, 254, 255}) e.set(std::size_t(v));
  EXPECT_EQ(TChaineType::EnsembleEnChaine(e), "[0..2,5,254..255]");
  e.reset();
  e.set(255);
  EXPECT_EQ(TChaineType::EnsembleEnChaine(e), "[255]");
}

// ---------------------------------------------------------------------------
class Recepteur : public TObjetAbonne {
 public:
  bool RecevoirEvenement(TObject*, TypeEventId id, TObject* parametre) override {
    // Keeps the parameter if it is an error and null otherwise; events with another identifier
    // leave the last one received in place.
    if (id == EvenementVerification) Recu = dynamic_cast<TErreur*>(parametre);
    return true;
  }
  TErreur* Recu = nullptr;
};

TEST_F(Verifications, ServiceVerifieSurDemandeEtPublieSesErreurs) {
  TCustomVerifiable bon(false), mauvais(false);
  auto* f = new TFeuille("casse");
  mauvais.Ajouter(f);
  mauvais.SetOwnsObjects(true);
  ASSERT_TRUE(TSingletonVerifiables::Ajouter(static_cast<IVerifiable*>(&bon)));
  ASSERT_TRUE(TSingletonVerifiables::Ajouter(static_cast<IVerifiable*>(&mauvais)));
  TParametreInteger pasVerifiable;
  // An integer parameter can be traced but not verified, so the service refuses it by returning
  // false and does not throw.
  EXPECT_FALSE(TSingletonVerifiables::Ajouter(static_cast<IInterface*>(static_cast<ITracable*>(&pasVerifiable))));

  // Registered inactive: nothing happens until a caller switches it on.
  EXPECT_FALSE(TSingletonVerifiables::GetActif());
  EXPECT_EQ(TSingletonVerifiables::Executer(), nullptr);
  EXPECT_EQ(f->Passes, 0);

  Recepteur r;
  TSingletonVerifiables::Abonner(&r, {-1});
  // The service outlives this test, so its state is read before it is changed and put back right
  // after the pass, ahead of the checks.
  const bool actif = TSingletonVerifiables::GetActif();
  const auto options = TSingletonVerifiables::GetOptions(TSingletonVerifiables::GetGenre());
  TSingletonVerifiables::SetActif(true);
  // Leaves out the message option, so the leaf's recorded options show that the service's own
  // choice went all the way down.
  TSingletonVerifiables::SetOptions(OV_Globale, OV_AvecCorrection | OV_ArretSurErreur | OV_AvecTrace);
  auto* e = dynamic_cast<TErreur*>(TSingletonVerifiables::Executer());
  TSingletonVerifiables::SetOptions(OV_Globale, options);
  TSingletonVerifiables::SetActif(actif);
  TSingletonVerifiables::Desabonner(&r);

  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetLibelle(), "TServiceVerifiables.Verifier");
  // The sound container returns null and adds no node, which leaves one child: the faulty
  // container's error, itself holding the leaf's.
  ASSERT_EQ(e->NombreFils(), 1);
  EXPECT_EQ(e->Fils(0)->GetLibelle(), "TCustomVerifiable.Verifier");
  // Subscribers receive the very object that Executer returns, not a copy of it.
  EXPECT_EQ(r.Recu, e);
  EXPECT_EQ(f->DernieresOptions, OV_AvecCorrection | OV_ArretSurErreur | OV_AvecTrace);
  // Both containers live on the stack, so they must be withdrawn before this function returns, or
  // the service would keep pointers to destroyed objects.
  TSingletonVerifiables::Retirer(static_cast<IVerifiable*>(&bon));
  TSingletonVerifiables::Retirer(static_cast<IVerifiable*>(&mauvais));
}

}  // namespace
