// The resources and the families: a blank default resource per genre, made
// once; the file form of a resource; the deletion, which checks the right of
// the resource's genre, never takes a default one and takes away first what
// the later tables hold of it; the walks by genre; the head count that
// counts; the duplication of a part into a partition; the default family
// the CFA needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "network/sessions/PileCommandes.h"

using namespace essai_tables;
using namespace essai_ressources;

namespace {

OctetsV Slots(std::initializer_list<OctetsV> emplacements) { return Fichier(LR, emplacements); }

OctetsV Defauts() {
  OctetsV f = Libre(LR);
  for (std::uint8_t g = 0; g < GR_Nombre; ++g) f = Concat(f, Blanche(g, g + 1u));
  return f;
}

class TableRessources : public BaseRessources {};

TEST_F(TableRessources, ParDefautUneRessourceBlancheParGenreEtUneSeule) {
  OuvrirRessources(false);
  EXPECT_EQ(Requete(CM_CREER_RESSOURCES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*ressources), Defauts());
  std::vector<OctetsV> diffusions;
  for (std::uint8_t g = 0; g < GR_Nombre; ++g) diffusions.push_back(Diffusion(0, 560 * (g + 1), Blanche(g, g + 1u)));
  EXPECT_EQ(serveur.modifications, diffusions);
  // Asked again, nothing more.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_CREER_RESSOURCES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*ressources), Defauts());
  EXPECT_TRUE(serveur.modifications.empty());
  for (std::uint8_t g = 0; g < GR_Nombre; ++g) {
    ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(560 * (g + 1))));
    EXPECT_TRUE(ressources->EstRessourceParDefaut()) << int(g);
  }
  // A second blank resource would pass for the default one.
  EXPECT_EQ(ressources->CreerRessource(GR_Classe, "", "", "").Valeur, 0u);
}

// Every field of a room read from its place in a slot written by hand, and
// written back there beside a new teacher.
TEST_F(TableRessources, LesChampsSontLusEtEcritsASaPlace) {
  OctetsV salle(LR, 0);
  EcrireChaine(salle, 0, "EXT-1");   // external identifier
  EcrireChaine(salle, 81, "Salle");  // name
  EcrireChaine(salle, 112, "S10");   // code
  EcrireEntier(salle, 140, 30);      // entered head count
  EcrireEntier(salle, 144, 12);      // counted head count
  salle[152] = 1;                    // published
  EcrireEntier(salle, 156, 5);       // hours a day
  EcrireEntier(salle, 160, 25);      // hours a week
  const std::uint8_t semaines[7] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  std::memcpy(salle.data() + 164, semaines, 7);
  EcrireChaine(salle, 171, "ABC");  // owner
  EcrireEntier(salle, 176, 40);     // never-reused number
  salle[180] = GR_Salle;
  EcrireEntier(salle, 184, 2);  // rooms it stands for
  salle[188] = 1;               // protection
  OuvrirRessources(false, Slots({salle}));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(560)));
  const TArticleRessource& a = ressources->ArticleCourant();
  EXPECT_EQ(a.Genre, GR_Salle);
  EXPECT_EQ(a.Identifiant.Vue(), "EXT-1");
  EXPECT_EQ(a.Code.Vue(), "S10");
  EXPECT_EQ(a.Nom.Vue(), "Salle");
  EXPECT_EQ(a.EffectifCalcule, 12);
  EXPECT_EQ(a.EffectifSaisi, 30);
  EXPECT_EQ(a.MaxHeuresJour, 5);
  EXPECT_EQ(a.MaxHeuresHebdo, 25);
  EXPECT_EQ(a.NombreSalles, 2);
  EXPECT_EQ(a.Protection, 1);
  EXPECT_EQ(a.Proprietaire.Vue(), "ABC");
  EXPECT_EQ(a.IdentifiantWeb, 40u);
  EXPECT_EQ(OctetsV(a.DomaineModifie.Octets, a.DomaineModifie.Octets + 7), OctetsV(semaines, semaines + 7));
  EXPECT_EQ(ressources->EffectifRessource(), 30);
  EXPECT_TRUE(ressources->AllerARessourceParIdentifiant(40));
  // Written back as read, beside a new one, which takes the next number.
  const TNumeroArticle n = Creer(GR_Professeur, "DUP", "Dupont");
  EXPECT_EQ(n.Valeur, 2u);
  const OctetsV dupont = FormeRessource({.genre = GR_Professeur, .code = "DUP", .nom = "Dupont", .web = 41});
  EXPECT_EQ(Disque(*ressources), Slots({salle, dupont}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, 1120, dupont)});
}

