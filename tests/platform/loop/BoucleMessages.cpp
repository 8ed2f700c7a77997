#include "platform/loop/BoucleMessages.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A loop on a clock that moves only when the test says, with every handled
// message and every idle turn written down in order.
class BoucleTest : public ::testing::Test {
 protected:
  THorlogeManuelle horloge;
  TBoucleMessages boucle{horloge};
  std::vector<String> journal;
  std::vector<String> rapports;

  void SetUp() override {
    boucle.DefinirTraitementInactif([this] { journal.push_back("inactif"); });
    boucle.DefinirRapporteur([this](const String& t) { rapports.push_back(t); });
  }
  HWND Fenetre(const String& nom) {
    return boucle.CreerFenetre([this, nom](TMessage& m) {
      journal.push_back(nom + ":" + IntToStr(m.Msg) + ":" + IntToStr(std::int64_t(m.WParam)));
    });
  }
};

TEST_F(BoucleTest, MessagesDansLOrdreDEnvoiPuisInactifUneFois) {
  HWND a = Fenetre("a"), b = Fenetre("b");
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.PosterMessage(b, WM_USER, 2);
  boucle.PosterMessage(a, WM_USER + 1, 3);
  EXPECT_EQ(boucle.TraiterMessages(), 3);
  EXPECT_EQ(journal, (std::vector<String>{"a:1024:1", "b:1024:2", "a:1025:3", "inactif"}));
  journal.clear();
  EXPECT_EQ(boucle.TraiterMessages(), 0);
  EXPECT_EQ(journal, (std::vector<String>{"inactif"}));
}

// What a pass produced leaves once, after the pass: the gathered work runs
// after the messages and the idle turn, before each wait, and a routine that
// takes itself away runs no more.
TEST_F(BoucleTest, TravailRassembleApresLaPasseEtAvantChaqueAttente) {
  HWND a = Fenetre("a");
  const std::int32_t numero = boucle.AjouterAvantAttente([this] { journal.push_back("rassemble"); });
  int fois = 0;
  std::int32_t seul = 0;
  seul = boucle.AjouterAvantAttente([&] {
    ++fois;
    boucle.RetirerAvantAttente(seul);
  });
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.PosterMessage(a, WM_USER, 2);
  EXPECT_EQ(boucle.TraiterMessages(), 2);
  // After the messages and the idle turn, whatever ran before.
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(journal.back(), "rassemble");
  EXPECT_EQ(journal[journal.size() - 2], "inactif");
  journal.clear();
  boucle.AttendreEvenement(0);
  EXPECT_EQ(journal, std::vector<String>{"rassemble"});
  EXPECT_EQ(fois, 1);
  // A wait handed to another loop (the window's) is preceded by it too.
  journal.clear();
  boucle.DefinirAttente([this](int) { journal.push_back("attente"); });
  boucle.AttendreEvenement(0);
  boucle.DefinirAttente(nullptr);
  EXPECT_EQ(journal, (std::vector<String>{"rassemble", "attente"}));
  boucle.RetirerAvantAttente(numero);
  journal.clear();
  boucle.TraiterMessages();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "rassemble"), 0);
}

// A routine on demand runs at the gathering after it was asked for, once
// however often it was asked, in the order asked; asked during its own run it
// waits for the next gathering (a writer that a send made write again), and
// taken away once asked it does not run.
TEST_F(BoucleTest, TravailSurDemandeUneFoisParDemandeEtDansLOrdre) {
  std::int32_t a = 0, b = 0, c = 0;
  int relances = 1;
  a = boucle.AjouterAvantAttenteSurDemande([&] {
    journal.push_back("a");
    if (relances-- > 0) boucle.DemanderAvantAttente(a);
  });
  b = boucle.AjouterAvantAttenteSurDemande([&] { journal.push_back("b"); });
  c = boucle.AjouterAvantAttenteSurDemande([&] { journal.push_back("c"); });
  boucle.TraiterMessages();
  EXPECT_EQ(journal, std::vector<String>{"inactif"});
  journal.clear();
  boucle.DemanderAvantAttente(b);
  boucle.DemanderAvantAttente(a);
  boucle.DemanderAvantAttente(b);
  boucle.DemanderAvantAttente(c);
  boucle.RetirerAvantAttente(c);
  boucle.AttendreEvenement(0);
  EXPECT_EQ(journal, (std::vector<String>{"b", "a"}));
  journal.clear();
  boucle.AttendreEvenement(0);
  EXPECT_EQ(journal, std::vector<String>{"a"});
  journal.clear();
  boucle.AttendreEvenement(0);
  boucle.DemanderAvantAttente(c);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, std::vector<String>{"inactif"});
  boucle.RetirerAvantAttente(a);
  boucle.RetirerAvantAttente(b);
}

