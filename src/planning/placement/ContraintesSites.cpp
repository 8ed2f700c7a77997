/*
 * Turns the travel between sites into banned start places for the course being evaluated. Preparer
 * stores the inputs and keeps the sites and travels that matter; then Appliquer takes one resource
 * at a time and compares its placed courses with the evaluated one. Pairs of sites give bans for
 * travel time, pauses and forbidden travels, and the courses are noted by place. Last,
 * AppliquerMaxChangements joins the noted courses into chains per day and bans the starts that
 * would exceed the limit of site changes. The inputs are held by pointer, so they must stay alive
 * until the last Appliquer.
 */
#include "planning/placement/ContraintesSites.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "planning/placement/Diagnostics.h"

namespace {

bool GenrePersonne(std::uint8_t g) { return g == 0 || g == 2 || g == 3 || g == 4; }
bool EtatPlace(std::uint8_t e) { return e == 1 || e == 2 || e == 5; }

// The weeks moved k weeks later (k < 0: earlier), those leaving the year dropped.
TMasqueSemaines Decaler(TMasqueSemaines m, std::int32_t k) {
  // Shifts of 53 weeks or more leave nothing in the year, and the early return also keeps the
  // shift count below the mask's width.
  if (k >= 53 || k <= -53) return 0;
  return (k >= 0 ? m << k : m >> -k) & kToutesSemaines;
}

// A forbidden travel's span: days or weeks.
void Portee(std::int32_t valeur, std::int32_t& jours, std::int32_t& semaines) {
  // Exactly one of the two results is set for a negative value: -3 gives 3 days, while the week
  // codes give 1, 2 or 4 weeks and leave the days at 0. The smallest integer must be caught before
  // the last branch, because negating it would overflow.
  jours = semaines = 0;
  if (valeur == -2147483647) semaines = 1;
  else if (valeur == -2147483646) semaines = 2;
  else if (valeur == -2147483645) semaines = 4;
  // Below the week codes only the smallest integer remains: the longest span.
  else if (valeur < -2147483647) semaines = 4;
  else jours = -valeur;
}

// The reach, in weeks, of a forbidden travel.
std::int32_t Marge(std::int32_t valeur) {
  std::int32_t jours = 0, semaines = 0;
  Portee(valeur, jours, semaines);
  if (semaines > 0) return semaines - 1;
  // The first day is the course's own, so the days beyond it are rounded up to weeks: 3 days reach
  // 1 week, 9 days reach 2, since 8 days on from the last day of a week end in the second week
  // after.
  return jours > 1 ? std::int32_t((std::int64_t(jours) - 1 + 6) / 7) : 0;
}

}  // namespace

TMasqueSemaines ElargirMasque(TMasqueSemaines semaines, std::int32_t avant, std::int32_t apres) {
  semaines &= kToutesSemaines;
  // An empty mask must leave here, and a whole one cannot grow.
  if (!semaines || semaines == kToutesSemaines || (avant == 0 && apres == 0)) return semaines;
  avant = std::clamp(avant, 0, 52);
  apres = std::clamp(apres, 0, 52);
  // Run by run from the lowest, each run taken out with every week already
  // added: a run that the widening of the one before swallows is not
  // widened itself (the rule of the week sets' widening).
  TMasqueSemaines r = 0, travail = semaines;
  // With avant 1 and apres 2, the run 10-11 becomes 9-13. A separate run at week 13 is then
  // already covered and removed from travail, so it does not stretch the result to 15.
  while (travail) {
    const std::int32_t f = std::countr_zero(travail);
    std::int32_t l = f;
    while (l < 52 && ((travail >> (l + 1)) & 1)) ++l;
    const bool dernier = l == 63 - std::countl_zero(travail);
    // A run too close to the start of the year is cut at week 1, as bit 0 is no week; the end is
    // cut at 52.
    const std::int32_t debut = avant < f ? f - avant : 1, fin = std::min(l + apres, 52);
    r |= ((TMasqueSemaines(1) << (fin + 1)) - 1) & ~((TMasqueSemaines(1) << debut) - 1);
    travail &= ~r;
    if (dernier) break;
  }
  return r;
}

