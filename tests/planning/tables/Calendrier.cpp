// The calendars: the default one made once with every base, a creation that
// copies another calendar's weeks, the older 111-byte form, the rights of
// the commands, and a deletion that moves every group, class and part on
// the calendar to the default one before the record goes.
#include "planning/tables/Calendrier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "planning/base/DroitsFonctionnels.h"

using namespace essai_tables;
using namespace essai_ressources;

namespace {

constexpr std::size_t LC = kTailleFormeCalendrier;

// The weeks and the four periods of a new calendar, as the file holds them.
const OctetsV kSemainesParDefaut = Octets({"FE FF FF FF FF FF 1F", "FE 3F 00 00 00 00 00", "00 C0 FF 07 00 00 00",
                                           "00 00 00 F8 FF 00 00", "00 00 00 00 00 FF 1F"});

// A 131-byte calendar: the name (length byte + 30), the weeks and periods at
// 31, the complement at 66.
OctetsV FormeCalendrier(std::string_view nom, const OctetsV& semaines = kSemainesParDefaut,
                        std::uint8_t complement = 0) {
  OctetsV f(LC, 0);
  EcrireChaine(f, 0, nom);
  std::memcpy(f.data() + 31, semaines.data(), 35);
  std::fill(f.begin() + 66, f.end(), complement);
  return f;
}

// A broadcast change of the section of that number.
OctetsV DiffusionSection(std::uint8_t genre, std::int32_t section, std::int32_t identifiant, const OctetsV& octets) {
  OctetsV tete(9, 0);
  tete[0] = genre;
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 1, section);
  EcrirePetitBoutiste<std::int32_t>(tete.data() + 5, identifiant);
  return Concat(tete, octets);
}

class TableCalendriers : public BaseRessources {
 protected:
  // The calendars' section (section 0), then, when asked, the resources'
  // (section 1) with their defaults.
  void OuvrirCalendriers(const OctetsV& fichier = Libre(LC), bool avecRessources = false) {
    calendriers = &InstallerModuleCalendrier(*planning);
    Ouvrir(*calendriers, fichier);
    if (avecRessources) OuvrirRessources();
    serveur.modifications.clear();
  }
  TModuleCalendrier* calendriers = nullptr;
};

TEST_F(TableCalendriers, UnCalendrierParDefautSansNomToutesSemainesQuatrePeriodes) {
  OuvrirCalendriers();
  EXPECT_EQ(Requete(CM_CREER_CALENDRIERS_PAR_DEFAUT), Octets({"01"}));
  const OctetsV defaut = FormeCalendrier("");
  EXPECT_EQ(Disque(*calendriers), Fichier(LC, {defaut}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, 131, defaut)});
  ASSERT_TRUE(calendriers->AllerACalendrier(TIdentifiant(131)));
  EXPECT_TRUE(calendriers->EstCalendrierParDefaut());
  // Not twice.
  serveur.modifications.clear();
  EXPECT_EQ(Requete(CM_CREER_CALENDRIERS_PAR_DEFAUT), Octets({"01"}));
  EXPECT_EQ(Disque(*calendriers), Fichier(LC, {defaut}));
  EXPECT_TRUE(serveur.modifications.empty());
}

struct CasCreation {
  const char* nom;
  std::vector<std::size_t> droits;
  std::uint32_t copie;
  OctetsV parametres;
  OctetsV reponse;
  bool creee;
};
void PrintTo(const CasCreation& c, std::ostream* os) { *os << c.nom; }

class CreationCalendrier : public TableCalendriers, public ::testing::WithParamInterface<CasCreation> {};

