// The subject relations (module 0x0f) and the resource-subject relations
// (module 0x33) through the program's wiring: a subject's creation and
// deletion, a resource's deletion, the placement's question, the file
// bytes, reads of older forms and malformed requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "OutilsRelationsMatieres.h"
#include "SectionEssai.h"
#include "planning/entities/RelationMatieres.h"
#include "planning/entities/RelationRessourceMatiere.h"
#include "planning/placement/ContextePlacement.h"

using namespace essai_relations_matieres;

namespace {

using Paires = std::vector<std::vector<std::int32_t>>;

// Pairs are compared as ordered identifiers, so (a, b) and (b, a) are two different relations
// here.
class RelationsMatieres : public BaseRelationsMatieres {
 protected:
  // Works on the .RLM file, not on the table in memory: a test saves the base first, or its latest
  // changes do not show. Slots are 8 bytes, with one subject at offset 0 and the other at offset
  // 4.
  Paires Relations() { return Emplacements(".RLM", 8, {0, 4}); }
  static bool Contient(const Paires& p, std::int32_t a, std::int32_t b) {
    return std::find(p.begin(), p.end(), std::vector<std::int32_t>{a, b}) != p.end();
  }
};

// No relation is requested here: the pair (maths, maths) comes from the creation of the subject
// alone.
TEST_F(RelationsMatieres, UneNouvelleMatiereEstLieeAElleMemeUneFoisSaufLesDeuxLibellesReserves) {
  const std::int32_t maths = CreerMatiere("MA", "Maths");
  const std::int32_t resa = CreerMatiere("RS", "Réservation de salles"_cp);
  ASSERT_TRUE(EnregistrerLaBase());
  const Paires p = Relations();
  EXPECT_EQ(std::count(p.begin(), p.end(), std::vector<std::int32_t>{maths, maths}), 1);
  // Checks both sides of each pair, so the reserved label is linked neither to itself nor to
  // another subject.
  for (const auto& r : p) EXPECT_TRUE(r[0] != resa && r[1] != resa);
}

// One request makes two records, hence two broadcasts of kind 0. The repeat must be refused as a
// whole: no answer of success and no broadcast.
TEST_F(RelationsMatieres, CreerUnePaireEcritLesDeuxSensEtUneSecondeFoisEchoueSansRienDiffuser) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("PH", "Physique");
  ASSERT_TRUE(EnregistrerLaBase());
  // Taken after a save, so it already holds the self relations of a and b. A record's identifier
  // is its byte offset in this file: if avant were 24 bytes, (a, b) would sit at 24 and (b, a) at
  // 32, the avant.size() + 8 expected below.
  const OctetsV avant = Fichier(".RLM");
  serveur.modifications.clear();
  const OctetsV reponse = Requete(CM_CREER_RELATION_MATIERES, 0, Cat({Entier(a), Entier(b)}));
  // One success byte, then the identifier on four bytes; the read at data() + 1 below relies on
  // this size, so the check is fatal.
  ASSERT_EQ(reponse.size(), 5u);
  EXPECT_EQ(reponse[0], 1);
  EXPECT_EQ(Diffusions(Table(kGenreTableRelationMatieres)), (std::vector<std::uint8_t>{0, 0}));
  ASSERT_TRUE(EnregistrerLaBase());
  // Appended after what the base held: (a, b) then (b, a), identifiers.
  EXPECT_EQ(Fichier(".RLM"), Cat({avant, Entier(a), Entier(b), Entier(b), Entier(a)}));
  // The answer names the last record inserted.
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(reponse.data() + 1), std::int32_t(avant.size() + 8));
  // Forgets the two broadcasts of the first request, so that the check below sees only those of
  // the refused one.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_CREER_RELATION_MATIERES, 0, Cat({Entier(a), Entier(b)}))[0], 0);
  EXPECT_TRUE(Diffusions(Table(kGenreTableRelationMatieres)).empty());
  EnregistrerEtRelire();
  const Paires p = Relations();
  EXPECT_TRUE(Contient(p, a, b) && Contient(p, b, a));
}

