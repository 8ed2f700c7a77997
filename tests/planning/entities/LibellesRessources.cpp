// The class and room labels (modules 0x17 and 0x2c) through the program's
// wiring: given to new resources, taken by their deletion, the file bytes,
// the rights of the labelled genre, and the completion of an older base.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "OutilsRelationsMatieres.h"
#include "planning/entities/LibelleRessource.h"

using namespace essai_relations_matieres;

namespace {

// Sends label requests through the program and checks them by the answer byte, the number of label
// records, the broadcasts and the saved .LCL and .LSL bytes. The fixture builds both byte forms,
// the block a request carries and the record a file holds, which put label and resource in
// opposite orders. Two parameterised suites extend it: one varies genre and rights, the other
// replays the steps that follow a base's read under a chosen version. A label's text is read from
// the module's current record, so a successful ChercherLibelle has to come first.
class LibellesRessources : public BaseRelationsMatieres {
 protected:
  // The 80-byte block of an assignment: the label, 2 unused bytes, the resource.
  static OctetsV Bloc(std::string_view libelle, std::int32_t ressource) {
    // Only 73 characters travel, but the first byte gives the whole length, up to 255. An
    // 80-character label therefore arrives as length 80 followed by 73 characters, and the
    // receiver has to cut the length itself.
    OctetsV l = Fixe(libelle.substr(0, 73), 73);
    l[0] = std::uint8_t(libelle.size() > 255 ? 255 : libelle.size());
    return Cat({l, OctetsV{0, 0}, Entier(ressource)});
  }
  // The file form of a label: the resource, the label in 74 bytes, 2 unused.
  static OctetsV Forme(std::int32_t ressource, std::string_view libelle) {
    return Cat({Entier(ressource), Fixe(libelle, 73), OctetsV{0, 0}});
  }
  static std::size_t Nombre(TModuleLibelleRessource* l) { return XiNombreArticles(l->Table()); }
};

TEST_F(LibellesRessources, UneClasseUnePartieEtUneSalleNaissentAvecUnLibelleVideEtUnEnseignantSansLibelle) {
  // Counts are compared with these starting values, so the exact + 1 below also shows that the
  // teacher added no label to either table.
  const std::size_t classes = Nombre(ModuleLibelleClasse()), salles = Nombre(ModuleLibelleSalle());
  const std::int32_t classe = CreerRessource(GR_Classe, "6A");
  const std::int32_t salle = CreerRessource(GR_Salle, "B12");
  CreerRessource(GR_Professeur, "DUPONT");
  EXPECT_EQ(Nombre(ModuleLibelleClasse()), classes + 1);
  EXPECT_EQ(Nombre(ModuleLibelleSalle()), salles + 1);
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV lcl = Fichier(".LCL"), lsl = Fichier(".LSL");
  // Without these size checks, end() - 80 would point before the start of a short file.
  ASSERT_GE(lcl.size(), 80u);
  ASSERT_GE(lsl.size(), 80u);
  EXPECT_EQ(OctetsV(lcl.end() - 80, lcl.end()), Forme(classe, ""));
  EXPECT_EQ(OctetsV(lsl.end() - 80, lsl.end()), Forme(salle, ""));
}

TEST_F(LibellesRessources, AffecterDeuxFoisRecritLeMemeEnregistrementEtUnLibelleDeQuatreVingtsCaracteresEstCoupe) {
  const std::int32_t classe = CreerRessource(GR_Classe, "6A");
  const std::size_t avant = Nombre(ModuleLibelleClasse());
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, 0, Bloc("Sixieme A", classe)), OctetsV{1});
  const std::string long80(80, 'x');
  EXPECT_EQ(Requete(CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, 0, Bloc(long80, classe)), OctetsV{1});
  EXPECT_EQ(Nombre(ModuleLibelleClasse()), avant);
  // One broadcast per assignment, while the unchanged count shows that both wrote the record made
  // with the class.
  EXPECT_EQ(Diffusions(Table(kGenreTableLibelleClasse)), (std::vector<std::uint8_t>{1, 1}));
  EnregistrerEtRelire();
  const OctetsV lcl = Fichier(".LCL");
  EXPECT_EQ(OctetsV(lcl.end() - 80, lcl.end()), Forme(classe, std::string(73, 'x')));
  ASSERT_TRUE(ModuleLibelleClasse()->ChercherLibelle(NumeroRessource(classe)));
  EXPECT_EQ(ModuleLibelleClasse()->ArticleCourant().Libelle.Vue(), std::string(73, 'x'));
}

