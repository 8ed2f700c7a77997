// The cascades between tables as the program runs them: the planning layer
// installed by its one routine, a real base made in a fresh folder, each
// request through the dispatcher, then the base saved, read again and
// compared. The tables' own tests drive the same cascades against
// recording fakes; these catch an interface the program never plugs.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "BaseProgramme.h"
#include "database/translation/Dictionnaire.h"
#include "network/bases/NetControleBase.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetTableXi.h"
#include "planning/base/FluxBase.h"
#include "planning/tables/Civilite.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Eleve.h"
#include "planning/tables/Famille.h"
#include "planning/tables/JourFerie.h"
#include "planning/tables/LiensPartie.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/ModaliteAdmission.h"
#include "planning/tables/Module.h"
#include "planning/tables/Partition.h"
#include "planning/tables/Pays.h"
#include "planning/tables/RelationCursusModule.h"
#include "planning/tables/RelationFamille.h"
#include "planning/tables/RelationRessource.h"
#include "planning/tables/RelationRessourceEleve.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/SousFamille.h"
#include "planning/tables/Statut.h"
#include "planning/tables/TypologieCours.h"
#include "platform/rtl/PetitBoutiste.h"
#include "support/Octets.h"

using essai_pays::Chaine;
using essai_pays::Concat;
using essai_programme::BaseProgramme;
using essai_programme::OctetsV;

namespace {

class CascadesProgramme : public BaseProgramme {
 protected:
  // A new resource of that genre and name; its record number.
  static TNumeroArticle Ressource(std::uint8_t genre, std::string_view nom) {
    TModuleRessource* ressources = ModuleRessource();
    EXPECT_NE(ressources, nullptr);
    if (!ressources) return TNumeroArticle();
    const TNumeroArticle n = ressources->CreerRessource(genre, nom.substr(0, 3), nom, "");
    EXPECT_NE(n.Valeur, 0u) << nom;
    return n;
  }
  // The record of the resource of that genre and name, as it stands (read
  // again after a base read: record numbers may differ).
  static TArticleRessource ArticleRessource(std::uint8_t genre, std::string_view nom) {
    return essai_ressources::ArticleRessourceNomme(genre, nom);
  }
  // The slot of a record in its table file.
  OctetsV Emplacement(const std::string& extension, std::int32_t identifiant, std::size_t taille) const {
    const OctetsV f = Fichier(extension);
    if (std::size_t(identifiant) + taille > f.size()) return {};
    return OctetsV(f.begin() + identifiant, f.begin() + identifiant + std::ptrdiff_t(taille));
  }
  static std::int32_t IdentifiantDe(TModuleTable& module, TNumeroArticle numero) {
    return module.Identifiant(numero).Valeur;
  }
  // A student created through the dispatcher (name, first name, birth
  // date); its identifier.
  std::int32_t Eleve(std::string_view nom, std::string_view prenom) {
    OctetsV creation(64, 0);
    creation[0] = std::uint8_t(nom.size());
    std::memcpy(creation.data() + 1, nom.data(), nom.size());
    creation[26] = std::uint8_t(prenom.size());
    std::memcpy(creation.data() + 27, prenom.data(), prenom.size());
    const double naissance = 40000.0;
    std::memcpy(creation.data() + 56, &naissance, 8);
    return IdentifiantCree(Requete(CM_CREER_ELEVE, 0, creation));
  }
  static OctetsV Entier(std::int32_t v) {
    OctetsV o(4);
    EcrirePetitBoutiste<std::int32_t>(o.data(), v);
    return o;
  }
};

// A deleted civility used to leave its teachers on the freed record
// number, which the next civility created took over.
TEST_F(CascadesProgramme, UneCiviliteSupprimeeRenvoieSesRessourcesALaCiviliteVide) {
  TModuleCivilite* civilites = ModuleCivilite();
  ASSERT_NE(civilites, nullptr);
  const std::int32_t dr = IdentifiantCree(Requete(CM_CREER_CIVILITE, 0, Chaine("Dr")));
  ASSERT_NE(dr, 0);
  const TNumeroArticle professeur = Ressource(GR_Professeur, "Dupont");
  TModuleRessource& ressources = *ModuleRessource();
  ASSERT_TRUE(ressources.AllerARessource(professeur));
  ASSERT_TRUE(ressources.ModifierCiviliteRessourceCourante(civilites->Numero(TIdentifiant(dr))));
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_CIVILITE, std::uint32_t(dr)), OctetsV{1});
  // The teacher's change reaches the clients before the civility's deletion.
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(Diffusions(Table(GT_Civilites)), (std::vector<std::uint8_t>{2}));
  // The next civility takes the freed slot; the teacher does not follow it.
  EXPECT_EQ(IdentifiantCree(Requete(CM_CREER_CIVILITE, 0, Chaine("Pr"))), dr);

  EnregistrerEtRelire();
  const TArticleRessource dupont = ArticleRessource(GR_Professeur, "Dupont");
  EXPECT_NE(dupont.Civilite, 0u);
  EXPECT_EQ(ModuleCivilite()->NomCivilite(TNumeroArticle(dupont.Civilite)), "");
  // On disk, the teacher names the blank civility by its identifier.
  TModuleCivilite& relues = *ModuleCivilite();
  const std::int32_t vide = IdentifiantDe(relues, TNumeroArticle(dupont.Civilite));
  const OctetsV forme = Emplacement(".RES", dupont.Numero, kTailleFormeRessource);
  ASSERT_EQ(forme.size(), std::size_t(kTailleFormeRessource));
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(forme.data() + 220), vide);
  EXPECT_NE(vide, dr);
}

