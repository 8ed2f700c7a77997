// Stream transfers of a session: a stream is deflated whole into the
// connection's emission stream, then sent in pieces of at most 4096 bytes,
// each asked by the receiver; the receiver appends the pieces, acknowledges
// the last one and reads the stream back through inflation.
//
// The connection's stream states live in the transport (a server keeps them
// in its table of clients): an event may run the loop and close the
// connection, so no state or stream pointer is kept across an event; what an
// event writes or reads is a stream of this file's own.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "network/transport/FluxCompression.h"
#include "network/sessions/SvClientServeur.h"
#include "network/transport/TraceSimple.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/TravailHorsBoucle.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PetitBoutiste.h"

// --- sending side

namespace {
constexpr std::int64_t kTaillePreparationHorsBoucle = 256 * 1024;
constexpr auto kTrancheTravauxStream = std::chrono::microseconds(500);
}  // namespace

bool TSvClientServeur::TraiterDemanderStream(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                             const std::uint8_t* donnees, std::int32_t code) {
  if (taille != 1 || ModeRelais == kModeRelaisControleur) return true;
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  TCommunicationTcp* tcp = Tcp();
  const auto genre = TypeGenreStream(donnees[0]);
  const std::int32_t connexion = origine.Numero;
  if (!StreamAutorise(connexion, genre)) {
    tcp->SignalerStreamRefuse(tcp->DestinataireConnexion(connexion), genre);
    return true;
  }
  // Prepared in its turn, as the pieces are sent: a hundred clients asking
  // at once hold a request back by one preparation, not by a hundred.
  Differer({TTravailStream::Preparation, connexion, genre, 0, 0});
  return true;
}

void TSvClientServeur::PreparerStreamDemande(std::int32_t connexion, TypeGenreStream genre) {
  TCommunicationTcp* tcp = Tcp();
  if (!tcp) return;
  const TypeInfosEchange destinataire = tcp->DestinataireConnexion(connexion);
  AvantPreparerStream(connexion, genre);
  tcp->CreerStreamEmission(connexion);
  TEtatStream etat;
  if (!tcp->LireStreamEmission(connexion, etat)) return;
  const TypeCodeUtilisateur codeUtilisateur = etat.CodeUtilisateur;

  const String version = SurVersionStream ? SurVersionStream(this, genre, codeUtilisateur) : String();
  if (version.empty() || !streamPrepare_ || streamPrepare_->Genre != genre || streamPrepare_->Version != version) {
    // What the event writes is deflated on a worker thread (a whole base
    // takes a long while), the loop serving the connected clients
    // meanwhile; the bytes are those of deflating the stream as it is
    // written. Another preparation waits for this one.
    TMemoryStream brut;
    bool pret = true;
    if (SurPreparerStream) pret = SurPreparerStream(this, &brut, genre, codeUtilisateur);
    TMemoryStream compresse;
    const auto deflater = [&brut, &compresse] {
      TCompressionStream compression(compresse);
      if (brut.Size() > 0) compression.WriteBuffer(brut.Memory(), brut.Size());
      compression.Terminer();
    };
    preparationEnCours_ = true;
    try {
      // A small stream deflates in less time than a thread takes to start.
      if (brut.Size() >= kTaillePreparationHorsBoucle)
        ExecuterHorsBoucle(deflater, tcp->Boucle());
      else
        deflater();
    } catch (...) {
      preparationEnCours_ = false;
      RelancerPreparations();
      throw;
    }
    preparationEnCours_ = false;
    // Kept for the next request of the same version only: one version
    // asked by everybody at once is the case worth a copy.
    streamPrepare_.emplace();
    streamPrepare_->Genre = genre;
    streamPrepare_->Version = version;
    streamPrepare_->Pret = pret;
    streamPrepare_->Compresse.assign(compresse.Memory(), compresse.Memory() + compresse.Size());
    RelancerPreparations();
  }
  const bool pret = streamPrepare_->Pret;
  // The event may have run the loop: the connection's state is read again.
  const bool present = tcp->LireStreamEmission(connexion, etat) && etat.Stream;
  if (present) {
    const std::vector<std::uint8_t>& compresse = streamPrepare_->Compresse;
    etat.Stream->SetSize(0);
    etat.Stream->SetPosition(0);
    if (!compresse.empty()) etat.Stream->WriteBuffer(compresse.data(), std::int64_t(compresse.size()));
    etat.Position = 0;
    etat.Taille = std::int32_t(compresse.size());
  }
  // A stream without a version is never sent again as it is.
  if (version.empty()) streamPrepare_.reset();
  if (!present) return;
  tcp->EcrireStreamEmission(connexion, etat);
  if (!pret) return;
  tcp->SignalerStreamPret(destinataire, genre, etat.Taille);
  AjouterTransfert(connexion);
}

