/*
 * Stores the holidays as separate periods of whole dates and keeps them so while days are added or
 * removed. Each change of a day searches the key on the last date, then inserts, rewrites or
 * erases one period; an addition ends with a merge of adjacent ones. The range operations check
 * their bounds in Plage and repeat the one-day operation. Dates pass through the table's record
 * buffer, which is at once search key, current record and data to write, so values needed after a
 * move are copied first. ExecuterAutreCommande leads decoded commands to the same methods.
 */
#include "planning/tables/JourFerie.h"

#include <cmath>
#include <cstring>

#include "kernel/values/Comparaisons.h"
#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/LecteurParametres.h"

namespace {

// Positions in the Champs list below, by which the file layouts name their fields; both orders
// must change together.
enum : std::uint8_t { ChampDebut, ChampFin };

TDescriptionTable Construire() {
  TDescriptionTable d;
  d.Nom = "JourFerie";
  d.Module = MC_JourFerie;
  d.Genre = kGenreTableJourFerie;
  d.Extension = ".JRF";
  // Its walks (and so the deletion of every record) go in record-number order.
  d.CleParcours = 0;
  d.TailleArticle = sizeof(TArticleJourFerie);
  d.NombreCles = 3;
  d.CleIdentifiant = 1;
  d.Champs = {
      {offsetof(TArticleJourFerie, Debut), TGenreChamp::Reel},
      {offsetof(TArticleJourFerie, Fin), TGenreChamp::Reel},
  };
  // Key 2 orders the periods by first date and key 3 by last date. Key 3 serves the day searches
  // and the merge, key 2 the trimming to the base's dates.
  d.Cles = {
      {1, false, {{offsetof(TArticleJourFerie, Identifiant), 4, &ComparerEntiers}}},
      {2, true, {{offsetof(TArticleJourFerie, Debut), 8, &ComparerTableauxReels}}},
      {3, false, {{offsetof(TArticleJourFerie, Fin), 8, &ComparerTableauxReels}}},
  };
  // Before 2.0.14 one date per record, a one-day period: read into both
  // dates; written back from the first one (the last place written wins).
  d.Dispositions = {
      {{0, 0, 0, 0}, 8, {{0, ChampFin}, {0, ChampDebut}}},
      {{2, 0, 14, 0}, 16, {{0, ChampDebut}, {8, ChampFin}}},
  };
  // The low sixteen bits of the CM_ codes: 0x0101 stands for CM_AJOUTER_JOURS_FERIES, 0x80090101.
  // Each code marked Propre has its case in ExecuterAutreCommande, and a new one needs both.
  d.Commandes = {
      {0x0000, TGenreCommande::ParDefaut},
      {0x0300, TGenreCommande::Supprimer},
      {0x0501, TGenreCommande::SupprimerTous},
      {0x0100, TGenreCommande::Propre},
      {0x0101, TGenreCommande::Propre},
      {0x0301, TGenreCommande::Propre},
      {0x0302, TGenreCommande::Propre},
      // The holidays outside the base's dates: a deletion of several.
      {0x0500, TGenreCommande::Propre, 0, false, DroitRequis(DF_ModifierCours)},
  };
  // The days no course takes place: the right to modify courses.
  const TDroitCommande cours = DroitRequis(DF_ModifierCours);
  DonnerDroits(d, cours, cours, cours);
  return d;
}

// The buffer is plain bytes; memcpy writes the double without any demand on alignment or type.
void EcrireDate(std::uint8_t* octets, double date) { std::memcpy(octets, &date, sizeof date); }

bool SurEchelle(double date) { return std::isfinite(date) && date >= kDateMinimale && date <= kDateMaximale; }

}  // namespace

const TDescriptionTable& DescriptionJourFerie() {
  static const TDescriptionTable description = Construire();
  return description;
}

bool TModuleJourFerie::InsererPeriode(double debut, double fin) {
  TypeTableXi table = Table();
  // The buffer may still hold the record last read; emptying it keeps that record's identifier out
  // of the new one.
  ViderArticle();
  EcrireDate(table + offsetof(TArticleJourFerie, Debut), debut);
  EcrireDate(table + offsetof(TArticleJourFerie, Fin), fin);
  return Inserer();
}

bool TModuleJourFerie::ReecrireCourant(double debut, double fin) {
  TypeTableXi table = Table();
  // Only the dates are replaced: the rest of the buffer must already be the current record, so a
  // caller moves to it first.
  EcrireDate(table + offsetof(TArticleJourFerie, Debut), debut);
  EcrireDate(table + offsetof(TArticleJourFerie, Fin), fin);
  return Reecrire();
}

