#pragma once
// What the table modules ask of one another, answered by the tables that
// exist today and plugged in once every module of the planning layer is
// installed. Each table declares what it needs of the tables above it as an
// interface and calls it when set; this is where the program sets them, so
// that the program, its fuzz targets and its tests run the same cascades.
//
// Every answer looks its tables up in the context in force when it is
// called, so one object serves every context; a table not installed there
// is skipped.
//
// What the tables of a later layer will answer (the subject contributions)
// does nothing until those tables land: no contribution exists.
#include <string>
#include <vector>

#include "planning/tables/Civilite.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"
#include "planning/tables/TypologieCours.h"

class TLiaisonsPlanning final : public IReferencesCivilite,
                                public IReferencesLieu,
                                public IReferencesStatut,
                                public IReferencesSites,
                                public IReferencesTypologies,
                                public IParametresBaseSites,
                                public ICoursSites {
 public:
  // The resources take the blank civility (or none) of a deleted one.
  void RemplacerCiviliteDesRessources(TNumeroArticle civilite, TNumeroArticle remplacement) override;
  void RemplacerStatutDesProfesseurs(TNumeroArticle statut, TNumeroArticle remplacement) override;
  // The courses of a deleted site go to the replacement for every week.
  void ChangerSiteDesCours(TNumeroArticle site, TNumeroArticle remplacement,
                           const TypeDomaineHebdomadaire& semaines) override;
  // A place that goes: the students' (their own table's answer) and the
  // teachers' cities.
  void RemplacerLieuDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) override;
  void RemplacerVilleDesEleves(TNumeroArticle lieu, TNumeroArticle remplacement) override;
  void RemplacerVilleDesEnseignants(TNumeroArticle lieu, TNumeroArticle remplacement) override;
  void ChangerSiteDesRessources(TNumeroArticle site, TNumeroArticle remplacement) override;
  // The places per hour of the open base's grid.
  std::int32_t PlacesParHeure() override;
  std::string LibelleTypologieParDefaut() override;
  bool ADesApportsMatiere(TNumeroArticle) override { return false; }
  void SupprimerRelationsApportsPeriodes(TNumeroArticle) override {}
  void RemplacerTypologieDesCours(TNumeroArticle typologie, TNumeroArticle remplacement) override;
  // The control file of the open base written at once.
  void EnregistrerParametres() override;
  // The current course's own site (0 for the courses' default one, which
  // stands for none), its weeks, and its rooms: each relation of a room,
  // a room group's once per room it gives, with the room's site (a room
  // group's own).
  TNumeroArticle SiteCoursCourant() override;
  TypeDomaineHebdomadaire DomaineCoursCourant() override;
  TypeDomaineHebdomadaire DomainePotentielCoursCourant() override;
  std::vector<TSalle> SallesCoursCourant(const TypeDomaineHebdomadaire& semaines) override;
};

// The interfaces of the context's modules pointed at the one object; and
// taken back (only those that still point at it).
void BrancherLiaisonsPlanning(TContextePlanning& contexte);
void DebrancherLiaisonsPlanning(TContextePlanning& contexte);
TLiaisonsPlanning& LiaisonsPlanning();
