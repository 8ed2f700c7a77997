#pragma once
// A real base served by the whole planning layer for the export's tests: a
// teacher, two classes and a subject, the courses and relations laid out
// as files and read back, and the export run into a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "BasePlacement.h"
#include "LectureDbf.h"
#include "services/ExportationDBase.h"

namespace essai_export {

using namespace essai_placement;
namespace fs = std::filesystem;
using Lu = essai_dbf::FichierLu;

// The checkout (defined once, in the export's test file).
const char* Source();

// A base with a teacher P, classes C1 and C2 and a subject, whose grid
// starts at 07h30 (two places an hour), and the courses given (slots 1...),
// each with its relations.
class Exportation : public BaseEntites {
 protected:
  struct Relation {
    std::int32_t cours;
    char ressource;  // 'P', '1' or '2'
    Semaines semaines;
  };
  void Preparer(const std::vector<OctetsV>& cours, const std::vector<Relation>& relations, OctetsV familles = {}) {
    EnregistrerEtRelire();
    matiere = CreerMatiere("MA", "Maths");
    TModuleRessource& r = *ModuleRessource();
    P = r.CreerRessource(GR_Professeur, "P", "Prof", "Paul");
    C1 = r.CreerRessource(GR_Classe, "C1", "Classe 1", "", 20);
    C2 = r.CreerRessource(GR_Classe, "C2", "Classe 2", "", 25);
    OctetsV crs(kTailleFormeCours, 0xFF);
    for (const OctetsV& c : cours) crs.insert(crs.end(), c.begin(), c.end());
    OctetsV rlc(kTailleFormeRelationCours, 0xFF);
    for (const Relation& l : relations) {
      const TNumeroArticle n = l.ressource == 'P' ? P : l.ressource == '1' ? C1 : C2;
      const OctetsV s = SlotRelation(std::int32_t(r.Identifiant(n).Valeur), Id(l.cours), l.semaines);
      rlc.insert(rlc.end(), s.begin(), s.end());
    }
    std::map<std::string, OctetsV> fichiers{{".CRS", crs}, {".RLC", rlc}};
    if (!familles.empty()) fichiers[".RPC"] = familles;
    RelireAvecFichiers(fichiers);
    ContextePlanning().Parametres.LibellesHeures[0][0].Libelle.Affecter("07h30");
    serveur.modifications.clear();
  }
  static std::int32_t Id(std::int32_t slot) { return slot * kTailleFormeCours; }

  // The export into a fresh folder, run in place; the base's stream
  // before and after must be the same.
  bool Exporter(double date, std::vector<TGroupeEtComposition>& compositions) {
    dossierExport = dossier.Chemin() + "/export";
    fs::create_directories(dossierExport);
    TMemoryStream avant;
    EXPECT_TRUE(EcrireBaseDansFlux(avant));
    const bool succes = ExporterBaseDBase(dossierExport, compositions, date, &resultat,
                                          [](const std::function<void()>& travail) { travail(); });
    TMemoryStream apres;
    EXPECT_TRUE(EcrireBaseDansFlux(apres));
    EXPECT_EQ(avant.Octets(), apres.Octets()) << "the export changed the base";
    EXPECT_TRUE(serveur.modifications.empty()) << "the export broadcast a change";
    return succes;
  }
  Lu Lire(const std::string& table) const {
    return essai_dbf::LireDbf(Source(), dossierExport + "/ZYT_" + table + ".DBF");
  }
  double PremiereDate() const { return ContextePlanning().Parametres.PremiereDate; }
  // The groups the base holds before any export (its default ones).
  static int GroupesDeLaBase() {
    int n = 0;
    ModuleRessource()->Parcourir([&] {
      n += ModuleRessource()->ArticleCourant().Genre == GR_Groupe;
      return false;
    });
    return n;
  }
  // The record whose field holds that value; 99 when none.
  static std::size_t Rang(const Lu& lu, const std::string& champ, const std::string& valeur) {
    for (std::size_t i = 0; i < lu.Valeurs.size(); ++i)
      if (lu.Valeur(i, champ) == valeur) return i;
    return 99;
  }

  std::int32_t matiere = 0;
  TNumeroArticle P, C1, C2;
  std::string dossierExport;
  TResultatEcritureDBase resultat;
};

}  // namespace essai_export