// As the periods are apart and ordered, the first one ending on or after x is the only one that
// can contain x or begin the day after. With 10 to 12 and 14 to 20, adding 13 finds the second,
// makes it 13 to 20, and the merge then gives 10 to 20.
bool TModuleJourFerie::AjouterJourFerie(double x) {
  TypeTableXi table = Table();
  if (!table || !SurEchelle(x)) return false;
  TCommandeEnCours enCours(CM_AJOUTER_UN_JOUR_FERIE);
  TPositionSauvee garde(table);
  bool resultat = false;
  // The first period that ends on or after x.
  EcrireDate(table + offsetof(TArticleJourFerie, Fin), x);
  XiRechercher(table, 3);
  if (XiNumeroCourant(table) != 0) {
    const TArticleJourFerie p = ArticleCourant();
    if (x + 1 >= p.Debut) {
      // x in P, or the day just before it.
      if (x + 1 == p.Debut) resultat = ReecrireCourant(x, p.Fin);
    } else {
      resultat = InsererPeriode(x, x);
    }
  } else if (!XiAccederAuDernier(table, 3) || x - 1 > ArticleCourant().Fin) {
    resultat = InsererPeriode(x, x);
  } else if (x - 1 == ArticleCourant().Fin) {
    resultat = ReecrireCourant(ArticleCourant().Debut, x);
  }
  // The branches above look at one neighbour only. With 1 to 5 and 20 to 25, adding 6 inserts 6 to
  // 6, and this call joins it to 1 to 5.
  if (resultat) FusionnerJoursFeries();
  return resultat;
}

void TModuleJourFerie::FusionnerJoursFeries() {
  TypeTableXi table = Table();
  if (!table || XiNombreArticles(table) < 2) return;
  bool recommencer = true;
  // A join disturbs the walk's position, so the pass begins again. It ends because each join
  // leaves one record fewer.
  while (recommencer) {
    recommencer = false;
    for (bool present = XiAccederAuPremier(table, 3); present;) {
      const std::uint32_t courant = XiNumeroCourant(table);
      // A copy is needed: the move to the next record overwrites the buffer.
      const TArticleJourFerie p = ArticleCourant();
      if (!XiAccederAuSuivant(table, 3)) break;
      const std::uint32_t suivant = XiNumeroCourant(table);
      const TArticleJourFerie q = ArticleCourant();
      // The next record is already current, so going on makes q the p of the following turn.
      if (p.Fin + 1 != q.Debut) continue;
      // A join the file could not take ends the merge rather than loop.
      if (!XiAccederArticle(table, courant) || !ReecrireCourant(p.Debut, q.Fin)) return;
      if (!XiAccederArticle(table, suivant) || !Effacer()) return;
      recommencer = true;
      break;
    }
  }
}

bool TModuleJourFerie::SupprimerUnJourFerie(double x) {
  TypeTableXi table = Table();
  if (!table || !SurEchelle(x)) return false;
  TCommandeEnCours enCours(CM_SUPPRIMER_UN_JOUR_FERIE);
  TPositionSauvee garde(table);
  EcrireDate(table + offsetof(TArticleJourFerie, Fin), x);
  XiRechercher(table, 3);
  if (XiNumeroCourant(table) == 0) return false;
  const TArticleJourFerie p = ArticleCourant();
  // The period found ends on or after x but begins later: x lies in a gap and is no holiday.
  if (x < p.Debut) return false;
  // An inner day splits the period: 10 to 14 without 12 becomes 10 to 11, then a new 13 to 14. The
  // insertion is tried only once the shortening has succeeded.
  if (x > p.Debut && x < p.Fin) return ReecrireCourant(p.Debut, x - 1) && InsererPeriode(x + 1, p.Fin);
  if (x == p.Fin && x > p.Debut) return ReecrireCourant(p.Debut, x - 1);
  if (x == p.Debut && x < p.Fin) return ReecrireCourant(x + 1, p.Fin);
  if (x == p.Debut && x == p.Fin) return Effacer();
  return false;
}

TModuleJourFerie::TPlage TModuleJourFerie::Plage(double premiere, double derniere, std::int64_t& debut,
                                                 std::int64_t& fin) const {
  if (!std::isfinite(premiere) || !std::isfinite(derniere)) return TPlage::Refusee;
  const double a = std::trunc(premiere), b = std::trunc(derniere);
  // Tested before the bounds, so an inverted range counts as empty even when its dates are off the
  // scale.
  if (b < a) return TPlage::Vide;
  if (a < kDateMinimale || b > kDateMaximale) return TPlage::Refusee;
  // The first date loses its time of day, so that the base's first day itself is accepted.
  if (DatesBase && (a < std::trunc(DatesBase->PremiereDate()) || b > DatesBase->DerniereDate()))
    return TPlage::Refusee;
  debut = std::int64_t(a);
  fin = std::int64_t(b);
  // Both ends count: 1 to 366 makes 366 days and passes, 1 to 367 is refused. The outputs are set
  // in either case, so callers go by the result.
  return fin - debut + 1 > kJoursMaximumPlage ? TPlage::Refusee : TPlage::Valide;
}