// The teachers follow a deleted civility even for a requester without the
// right to change teachers: the deletion was granted, and a teacher left on
// the freed number would later carry whatever civility takes it.
TEST_F(CascadesProgramme, UneCiviliteSupprimeeSansDroitSurLesRessourcesNeLaissePasDeReference) {
  TModuleCivilite& civilites = *ModuleCivilite();
  const std::int32_t pr = IdentifiantCree(Requete(CM_CREER_CIVILITE, 0, Chaine("Pr")));
  const TNumeroArticle professeur = Ressource(GR_Professeur, "Lefebvre");
  TModuleRessource& ressources = *ModuleRessource();
  ASSERT_TRUE(ressources.AllerARessource(professeur));
  ASSERT_TRUE(ressources.ModifierCiviliteRessourceCourante(civilites.Numero(TIdentifiant(pr))));
  std::vector<std::size_t> droits;
  for (std::size_t d : essai_ressources::TousLesDroits())
    if (d != DF_ModifierEnseignants && d != DF_ModifierSalles && d != DF_ModifierDiplomes &&
        d != DF_ModifierTDEtOptions)
      droits.push_back(d);
  TBaseUtilisateurs& utilisateurs = *BaseUtilisateursProcessus();
  ASSERT_TRUE(utilisateurs.TrouverGroupeUtilisateurs(20));
  TypeGroupeUtilisateurs g = utilisateurs.GroupeCourant();
  g.Droits = essai_ressources::EnsembleDroits(droits);
  ASSERT_TRUE(utilisateurs.ModifierGroupeUtilisateursLocal(g));

  EXPECT_EQ(Requete(CM_SUPPRIMER_CIVILITE, std::uint32_t(pr)), OctetsV{1});
  ASSERT_TRUE(ressources.AllerARessource(professeur));
  EXPECT_EQ(civilites.NomCivilite(TNumeroArticle(ressources.ArticleCourant().Civilite)), "");
  EXPECT_NE(ressources.ArticleCourant().Civilite, 0u);
}

// The same fault for a teacher status; the replacement is the status whose
// service ratio is closest to the usual one, which is the default status.
TEST_F(CascadesProgramme, UnStatutSupprimeRenvoieSesProfesseursAuStatutLePlusProche) {
  TModuleStatut* statuts = ModuleStatut();
  ASSERT_NE(statuts, nullptr);
  OctetsV p(44, 0);
  const std::string nom = "Vacataire";
  p[0] = std::uint8_t(nom.size());
  std::memcpy(p.data() + 1, nom.data(), nom.size());
  EcrirePetitBoutiste<std::int32_t>(p.data() + 32, 10000);
  EcrirePetitBoutiste<std::int32_t>(p.data() + 36, 100);
  EcrirePetitBoutiste<std::int32_t>(p.data() + 40, 0);
  const std::int32_t vacataire = IdentifiantCree(Requete(CM_CREER_STATUT_PROFESSEUR, 0, p));
  ASSERT_NE(vacataire, 0);
  const TNumeroArticle parDefaut = statuts->NumeroParDefaut();
  ASSERT_NE(parDefaut.Valeur, 0u);
  TArticleStatut defaut{};
  XiLireArticle(statuts->Table(), parDefaut.Valeur, &defaut);
  const TNumeroArticle professeur = Ressource(GR_Professeur, "Martin");
  TModuleRessource& ressources = *ModuleRessource();
  ASSERT_TRUE(ressources.AllerARessource(professeur));
  ASSERT_TRUE(ressources.ModifierStatutRessourceCourante(statuts->Numero(TIdentifiant(vacataire))));
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_STATUT_PROFESSEUR, std::uint32_t(vacataire)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), (std::vector<std::uint8_t>{1}));
  p[0] = 5;
  std::memcpy(p.data() + 1, "Autre", 5);
  EXPECT_EQ(IdentifiantCree(Requete(CM_CREER_STATUT_PROFESSEUR, 0, p)), vacataire);

  EnregistrerEtRelire();
  TModuleStatut& relus = *ModuleStatut();
  TArticleStatut statut{};
  ASSERT_TRUE(XiLireArticle(relus.Table(), ArticleRessource(GR_Professeur, "Martin").Statut, &statut));
  EXPECT_EQ(statut.Nom.Vue(), defaut.Nom.Vue());
}

