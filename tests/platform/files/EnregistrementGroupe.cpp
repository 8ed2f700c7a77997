// A save of several files is one: whatever step fails or is cut short, the
// folder holds every old file or every new one, and the recovery carries
// out a save whose journal was made.
#include "platform/files/EnregistrementGroupe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"

namespace {

using fichiers::TEnregistrementGroupe;
using fichiers::TEtape;
using fichiers::TReprise;
namespace fs = std::filesystem;

using Dossier = std::map<std::string, std::string>;

fichiers::TOptionsPublication Options(bool dernier, bool absente = false, std::function<void(bool)> apres = {}) {
  fichiers::TOptionsPublication options;
  options.Dernier = dernier;
  options.Absente = absente;
  options.Apres = std::move(apres);
  return options;
}

class GroupeFichiers : public ::testing::Test {
 protected:
  GroupeFichiers() {
    Ecrire("Base.SMP", "controle 1");
    Ecrire("Base.CIV", "civilites 1");
    Ecrire("Base.PAY", "pays 1");
    Ecrire("Autre.CIV", "autre base");
    avant = Lire();
  }
  std::string Chemin(const std::string& nom) const { return dossier.Chemin() + "/" + nom; }
  std::string Racine() const { return Chemin("Base"); }
  void Ecrire(const std::string& nom, const std::string& octets) {
    std::ofstream(Chemin(nom), std::ios::binary | std::ios::trunc) << octets;
  }
  // Every file of the folder with its bytes.
  Dossier Lire() const {
    Dossier d;
    for (const auto& e : fs::directory_iterator(dossier.Chemin())) {
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      d[e.path().filename().string()] = s.str();
    }
    return d;
  }
  // The new base: two files replaced, one removed, one added.
  void Preparer(TEnregistrementGroupe& groupe) {
    groupe.Ajouter(Chemin("Base.SMP"), "controle 2", 0644, Options(true));
    groupe.Ajouter(Chemin("Base.CIV"), "civilites 2");
    groupe.Ajouter(Chemin("Base.LIE"), "lieux 2");
    groupe.Supprimer(Chemin("Base.PAY"));
  }
  Dossier Apres() const {
    return {{"Base.SMP", "controle 2"}, {"Base.CIV", "civilites 2"}, {"Base.LIE", "lieux 2"},
            {"Autre.CIV", "autre base"}};
  }

