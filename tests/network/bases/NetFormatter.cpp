// Choice of the formatter of a base file: the first registered class that
// accepts it, by its first 16-bit word, its extension or its being the
// base's control file; and the table-file formatter's form.
#include "network/bases/NetFormatter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DonneesEssai.h"
#include "OutilsBases.h"
#include "platform/rtl/Collation.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace {

// Each file and the in-memory stream in these tests take this same stream formatter, so the cases
// differ only by first bytes, extension and kind of file.
const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

// A stand-in for the control-file formatter, which registers after the
// table-file one and the network database file one.
class TFormatterControleEssai : public TNetFormatter {
  VR_CLASSE_DECLARER(TFormatterControleEssai, TNetFormatter)
  using TNetFormatter::TNetFormatter;
  // The first word is ignored, so this class would take a ".SMP" file whatever its bytes. It
  // leaves FF FF and 0B 0D files to the other two classes only because it comes after them in the
  // list.
  static bool AccepteLecture(std::int16_t, const String& extension) {
    return ComparerTexteLocaleSansCasse(extension, ".SMP") == 0;
  }
  // Writing has no bytes to look at yet: the file object is asked for the control interface, and
  // its extension plays no part here.
  static bool AccepteEcriture(INetFichier& fichier) { return SupportsInterface<IControleBase>(&fichier) != nullptr; }
};

}  // namespace

VR_CLASSE_IMPL(TFormatterControleEssai)

