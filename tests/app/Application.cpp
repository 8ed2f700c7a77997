// The application object: its run sequence down the class chain, the one
// instance of the process, the network bases made on first use, the loop's
// exceptions, the module lines, and the reports of base errors.
#include "app/ApplicationServeur.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/FicheGlobales.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/ModulesApplication.h"
#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "database/translation/ModulesRessources.h"
#include "kernel/objects/Modules.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/parameters/Verification.h"
#include "kernel/system/Dialogues.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "planning/base/IdentiteProduit.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "support/DossierTemporaire.h"

namespace {

// A network base that counts how many exist.
class TNetBaseComptee : public TNetBase {
 public:
  // Construction and destruction each move the shared count by one, so it equals the number of
  // bases alive. The count is static and carries over between tests, so a test that reads it sets
  // it to 0 first.
  TNetBaseComptee() : TNetBase(TypeVersion{}) { ++Vivantes; }
  ~TNetBaseComptee() override { --Vivantes; }
  static inline std::int32_t Vivantes = 0;
};

// The chain below the product classes, with counted bases, a Terminer that
// may raise and a record of the messages shown.
class TApplicationEssai : public TApplicationCommuneSorvane {
 public:
  TNetBase* CreerNetBase() override { return new TNetBaseComptee(); }
  void Terminer() override {
    // The inherited termination runs first, so the exception comes after its work and not in place
    // of it.
    TApplicationCommuneSorvane::Terminer();
    if (LeverDansTerminer) throw std::runtime_error("panne de Terminer");
  }
  std::int32_t AfficherMessage(const String& titre, const String& texte) override {
    // Title and text are joined by a bar, and both message overrides fill the same list. One
    // expected size therefore covers both ways of showing a message.
    Messages.push_back(titre + "|" + texte);
    return 1;
  }
  void AfficherErreur(const String& titre, const String& texte) override { Messages.push_back(titre + "|" + texte); }
  bool LeverDansTerminer = false;
  std::vector<String> Messages;
};

// A plain function, because the class is registered by address; InstanceApplication then makes its
// object through it.
TApplicationSorvane* CreerApplicationEssai() { return new TApplicationEssai(); }

class Application : public ::testing::Test {
 protected:
  // Only the loop and the journal are put in place here. Each test makes its own application
  // afterwards, through Essai or InstanceApplicationServeur.
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    TApplicationSorvane::DefinirJournal([this](const String& ligne) { journal.push_back(ligne); });
  }
  void TearDown() override {
    // The instance goes first, while the loop and the journal still stand. The loop pointer and
    // the lambda holding `this` are then cleared, since both refer to this fixture and would
    // dangle in the next test.
    TInstanceApplicationSorvane::Finaliser();
    TApplicationSorvane::DefinirJournal(nullptr);
    DefinirBoucleCourante(nullptr);
    DefinirClasseApplication(nullptr);
  }
  // The class has to be registered before the instance is first asked for. The cast to a reference
  // raises std::bad_cast if the instance is of another class, so a wrong instance cannot go
  // unnoticed.
  TApplicationEssai& Essai() {
    DefinirClasseApplication(&CreerApplicationEssai);
    return dynamic_cast<TApplicationEssai&>(InstanceApplication());
  }
  bool Journalise(const String& ligne) const {
    // Part of a line is enough, so a test need not know what else the journal writes around the
    // exception's message.
    for (const String& l : journal)
      if (l.find(ligne) != String::npos) return true;
    return false;
  }

  // Declared before the loop, which is built from it: members are initialised in the order of
  // their declaration.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::vector<String> journal;
};