TEST_F(RelationsMatieres, LePlacementVoitLesMatieresLieesEtUneMatiereAvecMaximumJournalierNeLEstPasAElleMeme) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("PH", "Physique"),
                     c = CreerMatiere("FR", "Francais");
  ASSERT_EQ(Requete(CM_CREER_RELATION_MATIERES, 0, Cat({Entier(a), Entier(b)}))[0], 1);
  // The placement's own view of the entities, reached through the context that the program's
  // wiring fills.
  IEntitesPlacement* e = ContextePlacement().Entites;
  ASSERT_NE(e, nullptr);
  // The placement asks by record number while the client commands speak in identifiers, so each
  // identifier is converted first.
  const auto n = [](std::int32_t id) { return std::int32_t(NumeroMatiere(id).Valeur); };
  EXPECT_TRUE(e->MatieresLiees(n(a), n(b)));
  EXPECT_TRUE(e->MatieresLiees(n(b), n(a)));
  EXPECT_FALSE(e->MatieresLiees(n(a), n(c)));
  // Nobody linked a to itself by request: this answer rests on the relation made with the subject.
  EXPECT_TRUE(e->MatieresLiees(n(a), n(a)));
  // From here a has a daily maximum of 2. It changes only the answer for a with itself; the link
  // between a and b stands, as the last check shows.
  ASSERT_EQ(Requete(CM_MODIFIER_MAXHEURESJOUR_MATIERE, std::uint32_t(a), Entier(2)), OctetsV{1});
  EXPECT_FALSE(e->MatieresLiees(n(a), n(a))) << "the record is there, the daily maximum rules";
  EXPECT_TRUE(e->MatieresLiees(n(a), n(b)));
}

TEST_F(RelationsMatieres, SupprimerUneRelationLaisseSonMiroirEtSupprimerLaMatiereLesEmporteToutes) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("PH", "Physique");
  const OctetsV reponse = Requete(CM_CREER_RELATION_MATIERES, 0, Cat({Entier(a), Entier(b)}));
  // The answer carries the identifier of the second record written, (b, a), so the deletion below
  // hits that direction and leaves (a, b).
  const std::int32_t ba = LirePetitBoutiste<std::int32_t>(reponse.data() + 1);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATION_MATIERES, std::uint32_t(ba)), OctetsV{1});
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_TRUE(Contient(Relations(), a, b));
  EXPECT_FALSE(Contient(Relations(), b, a));
  // Either direction is enough to refuse a creation, so the missing mirror cannot be restored by
  // asking for the pair again.
  ASSERT_EQ(Requete(CM_CREER_RELATION_MATIERES, 0, Cat({Entier(b), Entier(a)}))[0], 0) << "(a, b) was still there";
  // Takes a's relation with itself and the remaining (a, b). The relation of b with itself names
  // only b and has to survive.
  ASSERT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(a)), OctetsV{1});
  ASSERT_TRUE(EnregistrerLaBase());
  for (const auto& r : Relations()) EXPECT_TRUE(r[0] != a && r[1] != a);
  EXPECT_TRUE(Contient(Relations(), b, b));
}

// Three levels are tried in turn: the right to modify subjects, no right at all, then an
// administrator.
TEST_F(RelationsMatieres, LesSuppressionsDeMasseDemandentLeurDroit) {
  const std::int32_t a = CreerMatiere("MA", "Maths"), b = CreerMatiere("PH", "Physique");
  Droits({DF_ModifierMatieres});
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES)[0], 0) << "an administrator's";
  // The right to modify subjects is enough to clear one subject's relations. The subject travels
  // in the parameters, with 0 as the request's identifier.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE, 0, Entier(a)), OctetsV{1});
  Droits({});
  EXPECT_EQ(Requete(CM_CREER_RELATION_MATIERES, 0, Cat({Entier(a), Entier(b)}))[0], 0);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE, 0, Entier(b))[0], 0);
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES), OctetsV{1});
  // The relations of subjects with themselves go too: the table ends up empty, not just without
  // its pairs of different subjects.
  EXPECT_EQ(XiNombreArticles(ModuleRelationMatieres()->Table()), 0u);
}

// --- resource-subject relations

