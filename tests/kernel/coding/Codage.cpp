/*
 * Checks the path from clear text to coded text and back, from hexadecimal conversion and a
 * reversible stream cipher up to coded passwords, logins and keyed texts. A password or login
 * object holds its coded form and decodes it on demand; the same form goes to the stream behind a
 * length. Bad input is answered in different ways: hexadecimal conversion and constructors throw,
 * SetValeur returns an error object, and CrypterInternet decodes to an empty text. The clock and
 * the coding settings are shared by the whole process, so a test that replaces them must put them
 * back.
 */
#include <gtest/gtest.h>

#include "kernel/coding/Codage.h"
#include "kernel/parameters/Resultat.h"
#include "kernel/coding/CrypterInternet.h"
#include "kernel/coding/Encryption.h"
#include "kernel/objects/Formatter.h"
#include "kernel/coding/ReglagesCodage.h"
#include "platform/loop/Horloge.h"

namespace {

// Turns the characters into unsigned bytes, so that a text can be compared directly with the
// contents of a memory stream.
std::vector<std::uint8_t> OctetsDe(const String& t) { return {t.begin(), t.end()}; }

}  // namespace

TEST(Hexa, Md5EnHexaDonneLeDigestPublie) {
  EXPECT_EQ(Md5EnHexa("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5EnHexa(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Hexa, ConversionsDansLesDeuxSens) {
  EXPECT_EQ(OctetEnHexa(0x0A), "0A");
  // The length is given explicitly because the text starts with a zero byte, which would otherwise
  // end it at once.
  EXPECT_EQ(ChaineEnHexa(String("\x00\xFF" "z", 3)), "00FF7A");
  EXPECT_EQ(HexaEnChaine("00ff7A"), String("\x00\xFF" "z", 3));
  EXPECT_EQ(HexaEnEntier("FF10"), 0xFF10u);
  EXPECT_THROW(HexaEnChaine("0G"), EConvertError);
  // Lower case is refused here, although HexaEnChaine above accepts it.
  EXPECT_THROW(HexaEnEntier("ff"), EConvertError);
}

TEST(Hexa, HexaEnEntierRefuseCeQuiDepasse64Bits) {
  EXPECT_EQ(HexaEnEntier("FFFFFFFFFFFFFFFF"), UINT64_MAX);
  EXPECT_EQ(HexaEnEntier("00000000000000000001"), 1u) << "leading zeros do not overflow";
  // The limit is on the value, not on the number of digits: this is 2^64, one more than the
  // largest value accepted, while the 20 digits above are worth 1.
  EXPECT_THROW(HexaEnEntier("10000000000000000"), EConvertError);
  EXPECT_THROW(HexaEnEntier("FFFFFFFFFFFFFFFFF"), EConvertError);
}

TEST(Hexa, EstHexaRefuseLongueurImpaireEtMinuscules) {
  const struct {
    const char* texte;
    bool attendu;
  } cas[] = {{"", true}, {"0A", true}, {"0A1", false}, {"0a", false}, {"GG", false}, {"0123456789ABCDEF", true}};
  for (const auto& c : cas) EXPECT_EQ(EstHexa(c.texte), c.attendu) << c.texte;
}

TEST(Encryption, ZoneChiffreeDeuxFoisRendLesOctets) {
  for (const String& clair : {String(), String("a"), String("abc"), String("Emploi du temps")}) {
    TMemoryStream flux;
    flux.WriteBuffer(clair.data(), std::int64_t(clair.size()));
    TZoneEncryption zone("1234");
    // Enciphering keeps the size and is its own inverse. The same zone is used for both passes, so
    // each call must start again from the same key state and cover the whole stream, wherever its
    // position was left.
    zone.Chiffrer(flux);
    ASSERT_EQ(flux.Size(), std::int64_t(clair.size()));
    // An empty text cannot differ from itself, so the inequality is asked only of texts longer
    // than one byte.
    if (clair.size() > 1) {
      EXPECT_NE(OctetsDe(clair), flux.Octets()) << "bytes left in clear";
    }
    zone.Chiffrer(flux);
    EXPECT_EQ(OctetsDe(clair), flux.Octets());
  }
}

TEST(Encryption, LaCleChangeLeChiffre) {
  EXPECT_NE(TEncryption::Crypter("1234secret", 4), TEncryption::Crypter("1235secret", 4));
  // The second argument is the length of a head that is left in clear.
  EXPECT_EQ(TEncryption::Crypter("1234secret", 4).substr(0, 4), "1234");
}

TEST(Encryption, UnEtatParChiffreDonneLaSuiteDuGenerateurCommun) {
  TGraineFibonacci propre;
  propre.Initialiser("cle");
  TNombreAleatoire::Initialiser("cle");
  // One generator keeps its state in the object, the other in state shared by all callers; the
  // same seed must give both the same 500 draws. ASSERT stops at the first difference, whose rank
  // is printed.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(propre.Suivant(), TNombreAleatoire::Suivant()) << i;
}

TEST(Codage, LongueurDuTexteCodeParClasse) {
  TMotDePasse mdp("Secret");
  TLogin login("dupont");
  // The length depends on the class and not on the value: 16 and 36 are a header of 4 characters
  // plus the capacities of 12 and 32.
  EXPECT_EQ(mdp.Code().size(), 16u);
  EXPECT_EQ(login.Code().size(), 36u);
  EXPECT_EQ(mdp.GetValeur(), "Secret");
  EXPECT_EQ(login.GetValeur(), "dupont");
  EXPECT_NE(mdp.Code().find("Secret"), 0u);
  EXPECT_EQ(mdp.Code().find("Secret"), String::npos) << "value left in clear";
}

TEST(Codage, ValeurALaCapaciteSeDecodeEntiere) {
  const String mdp12 = "ABCDEFGHIJKL";
  const String login32(32, 'x');
  EXPECT_EQ(TMotDePasse(mdp12).GetValeur(), mdp12);
  EXPECT_EQ(TLogin(login32).GetValeur(), login32);
}

TEST(Codage, ValeurTropLongueEstRefuseeAuLieuDEtreCoupee) {
  EXPECT_THROW(TMotDePasse("ABCDEFGHIJKLM"), ECodageTropLong);
  EXPECT_THROW(TLogin(String(33, 'x')), ECodageTropLong);
}

TEST(Codage, ValeurTropLongueDonneUneErreurEtGardeLaValeur) {
  TMotDePasse mdp("garde");
  // The code itself is kept, not just the value: coding the same value again at another time gives
  // another code, so equality below shows that the refused call did not touch it.
  const String avant = mdp.Code();
  TErreur* erreur = nullptr;
  ASSERT_NO_THROW(erreur = mdp.SetValeur("ABCDEFGHIJKLM"));
  ASSERT_NE(erreur, nullptr);
  EXPECT_TRUE(erreur->EstErreur());
  EXPECT_EQ(erreur->GetLibelle(), "TMotDePasse.SetValeur : La valeur codée ne peut dépasser 12 caractères"_cp);
  EXPECT_EQ(mdp.Code(), avant);
  EXPECT_EQ(mdp.GetValeur(), "garde");
  TLogin login("dupont");
  // A null result means success. 32 characters just fit in a login, and 33 leave the previous
  // value in place.
  EXPECT_EQ(login.SetValeur(String(32, 'y')), nullptr);
  EXPECT_EQ(login.GetValeur(), String(32, 'y'));
  EXPECT_NE(login.SetValeur(String(33, 'y')), nullptr);
  EXPECT_EQ(login.GetValeur(), String(32, 'y'));
}

TEST(Codage, DecodageSansCleEtTexteVide) {
  TMotDePasse vierge{TVierge{}};
  EXPECT_EQ(vierge.Decoder(""), "");
  EXPECT_EQ(vierge.GetValeur(), "");
  // A value coded with a key of the caller's decodes all the same.
  EXPECT_EQ(vierge.Decoder(vierge.Coder("abc", "98765")), "abc");
}

TEST(Codage, FormeSerialiseeLongueurPuisCaracteres) {
  TMotDePasse mdp("Secret");
  TMemoryStream flux;
  {
    TBinaryFormatter f(&flux);
    mdp.Ecrire(f, nullptr);
  }
  // The length comes first as four bytes, lowest byte first: 16 is written 10 00 00 00 in
  // hexadecimal.
  std::vector<std::uint8_t> attendu = {16, 0, 0, 0};
  for (char c : mdp.Code()) attendu.push_back(std::uint8_t(c));
  EXPECT_EQ(flux.Octets(), attendu);

  flux.SetPosition(0);
  TMotDePasse relu{TVierge{}};
  TBinaryFormatter f(&flux);
  relu.Lire(f, nullptr);
  EXPECT_EQ(relu.Code(), mdp.Code());
  EXPECT_EQ(relu.GetValeur(), "Secret");
}

TEST(Codage, LongueurLueAuDelaDuFluxEstRefusee) {
  TMemoryStream flux;
  // The four length bytes read as 0x7FFFFFFF, about two billion, with only two characters behind
  // them. Reading must raise the error and leave the code empty.
  const std::uint8_t octets[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
  flux.WriteBuffer(octets, sizeof octets);
  flux.SetPosition(0);
  TBinaryFormatter f(&flux);
  TMotDePasse relu{TVierge{}};
  EXPECT_THROW(relu.Lire(f, nullptr), EReadError);
  EXPECT_EQ(relu.Code(), "");
}

TEST(Codage, ComparerLesValeursClaires) {
  TMotDePasse a("abc"), b("abd"), c("abc");
  EXPECT_EQ(a.Comparer(&b, 0), -1);
  EXPECT_EQ(b.Comparer(&a, 0), 1);
  EXPECT_EQ(a.Comparer(&c, 0), 0);
}

// Clear values compare in the locale's order with case, not byte by byte.
TEST(Codage, ComparaisonDansLOrdreDeLaLocaleAvecCasse) {
  // By bytes 'B' (0x42) would come before 'a' (0x61); the locale puts a first. When only the case
  // differs, the lower-case text comes first.
  TMotDePasse petit("a"), grand("B"), minuscules("abc"), majuscules("ABC");
  EXPECT_EQ(petit.Comparer(&grand, 0), -1);
  EXPECT_EQ(minuscules.Comparer(&majuscules, 0), -1);
  EXPECT_EQ(majuscules.Comparer(&minuscules, 0), 1);
}

TEST(Codage, DeuxInstantsDonnentDeuxCodes) {
  // A manual clock gives two distinct instants without waiting. It is a local object, so the
  // global pointer must be reset before the test ends; decoding after the reset shows that a code
  // carries what its decoding needs.
  THorlogeManuelle horloge(46000.25);
  DefinirHorloge(&horloge);
  TMotDePasse vierge{TVierge{}};
  const String premier = vierge.Coder("abc", "");
  horloge.Avancer(1);
  const String second = vierge.Coder("abc", "");
  DefinirHorloge(nullptr);
  EXPECT_NE(premier, second);
  EXPECT_NE(premier.substr(0, 4), second.substr(0, 4)) << "the header comes from the time";
  EXPECT_EQ(vierge.Decoder(premier), "abc");
  EXPECT_EQ(vierge.Decoder(second), "abc");
}

TEST(Codage, CodeDepuisTamponGardeTousLesCaracteres) {
  const char tampon[4] = {'a', '\0', 'b', 'c'};
  EXPECT_EQ(TCustomCodage::CodeDepuisTampon(tampon, 4), String(tampon, 4));
}

TEST(CrypterInternet, AllerRetour) {
  // Named first: clang 14 crashes on a _cp literal after a temporary in one braced list.
  const String accentue = "Serveur de messagerie : mot de passe très long à coder"_cp;
  for (const String& clair : {String(), String("x"), String("motdepasse"), String(16, 'a'), accentue}) {
    const String code = CrypterInternet(clair, true);
    EXPECT_TRUE(EstHexa(code)) << code;
    // The clear text is rounded up to blocks of 16 bytes, each block costs 32 bytes on top of a
    // fixed 48, and hexadecimal doubles the total. One character and 16 both give 160 digits; an
    // empty text gives 96.
    EXPECT_EQ(code.size(), 2 * (48 + 32 * ((clair.size() + 15) / 16)));
    EXPECT_EQ(CrypterInternet(code, false), clair);
  }
}

TEST(CrypterInternet, ChiffreChangeDonneTexteVide) {
  const String code = CrypterInternet("motdepasse", true);
  for (std::size_t i : {std::size_t(0), code.size() / 2, code.size() - 1}) {
    String abime = code;
    abime[i] = abime[i] == '0' ? '1' : '0';
    EXPECT_EQ(CrypterInternet(abime, false), "") << i;
  }
  // Cutting two digits removes one whole byte, so the text is still valid hexadecimal and has to
  // be refused on its content.
  EXPECT_EQ(CrypterInternet(code.substr(0, code.size() - 2), false), "");
}

// A text from outside that is not hexadecimal at all is a foreign text: it
// decodes to the empty text, as a damaged one does, instead of raising.
TEST(CrypterInternet, TexteNonHexadecimalDonneTexteVide) {
  const String code = CrypterInternet("motdepasse", true);
  const struct {
    const char* nom;
    String texte;
  } cas[] = {
      {"a clear word", "motdepasse"},
      {"a pair that is no digit", code.substr(0, 10) + "ZZ" + code.substr(12)},
      {"a byte beyond ASCII", code.substr(0, code.size() - 2) + "\xE9\xE9"},
      {"blanks", String(code.size(), ' ')},
  };
  for (const auto& c : cas) {
    // Starts non-empty, so that a call that assigned nothing could not pass for an empty result.
    String clair = "non vide";
    EXPECT_NO_THROW(clair = CrypterInternet(c.texte, false)) << c.nom;
    EXPECT_EQ(clair, "") << c.nom;
  }
}

TEST(CrypterInternet, LaCleEstUnReglage) {
  const TReglagesCodage origine = ReglagesCodage();
  const String code = CrypterInternet("motdepasse", true);
  TReglagesCodage autre = origine;
  autre.CleInternet = "00000000000000000";
  // The settings are global: a text coded under one key decodes to nothing under another and
  // decodes again once the first key is back. Later tests depend on that restoration.
  DefinirReglagesCodage(autre);
  EXPECT_EQ(CrypterInternet(code, false), "");
  DefinirReglagesCodage(origine);
  EXPECT_EQ(CrypterInternet(code, false), "motdepasse");

  autre = origine;
  autre.CleInternet = "0000";
  EXPECT_THROW(DefinirReglagesCodage(autre), EConvertError);
  autre = origine;
  autre.CleLogin = "12a4";
  EXPECT_THROW(DefinirReglagesCodage(autre), EConvertError);
  // Refused settings must leave the ones in force untouched.
  EXPECT_EQ(ReglagesCodage().CleInternet, origine.CleInternet);
}

TEST(CrypterInternet, DeballerRefuseUnDigestFaux) {
  const String emballe = Emballer("abc", "K");
  // Three bytes are wrapped as 32 characters, then the text length in ten digits, then a body of
  // 32. Another key, or a header with its body cut off, gives an empty text.
  EXPECT_EQ(emballe.size(), 42u + 32u);
  EXPECT_EQ(emballe.substr(32, 10), "0000000003");
  EXPECT_EQ(Deballer(emballe, "K"), "abc");
  EXPECT_EQ(Deballer(emballe, "L"), "");
  EXPECT_EQ(Deballer(emballe.substr(0, 42), "K"), "");
}
