// Presence changes of a resource in courses through module 0x1c's
// commands, with hand-laid 24-byte blocks and lists: weeks added only
// where the resource is free (all of them, or those that are), weeks
// removed, the base's locked weeks untouched, a room group's copies filled
// before a new one up to its number of rooms, a father following its
// child, bad messages and missing rights changing nothing.
#include <gtest/gtest.h>

#include "BasePeriodes.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/TablesBase.h"
#include "planning/placement/ModificationPresence.h"
#include "platform/rtl/PetitBoutiste.h"

namespace essai_periodes {
namespace {

// The block laid by hand: added weeks at 0, removed at 7, the three flags
// at 14, 15, 16, the count at 20.
OctetsV Bloc(const Semaines& ajout, const Semaines& retrait, bool siAbsente, bool partielles, bool sansControle = false,
             std::int32_t compte = 0) {
  OctetsV b(24, 0);
  for (int i = 0; i < 7; ++i) b[std::size_t(i)] = ajout.Octets[i], b[std::size_t(7 + i)] = retrait.Octets[i];
  b[14] = siAbsente;
  b[15] = partielles;
  b[16] = sansControle;
  b[20] = std::uint8_t(compte);
  return b;
}

OctetsV Liste(std::initializer_list<std::int32_t> ids) {
  OctetsV o(8 + 4 * ids.size(), 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), std::int32_t(4 + 4 * ids.size()));
  EcrirePetitBoutiste<std::int32_t>(o.data() + 4, std::int32_t(ids.size()));
  std::size_t d = 8;
  for (std::int32_t id : ids) EcrirePetitBoutiste<std::int32_t>(o.data() + d, id), d += 4;
  return o;
}

OctetsV Plus(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Presences : public BasePeriodes {
 protected:
  static std::int32_t Id(TNumeroArticle cours) { return ModuleCours()->Identifiant(cours).Valeur; }
  static std::int32_t IdR(TNumeroArticle r) { return ModuleRessource()->IdentRessource(r).Valeur; }
  OctetsV Changer(TNumeroArticle ressource, TNumeroArticle cours, const OctetsV& bloc) {
    return Requete(0x801c0202, std::uint32_t(IdR(ressource)), Plus(Plus(bloc, Liste({Id(cours)})), Liste({})));
  }
  static Semaines Presence(TNumeroArticle cours, TNumeroArticle ressource) {
    Semaines s{};
    ModuleRelationCours()->ParcourirRelationsRessourceCours(ressource, cours, [&] {
      s = UnionSemaines(s, ModuleRelationCours()->ArticleCourant().Semaines);
      return false;
    });
    return s;
  }
  static std::vector<Semaines> Copies(TNumeroArticle cours, TNumeroArticle ressource) {
    std::vector<Semaines> v;
    ModuleRelationCours()->ParcourirRelationsRessourceCours(ressource, cours, [&] {
      v.push_back(ModuleRelationCours()->ArticleCourant().Semaines);
      return false;
    });
    return v;
  }
};

TEST(BlocPresence, SeLitEtSEcritOctetPourOctet) {
  const OctetsV octets{0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x08, 1, 0, 1, 0xAA, 0xBB, 0xCC, 3, 0, 0, 0};
  TModificationPresence m;
  ASSERT_TRUE(LireModificationPresence(octets, m));
  EXPECT_EQ(m.AjoutSemaines, Semaines::De({1, 2, 3}));
  EXPECT_EQ(m.RetraitSemaines, Semaines::De({17, 51}));
  EXPECT_TRUE(m.AjouterSiAbsente);
  EXPECT_FALSE(m.SemainesPartielles);
  EXPECT_TRUE(m.SansControleRetrait);
  EXPECT_EQ(m.NombreModifications, 3);
  std::vector<std::uint8_t> ecrit;
  EcrireModificationPresence(m, ecrit);
  OctetsV attendu = octets;
  attendu[17] = attendu[18] = attendu[19] = 0;  // the padding is written as zeros
  EXPECT_EQ(ecrit, attendu);
  EXPECT_FALSE(LireModificationPresence(OctetsV(23, 0), m));
}

// A teacher busy at the course's place in week 3: asked for all weeks it
// is refused; with partial weeks it takes the others. The answer carries
// the block with its count and two empty lists.
TEST_F(Presences, LesSemainesAjouteesNeVontQueLaOuLaRessourceEstLibre) {
  K = Cours({});
  Relation(K, C, Suite(1, 10));
  const TNumeroArticle autre = Cours({.domaine = Semaines::De({3}), .place = 5, .duree = 1});
  Relation(autre, P, Semaines::De({3}));
  EXPECT_EQ(Changer(P, K, Bloc(Suite(1, 10), {}, true, false)),
            Plus(Plus(Plus(OctetsV{0}, Bloc(Suite(1, 10), {}, true, false)), {4, 0, 0, 0, 0, 0, 0, 0}),
                 {4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Presence(K, P), Semaines{});
  EXPECT_EQ(Changer(P, K, Bloc(Suite(1, 10), {}, true, true)),
            Plus(Plus(Plus(OctetsV{1}, Bloc(Suite(1, 10), {}, true, true, false, 1)), {4, 0, 0, 0, 0, 0, 0, 0}),
                 {4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Presence(K, P), Suite(1, 10).Moins(Semaines::De({3})));
  // Removing weeks; removing all of them is allowed while the class stays.
  EXPECT_EQ(Changer(P, K, Bloc({}, Suite(1, 4), false, false))[0], 1);
  EXPECT_EQ(Presence(K, P), Suite(5, 10));
  EXPECT_EQ(Changer(P, K, Bloc({}, Suite(1, 10), false, false))[0], 1);
  EXPECT_EQ(Presence(K, P), Semaines{});
  // The class is the course's last resource: its last weeks stay.
  EXPECT_EQ(Changer(C, K, Bloc({}, Suite(1, 10), false, false))[0], 0);
  EXPECT_EQ(Presence(K, C), Suite(1, 10));
  EXPECT_EQ(Changer(C, K, Bloc({}, Suite(1, 10), false, false, true))[0], 1);
  EXPECT_EQ(Presence(K, C), Semaines{});
}

// The base's locked weeks are neither added nor removed.
TEST_F(Presences, LesSemainesVerrouilleesNeBougentPas) {
  K = Cours({});
  Relation(K, P, Suite(1, 5));
  ContextePlanning().Parametres.DomaineVerrouillage = {0x42, 0, 0, 0, 0, 0, 0};  // weeks 1 and 6
  EXPECT_EQ(Changer(P, K, Bloc(Suite(6, 8), Suite(1, 2), false, true))[0], 1);
  EXPECT_EQ(Presence(K, P), UnionSemaines(Semaines::De({1}), Suite(3, 8)).Moins(Semaines::De({6})));
  ContextePlanning().Parametres.DomaineVerrouillage = {};
}

// A room group takes added weeks on its copies first, then one more copy
// per room it has left.
TEST_F(Presences, UnGroupeDeSallesRemplitSesCopiesPuisEnAjouteJusquaSonNombre) {
  NombreSalles(G, 2);
  K = Cours({});
  Relation(K, G, Suite(1, 4));
  EXPECT_EQ(Changer(G, K, Bloc(Suite(1, 6), {}, true, true))[0], 1);
  EXPECT_EQ(Copies(K, G), (std::vector<Semaines>{Suite(1, 6)}));
  // Removing from the last copy first.
  ASSERT_TRUE(ModuleRelationCours()->AjouterRessourceAuCours(K, G, Suite(2, 3)));
  EXPECT_EQ(Changer(G, K, Bloc({}, Semaines::De({3}), false, false))[0], 1);
  EXPECT_EQ(Copies(K, G), (std::vector<Semaines>{Suite(1, 6), Semaines::De({2})}));
}

// A child's new resource reaches its father.
TEST_F(Presences, LePereSuitSonFils) {
  const TNumeroArticle pere = Cours({.parente = kCoursPere, .domaine = Suite(1, 10), .place = -1});
  const TNumeroArticle fils = Cours({.parente = kCoursFils, .domaine = Suite(1, 10)});
  // A second child unlike the first: a lone child would be dissolved into
  // its father by the family's compaction.
  const TNumeroArticle frere = Cours({.parente = kCoursFils, .domaine = Suite(1, 10)});
  Famille(pere, fils);
  Famille(pere, frere);
  Relation(fils, C, Suite(1, 10));
  Relation(frere, P2, Suite(1, 10));
  EXPECT_EQ(Changer(P, fils, Bloc(Suite(2, 4), {}, true, true))[0], 1);
  EXPECT_EQ(Presence(fils, P), Suite(2, 4));
  EXPECT_EQ(Presence(pere, P), Suite(2, 4));
}

// A list of two courses through 0x801c0201: each takes the change, the
// answer lists them.
TEST_F(Presences, LaListeChangeChaqueCours) {
  const TNumeroArticle a = Cours({}), b = Cours({.place = 8});
  const OctetsV r = Requete(0x801c0201, std::uint32_t(IdR(P)),
                            Plus(Plus(Bloc(Suite(1, 2), {}, true, true), Liste({Id(a), Id(b)})), Liste({})));
  ASSERT_EQ(r.size(), 1u + 24 + 16 + 8);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1 + 20], 2) << "two courses changed";
  EXPECT_EQ(OctetsV(r.begin() + 25, r.end()), Plus(Liste({Id(a), Id(b)}), Liste({})));
  EXPECT_EQ(Presence(a, P), Suite(1, 2));
  EXPECT_EQ(Presence(b, P), Suite(1, 2));
}

// Bad messages and missing rights: 0, nothing changed.
TEST_F(Presences, LesMauvaisMessagesEtLesDroitsManquantsNeChangentRien) {
  K = Cours({});
  const OctetsV bloc = Bloc(Suite(1, 2), {}, true, true);
  OctetsV tropLong = Liste({Id(K)});
  EcrirePetitBoutiste<std::int32_t>(tropLong.data() + 4, 5);  // five identifiers announced in 8 bytes
  for (const OctetsV& p : {OctetsV(bloc.begin(), bloc.end() - 1), Plus(bloc, Liste({Id(K)})),
                           Plus(Plus(bloc, tropLong), Liste({})), Plus(Plus(Plus(bloc, Liste({Id(K)})), Liste({})), {0})})
    EXPECT_EQ(Requete(0x801c0202, std::uint32_t(IdR(P)), p), OctetsV{0});
  EXPECT_EQ(Requete(0x801c0202, 987654, Plus(Plus(bloc, Liste({Id(K)})), Liste({}))), OctetsV{0});
  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierEnseignants});
  EXPECT_EQ(Changer(P, K, bloc), OctetsV{0});
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours});
  EXPECT_EQ(Changer(P, K, bloc), OctetsV{0}) << "the teachers' right is missing";
  EXPECT_EQ(Presence(K, P), Semaines{});
  essai_droits::RequerantsEssai::Droits({DF_ModifierCours, DF_ModifierEnseignants});
  EXPECT_EQ(Changer(P, K, bloc)[0], 1);
  EXPECT_EQ(Presence(K, P), Suite(1, 2));
}

