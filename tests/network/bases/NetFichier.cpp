// A base file: read, written and verified through its formatter, on disk or
// as a block of another formatter. A write on disk replaces the file whole
// or leaves it as it was, whatever fails and wherever the process dies, and
// reports the first error.
#include "network/bases/NetFichier.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "DonneesEssai.h"
#include "OutilsBases.h"
#include "database/TraiterArticle.h"
#include "network/objects/OrdreReseau.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace fichiers {
// GoogleTest finds this by argument-dependent lookup, so it must sit in the enum's own namespace;
// a failed comparison of steps then prints their numbers.
void PrintTo(TEtape etape, std::ostream* os) { *os << int(etape); }
}  // namespace fichiers

namespace {

using fichiers::TEtape;

const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

using outils::TextesDe;

// Matches a piece of text inside any of the messages, so a test does not depend on where in the
// error chain the cause stands. An empty chain gives false.
bool Contient(const std::vector<String>& textes, const String& morceau) {
  for (const String& t : textes)
    if (t.find(morceau) != String::npos) return true;
  return false;
}

// The two payloads differ in length as well as content, 8 bytes here and 10 below, so a size alone
// tells which file is in place.
const std::vector<std::uint8_t> kAncien = Octets({"FF FF", "41 4E 43 49 45 4E"});
const std::vector<std::uint8_t> kNouveau = Octets({"FF FF", "4E 4F 55 56 45 41 55 21"});

// A table file "t.PAY" holding the old bytes, with one datum that writes the new ones.
class FichierDeBase : public ::testing::Test {
 protected:
  // The old file is on disk before the name is given. Passing false keeps the file's own
  // extension, and the datum is registered by address, so the fixture goes on owning it.
  FichierDeBase() : fichier(nullptr, ".PAY", Binaire()), donnee(".PAY", kNouveau) {
    chemin = dossier.Chemin() + "/t.PAY";
    outils::EcrireDisque(chemin, kAncien);
    EXPECT_EQ(fichier.DefinirNomFichier(chemin, false), nullptr);
    fichier.AjouterDonnee(&donnee);
  }
  // A set makes the listing independent of the directory's iteration order; comparing it before
  // and after a save reveals any leftover temporary file.
  std::set<std::string> Noms() const {
    std::set<std::string> noms;
    for (const auto& e : std::filesystem::directory_iterator(dossier.Chemin())) noms.insert(e.path().filename());
    return noms;
  }

