/*
 * Checks a client that keeps a local user database in step with a remote controller. Traffic runs
 * both ways: binary orders go through AppliquerOrdreBaseUtilisateurs and change the local base,
 * while create, modify, delete and assign calls are encoded and handed to a recording controller
 * whose bytes are then compared. The fixture shares one base between the tests' direct insertions
 * and the client, so records inserted there are what the client reads for its port, name, locality
 * and password answers. A second fixture adds language files, a desktop folder and a message hook,
 * which must be in place before a shortcut is created.
 */
#include "network/users/ClientBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/translation/ChangementDeLangue.h"
#include "database/translation/Dictionnaire.h"
#include "database/translation/ModulesRessources.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/system/Dialogues.h"
#include "kernel/system/Fichiers.h"
#include "network/transport/CommunicationTcpClient.h"
#include "network/users/FormesUtilisateurs.h"
#include "platform/rtl/Programme.h"
#include "support/DossierTemporaire.h"

namespace {

using Octets = std::vector<std::uint8_t>;

// A controller that records each request and answers as told.
class ControleurEssai : public IControleurBaseUtilisateurs {
 public:
  bool ControleurConnecte() override { return connecte; }
  // The span is copied because the caller's buffer need not outlive the call. The request is
  // recorded even when accepte is false, so a refusal can be told apart from nothing being sent.
  bool DemanderControleur(std::int32_t code, std::span<const std::uint8_t> donnees, std::int32_t* numero) override {
    demandes.push_back({code, Octets(donnees.begin(), donnees.end())});
    if (numero) *numero = numeroRendu;
    return accepte;
  }
  struct Demande {
    std::int32_t code;
    Octets donnees;
  };
  bool connecte = true;
  bool accepte = true;
  std::int32_t numeroRendu = 0;
  std::vector<Demande> demandes;
};

// inet_addr returns the address in network byte order, so profile addresses and the machine's list
// must both be built here to compare equal.
std::uint32_t Adresse(const char* texte) { return inet_addr(texte); }

// Fixed host name and addresses keep results independent of the computer running the tests. The
// order of addresses matters: the loopback test expects the first one, and a locality case matches
// the second.
TMachineLocale Machine() {
  TMachineLocale m;
  m.AdressesIPv4 = [] { return std::vector<std::uint32_t>{Adresse("10.0.0.5"), Adresse("192.168.1.5")}; };
  m.NomHote = [] { return String("poste"); };
  return m;
}

// The initialiser runs first, since the three assignments fill in just the number, name and port
// and leave the other fields as it set them.
TypeProfilServeur Profil(std::int32_t numero, const String& nom, const String& port) {
  TypeProfilServeur p;
  InitialiserProfilServeur(p);
  p.Numero = numero;
  p.Nom = nom;
  p.Port = port;
  return p;
}

class ClientBaseUtilisateurs : public ::testing::Test {
 protected:
  void SetUp() override { client.DefinirClient(&controleur); }

