#include "planning/tables/OccupationRessource.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <optional>
#include <vector>

#include "planning/base/ContextePlanning.h"
#include "planning/tables/Cours.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/RechercheCle.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Ressource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

template <class M>
M* Module(TContextePlanning& contexte, std::uint8_t genre) {
  return ModulePlanning<M>(contexte, genre);
}

bool EstGroupeDeSallesCourant(TModuleRessource& r) {
  const TArticleRessource& a = r.ArticleCourant();
  return a.Genre == GR_Salle && a.NombreSalles > 1;
}

// The places of the range [premiere, derniere] the grid holds.
template <class F>
void PourChaquePlace(const TGrillePlaces& g, std::int64_t premiere, std::int64_t derniere, F&& f) {
  for (std::int64_t j = std::max<std::int64_t>(0, premiere); j <= derniere && j <= g.DernierePlaceGrille; ++j)
    f(std::int32_t(j));
}

// Weeks 1 to 52 of a set as bits 1 to 52 of a word, so that a set is
// walked by its set bits and met with another in one operation.
std::uint64_t MotSemaines(const Semaines& s) {
  std::uint64_t m = 0;
  for (std::size_t k = 0; k < sizeof s.Octets; ++k) m |= std::uint64_t(s.Octets[k]) << (8 * k);
  return m & (((std::uint64_t(1) << 52) - 1) << 1);
}

// Each week of the word, in order.
template <class F>
void PourChaqueSemaine(std::uint64_t semaines, F&& f) {
  for (; semaines != 0; semaines &= semaines - 1) f(std::countr_zero(semaines));
}

// How many of a room group's rooms are in use at one place, week by week:
// a counter per week held as bit slices (slice b holds bit b of every
// week's count), so that a relation adds its whole week set in a few word
// operations instead of one per week. Counts past 255 (more courses at one
// place and week than a byte holds) go on week by week.
class TCompteurSemaines {
 public:
  void Ajouter(std::uint64_t semaines) {
    if (exact_) {
      PourChaqueSemaine(semaines, [&](int i) { ++(*exact_)[std::size_t(i)]; });
      return;
    }
    std::uint64_t retenue = semaines;
    for (std::size_t b = 0; retenue != 0; ++b) {
      if (b == tranches_.size()) {
        PasserSemaineParSemaine();
        PourChaqueSemaine(retenue, [&](int i) { (*exact_)[std::size_t(i)] += 1u << tranches_.size(); });
        return;
      }
      const std::uint64_t suivante = tranches_[b] & retenue;
      tranches_[b] ^= retenue;
      retenue = suivante;
      hauteur_ = std::max(hauteur_, b + 1);
    }
  }
  bool Vide() const { return hauteur_ == 0 && !exact_; }
  // The count of each week 0 to 55 into `comptes`.
  void Lire(std::array<std::uint32_t, 56>& comptes) const {
    if (exact_) {
      std::copy(exact_->begin(), exact_->end(), comptes.begin());
      return;
    }
    // Eight weeks at a time: each slice's byte spread over eight bytes
    // (one per week), shifted to its weight and summed; no byte carries,
    // since every count is below 256.
    for (std::size_t octet = 0; octet < 7; ++octet) {
      std::uint64_t somme = 0;
      for (std::size_t b = 0; b < hauteur_; ++b) somme += Eparpiller((tranches_[b] >> (8 * octet)) & 0xFF) << b;
      for (std::size_t k = 0; k < 8; ++k) comptes[8 * octet + k] = std::uint32_t((somme >> (8 * k)) & 0xFF);
    }
  }

 private:
  // Bit k of `octet` as byte k's low bit.
  static std::uint64_t Eparpiller(std::uint64_t octet) {
    static const std::array<std::uint64_t, 256> table = [] {
      std::array<std::uint64_t, 256> t{};
      for (std::size_t v = 0; v < 256; ++v)
        for (std::size_t k = 0; k < 8; ++k)
          if (v >> k & 1) t[v] |= std::uint64_t(1) << (8 * k);
      return t;
    }();
    return table[octet];
  }
  void PasserSemaineParSemaine() {
    auto comptes = std::make_unique<std::array<std::uint32_t, 56>>();
    Lire(*comptes);
    exact_ = std::move(comptes);
  }

