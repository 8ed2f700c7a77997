// A table file of a planning base from outside, read by its table module's
// section into the table engine, as a base opened or merged reads it.
//   byte 0: the table module (among those with a file, by kind);
//   byte 1: the base version (fuzz::VersionsBase), which chooses the layout;
//   byte 2: bit 0, read on top of a few records (a merge) rather than into
//           an empty table; bit 1, then the table's step after a base read;
//   the rest: the table file.
// Each input starts from a fresh table and section, the other tables
// holding three plain records each, in memory only. Whatever the bytes, the read succeeds or
// reports an error; the engine's orders and free numbers hold; every record
// kept holds a slot of the file of its own, and in the newest layout reads
// back to itself through the module's converters; a read without error kept
// every record of the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "TablesPlanning.h"
#include "network/sessions/ContexteRequete.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/TablesBase.h"
#include "planning/entities/ApportMatiere.h"
#include "planning/entities/LibelleRessource.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Module.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Quotite.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/Sites.h"

namespace {

std::string g_dossier;

struct Base {
  TNetBase base{TypeVersion::De("Base", 6, 0, 7, 2)};
  Base() {
    const char* racine = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string modele = std::string(racine) + "/vr-fuzz-fichiers-XXXXXX";
    if (!::mkdtemp(modele.data())) fuzz::Echec("no folder for the base");
    g_dossier = modele;
    if (!base.Renommer(Utf8VersCp1252(modele + "/Base.SMP"), false)) fuzz::Echec("base not named");
    std::atexit([] {
      const std::string commande = "rm -rf '" + g_dossier + "'";
      if (std::system(commande.c_str()) != 0) std::fprintf(stderr, "%s not removed\n", g_dossier.c_str());
    });
  }
};

// The step a table runs once a base was read, by its kind: those the table
// modules register.
const std::map<std::uint8_t, std::int32_t>& EtapesParGenre() {
  static const std::map<std::uint8_t, std::int32_t> etapes = {
      {kGenreTableJourFerie, 16}, {kGenreTablePartition, 18}, {kGenreTableModule, 12},
      {kGenreTableRelationFamille, 2}, {kGenreTableLiensPartie, 11}, {kGenreTableQuotite, 4},
      {kGenreTableApportMatiere, 12}, {kGenreTableLibelleClasse, 16}, {kGenreTableLibelleSalle, 16}};
  return etapes;
}

void EcrireFichier(const std::string& chemin, const std::uint8_t* octets, std::size_t taille) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(octets), std::streamsize(taille));
  if (!f) fuzz::Echec("table file not written");
}

// The engine's orders and free numbers, and each index in key order.
void VerifierMoteur(TypeTableXi table) {
  TypeEnteteXi* e = XiEntete(table);
  if (e->IndexDifferes) fuzz::Echec("the orders are still deferred after a read");
  if (!e->Libres.Verifier()) fuzz::Echec("the engine's free numbers are broken");
  std::vector<std::uint8_t> precedent(std::size_t(e->LongueurArticle));
  for (std::int32_t i = 0; i < std::int32_t(e->Index.size()); ++i) {
    // An order the read left for its first use is built by a search that
    // moves nothing, as any caller's first use would, and checked alike.
    if (XiOrdreEnAttente(table, i)) XiChercherNumero(table, i, table);
    if (XiOrdreEnAttente(table, i)) fuzz::Echec("an order still waits after its first use");
    const TypeIndexXi& index = e->Index[std::size_t(i)];
    if (!index.Ordre.Verifier()) fuzz::Echec("an engine order is broken");
    // While no number is free, the order of numbers is kept nowhere (empty).
    const bool implicite = i == 0 && index.Ordre.Nombre() == 0;
    if (implicite && e->Libres.Nombre() != 0) fuzz::Echec("the engine has free numbers but keeps no order of them");
    if (!implicite && index.Ordre.Nombre() != e->NombreArticles) fuzz::Echec("an engine order misses records");
    if (i == 0 || index.NombreSegments == 0) continue;
    TPositionSauvee garde(table);
    bool premier = true;
    for (bool b = XiAccederAuPremier(table, i); b; b = XiAccederAuSuivant(table, i)) {
      if (!premier) {
        std::int32_t c = 0;
        for (const TypeSegmentXi& s : index.Segments) {
          if (!s.Routine) continue;
          c = s.Routine(precedent.data() + s.Decalage, table + s.Decalage, s.Valeur);
          if (c != 0) break;
        }
        if (c > 0 || (c == 0 && index.Unique)) {
          if (std::getenv("VR_FUZZ_DETAIL")) {
            std::fprintf(stderr, "index %d:", i);
            for (const TypeSegmentXi& s : index.Segments)
              for (const std::uint8_t* r : {static_cast<const std::uint8_t*>(precedent.data()), static_cast<const std::uint8_t*>(table)}) {
                std::fprintf(stderr, " [");
                for (std::int32_t k = 0; k < std::min(s.Valeur, 12); ++k) std::fprintf(stderr, "%02x", r[s.Decalage + k]);
                std::fprintf(stderr, "]");
              }
            std::fprintf(stderr, "\n");
          }
          fuzz::Echec("an index is out of key order or holds a duplicate");
        }
      }
      std::memcpy(precedent.data(), table, precedent.size());
      premier = false;
    }
  }
}

