/*
 * Feeds small user files, written as strings, to LireUtilisateurs and checks either the
 * TBaseUtilisateurs it fills or the exact error it gives. Checks on a filled base first move its
 * cursor with a search, then read the current record, so the search has to come before the read.
 * Refused files are rows of a parameter table, one fault a row. Password coding is tested apart,
 * by decoding its hex text back.
 */
#include "controleur/FichierUtilisateurs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "kernel/coding/Codage.h"
#include "network/users/BaseUtilisateurs.h"

namespace {

// EXPECT_TRUE, not ASSERT_TRUE: the ASSERT macros return without a value, which a function
// returning String cannot do. On failure the test is marked failed and hex is returned as it
// stands.
String Coder(const char* clair) {
  String hex, erreur;
  EXPECT_TRUE(CoderMotDePasse(clair, hex, erreur)) << erreur;
  return hex;
}

TEST(FichierUtilisateurs, FichierCompletLuAvecSesNomsAccentuesEtSesMotsDePasseCodes) {
  // Mixes the accepted layouts on purpose: an indented comment, an empty line, tabs or spaces
  // between fields, a CR LF ending, trailing blanks and a last line without newline. The literals
  // are cut after \xA9 because a hex escape takes every hex digit that follows, and the e of
  // "lycée" is one.
  const String texte = "  # commentaire\n"
                       "\n"
                       "groupe 1 administration Administrateurs du lyc\xC3\xA9" "e\n"
                       "utilisateur\t2\tADM\tadmin\t" + Coder("s3cret") + "\t1\tJean  Dupont  \r\n"
                       "utilisateur 3 NUL nul - 0 Sans\n"
                       "profil 10 49200 Lyc\xC3\xA9" "e\n"
                       "affectation 100 10 1 2";
  TBaseUtilisateurs base;
  String erreur;
  ASSERT_TRUE(LireUtilisateurs(texte, base, erreur)) << erreur;
  ASSERT_TRUE(base.TrouverGroupeUtilisateurs(1));
  // The file holds é as the two UTF-8 bytes C3 A9, the base as the single byte E9, so the reader
  // converts names.
  EXPECT_EQ(base.GroupeCourant().Nom.Chaine(), "Administrateurs du lyc\xE9" "e");
  EXPECT_EQ(base.GroupeCourant().Genre, GU_Administration);
  ASSERT_TRUE(base.ChercherUtilisateur(2));
  // The trailing blanks and the CR are dropped, but the two spaces inside the name stay: the name
  // is the rest of the line, not one word.
  EXPECT_EQ(base.UtilisateurCourant().Nom.Chaine(), "Jean  Dupont");
  EXPECT_EQ(base.UtilisateurCourant().Login.Chaine(), "admin");
  EXPECT_EQ(base.UtilisateurCourant().AdministrateurPotentiel, 1);
  // Follows from the line "affectation 100 10 1 2": assignment 100 ties profile 10 to group 1, of
  // the administration kind, and user 2.
  EXPECT_TRUE(base.UtilisateurAdminDuProfil(10));
  std::int32_t resultat = -1;
  EXPECT_TRUE(base.VerifierMotDePasse("ADM", "s3cret", resultat));
  EXPECT_FALSE(base.VerifierMotDePasse("ADM", "S3CRET", resultat));
  // "-": the empty-password marker, so only an empty password matches.
  EXPECT_TRUE(base.VerifierMotDePasse("NUL", "", resultat));
  EXPECT_FALSE(base.VerifierMotDePasse("NUL", "x", resultat));
  ASSERT_TRUE(base.ChercherProfilServeur(10));
  EXPECT_EQ(base.ProfilCourant().Port.Chaine(), "49200");
  EXPECT_TRUE(base.ChercherAffectation(100));
}

TEST(FichierUtilisateurs, DroitsDonnesAuGroupeTelsQuEcritsLesAutresGroupesAuxDroitsParDefaut) {
  // The droits lines may come before their groups.
  const String texte = "droits 2 1,6-8,255\n"
                       "groupe 1 modification Defaut\n"
                       "groupe 2 consultation Lecteurs\n"
                       "groupe 3 modification Aucun\n"
                       "droits 3 -\n";
  TBaseUtilisateurs base;
  String erreur;
  ASSERT_TRUE(LireUtilisateurs(texte, base, erreur)) << erreur;
  // Moves the base to the group asked for and copies its rights, so a vector already taken does
  // not change when the cursor moves on. That group stays current after the call.
  auto octets = [&](std::int32_t groupe) {
    EXPECT_TRUE(base.TrouverGroupeUtilisateurs(groupe));
    const auto& o = base.GroupeCourant().Droits.Octets;
    return std::vector<std::uint8_t>(std::begin(o), std::end(o));
  };
  // Rights 1, 6, 7 in byte 0, 8 in byte 1, 255 in the last byte.
  std::vector<std::uint8_t> ecrits(32, 0);
  // Right n is bit n % 8 of byte n / 8: 1, 6 and 7 give 0x02 + 0x40 + 0x80 = 0xC2, and 255 is bit
  // 7 of byte 31.
  ecrits[0] = 0xC2;
  ecrits[1] = 0x01;
  ecrits[31] = 0x80;
  EXPECT_EQ(octets(2), ecrits);
  // Reads group 2, left current by octets(2) just above; a call for another group in between would
  // change what is checked.
  EXPECT_EQ(base.GroupeCourant().Genre, GU_Consultation);
  // A "-" clears the whole set, unlike a group without a droits line, which keeps the defaults.
  EXPECT_EQ(octets(3), std::vector<std::uint8_t>(32, 0));
  // Rights 1 to 255, as a new group has them.
  std::vector<std::uint8_t> defaut(32, 0xFF);
  // Only bit 0 of byte 0 is clear, as right 0 is not among the defaults.
  defaut[0] = 0xFE;
  EXPECT_EQ(octets(1), defaut);
}

// One refused file: nom becomes the test's suffix, so it must be unique and made of letters,
// digits or underscores; erreur is compared whole, line number included.
struct CasFaute {
  const char* nom;
  const char* texte;
  const char* erreur;
};

class FauteFichier : public ::testing::TestWithParam<CasFaute> {};

TEST_P(FauteFichier, RefuseEnNommantLaLigne) {
  TBaseUtilisateurs base;
  String erreur;
  EXPECT_FALSE(LireUtilisateurs(GetParam().texte, base, erreur));
  EXPECT_EQ(erreur, GetParam().erreur);
}

// Lines count from 1, and the number is that of the faulty line: for a duplicate, the second one.
// Numbers must be digits throughout, so "1x" is not read as 1. CodeEnDouble gives users 2 and 3
// the same code ADM, which shows that the code must be unique as well as the number.
INSTANTIATE_TEST_SUITE_P(
    FichierUtilisateurs, FauteFichier,
    ::testing::Values(
        CasFaute{"GenreInconnu", "groupe 1 administration A\nclient 2 x\n", "ligne 2 : genre de ligne inconnu"},
        CasFaute{"ChampManquant", "utilisateur 2 ADM admin - 1\n", "ligne 1 : nombre de champs"},
        CasFaute{"ChampEnTrop", "affectation 1 2 3 4 5\n", "ligne 1 : nombre de champs"},
        CasFaute{"NumeroNul", "groupe 0 administration A\n", "ligne 1 : numero"},
        CasFaute{"NumeroNonNumerique", "profil 1x 49200 P\n", "ligne 1 : numero"},
        CasFaute{"GenreDeGroupe", "groupe 1 admin A\n", "ligne 1 : genre de groupe"},
        CasFaute{"CodeTropLong", "utilisateur 2 ADMI admin - 1 A\n", "ligne 1 : code de plus de 3 caracteres"},
        CasFaute{"MotDePasseNonHexadecimal", "utilisateur 2 ADM admin 4G 1 A\n", "ligne 1 : mot de passe code illisible"},
        CasFaute{"MotDePasseImpair", "utilisateur 2 ADM admin 4F1 1 A\n", "ligne 1 : mot de passe code illisible"},
        CasFaute{"AdminNiZeroNiUn", "utilisateur 2 ADM admin - oui A\n", "ligne 1 : ADMIN vaut 0 ou 1"},
        CasFaute{"CodeEnDouble", "utilisateur 2 ADM a - 1 A\nutilisateur 3 ADM b - 1 B\n", "ligne 2 : utilisateur en double"},
        CasFaute{"NumeroEnDouble", "groupe 1 modification A\ngroupe 1 modification B\n", "ligne 2 : groupe en double"},
        CasFaute{"ProfilInconnu", "groupe 1 modification A\nutilisateur 2 ADM a - 1 A\naffectation 9 10 1 2\n",
                 "ligne 3 : profil inconnu"},
        // An administration group only for a user who may hold one.
        CasFaute{"DroitHorsDesBornes", "groupe 1 modification A\ndroits 1 1,256\n", "ligne 2 : droits illisibles"},
        CasFaute{"PlageALEnvers", "groupe 1 modification A\ndroits 1 8-6\n", "ligne 2 : droits illisibles"},
        CasFaute{"ElementVide", "groupe 1 modification A\ndroits 1 1,,2\n", "ligne 2 : droits illisibles"},
        CasFaute{"DroitNonNumerique", "groupe 1 modification A\ndroits 1 tous\n", "ligne 2 : droits illisibles"},
        CasFaute{"DroitsSansEnsemble", "groupe 1 modification A\ndroits 1\n", "ligne 2 : nombre de champs"},
        CasFaute{"DroitsEnDouble", "groupe 1 modification A\ndroits 1 1\ndroits 1 2\n", "ligne 3 : droits en double"},
        CasFaute{"DroitsDUnGroupeInconnu", "groupe 1 modification A\ndroits 2 1\n", "ligne 2 : groupe inconnu"},
        CasFaute{"AdministrationSansAdmin",
                 "profil 10 49200 P\ngroupe 1 administration A\nutilisateur 2 MOD m - 0 M\naffectation 9 10 1 2\n",
                 "ligne 4 : affectation refusee (doublon, groupe ou utilisateur inconnu, ou ADMIN 0)"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Tests both sides of the limit: 13 characters are refused with a message, not shortened to 12,
// and 12 pass.
TEST(FichierUtilisateurs, CodageRefuseUnMotDePasseTropLongSansLeCouper) {
  String hex, erreur;
  EXPECT_FALSE(CoderMotDePasse(String(13, 'a'), hex, erreur));
  EXPECT_EQ(erreur, "un mot de passe a au plus 12 caracteres");
  ASSERT_TRUE(CoderMotDePasse(String(12, 'a'), hex, erreur));
  // Each coding decodes to the password.
  String autre;
  ASSERT_TRUE(CoderMotDePasse(String(12, 'a'), autre, erreur));
  for (const String& h : {hex, autre}) {
    String code;
    // Turns each pair of hex digits into one byte, so "4F" becomes 0x4F. Decoder takes these raw
    // bytes, not the hex text.
    for (std::size_t i = 0; i < h.size(); i += 2) code.push_back(char(std::stoi(h.substr(i, 2), nullptr, 16)));
    EXPECT_EQ(TMotDePasse(TVierge{}).Decoder(code), String(12, 'a'));
  }
}

}  // namespace
