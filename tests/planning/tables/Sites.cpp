// Sites and travel times as sections of a base in a fresh folder, driven
// through the dispatcher as client requests; the site settings; the used
// sites of a course and their travel constraints.
#include "planning/tables/Sites.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "network/sessions/ContexteRequete.h"
#include "network/sessions/PileCommandes.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/ContextePlanning.h"
#include "planning/base/ExecutionRequete.h"
#include "planning/base/PreferencesBase.h"
#include "planning/tables/SitesUtilises.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/DossierTemporaire.h"
#include "support/Octets.h"
#include "support/RequerantsEssai.h"
#include "bases/OutilsBases.h"
#include "../base/OutilsBloc.h"

namespace {

using OctetsV = std::vector<std::uint8_t>;
using Semaines = TypeDomaineHebdomadaire;

constexpr std::size_t LS = 40, LT = 16;

OctetsV Concat(OctetsV a, const OctetsV& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 40-byte form of a site, laid out by hand: serial at 0, name (length
// byte + 30) at 4, the default mark at 35, colour at 36.
OctetsV FormeSite(std::uint32_t serie, std::string_view nom, std::uint8_t marque, std::int32_t couleur) {
  OctetsV f(LS, 0);
  EcrirePetitBoutiste<std::uint32_t>(f.data(), serie);
  f[4] = std::uint8_t(nom.size());
  std::memcpy(f.data() + 5, nom.data(), nom.size());
  f[35] = marque;
  EcrirePetitBoutiste<std::int32_t>(f.data() + 36, couleur);
  return f;
}

// The 16-byte form of a travel record: serial, the two sites' serials, value.
OctetsV FormeTrajet(std::uint32_t serie, std::uint32_t premier, std::uint32_t second, std::int32_t valeur) {
  OctetsV f(LT, 0);
  EcrirePetitBoutiste<std::uint32_t>(f.data(), serie);
  EcrirePetitBoutiste<std::uint32_t>(f.data() + 4, premier);
  EcrirePetitBoutiste<std::uint32_t>(f.data() + 8, second);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 12, valeur);
  return f;
}

// A table file: slot 0 (free bytes), then the slots given.
OctetsV Fichier(std::size_t longueur, std::initializer_list<OctetsV> emplacements) {
  OctetsV f(longueur, 0xFF);
  for (const OctetsV& e : emplacements) f.insert(f.end(), e.begin(), e.end());
  return f;
}

// Slot n of a file's bytes.
OctetsV Emplacement(const OctetsV& fichier, std::size_t longueur, std::size_t n) {
  if (fichier.size() < (n + 1) * longueur) return {};
  return OctetsV(fichier.begin() + std::ptrdiff_t(n * longueur), fichier.begin() + std::ptrdiff_t((n + 1) * longueur));
}

// What a site creation request carries: name in 31 bytes, a reserved byte, colour.
OctetsV ParametresCreation(std::string_view nom, std::int32_t couleur) {
  OctetsV p(36, 0);
  p[0] = std::uint8_t(nom.size());
  std::memcpy(p.data() + 1, nom.data(), nom.size());
  EcrirePetitBoutiste<std::int32_t>(p.data() + 32, couleur);
  return p;
}

OctetsV Liste(std::initializer_list<std::int32_t> identifiants) {
  OctetsV o(4, 0);
  EcrirePetitBoutiste<std::int32_t>(o.data(), std::int32_t(identifiants.size()));
  for (std::int32_t i : identifiants) {
    o.resize(o.size() + 4);
    EcrirePetitBoutiste<std::int32_t>(o.data() + o.size() - 4, i);
  }
  return o;
}

struct RequeteDiffusee {
  std::uint32_t code, valeur;
  OctetsV parametres;
  friend bool operator==(const RequeteDiffusee&, const RequeteDiffusee&) = default;
};

struct ServeurEnregistreur : IServeurRequetes {
  std::vector<OctetsV> reponses, modifications;
  std::vector<RequeteDiffusee> requetes;
  bool ServeurActif() override { return true; }
  bool ClientsConnectes() override { return true; }
  void EnvoyerReponseRequete(std::int32_t, std::span<const std::uint8_t> o) override {
    reponses.emplace_back(o.begin(), o.end());
  }
  void EnvoyerModificationAuxClients(std::span<const std::uint8_t> o) override {
    modifications.emplace_back(o.begin(), o.end());
  }
  void EnvoyerModificationsAuxClients(std::span<const std::uint8_t>) override {}
  void EnvoyerRequeteAuxClients(std::uint32_t code, std::uint32_t valeur, std::span<const std::uint8_t> p) override {
    requetes.push_back({code, valeur, OctetsV(p.begin(), p.end())});
  }
};

struct GrilleEssai : IGrilleJourSites {
  std::int32_t placesParJour = 20, placesParHeure = 2;
  std::int32_t PlacesParJour() const override { return placesParJour; }
  std::int32_t PlacesParHeure() const override { return placesParHeure; }
};

class BaseSites : public ::testing::Test {
 protected:
  BaseSites() {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    ContexteRequete().ServeurDonneesCourant = &serveur;
    sites = &InstallerModulesSites(*planning);
    sites->ModuleSites().NomSiteDefaut = [this] { return String(nomDefaut); };
    sites->Grille = &grille;
    requerants.code = "ADM";
  }
  ~BaseSites() override {
    base.Controle().Deverrouiller(true);
    RetirerModulesSites(*planning);
  }

  std::string Chemin(const char* extension) const { return dossier.Chemin() + "/Base" + extension; }
  // Both tables made and registered, their files written and read, the
  // travel file first when asked.
  // By default the sites file holds the default site alone.
  void Ouvrir(const OctetsV& fichierSites = Fichier(LS, {FormeSite(1, "Site principal", 1, kCouleurFaceBouton)}),
              const OctetsV& fichierTrajets = OctetsV(LT, 0xFF), bool trajetsDAbord = false) {
    sites->CreerTables();
    sites->EnregistrerSections(base);
    outils::EcrireDisque(Chemin(".SIT"), fichierSites);
    outils::EcrireDisque(Chemin(".TSI"), fichierTrajets);
    TNetXi* sectionSites = sites->ModuleSites().Section();
    TNetXi* sectionTrajets = sites->ModuleTrajets().Section();
    for (TNetXi* section : trajetsDAbord ? std::vector{sectionTrajets, sectionSites}
                                         : std::vector{sectionSites, sectionTrajets})
      ASSERT_EQ(section->Fichier->Lire(nullptr, true), nullptr);
    serveur.modifications.clear();
  }
  OctetsV DisqueSites() { return outils::LireDisque(Chemin(".SIT")); }
  OctetsV DisqueTrajets() { return outils::LireDisque(Chemin(".TSI")); }

  OctetsV Requete(std::uint32_t code, std::uint32_t valeur = 0, const OctetsV& parametres = {}) {
    const std::size_t avant = serveur.reponses.size();
    execution.ServeurDonneesExecuterRequete(7, code, valeur, parametres.data(), std::uint32_t(parametres.size()));
    EXPECT_EQ(serveur.reponses.size(), avant + 1) << "one answer per request";
    EXPECT_EQ(NombreCodesCommandeEnCours(), 0u);
    return serveur.reponses.empty() ? OctetsV{} : serveur.reponses.back();
  }
  std::uint32_t NombreTrajets() { return XiNombreArticles(sites->TableTrajets()); }
  std::uint32_t NombreSites() { return XiNombreArticles(sites->TableSites()); }
  // The values of the travel records, by (first, second) site record number.
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> Trajets() {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> t;
    TypeTableXi table = sites->TableTrajets();
    TPositionSauvee garde(table);
    for (bool p = XiAccederAuPremier(table, 3); p; p = XiAccederAuSuivant(table, 3)) {
      const auto& a = sites->ModuleTrajets().ArticleCourant();
      t.emplace_back(a.Site1, a.Site2, a.Valeur);
    }
    return t;
  }

  TDossierTemporaire dossier;
  TNetBase base{TypeVersion::De("Base", 1)};
  TContextePlanningLocal planning;
  essai_droits::RequerantsEssai requerants;
  ServeurEnregistreur serveur;
  GrilleEssai grille;
  TExecutionRequete execution{planning->Commandes};
  TSites* sites = nullptr;
  std::string nomDefaut = "Site principal";
};

// --- file forms, answers and the default site

// Written byte by byte: the default site as the file holds it, then a
// site created by a client, its answer, its slot, and the travel records
// it brings.
TEST_F(BaseSites, UneCreationEcritSonEmplacementEtLesTrajetsVersChaqueAutreSite) {
  const OctetsV principal = Octets({"01 00 00 00", "0E", MorceauOctets::Texte("Site principal"),
                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "01", "0F 00 00 FF"});
  ASSERT_EQ(principal.size(), LS);
  Ouvrir(Concat(OctetsV(LS, 0xFF), principal));
  EXPECT_EQ(sites->SiteParDefaut(2), TNumeroArticle(1));
  EXPECT_EQ(NombreSites(), 1u);
  const OctetsV parametres =
      Octets({"04", MorceauOctets::Texte("Nord"), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
              "00", "FF 00 00 00"});
  ASSERT_EQ(parametres.size(), 36u);
  EXPECT_EQ(Requete(CM_CREER_SITE, 0, parametres), Octets({"01 50 00 00 00"}));
  const OctetsV nord = Octets({"02 00 00 00", "04", MorceauOctets::Texte("Nord"),
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "00",
                               "FF 00 00 00"});
  EXPECT_EQ(DisqueSites(), Concat(Concat(OctetsV(LS, 0xFF), principal), nord));
  // Nord (serial 2) to the default site (serial 1), then back.
  EXPECT_EQ(DisqueTrajets(), Concat(OctetsV(LT, 0xFF), Octets({"01 00 00 00 02 00 00 00 01 00 00 00 00 00 00 00",
                                                               "02 00 00 00 01 00 00 00 02 00 00 00 00 00 00 00"})));
  // The clients hear of the site, then of each travel record.
  ASSERT_EQ(serveur.modifications.size(), 3u);
  EXPECT_EQ(serveur.modifications[0], Concat(Octets({"00 00 00 00 00 50 00 00 00"}), nord));
}

// The default site: the translated name, the button-face colour and the
// mark, in its file form; made once, when the travel file is in too, the
// sites file no longer held by its reader.
TEST_F(BaseSites, LeSiteParDefautSeCreeMarqueEtUneSeuleFois) {
  Ouvrir(OctetsV(LS, 0xFF));
  ASSERT_EQ(NombreSites(), 1u) << "made once the files were read";
  const OctetsV principal = Octets({"01 00 00 00", "0E", MorceauOctets::Texte("Site principal"),
                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "01", "0F 00 00 FF"});
  EXPECT_EQ(DisqueSites(), Concat(OctetsV(LS, 0xFF), principal));
  EXPECT_EQ(sites->SiteParDefaut(2), TNumeroArticle(1));
  EXPECT_EQ(sites->ModuleSites().NumeroCourant(), TNumeroArticle());
  EXPECT_EQ(Requete(CM_CREER_SITES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(NombreSites(), 1u);
  ASSERT_EQ(sites->ModuleSites().Section()->Fichier->Ecrire(nullptr), nullptr);
  EXPECT_EQ(DisqueSites(), Concat(OctetsV(LS, 0xFF), principal));
}

// A base whose sites file lacks the default site (its only site is another
// one): the read makes it, with its travel records to and from that site,
// whichever file the base reads first; the files get them at the whole write.
class SansSiteParDefaut : public BaseSites, public ::testing::WithParamInterface<bool> {};

TEST_P(SansSiteParDefaut, LaLectureLeCreeAvecSesTrajets) {
  const OctetsV nord = FormeSite(2, "Nord", 0, 0xFF);
  Ouvrir(Fichier(LS, {nord}), OctetsV(LT, 0xFF), GetParam());
  ASSERT_EQ(NombreSites(), 2u);
  EXPECT_EQ(sites->SiteParDefaut(2), TNumeroArticle(2));
  EXPECT_EQ(sites->IdentSite(TNumeroArticle(2)), TNumeroSerie(3));
  EXPECT_EQ(Trajets(), (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>>{{1, 2, 0}, {2, 1, 0}}));
  ASSERT_EQ(sites->ModuleSites().Section()->Fichier->Ecrire(nullptr), nullptr);
  ASSERT_EQ(sites->ModuleTrajets().Section()->Fichier->Ecrire(nullptr), nullptr);
  EXPECT_EQ(DisqueSites(), Fichier(LS, {nord, FormeSite(3, "Site principal", 1, kCouleurFaceBouton)}));
  EXPECT_EQ(DisqueTrajets(), Fichier(LT, {FormeTrajet(1, 3, 2, 0), FormeTrajet(2, 2, 3, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cas, SansSiteParDefaut, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TrajetsDAbord" : "SitesDAbord"; });

// n sites created one by one hold n(n-1) travel records, all of value 0,
// one per ordered pair.
class NombreDeTrajets : public BaseSites, public ::testing::WithParamInterface<int> {};

TEST_P(NombreDeTrajets, NSitesDonnentNFoisNMoinsUnTrajets) {
  Ouvrir();
  const int n = GetParam();
  for (int i = 2; i <= n; ++i)
    ASSERT_EQ(Requete(CM_CREER_SITE, 0, ParametresCreation("Site " + std::to_string(i), 0))[0], 1);
  EXPECT_EQ(NombreSites(), std::uint32_t(n));
  EXPECT_EQ(NombreTrajets(), std::uint32_t(n * (n - 1)));
  for (const auto& [premier, second, valeur] : Trajets()) {
    EXPECT_NE(premier, second);
    EXPECT_EQ(valeur, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, NombreDeTrajets, ::testing::Values(1, 2, 3, 5));

// Names are unique whatever the case; the default site's name too.
TEST_F(BaseSites, UnNomDejaPrisEstRefuseSansRienCreer) {
  Ouvrir();
  EXPECT_EQ(Requete(CM_CREER_SITE, 0, ParametresCreation("SITE PRINCIPAL", 0)), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Requete(CM_CREER_SITE, 0, ParametresCreation("Nord", 0)), Octets({"01 50 00 00 00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_SITE, 80, Octets({"0E", MorceauOctets::Texte("site principal")})),
            Octets({"00"}));
  EXPECT_EQ(NombreSites(), 2u);
  // The serial of a refused creation is given to the next one.
  EXPECT_EQ(Requete(CM_CREER_SITE, 0, ParametresCreation("Sud", 0)), Octets({"01 78 00 00 00"}));
  EXPECT_EQ(DisqueSites().size(), 4 * LS);
  EXPECT_EQ(OctetsV(Emplacement(DisqueSites(), LS, 3)).at(0), 3);
}

// The default site is known by its mark, not its name: after a change of
// language it keeps its protections, still receives the rooms of a deleted
// site and is not made again.
TEST_F(BaseSites, LeSiteParDefautResteConnuApresUnChangementDeLangue) {
  Ouvrir();
  nomDefaut = "Main site";
  EXPECT_EQ(sites->SiteParDefaut(2), TNumeroArticle(1));
  EXPECT_EQ(sites->SiteParDefaut(0), TNumeroArticle(1));
  EXPECT_EQ(sites->SiteParDefaut(1), TNumeroArticle());
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_SITE, 40, Octets({"04", MorceauOctets::Texte("Gare")})), Octets({"00"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_SITE, 40), Octets({"00"}));
  EXPECT_EQ(Requete(CM_CREER_SITES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(NombreSites(), 1u);
  // A recolouring is allowed.
  EXPECT_EQ(Requete(CM_MODIFIER_COULEUR_SITE, 40, Octets({"05 00 00 00"})), Octets({"01"}));
}

// A base written before the mark: the site bearing the translated name
// takes it when read, and the serials go on from the highest read.
TEST_F(BaseSites, UneBaseSansMarqueLaPrendDuNom) {
  Ouvrir(Fichier(LS, {FormeSite(4, "Nord", 0, 0), FormeSite(9, "Site principal", 0, 0)}));
  EXPECT_EQ(sites->SiteParDefaut(2), TNumeroArticle(2));
  EXPECT_EQ(NombreSites(), 2u);
  EXPECT_EQ(Requete(CM_CREER_SITE, 0, ParametresCreation("Est", 0)), Octets({"01 78 00 00 00"}));
  EXPECT_EQ(sites->IdentSite(TNumeroArticle(3)), TNumeroSerie(10));
}

// --- deletions

struct Appel {
  std::string quoi;
  std::uint32_t site, remplacement;
  bool toutesSemaines;
  std::uint32_t profondeur, code;
  friend bool operator==(const Appel&, const Appel&) = default;
};

struct ReferencesEnregistrees : IReferencesSites {
  void ChangerSiteDesCours(TNumeroArticle site, TNumeroArticle remplacement, const Semaines& s) override {
    Noter("cours", site, remplacement, s == Semaines::Tous());
  }
  void ChangerSiteDesRessources(TNumeroArticle site, TNumeroArticle remplacement) override {
    Noter("salles", site, remplacement, true);
  }
  void Noter(const char* quoi, TNumeroArticle site, TNumeroArticle remplacement, bool tout) {
    // A nested command of the other table, as theirs will be.
    TCommandeEnCours enCours(0x80070201);
    appels.push_back({quoi, site.Valeur, remplacement.Valeur, tout, NombreCodesCommandeEnCours(),
                      CodeCommandeEnCours()});
  }
  std::vector<Appel> appels;
};

class SuppressionSites : public BaseSites {
 protected:
  // The default site (40), Nord (80), Sud (120): six travel records.
  SuppressionSites() {
    Ouvrir();
    Requete(CM_CREER_SITE, 0, ParametresCreation("Nord", 0));
    Requete(CM_CREER_SITE, 0, ParametresCreation("Sud", 0));
    sites->ModuleSites().References = &references;
    serveur.modifications.clear();
  }
  ~SuppressionSites() override { sites->ModuleSites().References = nullptr; }
  ReferencesEnregistrees references;
};

// The courses of the site lose it, its rooms go to the default site, its
// travel records go, all inside the deletion's command, then the site.
TEST_F(SuppressionSites, SupprimerUnSitePasseParLesCoursLesSallesEtSesTrajets) {
  EXPECT_EQ(Requete(CM_SUPPRIMER_SITE, 80), Octets({"01"}));
  EXPECT_EQ(references.appels, (std::vector<Appel>{{"cours", 2, 0, true, 2, CM_SUPPRIMER_SITE},
                                                   {"salles", 2, 1, true, 2, CM_SUPPRIMER_SITE}}));
  EXPECT_EQ(NombreSites(), 2u);
  EXPECT_EQ(Trajets(), (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>>{{1, 3, 0}, {3, 1, 0}}));
  // Four travel deletions, then the site's.
  ASSERT_EQ(serveur.modifications.size(), 5u);
  EXPECT_EQ(serveur.modifications.back()[0], 2);
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(serveur.modifications.back().data() + 5), 80);
}

// The answer to a list deletion is the result byte 1 and an empty list,
// whatever was deleted, refused (the default site) or unknown.
TEST_F(SuppressionSites, LaSuppressionDUneListeRepondUnEtUneListeVide) {
  EXPECT_EQ(Requete(CM_SUPPRIMER_SITES_DU_TABLEAU, 0, Liste({120, 40, 7, 80})), Octets({"01 00 00 00 00"}));
  EXPECT_EQ(NombreSites(), 1u);
  EXPECT_EQ(NombreTrajets(), 0u);
  EXPECT_EQ(sites->SiteParDefaut(2), TNumeroArticle(1));
  EXPECT_EQ(Requete(CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU, 0, Liste({})), Octets({"01"}));
}

TEST_F(SuppressionSites, SupprimerTousGardeLeSiteParDefaut) {
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_LES_SITES), Octets({"01"}));
  EXPECT_EQ(NombreSites(), 1u);
  EXPECT_EQ(NombreTrajets(), 0u);
  EXPECT_EQ(sites->NomSite(TNumeroArticle(1)), "Site principal");
  EXPECT_EQ(references.appels.size(), 4u);
}

// A list rename renames the first site and leaves the others on the
// name now taken, still answering True; an unknown record answers False;
// the default site is skipped, though it can be recoloured.
TEST_F(SuppressionSites, RenommerUneListeSArreteAuxNomsPris) {
  const OctetsV nom = Octets({"03", MorceauOctets::Texte("Est"), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"});
  ASSERT_EQ(nom.size(), 31u);
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_TABLEAU_SITES, 0, Concat(nom, Liste({40, 80, 120}))), Octets({"01"}));
  EXPECT_EQ(sites->NomSite(TNumeroArticle(1)), "Site principal");
  EXPECT_EQ(sites->NomSite(TNumeroArticle(2)), "Est");
  EXPECT_EQ(sites->NomSite(TNumeroArticle(3)), "Sud");
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_TABLEAU_SITES, 0, Concat(nom, Liste({120, 7}))), Octets({"00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_COULEUR_TABLEAU_SITES, 0, Concat(Octets({"07 00 00 00"}), Liste({40, 120}))),
            Octets({"01"}));
  EXPECT_EQ(Emplacement(DisqueSites(), LS, 1), FormeSite(1, "Site principal", 1, 7));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_TABLEAU_SITES, 0, Concat(nom, Liste({}))), Octets({"01"}));
  EXPECT_EQ(Requete(CM_MODIFIER_NOM_TABLEAU_SITES, 0, nom), Octets({"00"}));
}

// --- travel records

TEST_F(SuppressionSites, UnTrajetNeSeCreeQuEntreSitesConnusEtUneFoisParPaire) {
  const auto creer = [this](std::int32_t a, std::int32_t b, std::int32_t v) {
    OctetsV p(12);
    EcrirePetitBoutiste<std::int32_t>(p.data(), a);
    EcrirePetitBoutiste<std::int32_t>(p.data() + 4, b);
    EcrirePetitBoutiste<std::int32_t>(p.data() + 8, v);
    return Requete(CM_CREER_TRAJETSITE, 0, p);
  };
  EXPECT_EQ(creer(2, 9, 10), Octets({"00"}));  // unknown site: refused before anything
  EXPECT_EQ(creer(2, 2, -1), Octets({"01 70 00 00 00"}));
  EXPECT_EQ(creer(2, 2, 5), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(creer(2, 3, 5), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(NombreTrajets(), 7u);
  // The value of one record, then of a list.
  EXPECT_EQ(Requete(CM_MODIFIER_DUREETRAJET_TRAJETSITE, 16, Octets({"2D 00 00 00"})), Octets({"01"}));
  EXPECT_EQ(Requete(CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE, 0,
                    Concat(Octets({"F8 FF FF FF"}), Liste({32, 48, 999}))),
            Octets({"00"}));
  const OctetsV disque = DisqueTrajets();
  EXPECT_EQ(Emplacement(disque, LT, 1), Octets({"01 00 00 00 02 00 00 00 01 00 00 00 2D 00 00 00"}));
  EXPECT_EQ(Emplacement(disque, LT, 2), Octets({"02 00 00 00 01 00 00 00 02 00 00 00 F8 FF FF FF"}));
  EXPECT_EQ(Emplacement(disque, LT, 3), Octets({"03 00 00 00 03 00 00 00 01 00 00 00 F8 FF FF FF"}));
}

// The travel file names its sites by serial; it is read into record
// numbers whichever of the two files comes first, and a record naming an
// unknown site is dropped.
class OrdreDeLecture : public BaseSites, public ::testing::WithParamInterface<bool> {};

TEST_P(OrdreDeLecture, LesTrajetsSontLusApresLesSites) {
  // Serials 7 and 3 at record numbers 1 and 2; serial 5 is nobody.
  Ouvrir(Fichier(LS, {FormeSite(7, "Site principal", 1, 0), FormeSite(3, "Nord", 0, 0)}),
         Fichier(LT, {FormeTrajet(1, 7, 3, 12), FormeTrajet(4, 3, 7, -2), FormeTrajet(2, 5, 7, 1)}), GetParam());
  EXPECT_EQ(Trajets(), (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>>{{1, 2, 12}, {2, 1, -2}}));
  // Counters from the files: the next site is serial 8, the next travel record 5.
  EXPECT_EQ(Requete(CM_CREER_SITE, 0, ParametresCreation("Sud", 0)), Octets({"01 78 00 00 00"}));
  EXPECT_EQ(sites->IdentSite(TNumeroArticle(3)), TNumeroSerie(8));
  EXPECT_EQ(Emplacement(DisqueTrajets(), LT, 4), FormeTrajet(5, 8, 7, 0));
  // The records write their sites' serials back.
  EXPECT_EQ(Requete(CM_MODIFIER_DUREETRAJET_TRAJETSITE, 16, Octets({"0D 00 00 00"})), Octets({"01"}));
  EXPECT_EQ(Emplacement(DisqueTrajets(), LT, 1), FormeTrajet(1, 7, 3, 13));
}

INSTANTIATE_TEST_SUITE_P(Cas, OrdreDeLecture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TrajetsDAbord" : "SitesDAbord"; });

// --- settings

struct ParametresEnregistres : IParametresBaseSites {
  void EnregistrerParametres() override { ++enregistrements; }
  int enregistrements = 0;
};

class ParametresSites : public BaseSites {
 protected:
  ParametresSites() {
    sites->ParametresBase = &parametres;
    sites->InitialiserParametres();
  }
  ~ParametresSites() override { sites->ParametresBase = nullptr; }
  OctetsV Octets36() const {
    const auto o = sites->EcrireParametres();
    return OctetsV(o.begin(), o.end());
  }
  ParametresEnregistres parametres;
};

// The defaults put the pauses at places 1, max(places/2, 3) and
// max(places, that + 3) - 1, inactive, and allow 3 site changes a day.
struct CasDefauts {
  std::int32_t places;
  const char* octets;
};

class DefautsParametres : public ParametresSites, public ::testing::WithParamInterface<CasDefauts> {};

TEST_P(DefautsParametres, LesPausesSuiventLaGrille) {
  grille.placesParJour = GetParam().places;
  sites->InitialiserParametres();
  EXPECT_EQ(Octets36(), Octets({GetParam().octets}));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DefautsParametres,
    ::testing::Values(CasDefauts{20, "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 "
                                     "03 00 00 00 03 00 00 00"},
                      CasDefauts{6, "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 05 00 00 00 "
                                    "03 00 00 00 03 00 00 00"},
                      CasDefauts{4, "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 05 00 00 00 "
                                    "03 00 00 00 03 00 00 00"}));

struct CasCommandeParametre {
  const char* nom;
  std::uint32_t code, valeur;
  OctetsV parametres;
  const char* octets;  // the 36 bytes after the command
  RequeteDiffusee diffusee;
};
void PrintTo(const CasCommandeParametre& c, std::ostream* os) { *os << c.nom; }

class CommandeParametre : public ParametresSites, public ::testing::WithParamInterface<CasCommandeParametre> {};

// Each setting stored at its offset, the parameters saved, the request sent
// to the clients; the same value again changes and sends nothing.
TEST_P(CommandeParametre, ChangeSesOctetsEtDiffuseUneFois) {
  const auto& c = GetParam();
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), Octets({"01"}));
  EXPECT_EQ(Octets36(), Octets({c.octets}));
  EXPECT_EQ(serveur.requetes, std::vector<RequeteDiffusee>{c.diffusee});
  EXPECT_EQ(parametres.enregistrements, 1);
  EXPECT_EQ(Requete(c.code, c.valeur, c.parametres), Octets({"00"}));
  EXPECT_EQ(serveur.requetes.size(), 1u);
  EXPECT_EQ(parametres.enregistrements, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeParametre,
    ::testing::Values(
        CasCommandeParametre{"Mode", CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"02"}),
                             "02 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"02"})}},
        CasCommandeParametre{"Pause1", CM_MODIFIER_ACTIVATIONPAUSESITE1, 0, Octets({"01"}),
                             "00 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_ACTIVATIONPAUSESITE1, 0, Octets({"01"})}},
        CasCommandeParametre{"Pause2", CM_MODIFIER_ACTIVATIONPAUSESITE2, 0, Octets({"01"}),
                             "00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_ACTIVATIONPAUSESITE2, 0, Octets({"01"})}},
        CasCommandeParametre{"Pause3", CM_MODIFIER_ACTIVATIONPAUSESITE3, 0, Octets({"01"}),
                             "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 01 00 00 00 13 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_ACTIVATIONPAUSESITE3, 0, Octets({"01"})}},
        CasCommandeParametre{"Place1", CM_MODIFIER_POSITIONPAUSESITE1, 2, {},
                             "00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_POSITIONPAUSESITE1, 2, {}}},
        CasCommandeParametre{"Place2", CM_MODIFIER_POSITIONPAUSESITE2, 0xFFFFFFFF, {},
                             "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 FF FF FF FF 00 00 00 00 13 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_POSITIONPAUSESITE2, 0xFFFFFFFF, {}}},
        CasCommandeParametre{"Place3", CM_MODIFIER_POSITIONPAUSESITE3, 40, {},
                             "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 28 00 00 00 03 00 00 00 03 00 00 00",
                             {CM_MODIFIER_POSITIONPAUSESITE3, 40, {}}},
        CasCommandeParametre{"MaxProfs", CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 1, {},
                             "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 01 00 00 00 03 00 00 00",
                             {CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 1, {}}},
        CasCommandeParametre{"MaxEleves", CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, 0, {},
                             "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 03 00 00 00 00 00 00 00",
                             {CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, 0, {}}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ParametresSites, UnCodeInconnuOuUnOctetManquantNeChangeRien) {
  const OctetsV avant = Octets36();
  EXPECT_EQ(Requete(0x8032020A, 5), Octets({"00"}));
  EXPECT_EQ(Requete(CM_MODIFIER_ACTIVATIONSITE, 1), Octets({"00"}));
  EXPECT_EQ(Octets36(), avant);
  EXPECT_TRUE(serveur.requetes.empty());
}

// What the placement engine reads of the settings: the pauses in order up
// to the first inactive one, the maxima by genre, the last place elsewhere.
TEST_F(ParametresSites, LesPausesUtiliseesSArretentALaPremiereInactive) {
  grille.placesParJour = 8;
  Requete(CM_MODIFIER_ACTIVATIONPAUSESITE1, 0, Octets({"01"}));
  Requete(CM_MODIFIER_ACTIVATIONPAUSESITE3, 0, Octets({"01"}));
  EXPECT_TRUE(sites->PausesUtilisees().empty());  // sites used without pauses
  Requete(CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"02"}));
  EXPECT_EQ(sites->PausesUtilisees(), std::vector<std::int32_t>{1});
  EXPECT_FALSE(sites->PauseActive(0));
  EXPECT_EQ(sites->PositionPause(0), 7);
  EXPECT_EQ(sites->PositionPause(4), 7);
  Requete(CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 1);
  EXPECT_EQ(sites->MaxChangementsSite(0), 1);
  EXPECT_EQ(sites->MaxChangementsSite(4), 3);
  EXPECT_EQ(sites->MaxChangementsSite(5), 8);
}

// The preference block of the base stores the sites object's 36 bytes as
// they stand (the item after the journal's days, 47 bytes before the end of
// a block whose texts are empty), and gives them back to it when read.
TEST_F(ParametresSites, LeBlocDesPreferencesGardeLesReglagesDesSites) {
  planning->Parametres.PremiereDate = essai_bloc::kPremiereDate;
  Requete(CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"02"}));
  Requete(CM_MODIFIER_ACTIVATIONPAUSESITE2, 0, Octets({"01"}));
  Requete(CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, 0x01020304);
  const OctetsV reglages = Octets({"02 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 "
                                   "03 00 00 00 04 03 02 01"});
  OctetsV attendu = essai_bloc::BlocParDefaut();
  std::copy(reglages.begin(), reglages.end(), attendu.end() - 83);
  EXPECT_EQ(EcrirePreferencesBase(*planning), attendu);

  sites->InitialiserParametres();
  ASSERT_EQ(LirePreferencesBase(*planning, attendu), 0);
  EXPECT_EQ(Octets36(), reglages);
  EXPECT_EQ(sites->MaxChangementsSite(1), 0x01020304);
}

// A base whose block predates the site settings: the sites take their
// defaults for the grid, whatever the previous base had set.
TEST_F(ParametresSites, UneBaseSansReglagesDeSitesPrendLesDefauts) {
  Requete(CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"01"}));
  Requete(CM_MODIFIER_POSITIONPAUSESITE1, 7);
  sites->CreerTables();
  ASSERT_NE(planning->TablesXi[kGenreTableSites], nullptr);
  ASSERT_EQ(LirePreferencesBase(*planning, essai_bloc::Bloc405()), 0);
  EXPECT_EQ(Octets36(), Octets({"00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 13 00 00 00 "
                                "03 00 00 00 03 00 00 00"}));
  // Its tables go too: the base's tables are made again after the block.
  EXPECT_EQ(planning->TablesXi[kGenreTableSites], nullptr);
  EXPECT_EQ(planning->TablesXi[kGenreTableTrajetsSites], nullptr);
}

// Without a grid of its own, the sites object follows the grid of its
// context: a new grid gives it the pauses of the new day at once, and a base
// whose block predates the site settings the pauses of the block's grid
// (here 3 hours of 2 places), not those of a day of 20 places.
TEST_F(ParametresSites, SansGrillePropreLesSitesSuiventCelleDuContexte) {
  sites->Grille = nullptr;
  Requete(CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"01"}));
  ASSERT_TRUE(planning->Grille.Definir(6, 10, 2));
  ASSERT_TRUE(ChangerGrille(*planning, 4, 2));
  EXPECT_EQ(Octets36(), Octets({"00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00 07 00 00 00 "
                                "03 00 00 00 03 00 00 00"}));
  EXPECT_EQ(sites->PositionPause(4), 7);
  EXPECT_EQ(sites->MaxChangementsSite(5), 8);

  Requete(CM_MODIFIER_ACTIVATIONSITE, 0, Octets({"01"}));
  OctetsV bloc = essai_bloc::Bloc405();
  bloc[6] = 6;   // places per day
  bloc[10] = 3;  // hours per day
  bloc.erase(bloc.begin() + 148 + 18 * 6, bloc.begin() + 148 + 18 * 20);
  ASSERT_EQ(LirePreferencesBase(*planning, bloc), 0) << int(GlobalesBase().MotifInterruptionLecture);
  EXPECT_EQ(planning->Grille.PlacesParJour, 6);
  EXPECT_EQ(Octets36(), Octets({"00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 05 00 00 00 "
                                "03 00 00 00 03 00 00 00"}));
}

// --- used sites of a course

struct CoursEssai : ICoursSites {
  TNumeroArticle site;
  Semaines domaine = Semaines::Tous(), potentiel = Semaines::Tous();
  std::vector<TSalle> salles;
  TNumeroArticle SiteCoursCourant() override { return site; }
  Semaines DomaineCoursCourant() override { return domaine; }
  Semaines DomainePotentielCoursCourant() override { return potentiel; }
  std::vector<TSalle> SallesCoursCourant(const Semaines& s) override {
    std::vector<TSalle> retenues;
    for (const TSalle& salle : salles)
      if (semaines::SeRencontrent(salle.Semaines, s)) retenues.push_back(salle);
    return retenues;
  }
};

// A room of the course (its relation numbered 100 more), on a site (0: none).
ICoursSites::TSalle Salle(std::uint32_t salle, std::uint32_t site, std::initializer_list<int> s) {
  return {TNumeroArticle(salle), TNumeroArticle(salle + 100), TNumeroArticle(site), Semaines::De(s)};
}

class SitesUtilises : public BaseSites {
 protected:
  // The default site 1, Nord 2, Sud 3.
  SitesUtilises() {
    Ouvrir();
    Requete(CM_CREER_SITE, 0, ParametresCreation("Nord", 0));
    Requete(CM_CREER_SITE, 0, ParametresCreation("Sud", 0));
    sites->Cours = &cours;
  }
  ~SitesUtilises() override { sites->Cours = nullptr; }
  CoursEssai cours;
};

TEST_F(SitesUtilises, UnCoursAvecSonSiteNADQuUneEntree) {
  cours.site = TNumeroArticle(3);
  cours.domaine = Semaines::De({1, 2, 3});
  cours.salles = {Salle(1, 2, {1}), Salle(2, 1, {1})};
  std::unique_ptr<TUsedSites> utilises;
  EXPECT_TRUE(sites->CreerSitesUtilises(utilises, Semaines::De({2, 3, 4}), true, false));
  ASSERT_EQ(utilises->Nombre(), 1);
  EXPECT_EQ(utilises->Entree(TNumeroArticle(3))->Semaines, Semaines::De({2, 3}));
  // With the potential weeks instead.
  cours.potentiel = Semaines::De({4, 9});
  EXPECT_TRUE(sites->CreerSitesUtilises(utilises, Semaines::De({2, 3, 4}), false, false));
  EXPECT_EQ(utilises->Entree(TNumeroArticle(3))->Semaines, Semaines::De({4}));
}

// Rooms on two sites conflict only when they share a week; a room without
// a site stands for the default site; weeks outside the asked ones count
// for nothing.
struct CasSalles {
  const char* nom;
  std::vector<ICoursSites::TSalle> salles;
  bool compatibles;
  std::vector<std::uint32_t> sitesUtilises;
};
void PrintTo(const CasSalles& c, std::ostream* os) { *os << c.nom; }

class SallesDuCours : public SitesUtilises, public ::testing::WithParamInterface<CasSalles> {};

TEST_P(SallesDuCours, DonnentLeursSitesEtLeursConflits) {
  cours.salles = GetParam().salles;
  std::unique_ptr<TUsedSites> utilises;
  EXPECT_EQ(sites->CreerSitesUtilises(utilises, Semaines::De({1, 2, 3, 4}), true, true), GetParam().compatibles);
  std::vector<std::uint32_t> vus;
  for (TUsedSite* e : utilises->Liste()) vus.push_back(e->Site.Valeur);
  EXPECT_EQ(vus, GetParam().sitesUtilises);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SallesDuCours,
    ::testing::Values(
        CasSalles{"DeuxSitesSemainesDisjointes", {Salle(1, 2, {1, 2}), Salle(2, 3, {3, 4})}, true, {2, 3}},
        CasSalles{"DeuxSitesUneSemaineCommune", {Salle(1, 2, {1, 2}), Salle(2, 3, {2, 4})}, false, {2, 3}},
        CasSalles{"SalleSansSiteAuSiteParDefaut", {Salle(1, 0, {1}), Salle(2, 1, {1})}, true, {1}},
        CasSalles{"SemainesHorsDeLaDemande", {Salle(1, 2, {1}), Salle(2, 3, {9})}, true, {2}},
        CasSalles{"AucuneSalle", {}, true, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SitesUtilises, LesUtilisateursDUnSiteSontGardesEtLesConflitsExtraits) {
  cours.salles = {Salle(1, 2, {1, 2}), Salle(2, 2, {5}), Salle(3, 3, {2, 3})};
  std::unique_ptr<TUsedSites> utilises;
  EXPECT_FALSE(sites->CreerSitesUtilises(utilises, Semaines::Tous(), true, true));
  TUsedSite* nord = utilises->Entree(TNumeroArticle(2));
  ASSERT_NE(nord, nullptr);
  EXPECT_EQ(nord->NombreUtilisateurs(), 2);
  std::vector<std::uint32_t> salles;
  int position = -1;
  for (const TUsedSite* u = nullptr; nord->UtilisateurSuivant(position, u);) salles.push_back(u->Ressource().Valeur);
  EXPECT_EQ(salles, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(position, -1);
  std::unique_ptr<TUsedSites> conflits;
  EXPECT_TRUE(utilises->ExtraireSitesEnConflit(Semaines::Tous(), conflits));
  EXPECT_EQ(conflits->Nombre(), 2);
  EXPECT_EQ(conflits->Semaines(), Semaines::De({2}));
  EXPECT_FALSE(utilises->ExtraireSitesEnConflit(Semaines::De({5}), conflits));
}

// A set made without a default site: a room without a site brings site 0;
// an addition with no week left in the set creates nothing.
TEST(EnsembleSitesUtilises, SansSiteParDefautUneSalleSansSiteDonneLeSiteZero) {
  TUsedSites ensemble(nullptr, true, TNumeroArticle(), Semaines::De({3, 4}));
  ensemble.AjouterSite(TNumeroArticle(), Semaines::De({3}));
  ASSERT_NE(ensemble.Entree(TNumeroArticle()), nullptr);
  ensemble.AjouterSite(TNumeroArticle(2), Semaines::De({5}));
  EXPECT_EQ(ensemble.Nombre(), 1);
}

// The derived sets: restricted to some weeks, replaced by another set
// where it covers, merged as a copy or in place.
TEST(EnsembleSitesUtilises, RestreindreRemplacerEtFusionner) {
  TUsedSitesAvecUtilisateurs ensemble(nullptr, true, TNumeroArticle(9), Semaines::Tous());
  ensemble.AjouterSite(TNumeroArticle(1), Semaines::De({1, 2}), TNumeroArticle(5), TNumeroArticle(50));
  ensemble.AjouterSite(TNumeroArticle(2), Semaines::De({3, 4}), TNumeroArticle(6), TNumeroArticle(60));
  ensemble.AjouterSite(TNumeroArticle(1), Semaines::De({7}), TNumeroArticle(7), TNumeroArticle(70));

  TUsedSites autre(nullptr, true, TNumeroArticle(9), Semaines::Tous());
  autre.AjouterSite(TNumeroArticle(3), Semaines::De({2, 3}));
  const auto remplace = ensemble.Remplacer(&autre);
  ASSERT_EQ(remplace->Nombre(), 3);
  EXPECT_EQ(remplace->Entree(TNumeroArticle(1))->Semaines, Semaines::De({1, 7}));
  EXPECT_EQ(remplace->Entree(TNumeroArticle(2))->Semaines, Semaines::De({4}));
  EXPECT_EQ(remplace->Entree(TNumeroArticle(3))->Semaines, Semaines::De({2, 3}));
  EXPECT_EQ(remplace->Entree(TNumeroArticle(1))->NombreUtilisateurs(), 0);
  EXPECT_EQ(ensemble.Remplacer(nullptr)->Nombre(), 0);

  std::unique_ptr<TUsedSites> copie;
  TUsedSites* fusion = ensemble.Fusionner(&autre, true, copie);
  ASSERT_EQ(fusion, copie.get());
  EXPECT_EQ(fusion->Nombre(), 3);
  EXPECT_EQ(fusion->Entree(TNumeroArticle(1))->NombreUtilisateurs(), 2);
  EXPECT_EQ(ensemble.Nombre(), 2);

  TypeDomaineHebdomadaire reste;
  ensemble.Restreindre(Semaines::De({2, 4, 9}), reste);
  EXPECT_EQ(reste, Semaines::De({2, 4}));
  EXPECT_EQ(ensemble.Semaines(), Semaines::De({2, 4}));
  ensemble.Restreindre(Semaines::De({4}), reste);
  EXPECT_EQ(ensemble.Nombre(), 1);
  EXPECT_EQ(ensemble.Entree(TNumeroArticle(1)), nullptr);
  EXPECT_EQ(ensemble.Fusionner(&autre, false, copie), &ensemble);
  EXPECT_EQ(ensemble.Nombre(), 2);
}

// --- travel constraints

// A forbidden span reaches (days - 1) / 7 weeks rounded up, or weeks - 1,
// beyond a course's weeks; the smallest integer, below the week codes, is
// the longest span, and no day count overflows.
struct CasMarge {
  std::int32_t valeur;
  std::int32_t jours, semaines, marge;
};

class MargeDInterdiction : public ::testing::TestWithParam<CasMarge> {};

TEST_P(MargeDInterdiction, DonneLesSemainesAutourDuCours) {
  TUsedTrajetSiteInterdit trajet(TNumeroArticle(1), TNumeroArticle(2), GetParam().valeur);
  std::int32_t jours = -7, semaines = -7;
  EXPECT_TRUE(trajet.Interdiction(jours, semaines));
  EXPECT_EQ(jours, GetParam().jours);
  EXPECT_EQ(semaines, GetParam().semaines);
  TUsedTrajetsSites contraintes;
  contraintes.NouveauTrajet(1, TNumeroArticle(1), TNumeroArticle(2), GetParam().valeur);
  EXPECT_EQ(contraintes.Marge(1), GetParam().marge);
  EXPECT_EQ(contraintes.Marge(0), 0);
  EXPECT_EQ(contraintes.NombreTrajets(1), 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, MargeDInterdiction,
                         ::testing::Values(CasMarge{-1, 1, 0, 0}, CasMarge{-2, 2, 0, 1}, CasMarge{-8, 8, 0, 1},
                                           CasMarge{-9, 9, 0, 2}, CasMarge{kTrajetInterditSemaine, 0, 1, 0},
                                           CasMarge{kTrajetInterdit2Semaines, 0, 2, 1},
                                           CasMarge{kTrajetInterdit4Semaines, 0, 4, 3}, CasMarge{INT_MIN, 0, 4, 3},
                                           CasMarge{-2147483644, 2147483644, 0, 306783378}));

TEST(TrajetSiteDuree, LesMinutesDeviennentDesPlacesTronquees) {
  EXPECT_EQ(TUsedTrajetSiteDuree(TNumeroArticle(1), TNumeroArticle(2), 59).DureeEnPlaces(1), 0);
  EXPECT_EQ(TUsedTrajetSiteDuree(TNumeroArticle(1), TNumeroArticle(2), 45).DureeEnPlaces(2), 1);
  EXPECT_EQ(TUsedTrajetSiteDuree(TNumeroArticle(1), TNumeroArticle(2), INT_MAX).DureeEnPlaces(4), 143165576);
  std::int32_t jours = 1, semaines = 1;
  EXPECT_FALSE(TUsedTrajetSiteInterdit(TNumeroArticle(1), TNumeroArticle(2), 0).Interdiction(jours, semaines));
  EXPECT_EQ(jours + semaines, 0);
}

// Forbidden travels from a used site widen forward, to it backward; an
// empty set and the whole year stay as they are.
TEST(ContraintesTrajets, ElargissentLeDomaineDansLesDeuxSens) {
  TUsedTrajetsSites contraintes;
  contraintes.NouveauTrajet(1, TNumeroArticle(1), TNumeroArticle(2), -9);
  contraintes.NouveauTrajet(0, TNumeroArticle(3), TNumeroArticle(1), kTrajetInterdit2Semaines);
  contraintes.NouveauTrajet(0, TNumeroArticle(2), TNumeroArticle(1), 30);
  Semaines elargi;
  EXPECT_TRUE(contraintes.ElargirDomaine(Semaines::De({10, 20}), elargi));
  EXPECT_EQ(elargi, Semaines::De({9, 10, 11, 12, 19, 20, 21, 22}));
  EXPECT_FALSE(contraintes.ElargirDomaine(Semaines::Vide(), elargi));
  EXPECT_EQ(elargi, Semaines::Vide());
  EXPECT_FALSE(contraintes.ElargirDomaine(Semaines::Tous(), elargi));
  EXPECT_EQ(elargi, Semaines::Tous());
  EXPECT_EQ(contraintes.NombreTrajets(0), 1);
  EXPECT_NE(contraintes.TrouverTrajet(0, 0, TNumeroArticle(1), TNumeroArticle(2)), nullptr);
  EXPECT_EQ(contraintes.TrouverTrajet(0, 1, TNumeroArticle(1), TNumeroArticle(2)), nullptr);
}

// The constraints of the used sites read from the travel table: records
// from a used site in direction 1, to it in direction 0.
TEST_F(SitesUtilises, LesTrajetsDesSitesUtilisesSontLusDansLesDeuxSens) {
  ASSERT_TRUE(sites->ModuleTrajets().AllerAPaire(TNumeroArticle(2), TNumeroArticle(3)));
  Requete(CM_MODIFIER_DUREETRAJET_TRAJETSITE, std::uint32_t(sites->ModuleTrajets().IdentifiantCourant().Valeur),
          Octets({"F7 FF FF FF"}));
  ASSERT_TRUE(sites->ModuleTrajets().AllerAPaire(TNumeroArticle(1), TNumeroArticle(2)));
  Requete(CM_MODIFIER_DUREETRAJET_TRAJETSITE, std::uint32_t(sites->ModuleTrajets().IdentifiantCourant().Valeur),
          Octets({"FE FF FF FF"}));
  cours.site = TNumeroArticle(2);
  std::unique_ptr<TUsedSites> utilises;
  ASSERT_TRUE(sites->CreerSitesUtilises(utilises, Semaines::Tous(), true, false));
  TUsedTrajetsSites contraintes(*sites, *utilises);
  EXPECT_EQ(contraintes.Nombre(1, 1), 1);
  EXPECT_EQ(contraintes.Nombre(1, 0), 1);
  EXPECT_EQ(contraintes.Nombre(0, 1), 1);
  EXPECT_EQ(contraintes.Nombre(0, 0), 1);
  EXPECT_EQ(contraintes.Marge(1), 2);
  EXPECT_EQ(contraintes.Marge(0), 1);
  ASSERT_NE(contraintes.TrouverTrajet(1, 1, TNumeroArticle(2), TNumeroArticle(3)), nullptr);
  EXPECT_EQ(contraintes.TrouverTrajet(1, 1, TNumeroArticle(2), TNumeroArticle(3))->Valeur, -9);
  EXPECT_EQ(contraintes.TrouverTrajet(1, 0, TNumeroArticle(2), TNumeroArticle(1))->Valeur, -2);
}

}  // namespace
