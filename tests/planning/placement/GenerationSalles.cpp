// The resolution of a room group into rooms on small fixtures laid into a
// real base, through module 0x24's command with hand-laid bytes: the
// longest run of weeks wins, then the score (a room next to the same
// teacher's course), then the earlier candidate; occupants of a chosen room
// are evicted, get the group back and are served in a further pass; a week
// no candidate can take ends with an error and leaves the group on the
// weeks not served; a child's father follows. On generated fixtures no room
// is used twice at one place and week afterwards. The candidate array's
// growth and errors.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "BasePeriodes.h"
#include "planning/placement/GenerationSalles.h"
#include "planning/tables/GroupeDeSalles.h"
#include "platform/rtl/PetitBoutiste.h"

namespace essai_periodes {
namespace {

class Generation : public BasePeriodes {
 protected:
  static constexpr std::int32_t kTaille = INT32_MIN;  // the count of the rooms given
  // The 415-byte record: group, count, 100 room identifiers, weeks.
  static OctetsV Bloc(TNumeroArticle groupe, const std::vector<TNumeroArticle>& salles, const Semaines& semaines,
                      std::int32_t nombre = kTaille) {
    OctetsV b(kTailleBlocGenerationSalles, 0);
    TModuleRessource& r = *ModuleRessource();
    EcrirePetitBoutiste<std::int32_t>(b.data(), r.IdentRessource(groupe).Valeur);
    EcrirePetitBoutiste<std::int32_t>(b.data() + 4, nombre == kTaille ? std::int32_t(salles.size()) : nombre);
    for (std::size_t i = 0; i < salles.size(); ++i)
      EcrirePetitBoutiste<std::int32_t>(b.data() + 8 + 4 * i, salles[i].Valeur ? r.IdentRessource(salles[i]).Valeur : 0);
    std::memcpy(b.data() + 408, semaines.Octets, 7);
    return b;
  }
  OctetsV Generer(const std::vector<TNumeroArticle>& salles, const Semaines& semaines = Suite(1, 52)) {
    return Requete(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, Bloc(G, salles, semaines));
  }
  // The weeks of the course's relations with the resource, joined.
  static Semaines Presence(TNumeroArticle cours, TNumeroArticle ressource) {
    Semaines s{};
    ModuleRelationCours()->ParcourirRelationsRessourceCours(ressource, cours, [&] {
      s = UnionSemaines(s, ModuleRelationCours()->ArticleCourant().Semaines);
      return false;
    });
    return s;
  }
  // A course placed at `place`, weeks 1 to 10, holding those resources.
  static TNumeroArticle Tenu(std::int32_t place, std::initializer_list<TNumeroArticle> ressources,
                             const Semaines& semaines = Suite(1, 10), std::int32_t duree = 1) {
    const TNumeroArticle c = Cours({.domaine = semaines, .place = place, .duree = duree});
    for (TNumeroArticle r : ressources) Relation(c, r, semaines);
    return c;
  }
};

// Two rooms free over the whole run: the one next to the same teacher's
// course wins over the earlier one; a room taken in a later week loses to
// a room free all along.
TEST_F(Generation, LaSalleLaPlusLonguepuisLaMieuxNoteeEstChoisie) {
  ASSERT_GT(ContextePlanning().Grille.PlacesParJour, 13);
  const TNumeroArticle k = Tenu(5, {P, G});
  Tenu(4, {P, R2});  // the same teacher just before, in R2
  Tenu(5, {R3}, Semaines::De({7}));
  EXPECT_EQ(Generer({R3, R1, R2}), OctetsV{0});
  EXPECT_EQ(Presence(k, R2), Suite(1, 10)) << "R3 is taken in week 7; R2 scores the teacher next door";
  EXPECT_EQ(Presence(k, G), Semaines{});
  EXPECT_EQ(Presence(k, R1), Semaines{});

  // Without the neighbour, the earlier of two equal rooms.
  const TNumeroArticle k2 = Tenu(12, {G});
  EXPECT_EQ(Generer({R3, R1}), OctetsV{0});
  EXPECT_EQ(Presence(k2, R3), Suite(1, 10));
}

// A room whose first place is free but whose second is taken can be
// chosen; its occupant loses it, gets the group back for those weeks and
// is served in a second pass.
TEST_F(Generation, UnOccupantDelogeRecupereLeGroupeEtEstServiAuPassageSuivant) {
  const TNumeroArticle k = Tenu(4, {G}, Suite(1, 10), 2);
  const TNumeroArticle y = Tenu(5, {R1});
  Tenu(4, {R2}, Semaines::De({10}));  // R2 is taken in week 10 at K's first place
  std::vector<std::uint32_t> candidates{R1.Valeur, R2.Valeur};
  const TResultatGenerationSalles r = GenererSallesDuGroupeDeSalles(G, candidates, Suite(1, 52));
  EXPECT_TRUE(r.Resolue) << r.Erreur;
  EXPECT_EQ(r.Passes, 2);
  EXPECT_EQ(r.CoursDeloges, 1);
  EXPECT_EQ(Presence(k, R1), Suite(1, 10));
  EXPECT_EQ(Presence(y, R1), Semaines{});
  EXPECT_EQ(Presence(y, R2), Suite(1, 10)) << "served again with the room left";
  EXPECT_EQ(Presence(y, G), Semaines{});
}

// No candidate's first place is free in week 3: the command ends with an
// error in its answer, the course keeps the group for the weeks not
// served, and nothing loops. A course not placed is never served; an empty
// week set changes nothing.
TEST_F(Generation, UneSemaineSansSalleLibreFinitEnErreurSansBoucler) {
  const TNumeroArticle k = Tenu(4, {G});
  const TNumeroArticle attente = Cours({.etat = 3, .place = -1});
  Relation(attente, G, Suite(1, 10));
  Tenu(4, {R1}, Semaines::De({3}));
  EXPECT_EQ(Generer({R1}, Semaines{}), OctetsV{0});
  EXPECT_EQ(Presence(k, G), Suite(1, 10));
  const OctetsV reponse = Generer({R1});
  ASSERT_GT(reponse.size(), 2u);
  EXPECT_EQ(reponse[0], 0);
  const std::string texte(reponse.begin() + 2, reponse.end());
  EXPECT_NE(texte.find("semaine 3"), std::string::npos) << texte;
  EXPECT_EQ(Presence(k, R1), Suite(1, 2)) << "the weeks before the one that failed";
  EXPECT_EQ(Presence(k, G), Suite(3, 10));
  EXPECT_EQ(Presence(attente, G), Suite(1, 10));
  EXPECT_EQ(Presence(attente, R1), Semaines{});
}

// A child's group relation emptied by the resolution goes, and its father
// holds the room its child now holds.
TEST_F(Generation, LePereSuitLaSalleDeSonFils) {
  const TNumeroArticle pere = Cours({.parente = kCoursPere, .domaine = Suite(1, 10), .place = -1});
  const TNumeroArticle fils = Cours({.parente = kCoursFils, .domaine = Suite(1, 10)});
  // A second child unlike the first: a lone child would be dissolved into
  // its father by the family's compaction.
  const TNumeroArticle frere = Cours({.parente = kCoursFils, .domaine = Suite(1, 10)});
  Famille(pere, fils);
  Famille(pere, frere);
  Relation(pere, G, Suite(1, 10));
  Relation(fils, G, Suite(1, 10));
  Relation(frere, P2, Suite(1, 10));
  EXPECT_EQ(Generer({R1, R2}), OctetsV{0});
  EXPECT_EQ(Presence(fils, R1), Suite(1, 10));
  EXPECT_EQ(Presence(fils, G), Semaines{});
  EXPECT_EQ(Presence(pere, R1), Suite(1, 10));
  EXPECT_EQ(Presence(pere, G), Semaines{});
}

// Bad records change nothing: a count above 100, a negative one, a record
// cut short, a group that is not one, no right to change courses.
TEST_F(Generation, LesMauvaisBlocsNeChangentRien) {
  const TNumeroArticle k = Tenu(4, {G});
  ASSERT_EQ(Presence(k, G), Suite(1, 10));
  OctetsV court = Bloc(G, {R1}, Suite(1, 52));
  court.pop_back();
  for (const OctetsV& b : {Bloc(G, {R1}, Suite(1, 52), 101), Bloc(G, {R1}, Suite(1, 52), -2), court,
                           Bloc(S, {R1}, Suite(1, 52)), Bloc(R1, {R2}, Suite(1, 52))}) {
    EXPECT_EQ(Requete(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, b), OctetsV{0});
    EXPECT_EQ(Presence(k, G), Suite(1, 10));
  }
  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierSalles});
  EXPECT_EQ(Generer({R1}), OctetsV{0});
  EXPECT_EQ(Presence(k, G), Suite(1, 10));
  requerants.code = "ADM";
  EXPECT_EQ(Generer({R1, TNumeroArticle(), R2}), OctetsV{0});
  EXPECT_EQ(Presence(k, R1), Suite(1, 10));
}

