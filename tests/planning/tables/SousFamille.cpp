// The sub-families: named within their family, which the file names by its
// identifier; the CFA defaults, protected only while the activation is set;
// a deletion takes the family relations that name the sub-family with it;
// a list deletion answers the listed ones still there; the older layouts
// rename the answers of the family "CCCA".
#include "planning/tables/SousFamille.h"

#include <gtest/gtest.h>

#include <map>

#include "OutilsTables.h"
#include "planning/tables/Famille.h"

using namespace essai_tables;

namespace {

constexpr std::size_t L = kTailleFormeSousFamille;

// The 20-byte form, laid out here by hand: the family's identifier, the
// name (length byte + 13), 2 zero bytes.
OctetsV Forme(std::int32_t famille, std::string_view nom) {
  OctetsV f(L, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), famille);
  f[4] = std::uint8_t(nom.size());
  std::memcpy(f.data() + 5, nom.data(), nom.size());
  return f;
}

struct Appel {
  std::uint32_t famille, sousFamille, code;
  friend bool operator==(const Appel&, const Appel&) = default;
};
void PrintTo(const Appel& a, std::ostream* os) { *os << a.famille << " " << a.sousFamille << " " << std::hex << a.code; }

// The families table: record 1 "CFA" (identifier 100), 2 "Profs" (200), 3 "CCCA" (300).
struct Familles : IReferencesSousFamilles {
  TNumeroArticle NumeroFamille(TIdentifiant id) override {
    for (const auto& [numero, f] : familles)
      if (f.first == id.Valeur) return TNumeroArticle(numero);
    return TNumeroArticle();
  }
  TIdentifiant IdentifiantFamille(TNumeroArticle n) override {
    auto i = familles.find(n.Valeur);
    return i == familles.end() ? TIdentifiant() : TIdentifiant(i->second.first);
  }
  std::string NomFamille(TNumeroArticle n) override {
    auto i = familles.find(n.Valeur);
    return i == familles.end() ? std::string() : i->second.second;
  }
  // CFA and CCCA group subjects, Profs teachers.
  std::uint8_t GenreFamille(TNumeroArticle n) override {
    return familles.count(n.Valeur) ? (n.Valeur == 2 ? GF_Professeurs : GF_Matieres) : 0xFF;
  }
  TNumeroArticle FamilleCFA() override { return TNumeroArticle(1); }
  bool ActivationCFA() override { return cfa; }
  void SupprimerRelationsFamille(TNumeroArticle f, TNumeroArticle s) override {
    appels.push_back({f.Valeur, s.Valeur, CodeCommandeEnCours()});
  }
  std::map<std::uint32_t, std::pair<std::int32_t, std::string>> familles{
      {1, {100, "CFA"}}, {2, {200, "Profs"}}, {3, {300, "CCCA"}}};
  bool cfa = true;
  std::vector<Appel> appels;
};

class TableSousFamilles : public BaseTable {
 protected:
  void Ouvrir(const OctetsV& fichier) {
    sousFamilles = &InstallerModuleSousFamille(*planning);
    sousFamilles->References = &familles;
    BaseTable::Ouvrir(*sousFamilles, fichier);
  }
  // The CFA defaults (records 1 to 5, slots 20 to 100) and "Maths" of the
  // family "Profs" (record 6, slot 120).
  void Remplir() {
    Ouvrir(Libre(L));
    sousFamilles->CreerParDefaut();
    ASSERT_TRUE(sousFamilles->CreerSousFamille("Maths", TNumeroArticle(2)));
    serveur.modifications.clear();
  }
  static OctetsV FichierAvec(std::vector<OctetsV> apres) {
    OctetsV f = Fichier(L, {Forme(100, "T1"), Forme(100, "T2"), Forme(100, "T3"), Forme(100, "A1"), Forme(100, "A2")});
    for (const OctetsV& e : apres) f = Concat(f, e);
    return f;
  }

  Familles familles;
  TModuleSousFamille* sousFamilles = nullptr;
};

