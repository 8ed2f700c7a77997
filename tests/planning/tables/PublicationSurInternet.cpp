// The publication settings table: its 560-byte records written by hand and
// read back (by the table and by an independent reader), the commands with
// what reaches the file and the clients, the counter of node numbers, the
// administrators' rule, and the default tree: made once, then left alone,
// refreshed where no user changed it, cleared of what it does not hold.
#include "planning/tables/PublicationSurInternet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "SectionEssai.h"
#include "planning/base/ModeleXml.h"

using namespace essai_section;

namespace {

constexpr std::size_t L = 560;
const OctetsV kVide(L, 0xFF);

void Poser(OctetsV& f, std::size_t decalage, std::uint32_t v) { std::memcpy(f.data() + decalage, &v, 4); }
void PoserChaine(OctetsV& f, std::size_t decalage, std::string_view t) {
  f[decalage] = std::uint8_t(t.size());
  if (!t.empty()) std::memcpy(f.data() + decalage + 1, t.data(), t.size());
}

// The file form laid out by hand: node 0, parent 4, name 8 (length byte and
// 30), a zero byte at 39, rank 40, value 44 (length byte and 255), default
// 300 (the same), type 556, published 557, modified 558, a zero byte.
struct Noeud {
  std::uint32_t numero = 0, parent = 0;
  std::string_view nom;
  std::int32_t rang = 0;
  std::string_view valeur, defaut;
  std::uint8_t type = 0, publie = 1, modifie = 0;
  operator OctetsV() const {
    OctetsV f(L, 0);
    Poser(f, 0, numero);
    Poser(f, 4, parent);
    PoserChaine(f, 8, nom);
    Poser(f, 40, std::uint32_t(rang));
    PoserChaine(f, 44, valeur);
    PoserChaine(f, 300, defaut);
    f[556] = type;
    f[557] = publie;
    f[558] = modifie;
    return f;
  }
};

// A creation's block: parent 0, name 4 (length byte and 30), a reserved
// byte, rank 36, value 40 (length byte and 255), 256 reserved bytes, type
// 552, 3 reserved bytes.
OctetsV Creation(std::uint32_t parent, std::string_view nom, std::int32_t rang, std::string_view valeur,
                 std::uint8_t type) {
  OctetsV b(556, 0);
  Poser(b, 0, parent);
  PoserChaine(b, 4, nom);
  Poser(b, 36, std::uint32_t(rang));
  PoserChaine(b, 40, valeur);
  b[552] = type;
  return b;
}

OctetsV Chaine(std::string_view t) {
  OctetsV o{std::uint8_t(t.size())};
  o.insert(o.end(), t.begin(), t.end());
  return o;
}

// Slot n's identifier: its place in the file.
constexpr std::int32_t Id(int slot) { return slot * std::int32_t(L); }

const OctetsV kCouleurs = Noeud{.numero = 7, .nom = "Couleurs"};
const OctetsV kFond =
    Noeud{.numero = 8, .parent = 7, .nom = "CouleurFond", .valeur = "#FFFFFF", .defaut = "#FFFFFF", .type = 4};

class TablePublication : public BaseSection {
 protected:
  TablePublication() : BaseSection(".PSI") {}
  void OuvrirAvec(const OctetsV& fichier, std::uint32_t compteur = 8) {
    module = &InstallerModulePublicationSurInternet(*planning);
    planning->DerniersNumerosArticles[kGenreTablePublication] = TNumeroArticle(compteur);
    Ouvrir(*module, fichier);
  }
  std::uint32_t Compteur() { return planning->DerniersNumerosArticles[kGenreTablePublication].Valeur; }
  TModulePublicationSurInternet* module = nullptr;
};

TEST_F(TablePublication, UnFichierEcritALaMainSeLitEtSeRelitParUnLecteurIndependant) {
  OuvrirAvec(Fichier(L, {kCouleurs, kFond}));
  ASSERT_TRUE(module->AllerAuNoeudPublication(8));
  const TArticlePublication& a = module->ArticleCourant();
  EXPECT_EQ(a.Identifiant, Id(2));
  EXPECT_EQ(a.Parent, 7u);
  EXPECT_EQ(a.Nom.Vue(), "CouleurFond");
  EXPECT_EQ(a.Valeur.Vue(), "#FFFFFF");
  EXPECT_EQ(a.Type, 4);
  EXPECT_EQ(module->ChercherNoeudPublication(0, "Couleurs", 0), 7u);
  // Names are exact for the tree; only type-0 nodes are parents.
  EXPECT_EQ(module->ChercherNoeudPublication(0, "couleurs", 0), 0u);
  EXPECT_EQ(module->ChercherNoeudPublication(7, "CouleurFond", 0), 0u);

  ASSERT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation(7, "Titre", 2, "Bienvenue", 3)),
            Octets({"01 09 00 00 00"}));
  const OctetsV titre =
      Noeud{.numero = 9, .parent = 7, .nom = "Titre", .rang = 2, .valeur = "Bienvenue", .defaut = "Bienvenue", .type = 3};
  EXPECT_EQ(Disque(), Fichier(L, {kCouleurs, kFond, titre}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, Id(3), titre)});

  // Read by Python's struct module, field by field at the offsets of the layout.
  const std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "for i in range(1,len(d)//560):\n"
      " r=d[i*560:(i+1)*560]\n"
      " n,p=struct.unpack_from('<II',r,0)\n"
      " nom=r[9:9+r[8]].decode('cp1252')\n"
      " g,=struct.unpack_from('<i',r,40)\n"
      " v=r[45:45+r[44]].decode('cp1252')\n"
      " print(n,p,nom,g,v,r[556],r[557],r[558])\n";
  const std::string fichierScript = dossier.Chemin() + "/lire.py";
  outils::EcrireDisque(fichierScript, OctetsV(script.begin(), script.end()));
  FILE* f = ::popen(("python3 '" + fichierScript + "' '" + chemin + "'").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string sortie;
  char tampon[256];
  while (std::fgets(tampon, sizeof tampon, f)) sortie += tampon;
  EXPECT_EQ(::pclose(f), 0);
  EXPECT_EQ(sortie, "7 0 Couleurs 0  0 1 0\n8 7 CouleurFond 0 #FFFFFF 4 1 0\n9 7 Titre 2 Bienvenue 3 1 0\n");
}

