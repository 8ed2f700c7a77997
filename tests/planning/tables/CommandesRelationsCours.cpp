// The changes of the courses' resources (module 0x1a) driven through the
// dispatcher as client requests over a father course with two children:
// the relations' file slot by slot, the answers and the broadcasts; the
// locks and marks the layers above are asked for, through a recording fake.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "OutilsFamillesCours.h"
#include "planning/base/ContextePlanning.h"

using namespace essai_cours;

namespace {

// The fixture's relations file, slot by slot (OutilsFamillesCours.h);
// weeks: bit w of the 7 bytes is week w (0x3E: weeks 1 to 5).
std::vector<OctetsV> SlotsInitiaux() {
  return {
      Octets({"50 0F 00 00 66 00 00 00 3E 00 00 00 00 00 00 00"}),  // 16: P in 102, weeks 1-5
      Octets({"80 11 00 00 66 00 00 00 1E 00 00 00 00 00 00 00"}),  // 32: C1, 1-4
      Octets({"E0 15 00 00 66 00 00 00 3E 00 00 00 00 00 00 00"}),  // 48: P1
      Octets({"A0 1E 00 00 66 00 00 00 3E 00 00 00 00 00 00 00"}),  // 64: S
      Octets({"D0 20 00 00 66 00 00 00 06 00 00 00 00 00 00 00"}),  // 80: SG, 1-2
      Octets({"D0 20 00 00 66 00 00 00 08 00 00 00 00 00 00 00"}),  // 96: SG, 3
      Octets({"D0 20 00 00 66 00 00 00 30 00 00 00 00 00 00 00"}),  // 112: SG, 4-5
      Octets({"50 0F 00 00 CC 00 00 00 06 00 00 00 00 00 00 00"}),  // 128: P in 204, 1-2
      Octets({"D0 20 00 00 CC 00 00 00 06 00 00 00 00 00 00 00"}),  // 144: SG
      Octets({"D0 20 00 00 CC 00 00 00 06 00 00 00 00 00 00 00"}),  // 160: SG
      Octets({"50 0F 00 00 32 01 00 00 38 00 00 00 00 00 00 00"}),  // 176: P in 306, 3-5
      Octets({"50 0F 00 00 98 01 00 00 C0 00 00 00 00 00 00 00"}),  // 192: P in 408, 6-7
      Octets({"00 23 00 00 98 01 00 00 3E 00 00 00 00 00 00 00"}),  // 208: SA in 408
  };
}

struct CasCommande {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  // Slots changed (from 1; a freed one is Libre) and slots added.
  std::map<std::size_t, OctetsV> changes = {};
  std::vector<OctetsV> ajouts = {};
  // The broadcasts (kind, identifier), when the case checks them.
  std::optional<std::vector<std::pair<int, int>>> diffusions = std::vector<std::pair<int, int>>{};
};
void PrintTo(const CasCommande& c, std::ostream* os) { *os << c.nom; }

class ChangementRessourcesCours : public FamillesCours, public ::testing::WithParamInterface<CasCommande> {
 protected:
  OctetsV Attendu(const std::map<std::size_t, OctetsV>& changes, const std::vector<OctetsV>& ajouts) {
    std::vector<OctetsV> slots = SlotsInitiaux();
    for (const auto& [slot, octets] : changes) slots[slot - 1] = octets;
    slots.insert(slots.end(), ajouts.begin(), ajouts.end());
    OctetsV f = Libre(LRC);
    for (const OctetsV& s : slots) f = Concat(f, s);
    return f;
  }
  std::vector<std::pair<int, int>> Diffusees() {
    std::vector<std::pair<int, int>> d;
    for (const OctetsV& m : serveur.modifications)
      if (m.size() > 5 && m[1] == std::uint8_t(planning->NumerosTablesXi[kGenreTableRelationCours]))
        d.push_back({m[0], LirePetitBoutiste<std::int32_t>(m.data() + 5)});
    return d;
  }
};

TEST_P(ChangementRessourcesCours, EcritLeFichierEtDiffuse) {
  RemplirFamille();
  const CasCommande& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  // Slot by slot, so that a failure names the slot.
  const OctetsV disque = Disque(*relations), attendu = Attendu(c.changes, c.ajouts);
  EXPECT_EQ(disque.size(), attendu.size());
  for (std::size_t i = 0; i < std::min(disque.size(), attendu.size()) / LRC; ++i)
    EXPECT_EQ(OctetsV(disque.begin() + std::ptrdiff_t(i * LRC), disque.begin() + std::ptrdiff_t((i + 1) * LRC)),
              OctetsV(attendu.begin() + std::ptrdiff_t(i * LRC), attendu.begin() + std::ptrdiff_t((i + 1) * LRC)))
        << "slot " << i;
  if (c.diffusions) EXPECT_EQ(Diffusees(), *c.diffusions);
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

const OctetsV L = Libre(LRC);
// Every week of the year.
const char* const kToutes = "FE FF FF FF FF FF 1F";

INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementRessourcesCours,
    ::testing::Values(
        // C1 in 306 for weeks 1-4: cut to the course's weeks 3-5.
        CasCommande{"AjoutCoupeAuxSemainesDuCours", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"32 01 00 00 80 11 00 00 1E 00 00 00 00 00 00"}), Octets({"01 E0 00 00 00"}), {},
                    {Octets({"80 11 00 00 32 01 00 00 18 00 00 00 00 00 00 00"})}, {{{0, 224}}}},
        CasCommande{"UnProfesseurDeuxFois", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"66 00 00 00 50 0F 00 00 3E 00 00 00 00 00 00"}), Octets({"00 00 00 00 00"})},
        // A room group is added once per room it gives.
        CasCommande{"UnGroupeDeSallesDeuxFois", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"CC 00 00 00 D0 20 00 00 06 00 00 00 00 00 00"}), Octets({"01 E0 00 00 00"}), {},
                    {Octets({"D0 20 00 00 CC 00 00 00 06 00 00 00 00 00 00 00"})}, {{{0, 224}}}},
        CasCommande{"HorsDesSemainesDuCours", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"CC 00 00 00 80 11 00 00 10 00 00 00 00 00 00"}), Octets({"00 00 00 00 00"})},
        CasCommande{"CoursInconnu", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"67 00 00 00 80 11 00 00 1E 00 00 00 00 00 00"}), Octets({"00"})},
        CasCommande{"RessourceInconnue", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"32 01 00 00 81 11 00 00 1E 00 00 00 00 00 00"}), Octets({"00"})},
        CasCommande{"AjoutCourt", CM_AJOUTER_RESSOURCE_COURS, 0, Octets({"32 01 00 00 80 11 00 00 1E"}),
                    Octets({"00"})},
        // Weeks 0 and 53 mean nothing: only week 3 is left.
        CasCommande{"SemainesHorsDeLAnnee", CM_AJOUTER_RESSOURCE_COURS, 0,
                    Octets({"32 01 00 00 80 11 00 00 09 00 00 00 00 00 20"}), Octets({"01 E0 00 00 00"}), {},
                    {Octets({"80 11 00 00 32 01 00 00 08 00 00 00 00 00 00 00"})}, {{{0, 224}}}},
        // The second copy of the room group in the father, and the second
        // copy in the child 204; the child 306 has none.
        CasCommande{"RetraitDuPereEtDeSesFils", CM_RETIRER_RELATION_COURS, 96, Octets({"01"}), Octets({"01"}),
                    {{6, L}, {10, L}}, {}, {{{2, 160}, {2, 96}}}},
        CasCommande{"RetraitDuPereSeul", CM_RETIRER_RELATION_COURS, 96, Octets({"00"}), Octets({"01"}), {{6, L}}, {},
                    {{{2, 96}}}},
        CasCommande{"RetraitDuProfesseurDuPereEtDeSesFils", CM_RETIRER_RELATION_COURS, 16, Octets({"01"}),
                    Octets({"01"}), {{1, L}, {8, L}, {11, L}}, {}, {{{2, 128}, {2, 176}, {2, 16}}}},
        CasCommande{"RetraitDUneRelationInconnue", CM_RETIRER_RELATION_COURS, 400, Octets({"01"}), Octets({"00"})},
        CasCommande{"RetraitSansOctet", CM_RETIRER_RELATION_COURS, 96, {}, Octets({"00"})},
        CasCommande{"RetraitDesRelationsDUnCours", CM_RETIRER_RELATIONS_COURS, 204, Octets({"00"}), Octets({"01"}),
                    {{8, L}, {9, L}, {10, L}}, {}, {{{2, 128}, {2, 144}, {2, 160}}}},
        CasCommande{"RetraitDesRelationsDUnCoursInconnu", CM_RETIRER_RELATIONS_COURS, 205, Octets({"00"}),
                    Octets({"00"})},
        // Weeks 6-7 of 6-8 added to the teacher's 3-5 in 306.
        CasCommande{"PresenceAjoutee", CM_AJOUTER_PRESENCE_RESSOURCE_COURS, 0,
                    Octets({"32 01 00 00 50 0F 00 00 C0 00 00 00 00 00 00 C0 01 00 00 00 00 00"}), Octets({"01"}),
                    {{11, Octets({"50 0F 00 00 32 01 00 00 F8 00 00 00 00 00 00 00"})}}, {}, {{{1, 176}}}},
        // A resource not in the course yet: added for those weeks.
        CasCommande{"PresenceDUneNouvelleRessource", CM_AJOUTER_PRESENCE_RESSOURCE_COURS, 0,
                    Octets({"32 01 00 00 80 11 00 00", kToutes, "10 00 00 00 00 00 00"}), Octets({"01"}), {},
                    {Octets({"80 11 00 00 32 01 00 00 10 00 00 00 00 00 00 00"})}, {{{0, 224}}}},
        // Removed, and still False.
        CasCommande{"RessourceRetiree", CM_RETIRER_RESSOURCE_COURS, 0, Octets({"32 01 00 00 50 0F 00 00"}),
                    Octets({"00"}), {{11, L}}, {}, {{{2, 176}}}},
        // The teacher of 306 onto the father: its first relation (the
        // teacher's) rewritten, the others removed with the same copies of
        // the children.
        CasCommande{"DuplicationSurUnCoursPlusGarni", CM_DUPLIQUER_RESSOURCES_COURS, 0,
                    Octets({"32 01 00 00 66 00 00 00", kToutes, "00"}), Octets({"00"}),
                    {{1, Octets({"50 0F 00 00 66 00 00 00 38 00 00 00 00 00 00 00"})},
                     {2, L},
                     {3, L},
                     {4, L},
                     {5, L},
                     {6, L},
                     {7, L},
                     {9, L},
                     {10, L}},
                    {}, std::nullopt},
        // The father onto 306: its teacher rewritten, the others added, cut
        // to 306's weeks 3-5 (the group's weeks 1-2 leave nothing there).
        CasCommande{"DuplicationSurUnCoursMoinsGarni", CM_DUPLIQUER_RESSOURCES_COURS, 0,
                    Octets({"66 00 00 00 32 01 00 00", kToutes, "00"}), Octets({"00"}),
                    {{11, Octets({"50 0F 00 00 32 01 00 00 38 00 00 00 00 00 00 00"})}},
                    {Octets({"80 11 00 00 32 01 00 00 18 00 00 00 00 00 00 00"}),
                     Octets({"E0 15 00 00 32 01 00 00 38 00 00 00 00 00 00 00"}),
                     Octets({"A0 1E 00 00 32 01 00 00 38 00 00 00 00 00 00 00"}),
                     Octets({"D0 20 00 00 32 01 00 00 08 00 00 00 00 00 00 00"}),
                     Octets({"D0 20 00 00 32 01 00 00 30 00 00 00 00 00 00 00"})},
                    std::nullopt},
        // Every relation of the base: an administrator's.
        CasCommande{"ToutRetirerSansEtreAdministrateur", CM_RETIRER_TOUTES_RELATIONS_COURS, 0, {}, Octets({"00"})}),
    [](const auto& info) { return std::string(info.param.nom); });