// Rooms of a deleted site used to end with no site.
TEST_F(CascadesProgramme, LesSallesDUnSiteSupprimeVontAuSiteParDefaut) {
  TSites* sites = InstanceSites();
  ASSERT_NE(sites, nullptr);
  const TNumeroArticle parDefaut = sites->ModuleSites().NumeroSiteParDefaut();
  ASSERT_NE(parDefaut.Valeur, 0u);
  OctetsV p(36, 0);
  p[0] = 6;
  std::memcpy(p.data() + 1, "Annexe", 6);
  const std::int32_t annexe = IdentifiantCree(Requete(CM_CREER_SITE, 0, p));
  ASSERT_NE(annexe, 0);
  const TNumeroArticle salle = Ressource(GR_Salle, "Labo");
  TModuleRessource& ressources = *ModuleRessource();
  ASSERT_TRUE(ressources.AllerARessource(salle));
  EXPECT_EQ(ressources.ArticleCourant().Site, parDefaut.Valeur) << "a new room is on the default site";
  ASSERT_TRUE(ressources.ModifierSiteRessourceCourante(sites->ModuleSites().Numero(TIdentifiant(annexe))));
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_SITE, std::uint32_t(annexe)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), (std::vector<std::uint8_t>{1}));
  // Its two travel records went with it.
  EXPECT_EQ(Diffusions(Table(GT_TrajetsSites)), (std::vector<std::uint8_t>{2, 2}));
  EXPECT_EQ(XiNombreArticles(sites->TableTrajets()), 0u);

  EnregistrerEtRelire();
  TSites* relus = InstanceSites();
  ASSERT_NE(relus, nullptr);
  const TArticleRessource labo = ArticleRessource(GR_Salle, "Labo");
  EXPECT_EQ(labo.Site, relus->ModuleSites().NumeroSiteParDefaut().Valeur);
  EXPECT_EQ(relus->NomSite(TNumeroArticle(labo.Site)), TraduireCle(kCleNomSiteDefaut));
}

// The default site of a new base used to have an empty name: the language
// module lacked its text.
TEST_F(CascadesProgramme, LeSiteParDefautDUneNouvelleBasePorteSonNom) {
  TSites* sites = InstanceSites();
  ASSERT_NE(sites, nullptr);
  const String nom = sites->NomSite(sites->ModuleSites().NumeroSiteParDefaut());
  EXPECT_EQ(nom, "Site principal");
  EnregistrerEtRelire();
  EXPECT_EQ(InstanceSites()->NomSite(InstanceSites()->ModuleSites().NumeroSiteParDefaut()), nom);
}

// A site setting used to reach the control file only with the next save.
TEST_F(CascadesProgramme, UnReglageDesSitesEcritLeFichierDeControleAussitot) {
  const OctetsV avant = Fichier(".SMP");
  EXPECT_EQ(Requete(CM_MODIFIER_ACTIVATIONSITE, 0, OctetsV{1}), OctetsV{1});
  EXPECT_NE(Fichier(".SMP"), avant);
  // Closed without a save, the base keeps the setting.
  application.FichierBase().Consultation = true;
  FermerBase();
  application.FichierBase().Consultation = false;
  ASSERT_TRUE(LireLaBase(Chemin()));
  EXPECT_EQ(InstanceSites()->ModeSites(), 1);
}

// The 28-byte forms of the ".TYP" file: name (length byte + 13), 2 zero
// bytes, colour, duration, structure, 3 zero bytes.
OctetsV FormeTypologie(std::string_view nom, std::uint32_t couleur, std::int32_t duree, std::uint8_t structure) {
  OctetsV f(28, 0);
  f[0] = std::uint8_t(nom.size());
  std::memcpy(f.data() + 1, nom.data(), nom.size());
  EcrirePetitBoutiste<std::uint32_t>(f.data() + 16, couleur);
  EcrirePetitBoutiste<std::int32_t>(f.data() + 20, duree);
  f[24] = structure;
  return f;
}

// Every typology of a new base, and every one a client created, used to
// last 0 places: the grid's places per hour never reached the table.
TEST_F(CascadesProgramme, LesTypologiesDUneNouvelleBaseDurentUneHeure) {
  const OctetsV nouvelle = Fichier(".TYP");
  ASSERT_EQ(nouvelle.size(), 28u * 6);
  // Slot 0 is no record; then the five defaults, one hour (2 places) each.
  EXPECT_EQ(OctetsV(nouvelle.begin() + 28, nouvelle.end()),
            Concat(Concat(Concat(Concat(Octets({"05 41 75 63 75 6E 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF",
                                                "02 00 00 00 00 00 00 00"}),
                                        Octets({"05 43 6F 75 72 73 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF",
                                                "02 00 00 00 01 00 00 00"})),
                                 Octets({"02 54 44 00 00 00 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF",
                                         "02 00 00 00 02 00 00 00"})),
                          Octets({"02 54 50 00 00 00 00 00 00 00 00 00 00 00 00 00 0F 00 00 FF",
                                  "02 00 00 00 02 00 00 00"})),
                   Octets({"06 4F 70 74 69 6F 6E 00 00 00 00 00 00 00 00 00 0F 00 00 FF",
                           "02 00 00 00 03 00 00 00"})));

  // A created typology takes the duration of "Aucun", whatever it asked.
  OctetsV creation(32, 0);
  creation[8] = 5;
  std::memcpy(creation.data() + 9, "Amphi", 5);
  EcrirePetitBoutiste<std::int32_t>(creation.data() + 24, 99);
  creation[28] = 1;
  const std::int32_t amphi = IdentifiantCree(Requete(CM_CREER_TYPOLOGIE_COURS, 0, creation));
  ASSERT_EQ(amphi, 28 * 6);
  EXPECT_EQ(Emplacement(".TYP", amphi, 28), FormeTypologie("Amphi", kCouleurTypologieParDefaut, 2, 1));

  // The label the clients show for the default typology names no other one.
  const String libelle = TraduireCle("SupAffTypologieCoursParDefaut");
  ASSERT_FALSE(libelle.empty());
  std::memset(creation.data() + 8, 0, 14);
  creation[8] = std::uint8_t(libelle.size());
  std::memcpy(creation.data() + 9, libelle.data(), libelle.size());
  EXPECT_EQ(Requete(CM_CREER_TYPOLOGIE_COURS, 0, creation), OctetsV{0});

  EnregistrerEtRelire();
  EXPECT_EQ(Emplacement(".TYP", amphi, 28), FormeTypologie("Amphi", kCouleurTypologieParDefaut, 2, 1));
  EXPECT_EQ(Fichier(".TYP").size(), 28u * 7);
}

