// Logins decided by a server without partner, logins and users' matters
// forwarded by the data server to the controller through its partner, and
// the users base sent to the clients, all over real loopback connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/objects/Formatter.h"
#include "kernel/objects/GestionnaireNomsDeClasse.h"
#include "kernel/services/RamasseMiettes.h"
#include "network/transport/BlackListe.h"
#include "network/sessions/ContexteRequete.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/transport/FluxCompression.h"
#include "network/SupportTcp.h"
#include "network/sessions/SvClientControleur.h"
#include "network/sessions/SvServeur.h"
#include "network/users/BaseUtilisateurs.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/loop/BoucleMessages.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/EnregistrementsUtilisateurs.h"
#include "support/Octets.h"

namespace {

using tcp_test::OctetsV;
using T = MorceauOctets;

// A request a client has the data server run: its number comes back doubled.
class TRequeteEssai : public TRequeteReseau {
  VR_CLASSE_DECLARER(TRequeteEssai, TRequeteReseau)
  TRequeteEssai() = default;
  explicit TRequeteEssai(TVierge v) : TRequeteReseau(v) {}
  TListeParametresPublies* CreerParametres() const override {
    auto* liste = static_cast<TListeParametresPubliesReseau*>(TRequeteReseau::CreerParametres());
    liste->ParametrePublie(0)->DefinirSens(3, nullptr);
    return liste;
  }
  TResultat* Traiter() override {
    ++Traitees;
    CodeVu = ContexteRequete().CodeUtilisateurCourant.Chaine();
    SetParametreEntier(0, 2 * GetParametreEntier(0));
    return nullptr;
  }
  static inline std::int32_t Traitees = 0;
  // The user code the rights would be checked against.
  static inline String CodeVu;
};

// An order of any other class.
class TOrdreControleEssai : public TOrdreReseau {
  VR_CLASSE_DECLARER(TOrdreControleEssai, TOrdreReseau)
  TOrdreControleEssai() = default;
  explicit TOrdreControleEssai(TVierge v) : TOrdreReseau(v) {}
  TResultat* Traiter() override {
    ++Traites;
    return nullptr;
  }
  static inline std::int32_t Traites = 0;
};

}  // namespace

VR_CLASSE_IMPL(TRequeteEssai)
VR_CLASSE_IMPL(TOrdreControleEssai)

namespace {

void DeclarerOrdres() {
  static const bool faites = [] {
    TInfoPropriete nombre;
    nombre.Nom = "Nombre";
    nombre.NomType = "Integer";
    nombre.Genre = TTypeKind::tkInteger;
    nombre.Index = 0;
    TRequeteEssai::Classe().DeclarerPropriete(std::move(nombre));
    EnregistrerClasse(TRequeteEssai::Classe());
    EnregistrerClasse(TOrdreControleEssai::Classe());
    return true;
  }();
  (void)faites;
}

using essai_utilisateurs::Groupe;
using essai_utilisateurs::Utilisateur;

// Every assignment of these tests is on the served profile.
TypeAffectationUtilisateur Affectation(std::int32_t numero, std::int32_t groupe, std::int32_t utilisateur) {
  return essai_utilisateurs::Affectation(numero, 10, groupe, utilisateur);
}

// A client of our own transport that writes down the login answers, the
// users it is sent and the disconnections it is told.
struct ClientLogin {
  ClientLogin(TBoucleMessages& boucle, std::uint16_t port) : tcp(nullptr, &boucle) {
    tcp.AdresseServeur = "127.0.0.1";
    tcp.PortServeur = IntToStr(port);
    tcp.RemplirHostClient = {[](void*, TypeEnvoiHostClient& h) { h.GenreProcess = GP_Client; }, nullptr};
    tcp.SurReceptionHostServeur = {[](void*, std::int32_t, const TypeEnvoiHostServeur&) { return true; }, nullptr};
    tcp.OnDeconnexionApplicatif = {[](void* d, TCommunicationTcp*, std::int32_t, TypeModeDeconnexionApplicatif cause,
                                      TDateTime) { static_cast<ClientLogin*>(d)->causes.push_back(cause); },
                                   this};
    tcp.EnregistrerMessage(
        CM_REPONDRE_LOGIN, "CM_REPONDRE_LOGIN",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t* o, std::int32_t) {
          static_cast<ClientLogin*>(d)->reponses.push_back({o[0], o[1]});
          return true;
        },
        this, 2, 2);
    tcp.EnregistrerMessage(
        CM_ENVOYER_UTILISATEUR, "CM_ENVOYER_UTILISATEUR",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o,
            std::int32_t) {
          static_cast<ClientLogin*>(d)->utilisateurs.emplace_back(o, o + n);
          return true;
        },
        this, 0, -1);
    tcp.EnregistrerMessage(
        CM_FIN_ENVOI_INFOS_UTILISATEURS, "CM_FIN_ENVOI_INFOS_UTILISATEURS",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
          static_cast<ClientLogin*>(d)->finInfos = true;
          return true;
        },
        this, 0, 0);
    tcp.EnregistrerMessage(
        CM_ENVOYER_PROFIL_SRV, "CM_ENVOYER_PROFIL_SRV",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
          ++static_cast<ClientLogin*>(d)->profils;
          return true;
        },
        this, 0, -1);
    tcp.EnregistrerMessage(
        CM_FIN_ENVOI_PROFILS_SRV, "CM_FIN_ENVOI_PROFILS_SRV",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
          static_cast<ClientLogin*>(d)->finProfils = true;
          return true;
        },
        this, 0, 0);
    tcp.EnregistrerMessage(
        CM_ENVOYER_ORDRE_MODIF_UTIL, "CM_ENVOYER_ORDRE_MODIF_UTIL",
        +[](void* d, const sockaddr_in&, const TypeInfosEchange&, std::int32_t n, const std::uint8_t* o,
            std::int32_t) {
          static_cast<ClientLogin*>(d)->changements.emplace_back(o, o + n);
          return true;
        },
        this, 0, -1);
    tcp.OnReceptionReponseOrdre = {[](void* d, const TypeInfosEchange&, const TypeNomOrdreReseau& nom,
                                      const std::uint8_t* o, std::uint32_t n) {
                                     static_cast<ClientLogin*>(d)->reponsesOrdres.push_back(
                                         {nom.Chaine(), o ? OctetsV(o, o + n) : OctetsV()});
                                   },
                                   this};
  }

  void Envoyer(std::int32_t code, const OctetsV& donnees = {}) {
    tcp.EnvoyerOrdre(tcp.DestinataireConnexion(0), code, std::int32_t(donnees.size()), donnees.data());
  }
  void Login(std::int32_t profil, std::uint8_t statut) {
    OctetsV d(8, 0);
    EcrirePetitBoutiste<std::int32_t>(d.data(), profil);
    d[4] = statut;
    Envoyer(CM_DEMANDER_LOGIN, d);
  }
  // Everything sent before has been handled by the server.
  bool Synchroniser() {
    return tcp.EnvoyerEtAttendre(tcp.DestinataireConnexion(0), CM_DEMANDER_INFOS_VERSION, 5000, 0, nullptr,
                                 CM_ENVOYER_INFOS_VERSION);
  }

  TCommunicationTcpClient tcp;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> reponses;
  std::vector<OctetsV> utilisateurs, changements;
  std::vector<TypeModeDeconnexionApplicatif> causes;
  std::vector<std::pair<String, OctetsV>> reponsesOrdres;  // class, bytes
  bool finInfos = false, finProfils = false;
  int profils = 0;
};

