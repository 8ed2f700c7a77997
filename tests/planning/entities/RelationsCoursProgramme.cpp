// The courses' resources and families through the program's wiring: the
// commands of modules 0x1a and 0x1b as client requests, the deletion of a
// resource or a course taking its relations along, and the rooms and sites
// the used sites of a course see; in memory, broadcast, on disk after a
// save and a read.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BaseEntites.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/SitesUtilises.h"

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

namespace {

constexpr std::size_t LC = kTailleFormeCours, LRC = kTailleFormeRelationCours, LRP = kTailleFormeRelationParenteCours;

OctetsV SlotCours(std::uint8_t parente, std::uint8_t etat, const Semaines& domaine, const Semaines& potentiel,
                  std::int32_t site = 0) {
  OctetsV f(LC, 0);
  f[0] = parente;
  f[1] = etat;
  std::memcpy(f.data() + 2, domaine.Octets, 7);
  std::memcpy(f.data() + 9, potentiel.Octets, 7);
  f[21] = 1;
  f[23] = 1;
  EcrirePetitBoutiste<std::int32_t>(f.data() + 98, site);
  return f;
}
OctetsV SlotRelation(std::int32_t ressource, std::int32_t cours, const Semaines& semaines) {
  OctetsV f(LRC, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), ressource);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, cours);
  std::memcpy(f.data() + 8, semaines.Octets, 7);
  return f;
}
OctetsV Semaine(const Semaines& s) { return OctetsV(s.Octets, s.Octets + 7); }

// Courses 102 (father, placed, weeks 1-5), 204 (its child, weeks 1-2), 306
// (a child not yet linked), 408 (independent, on site Nord); a teacher, a
// class, a room on site Sud and a room group of three rooms.
class RelationsCoursProgramme : public BaseEntites {
 protected:
  static constexpr std::int32_t PERE = 102, FILS = 204, FILS2 = 306, SEUL = 408;

  void Preparer() {
    TSites& sites = *InstanceSites();
    nord = sites.ModuleSites().Numero(
        TIdentifiant(IdentifiantCree(Requete(CM_CREER_SITE, 0, Cat({Fixe("Nord", 30), OctetsV{0}, Entier(0xFF)})))));
    sud = sites.ModuleSites().Numero(
        TIdentifiant(IdentifiantCree(Requete(CM_CREER_SITE, 0, Cat({Fixe("Sud", 30), OctetsV{0}, Entier(0xFF)})))));
    TModuleRessource& r = *ModuleRessource();
    prof = r.CreerRessource(GR_Professeur, "P", "Prof", "");
    classe = r.CreerRessource(GR_Classe, "C", "Classe", "");
    salle = r.CreerRessource(GR_Salle, "S", "Salle", "");
    groupe = r.CreerRessource(GR_Salle, "SG", "Groupe", "");
    ASSERT_TRUE(r.AllerARessource(salle) && r.ModifierSiteRessourceCourante(sud));
    ASSERT_TRUE(r.AllerARessource(groupe) && r.ModifierSiteRessourceCourante(nord));
    r.Article().NombreSalles = 3;
    ASSERT_TRUE(r.EnregistrerEffectifCourant(r.ArticleCourant().EffectifCalcule));
    P = r.Identifiant(prof).Valeur, C = r.Identifiant(classe).Valeur, S = r.Identifiant(salle).Valeur,
    SG = r.Identifiant(groupe).Valeur;
    const std::int32_t serieNord = std::int32_t(sites.IdentSite(nord).Valeur);
    const Semaines s15 = Semaines::De({1, 2, 3, 4, 5}), s12 = Semaines::De({1, 2});
    RelireAvecFichiers({
        {".CRS", FichierTable(LC, {SlotCours(kCoursPere, kEtatPose, s15, s15), SlotCours(kCoursFils, kEtatPose, s12, s15),
                                   SlotCours(kCoursFils, kEtatAPoser, s15, s15),
                                   SlotCours(kCoursSimple, kEtatAPoser, s15, s15, serieNord)})},
        {".RLC", FichierTable(LRC, {SlotRelation(P, PERE, s15), SlotRelation(SG, PERE, s12),         // 16, 32
                                    SlotRelation(SG, PERE, Semaines::De({3})),                       // 48
                                    SlotRelation(P, FILS, s12), SlotRelation(SG, FILS, s12),         // 64, 80
                                    SlotRelation(SG, FILS, s12), SlotRelation(S, SEUL, s12),         // 96, 112
                                    SlotRelation(SG, SEUL, Semaines::De({4}))})},                   // 128
        {".RPC", FichierTable(LRP, {Cat({Entier(PERE), Entier(FILS)})})},
    });
  }
  std::size_t NombreRelations() { return XiNombreArticles(ModuleRelationCours()->Table()); }
  // The identifiers of the relations of a course, in walk order (a room
  // group once per relation).
  std::vector<std::int32_t> RelationsDe(std::int32_t c) {
    std::vector<std::int32_t> ids;
    TModuleCours& cours = *ModuleCours();
    TModuleRelationCours& relations = *ModuleRelationCours();
    TPositionSauvee garde(cours.Table());
    if (!cours.AllerA(TIdentifiant(c))) return ids;
    relations.ParcourirRessourcesCours([&] { return ids.push_back(relations.IdentifiantCourant().Valeur), false; },
                                       Semaines::Vide(), true, true);
    return ids;
  }

