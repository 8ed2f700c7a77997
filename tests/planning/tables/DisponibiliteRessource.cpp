// The unavailabilities of the resources: the two file forms, the walk of a
// resource's records of one kind, their deletion by command and with the
// resource, and the test that a resource is free wherever another one has
// a placed course.
#include "planning/tables/DisponibiliteRessource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OutilsCours.h"
#include "OutilsIndisponibilites.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationRessource.h"

using namespace essai_cours;
using essai_ressources::LR;
using essai_ressources::TousLesDroits;

namespace {

constexpr std::size_t LD = kTailleFormeDisponibilite;
// The resources of CreerRessources.
constexpr std::int32_t PROF = 3920, C1 = 4480, C2 = 5040, P1 = 5600, G1 = 6720;

OctetsV Parametres(std::int32_t element, std::uint8_t selecteur) {
  OctetsV o(5, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), element);
  o[4] = selecteur;
  return o;
}

class Indisponibilites : public CoursRessources {
 protected:
  Indisponibilites() { CreerRessources(); }
  void OuvrirIndisponibilites(const OctetsV& fichier) {
    disponibilites = &InstallerModuleDisponibiliteRessource(*planning);
    Ouvrir(*disponibilites, fichier);
    serveur.modifications.clear();
  }
  OctetsV DiffusionSuppression(std::uint8_t genreTable, std::int32_t identifiant, std::size_t longueur) {
    OctetsV d = Diffusion(2, identifiant, Libre(longueur));
    d[1] = std::uint8_t(planning->NumerosTablesXi[genreTable]);
    return d;
  }
  // The first places of the records the walk visits, on the resource made
  // current first.
  std::vector<std::int32_t> Visites(std::int32_t ressource, std::uint8_t genre, const Semaines& semaines,
                                    bool toutes) {
    EXPECT_TRUE(ressources->AllerARessource(TIdentifiant(ressource)));
    std::vector<std::int32_t> vues;
    disponibilites->ParcourirIndisponibilitesRessource(genre, semaines, toutes, [&] {
      vues.push_back(disponibilites->ArticleCourant().PremierePlace);
      return false;
    });
    return vues;
  }

  TModuleDisponibiliteRessource* disponibilites = nullptr;
};

// The teacher: unavailable at 10-12 in weeks 1-2 and at 30-31 in weeks
// 3-4, undesirable at 20-21 in weeks 1-5; class C1 unavailable at 10 in
// week 3.
const Semaines s12 = Semaines::De({1, 2}), s34 = Semaines::De({3, 4}), s3 = Semaines::De({3}),
               s15 = Semaines::De({1, 2, 3, 4, 5});
OctetsV Quatre() {
  return Fichier(LD, {FormeIndisponibilite(PROF, GI_Indisponible, 10, 12, s12),
                      FormeIndisponibilite(PROF, GI_Indesirable, 20, 21, s15),
                      FormeIndisponibilite(C1, GI_Indisponible, 10, 10, s3),
                      FormeIndisponibilite(PROF, GI_Indisponible, 30, 31, s34)});
}

// The record read from its bytes is written back to the same bytes, the
// resource named by its identifier.
TEST_F(Indisponibilites, UnEnregistrementSeRelitEtSeReecritALIdentique) {
  const OctetsV forme = Octets({"50 0F 00 00 01 00 00 00 0A 00 00 00 0C 00 00 00 06 00 00 00 00 00 00 00"});
  OuvrirIndisponibilites(Fichier(LD, {forme}));
  ASSERT_TRUE(disponibilites->AllerADisponibiliteRessource(TIdentifiant(24)));
  const TArticleDisponibilite& a = disponibilites->ArticleCourant();
  EXPECT_EQ(a.Element, prof.Valeur);
  EXPECT_EQ(a.Genre, GI_Indisponible);
  EXPECT_EQ(a.PremierePlace, 10);
  EXPECT_EQ(a.DernierePlace, 12);
  EXPECT_TRUE(a.Semaines == s12);
  OctetsV ecrite(LD, 0xAA);
  const auto* article = reinterpret_cast<const std::uint8_t*>(disponibilites->Table());
  ASSERT_TRUE(disponibilites->Serialiser(article, ecrite.data(), GM_Creation));
  ecrite[5] = ecrite[6] = ecrite[7] = ecrite[23] = 0;  // never written
  EXPECT_EQ(ecrite, forme);
}

