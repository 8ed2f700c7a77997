#pragma once
// A real base served by the whole planning layer, with small fixtures laid
// straight into the tables: a teacher P, a class C, a room group G of three
// rooms R1 to R3 and a single room S; courses and their relations made in
// memory with the fields a case needs.
#include <gtest/gtest.h>

#include <vector>

#include "BaseProgramme.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"

namespace essai_periodes {

using Semaines = TypeDomaineHebdomadaire;
using essai_programme::OctetsV;

inline Semaines Suite(int premiere, int derniere) {
  Semaines s{};
  for (int i = premiere; i <= derniere; ++i) s.Inclure(i);
  return s;
}

struct ChampsCours {
  std::uint8_t parente = kCoursSimple;
  std::uint8_t etat = kEtatPose;
  Semaines domaine = Suite(1, 10);
  std::int32_t place = 4;  // -1: not placed
  std::int32_t duree = 2;
  std::uint8_t mobilite = 0;
  std::uint8_t provisoire = 0;
  std::uint8_t fractionnement = 0;
  const Semaines* potentiel = nullptr;
};

class BasePeriodes : public essai_programme::BaseProgramme {
 protected:
  BasePeriodes() {
    TModuleRessource& r = *ModuleRessource();
    P = r.CreerRessource(GR_Professeur, "P", "Prof");
    P2 = r.CreerRessource(GR_Professeur, "Q", "Prof2");
    C = r.CreerRessource(GR_Classe, "C", "Classe");
    G = r.CreerRessource(GR_Salle, "G", "Labos");
    R1 = r.CreerRessource(GR_Salle, "R1", "Salle 1");
    R2 = r.CreerRessource(GR_Salle, "R2", "Salle 2");
    R3 = r.CreerRessource(GR_Salle, "R3", "Salle 3");
    S = r.CreerRessource(GR_Salle, "S", "Seule");
    NombreSalles(G, 3);
    for (TNumeroArticle s : {R1, R2, R3}) EXPECT_NE(ModuleRelationRessource()->CreerRelationRessource(G, s).Valeur, 0u);
  }

 public:
  static void NombreSalles(TNumeroArticle salle, std::int32_t n) {
    TModuleRessource& r = *ModuleRessource();
    ASSERT_TRUE(r.AllerARessource(salle));
    r.Article().NombreSalles = n;
    ASSERT_TRUE(XiModifier(r.Table()));
  }
  static TNumeroArticle Cours(const ChampsCours& f) {
    TModuleCours& cours = *ModuleCours();
    cours.InitialiserCours();
    TArticleCours& c = cours.Article();
    c.Parente = f.parente;
    c.Etat = f.etat;
    c.Domaine = f.domaine;
    c.Potentiel = f.potentiel ? *f.potentiel : f.domaine;
    c.Place = f.place < 0 ? cours.PlaceCoursNonPlace() : f.place;
    c.Duree = f.duree;
    c.NombreSemaines = TMethodesDomaine::NombreSemaines(f.domaine);
    c.Mobilite = f.mobilite;
    c.Provisoire = f.provisoire;
    c.Fractionnement = f.fractionnement;
    // A provisional course is memory only: it never reaches the file.
    EXPECT_TRUE(f.provisoire ? XiInserer(cours.Table()) : cours.Inserer()) << int(f.parente) << " " << int(f.etat);
    return cours.NumeroCourant();
  }
  // Through the relations' own worker: cut to the course's weeks unless it
  // is mobile; nothing for empty weeks.
  static TNumeroArticle Relation(TNumeroArticle cours, TNumeroArticle ressource, const Semaines& semaines) {
    TModuleRelationCours& relations = *ModuleRelationCours();
    if (!relations.AjouterRessourceAuCours(cours, ressource, semaines)) return TNumeroArticle();
    return relations.NumeroCourant();
  }
  static void Famille(TNumeroArticle pere, TNumeroArticle fils) {
    EXPECT_TRUE(ModuleRelationParenteCours()->CreerRelationParenteCours(pere, fils));
  }
  static void Indisponible(TNumeroArticle ressource, std::int32_t premiere, std::int32_t derniere,
                           const Semaines& semaines) {
    EXPECT_TRUE(ModuleDisponibiliteRessource()->AjouterIndisponibilite(ressource, premiere, derniere, semaines,
                                                                        GI_Indisponible));
  }
  static void Courants(TNumeroArticle cours, TNumeroArticle ressource) {
    ASSERT_TRUE(ModuleCours()->AllerACours(cours));
    ASSERT_TRUE(ModuleRessource()->AllerARessource(ressource));
  }

  TNumeroArticle P, P2, C, G, R1, R2, R3, S;
  TNumeroArticle K;  // the course a case asks about
};

}  // namespace essai_periodes