// On generated fixtures (placed courses naming the group or its rooms,
// several lengths and places), whatever the resolution leaves holds: no
// room taken by two courses at one place in one week, unless both held it
// before; every week of a course that named the group is held by the group
// or by a room of the group.
TEST_F(Generation, AucuneSalleNEstPriseDeuxFoisApresLaResolution) {
  NombreSalles(G, 6);
  TModuleRessource& r = *ModuleRessource();
  std::vector<TNumeroArticle> salles{R1, R2, R3};
  for (const char* nom : {"R4", "R5", "R6"}) {
    const TNumeroArticle s = r.CreerRessource(GR_Salle, nom, nom);
    ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(G, s).Valeur, 0u);
    salles.push_back(s);
  }
  const std::int32_t places = ContextePlanning().Grille.PlacesGrille;
  for (std::uint32_t graine = 1; graine <= 6; ++graine) {
    SCOPED_TRACE(graine);
    std::mt19937 alea(graine);
    std::vector<std::pair<TNumeroArticle, Semaines>> avecGroupe;
    for (int k = 0; k < 12; ++k) {
      Semaines s{};
      for (int i = 1; i <= 20; ++i)
        if (alea() % 3) s.Inclure(i);
      const std::int32_t place = std::int32_t(alea() % 6), duree = std::int32_t(1 + alea() % 2);
      const bool groupe = alea() % 3 != 0;
      const TNumeroArticle c =
          Tenu(std::min(place, places - 2), {groupe ? G : salles[alea() % salles.size()]}, s, duree);
      if (groupe) avecGroupe.push_back({c, s});
    }
    std::vector<std::uint32_t> candidates;
    for (TNumeroArticle s : salles) candidates.push_back(s.Valeur);
    std::shuffle(candidates.begin(), candidates.end(), alea);
    const TResultatGenerationSalles resultat = GenererSallesDuGroupeDeSalles(G, candidates, Suite(1, 52));
    // Six rooms for at most twelve courses over two places: always possible.
    EXPECT_TRUE(resultat.Resolue) << resultat.Erreur;
    for (const auto& [c, s] : avecGroupe) {
      Semaines tenues = Presence(c, G);
      for (TNumeroArticle salle : salles) tenues = UnionSemaines(tenues, Presence(c, salle));
      EXPECT_EQ(tenues, s) << "course " << c.Valeur;
    }
    for (TNumeroArticle salle : salles) {
      ASSERT_TRUE(r.AllerARessource(salle));
      std::map<std::pair<int, std::int32_t>, std::uint32_t> pris;
      for (TNumeroArticle rel : ModuleRelationCours()->RelationsDeRessource(salle)) {
        TArticleRelationCours a;
        TArticleCours c;
        XiLireArticle(ModuleRelationCours()->Table(), rel.Valeur, &a);
        XiLireArticle(ModuleCours()->Table(), a.Cours, &c);
        for (int i = 1; i <= 52; ++i)
          if (InterSemaines(a.Semaines, c.Domaine).Contient(i))
            for (std::int32_t j = c.Place; j < c.Place + c.Duree; ++j) {
              auto [it, nouveau] = pris.insert({{i, j}, a.Cours});
              EXPECT_TRUE(nouveau) << "room " << salle.Valeur << " week " << i << " place " << j << ": courses "
                                   << it->second << " and " << a.Cours;
            }
      }
    }
    // The next seed starts from no course.
    std::vector<TNumeroArticle> tous;
    ModuleCours()->Parcourir([&] {
      tous.push_back(ModuleCours()->NumeroCourant());
      return false;
    });
    for (TNumeroArticle c : tous) {
      ModuleRelationCours()->RetirerRelationsDuCours(c);
      ASSERT_TRUE(ModuleCours()->AllerACours(c));
      ModuleCours()->Effacer();
    }
  }
}

