// Courses and their resources as sections of a base in a fresh folder: the
// file forms of a course and of a course-resource relation, the walks from a
// course to its resources, and the changes of a course's resources driven
// through the dispatcher as client requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "OutilsCours.h"
#include "bases/OutilsBases.h"
#include "kernel/parameters/Resultat.h"

using namespace essai_cours;

namespace {

// A course slot laid out by hand: kind 1 (child), state 2, weeks 1 to 4 and
// 6, potential weeks 1 to 10, mobile, split 2, place 300, duration 4,
// 3 sessions; the rest of the 102 bytes zero.
const OctetsV kCoursMain = Concat(Octets({"01 02 5E 00 00 00 00 00 00 FE 07 00 00 00 00 00 01 00 02 2C 01 04 00 03 00"}),
                                  OctetsV(77, 0));

TEST_F(CoursRessources, LaFormeDUnCoursSeLitEtSEcritAuxMemesOctets) {
  OuvrirCours({kCoursMain});
  ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  const TArticleCours& c = cours->ArticleCourant();
  EXPECT_EQ(c.Numero, 102);
  EXPECT_EQ(c.Parente, kCoursFils);
  EXPECT_EQ(c.Etat, 2);
  EXPECT_EQ(c.Domaine, Semaines::De({1, 2, 3, 4, 6}));
  EXPECT_EQ(c.Potentiel, Semaines::De({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(c.Mobilite, 1);
  EXPECT_EQ(c.Fractionnement, 2);
  EXPECT_EQ(c.Place, 300);
  EXPECT_EQ(c.Duree, 4);
  EXPECT_EQ(c.NombreSemaines, 3);
  OctetsV forme(kTailleFormeCours, 0);
  ASSERT_TRUE(cours->Serialiser(cours->Table(), forme.data(), GM_Modification));
  EXPECT_EQ(forme, kCoursMain);
}

TEST_F(CoursRessources, LaFormeDUneRelationPrendLeGenreDeSaRessource) {
  Remplir();
  // The second slot: class C1 (identifier 4480) in course 102, weeks 1 to 4.
  ASSERT_TRUE(relations->AllerA(TIdentifiant(32)));
  const TArticleRelationCours& r = relations->ArticleCourant();
  EXPECT_EQ(r.Ressource, c1.Valeur);
  EXPECT_EQ(r.Cours, 1u);
  EXPECT_EQ(r.Genre, GR_Classe);
  EXPECT_EQ(r.Semaines, Semaines::De({1, 2, 3, 4}));
  OctetsV forme(kTailleFormeRelationCours, 0);
  ASSERT_TRUE(relations->Serialiser(relations->Table(), forme.data(), GM_Modification));
  EXPECT_EQ(forme, Octets({"80 11 00 00 66 00 00 00 1E 00 00 00 00 00 00 00"}));
}

TEST_F(CoursRessources, UneRelationAUneRessourceOuUnCoursInconnuNeSeLitPas) {
  OuvrirRessources();
  OuvrirCours({FormeCours({})});
  relations = &InstallerModuleRelationCours(*planning);
  // Resource 560 (the blank teacher) in course 102 is read; course 204 and
  // resource 9999 are unknown, and the reading says which under the
  // relations' own text.
  std::unique_ptr<TErreur> erreur(Lire(*relations, Fichier(LRC, {FormeRelation(560, 102, Semaines::De({1})),
                                                                  FormeRelation(560, 204, Semaines::De({1})),
                                                                  FormeRelation(9999, 102, Semaines::De({1}))})));
  const std::vector<String> textes = outils::TextesDe(erreur.get());
  auto contient = [&](const String& t) { return std::find(textes.begin(), textes.end(), t) != textes.end(); };
  EXPECT_TRUE(contient("Export TNetRelationCours"));
  EXPECT_TRUE(contient("Impossible d'accéder au cours"_cp));
  EXPECT_TRUE(contient("Impossible d'accéder à la ressource"_cp));
  std::vector<std::int32_t> lues;
  relations->Parcourir([&] { return lues.push_back(relations->IdentifiantCourant().Valeur), false; });
  EXPECT_EQ(lues, std::vector<std::int32_t>{16});
}

// The walks from a course: in genre then resource order, each relation
// current with its resource; the week filter; one genre; the positions of
// the three tables kept.
TEST_F(CoursRessources, LesParcoursDesRessourcesDUnCoursFiltrentEtRestaurent) {
  Remplir();
  ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  ASSERT_TRUE(ressources->AllerARessource(prof));
  ASSERT_TRUE(relations->AllerA(TIdentifiant(16)));
  std::vector<std::uint32_t> vues;
  auto noter = [&] {
    EXPECT_EQ(relations->ArticleCourant().Ressource, ressources->NumeroCourant().Valeur);
    vues.push_back(ressources->NumeroCourant().Valeur);
    cours->AllerACours(TNumeroArticle(2));  // the walk puts the course back
    return false;
  };
  EXPECT_FALSE(relations->ParcourirRessourcesCours(noter, Semaines::Vide(), true));
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{prof.Valeur, g12.Valeur, c1.Valeur, c2.Valeur}));
  vues.clear();
  relations->ParcourirRessourcesCours(noter, Semaines::De({5}), false);
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{prof.Valeur, c2.Valeur}));
  vues.clear();
  EXPECT_FALSE(relations->ParcourirRessourcesCours(noter, Semaines::Vide(), false));
  EXPECT_TRUE(vues.empty());
  relations->ParcourirRessourcesCoursDuGenre(GR_Classe, noter, Semaines::Vide(), true);
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{c1.Valeur, c2.Valeur}));
  EXPECT_EQ(relations->NombreRessourcesCours(), 4);
  // The first True ends the walk and is its answer.
  std::int32_t appels = 0;
  EXPECT_TRUE(relations->ParcourirRessourcesCours([&] { return ++appels == 2; }, Semaines::Vide(), true));
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(cours->NumeroCourant().Valeur, 1u);
  EXPECT_EQ(ressources->NumeroCourant(), prof);
  EXPECT_EQ(relations->IdentifiantCourant().Valeur, 16);
}

