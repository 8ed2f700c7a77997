// The open form of a base file: a formatter of the caller's class bound to a
// stream or to a disk file, answering for it, and freeing what it owns.
#include "network/bases/FichierReseau.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/DossierTemporaire.h"
#include "support/Octets.h"

namespace {

const TClasseFormatter& Binaire() { return TClasseFormatter::De<TBinaryFormatter>(); }

// A memory stream that says when it is freed.
class TFluxSurveille : public TMemoryStream {
 public:
  // The stream keeps a reference to the flag, so the flag must be declared before the stream and
  // outlive it; the destructor writes through it.
  explicit TFluxSurveille(bool& libere) : libere_(libere) {}
  ~TFluxSurveille() override { libere_ = true; }

 private:
  bool& libere_;
};

TEST(FichierReseau, CreationRefuseeSurFichierManquantNommeLeCheminAbsoluEtNeCreeRien) {
  TDossierTemporaire dossier;
  // The current directory belongs to the whole process, so it is saved here and put back after the
  // try block. Only EFCreateError is caught: another exception would leave the process in the
  // temporary folder.
  const std::string avant = std::filesystem::current_path();
  // The call below gets the bare name "absent.PAY", so the folder in the expected message can come
  // only from resolving it against this directory.
  std::filesystem::current_path(dossier.Chemin());
  try {
    TFichierReseau::CreateSurFichier("absent.PAY", 1, Binaire(), false, false, false);
    ADD_FAILURE() << "a missing file without creation raises";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message, "Impossible de créer le fichier "_cp + dossier.Chemin() + "/absent.PAY");
  }
  std::filesystem::current_path(avant);
  EXPECT_FALSE(std::filesystem::exists(dossier.Chemin() + "/absent.PAY"));
}

struct TCasOuverture {
  const char* nom;
  bool existe;
  bool ecraser;
  std::int64_t taille;  // the size the opened file shows
};

void PrintTo(const TCasOuverture& cas, std::ostream* os) { *os << cas.nom; }

class OuvertureFichierReseau : public ::testing::TestWithParam<TCasOuverture> {};

TEST_P(OuvertureFichierReseau, CreerEtEcraserDonnentLeFichierAttendu) {
  const auto& cas = GetParam();
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/t.PAY";
  // Three bytes are put there when the case wants an existing file, so Taille tells the outcomes
  // apart: 3 means the content was kept, 0 that it was erased or the file was just created.
  if (cas.existe) std::ofstream(chemin, std::ios::binary) << "abc";
  auto fichier = TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), true, cas.ecraser, false);
  EXPECT_EQ(fichier->Taille(), cas.taille);
  EXPECT_TRUE(std::filesystem::exists(chemin));
}

INSTANTIATE_TEST_SUITE_P(Cas, OuvertureFichierReseau,
                         ::testing::Values(TCasOuverture{"ManquantCreeVide", false, false, 0},
                                           TCasOuverture{"ExistantGarde", true, false, 3},
                                           TCasOuverture{"ExistantEcraseRepartDuVide", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(FichierReseau, SecondeOuvertureExclusiveEchoueMemeApresSesEssais) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/t.PAY";
  auto premier = TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), true, false, false);
  EXPECT_THROW(TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), false, false, false), EFOpenError);
  // With retries, a file held for good ends in the same refusal instead of hanging.
  EXPECT_THROW(TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), false, false, true), EFOpenError);
  // Readers share a file that nobody writes, but not one held for writing.
  EXPECT_THROW(TFichierReseau::CreateSurFichier(chemin, 0, Binaire(), false, false, false), EFOpenError);
  // The exclusive holder has to go before readers can be tried. lecteur1 then stays open during
  // the next call, which is what makes that call a shared opening.
  premier.reset();
  auto lecteur1 = TFichierReseau::CreateSurFichier(chemin, 0, Binaire(), false, false, false);
  EXPECT_NO_THROW(TFichierReseau::CreateSurFichier(chemin, 0, Binaire(), false, false, false));
}

TEST(FichierReseau, AvecEssaisOuvreLeFichierDesQueSonDetenteurLeLache) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/t.PAY";
  auto premier = TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), true, false, false);
  // The holder lets go after three pauses of the opening loop, so the first attempt meets a held
  // file and success has to come from a later one. EXPECT_NO_THROW catches a failure, so join is
  // reached in either case; a thread destroyed while joinable would end the process.
  std::thread liberation([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * TFichierReseau::kPauseOuvertureMs));
    premier.reset();
  });
  std::unique_ptr<TFichierReseau> second;
  EXPECT_NO_THROW(second = TFichierReseau::CreateSurFichier(chemin, 1, Binaire(), false, false, true));
  liberation.join();
  EXPECT_NE(second, nullptr);
}

TEST(FichierReseau, FluxPossedeEstLibereAvecLObjetEtFluxPreteResteVivant) {
  bool possedeLibere = false;
  bool preteLibere = false;
  TFluxSurveille prete(preteLibere);
  // The temporary file object is destroyed by reset on the same line, so both flags are already
  // settled when they are read below. The borrowed stream is a local variable: freeing it here
  // would destroy it twice.
  TFichierReseau::CreateSurFlux(new TFluxSurveille(possedeLibere), Binaire(), true).reset();
  TFichierReseau::CreateSurFlux(&prete, Binaire(), false).reset();
  EXPECT_TRUE(possedeLibere);
  EXPECT_FALSE(preteLibere);
}

TEST(FichierReseau, FormatterRenvoieSesQuestionsALObjetFichier) {
  auto fichier = TFichierReseau::CreateSurFlux(new TMemoryStream, Binaire(), true);
  // Both questions are put to the inner formatter, yet the expected answer is the address of the
  // outer file object. The casts matter, since each interface of an object may have its own
  // address.
  EXPECT_EQ(Supports<IFormatter>(&fichier->Formatter()), static_cast<IFormatter*>(fichier.get()));
  EXPECT_EQ(fichier->Formatter().Controleur(), static_cast<IInterface*>(fichier.get()));
}

TEST(FichierReseau, EcrituresPassentAuFormatterDeLaClasseChoisie) {
  auto simple = TFichierReseau::CreateSurFlux(new TMemoryStream, Binaire(), true);
  auto taille = TFichierReseau::CreateSurFlux(new TMemoryStream, TClasseFormatter::De<TBinaryFormatterWithSize>(), true);
  // Both files get the same two calls. The integer takes four bytes in each; the buffer "AB" is 41
  // 42 in the first and 02 00 00 00 41 42 in the second, whose length prefix is the Surcout of 4
  // checked at the end.
  for (TFichierReseau* f : {simple.get(), taille.get()}) {
    f->EcrireInteger(0x2A);
    f->EcrireTampon("AB", 2);
  }
  const auto& octetsSimple = static_cast<TMemoryStream&>(simple->Flux()).Octets();
  const auto& octetsTaille = static_cast<TMemoryStream&>(taille->Flux()).Octets();
  EXPECT_EQ(octetsSimple, Octets({"2A 00 00 00", "41 42"}));
  EXPECT_EQ(octetsTaille, Octets({"2A 00 00 00", "02 00 00 00", "41 42"}));
  EXPECT_EQ(TClasseFormatter::De<TBinaryFormatter>().Surcout(), 0);
  EXPECT_EQ(TClasseFormatter::De<TBinaryFormatterWithSize>().Surcout(), 4);
}

}  // namespace