  TNumeroArticle nord, sud, prof, classe, salle, groupe;
  std::int32_t P = 0, C = 0, S = 0, SG = 0;
};

TEST_F(RelationsCoursProgramme, LesCommandesDesRessourcesEtDesFamillesPassentParLeCablage) {
  Preparer();
  ASSERT_EQ(NombreRelations(), 8u);
  ASSERT_EQ(XiNombreArticles(ModuleRelationParenteCours()->Table()), 1u);
  // The second child joins its father; a second father is refused.
  EXPECT_EQ(Requete(CM_CREER_RELATION_PARENTE_COURS, 0, Cat({Entier(PERE), Entier(FILS2)})), Octets({"01 10 00 00 00"}));
  EXPECT_EQ(Requete(CM_CREER_RELATION_PARENTE_COURS, 0, Cat({Entier(SEUL), Entier(FILS2)})), Octets({"00 00 00 00 00"}));
  // A teacher once, a room group once per room.
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, Cat({Entier(FILS2), Entier(C), Semaine(Semaines::De({2}))})),
            Octets({"01 90 00 00 00"}));
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, Cat({Entier(FILS2), Entier(C), Semaine(Semaines::De({2}))})),
            Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, Cat({Entier(PERE), Entier(SG), Semaine(Semaines::De({5}))})),
            Octets({"01 A0 00 00 00"}));
  // The father's second copy of the group goes with the child's second.
  EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 48, OctetsV{1}), OctetsV{1});
  EXPECT_EQ(RelationsDe(PERE), (std::vector<std::int32_t>{16, 32, 160}));
  EXPECT_EQ(RelationsDe(FILS), (std::vector<std::int32_t>{64, 80}));
  EXPECT_EQ(Diffusions(Table(kGenreTableRelationCours)), (std::vector<std::uint8_t>{0, 0, 2, 2}));
  EXPECT_EQ(Diffusions(Table(kGenreTableRelationParenteCours)), (std::vector<std::uint8_t>{0}));

  EnregistrerEtRelire();
  EXPECT_EQ(RelationsDe(PERE), (std::vector<std::int32_t>{16, 32, 160}));
  EXPECT_EQ(RelationsDe(FILS2), (std::vector<std::int32_t>{144}));
  const OctetsV rlc = Fichier(".RLC");
  ASSERT_EQ(rlc.size(), 11 * LRC);
  EXPECT_EQ(OctetsV(rlc.begin() + 9 * LRC, rlc.begin() + 10 * LRC), Cat({Entier(C), Entier(FILS2), Semaine(Semaines::De({2})), OctetsV{0}}));
  EXPECT_EQ(OctetsV(rlc.begin() + 3 * LRC, rlc.begin() + 4 * LRC), OctetsV(LRC, 0xFF)) << "48 freed";
  EXPECT_EQ(OctetsV(rlc.begin() + 6 * LRC, rlc.begin() + 7 * LRC), OctetsV(LRC, 0xFF)) << "96 freed";
  EXPECT_EQ(Fichier(".RPC"), FichierTable(LRP, {Cat({Entier(PERE), Entier(FILS)}), Cat({Entier(PERE), Entier(FILS2)})}));
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(FILS2)));
  ASSERT_TRUE(ModuleRelationParenteCours()->AllerAuCoursPere());
  EXPECT_EQ(cours.IdentifiantCourant().Valeur, PERE);
}

