#pragma once
// One TCP connection seen from the client side: the server's own connection
// to the controller and every client session use it. It opens an outgoing
// connection, takes its number from the server, sends its host record,
// checks the server's version, sends keep-alives, and offers send-and-wait
// operations that run the message loop until their answer comes.
//
// States: closed -> opening (socket connecting) -> connected (no number) ->
// numbered (host record sent, version checked) -> closed again on Desactiver,
// on a lost connection, on a pending-send overflow or on an incompatible
// version. Reopening starts again with number 0 and plain settings.
//
// Invariants:
//  1. AttenteLibre is False exactly while a send-and-wait is under way.
//  2. A wait ends only on the answer it asked for (or an answer given with
//     code 0, or closing), on its own time limit, or when the loop ends; every
//     wait has a time limit.
//  3. Only kind-2 messages leave a client.
#include <cstdint>
#include <memory>

#include "kernel/values/Version.h"
#include "network/transport/CommunicationTcp.h"

// Codes of the client's requests.
inline constexpr std::int32_t CM_DEMANDER_INFOS_UTILISATEURS = 0x10002;
inline constexpr std::int32_t CM_CREER_UTILISATEUR = 0x10008;
inline constexpr std::int32_t CM_MODIFIER_UTILISATEUR = 0x10009;
inline constexpr std::int32_t CM_SUPPRIMER_UTILISATEUR = 0x10010;
inline constexpr std::int32_t CM_DEMANDER_LOGIN = 0x40001;
inline constexpr std::int32_t CM_ANNULER_LOGIN = 0x40002;
inline constexpr std::int32_t CM_DEMANDER_PROFILS_SRV = 0xD0001;
inline constexpr std::int32_t CM_CREER_PROFIL_SRV = 0xD0004;
inline constexpr std::int32_t CM_MODIFIER_PROFIL_SRV = 0xD0005;
inline constexpr std::int32_t CM_SUPPRIMER_PROFIL_SRV = 0xD0006;
inline constexpr std::int32_t CM_CREER_PROFIL_UTIL = 0xE0001;
inline constexpr std::int32_t CM_MODIFIER_PROFIL_UTIL = 0xE0002;
inline constexpr std::int32_t CM_SUPPRIMER_PROFIL_UTIL = 0xE0003;
inline constexpr std::int32_t CM_CREER_AFFECTATION_UTIL = 0xF0004;
inline constexpr std::int32_t CM_MODIFIER_AFFECTATION_UTIL = 0xF0005;
inline constexpr std::int32_t CM_SUPPRIMER_AFFECTATION_UTIL = 0xF0006;

inline constexpr std::int32_t kDelaiVersionServeur = 180000;
// Where a wait is said to have no time limit (users-base orders, transfers,
// a wait for the wait before it), this one applies; settable per connection.
inline constexpr std::int32_t kDelaiAttenteSansLimite = 600000;
inline constexpr std::size_t kTailleGroupeUtilisateurs = 33;

class TCommunicationTcpClient : public TCommunicationTcp {
  VR_CLASSE_DECLARER(TCommunicationTcpClient, TCommunicationTcp)
  explicit TCommunicationTcpClient(TVierge v);
  explicit TCommunicationTcpClient(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);
  ~TCommunicationTcpClient() override;

  using TSurVerifierVersionServeur = bool (*)(void* donnee, TCommunicationTcpClient* emetteur,
                                              const TypeVersion& version);
  using TSurIdentConnexion = void (*)(void* donnee, std::int32_t premier, std::int32_t second);
  using TSurReponseOrdreUtilisateur = void (*)(void* donnee, std::int32_t connexion, std::uint8_t resultat,
                                               std::int32_t identifiant);
  using TSurRequete = void (*)(void* donnee, TCommunicationTcpClient* emetteur, std::int32_t connexion);
  using TSurReceptionStream = void (*)(void* donnee, TCommunicationTcpClient* emetteur);

  // The connection (null until the first opening).
  std::unique_ptr<net::TSocketTcp> Socket;
  TBufferDynamique* BufferEnvoi = nullptr;  // owned through its reference count
  TBufferDynamique* BufferReception = nullptr;
  std::int32_t IdentConnexion = 0;
  TypeReglageCryptage ReglageEnvoi, ReglageReception;
  // Stream transfers: the emission state and the reception stream, with the
  // reception started and end-of-reception marks.
  std::unique_ptr<TMemoryStream> StreamEmission;
  std::int32_t PositionEmission = 0, TailleEmission = 0;
  std::unique_ptr<TMemoryStream> StreamReception;
  std::int32_t PositionReception = 0, TailleReception = 0;
  bool ReceptionDebutee = false;
  bool FinReceptionEnCours = false;
  // The client's copies of the server's values.
  bool ModeExclusifServeur = false;
  bool VerrouServeur = false;
  bool TraitementLongServeur = false;
  // The wait.
  bool AttenteLibre = true;
  bool ResultatAttente = false;
  std::int32_t DelaiAttenteSansLimite = kDelaiAttenteSansLimite;
  // The last answers.
  std::uint8_t ResultatOrdreUtilisateur = 0;
  std::int32_t IdentifiantOrdreUtilisateur = 0;
  std::uint8_t ReponseTraitementLong = 0;
  TypeVersion VersionServeur{};

