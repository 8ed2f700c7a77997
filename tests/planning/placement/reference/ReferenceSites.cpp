/*
 * Forbids start places where a person's courses on different sites would clash, through trips that
 * are too long, pauses that are missing, trips that are barred or too many site changes in a day.
 * Preparer gathers the used sites and their trips, and bans weeks in which those sites conflict.
 * When it answers true, Appliquer is called per resource with its weeks: it tests the linked
 * courses one by one, records their sites, and then counts the changes over the recorded set. Bans
 * go to the ValPlaces given to Preparer, under causes 19 to 23.
 */
#include "ReferenceSites.h"

#include <algorithm>
#include <set>

namespace reference {
namespace {

// The site rules apply to these kinds of resource; Appliquer ignores the others.
bool Personne(int g) { return g == 0 || g == 2 || g == 3 || g == 4; }
bool EtatPlace(int e) { return e == 1 || e == 2 || e == 5; }
TypeDomaineHebdomadaire Dom(const Semaines& s) { return DomaineDe(MasqueDe(s)); }
// The leading :: reaches the global MasqueDe, which takes a week domain; the one in this namespace
// takes Semaines.
Semaines Sem(const TypeDomaineHebdomadaire& d) { return SemainesDe(::MasqueDe(d)); }
Semaines Et(const Semaines& a, const Semaines& b) {
  Semaines r{};
  for (int w = 1; w <= 52; ++w) r[std::size_t(w)] = a[std::size_t(w)] && b[std::size_t(w)];
  return r;
}
bool Vide(const Semaines& s) { return Compter(s) == 0; }

}  // namespace

// Clips the range to the grid and does nothing when it is inverted, so callers pass computed
// bounds such as a - D without testing them first.
void SitesReference::Interdire(int debut, int fin, const Semaines& s, int cause) {
  if (Vide(s)) return;
  for (int p = std::max(debut, 0); p <= std::min(fin, n - 1); ++p) vp_->InterdireSemaines(p, s, cause, true);
}

// Keeps pointers to its arguments, which must outlive the Appliquer calls. Appliquer must follow
// only a true answer, since trajets_ is built on that path alone.
bool SitesReference::Preparer(const TEntreeEvaluation& e, const TOptionsEvaluation& o, ValPlaces& vp) {
  in_ = &e;
  opt_ = &o;
  vp_ = &vp;
  D = e.Duree;
  PPJ = e.Geometrie.PlacesParJour;
  n = e.Geometrie.PlacesGrille;
  W = SemainesDe(o.Semaines);
  if (!e.Sites.Actifs) return false;
  bool personne = false;
  for (const TRessourceEvaluee& r : e.Ressources) personne = personne || Personne(r.Genre);
  if (!personne) return false;
  // The used sites with their rooms, over the evaluation's weeks.
  utilises_ = std::make_unique<TUsedSitesAvecUtilisateurs>(nullptr, true, TNumeroArticle(), Dom(W));
  for (const TSiteCours& s : e.Sites.SitesCours) {
    if (s.Utilisateurs.empty())
      utilises_->AjouterSite(TNumeroArticle(std::uint32_t(s.Site)), DomaineDe(s.Semaines));
    for (const TUtilisateurSite& u : s.Utilisateurs)
      utilises_->AjouterSite(TNumeroArticle(std::uint32_t(s.Site)), DomaineDe(u.Semaines),
                             TNumeroArticle(std::uint32_t(u.Salle)), TNumeroArticle(std::uint32_t(u.Relation)));
  }
  // Incompatible sites forbid the whole grid in the conflicting weeks, first for the users of
  // those sites, then for the person resources.
  if (!utilises_->SitesCompatibles()) {
    std::unique_ptr<TUsedSites> conflits;
    utilises_->ExtraireSitesEnConflit(Dom(W), conflits);
    const Semaines semainesConflit = Sem(conflits->Semaines());
    conflits->Parcourir([&](TNumeroArticle, TUsedSite& entree) {
      int position = -1;
      const TUsedSite* u = nullptr;
      while (entree.UtilisateurSuivant(position, u)) Interdire(0, n - 1, Et(semainesConflit, Sem(u->Semaines)), 23);
      return false;
    });
    for (const TRessourceEvaluee& r : e.Ressources) {
      if (!Personne(r.Genre)) continue;
      // The weeks of the relation, widened under UtiliserSemaines by those outside Potentiel:
      // relation week 3 with week 5 absent from Potentiel gives 3 and 5.
      Semaines rs = SemainesDe(r.SemainesRelation);
      if (o.UtiliserSemaines)
        for (int w = 1; w <= 52; ++w) rs[std::size_t(w)] = rs[std::size_t(w)] || !((e.Potentiel >> w) & 1);
      Interdire(0, n - 1, Et(Et(W, semainesConflit), rs), 23);
    }
  }
  if (utilises_->Nombre() == 0) return false;
  // The travel records of the used sites, filed by direction.
  trajets_ = std::make_unique<TUsedTrajetsSites>();
  // Direction 1 means leaving a used site, 0 arriving at one. A trip between two used sites is
  // filed under both.
  for (const TTrajetEvaluation& t : e.Sites.Trajets) {
    const TNumeroArticle a(std::uint32_t(t.Premier)), b(std::uint32_t(t.Second));
    if (utilises_->Entree(a)) trajets_->NouveauTrajet(1, a, b, t.Valeur);
    if (utilises_->Entree(b)) trajets_->NouveauTrajet(0, a, b, t.Valeur);
  }
  return true;
}

// Handles one resource over its weeks V. Courses are tested against the widened set Ve rather than
// V, because a barred trip can reach from one week into another.
void SitesReference::Appliquer(const TRessourceEvaluee& r, const Semaines& v) {
  if (!Personne(r.Genre)) return;
  ressource_ = &r;
  V = v;
  TypeDomaineHebdomadaire elargi;
  trajets_->ElargirDomaine(Dom(V), elargi);
  Ve = Sem(elargi);
  max_ = r.Genre == 0 ? in_->Sites.MaxChangementsProfs : in_->Sites.MaxChangementsEleves;
  // Emptied per resource, since the daily limit concerns one person's courses. MaxChangements must
  // wait until the loop has recorded them all.
  enregistres_.clear();
  for (const TCoursLie& c : r.Cours)
    if (!Vide(Et(SemainesDe(c.SemainesRelation), Ve))) AppliquerCours(c);
  MaxChangements();
}

void SitesReference::AppliquerCours(const TCoursLie& c) {
  // The evaluated course does not constrain itself, and a course without duration or a suitable
  // state constrains nothing.
  if (c.Parente == 0 || !EtatPlace(c.Etat) || c.Cours == in_->Cours || c.Duree == 0) return;
  if (c.Place < 0 || c.Place >= n) return;
  std::vector<std::pair<std::int32_t, Semaines>> sitesC;
  for (const TSiteCours& s : c.Sites) {
    const Semaines m = Et(SemainesDe(s.Semaines), Ve);
    if (!Vide(m)) sitesC.emplace_back(s.Site, m);
  }
  if (sitesC.empty()) return;
  // Children of the evaluated course count only in state 1 or 5 and, under UtiliserSemaines, only
  // if their state's bit is set: a mask of 2 keeps state 1 alone.
  if (in_->Parente == 0 && c.FilsDuCoursEvalue) {
    if (c.Etat != 1 && c.Etat != 5) return;
    if (!(((opt_->EtatsFilsRetenus >> c.Etat) & 1) || !opt_->UtiliserSemaines)) return;
  }
  // X holds the weeks in which the linked course concerns this resource; Xe is the same set
  // widened for trips.
  const Semaines X = Et(SemainesDe(c.Domaine), SemainesDe(c.SemainesRelation));
  TypeDomaineHebdomadaire xe;
  trajets_->ElargirDomaine(Dom(X), xe);
  const Semaines Xe = Sem(xe);
  if (Vide(Et(Xe, Ve))) return;
  for (TUsedSite* s : utilises_->Liste())
    for (const auto& t : sitesC) {
      // The barred-trip test gets both courses' weeks separately, as they may differ. The duration
      // test works within one day and so needs the weeks they share, w2.
      const Semaines w1 = Et(Sem(s->Semaines), V);
      if (trajets_->NombreTrajets(1) > 0) TrajetInterdit(*s, t.first, w1, Et(X, t.second), c);
      const Semaines w2 = Et(Et(t.second, w1), X);
      if (!Vide(w2)) TrajetDuree(*s, t, w2, c);
    }
  const Semaines z = Et(Et(Xe, Ve), V);
  if (Vide(z)) return;
  const Semaines y = Et(z, Sem(utilises_->UnionSemaines()));
  // The sites' weeks were already cut to Ve, so when y equals Ve another cut would change nothing.
  if (y != Ve) {
    for (auto& s : sitesC) s.second = Et(s.second, y);
    std::erase_if(sitesC, [](const auto& s) { return Vide(s.second); });
  }
  if (!sitesC.empty()) enregistres_.push_back({sitesC, c.Place, c.Duree});
}

void SitesReference::TrajetDuree(const TUsedSite& s, const std::pair<std::int32_t, Semaines>& t, const Semaines& w2,
                                 const TCoursLie& c) {
  const TNumeroArticle T(std::uint32_t(t.first));
  // a is the linked course's grid place, cc its duration, d its place within the day and e the
  // first place of that day.
  const int a = c.Place, cc = c.Duree, d = a % PPJ, e = a - d;
  const TSitesEvaluation& sites = in_->Sites;
  // Current course before C: it ends, then travels from S to T.
  if (d > 0)
    if (const TUsedTrajetSite* tr = trajets_->TrouverTrajet(0, 1, s.Site, T)) {
      // Without pauses P = d makes the range for cause 19 empty. With them P is the last listed
      // pause not after d, so the list must be in ascending order.
      int P = d;
      if (sites.PausesActives) {
        P = 0;
        for (int pause : sites.Pauses)
          if (pause <= d) P = pause;
      }
      // Forbids starts whose course would end after the pause. With e = 0, D = 1, d = 4 and a
      // pause at 2, starts 2 and 3 go, while start 1 ends at the pause and stays.
      Interdire(std::max(e + P - D + 1, e), a - D, w2, 19);
      // The trip must fit between the two courses. With a = 6, D = 2 and f = 1, start 4 is
      // forbidden and start 3, ending at 5, leaves the place needed. Taking the minimum with d
      // keeps the range inside the day.
      const long long f = tr->DureeEnPlaces(sites.PlacesParHeure);
      Interdire(int(a - std::min<long long>(f + D - 1, d)), a - D, w2, 20);
    }
  // Current course after C: from T to S.
  if (cc + d < PPJ)
    if (const TUsedTrajetSite* tr = trajets_->TrouverTrajet(0, 0, s.Site, T)) {
      // On this side P is the first pause at or after the end of the linked course, or the end of
      // the day if there is none.
      int P = d + cc;
      if (sites.PausesActives) {
        P = PPJ;
        for (int pause : sites.Pauses)
          if (pause >= d + cc && pause < P) P = pause;
      }
      Interdire(a + cc, std::min(e + P - 1, e + PPJ - D), w2, 19);
      const long long f = tr->DureeEnPlaces(sites.PlacesParHeure);
      Interdire(a + cc, int(std::min<long long>(a + cc + f - 1, e + PPJ - D)), w2, 20);
    }
}

// Week by week: the current course in week u on day j is too close to C in
// week w on day k when the days between them (counted on the calendar, the
// weeks of seven days) are fewer than the span, or, for spans in weeks,
// when it is earlier (later) in C's week or in one of the span's weeks.
void SitesReference::TrajetInterdit(const TUsedSite& s, std::int32_t t, const Semaines& w1, const Semaines& base,
                                    const TCoursLie& c) {
  const int a = c.Place, cc = c.Duree, d = a % PPJ, e = a - d, k = a / PPJ;
  // Weeks in which both courses take place; the same-day bans and the overlap exception below rest
  // on them.
  const Semaines donnees = Et(w1, base);
  const int jours = std::min(in_->Geometrie.NombreJours, 7);
  for (const bool avant : {false, true}) {
    const TUsedTrajetSite* tr = trajets_->TrouverTrajet(1, avant ? 1 : 0, s.Site, TNumeroArticle(std::uint32_t(t)));
    if (!tr) continue;
    // The trip's existence is enough to bar the rest of the day on this side, whatever span
    // Interdiction gives.
    if (avant)
      Interdire(e, a - D, donnees, 22);
    else
      Interdire(a + cc, e + PPJ - D, donnees, 22);
    std::int32_t nJours = 0, nSemaines = 0;
    if (!tr->Interdiction(nJours, nSemaines)) continue;
    // A span of one day is the day itself, already handled above.
    if (nSemaines == 0 && nJours <= 1) continue;
    const auto& dec = in_->Sites.DecalageJour;
    // Weeks of the current course per start place.
    std::vector<Semaines> interdites(static_cast<std::size_t>(n));
    // Bounds the weeks visited on either side; the tests on ecart decide. A span of 3 days gives 2
    // weeks.
    const int portee = nSemaines > 0 ? nSemaines : (nJours - 1) / 7 + 2;
    for (int w = 1; w <= 52; ++w) {
      if (!base[std::size_t(w)]) continue;
      for (int u = std::max(1, w - portee); u <= std::min(52, w + portee); ++u) {
        if (!w1[std::size_t(u)]) continue;
        for (int j = 0; j < jours; ++j) {
          bool interdit;
          if (nSemaines == 0) {
            // Days are numbered through the year: C in week 3 at offset 0 is day 14, week 2 at
            // offset 4 is day 11. The gap of 3 is barred by a span of 4 days but not by one of 3.
            const long long jc = (w - 1) * 7LL + dec[std::size_t(k)], ju = (u - 1) * 7LL + dec[std::size_t(j)];
            const long long ecart = avant ? jc - ju : ju - jc;
            interdit = ecart >= 1 && ecart <= nJours - 1LL;
          } else {
            // With a span of 2 weeks and C in week 5, the earlier side bars all of week 4 and the
            // days of week 5 before C's.
            const int ecart = avant ? w - u : u - w;
            interdit = (u == w && (avant ? j < k : j > k)) || (ecart >= 1 && ecart <= nSemaines - 1);
          }
          if (!interdit) continue;
          // A whole day of start places, less those that overlap C on its
          // own day in the weeks it shares with the current course.
          for (int p = j * PPJ; p <= j * PPJ + PPJ - D && p < n; ++p) {
            if (j == k && donnees[std::size_t(u)] && p >= a - D + 1 && p <= a + cc - 1) continue;
            interdites[std::size_t(p)][std::size_t(u)] = true;
          }
        }
      }
    }
    // The weeks from every occurrence of C are merged first, so a place gets one ban per
    // direction.
    for (int p = 0; p < n; ++p) Interdire(p, p, interdites[std::size_t(p)], 22);
  }
}

// The site changes of a day, week by week: the recorded courses that end
// before the start place in the order they end, the current course on its
// site, those that begin after it in the order they begin.
void SitesReference::MaxChangements() {
  // The last start of a day at which the course still fits; when it is longer than a day there is
  // none.
  const int derniere = PPJ - D;
  if (derniere < 0 || enregistres_.empty()) return;
  const int jours = std::min(in_->Geometrie.NombreJours, 7);
  using Ens = std::set<std::int32_t>;
  // One site change where a site in force and a site coming differ.
  auto prolonger = [](Ens& enVigueur, int& n, const Ens& u) {
    // An empty set leaves the sites in force untouched. Going from {1} to {2} adds one change,
    // from {1} to {1} none, and the first set of a day none either.
    if (u.empty()) return;
    bool change = false;
    for (std::int32_t a : enVigueur)
      for (std::int32_t b : u) change = change || a != b;
    n += change ? 1 : 0;
    enVigueur = u;
  };
  for (int jour = 0; jour < jours; ++jour) {
    bool cours = false;
    for (const Enregistre& r : enregistres_) cours = cours || r.Place / PPJ == jour;
    if (!cours) continue;
    const int base = jour * PPJ;
    std::vector<Semaines> interdites(static_cast<std::size_t>(PPJ));
    for (int w = 1; w <= 52; ++w) {
      // Per place of the day: the sites of the courses beginning at the
      // next place and of those that ended at the previous one.
      std::vector<Ens> debut(static_cast<std::size_t>(PPJ)), fin(static_cast<std::size_t>(PPJ));
      for (const Enregistre& r : enregistres_) {
        if (r.Place / PPJ != jour) continue;
        const int pd = r.Place % PPJ;
        for (const auto& [site, semaines] : r.Sites) {
          if (!semaines[std::size_t(w)]) continue;
          // Stored by the place before the start and by the place after the end. With 8 places and
          // D = 2, a course at 3 lasting 2 goes to debut[2] and fin[5]. A start at 0 has nothing
          // before it, and an end beyond PPJ - D leaves no room for the current course.
          if (pd != 0) debut[std::size_t(pd - 1)].insert(site);
          if (pd + r.Duree <= PPJ - D) fin[std::size_t(pd + r.Duree)].insert(site);
        }
      }
      std::vector<Ens> avant(static_cast<std::size_t>(PPJ)), apres(static_cast<std::size_t>(PPJ));
      std::vector<int> nAvant(static_cast<std::size_t>(PPJ)), nApres(static_cast<std::size_t>(PPJ));
      Ens en;
      int compte = 0;
      for (int p = 0; p <= derniere; ++p) {
        prolonger(en, compte, fin[std::size_t(p)]);
        avant[std::size_t(p)] = en;
        nAvant[std::size_t(p)] = compte;
      }
      en.clear();
      compte = 0;
      // Run from the end of the day, so apres[p] holds the sites of the next courses beginning
      // after p, and nApres[p] the changes among those courses.
      for (int p = PPJ - 1; p >= 0; --p) {
        prolonger(en, compte, debut[std::size_t(p)]);
        apres[std::size_t(p)] = en;
        nApres[std::size_t(p)] = compte;
      }
      for (int i = 0; i <= derniere; ++i)
        for (TUsedSite* s : utilises_->Liste()) {
          if (!Sem(s->Semaines)[std::size_t(w)]) continue;
          const std::int32_t site = std::int32_t(s->Site.Valeur);
          // The current course's last place; a course beginning right after it is filed in
          // debut[j], so nApres[j] includes it.
          const std::size_t j = std::size_t(i + D - 1);
          // Changes before and after, plus one for arriving from another site and one for leaving
          // to another. Site 1 before, 3 here and 2 after make 2, which is forbidden when the
          // limit is 1 and accepted when it is 2.
          int total = nAvant[std::size_t(i)] + nApres[j];
          bool autre = false;
          for (std::int32_t x : avant[std::size_t(i)]) autre = autre || x != site;
          total += autre ? 1 : 0;
          autre = false;
          for (std::int32_t x : apres[j]) autre = autre || x != site;
          total += autre ? 1 : 0;
          if (total > max_) interdites[std::size_t(i)][std::size_t(w)] = true;
        }
    }
    // Places are counted within the day up to here; base turns them into grid places.
    for (int i = 0; i <= derniere; ++i) Interdire(base + i, base + i, interdites[std::size_t(i)], 21);
  }
}

}  // namespace reference