  TBaseUtilisateurs base;
  ControleurEssai controleur;
  // Declared after base and controleur because members are built in order and destroyed in
  // reverse: the client takes base at construction and receives a pointer to controleur in SetUp.
  TClientBaseUtilisateurs client{base, Machine()};
};

// One row of the free-port table: the ports already held by profiles, as text, and the port the
// search must give.
struct CasPort {
  const char* nom;
  std::vector<const char*> ports;
  std::uint16_t attendu;
};

class PortLibre : public ClientBaseUtilisateurs, public ::testing::WithParamInterface<CasPort> {};

TEST_P(PortLibre, AuDessusDesPortsDesProfilsSinonEnDessousSinonLePremierLibre) {
  std::int32_t n = 0;
  for (const char* port : GetParam().ports) {
    ++n;
    // Numbers count from 1 and names follow as P1, P2 and so on, so the inserted profiles differ
    // in both even when a case lists several ports.
    ASSERT_TRUE(base.InsererProfilServeur(Profil(n, "P" + std::to_string(n), port)));
  }
  // The argument 8000 is the answer when no profile exists; with profiles present, the expected
  // ports come from the ones they hold.
  EXPECT_EQ(client.ChercherPortTcpLibre(8000), GetParam().attendu);
}

// The search prefers the port after the highest: 49200 and 49300 give 49301, and a lone 8080 gives
// 49153, within the dynamic range that starts at 49152. When 65535 is taken it tries one below the
// lowest, so 50000 gives 49999. If that would leave the range, as with 49152 or 8080 as lowest, it
// climbs from the lowest to the first gap: 49152, 49153 and 65535 give 49154, and 8080 with 65535
// gives 8081.
INSTANTIATE_TEST_SUITE_P(
    ClientBaseUtilisateurs, PortLibre,
    ::testing::Values(CasPort{"AucunProfil", {}, 8000}, CasPort{"AuDessusDuPlusHaut", {"49200", "49300"}, 49301},
                      CasPort{"EnDessousDuPlusBas", {"50000", "65535"}, 49999},
                      CasPort{"PremierTrou", {"49152", "49153", "65535"}, 49154},
                      CasPort{"DepuisLePlusBasHorsPlage", {"8080", "65535"}, 8081},
                      CasPort{"TousEnDessousDeLaPlage", {"8080"}, 49153},
                      // "http" holds port 80: 80 is not handed out again.
                      CasPort{"NomDeServiceCompteParSonPort", {"http", "81", "65535"}, 82},
                      CasPort{"TexteSansPortIgnore", {"pas-un-service-connu", "49200"}, 49201}),
    [](const auto& info) { return std::string(info.param.nom); });

// The loop fills all 16384 ports from 49152 to 65535, leaving no room above, below within the
// range, or in a gap. Zero then means no port was found, and the 8000 passed in is not used as a
// fallback.
TEST_F(ClientBaseUtilisateurs, PortLibreZeroQuandToutEstPrisDuPlusBasA65535) {
  for (std::int32_t port = 49152; port <= 65535; ++port)
    ASSERT_TRUE(base.InsererProfilServeur(Profil(port, "P" + std::to_string(port), std::to_string(port))));
  EXPECT_EQ(client.ChercherPortTcpLibre(8000), 0);
}

// Order headers: kind, table, number.
Octets Entete(std::uint8_t genre, std::uint8_t table, std::uint8_t numero) {
  // Nine bytes: the number sits at offset 5, low byte first, and bytes 2 to 4 stay zero. Taking
  // the number as a single byte limits this helper to 255.
  return {genre, table, 0, 0, 0, numero, 0, 0, 0};
}

// A group order carries a fixed 80-byte record after its header. The bytes are set by hand at
// their offsets so that a shift in the record layout makes the field checks fail.
TEST_F(ClientBaseUtilisateurs, OrdreDeCreationDUnGroupeInsereLEnregistrementEtPrevient) {
  std::vector<std::pair<std::int32_t, TypeGenreModif>> apres;
  client.ApresModificationBaseUtilisateurs = [&](std::int32_t t, TypeGenreModif g) { apres.push_back({t, g}); };
  // Kind 0 is a creation and table 3 holds the groups; the same table number comes back in the
  // notification.
  Octets ordre = Entete(0, 3, 5);
  Octets groupe(80, 0);
  groupe[0] = 5;
  // The name is length-prefixed: 3 at offset 4, then its characters. The field runs up to offset
  // 36, as the next one starts at 37.
  groupe[4] = 3;
  groupe[5] = 'P';
  groupe[6] = 'r';
  groupe[7] = 'o';
  groupe[37] = 2;   // consultation
  // Rights form a bit set starting at offset 38, low bit first: right 100 is 12 * 8 + 4, hence
  // byte 12 and mask 0x10.
  groupe[38 + 12] = 0x10;  // right 100
  // The delay is stored low byte first: 0x2C then 0x01 reads as 0x012C, which is 300.
  groupe[72] = 0x2C;  // 300 s
  groupe[73] = 0x01;
  groupe[76] = 1;
  ordre.insert(ordre.end(), groupe.begin(), groupe.end());
  EXPECT_TRUE(client.AppliquerOrdreBaseUtilisateurs(ordre));
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(5));
  EXPECT_EQ(base.GroupeCourant().Nom.Chaine(), "Pro");
  EXPECT_EQ(base.GroupeCourant().Genre, GU_Consultation);
  EXPECT_TRUE(base.GroupeCourant().Droits.Contient(100));
  EXPECT_EQ(base.GroupeCourant().DelaiDeconnexion, 300);
  // Exactly one notification is expected for one applied order, naming the table and the kind of
  // change.
  ASSERT_EQ(apres.size(), 1u);
  EXPECT_EQ(apres[0].first, 3);
  EXPECT_EQ(apres[0].second, GM_Creation);
}