// A deleted country leaves its places with none, through the program's wiring.
TEST_F(CascadesProgramme, UnPaysSupprimeLaisseSesLieuxSansPays) {
  const std::int32_t france =
      IdentifiantCree(Requete(CM_CREER_PAYS, 0, essai_pays::Forme("FRA", "France", "Francaise")));
  const std::int32_t rennes = IdentifiantCree(Requete(CM_CREER_LIEU, 0, Chaine("Rennes")));
  OctetsV pays(4);
  EcrirePetitBoutiste<std::int32_t>(pays.data(), france);
  EXPECT_EQ(Requete(CM_MODIFIER_PAYS_LIEU, std::uint32_t(rennes), pays), OctetsV{1});
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_SUPPRIMER_PAYS, std::uint32_t(france)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_Lieux)), (std::vector<std::uint8_t>{1}));

  EnregistrerEtRelire();
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(Emplacement(".LIE", rennes, 36).data() + 32), 0);
  TModuleLieu* lieux = ModuleLieu();
  ASSERT_NE(lieux, nullptr);
  ASSERT_TRUE(lieux->AllerA(TIdentifiant(rennes)));
  EXPECT_EQ(lieux->ArticleCourant().Pays, 0u);
}

// A deleted place or admission mode is no student's any more, whichever of
// the student's fields held it, through the program's wiring: the student
// is told, the deleted record too, and a base read again agrees; the next
// record created takes the freed slot without the student following it.
struct CasReferenceEleve {
  const char* nom;
  std::uint32_t creer, supprimer, modifierEleve;
  const char* libelle;
  const char *nomEleve, *prenomEleve;
  std::uint32_t TArticleEleve::*champ;
  std::uint8_t genreSupprime;
  const char* libelleSuivant;
};

class ReferencesEleveProgramme : public CascadesProgramme, public testing::WithParamInterface<CasReferenceEleve> {};

TEST_P(ReferencesEleveProgramme, UnEnregistrementSupprimeNEstPlusLaReferenceDAucunEleve) {
  const CasReferenceEleve& c = GetParam();
  const std::int32_t reference = IdentifiantCree(Requete(c.creer, 0, Chaine(c.libelle)));
  const std::int32_t eleve = Eleve(c.nomEleve, c.prenomEleve);
  ASSERT_NE(eleve, 0);
  ASSERT_EQ(Requete(c.modifierEleve, std::uint32_t(eleve), Entier(reference)), OctetsV{1});
  ASSERT_TRUE(ModuleEleve()->AllerA(TIdentifiant(eleve)));
  ASSERT_NE(ModuleEleve()->ArticleCourant().*c.champ, 0u);
  serveur.modifications.clear();

  EXPECT_EQ(Requete(c.supprimer, std::uint32_t(reference)), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_Eleves)), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(Diffusions(Table(c.genreSupprime)), (std::vector<std::uint8_t>{2}));
  EXPECT_EQ(IdentifiantCree(Requete(c.creer, 0, Chaine(c.libelleSuivant))), reference);

  EnregistrerEtRelire();
  TModuleEleve* eleves = ModuleEleve();
  ASSERT_NE(eleves, nullptr);
  ASSERT_TRUE(eleves->AllerA(TIdentifiant(eleve)));
  EXPECT_EQ(eleves->ArticleCourant().*c.champ, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ReferencesEleveProgramme,
    testing::Values(CasReferenceEleve{"LieuDeNaissance", CM_CREER_LIEU, CM_SUPPRIMER_LIEU, CM_MODIFIER_LIEU_ELEVE,
                                      "Rennes", "Martin", "Ana", &TArticleEleve::Lieu, GT_Lieux, "Brest"},
                    CasReferenceEleve{"Ville", CM_CREER_LIEU, CM_SUPPRIMER_LIEU, CM_MODIFIER_VILLE_ELEVE, "Rennes",
                                      "Martin", "Ana", &TArticleEleve::Ville, GT_Lieux, "Brest"},
                    CasReferenceEleve{"ModaliteDAdmission", CM_CREER_MODALITE, CM_SUPPRIMER_MODALITE,
                                      CM_MODIFIER_MODALITEADMISSION_ELEVE, "Concours", "Petit", "Luc",
                                      &TArticleEleve::Modalite, GT_ModalitesAdmission, "Dossier"}),
    [](const testing::TestParamInfo<CasReferenceEleve>& info) { return std::string(info.param.nom); });

