// The rectangle commands of the unavailabilities through the dispatcher:
// days x places to ranges, one element and lists with their counters, the
// locks of a course or resource (a recording fake of the later layer),
// the rights, the locked weeks, and the room rules between a room group
// and its rooms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutilsFamillesCours.h"
#include "OutilsIndisponibilites.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"

using namespace essai_cours;
using essai_ressources::TousLesDroits;

namespace {

constexpr std::size_t LD = kTailleFormeDisponibilite;
using Plages = std::vector<TPlageIndisponibilite>;
// The family's courses and resources (see OutilsFamillesCours.h).
constexpr std::int32_t kPere = 102, kFils1 = 204, kSeul = 408, kProf = 3920, kSalle = 7840, kGroupe = 8400,
                       kSalleA = 8960, kSalleB = 9520;

Semaines Sem(std::initializer_list<int> s) { return Semaines::De(s); }

// kind, weeks, first and last day, first and last place of the day.
OctetsV Rectangle(std::uint8_t genre, const Semaines& semaines, std::int32_t j1, std::int32_t j2, std::int32_t p1,
                  std::int32_t p2) {
  OctetsV o(24, 0);
  o[0] = genre;
  std::memcpy(o.data() + 1, semaines.Octets, 7);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 8, j1);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 12, j2);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 16, p1);
  EcrirePetitBoutiste<std::int32_t>(o.data() + 20, p2);
  return o;
}

OctetsV Liste(std::initializer_list<std::int32_t> identifiants) {
  OctetsV o(4, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), std::int32_t(identifiants.size()));
  for (std::int32_t id : identifiants) {
    OctetsV x(4, 0);
    EcrirePetitBoutiste<std::int32_t>(x.data(), id);
    o = Concat(o, x);
  }
  return o;
}

// The locks of the later layer: those listed are locked; every question
// is noted with the element current when it was asked.
struct ProtectionsEssai : IProtectionsDisponibilite {
  TModuleCours** cours = nullptr;
  TModuleRessource** ressources = nullptr;
  std::vector<std::int32_t> coursProteges, ressourcesProtegees;
  std::vector<std::string> appels;
  bool CoursProtege() override {
    const std::int32_t id = (*cours)->IdentifiantCourant().Valeur;
    appels.push_back("CoursProtege " + std::to_string(id));
    return std::find(coursProteges.begin(), coursProteges.end(), id) != coursProteges.end();
  }
  bool RessourceProtegee() override {
    const std::int32_t id = (*ressources)->IdentifiantCourant().Valeur;
    appels.push_back("RessourceProtegee " + std::to_string(id));
    return std::find(ressourcesProtegees.begin(), ressourcesProtegees.end(), id) != ressourcesProtegees.end();
  }
};

// Five days of twenty places (0 to 99). The teacher has an undesirable
// range; the room group SG (rooms SA and SB) is unavailable on day 0 in
// weeks 1-5; SA on day 0 at 5-9 in weeks 3-4.
class CommandesIndisponibilites : public FamillesCours {
 protected:
  CommandesIndisponibilites() {
    RemplirFamille();
    EXPECT_TRUE(planning->Grille.Definir(5, 10, 2));
    irs = &InstallerModuleDisponibiliteRessource(*planning);
    Ouvrir(*irs, Fichier(LD, {FormeIndisponibilite(kGroupe, GI_Indisponible, 0, 19, Semaines::De({1, 2, 3, 4, 5})),
                              FormeIndisponibilite(kSalleA, GI_Indisponible, 5, 9, Sem({3, 4}))}));
    icr = &InstallerModuleDisponibiliteCours(*planning);
    Ouvrir(*icr, Libre(LD));
    protections.cours = &cours;
    protections.ressources = &ressources;
    irs->Protections = &protections;
    icr->Protections = &protections;
    serveur.modifications.clear();
  }
  ~CommandesIndisponibilites() override {
    if (irs) irs->Protections = nullptr;
    if (icr) icr->Protections = nullptr;
  }
  Plages DuCours(std::int32_t id) { return icr->Plages(cours->Numero(TIdentifiant(id)), GI_Indisponible); }
  Plages DeLaRessource(std::int32_t id, std::uint8_t genre = GI_Indisponible) {
    return irs->Plages(ressources->Numero(TIdentifiant(id)), genre);
  }

  TModuleDisponibiliteRessource* irs = nullptr;
  TModuleDisponibiliteCours* icr = nullptr;
  ProtectionsEssai protections;
};