// What a session is asked when it sends the users to a client, and one user
// each time, so that the end of the list shows that the walk ran.
struct ParcoursEssai : IParcoursBaseUtilisateurs {
  // One profile record, all zero.
  void ParcourirProfilsServeurs(const TRoutineArticle& routine) override {
    ++profils;
    routine(OctetsV(kTailleProfilServeur, 0));
  }
  int profils = 0;
  void ParcourirGroupesUtilisateurs(const TRoutineArticle&) override {}
  void ParcourirUtilisateurs(bool masquer, const String& code, const TRoutineArticle& routine) override {
    demandes.push_back({masquer, code});
    routine(Octets({"01 02 03"}));
  }
  void ParcourirAffectations(const TRoutineArticle&) override {}
  std::vector<std::pair<bool, String>> demandes;
};

// A server without partner, as the controller runs it, that also writes down
// the users-base orders it is sent.
class ServeurControleur : public TSvServeurDonnees {
 public:
  using TSvServeurDonnees::TSvServeurDonnees;
  std::vector<std::pair<std::int32_t, std::int32_t>> ordres;  // connection, code
  std::vector<std::pair<std::int32_t, String>> ordresReseau;   // connection, class

  void SurOrdreReseau(const TypeInfosEchange& origine, const TypeNomOrdreReseau& nom, const std::uint8_t*,
                      std::uint32_t) override {
    ordresReseau.push_back({origine.Numero, nom.Chaine()});
  }

 protected:
  bool TraiterOrdreUtilisateurs(const sockaddr_in&, const TypeInfosEchange& origine, std::int32_t,
                                const std::uint8_t*, std::int32_t code) override {
    ordres.push_back({origine.Numero, code});
    return true;
  }
};

// Users ADM (2, administrator of profile 10), MOD (3, modifier on 10), CON
// (4, consultation on 10), INV (5), SRV (6, login "serveur", potential
// administrator, no assignment), SIM (7, login "simple", not one). A guest
// names the user it stands for by its code.
class LoginServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirBoucleCourante(&boucle);
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(20, "Admin", GU_Administration)));
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(21, "Modif", GU_Modification)));
    ASSERT_TRUE(base.InsererGroupeUtilisateurs(Groupe(22, "Consult", GU_Consultation)));
    TypeProfilServeur profil;
    InitialiserProfilServeur(profil);
    profil.Numero = 10;
    profil.Nom = "Lycee";
    ASSERT_TRUE(base.InsererProfilServeur(profil));
    const String code = TMotDePasse("secret").Code();
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(2, "ADM", "adm", true), code));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(3, "MOD", "mod", true), code));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(4, "CON", "con", true), code));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(5, "INV", "inv", false), code));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(6, "SRV", "serveur", true), code));
    ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(7, "SIM", "simple", false), code));
    ASSERT_TRUE(base.InsererAffectation(Affectation(100, 20, 2)));
    ASSERT_TRUE(base.InsererAffectation(Affectation(101, 21, 3)));
    ASSERT_TRUE(base.InsererAffectation(Affectation(102, 22, 4)));

    serveur = std::make_unique<ServeurControleur>(nullptr, &boucle);
    serveur->UdpVoulu = false;
    serveur->Tcp()->AdresseLocale = "127.0.0.1";
    serveur->DefinirBaseLocale(&base);
    serveur->Activer();
    ASSERT_TRUE(serveur->TcpActif());
  }
  void TearDown() override {
    clients.clear();
    if (donnees) donnees->Partenaire = nullptr;
    if (controle) controle->Partenaire = nullptr;
    donnees.reset();
    controle.reset();
    serveur.reset();
    DefinirBoucleCourante(nullptr);
  }

  bool Attendre(const std::function<bool()>& condition) { return tcp_test::Pomper(boucle, condition); }

  static TypeReglageCryptage Chiffre(const String& cle) {
    TypeReglageCryptage r;
    r.Mode = 2;
    r.DefinirCle(cle);
    return r;
  }

  // A client of that server, numbered, its host record taken.
  ClientLogin& Connecter(TSvServeur& s) {
    clients.push_back(std::make_unique<ClientLogin>(boucle, s.TcpServeur()->PortEcoute()));
    ClientLogin& c = *clients.back();
    EXPECT_TRUE(c.tcp.Activer());
    EXPECT_TRUE(Attendre([&] {
      return c.tcp.IdentConnexion != 0 && s.TcpServeur()->ChercherClient(c.tcp.IdentConnexion) &&
             ClientCourant(s.TableClients()).GenreProcess == GP_Client;
    }));
    return c;
  }

  // The record of connection n of that server changed by `changer`.
  void Changer(TSvServeur& s, std::int32_t n, const std::function<void(TypeClient&)>& changer) {
    ASSERT_TRUE(s.TcpServeur()->ChercherClient(n));
    changer(ClientCourant(s.TableClients()));
    s.TcpServeur()->ModifierClientCourant(false);
  }
  TypeClient Lire(TSvServeur& s, std::int32_t n) {
    EXPECT_TRUE(s.TcpServeur()->ChercherClient(n));
    return ClientCourant(s.TableClients());
  }

  // The client's link to that server ciphered both ways, as after a good
  // authentication.
  void Chiffrer(TSvServeur& s, ClientLogin& c) {
    const TypeReglageCryptage r = Chiffre("cle " + std::to_string(c.tcp.IdentConnexion));
    Changer(s, c.tcp.IdentConnexion, [&](TypeClient& client) {
      client.CryptageEnvoi = r;
      client.CryptageReception = r;
    });
    c.tcp.ReglageEnvoi = r;
    c.tcp.ReglageReception = r;
  }

  std::int32_t PointsAdresse() {
    const auto* a = serveur->BlackListe()->AdresseSurveillee("127.0.0.1");
    return a ? a->Points : 0;
  }

  THorlogeManuelle horloge{EncoderDateHeure(2026, 12, 16, 10, 0, 0), 1000000};
  TBoucleMessages boucle{horloge};
  TBaseUtilisateurs base;
  std::unique_ptr<ServeurControleur> serveur;
  std::vector<std::unique_ptr<ClientLogin>> clients;
  // The partner road: the data server and its controller connection.
  std::unique_ptr<TSvServeurDonnees> donnees;
  std::unique_ptr<TSvClientControleur> controle;
};

// --- the decision of a server without partner

struct CasLogin {
  const char* nom;
  const char* code;
  const char* login;
  std::uint8_t genre;
  bool chiffre;
  std::int32_t profil;
  std::uint8_t demande;
  int acces;  // the guest events: -1 unset, 0 allow, else refuse with it
  std::uint8_t statut, resultat;
  const char* evenement;  // the guest event asked, "" none
  std::int32_t pointsIdentification;
};

class DecisionLogin : public LoginServeur, public ::testing::WithParamInterface<CasLogin> {};