// What the layers above are asked, and their answers.
struct ExterieurEssai : IRelationsCoursExterieur {
  TModuleCours* cours = nullptr;
  std::int32_t coursProtege = 0;
  TNumeroArticle salleProtegee;
  std::vector<std::string> appels;
  bool CoursProtege() override { return cours->IdentifiantCourant().Valeur == coursProtege; }
  bool RessourceNumeroProtegee(TNumeroArticle r) override { return r == salleProtegee; }
  void MarquerSemainesModifieesRessourcesCours() override {
    appels.push_back("Marquer " + std::to_string(cours->IdentifiantCourant().Valeur));
  }
  void EvaluerCompactabiliteCoursCourant() override {
    appels.push_back("Compacter " + std::to_string(cours->IdentifiantCourant().Valeur));
  }
};

class VerrousRelations : public FamillesCours {
 protected:
  void Preparer() {
    RemplirFamille();
    exterieur.cours = cours;
    relations->Exterieur = &exterieur;
  }
  ExterieurEssai exterieur;
};

TEST_F(VerrousRelations, UnCoursOuUneSalleProtegesNeChangentPas) {
  Preparer();
  exterieur.coursProtege = 204;
  exterieur.salleProtegee = salle;
  const OctetsV avant = Disque(*relations);
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, Octets({"CC 00 00 00 80 11 00 00 06 00 00 00 00 00 00"})),
            Octets({"00"}));
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, Octets({"32 01 00 00 A0 1E 00 00 08 00 00 00 00 00 00"})),
            Octets({"00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 128, Octets({"02 00 00 00 00 00 00"})), Octets({"00"}));
  EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 64, Octets({"00"})), Octets({"00"}));
  EXPECT_EQ(Requete(CM_RETIRER_RELATIONS_COURS, 204, Octets({"00"})), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(exterieur.appels.empty());
  // What is not protected still changes, and the layers are told.
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, Octets({"32 01 00 00 80 11 00 00 08 00 00 00 00 00 00"})),
            Octets({"01 E0 00 00 00"}));
  EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 32, Octets({"01"})), Octets({"01"}));
  EXPECT_EQ(exterieur.appels, (std::vector<std::string>{"Marquer 306", "Compacter 102"}));
}