// A deleted class takes its partitions (and so their parts) and its
// relations with other resources along, each through its own table.
TEST_F(CascadesProgramme, UneClasseSupprimeeEmporteSesPartitionsEtSesRelations) {
  const TNumeroArticle classe = Ressource(GR_Classe, "6A");
  const TNumeroArticle groupe = Ressource(GR_Groupe, "Chorale");
  TModulePartition* partitions = ModulePartition();
  TModuleRelationRessource* relations = ModuleRelationRessource();
  ASSERT_NE(partitions, nullptr);
  ASSERT_NE(relations, nullptr);
  ASSERT_NE(partitions->CreerPartition("Langues", classe).Valeur, 0u);
  ASSERT_NE(relations->CreerRelationRessource(groupe, classe).Valeur, 0u);
  const std::int32_t identifiant = ModuleRessource()->Identifiant(classe).Valeur;
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_RESSOURCE, std::uint32_t(identifiant)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(partitions->Table()), 0u);
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
  EXPECT_FALSE(Diffusions(Table(GT_Partitions)).empty());
  EXPECT_FALSE(Diffusions(Table(GT_RelationsRessources)).empty());

  EnregistrerEtRelire();
  EXPECT_EQ(XiNombreArticles(ModulePartition()->Table()), 0u);
  EXPECT_EQ(XiNombreArticles(ModuleRelationRessource()->Table()), 0u);
  EXPECT_FALSE(ModuleRessource()->AllerARessource(TIdentifiant(identifiant)));
}

// A deleted sub-family, family or teacher takes the family relations of the
// teacher along, and a family its sub-families, each through its own table:
// told to the clients, and a base read again agrees.
struct CasFamilleSupprimee {
  const char* nom;
  std::uint32_t code;
  enum { SousFamille, Famille, Professeur } supprime;
  // The tables told of a deletion besides the family relations.
  std::vector<std::uint8_t> aussiDiffusees;
};

class FamillesProgramme : public CascadesProgramme, public testing::WithParamInterface<CasFamilleSupprimee> {};

TEST_P(FamillesProgramme, LaSuppressionEmporteLesRelationsDeFamille) {
  const CasFamilleSupprimee& c = GetParam();
  TModuleFamille& familles = *ModuleFamille();
  TModuleSousFamille& sousFamilles = *ModuleSousFamille();
  TModuleRelationFamille& relations = *ModuleRelationFamille();
  ASSERT_TRUE(familles.CreerFamille(1, "Equipes"));
  ASSERT_TRUE(familles.ChercherFamille(1, "Equipes"));
  const TNumeroArticle famille = familles.NumeroCourant();
  const std::int32_t equipes = familles.Identifiant(famille).Valeur;
  ASSERT_TRUE(sousFamilles.CreerSousFamille("Maths", famille));
  const TNumeroArticle maths = sousFamilles.NumeroCourant();
  const std::int32_t sousFamille = sousFamilles.Identifiant(maths).Valeur;
  const TNumeroArticle professeur = Ressource(GR_Professeur, "Durand");
  ASSERT_TRUE(relations.CreerRelationFamille(maths, professeur));
  const std::int32_t identifiant = c.supprime == CasFamilleSupprimee::SousFamille ? sousFamille
                                   : c.supprime == CasFamilleSupprimee::Famille
                                       ? equipes
                                       : ModuleRessource()->Identifiant(professeur).Valeur;
  const std::uint32_t avant = XiNombreArticles(relations.Table());
  serveur.modifications.clear();

  EXPECT_EQ(Requete(c.code, std::uint32_t(identifiant)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(relations.Table()), avant - 1);
  EXPECT_EQ(Diffusions(Table(GT_RelationsFamille)), (std::vector<std::uint8_t>{2}));
  for (std::uint8_t genre : c.aussiDiffusees) EXPECT_EQ(Diffusions(Table(genre)), (std::vector<std::uint8_t>{2}));

  EnregistrerEtRelire();
  EXPECT_EQ(XiNombreArticles(ModuleRelationFamille()->Table()), avant - 1);
  // The sub-family goes with itself or its family, and stays otherwise.
  EXPECT_EQ(ModuleSousFamille()->AllerA(TIdentifiant(sousFamille)), c.supprime == CasFamilleSupprimee::Professeur);
  EXPECT_EQ(ModuleFamille()->AllerAFamille(TIdentifiant(equipes)), c.supprime != CasFamilleSupprimee::Famille);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, FamillesProgramme,
    testing::Values(
        CasFamilleSupprimee{"SousFamille", CM_SUPPRIMER_SOUS_FAMILLE, CasFamilleSupprimee::SousFamille, {}},
        CasFamilleSupprimee{"Famille", CM_SUPPRIMER_FAMILLE, CasFamilleSupprimee::Famille,
                            {GT_SousFamilles, GT_Familles}},
        CasFamilleSupprimee{"Professeur", CM_SUPPRIMER_RESSOURCE, CasFamilleSupprimee::Professeur, {}}),
    [](const testing::TestParamInfo<CasFamilleSupprimee>& info) { return std::string(info.param.nom); });

// A deleted cursus takes its relations with modules along.
TEST_F(CascadesProgramme, UnCursusSupprimeEmporteSesRelationsAvecLesModules) {
  TModuleCursus& cursus = *ModuleCursus();
  TModuleModule& modules = *ModuleModule();
  TModuleRelationCursusModule& relations = *ModuleRelationCursusModule();
  ASSERT_TRUE(cursus.CreerCursus("Licence", "L1"));
  const TNumeroArticle licence = cursus.NumeroCourant();
  const std::int32_t identifiant = cursus.Identifiant(licence).Valeur;
  ASSERT_TRUE(modules.CreerModule("Algebre"));
  ASSERT_TRUE(relations.CreerRelationCursusModule(licence, modules.NumeroCourant()));
  ASSERT_EQ(XiNombreArticles(relations.Table()), 1u);
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_CURSUS, std::uint32_t(identifiant)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(relations.Table()), 0u);
  EXPECT_EQ(Diffusions(Table(GT_RelationsCursusModule)), (std::vector<std::uint8_t>{2}));

  EnregistrerEtRelire();
  EXPECT_EQ(XiNombreArticles(ModuleRelationCursusModule()->Table()), 0u);
  EXPECT_EQ(XiNombreArticles(ModuleModule()->Table()), 1u) << "the module stays";
}