TEST_F(Application, InstanceFaiteTotRestLaMemePuisLibereeALaFin) {
  TApplicationEssai& premiere = Essai();
  EXPECT_EQ(&InstanceApplication(), &premiere);
  EXPECT_EQ(InstanceApplicationExistante(), &premiere);
  EXPECT_EQ(&InstanceApplicationCommune(), &premiere);
  // The test class derives from the common class and not from the server's, so the common accessor
  // accepts it and the server's accessor fails its cast.
  EXPECT_THROW(InstanceApplicationServeur(), std::bad_cast);
  // TearDown finalises once more, so Finaliser must also accept that there is no instance left.
  TInstanceApplicationSorvane::Finaliser();
  EXPECT_EQ(InstanceApplicationExistante(), nullptr);
}

TEST_F(Application, NetBaseTroisSurTableauVideNeCreeQueLEntreeTrois) {
  TApplicationEssai& application = Essai();
  TNetBaseComptee::Vivantes = 0;
  TNetBase* base = application.NetBase(3);
  ASSERT_NE(base, nullptr);
  // NombreNetBases counts places, not bases: asking for number 3 of an empty table gives the four
  // places 0 to 3 but makes one base only. Place 2 therefore exists and is empty, while 4 and -1
  // lie outside the table and simply answer false.
  EXPECT_EQ(application.NombreNetBases(), 4);
  EXPECT_EQ(TNetBaseComptee::Vivantes, 1);
  EXPECT_TRUE(NetBaseExiste(3));
  EXPECT_FALSE(NetBaseExiste(2));
  EXPECT_FALSE(NetBaseExiste(4));
  EXPECT_FALSE(NetBaseExiste(-1));
  EXPECT_EQ(application.NetBase(3), base) << "made once";
  // Every layer reaches base n through the application.
  EXPECT_EQ(ObtenirNetBase(3), base);
  EXPECT_EQ(application.NombreNetBases(), 4);
  // The termination frees them.
  application.Initialiser();
  // The count goes from 1 back to 0 here, which is the moment the bases are freed.
  application.Terminer();
  EXPECT_EQ(TNetBaseComptee::Vivantes, 0);
  EXPECT_FALSE(NetBaseExiste(3));
}

TEST_F(Application, InitialiserDeuxFoisNeFaitQueCompterEtTerminerAttendLeRetourAUn) {
  TApplicationEssai& application = Essai();
  // Base 0 is the witness: it must survive the first Terminer (count 2 to 1) and go with the
  // second (1 to 0).
  application.NetBase(0);
  application.Initialiser();
  application.Initialiser();
  EXPECT_EQ(application.CompteurInitialisation(), 2);
  application.Terminer();
  EXPECT_EQ(application.CompteurInitialisation(), 1);
  EXPECT_TRUE(NetBaseExiste(0)) << "the inner Terminer ends nothing";
  application.Terminer();
  EXPECT_EQ(application.CompteurInitialisation(), 0);
  EXPECT_FALSE(NetBaseExiste(0));
  // A call without its Initialiser. With a count of -1, the next Initialiser would only reach 0
  // and the pairs would no longer match.
  application.Terminer();
  EXPECT_EQ(application.CompteurInitialisation(), 0) << "never below 0";
}

TEST_F(Application, ExceptionDUnGestionnaireRapporteeEtLaBoucleContinue) {
  TApplicationEssai& application = Essai();
  int vus = 0;
  // The call is counted before anything is raised, so both messages show in `vus`. The quit comes
  // from the second message, so the loop ends only if it outlived the exception of the first.
  const HWND fenetre = boucle.CreerFenetre([&](TMessage& message) {
    ++vus;
    if (message.WParam == 1) throw std::runtime_error("panne du gestionnaire");
    if (message.WParam == 2) boucle.PosterQuitter(0);
  });
  boucle.PosterMessage(fenetre, WM_USER, 1);
  boucle.PosterMessage(fenetre, WM_USER, 2);
  EXPECT_EQ(application.Executer(), 0);
  EXPECT_EQ(vus, 2);
  EXPECT_TRUE(Journalise("panne du gestionnaire"));
  // The window's procedure refers to the local `vus`, so it is removed before the test's variables
  // go.
  boucle.DetruireFenetre(fenetre);
}

