// The cost of the server's mail, against a real SMTP server on 127.0.0.1
// (Debian's aiosmtpd, tests/tools/serveur_smtp.py) over STARTTLS with a
// certificate the benchmark makes with openssl.
//
// A batch of 100 HTML mails sent in one session by the server, beside the
// same 100 mails sent by Python's smtplib in one session (timed by Python
// itself, without its start-up), in the same run.
//
// The requests of the clients while a support mail goes out with a base of
// some 50 MB attached: the server runs in a child process with its own loop
// and answers every request at once; 99 clients in a process of their own
// each keep one request in flight; a prober in another process keeps one
// more and times its answers: their 99th percentile while the mail is packed
// and sent, beside the same with the server doing nothing else.
//
// At the end, one line per comparison:
//   100 mails in one session: <r>x Python's smtplib (goal <= 2x)
//   requests while a support mail with a 50 MB base goes out, p99: <r>x idle p99 (goal <= 3x)
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RequetesPendantTravail.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/VieBase.h"
#include "platform/loop/BoucleMessages.h"
#include "services/CourrierAssistance.h"
#include "services/EnvoiCourriersHtml.h"
#include "services/ParametresInternet.h"

namespace {

constexpr int kClientsFond = 99;
constexpr int kCourriers = 100;
constexpr std::uint32_t kCodeAssistance = 0x1237;
constexpr int kRequetesAuRepos = 3000;
constexpr int kFichiersAnnexes = 2;
constexpr std::size_t kTailleAnnexe = 25u << 20;
constexpr std::chrono::seconds kBorne{600};

using Horloge = std::chrono::steady_clock;

std::uint16_t g_portSmtp = 0;
pid_t g_smtp = -1;
TBoucleMessages* g_boucle = nullptr;
bool g_envoye = false;

class TApplicationBench : public TApplicationBaseNeutre {
 public:
  void TraiterMessagesEnAttente() override {
    if (g_boucle) g_boucle->TraiterMessages();
  }
};

class TSessionServeur : public TSessionBanc {
 public:
  explicit TSessionServeur(TBoucleMessages& boucle) : TSessionBanc(boucle) {
    OnExecutionRequete = [](TSvClientServeur* s, std::int32_t n, std::uint32_t code, std::uint32_t,
                            const std::uint8_t*, std::uint32_t) {
      if (code == kCodeAssistance) g_envoye = EnvoyerBaseAssistance();
      Repondre(s, n);
    };
  }
};

std::uint16_t LancerServeur(pid_t& enfant) {
  return LancerServeurBanc<TSessionServeur>(enfant, [](TBoucleMessages& boucle) {
    g_boucle = &boucle;
    DefinirBoucleCourante(&boucle);
    static TApplicationBench application;
    application.FichierBase().Charge = true;
    application.FichierBase().NomFichier = "Bench.SMP";
    application.FichierBase().Repertoire = g_banc.dossier;
    DefinirApplicationBase(&application);
    HookIdentiteProduit = &InitialiserIdentiteProduit;
    HookFicheEnvoiBaseAssistance = [](TCourrierAssistanceVR& c) {
      c.Description = {"La base ne s'ouvre plus."};
      c.Etablissement = "Lycee";
      c.Expediteur = "M. Martin";
      c.Telephone = "0123456789";
      c.Destinataire = "sav@x.test";
      return true;
    };
  });
}

// The SMTP server in a child process: its port, 0 when it did not start.
std::uint16_t LancerServeurSmtp(pid_t& enfant) {
  int tube[2];
  if (::pipe(tube) != 0) return 0;
  enfant = ::fork();
  if (enfant == 0) {
    ::dup2(tube[1], 1);
    ::close(tube[0]);
    const std::string script = VR_SOURCE_DIR "/tests/tools/serveur_smtp.py";
    const std::string courriels = g_banc.dossier + "/courriels";
    const std::string cert = g_banc.dossier + "/cert.pem", cle = g_banc.dossier + "/cle.pem";
    ::execl("/usr/bin/python3", "python3", script.c_str(), courriels.c_str(), "--tls", cert.c_str(), cle.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(tube[1]);
  std::string ligne;
  char c;
  while (::read(tube[0], &c, 1) == 1 && c != '\n') ligne += c;
  ::close(tube[0]);
  if (ligne.rfind("PRET ", 0) != 0) return 0;
  return std::uint16_t(std::stoi(ligne.substr(5)));
}

std::string Corps(int i) {
  std::string html = "<html><body><h1>Emploi du temps " + std::to_string(i) + "</h1>\r\n";
  for (int l = 0; l < 40; ++l) html += "<p>Lundi 8h-9h Math&eacute;matiques salle " + std::to_string(l) + "</p>\r\n";
  return html + "</body></html>";
}

struct Resultats {
  double lotSecondes = 0, smtplibSecondes = 0;
  TResultatsTravail envoi;
  std::int64_t octetsBase = 0;
} g_resultats;

void BM_LotDeCentCourriers(benchmark::State& state) {
  for (auto _ : state) {
    TEnvoiCourriersHtml lot("VARDELLO", "VARDELLO Version 6.0.7.2");
    for (int i = 0; i < kCourriers; ++i) {
      TCourrierHtml* c = lot.NouveauCourrier();
      c->Destinataires(0).push_back("prof" + std::to_string(i) + "@x.test");
      c->Sujet = "Emploi du temps " + std::to_string(i);
      c->DefinirCorpsHtml(Corps(i));
    }
    const auto debut = Horloge::now();
    TResultat* r = lot.Envoyer();
    g_resultats.lotSecondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    if (!r || r->EstErreur()) {
      state.SkipWithError("the batch failed");
      return;
    }
    state.SetIterationTime(g_resultats.lotSecondes);
  }
}
BENCHMARK(BM_LotDeCentCourriers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The peer: the same mails, one session, STARTTLS, timed inside Python.
void BM_SmtplibCentCourriers(benchmark::State& state) {
  const std::string script = g_banc.dossier + "/pair.py";
  {
    std::ofstream f(script);
    f << "import smtplib, ssl, time\n"
         "from email.message import EmailMessage\n"
         "corps = []\n"
         "for i in range(" << kCourriers << "):\n"
         "    h = '<html><body><h1>Emploi du temps %d</h1>\\r\\n' % i\n"
         "    for l in range(40): h += '<p>Lundi 8h-9h Math&eacute;matiques salle %d</p>\\r\\n' % l\n"
         "    m = EmailMessage(); m['From'] = '\"N\" <a@x.test>'; m['To'] = 'prof%d@x.test' % i\n"
         "    m['Subject'] = 'Emploi du temps %d' % i\n"
         "    m.set_content(h + '</body></html>', subtype='html')\n"
         "    corps.append(m)\n"
         "debut = time.perf_counter()\n"
         "s = smtplib.SMTP('127.0.0.1', " << g_portSmtp << ")\n"
         "s.starttls(context=ssl.create_default_context())\n"
         "for m in corps: s.send_message(m)\n"
         "s.quit()\n"
         "print(time.perf_counter() - debut)\n";
  }
  for (auto _ : state) {
    FILE* p = ::popen(("/usr/bin/python3 '" + script + "'").c_str(), "r");
    double secondes = 0;
    if (!p || std::fscanf(p, "%lf", &secondes) != 1) {
      if (p) ::pclose(p);
      state.SkipWithError("smtplib failed");
      return;
    }
    ::pclose(p);
    g_resultats.smtplibSecondes = secondes;
    state.SetIterationTime(secondes);
  }
}
BENCHMARK(BM_SmtplibCentCourriers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_AssistancePendantLesRequetes(benchmark::State& state) {
  for (auto _ : state) {
    const bool ok = MesurerAvecSonde(
        g_banc.port, kRequetesAuRepos, [] { return EnvoyerEtAttendre(g_banc.port, kCodeAssistance, kBorne); },
        g_resultats.envoi);
    // The batches above left their mails in the folder too: the support mail
    // is the one that holds the base.
    bool arrive = false;
    for (const auto& e : std::filesystem::directory_iterator(g_banc.dossier + "/courriels"))
      if (e.path().extension() == ".eml" && e.file_size() >= std::uintmax_t(kFichiersAnnexes * kTailleAnnexe))
        arrive = true;
    if (!ok || !arrive) {
      state.SkipWithError("the support mail did not arrive whole");
      return;
    }
    state.SetIterationTime(g_resultats.envoi.travailSecondes);
  }
}
BENCHMARK(BM_AssistancePendantLesRequetes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Side files of bytes that do not compress, so that the attachment keeps
// the base's size.
bool Generer() {
  ::setenv("VR_REGISTRE_UTILISATEUR", (g_banc.dossier + "/registre").c_str(), 1);
  ::setenv("SSL_CERT_FILE", (g_banc.dossier + "/cert.pem").c_str(), 1);
  std::string octets(kTailleAnnexe, '\0');
  std::uint32_t x = 2463534242u;
  for (int i = 0; i < kFichiersAnnexes; ++i) {
    for (char& c : octets) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = char(x);
    }
    std::ofstream f(g_banc.dossier + "/Bench.A" + std::to_string(i), std::ios::binary);
    f << octets;
  }
  g_resultats.octetsBase = TailleFichiersBase(g_banc.dossier + "/Bench.SMP");
  std::filesystem::create_directory(g_banc.dossier + "/courriels");
  const std::string certificat = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                                 g_banc.dossier + "/cle.pem' -out '" + g_banc.dossier +
                                 "/cert.pem' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
                                 ">/dev/null 2>&1";
  return std::system(certificat.c_str()) == 0;
}

// The SMTP server, and the server's mail settings pointing at it.
bool DemarrerSmtp() {
  if ((g_portSmtp = LancerServeurSmtp(g_smtp)) == 0) {
    std::fprintf(stderr, "bench_courrier: the SMTP server did not start (python3-aiosmtpd)\n");
    return false;
  }
  TypeParametresInternet p;
  p.Renseigne = true;
  p.NomServeur = "127.0.0.1";
  p.PortIpServeur = g_portSmtp;
  p.NomExpediteur = "N";
  p.AdresseExpediteur = "a@x.test";
  EcrireParametresInternet(p);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TBancServeur b;
  b.nom = "courrier";
  b.generer = &Generer;
  b.demarrer = &DemarrerSmtp;
  b.arreter = [] {
    if (g_smtp > 0) {
      ::kill(g_smtp, SIGTERM);
      ::waitpid(g_smtp, nullptr, 0);
    }
  };
  b.lancer = &LancerServeur;
  b.clientsFond = kClientsFond;
  b.rapport = [] {
    const Resultats& r = g_resultats;
    std::printf("base: %.1f MB\n", double(r.octetsBase) / 1e6);
    if (r.lotSecondes > 0 && r.smtplibSecondes > 0)
      std::printf("100 mails in one session: %.2fx Python's smtplib (goal <= 2x)\n", r.lotSecondes / r.smtplibSecondes);
    if (r.envoi.p99Repos > 0 && r.envoi.p99Travail > 0)
      std::printf("requests while a support mail with a 50 MB base goes out, p99: %.2fx idle p99 (goal <= 3x; "
                  "%.0f us against %.0f us, the sending %.1f s)\n",
                  r.envoi.p99Travail / r.envoi.p99Repos, r.envoi.p99Travail, r.envoi.p99Repos,
                  r.envoi.travailSecondes);
  };
  return ExecuterBancServeur(argc, argv, b);
}
