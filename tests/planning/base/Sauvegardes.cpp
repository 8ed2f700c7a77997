#include "planning/base/Sauvegardes.h"

#include <cstring>

#include "OutilsVieBase.h"
#include "kernel/traces/Traceur.h"
#include "platform/loop/Horloge.h"
#include "support/DossierTemporaire.h"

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

// A new base used to hold no backup or archive settings at all (off,
// period 0, hour 0, none kept): it never backed up until someone set it.
// Item 17 of its preference block, as its control file holds it.
TEST_F(Sauvegardes, UneNouvelleBaseSeSauvegardeEtSArchiveSelonLesReglagesParDefaut) {
  // Little-endian integers and doubles, texts as a 32-bit length and their bytes.
  std::string item;
  auto octet = [&](std::uint8_t v) { item += char(v); };
  auto entier = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i) item += char(std::uint32_t(v) >> (8 * i));
  };
  auto reel = [&](double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) item += char(bits >> (8 * i));
  };
  auto texte = [&](const std::string& t) {
    entier(std::int32_t(t.size()));
    item += t;
  };
  octet(1), entier(4), texte(Chemin("") + "Sauvegardes/Lycee");
  const std::string sauvegarde = item;
  item.clear();
  octet(1), reel(8.0 / 24.0), entier(15), texte(Chemin("") + "Archives/Lycee"), reel(EncoderDateHeure(2026, 12, 17, 8));
  const std::string archivage = item;
  const std::string controle = LireDossier(dossier.Chemin()).at("Lycee.SMP");
  // The backup's part, its next date (now + 4 hours, to the rounding of
  // the sum), then the archive's part.
  const std::size_t i = controle.find(sauvegarde);
  ASSERT_NE(i, std::string::npos);
  ASSERT_LE(i + sauvegarde.size() + 8 + archivage.size(), controle.size());
  double prochaine = 0;
  std::memcpy(&prochaine, controle.data() + i + sauvegarde.size(), 8);
  EXPECT_TRUE(DatesEgales(prochaine, EncoderDateHeure(2026, 12, 16, 14)));
  EXPECT_EQ(controle.substr(i + sauvegarde.size() + 8, archivage.size()), archivage);
  const TParametresBase& p = planning->Parametres;
  EXPECT_TRUE(p.Sauvegarde.Active);
  EXPECT_TRUE(p.Archivage.Active);
  EXPECT_EQ(p.Archivage.NombreConserves, 15);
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

// A folder a client set is taken under the server's root, never under the
// process's working folder; one leaving the root writes nothing there.
TEST_F(Sauvegardes, UnDossierRelatifEstPrisSousLaRacineDuServeur) {
  planning->Parametres.RacineDossiers = Chemin("racine");
  planning->Parametres.Sauvegarde.Dossier.Affecter("sauv");
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  EXPECT_FALSE(ParExtension(LireDossier(Chemin("racine/sauv")), "Lycee_SAUV").empty());
  EXPECT_FALSE(std::filesystem::exists("sauv")) << "nothing beside the process";

  for (const char* dehors : {"../dehors", "sauv/../../dehors"}) {
    planning->Parametres.Sauvegarde.Dossier.Affecter(dehors);
    EXPECT_TRUE(SauvegarderEtArchiverBase(true)) << dehors;
  }
  EXPECT_FALSE(std::filesystem::exists(Chemin("dehors")));
  EXPECT_TRUE(messages.empty());
}

// A folder that no request checked (read from a base file, or sent with a
// whole base) used to be taken as it stood: a backup went anywhere on the
// disk. Outside the root it now falls back to the default folder under the
// root, and the trace says so.
TEST_F(Sauvegardes, UnDossierHorsDeLaRacineRetombeSurLeDossierParDefautSousLaRacine) {
  planning->Parametres.RacineDossiers = Chemin("racine");
  TDossierTemporaire ailleurs;
  const String defaut = Chemin("racine/") + TexteCle("EcrArchivageEtSauvegardeRepSauvegarde") + "Lycee";
  for (const std::string& hors : {ailleurs.Chemin(), Chemin("racine/../dehors"), Chemin("")}) {
    planning->Parametres.Sauvegarde.Dossier.Affecter(hors);
    EXPECT_EQ(DossierSauvegarde(hors, true), defaut) << hors;
    ASSERT_TRUE(SauvegarderEtArchiverBase(true)) << hors;
    EXPECT_TRUE(fs::is_empty(ailleurs.Chemin())) << hors;
  }
  EXPECT_FALSE(ParExtension(LireDossier(defaut), "Lycee_SAUV").empty());
  EXPECT_FALSE(fs::exists(Chemin("dehors")));
  const TMemoryStream* memoire = TraceurParDefaut()->Memoire();
  ASSERT_NE(memoire, nullptr);
  const String trace(memoire->Octets().begin(), memoire->Octets().end());
  EXPECT_NE(trace.find(ailleurs.Chemin()), String::npos) << "the fall-back is traced";
  // A full folder under the root is kept as it is.
  EXPECT_EQ(DossierSauvegarde(Chemin("racine/s"), true), Chemin("racine/s"));
  // Without a root of its own the server keeps to the base's folder.
  planning->Parametres.RacineDossiers.clear();
  EXPECT_EQ(DossierSauvegarde("sauv", true), Chemin("sauv"));
  EXPECT_EQ(DossierSauvegarde(ailleurs.Chemin(), false),
            Chemin("") + TexteCle("EcrArchivageEtSauvegardeRepArchive") + "Lycee");
}

// The purge deletes dated folders of the archive folder; one read from a
// file outside the root is never purged.
TEST_F(Sauvegardes, LaPurgeNeSupprimeRienHorsDeLaRacine) {
  planning->Parametres.RacineDossiers = Chemin("racine");
  TDossierTemporaire ailleurs;
  for (const char* d : {"1-1-2020", "2-1-2020", "3-1-2020"}) fs::create_directories(ailleurs.Chemin() + "/" + d);
  planning->Parametres.Archivage.Dossier.Affecter(ailleurs.Chemin());
  planning->Parametres.Archivage.NombreConserves = 1;
  ASSERT_TRUE(SauvegarderEtArchiverBase(false));
  EXPECT_EQ(SousDossiers(ailleurs.Chemin()), (std::vector<std::string>{"1-1-2020", "2-1-2020", "3-1-2020"}));
  const std::string sous = Chemin("racine/") + TexteCle("EcrArchivageEtSauvegardeRepArchive") + "Lycee";
  EXPECT_TRUE(fs::exists(sous + "/12-16-2026/Lycee_ARCH.SMP"));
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
