/*
 * Builds trees of results and errors and checks how they are labelled, owned, streamed and carried
 * by an exception. A result made with a bare new starts temporary and belongs to the garbage pass;
 * once a parent adopts it, the parent holds it instead, and detaching reverses that. The stream
 * tests write an object, rewind the same formatter with DefinirPosition(0), then compare what is
 * read with what was written. The parameterised suite further down feeds readers an object of a
 * foreign class and checks that they refuse it before building it.
 */
#include "kernel/parameters/Resultat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/parameters/Parametres.h"
#include "kernel/values/Duree.h"
#include "support/Octets.h"
#include "support/Passe.h"

namespace {

class Resultats : public ::testing::Test {
 protected:
  // Releases the temporaries a test leaves behind, which is why the tests delete just the objects
  // they have first made permanent.
  void TearDown() override { PasseRamasseMiettes(); }
};

TEST_F(Resultats, DrapeauxEtLibelles) {
  auto* r = new TResultat;
  EXPECT_EQ(r->GetLibelle(), "");
  EXPECT_FALSE(r->EstErreur());
  EXPECT_FALSE(r->EstAnnulation());
  // An empty label does not make an error harmless: EstErreur follows the class, so this one is
  // still an error although its label equals that of the plain result above.
  auto* vide = new TErreur("");
  EXPECT_TRUE(vide->EstErreur());
  auto* annulation = new TErreurAnnulation("stop");
  EXPECT_TRUE(annulation->EstErreur());
  EXPECT_TRUE(annulation->EstAnnulation());
  EXPECT_EQ(annulation->GetLibelle(), "stop");
  EXPECT_TRUE(r->EstTemporaire() && vide->EstTemporaire() && annulation->EstTemporaire());
}

TEST_F(Resultats, RassemblerRienLaisseLeResultatVide) {
  TResultat* resultat = nullptr;
  // A null error is accepted and creates no gathering node, so a caller can hand over the outcome
  // of each check untested and read a null result as success.
  TErreur::AjouterDans(nullptr, resultat, "Passe");
  EXPECT_EQ(resultat, nullptr);
}

TEST_F(Resultats, RassemblerDeuxErreursSousLeContexte) {
  TResultat* resultat = nullptr;
  auto* e1 = new TErreur("un");
  auto* e2 = new TErreur("deux");
  // The first call finds resultat null, so it creates the gathering error labelled with the
  // context and puts e1 under it. The second call finds that node and appends e2 to it, which
  // gives one root with two children in call order, not two nested levels.
  TErreur::AjouterDans(e1, resultat, "TCustomVerifiable.Verifier");
  TErreur::AjouterDans(e2, resultat, "TCustomVerifiable.Verifier");
  ASSERT_NE(resultat, nullptr);
  // Compares the exact class, which a dynamic_cast would not do: TErreurAnnulation answers true to
  // EstErreur as well, but must not be what gathering creates.
  EXPECT_EQ(&resultat->ClassType(), &TErreur::Classe());
  EXPECT_EQ(resultat->GetLibelle(), "TCustomVerifiable.Verifier");
  ASSERT_EQ(resultat->NombreFils(), 2);
  EXPECT_EQ(resultat->Fils(0), e1);
  EXPECT_EQ(resultat->Fils(1), e2);
  EXPECT_EQ(e1->GetParent(), resultat);
}

// The children of a result used to sit in a temporary list: a result made
// permanent lost its details at the next pass. It now owns them.
TEST_F(Resultats, ResultatGardeApresUnePasseGardeSesFils) {
  TResultat* resultat = nullptr;
  TErreur::AjouterDans(new TErreur("un"), resultat, "Passe");
  // Adds a third level, so the pass has to spare a grandchild that nobody made permanent by name.
  resultat->Fils(0)->AjouterFils(new TErreur("sous"));
  // Making the root permanent is enough for the tree, because the descendants are held by their
  // parents. It has to come before the pass, and from then on the root must be deleted by hand.
  resultat->RendrePermanent();
  PasseRamasseMiettes();
  ASSERT_EQ(resultat->NombreFils(), 1);
  EXPECT_EQ(resultat->Fils(0)->GetLibelle(), "un");
  ASSERT_EQ(resultat->Fils(0)->NombreFils(), 1);
  EXPECT_EQ(resultat->Fils(0)->Fils(0)->GetLibelle(), "sous");
  delete resultat;  // frees the whole tree (ASan checks nothing leaks or is freed twice)
}

TEST_F(Resultats, FilsDetacheRetourneAuRamasseMiettes) {
  auto* parent = new TErreur("p");
  auto* fils = new TErreur("f");
  parent->AjouterFils(fils);
  EXPECT_FALSE(fils->EstTemporaire());
  // Clearing the parent hands the child back to the garbage pass, so it is not orphaned: TearDown
  // frees it along with the parent.
  fils->Noeud().SetParent(nullptr);
  EXPECT_TRUE(fils->EstTemporaire());
  EXPECT_EQ(parent->NombreFils(), 0);
}

TEST_F(Resultats, FilsDetruitQuitteSonParent) {
  auto* parent = new TErreur("p");
  auto* fils = new TErreur("f");
  parent->AjouterFils(fils);
  parent->AjouterFils(new TErreur("g"));
  fils->Noeud().SetParent(nullptr);
  // Order matters here. Detaching takes fils from its parent but makes it temporary again;
  // RendrePermanent then takes it from the garbage pass. After both steps nobody else holds it,
  // and the delete is its single release.
  fils->RendrePermanent();
  delete fils;
  EXPECT_EQ(parent->NombreFils(), 1);
  EXPECT_EQ(parent->Fils(0)->GetLibelle(), "g");
}

TEST_F(Resultats, ArbreDErreursEcritEtReluEgal) {
  TResultat* racine = nullptr;
  TErreur::AjouterDans(new TErreur("premier"), racine, "TServiceVerifiables.Verifier");
  TErreur::AjouterDans(new TErreurAnnulation("annule"), racine, "TServiceVerifiables.Verifier");
  // Puts a plain result under an error, so the tree mixes three classes on three levels and the
  // reader must rebuild each node from its own class name, not from its parent's.
  racine->Fils(0)->AjouterFils(new TResultat);
  for (bool avecTaille : {false, true}) {
    std::unique_ptr<TCustomFormatter> f;
    if (avecTaille) f = std::make_unique<TBinaryFormatterWithSize>();
    else f = std::make_unique<TBinaryFormatter>();
    f->EcrireObjet(racine, nullptr);
    f->DefinirPosition(0);
    TResultat* lu = f->LireObjet<TResultat>();
    ASSERT_NE(lu, nullptr);
    EXPECT_TRUE(lu->EstTemporaire());  // temporary when written, temporary again
    EXPECT_EQ(&lu->ClassType(), &TErreur::Classe());
    EXPECT_EQ(lu->GetLibelle(), "TServiceVerifiables.Verifier");
    ASSERT_EQ(lu->NombreFils(), 2);
    EXPECT_EQ(&lu->Fils(0)->ClassType(), &TErreur::Classe());
    EXPECT_EQ(lu->Fils(0)->GetLibelle(), "premier");
    ASSERT_EQ(lu->Fils(0)->NombreFils(), 1);
    EXPECT_EQ(&lu->Fils(0)->Fils(0)->ClassType(), &TResultat::Classe());
    EXPECT_EQ(&lu->Fils(1)->ClassType(), &TErreurAnnulation::Classe());
    EXPECT_TRUE(lu->Fils(1)->EstAnnulation());
    EXPECT_EQ(lu->Fils(1)->GetLibelle(), "annule");
    EXPECT_FALSE(lu->Fils(1)->EstTemporaire());  // held by its parent
    // The reader must stop exactly where the writer did; a byte left over or read in excess would
    // shift whatever follows in a longer stream.
    EXPECT_EQ(f->Position(), f->Taille());
  }
}

TEST_F(Resultats, FormeDUneErreurSansFils) {
  auto* e = new TErreur("ab");
  TBinaryFormatter f;
  e->Ecrire(f, nullptr);
  const auto octets = OctetsEcrits(f);
  // Temporary flag, the framed parameter list, then the count of children.
  ASSERT_GT(octets.size(), 5u);
  EXPECT_EQ(octets[0], 1);
  // The count of children is the last thing written, as a 32-bit integer, so a childless error
  // ends with four zero bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(octets.end() - 4, octets.end()), Octets({"00 00 00 00"}));
}

TEST_F(Resultats, DeclencherPorteLArbreEtLeLibelleDuMoment) {
  auto* e = new TErreur("avant");
  e->AjouterFils(new TErreur("detail"));
  try {
    e->Declencher();
    FAIL();
  } catch (const EResultat& ex) {
    // The label is changed after the throw: Message still reads "avant", so the text was taken
    // when thrown, while Resultat still points at the live tree, the very object e.
    e->SetLeMessage("apres");
    EXPECT_EQ(ex.Message, "avant");
    auto* porte = dynamic_cast<TResultat*>(ex.Resultat);
    ASSERT_EQ(porte, e);
    EXPECT_EQ(porte->NombreFils(), 1);
  }
}

TEST_F(Resultats, EResultatNeSeDitSerialisableQueSiSonResultatLEst) {
  EResultat avec(new TErreur("x"));
  EXPECT_NE(Supports<ISerializable>(static_cast<IInterface*>(static_cast<ISerializable*>(&avec))), nullptr);
  EResultat sans(nullptr);
  void* vue = nullptr;
  // The answer depends on the instance, not on the class: with no result to write, the same
  // exception type declines the interface.
  EXPECT_EQ(sans.QueryInterface(ISerializable::IID, &vue), E_NOINTERFACE);
}

TEST_F(Resultats, EResultatEcritEtRelitSonResultat) {
  EResultat ecrit(new TErreur("porte"));
  TBinaryFormatter f;
  // Ecrire and Lire handle the body alone, without the class name that EcrireObjet puts in front,
  // so the reader starts from an existing exception built on null.
  ecrit.Ecrire(f, nullptr);
  f.DefinirPosition(0);
  EResultat lu(nullptr);
  lu.Lire(f, nullptr);
  ASSERT_NE(lu.Resultat, nullptr);
  EXPECT_EQ(lu.Resultat->GetLibelle(), "porte");
}

TEST_F(Resultats, EResultatReluAvecAutreChoseLeRefuseEtNePorteRien) {
  // A TArbre can be written as an object but is no result. The reader has to throw and leave
  // Resultat null, not keep something of the wrong type.
  TArbre intrus;
  TBinaryFormatter f;
  f.EcrireObjet(&intrus, nullptr);
  f.DefinirPosition(0);
  EResultat lu(nullptr);
  EXPECT_THROW(lu.Lire(f, nullptr), EClasseInconnue);
  EXPECT_EQ(lu.Resultat, nullptr);
}

// A registered serialisable class that counts its blank constructions: what a
// reader builds before it can tell the object is not what it expects.
class TTemoinVierge : public TCustomSerializable {
  VR_CLASSE_DECLARER(TTemoinVierge, TCustomSerializable)
  TTemoinVierge() = default;
  // Counts just the construction from TVierge. The default constructor leaves the counter alone,
  // so the witness a test declares itself does not disturb it.
  explicit TTemoinVierge(TVierge v) : TCustomSerializable(v) { ++Vierges; }
  static inline int Vierges = 0;
};
VR_CLASSE_IMPL(TTemoinVierge)

struct CasLecteurAttendu {
  const char* nom;
  // What comes before the object the reader frames.
  void (*avant)(IFormatter& f);
  void (*lire)(IFormatter& f);
  // GoogleTest calls this to print a parameter; without it, a failure would show the raw bytes of
  // the structure.
  friend void PrintTo(const CasLecteurAttendu& c, std::ostream* os) { *os << c.nom; }
};

class LecteurAttendu : public ::testing::TestWithParam<CasLecteurAttendu> {
 protected:
  void SetUp() override {
    // Registration gives the refusal its meaning: the name in the stream can be found, so
    // EClasseInconnue has to come from the check against the accepted base and not from an unknown
    // name.
    EnregistrerClasse(TTemoinVierge::Classe());
    TTemoinVierge::Vierges = 0;
  }
  void TearDown() override { PasseRamasseMiettes(); }
};

// Each reader used to ask for any object: the class the stream named was built,
// then dropped or refused. It now names the base it accepts.
TEST_P(LecteurAttendu, ClasseHorsDeLaBaseRefuseeSansEtreConstruite) {
  const CasLecteurAttendu& c = GetParam();
  TTemoinVierge temoin;
  TBinaryFormatter f;
  c.avant(f);
  // The witness is written exactly where the reader expects its framed object, after the fields
  // that avant has laid down.
  f.EcrireObjet(&temoin, nullptr);
  f.DefinirPosition(0);
  EXPECT_THROW(c.lire(f), EClasseInconnue);
  EXPECT_EQ(TTemoinVierge::Vierges, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lecteurs, LecteurAttendu,
    ::testing::Values(
        CasLecteurAttendu{"FilsDUnResultat",
                          [](IFormatter& f) {
                            // Hand-writes the start of a result: class name, "NIL", temporary
                            // flag, "NIL" in place of the parameter list, then a count of one
                            // child. The reader therefore goes on to read one child and meets the
                            // witness.
                            f.EcrireString("TResultat");
                            f.EcrireString("NIL");
                            f.EcrireBooleen(false);
                            f.EcrireString("NIL");
                            f.EcrireInteger(1);
                          },
                          [](IFormatter& f) { std::unique_ptr<TObject> lu(f.LireObjet(TResultat::Classe())); }},
        CasLecteurAttendu{"ResultatDUneEResultat", [](IFormatter&) {},
                          [](IFormatter& f) {
                            EResultat lu(nullptr);
                            lu.Lire(f, nullptr);
                          }},
        CasLecteurAttendu{"ParametreDUneDescription",
                          [](IFormatter& f) {
                            // These three strings and the integer fill the fields of a description
                            // that precede its framed parameter, so Lire reaches the witness when
                            // it asks for that parameter.
                            f.EcrireString("");
                            f.EcrireString("P");
                            f.EcrireString("INTEGER");
                            f.EcrireInteger(1);
                          },
                          [](IFormatter& f) {
                            TParametrePublie lu(TVierge{});
                            lu.Lire(f, nullptr);
                          }}),
    [](const ::testing::TestParamInfo<CasLecteurAttendu>& info) { return std::string(info.param.nom); });

// A list of descriptions holds nothing else: its readers take each element for
// a description.
TEST(ListeDescriptions, ElementQuiNEstPasUneDescriptionRefuse) {
  TArrayOfTObject elements(32, true, true, false);
  elements.Ajouter(new TParametreInteger("intrus"));
  TBinaryFormatter f;
  // Builds a list by hand: its header, the body of an ordinary array holding a foreign element,
  // then two strings where a list writes its described class and its element class.
  f.EcrireString("TListeParametresPublies");
  f.EcrireString("NIL");
  elements.Ecrire(f, nullptr);
  f.EcrireString("");
  f.EcrireString("");
  f.DefinirPosition(0);
  EXPECT_THROW(std::unique_ptr<TObject>(f.LireObjet(TListeParametresPublies::Classe())), EClasseInconnue);
}

// Written as an object, the exception comes back by its class name with its
// result and the message that result gives.
TEST_F(Resultats, EResultatEcritParSonNomEtRebati) {
  EXPECT_EQ(TGestionnaireNomsDeClasse::TrouverClasse("EResultat"), &EResultat::Classe());
  auto* e = new TErreur("racine");
  e->AjouterFils(new TErreur("detail"));
  EResultat ecrit(e);
  TBinaryFormatter f;
  f.EcrireObjet(&ecrit, nullptr);
  f.DefinirPosition(0);
  String nom;
  // Reads the leading name alone to check it, then rewinds, because LireObjet needs that name to
  // choose the class.
  f.LireString(nom);
  EXPECT_EQ(nom, "EResultat");
  f.DefinirPosition(0);
  std::unique_ptr<TObject> objet(f.LireObjet(TObject::Classe()));
  auto* lu = dynamic_cast<EResultat*>(objet.get());
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(lu->Message, "racine");
  auto* porte = dynamic_cast<TResultat*>(lu->Resultat);
  ASSERT_NE(porte, nullptr);
  // The carried result is a new object rebuilt from the stream, not the original pointer.
  EXPECT_NE(porte, e);
  ASSERT_EQ(porte->NombreFils(), 1);
  EXPECT_EQ(porte->Fils(0)->GetLibelle(), "detail");
  EXPECT_EQ(f.Position(), f.Taille());
}

// The failed conversion of a duration is a result: it is gathered under a
// pass, and travels and comes back as its own class.
TEST_F(Resultats, ErreurDeDureeEstUnResultatRassembleEtRelu) {
  TFormateurDureePourDebogage formateur;
  double d = 0;
  // A failed conversion is reported by the returned error object, not by an exception, so it can
  // be gathered directly like any other error.
  TErreurChaineEnDuree* e = formateur.ChaineEnDuree("1,5", d);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->EstErreur());
  EXPECT_TRUE(e->EstTemporaire());
  TResultat* passe = nullptr;
  TErreur::AjouterDans(e, passe, "TLecture.Lire");
  ASSERT_NE(passe, nullptr);
  ASSERT_EQ(passe->NombreFils(), 1);
  TBinaryFormatter f;
  f.EcrireObjet(passe, nullptr);
  f.DefinirPosition(0);
  TResultat* lu = f.LireObjet<TResultat>();
  ASSERT_NE(lu, nullptr);
  ASSERT_EQ(lu->NombreFils(), 1);
  EXPECT_EQ(&lu->Fils(0)->ClassType(), &TErreurChaineEnDuree::Classe());
  EXPECT_EQ(lu->Fils(0)->GetLibelle(), "Impossible de convertir en durée la chaîne \"1,5\"."_cp);
}

}  // namespace

