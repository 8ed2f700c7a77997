#pragma once
// The controller and the server program as separate processes on loopback,
// with the test clients a test starts: the fixture of the three-process
// tests and of the hostile peer's tests against the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/system/AccesRegistre.h"
#include "platform/registry/Magasin.h"
#include "support/DossierTemporaire.h"
#include "support/Processus.h"

namespace essai_trois {

using test_processus::TProcessus;

// The programs built beside the tests (their paths are given to
// TroisProcessus.cpp, which defines these).
extern const char* const kProgrammeControleur;
extern const char* const kProgrammeServeur;
extern const char* const kProgrammeClient;

// The server's settings key: the product's session key, then "Connexion".
constexpr const char* kCleConnexion = "Software\\Sorvane\\VARDELLO\\6.0\\Connexion";

struct Compte {
  const char* code;
  const char* login;
  const char* motDePasse;
};
constexpr Compte kAdministrateur{"ADM", "admin", "adm-secret"};
constexpr Compte kProfesseur{"PRF", "prof", "prf-secret"};
constexpr Compte kService{"SRV", "service", "srv-secret"};
// Known only to the tests of the rights.
constexpr Compte kEssai{"ESS", "essai", "ess-secret"};
constexpr std::int32_t kProfil = 10;

// Bytes as the test client writes them: two lowercase hexadecimal digits each.
inline std::string Hex(const std::string& octets) {
  static const char* kChiffres = "0123456789abcdef";
  std::string t;
  for (unsigned char c : octets) t += {kChiffres[c >> 4], kChiffres[c & 15]};
  return t;
}

class TroisProcessus : public ::testing::Test {
 protected:
  void SetUp() override {
    EcrireUtilisateurs();
    portControleur = LancerControleur(0);
    ASSERT_NE(portControleur, 0) << controleur->Journal();

    ASSERT_TRUE(registre::CreerCle(registre::TRuche::Machine, kCleConnexion));
    auto texte = [](const char* nom, const std::string& valeur) {
      ASSERT_TRUE(registre::EcrireValeur(registre::TRuche::Machine, kCleConnexion, nom,
                                         AccesRegistre::ValeurChaine(valeur)));
    };
    texte("PortTcpServeur", "0");
    texte("AdresseControleur", "127.0.0.1");
    texte("PortTcpControleur", std::to_string(portControleur));
    texte("CodeService", kService.code);
    texte("LoginService", kService.login);
    if (profilParReglage)
      ASSERT_TRUE(registre::EcrireValeur(registre::TRuche::Machine, kCleConnexion, "ProfilServeur",
                                         AccesRegistre::ValeurEntier(kProfil)));
    if (!nomBase.empty()) texte("NomBase", nomBase);
    if (motDePasseStocke) {
      TProcessus motDePasse("VrServeur --mot-de-passe-service", programmeServeur, {"--mot-de-passe-service"}, {},
                            std::string(kService.motDePasse) + "\n");
      ASSERT_EQ(motDePasse.AttendreFin(), 0) << motDePasse.Journal();
    }

    if (lanceurServeur.empty()) {
      serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
    } else {
      std::vector<std::string> arguments(lanceurServeur.begin() + 1, lanceurServeur.end());
      arguments.push_back(programmeServeur);
      arguments.insert(arguments.end(), argumentsServeur.begin(), argumentsServeur.end());
      serveur = std::make_unique<TProcessus>("VrServeur", lanceurServeur[0], arguments, environnementServeur);
    }
    if (!attendrePret) return;
    port = serveur->AttendrePret();
    ASSERT_NE(port, 0) << serveur->Journal() << controleur->Journal();
  }

  void TearDown() override {
    // Every program stops cleanly on SIGTERM: each is asked, then checked.
    for (auto& c : clients_) c->Arreter();
    if (serveur) {
      EXPECT_EQ(serveur->Arreter(), 0) << serveur->Journal();
    }
    if (controleur && !controleurTue) {
      EXPECT_EQ(controleur->Arreter(), 0) << controleur->Journal();
    }
    // No password crosses into any program's output.
    for (const Compte& c : {kAdministrateur, kProfesseur, kService, kEssai})
      EXPECT_EQ(Journaux().find(c.motDePasse), std::string::npos) << c.code;
  }

  // The users file: the administrators' group and a teachers' group, the
  // three users, the served profile and one assignment each; then the lines
  // a test adds.
  void EcrireUtilisateurs() {
    std::ofstream f(registre.Chemin() + "/utilisateurs.txt");
    f << "groupe 1 administration Administrateurs\n"
         "groupe 2 modification Enseignants\n";
    int numero = 2;
    for (const Compte& c : {kAdministrateur, kProfesseur, kService}) {
      const bool admin = &c != &kProfesseur;
      f << "utilisateur " << numero++ << " " << c.code << " " << c.login << " " << Coder(c.motDePasse) << " "
        << (admin ? 1 : 0) << " Nom " << c.code << "\n";
    }
    f << "profil " << kProfil << " 0 Lycee\n"
      << "affectation 100 " << kProfil << " 1 2\n"
      << "affectation 101 " << kProfil << " 2 3\n"
      << "affectation 102 " << kProfil << " 1 4\n"
      << lignesEnPlus;
  }