struct Appel {
  std::string quoi;
  std::uint32_t genre, numero, code;
  friend bool operator==(const Appel&, const Appel&) = default;
};
void PrintTo(const Appel& a, std::ostream* os) {
  *os << a.quoi << " " << a.genre << " " << a.numero << " " << std::hex << a.code;
}

// Beside the defaults: teacher 7 (identifier 3920), group 8, class 9, part
// 10 (of partition 5), room 11 (identifier 6160).
class SuppressionRessource : public TableRessources {
 protected:
  void Remplir() {
    OuvrirRessources();
    Creer(GR_Professeur, "T", "Prof");
    Creer(GR_Groupe, "G", "Groupe");
    Creer(GR_Classe, "C", "Classe");
    {
      const TNumeroArticle p = Creer(GR_PartieNommee, "P", "Partie");
      ASSERT_TRUE(ressources->AllerARessource(p));
      ressources->Article().Partition = 5;
      ASSERT_TRUE(ressources->EnregistrerEffectifCourant(0));
    }
    Creer(GR_Salle, "S", "Salle");
    ressources->SupprimerPartitionsClasse = [this](TNumeroArticle n) { Noter("partitions", 0, n); };
    ressources->AjouterCascadeSuppression(GT_RelationsRessources, [this](TNumeroArticle n) { Noter("relations", 0, n); });
    ressources->SupprimerRelationsEleves = [this](TNumeroArticle n) { Noter("eleves", 0, n); };
    ressources->SupprimerRelationsFamilleElement = [this](std::uint8_t g, TNumeroArticle n) {
      Noter("familles", g, n);
    };
    serveur.modifications.clear();
  }
  void Noter(const char* quoi, std::uint32_t genre, TNumeroArticle n) {
    // The resource is still there, and current.
    EXPECT_EQ(ressources->NumeroCourant(), n);
    appels.push_back({quoi, genre, n.Valeur, CodeCommandeEnCours()});
  }
  std::vector<Appel> appels;
};

struct CasSuppression {
  const char* nom;
  std::vector<std::size_t> droits;
  std::int32_t identifiant;
  bool supprimee;
  std::vector<Appel> appels;
};
void PrintTo(const CasSuppression& c, std::ostream* os) { *os << c.nom; }

class CommandeSuppression : public SuppressionRessource, public ::testing::WithParamInterface<CasSuppression> {};

TEST_P(CommandeSuppression, SelonLeDroitDuGenreAvecSesCascades) {
  Remplir();
  const CasSuppression& c = GetParam();
  Droits(c.droits);
  const OctetsV avant = Disque(*ressources);
  // True only when it went.
  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(c.identifiant)), Octets({c.supprimee ? "01" : "00"}));
  OctetsV apres = avant;
  if (c.supprimee) std::fill_n(apres.begin() + c.identifiant, LR, 0xFF);
  EXPECT_EQ(Disque(*ressources), apres);
  EXPECT_EQ(serveur.modifications,
            c.supprimee ? std::vector<OctetsV>{Diffusion(2, c.identifiant, Libre(LR))} : std::vector<OctetsV>{});
  EXPECT_EQ(appels, c.appels);
}

