// The control file of a base: its lock holds between processes, nested
// locks write the parameters back once through the atomic save, and the
// grouped-broadcast level is raised only by a lock actually taken. A
// process killed while it writes the parameters leaves the last good file,
// and a save that fails reports it and keeps the lock.
#include "network/bases/NetControleBase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "OutilsBases.h"
#include "network/sessions/ContexteRequete.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace {

using outils::TextesDe;

const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

// Parameters of one string; counts its reads and writes.
class TControleEssai : public TNetControleBase {
  VR_CLASSE_DECLARER(TControleEssai, TNetControleBase)
  explicit TControleEssai(const std::string& chemin) : TNetControleBase(nullptr, Binaire()) {
    // Every instance opens the file by this path for itself, so a second one built on the same
    // path in another process competes for the same lock.
    DefinirNomFichier(chemin, false);
  }
  // Reads the single string and counts the call, which lets a test tell whether a lock loaded the
  // parameters. The second argument is ignored and nullptr reports that no error occurred.
  TErreur* LireParametres(IFormatter& lecteur, std::int32_t) override {
    ++Lectures;
    lecteur.LireString(Parametres);
    return nullptr;
  }
  TErreur* EcrireParametres(IFormatter& ecrivain, std::int32_t) override {
    ++Ecritures;
    ecrivain.EcrireString(Parametres);
    return nullptr;
  }
  String Parametres;
  int Lectures = 0, Ecritures = 0;
};

// Each test starts from a file already holding "ancien". Member order matters: chemin needs
// dossier, and controle needs chemin, so they are declared in that sequence. The journal comes
// last and is destroyed before controle, hence the explicit unsubscription in the destructor.
class FichierDeControle : public ::testing::Test {
 protected:
  FichierDeControle() {
    // Some tests set global flags such as LectureBaseInterrompue, so the globals are reset both
    // before and after each test to keep one from affecting the next.
    ReinitialiserGlobalesBase();
    outils::EcrireDisque(chemin, kAncien);
    controle.Abonner(&journal, {EvenementVerrouillageBase, EvenementDeverrouillageBase});
  }
  ~FichierDeControle() override {
    controle.Desabonner(&journal);
    ReinitialiserGlobalesBase();
  }
  std::uint8_t Niveau() { return ContexteRequete().ModeDiffusionGroupee; }

  // The binary form of a string is its length on four bytes, lowest first, then its characters: 6
  // and "ancien", ten bytes in all.
  const std::vector<std::uint8_t> kAncien = Octets({"06 00 00 00", MorceauOctets::Texte("ancien")});
  TContexteRequeteLocal contexte;
  TDossierTemporaire dossier;
  std::string chemin = dossier.Chemin() + "/Base.SMP";
  TControleEssai controle{chemin};
  outils::TJournal journal;
};

TEST_F(FichierDeControle, VerrouImbriqueEcritLesParametresUneFoisEtLeDernierFerme) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  EXPECT_EQ(controle.Parametres, "ancien");
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  controle.Parametres = "nouveau";
  // Releasing the inner lock is what writes the parameters; the outer lock still holds the file
  // open, so the count falls from 2 to 1.
  EXPECT_EQ(controle.Deverrouiller(false), nullptr);
  EXPECT_EQ(outils::LireDisque(chemin), Octets({"07 00 00 00", MorceauOctets::Texte("nouveau")}));
  EXPECT_NE(controle.FichierReseau(), nullptr);
  EXPECT_EQ(controle.NombreVerrous(), 1);
  EXPECT_EQ(controle.Deverrouiller(false), nullptr);
  // Still one write after both releases: the last one closes the file without writing the
  // parameters again.
  EXPECT_EQ(controle.Ecritures, 1);
  EXPECT_EQ(controle.FichierReseau(), nullptr);
  EXPECT_FALSE(controle.EstVerrouillee());
  // One event of each kind for two locks and two releases, so the nested pair announces nothing.
  EXPECT_EQ(journal.Ids, (std::vector<TypeEventId>{EvenementVerrouillageBase, EvenementDeverrouillageBase}));
}