  std::array<std::uint64_t, 8> tranches_{};
  std::size_t hauteur_ = 0;
  std::unique_ptr<std::array<std::uint32_t, 56>> exact_;
};

using TGardee = TOccupationsGardees::TGardee;
using TMarque = TOccupationsGardees::TMarque;

// `suivi`, for a room group's grid to keep: its rooms and its marks.
void Calculer(TContextePlanning& contexte, bool avecIndisponibilites, const Semaines& s,
              const std::function<void()>& routineCours, TGardee* suivi);

// The key of the current resource's occupation; nothing without a current
// resource (the work then marks nothing).
std::optional<TCleOccupation> CleOccupation(TContextePlanning& contexte, bool avecIndisponibilites,
                                            const Semaines& s) {
  auto* r = Module<TModuleRessource>(contexte, GT_Ressources);
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return std::nullopt;
  TCleOccupation cle;
  cle.Ressource = r->NumeroCourant().Valeur;
  cle.Groupe = EstGroupeDeSallesCourant(*r);
  cle.AvecIndisponibilites = avecIndisponibilites;
  cle.S = s;
  cle.NombreJours = contexte.Grille.NombreJours;
  cle.PlacesParJour = contexte.Grille.PlacesParJour;
  std::size_t i = 0;
  for (std::uint8_t genre : {GT_Ressources, GT_RelationsRessources, GT_Cours, GT_RelationsCours,
                             GT_IndisponibilitesRessources}) {
    auto* m = ModulePlanning<TModuleTable>(contexte, genre);
    cle.Versions[i++] = m ? XiVersion(m->Table()) : 0;
  }
  return cle;
}

enum : std::size_t { kVersionRessources, kVersionLiens, kVersionCours, kVersionRelations, kVersionIndisponibilites };

bool MemeDemande(const TCleOccupation& a, const TCleOccupation& b) {
  return a.Ressource == b.Ressource && a.Groupe == b.Groupe && a.AvecIndisponibilites == b.AvecIndisponibilites &&
         a.S == b.S && a.NombreJours == b.NombreJours && a.PlacesParJour == b.PlacesParJour;
}

void CopierAnnee(const TypeGrilleAnnee& source, std::unique_ptr<TypeGrilleAnnee>& cible) {
  if (!cible) {
    cible = std::make_unique<TypeGrilleAnnee>(source);
    return;
  }
  cible->Semaines = source.Semaines;
  for (std::size_t i = 0; i < source.Grilles.size(); ++i) cible->Grilles[i] = source.Grilles[i];
}

// Whether resource n is the group or one of the rooms whose courses its
// grid counts, as the walk of the group's rooms tells them.
bool EstSalleDuGroupe(TContextePlanning& contexte, TModuleRessource& ressources, std::uint32_t groupe,
                      std::uint32_t n) {
  const auto* a = reinterpret_cast<const TArticleRessource*>(n ? XiArticleEnPlace(ressources.Table(), n) : nullptr);
  if (!a || a->Genre != GR_Salle) return false;
  if (n == groupe) return true;
  auto* liees = ModulePlanning<TModuleRelationRessource>(contexte, GT_RelationsRessources);
  return liees && liees->GroupeDeSallesDeSalle(TNumeroArticle(n)).Valeur == groupe;
}

