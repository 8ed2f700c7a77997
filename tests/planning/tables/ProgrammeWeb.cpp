// The publication settings and the web entries as the program installs them
// (the one routine that installs every module): a new base holds the tree,
// a client's change reaches the file and the clients and survives the save,
// the read and the build that follows it; an entry sent through the request
// road reaches the resources' commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BaseProgramme.h"
#include "database/translation/ChangementDeLangue.h"
#include "planning/base/NomFichierHTML.h"
#include "planning/tables/DisponibiliteRessource.h"
#include "planning/tables/PublicationSurInternet.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SaisiesWeb.h"
#include "planning/tables/SaisiesWebTables.h"

using essai_pays::Chaine;
using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

const std::string kAnglais =
    "<chaines><chaine cle=\"SupPublicationSurInternetEspaceEnseignant\">Teachers</chaine>"
    "<chaine cle=\"SupPublicationSurInternetEspaceEtudiant\">Students</chaine></chaines>";

class WebProgramme : public BaseProgramme {
 protected:
  // The hooks a test gives the web entries' tables end with it.
  ~WebProgramme() override {
    if (auto* tables = dynamic_cast<TRessourcesWebTables*>(ModuleSaisiesWeb() ? ModuleSaisiesWeb()->Ressources : nullptr)) {
      tables->CommandeMotDePasse = nullptr;
      tables->CommandeAjouter = nullptr;
      tables->CommandeRetirer = nullptr;
    }
  }
  static TModulePublicationSurInternet& Publication() { return *ModulePublicationSurInternet(); }
  static std::uint32_t Nombre() { return XiNombreArticles(Publication().Table()); }
  static bool AllerA(std::string_view parent, std::int32_t rang, std::string_view nom) {
    const std::uint32_t p = Publication().ChercherNoeudPublication(0, parent, rang);
    return p != 0 && Publication().AllerAuNoeudExact(p, nom, 0);
  }
};

TEST_F(WebProgramme, LArbreDUneNouvelleBaseSurvitALaRelectureAvecLesChangementsDesClients) {
  const std::uint32_t n = Nombre();
  EXPECT_GT(n, 950u);
  // Its web pages' file is named after it, in the server's data folder.
  EXPECT_EQ(ContextePlanning().Parametres.FichierRacineHTML, NomFichierHTMLDeBase(Chemin()));
  EXPECT_NE(ContextePlanning().Parametres.FichierRacineHTML.find("/Dossier_HTML/Base/index.htm"), String::npos);
  EXPECT_EQ(Fichier(".PSI").size(), (n + 1) * 560u);
  ASSERT_TRUE(AllerA("Espace", 1, "EnteteNomTailleTexte"));
  const std::int32_t id = Publication().ArticleCourant().Identifiant;
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, std::uint32_t(id), Chaine("20")), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(kGenreTablePublication)), std::vector<std::uint8_t>{1});
  const std::uint32_t compteur = Publication().DernierNumeroNoeud();

  EnregistrerEtRelire();
  // The read built the tree again: nothing created, nothing deleted.
  EXPECT_EQ(Nombre(), n);
  EXPECT_EQ(Publication().DernierNumeroNoeud(), compteur);
  ASSERT_TRUE(AllerA("Espace", 1, "EnteteNomTailleTexte"));
  EXPECT_EQ(Publication().ArticleCourant().Valeur.Vue(), "20");
  EXPECT_EQ(Publication().ArticleCourant().Modifie, 1);
  // A build on request changes nothing either.
  EXPECT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT), OctetsV{1});
  EXPECT_TRUE(Diffusions(Table(kGenreTablePublication)).empty());
}

// A base whose section holds a stray node numbered past its counter: the
// read builds the tree again after it (numbers after the highest read), the
// stray node goes, and the save writes the tree to the file.
TEST_F(WebProgramme, LaLectureRefaitLArbreEtLEnregistrementLeGarde) {
  const std::uint32_t n = Nombre();
  ASSERT_TRUE(EnregistrerLaBase());
  application.FichierBase().Consultation = true;
  FermerBase();
  application.FichierBase().Consultation = false;
  OctetsV intrus(560, 0);
  intrus[0] = 0x88;  // node 5000
  intrus[1] = 0x13;
  intrus[8] = 6;
  std::memcpy(intrus.data() + 9, "Intrus", 6);
  intrus[557] = 1;
  OctetsV psi(560, 0xFF);
  psi.insert(psi.end(), intrus.begin(), intrus.end());
  outils::EcrireDisque(Chemin(".PSI"), psi);
  ASSERT_TRUE(LireLaBase(Chemin()));
  Servir();
  EXPECT_EQ(Nombre(), n);
  EXPECT_EQ(Publication().DernierNumeroNoeud(), 5000 + n);
  EXPECT_EQ(Publication().ChercherNoeudPublication(0, "Intrus", 0), 0u);
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV fichier = Fichier(".PSI");
  std::uint32_t tenus = 0;
  for (std::size_t i = 560; i + 560 <= fichier.size(); i += 560)
    tenus += !std::all_of(fichier.begin() + std::ptrdiff_t(i), fichier.begin() + std::ptrdiff_t(i + 560),
                          [](std::uint8_t o) { return o == 0xFF; });
  EXPECT_EQ(tenus, n);
}