TEST_P(DecisionLogin, StatutEtResultatSelonLUtilisateurSonGroupeEtSonGenre) {
  const CasLogin& cas = GetParam();
  std::string evenement;
  const auto acces = [&](const char* nom) {
    return [&evenement, &cas, nom](std::uint32_t, TypeResultatReponseLogin& r) {
      evenement = nom;
      if (cas.acces > 0) r = TypeResultatReponseLogin(cas.acces);
      return cas.acces == 0;
    };
  };
  if (cas.acces >= 0) {
    serveur->SurVerifierAccesServeur = acces("Serveur");
    serveur->SurVerifierAccesEtendu = acces("Etendu");
    serveur->SurVerifierAccesServeurHttp = acces("Http");
    serveur->SurVerifierAccesRelais = acces("Relais");
  }
  ClientLogin& c = Connecter(*serveur);
  const std::int32_t n = c.tcp.IdentConnexion;
  Changer(*serveur, n, [&](TypeClient& client) {
    client.CodeUtilisateur = std::string_view(cas.code);
    client.Login = std::string_view(cas.login);
    client.GenreProcess = cas.genre;
  });
  if (cas.chiffre) Chiffrer(*serveur, c);
  const std::int32_t points = PointsAdresse();
  std::vector<std::int32_t> internet, modifiees;
  serveur->OnConnectionInternetChange = [&](TSvServeur*, std::int32_t k) { internet.push_back(k); };
  serveur->OnPostModificationInfoClientConnecte = [&](TSvServeur*, std::int32_t k) { modifiees.push_back(k); };

  c.Login(cas.profil, cas.demande);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0], (std::pair<std::uint8_t, std::uint8_t>{cas.statut, cas.resultat}));
  EXPECT_EQ(evenement, cas.evenement);
  // A guest from outside, let in or not, is told; the decision is in the
  // connection's record, rewritten once.
  const bool invite = std::string_view(cas.code) == "INV" && cas.demande == DemandeInvite;
  EXPECT_EQ(internet, invite ? std::vector<std::int32_t>{n} : std::vector<std::int32_t>{});
  EXPECT_EQ(modifiees, std::vector<std::int32_t>{n});
  serveur->OnConnectionInternetChange = nullptr;
  serveur->OnPostModificationInfoClientConnecte = nullptr;
  // A granted login gives back what the connection cost its address.
  const std::int32_t rendus = cas.statut < kEtatLoginConnecte ? 25 : 0;
  EXPECT_EQ(PointsAdresse() - points, cas.pointsIdentification - rendus);
  // The status is kept; a connection not logged in keeps no user code.
  const TypeClient enregistre = Lire(*serveur, n);
  EXPECT_EQ(enregistre.EtatLogin, cas.statut);
  EXPECT_EQ(enregistre.CodeUtilisateur.Chaine(), cas.statut < kEtatLoginConnecte ? String(cas.code) : String());
}

