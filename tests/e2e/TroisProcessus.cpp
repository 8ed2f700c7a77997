// The controller, the server and test clients as separate processes on
// loopback: a client logs in through the server, which relays its road to
// the controller; users-base orders go to the controller and come back to
// every client; a request is answered to its requester alone while every
// client sees it begin and end; a request that checks a right is run or
// refused by the rights of the requester's group; a server that lost its
// controller withdraws the server profiles, telling its clients, and turns
// new clients away (a hostile peer's tests: ServeurHostile.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/TroisProcessus.h"
#include "kernel/coding/CrypterInternet.h"
#include "kernel/system/AccesRegistre.h"
#include "kernel/system/GenreProcess.h"
#include "network/transport/CommunicationTcpClient.h"
#include "platform/registry/Magasin.h"
#include "support/DossierTemporaire.h"
#include "support/Processus.h"
#include "support/SocketNotification.h"

namespace essai_trois {

const char* const kProgrammeControleur = VR_PROGRAMME_CONTROLEUR;
const char* const kProgrammeServeur = VR_PROGRAMME_SERVEUR;
const char* const kProgrammeClient = VR_PROGRAMME_CLIENT;

}  // namespace essai_trois

namespace {

using essai_trois::Hex;
using essai_trois::TroisProcessus;
using namespace essai_trois;
using test_processus::TProcessus;
using namespace std::chrono_literals;

TEST_F(TroisProcessus, LoginRelayeJusquAuControleurPuisBaseDesUtilisateursRecue) {
  TProcessus& client = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  // Granted with the rights of the administrators' group on the profile the
  // server serves; the users base follows, passwords of others blanked.
  EXPECT_TRUE(client.AVu("login 0 0")) << Journaux();
  for (const char* ligne : {"utilisateur 2 ADM", "utilisateur 3 PRF", "utilisateur 4 SRV", "groupe 1 Administrateurs",
                            "affectation 100 2 1 10", "utilisateurs 3 2 3"})
    EXPECT_TRUE(client.AVu(ligne)) << ligne << Journaux();
}

TEST_F(TroisProcessus, LoginAnnulePuisRedemandeSurLaMemeConnexionEstReponduCommeLePremier) {
  TProcessus& client =
      Client(kAdministrateur, {"--delai", "10000", "login", "annuler-login", "login", "utilisateurs", "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_EQ(std::count(client.Lignes().begin(), client.Lignes().end(), "login 0 0"), 2) << Journaux();
}

TEST_F(TroisProcessus, MauvaisMotDePasseRefuseSixTroisEtLaConnexionResteOuverteSansRequete) {
  // The connection stays open after the refusal, and the server refuses its
  // requests (result 0) without running them: nothing begins.
  TProcessus& client = Client(kProfesseur, {"login-refuse", "3", "requete", "0x8f000000", "0", "-", "reponse", "00"},
                              "faux");
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(client.AVu("login 6 3")) << Journaux();
  EXPECT_FALSE(client.AVu("debut")) << Journaux();
  EXPECT_FALSE(client.AVu("utilisateurs 3 2 3")) << Journaux();
}

TEST_F(TroisProcessus, OrdreDesUtilisateursAppliqueParLeControleurEtDiffuseAUnSecondClient) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "1"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& administrateur = Client(kAdministrateur, {"login", "utilisateurs", "creer-utilisateur", "NEW"});
  ASSERT_EQ(administrateur.AttendreFin(), 0) << Journaux();
  const auto reponse =
      administrateur.AttendreLigne([](const std::string& l) { return l.rfind("ordre-util ", 0) == 0; }, 0ms);
  ASSERT_TRUE(reponse);
  const std::string ident = reponse->substr(reponse->rfind(' ') + 1);
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // A creation (0) in the users table (2) of the new record.
  EXPECT_TRUE(temoin.AVu("diffusion utilisateurs 0 2 " + ident)) << Journaux();
}

TEST_F(TroisProcessus, RequeteRepondueAuSeulDemandeurEtDebutFinVusParLesAutres) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "1"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  // A code that reaches no table module: answered with its result alone.
  TProcessus& demandeur =
      Client(kAdministrateur, {"login", "requete", "0x8f000000", "0", "-", "attendre", "fin", "1"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  const auto vu = Depuis(demandeur, "debut");
  ASSERT_GE(vu.size(), 3u) << Journaux();
  EXPECT_EQ(vu[0], "debut");
  EXPECT_EQ(vu[1].rfind("reponse ", 0), 0u) << Journaux();
  EXPECT_EQ(vu[2], "fin");
  EXPECT_EQ(Depuis(temoin, "debut"), (std::vector<std::string>{"debut", "fin", "ferme", "script reussi"})) << Journaux();
  for (const auto& l : temoin.Lignes()) EXPECT_NE(l.rfind("reponse", 0), 0u) << l;
}

// The parameters of a subject's creation, in hex: its code (a length byte
// and 16 characters), its label (a length byte and 30) and one byte.
std::string CreationMatiere(const std::string& code, const std::string& libelle) {
  std::string octets(17 + 31 + 1, '\0');
  octets[0] = char(code.size());
  octets.replace(1, code.size(), code);
  octets[17] = char(libelle.size());
  octets.replace(18, libelle.size(), libelle);
  static const char* kChiffres = "0123456789abcdef";
  std::string t;
  for (unsigned char c : octets) t += {kChiffres[c >> 4], kChiffres[c & 15]};
  return t;
}

// "reponse 01" and the 4 bytes of a record's identifier: its value.
std::int32_t IdentifiantRepondu(const std::string& ligne) {
  if (ligne.size() != std::string("reponse 01xxxxxxxx").size() || ligne.rfind("reponse 01", 0) != 0) return 0;
  std::uint32_t identifiant = 0;
  for (int i = 3; i >= 0; --i) identifiant = identifiant << 8 | std::stoul(ligne.substr(10 + 2 * i, 2), nullptr, 16);
  return std::int32_t(identifiant);
}

// The answer rule through the program's own request road, on the subjects'
// own commands: a routine that answers by itself is answered once (its
// answer: a new subject's result and identifier), one that does not gets
// its result byte (1 for an empty list of subjects deleted, 0 for a subject
// that does not exist), one that raises (a standard exception or anything
// else) gets 0; the server goes on, and another client sees each request
// begin and end.
class RegleDeReponse : public TroisProcessus {
 protected:
  RegleDeReponse() {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI;
    nomBase = registre.Chemin() + "/Lycee.SMP";
  }
};

// A profile created from the server's profiles list (the test server's
// request 0x800E0F20 drives the list as its window would): the controller
// applies the order and sends the new profile, then the assignment of the
// administrator logged in on the server, to every client.
TEST_F(RegleDeReponse, ProfilCreeDepuisLaListeDuServeurDiffuseAvecSonAdministrateur) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "2"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& demandeur = Client(kAdministrateur, {"login", "requete", "0x800E0F20", "0",
                                                   "496e7465726e6174" /* "Internat" */, "reponse", "01", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // A creation (0) in the profiles (1), then one in the assignments (4).
  const auto vus = Depuis(temoin, "diffusion utilisateurs");
  ASSERT_GE(vus.size(), 2u) << Journaux();
  EXPECT_EQ(vus[0].rfind("diffusion utilisateurs 0 1 ", 0), 0u) << Journaux();
  EXPECT_EQ(vus[1].rfind("diffusion utilisateurs 0 4 ", 0), 0u) << Journaux();
}

TEST_F(RegleDeReponse, UneReponseParRequeteLaSienneSonOctetOuZeroSiElleLeve) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "6"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& demandeur = Client(kAdministrateur, {"login",
                                                   "requete", "CM_CREER_MATIERE", "0", CreationMatiere("MA", "Maths"),
                                                   "requete", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000",
                                                   "reponse", "01",
                                                   "requete", "CM_MODIFIER_LIBELLE_MATIERE", "999999", "-",
                                                   "reponse", "00",
                                                   "requete", "0x800E0F02", "0", "-", "reponse", "00",
                                                   "requete", "0x800E0F03", "0", "-", "reponse", "00",
                                                   // The server still serves, one answer each.
                                                   "requete", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000",
                                                   "reponse", "01",
                                                   "attendre", "fin", "6", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  std::vector<std::string> reponses;
  std::copy_if(demandeur.Lignes().begin(), demandeur.Lignes().end(), std::back_inserter(reponses),
               [](const std::string& l) { return l.rfind("reponse ", 0) == 0; });
  ASSERT_EQ(reponses.size(), 6u) << Journaux();
  const std::int32_t matiere = IdentifiantRepondu(reponses[0]);
  EXPECT_NE(matiere, 0) << reponses[0];
  // The new subject reached the other client, under the subjects' table (11).
  EXPECT_TRUE(temoin.AttendreLigne(
      [&](const std::string& l) { return l.rfind("diffusion modif 0 11 " + std::to_string(matiere) + " ", 0) == 0; },
      0ms))
      << Journaux();
  const auto vu = Depuis(temoin, "debut");
  EXPECT_EQ(std::count(vu.begin(), vu.end(), "debut"), 6) << Journaux();
  EXPECT_EQ(std::count(vu.begin(), vu.end(), "fin"), 6) << Journaux();
  for (const auto& l : temoin.Lignes()) EXPECT_NE(l.rfind("reponse", 0), 0u) << l;
}

// Requests sent together leave the client in one send and reach the server
// in one read: each is still begun, answered once and ended before the next
// one begins, in the order sent, for the requester, and another client sees
// each begin and end.
TEST_F(RegleDeReponse, DesRequetesEnvoyeesEnsembleSontRepondueesChacuneUneFoisDansLOrdre) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "fin", "5"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& demandeur = Client(kAdministrateur, {"login",
                                                   "envoyer", "CM_CREER_MATIERE", "0", CreationMatiere("MA", "Maths"),
                                                   "envoyer", "CM_SUPPRIMER_TABLEAU_MATIERES", "0", "00000000",
                                                   "envoyer", "CM_MODIFIER_LIBELLE_MATIERE", "999999", "-",
                                                   "envoyer", "CM_CREER_MATIERE", "0", CreationMatiere("PH", "Physique"),
                                                   "envoyer", "CM_MODIFIER_LIBELLE_MATIERE", "999998", "-",
                                                   "attendre", "reponses", "5", "attendre", "fin", "5", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  std::vector<std::string> vu;
  for (const std::string& l : Depuis(demandeur, "debut"))
    if (l == "debut" || l == "fin" || l.rfind("reponse ", 0) == 0) vu.push_back(l);
  ASSERT_EQ(vu.size(), 15u) << Journaux();
  const std::int32_t maths = IdentifiantRepondu(vu[1]), physique = IdentifiantRepondu(vu[10]);
  EXPECT_NE(maths, 0) << vu[1];
  EXPECT_NE(physique, 0) << vu[10];
  EXPECT_NE(maths, physique);
  const std::vector<std::string> reponses = {vu[1], "reponse 01", "reponse 00", vu[10], "reponse 00"};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(vu[3 * k], "debut") << k;
    EXPECT_EQ(vu[3 * k + 1], reponses[k]) << k;
    EXPECT_EQ(vu[3 * k + 2], "fin") << k;
  }
  const auto temoinVu = Depuis(temoin, "debut");
  EXPECT_EQ(std::count(temoinVu.begin(), temoinVu.end(), "debut"), 5) << Journaux();
  EXPECT_EQ(std::count(temoinVu.begin(), temoinVu.end(), "fin"), 5) << Journaux();
  for (const auto& l : temoin.Lignes()) EXPECT_NE(l.rfind("reponse", 0), 0u) << l;
}

TEST_F(TroisProcessus, ServeurSansControleurFermeLesNouvellesConnexionsCauseTrois) {
  TProcessus& avant = Client(kAdministrateur, {"login", "quitter"});
  ASSERT_EQ(avant.AttendreFin(), 0) << Journaux();
  controleur->Tuer();
  controleurTue = true;
  // The server learns the loss from its socket; a client that came before
  // that is served as usual and tries again.
  bool refuse = false;
  for (int essai = 0; essai < 50 && !refuse; ++essai) {
    TProcessus& client = Client(kAdministrateur, {"--delai", "500", "attendre", "deconnexion"});
    ASSERT_TRUE(client.AttendreFin()) << Journaux();
    refuse = client.AVu("deconnexion 3");
  }
  EXPECT_TRUE(refuse) << Journaux();
}

// The controller killed: every client logged in hears at once that the data
// server stops in 30 minutes, and the data server still serves them.
TEST_F(TroisProcessus, ControleurTueLesClientsIdentifiesAvertisDeLArretDansTrenteMinutes) {
  auto ligne = [](const char* debut) {
    return [debut](const std::string& l) { return l.rfind(debut, 0) == 0; };
  };
  TProcessus& premier = Client(kAdministrateur, {"--delai", "60000", "login", "attendre", "message", "1",
                                                 "requete", "0x8f000000", "0", "-", "quitter"});
  TProcessus& second = Client(kProfesseur, {"--delai", "60000", "login", "attendre", "message", "1", "quitter"});
  ASSERT_TRUE(premier.AttendreLigne(ligne("login 0 0"))) << Journaux();
  ASSERT_TRUE(second.AttendreLigne(ligne("login "))) << Journaux();
  controleur->Tuer();
  controleurTue = true;
  ASSERT_EQ(premier.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(second.AttendreFin(), 0) << Journaux();
  for (TProcessus* client : {&premier, &second}) {
    EXPECT_TRUE(client->AVu("arret 30")) << Journaux();
    EXPECT_FALSE(client->AVu("arret 5")) << Journaux();
  }
  // The request sent after the warning was answered: the server serves on.
  EXPECT_TRUE(std::any_of(premier.Lignes().begin(), premier.Lignes().end(), ligne("reponse "))) << Journaux();
  EXPECT_NE(serveur->Journal().find("dans 30 minutes sans son retour"), std::string::npos)
      << Journaux();
}

// The controller killed and started again on its port: the server finds it
// again by itself, stops its countdown, and serves a client logging in.
TEST_F(TroisProcessus, ControleurTuePuisRedemarreLeServeurSeReconnecteEtSertDeNouveau) {
  TProcessus& avant = Client(kAdministrateur, {"login", "quitter"});
  ASSERT_EQ(avant.AttendreFin(), 0) << Journaux();
  controleur->Tuer();
  controleurTue = true;
  ASSERT_TRUE(RelancerControleurEtAttendreLeServeur()) << Journaux();
  EXPECT_EQ(Occurrences(serveur->Journal(), "ne s'arr"), 1) << Journaux();

  TProcessus& apres = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(apres.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(apres.AVu("login 0 0")) << Journaux();
}

// A client logged in stays connected while the controller is killed and
// started again: the new controller numbers its clients afresh, so the
// numbers the old one gave must name nobody. Else the next client's
// challenge reaches the one still connected (who answers it with its own
// password: "login 6 3") and the next client never logs in.
TEST_F(TroisProcessus, ClientConnecteAuRedemarrageDuControleurGardeSonLoginEtLeSuivantEntre) {
  auto ligne = [](const char* debut) {
    return [debut](const std::string& l) { return l.rfind(debut, 0) == 0; };
  };
  TProcessus& present = Client(kProfesseur, {"--delai", "60000", "login", "attendre", "message", "1",
                                             "attendre", "deconnexion"});
  ASSERT_TRUE(present.AttendreLigne(ligne("login 0 0"))) << Journaux();
  controleur->Tuer();
  controleurTue = true;
  ASSERT_TRUE(present.AttendreLigne(ligne("arret 30"))) << Journaux();
  ASSERT_TRUE(RelancerControleurEtAttendreLeServeur()) << Journaux();

  TProcessus& apres = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(apres.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(apres.AVu("login 0 0")) << Journaux();
  EXPECT_EQ(Occurrences(present.Journal(), "login "), 1) << Journaux();
}

// The server killed while a client is connected, then started again: the
// client sees its connection end, and a client of the new server logs in.
TEST_F(TroisProcessus, ServeurTuePendantUneConnexionPuisRedemarreSertDeNouveau) {
  auto ligne = [](const char* debut) {
    return [debut](const std::string& l) { return l.rfind(debut, 0) == 0; };
  };
  TProcessus& present = Client(kAdministrateur, {"--delai", "60000", "login", "attendre", "deconnexion"});
  ASSERT_TRUE(present.AttendreLigne(ligne("login 0 0"))) << Journaux();
  serveur->Tuer();
  EXPECT_TRUE(present.AttendreFin()) << Journaux();
  EXPECT_TRUE(present.AVu("ferme")) << Journaux();

  serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
  port = serveur->AttendrePret();
  ASSERT_NE(port, 0) << Journaux();
  TProcessus& apres = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(apres.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(apres.AVu("login 0 0")) << Journaux();
}

// Started with a profile's name and no number in its settings, the server
// serves that profile (its clients log in on it).
class ProfilNomme : public TroisProcessus {
 protected:
  ProfilNomme() {
    argumentsServeur = {"Lycee"};
    profilParReglage = false;
  }
};

TEST_F(ProfilNomme, ServeurLanceAvecLeNomDuProfilLeSertEtSesClientsSeConnectent) {
  TProcessus& client = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  // Granted with the rights of the administrators' group on that profile.
  EXPECT_TRUE(client.AVu("login 0 0")) << Journaux();
}

// Stopped cleanly, the server tells the controller its profile is free; a
// server started again on this machine (a service restarted by its manager)
// while the same controller runs serves that profile again.
TEST_F(ProfilNomme, ArretePuisRelanceContreLeMemeControleurSertDeNouveau) {
  ASSERT_EQ(serveur->Arreter(30s), 0) << Journaux();
  serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
  port = serveur->AttendrePret();
  ASSERT_NE(port, 0) << Journaux();
  TProcessus& client = Client(kAdministrateur, {"login", "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(client.AVu("login 0 0")) << Journaux();
}

TEST_F(TroisProcessus, UtilisateurSupprimeParLeControleurOublieParLeServeurEtSesClients) {
  // Two administrators: one watches, the other deletes the teacher; both stay
  // connected until the end, so that the later client comes while they are.
  auto ligne = [](const char* debut) {
    return [debut](const std::string& l) { return l.rfind(debut, 0) == 0; };
  };
  TProcessus& temoin =
      Client(kAdministrateur, {"--delai", "60000", "login", "utilisateurs", "attendre", "diffusion", "99"});
  ASSERT_TRUE(temoin.AttendreLigne(ligne("utilisateurs "))) << Journaux();
  TProcessus& administrateur = Client(kAdministrateur, {"--delai", "60000", "login", "utilisateurs",
                                                        "supprimer-utilisateur", "3", "attendre", "fin", "1"});
  ASSERT_TRUE(administrateur.AttendreLigne(ligne("ordre-util 1 3"))) << Journaux();
  // Deletions (2): the teacher's assignment (table 4) goes with it (table 2).
  // The controller sends both before it answers the order.
  EXPECT_TRUE(temoin.AttendreLigne("diffusion utilisateurs 2 4 101")) << Journaux();
  EXPECT_TRUE(temoin.AttendreLigne("diffusion utilisateurs 2 2 3")) << Journaux();

  // The users base the server sends a later client is its own copy.
  TProcessus& suivant = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(suivant.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(suivant.AVu("utilisateurs 2 2 2")) << Journaux();
  EXPECT_FALSE(suivant.AVu("utilisateur 3 PRF")) << Journaux();
  EXPECT_FALSE(suivant.AVu("affectation 101 3 2 10")) << Journaux();
  EXPECT_TRUE(suivant.AVu("utilisateur 2 ADM")) << Journaux();
}

// Two clients that leave together must not take a later one with them: the
// data server announces each loss to the controller under the controller's
// own number for that client, never under its own.
TEST_F(TroisProcessus, DeuxClientsPartisEnsembleNEmportentPasLeClientSuivant) {
  TProcessus& temoin = Client(kAdministrateur, {"login", "utilisateurs", "attendre", "diffusion", "2"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& administrateur = Client(kAdministrateur, {"login", "utilisateurs", "supprimer-utilisateur", "3"});
  ASSERT_EQ(administrateur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();

  TProcessus& suivant = Client(kAdministrateur, {"login", "utilisateurs", "quitter"});
  ASSERT_EQ(suivant.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(suivant.AVu("utilisateurs 2 2 2")) << Journaux();
}

TEST_F(TroisProcessus, ControleurPerduLeProfilServiRetireEtSaSuppressionAnnonceeAuxClients) {
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "1"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  controleur->Tuer();
  controleurTue = true;
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  // A deletion (2) in the server profiles (table 1) of the profile served.
  EXPECT_TRUE(temoin.AVu("diffusion utilisateurs 2 1 " + std::to_string(kProfil))) << Journaux();
}

// --- a base served by the program

// The program serving a new base; ESS is alone in a consultation group.
class BaseServie : public TroisProcessus {
 protected:
  BaseServie() {
    nomBase = registre.Chemin() + "/Lycee.SMP";
    lignesEnPlus = "groupe 3 consultation Lecteurs\n"
                   "utilisateur 5 ESS essai " + Coder(kEssai.motDePasse) + " 0 Essai\n" +
                   "affectation 103 " + std::to_string(kProfil) + " 3 5\n";
  }
  static bool ADiffuse(const TProcessus& p) {
    return std::any_of(p.Lignes().begin(), p.Lignes().end(),
                       [](const std::string& l) { return l.rfind("diffusion modif", 0) == 0; });
  }

  struct Etat {
    std::uintmax_t inode = 0;
    std::filesystem::file_time_type date;
    bool operator==(const Etat&) const = default;
  };
  Etat Controle() {
    struct stat st {};
    EXPECT_EQ(::stat(nomBase.c_str(), &st), 0);
    return {std::uintmax_t(st.st_ino), std::filesystem::last_write_time(nomBase)};
  }
  std::string FichierPays() {
    std::ifstream f(registre.Chemin() + "/Lycee.PAY", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

// A country's file form: code, name and nationality, each a length byte and
// its characters in a field of 4, 31 and 31 bytes.
std::string FormePays(const std::string& code, const std::string& nom) {
  std::string forme(66, '\0');
  forme[0] = char(code.size());
  forme.replace(1, code.size(), code);
  forme[4] = char(nom.size());
  forme.replace(5, nom.size(), nom);
  forme[35] = char(nom.size());
  forme.replace(36, nom.size(), nom);
  return forme;
}

// The publication settings of the served base: a node of the tree every
// new base holds (its second slot: the establishment's name) changed by an
// administrator reaches a desktop client beside it; a teacher holding every
// right but no administration changes nothing.
TEST_F(BaseServie, LaPublicationChangeeParUnAdministrateurEstDiffuseeUnEnseignantNeLaChangePas) {
  const std::string valeur = Hex(std::string(1, char(10)) + "Lycee Hugo");
  TProcessus& enseignant =
      Client(kProfesseur, {"login", "requete", "0x802d0201", "1120", valeur, "reponse", "00", "quitter"});
  ASSERT_EQ(enseignant.AttendreFin(), 0) << Journaux();
  EXPECT_FALSE(ADiffuse(enseignant)) << Journaux();

  TProcessus& temoin = Client(kEssai, {"login", "utilisateurs", "attendre", "diffusion", "1", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& administrateur =
      Client(kAdministrateur, {"login", "requete", "0x802d0201", "1120", valeur, "reponse", "01", "quitter"});
  ASSERT_EQ(administrateur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  bool vue = false;
  for (const auto& l : temoin.Lignes())
    vue = vue || (l.rfind("diffusion modif 1 ", 0) == 0 && l.find(" 1120 ") != std::string::npos &&
                  l.find(Hex("Lycee Hugo")) != std::string::npos);
  EXPECT_TRUE(vue) << Journaux();
}

// A served change leaves the control file alone when the base's parameters
// did not change (no save, no sync), is answered once its record is in the
// table file, and survives the server killed right after the answer.
TEST_F(BaseServie, ChangementServiNeReecritPasLeFichierDeControleEtSurvitAuServeurTue) {
  TProcessus& creation =
      Client(kAdministrateur, {"login", "requete", "CM_CREER_PAYS", "0", Hex(FormePays("A", "Pays servi")), "quitter"});
  ASSERT_EQ(creation.AttendreFin(), 0) << Journaux();
  const auto reponse =
      creation.AttendreLigne([](const std::string& l) { return l.rfind("reponse 01", 0) == 0; }, 0ms);
  ASSERT_TRUE(reponse) << Journaux();
  ASSERT_EQ(reponse->size(), std::string("reponse 01xxxxxxxx").size()) << *reponse;
  // The identifier, little-endian in the answer.
  std::uint32_t identifiant = 0;
  for (int i = 3; i >= 0; --i) identifiant = identifiant << 8 | std::stoul(reponse->substr(10 + 2 * i, 2), nullptr, 16);

  const Etat avant = Controle();
  TProcessus& changement = Client(kAdministrateur, {"login", "requete", "CM_MODIFIER_CODE_PAYS",
                                                    std::to_string(identifiant), "0142", "reponse", "01"});
  ASSERT_TRUE(changement.AttendreLigne("script reussi")) << Journaux();
  serveur->Tuer();
  EXPECT_EQ(Controle(), avant) << "the control file was written again unchanged";
  const std::string fichier = FichierPays();
  EXPECT_NE(fichier.find(FormePays("B", "Pays servi")), std::string::npos) << "the answered change is on disk";
  EXPECT_EQ(fichier.find(FormePays("A", "Pays servi")), std::string::npos);
  serveur.reset();
}

// --- service mode: started by the service manager with the profile's name
// and the switch, the credentials in the folder the manager names (or, in
// the older form, on the command line), the manager's notification socket.

// The credentials as the installation codes them: the login's length, a
// blank, the login and the password; the login is the user's code, which
// the service's guest login names.
std::string IdentifiantsCodes(const Compte& compte, const std::string& motDePasse) {
  return CrypterInternet(std::to_string(std::strlen(compte.code)) + " " + compte.code + motDePasse, true);
}

class ModeService : public BaseServie {
 protected:
  explicit ModeService(bool ligneDeCommande = false, const std::string& motDePasse = kService.motDePasse) {
    profilParReglage = false;
    motDePasseStocke = false;
    const std::string hexa = IdentifiantsCodes(kService, motDePasse);
    if (ligneDeCommande) {
      argumentsServeur = {"Lycee", hexa, "-svc"};
    } else {
      const std::string dossier = registre.Chemin() + "/identifiants";
      std::filesystem::create_directory(dossier);
      std::ofstream(dossier + "/identifiants") << hexa;
      argumentsServeur = {"Lycee", "-svc"};
      environnementServeur.push_back("CREDENTIALS_DIRECTORY=" + dossier);
    }
    environnementServeur.push_back("NOTIFY_SOCKET=" + notification.Nom());
  }
  void SetUp() override {
    ASSERT_TRUE(notification.Lie());
    BaseServie::SetUp();
  }
  // What the server told the manager, one datagram each.
  std::vector<std::string> Notifications() {
    const auto nouvelles = notification.Recevoir();
    recues.insert(recues.end(), nouvelles.begin(), nouvelles.end());
    return recues;
  }
  std::vector<std::string> recues;
  TSocketNotification notification{registre.Chemin() + "/notify"};
};

TEST_F(ModeService, PretEtatsPuisSigtermAnnonceLArretEnregistreLaBaseEtSortAZero) {
  TProcessus& creation = Client(kAdministrateur, {"login", "requete", "CM_CREER_PAYS", "0",
                                                  Hex(FormePays("A", "Pays du service")), "quitter"});
  ASSERT_EQ(creation.AttendreFin(), 0) << Journaux();
  ASSERT_TRUE(creation.AttendreLigne([](const std::string& l) { return l.rfind("reponse 01", 0) == 0; }, 0ms))
      << Journaux();
  const Etat avant = Controle();
  auto journalServeur = serveur->Journal();
  EXPECT_NE(journalServeur.find(Cp1252VersUtf8("Paramètre 1 = \"Lycee\""_cp)), std::string::npos) << journalServeur;
  const std::string loginRecupere = Cp1252VersUtf8("Login récupéré des paramètres du service : \"SRV\""_cp);
  EXPECT_NE(journalServeur.find(loginRecupere), std::string::npos) << journalServeur;
  EXPECT_EQ(journalServeur.find("ligne de commande"), std::string::npos) << "no warning without the older form";
  {
    const auto n = Notifications();
    ASSERT_FALSE(n.empty());
    EXPECT_NE(std::find(n.begin(), n.end(), "READY=1\n"), n.end());
    const std::string actif = Cp1252VersUtf8("STATUS=Changement d'état EnCoursDActivation -> ServeurActif\n"_cp);
    EXPECT_NE(std::find(n.begin(), n.end(), actif), n.end()) << ::testing::PrintToString(n);
    EXPECT_EQ(std::find(n.begin(), n.end(), "STOPPING=1\n"), n.end());
  }

  EXPECT_EQ(serveur->Arreter(30s), 0) << serveur->Journal();
  journalServeur = serveur->Journal();
  const auto n = Notifications();
  ASSERT_FALSE(n.empty());
  EXPECT_EQ(std::count(n.begin(), n.end(), "STOPPING=1\n"), 1) << ::testing::PrintToString(n);
  EXPECT_EQ(std::count(n.begin(), n.end(), "READY=1\n"), 1);
  // Stopping is announced before the termination's work: the road's end
  // comes after it, the save later still.
  const auto arret = std::find(n.begin(), n.end(), "STOPPING=1\n");
  EXPECT_LT(std::find(n.begin(), n.end(), "READY=1\n"), arret);
  const std::string finRoute = Cp1252VersUtf8("STATUS=Changement d'état ServeurActif -> RechercheSuspendue\n"_cp);
  EXPECT_LT(arret, std::find(n.begin(), n.end(), finRoute)) << ::testing::PrintToString(n);
  // Saved at the end: the control file was written anew, the country stays.
  EXPECT_NE(Controle(), avant) << journalServeur;
  EXPECT_NE(FichierPays().find(FormePays("A", "Pays du service")), std::string::npos);
  // The settings written back at the end.
  EXPECT_TRUE(registre::LireValeur(registre::TRuche::Machine, "Software\\Sorvane\\Vardello\\Serveur\\Connexion",
                                   "Derniere Sauvegarde"))
      << journalServeur;
  // Neither the password nor its coded form in any output, nor to the manager.
  std::string tout = Journaux();
  for (const auto& m : n) tout += m;
  EXPECT_EQ(tout.find(kService.motDePasse), std::string::npos);
  EXPECT_EQ(tout.find(IdentifiantsCodes(kService, kService.motDePasse)), std::string::npos);
  serveur.reset();
}

class ModeServiceLigneDeCommande : public ModeService {
 protected:
  ModeServiceLigneDeCommande() : ModeService(true) {}
};

TEST_F(ModeServiceLigneDeCommande, FormeAncienneSeConnecteToujoursAvecUnAvertissement) {
  TProcessus& client = Client(kAdministrateur, {"login", "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(client.AVu("login 0 0")) << Journaux();
  const std::string journal = serveur->Journal();
  const std::string loginRecupere = Cp1252VersUtf8("Login récupéré des paramètres du service : \"SRV\""_cp);
  EXPECT_NE(journal.find(loginRecupere), std::string::npos) << journal;
  EXPECT_NE(journal.find("les identifiants du service sont sur la ligne de commande"), std::string::npos) << journal;
}

// Credentials the controller refuses: the service says so at once with the
// advice to register it again, in its trace and to the manager, serves
// nothing, and tries the same credentials again after the back-off (1 s):
// two refusals well within the road's step limit (30 s).
class ModeServiceRefuse : public ModeService {
 protected:
  ModeServiceRefuse() : ModeService(false, "faux-secret") { attendrePret = false; }
};

TEST_F(ModeServiceRefuse, LoginRefuseDitDeReenregistrerLeServiceEtReessaie) {
  const std::string refus = Cp1252VersUtf8(
      "Le Login ou le mot de passe enregistrés pour ce service sont erronés. Après login veuillez réenregistrer le "_cp
      "Service !"_cp);
  const std::string echec = Cp1252VersUtf8("Échec de l'identification : Le login ou le mot de passe est incorrect."_cp);
  const auto compter = [](const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
    return n;
  };
  const auto fin = std::chrono::steady_clock::now() + 20s;
  while (compter(serveur->Journal(), refus) < 2 && std::chrono::steady_clock::now() < fin)
    std::this_thread::sleep_for(20ms);
  ASSERT_GE(compter(serveur->Journal(), refus), 2u) << serveur->Journal() << controleur->Journal();
  EXPECT_GE(compter(serveur->Journal(), echec), 2u) << "the road's own message each time";
  EXPECT_GE(compter(controleur->Journal(), "identification #"), 2u) << "tried again at the controller";
  const auto n = Notifications();
  EXPECT_NE(std::find(n.begin(), n.end(), "STATUS=" + refus + "\n"), n.end()) << ::testing::PrintToString(n);
  const std::string journal = serveur->Journal();
  EXPECT_EQ(journal.find("PRET "), std::string::npos) << "nothing served without a login";
  EXPECT_EQ(journal.find("faux-secret"), std::string::npos);
  serveur.reset();
}

// --- the rights of the connected user, by the kind and the set of its group

struct CasDroits {
  const char* nom;
  const char* genre;   // of the user's group
  const char* droits;  // the group's stored set; null: none written (rights 1 to 255)
  bool accorde;        // may create a subject
};

void PrintTo(const CasDroits& cas, std::ostream* os) { *os << cas.nom; }

// The server program serving a base, whose subjects' creation checks the
// requester's right; the user ESS, alone in a group of the case's kind and
// set, asks for one.
class DroitsDuGroupe : public TroisProcessus, public ::testing::WithParamInterface<CasDroits> {
 protected:
  DroitsDuGroupe() {
    nomBase = registre.Chemin() + "/Lycee.SMP";
    lignesEnPlus = std::string("groupe 3 ") + GetParam().genre + " Essai\n";
    if (GetParam().droits) lignesEnPlus += std::string("droits 3 ") + GetParam().droits + "\n";
    lignesEnPlus += "utilisateur 5 ESS essai " + Coder(kEssai.motDePasse) + " 1 Essai\n" +
                    "affectation 103 " + std::to_string(kProfil) + " 3 5\n";
  }
};

TEST_P(DroitsDuGroupe, CreationRefuseeSansLeDroitEtSansRienChanger) {
  TProcessus& client =
      Client(kEssai, {"login", "requete", "CM_CREER_MATIERE", "0", CreationMatiere("MA", "Maths"), "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  const auto reponse = client.AttendreLigne([](const std::string& l) { return l.rfind("reponse ", 0) == 0; }, 0ms);
  ASSERT_TRUE(reponse) << Journaux();
  // Granted, the new subject is broadcast to every client, the requester
  // hearing it before its answer (its result and identifier); refused,
  // nothing changes and nothing is broadcast.
  if (!GetParam().accorde) {
    EXPECT_EQ(*reponse, "reponse 00") << Journaux();
    EXPECT_FALSE(std::any_of(client.Lignes().begin(), client.Lignes().end(),
                             [](const std::string& x) { return x.rfind("diffusion modif", 0) == 0; }))
        << Journaux();
    return;
  }
  const std::int32_t matiere = IdentifiantRepondu(*reponse);
  ASSERT_NE(matiere, 0) << *reponse;
  // A creation (0) in the subjects' table (11) of the new subject.
  const auto& l = client.Lignes();
  const auto diffusion = std::find_if(l.begin(), l.end(), [&](const std::string& x) {
    return x.rfind("diffusion modif 0 11 " + std::to_string(matiere) + " ", 0) == 0;
  });
  ASSERT_NE(diffusion, l.end()) << Journaux();
  EXPECT_LT(diffusion - l.begin(), std::find(l.begin(), l.end(), *reponse) - l.begin()) << Journaux();
}

INSTANTIATE_TEST_SUITE_P(
    TroisProcessus, DroitsDuGroupe,
    ::testing::Values(CasDroits{"Administration", "administration", nullptr, true},
                      CasDroits{"Modification", "modification", nullptr, true},
                      CasDroits{"ModificationSansLeDroit", "modification", "1-5,7-255", false},
                      // Rights of the older layout (no right 54) are completed
                      // with the creations...
                      CasDroits{"ModificationAncienneDisposition", "modification", "1,100", true},
                      // ...which the kind's mask then takes back from a
                      // consultation group, whatever its set holds.
                      CasDroits{"ConsultationAncienneDisposition", "consultation", "1,100", false},
                      CasDroits{"Consultation", "consultation", nullptr, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// The server program that holds the network base "Ecole" of two pupils.
class ObjetsReseau : public TroisProcessus {
 protected:
  ObjetsReseau() { programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI; }
};

// A pupil asked through a network order: the pupil goes as a network record
// naming the client's copy of the pupils' table, which the server finds as
// its own live table by identifier; the answer names the client's table back
// by reference and brings the server's base whole in the answer's form.
TEST_F(ObjetsReseau, UnEleveEchangeParSesObjetsReseauEntreLeClientEtLeServeur) {
  TProcessus& client = Client(kAdministrateur, {"login", "eleve", "2", "eleve", "1", "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(client.AVu("eleve 2 Bruno base Ecole table locale")) << Journaux();
  EXPECT_TRUE(client.AVu("eleve 1 Anne base Ecole table locale")) << Journaux();
}

// A pupil the server does not have: the order's error comes back, and the
// step fails with it.
TEST_F(ObjetsReseau, UnEleveInconnuDuServeurRevientEnErreur) {
  TProcessus& client = Client(kAdministrateur, {"login", "eleve", "3"});
  EXPECT_EQ(client.AttendreFin(), 1) << Journaux();
  EXPECT_TRUE(client.AttendreLigne([](const std::string& l) {
    return l.rfind("echec eleve 3 : ", 0) == 0 && l.find("inconnu") != std::string::npos;
  })) << Journaux();
}

// A consultation user's change of a table is refused before any table is
// asked: nothing reaches any client and the server reports it in one line;
// the administrator's same change is run and broadcast.
TEST_F(BaseServie, UnUtilisateurDeConsultationNeChangeRienQuandLAdministrateurLePeut) {
  // A civility named "Dr".
  const std::vector<std::string> creer = {"login", "requete", "0x80060100", "0", "024472"};
  std::vector<std::string> etapes = creer;
  etapes.insert(etapes.end(), {"reponse", "00", "quitter"});
  TProcessus& lecteur = Client(kEssai, etapes);
  ASSERT_EQ(lecteur.AttendreFin(), 0) << Journaux();
  EXPECT_FALSE(ADiffuse(lecteur)) << Journaux();
  EXPECT_NE(serveur->Journal().find("80060100 refus"), std::string::npos) << Journaux();
  EXPECT_NE(serveur->Journal().find("\"ESS\""), std::string::npos) << Journaux();

  etapes = creer;
  etapes.insert(etapes.end(), {"attendre", "diffusion", "1", "quitter"});
  TProcessus& administrateur = Client(kAdministrateur, etapes);
  ASSERT_EQ(administrateur.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(std::any_of(administrateur.Lignes().begin(), administrateur.Lignes().end(),
                          [](const std::string& l) { return l.rfind("reponse 01", 0) == 0; }))
      << Journaux();
}

// A broadcast change as the test client prints it: "diffusion modif", the
// kind (0 created, 1 modified, 2 deleted), the table, the identifier and
// the record's bytes in hex.
struct Diffusion {
  int genre = -1;
  std::int64_t table = -1, identifiant = -1;
  std::string octets;
};
std::vector<Diffusion> Diffusions(const TProcessus& p) {
  std::vector<Diffusion> vues;
  for (const auto& l : p.Lignes()) {
    if (l.rfind("diffusion modif ", 0) != 0) continue;
    std::istringstream mots(l.substr(16));
    Diffusion d;
    mots >> d.genre >> d.table >> d.identifiant >> d.octets;
    vues.push_back(d);
  }
  return vues;
}

// A name in a fixed slot of `capacite` characters, in hex.
std::string NomHex(const std::string& nom, std::size_t capacite) {
  std::string octets(capacite + 1, '\0');
  octets[0] = char(nom.size());
  octets.replace(1, nom.size(), nom);
  return Hex(octets);
}

// A short string as a request carries it: a length byte and the text, in hex.
std::string ChaineHex(const std::string& texte) { return Hex(std::string(1, char(texte.size())) + texte); }

// Calendars, families, course memos and subjects changed by one client
// reach another as the server broadcasts them: a creation, a change and a
// deletion each, with the record's bytes as the file holds them (a
// calendar's 131 bytes: its name, its weeks and four periods, 65 bytes kept;
// a family's 15: its kind and name; a memo's 264: 4 zero bytes, its
// identifier, its text; a subject's 228, its label at 98).
TEST_F(BaseServie, CalendriersFamillesMemosEtMatieresChangesParUnClientVusParUnAutre) {
  // Twelve, and the subject's relation to itself made and deleted with it.
  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "14", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& creation = Client(
      kAdministrateur,
      {"login", "requete", "CM_CREER_CALENDRIER", "0", NomHex("Semestre", 30), "requete", "CM_CREER_FAMILLE", "0",
       "04" + NomHex("Labos", 13), "requete", "CM_CREER_MATIERE", "0", CreationMatiere("MA", "Maths"),
       // The first memo of a new base, identifier 1; its answer is its result alone.
       "requete", "0x80270001", "0", ChaineHex("note"), "reponse", "01", "quitter"});
  ASSERT_EQ(creation.AttendreFin(), 0) << Journaux();
  std::vector<std::int32_t> crees;
  for (const auto& l : creation.Lignes())
    if (l.rfind("reponse ", 0) == 0) crees.push_back(IdentifiantRepondu(l));
  ASSERT_EQ(crees.size(), 4u) << Journaux();
  const std::int32_t calendrier = crees[0], famille = crees[1], matiere = crees[2];
  ASSERT_NE(calendrier, 0) << Journaux();
  ASSERT_NE(famille, 0) << Journaux();
  ASSERT_NE(matiere, 0) << Journaux();

  TProcessus& changement = Client(
      kAdministrateur,
      {"login", "requete", "CM_MODIFIER_LIBELLE_CALENDRIER", std::to_string(calendrier), NomHex("Annuel", 30),
       "reponse", "01", "requete", "CM_MODIFIER_NOM_FAMILLE", std::to_string(famille), NomHex("Ateliers", 13),
       "reponse", "01", "requete", "CM_MODIFIER_LIBELLE_MATIERE", std::to_string(matiere), ChaineHex("Algebre"),
       "reponse", "01", "requete", "0x80270002", "1", ChaineHex("autre"), "reponse", "01",
       "requete", "CM_SUPPRIMER_CALENDRIER", std::to_string(calendrier), "-", "reponse", "01",
       "requete", "CM_SUPPRIMER_FAMILLE", std::to_string(famille), "-", "reponse", "01",
       "requete", "CM_SUPPRIMER_MATIERE", std::to_string(matiere), "-", "reponse", "01",
       "requete", "0x80270003", "1", "-", "reponse", "01", "quitter"});
  ASSERT_EQ(changement.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();

  // All weeks, then weeks 1-13, 14-26, 27-39 and 40-52.
  const std::string semaines = "feffffffffff1f" "fe3f0000000000" "00c0ff07000000" "000000f8ff0000" "0000000000ff1f";
  const std::string complement(65 * 2, '0');
  const auto vues = Diffusions(temoin);
  ASSERT_EQ(vues.size(), 14u) << Journaux();
  EXPECT_EQ(std::count_if(vues.begin(), vues.end(), [](const Diffusion& d) { return d.table == 12; }), 2) << Journaux();
  auto De = [&](std::int64_t table, std::int64_t identifiant) {
    std::vector<Diffusion> d;
    std::copy_if(vues.begin(), vues.end(), std::back_inserter(d),
                 [&](const Diffusion& x) { return x.table == table && x.identifiant == identifiant; });
    return d;
  };
  auto Table = [&](std::int64_t identifiant, std::size_t octets) {
    for (const Diffusion& d : vues)
      if (d.genre == 0 && d.identifiant == identifiant && d.octets.size() == 2 * octets) return d.table;
    return std::int64_t(-1);
  };
  const auto calendriers = De(Table(calendrier, 131), calendrier), familles = De(Table(famille, 15), famille),
             matieres = De(11, matiere);
  // The memo: the one record of 264 bytes.
  std::vector<Diffusion> memos;
  for (const Diffusion& d : vues)
    if (d.octets.size() == 2 * 264 || (d.genre == 2 && !memos.empty() && d.table == memos[0].table &&
                                       d.identifiant == memos[0].identifiant))
      memos.push_back(d);
  const std::vector<Diffusion>* listes[] = {&calendriers, &familles, &matieres, &memos};
  for (const std::vector<Diffusion>* liste : listes) {
    ASSERT_EQ(liste->size(), 3u) << Journaux();
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*liste)[std::size_t(i)].genre, i) << Journaux();
  }
  EXPECT_EQ(calendriers[0].octets, NomHex("Semestre", 30) + semaines + complement);
  EXPECT_EQ(calendriers[1].octets, NomHex("Annuel", 30) + semaines + complement);
  EXPECT_EQ(familles[0].octets, "04" + NomHex("Labos", 13));
  EXPECT_EQ(familles[1].octets, "04" + NomHex("Ateliers", 13));
  EXPECT_EQ(memos[0].octets, "00000000" "01000000" + NomHex("note", 255));
  EXPECT_EQ(memos[1].octets, "00000000" "01000000" + NomHex("autre", 255));
  EXPECT_EQ(matieres[0].octets.substr(2 * 98, 2 * 31), NomHex("Maths", 30));
  EXPECT_EQ(matieres[1].octets.substr(2 * 98, 2 * 31), NomHex("Algebre", 30));
  for (const auto& l : temoin.Lignes()) EXPECT_NE(l.rfind("reponse", 0), 0u) << l;
}

// A subject deleted by one client takes its courses with it, as the server's
// own course deletion: another client hears each of its courses deleted in
// the order of their records (here the order they were made), then the
// subject; the courses of the subject made beside it stay.
TEST_F(BaseServie, UneMatiereSupprimeeParUnClientEmporteSesCoursVusParUnAutre) {
  TProcessus& matieres =
      Client(kAdministrateur, {"login", "requete", "CM_CREER_MATIERE", "0", CreationMatiere("HI", "Histoire"),
                               "requete", "CM_CREER_MATIERE", "0", CreationMatiere("GE", "Geographie"), "quitter"});
  ASSERT_EQ(matieres.AttendreFin(), 0) << Journaux();
  std::vector<std::int32_t> m;
  for (const auto& l : matieres.Lignes())
    if (l.rfind("reponse ", 0) == 0) m.push_back(IdentifiantRepondu(l));
  ASSERT_EQ(m.size(), 2u) << Journaux();
  ASSERT_NE(m[0], 0) << Journaux();
  ASSERT_NE(m[1], 0) << Journaux();

  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "10", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  auto entier = [](std::int32_t v) {
    std::string o(4, '\0');
    for (int i = 0; i < 4; ++i) o[std::size_t(i)] = char(std::uint32_t(v) >> (8 * i));
    return Hex(o);
  };
  // Five courses of the two subjects in turn, each of two places over weeks 1-3.
  const std::string semaines = "0e000000000000";
  std::vector<std::string> script = {"login"};
  for (int i = 0; i < 5; ++i)
    script.insert(script.end(), {"requete", "0x80190100", "0",
                                 entier(m[std::size_t(i % 2)]) + entier(2) + entier(3) + semaines + semaines + "00"});
  script.push_back("quitter");
  TProcessus& creation = Client(kAdministrateur, script);
  ASSERT_EQ(creation.AttendreFin(), 0) << Journaux();
  std::vector<std::int32_t> cours;
  for (const auto& l : creation.Lignes())
    if (l.rfind("reponse ", 0) == 0) cours.push_back(IdentifiantRepondu(l));
  ASSERT_EQ(cours.size(), 5u) << Journaux();

  TProcessus& suppression = Client(kAdministrateur, {"login", "requete", "CM_SUPPRIMER_MATIERE", std::to_string(m[0]),
                                                     "-", "reponse", "01", "quitter"});
  ASSERT_EQ(suppression.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();

  // The five creations, then the deletion: the subject's three courses, its
  // relation to itself (table 12), the subject (table 11).
  const auto vues = Diffusions(temoin);
  ASSERT_EQ(vues.size(), 10u) << Journaux();
  const std::int64_t tableCours = vues[0].table;
  using Vue = std::tuple<int, std::int64_t, std::int64_t>;
  std::vector<Vue> vu;
  for (const Diffusion& d : vues) vu.emplace_back(d.genre, d.table, d.identifiant);
  std::vector<Vue> attendu;
  for (std::int32_t c : cours) attendu.emplace_back(0, tableCours, c);
  for (std::size_t i : {0u, 2u, 4u}) attendu.emplace_back(2, tableCours, cours[i]);
  attendu.emplace_back(2, 12, -1);
  attendu.emplace_back(2, 11, m[0]);
  std::get<2>(vu[8]) = -1;  // the relation's own identifier
  EXPECT_EQ(vu, attendu) << Journaux();
}

// A course's resources and family changed by one client reach another.
// The courses have no commands of their own yet: the new base is stopped
// (saved), a father course (102) and its child (204) and their link are
// laid in its folder, and the server starts again on it. The blank teacher
// (560) joins the father (relation 16, weeks 1-5), its weeks become 1-2,
// and the family is undone; the other client sees each change with the
// record's bytes as the file holds them (resource, course, weeks, one byte).
TEST_F(BaseServie, LesRessourcesEtLaFamilleDUnCoursChangeesParUnClientVuesParUnAutre) {
  ASSERT_EQ(serveur->Arreter(), 0) << Journaux();
  auto ecrire = [&](const char* extension, const std::string& octets) {
    std::ofstream(registre.Chemin() + "/Lycee" + extension, std::ios::binary | std::ios::trunc) << octets;
  };
  auto cours = [](char parente) {
    std::string f(102, '\0');
    f[0] = parente;
    f[1] = 3;                        // to place
    f[2] = f[9] = char(0x3E);        // weeks and potential weeks 1-5
    f[21] = 1;                       // one place long
    f[23] = 1;                       // one week
    return f;
  };
  ecrire(".CRS", std::string(102, char(0xFF)) + cours(0) + cours(1));
  ecrire(".RPC", std::string(8, char(0xFF)) + std::string("\x66\0\0\0\xCC\0\0\0", 8));
  serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
  port = serveur->AttendrePret();
  ASSERT_NE(port, 0) << Journaux();

  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "3", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& demandeur = Client(
      kAdministrateur,
      {"login", "requete", "0x801a0100", "0", "66000000" "30020000" "3e000000000000", "reponse", "0110000000",
       "requete", "0x801a0100", "0", "66000000" "30020000" "3e000000000000", "reponse", "0000000000",
       "requete", "0x801a0200", "16", "06000000000000", "reponse", "0110000000",
       "requete", "0x801b0303", "204", "-", "reponse", "01", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  const auto vues = Diffusions(temoin);
  ASSERT_EQ(vues.size(), 3u) << Journaux();
  EXPECT_EQ(vues[0].genre, 0);
  EXPECT_EQ(vues[0].identifiant, 16);
  EXPECT_EQ(vues[0].octets, "30020000" "66000000" "3e000000000000" "00");
  EXPECT_EQ(vues[1].genre, 1);
  EXPECT_EQ(vues[1].identifiant, 16);
  EXPECT_EQ(vues[1].octets, "30020000" "66000000" "06000000000000" "00");
  EXPECT_EQ(vues[0].table, vues[1].table);
  EXPECT_EQ(vues[2].genre, 2);
  EXPECT_EQ(vues[2].identifiant, 8);
  EXPECT_EQ(vues[2].table, vues[0].table + 1) << "the families' section follows the relations'";
}

// A course placed by one client through the real engine: a course (102)
// and another placed at place 4 (204) share the blank teacher (560) on
// weeks 1-5, laid in the stopped base's folder. Placing 102 at place 4 is
// refused (answer 0) and nothing is broadcast; at place 0 it answers 1 and
// its Numero, and the other client receives the course placed there.
TEST_F(BaseServie, UnCoursPlaceParUnClientRefuseALaPlacePriseVuPlaceParUnAutre) {
  ASSERT_EQ(serveur->Arreter(), 0) << Journaux();
  auto ecrire = [&](const char* extension, const std::string& octets) {
    std::ofstream(registre.Chemin() + "/Lycee" + extension, std::ios::binary | std::ios::trunc) << octets;
  };
  auto cours = [](char etat, char place) {
    std::string f(102, '\0');
    f[0] = 2;                        // independent
    f[1] = etat;
    f[2] = f[9] = char(0x3E);        // weeks and potential weeks 1-5
    f[19] = place;
    f[21] = 1;                       // one place long
    f[23] = 5;                       // five weeks
    return f;
  };
  auto relation = [](char cours) {
    std::string f("\x30\x02\0\0", 4);
    f += std::string(1, cours) + std::string(3, '\0');
    f += std::string(1, char(0x3E)) + std::string(7, '\0');
    return f;
  };
  // Not placed: the place of no place of a new base's grid (10 hours of 2
  // places, 6 days).
  ecrire(".CRS", std::string(102, char(0xFF)) + cours(3, char(120)) + cours(2, 4));
  ecrire(".RLC", std::string(16, char(0xFF)) + relation(102) + relation(char(204)));
  serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
  port = serveur->AttendrePret();
  ASSERT_NE(port, 0) << Journaux();

  TProcessus& temoin = Client(kProfesseur, {"login", "utilisateurs", "attendre", "diffusion", "1", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  const std::string suite = "02" "3e000000000000" "0000000000" "feffffffffff1f";
  TProcessus& demandeur =
      Client(kAdministrateur, {"login", "requete", "0x80190213", "102", "04000000" + suite, "reponse", "00",
                               "requete", "0x80190213", "102", "00000000" + suite, "reponse", "0166000000", "quitter"});
  ASSERT_EQ(demandeur.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();
  const auto vues = Diffusions(temoin);
  ASSERT_GE(vues.size(), 1u) << Journaux();
  EXPECT_EQ(vues[0].genre, 1);
  EXPECT_EQ(vues[0].identifiant, 102);
  ASSERT_EQ(vues[0].octets.size(), 2u * 102) << Journaux();
  EXPECT_EQ(vues[0].octets.substr(2, 2), "02") << "placed";
  EXPECT_EQ(vues[0].octets.substr(2 * 19, 4), "0000") << "at place 0";
}

// A teacher's record as the resources' file holds it (560 bytes): its
// identifier at 0, its name at 81 and its code at 112 (a length byte, then
// the characters), its web identifier at 176, its kind at 180 (0: a
// teacher), its web password at 228.
std::string FormeProfesseur(std::uint32_t identifiant, const std::string& code, const std::string& nom,
                            std::uint32_t web, const std::string& motDePasse) {
  std::string f(560, '\0');
  auto entier = [&](std::size_t o, std::uint32_t v) {
    for (std::size_t k = 0; k < 4; ++k) f[o + k] = char((v >> (8 * k)) & 0xFF);
  };
  auto chaine = [&](std::size_t o, const std::string& t) {
    f[o] = char(t.size());
    f.replace(o + 1, t.size(), t);
  };
  entier(0, identifiant);
  chaine(81, nom);
  chaine(112, code);
  entier(176, web);
  chaine(228, motDePasse);
  return f;
}

// A web entry names a teacher of the served base (laid in its resources'
// file while the server is stopped). An entry from a desktop client of a
// user holding the teachers' rights, then from a front end logged in as a
// consultation user, is answered 0 and changes nothing; from a front end
// logged in as the first user it is answered 1 and makes Monday's
// afternoon unavailable in weeks 3 and 4: a desktop client beside it
// receives the new record, the only one in the unavailabilities' file once
// the server has stopped.
TEST_F(BaseServie, UneSaisieWebChangeUnEnseignantDeLaBaseEtLesAutresClientsLeVoient) {
  ASSERT_EQ(serveur->Arreter(), 0) << Journaux();
  // Its identifier: its slot's offset in the file.
  const std::string ressources = registre.Chemin() + "/Lycee.RES";
  const auto identifiant = std::uint32_t(std::filesystem::file_size(ressources));
  std::ofstream(ressources, std::ios::binary | std::ios::app)
      << FormeProfesseur(identifiant, "DUP", "Dupont", 4242, "Secret");
  serveur = std::make_unique<TProcessus>("VrServeur", programmeServeur, argumentsServeur, environnementServeur);
  port = serveur->AttendrePret();
  ASSERT_NE(port, 0) << Journaux();

  auto saisie = [](const char* partie) {
    return Hex(std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Saisie>"
                           "<EcritureSurServeur T=\"1\">1</EcritureSurServeur>"
                           "<NumeroIdentRessource T=\"1\">4242</NumeroIdentRessource><Jour G=\"1\"><PartieJour G=\"") +
               partie + "\"><Indisponibilite T=\"8\">0011</Indisponibilite></PartieJour></Jour></Saisie>");
  };
  // The refused ones ask for the morning: a change they made would be seen.
  const std::string xml = saisie("2"), matin = saisie("1");
  TProcessus& temoin = Client(kEssai, {"login", "utilisateurs", "attendre", "diffusion", "1", "quitter"});
  ASSERT_TRUE(temoin.AttendreLigne([](const std::string& l) { return l.rfind("utilisateurs ", 0) == 0; }))
      << Journaux();
  TProcessus& bureau = Client(kProfesseur, {"login", "requete", "0x80370000", "0", matin, "reponse", "00", "quitter"});
  ASSERT_EQ(bureau.AttendreFin(), 0) << Journaux();
  TProcessus& lecteur =
      Client(kEssai, {"--genre", "4", "login", "requete", "0x80370000", "0", matin, "reponse", "00", "quitter"});
  ASSERT_EQ(lecteur.AttendreFin(), 0) << Journaux();
  EXPECT_NE(serveur->Journal().find("80370000 refus"), std::string::npos) << Journaux();
  TProcessus& web = Client(kProfesseur, {"--genre", "4", "login", "requete", "0x80370000", "0", xml, "reponse", "01",
                                         "requete", "0x80370000", "0", Hex("<Saisie>"), "reponse", "00", "quitter"});
  ASSERT_EQ(web.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(temoin.AttendreFin(), 0) << Journaux();

  // The record: the teacher, unavailable (1), places 8 to 19 (the
  // afternoon of the first of the new base's days of 20 places), weeks 3
  // and 4.
  std::string forme(24, '\0');
  for (std::size_t k = 0; k < 4; ++k) forme[k] = char((identifiant >> (8 * k)) & 0xFF);
  forme[4] = 1;
  forme[8] = 8;
  forme[12] = 19;
  forme[16] = 0x18;
  const auto vues = Diffusions(temoin);
  ASSERT_EQ(vues.size(), 1u) << Journaux();
  EXPECT_EQ(vues[0].genre, 0);
  EXPECT_EQ(vues[0].octets, Hex(forme)) << Journaux();
  ASSERT_EQ(serveur->Arreter(), 0) << Journaux();
  std::ifstream f(registre.Chemin() + "/Lycee.IRS", std::ios::binary);
  const std::string fichier((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(fichier.substr(std::min<std::size_t>(fichier.size(), 24)), forme) << "the record alone after the file's slot 0";
  serveur.reset();
}

// Exclusive use holds every other client up: the server program grants it
// by the right of the requester's group, which any logged-in user, a
// consultation one included, used to be given.
class UsageExclusif : public TroisProcessus, public ::testing::WithParamInterface<CasDroits> {
 protected:
  UsageExclusif() {
    lignesEnPlus = std::string("groupe 3 ") + GetParam().genre + " Essai\n";
    if (GetParam().droits) lignesEnPlus += std::string("droits 3 ") + GetParam().droits + "\n";
    lignesEnPlus += "utilisateur 5 ESS essai " + Coder(kEssai.motDePasse) + " 1 Essai\n" +
                    "affectation 103 " + std::to_string(kProfil) + " 3 5\n";
  }
};

TEST_P(UsageExclusif, AccordeSelonLeDroitDuGroupeDuDemandeur) {
  const char* attendu = GetParam().accorde ? "1" : "0";
  TProcessus& client = Client(kEssai, {"login", "exclusif", attendu, "quitter"});
  ASSERT_EQ(client.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(client.AVu(std::string("exclusif ") + attendu)) << Journaux();
}

INSTANTIATE_TEST_SUITE_P(TroisProcessus, UsageExclusif,
                         ::testing::Values(CasDroits{"Modification", "modification", nullptr, true},
                                           CasDroits{"ModificationSansLeDroit", "modification", "2-255", false},
                                           CasDroits{"Consultation", "consultation", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

#ifdef VR_PROGRAMME_SERVEUR_ESSAI_FENETRE
// The server with its window (offscreen), whose command 0x800E0F10 opens a
// box from its request handler for the value's milliseconds.
class TroisProcessusFenetre : public TroisProcessus {
 protected:
  void SetUp() override {
    programmeServeur = VR_PROGRAMME_SERVEUR_ESSAI_FENETRE;
    argumentsServeur = {"--fenetre"};
    environnementServeur = {"QT_QPA_PLATFORM=offscreen", "DISPLAY="};
    TroisProcessus::SetUp();
  }
};

// A box opened from a request handler nests the window's loop; the server
// goes on serving: every request of another client is answered exactly
// once while it is open, and the box's own request is answered once it
// closes. The box gone, the server still runs.
TEST_F(TroisProcessusFenetre, RequetesReponduesUneFoisPendantUneBoiteOuverteDansUnGestionnaire) {
  TProcessus& ouvreur =
      Client(kAdministrateur, {"--delai", "30000", "login", "requete", "0x800e0f10", "1500", "-", "reponse", "01"});
  ASSERT_TRUE(serveur->AttendreLigne("boite ouverte")) << Journaux();
  TProcessus& autre = Client(kProfesseur, Requetes(40));
  ASSERT_EQ(autre.AttendreFin(), 0) << Journaux();
  EXPECT_FALSE(serveur->AVu("boite fermee 1")) << "the requests waited for the box" << Journaux();
  EXPECT_EQ(Reponses(autre), 40) << Journaux();
  ASSERT_EQ(ouvreur.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(serveur->AttendreLigne("boite fermee 1")) << Journaux();
  TProcessus& apres = Client(kProfesseur, Requetes(3));
  EXPECT_EQ(apres.AttendreFin(), 0) << Journaux();
}

// Under the window a layer's message (through the hook, as any layer asks
// one) shows the skinned information box, which closes by itself after its
// delay on the loop's clock, while another client keeps being served.
TEST_F(TroisProcessusFenetre, UnMessageDuSystemeMontreLaBoiteSkinneeEtSeFermeSeuleApresSonDelai) {
  TProcessus& ouvreur =
      Client(kAdministrateur, {"--delai", "30000", "login", "requete", "0x800e0f11", "1500", "-", "reponse", "01"});
  ASSERT_TRUE(serveur->AttendreLigne("message ouvert : information : Information - vr-serveur-essai-fenetre")) << Journaux();
  TProcessus& autre = Client(kProfesseur, Requetes(10));
  ASSERT_EQ(autre.AttendreFin(), 0) << Journaux();
  ASSERT_EQ(ouvreur.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(serveur->AttendreLigne("message ferme")) << Journaux();
}

// The connected-users window of the running program, driven in it as a
// user does (the request 0x800E0F12): it lists both clients; the teacher's
// row clicked, the text typed in the memo window reaches the teacher, and
// one confirmation disconnects him, told he was disconnected by the
// administrator (cause 2); the administrator's own client stays.
TEST_F(TroisProcessusFenetre, LaFenetreDesConnectesListeLesClientsLeurEnvoieUnTexteEtLesDeconnecte) {
  auto debut = [](const std::string& prefixe) {
    return [prefixe](const std::string& l) { return l.rfind(prefixe, 0) == 0; };
  };
  auto aVu = [](TProcessus& p, const std::function<bool(const std::string&)>& condition) {
    return std::any_of(p.Lignes().begin(), p.Lignes().end(), condition);
  };
  TProcessus& professeur =
      Client(kProfesseur, {"--delai", "30000", "login", "attendre", "message", "1", "attendre", "deconnexion"});
  ASSERT_TRUE(professeur.AttendreLigne(debut("login "))) << Journaux();
  TProcessus& administrateur =
      Client(kAdministrateur, {"--delai", "30000", "login", "requete", "0x800e0f12", "0", "-", "reponse", "01"});
  ASSERT_TRUE(serveur->AttendreLigne("connectes fermee")) << Journaux();
  EXPECT_TRUE(aVu(*serveur, debut("ligne PRF "))) << Journaux();
  EXPECT_TRUE(aVu(*serveur, debut("ligne ADM "))) << Journaux();
  EXPECT_EQ(std::count(serveur->Lignes().begin(), serveur->Lignes().end(), std::string("confirmation")), 1)
      << Journaux();
  ASSERT_EQ(professeur.AttendreFin(), 0) << Journaux();
  EXPECT_TRUE(aVu(professeur, [](const std::string& l) {
    return l.rfind("message ", 0) == 0 && l.find("Salle 12") != std::string::npos;
  })) << Journaux();
  EXPECT_TRUE(professeur.AVu("deconnexion 2")) << Journaux();
  ASSERT_EQ(administrateur.AttendreFin(), 0) << Journaux();
  EXPECT_FALSE(aVu(administrateur, debut("deconnexion"))) << Journaux();
}

// SIGTERM while a box is open: the box closes as cancelled, the program
// runs its end and exits with 0 (checked by the fixture's end).
TEST_F(TroisProcessusFenetre, SigtermPendantUneBoiteLaFermeEnAnnulationEtFinitAZero) {
  Client(kAdministrateur, {"--delai", "60000", "login", "requete", "0x800e0f10", "60000", "-"});
  ASSERT_TRUE(serveur->AttendreLigne("boite ouverte")) << Journaux();
  serveur->Signaler(SIGTERM);
  ASSERT_EQ(serveur->AttendreFin(10s), 0) << Journaux();
  EXPECT_TRUE(serveur->AttendreLigne("boite fermee 2", 0s)) << Journaux();
}

// Bad input for the window stops the program before anything starts: one
// line, status 2, no module started, nothing listening ("PRET" never comes).
struct CasFenetreRefusee {
  const char* nom;
  std::vector<std::string> arguments;
  std::vector<std::string> environnement;
  const char* ligne;
};

class FenetreRefusee : public ::testing::TestWithParam<CasFenetreRefusee> {};

TEST_P(FenetreRefusee, UneLigneStatutDeuxEtRienNeDemarre) {
  const CasFenetreRefusee& cas = GetParam();
  TRegistreTemporaire registre;
  TProcessus serveur("VrServeur", VR_PROGRAMME_SERVEUR, cas.arguments, cas.environnement);
  ASSERT_EQ(serveur.AttendreFin(), 2) << serveur.Journal();
  EXPECT_TRUE(serveur.Lignes().empty()) << serveur.Journal();
  const std::string journal = serveur.Journal();
  EXPECT_NE(journal.find(cas.ligne), std::string::npos) << journal;
  EXPECT_EQ(journal.find("Initialisation du module"), std::string::npos) << journal;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FenetreRefusee,
    ::testing::Values(
        CasFenetreRefusee{"SansAffichage", {"--fenetre"}, {"DISPLAY=", "QT_QPA_PLATFORM="}, "Pas d'affichage"},
        CasFenetreRefusee{"ServeurXAbsent", {"--fenetre"}, {"DISPLAY=:93", "QT_QPA_PLATFORM="}, "aucun serveur X"},
        CasFenetreRefusee{"OptionInconnue", {"--fenetre", "--plein-ecran"}, {}, "Option inconnue avec --fenetre"},
        CasFenetreRefusee{"ConfigurationEcransAbsente",
                          {"--fenetre"},
                          {"QT_QPA_PLATFORM=offscreen:configfile=/nulle/part.json"},
                          "Configuration d'"},
        CasFenetreRefusee{"PoliceAbsente",
                          {"--fenetre"},
                          {"QT_QPA_PLATFORM=offscreen", "VR_DOSSIER_POLICES=/nulle/part"},
                          "Fichier de police absent : /nulle/part/LiberationSans-Regular.ttf"}),
    [](const auto& info) { return std::string(info.param.nom); });
#endif

}  // namespace