// The value of a node found by its path from the top: (name, rank) pairs.
std::string ValeurNoeud(std::initializer_list<std::pair<std::string_view, std::int32_t>> chemin) {
  TModulePublicationSurInternet& p = *ModulePublicationSurInternet();
  std::uint32_t parent = 0;
  std::size_t reste = chemin.size();
  for (const auto& [nom, rang] : chemin) {
    if (--reste == 0) return p.AllerAuNoeudExact(parent, nom, rang) ? std::string(p.ArticleCourant().Valeur.Vue()) : "?";
    parent = p.ChercherNoeudPublication(parent, nom, rang);
  }
  return "?";
}

// What the tree is built from changes while its nodes do not: the
// establishment's name saved with the base, then the language, each
// reaches the tree at the next read (a user's text staying its own).
TEST_F(WebProgramme, LaLectureSuivanteSuitLeNomDeLEtablissementEtLaLangue) {
  const auto etablissement = {std::pair<std::string_view, std::int32_t>{"Divers", 0}, {"NomEtablissement", 0}};
  const auto enseignants = {std::pair<std::string_view, std::int32_t>{"PageAccueil", 0}, {"AccesEspace", 0},
                            {"NomEspace", 0}};
  const auto etudiants = {std::pair<std::string_view, std::int32_t>{"PageAccueil", 0}, {"AccesEspace", 1},
                          {"NomEspace", 0}};
  EXPECT_EQ(ValeurNoeud(etablissement), std::string(kNomEtablissementParDefaut));
  const std::string francais = ValeurNoeud(enseignants);
  ASSERT_NE(francais, "?");
  ASSERT_NE(ValeurNoeud(etudiants), "?");
  const std::int32_t id = Publication().ArticleCourant().Identifiant;
  EXPECT_EQ(Requete(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, std::uint32_t(id), Chaine("Nos etudiants")),
            OctetsV{1});

  ContextePlanning().Parametres.NomEtablissement.Affecter("Lycee Hugo");
  EnregistrerEtRelire();
  EXPECT_EQ(ValeurNoeud(etablissement), "Lycee Hugo");
  EXPECT_EQ(ValeurNoeud(enseignants), francais);

  // Another language module, holding the two spaces' names; the program's
  // own comes back whatever happens, for the tests that follow.
  struct RetourAuFrancais {
    ~RetourAuFrancais() {
      EXPECT_TRUE(TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), {}));
    }
  } retour;
  const std::string anglais = dossier.Chemin() + "/Anglais.xml";
  outils::EcrireDisque(anglais, OctetsV(kAnglais.begin(), kAnglais.end()));
  ASSERT_TRUE(TListeNotifiables::ChangerModule(anglais, String(), {}));
  EnregistrerEtRelire();
  EXPECT_EQ(ValeurNoeud(enseignants), "Teachers");
  EXPECT_EQ(ValeurNoeud(etudiants), "Nos etudiants");
  EXPECT_EQ(ValeurNoeud(etablissement), "Lycee Hugo");
}

