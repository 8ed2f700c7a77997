// Room groups through the program's wiring: rooms joining and leaving a
// group by module 0x24 and by the relations between resources alike, a
// group added to a course, a group released, the number of rooms of a room
// and what may stop it from shrinking, and a group's deletion. Requests go
// through the dispatcher with hand-laid parameter bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BaseProgramme.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/Matiere.h"
#include "planning/tables/Cours.h"
#include "planning/tables/GroupeDeSalles.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "platform/rtl/PetitBoutiste.h"

using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

using Semaines = TypeDomaineHebdomadaire;

Semaines Suite(int premiere, int derniere) {
  Semaines s{};
  for (int i = premiere; i <= derniere; ++i) s.Inclure(i);
  return s;
}

OctetsV Entier(std::int32_t v) {
  OctetsV o(4);
  EcrirePetitBoutiste<std::int32_t>(o.data(), v);
  return o;
}

OctetsV Plus(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o = Entier(std::int32_t(ids.size()));
  for (std::int32_t id : ids) o = Plus(o, Entier(id));
  return o;
}

OctetsV OctetsSemaines(const Semaines& s) { return OctetsV(s.Octets, s.Octets + 7); }

class GroupesDeSalles : public BaseProgramme {
 protected:
  static TModuleRessource& Ressources() { return *ModuleRessource(); }
  static TModuleRelationRessource& Liens() { return *ModuleRelationRessource(); }
  static TModuleRelationCours& Relations() { return *ModuleRelationCours(); }

  // A resource created by a client's request (the 92-byte block: genre at
  // 0, name at 1, code at 63); its identifier.
  std::int32_t Creer(std::uint8_t genre, std::string_view nom) {
    OctetsV b(92, 0);
    b[0] = genre;
    b[1] = std::uint8_t(nom.size());
    std::memcpy(b.data() + 2, nom.data(), nom.size());
    b[63] = std::uint8_t(std::min<std::size_t>(nom.size(), 3));
    std::memcpy(b.data() + 64, nom.data(), b[63]);
    return IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, b));
  }
  // A room standing for n rooms, through the resources' own command.
  std::int32_t Groupe(std::string_view nom, std::int32_t n) {
    const std::int32_t g = Creer(GR_Salle, nom);
    EXPECT_EQ(Requete(CM_MODIFIER_NOMBRE_SALLES_RESSOURCE, std::uint32_t(g), Entier(n)), OctetsV{1}) << nom;
    return g;
  }
  static TNumeroArticle N(std::int32_t identifiant) { return Ressources().Numero(TIdentifiant(identifiant)); }
  static TArticleRessource Article(std::int32_t identifiant) {
    TArticleRessource a{};
    XiLireArticle(Ressources().Table(), N(identifiant).Valeur, &a);
    return a;
  }
  static std::int32_t GroupeDe(std::int32_t salle) {
    const TNumeroArticle g = Liens().GroupeDeSallesDeSalle(N(salle));
    return g.Valeur ? Ressources().IdentRessource(g).Valeur : 0;
  }
  OctetsV Affecter(std::int32_t salle, std::int32_t groupe) {
    return Requete(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, std::uint32_t(salle), Entier(groupe));
  }
  // A course of the default subject over those weeks; its record number.
  static TNumeroArticle NouveauCours(const Semaines& semaines, std::int32_t duree = 1) {
    EXPECT_TRUE(CommandesCours()->CreerCours(ModuleMatiere()->NumeroParDefaut(), duree,
                                             TMethodesDomaine::NombreSemaines(semaines), 0, semaines, semaines));
    return ModuleCours()->NumeroCourant();
  }
  // The course placed at that place (state 2), its record rewritten.
  static void Placer(TNumeroArticle cours, std::int32_t place, std::int32_t duree = 1) {
    TModuleCours& c = *ModuleCours();
    ASSERT_TRUE(c.AllerACours(cours));
    c.Article().Etat = kEtatPose;
    c.Article().Place = place;
    c.Article().Duree = duree;
    ASSERT_TRUE(XiModifier(c.Table()));
  }
  // The weeks of each relation of the resource with the course, in key order.
  static std::vector<Semaines> Copies(TNumeroArticle cours, std::int32_t ressource) {
    std::vector<Semaines> v;
    Relations().ParcourirRelationsRessourceCours(N(ressource), cours, [&] {
      v.push_back(Relations().ArticleCourant().Semaines);
      return false;
    });
    return v;
  }
  OctetsV AjouterAuCours(TNumeroArticle cours, std::int32_t groupe, const Semaines& s) {
    return Requete(CM_AJOUTER_GROUPE_DE_SALLES_A_COURS,
                   std::uint32_t(ModuleCours()->Identifiant(cours).Valeur), Plus(Entier(groupe), OctetsSemaines(s)));
  }
  void Droits(const std::vector<std::size_t>& droits) {
    requerants.code = "MOD";
    essai_droits::RequerantsEssai::Droits(droits);
  }
};