TEST_F(LibellesRessources, SupprimerLaRessourceEmporteSonLibelleEtSupprimerUnLibelleAbsentRepondZero) {
  const std::int32_t salle = CreerRessource(GR_Salle, "B12");
  // This count includes the label born with the room. If it is 1, it goes to 0 with the first
  // removal, stays 0 with the second, returns to 1 with the assignment and ends at 0 with the
  // room, hence avant - 1.
  const std::size_t avant = Nombre(ModuleLibelleSalle());
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE, std::uint32_t(salle)), OctetsV{1});
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE, std::uint32_t(salle)), OctetsV{0});
  EXPECT_TRUE(Diffusions(Table(kGenreTableLibelleSalle)).empty());
  ASSERT_EQ(Requete(CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, 0, Bloc("Labo", salle)), OctetsV{1});
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(salle)), OctetsV{1});
  EXPECT_EQ(Nombre(ModuleLibelleSalle()), avant - 1);
}

// One assignment: the genre of the target, the request code, the only rights the requester holds
// and the answer byte expected.
struct CasDroit {
  const char* nom;
  std::uint8_t genre;
  std::uint32_t code;
  std::vector<std::size_t> droits;
  std::uint8_t reponse;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CasDroit; failures then show the case name instead of raw bytes.
void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

class DroitsLibelles : public LibellesRessources, public ::testing::WithParamInterface<CasDroit> {};

TEST_P(DroitsLibelles, LeLibelleDemandeLeDroitDuGenreEtNeVaQuAuxGenresDeSaTable) {
  const CasDroit& c = GetParam();
  const std::int32_t r = EstPartie(c.genre) ? CreerPartie(CreerRessource(GR_Classe, "6A"), c.genre, "Res")
                                            : CreerRessource(c.genre, "Res");
  ASSERT_NE(r, 0);
  // Narrowed after the creation, so the case's rights bear on the assignment alone.
  Droits(c.droits);
  EXPECT_EQ(Requete(c.code, 0, Bloc("X", r)), OctetsV{c.reponse});
}

// ClasseSansDiplomes holds the right that is enough for a part, and PartieSansOptions the one that
// is enough for a class, so the genre picks the right. The three cases with all the rights still
// answer 0: there the genre has no place in the table asked for.
INSTANTIATE_TEST_SUITE_P(
    Cas, DroitsLibelles,
    ::testing::Values(
        CasDroit{"ClasseAvecDiplomes", GR_Classe, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, {DF_ModifierDiplomes}, 1},
        CasDroit{"ClasseSansDiplomes", GR_Classe, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, {DF_ModifierTDEtOptions}, 0},
        CasDroit{"PartieAvecOptions", GR_PartieNommee, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, {DF_ModifierTDEtOptions}, 1},
        CasDroit{"PartieSansOptions", GR_PartieSansNom, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, {DF_ModifierDiplomes}, 0},
        CasDroit{"EnseignantJamais", GR_Professeur, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE,
                 essai_droits::TousLesDroits(), 0},
        CasDroit{"SalleLibelleDeClasse", GR_Salle, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE,
                 essai_droits::TousLesDroits(), 0},
        CasDroit{"SalleAvecSalles", GR_Salle, CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, {DF_ModifierSalles}, 1},
        CasDroit{"SalleSansSalles", GR_Salle, CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, {DF_ModifierDiplomes}, 0},
        CasDroit{"ClasseLibelleDeSalle", GR_Classe, CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE,
                 essai_droits::TousLesDroits(), 0}));

TEST_F(LibellesRessources, UnBlocCourtOuUneRessourceInconnueRepondZero) {
  const std::int32_t classe = CreerRessource(GR_Classe, "6A");
  OctetsV court = Bloc("X", classe);
  // Leaves 79 bytes out of 80: the label is whole but the resource number lacks its last byte.
  court.pop_back();
  EXPECT_EQ(Requete(CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, 0, court), OctetsV{0});
  EXPECT_EQ(Requete(CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, 0, Bloc("X", 999999)), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE, 999999), OctetsV{0});
}

