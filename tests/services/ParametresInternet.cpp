// The internet parameters: their completeness, their storage in the user
// hive (the password coded, never in clear), the older key read when the
// system's key is not whole, and the checks of their entry.
#include "services/ParametresInternet.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "kernel/parameters/Resultat.h"
#include "kernel/system/AccesRegistre.h"
#include "platform/registry/Magasin.h"
#include "support/DossierTemporaire.h"

namespace {

using registre::TRuche;

// Sets only what a complete record needs; the ports, the proxy and the authentication keep the
// defaults of the type. The literal "Lyc\xE9" "e" is split because a hex escape takes every hex
// digit that follows, and "e" is one.
TypeParametresInternet Complets() {
  TypeParametresInternet p;
  p.Renseigne = true;
  p.NomServeur = "smtp.x.test";
  p.NomExpediteur = "Lyc\xE9" "e";
  p.AdresseExpediteur = "a@x.test";
  return p;
}

// One departure from a complete record: `changer` is applied to a fresh Complets(), so the verdict
// can only come from that change.
struct CasCompletude {
  const char* nom;
  std::function<void(TypeParametresInternet&)> changer;
  bool incomplets;
};
// GoogleTest finds this overload by its argument's type and shows the case's name on a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const CasCompletude& c, std::ostream* os) { *os << c.nom; }

class Completude : public ::testing::TestWithParam<CasCompletude> {};

TEST_P(Completude, ChaqueChampRequis) {
  TypeParametresInternet p = Complets();
  GetParam().changer(p);
  EXPECT_EQ(ParametresInternetIncomplets(p), GetParam().incomplets);
}

// The names also become the test names, so they must be unique and hold only letters, digits or
// underscores. The reply address is optional; the account and the proxy name count only once their
// flag is set.
INSTANTIATE_TEST_SUITE_P(
    Cas, Completude,
    ::testing::Values(
        CasCompletude{"Complets", [](auto&) {}, false},
        CasCompletude{"NonRenseignes", [](auto& p) { p.Renseigne = false; }, true},
        CasCompletude{"SansServeur", [](auto& p) { p.NomServeur.clear(); }, true},
        CasCompletude{"PortNul", [](auto& p) { p.PortIpServeur = 0; }, true},
        CasCompletude{"SansNom", [](auto& p) { p.NomExpediteur.clear(); }, true},
        CasCompletude{"SansAdresse", [](auto& p) { p.AdresseExpediteur.clear(); }, true},
        CasCompletude{"ReponseFacultative", [](auto& p) { p.AdresseReponse.clear(); }, false},
        CasCompletude{"AuthentificationSansMotDePasse",
                      [](auto& p) {
                        p.AvecAuthentification = true;
                        p.Identifiant = "moi";
                      },
                      true},
        CasCompletude{"AuthentificationSansIdentifiant",
                      [](auto& p) {
                        p.AvecAuthentification = true;
                        p.MotDePasse = "s";
                      },
                      true},
        CasCompletude{"AuthentificationEntiere",
                      [](auto& p) {
                        p.AvecAuthentification = true;
                        p.Identifiant = "moi";
                        p.MotDePasse = "s";
                      },
                      false},
        CasCompletude{"ProxySansNom", [](auto& p) { p.UtiliserProxy = true; }, true},
        CasCompletude{"ProxyPortNul",
                      [](auto& p) {
                        p.UtiliserProxy = true;
                        p.NomProxy = "proxy";
                        // The name is given here, so the zero port alone makes the record
                        // incomplete. ProxyEntier sets no port and passes, which relies on the
                        // default proxy port not being zero.
                        p.PortIpProxy = 0;
                      },
                      true},
        CasCompletude{"ProxyEntier",
                      [](auto& p) {
                        p.UtiliserProxy = true;
                        p.NomProxy = "proxy";
                      },
                      false}),
    [](const auto& info) { return std::string(info.param.nom); });

class Stockage : public ::testing::Test {
 protected:
  // Reads the hive's file as raw bytes, past the registry functions, so that a test can look for
  // what really lies on the disk.
  std::string Ruche() {
    std::ifstream f(registre::FichierRuche(TRuche::Utilisateur), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Upper-case hex, two digits a byte, high half first: 0xE9 gives k[14] then k[9], so "E9". The
  // loop variable must be unsigned: with a signed char, an accented letter would be negative and
  // index outside the table.
  static std::string Hexa(const std::string& t) {
    static const char k[] = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : t) {
      h += k[c >> 4];
      h += k[c & 15];
    }
    return h;
  }
  // Fills the older key value by value. The ports are stored as texts and the flags as integers,
  // and the password's hex is taken as given, so a test can store a malformed one. The ASSERT
  // macros need a void function and leave only this helper, not the test that called it.
  void EcrireAncienne(const std::string& motDePasseHexa, const std::string& port = "587") {
    using namespace AccesRegistre;
    String e;
    const char* cle = kCleInternetAncienne;
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "SMTP", ValeurChaine("ancien.x.test"), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "PortSMTP", ValeurChaine(port), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "Name", ValeurChaine("Ancien"), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "Email", ValeurChaine("ancien@x.test"), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "UtiliserAuthentificationSMTP", ValeurEntier(1), e));
    // Despite its name, this value holds the account: the test that reads the older key back finds
    // "compte" in Identifiant.
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "StockageParametresInternet", ValeurChaine("compte"), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "MotDePasseSMTP", ValeurChaine(motDePasseHexa), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "UtiliserProxy", ValeurEntier(0), e));
    ASSERT_TRUE(Ecrire(TRuche::Utilisateur, cle, "PortProxy", ValeurChaine("3128"), e));
  }

  TRegistreTemporaire registre_;
};

