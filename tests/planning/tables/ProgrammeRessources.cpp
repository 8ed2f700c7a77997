// The resources, calendars and families as the program installs them (the
// one routine that installs every module): a calendar deleted moves its
// classes and parts, a place deleted leaves no teacher living there, a
// teacher's password never broadcast nor streamed, and a base of every genre saved and
// read again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "BaseProgramme.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Famille.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Partition.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"
#include "planning/base/TablesBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/FluxBase.h"
#include "planning/tables/Ressource.h"
#include "platform/rtl/PetitBoutiste.h"

using essai_pays::Chaine;
using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

class RessourcesProgramme : public BaseProgramme {
 protected:
  static TModuleRessource& Ressources() { return *ModuleRessource(); }
  static TNumeroArticle Ressource(std::uint8_t genre, std::string_view nom) {
    const TNumeroArticle n = Ressources().CreerRessource(genre, nom.substr(0, 3), nom);
    EXPECT_NE(n.Valeur, 0u) << nom;
    return n;
  }
  // The record of the resource of that genre and name, found by key 9.
  static TArticleRessource Article(std::uint8_t genre, std::string_view nom) {
    return essai_ressources::ArticleRessourceNomme(genre, nom);
  }
  // A field of a resource changed and rewritten as a command would.
  template <class F>
  static void Changer(TNumeroArticle n, F f) {
    essai_ressources::ChangerRessource(n, f);
  }
};

TEST_F(RessourcesProgramme, UneNouvelleBaseAUnCalendrierParDefautEtUneRessourceBlancheParGenre) {
  TModuleCalendrier& calendriers = *ModuleCalendrier();
  EXPECT_EQ(XiNombreArticles(calendriers.Table()), 1u);
  ASSERT_TRUE(calendriers.AllerAParDefaut());
  EXPECT_TRUE(calendriers.ArticleCourant().Nom.Vide());
  for (std::uint8_t g = 0; g < GR_Nombre; ++g) {
    EXPECT_NE(Ressources().RessourceParDefaut(g).Valeur, 0u) << int(g);
    EXPECT_EQ(Ressources().NombreRessourcesDuGenre(g), 0) << int(g);
  }
  // A new class takes the default calendar.
  const TNumeroArticle c = Ressource(GR_Classe, "6A");
  ASSERT_TRUE(Ressources().AllerARessource(c));
  EXPECT_EQ(Ressources().ArticleCourant().Calendrier, calendriers.NumeroParDefaut().Valeur);
}

TEST_F(RessourcesProgramme, UnCalendrierSupprimeRenvoieSesClassesEtSesGroupesAuCalendrierParDefaut) {
  const std::int32_t trimestre = IdentifiantCree(Requete(CM_CREER_CALENDRIER, 0, Chaine("Trimestre")));
  TModuleCalendrier& calendriers = *ModuleCalendrier();
  const TNumeroArticle n = calendriers.Numero(TIdentifiant(trimestre));
  for (auto [genre, nom] : {std::pair{GR_Classe, "6A"}, {GR_Classe, "6B"}, {GR_Groupe, "Latin"}}) {
    ASSERT_TRUE(Ressources().AllerARessource(Ressource(genre, nom)));
    ASSERT_TRUE(Ressources().ModifierCalendrierRessourceCourante(n));
  }
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, std::uint32_t(trimestre)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_EQ(Diffusions(Table(GT_Calendriers)), (std::vector<std::uint8_t>{2}));

  EnregistrerEtRelire();
  const TNumeroArticle defaut = ModuleCalendrier()->NumeroParDefaut();
  ASSERT_NE(defaut.Valeur, 0u);
  EXPECT_EQ(XiNombreArticles(ModuleCalendrier()->Table()), 1u);
  EXPECT_EQ(Article(GR_Classe, "6A").Calendrier, defaut.Valeur);
  EXPECT_EQ(Article(GR_Classe, "6B").Calendrier, defaut.Valeur);
  EXPECT_EQ(Article(GR_Groupe, "Latin").Calendrier, defaut.Valeur);
}

TEST_F(RessourcesProgramme, UnLieuSupprimeNEstPlusLaVilleDAucunProfesseur) {
  const std::int32_t rennes = IdentifiantCree(Requete(CM_CREER_LIEU, 0, Chaine("Rennes")));
  const TNumeroArticle lieu = ModuleLieu()->Numero(TIdentifiant(rennes));
  Changer(Ressource(GR_Professeur, "Bernard"), [&](TArticleRessource& a) { a.Ville = lieu.Valeur; });
  EnregistrerEtRelire();
  ASSERT_EQ(Article(GR_Professeur, "Bernard").Ville, ModuleLieu()->Numero(TIdentifiant(rennes)).Valeur);

  EXPECT_EQ(Requete(CM_SUPPRIMER_LIEU, std::uint32_t(rennes)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), (std::vector<std::uint8_t>{1}));
  EnregistrerEtRelire();
  EXPECT_EQ(Article(GR_Professeur, "Bernard").Ville, 0u);
}

