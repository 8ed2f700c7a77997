// The rectangle commands of the unavailabilities (modules 0x1e for the
// courses, 0x1d for the resources): days x places of the day x weeks,
// turned into ranges of places for the core, one element or a list, with
// the room rules: a single room of a room group is made unavailable only
// where its group is, and a room group keeps its unavailability wherever
// one of its rooms is unavailable.
#include <algorithm>
#include <cstring>
#include <vector>

#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteCours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

Semaines Inter(const Semaines& a, const Semaines& b) { return InterSemaines(a, b); }
// The order of the arguments matters: a covers b when taking a away from b leaves no week. Weeks 1
// to 4 cover weeks 2 and 3, but not the reverse, and an empty b is covered by whatever a holds.
bool Couvre(const Semaines& a, const Semaines& b) { return b.Moins(a).EstVide(); }

// The 12 bytes of the list commands' answer: elements done (0), done in
// part (1), refused (2).
std::vector<std::uint8_t> Compteurs(const std::int32_t (&n)[3]) {
  std::vector<std::uint8_t> o(12);
  // Three little-endian integers of 4 bytes each, at offsets 0, 4 and 8, in the order of the
  // result codes.
  for (int i = 0; i < 3; ++i) EcrirePetitBoutiste<std::int32_t>(o.data() + 4 * i, n[i]);
  return o;
}

// The result code is itself the index of the counter. Code 3, a failure, has no counter, so the
// three totals can add up to less than the length of the list.
void Compter(std::int32_t (&n)[3], std::uint8_t code) {
  if (code < 3) ++n[code];
}

}  // namespace

// Closes the work of one element: the code goes back as the single byte of the answer. Codes 0 and
// 1 (done, done in part) answer as a success and start a working session; 2 and above answer as a
// refusal and start none. The code is handed back so that callers can return it directly.
std::uint8_t TModuleDisponibilite::TerminerTravail(std::uint32_t commande, std::uint8_t code) {
  const std::uint8_t octet[1] = {code};
  RepondreRequete(commande, code < 2 ? 1 : 0, octet, false);
  if (code < 2) DebuterSessionDeTravail();
  return code;
}

// --- the rectangle

bool LireRectangleIndisponibilite(TLecteurParametres& lecteur, const TGrillePlaces& grille,
                                  TRectangleIndisponibilite& r) {
  // The fields are read in the order of the request: kind, seven bytes of weeks, first and last
  // day, first and last place. When a read fails, r may already be partly filled, so callers must
  // drop it on false.
  std::span<const std::uint8_t> semaines;
  if (!lecteur.Octet(r.Genre) || !lecteur.Octets(7, semaines) || !lecteur.Entier(r.PremierJour) ||
      !lecteur.Entier(r.DernierJour) || !lecteur.Entier(r.PremierePlace) || !lecteur.Entier(r.DernierePlace))
    return false;
  std::memcpy(r.Semaines.Octets, semaines.data(), 7);
  // Bits outside the valid weeks are cleared here, before a set is compared or subtracted further
  // on; a stray bit would make two equal sets look different.
  r.Semaines = InterSemaines(r.Semaines, Semaines::Tous());
  // Days of the grid, places of a day, in order; the two kinds.
  return r.Genre <= GI_Indisponible && r.PremierJour >= 0 && r.PremierJour <= r.DernierJour &&
         r.DernierJour <= grille.DernierJourGrille && r.PremierePlace >= 0 && r.PremierePlace <= r.DernierePlace &&
         r.DernierePlace <= grille.DernierePlaceJour;
}

// Places are numbered through the whole grid, day after day. With 48 places a day, places 10 to 19
// of days 1 and 2 give two ranges, 58 to 67 and 106 to 115, since the places between them were not
// asked for.
std::vector<TPlageIndisponibilite> PlagesRectangle(const TGrillePlaces& grille, const TRectangleIndisponibilite& r) {
  const std::int32_t ppj = grille.PlacesParJour;
  std::vector<TPlageIndisponibilite> plages;
  // A single day, or whole days in a row, leaves no gap between the days, so one range is enough.
  // With 48 places a day, the whole of days 1 and 2 is the range 48 to 143.
  if (r.PremierJour == r.DernierJour || (r.PremierePlace == 0 && r.DernierePlace == grille.DernierePlaceJour)) {
    plages.push_back({r.PremierePlace + r.PremierJour * ppj, r.DernierePlace + r.DernierJour * ppj, r.Semaines});
  } else {
    for (std::int32_t d = r.PremierJour; d <= r.DernierJour; ++d)
      plages.push_back({r.PremierePlace + d * ppj, r.DernierePlace + d * ppj, r.Semaines});
  }
  return plages;
}

