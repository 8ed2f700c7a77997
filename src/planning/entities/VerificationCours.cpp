// The checks of one course: its kind against its parent relations, its
// place and state, length, lock, week sets and numbers of sessions (a
// father recomputed from its children), and its course-resource relations.
// Every field is corrected through its own setter, so that a field is
// compared, recorded and written in one place.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "network/sessions/PileCommandes.h"
#include "planning/base/ContextePlanning.h"
#include "planning/entities/CommandesCours.h"
#include "planning/entities/CompactageCours.h"
#include "planning/entities/EcrituresVerification.h"
#include "planning/entities/VerificationBase.h"
#include "planning/placement/PoserCours.h"
#include "planning/placement/PresencesPeres.h"
#include "planning/placement/SemainesLibres.h"
#include "planning/tables/Cours.h"
#include "planning/tables/Groupes.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/RelationParenteCours.h"
#include "planning/tables/Ressource.h"

namespace {

using Semaines = TypeDomaineHebdomadaire;

Semaines Coupees(const Semaines& s) { return InterSemaines(s, Semaines::Tous()); }
int Nombre(const Semaines& s) { return TMethodesDomaine::NombreSemaines(s); }
bool Inclus(const Semaines& a, const Semaines& b) { return a.Moins(b).EstVide(); }

// The stamping of changed courses suspended for the life of the guard.
class TSansMarquage {
 public:
  explicit TSansMarquage(TModuleCours& cours) : cours_(cours) { cours_.AutoriserMarquageCours(false); }
  ~TSansMarquage() { cours_.AutoriserMarquageCours(true); }
  TSansMarquage(const TSansMarquage&) = delete;
  TSansMarquage& operator=(const TSansMarquage&) = delete;

 private:
  TModuleCours& cours_;
};

bool Existe(TModuleCours& cours, std::uint32_t numero) {
  return numero != 0 && XiArticleExiste(cours.Table(), numero);
}

// The children of a father, by record number; the father current after.
std::vector<TNumeroArticle> FilsDe(TModuleCours& cours, TModuleRelationParenteCours& parentes, TNumeroArticle pere) {
  std::vector<TNumeroArticle> fils;
  if (!cours.AllerACours(pere)) return fils;
  parentes.ParcourirCoursFils([&] {
    fils.push_back(cours.NumeroCourant());
    return false;
  });
  cours.AllerACours(pere);
  return fils;
}

}  // namespace

// --- the setters

namespace {

template <class T>
bool Differe(const T& a, const T& b) {
  return !(a == b);
}

}  // namespace

#define VR_SETTER_COURS(nom, Type, champ, codeSimple, codePere)                  \
  void TVerificationBase::nom(Type valeur) {                                     \
    TModuleCours* cours = ModuleCours();                                          \
    if (!cours || cours->NumeroCourant().Valeur == 0) return;                     \
    const TArticleCours c = cours->ArticleCourant();                              \
    if (!Differe(c.champ, valeur)) return;                                        \
    SignalerAnomalie(c.Parente == kCoursPere ? (codePere) : (codeSimple), CA_Cours); \
    if (!Reparer) return;                                                         \
    cours->Article().champ = valeur;                                              \
    cours->Reecrire();                                                            \
  }

VR_SETTER_COURS(VerifierDureeCours, std::int32_t, Duree, AN_DureeInvalide, AN_DureeInvalide)
VR_SETTER_COURS(VerifierPlaceCours, std::int32_t, Place, AN_PlaceInvalide, AN_PlacePereInvalide)
VR_SETTER_COURS(VerifierDomaineCours, const Semaines&, Domaine, AN_DomaineCoursInvalide, AN_DomaineCoursInvalide)
VR_SETTER_COURS(VerifierDomainePotentielCours, const Semaines&, Potentiel, AN_DomainePotentielInvalide,
                AN_DomainePotentielInvalide)
VR_SETTER_COURS(VerifierNombreSeancesCours, std::int32_t, NombreSemaines, AN_NombreSeancesInvalide,
                AN_NombreSeancesInvalide)
VR_SETTER_COURS(VerifierFractionnementCours, std::uint8_t, Fractionnement, AN_FractionnementInvalide,
                AN_FractionnementInvalide)
VR_SETTER_COURS(VerifierMobiliteCours, std::uint8_t, Mobilite, AN_MobiliteInvalide, AN_MobiliteInvalide)
VR_SETTER_COURS(VerifierMarqueCompactabiliteCours, std::uint8_t, Options, AN_CompactabiliteInvalide,
                AN_CompactabiliteInvalide)

#undef VR_SETTER_COURS

void TVerificationBase::VerifierGenreCours(std::uint8_t genre) {
  TModuleCours* cours = ModuleCours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return;
  const TArticleCours c = cours->ArticleCourant();
  if (c.Parente == genre) return;
  SignalerAnomalie(AN_ParenteInvalide, CA_Cours);
  if (!Reparer) return;
  TArticleCours& a = cours->Article();
  a.Parente = genre;
  // A father that stands alone was placed only through its children.
  if (c.Parente == kCoursPere && genre == kCoursSimple && EtatCoursPlace(c.Etat)) a.Etat = kEtatAPoser;
  cours->Reecrire();
}

