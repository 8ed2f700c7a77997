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
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace {

using outils::TextesDe;

const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

// A session that may begin.
class TSessionOuverte : public TNetSessionDeTravail {
  VR_CLASSE_DECLARER(TSessionOuverte, TNetSessionDeTravail)
  using TNetSessionDeTravail::TNetSessionDeTravail;
  bool PeutDebuter() override { return true; }
};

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
  void DeclarerTables(const TypeVersion&) override {
    ++Declarations;
    for (TCustomNetDonnee* donnee : Donnees) FichierPourDonnee(donnee->Nom, nullptr, donnee);
  }
};

class TTableEssai : public TCustomNetTable {
  VR_CLASSE_DECLARER(TTableEssai, TCustomNetTable)
  explicit TTableEssai(const String& nom) : TCustomNetTable(nullptr, nom, 4) {}
};

const std::vector<std::uint8_t> kTable = Octets({"FF FF FF FF", "01 02 03 04"});

class BaseReseauEntiere : public ::testing::Test {
 protected:
  BaseReseauEntiere() {
    ReinitialiserGlobalesBase();
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.ZYT", false));
    base.Donnees = {&pays, &classes};
    base.ChangerVersion(base.VersionProgramme());
    base.Abonner(&journal, {EvenementSessionDeTravail});
  }
  ~BaseReseauEntiere() override {
    base.Desabonner(&journal);
    ReinitialiserGlobalesBase();
  }
  std::string Chemin(const char* extension) const { return dossier.Chemin() + "/Base" + extension; }

  TDossierTemporaire dossier;
  TBaseEssai base;
  TDonneeOctets pays{".PAY", kTable};
  TDonneeOctets classes{".CLA", kTable};
  outils::TJournal journal;
};

TEST_F(BaseReseauEntiere, EcritureReussieTermineLaSessionEtLacheLeVerrou) {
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
  TNetControleBase autre(nullptr, ".ZYT", Binaire());
  autre.DefinirNomFichier(Chemin(".ZYT"), false);
  ASSERT_EQ(autre.Verrouiller(false, 1, 0), nullptr);
  ASSERT_TRUE(autre.EstVerrouillee());
  const auto textes = TextesDe(base.Ecrire(nullptr));
  ASSERT_FALSE(textes.empty());
  EXPECT_NE(textes[0].find("utilisée par un autre programme"_cp), String::npos) << textes[0];
  EXPECT_FALSE(std::filesystem::exists(Chemin(".PAY")));
  autre.Deverrouiller(true);
}

struct TCasLecture {
  const char* nom;
  bool ancienneVersion;  // state 4
  bool erreur;
};

void PrintTo(const TCasLecture& cas, std::ostream* os) { *os << cas.nom; }

class LectureBase : public BaseReseauEntiere, public ::testing::WithParamInterface<TCasLecture> {};

TEST_P(LectureBase, FichierManquantInterrompLaLectureSaufVersionAncienne) {
  const TCasLecture& cas = GetParam();
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  std::filesystem::remove(Chemin(".PAY"));
  if (cas.ancienneVersion) base.ActiverEtat(4);
  TErreur* erreur = base.Lire(nullptr);
  EXPECT_EQ(erreur != nullptr, cas.erreur);
  EXPECT_EQ(GlobalesBase().LectureBaseInterrompue, cas.erreur);
  EXPECT_EQ(classes.Lu, !cas.erreur) << "the first error ends the reading";
  EXPECT_FALSE(base.EtatActif(0));
  EXPECT_TRUE(base.Controle().GetLectureAutorisee());
}

INSTANTIATE_TEST_SUITE_P(Cas, LectureBase,
                         ::testing::Values(TCasLecture{"Signale", false, true},
                                           TCasLecture{"VersionAncienne", true, false}));

TEST_F(BaseReseauEntiere, FichierDeTableAuFormatDeBaseEntiereRefuseSansToucherAuxFichiers) {
  ASSERT_EQ(base.Ecrire(nullptr), nullptr);
  // A whole-base header of version 7 where the countries table should be.
  std::vector<std::uint8_t> entete = Octets({"0B 0D 01 00"});
  entete.resize(276, 0);
  entete[260] = 7;
  outils::EcrireDisque(Chemin(".PAY"), entete);
  const auto textes = TextesDe(base.Lire(nullptr));
  ASSERT_GE(textes.size(), 2u);
  EXPECT_EQ(textes[1], "LireEnteteFichier " + Chemin(".PAY") + " : Erreur chargement");
  EXPECT_EQ(base.NombreFichiers(), 3) << "the files of the base are kept";
  EXPECT_TRUE(VersionEgaleA(base.Version(), {6, 0, 7, 2}));
}

