#pragma once
// The server program on loopback for the tests of its main form: its
// settings in a temporary hive, a stand-in controller in the same loop, and
// a desktop client of its data server.
#include "app/FormServeurPrincipalNouveau.h"

#include "app/ApplicationServeur.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/RegistreComposant.h"
#include "network/transport/CommunicationUdp.h"
#include "network/transport/IPAddress.h"
#include "network/sessions/ContexteRequete.h"
#include "network/ControleurEssai.h"
#include "network/objects/Interlocuteur.h"
#include "network/transport/LimitationDemandeDePresence.h"
#include "network/sessions/ReponseRequete.h"
#include "network/sessions/SvServeur.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetDonnee.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/DonneesEssai.h"
#include "planning/base/FluxBase.h"
#include "platform/rtl/PetitBoutiste.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/ClientBaseUtilisateurs.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/Journal.h"
#include "planning/base/ReglagesBase.h"
#include "kernel/system/Dialogues.h"
#include "database/translation/Dictionnaire.h"
#include "platform/loop/Horloge.h"
#include "platform/registry/Magasin.h"
#include "platform/rtl/Format.h"
#include "support/Boucle.h"
#include "support/DossierTemporaire.h"

namespace essai_serveur_principal {

using tcp_test::ControleurEssai;
using tcp_test::OctetsV;

const String kCle = "Software\\Essai\\Serveur\\";
// The module whose executor the tests register.
constexpr std::uint8_t kModulePays = 0x28;

// The server program on loopback, its settings in a temporary hive, with a
// stand-in controller in the same loop. The stand-in knows the account ADM
// (password "adm") and sends the server profiles of profilsControleur.
class ApplicationServeurEssai : public ::testing::Test {
 public:
  void SetUp() override {
    // Each test fills the process's users base afresh.
    LibererClientBaseUtilisateurs();
    LibererBaseUtilisateurs();
    CreerBaseUtilisateurs();
    CreerClientBaseUtilisateurs();
    DefinirBoucleCourante(&boucle);
    // The application, not started: it holds the network bases.
    DefinirClasseApplication(&CreerApplicationServeur);
    InstanceApplication();
    DemarrerControleur("0");
    EcrireReglages(kCle);
    application = std::make_unique<TFormServeurPrincipalNouveau>(boucle);
    application->Journal = [this](const String& texte) { journal.push_back(texte); };
    application->SurServeurPret = [this](std::uint16_t port) { prets.push_back(port); };
    // The application's idle routine: the road's step whenever the loop
    // finds its queue empty; on the form the application made itself when
    // a test started it whole.
    boucle.DefinirTraitementInactif([this] {
      bool fait = true;
      if (application)
        application->Idle(nullptr, fait);
      else if (FormServeurPrincipalNouveau)
        FormServeurPrincipalNouveau->Idle(nullptr, fait);
    });
    // The boxes the window shows, in the reports: "title : text"; a box
    // answers its default button.
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t, std::uint8_t boutons,
                                 TObject*, bool) {
      journal.push_back(titre.empty() ? texte : titre + " : " + texte);
      return (boutons & BoutonOk) ? mrOk : mrOui;
    };
    HookAfficherMessageAvecDelai = [this](const String& texte, const String& titre, std::int32_t delai,
                                          std::uint8_t, std::uint8_t, bool) {
      journal.push_back(titre.empty() ? texte : titre + " : " + texte);
      delais.push_back(delai);
    };
  }
  void TearDown() override {
    boucle.DefinirTraitementInactif(nullptr);
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    ContextePlanning().Commandes.EnregistrerExecuteur(kModulePays, {});
    application.reset();
    controleur.reset();
    TInstanceApplicationSorvane::Finaliser();
    DefinirBoucleCourante(nullptr);
    DefinirNumeroProfilServeurCourant(0);
    portDesProfils.clear();
    portsLibres.clear();
    hoteDesProfils.clear();
    baseDesProfils.clear();
  }

  // The settings that lead to the stand-in, under that program key.
  void EcrireReglages(const String& cle) {
    registre.SetRacine(CleReglagesServeur(cle));
    registre.EcrireEntierMachine("Activer Recherche UDP", 0);
    registre.EcrireChaineMachine("Parametres Ip Fixe", "127.0.0.1");
    registre.EcrireChaineMachine("Port TCP Controleur", IntToStr(portControleur));
    registre.EcrireChaineMachine("CodeService", "ADM");
    registre.EcrireChaineMachine("LoginService", "ADMlogin");
    registre.EcrireEntierMachine("ProfilServeur", 10);
    ASSERT_EQ(EnregistrerMotDePasseService(cle, "adm"), nullptr);
  }