TEST_F(CoursRessources, LeParcoursDUnGenreSupporteLaSuppressionDeLaRelationCourante) {
  Remplir();
  ASSERT_TRUE(cours->AllerACours(TNumeroArticle(1)));
  std::vector<std::uint32_t> vues;
  relations->ParcourirRessourcesCoursDuGenre(
      GR_Classe,
      [&] {
        vues.push_back(relations->ArticleCourant().Ressource);
        relations->RetirerRessourceDuCours();
        return false;
      },
      Semaines::Vide(), true);
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{c1.Valeur, c2.Valeur}));
  EXPECT_FALSE(relations->CoursCourantAGenre(GR_Classe));
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

struct CasRelation {
  const char* nom;
  std::uint32_t code;
  std::uint32_t valeur;
  OctetsV parametres;
  OctetsV reponse;
  // The relations' slots after slot 0, and the broadcasts (kind,
  // identifier, slot bytes).
  std::vector<OctetsV> fichier;
  std::vector<OctetsV> diffusions = {};
};
void PrintTo(const CasRelation& c, std::ostream* os) { *os << c.nom; }

class CommandeRelationCours : public CoursRessources, public ::testing::WithParamInterface<CasRelation> {};

TEST_P(CommandeRelationCours, EcritLeFichierEtDiffuse) {
  Remplir();
  const CasRelation& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), c.reponse);
  OctetsV attendu = Libre(LRC);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  EXPECT_EQ(Disque(*relations), attendu);
  std::vector<OctetsV> diffusions = c.diffusions;
  for (OctetsV& d : diffusions) d[1] = std::uint8_t(planning->NumerosTablesXi[kGenreTableRelationCours]);
  EXPECT_EQ(serveur.modifications, diffusions);
}