TEST_F(BaseReseauEntiere, VersionDifferenteSurLesTroisPremiersNumerosSeulementReconstruit) {
  EXPECT_EQ(base.Declarations, 1);
  EXPECT_EQ(base.NombreFichiers(), 3);
  base.ChangerVersion(TypeVersion::De("Base", 6, 0, 7, 9));
  EXPECT_EQ(base.Declarations, 1) << "the fourth number alone changes nothing";
  base.ChangerVersion(TypeVersion::De("Base", 6, 0, 8, 0));
  EXPECT_EQ(base.Declarations, 2);
  EXPECT_EQ(base.NombreFichiers(), 3);
  EXPECT_EQ(base.Tables().size(), 0u) << "the data of the test are no tables";
  EXPECT_EQ(base.DonneeParNom(".PAY"), &pays);
  base.ChangerVersion(TypeVersion{});
  EXPECT_EQ(base.Declarations, 2);
  EXPECT_EQ(base.NombreFichiers(), 1) << "the null version keeps the control file alone";
  EXPECT_EQ(base.DonneeParNom(".PAY"), nullptr);
}

TEST_F(BaseReseauEntiere, RenommageRefuseParLeFichierDeControleGardeLesNoms) {
  const String avant = base.Controle().NomFichier();
  const std::string cible = dossier.Chemin() + "/Autre.ZYT";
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
  a.PositionsLibres.Ajouter(4);
  EXPECT_EQ(base.RestaurerTables(false), nullptr) << "nothing saved, nothing to do";
  ASSERT_EQ(base.SauverTables(), nullptr);
  a.PositionsLibres.Ajouter(8);
  ASSERT_EQ(base.RestaurerTables(true), nullptr);
  EXPECT_EQ(a.PositionsLibres.Nombre(), 1);
  EXPECT_TRUE(base.TablesSauvees());
  ASSERT_EQ(base.LibererTablesSauvees(), nullptr);
  EXPECT_FALSE(base.TablesSauvees());
  EXPECT_FALSE(a.TableSauvee());
}

TEST(DonneesDeLaBase, EnvoiPartielBasculeUneFoisParChangementSurChaqueFichier) {
  TNetBase base(TypeVersion::De("Base", 1));
  TDonneeOctets pays(".PAY", {});
  base.FichierPourDonnee(".PAY", nullptr, &pays);
  base.ActiverEtat(6);
  base.ActiverEtat(6);
  EXPECT_TRUE(pays.Actif);
  EXPECT_EQ(pays.Debuts, 1);
  base.DesactiverEtat(6);
  base.DesactiverEtat(6);
  EXPECT_FALSE(pays.Actif);
  EXPECT_EQ(pays.Fins, 1);
}

// --- work session

TEST(SessionDeTravail, SessionOrdinaireNeDebuteJamais) {
  TNetBase base(TypeVersion::De("Base", 1));
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementSessionDeTravail});
  base.Session().Debuter();
  EXPECT_FALSE(base.Session().EstActive());
  EXPECT_TRUE(journal.Ids.empty());
  base.Desabonner(&journal);
}

TEST(SessionDeTravail, DebutsRepetesAnnoncentUneFoisEtLaFinUneFois) {
  TNetBase base(TypeVersion::De("Base", 1), Binaire(), nullptr, &SessionOuverte);
  outils::TJournal journal;
  base.Abonner(&journal, {EvenementSessionDeTravail});
  auto* session = Supports<ISessionDeTravail>(&base);
  ASSERT_NE(session, nullptr);
  session->Debuter();
  session->Debuter();
  EXPECT_EQ(journal.Ids.size(), 1u);
  session->Terminer();
  session->Terminer();
  EXPECT_EQ(journal.Ids.size(), 2u);
  EXPECT_FALSE(session->EstActive());
  base.Desabonner(&journal);
}

}  // namespace

VR_CLASSE_IMPL(TSessionOuverte)
VR_CLASSE_IMPL(TBaseEssai)
VR_CLASSE_IMPL(TTableEssai)