  TEvenement<TSurVerifierVersionServeur> SurVerifierVersionServeur;
  TEvenement<TSurIdentConnexion> SurIdentConnexion;
  TEvenement<TSurReponseOrdreUtilisateur> SurReponseOrdreUtilisateur;
  TEvenement<TSurRequete> SurDebutRequete, SurFinRequete;
  TEvenement<TSurReceptionStream> SurDebutReceptionStream, SurFinReceptionStream;

  // --- overrides
  String PortCommunication() override { return PortServeur; }
  void EnvoyerTrame(const TypeInfosEchange& destinataire, std::vector<std::uint8_t>& trame) override;
  bool TraiterEnvoiHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                        const std::uint8_t* donnees, std::int32_t code) override;
  bool TraiterDemandeHost(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  // Ends the reading of this connection only when it names this connection
  // (0, or this one's number, or any while this one has none yet).
  bool TraiterDeconnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code) override;
  bool ActiverCommunication() override;
  bool DesactiverCommunication(TypeModeDeconnexionApplicatif cause) override;
  TypeInfosEchange DestinataireParDefaut() override { return DestinataireConnexion(0); }

  bool AffecterModeExclusifClient(bool valeur, std::int32_t connexion) override;
  bool AffecterModeExclusifServeur(bool valeur) override;
  bool AffecterVerrouClient(bool valeur, std::int32_t connexion) override;
  bool AffecterVerrouServeur(bool valeur) override;
  bool AffecterTraitementLongClient(bool valeur, std::int32_t connexion) override;
  bool AffecterTraitementLongServeur(bool valeur) override;
  bool DonneesConnexion(net::TSocketTcp* socket, TypeSensConnexion sens, TDonneesConnexion& donnees) override;
  net::TSocketTcp* SocketConnexion(std::int32_t connexion) override;
  bool RequeteAutorisee(std::int32_t, std::uint32_t) override { return true; }
  bool OrdreReseauAutorise(std::int32_t, const TypeNomOrdreReseau&) override { return true; }
  bool AdresseAutorisee(net::TSocketTcp*, const sockaddr_in&) override { return true; }
  void ConnexionSocket(net::TSocketTcp* socket) override;
  void DeconnexionSocket(net::TSocketTcp* socket) override;
  void FermerConnexion(net::TSocketTcp* socket, TypeModeDeconnexionApplicatif cause) override;
  void SurTimerInactivite() override;
  TypeInfosEchange DestinataireChangement(std::int32_t connexion) override { return DestinataireConnexion(connexion); }
  TypeInfosEchange DestinataireDiffusion(std::int32_t connexion) override { return DestinataireConnexion(connexion); }
  TypeInfosEchange DestinataireConnexion(std::int32_t connexion) override {
    return TypeInfosEchange{connexion ? connexion : IdentConnexion, 2};
  }
  bool LireReglagesCryptage(net::TSocketTcp* socket, TypeReglageCryptage& envoi,
                            TypeReglageCryptage& reception) override;
  void EcrireReglagesCryptage(net::TSocketTcp* socket, const TypeReglageCryptage& envoi,
                              const TypeReglageCryptage& reception) override;
  void DemanderStream(const TypeInfosEchange& destinataire, TypeGenreStream genre) override;
  void CreerStreamReception(std::int32_t connexion) override;
  bool LireStreamReception(std::int32_t connexion, TEtatStream& etat) override;
  void EcrireStreamReception(std::int32_t connexion, const TEtatStream& etat) override;
  void LibererStreamReception(std::int32_t connexion) override;
  void CreerStreamEmission(std::int32_t connexion) override;
  bool LireStreamEmission(std::int32_t connexion, TEtatStream& etat) override;
  void EcrireStreamEmission(std::int32_t connexion, const TEtatStream& etat) override;
  void LibererStreamEmission(std::int32_t connexion) override;
  void TerminerReceptionStream() override;

  // --- send and wait
  // Runs the loop one step at a time until the current wait ends, the loop
  // ends or the time limit (0: DelaiAttenteSansLimite) passes.
  void Attendre(std::int32_t delaiMs);
  // Sends, then waits for the answer `reponse` (0: any answer). A wait
  // already under way is waited for first. False when the wait failed or the
  // communication is closed.
  bool EnvoyerEtAttendre(const TypeInfosEchange& destinataire, std::int32_t code, std::int32_t delaiMs,
                         std::int32_t n = 0, const void* donnees = nullptr, std::int32_t reponse = 0);
  // End the current wait, when `code` is 0 or the answer it waits for.
  void ReponseRecue(std::int32_t code = 0);
  void ReponseEchouee(std::int32_t code = 0);
  std::int32_t ReponseAttendue() const { return reponseAttendue_; }

  // --- users-base requests toward the controller. Connection 0 is this
  // one's; without waiting they answer True once sent; waiting, they answer
  // the result byte of the answer, False when the wait failed. Records are the
  // bytes the users base makes of them.
  bool DemanderProfilsServeurs(std::int32_t connexion);
  bool DemanderInfosUtilisateurs(std::int32_t connexion);
  bool CreerUtilisateur(std::int32_t connexion, const String& codeUtilisateur, bool attendre,
                        std::int32_t* identifiant = nullptr);
  bool ModifierUtilisateur(std::int32_t connexion, std::span<const std::uint8_t> utilisateur, bool attendre);
  bool SupprimerUtilisateur(std::int32_t connexion, std::int32_t identifiant, bool attendre);
  bool CreerGroupeUtilisateurs(std::int32_t connexion, std::span<const std::uint8_t, kTailleGroupeUtilisateurs> groupe,
                               bool attendre, std::int32_t* identifiant = nullptr);
  bool ModifierGroupeUtilisateurs(std::int32_t connexion, std::span<const std::uint8_t> groupe, bool attendre);
  bool SupprimerGroupeUtilisateurs(std::int32_t connexion, std::int32_t identifiant, bool attendre);
  bool CreerProfilServeur(std::int32_t connexion, std::span<const std::uint8_t, kTailleProfilServeur> profil,
                          bool attendre, std::int32_t* identifiant = nullptr);
  bool ModifierProfilServeur(std::int32_t connexion, std::span<const std::uint8_t, kTailleProfilServeur> profil,
                             bool attendre);
  bool SupprimerProfilServeur(std::int32_t connexion, std::int32_t identifiant, bool attendre);
  bool CreerAffectation(std::int32_t connexion, std::span<const std::uint8_t, kTailleAffectation> affectation,
                        bool attendre, std::int32_t* identifiant = nullptr);
  bool ModifierAffectation(std::int32_t connexion, std::span<const std::uint8_t, kTailleAffectation> affectation,
                           bool attendre);
  bool SupprimerAffectation(std::int32_t connexion, std::int32_t identifiant, bool attendre);

  // --- other operations
  // The server's version, fetched once (up to 180,000 ms); a failed fetch
  // leaves it all zero and answers False.
  bool LireVersionServeur(TypeVersion& version);
  void DemanderIdentConnexion(std::int32_t valeur);
  void DemanderLogin(std::int32_t premier, std::int32_t second);
  // For its own connection (0 or its number), this link goes back to plain.
  void AnnulerLogin(std::int32_t connexion);

 protected:
  bool SurEnvoyerIdentConnexion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                const std::uint8_t* donnees, std::int32_t code);
  bool SurEnvoyerInfosVersion(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                              const std::uint8_t* donnees, std::int32_t code);
  bool SurDebutFinRequete(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreOrdreUtil(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                            const std::uint8_t* donnees, std::int32_t code);
  bool SurRepondreTraitementLong(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                 const std::uint8_t* donnees, std::int32_t code);
  bool SurTraitementLongModifie(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                                const std::uint8_t* donnees, std::int32_t code);
  bool SurReponseHttpVide(const sockaddr_in& adresse, const TypeInfosEchange& origine, std::int32_t taille,
                          const std::uint8_t* donnees, std::int32_t code);

 private:
  // A users-base order: sent, or sent and waited for.
  bool OrdreUtilisateur(std::int32_t connexion, std::int32_t code, std::span<const std::uint8_t> donnees,
                        bool attendre, std::int32_t* identifiant);
  bool OrdreUtilisateurIdentifiant(std::int32_t connexion, std::int32_t code, std::int32_t identifiant,
                                   bool attendre);

  std::int32_t reponseAttendue_ = 0;
  std::uint64_t attente_ = 0;  // number of the current wait
};