  TDossierTemporaire dossier;
  Dossier avant;
};

TEST_F(GroupeFichiers, ToutesLesCiblesChangentEnsembleEtRienNeReste) {
  TEnregistrementGroupe groupe(Racine());
  Preparer(groupe);
  EXPECT_EQ(Lire().size(), avant.size() + 3) << "three new files wait beside their targets";
  ASSERT_TRUE(groupe.Valider());
  EXPECT_TRUE(groupe.Fait());
  EXPECT_EQ(Lire(), Apres()) << "no journal, no temporary file";
}

// The journal as the recovery reads it, taken when the first file is
// about to take its name.
class AccesQuiLitLeJournal : public fichiers::TAccesFichiersPosix {
 public:
  explicit AccesQuiLitLeJournal(std::string journal) : journal_(std::move(journal)) {}
  bool Renommer(const String& source, const String& cible, bool remplacer) override {
    if (lu.empty() && cible != journal_) {
      std::ifstream f(journal_, std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      lu = s.str();
    }
    return TAccesFichiersPosix::Renommer(source, cible, remplacer);
  }
  std::string lu;

 private:
  std::string journal_;
};

TEST_F(GroupeFichiers, LeJournalNommeChaqueFichierParLaLongueurDeSonNom) {
  AccesQuiLitLeJournal acces(Chemin("Base.journal"));
  fichiers::DefinirAccesFichiers(&acces);
  TEnregistrementGroupe groupe(Racine());
  groupe.Ajouter(Chemin("Base.CIV"), "civilites 2");
  groupe.Ajouter(Chemin("Base.SMP"), "controle 2", 0644, Options(true));
  groupe.Supprimer(Chemin("Base.PAY"));
  const std::string pid = std::to_string(::getpid());
  // The temporary names carry this process and a number of its own.
  std::string civ, smp;
  for (const auto& [nom, octets] : Lire()) {
    if (nom.rfind("Base.CIV.tmp-" + pid + "-", 0) == 0) civ = nom;
    if (nom.rfind("Base.SMP.tmp-" + pid + "-", 0) == 0) smp = nom;
  }
  ASSERT_FALSE(civ.empty());
  ASSERT_FALSE(smp.empty());
  EXPECT_TRUE(groupe.Valider());
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_EQ(acces.lu, "VR-ENREGISTREMENT 1\n"
                      "P " + std::to_string(civ.size()) + ":" + civ + " 8:Base.CIV\n"
                      "P " + std::to_string(smp.size()) + ":" + smp + " 8:Base.SMP\n"
                      "S 8:Base.PAY\n"
                      "FIN\n");
}

// Each step of the save failing, every time it comes: before the journal
// has its name nothing changed, and nothing is left.
class UneEtapeEchoue : public GroupeFichiers, public ::testing::WithParamInterface<TEtape> {};

TEST_P(UneEtapeEchoue, LesAnciensFichiersRestentEtRienNeTraine) {
  {
    TAccesFichiersDefaillant acces(GetParam());
    TEnregistrementGroupe groupe(Racine());
    Preparer(groupe);
    EXPECT_FALSE(groupe.Valider());
    EXPECT_TRUE(groupe.Echoue());
    EXPECT_EQ(groupe.EtapeEchouee(), GetParam());
    EXPECT_FALSE(groupe.Fait());
  }
  EXPECT_EQ(Lire(), avant);
}
INSTANTIATE_TEST_SUITE_P(Etapes, UneEtapeEchoue,
                         ::testing::Values(TEtape::Ouverture, TEtape::Ecriture, TEtape::Synchronisation,
                                           TEtape::Fermeture, TEtape::Renommage, TEtape::SynchronisationDossier));

// The files' renames refused once the journal is made: the save is made
// all the same, and the next recovery carries it out.
class AccesSansPublication : public fichiers::TAccesFichiersPosix {
 public:
  bool Renommer(const String& source, const String& cible, bool remplacer) override {
    if (cible.size() < 8 || cible.compare(cible.size() - 8, 8, ".journal") != 0) {
      errno = EIO;
      return false;
    }
    return TAccesFichiersPosix::Renommer(source, cible, remplacer);
  }
};

TEST_F(GroupeFichiers, UnePublicationRefuseeLaisseLeJournalQueLaRepriseTermine) {
  AccesSansPublication acces;
  fichiers::DefinirAccesFichiers(&acces);
  std::vector<bool> publies;
  {
    TEnregistrementGroupe groupe(Racine());
    groupe.Ajouter(Chemin("Base.CIV"), "civilites 2", 0644,
                   Options(false, false, [&publies](bool publie) { publies.push_back(publie); }));
    groupe.Ajouter(Chemin("Base.SMP"), "controle 2", 0644, Options(true));
    groupe.Ajouter(Chemin("Base.LIE"), "lieux 2");
    groupe.Supprimer(Chemin("Base.PAY"));
    EXPECT_FALSE(groupe.Valider());
    EXPECT_TRUE(groupe.Fait());
  }
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_EQ(publies, std::vector<bool>{false});
  const Dossier entre = Lire();
  EXPECT_TRUE(entre.contains("Base.journal"));
  EXPECT_EQ(entre.at("Base.CIV"), "civilites 1");
  // This process keeps the journal: another one does not carry it out
  // under it (its open base is the new one).
  const pid_t autre = ::fork();
  ASSERT_GE(autre, 0);
  if (autre == 0)
    ::_exit(fichiers::TerminerEnregistrementInterrompu(Racine()) == TReprise::Occupee ? 0 : 1);
  int etat = -1;
  ::waitpid(autre, &etat, 0);
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Faite);
  EXPECT_EQ(Lire(), Apres());
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Rien);
}