// A new first date of the base takes the public holidays outside its year
// away, within the date's own command, through the program's wiring.
TEST_F(CascadesProgramme, UneNouvellePremiereDateRetireLesJoursFeriesHorsDeLAnnee) {
  TModuleJourFerie* jours = ModuleJourFerie();
  ASSERT_NE(jours, nullptr);
  const double premiere = ContextePlanning().Parametres.PremiereDate;
  ASSERT_TRUE(jours->AjouterJourFerie(premiere + 10));
  ASSERT_TRUE(jours->AjouterJourFerie(premiere + 100));
  serveur.modifications.clear();
  OctetsV date(8);
  const double nouvelle = premiere + 50;
  std::memcpy(date.data(), &nouvelle, 8);
  EXPECT_EQ(Requete(0x80010000, 0, date), OctetsV{1});
  EXPECT_EQ(Diffusions(Table(GT_JoursFeries)), (std::vector<std::uint8_t>{2}));

  EnregistrerEtRelire();
  EXPECT_EQ(ContextePlanning().Parametres.PremiereDate, nouvelle);
  ASSERT_EQ(XiNombreArticles(ModuleJourFerie()->Table()), 1u);
  ModuleJourFerie()->Parcourir([&] {
    EXPECT_EQ(ModuleJourFerie()->ArticleCourant().Debut, std::trunc(premiere + 100));
    return false;
  });
}

// A deleted partition takes its parts along, each through the resources'
// own deletion, and their relations with them.
TEST_F(CascadesProgramme, UnePartitionSupprimeeEmporteSesParties) {
  const TNumeroArticle classe = Ressource(GR_Classe, "5B");
  TModulePartition& partitions = *ModulePartition();
  TModuleRessource& ressources = *ModuleRessource();
  const TNumeroArticle langues = partitions.CreerPartition("Langues", classe);
  ASSERT_NE(langues.Valeur, 0u);
  TArticlePartition a{};
  ASSERT_TRUE(XiLireArticle(partitions.Table(), langues.Valeur, &a));
  const TNumeroArticle modele = Ressource(GR_PartieNommee, "Modele");
  ASSERT_TRUE(ressources.AllerARessource(modele));
  const TNumeroArticle latin = ressources.DupliquerRessourceCourante(a.IdentifiantPartition);
  ASSERT_NE(latin.Valeur, 0u);
  const std::int32_t partie = ressources.Identifiant(latin).Valeur;
  const std::int32_t identifiant = partitions.Identifiant(langues).Valeur;
  const std::uint32_t avant = XiNombreArticles(ressources.Table());
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_PARTITION, std::uint32_t(identifiant)), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(ressources.Table()), avant - 1);
  EXPECT_EQ(Diffusions(Table(GT_Ressources)), (std::vector<std::uint8_t>{2}));
  EXPECT_EQ(Diffusions(Table(GT_Partitions)), (std::vector<std::uint8_t>{2}));

  EnregistrerEtRelire();
  EXPECT_FALSE(ModuleRessource()->AllerARessource(TIdentifiant(partie)));
  EXPECT_FALSE(ModulePartition()->AllerA(TIdentifiant(identifiant)));
}

// A deleted student leaves no class naming it among its students.
TEST_F(CascadesProgramme, UnEleveSupprimeQuitteSesClasses) {
  const TNumeroArticle classe = Ressource(GR_Classe, "6A");
  const std::int32_t ana = Eleve("Martin", "Ana");
  TModuleEleve& eleves = *ModuleEleve();
  TModuleRelationRessourceEleve* relations = ModuleRelationRessourceEleve();
  ASSERT_NE(relations, nullptr);
  ASSERT_TRUE(relations->CreerRelationRessourceEleve(classe, eleves.Numero(TIdentifiant(ana))));
  ASSERT_EQ(XiNombreArticles(relations->Table()), 1u);
  serveur.modifications.clear();

  EXPECT_EQ(Requete(CM_SUPPRIMER_ELEVE, std::uint32_t(ana), OctetsV{1}), OctetsV{1});
  EXPECT_EQ(XiNombreArticles(relations->Table()), 0u);
  EXPECT_EQ(Diffusions(Table(GT_RelationsRessourceEleve)), (std::vector<std::uint8_t>{2}));

  EnregistrerEtRelire();
  EXPECT_EQ(XiNombreArticles(ModuleRelationRessourceEleve()->Table()), 0u);
  EXPECT_FALSE(ModuleEleve()->AllerA(TIdentifiant(ana)));
}