// Travels are directed: the one from A to B is not used for B to A. Null means that no kept travel
// joins the pair in that direction, and the callers then ban nothing for it.
const TTrajetEvaluation* TContraintesSites::Trajet(std::int32_t premier, std::int32_t second) const {
  for (const TTrajetEvaluation* t : trajets_)
    if (t->Premier == premier && t->Second == second) return t;
  return nullptr;
}

void TContraintesSites::InterdireAu(std::int32_t debut, std::int32_t fin, TMasqueSemaines semaines,
                                    std::int32_t ressource, std::int32_t relation) {
  // Callers may pass ranges that spill over the grid or are empty; they are cut to it here, before
  // the conversion to unsigned would turn a negative place into a huge one.
  debut = std::max(debut, 0);
  fin = std::min(fin, n_ - 1);
  if (debut > fin || !semaines) return;
  vp_->InterdirePlages(std::uint32_t(debut), std::uint32_t(fin), semaines, kCauseSitesSimultanes, true, ressource,
                       relation);
}

// Bans are written in the name of ressource_, which Preparer resets to null, so this may only be
// called from within Appliquer.
void TContraintesSites::Interdire(std::int32_t debut, std::int32_t fin, TMasqueSemaines semaines, std::uint8_t cause) {
  debut = std::max(debut, 0);
  fin = std::min(fin, n_ - 1);
  if (debut > fin || !semaines) return;
  vp_->InterdirePlages(std::uint32_t(debut), std::uint32_t(fin), semaines, cause, true, ressource_->Ressource,
                       ressource_->Relation);
}

bool TContraintesSites::Preparer(const TEntreeEvaluation& e, const TOptionsEvaluation& o, TValPlaces& v) {
  in_ = &e;
  opt_ = &o;
  vp_ = &v;
  D_ = e.Duree;
  PPJ_ = std::max(e.Geometrie.PlacesParJour, 1);
  n_ = std::int32_t(v.NombrePlaces());
  W_ = o.Semaines & kToutesSemaines;
  ressource_ = nullptr;
  if (!e.Sites.Actifs) return false;
  if (std::none_of(e.Ressources.begin(), e.Ressources.end(),
                   [](const TRessourceEvaluee& r) { return GenrePersonne(r.Genre); }))
    return false;
  sitesCours_.clear();
  semainesSitesCours_ = 0;
  for (const TSiteCours& s : e.Sites.SitesCours) {
    // Only the weeks under evaluation are kept, for the site and for its users alike, so later
    // steps need not apply W_ to the course's sites again.
    const TMasqueSemaines m = s.Semaines & W_;
    if (!m) continue;
    TSiteCours cs{s.Site, m, {}};
    for (const TUtilisateurSite& u : s.Utilisateurs)
      if (const TMasqueSemaines um = u.Semaines & W_) cs.Utilisateurs.push_back({u.Salle, u.Relation, um});
    semainesSitesCours_ |= m;
    sitesCours_.push_back(std::move(cs));
  }
  // Must come after sitesCours_ is filled, and needs no current resource: it names the resource of
  // each ban itself.
  InterdireSitesIncompatibles();
  if (sitesCours_.empty()) return false;
  trajets_.clear();
  interdits_ = false;
  margeAvant_ = margeApres_ = 0;
  auto utilise = [&](std::int32_t site) {
    return std::any_of(sitesCours_.begin(), sitesCours_.end(), [&](const TSiteCours& s) { return s.Site == site; });
  };
  for (const TTrajetEvaluation& t : e.Sites.Trajets) {
    const bool depuis = utilise(t.Premier), vers = utilise(t.Second);
    // A travel that touches none of the course's sites can never be looked up, so it is left out
    // to keep the linear search in Trajet short.
    if (!depuis && !vers) continue;
    trajets_.push_back(&t);
    if (t.Valeur >= 0) continue;
    interdits_ = true;
    // Leaving one of the course's sites concerns courses that come later, hence the margin after;
    // arriving at one concerns earlier courses, hence the margin before. The margins widen the
    // weeks in which other courses are looked at.
    if (depuis) margeApres_ = std::max(margeApres_, Marge(t.Valeur));
    if (vers) margeAvant_ = std::max(margeAvant_, Marge(t.Valeur));
  }
  return true;
}

