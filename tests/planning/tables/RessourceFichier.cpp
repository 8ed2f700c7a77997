// The older file forms of a resource, each laid out by hand: a teacher of
// every form read into the whole record (the combined name split, the
// service in one component, the number given when the form has none), then
// written back in its base's form byte for byte, its password blanked in
// what is broadcast and in the whole-base stream.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OutilsRessources.h"
#include "kernel/objects/Formatter.h"
#include "network/bases/NetFichier.h"
#include "network/bases/NetTableXi.h"
#include "planning/tables/Calendrier.h"
#include "planning/tables/Cursus.h"
#include "planning/tables/Lieu.h"
#include "planning/tables/Sites.h"
#include "planning/tables/Statut.h"
#include "support/ApplicationComptee.h"

using namespace essai_tables;
using namespace essai_ressources;

namespace {

// Where a form keeps each field; -1: it does not.
struct CasForme {
  const char* nom;
  std::uint32_t v1, v2, v3;
  std::size_t taille;
  int genre, effectif, service, t1, nombreMois, rapport, rapportValeur, web, prenom, motDePasse;
};
void PrintTo(const CasForme& c, std::ostream* os) { *os << c.nom; }

// A teacher "DUPONT Anne", code "DUP", entered head count 7, service 18 in
// its first component, 10 months, never-reused number 77, password
// "secret", in that form.
OctetsV Professeur(const CasForme& c) {
  OctetsV f(c.taille, 0);
  f[std::size_t(c.genre)] = GR_Professeur;
  // The 560-byte forms keep the external identifier first.
  const std::size_t nom = c.taille == 560 ? 81 : 0, code = c.taille == 560 ? 112 : 31;
  if (c.prenom < 0) {
    EcrireChaine(f, nom, "DUPONT Anne");
  } else {
    EcrireChaine(f, nom, "DUPONT");
    EcrireChaine(f, std::size_t(c.prenom), "Anne");
  }
  EcrireChaine(f, code, "DUP");
  EcrireEntier(f, std::size_t(c.effectif), 7);
  if (c.v1 == 3 && c.v2 == 1 && c.v3 == 99) EcrireEntier(f, 60, 7);  // the second entered head count
  EcrireEntier(f, std::size_t(c.service), 18);
  if (c.t1 >= 0) EcrireEntier(f, std::size_t(c.t1), 18);
  if (c.nombreMois >= 0) EcrireEntier(f, std::size_t(c.nombreMois), 10);
  if (c.rapport >= 0) EcrireEntier(f, std::size_t(c.rapport), c.rapportValeur);
  if (c.web >= 0) EcrireEntier(f, std::size_t(c.web), 77);
  if (c.motDePasse >= 0) EcrireChaine(f, std::size_t(c.motDePasse), "secret");
  return f;
}

class FormeAncienne : public BaseRessources, public ::testing::WithParamInterface<CasForme> {};

TEST_P(FormeAncienne, UnProfesseurEstLuEntierEtReecritDansSaForme) {
  const CasForme& c = GetParam();
  Version(c.v1, c.v2, c.v3);
  const OctetsV slot = Professeur(c);
  OuvrirRessources(false, Fichier(c.taille, {slot}));
  ASSERT_EQ(ressources->TailleFormeFichier(), std::int32_t(c.taille));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(std::int32_t(c.taille))));
  const TArticleRessource& a = ressources->ArticleCourant();
  EXPECT_EQ(a.Genre, GR_Professeur);
  EXPECT_EQ(a.Nom.Vue(), "DUPONT");
  EXPECT_EQ(a.Prenom.Vue(), "Anne");
  EXPECT_EQ(a.Code.Vue(), "DUP");
  EXPECT_EQ(a.EffectifSaisi, 7);
  EXPECT_EQ(a.QuotiteService, 18);
  EXPECT_EQ(a.QuotiteT1, 18);
  EXPECT_EQ(a.QuotiteT3, 0);
  EXPECT_EQ(a.NombreMois, c.nombreMois >= 0 ? 10 : 12);
  // Given anew when the form has none.
  EXPECT_EQ(a.IdentifiantWeb, c.web >= 0 ? 77u : 1u);
  // The surname stands for the password of the forms that had none.
  EXPECT_EQ(a.MotDePasse.Vue(), c.prenom < 0 ? "DUPONT" : c.motDePasse >= 0 ? "secret" : "");
  // Every week changed where the form does not say.
  if (c.v1 < 3 || (c.v1 == 3 && c.v2 == 0 && c.v3 < 31)) EXPECT_EQ(a.DomaineModifie, TypeDomaineHebdomadaire::Tous());

  // Rewritten as read: the same bytes, but the password of the forms that
  // had none, which now holds the surname; the broadcast copy without it.
  ASSERT_TRUE(ressources->EnregistrerEffectifCourant(a.EffectifCalcule));
  OctetsV attendu = slot;
  if (c.prenom < 0 && c.motDePasse >= 0) EcrireChaine(attendu, std::size_t(c.motDePasse), "DUPONT");
  EXPECT_EQ(Disque(*ressources), Fichier(c.taille, {attendu}));
  ASSERT_EQ(serveur.modifications.size(), 1u);
  OctetsV diffuse = attendu;
  if (c.motDePasse >= 0) std::fill_n(diffuse.begin() + c.motDePasse, kTailleMotDePasseRessource, 0);
  EXPECT_EQ(serveur.modifications[0], Diffusion(1, std::int32_t(c.taille), diffuse));
}