// What relation `rel` of one of the group's rooms marks, as the walk and
// the marking of the full work decide it; nothing when it marks nothing.
std::optional<TMarque> MarqueDe(TypeTableXi tableCours, const TArticleRelationCours& rel, const Semaines& s,
                                std::int32_t nonPlace, const TGrillePlaces& g) {
  if (rel.Cours == 0 || !SemainesSeRencontrent(rel.Semaines, s)) return std::nullopt;
  const auto* vue = reinterpret_cast<const TArticleCours*>(XiArticleEnPlace(tableCours, rel.Cours));
  if (!vue) return std::nullopt;
  const TArticleCours& c = *vue;
  if (!SemainesSeRencontrent(InterSemaines(c.Potentiel, rel.Semaines), s)) return std::nullopt;
  if (c.Parente == kCoursPere || c.Place == nonPlace || c.Duree == 0 || c.Provisoire) return std::nullopt;
  TMarque m;
  m.Semaines = MotSemaines(s) & MotSemaines(c.Domaine) & MotSemaines(rel.Semaines);
  m.Premiere = std::max(0, c.Place);
  m.Derniere = std::int32_t(std::min<std::int64_t>(std::int64_t(c.Place) + c.Duree - 1, g.DernierePlaceGrille));
  if (m.Semaines == 0 || m.Premiere > m.Derniere) return std::nullopt;
  return m;
}

// A mark added to the week cells (sens +1) or taken off (-1).
void Appliquer(TypeGrilleAnnee& annee, const TMarque& m, int sens, std::vector<std::int32_t>& touchees) {
  for (std::int32_t j = m.Premiere; j <= m.Derniere; ++j) {
    touchees.push_back(j);
    PourChaqueSemaine(m.Semaines, [&](int i) {
      TypeCasePlace& cellule = annee.Grilles[std::size_t(i)][std::size_t(j)];
      const TypeCasePlace v = (ValeurCasePlace(cellule) + TypeCasePlace(sens)) & MasqueValeurCasePlace;
      cellule = (cellule & ~MasqueValeurCasePlace) | v;
    });
  }
}

