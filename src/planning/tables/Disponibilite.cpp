/*
 * Keeps the ranges of places, each with a set of weeks, where a resource or a course is
 * unavailable or undesirable; one class serves both tables, told apart by a selector. A request
 * enters through ExecuterCommandeAutorisation, which decodes it, turns the identifier into a
 * record number once the rights are checked, and calls a method of the table. Additions and
 * removals both end in Remplacer, which recomputes the ranges of one element and one kind and
 * writes only the differences. Methods that write first gather copies or record numbers, because
 * writing goes through the table's one current record.
 */
#include "planning/tables/Disponibilite.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "network/sessions/ReponseRequete.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/DroitsFonctionnels.h"
#include "planning/base/LecteurParametres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace {

using A = TArticleDisponibilite;
using Semaines = TypeDomaineHebdomadaire;

// The order is that of Champs in DescriptionDisponibilite, since the file forms name a field by
// its position there; moving one without the other would load bytes into the wrong field.
enum : std::uint8_t { ChampElement, ChampGenre, ChampPremiere, ChampDerniere, ChampSemaines };
enum : std::int32_t { CleElement = 1, CleIdentifiant = 2 };

Semaines Union(const Semaines& a, const Semaines& b) {
  Semaines u{};
  for (std::size_t i = 0; i < sizeof u.Octets; ++i) u.Octets[i] = std::uint8_t(a.Octets[i] | b.Octets[i]);
  return u;
}

// Weeks 1 to 52 only: the bits of week 0 and of weeks 53 to 55 are no week.
Semaines SemainesValides(const Semaines& s) {
  // Bit n of the set is week n: byte 0 loses bit 0, and byte 6, which holds weeks 48 to 55, keeps
  // its bits 0 to 4, weeks 48 to 52.
  Semaines v = s;
  v.Octets[0] &= 0xFE;
  v.Octets[6] &= 0x1F;
  return v;
}

// Each record of the element (of one kind, or of both) in key order, a
// copy handed to `visiter` with its number. The engine's iterator reads
// them without moving the cursor or the buffer: a change of ranges on an
// element of many records reads each once.
template <class Visiter>
void ParcourirArticles(TypeTableXi table, TNumeroArticle element, const std::uint8_t* genre, Visiter&& visiter) {
  // Without a kind the walk starts at kind 0, the lowest, so that the records of both kinds
  // follow.
  A depart{};
  depart.Element = element.Valeur;
  depart.Genre = genre ? *genre : 0;
  ParcourirSelonCle(table, CleElement, depart, [&](TNumeroArticle n, const A& a) {
    // Records of one element, and of one kind within it, are neighbours in this key, so the first
    // that differs ends the walk.
    if (a.Element != element.Valeur || (genre && a.Genre != *genre)) return false;
    visiter(n, a);
    return true;
  });
}

}  // namespace

TDescriptionTable DescriptionDisponibilite(const char* nom, std::uint8_t module, std::uint8_t genre,
                                           const char* extension, std::uint8_t genreElement) {
  TDescriptionTable d;
  d.Nom = nom;
  d.Module = module;
  d.Genre = genre;
  d.Extension = extension;
  d.TailleArticle = sizeof(A);
  d.NombreCles = 2;
  d.CleIdentifiant = CleIdentifiant;
  d.CleParcours = 0;
  d.Champs = {
      {offsetof(A, Element), TGenreChamp::Reference, 0, genreElement},
      {offsetof(A, Genre), TGenreChamp::Octet},
      {offsetof(A, PremierePlace), TGenreChamp::Entier},
      {offsetof(A, DernierePlace), TGenreChamp::Entier},
      {offsetof(A, Semaines), TGenreChamp::Octets, 7},
  };
  // Neither key orders by place, and an element may have many records of one kind: Plages has to
  // sort, and Remplacer has to compare the ranges itself.
  d.Cles = {
      {CleElement, false, {{offsetof(A, Element), 4, &ComparerCardinaux}, {offsetof(A, Genre), 1, &ComparerOctets}}},
      {CleIdentifiant, false, {{offsetof(A, Identifiant), 4, &ComparerEntiers}}},
  };
  // Before 3.0.0 a record had no kind: every place it marked was
  // unavailable. The last byte of either form is never written.
  d.Dispositions = {
      {{0, 0, 0, 0},
       kTailleFormeDisponibiliteAncienne,
       {{0, ChampElement}, {4, ChampPremiere}, {8, ChampDerniere}, {12, ChampSemaines}}},
      {{3, 0, 0, 0},
       kTailleFormeDisponibilite,
       {{0, ChampElement}, {4, ChampGenre}, {8, ChampPremiere}, {12, ChampDerniere}, {16, ChampSemaines}}},
  };
  // The rectangle commands check the rights of each element themselves.
  d.Commandes = {{0x0000, TGenreCommande::ParDefaut},
                 {0x0001, TGenreCommande::Propre},
                 {0x0002, TGenreCommande::Propre},
                 {0x0003, TGenreCommande::Propre},
                 {0x0004, TGenreCommande::Propre}};
  return d;
}