// A base older than 3.0.0 kept 20 bytes without the kind: every record of
// it is an unavailable place, whatever follows in the slot.
TEST_F(Indisponibilites, LaFormeAncienneNeConnaitQueLIndisponible) {
  Version(2, 0, 99);
  OuvrirIndisponibilites(
      Octets({"FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF",
              "80 11 00 00 05 00 00 00 07 00 00 00 08 00 00 00 00 00 00 00"}));  // C1, 5-7, week 3
  ASSERT_TRUE(disponibilites->AllerADisponibiliteRessource(TIdentifiant(20)));
  const TArticleDisponibilite& a = disponibilites->ArticleCourant();
  EXPECT_EQ(a.Element, c1.Valeur);
  EXPECT_EQ(a.Genre, GI_Indisponible);
  EXPECT_EQ(a.PremierePlace, 5);
  EXPECT_EQ(a.DernierePlace, 7);
  EXPECT_TRUE(a.Semaines == s3);
}

// A record of a resource the base does not hold cannot be read.
TEST_F(Indisponibilites, UneRessourceInconnueRefuseLEnregistrement) {
  disponibilites = &InstallerModuleDisponibiliteRessource(*planning);
  std::unique_ptr<TErreur> erreur(
      Lire(*disponibilites, Fichier(LD, {FormeIndisponibilite(9999, GI_Indisponible, 1, 2, s12)})));
  EXPECT_NE(erreur, nullptr);
  EXPECT_EQ(XiNombreArticles(disponibilites->Table()), 0u);
}

struct CasParcours {
  const char* nom;
  std::int32_t ressource;
  std::uint8_t genre;
  Semaines semaines;
  bool toutes;
  std::vector<std::int32_t> premieres;
};
void PrintTo(const CasParcours& c, std::ostream* os) { *os << c.nom; }

class ParcoursIndisponibilites : public Indisponibilites, public ::testing::WithParamInterface<CasParcours> {};