void TVerificationBase::VerifierCompactageCours() {
  TModuleCours* cours = ModuleCours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return;
  SignalerAnomalie(AN_CompactageInvalide, CA_Cours);
  if (Reparer) CompactageCours().Compacter(false, 0);
}

void TVerificationBase::VerifierEtatCours(std::uint8_t etat) {
  TModuleCours* cours = ModuleCours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return;
  const TArticleCours c = cours->ArticleCourant();
  if (c.Etat == etat) return;
  SignalerAnomalie(c.Parente == kCoursPere ? AN_EtatPereInvalide : AN_EtatInvalide, CA_Cours);
  if (!Reparer) return;
  TArticleCours& a = cours->Article();
  a.Etat = etat;
  if (etat == kEtatEchec) a.MarqueCompactage = 0;
  cours->Reecrire();
}

void TVerificationBase::VerifierProtectionCours(std::uint8_t modeAcces, const String& proprietaire) {
  TModuleCours* cours = ModuleCours();
  if (!cours || cours->NumeroCourant().Valeur == 0) return;
  const TArticleCours c = cours->ArticleCourant();
  if (c.ModeAcces == modeAcces && c.Proprietaire.Vue() == std::string_view(proprietaire).substr(0, 3)) return;
  SignalerAnomalie(AN_ProtectionInvalide, CA_Cours);
  if (!Reparer) return;
  TArticleCours& a = cours->Article();
  a.ModeAcces = modeAcces;
  a.Proprietaire = std::string_view(proprietaire);
  cours->Reecrire();
}

void TVerificationBase::VerifierDomaineRelationCours(const Semaines& semaines) {
  TModuleCours* cours = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!cours || !relations || relations->NumeroCourant().Valeur == 0) return;
  const TArticleCours c = cours->ArticleCourant();
  const std::uint8_t code = c.Parente == kCoursFils ? AN_DomaineRelationFilsInvalide : AN_DomaineRelationInvalide;
  if (!semaines.EstVide() && (c.Mobilite || SemainesSeRencontrent(semaines, c.Domaine))) {
    if (!Differe(semaines, relations->ArticleCourant().Semaines)) return;
    SignalerAnomalie(code, CA_Cours);
    if (Reparer) relations->ModifierPresenceRessourceCours(semaines);
    return;
  }
  SignalerAnomalie(code, CA_Cours);
  if (Reparer) relations->SupprimerRelationCoursCourante();
}

// --- the course check

