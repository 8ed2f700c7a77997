// The families: the kind and name an older ".FMR" holds turned into today's
// by the base's version and the CFA mode, the "CCCA" family renamed, the
// protected "CFA" family, the rights of each kind, and the deletion of a
// list answering the families that were not there.
#include "planning/tables/Famille.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "planning/base/DroitsFonctionnels.h"

using namespace essai_tables;
using namespace essai_ressources;

namespace {

constexpr std::size_t LF = kTailleFormeFamille;

// Kind byte, then the name (length byte + 13).
OctetsV FormeFamille(std::uint8_t genre, std::string_view nom) {
  OctetsV f(LF, 0);
  f[0] = genre;
  EcrireChaine(f, 1, nom);
  return f;
}

class TableFamillesEssai : public BaseRessources {
 protected:
  void OuvrirFamilles(const OctetsV& fichier, bool cfa = false) {
    planning->Parametres.ActivationCFA = cfa;
    familles = &InstallerModuleFamille(*planning);
    Ouvrir(*familles, fichier);
    serveur.modifications.clear();
  }
  TModuleFamille* familles = nullptr;
};

struct CasLecture {
  const char* nom;
  std::uint32_t v1, v2, v3;
  bool cfa;
  std::uint8_t genreLu;
  const char* nomLu;
  std::uint8_t genre;
  const char* nomAttendu;
};
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

class LectureFamille : public TableFamillesEssai, public ::testing::WithParamInterface<CasLecture> {};

// The record read, then written back (its name changed) while the base
// is still of its version: read again at that version, the family has the
// same kind, not a kind converted twice. A client's whole family is in the
// current kinds and is not converted.
TEST_P(LectureFamille, LeGenreEtLeNomSuiventLaVersionEtLeModeCFA) {
  const CasLecture& c = GetParam();
  Version(c.v1, c.v2, c.v3);
  OuvrirFamilles(Fichier(LF, {FormeFamille(c.genreLu, c.nomLu)}), c.cfa);
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_EQ(familles->ArticleCourant().Genre, c.genre);
  EXPECT_EQ(familles->ArticleCourant().Nom.Vue(), c.nomAttendu);
  planning->Parametres.ActivationCFA = false;
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_FAMILLE, 15, Chaine("Autre")), Octets({"01"}));
  OuvrirFamilles(Disque(*familles), c.cfa);
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_EQ(familles->ArticleCourant().Genre, c.genre);
  EXPECT_EQ(familles->ArticleCourant().Nom.Vue(), "Autre");
  planning->Parametres.ActivationCFA = false;
  EXPECT_EQ(Requete(CM_MODIFIER_FAMILLE, 15, FormeFamille(c.genre, "Autre")), Octets({"01"}));
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_EQ(familles->ArticleCourant().Genre, c.genre) << "a client's kind converted";
  OuvrirFamilles(Disque(*familles), c.cfa);
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_EQ(familles->ArticleCourant().Genre, c.genre);
  planning->Parametres.ActivationCFA = false;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureFamille,
    ::testing::Values(
        CasLecture{"Avant203Matieres", 2, 0, 2, false, 0, "A", GF_Professeurs, "A"},
        CasLecture{"Avant203Classes", 2, 0, 2, false, 2, "A", GF_Classes, "A"},
        CasLecture{"Avant203Salles", 2, 0, 2, false, 5, "A", GF_Salles, "A"},
        // The other kinds of those bases, by the conversion of the later ones.
        CasLecture{"Avant203Autre", 2, 0, 2, false, 4, "A", GF_Professeurs, "A"},
        CasLecture{"Avant2086CFAFafDevientCFA", 2, 0, 50, true, 3, "FAF", GF_Classes, "CFA"},
        CasLecture{"Avant2086SansCFALeNomReste", 2, 0, 50, false, 3, "FAF", GF_Classes, "FAF"},
        CasLecture{"Avant20103CFAcfaDevientCFA", 2, 0, 90, true, 0, "cfa", GF_Matieres, "CFA"},
        CasLecture{"Avant20103CFAFafReste", 2, 0, 90, true, 0, "faf", GF_Matieres, "faf"},
        CasLecture{"Avant403SallesQuatre", 3, 0, 0, false, 4, "A", GF_Salles, "A"},
        CasLecture{"Avant4099QuatreDevientUn", 4, 0, 50, false, 4, "A", GF_Professeurs, "A"},
        CasLecture{"Avant4099CinqDevientQuatre", 4, 0, 50, false, 5, "A", GF_Salles, "A"},
        CasLecture{"Avant4099AuDelaDeSixMatieres", 4, 0, 50, false, 7, "A", GF_Matieres, "A"},
        CasLecture{"ActuelleTelQuel", 6, 0, 7, false, GF_Modules, "A", GF_Modules, "A"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(TableFamillesEssai, EnModeCFALaFamilleCCCADevientCFASansSeconde) {
  OuvrirFamilles(Fichier(LF, {FormeFamille(GF_Salles, "CCCA"), FormeFamille(GF_Matieres, "CCCA")}), true);
  EXPECT_EQ(Requete(CM_CREER_FAMILLES_PAR_DEFAUT), Octets({"01"}));
  const OctetsV cfa = FormeFamille(GF_Matieres, "CFA");
  EXPECT_EQ(Disque(*familles), Fichier(LF, {FormeFamille(GF_Salles, "CCCA"), cfa}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(1, 30, cfa)});
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(30)));
  EXPECT_TRUE(familles->EstFamilleCFA());
}

