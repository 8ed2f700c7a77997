// The dBase writer: header, descriptors and records against bytes written
// by hand from the format, the text of each kind of value, the refusals,
// the ".BAK" of a second write and a write that fails, and what an
// independent reader (python3-dbfread) finds in a file.
#include "services/FichierDBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LectureDbf.h"
#include "planning/base/VieBase.h"
#include "support/AccesFichiersDefaillant.h"
#include "support/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using Octets = std::vector<std::uint8_t>;

Octets Lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return Octets(std::istreambuf_iterator<char>(f), {});
}

void Ajouter(Octets& o, std::string_view texte) { o.insert(o.end(), texte.begin(), texte.end()); }
void Zeros(Octets& o, std::size_t n) { o.insert(o.end(), n, 0); }

// One descriptor as the format lays it: the name in 11 bytes, the letter,
// 4 zeros, length, decimals, 14 zeros.
void Descripteur(Octets& o, std::string_view nom, char lettre, std::uint8_t longueur, std::uint8_t decimales) {
  Ajouter(o, nom);
  Zeros(o, 11 - nom.size());
  o.push_back(std::uint8_t(lettre));
  Zeros(o, 4);
  o.push_back(longueur);
  o.push_back(decimales);
  Zeros(o, 14);
}

// Writes the rows given, one per record, into the fields IDENT N(6) and
// NOM C(n).
void EcrireCivilites(const std::string& chemin, int longueurNom, const std::vector<std::pair<int, std::string>>& lignes) {
  TypeFichierDBase d;
  InitialiserFichierDBase(chemin, d);
  AjouterChampDBase("IDENT", GCD_Numerique, 6, 0, d);
  AjouterChampDBase("NOM", GCD_Caractere, longueurNom, 0, d);
  std::size_t i = 0;
  EcrireFichierDBase(d, nullptr,
                     [&](TypeFichierDBase& f) {
                       if (i == lignes.size()) return true;
                       EcrireNombreDBase(f, "IDENT", lignes[i].first);
                       EcrireChaineDBase(f, "NOM", lignes[i].second);
                       ++i;
                       return false;
                     },
                     nullptr);
  LibererFichierDBase(d);
}

TEST(FichierDBase, DeuxCivilitesDonnentLesOctetsDuFormatALOctetPres) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/ZYT_CIVILITE.DBF";
  EcrireCivilites(chemin, 5, {{1, "M."}, {2, "Mme"}});

  Octets attendu = {0x03, 0x5F, 0x04, 0x1C, 0x02, 0x00, 0x00, 0x00, 0x62, 0x00, 0x0C, 0x00};
  Zeros(attendu, 20);
  Descripteur(attendu, "IDENT", 'N', 6, 0);
  Descripteur(attendu, "NOM", 'C', 5, 0);
  attendu.push_back(0x0D);
  attendu.push_back(0x00);
  Ajouter(attendu, " ");
  Ajouter(attendu, "     1");
  Ajouter(attendu, "M.   ");
  Ajouter(attendu, " ");
  Ajouter(attendu, "     2");
  Ajouter(attendu, "Mme  ");
  attendu.push_back(0x1A);
  ASSERT_EQ(attendu.size(), 123u);
  EXPECT_EQ(Lire(chemin), attendu);
}

TEST(FichierDBase, FichierSansEnregistrementEstSonEnteteDe98OctetsPuis1A) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/VIDE.DBF";
  EcrireCivilites(chemin, 30, {});
  const Octets o = Lire(chemin);
  ASSERT_EQ(o.size(), 99u);
  EXPECT_EQ(Octets(o.begin() + 4, o.begin() + 12), (Octets{0, 0, 0, 0, 98, 0, 37, 0}));
  EXPECT_EQ(o[96], 0x0D);
  EXPECT_EQ(o[97], 0x00);
  EXPECT_EQ(o[98], 0x1A);
}

// One field, one value, the text the record holds for it.
struct CasValeur {
  const char* nom;
  TGenreChampDBase genre;
  int longueur, decimales;
  std::function<void(TypeFichierDBase&)> ecrire;
  std::string attendu;
  bool avertissement;
};

class ValeursDBase : public ::testing::TestWithParam<CasValeur> {};