TEST_F(VerrousRelations, UneDuplicationPeutLaisserLesRessourcesProtegees) {
  Preparer();
  exterieur.salleProtegee = salle;
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCES_COURS, 0, Octets({"66 00 00 00 98 01 00 00", kToutes, "01"})),
            Octets({"00"}));
  ASSERT_TRUE(AllerAuCours(SEUL));
  std::vector<std::int32_t> vues;
  relations->ParcourirRessourcesCours([&] { return vues.push_back(RessourceCourante()), false; }, Semaines::Vide(),
                                      true, true);
  EXPECT_EQ(vues, (std::vector<std::int32_t>{P, C1, P1, SG, SG, SG}));
}

// The weeks the base locked keep the presence they had, whatever the
// request asks.
TEST_F(VerrousRelations, LesSemainesVerrouilleesDeLaBaseGardentLeurPresence) {
  Preparer();
  const TypeDomaineHebdomadaire verrou = Semaines::De({1, 6});
  std::memcpy(planning->Parametres.DomaineVerrouillage.data(), verrou.Octets, 7);
  // Relation 16 (weeks 1-5) asked weeks 2-3: week 1 stays.
  EXPECT_EQ(Requete(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 16, Octets({"0C 00 00 00 00 00 00"})),
            Octets({"01 10 00 00 00"}));
  ASSERT_TRUE(relations->AllerARelationCours(TIdentifiant(16)));
  EXPECT_EQ(relations->ArticleCourant().Semaines, Semaines::De({1, 2, 3}));
  planning->Parametres.DomaineVerrouillage = {};
}

