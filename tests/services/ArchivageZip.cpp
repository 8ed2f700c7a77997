// Zip archives of a base: the choices through the dialog and prompt hooks,
// the archive as Info-ZIP's unzip reads it, a base held by another process,
// the restore of an archive into a base that then opens, and hostile
// archives (made by python3's zipfile, or laid out by hand) refused before
// anything is written.
#include "services/ArchivageZip.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "OutilsServices.h"
#include "support/Unzip.h"

namespace {

using namespace essai_services;

String T(const char* cle) { return TexteCle(cle); }

// Every file under the folder, subfolders included, by path relative to it.
std::map<std::string, std::string> Arbre(const std::string& dossier) {
  std::map<std::string, std::string> fichiers;
  for (const auto& e : fs::recursive_directory_iterator(dossier)) {
    if (e.is_directory()) {
      // Folders are entered with a trailing slash and no content, so a comparison of two trees
      // also notices an empty folder made or removed.
      fichiers[fs::relative(e.path(), dossier).string() + "/"] = "";
      continue;
    }
    std::ifstream f(e.path(), std::ios::binary);
    fichiers[fs::relative(e.path(), dossier).string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return fichiers;
}

bool Python(const std::string& script) {
  // The quoted 'FIN' keeps the shell from expanding anything in the script, which reaches python3
  // as written. No line of a script may be just FIN. A missing python3 gives a non-zero status, so
  // the callers' ASSERT fails instead of skipping.
  const std::string commande = "python3 - <<'FIN'\n" + script + "\nFIN\n";
  return std::system(commande.c_str()) == 0;
}

// The two hooks stand in for the file dialogs. A test sets ouvrir or enregistrer to the path the
// user would pick, and an empty optional means the dialog was cancelled. ChoixArchivageZip() is
// state shared beyond one test, which is why the destructor resets it.
class Zip : public BaseServices {
 protected:
  Zip() {
    HookDialogueOuvrir = [this](const String&, const String&, const String&, String& chemin) {
      if (!ouvrir) return false;
      chemin = *ouvrir;
      return true;
    };
    HookDialogueEnregistrer = [this](const String&, const String& nom, const String&, String& chemin) {
      // The proposed name is recorded before the answer is looked at, so it is known for a
      // cancelled dialog too.
      proposes.push_back(nom);
      if (!enregistrer) return false;
      chemin = *enregistrer;
      return true;
    };
  }
  ~Zip() override {
    HookDialogueOuvrir = nullptr;
    ChoixArchivageZip() = TChoixArchivageZip{};
  }

  // The entry names as unzip lists them.
  std::vector<std::string> Noms(const std::string& archive) {
    std::vector<std::string> noms;
    const auto sortie = unzip::Noms(archive);
    // When unzip fails the list is empty, which makes the comparison in the caller fail.
    if (!sortie) return noms;
    std::istringstream lignes(*sortie);
    for (std::string ligne; std::getline(lignes, ligne);) noms.push_back(ligne);
    std::sort(noms.begin(), noms.end());
    return noms;
  }
  std::vector<std::string> FichiersBase(const std::string& racine) {
    std::vector<std::string> noms;
    // ParExtension keys the files by extension, so putting the root back in front gives whole
    // names: Lycee and .SMP give Lycee.SMP. The folder is read at the time of the call.
    for (const auto& [nom, octets] : ParExtension(LireDossier(dossier.Chemin()), racine)) noms.push_back(racine + nom);
    return noms;
  }

  std::optional<String> ouvrir, enregistrer;
  std::vector<String> proposes;
};

// The parentheses hold the extension without its dot, and stay, empty, when there is none.
TEST(SuffixeArchive, LExtensionEntreParenthesesDansSaCasse) {
  EXPECT_EQ(SuffixeArchive("/b/Lycee.SMP"), "(SMP)");
  EXPECT_EQ(SuffixeArchive("/b/Lycee.smp"), "(smp)");
  EXPECT_EQ(SuffixeArchive("/b/Lycee"), "()");
}

// The dot is required, and one to three letters or digits may follow, so .7 and .A1 pass while
// .SMPX and .S-P do not. The form is not enough: .zip, .BAK, .tmp and .sem fit it and are still
// refused.
TEST(ExtensionFichierBase, CellesDesFichiersDUneBaseSeulement) {
  for (const char* oui : {".SMP", ".smp", ".PAY", ".A1", ".7", ".LOG"}) EXPECT_TRUE(ExtensionFichierBase(oui)) << oui;
  for (const char* non : {"", ".", "SMP", ".SMPX", ".journal", ".zip", ".BAK", ".tmp", ".sem", ".S-P", ".S/P"})
    EXPECT_FALSE(ExtensionFichierBase(non)) << non;
}

struct CasNomArchive {
  const char* nom;
  const char* saisi;
  const char* archive;
};
void PrintTo(const CasNomArchive& c, std::ostream* os) { *os << c.nom; }

class NomArchive : public Zip, public ::testing::WithParamInterface<CasNomArchive> {};

TEST_P(NomArchive, LaBaseOuverteSeCompacteEnNomsNusQueUnzipAccepte) {
  if (!unzip::Present()) GTEST_SKIP() << "unzip absent";
  // Set before the call, because the save dialog is answered from inside it. The second argument,
  // true, takes the open base without asking for one, so only the save dialog appears.
  enregistrer = Chemin(GetParam().saisi);
  ASSERT_TRUE(ArchiverBaseEnZip(kModeArchivage, true));
  ASSERT_EQ(proposes.size(), 1u);
  EXPECT_EQ(proposes[0], Chemin("Lycee(SMP).zip"));
  const std::string archive = Chemin(GetParam().archive);
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_EQ(Noms(archive), FichiersBase("Lycee")) << "bare names, every file of the base";
  // The t option makes unzip read every entry and check its CRC, which a listing of the names does
  // not do.
  EXPECT_TRUE(unzip::Sortie("-tq", archive).has_value()) << "unzip -t";
  EXPECT_EQ(*unzip::Contenu(archive, "Lycee.SMP"), LireDossier(dossier.Chemin()).at("Lycee.SMP"));
}

// A zip extension in any case is kept as typed. Any other ending is treated as part of the name
// and gets .zip added: Sortie.txt becomes Sortie.txt.zip.
INSTANTIATE_TEST_SUITE_P(Cas, NomArchive,
                         ::testing::Values(CasNomArchive{"SansExtension", "Sortie", "Sortie.zip"},
                                           CasNomArchive{"ZipMajuscules", "Sortie.ZIP", "Sortie.ZIP"},
                                           CasNomArchive{"ZipMelange", "Sortie.ZiP", "Sortie.ZiP"},
                                           CasNomArchive{"AutreExtension", "Sortie.txt", "Sortie.txt.zip"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Zip, LaBaseOuverteChoisieParLeDialogueEstEnregistreeApresLeOui) {
  if (!unzip::Present()) GTEST_SKIP() << "unzip absent";
  // The new name exists only in memory at this point. Finding it in the packed control file is
  // what proves that the base was saved first.
  planning->Parametres.NomEtablissement.Affecter("Nouveau nom");
  app.fichier.DefinirModifie(true);
  ouvrir = Chemin("Lycee.SMP");
  enregistrer = Chemin("Lycee(SMP).zip");
  // Queues the answer to the question that the modified base raises. With false as second argument
  // the base comes from the open dialog, here the one already open.
  reponses = {mrOui};
  ASSERT_TRUE(ArchiverBaseEnZip(kModeArchivage, false));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], T("EcrZipDesirezEnregistrerBase"));
  const auto smp = unzip::Contenu(Chemin("Lycee(SMP).zip"), "Lycee.SMP");
  ASSERT_TRUE(smp.has_value());
  EXPECT_NE(smp->find("Nouveau nom"), std::string::npos) << "saved before it was packed";
}

// The files are read and compressed off the loop, which keeps serving: a
// save that replaces a file meanwhile does not reach the archive, which
// holds the base as it was when the packing began.
TEST_F(Zip, LaBouclePasseEtLArchiveGardeLEtatDuDebut) {
  if (!unzip::Present()) GTEST_SKIP() << "unzip absent";
  std::string ancien(20 << 20, '\0');
  std::uint32_t x = 12345;
  // Pseudo-random bytes from a fixed seed: the same on each run, and hardly compressible, so the
  // 20 MiB keep the packing busy. The top byte is taken because the low bits of such a generator
  // repeat after short cycles.
  for (char& c : ancien) c = char((x = x * 1103515245u + 12345u) >> 24);
  EcrireFichier(Chemin("Lycee.A1"), ancien);
  int pompes = 0;
  app.pompe = [&] {
    // Only the first turn of the loop replaces the file. The rename puts a new file under the name
    // and leaves the old bytes to whoever already holds them, as a save does; writing into
    // Lycee.A1 in place would change those bytes themselves.
    if (pompes++ == 0) {
      EcrireFichier(Chemin("nouveau.tmp"), "remplace");
      fs::rename(Chemin("nouveau.tmp"), Chemin("Lycee.A1"));
    }
  };
  ASSERT_TRUE(ExecuterArchivageZip(Chemin("Lycee.SMP"), Chemin("Lycee.zip"), kModeArchivage, true));
  // The lambda refers to a local variable, so it must not outlive this test.
  app.pompe = nullptr;
  EXPECT_GT(pompes, 0) << "the loop ran during the packing";
  const auto a1 = unzip::Contenu(Chemin("Lycee.zip"), "Lycee.A1");
  ASSERT_TRUE(a1.has_value());
  // EXPECT_TRUE on the comparison, as EXPECT_EQ would print both 20 MiB strings on a failure.
  EXPECT_TRUE(*a1 == ancien) << "the bytes of the start";
  for (const auto& e : fs::directory_iterator(dossier.Chemin()))
    EXPECT_EQ(e.path().filename().string().rfind(".zip-", 0), std::string::npos) << "the snapshot is gone";
}

TEST_F(Zip, UneArchiveExistanteNEstRemplaceeQuApresLeOui) {
  EcrireFichier(Chemin("Sortie.zip"), "ancienne");
  enregistrer = Chemin("Sortie.zip");
  reponses = {mrNon};
  EXPECT_FALSE(ArchiverBaseEnZip(kModeArchivage, true));
  // After the no, the old content must be intact: the question has to come before the target is
  // opened for writing.
  EXPECT_EQ(LireDossier(dossier.Chemin()).at("Sortie.zip"), "ancienne");
  EXPECT_EQ(messages.back(), Format(T("EcrZipEstPresentSurDisqueDesirezEcraser"), {Chemin("Sortie.zip")}));
  reponses = {mrOui};
  EXPECT_TRUE(ArchiverBaseEnZip(kModeArchivage, true));
  if (unzip::Present()) EXPECT_EQ(Noms(Chemin("Sortie.zip")), FichiersBase("Lycee"));
}

// A second process holds the other base's control file as a server does.
class Detenteur {
 public:
  explicit Detenteur(const std::string& chemin) {
    int tube[2];
    if (::pipe(tube) != 0) return;
    // The lock needs a process of its own to be like another server's. The child opens and locks
    // the file, reports 1 or 0 through the pipe, then sleeps with the descriptor open, since
    // closing it would release the lock.
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(chemin.c_str(), O_RDWR);
      const char c = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
      (void)!::write(tube[1], &c, 1);
      for (;;) ::pause();
    }
    char c = 0;
    // The read blocks until the child has tried its lock, so once the constructor returns the lock
    // is either held or known to have failed, and Tient() tells which.
    if (::read(tube[0], &c, 1) == 1) tient_ = c == '1';
    ::close(tube[0]);
    ::close(tube[1]);
  }
  ~Detenteur() {
    // Killing the child closes its descriptor and so frees the lock. Waiting for it makes sure
    // that this has happened before the test goes on, and leaves no zombie. Nothing is done if the
    // fork never took place.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Tient() const { return tient_; }

 private:
  pid_t pid_ = -1;
  bool tient_ = false;
};

TEST_F(Zip, UneBaseTenueParUnAutreProcessusNEstPasCompactee) {
  EcrireFichier(Chemin("College.SMP"), "controle");
  EcrireFichier(Chemin("College.PAY"), "pays");
  {
    // The holder lives only in this block. Its end releases the lock, and the same call must then
    // succeed.
    Detenteur autre(Chemin("College.SMP"));
    ASSERT_TRUE(autre.Tient());
    messages.clear();
    EXPECT_FALSE(ExecuterArchivageZip(Chemin("College.SMP"), Chemin("College.zip"), kModeArchivage, false));
    EXPECT_EQ(messages, std::vector<String>{T("EcrAffEnvoiBaseAssistanceBaseEnCoursDUtilisation")});
    EXPECT_FALSE(fs::exists(Chemin("College.zip")));
  }
  // Let go, it packs.
  EXPECT_TRUE(ExecuterArchivageZip(Chemin("College.SMP"), Chemin("College.zip"), kModeArchivage, false));
  if (unzip::Present()) EXPECT_EQ(Noms(Chemin("College.zip")), (std::vector<std::string>{"College.PAY", "College.SMP"}));
}

TEST_F(Zip, UneBaseSansFichierDeControleCompacteSesAutresFichiers) {
  EcrireFichier(Chemin("College.PAY"), "pays");
  EcrireFichier(Chemin("College.CIV"), "civilites");
  // The control file named as the source does not exist: its path only gives the folder and the
  // root name of the files to pack. The target gets its .zip here too.
  EXPECT_TRUE(ExecuterArchivageZip(Chemin("College.SMP"), Chemin("College"), kModeArchivage, false));
  if (unzip::Present()) EXPECT_EQ(Noms(Chemin("College.zip")), (std::vector<std::string>{"College.CIV", "College.PAY"}));
}

TEST_F(Zip, UneArchiveDeTroisFichiersDonneTroisFichiersDuNomChoisi) {
  ASSERT_TRUE(Python("import zipfile\n"
                     "with zipfile.ZipFile('" + Chemin("trois.zip") + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                     "    z.writestr('Lycee.SMP', 'controle')\n"
                     "    z.writestr('Lycee.SPR', 'preferences')\n"
                     "    z.writestr('Lycee.PAY', 'pays' * 1000)\n"));
  // In recovery mode the dialogs change roles: the open dialog picks the archive and the save
  // dialog names the base to create.
  ouvrir = Chemin("trois.zip");
  enregistrer = Chemin("essai/Copie.SMP");
  fs::create_directory(Chemin("essai"));
  ASSERT_TRUE(ArchiverBaseEnZip(kModeRecuperation, false));
  EXPECT_EQ(proposes.back(), Chemin("trois") + T("EcrZipArchive") + "smp");
  EXPECT_EQ(ChoixArchivageZip().BaseRecuperee, Chemin("essai/Copie.SMP"));
  const auto essai = Arbre(Chemin("essai"));
  EXPECT_EQ(essai.size(), 3u);
  // Each entry takes the chosen root and keeps its own extension, so Lycee.PAY comes out as
  // Copie.PAY.
  EXPECT_EQ(essai.at("Copie.SMP"), "controle");
  EXPECT_EQ(essai.at("Copie.SPR"), "preferences");
  // The 4 letters of 'pays' repeated 1000 times: the entry is deflated, so the size shows that it
  // was inflated in full.
  EXPECT_EQ(essai.at("Copie.PAY").size(), 4000u);
}

TEST_F(Zip, LaBaseCompacteePuisRestaureeSOuvreSousSonNouveauNom) {
  ASSERT_TRUE(ExecuterArchivageZip(Chemin("Lycee.SMP"), Chemin("Lycee(SMP).zip"), kModeArchivage, true));
  // Without the dialogs, the archive and the target are read from the shared choices, and the two
  // path arguments stay empty.
  ChoixArchivageZip().ArchiveARecuperer = Chemin("Lycee(SMP).zip");
  ChoixArchivageZip().CibleRecuperation = Chemin("restaure/Copie.SMP");
  fs::create_directory(Chemin("restaure"));
  ASSERT_TRUE(ExecuterArchivageZip("", "", kModeRecuperation, false));
  EXPECT_EQ(ChoixArchivageZip().BaseRecuperee, Chemin("restaure/Copie.SMP"));
  // Keyed by extension, the files of Lycee and of Copie can be compared directly, contents
  // included.
  const auto origine = ParExtension(LireDossier(dossier.Chemin()), "Lycee");
  EXPECT_EQ(ParExtension(LireDossier(Chemin("restaure")), "Copie"), origine);
  ASSERT_TRUE(LireLaBase(Chemin("restaure/Copie.SMP")));
  EXPECT_TRUE(app.fichier.Charge);
  EXPECT_EQ(app.fichier.NomFichier, "Copie.SMP");
}

TEST_F(Zip, UneBaseExistanteNEstRemplaceeQuApresLeOuiEtGardeSeulementLesFichiersDeLArchive) {
  ASSERT_TRUE(Python("import zipfile\n"
                     "with zipfile.ZipFile('" + Chemin("deux.zip") + "', 'w') as z:\n"
                     "    z.writestr('Lycee.SMP', 'nouveau')\n"
                     "    z.writestr('Lycee.PAY', 'nouveaux pays')\n"));
  EcrireFichier(Chemin("cible/Copie.SMP"), "ancien");
  // The archive has no .CIV, so this file must go, or the restored base would mix old and new
  // data. Autre.CIV, in the same folder, has another root and must stay.
  EcrireFichier(Chemin("cible/Copie.CIV"), "anciennes civilites");
  EcrireFichier(Chemin("cible/Autre.CIV"), "autre base");
  ChoixArchivageZip().ArchiveARecuperer = Chemin("deux.zip");
  ChoixArchivageZip().CibleRecuperation = Chemin("cible/Copie.SMP");
  const auto avant = Arbre(Chemin("cible"));
  reponses = {mrNon};
  EXPECT_FALSE(ExecuterArchivageZip("", "", kModeRecuperation, false));
  EXPECT_EQ(Arbre(Chemin("cible")), avant);
  // An empty BaseRecuperee is how a caller sees that no base was restored.
  EXPECT_TRUE(ChoixArchivageZip().BaseRecuperee.empty());
  reponses = {mrOui};
  EXPECT_TRUE(ExecuterArchivageZip("", "", kModeRecuperation, false));
  EXPECT_EQ(Arbre(Chemin("cible")), (std::map<std::string, std::string>{{"Autre.CIV", "autre base"},
                                                                        {"Copie.PAY", "nouveaux pays"},
                                                                        {"Copie.SMP", "nouveau"}}));
}

TEST_F(Zip, LaBaseOuverteNEstJamaisRemplaceeParUneRestauration) {
  ASSERT_TRUE(Python("import zipfile\n"
                     "with zipfile.ZipFile('" + Chemin("un.zip") + "', 'w') as z:\n"
                     "    z.writestr('X.SMP', 'autre')\n"));
  const auto avant = LireDossier(dossier.Chemin());
  ChoixArchivageZip().ArchiveARecuperer = Chemin("un.zip");
  ChoixArchivageZip().CibleRecuperation = Chemin("Lycee.SMP");
  // A yes is ready on purpose: even with it, the restore onto the open base must be refused.
  reponses = {mrOui};
  EXPECT_FALSE(ExecuterArchivageZip("", "", kModeRecuperation, false));
  EXPECT_EQ(LireDossier(dossier.Chemin()), avant);
}

// Each archive is made by a python3 script (its `chemin` names the file).
struct CasHostile {
  const char* nom;
  const char* script;
};
void PrintTo(const CasHostile& c, std::ostream* os) { *os << c.nom; }

class ArchiveHostile : public Zip, public ::testing::WithParamInterface<CasHostile> {};

// Unpacking used to recreate the paths the archive stored and to overwrite
// without a word: an entry could write anywhere the server may.
TEST_P(ArchiveHostile, EstRefuseeSansRienEcrireNullePart) {
  // The target lies two levels down, so an entry that climbs one folder, as ../a.SPR would from
  // cible, still lands inside the tree compared below.
  fs::create_directories(Chemin("haut/cible"));
  const std::string archive = Chemin("haut/hostile.zip");
  ASSERT_TRUE(Python("import zipfile, struct, zlib\nchemin = '" + archive + "'\n" + GetParam().script));
  // Taken once the archive is made, so that the archive itself belongs to both pictures.
  const auto avant = Arbre(dossier.Chemin());
  ChoixArchivageZip().ArchiveARecuperer = archive;
  ChoixArchivageZip().CibleRecuperation = Chemin("haut/cible/Copie.SMP");
  messages.clear();
  EXPECT_FALSE(ExecuterArchivageZip("", "", kModeRecuperation, false));
  EXPECT_EQ(Arbre(dossier.Chemin()), avant);
  // An absolute path would escape the compared tree, so it has its own check.
  EXPECT_FALSE(fs::exists("/abs.SMP"));
  EXPECT_TRUE(ChoixArchivageZip().BaseRecuperee.empty());
  EXPECT_EQ(messages.size(), 1u) << "the refusal is told";
}

// Several archives begin with a valid Lycee.SMP, so the refusal has to come from a pass over all
// entries before the first write. a.SPR and b.spr clash because names are dropped and extensions
// compared without case: both would become the same file. The link case marks its entry as made on
// Unix, with the link type in the high 16 bits of the attributes. In the zip64 case, sizes of
// 0xFFFFFFFF send the reader to the extra field, which declares 10 GB for 8 stored bytes.
INSTANTIATE_TEST_SUITE_P(
    Cas, ArchiveHostile,
    ::testing::Values(
        CasHostile{"RemonteDUnDossier",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    z.writestr('Lycee.SMP', 'c')\n"
                   "    z.writestr('../a.SPR', 'x')\n"},
        CasHostile{"CheminAbsolu",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    i = zipfile.ZipInfo('Lycee.PAY'); z.writestr(i, 'p')\n"
                   "    i = zipfile.ZipInfo('x'); i.filename = '/abs.SMP'; z.writestr(i, 'x')\n"},
        CasHostile{"Lecteur",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    z.writestr('C:x.SMP', 'x')\n"},
        CasHostile{"SousDossier",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    z.writestr('sub/a.SMP', 'x')\n"},
        CasHostile{"DeuxFoisLaMemeExtension",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    z.writestr('a.SPR', 'x')\n"
                   "    z.writestr('b.spr', 'y')\n"},
        CasHostile{"ExtensionEtrangere",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    z.writestr('Lycee.SMP', 'c')\n"
                   "    z.writestr('Lycee.journal', 'VR-ENREGISTREMENT 1')\n"},
        CasHostile{"LienSymbolique",
                   "with zipfile.ZipFile(chemin, 'w') as z:\n"
                   "    i = zipfile.ZipInfo('Lycee.SMP'); i.create_system = 3\n"
                   "    i.external_attr = (0o120777 << 16); z.writestr(i, '/etc/passwd')\n"},
        CasHostile{"Vide", "zipfile.ZipFile(chemin, 'w').close()\n"},
        // 64 MiB of zeros deflate to some 64 KiB: far past the ratio bound.
        CasHostile{"BombeDeCompression",
                   "with zipfile.ZipFile(chemin, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                   "    z.writestr('Lycee.SMP', 'c')\n"
                   "    z.writestr('Lycee.PAY', bytes(64 << 20))\n"},
        // One stored entry whose central directory declares 10 GB once
        // inflated (its zip64 field), laid out by hand.
        CasHostile{"DixGigaOctetsDeclares",
                   "nom = b'Lycee.SMP'; data = b'controle'; crc = zlib.crc32(data)\n"
                   "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0, crc, len(data), len(data), "
                   "len(nom), 0) + nom + data\n"
                   "extra = struct.pack('<HHQQ', 1, 16, 10 * 10**9, len(data))\n"
                   "central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 0, 0, 0, crc, 0xFFFFFFFF, "
                   "0xFFFFFFFF, len(nom), len(extra), 0, 0, 0, 0, 0) + nom + extra\n"
                   "fin = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local), 0)\n"
                   "open(chemin, 'wb').write(local + central + fin)\n"},
        CasHostile{"PasUneArchive", "open(chemin, 'wb').write(b'PK pas une archive')\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
