/*
 * Performs HTTP GETs with libcurl, either directly in the calling thread or on one thread per
 * download. A worker fills the answer in its own work record, then posts the record's number to a
 * private window; the loop takes the record out of the shared map, joins the thread and calls the
 * routine. The map is guarded by a mutex, which is held neither during a join nor during the
 * routine. One atomic flag stops all the transfers when the downloads object is destroyed.
 */
#include "platform/http/ClientHttp.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include "platform/net/SocketTcp.h"

namespace {

constexpr UINT WM_HTTP_TERMINE = WM_USER + 0x48;

// Workers may start at the same moment: call_once makes the others wait until the global set-up is
// finished, before any of them creates a handle.
void InitialiserCurl() {
  static std::once_flag fait;
  std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl calls this for each connection it opens, those of redirects included, so the address
// check covers every hop. A refused address makes the connection fail.
curl_socket_t OuvrirSocket(void*, curlsocktype, curl_sockaddr* adresse) {
  if (!net::AdresseAtteignable(&adresse->addr)) return CURL_SOCKET_BAD;
  return ::socket(adresse->family, adresse->socktype | SOCK_CLOEXEC, adresse->protocol);
}

struct TReception {
  std::vector<std::uint8_t>* corps;
  std::size_t maximum;
  bool depasse = false;
  const std::atomic<bool>* abandon;
};

std::size_t Ecrire(char* donnees, std::size_t taille, std::size_t nombre, void* contexte) {
  auto* r = static_cast<TReception*>(contexte);
  std::size_t n = taille * nombre;
  // Checked before the bytes are kept, so the body never exceeds the maximum: with 90 bytes held
  // and a maximum of 100, a block of 10 fits and a block of 11 ends the transfer.
  if (r->corps->size() + n > r->maximum) {
    r->depasse = true;
    return 0;  // makes libcurl stop with a write error
  }
  r->corps->insert(r->corps->end(), donnees, donnees + n);
  return n;
}

int Progression(void* contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* r = static_cast<TReception*>(contexte);
  // A non-zero answer makes libcurl abort. It also calls this while no data arrives, so a stalled
  // transfer notices the flag too.
  return (r->abandon && r->abandon->load()) ? 1 : 0;
}

}  // namespace

TReponseHttp ExecuterRequeteHttp(const TRequeteHttp& requete, const std::atomic<bool>* abandon) {
  InitialiserCurl();
  TReponseHttp reponse;
  CURL* curl = curl_easy_init();
  if (!curl) {
    reponse.Erreur = "libcurl indisponible";
    return reponse;
  }
  TReception reception{&reponse.Corps, requete.TailleMaximale, false, abandon};
  const std::string url = Cp1252VersUtf8(requete.Url);
  const std::string agent = Cp1252VersUtf8(requete.AgentUtilisateur);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  if (!agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  // Without this libcurl may use signals for its timeouts, which does not suit a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Direct access: no proxy taken from the environment.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(requete.DelaiConnexionMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(requete.DelaiTotalMs));
  // Refuses at once a body whose announced length is too long; Ecrire catches the ones that
  // announce no length.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(requete.TailleMaximale));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Ecrire);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reception);
  // The progress routine, and with it the abandon flag, is ignored unless this is 0.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progression);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &reception);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &OuvrirSocket);

  CURLcode code = curl_easy_perform(curl);
  long statut = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
  curl_off_t longueur = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &longueur);
  curl_easy_cleanup(curl);

  reponse.Statut = std::int32_t(statut);
  reponse.LongueurAnnoncee = longueur;
  if (code == CURLE_OK) {
    reponse.Recue = true;
  } else {
    // A partial body is never handed over; the status and announced length stay, as they may have
    // come before the failure.
    reponse.Corps.clear();
    if (reception.depasse || code == CURLE_FILESIZE_EXCEEDED)
      reponse.Erreur = "Réponse trop longue"_cp;
    else
      reponse.Erreur = Utf8VersCp1252(curl_easy_strerror(code));
  }
  return reponse;
}

TTelechargementsHttp::TTelechargementsHttp(TBoucleMessages& boucle) : boucle_(boucle) {
  fenetre_ = boucle_.CreerFenetre([this](TMessage& m) {
    if (m.Msg == WM_HTTP_TERMINE) Terminer(m.WParam);
  });
}

TTelechargementsHttp::~TTelechargementsHttp() {
  abandon_ = true;
  // Emptied under the lock but joined outside it; the window goes last, since workers still post
  // to it until they are joined.
  std::map<WPARAM, std::unique_ptr<TTravail>> travaux;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    travaux.swap(travaux_);
  }
  for (auto& [numero, travail] : travaux)
    if (travail->fil.joinable()) travail->fil.join();
  // Drops the answers already posted.
  boucle_.DetruireFenetre(fenetre_);
}

void TTelechargementsHttp::Lancer(const TRequeteHttp& requete, TRetour retour) {
  auto travail = std::make_unique<TTravail>();
  travail->retour = std::move(retour);
  TTravail* t = travail.get();
  // Held until the thread is stored in its record, so that whoever takes the record from the map
  // finds a thread to join.
  std::lock_guard<std::mutex> garde(verrou_);
  WPARAM numero = ++dernier_;
  travaux_.emplace(numero, std::move(travail));
  t->fil = std::thread([this, t, numero, requete] {
    t->reponse = ExecuterRequeteHttp(requete, &abandon_);
    boucle_.PosterMessage(fenetre_, WM_HTTP_TERMINE, numero);
  });
}

std::int32_t TTelechargementsHttp::EnCours() const {
  std::lock_guard<std::mutex> garde(verrou_);
  return std::int32_t(travaux_.size());
}

void TTelechargementsHttp::Terminer(WPARAM numero) {
  std::unique_ptr<TTravail> travail;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    auto it = travaux_.find(numero);
    if (it == travaux_.end()) return;
    travail = std::move(it->second);
    travaux_.erase(it);
  }
  // Posting is the worker's last act, so this wait is short, and after it the answer can be read
  // without a lock. The routine may call Lancer, as the mutex is free.
  if (travail->fil.joinable()) travail->fil.join();
  if (travail->retour) travail->retour(travail->reponse);
}