// The file keeps a teacher's password; what reaches the clients never.
TEST_F(RessourcesProgramme, LeMotDePasseDUnProfesseurNeQuitteJamaisLeServeur) {
  const TNumeroArticle n = Ressource(GR_Professeur, "Bernard");
  serveur.modifications.clear();
  Changer(n, [](TArticleRessource& a) { a.MotDePasse = "secret"; });
  const std::int32_t id = Ressources().Identifiant(n).Valeur;
  const OctetsV fichier = Fichier(".RES");
  ASSERT_GE(fichier.size(), std::size_t(id) + kTailleFormeRessource);
  EXPECT_EQ(fichier[std::size_t(id) + 228], 6);
  ASSERT_EQ(serveur.modifications.size(), 1u);
  const OctetsV& m = serveur.modifications[0];
  ASSERT_EQ(m.size(), 9u + kTailleFormeRessource);
  EXPECT_EQ(OctetsV(m.begin() + 9 + 228, m.begin() + 9 + 259), OctetsV(31, 0));
  // The rest is the file's.
  EXPECT_EQ(OctetsV(m.begin() + 9, m.begin() + 9 + 228),
            OctetsV(fichier.begin() + id, fichier.begin() + id + 228));
  EnregistrerEtRelire();
  EXPECT_EQ(Article(GR_Professeur, "Bernard").MotDePasse.Vue(), "secret");
}

// A client that streams the whole base learns no password: the resources'
// block is the file with the teacher's password field blanked, every other
// byte of the stream is the files' own, and the disk keeps the password.
TEST_F(RessourcesProgramme, LeFluxDeLaBaseNEmporteAucunMotDePasse) {
  const TNumeroArticle n = Ressource(GR_Professeur, "Bernard");
  Changer(n, [](TArticleRessource& a) { a.MotDePasse = "secret"; });
  EnregistrerEtRelire();
  TNumeroArticle relu;
  ASSERT_TRUE(Ressources().ParcourirRessourcesDuGenre(GR_Professeur, [&] {
    if (Ressources().ArticleCourant().Nom.Vue() != "Bernard") return false;
    relu = Ressources().NumeroCourant();
    return true;
  }));
  const auto id = std::size_t(Ressources().Identifiant(relu).Valeur);

  std::vector<std::pair<std::string, OctetsV>> blocs;
  ASSERT_NO_FATAL_FAILURE(BlocsDuFlux(blocs));
  bool vu = false;
  for (const auto& [extension, bloc] : blocs) {
    OctetsV attendu = Fichier(extension);
    if (extension == ".RES") {
      vu = true;
      ASSERT_GE(attendu.size(), id + kTailleFormeRessource);
      const OctetsV disque(attendu.begin() + std::ptrdiff_t(id + 228), attendu.begin() + std::ptrdiff_t(id + 235));
      EXPECT_EQ(disque, (OctetsV{6, 's', 'e', 'c', 'r', 'e', 't'}));
      std::fill_n(attendu.begin() + std::ptrdiff_t(id + 228), 31, 0);
    }
    EXPECT_EQ(bloc, attendu) << extension;
  }
  EXPECT_TRUE(vu);
}

// Resources of every genre, calendars and families: saved, read again and
// saved once more, every file the same bytes.
TEST_F(RessourcesProgramme, UneBaseDeChaqueGenreSeRelitEtSeReecritALIdentique) {
  ASSERT_NE(IdentifiantCree(Requete(CM_CREER_CALENDRIER, 0, Chaine("Semestre"))), 0);
  ASSERT_TRUE(ModuleFamille()->CreerFamille(GF_Salles, "Labos"));
  ASSERT_TRUE(ModuleFamille()->CreerFamille(GF_Professeurs, "Lettres"));
  const TNumeroArticle classe = Ressource(GR_Classe, "6A");
  Ressource(GR_Groupe, "Latin");
  Ressource(GR_Salle, "B12");
  Changer(Ressource(GR_Professeur, "Bernard"), [](TArticleRessource& a) {
    a.Prenom = "Anne";
    a.MotDePasse = "secret";
    a.Email = "anne@example.org";
    a.Date = 45000.5;
  });
  const TNumeroArticle partition = ModulePartition()->CreerPartition("Langues", classe);
  ASSERT_NE(partition.Valeur, 0u);
  EnregistrerEtRelire();
  std::vector<OctetsV> avant;
  for (const char* e : {".RES", ".CAL", ".FMR", ".PRT"}) avant.push_back(Fichier(e));
  EnregistrerEtRelire();
  ASSERT_TRUE(EnregistrerLaBase());
  std::size_t i = 0;
  for (const char* e : {".RES", ".CAL", ".FMR", ".PRT"}) EXPECT_EQ(Fichier(e), avant[i++]) << e;
  EXPECT_EQ(Article(GR_Professeur, "Bernard").Prenom.Vue(), "Anne");
  EXPECT_EQ(Article(GR_Professeur, "Bernard").Date, 45000.5);
}

