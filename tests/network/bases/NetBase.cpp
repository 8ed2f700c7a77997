// A network base as a whole: its writing ends the work session only when
// every file was written and answers the first error, it refuses to write a
// base another program holds, its reading records an interrupted reading,
// its version rebuilds its tables, its states and its session.
#include "network/bases/NetBase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "DonneesEssai.h"
#include "OutilsBases.h"
#include "database/CompresseurAbZipper.h"
#include "database/TraiterArticle.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "platform/files/EnregistrementGroupe.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"
#include "support/Unzip.h"

namespace {

using outils::TextesDe;

const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

// A session that may begin.
class TSessionOuverte : public TNetSessionDeTravail {
  VR_CLASSE_DECLARER(TSessionOuverte, TNetSessionDeTravail)
  using TNetSessionDeTravail::TNetSessionDeTravail;
  bool PeutDebuter() override { return true; }
};

// Handed to the TNetBase constructor as a function pointer, so the base makes its own session and
// passes itself to it.
TNetSessionDeTravail* SessionOuverte(TNetBase* base) { return new TSessionOuverte(base); }

// The whole base in its control file, ".ZYT", with table files beside it.
TNetControleBase* ControleZyt(TNetBase* base, const TClasseFormatter& classe) {
  return new TNetControleBase(base, ".ZYT", classe);
}

class TBaseEssai : public TNetBase {
  VR_CLASSE_DECLARER(TBaseEssai, TNetBase)
  TBaseEssai() : TNetBase(TypeVersion::De("Base", 6, 0, 7, 2), Binaire(), &ControleZyt, &SessionOuverte) {}
  int Declarations = 0;
  // Each stored in the file of its name's extension, for every version.
  std::vector<TCustomNetDonnee*> Donnees;

 protected:
  // Reached through ChangerVersion, so Declarations counts how often the base rebuilt its files.
  // The same data objects are declared again each time, because the test owns them and the base
  // only refers to them.
  void DeclarerTables(const TypeVersion&) override {
    ++Declarations;
    for (TCustomNetDonnee* donnee : Donnees) FichierPourDonnee(donnee->Nom, nullptr, donnee);
  }
};

class TTableEssai : public TCustomNetTable {
  VR_CLASSE_DECLARER(TTableEssai, TCustomNetTable)
  explicit TTableEssai(const String& nom) : TCustomNetTable(nullptr, nom, 4) {}
};

// TDonneeOctets writes its bytes with nothing around them, so a saved table file must equal this
// array exactly.
const std::vector<std::uint8_t> kTable = Octets({"FF FF FF FF", "01 02 03 04"});

class BaseReseauEntiere : public ::testing::Test {
 protected:
  // The order matters. The name comes first so that files are made under the temporary folder,
  // Donnees is filled before ChangerVersion because that call runs DeclarerTables, and the journal
  // subscribes last, so it holds only what the test itself causes.
  BaseReseauEntiere() {
    ReinitialiserGlobalesBase();
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.ZYT", false));
    base.Donnees = {&pays, &classes};
    base.ChangerVersion(base.VersionProgramme());
    base.Abonner(&journal, {EvenementSessionDeTravail});
  }
  ~BaseReseauEntiere() override {
    // The journal is declared after the base and so is destroyed before it; it has to be
    // unsubscribed while both are alive.
    base.Desabonner(&journal);
    ReinitialiserGlobalesBase();
  }
  std::string Chemin(const char* extension) const { return dossier.Chemin() + "/Base" + extension; }

  // Members are destroyed in reverse order: the data go while the base still exists, which relies
  // on a freed datum leaving its base, and the folder goes last, once no object of the test uses
  // its files.
  TDossierTemporaire dossier;
  TBaseEssai base;
  TDonneeOctets pays{".PAY", kTable};
  TDonneeOctets classes{".CLA", kTable};
  outils::TJournal journal;
};

TEST_F(BaseReseauEntiere, EcritureReussieTermineLaSessionEtLacheLeVerrou) {
  // The session is begun by hand but never ended here: the successful Ecrire has to end it, which
  // gives the second of the two events in the journal.
  base.Session().Debuter();
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  EXPECT_FALSE(base.Session().EstActive());
  EXPECT_EQ(outils::LireDisque(Chemin(".PAY")), kTable);
  EXPECT_EQ(outils::LireDisque(Chemin(".CLA")), kTable);
  EXPECT_EQ(outils::LireDisque(Chemin(".ZYT")).size(), 276u);
  EXPECT_EQ(base.Controle().NombreVerrous(), 0);
  EXPECT_EQ(journal.Ids.size(), 2u) << "the beginning and the end";
}

TEST_F(BaseReseauEntiere, FichierEnEchecGardeLaSessionRapporteLaPremiereErreurEtArreteLEcriture) {
  base.Session().Debuter();
  // Both data are told to fail. .PAY is declared first, so its text must be there, and the absence
  // of the .CLA text shows that writing stopped at the first error rather than gathering both.
  pays.ErreurEcriture = "pays refusés"_cp;
  classes.ErreurEcriture = "classes refusées"_cp;
  const auto textes = TextesDe(base.Ecrire(nullptr));
  ASSERT_FALSE(textes.empty());
  EXPECT_NE(std::find(textes.begin(), textes.end(), "pays refusés"_cp), textes.end());
  EXPECT_EQ(std::find(textes.begin(), textes.end(), "classes refusées"_cp), textes.end());
  EXPECT_TRUE(base.Session().EstActive()) << "the base still holds unsaved changes";
  EXPECT_FALSE(std::filesystem::exists(Chemin(".CLA"))) << "nothing is written after the first failure";
  EXPECT_EQ(base.Controle().NombreVerrous(), 0);
}

TEST_F(BaseReseauEntiere, BaseTenueParUnAutreNEstPasEcrite) {
  // A second control object on the same path plays the other program. It belongs to no base, so
  // the refusal can come only from the lock it holds on the file.
  TNetControleBase autre(nullptr, ".ZYT", Binaire());
  autre.DefinirNomFichier(Chemin(".ZYT"), false);
  ASSERT_EQ(autre.Verrouiller(false, 1, 0), nullptr);
  // Checked apart from the answer of Verrouiller: if the lock were not really held, the refusal
  // expected below would prove nothing.
  ASSERT_TRUE(autre.EstVerrouillee());
  const auto textes = TextesDe(base.Ecrire(nullptr));
  ASSERT_FALSE(textes.empty());
  EXPECT_NE(textes[0].find("utilisée par un autre programme"_cp), String::npos) << textes[0];
  EXPECT_FALSE(std::filesystem::exists(Chemin(".PAY")));
  autre.Deverrouiller(true);
}

// A save of the base is one: a file that cannot be written leaves every
// file as the last save made it, those before it included.
TEST_F(BaseReseauEntiere, UnFichierEnEchecLaisseToutLeJeuDeLaSauvegardePrecedente) {
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  // The control file is kept as bytes, because its content must be unchanged after the failed
  // save, not merely present.
  const auto controle = outils::LireDisque(Chemin(".ZYT"));
  pays.Octets = Octets({"FF FF FF FF", "09 09 09 09"});
  // The second table fails, so .PAY, with its new 09 bytes, has already been handled when the
  // error comes. The old kTable bytes on disk then show that files are replaced only once the
  // whole set has been written.
  classes.ErreurEcriture = "classes refusées"_cp;
  EXPECT_NE(base.Ecrire(nullptr), nullptr);
  EXPECT_EQ(outils::LireDisque(Chemin(".PAY")), kTable) << "written before the failure, yet not saved";
  EXPECT_EQ(outils::LireDisque(Chemin(".ZYT")), controle);
  // Rien shows that the failed save left no journal to carry out. A journal here would let the
  // next opening publish a save that was reported as failed.
  EXPECT_EQ(fichiers::TerminerEnregistrementInterrompu(dossier.Chemin() + "/Base"), fichiers::TReprise::Rien);
  // The three entries are .ZYT, .PAY and .CLA; a temporary copy or a journal left behind would
  // raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.Chemin()), {}), 3) << "nothing left beside";
}

// A base written where it has no control file appears whole or not at all:
// no lock makes an empty control file first.
TEST_F(BaseReseauEntiere, UneNouvelleBaseQuiNePeutEtreEcriteNeLaisseAucunFichier) {
  {
    // The block keeps the failing access alive for this one write, so the checks below look at the
    // folder after it is gone.
    TAccesFichiersDefaillant acces(fichiers::TEtape::Renommage);
    EXPECT_NE(base.Ecrire(nullptr), nullptr);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.Chemin()), {}), 0);
  EXPECT_EQ(base.Controle().NombreVerrous(), 0);
}

