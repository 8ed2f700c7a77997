// The links between parts of classes: both records of a link kept in step,
// the reasons a pair cannot be linked, the optional and mandatory links,
// driven through the dispatcher as client requests.
#include "planning/tables/LiensPartie.h"

#include <gtest/gtest.h>

#include <vector>

#include "OutilsCours.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationRessource.h"

using namespace essai_cours;

namespace {

// Resource identifiers here are the record number times 560: P2 is 14 * 560 = 7840 and Q1 is 15 *
// 560 = 8400. A new resource in these tests must keep to that step for its identifier to match its
// record.
constexpr std::size_t LL = kTailleFormeLienPartie;
constexpr std::int32_t C1 = 4480, C2 = 5040, P1 = 5600, P2 = 7840, Q1 = 8400, PROF = 3920;

// A link's 12 bytes laid out by hand: the two identifiers, the flag, three
// reserved bytes.
OctetsV FormeLien(std::int32_t a, std::int32_t b, std::uint8_t obligatoire) {
  OctetsV f(LL, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), a);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, b);
  f[8] = obligatoire;
  return f;
}

// Packs the values as consecutive 4-byte little-endian integers, so the mandatory flag or the
// force flag of a request also takes four bytes here, unlike the single byte it has in a stored
// link.
OctetsV Tampon(std::initializer_list<std::int32_t> valeurs) {
  OctetsV o;
  for (std::int32_t v : valeurs) {
    o.resize(o.size() + 4);
    EcrirePetitBoutiste<std::int32_t>(o.data() + o.size() - 4, v);
  }
  return o;
}

// Partition "A" of C1 holds P1 (genre 3) and Q1 (genre 4, record 15);
// partition "B" of C2 holds P2 (record 14).
class LiensParties : public CoursRessources {
 protected:
  LiensParties() {
    planning->RessourcesLiees = nullptr;
    CreerRessources();
    p2 = Creer(GR_PartieNommee, "P2", "Partie 2");
    q1 = Creer(GR_PartieSansNom, "Q1", "Partie sans nom");
    partitions = &InstallerModulePartition(*planning);
    Ouvrir(*partitions, Fichier(kTailleFormePartition, {}));
    EXPECT_NE(partitions->CreerPartition("A", c1).Valeur, 0u);
    EXPECT_NE(partitions->CreerPartition("B", c2).Valeur, 0u);
    // The numbers 1 and 2 are the partitions' record numbers, which follow from creating "A"
    // before "B" in an empty table. Swapping the two creations would put the parts in the wrong
    // class.
    for (auto [partie, partition] : {std::pair{p1, 1}, {q1, 1}, {p2, 2}}) {
      EXPECT_TRUE(ressources->AllerARessource(partie));
      // The partition is written into the current record's buffer, so the move to the part must
      // come first and the save after it. The save is given the headcount the record already
      // holds, which leaves that value as it was.
      ressources->Article().Partition = partition;
      EXPECT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
    }
    table = &InstallerModuleRelationRessource(*planning);
    Ouvrir(*table, Libre(kTailleFormeRelationRessource));
    liens = &InstallerModuleLiensPartie(*planning);
    Ouvrir(*liens, Libre(LL));
    // The set-up itself creates and saves records. Emptying the list here lets each test compare
    // the broadcasts with its own changes alone.
    serveur.modifications.clear();
  }
  OctetsV DiffusionLien(std::uint8_t genre, std::int32_t identifiant, const OctetsV& octets) {
    OctetsV d = Diffusion(genre, identifiant, octets);
    // The table number in byte 1 is read from the planning at run time, so the expected broadcast
    // follows whatever number the links table was given. The genre passed in is 0 for a creation,
    // 1 for a change and 2 for a deletion.
    d[1] = std::uint8_t(planning->NumerosTablesXi[kGenreTableLiensPartie]);
    return d;
  }

  TModulePartition* partitions = nullptr;
  TModuleRelationRessource* table = nullptr;
  TModuleLiensPartie* liens = nullptr;
  TNumeroArticle p2, q1;
};

struct CasLien {
  const char* nom;
  OctetsV parametres;  // A, B, mandatory
  OctetsV reponse;
  // Left empty for a refused pair. The same test body then expects slot 0 alone on disk and no
  // broadcast.
  std::vector<OctetsV> fichier;  // after slot 0; each one created is broadcast
};
void PrintTo(const CasLien& c, std::ostream* os) { *os << c.nom; }

class CreationLien : public LiensParties, public ::testing::WithParamInterface<CasLien> {};