TEST_F(TableSousFamilles, LesDefautsDuCFASontEcritsDansLeFichier) {
  Ouvrir(Libre(L));
  EXPECT_EQ(Requete(CM_CREER_SOUS_FAMILLES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*sousFamilles), Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                                           "64 00 00 00 02 54 31 00 00 00 00 00 00 00 00 00 00 00 00 00",
                                           "64 00 00 00 02 54 32 00 00 00 00 00 00 00 00 00 00 00 00 00",
                                           "64 00 00 00 02 54 33 00 00 00 00 00 00 00 00 00 00 00 00 00",
                                           "64 00 00 00 02 41 31 00 00 00 00 00 00 00 00 00 00 00 00 00",
                                           "64 00 00 00 02 41 32 00 00 00 00 00 00 00 00 00 00 00 00 00"}));
}

// Without the activation there is no default, and nothing protects the
// sub-families that bear their names.
TEST_F(TableSousFamilles, SansActivationDuCFAAucunDefautNiProtection) {
  familles.cfa = false;
  Ouvrir(Libre(L));
  EXPECT_EQ(Requete(CM_CREER_SOUS_FAMILLES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*sousFamilles), Libre(L));
  ASSERT_TRUE(sousFamilles->CreerSousFamille("T1", TNumeroArticle(1)));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_SOUS_FAMILLE, 20, Chaine("T4")), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_SOUS_FAMILLES), Octets({"01"}));
  EXPECT_EQ(Disque(*sousFamilles), Fichier(L, {Libre(L)}));
}

// The file a case gives is the slots after the defaults'.
using CasCommande = essai_base::CasCommande<Appel, std::vector<OctetsV>>;

class CommandeSousFamille : public TableSousFamilles, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(CommandeSousFamille, EcritLeFichierDiffuseEtSuitLesRelations) {
  Remplir();
  const CasCommande& c = GetParam();
  VerifierCommande(c, [&] { return Disque(*sousFamilles); }, FichierAvec(c.fichier), familles.appels);
}

