// A base holding a record of every section of the entities (course, memo,
// subject, resources of every genre, calendar, families) with their fields
// set, through the program's wiring: each record's bytes on disk are the
// ones laid here, the references between sections (the course's subject,
// memo, site; the class's calendar) are found again after a read, and the
// base read and saved again comes out byte for byte, without the read
// changing anything.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "BaseEntites.h"
#include "planning/entities/RegroupementCours.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Famille.h"
#include "planning/tables/Ponderation.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Sites.h"
#include "planning/tables/TypologieCours.h"

using namespace essai_entites;

namespace {

constexpr const char* kSections[] = {".CRS", ".MCR", ".MAT", ".RES", ".CAL", ".FMR"};

// The bytes of one slot of a file, at an identifier (its offset).
OctetsV Slot(const OctetsV& fichier, std::int32_t identifiant, std::size_t longueur) {
  if (identifiant <= 0 || fichier.size() < std::size_t(identifiant) + longueur) return {};
  return OctetsV(fichier.begin() + identifiant, fichier.begin() + identifiant + std::ptrdiff_t(longueur));
}

class ToutesSections : public BaseEntites {
 protected:
  static TModuleRessource& Ressources() { return *ModuleRessource(); }
  static TArticleRessource Ressource(std::uint8_t genre, std::string_view nom) {
    return essai_ressources::ArticleRessourceNomme(genre, nom);
  }
  template <class F>
  static void Changer(TNumeroArticle n, F f) {
    essai_ressources::ChangerRessource(n, f);
  }
  std::map<std::string, OctetsV> Fichiers() const {
    std::map<std::string, OctetsV> f;
    for (const char* e : kSections) f[e] = Fichier(e);
    return f;
  }
};

TEST_F(ToutesSections, ChaqueChampDeChaqueSectionSeRelitEtSeReecritALIdentique) {
  // A subject with every field of its slot set.
  const std::int32_t matiere = CreerMatiere("MA", "Maths");
  ASSERT_NE(matiere, 0);
  const OctetsV formeMatiere =
      Cat({Fixe("MA", 16), Fixe("EXT-MA", 80), Fixe("Maths", 30), Fixe("Mathematiques", 65), OctetsV{0},
           Entier(0x00112233), Entier(7), Entier(4), Entier(10), Entier(0), OctetsV{1, 1}, Fixe("ADM", 3),
           OctetsV{0, 0}, Entier(50)});
  ASSERT_EQ(formeMatiere.size(), std::size_t(kTailleFormeMatiere));
  ASSERT_EQ(Requete(CM_MODIFIER_MATIERE, std::uint32_t(matiere), formeMatiere), OctetsV{1});

  // A memo.
  ASSERT_EQ(Requete(CM_CREER_MEMO, 0, essai_pays::Chaine("a\r\nnote")), OctetsV{1});
  const std::uint32_t memo = ModuleMemoCours()->Compteur();

  // A calendar with weeks and periods of its own, and its 65 kept bytes.
  const std::int32_t calendrier = IdentifiantCree(Requete(CM_CREER_CALENDRIER, 0, essai_pays::Chaine("Semestre")));
  ASSERT_NE(calendrier, 0);
  OctetsV semaines(35);
  for (std::size_t i = 0; i < semaines.size(); ++i) semaines[i] = std::uint8_t(0x11 * (i % 15) + 2);
  for (std::size_t s = 0; s < 5; ++s) semaines[7 * s + 6] &= 0x1F, semaines[7 * s] &= 0xFE;
  OctetsV complement(65);
  for (std::size_t i = 0; i < complement.size(); ++i) complement[i] = std::uint8_t(i + 1);
  const OctetsV formeCalendrier = Cat({Fixe("Semestre", 30), semaines, complement});
  ASSERT_EQ(Requete(CM_MODIFIER_CALENDRIER, std::uint32_t(calendrier), formeCalendrier), OctetsV{1});

  // Families of two kinds.
  const std::int32_t labos =
      IdentifiantCree(Requete(CM_CREER_FAMILLE, 0, Cat({OctetsV{GF_Salles}, Fixe("Labos", 13)})));
  const std::int32_t lettres =
      IdentifiantCree(Requete(CM_CREER_FAMILLE, 0, Cat({OctetsV{GF_Professeurs}, Fixe("Lettres", 13)})));
  ASSERT_NE(labos, 0);
  ASSERT_NE(lettres, 0);

  // A resource of every genre, with fields of their own; the class on the
  // new calendar, the room on the default site.
  TSites& sites = *InstanceSites();
  const TNumeroArticle site = sites.SiteParDefaut(2);
  ASSERT_NE(site.Valeur, 0u);
  const TNumeroArticle numeroCalendrier = ModuleCalendrier()->Numero(TIdentifiant(calendrier));
  ASSERT_NE(numeroCalendrier.Valeur, 0u);
  Changer(Ressources().CreerRessource(GR_Professeur, "BER", "Bernard"), [](TArticleRessource& a) {
    a.Identifiant = "EXT-BER";
    a.Prenom = "Anne";
    a.MotDePasse = "secret";
    a.Email = "anne@example.org";
    a.Adresse1 = "1 rue Haute";
    a.Date = 45000.5;
    a.MaxHeuresJour = 6;
    a.MaxHeuresHebdo = 20;
    a.QuotiteService = 18;
    a.QuotiteT1 = 18;
  });
  Changer(Ressources().CreerRessource(GR_Classe, "6A", "Sixieme A"),
          [&](TArticleRessource& a) { a.Calendrier = numeroCalendrier.Valeur; });
  Ressources().CreerRessource(GR_Groupe, "LAT", "Latin");
  Changer(Ressources().CreerRessource(GR_Salle, "B12", "Salle B12"), [&](TArticleRessource& a) {
    a.NombreSalles = 2;
    a.Site = site.Valeur;
    a.Protection = 1;
  });

  // A course with every stored field set, naming the subject, the memo,
  // the default weighting, typology and site.
  TModulePonderation& ponderations = *ModulePonderation();
  const std::int32_t ponderation = ponderations.Identifiant(ponderations.NumeroParDefaut()).Valeur;
  TModuleTypologieCours& typologies = *ModuleTypologieCours();
  ASSERT_TRUE(typologies.AllerAParDefaut());
  const std::int32_t typologie = typologies.IdentifiantCourant().Valeur;
  const std::int32_t identSite = sites.IdentSite(site).Valeur;
  // The course's grouping.
  const std::int32_t regroupement = IdentifiantCree(Requete(CM_CREER_REGROUPEMENT_COURS, 0, essai_pays::Chaine("G1")));
  OctetsV cours(kTailleFormeCours, 0);
  auto mot = [&](std::size_t d, std::int32_t v) { EcrirePetitBoutiste<std::int32_t>(cours.data() + d, v); };
  auto court = [&](std::size_t d, std::int32_t v) {
    EcrirePetitBoutiste<std::uint16_t>(cours.data() + d, std::uint16_t(v));
  };
  cours[0] = kCoursFils;
  cours[1] = kEtatPose;
  const auto domaine = TypeDomaineHebdomadaire::De({1, 2, 3, 4, 6});
  const auto potentiel = TypeDomaineHebdomadaire::De({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  std::memcpy(cours.data() + 2, domaine.Octets, 7);
  std::memcpy(cours.data() + 9, potentiel.Octets, 7);
  cours[16] = 1, cours[17] = 4, cours[18] = 2;
  court(19, 14), court(21, 4), court(23, 5);
  mot(27, matiere), mot(31, ponderation), mot(35, ponderation), mot(39, typologie);
  mot(47, regroupement), mot(51, 0x12345678), mot(64, 0x01020304);
  cours[69] = 1;
  cours[70] = 3, cours[71] = 'A', cours[72] = 'D', cours[73] = 'M';
  mot(74, std::int32_t(memo)), mot(78, 25);
  cours[82] = 3, cours[83] = 'M', cours[84] = 'O', cours[85] = 'D';
  const double date = 46000.5;
  std::memcpy(cours.data() + 86, &date, 8);
  mot(94, std::int32_t(0x80190205)), mot(98, identSite);
  const OctetsV fichierCours = FichierTable(kTailleFormeCours, {cours});

  // Saved with the rest, the course file laid here put in, and read.
  RelireAvec(".CRS", fichierCours);
  EXPECT_FALSE(application.BaseModifiee()) << "every reference found, nothing changed by the read";

  // Each record's bytes as laid or set.
  const auto lus = Fichiers();
  EXPECT_EQ(lus.at(".CRS"), fichierCours);
  EXPECT_EQ(Slot(lus.at(".MAT"), matiere, kTailleFormeMatiere), formeMatiere);
  EXPECT_EQ(Slot(lus.at(".CAL"), calendrier, kTailleFormeCalendrier), formeCalendrier);
  EXPECT_EQ(Slot(lus.at(".FMR"), labos, kTailleFormeFamille), Cat({OctetsV{GF_Salles}, Fixe("Labos", 13)}));
  EXPECT_EQ(Slot(lus.at(".FMR"), lettres, kTailleFormeFamille),
            Cat({OctetsV{GF_Professeurs}, Fixe("Lettres", 13)}));
  {
    const OctetsV& mcr = lus.at(".MCR");
    bool trouve = false;
    for (std::size_t i = kTailleFormeMemoCours; i + kTailleFormeMemoCours <= mcr.size(); i += kTailleFormeMemoCours)
      trouve |= OctetsV(mcr.begin() + std::ptrdiff_t(i), mcr.begin() + std::ptrdiff_t(i + kTailleFormeMemoCours)) ==
                Cat({OctetsV(4, 0), Entier(std::int32_t(memo)), Fixe("a\r\nnote", 255)});
    EXPECT_TRUE(trouve) << "the memo's slot";
  }

  // The references between sections found again.
  TModuleCours& modCours = *ModuleCours();
  ASSERT_TRUE(modCours.AllerA(TIdentifiant(std::int32_t(kTailleFormeCours))));
  const TArticleCours c = modCours.ArticleCourant();
  EXPECT_EQ(ModuleMatiere()->NumeroMatiere(TNumeroArticle(std::uint32_t(c.Matiere))), matiere);
  EXPECT_EQ(ModuleMemoCours()->IdentifiantMemo(c.Memo), memo);
  EXPECT_EQ(sites.IdentSite(TNumeroArticle(std::uint32_t(c.Site))).Valeur, identSite);
  const TArticleRessource professeur = Ressource(GR_Professeur, "Bernard");
  EXPECT_EQ(professeur.Identifiant.Vue(), "EXT-BER");
  EXPECT_EQ(professeur.Prenom.Vue(), "Anne");
  EXPECT_EQ(professeur.MotDePasse.Vue(), "secret");
  EXPECT_EQ(professeur.Email.Vue(), "anne@example.org");
  EXPECT_EQ(professeur.Adresse1.Vue(), "1 rue Haute");
  EXPECT_EQ(professeur.Date, 45000.5);
  EXPECT_EQ(professeur.MaxHeuresJour, 6);
  EXPECT_EQ(professeur.MaxHeuresHebdo, 20);
  EXPECT_EQ(professeur.QuotiteService, 18);
  const TArticleRessource classe = Ressource(GR_Classe, "Sixieme A");
  EXPECT_EQ(ModuleCalendrier()->Identifiant(TNumeroArticle(classe.Calendrier)).Valeur, calendrier);
  const TArticleRessource salle = Ressource(GR_Salle, "Salle B12");
  EXPECT_EQ(salle.NombreSalles, 2);
  EXPECT_EQ(salle.Protection, 1);
  EXPECT_EQ(sites.IdentSite(TNumeroArticle(salle.Site)).Valeur, identSite);

  // Saved, read and saved again, twice: every file as it was.
  for (int fois = 0; fois < 2; ++fois) {
    EnregistrerEtRelire();
    EXPECT_FALSE(application.BaseModifiee()) << fois;
    ASSERT_TRUE(EnregistrerLaBase());
    for (const char* e : kSections) EXPECT_EQ(Fichier(e), lus.at(e)) << e << " " << fois;
  }
}


// A room's site is kept in its slot by the site's identifier. One the base
// no longer has (or none, 0) reads as the default site: the room then
// differs from its slot, so the read marks the base changed and the next
// save writes the default site's identifier there. The default site's own
// identifier reads as it is, nothing marked.
struct CasSiteSalle {
  const char* nom;
  bool siteParDefaut;  // else the identifier stored below
  std::int32_t stocke;
  bool modifiee;
};
void PrintTo(const CasSiteSalle& c, std::ostream* os) { *os << c.nom; }
class SiteSalle : public ToutesSections, public ::testing::WithParamInterface<CasSiteSalle> {};

TEST_P(SiteSalle, UnSiteAbsentLuCommeLeSiteParDefautMarqueLaBaseModifiee) {
  const CasSiteSalle& c = GetParam();
  TSites& sites = *InstanceSites();
  const std::int32_t parDefaut = sites.IdentSite(sites.SiteParDefaut(2)).Valeur;
  ASSERT_NE(parDefaut, 0);
  const TNumeroArticle salle = Ressources().CreerRessource(GR_Salle, "B12", "Salle B12");
  const std::int32_t place = Ressources().Identifiant(salle).Valeur;
  ASSERT_TRUE(EnregistrerLaBase());
  OctetsV res = Fichier(".RES");
  ASSERT_GE(res.size(), std::size_t(place) + kTailleFormeRessource);
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(res.data() + place + 192), parDefaut);
  EcrirePetitBoutiste<std::int32_t>(res.data() + place + 192, c.siteParDefaut ? parDefaut : c.stocke);

  RelireAvec(".RES", res);
  EXPECT_EQ(Ressource(GR_Salle, "Salle B12").Site, sites.SiteParDefaut(2).Valeur);
  EXPECT_EQ(application.BaseModifiee(), c.modifiee);
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(Fichier(".RES").data() + place + 192), parDefaut);
}

INSTANTIATE_TEST_SUITE_P(Cas, SiteSalle,
                         ::testing::Values(CasSiteSalle{"SiteParDefaut", true, 0, false},
                                           CasSiteSalle{"Aucun", false, 0, true},
                                           CasSiteSalle{"SiteDisparu", false, 0x7654321, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