// --- elements

TModuleTable* TModuleDisponibilite::ModuleElement() const {
  // Any selector other than that of the resources means the courses.
  const std::uint8_t genre = Selecteur() == kSelecteurRessources ? GT_Ressources : GT_Cours;
  return ModulePlanning<TModuleTable>(Contexte(), genre);
}

bool TModuleDisponibilite::ElementExiste(TNumeroArticle element) const {
  TModuleTable* m = ModuleElement();
  // Number 0 stands for no element and is refused before the table is asked.
  return element.Valeur != 0 && m && m->Table() && XiArticleExiste(m->Table(), element.Valeur);
}

// --- the file forms

void TModuleDisponibilite::CompleterArticle(const TDispositionFichier& disposition, std::uint8_t* article) const {
  // No file form supplies Reste or Fin, so they are zeroed here; the old form also lacks the kind,
  // which is filled in below.
  auto* a = reinterpret_cast<A*>(article);
  std::memset(a->Reste, 0, sizeof a->Reste);
  a->Fin = 0;
  if (disposition.Taille == kTailleFormeDisponibiliteAncienne) a->Genre = GI_Indisponible;
}

bool TModuleDisponibilite::ApresDeserialisation(const std::uint8_t*, std::uint8_t* article, TypeGenreModif) const {
  auto* a = reinterpret_cast<A*>(article);
  if (a->Element == 0) return false;
  // A range stored under another grid is moved to this one; one that no
  // longer fits it is dropped with the record, never kept without its
  // element.
  if (LectureFormeStockee() && Base() && Base()->EtatActif(EB_Conversion))
    return ConvertirPlagePlaces(Contexte(), a->PremierePlace, a->DernierePlace);
  return true;
}

// --- walks

std::vector<TNumeroArticle> TModuleDisponibilite::Collecter(TNumeroArticle element, const std::uint8_t* genre) const {
  // The numbers are gathered before anything changes, so a caller may delete or rewrite records
  // while going through them without disturbing a walk of the key.
  std::vector<TNumeroArticle> numeros;
  ParcourirArticles(Table(), element, genre, [&](TNumeroArticle n, const A&) { numeros.push_back(n); });
  return numeros;
}

// Makes each matching record current in turn and calls the action, which can read it from the
// buffer. The first action to return true ends the walk with true; false means that none did. With
// toutesSemaines the week set is not looked at.
bool TModuleDisponibilite::ParcourirIndisponibilitesElement(TNumeroArticle element, std::uint8_t genre,
                                                            const Semaines& semaines, bool toutesSemaines,
                                                            const TAction& action) {
  TypeTableXi table = Table();
  if (!table) return false;
  const std::vector<TNumeroArticle> numeros = Collecter(element, &genre);
  TPositionSauvee garde(table);
  for (TNumeroArticle n : numeros) {
    // A record the action took away, or changed, is passed over.
    if (!XiAccederArticle(table, n.Valeur)) continue;
    const A& a = ArticleCourant();
    if (a.Element != element.Valeur || a.Genre != genre) continue;
    if (!toutesSemaines && !SemainesSeRencontrent(a.Semaines, semaines)) continue;
    if (action()) return true;
  }
  return false;
}