const OctetsV kMaths = Forme(200, "Maths");
const OctetsV kLibre = Libre(L);

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeSousFamille,
    ::testing::Values(
        CasCommande{"ParDefautNAjouteRien", CM_CREER_SOUS_FAMILLES_PAR_DEFAUT, 0, {}, Octets({"01"}), {kMaths}},
        CasCommande{"Creation", CM_CREER_SOUS_FAMILLE, 0, Forme(200, "Physique"), Octets({"01 8C 00 00 00"}),
                    {kMaths, Forme(200, "Physique")}, {Diffusion(0, 140, Forme(200, "Physique"))}},
        CasCommande{"CreationDUnNomDUneAutreFamille", CM_CREER_SOUS_FAMILLE, 0, Forme(100, "maths"),
                    Octets({"01 8C 00 00 00"}), {kMaths, Forme(100, "maths")}, {Diffusion(0, 140, Forme(100, "maths"))}},
        CasCommande{"CreationDUnNomDeSaFamilleCasseIgnoree", CM_CREER_SOUS_FAMILLE, 0, Forme(200, "MATHS"),
                    Octets({"00 00 00 00 00"}), {kMaths}},
        // Nothing is answered but the result.
        CasCommande{"CreationDansUneFamilleInconnue", CM_CREER_SOUS_FAMILLE, 0, Forme(999, "Chimie"), Octets({"00"}),
                    {kMaths}},
        CasCommande{"RenommageDUnDefautRefuse", CM_MODIFIER_NOM_SOUS_FAMILLE, 20, Chaine("T9"), Octets({"00"}),
                    {kMaths}},
        CasCommande{"Renommage", CM_MODIFIER_NOM_SOUS_FAMILLE, 120, Chaine("Algebre"), Octets({"01"}),
                    {Forme(200, "Algebre")}, {Diffusion(1, 120, Forme(200, "Algebre"))}},
        CasCommande{"ModificationVersUneAutreFamille", CM_MODIFIER_SOUS_FAMILLE, 120, Forme(300, "Maths"),
                    Octets({"01"}), {Forme(300, "Maths")}, {Diffusion(1, 120, Forme(300, "Maths"))}},
        CasCommande{"ModificationVersUneFamilleInconnue", CM_MODIFIER_SOUS_FAMILLE, 120, Forme(999, "Maths"),
                    Octets({"00"}), {kMaths}},
        CasCommande{"SuppressionDUnDefaut", CM_SUPPRIMER_SOUS_FAMILLE, 20, {}, Octets({"01"}), {kMaths}},
        CasCommande{"SuppressionAvecSesRelations", CM_SUPPRIMER_SOUS_FAMILLE, 120, {}, Octets({"01"}), {kLibre},
                    {Diffusion(2, 120, kLibre)}, {{2, 6, CM_SUPPRIMER_SOUS_FAMILLE}}},
        CasCommande{"SuppressionDeToutGardeLesDefauts", CM_SUPPRIMER_TOUTES_SOUS_FAMILLES, 0, {}, Octets({"01"}),
                    {kLibre}, {Diffusion(2, 120, kLibre)}, {{2, 6, CM_SUPPRIMER_TOUTES_SOUS_FAMILLES}}},
        // T1 (protected), Maths, an unknown identifier: T1 alone is still there.
        CasCommande{"ListeRepondCeuxQuiRestent", CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES, 0,
                    Octets({"03 00 00 00 14 00 00 00 78 00 00 00 E7 03 00 00"}), Octets({"01 01 00 00 00 14 00 00 00"}),
                    {kLibre}, {Diffusion(2, 120, kLibre)}, {{2, 6, CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES}}},
        CasCommande{"ListeVide", CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES, 0, Octets({"00 00 00 00"}), Octets({"01"}),
                    {kMaths}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A sub-family asks the modify right of its family's kind; a list skips
// those the requester may not change and answers them as still there.
TEST_F(TableSousFamilles, UneListeSauteCeQueLeDemandeurNePeutChanger) {
  Remplir();
  ASSERT_TRUE(sousFamilles->CreerSousFamille("Chimie", TNumeroArticle(3)));  // slot 140
  serveur.modifications.clear();
  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierMatieres});
  // Maths, of the teachers' family, and Chimie, of a subjects' family.
  EXPECT_EQ(Requete(CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES, 0, Octets({"02 00 00 00 78 00 00 00 8C 00 00 00"})),
            Octets({"01 01 00 00 00 78 00 00 00"}));
  EXPECT_EQ(Disque(*sousFamilles), FichierAvec({kMaths, kLibre}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{Diffusion(2, 140, kLibre)}));
  // One by one, the same rule: the teachers' one is refused, nothing sent.
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_SOUS_FAMILLE, 120, Chaine("Algebre")), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_SOUS_FAMILLE, 120), Octets({"00"}));
  EXPECT_EQ(Requete(CM_CREER_SOUS_FAMILLE, 0, Forme(200, "Physique")), Octets({"00"}));
  EXPECT_EQ(serveur.modifications.size(), 1u);
  EXPECT_EQ(Disque(*sousFamilles), FichierAvec({kMaths, kLibre}));
}

// The older layouts, read from bytes laid out here by hand: the answers of
// the family "CCCA" (identifier 300) take the names the later bases give
// them, whatever their case; no other family's.
struct CasAncienne {
  const char* nom;
  std::uint32_t version[3];
  std::vector<std::string> noms;  // read from the slots at 20, 40...
};
void PrintTo(const CasAncienne& c, std::ostream* os) { *os << c.nom; }

class AncienneSousFamille : public TableSousFamilles, public ::testing::WithParamInterface<CasAncienne> {};

