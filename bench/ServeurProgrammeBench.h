#pragma once
// What the benchmarks of the server program share: the controller stand-in
// and the server started as processes in a temporary folder (registry hives,
// users file, base), logged-in clients of the server on this program's loop,
// a loop pumped until a condition holds, and a quantile of a series.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgrammeBench.h"
#include "kernel/system/AccesRegistre.h"
#include "network/sessions/SvClient.h"
#include "network/sessions/SvServeur.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/registry/Magasin.h"

extern char** environ;

namespace banc_serveur {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline constexpr const char* kCleConnexion = "Software\\Sorvane\\VARDELLO\\6.0\\Connexion";
inline constexpr std::int32_t kProfil = 10;
inline constexpr const char* kMotDePasse = "banc-secret";
inline constexpr int kClientsDiffusion = 200;
// A request of a module that no table owns: admitted, begun and ended for
// every client, dispatched and answered with its result byte, and nothing
// changes.
inline constexpr std::uint32_t kRequeteSansChangement = 0x8f000000;

// --- processes


template <class Condition>
inline bool Pomper(Condition condition, std::chrono::milliseconds delai = 30s) {
  TBoucleMessages& boucle = *BoucleCourante();
  const auto fin = Horloge::now() + delai;
  while (!condition()) {
    if (Horloge::now() > fin) return false;
    if (boucle.TraiterMessages() == 0) boucle.AttendreEvenement(5);
  }
  return true;
}

inline std::string CodeClient(int i) {
  return std::string(1, char('A' + i / 100)) + char('0' + i / 10 % 10) + char('0' + i % 10);
}

struct TEnvironnement {
  std::string dossier;
  std::unique_ptr<TProgramme> controleur, serveur;
  std::uint16_t port = 0;
  // A program that runs the server (its path and arguments first), such as
  // prlimit; none when empty.
  std::vector<std::string> lanceur;
  // Run with the folder once the controller is up, before the server
  // starts: it may lay the base the server opens (`dossier`/Banc.SMP).
  // False stops the start.
  std::function<bool(const std::string&)> avantServeur;

  bool Demarrer(const std::string& programmeControleur, const std::string& programmeServeur) {
    char modele[] = "/tmp/vr-bench-serveur-XXXXXX";
    if (!::mkdtemp(modele)) return false;
    dossier = modele;
    ::setenv("VR_REGISTRE_MACHINE", (dossier + "/machine").c_str(), 1);
    ::setenv("VR_REGISTRE_UTILISATEUR", (dossier + "/utilisateur").c_str(), 1);
    std::filesystem::create_directory(dossier + "/machine");
    TProgramme codeur(programmeControleur, {"--coder", kMotDePasse}, dossier + "/coder.txt");
    if (codeur.Fin() != 0) return false;
    std::string code = codeur.Sortie();
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) code.pop_back();
    {
      std::ofstream f(dossier + "/utilisateurs.txt");
      f << "groupe 1 administration Administrateurs\ngroupe 2 modification Enseignants\n"
        << "utilisateur 2 SRV service " << code << " 1 Service\n"
        << "profil " << kProfil << " 0 Lycee\naffectation 1 " << kProfil << " 1 2\n";
      for (int i = 0; i <= kClientsDiffusion; ++i)
        f << "utilisateur " << 10 + i << " " << CodeClient(i) << " client" << i << " " << code << " 0 Client " << i
          << "\naffectation " << 10 + i << " " << kProfil << " 2 " << 10 + i << "\n";
    }
    controleur = std::make_unique<TProgramme>(
        programmeControleur,
        std::vector<std::string>{"--utilisateurs", dossier + "/utilisateurs.txt", "--port-tcp", "0", "--port-udp", "0"},
        dossier + "/controleur.txt");
    const std::uint16_t portControleur = controleur->AttendrePret();
    if (portControleur == 0) return false;
    auto texte = [](const char* nom, const std::string& valeur) {
      return registre::EcrireValeur(registre::TRuche::Machine, kCleConnexion, nom, AccesRegistre::ValeurChaine(valeur));
    };
    if (!registre::CreerCle(registre::TRuche::Machine, kCleConnexion) || !texte("PortTcpServeur", "0") ||
        !texte("AdresseControleur", "127.0.0.1") || !texte("PortTcpControleur", std::to_string(portControleur)) ||
        !texte("CodeService", "SRV") || !texte("LoginService", "service") ||
        !texte("NomBase", dossier + "/Banc.SMP") ||
        !registre::EcrireValeur(registre::TRuche::Machine, kCleConnexion, "ProfilServeur",
                                AccesRegistre::ValeurEntier(kProfil)))
      return false;
    {
      std::ofstream(dossier + "/mdp.txt") << kMotDePasse << "\n";
      TProgramme motDePasse(programmeServeur, {"--mot-de-passe-service"}, dossier + "/mdp-sortie.txt",
                            dossier + "/mdp.txt");
      if (motDePasse.Fin() != 0) return false;
    }
    if (avantServeur && !avantServeur(dossier)) return false;
    if (lanceur.empty()) {
      serveur = std::make_unique<TProgramme>(programmeServeur, std::vector<std::string>{}, dossier + "/serveur.txt");
    } else {
      std::vector<std::string> arguments(lanceur.begin() + 1, lanceur.end());
      arguments.push_back(programmeServeur);
      serveur = std::make_unique<TProgramme>(lanceur[0], arguments, dossier + "/serveur.txt");
    }
    // Under a profiler the server starts some fifty times slower.
    port = serveur->AttendrePret(lanceur.empty() ? std::chrono::seconds(30) : std::chrono::seconds(300));
    return port != 0;
  }
  ~TEnvironnement() {
    serveur.reset();
    controleur.reset();
    if (!dossier.empty()) {
      std::error_code e;
      std::filesystem::remove_all(dossier, e);
    }
  }
};