TEST_F(WebProgramme, UneSaisieWebParLaRouteDesRequetesAtteintLesCommandesDesRessources) {
  TModuleRessource& ressources = *ModuleRessource();
  const TNumeroArticle n = ressources.CreerRessource(GR_Professeur, "DUP", "Dupont");
  ASSERT_NE(n.Valeur, 0u);
  ASSERT_TRUE(ressources.AllerARessource(n));
  ressources.Article().MotDePasse = "Secret";
  ASSERT_TRUE(ressources.EnregistrerEffectifCourant(0));
  const std::uint32_t web = ressources.ArticleCourant().IdentifiantWeb;

  auto* tables = dynamic_cast<TRessourcesWebTables*>(ModuleSaisiesWeb()->Ressources);
  ASSERT_NE(tables, nullptr);
  std::vector<std::string> appels;
  tables->CommandeMotDePasse = [&](std::string_view m) {
    appels.push_back("mdp " + ressources.ArticleCourant().Nom.Chaine() + " " + std::string(m));
  };
  const std::string id = "<NumeroIdentRessource T=\"1\">" + std::to_string(web) + "</NumeroIdentRessource>";
  const std::string mdp = "<S><EcritureSurServeur T=\"1\">0</EcritureSurServeur>" + id +
                          "<MotDePasseAncien T=\"3\">Secret</MotDePasseAncien>"
                          "<MotDePasseNouveau T=\"3\">Neuf</MotDePasseNouveau></S>";
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(mdp.begin(), mdp.end())), OctetsV{1});
  // Monday's afternoon unavailable in week 1, then available again: the
  // unavailabilities' own commands write the record and take it away.
  const auto entree = [&](const char* semaines) {
    const std::string xml = "<S><EcritureSurServeur T=\"1\">1</EcritureSurServeur>" + id +
                            "<Jour G=\"1\"><PartieJour G=\"2\"><Indisponibilite T=\"8\">" + semaines +
                            "</Indisponibilite></PartieJour></Jour></S>";
    return OctetsV(xml.begin(), xml.end());
  };
  const std::int32_t places = ContextePlanning().Grille.PlacesParJour;
  const std::int32_t midi = ContextePlanning().Parametres.PlaceDemiJournee;
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, entree("1")), OctetsV{1});
  TModuleDisponibiliteRessource& indisponibilites = *ModuleDisponibiliteRessource();
  EXPECT_EQ(indisponibilites.Plages(n, GI_Indisponible),
            (std::vector<TPlageIndisponibilite>{{midi, places - 1, TypeDomaineHebdomadaire::De({1})}}));
  EXPECT_EQ(Diffusions(Table(GT_IndisponibilitesRessources)), std::vector<std::uint8_t>{0});
  // The same state again: no command.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, entree("1")), OctetsV{1});
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, entree("")), OctetsV{1});
  EXPECT_TRUE(indisponibilites.Plages(n, GI_Indisponible).empty());
  EXPECT_EQ(Diffusions(Table(GT_IndisponibilitesRessources)), std::vector<std::uint8_t>{2});
  const std::string mauvais = "<S>";
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(mauvais.begin(), mauvais.end())), OctetsV{0});
  EXPECT_EQ(appels, std::vector<std::string>{"mdp Dupont Neuf"});

  // A consultation user is answered 0 before the entry runs.
  requerants.code = "CON";
  appels.clear();
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(mdp.begin(), mdp.end())), OctetsV{0});
  EXPECT_TRUE(appels.empty());
}

}  // namespace

namespace {

// A teacher's web password changed from the web, through the resources' own
// command: the right old password changes it in the file, what reaches the
// clients never holds it; a wrong old password or a resource that is not a
// teacher changes nothing.
TEST_F(WebProgramme, LeMotDePasseWebPasseParLaCommandeDesRessources) {
  TModuleRessource& ressources = *ModuleRessource();
  const auto creer = [&](std::uint8_t genre, const char* nom) {
    const TNumeroArticle n = ressources.CreerRessource(genre, "X", nom);
    EXPECT_NE(n.Valeur, 0u);
    EXPECT_TRUE(ressources.AllerARessource(n));
    ressources.Article().MotDePasse = "Secret";
    EXPECT_TRUE(ressources.EnregistrerEffectifCourant(0));
    return std::pair{n, ressources.ArticleCourant().IdentifiantWeb};
  };
  const auto [prof, webProf] = creer(GR_Professeur, "Dupont");
  const auto [salle, webSalle] = creer(GR_Salle, "Salle");
  const auto saisie = [&](std::uint32_t web, const char* ancien, const char* nouveau) {
    const std::string xml = "<S><EcritureSurServeur T=\"1\">0</EcritureSurServeur><NumeroIdentRessource T=\"1\">" +
                            std::to_string(web) + "</NumeroIdentRessource><MotDePasseAncien T=\"3\">" + ancien +
                            "</MotDePasseAncien><MotDePasseNouveau T=\"3\">" + nouveau + "</MotDePasseNouveau></S>";
    return Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(xml.begin(), xml.end()));
  };
  const auto motDePasse = [&](TNumeroArticle n) {
    TArticleRessource a{};
    XiLireArticle(ressources.Table(), n.Valeur, &a);
    return std::string(a.MotDePasse.Vue());
  };
  serveur.modifications.clear();
  EXPECT_EQ(saisie(webProf, "Secret", "Neuf"), OctetsV{1});
  EXPECT_EQ(motDePasse(prof), "Neuf");
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), std::vector<std::uint8_t>{1});
  for (const OctetsV& m : serveur.modifications)
    EXPECT_EQ(std::search(m.begin(), m.end(), std::begin("Neuf"), std::end("Neuf") - 1), m.end());
  EXPECT_EQ(saisie(webProf, "secret", "Autre"), OctetsV{1});
  EXPECT_EQ(motDePasse(prof), "Neuf");
  EXPECT_EQ(saisie(webSalle, "Secret", "Autre"), OctetsV{1});
  EXPECT_EQ(motDePasse(salle), "Secret");
  // The new one is the old one of the next change.
  EXPECT_EQ(saisie(webProf, "Neuf", "Autre"), OctetsV{1});
  EXPECT_EQ(motDePasse(prof), "Autre");
}

}  // namespace