TEST_F(BoucleTest, MessageRepostePendantLeTraitementAttendLAppelSuivant) {
  HWND a = 0;
  a = boucle.CreerFenetre([&](TMessage& m) {
    journal.push_back("tour " + IntToStr(std::int64_t(m.WParam)));
    boucle.PosterMessage(a, WM_USER, m.WParam + 1);
  });
  boucle.PosterMessage(a, WM_USER, 1);
  EXPECT_EQ(boucle.TraiterMessages(), 1);
  EXPECT_EQ(boucle.TraiterMessages(), 1);
  // The queue was never empty: no idle turn.
  EXPECT_EQ(journal, (std::vector<String>{"tour 1", "tour 2"}));
}

TEST_F(BoucleTest, TimerDIntervalleNulNeBouclePas) {
  HWND a = Fenetre("a");
  boucle.SetTimer(a, 1, 0);
  horloge.Avancer(1);
  EXPECT_EQ(boucle.TraiterMessages(), 1);
}

TEST_F(BoucleTest, EnvoiAFenetreInconnueOuDetruiteEstRefuseEtPerdu) {
  HWND a = Fenetre("a");
  EXPECT_FALSE(boucle.PosterMessage(a + 100, WM_USER));
  boucle.PosterMessage(a, WM_USER, 7);
  boucle.DetruireFenetre(a);
  EXPECT_FALSE(boucle.PosterMessage(a, WM_USER));
  EXPECT_EQ(boucle.TraiterMessages(), 0);
  EXPECT_EQ(journal, (std::vector<String>{"inactif"}));
}

TEST_F(BoucleTest, TimerTombeAEcheanceSansRafaleEtSArrete) {
  HWND a = Fenetre("a");
  ASSERT_TRUE(boucle.SetTimer(a, 5, 100));
  EXPECT_EQ(boucle.DelaiProchainTimer(), 100);
  horloge.Avancer(99);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"inactif"}));
  journal.clear();
  horloge.Avancer(1);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"a:275:5", "inactif"}));
  journal.clear();
  // Three intervals late: one message, the next one an interval later.
  horloge.Avancer(350);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"a:275:5", "inactif"}));
  EXPECT_EQ(boucle.DelaiProchainTimer(), 100);
  journal.clear();
  EXPECT_TRUE(boucle.KillTimer(a, 5));
  EXPECT_FALSE(boucle.KillTimer(a, 5));
  horloge.Avancer(1000);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"inactif"}));
  EXPECT_EQ(boucle.DelaiProchainTimer(), -1);
}

TEST_F(BoucleTest, TimerRelanceRepartDeZeroEtFenetreDetruiteLeCoupe) {
  HWND a = Fenetre("a");
  boucle.SetTimer(a, 1, 100);
  horloge.Avancer(80);
  boucle.SetTimer(a, 1, 100);
  horloge.Avancer(80);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"inactif"}));
  boucle.DetruireFenetre(a);
  horloge.Avancer(1000);
  EXPECT_EQ(boucle.TraiterMessages(), 0);
  EXPECT_FALSE(boucle.SetTimer(a, 1, 100));
}

TEST_F(BoucleTest, MessagesPostesPasseDevantLesTimers) {
  HWND a = Fenetre("a");
  boucle.SetTimer(a, 9, 10);
  horloge.Avancer(10);
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"a:1024:1", "a:275:9", "inactif"}));
}

TEST_F(BoucleTest, ExceptionDUnGestionnaireEstRapporteeEtLaBoucleContinue) {
  HWND mauvaise = boucle.CreerFenetre([](TMessage&) { throw std::runtime_error("panne"); });
  HWND inconnue = boucle.CreerFenetre([](TMessage&) { throw 42; });
  HWND a = Fenetre("a");
  boucle.PosterMessage(mauvaise, WM_USER);
  boucle.PosterMessage(inconnue, WM_USER);
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.DefinirTraitementInactif([] { throw Exception("inactif en panne"); });
  EXPECT_EQ(boucle.TraiterMessages(), 3);
  EXPECT_EQ(journal, (std::vector<String>{"a:1024:1"}));
  EXPECT_EQ(rapports, (std::vector<String>{"panne", "Exception inconnue", "inactif en panne"}));
}

