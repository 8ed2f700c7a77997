// The weekly quotas of teachers through the program's wiring: a teacher's
// service spread over the weeks, by 52 or over its status's weeks under
// the CFA, the first record turning the yearly count on, the 212-byte slot
// laid by hand, a teacher's creation and deletion taking its record along,
// and the teachers' right each command asks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BaseProgramme.h"
#include "planning/base/ReglagesBase.h"
#include "planning/tables/Quotite.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/PetitBoutiste.h"

using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

class Quotites : public BaseProgramme {
 protected:
  static TModuleQuotite& Q() { return *ModuleQuotite(); }
  // A teacher made by the server with that service.
  static TNumeroArticle Professeur(std::string_view nom, std::int32_t service) {
    TModuleRessource& r = *ModuleRessource();
    const TNumeroArticle n = r.CreerRessource(GR_Professeur, nom.substr(0, 3), nom);
    EXPECT_TRUE(r.AllerARessource(n));
    r.Article().QuotiteService = service;
    EXPECT_TRUE(r.EnregistrerEffectifCourant(0));
    return n;
  }
  static std::vector<std::int32_t> Semaines(TNumeroArticle professeur) {
    EXPECT_TRUE(Q().ChercherQuotiteRessource(professeur));
    const TArticleQuotite& a = Q().ArticleCourant();
    return std::vector<std::int32_t>(std::begin(a.ValeursHebdomadaires), std::end(a.ValeursHebdomadaires));
  }
  static OctetsV Entier(std::int32_t v) {
    OctetsV o(4);
    EcrirePetitBoutiste<std::int32_t>(o.data(), v);
    return o;
  }
};

// The yearly count on: 520 over 52 weeks is 10 each; spreading again gives
// the weeks holding a value the service's share, the others 0. The first
// record of a base with the count off turns it on and multiplies the
// default contribution by 52.
TEST_F(Quotites, LeServiceSeRepartitSurLesSemaines) {
  TReglagesBase(ContextePlanning()).ModifierApportProfesseurAnnuel(false);
  TReglagesBase(ContextePlanning()).ModifierEntier(0x80010201, 18);
  const TNumeroArticle p = Professeur("Dupont", 520);
  const std::int32_t id = ModuleRessource()->Identifiant(p).Valeur;
  const OctetsV reponse = Requete(CM_CREER_QUOTITES_PROFESSEUR, 0, Entier(id));
  const std::int32_t quota = IdentifiantCree(reponse);
  EXPECT_TRUE(ContextePlanning().Parametres.ApportProfesseurAnnuel);
  EXPECT_EQ(ContextePlanning().Parametres.ApportProfesseurParDefaut, 18 * 52);
  EXPECT_EQ(Semaines(p), std::vector<std::int32_t>(52, 10));
  // The 212-byte slot: the teacher's identifier, then week i at 4 i.
  OctetsV slot(212, 0);
  EcrirePetitBoutiste<std::int32_t>(slot.data(), id);
  for (int s = 1; s <= 52; ++s) EcrirePetitBoutiste<std::int32_t>(slot.data() + 4 * s, 10);
  const OctetsV fichier = Fichier(".APP");
  ASSERT_GE(fichier.size(), std::size_t(quota) + 212);
  EXPECT_EQ(OctetsV(fichier.begin() + quota, fichier.begin() + quota + 212), slot);
  // A second record for the teacher is refused.
  EXPECT_EQ(Requete(CM_CREER_QUOTITES_PROFESSEUR, 0, Entier(id)).at(0), 0);

  // Weeks 1 and 2 at 0, then the service 1040 spread again: 20 where a
  // value stands, 0 elsewhere.
  TypeDomaineHebdomadaire deux = TypeDomaineHebdomadaire::De({1, 2});
  OctetsV parametres = Entier(0);
  parametres.insert(parametres.end(), deux.Octets, deux.Octets + 7);
  EXPECT_EQ(Requete(CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR, std::uint32_t(id), parametres), OctetsV{1});
  ASSERT_TRUE(ModuleRessource()->AllerARessource(p));
  ModuleRessource()->Article().QuotiteService = 1040;
  ASSERT_TRUE(ModuleRessource()->EnregistrerEffectifCourant(0));
  EXPECT_EQ(Requete(CM_AFFECTER_QUOTITES_DU_PROFESSEUR, std::uint32_t(id)), OctetsV{1});
  std::vector<std::int32_t> attendu(52, 20);
  attendu[0] = attendu[1] = 0;
  EXPECT_EQ(Semaines(p), attendu);
  EXPECT_EQ(Requete(CM_MODIFIER_QUOTITES_PROFESSEUR, std::uint32_t(id)), OctetsV{0});

  // Without the teachers' right, nothing.
  requerants.code = "MOD";
  essai_droits::RequerantsEssai::Droits({DF_ModifierDiplomes});
  EXPECT_EQ(Requete(CM_AFFECTER_QUOTITES_DU_PROFESSEUR, std::uint32_t(id)), OctetsV{0});
  EXPECT_EQ(Requete(CM_SUPPRIMER_QUOTITES_PROFESSEUR, std::uint32_t(quota)), OctetsV{0});
  EXPECT_EQ(Semaines(p), attendu);

  // Saved and read again.
  EnregistrerEtRelire();
  EXPECT_EQ(Semaines(ModuleRessource()->Numero(TIdentifiant(id))), attendu);
}