void TVerificationBase::VerifierCoursCourant() {
  TModuleCours* module = ModuleCours();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  if (!module || !parentes || !relations || module->NumeroCourant().Valeur == 0) return;
  TModuleCours& cours = *module;
  TSansMarquage sansMarquage(cours);
  const TNumeroArticle numero = cours.NumeroCourant();
  const auto revenir = [&] { return Existe(cours, numero.Valeur) && cours.AllerACours(numero); };
  const TContextePlanning& contexte = ContextePlanning();
  const std::int32_t placesParJour = contexte.Grille.PlacesParJour;
  const std::int32_t nonPlace = cours.PlaceCoursNonPlace();

  // 1. A father of fewer than two children is compacted again.
  if (cours.ArticleCourant().Parente == kCoursPere && parentes->NombreCoursFils() < 2) {
    VerifierCompactageCours();
    if (!revenir()) return;
  }

  // 2. Parent relations.
  {
    const std::uint8_t genre = cours.ArticleCourant().Parente;
    std::vector<std::uint32_t> fautives;
    parentes->ParcourirRelationsCoursFils([&] {
      const TArticleRelationParenteCours r = parentes->ArticleCourant();
      const bool commePere = r.CoursPere == numero.Valeur;
      bool faute = true;
      TArticleCours autre{};
      const auto lire = [&](std::uint32_t n) {
        if (!Existe(cours, n)) return false;
        XiLireArticle(cours.Table(), n, &autre);
        return true;
      };
      if (genre == kCoursPere)
        faute = !commePere || !lire(r.CoursFils) || autre.Parente != kCoursFils;
      else if (genre == kCoursFils)
        faute = commePere || !lire(r.CoursPere) || autre.Parente != kCoursPere;
      if (faute) fautives.push_back(XiNumeroCourant(parentes->Table()));
      return false;
    });
    for (std::uint32_t relation : fautives) {
      revenir();
      SignalerAnomalie(AN_RelationParenteInvalide, CA_Cours);
      if (Reparer && XiArticleExiste(parentes->Table(), relation)) {
        TPositionSauvee garde(parentes->Table());
        XiAccederArticle(parentes->Table(), relation);
        parentes->SupprimerRelationParenteCoursCourante();
      }
    }
    if (!revenir()) return;
    if (genre == kCoursPere && parentes->NombreCoursFils() == 0) VerifierGenreCours(kCoursSimple);
    if (genre == kCoursFils) {
      const TNumeroArticle pere = parentes->NumeroCoursPere();
      TArticleCours p{};
      const bool atteint =
          pere.Valeur != 0 && Existe(cours, pere.Valeur) && XiLireArticle(cours.Table(), pere.Valeur, &p) &&
          p.Parente == kCoursPere;
      revenir();
      if (!atteint) VerifierGenreCours(kCoursSimple);
    }
    if (!revenir()) return;
  }

  // 3. Courses without resource, over the whole family.
  {
    const TArticleCours c = cours.ArticleCourant();
    std::vector<TNumeroArticle> famille;
    TNumeroArticle tete = numero;
    if (c.Parente == kCoursFils) {
      const TNumeroArticle pere = parentes->NumeroCoursPere();
      if (pere.Valeur != 0 && Existe(cours, pere.Valeur)) tete = pere;
    }
    famille.push_back(tete);
    TArticleCours t{};
    XiLireArticle(cours.Table(), tete.Valeur, &t);
    if (t.Parente == kCoursPere)
      for (TNumeroArticle f : FilsDe(cours, *parentes, tete)) famille.push_back(f);
    for (TNumeroArticle f : famille) {
      if (!Existe(cours, f.Valeur) || !cours.AllerACours(f)) continue;
      if (!cours.ArticleCourant().Potentiel.EstVide()) continue;
      Semaines presences{};
      relations->ParcourirRelationsCours(f, [&] {
        presences = UnionSemaines(presences, relations->ArticleCourant().Semaines);
        return false;
      });
      if (!Coupees(presences).EstVide()) continue;
      SignalerAnomalie(AN_CoursSansRessource, CA_Cours);
      if (!Reparer) continue;
      const std::uint8_t etat = cours.ArticleCourant().Etat;
      if (etat == kEtatImpose || etat == kEtatTjsPose) {
        cours.Article().Etat = kEtatPose;
        cours.Reecrire();
      }
      if (TCommandesCours* commandes = CommandesCours())
        commandes->SupprimerCours(Semaines::Tous(), true, 0);
      else
        cours.Effacer();
    }
    if (!revenir()) return;
  }

  // 4. Length.
  {
    const std::int32_t duree = cours.ArticleCourant().Duree;
    if (duree == 0)
      VerifierDureeCours(contexte.Grille.PlacesParHeure);
    else if (duree > placesParJour || duree < 0)
      VerifierDureeCours(placesParJour);
  }

  // 5. Lock: a child follows its father's.
  {
    const TArticleCours c = cours.ArticleCourant();
    if (c.Parente != kCoursFils && c.Proprietaire.Vide()) VerifierProtectionCours(0, String());
    if (c.Parente == kCoursPere) {
      const TArticleCours pere = cours.ArticleCourant();
      for (TNumeroArticle f : FilsDe(cours, *parentes, numero))
        if (cours.AllerACours(f)) VerifierProtectionCours(pere.ModeAcces, pere.Proprietaire.Chaine());
      revenir();
    }
  }

  // 6. Place and state; 7. week sets and sessions.
  const auto verifierPlaceEtat = [&] {
    for (int tour = 0; tour < 2; ++tour) {
      const TArticleCours x = cours.ArticleCourant();
      const bool place = EtatCoursPlace(x.Etat);
      const bool faux = tour == 0 ? (place != (x.Place < nonPlace) ||
                                     (place && x.Place % placesParJour + x.Duree > placesParJour))
                                  : (x.Place > nonPlace || x.Etat > kEtatTjsPose);
      if (faux) {
        VerifierPlaceCours(nonPlace);
        VerifierEtatCours(kEtatEchec);
        if (!Reparer) return;
      }
    }
  };
  // The cuts to weeks 1 to 52 and the potential weeks widened to the
  // weeks; the values as they stand once repaired.
  const auto couper = [&](TArticleCours& x) {
    x.Domaine = Coupees(x.Domaine);
    VerifierDomaineCours(x.Domaine);
    x.Potentiel = Coupees(x.Potentiel);
    VerifierDomainePotentielCours(x.Potentiel);
    x.Potentiel = UnionSemaines(x.Potentiel, x.Domaine);
    VerifierDomainePotentielCours(x.Potentiel);
  };

  const std::uint8_t genre = cours.ArticleCourant().Parente;
  if (genre == kCoursSimple) {
    verifierPlaceEtat();
    TArticleCours x = cours.ArticleCourant();
    couper(x);
    const bool place = EtatCoursPlace(x.Etat);
    if (x.Fractionnement != 2 && Nombre(x.Potentiel) < x.NombreSemaines) {
      x.NombreSemaines = Nombre(x.Potentiel);
      VerifierNombreSeancesCours(x.NombreSemaines);
    }
    if (x.Fractionnement == 2 && !x.Mobilite) {
      if (Nombre(x.Domaine) == x.NombreSemaines) {
        x.Fractionnement = 1;
        VerifierFractionnementCours(1);
      } else {
        x.Mobilite = 1;
        VerifierMobiliteCours(1);
      }
    }
    if (x.Mobilite) {
      if (place) {
        VerifierNombreSeancesCours(Nombre(x.Domaine));
      } else {
        VerifierDomaineCours(Semaines::Vide());
        if (x.NombreSemaines <= 0)
          VerifierNombreSeancesCours(1);
        else if (x.NombreSemaines > 999)
          VerifierNombreSeancesCours(999);
      }
    } else {
      if (!x.Domaine.EstVide() || x.Potentiel.EstVide()) {
        x.Potentiel = x.Domaine;
        VerifierDomainePotentielCours(x.Potentiel);
      } else {
        x.Domaine = x.Potentiel;
        VerifierDomaineCours(x.Domaine);
      }
      VerifierNombreSeancesCours(Nombre(x.Domaine));
    }
  } else if (genre == kCoursPere) {
    const std::vector<TNumeroArticle> fils = FilsDe(cours, *parentes, numero);
    // The children's places and states, then the father's.
    std::uint8_t dominant = kEtatNonPlacable;
    Semaines U{}, P{}, UP{};
    std::int32_t NP = 0, NU = 0;
    bool M = false, O = false;
    for (TNumeroArticle f : fils) {
      if (!cours.AllerACours(f)) continue;
      verifierPlaceEtat();
      TArticleCours x = cours.ArticleCourant();
      couper(x);
      const bool place = EtatCoursPlace(x.Etat);
      if (place) {
        x.NombreSemaines = Nombre(x.Domaine);
        VerifierNombreSeancesCours(x.NombreSemaines);
      } else if (x.NombreSemaines == 0) {
        x.NombreSemaines = 1;
        VerifierNombreSeancesCours(1);
      }
      dominant = EtatCoursDominant(dominant, x.Etat);
      O = SemainesSeRencontrent(x.Domaine, U);
      U = UnionSemaines(U, x.Domaine);
      P = UnionSemaines(P, x.Potentiel);
      if (place) {
        UP = UnionSemaines(UP, x.Domaine);
        NP += x.NombreSemaines;
      } else {
        NU += x.NombreSemaines;
      }
      if (x.Mobilite && Differe(x.Domaine, x.Potentiel)) M = true;
    }
    if (!revenir()) return;
    VerifierPlaceCours(nonPlace);
    VerifierEtatCours(dominant);
    if (NP + NU >= 1000) NU = 999 - NP;
    const std::int32_t T = NP + NU;
    const TArticleCours p = cours.ArticleCourant();
    const std::uint8_t fractionnement =
        (Nombre(UP) < NP || O || Nombre(P) < T) ? std::uint8_t(2) : p.Fractionnement;
    const std::uint8_t mobilite = (M || p.Mobilite || fractionnement == 2) ? 1 : 0;
    VerifierFractionnementCours(fractionnement);
    VerifierMobiliteCours(mobilite);
    VerifierDomaineCours(U);
    if (mobilite) {
      VerifierNombreSeancesCours(T);
      VerifierDomainePotentielCours(P);
    } else {
      VerifierDomainePotentielCours(U);
      VerifierNombreSeancesCours(Nombre(U));
    }
    std::int32_t R = NU;
    for (TNumeroArticle f : fils) {
      if (!Existe(cours, f.Valeur) || !cours.AllerACours(f)) continue;
      VerifierFractionnementCours(fractionnement);
      VerifierMobiliteCours(mobilite);
      TArticleCours x = cours.ArticleCourant();
      const bool place = EtatCoursPlace(x.Etat);
      Semaines potentiel = x.Domaine;
      // The weeks the placed children hold are taken from the father's
      // potential ones, as the compaction recomputes a mobile family's
      // children. In a sound family the children to place hold no week,
      // so this is the union of every child's weeks; in one being repaired
      // they still hold the weeks this walk empties, which would strip the
      // children to place of their potential weeks, and the next run would
      // cut their relations to nothing.
      if (mobilite) potentiel = fractionnement == 2 ? P : (place ? UnionSemaines(P.Moins(UP), x.Domaine) : P.Moins(UP));
      VerifierDomainePotentielCours(potentiel);
      bool supprimer = false;
      if (!mobilite || place) {
        x.NombreSemaines = Nombre(x.Domaine);
        VerifierNombreSeancesCours(x.NombreSemaines);
      } else if (Reparer && R == 0) {
        supprimer = true;
      } else {
        VerifierDomaineCours(Semaines::Vide());
        if (x.NombreSemaines > R) {
          x.NombreSemaines = R;
          VerifierNombreSeancesCours(R);
        } else {
          R -= x.NombreSemaines;
        }
      }
      if (Reparer && (supprimer || cours.ArticleCourant().NombreSemaines == 0))
        if (TCommandesCours* commandes = CommandesCours()) commandes->SupprimerCours(Semaines::Tous(), true, 0);
    }
    if (!revenir()) return;
    if (mobilite) {
      VerifierNombreSeancesCours(T);
      VerifierDomaineCours(parentes->DomaineCoursFils());
    } else {
      VerifierNombreSeancesCours(Nombre(U));
      VerifierDomaineCours(U);
    }
  }
  if (!revenir()) return;

  // 8.1 Relations of one resource repeated in the course: as many as a
  // room has copies, one for any other resource, each within the one before.
  if (relations->NombreRessourcesCours() > 0) {
    struct TRelation {
      std::uint32_t numero, ressource;
      Semaines semaines;
    };
    std::vector<TRelation> liste;
    relations->ParcourirRelationsCours(numero, [&] {
      const TArticleRelationCours& r = relations->ArticleCourant();
      liste.push_back({XiNumeroCourant(relations->Table()), r.Ressource, r.Semaines});
      return false;
    });
    const bool pere = cours.ArticleCourant().Parente == kCoursPere;
    TModuleRessource* ressources = ModuleRessource();
    std::vector<std::uint32_t> aSupprimer;
    std::int32_t reste = 0;
    const auto reecrireRelation = [&](std::uint32_t n, const Semaines& s) {
      TPositionSauvee garde(relations->Table());
      if (!XiAccederArticle(relations->Table(), n)) return;
      relations->Article().Semaines = s;
      TEcrituresVerification::ReecrireArticle(*relations);
    };
    for (std::size_t i = 0; i < liste.size(); ++i) {
      if (i == 0 || liste[i].ressource != liste[i - 1].ressource) {
        reste = 1;
        if (ressources && ressources->GenreRessource(TNumeroArticle(liste[i].ressource)) == GR_Salle) {
          TArticleRessource salle{};
          if (XiLireArticle(ressources->Table(), liste[i].ressource, &salle)) reste = std::max(1, salle.NombreSalles);
        }
        continue;
      }
      TRelation& avant = liste[i - 1];
      TRelation& apres = liste[i];
      if (reste == 1) {
        SignalerAnomalie(AN_DoublonRelationCours, CA_Cours);
        if (Reparer) {
          apres.semaines = UnionSemaines(avant.semaines, apres.semaines);
          reecrireRelation(apres.numero, apres.semaines);
          aSupprimer.push_back(avant.numero);
        }
      } else {
        if (!Inclus(apres.semaines, avant.semaines)) {
          SignalerAnomalie(AN_RelationCoursInvalide, CA_Cours);
          if (Reparer && !pere) {
            const Semaines commun = InterSemaines(avant.semaines, apres.semaines);
            avant.semaines = UnionSemaines(avant.semaines, apres.semaines);
            reecrireRelation(avant.numero, avant.semaines);
            apres.semaines = commun;
            if (commun.EstVide())
              aSupprimer.push_back(apres.numero);
            else
              reecrireRelation(apres.numero, commun);
          }
        }
        --reste;
      }
    }
    for (std::uint32_t n : aSupprimer) {
      TPositionSauvee garde(relations->Table());
      if (XiAccederArticle(relations->Table(), n)) relations->SupprimerRelationCoursCourante();
    }
    revenir();
  }

  // The presences of a child's family follow the child's relations.
  const auto recalculerFamille = [&] {
    if (!revenir() || cours.ArticleCourant().Parente != kCoursFils) return;
    const TNumeroArticle pere = parentes->NumeroCoursPere();
    if (pere.Valeur != 0 && Existe(cours, pere.Valeur) && cours.AllerACours(pere)) RecalculerPresencesCoursCourant();
    revenir();
  };

  // 8.2 The groups of a course that is not a father.
  if (cours.ArticleCourant().Parente != kCoursPere && VerifierGroupesCoursCourant(Reparer)) {
    revenir();
    SignalerAnomalie(AN_RelationCoursInvalide, CA_Cours);
    recalculerFamille();
  }
  if (!revenir()) return;

  if (cours.ArticleCourant().Parente == kCoursPere) {
    // 8.3 Each relation of a father holds the weeks of its children's
    // relations of the same resource and rank.
    const std::vector<TNumeroArticle> fils = FilsDe(cours, *parentes, numero);
    std::vector<std::uint32_t> siennes;
    relations->ParcourirRelationsCours(numero, [&] {
      siennes.push_back(XiNumeroCourant(relations->Table()));
      return false;
    });
    for (std::uint32_t n : siennes) {
      TPositionSauvee garde(relations->Table());
      if (!XiAccederArticle(relations->Table(), n)) continue;
      Semaines attendues{};
      for (TNumeroArticle f : fils) {
        if (attendues == Semaines::Tous()) break;
        TPositionSauvee gardeFils(relations->Table());
        if (relations->RepositionnerRelationSurCours(f))
          attendues = UnionSemaines(attendues, relations->ArticleCourant().Semaines);
      }
      XiAccederArticle(relations->Table(), n);
      if (!Differe(Coupees(attendues), Coupees(relations->ArticleCourant().Semaines))) continue;
      revenir();
      SignalerAnomalie(AN_RelationCoursInvalide, CA_Cours);
      if (Reparer) {
        XiAccederArticle(relations->Table(), n);
        relations->ModifierPresenceRessourceCours(attendues);
      }
    }
  } else if (relations->NombreRessourcesCours() > 0) {
    // 8.4 Each relation cut to the weeks the course may take.
    const TArticleCours c = cours.ArticleCourant();
    Semaines reference = c.Potentiel;
    if (c.Parente == kCoursFils && c.Mobilite) reference = parentes->PotentielCoursPere();
    std::vector<std::uint32_t> siennes;
    relations->ParcourirRelationsCours(numero, [&] {
      siennes.push_back(XiNumeroCourant(relations->Table()));
      return false;
    });
    for (std::uint32_t n : siennes) {
      TPositionSauvee garde(relations->Table());
      if (!revenir() || !XiAccederArticle(relations->Table(), n)) continue;
      const TypeAnomalies avant = AnomaliesBase;
      VerifierDomaineRelationCours(InterSemaines(relations->ArticleCourant().Semaines, reference));
      if (AnomaliesBase != avant && !Continuer) break;
    }
    // 8.5 A repaired child's family follows it.
    if (Reparer) recalculerFamille();
  }
  if (!revenir()) return;

  // 9. The compactability mark of the family, on the check of its father
  // and of each child: the last of them checked sees the family as the
  // checks of its members left it. The mark a family must hold is the one
  // the compaction writes: its children compared by the criteria of the
  // compactability mask, which leaves the placement out. Compared on every
  // criterion instead, a placement difference met first would hide the
  // difference of teaching behind it, and the check would rewrite the
  // marks of sound families. Children that differ by nothing at all are
  // the compaction's to merge.
  if (cours.ArticleCourant().Parente != kCoursSimple) {
    const TNumeroArticle pere =
        cours.ArticleCourant().Parente == kCoursPere ? numero : parentes->NumeroCoursPere();
    TArticleCours p{};
    if (pere.Valeur != 0 && Existe(cours, pere.Valeur) && XiLireArticle(cours.Table(), pere.Valeur, &p) &&
        p.Parente == kCoursPere) {
      const std::vector<TNumeroArticle> fils = FilsDe(cours, *parentes, pere);
      const std::uint8_t marque = TCompactageCours::MarqueCompactabilite(fils);
      bool differents = false;
      for (std::size_t i = 0; i + 1 < fils.size() && !differents; ++i)
        for (std::size_t j = i + 1; j < fils.size() && !differents; ++j)
          differents = TCompactageCours::ComparerCours(fils[i], fils[j], kMasqueFusion) != 0;
      if (cours.AllerACours(pere)) VerifierMarqueCompactabiliteCours(marque);
      for (TNumeroArticle f : fils) {
        if (Arreter()) break;
        if (Existe(cours, f.Valeur) && cours.AllerACours(f)) VerifierMarqueCompactabiliteCours(marque);
      }
      if (fils.size() >= 2 && !differents && !Arreter() && Existe(cours, pere.Valeur) && cours.AllerACours(pere))
        VerifierCompactageCours();
    }
  }
  revenir();
}