// --- courses

std::uint8_t TModuleDisponibiliteCours::ChangerIndisponibiliteJoursCoursCourant(bool ajouter,
                                                                                const TRectangleIndisponibilite& r) {
  // A protected course is refused before the command is opened, so this path sends no answer of
  // its own; the caller gets the code 2 alone.
  if (Protections && Protections->CoursProtege()) return 2;
  const std::uint32_t commande = ajouter ? CM_AJOUTER_INDISPONIBILITE_JOURS_COURS : CM_RETIRER_INDISPONIBILITE_JOURS_COURS;
  TCommandeEnCours enCours(commande);
  const TNumeroArticle element = ElementCoursCourant();
  // Without an element for the current course the result starts as false and stays so, which makes
  // the final code 3.
  bool reussi = element.Valeur != 0;
  // The call stands to the left of && on purpose: a range that fails does not keep the following
  // ones from being tried, and one failure is enough to give code 3.
  for (const TPlageIndisponibilite& p : PlagesRectangle(Contexte().Grille, r))
    reussi = (ajouter ? AjouterIndisponibilite(element, p.Premiere, p.Derniere, r.Semaines, r.Genre)
                      : RetirerIndisponibilite(element, p.Premiere, p.Derniere, r.Semaines, r.Genre)) &&
             reussi;
  return TerminerTravail(commande, reussi ? 0 : 3);
}

// The low 16 bits of the code choose the operation: 1 adds for one course, 2 adds for a list, 3
// removes for one course, 4 removes for a list. The rectangle comes first in all four; the lists
// have their identifiers after it, while the single forms name the course by the request's value.
bool TModuleDisponibiliteCours::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                      TLecteurParametres& lecteur) {
  auto* cours = ModulePlanning<TModuleCours>(Contexte(), GT_Cours);
  if (!cours || !cours->Table()) return false;
  const std::uint16_t operation = std::uint16_t(code & 0xFFFF);
  if (operation < 0x0001 || operation > 0x0004) return false;
  const bool ajouter = operation <= 0x0002;
  TRectangleIndisponibilite r;
  if (!LireRectangleIndisponibilite(lecteur, Contexte().Grille, r) || !DroitModifierCours()) return false;
  if (operation == 0x0001 || operation == 0x0003) {
    // The single form ends with the rectangle, so bytes left over mean a malformed request,
    // refused before the course cursor moves.
    if (lecteur.Restants() != 0) return false;
    if (!cours->AllerA(TIdentifiant(std::int32_t(valeur)))) return false;
    return ChangerIndisponibiliteJoursCoursCourant(ajouter, r) < 2;
  }
  std::vector<TIdentifiant> identifiants;
  if (!lecteur.Identifiants(identifiants)) return false;
  const std::vector<TNumeroArticle> liste = cours->Numeros(identifiants);
  // A list in which no course is found counts as handled, and no counters are sent.
  if (liste.empty()) return true;
  std::int32_t n[3] = {};
  TCommandeEnCours enCours(ajouter ? CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_COURS
                                   : CM_RETIRER_INDISPONIBILITE_JOURS_LISTE_COURS);
  {
    // The inner block ends the guard before the answer is sent, so the course cursor is back in
    // place by then. A course that can no longer be reached is counted nowhere.
    TCurseurSauve garde(cours);
    for (TNumeroArticle c : liste)
      if (cours->AllerACours(c)) Compter(n, ChangerIndisponibiliteJoursCoursCourant(ajouter, r));
  }
  RepondreRequete(code, 1, Compteurs(n), false);
  return true;
}

// Gathers the ranges of one kind over all the weeks into a single set of places. The weeks are
// lost on the way: a place unavailable in one week is marked just like a place unavailable in all
// of them.
void TModuleDisponibiliteCours::EnsemblePlacesIndisponibilitesCours(TypeEnsemblePlaces& ensemble, std::uint8_t genre) {
  ViderEnsemblePlaces(ensemble);
  ParcourirIndisponibilitesCours(genre, Semaines::Tous(), false, [&] {
    MarquerPlagePlaces(ensemble, ArticleCourant().PremierePlace, ArticleCourant().DernierePlace);
    return false;
  });
}