class RelationsRessourceMatiere : public RelationsMatieres {
 protected:
  // A fatal failure here keeps the test body from running, so no test works with a class whose
  // creation answered 0.
  void SetUp() override {
    maths = CreerMatiere("MA", "Maths");
    physique = CreerMatiere("PH", "Physique");
    prof = CreerRessource(GR_Professeur, "DUPONT");
    classe = CreerRessource(GR_Classe, "6A");
    salle = CreerRessource(GR_Salle, "B12");
    ASSERT_NE(classe, 0);
  }
  // The 12 bytes of a creation request, in the same layout as a .RRM record: genre on one byte,
  // three zero bytes, then the resource and the subject.
  static OctetsV Bloc(std::uint8_t genre, std::int32_t ressource, std::int32_t matiere) {
    return Cat({OctetsV{genre, 0, 0, 0}, Entier(ressource), Entier(matiere)});
  }
  // Hides the version of the base fixture: in these tests the words read are genre, resource and
  // subject from .RRM. It needs a save first as well, and slots freed by a deletion do not appear
  // in the result.
  Paires Relations() { return Emplacements(".RRM", 12, {0, 4, 8}); }
  // Counts the records in memory, so it is right without a save, unlike Relations().
  std::size_t Nombre() { return XiNombreArticles(ModuleRelationRessourceMatiere()->Table()); }

  std::int32_t maths = 0, physique = 0, prof = 0, classe = 0, salle = 0;
};

// Each genre a relation may name, the parts of both kinds included: the
// reader finds the resource by its identifier and its genre, so a relation
// stored under another genre than its resource's would be dropped there.
TEST_F(RelationsRessourceMatiere, ChaqueGenreLieParLaListeGardeSonGenreEtSaRelationApresRelecture) {
  const std::int32_t nommee = CreerPartie(classe, GR_PartieNommee, "A1");
  const std::int32_t sansNom = CreerPartie(classe, GR_PartieSansNom, "B1");
  ASSERT_NE(nommee, 0);
  ASSERT_NE(sansNom, 0);
  const OctetsV r =
      Requete(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, 0, Cat({Entier(maths), Liste({prof, classe, nommee, sansNom})}));
  // The answer lists the resources that gained a relation.
  EXPECT_EQ(r, Cat({OctetsV{1}, Liste({prof, classe, nommee, sansNom})}));
  // The teacher already has this relation: the request still succeeds, but its list is empty
  // because nothing was gained.
  EXPECT_EQ(Requete(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, 0, Cat({Entier(maths), Liste({prof})})),
            Cat({OctetsV{1}, Liste({})}));
  EXPECT_EQ(Requete(CM_CREER_RELATIONRESSOURCEMATIERE, 0, Bloc(GR_Classe, classe, physique)).size(), 5u);
  EXPECT_EQ(Requete(CM_CREER_RELATIONRESSOURCEMATIERE, 0, Bloc(GR_PartieNommee, nommee, physique)).size(), 5u);
  EnregistrerEtRelire();
  const Paires p = Relations();
  // Genre byte, then 3 zero bytes: the first word is the genre.
  EXPECT_EQ(p, (Paires{{GR_Professeur, prof, maths},
                       {GR_Classe, classe, maths},
                       {GR_PartieNommee, nommee, maths},
                       {GR_PartieSansNom, sansNom, maths},
                       {GR_Classe, classe, physique},
                       {GR_PartieNommee, nommee, physique}}));
  // The file could hold all six while the reader dropped some; this count is taken from the table
  // after the read.
  EXPECT_EQ(Nombre(), 6u);
  TModuleRelationRessourceMatiere& rm = *ModuleRelationRessourceMatiere();
  // The lookup gives record numbers, in the order the relations were created: Maths, then
  // Physique.
  EXPECT_EQ(rm.MatieresDeRessource(NumeroRessource(classe)),
            (std::vector<TNumeroArticle>{NumeroMatiere(maths), NumeroMatiere(physique)}));
  EXPECT_EQ(rm.MatieresDeRessource(NumeroRessource(nommee)),
            (std::vector<TNumeroArticle>{NumeroMatiere(maths), NumeroMatiere(physique)}));
  EXPECT_EQ(rm.MatieresDeRessource(NumeroRessource(sansNom)), std::vector<TNumeroArticle>{NumeroMatiere(maths)});
}

TEST_F(RelationsRessourceMatiere, LaSuppressionParListesRepondLesRessourcesChangees) {
  ASSERT_EQ(Requete(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, 0, Cat({Entier(maths), Liste({prof, classe})}))[0], 1);
  // Physique and the room have no relation here; they show that pairs without a relation do not
  // make the request fail.
  const OctetsV matieres = Liste({maths, physique}), ressources = Liste({prof, salle});
  // Each list is preceded by its size in bytes, which is why size() is written and not the number
  // of entries.
  const OctetsV r = Requete(CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, 0,
                            Cat({Entier(std::int32_t(matieres.size())), matieres,
                                 Entier(std::int32_t(ressources.size())), ressources}));
  const OctetsV changees = Liste({prof});
  // The subjects come back as they were asked, the resources only where a relation was removed:
  // the teacher, not the room.
  EXPECT_EQ(r, Cat({OctetsV{1}, Entier(std::int32_t(matieres.size())), matieres, Entier(std::int32_t(changees.size())),
                    changees}));
  EXPECT_EQ(Nombre(), 1u);
  // The same deletion from the other side, one resource and a list of subjects; the answer then
  // lists the subjects removed.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE, 0, Cat({Entier(classe), Liste({maths})})),
            Cat({OctetsV{1}, Liste({maths})}));
  EXPECT_EQ(Nombre(), 0u);
}

