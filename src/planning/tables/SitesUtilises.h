#pragma once
// The sites a course takes place on, week by week, and the travel
// constraints that tie them to other sites: what the placement engine asks
// when it weighs where a course can go. The engine builds these objects for
// one evaluation and frees them; nothing here outlives that.
//
// A course that names a site is on it in all its weeks; one that names none
// is on the site of each of its rooms, for the weeks of that room (a room
// without a site stands for the default site). Two sites in one week are a
// site conflict.
//
// A set keyed by site record number, walked in ascending site order, owns
// its entries unless it was extracted from another set (then it must not
// outlive that set).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kernel/values/DomaineHebdomadaire.h"
#include "network/bases/Identifiants.h"

class TSites;

namespace semaines {
TypeDomaineHebdomadaire Inter(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
TypeDomaineHebdomadaire Union(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
bool SeRencontrent(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
}  // namespace semaines

// One used site and its weeks.
class TUsedSite {
 public:
  TUsedSite(TNumeroArticle site, const TypeDomaineHebdomadaire& semaines) : Site(site), Semaines(semaines) {}
  virtual ~TUsedSite() = default;
  virtual void AjouterSemaines(const TypeDomaineHebdomadaire& semaines, TNumeroArticle ressource,
                               TNumeroArticle relation);
  virtual int NombreUtilisateurs() const { return 0; }
  virtual TNumeroArticle Ressource() const { return TNumeroArticle(); }
  virtual TNumeroArticle Relation() const { return TNumeroArticle(); }
  // Position -1 to start; False and -1 at the end.
  virtual bool UtilisateurSuivant(int& position, const TUsedSite*& utilisateur) const;

  TNumeroArticle Site;
  TypeDomaineHebdomadaire Semaines;
};

// One user of a used site: a room and its relation to the course.
class TUsedSiteAvecUtilisateur : public TUsedSite {
 public:
  TUsedSiteAvecUtilisateur(TNumeroArticle site, const TypeDomaineHebdomadaire& semaines, TNumeroArticle ressource,
                           TNumeroArticle relation)
      : TUsedSite(site, semaines), ressource_(ressource), relation_(relation) {}
  TNumeroArticle Ressource() const override { return ressource_; }
  TNumeroArticle Relation() const override { return relation_; }

 private:
  TNumeroArticle ressource_, relation_;
};

// A used site that keeps the users that brought it in.
class TUsedSiteAvecUtilisateurs : public TUsedSite {
 public:
  TUsedSiteAvecUtilisateurs(TNumeroArticle site, const TypeDomaineHebdomadaire& semaines, TNumeroArticle ressource,
                            TNumeroArticle relation);
  void AjouterSemaines(const TypeDomaineHebdomadaire& semaines, TNumeroArticle ressource,
                       TNumeroArticle relation) override;
  int NombreUtilisateurs() const override { return int(utilisateurs_.size()); }
  bool UtilisateurSuivant(int& position, const TUsedSite*& utilisateur) const override;

 private:
  std::vector<std::unique_ptr<TUsedSiteAvecUtilisateur>> utilisateurs_;
};

class TUsedSites {
 public:
  // `sansSite`: the site number that stands for no site in the records read.
  TUsedSites(const TSites* sites, bool proprietaire, TNumeroArticle sansSite,
             const TypeDomaineHebdomadaire& semaines);
  virtual ~TUsedSites();
  TUsedSites(const TUsedSites&) = delete;
  TUsedSites& operator=(const TUsedSites&) = delete;

  // A set of the same class.
  virtual std::unique_ptr<TUsedSites> Nouveau(bool proprietaire, TNumeroArticle sansSite,
                                              const TypeDomaineHebdomadaire& semaines) const;
  // Another set's entry, without its users.
  virtual void AjouterEntree(const TUsedSite& entree);
  // The weeks cut to the set's; nothing when none is left.
  void AjouterSite(TNumeroArticle site, const TypeDomaineHebdomadaire& semaines,
                   TNumeroArticle ressource = TNumeroArticle(), TNumeroArticle relation = TNumeroArticle());
  // An existing entry under its site (no copy).
  void AjouterObjet(TUsedSite* entree);
  TNumeroArticle SiteEffectif(TNumeroArticle site) const { return site == sansSite_ ? defaut_ : site; }

  int Nombre() const { return int(entrees_.size()); }
  TUsedSite* Entree(TNumeroArticle site) const;
  // In ascending site order until the routine answers True; that answer.
  bool Parcourir(const std::function<bool(TNumeroArticle site, TUsedSite& entree)>& routine) const;
  // The entries in ascending site order; they belong to the set.
  std::vector<TUsedSite*> Liste() const;
  TypeDomaineHebdomadaire UnionSemaines() const;
  bool SitesCompatibles() const;

  bool ExtraireSitesEnConflit(const TypeDomaineHebdomadaire& semaines, std::unique_ptr<TUsedSites>& conflits) const;
  void Restreindre(const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& union_);
  std::unique_ptr<TUsedSites> Remplacer(const TUsedSites* autre) const;
  // As a copy, a new set; otherwise this one, grown. The answer.
  TUsedSites* Fusionner(const TUsedSites* autre, bool copie, std::unique_ptr<TUsedSites>& nouveau);

  const TypeDomaineHebdomadaire& Semaines() const { return semaines_; }
  TNumeroArticle SiteParDefaut() const { return defaut_; }
  TNumeroArticle SansSite() const { return sansSite_; }

 protected:
  virtual std::unique_ptr<TUsedSite> NouvelleEntree(TNumeroArticle site, const TypeDomaineHebdomadaire& semaines,
                                                    TNumeroArticle ressource, TNumeroArticle relation) const;

  const TSites* sites_;
  bool proprietaire_;
  TNumeroArticle sansSite_;
  TNumeroArticle defaut_;
  TypeDomaineHebdomadaire semaines_;
  std::map<std::uint32_t, TUsedSite*> entrees_;
};

class TUsedSitesAvecUtilisateurs : public TUsedSites {
 public:
  using TUsedSites::TUsedSites;
  std::unique_ptr<TUsedSites> Nouveau(bool proprietaire, TNumeroArticle sansSite,
                                      const TypeDomaineHebdomadaire& semaines) const override;
  // User by user when the entry has users; whole otherwise.
  void AjouterEntree(const TUsedSite& entree) override;

 protected:
  std::unique_ptr<TUsedSite> NouvelleEntree(TNumeroArticle site, const TypeDomaineHebdomadaire& semaines,
                                            TNumeroArticle ressource, TNumeroArticle relation) const override;
};

// One travel constraint between a used site and another site.
class TUsedTrajetSite {
 public:
  TUsedTrajetSite(TNumeroArticle premier, TNumeroArticle second, std::int32_t valeur)
      : Premier(premier), Second(second), Valeur(valeur) {}
  virtual ~TUsedTrajetSite() = default;
  virtual bool EstInterdit() const = 0;
  virtual std::int32_t DureeEnPlaces(std::int32_t /*placesParHeure*/) const { return 0; }
  virtual bool Interdiction(std::int32_t& jours, std::int32_t& semaines) const {
    jours = semaines = 0;
    return false;
  }

  TNumeroArticle Premier, Second;
  std::int32_t Valeur;
};

class TUsedTrajetSiteDuree : public TUsedTrajetSite {
 public:
  using TUsedTrajetSite::TUsedTrajetSite;
  bool EstInterdit() const override { return false; }
  // Minutes to places, truncated; 0 for a negative value.
  std::int32_t DureeEnPlaces(std::int32_t placesParHeure) const override;
};

// A forbidden travel: the two sites may not both be used within a span. -1
// the same day, -n (n >= 2) within n days, and three codes in weeks: the
// same week, 2 weeks, 4 weeks. A value below the week codes (the smallest
// integer, whose day count has no positive form) saturates to the longest
// span, 4 weeks.
class TUsedTrajetSiteInterdit : public TUsedTrajetSite {
 public:
  using TUsedTrajetSite::TUsedTrajetSite;
  bool EstInterdit() const override { return true; }
  bool Interdiction(std::int32_t& jours, std::int32_t& semaines) const override;
};

// The travel constraints of one used-site set. Direction 1: records from a
// used site; direction 0: records to a used site. Kind 0: durations; kind 1:
// forbidden travels.
class TUsedTrajetsSites {
 public:
  TUsedTrajetsSites(const TSites& sites, const TUsedSites& utilises);
  // Without reading the travel table: filled by AjouterTrajet.
  TUsedTrajetsSites() = default;

  void AjouterTrajet(int genre, int sens, std::unique_ptr<TUsedTrajetSite> trajet);
  void NouveauTrajet(int sens, TNumeroArticle premier, TNumeroArticle second, std::int32_t valeur);
  const TUsedTrajetSite* TrouverTrajet(int genre, int sens, TNumeroArticle utilise, TNumeroArticle autre) const;
  int NombreTrajets(int genre) const { return nombres_[genre][0] + nombres_[genre][1]; }
  int Nombre(int genre, int sens) const { return nombres_[genre][sens]; }
  // Weeks before (direction 0) and after (direction 1) a week set.
  std::int32_t Marge(int sens) const { return marges_[sens]; }
  bool ElargirDomaine(const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& elargi) const;

 private:
  // [kind][direction]: other site -> used site -> constraint.
  std::map<std::uint32_t, std::map<std::uint32_t, std::unique_ptr<TUsedTrajetSite>>> trajets_[2][2];
  int nombres_[2][2] = {{0, 0}, {0, 0}};
  std::int32_t marges_[2] = {0, 0};
};