constexpr std::uint32_t S = CM_SUPPRIMER_RESSOURCE;

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeSuppression,
    ::testing::Values(
        CasSuppression{"ProfesseurParDefautJamais", TousLesDroits(), 560, false, {}},
        CasSuppression{"SalleParDefautJamais", TousLesDroits(), 3360, false, {}},
        CasSuppression{"ProfesseurSansSonDroit", {DF_SupprimerDiplomes, DF_SupprimerSalles, DF_SupprimerTDEtOptions},
                       3920, false, {}},
        CasSuppression{"ProfesseurAvecSonDroit",
                       {DF_SupprimerEnseignants},
                       3920,
                       true,
                       {{"relations", 0, 7, S}, {"eleves", 0, 7, S}, {"familles", 1, 7, S}}},
        // A group takes the teachers' rights, not the parts'.
        CasSuppression{"GroupeSansFamille",
                       {DF_SupprimerEnseignants},
                       4480,
                       true,
                       {{"relations", 0, 8, S}, {"eleves", 0, 8, S}}},
        CasSuppression{"GroupeAvecLeSeulDroitDesParties", {DF_SupprimerTDEtOptions}, 4480, false, {}},
        CasSuppression{"ClasseSansSonDroit", {DF_SupprimerTDEtOptions, DF_SupprimerEnseignants}, 5040, false, {}},
        CasSuppression{"ClasseAvecSesPartitions",
                       {DF_SupprimerDiplomes},
                       5040,
                       true,
                       {{"partitions", 0, 9, S}, {"relations", 0, 9, S}, {"eleves", 0, 9, S}, {"familles", 2, 9, S}}},
        CasSuppression{"PartieDroitDesGroupes",
                       {DF_SupprimerTDEtOptions},
                       5600,
                       true,
                       {{"relations", 0, 10, S}, {"eleves", 0, 10, S}, {"familles", 2, 10, S}}},
        CasSuppression{"PartieSansLeDroitDesGroupes", {DF_SupprimerDiplomes}, 5600, false, {}},
        CasSuppression{"SalleAvecSonDroit",
                       {DF_SupprimerSalles},
                       6160,
                       true,
                       {{"relations", 0, 11, S}, {"eleves", 0, 11, S}, {"familles", 4, 11, S}}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SuppressionRessource, UnUtilisateurDeConsultationNeSupprimeRien) {
  Remplir();
  Consultation();
  const OctetsV avant = Disque(*ressources);
  for (std::int32_t id : {3920, 4480, 5040, 5600, 6160}) Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(id));
  EXPECT_EQ(Disque(*ressources), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(appels.empty());
}

// The walk by genre: only that genre, in name order, the cursor kept, and
// it goes on when the action deletes the current resource.
TEST_F(SuppressionRessource, LeParcoursDUnGenreSuitLesNomsEtSurvitAUneSuppression) {
  Remplir();
  Creer(GR_Classe, "A", "Alpha");
  Creer(GR_Classe, "Z", "Zeta");
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(6160)));
  std::vector<std::string> vus;
  EXPECT_FALSE(ressources->ParcourirRessourcesDuGenre(GR_Classe, [&] {
    vus.emplace_back(ressources->ArticleCourant().Nom.Vue());
    if (ressources->ArticleCourant().Nom.Vue() == "Alpha") {
      EXPECT_TRUE(ressources->SupprimerRessourceCourante());
    }
    return false;
  }));
  // The blank default class is not visited.
  EXPECT_EQ(vus, (std::vector<std::string>{"Alpha", "Classe", "Zeta"}));
  EXPECT_EQ(ressources->IdentifiantCourant(), TIdentifiant(6160));
  // Stops at the first True.
  vus.clear();
  EXPECT_TRUE(ressources->ParcourirRessourcesDuGenre(GR_Classe, [&] {
    vus.emplace_back(ressources->ArticleCourant().Nom.Vue());
    return !ressources->ArticleCourant().Nom.Vide();
  }));
  EXPECT_EQ(vus, (std::vector<std::string>{"Classe"}));
  // A genre without resource leaves the previous one current.
  ASSERT_TRUE(ressources->ChercherPremiereRessourceDuGenre(GR_Salle));
  EXPECT_EQ(ressources->IdentifiantCourant(), TIdentifiant(3360));
  EXPECT_FALSE(ressources->ChercherPremiereRessourceDuGenre(6));
  EXPECT_EQ(ressources->IdentifiantCourant(), TIdentifiant(3360));
  EXPECT_EQ(ressources->GenreRessource(TNumeroArticle(9)), GR_Classe);
  EXPECT_EQ(ressources->GenreRessource(TNumeroArticle(99)), 0xFF);
}

struct CasEffectif {
  const char* nom;
  std::uint8_t genre;
  bool parEleves, gestionEffectif;
  std::int32_t saisi, calcule, attendu;
};
void PrintTo(const CasEffectif& c, std::ostream* os) { *os << c.nom; }

class EffectifRessource : public TableRessources, public ::testing::WithParamInterface<CasEffectif> {};