// The files' renames refused once the journal was made, as a process
// killed then would leave them: the first lock of the base carries the save
// out before it reads anything.
class AccesSansPublication : public fichiers::TAccesFichiersPosix {
 public:
  bool Renommer(const String& source, const String& cible, bool remplacer) override {
    // Only a target whose name contains ".journal" is really renamed. The journal is therefore in
    // place while each base file keeps its old content, which is the state an interrupted process
    // would leave.
    if (cible.find(".journal") == String::npos) {
      // errno is set by hand, because no system call fails here and a caller that reads it would
      // find an unrelated value.
      errno = EIO;
      return false;
    }
    return TAccesFichiersPosix::Renommer(source, cible, remplacer);
  }
};

TEST_F(BaseReseauEntiere, LePremierVerrouTermineLaSauvegardeQuUnProcessusAInterrompue) {
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  pays.Octets = Octets({"FF FF FF FF", "09 09 09 09"});
  {
    AccesSansPublication acces;
    fichiers::DefinirAccesFichiers(&acces);
    EXPECT_NE(base.Ecrire(nullptr), nullptr);
    // The installed pointer refers to a local object, so it is cleared before the block ends; left
    // in place, the next file operation would go through a destroyed object.
    fichiers::DefinirAccesFichiers(nullptr);
  }
  EXPECT_EQ(outils::LireDisque(Chemin(".PAY")), kTable);
  EXPECT_TRUE(std::filesystem::exists(Chemin(".journal")));
  // Nothing but this lock happens between the two looks at .PAY: before it the file holds kTable
  // and the journal exists, after it the file holds the 09 bytes and the journal is gone.
  ASSERT_EQ(base.Controle().Verrouiller(false, 1, 0), nullptr);
  EXPECT_TRUE(base.Controle().EstVerrouillee());
  EXPECT_EQ(outils::LireDisque(Chemin(".PAY")), pays.Octets);
  EXPECT_FALSE(std::filesystem::exists(Chemin(".journal")));
  base.Controle().Deverrouiller(true);
}

struct TCasLecture {
  const char* nom;
  bool ancienneVersion;  // state 4
  bool erreur;
};

void PrintTo(const TCasLecture& cas, std::ostream* os) { *os << cas.nom; }

class LectureBase : public BaseReseauEntiere, public ::testing::WithParamInterface<TCasLecture> {};

// .PAY is removed and comes before .CLA. In the ordinary case the error stops the reading, so
// classes stays unread; with the old-version state the missing file is passed over and classes is
// read.
TEST_P(LectureBase, FichierManquantInterrompLaLectureSaufVersionAncienne) {
  const TCasLecture& cas = GetParam();
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  std::filesystem::remove(Chemin(".PAY"));
  if (cas.ancienneVersion) base.ActiverEtat(EB_AncienneVersion);
  TErreur* erreur = base.Lire(nullptr);
  EXPECT_EQ(erreur != nullptr, cas.erreur);
  EXPECT_EQ(GlobalesBase().LectureBaseInterrompue, cas.erreur);
  EXPECT_EQ(classes.Lu, !cas.erreur) << "the first error ends the reading";
  // These last two hold in both cases: a failed reading also has to clear the reading state and
  // allow reading again, or the base would stay blocked.
  EXPECT_FALSE(base.EtatActif(EB_Lecture));
  EXPECT_TRUE(base.Controle().GetLectureAutorisee());
}

INSTANTIATE_TEST_SUITE_P(Cas, LectureBase,
                         ::testing::Values(TCasLecture{"Signale", false, true},
                                           TCasLecture{"VersionAncienne", true, false}));

// --- reading the current base under its control file

TNetBase* g_baseCourante = nullptr;

class LectureSousControle : public BaseReseauEntiere {
 protected:
  LectureSousControle() {
    g_baseCourante = &base;
    // The lambda captures nothing and looks at g_baseCourante when it is called, so the destructor
    // can withdraw the base by setting the pointer to null. Numbers other than 0 find no base.
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_baseCourante : nullptr; };
    // Stands in for the message dialog: it records text and title and answers 1 at once, so no
    // test waits for a user and an unexpected message shows up in Messages.
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t, TObject*,
                                 bool) {
      Messages.push_back(texte);
      Titres.push_back(titre);
      return 1;
    };
    // The hook has to call the routine itself, since the work to be done during the wait is passed
    // in it; a hook that only noted the text would leave that work undone.
    HookPatienterPendant = [this](const String& texte, const std::function<void()>& routine) {
      Attentes.push_back(texte);
      routine();
    };
    // A full save is made first so that each file exists on disk. Both Lu flags are then set to
    // false, so a true one comes from the reading under test.
    EXPECT_EQ(base.Ecrire(nullptr), nullptr);
    pays.Lu = classes.Lu = false;
  }
  ~LectureSousControle() override {
    // Both hooks capture this fixture, so they are put back before it dies; a later message or
    // wait would otherwise call into a destroyed object.
    HookAfficherMessage = messagePrecedent_;
    HookPatienterPendant = attentePrecedente_;
    g_baseCourante = nullptr;
  }
  bool Confirmer(const String& titre = String()) {
    // The procedure passed only counts its calls, which lets a test tell whether the declaration
    // step ran. An empty title leaves the waiting text to be chosen by the function.
    return ConfirmerConversionBase([this] { ++Declarations; }, titre);
  }

  std::vector<String> Messages, Titres, Attentes;
  int Declarations = 0;

 private:
  // These initializers run before the constructor's body although they stand last in the class, so
  // they hold the hooks that were there before the fixture replaced them.
  THookAfficherMessage messagePrecedent_ = HookAfficherMessage;
  THookPatienterPendant attentePrecedente_ = HookPatienterPendant;
};

