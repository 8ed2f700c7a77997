/*
 * Runs the life cycle of a base without a window, a server or a user. BaseVie initialises the
 * modules, creates the base and publishes it through g_base, which the base provider and
 * ApplicationEssai both read. A test fills reponses and choix before it acts, then looks at
 * messages, at what the application recorded, or at the files on disk through LireDossier and
 * ParExtension.
 */
#pragma once
// A planning base 0 in a fresh folder, with every table module of this
// program, an application that records what the life cycle tells it, and
// scripted answers to the message boxes and the save dialog.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/system/Dialogues.h"
#include "kernel/objects/Modules.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ControleBaseParametres.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/entities/ModulesPlanningEntites.h"
#include "planning/tables/ModulesPlanningTables.h"
#include "support/DossierTemporaire.h"

namespace essai_vie {

// Not an owner: BaseVie::base holds the object. Being one pointer for the whole program, it allows
// only one BaseVie at a time.
inline TNetBase* g_base = nullptr;

class ApplicationEssai : public IApplicationBase {
 public:
  void DebuterSessionDeTravail() override { g_base->Session().Debuter(); }
  TFichierBase& FichierBase() override { return fichier; }
  // The base counts as modified exactly while its work session is active.
  bool BaseModifiee() override { return g_base->Session().EstActive(); }
  void TerminerSessionDeTravail() override { g_base->Session().Terminer(); }
  bool ServeurActif() override { return false; }
  bool ServeurEnModeExclusif() override { return false; }
  void DefinirNomBaseServeur(const String& nom) override { nomServeur = nom; }
  void DefinirBaseChargeeServeur(bool) override {}
  void ModifierBaseProfilServeur(const String& nom) override { profil = nom; }
  void MemoriserBase(const String& chemin) override { recentes.push_back(chemin); }
  void PlanifierSauvegardesEtExport() override {}
  // Saves within the call itself, so the files can be examined as soon as it returns.
  void CommandeEnregistrer() override { EnregistrerLaBase(); }
  void TraiterMessagesEnAttente() override {}

  TFichierBase fichier;
  String nomServeur, profil;
  std::vector<String> recentes;
};

using Octets = std::map<std::string, std::string>;

// Every file of the folder (not its subfolders) by name, with its bytes.
inline Octets LireDossier(const std::string& dossier) {
  Octets fichiers;
  for (const auto& e : std::filesystem::directory_iterator(dossier))
    if (e.is_regular_file()) {
      // Binary mode keeps the bytes exact, with no conversion of line ends.
      std::ifstream f(e.path(), std::ios::binary);
      fichiers[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(f), {});
    }
  return fichiers;
}

// The files of `tous` whose name begins with `racine` + ".", keyed by
// their extension.
inline Octets ParExtension(const Octets& tous, const std::string& racine) {
  // Keys keep their dot, and a name with a further dot after the root is left out: for "Base",
  // "Base.SMP" gives ".SMP" while "Base.x.SMP" is skipped. The root itself may contain dots.
  Octets choisis;
  for (const auto& [nom, octets] : tous)
    if (nom.rfind(racine + ".", 0) == 0 && nom.find('.', racine.size() + 1) == std::string::npos)
      choisis[nom.substr(racine.size())] = octets;
  return choisis;
}

class BaseVie : public ::testing::Test {
 protected:
  BaseVie() {
    for (const TModule& m : ModulesPlanningTables()) m.Initialiser();
    for (const TModule& m : ModulesPlanningEntites()) m.Initialiser();
    base = std::make_unique<TSupNetBase>();
    g_base = base.get();
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    DefinirApplicationBase(&application);
    // Answers are used up in order, one per box. Once none is left, a box with an OK button gets
    // OK and any other gets Yes, so an unscripted question is accepted.
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t boutons,
                                 TObject*, bool) {
      messages.push_back(texte);
      if (!reponses.empty()) {
        const std::int32_t r = reponses.front();
        reponses.pop_front();
        return r;
      }
      return (boutons & BoutonOk) ? mrOk : mrOui;
    };
    // A timed message is recorded but takes nothing from reponses.
    HookAfficherMessageAvecDelai = [this](const String& texte, const String&, std::int32_t, std::uint8_t,
                                          std::uint8_t, bool) { messages.push_back(texte); };
    HookDialogueEnregistrer = [this](const String&, const String&, const String&, String& chemin) {
      // An empty choix plays a cancelled dialog and leaves chemin as it was; otherwise the same
      // path serves every later dialog.
      if (choix.empty()) return false;
      chemin = choix;
      return true;
    };
  }
  ~BaseVie() override {
    // The hooks capture this fixture, so they must not outlive it.
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    HookDialogueEnregistrer = nullptr;
    application.fichier.Consultation = true;  // closing asks nothing
    // Closing comes while the application and g_base are still set, because the session methods of
    // ApplicationEssai dereference g_base.
    FermerBase();
    DefinirApplicationBase(nullptr);
    base.reset();
    g_base = nullptr;
  }

  std::string Chemin(const std::string& nom) const { return dossier.Chemin() + "/" + nom; }
  // The count of records of a table kind in memory.
  std::uint32_t Articles(std::size_t genre) { return XiNombreArticles(planning->TablesXi[genre]); }

  // Declared first and therefore destroyed last, after the context and the application.
  TDossierTemporaire dossier;
  TContextePlanningLocal planning;
  ApplicationEssai application;
  std::unique_ptr<TSupNetBase> base;
  std::vector<String> messages;
  std::deque<std::int32_t> reponses;
  String choix;
};

}  // namespace essai_vie
