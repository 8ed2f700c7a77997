// The teacher-statuses table: a new base's six statuses and their file
// bytes, the commands through the dispatcher with what reaches the file,
// the clients and the teachers, the default status chosen by ratio, and
// the record layouts of older bases.
#include "planning/tables/Statut.h"

#include <gtest/gtest.h>

#include "SectionEssai.h"

using namespace essai_section;

namespace {

constexpr std::size_t L = 72;
const OctetsV kVide(L, 0xFF);

// The 72-byte form laid out here by hand: name (length byte + 30) at 0,
// a zero byte, quota at 32, T1 at 36, flat T2 at 40, T3 at 44, the default
// mark at 48 and 3 zero bytes, weekly quota at 52, weekly and cycle maxima
// at 56 and 60, the domain's 7 bytes at 64, a zero byte.
struct Forme {
  std::string_view nom;
  std::int32_t quotite = 143500, t1 = 84000, t3 = 18450;
  std::uint8_t defaut = 0;
  std::int32_t t2 = 0, hebdo = 3500, maxSemaine = 0, maxCycle = 0;
  OctetsV domaine = Octets({"FE FF FF FF FF 03 00"});
  operator OctetsV() const {
    OctetsV f(L, 0);
    f[0] = std::uint8_t(nom.size());
    std::memcpy(f.data() + 1, nom.data(), nom.size());
    auto poser = [&f](std::size_t decalage, std::int32_t v) { std::memcpy(f.data() + decalage, &v, 4); };
    poser(32, quotite);
    poser(36, t1);
    poser(40, t2);
    poser(44, t3);
    f[48] = defaut;
    poser(52, hebdo);
    poser(56, maxSemaine);
    poser(60, maxCycle);
    std::copy(domaine.begin(), domaine.end(), f.begin() + 64);
    return f;
  }
};

// "PEG", the default status of a new base, byte by byte.
const OctetsV kPeg = Octets({"03 50 45 47", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                             "00", "8C 30 02 00", "20 48 01 00", "00 00 00 00", "12 48 00 00", "01 00 00 00",
                             "AC 0D 00 00", "00 00 00 00", "00 00 00 00", "FE FF FF FF FF 03 00", "00"});

OctetsV Pett(std::uint8_t defaut = 0) { return Forme{.nom = "PETT", .defaut = defaut}; }
OctetsV Electricite() { return Forme{.nom = "PEPTP \xE9lectricit\xE9", .t1 = 88200}; }
OctetsV Autre() { return Forme{.nom = "PEPTP autre", .t1 = 92400}; }
OctetsV Eps() { return Forme{.nom = "Formateur EPS", .t1 = 92400}; }
OctetsV Sportif() { return Forme{.nom = "Educateur sportif", .t1 = 92400}; }
// Ratio 1: far from the usual one.
OctetsV Vacataire(OctetsV domaine = Octets({"FE FF FF FF FF 03 00"}), std::uint8_t defaut = 0) {
  return Forme{.nom = "Vacataire", .quotite = 100000, .t1 = 50000, .t3 = 0, .defaut = defaut, .domaine = domaine};
}

OctetsV FichierParDefaut(std::initializer_list<OctetsV> suite = {}) {
  OctetsV f = Fichier(L, {kPeg, Pett(), Electricite(), Autre(), Eps(), Sportif()});
  for (const OctetsV& e : suite) f.insert(f.end(), e.begin(), e.end());
  return f;
}

// The parameters of a creation: name (31 bytes) at 0, quota at 32, T1 at 36, T3 at 40.
OctetsV ParametresCreation(std::string_view nom, std::int32_t quotite, std::int32_t t1, std::int32_t t3) {
  OctetsV p(44, 0);
  p[0] = std::uint8_t(nom.size());
  std::memcpy(p.data() + 1, nom.data(), nom.size());
  std::memcpy(p.data() + 32, &quotite, 4);
  std::memcpy(p.data() + 36, &t1, 4);
  std::memcpy(p.data() + 40, &t3, 4);
  return p;
}

struct ProfesseursEnregistres : IReferencesStatut {
  void RemplacerStatutDesProfesseurs(TNumeroArticle s, TNumeroArticle r) override {
    appels.push_back(NoterAppel("professeurs", s, r));
  }
  std::vector<Appel> appels;
};

class TableStatut : public BaseSection {
 protected:
  TableStatut() : BaseSection(".STP") {}
  void OuvrirAvec(const OctetsV& fichier) {
    statut = &InstallerModuleStatut(*planning);
    statut->References = &professeurs;
    Ouvrir(*statut, fichier);
  }
  // A new base's statuses, then "Vacataire" at slot 7 (identifier 504).
  void OuvrirAvecVacataire() {
    OuvrirAvec(OctetsV(L, 0xFF));
    ASSERT_EQ(Requete(CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT), Octets({"01"}));
    ASSERT_EQ(Requete(CM_CREER_STATUT_PROFESSEUR, 0, ParametresCreation("Vacataire", 100000, 50000, 0)),
              Octets({"01 F8 01 00 00"}));
    serveur.modifications.clear();
  }

