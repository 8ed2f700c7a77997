// A save, a save under another name, a copy, a backup and an archive killed
// (SIGKILL, from outside) at every step of their file writes: the next open
// of the base they wrote gives the base as it was before, whole, or the new
// one, whole; a new base that was not finished is not there at all.
//
// The child process runs the operation through the program's own code; its
// file access stops at the chosen call and tells the parent, which kills it.
// The parent then opens the target as a user would and compares what it
// reads with the two bases it may be.
//
// With VR_MESURE_TUER=<n> in the environment, each operation is also killed
// <n> times after a random delay, and the outcomes are counted and printed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "OutilsVieBase.h"
#include "network/bases/NetBase.h"
#include "planning/base/Sauvegardes.h"
#include "platform/files/AccesFichiers.h"
#include "platform/loop/Horloge.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Pays.h"

namespace {

using namespace essai_vie;

// What a user reads of a base: the establishment's name and the records of
// three tables kept in three files.
struct TContenu {
  std::string Nom;
  std::uint32_t Civilites = 0, Pays = 0, Lieux = 0;
  bool operator==(const TContenu&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TContenu& c) {
  return os << "{" << c.Nom << ", " << c.Civilites << " civ, " << c.Pays << " pays, " << c.Lieux << " lieux}";
}

enum class TOperation { Enregistrer, EnregistrerSousNouveau, EnregistrerSousExistant, Copie, Sauvegarde, Archive };

const char* NomOperation(TOperation o) {
  switch (o) {
    case TOperation::Enregistrer: return "Enregistrer";
    case TOperation::EnregistrerSousNouveau: return "EnregistrerSousNouveau";
    case TOperation::EnregistrerSousExistant: return "EnregistrerSousExistant";
    case TOperation::Copie: return "Copie";
    case TOperation::Sauvegarde: return "Sauvegarde";
    case TOperation::Archive: return "Archive";
  }
  return "";
}

// The file access of the child: every call counts as a step; at the chosen
// one it tells the parent ('k') and waits to be killed. A kill loses nothing
// that reached the system, synced or not: the syncs are counted, not made,
// which keeps each run short.
class AccesQuiSArrete : public fichiers::TAccesFichiersPosix {
 public:
  AccesQuiSArrete(long arret, int tube) : arret_(arret), tube_(tube) {}
  int Creer(const String& chemin, std::uint32_t mode) override {
    Etape();
    return TAccesFichiersPosix::Creer(chemin, mode);
  }
  bool Ecrire(int fd, const void* octets, std::size_t taille) override {
    Etape();
    return TAccesFichiersPosix::Ecrire(fd, octets, taille);
  }
  bool Synchroniser(int) override {
    Etape();
    return true;
  }
  bool Fermer(int fd) override {
    Etape();
    return TAccesFichiersPosix::Fermer(fd);
  }
  bool Renommer(const String& source, const String& cible, bool remplacer) override {
    Etape();
    return TAccesFichiersPosix::Renommer(source, cible, remplacer);
  }
  bool SynchroniserDossier(const String&) override {
    Etape();
    return true;
  }
  bool Supprimer(const String& chemin) override {
    Etape();
    return TAccesFichiersPosix::Supprimer(chemin);
  }

 private:
  void Etape() {
    if (etape_++ != arret_) return;
    const char c = 'k';
    (void)!::write(tube_, &c, 1);
    for (;;) ::pause();
  }
  long arret_;
  int tube_;
  long etape_ = 0;
};

enum class TIssue { Ancienne, Nouvelle, Absente, Melangee, Illisible, Partielle };

const char* NomIssue(TIssue i) {
  switch (i) {
    case TIssue::Ancienne: return "ancienne";
    case TIssue::Nouvelle: return "nouvelle";
    case TIssue::Absente: return "absente";
    case TIssue::Melangee: return "melangee";
    case TIssue::Illisible: return "illisible";
    case TIssue::Partielle: return "partielle";
  }
  return "";
}

// The system's timers with a date fixed at noon: the archive's folder is
// named after the day, which must be the same when the child writes it and
// when the test looks for it, even across midnight.
class THorlogeMidi : public IHorloge {
 public:
  std::int64_t Maintenant() const override { return systeme_.Maintenant(); }
  TDateTime DateHeure() const override { return EncoderDateHeure(2026, 12, 16, 12); }