TEST_F(TablePublication, UnCompteurEnRetardSurLesNoeudsLusDonneLeNumeroSuivantLePlusGrand) {
  OuvrirAvec(Fichier(L, {Noeud{.numero = 500, .nom = "Haut"}}), 400);
  EXPECT_EQ(Compteur(), 500u);
  EXPECT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation(0, "Bas", 0, "", 0)), Octets({"01 F5 01 00 00"}));
}

using CasCommande = essai_base::CasCommande<int>;

class CommandePublication : public TablePublication, public ::testing::WithParamInterface<CasCommande> {};

TEST_P(CommandePublication, RepondEcritEtDiffuse) {
  OuvrirAvec(Fichier(L, {kCouleurs, kFond}));
  const CasCommande& c = GetParam();
  const std::vector<int> aucun;
  VerifierCommande(c, [&] { return Disque(); }, c.fichier, aucun);
}

const OctetsV kFondUtilisateur = Noeud{
    .numero = 8, .parent = 7, .nom = "CouleurFond", .valeur = "#000000", .defaut = "#FFFFFF", .type = 4, .modifie = 1};
const OctetsV kFondCache =
    Noeud{.numero = 8, .parent = 7, .nom = "CouleurFond", .valeur = "#FFFFFF", .defaut = "#FFFFFF", .type = 4,
          .publie = 0, .modifie = 1};