// A resource deleted leaves every course; a course deleted leaves its
// resources and its family; nothing of either is left on disk. (The course
// commands, a later layer, delete a course after its cascades: here the
// cascades alone.)
TEST_F(RelationsCoursProgramme, UneRessourceOuUnCoursSupprimesEmportentLeursRelations) {
  Preparer();
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(SG)), OctetsV{1});
  EXPECT_EQ(RelationsDe(PERE), (std::vector<std::int32_t>{16}));
  EXPECT_EQ(RelationsDe(FILS), (std::vector<std::int32_t>{64}));
  EXPECT_EQ(RelationsDe(SEUL), (std::vector<std::int32_t>{112}));
  EXPECT_EQ(Diffusions(Table(kGenreTableRelationCours)), (std::vector<std::uint8_t>{2, 2, 2, 2, 2}));
  TModuleCours& cours = *ModuleCours();
  ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
  cours.ExecuterCascadesSuppression(cours.NumeroCourant());
  EXPECT_EQ(RelationsDe(PERE), (std::vector<std::int32_t>{}));
  EXPECT_EQ(NombreRelations(), 2u);
  EXPECT_EQ(XiNombreArticles(ModuleRelationParenteCours()->Table()), 0u);

  EnregistrerEtRelire();
  EXPECT_EQ(NombreRelations(), 2u);
  EXPECT_EQ(RelationsDe(FILS), (std::vector<std::int32_t>{64}));
  EXPECT_EQ(RelationsDe(SEUL), (std::vector<std::int32_t>{112}));
  // The save leaves no free slot at the end of a file.
  EXPECT_EQ(Fichier(".RPC"), OctetsV(LRP, 0xFF));
  const OctetsV rlc = Fichier(".RLC");
  ASSERT_EQ(rlc.size(), 8 * LRC);
  for (std::size_t slot : {1, 2, 3, 5, 6})
    EXPECT_EQ(OctetsV(rlc.begin() + std::ptrdiff_t(slot * LRC), rlc.begin() + std::ptrdiff_t((slot + 1) * LRC)),
              OctetsV(LRC, 0xFF))
        << slot;
  ASSERT_TRUE(cours.AllerA(TIdentifiant(FILS)));
  EXPECT_FALSE(ModuleRelationParenteCours()->AllerAuCoursPere());
}

// The walks list their relations before their first call: an action that
// removes a listed relation through a client's request is not shown it, one
// that adds relations is not shown them, and a listed number that a new
// relation of another resource or course takes again is passed over,
// whichever walk.
TEST_F(RelationsCoursProgramme, UnParcoursPasseCeQueSonActionRetireEtNeVoitPasCeQuElleAjoute) {
  Preparer();
  TModuleCours& cours = *ModuleCours();
  TModuleRessource& ressources = *ModuleRessource();
  TModuleRelationCours& relations = *ModuleRelationCours();
  std::vector<std::pair<std::int32_t, std::int32_t>> vues;
  bool premiere = true;
  ASSERT_TRUE(ressources.AllerARessource(groupe));
  relations.ParcourirCoursRessource(
      [&] {
        vues.emplace_back(relations.IdentifiantCourant().Valeur, cours.IdentifiantCourant().Valeur);
        if (!std::exchange(premiere, false)) return false;
        EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 80, OctetsV{0}), OctetsV{1});
        // The freed number again, for the class.
        EXPECT_EQ(IdentifiantCree(Requete(CM_AJOUTER_RESSOURCE_COURS, 0,
                                          Cat({Entier(FILS2), Entier(C), Semaine(Semaines::De({2}))}))),
                  80);
        EXPECT_EQ(IdentifiantCree(Requete(CM_AJOUTER_RESSOURCE_COURS, 0,
                                          Cat({Entier(SEUL), Entier(SG), Semaine(Semaines::De({5}))}))),
                  144);
        return false;
      },
      true, true, false, Semaines::Vide());
  EXPECT_EQ(vues, (std::vector<std::pair<std::int32_t, std::int32_t>>{{32, PERE}, {48, PERE}, {96, FILS}, {128, SEUL}}));
  EXPECT_EQ(ressources.IdentifiantCourant().Valeur, SG);

  std::vector<std::int32_t> ids;
  premiere = true;
  ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
  relations.ParcourirRessourcesCours(
      [&] {
        ids.push_back(relations.IdentifiantCourant().Valeur);
        if (!std::exchange(premiere, false)) return false;
        EXPECT_EQ(IdentifiantCree(Requete(CM_AJOUTER_RESSOURCE_COURS, 0,
                                          Cat({Entier(PERE), Entier(C), Semaine(Semaines::De({1}))}))),
                  160);
        EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 48, OctetsV{0}), OctetsV{1});
        // The freed number again, for another course: not this course's.
        EXPECT_EQ(IdentifiantCree(Requete(CM_AJOUTER_RESSOURCE_COURS, 0,
                                          Cat({Entier(SEUL), Entier(C), Semaine(Semaines::De({1}))}))),
                  48);
        return false;
      },
      Semaines::Vide(), true, true);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{16, 32}));
  EXPECT_EQ(cours.IdentifiantCourant().Valeur, PERE);
  EXPECT_EQ(RelationsDe(PERE), (std::vector<std::int32_t>{16, 160, 32}));
}