// The kept grid of a room group brought to the tables as they stand from
// the records they tell changed since its versions; False when they cannot
// tell, or when the change is one the grid is worked out again for.
bool MettreAJour(TContextePlanning& contexte, TGardee& gardee, const TCleOccupation& cle) {
  const TCleOccupation& avant = gardee.Cle;
  if (!gardee.Suivi || !MemeDemande(avant, cle) || avant.Versions[kVersionLiens] != cle.Versions[kVersionLiens] ||
      avant.Versions[kVersionIndisponibilites] != cle.Versions[kVersionIndisponibilites])
    return false;
  auto* ressources = Module<TModuleRessource>(contexte, GT_Ressources);
  auto* relations = Module<TModuleRelationCours>(contexte, GT_RelationsCours);
  auto* cours = Module<TModuleCours>(contexte, GT_Cours);
  if (!ressources || !relations || !cours || !ressources->Table() || !relations->Table() || !cours->Table())
    return false;
  std::vector<std::uint32_t> ressourcesChangees, coursChanges, relationsChangees;
  if (!XiChangementsDepuis(ressources->Table(), avant.Versions[kVersionRessources], ressourcesChangees) ||
      !XiChangementsDepuis(cours->Table(), avant.Versions[kVersionCours], coursChanges) ||
      !XiChangementsDepuis(relations->Table(), avant.Versions[kVersionRelations], relationsChangees))
    return false;
  auto trier = [](std::vector<std::uint32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  trier(ressourcesChangees);
  trier(coursChanges);
  auto salle = [&](std::uint32_t n) { return std::binary_search(gardee.Salles.begin(), gardee.Salles.end(), n); };
  // A room that joined or left the group, or the group that is no longer
  // one: the grid is worked out again.
  for (std::uint32_t n : ressourcesChangees) {
    if (n == cle.Ressource) {
      const auto* a = reinterpret_cast<const TArticleRessource*>(XiArticleEnPlace(ressources->Table(), n));
      if (!a || a->Genre != GR_Salle || a->NombreSalles <= 1) return false;
    } else if (EstSalleDuGroupe(contexte, *ressources, cle.Ressource, n) != salle(n)) {
      return false;
    }
  }
  // The relations to look at again: those that changed, and those of the
  // group's rooms that the changed courses have. A relation marked for a
  // course that changed is one of them, or changed itself.
  std::vector<std::uint32_t> aRevoir = std::move(relationsChangees);
  for (std::uint32_t c : coursChanges) {
    TArticleRelationCours depart{};
    depart.Cours = c;
    ParcourirSelonCle(relations->Table(), 2, depart, [&](TNumeroArticle n, const TArticleRelationCours& a) {
      if (a.Cours != c) return false;
      if (salle(a.Ressource)) aRevoir.push_back(n.Valeur);
      return true;
    });
  }
  trier(aRevoir);
  TypeGrilleAnnee& annee = *gardee.Annee;
  const TGrillePlaces& g = contexte.Grille;
  const std::int32_t nonPlace = cours->PlaceCoursNonPlace();
  std::vector<std::int32_t> touchees;
  for (std::uint32_t n : aRevoir) {
    auto m = std::lower_bound(gardee.Marques.begin(), gardee.Marques.end(), TMarque{n});
    const bool marquee = m != gardee.Marques.end() && m->Relation == n;
    if (marquee) Appliquer(annee, *m, -1, touchees);
    std::optional<TMarque> nouvelle;
    TArticleRelationCours rel{};
    if (XiLireArticle(relations->Table(), n, &rel) && salle(rel.Ressource))
      nouvelle = MarqueDe(cours->Table(), rel, cle.S, nonPlace, g);
    if (nouvelle) {
      nouvelle->Relation = n;
      Appliquer(annee, *nouvelle, +1, touchees);
      if (marquee)
        *m = *nouvelle;
      else
        gardee.Marques.insert(m, *nouvelle);
    } else if (marquee) {
      gardee.Marques.erase(m);
    }
  }
  // The summary: the most rooms in use in one week, place by place.
  std::sort(touchees.begin(), touchees.end());
  touchees.erase(std::unique(touchees.begin(), touchees.end()), touchees.end());
  const std::uint64_t semaines = MotSemaines(cle.S);
  for (std::int32_t j : touchees) {
    std::uint32_t plus = 0;
    PourChaqueSemaine(semaines, [&](int i) {
      plus = std::max(plus, ValeurCasePlace(annee.Grilles[std::size_t(i)][std::size_t(j)]));
    });
    TypeCasePlace& resume = annee.Grilles[0][std::size_t(j)];
    resume = (resume & ~MasqueValeurCasePlace) | plus;
  }
  gardee.Cle = cle;
  return true;
}

// The group and its rooms, as the walk of the group's rooms takes them:
// the rooms the group holds (its relations as container), each kept when
// the group is the one it belongs to.
std::vector<std::uint32_t> SallesDuGroupe(TContextePlanning& contexte, TModuleRessource& ressources,
                                          std::uint32_t groupe) {
  std::vector<std::uint32_t> salles;
  if (EstSalleDuGroupe(contexte, ressources, groupe, groupe)) salles.push_back(groupe);
  auto* liees = ModulePlanning<TModuleRelationRessource>(contexte, GT_RelationsRessources);
  if (liees && liees->Table()) {
    TArticleRelationRessource depart{};
    depart.Genre1 = GR_Salle;
    depart.Ressource1 = groupe;
    depart.Genre2 = GR_Salle;
    ParcourirSelonCle(liees->Table(), 1, depart, [&](TNumeroArticle, const TArticleRelationRessource& a) {
      if (a.Genre1 != GR_Salle || a.Ressource1 != groupe || a.Genre2 != GR_Salle) return false;
      if (a.Ressource2 != groupe && EstSalleDuGroupe(contexte, ressources, groupe, a.Ressource2))
        salles.push_back(a.Ressource2);
      return true;
    });
  }
  std::sort(salles.begin(), salles.end());
  salles.erase(std::unique(salles.begin(), salles.end()), salles.end());
  return salles;
}

}  // namespace

void LibererOccupationRessource(TContextePlanning& contexte) { contexte.GrilleOccupation.reset(); }

