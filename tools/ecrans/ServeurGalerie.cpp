#include "ecrans/ServeurGalerie.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/ApplicationServeur.h"
#include "app/FormServeurPrincipalNouveau.h"
#include "app/ReglagesServeur.h"
#include "controleur/Controleur.h"
#include "controleur/FichierUtilisateurs.h"
#include "database/TableXi.h"
#include "kernel/system/GenreProcess.h"
#include "kernel/system/RegistreComposant.h"
#include "kernel/texts/ConversionsTexte.h"
#include "network/transport/CommunicationTcpServeur.h"
#include "network/transport/TableClients.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Format.h"

namespace {

const String kCle = kCleProgrammeServeur;

// A TCP port of loopback free a moment ago: the data server listens on its
// profile's port, and other programs run beside the gallery.
String PortLibre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t longueur = sizeof adresse;
  std::uint16_t port = 0;
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &longueur) == 0)
    port = ntohs(adresse.sin_port);
  if (s >= 0) ::close(s);
  return IntToStr(port);
}

// The sample clients of the table, as the data server records them once
// they came: connection number, kind, station, login state, user code, and
// the time they came (the gallery's clock stands at 10:00).
struct TClientEchantillon {
  std::int32_t numero;
  std::uint8_t genre;
  const char* poste;
  std::uint8_t etat;
  const char* code;
  int heure, minute;
};
const TClientEchantillon kClients[] = {
    {3, GP_Client, "SALLE-PROFS-02", AutoriseModif, "DUR", 7, 55},
    {4, GP_Client, "VIE-SCOLAIRE", AutoriseConsult, "CPE", 8, 12},
    {5, GP_ServeurHttp, "PORTAIL-WEB", AutoriseConsult, kCodeInvite, 6, 30},
    {7, GP_Client, "CDI-POSTE-1", kEtatLoginInitial, "", 9, 58},
};

}  // namespace

struct TServeurGalerie::TEtat {
  TBoucleMessages& boucle;
  String dossier;
  TBaseUtilisateurs baseControleur;
  std::unique_ptr<TSvControleur> controleur;
  std::unique_ptr<TFormServeurPrincipalNouveau> fiche;
  String codeService, motDePasseService;
  std::int32_t profil = 0;
  bool connecte = false;
  String erreur;
};

TServeurGalerie::TServeurGalerie(TBoucleMessages& boucle, const String& dossier, std::string_view utilisateurs,
                                 const String& codeService, const String& motDePasseService, std::int32_t profil)
    : etat_(new TEtat{boucle, dossier, {}, {}, {}, codeService, motDePasseService, profil, false, {}}) {
  TEtat& e = *etat_;
  // The profiles of the file name ports of their own; the one served
  // listens on a port free now.
  std::string texte(utilisateurs);
  if (!LireUtilisateurs(texte, e.baseControleur, e.erreur)) return;
  if (e.baseControleur.ChercherProfilServeur(profil)) {
    TypeProfilServeur servi = e.baseControleur.ProfilCourant();
    servi.Port = PortLibre();
    e.baseControleur.ModifierProfilServeurLocal(servi);
  }
  e.controleur = std::make_unique<TSvControleur>(e.baseControleur, &boucle);
  e.controleur->SetPortTcpServeur("0");
  e.controleur->SetPortUdpServeur("0");
  e.controleur->UdpVoulu = false;
  // The program's application, not started: it holds the network bases.
  DefinirClasseApplication(&CreerApplicationServeur);
  InstanceApplication();
  e.fiche = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
  e.fiche->Journal = [](const String&) {};
}

TServeurGalerie::~TServeurGalerie() {
  TEtat& e = *etat_;
  if (e.fiche) {
    // The sample clients have no socket: they leave the table before the
    // data server closes its connections.
    if (TypeTableXi table = e.fiche->ServeurDonnees().TableClients()) {
      std::lock_guard<std::mutex> verrou(VerrouTableClients());
      for (const TClientEchantillon& c : kClients)
        if (ChercherClient(table, c.numero)) XiSupprimer(table);
    }
    e.fiche->Arreter();
    e.fiche.reset();
  }
  if (e.controleur) e.controleur->Desactiver(MDA_ArretFonctionServeur, kGenresUdpTcp, false);
  e.controleur.reset();
  TInstanceApplicationSorvane::Finaliser();
}

TFormServeurPrincipalNouveau& TServeurGalerie::Fiche() { return *etat_->fiche; }

bool TServeurGalerie::Connecter(String& erreur) {
  TEtat& e = *etat_;
  if (e.connecte) return true;
  if (!e.erreur.empty() || !e.fiche) {
    erreur = "utilisateurs du controleur : " + e.erreur;
    return false;
  }
  e.controleur->Activer();
  if (!e.controleur->TcpActif()) {
    erreur = "le controleur n'ecoute pas";
    return false;
  }
  // The settings lead to the stand-in, by its address and port.
  ComposantRegistre::TRegistre registre;
  registre.SetRacine(CleReglagesServeur(kCle));
  registre.EcrireEntierMachine("Activer Recherche UDP", 0);
  registre.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.1");
  registre.EcrireChaineMachine("Port TCP Controleur", IntToStr(e.controleur->TcpServeur()->PortEcoute()));
  registre.EcrireChaineMachine("CodeService", e.codeService);
  registre.EcrireChaineMachine("LoginService", e.codeService + "login");
  registre.EcrireEntierMachine("ProfilServeur", e.profil);
  // No base: its path, under the gallery's folder, would show in the
  // window and differ from one run to the next.
  if (TErreur* refus = EnregistrerMotDePasseService(kCle, e.motDePasseService)) {
    erreur = refus->LeMessage();
    delete refus;
    return false;
  }
  e.boucle.DefinirTraitementInactif([&e] {
    bool fait = true;
    if (e.fiche) e.fiche->Idle(nullptr, fait);
  });
  e.fiche->Demarrer(kCle, e.dossier);
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (e.fiche->Etat() != TEtatServeur::ServeurActif) {
    if (std::chrono::steady_clock::now() > fin) {
      erreur = "le serveur n'a pas atteint l'etat actif (etat " + IntToStr(std::int32_t(e.fiche->Etat())) + ")";
      return false;
    }
    if (e.boucle.TraiterMessages() == 0) e.boucle.AttendreEvenement(5);
  }
  TypeTableXi table = e.fiche->ServeurDonnees().TableClients();
  if (!table) {
    erreur = "le serveur de donnees n'a pas de table de clients";
    return false;
  }
  {
    std::lock_guard<std::mutex> verrou(VerrouTableClients());
    const TDateTime jour = std::floor(Now());
    for (const TClientEchantillon& c : kClients) {
      PreparerClient(table);
      TypeClient& client = ClientCourant(table);
      client.IdentConnexion = c.numero;
      client.IdentConnexionPorteuse = c.numero;
      client.GenreProcess = c.genre;
      client.NomHote = std::string_view(c.poste);
      client.Adresse.sin_family = AF_INET;
      client.Adresse.sin_port = htons(std::uint16_t(50100 + c.numero));
      client.EtatLogin = c.etat;
      client.CodeUtilisateur = std::string_view(c.code);
      client.HeureConnexion = jour + (c.heure * 60 + c.minute) / 1440.0;
      client.ConnexionTcp = 1;
      client.IndicateurConnexion = 1;
      client.IndicateurPorteur = 1;
      client.ProfilServeur = e.profil;
      if (!XiInserer(table)) {
        erreur = "client " + IntToStr(c.numero) + " refuse par la table";
        return false;
      }
    }
  }
  e.connecte = true;
  return true;
}
