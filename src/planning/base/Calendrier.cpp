/*
 * Computes the calendar side of the planning grid: ranks of working days, dates and names of
 * weekdays, hour labels and the half-board period. Places become weekdays by counting working days
 * only. Hour labels are handled as text: one is split into hours and minutes, shifted by a number
 * of places, carried and composed again, with the same translated separator used for reading and
 * writing. The parts share no state of their own; the grid comes from the caller, and its places
 * per hour must not be zero when labels are generated.
 */
#include "planning/base/Calendrier.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "database/translation/Dictionnaire.h"

// --- working days

std::int32_t TJoursOuvres::NombreJoursOuvres() const {
  std::int32_t n = 0;
  for (std::int32_t jour = 1; jour <= 7; ++jour) n += EstJourOuvre(jour) ? 1 : 0;
  return n;
}

std::int32_t TJoursOuvres::PremierJourOuvre() const {
  for (std::int32_t jour = 1; jour <= 7; ++jour)
    if (EstJourOuvre(jour)) return jour;
  return 1;
}

std::int32_t TJoursOuvres::DernierJourOuvre() const {
  for (std::int32_t jour = 7; jour >= 1; --jour)
    if (EstJourOuvre(jour)) return jour;
  return 1;
}

// The count goes down on working days only, since && skips the decrement on the others. With
// Monday to Saturday worked, n = 2 gives 3; a negative n matches nothing and gives 1.
std::int32_t TJoursOuvres::NiemeJourOuvre(std::int32_t n) const {
  for (std::int32_t jour = 1; jour <= 7; ++jour)
    if (EstJourOuvre(jour) && n-- == 0) return jour;
  return 1;
}

// With Wednesday alone not worked, day 5 from day 1 gives 4 - 1 = 3. A day before `premier` skips
// the loop and gives a plain negative difference.
std::int32_t TJoursOuvres::RangJourOuvre(std::int32_t jour, std::int32_t premier) const {
  std::int32_t rang = jour - premier;
  for (std::int32_t j = premier; j < jour; ++j) rang -= EstJourOuvre(j) ? 0 : 1;
  return rang;
}

std::int32_t TJoursOuvres::JourDePlaceDepuis(std::int32_t place, std::int32_t premier,
                                             const TGrillePlaces& grille) const {
  // With 24 places a day, place 50 lies in grid day 2; from `premier` 1 and Monday to Saturday
  // worked, that is weekday 3.
  const std::int32_t jourGrille = grille.PlacesParJour > 0 ? place / grille.PlacesParJour : 0;
  return NiemeJourOuvre(jourGrille + premier - 1);
}

bool TJoursOuvres::BornesJoursOuvres(std::int32_t debut, std::int32_t fin, std::int32_t premier,
                                     std::int32_t& premierRang, std::int32_t& dernierRang) const {
  // At most once round the week each way: a bound that is no weekday never
  // stops the steps otherwise.
  std::int32_t jour = debut;
  for (std::int32_t pas = 0; !EstJourOuvre(jour); ++pas) {
    // Reaching `fin` without a working day means the span holds none. The backward search needs no
    // such test, as the final comparison of ranks refuses a span that has closed up. premierRang
    // may already be written when the result is false.
    if (jour == fin || pas >= 7) return false;
    jour = jour == 7 ? 1 : jour + 1;
  }
  premierRang = RangJourOuvre(jour, premier);
  jour = fin;
  for (std::int32_t pas = 0; !EstJourOuvre(jour); ++pas) {
    if (pas >= 7) return false;
    jour = jour == 1 ? 7 : jour - 1;
  }
  dernierRang = RangJourOuvre(jour, premier);
  return dernierRang >= premierRang;
}

bool TJoursOuvres::BornesPeriodeJoursOuvres(std::int32_t nombre, bool enAvant, std::int32_t jour,
                                            std::int32_t& premierRang, std::int32_t& dernierRang) const {
  if (nombre <= 0) return false;
  // A span beyond seven days counts as seven. From day 1, three days cover 1 to 3 forward and 5 to
  // 7 otherwise; with Sunday not worked, the latter gives ranks 4 and 5.
  const std::int32_t k = std::min<std::int32_t>(nombre - 1, 6);
  const std::int32_t debut = enAvant ? jour : jour + 6 - k;
  const std::int32_t fin = enAvant ? jour + k : jour + 6;
  return BornesJoursOuvres(debut, fin, jour, premierRang, dernierRang);
}