void CalculerOccupationRessource(TContextePlanning& contexte, bool avecIndisponibilites, const Semaines& s,
                                 const std::function<void()>& routineCours) {
  const std::optional<TCleOccupation> cle =
      routineCours ? std::nullopt : CleOccupation(contexte, avecIndisponibilites, s);
  if (!cle) return Calculer(contexte, avecIndisponibilites, s, routineCours, nullptr);
  if (!contexte.OccupationsGardees) contexte.OccupationsGardees = std::make_shared<TOccupationsGardees>();
  TOccupationsGardees& memoire = *contexte.OccupationsGardees;
  auto& gardees = memoire.Gardees;
  // A grid of older versions can never be asked again (versions only
  // grow) unless a room group's is brought up to date. The room of a grid
  // let go (its cells, its lists) goes to the next grid kept.
  TGardee libre;
  auto laisser = [&](std::vector<TGardee>::iterator g) {
    if (!libre.Annee) libre = std::move(*g);
    return gardees.erase(g);
  };
  for (auto g = gardees.begin(); g != gardees.end();)
    g = g->Cle.Versions == cle->Versions || g->Suivi ? g + 1 : laisser(g);
  auto servir = [&](std::size_t i) {
    std::rotate(gardees.begin(), gardees.begin() + std::ptrdiff_t(i), gardees.begin() + std::ptrdiff_t(i) + 1);
    CopierAnnee(*gardees.front().Annee, contexte.GrilleOccupation);
    ++memoire.Reprises;
  };
  for (std::size_t i = 0; i < gardees.size(); ++i)
    if (gardees[i].Cle == *cle) return servir(i);
  for (std::size_t i = 0; i < gardees.size(); ++i) {
    if (!MemeDemande(gardees[i].Cle, *cle)) continue;
    if (MettreAJour(contexte, gardees[i], *cle)) {
      ++memoire.MisesAJour;
      return servir(i);
    }
    // Worked out again below.
    laisser(gardees.begin() + std::ptrdiff_t(i));
    break;
  }
  if (gardees.size() == TOccupationsGardees::kNombre) laisser(gardees.end() - 1);
  TGardee nouvelle = std::move(libre);
  nouvelle.Cle = *cle;
  nouvelle.Suivi = cle->Groupe;
  nouvelle.Salles.clear();
  nouvelle.Marques.clear();
  if (nouvelle.Suivi)
    nouvelle.Salles = SallesDuGroupe(contexte, *Module<TModuleRessource>(contexte, GT_Ressources), cle->Ressource);
  Calculer(contexte, avecIndisponibilites, s, nullptr, nouvelle.Suivi ? &nouvelle : nullptr);
  // The walk goes room by room: the marks in relation order.
  std::sort(nouvelle.Marques.begin(), nouvelle.Marques.end());
  CopierAnnee(*contexte.GrilleOccupation, nouvelle.Annee);
  gardees.insert(gardees.begin(), std::move(nouvelle));
}

