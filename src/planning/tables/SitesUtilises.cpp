/*
 * Builds, for one evaluation, the map from each used site to its weeks, and the travel constraints
 * that touch those sites. Weeks enter a set through AjouterSite, which cuts them to the set's own
 * weeks, turns the no-site number into the default site and merges them into the entry of that
 * site. Merging, replacing and copying all come back to that method, so they widen the receiving
 * set's weeks first. Travel records are then filed by kind and direction, and the forbidden ones
 * also raise a margin in weeks that ElargirDomaine uses to widen a week set.
 */
#include "planning/tables/SitesUtilises.h"

#include <algorithm>
#include <limits>

#include "planning/tables/Sites.h"

namespace semaines {

namespace {
TypeDomaineHebdomadaire Masque() { return TypeDomaineHebdomadaire::Tous(); }
}  // namespace

TypeDomaineHebdomadaire Inter(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  const TypeDomaineHebdomadaire m = Masque();
  // The mask clears the bits that Tous() leaves at zero, so no result carries a bit outside the
  // full domain.
  for (int i = 0; i < 7; ++i) r.Octets[i] = std::uint8_t(a.Octets[i] & b.Octets[i] & m.Octets[i]);
  return r;
}

TypeDomaineHebdomadaire Union(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  TypeDomaineHebdomadaire r{};
  const TypeDomaineHebdomadaire m = Masque();
  for (int i = 0; i < 7; ++i) r.Octets[i] = std::uint8_t((a.Octets[i] | b.Octets[i]) & m.Octets[i]);
  return r;
}

bool SeRencontrent(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) {
  return !Inter(a, b).EstVide();
}

}  // namespace semaines

using semaines::Inter;
using semaines::SeRencontrent;
using semaines::Union;

// --- entries

void TUsedSite::AjouterSemaines(const TypeDomaineHebdomadaire& s, TNumeroArticle, TNumeroArticle) {
  Semaines = Union(Semaines, s);
}

bool TUsedSite::UtilisateurSuivant(int& position, const TUsedSite*& utilisateur) const {
  position = -1;
  utilisateur = nullptr;
  return false;
}

TUsedSiteAvecUtilisateurs::TUsedSiteAvecUtilisateurs(TNumeroArticle site, const TypeDomaineHebdomadaire& s,
                                                     TNumeroArticle ressource, TNumeroArticle relation)
    : TUsedSite(site, s) {
  // The first user is recorded with the entry itself, so the user count starts at one and not at
  // zero.
  utilisateurs_.push_back(std::make_unique<TUsedSiteAvecUtilisateur>(site, s, ressource, relation));
}

void TUsedSiteAvecUtilisateurs::AjouterSemaines(const TypeDomaineHebdomadaire& s, TNumeroArticle ressource,
                                                TNumeroArticle relation) {
  TUsedSite::AjouterSemaines(s, ressource, relation);
  // The entry holds the union of the weeks, while each user keeps the weeks it brought. A room
  // added twice is listed twice.
  utilisateurs_.push_back(std::make_unique<TUsedSiteAvecUtilisateur>(Site, s, ressource, relation));
}

bool TUsedSiteAvecUtilisateurs::UtilisateurSuivant(int& position, const TUsedSite*& utilisateur) const {
  // `position` is the index of the last user given, so -1 starts at index 0. The end puts it back
  // to -1, ready for another walk.
  for (std::size_t i = std::size_t(position + 1); i < utilisateurs_.size(); ++i)
    if (utilisateurs_[i]) {
      position = int(i);
      utilisateur = utilisateurs_[i].get();
      return true;
    }
  position = -1;
  utilisateur = nullptr;
  return false;
}

// --- sets

TUsedSites::TUsedSites(const TSites* sites, bool proprietaire, TNumeroArticle sansSite,
                       const TypeDomaineHebdomadaire& s)
    : sites_(sites),
      proprietaire_(proprietaire),
      sansSite_(sansSite),
      defaut_(sites ? sites->SiteParDefaut(0) : TNumeroArticle()),
      semaines_(s) {}

TUsedSites::~TUsedSites() {
  // Entries are raw pointers because a set may borrow them from another one; only the owner frees
  // them.
  if (proprietaire_)
    for (auto& [site, entree] : entrees_) delete entree;
}