  // Members die in reverse order: the datum leaves first, then the file is destroyed, and the
  // folder goes last, when nothing in the fixture uses it any more.
  TDossierTemporaire dossier;
  std::string chemin;
  TNetFichier fichier;
  TDonneeOctets donnee;
};

// --- faults at each step of the save

using TCasEtape = std::tuple<TEtape, bool>;  // the step that fails, the file held open before

// The enum value indexes the table, so the names must follow the order of the enumerators,
// starting at zero. The file state is appended because each step runs twice and test names must be
// unique.
std::string NomCasEtape(const ::testing::TestParamInfo<TCasEtape>& info) {
  static const char* const kNoms[] = {"Ouverture", "Ecriture", "Synchronisation",
                                      "Fermeture", "Renommage", "SynchronisationDossier"};
  return std::string(kNoms[int(std::get<0>(info.param))]) + (std::get<1>(info.param) ? "_Ouvert" : "_Ferme");
}

class EcritureDefaillante : public FichierDeBase, public ::testing::WithParamInterface<TCasEtape> {};

// Makes one step of the save fail and checks four things: the error chain, the directory listing,
// the bytes under the name, and the state of the handle the file had before.
TEST_P(EcritureDefaillante, EchecDUneEtapeGardeLAncienFichierEtRapporteLEtape) {
  const auto [etape, ouvert] = GetParam();
  if (ouvert) {
    ASSERT_EQ(fichier.Ouvrir(1, false), nullptr);
  }
  // Taken after the optional opening, so anything that opening does to the folder is not blamed on
  // the save.
  const auto avant = Noms();
  TErreur* erreur = nullptr;
  {
    // The fault lives only in this block, so the checks below run without it.
    TAccesFichiersDefaillant acces(etape);
    erreur = fichier.Ecrire(nullptr);
    // Exactly one failure proves that the chosen step was really reached; without this check, a
    // save that bypassed the access would not be told apart from one that handled the fault.
    EXPECT_EQ(acces.Echecs(), 1) << "the write goes through the file access";
  }
  const auto textes = TextesDe(erreur);
  ASSERT_FALSE(textes.empty()) << "the failure is reported";
  EXPECT_EQ(textes[0], "TNetFichier.Ecrire : Erreur sur écriture"_cp);
  EXPECT_TRUE(Contient(textes, "Impossible d'enregistrer le fichier " + chemin));
  EXPECT_EQ(Noms(), avant) << "no temporary file is left";

  // Past the rename the name holds the new bytes; before it, the old ones.
  const bool renomme = etape == TEtape::SynchronisationDossier;
  // With Renommage failing the name still leads to the 8 old bytes. With SynchronisationDossier
  // failing the rename is already done, so the 10 new bytes are there although an error is
  // reported.
  EXPECT_EQ(outils::LireDisque(chemin), renomme ? kNouveau : kAncien);
  EXPECT_EQ(fichier.FichierReseau() != nullptr, ouvert) << "the file stays as open as it was";
  if (ouvert) {
    auto& flux = fichier.FichierReseau()->Flux();
    // Reads through the open handle instead of the path: after a rename, a handle left on the
    // replaced file would still return the old bytes while the path shows the new ones.
    std::vector<std::uint8_t> lus(std::size_t(flux.Size()));
    flux.SetPosition(0);
    flux.ReadBuffer(lus.data(), std::int64_t(lus.size()));
    EXPECT_EQ(lus, renomme ? kNouveau : kAncien) << "an open file follows the name";
  }
}

// Six steps times two opening states give twelve cases.
INSTANTIATE_TEST_SUITE_P(Etapes, EcritureDefaillante,
                         ::testing::Combine(::testing::Values(TEtape::Ouverture, TEtape::Ecriture,
                                                              TEtape::Synchronisation, TEtape::Fermeture,
                                                              TEtape::Renommage, TEtape::SynchronisationDossier),
                                            ::testing::Bool()),
                         NomCasEtape);

// With no step set to fail, the access only keeps its journal. The order matters: the bytes are
// synchronised before the rename, so the name never leads to content not yet on disk, and the
// folder is synchronised last to make the rename itself durable.
TEST_F(FichierDeBase, EcritureReussieSauveParLesSixEtapesEtRelitLeNouveauFichier) {
  TAccesFichiersDefaillant acces;
  ASSERT_EQ(fichier.Ecrire(nullptr), nullptr);
  EXPECT_EQ(acces.Journal(), (std::vector<TEtape>{TEtape::Ouverture, TEtape::Ecriture, TEtape::Synchronisation,
                                                  TEtape::Fermeture, TEtape::Renommage,
                                                  TEtape::SynchronisationDossier}));
  EXPECT_EQ(outils::LireDisque(chemin), kNouveau);
  // A second file object with an empty datum reads the result back, so the check rests on what is
  // on disk and not on what the writer kept in memory.
  TDonneeOctets relue(".PAY", {});
  TNetFichier autre(nullptr, ".PAY", Binaire());
  autre.DefinirNomFichier(chemin, false);
  autre.AjouterDonnee(&relue);
  ASSERT_EQ(autre.Lire(nullptr, true), nullptr);
  EXPECT_EQ(relue.Lus, kNouveau);
}

// Creation must keep the old file too when its rename fails. The same object then creates
// successfully, which shows that the failure left nothing behind that blocks a retry.
TEST_F(FichierDeBase, CreationDefaillanteGardeLAncienFichier) {
  TErreur* erreur = nullptr;
  {
    TAccesFichiersDefaillant acces(TEtape::Renommage);
    erreur = fichier.Creer();
  }
  const auto textes = TextesDe(erreur);
  ASSERT_FALSE(textes.empty());
  EXPECT_EQ(textes[0], "Impossible de créer le fichier "_cp + chemin);
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  EXPECT_EQ(fichier.FichierReseau(), nullptr);
  ASSERT_EQ(fichier.Creer(), nullptr);
  // Success replaces the old content with an empty file, so the emptiness proves that the second
  // call took effect.
  EXPECT_TRUE(outils::LireDisque(chemin).empty());
  EXPECT_NE(fichier.FichierReseau(), nullptr) << "a created file is left open, exclusive";
  // A second opening in mode 0 has to throw while the created file is held.
  EXPECT_THROW(TFichierReseau::CreateSurFichier(chemin, 0, Binaire(), false, false, false), EFOpenError);
}

// A file access that writes part of the bytes, tells the parent, and stops
// for good: the parent kills the process in the middle of the save.
class TAccesInterrompu : public fichiers::TAccesFichiersPosix {
 public:
  explicit TAccesInterrompu(int signal) : signal_(signal) {}
  // Half of the block is written and synchronised before the parent is told, so a partial file
  // really exists when the kill comes. The loop around pause is needed because pause returns after
  // a handled signal.
  bool Ecrire(int fd, const void* octets, std::size_t taille) override {
    TAccesFichiersPosix::Ecrire(fd, octets, taille / 2);
    TAccesFichiersPosix::Synchroniser(fd);
    const char c = 'x';
    (void)!::write(signal_, &c, 1);
    for (;;) ::pause();
  }