#include "kernel/services/Collectable.h"

namespace {

// A collectable whose own pass always fails.
class TCollectableEnErreur : public TCustomCollectable {
 public:
  // Keeps the pointer without copying the text, so the string must outlive the object; the string
  // literals used below do.
  explicit TCollectableEnErreur(const char* texte) : TCustomCollectable(false), texte_(texte) {}
  void Collecter(TypeOptionsCollecte, TObject*& resultat) override { resultat = new TErreur(texte_); }

 private:
  const char* texte_;
};

TEST_F(Resultats, PasseDeCollecteRassembleSesErreursSousUneErreur) {
  TCustomCollectable conteneur(true);
  conteneur.Add(new TCollectableEnErreur("un"));
  conteneur.Add(new TCollectableEnErreur("deux"));
  TObject* resultat = nullptr;
  conteneur.Collecter(OC_Globale, resultat);
  // Each child hands back its error through a plain TObject reference. The container gathers them
  // under its own label in the order they were added, and returns one error through the same kind
  // of reference.
  auto* erreur = dynamic_cast<TErreur*>(resultat);
  ASSERT_NE(erreur, nullptr);
  EXPECT_EQ(erreur->GetLibelle(), "TCustomCollectable.Collecter");
  ASSERT_EQ(erreur->NombreFils(), 2);
  EXPECT_EQ(erreur->Fils(0)->GetLibelle(), "un");
  EXPECT_EQ(erreur->Fils(1)->GetLibelle(), "deux");
}

}  // namespace
