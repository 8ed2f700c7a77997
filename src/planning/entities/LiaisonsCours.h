#pragma once
// What the tables below ask of the courses, answered by the course commands
// once they are installed: a deleted weighting, typology or site replaced in
// the courses through the setters (splitting a course whose weeks it covers
// in part, keeping families alike), and the courses of a deleted subject
// deleted through the course deletion with its cascades.
#include "planning/entities/Matiere.h"
#include "planning/tables/Ponderation.h"

class TContextePlanning;

class TLiaisonsCours final : public IReferencesPonderation, public IReferencesMatieres {
 public:
  void RemplacerPremierePonderationDesCours(TNumeroArticle ponderation, TNumeroArticle remplacement) override;
  void RemplacerSecondePonderationDesCours(TNumeroArticle ponderation, TNumeroArticle remplacement) override;
  // The whole course, every week.
  void SupprimerCours(TNumeroArticle cours) override;
  // The subject relations and contributions belong to tables not built
  // yet: nothing refers to a subject there.
  void CreerRelationMatieres(TNumeroArticle, TNumeroArticle) override {}
  void SupprimerRelationsMatieresDeMatiere(TNumeroArticle) override {}
  void SupprimerApportsMatiereDeMatiere(TNumeroArticle) override {}
  void SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle) override {}
};

TLiaisonsCours& LiaisonsCours();
// The course commands installed and the tables' interfaces pointed at them;
// and taken back (only those that still point at them).
void BrancherCommandesCours(TContextePlanning& contexte);
void DebrancherCommandesCours(TContextePlanning& contexte);