const Semaines s12 = Sem({1, 2}), s15 = Sem({1, 2, 3, 4, 5});

// --- days x places to ranges

struct CasRectangle {
  const char* nom;
  std::int32_t j1, j2, p1, p2;
  Plages plages;
};
void PrintTo(const CasRectangle& c, std::ostream* os) { *os << c.nom; }

class RectangleEnPlages : public ::testing::TestWithParam<CasRectangle> {};

TEST_P(RectangleEnPlages, UnePlageOuUneParJour) {
  const CasRectangle& c = GetParam();
  TGrillePlaces g;
  ASSERT_TRUE(g.Definir(5, 10, 2));
  TRectangleIndisponibilite r;
  r.Genre = GI_Indisponible;
  r.Semaines = s12;
  r.PremierJour = c.j1, r.DernierJour = c.j2, r.PremierePlace = c.p1, r.DernierePlace = c.p2;
  EXPECT_EQ(PlagesRectangle(g, r), c.plages);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RectangleEnPlages,
    ::testing::Values(CasRectangle{"JoursEntiers", 0, 4, 0, 19, {{0, 99, s12}}},
                      CasRectangle{"UnSeulJour", 2, 2, 3, 7, {{43, 47, s12}}},
                      CasRectangle{"UnePlageParJour", 0, 4, 2, 5,
                                   {{2, 5, s12}, {22, 25, s12}, {42, 45, s12}, {62, 65, s12}, {82, 85, s12}}},
                      CasRectangle{"DebutDeJourneeSurDeuxJours", 1, 2, 0, 9, {{20, 29, s12}, {40, 49, s12}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- one course

// A child's rectangle goes to its father, answered with its code; the
// requester's other clients hear of the new record.
TEST_F(CommandesIndisponibilites, UnRectangleDUnFilsVaAuPereEtRepondSonCode) {
  Droits(TousLesDroits());
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kFils1, Rectangle(GI_Indisponible, s12, 0, 4, 2, 5)),
            Octets({"01 00"}));
  EXPECT_EQ(DuCours(kPere), (Plages{{2, 5, s12}, {22, 25, s12}, {42, 45, s12}, {62, 65, s12}, {82, 85, s12}}));
  EXPECT_EQ(serveur.modifications.size(), 5u);
  EXPECT_EQ(protections.appels, std::vector<std::string>{"CoursProtege 204"});
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_RETIRER_INDISPONIBILITE_JOURS_COURS, kPere, Rectangle(GI_Indisponible, Sem({1}), 0, 4, 0, 19)),
            Octets({"01 00"}));
  EXPECT_EQ(DuCours(kPere), (Plages{{2, 5, Sem({2})}, {22, 25, Sem({2})}, {42, 45, Sem({2})}, {62, 65, Sem({2})},
                                     {82, 85, Sem({2})}}));
}