INSTANTIATE_TEST_SUITE_P(
    LoginServeur, DecisionLogin,
    ::testing::Values(
        CasLogin{"ModificationDemandeeDirectement", "ADM", "", GP_Client, true, 10, AutoriseModif, -1, NonAutorise,
                 UtilisateurDejaLogue, "", 0},
        CasLogin{"RestreinteDemandeeDirectement", "ADM", "", GP_Client, true, 10, AutoriseModifRestreinte, -1,
                 NonAutorise, UtilisateurDejaLogue, "", 0},
        CasLogin{"ConsultationDemandeeDirectement", "ADM", "", GP_Client, true, 10, AutoriseConsult, -1, NonAutorise,
                 UtilisateurDejaLogue, "", 0},
        CasLogin{"InviteDemandantModification", "INV", "", GP_Client, true, 10, DemandeModif, -1, NonAutorise,
                 MotDePasseIncorrect, "", 100},
        CasLogin{"SansAuthentification", "ADM", "", GP_Client, false, 10, DemandeModif, -1, NonAutorise,
                 MotDePasseIncorrect, "", 0},
        CasLogin{"CodeVide", "", "", GP_Client, true, 10, DemandeModif, -1, NonAutorise, LoginInconnu, "", 0},
        CasLogin{"CodeInconnu", "ZZZ", "", GP_Client, true, 10, DemandeModif, -1, NonAutorise, LoginInconnu, "", 0},
        CasLogin{"AdministrateurEnModification", "ADM", "", GP_Client, true, 10, DemandeModif, -1, AutoriseModif,
                 LoginOk, "", 0},
        CasLogin{"AutomatiqueCommeModification", "ADM", "", GP_Client, true, 10, DemandeAutomatique, -1,
                 AutoriseModif, LoginOk, "", 0},
        CasLogin{"ModificateurEnConsultation", "MOD", "", GP_Client, true, 10, DemandeConsult, -1, AutoriseConsult,
                 LoginOk, "", 0},
        CasLogin{"GroupeDeConsultationEnRestreinte", "CON", "", GP_Client, true, 10, DemandeModif, -1,
                 AutoriseModifRestreinte, LoginOk, "", 0},
        CasLogin{"SansAffectationSurLeProfil", "MOD", "", GP_Client, true, 11, DemandeModif, -1, NonAutorise,
                 GroupeInconnu, "", 0},
        CasLogin{"ProfilZero", "MOD", "", GP_Client, true, 0, DemandeModif, -1, AutoriseModif, LoginOk, "", 0},
        CasLogin{"DemandeAdminResteNonAccordee", "ADM", "", GP_Client, true, 10, DemandeAdmin, -1, DemandeAdmin,
                 LoginOk, "", 0},
        CasLogin{"InviteServeurSansDrapeauAdministrateur", "INV", "SIM", GP_Serveur, true, 10, DemandeInvite, -1,
                 NonAutorise, GroupeInconnu, "", 0},
        CasLogin{"InviteServeurSansLogin", "INV", "", GP_Serveur, true, 10, DemandeInvite, 0, NonAutorise,
                 LoginInconnu, "", 0},
        CasLogin{"InviteServeurAdmis", "INV", "SRV", GP_Serveur, true, 10, DemandeInvite, 0, AutoriseModif,
                 LoginOk, "Serveur", 0},
        // The login names a user by its code, not by the user's own login.
        CasLogin{"InviteServeurNommantUnLogin", "INV", "serveur", GP_Serveur, true, 10, DemandeInvite, 0, NonAutorise,
                 LoginInconnu, "", 0},
        CasLogin{"InviteServeurRefuse", "INV", "SRV", GP_Serveur, true, 10, DemandeInvite, ConnexionRefusee,
                 NonAutorise, ConnexionRefusee, "Serveur", 0},
        CasLogin{"InviteRelaisRefuse", "INV", "SRV", GP_Relais, true, 10, DemandeInvite,
                 ConnexionInternetInterdite, NonAutorise, ConnexionInternetInterdite, "Relais", 0},
        CasLogin{"InviteServiceWeb", "INV", "SRV", GP_ServiceWeb, true, 10, DemandeInvite, 0, AutoriseModif,
                 LoginOk, "Http", 0},
        CasLogin{"InviteClient", "INV", "", GP_Client, true, 10, DemandeInvite, 0, AutoriseModif, LoginOk, "Etendu",
                 0},
        CasLogin{"InviteClientSansEvenement", "INV", "", GP_Client, true, 10, DemandeInvite, -1, AutoriseModif,
                 LoginOk, "", 0},
        CasLogin{"InviteServeurDUnAutreCode", "SRV", "SRV", GP_Serveur, true, 10, DemandeInvite, 0,
                 DemandeInvite, LoginOk, "", 0},
        CasLogin{"InviteNonAuthentifie", "INV", "", GP_Client, false, 10, DemandeInvite, 0, NonAutorise,
                 MotDePasseIncorrect, "", 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LoginServeur, AnnulerLoginRemetLaConnexionNonAutoriseeEnClair) {
  ClientLogin& c = Connecter(*serveur);
  const std::int32_t n = c.tcp.IdentConnexion;
  Changer(*serveur, n, [](TypeClient& client) {
    client.CodeUtilisateur = std::string_view("ADM");
    client.Login = std::string_view("adm");
  });
  Chiffrer(*serveur, c);
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  ASSERT_EQ(Lire(*serveur, n).EtatLogin, AutoriseModif);

  c.Envoyer(CM_ANNULER_LOGIN);
  ASSERT_TRUE(Attendre([&] { return Lire(*serveur, n).EtatLogin == NonAutorise; }));
  const TypeClient client = Lire(*serveur, n);
  EXPECT_EQ(client.CodeUtilisateur.Chaine(), "");
  EXPECT_EQ(client.Login.Chaine(), "");
  EXPECT_EQ(client.CryptageEnvoi.Mode, 1);
  EXPECT_EQ(client.CryptageReception.Mode, 1);
}

TEST_F(LoginServeur, DeconnexionDuClientFermeSaConnexion) {
  ClientLogin& c = Connecter(*serveur);
  const std::int32_t n = c.tcp.IdentConnexion;
  std::vector<TypeModeDeconnexionApplicatif> causes;
  serveur->DeconnexionApplicatif = [&](TSvClientServeur*, std::int32_t, TypeModeDeconnexionApplicatif cause,
                                       TDateTime) { causes.push_back(cause); };
  c.tcp.EnvoyerDeconnexion(c.tcp.DestinataireConnexion(0), MDA_DeconnexionParAdministrateur, 0);
  ASSERT_TRUE(Attendre([&] { return !serveur->TcpServeur()->ChercherClient(n); }));
  EXPECT_EQ(causes, (std::vector<TypeModeDeconnexionApplicatif>{MDA_DeconnexionParAdministrateur}));
}

struct CasProfils {
  const char* nom;
  std::uint8_t genre;
  std::uint8_t etatLogin;
  bool envoye;  // the profiles, not only the end of the list
  bool fin;
};

class ProfilsServeurs : public LoginServeur, public ::testing::WithParamInterface<CasProfils> {};

// The profiles name the bases and hosts of the installation: they go to a
// logged-in peer of a known kind; a peer that only says it is a server gets
// the end of an empty list.
TEST_P(ProfilsServeurs, EnvoyesAuxGenresDeClientConnusQuiSeSontLogues) {
  ParcoursEssai parcours;
  serveur->BaseUtilisateurs = &parcours;
  ClientLogin& c = Connecter(*serveur);
  Changer(*serveur, c.tcp.IdentConnexion, [&](TypeClient& client) {
    client.GenreProcess = GetParam().genre;
    client.EtatLogin = GetParam().etatLogin;
  });
  c.Envoyer(CM_DEMANDER_PROFILS_SRV);
  ASSERT_TRUE(c.Synchroniser());
  tcp_test::Tourner(boucle, 20);
  EXPECT_EQ(c.finProfils, GetParam().fin);
  EXPECT_EQ(c.profils, GetParam().envoye ? 1 : 0);
  EXPECT_EQ(parcours.profils, GetParam().envoye ? 1 : 0);
  serveur->BaseUtilisateurs = nullptr;
}

INSTANTIATE_TEST_SUITE_P(LoginServeur, ProfilsServeurs,
                         ::testing::Values(CasProfils{"Serveur", GP_Serveur, AutoriseModif, true, true},
                                           CasProfils{"Client", GP_Client, AutoriseConsult, true, true},
                                           CasProfils{"ServiceWeb", GP_ServiceWeb, AutoriseModif, true, true},
                                           CasProfils{"ServeurNonLogue", GP_Serveur, NonAutorise, false, true},
                                           CasProfils{"ServeurEnDemande", GP_Serveur, DemandeModif, false, true},
                                           CasProfils{"Controleur", GP_Controleur, AutoriseModif, false, false},
                                           CasProfils{"Inconnu", GP_Inconnu, AutoriseModif, false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- the users sent to a client

struct CasInfos {
  const char* nom;
  const char* code;
  std::uint8_t genre;
  std::uint8_t etat;
  bool envoye;
  bool masque;
};

class InfosUtilisateurs : public LoginServeur, public ::testing::WithParamInterface<CasInfos> {};

TEST_P(InfosUtilisateurs, LesMotsDePasseDesAutresNeVontQuAUnAdministrateur) {
  const CasInfos& cas = GetParam();
  ParcoursEssai parcours;
  serveur->BaseUtilisateurs = &parcours;
  ClientLogin& c = Connecter(*serveur);
  Chiffrer(*serveur, c);
  Changer(*serveur, c.tcp.IdentConnexion, [&](TypeClient& client) {
    client.CodeUtilisateur = std::string_view(cas.code);
    client.GenreProcess = cas.genre;
    client.EtatLogin = cas.etat;
  });
  c.Envoyer(CM_DEMANDER_INFOS_UTILISATEURS);
  ASSERT_TRUE(c.Synchroniser());
  if (cas.envoye) {
    ASSERT_TRUE(Attendre([&] { return c.finInfos; }));
    ASSERT_EQ(parcours.demandes.size(), 1u);
    EXPECT_EQ(parcours.demandes[0], (std::pair<bool, String>{cas.masque, cas.code}));
    EXPECT_EQ(c.utilisateurs, (std::vector<OctetsV>{Octets({"01 02 03"})}));
  } else {
    tcp_test::Tourner(boucle, 50);
    EXPECT_TRUE(parcours.demandes.empty());
    EXPECT_FALSE(c.finInfos);
  }
  serveur->BaseUtilisateurs = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    LoginServeur, InfosUtilisateurs,
    ::testing::Values(CasInfos{"AdministrateurDeBureau", "ADM", GP_Client, AutoriseModif, true, false},
                      CasInfos{"ModificateurDeBureau", "MOD", GP_Client, AutoriseModif, true, true},
                      CasInfos{"ServeurNonAdministrateur", "MOD", GP_Serveur, AutoriseConsult, true, true},
                      CasInfos{"ServeurAdministrateur", "ADM", GP_Serveur, AutoriseModif, true, false},
                      CasInfos{"CodeVide", "", GP_Client, AutoriseModif, true, true},
                      CasInfos{"NonLogue", "ADM", GP_Client, DemandeModif, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LoginServeur, ChangementsDeLaBaseDesUtilisateursDiffusesSansMotDePasse) {
  ClientLogin& logue = Connecter(*serveur);
  ClientLogin& autre = Connecter(*serveur);
  Changer(*serveur, logue.tcp.IdentConnexion, [](TypeClient& client) { client.EtatLogin = AutoriseModif; });

  ASSERT_TRUE(base.InsererUtilisateur(Utilisateur(8, "NEW", "nouveau", false), TMotDePasse("cache").Code()));
  ASSERT_TRUE(base.ChercherUtilisateur(8));
  ASSERT_TRUE(base.SupprimerUtilisateurCourant());
  TypeProfilServeur profil;
  InitialiserProfilServeur(profil);
  profil.Numero = 12;
  profil.Nom = "College";
  profil.Port = "49300";
  ASSERT_TRUE(base.InsererProfilServeur(profil));

  // Users and server profiles go to the logged-in connections only: one that
  // has not logged in learns nothing of the installation.
  ASSERT_TRUE(Attendre([&] { return logue.changements.size() == 3; }));
  ASSERT_TRUE(logue.Synchroniser());
  ASSERT_TRUE(autre.Synchroniser());
  EXPECT_TRUE(autre.changements.empty());
  const OctetsV& creation = logue.changements[0];
  ASSERT_GT(creation.size(), 9u);
  EXPECT_EQ(OctetsV(creation.begin(), creation.begin() + 9), Octets({"00 02 00 00 00 08 00 00 00"}));
  TSerializationTypeUtilisateur forme;
  TFormatterUtilisateur lecteur(creation.data() + 9, creation.size() - 9);
  forme.Lire(lecteur);
  EXPECT_EQ(forme.Code, "NEW");
  EXPECT_EQ(forme.MotDePasse.Code(), "");
  EXPECT_EQ(logue.changements[1], Octets({"02 02 00 00 00 08 00 00 00"}));
  const OctetsV& nouveauProfil = logue.changements[2];
  ASSERT_EQ(nouveauProfil.size(), 9u + sizeof(TypeProfilServeur));
  EXPECT_EQ(OctetsV(nouveauProfil.begin(), nouveauProfil.begin() + 9), Octets({"00 01 00 00 00 0C 00 00 00"}));

  // Once the base is taken away, its changes reach nobody.
  serveur->DefinirBaseLocale(nullptr);
  EXPECT_EQ(base.NotificationsUtilisateurs.Nombre(), 0u);
}

// --- the data server and the controller, through its partner

class RouteControleur : public LoginServeur {
 protected:
  // The controller connection logged in to `serveur` (the controller) with
  // its link ciphered, and the data server linked to it.
  void SetUp() override {
    LoginServeur::SetUp();
    // The data server's clients send requests; the controller connection
    // knows its peer's kind no better than unknown.
    DeclarerOrdres();
    TOrdresAutorises::Finaliser();
    TOrdresAutorises::Autoriser(GP_Client, TRequeteEssai::Classe());
    TOrdresAutorises::Autoriser(GP_Inconnu, TRequeteEssai::Classe());
    TOrdresAutorises::Autoriser(GP_Inconnu, TOrdreControleEssai::Classe());
    TRequeteEssai::Traitees = TOrdreControleEssai::Traites = 0;
    controle = std::make_unique<TSvClientControleur>(nullptr, &boucle);
    controle->SetAdresseIpServeur("127.0.0.1");
    controle->SetPortTcpServeur(IntToStr(serveur->TcpServeur()->PortEcoute()));
    controle->SetIdentProfil(10);
    controle->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
    controle->DefinirBaseLocale(&base, nullptr);
    donnees = std::make_unique<TSvServeurDonnees>(nullptr, &boucle);
    donnees->UdpVoulu = false;
    donnees->Tcp()->AdresseLocale = "127.0.0.1";
    donnees->SetIdentProfil(10);
    donnees->SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) {
      connexionsDonnees.push_back(n);
    };
    donnees->Partenaire = controle.get();
    controle->Partenaire = donnees.get();
    donnees->Activer();
    ASSERT_TRUE(donnees->TcpActif());
  }
  void TearDown() override {
    LoginServeur::TearDown();
    TSingletonRamasseMiettes::Executer();
    TOrdresAutorises::Finaliser();
  }

  void ConnecterControle() {
    controle->Activer(kGenreTcp);
    ASSERT_TRUE(Attendre([&] { return controle->IdentConnexion() != 0; }));
    const TypeReglageCryptage r = Chiffre("cle du serveur");
    // Logged in, as its identification would leave it: only then may it ask
    // numbers for the clients it carries.
    Changer(*serveur, controle->IdentConnexion(), [&](TypeClient& client) {
      client.CryptageEnvoi = r;
      client.CryptageReception = r;
      client.EtatLogin = AutoriseModif;
    });
    controle->TcpClient()->ReglageEnvoi = r;
    controle->TcpClient()->ReglageReception = r;
  }

  // A client of the data server, named by the controller, ciphered, with
  // that user code on both sides (as its identification leaves it).
  ClientLogin& ClientIdentifie(const char* code) {
    ClientLogin& c = Connecter(*donnees);
    const std::int32_t n = c.tcp.IdentConnexion;
    const std::int32_t ident = Lire(*donnees, n).IdentEtendu;
    EXPECT_NE(ident, 0);
    Changer(*donnees, n, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view(code); });
    Changer(*serveur, ident, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view(code); });
    Chiffrer(*donnees, c);
    return c;
  }

  std::vector<std::int32_t> connexionsDonnees;
};

TEST_F(RouteControleur, LoginDecideParLeControleurPourLeProfilServiEtRelayeAuClient) {
  ConnecterControle();
  ClientLogin& c = ClientIdentifie("ADM");
  const std::int32_t n = c.tcp.IdentConnexion;
  const std::int32_t ident = Lire(*donnees, n).IdentEtendu;
  // The controller sees a client relayed by the data server's connection.
  EXPECT_EQ(Lire(*serveur, ident).IdentConnexionPorteuse, controle->IdentConnexion());
  EXPECT_EQ(Lire(*donnees, n).ProfilServeur, 10);

  // Its host record reached the controller once the controller named it.
  ASSERT_TRUE(Attendre([&] { return Lire(*serveur, ident).GenreProcess == GP_Client; }));

  // Profile 11 would find no assignment: the served profile (10) is asked.
  c.Login(11, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0], (std::pair<std::uint8_t, std::uint8_t>{AutoriseModif, LoginOk}));
  EXPECT_EQ(Lire(*donnees, n).EtatLogin, AutoriseModif);
  EXPECT_EQ(Lire(*serveur, ident).EtatLogin, AutoriseModif);

  // Cancelled on both sides.
  c.Envoyer(CM_ANNULER_LOGIN);
  ASSERT_TRUE(Attendre([&] { return Lire(*serveur, ident).EtatLogin == NonAutorise; }));
  EXPECT_EQ(Lire(*donnees, n).EtatLogin, NonAutorise);
  EXPECT_EQ(Lire(*serveur, ident).CodeUtilisateur.Chaine(), "");
}

TEST_F(RouteControleur, LoginAnnuleParLeClientPuisRedemandeEstReponduCommeLePremier) {
  ConnecterControle();
  ClientLogin& c = ClientIdentifie("ADM");
  const std::int32_t n = c.tcp.IdentConnexion;
  const std::int32_t ident = Lire(*donnees, n).IdentEtendu;
  ASSERT_TRUE(Attendre([&] { return Lire(*serveur, ident).GenreProcess == GP_Client; }));
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return c.reponses.size() == 1; }));

  // The client's own cancel, as its session sends it.
  c.tcp.AnnulerLogin(0);
  ASSERT_TRUE(Attendre([&] { return Lire(*serveur, ident).EtatLogin == NonAutorise; }));
  // Both ends of the client's link are plain again, so that what the client
  // sends next (its identification) is read; the data server's own link to
  // the controller, which carried the cancel on, stays ciphered.
  EXPECT_EQ(Lire(*donnees, n).CryptageReception.Mode, 1);
  EXPECT_EQ(c.tcp.ReglageEnvoi.Mode, 1);
  EXPECT_EQ(c.tcp.ReglageReception.Mode, 1);
  EXPECT_EQ(controle->TcpClient()->ReglageEnvoi.Mode, 2);
  // Asked before any new authentication, the login is read and refused.
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return c.reponses.size() == 2; }));
  EXPECT_EQ(c.reponses[1], (std::pair<std::uint8_t, std::uint8_t>{NonAutorise, MotDePasseIncorrect}));

  // A new authentication ciphers the link again; the new login is decided
  // by the controller as the first one was.
  Changer(*donnees, n, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view("ADM"); });
  Changer(*serveur, ident, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view("ADM"); });
  Chiffrer(*donnees, c);
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return c.reponses.size() == 3; }));
  EXPECT_EQ(c.reponses[2], c.reponses[0]);
  EXPECT_EQ(c.reponses[2], (std::pair<std::uint8_t, std::uint8_t>{AutoriseModif, LoginOk}));
  EXPECT_EQ(Lire(*serveur, ident).EtatLogin, AutoriseModif);
}