 private:
  int signal_;
};

TEST_F(FichierDeBase, ProcessusTueEnPleineEcritureLaisseLAncienFichierLisible) {
  // 65536 bytes, so half of a block written whole is 32768, far from both an empty and a complete
  // file. The first two bytes are set to those that the other payloads start with.
  donnee.Octets.assign(1 << 16, 0x5A);
  donnee.Octets[0] = donnee.Octets[1] = 0xFF;
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  // The child gets its own copy of the fixture and of the process state, so the interrupting
  // access installed there does not affect the parent.
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    TAccesInterrompu acces(tube[1]);
    fichiers::DefinirAccesFichiers(&acces);
    // Not expected to return. If it did, _exit would end the child without running destructors or
    // the rest of the test run, and the signal check below would fail.
    fichier.Ecrire(nullptr);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has written its half, which places the kill inside the write without
  // relying on a delay.
  ASSERT_EQ(::read(tube[0], &c, 1), 1) << "the child reached the middle of its save";
  ::kill(enfant, SIGKILL);
  int statut = 0;
  ::waitpid(enfant, &statut, 0);
  ::close(tube[0]);
  ::close(tube[1]);
  // True only if a signal ended the child; a save that ran through would have ended with _exit(0)
  // instead.
  ASSERT_TRUE(WIFSIGNALED(statut));

  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
  // Beyond the raw bytes, the old file must still open and read through its formatter after the
  // death of the writer.
  TDonneeOctets relue(".PAY", {});
  TNetFichier autre(nullptr, ".PAY", Binaire());
  autre.DefinirNomFichier(chemin, false);
  autre.AjouterDonnee(&relue);
  ASSERT_EQ(autre.Lire(nullptr, true), nullptr);
  EXPECT_EQ(relue.Lus, kAncien);
}

// --- errors of the data and of the file's state

TEST_F(FichierDeBase, ErreurDUneDonneeEmpecheLaSauvegardeEtEstRapportee) {
  // A datum can fail in two ways, by returning an error or by throwing. The first is reset before
  // the second is set, so each save meets a single cause.
  donnee.ErreurEcriture = "table illisible";
  const auto textes = TextesDe(fichier.Ecrire(nullptr));
  EXPECT_TRUE(Contient(textes, "table illisible")) << "the datum's error is not swallowed";
  donnee.ErreurEcriture.reset();
  donnee.LeverEcriture = true;
  const auto textesLeves = TextesDe(fichier.Ecrire(nullptr));
  // The exception is turned into an error that names the file, and its own text stays in the
  // chain.
  EXPECT_TRUE(Contient(textesLeves, chemin + " : Erreur d'écriture"_cp));
  EXPECT_TRUE(Contient(textesLeves, "disque plein"));
  // One look at the disk covers both failed saves, since either of them could have replaced the
  // file.
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
}

// The first message names the pass that failed, while the datum's own message follows somewhere in
// the chain.
TEST_F(FichierDeBase, ErreurDeLectureDUneDonneeEstRapportee) {
  donnee.ErreurLecture = "enregistrement tronqué"_cp;
  const auto textes = TextesDe(fichier.Lire(nullptr, true));
  ASSERT_FALSE(textes.empty());
  EXPECT_EQ(textes[0], "TNetFichier.Lire : Erreur de lecture");
  EXPECT_TRUE(Contient(textes, "enregistrement tronqué"_cp));
}

TEST_F(FichierDeBase, FichierTenuParUnAutreNEstPasRemplace) {
  // This handle has to stay alive through the save, because it is what makes the file held.
  auto autre = TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), false, false, false);
  const auto textes = TextesDe(fichier.Ecrire(nullptr));
  EXPECT_TRUE(Contient(textes, "Impossible de créer le fichier "_cp + chemin));
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
}

