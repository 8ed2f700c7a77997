// The engine through the program's wiring: a real base whose courses and
// relations are laid out as files and read back, evaluated through the
// tables' walks; and the engine's parts of the placement state.
#include <gtest/gtest.h>

#include <algorithm>

#include "BaseEntites.h"
#include "BasePlacement.h"
#include "DeuxMoteurs.h"
#include "kernel/values/Arithmetique.h"
#include "planning/base/GrillePlaces.h"
#include "planning/placement/Diagnostics.h"
#include "planning/placement/LectureEvaluation.h"
#include "planning/placement/Placement.h"
#include "planning/tables/RelationCours.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "reference/ReferenceEvaluation.h"

namespace essai_placement {
namespace {

using namespace essai_entites;
using Semaines = TypeDomaineHebdomadaire;

TEST_F(PlacementProgramme, LesCoursDesRessourcesInterdisentLeursPlacesAvecLeurCause) {
  Preparer();
  ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(Id(1))));
  CalculerValeursPlacesCoursCourant(true, true, false, false, 0, false, PonderationsParDefaut,
                                    Semaines::Tous());
  const TValPlaces& v = *ContextePlacement().ValPlaces;
  const TDiagnostics& d = *ContextePlacement().Diagnostics;
  const TMasqueSemaines s15 = Sem({1, 2, 3, 4, 5});
  const std::uint32_t ppj = std::uint32_t(ContextePlanning().Grille.PlacesParJour);
  std::vector<std::uint32_t> interdites;
  for (std::uint32_t p = 0; p < ppj; ++p)
    if (v.MasqueInterdites(p)) interdites.push_back(p);
  // The teacher's courses at 4-5 and 10-11, the class's at 14 in week 2, the end of the day.
  EXPECT_EQ(interdites, (std::vector<std::uint32_t>{3, 4, 5, 9, 10, 11, 13, 14, ppj - 1}));
  EXPECT_EQ(v.MasqueInterdites(4), s15);
  EXPECT_EQ(v.MasqueInterdites(14), Sem({2}));
  EXPECT_EQ(d.CausesPlace(4, Dom(s15)), 1u << kCauseOccupation);
  EXPECT_EQ(d.CausesPlace(10, Dom(s15)), 1u << kCauseOccupationImpose);
  EXPECT_EQ(NombreRessourcesEvaluees(), 2u);
  // The record holds the best place and the placement value the search gave.
  const TArticleCours c = Cours(Id(1));
  ASSERT_LT(c.PlaceRetenue, std::int32_t(ppj));
  EXPECT_EQ(v.MasqueInterdites(std::uint32_t(c.PlaceRetenue)) & s15, 0u);
  EXPECT_EQ(MasqueDe(c.SemainesRetenues), s15);
  EXPECT_EQ(ModuleCours()->IdentifiantCourant().Valeur, Id(1)) << "the course stays current";
}

// The input read through the tables, evaluated by the reference and
// searched as the placement value's rule says, gives the record's values.
TEST_F(PlacementProgramme, LaValeurDePlacementEstCelleDeLaReference) {
  Preparer();
  for (std::int32_t id : {Id(1), Id(2), Id(3), Id(4)}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(ModuleCours()->AllerA(TIdentifiant(id)));
    TEntreeEvaluation e;
    ASSERT_TRUE(LireEntreeEvaluation(e));
    CalculerValeursPlacesCoursCourant(false, true, false, false, 0, false, PonderationsParDefaut, Semaines::Tous());
    const TArticleCours c = Cours(id);
    TOptionsEvaluation o;
    o.Semaines = e.Potentiel;
    o.EvaluerRessources = true;
    reference::ValPlaces vp(e.Geometrie.PlacesGrille, 2);
    reference::Diagnostics diag(e.Geometrie.PlacesGrille);
    const int r = reference::EvaluerContraintes(e, o, vp, diag);
    const bool place = EtatCoursPlace(c.Etat);
    const int n = place ? c.NombreSemaines - reference::Compter(reference::SemainesDe(e.Domaine & ~o.Semaines))
                        : std::min(c.NombreSemaines, NombreSemainesMasque(e.Potentiel));
    const auto res = reference::ChercherPlaces(vp, reference::SemainesDe(o.Semaines), n, {std::uint32_t(c.Place)}, c.Duree,
                                               {}, e.Geometrie);
    std::int32_t attendu = res.SecondeValeur > -2147483647 ? res.SecondeValeur - res.MeilleureValeur
                                                            : -10 * (31 * c.Duree + r);
    attendu = 10 * attendu + 10 * res.Convenables * res.Convenables + 10 * (52 - c.NombreSemaines);
    EXPECT_EQ(c.ValeurPlacement, attendu);
    EXPECT_EQ(c.PlaceRetenue, res.MeilleurePlace);
    EXPECT_EQ(c.ValeurMeilleurePlace, res.MeilleureValeur);
  }
}

