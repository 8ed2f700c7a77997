/*
 * Drives a black-list that keeps points per network address and per identification, and checks
 * what it reports about both. Most scenarios follow one path: categories are declared with their
 * points, reports are fed in through Signaler, a manual clock is moved by hand, and then the
 * entries, the verdicts or the text tables are read back. The clock is passed to the list by
 * address, so durations of minutes are tested without waiting. Ranges of addresses and application
 * filters are tested on lists of their own, as time plays no part there. Value tables feed the
 * parameterized tests, one named case per row.
 */
#include "network/transport/BlackListe.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/Horloge.h"
#include "platform/rtl/Exceptions.h"

namespace {

using TBlackListe = TClassBlackListageClientServeur;

// A black-list on a clock of its own, with the server session's categories
// and thresholds of 300 points.
class BlackListe : public ::testing::Test {
 protected:
  // The last two arguments of DeclarerCategorie are the points a failure adds and the points a
  // success takes off, so Authentification costs 330 and gives back 25. The start time of 10:00:00
  // is what the list and HTML tests expect to read in their texts. PointsLiberation stays under
  // both thresholds, so a released entry has room for 99 points before it is black-listed again.
  BlackListe() : horloge(EncoderDateHeure(2026, 12, 16, 10, 0, 0)), liste(&horloge) {
    liste.DeclarerCategorie(CategorieConnexion(), 25, 0);
    liste.DeclarerCategorie(CategorieIdentification(), 100, 0);
    liste.DeclarerCategorie(CategorieAuthentification(), 330, 25);
    liste.DeclarerCategorie(CategorieEchangeDonnees(), 500, 0);
    liste.SeuilAdresse = 300;
    liste.SeuilIdentification = 300;
    liste.PointsLiberation = 200;
  }
  // Gives -1 when the address has no entry, which lets a test tell "not recorded" from "recorded
  // with 0 points".
  std::int32_t Points(const char* adresse) {
    const auto* a = liste.AdresseSurveillee(adresse);
    return a ? a->Points : -1;
  }