bool TSvClientServeur::TraiterDemanderStreamSuivant(const sockaddr_in&, const TypeInfosEchange& origine,
                                                    std::int32_t taille, const std::uint8_t* donnees,
                                                    std::int32_t code) {
  if (taille != 12 || ModeRelais == kModeRelaisControleur) return true;
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  TCommunicationTcp* tcp = Tcp();
  const std::int32_t connexion = origine.Numero;
  TEtatStream etat;
  if (!tcp->LireStreamEmission(connexion, etat) || !etat.Stream) return true;
  const auto genre = TypeGenreStream(donnees[0]);
  const auto position = LirePetitBoutiste<std::int32_t>(donnees + 4);
  const auto nombre = LirePetitBoutiste<std::int32_t>(donnees + 8);
  if (position < 0 || nombre < 0) return true;
  Differer({TTravailStream::Piece, connexion, genre, position, nombre});
  return true;
}

void TSvClientServeur::Differer(const TTravailStream& travail) {
  TCommunicationTcp* tcp = Tcp();
  TBoucleMessages* boucle = tcp ? tcp->Boucle() : nullptr;
  travauxStream_.push_back(travail);
  if (!boucle) {
    ExecuterTravailStream();
    return;
  }
  if (!fenetreTravaux_) {
    boucleTravaux_ = boucle;
    fenetreTravaux_ = boucle->CreerFenetre([this](TMessage&) { ExecuterTravauxStream(); });
  }
  // One message while jobs wait, handled once what the connections sent
  // meanwhile has been seen to.
  if (!travauxPostes_) travauxPostes_ = boucle->PosterApresEvenements(fenetreTravaux_, WM_USER);
}

void TSvClientServeur::ExecuterTravauxStream() {
  travauxPostes_ = false;
  // The oldest jobs for a slice of time, their pieces then leaving
  // together: a request waits for one slice at most, not for every piece
  // a hundred transfers asked, and the pieces still go out in bursts.
  const auto fin = std::chrono::steady_clock::now() + kTrancheTravauxStream;
  do {
    ExecuterTravailStream();
  } while (!travauxStream_.empty() && std::chrono::steady_clock::now() < fin);
  if (!travauxStream_.empty() && !travauxPostes_ && boucleTravaux_)
    travauxPostes_ = boucleTravaux_->PosterApresEvenements(fenetreTravaux_, WM_USER);
}

void TSvClientServeur::RelancerPreparations() {
  std::vector<TTravailStream> attente;
  attente.swap(preparationsEnAttente_);
  for (const TTravailStream& travail : attente) Differer(travail);
}

void TSvClientServeur::ExecuterTravailStream() {
  if (travauxStream_.empty()) return;
  const TTravailStream travail = travauxStream_.front();
  travauxStream_.pop_front();
  if (travail.Sorte == TTravailStream::Preparation) {
    // Run from the loop while a preparation deflates: it waits for it.
    if (preparationEnCours_) {
      preparationsEnAttente_.push_back(travail);
      return;
    }
    PreparerStreamDemande(travail.Connexion, travail.Genre);
    return;
  }
  const TTravailStream& piece = travail;
  TCommunicationTcp* tcp = Tcp();
  TEtatStream etat;
  // The transfer may have ended or the client gone meanwhile.
  if (!tcp || !tcp->LireStreamEmission(piece.Connexion, etat) || !etat.Stream) return;
  tcp->EnvoyerStream(tcp->DestinataireConnexion(piece.Connexion), piece.Genre, piece.Nombre, piece.Position,
                     *etat.Stream);
  if (tcp->LireStreamEmission(piece.Connexion, etat)) {
    etat.Position = std::int32_t(std::min<std::int64_t>(std::int64_t(piece.Position) + piece.Nombre, INT32_MAX));
    tcp->EcrireStreamEmission(piece.Connexion, etat);
  }
}

bool TSvClientServeur::TraiterStreamBienRecu(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                             const std::uint8_t* donnees, std::int32_t code) {
  if (taille != 1 || ModeRelais == kModeRelaisControleur) return true;
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  TEtatStream etat;
  // An acknowledgement with no transfer behind it counts nothing.
  if (!Tcp()->LireStreamEmission(origine.Numero, etat) || !etat.Stream) return true;
  Tcp()->LibererStreamEmission(origine.Numero);
  RetirerTransfert(origine.Numero);
  return true;
}

// --- receiving side