// A client that takes the whole base gets the table file in the form it has
// on disk, each teacher's password blanked where a broadcast blanks it;
// a room, whatever its bytes there, and a free slot go as they are, and the
// disk keeps the password.
TEST_P(FormeAncienne, LeFluxDeLaBaseNEmporteAucunMotDePasse) {
  const CasForme& c = GetParam();
  Version(c.v1, c.v2, c.v3);
  const OctetsV professeur = Professeur(c);
  OctetsV salle = Professeur(c);
  salle[std::size_t(c.genre)] = GR_Salle;
  if (c.web >= 0) EcrireEntier(salle, std::size_t(c.web), 78);  // the number is unique
  const OctetsV disque = Fichier(c.taille, {professeur, Libre(c.taille), salle});
  OuvrirRessources(false, disque);
  ASSERT_EQ(ressources->TailleFormeFichier(), std::int32_t(c.taille));

  TMemoryStream flux;
  TBinaryFormatterWithSize ecrivain(&flux, false);
  ressources->Section()->Fichier->EcrireDansFormatter(ecrivain);
  OctetsV envoye = professeur;
  // The forms without a password field keep the surname for one, which is
  // no secret: the name goes to every client anyway.
  if (c.motDePasse >= 0) std::fill_n(envoye.begin() + c.motDePasse, kTailleMotDePasseRessource, 0);
  const std::size_t taille = 4 * c.taille;
  OctetsV attendu{std::uint8_t(taille), std::uint8_t(taille >> 8), 0, 0};
  const OctetsV bloc = Fichier(c.taille, {envoye, Libre(c.taille), salle});
  attendu.insert(attendu.end(), bloc.begin(), bloc.end());
  EXPECT_EQ(flux.Octets(), attendu);
  EXPECT_EQ(Disque(*ressources), disque);
}