std::vector<TPlageIndisponibilite> TModuleDisponibilite::Plages(TNumeroArticle element, std::uint8_t genre) const {
  std::vector<TPlageIndisponibilite> plages;
  TypeTableXi table = Table();
  if (!table) return plages;
  ParcourirArticles(table, element, &genre, [&](TNumeroArticle, const A& a) {
    plages.push_back({a.PremierePlace, a.DernierePlace, a.Semaines});
  });
  // The walk gives no order of places, so the copies are sorted by first place; ranges with the
  // same start stay in the order of the walk.
  std::stable_sort(plages.begin(), plages.end(),
                   [](const auto& x, const auto& y) { return x.Premiere < y.Premiere; });
  return plages;
}

// --- the core

bool TModuleDisponibilite::FormeNormale(A& a) {
  // The weeks are cut down in the caller's record even when the result is false. Places 5 to 5 are
  // a range of one place, 5 to 4 are none.
  a.Semaines = SemainesValides(a.Semaines);
  return !a.Semaines.EstVide() && a.PremierePlace <= a.DernierePlace;
}

namespace {

// The weeks a change of the places premiere..derniere applies to, in the
// core's form; none when that form leaves nothing, so nothing is to change.
std::optional<Semaines> SemainesDeLaPlage(std::int32_t premiere, std::int32_t derniere, const Semaines& semaines) {
  A plage{};
  plage.PremierePlace = premiere;
  plage.DernierePlace = derniere;
  plage.Semaines = semaines;
  if (!TModuleDisponibilite::FormeNormale(plage)) return std::nullopt;
  return plage.Semaines;
}

}  // namespace

bool TModuleDisponibilite::InsererPlage(TNumeroArticle element, std::uint8_t genre, const TPlageIndisponibilite& p) {
  // The buffer is emptied first so that nothing of the record that was current passes into the new
  // one. That record is no longer current afterwards, which is why the callers save the position
  // beforehand.
  ViderArticle();
  A& a = *reinterpret_cast<A*>(Table());
  a.Element = element.Valeur;
  a.Genre = genre;
  a.PremierePlace = p.Premiere;
  a.DernierePlace = p.Derniere;
  a.Semaines = p.Semaines;
  return Inserer();
}

