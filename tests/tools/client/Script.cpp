/*
 * Checks how a script's text becomes client steps. MotsDuTexte cuts the text into words, then
 * LireEtapes turns the words into a list of steps or fails with an error message. One table holds
 * steps that must be read, another holds steps that must be refused, and a last test checks the
 * cutting into words by itself. Each case starts from an empty list and an empty error, so no
 * result carries over to another case.
 */
#include "client/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planning/base/CodeCommande.h"

namespace {

std::vector<std::string> Mots(const std::string& texte) { return MotsDuTexte(texte); }

// One step and the complete result expected from it. Fields the step does not use are compared
// too, against zero, empty or Diffusion, so an argument stored in the wrong field fails the case.
struct CasEtape {
  const char* nom;
  const char* texte;
  TGenreEtape genre;
  std::uint32_t code, valeur;
  // Hex digits are read in pairs in either case, so "0a0B" gives 0x0A, 0x0B, and "-" gives no
  // bytes. For creer-utilisateur these are the letters of the code instead.
  std::vector<std::uint8_t> octets;
  // Shared by several kinds of step: the count for attendre, the result for login-refuse, the 0 or
  // 1 of quitter-exclusif.
  std::int32_t nombre;
  TEvenementAttendu evenement;
};

class EtapeLue : public ::testing::TestWithParam<CasEtape> {};

TEST_P(EtapeLue, ChaqueArgumentALaBonnePlace) {
  const CasEtape& cas = GetParam();
  std::vector<TEtape> etapes;
  std::string erreur;
  ASSERT_TRUE(LireEtapes(Mots(cas.texte), etapes, erreur)) << erreur;
  // Must stop the test on failure, because the first element is read just below.
  ASSERT_EQ(etapes.size(), 1u);
  const TEtape& e = etapes[0];
  EXPECT_EQ(e.Genre, cas.genre);
  EXPECT_EQ(e.Code, cas.code);
  EXPECT_EQ(e.Valeur, cas.valeur);
  EXPECT_EQ(e.Octets, cas.octets);
  EXPECT_EQ(e.Nombre, cas.nombre);
  EXPECT_EQ(e.Evenement, cas.evenement);
}

// The event expected of steps that wait for nothing, as well as of "attendre diffusion".
constexpr auto D = TEvenementAttendu::Diffusion;

// The case's nom becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Script, EtapeLue,
    ::testing::Values(
        // A name is looked up among the command names; the code is built by hand.
        CasEtape{"RequeteParNom", "requete CM_MODIFIER_OPTION 3 0a0B", TGenreEtape::Requete, 0x80050001u, 3, {0x0A, 0x0B}, 0, D},
        CasEtape{"RequeteEnHexa", "requete 0x80280100 0 -", TGenreEtape::Requete, 0x80280100u, 0, {}, 0, D},
        CasEtape{"RequeteEnDecimal", "requete 2150105344 4294967295 ff", TGenreEtape::Requete, 0x80280100u, 0xFFFFFFFFu, {0xFF}, 0, D},
        CasEtape{"EnvoyerSansAttendre", "envoyer CM_MODIFIER_OPTION 3 0a", TGenreEtape::Envoyer, 0x80050001u, 3, {0x0A}, 0, D},
        CasEtape{"ReponseVide", "reponse -", TGenreEtape::Reponse, 0, 0, {}, 0, D},
        CasEtape{"AttendreReponses", "attendre reponses 4", TGenreEtape::Attendre, 0, 0, {}, 4, TEvenementAttendu::Reponses},
        CasEtape{"AttendreDiffusions", "attendre diffusion 2", TGenreEtape::Attendre, 0, 0, {}, 2, D},
        CasEtape{"AttendreFin", "attendre fin 1", TGenreEtape::Attendre, 0, 0, {}, 1, TEvenementAttendu::Fin},
        CasEtape{"AttendreDeconnexionSansNombre", "attendre deconnexion", TGenreEtape::Attendre, 0, 0, {}, 0,
                 TEvenementAttendu::Deconnexion},
        CasEtape{"LoginRefuse", "login-refuse 3", TGenreEtape::LoginRefuse, 0, 0, {}, 3, D},
        CasEtape{"CreerUtilisateur", "creer-utilisateur ABC", TGenreEtape::CreerUtilisateur, 0, 0, {'A', 'B', 'C'}, 0, D},
        CasEtape{"SupprimerUtilisateur", "supprimer-utilisateur 12", TGenreEtape::SupprimerUtilisateur, 0, 0, {}, 12, D},
        CasEtape{"QuitterExclusifAvecChangements", "quitter-exclusif 1", TGenreEtape::QuitterExclusif, 0, 0, {}, 1, D},
        CasEtape{"Annexe", "annexe 1000", TGenreEtape::Annexe, 0, 0, {}, 1000, D}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasFaute {
  const char* nom;
  const char* texte;
  const char* erreur;
};

class EtapeRefusee : public ::testing::TestWithParam<CasFaute> {};

TEST_P(EtapeRefusee, LErreurNommeLEtape) {
  std::vector<TEtape> etapes;
  std::string erreur;
  EXPECT_FALSE(LireEtapes(Mots(GetParam().texte), etapes, erreur));
  // The message quotes the step up to the word that failed: "requete CM_RIEN 0 -" stops at
  // CM_RIEN.
  EXPECT_EQ(erreur, GetParam().erreur);
}

INSTANTIATE_TEST_SUITE_P(
    Script, EtapeRefusee,
    ::testing::Values(
        CasFaute{"Inconnue", "login voler", "etape inconnue : voler"},
        CasFaute{"NomDeCommandeInconnu", "requete CM_RIEN 0 -", "etape mal formee : requete CM_RIEN"},
        // Several codes carry this name: none is chosen for the writer.
        CasFaute{"NomPartageParPlusieursCodes", "requete SupTraitementCreation 0 -",
                 "etape mal formee : requete SupTraitementCreation"},
        CasFaute{"HexaImpair", "requete 1 0 0a0", "etape mal formee : requete 1 0 0a0"},
        CasFaute{"HexaInvalide", "requete 1 0 0g", "etape mal formee : requete 1 0 0g"},
        // The parameters are never taken from the next step's name.
        CasFaute{"ParametresManquants", "requete 1 0", "etape mal formee : requete 1 0"},
        CasFaute{"ValeurAuDelaDe32Bits", "requete 1 4294967296 -", "etape mal formee : requete 1 4294967296"},
        CasFaute{"NombreManquant", "attendre diffusion", "etape mal formee : attendre diffusion"},
        CasFaute{"QuitterExclusifNiZeroNiUn", "quitter-exclusif 2", "etape mal formee : quitter-exclusif 2"},
        CasFaute{"EvenementInconnu", "attendre pluie 1", "etape mal formee : attendre pluie"},
        CasFaute{"CodeUtilisateurTropLong", "creer-utilisateur ABCD", "etape mal formee : creer-utilisateur ABCD"},
        CasFaute{"ResultatHorsOctet", "login-refuse 300", "etape mal formee : login-refuse 300"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Script, FichierSansCommentairesNiLignesVides) {
  // The outer parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(Mots("# en-tete\nlogin   # se connecter\n\n  requete 1 0 -\n#fin"),
            (std::vector<std::string>{"login", "requete", "1", "0", "-"}));
}

}  // namespace