// A father's child imposed at place 16: with the weeks given, its place is
// taken only when the imposed state is among the children's states kept.
TEST_F(PlacementProgramme, UnFilsDuCoursEvalueNeCompteQueDansLesEtatsRetenus) {
  const Semaines s15 = Semaines::De({1, 2, 3, 4, 5});
  Preparer({SlotCours(kCoursPere, kEtatAPoser, s15, -1, 1, 0), SlotCours(kCoursFils, kEtatImpose, s15, 16, 1, 0)},
           {{5, 0}, {6, 0}}, FichierTable(kTailleFormeRelationParenteCours, {Cat({Entier(Id(5)), Entier(Id(6))})}));
  for (std::uint8_t etats : {std::uint8_t(0), std::uint8_t(1u << kEtatImpose)}) {
    SCOPED_TRACE(int(etats));
    ASSERT_TRUE(Aller(5));
    CalculerValeursPlacesCoursCourant(false, false, true, false, etats, false, PonderationsParDefaut, s15);
    EXPECT_EQ(ContextePlacement().ValPlaces->MasqueInterdites(16) & Sem({1, 2, 3, 4, 5}),
              etats ? Sem({1, 2, 3, 4, 5}) : 0u);
  }
}

// Sites in use: the teacher's course at 4-5 is in a room of the annex, the
// course to place in a room of the main site, an hour apart each way (two
// places). Read through the tables, the travel bans the two places on each
// side of the other course, and the reference agrees on the input read.
TEST_F(PlacementProgramme, LeTrajetEntreDeuxSitesInterditLesPlacesVoisines) {
  EnregistrerEtRelire();
  TSites* sites = InstanceSites();
  ASSERT_NE(sites, nullptr);
  TModuleRessource& r = *ModuleRessource();
  const TNumeroArticle prof = r.CreerRessource(GR_Professeur, "P", "Prof", "");
  const TNumeroArticle principale = r.CreerRessource(GR_Salle, "S1", "Salle 1", "");
  const TNumeroArticle annexe = r.CreerRessource(GR_Salle, "S2", "Salle 2", "");
  OctetsV p(36, 0);
  p[0] = 6;
  std::memcpy(p.data() + 1, "Annexe", 6);
  const TNumeroArticle siteAnnexe = sites->ModuleSites().Numero(TIdentifiant(IdentifiantCree(Requete(CM_CREER_SITE, 0, p))));
  const TNumeroArticle sitePrincipal = sites->ModuleSites().NumeroSiteParDefaut();
  ASSERT_TRUE(r.AllerARessource(annexe));
  ASSERT_TRUE(r.ModifierSiteRessourceCourante(siteAnnexe));
  for (const auto& [de, vers] : {std::pair{sitePrincipal, siteAnnexe}, std::pair{siteAnnexe, sitePrincipal}}) {
    ASSERT_TRUE(sites->ModuleTrajets().AllerAPaire(de, vers));
    ASSERT_EQ(Requete(CM_MODIFIER_DUREETRAJET_TRAJETSITE, std::uint32_t(sites->ModuleTrajets().IdentifiantCourant().Valeur),
                      Entier(60)),
              OctetsV{1});
  }
  // A setting already in force answers 0: the settings are checked, not the answers.
  Requete(CM_MODIFIER_ACTIVATIONSITE, 0, OctetsV{1});
  Requete(CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 2);
  ASSERT_TRUE(sites->SitesActifs());
  ASSERT_FALSE(sites->PausesActives());
  ASSERT_EQ(sites->MaxChangementsSite(0), 2);
  const Semaines s15 = Semaines::De({1, 2, 3, 4, 5});
  const std::int32_t P = r.Identifiant(prof).Valeur, S1 = r.Identifiant(principale).Valeur,
                     S2 = r.Identifiant(annexe).Valeur;
  RelireAvecFichiers({{".CRS", FichierTable(kTailleFormeCours, {SlotCours(kCoursSimple, kEtatAPoser, s15, -1, 2, 0),
                                                                 SlotCours(kCoursSimple, kEtatPose, s15, 4, 2, 0)})},
                      {".RLC", FichierTable(kTailleFormeRelationCours,
                                            {SlotRelation(P, Id(1), s15), SlotRelation(P, Id(2), s15),
                                             SlotRelation(S1, Id(1), s15), SlotRelation(S2, Id(2), s15)})}});
  ASSERT_EQ(ContextePlanning().Grille.PlacesParHeure, 2);
  ASSERT_TRUE(Aller(1));
  TEntreeEvaluation e;
  ASSERT_TRUE(LireEntreeEvaluation(e));
  ASSERT_TRUE(e.Sites.Actifs);
  ASSERT_EQ(e.Sites.SitesCours.size(), 1u);
  EXPECT_EQ(e.Sites.SitesCours[0].Utilisateurs.size(), 1u) << "the room that puts the course on its site";
  CalculerValeursPlacesCoursCourant(true, true, false, false, 0, false, PonderationsParDefaut, Semaines::Tous());
  const TValPlaces& v = *ContextePlacement().ValPlaces;
  const TDiagnostics& d = *ContextePlacement().Diagnostics;
  const std::uint32_t ppj = std::uint32_t(ContextePlanning().Grille.PlacesParJour);
  std::vector<std::uint32_t> interdites;
  for (std::uint32_t q = 0; q < ppj; ++q)
    if (v.MasqueInterdites(q) & Sem({1, 2, 3, 4, 5})) interdites.push_back(q);
  EXPECT_EQ(interdites, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, ppj - 1}));
  EXPECT_TRUE(d.CausesPlace(1, Dom(Sem({1}))) & (1u << kCauseSiteTrajet));
  EXPECT_TRUE(d.CausesPlace(7, Dom(Sem({1}))) & (1u << kCauseSiteTrajet));
  // The reference on the input read bans the same places.
  TOptionsEvaluation o;
  o.Semaines = kToutesSemaines;
  o.Diagnostics = true;
  reference::ValPlaces vp(e.Geometrie.PlacesGrille, 2);
  reference::Diagnostics diag(e.Geometrie.PlacesGrille);
  reference::EvaluerContraintes(e, o, vp, diag);
  for (std::uint32_t q = 0; q < std::uint32_t(e.Geometrie.PlacesGrille); ++q)
    EXPECT_EQ(reference::MasqueDe(vp.Entrees[q].Interdites) & Sem({1, 2, 3, 4, 5}),
              v.MasqueInterdites(q) & Sem({1, 2, 3, 4, 5}))
        << "place " << q;
}