TEST_F(FichierDeControle, ParametresPlusCourtsGardentLaFinDuFichier) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  controle.Parametres = "abc";
  EXPECT_EQ(controle.Deverrouiller(false), nullptr);
  // The new parameters cover only the first seven of the ten old bytes: the length 3 and "abc".
  // The last three, "ien", stay behind them, and a reader stops at the length.
  EXPECT_EQ(outils::LireDisque(chemin), Octets({"03 00 00 00", MorceauOctets::Texte("abcien")}));
  controle.Deverrouiller(true);
}

// With a single lock, releasing everything takes no nested release, so no parameters are written.
TEST_F(FichierDeControle, ToutLacherAUnVerrouFermeSansEcrire) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  EXPECT_EQ(controle.Deverrouiller(true), nullptr);
  EXPECT_EQ(controle.Ecritures, 0);
  EXPECT_EQ(controle.FichierReseau(), nullptr);
  EXPECT_EQ(controle.NombreVerrous(), 0);
}

TEST_F(FichierDeControle, ApresUneLectureInterrompueLesParametresNeSontPasEcrits) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  // Raised after both locks are taken, so only the release sees it. Parameters from an interrupted
  // read may be partial, and writing them would replace good ones on disk.
  GlobalesBase().LectureBaseInterrompue = true;
  controle.Parametres = "moitie";
  EXPECT_EQ(controle.Deverrouiller(false), nullptr);
  EXPECT_EQ(controle.Ecritures, 0);
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  controle.Deverrouiller(true);
}

// Parameters written again as they stand (every answer writes them, and so
// does the end of a nested lock) must not cost a save and its syncs; a
// change is saved once, however many times it is written afterwards.
TEST_F(FichierDeControle, ParametresInchangesNeSontPasEnregistresUnChangementLEstUneFois) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  TAccesFichiersDefaillant acces;
  // A save passes through the rename step once, so counting the renames in the journal counts the
  // saves that reached it.
  auto enregistrements = [&] {
    return std::count(acces.Journal().begin(), acces.Journal().end(), fichiers::TEtape::Renommage);
  };
  EXPECT_EQ(controle.EnregistrerParametres(), nullptr);
  EXPECT_EQ(enregistrements(), 0) << "the disk holds these parameters already";
  // Stricter than counting renames: not a single file step was recorded, so no temporary file was
  // written or synced either.
  EXPECT_TRUE(acces.Journal().empty());
  // Same length as "ancien", so only a comparison of the bytes themselves can notice the change.
  controle.Parametres = "change";
  // Each round offers the same parameters twice, once through the nested release and once
  // directly. Of these six attempts only the first differs from the disk and is saved. The value
  // also survives the nested lock, which therefore does not reload the parameters.
  for (int fois = 0; fois < 3; ++fois) {
    ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
    EXPECT_EQ(controle.Deverrouiller(false), nullptr);
    EXPECT_EQ(controle.EnregistrerParametres(), nullptr);
  }
  EXPECT_EQ(enregistrements(), 1);
  EXPECT_EQ(outils::LireDisque(chemin), Octets({"06 00 00 00", MorceauOctets::Texte("change")}));
  // The file reopened after the save is the one compared with next time.
  controle.Parametres = "ancien";
  EXPECT_EQ(controle.EnregistrerParametres(), nullptr);
  EXPECT_EQ(enregistrements(), 2);
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  controle.Deverrouiller(true);
}

TEST_F(FichierDeControle, SansVerrouillageNiOuvreNiCompte) {
  controle.SetSansVerrouillage(true);
  // The call answers nullptr although nothing was locked, so the absence of an error does not
  // prove that a lock is held; EstVerrouillee tells it. The requested level 2 is not applied
  // either.
  EXPECT_EQ(controle.Verrouiller(false, 1, 2), nullptr);
  EXPECT_FALSE(controle.EstVerrouillee());
  EXPECT_EQ(controle.FichierReseau(), nullptr);
  EXPECT_EQ(Niveau(), 0);
  EXPECT_TRUE(journal.Ids.empty());
}

TEST_F(FichierDeControle, FichierAbsentCreeVideParLePremierVerrou) {
  std::filesystem::remove(chemin);
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  EXPECT_TRUE(controle.EstVerrouillee());
  EXPECT_TRUE(std::filesystem::exists(chemin));
  // Taking the lock creates the file but puts nothing in it.
  EXPECT_EQ(std::filesystem::file_size(chemin), 0u);
  controle.Deverrouiller(true);
}