TEST_P(CreationLien, CreeLesDeuxSensOuRefuse) {
  const CasLien& c = GetParam();
  EXPECT_EQ(Requete(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, c.parametres), c.reponse);
  OctetsV attendu = Libre(LL);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  EXPECT_EQ(Disque(*liens), attendu);
  std::vector<OctetsV> diffusions;
  // A link's identifier is its byte offset in the file: with 12-byte slots and slot 0 reserved,
  // the first record is at 12 and its mirror at 24.
  for (std::size_t i = 0; i < c.fichier.size(); ++i)
    diffusions.push_back(DiffusionLien(0, std::int32_t(LL * (i + 1)), c.fichier[i]));
  EXPECT_EQ(serveur.modifications, diffusions);
}

// In the accepted cases the second record is the first with its identifiers swapped and the same
// flag: 5600 is E0 15 00 00 and 7840 is A0 1E 00 00. For Q1 a flag of 1 is requested but 0 is
// stored in both records. The short buffer holds 8 bytes where 12 are needed.
INSTANTIATE_TEST_SUITE_P(
    Cas, CreationLien,
    ::testing::Values(
        CasLien{"PartiesDeClassesDifferentes", Tampon({P1, P2, 1}), Octets({"01"}),
                {Octets({"E0 15 00 00 A0 1E 00 00 01 00 00 00"}), Octets({"A0 1E 00 00 E0 15 00 00 01 00 00 00"})}},
        CasLien{"PartieSansNomToujoursFacultative", Tampon({Q1, P2, 1}), Octets({"01"}),
                {Octets({"D0 20 00 00 A0 1E 00 00 00 00 00 00"}), Octets({"A0 1E 00 00 D0 20 00 00 00 00 00 00"})}},
        CasLien{"DeuxClasses", Tampon({C1, C2, 0}), Octets({"01"}),
                {Octets({"80 11 00 00 B0 13 00 00 00 00 00 00"}), Octets({"B0 13 00 00 80 11 00 00 00 00 00 00"})}},
        CasLien{"ClasseAvecSaPartieRefusee", Tampon({C1, P1, 0}), Octets({"00"}), {}},
        CasLien{"PartieAvecSaClasseRefusee", Tampon({P1, C1, 0}), Octets({"00"}), {}},
        CasLien{"ProfesseurRefuse", Tampon({P1, PROF, 0}), Octets({"00"}), {}},
        CasLien{"RessourceAvecElleMemeRefusee", Tampon({P1, P1, 0}), Octets({"00"}), {}},
        CasLien{"RessourceInconnueRefusee", Tampon({P1, 9999, 0}), Octets({"00"}), {}},
        CasLien{"TamponCourt", Tampon({P1, P2}), Octets({"00"}), {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LiensParties, UnLienSeTrouveDansLesDeuxSensEtSeLitDuFichier) {
  ASSERT_TRUE(liens->CreerLienPartie(p1, p2, true));
  std::uint8_t obligatoire = 0;
  EXPECT_TRUE(liens->TrouverLien(p2, p1, obligatoire));
  EXPECT_EQ(obligatoire, 1);
  EXPECT_FALSE(liens->ExisteLien(p1, q1));
  // Read back from the file; a link naming an unknown resource is refused.
  const OctetsV fichier = Concat(Disque(*liens), FormeLien(P1, 9999, 0));
  // The file's bytes were copied before this second module is installed, and the fixture's pointer
  // is moved to the new one so that nothing later goes through the earlier module.
  TModuleLiensPartie& relu = InstallerModuleLiensPartie(*planning);
  liens = &relu;
  // The caller owns the returned error and must delete it. The error concerns the bad link only:
  // the valid pair read before it stays usable, and the unknown resource adds nothing to the parts
  // linked to p1.
  TErreur* erreur = Lire(relu, fichier);
  EXPECT_NE(erreur, nullptr);
  delete erreur;
  EXPECT_TRUE(relu.TrouverLien(p2, p1, obligatoire));
  EXPECT_EQ(obligatoire, 1);
  EXPECT_EQ(relu.Liees(p1), std::vector<TNumeroArticle>{p2});
}

// A mandatory link survives a deletion that is not forced; a forced one
// takes both records, each told as a deletion.
TEST_F(LiensParties, SeulUneSuppressionForceeOteUnLienObligatoire) {
  ASSERT_TRUE(liens->CreerLienPartie(p1, p2, true));
  serveur.modifications.clear();
  const OctetsV avant = Disque(*liens);
  // The third value is the force flag here, not the mandatory one. The answer is 01 although
  // nothing was removed, so a client cannot take it as proof that the link is gone.
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Tampon({P1, P2, 0})), Octets({"01"}));
  EXPECT_EQ(Disque(*liens), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Tampon({P1, P2, 1})), Octets({"01"}));
  // Deleting frees the slots without shortening the file: it keeps its 36 bytes, the reserved slot
  // and two free ones.
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Libre(LL), Libre(LL)}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{DiffusionLien(2, 12, Libre(LL)), DiffusionLien(2, 24, Libre(LL))}));
}

