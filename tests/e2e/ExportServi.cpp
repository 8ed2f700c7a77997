// The automatic export of a served base, with real processes: a client sets
// the export every two hours into a folder under the base's, another moves
// the test server's clock by two hours, and the export writes its 19 files
// while a third client, connected throughout, keeps sending requests: each
// is answered, and that client receives nothing of the export's work. The
// base has no placed course: the course files are empty, the others whole
// as an independent reader finds them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "services/LectureDbf.h"
#include "support/Processus.h"

namespace {

using essai_trois::kAdministrateur;
using essai_trois::kProfesseur;
using essai_trois::TroisProcessus;
using test_processus::TProcessus;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ExportServi : public TroisProcessus {
 protected:
  ExportServi() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
    environnementServeur = {"VR_ESSAI_DEBUT=2026-12-10 12:00:00"};
  }
  // The settings record in hex: the folder "quellar/", on, every 2 hours,
  // the groups kept.
  static std::string Reglages() {
    std::vector<std::uint8_t> o(280, 0);
    const std::string dossier = "quellar/";
    o[0] = std::uint8_t(dossier.size());
    std::copy(dossier.begin(), dossier.end(), o.begin() + 1);
    o[256] = 1;
    o[257] = 3;
    o[272] = 2;
    o[276] = 1;
    std::string hex;
    char t[3];
    for (std::uint8_t b : o) {
      std::snprintf(t, sizeof t, "%02X", b);
      hex += t;
    }
    return hex;
  }
  static int Lignes(const std::string& sortie, const std::string& debut) {
    int n = 0;
    std::size_t p = 0;
    while ((p = sortie.find("\n" + debut, p)) != std::string::npos) ++n, ++p;
    return n + (sortie.rfind(debut, 0) == 0 ? 1 : 0);
  }
};

TEST_F(ExportServi, ClientConnecteServiPendantLExportEtNeRecoitRienDeSonTravail) {
  const std::string dossier = registre.Chemin() + "/quellar";
  fs::create_directories(dossier);
  TProcessus& reglage = Client(kAdministrateur, {"login", "requete", "0x80010C00", "0", Reglages(), "reponse", "01",
                                                 "quitter"});
  ASSERT_EQ(reglage.AttendreFin(), 0) << Journaux();

  // Connected before the clock moves and until well after the export.
  std::vector<std::string> etapes = {"login"};
  for (int i = 0; i < 150; ++i)
    etapes.insert(etapes.end(), {"requete", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000", "reponse", "01"});
  etapes.push_back("quitter");
  TProcessus& temoin = Client(kProfesseur, etapes);
  TProcessus& horloge = Client(kAdministrateur, {"login", "requete", "0x800E0F10", "7200000", "-", "reponse", "01",
                                                 "requete", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000",
                                                 "reponse", "01", "quitter"});
  ASSERT_EQ(horloge.AttendreFin(), 0) << Journaux();
  bool ecrits = false;
  for (auto fin = std::chrono::steady_clock::now() + 30s; !ecrits && std::chrono::steady_clock::now() < fin;
       std::this_thread::sleep_for(20ms))
    ecrits = fs::exists(dossier + "/ZYT_ELEVE.DBF");
  EXPECT_TRUE(ecrits) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();

  int fichiers = 0;
  for (const auto& e : fs::directory_iterator(dossier)) fichiers += e.path().extension() == ".DBF";
  EXPECT_EQ(fichiers, 19);
  const std::string sortie = temoin.Sortie();
  EXPECT_EQ(Lignes(sortie, "reponse 01"), 150) << sortie;
  // No course is placed: the export makes no group, so the witness hears of
  // nothing at all but the other clients' requests beginning and ending.
  EXPECT_EQ(Lignes(sortie, "diffusion"), 0) << sortie;

  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  // The checkout (this file's path may be relative to the build folder).
  const std::string source = VR_SOURCE_DIR;
  const auto lire = [&](const std::string& table) {
    return essai_dbf::LireDbf(source, dossier + "/ZYT_" + table + ".DBF");
  };
  // Without a placed course: no course, no course relation, no group made.
  for (const char* table : {"COURS", "RELATIONCOURS"}) {
    const essai_dbf::FichierLu lu = lire(table);
    EXPECT_TRUE(lu.Lu) << table << lu.Sortie;
    EXPECT_EQ(lu.Enregistrements, 0) << table;
    EXPECT_TRUE(lu.Valeurs.empty()) << table;
  }
  // The other 17 read whole; those the base always has records for hold
  // them (its default subject, teacher, group and class, its hour labels).
  for (const char* table : {"MATIERE", "CIVILITE", "DISCIPLINE", "PONDERATION", "PROFESSEUR", "GROUPE", "CLASSE",
                            "PARTITION", "PARTIE", "SALLE", "RELATIONRESSOURCE", "JOURFERIE", "CONSTANTE",
                            "LIBELLEHEURE", "LIEU", "PAYS", "ELEVE"}) {
    const essai_dbf::FichierLu lu = lire(table);
    EXPECT_TRUE(lu.Lu) << table << lu.Sortie;
    EXPECT_EQ(std::size_t(lu.Enregistrements), lu.Valeurs.size()) << table;
  }
  EXPECT_EQ(lire("CONSTANTE").Enregistrements, 1);
  for (const char* table : {"MATIERE", "PROFESSEUR", "CLASSE", "LIBELLEHEURE"})
    EXPECT_GT(lire(table).Enregistrements, 0) << table;
  const essai_dbf::FichierLu groupes = lire("GROUPE");
  for (const auto& valeurs : groupes.Valeurs)
    for (const std::string& v : valeurs) EXPECT_EQ(v.rfind("_GR_", 0), std::string::npos) << v;
}

}  // namespace