// Every field that is checked after the reading differs from an empty record, so a field lost on
// the way would show. The password is 216 bytes long (200 + 16), still under the limit of 255.
TEST_F(Stockage, RelireRendLeMemeEnregistrementEtLeMotDePasseNEstJamaisEnClair) {
  TypeParametresInternet p = Complets();
  p.PortIpServeur = 587;
  p.AdresseReponse = "r@x.test";
  p.AvecAuthentification = true;
  p.Identifiant = "compte";
  // Longer than a user's password: a mail account's may be.
  p.MotDePasse = std::string(200, 'k') + "Secr\xE9tMotDePasse";
  p.UtiliserProxy = true;
  p.NomProxy = "proxy.x.test";
  p.PortIpProxy = 3128;
  ASSERT_EQ(EcrireParametresInternet(p), nullptr);
  TypeParametresInternet lu;
  LireParametresInternet(lu);
  EXPECT_TRUE(lu.Renseigne);
  EXPECT_EQ(lu.NomServeur, p.NomServeur);
  EXPECT_EQ(lu.PortIpServeur, 587);
  EXPECT_EQ(lu.NomExpediteur, p.NomExpediteur);
  EXPECT_EQ(lu.AdresseExpediteur, p.AdresseExpediteur);
  EXPECT_EQ(lu.AdresseReponse, p.AdresseReponse);
  EXPECT_TRUE(lu.AvecAuthentification);
  EXPECT_EQ(lu.Identifiant, "compte");
  EXPECT_EQ(lu.MotDePasse, p.MotDePasse);
  EXPECT_TRUE(lu.UtiliserProxy);
  EXPECT_EQ(lu.NomProxy, p.NomProxy);
  EXPECT_EQ(lu.PortIpProxy, 3128);
  // Read straight from the key, without LireParametresInternet, to check the stored type: a
  // password that is not binary makes the whole key ignored.
  const auto valeur = registre::LireValeur(TRuche::Utilisateur, kCleParametresSmtp, "MotDePasse");
  ASSERT_TRUE(valeur.has_value());
  EXPECT_EQ(valeur->Type, registre::TTypeValeur::Binaire);
  const std::string ruche = Ruche();
  // The searched text stops before the accented letter, so the result does not hang on how that
  // letter would be written. The second search looks for the same secret as hex digits.
  EXPECT_EQ(ruche.find("Secr"), std::string::npos);
  EXPECT_EQ(ruche.find(Hexa("Secr\xE9tMotDePasse")), std::string::npos) << "the hive writes its bytes in hex";
}

// 256 is one byte over the limit. The key itself must not exist afterwards: the length has to be
// checked before the first value is written, or a partial record would stay behind.
TEST_F(Stockage, UnMotDePasseAuDelaDe255EstRefuseEtRienNEstEcrit) {
  TypeParametresInternet p = Complets();
  p.MotDePasse = std::string(256, 'x');
  TErreur* e = EcrireParametresInternet(p);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(registre::OuvrirCle(TRuche::Utilisateur, kCleParametresSmtp));
}