// Recomputes the ranges of one element and kind around premiere..derniere: it cuts them into
// pieces of constant weeks, asks `nouvelles` for the weeks of each piece inside the range, joins
// equal neighbours and writes the difference. Taking week 3 off places 13 to 15 of a record 10 to
// 20 that holds only that week gives the bounds 10, 13, 16 and 21; the middle piece is left empty,
// so the record is rewritten as 10 to 12 and a new one, 16 to 20, is inserted.
bool TModuleDisponibilite::Remplacer(
    TNumeroArticle element, std::uint8_t genre, std::int32_t premiere, std::int32_t derniere,
    const std::function<Semaines(std::int32_t, const Semaines&)>& nouvelles, const std::vector<std::int32_t>& coupures) {
  TypeTableXi table = Table();
  struct TExistant {
    TNumeroArticle numero;
    TPlageIndisponibilite plage;
  };
  // The records the change touches: those over the range and those next
  // to it, which may join it.
  std::vector<TExistant> touches;
  ParcourirArticles(table, element, &genre, [&](TNumeroArticle n, const A& a) {
    // The sums are made in 64 bits, as a place at either end of the 32-bit range would overflow.
    // For a change of 10 to 20, a record ending at 9 is taken in because it may be joined; one
    // ending at 8 is not.
    if (std::int64_t(a.DernierePlace) + 1 < premiere || std::int64_t(a.PremierePlace) - 1 > derniere) return;
    if (a.DernierePlace < a.PremierePlace) return;
    touches.push_back({n, {a.PremierePlace, a.DernierePlace, a.Semaines}});
  });
  // The pieces between the bounds of every range involved hold one week
  // set each.
  std::vector<std::int64_t> bornes{premiere, std::int64_t(derniere) + 1};
  // An end goes in as the place after it, so each piece runs from one bound to just before the
  // next.
  for (const TExistant& t : touches) {
    bornes.push_back(t.plage.Premiere);
    bornes.push_back(std::int64_t(t.plage.Derniere) + 1);
  }
  // The first place is a bound already, and a cut outside the range would only divide places that
  // are not to change.
  for (std::int32_t c : coupures)
    if (c > premiere && c <= derniere) bornes.push_back(c);
  // Two equal bounds would make a piece that ends before it starts, so duplicates are removed once
  // sorted.
  std::sort(bornes.begin(), bornes.end());
  bornes.erase(std::unique(bornes.begin(), bornes.end()), bornes.end());

  std::vector<TPlageIndisponibilite> voulues;
  for (std::size_t i = 0; i + 1 < bornes.size(); ++i) {
    const std::int32_t debut = std::int32_t(bornes[i]);
    const std::int32_t fin = std::int32_t(bornes[i + 1] - 1);
    // Records may overlap, for instance after a copy, so their weeks are united. Testing the first
    // place of the piece is enough, since no record taken in begins or ends inside one.
    Semaines s{};
    for (const TExistant& t : touches)
      if (t.plage.Premiere <= debut && debut <= t.plage.Derniere) s = Union(s, t.plage.Semaines);
    // Both ends of the range are bounds, so a piece lies wholly inside or wholly outside it.
    // `nouvelles` receives only the first place of the piece; a rule that varies within the range
    // must give its own bounds in `coupures`.
    if (debut >= premiere && fin <= derniere) s = nouvelles(debut, s);
    if (s.EstVide()) continue;
    // Touching pieces with the same weeks become one range: 10 to 14 and 15 to 20 give 10 to 20.
    if (!voulues.empty() && voulues.back().Semaines == s && std::int64_t(voulues.back().Derniere) + 1 == debut)
      voulues.back().Derniere = fin;
    else
      voulues.push_back({debut, fin, s});
  }

  // What is already there stays; the rest is rewritten, deleted or added.
  std::vector<TExistant> enTrop;
  // A match is taken out of the wanted list, so of two identical records the second finds none
  // left and counts as surplus.
  for (const TExistant& t : touches) {
    auto it = std::find(voulues.begin(), voulues.end(), t.plage);
    if (it != voulues.end())
      voulues.erase(it);
    else
      enTrop.push_back(t);
  }
  bool reussi = true;
  TPositionSauvee garde(table);
  std::size_t i = 0;
  // Surplus records are reused first, and since their element and kind are already right only the
  // range and the weeks are set. Afterwards i is the smaller of the two counts, so at most one of
  // the two loops that follow has anything to do.
  for (; i < enTrop.size() && i < voulues.size(); ++i) {
    if (!XiAccederArticle(table, enTrop[i].numero.Valeur)) continue;
    A& a = *reinterpret_cast<A*>(table);
    a.PremierePlace = voulues[i].Premiere;
    a.DernierePlace = voulues[i].Derniere;
    a.Semaines = voulues[i].Semaines;
    // The write stands to the left of `&& reussi`: an earlier failure is remembered but does not
    // keep the later writes from being tried.
    reussi = Reecrire() && reussi;
  }
  for (std::size_t j = i; j < enTrop.size(); ++j)
    if (XiAccederArticle(table, enTrop[j].numero.Valeur)) reussi = Effacer() && reussi;
  for (std::size_t j = i; j < voulues.size(); ++j) reussi = InsererPlage(element, genre, voulues[j]) && reussi;
  return reussi;
}

bool TModuleDisponibilite::AjouterIndisponibilite(TNumeroArticle element, std::int32_t premiere,
                                                  std::int32_t derniere, const Semaines& semaines,
                                                  std::uint8_t genre) {
  TCommandeEnCours enCours(CM_AJOUTER_INDISPONIBILITE);
  if (!Table() || !ElementExiste(element)) return false;
  // A reversed range, or one without a valid week, counts as a success that changes nothing,
  // unlike a missing element.
  const std::optional<Semaines> valides = SemainesDeLaPlage(premiere, derniere, semaines);
  if (!valides) return true;
  const Semaines w = *valides;
  bool reussi = true;
  if (genre == GI_Indisponible) {
    // An unavailable place is no longer undesirable in those weeks.
    reussi = Remplacer(element, GI_Indesirable, premiere, derniere,
                       [&](std::int32_t, const Semaines& s) { return s.Moins(w); }, {});
    // This call comes before `&& reussi`, so the unavailable range is still recorded when the
    // change of the undesirable ones has failed.
    return Remplacer(element, genre, premiere, derniere,
                     [&](std::int32_t, const Semaines& s) { return Union(s, w); }, {}) &&
           reussi;
  }
  // Nothing undesirable where the place is unavailable already.
  const std::vector<TPlageIndisponibilite> indisponibles = Plages(element, GI_Indisponible);
  // The function given to Remplacer sees one place per piece, so the range is cut wherever an
  // unavailability starts or stops. Adding undesirable places 0 to 9 over unavailable ones 4 to 6
  // in the same weeks cuts at 4 and 7, and only 0 to 3 and 7 to 9 receive those weeks.
  std::vector<std::int32_t> coupures;
  for (const TPlageIndisponibilite& p : indisponibles) {
    coupures.push_back(p.Premiere);
    // An end at or past that of the range needs no cut, and the test also keeps the addition from
    // overflowing.
    if (p.Derniere < derniere) coupures.push_back(p.Derniere + 1);
  }
  return Remplacer(
      element, genre, premiere, derniere,
      [&](std::int32_t place, const Semaines& s) {
        // Only the weeks to be added are reduced; those the piece already holds stay in the union
        // below.
        Semaines ajout = w;
        for (const TPlageIndisponibilite& p : indisponibles)
          if (p.Premiere <= place && place <= p.Derniere) ajout = ajout.Moins(p.Semaines);
        return Union(s, ajout);
      },
      coupures);
}

