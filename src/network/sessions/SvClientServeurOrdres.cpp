// Network orders over a session: an order is written in its request form,
// sent to the peer, run there and its response form comes back into the very
// order that was sent. A synchronous order waits inside the message loop, so
// sockets, timers and other requests run meanwhile; one order waits at a time.
#include "kernel/objects/Formatter.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/sessions/SvClientServeur.h"
#include "network/transport/TableClients.h"
#include "network/transport/TraceSimple.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr WPARAM kTimerAttenteOrdre = 1;


std::span<const std::uint8_t> OctetsDe(TCustomFormatter& formatter) {
  return {formatter.Memoire(), std::size_t(formatter.Taille())};
}

}  // namespace

TResultat* TSvClientServeur::EnvoyerOrdreReseauSynchrone(TOrdreReseau* ordre, bool afficherAttente) {
  // One order waits at a time: a second one from inside the wait (a timer, a
  // request) is told so instead of being taken for a success.
  if (attente_) return new TErreur("TSvClientServeur.EnvoyerOrdreReseauSynchrone : un ordre attend déjà sa réponse"_cp);
  if (!ordre) return nullptr;
  attente_ = true;
  bool afficher = afficherAttente;
  AvantOrdreSynchrone(afficher);
  reponseRecue_ = false;
  statutReponse_ = 0;
  reponse_.clear();
  reponsePresente_ = false;

  const bool attendreReponse = ordre->AttendreReponse;
  const bool envoye = TcpActif();
  {
    TBinaryFormatter requete;
    requete.EcrireObjet(ordre, &TFSModeRequete::Classe());
    if (envoye) {
      Tcp()->EnvoyerOrdreReseau(Tcp()->DestinataireChangement(0), ordre->ClassName(), OctetsDe(requete));
    } else {
      // Nothing went out: no answer can come.
      reponseRecue_ = true;
    }
  }
  if (attendreReponse) {
    // The wait runs the loop, whose idle work frees temporary objects: the
    // order must outlive its own wait.
    const bool temporaire = ordre->EstTemporaire();
    if (temporaire) ordre->RendrePermanent();
    AttendreReponseOrdre();
    if (temporaire) ordre->RendreTemporaire();
    // Gave up while the peer may still answer: that answer must not be
    // taken for the answer of a later order.
    if (envoye && !reponsePresente_ && TcpActif()) reponsesEnRetard_.push_back(ordre->ClassName());
  }

  TResultat* resultat = nullptr;
  if (reponsePresente_) {
    TBinaryFormatter reponse;
    reponse.EcrireTampon(reponse_.data(), std::int32_t(reponse_.size()));
    reponse.DefinirPosition(0);
    try {
      resultat = LireReponseOrdre(ordre, reponse);
    } catch (const Exception& e) {
      resultat = new TErreur("TSvClientServeur.EnvoyerOrdreReseauSynchrone : "_cp + e.Message);
    }
  } else if (attendreReponse) {
    resultat = new TErreur(kTexteSansReponse);
  }
  reponse_.clear();
  reponse_.shrink_to_fit();
  reponsePresente_ = false;
  ApresOrdreSynchrone(afficher);
  attente_ = false;
  return resultat;
}

void TSvClientServeur::AttendreReponseOrdre() {
  TBoucleMessages* boucle = Tcp() ? Tcp()->Boucle() : nullptr;
  if (!boucle) return;
  bool expire = false;
  const HWND fenetre = boucle->CreerFenetre([&expire](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == kTimerAttenteOrdre) expire = true;
  });
  boucle->SetTimer(fenetre, kTimerAttenteOrdre, std::uint32_t(DelaiAttenteOrdre > 0 ? DelaiAttenteOrdre : 1));
  while (!reponseRecue_ && !expire && !boucle->Termine()) {
    if (boucle->TraiterMessages() == 0 && !reponseRecue_ && !expire && !boucle->Termine())
      boucle->AttendreEvenement(-1);
  }
  boucle->DetruireFenetre(fenetre);
  if (!reponseRecue_)
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClientServeur(%x).EnvoyerOrdreReseauSynchrone : pas de réponse"_cp,
                               {IdTrace(this)}, 1);
}