// Replaces the unavailabilities of one kind, in the given weeks, by the places of the set. The old
// ones are taken away first, over the whole grid, so that a place absent from the set does not
// stay unavailable.
bool TModuleDisponibiliteCours::DefinirIndisponibilitesCoursDepuisPlaces(const TypeEnsemblePlaces& ensemble,
                                                                         std::uint8_t genre,
                                                                         const Semaines& semaines) {
  const TNumeroArticle element = ElementCoursCourant();
  if (element.Valeur == 0) return false;
  const TGrillePlaces& g = Contexte().Grille;
  if (semaines == Semaines::Tous())
    SupprimerIndisponibilitesGenre(element, genre);
  else
    RetirerIndisponibilite(element, 0, g.DernierePlaceGrille, semaines, genre);
  const bool conversion = Base() && Base()->EtatActif(EB_Conversion);
  // During a conversion the set is still numbered by the file's own grid, so the scan must run to
  // the end of that grid and not of the current one.
  const std::int32_t derniere = conversion ? g.PlacesParJourFichier * g.NombreJours - 1 : g.DernierePlaceGrille;
  for (std::int32_t i = 0; i <= derniere; ++i) {
    if (!PlaceDansEnsemble(ensemble, i)) continue;
    // Neighbouring places are joined into the longest possible run before being added: places 3,
    // 4, 5 and 9 give the ranges 3 to 5 and 9 to 9.
    std::int32_t j = i;
    while (j + 1 <= derniere && PlaceDansEnsemble(ensemble, j + 1)) ++j;
    // The conversion works on copies, because i and j must stay in the numbering of the set for
    // the scan to go on. A run that cannot be converted is left out.
    std::int32_t premiere = i, fin = j;
    if (!conversion || ConvertirPlagePlaces(Contexte(), premiere, fin))
      AjouterIndisponibilite(element, premiere, fin, semaines, genre);
    i = j;
  }
  return false;
}

// --- resources

TNumeroArticle TModuleDisponibiliteRessource::GroupeDeSallesCourant() {
  // When Salles is set it answers in place of the relations table. Without it, a missing module or
  // table gives the record number 0, which callers take as no group.
  if (Salles) return Salles->GroupeDeSallesDeRessourceCourante();
  auto* relations = ModulePlanning<TModuleRelationRessource>(Contexte(), GT_RelationsRessources);
  return relations && relations->Table() ? relations->GroupeDeSallesDeRessourceCourante() : TNumeroArticle();
}

bool TModuleDisponibiliteRessource::ParcourirSallesDuGroupeCourant(const TAction& action) {
  if (Salles) return Salles->ParcourirSallesLiees(action);
  auto* relations = ModulePlanning<TModuleRelationCours>(Contexte(), GT_RelationsCours);
  return relations && relations->ParcourirSallesLiees(action);
}

// Does the checks and the preparation shared by adding and removing. Returns 3 without a current
// resource, 2 when it is protected and 0 when travail is ready. Callers return a refusal at once,
// before opening a command or sending an answer.
std::uint8_t TModuleDisponibiliteRessource::PreparerRectangle(const TRectangleIndisponibilite& demande,
                                                              TRectangleRessource& travail) {
  TModuleRessource* r = Ressources();
  if (!r || r->NumeroCourant().Valeur == 0) return 3;
  if (Protections && Protections->RessourceProtegee()) return 2;
  travail.Rectangle = demande;
  // The locked weeks are never changed.
  travail.Rectangle.Semaines = demande.Semaines.Moins(Contexte().Parametres.SemainesVerrouillees());
  travail.Ressource = r->NumeroCourant();
  travail.Plages = PlagesRectangle(Contexte().Grille, travail.Rectangle);
  return 0;
}

// The plain case, without a room rule: the prepared ranges are added or removed as they stand. The
// command decides the direction and is also the one answered, and all ranges are tried even after
// a failure.
std::uint8_t TModuleDisponibiliteRessource::AppliquerRectangle(std::uint32_t commande, const TRectangleRessource& t) {
  const bool ajouter = commande == CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE;
  const TRectangleIndisponibilite& rect = t.Rectangle;
  bool reussi = true;
  for (const TPlageIndisponibilite& p : t.Plages)
    reussi = (ajouter ? AjouterIndisponibilite(t.Ressource, p.Premiere, p.Derniere, rect.Semaines, rect.Genre)
                      : RetirerIndisponibilite(t.Ressource, p.Premiere, p.Derniere, rect.Semaines, rect.Genre)) &&
             reussi;
  return TerminerTravail(commande, reussi ? 0 : 3);
}