bool TModuleDisponibilite::RetirerIndisponibilite(TNumeroArticle element, std::int32_t premiere,
                                                  std::int32_t derniere, const Semaines& semaines,
                                                  std::uint8_t genre) {
  TCommandeEnCours enCours(CM_RETIRER_INDISPONIBILITE);
  if (!Table() || !ElementExiste(element)) return false;
  const std::optional<Semaines> valides = SemainesDeLaPlage(premiere, derniere, semaines);
  if (!valides) return true;
  const Semaines w = *valides;
  // Only the given kind loses these weeks; what the other kind marks on the same places stays.
  return Remplacer(element, genre, premiere, derniere, [&](std::int32_t, const Semaines& s) { return s.Moins(w); },
                   {});
}

bool TModuleDisponibilite::CopierIndisponibilites(TNumeroArticle source, TNumeroArticle cible) {
  TCommandeEnCours enCours(CM_COPIER_INDISPONIBILITES);
  TypeTableXi table = Table();
  if (!table || !ElementExiste(source) || !ElementExiste(cible)) return false;
  // Copying an element onto itself would add each of its ranges a second time.
  if (source == cible) return true;
  std::vector<A> copies;
  // Both kinds are copied out before the first insertion, which would otherwise add records to the
  // table while it is being walked.
  ParcourirArticles(table, source, nullptr, [&](TNumeroArticle, const A& a) { copies.push_back(a); });
  TPositionSauvee garde(table);
  bool reussi = true;
  // The ranges are inserted as they stand, beside those the target already has, without the
  // joining done by Remplacer; the identifiers of the source records are not passed on.
  for (const A& a : copies)
    reussi = InsererPlage(cible, a.Genre, {a.PremierePlace, a.DernierePlace, a.Semaines}) && reussi;
  return reussi;
}

// True says that the element exists, even if it had no range to delete; records of both kinds go.
bool TModuleDisponibilite::SupprimerIndisponibilitesElement(TNumeroArticle element) {
  TCommandeEnCours enCours(CM_SUPPRIMER_INDISPONIBILITES_ELEMENT);
  TypeTableXi table = Table();
  if (!table || !ElementExiste(element)) return false;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : Collecter(element, nullptr))
    if (XiAccederArticle(table, n.Valeur)) Effacer();
  return true;
}

bool TModuleDisponibilite::SupprimerIndisponibilitesGenre(TNumeroArticle element, std::uint8_t genre) {
  TCommandeEnCours enCours(CM_SUPPRIMER_INDISPONIBILITES_GENRE);
  TypeTableXi table = Table();
  if (!table || !ElementExiste(element)) return false;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : Collecter(element, &genre))
    if (XiAccederArticle(table, n.Valeur)) Effacer();
  return true;
}

// Deletes the records whose element is number 0. SupprimerIndisponibilitesElement cannot serve
// here, because ElementExiste refuses that number.
void TModuleDisponibilite::SupprimerIndisponibilitesOrphelines() {
  TypeTableXi table = Table();
  if (!table) return;
  TPositionSauvee garde(table);
  for (TNumeroArticle n : Collecter(TNumeroArticle(0), nullptr))
    if (XiAccederArticle(table, n.Valeur)) Effacer();
}