// A teacher in 1,100 courses: its relations, added one by one, fill the
// first page of their table and part of the second. An action that removes
// every relation of the second page empties it, and the table frees it; the
// walk passes over them all, and over the number a new relation of another
// resource takes again on a new page.
TEST_F(RelationsCoursProgramme, UnParcoursPasseLesRelationsDUnePageQueSonActionAVidee) {
  TModuleRessource& r = *ModuleRessource();
  prof = r.CreerRessource(GR_Professeur, "P", "Prof", "");
  classe = r.CreerRessource(GR_Classe, "C", "Classe", "");
  P = r.Identifiant(prof).Valeur, C = r.Identifiant(classe).Valeur;
  constexpr std::int32_t kCours = 1100, kParPage = 1024;
  const Semaines s15 = Semaines::De({1, 2, 3, 4, 5});
  OctetsV crs(LC, 0xFF);
  for (std::int32_t k = 1; k <= kCours; ++k) {
    const OctetsV c = SlotCours(kCoursSimple, kEtatAPoser, s15, s15);
    crs.insert(crs.end(), c.begin(), c.end());
  }
  RelireAvecFichiers({{".CRS", crs}, {".RLC", OctetsV(LRC, 0xFF)}});
  TModuleCours& cours = *ModuleCours();
  TModuleRelationCours& relations = *ModuleRelationCours();
  // Not read from a file: a read would take the pages' room at once, and
  // keep an emptied page there.
  for (std::int32_t k = 1; k <= kCours; ++k)
    ASSERT_TRUE(relations.AjouterRessourceAuCours(TNumeroArticle(std::uint32_t(k)), prof, s15)) << k;
  ASSERT_EQ(NombreRelations(), std::size_t(kCours));
  std::vector<std::uint32_t> vus;
  ASSERT_TRUE(r.AllerARessource(prof));
  relations.ParcourirCoursRessource(
      [&] {
        vus.push_back(cours.NumeroCourant().Valeur);
        if (vus.size() > 1) return false;
        for (std::int32_t n = kParPage + 1; n <= kCours; ++n)
          EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, std::uint32_t(16 * n), OctetsV{0}), OctetsV{1}) << n;
        EXPECT_EQ(IdentifiantCree(Requete(CM_AJOUTER_RESSOURCE_COURS, 0,
                                          Cat({Entier(PERE), Entier(C), Semaine(Semaines::De({1}))}))),
                  16 * (kParPage + 1));
        return false;
      },
      true, true, false, Semaines::Vide());
  std::vector<std::uint32_t> attendus(kParPage);
  for (std::uint32_t k = 0; k < attendus.size(); ++k) attendus[k] = k + 1;
  EXPECT_EQ(vus, attendus);
  EXPECT_EQ(NombreRelations(), std::size_t(kParPage + 1));

  // The other way: the first course's class alone on the second page, gone
  // with it while its teacher is visited.
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
  relations.ParcourirRessourcesCours(
      [&] {
        ids.push_back(relations.IdentifiantCourant().Valeur);
        if (ids.size() == 1)
          EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, std::uint32_t(16 * (kParPage + 1)), OctetsV{0}), OctetsV{1});
        return false;
      },
      Semaines::Vide(), true, true);
  EXPECT_EQ(ids, std::vector<std::int32_t>{16});
  EXPECT_EQ(NombreRelations(), std::size_t(kParPage));
}