// From each row of the forms' table: the genre, the entered head count,
// the word that holds the service, the first component, the months, the
// status ratio (and the value it holds), the number, the first name, the
// password.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormeAncienne,
    ::testing::Values(
        CasForme{"Avant2015", 2, 0, 0, 76, 56, 48, 60, -1, -1, -1, 0, -1, -1, -1},
        CasForme{"Avant2017", 2, 0, 15, 80, 60, 48, 64, -1, -1, -1, 0, -1, -1, -1},
        CasForme{"Avant2086", 2, 0, 17, 84, 64, 48, 68, -1, -1, -1, 0, -1, -1, -1},
        CasForme{"Avant2087Centiemes", 2, 0, 86, 84, 64, 48, 68, -1, -1, 76, 48, -1, -1, -1},
        CasForme{"Avant2091", 2, 0, 87, 84, 64, 48, 68, -1, -1, 76, 4887, -1, -1, -1},
        CasForme{"Avant2092", 2, 0, 91, 96, 64, 48, 68, 72, -1, 88, 4887, -1, -1, -1},
        CasForme{"Avant2096", 2, 0, 92, 100, 64, 48, 68, 72, -1, 92, 4887, -1, -1, -1},
        CasForme{"Avant20104", 2, 0, 96, 104, 64, 48, 68, 72, -1, 96, 4887, -1, -1, -1},
        CasForme{"Avant20108", 2, 0, 104, 116, 64, 48, 68, 72, 92, 108, 4887, -1, -1, -1},
        CasForme{"Avant20113", 2, 0, 108, 120, 64, 48, 68, 72, 96, 112, 4887, -1, -1, -1},
        CasForme{"Avant300", 2, 0, 113, 120, 64, 48, 68, 72, 96, -1, 0, -1, -1, -1},
        CasForme{"Avant303", 3, 0, 0, 128, 72, 52, 76, 80, 104, -1, 0, -1, -1, -1},
        CasForme{"Avant3031", 3, 0, 3, 136, 80, 52, 84, 88, 112, -1, 0, -1, -1, -1},
        CasForme{"Avant316", 3, 0, 31, 252, 80, 52, 84, 88, 112, -1, 0, -1, 167, 136},
        CasForme{"Avant3114", 3, 1, 6, 248, 80, 52, 84, 88, 108, -1, 0, -1, 163, 132},
        CasForme{"Avant3199", 3, 1, 14, 256, 88, 52, 92, 96, 116, -1, 0, 84, 171, 140},
        CasForme{"Avant403", 3, 1, 99, 268, 100, 56, 104, 108, 128, -1, 0, 96, 183, 152},
        CasForme{"Avant406", 4, 0, 3, 480, 96, 56, 100, 104, 124, -1, 0, 92, 179, 148},
        CasForme{"Avant409", 4, 0, 6, 480, 96, 56, 100, 104, 124, -1, 0, 92, 179, 148},
        CasForme{"Avant4099", 4, 0, 9, 560, 180, 140, 184, 188, 208, -1, 0, 176, 263, 232},
        CasForme{"Avant5099", 4, 0, 99, 560, 180, 140, 184, 188, 208, -1, 0, 176, 259, 228},
        CasForme{"Actuelle", 6, 0, 7, 560, 180, 140, 184, 188, 208, -1, 0, 176, 259, 228}),
    [](const auto& info) { return std::string(info.param.nom); });

// The forms that chose a teacher's status by its ratio: with the statuses
// of a new base there, a teacher stored with the ratio of one that is not
// the usual one ("PEPTP autre", 3534 ten-thousandths) reads with that status
// and is rewritten with that ratio, so that a read of the file finds the
// same status again (the usual ratio written back gave it another).
class StatutParRapport : public BaseRessources, public ::testing::WithParamInterface<CasForme> {};

TEST_P(StatutParRapport, LeRapportReecritRetrouveLeStatutDuProfesseur) {
  const CasForme& c = GetParam();
  TModuleStatut& statuts = InstallerModuleStatut(*planning);
  Ouvrir(statuts, Libre(kTailleFormeStatut));
  statuts.CreerParDefaut();
  const TNumeroArticle autre = statuts.StatutDeRapport(3534);
  ASSERT_NE(autre.Valeur, 0u);
  ASSERT_NE(autre, statuts.StatutDeRapport(4887));
  Version(c.v1, c.v2, c.v3);
  OctetsV slot = Professeur(c);
  EcrireEntier(slot, std::size_t(c.rapport), 3534 / c.rapportValeur);
  OuvrirRessources(false, Fichier(c.taille, {slot}));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(std::int32_t(c.taille))));
  EXPECT_EQ(ressources->ArticleCourant().Statut, autre.Valeur);
  ASSERT_TRUE(ressources->EnregistrerEffectifCourant(ressources->ArticleCourant().EffectifCalcule));
  OctetsV attendu = slot;
  // The hundredths keep 35 of 3534: read again, still the nearest.
  EXPECT_EQ(Disque(*ressources), Fichier(c.taille, {attendu}));
  planning->Modules[GT_Statuts].reset();
}