// Starts from four relations, two resources by two subjects. Deleting the class leaves the
// teacher's two, and deleting Maths leaves only the teacher with Physique.
TEST_F(RelationsRessourceMatiere, LaSuppressionDUneRessourceOuDUneMatiereEmporteSesRelations) {
  ASSERT_EQ(Requete(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, 0, Cat({Entier(maths), Liste({prof, classe})}))[0], 1);
  ASSERT_EQ(Requete(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, 0, Cat({Entier(physique), Liste({prof, classe})}))[0], 1);
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(classe)), OctetsV{1});
  EXPECT_EQ(Nombre(), 2u) << "the class's, under its own genre, went";
  EXPECT_EQ(Requete(CM_SUPPRIMER_MATIERE, std::uint32_t(maths)), OctetsV{1});
  EnregistrerEtRelire();
  EXPECT_EQ(Relations(), (Paires{{GR_Professeur, prof, physique}}));
}

TEST_F(RelationsRessourceMatiere, ToutSupprimerEstReserveALAdministrateur) {
  ASSERT_EQ(Requete(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, 0, Cat({Entier(maths), Liste({prof})}))[0], 1);
  // Even every right together does not make an administrator: the request is refused until the
  // requester's code is ADM.
  Droits(essai_droits::TousLesDroits());
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE)[0], 0);
  EXPECT_EQ(Nombre(), 1u);
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE), OctetsV{1});
  EXPECT_EQ(Nombre(), 0u);
}

// The parameters are a function because the cases are built before any test runs, while the
// identifiers they need exist only after SetUp.
struct CasRefus {
  const char* nom;
  std::uint32_t code;
  std::function<OctetsV(std::int32_t prof, std::int32_t salle, std::int32_t maths)> parametres;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the structure.
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusRessourceMatiere : public RelationsRessourceMatiere, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusRessourceMatiere, RepondZeroEtNeChangeRien) {
  const CasRefus& c = GetParam();
  // SetUp's records must be on disk before the reference is taken, so that the later comparison
  // measures the refused request alone.
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV avant = Fichier(".RRM");
  serveur.modifications.clear();
  EXPECT_EQ(Requete(c.code, 0, c.parametres(prof, salle, maths))[0], 0);
  EXPECT_EQ(Nombre(), 0u);
  // Covers every table, which matters for the case sent to the subject relations: its table is
  // neither counted by Nombre() nor kept in .RRM.
  EXPECT_TRUE(serveur.modifications.empty());
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".RRM"), avant);
}

// 999999 stands for a subject that does not exist. BlocCourt sends 8 bytes where a block has 12,
// ListeTronquee announces 3 entries and gives one, and TailleDeListeAuDela announces a list of 400
// bytes, more than the whole request holds.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusRessourceMatiere,
    ::testing::Values(
        CasRefus{"GenreUn", CM_CREER_RELATIONRESSOURCEMATIERE,
                 [](std::int32_t p, std::int32_t, std::int32_t m) { return Cat({OctetsV{1, 0, 0, 0}, Entier(p), Entier(m)}); }},
        CasRefus{"Salle", CM_CREER_RELATIONRESSOURCEMATIERE,
                 [](std::int32_t, std::int32_t s, std::int32_t m) { return Cat({OctetsV{5, 0, 0, 0}, Entier(s), Entier(m)}); }},
        CasRefus{"GenreDifferentDeLaRessource", CM_CREER_RELATIONRESSOURCEMATIERE,
                 [](std::int32_t p, std::int32_t, std::int32_t m) { return Cat({OctetsV{2, 0, 0, 0}, Entier(p), Entier(m)}); }},
        CasRefus{"MatiereInconnue", CM_CREER_RELATIONRESSOURCEMATIERE,
                 [](std::int32_t p, std::int32_t, std::int32_t) { return Cat({OctetsV{0, 0, 0, 0}, Entier(p), Entier(999999)}); }},
        CasRefus{"BlocCourt", CM_CREER_RELATIONRESSOURCEMATIERE,
                 [](std::int32_t p, std::int32_t, std::int32_t) { return Cat({OctetsV{0, 0, 0, 0}, Entier(p)}); }},
        CasRefus{"ListeMatiereInconnue", CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU,
                 [](std::int32_t p, std::int32_t, std::int32_t) { return Cat({Entier(999999), Liste({p})}); }},
        CasRefus{"ListeTronquee", CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU,
                 [](std::int32_t p, std::int32_t, std::int32_t m) { return Cat({Entier(m), Entier(3), Entier(p)}); }},
        CasRefus{"TailleDeListeAuDela", CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES,
                 [](std::int32_t p, std::int32_t, std::int32_t m) { return Cat({Entier(400), Liste({m}), Liste({p})}); }},
        CasRefus{"RelationMatieresInconnue", CM_CREER_RELATION_MATIERES,
                 [](std::int32_t, std::int32_t, std::int32_t m) { return Cat({Entier(m), Entier(999999)}); }}));

