#include "planning/base/VieBase.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "OutilsVieBase.h"
#include "planning/base/NomFichierHTML.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Flux.h"
#include "database/TableXi.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Pays.h"

namespace {

using namespace essai_vie;

// The kinds whose module made default records in a new base, with their count.
std::map<std::size_t, std::uint32_t> ArticlesParGenre(TContextePlanning& contexte) {
  std::map<std::size_t, std::uint32_t> articles;
  for (std::size_t genre = 0; genre < kNombreGenresTables; ++genre)
    if (contexte.Modules[genre] && contexte.TablesXi[genre])
      articles[genre] = XiNombreArticles(contexte.TablesXi[genre]);
  return articles;
}

class VieBase : public BaseVie {
 protected:
  // A new base at that name, open.
  void Creer(const std::string& nom) {
    bool cree = false;
    ASSERT_TRUE(OuvrirOuCreerBase(Chemin(nom), cree));
    ASSERT_TRUE(cree);
  }
  void NommerEtablissement(const char* nom) {
    planning->Parametres.NomEtablissement.Affecter(nom);
    application.DebuterSessionDeTravail();
  }
};

TEST_F(VieBase, UneNouvelleBaseRelueAChaqueSectionPresenteSesArticlesParDefaut) {
  Creer("Lycee.SMP");
  EXPECT_TRUE(application.fichier.Charge);
  EXPECT_EQ(application.fichier.NomFichier, "Lycee.SMP");
  const auto faits = ArticlesParGenre(*planning);
  ASSERT_FALSE(faits.empty());
  EXPECT_GT(faits.at(kGenreTableCivilite), 0u) << "the civilities have their defaults";
  ASSERT_TRUE(EnregistrerLaBase());
  application.fichier.Consultation = true;
  FermerBase();
  EXPECT_FALSE(application.fichier.Charge);

  ASSERT_TRUE(LireLaBase(Chemin("Lycee.SMP")));
  EXPECT_EQ(ArticlesParGenre(*planning), faits) << "every section read back with what the new base made";
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(VieBase, DeuxEnregistrementsLaissentLePremierDansAncien) {
  Creer("Lycee.SMP");
  NommerEtablissement("Premier");
  ASSERT_TRUE(EnregistrerLaBase());
  const Octets premier = ParExtension(LireDossier(dossier.Chemin()), "Lycee");
  NommerEtablissement("Second");
  ASSERT_TRUE(ModuleCivilite()->CreerCivilite("Dr"));
  ASSERT_TRUE(EnregistrerLaBase());
  const Octets tous = LireDossier(dossier.Chemin());
  EXPECT_EQ(ParExtension(tous, "Lycee_ancien"), premier);
  EXPECT_NE(ParExtension(tous, "Lycee"), premier);
  EXPECT_FALSE(application.BaseModifiee());
}

TEST_F(VieBase, EnregistrerSousUneBaseExistanteLaRemplaceEtGardeLAncienne) {
  Creer("Autre.SMP");
  NommerEtablissement("Autre");
  ASSERT_TRUE(EnregistrerLaBase());
  application.fichier.Consultation = true;
  FermerBase();
  application.fichier.Consultation = false;
  const Octets autre = ParExtension(LireDossier(dossier.Chemin()), "Autre");

  Creer("Lycee.SMP");
  NommerEtablissement("Lycee");
  choix = Chemin("Autre");
  reponses = {mrOui};  // replace the existing base
  EnregistrerLaBaseSous();
  EXPECT_EQ(base->Nom(), Chemin("Autre.SMP"));
  EXPECT_EQ(application.fichier.NomFichier, "Autre.SMP");
  const Octets tous = LireDossier(dossier.Chemin());
  EXPECT_EQ(ParExtension(tous, "Autre_ancien"), autre) << "the base that was there stays whole";
  EXPECT_EQ(ParExtension(tous, "Autre").size(), ParExtension(tous, "Lycee").size());

  application.fichier.Consultation = true;
  FermerBase();
  ASSERT_TRUE(LireLaBase(Chemin("Autre.SMP")));
  EXPECT_EQ(planning->Parametres.NomEtablissement.Chaine(), "Lycee");
}

// A copy onto the open base's own name or its "_ancien" copy (or onto the
// base whose "_ancien" copy is open) would leave no whole base behind.
struct CasCopie {
  const char* ouverte;
  const char* cible;
};
class CopieSurElleMeme : public VieBase, public ::testing::WithParamInterface<CasCopie> {};

TEST_P(CopieSurElleMeme, EstRefuseeAvantQueLeMoindreFichierNeChange) {
  Creer(GetParam().ouverte);
  ASSERT_TRUE(EnregistrerLaBase());
  ASSERT_TRUE(EnregistrerLaBase());
  const Octets avant = LireDossier(dossier.Chemin());
  messages.clear();
  choix = Chemin(GetParam().cible);
  CopierLaBase();
  EXPECT_EQ(LireDossier(dossier.Chemin()), avant);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(EnregistrerCopieBase(Chemin(GetParam().cible), false, "", ""));
  EXPECT_EQ(LireDossier(dossier.Chemin()), avant);
}
INSTANTIATE_TEST_SUITE_P(Cibles, CopieSurElleMeme,
                         ::testing::Values(CasCopie{"Lycee.SMP", "Lycee_ancien.SMP"},
                                           CasCopie{"Lycee_ancien.SMP", "Lycee.SMP"}));

TEST_F(VieBase, UneCopieEcritToutesLesSectionsEtLaBaseResteOuverteEtVerrouillee) {
  Creer("Lycee.SMP");
  NommerEtablissement("Lycee");
  ASSERT_TRUE(EnregistrerLaBase());
  NommerEtablissement("Modifiee");
  ASSERT_TRUE(EnregistrerCopieBase(Chemin("Copie.SMP"), false, "", ""));
  const Octets tous = LireDossier(dossier.Chemin());
  EXPECT_EQ(ParExtension(tous, "Copie").size(), ParExtension(tous, "Lycee").size());
  EXPECT_TRUE(ParExtension(tous, "Copie_ancien").empty()) << "a copy to a new name leaves no _ancien files there";
  EXPECT_EQ(base->Nom(), Chemin("Lycee.SMP"));
  EXPECT_TRUE(base->Controle().EstVerrouillee());
  EXPECT_TRUE(application.BaseModifiee()) << "a copy is not a save of the base";
}

// The lock a server takes, tried by a second opening: it fails while this
// process (or another) holds the file.
bool Verrouille(const std::string& chemin) {
  try {
    TFileStream essai(chemin, std::uint16_t(fmOpenRead | fmShareExclusive));
  } catch (const Exception&) {
    return true;
  }
  return false;
}

TEST_F(VieBase, LaBaseResteVerrouilleePendantQuElleEstCopiee) {
  Creer("Lycee.SMP");
  ASSERT_TRUE(EnregistrerLaBase());
  std::vector<bool> pendant;
  HookPatienterPendant = [&](const String&, const std::function<void()>& routine) {
    pendant.push_back(Verrouille(Chemin("Lycee.SMP")));
    routine();
  };
  const bool copiee = EnregistrerCopieBase(Chemin("Copie.SMP"), false, "", "");
  HookPatienterPendant = nullptr;
  ASSERT_TRUE(copiee);
  EXPECT_EQ(pendant, std::vector<bool>{true}) << "no other process may take the base during its copy";
  EXPECT_TRUE(Verrouille(Chemin("Lycee.SMP")));
  EXPECT_FALSE(Verrouille(Chemin("Copie.SMP"))) << "the copy is not held after it is written";
}

// Every file save fails at its rename: a disk that refuses the new names.
class AccesSansRenommage : public fichiers::TAccesFichiersPosix {
 public:
  bool Renommer(const String&, const String&, bool) override {
    errno = EIO;
    return false;
  }
};

// A save, and a copy over an earlier copy, that cannot write: nothing on
// disk changes (no file removed first), the base stays open, locked and
// changed, and the user is told once.
class EcritureImpossible : public VieBase, public ::testing::WithParamInterface<bool> {};

TEST_P(EcritureImpossible, LaisseLesFichiersPrecedentsEntiers) {
  const bool copie = GetParam();
  Creer("Lycee.SMP");
  ASSERT_TRUE(EnregistrerLaBase());
  ASSERT_TRUE(EnregistrerCopieBase(Chemin("Copie.SMP"), false, "", ""));
  NommerEtablissement("Change");
  const Octets avant = LireDossier(dossier.Chemin());
  messages.clear();
  AccesSansRenommage acces;
  fichiers::DefinirAccesFichiers(&acces);
  const bool ecrit = copie ? EnregistrerCopieBase(Chemin("Copie.SMP"), false, "", "") : EnregistrerLaBase();
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_FALSE(ecrit);
  EXPECT_EQ(LireDossier(dossier.Chemin()), avant);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(base->Nom(), Chemin("Lycee.SMP"));
  EXPECT_TRUE(Verrouille(Chemin("Lycee.SMP")));
  EXPECT_TRUE(application.BaseModifiee());
}
INSTANTIATE_TEST_SUITE_P(SauvegardeOuCopie, EcritureImpossible, ::testing::Bool());

// A file system on which no file can be made.
class AccesSansCreation : public fichiers::TAccesFichiersPosix {
 public:
  int Creer(const String&, std::uint32_t) override {
    errno = ENOSPC;
    return -1;
  }
};

// Saved under a new name, the base's web pages' file is named after that
// name, on disk as in memory; a save under a new name that cannot write
// leaves the open base's name in place.
TEST_F(VieBase, EnregistrerSousRenommeLeFichierHTMLSaufSiLEnregistrementEchoue) {
  Creer("Lycee.SMP");
  ASSERT_EQ(planning->Parametres.FichierRacineHTML, NomFichierHTMLDeBase(Chemin("Lycee.SMP")));
  AccesSansCreation acces;
  fichiers::DefinirAccesFichiers(&acces);
  choix = Chemin("Echec");
  EnregistrerLaBaseSous();
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_EQ(base->Nom(), Chemin("Lycee.SMP"));
  EXPECT_EQ(planning->Parametres.FichierRacineHTML, NomFichierHTMLDeBase(Chemin("Lycee.SMP")));

  choix = Chemin("Neuve");
  EnregistrerLaBaseSous();
  ASSERT_EQ(base->Nom(), Chemin("Neuve.SMP"));
  EXPECT_EQ(planning->Parametres.FichierRacineHTML, NomFichierHTMLDeBase(Chemin("Neuve.SMP")));
  application.fichier.Consultation = true;
  FermerBase();
  planning->Parametres.FichierRacineHTML.clear();
  ASSERT_TRUE(LireLaBase(Chemin("Neuve.SMP")));
  EXPECT_EQ(planning->Parametres.FichierRacineHTML, NomFichierHTMLDeBase(Chemin("Neuve.SMP")));
}

// A save under a new name whose files cannot take their names: the open base
// keeps its name, its tables and its changes, and can still be saved where it
// is.
TEST_F(VieBase, EnregistrerSousQuiNePeutRenommerGardeLaBaseOuverteEtEntiere) {
  Creer("Lycee.SMP");
  ASSERT_TRUE(EnregistrerLaBase());
  NommerEtablissement("Change");
  AccesSansRenommage acces;
  fichiers::DefinirAccesFichiers(&acces);
  choix = Chemin("Echec");
  EnregistrerLaBaseSous();
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_EQ(base->Nom(), Chemin("Lycee.SMP"));
  EXPECT_TRUE(application.BaseModifiee());
  EXPECT_TRUE(Verrouille(Chemin("Lycee.SMP")));
  EXPECT_FALSE(std::filesystem::exists(Cp1252VersUtf8(Chemin("Echec.SMP"))));
  ASSERT_TRUE(EnregistrerLaBase());
  application.fichier.Consultation = true;
  FermerBase();
  ASSERT_TRUE(LireLaBase(Chemin("Lycee.SMP")));
}

// A child process holds one file of a pair (X.SMP, X_ancien.SMP) with the
// lock a server takes; the other cannot be opened.
struct CasTenu {
  const char* tenu;
  const char* ouvert;
  const char* cleMessage;
};
class BaseTenueAilleurs : public VieBase, public ::testing::WithParamInterface<CasTenu> {};

TEST_P(BaseTenueAilleurs, RefuseDOuvrirSonAutreMoitie) {
  Creer("X.SMP");
  ASSERT_TRUE(EnregistrerLaBase());
  ASSERT_TRUE(EnregistrerLaBase());  // X_ancien.SMP exists
  application.fichier.Consultation = true;
  FermerBase();
  application.fichier.Consultation = false;

  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const std::string tenu = Chemin(GetParam().tenu);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    const int fd = ::open(tenu.c_str(), O_RDWR);
    const char pret = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'o' : 'n';
    (void)!::write(tube[1], &pret, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(tube[1]);
  char pret = 0;
  ASSERT_EQ(::read(tube[0], &pret, 1), 1);
  ::close(tube[0]);
  EXPECT_EQ(pret, 'o');

  messages.clear();
  EXPECT_FALSE(LireLaBase(Chemin(GetParam().ouvert)));
  ::kill(enfant, SIGKILL);
  ::waitpid(enfant, nullptr, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], TexteCle("SupFichiImpossibleDOuvrirLaBase") + " " + Chemin(GetParam().ouvert) + " ! " +
                             TexteCle(GetParam().cleMessage));
  EXPECT_FALSE(application.fichier.Charge);
  // Once the other process is gone the base opens.
  EXPECT_TRUE(LireLaBase(Chemin(GetParam().ouvert)));
}
INSTANTIATE_TEST_SUITE_P(Paires, BaseTenueAilleurs,
                         ::testing::Values(CasTenu{"X.SMP", "X_ancien.SMP", "SupFichiFichierOriginalUtilise"},
                                           CasTenu{"X_ancien.SMP", "X.SMP", "SupFichiFichierAncienUtilise"}));

TEST_F(VieBase, UneLectureQuiEchoueLaisseSansTablesNiVerrouEtRepondFaux) {
  Creer("Lycee.SMP");
  ASSERT_TRUE(EnregistrerLaBase());
  application.fichier.Consultation = true;
  FermerBase();
  // A section that no reader knows: its reading fails.
  std::filesystem::path fichier;
  for (const auto& e : std::filesystem::directory_iterator(dossier.Chemin()))
    if (e.path().filename().string().rfind("Lycee.", 0) == 0 && e.path().extension() != ".SMP" &&
        std::filesystem::file_size(e.path()) > 8)
      fichier = e.path();
  ASSERT_FALSE(fichier.empty());
  std::ofstream(fichier, std::ios::binary | std::ios::trunc) << "ZZZZZZZZZZZZZZZZ";
  EXPECT_FALSE(LireLaBase(Chemin("Lycee.SMP")));
  EXPECT_FALSE(application.fichier.Charge);
  EXPECT_FALSE(base->Controle().EstVerrouillee());
}

// The save is killed (SIGKILL, from outside) while it stands at a chosen
// step of its file writes; the last good base must still be whole.
class AccesQuiSArrete : public fichiers::TAccesFichiersPosix {
 public:
  AccesQuiSArrete(int renommages, int signal) : restant_(renommages), signal_(signal) {}
  bool Renommer(const String& source, const String& cible, bool remplacer) override {
    if (restant_-- == 0) {
      const char c = 'k';
      (void)!::write(signal_, &c, 1);
      ::pause();
    }
    return TAccesFichiersPosix::Renommer(source, cible, remplacer);
  }

 private:
  int restant_;
  int signal_;
};

class SauvegardeInterrompue : public VieBase, public ::testing::WithParamInterface<int> {};

TEST_P(SauvegardeInterrompue, LaBaseDAvantLEnregistrementSeRelitEntiere) {
  Creer("Lycee.SMP");
  NommerEtablissement("Avant");
  ASSERT_TRUE(EnregistrerLaBase());
  const std::uint32_t civilitesAvant = Articles(kGenreTableCivilite);
  const Octets avant = ParExtension(LireDossier(dossier.Chemin()), "Lycee");
  NommerEtablissement("Apres");
  ASSERT_TRUE(ModuleCivilite()->CreerCivilite("Dr"));

  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    ::close(tube[0]);
    AccesQuiSArrete acces(GetParam(), tube[1]);
    fichiers::DefinirAccesFichiers(&acces);
    EnregistrerLaBase();
    const char fini = 'f';
    (void)!::write(tube[1], &fini, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(tube[1]);
  char etape = 0;
  ASSERT_EQ(::read(tube[0], &etape, 1), 1);
  ::kill(enfant, SIGKILL);
  ::waitpid(enfant, nullptr, 0);
  ::close(tube[0]);
  ASSERT_EQ(etape, 'k') << "the save ended before the chosen step";

  // Nothing half-written: each file of the base is whole, old or new, and
  // no temporary file is taken for one of the base's (the journal of a save
  // made is none: the next open carries it out).
  const Octets tous = LireDossier(dossier.Chemin());
  for (const auto& [extension, octets] : ParExtension(tous, "Lycee"))
    EXPECT_TRUE(avant.contains(extension) || extension == ".journal") << extension;
  // The base as it was before this save is whole: in the "_ancien" files
  // once they were made, else still in the base's own.
  const Octets copie = ParExtension(tous, "Lycee_ancien");
  const std::string relire = copie == avant ? "Lycee_ancien.SMP" : "Lycee.SMP";
  EXPECT_TRUE(copie == avant || ParExtension(tous, "Lycee") == avant);
  application.fichier.Consultation = true;
  FermerBase();
  application.fichier.Consultation = false;
  ASSERT_TRUE(LireLaBase(Chemin(relire)));
  EXPECT_EQ(planning->Parametres.NomEtablissement.Chaine(), "Avant");
  EXPECT_EQ(Articles(kGenreTableCivilite), civilitesAvant);
}
// The base has 15 files: stopped in the copy to "_ancien" (at its first
// file and in its middle), at the control file's parameters, at the base's
// first file and near its last.
INSTANTIATE_TEST_SUITE_P(Etapes, SauvegardeInterrompue, ::testing::Values(0, 7, 15, 16, 28));

// The records in use in the order of index n as its segments' routines
// compare them, equal keys in number order.
std::vector<std::uint32_t> OrdreDesRoutines(TypeTableXi t, std::int32_t n) {
  const TypeIndexXi& index = XiEntete(t)->Index[std::size_t(n)];
  std::vector<std::uint32_t> numeros;
  for (std::uint32_t k = 1; numeros.size() < XiNombreArticles(t); ++k)
    if (XiArticleExiste(t, k)) numeros.push_back(k);
  std::stable_sort(numeros.begin(), numeros.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (const TypeSegmentXi& s : index.Segments)
      if (s.Routine)
        if (const std::int32_t c =
                s.Routine(XiArticleEnPlace(t, a) + s.Decalage, XiArticleEnPlace(t, b) + s.Decalage, s.Valeur))
          return c < 0;
    return false;
  });
  return numeros;
}

// Right after a base is read through the installed modules, whichever orders
// the read built and whichever wait: every order of every table walks its
// records as its key's comparisons order them, and a unique key whose order
// the read left waiting still refuses a name taken, up to case. The names'
// collation and bytes disagree (case, accents), so that an order on bytes
// would show.
TEST_F(VieBase, ApresLaLectureChaqueOrdreDeChaqueTableSuitSaCle) {
  Creer("Lycee.SMP");
  const char* const debuts[] = {"ab", "AC", "\xE9t", "ez", "Eu", "b", "\xC9\x61"};
  auto nom = [&](int i) {
    return std::string(debuts[i % 7]) + " " + std::to_string(97 - i % 97) + "-" + std::to_string(i);
  };
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(ModulePays()->CreerPays(nom(i), nom(i * 7), i % 3 ? "P" : "q")) << i;
    ASSERT_TRUE(ModuleLieu()->CreerLieu(nom(i + 1000))) << i;
    ASSERT_TRUE(ModuleModaliteAdmission()->CreerModaliteAdmission(nom(i + 2000))) << i;
  }
  ASSERT_TRUE(EnregistrerLaBase());
  application.fichier.Consultation = true;
  FermerBase();
  ASSERT_TRUE(LireLaBase(Chemin("Lycee.SMP")));
  std::int32_t ordres = 0;
  for (std::size_t genre = 0; genre < kNombreGenresTables; ++genre) {
    TypeTableXi t = planning->Modules[genre] ? planning->TablesXi[genre] : nullptr;
    if (!t) continue;
    for (std::int32_t n = 1; n < XiEntete(t)->NombreIndex; ++n, ++ordres) {
      const std::vector<std::uint32_t> attendu = OrdreDesRoutines(t, n);
      std::vector<std::uint32_t> marche;
      for (bool present = XiAccederAuPremier(t, n); present; present = XiAccederAuSuivant(t, n))
        marche.push_back(XiNumeroCourant(t));
      EXPECT_EQ(marche, attendu) << "kind " << genre << ", key " << n;
    }
  }
  EXPECT_GT(ordres, 20);
  ASSERT_EQ(Articles(kGenreTablePays), 300u);
  // A fresh read, its unique orders not yet used.
  application.fichier.Consultation = true;
  FermerBase();
  ASSERT_TRUE(LireLaBase(Chemin("Lycee.SMP")));
  ASSERT_TRUE(XiOrdreEnAttente(planning->TablesXi[kGenreTablePays], 3)) << "the names' order waits";
  EXPECT_FALSE(ModulePays()->CreerPays("AB 97-0", "Nouvelle", "P")) << "a name taken, up to case";
  EXPECT_FALSE(ModuleLieu()->CreerLieu("\xC9" "A 67-1000")) << "a name taken, up to case";
  EXPECT_TRUE(ModuleModaliteAdmission()->CreerModaliteAdmission("ab 97-1")) << "a name free";
  EXPECT_EQ(Articles(kGenreTablePays), 300u);
}

}  // namespace