// The rows that keep a ratio, the value standing for the scale of its
// unit (100: hundredths; 1: ten-thousandths).
INSTANTIATE_TEST_SUITE_P(
    Cas, StatutParRapport,
    ::testing::Values(CasForme{"Avant2087Centiemes", 2, 0, 86, 84, 64, 48, 68, -1, -1, 76, 100, -1, -1, -1},
                      CasForme{"Avant2091", 2, 0, 87, 84, 64, 48, 68, -1, -1, 76, 1, -1, -1, -1},
                      CasForme{"Avant2092", 2, 0, 91, 96, 64, 48, 68, 72, -1, 88, 1, -1, -1, -1},
                      CasForme{"Avant2096", 2, 0, 92, 100, 64, 48, 68, 72, -1, 92, 1, -1, -1, -1},
                      CasForme{"Avant20104", 2, 0, 96, 104, 64, 48, 68, 72, -1, 96, 1, -1, -1, -1},
                      CasForme{"Avant20108", 2, 0, 104, 116, 64, 48, 68, 72, 92, 108, 1, -1, -1, -1},
                      CasForme{"Avant20113", 2, 0, 108, 120, 64, 48, 68, 72, 96, 112, 1, -1, -1, -1}),
    [](const auto& info) { return std::string(info.param.nom); });

// An old combined name: the surname is what stands in capitals (with
// spaces and hyphens) before the first names.
TEST(SeparerNomPrenom, LesCapitalesFontLeNom) {
  struct Cas {
    const char* combine;
    const char* nom;
    const char* prenom;
  };
  for (const Cas& c : {Cas{"DUPONT Anne", "DUPONT", "Anne"}, Cas{"LE GOFF Jean-Marc", "LE GOFF", "Jean-Marc"},
                       Cas{"MARTIN-DURAND  Eve", "MARTIN-DURAND", "Eve"}, Cas{"Dupont", "Dupont", ""},
                       Cas{"DUPONT", "DUPONT", ""}, Cas{"", "", ""}}) {
    const TNomPrenom r = SeparerNomPrenom(c.combine);
    EXPECT_EQ(r.Nom, c.nom) << c.combine;
    EXPECT_EQ(r.Prenom, c.prenom) << c.combine;
    EXPECT_EQ(r.MotDePasse, c.nom) << c.combine;
  }
}

class FormeRessourceEssai : public BaseRessources {};

// A form of 3.1.99 keeps two entered head counts: the one of the
// management by students when it is on.
TEST_F(FormeRessourceEssai, DeuxEffectifsSaisisSelonLaGestionParEleves) {
  Version(3, 1, 99);
  OctetsV classe(268, 0);
  classe[100] = GR_Classe;
  EcrireChaine(classe, 0, "6A");
  EcrireEntier(classe, 56, 25);
  EcrireEntier(classe, 60, 28);
  for (bool parEleves : {false, true}) {
    planning->Parametres.GestionParEleves = parEleves;
    OuvrirRessources(false, Fichier(268, {classe}));
    ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(268)));
    EXPECT_EQ(ressources->ArticleCourant().EffectifSaisi, parEleves ? 28 : 25);
  }
}