  // Must stay declared before liste: members are built in order of declaration and destroyed in
  // reverse, so the clock whose address liste receives exists for the whole life of the list.
  THorlogeManuelle horloge;
  TBlackListe liste;
};

// Points per category and the threshold.

struct CasSignalements {
  // Becomes the last part of the test's name, so it has to be unique in its table and made of
  // letters and digits only, as GoogleTest requires.
  const char* nom;
  std::vector<std::pair<const char*, bool>> signalements;  // category, failure
  // The expected total after the last report, or -1 when no entry may have been created.
  std::int32_t points;
  bool blackListee;
};

// BlackListe brings the prepared list and clock, WithParamInterface adds GetParam; the fixture is
// already a testing::Test, so TestWithParam, which derives from it too, is not used here.
class PointsParCategorie : public BlackListe, public ::testing::WithParamInterface<CasSignalements> {};

TEST_P(PointsParCategorie, CompteLesPointsEtBlackListeAuSeuil) {
  // Only EchangeDonnees is translated to its function's value; the other names in the table go to
  // Signaler as they are and must equal the declared category texts. A mistyped name would count
  // as an unknown category and leave Points at -1.
  for (const auto& [categorie, echec] : GetParam().signalements)
    liste.Signaler(String(categorie == std::string("EchangeDonnees") ? CategorieEchangeDonnees() : String(categorie)),
                   "10.1.2.3", echec);
  EXPECT_EQ(Points("10.1.2.3"), GetParam().points);
  EXPECT_EQ(liste.EstBlackListee("10.1.2.3"), GetParam().blackListee);
  EXPECT_EQ(liste.AdresseAutorisee("10.1.2.3"), !GetParam().blackListee);
}

// The threshold is inclusive: 100 + 100 = 200 passes, a third failure gives exactly 300 and
// black-lists. A success subtracts, 200 - 25 = 175, and stops at 0. An unknown category creates no
// entry at all. Once black-listed at 500, neither a success nor another failure changes the total,
// so the last row still expects 500 and not 975 or 1000.
INSTANTIATE_TEST_SUITE_P(
    Cas, PointsParCategorie,
    ::testing::Values(
        CasSignalements{"UneConnexion", {{"Connexion", true}}, 25, false},
        CasSignalements{"UneAuthentificationRateeAtteintLeSeuil", {{"Authentification", true}}, 330, true},
        CasSignalements{"UneTrameFausseAtteintLeSeuil", {{"EchangeDonnees", true}}, 500, true},
        CasSignalements{"DeuxIdentificationsRateesSousLeSeuil",
                        {{"Identification", true}, {"Identification", true}},
                        200,
                        false},
        CasSignalements{"TroisIdentificationsRateesAuSeuilExact",
                        {{"Identification", true}, {"Identification", true}, {"Identification", true}},
                        300,
                        true},
        CasSignalements{"UnSuccesRetireSesPoints",
                        {{"Identification", true}, {"Identification", true}, {"Authentification", false}},
                        175,
                        false},
        CasSignalements{"UnSuccesNeDescendPasSousZero", {{"Authentification", false}}, 0, false},
        CasSignalements{"UneCategorieInconnueEstIgnoree", {{"Inconnue", true}}, -1, false},
        CasSignalements{"UneAdresseBlackListeeNeCompteplus",
                        {{"EchangeDonnees", true}, {"Authentification", false}, {"EchangeDonnees", true}},
                        500,
                        true}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without a security level the thresholds are 0: every report reaches them,
// so counting against them would refuse every peer from its first connection.
TEST(BlackListeSansNiveau, UnSeuilNulNeBlackListePersonne) {
  THorlogeManuelle horloge;
  TBlackListe liste(&horloge);
  liste.DeclarerCategorie(CategorieConnexion(), 25, 0);
  // The fourth argument is the identification and opens a second entry beside the address; the
  // last check dereferences that entry without testing it for null.
  liste.Signaler(CategorieConnexion(), "127.0.0.1", true, "poste");
  EXPECT_FALSE(liste.EstBlackListee("127.0.0.1"));
  EXPECT_TRUE(liste.AdresseAutorisee("127.0.0.1"));
  EXPECT_FALSE(liste.IdentificationSurveillee("poste")->BlackListee);
}

TEST_F(BlackListe, LIdentificationCompteAPartEtSuitSesAdresses) {
  liste.Signaler(CategorieIdentification(), "10.0.0.1", true, "poste");
  liste.Signaler(CategorieIdentification(), "10.0.0.2", true, "poste");
  liste.Signaler(CategorieIdentification(), "10.0.0.2", true, "poste");
  const auto* i = liste.IdentificationSurveillee("poste");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->Points, 300);
  EXPECT_TRUE(i->BlackListee);
  EXPECT_EQ(i->NombreChangementsAdresse, 1);
  EXPECT_EQ(NombreEnAdresseIp(i->DerniereAdresse), "10.0.0.2");
  EXPECT_EQ(Points("10.0.0.1"), 100);
  EXPECT_EQ(Points("10.0.0.2"), 200);
}

// The peer chooses this text, so its stored length is bounded: 5000 characters come back as 16.
// The size is asserted first because the next line reads element 0.
TEST_F(BlackListe, UneIdentificationTropLongueEstCoupee) {
  liste.Signaler(CategorieIdentification(), "10.0.0.1", true, String(5000, 'x'));
  ASSERT_EQ(liste.IdentificationsSurveillees().size(), 1u);
  EXPECT_EQ(liste.IdentificationsSurveillees()[0].Identification, String(16, 'x'));
}

// Release and expiry, on the monotonic clock.

TEST_F(BlackListe, LaLiberationVientApresLaDureeEtRendLesPointsDeLiberation) {
  // Durations are in milliseconds, the same unit as Avancer.
  liste.DureeBlackListage = 59000;
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  // One millisecond before the end the address is still refused; at exactly 59000 it is free, so
  // the limit itself belongs to the release.
  horloge.Avancer(58999);
  EXPECT_TRUE(liste.EstBlackListee("10.0.0.1"));
  horloge.Avancer(1);
  EXPECT_FALSE(liste.EstBlackListee("10.0.0.1"));
  // Release sets the total to PointsLiberation: 500 becomes 200, not 0. The count of
  // black-listings survives it.
  EXPECT_EQ(Points("10.0.0.1"), 200);
  EXPECT_EQ(liste.AdresseSurveillee("10.0.0.1")->NombreBlackListages, 1);
  // A few more failures black-list it again.
  liste.Signaler(CategorieIdentification(), "10.0.0.1", true);
  // 200 kept from the release + 100 for one failed identification = 300, the threshold, so a
  // released address has far less credit than a new one.
  EXPECT_TRUE(liste.EstBlackListee("10.0.0.1"));
  EXPECT_EQ(liste.AdresseSurveillee("10.0.0.1")->NombreBlackListages, 2);
}

// Times of day go back at midnight: a black-listing begun at 23:59:30 must
// still end 59 seconds later, and not last until the next night.
TEST_F(BlackListe, UneBlackListeQuiPasseMinuitFinitApresSaDuree) {
  horloge.FixerDateHeure(EncoderDateHeure(2026, 12, 16, 23, 59, 30));
  liste.DureeBlackListage = 59000;
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  // Brings the clock to exactly 00:00:00 with 30 of the 59 seconds gone; the next step of 29
  // seconds completes them on the new day.
  horloge.Avancer(30000);
  EXPECT_TRUE(liste.EstBlackListee("10.0.0.1"));
  horloge.Avancer(29000);
  EXPECT_FALSE(liste.EstBlackListee("10.0.0.1"));
}

// Nor does a change of the system time move it.
TEST_F(BlackListe, UneHeureSystemeReculeeNeProlongePasLaBlackListe) {
  liste.DureeBlackListage = 59000;
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  // Setting the date moves the displayed time only. Measured by dates, the elapsed time at the
  // last check would be 59 seconds minus one hour, a negative value, and the address would stay
  // refused.
  horloge.FixerDateHeure(EncoderDateHeure(2026, 12, 16, 9, 0, 0));
  horloge.Avancer(59000);
  EXPECT_FALSE(liste.EstBlackListee("10.0.0.1"));
}

// At 600000 ms the first address has been idle for exactly the expiry and the second for 599000.
// One millisecond more puts only the first beyond the limit, since the comparison is strict.
TEST_F(BlackListe, LaPlusAncienneAdresseInactiveEstOublieeAuControleSuivant) {
  liste.DureeExpiration = 600000;
  liste.Signaler(CategorieConnexion(), "10.0.0.1", true);
  horloge.Avancer(1000);
  liste.Signaler(CategorieConnexion(), "10.0.0.2", true);
  horloge.Avancer(599000);
  // Asked for its side effect: a query about any address runs the expiry check on the whole table.
  // The address asked about has no entry and gets none, or the sizes below would be one higher.
  liste.EstBlackListee("10.9.9.9");
  EXPECT_EQ(liste.AdressesSurveillees().size(), 2u) << "inactive for exactly the expiry: kept";
  horloge.Avancer(1);
  liste.EstBlackListee("10.9.9.9");
  ASSERT_EQ(liste.AdressesSurveillees().size(), 1u);
  EXPECT_EQ(NombreEnAdresseIp(liste.AdressesSurveillees()[0].Adresse), "10.0.0.2");
}

TEST_F(BlackListe, AuDelaDuMaximumLaPlusAncienneEntreeEstSupprimee) {
  for (int i = 0; i < 501; ++i) {
    liste.Signaler(CategorieConnexion(), "10.0." + IntToStr(i / 256) + "." + IntToStr(i % 256), true,
                   "poste" + IntToStr(i));
    // Gives each entry its own age. All have had the same single report, so age has to settle
    // which one goes.
    horloge.Avancer(10);
  }
  EXPECT_EQ(liste.AdressesSurveillees().size(), 500u);
  EXPECT_EQ(liste.IdentificationsSurveillees().size(), 500u);
  EXPECT_EQ(liste.AdresseSurveillee("10.0.0.0"), nullptr);
  EXPECT_EQ(liste.IdentificationSurveillee("poste0"), nullptr);
  EXPECT_NE(liste.AdresseSurveillee("10.0.0.1"), nullptr);
  EXPECT_NE(liste.AdresseSurveillee("10.0.1.244"), nullptr);
}

// A full table drops the entry with the fewest points, never a black-listed
// one: a peer with many addresses cannot push a black-listed address out.
// When every other entry is black-listed, the newcomer is the one not kept.
TEST_F(BlackListe, UneTablePleineEvinceLeMoinsChargeJamaisUnBlackListe) {
  liste.MaximumEntrees = 3;
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);  // black-listed, the oldest
  horloge.Avancer(10);
  liste.Signaler(CategorieConnexion(), "10.0.0.2", true);
  liste.Signaler(CategorieConnexion(), "10.0.0.2", true);
  horloge.Avancer(10);
  liste.Signaler(CategorieConnexion(), "10.0.0.3", true);
  horloge.Avancer(10);
  liste.Signaler(CategorieConnexion(), "10.0.0.4", true);
  EXPECT_NE(liste.AdresseSurveillee("10.0.0.1"), nullptr);
  EXPECT_NE(liste.AdresseSurveillee("10.0.0.2"), nullptr);
  EXPECT_EQ(liste.AdresseSurveillee("10.0.0.3"), nullptr) << "25 points, fewer than 10.0.0.2's 50";
  EXPECT_NE(liste.AdresseSurveillee("10.0.0.4"), nullptr);
  EXPECT_TRUE(liste.EstBlackListee("10.0.0.1"));

  // Now all three entries are black-listed, so none of the twenty newcomers below can take a
  // place.
  for (const char* a : {"10.0.0.2", "10.0.0.4"}) liste.Signaler(CategorieEchangeDonnees(), a, true);
  for (int i = 0; i < 20; ++i) liste.Signaler(CategorieConnexion(), "10.1.0." + IntToStr(i), true);
  EXPECT_EQ(liste.AdressesSurveillees().size(), 3u);
  for (const char* a : {"10.0.0.1", "10.0.0.2", "10.0.0.4"}) EXPECT_TRUE(liste.EstBlackListee(a)) << a;
}

// Points fade with time, a whole point at a time, the rest of the time
// carried over: what an honest peer gathers over a day does not add up to
// the threshold.
struct CasDecroissance {
  const char* nom;
  // Points given back per minute; 0 turns fading off.
  std::int32_t parMinute;
  std::int32_t points;  // after 11 connections, ten minutes, one more
  bool blackListee;
};

class Decroissance : public BlackListe, public ::testing::WithParamInterface<CasDecroissance> {};

TEST_P(Decroissance, LesPointsSEffacentAvecLeTemps) {
  // Eleven connections make 11 x 25 = 275, just under the threshold, so the twelfth one decides
  // the case.
  liste.PointsRendusParMinute = GetParam().parMinute;
  for (int i = 0; i < 11; ++i) liste.Signaler(CategorieConnexion(), "10.0.0.1", true);
  // Ten minutes in steps shorter than the time of a point, each with a report
  // that adds nothing: the part of a point not yet given back carries over.
  for (int i = 0; i < 150; ++i) {
    // 150 steps of 4000 ms make the ten minutes. At 10 points a minute a point takes 6000 ms, so
    // each step earns two thirds of a point; if the remainder were dropped at each report, nothing
    // would ever be given back.
    horloge.Avancer(4000);
    liste.Signaler(CategorieConnexion(), "10.0.0.1", false);
  }
  liste.Signaler(CategorieConnexion(), "10.0.0.1", true);
  EXPECT_EQ(Points("10.0.0.1"), GetParam().points);
  EXPECT_EQ(liste.EstBlackListee("10.0.0.1"), GetParam().blackListee);
}

// Without fading, 275 + 25 = 300 black-lists. At 10 a minute, 275 - 100 + 25 = 200. At 100 a
// minute, up to 1000 points could be given back, but the total stops at 0 and the last connection
// leaves 25.
INSTANTIATE_TEST_SUITE_P(BlackListe, Decroissance,
                         ::testing::Values(CasDecroissance{"SansDecroissance", 0, 300, true},
                                           CasDecroissance{"DixParMinute", 10, 200, false},
                                           CasDecroissance{"ToutEfface", 100, 25, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// What a connection cost is given back once it logged in; a black-listed
// address gets nothing back.
TEST_F(BlackListe, RendreReprendLesPointsDUnEchecSaufAUneAdresseBlackListee) {
  // Fading is off so that changes in the totals come from Signaler and Rendre alone.
  liste.PointsRendusParMinute = 0;
  liste.Signaler(CategorieConnexion(), "10.0.0.1", true);
  liste.Signaler(CategorieConnexion(), "10.0.0.1", true);
  liste.Rendre(CategorieConnexion(), "10.0.0.1");
  EXPECT_EQ(Points("10.0.0.1"), 25);
  // The first of these two calls brings 25 down to 0; the second finds nothing left and must not
  // make the total negative, which would be credit for later failures.
  liste.Rendre(CategorieConnexion(), "10.0.0.1");
  liste.Rendre(CategorieConnexion(), "10.0.0.1");
  EXPECT_EQ(Points("10.0.0.1"), 0);
  // 500 is also the amount Rendre would give back for this category, so without the exception one
  // call would clear the address completely.
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.2", true);
  liste.Rendre(CategorieEchangeDonnees(), "10.0.0.2");
  EXPECT_TRUE(liste.EstBlackListee("10.0.0.2"));
  EXPECT_EQ(Points("10.0.0.2"), 500);
}

// The address is black-listed before the switch is turned on, so the test covers existing entries
// as well as new reports. The verdict is false at once, and after the next report the entry still
// exists, with 0 points and its flag cleared.
TEST_F(BlackListe, BlackListageInactifNeCompteRienEtNeRefusePersonne) {
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  liste.BlackListageInactif = true;
  EXPECT_FALSE(liste.EstBlackListee("10.0.0.1"));
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  EXPECT_EQ(Points("10.0.0.1"), 0);
  EXPECT_FALSE(liste.AdresseSurveillee("10.0.0.1")->BlackListee);
}

// Privileged ranges.

class PlagePrivilegiee : public BlackListe, public ::testing::WithParamInterface<const char*> {};

// The category comes straight from the parameter. Three failed authentications would make 990
// points elsewhere; here both entries are created but stay at 0, which is why the expected value
// is 0 and not -1. The identification is spared too, as the report comes from a privileged
// address.
TEST_P(PlagePrivilegiee, NAccumuleJamaisDePoints) {
  liste.AjouterPlage("127.0.0.1", "127.0.0.9", GA_Privilegiee);
  for (int i = 0; i < 3; ++i) liste.Signaler(GetParam(), "127.0.0.5", true, "poste");
  EXPECT_EQ(Points("127.0.0.5"), 0);
  EXPECT_EQ(liste.IdentificationSurveillee("poste")->Points, 0);
  EXPECT_FALSE(liste.EstBlackListee("127.0.0.5"));
  EXPECT_TRUE(liste.AdresseAutorisee("127.0.0.5"));
}

INSTANTIATE_TEST_SUITE_P(Categories, PlagePrivilegiee,
                         ::testing::Values("Connexion", "Identification", "Authentification"));

// The order matters: the address has to be black-listed before its range becomes privileged, since
// afterwards its reports would add nothing.
TEST_F(BlackListe, UnSignalementDUneAdressePrivilegieeEffaceSaBlackListe) {
  liste.Signaler(CategorieEchangeDonnees(), "127.0.0.5", true);
  ASSERT_TRUE(liste.EstBlackListee("127.0.0.5"));
  liste.AjouterPlage("127.0.0.1", "127.0.0.9", GA_Privilegiee);
  // A success in this category is worth 0 points, so the fall from 500 to 0 comes from the
  // privileged range and not from the subtraction.
  liste.Signaler(CategorieConnexion(), "127.0.0.5", false);
  EXPECT_FALSE(liste.EstBlackListee("127.0.0.5"));
  EXPECT_EQ(Points("127.0.0.5"), 0);
}

// Ranges, compared as 32-bit numbers. The rows named "Octet..." are those a
// per-octet pre-filter gets wrong: it asks each octet to lie between the
// bounds' octets at its position, so an address of a range whose bounds
// differ in more than one octet fails it (10.0.251.1 in 10.0.250.0 to
// 10.1.5.255: its third octet 251 is outside 5..250) and a forbidden address
// goes through.

struct CasPlage {
  const char* nom;
  const char* bas;
  const char* haut;
  const char* adresse;
  bool dedans;
};

class Plage : public ::testing::TestWithParam<CasPlage> {};

// Checks the same answer by two routes: CorrespondGenre takes the address as a number,
// AdresseAutorisee takes the text and must refuse what lies in the forbidden range.
TEST_P(Plage, UneAdresseEstDansLaPlageEntreSesBornes) {
  TBlackListe liste;
  liste.AjouterPlage(GetParam().bas, GetParam().haut, GA_Interdite);
  std::uint32_t adresse = 0;
  // Stops the case if the text cannot be read; otherwise the comparison would go on with a number
  // that is not the address.
  ASSERT_TRUE(AdresseIpEnNombre(GetParam().adresse, adresse));
  EXPECT_EQ(liste.CorrespondGenre(adresse, GA_Interdite), GetParam().dedans);
  EXPECT_EQ(liste.AdresseAutorisee(GetParam().adresse), !GetParam().dedans);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Plage,
    ::testing::Values(CasPlage{"Dedans", "192.168.1.10", "192.168.1.20", "192.168.1.15", true},
                      CasPlage{"JusteApres", "192.168.1.10", "192.168.1.20", "192.168.1.21", false},
                      CasPlage{"BorneBasse", "192.168.1.10", "192.168.1.20", "192.168.1.10", true},
                      CasPlage{"BorneHaute", "192.168.1.10", "192.168.1.20", "192.168.1.20", true},
                      CasPlage{"JusteAvant", "192.168.1.10", "192.168.1.20", "192.168.1.9", false},
                      CasPlage{"BornesInversees", "192.168.1.20", "192.168.1.10", "192.168.1.12", true},
                      CasPlage{"OctetHorsDesOctetsDesBornes", "10.0.250.0", "10.1.5.255", "10.0.251.1", true},
                      CasPlage{"OctetSousLesOctetsDesBornes", "10.0.250.0", "10.1.5.255", "10.1.0.7", true},
                      CasPlage{"ApresUnePlageSurDeuxOctets", "10.0.250.0", "10.1.5.255", "10.1.6.0", false},
                      CasPlage{"AvantUnePlageSurDeuxOctets", "10.0.250.0", "10.1.5.255", "10.0.249.255", false},
                      CasPlage{"ToutesLesAdresses", "0.0.0.0", "255.255.255.255", "255.255.255.255", true}),
    [](const auto& info) { return std::string(info.param.nom); });

// One bound lacks an octet, the other has one above 255. The exception has to come before the list
// is touched, so a caught error leaves no half-built range behind.
TEST(BlackListeRegles, UnePlageMalFormeeNAjouteRien) {
  TBlackListe liste;
  EXPECT_THROW(liste.AjouterPlage("10.0.0.1", "10.0.0", GA_Interdite), EConvertError);
  EXPECT_THROW(liste.AjouterPlage("10.0.0.1", "10.0.0.300", GA_Interdite), EConvertError);
  EXPECT_TRUE(liste.Plages().empty());
}

struct CasAutorisation {
  const char* nom;
  // True accepts an address unless something speaks against it; false accepts only addresses in a
  // privileged or controlled range.
  bool parInterdiction;
  const char* adresse;
  bool blackListee;
  bool autorisee;
};

class Autorisation : public BlackListe, public ::testing::WithParamInterface<CasAutorisation> {};

TEST_P(Autorisation, SuitLeModeDeGestion) {
  // Black-listed first, since a report from a privileged address is not counted.
  if (GetParam().blackListee) liste.Signaler(CategorieEchangeDonnees(), GetParam().adresse, true);
  liste.AjouterPlage("10.0.0.0", "10.0.0.255", GA_Privilegiee);
  liste.AjouterPlage("10.0.1.0", "10.0.1.255", GA_Controlee);
  liste.AjouterPlage("10.0.2.0", "10.0.2.255", GA_Interdite);
  liste.GererParInterdiction = GetParam().parInterdiction;
  EXPECT_EQ(liste.AdresseAutorisee(GetParam().adresse), GetParam().autorisee);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Autorisation,
    ::testing::Values(CasAutorisation{"InterdictionPrivilegiee", true, "10.0.0.5", false, true},
                      CasAutorisation{"InterdictionPrivilegieeBlackListee", true, "10.0.0.5", true, true},
                      CasAutorisation{"InterdictionInterdite", true, "10.0.2.5", false, false},
                      CasAutorisation{"InterdictionAutre", true, "10.0.9.5", false, true},
                      CasAutorisation{"InterdictionAutreBlackListee", true, "10.0.9.5", true, false},
                      CasAutorisation{"AutorisationPrivilegiee", false, "10.0.0.5", false, true},
                      CasAutorisation{"AutorisationControlee", false, "10.0.1.5", false, true},
                      CasAutorisation{"AutorisationControleeBlackListee", false, "10.0.1.5", true, false},
                      CasAutorisation{"AutorisationAutre", false, "10.0.9.5", false, false},
                      CasAutorisation{"AutorisationInterdite", false, "10.0.2.5", false, false},
                      CasAutorisation{"AdresseNonValide", true, "10.0.9", false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// Application filters.

struct CasFiltre {
  const char* nom;
  bool filtrage;
  TypeGenreProcess genre;
  const char* adresse;
  bool autorisee;
};

class FiltreApplications : public ::testing::TestWithParam<CasFiltre> {};

// The ranges cover only relays and servers, so the other kinds of process are judged with no range
// of their own.
TEST_P(FiltreApplications, AutoriseSelonLeGenreDeLAdresse) {
  TBlackListe liste;
  liste.FiltrageDesApplications = GetParam().filtrage;
  liste.AjouterPlage("10.0.7.0", "10.0.7.255", GA_Relais);
  liste.AjouterPlage("10.0.5.0", "10.0.5.255", GA_Serveur);
  liste.AjouterLien(GA_Serveur, GA_Client);
  EXPECT_EQ(liste.AutoriserGenreProcess(GetParam().adresse, GetParam().genre), GetParam().autorisee);
}

// With filtering on, a relay must come from a relay range, and HTTP servers and web services are
// refused while no range exists for them. A server is accepted from outside the server range, and
// a client is refused from inside it. The last row has filtering off and is still refused: an
// unknown kind does not benefit from the open setting.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltreApplications,
    ::testing::Values(CasFiltre{"SansFiltreToutPasse", false, GP_ServeurHttp, "10.0.9.1", true},
                      CasFiltre{"ServeurToujoursAccepte", true, GP_Serveur, "10.0.9.1", true},
                      CasFiltre{"HttpSansPlageRefuse", true, GP_ServeurHttp, "10.0.7.1", false},
                      CasFiltre{"RelaisDansSaPlage", true, GP_Relais, "10.0.7.1", true},
                      CasFiltre{"RelaisHorsDeSaPlage", true, GP_Relais, "10.0.9.1", false},
                      CasFiltre{"ServiceWebSansPlage", true, GP_ServiceWeb, "10.0.7.1", false},
                      CasFiltre{"ClientDepuisAdresseServeurRefuse", true, GP_Client, "10.0.5.1", false},
                      CasFiltre{"ClientAilleursAccepte", true, GP_Client, "10.0.9.1", true},
                      CasFiltre{"ControleurRefuse", true, GP_Controleur, "10.0.9.1", false},
                      CasFiltre{"InconnuRefuse", false, GP_Inconnu, "10.0.9.1", false}),
    [](const auto& info) { return std::string(info.param.nom); });

// Dotted texts.

struct CasTexteAdresse {
  const char* texte;
  bool valide;
};

class TexteAdresse : public ::testing::TestWithParam<CasTexteAdresse> {};

TEST_P(TexteAdresse, NAccepteQueQuatreNombresSousDeuxCentCinquanteSix) {
  EXPECT_EQ(EstAdresseIpValide(GetParam().texte), GetParam().valide);
}

// Covers empty parts at the start, middle and end, a sign, a leading space, and a number too large
// even for 64 bits, which must be rejected and not wrap round to a small value. The cases are
// named by index because the dots of an address are not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Cas, TexteAdresse,
                         ::testing::Values(CasTexteAdresse{"192.168.1.10", true}, CasTexteAdresse{"0.0.0.0", true},
                                           CasTexteAdresse{"255.255.255.255", true},
                                           CasTexteAdresse{"256.1.1.1", false}, CasTexteAdresse{"1.2.3", false},
                                           CasTexteAdresse{"1.2.3.4.5", false}, CasTexteAdresse{"1..3.4", false},
                                           CasTexteAdresse{"1.2.3.", false}, CasTexteAdresse{".1.2.3", false},
                                           CasTexteAdresse{"1.2.3.-4", false}, CasTexteAdresse{" 1.2.3.4", false},
                                           CasTexteAdresse{"", false},
                                           CasTexteAdresse{"99999999999999999999.1.1.1", false}),
                         [](const auto& info) { return "Cas" + std::to_string(info.index); });

TEST(DecouperAdresseIp, UnTexteQuiNEstPasQuatreEntiersLeve) {
  // The caller supplies room for four numbers. After a throw the tests read nothing from it, as
  // its content is then not relied on.
  std::int32_t octets[4];
  DecouperAdresseIp("10.20.30.40", octets);
  EXPECT_EQ(octets[0], 10);
  EXPECT_EQ(octets[3], 40);
  EXPECT_THROW(DecouperAdresseIp("10.20.x.40", octets), EConvertError);
  EXPECT_THROW(DecouperAdresseIp("10.20.30", octets), EConvertError);
  // Four parts, but the last exceeds 2147483647, the largest 32-bit signed value: overflow raises
  // the same error as a letter or a missing part.
  EXPECT_THROW(DecouperAdresseIp("10.20.30.99999999999", octets), EConvertError);
}

TEST(GenreAdresse, LesTextesDesReglesDonnentLeursGenres) {
  // Goes there and back through the text for each value, so two kinds sharing a text would fail.
  // The loop counts in integers and needs the values from GA_Aucune to GA_Client to follow each
  // other without a gap.
  for (std::int32_t genre = GA_Aucune; genre <= GA_Client; ++genre)
    EXPECT_EQ(GenreAdresseDeTexte(TexteGenreAdresse(genre)), genre);
  // The text is matched letter for letter: the spelling "Inderdite" is the one that names the
  // forbidden kind, and "Interdite" gives GA_Inconnu.
  EXPECT_EQ(GenreAdresseDeTexte("ParametreSecuriteClientServeur_AdresseInderdite"), GA_Interdite);
  EXPECT_EQ(GenreAdresseDeTexte("ParametreSecuriteClientServeur_AdresseInterdite"), GA_Inconnu);
}

// Lists and HTML tables.

TEST_F(BlackListe, LesListesVontDeLaPlusAncienneALaPlusRecente) {
  // The higher address and the later letter are reported first, so a list sorted by address or by
  // name would fail.
  liste.Signaler(CategorieConnexion(), "10.0.0.2", true, "b");
  horloge.Avancer(1000);
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true, "a");
  // Five fields per entry, each closed by a semicolon: state, address, time, number of
  // black-listings, points. The separators and order are part of what is tested.
  EXPECT_EQ(liste.ListeAdresses(),
            "No Black-Liste;10.0.0.2;10:00:00;0;25;"
            "En Black-Liste;10.0.0.1;10:00:01;1;500;");
  // Same five fields with the identification in second place, followed by its last address and the
  // number of address changes, 0 here as each was seen from one address.
  EXPECT_EQ(liste.ListeIdentifications(),
            "No Black-Liste;b;10:00:00;0;25;10.0.0.2;0;"
            "En Black-Liste;a;10:00:01;1;500;10.0.0.1;0;");
}

// The whole table is compared as one string, so a changed width, class or column order fails the
// test. A black-listed entry shows a red cell with S; the next cell holds its number of
// black-listings and the last its points.
TEST_F(BlackListe, LesTablesHtmlMontrentLEtatDeChaqueEntree) {
  liste.Signaler(CategorieEchangeDonnees(), "10.0.0.1", true);
  EXPECT_EQ(liste.TableHtmlAdresses(),
            "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>"
            "<TD class=titre width=\"74px\">Heure</TD><TD class=titre width=\"100px\">IP</TD>"
            "<TD class=titre width=\"34px\">Etat</TD><TD class=titre width=\"48px\">Nb. sus.</TD>"
            "<TD class=titreborddroit width=\"48px\">Points</TD></TR>"
            "<TR><TD class=contenubordgauche>10:00:00</TD><TD class=contenu>10.0.0.1</TD>"
            "<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>"
            "<TD align=\"center\" class=contenu>1</TD><TD align=\"center\" class=contenuborddroit>500</TD></TR>"
            "</TABLE>");
}

// An identification is whatever the peer sent: in a recording it is text,
// never markup.
TEST_F(BlackListe, UneIdentificationEnvoyeeParLePairEstEchappeeDansLHtml) {
  // Eleven characters, under the limit of 16, so the text is stored whole and its closing tag
  // reaches the table.
  liste.Signaler(CategorieIdentification(), "10.0.0.1", true, "<b>\"x\"&</b>");
  const String html = liste.TableHtmlIdentifications();
  EXPECT_EQ(html.find("<b>"), String::npos);
  // Each special character is escaped exactly once. The ampersand has to be handled before or
  // together with the others, or &lt; would turn into &amp;lt;.
  EXPECT_NE(html.find("<TD class=contenu>&lt;b&gt;&quot;x&quot;&amp;&lt;/b&gt;</TD>"), String::npos) << html;
  // With 100 points the entry is not black-listed, and the table is still expected to contain a
  // cell holding only a non-breaking space.
  EXPECT_NE(html.find("<TD class=contenu>&nbsp;</TD>"), String::npos);
}

}  // namespace