bool TModuleJourFerie::AjouterJoursFeries(double premiere, double derniere) {
  std::int64_t debut = 0, fin = 0;
  const TPlage plage = Plage(premiere, derniere, debut, fin);
  // An empty range succeeds without a change; a refused one, or a missing table, fails.
  if (plage != TPlage::Valide || !Table()) return plage == TPlage::Vide;
  TCommandeEnCours enCours(CM_AJOUTER_JOURS_FERIES);
  // The results of single days are dropped, since a day that is already a holiday returns false.
  // True therefore means that the range was accepted.
  for (std::int64_t d = debut; d <= fin; ++d) AjouterJourFerie(double(d));
  return true;
}

bool TModuleJourFerie::SupprimerJoursFeries(double premiere, double derniere) {
  std::int64_t debut = 0, fin = 0;
  const TPlage plage = Plage(premiere, derniere, debut, fin);
  if (plage != TPlage::Valide || !Table()) return plage == TPlage::Vide;
  TCommandeEnCours enCours(CM_SUPPRIMER_JOURS_FERIES);
  // Days that are not holidays are passed over in the same way.
  for (std::int64_t d = debut; d <= fin; ++d) SupprimerUnJourFerie(double(d));
  return true;
}

// Does not go through Plage: the dates to keep may span more than 366 days and are not compared
// with the base's.
bool TModuleJourFerie::SupprimerJoursFeriesHorsDates(double premiere, double derniere) {
  TypeTableXi table = Table();
  if (!table) return true;
  if (!std::isfinite(premiere) || !std::isfinite(derniere)) return false;
  if (derniere < premiere) return true;
  TCommandeEnCours enCours(CM_SUPPRIMER_JOURS_FERIES_HORS_DATES);
  TPositionSauvee garde(table);
  for (bool present = XiAccederAuPremier(table, 2); present;) {
    const TArticleJourFerie p = ArticleCourant();
    bool change = false;
    // Keeping 100 to 200: 80 to 90 is erased and 95 to 105 becomes 100 to 105. A period of 95 to
    // 210 takes two turns, first 100 to 210, then 100 to 200.
    if (p.Fin < premiere || p.Debut > derniere)
      change = Effacer();
    else if (p.Debut < premiere)
      change = ReecrireCourant(premiere, p.Fin);
    else if (p.Fin > derniere)
      change = ReecrireCourant(p.Debut, derniere);
    // After a change the walk starts again; a change the engine or the
    // file refused moves on, so that the walk always ends.
    present = change ? XiAccederAuPremier(table, 2) : XiAccederAuSuivant(table, 2);
  }
  return true;
}

bool TModuleJourFerie::ExecuterAutreCommande(std::uint32_t code, std::uint32_t, TLecteurParametres& lecteur) {
  double premiere = 0, derniere = 0;
  // Parameters are read in the order they were written, and a failed reading stops the && before
  // anything is changed.
  switch (code) {
    case CM_AJOUTER_UN_JOUR_FERIE:
      return lecteur.Reel(premiere) && AjouterJourFerie(premiere);
    case CM_SUPPRIMER_UN_JOUR_FERIE:
      return lecteur.Reel(premiere) && SupprimerUnJourFerie(premiere);
    case CM_AJOUTER_JOURS_FERIES:
      return lecteur.Reel(premiere) && lecteur.Reel(derniere) && AjouterJoursFeries(premiere, derniere);
    case CM_SUPPRIMER_JOURS_FERIES:
      return lecteur.Reel(premiere) && lecteur.Reel(derniere) && SupprimerJoursFeries(premiere, derniere);
    case CM_SUPPRIMER_JOURS_FERIES_HORS_DATES:
      return lecteur.Reel(premiere) && lecteur.Reel(derniere) && SupprimerJoursFeriesHorsDates(premiere, derniere);
    default:
      return false;
  }
}

// Read from the context at each call, so a change of the parameters counts at once.
double TModuleJourFerie::TDatesContexte::PremiereDate() const { return contexte_.Parametres.PremiereDate; }
double TModuleJourFerie::TDatesContexte::DerniereDate() const { return contexte_.Parametres.DerniereDate(); }

TModuleJourFerie& InstallerModuleJourFerie(TContextePlanning& contexte) {
  auto module = std::make_unique<TModuleJourFerie>(contexte);
  // Taken before the move, which leaves the local pointer empty; the context then owns the module
  // the reference names.
  TModuleJourFerie& jours = *module;
  contexte.Modules[kGenreTableJourFerie] = std::move(module);
  jours.EnregistrerExecuteur();
  // Found again at each change: the module may be freed before the context.
  contexte.SupprimerJoursFeriesHorsDates = [&contexte](double premiere, double derniere) {
    if (auto* m = ModulePlanning<TModuleJourFerie>(contexte, kGenreTableJourFerie))
      m->SupprimerJoursFeriesHorsDates(premiere, derniere);
  };
  return jours;
}

TModuleJourFerie* ModuleJourFerie() {
  return ModulePlanning<TModuleJourFerie>(kGenreTableJourFerie);
}