// Beside the default calendar, "Semestre" (262) with weeks of its own and a
// complement of 0x5A bytes.
TEST_P(CreationCalendrier, CopieLesSemainesEtLeComplementOuRefuse) {
  const CasCreation& c = GetParam();
  const OctetsV semaines(35, 0x81);
  const OctetsV semestre = FormeCalendrier("Semestre", semaines, 0x5A);
  OuvrirCalendriers(Fichier(LC, {FormeCalendrier(""), semestre}));
  Droits(c.droits);
  EXPECT_EQ(Requete(CM_CREER_CALENDRIER, c.copie, c.parametres), c.reponse);
  if (!c.creee) {
    EXPECT_EQ(Disque(*calendriers), Fichier(LC, {FormeCalendrier(""), semestre}));
    EXPECT_TRUE(serveur.modifications.empty());
    return;
  }
  const OctetsV cree = c.copie ? FormeCalendrier("Copie", semaines, 0x5A) : FormeCalendrier("Copie");
  EXPECT_EQ(Disque(*calendriers), Fichier(LC, {FormeCalendrier(""), semestre, cree}));
  EXPECT_EQ(serveur.modifications, std::vector<OctetsV>{Diffusion(0, 393, cree)});
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CreationCalendrier,
    ::testing::Values(
        CasCreation{"Nouveau", {DF_ModifierDiplomes}, 0, Chaine("Copie"), Octets({"01 89 01 00 00"}), true},
        CasCreation{"CopieDUnAutre", {DF_ModifierDiplomes}, 262, Chaine("Copie"), Octets({"01 89 01 00 00"}), true},
        // Key 1 ignores case.
        CasCreation{"NomPris", {DF_ModifierDiplomes}, 0, Chaine("SEMESTRE"), Octets({"00 00 00 00 00"}), false},
        CasCreation{"CopieAbsente", {DF_ModifierDiplomes}, 999, Chaine("Copie"), Octets({"00 00 00 00 00"}), false},
        CasCreation{"NomCoupe", {DF_ModifierDiplomes}, 0, Octets({"05 43 6F"}), Octets({"00"}), false},
        CasCreation{"SansLeDroitDesClasses", {DF_ModifierTDEtOptions, DF_ModifierEnseignants}, 0, Chaine("Copie"),
                    Octets({"00"}), false}),
    [](const auto& info) { return std::string(info.param.nom); });

// Bases before 5.0.99 keep a 10-character name in 111 bytes: read as they
// stand, and a change is written back in that form; a longer name, which
// it cannot hold, is refused.
TEST_F(TableCalendriers, LaFormeDe111OctetsGardeDixCaracteres) {
  Version(5, 0, 0);
  OctetsV ancien(kTailleFormeCalendrierAncienne, 0);
  EcrireChaine(ancien, 0, "ABCDEFGHIJ");
  const OctetsV semaines(35, 0x42);
  std::memcpy(ancien.data() + 11, semaines.data(), 35);
  std::fill(ancien.begin() + 46, ancien.end(), 0x33);
  OuvrirCalendriers(Fichier(kTailleFormeCalendrierAncienne, {ancien}));
  ASSERT_TRUE(calendriers->AllerACalendrier(TIdentifiant(111)));
  const TArticleCalendrier& a = calendriers->ArticleCourant();
  EXPECT_EQ(a.Nom.Vue(), "ABCDEFGHIJ");
  EXPECT_EQ(OctetsV(a.Domaine.Octets, a.Domaine.Octets + 7), OctetsV(7, 0x42));
  EXPECT_EQ(OctetsV(a.Complement, a.Complement + 65), OctetsV(65, 0x33));
  Droits({DF_ModifierDiplomes});
  EXPECT_EQ(Requete(CM_MODIFIER_LIBELLE_CALENDRIER, 111, Chaine("Court")), Octets({"01"}));
  OctetsV court = ancien;
  std::fill_n(court.begin(), 11, 0);
  EcrireChaine(court, 0, "Court");
  EXPECT_EQ(Disque(*calendriers), Fichier(kTailleFormeCalendrierAncienne, {court}));
  EXPECT_EQ(Requete(CM_MODIFIER_LIBELLE_CALENDRIER, 111, Chaine("Onze lettre")), Octets({"00"}));
  EXPECT_EQ(Disque(*calendriers), Fichier(kTailleFormeCalendrierAncienne, {court}));
}

// Beside the resources' defaults (on the default calendar, 131): classes
// C1 (record 7) and C2 (8), group G (9) and part P (10) on "Trimestre"
// (262), class C3 (11) on "Autre" (393).
class SuppressionCalendrier : public TableCalendriers {
 protected:
  void Remplir() {
    OuvrirCalendriers(Fichier(LC, {FormeCalendrier(""), FormeCalendrier("Trimestre"), FormeCalendrier("Autre")}), true);
    for (auto [genre, code, calendrier] : {std::tuple{GR_Classe, "C1", 2u}, {GR_Classe, "C2", 2u},
                                           {GR_Groupe, "G", 2u}, {GR_PartieNommee, "P", 2u}, {GR_Classe, "C3", 3u}}) {
      ASSERT_TRUE(ressources->AllerARessource(Creer(genre, code, code)));
      ASSERT_TRUE(ressources->ModifierCalendrierRessourceCourante(TNumeroArticle(calendrier)));
    }
    calendriers->DetacherPeriodesCalendrier = [this](TNumeroArticle n) {
      detaches.push_back(n.Valeur);
      // Within the deletion, the record still there.
      EXPECT_TRUE(XiArticleExiste(calendriers->Table(), n.Valeur));
    };
    serveur.modifications.clear();
  }
  std::uint32_t CalendrierDe(std::uint32_t ressource) {
    EXPECT_TRUE(ressources->AllerARessource(TNumeroArticle(ressource)));
    return ressources->ArticleCourant().Calendrier;
  }
  std::vector<std::uint32_t> detaches;
};