// A course on two sites in one week: every place of those weeks, in the
// name of each room that puts it there and of each teacher, class and part.
void TContraintesSites::InterdireSitesIncompatibles() {
  TMasqueSemaines conflit = 0;
  std::vector<bool> enConflit(sitesCours_.size(), false);
  for (std::size_t i = 0; i < sitesCours_.size(); ++i)
    for (std::size_t j = 0; j < sitesCours_.size(); ++j)
      if (i != j)
        if (const TMasqueSemaines m = sitesCours_[i].Semaines & sitesCours_[j].Semaines) {
          // With one site in weeks 1-10 and another in 8-20, weeks 8-10 are in conflict. Both
          // sites get marked, because the loops visit each pair in both orders.
          conflit |= m;
          enConflit[j] = true;
        }
  if (!conflit) return;
  for (std::size_t i = 0; i < sitesCours_.size(); ++i)
    if (enConflit[i])
      for (const TUtilisateurSite& u : sitesCours_[i].Utilisateurs)
        InterdireAu(0, n_ - 1, conflit & u.Semaines, u.Salle, u.Relation);
  // When the evaluation uses weeks, a person is also banned in conflict weeks outside the course's
  // potential, even if the relation does not cover them.
  const TMasqueSemaines horsPotentiel = opt_->UtiliserSemaines ? ~in_->Potentiel & kToutesSemaines : 0;
  for (const TRessourceEvaluee& r : in_->Ressources)
    if (GenrePersonne(r.Genre))
      InterdireAu(0, n_ - 1, W_ & conflit & (r.SemainesRelation | horsPotentiel), r.Ressource, r.Relation);
}

void TContraintesSites::Appliquer(const TRessourceEvaluee& r, TMasqueSemaines semaines) {
  if (!GenrePersonne(r.Genre)) return;
  ressource_ = &r;
  V_ = semaines & kToutesSemaines;
  Velargi_ = ElargirMasque(V_, margeAvant_, margeApres_);
  maxChangements_ = r.Genre == 0 ? in_->Sites.MaxChangementsProfs : in_->Sites.MaxChangementsEleves;
  // Only the places noted for the previous resource are emptied, not the whole grid. This has to
  // precede the new notes, otherwise courses of one resource would count in the chains of the
  // next.
  for (std::int32_t p : touchees_) {
    debuts_[std::size_t(p)].clear();
    fins_[std::size_t(p)].clear();
  }
  touchees_.clear();
  std::fill(std::begin(parJour_), std::end(parJour_), 0);
  // The buffers grow but never shrink, so the places in touchees_ stay valid indices even when the
  // next grid is smaller.
  if (debuts_.size() < std::size_t(n_)) {
    debuts_.resize(std::size_t(n_));
    fins_.resize(std::size_t(n_));
  }
  for (const TCoursLie& c : r.Cours)
    if (c.SemainesRelation & Velargi_) AppliquerCours(c);
  // Runs after the loop because a chain is complete only when all of the resource's courses have
  // been noted.
  AppliquerMaxChangements();
}