TEST_P(EffectifRessource, SuitLeGenreEtLesDeuxParametresDeLaBase) {
  const CasEffectif& c = GetParam();
  OuvrirRessources(false, Slots({FormeRessource({.genre = c.genre, .code = "X", .nom = "X",
                                                 .effectifCalcule = c.calcule, .effectifSaisi = c.saisi})}));
  planning->Parametres.GestionParEleves = c.parEleves;
  planning->Parametres.GestionEffectif = c.gestionEffectif;
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(560)));
  EXPECT_EQ(ressources->EffectifRessource(), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EffectifRessource,
    ::testing::Values(CasEffectif{"ProfesseurToujoursSaisi", GR_Professeur, true, true, 30, 12, 30},
                      CasEffectif{"SalleToujoursSaisie", GR_Salle, true, true, 0, 12, 0},
                      CasEffectif{"ClasseSansGestionParElevesSaisi", GR_Classe, false, true, 30, 12, 30},
                      CasEffectif{"PartieSansGestionParElevesSaisi", GR_PartieSansNom, false, true, 0, 12, 0},
                      CasEffectif{"ClasseParElevesEtGestionCompte", GR_Classe, true, true, 30, 12, 12},
                      CasEffectif{"ClasseParElevesSaisiQuandIlYEnA", GR_Classe, true, false, 30, 12, 30},
                      CasEffectif{"PartieParElevesCompteQuandRienNEstSaisi", GR_PartieNommee, true, false, 0, 12, 12},
                      // A group ignores the management by students.
                      CasEffectif{"GroupeRienDeSaisiCompte", GR_Groupe, false, false, 0, 12, 12},
                      CasEffectif{"GroupeRienDeSaisiCompteAvecGestion", GR_Groupe, false, true, 0, 12, 12},
                      CasEffectif{"GroupeSaisiSansGestion", GR_Groupe, false, false, 10, 12, 10},
                      CasEffectif{"GroupeSaisiAvecGestionCompte", GR_Groupe, false, true, 10, 12, 12}),
    [](const auto& info) { return std::string(info.param.nom); });

// A room copied under a name of its own (its name taken, " (2)" follows),
// with its limits, count and protection; a part
// named outside a partition, a partition that does not exist, or a
// requester without the create right of the genre: nothing written.
TEST_F(TableRessources, DuplicationSousUnNomLibreAvecLesChampsDuGenre) {
  OctetsV salle = FormeRessource({.genre = GR_Salle, .code = "S1", .nom = "Salle", .effectifSaisi = 20, .variante = 3});
  EcrireEntier(salle, 156, 5);  // hours a day
  EcrireEntier(salle, 160, 25);  // hours a week
  salle[188] = 1;               // protection
  OuvrirRessources(false, Slots({FormeRessource({GR_PartieNommee, "P1", "Partie", "", 5, 14, 20}), salle}));
  const OctetsV avant = Disque(*ressources);
  Droits({DF_CreerTDEtOptions, DF_ModifierSalles});
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCE, 1120, Octets({"00 00 00 00"})), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCE, 560, Octets({"00 00 00 00"})), Octets({"00 00 00 00 00"}));
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCE, 560, Octets({"09 00 00 00"})), Octets({"00"}));
  EXPECT_EQ(Disque(*ressources), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  Droits({DF_CreerSalles});
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCE, 1120, Octets({"00 00 00 00"})), Octets({"01 90 06 00 00"}));
  // The two read took numbers 1 and 2 (their slots hold none); the copy 3,
  // the try under the taken name having used none.
  OctetsV copie = FormeRessource({.genre = GR_Salle, .code = "S1", .nom = "Salle (2)", .web = 3, .variante = 3});
  EcrireEntier(copie, 156, 5);
  EcrireEntier(copie, 160, 25);
  copie[188] = 1;
  EXPECT_EQ(Disque(*ressources), Concat(avant, copie));
  ASSERT_EQ(serveur.modifications.size(), 2u);
  EXPECT_EQ(serveur.modifications.back(), Diffusion(1, 1680, copie));
  // Again: " (3)".
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCE, 1120, Octets({"00 00 00 00"})), Octets({"01 C0 08 00 00"}));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(2240)));
  EXPECT_EQ(ressources->ArticleCourant().Nom.Vue(), "Salle (3)");
  // A short request changes nothing.
  EXPECT_EQ(Requete(CM_DUPLIQUER_RESSOURCE, 1120, Octets({"09 00"})), Octets({"00"}));
}

// --- what the later layers give the resources

// The field workers and the courses, as the later layers would plug them:
// each call with the resource current.
struct ChampsEssai : IChampsRessource, ICoursRessource {
  explicit ChampsEssai(TModuleRessource& r) : r(r) {}
  bool AffecterCiviliteEnseignant(TNumeroArticle c) override { return Noter("civilite", c); }
  bool AffecterStatutEnseignant(TNumeroArticle s, bool) override { return Noter("statut", s); }
  bool AffecterCursusRessource(TNumeroArticle c) override { return Noter("cursus", c); }
  bool AffecterCalendrierRessource(TNumeroArticle c) override { return Noter("calendrier", c); }
  bool AffecterSiteParDefautSalle() override { return Noter("site", TNumeroArticle()); }
  void MarquerCoursDeRessource(TNumeroArticle n) override { Noter("cours", n); }
  bool Noter(const char* quoi, TNumeroArticle valeur) {
    appels.push_back(std::string(quoi) + " " + std::string(r.ArticleCourant().Nom.Vue()) + " " +
                     std::to_string(valeur.Valeur));
    return true;
  }
  TModuleRessource& r;
  std::vector<std::string> appels;
};

