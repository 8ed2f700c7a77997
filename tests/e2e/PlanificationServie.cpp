// The timers of a served base, with real processes: the test server's clock
// starts at a date the test gives and a request moves it, so the test
// crosses hours and days without waiting. A base whose next backup and
// archive are past does both at once when it is opened, the archive purge
// keeps the number set, and when the clock reaches the next moments while
// clients send requests, both run again and every request is answered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "support/Processus.h"

namespace {

using essai_trois::kAdministrateur;
using essai_trois::kProfesseur;
using essai_trois::TroisProcessus;
using test_processus::TProcessus;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PlanificationServie : public TroisProcessus {
 protected:
  PlanificationServie() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
    environnementServeur = {"VR_ESSAI_DEBUT=2026-12-10 12:00:00"};
  }
  // The server started again on the same settings, its clock at `debut`.
  void Relancer(const std::string& debut) {
    ASSERT_EQ(serveur->Arreter(), 0) << serveur->Journal();
    journauxPrecedents += serveur->Journal();
    serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur,
                                           std::vector<std::string>{"VR_ESSAI_DEBUT=" + debut});
    port = serveur->AttendrePret();
    ASSERT_NE(port, 0) << serveur->Journal() << controleur->Journal();
  }
  std::string Sauvegarde() const { return registre.Chemin() + "/Sauvegardes/Lycee/Lycee_SAUV.SMP"; }
  std::string Archives() const { return registre.Chemin() + "/Archives/Lycee"; }
  static std::uintmax_t Inode(const std::string& chemin) {
    struct stat st {};
    return ::stat(chemin.c_str(), &st) == 0 ? std::uintmax_t(st.st_ino) : 0;
  }
  std::vector<std::string> DossiersArchives() const {
    std::vector<std::string> noms;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Archives(), ec)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
  }
  // Waits, within a bound, until the file was written again (a new inode:
  // every copy is written beside and renamed over the old one).
  static bool AttendreReecriture(const std::string& chemin, std::uintmax_t avant) {
    for (auto fin = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < fin;
         std::this_thread::sleep_for(20ms))
      if (const std::uintmax_t n = Inode(chemin); n != 0 && n != avant) return true;
    return false;
  }
  std::string journauxPrecedents;
};

TEST_F(PlanificationServie, MomentsPassesFaitsALOuverturePuisDeNouveauSousLesRequetesToutesRepondues) {
  ASSERT_TRUE(fs::exists(nomBase));
  // Fifteen days of older archives, the number a new base keeps; a file of
  // someone else's in the oldest folder stays.
  for (int jour = 1; jour <= 15; ++jour) {
    const std::string dossier = Archives() + "/12-" + std::to_string(jour) + "-2026";
    fs::create_directories(dossier);
    std::ofstream(dossier + "/Lycee_ARCH.SMP") << "ancienne";
  }
  std::ofstream(Archives() + "/12-1-2026/notes.txt") << "a garder";

  // A week later, at 07:00: the backup due since 16:00 on the 10th and the
  // archive since 08:00 on the 11th both run as the base opens.
  Relancer("2026-12-17 07:00:00");
  ASSERT_TRUE(fs::exists(Sauvegarde())) << serveur->Journal();
  ASSERT_TRUE(fs::exists(Archives() + "/12-17-2026/Lycee_ARCH.SMP")) << serveur->Journal();
  const std::vector<std::string> dossiers = DossiersArchives();
  EXPECT_EQ(dossiers.size(), 16u) << "15 dated archives kept, plus the folder left for another's file";
  EXPECT_FALSE(fs::exists(Archives() + "/12-1-2026/Lycee_ARCH.SMP")) << "the oldest archive purged";
  EXPECT_TRUE(fs::exists(Archives() + "/12-1-2026/notes.txt")) << "nothing else deleted";
  EXPECT_TRUE(fs::exists(Archives() + "/12-2-2026/Lycee_ARCH.SMP"));

  const std::uintmax_t sauvegarde = Inode(Sauvegarde());
  const std::uintmax_t archive = Inode(Archives() + "/12-17-2026/Lycee_ARCH.SMP");
  // Two clients keep the server busy while a third moves its clock by four
  // hours: the archive (08:00) and the backup (11:00) fall due together.
  std::vector<std::string> etapes = {"login"};
  for (int i = 0; i < 40; ++i)
    etapes.insert(etapes.end(), {"requete", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000", "reponse", "01"});
  etapes.push_back("quitter");
  TProcessus& premier = Client(kAdministrateur, etapes);
  TProcessus& second = Client(kProfesseur, etapes);
  TProcessus& horloge = Client(kAdministrateur, {"login", "requete", "0x800E0F10", "14400000", "-", "reponse", "01",
                                                 "requete", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000",
                                                 "reponse", "01", "quitter"});
  ASSERT_EQ(horloge.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(AttendreReecriture(Sauvegarde(), sauvegarde)) << Journaux();
  EXPECT_TRUE(AttendreReecriture(Archives() + "/12-17-2026/Lycee_ARCH.SMP", archive)) << Journaux();
  ASSERT_EQ(premier.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(second.AttendreFin(), 0) << Journaux();
  EXPECT_EQ(DossiersArchives().size(), 16u);
  // The next moments were written into the base's parameters: a third start
  // at 11:30 (backup due 15:00, archive 08:00 tomorrow) runs neither.
  const std::uintmax_t apres = Inode(Sauvegarde());
  Relancer("2026-12-17 11:30:00");
  EXPECT_EQ(Inode(Sauvegarde()), apres) << serveur->Journal();
}

}  // namespace