// Off, an old teacher has no password until one is set.
TEST_F(FormeRessourceEssai, SansLeNomCommeMotDePasseUnAncienProfesseurNEnAPas) {
  Version(3, 0, 3);
  OctetsV prof(136, 0);
  prof[80] = GR_Professeur;
  EcrireChaine(prof, 0, "DUPONT Anne");
  ressources = &InstallerModuleRessource(*planning);
  ressources->NomCommeMotDePasse = false;
  Ouvrir(*ressources, Fichier(136, {prof}));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(136)));
  EXPECT_EQ(ressources->ArticleCourant().Nom.Vue(), "DUPONT");
  EXPECT_TRUE(ressources->ArticleCourant().MotDePasse.Vide());
}

// A number 0 read takes the next one rather than fall to the unique key; the
// counter never stays below the largest read. Past the largest number a
// file can hold, the counter starts again at 1, never giving 0 (which would
// be read back as another number: the record would differ from its slot).
struct CasNumeroWeb {
  const char* nom;
  std::uint32_t lu, suivant, nouveau;
};
void PrintTo(const CasNumeroWeb& c, std::ostream* os) { *os << c.nom; }
class NumeroWeb : public FormeRessourceEssai, public ::testing::WithParamInterface<CasNumeroWeb> {};

TEST_P(NumeroWeb, LeNumeroJamaisReutiliseEstUniqueEtLeCompteurSuit) {
  const CasNumeroWeb& c = GetParam();
  OuvrirRessources(true, Fichier(LR, {FormeRessource({.genre = GR_Salle, .code = "A", .nom = "A", .web = c.lu}),
                                      FormeRessource({.genre = GR_Salle, .code = "B", .nom = "B", .web = 0})}));
  ASSERT_TRUE(ressources->AllerARessource(TIdentifiant(1120)));
  EXPECT_EQ(ressources->ArticleCourant().IdentifiantWeb, c.suivant);
  // The defaults then a new one.
  const TNumeroArticle n = Creer(GR_Professeur, "P", "P");
  ASSERT_TRUE(ressources->AllerARessource(n));
  EXPECT_EQ(ressources->ArticleCourant().IdentifiantWeb, c.nouveau);
  EXPECT_TRUE(ressources->AllerARessourceParIdentifiant(c.lu));
  EXPECT_EQ(ressources->IdentifiantCourant(), TIdentifiant(560));
  EXPECT_FALSE(ressources->AllerARessourceParIdentifiant(999));
  EXPECT_EQ(ressources->IdentifiantCourant(), TIdentifiant(560));
}