INSTANTIATE_TEST_SUITE_P(
    Cas, CommandePublication,
    ::testing::Values(
        // The name keeps its first 30 characters.
        CasCommande{"NomDe40CaracteresCoupeA30", CM_CREER_PUBLICATIONSURINTERNET, 0,
                    Creation(7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", 0, "x", 3), Octets({"01 09 00 00 00"}),
                    Fichier(L, {kCouleurs, kFond,
                                Noeud{.numero = 9, .parent = 7, .nom = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", .valeur = "x",
                                      .defaut = "x", .type = 3}}),
                    {Diffusion(0, Id(3),
                               Noeud{.numero = 9, .parent = 7, .nom = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", .valeur = "x",
                                     .defaut = "x", .type = 3})}},
        // Parent, name and rank taken, case ignored: nothing, and the number is not spent.
        CasCommande{"DoublonSansEgardALaCasse", CM_CREER_PUBLICATIONSURINTERNET, 0,
                    Creation(7, "COULEURFOND", 0, "#000000", 4), Octets({"00 00 00 00 00"}),
                    Fichier(L, {kCouleurs, kFond}), {}},
        CasCommande{"BlocDeCreationTropLong", CM_CREER_PUBLICATIONSURINTERNET, 0,
                    Concat(Creation(7, "Autre", 0, "", 3), Octets({"00"})), Octets({"00"}),
                    Fichier(L, {kCouleurs, kFond}), {}},
        CasCommande{"BlocDeCreationCourt", CM_CREER_PUBLICATIONSURINTERNET, 0, OctetsV(555, 0), Octets({"00"}),
                    Fichier(L, {kCouleurs, kFond}), {}},
        // A user's value keeps the default value and marks the node.
        CasCommande{"ValeurDUnUtilisateur", CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, Id(2), Chaine("#000000"),
                    Octets({"01"}), Fichier(L, {kCouleurs, kFondUtilisateur}),
                    {Diffusion(1, Id(2), kFondUtilisateur)}},
        CasCommande{"ValeurIdentifiantInconnu", CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, Id(5), Chaine("#000000"),
                    Octets({"00"}), Fichier(L, {kCouleurs, kFond}), {}},
        CasCommande{"ValeurTronquee", CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, Id(2), Octets({"07 23 30"}),
                    Octets({"00"}), Fichier(L, {kCouleurs, kFond}), {}},
        CasCommande{"Publie", CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, Id(2), Octets({"00"}), Octets({"01"}),
                    Fichier(L, {kCouleurs, kFondCache}), {Diffusion(1, Id(2), kFondCache)}},
        // Already published: nothing, not even the modified flag.
        CasCommande{"PublieDejaPublie", CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, Id(2), Octets({"01"}),
                    Octets({"00"}), Fichier(L, {kCouleurs, kFond}), {}},
        CasCommande{"Rang", CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET, Id(2), Octets({"03 00 00 00"}), Octets({"01"}),
                    Fichier(L, {kCouleurs, Noeud{.numero = 8, .parent = 7, .nom = "CouleurFond", .rang = 3,
                                                 .valeur = "#FFFFFF", .defaut = "#FFFFFF", .type = 4}}),
                    {Diffusion(1, Id(2), Noeud{.numero = 8, .parent = 7, .nom = "CouleurFond", .rang = 3,
                                               .valeur = "#FFFFFF", .defaut = "#FFFFFF", .type = 4})}},
        CasCommande{"RangCourt", CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET, Id(2), Octets({"03 00 00"}),
                    Octets({"00"}), Fichier(L, {kCouleurs, kFond}), {}},
        // The whole record by node number; its node number stays.
        CasCommande{"RemplacementParNumero", CM_MODIFIER_PUBLICATIONSURINTERNET, 8,
                    Noeud{.numero = 99, .parent = 7, .nom = "Fond", .valeur = "#00FF00", .defaut = "#00FF00", .type = 4},
                    Octets({"01"}),
                    Fichier(L, {kCouleurs, Noeud{.numero = 8, .parent = 7, .nom = "Fond", .valeur = "#00FF00",
                                                 .defaut = "#00FF00", .type = 4}}),
                    {Diffusion(1, Id(2), Noeud{.numero = 8, .parent = 7, .nom = "Fond", .valeur = "#00FF00",
                                               .defaut = "#00FF00", .type = 4})}},
        CasCommande{"RemplacementNumeroInconnu", CM_MODIFIER_PUBLICATIONSURINTERNET, Id(2), kFond, Octets({"00"}),
                    Fichier(L, {kCouleurs, kFond}), {}},
        // The node alone goes; its children stay.
        CasCommande{"SuppressionLaisseLesEnfants", CM_SUPPRIMER_PUBLICATIONSURINTERNET, Id(1), {}, Octets({"01"}),
                    Fichier(L, {kVide, kFond}), {Diffusion(2, Id(1), kVide)}},
        CasCommande{"SuppressionInconnue", CM_SUPPRIMER_PUBLICATIONSURINTERNET, 12345, {}, Octets({"00"}),
                    Fichier(L, {kCouleurs, kFond}), {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(TablePublication, LaMemeValeurAvecLeMemeDrapeauNeReecritNiNeDiffuseRien) {
  OuvrirAvec(Fichier(L, {kCouleurs, kFond}));
  ASSERT_EQ(Requete(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, Id(2), Chaine("#000000")), Octets({"01"}));
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, Id(2), Chaine("#000000")), Octets({"00"}));
  EXPECT_TRUE(serveur.modifications.empty());
  // The same value by the server (not a user's change) clears the flag: a change.
  ASSERT_TRUE(module->AllerAPublicationSurInternet(TIdentifiant(Id(2))));
  EXPECT_TRUE(module->ModifierValeurNoeudPublication("#000000", false));
  EXPECT_EQ(Disque(), Fichier(L, {kCouleurs, Noeud{.numero = 8, .parent = 7, .nom = "CouleurFond", .valeur = "#000000",
                                                   .defaut = "#000000", .type = 4}}));
}

TEST_F(TablePublication, UnDoublonRendLeNumeroEtLeSuivantLeReprend) {
  OuvrirAvec(Fichier(L, {kCouleurs, kFond}));
  EXPECT_FALSE(module->CreerNoeudPublication(0, "couleurs", 0, "", 0, true, false));
  EXPECT_EQ(Compteur(), 8u);
  EXPECT_TRUE(module->CreerNoeudPublication(0, "couleurs", 1, "", 0, true, false));
  EXPECT_EQ(Compteur(), 9u);
}

// Every change of this table is an administrator's: a user of a
// modification group holding every right changes nothing.
TEST_F(TablePublication, UnUtilisateurQuiNEstPasAdministrateurNeChangeRien) {
  OuvrirAvec(Fichier(L, {kCouleurs, kFond}));
  requerants.code = "MOD";
  for (const auto& [code, valeur, parametres] : std::vector<std::tuple<std::uint32_t, std::uint32_t, OctetsV>>{
           {CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT, 0, {}},
           {CM_CREER_PUBLICATIONSURINTERNET, 0, Creation(7, "Autre", 0, "", 3)},
           {CM_MODIFIER_PUBLICATIONSURINTERNET, 8, kFond},
           {CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, Id(2), Chaine("#000000")},
           {CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET, Id(2), Octets({"01 00 00 00"})},
           {CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, Id(2), Octets({"00"})},
           {CM_SUPPRIMER_PUBLICATIONSURINTERNET, Id(1), {}},
           {0x802d0400, 0, {}}})
    EXPECT_EQ(Requete(code, valeur, parametres), Octets({"00"})) << std::hex << code;
  EXPECT_EQ(Disque(), Fichier(L, {kCouleurs, kFond}));
  EXPECT_TRUE(serveur.modifications.empty());
}

// --- the default tree

class ArbreParDefaut : public TablePublication {
 protected:
  // The node at the end of a path of (name, rank), its last step of any
  // type, made current; False when one is missing.
  bool Aller(std::initializer_list<std::pair<std::string_view, std::int32_t>> chemin) {
    std::uint32_t parent = 0;
    std::size_t i = 0;
    for (const auto& [nom, rang] : chemin) {
      if (++i == chemin.size()) return module->AllerAuNoeudExact(parent, nom, rang);
      parent = module->ChercherNoeudPublication(parent, nom, rang);
      if (parent == 0) return false;
    }
    return false;
  }
  String Valeur(std::initializer_list<std::pair<std::string_view, std::int32_t>> chemin) {
    return Aller(chemin) ? module->ArticleCourant().Valeur.Chaine() : String("<absent>");
  }
  std::uint32_t Nombre() { return XiNombreArticles(module->Table()); }
  void Construire() { ASSERT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT), Octets({"01"})); }
};

// Read while another base is merged in: no build.
TEST_F(ArbreParDefaut, PasDeConstructionPendantUneFusion) {
  OuvrirAvec(kVide, 0);
  EXPECT_EQ(Nombre(), 0u);
  EXPECT_TRUE(serveur.modifications.empty());
}

TEST_F(ArbreParDefaut, UneTableVideRecoitLArbreNumeroteDansLOrdreDepuisLeCompteur) {
  OuvrirAvec(kVide, 40);
  Construire();
  const std::uint32_t n = Nombre();
  // Some 970 nodes: 547 under the four resources alone.
  EXPECT_GT(n, 950u);
  EXPECT_LT(n, 1000u);
  EXPECT_EQ(Compteur(), 40 + n);
  EXPECT_EQ(serveur.modifications.size(), n);
  // Record after record in the order listed: numbers 41, 42, ...
  std::vector<std::uint32_t> numeros;
  module->ParcourirNoeudsPublication([&] {
    numeros.push_back(module->ArticleCourant().Numero);
    return false;
  });
  ASSERT_EQ(numeros.size(), n);
  for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(numeros[i], 41 + i);
  ASSERT_TRUE(module->AllerAuNoeudPublication(41));
  EXPECT_EQ(module->ArticleCourant().Nom.Vue(), "Divers");
  ASSERT_TRUE(module->AllerAuNoeudPublication(42));
  EXPECT_EQ(module->ArticleCourant().Nom.Vue(), "NomEtablissement");
  EXPECT_EQ(module->ArticleCourant().Parent, 41u);
  // An empty establishment name stores the default one.
  EXPECT_EQ(module->ArticleCourant().Valeur.Vue(), kNomEtablissementParDefaut);

  // A sample of the tree: colours, week sets, unpublished entries, keys and ranks.
  EXPECT_EQ(Valeur({{"PageAccueil", 0}, {"Entete.CouleurFond", 0}}), "#990000");
  EXPECT_EQ(Valeur({{"PageAccueil", 0}, {"AccesEspace", 0}, {"CouleurTexte", 0}}), "#631F03");
  EXPECT_EQ(Valeur({{"Espace", 0}, {"PeriodeConsultationIndispos", 0}}), String(52, '1'));
  EXPECT_EQ(module->ArticleCourant().Type, TV_Semaines);
  ASSERT_TRUE(Aller({{"Espace", 1}, {"Onglet", 2}}));
  EXPECT_EQ(module->ArticleCourant().Publie, 0);
  EXPECT_EQ(Valeur({{"Espace", 0}, {"Onglet", 0}, {"Onglet", 6}, {"AvecSaisie", 0}}), "vrai");
  EXPECT_EQ(Valeur({{"Ressource", 3}, {"Affichage", 1}, {"Genre", 3}, {"Autre", 0}}), "vrai");
  EXPECT_FALSE(Aller({{"Ressource", 3}, {"Affichage", 0}, {"Genre", 3}, {"Autre", 0}}));
  EXPECT_FALSE(Aller({{"Ressource", 2}, {"Recherche", 0}}));
  EXPECT_EQ(Valeur({{"Ressource", 2}, {"RechercheSecondaire", 1}, {"NumeroGenreRecherche", 0}}), "1");
  EXPECT_EQ(Valeur({{"Ressource", 1}, {"Affichage", 2}, {"Genre", 9}, {"Position", 0}}), "1");
  EXPECT_EQ(Valeur({{"TraductionGenerale", 0}, {"ListeDeMoisC", 11}}), "SupConstDec.");
  EXPECT_EQ(module->ArticleCourant().Type, TV_CleTraduction);
  EXPECT_EQ(Valeur({{"TraductionGenerale", 0}, {"Commande", 2}, {"Actif", 1}, {"Libelle", 1}}),
            "SupHttp.CommandeZoom.Actif.LibelleMoins");
  EXPECT_EQ(Valeur({{"Traductions", 0}, {"SaisieIndisponibilites", 0}, {"Message.Cloturee", 0}}),
            "SupHttp.Message.DemiJourneeCloturee");
}

TEST_F(ArbreParDefaut, UneSecondeConstructionNeChangeRien) {
  OuvrirAvec(kVide, 0);
  Construire();
  const OctetsV avant = Disque();
  const std::uint32_t compteur = Compteur();
  serveur.modifications.clear();
  Construire();
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_EQ(Disque(), avant);
  EXPECT_EQ(Compteur(), compteur);
}

TEST_F(ArbreParDefaut, LesChangementsDesUtilisateursRestentEtLeResteRevientAuxDefauts) {
  OuvrirAvec(kVide, 0);
  Construire();
  const std::uint32_t n = Nombre();
  // A user's size; a server-side change of another value, not a user's.
  ASSERT_TRUE(Aller({{"Espace", 1}, {"EnteteNomTailleTexte", 0}}));
  const std::int32_t taille = module->ArticleCourant().Identifiant;
  ASSERT_EQ(Requete(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, std::uint32_t(taille), Chaine("20")), Octets({"01"}));
  ASSERT_TRUE(Aller({{"Espace", 2}, {"EnteteNomTailleTexte", 0}}));
  ASSERT_TRUE(module->ModifierValeurNoeudPublication("22", false));
  ASSERT_TRUE(Aller({{"Espace", 2}, {"NombreOnglets", 0}}));
  const std::int32_t onglets = module->ArticleCourant().Identifiant;
  ASSERT_EQ(Requete(CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, std::uint32_t(onglets), Octets({"00"})),
            Octets({"01"}));
  // A client's top node the tree does not hold, with a child; a node of the
  // tree stored as a text; a node deleted, its children left behind.
  ASSERT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation(0, "Intrus", 0, "", 0)).at(0), 1);
  const std::uint32_t intrus = module->DernierNumeroNoeud();
  ASSERT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation(intrus, "Enfant", 0, "x", 3)).at(0), 1);
  ASSERT_TRUE(Aller({{"OngletGeneral", 2}, {"AvecRecherche", 0}}));
  ASSERT_EQ(Requete(CM_SUPPRIMER_PUBLICATIONSURINTERNET, std::uint32_t(module->ArticleCourant().Identifiant)),
            Octets({"01"}));
  const std::uint32_t general2 = module->ChercherNoeudPublication(0, "OngletGeneral", 2);
  ASSERT_EQ(Requete(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation(general2, "AvecRecherche", 0, "vrai", 3)).at(0), 1);
  ASSERT_TRUE(Aller({{"Ressource", 0}}));
  const std::uint32_t ressource = module->ArticleCourant().Numero;
  ASSERT_EQ(Requete(CM_SUPPRIMER_PUBLICATIONSURINTERNET, std::uint32_t(module->ArticleCourant().Identifiant)),
            Octets({"01"}));

  Construire();
  EXPECT_EQ(Valeur({{"Espace", 1}, {"EnteteNomTailleTexte", 0}}), "20");
  EXPECT_EQ(module->ArticleCourant().Defaut.Vue(), "18");
  EXPECT_EQ(Valeur({{"Espace", 2}, {"EnteteNomTailleTexte", 0}}), "18");
  ASSERT_TRUE(Aller({{"Espace", 2}, {"NombreOnglets", 0}}));
  EXPECT_EQ(module->ArticleCourant().Publie, 0);
  EXPECT_FALSE(Aller({{"Intrus", 0}}));
  // The text node is gone, and so are the children of the deleted
  // Ressource (it came back under a new number, with new children).
  EXPECT_FALSE(Aller({{"OngletGeneral", 2}, {"AvecRecherche", 0}}));
  bool orphelin = false;
  module->ParcourirNoeudsPublication([&] {
    const TArticlePublication& a = module->ArticleCourant();
    orphelin = orphelin || a.Parent == ressource || a.Nom.Vue() == "Enfant";
    return orphelin;
  });
  EXPECT_FALSE(orphelin);
  ASSERT_TRUE(Aller({{"Ressource", 0}}));
  EXPECT_GT(module->ArticleCourant().Numero, ressource);
  EXPECT_EQ(Nombre(), n - 1);

  // The following build makes the boolean again.
  Construire();
  EXPECT_EQ(Valeur({{"OngletGeneral", 2}, {"AvecRecherche", 0}}), "vrai");
  EXPECT_EQ(module->ArticleCourant().Type, TV_Booleen);
  EXPECT_EQ(Nombre(), n);
}