// Unlike groups, users travel as a serialized form, not as a raw record, so the payload is
// produced with the formatter rather than by offsets.
TEST_F(ClientBaseUtilisateurs, OrdreDeCreationDUnUtilisateurLitLaFormeSimple) {
  Octets ordre = Entete(0, 2, 7);
  TSerializationTypeUtilisateur forme;
  forme.Numero = 7;
  forme.Nom = "Dupont";
  forme.Code = "DUP";
  forme.Login = "jd";
  // The form carries the computed password code, not the clear text; the later check with "secret"
  // succeeds only if that code reached the base unchanged.
  forme.MotDePasse.SetCode(TMotDePasse("secret").Code());
  TFormatterUtilisateur f;
  forme.Ecrire(f);
  const Octets donnees = f.Octets();
  ordre.insert(ordre.end(), donnees.begin(), donnees.end());
  EXPECT_TRUE(client.AppliquerOrdreBaseUtilisateurs(ordre));
  std::int32_t resultat = -1;
  EXPECT_TRUE(client.VerifierMotDePasseUtilisateur("DUP", "secret", resultat));
  EXPECT_EQ(resultat, VMPU_Succes);
  // Cut anywhere, the form is dropped and nothing changes.
  Octets court = Entete(1, 2, 7);
  // One byte is dropped from a form that was accepted whole, and the order is a modification of
  // user 7, who now exists, so the short payload is what causes the refusal.
  court.insert(court.end(), donnees.begin(), donnees.end() - 1);
  EXPECT_FALSE(client.AppliquerOrdreBaseUtilisateurs(court));
}

struct CasOrdreRejete {
  const char* nom;
  Octets ordre;
};

class OrdreRejete : public ClientBaseUtilisateurs, public ::testing::WithParamInterface<CasOrdreRejete> {};

// Profile 1 is a witness. A count still at 1 rules out an insertion, finding number 1 rules out
// its removal, and the flag shows the callback stays silent on a refused order.
TEST_P(OrdreRejete, RienNeChangeEtPersonneNEstPrevenu) {
  ASSERT_TRUE(base.InsererProfilServeur(Profil(1, "Lycee", "49200")));
  bool appele = false;
  client.ApresModificationBaseUtilisateurs = [&](std::int32_t, TypeGenreModif) { appele = true; };
  EXPECT_FALSE(client.AppliquerOrdreBaseUtilisateurs(GetParam().ordre));
  EXPECT_FALSE(appele);
  EXPECT_EQ(XiNombreArticles(base.TableProfilServeur()), 1u);
  EXPECT_TRUE(base.ChercherProfilServeur(1));
}

// Takes the header by value and extends that copy with zero bytes, so only the payload's length
// matters to the cases built with it.
Octets AvecDonnees(Octets entete, std::size_t taille) {
  entete.resize(entete.size() + taille, 0);
  return entete;
}

