/*
 * Builds the display texts of the current course and answers whether that course belongs to the
 * current subject, weighting, typology or grouping. The functions take no course: they read the
 * cursors of the shared tables, and the text functions give an empty string when there is no
 * current record. Those that must visit other records save the position and restore it.
 * TCoursJournal joins the pieces: cursors are pushed, RendreCoursCourant selects the course,
 * TextesCoursCourant collects its texts, and the cursors are popped. Two list functions replace
 * courses that have disappeared by the heads of their families.
 */
#include "planning/entities/TextesCours.h"

#include <algorithm>
#include <set>

#include "database/translation/Dictionnaire.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/Matiere.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/TypologieCours.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

TModuleCours* Cours() { return ModuleCours(); }

// The guard to pass before ArticleCourant is read: record number 0 means that the cursor is on no
// course.
bool CoursCourant() {
  TModuleCours* c = Cours();
  return c && c->Table() && c->NumeroCourant().Valeur != 0;
}

// The positions in the resources' key 1 of the resources of the current
// course of those genres whose relation weeks meet the set; each once, in
// key-1 order, unless doubles are kept (a room group once per relation).
std::vector<std::int32_t> PositionsRessources(std::initializer_list<std::uint8_t> genres, const Semaines& semaines,
                                              bool doubles) {
  std::vector<std::int32_t> positions;
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  if (!relations || !ressources || !ressources->Table()) return positions;
  for (std::uint8_t genre : genres)
    relations->ParcourirRessourcesCoursDuGenre(
        genre,
        [&] {
          // Positions in key 1 are kept instead of record numbers, so that a plain sort of
          // integers gives the key's order.
          if (SemainesSeRencontrent(relations->ArticleCourant().Semaines, semaines))
            positions.push_back(XiPositionArticle(ressources->Table(), relations->ArticleCourant().Ressource, 1));
          return false;
        },
        semaines, true);
  // The sort mixes the genres and brings equal positions together, which std::unique needs, as
  // does the count in TexteSallesCours. Positions 7, 3, 7 become 3, 7, or 3, 7, 7 when doubles are
  // kept.
  std::sort(positions.begin(), positions.end());
  if (!doubles) positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

// Puts the resource table on each position in turn and lets texte read the current record; the
// former position returns at the end. A position that can no longer be reached is skipped before
// the comma is added, so it leaves no gap. Positions hold only while the key is unchanged, so use
// them at once.
template <class Texte>
String Joindre(const std::vector<std::int32_t>& positions, Texte texte) {
  String resultat;
  TModuleRessource* ressources = ModuleRessource();
  if (!ressources || positions.empty()) return resultat;
  TPositionSauvee garde(ressources->Table());
  for (std::int32_t p : positions) {
    if (!XiAccederPosition(ressources->Table(), 1, p)) continue;
    if (!resultat.empty()) resultat += ", ";
    resultat += texte(*ressources);
  }
  return resultat;
}

}  // namespace

// Splits a count of grid places into hours and minutes. With 4 places an hour, 9 places give 9 / 4
// = 2 hours and a remainder of 1, which selects "15": " 2h15" if the translated separator is "h".
// The remainder indexes the minute tables, so places must not be negative.
String HeureEnTexte(std::int32_t places, std::int32_t placesParHeure) {
  static const char* const kMinutes6[] = {"00", "10", "20", "30", "40", "50"};
  static const char* const kMinutes4[] = {"00", "15", "30", "45"};
  static const char* const kMinutes2[] = {"00", "30"};
  const char* minutes = nullptr;
  // Tested before the division, so 0 places an hour gives an empty text and not a division by
  // zero.
  if (placesParHeure != 1 && placesParHeure != 2 && placesParHeure != 4 && placesParHeure != 6) return String();
  const std::int32_t reste = places % placesParHeure;
  switch (placesParHeure) {
    case 6:
      minutes = kMinutes6[reste];
      break;
    case 4:
      minutes = kMinutes4[reste];
      break;
    case 2:
      minutes = kMinutes2[reste];
      break;
    default:
      minutes = "00";
  }
  const String separateur = TraduireCle("SupConstH");
  String texte = IntToStr(places / placesParHeure) + separateur + minutes;
  // One-digit hours line up with two-digit ones.
  if (!separateur.empty() && texte.find(separateur) == 1) texte = " " + texte;
  return texte;
}