// --- conversion of a range stored under another grid

bool ConvertirPlagePlaces(const TContextePlanning& contexte, std::int32_t& premiere, std::int32_t& derniere) {
  // A place is the rank of its working day times the places of a day, plus its position in that
  // day; both ends are taken apart under the file's grid and rebuilt under the present one. From
  // 40 places a day and 4 an hour to 20 and 2, with the same working days, 42 to 47 becomes 21 to
  // 23: 2 * 2 / 4 = 1 and 7 * 2 / 4 = 3, each plus 20. The arguments are written only when the
  // result is true.
  const TGrillePlaces& g = contexte.Grille;
  const TJoursOuvres& jours = contexte.Parametres.JoursOuvres;
  // Both counts serve as divisors, so one of 0 or less is taken as 1.
  const std::int32_t parJourFichier = std::max(1, g.PlacesParJourFichier);
  const std::int32_t parHeureFichier = std::max(1, g.PlacesParHeureFichier);
  if (premiere < 0 || derniere < premiere) return false;
  // A day past the file's working days has no weekday: it is no working day.
  auto jourDe = [&](std::int32_t rang) { return rang < jours.NombreJoursOuvres() ? jours.NiemeJourOuvre(rang) : 8; };
  std::int32_t d1 = jourDe(premiere / parJourFichier);
  std::int32_t d2 = jourDe(derniere / parJourFichier);
  std::int32_t p1 = (premiere % parJourFichier) * g.PlacesParHeure / parHeureFichier;
  // A start on a day no longer worked, or beyond the end of a shorter day, moves to place 0 of the
  // next day, but never past the day of the end.
  while (!jours.EstJourOuvre(d1) || p1 > g.DernierePlaceJour) {
    if (d1 >= d2) break;
    p1 = 0;
    ++d1;
  }
  // The loop also stops on the last day of the range, where the start may still be invalid;
  // nothing of the range is left then.
  if (!jours.EstJourOuvre(d1) || p1 > g.DernierePlaceJour) return false;
  const std::int32_t premierJour = jours.PremierJourOuvre();
  const std::int32_t nouvellePremiere = p1 + jours.RangJourOuvre(d1, premierJour) * g.PlacesParJour;

  const std::int32_t m = derniere % parJourFichier;
  // An end that falls beyond a shorter day is brought back to the last place of that day.
  std::int32_t p2 = std::min(m * g.PlacesParHeure / parHeureFichier, g.DernierePlaceJour);
  if ((m * g.PlacesParHeure) % parHeureFichier == 0 && p2 == 0) {
    if (d1 == d2) return false;
    --d2;
    p2 = g.DernierePlaceJour;
  }
  // The end moves backwards as the start moved forwards, and d1 < d2 keeps it from passing the
  // start. If day 5 is no longer worked, a range from day 4 to day 5 ends on the last place of day
  // 4.
  while (!jours.EstJourOuvre(d2) && d1 < d2) {
    --d2;
    p2 = g.DernierePlaceJour;
  }
  if (!jours.EstJourOuvre(d2)) return false;
  const std::int32_t nouvelleDerniere = p2 + jours.RangJourOuvre(d2, premierJour) * g.PlacesParJour;
  if (nouvelleDerniere < nouvellePremiere) return false;
  premiere = nouvellePremiere;
  derniere = nouvelleDerniere;
  return true;
}

// --- the executor of both tables

TModuleDisponibilite* ModuleDisponibilite(TContextePlanning& contexte, std::uint8_t selecteur) {
  // The selector serves directly as the table kind. Any value but that of the resources leads to
  // the courses' table, so a selector read from a request has to be tested by the caller.
  const std::uint8_t genre = selecteur == kSelecteurRessources ? kSelecteurRessources : kSelecteurCours;
  return ModulePlanning<TModuleDisponibilite>(contexte, genre);
}

