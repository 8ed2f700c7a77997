/*
 * Checks the operations that act on the whole base at once: creating and freeing tables, stacking
 * cursors, building default structures, placement state, steps after reading and section
 * numbering. The fixture fills the planning context with recording modules, one per kind plus one
 * for the disciplines, which write each call they receive into one shared journal. A test runs an
 * operation, filters the journal by its first word and compares the result with the published
 * order lists. The section test works instead on a real base and compares the numbers its sections
 * receive. The version test stands apart and needs no fixture.
 */
#include "planning/base/TablesBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/sessions/PileCommandes.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/IdentiteProduit.h"

namespace {

using Journal = std::vector<std::string>;

// A module that records what the whole-base operations ask of it, and the
// command stack as it finds it when asked for its defaults.
class ModuleEnregistreur : public TModuleTableAbstrait {
 public:
  ModuleEnregistreur(Journal& journal, std::string nom) : journal_(journal), nom_(std::move(nom)) {}
  void CreerTable() override { journal_.push_back("creer " + nom_); }
  void LibererTable() override { journal_.push_back("liberer " + nom_); }
  void EmpilerCurseur() override { journal_.push_back("empiler " + nom_); }
  void DepilerCurseur() override { journal_.push_back("depiler " + nom_); }
  // The module owns the section while the base receives a bare pointer, so a module must not be
  // reset while its base still uses the section. The number is stored under the kind parsed from
  // the name: "14" fills entry 14. A name that is no number, such as "disciplines", would make
  // stoul throw.
  void EnregistrerSection(TNetBase& base) override {
    section_ = std::make_unique<TCustomNetTable>(&base, "T" + nom_, 4);
    base.EnregistrerDonnee(section_.get());
    ContextePlanning().NumerosTablesXi[std::stoul(nom_)] = section_->Numero;
  }
  // Notes the command stack at the moment of the call, for example "defaut 0 sous 1 code
  // 2147483648", so a test can tell afterwards whether a command was open while the module ran.
  void CreerParDefaut() override {
    journal_.push_back("defaut " + nom_ + " sous " + std::to_string(NombreCodesCommandeEnCours()) + " code " +
                       std::to_string(CodeCommandeEnCours()));
  }

 private:
  Journal& journal_;
  std::string nom_;
  std::unique_ptr<TCustomNetTable> section_;
};

class PartieEnregistreuse : public IPartieEtatBase {
 public:
  explicit PartieEnregistreuse(Journal& journal) : journal_(journal) {}
  void Construire(std::int32_t places) override { journal_.push_back("construire " + std::to_string(places)); }
  void Liberer() override { journal_.push_back("liberer etat"); }

 private:
  Journal& journal_;
};

// Every kind a recording module, the disciplines too.
class TablesDeLaBase : public ::testing::Test {
 protected:
  TablesDeLaBase() {
    // A module's name is its index in the array, which lets journal lines be compared directly
    // with the order lists turned into text by Noms.
    for (std::size_t genre = 0; genre < kNombreGenresTables; ++genre)
      planning->Modules[genre] = std::make_unique<ModuleEnregistreur>(journal, std::to_string(genre));
    planning->ModuleDiscipline = std::make_unique<ModuleEnregistreur>(journal, "disciplines");
  }
  // The lines of the journal that begin with that word, the word removed.
  std::vector<std::string> Lignes(const std::string& mot) const {
    std::vector<std::string> lignes;
    // Searching from position 0 matches the start of the line only, and the added space keeps a
    // longer word with the same beginning out.
    for (const std::string& l : journal)
      if (l.rfind(mot + " ", 0) == 0) lignes.push_back(l.substr(mot.size() + 1));
    return lignes;
  }
  static std::vector<std::string> Noms(std::span<const std::uint8_t> genres) {
    std::vector<std::string> noms;
    for (std::uint8_t g : genres) noms.push_back(g == kGenreDisciplines ? "disciplines" : std::to_string(g));
    return noms;
  }

