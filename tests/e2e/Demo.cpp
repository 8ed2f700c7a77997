// The demo as a person runs it: scripts/demo on the programs of this build
// (the controller, the server, the test client), checked line by line. It
// shows what the server is for: two clients logged in, a country and a
// civility created by one and seen by the other as broadcasts, the civility
// deleted and that deletion seen too, the server stopped by SIGTERM (it
// saves), started again on the same folder, and the country read back from
// the base a client streams. Every line names what happened in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Processus.h"

namespace {

using test_processus::TProcessus;
using namespace std::chrono_literals;

TEST(Demo, LeScenarioDeLaDemonstrationAboutit) {
  TProcessus demo("demo", "/bin/bash", {VR_SCRIPT_DEMO}, {"VR_DEMO_BUILD=" VR_DEMO_BUILD});
  ASSERT_TRUE(demo.Demarre());
  const auto fin = demo.AttendreFin(120s);
  ASSERT_TRUE(fin.has_value()) << demo.Journal();
  EXPECT_EQ(*fin, 0) << demo.Journal();
  auto vu = [&](const std::string& morceau) {
    return std::any_of(demo.Lignes().begin(), demo.Lignes().end(),
                       [&](const std::string& l) { return l.find(morceau) != std::string::npos; });
  };
  // The administrator's requests answered by their new identifiers, then True.
  EXPECT_TRUE(vu("identifiant 66")) << demo.Journal();
  EXPECT_TRUE(vu("identifiant 30")) << demo.Journal();
  // The witness saw the two creations with their records, and the deletion.
  EXPECT_TRUE(vu("[temoin] ")) << demo.Journal();
  EXPECT_TRUE(vu(", identifiant 66 : FRA France (Francaise)")) << demo.Journal();
  EXPECT_TRUE(vu(", identifiant 30 : ")) << demo.Journal();
  EXPECT_TRUE(vu("la table des civilit")) << demo.Journal();
  // The country came back from the restarted server's base.
  EXPECT_TRUE(vu(" : FRA France (Francaise)")) << demo.Journal();
  EXPECT_TRUE(vu("[lecteur] ")) << demo.Journal();
  // The clients show no answer as bare bytes, and the server names itself.
  for (const std::string& l : demo.Lignes()) {
    if (l.rfind("[admin] ", 0) != 0 && l.rfind("[temoin] ", 0) != 0 && l.rfind("[lecteur] ", 0) != 0) continue;
    EXPECT_EQ(l.find("reponse "), std::string::npos) << l;
    EXPECT_EQ(l.find(" 00"), std::string::npos) << l;
    EXPECT_EQ(l.find("0.0.0.0"), std::string::npos) << l;
  }
}

}  // namespace
