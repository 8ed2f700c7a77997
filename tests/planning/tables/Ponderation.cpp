// The weightings table: a new base's weightings and their file bytes, the
// commands through the dispatcher with what reaches the file, the clients
// and the courses, the reference weighting that stays, and the display
// formats.
#include "planning/tables/Ponderation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "SectionEssai.h"

using namespace essai_section;

namespace {

// The 4-byte form of each default weighting, by hand, in the order a new
// base gets them (the second 36000 is refused).
const OctetsV k36000 = Octets({"A0 8C 00 00"});
const OctetsV k18000 = Octets({"50 46 00 00"});
const OctetsV k45000 = Octets({"C8 AF 00 00"});
const OctetsV kVide = OctetsV(4, 0xFF);

OctetsV FichierParDefaut() {
  return Fichier(4, {k36000, Octets({"00 00 00 00"}), Octets({"28 23 00 00"}), Octets({"E0 2E 00 00"}), k18000,
                     Octets({"C0 5D 00 00"}), Octets({"78 69 00 00"}), k45000, Octets({"80 BB 00 00"}),
                     Octets({"F0 D2 00 00"}), Octets({"60 EA 00 00"}), Octets({"18 F6 00 00"}),
                     Octets({"40 19 01 00"})});
}

// The default file with some slots changed (1-based).
OctetsV FichierParDefautAvec(std::initializer_list<std::pair<std::size_t, OctetsV>> changes) {
  OctetsV f = FichierParDefaut();
  for (const auto& [emplacement, octets] : changes) {
    if (f.size() < (emplacement + 1) * 4) f.resize((emplacement + 1) * 4, 0xFF);
    std::copy(octets.begin(), octets.end(), f.begin() + std::ptrdiff_t(emplacement * 4));
  }
  return f;
}

struct CoursEnregistres : IReferencesPonderation {
  void RemplacerPremierePonderationDesCours(TNumeroArticle p, TNumeroArticle r) override {
    appels.push_back(NoterAppel("premiere", p, r));
  }
  void RemplacerSecondePonderationDesCours(TNumeroArticle p, TNumeroArticle r) override {
    appels.push_back(NoterAppel("seconde", p, r));
  }
  std::vector<Appel> appels;
};

class TablePonderation : public BaseSection {
 protected:
  TablePonderation() : BaseSection(".PON") {}
  // A new base: the section's file holds slot 0 alone.
  void OuvrirNouvelle(const OctetsV& fichier = OctetsV(4, 0xFF)) {
    ponderation = &InstallerModulePonderation(*planning);
    ponderation->References = &cours;
    Ouvrir(*ponderation, fichier);
    if (XiNombreArticles(ponderation->Table()) == 0) {
      EXPECT_EQ(Requete(CM_CREER_PONDERATIONS_PAR_DEFAUT), Octets({"01"}));
      serveur.modifications.clear();
    }
  }
  std::vector<std::uint32_t> Valeurs() {
    std::vector<std::uint32_t> v;
    TypeTableXi t = ponderation->Table();
    for (bool p = XiAccederAuPremier(t, 0); p; p = XiAccederAuSuivant(t, 0)) v.push_back(ponderation->ArticleCourant().Valeur);
    return v;
  }