// --- the superposition pass
//
// Two kinds of superposition: a class and a resource linked to it (its
// parts, and the resources of other classes linked to it), or two linked
// parts, present in one course in the same weeks (the linked resource
// leaves those weeks); and a placed course whose resources other courses
// occupy at its places (the course is taken off the grid). The second asks
// the occupation test of each resource of the course, over the weeks it
// holds there, its own relation set aside: the resource is free for the
// course when the test sorts the course into its second list (it could
// take every week asked) and answers every week asked as free.

namespace {

// Where the placed courses take each teacher and each single room (a room
// outside any room group): for such a resource, present once in a course,
// the occupation test can only find the course's place taken by another
// placed course of the resource (a father's, or one the server does not
// write, never counts) whose places meet the course's in weeks of the
// resource there. When none does, the resource is free and the test is
// spared; else the test decides. Gathered once for the pass: the repairs
// of the pass only take courses off the grid and weeks off relations, so
// an entry gone stale can only send a course to the test.
struct TOccupationSimple {
  std::uint32_t cours;
  std::int32_t premiere, derniere;
  Semaines semaines;
};
using TOccupationsSimples = std::unordered_map<std::uint32_t, std::vector<TOccupationSimple>>;

TOccupationsSimples OccupationsSimples(TModuleCours& cours, TModuleRelationCours& relations,
                                       TModuleRessource& ressources, TModuleRelationRessource& liens) {
  TOccupationsSimples occupations;
  std::unordered_map<std::uint32_t, bool> simples;
  const auto simple = [&](std::uint32_t r) {
    auto [it, nouveau] = simples.try_emplace(r, false);
    if (!nouveau) return it->second;
    TArticleRessource a{};
    if (!XiLireArticle(ressources.Table(), r, &a)) return false;
    if (a.Genre == GR_Professeur) return it->second = true;
    if (a.Genre != GR_Salle || a.NombreSalles > 1) return false;
    const TNumeroArticle rattachement = liens.RessourceDeRattachement(TNumeroArticle(r));
    return it->second = rattachement.Valeur == 0 || rattachement.Valeur == r;
  };
  TCurseurSauve garde(&ressources);
  relations.Parcourir([&] {
    const TArticleRelationCours& rel = relations.ArticleCourant();
    if (!simple(rel.Ressource)) return false;
    std::vector<TOccupationSimple>& liste = occupations[rel.Ressource];
    TArticleCours c{};
    if (!XiLireArticle(cours.Table(), rel.Cours, &c) || c.Parente == kCoursPere || !EtatCoursPlace(c.Etat) ||
        c.Provisoire == 1)
      return false;
    liste.push_back({rel.Cours, c.Place, c.Place + c.Duree - 1, InterSemaines(rel.Semaines, c.Domaine)});
    return false;
  });
  return occupations;
}

// True when the resource is one whose occupations were gathered and none
// of its other courses takes the course's places in those weeks.
bool LibreSansAutreCours(const TOccupationsSimples& occupations, TNumeroArticle ressource, TNumeroArticle numero,
                         const TArticleCours& k, const Semaines& semaines) {
  const auto it = occupations.find(ressource.Valeur);
  if (it == occupations.end()) return false;
  const std::int32_t fin = k.Place + k.Duree - 1;
  for (const TOccupationSimple& o : it->second)
    if (o.cours != numero.Valeur && o.premiere <= fin && k.Place <= o.derniere &&
        SemainesSeRencontrent(o.semaines, semaines))
      return false;
  return true;
}

}  // namespace

