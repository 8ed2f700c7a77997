#pragma once
// The server program's form logged in to the stand-in controller's own logic
// over loopback, both in the test's loop: the administration models send
// their orders through the process's users-base client, the controller
// applies and broadcasts them, and the server's users base changes when the
// records come back, as in the running program.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../ServeurPrincipalEssai.h"
#include "controleur/Controleur.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/translation/ChangementDeLangue.h"

namespace essai_administration {

using essai_serveur_principal::kCle;

// A password in the users file's coded form.
inline String CodeFichier(const char* clair) {
  String hex, erreur;
  EXPECT_TRUE(CoderMotDePasse(clair, hex, erreur)) << erreur;
  return hex;
}

// The program's French module, as the running server has it: the screens'
// texts, and the administration group's name ("Administration").
bool ChargerFrancais();

class AdministrationEssai : public ::testing::Test {
 public:
  void SetUp() override {
    static const bool francais = ChargerFrancais();
    ASSERT_TRUE(francais);
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    DefinirBoucleCourante(&boucle);
    DefinirClasseApplication(&CreerApplicationServeur);
    InstanceApplication();

    String erreur;
    ASSERT_TRUE(LireUtilisateurs(TexteUtilisateurs(), baseControleur, erreur)) << erreur;
    for (std::int32_t numero : modifiables) {
      ASSERT_TRUE(baseControleur.ChercherUtilisateur(numero));
      TypeUtilisateur u = baseControleur.UtilisateurCourant();
      u.MotDePasseModifiable = 1;
      ASSERT_TRUE(baseControleur.ModifierUtilisateurLocal(u, baseControleur.MotDePasse(u)->Code()));
    }
    PreparerControleur();
    if (HasFatalFailure()) return;
    const std::uint16_t portControleur = DemarrerControleur();
    ASSERT_NE(portControleur, 0);

    registre.SetRacine(CleReglagesServeur(kCle));
    registre.EcrireEntierMachine("Activer Recherche UDP", 0);
    registre.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.1");
    registre.EcrireChaineMachine("Port TCP Controleur", IntToStr(portControleur));
    registre.EcrireChaineMachine("CodeService", "SRV");
    registre.EcrireChaineMachine("LoginService", "service");
    registre.EcrireEntierMachine("ProfilServeur", 10);
    ASSERT_EQ(EnregistrerMotDePasseService(kCle, "srv"), nullptr);

    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [this](const String& texte) { journal.push_back(texte); };
    boucle.DefinirTraitementInactif([this] {
      bool fait = true;
      if (application) application->Idle(nullptr, fait);
    });
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t boutons,
                                 TObject*, bool) {
      boites.push_back(titre.empty() ? texte : titre + " : " + texte);
      return reponse != mrAucun ? reponse : (boutons & BoutonOk) ? mrOk : mrOui;
    };
    application->Demarrer(kCle, String(ruches.Chemin()));
    ASSERT_TRUE(Attendre([&] { return application->Etat() == TEtatServeur::ServeurActif; })) << Journal();
  }

  void TearDown() override {
    boucle.DefinirTraitementInactif(nullptr);
    HookAfficherMessage = nullptr;
    application.reset();
    controleur.reset();
    TInstanceApplicationSorvane::Finaliser();
    DefinirBoucleCourante(nullptr);
    DefinirNumeroProfilServeurCourant(0);
  }

  // The controller's users: the supervisor's group, a teachers' group, the
  // service's account, an administrator, a teacher and a user without a
  // password; profile 10 served here.
  String TexteUtilisateurs() {
    return "groupe 1 administration Administration\n"
           "groupe 2 modification Enseignants\n"
           "utilisateur 2 SRV service " + CodeFichier("srv") + " 1 Service\n"
           "utilisateur 3 ADM admin " + CodeFichier("Adm1") + " 1 Administrateur\n"
           "utilisateur 4 PRF prof " + CodeFichier("prf") + " 0 Professeur\n"
           "utilisateur 5 NUL nul - 0 Sans mot de passe\n"
           "profil 10 " + essai_serveur_principal::ApplicationServeurEssai::PortLibre(10) + " Lycee\n"
           "affectation 100 10 1 2\n"
           "affectation 101 10 1 3\n"
           "affectation 102 10 2 4\n" +
           lignesEnPlus;
  }

  // The controller's base as read, before it serves: a test's fixture
  // changes what the file cannot say.
  virtual void PreparerControleur() {}

  // Starts the controller on the base read and answers its TCP port (0 when
  // it does not serve): its logic in this process, or a fixture's own.
  virtual std::uint16_t DemarrerControleur() {
    controleur = std::make_unique<TSvControleur>(baseControleur, &boucle);
    controleur->Activer();
    return controleur->TcpActif() ? std::uint16_t(controleur->TcpServeur()->PortEcoute()) : 0;
  }

  TBaseUtilisateurs& Base() { return *BaseUtilisateursProcessus(); }
  TClientBaseUtilisateurs& Client() { return *ClientBaseUtilisateursProcessus(); }
  bool Attendre(const std::function<bool()>& condition) { return test_boucle::Pomper(boucle, condition); }
  // Turns the loop until the controller's answers and broadcasts are in.
  void Tourner() { tcp_test::Tourner(boucle, 20); }
  std::string Journal() const {
    std::string t;
    for (const String& ligne : journal) t += "\n" + Cp1252VersUtf8(ligne);
    return t;
  }

  // Set before SetUp by a test's fixture.
  std::vector<std::int32_t> modifiables = {3, 4, 5};  // users who may change their password
  String lignesEnPlus;

  TRegistreTemporaire ruches;
  ComposantRegistre::TRegistre registre;
  TBoucleMessages boucle;
  TBaseUtilisateurs baseControleur;
  std::unique_ptr<TSvControleur> controleur;
  std::unique_ptr<TFormServeurPrincipalNouveau> application;
  std::vector<String> journal;
  std::vector<String> boites;
  std::int32_t reponse = mrAucun;  // the answer of every box; none: its default button
};

}  // namespace essai_administration