TEST_F(Application, ExceptionDeTerminerAvaleeEtLeStatutRendu) {
  TApplicationEssai& application = Essai();
  application.LeverDansTerminer = true;
  // Posted in advance, the quit ends the loop at once. Its code 0 must come back from Executer
  // although Terminer raises afterwards, and the exception is found in the journal only.
  boucle.PosterQuitter(0);
  EXPECT_EQ(application.Executer(), 0);
  EXPECT_TRUE(Journalise("panne de Terminer"));
}

TEST_F(Application, InactiviteLanceSurInactivitePuisLesServicesEtRappelleSiEtatChange) {
  TApplicationEssai& application = Essai();
  int etapes = 0;
  // No message is waiting, so the idle calls alone drive the loop. Steps 1 and 2 set `fait` to
  // false and are called again; step 3 leaves it as it came and posts the quit, hence exactly
  // three.
  application.SurInactivite = [&](TObject* emetteur, bool& fait) {
    EXPECT_EQ(emetteur, &application);
    // Three steps that change the state, each asking for the next at once.
    if (++etapes < 3) fait = false;
    if (etapes == 3) boucle.PosterQuitter(0);
  };
  EXPECT_EQ(application.Executer(), 0);
  EXPECT_EQ(etapes, 3);
  application.InactiviteActive = false;
  bool fait = true;
  application.TraiterInactivite(fait);
  EXPECT_EQ(etapes, 3) << "off, the idle routine runs nothing";
}

TEST_F(Application, ErreurDeVerificationMontreeCommeRapportDeResultat) {
  TApplicationEssai& application = Essai();
  auto erreur = std::make_unique<TErreur>("Base incohérente"_cp);
  erreur->AjouterFils(new TErreur("Cours 12 sans matière"_cp));
  // Through the verification service the application subscribed to when made.
  TSingletonVerifiables::Service()->TraiterErreurs(nullptr, erreur.get());
  ASSERT_EQ(application.Messages.size(), 1u);
  EXPECT_EQ(application.Messages[0],
            "Erreur Base de données|Base incohérente\r\n\r\nDétail :\r\n\r\nCours 12 sans matière"_cp);
  // Anything else is not an error of a base.
  application.RecevoirEvenement(nullptr, EvenementVerification, nullptr);
  EXPECT_EQ(application.Messages.size(), 1u);
}

TEST_F(Application, LesModulesDeLApplicationSeTracentDansLOrdreDuProgramme) {
  // The listener captures nothing and reaches this test's vector through a static pointer, which a
  // lambda may use without capturing it. The pointer is set before the listener is installed and
  // cleared after it is removed, because the vector dies with the test.
  static std::vector<String>* lignes = nullptr;
  std::vector<String> vues;
  lignes = &vues;
  DefinirEcouteurTracerModule([](const String& texte) { lignes->push_back(texte); });
  {
    // The block destroys the executor while the listener still stands, so a line traced at its
    // destruction would be recorded too.
    TExecuteurModules modules;
    modules.Initialiser(ModulesApplication());
    modules.Finaliser();
  }
  DefinirEcouteurTracerModule(nullptr);
  lignes = nullptr;
  // The whole list is compared, so an extra, missing or displaced line fails. Of the three modules
  // initialised, only one traces a finalisation.
  EXPECT_EQ(vues, (std::vector<String>{"Initialisation du module Noyau.",
                                       "Initialisation du module VrServeurPrincipalNouveau.",
                                       "Initialisation du module EcrGlobale.",
                                       "Finalisation du module VrServeurPrincipalNouveau."}));
}

// --- the server's class

