#pragma once
// What the benchmarks of one planning table's file share: a base folder
// holding that file, a header record of 0xFF then generated records of the
// current or the oldest form, the base's version set to match; the table's
// module installed in a planning context of its own, and the table read from
// the file as a base opens it.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/TableXi.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/ContextePlanning.h"

template <class Module>
struct FichierTableBench {
  // `forme(actuelle, i)` is record i, of `taille` bytes; `installer` puts the
  // module into the context and `genre` is its kind there.
  FichierTableBench(const std::string& nom, const std::string& extension, bool actuelle, std::size_t taille,
                    int nombre, const std::function<std::vector<std::uint8_t>(bool, int)>& forme,
                    Module& (*installer)(TContextePlanning&), std::uint8_t genre)
      : actuelle(actuelle), nombre(nombre), genre(genre) {
    std::string modele = "/tmp/vr-bench-" + nom + "-XXXXXX";
    dossier = ::mkdtemp(modele.data());
    chemin = dossier + "/Base." + extension;
    base.Renommer(dossier + "/Base.SMP", false);
    GlobalesBase().VersionBaseCourante = actuelle ? TypeVersion::De("Base", 6, 0, 7) : TypeVersion::De("Base", 2, 0, 0);
    fichier.assign(taille, 0xFF);
    for (int i = 0; i < nombre; ++i) {
      const std::vector<std::uint8_t> f = forme(actuelle, i);
      fichier.insert(fichier.end(), f.begin(), f.end());
    }
    EcrireDisque();
    module = &installer(*planning);
  }
  ~FichierTableBench() {
    base.Controle().Deverrouiller(true);
    planning->Modules[genre].reset();
    GlobalesBase().VersionBaseCourante = TypeVersion{};
    std::error_code e;
    std::filesystem::remove_all(dossier, e);
  }
  const std::string& Chemin() const { return chemin; }
  void EcrireDisque() const {
    std::ofstream(chemin, std::ios::binary).write(reinterpret_cast<const char*>(fichier.data()),
                                                  std::streamsize(fichier.size()));
  }
  // The table made anew and its file read into it as a base open reads it:
  // into an empty table, whose orders are then built in one sort each, with
  // the sorting buffers a base read keeps. (Read on top of records, as a
  // merge reads, every record would be filed under each key as it came.)
  // The default records the read adds when the file lacks them are a few
  // beside the file's.
  bool Lire() {
    module->CreerTable();
    module->EnregistrerSection(base);
    TXiTamponsGardes tampons;
    std::unique_ptr<TErreur> erreur(module->Section()->Fichier->Lire(nullptr, true));
    return !erreur && XiNombreArticles(module->Table()) >= std::uint32_t(nombre) &&
           XiNombreArticles(module->Table()) <= std::uint32_t(nombre) + 16;
  }

  bool actuelle;
  int nombre;
  std::uint8_t genre;
  std::string dossier;
  std::string chemin;
  std::vector<std::uint8_t> fichier;
  TNetBase base{TypeVersion::De("Base", 6, 0, 7)};
  TContextePlanningLocal planning;
  Module* module = nullptr;
};