// Under the CFA the service goes over the weeks of the teacher's status; a
// status without weeks gives 0 rather than a division by nothing.
TEST_F(Quotites, SousLeCFALesSemainesSontCellesDuStatut) {
  ContextePlanning().Parametres.ActivationCFA = true;
  TModuleStatut& statuts = *ModuleStatut();
  ASSERT_TRUE(statuts.CreerStatut("Court", 100, 50, 0));
  const TNumeroArticle court = statuts.NumeroCourant();
  TDomaineApplication semaines{};
  semaines[0] = 0x0E;  // weeks 1 to 3
  ASSERT_TRUE(statuts.ModifierDomaineApplicationStatutCourant(semaines));
  const TNumeroArticle p = Professeur("Martin", 300);
  ASSERT_TRUE(ModuleRessource()->AllerARessource(p));
  ASSERT_TRUE(ModuleRessource()->ModifierStatutRessourceCourante(court));
  ASSERT_TRUE(ModuleRessource()->AllerARessource(p));
  ModuleRessource()->Article().QuotiteService = 300;
  ASSERT_TRUE(ModuleRessource()->EnregistrerEffectifCourant(0));
  ASSERT_NE(Q().CreerQuotite(p).Valeur, 0u);
  std::vector<std::int32_t> attendu(52, 0);
  attendu[0] = attendu[1] = attendu[2] = 100;
  EXPECT_EQ(Semaines(p), attendu);
  ContextePlanning().Parametres.ActivationCFA = false;
}

// A base saved under the CFA with weekly contributions is read with yearly
// ones: each teacher's service times 52, and its first component that
// service; without the CFA the weekly count stays.
TEST_F(Quotites, SousLeCFALesServicesHebdomadairesDeviennentAnnuelsALaLecture) {
  for (const bool cfa : {false, true}) {
    SCOPED_TRACE(cfa);
    const std::string nom = cfa ? "Petit" : "Grand";
    Professeur(nom, 18);
    ContextePlanning().Parametres.ActivationCFA = cfa;
    ContextePlanning().Parametres.ApportProfesseurAnnuel = false;
    EnregistrerEtRelire();
    EXPECT_EQ(ContextePlanning().Parametres.ApportProfesseurAnnuel, cfa);
    TModuleRessource& r = *ModuleRessource();
    bool vu = false;
    r.ParcourirRessourcesDuGenre(GR_Professeur, [&] {
      if (r.ArticleCourant().Nom.Vue() != nom) return false;
      vu = true;
      EXPECT_EQ(r.ArticleCourant().QuotiteService, cfa ? 18 * 52 : 18);
      if (cfa) EXPECT_EQ(r.ArticleCourant().QuotiteT1, 18 * 52);
      return true;
    });
    EXPECT_TRUE(vu);
  }
  ContextePlanning().Parametres.ActivationCFA = false;
}

// A teacher made by a client's command gets its record; its deletion takes it.
TEST_F(Quotites, UnProfesseurCreeOuSupprimeEmporteSonEnregistrement) {
  OctetsV bloc(92, 0);
  bloc[0] = GR_Professeur;
  bloc[1] = 5;
  std::memcpy(bloc.data() + 2, "Durand", 5);
  const std::int32_t id = IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc));
  const TNumeroArticle p = ModuleRessource()->Numero(TIdentifiant(id));
  EXPECT_TRUE(Q().ChercherQuotiteRessource(p));
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(id)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(Q().Table()), 0u);
}

// A teacher's service changed by its field command is spread over its
// weeks; a status given with its weekly flag sets the status's weekly value
// in the status's weeks and 0 in the others.
TEST_F(Quotites, LesCommandesDuServiceRepartissentLesQuotites) {
  OctetsV bloc(92, 0);
  bloc[0] = GR_Professeur;
  bloc[1] = 4;
  std::memcpy(bloc.data() + 2, "Roux", 4);
  const std::int32_t id = IdentifiantCree(Requete(CM_CREER_RESSOURCE, 0, bloc));
  const TNumeroArticle p = ModuleRessource()->Numero(TIdentifiant(id));
  EXPECT_EQ(Requete(CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, std::uint32_t(id), Entier(1040)), OctetsV{1});
  EXPECT_EQ(Semaines(p), std::vector<std::int32_t>(52, 20));

  TModuleStatut& statuts = *ModuleStatut();
  ASSERT_TRUE(statuts.CreerStatut("Bref", 100, 50, 0));
  const std::int32_t bref = statuts.IdentifiantCourant().Valeur;
  TDomaineApplication semaines{};
  semaines[0] = 0x06;  // weeks 1 and 2
  ASSERT_TRUE(statuts.ModifierDomaineApplicationStatutCourant(semaines));
  const std::int32_t hebdo = statuts.ArticleCourant().QuotiteHebdo;
  OctetsV statut = Entier(bref);
  statut.push_back(1);
  EXPECT_EQ(Requete(CM_MODIFIER_STATUT_RESSOURCE, std::uint32_t(id), statut), OctetsV{1});
  std::vector<std::int32_t> attendu(52, 0);
  attendu[0] = attendu[1] = hebdo;
  EXPECT_EQ(Semaines(p), attendu);
}

}  // namespace