  // The stand-in, listening on that port ("0": any), with the server profiles.
  void DemarrerControleur(const String& port) {
    controleur = std::make_unique<ControleurEssai>(boucle);
    // The road logs in as the guest naming the service's user by its code.
    controleur->comptes.push_back({"INV", "ADM", "adm", ""});
    controleur->tcp.PortLocal = port;
    auto profils = +[](void* d, const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                       const std::uint8_t*, std::int32_t) {
      auto* f = static_cast<ApplicationServeurEssai*>(d);
      TCommunicationTcpServeur& tcp = f->controleur->tcp;
      const TypeInfosEchange destinataire = tcp.DestinataireClient(origine.Numero);
      for (std::int32_t numero : f->profilsControleur) {
        const OctetsV profil = Profil(numero);
        tcp.EnvoyerProfilServeur(destinataire, std::span<const std::uint8_t, kTailleProfilServeur>(profil));
        // ADM administers profile 10 from the users base; the others too
        // unless the test says otherwise.
        if (numero == 10 || !f->admDesProfils) continue;
        TypeAffectationUtilisateur a;
        InitialiserAffectation(a);
        a.Numero = 100 + numero;
        a.ProfilServeur = numero;
        a.GroupeUtilisateurs = 20;
        a.Utilisateur = 2;
        tcp.EnvoyerAffectation(destinataire, std::span<const std::uint8_t, kTailleAffectation>(
                                                 reinterpret_cast<const std::uint8_t*>(&a), sizeof a));
      }
      tcp.TerminerEnvoiProfilsServeurs(destinataire);
      return true;
    };
    controleur->tcp.EnregistrerMessage(CM_DEMANDER_PROFILS_SRV, "CM_DEMANDER_PROFILS_SRV", profils, this, 0, 0);
    ASSERT_TRUE(controleur->tcp.Activer());
    portControleur = controleur->tcp.PortEcoute();
  }

  static OctetsV Profil(std::int32_t numero) {
    TypeProfilServeur p;
    InitialiserProfilServeur(p);
    p.Numero = numero;
    p.Nom = "Profil " + IntToStr(numero);
    p.Port = portDesProfils.empty() ? PortLibre(numero) : portDesProfils;
    p.NomHote = hoteDesProfils;
    p.FichierBase = baseDesProfils;
    const auto* o = reinterpret_cast<const std::uint8_t*>(&p);
    return OctetsV(o, o + sizeof p);
  }

  // A port free a moment ago, one per profile number for the test: the data
  // server listens on its profile's port, two profiles may not share one,
  // and test programs run side by side.
  static String PortLibre(std::int32_t numero) {
    auto [position, nouveau] = portsLibres.try_emplace(numero);
    if (!nouveau) return position->second;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t longueur = sizeof adresse;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0)
      ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &longueur);
    if (s >= 0) ::close(s);
    position->second = IntToStr(ntohs(adresse.sin_port));
    return position->second;
  }
  static inline std::map<std::int32_t, String> portsLibres;
  // The port text of the stand-in's profiles; empty: a free port each.
  static inline String portDesProfils;
  // The machine the stand-in's profiles name; empty: none (any machine).
  static inline String hoteDesProfils;
  // The base file the stand-in's profiles name; empty: none.
  static inline String baseDesProfils;

  // The reports, for a failure's message.
  std::string Journal() const {
    std::string t;
    for (const String& ligne : journal) t += "\n" + Cp1252VersUtf8(ligne);
    return t;
  }

  void Demarrer() { application->Demarrer(kCle, String(ruches.Chemin())); }
  bool Attendre(const std::function<bool()>& condition) { return test_boucle::Pomper(boucle, condition); }
  // The road in DeconnecteDuControleur, waiting for its back-off.
  bool AttendreReprise() {
    return Attendre([&] {
      return application->Etat() == TEtatServeur::DeconnecteDuControleur && application->RepriseEnAttente();
    });
  }
  bool AttendreEtat(TEtatServeur etat) {
    return Attendre([&] { return application->Etat() == etat; });
  }

  TContexteRequeteLocal contexte;
  TRegistreTemporaire ruches;
  ComposantRegistre::TRegistre registre;
  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  std::vector<std::int32_t> profilsControleur = {10};
  // Whether ADM administers the profiles other than 10 that the stand-in sends.
  bool admDesProfils = true;
  std::unique_ptr<ControleurEssai> controleur;
  std::uint16_t portControleur = 0;
  std::unique_ptr<TFormServeurPrincipalNouveau> application;
  std::vector<String> journal;
  std::vector<std::uint16_t> prets;
  std::vector<std::int32_t> delais;  // of the boxes that close by themselves
  std::vector<String> codesCrees;  // users the stand-in was asked to create
};

// A desktop client of the data server, on loopback.
struct ClientBureau {
  ClientBureau(TBoucleMessages& boucle, std::uint16_t port) : session(nullptr, &boucle) {
    session.SetAdresseIpServeur("127.0.0.1");
    session.SetPortTcpServeur(IntToStr(port));
    session.SurReponseLogin = [this](std::int32_t, std::int32_t, std::uint8_t statut, std::uint8_t resultat) {
      logins.push_back({statut, resultat});
    };
    session.DeconnexionApplicatif = [this](TSvClientServeur*, std::int32_t, TypeModeDeconnexionApplicatif cause,
                                           TDateTime) { causes.push_back(cause); };
    session.TraiterReponseRequete = [this](std::int32_t, const std::uint8_t* d, std::int32_t n) {
      reponses.emplace_back(d, d + n);
    };
  }
  struct Message {
    std::uint8_t genre;
    std::int32_t valeur;
    String texte;
    bool operator==(const Message&) const = default;
  };
  TSvClient session;
  std::vector<Message> messages;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> logins;
  std::vector<TypeModeDeconnexionApplicatif> causes;
  std::vector<OctetsV> reponses;
};

}  // namespace essai_serveur_principal