namespace {

void Calculer(TContextePlanning& contexte, bool avecIndisponibilites, const Semaines& s,
              const std::function<void()>& routineCours, TGardee* suivi) {
  PreparerGrilleAnnee(contexte.GrilleOccupation, contexte.Grille);
  TypeGrilleAnnee& annee = *contexte.GrilleOccupation;
  annee.Semaines = s;
  auto* r = Module<TModuleRessource>(contexte, GT_Ressources);
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return;
  const TGrillePlaces& g = contexte.Grille;
  const bool groupe = EstGroupeDeSallesCourant(*r);

  auto* indisponibilites = Module<TModuleDisponibiliteRessource>(contexte, GT_IndisponibilitesRessources);
  if (avecIndisponibilites && indisponibilites && indisponibilites->Table()) {
    for (std::uint8_t genre : {GI_Indisponible, GI_Indesirable}) {
      indisponibilites->ParcourirIndisponibilitesRessource(genre, s, false, [&] {
        const TArticleDisponibilite& d = indisponibilites->ArticleCourant();
        const Semaines w = InterSemaines(s, d.Semaines);
        const bool toutes = w == s;
        const bool indisponible = genre == GI_Indisponible;
        PourChaqueSemaine(MotSemaines(w), [&](int i) {
          PourChaquePlace(g, d.PremierePlace, d.DernierePlace, [&](std::int32_t j) {
            TypeCasePlace& c = annee.Grilles[std::size_t(i)][std::size_t(j)];
            // A week both unavailable and undesirable (records read from
            // a base the core never normalised) stays unavailable.
            if (!indisponible && (c & kBitIndisponible)) return;
            CoderCasePlace(indisponible, indisponible && toutes, !indisponible, !indisponible && toutes, 0, c);
          });
        });
        if (groupe)
          PourChaquePlace(g, d.PremierePlace, d.DernierePlace, [&](std::int32_t j) {
            TypeCasePlace& c = annee.Grilles[0][std::size_t(j)];
            if (indisponible) {
              if (toutes || (c & kBitIndisponibleToutesSemaines)) c |= kBitIndisponibleToutesSemaines;
              c |= kBitIndisponible;
            } else {
              if (toutes || (c & kBitIndesirableToutesSemaines)) c |= kBitIndesirableToutesSemaines;
              c |= kBitIndesirable;
            }
          });
        return false;
      });
    }
  }

  if (routineCours) {
    routineCours();
    if (groupe) {
      // Place by place, the most rooms of the group in use in one week.
      for (std::size_t j = 0; j < annee.Grilles[0].size(); ++j) {
        std::uint32_t m = 0;
        PourChaqueSemaine(MotSemaines(s), [&](int i) { m = std::max(m, ValeurCasePlace(annee.Grilles[std::size_t(i)][j])); });
        TypeCasePlace& c = annee.Grilles[0][j];
        c = (c & ~MasqueValeurCasePlace) | m;
      }
    }
  } else {
    auto* relations = Module<TModuleRelationCours>(contexte, GT_RelationsCours);
    auto* cours = Module<TModuleCours>(contexte, GT_Cours);
    if (relations && cours && relations->Table() && cours->Table()) {
      const std::int32_t nonPlace = cours->PlaceCoursNonPlace();
      const std::uint64_t annee52 = MotSemaines(s);
      // A room group's counts, place by place, written out once the walk
      // is over.
      std::vector<TCompteurSemaines> comptes(groupe ? annee.Grilles[0].size() : 0);
      auto marquer = [&] {
        const TArticleCours& c = cours->ArticleCourant();
        const TArticleRelationCours& rel = relations->ArticleCourant();
        if (c.Parente == kCoursPere || c.Place == nonPlace || c.Duree == 0 || c.Provisoire) return false;
        const std::uint64_t w = annee52 & MotSemaines(c.Domaine) & MotSemaines(rel.Semaines);
        if (w == 0) return false;
        if (suivi) {
          TMarque m{XiNumeroCourant(relations->Table()), std::max(0, c.Place),
                    std::int32_t(std::min<std::int64_t>(std::int64_t(c.Place) + c.Duree - 1, g.DernierePlaceGrille)), w};
          if (m.Premiere <= m.Derniere) suivi->Marques.push_back(m);
        }
        PourChaquePlace(g, c.Place, std::int64_t(c.Place) + c.Duree - 1, [&](std::int32_t j) {
          if (groupe) return comptes[std::size_t(j)].Ajouter(w);
          const TypeCasePlace valeur = rel.Cours & MasqueValeurCasePlace;
          PourChaqueSemaine(w, [&](int i) {
            TypeCasePlace& cellule = annee.Grilles[std::size_t(i)][std::size_t(j)];
            cellule = (cellule & ~MasqueValeurCasePlace) | valeur;
          });
        });
        return false;
      };
      if (groupe) {
        relations->ParcourirCoursSallesLiees(marquer, true, false, false, s);
        // Each week's count, and in the summary the most rooms of the
        // group in use in one week.
        std::array<std::uint32_t, 56> parSemaine{};
        for (std::size_t j = 0; j < comptes.size(); ++j) {
          if (comptes[j].Vide()) continue;
          comptes[j].Lire(parSemaine);
          std::uint32_t m = 0;
          PourChaqueSemaine(annee52, [&](int i) {
            const std::uint32_t v = parSemaine[std::size_t(i)] & MasqueValeurCasePlace;
            TypeCasePlace& cellule = annee.Grilles[std::size_t(i)][j];
            cellule = (cellule & ~MasqueValeurCasePlace) | v;
            m = std::max(m, v);
          });
          TypeCasePlace& resume = annee.Grilles[0][j];
          resume = (resume & ~MasqueValeurCasePlace) | m;
        }
      } else {
        relations->ParcourirCoursRessource(marquer, true, false, false, s);
      }
    }
  }
}

}  // namespace