TEST_F(LectureSousControle, LectureReussieSousAttenteEtParametresPlusLusAuVerrou) {
  EXPECT_TRUE(Confirmer());
  EXPECT_EQ(Declarations, 1);
  EXPECT_TRUE(pays.Lu && classes.Lu);
  // The wait takes its text from the dictionary followed by the base's name without folder or
  // extension: the file is Base.ZYT and the text ends in " Base".
  EXPECT_EQ(Attentes, std::vector<String>{Traduire("netconneLec", 0) + " Base"});
  EXPECT_FALSE(base.Controle().GetLireParametresAuVerrouillage());
  EXPECT_TRUE(GlobalesBase().ChargementBaseEnCours);
  EXPECT_TRUE(Messages.empty());

  IControleBase* vu = nullptr;
  // The confirmation leaves ChargementBaseEnCours set. AvecControleBase hands over the control
  // file of base 0, and the flag is down once it returns, so the loading phase spans the two
  // calls.
  AvecControleBase([&vu](IControleBase& controle) { vu = &controle; });
  EXPECT_EQ(vu, static_cast<IControleBase*>(&base.Controle()));
  EXPECT_FALSE(GlobalesBase().ChargementBaseEnCours);
}

TEST_F(LectureSousControle, ConversionAnnonceeEtTitreDonneGarde) {
  base.ActiverEtat(EB_AncienneVersion);
  EXPECT_TRUE(Confirmer());
  // The first success clears this flag, as the preceding test shows. It is set again so that the
  // second call has something to read and therefore waits a second time, now under the title
  // given.
  base.Controle().SetLireParametresAuVerrouillage(true);
  EXPECT_TRUE(Confirmer("Ouverture"));
  EXPECT_EQ(Attentes, (std::vector<String>{Traduire("netconneConv", 0) + " Base", "Ouverture"}));
}

TEST_F(LectureSousControle, LectureEchoueeRepondFauxEtParametresRelusAuProchainVerrou) {
  std::filesystem::remove(Chemin(".PAY"));
  EXPECT_FALSE(Confirmer());
  EXPECT_TRUE(GlobalesBase().LectureBaseInterrompue);
  // The flag remains set after a failure, unlike after a success, so the next lock reads the
  // parameters again instead of relying on a reading that did not finish.
  EXPECT_TRUE(base.Controle().GetLireParametresAuVerrouillage());
  EXPECT_TRUE(Messages.empty());
}

TEST_F(LectureSousControle, SansProcedureRienNEstLu) {
  // With no procedure the answer is true although nothing was read, so true alone does not mean
  // that the base is loaded; the flag left set is what tells the two apart.
  EXPECT_TRUE(ConfirmerConversionBase(nullptr, String()));
  EXPECT_FALSE(pays.Lu);
  EXPECT_TRUE(Attentes.empty());
  EXPECT_TRUE(base.Controle().GetLireParametresAuVerrouillage());
}

struct CasMotif {
  std::uint8_t motif;
  const char* cle;  // none: no message
};

class MotifInterruption : public LectureSousControle, public ::testing::WithParamInterface<CasMotif> {};

// A reading that failed before is not tried again; the reason recorded
// chooses the message, and 6 means the reader showed its own.
TEST_P(MotifInterruption, MessageDuMotifSansRelire) {
  // The failure is recorded by hand, and the files on disk are intact. A new attempt would
  // therefore succeed, so the false answer and the unread data show that none was made.
  GlobalesBase().LectureBaseInterrompue = true;
  GlobalesBase().MotifInterruptionLecture = GetParam().motif;
  EXPECT_FALSE(Confirmer());
  EXPECT_EQ(Declarations, 0);
  EXPECT_FALSE(pays.Lu);
  EXPECT_TRUE(GlobalesBase().LectureBaseInterrompue);
  if (!GetParam().cle) {
    EXPECT_TRUE(Messages.empty());
    return;
  }
  EXPECT_EQ(Messages, std::vector<String>{Traduire(GetParam().cle, 0)});
  EXPECT_EQ(Titres, std::vector<String>{String()});
}

// Reasons 1 to 3 each have their own text, while 0 and 5 share one: a value without a text of its
// own falls back to the general message. Only 6 stays silent.
INSTANTIATE_TEST_SUITE_P(Cas, MotifInterruption,
                         ::testing::Values(CasMotif{1, "netconneCe"}, CasMotif{2, "netconneCet"},
                                           CasMotif{3, "netconneCett"}, CasMotif{0, "netconneVo"},
                                           CasMotif{5, "netconneVo"}, CasMotif{6, nullptr}));

TEST_F(BaseReseauEntiere, FichierDeTableAuFormatDeBaseEntiereRefuseSansToucherAuxFichiers) {
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  // A whole-base header of version 7 where the countries table should be.
  std::vector<std::uint8_t> entete = Octets({"0B 0D 01 00"});
  // The four bytes given are padded with zeros to 276, the same size the save test expects of the
  // .ZYT file, and the version is then put at offset 260.
  entete.resize(276, 0);
  entete[260] = 7;
  outils::EcrireDisque(Chemin(".PAY"), entete);
  const auto textes = TextesDe(base.Lire(nullptr));
  // The second text is read below, so the list must hold at least two; ASSERT stops the test
  // before an access past the end.
  ASSERT_GE(textes.size(), 2u);
  EXPECT_EQ(textes[1], "LireEnteteFichier " + Chemin(".PAY") + " : Erreur chargement");
  EXPECT_EQ(base.NombreFichiers(), 3) << "the files of the base are kept";
  EXPECT_TRUE(VersionEgaleA(base.Version(), {6, 0, 7, 2}));
}

TEST_F(BaseReseauEntiere, VersionDifferenteSurLesTroisPremiersNumerosSeulementReconstruit) {
  // The fixture's own ChangerVersion already caused one declaration, so the counts here start from
  // 1. The three files are the control file, .PAY and .CLA.
  EXPECT_EQ(base.Declarations, 1);
  EXPECT_EQ(base.NombreFichiers(), 3);
  base.ChangerVersion(TypeVersion::De("Base", 6, 0, 7, 9));
  EXPECT_EQ(base.Declarations, 1) << "the fourth number alone changes nothing";
  base.ChangerVersion(TypeVersion::De("Base", 6, 0, 8, 0));
  EXPECT_EQ(base.Declarations, 2);
  EXPECT_EQ(base.NombreFichiers(), 3);
  EXPECT_EQ(base.Tables().size(), 0u) << "the data of the test are no tables";
  EXPECT_EQ(base.DonneeParNom(".PAY"), &pays);
  // The null version drops the tables without declaring new ones: Declarations stays at 2 while
  // the file count falls from 3 to 1.
  base.ChangerVersion(TypeVersion{});
  EXPECT_EQ(base.Declarations, 2);
  EXPECT_EQ(base.NombreFichiers(), 1) << "the null version keeps the control file alone";
  EXPECT_EQ(base.DonneeParNom(".PAY"), nullptr);
}