struct CasRefus {
  const char* nom;
  std::uint32_t code;
  std::int32_t valeur;
  OctetsV parametres;
  std::vector<std::size_t> droits;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusCommandes : public CommandesIndisponibilites, public ::testing::WithParamInterface<CasRefus> {};

// A locked course or resource, a requester without the right, an unknown
// element, a rectangle off the grid or reversed, a kind it does not know,
// or a short or overlong record: False, nothing changed or sent.
TEST_P(RefusCommandes, RefuseSansRienChanger) {
  const CasRefus& c = GetParam();
  protections.coursProteges = {kSeul};
  protections.ressourcesProtegees = {kProf};
  Droits(c.droits);
  const OctetsV avantCours = Disque(*icr), avantRessources = Disque(*irs);
  EXPECT_EQ(Requete(c.code, std::uint32_t(c.valeur), c.parametres), Octets({"00"}));
  EXPECT_EQ(Disque(*icr), avantCours);
  EXPECT_EQ(Disque(*irs), avantRessources);
  EXPECT_TRUE(serveur.modifications.empty());
}

const OctetsV kBon = Rectangle(GI_Indisponible, s12, 0, 1, 0, 3);

INSTANTIATE_TEST_SUITE_P(
    Cas, RefusCommandes,
    ::testing::Values(
        CasRefus{"CoursVerrouille", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kSeul, kBon, TousLesDroits()},
        CasRefus{"RessourceVerrouillee", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kProf, kBon, TousLesDroits()},
        CasRefus{"SansDroitDeModifierLesCours", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere, kBon,
                 {DF_ModifierEnseignants, DF_ModifierSalles}},
        CasRefus{"SansDroitSurLesSalles", CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE, kGroupe, kBon,
                 {DF_ModifierCours, DF_ModifierEnseignants}},
        CasRefus{"CoursInconnu", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, 9999, kBon, TousLesDroits()},
        CasRefus{"JourHorsGrille", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere,
                 Rectangle(GI_Indisponible, s12, 3, 5, 0, 3), TousLesDroits()},
        CasRefus{"PlaceHorsJournee", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kSalle,
                 Rectangle(GI_Indisponible, s12, 0, 0, 10, 20), TousLesDroits()},
        CasRefus{"JoursInverses", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere,
                 Rectangle(GI_Indisponible, s12, 2, 1, 0, 3), TousLesDroits()},
        CasRefus{"PlacesInversees", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere,
                 Rectangle(GI_Indisponible, s12, 0, 1, 4, 3), TousLesDroits()},
        CasRefus{"JourNegatif", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere,
                 Rectangle(GI_Indisponible, s12, -1, 1, 0, 3), TousLesDroits()},
        CasRefus{"GenreInconnu", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere, Rectangle(2, s12, 0, 1, 0, 3),
                 TousLesDroits()},
        CasRefus{"RectangleCourt", CM_AJOUTER_INDISPONIBILITE_JOURS_COURS, kPere, OctetsV(kBon.begin(), kBon.end() - 1),
                 TousLesDroits()},
        CasRefus{"ListePlusLongueQueLesOctets", CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_COURS, 0,
                 Concat(kBon, Octets({"03 00 00 00 66 00 00 00"})), TousLesDroits()}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- lists of courses

// The counters: done, done in part, locked; an unknown course is left out.
TEST_F(CommandesIndisponibilites, UneListeDeCoursRepondSesCompteurs) {
  protections.coursProteges = {kSeul};
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_COURS, 0,
                    Concat(Rectangle(GI_Indesirable, s12, 1, 1, 0, 3), Liste({kFils1, 9999, kSeul}))),
            Octets({"01 01 00 00 00 00 00 00 00 01 00 00 00"}));
  EXPECT_EQ(icr->Plages(cours->Numero(TIdentifiant(kPere)), GI_Indesirable), (Plages{{20, 23, s12}}));
  EXPECT_EQ(protections.appels, (std::vector<std::string>{"CoursProtege 204", "CoursProtege 408"}));
}

// --- resources

// The base's locked weeks are never added to a resource.
TEST_F(CommandesIndisponibilites, LesSemainesVerrouilleesNeChangentJamais) {
  planning->Parametres.DomaineVerrouillage = {0x02, 0, 0, 0, 0, 0, 0};  // week 1
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kProf, Rectangle(GI_Indesirable, s12, 0, 0, 0, 3)),
            Octets({"01 00"}));
  EXPECT_EQ(DeLaRessource(kProf, GI_Indesirable), (Plages{{0, 3, Sem({2})}}));
}

struct CasSalle {
  const char* nom;
  std::uint32_t code;
  std::int32_t salle;
  OctetsV rectangle;
  OctetsV reponse;
  std::int32_t verifiee;
  Plages apres;
};
void PrintTo(const CasSalle& c, std::ostream* os) { *os << c.nom; }

class ReglesSalles : public CommandesIndisponibilites, public ::testing::WithParamInterface<CasSalle> {};