void TContraintesSites::AppliquerCours(const TCoursLie& c) {
  if (c.Parente == 0 || !EtatPlace(c.Etat) || c.Cours == in_->Cours || c.Duree == 0) return;
  if (c.Place < 0 || c.Place >= n_) return;
  TSites sitesC;
  for (const TSiteCours& s : c.Sites)
    if (const TMasqueSemaines m = s.Semaines & Velargi_) sitesC.push_back({s.Site, m});
  if (sitesC.empty()) return;
  // A child of the evaluated course counts only in state 1 or 5, and, when weeks are used, only if
  // the options' bit for that state is set.
  if (in_->Parente == 0 && c.FilsDuCoursEvalue) {
    if (c.Etat != 1 && c.Etat != 5) return;
    if (!(((opt_->EtatsFilsRetenus >> c.Etat) & 1) || !opt_->UtiliserSemaines)) return;
  }
  const TMasqueSemaines X = c.Domaine & c.SemainesRelation & kToutesSemaines;
  const TMasqueSemaines Xe = ElargirMasque(X, margeAvant_, margeApres_);
  if (!(Xe & Velargi_)) return;
  jourC_ = c.Place / PPJ_;
  // The starts at which the evaluated course would overlap C: with D_ = 2 and C at place 10 for 3
  // places, these are 9 to 12. InterdireJour leaves them out in the shared weeks.
  recouvreDebut_ = c.Place - D_ + 1;
  recouvreFin_ = c.Place + c.Duree - 1;
  for (const TSiteCours& s : sitesCours_) {
    const TSite S{s.Site, s.Semaines};
    for (const TSite& T : sitesC) {
      const TMasqueSemaines w1 = S.Semaines & V_;
      if (interdits_) InterdireTrajetInterdit(S, T, w1, X & T.Semaines, c);
      // Travel time matters only when both courses fall in the same week; forbidden travels get
      // the unshifted weeks of C, since they may reach into neighbouring weeks.
      if (const TMasqueSemaines w2 = T.Semaines & w1 & X) InterdireTrajetDuree(S, T, w2, c);
    }
  }
  const TMasqueSemaines z = Xe & Velargi_ & V_;
  if (!z) return;
  const TMasqueSemaines y = z & semainesSitesCours_;
  // The sites of C already lie within Velargi_, so the cut would change nothing when y equals it.
  if (y != Velargi_) {
    for (TSite& s : sitesC) s.Semaines &= y;
    std::erase_if(sitesC, [](const TSite& s) { return !s.Semaines; });
  }
  if (!sitesC.empty()) Enregistrer(sitesC, c.Place, c.Duree);
}

void TContraintesSites::InterdireTrajetDuree(const TSite& s, const TSite& t, TMasqueSemaines w2, const TCoursLie& c) {
  const std::int32_t a = c.Place, cc = c.Duree, d = a % PPJ_, e = a - d;
  const TSitesEvaluation& sites = in_->Sites;
  auto places = [&](const TTrajetEvaluation& tr) {
    // The travel value is in minutes and is rounded down to whole places: 45 minutes at 4 places
    // an hour make 3. The product is taken in 64 bits so that it cannot overflow.
    return std::int64_t(tr.Valeur) * sites.PlacesParHeure / 60;
  };
  if (d > 0)
    if (const TTrajetEvaluation* tr = Trajet(s.Site, t.Site); tr && tr->Valeur >= 0) {
      // The evaluated course comes first and must end by the last pause at or before C. With C at
      // place 6 of the day, a pause at 4 and D_ = 2, starts 3 and 4 are banned but 2 ends in time.
      // Without such a pause p is 0 and every start before C goes; with pauses off p is d and the
      // range is empty.
      std::int32_t p = d;
      if (sites.PausesActives) {
        p = 0;
        for (std::int32_t pause : sites.Pauses)
          if (pause <= d) p = std::max(p, pause);
      }
      Interdire(std::max(e + p - D_ + 1, e), a - D_, w2, kCauseSitePause);
      const std::int64_t f = places(*tr);
      // With f = 1, D_ = 2 and C at place 6, only start 4 is banned: 3 leaves one free place for
      // the travel. The cut at d keeps the ban within C's day.
      Interdire(a - std::int32_t(std::min<std::int64_t>(f + D_ - 1, d)), a - D_, w2, kCauseSiteTrajet);
    }
  if (cc + d < PPJ_)
    if (const TTrajetEvaluation* tr = Trajet(t.Site, s.Site); tr && tr->Valeur >= 0) {
      // The mirror case, C first: starts are banned from the end of C up to the next pause, or up
      // to the day's end when no pause is left.
      std::int32_t p = d + cc;
      if (sites.PausesActives) {
        p = PPJ_;
        for (std::int32_t pause : sites.Pauses)
          if (pause >= d + cc) p = std::min(p, pause);
      }
      const std::int32_t finJour = e + PPJ_ - D_;
      Interdire(a + cc, std::min(e + p - 1, finJour), w2, kCauseSitePause);
      const std::int64_t f = places(*tr);
      Interdire(a + cc, std::int32_t(std::min<std::int64_t>(a + cc + f - 1, finJour)), w2, kCauseSiteTrajet);
    }
}