TEST_F(BoucleTest, GestionnaireQuiDetruitSaFenetreNeLaTouchePlus) {
  HWND a = 0;
  a = boucle.CreerFenetre([&](TMessage& m) {
    boucle.DetruireFenetre(a);
    journal.push_back("vu " + IntToStr(std::int64_t(m.WParam)));
  });
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.PosterMessage(a, WM_USER, 2);
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"vu 1", "inactif"}));
}

TEST_F(BoucleTest, ExecuterFinitSurQuitterApresLesMessagesAnterieurs) {
  HWND a = Fenetre("a");
  bool fin = false;
  boucle.DefinirTraitementFin([&] { fin = true; });
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.PosterQuitter(3);
  boucle.PosterMessage(a, WM_USER, 2);
  EXPECT_EQ(boucle.Executer(), 3);
  EXPECT_TRUE(fin);
  EXPECT_EQ(journal, (std::vector<String>{"a:1024:1"}));
}

TEST(Boucle, EnvoiDUnAutreThreadReveilleLAttente) {
  TBoucleMessages boucle;  // real clock: Executer waits in epoll
  std::vector<WPARAM> recus;
  HWND a = boucle.CreerFenetre([&](TMessage& m) {
    recus.push_back(m.WParam);
    if (m.WParam == 2) boucle.PosterQuitter(0);
  });
  std::thread autre([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    boucle.PosterMessage(a, WM_USER, 1);
    boucle.PosterMessage(a, WM_USER, 2);
  });
  EXPECT_EQ(boucle.Executer(), 0);
  autre.join();
  EXPECT_EQ(recus, (std::vector<WPARAM>{1, 2}));
}

TEST(Boucle, TimerReelReveilleLAttente) {
  TBoucleMessages boucle;
  HWND a = boucle.CreerFenetre([&](TMessage& m) {
    if (m.Msg == WM_TIMER) boucle.PosterQuitter(int(m.WParam));
  });
  boucle.SetTimer(a, 4, 5);
  EXPECT_EQ(boucle.Executer(), 4);
}

TEST_F(BoucleTest, DescripteurPretAppelleSonGestionnaireQuiPeutSeRetirer) {
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  int appels = 0;
  ASSERT_TRUE(boucle.AjouterDescripteur(tube[0], EPOLLIN, [&](int fd, std::uint32_t ev) {
    ++appels;
    EXPECT_EQ(fd, tube[0]);
    EXPECT_TRUE(ev & EPOLLIN);
    boucle.RetirerDescripteur(fd);
  }));
  EXPECT_FALSE(boucle.AjouterDescripteur(tube[0], EPOLLIN, [](int, std::uint32_t) {}));
  boucle.TraiterMessages();
  EXPECT_EQ(appels, 0);
  ASSERT_EQ(write(tube[1], "x", 1), 1);
  boucle.TraiterMessages();
  EXPECT_EQ(appels, 1);
  boucle.TraiterMessages();  // still readable, but no longer watched
  EXPECT_EQ(appels, 1);
  EXPECT_FALSE(boucle.RetirerDescripteur(tube[0]));
  close(tube[0]);
  close(tube[1]);
}