TEST_F(SuppressionCalendrier, SesRessourcesVontAuCalendrierParDefautAvantQuIlDisparaisse) {
  Remplir();
  Droits({DF_ModifierDiplomes});
  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, 262), Octets({"01"}));
  EXPECT_EQ(Disque(*calendriers), Fichier(LC, {FormeCalendrier(""), Libre(LC), FormeCalendrier("Autre")}));
  for (std::uint32_t r : {7u, 8u, 9u, 10u}) EXPECT_EQ(CalendrierDe(r), 1u) << r;
  EXPECT_EQ(CalendrierDe(11), 3u);
  EXPECT_EQ(detaches, std::vector<std::uint32_t>{2});
  // Each resource moved is told, with the default calendar's identifier,
  // before the calendar's deletion.
  const std::int32_t sr = planning->NumerosTablesXi[GT_Ressources], sc = planning->NumerosTablesXi[GT_Calendriers];
  std::vector<OctetsV> attendues;
  std::uint32_t web = 7;
  for (auto [genre, code, r] : {std::tuple{GR_Classe, "C1", 7}, {GR_Classe, "C2", 8}, {GR_Groupe, "G", 9},
                                {GR_PartieNommee, "P", 10}}) {
    attendues.push_back(DiffusionSection(
        1, sr, r * std::int32_t(LR),
        FormeRessource({.genre = genre, .code = code, .nom = code, .web = web++, .variante = 131})));
  }
  attendues.push_back(DiffusionSection(2, sc, 262, Libre(LC)));
  EXPECT_EQ(serveur.modifications, attendues);
}

TEST_F(SuppressionCalendrier, LeCalendrierParDefautResteEtToutSupprimerEstAdministrateur) {
  Remplir();
  Droits(TousLesDroits());
  const OctetsV avant = Disque(*calendriers);
  // Found, so True, but kept.
  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, 131), Octets({"01"}));
  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, 999), Octets({"00"}));
  // Every right, but not an administrator.
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_CALENDRIERS), Octets({"00"}));
  EXPECT_EQ(Disque(*calendriers), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  requerants.code = "ADM";
  EXPECT_EQ(Requete(CM_SUPPRIMER_TOUS_CALENDRIERS), Octets({"01"}));
  EXPECT_EQ(Disque(*calendriers), Fichier(LC, {FormeCalendrier(""), Libre(LC), Libre(LC)}));
  for (std::uint32_t r : {7u, 8u, 9u, 10u, 11u}) EXPECT_EQ(CalendrierDe(r), 1u) << r;
  EXPECT_EQ(detaches, (std::vector<std::uint32_t>{2, 3}));
}

TEST_F(SuppressionCalendrier, SansLeDroitDesClassesRienNeBouge) {
  Remplir();
  Droits({DF_ModifierTDEtOptions, DF_SupprimerDiplomes});
  const OctetsV avant = Disque(*calendriers);
  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, 262), Octets({"00"}));
  Consultation();
  EXPECT_EQ(Requete(CM_SUPPRIMER_CALENDRIER, 262), Octets({"00"}));
  EXPECT_EQ(Disque(*calendriers), avant);
  EXPECT_EQ(CalendrierDe(7), 2u);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(detaches.empty());
}

// A resource file naming a calendar that is gone: a class or a part takes
// the first calendar, a group keeps none (its 0 is none).
TEST_F(TableCalendriers, UnCalendrierDisparuDonneLePremierAUneClasse) {
  OuvrirCalendriers(Fichier(LC, {FormeCalendrier("")}));
  ressources = &InstallerModuleRessource(*planning);
  Ouvrir(*ressources, Fichier(LR, {FormeRessource({.genre = GR_Classe, .code = "C", .nom = "C", .variante = 999}),
                                   FormeRessource({.genre = GR_Groupe, .code = "G", .nom = "G", .variante = 0}),
                                   FormeRessource({.genre = GR_PartieSansNom, .code = "P", .nom = "P", .variante = 131})}));
  for (auto [r, attendu] : {std::pair{1u, 1u}, {2u, 0u}, {3u, 1u}}) {
    ASSERT_TRUE(ressources->AllerARessource(TNumeroArticle(r)));
    EXPECT_EQ(ressources->ArticleCourant().Calendrier, attendu) << r;
  }
}

}  // namespace