  // The controller on that TCP port (0: a free one), its port once it serves.
  std::uint16_t LancerControleur(std::uint16_t portTcp) {
    controleur = std::make_unique<TProcessus>(
        "vr-controleur", kProgrammeControleur,
        std::vector<std::string>{"--utilisateurs", registre.Chemin() + "/utilisateurs.txt", "--port-tcp",
                                 std::to_string(portTcp), "--port-udp", "0"});
    return controleur->AttendrePret();
  }

  // The controller killed earlier started again on its port, and the server
  // back to serving once more (its second "-> ServeurActif"), or false after
  // 30 s.
  bool RelancerControleurEtAttendreLeServeur() {
    if (LancerControleur(portControleur) != portControleur) return false;
    controleurTue = false;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Occurrences(serveur->Journal(), "-> ServeurActif") < 2 && std::chrono::steady_clock::now() < fin)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Occurrences(serveur->Journal(), "-> ServeurActif") == 2;
  }

  static int Occurrences(const std::string& texte, const std::string& motif) {
    int n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) ++n;
    return n;
  }

  // The coded form of a password as the controller's users file takes it.
  std::string Coder(const char* motDePasse) {
    TProcessus codeur("vr-controleur --coder", kProgrammeControleur, {"--coder", motDePasse});
    EXPECT_EQ(codeur.AttendreFin(), 0) << codeur.Journal();
    return codeur.Lignes().empty() ? std::string("-") : codeur.Lignes().back();
  }

  // A client of that account running the steps; its password in its
  // environment.
  TProcessus& Client(const Compte& compte, const std::vector<std::string>& etapes,
                     const char* motDePasse = nullptr) {
    std::vector<std::string> arguments = {"--serveur", "127.0.0.1:" + std::to_string(port), "--code", compte.code,
                                          "--login", compte.login};
    arguments.insert(arguments.end(), etapes.begin(), etapes.end());
    clients_.push_back(std::make_unique<TProcessus>(
        std::string("vr-client ") + compte.code, kProgrammeClient, arguments,
        std::vector<std::string>{"VR_CLIENT_MOT_DE_PASSE=" + std::string(motDePasse ? motDePasse : compte.motDePasse)}));
    return *clients_.back();
  }

  std::string Journaux() {
    std::string t;
    for (auto& c : clients_) t += c->Journal();
    if (serveur) t += serveur->Journal();
    if (controleur) t += controleur->Journal();
    return t;
  }

  // A client's steps: log in, `n` requests that every server answers with
  // a plain refusal, each awaited, then quit.
  static std::vector<std::string> Requetes(int n) {
    std::vector<std::string> etapes = {"login"};
    for (int i = 0; i < n; ++i)
      for (const char* mot : {"requete", "0x8f000000", "0", "-", "reponse", "00"}) etapes.push_back(mot);
    etapes.push_back("quitter");
    return etapes;
  }
  static long Reponses(const TProcessus& client) {
    return std::count_if(client.Lignes().begin(), client.Lignes().end(),
                         [](const std::string& l) { return l.rfind("reponse ", 0) == 0; });
  }

  // The lines of a client from the first that begins with `debut`.
  // What a client received from the first line starting with `debut` on.
  // The lines of its own steps ("etape ...") are left out: a step may start
  // between two messages of one request, as the messages arrive.
  static std::vector<std::string> Depuis(const TProcessus& p, const std::string& debut) {
    const auto& l = p.Lignes();
    auto i = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(debut, 0) == 0; });
    std::vector<std::string> recues;
    std::copy_if(i, l.end(), std::back_inserter(recues),
                 [](const std::string& x) { return x.rfind("etape ", 0) != 0; });
    return recues;
  }

  // Set by a test's fixture before SetUp.
  std::string programmeServeur = kProgrammeServeur;
  std::vector<std::string> argumentsServeur, environnementServeur;
  // A program that runs the server (its path and arguments first), such as
  // prlimit; none when empty.
  std::vector<std::string> lanceurServeur;
  std::string lignesEnPlus;
  std::string nomBase;  // the base served (NomBase), none when empty
  bool profilParReglage = true;  // the profile's number in the settings
  bool motDePasseStocke = true;  // the service's password stored coded in the settings
  bool attendrePret = true;  // the set-up waits for the server to serve

  TRegistreTemporaire registre;
  std::unique_ptr<TProcessus> controleur, serveur;
  bool controleurTue = false;
  std::uint16_t portControleur = 0;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<TProcessus>> clients_;
};

}  // namespace essai_trois