void CalculerGrilleRessource(TContextePlanning& contexte, const Semaines& w, TypeGrillePlaces& grille) {
  ViderGrillePlaces(grille);
  auto* r = Module<TModuleRessource>(contexte, GT_Ressources);
  if (!r || !r->Table() || r->NumeroCourant().Valeur == 0) return;
  const TGrillePlaces& g = contexte.Grille;
  if (EstGroupeDeSallesCourant(*r)) {
    // The caller's own year grid stays its own.
    std::unique_ptr<TypeGrilleAnnee> sauvee = std::move(contexte.GrilleOccupation);
    CalculerOccupationRessource(contexte, true, w);
    CopierGrillePlaces(contexte.GrilleOccupation->Grilles[0], grille);
    contexte.GrilleOccupation = std::move(sauvee);
    return;
  }
  std::vector<Semaines> indisponibles(grille.size()), indesirables(grille.size());
  if (auto* d = Module<TModuleDisponibiliteRessource>(contexte, GT_IndisponibilitesRessources); d && d->Table()) {
    for (std::uint8_t genre : {GI_Indisponible, GI_Indesirable}) {
      std::vector<Semaines>& cumul = genre == GI_Indisponible ? indisponibles : indesirables;
      d->ParcourirIndisponibilitesRessource(genre, w, false, [&] {
        const TArticleDisponibilite& a = d->ArticleCourant();
        const Semaines s = InterSemaines(w, a.Semaines);
        PourChaquePlace(g, a.PremierePlace, std::min<std::int64_t>(a.DernierePlace, std::int64_t(grille.size()) - 1),
                        [&](std::int32_t j) { cumul[std::size_t(j)] = UnionSemaines(cumul[std::size_t(j)], s); });
        return false;
      });
    }
  }
  for (std::size_t j = 0; j < grille.size(); ++j) {
    const Semaines& u = indisponibles[j];
    const Semaines reste = indesirables[j].Moins(u);
    CoderCasePlace(!u.EstVide(), u == w, !reste.EstVide(), reste == w, 0, grille[j]);
  }
  auto* relations = Module<TModuleRelationCours>(contexte, GT_RelationsCours);
  auto* cours = Module<TModuleCours>(contexte, GT_Cours);
  if (!relations || !cours || !relations->Table() || !cours->Table()) return;
  relations->ParcourirCoursRessource(
      [&] {
        const TArticleCours& c = cours->ArticleCourant();
        const TArticleRelationCours& rel = relations->ArticleCourant();
        if (c.Parente == kCoursPere || !EtatCoursPlace(c.Etat) || c.Duree == 0) return false;
        if (InterSemaines(InterSemaines(w, c.Domaine), rel.Semaines).EstVide()) return false;
        PourChaquePlace(g, c.Place, std::min<std::int64_t>(std::int64_t(c.Place) + c.Duree - 1, std::int64_t(grille.size()) - 1),
                        [&](std::int32_t j) {
          TypeCasePlace& cellule = grille[std::size_t(j)];
          const std::uint32_t v = ValeurCasePlace(cellule);
          const std::uint32_t nouvelle = v == 0 ? rel.Cours : (v == rel.Cours ? v : MasqueValeurCasePlace);
          cellule = (cellule & ~MasqueValeurCasePlace) | (nouvelle & MasqueValeurCasePlace);
        });
        return false;
      },
      true, false, false, w);
}