TEST_F(PlacementProgramme, LEtatDePlacementEstConstruitReconstruitEtLibereAvecLaBase) {
  TContextePlanning& contexte = ContextePlanning();
  auto position = [&](auto predicat) {
    const auto& parties = contexte.PartiesEtatBase;
    return std::find_if(parties.begin(), parties.end(), predicat) - parties.begin();
  };
  const auto pv = position([](IPartieEtatBase* p) { return dynamic_cast<TPartieValPlaces*>(p) != nullptr; });
  const auto pd = position([](IPartieEtatBase* p) { return dynamic_cast<TPartieDiagnostics*>(p) != nullptr; });
  ASSERT_LT(pv, std::ptrdiff_t(contexte.PartiesEtatBase.size()));
  EXPECT_EQ(pd, pv + 1) << "the diagnostics join right after the place values";
  ASSERT_NE(ContextePlacement().ValPlaces, nullptr);
  ASSERT_NE(ContextePlacement().Diagnostics, nullptr);
  EXPECT_EQ(ContextePlacement().ValPlaces->NombrePlaces(), std::uint32_t(contexte.Grille.PlacesGrille));
  EXPECT_EQ(ContextePlacement().Diagnostics->NombrePlaces(), contexte.Grille.PlacesGrille);
  ASSERT_TRUE(ChangerGrille(contexte, contexte.Grille.HeuresParJour + 1, contexte.Grille.PlacesParHeure));
  ReconstruireEtatPlacement();
  EXPECT_EQ(ContextePlacement().ValPlaces->NombrePlaces(), std::uint32_t(contexte.Grille.PlacesGrille));
  EXPECT_EQ(ContextePlacement().Diagnostics->NombrePlaces(), contexte.Grille.PlacesGrille);
  application.FichierBase().Consultation = true;
  FermerBase();
  EXPECT_EQ(ContextePlacement().ValPlaces, nullptr);
  EXPECT_EQ(ContextePlacement().Diagnostics, nullptr);
}

}  // namespace
}  // namespace essai_placement
