// The global data module: its base file's events, the unsaved-changes test,
// the work session's end after a save, the automatic closing of the weeks
// gone by on the loop's clock, and its dialogs without a screen.
#include "app/FicheGlobales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/system/Dialogues.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetSessionDeTravail.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ControleBaseParametres.h"
#include "planning/base/Journal.h"
#include "platform/loop/Horloge.h"

namespace {

TNetSessionDeTravail* SessionLibre(TNetBase* base) { return new TSupSessionDeTravail(base); }

TNetBase* g_base = nullptr;

class FicheGlobalesEssai : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirHorloge(&horloge);
    g_base = &base;
    GlobalesBase().FournisseurNetBase = [](std::int32_t numero) { return numero == 0 ? g_base : nullptr; };
    parametres = ContextePlanning().Parametres;
    fiche = std::make_unique<TFicheGlobales>(nullptr, boucle);
    fiche->SuivreBase(&base);
  }
  void TearDown() override {
    fiche.reset();
    ContextePlanning().Parametres = parametres;
    GlobalesBase().FournisseurNetBase = nullptr;
    g_base = nullptr;
    DefinirHorloge(nullptr);
    HookChoisirRepertoire = nullptr;
  }

  // Midnight starting the Sunday of the base's fifth week.
  static TDateTime DimancheMinuit() { return kLundi + 4 * 7 + 6; }
  // A Monday: day 2 of the calendar was one.
  static constexpr TDateTime kLundi = 2.0 + 7.0 * 6600;

  THorlogeManuelle horloge{DimancheMinuit(), 1000000};
  TBoucleMessages boucle{horloge};
  TNetBase base{TypeVersion{}, TClasseFormatter::De<TBinaryFormatter>(), nullptr, &SessionLibre};
  TParametresBase parametres;
  std::unique_ptr<TFicheGlobales> fiche;
};

TEST_F(FicheGlobalesEssai, SansBaseChargeePasDeModificationsMemeApresUnParametre) {
  ContextePlanning().Parametres.Modifie = true;
  EXPECT_FALSE(fiche->ModificationsNonEnregistrees());
  base.Session().Debuter();
  EXPECT_FALSE(fiche->ModificationsNonEnregistrees());
  fiche->FichierZyt.Charge = true;
  EXPECT_TRUE(fiche->ModificationsNonEnregistrees());
  base.Session().Terminer();
  EXPECT_TRUE(fiche->ModificationsNonEnregistrees()) << "the parameter change is still there";
  ContextePlanning().Parametres.Modifie = false;
  EXPECT_FALSE(fiche->ModificationsNonEnregistrees());
}

TEST_F(FicheGlobalesEssai, FinDeSessionHorsSauvegardeGardeLeChangementDesParametres) {
  std::vector<bool> modifie;
  fiche->FichierZyt.OnModifie = [&] { modifie.push_back(fiche->FichierZyt.Modifie); };
  fiche->DebuterSessionDeTravail();
  EXPECT_TRUE(fiche->FichierZyt.Modifie);
  ContextePlanning().Parametres.Modifie = true;
  // A base closed or a change undone ends the session without writing it.
  base.Session().Terminer();
  EXPECT_FALSE(fiche->FichierZyt.Modifie);
  EXPECT_TRUE(ContextePlanning().Parametres.Modifie) << "nothing was written: the change stays to be saved";
  // A save ends it through the module: both are written.
  fiche->DebuterSessionDeTravail();
  fiche->TerminerSessionDeTravail();
  EXPECT_FALSE(fiche->FichierZyt.Modifie);
  EXPECT_FALSE(ContextePlanning().Parametres.Modifie);
  EXPECT_EQ(modifie, (std::vector<bool>{true, false, true, false}));
  // A base served never begins a session: a save still clears the
  // parameters it wrote, so that the end does not save them again.
  ContextePlanning().Parametres.Modifie = true;
  fiche->TerminerSessionDeTravail();
  EXPECT_FALSE(ContextePlanning().Parametres.Modifie);
}