// An older base stays at its version while open: a client's form holds
// today's kinds and is not converted again as a stored one would be. A kind
// those bases did not know (cursus, modules) has no stored kind that reads
// as it: the change is refused, the family and its slot left as they were.
TEST_F(TableFamillesEssai, UneFormeDeClientSurUneBaseAncienneGardeSonGenre) {
  Version(4, 0, 50);
  OuvrirFamilles(Fichier(LF, {FormeFamille(5, "Labos")}));
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_EQ(familles->ArticleCourant().Genre, GF_Salles);
  Droits(TousLesDroits());
  EXPECT_EQ(Requete(CM_MODIFIER_FAMILLE, 15, FormeFamille(GF_Cursus, "Parcours")), Octets({"00"}));
  EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, FormeFamille(GF_Modules, "Options")), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_FAMILLE, 15, FormeFamille(GF_Salles, "Salles")), Octets({"01"}));
  EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, FormeFamille(GF_Salles, "Ateliers")), Octets({"01 1E 00 00 00"}));
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_EQ(familles->ArticleCourant().Genre, GF_Salles);
  EXPECT_FALSE(familles->ChercherFamille(GF_Modules, "Options"));
  // On disk in that version's stored kinds, so that the file read again
  // at it finds them (rooms stored as 5).
  EXPECT_EQ(Disque(*familles), Fichier(LF, {FormeFamille(5, "Salles"), FormeFamille(5, "Ateliers")}));
}

// In CFA mode: "CFA" (15), subjects "Maths" (30), rooms "Labos" (45),
// classes "Niveaux" (60).
class SuppressionFamilles : public TableFamillesEssai {
 protected:
  void Remplir() {
    OuvrirFamilles(Fichier(LF, {FormeFamille(GF_Matieres, "CFA"), FormeFamille(GF_Matieres, "Maths"),
                                FormeFamille(GF_Salles, "Labos"), FormeFamille(GF_Classes, "Niveaux")}),
                   true);
  }
};

TEST_F(SuppressionFamilles, ToutSupprimerGardeLaFamilleCFAEtEstAdministrateur) {
  Remplir();
  Droits(TousLesDroits());
  const OctetsV avant = Disque(*familles);
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_FAMILLES), Octets({"00"}));
  EXPECT_EQ(Disque(*familles), avant);
  // The protected one: found, kept.
  EXPECT_EQ(Requete(CM_SUPPRIMER_FAMILLE, 15), Octets({"01"}));
  EXPECT_EQ(Disque(*familles), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUTES_FAMILLES), Octets({"01"}));
  EXPECT_EQ(Disque(*familles), Fichier(LF, {FormeFamille(GF_Matieres, "CFA"), Libre(LF), Libre(LF), Libre(LF)}));
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_TRUE(familles->EstFamilleCFA());
}