// A whole day of start places; on C's own day the weeks it shares with C
// keep the start places that would overlap C.
void TContraintesSites::InterdireJour(std::int32_t jour, TMasqueSemaines semaines) {
  const std::int32_t debut = jour * PPJ_, fin = jour * PPJ_ + PPJ_ - D_;
  if (fin < debut || !semaines) return;
  if (jour != jourC_) {
    Interdire(debut, fin, semaines, kCauseSiteTrajetInterdit);
    return;
  }
  // With D_ = 2, a 20-place day and C on places 10 to 12, the shared weeks lose starts 0-8 and
  // 13-18 and keep 9-12.
  Interdire(debut, fin, semaines & ~donnees_, kCauseSiteTrajetInterdit);
  const TMasqueSemaines dedans = semaines & donnees_;
  Interdire(debut, std::min(fin, recouvreDebut_ - 1), dedans, kCauseSiteTrajetInterdit);
  Interdire(std::max(debut, recouvreFin_ + 1), fin, dedans, kCauseSiteTrajetInterdit);
}

void TContraintesSites::InterdireTrajetInterdit(const TSite& s, const TSite& t, TMasqueSemaines w1,
                                                TMasqueSemaines base, const TCoursLie& c) {
  const std::int32_t a = c.Place, cc = c.Duree, d = a % PPJ_, e = a - d;
  // Set before any call to InterdireJour, which reads it to tell the weeks shared with C from the
  // others.
  donnees_ = w1 & base;
  const std::int32_t jours = std::min(in_->Geometrie.NombreJours, 7);
  for (const bool avant : {false, true}) {
    // When the evaluated course is before C the travel goes from its site to C's; when after, the
    // other way round. Each direction has its own value.
    const TTrajetEvaluation* tr = avant ? Trajet(s.Site, t.Site) : Trajet(t.Site, s.Site);
    if (!tr || tr->Valeur >= 0) continue;
    if (avant)
      Interdire(e, a - D_, donnees_, kCauseSiteTrajetInterdit);
    else
      Interdire(a + cc, e + PPJ_ - D_, donnees_, kCauseSiteTrajetInterdit);
    std::int32_t nJours = 0, nSemaines = 0;
    Portee(tr->Valeur, nJours, nSemaines);
    if (nSemaines == 0 && nJours <= 1) continue;
    if (nSemaines == 0) {
      InterdireJoursVoisins(nJours - 1, avant, w1, base);
      continue;
    }
    // A span in weeks takes the remaining days on that side in C's own weeks, then whole weeks
    // beyond: a span of 4 with C in week 10 bans weeks 11 to 13 for the direction after.
    for (std::int32_t j = 0; j < jours; ++j)
      if (avant ? j < jourC_ : j > jourC_) InterdireJour(j, donnees_);
    TMasqueSemaines voisines = 0;
    for (std::int32_t k = 1; k < nSemaines; ++k) voisines |= Decaler(base, avant ? -k : k);
    voisines &= w1;
    if (voisines)
      for (std::int32_t j = 0; j < jours; ++j) InterdireJour(j, voisines);
  }
}