namespace {

// The element a command names by its identifier, with the right to change
// it: a resource the modify right of its genre, a course the right to
// modify courses, whose unavailabilities are its father's. 0 when missing
// or refused.
TNumeroArticle ElementAutorise(TContextePlanning& contexte, std::uint8_t selecteur, std::int32_t identifiant) {
  if (selecteur == kSelecteurRessources) {
    auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources);
    if (!r || !r->Table()) return TNumeroArticle();
    const TNumeroArticle element = r->Numero(TIdentifiant(identifiant));
    if (element.Valeur == 0 || !DroitSurGenre(r->GenreRessource(element), TActionDroit::Modifier))
      return TNumeroArticle();
    return element;
  }
  auto* c = ModulePlanning<TModuleCours>(contexte, GT_Cours);
  if (!c || !c->Table()) return TNumeroArticle();
  const TNumeroArticle cours = c->Numero(TIdentifiant(identifiant));
  if (cours.Valeur == 0 || !DroitModifierCours()) return TNumeroArticle();
  auto* parentes = ModulePlanning<TModuleRelationParenteCours>(contexte, GT_RelationsCoursParent);
  // Without the table of parent relations, a course stands for itself.
  if (!parentes || !parentes->Table()) return cours;
  // NumeroCoursPere takes no argument and answers for the current course, so the course is made
  // current first, under a saved cursor. A result of 0 means no father, and the course itself is
  // used.
  TCurseurSauve garde(c);
  if (!c->AllerACours(cours)) return TNumeroArticle();
  const TNumeroArticle pere = parentes->NumeroCoursPere();
  return pere.Valeur != 0 ? pere : cours;
}

bool SupprimerIndisponibilitesListeRessources(TContextePlanning& contexte, std::vector<TNumeroArticle>& ressources) {
  TCommandeEnCours enCours(CM_SUPPRIMER_INDISPONIBILITES_LISTE_RESSOURCES);
  TModuleDisponibilite* table = ModuleDisponibilite(contexte, kSelecteurRessources);
  if (ressources.empty() || !table) return true;
  // The parameter is both input and output: it is copied, emptied, then refilled with the
  // resources whose deletion returned true, the only ones the answer names.
  const std::vector<TNumeroArticle> liste = ressources;
  ressources.clear();
  for (TNumeroArticle r : liste)
    if (table->SupprimerIndisponibilitesElement(r)) ressources.push_back(r);
  // The answer is sent here and the result is then false; true comes back, with no answer sent,
  // when the list is empty or the table is absent.
  RepondreRequete(CM_SUPPRIMER_INDISPONIBILITES_LISTE_RESSOURCES, 1, table->ModuleElement()->EmballerIdentifiants(ressources),
                  false);
  return false;
}

}  // namespace