// A room of a group is unavailable only where its group is (in its
// weeks), done in part when the group does not cover the rectangle; a
// room group keeps its unavailability wherever one of its rooms is
// unavailable, done in part then; a room of no group has no rule.
TEST_P(ReglesSalles, LaSalleSuitSonGroupeEtLeGroupeSesSalles) {
  const CasSalle& c = GetParam();
  EXPECT_EQ(Requete(c.code, std::uint32_t(c.salle), c.rectangle), c.reponse);
  EXPECT_EQ(DeLaRessource(c.verifiee), c.apres);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ReglesSalles,
    ::testing::Values(
        CasSalle{"SalleSousSonGroupe", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kSalleB,
                 Rectangle(GI_Indisponible, s12, 0, 0, 2, 4), Octets({"01 00"}), kSalleB, {{2, 4, s12}}},
        CasSalle{"SalleHorsDuGroupeNObtientRien", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kSalleB,
                 Rectangle(GI_Indisponible, s12, 1, 1, 2, 4), Octets({"01 01"}), kSalleB, {}},
        CasSalle{"SalleEnPartieSousSonGroupe", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kSalleB,
                 Rectangle(GI_Indisponible, Sem({5, 6}), 0, 1, 2, 4), Octets({"01 01"}), kSalleB,
                 {{2, 4, Sem({5})}}},
        CasSalle{"IndesirableSansRegle", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kSalleB,
                 Rectangle(GI_Indesirable, s12, 1, 1, 2, 4), Octets({"01 00"}), kSalleB, {}},
        CasSalle{"SalleSansGroupe", CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, kSalle,
                 Rectangle(GI_Indisponible, s12, 1, 1, 2, 4), Octets({"01 00"}), kSalle, {{22, 24, s12}}},
        CasSalle{"LeGroupeGardeLesSemainesDeSaSalle", CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE, kGroupe,
                 Rectangle(GI_Indisponible, s15, 0, 0, 0, 19), Octets({"01 01"}), kGroupe,
                 {{5, 9, Sem({3, 4})}}},
        CasSalle{"LeGroupeSansSalleIndisponibleSeRetireEntier", CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE, kGroupe,
                 Rectangle(GI_Indisponible, s12, 0, 0, 0, 19), Octets({"01 00"}), kGroupe,
                 {{0, 19, Sem({3, 4, 5})}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A list with a room group and its two rooms: the group is handled first
// when adding (so both rooms find it unavailable: all done), last when
// removing (so no room keeps it: all done).
TEST_F(CommandesIndisponibilites, LeGroupePasseAvantSesSallesEnAjoutEtApresEnRetrait) {
  const OctetsV jour1 = Rectangle(GI_Indisponible, s12, 1, 1, 0, 19);
  EXPECT_EQ(Requete(CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_RESSOURCES, 0,
                    Concat(jour1, Liste({kSalleA, kSalleB, kGroupe}))),
            Octets({"01 03 00 00 00 00 00 00 00 00 00 00 00"}));
  for (std::int32_t s : {kGroupe, kSalleA, kSalleB})
    EXPECT_EQ(DeLaRessource(s).back(), (TPlageIndisponibilite{20, 39, s12})) << s;
  EXPECT_EQ(protections.appels, (std::vector<std::string>{"RessourceProtegee 8400", "RessourceProtegee 8960",
                                                          "RessourceProtegee 9520"}));
  EXPECT_EQ(Requete(CM_RETIRER_INDISPONIBILITE_JOURS_LISTE_RESSOURCES, 0,
                    Concat(jour1, Liste({kGroupe, kSalleA, kSalleB}))),
            Octets({"01 03 00 00 00 00 00 00 00 00 00 00 00"}));
  EXPECT_EQ(DeLaRessource(kGroupe), (Plages{{0, 19, s15}}));
}

// --- the place set of a course's unavailabilities

TEST_F(CommandesIndisponibilites, LEnsembleDePlacesDUnCoursEtSonRemplacement) {
  ASSERT_TRUE(icr->AjouterIndisponibilite(cours->Numero(TIdentifiant(kPere)), 3, 5, s12, GI_Indisponible));
  ASSERT_TRUE(icr->AjouterIndisponibilite(cours->Numero(TIdentifiant(kPere)), 40, 41, Sem({9}), GI_Indisponible));
  ASSERT_TRUE(AllerAuCours(kFils1));
  TypeEnsemblePlaces e = CreerEnsemblePlaces(planning->Grille);
  icr->EnsemblePlacesIndisponibilitesCours(e, GI_Indisponible);
  TypeEnsemblePlaces attendu = CreerEnsemblePlaces(planning->Grille);
  MarquerPlagePlaces(attendu, 3, 5);
  MarquerPlagePlaces(attendu, 40, 41);
  EXPECT_EQ(e, attendu);
  // Weeks 1-2 become places 10-12 and 50; week 9 is left as it was.
  TypeEnsemblePlaces nouvel = CreerEnsemblePlaces(planning->Grille);
  MarquerPlagePlaces(nouvel, 10, 12);
  MarquerPlagePlaces(nouvel, 50, 50);
  EXPECT_FALSE(icr->DefinirIndisponibilitesCoursDepuisPlaces(nouvel, GI_Indisponible, s12));
  EXPECT_EQ(DuCours(kPere), (Plages{{10, 12, s12}, {40, 41, Sem({9})}, {50, 50, s12}}));
  EXPECT_EQ(CoursCourant(), kFils1);
}

}  // namespace