// The used sites of a course: its own site when it names one; else the
// sites of its rooms in the weeks asked, a room group's once per room.
TEST_F(RelationsCoursProgramme, LesSitesUtilisesVoientLesSallesDesCours) {
  Preparer();
  TSites& sites = *InstanceSites();
  TModuleCours& cours = *ModuleCours();
  std::unique_ptr<TUsedSites> utilises;
  ASSERT_TRUE(cours.AllerA(TIdentifiant(PERE)));
  const std::vector<ICoursSites::TSalle> salles = sites.Cours->SallesCoursCourant(Semaines::Tous());
  ASSERT_EQ(salles.size(), 2u);
  EXPECT_EQ(salles[0].Salle, groupe);
  EXPECT_EQ(salles[1].Relation.Valeur, 3u);
  EXPECT_EQ(salles[1].Site, nord);
  EXPECT_EQ(sites.Cours->SiteCoursCourant().Valeur, 0u);
  EXPECT_TRUE(sites.CreerSitesUtilises(utilises, Semaines::Tous(), true, false));
  ASSERT_EQ(utilises->Nombre(), 1);
  EXPECT_EQ(utilises->Entree(nord)->Semaines, Semaines::De({1, 2, 3}));
  // 408 names its site: its rooms do not count.
  ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
  EXPECT_EQ(sites.Cours->SiteCoursCourant(), nord);
  EXPECT_TRUE(sites.CreerSitesUtilises(utilises, Semaines::Tous(), true, false));
  ASSERT_EQ(utilises->Nombre(), 1);
  EXPECT_EQ(utilises->Entree(nord)->Semaines, Semaines::De({1, 2, 3, 4, 5}));
  // Its room on Sud and its group on Nord never share a week.
  ASSERT_TRUE(cours.AllerA(TIdentifiant(SEUL)));
  std::vector<ICoursSites::TSalle> deSeul = sites.Cours->SallesCoursCourant(Semaines::Tous());
  ASSERT_EQ(deSeul.size(), 2u);
  EXPECT_EQ(deSeul[0].Site, sud);
  EXPECT_EQ(deSeul[0].Semaines, Semaines::De({1, 2}));
  EXPECT_EQ(deSeul[1].Site, nord);
  EXPECT_TRUE(sites.Cours->SallesCoursCourant(Semaines::De({3})).empty());
}

// Through the program's wiring: a user of a modification group without the
// right to modify courses changes neither resources nor families, the one
// holding that right alone does; removing every relation is an
// administrator's.
TEST_F(RelationsCoursProgramme, LeDroitDeModifierLesCoursEstDemandeParChaqueCommande) {
  Preparer();
  requerants.code = "MOD";
  ContexteRequete().CodeUtilisateurCourant.Affecter("MOD");
  const OctetsV ajout = Cat({Entier(FILS2), Entier(C), Semaine(Semaines::De({2}))});
  const OctetsV famille = Cat({Entier(PERE), Entier(FILS2)});
  essai_droits::RequerantsEssai::Droits({DF_CreerCours, DF_SupprimerCours, DF_ModifierSalles});
  EXPECT_EQ(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, ajout), OctetsV{0});
  EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 16, OctetsV{0}), OctetsV{0});
  EXPECT_EQ(Requete(CM_CREER_RELATION_PARENTE_COURS, 0, famille), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_COURS_FILS, std::uint32_t(PERE)), OctetsV{0});
  EXPECT_EQ(NombreRelations(), 8u);
  EXPECT_EQ(XiNombreArticles(ModuleRelationParenteCours()->Table()), 1u);
  EXPECT_TRUE(serveur.modifications.empty());
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours});
  EXPECT_EQ(Requete(CM_RETIRER_TOUTES_RELATIONS_COURS), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS), OctetsV{0});
  EXPECT_EQ(IdentifiantCree(Requete(CM_AJOUTER_RESSOURCE_COURS, 0, ajout)), 144);
  EXPECT_EQ(IdentifiantCree(Requete(CM_CREER_RELATION_PARENTE_COURS, 0, famille)), 16);
  EXPECT_EQ(Requete(CM_RETIRER_RELATION_COURS, 16, OctetsV{0}), OctetsV{1});
  ContexteRequete().CodeUtilisateurCourant.Affecter("");
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_RETIRER_TOUTES_RELATIONS_COURS), OctetsV{1});
  EXPECT_EQ(NombreRelations(), 0u);
}

}  // namespace