// Work posted after the events waits for what is queued and for every
// descriptor ready meanwhile, oldest first; a descriptor that stays ready
// holds it back no longer than its longest wait. It keeps the loop from
// sleeping, and a destroyed window's goes with it.
TEST_F(BoucleTest, TravailPosteApresLesEvenementsLesLaissePasserSansAttendrePlusQueSaBorne) {
  HWND travail = boucle.CreerFenetre([this](TMessage& m) {
    journal.push_back("travail:" + IntToStr(std::int64_t(m.WParam)));
    if (m.LParam) boucle.PosterQuitter();
  });
  HWND n = Fenetre("n");
  const auto sansInactif = [this] {
    std::vector<String> v;
    for (const String& e : journal)
      if (e != "inactif") v.push_back(e);
    journal.clear();
    return v;
  };
  boucle.PosterApresEvenements(travail, WM_USER, 0);
  boucle.AttendreEvenement(-1);  // work waits: no sleep
  boucle.TraiterMessages();
  EXPECT_EQ(sansInactif(), (std::vector<String>{"travail:0"}));

  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  bool vider = true;
  ASSERT_TRUE(boucle.AjouterDescripteur(tube[0], EPOLLIN, [&](int fd, std::uint32_t) {
    journal.push_back("tube");
    if (vider) {
      char c;
      ASSERT_EQ(read(fd, &c, 1), 1);
    } else {
      horloge.Avancer(8);
    }
  }));
  boucle.PosterApresEvenements(travail, WM_USER, 1);
  boucle.PosterApresEvenements(travail, WM_USER, 2, 1);
  boucle.PosterMessage(n, WM_USER, 3);
  ASSERT_EQ(write(tube[1], "xy", 2), 2);
  boucle.Executer();
  EXPECT_EQ(sansInactif(), (std::vector<String>{"n:1024:3", "tube", "tube", "travail:1", "travail:2"}));

  // A descriptor that stays ready: the work goes once it has waited 20 ms.
  vider = false;
  ASSERT_EQ(write(tube[1], "z", 1), 1);
  boucle.PosterApresEvenements(travail, WM_USER, 4, 1);
  boucle.Executer();
  std::vector<String> passes = sansInactif();
  passes.resize(std::min<std::size_t>(passes.size(), 4));  // the descriptor queued before the quit follows
  EXPECT_EQ(passes, (std::vector<String>{"tube", "tube", "tube", "travail:4"})) << "8 ms each: the third reaches 24 ms";
  boucle.RetirerDescripteur(tube[0]);
  boucle.TraiterMessages();

  boucle.PosterApresEvenements(travail, WM_USER, 5);
  boucle.DetruireFenetre(travail);
  EXPECT_FALSE(boucle.MessagesEnAttente());
  EXPECT_EQ(boucle.TraiterMessages(), 0);
  close(tube[0]);
  close(tube[1]);
}

// A wait that runs the loop step by step must neither sleep past what is
// already queued nor past a descriptor that becomes ready.
TEST_F(BoucleTest, AttendreEvenementRevientDesQuUnMessageOuUnDescripteurEstLa) {
  HWND a = Fenetre("a");
  boucle.PosterMessage(a, WM_USER, 1);
  boucle.AttendreEvenement(-1);  // the queue holds a message: no wait at all
  boucle.TraiterMessages();
  EXPECT_EQ(journal, (std::vector<String>{"a:1024:1", "inactif"}));

  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  int appels = 0;
  ASSERT_TRUE(boucle.AjouterDescripteur(tube[0], EPOLLIN, [&](int fd, std::uint32_t) {
    ++appels;
    char c;
    ASSERT_EQ(read(fd, &c, 1), 1);
  }));
  std::thread autre([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(write(tube[1], "x", 1), 1);
  });
  boucle.AttendreEvenement(-1);
  autre.join();
  boucle.TraiterMessages();
  EXPECT_EQ(appels, 1);
  boucle.AttendreEvenement(1);  // nothing comes: the bound ends it
  boucle.RetirerDescripteur(tube[0]);
  close(tube[0]);
  close(tube[1]);
}

// A pipe holding two bytes and a handler that takes one byte per call: each
// call must find its byte, however the loop is driven.
enum class TConduite { PasAPas, Executer };
void PrintTo(TConduite c, std::ostream* os) { *os << (c == TConduite::PasAPas ? "PasAPas" : "Executer"); }

class BoucleDescripteur : public ::testing::TestWithParam<TConduite> {};

TEST_P(BoucleDescripteur, UnSeulAppelEnAttenteParDescripteur) {
  THorlogeManuelle horloge;
  TBoucleMessages boucle{horloge};
  int tube[2];
  ASSERT_EQ(pipe2(tube, O_NONBLOCK), 0);
  ASSERT_EQ(write(tube[1], "ab", 2), 2);
  int appels = 0, vides = 0;
  ASSERT_TRUE(boucle.AjouterDescripteur(tube[0], EPOLLIN, [&](int fd, std::uint32_t) {
    ++appels;
    char c;
    if (read(fd, &c, 1) != 1) ++vides;
  }));
  if (GetParam() == TConduite::PasAPas) {
    for (int passe = 0; passe < 4; ++passe) boucle.TraiterMessages();
  } else {
    boucle.DefinirTraitementInactif([&] { boucle.PosterQuitter(); });
    boucle.Executer();
  }
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(vides, 0) << "a call found nothing to read";
  boucle.RetirerDescripteur(tube[0]);
  close(tube[0]);
  close(tube[1]);
}