inline TEnvironnement* g_environnement = nullptr;

// A desktop client's session, which sends its user's side file when the
// server asks for it while a benchmark allows it.
class TSessionClientBanc : public TSvClient {
 public:
  using TSvClient::TSvClient;
  bool AnnexeAutorisee = false;

 protected:
  bool StreamAutorise(std::int32_t connexion, TypeGenreStream genre) override {
    return (AnnexeAutorisee && genre == StreamInfosUtilisateur) || TSvClient::StreamAutorise(connexion, genre);
  }
};

// A logged-in client of the server, as a desktop client is.
class TClientServeur {
 public:
  // A web front end when `genre` is GP_ServeurHttp.
  explicit TClientServeur(int numero, TypeGenreProcess genre = GP_Client)
      : session_(nullptr, BoucleCourante()), code_(CodeClient(numero)), login_("client" + std::to_string(numero)) {
    session_.SetGenreApplication(genre);
    session_.SetIdentProfil(kProfil);
    session_.StatutDemande = DemandeModif;
    session_.SetAdresseIpServeur("127.0.0.1");
    session_.SetPortTcpServeur(IntToStr(g_environnement->port));
    session_.SurReponseLogin = [this](std::int32_t, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
      loggue_ = resultat == LoginOk && statut <= AutoriseConsult ? 1 : -1;
    };
    session_.TraiterReponseRequete = [this](std::int32_t, const std::uint8_t* o, std::int32_t n) {
      derniere_.assign(o, o + (o ? n : 0));
      ++reponses_;
      if (SurReponse) SurReponse();
    };
    session_.TraiterOrdreModif = [this](TSvClient*, const std::uint8_t*, std::int32_t) {
      ++modifications_;
      if (SurModification) SurModification();
    };
    session_.SurDesactivationTcp = [this](TSvClientServeur*) { ferme_ = true; };
  }
  // Connects and logs in; False when either fails.
  bool Ouvrir() {
    session_.Activer(kGenreTcp);
    if (!session_.TcpActif() || !Pomper([&] { return session_.IdentConnexion() != 0 || ferme_; }) || ferme_)
      return false;
    session_.Identifier(0, code_, kMotDePasse, login_, "");
    return Pomper([&] { return loggue_ != 0 || ferme_; }) && loggue_ == 1;
  }
  void Requete(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> parametre) {
    session_.Tcp()->EnvoyerRequete(session_.Tcp()->DestinataireConnexion(0), code, valeur, parametre);
  }
  int Reponses() const { return reponses_; }
  int Modifications() const { return modifications_; }
  TSessionClientBanc& Session() { return session_; }
  const std::vector<std::uint8_t>& DerniereReponse() const { return derniere_; }
  std::function<void()> SurReponse, SurModification;

 private:
  TSessionClientBanc session_;
  String code_, login_;
  int loggue_ = 0;
  bool ferme_ = false;
  int reponses_ = 0, modifications_ = 0;
  std::vector<std::uint8_t> derniere_;
};

inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

}  // namespace banc_serveur