// Virtual, so that a conflict extraction or a merged copy made through the base class keeps the
// class of its source, and with it the handling of users.
std::unique_ptr<TUsedSites> TUsedSites::Nouveau(bool proprietaire, TNumeroArticle sansSite,
                                                const TypeDomaineHebdomadaire& s) const {
  return std::make_unique<TUsedSites>(sites_, proprietaire, sansSite, s);
}

std::unique_ptr<TUsedSites> TUsedSitesAvecUtilisateurs::Nouveau(bool proprietaire, TNumeroArticle sansSite,
                                                                const TypeDomaineHebdomadaire& s) const {
  return std::make_unique<TUsedSitesAvecUtilisateurs>(sites_, proprietaire, sansSite, s);
}

std::unique_ptr<TUsedSite> TUsedSites::NouvelleEntree(TNumeroArticle site, const TypeDomaineHebdomadaire& s,
                                                      TNumeroArticle, TNumeroArticle) const {
  return std::make_unique<TUsedSite>(site, s);
}

std::unique_ptr<TUsedSite> TUsedSitesAvecUtilisateurs::NouvelleEntree(TNumeroArticle site,
                                                                      const TypeDomaineHebdomadaire& s,
                                                                      TNumeroArticle ressource,
                                                                      TNumeroArticle relation) const {
  return std::make_unique<TUsedSiteAvecUtilisateurs>(site, s, ressource, relation);
}

void TUsedSites::AjouterEntree(const TUsedSite& entree) { AjouterSite(entree.Site, entree.Semaines); }

void TUsedSitesAvecUtilisateurs::AjouterEntree(const TUsedSite& entree) {
  // An entry without users would add nothing in the loop below, so its weeks are added whole.
  if (entree.NombreUtilisateurs() == 0) {
    AjouterSite(entree.Site, entree.Semaines);
    return;
  }
  int position = -1;
  const TUsedSite* utilisateur = nullptr;
  while (entree.UtilisateurSuivant(position, utilisateur))
    AjouterSite(utilisateur->Site, utilisateur->Semaines, utilisateur->Ressource(), utilisateur->Relation());
}

void TUsedSites::AjouterSite(TNumeroArticle site, const TypeDomaineHebdomadaire& s, TNumeroArticle ressource,
                             TNumeroArticle relation) {
  // Weeks outside the set are dropped before the lookup, so an entry is never created with no
  // weeks.
  const TypeDomaineHebdomadaire retenues = Inter(s, semaines_);
  if (retenues.EstVide()) return;
  // Must come before the lookup: with 0 as the no-site number and 4 as the default site, rooms on
  // 0 and on 4 share the entry 4.
  site = SiteEffectif(site);
  if (TUsedSite* entree = Entree(site)) {
    entree->AjouterSemaines(retenues, ressource, relation);
    return;
  }
  // A set that does not own its entries only ever receives existing ones.
  entrees_[site.Valeur] = NouvelleEntree(site, retenues, ressource, relation).release();
}

// Neither cuts the weeks nor maps the no-site number, and replaces a pointer already there without
// freeing it. It suits a set that borrows its entries.
void TUsedSites::AjouterObjet(TUsedSite* entree) { entrees_[entree->Site.Valeur] = entree; }

TUsedSite* TUsedSites::Entree(TNumeroArticle site) const {
  auto trouve = entrees_.find(site.Valeur);
  return trouve == entrees_.end() ? nullptr : trouve->second;
}

bool TUsedSites::Parcourir(const std::function<bool(TNumeroArticle, TUsedSite&)>& routine) const {
  // The routine may change the weeks of an entry but must not remove entries from this set, as
  // that would invalidate the iterator.
  for (const auto& [site, entree] : entrees_)
    if (routine(TNumeroArticle(site), *entree)) return true;
  return false;
}

std::vector<TUsedSite*> TUsedSites::Liste() const {
  std::vector<TUsedSite*> liste;
  for (const auto& [site, entree] : entrees_) liste.push_back(entree);
  return liste;
}

TypeDomaineHebdomadaire TUsedSites::UnionSemaines() const {
  TypeDomaineHebdomadaire u{};
  for (const auto& [site, entree] : entrees_) u = Union(u, entree->Semaines);
  return u;
}