TEST_F(LiensParties, RendreFacultatifUnLienFacultatifNeChangeRien) {
  ASSERT_TRUE(liens->CreerLienPartie(p1, p2, false));
  serveur.modifications.clear();
  // Asking for the state the link already has counts as a refusal, both in the direct call and
  // through the dispatcher. It must leave no code on the command stack.
  EXPECT_FALSE(liens->ModifierObligatoireLien(p1, p2, false));
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
  EXPECT_EQ(Requete(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, 0, Tampon({P1, P2, 0})), Octets({"00"}));
  EXPECT_TRUE(serveur.modifications.empty());
  // Made mandatory, both records change.
  EXPECT_EQ(Requete(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, 0, Tampon({P1, P2, 1})), Octets({"01"}));
  const OctetsV a = FormeLien(P1, P2, 1), b = FormeLien(P2, P1, 1);
  // Both records are rewritten in place, at 12 and 24, so their identifiers stay valid for the
  // clients.
  EXPECT_EQ(Disque(*liens), Fichier(LL, {a, b}));
  EXPECT_EQ(serveur.modifications, (std::vector<OctetsV>{DiffusionLien(1, 12, a), DiffusionLien(1, 24, b)}));
  // And back, for every link.
  EXPECT_EQ(Requete(CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS), Octets({"01"}));
  EXPECT_EQ(Disque(*liens), Fichier(LL, {FormeLien(P1, P2, 0), FormeLien(P2, P1, 0)}));
}

TEST_F(LiensParties, SansLeDroitSurLesPartiesRienNeSeLie) {
  std::vector<std::size_t> droits = essai_ressources::TousLesDroits();
  // Starting from every right and removing one shows that this right alone decides the refusal.
  // The later request between two classes succeeds under the same set, so the right needed depends
  // on the kind of resource.
  std::erase(droits, std::size_t(DF_ModifierTDEtOptions));
  Droits(droits);
  EXPECT_EQ(Requete(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Tampon({P1, P2, 0})), Octets({"00"}));
  EXPECT_EQ(Disque(*liens), Libre(LL));
  EXPECT_EQ(Requete(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0, Tampon({C1, C2, 0})), Octets({"01"}))
      << "two classes need the right on classes only";
}

TEST_F(LiensParties, LEtatDuLienDitPourquoi) {
  // The parts belong to different classes, so nothing stands in the way yet. This must be checked
  // before the relations below are created, since they change the answer for the same pair.
  EXPECT_EQ(liens->EtatLien(p1, p2), EL_Possible);
  EXPECT_EQ(liens->EtatLien(p1, TNumeroArticle(99)), EL_Inexistant);
  // A resource paired with itself gets the same state as a record that does not exist.
  EXPECT_EQ(liens->EtatLien(p1, p1), EL_Inexistant);
  EXPECT_EQ(liens->EtatLien(g12, p1), EL_GenreExclu);
  EXPECT_EQ(liens->EtatLien(c1, prof), EL_GenreExclu);
  EXPECT_EQ(liens->EtatLien(c1, p1), EL_MemeClasse);
  ASSERT_NE(table->CreerRelationRessource(g1, p1).Valeur, 0u);
  ASSERT_NE(table->CreerRelationRessource(g1, p2).Valeur, 0u);
  EXPECT_EQ(liens->EtatLien(p1, p2), EL_MemeClasse) << "one group holds both";
}

// Two parts in one unplaced course in common weeks clash; placed courses
// clash when their places meet in a common week.
TEST_F(LiensParties, DesCoursEnMemeTempsEmpechentLeLien) {
  ChampsCours place{kCoursSimple, 2};
  // Each course has its own copy of the form because the bytes set below differ: c3 covers two
  // places, c4 and c5 one each.
  OctetsV c3 = FormeCours(place), c4 = FormeCours(place), c5 = FormeCours(place);
  c3[19] = 10;  // places 10 to 11 (duration 2)
  c3[21] = 2;
  c4[19] = 11;  // place 11
  c5[19] = 12;  // place 12
  // The courses are numbered in file order and their identifiers step by 102, so c3, c4 and c5 are
  // 306, 408 and 510. The first two, 102 and 204, are left unplaced.
  OuvrirCours({FormeCours({}), FormeCours({}), c3, c4, c5});
  const Semaines s12 = Semaines::De({1, 2}), s3 = Semaines::De({3});
  // P1 and P2 share course 102 in weeks 1 and 2, while C1 and C2 share course 204 with weeks {1,
  // 2} against {3}. The placed courses all use weeks 1 and 2, so for them only the places can make
  // the difference.
  OuvrirRelations({FormeRelation(P1, 102, s12), FormeRelation(P2, 102, s12), FormeRelation(C1, 204, s12),
                   FormeRelation(C2, 204, s3), FormeRelation(P1, 306, s12), FormeRelation(Q1, 408, s12),
                   FormeRelation(C2, 510, s12)});
  EXPECT_EQ(liens->EtatLien(p1, p2), EL_CoursSimultanes) << "in one unplaced course";
  EXPECT_TRUE(liens->SansCoursSimultanes(c1, c2)) << "one course, no common week";
  EXPECT_FALSE(liens->SansCoursSimultanes(p1, q1)) << "places 10-11 and 11 meet";
  EXPECT_TRUE(liens->SansCoursSimultanes(p1, c2)) << "places 10-11 and 12 do not";
}