// A civility, status, site or cursus that goes: its resources only, each
// through the worker of the later layer when there is one; the cursor kept.
TEST_F(TableRessources, LesRemplacementsPassentParLesTravailleursDesChamps) {
  OuvrirRessources();
  auto changer = [&](TNumeroArticle n, auto f) {
    ASSERT_TRUE(ressources->AllerARessource(n));
    f(ressources->Article());
    ASSERT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
  };
  changer(Creer(GR_Professeur, "A", "Alpha"), [](TArticleRessource& a) { a.Civilite = 3; a.Statut = 4; });
  changer(Creer(GR_Professeur, "B", "Beta"), [](TArticleRessource& a) { a.Civilite = 2; a.Statut = 4; });
  changer(Creer(GR_Classe, "C", "Classe"), [](TArticleRessource& a) { a.Cursus = 5; });
  changer(Creer(GR_Salle, "S", "Salle"), [](TArticleRessource& a) { a.Site = 6; });
  ChampsEssai champs(*ressources);
  ressources->Champs = &champs;
  ressources->Cours = &champs;
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(560)));
  ressources->RemplacerCivilite(TNumeroArticle(3), TNumeroArticle(1));
  ressources->RemplacerStatutDesProfesseurs(TNumeroArticle(4), TNumeroArticle(9));
  ressources->RemplacerCursus(TNumeroArticle(5), TNumeroArticle(0));
  ressources->RemplacerSite(TNumeroArticle(6), TNumeroArticle(1));
  EXPECT_EQ(ressources->IdentifiantCourant(), TIdentifiant(560));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(4480)));
  ressources->MarquerCoursDeRessource();
  EXPECT_EQ(champs.appels, (std::vector<std::string>{"civilite Alpha 1", "statut Alpha 9", "statut Beta 9",
                                                     "cursus Classe 0", "site Salle 0", "cours Beta 8"}));
  ressources->Champs = nullptr;
  ressources->Cours = nullptr;
}

// --- families

class TableFamilles : public BaseRessources {
 protected:
  void OuvrirFamilles(const OctetsV& fichier = Libre(kTailleFormeFamille)) {
    familles = &InstallerModuleFamille(*planning);
    Ouvrir(*familles, fichier);
  }
  TModuleFamille* familles = nullptr;
};

// Kind byte, then the name (length byte + 13), written by hand.
const OctetsV kCFA = Octets({"00 03 43 46 41 00 00 00 00 00 00 00 00 00 00"});
const OctetsV kSallesTP = Octets({"04 08 53 61 6C 6C 65 73 54 50 00 00 00 00 00"});

TEST_F(TableFamilles, LaFamilleCFANaitAvecLActivationCFASeulement) {
  OuvrirFamilles();
  EXPECT_EQ(Requete(CM_CREER_FAMILLES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*familles), Libre(kTailleFormeFamille));
  planning->Parametres.ActivationCFA = true;
  // Through the hook the CFA switch calls.
  ASSERT_TRUE(planning->CreerFamillesParDefaut);
  planning->CreerFamillesParDefaut();
  EXPECT_EQ(Disque(*familles), Fichier(kTailleFormeFamille, {kCFA}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, 15, kCFA)});
  ASSERT_TRUE(familles->AllerAFamille(TIdentifiant(15)));
  EXPECT_TRUE(familles->EstParDefaut());
  // Not twice.
  EXPECT_EQ(Requete(CM_CREER_FAMILLES_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*familles), Fichier(kTailleFormeFamille, {kCFA}));
}

TEST_F(TableFamilles, ChercherFamilleParGenreEtNomSansCasse) {
  OuvrirFamilles(Fichier(kTailleFormeFamille, {kCFA, kSallesTP}));
  ASSERT_TRUE(familles->ChercherFamille(GF_Salles, "sallestp"));
  EXPECT_EQ(familles->IdentifiantCourant(), TIdentifiant(30));
  EXPECT_EQ(familles->ArticleCourant().Genre, GF_Salles);
  // Another kind, or an unknown name: the previous one stays current.
  EXPECT_FALSE(familles->ChercherFamille(GF_Matieres, "SallesTP"));
  EXPECT_EQ(familles->IdentifiantCourant(), TIdentifiant(30));
  EXPECT_FALSE(familles->AllerAFamille(TIdentifiant(45)));
  EXPECT_EQ(familles->IdentifiantCourant(), TIdentifiant(30));
  EXPECT_FALSE(familles->EstParDefaut());
}

}  // namespace