TEST_F(BaseReseauEntiere, RenommageRefuseParLeFichierDeControleGardeLesNoms) {
  const String avant = base.Controle().NomFichier();
  const std::string cible = dossier.Chemin() + "/Autre.ZYT";
  // The target exists, is empty and is then made read-only, so the control file refuses the new
  // name. The names checked afterwards show that the refusal comes before a table file or the base
  // itself is renamed.
  outils::EcrireDisque(cible, {});
  ::chmod(cible.c_str(), 0444);
  EXPECT_FALSE(base.Renommer(cible, false));
  EXPECT_EQ(base.Controle().NomFichier(), avant);
  EXPECT_EQ(base.Fichier(1)->NomFichier(), Chemin(".PAY"));
  EXPECT_EQ(base.Nom(), avant);
}

TEST(DonneesDeLaBase, TablesNumeroteesDansLOrdreEtTrouveesParNomSansCasse) {
  TNetBase base(TypeVersion::De("Base", 1));
  TTableEssai a(".PAY"), b(".CLA");
  TDonneeOctets c(".PRM", {});
  base.EnregistrerDonnee(&a);
  // A datum that is not a table is registered between the two tables. It takes no number, so b
  // gets 1 and not 2, yet it is still found by name.
  base.EnregistrerDonnee(&c);
  base.EnregistrerDonnee(&b);
  EXPECT_EQ(a.Numero, 0);
  EXPECT_EQ(b.Numero, 1);
  EXPECT_EQ(base.Tables().size(), 2u);
  EXPECT_EQ(base.DonneeParNom(".pay"), &a);
  EXPECT_EQ(base.DonneeParNom(".prm"), &c);
  EXPECT_EQ(base.DonneeParNom(".XXX"), nullptr);
}

TEST(DonneesDeLaBase, TablesSauveesRestaureesPuisLiberees) {
  TNetBase base(TypeVersion::De("Base", 1));
  TTableEssai a(".PAY");
  base.EnregistrerDonnee(&a);
  // One free position, 4, is what the save keeps. Adding 8 makes two, and restoring must bring the
  // count back to 1.
  a.PositionsLibres.Ajouter(4);
  EXPECT_EQ(base.RestaurerTables(false), nullptr) << "nothing saved, nothing to do";
  ASSERT_EQ(base.SauverTables(), nullptr);
  a.PositionsLibres.Ajouter(8);
  // With true the saved copy is kept after the restoration, so TablesSauvees still answers true
  // and the copy has to be freed by a call of its own; with false the restoration uses it up.
  ASSERT_EQ(base.RestaurerTables(true), nullptr);
  EXPECT_EQ(a.PositionsLibres.Nombre(), 1);
  EXPECT_TRUE(base.TablesSauvees());
  ASSERT_EQ(base.LibererTablesSauvees(), nullptr);
  EXPECT_FALSE(base.TablesSauvees());
  EXPECT_FALSE(a.TableSauvee());
}

// Notes each event of the tables' saved state with what the table held
// then, so that the order of the events and of the work shows.
class TJournalTables : public TObjetAbonne {
 public:
  explicit TJournalTables(TTableEssai& table) : table_(table) {}
  bool RecevoirEvenement(TObject* emetteur, TypeEventId id, TObject* parametre) override {
    // The table is looked at during the notification, so each line shows its state at that moment;
    // reading it after the call would show only the final state and lose the order of the work.
    Lignes.push_back({id, table_.TableSauvee(), table_.PositionsLibres.Nombre()});
    Parametres.push_back(parametre == emetteur);
    return true;
  }
  struct TLigne {
    TypeEventId Id;
    bool Sauvee;
    std::int32_t Libres;
    // The comparison is needed by EXPECT_EQ, which compares the whole vector of lines in order.
    bool operator==(const TLigne&) const = default;
  };
  std::vector<TLigne> Lignes;
  std::vector<bool> Parametres;

 private:
  TTableEssai& table_;
};

TEST(DonneesDeLaBase, EtatDesTablesSauveRestaureEtLibereEntreSesEvenements) {
  TNetBase base(TypeVersion::De("Base", 1));
  TTableEssai a(".PAY");
  base.EnregistrerDonnee(&a);
  TJournalTables journal(a);
  base.Abonner(&journal, {EvenementAvantSauvegardeTables, EvenementApresSauvegardeTables,
                          EvenementAvantRestaurationTables, EvenementApresRestaurationTables,
                          EvenementAvantLiberationTables, EvenementApresLiberationTables});
  // Both calls succeed without a saved state and must stay silent. The empty journal also makes
  // the list compared below start at the first save.
  ASSERT_EQ(base.RestaurerTables(true), nullptr);
  ASSERT_EQ(base.LibererTablesSauvees(), nullptr);
  EXPECT_TRUE(journal.Lignes.empty()) << "nothing saved: nothing to restore or free, and no event";

  a.PositionsLibres.Ajouter(4);
  ASSERT_EQ(base.SauverTables(), nullptr);
  a.PositionsLibres.Ajouter(8);
  ASSERT_EQ(base.RestaurerTables(true), nullptr);
  // The table was restored to one free position, so this addition makes two again. That is the 2
  // seen in the lines from the freeing of the first copy onwards.
  a.PositionsLibres.Ajouter(9);
  // Saving again frees what was kept first.
  ASSERT_EQ(base.SauverTables(), nullptr);
  // Restoring with false also gives up the copy: the last line shows it gone, with no freeing
  // events. The call after it finds nothing left to free and adds no line, so the list ends at
  // ten.
  ASSERT_EQ(base.RestaurerTables(false), nullptr);
  ASSERT_EQ(base.LibererTablesSauvees(), nullptr);
  using L = TJournalTables::TLigne;
  EXPECT_EQ(journal.Lignes, (std::vector<L>{
                                {EvenementAvantSauvegardeTables, false, 1},
                                {EvenementApresSauvegardeTables, true, 1},
                                {EvenementAvantRestaurationTables, true, 2},
                                {EvenementApresRestaurationTables, true, 1},
                                {EvenementAvantLiberationTables, true, 2},
                                {EvenementApresLiberationTables, false, 2},
                                {EvenementAvantSauvegardeTables, false, 2},
                                {EvenementApresSauvegardeTables, true, 2},
                                {EvenementAvantRestaurationTables, true, 2},
                                {EvenementApresRestaurationTables, false, 2},
                            }));
  EXPECT_EQ(journal.Parametres, std::vector<bool>(journal.Lignes.size(), true)) << "each notified with the base";
  base.Desabonner(&journal);
}