TEST_F(RouteControleur, LoginSansAuthentificationNeVaPasAuControleur) {
  ConnecterControle();
  ClientLogin& c = Connecter(*donnees);
  const std::int32_t ident = Lire(*donnees, c.tcp.IdentConnexion).IdentEtendu;
  Changer(*serveur, ident, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view("ADM"); });
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0], (std::pair<std::uint8_t, std::uint8_t>{NonAutorise, MotDePasseIncorrect}));
  EXPECT_EQ(Lire(*serveur, ident).EtatLogin, kEtatLoginInitial);
}

TEST_F(RouteControleur, ClientQueLeControleurNAPasNommeNeParlePasAuNomDuServeur) {
  ConnecterControle();
  ClientLogin& c = ClientIdentifie("ADM");
  Changer(*donnees, c.tcp.IdentConnexion, [](TypeClient& client) {
    client.IdentEtendu = 0;
    client.EtatLogin = AutoriseModif;
  });
  c.Envoyer(CM_SUPPRIMER_UTILISATEUR, Octets({"03 00 00 00"}));
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0], (std::pair<std::uint8_t, std::uint8_t>{NonAutorise, ConnexionRefusee}));
  ASSERT_TRUE(controle->TcpClient()->EnvoyerEtAttendre(controle->Tcp()->DestinataireConnexion(0),
                                                       CM_DEMANDER_INFOS_VERSION, 5000, 0, nullptr,
                                                       CM_ENVOYER_INFOS_VERSION));
  // Number 0 at the controller would be the data server's own connection,
  // whose state the client's login leaves as it was.
  EXPECT_EQ(Lire(*serveur, controle->IdentConnexion()).EtatLogin, AutoriseModif);
  EXPECT_TRUE(serveur->ordres.empty());
}