TEST_F(Stockage, LaCleSansMotDePasseBinaireEstIgnoreeEtLAncienneLueAvecSonMotDePasseHexa) {
  ASSERT_EQ(EcrireParametresInternet(Complets()), nullptr);
  // The system's key stays with all its other values and lacks only the password. The older server
  // name expected below shows that the two keys are not mixed: the first is dropped as a whole.
  ASSERT_TRUE(registre::SupprimerValeur(TRuche::Utilisateur, kCleParametresSmtp, "MotDePasse"));
  // The older key holds the coded password as hex text, so the test codes it first and then
  // converts the bytes.
  EcrireAncienne(Hexa(TMotDePasse("ancien-mdp").Code()));
  TypeParametresInternet lu;
  LireParametresInternet(lu);
  EXPECT_TRUE(lu.Renseigne);
  EXPECT_EQ(lu.NomServeur, "ancien.x.test");
  EXPECT_EQ(lu.PortIpServeur, 587);
  EXPECT_EQ(lu.NomExpediteur, "Ancien");
  EXPECT_TRUE(lu.AvecAuthentification);
  EXPECT_EQ(lu.Identifiant, "compte");
  EXPECT_EQ(lu.MotDePasse, "ancien-mdp");
  EXPECT_EQ(lu.PortIpProxy, 3128);
}

// One defect in the older key, the rest being valid.
struct CasAncienne {
  const char* nom;
  const char* motDePasse;  // null: the coded "s" in upper-case hex
  const char* port;
};
void PrintTo(const CasAncienne& c, std::ostream* os) { *os << c.nom; }

// Stockage already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AncienneRefusee : public Stockage, public ::testing::WithParamInterface<CasAncienne> {};

TEST_P(AncienneRefusee, LaSourceEchoueEtLesValeursParDefautRestent) {
  // The port cases leave the password null and get a well-formed one here, so that the port alone
  // can make the reading fail.
  const std::string hexa = GetParam().motDePasse ? GetParam().motDePasse : Hexa(TMotDePasse("s").Code());
  EcrireAncienne(hexa, GetParam().port);
  TypeParametresInternet lu;
  // A value set beforehand shows that a failed reading resets the record to its defaults and does
  // not leave the caller's content in place.
  lu.NomServeur = "avant";
  LireParametresInternet(lu);
  EXPECT_FALSE(lu.Renseigne);
  EXPECT_TRUE(lu.NomServeur.empty());
  EXPECT_EQ(lu.PortIpServeur, 25);
  EXPECT_EQ(lu.PortIpProxy, 8080);
}