// A client of a full base gets every file the base has: each table the
// program holds brings its file, and the whole-base stream carries them
// all, each block the file as it stands on disk.
TEST_F(CascadesProgramme, LeFluxDeLaBasePorteLeFichierDeChaqueTable) {
  auto normale = [](std::string e) {
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
  };
  std::set<std::string> fichiers;
  for (std::int32_t i = 0; i < base->NombreFichiers(); ++i) fichiers.insert(normale(base->Fichier(i)->Extension()));
  std::size_t tables = 0;
  for (std::size_t genre = 0; genre < kNombreGenresTables; ++genre) {
    auto* module = dynamic_cast<TModuleTable*>(ContextePlanning().Modules[genre].get());
    if (!module) continue;
    ++tables;
    EXPECT_TRUE(fichiers.count(normale(module->Description().Extension))) << module->Description().Nom;
    EXPECT_NE(module->Section(), nullptr) << module->Description().Nom;
  }
  EXPECT_GE(tables, 25u);
  EXPECT_TRUE(fichiers.count("SMP"));

  std::vector<std::pair<std::string, OctetsV>> blocs;
  ASSERT_NO_FATAL_FAILURE(BlocsDuFlux(blocs));
  ASSERT_EQ(blocs.size(), std::size_t(base->NombreFichiers()));
  for (const auto& [extension, bloc] : blocs) EXPECT_EQ(bloc, Fichier("." + normale(extension))) << extension;
}

// --- the steps after a read that older bases need, as the program registers them

class EtapesApresLecture : public CascadesProgramme {
 protected:
  // The open base taken for one of that version, and its steps run.
  static void ApresLectureVersion(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d = 0) {
    TypeVersion& version = GlobalesBase().VersionBaseCourante;
    version.Partie1 = a;
    version.Partie2 = b;
    version.Partie3 = c;
    version.Partie4 = d;
    ApresLectureBase();
  }
};

// Step 3: below 2.0.9, a relation between a part of a named partition and a
// part of the unnamed one goes; any other relation stays. No command makes
// one any more (a part contains nothing but itself): the base's file of
// relations is written as such a base had it.
TEST_F(EtapesApresLecture, AvantLa209LesRelationsEntrePartiesDeGenresDifferentsPartent) {
  // The parts of a class: one in a named partition, one in its unnamed one.
  const TNumeroArticle classe = Ressource(GR_Classe, "6A");
  TModulePartition& partitions = *ModulePartition();
  TModuleRessource& ressources = *ModuleRessource();
  auto partie = [&](std::uint8_t genre, std::string_view partition, std::string_view nom) {
    const TNumeroArticle p = partitions.CreerPartition(partition, classe);
    TArticlePartition a{};
    EXPECT_TRUE(XiLireArticle(partitions.Table(), p.Valeur, &a));
    const TNumeroArticle modele = Ressource(genre, nom);
    EXPECT_TRUE(ressources.AllerARessource(modele));
    const TNumeroArticle copie = ressources.DupliquerRessourceCourante(a.IdentifiantPartition);
    EXPECT_NE(copie.Valeur, 0u) << nom;
    return copie;
  };
  const TNumeroArticle nommee = partie(GR_PartieNommee, "Langues", "Latin");
  const TNumeroArticle sansNom = partie(GR_PartieSansNom, "", "Demi");
  const TNumeroArticle groupe = Ressource(GR_Groupe, "Chorale");
  const std::int32_t n = ressources.Identifiant(nommee).Valeur, s = ressources.Identifiant(sansNom).Valeur,
                     g = ressources.Identifiant(groupe).Valeur;
  ASSERT_TRUE(EnregistrerLaBase());
  application.FichierBase().Consultation = true;
  FermerBase();
  application.FichierBase().Consultation = false;
  // Slot 0, then three 12-byte forms: first resource, second, type.
  OctetsV relations(12, 0xFF);
  for (auto [premiere, seconde] : {std::pair{n, s}, std::pair{s, n}, std::pair{g, n}}) {
    OctetsV forme(12, 0);
    EcrirePetitBoutiste<std::int32_t>(forme.data(), premiere);
    EcrirePetitBoutiste<std::int32_t>(forme.data() + 4, seconde);
    relations = Concat(relations, forme);
  }
  outils::EcrireDisque(Chemin(".RLR"), relations);
  ASSERT_TRUE(LireLaBase(Chemin()));
  TModuleRelationRessource* module = ModuleRelationRessource();
  ASSERT_NE(module, nullptr);
  // The relations between two resources, other than a class holding its
  // own part: the verification of bases below 6.0.7, which these steps run
  // too, gives each named resource the relation to itself and each part its
  // class's relation, which the file above left out.
  const auto entreDeux = [module] {
    std::size_t n = 0;
    module->ParcourirRelationsRessource([&] {
      const TArticleRelationRessource r = module->ArticleCourant();
      if (r.Ressource1 != r.Ressource2 && module->RessourceDeRattachement(TNumeroArticle(r.Ressource2)).Valeur !=
                                              r.Ressource1)
        ++n;
      return false;
    });
    return n;
  };
  ASSERT_EQ(entreDeux(), 3u);
  // From 2.0.9 they stay (below 4.0.99 they would become links between
  // parts, a later step).
  ApresLectureVersion(4, 0, 99);
  EXPECT_EQ(entreDeux(), 3u);
  // Below 2.0.9 they go before that later step could turn them into links.
  ApresLectureVersion(2, 0, 8);
  ASSERT_EQ(entreDeux(), 1u);
  ASSERT_NE(ModuleLiensPartie(), nullptr);
  EXPECT_EQ(XiNombreArticles(ModuleLiensPartie()->Table()), 0u);
  module->ParcourirRelationsRessource([&] {
    const TArticleRelationRessource r = module->ArticleCourant();
    if (r.Ressource1 != r.Ressource2 && module->RessourceDeRattachement(TNumeroArticle(r.Ressource2)).Valeur !=
                                            r.Ressource1)
      EXPECT_EQ(r.Genre1, GR_Groupe);
    return false;
  });
}