// The `nombre` days before (after) C's day: those of its week, then whole
// weeks for every seven days left, then the last (first) days of the week
// beyond them.
void TContraintesSites::InterdireJoursVoisins(std::int32_t nombre, bool avant, TMasqueSemaines w1,
                                              TMasqueSemaines base) {
  const std::int32_t jours = std::min(in_->Geometrie.NombreJours, 7);
  const auto& decalage = in_->Sites.DecalageJour;
  // The table gives each grid day its position in the week, 0 to 6, so days missing from the grid
  // still count towards the span.
  const std::int32_t o = decalage[std::size_t(std::clamp(jourC_, 0, 6))];
  for (std::int32_t j = 0; j < jours; ++j) {
    const std::int32_t dj = decalage[std::size_t(j)];
    if (j != jourC_ && (avant ? (dj >= o - nombre && dj < o) : (dj > o && dj <= o + nombre))) InterdireJour(j, donnees_);
  }
  // What is left once C's week is used up. With 10 days after a C at position 4, two are in its
  // week and 8 remain: one whole week, then position 0 of the week after.
  const std::int32_t reste = avant ? nombre - o : nombre - (6 - o);
  if (reste <= 0) return;
  const std::int32_t q = reste / 7, r = reste % 7;
  TMasqueSemaines entieres = 0;
  for (std::int32_t k = 1; k <= q; ++k) entieres |= Decaler(base, avant ? -k : k);
  entieres &= w1;
  if (entieres)
    for (std::int32_t j = 0; j < jours; ++j) InterdireJour(j, entieres);
  if (r == 0) return;
  const TMasqueSemaines bord = Decaler(base, avant ? -(q + 1) : q + 1) & w1;
  if (!bord) return;
  for (std::int32_t j = 0; j < jours; ++j) {
    const std::int32_t dj = decalage[std::size_t(j)];
    if (avant ? dj >= 7 - r : dj < r) InterdireJour(j, bord);
  }
}

void TContraintesSites::Fusionner(TSites& dans, const TSites& sites) {
  for (const TSite& s : sites) {
    auto it = std::find_if(dans.begin(), dans.end(), [&](const TSite& x) { return x.Site == s.Site; });
    if (it == dans.end())
      dans.push_back(s);
    else
      it->Semaines |= s.Semaines;
  }
}

void TContraintesSites::Enregistrer(const TSites& sites, std::int32_t a, std::int32_t c) {
  const std::int32_t pd = a % PPJ_, jour = a / PPJ_;
  auto noter = [&](std::vector<TSites>& liste, std::int32_t p) {
    // A place enters touchees_ once, so emptiness must be tested before the merge fills the list.
    if (debuts_[std::size_t(p)].empty() && fins_[std::size_t(p)].empty()) touchees_.push_back(p);
    Fusionner(liste[std::size_t(p)], sites);
  };
  // A course at the day's first place has nothing before it, and one that ends too late for the
  // evaluated course to follow needs no entry among the ends.
  if (pd != 0) noter(debuts_, a - 1);
  if (pd + c <= PPJ_ - D_ && a + c < n_) noter(fins_, a + c);
  if (jour < 7) ++parJour_[jour];
}