// --- weekdays

namespace {

// Both tables run from Monday to Sunday, because NomJour indexes them with jour - 1.
constexpr const char* kClesJoursLongs[] = {"SupConstLundi",   "SupConstMardi", "SupConstMercredi", "SupConstJeudi",
                                           "SupConstVendredi", "SupConstSamedi", "SupConstDimanche"};
constexpr const char* kClesJoursCourts[] = {"SupConstLun.4", "SupConstMar.4", "SupConstMer.4", "SupConstJeu.4",
                                            "SupConstVen.4", "SupConstSam.4", "SupConstDim.4"};

// Capitals of the 1252 letters: ASCII, the accented ones and the few the
// code page keeps apart.
String Majuscules(std::string_view texte) {
  String resultat(texte);
  for (char& c : resultat) {
    // Read as unsigned, since accented letters lie above 0x7F and could be negative as char. 0xF7
    // is the division sign and has no capital; 0xFF has its capital at 0x9F, outside the regular
    // offset of 0x20.
    const auto o = static_cast<unsigned char>(c);
    if (o >= 'a' && o <= 'z')
      c = char(o - 0x20);
    else if (o >= 0xE0 && o <= 0xFE && o != 0xF7)
      c = char(o - 0x20);
    else if (o == 0x9A || o == 0x9C || o == 0x9E)
      c = char(o - 0x10);
    else if (o == 0xFF)
      c = char(0x9F);
  }
  return resultat;
}

}  // namespace

std::int32_t TJourVR::JourDeLaSemaine(double date) {
  // Day 2 of the date scale, 1 January 1900, was a Monday.
  const auto jours = static_cast<std::int64_t>(std::floor(date)) - 2;
  // The second modulo brings the negative remainder of earlier dates back into 0 to 6: day 1 gives
  // -1, then 6, hence 7, a Sunday.
  return std::int32_t(((jours % 7) + 7) % 7) + 1;
}

double TJourVR::DateJourMemeSemaine(std::int32_t jour, double date) {
  // Only whole days are added, so the time of day in the fraction is kept.
  return date + double(jour - JourDeLaSemaine(date));
}

double TJourVR::DateJourDeSemaine(std::int32_t jour, std::int32_t semaines, double date) {
  return DateJourMemeSemaine(jour, date) + 7.0 * double(semaines - 1);
}

String TJourVR::NomJour(std::int32_t jour, bool formeLongue, bool capitaliser, bool majuscules) {
  if (jour < 1 || jour > 7) return String();
  // A request for full capitals wins over one for the first letter. Taking one byte as the first
  // letter relies on the single-byte code page.
  String nom = TraduireCle((formeLongue ? kClesJoursLongs : kClesJoursCourts)[jour - 1]);
  if (majuscules)
    nom = Majuscules(nom);
  else if (capitaliser && !nom.empty())
    nom = Majuscules(nom.substr(0, 1)) + nom.substr(1);
  return nom;
}

std::int32_t TJourVR::DecalerJour(std::int32_t jour, std::int32_t decalage, std::int32_t premier,
                                  std::int32_t& effectif) {
  if (decalage == 0) {
    effectif = 0;
    return jour;
  }
  // d leads back to the first day of the week and d + 6 to its last. With `premier` 1 and day 3, d
  // is -2: a shift of 5 is cut to 4 and gives 7, one of -5 is cut to -2 and gives 1.
  const std::int32_t d = premier - jour;
  effectif = decalage > 0 ? std::min(decalage, d + 6) : std::max(decalage, d);
  return jour + effectif;
}

// --- week sets by position

const TypeDomaineHebdomadaire& TTableauDomaine::Domaine(std::size_t position) const {
  // The caller keeps the position below Nombre(); the assert checks it only in builds without
  // NDEBUG.
  assert(position < domaines_.size());
  return domaines_[position];
}

void TTableauDomaine::AffecterDomaine(std::size_t position, const TypeDomaineHebdomadaire& domaine) {
  assert(position < domaines_.size());
  domaines_[position] = domaine;
}

