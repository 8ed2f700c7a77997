/*
 * Checks hooks that see the messages of a loop before the target window does. Each test posts to
 * one window on a manual clock, turns the loop, then looks at what the hook and the window
 * recorded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/BoucleMessages.h"

TEST(CrochetsBoucle, LeCrochetVoitChaqueMessageAvantSaFenetre) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  std::vector<String> journal;
  const HWND f = boucle.CreerFenetre([&](TMessage& m) { journal.push_back("fenetre:" + IntToStr(m.Msg)); });
  const auto n = boucle.AjouterCrochet([&](const TMessage& m) { journal.push_back("crochet:" + IntToStr(m.Msg)); });
  boucle.PosterMessage(f, 256);
  boucle.SetTimer(f, 1, 10);
  // Makes the 10 ms timer due, so its message, 275, must pass through the hook like a posted one.
  horloge.Avancer(10);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"crochet:256", "fenetre:256", "crochet:275", "fenetre:275"}));
  journal.clear();
  boucle.RetirerCrochet(n);
  boucle.PosterMessage(f, 257);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, std::vector<String>{"fenetre:257"});
}

TEST(CrochetsBoucle, UnCrochetPeutSeRetirerPendantSonAppel) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle(horloge);
  const HWND f = boucle.CreerFenetre([](TMessage&) {});
  int vus = 0;
  std::int32_t numero = 0;
  numero = boucle.AjouterCrochet([&](const TMessage&) {
    ++vus;
    boucle.RetirerCrochet(numero);
  });
  boucle.PosterMessage(f, 256);
  boucle.PosterMessage(f, 256);
  // Both messages were queued before the hook removed itself, so a hook still registered would
  // count 2.
  boucle.TraiterMessages();
  EXPECT_EQ(vus, 1);
}