TEST(DonneesDeLaBase, EnvoiPartielBasculeUneFoisParChangementSurChaqueFichier) {
  TNetBase base(TypeVersion::De("Base", 1));
  TDonneeOctets pays(".PAY", {});
  // This call ties the datum to a file of the base, and the state is passed on through the files.
  // EnregistrerDonnee alone, as the other tests use it, would not create that file here.
  base.FichierPourDonnee(".PAY", nullptr, &pays);
  base.ActiverEtat(EB_EnvoiPartiel);
  // The state is already on, so the repeated call must not begin a second partial sending.
  // TDonneeOctets counts a beginning only when Actif really changes, so Debuts stays at 1.
  base.ActiverEtat(EB_EnvoiPartiel);
  EXPECT_TRUE(pays.Actif);
  EXPECT_EQ(pays.Debuts, 1);
  base.DesactiverEtat(EB_EnvoiPartiel);
  base.DesactiverEtat(EB_EnvoiPartiel);
  EXPECT_FALSE(pays.Actif);
  EXPECT_EQ(pays.Fins, 1);
}

// A datum freed while its base still holds it leaves the base: the base
// never reaches a freed datum, and the tables stay numbered by position.
TEST(DonneesDeLaBase, DonneeLibereeQuitteLaBaseEtLesTablesRenumerotees) {
  TNetBase base(TypeVersion::De("Base", 1));
  TTableEssai b(".CLA");
  auto a = std::make_unique<TTableEssai>(".PAY");
  base.EnregistrerDonnee(a.get());
  base.EnregistrerDonnee(&b);
  // The table is freed without being withdrawn first. Its destruction has to take it out of the
  // base, after which b moves from position 1 to 0 and its Numero follows.
  a.reset();
  EXPECT_EQ(base.DonneeParNom(".PAY"), nullptr);
  ASSERT_EQ(base.Tables().size(), 1u);
  EXPECT_EQ(b.Numero, 0);
  base.ViderTables();
}

// A table that keeps its numbering across a change of version.
class TInfoCompteur : public TInfoCustomNetTable {
  VR_CLASSE_DECLARER(TInfoCompteur, TInfoCustomNetTable)
  TInfoCompteur() = default;
  std::int32_t Compteur = 0;
};

class TTableCompteur : public TTableEssai {
  VR_CLASSE_DECLARER(TTableCompteur, TTableEssai)
  using TTableEssai::TTableEssai;
  // CreerInfo makes the carrier, EcrireInfo fills it from the old table and LireInfo restores it
  // into the new one. The two casts are unchecked, so they hold only as long as the carrier comes
  // from a table of this same kind.
  std::unique_ptr<TInfoCustomNetTable> CreerInfo() override { return std::make_unique<TInfoCompteur>(); }
  void EcrireInfo(TInfoCustomNetTable& info) override { static_cast<TInfoCompteur&>(info).Compteur = Compteur; }
  void LireInfo(TInfoCustomNetTable& info) override { Compteur = static_cast<TInfoCompteur&>(info).Compteur; }
  std::int32_t Compteur = 0;
};

// Each version declares fresh tables, as the planning base does.
class TBaseVersions : public TNetBase {
  VR_CLASSE_DECLARER(TBaseVersions, TNetBase)
  TBaseVersions() : TNetBase(TypeVersion::De("Base", 6, 0, 7, 2)) {}
  // Tables of earlier versions stay alive here, and the pointers keep each one at a fixed address
  // when the vector grows, since the base refers to the tables by address.
  std::vector<std::unique_ptr<TTableCompteur>> Declarees;

 protected:
  void DeclarerTables(const TypeVersion&) override {
    Declarees.push_back(std::make_unique<TTableCompteur>(".PAY"));
    EnregistrerDonnee(Declarees.back().get());
  }
};

TEST(DonneesDeLaBase, ChangementDeVersionRendSesInformationsALaTableDeMemeNom) {
  ReinitialiserGlobalesBase();
  TBaseVersions base;
  base.ChangerVersion(TypeVersion::De("Base", 5, 1, 0));
  EXPECT_TRUE(VersionEgaleA(GlobalesBase().VersionBaseCourante, {5, 1, 0, 0}));
  // The value is put on the table of version 5.1.0. The next version declares a fresh table whose
  // counter starts at 0, so reading 42 there shows that it was carried over through the name they
  // share, \".PAY\".
  base.Declarees.back()->Compteur = 42;
  base.ChangerVersion(TypeVersion::De("Base", 6, 0, 7));
  ASSERT_EQ(base.Declarees.size(), 2u);
  EXPECT_EQ(base.Declarees.back()->Compteur, 42);
  EXPECT_EQ(base.Tables().front(), base.Declarees.back().get());
  EXPECT_TRUE(VersionEgaleA(GlobalesBase().VersionBaseCourante, {6, 0, 7, 0}));
  base.ChangerVersion(TypeVersion{});
  EXPECT_TRUE(base.Tables().empty());
  EXPECT_TRUE(VersionEgaleA(GlobalesBase().VersionBaseCourante, {0, 0, 0, 0}));
  ReinitialiserGlobalesBase();
}

// Around a merge of the base: the events in their order, each answering
// what the merge gathered so far.
TEST(DonneesDeLaBase, FusionDeLaBaseAnnonceeAvantEtApresAvecSonErreur) {
  TNetBase base(TypeVersion::De("Base", 1));
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementFusionBaseA, EvenementFusionBaseB});
  TParametresFusion parametres(1, nullptr, nullptr);
  EXPECT_EQ(base.FusionnerBaseEvenementA(parametres), nullptr);
  // The error is added between the two events: the first answers null because nothing was gathered
  // yet, the second answers a heading followed by the gathered text.
  AjouterErreurFusion(parametres, new TErreur("doublon"));
  EXPECT_EQ(TextesDe(base.FusionnerBaseEvenementB(parametres)),
            (std::vector<String>{"Erreur pendant la fusion", "doublon"}));
  EXPECT_EQ(journal.Ids, (std::vector<TypeEventId>{EvenementFusionBaseA, EvenementFusionBaseB}));
  base.Desabonner(&journal);
}

// The object a datum appends to its file reaches the base's subscribers.
TEST(DonneesDeLaBase, ObjetEnregistreTransmisParLaBase) {
  TNetBase base(TypeVersion::De("Base", 1));
  TDonneeOctets pays(".PAY", {});
  base.EnregistrerDonnee(&pays);
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementDonneeEnregistree});
  // The datum notifies its own subscribers, while the journal listens only to the base, so the
  // event arrives only if the base passes it on. After ViderTables that link must be cut, and the
  // count stays at 1.
  pays.Notifier(EvenementDonneeEnregistree, &pays);
  EXPECT_EQ(journal.Ids, std::vector<TypeEventId>{EvenementDonneeEnregistree});
  base.ViderTables();
  pays.Notifier(EvenementDonneeEnregistree, &pays);
  EXPECT_EQ(journal.Ids.size(), 1u) << "a datum the base forgot is not passed on";
  base.Desabonner(&journal);
}

// --- verification

// A table whose records fail when told, and that counts the positions it
// pushed and popped.
class TTableVerifiee : public TTableEssai {
  VR_CLASSE_DECLARER(TTableVerifiee, TTableEssai)
  TTableVerifiee(const String& nom, bool echoue, bool leve = false)
      : TTableEssai(nom), echoue_(echoue), leve_(leve) {}
  TErreur* VerifierArticles(TOptionsVerification* options) override {
    // The pass and its options are noted before the exception or the error, so a failing table
    // still shows that it was visited and with what.
    ++Passes;
    Options = options->Options;
    if (leve_) throw EConvertError("table illisible");
    return echoue_ ? new TErreur(Nom + " en erreur") : nullptr;
  }
  // Each push adds one and each pop takes one away, so a depth of 0 after a check means that the
  // positions were restored as often as they were saved.
  void EmpilerPosition() override { ++Profondeur; }
  void DepilerPosition() override { --Profondeur; }
  int Passes = 0, Profondeur = 0;
  TypeOptionsVerification Options = 0;