void TTableauDomaine::Remplir(const TypeDomaineHebdomadaire& domaine) {
  std::fill(domaines_.begin(), domaines_.end(), domaine);
}

// --- hour labels

namespace {

// Drops control characters as well as spaces. The result is a view into the caller's text, which
// must outlive it.
std::string_view Rogner(std::string_view texte) {
  while (!texte.empty() && std::uint8_t(texte.front()) <= ' ') texte.remove_prefix(1);
  while (!texte.empty() && std::uint8_t(texte.back()) <= ' ') texte.remove_suffix(1);
  return texte;
}

std::int32_t Entier(std::string_view texte) {
  std::int32_t valeur = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
  // The whole text must be a number: "8x", an empty text or a value out of range gives 0.
  // from_chars skips no leading blank, hence the trimming by the callers.
  return erreur == std::errc() && fin == texte.data() + texte.size() ? valeur : 0;
}

bool Chiffre(char c) { return c >= '0' && c <= '9'; }

// Whole hours carried out of the minutes, rounding toward minus infinity.
void Reporter(std::int32_t& heures, std::int32_t& minutes) {
  // Division truncates toward zero, so a negative remainder needs one hour less: -5 minutes gives
  // a carry of -1 and leaves 55, while 125 gives 2 and leaves 5.
  std::int32_t report = minutes / 60;
  if (minutes % 60 < 0) --report;
  heures += report;
  minutes -= report * 60;
}

void Visibilite(TLibelleHeure& libelle, bool visible) {
  libelle.VisibleEcran = visible ? 1 : 0;
  libelle.VisibleImpression = visible ? 1 : 0;
}

}  // namespace

String SeparateurHeure() {
  String separateur = TraduireCle("SupConstH");
  // Never empty, so EstLibelleHeureValide can read its first character.
  return separateur.empty() ? String("h") : separateur;
}

String ComposerLibelleHeure(std::int32_t heures, std::int32_t minutes, char remplissage) {
  // A single hour is carried here, so callers with larger offsets go through Reporter first. Hour
  // 8 with 75 minutes becomes 9 and 15.
  if (minutes < 0) {
    minutes += 60;
    heures -= 1;
  } else if (minutes > 59) {
    minutes -= 60;
    heures += 1;
  }
  if (heures < 0) heures += 24;
  heures %= 24;
  String texteHeures = std::to_string(heures);
  if (texteHeures.size() < 2) texteHeures.insert(texteHeures.begin(), 2 - texteHeures.size(), remplissage);
  String texteMinutes = std::to_string(minutes);
  if (minutes >= 0 && minutes < 10) texteMinutes.insert(texteMinutes.begin(), '0');
  String libelle = texteHeures + SeparateurHeure() + texteMinutes;
  // The label field of TLibelleHeure holds six characters; a longer translated separator costs the
  // last digits.
  if (libelle.size() > 6) libelle.resize(6);
  return libelle;
}

void DecomposerLibelleHeure(std::string_view libelle, std::int32_t& heures, std::int32_t& minutes) {
  const String separateur = SeparateurHeure();
  const std::size_t position = libelle.find(separateur);
  if (position == std::string_view::npos) {
    // Without a separator the whole text is the hour, so "8" reads as 8 and 0.
    heures = Entier(Rogner(libelle));
    minutes = 0;
    return;
  }
  heures = Entier(Rogner(libelle.substr(0, position)));
  std::string_view texteMinutes = Rogner(libelle.substr(position + separateur.size()));
  minutes = texteMinutes.empty() ? 0 : Entier(texteMinutes);
}

bool EstLibelleHeureValide(std::string_view libelle) {
  // The length is tested before the fixed positions are read. A space is accepted as the first
  // character, as left by padding the hour with blanks; whatever follows the fifth character is
  // ignored.
  if (libelle.size() < 5) return false;
  const String separateur = SeparateurHeure();
  return libelle[2] == separateur[0] && (Chiffre(libelle[0]) || libelle[0] == ' ') && Chiffre(libelle[1]) &&
         Chiffre(libelle[3]) && Chiffre(libelle[4]);
}