class ApplicationServeurComplete : public Application {
 protected:
  // What an earlier test left is freed first, the client before the base, and both are then made
  // again in the opposite order. The application itself is made later, when the test asks for it.
  void SetUp() override {
    Application::SetUp();
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    DefinirClasseApplication(&CreerApplicationServeur);
  }
  // The instance is finalised before the current user is emptied, so the code set by the
  // initialisation does not stay behind.
  void TearDown() override {
    Application::TearDown();
    ContexteRequete().CodeUtilisateurCourant.Affecter("");
  }
  // As members, the registry and the request context outlive TearDown, where the application is
  // finalised.
  TRegistreTemporaire ruches;
  TContexteRequeteLocal contexte;
};

TEST_F(ApplicationServeurComplete, InitialisationFaitLesFichesLeTitreEtLUtilisateurSPRPuisTerminerLesLibere) {
  TApplicationServeur& application = InstanceApplicationServeur();
  // Set before Initialiser, so that the start already works with the temporary folder.
  application.DossierReglages = ruches.Chemin();
  application.Initialiser();
  ASSERT_NE(FormServeurPrincipalNouveau, nullptr);
  ASSERT_NE(FicheGlobales, nullptr);
  EXPECT_EQ(application.FichePrincipale(), FormServeurPrincipalNouveau) << "the main window is the main form";
  EXPECT_EQ(ContexteRequete().CodeUtilisateurCourant.Chaine(), "SPR");
  TypeVersion identite{};
  InitialiserIdentiteProduit(identite);
  EXPECT_EQ(application.Nom, TexteVersionProduit(identite, 1, false, true, GV_Serveur));
  // The literal pins the result: the comparison above would still hold if the product's text
  // changed on both sides at once.
  EXPECT_EQ(application.Nom, "VARDELLO 2008");
  EXPECT_EQ(application.Titre, TexteVersionProduit(identite, 0, true, true, GV_Serveur));
  EXPECT_NE(application.Base(), nullptr);
  // The second start only counts: no second window.
  TFormServeurPrincipalNouveau* fiche = FormServeurPrincipalNouveau;
  application.Initialiser();
  EXPECT_EQ(FormServeurPrincipalNouveau, fiche);
  application.Terminer();
  EXPECT_EQ(FormServeurPrincipalNouveau, fiche) << "Terminer waits for the count to come back to 1";
  // The count reaches 0, and both global pointers come back null, so other code can test them to
  // know whether the forms exist.
  application.Terminer();
  EXPECT_EQ(FormServeurPrincipalNouveau, nullptr);
  EXPECT_EQ(FicheGlobales, nullptr);
}

TEST_F(ApplicationServeurComplete, SansModuleDeLangueLeMessageEtLeStatutUnSansRienOuvrir) {
  TApplicationServeur& application = InstanceApplicationServeur();
  std::vector<String> messages;
  HookAfficherMessage = [&](bool, const String& texte, const String&, std::uint8_t, std::uint8_t, TObject*, bool) {
    messages.push_back(texte);
    return mrOk;
  };
  // The language module no longer answers: a folder without one.
  const String repertoire = RepertoireLangue();
  TDossierTemporaire vide;
  // The dictionary, the language change and the resource modules are dropped before the folder is
  // named, so that nothing already loaded from the former folder goes on answering. The same steps
  // serve to leave the real folder and to return to it.
  auto langueDepuis = [](const String& dossier) {
    TDictionnaire::Finaliser();
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
    DefinirRepertoireLangue(dossier);
  };
  langueDepuis(vide.Chemin() + "/");
  // The status is kept and checked only after the language folder and the message hook are back in
  // place, since both are shared by the whole process.
  const int code = application.Executer();
  langueDepuis(repertoire);
  HookAfficherMessage = nullptr;
  EXPECT_EQ(code, 1);
  EXPECT_EQ(messages, std::vector<String>{kTexteModuleRessourcesAbsent});
  EXPECT_EQ(FormServeurPrincipalNouveau, nullptr) << "nothing opened";
  EXPECT_EQ(application.CompteurInitialisation(), 0) << "the termination ran";
}

}  // namespace