// Days count from 1 here and from 0 in DomaineEnDates: days 1 to 5 are passed on as 0 and 4. Note
// that the last day comes before the first in both parameter lists.
String DomaineEnDatesVR(const Semaines& semaines, std::int32_t dernierJour, const String& motif, std::int32_t premierJour,
                        double premiereDate) {
  return TMethodesDomaine::DomaineEnDates(semaines, premierJour - 1, motif, dernierJour - 1, premiereDate);
}

String TexteDureeCours() {
  if (!CoursCourant()) return String();
  return HeureEnTexte(Cours()->ArticleCourant().Duree, ContextePlanning().Grille.PlacesParHeure);
}

// Without a label there is no text, even if a code exists; without a code the label stands alone
// and uncut.
String TexteMatiere() {
  TModuleMatiere* matieres = ModuleMatiere();
  if (!matieres || !matieres->Table() || XiNumeroCourant(matieres->Table()) == 0) return String();
  const TArticleMatiere& m = matieres->ArticleCourant();
  if (m.Libelle.Vue().empty()) return String();
  if (m.Code.Vue().empty()) return String(m.Libelle.Vue());
  String texte = String(m.Code.Vue()) + " - " + String(m.Libelle.Vue());
  // The limit covers code, dash and label together: a code of 5 characters and the 3 of the dash
  // leave 41 for the label.
  if (texte.size() > 49) texte.resize(49);
  return texte;
}

String TexteMatiereCours() {
  if (!CoursCourant()) return String();
  const std::int32_t matiere = Cours()->ArticleCourant().Matiere;
  TModuleMatiere* matieres = ModuleMatiere();
  // Record 1 is a new course's subject, which says nothing.
  if (matiere == 0 || matiere == 1 || !matieres || !matieres->Table()) return String();
  // TexteMatiere reads the current subject, so the table is moved to the course's subject for the
  // call and then put back.
  TPositionSauvee garde(matieres->Table());
  if (!XiArticleExiste(matieres->Table(), std::uint32_t(matiere)) ||
      !XiAccederArticle(matieres->Table(), std::uint32_t(matiere)))
    return String();
  return TexteMatiere();
}

String TextePeriodeCours(const Semaines& semaines) {
  if (!CoursCourant()) return String();
  const TArticleCours& c = Cours()->ArticleCourant();
  const TContextePlanning& contexte = ContextePlanning();
  const TJoursOuvres& jours = contexte.Parametres.JoursOuvres;
  std::int32_t premier = jours.PremierJourOuvre(), dernier = jours.DernierJourOuvre();
  // A placed course falls on one day, so both bounds become that day; an unplaced one keeps the
  // span from the first to the last working day.
  if (c.Place != Cours()->PlaceCoursNonPlace()) premier = dernier = jours.JourDePlace(c.Place, contexte.Grille);
  return DomaineEnDatesVR(InterSemaines(semaines, c.Domaine), dernier, "au dd mmm", premier,
                          contexte.Parametres.PremiereDate);
}

String TextePonderationCours() {
  if (!CoursCourant()) return String();
  TModulePonderation* ponderations = ModulePonderation();
  String texte;
  if (ponderations)
    ponderations->LibellePonderation(TNumeroArticle(std::uint32_t(Cours()->ArticleCourant().Ponderation)), 0, false,
                                     texte);
  return texte;
}

String TexteEnseignantsCours(const Semaines& semaines) {
  if (!CoursCourant()) return String();
  const TArticleCours& c = Cours()->ArticleCourant();
  // A course with Mobilite set is searched over the weeks asked for; another is first limited to
  // the weeks of its own Domaine, and an empty intersection gives no text.
  const Semaines s = c.Mobilite ? semaines : InterSemaines(semaines, c.Domaine);
  if (s.EstVide()) return String();
  return Joindre(PositionsRessources({GR_Professeur}, s, false),
                 [](TModuleRessource& r) { return String(r.TexteNomEnseignant(false, true)); });
}