// What keeps the first lock from reading the parameters.
struct TCasLecture {
  const char* nom;
  // The read takes place only with the first flag true, the second false and the third true.
  bool lireAuVerrouillage, chargementEnCours, avecParametres;
  int lectures;
};

// GoogleTest finds this function by the argument's type and uses it to name the case in its
// messages instead of dumping the bytes of the structure.
void PrintTo(const TCasLecture& cas, std::ostream* os) { *os << cas.nom; }

class LectureAuVerrouillage : public FichierDeControle, public ::testing::WithParamInterface<TCasLecture> {};

TEST_P(LectureAuVerrouillage, ParametresLusSeulementQuandDemandes) {
  const TCasLecture& cas = GetParam();
  controle.SetLireParametresAuVerrouillage(cas.lireAuVerrouillage);
  GlobalesBase().ChargementBaseEnCours = cas.chargementEnCours;
  controle.SetAvecParametres(cas.avecParametres);
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  EXPECT_EQ(controle.Lectures, cas.lectures);
  controle.Deverrouiller(true);
}

// The first row is the combination that reads; each other row flips exactly one flag, so each
// condition is shown to be enough on its own to prevent the read.
INSTANTIATE_TEST_SUITE_P(Cas, LectureAuVerrouillage,
                         ::testing::Values(TCasLecture{"Lus", true, false, true, 1},
                                           TCasLecture{"PasAuVerrouillage", false, false, true, 0},
                                           TCasLecture{"ChargementEnCours", true, true, true, 0},
                                           TCasLecture{"SansParametres", true, false, false, 0}));

// The level after a run of locks ('1'..'3': lock at that level) and
// releases ('d': one, 'D': all).
struct TCasNiveau {
  const char* nom;
  std::uint8_t depart;
  const char* operations;
  std::uint8_t niveau;
};

void PrintTo(const TCasNiveau& cas, std::ostream* os) { *os << cas.nom; }

class NiveauDiffusion : public FichierDeControle, public ::testing::WithParamInterface<TCasNiveau> {};

TEST_P(NiveauDiffusion, LePlusHautDemandeJusquAuDernierVerrouLache) {
  const TCasNiveau& cas = GetParam();
  ContexteRequete().ModeDiffusionGroupee = cas.depart;
  // Each character is one operation, applied in order; a digit becomes its level by subtracting
  // '0', so '2' asks for level 2.
  for (const char* o = cas.operations; *o; ++o) {
    if (*o == 'd') controle.Deverrouiller(false);
    else if (*o == 'D') controle.Deverrouiller(true);
    else controle.Verrouiller(false, 1, std::uint8_t(*o - '0'));
  }
  EXPECT_EQ(Niveau(), cas.niveau);
  controle.Deverrouiller(true);
}

// In "12d" the level goes to 1, then 2, and stays at 2 after one release: it does not return to
// that of the remaining lock. In "12dd" the second release drops the last lock and the level
// becomes 0.
INSTANTIATE_TEST_SUITE_P(Cas, NiveauDiffusion,
                         ::testing::Values(TCasNiveau{"MonteAuNiveauDemande", 1, "2", 2},
                                           TCasNiveau{"NeDescendPasPourUnNiveauPlusBas", 0, "21", 2},
                                           TCasNiveau{"ResteTantQuUnVerrouTient", 0, "12d", 2},
                                           TCasNiveau{"RetombeAZeroAuDernier", 0, "12dd", 0},
                                           TCasNiveau{"RetombeAZeroEnLachantTout", 0, "23D", 0}));

// --- between processes

// Runs `enfant` in a child process and answers its exit code.
template <class F>
int DansUnAutreProcessus(F enfant) {
  const pid_t pid = ::fork();
  // _exit leaves without running destructors, so the child's copy of the fixture does not delete
  // the temporary folder the parent is still using.
  if (pid == 0) ::_exit(enfant());
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  // 100 stands for a child that did not exit by itself, and lies outside the codes the callers
  // return.
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : 100;
}