bool TSvClientServeur::RecevoirReponseOrdre(const String& nomOrdre, std::span<const std::uint8_t> donnees) {
  // The peer answers in the order it was asked: an answer of another class
  // than the oldest owed one means that one will not come.
  while (!reponsesEnRetard_.empty()) {
    const bool enRetard =
        nomOrdre == reponsesEnRetard_.front() || nomOrdre == TOrdreDeclencherException::Classe().ClassName();
    reponsesEnRetard_.pop_front();
    if (enRetard) {
      TTraceSimple::TracerFormat(TraceReseau(),
                                 "TSvClientServeur(%x).RecevoirReponseOrdre : réponse tardive de %s ignorée"_cp,
                                 {IdTrace(this), nomOrdre}, 2);
      return true;
    }
  }
  if (!attente_) return false;
  reponse_.assign(donnees.begin(), donnees.end());
  reponsePresente_ = true;
  reponseRecue_ = true;
  return true;
}

void TSvClientServeur::PosterOrdreReseau(TOrdreReseau* ordre, std::int32_t identConnexion) {
  if (!ordre || !Tcp()) return;
  TBinaryFormatter requete;
  requete.EcrireObjet(ordre, &TFSModeRequete::Classe());
  TCommunicationTcp* tcp = Tcp();
  TypeInfosEchange destinataire;
  if (identConnexion != 0)
    destinataire = tcp->DestinataireConnexion(identConnexion);
  else if (dynamic_cast<TCommandeReseau*>(ordre))
    destinataire = tcp->DestinataireDiffusion(0);
  else
    destinataire = tcp->DestinataireChangement(0);
  tcp->EnvoyerOrdreReseau(destinataire, ordre->ClassName(), OctetsDe(requete));
}

void TSvClientServeur::RepondreOrdreReseau(TOrdreReseau* ordre, std::int32_t identConnexion) {
  if (!ordre || !Tcp()) return;
  TBinaryFormatter reponse;
  const String nom = EcrireReponseOrdre(ordre, reponse);
  Tcp()->EnvoyerReponseOrdreReseau(Tcp()->DestinataireConnexion(identConnexion), nom, OctetsDe(reponse));
}

bool TSvClientServeur::ExecuterOrdreRecu(const TypeInfosEchange& origine, std::span<const std::uint8_t> donnees,
                                         const String& nomOrdre) {
  TBinaryFormatter requete;
  if (!donnees.empty()) requete.EcrireTampon(donnees.data(), std::int32_t(donnees.size()));
  requete.DefinirPosition(0);
  TBinaryFormatter reponse;
  String nomReponse;
  try {
    // Reads (only a class allowed for this peer's kind), runs here, and
    // writes the response when the sender waits; an exception of the run
    // goes back as the exception order.
    nomReponse = TraiterOrdreRecu(requete, GenreDistant(origine.Numero), &reponse);
  } catch (const Exception& e) {
    // Not read: there is no order to answer.
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClientServeur(%x).ExecuterOrdreRecu (%s) : %s",
                               {IdTrace(this), nomOrdre, e.Message}, 1);
    return true;
  }
  if (!nomReponse.empty() && Tcp())
    Tcp()->EnvoyerReponseOrdreReseau(Tcp()->DestinataireConnexion(origine.Numero), nomReponse, OctetsDe(reponse));
  return true;
}

TypeGenreProcess TSvClientServeur::GenreDistant(std::int32_t identConnexion) {
  // A server knows each client's kind from its host record.
  if (auto* serveur = dynamic_cast<TCommunicationTcpServeur*>(Tcp()))
    if (serveur->TableClients() && serveur->ChercherClient(identConnexion))
      return TypeGenreProcess(ClientCourant(serveur->TableClients()).GenreProcess);
  return GP_Inconnu;
}

bool TSvClientServeur::RelayerOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                                    std::span<const std::uint8_t> donnees) {
  if (ModeRelais != kModeRelaisRelais) return false;
  if (!PartenaireActif()) return true;
  TCommunicationTcp* tcp = Partenaire->Tcp();
  tcp->EnvoyerOrdreReseau(tcp->DestinataireConnexion(IdentPartenaire(origine.Numero)), nomOrdre.Chaine(), donnees);
  return true;
}

bool TSvClientServeur::RelayerReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                                           std::span<const std::uint8_t> donnees) {
  if (ModeRelais != kModeRelaisRelais) return false;
  if (!PartenaireActif()) return true;
  TCommunicationTcp* tcp = Partenaire->Tcp();
  tcp->EnvoyerReponseOrdreReseau(tcp->DestinataireConnexion(IdentPartenaire(origine.Numero)), nomOrdre.Chaine(),
                                 donnees);
  return true;
}
