// The records of the causes: which weeks go where, the filters of the week
// readers and the mask of causes.
#include <gtest/gtest.h>

#include "DeuxMoteurs.h"

namespace essai_placement {
namespace {

TEST(Diagnostics, DesSemainesVidesOuLaCauseZeroNEnregistrentRien) {
  TDiagnostics d(3);
  d.AjouterDiagnosticMasque(1, 0, 7, false, 0, 0);
  d.AjouterDiagnosticMasque(1, Sem({4}), 0, true, 0, 0);
  for (const TDiagnostic* l : {&d.ListeCours(), &d.ListeRessources(), &d.ListeComplete()}) {
    EXPECT_EQ(l->MasqueAutres(1) | l->MasqueFeries(1), 0u);
    EXPECT_EQ(l->Causes(1, Dom(kToutesSemaines)), 0u);
  }
}

// Where each cause's weeks go: its own set always, the holiday weeks for 15
// alone, the other-cause weeks for the causes that forbid for another reason.
TEST(Diagnostics, ChaqueCauseVaDansSesEnsembles) {
  for (int cause = 1; cause < kNombreCausesDiagnostic; ++cause) {
    SCOPED_TRACE(cause);
    TDiagnostics d(2);
    d.AjouterDiagnosticMasque(1, Sem({3, 9}), std::uint8_t(cause), cause % 2, 0, 0);
    const TDiagnostic& l = d.ListeComplete();
    EXPECT_EQ(l.MasqueCause(1, std::uint8_t(cause)), Sem({3, 9}));
    EXPECT_EQ(l.MasqueFeries(1), cause == 15 ? Sem({3, 9}) : 0u);
    const bool autre = cause <= 6 || cause == 8 || cause == 14 || cause >= 18;
    EXPECT_EQ(l.MasqueAutres(1), autre ? Sem({3, 9}) : 0u);
    EXPECT_EQ(l.Causes(1, Dom(Sem({9}))), 1u << cause);
    EXPECT_EQ(l.Causes(0, Dom(Sem({9}))), 0u);
    const TDiagnostic& propre = cause % 2 ? d.ListeRessources() : d.ListeCours();
    const TDiagnostic& autreListe = cause % 2 ? d.ListeCours() : d.ListeRessources();
    EXPECT_EQ(propre.MasqueCause(1, std::uint8_t(cause)), Sem({3, 9}));
    EXPECT_EQ(autreListe.MasqueCause(1, std::uint8_t(cause)), 0u);
  }
}

TEST(Diagnostics, LesFiltresGardentLesSemainesDemandees) {
  TDiagnostics d(1);
  d.SemainesCours = Dom(Sem({1, 2}));
  d.SemainesPotentiel = Dom(Sem({2, 3}));
  d.AjouterDiagnosticMasque(0, Sem({1, 2, 3, 4}), 15, false, 0, 0);
  d.AjouterDiagnosticMasque(0, Sem({1, 4}), 1, true, 0, 0);
  struct Cas {
    std::uint8_t filtre;
    TMasqueSemaines feries, autres;
  } const cas[] = {{1, Sem({3, 4}), Sem({4})}, {2, Sem({1, 2}), Sem({1})}, {3, Sem({2, 3}), 0}, {0, Sem({1, 2, 3, 4}), Sem({1, 4})}};
  for (const Cas& c : cas) {
    TypeDomaineHebdomadaire f, a;
    d.SemainesFeries(0, c.filtre, f);
    d.SemainesAutres(0, c.filtre, a);
    EXPECT_EQ(MasqueDe(f), c.feries) << int(c.filtre);
    EXPECT_EQ(MasqueDe(a), c.autres) << int(c.filtre);
  }
  d.Reinitialiser();
  TypeDomaineHebdomadaire f;
  d.SemainesFeries(0, 0, f);
  EXPECT_TRUE(f.EstVide());
  // Both lists cleared, every cause; a place recorded again after the
  // clearing is cleared again.
  EXPECT_EQ(d.ListeComplete().Causes(0, Dom(kToutesSemaines)), 0u);
  d.AjouterDiagnosticMasque(0, Sem({5}), 1, true, 0, 0);
  EXPECT_EQ(d.ListeRessources().MasqueCause(0, 1), Sem({5}));
  d.Reinitialiser();
  EXPECT_EQ(d.ListeComplete().Causes(0, Dom(kToutesSemaines)), 0u);
}

// The values record only while diagnostics are on: a later evaluation with
// them off leaves the earlier records.
TEST(Diagnostics, SansDiagnosticLesEnregistrementsPrecedentsRestent) {
  DeuxMoteurs m(2, 2, Geometrie(1, 2));
  m.Diagnostics(true);
  m.Interdire(0, Sem({5}), 8, true);
  m.Diagnostics(false);
  m.Interdire(1, Sem({6}), 8, true);
  m.Ajouter(1, Sem({7}), -32767, 9);
  EXPECT_EQ(m.diag.ListeComplete().MasqueCause(0, 8), Sem({5}));
  EXPECT_EQ(m.diag.ListeComplete().MasqueCause(1, 8), 0u);
  EXPECT_EQ(m.diag.ListeComplete().MasqueCause(1, 9), 0u);
  EXPECT_EQ(m.Ecart(), "");
}

}  // namespace
}  // namespace essai_placement