// A room given a group loses its former one and takes the group's site;
// giving none, or an identifier no resource has, only removes the
// membership; a single room or a teacher is refused as a group.
TEST_F(GroupesDeSalles, UneSalleQuiChangeDeGroupeQuitteLAncienEtPrendLeSite) {
  TSites* sites = InstanceSites();
  ASSERT_NE(sites, nullptr);
  OctetsV p(36, 0);
  p[0] = 6;
  std::memcpy(p.data() + 1, "Annexe", 6);
  const std::int32_t annexe = IdentifiantCree(Requete(CM_CREER_SITE, 0, p));
  const TNumeroArticle siteAnnexe = sites->ModuleSites().Numero(TIdentifiant(annexe));
  const std::int32_t g1 = Groupe("Labos", 3), g2 = Groupe("Ateliers", 2), salle = Creer(GR_Salle, "L1"),
                     seule = Creer(GR_Salle, "S9"), prof = Creer(GR_Professeur, "Dupont");
  ASSERT_TRUE(Ressources().AllerARessource(N(g2)));
  ASSERT_TRUE(Ressources().ModifierSiteRessourceCourante(siteAnnexe));
  const std::uint32_t siteDeBase = Article(salle).Site;
  ASSERT_NE(siteDeBase, siteAnnexe.Valeur);

  EXPECT_EQ(Affecter(salle, g1), OctetsV{1});
  EXPECT_EQ(GroupeDe(salle), g1);
  EXPECT_EQ(Affecter(salle, g2), OctetsV{1});
  EXPECT_EQ(GroupeDe(salle), g2);
  EXPECT_FALSE(Liens().RessourcesEnRelation(N(g1), N(salle)));
  EXPECT_EQ(Article(salle).Site, siteAnnexe.Valeur) << "the group's site";

  for (std::int32_t refuse : {seule, prof, salle}) {
    SCOPED_TRACE(refuse);
    EXPECT_EQ(Affecter(salle, refuse), OctetsV{0});
    EXPECT_EQ(GroupeDe(salle), g2);
  }
  EXPECT_EQ(Affecter(prof, g1), OctetsV{0}) << "a teacher joins no room group";
  EXPECT_EQ(Affecter(salle, 987654), OctetsV{1});
  EXPECT_EQ(GroupeDe(salle), 0);
  EXPECT_EQ(Affecter(salle, g1), OctetsV{1});
  EXPECT_EQ(Affecter(salle, 0), OctetsV{1});
  EXPECT_EQ(GroupeDe(salle), 0);
  // Short record, and no right to change rooms.
  EXPECT_EQ(Requete(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, std::uint32_t(salle), OctetsV{1, 0}), OctetsV{0});
  Droits({DF_ModifierCours});
  EXPECT_EQ(Affecter(salle, g1), OctetsV{0});
  EXPECT_EQ(GroupeDe(salle), 0);
}