  ProfesseursEnregistres professeurs;
  TModuleStatut* statut = nullptr;
};

TEST_F(TableStatut, UneNouvelleBaseALesSixStatutsEtPegParDefaut) {
  OuvrirAvec(OctetsV(L, 0xFF));
  EXPECT_EQ(Requete(CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(), FichierParDefaut());
  EXPECT_EQ(statut->NumeroParDefaut(), TNumeroArticle(1));
  // The mark reaches the clients as a change of the created record.
  ASSERT_EQ(serveur.modifications.size(), 7u);
  EXPECT_EQ(serveur.modifications.back(), Diffusion(1, 72, kPeg));
  // Again: the names are taken, and a default status is there.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT), Octets({"01"}));
  EXPECT_TRUE(serveur.modifications.empty());
}

using CasCommande = essai_base::CasCommande<Appel>;

class CommandeStatut : public TableStatut, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(CommandeStatut, RepondEcritDiffuseEtDeplaceLesProfesseurs) {
  OuvrirAvecVacataire();
  const CasCommande& c = GetParam();
  VerifierCommande(c, [&] { return Disque(); }, c.fichier, professeurs.appels);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeStatut,
    ::testing::Values(
        CasCommande{"Creation", CM_CREER_STATUT_PROFESSEUR, 0, ParametresCreation("Contractuel", 143500, 84000, 0),
                    Octets({"01 40 02 00 00"}),
                    FichierParDefaut({Vacataire(), Forme{.nom = "Contractuel", .t3 = 0}}),
                    {Diffusion(0, 576, Forme{.nom = "Contractuel", .t3 = 0})}, {}},
        CasCommande{"CreationCourte", CM_CREER_STATUT_PROFESSEUR, 0, OctetsV(43, 0), Octets({"00"}),
                    FichierParDefaut({Vacataire()}), {}, {}},
        CasCommande{"NomPrisSansEgardALaCasse", CM_CREER_STATUT_PROFESSEUR, 0,
                    ParametresCreation("vacataire", 1, 1, 1), Octets({"00 00 00 00 00"}),
                    FichierParDefaut({Vacataire()}), {}, {}},
        CasCommande{"RenommageDUnStatutParDefaut", CM_MODIFIER_NOM_STATUT_PROFESSEUR, 72, Octets({"03 41 42 43"}),
                    Octets({"00"}), FichierParDefaut({Vacataire()}), {}, {}},
        CasCommande{"SuppressionDUnStatutParDefaut", CM_SUPPRIMER_STATUT_PROFESSEUR, 144, {}, Octets({"01"}),
                    FichierParDefaut({Vacataire()}), {}, {}},
        // Its teachers go to the other status closest to the usual ratio: PEG.
        CasCommande{"SuppressionAvecProfesseurs", CM_SUPPRIMER_STATUT_PROFESSEUR, 504, {}, Octets({"01"}),
                    FichierParDefaut({kVide}), {Diffusion(2, 504, kVide)},
                    {{"professeurs", 7, 1, CM_SUPPRIMER_STATUT_PROFESSEUR, 1}}},
        CasCommande{"SupprimerTousGardeLesSix", CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR, 0, {}, Octets({"01"}),
                    FichierParDefaut({kVide}), {Diffusion(2, 504, kVide)},
                    {{"professeurs", 7, 1, CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR, 2}}},
        CasCommande{"DomaineVideRefuse", CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR, 504, OctetsV(7, 0), Octets({"00"}),
                    FichierParDefaut({Vacataire()}), {}, {}},
        CasCommande{"Domaine", CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR, 504, Octets({"06 00 00 00 00 00 80"}),
                    Octets({"01"}), FichierParDefaut({Vacataire(Octets({"06 00 00 00 00 00 80"}))}),
                    {Diffusion(1, 504, Vacataire(Octets({"06 00 00 00 00 00 80"})))}, {}},
        // {1..41} with 2 added and 5 taken away, on the listed statuses
        // that exist (the unknown identifier 5 is left out).
        CasCommande{"DomaineDeplusieurs", CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF, 0,
                    Octets({"04 00 00 00 00 00 00", "20 00 00 00 00 00 00", "02 00 00 00", "05 00 00 00",
                            "F8 01 00 00"}),
                    Octets({"01"}), FichierParDefaut({Vacataire(Octets({"DE FF FF FF FF 03 00"}))}),
                    {Diffusion(1, 504, Vacataire(Octets({"DE FF FF FF FF 03 00"})))}, {}},
        // A second status marked default: the command does not clear the first.
        CasCommande{"DeuxStatutsParDefaut", CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR, 504, Octets({"01"}),
                    Octets({"01"}), FichierParDefaut({Vacataire(Octets({"FE FF FF FF FF 03 00"}), 1)}),
                    {Diffusion(1, 504, Vacataire(Octets({"FE FF FF FF FF 03 00"}), 1))}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The default status renamed through a whole-record change, then deleted:
// its teachers and the mark go to the other status closest to the usual
// ratio (PETT, as close as PEG was).
TEST_F(TableStatut, SupprimerLeStatutParDefautEnDesigneUnAutre) {
  OuvrirAvecVacataire();
  const OctetsV titulaire = Forme{.nom = "Titulaire", .defaut = 1};
  EXPECT_EQ(Requete(CM_MODIFIER_STATUT_PROFESSEUR, 72, titulaire), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_STATUT_PROFESSEUR, 72), Octets({"01"}));
  EXPECT_EQ(professeurs.appels, (std::vector<Appel>{{"professeurs", 1, 2, CM_SUPPRIMER_STATUT_PROFESSEUR, 1}}));
  EXPECT_EQ(Disque(), Fichier(L, {kVide, Pett(1), Electricite(), Autre(), Eps(), Sportif(), Vacataire()}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{Diffusion(1, 72, titulaire), Diffusion(2, 72, kVide),
                                                         Diffusion(1, 144, Pett(1))}));
  EXPECT_EQ(statut->NumeroParDefaut(), TNumeroArticle(2));
}

// --- the ratio

TEST_F(TableStatut, LeRapportChoisitLePremierDesPlusProchesEtVautZeroSansT1) {
  OuvrirAvecVacataire();
  EXPECT_EQ(statut->StatutDeRapport(4887), TNumeroArticle(1));
  EXPECT_EQ(statut->StatutDeRapport(10000), TNumeroArticle(7));
  EXPECT_EQ(statut->StatutDeRapport(4887, TNumeroArticle(1)), TNumeroArticle(2));
  // (143500 - 88200 - 18450) / 88200 = 0.41780
  EXPECT_EQ(statut->StatutDeRapport(4178), TNumeroArticle(3));
  ASSERT_TRUE(statut->AllerAStatutDeRapport(0));
  EXPECT_EQ(statut->NumeroCourant(), TNumeroArticle(1));
  EXPECT_EQ(statut->ServiceRestantStatutCourant(), 41050);
  EXPECT_EQ(statut->AppliquerRapportStatutCourant(1000), 489);
  EXPECT_EQ(Requete(CM_MODIFIER_T1_STATUT_PROFESSEUR, 504, Octets({"00 00 00 00"})), Octets({"01"}));
  ASSERT_TRUE(statut->AllerA(TIdentifiant(504)));
  EXPECT_EQ(statut->RapportServiceStatutCourant(), 0.0);
  EXPECT_EQ(statut->AppliquerRapportStatutCourant(1000), 0);
}

TEST_F(TableStatut, UneTableVideNAPasDeStatutDeRapport) {
  OuvrirAvec(OctetsV(L, 0xFF));
  EXPECT_EQ(statut->StatutDeRapport(4887), TNumeroArticle());
  EXPECT_FALSE(statut->AllerAStatutDeRapport(0));
}

// --- the record layouts of older bases

struct CasVersion {
  const char* nom;
  TypeVersion version;
  std::size_t longueur;
  OctetsV enregistre;
  OctetsV lu;  // in the current layout
};
void PrintTo(const CasVersion& c, std::ostream* os) { *os << c.nom; }

class LayoutStatut : public TableStatut, public ::testing::WithParamInterface<CasVersion> {};

TEST_P(LayoutStatut, SeLitAvecLesValeursParDefautDeCeQuIlNeContientPas) {
  GlobalesBase().VersionBaseCourante = GetParam().version;
  OuvrirAvec(Fichier(GetParam().longueur, {GetParam().enregistre}));
  ASSERT_EQ(statut->Section()->TailleArticle(), std::int32_t(GetParam().longueur));
  ASSERT_TRUE(statut->AllerA(TIdentifiant(std::int32_t(GetParam().longueur))));
  // Back to the current layout to compare the record read.
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 6, 0, 7, 2);
  TModuleStatut courant(*planning);
  courant.EnregistrerSection(base);
  OctetsV forme(L, 0);
  courant.Serialiser(statut->Table(), forme.data(), GM_Modification);
  EXPECT_EQ(forme, GetParam().lu);
}

// Name "Cadre", quota 1000, T1 600, T3 100, marked default, by hand.
const char* const kNomCadre = "05 43 61 64 72 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

INSTANTIATE_TEST_SUITE_P(
    Cas, LayoutStatut,
    ::testing::Values(
        CasVersion{"Avant316", TypeVersion::De("Base", 3, 1, 5, 9), 48,
                   Octets({kNomCadre, "00", "E8 03 00 00", "58 02 00 00", "64 00 00 00", "01 00 00 00"}),
                   Forme{.nom = "Cadre", .quotite = 1000, .t1 = 600, .t3 = 100, .defaut = 1}},
        // The 20 bytes past the first 45 are not read.
        CasVersion{"Avant503", TypeVersion::De("Base", 5, 0, 2), 68,
                   Octets({kNomCadre, "00", "E8 03 00 00", "58 02 00 00", "64 00 00 00", "01 00 00 00",
                           "11 11 11 11 22 22 22 22 33 33 33 33 44 44 44 44 55 55 55 55"}),
                   Forme{.nom = "Cadre", .quotite = 1000, .t1 = 600, .t3 = 100, .defaut = 1}},
        // An empty stored domain reads as the default one.
        CasVersion{"Courante", TypeVersion::De("Base", 5, 0, 3), 72,
                   Octets({kNomCadre, "00", "E8 03 00 00", "58 02 00 00", "07 00 00 00", "64 00 00 00",
                           "01 00 00 00", "10 0E 00 00", "08 00 00 00", "09 00 00 00", "00 00 00 00 00 00 00", "00"}),
                   Forme{.nom = "Cadre",
                         .quotite = 1000,
                         .t1 = 600,
                         .t3 = 100,
                         .defaut = 1,
                         .t2 = 7,
                         .hebdo = 3600,
                         .maxSemaine = 8,
                         .maxCycle = 9}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