  TContextePlanningLocal planning;
  // Declared after the context, so destroyed before it: the recorders keep a reference to it and
  // their destructors must not write to it.
  Journal journal;
};

TEST_F(TablesDeLaBase, TablesAreMadeInTheModuleOrderAndASecondCreationFreesTheFirstSet) {
  CreerTablesBase();
  const std::vector<std::string> ordre = Noms(OrdreModulesBase());
  EXPECT_EQ(Lignes("creer"), ordre);
  // Sites and travel times together, right before the resource-subject
  // relations; modules after the disciplines, right before their relations.
  const std::vector<std::string> fin = {"36", "37", "38", "16", "17", "39", "disciplines", "14", "40", "41"};
  // Compares only the last ten entries of the order, so kinds placed earlier can move without
  // touching this list.
  EXPECT_TRUE(std::equal(fin.begin(), fin.end(), ordre.end() - std::ptrdiff_t(fin.size())));

  journal.clear();
  CreerTablesBase();
  // Every table freed before it is made again, the travel times before the
  // sites they join.
  std::vector<std::string> liberes = ordre;
  // Creation goes 16 then 17 and freeing goes 17 then 16; the other entries keep the same place in
  // both lists.
  std::iter_swap(std::find(liberes.begin(), liberes.end(), "16"), std::find(liberes.begin(), liberes.end(), "17"));
  EXPECT_EQ(Lignes("liberer"), liberes);
  EXPECT_EQ(Lignes("creer"), ordre);
  LibererTablesBase();
}

TEST_F(TablesDeLaBase, CursorsGoInTheirOwnOrderWithoutDisciplinesAndPopInTheSameOrder) {
  EmpilerTousLesCurseurs();
  DepilerTousLesCurseurs();
  const std::vector<std::string> ordre = Noms(OrdreCurseursBase());
  EXPECT_EQ(Lignes("empiler"), ordre);
  EXPECT_EQ(Lignes("depiler"), ordre);
  ASSERT_EQ(ordre.size(), kNombreGenresTables);
  const auto classes = std::find(ordre.begin(), ordre.end(), "24");
  // Stops the test before the iterator is dereferenced if kind 24 is absent.
  ASSERT_NE(classes, ordre.end());
  EXPECT_EQ(*(classes + 1), "37") << "room labels right after class labels";
  EXPECT_EQ(std::count(ordre.begin(), ordre.end(), "disciplines"), 0);
}

TEST_F(TablesDeLaBase, DefaultStructuresRunUnderOneWholeBaseCommandAndSkipDisciplines) {
  CreerStructuresParDefaut();
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u) << "popped as often as pushed";
  const std::vector<std::string> lignes = Lignes("defaut");
  ASSERT_EQ(lignes.size(), kNombreGenresTables);
  // 2147483648 is 0x80000000, the code handed to the dispatcher below. The depth of 1 shows that a
  // single command covers the modules, rather than one pushed per module.
  for (const std::string& l : lignes) EXPECT_NE(l.find(" sous 1 code 2147483648"), std::string::npos) << l;
  EXPECT_EQ(lignes.front().substr(0, 2), "0 ");
  EXPECT_EQ(lignes.back().substr(0, 3), "41 ");

  // The same through the dispatcher, as a client's request.
  journal.clear();
  ContextePlanning().Commandes.EnregistrerStructuresParDefaut(&CreerStructuresParDefaut);
  EXPECT_TRUE(ExecuterCommandeModification(0x80000000u, 0, 0, nullptr));
  EXPECT_EQ(Lignes("defaut").size(), kNombreGenresTables);
  // The neighbouring code has no registered action here, so the dispatcher must answer false.
  EXPECT_FALSE(ExecuterCommandeModification(0x80000001u, 0, 0, nullptr));
}

