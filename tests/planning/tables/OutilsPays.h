#pragma once
// The countries table as a section of a base in a fresh folder, read from a
// table file that holds slot 0 alone, under a fresh planning context; the
// data server is a recorder of what would go to the clients.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/tables/Pays.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"
#include "support/RequerantsEssai.h"
#include "bases/OutilsBases.h"

namespace essai_pays {

using OctetsV = std::vector<std::uint8_t>;

constexpr std::size_t L = 66;

inline OctetsV Vide() { return OctetsV(L, 0xFF); }

// The 66-byte form of a country, laid out here by hand: code (length byte +
// 3) at 0, name (length byte + 30) at 4, nationality (length byte + 30) at 35.
inline OctetsV Forme(std::string_view code, std::string_view nom, std::string_view nationalite) {
  OctetsV f(L, 0);
  auto poser = [&f](std::size_t decalage, std::string_view texte) {
    f[decalage] = std::uint8_t(texte.size());
    std::memcpy(f.data() + decalage + 1, texte.data(), texte.size());
  };
  poser(0, code);
  poser(4, nom);
  poser(35, nationalite);
  return f;
}

// A table file: slot 0, then the slots given.
inline OctetsV Fichier(std::initializer_list<OctetsV> emplacements) {
  OctetsV f = Vide();
  for (const OctetsV& e : emplacements) f.insert(f.end(), e.begin(), e.end());
  return f;
}

inline OctetsV Concat(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A short string as a command's parameters carry it.
inline OctetsV Chaine(std::string_view texte) {
  OctetsV o{std::uint8_t(texte.size())};
  o.insert(o.end(), texte.begin(), texte.end());
  return o;
}

// A broadcast change: kind, table number 0, the identifier, the slot's bytes.
inline OctetsV Diffusion(std::uint8_t genre, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV tete(9, 0);
  tete[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, identifiant);
  return Concat(tete, octets);
}

struct ServeurEnregistreur : IServeurRequetes {
  std::vector<OctetsV> reponses, modifications;
  bool ServeurActif() override { return true; }
  bool ClientsConnectes() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t> o) override {
    reponses.emplace_back(o.begin(), o.end());
  }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> o) override {
    modifications.emplace_back(o.begin(), o.end());
  }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

class BasePays : public ::testing::Test {
 protected:
  BasePays() {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    chemin = dossier.Chemin() + "/Base.PAY";
    requerants.code = "ADM";
  }
  ~BasePays() override {
    base.Controle().Deverrouiller(true);
    planning->Modules[kGenreTablePays].reset();
  }

  // The module made, its table and its section, and the file read.
  void Ouvrir(TModuleTable& module, const OctetsV& fichier = Vide()) {
    module.CreerTable();
    module.EnregistrerSection(base);
    outils::EcrireDisque(chemin, fichier);
    ASSERT_EQ(module.Section()->Fichier->Lire(nullptr, true), nullptr);
  }
  TModulePays& OuvrirPays(const OctetsV& fichier = Vide()) {
    TModulePays& pays = InstallerModulePays(*planning);
    Ouvrir(pays, fichier);
    return pays;
  }
  OctetsV Disque() { return outils::LireDisque(chemin); }

  TDossierTemporaire dossier;
  TNetBase base{TypeVersion::De("Base", 1)};
  TContextePlanningLocal planning;
  // The requester of the requests: ADM, an administrator.
  essai_droits::RequerantsEssai requerants;
  std::string chemin;
};

}  // namespace essai_pays