String TexteGroupesCours(const Semaines& semaines) {
  if (!CoursCourant()) return String();
  // Limited by Potentiel, where the teachers' text uses Domaine.
  const Semaines s = InterSemaines(semaines, Cours()->ArticleCourant().Potentiel);
  std::vector<std::int32_t> positions = PositionsRessources({GR_Groupe}, s, false);
  // Classes and genres 3 and 4 are a fallback, shown only when no group meets those weeks; the two
  // sorts are not mixed in one text.
  if (positions.empty()) positions = PositionsRessources({GR_Classe, 3, 4}, s, false);
  return Joindre(positions, [](TModuleRessource& r) { return String(r.TexteRessource(false, true, true)); });
}

String TexteSallesCours(const Semaines& semaines) {
  if (!CoursCourant()) return String();
  // Doubles are kept, as the length of a run of equal positions is the number shown after the
  // room.
  const std::vector<std::int32_t> positions = PositionsRessources({GR_Salle}, semaines, true);
  TModuleRessource* ressources = ModuleRessource();
  String texte;
  if (!ressources || positions.empty()) return texte;
  TPositionSauvee garde(ressources->Table());
  std::int32_t n = 1;
  // Ends a run by adding its count when it is above 1. Positions 4, 4, 9 for rooms A and B give
  // "A", then "(2)" when 9 arrives, then ", B": "A(2), B".
  auto fermer = [&] {
    if (n > 1) texte += "(" + IntToStr(n) + ")";
    n = 1;
  };
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0 && positions[i] == positions[i - 1]) {
      ++n;
      continue;
    }
    fermer();
    if (!XiAccederPosition(ressources->Table(), 1, positions[i])) continue;
    if (!texte.empty()) texte += ", ";
    texte += String(ressources->TexteSalle(false));
  }
  // The last run has no following position to end it, so its count is added here.
  fermer();
  return texte;
}

// --- filters

bool CoursFilsDeMemeMatiere() {
  // True also when the question does not arise: no current course, option bit 4 unset, no relation
  // module or no father found.
  TModuleCours* cours = Cours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!CoursCourant() || (cours->ArticleCourant().Options & 4) == 0) return true;
  if (!parentes) return true;
  TCurseurSauve garde(cours);
  if (!parentes->AllerAuCoursPere()) return true;
  // Copied before the walk, because ArticleCourant shows each child in turn as the cursor moves.
  // The walk stops at the first child with another subject, and the negation turns that into
  // false.
  const std::int32_t matiere = cours->ArticleCourant().Matiere;
  return !parentes->ParcourirCoursFils([&] { return cours->ArticleCourant().Matiere != matiere; }, false);
}

bool CoursDeLaMatiereCourante() {
  TModuleMatiere* matieres = ModuleMatiere();
  if (!CoursCourant() || !matieres || !matieres->Table()) return false;
  const TArticleCours& c = Cours()->ArticleCourant();
  if (std::uint32_t(c.Matiere) != XiNumeroCourant(matieres->Table())) return false;
  // A father with option bit 4 set counts for its subject only if its children share it; the other
  // courses need just the matching number above.
  return c.Parente != kCoursPere || (c.Options & 4) == 0 || CoursFilsDeMemeMatiere();
}

// The flag's bits choose the field compared: 1 for Ponderation, 2 for PonderationT2, 3 for either
// of them. With 0 the answer is false.
bool CoursDeLaPonderationCourante(std::uint8_t drapeau) {
  TModulePonderation* ponderations = ModulePonderation();
  if (!CoursCourant() || !ponderations || !ponderations->Table()) return false;
  const std::int32_t courante = std::int32_t(XiNumeroCourant(ponderations->Table()));
  const TArticleCours& c = Cours()->ArticleCourant();
  return ((drapeau & 1) && c.Ponderation == courante) || ((drapeau & 2) && c.PonderationT2 == courante);
}

bool CoursDeLaTypologieCourante() {
  TModuleTypologieCours* typologies = ModuleTypologieCours();
  if (!CoursCourant() || !typologies || !typologies->Table()) return false;
  return Cours()->ArticleCourant().Typologie == std::int32_t(XiNumeroCourant(typologies->Table()));
}

bool CoursDuRegroupementCourant() {
  TModuleRegroupementCours* regroupements = ModuleRegroupementCours();
  if (!CoursCourant() || !regroupements || !regroupements->Table()) return false;
  return Cours()->ArticleCourant().Regroupement == std::int32_t(XiNumeroCourant(regroupements->Table()));
}