// "ABC" has an odd number of digits, "ab" is lower case, and 70000 does not fit a 16-bit port. One
// bad value is enough to refuse the whole key.
INSTANTIATE_TEST_SUITE_P(Cas, AncienneRefusee,
                         ::testing::Values(CasAncienne{"HexaImpair", "ABC", "25"},
                                           CasAncienne{"HexaMinuscule", "ab", "25"},
                                           CasAncienne{"PortNonNumerique", nullptr, "vingt"},
                                           CasAncienne{"PortAuDelaDe65535", nullptr, "70000"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Starts from a complete record, so the reading must overwrite it even when there is no key to
// read.
TEST_F(Stockage, AucuneCleDonneLesValeursParDefautNonRenseignees) {
  TypeParametresInternet lu = Complets();
  LireParametresInternet(lu);
  EXPECT_FALSE(lu.Renseigne);
  EXPECT_TRUE(ParametresInternetIncomplets(lu));
  EXPECT_EQ(lu.PortIpServeur, 25);
  EXPECT_EQ(lu.PortIpProxy, 8080);
}

TEST_F(Stockage, IncompletsLaDemandeEstFaiteEtCeQuiEstValideEstStocke) {
  int demandes = 0;
  // Stands in for the entry dialog: it fills the record it receives, and true means that the user
  // validated.
  HookDemanderParametresInternet = [&](TypeParametresInternet& p) {
    ++demandes;
    p = Complets();
    return true;
  };
  TypeParametresInternet p;
  DemanderParametresInternet(p);
  EXPECT_EQ(demandes, 1);
  EXPECT_FALSE(ParametresInternetIncomplets(p));
  // Stored: complete now, nothing is asked again.
  DemanderParametresInternet(p);
  EXPECT_EQ(demandes, 1);
  HookDemanderParametresInternet = [&](TypeParametresInternet&) { return false; };
  // An empty record is stored while `p` is still complete in memory. The call must therefore read
  // the stored values again and not trust what it is given, or `p` would stay complete.
  ASSERT_EQ(EcrireParametresInternet(TypeParametresInternet{}), nullptr);
  DemanderParametresInternet(p);
  EXPECT_TRUE(ParametresInternetIncomplets(p)) << "a cancel leaves them incomplete";
  // The hook does not belong to the fixture and would stay set for the tests that follow.
  HookDemanderParametresInternet = nullptr;
}

// A change to a valid entry, then the field and the message expected; C::Aucun with an empty
// message means that the entry is accepted.
struct CasValidation {
  const char* nom;
  std::function<void(TSaisieParametresInternet&)> changer;
  TChampParametresInternet champ;
  const char* message;
};
void PrintTo(const CasValidation& c, std::ostream* os) { *os << c.nom; }

// An entry that passes with the proxy and the authentication left at their defaults. The ports are
// texts here, as typed, and become numbers only in LireSaisie.
TSaisieParametresInternet SaisieEntiere() {
  TSaisieParametresInternet s;
  s.Nom = "N";
  s.Email = "a@x.test";
  s.Smtp = "smtp.x.test";
  s.PortSmtp = "25";
  s.PortProxy = "8080";
  return s;
}

class Validation : public ::testing::TestWithParam<CasValidation> {};

// Only one field is reported at a time, so the cases with several faults fix the order of the
// checks.
TEST_P(Validation, LePremierChampVideDansLOrdre) {
  TSaisieParametresInternet s = SaisieEntiere();
  GetParam().changer(s);
  const TVerdictSaisieInternet v = ValiderSaisie(s);
  EXPECT_EQ(v.Champ, GetParam().champ);
  EXPECT_EQ(v.Message, String(GetParam().message));
}

using C = TChampParametresInternet;
// The order these cases prove: the server comes before the sender's name, the name before the
// address, and the proxy before the account. The message texts are compared byte for byte, with
// their accents in a single-byte encoding.
INSTANTIATE_TEST_SUITE_P(
    Cas, Validation,
    ::testing::Values(
        CasValidation{"Entiere", [](auto&) {}, C::Aucun, ""},
        CasValidation{"ToutVideLeServeurDAbord", [](auto& s) { s = TSaisieParametresInternet{}; }, C::Smtp,
                      "Vous devez sp\xE9" "cifier le nom ou l'adresse IP du serveur de messagerie."},
        CasValidation{"NomEtAdresseVidesLeNomDAbord",
                      [](auto& s) {
                        s.Nom.clear();
                        s.Email.clear();
                      },
                      C::Nom, "Vous devez sp\xE9" "cifier le nom de l'exp\xE9" "diteur."},
        CasValidation{"AdresseVide", [](auto& s) { s.Email.clear(); }, C::Email,
                      "Vous devez sp\xE9" "cifier l'adresse \xE9" "lectronique de l'exp\xE9" "diteur."},
        CasValidation{"ProxyCocheSansAdresseAvantLeCompte",
                      [](auto& s) {
                        // Both boxes are ticked and neither has its text, so two checks would
                        // fail; the proxy's must answer first.
                        s.Proxy = true;
                        s.Authentification = true;
                      },
                      C::AdresseProxy, "Vous devez sp\xE9" "cifier le nom ou l'adresse IP du serveur proxy."},
        CasValidation{"ProxyNonCocheSansAdresse", [](auto& s) { s.Proxy = false; }, C::Aucun, ""},
        CasValidation{"AuthentificationSansCompte", [](auto& s) { s.Authentification = true; }, C::NomCompte,
                      "Vous devez sp\xE9" "cifier un identifiant pour la connexion au serveur de messagerie."}),
    [](const auto& info) { return std::string(info.param.nom); });

// ValiderSaisie changes the entry it checks: an empty or blank port becomes its default text, and
// that is no error. LireSaisie then converts the entry and returns null on success.
TEST(SaisieParametres, PortsVidesRemisAuxValeursParDefautEtPortsHorsBornesRefuses) {
  TSaisieParametresInternet s = SaisieEntiere();
  s.PortSmtp = "";
  s.PortProxy = " ";
  ASSERT_EQ(ValiderSaisie(s).Champ, TChampParametresInternet::Aucun);
  EXPECT_EQ(s.PortSmtp, "25");
  EXPECT_EQ(s.PortProxy, "8080");
  TypeParametresInternet p;
  s.PortSmtp = "587";
  // 255 characters is the longest password accepted; the end of the test tries 256.
  s.MotDePasse = std::string(255, 'm');
  s.Renseigne = true;
  ASSERT_EQ(LireSaisie(s, p), nullptr);
  EXPECT_EQ(p.PortIpServeur, 587);
  EXPECT_EQ(p.MotDePasse.size(), 255u);
  // 65536 is the first number past the range, and "25a" must not be read as 25. For that one the
  // returned error is the real check, since the port kept in `q` is 25 as well.
  for (const char* port : {"70000", "65536", "-1", "abc", "25a"}) {
    TypeParametresInternet q = Complets();
    s.PortSmtp = port;
    EXPECT_NE(LireSaisie(s, q), nullptr) << port;
    EXPECT_EQ(q.PortIpServeur, 25) << "nothing read: " << port;
  }
  // The port is put back to a value within the range, so that the refusal can only come from the
  // password.
  s.PortSmtp = "65535";
  s.MotDePasse = std::string(256, 'm');
  EXPECT_NE(LireSaisie(s, p), nullptr) << "a password the hive could not take";
}

}  // namespace