// A membership made by the relations between resources (module 0x14) is the
// same membership: module 0x24 moves it, and the group's rooms are the same
// seen from either.
TEST_F(GroupesDeSalles, LesDeuxModulesVoientLaMemeAppartenance) {
  const std::int32_t g1 = Groupe("Labos", 3), g2 = Groupe("Ateliers", 2), a = Creer(GR_Salle, "L1"),
                     b = Creer(GR_Salle, "L2");
  ASSERT_NE(Liens().CreerRelationRessource(N(g1), N(a)).Valeur, 0u);
  EXPECT_EQ(GroupeDe(a), g1);
  EXPECT_EQ(Affecter(b, g1), OctetsV{1});
  EXPECT_EQ(SallesDuGroupe(ContextePlanning(), N(g1)), (std::vector<TNumeroArticle>{N(a), N(b)}));
  EXPECT_EQ(Affecter(a, g2), OctetsV{1});
  EXPECT_EQ(SallesDuGroupe(ContextePlanning(), N(g1)), (std::vector<TNumeroArticle>{N(b)}));
  EXPECT_EQ(SallesDuGroupe(ContextePlanning(), N(g2)), (std::vector<TNumeroArticle>{N(a)}));
  // Saved and read again, the memberships are the relations' own.
  EnregistrerEtRelire();
  EXPECT_EQ(GroupeDe(a), g2);
  EXPECT_EQ(GroupeDe(b), g1);
}

// The list form answers with an emptied identifier list (forced), passes
// over what is not a room and the group itself, and keeps the rooms' sites;
// an empty list answers 1, an unknown group or a count past the bytes 0.
TEST_F(GroupesDeSalles, LaListeRattacheLesSallesSeulementEtRepondUneListeVide) {
  const std::int32_t g = Groupe("Labos", 3), a = Creer(GR_Salle, "L1"), b = Creer(GR_Salle, "L2"),
                     prof = Creer(GR_Professeur, "Dupont");
  const auto liste = [&](std::int32_t groupe, const OctetsV& ids) {
    return Requete(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, 0, Plus(Entier(groupe), ids));
  };
  EXPECT_EQ(liste(g, Liste({})), OctetsV{1});
  EXPECT_EQ(liste(g, Liste({a, prof, g, b, 55555})), (OctetsV{0, 0, 0, 0, 0}));
  EXPECT_EQ(GroupeDe(a), g);
  EXPECT_EQ(GroupeDe(b), g);
  EXPECT_FALSE(Liens().RessourcesEnRelation(N(g), N(prof)));
  EXPECT_EQ(SallesDuGroupe(ContextePlanning(), N(g)).size(), 2u);
  EXPECT_EQ(liste(777777, Liste({a})), OctetsV{0});
  EXPECT_EQ(GroupeDe(a), g);
  // Two identifiers announced, one sent.
  EXPECT_EQ(liste(0, Plus(Entier(2), Entier(a))), OctetsV{0});
  EXPECT_EQ(GroupeDe(a), g);
  EXPECT_EQ(liste(0, Liste({a})), (OctetsV{0, 0, 0, 0, 0}));
  EXPECT_EQ(GroupeDe(a), 0);
}

// A group added again for weeks that overlap its relation with the course
// makes a second relation for the overlap; a third for weeks both hold.
// Without the courses' right, or with the base's locked weeks, nothing of
// that reaches the course.
TEST_F(GroupesDeSalles, DesSemainesQuiChevauchentFontUneCopieDePlus) {
  const std::int32_t g = Groupe("Labos", 3), seule = Creer(GR_Salle, "S1");
  const TNumeroArticle c = NouveauCours(Suite(1, 20));
  EXPECT_EQ(AjouterAuCours(c, g, Suite(1, 10)), OctetsV{1});
  EXPECT_EQ(Copies(c, g), (std::vector<Semaines>{Suite(1, 10)}));
  EXPECT_EQ(AjouterAuCours(c, g, Suite(5, 15)), OctetsV{1});
  EXPECT_EQ(Copies(c, g), (std::vector<Semaines>{Suite(1, 15), Suite(5, 10)}));
  EXPECT_EQ(AjouterAuCours(c, g, Suite(6, 7)), OctetsV{1});
  EXPECT_EQ(Copies(c, g), (std::vector<Semaines>{Suite(1, 15), Suite(5, 10), Suite(6, 7)}));
  EXPECT_EQ(NombreSallesDuGroupeDansCours(ContextePlanning(), N(g)), 3);

  EXPECT_EQ(AjouterAuCours(c, seule, Suite(1, 2)), OctetsV{0}) << "a single room is no group";
  EXPECT_EQ(AjouterAuCours(c, 4242, Suite(1, 2)), OctetsV{0});
  EXPECT_EQ(Requete(CM_AJOUTER_GROUPE_DE_SALLES_A_COURS, std::uint32_t(ModuleCours()->Identifiant(c).Valeur),
                    Plus(Entier(g), OctetsV{1, 2, 3})),
            OctetsV{0})
      << "weeks cut short";
  Droits({DF_ModifierSalles});
  EXPECT_EQ(AjouterAuCours(c, g, Suite(16, 18)), OctetsV{0});
  requerants.code = "ADM";
  ContextePlanning().Parametres.DomaineVerrouillage = {0, 0, 0x0E, 0, 0, 0, 0};  // weeks 17 to 19
  EXPECT_EQ(AjouterAuCours(c, g, Suite(16, 18)), OctetsV{1});
  EXPECT_EQ(Copies(c, g)[0], Suite(1, 16)) << "the locked weeks 17 and 18 stay out";
  ContextePlanning().Parametres.DomaineVerrouillage = {};
}