TEST_F(RouteControleur, OrdreQuiNEstPasUneRequeteVaAuControleur) {
  ConnecterControle();
  ClientLogin& c = ClientIdentifie("ADM");
  const std::int32_t ident = Lire(*donnees, c.tcp.IdentConnexion).IdentEtendu;
  c.tcp.EnvoyerOrdreReseau(c.tcp.DestinataireConnexion(0), "TOrdreUtilisateurs", Octets({"01 02"}));
  ASSERT_TRUE(Attendre([&] { return !serveur->ordresReseau.empty(); }));
  EXPECT_EQ(serveur->ordresReseau, (std::vector<std::pair<std::int32_t, String>>{{ident, "TOrdreUtilisateurs"}}));
}

struct CasOrdre {
  const char* nom;
  const char* code;
  std::uint8_t etat;
  bool relaye;
};

class OrdreUtilisateursRelaye : public RouteControleur, public ::testing::WithParamInterface<CasOrdre> {};

TEST_P(OrdreUtilisateursRelaye, SeulementPourUnAdministrateurLogueDuProfilServi) {
  const CasOrdre& cas = GetParam();
  ConnecterControle();
  ClientLogin& c = ClientIdentifie(cas.code);
  const std::int32_t n = c.tcp.IdentConnexion;
  const std::int32_t ident = Lire(*donnees, n).IdentEtendu;
  Changer(*donnees, n, [&](TypeClient& client) { client.EtatLogin = cas.etat; });

  c.Envoyer(CM_SUPPRIMER_UTILISATEUR, Octets({"03 00 00 00"}));
  ASSERT_TRUE(c.Synchroniser());
  ASSERT_TRUE(controle->TcpClient()->EnvoyerEtAttendre(controle->Tcp()->DestinataireConnexion(0),
                                                       CM_DEMANDER_INFOS_VERSION, 5000, 0, nullptr,
                                                       CM_ENVOYER_INFOS_VERSION));
  if (cas.relaye)
    EXPECT_EQ(serveur->ordres, (std::vector<std::pair<std::int32_t, std::int32_t>>{{ident, CM_SUPPRIMER_UTILISATEUR}}));
  else
    EXPECT_TRUE(serveur->ordres.empty());
}

