/*
 * Checks a line-based trace file: the level filter, indentation, state lines and timestamps, and
 * calls made on a null trace. The trace is passed by pointer to static functions, and nothing is
 * written until Activer raises the level. The file tests write into a temporary folder, and Lignes
 * reads the result back.
 */
#include "network/transport/TraceSimple.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lignes(const fs::path& fichier) {
  // Binary mode keeps the carriage return before the line feed, which the expected strings
  // include.
  std::ifstream f(fichier, std::ios::binary);
  std::vector<std::string> lignes;
  std::string ligne;
  while (std::getline(f, ligne)) lignes.push_back(ligne);
  return lignes;
}

TEST(TraceSimple, NiveauZeroNeCreeAucunFichier) {
  TDossierTemporaire dossier;
  const fs::path fichier = fs::path(dossier.Chemin()) / "t.traces";
  TTraceSimple t("T", true, false, fichier.string());
  TTraceSimple::Tracer(&t, "ligne", 1);
  TTraceSimple::Desactiver(&t);
  EXPECT_FALSE(fs::exists(fichier));
}

TEST(TraceSimple, NiveauFiltreIndentationEtLignesDEtat) {
  TDossierTemporaire dossier;
  const fs::path fichier = fs::path(dossier.Chemin()) / "sous" / "dossier" / "t.traces";
  TTraceSimple t("T", true, false, fichier.string());
  // Level 2 lets levels 1 and 2 through and drops 9 and 3. The second Desindenter has no matching
  // Indenter and must do no harm, the false condition drops "si", and after Desactiver even level
  // 0 is dropped.
  TTraceSimple::Activer(&t, 2);
  TTraceSimple::Tracer(&t, "connexion", 2);
  TTraceSimple::Tracer(&t, "message", 9);
  TTraceSimple::Indenter(&t);
  TTraceSimple::TracerFormat(&t, "n=%d", {5}, 1);
  TTraceSimple::TracerFormat(&t, "%s", {"jamais"}, 3);
  TTraceSimple::Desindenter(&t);
  TTraceSimple::Desindenter(&t);
  TTraceSimple::TracerSi(&t, "si", false, 1);
  TTraceSimple::Desactiver(&t);
  TTraceSimple::Tracer(&t, "apres", 0);
  EXPECT_EQ(Lignes(fichier), (std::vector<std::string>{"Trace activée (2).\r"_cp, "connexion\r", "  n=5\r",
                                                       "Trace désactivée.\r"_cp}));
}

TEST(TraceSimple, HorodatageEnTeteDeLigne) {
  TDossierTemporaire dossier;
  const fs::path fichier = fs::path(dossier.Chemin()) / "h.traces";
  TTraceSimple t("H", false, true, fichier.string());
  TTraceSimple::Activer(&t, 1);
  TTraceSimple::Tracer(&t, "x", 1);
  const auto lignes = Lignes(fichier);
  // The trace is still active, so the line must reach the file without waiting for Desactiver. A
  // single line also shows that the constructor's first flag, false here, leaves out the state
  // lines.
  ASSERT_EQ(lignes.size(), 1u);
  // dd/mm/yyyy hh:nn:ss : x
  ASSERT_EQ(lignes[0].size(), 19u + 3 + 1 + 1);
  EXPECT_EQ(lignes[0][2], '/');
  EXPECT_EQ(lignes[0].substr(19), " : x\r");
}

TEST(TraceSimple, TraceAbsenteSansEffet) {
  TTraceSimple::Activer(nullptr, 3);
  TTraceSimple::Tracer(nullptr, "x", 0);
  TTraceSimple::Indenter(nullptr);
  EXPECT_FALSE(TTraceSimple::Ecrit(nullptr, 0));
}

TEST(TraceSimple, TraceReseauACoteDuProgramme) {
  ASSERT_NE(TraceReseau(), nullptr);
  EXPECT_EQ(TraceReseau()->Nom, "Reseau");
  const String& f = TraceReseau()->NomFichier;
  // 14 is the length of ".Reseau.traces".
  EXPECT_EQ(f.substr(f.size() - 14), ".Reseau.traces");
  EXPECT_TRUE(TraceReseau()->Horodatage);
  EXPECT_TRUE(TraceReseau()->TracerEtat);
}

}  // namespace