// Each case breaks one thing. The unknown profile gets a full 664 bytes so that its number is at
// fault, while 663 is one byte short of a profile and 19 one short of the 20-byte assignment. The
// unknown kind 3 aims at existing profile 1, and the cut header has 8 of its 9 bytes.
INSTANTIATE_TEST_SUITE_P(
    ClientBaseUtilisateurs, OrdreRejete,
    ::testing::Values(CasOrdreRejete{"SuppressionDUnUtilisateurInconnu", Entete(2, 2, 9)},
                      CasOrdreRejete{"SuppressionDUnProfilInconnu", Entete(2, 1, 9)},
                      CasOrdreRejete{"ModificationDUnProfilInconnu", AvecDonnees(Entete(1, 1, 9), 664)},
                      CasOrdreRejete{"ProfilTronque", AvecDonnees(Entete(0, 1, 2), 663)},
                      CasOrdreRejete{"AffectationTronquee", AvecDonnees(Entete(0, 4, 2), 19)},
                      CasOrdreRejete{"TableInconnue", AvecDonnees(Entete(0, 5, 2), 80)},
                      CasOrdreRejete{"GenreInconnu", AvecDonnees(Entete(3, 1, 1), 664)},
                      CasOrdreRejete{"EnteteTronque", Octets{2, 1, 0, 0, 0, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A deletion needs no payload: the nine header bytes name the table and the record.
TEST_F(ClientBaseUtilisateurs, OrdreDeSuppressionDUnProfilConnu) {
  ASSERT_TRUE(base.InsererProfilServeur(Profil(1, "Lycee", "49200")));
  EXPECT_TRUE(client.AppliquerOrdreBaseUtilisateurs(Entete(2, 1, 1)));
  EXPECT_FALSE(base.ChercherProfilServeur(1));
}

// Two states must block sending: a controller that reports itself disconnected, and none at all
// after DefinirClient(nullptr). Each call answers false and no request is recorded.
TEST_F(ClientBaseUtilisateurs, SansControleurConnecteRienNEstEnvoye) {
  controleur.connecte = false;
  EXPECT_FALSE(client.CreerUtilisateur("ABC"));
  EXPECT_FALSE(client.CreerGroupeUtilisateurs("G"));
  EXPECT_FALSE(client.AffecterUtilisateur(1, 2, 3));
  client.DefinirClient(nullptr);
  EXPECT_FALSE(client.CreerProfilServeur(Profil(1, "P", "1")));
  EXPECT_TRUE(controleur.demandes.empty());
}

TEST_F(ClientBaseUtilisateurs, DemandesPortentLeCodeEtLesOctetsAttendus) {
  EXPECT_TRUE(client.CreerUtilisateur("ABCD"));
  EXPECT_TRUE(client.CreerGroupeUtilisateurs("Profs"));
  // SupprimerProfilServeur takes no number, so the target comes from the base, where this is the
  // sole profile. The value 0x0102 has two different bytes, which exposes the byte order: 02 01 00
  // 00 is expected.
  ASSERT_TRUE(base.InsererProfilServeur(Profil(0x0102, "Lycee", "49200")));
  EXPECT_TRUE(client.SupprimerProfilServeur());
  ASSERT_EQ(controleur.demandes.size(), 3u);
  EXPECT_EQ(controleur.demandes[0].code, CM_CREER_UTILISATEUR);
  // User codes are cut to three characters behind a length byte, so "ABCD" leaves as 3, A, B, C.
  EXPECT_EQ(controleur.demandes[0].donnees, (Octets{3, 'A', 'B', 'C'}));
  EXPECT_EQ(controleur.demandes[1].code, CM_CREER_PROFIL_UTIL);
  // A group name fills a fixed 33-byte field: the length, up to 32 characters, then zeros.
  // Comparing the whole buffer also checks the padding.
  Octets nom(33, 0);
  nom[0] = 5;
  std::memcpy(nom.data() + 1, "Profs", 5);
  EXPECT_EQ(controleur.demandes[1].donnees, nom);
  EXPECT_EQ(controleur.demandes[2].code, CM_SUPPRIMER_PROFIL_SRV);
  EXPECT_EQ(controleur.demandes[2].donnees, (Octets{0x02, 0x01, 0, 0}));
  // A refusal answers False.
  controleur.accepte = false;
  EXPECT_FALSE(client.CreerUtilisateur("XYZ"));
}

// The user is stored with a password code, yet the modification request must carry an empty one,
// so editing other fields does not send the password along.
TEST_F(ClientBaseUtilisateurs, ModificationDUnUtilisateurEnvoyeeSansMotDePasse) {
  TypeUtilisateur u;
  InitialiserUtilisateur(u);
  u.Numero = 4;
  u.Code = "ABC";
  u.Login = "abc";
  ASSERT_TRUE(base.InsererUtilisateur(u, TMotDePasse("secret").Code()));
  // Moves the table to user 4, because UtilisateurCourant reads the record the table is positioned
  // on.
  ASSERT_TRUE(base.ChercherUtilisateur(4));
  ASSERT_TRUE(client.ModifierUtilisateur(base.UtilisateurCourant()));
  ASSERT_EQ(controleur.demandes.size(), 1u);
  const Octets& d = controleur.demandes[0].donnees;
  TFormatterUtilisateur f(d.data(), d.size());
  // The request is decoded with the Crypte form, whereas the creation order above was written with
  // the plain one; the two directions use different types.
  TSerializationTypeUtilisateurCrypte lue;
  lue.Lire(f);
  EXPECT_EQ(lue.Numero, 4);
  EXPECT_EQ(lue.Code.GetValeur(), "ABC");
  EXPECT_TRUE(lue.MotDePasse.Code().empty());
}

// An assignment is looked up by user and profile. With user 4 in group 20 for profile 10, asking
// for the same group succeeds without a request, another group modifies assignment 50, and another
// profile creates a new one.
TEST_F(ClientBaseUtilisateurs, AffectationAuMemeGroupeNEnvoieRien) {
  TypeAffectationUtilisateur a;
  InitialiserAffectation(a);
  a.Numero = 50;
  a.ProfilServeur = 10;
  a.GroupeUtilisateurs = 20;
  a.Utilisateur = 4;
  TypeUtilisateur u;
  InitialiserUtilisateur(u);
  u.Numero = 4;
  u.Code = "ABC";
  ASSERT_TRUE(base.InsererUtilisateur(u, String()));
  TypeGroupeUtilisateurs g;
  InitialiserGroupeUtilisateurs(g);
  g.Numero = 20;
  ASSERT_TRUE(base.InsererGroupeUtilisateurs(g));
  ASSERT_TRUE(base.InsererAffectation(a));
  EXPECT_TRUE(client.AffecterUtilisateur(4, 20, 10));
  EXPECT_TRUE(controleur.demandes.empty());
  EXPECT_TRUE(client.AffecterUtilisateur(4, 21, 10));
  ASSERT_EQ(controleur.demandes.size(), 1u);
  EXPECT_EQ(controleur.demandes[0].code, CM_MODIFIER_AFFECTATION_UTIL);
  // Five 32-bit values, low byte first: assignment 50, profile 10, group 21, user 4, then 1. The
  // order differs from the call's arguments, which are user, group, profile.
  EXPECT_EQ(controleur.demandes[0].donnees,
            (Octets{50, 0, 0, 0, 10, 0, 0, 0, 21, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_TRUE(client.AffecterUtilisateur(4, 21, 11));
  ASSERT_EQ(controleur.demandes.size(), 2u);
  EXPECT_EQ(controleur.demandes[1].code, CM_CREER_AFFECTATION_UTIL);
  // A creation sends 0 as the assignment number, since no record exists yet for user 4 and profile
  // 11.
  EXPECT_EQ(controleur.demandes[1].donnees, (Octets{0, 0, 0, 0, 11, 0, 0, 0, 21, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0}));
}

// While a profile is loaded and in service, its name, port, base file, host and machine must come
// from the stored record. All are edited here, and the request must still carry the stored values.
TEST_F(ClientBaseUtilisateurs, ProfilChargeEtEnServiceGardeNomPortBaseEtMachineStockes) {
  TypeProfilServeur stocke = Profil(3, "Lycee", "49200");
  stocke.FichierBase = "/bases/lycee";
  stocke.NomHote = "serveur";
  stocke.Machine[0] = 0x00050004;
  stocke.Machine[1] = Adresse("10.0.0.9");
  stocke.PlanningCharge = 1;
  stocke.BaseEnService = 1;
  ASSERT_TRUE(base.InsererProfilServeur(stocke));
  TypeProfilServeur edite = stocke;
  edite.Nom = "Autre";
  edite.Port = "49999";
  edite.FichierBase = "/ailleurs";
  edite.NomHote = "pirate";
  edite.Machine[0] = 0;
  edite.Machine[1] = 0;
  ASSERT_TRUE(client.ModifierProfilServeur(edite));
  ASSERT_EQ(controleur.demandes.size(), 1u);
  TypeProfilServeur envoye;
  // The payload is the memory image of the structure, so its size must match exactly before the
  // bytes are copied back into one.
  ASSERT_EQ(controleur.demandes[0].donnees.size(), sizeof envoye);
  std::memcpy(&envoye, controleur.demandes[0].donnees.data(), sizeof envoye);
  EXPECT_EQ(envoye.Nom.Chaine(), "Lycee");
  EXPECT_EQ(envoye.Port.Chaine(), "49200");
  EXPECT_EQ(envoye.FichierBase.Chaine(), "/bases/lycee");
  EXPECT_EQ(envoye.NomHote.Chaine(), "serveur");
  EXPECT_EQ(envoye.Machine[0], 0x00050004u);
  EXPECT_EQ(envoye.Machine[1], Adresse("10.0.0.9"));
  EXPECT_EQ(envoye.BaseEnService, 1);
}

TEST_F(ClientBaseUtilisateurs, MachineEnBouclageRemplaceeParLaPremiereAdresseLocale) {
  TypeProfilServeur stocke = Profil(3, "Lycee", "49200");
  stocke.Machine[1] = Adresse("127.0.0.1");
  stocke.PlanningCharge = 1;
  ASSERT_TRUE(base.InsererProfilServeur(stocke));
  TypeProfilServeur edite = stocke;
  edite.Machine[1] = 0;
  client.PreparerModificationProfilServeur(edite);
  EXPECT_EQ(edite.Machine[1], Adresse("10.0.0.5"));
  // Without a base file the profile cannot stay in service.
  EXPECT_EQ(edite.BaseEnService, 0);
}

struct CasLocal {
  const char* nom;
  const char* hote;
  const char* adresse;
  bool attendu;
};

class ProfilLocal : public ClientBaseUtilisateurs, public ::testing::WithParamInterface<CasLocal> {};

TEST_P(ProfilLocal, HoteEtAdresseDeCetteMachine) {
  TypeProfilServeur p = Profil(1, "Lycee", "49200");
  p.NomHote = GetParam().hote;
  p.Machine[1] = Adresse(GetParam().adresse);
  ASSERT_TRUE(base.InsererProfilServeur(p));
  EXPECT_EQ(client.ProfilServeurLocal(), GetParam().attendu);
}

// An empty host counts as local whatever the address, even 1.2.3.4. Otherwise the host must match
// with its case, so "Poste" differs from "poste", and the address must be one of the machine's,
// not necessarily the first.
INSTANTIATE_TEST_SUITE_P(ClientBaseUtilisateurs, ProfilLocal,
                         ::testing::Values(CasLocal{"SansHote", "", "1.2.3.4", true},
                                           CasLocal{"CetHoteSecondeAdresse", "poste", "192.168.1.5", true},
                                           CasLocal{"CetHoteAutreAdresse", "poste", "192.168.1.6", false},
                                           CasLocal{"AutreHote", "Poste", "10.0.0.5", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A second client on the same base gets a machine with an empty address list; a profile cannot
// then be reported as local.
TEST_F(ClientBaseUtilisateurs, ProfilLocalFauxSansAdresse) {
  TMachineLocale sansAdresse = Machine();
  sansAdresse.AdressesIPv4 = [] { return std::vector<std::uint32_t>{}; };
  TClientBaseUtilisateurs autre(base, sansAdresse);
  ASSERT_TRUE(base.InsererProfilServeur(Profil(1, "Lycee", "49200")));
  EXPECT_FALSE(autre.ProfilServeurLocal());
}

// The result code is written on failure too and separates an unknown user from a wrong password.
// Passwords respect case: "PW" is refused where "pw" is accepted.
TEST_F(ClientBaseUtilisateurs, VerificationDuLoginDonneQuatreOuTrois) {
  TypeUtilisateur u;
  InitialiserUtilisateur(u);
  u.Numero = 4;
  u.Code = "ABC";
  ASSERT_TRUE(base.InsererUtilisateur(u, TMotDePasse("pw").Code()));
  std::int32_t resultat = -1;
  EXPECT_FALSE(client.VerifierMotDePasseUtilisateur("XYZ", "pw", resultat));
  EXPECT_EQ(resultat, VMPU_UtilisateurInconnu);
  EXPECT_FALSE(client.VerifierMotDePasseUtilisateur("ABC", "PW", resultat));
  EXPECT_EQ(resultat, VMPU_MotDePasseErrone);
  EXPECT_TRUE(client.VerifierMotDePasseUtilisateur("ABC", "pw", resultat));
  EXPECT_EQ(resultat, VMPU_Succes);
}

// Names are compared without regard to case, so "LYCEE" is taken once "Lycee" exists. An unknown
// number gives an empty name, and the identification code is cut to three characters.
TEST_F(ClientBaseUtilisateurs, NomsDeProfils) {
  ASSERT_TRUE(base.InsererProfilServeur(Profil(1, "Lycee", "49200")));
  EXPECT_FALSE(client.NomProfilServeurLibre("LYCEE"));
  EXPECT_TRUE(client.NomProfilServeurLibre("College"));
  EXPECT_EQ(client.NomProfilServeur(1), "Lycee");
  EXPECT_EQ(client.NomProfilServeur(2), "");
  client.DefinirCodeIdentification("ABCD");
  EXPECT_EQ(client.CodeIdentification(), "ABC");
}

}  // namespace

namespace {

// The shipped French texts loaded, the desktop in a temporary folder, and
// every message box recorded instead of shown.
class RaccourciProfil : public ClientBaseUtilisateurs {
 protected:
  // Order matters: shared language state is reset, the folder is switched, and only then is the
  // dictionary acquired, so that the texts come from the copied files.
  void SetUp() override {
    ClientBaseUtilisateurs::SetUp();
    namespace fs = std::filesystem;
    for (const char* nom : {"Config.lng", "Francais.xml"})
      fs::copy_file(fs::path(VR_SOURCE_DIR) / "data/langues" / nom, fs::path(langues.Chemin()) / nom);
    TDictionnaire::Finaliser();
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
    DefinirRepertoireLangue(langues.Chemin());
    TDictionnaire::Acquerir();
    bureau = registre.Chemin() + "/Bureau";
    TDirectory::Creer(bureau);
    String erreur;
    // The shortcut code finds the desktop through this registry value, so pointing it at the
    // temporary folder keeps files off the real desktop.
    ASSERT_TRUE(AccesRegistre::Ecrire(registre::TRuche::Utilisateur,
                                      "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                      "Desktop", AccesRegistre::ValeurChaine(bureau), erreur));
    // The hook is global, and the replacement captures this fixture; the previous one is kept so
    // TearDown can put it back before the fixture is destroyed.
    ancienHook = HookAfficherMessage;
    HookAfficherMessage = [this](bool, const String& texte, const String&, std::uint8_t genre, std::uint8_t,
                                 TObject*, bool) {
      messages.push_back(texte);
      genres.push_back(genre);
      return mrOk;
    };
    ASSERT_TRUE(base.InsererProfilServeur(Profil(10, "Lycee", "49200")));
  }
  // Undoes the global changes of SetUp: the hook first, then the dictionary acquired there, and
  // finally the language folder, so later tests do not inherit them.
  void TearDown() override {
    HookAfficherMessage = ancienHook;
    TDictionnaire::Liberer();
    TDictionnaire::Finaliser();
    TImplChangementDeLangue::Finaliser();
    ModulesRessources::Reinitialiser();
    DefinirRepertoireLangue(String());
  }
  // Reads raw bytes without newline translation. A file that cannot be opened gives an empty
  // string, which makes the content checks fail rather than crash.
  static std::string Lire(const String& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
  }

  TDossierTemporaire langues;
  TRegistreTemporaire registre;
  String bureau;
  THookAfficherMessage ancienHook;
  std::vector<String> messages;
  std::vector<std::uint8_t> genres;
};

TEST_F(RaccourciProfil, CreeSurLeBureauPuisDoublonSignaleSansToucherAuPremier) {
  // Positions the table on profile 10, the record the last check expects to find still current
  // after both calls.
  ASSERT_TRUE(base.ChercherProfilServeur(10));
  EXPECT_TRUE(client.CreerRaccourciProfilServeur(10));
  const String fichier = bureau + "/Serveur Lycee.desktop";
  const std::string contenu = Lire(fichier);
  // The program itself, serving the planning named in its first argument.
  EXPECT_NE(contenu.find("Exec=\"" + ParamStr(0) + "\" \"Lycee\"\n"), std::string::npos) << contenu;
  EXPECT_NE(contenu.find("Comment=Lance le serveur du planning Lycee\n"), std::string::npos) << contenu;
  ASSERT_EQ(messages.size(), 1u);
  // Message texts are single-byte encoded: \xE9 is an accented e in Latin-1, so a UTF-8 literal
  // would not match.
  EXPECT_EQ(messages[0], "Le raccourci a \xE9t\xE9 cr\xE9\xE9 sur le bureau.");
  EXPECT_EQ(genres[0], GenreMessageInformation);

  // The second call finds the file already there: it answers false, adds a second message and
  // leaves the first shortcut's bytes identical.
  EXPECT_FALSE(client.CreerRaccourciProfilServeur(10));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Un raccourci de ce nom existe d\xE9j\xE0 sur le bureau.");
  EXPECT_EQ(Lire(fichier), contenu);
  // The profiles table is left where it was.
  EXPECT_EQ(base.ProfilCourant().Numero, 10);
}

// Number 12 is not in the table, which holds just profile 10. The call fails silently, and the
// empty folder shows that no partial file was left.
TEST_F(RaccourciProfil, ProfilInconnuNiRaccourciNiMessage) {
  EXPECT_FALSE(client.CreerRaccourciProfilServeur(12));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(std::filesystem::is_empty(bureau));
}

}  // namespace