// What a build after a change of language does to a text: the build defines
// each text with the translation of the moment, so a node no user changed
// takes the new text (value and default), and a user's text stays.
TEST_F(ArbreParDefaut, UnTexteQueLUtilisateurNAPasChangeSuitLaLangueDuMoment) {
  OuvrirAvec(kVide, 0);
  module->DefinirNoeudPublication(0, "Titre", 0, true, TV_Texte, "Bienvenue");
  module->DefinirNoeudPublication(0, "Pied", 0, true, TV_Texte, "Au revoir");
  ASSERT_TRUE(module->AllerAuNoeudExact(0, "Pied", 0));
  ASSERT_TRUE(module->ModifierValeurNoeudPublication("A bient\xF4t", true));
  serveur.modifications.clear();
  module->DefinirNoeudPublication(0, "Titre", 0, true, TV_Texte, "Welcome");
  module->DefinirNoeudPublication(0, "Pied", 0, true, TV_Texte, "Goodbye");
  ASSERT_TRUE(module->AllerAuNoeudExact(0, "Titre", 0));
  EXPECT_EQ(module->ArticleCourant().Valeur.Vue(), "Welcome");
  EXPECT_EQ(module->ArticleCourant().Defaut.Vue(), "Welcome");
  ASSERT_TRUE(module->AllerAuNoeudExact(0, "Pied", 0));
  EXPECT_EQ(module->ArticleCourant().Valeur.Vue(), "A bient\xF4t");
  EXPECT_EQ(serveur.modifications.size(), 1u);
}

TEST_F(ArbreParDefaut, LeNomDeLEtablissementVientDesParametres) {
  OuvrirAvec(kVide, 0);
  planning->Parametres.NomEtablissement.Affecter("Lyc\xE9" "e Jean Moulin");
  Construire();
  EXPECT_EQ(Valeur({{"Divers", 0}, {"NomEtablissement", 0}}), "Lyc\xE9" "e Jean Moulin");
}

}  // namespace