void TVerificationBase::VerifierSuperpositionsCours(bool reparer, std::vector<TNumeroArticle>& superposes,
                                                    std::vector<TNumeroArticle>& relationsSuperposees) {
  TModuleCours* module = ModuleCours();
  TModuleRelationCours* relations = ModuleRelationCours();
  TModuleRessource* ressources = ModuleRessource();
  TModuleRelationRessource* liensRessources = ModuleRelationRessource();
  TModuleRelationParenteCours* parentes = ModuleRelationParenteCours();
  if (!module || !module->Table() || !relations || !ressources || !liensRessources || !parentes) return;
  TModuleLiensPartie* liensParties = ModuleLiensPartie();
  TModuleCours& cours = *module;
  TCurseurSauve gardeCours(&cours);
  TCurseurSauve gardeRessources(ressources);
  std::vector<TNumeroArticle> numeros;
  cours.Parcourir(
      [&] {
        if (cours.ArticleCourant().Parente != kCoursPere) numeros.push_back(cours.NumeroCourant());
        return false;
      },
      0);
  const TOccupationsSimples occupations = OccupationsSimples(cours, *relations, *ressources, *liensRessources);
  for (TNumeroArticle n : numeros) {
    if (!Existe(cours, n.Valeur) || !cours.AllerACours(n)) continue;
    TSansMarquage sansMarquage(cours);
    // The weeks of a resource in the course, and its relations there.
    const auto relationsDe = [&](TNumeroArticle x) {
      std::vector<std::uint32_t> liste;
      relations->ParcourirRelationsRessourceCours(x, n, [&] {
        liste.push_back(XiNumeroCourant(relations->Table()));
        return false;
      });
      return liste;
    };
    const auto presence = [&](TNumeroArticle x) {
      Semaines w{};
      for (std::uint32_t r : relationsDe(x)) {
        TArticleRelationCours a{};
        if (XiLireArticle(relations->Table(), r, &a)) w = UnionSemaines(w, a.Semaines);
      }
      return Coupees(w);
    };
    const auto retirer = [&](TNumeroArticle x, const Semaines& c) {
      for (std::uint32_t r : relationsDe(x)) {
        TPositionSauvee garde(relations->Table());
        if (!cours.AllerACours(n) || !XiAccederArticle(relations->Table(), r)) continue;
        const Semaines avant = relations->ArticleCourant().Semaines;
        if (Differe(avant.Moins(c), avant)) relations->ModifierPresenceRessourceCours(avant.Moins(c));
      }
    };
    bool trouve = false;
    const auto signaler = [&] {
      cours.AllerACours(n);
      SignalerAnomalie(AN_Superposition, CA_Cours);
      trouve = true;
    };
    std::vector<TNumeroArticle> classes, parties;
    relations->ParcourirRelationsCours(n, [&] {
      const TArticleRelationCours& r = relations->ArticleCourant();
      std::vector<TNumeroArticle>& l = r.Genre == GR_Classe ? classes : parties;
      if ((r.Genre == GR_Classe || EstPartie(r.Genre)) &&
          std::find(l.begin(), l.end(), TNumeroArticle(r.Ressource)) == l.end())
        l.push_back(TNumeroArticle(r.Ressource));
      return false;
    });
    std::stable_sort(parties.begin(), parties.end(), [&](TNumeroArticle a, TNumeroArticle b) {
      return ressources->GenreRessource(a) < ressources->GenreRessource(b);
    });
    bool arret = false;
    // 1. A class and what is linked to it.
    for (TNumeroArticle k : classes) {
      if (arret) break;
      const Semaines w = presence(k);
      std::vector<TNumeroArticle> liees;
      if (ressources->AllerARessource(k))
        liensRessources->ParcourirRessourcesLiees(true, [&] {
          liees.push_back(ressources->NumeroCourant());
          return false;
        });
      for (TNumeroArticle x : liees) {
        const Semaines c = InterSemaines(w, presence(x));
        if (c.EstVide()) continue;
        signaler();
        if (reparer) retirer(x, c);
        if (!Continuer) {
          arret = true;
          break;
        }
      }
    }
    // 2. Two linked parts.
    for (TNumeroArticle p : parties) {
      if (arret || !liensParties) break;
      Semaines w = presence(p);
      for (TNumeroArticle x : liensParties->Liees(p)) {
        if (w.EstVide()) break;
        const Semaines c = InterSemaines(w, presence(x));
        if (c.EstVide()) continue;
        signaler();
        if (reparer) {
          retirer(x, c);
          w = w.Moins(c);
        }
        if (!Continuer) {
          arret = true;
          break;
        }
      }
    }
    // 3. A repaired child's family follows it.
    if (reparer && trouve && Existe(cours, n.Valeur) && cours.AllerACours(n) &&
        cours.ArticleCourant().Parente == kCoursFils) {
      const TNumeroArticle pere = parentes->NumeroCoursPere();
      if (pere.Valeur != 0 && Existe(cours, pere.Valeur) && cours.AllerACours(pere)) RecalculerPresencesCoursCourant();
    }
    if (Arreter()) return;

    // 4. A placed course whose resources other courses occupy.
    if (!Existe(cours, n.Valeur) || !cours.AllerACours(n)) continue;
    const TArticleCours c = cours.ArticleCourant();
    if (!EtatCoursPlace(c.Etat) || c.Provisoire == 1) continue;
    struct TPresence {
      TNumeroArticle relation, ressource;
      Semaines semaines;
    };
    std::vector<TPresence> presences;
    relations->ParcourirRelationsCours(n, [&] {
      const TArticleRelationCours& r = relations->ArticleCourant();
      if (r.Genre != GR_Groupe)
        presences.push_back({TNumeroArticle(XiNumeroCourant(relations->Table())), TNumeroArticle(r.Ressource),
                             InterSemaines(r.Semaines, c.Domaine)});
      return false;
    });
    const std::size_t coursAvant = superposes.size(), relationsAvant = relationsSuperposees.size();
    for (const TPresence& p : presences) {
      if (Coupees(p.semaines).EstVide()) continue;
      const auto memeRessource = [&](const TPresence& x) { return x.ressource == p.ressource; };
      if (std::count_if(presences.begin(), presences.end(), memeRessource) == 1 &&
          LibreSansAutreCours(occupations, p.ressource, n, c, p.semaines))
        continue;
      if (!ressources->AllerARessource(p.ressource) || !cours.AllerACours(n)) continue;
      std::vector<TNumeroArticle> examines, seconde, premiere;
      Semaines libres{};
      SemainesLibresListeCours({n}, p.ressource, p.semaines, true, false, false, examines, seconde, premiere, libres);
      if (!seconde.empty() || Coupees(p.semaines.Moins(libres)).EstVide()) continue;
      if (std::find(superposes.begin(), superposes.end(), n) == superposes.end()) superposes.push_back(n);
      relationsSuperposees.push_back(p.relation);
      if (!Continuer) break;
    }
    // 6. The code, raised while the course is sure to be there: taking it
    // off the grid may merge it into a sibling. A child lists its father.
    if (superposes.size() == coursAvant && relationsSuperposees.size() == relationsAvant) continue;
    if (!cours.AllerACours(n)) continue;
    SignalerAnomalie(AN_Superposition, CA_Cours);
    // 5. Taken off the grid over every week, its potential weeks evaluated.
    if (reparer && cours.AllerACours(n))
      PoserCoursCourant(0, kEtatAPoser, 1, cours.PlaceCoursNonPlace(), Semaines::Tous(), TOptionsPoser{},
                        cours.ArticleCourant().Potentiel, nullptr, false);
    if (Arreter()) return;
  }
}