// A journal a killed process left, written by hand: the files it names
// take their names (those already done are passed over), the file to
// remove goes, and so does the journal.
TEST_F(GroupeFichiers, LaRepriseTermineLeJournalDUnProcessusTue) {
  Ecrire("Base.SMP.tmp-999999-1", "controle 2");
  Ecrire("Base.LIE", "lieux 2");  // its rename was done before the kill
  Ecrire("Base.journal",
         "VR-ENREGISTREMENT 1\n"
         "P 21:Base.SMP.tmp-999999-1 8:Base.SMP\n"
         "P 21:Base.LIE.tmp-999999-2 8:Base.LIE\n"
         "S 8:Base.PAY\n"
         "FIN\n");
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Faite);
  Dossier attendu = Apres();
  attendu["Base.CIV"] = "civilites 1";
  EXPECT_EQ(Lire(), attendu);
}

// A journal that is not whole, or that names a file of another folder or
// another base, is refused: nothing is touched.
struct CasJournalRefuse {
  const char* nom;
  const char* texte;
};
class JournalRefuse : public GroupeFichiers, public ::testing::WithParamInterface<CasJournalRefuse> {};

TEST_P(JournalRefuse, NeToucheAucunFichier) {
  Ecrire("Base.SMP.tmp-999999-1", "controle 2");
  Ecrire("Base.journal", GetParam().texte);
  const Dossier avecJournal = Lire();
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Echouee);
  EXPECT_EQ(Lire(), avecJournal);
}
INSTANTIATE_TEST_SUITE_P(
    Cas, JournalRefuse,
    ::testing::Values(
        CasJournalRefuse{"SansFin", "VR-ENREGISTREMENT 1\nP 21:Base.SMP.tmp-999999-1 8:Base.SMP\n"},
        CasJournalRefuse{"LongueurFausse", "VR-ENREGISTREMENT 1\nP 22:Base.SMP.tmp-999999-1 8:Base.SMP\nFIN\n"},
        CasJournalRefuse{"AutreDossier", "VR-ENREGISTREMENT 1\nS 11:../Base.CIV\nFIN\n"},
        CasJournalRefuse{"AutreBase", "VR-ENREGISTREMENT 1\nS 9:Autre.CIV\nFIN\n"},
        CasJournalRefuse{"TemporaireDUneAutreCible",
                         "VR-ENREGISTREMENT 1\nP 21:Base.SMP.tmp-999999-1 8:Base.CIV\nFIN\n"},
        CasJournalRefuse{"AutreVersion", "VR-ENREGISTREMENT 2\nS 8:Base.PAY\nFIN\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Another process holds the journal's lock: its save is under way, and
// neither a recovery nor another save touches it.
TEST_F(GroupeFichiers, UnJournalVerrouilleParUnAutreProcessusEstLaisse) {
  Ecrire("Base.SMP.tmp-999999-1", "controle 2");
  Ecrire("Base.journal", "VR-ENREGISTREMENT 1\nP 21:Base.SMP.tmp-999999-1 8:Base.SMP\nFIN\n");
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    const int fd = ::open(Chemin("Base.journal").c_str(), O_RDONLY);
    const char pret = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'o' : 'n';
    (void)!::write(tube[1], &pret, 1);
    ::pause();
    ::_exit(0);
  }
  char pret = 0;
  ASSERT_EQ(::read(tube[0], &pret, 1), 1);
  EXPECT_EQ(pret, 'o');
  const Dossier pendant = Lire();
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Occupee);
  {
    TEnregistrementGroupe groupe(Racine());
    EXPECT_FALSE(groupe.Ajouter(Chemin("Base.CIV"), "civilites 3"));
    EXPECT_EQ(groupe.Erreur(), EBUSY);
  }
  EXPECT_EQ(Lire(), pendant);
  ::kill(enfant, SIGKILL);
  ::waitpid(enfant, nullptr, 0);
  ::close(tube[0]);
  ::close(tube[1]);
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Faite);
  EXPECT_EQ(Lire().at("Base.SMP"), "controle 2");
}