std::uint8_t TModuleDisponibiliteRessource::AjouterIndisponibiliteJoursRessourceCourante(
    const TRectangleIndisponibilite& demande) {
  TRectangleRessource travail;
  if (const std::uint8_t refus = PreparerRectangle(demande, travail)) return refus;
  TCommandeEnCours enCours(CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE);
  const TRectangleIndisponibilite& rect = travail.Rectangle;
  const TNumeroArticle ressource = travail.Ressource;
  const std::vector<TPlageIndisponibilite>& plages = travail.Plages;
  const TArticleRessource& a = Ressources()->ArticleCourant();
  TNumeroArticle groupe;
  // The group is looked up only for the kind GI_Indisponible and a room standing for a single
  // room. In the other cases groupe stays 0 and the ranges are applied uncut.
  if (rect.Genre == GI_Indisponible && a.Genre == GR_Salle && a.NombreSalles == 1) groupe = GroupeDeSallesCourant();
  if (groupe.Valeur == 0) return AppliquerRectangle(CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE, travail);
  // The room only where its group is unavailable: each requested range cut
  // to each of the group's unavailable ranges, in their weeks.
  bool reussi = true;
  std::size_t entieres = 0;
  std::vector<bool> entiere(plages.size(), false);
  for (const TPlageIndisponibilite& x : Plages(groupe, GI_Indisponible)) {
    if (!SemainesSeRencontrent(x.Semaines, rect.Semaines)) continue;
    // Only the weeks common to the request and to the group's range may be added: weeks 1 to 10
    // asked against a group unavailable in weeks 5 to 20 give weeks 5 to 10.
    const Semaines w = Inter(rect.Semaines, x.Semaines);
    for (std::size_t k = 0; k < plages.size(); ++k) {
      const TPlageIndisponibilite& p = plages[k];
      const std::int32_t f = std::max(p.Premiere, x.Premiere), l = std::min(p.Derniere, x.Derniere);
      if (f > l) continue;
      // A requested range counts as entire when one of the group's ranges holds all its places in
      // all the requested weeks. The flag keeps it from being counted twice when several group
      // ranges do so, as the total is compared with the number of ranges below.
      if (f == p.Premiere && l == p.Derniere && Couvre(x.Semaines, rect.Semaines) && !entiere[k]) {
        entiere[k] = true;
        ++entieres;
      }
      reussi = AjouterIndisponibilite(ressource, f, l, w, GI_Indisponible) && reussi;
    }
  }
  // Done in part unless the group covers every requested range in every
  // requested week.
  return TerminerTravail(CM_AJOUTER_INDISPONIBILITE_JOURS_RESSOURCE,
                         !reussi ? 3 : entieres == plages.size() ? 0 : 1);
}

std::uint8_t TModuleDisponibiliteRessource::RetirerIndisponibiliteJoursRessourceCourante(
    const TRectangleIndisponibilite& demande) {
  TRectangleRessource travail;
  if (const std::uint8_t refus = PreparerRectangle(demande, travail)) return refus;
  TCommandeEnCours enCours(CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE);
  TModuleRessource* r = Ressources();
  const TRectangleIndisponibilite& rect = travail.Rectangle;
  const TNumeroArticle ressource = travail.Ressource;
  const std::vector<TPlageIndisponibilite>& plages = travail.Plages;
  const TArticleRessource& a = r->ArticleCourant();
  // The mirror of the rule for adding: here it is the group, with more than one room, that is held
  // back by its rooms. A single room is freed without looking at its group.
  const bool regleGroupe = rect.Genre == GI_Indisponible && a.Genre == GR_Salle && a.NombreSalles > 1;
  if (!regleGroupe) return AppliquerRectangle(CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE, travail);
  // The weeks each place of the rectangle must keep: those in which one of
  // the group's rooms is unavailable there.
  const std::int32_t places = Contexte().Grille.PlacesGrille;
  std::vector<Semaines> gardees(std::size_t(std::max(0, places)));
  {
    // The walk over the rooms moves the resource cursor, so the group's position is saved and
    // comes back at the end of this block, before the removal.
    TPositionSauvee garde(r->Table());
    ParcourirSallesDuGroupeCourant([&] {
      const TNumeroArticle salle = r->NumeroCourant();
      for (const TPlageIndisponibilite& x : Plages(salle, GI_Indisponible)) {
        if (!SemainesSeRencontrent(x.Semaines, rect.Semaines)) continue;
        const Semaines w = Inter(rect.Semaines, x.Semaines);
        // The weeks of several rooms add up on the same place: if one room is unavailable there in
        // week 2 and another in week 5, the group keeps both. The bound on places keeps the index
        // inside the vector.
        for (const TPlageIndisponibilite& p : plages)
          for (std::int32_t j = std::max(p.Premiere, x.Premiere); j <= std::min(p.Derniere, x.Derniere) && j < places;
               ++j)
            gardees[std::size_t(j)] = UnionSemaines(gardees[std::size_t(j)], w);
      }
      return false;
    });
  }
  std::uint8_t code = 0;
  for (const TPlageIndisponibilite& p : plages) {
    // Places that follow each other with the same kept weeks are removed in one call. For places 0
    // to 9 in weeks 1 to 3, with a room unavailable at places 4 to 6 in week 2, the runs are 0 to
    // 3 and 7 to 9 in weeks 1 to 3, and 4 to 6 in weeks 1 and 3; the code is then 1.
    for (std::int32_t i = p.Premiere; i <= p.Derniere && i < places;) {
      std::int32_t j = i;
      while (j + 1 <= p.Derniere && j + 1 < places && gardees[std::size_t(j + 1)] == gardees[std::size_t(i)]) ++j;
      const Semaines& g = gardees[std::size_t(i)];
      if (!g.EstVide() && code == 0) code = 1;
      const Semaines aRetirer = rect.Semaines.Moins(g);
      // A run whose requested weeks are all kept needs no call. A failure sets code 3, which the
      // test for code 1 above cannot overwrite in later runs.
      if (!aRetirer.EstVide() && !RetirerIndisponibilite(ressource, i, j, aRetirer, GI_Indisponible)) code = 3;
      i = j + 1;
    }
  }
  return TerminerTravail(CM_RETIRER_INDISPONIBILITE_JOURS_RESSOURCE, code);
}