// A group's rooms are released by the release command and by the group's
// deletion; a single room has none to release; without the rooms' right
// nothing moves.
TEST_F(GroupesDeSalles, LaDissolutionEtLaSuppressionLiberentLesSalles) {
  const std::int32_t g = Groupe("Labos", 3), a = Creer(GR_Salle, "L1"), b = Creer(GR_Salle, "L2");
  ASSERT_EQ(Affecter(a, g), OctetsV{1});
  ASSERT_EQ(Affecter(b, g), OctetsV{1});
  EXPECT_EQ(Requete(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES, std::uint32_t(a)), OctetsV{0});
  Droits({DF_ModifierCours});
  EXPECT_EQ(Requete(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES, std::uint32_t(g)), OctetsV{0});
  EXPECT_EQ(GroupeDe(a), g);
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES, std::uint32_t(g)), OctetsV{1});
  EXPECT_EQ(GroupeDe(a), 0);
  EXPECT_EQ(GroupeDe(b), 0);
  EXPECT_TRUE(Liens().RessourcesEnRelation(N(g), N(g))) << "the group keeps its relation to itself";

  ASSERT_EQ(Affecter(a, g), OctetsV{1});
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(g)), OctetsV{1});
  EXPECT_EQ(GroupeDe(a), 0);
  EnregistrerEtRelire();
  EXPECT_EQ(GroupeDe(a), 0);
}

// The number of rooms of a room through the resources' command, each
// verdict from a small fixture: what the command answers and what it leaves.
TEST_F(GroupesDeSalles, LeNombreDeSallesSuitLeVerdictDuGroupe) {
  const auto nombre = [&](std::int32_t salle, std::int32_t n) {
    return Requete(CM_MODIFIER_NOMBRE_SALLES_RESSOURCE, std::uint32_t(salle), Entier(n));
  };
  const std::int32_t g = Groupe("Labos", 4), a = Creer(GR_Salle, "L1"), b = Creer(GR_Salle, "L2"),
                     prof = Creer(GR_Professeur, "Dupont");
  ASSERT_EQ(Affecter(a, g), OctetsV{1});
  // A single room of a group may not stand for several (5); 0 rooms is no
  // number; a teacher has none (6).
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(a), 2), 5);
  EXPECT_EQ(nombre(a, 2), OctetsV{0});
  EXPECT_EQ(Article(a).NombreSalles, 1);
  EXPECT_EQ(nombre(b, 0), OctetsV{0});
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(prof), 2), 6);
  EXPECT_EQ(nombre(prof, 2), OctetsV{0});
  // Growing, or shrinking above what is used (3).
  EXPECT_EQ(nombre(g, 6), OctetsV{1});
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(g), 5), 3);
  // A course holding three copies in week 2: not below 3 (7).
  const TNumeroArticle c = NouveauCours(Suite(1, 4));
  for (int k = 0; k < 3; ++k) ASSERT_EQ(AjouterAuCours(c, g, Suite(2, 2)), OctetsV{1});
  ASSERT_TRUE(Ressources().AllerARessource(N(g)));
  EXPECT_EQ(NombreMaxExemplairesGroupeParCours(ContextePlanning()), 3);
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(g), 2), 7);
  EXPECT_EQ(nombre(g, 2), OctetsV{0});
  EXPECT_EQ(Article(g).NombreSalles, 6);
  EXPECT_EQ(nombre(g, 3), OctetsV{1});
  // With rooms of its own the group cannot become single (10)...
  ASSERT_EQ(Affecter(b, g), OctetsV{1});
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(g), 1), 10);
  ASSERT_EQ(Affecter(a, 0), OctetsV{1});
  ASSERT_EQ(Affecter(b, 0), OctetsV{1});
  // ...nor while a course holds several copies at once (8).
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(g), 1), 8);
  EXPECT_EQ(nombre(g, 1), OctetsV{0});

  // A single room made a group leaves no membership behind (1); a group
  // with no room and no course becomes single (4).
  const std::int32_t h = Creer(GR_Salle, "H"), libre = Groupe("Vide", 2);
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(h), 2), 1);
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(libre), 1), 4);
  EXPECT_EQ(nombre(libre, 1), OctetsV{1});
  EXPECT_EQ(Article(libre).NombreSalles, 1);

  // The list form: only the rooms whose verdict allows it; its right.
  EXPECT_EQ(Requete(CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES, 0, Plus(Entier(2), Liste({g, h, prof}))),
            (OctetsV{1, 0, 0, 0, 0}));
  EXPECT_EQ(Article(g).NombreSalles, 3) << "a course holds three copies";
  EXPECT_EQ(Article(h).NombreSalles, 2);
  Droits({DF_ModifierCours});
  EXPECT_EQ(Requete(CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES, 0, Plus(Entier(5), Liste({h}))), OctetsV{0});
  EXPECT_EQ(Article(h).NombreSalles, 2);
}