TEST_P(AncienneSousFamille, RenommeLesReponsesDuCCCA) {
  const CasAncienne& c = GetParam();
  Version(c.version[0], c.version[1], c.version[2]);
  Ouvrir(Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
                 "2C 01 00 00 03 4F 55 49 00 00 00 00 00 00 00 00 00 00 00 00",                 // CCCA "OUI"
                 "2C 01 00 00 03 4E 6F 6E 00 00 00 00 00 00 00 00 00 00 00 00",                 // CCCA "Non"
                 "2C 01 00 00 08 46 41 46 20 28 61 31 29 00 00 00 00 00 00 00",                 // CCCA "FAF (a1)"
                 "2C 01 00 00 0A 41 75 74 72 65 20 28 41 33 29 00 00 00 00 00",                 // CCCA "Autre (A3)"
                 "C8 00 00 00 03 6F 75 69 00 00 00 00 00 00 00 00 00 00 00 00"}));              // Profs "oui"
  std::vector<std::string> noms;
  for (std::int32_t id = 20; id <= 100; id += 20) {
    EXPECT_TRUE(sousFamilles->AllerA(TIdentifiant(id)));
    noms.push_back(sousFamilles->ArticleCourant().Nom.Chaine());
  }
  EXPECT_EQ(noms, c.noms);
  EXPECT_EQ(sousFamilles->ArticleCourant().Famille, 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, AncienneSousFamille,
    ::testing::Values(CasAncienne{"Avant2_0_86", {2, 0, 85}, {"T1", "T2", "FAF (a1)", "Autre (A3)", "oui"}},
                      CasAncienne{"Avant2_0_91", {2, 0, 90}, {"OUI", "Non", "T1", "T3", "oui"}},
                      CasAncienne{"Courante", {2, 0, 91}, {"OUI", "Non", "FAF (a1)", "Autre (A3)", "oui"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A slot whose family is unknown is a conversion error of the reading; the
// sub-family is not in memory.
TEST_F(TableSousFamilles, UneFamilleInconnueDansLeFichierEstUneErreurDeLecture) {
  sousFamilles = &InstallerModuleSousFamille(*planning);
  sousFamilles->References = &familles;
  std::unique_ptr<TErreur> erreur(Lire(*sousFamilles, Fichier(L, {Forme(999, "Perdue")})));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(XiNombreArticles(sousFamilles->Table()), 0u);
}

// The n-th sub-family of a family, in name order, and no further.
TEST_F(TableSousFamilles, LaNiemeSousFamilleResteDansSaFamille) {
  Remplir();
  ASSERT_TRUE(sousFamilles->AllerANiemeSousFamille(2, TNumeroArticle(1)));
  EXPECT_EQ(sousFamilles->ArticleCourant().Nom.Vue(), "A2");
  ASSERT_TRUE(sousFamilles->AllerANiemeSousFamille(5, TNumeroArticle(1)));
  EXPECT_EQ(sousFamilles->ArticleCourant().Nom.Vue(), "T3");
  EXPECT_FALSE(sousFamilles->AllerANiemeSousFamille(6, TNumeroArticle(1)));
  EXPECT_TRUE(sousFamilles->AllerANiemeSousFamille(1, TNumeroArticle(2)));
  EXPECT_FALSE(sousFamilles->AllerANiemeSousFamille(2, TNumeroArticle(2)));
}

// The sub-families of one family in name order, no other family's; the
// action may delete the one it is on; a True answer ends the walk there,
// where the cursor stays unless it is to be put back.
TEST_F(TableSousFamilles, LeParcoursDUneFamilleSuitLesNomsEtSArreteSurOui) {
  Remplir();
  ASSERT_TRUE(sousFamilles->CreerSousFamille("Zoo", TNumeroArticle(2)));
  ASSERT_TRUE(sousFamilles->CreerSousFamille("art", TNumeroArticle(2)));
  ASSERT_TRUE(sousFamilles->CreerSousFamille("Bio", TNumeroArticle(3)));
  std::vector<std::string> vus;
  auto noter = [&] {
    vus.emplace_back(sousFamilles->ArticleCourant().Nom.Vue());
    if (vus.back() == "Maths") {
      EXPECT_TRUE(sousFamilles->SupprimerCourant());
    }
    return false;
  };
  EXPECT_FALSE(sousFamilles->ParcourirSousFamillesDeLaFamille(TNumeroArticle(2), noter, true));
  EXPECT_EQ(vus, (std::vector<std::string>{"art", "Maths", "Zoo"}));

  ASSERT_TRUE(sousFamilles->AllerA(TIdentifiant(20)));
  auto surZoo = [&] { return sousFamilles->ArticleCourant().Nom.Vue() == "Zoo"; };
  EXPECT_TRUE(sousFamilles->ParcourirSousFamillesDeLaFamille(TNumeroArticle(2), surZoo, true));
  EXPECT_EQ(sousFamilles->ArticleCourant().Nom.Vue(), "T1");
  EXPECT_TRUE(sousFamilles->ParcourirSousFamillesDeLaFamille(TNumeroArticle(2), surZoo, false));
  EXPECT_EQ(sousFamilles->ArticleCourant().Nom.Vue(), "Zoo");
  EXPECT_FALSE(sousFamilles->ParcourirSousFamillesDeLaFamille(TNumeroArticle(4), surZoo, false));
}

}  // namespace
