// The walks between courses and their resources, both ways, over a father
// course with a room group giving it three rooms: a room group once or once
// per relation, the week filters, the actions that delete what they visit,
// and what every walk puts back.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "OutilsFamillesCours.h"
#include "planning/base/ContextePlanning.h"
#include "planning/tables/ParcoursRelationsCours.h"

using namespace essai_cours;

namespace {

class ParcoursCours : public FamillesCours {
 protected:
  // (relation, resource, room group) of each call.
  struct Visite {
    std::int32_t relation, autre;
    int multiple;
    friend bool operator==(const Visite&, const Visite&) = default;
  };
  friend void PrintTo(const Visite& v, std::ostream* os) {
    *os << "{" << v.relation << ", " << v.autre << ", " << v.multiple << "}";
  }
  std::vector<Visite> RessourcesDuPere(bool copie, bool toutes, const Semaines& semaines) {
    std::vector<Visite> v;
    EXPECT_TRUE(AllerAuCours(PERE));
    relations->ParcourirRessourcesCours(
        [&] {
          v.push_back({RelationCourante(), RessourceCourante(), planning->SalleMultipleCourante});
          return false;
        },
        semaines, toutes, copie);
    return v;
  }
  std::vector<Visite> CoursDe(std::int32_t ressource, bool copie, bool toutes, bool vides, const Semaines& semaines) {
    std::vector<Visite> v;
    EXPECT_TRUE(AllerALaRessource(ressource));
    relations->ParcourirCoursRessource(
        [&] {
          EXPECT_EQ(relations->ArticleCourant().Cours, cours->NumeroCourant().Valeur);
          v.push_back({RelationCourante(), CoursCourant(), planning->SalleMultipleCourante});
          return false;
        },
        copie, toutes, vides, semaines);
    return v;
  }
};

TEST_F(ParcoursCours, UnGroupeDeSallesPasseUneFoisAvecSaDerniereRelationOuUneFoisParRelation) {
  RemplirFamille();
  EXPECT_EQ(RessourcesDuPere(false, true, Semaines::Vide()),
            (std::vector<Visite>{{16, P, 0}, {32, C1, 0}, {48, P1, 0}, {64, S, 0}, {112, SG, 1}}));
  EXPECT_EQ(RessourcesDuPere(true, true, Semaines::Vide()),
            (std::vector<Visite>{{16, P, 0}, {32, C1, 0}, {48, P1, 0}, {64, S, 0}, {80, SG, 1}, {96, SG, 1},
                                 {112, SG, 1}}));
  // Week 5: the group's first relation (weeks 1-2) and second (week 3) miss
  // it, the third alone meets it.
  EXPECT_EQ(RessourcesDuPere(false, false, Semaines::De({5})),
            (std::vector<Visite>{{16, P, 0}, {48, P1, 0}, {64, S, 0}, {112, SG, 1}}));
  // The week test of a run is its first relation's: week 1 lists the group.
  EXPECT_EQ(RessourcesDuPere(false, false, Semaines::De({1})).back(), (Visite{112, SG, 1}));
  // No week and not all weeks: nothing at all.
  EXPECT_TRUE(RessourcesDuPere(true, false, Semaines::Vide()).empty());
  ASSERT_TRUE(AllerAuCours(PERE));
  EXPECT_EQ(relations->NombreRessourcesCours(), 7);
  EXPECT_EQ(relations->NombreRessourcesHorsGroupesCoursCourant(), 7);
  EXPECT_EQ(relations->NombreClassesEtPartiesCours(cours->Numero(TIdentifiant(PERE))), 2);
  std::vector<TNumeroArticle> classes;
  relations->ListerClassesEtPartiesCoursCourant(classes);
  EXPECT_EQ(classes, (std::vector<TNumeroArticle>{c1, p1}));
  std::vector<TNumeroArticle> presentes;
  relations->ListerRessourcesCoursSemaines(presentes, Semaines::De({5}));
  EXPECT_EQ(presentes, (std::vector<TNumeroArticle>{prof, p1, salle, groupe}));
  const std::array<std::int32_t, 52> parSemaine = relations->CompterSallesParSemaineCoursCourant(groupe);
  EXPECT_EQ(std::vector<std::int32_t>(parSemaine.begin(), parSemaine.begin() + 6),
            (std::vector<std::int32_t>{1, 1, 1, 1, 1, 0}));
}

TEST_F(ParcoursCours, LesCoursDUnGroupeDeSallesPrennentLUnionDeSesRelationsParCours) {
  RemplirFamille();
  EXPECT_EQ(CoursDe(SG, false, true, false, Semaines::Vide()), (std::vector<Visite>{{112, PERE, 1}, {160, FILS1, 1}}));
  EXPECT_EQ(CoursDe(SG, true, true, false, Semaines::Vide()),
            (std::vector<Visite>{{80, PERE, 1}, {96, PERE, 1}, {112, PERE, 1}, {144, FILS1, 1}, {160, FILS1, 1}}));
  // Week 3: the union of the father's three relations meets it; copy by
  // copy only the relation of week 3 does.
  EXPECT_EQ(CoursDe(SG, false, false, false, Semaines::De({3})), (std::vector<Visite>{{112, PERE, 1}}));
  EXPECT_EQ(CoursDe(SG, true, false, false, Semaines::De({3})), (std::vector<Visite>{{96, PERE, 1}}));
  // Course 408's potential weeks (1-5) do not meet the teacher's weeks 6-7
  // there: visited only for all weeks.
  EXPECT_EQ(CoursDe(P, false, false, false, Semaines::De({6, 7})), (std::vector<Visite>{}));
  EXPECT_EQ(CoursDe(P, false, true, false, Semaines::Vide()).back(), (Visite{192, SEUL, 0}));
  EXPECT_TRUE(CoursDe(P, false, false, false, Semaines::Vide()).empty());
  // The rooms of the group and the group itself.
  std::vector<std::int32_t> vus;
  ASSERT_TRUE(AllerALaRessource(SG));
  relations->ParcourirCoursSallesLiees([&] { return vus.push_back(CoursCourant()), false; }, false, true, false,
                                       Semaines::Vide());
  EXPECT_EQ(vus, (std::vector<std::int32_t>{PERE, FILS1, SEUL}));
  vus.clear();
  relations->ParcourirSallesLiees([&] { return vus.push_back(RessourceCourante()), false; });
  EXPECT_EQ(vus, (std::vector<std::int32_t>{SA, SB}));
  EXPECT_EQ(RessourceCourante(), SG);
}

TEST_F(ParcoursCours, UneActionQuiSupprimeLaRelationCouranteNArretePasLeParcours) {
  RemplirFamille();
  ASSERT_TRUE(AllerAuCours(PERE));
  std::vector<std::int32_t> vues;
  auto supprimer = [&] {
    vues.push_back(RelationCourante());
    relations->SupprimerRelationCoursCourante();
    return false;
  };
  // By genre: the room group is handed from each relation with the last of
  // its run current. From 80 the last is 112, deleted; from 96 (noted
  // before that call) the run now ends at 96 itself; 112, noted after 96,
  // is gone.
  relations->ParcourirRessourcesCoursDuGenre(GR_Salle, supprimer, Semaines::Vide(), true);
  EXPECT_EQ(vues, (std::vector<std::int32_t>{64, 112, 96}));
  vues.clear();
  relations->ParcourirRelationsCoursCourant(supprimer);
  EXPECT_EQ(vues, (std::vector<std::int32_t>{16, 32, 48, 80}));
  EXPECT_EQ(relations->NombreRessourcesCours(), 0);
  vues.clear();
  relations->ParcourirToutesRelationsCours(supprimer);
  EXPECT_EQ(vues, (std::vector<std::int32_t>{128, 144, 160, 176, 192, 208}));
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

TEST_F(ParcoursCours, LesRangsPortentUneRelationDuPereSurLaMemeCopieDuFils) {
  RemplirFamille();
  EXPECT_FALSE(relations->AllerANiemeRelationRessourceCours(cours->Numero(TIdentifiant(PERE)), groupe, 0));
  ASSERT_TRUE(relations->AllerANiemeRelationRessourceCours(cours->Numero(TIdentifiant(PERE)), groupe, 2));
  EXPECT_EQ(RelationCourante(), 96);
  EXPECT_EQ(relations->RangRelationCourante(), 2);
  EXPECT_FALSE(relations->AllerANiemeRelationRessourceCours(cours->Numero(TIdentifiant(PERE)), groupe, 4));
  EXPECT_EQ(RelationCourante(), 96) << "a failed lookup keeps the relation";
  ASSERT_TRUE(AllerAuCours(FILS1));
  ASSERT_TRUE(relations->RepositionnerRelationSurCoursCourant());
  EXPECT_EQ(RelationCourante(), 160);
  // The third copy has no counterpart in the child.
  ASSERT_TRUE(relations->AllerARelationCours(TIdentifiant(112)));
  EXPECT_FALSE(relations->RepositionnerRelationSurCoursCourant());
  // Presence: the teacher is in the father's weeks; a group never counts.
  ASSERT_TRUE(AllerALaRessource(P));
  ASSERT_TRUE(AllerAuCours(SEUL));
  EXPECT_FALSE(relations->RessourceCourantePresenteCoursCourant()) << "weeks 6-7 outside the course's";
  EXPECT_TRUE(relations->RessourceCourantePresenteCours(cours->Numero(TIdentifiant(PERE)), Semaines::De({5, 9})));
  EXPECT_FALSE(relations->RessourceCourantePresenteCours(cours->Numero(TIdentifiant(FILS1)), Semaines::De({3})));
  ASSERT_TRUE(AllerAuCours(PERE));
  EXPECT_TRUE(relations->RessourceCourantePresenteCoursCourant());
}

// The snapshot walker's settings: the course and resource made current as
// asked, the week filter with and without the empty weeks, the answer for
// an entry gone, and one entry per relation or per (course, genre,
// resource) with its weeks joined.
TEST_F(ParcoursCours, LeMarcheurDInstantanesSuitSesReglages) {
  RemplirFamille();
  ASSERT_TRUE(AllerAuCours(PERE));
  TParcoursRelationsCours unique(*relations, true);
  unique.CollecterRelationsCours(cours->NumeroCourant());
  ASSERT_EQ(unique.Entrees().size(), 5u);
  EXPECT_EQ(unique.Entrees().back().Semaines, Semaines::De({1, 2, 3, 4, 5}));

  TParcoursRelationsCours parcours(*relations);
  parcours.CollecterRelationsCours(cours->NumeroCourant());
  parcours.AllerARessource = true;
  parcours.AllerACours = true;
  parcours.ToutesSemaines = false;
  parcours.Semaines = Semaines::De({3});
  std::vector<Visite> vues;
  ASSERT_TRUE(AllerAuCours(SEUL));
  parcours.Parcourir(2, [&] {
    vues.push_back({RelationCourante(), RessourceCourante(), planning->SalleMultipleCourante});
    EXPECT_EQ(CoursCourant(), PERE);
    return false;
  });
  EXPECT_EQ(vues, (std::vector<Visite>{{16, P, 0}, {32, C1, 0}, {48, P1, 0}, {64, S, 0}, {96, SG, 1}}));
  EXPECT_EQ(CoursCourant(), SEUL);
  // An entry whose relation is gone answers the setting.
  ASSERT_TRUE(relations->AllerARelationCours(TIdentifiant(16)));
  relations->SupprimerRelationCoursCourante();
  parcours.ToutesSemaines = true;
  parcours.ReponseSiAbsent = true;
  std::int32_t appels = 0;
  EXPECT_TRUE(parcours.Parcourir(0, [&] { return ++appels, false; }));
  EXPECT_EQ(appels, 0);
}

// Whatever the action does to the cursors and whenever it answers True,
// every walk gives back the course, the resource, the relation and
// SalleMultipleCourante it found, over random starting points.
TEST_F(ParcoursCours, ChaqueParcoursRendCeQuIlADeplace) {
  RemplirFamille();
  std::mt19937 alea(20261217);
  const std::vector<std::int32_t> lesCours = {PERE, FILS1, FILS2, SEUL, ORPHELIN};
  const std::vector<std::int32_t> lesRessources = {P, C1, P1, S, SG, SA, SB, 560};
  const std::vector<std::int32_t> lesRelations = {16, 48, 96, 144, 176, 208};
  auto choisir = [&](const std::vector<std::int32_t>& v) { return v[alea() % v.size()]; };
  // The walks of the relations keep the course, resource and relation
  // cursors; those of the families, the course and family cursors.
  auto action = [&] {
    AllerAuCours(choisir(lesCours));
    AllerALaRessource(choisir(lesRessources));
    relations->AllerARelationCours(TIdentifiant(choisir(lesRelations)));
    planning->SalleMultipleCourante = std::uint8_t(alea() % 3);
    return alea() % 4 == 0;
  };
  // The snapshot walks keep the relation cursor alone; the walk of the
  // rooms of a group, the resource cursor alone.
  auto actionRelation = [&] {
    relations->AllerARelationCours(TIdentifiant(choisir(lesRelations)));
    return alea() % 4 == 0;
  };
  auto actionRessource = [&] {
    AllerALaRessource(choisir(lesRessources));
    return alea() % 4 == 0;
  };
  auto actionFamille = [&] {
    AllerAuCours(choisir(lesCours));
    parentes->AllerARelationParenteCours(TIdentifiant(alea() % 2 ? 8 : 16));
    return alea() % 4 == 0;
  };
  const Semaines semaines = Semaines::De({1, 3, 8});
  const std::vector<std::pair<std::string, std::function<void()>>> parcours = {
      {"RessourcesCours", [&] { relations->ParcourirRessourcesCours(action, semaines, false, true); }},
      {"RessourcesCoursTout", [&] { relations->ParcourirRessourcesCours(action, semaines, true, false); }},
      {"CoursRessource", [&] { relations->ParcourirCoursRessource(action, false, false, false, semaines); }},
      {"CoursRessourceCopies", [&] { relations->ParcourirCoursRessource(action, true, true, true, semaines); }},
      {"CoursSallesLiees", [&] { relations->ParcourirCoursSallesLiees(action, false, true, false, semaines); }},
      {"DuGenre", [&] { relations->ParcourirRessourcesCoursDuGenre(GR_Salle, action, semaines, true); }},
      {"SallesLiees", [&] { relations->ParcourirSallesLiees(actionRessource); }},
      {"RelationsCours", [&] { relations->ParcourirRelationsCoursCourant(actionRelation); }},
      {"RelationsPaire", [&] { relations->ParcourirRelationsRessourceCoursCourants(actionRelation); }},
      {"Toutes", [&] { relations->ParcourirToutesRelationsCours(actionRelation); }},
      {"Compteurs", [&] { relations->NombreRessourcesHorsGroupesCoursCourant(); }},
      {"Presence", [&] { relations->RessourceCourantePresenteCoursCourant(); }},
      {"CoursFils", [&] { parentes->ParcourirCoursFils(actionFamille, alea() % 2 == 0); }},
      {"CoursFreres", [&] { parentes->ParcourirCoursFreres(actionFamille, alea() % 2 == 0); }},
      {"RelationsCoursFils", [&] { parentes->ParcourirRelationsCoursFils(actionFamille); }},
      {"DomainePere", [&] { parentes->DomaineDuCoursPere(); }},
  };
  for (int essai = 0; essai < 40; ++essai) {
    for (const auto& [nom, parcourir] : parcours) {
      AllerAuCours(choisir(lesCours));
      AllerALaRessource(choisir(lesRessources));
      relations->AllerARelationCours(TIdentifiant(choisir(lesRelations)));
      parentes->AllerARelationParenteCours(TIdentifiant(8));
      planning->SalleMultipleCourante = 7;
      const std::int32_t c = CoursCourant(), r = RessourceCourante(), l = RelationCourante();
      parcourir();
      EXPECT_EQ(CoursCourant(), c) << nom;
      EXPECT_EQ(RessourceCourante(), r) << nom;
      EXPECT_EQ(RelationCourante(), l) << nom;
      EXPECT_EQ(parentes->IdentifiantCourant().Valeur, 8) << nom;
      EXPECT_EQ(planning->SalleMultipleCourante, 7) << nom;
      // The walks make records current in place: each buffer is left
      // holding its current record, as a copying walk leaves it.
      for (TModuleTable* m : std::initializer_list<TModuleTable*>{cours, ressources, relations}) {
        const TypeTableXi t = m->Poignee();
        EXPECT_FALSE(XiEnPlace(t)) << nom;
        const std::uint8_t* stocke = XiArticleEnPlace(t, XiNumeroCourant(t));
        ASSERT_NE(stocke, nullptr) << nom;
        EXPECT_EQ(std::memcmp(t, stocke, m->Description().TailleArticle), 0) << nom;
      }
    }
  }
}

// The resources a walk visits, and the courses the other walk visits, are
// current in place, and so is each relation: an action reads each one as
// stored, through ArticleCourant or the buffer that Table() gives, and one
// that changes the visited record through Article() and writes it changes
// that record alone, the next visits reading their own.
TEST_F(ParcoursCours, UneActionLitEtChangeLArticleVisiteCommeSIlEtaitCopie) {
  RemplirFamille();
  auto stocke = [](TModuleTable& m) {
    const TypeTableXi t = m.Poignee();
    return std::string(reinterpret_cast<const char*>(XiArticleEnPlace(t, XiNumeroCourant(t))),
                       m.Description().TailleArticle);
  };
  auto vue = [](const auto& article) { return std::string(reinterpret_cast<const char*>(&article), sizeof article); };
  std::vector<std::int32_t> effectifs;
  ASSERT_TRUE(AllerAuCours(PERE));
  relations->ParcourirRessourcesCours(
      [&] {
        EXPECT_EQ(vue(ressources->ArticleCourant()), stocke(*ressources));
        EXPECT_EQ(vue(relations->ArticleCourant()), stocke(*relations));
        effectifs.push_back(ressources->ArticleCourant().EffectifSaisi);
        if (RessourceCourante() == S) {
          ressources->Article().EffectifSaisi = 77;
          EXPECT_TRUE(XiModifier(ressources->Poignee()));
          relations->Article().Semaines = Semaines::De({9});
          EXPECT_TRUE(XiModifier(relations->Poignee()));
        } else {
          EXPECT_NE(relations->ArticleCourant().Semaines, Semaines::De({9}));
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(ressources->Table()), sizeof(TArticleRessource)),
                    stocke(*ressources));
        }
        return false;
      },
      Semaines::Vide(), true, false);
  ASSERT_EQ(effectifs.size(), 5u);
  ASSERT_TRUE(AllerALaRessource(S));
  EXPECT_EQ(ressources->ArticleCourant().EffectifSaisi, 77);
  std::vector<TypeDomaineHebdomadaire> semainesDeS;
  relations->ParcourirRelationsRessourceCours(ressources->NumeroCourant(), cours->NumeroCourant(), [&] {
    semainesDeS.push_back(relations->ArticleCourant().Semaines);
    return false;
  });
  EXPECT_EQ(semainesDeS, std::vector<TypeDomaineHebdomadaire>{Semaines::De({9})});
  ASSERT_TRUE(AllerALaRessource(P));
  EXPECT_EQ(ressources->ArticleCourant().EffectifSaisi, effectifs[0]);

  std::vector<std::int32_t> vus;
  relations->ParcourirCoursRessource(
      [&] {
        EXPECT_EQ(vue(cours->ArticleCourant()), stocke(*cours));
        EXPECT_EQ(vue(relations->ArticleCourant()), stocke(*relations));
        vus.push_back(CoursCourant());
        if (CoursCourant() == FILS1) {
          cours->Article().Effectif = 31;
          EXPECT_TRUE(XiModifier(cours->Poignee()));
        }
        return false;
      },
      false, true, true, Semaines::Vide());
  EXPECT_EQ(vus, (std::vector<std::int32_t>{PERE, FILS1, FILS2, SEUL}));
  ASSERT_TRUE(AllerAuCours(FILS1));
  EXPECT_EQ(cours->ArticleCourant().Effectif, 31);
  ASSERT_TRUE(AllerAuCours(FILS2));
  EXPECT_NE(cours->ArticleCourant().Effectif, 31);
}

}  // namespace
