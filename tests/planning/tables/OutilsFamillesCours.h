#pragma once
// A father course with two children and an independent course, their
// resources (a teacher, a class, a part, a room, and a room group giving
// three rooms to the father), as sections of a base in a fresh folder.
//
// Father-child form (8 bytes): the father's identifier at 0, the child's
// at 4.
#include <gtest/gtest.h>

#include "OutilsCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/RelationRessource.h"

namespace essai_cours {

constexpr std::size_t LRP = kTailleFormeRelationParenteCours;

inline OctetsV FormeParente(std::int32_t pere, std::int32_t fils) {
  OctetsV f(LRP, 0);
  EcrirePetitBoutiste<std::int32_t>(f.data(), pere);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 4, fils);
  return f;
}

class FamillesCours : public CoursRessources {
 protected:
  // Identifiers of the resources (record numbers in comments).
  static constexpr std::int32_t P = 3920, C1 = 4480, P1 = 5600, S = 7840, SG = 8400, SA = 8960, SB = 9520;
  // Courses: 102 (1) father, placed, weeks 1-5, potential 1-10; 204 (2) its
  // child, placed, weeks 1-2; 306 (3) its child, not placed, weeks 3-5;
  // 408 (4) independent, weeks and potential 1-5; 510 (5) a child without
  // its relation.
  static constexpr std::int32_t PERE = 102, FILS1 = 204, FILS2 = 306, SEUL = 408, ORPHELIN = 510;

  void RemplirFamille() {
    CreerRessources();
    planning->RessourcesLiees = nullptr;
    salle = Creer(GR_Salle, "S", "Salle");
    groupe = Creer(GR_Salle, "SG", "Groupe de salles");
    salleA = Creer(GR_Salle, "SA", "Salle A");
    salleB = Creer(GR_Salle, "SB", "Salle B");
    ASSERT_TRUE(ressources->AllerARessource(groupe));
    ressources->Article().NombreSalles = 3;
    ASSERT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
    entre = &InstallerModuleRelationRessource(*planning);
    Ouvrir(*entre, Libre(kTailleFormeRelationRessource));
    ASSERT_NE(entre->CreerRelationRessource(groupe, salleA).Valeur, 0u);
    ASSERT_NE(entre->CreerRelationRessource(groupe, salleB).Valeur, 0u);
    const Semaines s15 = Semaines::De({1, 2, 3, 4, 5}), s110 = Semaines::De({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    OuvrirCours({FormeCours({kCoursPere, 2, s15, s110}), FormeCours({kCoursFils, 2, Semaines::De({1, 2}), s110}),
                 FormeCours({kCoursFils, 3, Semaines::De({3, 4, 5}), s110}), FormeCours({kCoursSimple, 3, s15, s15}),
                 FormeCours({kCoursFils, 3, s15, s15})});
    const Semaines s12 = Semaines::De({1, 2}), s3 = Semaines::De({3}), s45 = Semaines::De({4, 5});
    OuvrirRelations({
        FormeRelation(P, PERE, s15),                          // 16
        FormeRelation(C1, PERE, Semaines::De({1, 2, 3, 4})),  // 32
        FormeRelation(P1, PERE, s15),                         // 48
        FormeRelation(S, PERE, s15),                          // 64
        FormeRelation(SG, PERE, s12),                         // 80
        FormeRelation(SG, PERE, s3),                          // 96
        FormeRelation(SG, PERE, s45),                         // 112
        FormeRelation(P, FILS1, s12),                         // 128
        FormeRelation(SG, FILS1, s12),                        // 144
        FormeRelation(SG, FILS1, s12),                        // 160
        FormeRelation(P, FILS2, Semaines::De({3, 4, 5})),     // 176
        FormeRelation(P, SEUL, Semaines::De({6, 7})),         // 192
        FormeRelation(SA, SEUL, s15),                         // 208
    });
    parentes = &InstallerModuleRelationParenteCours(*planning);
    Ouvrir(*parentes, Fichier(LRP, {FormeParente(PERE, FILS1), FormeParente(PERE, FILS2)}));
    serveur.modifications.clear();
  }

  bool AllerAuCours(std::int32_t identifiant) { return cours->AllerA(TIdentifiant(identifiant)); }
  bool AllerALaRessource(std::int32_t identifiant) { return ressources->AllerA(TIdentifiant(identifiant)); }
  std::int32_t RelationCourante() const { return relations->IdentifiantCourant().Valeur; }
  std::int32_t CoursCourant() const { return cours->IdentifiantCourant().Valeur; }
  std::int32_t RessourceCourante() const { return ressources->IdentifiantCourant().Valeur; }

  TNumeroArticle salle, groupe, salleA, salleB;
  TModuleRelationRessource* entre = nullptr;
  TModuleRelationParenteCours* parentes = nullptr;
};

}  // namespace essai_cours
