// Work run off the loop: the caller gets its outcome (or its exception) once
// it ended, the loop handles its messages meanwhile, and without a loop the
// work runs in place. Runs under ThreadSanitizer with the platform tests.
#include "platform/mail/TransportSmtp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/loop/BoucleMessages.h"
#include "platform/mail/SessionSmtp.h"

namespace {

TEST(ExecuterHorsBoucle, LaBouclePasseSesMessagesPendantLeTravailQuiFinitAvantLeRetour) {
  TBoucleMessages boucle;
  std::atomic<bool> libre{false};
  int servis = 0;
  const HWND fenetre = boucle.CreerFenetre([&](TMessage&) {
    ++servis;
    // Only the loop's own handling lets the work end.
    libre.store(true);
  });
  boucle.PosterMessage(fenetre, WM_USER);
  int resultat = 0;
  const std::thread::id appelant = std::this_thread::get_id();
  std::thread::id travailleur;
  courriel::ExecuterHorsBoucle(
      [&] {
        travailleur = std::this_thread::get_id();
        // Bounded, so that a loop that does not pass fails instead of hanging.
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!libre.load() && std::chrono::steady_clock::now() < fin) std::this_thread::yield();
        resultat = libre.load() ? 42 : -1;
      },
      &boucle);
  EXPECT_EQ(resultat, 42);
  EXPECT_EQ(servis, 1);
  EXPECT_NE(travailleur, appelant);
  boucle.DetruireFenetre(fenetre);
}

TEST(ExecuterHorsBoucle, LExceptionDuTravailRevientALAppelant) {
  TBoucleMessages boucle;
  EXPECT_THROW(courriel::ExecuterHorsBoucle([] { throw std::runtime_error("x"); }, &boucle), std::runtime_error);
}

TEST(ExecuterHorsBoucle, SansBoucleLeTravailTourneSurPlace) {
  ASSERT_EQ(BoucleCourante(), nullptr);
  std::thread::id travailleur;
  courriel::ExecuterHorsBoucle([&] { travailleur = std::this_thread::get_id(); });
  EXPECT_EQ(travailleur, std::this_thread::get_id());
}

// The lines of a body as they go on the wire, by hand.
TEST(LignesDonneesSmtp, CoupeA998EtDoubleLePointDeTete) {
  using V = std::vector<String>;
  EXPECT_EQ(courriel::LignesDonneesSmtp("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(courriel::LignesDonneesSmtp("a\r\n\r\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(courriel::LignesDonneesSmtp(".\r\n..x\r\n"), (V{"..", "...x"}));
  EXPECT_EQ(courriel::LignesDonneesSmtp(String(998, 'a') + "\r\n"), (V{String(998, 'a')}));
  EXPECT_EQ(courriel::LignesDonneesSmtp(String(999, 'a') + "\r\n"), (V{String(998, 'a'), "a"}));
  EXPECT_EQ(courriel::LignesDonneesSmtp(String(998, 'a') + ".b\r\n"), (V{String(998, 'a'), "..b"}));
  EXPECT_EQ(courriel::LignesDonneesSmtp(""), V{});
}

}  // namespace