// The fixture's relations, slot by slot (see OutilsCours.h).
const OctetsV kProf = Octets({"50 0F 00 00 66 00 00 00 3E 00 00 00 00 00 00 00"});
const OctetsV kC1 = Octets({"80 11 00 00 66 00 00 00 1E 00 00 00 00 00 00 00"});
const OctetsV kC2 = Octets({"B0 13 00 00 66 00 00 00 3E 00 00 00 00 00 00 00"});
const OctetsV kG12 = Octets({"10 18 00 00 66 00 00 00 1E 00 00 00 00 00 00 00"});
const OctetsV kLibreR = Libre(LRC);

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeRelationCours,
    ::testing::Values(
        CasRelation{"PresenceCoupeeAuxSemainesDuCours", CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 32,
                    // weeks 2 and 40: the course has no week 40
                    Octets({"04 00 00 00 00 01 00"}), Octets({"01 20 00 00 00"}),
                    {kProf, Octets({"80 11 00 00 66 00 00 00 04 00 00 00 00 00 00 00"}), kC2, kG12},
                    {Diffusion(1, 32, Octets({"80 11 00 00 66 00 00 00 04 00 00 00 00 00 00 00"}))}},
        CasRelation{"PresenceHorsDuCoursRetireLaRessource", CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 32,
                    Octets({"00 00 00 00 00 01 00"}), Octets({"01 00 00 00 00"}), {kProf, kLibreR, kC2, kG12},
                    {Diffusion(2, 32, kLibreR)}},
        CasRelation{"PresenceDUneRelationInconnue", CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 40,
                    Octets({"04 00 00 00 00 00 00"}), Octets({"00"}), {kProf, kC1, kC2, kG12}},
        CasRelation{"PresenceSansSemaines", CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 32, Octets({"04 00"}),
                    Octets({"00"}), {kProf, kC1, kC2, kG12}},
        // Removed, and still False.
        CasRelation{"RessourceRetireeDuCours", CM_RETIRER_RESSOURCE_COURS, 0, Octets({"66 00 00 00 B0 13 00 00"}),
                    Octets({"00"}), {kProf, kC1, kLibreR, kG12}, {Diffusion(2, 48, kLibreR)}},
        CasRelation{"RessourceAbsenteDuCours", CM_RETIRER_RESSOURCE_COURS, 0, Octets({"CC 00 00 00 B0 13 00 00"}),
                    Octets({"00"}), {kProf, kC1, kC2, kG12}},
        CasRelation{"ParDefautNAjouteRien", CM_CREER_RELATION_COURS_PAR_DEFAUT, 0, {}, Octets({"01"}),
                    {kProf, kC1, kC2, kG12}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CoursRessources, PresenceSansLeDroitDeModifierLesCoursNeChangeRien) {
  Remplir();
  std::vector<std::size_t> droits = essai_ressources::TousLesDroits();
  std::erase(droits, std::size_t(DF_ModifierCours));
  Droits(droits);
  EXPECT_EQ(Requete(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 32, Octets({"04 00 00 00 00 00 00"})), Octets({"00"}));
  EXPECT_EQ(Disque(*relations), Fichier(LRC, {kProf, kC1, kC2, kG12}));
  EXPECT_TRUE(serveur.modifications.empty());
}


// A resource deleted leaves its courses: before, its relations stayed in
// the file, and the next reading refused them.
struct CasSuppressionRessource {
  const char* nom;
  std::int32_t ressource;
  std::int32_t relation;
  std::vector<OctetsV> fichier;
};
void PrintTo(const CasSuppressionRessource& c, std::ostream* os) { *os << c.nom; }

class SuppressionRessourceDesCours : public CoursRessources,
                                     public ::testing::WithParamInterface<CasSuppressionRessource> {};

TEST_P(SuppressionRessourceDesCours, LaRessourceSupprimeeNeResteDansAucunCours) {
  Remplir();
  const CasSuppressionRessource& c = GetParam();
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(c.ressource)), Octets({"01"}));
  OctetsV attendu = Libre(LRC);
  for (const OctetsV& e : c.fichier) attendu = Concat(attendu, e);
  EXPECT_EQ(Disque(*relations), attendu);
  EXPECT_FALSE(relations->AllerA(TIdentifiant(c.relation)));
  OctetsV retrait = Diffusion(2, c.relation, kLibreR);
  retrait[1] = std::uint8_t(planning->NumerosTablesXi[kGenreTableRelationCours]);
  EXPECT_NE(std::find(serveur.modifications.begin(), serveur.modifications.end(), retrait),
            serveur.modifications.end());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SuppressionRessourceDesCours,
    ::testing::Values(CasSuppressionRessource{"Professeur", 3920, 16, {kLibreR, kC1, kC2, kG12}},
                      CasSuppressionRessource{"Classe", 5040, 48, {kProf, kC1, kLibreR, kG12}},
                      CasSuppressionRessource{"Groupe", 6160, 64, {kProf, kC1, kC2, kLibreR}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
