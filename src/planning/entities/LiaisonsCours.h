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
  // Through the subject relations', the contributions' and the
  // resource-subject relations' own commands; a table not installed is
  // skipped.
  void CreerRelationMatieres(TNumeroArticle a, TNumeroArticle b) override;
  void SupprimerRelationsMatieresDeMatiere(TNumeroArticle matiere) override;
  void SupprimerApportsMatiereDeMatiere(TNumeroArticle matiere) override;
  // A relation naming a subject that is gone would name whichever subject
  // takes its record next: they go with it.
  void SupprimerRelationsRessourceMatiereDeMatiere(TNumeroArticle matiere) override;
};

TLiaisonsCours& LiaisonsCours();
// The course commands installed and the tables' interfaces pointed at them;
// and taken back (only those that still point at them).
void BrancherCommandesCours(TContextePlanning& contexte);
void DebrancherCommandesCours(TContextePlanning& contexte);