// Without a journal, the temporary files of a process that is gone are
// removed; those of a live one (this process, the first process) stay, as
// do those of another base.
TEST_F(GroupeFichiers, LesTemporairesDesProcessusDisparusSontRetires) {
  const std::string vivant = "Base.CIV.tmp-" + std::to_string(::getpid()) + "-1";
  // 9999999 is above any process number the system hands out.
  for (const char* nom : {"Base.CIV.tmp-9999999-1", "Base.journal.tmp-9999999-2-7", "Base.SMP.tmp-1-3",
                          "Autre.CIV.tmp-9999999-1", "Base.CIV.tmp-abc"})
    Ecrire(nom, "x");
  Ecrire(vivant, "x");
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(Racine()), TReprise::Rien);
  Dossier attendu = avant;
  for (const std::string& nom : {std::string("Base.SMP.tmp-1-3"), std::string("Autre.CIV.tmp-9999999-1"),
                                std::string("Base.CIV.tmp-abc"), vivant})
    attendu[nom] = "x";
  EXPECT_EQ(Lire(), attendu);
}

// A file prepared twice keeps its last bytes; the first preparation is
// told it was not published.
TEST_F(GroupeFichiers, UnFichierPrepareDeuxFoisGardeLesDerniersOctets) {
  std::vector<std::string> suite;
  TEnregistrementGroupe groupe(Racine());
  groupe.Ajouter(Chemin("Base.SMP"), "premier", 0644, Options(false, false, [&](bool p) { suite.push_back(p ? "1+" : "1-"); }));
  groupe.Ajouter(Chemin("Base.SMP"), "second", 0644, Options(false, false, [&](bool p) { suite.push_back(p ? "2+" : "2-"); }));
  ASSERT_TRUE(groupe.Valider());
  EXPECT_EQ(suite, (std::vector<std::string>{"1-", "2+"}));
  EXPECT_EQ(Lire().at("Base.SMP"), "second");
  EXPECT_EQ(Lire().size(), avant.size());
}

// A new base's control file whose name another process took meanwhile:
// the save is given up, the file that took the name kept.
TEST_F(GroupeFichiers, UneCibleQuiDevaitEtreAbsenteFaitEchouerLeGroupe) {
  TEnregistrementGroupe groupe(Chemin("Neuve"));
  groupe.Ajouter(Chemin("Neuve.CIV"), "civilites");
  groupe.Ajouter(Chemin("Neuve.SMP"), "controle", 0644, Options(true, true));
  Ecrire("Neuve.SMP", "d'un autre");
  EXPECT_FALSE(groupe.Valider());
  EXPECT_FALSE(groupe.Fait());
  Dossier attendu = avant;
  attendu["Neuve.SMP"] = "d'un autre";
  EXPECT_EQ(Lire(), attendu);
}

// The control file is published last, after every other file: a new base
// bears its name only once it is whole.
TEST_F(GroupeFichiers, LesFichiersDerniersPrennentLeurNomALaFin) {
  class AccesQuiNote : public fichiers::TAccesFichiersPosix {
   public:
    bool Renommer(const String& source, const String& cible, bool remplacer) override {
      noms.push_back(cible.substr(cible.rfind('/') + 1));
      return TAccesFichiersPosix::Renommer(source, cible, remplacer);
    }
    std::vector<std::string> noms;
  } acces;
  fichiers::DefinirAccesFichiers(&acces);
  {
    TEnregistrementGroupe groupe(Racine());
    Preparer(groupe);
    EXPECT_TRUE(groupe.Valider());
  }
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_EQ(acces.noms, (std::vector<std::string>{"Base.journal", "Base.CIV", "Base.LIE", "Base.SMP"}));
}

}  // namespace