TEST_F(FichierDeControle, VerrouTenuRefuseAUnAutreProcessusSansMonterSonNiveau) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  // 0: refused without the level raised; 1: taken; 2: refused, level raised.
  auto essai = [this] {
    // The child starts with a copy of the parent's globals, including the state left by the
    // parent's lock, so it begins again from fresh ones.
    ReinitialiserGlobalesBase();
    ContexteRequete().ModeDiffusionGroupee = 0;
    TControleEssai autre(chemin);
    // Asks for level 2 so that a level raised before the refusal would be visible, as exit code 2.
    autre.Verrouiller(false, 1, 2);
    if (autre.EstVerrouillee()) return 1;
    return ContexteRequete().ModeDiffusionGroupee == 0 ? 0 : 2;
  };
  EXPECT_EQ(DansUnAutreProcessus(essai), 0);
  controle.Deverrouiller(false);
  EXPECT_EQ(DansUnAutreProcessus(essai), 1) << "a lock released is free for another process";
}

// Another program's save renames its new file over the name between our
// opening and our lock, `g_remplacements` times: the lock must end on the
// file the name designates, or the next program would find it free.
int g_remplacements = 0;
int g_ouvertures = 0;
// Runs between the opening of the file and its locking. After the rename, the stream already
// opened still refers to the old file while the name leads to the new one. The call is counted
// even when no replacement remains, so g_ouvertures gives the number of openings.
void RemplacerEntreOuvertureEtVerrou(const String& nom) {
  ++g_ouvertures;
  if (g_remplacements == 0) return;
  --g_remplacements;
  const String neuf = nom + ".neuf";
  outils::EcrireDisque(neuf, Octets({"03 00 00 00", MorceauOctets::Texte("neu")}));
  std::filesystem::rename(neuf, nom);
}

struct CasRemplacement {
  const char* nom;
  int remplacements;
  bool verrouille;
  int ouvertures;
};

void PrintTo(const CasRemplacement& c, std::ostream* os) { *os << c.nom; }

class RemplacementAvantVerrou : public FichierDeControle, public ::testing::WithParamInterface<CasRemplacement> {
 protected:
  // The hook is static and shared by every stream of the process, so the destructor must remove it
  // and clear the counters for the next case.
  RemplacementAvantVerrou() { TFileStream::EntreOuvertureEtVerrou = &RemplacerEntreOuvertureEtVerrou; }
  ~RemplacementAvantVerrou() override {
    TFileStream::EntreOuvertureEtVerrou = nullptr;
    g_remplacements = g_ouvertures = 0;
  }
};

TEST_P(RemplacementAvantVerrou, VerrouPrisSurLeFichierDuNomOuPasDuTout) {
  const CasRemplacement& c = GetParam();
  g_remplacements = c.remplacements;
  controle.Verrouiller(false, 1, 0);
  TFileStream::EntreOuvertureEtVerrou = nullptr;
  EXPECT_EQ(g_ouvertures, c.ouvertures);
  ASSERT_EQ(controle.EstVerrouillee(), c.verrouille);
  if (!c.verrouille) return;
  // "neu" exists only in the replacing file, which shows the parameters were read from it and not
  // from the file opened first.
  EXPECT_EQ(controle.Parametres, "neu");
  auto essai = [this] {
    TControleEssai autre(chemin);
    autre.Verrouiller(false, 1, 0);
    return autre.EstVerrouillee() ? 1 : 0;
  };
  EXPECT_EQ(DansUnAutreProcessus(essai), 0) << "the base is held by one program only";
}

// With one replacement, the first opening loses its file and the second finds the name unchanged:
// two openings. With 1000, every attempt is overtaken, and the lock gives up after kEssaisVerrou
// openings without holding anything.
INSTANTIATE_TEST_SUITE_P(
    Cas, RemplacementAvantVerrou,
    ::testing::Values(CasRemplacement{"UnRemplacementRouvert", 1, true, 2},
                      CasRemplacement{"RemplaceSansCesseAbandonneABorne", 1000, false, TFileStream::kEssaisVerrou}),
    [](const auto& info) { return std::string(info.param.nom); });

