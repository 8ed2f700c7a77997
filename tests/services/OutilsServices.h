/*
 * Builds the fixture that service tests derive from. Its constructor installs a hand-driven clock,
 * a counting application, a recording server and a folder dialog answered by the test, then opens
 * Lycee.SMP through them. The first three are installed as pointers to members of the fixture, so
 * the destructor takes each one out again before those members die.
 */
#pragma once
// A planning base "Lycee" open in a fresh folder (the folders' root), an
// application that counts the re-planning of its timers and can serve in
// exclusive use, a data server that records what it sends to every client,
// and scripted answers to the folder dialog.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "OutilsVieBase.h"
#include "network/sessions/ContexteRequete.h"
#include "platform/loop/Horloge.h"

namespace essai_services {

using namespace essai_vie;
namespace fs = std::filesystem;
using OctetsV = std::vector<std::uint8_t>;

class ApplicationServices : public ApplicationEssai {
 public:
  bool ServeurEnModeExclusif() override { return exclusif; }
  void PlanifierSauvegardesEtExport() override { ++planifications; }
  void TraiterMessagesEnAttente() override {
    // An empty std::function would throw when called, so a test that sets no pump gets a plain
    // no-op.
    if (pompe) pompe();
  }
  std::function<void()> pompe;
  bool exclusif = false;
  int planifications = 0;
};

struct ServeurEnregistreur : IServeurRequetes {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, OctetsV>> diffusions;
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override {}
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> o) override {
    // The span only views the caller's buffer, so the bytes are copied to stay readable after the
    // call.
    diffusions.emplace_back(code, valeur, OctetsV(o.begin(), o.end()));
  }
};

inline void EcrireFichier(const std::string& chemin, const std::string& octets) {
  fs::create_directories(fs::path(chemin).parent_path());
  std::ofstream(chemin, std::ios::binary) << octets;
}

class BaseServices : public BaseVie {
 protected:
  BaseServices() {
    DefinirHorloge(&horloge);
    DefinirApplicationBase(&app);
    planning->Parametres.RacineDossiers = dossier.Chemin();
    ContexteRequete().ServeurDonneesCourant = &serveur;
    HookChoisirRepertoire = [this](const String&, const String&, String& choisi) {
      // The folder proposed on entry is noted before it is overwritten, even when the dialog is
      // then cancelled (no dossierChoisi).
      departs.push_back(choisi);
      if (!dossierChoisi) return false;
      choisi = *dossierChoisi;
      return true;
    };
    bool cree = false;
    EXPECT_TRUE(OuvrirOuCreerBase(Chemin("Lycee.SMP"), cree));
  }
  ~BaseServices() override {
    HookChoisirRepertoire = nullptr;
    ContexteRequete().ServeurDonneesCourant = nullptr;
    app.fichier.Consultation = true;
    // The base closes while the test's application and clock are still installed; only then is the
    // usual application put back.
    FermerBase();
    DefinirApplicationBase(&application);
    DefinirHorloge(nullptr);
  }

  // 16 December 2026, 12:00.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 12)};
  ApplicationServices app;
  ServeurEnregistreur serveur;
  std::optional<String> dossierChoisi;
  std::vector<String> departs;
};

}  // namespace essai_services