namespace {

// The three classes in their registration order, for the life of a test.
class ListeDesTroisFormatters {
 public:
  ListeDesTroisFormatters() {
    TNetFormatter::EnregistrerClasse<TFormatterControleEssai>();
  }
  ~ListeDesTroisFormatters() {
    TGestionnaireListeClasses::Retirer(TClasseNetFormatter::De<TFormatterControleEssai>());
  }
};

// A null class becomes a text, so a case that expects no formatter compares like the others.
String NomClasse(const TClasseNetFormatter* classe) { return classe ? classe->Classe().ClassName() : "(aucune)"; }

TEST(NetFormatter, LeFormatterDesFichiersDeTableEstLePremierInscrit) {
  ASSERT_GE(TGestionnaireListeClasses::Nombre(), 1);
  EXPECT_EQ(NomClasse(TGestionnaireListeClasses::Classe(0)), "TNetOldXiFormatter");
  // The valid indices run from 0 to the count less one; the count itself and -1 answer null.
  EXPECT_EQ(TGestionnaireListeClasses::Classe(TGestionnaireListeClasses::Nombre()), nullptr);
  EXPECT_EQ(TGestionnaireListeClasses::Classe(-1), nullptr);
}

struct TCasLecture {
  const char* nom;
  const char* debut;  // the first bytes of the file, by hand
  const char* extension;
  const char* classe;
};

void PrintTo(const TCasLecture& cas, std::ostream* os) { *os << cas.nom; }

class ChoixLecture : public ::testing::TestWithParam<TCasLecture> {
 protected:
  ListeDesTroisFormatters liste;
};

TEST_P(ChoixLecture, PremierMotPuisExtensionDansLOrdreDInscription) {
  const auto& cas = GetParam();
  // The raw pointer is kept because the position is read again after the choice; the test never
  // deletes the stream itself.
  auto* flux = new TMemoryStream;
  const auto octets = Octets({cas.debut});
  flux->WriteBuffer(octets.data(), std::int64_t(octets.size()));
  // Left at the end, the stream gives no first word unless the choice goes back to the start, and
  // the last check then sees whether it returned.
  flux->SetPosition(std::int64_t(octets.size()));
  TNetFichier fichier(nullptr, cas.extension, Binaire());
  // The local pointer gives up the object here; without the release it would be destroyed at the
  // end of this statement.
  fichier.DefinirFichierReseau(TFichierReseau::CreateSurFlux(flux, Binaire(), true).release());

  EXPECT_EQ(NomClasse(TNetFormatter::ClasseLecture(fichier)), cas.classe);
  EXPECT_EQ(flux->Position(), std::int64_t(octets.size())) << "the choice leaves the position where it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChoixLecture,
    ::testing::Values(
        TCasLecture{"FichierDeTable", "FF FF FF FF 00 00", ".PAY", "TNetOldXiFormatter"},
        TCasLecture{"FichierDeTableNommeSMP", "FF FF", ".SMP", "TNetOldXiFormatter"},
        TCasLecture{"BaseReseau", "0B 0D 01 00", ".PAY", "TNetDatabaseFormatter"},
        TCasLecture{"BaseReseauNommeeSMP", "0B 0D", ".SMP", "TNetDatabaseFormatter"},
        TCasLecture{"VideNommeSMP", "", ".SMP", "TFormatterControleEssai"},
        TCasLecture{"UnOctetFFEnMinuscules", "FF", ".smp", "TFormatterControleEssai"},
        TCasLecture{"UnOctetFFAutreExtension", "FF", ".PAY", "(aucune)"},
        TCasLecture{"MotInverse", "0D 0B", ".PAY", "(aucune)"},
        TCasLecture{"MotFFFE", "FE FF", ".PAY", "(aucune)"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(NetFormatter, FichierFermeAUnMotNulEtNEstChoisiQueParSonExtension) {
  ListeDesTroisFormatters liste;
  TNetFichier table(nullptr, ".PAY", Binaire());
  TNetFichier controle(nullptr, ".SMP", Binaire());
  // No stream was given to either file, so there are no bytes to match and ".PAY" is accepted by
  // no class.
  EXPECT_EQ(TNetFormatter::ClasseLecture(table), nullptr);
  EXPECT_EQ(NomClasse(TNetFormatter::ClasseLecture(controle)), "TFormatterControleEssai");
}

struct TCasEcriture {
  const char* nom;
  bool controle;
  const char* extension;
  const char* classe;
};

void PrintTo(const TCasEcriture& cas, std::ostream* os) { *os << cas.nom; }

class ChoixEcriture : public ::testing::TestWithParam<TCasEcriture> {
 protected:
  ListeDesTroisFormatters liste;
};

TEST_P(ChoixEcriture, LeFichierDeControleSeulEchappeAuFormatterDeTable) {
  const auto& cas = GetParam();
  // Both kinds are held and deleted through the base class, which needs a virtual destructor for
  // the control file.
  std::unique_ptr<TNetFichier> fichier(cas.controle ? new TFichierControleEssai(nullptr, cas.extension, Binaire())
                                                    : new TNetFichier(nullptr, cas.extension, Binaire()));
  EXPECT_EQ(NomClasse(TNetFormatter::ClasseEcriture(*fichier)), cas.classe);
}

INSTANTIATE_TEST_SUITE_P(Cas, ChoixEcriture,
                         ::testing::Values(TCasEcriture{"ControleZYT", true, ".ZYT", "TNetDatabaseFormatter"},
                                           TCasEcriture{"ControleZytMinuscules", true, ".zyt", "TNetDatabaseFormatter"},
                                           TCasEcriture{"ControleSMP", true, ".SMP", "TFormatterControleEssai"},
                                           TCasEcriture{"TableZYT", false, ".ZYT", "TNetOldXiFormatter"},
                                           TCasEcriture{"TableSMP", false, ".SMP", "TNetOldXiFormatter"},
                                           TCasEcriture{"TablePAY", false, ".PAY", "TNetOldXiFormatter"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A table file holds its table's own form and nothing around it.
TEST(NetFormatter, FichierDeTableNAjouteNiEnteteNiBlocNiCommande) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/t.PAY";
  TNetFichier fichier(nullptr, ".PAY", Binaire());
  ASSERT_EQ(fichier.DefinirNomFichier(chemin, false), nullptr);
  TDonneeOctets donnee(".PAY", Octets({"FF FF FF FF", "07 00 00 00"}));
  fichier.AjouterDonnee(&donnee);
  ASSERT_EQ(fichier.Ecrire(nullptr), nullptr);

  // Eight bytes went in and exactly eight must be on disk; a header, a block length or a command
  // would make the file longer.
  EXPECT_EQ(outils::LireDisque(chemin), Octets({"FF FF FF FF", "07 00 00 00"}));
}

// Only the first datum of a table file is read, and it takes the whole rest.
TEST(NetFormatter, FichierDeTableDonneToutLeResteASaPremiereDonneeSeulement) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/t.PAY";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // file is read. The explicit length 5 fixes how many are written.
  std::ofstream(chemin, std::ios::binary) << std::string("\xFF\xFF\x01\x02\x03", 5);
  TNetFichier fichier(nullptr, ".PAY", Binaire());
  ASSERT_EQ(fichier.DefinirNomFichier(chemin, false), nullptr);
  TDonneeOctets premiere(".PAY", {});
  TDonneeOctets seconde(".PA2", {});
  // The order of these two calls decides which datum is the first.
  fichier.AjouterDonnee(&premiere);
  fichier.AjouterDonnee(&seconde);
  ASSERT_EQ(fichier.Lire(nullptr, true), nullptr);
  // The two FF bytes that chose the formatter are part of the datum too: it gets all five bytes,
  // not the three after them.
  EXPECT_EQ(premiere.Lus, Octets({"FF FF 01 02 03"}));
  EXPECT_FALSE(seconde.Lu);
}

}  // namespace