// An access whose writing stops halfway and waits to be killed.
class TAccesArreteEnEcriture : public fichiers::TAccesFichiersPosix {
 public:
  explicit TAccesArreteEnEcriture(int signal) : signal_(signal) {}
  // Writes half the bytes, then sends one byte through the pipe to say so, and never returns. The
  // loop is needed because pause returns after a handled signal.
  bool Ecrire(int fd, const void* octets, std::size_t taille) override {
    TAccesFichiersPosix::Ecrire(fd, octets, taille / 2);
    const char c = 1;
    if (::write(signal_, &c, 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }

 private:
  int signal_;
};

TEST_F(FichierDeControle, ProcessusTueEnEcrivantLesParametresLaisseLAncienFichierEtLeVerrouLibre) {
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tube[0]);
    TAccesArreteEnEcriture acces(tube[1]);
    // Set after the fork, so only the child's file access is replaced; the parent keeps its own.
    fichiers::DefinirAccesFichiers(&acces);
    TControleEssai enfant(chemin);
    enfant.Verrouiller(false, 1, 0);
    // The second lock is there so that the release below is a nested one, which writes the
    // parameters.
    enfant.Verrouiller(false, 1, 0);
    enfant.Parametres = String(4096, 'x');
    enfant.Deverrouiller(false);
    ::_exit(4);
  }
  ::close(tube[1]);
  char c = 0;
  // The parent closed its writing end first; otherwise a child that died early would leave this
  // read waiting forever instead of returning 0.
  ASSERT_EQ(::read(tube[0], &c, 1), 1) << "the child reached the write";
  ::kill(pid, SIGKILL);
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  ::close(tube[0]);
  // Confirms that the child was still in the write when killed, and had not left by one of its
  // exit codes.
  EXPECT_TRUE(WIFSIGNALED(statut));
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  EXPECT_TRUE(controle.EstVerrouillee()) << "the dead process's lock went with it";
  EXPECT_EQ(controle.Parametres, "ancien");
  controle.Deverrouiller(true);
}

// A save that failed after its rename leaves the new bytes under the name:
// what the file held before is no longer taken for its content, and going
// back to the old parameters writes them.
TEST_F(FichierDeControle, ApresUneSauvegardeInacheveeLeFichierEstComparePourDeBon) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  EXPECT_EQ(controle.EnregistrerParametres(), nullptr);
  controle.Parametres = "nouvel";
  {
    // Syncing the folder comes after the rename, so the save reports an error although the name
    // already leads to the new bytes.
    TAccesFichiersDefaillant acces(fichiers::TEtape::SynchronisationDossier);
    EXPECT_FALSE(TextesDe(controle.EnregistrerParametres()).empty());
  }
  ASSERT_EQ(outils::LireDisque(chemin), Octets({"06 00 00 00", MorceauOctets::Texte("nouvel")}));
  controle.Parametres = "ancien";
  // If "ancien" were still taken for the file's content, these parameters would look unchanged,
  // the save would be skipped and "nouvel" would remain on disk.
  EXPECT_EQ(controle.EnregistrerParametres(), nullptr);
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  controle.Deverrouiller(true);
}

TEST_F(FichierDeControle, SauvegardeEchoueeRapporteeGardeLAncienFichierEtLeVerrou) {
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  ASSERT_EQ(controle.Verrouiller(false, 1, 0), nullptr);
  controle.Parametres = "nouveau";
  {
    // Failing at the rename means the new bytes never take the file's name, so the old content
    // must still be there.
    TAccesFichiersDefaillant acces(fichiers::TEtape::Renommage);
    const auto textes = TextesDe(controle.Deverrouiller(false));
    ASSERT_FALSE(textes.empty());
    EXPECT_NE(textes[0].find("Impossible d'enregistrer le fichier " + chemin), String::npos) << textes[0];
  }
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  EXPECT_TRUE(controle.EstVerrouillee());
  EXPECT_NE(controle.FichierReseau(), nullptr);
  EXPECT_EQ(DansUnAutreProcessus([this] {
              TControleEssai autre(chemin);
              autre.Verrouiller(false, 1, 0);
              return autre.EstVerrouillee() ? 1 : 0;
            }),
            0)
      << "the lock is still held after the failed save";
  controle.Deverrouiller(true);
}

}  // namespace

VR_CLASSE_IMPL(TControleEssai)