bool TModuleDisponibiliteRessource::ExecuterAutreCommande(std::uint32_t code, std::uint32_t valeur,
                                                          TLecteurParametres& lecteur) {
  TModuleRessource* r = Ressources();
  if (!r || !r->Table()) return false;
  const std::uint16_t operation = std::uint16_t(code & 0xFFFF);
  if (operation < 0x0001 || operation > 0x0004) return false;
  const bool ajouter = operation <= 0x0002;
  TRectangleIndisponibilite rect;
  if (!LireRectangleIndisponibilite(lecteur, Contexte().Grille, rect)) return false;
  // The right depends on the kind of the current resource, so it can only be tested once the
  // cursor is on that resource, and again for each element of a list.
  auto autorisee = [&] { return DroitSurGenre(r->ArticleCourant().Genre, TActionDroit::Modifier); };
  auto traiter = [&] {
    if (!autorisee()) return std::uint8_t(2);
    return ajouter ? AjouterIndisponibiliteJoursRessourceCourante(rect)
                   : RetirerIndisponibiliteJoursRessourceCourante(rect);
  };
  if (operation == 0x0001 || operation == 0x0003) {
    if (lecteur.Restants() != 0) return false;
    // A single resource without the right is refused here without an answer; in a list the same
    // refusal is counted as code 2 and the other elements go on.
    if (!r->AllerA(TIdentifiant(std::int32_t(valeur))) || !autorisee()) return false;
    return traiter() < 2;
  }
  std::vector<TIdentifiant> identifiants;
  if (!lecteur.Identifiants(identifiants)) return false;
  const std::vector<TNumeroArticle> liste = r->Numeros(identifiants);
  if (liste.empty()) return true;
  TCurseurSauve garde(r);
  // Room groups before their rooms when adding, after them when removing.
  std::vector<TNumeroArticle> premiers, derniers;
  for (TNumeroArticle n : liste) {
    if (!r->AllerARessource(n)) continue;
    const std::int32_t salles = r->ArticleCourant().NombreSalles;
    ((ajouter ? salles == 1 : salles >= 2) ? derniers : premiers).push_back(n);
  }
  premiers.insert(premiers.end(), derniers.begin(), derniers.end());
  std::int32_t n[3] = {};
  TCommandeEnCours enCours(ajouter ? CM_AJOUTER_INDISPONIBILITE_JOURS_LISTE_RESSOURCES
                                   : CM_RETIRER_INDISPONIBILITE_JOURS_LISTE_RESSOURCES);
  // The cursor moved while the list was being sorted, so each resource is reached again by its
  // number before being handled.
  for (TNumeroArticle x : premiers)
    if (r->AllerARessource(x)) Compter(n, traiter());
  RepondreRequete(code, 1, Compteurs(n), false);
  return true;
}
