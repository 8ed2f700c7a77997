#pragma once
// What the course layer says of a course without changing it: the texts of
// a journal line (length, subject, weeks as dates, weighting, teachers,
// groups or classes, rooms), the filters and collectors the walks over the
// courses take, and the two list routines that keep a list of courses valid
// after a compaction. Every routine puts back the cursors it moves (courses,
// resources, subjects, relations).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"
#include "planning/base/Journal.h"
#include "platform/rtl/Chaine.h"

// The hour text of a length in places: hours, the translated separator, two
// digits of minutes; a blank before one-digit hours. Empty for a grid of
// another number of places per hour than 1, 2, 4 or 6.
String HeureEnTexte(std::int32_t places, std::int32_t placesParHeure);
// The date ranges of a week set, the days numbered from 1.
String DomaineEnDatesVR(const TypeDomaineHebdomadaire& semaines, std::int32_t dernierJour, const String& motif,
                        std::int32_t premierJour, double premiereDate);

// --- texts of the current course
String TexteDureeCours();
String TexteMatiereCours();
// The current subject's: code " - " label (49 characters at most), the label
// alone without code, nothing without label.
String TexteMatiere();
String TextePeriodeCours(const TypeDomaineHebdomadaire& semaines);
String TextePonderationCours();
String TexteEnseignantsCours(const TypeDomaineHebdomadaire& semaines);
String TexteGroupesCours(const TypeDomaineHebdomadaire& semaines);
String TexteSallesCours(const TypeDomaineHebdomadaire& semaines);

// --- filters and collectors, on the current course
bool CoursDeLaMatiereCourante();
bool CoursFilsDeMemeMatiere();
// Flag 1: the first weighting is the current one; 2: the second.
bool CoursDeLaPonderationCourante(std::uint8_t drapeau);
bool CoursDeLaTypologieCourante();
bool CoursDuRegroupementCourant();
// Every course of that site (record order), each current for the action,
// until it answers True; that answer.
bool ParcourirCoursSite(TNumeroArticle site, const std::function<bool()>& action);
// Parallel to the list: each course's family head (a child's father).
std::vector<TNumeroArticle> ListerTetesDeFamille(const std::vector<TNumeroArticle>& liste);
// Each course of the list that is gone replaced by its family head of
// before (when that one is still there); sorted, each once.
void RemplacerCoursDisparus(std::vector<TNumeroArticle>& liste, const std::vector<TNumeroArticle>& tetes);

// The journal's texts of a course.
class TCoursJournal final : public ICoursJournal {
 public:
  void EmpilerCurseurs(bool relations) override;
  void DepilerCurseurs(bool relations) override;
  bool RendreCoursCourant(std::int32_t genre, TNumeroArticle numero) override;
  // Subject, length, teachers, groups, rooms, the dates of its weeks, its
  // Numero, its weighting.
  TTextesCoursJournal TextesCoursCourant() override;
};
TCoursJournal& CoursJournal();