// The array grows by 4 up to 8 elements, by 16 up to 64, then by a quarter;
// positions, counts and capacities out of bounds raise their own texts.
TEST(TableauCardinaux, GranditParPasEtRefuseLesBornes) {
  TTableauCardinaux t;
  std::vector<std::int32_t> capacites;
  for (std::int32_t n = 1; n <= 100; ++n) {
    t.FixerNombre(n);
    if (capacites.empty() || capacites.back() != t.Capacite()) capacites.push_back(t.Capacite());
  }
  EXPECT_EQ(capacites, (std::vector<std::int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  t.AffecterElement(100, 7);
  EXPECT_EQ(t.Element(100), 7u);
  EXPECT_EQ(t.Element(99), 0u) << "new elements are 0";
  const auto message = [](auto&& f) {
    try {
      f();
    } catch (const ETableauCardinauxError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { t.Element(101); }), "Indice de liste hors limites (101)");
  EXPECT_EQ(message([&] { t.AffecterElement(0, 1); }), "Indice de liste hors limites (0)");
  EXPECT_EQ(message([&] { t.FixerNombre(-1); }), "Compte de liste hors limites (-1)");
  EXPECT_EQ(message([&] { t.FixerNombre(TTableauCardinaux::kCapaciteMax + 1); }),
            "Compte de liste hors limites (134217728)");
  EXPECT_EQ(message([&] { t.FixerCapacite(99); }), std::string("Capacit\xE9 de liste hors limites (99)"));
  t.Vider();
  EXPECT_EQ(t.Nombre(), 0);
  EXPECT_EQ(t.Capacite(), 0);
}

}  // namespace
}  // namespace essai_periodes