TEST_F(LiensParties, UneRessourceSupprimeeEmporteSesLiens) {
  ASSERT_TRUE(liens->CreerLienPartie(p1, p2, true));
  // Both links touch P2, one from each side of the creation call, and together they fill four
  // slots.
  ASSERT_TRUE(liens->CreerLienPartie(q1, p2, false));
  serveur.modifications.clear();
  // Deleting the resource removes the mandatory link as well, with no force flag involved. All
  // four slots are freed, including the mirror records that start with P1 or Q1.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, P2), Octets({"01"}));
  EXPECT_EQ(Disque(*liens), Fichier(LL, {Libre(LL), Libre(LL), Libre(LL), Libre(LL)}));
  EXPECT_TRUE(liens->Liees(p1).empty());
}

TEST_F(LiensParties, SansGestionParElevesLesLiensEntreClassesPartent) {
  // P1 and Q1 are both in class C1, whereas P1 and P2 belong to different classes. The
  // recalculation has to tell these two links apart.
  ASSERT_TRUE(liens->CreerLienPartie(p1, q1, true));
  ASSERT_TRUE(liens->CreerLienPartie(p1, p2, true));
  // This member is a callable that may be empty, so it is checked before it is called. Passing
  // false leaves the links alone; passing true removes the one between classes.
  ASSERT_TRUE(planning->RecalculerRessourcesClasses);
  planning->RecalculerRessourcesClasses(false);
  EXPECT_TRUE(liens->ExisteLien(p1, p2));
  planning->RecalculerRessourcesClasses(true);
  EXPECT_TRUE(liens->ExisteLien(p1, q1));
  EXPECT_FALSE(liens->ExisteLien(p1, p2)) << "forced, although mandatory";
  liens->ChangerLiensSelonElevesClasse(c1, false);
  // Starts at 1 so that the 0 expected below can only come from the lookup.
  std::uint8_t obligatoire = 1;
  EXPECT_TRUE(liens->TrouverLien(p1, q1, obligatoire));
  EXPECT_EQ(obligatoire, 0);
}

TEST_F(LiensParties, DeuxRessourcesDUnGroupeSontIncompatibles) {
  // The check compares its argument with the current resource of the resources table, so the
  // cursor must be on p1 first. It is set again after the relations are created, so the result
  // does not depend on where those calls leave it.
  ASSERT_TRUE(ressources->AllerARessource(p1));
  EXPECT_FALSE(liens->RessourcesIncompatibles(p2));
  // The current resource is not incompatible with itself.
  EXPECT_FALSE(liens->RessourcesIncompatibles(p1));
  ASSERT_NE(table->CreerRelationRessource(g1, p1).Valeur, 0u);
  ASSERT_NE(table->CreerRelationRessource(g1, p2).Valeur, 0u);
  ASSERT_TRUE(ressources->AllerARessource(p1));
  EXPECT_TRUE(liens->RessourcesIncompatibles(p2));
}

// The walks over related resources follow the links: a part reaches
// itself, then the parts linked to it.
TEST_F(LiensParties, LesRessourcesLieesSuiventLesLiens) {
  ASSERT_TRUE(liens->CreerLienPartie(p1, p2, false));
  std::vector<std::uint32_t> vues;
  ASSERT_TRUE(ressources->AllerARessource(p1));
  // The walk puts the resources table on each resource in turn, which is why the action reads the
  // number from its cursor. The comma makes the action return false after recording, and the walk
  // then goes on to the next resource.
  table->ParcourirRessourcesLiees(true, [&] { return vues.push_back(ressources->NumeroCourant().Valeur), false; });
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{p1.Valeur, p2.Valeur}));
}

}  // namespace