// Weeks 1 and 6 locked by the base: a client's additions, presence added
// and duplication neither add those weeks to a presence nor take them away.
// The course's resources after the request, copy by copy in walk order.
struct CasSemainesVerrouillees {
  const char* nom;
  std::uint32_t code;
  OctetsV parametres;
  OctetsV reponse;
  std::int32_t cours;
  std::vector<std::pair<std::int32_t, Semaines>> presences;
};
void PrintTo(const CasSemainesVerrouillees& c, std::ostream* os) { *os << c.nom; }

class SemainesVerrouilleesRelations : public VerrousRelations,
                                      public ::testing::WithParamInterface<CasSemainesVerrouillees> {
 public:
  static std::vector<CasSemainesVerrouillees> Cas() {
    const Semaines s15 = Semaines::De({1, 2, 3, 4, 5}), s25 = Semaines::De({2, 3, 4, 5});
    return {
        // C1 asked weeks 1-5 in 408: week 1 is not added.
        CasSemainesVerrouillees{"AjoutSansLaSemaineVerrouillee", CM_AJOUTER_RESSOURCE_COURS,
                                Octets({"98 01 00 00 80 11 00 00 3E 00 00 00 00 00 00"}), Octets({"01 E0 00 00 00"}),
                                SEUL, {{P, Semaines::De({6, 7})}, {C1, s25}, {SA, s15}}},
        // Only locked weeks asked: nothing to add.
        CasSemainesVerrouillees{"AjoutDeSemainesVerrouilleesSeules", CM_AJOUTER_RESSOURCE_COURS,
                                Octets({"98 01 00 00 80 11 00 00 02 00 00 00 00 00 00"}), Octets({"00 00 00 00 00"}),
                                SEUL, {{P, Semaines::De({6, 7})}, {SA, s15}}},
        // P (weeks 6-7) in 408 given weeks 1-5: weeks 2-5 join it, not 1.
        CasSemainesVerrouillees{"PresenceAjouteeSansLaSemaineVerrouillee", CM_AJOUTER_PRESENCE_RESSOURCE_COURS,
                                Octets({"98 01 00 00 50 0F 00 00 3E 00 00 00 00 00 00 3E 00 00 00 00 00 00"}),
                                Octets({"01"}), SEUL, {{P, Semaines::De({2, 3, 4, 5, 6, 7})}, {SA, s15}}},
        // 102 copied onto 408 for every week: 408's P keeps week 6 and SA week
        // 1 (neither is reused nor removed); P's copied weeks join its
        // relation, the others come without week 1.
        CasSemainesVerrouillees{"DuplicationGardeLesSemainesVerrouilleesDeLaCible", CM_DUPLIQUER_RESSOURCES_COURS,
                                Octets({"66 00 00 00 98 01 00 00", kToutes, "00"}), Octets({"00"}), SEUL,
                                {{P, Semaines::De({2, 3, 4, 5, 6})},
                                 {C1, Semaines::De({2, 3, 4})},
                                 {P1, s25},
                                 {S, s25},
                                 {SG, Semaines::De({2})},
                                 {SG, Semaines::De({3})},
                                 {SG, Semaines::De({4, 5})},
                                 {SA, Semaines::De({1})}}}};
  }

 protected:
  std::vector<std::pair<std::int32_t, Semaines>> Presences(std::int32_t c) {
    std::vector<std::pair<std::int32_t, Semaines>> vues;
    if (!AllerAuCours(c)) return vues;
    relations->ParcourirRessourcesCours(
        [&] { return vues.push_back({RessourceCourante(), relations->ArticleCourant().Semaines}), false; },
        Semaines::Vide(), true, true);
    return vues;
  }
};

TEST_P(SemainesVerrouilleesRelations, NiAjouteesNiRetirees) {
  Preparer();
  const CasSemainesVerrouillees& c = GetParam();
  const Semaines verrou = Semaines::De({1, 6});
  std::memcpy(planning->Parametres.DomaineVerrouillage.data(), verrou.Octets, 7);
  const auto pere = Presences(PERE);
  EXPECT_EQ(Requete(c.code, 0, c.parametres), c.reponse);
  EXPECT_EQ(Presences(c.cours), c.presences);
  if (c.cours != PERE) EXPECT_EQ(Presences(PERE), pere) << "the source as it was";
  planning->Parametres.DomaineVerrouillage = {};
}

INSTANTIATE_TEST_SUITE_P(Cas, SemainesVerrouilleesRelations, ::testing::ValuesIn(SemainesVerrouilleesRelations::Cas()),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VerrousRelations, UnAdministrateurRetireToutesLesRelations) {
  Preparer();
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_RETIRER_TOUTES_RELATIONS_COURS), Octets({"01"}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
  EXPECT_EQ(Disque(*relations), OctetsV(14 * LRC, 0xFF));
}

}  // namespace