 private:
  THorlogeSysteme systeme_;
};

class SauvegardeTuee : public BaseVie, public ::testing::WithParamInterface<TOperation> {
 protected:
  SauvegardeTuee() {
    DefinirHorloge(&horloge_);
    // Any question while a base is read (missing files...) is answered no:
    // a base that needs one is not whole.
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t, std::uint8_t boutons,
                                 TObject*, bool) {
      messages.push_back(texte);
      if (!reponses.empty()) {
        const std::int32_t r = reponses.front();
        reponses.pop_front();
        return r;
      }
      return (boutons & BoutonOk) ? mrOk : (verification_ ? mrNon : mrOui);
    };
  }

  ~SauvegardeTuee() override { DefinirHorloge(nullptr); }

  void Creer(const std::string& nom) {
    bool cree = false;
    ASSERT_TRUE(OuvrirOuCreerBase(Chemin(nom), cree));
    ASSERT_TRUE(cree);
  }
  void Fermer() {
    application.fichier.Consultation = true;
    FermerBase();
    application.fichier.Consultation = false;
  }
  TContenu Lire() {
    return {planning->Parametres.NomEtablissement.Chaine(), Articles(kGenreTableCivilite), Articles(kGenreTablePays),
            Articles(kGenreTableLieu)};
  }

  std::string Cible() const {
    switch (GetParam()) {
      case TOperation::Enregistrer: return Chemin("Lycee.SMP");
      case TOperation::EnregistrerSousNouveau: return Chemin("Neuve.SMP");
      case TOperation::EnregistrerSousExistant: return Chemin("Autre.SMP");
      case TOperation::Copie: return Chemin("Copie.SMP");
      case TOperation::Sauvegarde: return Chemin("sauv/Lycee_SAUV.SMP");
      case TOperation::Archive: return Chemin("arch/") + NomDossierArchive(Now()) + "/Lycee_ARCH.SMP";
    }
    return "";
  }
  bool CibleNeuve() const {
    return GetParam() == TOperation::EnregistrerSousNouveau || GetParam() == TOperation::Copie;
  }

  // The bases on disk before the operation, and the changes it writes:
  // every operation's target holds `ancienne` (or nothing, for a new name),
  // the open base holds `nouvelle` in memory.
  void Preparer() {
    Creer("Autre.SMP");
    planning->Parametres.NomEtablissement.Affecter("Autre");
    application.DebuterSessionDeTravail();
    ASSERT_TRUE(EnregistrerLaBase());
    autre_ = Lire();
    Fermer();

    Creer("Lycee.SMP");
    planning->Parametres.NomEtablissement.Affecter("Avant");
    planning->Parametres.Sauvegarde.Repertoire.Affecter(Chemin("sauv"));
    planning->Parametres.Archivage.Repertoire.Affecter(Chemin("arch"));
    application.DebuterSessionDeTravail();
    ASSERT_TRUE(EnregistrerLaBase());
    // A backup and an archive of today already there: the new ones replace them.
    ASSERT_TRUE(SauvegarderEtArchiverBase(true));
    ASSERT_TRUE(SauvegarderEtArchiverBase(false));
    avant_ = Lire();

    planning->Parametres.NomEtablissement.Affecter("Apres");
    ASSERT_TRUE(ModuleCivilite()->CreerCivilite("Dr"));
    ASSERT_TRUE(ModulePays()->CreerPays("Islande", "islandaise", "IS"));
    ASSERT_TRUE(ModuleLieu()->CreerLieu("Reykjavik"));
    application.DebuterSessionDeTravail();
    apres_ = Lire();
    ASSERT_NE(apres_.Civilites, avant_.Civilites);
    ASSERT_NE(apres_.Pays, avant_.Pays);
    ASSERT_NE(apres_.Lieux, avant_.Lieux);
    messages.clear();
  }

  // The operation, as the administration or the timers run it.
  void Executer() {
    switch (GetParam()) {
      case TOperation::Enregistrer: EnregistrerLaBase(); break;
      case TOperation::EnregistrerSousNouveau:
      case TOperation::EnregistrerSousExistant:
        choix = Cible();
        reponses = {mrOui};
        EnregistrerLaBaseSous();
        break;
      case TOperation::Copie:
        choix = Cible();
        CopierLaBase();
        break;
      case TOperation::Sauvegarde: SauvegarderEtArchiverBase(true); break;
      case TOperation::Archive: SauvegarderEtArchiverBase(false); break;
    }
  }