// A base of 6.0.4 read: a mobile course's resources get the weeks of its
// potential weeks they lack; a course where two teachers share a week, and
// any course of a base of 6.0.6, are left as they are.
TEST_F(Presences, UneBaseDe604CompleteSesCoursMobiles) {
  const Semaines tout = Suite(1, 10);
  const TNumeroArticle a = Cours({.etat = 3, .domaine = Semaines{}, .place = -1, .mobilite = 1, .potentiel = &tout});
  const TNumeroArticle b = Cours({.etat = 3, .domaine = Semaines{}, .place = -1, .mobilite = 1, .potentiel = &tout});
  Relation(a, P, Suite(1, 4));
  Relation(a, C, Suite(1, 10));
  Relation(b, P, Suite(1, 4));
  Relation(b, P2, Suite(4, 6));
  const auto lire = [](std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    TypeVersion& v = GlobalesBase().VersionBaseCourante;
    v.Partie1 = p1, v.Partie2 = p2, v.Partie3 = p3, v.Partie4 = 0;
    ApresLectureBase();
  };
  lire(6, 0, 6);
  EXPECT_EQ(Presence(a, P), Suite(1, 4)) << "6.0.6 is complete already";
  lire(6, 0, 4);
  EXPECT_EQ(Presence(a, P), tout);
  EXPECT_EQ(Presence(a, C), tout);
  EXPECT_EQ(Presence(b, P), Suite(1, 4)) << "two teachers share week 4";
  EXPECT_EQ(Presence(b, P2), Suite(4, 6));
}

}  // namespace
}  // namespace essai_periodes
