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
#include "planning/tables/PublicationSurInternet.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/SaisiesWeb.h"
#include "planning/tables/SaisiesWebTables.h"

using essai_pays::Chaine;
using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

class WebProgramme : public BaseProgramme {
 protected:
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
  tables->CommandeAjouter = [&](std::uint8_t, const TypeDomaineHebdomadaire& s, std::int32_t j, std::int32_t,
                                std::int32_t a, std::int32_t b) {
    appels.push_back("ajouter " + ressources.ArticleCourant().Nom.Chaine() + " " +
                     TMethodesDomaine::DomaineEnChaine(s) + " " + std::to_string(j) + " " + std::to_string(a) + "-" +
                     std::to_string(b));
  };
  tables->CommandeRetirer = [&](std::uint8_t, const TypeDomaineHebdomadaire&, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t) { appels.push_back("retirer"); };

  const std::string id = "<NumeroIdentRessource T=\"1\">" + std::to_string(web) + "</NumeroIdentRessource>";
  const std::string mdp = "<S><EcritureSurServeur T=\"1\">0</EcritureSurServeur>" + id +
                          "<MotDePasseAncien T=\"3\">Secret</MotDePasseAncien>"
                          "<MotDePasseNouveau T=\"3\">Neuf</MotDePasseNouveau></S>";
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(mdp.begin(), mdp.end())), OctetsV{1});
  const std::string indispo = "<S><EcritureSurServeur T=\"1\">1</EcritureSurServeur>" + id +
                              "<Jour G=\"1\"><PartieJour G=\"2\"><Indisponibilite T=\"8\">1</Indisponibilite>"
                              "</PartieJour></Jour></S>";
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(indispo.begin(), indispo.end())), OctetsV{1});
  const std::string mauvais = "<S>";
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(mauvais.begin(), mauvais.end())), OctetsV{0});
  const std::int32_t places = ContextePlanning().Grille.PlacesParJour;
  EXPECT_EQ(appels, (std::vector<std::string>{"mdp Dupont Neuf",
                                              "ajouter Dupont [1] 0 " + std::to_string(ContextePlanning().Parametres.PlaceDemiJournee) +
                                                  "-" + std::to_string(places - 1),
                                              "retirer"}));

  // A consultation user is answered 0 before the entry runs.
  requerants.code = "CON";
  appels.clear();
  EXPECT_EQ(Requete(CM_ENVOYER_SAISIES_NET, 0, OctetsV(mdp.begin(), mdp.end())), OctetsV{0});
  EXPECT_TRUE(appels.empty());
}

}  // namespace
