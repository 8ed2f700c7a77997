#include "network/sessions/SvClientControleur.h"

#include <cstring>

VR_CLASSE_IMPL(TSvClientControleur)

TSvClientControleur::TSvClientControleur(TObject* proprietaire, TBoucleMessages* boucle)
    : TSvClient(proprietaire, boucle) {
  ModeRelais = kModeRelaisControleur;
  // The server's own link announces a server: the controller lets only a
  // logged-in server (or relay) ask numbers for the clients it carries, and
  // marks the profile a server peer serves.
  SetGenreApplication(GP_Serveur);
}

void TSvClientControleur::SurDeconnexionApplicatif(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause,
                                                   TDateTime parametre) {
  if (EstPropre(identConnexion)) {
    Tcp()->Desactiver(MDA_Aucun, false);
  } else if (PartenaireActif()) {
    if (const std::int32_t n = IdentPartenaire(identConnexion))
      Partenaire->EnvoyerDeconnexion(Partenaire->Tcp()->DestinataireConnexion(n), cause);
  }
  TSvClient::SurDeconnexionApplicatif(identConnexion, cause, parametre);
}

void TSvClientControleur::SurCommunicationPreteCS(std::int32_t premier, std::int32_t second) {
  // [0][n] numbers this connection; [n][ident] names a data server's client.
  if (premier == 0) {
    TSvClient::SurCommunicationPreteCS(premier, second);
    return;
  }
  // The controller named one of the data server's clients: that client may
  // now be numbered.
  TSvServeur* serveur = ServeurPartenaire();
  if (!TcpActif() || !serveur) return;
  serveur->TcpServeur()->EnvoyerIdentConnexion(premier, 0, premier);
  TSvClient::SurCommunicationPreteCS(premier, second);
}

bool TSvClientControleur::ExecuterOrdreRecu(const TypeInfosEchange& origine, std::span<const std::uint8_t> donnees,
                                            const String& nomOrdre) {
  if (EstRequeteReseau(nomOrdre)) return false;
  return TSvClient::ExecuterOrdreRecu(origine, donnees, nomOrdre);
}

void TSvClientControleur::SurReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                                          const std::uint8_t* donnees, std::uint32_t taille) {
  if (EstPropre(origine.Numero)) {
    TSvClient::SurReponseOrdre(origine, nomOrdre, donnees, taille);
    return;
  }
  if (!PartenaireActif()) return;
  // An answer for a connection the data server does not know is dropped.
  if (const std::int32_t n = IdentPartenaire(origine.Numero))
    Partenaire->Tcp()->EnvoyerReponseOrdreReseau(Partenaire->Tcp()->DestinataireConnexion(n), nomOrdre.Chaine(),
                                                 std::span<const std::uint8_t>(donnees, donnees ? taille : 0));
}

bool TSvClientControleur::ServeurDetecteTcp(std::int32_t numero, const TypeEnvoiHostServeur& host) {
  TypeVersion version;  // the record is packed: its version is not aligned
  std::memcpy(&version, &host.Version, sizeof version);
  if (!VerifierVersionServeur(version)) {
    Desactiver(MDA_VersionsIncompatibles, kGenresUdpTcp, false);
    return true;
  }
  return TSvClient::ServeurDetecteTcp(numero, host);
}

void TSvClientControleur::RemplirHostClient(TypeEnvoiHostClient& host) {
  if (RemplirHost) RemplirHost(this, host);
  TSvClient::RemplirHostClient(host);
}
