#include "planning/base/Sauvegardes.h"

#include "OutilsVieBase.h"
#include "platform/loop/Horloge.h"

namespace {

using namespace essai_vie;
namespace fs = std::filesystem;

class Sauvegardes : public BaseVie {
 protected:
  Sauvegardes() {
    DefinirHorloge(&horloge);
    bool cree = false;
    EXPECT_TRUE(OuvrirOuCreerBase(Chemin("Lycee.SMP"), cree));
  }
  ~Sauvegardes() override { DefinirHorloge(nullptr); }

  std::vector<std::string> SousDossiers(const std::string& dossier) {
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(dossier))
      if (e.is_directory()) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
  }

  // 16 December 2026, 10:00.
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10)};
};

TEST_F(Sauvegardes, LesReglagesParDefautSontAcoteDeLaBase) {
  TypeParametresSauvegarde sauvegarde;
  TypeParametresArchivage archivage;
  InitialiserParametresSauvegardeArchivage(sauvegarde, archivage);
  EXPECT_TRUE(sauvegarde.Active);
  EXPECT_EQ(sauvegarde.PeriodeHeures, 4);
  EXPECT_EQ(sauvegarde.Dossier.Chaine(), Chemin("") + TexteCle("EcrArchivageEtSauvegardeRepSauvegarde") + "Lycee");
  EXPECT_TRUE(DatesEgales(sauvegarde.Prochaine, EncoderDateHeure(2026, 12, 16, 14)));
  EXPECT_EQ(archivage.NombreConserves, 15);
  // 08:00 has passed today: tomorrow.
  EXPECT_TRUE(DatesEgales(archivage.Prochaine, EncoderDateHeure(2026, 12, 17, 8)));
}

TEST_F(Sauvegardes, UneSauvegardeRemplaceLaPrecedenteDansSonDossier) {
  planning->Parametres.Sauvegarde.Dossier.Affecter(Chemin("sauv/lycee"));
  planning->Parametres.NomEtablissement.Affecter("Premier");
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  planning->Parametres.NomEtablissement.Affecter("Second");
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  const Octets copie = ParExtension(LireDossier(Chemin("sauv/lycee")), "Lycee_SAUV");
  EXPECT_FALSE(copie.empty());
  EXPECT_NE(copie.at(".SMP").find("Second"), std::string::npos);
  EXPECT_EQ(base->Nom(), Chemin("Lycee.SMP"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Sauvegardes, UnDossierDeSauvegardeVideEstSignaleEtRienNEstCopie) {
  planning->Parametres.Sauvegarde.Dossier.Affecter("");
  const Octets avant = LireDossier(dossier.Chemin());
  EXPECT_FALSE(SauvegarderEtArchiverBase(true));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], TexteCle("SupArchivageEtSauvegardeRepertoireDeSauvegarde") + " " +
                             TexteCle("SupArchivageEtSauvegardeNEstPasRenseigne"));
  EXPECT_EQ(LireDossier(dossier.Chemin()), avant);
}

// The archive folder holds these subfolders; archiving on 16 December 2026
// with `conserves` kept leaves `restants`.
struct CasPurge {
  const char* nom;
  std::vector<std::string> presents;
  std::int32_t conserves;
  std::vector<std::string> restants;
};
void PrintTo(const CasPurge& c, std::ostream* os) { *os << c.nom; }

class PurgeArchives : public Sauvegardes, public ::testing::WithParamInterface<CasPurge> {};

TEST_P(PurgeArchives, GardeLesPlusRecentsEtSupprimeLeDossierListe) {
  const std::string archives = Chemin("archives");
  for (const std::string& d : GetParam().presents) fs::create_directories(archives + "/" + d);
  planning->Parametres.Archivage.Dossier.Affecter(archives);
  planning->Parametres.Archivage.NombreConserves = GetParam().conserves;
  ASSERT_TRUE(SauvegarderEtArchiverBase(false));
  EXPECT_EQ(SousDossiers(archives), GetParam().restants);
  EXPECT_TRUE(fs::exists(archives + "/12-16-2026/Lycee_ARCH.SMP"));
  EXPECT_TRUE(messages.empty()) << messages.front();
}

std::vector<std::string> Mois2026(int premier, int dernier) {
  std::vector<std::string> noms;
  for (int m = premier; m <= dernier; ++m) noms.push_back(std::to_string(m) + "-1-2026");
  return noms;
}
std::vector<std::string> Trie(std::vector<std::string> noms) {
  std::sort(noms.begin(), noms.end());
  return noms;
}
std::vector<std::string> Plus(std::vector<std::string> noms, std::vector<std::string> autres) {
  noms.insert(noms.end(), autres.begin(), autres.end());
  return Trie(noms);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, PurgeArchives,
    ::testing::Values(
        // 15 dated folders (one with leading zeros, the oldest), a name with
        // "-" that is no date: today's makes 16, the oldest goes.
        CasPurge{"ZerosEnTete",
                 Plus(Mois2026(1, 11), {"03-07-2008", "12-1-2025", "11-1-2025", "10-1-2025", "notes-diverses"}),
                 15, Plus(Mois2026(1, 11), {"12-1-2025", "11-1-2025", "10-1-2025", "notes-diverses", "12-16-2026"})},
        CasPurge{"QuinzeGardes", Plus(Mois2026(1, 11), {"12-1-2025", "11-1-2025", "10-1-2025", "9-1-2025"}), 15,
                 Plus(Mois2026(1, 11), {"12-1-2025", "11-1-2025", "10-1-2025", "12-16-2026"})},
        // Nothing kept by the setting: today's archive stays all the same.
        CasPurge{"AuMoinsUne", {"1-1-2026", "2-1-2026"}, 0, {"12-16-2026"}},
        CasPurge{"MemeJour", {"12-16-2026"}, 15, {"12-16-2026"}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