// A group used by one copy per course may become single unless two of its
// placed courses meet at one place in one week (9); a father course, a
// course not placed, or courses in other weeks or places do not count.
TEST_F(GroupesDeSalles, UnGroupeUtiliseDeuxFoisALaFoisResteUnGroupe) {
  const std::int32_t g = Groupe("Labos", 2);
  const TNumeroArticle c1 = NouveauCours(Suite(1, 4), 2), c2 = NouveauCours(Suite(3, 8), 1);
  ASSERT_EQ(AjouterAuCours(c1, g, Suite(1, 4)), OctetsV{1});
  ASSERT_EQ(AjouterAuCours(c2, g, Suite(3, 8)), OctetsV{1});
  ASSERT_TRUE(Ressources().AllerARessource(N(g)));
  EXPECT_FALSE(GroupeDeSallesUtiliseSimultanement(ContextePlanning())) << "neither is placed";
  Placer(c1, 10, 2);
  Placer(c2, 12);
  EXPECT_FALSE(GroupeDeSallesUtiliseSimultanement(ContextePlanning())) << "touching, not overlapping";
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(g), 1), 4);
  Placer(c2, 11);
  EXPECT_TRUE(GroupeDeSallesUtiliseSimultanement(ContextePlanning()));
  EXPECT_EQ(VerdictNombreSalles(ContextePlanning(), N(g), 1), 9);
  EXPECT_EQ(Requete(CM_MODIFIER_NOMBRE_SALLES_RESSOURCE, std::uint32_t(g), Entier(1)), OctetsV{0});
  // Both placed at 11 in weeks 3 and 4: the group's grid counts two rooms
  // there, which is also its minimal number of rooms.
  ASSERT_TRUE(Ressources().AllerARessource(N(g)));
  EXPECT_EQ(OccupationMaximaleRessource(ContextePlanning(), Suite(1, 52)), 2);
  EXPECT_EQ(OccupationMaximaleRessource(ContextePlanning(), Suite(5, 52)), 1);
  EXPECT_EQ(NombreMinimalSallesGroupeDeSalles(ContextePlanning()), 2);
  std::array<std::int32_t, 52> parSemaine{};
  ASSERT_TRUE(ModuleCours()->AllerACours(c1));
  EXPECT_EQ(CompterSallesDuGroupeParSemaine(ContextePlanning(), N(g), Suite(2, 3), parSemaine), 1);
  EXPECT_EQ(parSemaine[0], 0) << "week 1 was not asked";
  EXPECT_EQ(parSemaine[1], 1);
}

}  // namespace
