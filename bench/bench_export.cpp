// The export of a base to dBase files, on a generated copy of a base's
// tables: 10,000 placed courses (a tenth on two weeks, which the export
// splits, a fifth with two classes, which it groups), 3,000 students, 500
// groups, 120 classes and 200 teachers.
//
// The export (its preparation and its 19 files, each saved whole beside its
// ".BAK") is timed against writing the same files' bytes (the same number
// of records of the same widths) with a plain buffered writer that keeps
// the same promise (a temporary file synced and renamed over the old one,
// the folder synced). ZYT_ELEVE is timed alone for 1,000 then 3,000
// students against 500 groups (one field each): its cost must grow with
// the students, not with their square. Peak memory and bytes written are
// printed. The clients' side (the requests served while an export runs) is
// the end-to-end test's: the export runs on a worker thread, the loop goes
// on serving.
//
// Lines at the end:
//   export of a generated base: <r>x a plain buffered writer (goal <= 3x)
//   ZYT_ELEVE 3,000 students: <r>x 1,000 students (goal <= 3.5x)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MesureRatios.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "services/ExportationDBase.h"

namespace {

namespace fs = std::filesystem;

std::string Dossier() {
  static const std::string dossier = [] {
    char modele[] = "/tmp/vr-bench-export-XXXXXX";
    return std::string(::mkdtemp(modele));
  }();
  return dossier;
}

template <class A>
void Ajouter(TImageTable& table, std::uint32_t numero, const A& a) {
  table.Taille = sizeof(A);
  table.Ajouter(numero, &a);
}

TArticleRessource Ressource(std::uint8_t genre, const std::string& nom) {
  TArticleRessource r{};
  r.Genre = genre;
  r.Nom.Affecter(nom);
  r.Code.Affecter(nom);
  return r;
}

// Resources: teachers 1..200, classes 201..320, groups 321..820 (each
// holding two classes); then the courses and the students.
TImageExport Image(int cours, int eleves, int groupes = 500) {
  TImageExport im;
  for (TImageTable* t : {&im.Matieres, &im.Civilites, &im.Disciplines, &im.Ponderations, &im.Statuts, &im.Partitions,
                         &im.ParentesCours, &im.JoursFeries, &im.Lieux, &im.Pays})
    t->Taille = 8;
  im.Matieres.Taille = sizeof(TArticleMatiere);
  im.Cours.Taille = sizeof(TArticleCours);
  im.RelationsCours.Taille = sizeof(TArticleRelationCours);
  im.RelationsRessource.Taille = sizeof(TArticleRelationRessource);
  im.Eleves.Taille = sizeof(TArticleEleve);
  im.RelationsRessourceEleve.Taille = sizeof(TArticleRelationRessourceEleve);
  im.Ressources.Taille = sizeof(TArticleRessource);
  std::uint32_t n = 1;
  for (int i = 0; i < 200; ++i, ++n) {
    Ajouter(im.Ressources, n, Ressource(GR_Professeur, "Prof" + std::to_string(i)));
    im.Effectifs.push_back(0);
  }
  for (int i = 0; i < 120; ++i, ++n) {
    Ajouter(im.Ressources, n, Ressource(GR_Classe, "Classe" + std::to_string(i)));
    im.Effectifs.push_back(25);
  }
  std::uint32_t rr = 1;
  for (int i = 0; i < groupes; ++i, ++n) {
    Ajouter(im.Ressources, n, Ressource(GR_Groupe, "Groupe" + std::to_string(i)));
    im.Effectifs.push_back(50);
    for (int k = 0; k < 2; ++k) {
      TArticleRelationRessource r{};
      r.Genre1 = GR_Groupe;
      r.Ressource1 = n;
      r.Genre2 = GR_Classe;
      r.Ressource2 = 201 + std::uint32_t((i + k * 7) % 120);
      Ajouter(im.RelationsRessource, rr++, r);
    }
  }
  TArticleMatiere m{};
  m.Code.Affecter("MA");
  Ajouter(im.Matieres, 1, m);
  std::uint32_t rc = 1;
  for (int i = 0; i < cours; ++i) {
    TArticleCours c{};
    c.Parente = kCoursSimple;
    c.Etat = kEtatPose;
    const int semaine = 1 + i % 30;
    c.Domaine = i % 10 == 0 ? TypeDomaineHebdomadaire::De({semaine, semaine + 1})
                            : TypeDomaineHebdomadaire::De({semaine});
    c.Place = i % 40;
    c.Duree = 2;
    c.Matiere = 1;
    const std::uint32_t numero = std::uint32_t(i + 1);
    Ajouter(im.Cours, numero, c);
    auto relation = [&](std::uint32_t ressource, std::uint8_t genre) {
      TArticleRelationCours r{};
      r.Ressource = ressource;
      r.Cours = numero;
      r.Genre = genre;
      r.Semaines = c.Domaine;
      Ajouter(im.RelationsCours, rc++, r);
    };
    relation(1 + std::uint32_t(i % 200), GR_Professeur);
    relation(201 + std::uint32_t(i % 120), GR_Classe);
    if (i % 5 == 0) relation(201 + std::uint32_t((i + 13) % 120), GR_Classe);
  }
  std::uint32_t rse = 1;
  for (int i = 0; i < eleves; ++i) {
    TArticleEleve e{};
    e.Nom.Affecter("Eleve" + std::to_string(i));
    e.Prenom.Affecter("Prenom");
    Ajouter(im.Eleves, std::uint32_t(i + 1), e);
    TArticleRelationRessourceEleve r{};
    r.Genre = GR_Classe;
    r.Ressource = 201 + std::uint32_t(i % 120);
    r.Eleve = std::uint32_t(i + 1);
    Ajouter(im.RelationsRessourceEleve, rse++, r);
  }
  im.PremiereDate = 46272;
  im.JoursOuvres = 126;
  im.Version.Nom.Affecter("VARDELLO");
  im.SeparateurHeure = "h";
  return im;
}

std::uint64_t g_octets = 0;
std::vector<std::pair<std::string, std::uintmax_t>> g_fichiers;

void Export(benchmark::State& state) {
  const TImageExport modele = Image(10000, 3000);
  const std::string dossier = Dossier() + "/export";
  fs::create_directories(dossier);
  mesure_ratios::Chrono chrono(state, "export");
  for (auto _ : state) {
    TImageExport image = modele;
    std::vector<TGroupeEtComposition> compositions;
    const auto cours = PreparerImageExport(image, image.PremiereDate, compositions);
    const TResultatEcritureDBase r = EcrireFichiersDBase(image, cours, image.PremiereDate, dossier);
    if (!r.Succes) state.SkipWithError(r.Erreur.c_str());
  }
  g_fichiers.clear();
  g_octets = 0;
  for (const auto& e : fs::directory_iterator(dossier))
    if (e.path().extension() == ".DBF") {
      g_fichiers.emplace_back(e.path().filename().string(), e.file_size());
      g_octets += e.file_size();
    }
  state.counters["octets"] = double(g_octets);
}
BENCHMARK(Export)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same bytes per file, written plainly and saved as durably.
void EcrivainSimple(benchmark::State& state) {
  const std::string dossier = Dossier() + "/simple";
  fs::create_directories(dossier);
  mesure_ratios::Chrono chrono(state, "simple");
  for (auto _ : state) {
    for (const auto& [nom, taille] : g_fichiers) {
      std::vector<std::uint8_t> octets;
      octets.reserve(taille);
      // Record after record, as a buffered writer would lay them.
      for (std::uintmax_t i = 0; i < taille; ++i) octets.push_back(std::uint8_t(' ' + i % 64));
      mesure_ratios::EcrireDurable(dossier + "/" + nom, octets);
    }
  }
}
BENCHMARK(EcrivainSimple)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ZYT_ELEVE alone (no course, no other table but the groups and classes).
void Eleves(benchmark::State& state) {
  const int eleves = state.range(0) ? 3000 : 1000;
  const TImageExport image = Image(0, eleves);
  const std::string dossier = Dossier() + "/eleves" + std::to_string(eleves);
  fs::create_directories(dossier);
  mesure_ratios::Chrono chrono(state, "eleves");
  for (auto _ : state) {
    const TResultatEcritureDBase r = EcrireFichiersDBase(image, {}, image.PremiereDate, dossier);
    if (!r.Succes) state.SkipWithError(r.Erreur.c_str());
  }
}
BENCHMARK(Eleves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("bytes written by one export: %llu in %zu files; peak resident memory: %ld kB\n",
              static_cast<unsigned long long>(g_octets), g_fichiers.size(), usage.ru_maxrss);
  mesure_ratios::Ratio("export of a generated base", "export/0", "a plain buffered writer", "simple/0", 3);
  mesure_ratios::Ratio("ZYT_ELEVE 3,000 students", "eleves/1", "1,000 students", "eleves/0", 3.5);
  std::error_code e;
  fs::remove_all(Dossier(), e);
  return 0;
}
