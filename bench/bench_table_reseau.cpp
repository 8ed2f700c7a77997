// Changes per second of a planning table served to clients: each change of
// a record converts it, writes slot 0 and the record's slot of the table file
// (opened and closed for the change), and builds the broadcast payload. Slots
// of 66 bytes (the countries) and of 2,000 bytes (the largest records), in a
// table of 1,000 records.
//
// Beside them, the floor: the same two writes of the same lengths with
// open/pwrite/close and nothing else.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LancerBancs.h"
#include "database/ModulesDatabase.h"
#include "kernel/objects/Modules.h"
#include "network/sessions/ContexteRequete.h"
#include "network/ModulesNetwork.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetTableXi.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

constexpr std::int32_t kArticles = 1000;
constexpr std::int32_t kEntete = 8;  // identifier and second key

// A server whose clients take every change and keep none.
struct ServeurMuet : IServeurRequetes {
  std::size_t octets = 0;
  bool ServeurActif() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t>) override {}
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> o) override { octets += o.size(); }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t> o) override { octets += o.size(); }
  void EnvoyerRequeteAuxClients(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override {}
};

std::string DossierTemporaire() {
  char modele[] = "/tmp/vr-bench-XXXXXX";
  return ::mkdtemp(modele);
}

// One served table of records of `longueur` bytes in file form, written whole.
struct TableServie {
  explicit TableServie(std::int32_t longueur) : L(longueur), dossier(DossierTemporaire()) {
    contexte->ServeurDonneesCourant = &serveur;
    XiCreerTable(table, -1, kEntete + L, 1);
    XiDefinirCle(table, 1, false, {{0, 4, &ComparerEntiers}});
    TProceduresNetXi p;
    p.ProcConvertionNetXiToXi = [this](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
      std::memcpy(d + kEntete, s, std::size_t(L));
      return true;
    };
    p.ProcConvertionXiToNetXi = [this](const std::uint8_t* s, std::uint8_t* d, std::int32_t, TypeGenreModif) {
      std::memcpy(d, s + kEntete, std::size_t(L));
      return true;
    };
    p.ProcAllerAIdentifiant = [this](TIdentifiant identifiant) {
      EcrirePetitBoutiste<std::int32_t>(table, identifiant.Valeur);
      return XiRechercher(table, 1) > 0 && StatutXi == 1;
    };
    base.Renommer(dossier + "/Base.SMP", false);
    xi = DeclarerTableXi(base, &table, L, ".PAY", std::move(p));
    base.Controle().SetLireParametresAuVerrouillage(false);
    for (std::int32_t i = 1; i <= kArticles; ++i) {
      std::memset(table, 0, std::size_t(kEntete + L));
      table[kEntete] = std::uint8_t(i);
      xi->Creer();
    }
    xi->Fichier->Ecrire(nullptr);
    base.Controle().SetLireParametresAuVerrouillage(true);
  }
  ~TableServie() {
    xi.reset();
    XiDetruireTable(table);
    std::error_code e;
    std::filesystem::remove_all(dossier, e);
  }

  std::int32_t L;
  std::string dossier;
  TContexteRequeteLocal contexte;
  ServeurMuet serveur;
  TNetBase base{TypeVersion::De("Base", 1)};
  TypeTableXi table = nullptr;
  std::unique_ptr<TNetXi> xi;
};

void BM_Modification(benchmark::State& state) {
  TableServie t(std::int32_t(state.range(0)));
  std::int32_t i = 0;
  for (auto _ : state) {
    t.xi->AllerAIdentifiant(TIdentifiant(t.L * (1 + i)));
    ++t.table[kEntete + 1];
    if (t.xi->Modifier()) state.SkipWithError("modification refused");
    i = i == kArticles - 1 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Modification)->Arg(66)->Arg(2000);

// A deletion and a creation that takes the freed slot back: two changes.
void BM_SuppressionPuisCreation(benchmark::State& state) {
  TableServie t(std::int32_t(state.range(0)));
  std::int32_t i = 0;
  for (auto _ : state) {
    t.xi->AllerAIdentifiant(TIdentifiant(t.L * (1 + i)));
    if (t.xi->Detruire()) state.SkipWithError("deletion refused");
    std::memset(t.table, 0, std::size_t(kEntete + t.L));
    t.table[kEntete] = std::uint8_t(i);
    if (t.xi->Creer()) state.SkipWithError("creation refused");
    i = i == kArticles - 1 ? 0 : i + 1;
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_SuppressionPuisCreation)->Arg(66)->Arg(2000);

// The floor: slot 0 and one slot written, the file opened and closed.
void BM_DeuxEcrituresBrutes(benchmark::State& state) {
  const auto L = std::size_t(state.range(0));
  const std::string dossier = DossierTemporaire();
  const std::string chemin = dossier + "/Base.PAY";
  std::vector<std::uint8_t> fichier((kArticles + 1) * L, 0);
  {
    const int fd = ::open(chemin.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (::write(fd, fichier.data(), fichier.size()) < 0) state.SkipWithError("write failed");
    ::close(fd);
  }
  const std::vector<std::uint8_t> vide(L, 0xFF), forme(L, 1);
  std::size_t i = 0;
  for (auto _ : state) {
    const int fd = ::open(chemin.c_str(), O_RDWR);
    if (::pwrite(fd, vide.data(), L, 0) < 0 || ::pwrite(fd, forme.data(), L, off_t((1 + i) * L)) < 0)
      state.SkipWithError("write failed");
    ::close(fd);
    i = i == kArticles - 1 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
  std::error_code e;
  std::filesystem::remove_all(dossier, e);
}
BENCHMARK(BM_DeuxEcrituresBrutes)->Arg(66)->Arg(2000);

}  // namespace

int main(int argc, char** argv) { return LancerBancs(argc, argv, {ModulesKernel(), ModulesDatabase(), ModulesNetwork()}); }