INSTANTIATE_TEST_SUITE_P(RouteControleur, OrdreUtilisateursRelaye,
                         ::testing::Values(CasOrdre{"AdministrateurLogue", "ADM", AutoriseModif, true},
                                           CasOrdre{"AdministrateurNonLogue", "ADM", NonAutorise, false},
                                           CasOrdre{"ModificateurLogue", "MOD", AutoriseModif, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A request-class order runs on the data server itself, never at the
// controller, and only for a client that could run a request.
struct CasRequeteReseau {
  const char* nom;
  std::uint8_t etat;
  bool chiffre;
  bool exclusif;
  bool executee;
};

class RequeteReseauDuClient : public RouteControleur, public ::testing::WithParamInterface<CasRequeteReseau> {};

TEST_P(RequeteReseauDuClient, ExecuteeSurLeServeurDeDonneesSeulementPourQuiPeutFaireUneRequete) {
  const CasRequeteReseau& cas = GetParam();
  ConnecterControle();
  ClientLogin& c = ClientIdentifie("MOD");
  Changer(*donnees, c.tcp.IdentConnexion, [&](TypeClient& client) {
    client.EtatLogin = cas.etat;
    if (!cas.chiffre) client.CryptageEnvoi = client.CryptageReception = TypeReglageCryptage{};
  });
  if (!cas.chiffre) c.tcp.ReglageEnvoi = c.tcp.ReglageReception = TypeReglageCryptage{};
  donnees->Tcp()->ModeExclusif = cas.exclusif;

  // The request form, written by hand: Nombre = 20, an answer awaited.
  c.tcp.EnvoyerOrdreReseau(c.tcp.DestinataireConnexion(0), "TRequeteEssai",
                           Octets({"0D 00 00 00", T::Texte("TRequeteEssai"), "0E 00 00 00",
                                   T::Texte("TFSModeRequete"), "06 00 00 00", T::Texte("Nombre"), "00 00 00 00", "00",
                                   "14 00 00 00", "01"}));
  if (cas.executee) {
    ASSERT_TRUE(Attendre([&] { return !c.reponsesOrdres.empty(); }));
  } else {
    ASSERT_TRUE(c.Synchroniser());
  }
  ASSERT_TRUE(controle->TcpClient()->EnvoyerEtAttendre(controle->Tcp()->DestinataireConnexion(0),
                                                       CM_DEMANDER_INFOS_VERSION, 5000, 0, nullptr,
                                                       CM_ENVOYER_INFOS_VERSION));
  EXPECT_TRUE(serveur->ordresReseau.empty());
  EXPECT_EQ(TRequeteEssai::Traitees, cas.executee ? 1 : 0);
  EXPECT_EQ(ContexteRequete().CodeUtilisateurCourant.Chaine(), "") << "the server's own code is back";
  if (!cas.executee) {
    EXPECT_TRUE(c.reponsesOrdres.empty());
    return;
  }
  ASSERT_EQ(c.reponsesOrdres.size(), 1u);
  EXPECT_EQ(TRequeteEssai::CodeVu, "MOD") << "run with the sender's rights, not the server's";
  EXPECT_EQ(c.reponsesOrdres[0].first, "TRequeteEssai");
  // Read back into the request sent, as its sender does.
  auto* envoyee = new TRequeteEssai();
  envoyee->SetParametreEntier(0, 20);
  TBinaryFormatter reponse;
  const OctetsV& octets = c.reponsesOrdres[0].second;
  reponse.EcrireTampon(octets.data(), std::int32_t(octets.size()));
  reponse.DefinirPosition(0);
  TResultat* resultat = LireReponseOrdre(envoyee, reponse);
  ASSERT_NE(resultat, nullptr);
  EXPECT_EQ(resultat->GetLibelle(), "Traitement de l'ordre réseau : pas d'erreur"_cp);
  EXPECT_EQ(envoyee->GetParametreEntier(0), 40);
}

INSTANTIATE_TEST_SUITE_P(RouteControleur, RequeteReseauDuClient,
                         ::testing::Values(CasRequeteReseau{"LogueChiffre", AutoriseModif, true, false, true},
                                           CasRequeteReseau{"NonLogue", NonAutorise, true, false, false},
                                           CasRequeteReseau{"NonChiffre", AutoriseModif, false, false, false},
                                           CasRequeteReseau{"ModeExclusif", AutoriseModif, true, true, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RouteControleur, LaConnexionAuControleurNExecutePasUneRequeteReseauMaisLesAutresOrdres) {
  ConnecterControle();
  const auto destinataire = TCommunicationTcpServeur::DestinataireClient(controle->IdentConnexion());
  for (TOrdreReseau* ordre : {static_cast<TOrdreReseau*>(new TRequeteEssai()),
                              static_cast<TOrdreReseau*>(new TOrdreControleEssai())}) {
    TBinaryFormatter requete;
    requete.EcrireObjet(ordre, &TFSModeRequete::Classe());
    serveur->TcpServeur()->EnvoyerOrdreReseau(destinataire, ordre->ClassName(), OctetsEcrits(requete));
  }
  // One connection keeps its order: once the second ran, the first was seen.
  ASSERT_TRUE(Attendre([&] { return TOrdreControleEssai::Traites == 1; }));
  EXPECT_EQ(TRequeteEssai::Traitees, 0);
}

// --- the events the data server publishes, in the order they come

// Every property the server session publishes is found under its name, the
// inherited ones among them, and one written through the table reaches the
// session.
TEST_F(LoginServeur, ProprietesPublieesDeLaSessionServeur) {
  std::vector<String> noms;
  for (const TInfoPropriete* p : TSvServeur::Classe().Proprietes()) noms.push_back(p->Nom);
  for (const char* nom :
       {"NomBase", "PortUdpServeur", "PortTcpServeur", "Options", "OnNomBaseChange",
        "OnPostModificationInfoClientConnecte", "OnChargerBase", "OnBaseChargeeChange", "OnConnectionInternetChange",
        "OnModeFonctionnementChange", "OnPreparerEnvoiStream", "OnStreamRecu", "OnEntreeParametres",
        "ExecuterRequete", "OnSauverBaseCourante", "SurVerifierAccesServeur", "SurVerifierAccesServeurHttp",
        "SurVerifierAccesRelais", "SurVerifierAccesEtendu", "SurIdentifierClientEtendu",
        "SurChangementClientsPresents", "SurChangementClientsConnectes", "SurChangementClientsAContacter",
        "RemplirHost", "SurReceptionHostClient", "SurTraitementRequeteAutorise", "SurDemandeCreationClientPresent",
        "SurDemandeCreationClientConnecte", "SurDetectionServeurPresent"})
    EXPECT_NE(std::find(noms.begin(), noms.end(), nom), noms.end()) << nom;

  std::vector<std::uint32_t> profils;
  const TSvServeur::TSurChangementClientsConnectes evenement = [&](std::uint32_t p) { profils.push_back(p); };
  for (const TInfoPropriete* p : TSvServeur::Classe().Proprietes())
    if (p->Nom == "SurChangementClientsConnectes") p->Ecrire(serveur.get(), &evenement);
  ClientLogin& c = Connecter(*serveur);
  profils.clear();
  Changer(*serveur, c.tcp.IdentConnexion, [](TypeClient& client) { client.ProfilServeur = 10; });
  EXPECT_EQ(profils, std::vector<std::uint32_t>{10});
  serveur->SurChangementClientsConnectes = nullptr;
}

// Every event of the data server written down as it fires, with the
// connection it names.
class JournalEvenements {
 public:
  // Binds the events; the server keeps none past the journal.
  explicit JournalEvenements(TSvServeurDonnees& s) : serveur_(s) {
    s.SurDemandeCreationClientConnecte = [this](TSvServeur*, const sockaddr_in&) {
      Noter("creation");
      return true;
    };
    s.SurConnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) { Noter("connexion", n); };
    s.SurChangementClientsConnectes = [this](std::uint32_t profil) { Noter("clients", std::int32_t(profil)); };
    s.OnPostModificationInfoClientConnecte = [this](TSvServeur*, std::int32_t n) { Noter("info", n); };
    s.SurIdentifierClientEtendu = [this](TSvServeur*, std::int32_t n, std::uint32_t e) {
      Noter("etendu", n);
      etendu = e;
    };
    s.OnPreparerEnvoiStream = [this](TSvServeur*, std::int32_t n, TypeGenreStream g) { Noter("preparer", n, g); };
    s.SurPreparerStream = [this](TSvClientServeur*, TStream* flux, TypeGenreStream g, const TypeCodeUtilisateur&) {
      Noter("contenu", 0, g);
      flux->WriteBuffer("base", 4);
      return true;
    };
    s.SurLireStream = [this](TSvClientServeur*, TStream*, TypeGenreStream g, const TypeCodeUtilisateur&) {
      Noter("lecture", 0, g);
      return true;
    };
    s.OnChargerBase = [this](TSvServeur*) { Noter("charger"); };
    s.OnStreamRecu = [this](TSvServeur*, std::int32_t n, TypeGenreStream g) { Noter("recu", n, g); };
    s.OnModeFonctionnementChange = [this](TSvServeur* e) { Noter(e->EnModeExclusif() ? "exclusif" : "partage"); };
    s.OnSauverBaseCourante = [this](TSvServeur*) { Noter("sauver"); };
    s.SurDeconnexionServeur = [this](TSvClientServeur*, std::int32_t n, std::int32_t) { Noter("deconnexion", n); };
  }
  ~JournalEvenements() {
    TSvServeurDonnees& s = serveur_;
    s.SurDemandeCreationClientConnecte = nullptr;
    s.SurConnexionServeur = s.SurDeconnexionServeur = nullptr;
    s.SurChangementClientsConnectes = nullptr;
    s.OnPostModificationInfoClientConnecte = nullptr;
    s.SurIdentifierClientEtendu = nullptr;
    s.OnPreparerEnvoiStream = s.OnStreamRecu = nullptr;
    s.SurPreparerStream = s.SurLireStream = nullptr;
    s.OnChargerBase = s.OnModeFonctionnementChange = s.OnSauverBaseCourante = nullptr;
  }
  JournalEvenements(const JournalEvenements&) = delete;
  JournalEvenements& operator=(const JournalEvenements&) = delete;
  // What came since the last call, with connection numbers as given (the
  // client's shown as "n"). Each rewrite of a client's record (its stream
  // state and exclusive-use flags among them) tells "clients" and "info":
  // without `tout`, those are left out, the order of the others kept.
  std::vector<std::string> Prendre(std::int32_t client, bool tout = false) {
    std::vector<std::string> pris;
    for (const auto& [texte, n, genre] : lignes_) {
      if (!tout && (texte == "clients" || texte == "info")) continue;
      std::string l = texte;
      if (n != 0) l += n == client ? " n" : " " + std::to_string(n);
      if (genre >= 0) l += " genre " + std::to_string(genre);
      pris.push_back(l);
    }
    lignes_.clear();
    return pris;
  }
  std::uint32_t etendu = 0;

 private:
  void Noter(const char* texte, std::int32_t n = 0, int genre = -1) { lignes_.push_back({texte, n, genre}); }
  TSvServeurDonnees& serveur_;
  std::vector<std::tuple<std::string, std::int32_t, int>> lignes_;
};

// A client's connection, login, the base streamed both ways under exclusive
// use, then its going: each step fires the data server's events in order.
TEST_F(RouteControleur, EvenementsDuServeurDansLOrdreDUneConnexionDUnLoginDUnStreamEtDUneDeconnexion) {
  ConnecterControle();
  JournalEvenements journal(*donnees);
  using J = std::vector<std::string>;

  // Connection: the record made, the controller asked for a number, which
  // it gives, then the client's host record.
  ClientLogin& c = Connecter(*donnees);
  const std::int32_t n = c.tcp.IdentConnexion;
  ASSERT_TRUE(Attendre([&] { return Lire(*donnees, n).IdentEtendu != 0; }));
  const std::int32_t ident = Lire(*donnees, n).IdentEtendu;
  EXPECT_EQ(journal.etendu, std::uint32_t(ident));
  // The record made takes the served profile before the connection is told;
  // the table changes once more when the accept ends, then with the
  // controller's name and with the host record.
  EXPECT_EQ(journal.Prendre(n, true), (J{"creation", "clients 10", "info n", "connexion n", "clients", "clients 10",
                                         "info n", "etendu n", "clients 10", "info n"}));
  for (std::int32_t code : {CM_STREAM_PRET, CM_DEMANDER_STREAM, CM_DEMANDER_STREAM_SUIVANT,
                            CM_REPONDRE_DEM_MODE_EXCLUSIF, CM_REPONDRE_LIB_MODE_EXCLUSIF, CM_MODE_EXCLUSIF_MODIFIE,
                            CM_VERROU_MODE_EXCLUSIF_MODIFIE})
    c.tcp.EnregistrerMessage(
        code, "recu",
        +[](void*, const sockaddr_in&, const TypeInfosEchange&, std::int32_t, const std::uint8_t*, std::int32_t) {
          return true;
        },
        nullptr, 0, -1);

  // Login, decided by the controller and stored by the partner.
  Changer(*donnees, n, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view("ADM"); });
  Changer(*serveur, ident, [&](TypeClient& client) { client.CodeUtilisateur = std::string_view("ADM"); });
  Chiffrer(*donnees, c);
  journal.Prendre(n);
  c.Login(10, DemandeModif);
  ASSERT_TRUE(Attendre([&] { return !c.reponses.empty(); }));
  EXPECT_EQ(c.reponses[0], (std::pair<std::uint8_t, std::uint8_t>{AutoriseModif, LoginOk}));
  EXPECT_EQ(journal.Prendre(n, true), (J{"clients 10", "info n"}));

  // The base sent to the client: admitted, then its content written.
  c.Envoyer(CM_DEMANDER_STREAM, {StreamBase});
  ASSERT_TRUE(c.Synchroniser());
  EXPECT_EQ(journal.Prendre(n), (J{"preparer n genre 0", "contenu genre 0"}));

  // Exclusive use, a whole base received from the client, then exclusive use
  // left with the base changed: the server asks for a save.
  donnees->SurVerifierAdministrateur = [](std::int32_t) { return true; };
  donnees->SurAutoriserModeExclusif = [](const TypeClient&) { return true; };
  OctetsV demande(kTailleDemandeModeExclusif, 0);
  c.Envoyer(CM_DEMANDER_MODE_EXCLUSIF, demande);
  ASSERT_TRUE(c.Synchroniser());
  donnees->TcpServeur()->DemanderStream(TCommunicationTcpServeur::DestinataireClient(n), StreamBase);
  TMemoryStream compresse;
  {
    TCompressionStream compression(compresse);
    compression.WriteBuffer("base", 4);
    compression.Terminer();
  }
  OctetsV pret(8, 0);
  EcrirePetitBoutiste<std::int32_t>(pret.data() + 4, std::int32_t(compresse.Size()));
  c.Envoyer(CM_STREAM_PRET, pret);
  ASSERT_TRUE(c.Synchroniser());
  TypeEnvoiStream morceau;
  morceau.Genre = StreamBase;
  morceau.Nombre = std::int32_t(compresse.Size());
  std::memcpy(morceau.Donnees, compresse.Memory(), std::size_t(compresse.Size()));
  c.Envoyer(CM_ENVOYER_STREAM,
            OctetsV(reinterpret_cast<const std::uint8_t*>(&morceau),
                    reinterpret_cast<const std::uint8_t*>(&morceau) + sizeof morceau));
  ASSERT_TRUE(c.Synchroniser());
  c.Envoyer(CM_QUITTER_MODE_EXCLUSIF, {1, 0});
  ASSERT_TRUE(c.Synchroniser());
  EXPECT_EQ(journal.Prendre(n), (J{"exclusif", "lecture genre 0", "charger", "recu n genre 0", "partage", "sauver"}));

  // The client goes.
  c.tcp.Desactiver(MDA_Aucun, false);
  ASSERT_TRUE(Attendre([&] { return !donnees->TcpServeur()->ChercherClient(n); }));
  EXPECT_EQ(journal.Prendre(n, true), (J{"clients 10", "deconnexion n"}));
}

TEST_F(RouteControleur, PartenaireInactifFermeLaConnexionAvecLaCauseTrois) {
  clients.push_back(std::make_unique<ClientLogin>(boucle, donnees->TcpServeur()->PortEcoute()));
  ClientLogin& c = *clients.back();
  ASSERT_TRUE(c.tcp.Activer());
  ASSERT_TRUE(Attendre([&] { return !c.causes.empty(); }));
  EXPECT_EQ(c.causes[0], MDA_ArretFonctionServeur);
  EXPECT_EQ(c.tcp.IdentConnexion, 0);
  EXPECT_TRUE(connexionsDonnees.empty());
}

}  // namespace