INSTANTIATE_TEST_SUITE_P(Conduites, BoucleDescripteur, ::testing::Values(TConduite::PasAPas, TConduite::Executer),
                         [](const auto& info) {
                           return std::string(info.param == TConduite::PasAPas ? "PasAPas" : "Executer");
                         });

}  // namespace

namespace {

bool Lisible(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// What another loop that drives this one watches: the epoll descriptor says
// when a pass has work, and a pass that leaves a message says so too.
TEST_F(BoucleTest, DescripteurDAttenteDitQuandUnePasseATravail) {
  const int fd = boucle.DescripteurAttente();
  HWND a = Fenetre("a");
  boucle.TraiterMessages();
  EXPECT_FALSE(Lisible(fd));
  std::thread autre([&] { boucle.PosterMessage(a, WM_USER, 7); });
  autre.join();
  EXPECT_TRUE(Lisible(fd));
  boucle.TraiterMessages();
  EXPECT_FALSE(Lisible(fd));
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  boucle.AjouterDescripteur(tube[0], EPOLLIN, [&](int f, std::uint32_t) {
    char c;
    [[maybe_unused]] auto n = ::read(f, &c, 1);
  });
  ASSERT_EQ(::write(tube[1], "x", 1), 1);
  EXPECT_TRUE(Lisible(fd));
  boucle.TraiterMessages();
  EXPECT_FALSE(Lisible(fd));
  boucle.RetirerDescripteur(tube[0]);
  close(tube[0]);
  close(tube[1]);
}

TEST_F(BoucleTest, MessagePosteDansUnePasseResteSignaleEnAttente) {
  HWND a = 0;
  int tours = 0;
  a = boucle.CreerFenetre([&](TMessage&) {
    if (++tours == 1) boucle.PosterMessage(a, WM_USER);
  });
  boucle.PosterMessage(a, WM_USER);
  boucle.TraiterMessages();
  // The repost waits for the next pass, even once its wake-up was read.
  EXPECT_TRUE(boucle.MessagesEnAttente());
  boucle.TraiterMessages();
  EXPECT_FALSE(boucle.MessagesEnAttente());
  EXPECT_EQ(tours, 2);
}

// A replaced wait gets the delay epoll would have waited, is skipped when the
// queue already holds something, and an exception from it is reported.
TEST_F(BoucleTest, AttenteRemplaceeRecoitLeDelaiDuProchainTimer) {
  std::vector<int> delais;
  boucle.DefinirAttente([&](int delai) {
    delais.push_back(delai);
    if (delai == 7) throw std::runtime_error("attente en panne");
  });
  HWND a = Fenetre("a");
  boucle.AttendreEvenement(-1);
  boucle.AttendreEvenement(30);
  boucle.SetTimer(a, 1, 50);
  boucle.AttendreEvenement(-1);
  boucle.AttendreEvenement(20);
  horloge.Avancer(43);
  boucle.AttendreEvenement(-1);
  EXPECT_EQ(delais, (std::vector<int>{-1, 30, 50, 20, 7}));
  EXPECT_EQ(rapports, (std::vector<String>{"attente en panne"}));
  boucle.PosterMessage(a, WM_USER);
  boucle.AttendreEvenement(-1);
  EXPECT_EQ(delais.size(), 5u);
  boucle.DefinirAttente(nullptr);
  boucle.TraiterMessages();
  horloge.Avancer(7);
  boucle.AttendreEvenement(-1);  // epoll again: the timer is due, no wait
  EXPECT_EQ(delais.size(), 5u);
}

TEST_F(BoucleTest, TraitementFinSeulPourUneAutreBoucle) {
  int fins = 0;
  boucle.DefinirTraitementFin([&] {
    ++fins;
    throw std::runtime_error("fin en panne");
  });
  boucle.ExecuterTraitementFin();
  EXPECT_EQ(fins, 1);
  EXPECT_EQ(rapports, (std::vector<String>{"fin en panne"}));
}

}  // namespace