TEST_F(FicheGlobalesEssai, VeilleDuPremierJourAMinuitLaClotureEstArmeeVingtCinqHeuresPlusTard) {
  ContextePlanning().Parametres.PremiereDate = kLundi;
  ContextePlanning().Parametres.ClotureAutomatique = true;
  ContextePlanning().Parametres.DomaineVerrouillage = {};
  EXPECT_EQ(fiche->DateClotureSuivante(), kLundi + 5 * 7);
  fiche->FichierZyt.DefinirCharge(true);
  // The time left until Monday, plus one hour: 25 hours, not weeks.
  EXPECT_EQ(fiche->IntervalleClotureAuto(), 25u * 3600u * 1000u);
  // The four weeks gone by are closed (bits 1 to 4 of the week set).
  EXPECT_EQ(ContextePlanning().Parametres.DomaineVerrouillage[0], 0x1E);
  // When it fires, the fifth week is closed and the next week aimed at.
  horloge.Avancer(25ll * 3600 * 1000);
  boucle.TraiterMessages();
  EXPECT_EQ(ContextePlanning().Parametres.DomaineVerrouillage[0], 0x3E);
  EXPECT_EQ(fiche->IntervalleClotureAuto(), std::uint32_t((7 * 24 - 1 + 1) * 3600u * 1000u));
  // A base let go stops it.
  fiche->FichierZyt.DefinirCharge(false);
  EXPECT_EQ(fiche->IntervalleClotureAuto(), 0u);
}

TEST_F(FicheGlobalesEssai, AvantLaPremiereDateLaSemaineUnEstLaCourante) {
  ContextePlanning().Parametres.PremiereDate = DimancheMinuit() + 15;
  EXPECT_EQ(fiche->DateClotureSuivante(), std::floor(DimancheMinuit() + 15) + 7);
}

TEST_F(FicheGlobalesEssai, ClotureAutomatiqueArreteeNeFermeAucuneSemaine) {
  ContextePlanning().Parametres.PremiereDate = kLundi;
  ContextePlanning().Parametres.ClotureAutomatique = false;
  ContextePlanning().Parametres.DomaineVerrouillage = {};
  fiche->FichierZyt.DefinirCharge(true);
  EXPECT_EQ(ContextePlanning().Parametres.DomaineVerrouillage[0], 0);
  EXPECT_NE(fiche->IntervalleClotureAuto(), 0u) << "the timer still runs: the setting may be turned on";
}

TEST_F(FicheGlobalesEssai, ChoisirRepertoireAnnuleLaisseLeDossier) {
  String dossier = "/srv/bases";
  EXPECT_FALSE(fiche->ChoisirRepertoire(dossier, "Titre", nullptr, "Choisir"));
  EXPECT_EQ(dossier, "/srv/bases") << "headless: cancelled";
  HookChoisirRepertoire = [](const String& titre, const String& bouton, String& choisi) {
    EXPECT_EQ(titre, "Titre");
    EXPECT_EQ(bouton, "Choisir");
    EXPECT_EQ(choisi, "/srv/bases") << "the dialog starts in the folder given";
    choisi = "/srv/autres";
    return true;
  };
  EXPECT_TRUE(fiche->ChoisirRepertoire(dossier, "Titre", nullptr, "Choisir"));
  EXPECT_EQ(dossier, "/srv/autres");
  String chemin = "inchangé"_cp;
  EXPECT_FALSE(fiche->DialogueOuvrirBase("/srv", chemin));
  EXPECT_EQ(chemin, "inchangé"_cp);
}

TEST_F(FicheGlobalesEssai, LeJournalChangeDeJourParLaMinuterieDuModule) {
  EXPECT_NE(EtatJournal().Minuterie, nullptr);
  EtatJournal().Minuterie->Armer(60000);
  EXPECT_EQ(fiche->IntervalleJournal(), 60000u);
  fiche.reset();
  EXPECT_EQ(EtatJournal().Minuterie, nullptr) << "the journal never arms a freed module's timer";
}

}  // namespace