 private:
  bool echoue_, leve_;
};

// Notes the tables a pass marked.
class TBaseVerifiee : public TNetBase {
  VR_CLASSE_DECLARER(TBaseVerifiee, TNetBase)
  TBaseVerifiee() : TNetBase(TypeVersion::De("Base", 1)) {}
  std::vector<bool> Marquees;

 protected:
  void SignalerErreursVerification(TOptionsVerificationBase& options, TErreur* resultat) override {
    // The marks are copied before the inherited method runs and are appended, not replaced: each
    // call adds one entry per table, so the test compares them after its first check only.
    for (std::size_t i = 0; i < Tables().size(); ++i) Marquees.push_back(options.TableMarquee(std::int32_t(i)));
    TNetBase::SignalerErreursVerification(options, resultat);
  }
};

TEST(VerificationBase, TablesEnErreurMarqueesRassembleesEtSignaleesAChaqueVerification) {
  TBaseVerifiee base;
  TTableVerifiee pays(".PAY", true), classes(".CLA", false), salles(".SAL", true);
  for (TCustomNetTable* t : std::initializer_list<TCustomNetTable*>{&pays, &classes, &salles}) base.EnregistrerDonnee(t);
  // The base accepts correction and stopping on an error, the pass asks for correction and
  // messages, and only correction is common. Stopping is not in that common part, so the check
  // goes on past .PAY and also reports .SAL.
  base.Verifiable().SetOptions(OV_Globale, OV_AvecCorrection | OV_ArretSurErreur);
  TOptionsVerification options(OV_Globale, OV_AvecCorrection | OV_AvecMessage, false);

  EXPECT_EQ(TextesDe(base.Verifier(&options)),
            (std::vector<String>{"TNetBase.Verifier : Erreur de vérification"_cp, ".PAY en erreur", ".SAL en erreur"}));
  EXPECT_EQ(base.Marquees, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(pays.Options, OV_AvecCorrection) << "the options both the base and the pass have";
  EXPECT_EQ(classes.Passes, 1);
  EXPECT_EQ(pays.Profondeur + classes.Profondeur + salles.Profondeur, 0);
  EXPECT_TRUE(base.VerificationActive());
  // Three texts again, the heading and two tables: a fault already reported is not remembered as
  // dealt with, and each table is gone through a second time.
  EXPECT_EQ(TextesDe(base.Verifier(&options)).size(), 3u) << "a second check still reports the faults that are there";
  EXPECT_EQ(pays.Passes, 2);
  base.ViderTables();
}

TEST(VerificationBase, SansOptionCommuneNiOptionsRienNEstVerifie) {
  TBaseVerifiee base;
  TTableVerifiee pays(".PAY", true);
  base.EnregistrerDonnee(&pays);
  // The base allows only tracing and the pass asks only for correction, so nothing is common and
  // no table is visited, although .PAY would fail if it were. Null options give the same silent
  // answer.
  base.Verifiable().SetOptions(OV_Partielle, OV_AvecTrace);
  TOptionsVerification options(OV_Partielle, OV_AvecCorrection, false);
  EXPECT_EQ(base.Verifier(&options), nullptr);
  EXPECT_EQ(base.Verifier(nullptr), nullptr);
  EXPECT_EQ(pays.Passes, 0);
  EXPECT_TRUE(base.VerificationActive());
  base.ViderTables();
}

TEST(VerificationBase, PositionsRemisesMemeSurUneLevee) {
  TBaseVerifiee base;
  // .PAY passes and .CLA throws, so the exception comes in the middle of the tables. Both depths
  // must still return to 0, which requires the positions to be popped while the exception leaves
  // Verifier.
  TTableVerifiee pays(".PAY", false), classes(".CLA", false, true);
  base.EnregistrerDonnee(&pays);
  base.EnregistrerDonnee(&classes);
  TOptionsVerification options(OV_Globale, OV_Toutes, false);
  EXPECT_THROW(base.Verifier(&options), EConvertError);
  EXPECT_EQ(pays.Profondeur, 0);
  EXPECT_EQ(classes.Profondeur, 0);
  base.ViderTables();
}

// The base is what the verification service runs.
TEST(VerificationBase, BaseConnueDuServicePendantSaVie) {
  auto base = std::make_unique<TNetBase>(TypeVersion::De("Base", 1));
  IVerifiable* verifiable = Supports<IVerifiable>(static_cast<TObject*>(base.get()));
  ASSERT_NE(verifiable, nullptr);
  // By address alone: once the base is gone, the interface cannot be asked anything.
  IInterface* interface = verifiable;
  // The service's list is fetched again at each call, so the same lambda shows the base registered
  // before the reset and gone after it.
  const auto inscrite = [interface] {
    const auto& elements = TSingletonVerifiables::Service()->Liste()->Elements();
    return std::find(elements.begin(), elements.end(), interface) != elements.end();
  };
  EXPECT_TRUE(inscrite());
  base.reset();
  EXPECT_FALSE(inscrite());
}

// --- files of a base as a set, by name

class FichiersDeBase : public ::testing::Test {
 protected:
  FichiersDeBase() {
    for (const char* nom : {"Base.SMP", "Base.PAY", "Base.bak", "Base.ZIP", "Base.Tmp", "Base.sem", "Base.SMP.tmp-7-1",
                            "Base.x.PAY", "Autre.PAY", "BaseBis.PAY", "Base.LG", "Base.SPR"})
      outils::EcrireDisque(Chemin(nom), {std::uint8_t(nom[5])});
    // A directory whose name fits the pattern is added so that the listing has to tell files from
    // directories.
    std::filesystem::create_directory(Chemin("Base.DIR"));
  }
  std::string Chemin(const std::string& nom) const { return dossier.Chemin() + "/" + nom; }

  TDossierTemporaire dossier;
};

TEST_F(FichiersDeBase, ListeLesFichiersDuNomSaufCopiesTemporairesEtArchives) {
  outils::EcrireDisque(Chemin("Base.journal"), {0x56});  // a save's journal is no file of the base
  // The answer is sorted by name, which also settles the order of transfers and archives.
  // Base.x.PAY is left out because of its second dot, and BaseBis.PAY because its name only begins
  // like the base's.
  EXPECT_EQ(ListerFichiersBase(Chemin("Base.SMP")),
            (std::vector<String>{Chemin("Base.LG"), Chemin("Base.PAY"), Chemin("Base.SMP"), Chemin("Base.SPR")}));
}

struct CasTransfert {
  const char* nom;
  bool renommer;
};

void PrintTo(const CasTransfert& c, std::ostream* os) { *os << c.nom; }

class TransfertFichiersBase : public FichiersDeBase, public ::testing::WithParamInterface<CasTransfert> {};

TEST_P(TransfertFichiersBase, ChaqueFichierSousLeNouveauNomAvecSonExtension) {
  const bool renommer = GetParam().renommer;
  // A file already stands under the new name with another byte. Reading 'P' there afterwards shows
  // that both the copy and the renaming replace it.
  outils::EcrireDisque(Chemin("Neuve.PAY"), {0xEE});
  ASSERT_EQ(TransfererFichiersBase(Chemin("Base.SMP"), Chemin("Neuve.SMP"), renommer), nullptr);
  for (const char* extension : {".SMP", ".PAY", ".LG", ".SPR"}) {
    // The second character of the extension is the byte the fixture wrote, so this checks that
    // each new file received its own source: Neuve.SPR must hold 'S' and Neuve.LG 'L'.
    EXPECT_EQ(outils::LireDisque(Chemin(std::string("Neuve") + extension)), std::vector<std::uint8_t>{std::uint8_t(extension[1])})
        << extension;
    EXPECT_EQ(std::filesystem::exists(Chemin(std::string("Base") + extension)), !renommer) << extension;
  }
  EXPECT_FALSE(std::filesystem::exists(Chemin("Neuve.bak")));
  EXPECT_TRUE(std::filesystem::exists(Chemin("Base.bak")));
}

INSTANTIATE_TEST_SUITE_P(Cas, TransfertFichiersBase,
                         ::testing::Values(CasTransfert{"Copie", false}, CasTransfert{"Renommage", true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A copy makes the new name hold the base's files and nothing else, all
// at once: what a failure leaves there is the earlier set, whole.
TEST_F(FichiersDeBase, UneCopieRemplaceLeJeuDeLaCibleEnUneFois) {
  outils::EcrireDisque(Chemin("Neuve.PAY"), {0xEE});
  // The source has no .OLD file, so this one tests the rest of the set: it must survive the failed
  // copy and be gone after the successful one.
  outils::EcrireDisque(Chemin("Neuve.OLD"), {0xEE});
  {
    TAccesFichiersDefaillant acces(fichiers::TEtape::SynchronisationDossier);
    EXPECT_NE(TransfererFichiersBase(Chemin("Base.SMP"), Chemin("Neuve.SMP"), false), nullptr);
  }
  // The earlier set is listed in full, so the check fails both when an old file is lost and when a
  // new one is left over from the failed copy.
  EXPECT_EQ(ListerFichiersBase(Chemin("Neuve.SMP")), (std::vector<String>{Chemin("Neuve.OLD"), Chemin("Neuve.PAY")}));
  EXPECT_EQ(outils::LireDisque(Chemin("Neuve.PAY")), std::vector<std::uint8_t>{0xEE});
  ASSERT_EQ(TransfererFichiersBase(Chemin("Base.SMP"), Chemin("Neuve.SMP"), false), nullptr);
  EXPECT_EQ(ListerFichiersBase(Chemin("Neuve.SMP")), (std::vector<String>{Chemin("Neuve.LG"), Chemin("Neuve.PAY"),
                                                                          Chemin("Neuve.SMP"), Chemin("Neuve.SPR")}));
  EXPECT_FALSE(std::filesystem::exists(Chemin("Neuve.journal")));
}

TEST_F(FichiersDeBase, TransfertEchoueNommeSourceEtDestination) {
  // The target folder does not exist, so the very first file fails. Files go in sorted order,
  // which is why the message names Base.LG and not the Base.SMP that was passed.
  const String cible = Chemin("absent/Neuve.SMP");
  const auto textes = TextesDe(TransfererFichiersBase(Chemin("Base.SMP"), cible, false));
  ASSERT_EQ(textes.size(), 1u);
  EXPECT_EQ(textes[0], "Erreur de copie du fichier " + Chemin("Base.LG") + " en " + Chemin("absent/Neuve.LG"));
  EXPECT_EQ(TextesDe(TransfererFichiersBase(Chemin("Base.SMP"), cible, true)),
            std::vector<String>{"Erreur de renommage du fichier " + Chemin("Base.LG") + " en " +
                                Chemin("absent/Neuve.LG")});
  // The renaming failed too, and the source must still be there: a move that does not reach its
  // target may not cost the base a file.
  EXPECT_TRUE(std::filesystem::exists(Chemin("Base.LG")));
}

TEST_F(FichiersDeBase, VersAncienPuisSuppressionDesFichiersListes) {
  // With false the files are copied, so the originals are still there for the deletion that
  // follows. Base_ancien files do not count as files of Base, because a dot must come right after
  // the name, and so they outlive it.
  ASSERT_EQ(TransfererFichiersBaseVersAncien(Chemin("Base.SMP"), false), nullptr);
  EXPECT_EQ(outils::LireDisque(Chemin("Base_ancien.PAY")), std::vector<std::uint8_t>{'P'});
  EXPECT_TRUE(SupprimerFichiersBase(Chemin("Base.SMP")));
  EXPECT_TRUE(ListerFichiersBase(Chemin("Base.SMP")).empty());
  EXPECT_TRUE(std::filesystem::exists(Chemin("Base.bak")));
  EXPECT_TRUE(std::filesystem::exists(Chemin("Base_ancien.SMP")));
}

// Notes the files added; refuses one.
class TCompresseurEssai : public TCompresseurZip {
  VR_CLASSE_DECLARER(TCompresseurEssai, TCompresseurZip)
  TCompresseurEssai() = default;
  bool AjouterFichier(const String& nom) override {
    // The name is noted before the answer, so a refused file also appears in Ajoutes. The refusal
    // compares the full path, while the list keeps the bare name.
    Ajoutes.push_back(TPath::NomFichier(nom));
    return nom != Refuse;
  }
  std::vector<String> Ajoutes;
  String Refuse;
};

TEST_F(FichiersDeBase, ZipperFichiersArreteAuPremierRefusMaisAjouteLesAnnexes) {
  TNetBase base(TypeVersion::De("Base", 1));
  TDonneeOctets pays(".PAY", {}), classes(".CLA", {});
  base.FichierPourDonnee(".PAY", nullptr, &pays);
  base.FichierPourDonnee(".CLA", nullptr, &classes);
  ASSERT_TRUE(base.Renommer(Chemin("Base.SMP"), false));
  TCompresseurEssai compresseur;
  compresseur.Refuse = Chemin("Base.PAY");
  EXPECT_FALSE(base.ZipperFichiers(compresseur));
  // Base.PAY is refused, so the remaining table file, Base.CLA, is not tried, but the files on
  // disk that belong to no table, .LG and .SPR, still follow. The answer stays false all the same.
  EXPECT_EQ(compresseur.Ajoutes, (std::vector<String>{"Base.SMP", "Base.PAY", "Base.LG", "Base.SPR"}));
  compresseur.Ajoutes.clear();
  compresseur.Refuse.clear();
  EXPECT_TRUE(base.ZipperFichiers(compresseur));
  // Base.CLA is listed although the fixture never created it: the base's own files come from its
  // declarations, and this compressor does not look at the disk.
  EXPECT_EQ(compresseur.Ajoutes, (std::vector<String>{"Base.SMP", "Base.PAY", "Base.CLA", "Base.LG", "Base.SPR"}));
  base.ViderTables();
}

TEST_F(FichiersDeBase, ZipperFichiersBaseAjouteChaqueFichierListe) {
  TCompresseurEssai compresseur;
  // Works from the disk listing with no base object, so the order is alphabetical and Base.CLA,
  // which is not on disk, does not appear.
  ZipperFichiersBase(Chemin("Base.SMP"), compresseur);
  EXPECT_EQ(compresseur.Ajoutes, (std::vector<String>{"Base.LG", "Base.PAY", "Base.SMP", "Base.SPR"}));
}

// The archive another reader unpacks: every file of the base under its bare
// name, with its bytes; a file of the base missing on disk is answered.
TEST_F(FichiersDeBase, ArchiveDesFichiersDeLaBaseLueParUnzip) {
  TNetBase base(TypeVersion::De("Base", 1));
  TDonneeOctets pays(".PAY", {}), classes(".CLA", {});
  base.FichierPourDonnee(".PAY", nullptr, &pays);
  ASSERT_TRUE(base.Renommer(Chemin("Base.SMP"), false));
  const std::string archive = Chemin("Sauvegarde.zip");
  {
    // The archive is declared before the compressor that points to it and so is destroyed after
    // it.
    archives::TArchiveZip zip;
    TCompresseurAbZipper compresseur(Chemin("Sauvegarde"), &zip);
    compresseur.RendrePermanent();
    EXPECT_TRUE(base.ZipperFichiers(compresseur));
    ASSERT_TRUE(zip.Enregistrer());
    EXPECT_EQ(zip.Chemin(), archive) << "the archive's name takes \".zip\"";
  }
  // The second table is declared only now, after the first archive is complete, so the missing
  // Base.CLA affects the second archive alone. There it makes the answer false, while the files
  // that exist are archived all the same.
  base.FichierPourDonnee(".CLA", nullptr, &classes);
  {
    archives::TArchiveZip zip;
    TCompresseurAbZipper compresseur(Chemin("Manque.zip"), &zip);
    compresseur.RendrePermanent();
    EXPECT_FALSE(base.ZipperFichiers(compresseur)) << "Base.CLA is not on disk";
    ASSERT_TRUE(zip.Enregistrer());
    EXPECT_EQ(zip.Noms(), (std::vector<String>{"Base.SMP", "Base.PAY", "Base.LG", "Base.SPR"}));
  }
  base.ViderTables();

  // GTEST_SKIP returns from the test, so it stands after the checks that need no outside program;
  // only the reading by unzip is lost where it is not installed.
  if (!unzip::Present()) GTEST_SKIP() << "unzip is not installed: the archive is not checked by another reader";
  EXPECT_EQ(unzip::Noms(archive), "Base.SMP\nBase.PAY\nBase.LG\nBase.SPR\n");
  for (const char* nom : {"Base.SMP", "Base.PAY", "Base.LG", "Base.SPR"})
    EXPECT_EQ(unzip::Contenu(archive, nom), std::string(1, nom[5])) << nom;
}

TEST_F(FichiersDeBase, ZipperFichiersBaseArchiveLesFichiersListes) {
  archives::TArchiveZip zip;
  TCompresseurAbZipper compresseur(Chemin("Sauvegarde.ZIP"), &zip);
  compresseur.RendrePermanent();
  ZipperFichiersBase(Chemin("Base.SMP"), compresseur);
  ASSERT_TRUE(zip.Enregistrer());
  archives::TArchiveZip relue;
  // Opened under the exact name given: an extension already written as \".ZIP\" is kept, whereas
  // the name without one took \".zip\" in the preceding test.
  ASSERT_TRUE(relue.Ouvrir(Chemin("Sauvegarde.ZIP")));
  EXPECT_EQ(relue.Noms(), (std::vector<String>{"Base.LG", "Base.PAY", "Base.SMP", "Base.SPR"}));
  EXPECT_EQ(relue.Lire("Base.PAY"), std::vector<std::uint8_t>{'P'});
}

TEST_F(FichiersDeBase, SuppressionDeLaBaseEmporteSesAnnexes) {
  TNetBase base(TypeVersion::De("Base", 1));
  TDonneeOctets pays(".PAY", {});
  base.FichierPourDonnee(".PAY", nullptr, &pays);
  ASSERT_TRUE(base.Renommer(Chemin("Base.SMP"), false));
  // The base declares only .PAY beside its control file, yet .LG and .SPR must go too. Copies and
  // temporary files stay, as do the files of bases whose names differ.
  EXPECT_TRUE(base.Supprimer());
  for (const char* nom : {"Base.SMP", "Base.PAY", "Base.LG", "Base.SPR"})
    EXPECT_FALSE(std::filesystem::exists(Chemin(nom))) << nom;
  for (const char* nom : {"Base.bak", "Base.Tmp", "Autre.PAY", "BaseBis.PAY"})
    EXPECT_TRUE(std::filesystem::exists(Chemin(nom))) << nom;
  base.ViderTables();
}

// --- work session

TEST(SessionDeTravail, SessionOrdinaireNeDebuteJamais) {
  TNetBase base(TypeVersion::De("Base", 1));
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementSessionDeTravail});
  // No session factory was given, so the base has its ordinary session, and Debuter leaves it
  // inactive and sends no event. This is why the other session tests pass SessionOuverte.
  base.Session().Debuter();
  EXPECT_FALSE(base.Session().EstActive());
  EXPECT_TRUE(journal.Ids.empty());
  base.Desabonner(&journal);
}

TEST(SessionDeTravail, DebutsRepetesAnnoncentUneFoisEtLaFinUneFois) {
  TNetBase base(TypeVersion::De("Base", 1), Binaire(), nullptr, &SessionOuverte);
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementSessionDeTravail});
  // The session is reached through the interface asked of the base itself, so this also checks
  // that the base answers for it.
  auto* session = Supports<ISessionDeTravail>(&base);
  ASSERT_NE(session, nullptr);
  session->Debuter();
  // Only a change of state is announced: the second beginning leaves the count at 1, and two
  // endings bring it to 2, not 4.
  session->Debuter();
  EXPECT_EQ(journal.Ids.size(), 1u);
  session->Terminer();
  session->Terminer();
  EXPECT_EQ(journal.Ids.size(), 2u);
  EXPECT_FALSE(session->EstActive());
  base.Desabonner(&journal);
}

}  // namespace

// These stand outside the unnamed namespace, whose classes can still be named directly in the rest
// of the same source file.
VR_CLASSE_IMPL(TSessionOuverte)
VR_CLASSE_IMPL(TBaseEssai)
VR_CLASSE_IMPL(TTableEssai)
VR_CLASSE_IMPL(TInfoCompteur)
VR_CLASSE_IMPL(TTableCompteur)
VR_CLASSE_IMPL(TBaseVersions)
VR_CLASSE_IMPL(TTableVerifiee)
VR_CLASSE_IMPL(TBaseVerifiee)
VR_CLASSE_IMPL(TCompresseurEssai)