bool TUsedSites::SitesCompatibles() const {
  TypeDomaineHebdomadaire vues{};
  for (const auto& [site, entree] : entrees_) {
    // Comparing with the union of the earlier entries is enough to find any clashing pair: with
    // weeks {1,2}, {3} and {2}, the third meets {1,2,3} and the answer is False.
    if (SeRencontrent(vues, entree->Semaines)) return false;
    vues = Union(vues, entree->Semaines);
  }
  return true;
}

bool TUsedSites::ExtraireSitesEnConflit(const TypeDomaineHebdomadaire& s, std::unique_ptr<TUsedSites>& conflits) const {
  // The conflict set starts with no weeks and gathers the shared ones below. It borrows its
  // entries, so a change to their weeks through it also shows in this set.
  conflits = Nouveau(false, sansSite_, TypeDomaineHebdomadaire::Vide());
  for (const auto& [i, ei] : entrees_) {
    const TypeDomaineHebdomadaire communes = Inter(ei->Semaines, s);
    if (communes.EstVide()) continue;
    for (const auto& [j, ej] : entrees_) {
      if (i == j) continue;
      const TypeDomaineHebdomadaire partagees = Inter(ej->Semaines, communes);
      if (partagees.EstVide()) continue;
      // Only `ej` is added, yet both sites of a pair get in, since the outer loop meets them in
      // both orders. With site 3 on weeks 1 to 10, site 5 on weeks 8 to 20 and `s` covering 9 to
      // 30, both are kept with their full weeks, and the conflict weeks are 9 and 10.
      conflits->AjouterObjet(ej);
      conflits->semaines_ = Union(conflits->semaines_, partagees);
    }
  }
  return conflits->Nombre() > 0;
}

void TUsedSites::Restreindre(const TypeDomaineHebdomadaire& s, TypeDomaineHebdomadaire& union_) {
  for (auto it = entrees_.begin(); it != entrees_.end();) {
    TUsedSite* entree = it->second;
    entree->Semaines = Inter(entree->Semaines, s);
    if (entree->Semaines.EstVide()) {
      if (proprietaire_) delete entree;
      // erase gives the next valid iterator; advancing `it` after the removal would use a dead
      // one.
      it = entrees_.erase(it);
    } else {
      ++it;
    }
  }
  union_ = UnionSemaines();
  // The set's own weeks shrink too, so a later AjouterSite can't bring back weeks that were cut
  // here.
  semaines_ = union_;
}

// The weeks covered by `autre` come from it alone, and this set fills only the others. If this set
// has site 3 on weeks 1 to 10 and `autre` has site 5 on weeks 4 to 6, the result has site 5 on 4
// to 6 and site 3 on 1 to 3 and 7 to 10. The result is a plain TUsedSites that owns new entries
// without users. A null or empty `autre` gives an empty set.
std::unique_ptr<TUsedSites> TUsedSites::Remplacer(const TUsedSites* autre) const {
  if (!autre || autre->Nombre() == 0) return std::make_unique<TUsedSites>(sites_, true, sansSite_, semaines_);
  const TypeDomaineHebdomadaire couvertes = autre->UnionSemaines();
  // The weeks of both sets are allowed, otherwise AjouterSite would cut the incoming entries to
  // this set's weeks.
  auto resultat = std::make_unique<TUsedSites>(sites_, true, sansSite_, Union(semaines_, couvertes));
  for (const auto& [site, entree] : autre->entrees_) resultat->AjouterEntree(*entree);
  for (const auto& [site, entree] : entrees_) {
    const TypeDomaineHebdomadaire reste = entree->Semaines.Moins(couvertes);
    if (!reste.EstVide()) resultat->AjouterSite(entree->Site, reste);
  }
  return resultat;
}

TUsedSites* TUsedSites::Fusionner(const TUsedSites* autre, bool copie, std::unique_ptr<TUsedSites>& nouveau) {
  if (copie) {
    nouveau = Nouveau(true, sansSite_, semaines_);
    // The copy is filled by two merges in place, this set first, and neither source is changed.
    // Without `copie`, `nouveau` is left untouched.
    nouveau->Fusionner(this, false, nouveau);
    nouveau->Fusionner(autre, false, nouveau);
    return nouveau.get();
  }
  if (!autre || autre->Nombre() == 0) return this;
  // Widened before the entries are added, because AjouterSite drops whatever lies outside
  // `semaines_`.
  semaines_ = Union(semaines_, autre->semaines_);
  for (const auto& [site, entree] : autre->entrees_) AjouterEntree(*entree);
  return this;
}

