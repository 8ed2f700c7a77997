#include "planning/base/Sauvegardes.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "OutilsVieBase.h"
#include "kernel/traces/Traceur.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Pays.h"
#include "platform/files/AccesFichiers.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "support/AccesFichiersDefaillant.h"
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
  InitialiserParametresSauvegardeEtArchivage(sauvegarde, archivage);
  EXPECT_TRUE(sauvegarde.Active);
  EXPECT_EQ(sauvegarde.Frequence, 4);
  EXPECT_EQ(sauvegarde.Repertoire.Chaine(), Chemin("") + TexteCle("EcrArchivageEtSauvegardeRepSauvegarde") + "Lycee");
  EXPECT_TRUE(DatesEgales(sauvegarde.ProchaineSauvegarde, EncoderDateHeure(2026, 12, 16, 14)));
  EXPECT_EQ(archivage.NombreArchives, 15);
  // 08:00 has passed today: tomorrow.
  EXPECT_TRUE(DatesEgales(archivage.ProchainArchivage, EncoderDateHeure(2026, 12, 17, 8)));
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
  EXPECT_EQ(p.Archivage.NombreArchives, 15);
}

TEST_F(Sauvegardes, UneSauvegardeRemplaceLaPrecedenteDansSonDossier) {
  planning->Parametres.Sauvegarde.Repertoire.Affecter(Chemin("sauv/lycee"));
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
  planning->Parametres.Sauvegarde.Repertoire.Affecter("sauv");
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  EXPECT_FALSE(ParExtension(LireDossier(Chemin("racine/sauv")), "Lycee_SAUV").empty());
  EXPECT_FALSE(std::filesystem::exists("sauv")) << "nothing beside the process";

  for (const char* dehors : {"../dehors", "sauv/../../dehors"}) {
    planning->Parametres.Sauvegarde.Repertoire.Affecter(dehors);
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
    planning->Parametres.Sauvegarde.Repertoire.Affecter(hors);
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
  planning->Parametres.Archivage.Repertoire.Affecter(ailleurs.Chemin());
  planning->Parametres.Archivage.NombreArchives = 1;
  ASSERT_TRUE(SauvegarderEtArchiverBase(false));
  EXPECT_EQ(SousDossiers(ailleurs.Chemin()), (std::vector<std::string>{"1-1-2020", "2-1-2020", "3-1-2020"}));
  const std::string sous = Chemin("racine/") + TexteCle("EcrArchivageEtSauvegardeRepArchive") + "Lycee";
  EXPECT_TRUE(fs::exists(sous + "/12-16-2026/Lycee_ARCH.SMP"));
}

// The purge used to delete every dated folder of the archive folder, whole:
// a folder shared with another base, or one of the user's own named like a
// date, went with everything in it. It now takes only this base's archive
// copy from the folders that hold one, and a folder only once it is empty.
TEST_F(Sauvegardes, LaPurgeNeSupprimeQueLaCopieDArchiveDeCetteBase) {
  const std::string archives = Chemin("archives");
  auto ecrire = [](const std::string& chemin) {
    fs::create_directories(fs::path(chemin).parent_path());
    std::ofstream(chemin) << "x";
  };
  ecrire(archives + "/1-1-2020/Lycee_ARCH.SMP");
  ecrire(archives + "/1-1-2020/Lycee_ARCH.PAY");
  ecrire(archives + "/1-1-2020/College_ARCH.SMP");  // another base's archive, same day
  ecrire(archives + "/2-1-2020/Lycee_ARCH.SMP");
  ecrire(archives + "/1-1-2019/photo.jpg");  // the user's own folder, named like a date
  planning->Parametres.Archivage.Repertoire.Affecter(archives);
  planning->Parametres.Archivage.NombreArchives = 1;
  ASSERT_TRUE(SauvegarderEtArchiverBase(false));
  EXPECT_EQ(SousDossiers(archives), (std::vector<std::string>{"1-1-2019", "1-1-2020", "12-16-2026"}));
  EXPECT_EQ(LireDossier(archives + "/1-1-2020"), (Octets{{"College_ARCH.SMP", "x"}}));
  EXPECT_TRUE(fs::exists(archives + "/1-1-2019/photo.jpg"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Sauvegardes, UnDossierDeSauvegardeVideEstSignaleEtRienNEstCopie) {
  planning->Parametres.Sauvegarde.Repertoire.Affecter("");
  const Octets avant = LireDossier(dossier.Chemin());
  EXPECT_FALSE(SauvegarderEtArchiverBase(true));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], TexteCle("SupArchivageEtSauvegardeRepertoireDeSauvegarde") + " " +
                             TexteCle("SupArchivageEtSauvegardeNEstPasRenseigne"));
  EXPECT_EQ(LireDossier(dossier.Chemin()), avant);
}

// The file system of the copies: the first file made in `dossier` waits
// until the test lets it go (at most a bound, so that a lost event fails
// instead of hanging), and the thread that made it is noted.
class AccesQuiAttend : public fichiers::TAccesFichiersPosix {
 public:
  explicit AccesQuiAttend(std::string dossier) : dossier_(std::move(dossier)) { fichiers::DefinirAccesFichiers(this); }
  ~AccesQuiAttend() override { fichiers::DefinirAccesFichiers(nullptr); }
  int Creer(const String& chemin, std::uint32_t mode) override {
    if (chemin.rfind(dossier_ + "/", 0) == 0) {
      std::unique_lock verrou(mutex_);
      if (!vu_) {
        vu_ = true;
        fil_ = std::this_thread::get_id();
        attendu_ = condition_.wait_for(verrou, std::chrono::seconds(20), [this] { return libre_; });
      }
    }
    return TAccesFichiersPosix::Creer(chemin, mode);
  }
  void Liberer() {
    {
      const std::lock_guard verrou(mutex_);
      libre_ = true;
    }
    condition_.notify_all();
  }
  // Read once the copy has returned.
  std::thread::id Fil() const { return fil_; }
  bool Attendu() const { return attendu_; }

 private:
  std::string dossier_;
  std::mutex mutex_;
  std::condition_variable condition_;
  bool vu_ = false, libre_ = false, attendu_ = false;
  std::thread::id fil_;
};

// A backup used to be written whole on the loop: every request that came
// meanwhile waited for its last byte (seconds for a large base). The copy is
// now an image of the base taken when it begins, written off the loop, which
// goes on serving: a change that arrives while the files are written is
// served before the backup ends, and the backup holds the base as it was.
TEST_F(Sauvegardes, UnChangementPendantLEcritureEstServiEtLaCopieGardeLEtatDuDebut) {
  const std::string dossierCopie = Chemin("sauv");
  planning->Parametres.Sauvegarde.Repertoire.Affecter(dossierCopie);
  planning->Parametres.NomEtablissement.Affecter("Premier");
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  AccesQuiAttend acces(dossierCopie);
  bool servi = false, copieLaAuChangement = true;
  const HWND fenetre = boucle.CreerFenetre([&](TMessage&) {
    planning->Parametres.NomEtablissement.Affecter("Second");
    servi = true;
    copieLaAuChangement = fs::exists(dossierCopie + "/Lycee_SAUV.SMP");
    acces.Liberer();
  });
  // The change is waiting when the backup begins: only a loop that serves
  // during the write can run it before the backup returns.
  boucle.PosterMessage(fenetre, WM_USER);
  const bool fait = SauvegarderEtArchiverBase(true);
  boucle.DetruireFenetre(fenetre);
  DefinirBoucleCourante(nullptr);
  ASSERT_TRUE(fait);
  EXPECT_TRUE(servi);
  EXPECT_TRUE(acces.Attendu()) << "the copy's first file waited for the change";
  EXPECT_FALSE(copieLaAuChangement);
  EXPECT_NE(acces.Fil(), std::this_thread::get_id()) << "the files are written off the loop";
  const Octets copie = ParExtension(LireDossier(dossierCopie), "Lycee_SAUV");
  ASSERT_TRUE(copie.count(".SMP"));
  EXPECT_NE(copie.at(".SMP").find("Premier"), std::string::npos);
  EXPECT_EQ(copie.at(".SMP").find("Second"), std::string::npos);
  EXPECT_EQ(planning->Parametres.NomEtablissement.Chaine(), "Second");
  // The copy left the open base as it was: its name, its files.
  EXPECT_EQ(base->Nom(), Chemin("Lycee.SMP"));
  EXPECT_TRUE(messages.empty());
}

// The copy's files are written packed: with a country deleted since the
// last save, the later ones take new slots in the copy, and a place names
// its country by the slot the country has in the copy's own file. The open
// base keeps the slots of its own files, by which its clients know them.
TEST_F(Sauvegardes, LaCopieTasseSesFichiersEtLaBaseGardeSesIdentifiants) {
  TModulePays& pays = *ModulePays();
  TModuleLieu& lieux = *ModuleLieu();
  ASSERT_TRUE(pays.CreerPays("Autriche", "autrichienne", "AT"));
  const TNumeroArticle autriche = pays.NumeroCourant();
  ASSERT_TRUE(pays.CreerPays("Chili", "chilienne", "CL"));
  const TNumeroArticle chili = pays.NumeroCourant();
  ASSERT_TRUE(lieux.CreerLieu("Santiago"));
  ASSERT_TRUE(lieux.ModifierPaysLieuCourant(chili));
  ASSERT_TRUE(EnregistrerLaBase());
  // Identifiers are given by the save.
  ASSERT_TRUE(pays.AllerA(pays.Identifiant(autriche)));
  ASSERT_TRUE(pays.SupprimerCourant());
  const auto identifiants = [&] {
    std::map<std::uint32_t, std::int32_t> vus;
    pays.Parcourir([&] {
      vus[pays.NumeroCourant().Valeur] = pays.IdentifiantCourant().Valeur;
      return false;
    });
    lieux.Parcourir([&] {
      vus[0x80000000u | lieux.NumeroCourant().Valeur] = lieux.IdentifiantCourant().Valeur;
      return false;
    });
    return vus;
  };
  const auto avant = identifiants();
  const TIdentifiant chiliAvant = pays.Identifiant(chili);
  planning->Parametres.Sauvegarde.Repertoire.Affecter(Chemin("sauv"));
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  EXPECT_EQ(identifiants(), avant);
  EXPECT_EQ(pays.Identifiant(chili), chiliAvant);

  // The copy opened as a base: Santiago is still in Chile.
  ASSERT_TRUE(EnregistrerLaBase());
  ASSERT_TRUE(LireLaBase(Chemin("sauv/Lycee_SAUV.SMP")));
  TModulePays& relus = *ModulePays();
  TModuleLieu& lieuxRelus = *ModuleLieu();
  std::string paysDeSantiago;
  lieuxRelus.Parcourir([&] {
    if (lieuxRelus.ArticleCourant().Libelle.Chaine() != "Santiago") return false;
    const TNumeroArticle p(lieuxRelus.ArticleCourant().Pays);
    relus.Parcourir([&] {
      if (relus.NumeroCourant() == p) paysDeSantiago = relus.ArticleCourant().Nom.Chaine();
      return false;
    });
    return true;
  });
  EXPECT_EQ(paysDeSantiago, "Chili");
}

// Refuses to make the files named with `fragment` (ENOSPC), passing the
// rest to the disk.
class AccesQuiRefuse : public fichiers::TAccesFichiersPosix {
 public:
  explicit AccesQuiRefuse(std::string fragment) : fragment_(std::move(fragment)) {
    fichiers::DefinirAccesFichiers(this);
  }
  ~AccesQuiRefuse() override { fichiers::DefinirAccesFichiers(nullptr); }
  int Creer(const String& chemin, std::uint32_t mode) override {
    if (chemin.find(fragment_) != String::npos) {
      errno = ENOSPC;
      return -1;
    }
    return TAccesFichiersPosix::Creer(chemin, mode);
  }

 private:
  std::string fragment_;
};

// A copy whose write fails off the loop is told once, and leaves the last
// backup whole: its files as they were, and no temporary file or journal of
// the failed copy in the folder. Failures while the last backup is kept as
// its "_ancien" files, and while the new copy's own files are written.
TEST_F(Sauvegardes, UneCopieQuiEchoueHorsDeLaBoucleEstSignaleeEtLaissePrecedenteEntiere) {
  const std::string dossierCopie = Chemin("sauv");
  planning->Parametres.Sauvegarde.Repertoire.Affecter(dossierCopie);
  planning->Parametres.NomEtablissement.Affecter("Premier");
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  const Octets avant = ParExtension(LireDossier(dossierCopie), "Lycee_SAUV");
  ASSERT_FALSE(avant.empty());
  planning->Parametres.NomEtablissement.Affecter("Second");
  TBoucleMessages boucle;
  DefinirBoucleCourante(&boucle);
  const auto verifier = [&](const std::string& cas, bool fait) {
    EXPECT_FALSE(fait) << cas;
    EXPECT_EQ(messages.size(), 1u) << cas;
    const Octets apres = LireDossier(dossierCopie);
    EXPECT_EQ(ParExtension(apres, "Lycee_SAUV"), avant) << cas;
    for (const auto& [nom, octets] : apres)
      EXPECT_TRUE(nom.find(".tmp-") == std::string::npos && nom.find(".journal") == std::string::npos) << cas << nom;
    messages.clear();
  };
  for (const auto etape : {fichiers::TEtape::Ecriture, fichiers::TEtape::Synchronisation, fichiers::TEtape::Renommage}) {
    messages.clear();
    bool fait = true;
    {
      TAccesFichiersDefaillant defaillant(etape);
      fait = SauvegarderEtArchiverBase(true);
    }
    verifier("step " + std::to_string(int(etape)), fait);
  }
  {
    // The last backup is kept as "_ancien", then the new files find no room.
    AccesQuiRefuse refus("Lycee_SAUV.");
    verifier("no room", SauvegarderEtArchiverBase(true));
  }
  DefinirBoucleCourante(nullptr);
  // The next one goes through.
  ASSERT_TRUE(SauvegarderEtArchiverBase(true));
  EXPECT_NE(ParExtension(LireDossier(dossierCopie), "Lycee_SAUV").at(".SMP").find("Second"), std::string::npos);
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
  // Each dated folder holds this base's archive copy, as an archive leaves it.
  for (const std::string& d : GetParam().presents) {
    fs::create_directories(archives + "/" + d);
    std::ofstream(archives + "/" + d + "/Lycee_ARCH.SMP") << "copie";
  }
  planning->Parametres.Archivage.Repertoire.Affecter(archives);
  planning->Parametres.Archivage.NombreArchives = GetParam().conserves;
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