// The action runs only on courses of the site. Its true ends the walk and is returned; a course of
// another site gives false and the walk goes on.
bool ParcourirCoursSite(TNumeroArticle site, const std::function<bool()>& action) {
  TModuleCours* cours = Cours();
  if (!cours || !cours->Table()) return false;
  return cours->Parcourir(
      [&] { return cours->ArticleCourant().Site == std::int32_t(site.Valeur) && action(); }, 0);
}

// The result has one entry for each entry of the list, at the same index, which
// RemplacerCoursDisparus depends on; without a course table it is empty. A child gives its
// father's number, another course its own. Take it while the courses still exist, since a vanished
// child can no longer name its father.
std::vector<TNumeroArticle> ListerTetesDeFamille(const std::vector<TNumeroArticle>& liste) {
  std::vector<TNumeroArticle> tetes;
  TModuleCours* cours = Cours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!cours || !cours->Table()) return tetes;
  TCurseurSauve garde(cours);
  for (TNumeroArticle n : liste) {
    TNumeroArticle tete = n;
    if (cours->AllerACours(n) && cours->ArticleCourant().Parente == kCoursFils && parentes)
      tete = parentes->NumeroCoursPere();
    tetes.push_back(tete);
  }
  return tetes;
}

// Keeps a course that still exists, otherwise takes its head if that exists, otherwise drops it.
// The set removes duplicates and sorts by number, so the list's order is lost. With list 8, 5, 6
// and heads 8, 2, 2, if 5 and 6 are gone the result is 2, 8.
void RemplacerCoursDisparus(std::vector<TNumeroArticle>& liste, const std::vector<TNumeroArticle>& tetes) {
  TModuleCours* cours = Cours();
  std::set<std::uint32_t> resultat;
  auto existe = [&](TNumeroArticle n) {
    return cours && cours->Table() && n.Valeur != 0 && XiArticleExiste(cours->Table(), n.Valeur);
  };
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (existe(liste[i]))
      resultat.insert(liste[i].Valeur);
    else if (i < tetes.size() && existe(tetes[i]))
      resultat.insert(tetes[i].Valeur);
  }
  liste.clear();
  for (std::uint32_t n : resultat) liste.push_back(TNumeroArticle(n));
}

// --- the journal's texts

void TCoursJournal::EmpilerCurseurs(bool relations) {
  if (TModuleCours* c = Cours()) c->EmpilerCurseur();
  if (relations)
    if (TModuleRelationCours* r = ModuleRelationCours()) r->EmpilerCurseur();
}

// Pops in the reverse order of EmpilerCurseurs. Pass the same flag to both, or the relations'
// stack is left one cursor too many or too few.
void TCoursJournal::DepilerCurseurs(bool relations) {
  if (relations)
    if (TModuleRelationCours* r = ModuleRelationCours()) r->DepilerCurseur();
  if (TModuleCours* c = Cours()) c->DepilerCurseur();
}

// With genre 0 the number is a course's; with another it is a relation's, and the course is found
// through it. The cursors are left on the records found, which is why callers push them before and
// pop them after.
bool TCoursJournal::RendreCoursCourant(std::int32_t genre, TNumeroArticle numero) {
  TModuleCours* cours = Cours();
  if (!cours) return false;
  if (genre == 0) return cours->AllerACours(numero);
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!relations || !relations->AllerARelation(numero)) return false;
  return cours->AllerACours(TNumeroArticle(relations->ArticleCourant().Cours));
}

// Expects RendreCoursCourant to have succeeded; with no current course the texts come back as
// constructed. Weeks are not restricted here, so each text applies only the course's own limits.
// The three resource slots are teachers, groups and rooms, in that order.
TTextesCoursJournal TCoursJournal::TextesCoursCourant() {
  TTextesCoursJournal t;
  if (!CoursCourant()) return t;
  const Semaines tout = Semaines::Tous();
  t.Matiere = TexteMatiereCours();
  t.Duree = TexteDureeCours();
  t.Ressources[0] = TexteEnseignantsCours(tout);
  t.Ressources[1] = TexteGroupesCours(tout);
  t.Ressources[2] = TexteSallesCours(tout);
  t.Place = TextePeriodeCours(tout);
  t.Numero = Cours()->ArticleCourant().Numero;
  t.Dernier = TextePonderationCours();
  return t;
}

// One instance for the whole program, built on the first call.
TCoursJournal& CoursJournal() {
  static TCoursJournal journal;
  return journal;
}