// --- travel constraints

std::int32_t TUsedTrajetSiteDuree::DureeEnPlaces(std::int32_t placesParHeure) const {
  if (Valeur < 0) return 0;
  // The product is taken in 64 bits so that a large value can't overflow before the division. 50
  // minutes at 4 places an hour give 200 / 60, so 3 places.
  return std::int32_t(std::int64_t(Valeur) * placesParHeure / 60);
}

// At most one of the two spans is set: -3 gives 3 days and 0 weeks, the two-week code gives 0 days
// and 2 weeks. The codes must be tested before the day count, as they are negative numbers too.
bool TUsedTrajetSiteInterdit::Interdiction(std::int32_t& jours, std::int32_t& semaines) const {
  jours = semaines = 0;
  if (Valeur >= 0) return false;
  switch (Valeur) {
    case kTrajetInterditSemaine:
      semaines = 1;
      break;
    case kTrajetInterdit2Semaines:
      semaines = 2;
      break;
    case kTrajetInterdit4Semaines:
      semaines = 4;
      break;
    default:
      // Below the week codes only the smallest integer remains, whose day
      // count cannot be written: the longest span.
      if (Valeur < kTrajetInterditSemaine)
        semaines = 4;
      else
        jours = -Valeur;
  }
  return true;
}

TUsedTrajetsSites::TUsedTrajetsSites(const TSites& sites, const TUsedSites& utilises) {
  // The maps, counts and margins already start empty or at zero here, so the object can be filled
  // while it is being constructed.
  sites.ChargerTrajets(*this, utilises);
}

void TUsedTrajetsSites::NouveauTrajet(int sens, TNumeroArticle premier, TNumeroArticle second, std::int32_t valeur) {
  // The sign picks both the class and the kind index, which must agree; 0 minutes is still a
  // duration.
  if (TSites::EstDuree(valeur))
    AjouterTrajet(0, sens, std::make_unique<TUsedTrajetSiteDuree>(premier, second, valeur));
  else
    AjouterTrajet(1, sens, std::make_unique<TUsedTrajetSiteInterdit>(premier, second, valeur));
}

void TUsedTrajetsSites::AjouterTrajet(int genre, int sens, std::unique_ptr<TUsedTrajetSite> trajet) {
  ++nombres_[genre][sens];
  std::int32_t jours = 0, semaines = 0;
  if (trajet->Interdiction(jours, semaines)) {
    std::int64_t marge = 0;
    if (semaines > 0)
      marge = semaines - 1;
    else if (jours > 1)
      marge = (std::int64_t(jours) - 1 + 6) / 7;
    // One margin per direction, the widest of its forbidden travels.
    marges_[sens] = std::int32_t(std::max<std::int64_t>(marges_[sens], marge));
  }
  // Direction 1 goes from the used site (the first), direction 0 to it (the second).
  const TNumeroArticle utilise = sens == 1 ? trajet->Premier : trajet->Second;
  const TNumeroArticle autre = sens == 1 ? trajet->Second : trajet->Premier;
  trajets_[genre][sens][autre.Valeur][utilise.Valeur] = std::move(trajet);
}

const TUsedTrajetSite* TUsedTrajetsSites::TrouverTrajet(int genre, int sens, TNumeroArticle utilise,
                                                        TNumeroArticle autre) const {
  // Searched with find, since operator[] would insert empty entries and isn't available on a const
  // map.
  const auto& carte = trajets_[genre][sens];
  auto a = carte.find(autre.Valeur);
  if (a == carte.end()) return nullptr;
  auto u = a->second.find(utilise.Valeur);
  return u == a->second.end() ? nullptr : u->second.get();
}

bool TUsedTrajetsSites::ElargirDomaine(const TypeDomaineHebdomadaire& s, TypeDomaineHebdomadaire& elargi) const {
  // Set before the early return, so the caller has a usable domain even when nothing is widened:
  // no margin, no weeks, or all weeks already.
  elargi = s;
  if ((marges_[0] == 0 && marges_[1] == 0) || s.EstVide() || s == TypeDomaineHebdomadaire::Tous()) return false;
  return TMethodesDomaine::Elargir(marges_[0], marges_[1], s, elargi);
}