TEST_F(TablesDeLaBase, PlacementStateFollowsTheGridAndFreeingTwiceDoesNothing) {
  PartieEnregistreuse partie(journal);
  // The context is given the address of a local that dies before it, so the state is freed before
  // the test ends.
  planning->PartiesEtatBase.push_back(&partie);
  LibererEtatPlacement();
  EXPECT_TRUE(journal.empty()) << "no state, nothing freed";

  planning->Grille.PlacesGrille = 50;
  planning->Grille.MotsPlacesGrille = 2;
  ReconstruireEtatPlacement();
  const TEtatPlacement& etat = planning->EtatPlacement;
  EXPECT_TRUE(etat.Present);
  EXPECT_EQ(etat.Grille.size(), 50u);
  EXPECT_EQ(etat.EnsemblePlaces.size(), 2u);
  // The value equals the number of places, one past the last index (0 to 49), so it cannot be
  // confused with a real place.
  EXPECT_EQ(etat.PlaceCoursNonPlace, 50);

  planning->Grille.PlacesGrille = 60;
  ReconstruireEtatPlacement();
  EXPECT_EQ(etat.Grille.size(), 60u);
  // Rebuilding over an existing state frees it first; the first build had nothing to free and logs
  // no such line.
  EXPECT_EQ(journal, (Journal{"construire 50", "liberer etat", "construire 60"}));

  LibererEtatPlacement();
  LibererEtatPlacement();
  EXPECT_FALSE(etat.Present);
  EXPECT_EQ(journal.back(), "liberer etat");
  // One freeing comes from the second rebuild and one from the first explicit call; the last call
  // finds no state and adds nothing.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "liberer etat"), 2);
}

TEST_F(TablesDeLaBase, AfterReadStepsRunByNumberThenInTheOrderTheyCame) {
  std::vector<int> vus;
  EnregistrerEtapeApresLecture(17, [&] { vus.push_back(17); });
  EnregistrerEtapeApresLecture(1, [&] { vus.push_back(1); });
  // Shares number 17 with the first step but records 170, so the expected list shows that equal
  // numbers keep their order of registration.
  EnregistrerEtapeApresLecture(17, [&] { vus.push_back(170); });
  EnregistrerEtapeApresLecture(22, [&] { vus.push_back(22); });
  ApresLectureBase();
  EXPECT_EQ(vus, (std::vector<int>{1, 17, 170, 22}));
}

// Lets the provider lambda, which captures nothing, reach the base local to the test.
TNetBase* g_base = nullptr;

// The section numbers are the kinds, whichever modules this program has:
// they are in the files and in every broadcast change.
TEST_F(TablesDeLaBase, SectionNumbersAreTheKindsEvenWithModulesMissing) {
  // Six kinds lose their module, yet the base must still hold a section for each: if they were
  // skipped, kind 9 would slide down to number 7.
  for (std::size_t genre : {7u, 8u, 11u, 18u, 27u, 41u}) planning->Modules[genre].reset();
  TSupNetBase base;
  g_base = &base;
  GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
  TypeVersion version{};
  InitialiserIdentiteProduit(version);
  base.ChangerVersion(version);
  ASSERT_EQ(base.Tables().size(), kNombreGenresTables);
  for (std::size_t genre = 0; genre < kNombreGenresTables; ++genre) {
    // For a kind without a module, no recorder writes this entry, and it must still equal the
    // kind.
    EXPECT_EQ(planning->NumerosTablesXi[genre], std::int32_t(genre));
    EXPECT_EQ(base.Tables()[genre]->Numero, std::int32_t(genre));
  }
  EXPECT_EQ(base.Tables()[14]->Nom, "T14") << "modules right after cursus";
  EXPECT_EQ(base.Tables()[13]->Nom, "T13");

  // Rebuilt for the version: the same numbers again.
  ReinitialiserVersionBase();
  ASSERT_EQ(base.Tables().size(), kNombreGenresTables);
  for (std::size_t genre = 0; genre < kNombreGenresTables; ++genre)
    EXPECT_EQ(base.Tables()[genre]->Numero, std::int32_t(genre));
  EXPECT_TRUE(VersionsEgales(GlobalesBase().VersionBaseCourante, version, 4));
  // The provider is cleared before the local base is destroyed, so that later lookups cannot
  // return a dangling pointer.
  GlobalesBase().FournisseurNetBase = nullptr;
  g_base = nullptr;
  // The sections go before their base.
  for (auto& module : planning->Modules) module.reset();
}

// The four parts, read in order, give the 6072 of the test's name; changing the default version
// means changing these expectations with it.
TEST(VersionDeLaBase, TheCurrentFormatIsTheProductsName6072) {
  const TypeVersion v = TSupNetBase::VersionParDefaut();
  EXPECT_EQ(v.Nom.Chaine(), "VARDELLO");
  EXPECT_EQ(v.Partie1, 6u);
  EXPECT_EQ(v.Partie2, 0u);
  EXPECT_EQ(v.Partie3, 7u);
  EXPECT_EQ(v.Partie4, 2u);
}

}  // namespace