INSTANTIATE_TEST_SUITE_P(Cas, NumeroWeb,
                         ::testing::Values(CasNumeroWeb{"Quarante", 40, 41, 48},
                                           CasNumeroWeb{"LePlusGrand", 0xFFFFFFFFu, 1, 8}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A room names its site by serial: the site of that serial, else the rooms'
// default site, the base then marked for the repair (a serial 0 too, which
// no site holds); a form before the rooms' sites gives the default without
// a mark. Read again after the default moved to another site, the rooms
// take the new one (what a read found is not kept past a change of sites).
TEST_F(FormeRessourceEssai, UneSalleLitSonSiteOuLeSiteParDefaut) {
  TSites& sites = InstallerModulesSites(*planning);
  struct Retrait {
    TContextePlanning& contexte;
    ~Retrait() { RetirerModulesSites(contexte); }
  } retrait{*planning};
  sites.CreerTables();
  TypeTableXi tableSites = sites.ModuleSites().Table();
  // Records 1, 2 (the default) and 3.
  for (std::uint32_t serie : {1u, 2u, 5u}) {
    sites.ModuleSites().ViderArticle();
    auto& s = *reinterpret_cast<TArticleSite*>(tableSites);
    s.Identifiant = std::int32_t(10 * serie);
    s.Serie = serie;
    s.Nom.Affecter("Site " + std::to_string(serie));
    s.ParDefaut = serie == 2;
    ASSERT_TRUE(XiInserer(tableSites));
  }
  TApplicationComptee application;
  planning->Application = &application;
  base.ActiverEtat(EB_Lecture);
  auto salle = [](std::string_view nom, std::int32_t site) {
    OctetsV f = FormeRessource({.genre = GR_Salle, .code = nom, .nom = nom});
    EcrireEntier(f, 192, site);
    return f;
  };
  // Read from its slot, the room of that name: its site.
  auto siteDe = [&](std::string_view nom) {
    std::uint32_t site = ~0u;
    ressources->ParcourirRessourcesDuGenre(GR_Salle, [&] {
      if (ressources->ArticleCourant().Nom.Vue() != nom) return false;
      site = ressources->ArticleCourant().Site;
      return true;
    });
    return site;
  };

  OuvrirRessources(false, Fichier(LR, {salle("A", 1), salle("B", 5)}));
  EXPECT_EQ(siteDe("A"), 1u);
  EXPECT_EQ(siteDe("B"), 3u);
  EXPECT_EQ(application.sessions, 0);
  OuvrirRessources(false, Fichier(LR, {salle("A", 1), salle("C", 9), salle("D", 0), salle("E", -2)}));
  EXPECT_EQ(siteDe("A"), 1u);
  EXPECT_EQ(siteDe("C"), 2u);
  EXPECT_EQ(siteDe("D"), 2u);
  EXPECT_EQ(siteDe("E"), 2u);
  EXPECT_GE(application.sessions, 1);

  // The default moves from record 2 to record 3.
  for (std::uint32_t numero : {2u, 3u}) {
    ASSERT_TRUE(XiAccederArticle(tableSites, numero));
    reinterpret_cast<TArticleSite*>(tableSites)->ParDefaut = numero == 3;
    ASSERT_TRUE(XiModifier(tableSites));
  }
  // The same module, as a base read again after a change of sites.
  Ouvrir(*ressources, Fichier(LR, {salle("A", 1), salle("C", 9)}));
  EXPECT_EQ(siteDe("A"), 1u);
  EXPECT_EQ(siteDe("C"), 3u);

  application.sessions = 0;
  Version(4, 0, 9);
  OuvrirRessources(false, Fichier(LR, {salle("F", 1)}));
  EXPECT_EQ(siteDe("F"), 3u);
  EXPECT_EQ(application.sessions, 0);
  base.DesactiverEtat(EB_Lecture);
  planning->Application = nullptr;
}

// The slots of a file given as a list built by the test.
OctetsV FichierDeSlots(std::size_t longueur, const std::vector<OctetsV>& slots) {
  OctetsV f(longueur, 0xFF);
  for (const OctetsV& e : slots) f.insert(f.end(), e.begin(), e.end());
  return f;
}

// While a base loads, the records a resource names are found through maps
// of their tables made once: each resource reads as its slot converted alone
// outside a load (which searches those tables), for identifiers found, 0,
// negative, between and past the tables' own, and of a table too sparse to
// map; a missing one repaired marks the base.
TEST_F(FormeRessourceEssai, UnChargementTrouveLesReferencesCommeUneRessourceSeule) {
  auto remplir = [](TModuleTable& module, std::initializer_list<std::int32_t> identifiants,
                    const std::function<void(std::uint8_t*, std::int32_t)>& champs) {
    module.CreerTable();
    for (std::int32_t identifiant : identifiants) {
      module.ViderArticle();
      EcrirePetitBoutiste<std::int32_t>(module.Table(), identifiant);
      champs(module.Table(), identifiant);
      ASSERT_TRUE(XiInserer(module.Table()));
    }
  };
  auto nom = [](std::uint8_t* a, std::int32_t i) {
    a[4] = 1;
    a[5] = std::uint8_t('A' + i % 26);
  };
  remplir(InstallerModuleCalendrier(*planning), {3, 7}, nom);
  remplir(InstallerModuleCursus(*planning), {1, 1000000}, nom);
  remplir(InstallerModuleLieu(*planning), {2, 4},
          [](std::uint8_t* a, std::int32_t i) { reinterpret_cast<TArticleLieu*>(a)->Libelle.Affecter(std::to_string(i)); });
  remplir(InstallerModuleStatut(*planning), {5, 9}, [](std::uint8_t* a, std::int32_t i) {
    auto& s = *reinterpret_cast<TArticleStatut*>(a);
    s.Nom.Affecter(i == 5 ? "Certifie" : "Agrege");
    s.Quotite = 18 * 1000;
    s.T1 = i == 5 ? 18000 : 15000;
  });

  struct Cas {
    std::uint8_t genre;
    std::int32_t variante, cursus, ville, statut;
  };
  const std::vector<Cas> cas = {
      {GR_Groupe, 7, 1, 0, 0},          {GR_Groupe, 0, 1000000, 0, 0}, {GR_Classe, 0, 0, 0, 0},
      {GR_PartieNommee, 99, 5, 0, 0},  {GR_Classe, -3, -1, 0, 0},     {GR_Classe, 3, INT32_MAX, 0, 0},
      {GR_Professeur, 0, 0, 4, 9},      {GR_Professeur, 0, 0, 3, 6},   {GR_Professeur, 0, 0, -2, 0},
      {GR_Professeur, 0, 0, 1000, 5},
  };
  std::vector<OctetsV> slots;
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const std::string n = "R" + std::to_string(i);
    OctetsV f = FormeRessource({.genre = cas[i].genre, .code = n, .nom = n, .web = std::uint32_t(i + 1),
                                .variante = cas[i].genre == GR_Professeur ? -1 : cas[i].variante});
    if (cas[i].genre == GR_Professeur) {
      EcrireEntier(f, 500, cas[i].ville);
      EcrireEntier(f, 224, cas[i].statut);
    } else {
      EcrireEntier(f, 184, cas[i].variante);
      EcrireEntier(f, 188, cas[i].cursus);
    }
    slots.push_back(f);
  }
  TApplicationComptee application;
  planning->Application = &application;
  base.ActiverEtat(EB_Lecture);
  OuvrirRessources(false, Fichier(LR, {slots[0], slots[1], slots[2], slots[6]}));
  EXPECT_EQ(application.sessions, 0);
  OuvrirRessources(false, FichierDeSlots(LR, slots));
  EXPECT_GE(application.sessions, 1);
  base.DesactiverEtat(EB_Lecture);
  planning->Application = nullptr;

  struct Attendu {
    std::uint32_t calendrier, cursus, ville, statut;
  };
  const std::vector<Attendu> attendus = {
      {2, 1, 0, 0}, {0, 2, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0},
      {1, 0, 0, 0}, {0, 0, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1},
  };
  for (std::size_t i = 0; i < cas.size(); ++i) {
    SCOPED_TRACE("resource " + std::to_string(i));
    ASSERT_TRUE(ressources->AllerARessourceParIdentifiant(std::uint32_t(i + 1)));
    const TArticleRessource lu = ressources->ArticleCourant();
    EXPECT_EQ(lu.Calendrier, attendus[i].calendrier);
    EXPECT_EQ(lu.Cursus, attendus[i].cursus);
    EXPECT_EQ(lu.Ville, attendus[i].ville);
    if (attendus[i].statut != 0) EXPECT_EQ(lu.Statut, attendus[i].statut);
    std::vector<std::uint8_t> seul(sizeof(TArticleRessource));
    ASSERT_TRUE(ressources->Deserialiser(slots[i].data(), seul.data(), TIdentifiant(lu.Numero), GM_Creation));
    TArticleRessource r;
    std::memcpy(&r, seul.data(), sizeof r);
    EXPECT_EQ(r.Calendrier, lu.Calendrier);
    EXPECT_EQ(r.Cursus, lu.Cursus);
    EXPECT_EQ(r.Ville, lu.Ville);
    EXPECT_EQ(r.Statut, lu.Statut);
    EXPECT_EQ(r.Civilite, lu.Civilite);
  }
}

}  // namespace
