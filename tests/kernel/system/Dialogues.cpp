/*
 * Checks what message boxes and waiting windows do when no screen is attached, and how installed
 * hooks take over. Calls go through global hooks: an empty one gets a default that answers or runs
 * the job at once, while an installed one receives the arguments and decides the result. The hooks
 * are shared by the whole process, so a test that left one behind would change the next one's
 * answers.
 */
#include "kernel/system/Dialogues.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Each test starts with empty hooks and leaves them empty.
class Dialogues : public ::testing::Test {
 protected:
  Dialogues() { Vider(); }
  ~Dialogues() override { Vider(); }
  // Static, so that both the constructor and the destructor can use it. A hook missing from this
  // list would carry its value from one test into the next.
  static void Vider() {
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    HookPatienterPendant = nullptr;
    HookPatience2 = nullptr;
    HookPatienterPendantAvecDonnee = nullptr;
    HookPatienterPendantAvecSuivi = nullptr;
    HookAfficherMessagesEnAttente = nullptr;
    HookAfficherConfirmationDeuxCases = nullptr;
  }
};

// One box to answer: nom becomes the suffix of the test name, boutons is a bit mask of the buttons
// offered, and attendu is the modal result without a screen.
struct CasReponse {
  const char* nom;
  std::uint8_t boutons;
  std::int32_t attendu;
};

// Deriving from the fixture gives each case an empty message hook at the start, without which
// finding it filled after the call would prove nothing.
class ReponseSansEcran : public Dialogues, public ::testing::WithParamInterface<CasReponse> {};

// A headless server must not take a question for a refusal: a box that
// nobody sees answers its default button.
TEST_P(ReponseSansEcran, UneBoiteSansEcranRepondSonBoutonParDefaut) {
  const auto& c = GetParam();
  EXPECT_EQ(AfficherMessage(true, "texte", "titre", GenreMessageConfirmation, c.boutons), c.attendu);
  EXPECT_TRUE(HookAfficherMessage) << "the plain default is stored on first use";
}

// The default is neither the first button named nor a cancel: Annuler with Ok answers mrOk, and
// adding Annuler to Oui and Non still answers mrOui.
INSTANTIATE_TEST_SUITE_P(Jeux, ReponseSansEcran,
                         ::testing::Values(CasReponse{"Ok", BoutonOk, mrOk},
                                           CasReponse{"OuiNon", BoutonOui | BoutonNon, mrOui},
                                           CasReponse{"OuiNonAnnuler", BoutonOui | BoutonNon | BoutonAnnuler, mrOui},
                                           CasReponse{"AnnulerOk", BoutonAnnuler | BoutonOk, mrOk}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Dialogues, UnCrochetInstalleRecoitLesArgumentsTelsQuelsEtDonneLaReponse) {
  // Holds the strings by value, because the hook gets them by reference and they are inspected
  // after the call has returned.
  struct Appel {
    bool afficher;
    String texte, titre;
    std::uint8_t genre, boutons;
    TObject* controle;
    bool modal;
  };
  std::vector<Appel> appels;
  // Answers mrNon on purpose: the built-in default gives mrOui for Oui and Non, so getting mrNon
  // back proves that the hook's own result is returned.
  HookAfficherMessage = [&](bool a, const String& t, const String& ti, std::uint8_t g, std::uint8_t b, TObject* c,
                            bool m) {
    appels.push_back({a, t, ti, g, b, c, m});
    return mrNon;
  };
  TObject controle;
  EXPECT_EQ(AfficherMessage(true, "texte", "titre", GenreMessageAlerte, BoutonOui | BoutonNon, &controle, false),
            mrNon);
  ASSERT_EQ(appels.size(), 1u);
  EXPECT_EQ(appels[0].texte, "texte");
  EXPECT_EQ(appels[0].titre, "titre");
  EXPECT_EQ(appels[0].genre, GenreMessageAlerte);
  EXPECT_EQ(appels[0].boutons, BoutonOui | BoutonNon);
  EXPECT_EQ(appels[0].controle, &controle);
  EXPECT_FALSE(appels[0].modal);

  std::vector<std::int32_t> delais;
  HookAfficherMessageAvecDelai = [&](const String&, const String&, std::int32_t d, std::uint8_t, std::uint8_t, bool) {
    delais.push_back(d);
  };
  AfficherMessageAvecDelai("texte", "titre", 5000);
  EXPECT_EQ(delais, std::vector<std::int32_t>{5000});
}

TEST_F(Dialogues, LAttenteSansEcranExecuteLaRoutineUneFoisEtLaisseSonExceptionPasser) {
  int executions = 0;
  PatienterPendant("attente", [&] { ++executions; });
  EXPECT_EQ(executions, 1);
  EXPECT_THROW(PatienterPendant("attente", [] { throw std::runtime_error("panne"); }), std::runtime_error);
}

// The two other waits run their job once with what they were given, and let
// its error reach the caller; nothing is ever kept waiting without screens.
TEST_F(Dialogues, LesAttentesAvecDonneeEtSuiviSansEcranExecutentLaRoutineEtLaissentPasserSonException) {
  int executions = 0;
  PatienterPendantAvecDonnee("attente", [&] { ++executions; });
  int donnee = 41;
  void* recue = nullptr;
  // The data pointer goes to the job untouched. Going from 41 to exactly 42 shows that the job ran
  // once, on the caller's own variable.
  PatienterPendantAvecSuivi("attente", [&](void* d) { recue = d; ++*static_cast<int*>(d); }, &donnee);
  EXPECT_EQ(executions, 1);
  EXPECT_EQ(recue, &donnee);
  EXPECT_EQ(donnee, 42);
  EXPECT_THROW(PatienterPendantAvecDonnee("attente", [] { throw std::runtime_error("panne"); }),
               std::runtime_error);
  EXPECT_THROW(PatienterPendantAvecSuivi("attente", [](void*) { throw std::runtime_error("panne"); }, nullptr),
               std::runtime_error);
  // The defaults remain stored in their hooks even though the last job run through each of them
  // threw.
  EXPECT_TRUE(HookPatienterPendantAvecDonnee);
  EXPECT_TRUE(HookPatienterPendantAvecSuivi);

  EXPECT_EQ(AfficherMessagesEnAttente(), mrAnnuler);
  // The two boxes start with opposite values, so a default that set both to the same state would
  // be caught. Without a screen the answer is yes and both keep what the caller gave.
  bool copie = true, utilisateurs = false;
  EXPECT_EQ(AfficherConfirmationDeuxCases("Dupliquer ?", "copie", "utilisateurs", copie, utilisateurs, "titre"), mrOui);
  EXPECT_TRUE(copie);
  EXPECT_FALSE(utilisateurs);
}

TEST_F(Dialogues, UneFenetreDAttenteLibereeVisibleSeCacheDAbord) {
  std::vector<std::pair<String, bool>> etats;
  HookPatience2 = [&](const String& texte, bool visible) { etats.emplace_back(texte, visible); };
  {
    // The inner scope forces the destructor to run before the recorded states are compared. Two
    // calls to Show give a single visible entry, and the destructor adds the hidden one with the
    // same text.
    TPatience2 attente(nullptr, "version");
    attente.Show();
    attente.Show();
    EXPECT_TRUE(attente.Visible());
  }
  const std::vector<std::pair<String, bool>> attendu = {{"version", true}, {"version", false}};
  EXPECT_EQ(etats, attendu);
}

}  // namespace
