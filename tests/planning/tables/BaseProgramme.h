#pragma once
// A real base in a fresh folder, served by the planning layer exactly as the
// program installs it (the process's context, started by the test
// environment through InstallerModulesPlanning): every table module and the
// interfaces between them. Requests go through the dispatcher as a client's
// would; the base is saved, closed and read again from its files, so that a
// cascade is seen in memory, on disk and after a read.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OutilsPays.h"
#include "OutilsRessources.h"
#include "kernel/system/Dialogues.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/FluxBase.h"
#include "planning/base/TablesBase.h"
#include "planning/base/VieBase.h"
#include "planning/tables/ModuleTable.h"
#include "support/DossierTemporaire.h"
#include "support/RequerantsEssai.h"

namespace essai_programme {

using essai_pays::OctetsV;

inline TNetBase* g_base = nullptr;

// The application the life cycle and the tables tell: the work session is
// base 0's; nothing else is served.
class ApplicationProgramme : public TApplicationBaseNeutre {
 public:
  void DebuterSessionDeTravail() override { g_base->Session().Debuter(); }
  bool BaseModifiee() override { return g_base->Session().EstActive(); }
  void TerminerSessionDeTravail() override { g_base->Session().Terminer(); }
};

class BaseProgramme : public ::testing::Test {
 protected:
  BaseProgramme() {
    ReinitialiserGlobalesBase();
    TContextePlanning& contexte = ContextePlanning();
    contexte.Parametres = TParametresBase();
    contexte.Grille = TGrillePlaces();
    base = std::make_unique<TSupNetBase>();
    g_base = base.get();
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    DefinirApplicationBase(&application);
    contexte.Application = &application;
    ContexteRequete().ServeurDonneesCourant = &serveur;
    // The requester: an administrator of the served profile.
    requerants.code = "ADM";
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t boutons,
                                 TObject*, bool) {
      messages.push_back(texte);
      return (boutons & BoutonOk) ? mrOk : mrOui;
    };
    EXPECT_TRUE(CreerNouvelleBase(Chemin())) << "a new base in " << dossier.Chemin();
    Servir();
  }
  ~BaseProgramme() override {
    application.FichierBase().Consultation = true;  // closing asks nothing
    FermerBase();
    HookAfficherMessage = nullptr;
    TContextePlanning& contexte = ContextePlanning();
    contexte.Application = nullptr;
    contexte.Parametres = TParametresBase();
    contexte.Grille = TGrillePlaces();
    ContexteRequete().ServeurDonneesCourant = nullptr;
    DefinirApplicationBase(nullptr);
    base.reset();
    g_base = nullptr;
    ReinitialiserGlobalesBase();
  }

  std::string Chemin(const std::string& extension = ".SMP") const { return dossier.Chemin() + "/Base" + extension; }
  OctetsV Fichier(const std::string& extension) const { return outils::LireDisque(Chemin(extension)); }

  // One client request through the dispatcher; its answer.
  OctetsV Requete(std::uint32_t code, std::uint32_t valeur = 0, const OctetsV& parametres = {}) {
    const std::size_t avant = serveur.reponses.size();
    execution.ServeurDonneesExecuterRequete(7, code, valeur, parametres.data(), std::uint32_t(parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    return serveur.reponses.size() > avant ? serveur.reponses.back() : OctetsV{};
  }
  // The identifier a creation answered (result byte 1, then 4 bytes).
  static std::int32_t IdentifiantCree(const OctetsV& reponse) {
    EXPECT_EQ(reponse.size(), 5u);
    EXPECT_EQ(reponse.empty() ? 0 : reponse[0], 1);
    return reponse.size() == 5 ? LirePetitBoutiste<std::int32_t>(reponse.data() + 1) : 0;
  }

  // Saved, closed, and read again from its files; the broadcasts recorded
  // so far forgotten.
  void EnregistrerEtRelire() {
    ASSERT_TRUE(EnregistrerLaBase());
    application.FichierBase().Consultation = true;
    FermerBase();
    application.FichierBase().Consultation = false;
    ASSERT_TRUE(LireLaBase(Chemin()));
    Servir();
    serveur.modifications.clear();
  }
  // As the program does once its data server serves the base (and again
  // after each read, which lets the option go): every change reaches the
  // table's file and the clients at once.
  void Servir() { base->Controle().SetLireParametresAuVerrouillage(true); }

  // The broadcasts of a module's records, by their first byte (0 created,
  // 1 modified, 2 deleted), in order.
  std::vector<std::uint8_t> Diffusions(std::uint8_t table) const {
    std::vector<std::uint8_t> genres;
    for (const OctetsV& m : serveur.modifications)
      if (m.size() >= 9 && LirePetitBoutiste<std::int32_t>(m.data() + 1) == table) genres.push_back(m[0]);
    return genres;
  }
  // The whole base as a client streams it, cut into its blocks: one per
  // file of the base in order, with the file's extension in capitals; a
  // failure unless the blocks fill the stream exactly.
  void BlocsDuFlux(std::vector<std::pair<std::string, OctetsV>>& blocs) const {
    TMemoryStream flux;
    ASSERT_TRUE(EcrireBaseDansFlux(flux));
    const OctetsV& o = flux.Octets();
    std::size_t position = kTailleEnteteFluxBase;
    for (std::int32_t i = 0; i < base->NombreFichiers(); ++i) {
      ASSERT_LE(position + 4, o.size());
      const auto taille = std::size_t(LirePetitBoutiste<std::int32_t>(o.data() + position));
      position += 4;
      ASSERT_LE(position + taille, o.size());
      std::string extension = base->Fichier(i)->Extension();
      for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
      blocs.emplace_back(extension, OctetsV(o.begin() + std::ptrdiff_t(position),
                                            o.begin() + std::ptrdiff_t(position + taille)));
      position += taille;
    }
    EXPECT_EQ(position, o.size());
  }
  // The section number of a table kind in the open base.
  static std::uint8_t Table(std::size_t genre) { return std::uint8_t(ContextePlanning().NumerosTablesXi[genre]); }

  TDossierTemporaire dossier;
  essai_droits::RequerantsEssai requerants;
  std::unique_ptr<TSupNetBase> base;
  ApplicationProgramme application;
  essai_pays::ServeurEnregistreur serveur;
  TExecutionRequete execution{ContextePlanning().Commandes};
  std::vector<String> messages;
};

}  // namespace essai_programme