// A rename needs rights on the folder and not on the file it replaces, so a save by rename would
// overwrite a read-only file unless the file's own permission were respected.
TEST_F(FichierDeBase, FichierEnLectureSeuleNEstPasRemplace) {
  std::filesystem::permissions(chemin, std::filesystem::perms::owner_read);
  EXPECT_TRUE(Contient(TextesDe(fichier.Ecrire(nullptr)), "Impossible de créer le fichier "_cp + chemin));
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
}

TEST_F(FichierDeBase, FichierOuvertResteOuvertEtVerrouilleSurLeFichierEcrit) {
  ASSERT_EQ(fichier.Ouvrir(1, false), nullptr);
  ASSERT_EQ(fichier.Ecrire(nullptr), nullptr);
  ASSERT_NE(fichier.FichierReseau(), nullptr);
  // Asked of the open handle: 10 bytes means it moved to the new file, where the replaced one
  // would still give 8.
  EXPECT_EQ(fichier.FichierReseau()->Taille(), std::int64_t(kNouveau.size()));
  EXPECT_THROW(TFichierReseau::CreateSurFichier(chemin, 0, Binaire(), false, false, false), EFOpenError)
      << "the new file is held as the old one was";
}

// One way of meeting a missing file: which pass is run, and whether the caller wants the absence
// reported.
struct TCasAbsence {
  const char* nom;
  bool signaler;
  bool verifier = false;  // a verification, which never reports a missing file
};

void PrintTo(const TCasAbsence& cas, std::ostream* os) { *os << cas.nom; }

class LectureFichierManquant : public ::testing::TestWithParam<TCasAbsence> {};

// The folder is new and empty, so the name leads nowhere. In each case the datum must be neither
// read nor verified; only the reporting differs.
TEST_P(LectureFichierManquant, NeLitRienEtNeSignaleQueSiDemande) {
  TDossierTemporaire dossier;
  TNetFichier fichier(nullptr, ".PAY", Binaire());
  fichier.DefinirNomFichier(dossier.Chemin() + "/absent.PAY", false);
  TDonneeOctets donnee(".PAY", {});
  fichier.AjouterDonnee(&donnee);
  // Verifier takes no reporting flag, so its case sets signaler to false to state the expected
  // silence.
  const auto textes =
      TextesDe(GetParam().verifier ? fichier.Verifier(nullptr) : fichier.Lire(nullptr, GetParam().signaler));
  EXPECT_FALSE(donnee.Lu);
  EXPECT_EQ(donnee.Verifications, 0);
  if (!GetParam().signaler) {
    EXPECT_TRUE(textes.empty());
    return;
  }
  // Exactly two messages, the failed pass and then the cause with its full path, so nothing else
  // may slip into the chain.
  ASSERT_EQ(textes.size(), 2u);
  EXPECT_EQ(textes[0], "TNetFichier.Lire : Erreur de lecture");
  EXPECT_EQ(textes[1], "Le fichier " + dossier.Chemin() + "/absent.PAY n'existe pas");
}