TEST_P(ValeursDBase, LeChampTientLeTexteDuFormat) {
  const CasValeur& c = GetParam();
  TDossierTemporaire dossier;
  TypeFichierDBase d;
  InitialiserFichierDBase(dossier.Chemin() + "/V.DBF", d);
  AjouterChampDBase("A", GCD_Caractere, 2, 0, d);
  AjouterChampDBase("X", c.genre, c.longueur, c.decimales, d);
  CreerFichierDBase(d);
  bool premier = true;
  EcrireEnregistrementsDBase(d, nullptr,
                             [&](TypeFichierDBase& f) {
                               if (!premier) return true;
                               premier = false;
                               c.ecrire(f);
                               return false;
                             },
                             nullptr);
  const Octets o = Lire(dossier.Chemin() + "/V.DBF");
  const std::size_t debut = 32 + 64 + 2;
  ASSERT_EQ(o.size(), debut + 1 + 2 + std::size_t(c.longueur) + 1);
  EXPECT_EQ(std::string(o.begin() + debut, o.begin() + debut + 3), "   ") << "the field not written holds spaces";
  EXPECT_EQ(std::string(o.begin() + debut + 3, o.end() - 1), c.attendu);
  EXPECT_EQ(d.Avertissements.size(), c.avertissement ? 1u : 0u);
  if (c.avertissement) {
    EXPECT_NE(d.Avertissements[0].find("V.DBF"), String::npos);
    EXPECT_NE(d.Avertissements[0].find("X"), String::npos);
    EXPECT_NE(d.Avertissements[0].find("1234567"), String::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ValeursDBase,
    ::testing::Values(
        CasValeur{"DouzeEnN6", GCD_Numerique, 6, 0, [](auto& d) { EcrireNombreDBase(d, "X", 12); }, "    12", false},
        CasValeur{"TropLongCoupeEnTete", GCD_Numerique, 6, 0, [](auto& d) { EcrireNombreDBase(d, "X", 1234567); },
                  "123456", true},
        CasValeur{"NegatifEnN4", GCD_Numerique, 4, 0, [](auto& d) { EcrireNombreDBase(d, "X", -1); }, "  -1", false},
        CasValeur{"UneDecimale", GCD_Numerique, 4, 1, [](auto& d) { EcrireNombreDBase(d, "X", 2.5); }, " 2.5", false},
        CasValeur{"ArrondiAuxDecimales", GCD_Numerique, 6, 2, [](auto& d) { EcrireNombreDBase(d, "X", 1.005001); },
                  "  1.01", false},
        CasValeur{"DateZeroEnBlancs", GCD_Date, 8, 0, [](auto& d) { EcrireDateDBase(d, "X", 0); }, "        ", false},
        CasValeur{"DateNegativeEnBlancs", GCD_Date, 8, 0, [](auto& d) { EcrireDateDBase(d, "X", -3); }, "        ",
                  false},
        // 46272 is 7 September 2026.
        CasValeur{"DateAnneeMoisJour", GCD_Date, 8, 0, [](auto& d) { EcrireDateDBase(d, "X", 46272.75); }, "20260907",
                  false},
        CasValeur{"TexteCompleteDeBlancs", GCD_Caractere, 5, 0, [](auto& d) { EcrireChaineDBase(d, "X", "ab"); },
                  "ab   ", false},
        CasValeur{"TexteCoupeAuChamp", GCD_Caractere, 3, 0, [](auto& d) { EcrireChaineDBase(d, "X", "abcdef"); },
                  "abc", false},
        // 1252 e acute (E9), c cedilla (E7), E grave (C8) are 850's 82, 87, D4.
        CasValeur{"TexteEnPageOem", GCD_Caractere, 4, 0,
                  [](auto& d) { EcrireChaineDBase(d, "X", "\xE9\xE7\xC8z"); }, "\x82\x87\xD4z", false},
        CasValeur{"NomDeChampAbsentIgnore", GCD_Caractere, 2, 0, [](auto& d) { EcrireChaineDBase(d, "x", "zz"); },
                  "  ", false}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasGenreFaux {
  const char* nom;
  TGenreChampDBase genre;
  std::function<void(TypeFichierDBase&)> ecrire;
  const char* cle;
};

class GenreFauxDBase : public ::testing::TestWithParam<CasGenreFaux> {};

TEST_P(GenreFauxDBase, LeveEDBErrorNommantFichierEtChamp) {
  const CasGenreFaux& c = GetParam();
  TypeFichierDBase d;
  InitialiserFichierDBase("/nulle/part/F.DBF", d);
  AjouterChampDBase("CHAMP", c.genre, 8, 0, d);
  try {
    c.ecrire(d);
    FAIL() << "no error";
  } catch (const EDBError& e) {
    const String texte = e.Message;
    EXPECT_EQ(texte.rfind(TexteCle(c.cle) + "\r\n", 0), 0u) << texte;
    EXPECT_NE(texte.find("/nulle/part/F.DBF"), String::npos) << texte;
    EXPECT_NE(texte.find("CHAMP"), String::npos) << texte;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, GenreFauxDBase,
    ::testing::Values(
        CasGenreFaux{"TexteDansNombre", GCD_Numerique, [](auto& d) { EcrireChaineDBase(d, "CHAMP", "x"); },
                     "DBaseErreurConversionEnChaine"},
        CasGenreFaux{"NombreDansTexte", GCD_Caractere, [](auto& d) { EcrireNombreDBase(d, "CHAMP", 1); },
                     "DBaseErreurConversionEnNombre"},
        CasGenreFaux{"DateDansNombre", GCD_Numerique, [](auto& d) { EcrireDateDBase(d, "CHAMP", 40000); },
                     "DBaseErreurConversionEnDate"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(FichierDBase, LimitesDuFormatRefuseesEtPlusDe128ChampsAdmis) {
  TypeFichierDBase d;
  InitialiserFichierDBase("L.DBF", d);
  // 300 fields of 200 bytes: 60,001 bytes a record, header 9,634 bytes.
  for (int i = 0; i < 300; ++i) AjouterChampDBase("F" + std::to_string(i), GCD_Caractere, 200, 0, d);
  EXPECT_EQ(d.LongueurEnregistrement(), 60001);
  EXPECT_EQ(d.LongueurEntete(), 32 + 32 * 300 + 2);
  for (int i = 0; i < 21; ++i) AjouterChampDBase("G" + std::to_string(i), GCD_Caractere, 255, 0, d);
  EXPECT_EQ(d.LongueurEnregistrement(), 65356);
  // Past 65,535 bytes a record: refused, the description unchanged.
  EXPECT_THROW(AjouterChampDBase("H", GCD_Caractere, 180, 0, d), EDBError);
  EXPECT_EQ(d.Champs.size(), 321u);
  EXPECT_EQ(d.LongueurEnregistrement(), 65356);
  AjouterChampDBase("H", GCD_Caractere, 179, 0, d);
  EXPECT_EQ(d.LongueurEnregistrement(), 65535);
  EXPECT_THROW(AjouterChampDBase("ZERO", GCD_Caractere, 0, 0, d), EDBError);
  EXPECT_THROW(AjouterChampDBase("LONG", GCD_Caractere, 256, 0, d), EDBError);

  // 2,100 fields of one byte: the header passes 65,535 bytes first.
  TypeFichierDBase e;
  InitialiserFichierDBase("E.DBF", e);
  int ajoutes = 0;
  try {
    for (; ajoutes < 2100; ++ajoutes) AjouterChampDBase("C" + std::to_string(ajoutes), GCD_Numerique, 1, 0, e);
  } catch (const EDBError&) {
  }
  EXPECT_EQ(ajoutes, (65535 - 34) / 32);
}

TEST(FichierDBase, SecondeEcritureGardeLaPremiereEnBakEtLaTroisiemeRemplaceLeBak) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/ZYT_PAYS.DBF";
  const std::string bak = dossier.Chemin() + "/ZYT_PAYS.BAK";
  EcrireCivilites(chemin, 5, {{1, "un"}});
  const Octets premier = Lire(chemin);
  EXPECT_FALSE(fs::exists(bak));
  EcrireCivilites(chemin, 5, {{2, "deux"}});
  const Octets second = Lire(chemin);
  EXPECT_EQ(Lire(bak), premier);
  EcrireCivilites(chemin, 5, {{3, "trois"}});
  EXPECT_EQ(Lire(bak), second);
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.Chemin()), fs::directory_iterator()), 2);
}

TEST(FichierDBase, EcritureQuiEchoueLeveEtLaisseFichierEtBakCommeIlsEtaient) {
  using E = fichiers::TEtape;
  for (E etape : {E::Ouverture, E::Ecriture, E::Synchronisation, E::Renommage}) {
    TDossierTemporaire dossier;
    const std::string chemin = dossier.Chemin() + "/ZYT_LIEU.DBF";
    const std::string bak = dossier.Chemin() + "/ZYT_LIEU.BAK";
    EcrireCivilites(chemin, 5, {{1, "un"}});
    EcrireCivilites(chemin, 5, {{2, "deux"}});
    const Octets avant = Lire(chemin), bakAvant = Lire(bak);
    {
      TAccesFichiersDefaillant acces(etape);
      EXPECT_THROW(EcrireCivilites(chemin, 5, {{3, "trois"}}), EDBError) << int(etape);
    }
    EXPECT_EQ(Lire(chemin), avant) << int(etape);
    EXPECT_EQ(Lire(bak), bakAvant) << int(etape);
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier.Chemin()), fs::directory_iterator()), 2) << int(etape);
  }
  // A folder that does not exist: the creation's text names the file.
  try {
    EcrireCivilites("/nulle/part/ZYT_LIEU.DBF", 5, {});
    FAIL();
  } catch (const EDBError& e) {
    EXPECT_NE(e.Message.find("/nulle/part/ZYT_LIEU.DBF"), String::npos) << e.Message;
  }
}

TEST(FichierDBase, LecteurIndependantRetrouveChampsValeursEtAccents) {
  if (!essai_dbf::DbfreadPresent()) GTEST_SKIP() << "python3-dbfread absent";
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/T.DBF";
  TypeFichierDBase d;
  InitialiserFichierDBase(chemin, d);
  AjouterChampDBase("IDENT", GCD_Numerique, 6, 0, d);
  AjouterChampDBase("NOM", GCD_Caractere, 12, 0, d);
  AjouterChampDBase("NOTE", GCD_Numerique, 5, 2, d);
  AjouterChampDBase("NE_LE", GCD_Date, 8, 0, d);
  AjouterChampDBase("UN_NOM_TROP_LONG", GCD_Numerique, 1, 0, d);
  int n = 0;
  EcrireFichierDBase(d, nullptr,
                     [&](TypeFichierDBase& f) {
                       if (n == 2) return true;
                       EcrireNombreDBase(f, "IDENT", n + 1);
                       if (n == 0) {
                         EcrireChaineDBase(f, "NOM", "H\xE9l\xE8ne \xC7\xE0");
                         EcrireNombreDBase(f, "NOTE", 12.5);
                         EcrireDateDBase(f, "NE_LE", 46272);
                         EcrireNombreDBase(f, "UN_NOM_TRO", 7);
                       }
                       ++n;
                       return false;
                     },
                     nullptr);
  const essai_dbf::FichierLu lu = essai_dbf::LireDbf(VR_SOURCE_DIR, chemin);
  ASSERT_TRUE(lu.Lu) << lu.Sortie;
  EXPECT_EQ(lu.Enregistrements, 2);
  ASSERT_EQ(lu.Champs.size(), 5u);
  const std::vector<std::tuple<std::string, std::string, int, int>> champs = {
      {"IDENT", "N", 6, 0}, {"NOM", "C", 12, 0}, {"NOTE", "N", 5, 2}, {"NE_LE", "D", 8, 0}, {"UN_NOM_TRO", "N", 1, 0}};
  for (std::size_t i = 0; i < champs.size(); ++i) {
    EXPECT_EQ(lu.Champs[i].Nom, std::get<0>(champs[i]));
    EXPECT_EQ(lu.Champs[i].Type, std::get<1>(champs[i]));
    EXPECT_EQ(lu.Champs[i].Longueur, std::get<2>(champs[i]));
    EXPECT_EQ(lu.Champs[i].Decimales, std::get<3>(champs[i]));
  }
  ASSERT_EQ(lu.Valeurs.size(), 2u);
  EXPECT_EQ(lu.Valeurs[0], (std::vector<std::string>{"1", "H\xC3\xA9l\xC3\xA8ne \xC3\x87\xC3\xA0", "12.5", "20260907", "7"}));
  EXPECT_EQ(lu.Valeurs[1], (std::vector<std::string>{"2", "", "None", "None", "None"}));
}

}  // namespace