bool ExecuterCommandeAutorisation(TContextePlanning& contexte, std::uint32_t code, std::uint32_t,
                                  std::uint32_t taille, const std::uint8_t* parametre) {
  TLecteurParametres lecteur(taille, parametre);
  switch (code) {
    case CM_AJOUTER_INDISPONIBILITE:
    case CM_RETIRER_INDISPONIBILITE: {
      std::int32_t identifiant = 0, premiere = 0, derniere = 0;
      std::uint8_t selecteur = 0, genre = 0;
      std::span<const std::uint8_t> reste, semaines;
      // The reads follow the layout of the block: identifier, selector, three filler bytes, first
      // and last place, weeks, kind, so 4 + 1 + 3 + 4 + 4 + 7 + 1 = 24 bytes. A failed read ends
      // the command before anything has changed.
      if (!lecteur.Entier(identifiant) || !lecteur.Octet(selecteur) || !lecteur.Octets(3, reste) ||
          !lecteur.Entier(premiere) || !lecteur.Entier(derniere) || !lecteur.Octets(7, semaines) ||
          !lecteur.Octet(genre))
        return false;
      // An unknown selector would also obtain the courses' table here, which is why the test below
      // checks the selector as well as the pointer.
      TModuleDisponibilite* table = ModuleDisponibilite(contexte, selecteur);
      const std::int32_t dernierePlace = contexte.Grille.DernierePlaceGrille;
      // Only the two tables, the two kinds and a range of the grid.
      if (!table || (selecteur != kSelecteurRessources && selecteur != kSelecteurCours) || genre > GI_Indisponible ||
          premiere < 0 || derniere < premiere || derniere > dernierePlace)
        return false;
      const TNumeroArticle element = ElementAutorise(contexte, selecteur, identifiant);
      if (element.Valeur == 0) return false;
      Semaines w{};
      std::memcpy(w.Octets, semaines.data(), sizeof w.Octets);
      w = SemainesValides(w);
      return code == CM_AJOUTER_INDISPONIBILITE
                 ? table->AjouterIndisponibilite(element, premiere, derniere, w, genre)
                 : table->RetirerIndisponibilite(element, premiere, derniere, w, genre);
    }
    case CM_COPIER_INDISPONIBILITES: {
      std::uint8_t selecteur = 0;
      std::span<const std::uint8_t> reste;
      std::int32_t source = 0, cible = 0;
      if (!lecteur.Octet(selecteur) || !lecteur.Octets(3, reste) || !lecteur.Entier(source) || !lecteur.Entier(cible))
        return false;
      TModuleDisponibilite* table = ModuleDisponibilite(contexte, selecteur);
      if (!table || (selecteur != kSelecteurRessources && selecteur != kSelecteurCours)) return false;
      // The source needs the right to modify too, though it is only read. Two courses with the
      // same father both resolve to that father, and the copy then succeeds without adding
      // anything.
      const TNumeroArticle de = ElementAutorise(contexte, selecteur, source);
      const TNumeroArticle vers = ElementAutorise(contexte, selecteur, cible);
      if (de.Valeur == 0 || vers.Valeur == 0) return false;
      return table->CopierIndisponibilites(de, vers);
    }
    case CM_SUPPRIMER_INDISPONIBILITES_ELEMENT:
    case CM_SUPPRIMER_INDISPONIBILITES_GENRE: {
      std::int32_t identifiant = 0;
      std::uint8_t selecteur = 0, genre = 0;
      if (!lecteur.Entier(identifiant) || !lecteur.Octet(selecteur)) return false;
      // The kind is read only for the deletion by kind; the other command needs nothing after the
      // selector.
      if (code == CM_SUPPRIMER_INDISPONIBILITES_GENRE && (!lecteur.Octet(genre) || genre > GI_Indisponible))
        return false;
      TModuleDisponibilite* table = ModuleDisponibilite(contexte, selecteur);
      if (!table || (selecteur != kSelecteurRessources && selecteur != kSelecteurCours)) return false;
      const TNumeroArticle element = ElementAutorise(contexte, selecteur, identifiant);
      if (element.Valeur == 0) return false;
      return code == CM_SUPPRIMER_INDISPONIBILITES_ELEMENT ? table->SupprimerIndisponibilitesElement(element)
                                                            : table->SupprimerIndisponibilitesGenre(element, genre);
    }
    case CM_SUPPRIMER_INDISPONIBILITES_LISTE_RESSOURCES: {
      std::vector<TIdentifiant> identifiants;
      if (!lecteur.Identifiants(identifiants)) return false;
      auto* r = ModulePlanning<TModuleRessource>(contexte, GT_Ressources);
      if (!r || !r->Table()) return false;
      // For resources ElementAutorise saves no cursor itself, so it is saved once here for the
      // whole loop.
      TCurseurSauve garde(r);
      // Those the requester may not change are left out, as missing ones.
      std::vector<TNumeroArticle> ressources;
      for (TIdentifiant id : identifiants) {
        const TNumeroArticle n = ElementAutorise(contexte, kSelecteurRessources, std::int32_t(id.Valeur));
        if (n.Valeur != 0) ressources.push_back(n);
      }
      return SupprimerIndisponibilitesListeRessources(contexte, ressources);
    }
    default:
      return false;
  }
}

void EnregistrerExecuteurAutorisation(TContextePlanning& contexte) {
  // One executor serves both tables, the selector in each request choosing between them. It holds
  // the context by reference, so the context must outlive it.
  contexte.Commandes.EnregistrerExecuteur(
      MC_Autorisation, [&contexte](std::uint32_t code, std::uint32_t valeur, std::uint32_t taille,
                                   const std::uint8_t* parametre) {
        return ExecuterCommandeAutorisation(contexte, code, valeur, taille, parametre);
      });
}

void RetirerExecuteurAutorisation(TContextePlanning& contexte) {
  // Either table still needs the executor, so it is withdrawn only when both lookups find nothing:
  // a module has to leave the context before this is called.
  if (!ModuleDisponibilite(contexte, kSelecteurRessources) && !ModuleDisponibilite(contexte, kSelecteurCours))
    contexte.Commandes.EnregistrerExecuteur(MC_Autorisation, nullptr);
}