bool TSvClientServeur::TraiterStreamPret(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                         const std::uint8_t* donnees, std::int32_t code) {
  if (taille != 8 || ModeRelais == kModeRelaisControleur) return true;
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  TCommunicationTcp* tcp = Tcp();
  const std::int32_t connexion = origine.Numero;
  const auto genre = TypeGenreStream(donnees[0]);
  const auto tailleStream = LirePetitBoutiste<std::int32_t>(donnees + 4);
  if (genre == StreamInfosUtilisateur && (tailleStream < 0 || tailleStream > TailleMaximumAnnexe)) {
    RefuserReception(connexion, genre);
    return true;
  }
  tcp->CreerStreamReception(connexion);
  if (SurProgressionStream) SurProgressionStream(this, genre, tailleStream, 0);
  TEtatStream etat;
  if (!tcp->LireStreamReception(connexion, etat) || !etat.Stream) return true;
  // The announced size is the peer's word: the stream grows with the pieces
  // that really arrive, not with it.
  etat.Position = 0;
  etat.Taille = tailleStream;
  tcp->EcrireStreamReception(connexion, etat);
  tcp->DemanderStreamSuivant(tcp->DestinataireConnexion(connexion), genre, 0);
  return true;
}

bool TSvClientServeur::TraiterEnvoyerStream(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                            const std::uint8_t* donnees, std::int32_t code) {
  if (taille != std::int32_t(sizeof(TypeEnvoiStream)) || ModeRelais == kModeRelaisControleur) return true;
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  TCommunicationTcp* tcp = Tcp();
  const std::int32_t connexion = origine.Numero;
  TEtatStream etat;
  if (!tcp->LireStreamReception(connexion, etat) || !etat.Stream) return true;
  const auto genre = TypeGenreStream(donnees[0]);
  const auto nombre = LirePetitBoutiste<std::int32_t>(donnees + offsetof(TypeEnvoiStream, Nombre));
  // A count outside the piece would read past the data received.
  if (nombre < 0 || nombre > kTailleMorceauStream) return true;
  // What arrives is held to the announced size, and a side file to its bound.
  if (std::int64_t(etat.Position) + nombre > std::max<std::int64_t>(etat.Taille, 0) + kTailleMorceauStream ||
      (genre == StreamInfosUtilisateur && std::int64_t(etat.Position) + nombre > TailleMaximumAnnexe)) {
    RefuserReception(connexion, genre);
    return true;
  }
  etat.Stream->Seek(0, TSeekOrigin::soEnd);
  if (nombre > 0) etat.Stream->WriteBuffer(donnees + offsetof(TypeEnvoiStream, Donnees), nombre);
  etat.Position += nombre;
  tcp->EcrireStreamReception(connexion, etat);
  if (SurProgressionStream) SurProgressionStream(this, genre, etat.Taille, etat.Position);
  if (!tcp->LireStreamReception(connexion, etat) || !etat.Stream) return true;
  const TypeInfosEchange destinataire = tcp->DestinataireConnexion(connexion);
  if (etat.Position < etat.Taille) {
    tcp->DemanderStreamSuivant(destinataire, genre, etat.Position);
    return true;
  }
  tcp->SignalerStreamBienRecu(destinataire, genre);
  // The connection's stream may go while the reader runs the loop: the
  // reader gets a copy.
  TMemoryStream recu;
  if (etat.Stream->Size() > 0) recu.WriteBuffer(etat.Stream->Octets().data(), etat.Stream->Size());
  recu.SetPosition(0);
  TMemoryStream* const streamRecu = etat.Stream;
  bool lu = false;
  try {
    TDecompressionStream decompression(recu);
    if (genre == StreamInfosUtilisateur) decompression.Maximum = TailleMaximumAnnexe;
    lu = LireStream(decompression, etat.CodeUtilisateur, genre);
  } catch (const Exception& e) {
    TTraceSimple::TracerFormat(TraceReseau(), "TSvClientServeur(%x).LireStream : %s", {IdTrace(this), e.Message}, 1);
  }
  StreamLu(connexion, genre, lu);
  if (genre == StreamInfosUtilisateur) tcp->TerminerReceptionStream();
  // Only this transfer's stream is freed: one begun meanwhile stays.
  if (tcp->LireStreamReception(connexion, etat) && etat.Stream == streamRecu) tcp->LibererStreamReception(connexion);
  return true;
}

bool TSvClientServeur::TraiterStreamRefuse(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t taille,
                                           const std::uint8_t* donnees, std::int32_t code) {
  if (taille != 8 || ModeRelais == kModeRelaisControleur) return true;
  if (RelayerMessage(origine, code, taille, donnees)) return true;
  if (SurStreamRefuse) SurStreamRefuse(this, nullptr, TypeGenreStream(donnees[0]), TypeCodeUtilisateur{});
  return true;
}

void TSvClientServeur::RefuserReception(std::int32_t connexion, TypeGenreStream genre) {
  TTraceSimple::TracerFormat(TraceReseau(), "TSvClientServeur(%x) : flux refusé de la cnx #%d"_cp,
                             {IdTrace(this), connexion}, 2);
  Tcp()->LibererStreamReception(connexion);
  Tcp()->SignalerStreamRefuse(Tcp()->DestinataireConnexion(connexion), genre);
}

bool TSvClientServeur::LireStream(TStream& stream, const TypeCodeUtilisateur& code, TypeGenreStream genre) {
  return !SurLireStream || SurLireStream(this, &stream, genre, code);
}