// Each family asks the modify right of what its kind groups.
TEST_F(SuppressionFamilles, ChaqueFamilleDemandeLeDroitDeSonGenre) {
  Remplir();
  Droits({DF_ModifierSalles});
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_FAMILLE, 30, Chaine("Lettres")), Octets({"00"}));
  EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, FormeFamille(GF_Matieres, "Lettres")), Octets({"00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_FAMILLE, 45, Chaine("Ateliers")), Octets({"01"}));
  EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, FormeFamille(GF_Salles, "Gymnases")), Octets({"01 4B 00 00 00"}));
  // A name its kind already has; the same name in another kind is another family.
  EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, FormeFamille(GF_Salles, "gymnases")), Octets({"00 00 00 00 00"}));
  Droits({DF_ModifierSalles, DF_ModifierMatieres});
  EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, FormeFamille(GF_Matieres, "Gymnases")), Octets({"01 5A 00 00 00"}));
  EXPECT_EQ(Disque(*familles),
            Fichier(LF, {FormeFamille(GF_Matieres, "CFA"), FormeFamille(GF_Matieres, "Maths"),
                         FormeFamille(GF_Salles, "Ateliers"), FormeFamille(GF_Classes, "Niveaux"),
                         FormeFamille(GF_Salles, "Gymnases"), FormeFamille(GF_Matieres, "Gymnases")}));
}

// A list: the existing families deleted (but the protected one and those
// the requester may not change), the missing ones answered, sorted.
TEST_F(SuppressionFamilles, UneListeRepondLesFamillesAbsentes) {
  Remplir();
  Droits({DF_ModifierMatieres, DF_ModifierSalles});
  OctetsV liste = Octets({"05 00 00 00"});
  for (std::int32_t id : {99, 45, 15, 60, 20}) {
    OctetsV o(4);
    EcrirePetitBoutiste<std::int32_t>(o.data(), id);
    liste = Concat(liste, o);
  }
  EXPECT_EQ(Requete(CM_SUPPRIMER_TABLEAU_FAMILLES, 0, liste), Octets({"01 02 00 00 00 14 00 00 00 63 00 00 00"}));
  EXPECT_EQ(Disque(*familles), Fichier(LF, {FormeFamille(GF_Matieres, "CFA"), FormeFamille(GF_Matieres, "Maths"),
                                            Libre(LF), FormeFamille(GF_Classes, "Niveaux")}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(2, 45, Libre(LF))});
}

// The walk: every family by record number; a True answer stops it on that
// family unless the cursor is to be kept.
TEST_F(SuppressionFamilles, LeParcoursSArreteSurLaFamilleOuRendLeCurseur) {
  Remplir();
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(60)));
  std::vector<std::string> vues;
  auto action = [&] {
    vues.emplace_back(familles->ArticleCourant().Nom.Vue());
    return familles->ArticleCourant().Genre == GF_Salles;
  };
  EXPECT_TRUE(familles->ParcourirFamilles(action, true));
  EXPECT_EQ(vues, (std::vector<std::string>{"CFA", "Maths", "Labos"}));
  EXPECT_EQ(familles->IdentifiantCourant(), TIdentifiant(60));
  EXPECT_TRUE(familles->ParcourirFamilles(action, false));
  EXPECT_EQ(familles->IdentifiantCourant(), TIdentifiant(45));
  vues.clear();
  EXPECT_FALSE(familles->ParcourirFamilles([&] { return vues.emplace_back("x"), false; }, false));
  EXPECT_EQ(vues.size(), 4u);
  EXPECT_EQ(familles->IdentifiantCourant(), TIdentifiant(45));
}

}  // namespace