// --- the file forms, read as a section

class SectionsRelationsMatieres : public essai_section::BaseSection {
 protected:
  SectionsRelationsMatieres() : BaseSection(".RLM") {}
  // Two subjects, identifiers 228 and 456, records 1 and 2.
  TModuleMatiere& Matieres() {
    // The identifiers differ from the record numbers on purpose of the checks: a value of 1 or 2
    // read back can only be a number, 228 or 456 only an identifier.
    TModuleMatiere& m = InstallerModuleMatiere(*planning);
    m.CreerTable();
    for (std::int32_t id : {228, 456}) {
      // The record buffer is reused, so it is cleared before each subject is filled in and
      // inserted.
      m.ViderArticle();
      auto& a = *reinterpret_cast<TArticleMatiere*>(m.Table());
      a.Numero = id;
      a.Libelle.Affecter(std::to_string(id));
      a.IdentifiantWeb = std::uint32_t(id);
      EXPECT_TRUE(XiInserer(m.Table()));
    }
    return m;
  }
  // Gives the pairs as the table holds them after a read, in walk order; returning false from the
  // action lets the walk go on.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Lues(TModuleRelationMatieres& r) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
    r.Parcourir([&] { return v.emplace_back(r.ArticleCourant().MatiereA, r.ArticleCourant().MatiereB), false; });
    return v;
  }
};

// (1, 2) is kept as it stands. In (2, 7) there is no record 7, so both sides become 0, though 2
// exists, and the record itself stays in the table.
TEST_F(SectionsRelationsMatieres, AvantQuatreZeroQuatreVingtDixNeufLesNumerosDArticleSontGardesEtUnAbsentDonneZeroZero) {
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 4, 0, 98, 0);
  // The subjects have to be in place before the relations are read, since the reader checks the
  // numbers against them.
  Matieres();
  TModuleRelationMatieres& r = InstallerModuleRelationMatieres(*planning);
  Ouvrir(r, essai_entites::FichierTable(8, {Cat({Entier(1), Entier(2)}), Cat({Entier(2), Entier(7)})}));
  EXPECT_EQ(Lues(r), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {0, 0}}));
}

// 228 and 456 become records 1 and 2. In (456, 1), 1 is a valid record number but no subject's
// identifier, so the relation is dropped, not kept as (0, 0).
TEST_F(SectionsRelationsMatieres, DepuisQuatreZeroQuatreVingtDixNeufLesIdentifiantsSontConvertisEtUnInconnuRefuse) {
  GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", 4, 0, 99, 0);
  Matieres();
  TModuleRelationMatieres& r = InstallerModuleRelationMatieres(*planning);
  r.CreerTable();
  r.EnregistrerSection(base);
  outils::EcrireDisque(chemin, essai_entites::FichierTable(8, {Cat({Entier(228), Entier(456)}), Cat({Entier(456), Entier(1)})}));
  // The merge state is on for this read only. The read's result is discarded, and the test judges
  // by what the table holds afterwards.
  base.ActiverEtat(EB_Fusion);
  static_cast<void>(r.Section()->Fichier->Lire(nullptr, true));
  base.DesactiverEtat(EB_Fusion);
  EXPECT_EQ(Lues(r), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}}));
}

}  // namespace