  CoursEnregistres cours;
  TModulePonderation* ponderation = nullptr;
};

TEST_F(TablePonderation, UneNouvelleBaseALesTreizePonderationsLaReferenceEnTete) {
  ponderation = &InstallerModulePonderation(*planning);
  Ouvrir(*ponderation, OctetsV(4, 0xFF));
  EXPECT_EQ(Requete(CM_CREER_PONDERATIONS_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Valeurs(), (std::vector<std::uint32_t>{36000, 0, 9000, 12000, 18000, 24000, 27000, 45000, 48000, 54000,
                                                   60000, 63000, 72000}));
  EXPECT_EQ(Disque(), FichierParDefaut());
  EXPECT_EQ(ponderation->NumeroPonderationReference(), TNumeroArticle(1));
}

// The commands from a new base's weightings: answer, file, broadcasts and
// the calls into the courses.
using CasCommande = essai_base::CasCommande<Appel>;

class CommandePonderation : public TablePonderation, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(CommandePonderation, RepondEcritDiffuseEtDeplaceLesCours) {
  OuvrirNouvelle();
  const CasCommande& c = GetParam();
  VerifierCommande(c, [&] { return Disque(); }, c.fichier, cours.appels);
}

std::vector<OctetsV> SuppressionsSaufReference() {
  std::vector<OctetsV> d;
  for (std::int32_t id = 8; id <= 52; id += 4) d.push_back(Diffusion(2, id, kVide));
  return d;
}

// Every weighting but the reference (record 1) moves its courses to it,
// in record order, each inside its deletion inside the whole deletion.
std::vector<Appel> AppelsSaufReference() {
  std::vector<Appel> a;
  for (std::uint32_t n = 2; n <= 13; ++n) {
    a.push_back({"premiere", n, 1, CM_SUPPRIMER_TOUTES_PONDERATIONS, 2});
    a.push_back({"seconde", n, 1, CM_SUPPRIMER_TOUTES_PONDERATIONS, 2});
  }
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandePonderation,
    ::testing::Values(
        // A table that holds weightings gets no more.
        CasCommande{"DefautsSurTableNonVide", CM_CREER_PONDERATIONS_PAR_DEFAUT, 0, {}, Octets({"01"}),
                    FichierParDefaut(), {}, {}},
        CasCommande{"Creation", CM_CREER_PONDERATION, 0, Octets({"30 75 00 00"}), Octets({"01 38 00 00 00"}),
                    FichierParDefautAvec({{14, Octets({"30 75 00 00"})}}),
                    {Diffusion(0, 56, Octets({"30 75 00 00"}))}, {}},
        CasCommande{"CreationEnDouble", CM_CREER_PONDERATION, 0, k18000, Octets({"00 00 00 00 00"}),
                    FichierParDefaut(), {}, {}},
        // 0xFFFFFFFF would be written as a free slot, and lost when the
        // base is read again: refused, nothing kept.
        CasCommande{"CreationQuiSEcriraitCommeUnEmplacementLibre", CM_CREER_PONDERATION, 0, Octets({"FF FF FF FF"}),
                    Octets({"00 00 00 00 00"}), FichierParDefaut(), {}, {}},
        CasCommande{"ValeurQuiSEcriraitCommeUnEmplacementLibre", CM_MODIFIER_VALEUR_PONDERATION, 20,
                    Octets({"FF FF FF FF"}), Octets({"00"}), FichierParDefaut(), {}, {}},
        CasCommande{"ValeurDUneAutre", CM_MODIFIER_VALEUR_PONDERATION, 20, k45000, Octets({"00"}), FichierParDefaut(),
                    {}, {}},
        CasCommande{"ModificationEntiere", CM_MODIFIER_PONDERATION, 20, Octets({"30 75 00 00"}), Octets({"01"}),
                    FichierParDefautAvec({{5, Octets({"30 75 00 00"})}}),
                    {Diffusion(1, 20, Octets({"30 75 00 00"}))}, {}},
        // Found, so True, but the reference weighting stays and no course moves.
        CasCommande{"SuppressionDeLaReference", CM_SUPPRIMER_PONDERATION, 4, {}, Octets({"01"}), FichierParDefaut(),
                    {}, {}},
        CasCommande{"SuppressionInconnue", CM_SUPPRIMER_PONDERATION, 5, {}, Octets({"00"}), FichierParDefaut(), {}, {}},
        // The courses of 18000 (record 5) move to the reference (record 1),
        // first then second weighting, inside the deletion.
        CasCommande{"SuppressionAvecCours", CM_SUPPRIMER_PONDERATION, 20, {}, Octets({"01"}),
                    FichierParDefautAvec({{5, kVide}}), {Diffusion(2, 20, kVide)},
                    {{"premiere", 5, 1, CM_SUPPRIMER_PONDERATION, 1}, {"seconde", 5, 1, CM_SUPPRIMER_PONDERATION, 1}}},
        CasCommande{"SupprimerToutesGardeLaReference", CM_SUPPRIMER_TOUTES_PONDERATIONS, 0, {}, Octets({"01"}),
                    Fichier(4, {k36000, kVide, kVide, kVide, kVide, kVide, kVide, kVide, kVide, kVide, kVide, kVide,
                                kVide}),
                    SuppressionsSaufReference(), AppelsSaufReference()}),
    [](const auto& info) { return std::string(info.param.nom); });

// The reference weighting changed away: a lookup for it must find none,
// not the next greater weighting, and the courses of a deleted weighting
// then get none.
TEST_F(TablePonderation, SansReferenceLesCoursNePassentPasALaPonderationSuivante) {
  OuvrirNouvelle(Fichier(4, {k18000, k45000}));
  ASSERT_EQ(Valeurs(), (std::vector<std::uint32_t>{18000, 45000}));
  EXPECT_EQ(ponderation->NumeroPonderationReference(), TNumeroArticle());
  EXPECT_FALSE(ponderation->AllerAPonderationReference());
  EXPECT_EQ(Requete(CM_SUPPRIMER_PONDERATION, 4), Octets({"01"}));
  EXPECT_EQ(cours.appels, (std::vector<Appel>{{"premiere", 1, 0, CM_SUPPRIMER_PONDERATION, 1},
                                              {"seconde", 1, 0, CM_SUPPRIMER_PONDERATION, 1}}));
  EXPECT_EQ(Disque(), Fichier(4, {kVide, k45000}));
}

// The reference weighting's value may change (it is then no longer the
// reference, and can go).
TEST_F(TablePonderation, LaReferenceChangeeDeValeurPeutPartir) {
  OuvrirNouvelle();
  EXPECT_EQ(Requete(CM_MODIFIER_VALEUR_PONDERATION, 4, Octets({"30 75 00 00"})), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_PONDERATION, 4), Octets({"01"}));
  EXPECT_EQ(ponderation->Numero(TIdentifiant(4)), TNumeroArticle());
  EXPECT_EQ(Requete(CM_CREER_PONDERATION, 0, k36000), Octets({"01 04 00 00 00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_PONDERATION, 4), Octets({"01"}));
  EXPECT_EQ(ponderation->Numero(TIdentifiant(4)), TNumeroArticle(1));
}

// --- display

struct CasFormat {
  std::uint32_t valeur;
  std::int32_t format;
  const char* texte;
};
void PrintTo(const CasFormat& c, std::ostream* os) { *os << c.valeur << " format " << c.format; }

class FormatPonderation : public ::testing::TestWithParam<CasFormat> {};

// A dictionary whose format strings show every integer they are given.
String Traduction(const String& cle) {
  static const std::map<String, String> textes{
      {"SupAffPonderationFormatH", "%dh"},
      {"SupAffPonderationFormatHM", "%dh%.2d"},
      {"SupAffPonderationFormatHMS", "%dh%.2dm%.2ds"},
      {"SupAffPonderationFormatHMSD", "%dh%.2dm%.2d.%ds"},
  };
  auto i = textes.find(cle);
  return i == textes.end() ? String("?") : i->second;
}

TEST_P(FormatPonderation, DonneLeTexteAttendu) {
  String texte = "avant";
  FormaterPonderation(GetParam().valeur, GetParam().format, texte, Traduction);
  EXPECT_EQ(texte, GetParam().texte);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FormatPonderation,
    ::testing::Values(CasFormat{45000, 1, "45000"}, CasFormat{45000, 2, "75"},
                      // Minutes on 32 bits: 100000000 * 60 wraps.
                      CasFormat{100000000, 2, "47362"}, CasFormat{12000, 3, "0h20"}, CasFormat{36000, 3, "1h"},
                      CasFormat{36010, 3, "1h00m01s"}, CasFormat{36001, 3, "1h00m00.1s"},
                      CasFormat{37234, 3, "1h02m03.4s"}, CasFormat{45000, 4, "1h15"}, CasFormat{72000, 4, "2h"},
                      CasFormat{36010, 4, "1h"}, CasFormat{45000, 5, "45000/36000"}, CasFormat{12000, 6, "1/3"},
                      CasFormat{36000, 6, "1"}, CasFormat{45000, 6, "5/4"}, CasFormat{0, 6, "0"},
                      CasFormat{7, 6, "7/36000"}, CasFormat{45000, 0, "5/4"}, CasFormat{45000, 7, "5"},
                      CasFormat{12000, 8, "3"}, CasFormat{45000, 9, "1,250"}, CasFormat{12000, 9, "0,333"},
                      CasFormat{12000, 10, "0,333\x85"}, CasFormat{9000, 10, "0,250"},
                      CasFormat{45000, 11, "avant"}, CasFormat{45000, -1, "avant"}));

TEST_F(TablePonderation, LeLibelleCacheLaReferenceSurDemandeEtEstVidePourUnAbsent) {
  OuvrirNouvelle();
  ASSERT_TRUE(ponderation->AllerA(TIdentifiant(20)));
  String texte = "avant";
  ponderation->LibellePonderation(TNumeroArticle(1), 1, true, texte);
  EXPECT_EQ(texte, "");
  ponderation->LibellePonderation(TNumeroArticle(1), 1, false, texte);
  EXPECT_EQ(texte, "36000");
  ponderation->LibellePonderation(TNumeroArticle(8), 1, true, texte);
  EXPECT_EQ(texte, "45000");
  ponderation->LibellePonderation(TNumeroArticle(40), 1, false, texte);
  EXPECT_EQ(texte, "");
  EXPECT_EQ(ponderation->NumeroCourant(), TNumeroArticle(5));
}

// The map of identifiers a whole file's read resolves references through
// answers, for every identifier asked, what the search of the identifier
// order answers: held in an array when the identifiers are unique, none
// below 0 and none far past the count, searched otherwise. Asked again
// after the table changed, it answers the new records.
struct CasCarte {
  const char* nom;
  std::vector<std::int32_t> identifiants;  // of records 1, 2, ... in turn
  bool dense;
};
void PrintTo(const CasCarte& c, std::ostream* os) { *os << c.nom; }

class CarteIdentifiants : public TablePonderation, public ::testing::WithParamInterface<CasCarte> {
 protected:
  void Inserer(std::int32_t identifiant, std::uint32_t valeur) {
    ponderation->ViderArticle();
    EcrirePetitBoutiste<std::int32_t>(ponderation->Table(), identifiant);
    EcrirePetitBoutiste<std::uint32_t>(ponderation->Table() + 4, valeur);
    ASSERT_TRUE(XiInserer(ponderation->Table()));
  }
  // Every identifier of the table, its neighbours and the far ones.
  std::vector<std::int32_t> Demandes() const {
    std::vector<std::int32_t> d = {INT32_MIN, -1000, -1, 0, 1, 2, 3, 63, 64, 65, 68, 69, 1000, INT32_MAX};
    for (std::int64_t i : GetParam().identifiants)
      for (std::int64_t v : {i - 1, i, i + 1})
        if (v >= INT32_MIN && v <= INT32_MAX) d.push_back(std::int32_t(v));
    return d;
  }
  void Comparer(TCarteIdentifiants& carte, const char* etape) {
    for (std::int32_t i : Demandes())
      EXPECT_EQ(carte.Numero(ponderation, TIdentifiant(i)), ponderation->Numero(TIdentifiant(i)))
          << etape << ", identifier " << i;
  }
};

TEST_P(CarteIdentifiants, RepondCommeLaRechercheAvantEtApresUnChangement) {
  ponderation = &InstallerModulePonderation(*planning);
  ponderation->CreerTable();
  std::uint32_t valeur = 1000;
  for (std::int32_t identifiant : GetParam().identifiants) Inserer(identifiant, valeur += 1000);
  ASSERT_TRUE(XiAccederArticle(ponderation->Table(), 1));
  TCarteIdentifiants carte;
  Comparer(carte, "as loaded");
  EXPECT_EQ(carte.Dense(), GetParam().dense);
  // Neither the cursor nor the buffer moved.
  EXPECT_EQ(ponderation->NumeroCourant(), TNumeroArticle(1));
  EXPECT_EQ(ponderation->IdentifiantCourant(), TIdentifiant(GetParam().identifiants[0]));

  Inserer(5, 99000);
  Comparer(carte, "after an insertion");
  ASSERT_TRUE(XiAccederArticle(ponderation->Table(), 1));
  ASSERT_TRUE(XiSupprimer(ponderation->Table()));
  Comparer(carte, "after a deletion");
  EXPECT_EQ(carte.Numero(ponderation, TIdentifiant(GetParam().identifiants[0])).Valeur,
            ponderation->Numero(TIdentifiant(GetParam().identifiants[0])).Valeur);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CarteIdentifiants,
    ::testing::Values(CasCarte{"Suivis", {1, 2, 3, 4}, true}, CasCarte{"Troues", {3, 9, 40}, true},
                      CasCarte{"IdentifiantZero", {0, 2}, true},
                      // 4 records: identifiers up to 4 x 4 + 64 in the array.
                      CasCarte{"AuBordDuTableau", {1, 2, 3, 80}, true},
                      CasCarte{"PasseLeTableau", {1, 2, 3, 81}, false}, CasCarte{"Epars", {7, 1000000}, false},
                      CasCarte{"Negatif", {-5, 1}, false}, CasCarte{"EnDouble", {6, 2, 6}, false},
                      CasCarte{"LePlusGrand", {1, INT32_MAX}, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// A key that is not the identifier, asked by value: the weightings' values,
// unique, small here, and one past the array after a change.
TEST_F(TablePonderation, LaCarteDUneAutreCleSuitSesValeurs) {
  ponderation = &InstallerModulePonderation(*planning);
  ponderation->CreerTable();
  for (std::uint32_t v : {3u, 1u, 2u}) {
    ponderation->ViderArticle();
    EcrirePetitBoutiste<std::int32_t>(ponderation->Table(), std::int32_t(10 * v));
    EcrirePetitBoutiste<std::uint32_t>(ponderation->Table() + 4, v);
    ASSERT_TRUE(XiInserer(ponderation->Table()));
  }
  TCarteIdentifiants carte;
  TNumeroArticle numero;
  ASSERT_TRUE(carte.Chercher(*ponderation, 1, 2, numero));
  EXPECT_EQ(numero, TNumeroArticle(3));
  ASSERT_TRUE(carte.Chercher(*ponderation, 1, 4, numero));
  EXPECT_EQ(numero, TNumeroArticle());
  // Asked on the identifier key now: made again for it.
  ASSERT_TRUE(carte.Chercher(*ponderation, 2, 30, numero));
  EXPECT_EQ(numero, TNumeroArticle(1));
  ponderation->ViderArticle();
  EcrirePetitBoutiste<std::uint32_t>(ponderation->Table() + 4, 36000);
  ASSERT_TRUE(XiInserer(ponderation->Table()));
  EXPECT_FALSE(carte.Chercher(*ponderation, 1, 36000, numero));
}

}  // namespace