void GenererLibellesHeures(TLibellesHeures& libelles, const TGrillePlaces& grille, std::int32_t premiere,
                           std::string_view libelle) {
  std::int32_t heures = 0, minutes = 0;
  DecomposerLibelleHeure(libelle, heures, minutes);
  const std::int32_t pas = 60 / grille.PlacesParHeure;
  const std::int32_t derniere = std::min(grille.PlacesParJour, kEntreesLibellesHeures - 1);
  // k counts from the first place written, so `libelle` is the hour of `premiere` and not of the
  // day's start. The bound is inclusive in order to write the closing boundary, and capped to the
  // table.
  for (std::int32_t place = std::max(premiere, 0), k = 0; place <= derniere; ++place, ++k) {
    for (std::int32_t ligne = 0; ligne < 2; ++ligne) {
      // The end of a place is the start of the next, one step later. With 4 places an hour from 8,
      // place 3 starts at 08h45 and ends at 09h00; only that end is visible, since 3 + 1 is a
      // multiple of 4.
      std::int32_t h = heures, m = minutes + pas * (k + ligne);
      Reporter(h, m);
      TLibelleHeure& entree = libelles[ligne][place];
      entree.Libelle.Affecter(ComposerLibelleHeure(h, m));
      Visibilite(entree, (place + ligne) % grille.PlacesParHeure == 0);
    }
  }
}

void LibellesHeuresParDefaut(TLibellesHeures& libelles, const TGrillePlaces& grille) {
  GenererLibellesHeures(libelles, grille, 0, "8" + SeparateurHeure());
}

void RecopierVisibilitesLibellesHeures(TLibellesHeures& libelles, const TGrillePlaces& grille) {
  // One entry less than the last index, because the loop reads the start at place + 1.
  const std::int32_t derniere = std::min(grille.DernierePlaceJour, kEntreesLibellesHeures - 2);
  Visibilite(libelles[0][0], true);
  if (derniere >= 0) Visibilite(libelles[1][derniere], true);
  // The end of a place and the start of the next are the same boundary, so they must show or hide
  // together.
  for (std::int32_t place = 0; place <= derniere; ++place) {
    libelles[1][place].VisibleEcran = libelles[0][place + 1].VisibleEcran;
    libelles[1][place].VisibleImpression = libelles[0][place + 1].VisibleImpression;
  }
}