  // The child runs the operation; the parent kills it when it stops at
  // step `arret` (any call of the file access), or, with a negative one,
  // after `delai` once it starts. False when the operation ended first.
  bool TuerPendant(long arret, std::chrono::microseconds delai = {}) {
    int tube[2];
    if (::pipe(tube) != 0) return false;
    const pid_t enfant = ::fork();
    if (enfant < 0) return false;
    if (enfant == 0) {
      ::close(tube[0]);
      AccesQuiSArrete acces(arret, tube[1]);
      fichiers::DefinirAccesFichiers(&acces);
      const char debut = 'd';
      (void)!::write(tube[1], &debut, 1);
      Executer();
      const char fin = 'f';
      (void)!::write(tube[1], &fin, 1);
      for (;;) ::pause();
    }
    ::close(tube[1]);
    char lu = 0;
    bool tue = false;
    if (::read(tube[0], &lu, 1) == 1) {
      if (arret < 0) {
        std::this_thread::sleep_for(delai);
        tue = true;
      } else {
        tue = ::read(tube[0], &lu, 1) == 1 && lu == 'k';
      }
    }
    ::kill(enfant, SIGKILL);
    ::waitpid(enfant, nullptr, 0);
    // A timed kill that came after the end counts as an end.
    if (arret < 0) {
      char reste[4];
      const auto n = ::read(tube[0], reste, sizeof reste);
      tue = !(n > 0 && reste[n - 1] == 'f');
    }
    ::close(tube[0]);
    return tue;
  }

  // The time the operation takes in a child, from its start to its end.
  std::chrono::microseconds Duree() {
    int tube[2];
    if (::pipe(tube) != 0) return {};
    const pid_t enfant = ::fork();
    if (enfant == 0) {
      ::close(tube[0]);
      AccesQuiSArrete acces(-1, tube[1]);
      fichiers::DefinirAccesFichiers(&acces);
      const char debut = 'd';
      (void)!::write(tube[1], &debut, 1);
      Executer();
      const char fin = 'f';
      (void)!::write(tube[1], &fin, 1);
      for (;;) ::pause();
    }
    ::close(tube[1]);
    char lu = 0;
    (void)!::read(tube[0], &lu, 1);
    const auto debut = std::chrono::steady_clock::now();
    (void)!::read(tube[0], &lu, 1);
    const auto duree = std::chrono::steady_clock::now() - debut;
    ::kill(enfant, SIGKILL);
    ::waitpid(enfant, nullptr, 0);
    ::close(tube[0]);
    Fermer();
    Restaurer(photo_);
    Rouvrir();
    return std::chrono::duration_cast<std::chrono::microseconds>(duree);
  }

  // What the next open of the target finds. The open base of this process
  // (which the child shared) is closed first.
  TIssue Constater(std::string& detail) {
    Fermer();
    verification_ = true;
    messages.clear();
    const std::string cible = Cible();
    const bool existe = std::filesystem::exists(cible);
    const bool lue = LireLaBase(cible);
    TContenu lu;
    if (lue) lu = Lire();
    Fermer();
    verification_ = false;
    std::ostringstream os;
    os << lu;
    detail = os.str();
    // Without its control file, no file of a new base may be left under its name.
    const bool restes = !ListerFichiersBase(cible).empty();
    if (!lue) {
      if (!existe && !restes && CibleNeuve()) return TIssue::Absente;
      return existe ? TIssue::Illisible : TIssue::Partielle;
    }
    const TContenu ancienne = GetParam() == TOperation::EnregistrerSousExistant ? autre_ : avant_;
    if (lu == apres_) return TIssue::Nouvelle;
    if (lu == ancienne && !CibleNeuve()) return TIssue::Ancienne;
    return TIssue::Melangee;
  }