// Every record holds a slot of its own, of the file or after it; read
// without error, every record slot of the file is held. Each record reads
// back to its own file form through the converters, when asked.
void VerifierSection(TModuleTable& module, TNetXi& section, const std::uint8_t* fichier, std::size_t taille,
                     bool sansErreur, bool relire) {
  TypeTableXi table = module.Table();
  const std::int32_t longueur = section.TailleArticle();
  std::set<std::int32_t> tenus;
  std::vector<std::uint8_t> article(std::size_t(XiEntete(table)->LongueurArticle));
  std::vector<std::uint8_t> relu(article.size());
  std::vector<std::uint8_t> forme(static_cast<std::size_t>(longueur));
  std::vector<std::uint8_t> formeRelue(forme.size());
  TPositionSauvee garde(table);
  // A record our writer stores goes into a base of the newest version, and
  // is read back at that version: past the conversions an older base's
  // read makes, which need not read their own result the same way.
  const TypeVersion versionLue = GlobalesBase().VersionBaseCourante;
  const fuzz::TVersionBase& recente = fuzz::VersionsBase().back();
  if (relire) GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", recente[0], recente[1], recente[2], recente[3]);
  for (bool b = XiAccederAuPremier(table, 0); b; b = XiAccederAuSuivant(table, 0)) {
    const std::int32_t identifiant = LirePetitBoutiste<std::int32_t>(table);
    if (identifiant != 0) {
      if (identifiant < longueur || identifiant % longueur != 0) fuzz::Echec("a record holds no slot boundary");
      if (!tenus.insert(identifiant).second) fuzz::Echec("two records share a slot");
      std::int32_t place = 0;
      if (section.PositionsLibres.Chercher(std::uint32_t(identifiant), place)) fuzz::Echec("a record holds a free slot");
      if (section.EmplacementDePosition(identifiant) > section.DernierEmplacement())
        fuzz::Echec("a record's slot is beyond the last slot");
    }
    if (!relire) continue;
    std::memcpy(article.data(), table, article.size());
    std::fill(forme.begin(), forme.end(), 0);
    if (!module.Serialiser(article.data(), forme.data(), GM_Creation)) continue;  // refused to write, never stored
    std::memcpy(relu.data(), article.data(), relu.size());
    if (!module.Deserialiser(forme.data(), relu.data(), TIdentifiant(identifiant), GM_Creation))
      fuzz::Echec("a record kept does not read back from its own file form");
    // Compared as stored: the fields a table keeps in memory only (a mark a
    // creation sets and a read clears, as a default record made by the read
    // holds) are not part of the record's file form.
    std::fill(formeRelue.begin(), formeRelue.end(), 0);
    if (!module.Serialiser(relu.data(), formeRelue.data(), GM_Creation) || formeRelue != forme)
      fuzz::Echec("a record kept reads back different from its own file form");
  }
  GlobalesBase().VersionBaseCourante = versionLue;
  if (!sansErreur) return;
  for (std::size_t position = std::size_t(longueur); position + std::size_t(longueur) <= taille;
       position += std::size_t(longueur)) {
    const bool libre = std::all_of(fichier + position, fichier + position + longueur, [](std::uint8_t o) { return o == 0xFF; });
    if (!libre && !tenus.count(std::int32_t(position))) fuzz::Echec("a record of the file was dropped without an error");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::DemarrerPlanning();
  static Base* const base = new Base;  // never freed: the sections registered in it outlive inputs
  if (taille < 3) return 0;
  const auto& modules = fuzz::ModulesAvecFichier();
  const auto& versions = fuzz::VersionsBase();
  TModuleTable& module = *modules[donnees[0] % modules.size()];
  const fuzz::TVersionBase& v = versions[donnees[1] % versions.size()];
  const bool fusion = donnees[2] & 1;
  const bool etape = donnees[2] & 2;
  const std::uint8_t* fichier = donnees + 3;
  const std::size_t tailleFichier = taille - 3;

  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", v[0], v[1], v[2], v[3]);
  GlobalesBase().LectureBaseInterrompue = false;
  // The other tables made again, each with three plain records that the
  // file's references may name (fuzz::IdentifiantExemple), whatever the
  // last input read or its step changed there.
  ContextePlanning().DerniersNumerosArticles = {};  // the serials a read saw
  for (TModuleTable* autre : modules) {
    autre->LibererTable();
    // Which of the sites' two files a base read has loaded yet: none.
    if (auto* trajets = dynamic_cast<TModuleTrajetSite*>(autre)) trajets->SitesCharges = trajets->TrajetsCharges = false;
  }
  for (TModuleTable* autre : modules) {
    if (autre == &module) continue;
    // The other tables live in memory only: their records hold no slot of a
    // file, and a step that changes them (the contributions' upgrade in the
    // modules' step) writes nowhere, not into a section a former input left.
    ContextePlanning().NumerosTablesXi[autre->Description().Genre] = -1;
    autre->CreerTable();
    for (std::uint32_t n = 0; n < 3; ++n) {
      fuzz::RemplirArticle(autre->Description(), autre->Table(), n);
      XiInserer(autre->Table());
    }
  }
  module.CreerTable();
  module.EnregistrerSection(base->base);
  TNetXi& section = *module.Section();
  const TDescriptionTable& d = module.Description();
  const TDispositionFichier* disposition = &d.Dispositions[0];
  for (const TDispositionFichier& autre : d.Dispositions)
    if (autre.Version <= v) disposition = &autre;
  // A base of an older layout is written in the newest: only there must a
  // record read back from its own file form (the older ones give fields
  // they lack their defaults, which the default records need not have).
  const bool relire = disposition == &d.Dispositions.back();
  if (fusion) {
    // A few records of the open base, numbered apart from those a seed holds.
    for (std::uint32_t n = 100; n < 103; ++n) {
      const fuzz::Octets forme = fuzz::FormeExemple(d, *disposition, n);
      if (forme.size() != std::size_t(module.TailleFormeFichier())) break;
      module.ViderArticle();
      if (module.Deserialiser(forme.data(), module.Table(), TIdentifiant(), GM_Creation)) XiInserer(module.Table());
    }
  }
  EcrireFichier(g_dossier + "/Base" + module.Description().Extension, fichier, tailleFichier);
  if (fusion) base->base.ActiverEtat(EB_Fusion);
  TErreur* erreur = section.Fichier->Lire(nullptr, true);
  base->base.DesactiverEtat(EB_Fusion);
  // VR_FUZZ_DETAIL=1: what an input is, to read a finding.
  static const bool detail = std::getenv("VR_FUZZ_DETAIL") != nullptr;
  if (detail)
    std::fprintf(stderr, "%s, version %u.%u.%u.%u, %s%s, %u records, %s\n", d.Nom, v[0], v[1], v[2], v[3],
                 fusion ? "merge" : "plain", etape ? " then step" : "", XiNombreArticles(module.Table()),
                 erreur ? Cp1252VersUtf8(erreur->LeMessage()).c_str() : "no error");
  if (GlobalesBase().LectureBaseInterrompue) fuzz::Echec("a read was left interrupted");
  if (!module.Table()) fuzz::Echec("the read left no table");
  VerifierMoteur(module.Table());
  // The publication settings' build after a read deletes every node that is
  // not part of its tree: outside a merge, a record of the file may go
  // without an error.
  const bool construitApresLecture = !fusion && d.Genre == GT_PublicationInternet;
  VerifierSection(module, section, fichier, tailleFichier, erreur == nullptr && !construitApresLecture, relire);

  if (etape) {
    const auto& etapes = EtapesParGenre();
    if (auto e = etapes.find(module.Description().Genre); e != etapes.end()) {
      auto [debut, fin] = ContextePlanning().EtapesApresLecture.equal_range(e->second);
      for (auto it = debut; it != fin; ++it) it->second();
      VerifierMoteur(module.Table());
      // A step may give a record what an older layout cannot hold (two
      // holidays joined into one period): no reading back then.
      VerifierSection(module, section, fichier, tailleFichier, false, false);
    }
  }
  fuzz::Ramasser();
  return 0;
}