void ReechantillonnerLibellesHeures(TLibellesHeures& libelles, const TLibellesHeures& anciens,
                                    std::int32_t anciennesPlaces, std::int32_t anciennesPlacesParHeure,
                                    const TGrillePlaces& grille) {
  // The last old end is read at anciennesPlaces - 1, so the count must fit the table and not be
  // zero; unusable counts leave `libelles` untouched. `anciens` must be a separate table, as it is
  // still read while `libelles` is being overwritten.
  anciennesPlaces = std::clamp(anciennesPlaces, 0, kEntreesLibellesHeures - 1);
  if (anciennesPlaces == 0 || anciennesPlacesParHeure <= 0 || grille.PlacesParHeure <= 0) return;
  const std::int32_t pas = 60 / grille.PlacesParHeure, ancienPas = 60 / anciennesPlacesParHeure;
  // The label of boundary `b` of the new day, from the old place it falls
  // in (b / PlacesParHeure hours after the day's start, in old places), or
  // past the old day from its closing label.
  auto Decale = [&](std::int32_t b) {
    // Going from 2 to 4 places an hour, boundary 3 falls in old place 3 * 2 / 4 = 1. If that one
    // starts at 08h30, the label gains 3 * 15 - 1 * 30 = 15 minutes and reads 08h45.
    const std::int32_t q = std::min(b * anciennesPlacesParHeure / grille.PlacesParHeure, anciennesPlaces);
    const TLibelleHeure& depart =
        q < anciennesPlaces ? anciens[0][std::size_t(q)] : anciens[1][std::size_t(anciennesPlaces - 1)];
    std::int32_t heures = 0, minutes = 0;
    DecomposerLibelleHeure(depart.Libelle.Vue(), heures, minutes);
    minutes += b * pas - q * ancienPas;
    Reporter(heures, minutes);
    return ComposerLibelleHeure(heures, minutes);
  };
  // The old boundary that `b` is, or -1.
  auto Ancienne = [&](std::int32_t b) {
    // In the same case boundary 2 gives 4, a multiple of 4, and is old boundary 1; boundary 3
    // gives 6 and is none.
    const std::int32_t n = b * anciennesPlacesParHeure;
    return n % grille.PlacesParHeure == 0 && n / grille.PlacesParHeure <= anciennesPlaces
               ? n / grille.PlacesParHeure
               : -1;
  };
  const std::int32_t derniere = std::min(grille.PlacesParJour, kEntreesLibellesHeures - 1);
  for (std::int32_t place = 0; place <= derniere; ++place) {
    TLibelleHeure& debut = libelles[0][std::size_t(place)];
    const std::int32_t k = Ancienne(place);
    if (k >= 0 && k < anciennesPlaces) {
      debut = anciens[0][std::size_t(k)];
    } else if (k == anciennesPlaces) {
      // No old place starts at the closing boundary, so only the text comes from the last old end;
      // visibility is worked out as for a new start.
      debut.Libelle = anciens[1][std::size_t(k - 1)].Libelle;
      Visibilite(debut, place % grille.PlacesParHeure == 0);
    } else {
      debut.Libelle.Affecter(Decale(place));
      Visibilite(debut, place % grille.PlacesParHeure == 0);
    }
  }
  // Needs the finished starts of the first loop, since a new end copies the visibility of the
  // start after it.
  for (std::int32_t place = 0; place <= derniere; ++place) {
    TLibelleHeure& fin = libelles[1][std::size_t(place)];
    const std::int32_t e = Ancienne(place + 1);
    // Old place e - 1 is the one that ended on this boundary.
    if (e >= 1) {
      fin = anciens[1][std::size_t(e - 1)];
    } else {
      fin.Libelle.Affecter(Decale(place + 1));
      const TLibelleHeure& suivante = libelles[0][std::size_t(std::min(place + 1, derniere))];
      fin.VisibleEcran = suivante.VisibleEcran;
      fin.VisibleImpression = suivante.VisibleImpression;
    }
  }
}

std::int32_t PlaceDeMidi(const TLibellesHeures& libelles, const TGrillePlaces& grille) {
  const std::int32_t places = std::min(grille.PlacesParJour, kEntreesLibellesHeures);
  for (std::int32_t place = 0; place < places; ++place) {
    const std::string_view libelle = libelles[0][place].Libelle.Vue();
    // Only the hour digits are compared, so a day whose places start on the half hour finds its
    // "12h30".
    if (libelle.size() >= 2 && libelle[0] == '1' && libelle[1] == '2') return place;
  }
  return grille.PlacesParJour / 2;
}

// --- half-board

void TDemiPension::Valider(std::int32_t mode, const TGrillePlaces& grille) {
  const auto parJour = std::uint32_t(grille.PlacesParJour);
  const auto parHeure = std::uint32_t(grille.PlacesParHeure);
  if (mode == 0) Activation = false;
  // Compared as signed 64-bit values, because parJour - 2 would wrap round for a day of fewer than
  // two places. The limit leaves room for an end after the start within the day.
  if (mode == 0 || Debut == 0 || std::int64_t(Debut) > std::int64_t(parJour) - 2) {
    // An hour either side of the middle of the day: 24 places at 2 an hour give a start of 10 and
    // an end of 14.
    Debut = parJour / 2;
    if (parHeure < parJour / 2) Debut -= parHeure;
  }
  // Checked after the start, against its repaired value. If an hour after the start would leave
  // the day, the period shrinks to one place.
  if (mode == 0 || Fin <= Debut || Fin >= parJour) {
    Fin = parJour / 2 + parHeure;
    if (Fin <= Debut) Fin = Debut + parHeure;
    if (Fin >= parJour) Fin = Debut + 1;
  }
  // The unsigned difference relies on the end having been put after the start above. A service
  // that does not fit becomes one hour, or else half the period, but at least one place.
  if (mode != 1 || DureeService == 0 || Fin - Debut < DureeService) {
    DureeService = parHeure;
    if (Fin - Debut < DureeService) DureeService = (Fin - Debut) >> 1;
    if (DureeService == 0) DureeService = 1;
  }
  if (mode != 1) GenresRessources = kGenresParDefaut;
}