  // The files of the folder tree, bytes and all, to put the disk back
  // between two kills.
  std::map<std::string, std::string> Photographier() {
    std::map<std::string, std::string> tous;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dossier.Chemin()))
      if (e.is_regular_file()) {
        std::ifstream f(e.path(), std::ios::binary);
        tous[e.path().string()] = std::string(std::istreambuf_iterator<char>(f), {});
      }
    return tous;
  }
  void Restaurer(const std::map<std::string, std::string>& photo) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dossier.Chemin()))
      if (e.is_regular_file() && !photo.contains(e.path().string())) std::filesystem::remove(e.path());
    // Only what changed is written again: most files did not.
    const auto present = Photographier();
    for (const auto& [chemin, octets] : photo) {
      if (auto p = present.find(chemin); p != present.end() && p->second == octets) continue;
      std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
      f << octets;
    }
  }
  // The open base again, with the changes not yet written.
  void Rouvrir() {
    ASSERT_TRUE(LireLaBase(Chemin("Lycee.SMP")));
    planning->Parametres.NomEtablissement.Affecter("Apres");
    ASSERT_TRUE(ModuleCivilite()->CreerCivilite("Dr"));
    ASSERT_TRUE(ModulePays()->CreerPays("Islande", "islandaise", "IS"));
    ASSERT_TRUE(ModuleLieu()->CreerLieu("Reykjavik"));
    application.DebuterSessionDeTravail();
    ASSERT_EQ(Lire(), apres_);
    messages.clear();
  }

  bool verification_ = false;
  std::map<std::string, std::string> photo_;
  TContenu avant_, apres_, autre_;
  THorlogeMidi horloge_;
};

TEST_P(SauvegardeTuee, ChaqueEtapeLaisseLAncienneBaseOuLaNouvelleEntiere) {
  Preparer();
  const auto photo = Photographier();
  long etapes = 0;
  std::map<TIssue, int> issues;
  for (long arret = 0;; ++arret) {
    const bool tue = TuerPendant(arret);
    std::string detail;
    const TIssue issue = Constater(detail);
    if (!tue) {
      EXPECT_EQ(issue, TIssue::Nouvelle) << "the operation ran to its end: " << detail;
      etapes = arret;
      break;
    }
    ++issues[issue];
    EXPECT_TRUE(issue == TIssue::Ancienne || issue == TIssue::Nouvelle || issue == TIssue::Absente)
        << NomOperation(GetParam()) << " killed at step " << arret << ": " << NomIssue(issue) << " " << detail;
    Restaurer(photo);
    Rouvrir();
    // A save that never ends would kill forever.
    if (arret > 2000) break;
  }
  EXPECT_GT(etapes, 10) << "the operation went through the file access";
  std::cout << NomOperation(GetParam()) << ": " << etapes << " steps;";
  for (const auto& [issue, n] : issues) std::cout << " " << NomIssue(issue) << " " << n;
  std::cout << "\n";
}

// Not a check: the counts of a campaign of kills at random moments, for the
// record (VR_MESURE_TUER=<kills per operation>).
TEST_P(SauvegardeTuee, MesureDesIssuesApresDesArretsAuHasard) {
  const char* mesure = std::getenv("VR_MESURE_TUER");
  if (!mesure) GTEST_SKIP() << "VR_MESURE_TUER not set";
  const int essais = std::atoi(mesure);
  Preparer();
  const auto photo = photo_ = Photographier();
  // How long the whole operation takes here: the kills fall within it.
  const auto duree = Duree();
  std::mt19937 alea(12345);
  std::uniform_int_distribution<long> delai(0, duree.count());
  std::map<TIssue, int> issues;
  int tues = 0;
  for (int i = 0; i < essais; ++i) {
    tues += TuerPendant(-1, std::chrono::microseconds(delai(alea)));
    std::string detail;
    ++issues[Constater(detail)];
    Restaurer(photo);
    Rouvrir();
  }
  std::cout << "MESURE " << NomOperation(GetParam()) << ": " << essais << " kills (" << tues
            << " before the end), operation " << duree.count() << " us;";
  for (const auto& [issue, n] : issues) std::cout << " " << NomIssue(issue) << " " << n;
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Operations, SauvegardeTuee,
                         ::testing::Values(TOperation::Enregistrer, TOperation::EnregistrerSousNouveau,
                                           TOperation::EnregistrerSousExistant, TOperation::Copie,
                                           TOperation::Sauvegarde, TOperation::Archive),
                         [](const auto& info) { return std::string(NomOperation(info.param)); });

}  // namespace