// One site change in each week where a site in force and a site of the
// courses added differ; those sites are then in force in their weeks.
void TContraintesSites::Prolonger(TChaine& chaine, const TSites& sites) {
  // The changes are counted against the old sites in force before these are replaced. A week gains
  // at most one change, however many pairs differ in it, and weeks without a new site keep the old
  // one.
  TMasqueSemaines tous = 0, changement = 0;
  for (const TSite& u : sites) tous |= u.Semaines;
  for (const TSite& f : chaine.EnVigueur)
    for (const TSite& u : sites)
      if (f.Site != u.Site) changement |= f.Semaines & u.Semaines;
  PourChaqueSemaine(changement, [&](int w) { ++chaine.Changements[std::size_t(w)]; });
  for (TSite& f : chaine.EnVigueur) f.Semaines &= ~tous;
  std::erase_if(chaine.EnVigueur, [](const TSite& f) { return !f.Semaines; });
  Fusionner(chaine.EnVigueur, sites);
}

void TContraintesSites::AppliquerMaxChangements() {
  const std::int32_t derniere = PPJ_ - D_;
  if (derniere < 0) return;
  std::vector<std::int32_t> indiceAvant(static_cast<std::size_t>(PPJ_)), indiceApres(static_cast<std::size_t>(PPJ_));
  for (std::int32_t jour = 0; jour < std::min(in_->Geometrie.NombreJours, 7); ++jour) {
    if (parJour_[jour] <= 0) continue;
    const std::int32_t base = jour * PPJ_;
    if (base + PPJ_ > n_) break;
    // The chains before each start place, from the first place onwards.
    avant_.assign(1, TChaine{});
    for (std::int32_t i = 0; i <= derniere; ++i) {
      if (const TSites& f = fins_[std::size_t(base + i)]; !f.empty()) {
        TChaine suivante = avant_.back();
        Prolonger(suivante, f);
        avant_.push_back(std::move(suivante));
      }
      indiceAvant[std::size_t(i)] = std::int32_t(avant_.size()) - 1;
    }
    // The chains after each place, from the last place backwards.
    apres_.assign(1, TChaine{});
    for (std::int32_t j = PPJ_ - 1; j >= 0; --j) {
      if (const TSites& b = debuts_[std::size_t(base + j)]; !b.empty()) {
        TChaine suivante = apres_.back();
        Prolonger(suivante, b);
        apres_.push_back(std::move(suivante));
      }
      indiceApres[std::size_t(j)] = std::int32_t(apres_.size()) - 1;
    }
    for (const TSiteCours& s : sitesCours_) {
      std::int32_t paireAvant = -1, paireApres = -1;
      TMasqueSemaines interdites = 0;
      for (std::int32_t i = 0; i <= derniere; ++i) {
        // The chain after is read at the last place the course would occupy, i + D_ - 1, whose
        // entry covers courses beginning later than that.
        const std::int32_t ia = indiceAvant[std::size_t(i)], ip = indiceApres[std::size_t(i + D_ - 1)];
        if (ia != paireAvant || ip != paireApres) {
          paireAvant = ia;
          paireApres = ip;
          const TChaine& A = avant_[std::size_t(ia)];
          const TChaine& P = apres_[std::size_t(ip)];
          TMasqueSemaines autreAvant = 0, autreApres = 0;
          for (const TSite& f : A.EnVigueur)
            if (f.Site != s.Site) autreAvant |= f.Semaines;
          for (const TSite& f : P.EnVigueur)
            if (f.Site != s.Site) autreApres |= f.Semaines;
          interdites = 0;
          PourChaqueSemaine(s.Semaines, [&](int w) {
            // Inserting the course adds one change for a different site just before it and one for
            // a different site just after. With one change before, none after and both neighbours
            // elsewhere, the total is 3, banned when the maximum is 2.
            const std::int64_t total = std::int64_t(A.Changements[std::size_t(w)]) + P.Changements[std::size_t(w)] +
                                       ((autreAvant >> w) & 1) + ((autreApres >> w) & 1);
            if (total > maxChangements_) interdites |= TMasqueSemaines(1) << w;
          });
        }
        Interdire(base + i, base + i, interdites, kCauseSiteChangements);
      }
    }
  }
}
