// The debug log: where it lies (beside a base being read, else beside the
// program), that it only grows, that an empty text leaves no file, that a
// log held by someone else is skipped, and the bytes of a call-stack report.
#include "planning/base/LogDebug.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Flux.h"
#include "platform/rtl/Programme.h"
#include "support/DossierTemporaire.h"

namespace fs = std::filesystem;

namespace {

std::string Lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

TNetBase* gBase = nullptr;

// A base named Lycee.2008.SMP in a temporary folder, being read.
class LogDebug : public ::testing::Test {
 protected:
  LogDebug() {
    DefinirHorloge(&horloge);
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Lycee.2008.SMP", false));
    gBase = &base;
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? gBase : nullptr; };
    GlobalesBase().ChargementBaseEnCours = true;
    log = dossier.Chemin() + "/Lycee.2008.LOG";
  }
  ~LogDebug() override {
    DefinirHorloge(nullptr);
    gBase = nullptr;
  }

  TDossierTemporaire dossier;
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 21, 5, 9)};
  TContextePlanningLocal planning;  // fresh base globals
  TNetBase base{TypeVersion::De("Base", 1)};
  std::string log;
};

TEST_F(LogDebug, PendantLaLectureDUneBaseLeLogEstACoteDeSonFichierDeControle) {
  EXPECT_EQ(CheminLogDebug(), log);
  EcrireLogDebug("rapport");
  EXPECT_EQ(Lire(log), "rapport");
}

TEST_F(LogDebug, UnTexteVideNEcritRienEtNeCreePasLeFichier) {
  EcrireLogDebug("");
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(LogDebug, LesEcrituresSAjoutentSansRienPerdre) {
  std::ofstream(log, std::ios::binary) << "avant\r\n";
  EcrireLogDebug("un\r\n");
  EcrireLogDebug("deux \xE9\r\n");
  EXPECT_EQ(Lire(log), "avant\r\nun\r\ndeux \xE9\r\n");
}

TEST_F(LogDebug, UnLogTenuParUnAutreEstSauteSansErreur) {
  std::ofstream(log, std::ios::binary) << "avant";
  {
    TFileStream autre(log, fmOpenReadWrite | fmShareExclusive);
    EXPECT_NO_THROW(EcrireLogDebug("perdu"));
  }
  EXPECT_EQ(Lire(log), "avant");
}

TEST_F(LogDebug, UnDossierAbsentNeLevePasDErreur) {
  EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/absent/Base.SMP", false));
  EXPECT_NO_THROW(EcrireLogDebug("perdu"));
  EXPECT_FALSE(fs::exists(dossier.Chemin() + "/absent"));
}

// Several runs of this program may share that file at once: each checks
// only its own line.
TEST_F(LogDebug, SansBaseEnLectureLeLogEstACoteDuProgramme) {
  GlobalesBase().ChargementBaseEnCours = false;
  const String programme = ParamStr(0);
  ASSERT_FALSE(programme.empty());
  EXPECT_EQ(CheminLogDebug(), (fs::path(programme).parent_path() / fs::path(programme).stem()).string() + ".LOG");
  const std::string marque = "essai du journal de debogage " + std::to_string(::getpid()) + "\r\n";
  EcrireLogDebug(marque);
  EXPECT_NE(Lire(CheminLogDebug()).find(marque), std::string::npos);
  EXPECT_FALSE(fs::exists(log));
}

struct CasPile {
  const char* nom;
  std::string texte;
  std::string titre;  // the line between the two line breaks
};

void PrintTo(const CasPile& c, std::ostream* os) { *os << c.nom; }

class RapportPile : public LogDebug, public ::testing::WithParamInterface<CasPile> {};

TEST_P(RapportPile, TitreDateSoulignementPuisPile) {
  EcrirePileAppelsDebug(GetParam().texte);
  const std::string contenu = Lire(log);
  const std::string entete =
      "\r\n" + GetParam().titre + "\r\n" + std::string(GetParam().titre.size(), '-') + "\r\n";
  ASSERT_GT(contenu.size(), entete.size());
  EXPECT_EQ(contenu.substr(0, entete.size()), entete);
  // Then the stack's own text: it starts with a line break and ends with one.
  EXPECT_EQ(contenu.substr(entete.size(), 2), "\r\n");
  EXPECT_TRUE(contenu.ends_with("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RapportPile,
    ::testing::Values(CasPile{"AvecTexte", "Verification", "Pile d'appels (16/12/2026 21:05:09) Verification :"},
                      CasPile{"SansTexte", "", "Pile d'appels (16/12/2026 21:05:09) :"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LogDebug, UneExceptionDonneUnRapportTitreDeSonMessage) {
  SurErreurDebug(nullptr, EConvertError("valeur illisible"));
  EXPECT_TRUE(Lire(log).starts_with("\r\nPile d'appels (16/12/2026 21:05:09) valeur illisible :\r\n"));
}

}  // namespace