// Step 6: below 5.0.99, a base with a CFA family of subjects has the CFA on.
TEST_F(EtapesApresLecture, AvantLa5099UneFamilleCFAActiveLeCFA) {
  TModuleFamille* familles = ModuleFamille();
  ASSERT_NE(familles, nullptr);
  ASSERT_TRUE(familles->CreerFamille(0, "CFA"));
  ApresLectureVersion(5, 0, 99);
  EXPECT_FALSE(ContextePlanning().Parametres.ActivationCFA);
  ApresLectureVersion(5, 0, 98);
  EXPECT_TRUE(ContextePlanning().Parametres.ActivationCFA);
}

// Step 19: below 3.0.10.1 (four parts), the teachers' contributions become
// annual, the default one multiplied by 52.
TEST_F(EtapesApresLecture, AvantLa30101LesApportsDesProfesseursDeviennentAnnuels) {
  TParametresBase& p = ContextePlanning().Parametres;
  p.ApportProfesseurAnnuel = false;
  p.ApportProfesseurParDefaut = 18;
  ApresLectureVersion(3, 0, 10, 1);
  EXPECT_FALSE(p.ApportProfesseurAnnuel);
  EXPECT_EQ(p.ApportProfesseurParDefaut, 18);
  ApresLectureVersion(3, 0, 10, 0);
  EXPECT_TRUE(p.ApportProfesseurAnnuel);
  EXPECT_EQ(p.ApportProfesseurParDefaut, 18 * 52);
}

// Step 20: the named partitions of every class that have parts take teal
// and purple in turn, whatever colours the file held.
TEST_F(EtapesApresLecture, ChaqueLectureRedonneAuxPartitionsLeursCouleursAlternees) {
  const TNumeroArticle classe = Ressource(GR_Classe, "6A");
  TModulePartition* partitions = ModulePartition();
  TModuleRessource& ressources = *ModuleRessource();
  ASSERT_NE(partitions, nullptr);
  std::vector<TNumeroArticle> creees;
  for (const char* nom : {"Langues", "Options"}) {
    const TNumeroArticle n = partitions->CreerPartition(nom, classe);
    ASSERT_NE(n.Valeur, 0u);
    creees.push_back(n);
  }
  // A part in each: a part copied into the partition.
  const TNumeroArticle modele = Ressource(GR_PartieNommee, "Groupe");
  for (TNumeroArticle n : creees) {
    TArticlePartition a{};
    ASSERT_TRUE(XiLireArticle(partitions->Table(), n.Valeur, &a));
    ASSERT_TRUE(ressources.AllerARessource(modele));
    ASSERT_NE(ressources.DupliquerRessourceCourante(a.IdentifiantPartition).Valeur, 0u);
  }
  auto couleurs = [&] {
    std::vector<std::int32_t> c;
    for (TNumeroArticle n : creees) {
      TArticlePartition a{};
      XiLireArticle(ModulePartition()->Table(), n.Valeur, &a);
      c.push_back(a.Couleur);
    }
    return c;
  };
  // The colours a new part deals, lost as a file could have them.
  EXPECT_EQ(couleurs(), (std::vector<std::int32_t>{kCouleurSarcelle, kCouleurPourpre}));
  for (TNumeroArticle n : creees) {
    ASSERT_TRUE(XiAccederArticle(partitions->Table(), n.Valeur));
    reinterpret_cast<TArticlePartition*>(partitions->Table())->Couleur = 0;
    ASSERT_TRUE(XiModifier(partitions->Table()));
  }
  ASSERT_EQ(couleurs(), (std::vector<std::int32_t>{0, 0}));
  ApresLectureVersion(6, 0, 7, 2);
  EXPECT_EQ(couleurs(), (std::vector<std::int32_t>{kCouleurSarcelle, kCouleurPourpre}));
}

}  // namespace