INSTANTIATE_TEST_SUITE_P(Cas, LectureFichierManquant,
                         ::testing::Values(TCasAbsence{"Silencieux", false}, TCasAbsence{"Signale", true},
                                           TCasAbsence{"VerificationSilencieuse", false, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Three bytes that no registered format accepts. Reading and verifying report the same cause, each
// under its own method name, and the datum is never asked to read.
TEST_F(FichierDeBase, FormatInconnuEstRapporteALaLectureEtALaVerification) {
  outils::EcrireDisque(chemin, Octets({"00 01 02"}));
  EXPECT_EQ(TextesDe(fichier.Lire(nullptr, true)),
            (std::vector<String>{"TNetFichier.Lire : Erreur de lecture", "TNetFichier.Lire : Format de fichier inconnu"}));
  EXPECT_EQ(TextesDe(fichier.Verifier(nullptr)), (std::vector<String>{"TNetFichier.Verifier : Erreur de lecture",
                                                                     "TNetFichier.Verifier : Format de fichier inconnu"}));
  EXPECT_FALSE(donnee.Lu);
}

// Unlike the replay of commands, a verification does not stop at the first failure: both errors
// come out, in the order in which the data were added.
TEST_F(FichierDeBase, VerificationRassembleLesErreursDeToutesLesDonnees) {
  TDonneeOctets seconde(".PA2", {});
  fichier.AjouterDonnee(&seconde);
  donnee.ErreurVerification = "premier";
  seconde.ErreurVerification = "second";
  // Opened beforehand so that the last check can tell a handle kept by the verification from one
  // it would have opened and closed for itself.
  ASSERT_EQ(fichier.Ouvrir(0, false), nullptr);
  const auto textes = TextesDe(fichier.Verifier(nullptr));
  EXPECT_EQ(textes, (std::vector<String>{"TNetFichier.Verifier : Erreur de lecture", chemin + " : Erreur de lecture",
                                         "premier", "second"}));
  EXPECT_NE(fichier.FichierReseau(), nullptr) << "a file held open (a lock) is not let go by a verification";
}

// --- commands kept after the data

// A command that notes its number when it is applied, and fails for one number.
class TCommandeRejouee : public TCommandeReseau {
  VR_CLASSE_DECLARER(TCommandeRejouee, TCommandeReseau)
  explicit TCommandeRejouee(int numero) : numero_(numero) {}
  // The number is noted before the failure is decided, so a refused command still appears in the
  // list.
  TResultat* Traiter() override {
    Rejouees.push_back(numero_);
    return numero_ == Echec ? new TErreur("commande refusée"_cp) : nullptr;
  }
  // Static because the formatter creates the commands while reading and the test never holds them.
  // The values outlive a case, so each case has to reset them.
  static inline std::vector<int> Rejouees;
  // Zero means that no command fails, which works because the commands in the test file are
  // numbered from 1.
  static inline int Echec = 0;

 private:
  int numero_;
};

// A file of commands alone: the word 0x1234, then one byte per command.
class TFormatterCommandesEssai : public TNetFormatter {
  VR_CLASSE_DECLARER(TFormatterCommandesEssai, TNetFormatter)
  using TNetFormatter::TNetFormatter;
  // The word is stored low byte first: the bytes 34 12 at the start of the file read as 0x1234.
  static bool AccepteLecture(std::int16_t mot, const String&) { return mot == 0x1234; }
  // Refuses every file for writing, so registering this class cannot change which formatter a save
  // picks.
  static bool AccepteEcriture(INetFichier&) { return false; }
  TErreur* LireEnteteFichier() override {
    // Skips the two bytes of the format word, so the first command is read at position 2.
    DefinirPosition(2);
    return nullptr;
  }
  // There is no count or end mark; the commands simply run to the end of the file.
  bool CommandeSuivante() override { return Position() < Taille(); }
  // Hands out a newly allocated command through the reference; the returned pointer is for errors
  // only, and null means success.
  TErreur* LireCommande(TOrdreReseau*& commande) override {
    std::uint8_t numero = 0;
    LireByte(numero);
    commande = new TCommandeRejouee(numero);
    return nullptr;
  }
};

struct TCasCommandes {
  const char* nom;
  int echec;
  std::vector<int> rejouees;
};

void PrintTo(const TCasCommandes& cas, std::ostream* os) { *os << cas.nom; }

// The formatter class is registered for the length of one case and withdrawn in the destructor, so
// the other tests choose their format without it.
class RejeuDesCommandes : public ::testing::TestWithParam<TCasCommandes> {
 protected:
  RejeuDesCommandes() { TNetFormatter::EnregistrerClasse<TFormatterCommandesEssai>(); }
  ~RejeuDesCommandes() override {
    TGestionnaireListeClasses::Retirer(TClasseNetFormatter::De<TFormatterCommandesEssai>());
  }
};

// The file is 5 bytes long: the word, then commands 1, 2 and 3 at positions 2, 3 and 4. With echec
// at 2 the list ends as {1, 2}: the second is applied and refused, the third never runs.
TEST_P(RejeuDesCommandes, CommandesAppliqueesDansLOrdreJusquALaPremiereQuiEchoue) {
  const auto& cas = GetParam();
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/base.CMD";
  outils::EcrireDisque(chemin, Octets({"34 12 01 02 03"}));
  TNetFichier fichier(nullptr, ".CMD", Binaire());
  fichier.DefinirNomFichier(chemin, false);
  TCommandeRejouee::Rejouees.clear();
  TCommandeRejouee::Echec = cas.echec;
  const auto textes = TextesDe(fichier.Lire(nullptr, true));
  EXPECT_EQ(TCommandeRejouee::Rejouees, cas.rejouees);
  // The message is required when a command fails and forbidden when none does, so one line checks
  // both cases.
  EXPECT_EQ(Contient(textes, "TCommandeRejouee : commande refusée"_cp), cas.echec != 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, RejeuDesCommandes,
                         ::testing::Values(TCasCommandes{"Toutes", 0, {1, 2, 3}},
                                           TCasCommandes{"ArretALaDeuxieme", 2, {1, 2}}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- through another formatter (the whole-base stream)

TEST_F(FichierDeBase, EcritureVersUnFluxSansClasseDEcritureDonneQuandMemeUnBlocVide) {
  TFichierControleEssai controle(nullptr, ".SMP", Binaire());
  TBinaryFormatterWithSize destination;
  const auto textes = TextesDe(controle.Ecrire(&destination));
  EXPECT_EQ(textes, (std::vector<String>{"TNetFichier.Ecrire : Erreur sur écriture"_cp,
                                         "TNetFichier.Ecrire : Aucune classe d'écriture trouvée"_cp}));
  EXPECT_EQ(OctetsEcrits(destination), Octets({"00 00 00 00"}));
}

// Given another formatter, the file writes to and reads from that stream alone. The handle opened
// on disk must be the same object afterwards, and the disk must still hold the old bytes.
TEST_F(FichierDeBase, AllerRetourParUnFluxNeToucheNiAuDisqueNiAuFichierOuvert) {
  ASSERT_EQ(fichier.Ouvrir(0, false), nullptr);
  TFichierReseau* disque = fichier.FichierReseau();
  TBinaryFormatterWithSize flux;
  ASSERT_EQ(fichier.Ecrire(&flux), nullptr);
  // The length comes first, in four bytes with the low one first: 0A is 10, the size of the new
  // payload.
  EXPECT_EQ(OctetsEcrits(flux), Octets({"0A 00 00 00", "FF FF 4E 4F 55 56 45 41 55 21"}));
  flux.DefinirPosition(0);
  ASSERT_EQ(fichier.Lire(&flux, true), nullptr);
  EXPECT_EQ(donnee.Lus, kNouveau);
  EXPECT_EQ(fichier.FichierReseau(), disque);
  EXPECT_EQ(outils::LireDisque(chemin), kAncien);
}

// The counterpart of the empty block written above: a length of zero is no error, and the datum is
// not asked to read.
TEST_F(FichierDeBase, LectureDUnBlocVideNeLitRienEtGardeLeFichierOuvert) {
  ASSERT_EQ(fichier.Ouvrir(0, false), nullptr);
  TFichierReseau* disque = fichier.FichierReseau();
  TBinaryFormatterWithSize source;
  source.EcrireInteger(0);
  source.DefinirPosition(0);
  EXPECT_EQ(fichier.Lire(&source, true), nullptr);
  EXPECT_FALSE(donnee.Lu);
  EXPECT_EQ(fichier.FichierReseau(), disque);
}

// The copy takes the bytes as they are on disk, the old ones, and not what the datum would write.
// The prefix 08 is their count.
TEST_F(FichierDeBase, OctetsDuDisqueVontEnUnBlocEtLaTailleLeCompte) {
  TBinaryFormatterWithSize destination;
  fichier.EcrireDansFormatter(destination);
  EXPECT_EQ(OctetsEcrits(destination), Octets({"08 00 00 00", "FF FF 41 4E 43 49 45 4E"}));
  EXPECT_EQ(fichier.FichierReseau(), nullptr) << "a file opened for the copy is closed again";
  EXPECT_EQ(fichier.Taille(), 8);
  TNetFichier avecTaille(nullptr, ".PAY", TClasseFormatter::De<TBinaryFormatterWithSize>());
  avecTaille.DefinirNomFichier(chemin, false);
  // Same 8 bytes on disk, but this file's formatter puts a 4-byte length before its block: 4 + 8 =
  // 12.
  EXPECT_EQ(avecTaille.Taille(), 12) << "the size prefix of the block counts";
}

// --- events, names, copies, data

class TJournalEvenements : public TObjetAbonne {
 public:
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override {
    // The file passes itself both as sender and as parameter.
    EXPECT_EQ(emetteur, parametre);
    Ids.push_back(id);
    return true;
  }
  std::vector<TypeEventId> Ids;
};

// Three successful passes must give three pairs, each before-event directly followed by its
// after-event, in the order of the calls.
TEST_F(FichierDeBase, EvenementsEncadrentChaquePasse) {
  TJournalEvenements journal;
  fichier.Abonner(&journal, {EvenementAvantLectureFichier, EvenementApresLectureFichier, EvenementAvantEcritureFichier,
                             EvenementApresEcritureFichier, EvenementAvantVerificationFichier,
                             EvenementApresVerificationFichier});
  ASSERT_EQ(fichier.Ecrire(nullptr), nullptr);
  ASSERT_EQ(fichier.Lire(nullptr, true), nullptr);
  ASSERT_EQ(fichier.Verifier(nullptr), nullptr);
  EXPECT_EQ(journal.Ids, (std::vector<TypeEventId>{EvenementAvantEcritureFichier, EvenementApresEcritureFichier,
                                                   EvenementAvantLectureFichier, EvenementApresLectureFichier,
                                                   EvenementAvantVerificationFichier,
                                                   EvenementApresVerificationFichier}));
  // The journal is local and dies before the fixture's file, so it leaves the subscription while
  // both still exist.
  fichier.Desabonner(&journal);
}

struct TCasNom {
  const char* nom;
  const char* extension;     // the file's before
  const char* donne;         // the name given
  bool prendreExtension;
  const char* attendu;       // the name after
  const char* extensionApres;
};

void PrintTo(const TCasNom& cas, std::ostream* os) { *os << cas.nom; }

class NomDeFichier : public ::testing::TestWithParam<TCasNom> {};

// The given extension is adopted only when the choice is true and the name has one; otherwise the
// file's own extension is added or put in its place.
TEST_P(NomDeFichier, ExtensionDuNomOuDuFichierSelonLeChoix) {
  const auto& cas = GetParam();
  TFichierControleEssai fichier(nullptr, cas.extension, Binaire());
  EXPECT_EQ(fichier.DefinirNomFichier(cas.donne, cas.prendreExtension), nullptr);
  EXPECT_EQ(fichier.NomFichier(), cas.attendu);
  EXPECT_EQ(fichier.Extension(), cas.extensionApres);
}

// GardeLaSienne turns Lycee.ZYT into Lycee.SMP. In PointDansLeDossier the dot belongs to the
// folder, so Lycee counts as having no extension and .PAY is added. An empty name stays empty
// instead of becoming a bare extension.
INSTANTIATE_TEST_SUITE_P(
    Cas, NomDeFichier,
    ::testing::Values(TCasNom{"PrendLExtension", ".SMP", "/b/Lycee.ZYT", true, "/b/Lycee.ZYT", ".ZYT"},
                      TCasNom{"GardeLaSienne", ".SMP", "/b/Lycee.ZYT", false, "/b/Lycee.SMP", ".SMP"},
                      TCasNom{"NomSansExtension", ".SMP", "/b/Lycee", true, "/b/Lycee.SMP", ".SMP"},
                      TCasNom{"PointDansLeDossier", ".PAY", "/b.v2/Lycee", false, "/b.v2/Lycee.PAY", ".PAY"},
                      TCasNom{"NomVideNeChangeRien", ".SMP", "", true, "", ".SMP"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The target is asked for as .SMP but written as .PAY, the extension of the copied file, and
// nothing may appear under the name as it was asked for.
TEST_F(FichierDeBase, CopieVersLeNomVersionneGardeLExtensionDuFichier) {
  const std::string versionne = dossier.Chemin() + "/Lycee_V_6_0_7.SMP";
  ASSERT_EQ(fichier.Copier(versionne), nullptr);
  EXPECT_EQ(outils::LireDisque(dossier.Chemin() + "/Lycee_V_6_0_7.PAY"), kAncien);
  EXPECT_FALSE(std::filesystem::exists(versionne));
  TNetFichier absent(nullptr, ".PAY", Binaire());
  absent.DefinirNomFichier(dossier.Chemin() + "/absent.PAY", false);
  EXPECT_EQ(absent.Copier(versionne), nullptr) << "a missing file is no error";
  // The target folder does not exist, so the copy fails; the message quotes the target with its
  // corrected extension, not the name that was passed.
  EXPECT_TRUE(Contient(TextesDe(fichier.Copier(dossier.Chemin() + "/manquant/x.SMP")),
                       "Impossible de copier le fichier " + chemin + " en " + dossier.Chemin() + "/manquant/x.PAY"));
}

class TCompresseurEssai : public TCompresseurZip {
 public:
  // Notes the name instead of archiving anything, so the test sees exactly what the file hands
  // over.
  bool AjouterFichier(const String& nom) override {
    Noms.push_back(nom);
    return true;
  }
  std::vector<String> Noms;
};

TEST_F(FichierDeBase, ZipRecoitLeNomCompletDuFichier) {
  TCompresseurEssai zip;
  zip.RendrePermanent();
  EXPECT_TRUE(fichier.AjouterAuZip(zip));
  EXPECT_EQ(zip.Noms, std::vector<String>{chemin});
}

// The second SetActif(true) changes nothing and is not passed on, which is why the datum counts
// one start and one end after three calls.
TEST_F(FichierDeBase, EnvoiPartielPasseAChaqueDonneeUneFoisParChangement) {
  fichier.SetActif(true);
  fichier.SetActif(true);
  EXPECT_TRUE(fichier.GetActif());
  EXPECT_TRUE(donnee.Actif);
  fichier.SetActif(false);
  EXPECT_FALSE(donnee.Actif);
  EXPECT_EQ(donnee.Debuts, 1);
  EXPECT_EQ(donnee.Fins, 1);
  EXPECT_NE(Supports<IEnvoiPartiel>(&fichier), nullptr);
  EXPECT_NE(Supports<IVerifiable>(&fichier), nullptr);
}

// Covers both orders of destruction: one datum dies while the file lives, the other outlives the
// file. Each side must drop its pointer to the other, or it would be left dangling.
TEST(NetFichier, DonneeEtFichierSeQuittentQuelQueSoitLePremierLibere) {
  auto donnee = std::make_unique<TDonneeOctets>(".PAY", std::vector<std::uint8_t>{});
  {
    TNetFichier fichier(nullptr, ".PAY", Binaire());
    auto autre = std::make_unique<TDonneeOctets>(".PA2", std::vector<std::uint8_t>{});
    // The return value is the number of data after the addition, not the index of the new one.
    EXPECT_EQ(fichier.AjouterDonnee(donnee.get()), 1);
    EXPECT_EQ(fichier.AjouterDonnee(autre.get()), 2);
    autre.reset();
    EXPECT_EQ(fichier.NombreDonnees(), 1);
    // An index past the end gives null, here the slot left by the destroyed datum.
    EXPECT_EQ(fichier.Donnee(1), nullptr);
  }
  EXPECT_EQ(donnee->Fichier, nullptr);
}

// The list compares its data by name, case ignored: leaving must take out
// the datum itself, never another of the same name, and keep the order.
TEST(NetFichier, UneDonneeQuiPartLaisseCelleDuMemeNomEtLOrdreDesAutres) {
  // The first two names differ only in case, so the list takes them as equal, and a removal by
  // name could hit either one.
  TDonneeOctets premiere(".PAY", {}), homonyme(".pay", {}), derniere(".ZYT", {});
  TNetFichier fichier(nullptr, ".PAY", Binaire());
  EXPECT_EQ(fichier.AjouterDonnee(&premiere), 1);
  EXPECT_EQ(fichier.AjouterDonnee(&homonyme), 2);
  EXPECT_EQ(fichier.AjouterDonnee(&derniere), 3);
  // Taking the first match by name would remove premiere; the checks below require that homonyme
  // alone is gone and that derniere has moved from index 2 to 1.
  fichier.RetirerDonnee(&homonyme);
  ASSERT_EQ(fichier.NombreDonnees(), 2);
  EXPECT_EQ(fichier.Donnee(0), &premiere);
  EXPECT_EQ(fichier.Donnee(1), &derniere);
  EXPECT_EQ(premiere.Fichier, &fichier);
  EXPECT_EQ(homonyme.Fichier, nullptr);
  // The harder case: homonyme has left, but premiere still matches its name and must stay.
  fichier.RetirerDonnee(&homonyme);
  EXPECT_EQ(fichier.NombreDonnees(), 2) << "a datum not in the list changes nothing";
}

}  // namespace

// Completes the declaration macros used inside the two classes. The unqualified names work here
// because members of an unnamed namespace are visible in the scope around it.
VR_CLASSE_IMPL(TCommandeRejouee)
VR_CLASSE_IMPL(TFormatterCommandesEssai)