// Only the records of that resource and that kind whose weeks meet the
// set; the resource and the table's position are where they were.
TEST_P(ParcoursIndisponibilites, NeVoitQueLeGenreEtLesSemainesDemandes) {
  const CasParcours& c = GetParam();
  OuvrirIndisponibilites(Quatre());
  ASSERT_TRUE(disponibilites->AllerADisponibiliteRessource(TIdentifiant(72)));
  EXPECT_EQ(Visites(c.ressource, c.genre, c.semaines, c.toutes), c.premieres);
  EXPECT_EQ(ressources->IdentifiantCourant().Valeur, c.ressource);
  EXPECT_EQ(disponibilites->IdentifiantCourant().Valeur, 72);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ParcoursIndisponibilites,
    ::testing::Values(CasParcours{"IndisponiblesToutesSemaines", PROF, GI_Indisponible, {}, true, {10, 30}},
                      CasParcours{"IndisponiblesDeLaSemaine3", PROF, GI_Indisponible, s3, false, {30}},
                      CasParcours{"AucuneSemaineCommune", PROF, GI_Indisponible, Semaines::De({5}), false, {}},
                      CasParcours{"IndesirablesSeulement", PROF, GI_Indesirable, s3, false, {20}},
                      CasParcours{"UneAutreRessource", C1, GI_Indisponible, {}, true, {10}},
                      CasParcours{"RessourceSansIndisponibilite", C2, GI_Indisponible, {}, true, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The walk stops at the first True, and an action that moves the
// resources' cursor finds the resource current again for the next record.
TEST_F(Indisponibilites, LeParcoursSArreteSurOuiEtRemetLaRessourceCourante) {
  OuvrirIndisponibilites(Quatre());
  ASSERT_TRUE(ressources->AllerARessource(prof));
  std::vector<std::uint32_t> courantes;
  EXPECT_FALSE(disponibilites->ParcourirIndisponibilitesRessource(GI_Indisponible, {}, true, [&] {
    courantes.push_back(ressources->NumeroCourant().Valeur);
    ressources->AllerARessource(c2);
    return false;
  }));
  EXPECT_EQ(courantes, (std::vector<std::uint32_t>{prof.Valeur, prof.Valeur}));
  EXPECT_EQ(ressources->NumeroCourant(), prof);
  std::int32_t vus = 0;
  EXPECT_TRUE(
      disponibilites->ParcourirIndisponibilitesRessource(GI_Indisponible, {}, true, [&] { return ++vus == 1; }));
  EXPECT_EQ(vus, 1);
}

struct CasSuppression {
  const char* nom;
  OctetsV parametres;
  std::vector<std::size_t> droits;
  OctetsV reponse;
  std::vector<std::int32_t> supprimes;  // in the order they go: by kind, then as they came
};
void PrintTo(const CasSuppression& c, std::ostream* os) { *os << c.nom; }

class SuppressionIndisponibilites : public Indisponibilites, public ::testing::WithParamInterface<CasSuppression> {};

// Every record of the resource, of both kinds, goes and is broadcast; a
// selector of the courses, an unknown resource, a short request or a
// requester without the right to change that resource takes nothing.
TEST_P(SuppressionIndisponibilites, OteToutesCellesDeLaRessourceOuRien) {
  const CasSuppression& c = GetParam();
  OuvrirIndisponibilites(Quatre());
  Droits(c.droits);
  EXPECT_EQ(Requete(CM_SUPPRIMER_INDISPONIBILITES_ELEMENT, 0, c.parametres), c.reponse);
  std::vector<OctetsV> slots{FormeIndisponibilite(PROF, GI_Indisponible, 10, 12, s12),
                             FormeIndisponibilite(PROF, GI_Indesirable, 20, 21, s15),
                             FormeIndisponibilite(C1, GI_Indisponible, 10, 10, s3),
                             FormeIndisponibilite(PROF, GI_Indisponible, 30, 31, s34)};
  std::vector<OctetsV> diffusions;
  for (std::int32_t id : c.supprimes) {
    slots[std::size_t(id / std::int32_t(LD)) - 1] = Libre(LD);
    diffusions.push_back(DiffusionSuppression(kGenreTableDisponibiliteRessource, id, LD));
  }
  OctetsV attendu = Libre(LD);
  for (const OctetsV& s : slots) attendu = Concat(attendu, s);
  EXPECT_EQ(Disque(*disponibilites), attendu);
  EXPECT_EQ(serveur.modifications, diffusions);
  EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SuppressionIndisponibilites,
    ::testing::Values(
        CasSuppression{"DUnProfesseur", Parametres(PROF, 30), TousLesDroits(), Octets({"01"}), {48, 24, 96}},
        CasSuppression{"DUneClasseAvecLeSeulDroitDesClasses", Parametres(C1, 30), {DF_ModifierDiplomes},
                       Octets({"01"}), {72}},
        CasSuppression{"DUnProfesseurSansLeDroitDesProfesseurs", Parametres(PROF, 30), {DF_ModifierDiplomes},
                       Octets({"00"}), {}},
        CasSuppression{"SansIndisponibilite", Parametres(C2, 30), TousLesDroits(), Octets({"01"}), {}},
        CasSuppression{"SelecteurDesCours", Parametres(PROF, 31), TousLesDroits(), Octets({"00"}), {}},
        CasSuppression{"RessourceInconnue", Parametres(9999, 30), TousLesDroits(), Octets({"00"}), {}},
        CasSuppression{"RequeteCourte", Octets({"50 0F 00 00"}), TousLesDroits(), Octets({"00"}), {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A deleted resource takes its unavailabilities, undesirable first, each
// broadcast before the resource's own deletion; another resource's stay.
TEST_F(Indisponibilites, UneRessourceSupprimeeEmporteSesIndisponibilites) {
  OuvrirIndisponibilites(Quatre());
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, PROF), Octets({"01"}));
  EXPECT_EQ(Disque(*disponibilites),
            Fichier(LD, {Libre(LD), Libre(LD), FormeIndisponibilite(C1, GI_Indisponible, 10, 10, s3), Libre(LD)}));
  EXPECT_EQ(serveur.modifications,
            (std::vector<OctetsV>{DiffusionSuppression(kGenreTableDisponibiliteRessource, 48, LD),
                                  DiffusionSuppression(kGenreTableDisponibiliteRessource, 24, LD),
                                  DiffusionSuppression(kGenreTableDisponibiliteRessource, 96, LD),
                                  DiffusionSuppression(kGenreTableRessource, PROF, LR)}));
}

// --- a resource free for the courses of another

// Partition "A" of C1 holds P1. Course 1 (102) is placed at 10-11 in weeks
// 1-2 and has C2; course 2 (204) is not placed (weeks 1-5) and has G1.
class DisponibilitePourCours : public Indisponibilites {
 protected:
  void Preparer(const std::vector<OctetsV>& indisponibilites) {
    planning->RessourcesLiees = nullptr;
    partitions = &InstallerModulePartition(*planning);
    Ouvrir(*partitions, Fichier(kTailleFormePartition, {}));
    EXPECT_NE(partitions->CreerPartition("A", c1).Valeur, 0u);
    EXPECT_TRUE(ressources->AllerARessource(p1));
    ressources->Article().Partition = 1;
    EXPECT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
    entre = &InstallerModuleRelationRessource(*planning);
    Ouvrir(*entre, Libre(kTailleFormeRelationRessource));
    OctetsV place = FormeCours({kCoursSimple, 2, s12, s12});
    place[19] = 10;
    place[21] = 2;
    OuvrirCours({place, FormeCours({})});
    OuvrirRelations({FormeRelation(C2, 102, s12), FormeRelation(G1, 204, s15)});
    liens = &InstallerModuleLiensPartie(*planning);
    Ouvrir(*liens, Libre(kTailleFormeLienPartie));
    OctetsV fichier = Libre(LD);
    for (const OctetsV& i : indisponibilites) fichier = Concat(fichier, i);
    OuvrirIndisponibilites(fichier);
  }

  TModulePartition* partitions = nullptr;
  TModuleRelationRessource* entre = nullptr;
  TModuleLiensPartie* liens = nullptr;
};

struct CasDisponible {
  const char* nom;
  std::vector<OctetsV> indisponibilites;
  std::int32_t p, q;
  bool disponible;
};
void PrintTo(const CasDisponible& c, std::ostream* os) { *os << c.nom; }

class DisponiblePourCours : public DisponibilitePourCours, public ::testing::WithParamInterface<CasDisponible> {};

// A part answers for its class; only the unavailable places of a placed
// course of q, in its weeks, make p not free.
TEST_P(DisponiblePourCours, SeulesLesPlacesIndisponiblesDesCoursPlacesComptent) {
  const CasDisponible& c = GetParam();
  Preparer(c.indisponibilites);
  EXPECT_EQ(liens->DisponiblePourCoursDe(ressources->Numero(TIdentifiant(c.p)), ressources->Numero(TIdentifiant(c.q))),
            c.disponible);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DisponiblePourCours,
    ::testing::Values(
        CasDisponible{"SansIndisponibilite", {}, C1, C2, true},
        CasDisponible{"IndisponibleALaDeuxiemePlaceDuCours",
                      {FormeIndisponibilite(C1, GI_Indisponible, 11, 14, Semaines::De({2}))}, C1, C2, false},
        CasDisponible{"UnePartieRepondPourSaClasse",
                      {FormeIndisponibilite(C1, GI_Indisponible, 11, 14, Semaines::De({2}))}, P1, C2, false},
        CasDisponible{"IndisponibleJusteAvantLeCours",
                      {FormeIndisponibilite(C1, GI_Indisponible, 5, 9, s12)}, C1, C2, true},
        CasDisponible{"IndisponibleJusteApresLeCours",
                      {FormeIndisponibilite(C1, GI_Indisponible, 12, 20, s12)}, C1, C2, true},
        CasDisponible{"IndisponibleDansDAutresSemaines",
                      {FormeIndisponibilite(C1, GI_Indisponible, 0, 100, s34)}, C1, C2, true},
        CasDisponible{"PlacesSeulementIndesirables", {FormeIndisponibilite(C1, GI_Indesirable, 0, 100, s15)}, C1, C2,
                      true},
        CasDisponible{"UnCoursNonPlaceNeComptePas",
                      {FormeIndisponibilite(C1, GI_Indisponible, 0, 100, s15)}, C1, G1, true},
        CasDisponible{"LesIndisponibilitesDUneAutreRessourceNeComptentPas",
                      {FormeIndisponibilite(C2, GI_Indisponible, 0, 100, s15)}, C1, C2, true}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
