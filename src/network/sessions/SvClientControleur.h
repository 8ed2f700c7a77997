#pragma once
// The server's own connection to the controller, which holds the users base.
// Through it the server finds the controller, logs in, receives the users
// base, and relays between the controller and the data server's clients
// (identification, authentication, login, users-base orders and their
// answers, disconnections the controller decides, orders for one client).
// Its partner is the data server; the controller's requests and record
// broadcasts are not reported by this connection.
#include "network/sessions/SvClient.h"

class TSvClientControleur : public TSvClient {
  VR_CLASSE_DECLARER(TSvClientControleur, TSvClient)
  explicit TSvClientControleur(TObject* proprietaire = nullptr, TBoucleMessages* boucle = nullptr);

  // Orders of the request family run only on the data server: the
  // controller's are refused here (False).
  bool ExecuterOrdreRecu(const TypeInfosEchange& origine, std::span<const std::uint8_t> donnees,
                         const String& nomOrdre) override;
  void SurReponseOrdre(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nomOrdre,
                       const std::uint8_t* donnees, std::uint32_t taille) override;
  void RemplirHostClient(TypeEnvoiHostClient& host) override;

 protected:
  void SurDeconnexionApplicatif(std::int32_t identConnexion, TypeModeDeconnexionApplicatif cause,
                                TDateTime parametre) override;
  void SurCommunicationPreteCS(std::int32_t premier, std::int32_t second) override;
  bool ServeurDetecteTcp(std::int32_t numero, const TypeEnvoiHostServeur& host) override;
  void DebutRequete(std::int32_t) override {}
  void FinRequete(std::int32_t) override {}
  void OrdreModif(const std::uint8_t*, std::int32_t) override {}
};