// A base older than 2.0.9 may hold classes, one older than 3.0.99 rooms,
// without a label: the step after a base's read gives each its empty label,
// once, and leaves the others as they are.
struct CasEtape {
  const char* nom;
  std::array<std::uint32_t, 3> version;
  bool classeComplete, salleComplete;
};
void PrintTo(const CasEtape& c, std::ostream* os) { *os << c.nom; }

class EtapeLibelles : public LibellesRessources, public ::testing::WithParamInterface<CasEtape> {
 protected:
  // Runs the steps registered under 16 as if the base just read had the case's version. The
  // version is global, so the previous one is put back for what runs afterwards.
  void EtapeApresLecture() {
    const TypeVersion avant = GlobalesBase().VersionBaseCourante;
    const auto& v = GetParam().version;
    GlobalesBase().VersionBaseCourante = TypeVersion::De("Base", v[0], v[1], v[2], 0);
    auto [debut, fin] = ContextePlanning().EtapesApresLecture.equal_range(16);
    for (auto it = debut; it != fin; ++it) it->second();
    GlobalesBase().VersionBaseCourante = avant;
  }
};

TEST_P(EtapeLibelles, LEtapeApresLectureDonneUnLibelleVideAuxRessourcesQuiNEnOntPas) {
  const CasEtape& c = GetParam();
  const std::int32_t classe = CreerRessource(GR_Classe, "6A");
  const std::int32_t salle = CreerRessource(GR_Salle, "B12");
  const std::int32_t autreSalle = CreerRessource(GR_Salle, "B13");
  ASSERT_EQ(Requete(CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, 0, Bloc("Labo", autreSalle)), OctetsV{1});
  TModuleLibelleRessource& classes = *ModuleLibelleClasse();
  TModuleLibelleRessource& salles = *ModuleLibelleSalle();
  // Creation gives a label to both resources, so the state of an older base is made by deleting it
  // from the table. XiSupprimer acts on the current record, which the search has just set.
  for (auto [l, r] : {std::pair{&classes, classe}, std::pair{&salles, salle}}) {
    ASSERT_TRUE(l->ChercherLibelle(NumeroRessource(r)));
    ASSERT_TRUE(XiSupprimer(l->Table()));
  }
  const std::size_t nombreClasses = Nombre(&classes), nombreSalles = Nombre(&salles);
  // The second pass must find nothing left to add: the count stays at + 1 instead of reaching + 2.
  for (int fois = 0; fois < 2; ++fois) {
    EtapeApresLecture();
    EXPECT_EQ(Nombre(&classes), nombreClasses + (c.classeComplete ? 1 : 0)) << fois;
    EXPECT_EQ(Nombre(&salles), nombreSalles + (c.salleComplete ? 1 : 0)) << fois;
  }
  EXPECT_EQ(classes.ChercherLibelle(NumeroRessource(classe)), c.classeComplete);
  if (c.classeComplete) EXPECT_EQ(classes.ArticleCourant().Libelle.Vue(), "");
  EXPECT_EQ(salles.ChercherLibelle(NumeroRessource(salle)), c.salleComplete);
  ASSERT_TRUE(salles.ChercherLibelle(NumeroRessource(autreSalle)));
  EXPECT_EQ(salles.ArticleCourant().Libelle.Vue(), "Labo");
}

// Each limit is exclusive: 2.0.8 completes both tables, 2.0.9 only the rooms, and 3.0.99 neither.
INSTANTIATE_TEST_SUITE_P(Cas, EtapeLibelles,
                         ::testing::Values(CasEtape{"Avant2_0_9", {2, 0, 8}, true, true},
                                           CasEtape{"Avant3_0_99", {2, 0, 9}, false, true},
                                           CasEtape{"Depuis3_0_99", {3, 0, 99}, false, false}));

}  // namespace
