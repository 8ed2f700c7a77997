/*
 * Checks an HTTP client against a local server that answers each path with bytes chosen by the
 * test. The first tests call ExecuterRequeteHttp directly and read its result on return: status,
 * announced length, body, size cap, total delay and refused URLs. The last two go through
 * TTelechargementsHttp, which reports back through a message loop, so nothing arrives until that
 * loop runs. They check which thread gets the answer and that destroying the downloader drops it.
 */
#include "platform/http/ClientHttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/ServeurHttpLocal.h"

namespace {

using namespace std::chrono_literals;

String Texte(const std::vector<std::uint8_t>& octets) { return String(octets.begin(), octets.end()); }

TRequeteHttp Requete(const std::string& url) {
  TRequeteHttp r;
  r.Url = url;
  r.AgentUtilisateur = "Agent de test";
  // Bodies above 64 bytes are refused; the 70-byte cases below rely on this cap.
  r.TailleMaximale = 64;
  r.DelaiConnexionMs = 2000;
  r.DelaiTotalMs = 2000;
  return r;
}

struct CasHttp {
  const char* nom;
  std::string reponse;  // raw bytes on the wire
  bool recue;
  std::int32_t statut;
  // -1 when the answer carries no length, and also when it is refused.
  std::int64_t longueur;
  std::string corps;
};

void PrintTo(const CasHttp& c, std::ostream* os) { *os << c.nom; }

class ClientHttpCas : public ::testing::TestWithParam<CasHttp> {};

TEST_P(ClientHttpCas, ReponseRenduePourCeQuElleEst) {
  const CasHttp& c = GetParam();
  ServeurHttpLocal serveur;
  serveur.Repondre("/f", c.reponse);
  TReponseHttp r = ExecuterRequeteHttp(Requete(serveur.Base() + "f"));
  // The error text is printed on a mismatch, since a refused answer leaves nothing else to explain
  // it.
  EXPECT_EQ(r.Recue, c.recue) << r.Erreur;
  EXPECT_EQ(r.Statut, c.statut);
  EXPECT_EQ(r.LongueurAnnoncee, c.longueur);
  EXPECT_EQ(Texte(r.Corps), c.corps);
}

// Six bytes over the cap of 64 set in Requete; raising that cap to 70 or more would make the two
// refusal cases meaningless.
const std::string k70(70, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cas, ClientHttpCas,
    ::testing::Values(
        CasHttp{"AvecLongueur", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 200, 5, "hello"},
        CasHttp{"SansLongueurAnnonceeMoinsUn", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", true, 200, -1,
                "abc"},
        CasHttp{"PageDErreurEstUneReponse", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnon", true, 404, 3,
                "non"},
        CasHttp{"CorpsAnnonceTropLongRefuseSansRienGarder",
                "HTTP/1.1 200 OK\r\nContent-Length: 70\r\n\r\n" + k70, false, 200, -1, ""},
        CasHttp{"CorpsSansLongueurTropLongCoupeSansRienGarder",
                "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + k70, false, 200, -1, ""}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ClientHttp, AgentUtilisateurEtCheminEnvoyes) {
  ServeurHttpLocal serveur;
  serveur.RepondreCorps("/dossier/Module.xml", "ok");
  TReponseHttp r = ExecuterRequeteHttp(Requete(serveur.Base() + "dossier/Module.xml"));
  ASSERT_TRUE(r.Recue);
  auto requetes = serveur.Requetes();
  // Must stop the test on failure, because requetes[0] is read next.
  ASSERT_EQ(requetes.size(), 1u);
  // With a start position of 0, rfind can only match at the very beginning, so 0 means the request
  // starts with this line.
  EXPECT_EQ(requetes[0].rfind("GET /dossier/Module.xml HTTP/1.1\r\n", 0), 0u) << requetes[0];
  // The leading line break ties the match to the start of a header line.
  EXPECT_NE(requetes[0].find("\r\nUser-Agent: Agent de test\r\n"), std::string::npos) << requetes[0];
}

TEST(ClientHttp, ServeurMuetArreteParLeDelaiTotal) {
  ServeurHttpLocal serveur;
  serveur.RepondreCorps("/lent", "tard");
  // The answer comes after 3000 ms, far beyond the 200 ms total delay set below, while the
  // connection itself has 2000 ms.
  serveur.Retarder(3000ms);
  TRequeteHttp requete = Requete(serveur.Base() + "lent");
  requete.DelaiTotalMs = 200;
  TReponseHttp r = ExecuterRequeteHttp(requete);
  EXPECT_FALSE(r.Recue);
  EXPECT_TRUE(r.Corps.empty());
  EXPECT_FALSE(r.Erreur.empty());
}

TEST(ClientHttp, AutreSchemaQueHttpRefuse) {
  TReponseHttp r = ExecuterRequeteHttp(Requete("file:///etc/hostname"));
  EXPECT_FALSE(r.Recue);
  EXPECT_TRUE(r.Corps.empty());
}

TEST(ClientHttp, GardeBoucleLocaleRefuseUneAdresseExterieureSansConnexion) {
  ::setenv("VR_LOOPBACK_ONLY", "1", 1);
  // A documentation address: refused before any socket exists.
  TReponseHttp r = ExecuterRequeteHttp(Requete("http://192.0.2.1/module"));
  EXPECT_FALSE(r.Recue);
  EXPECT_EQ(r.Statut, 0);
}

// --- through the loop

TEST(TelechargementsHttp, ReponseRemiseSurLeFilDeLaBoucle) {
  ServeurHttpLocal serveur;
  serveur.RepondreCorps("/m", "contenu");
  TBoucleMessages boucle;
  // The only message this window gets is the guard timer, which ends the loop with code 1 instead
  // of leaving the test hanging.
  HWND garde = boucle.CreerFenetre([&](TMessage&) { boucle.PosterQuitter(1); });
  // Well above the request's own limit of 2000 ms, so the guard fires only if no answer is
  // delivered.
  boucle.SetTimer(garde, 1, 10000);
  std::thread::id filDuRetour;
  String corps;
  int appels = 0;
  {
    TTelechargementsHttp telechargements(boucle);
    telechargements.Lancer(Requete(serveur.Base() + "m"), [&](TReponseHttp& r) {
      ++appels;
      filDuRetour = std::this_thread::get_id();
      corps = Texte(r.Corps);
      boucle.PosterQuitter(0);
    });
    EXPECT_EQ(telechargements.EnCours(), 1);
    // Even if the server has already replied, the callback cannot have run: the loop has not
    // turned yet.
    EXPECT_EQ(appels, 0);
    // Executer returns the code given to PosterQuitter: 0 from the callback, 1 from the guard.
    EXPECT_EQ(boucle.Executer(), 0) << "no answer before the guard timer";
    EXPECT_EQ(telechargements.EnCours(), 0);
  }
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(filDuRetour, std::this_thread::get_id());
  EXPECT_EQ(corps, "contenu");
}

TEST(TelechargementsHttp, DestructionPendantLeTelechargementArreteSansAppeler) {
  ServeurHttpLocal serveur;
  serveur.RepondreCorps("/lent", "tard");
  serveur.Retarder(1500ms);
  TBoucleMessages boucle;
  int appels = 0;
  auto debut = std::chrono::steady_clock::now();
  {
    TTelechargementsHttp telechargements(boucle);
    TRequeteHttp requete = Requete(serveur.Base() + "lent");
    // Raised to 20 s so that a destructor waiting for the delay would break the 10 s bound below.
    requete.DelaiTotalMs = 20000;
    telechargements.Lancer(requete, [&](TReponseHttp&) { ++appels; });
    std::this_thread::sleep_for(50ms);
  }
  // Gives any answer left in the queue its chance to run; a late delivery would show up in appels.
  boucle.TraiterMessages();
  EXPECT_EQ(appels, 0);
  // Stopped by the abandon flag, not by the total delay.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 10s);
}

}  // namespace