// The texts of a resource, with what the other tables hold of it: the
// civility, the class of a part, the group of a room.
TEST_F(RessourcesProgramme, LesTextesPrennentCiviliteClasseEtGroupeDeSalles) {
  ASSERT_TRUE(ModuleCivilite()->CreerCivilite("Dr"));
  const TNumeroArticle mme = ModuleCivilite()->NumeroCourant();
  const TNumeroArticle dupont = Ressource(GR_Professeur, "DUPONT");
  Changer(dupont, [&](TArticleRessource& a) {
    a.Prenom = "Anne";
    a.Civilite = mme.Valeur;
  });
  const TNumeroArticle sansNom = Ressource(GR_Professeur, "X");
  Changer(sansNom, [&](TArticleRessource& a) {
    a.Nom = "";
    a.Prenom = "Anne";
    a.Civilite = mme.Valeur;
  });
  const TNumeroArticle classe = Ressource(GR_Classe, "3A");
  const TNumeroArticle langues = ModulePartition()->CreerPartition("Langues", classe);
  const TNumeroArticle latin = Ressource(GR_PartieNommee, "Latin");
  TArticlePartition p{};
  ASSERT_TRUE(XiLireArticle(ModulePartition()->Table(), langues.Valeur, &p));
  Changer(latin, [&](TArticleRessource& a) { a.Partition = p.IdentifiantPartition; });
  ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(classe, latin).Valeur, 0u);
  const TNumeroArticle labos = Ressource(GR_Salle, "Labos");
  Changer(labos, [](TArticleRessource& a) { a.NombreSalles = 3; });
  const TNumeroArticle b12 = Ressource(GR_Salle, "B12");
  ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(labos, b12).Valeur, 0u);

  TModuleRessource& r = Ressources();
  ASSERT_TRUE(r.AllerARessource(dupont));
  EXPECT_EQ(r.TexteNomEnseignant(true, true), "Dr DUPONT Anne");
  EXPECT_EQ(r.TexteNomEnseignant(false, true), "DUPONT Anne");
  EXPECT_EQ(r.TexteNomEnseignant(true, false), "Dr DUPONT");
  EXPECT_EQ(r.TexteMotDePasseRessource(true), std::string(r.ArticleCourant().MotDePasse.Longueur, '*'));
  ASSERT_TRUE(r.AllerARessource(sansNom));
  EXPECT_EQ(r.TexteNomEnseignant(true, true), "Dr Anne");
  ASSERT_TRUE(r.AllerARessource(classe));
  EXPECT_EQ(r.TexteNomEnseignant(true, true), "");
  EXPECT_EQ(r.TexteRessource(true, false, false), "3A 3A");
  ASSERT_TRUE(r.AllerARessource(latin));
  EXPECT_EQ(r.TexteRessource(false, false, true), "<3A> Latin");
  EXPECT_EQ(r.TexteRessource(false, true, false), "<Langues> Latin");
  EXPECT_EQ(r.TexteRessourceDeRattachement(), "3A");
  EXPECT_EQ(r.ComposantesDeClasse(classe), std::vector<TNumeroArticle>{latin});
  ASSERT_TRUE(r.AllerARessource(b12));
  EXPECT_EQ(r.TexteSalle(true), "B12 (Labos)");
  EXPECT_EQ(r.TexteSalle(false), "B12");
  EXPECT_FALSE(r.EstGroupeDeSalles());
  ASSERT_TRUE(r.AllerARessource(labos));
  EXPECT_TRUE(r.EstGroupeDeSalles());
  // A genre holding only its default resource counts none.
  EXPECT_EQ(r.NombreRessourcesDuGenre(GR_Groupe), 0);
  EXPECT_EQ(r.NombreRessourcesDuGenre(GR_Salle), 2);
}

// A room group of the site is visited, not its single rooms whose own site
// differs; a single room of a group takes its group's site.
TEST_F(RessourcesProgramme, LesSallesDUnSiteEtLeSiteDUneSalleDeGroupe) {
  TSites& sites = *InstanceSites();
  const TNumeroArticle defaut = sites.SiteParDefaut(2);
  const TNumeroArticle labos = Ressource(GR_Salle, "Labos");
  const TNumeroArticle b12 = Ressource(GR_Salle, "B12");
  const TNumeroArticle site(7);
  Changer(labos, [&](TArticleRessource& a) {
    a.NombreSalles = 3;
    a.Site = site.Valeur;
  });
  ASSERT_NE(ModuleRelationRessource()->CreerRelationRessource(labos, b12).Valeur, 0u);
  TModuleRessource& r = Ressources();
  std::vector<TNumeroArticle> vues;
  EXPECT_FALSE(r.ParcourirSallesDuSite(site, [&] { return r.AjouterRessourceCouranteListe(vues); }));
  EXPECT_EQ(vues, std::vector<TNumeroArticle>{labos});
  EXPECT_EQ(r.SiteDeSalle(b12), site);
  ASSERT_TRUE(r.AllerARessource(b12));
  EXPECT_EQ(r.ArticleCourant().Site, defaut.Valeur);
}

// --- the steps after a read that concern the resources

class EtapesRessources : public RessourcesProgramme {
 protected:
  static void ApresLectureVersion(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TypeVersion& version = GlobalesBase().VersionBaseCourante;
    version.Partie1 = a;
    version.Partie2 = b;
    version.Partie3 = c;
    version.Partie4 = 0;
    ApresLectureBase();
  }
};

// Below 3.1.0, every week of every resource is changed again when the
// publication file the base names is not on disk; with the file, or from
// 3.1.0, nothing.
TEST_F(EtapesRessources, AvantLa310SansFichierDePublicationToutesLesSemainesChangent) {
  const TNumeroArticle classe = Ressource(GR_Classe, "6A");
  auto vider = [&] { Changer(classe, [](TArticleRessource& a) { a.DomaineModifie = TypeDomaineHebdomadaire(); }); };
  auto toutes = [&] {
    EXPECT_TRUE(Ressources().AllerARessource(classe));
    return Ressources().ArticleCourant().DomaineModifie == TypeDomaineHebdomadaire::Tous();
  };
  vider();
  ApresLectureVersion(3, 1, 0);
  EXPECT_FALSE(toutes());
  const std::string publication = Chemin(".htm");
  outils::EcrireDisque(publication, {1});
  ContextePlanning().Parametres.FichierRacineHTML = publication;
  ApresLectureVersion(3, 0, 50);
  EXPECT_FALSE(toutes());
  ContextePlanning().Parametres.FichierRacineHTML = Chemin(".absent");
  ApresLectureVersion(3, 0, 50);
  EXPECT_TRUE(toutes());
}

// Under the CFA each teacher's service is the sum of its components and
// of its status's fixed second one: a larger service grows the third, a
// smaller one becomes the sum.
TEST_F(EtapesRessources, SousLeCFALeServiceDesProfesseursEstLaSommeDeSesParts) {
  TModuleStatut& statuts = *dynamic_cast<TModuleStatut*>(ContextePlanning().Modules[GT_Statuts].get());
  ASSERT_TRUE(statuts.AllerAParDefaut());
  const TNumeroArticle statut = statuts.NumeroCourant();
  const std::int32_t forfait = statuts.ArticleCourant().T2Forfait;
  const TNumeroArticle grand = Ressource(GR_Professeur, "Grand");
  const TNumeroArticle petit = Ressource(GR_Professeur, "Petit");
  for (auto [n, service] : {std::pair{grand, 100 + forfait}, {petit, 1}}) {
    Changer(n, [&, service = service](TArticleRessource& a) {
      a.Statut = statut.Valeur;
      a.QuotiteService = service;
      a.QuotiteT1 = 10;
      a.QuotiteT2 = 0;
      a.QuotiteT3 = 5;
    });
  }
  ApresLectureVersion(6, 0, 7);
  EXPECT_EQ(Article(GR_Professeur, "Grand").QuotiteT3, 5);
  ContextePlanning().Parametres.ActivationCFA = true;
  ApresLectureVersion(6, 0, 7);
  EXPECT_EQ(Article(GR_Professeur, "Grand").QuotiteT3, 5 + 100 - 15);
  EXPECT_EQ(Article(GR_Professeur, "Grand").QuotiteService, 100 + forfait);
  EXPECT_EQ(Article(GR_Professeur, "Petit").QuotiteService, 15 + forfait);
  EXPECT_EQ(Article(GR_Professeur, "Petit").QuotiteT3, 5);
}

}  // namespace
