// A base of an older version, opened through the program's wiring,
// converted, saved and read again: its resources, calendars and families,
// laid here in their older file forms, come out in the current ones with
// every field they had (a class still on its calendar, the families' kinds
// converted once), and the base read again is a base of the current
// version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "../base/OutilsBloc.h"
#include "BaseEntites.h"
#include "planning/base/FluxBase.h"
#include "planning/tables/Calendrier.h"
#include "platform/files/AccesFichiers.h"
#include "kernel/values/Version.h"
#include "planning/tables/Famille.h"
#include "planning/tables/Ressource.h"
#include "planning/tables/Statut.h"
#include "platform/rtl/Flux.h"

using namespace essai_entites;

namespace {

// The control file's parameters begin with the version words 6.0.7 as
// the program writes them; the block runs to the end of the file.
const OctetsV kVersionCourante = {6, 0, 0, 0, 7, 0};

// A base of an older version: its parameters' block, laid by hand, and
// where its resource form keeps a teacher's fields (-1: it does not).
struct CasConversion {
  const char* nom;
  OctetsV (*bloc)();
  std::size_t taille;
  int genre, effectif, service, t1, nombreMois, web, prenom, motDePasse;
};
void PrintTo(const CasConversion& c, std::ostream* os) { *os << c.nom; }

// A base of 2.0.80: a six-day grid of 20 places, its hour labels.
OctetsV Bloc2080() {
  essai_bloc::Bloc b;
  b.EnTete({2, 0, 80, 20, 6, 10, 3, 10, 0, 1, 9, 0, 0, 0, 0, 0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  b.Zeros(172).F64(45000.0).F64(45021.0).Zeros(14);
  for (int place = 0; place < 20; ++place) b.Court(place == 0 ? " 8h00" : "09h00", 6).Court("10h00", 6);
  b.Fin();
  return b.o;
}

// A teacher "DUPONT Anne" (one combined name where the form has no first
// name), code "DUP", entered head count 7, service 18 (and its first
// component), 10 months, number 77, password "secret"; and a room "B12"
// standing for 2 rooms (its count where a teacher's service is).
OctetsV Professeur(const CasConversion& c) {
  OctetsV f(c.taille, 0);
  auto entier = [&f](int d, std::int32_t v) { EcrirePetitBoutiste<std::int32_t>(f.data() + d, v); };
  auto chaine = [&f](int d, std::string_view t) {
    f[std::size_t(d)] = std::uint8_t(t.size());
    std::memcpy(f.data() + d + 1, t.data(), t.size());
  };
  f[std::size_t(c.genre)] = GR_Professeur;
  chaine(0, c.prenom < 0 ? "DUPONT Anne" : "DUPONT");
  if (c.prenom >= 0) chaine(c.prenom, "Anne");
  chaine(31, "DUP");
  entier(c.effectif, 7);
  entier(c.service, 18);
  if (c.t1 >= 0) entier(c.t1, 18);
  if (c.nombreMois >= 0) entier(c.nombreMois, 10);
  if (c.web >= 0) entier(c.web, 77);
  if (c.motDePasse >= 0) chaine(c.motDePasse, "secret");
  return f;
}
OctetsV Salle(const CasConversion& c) {
  OctetsV f(c.taille, 0);
  f[0] = 3;
  std::memcpy(f.data() + 1, "B12", 3);
  f[std::size_t(c.genre)] = GR_Salle;
  EcrirePetitBoutiste<std::int32_t>(f.data() + c.service, 2);
  if (c.web >= 0) EcrirePetitBoutiste<std::int32_t>(f.data() + c.web, 78);
  return f;
}

// The calendars of an older base (111 bytes: the name in 10 characters,
// the weeks and periods, 65 bytes kept): the default one and "Semestre"
// (identifier 222), with weeks and kept bytes of its own.
OctetsV SemainesSemestre() {
  OctetsV w(35);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::uint8_t(i % 7 == 0 ? 0x0E : i % 7 == 6 ? 0x11 : 0x5A);
  return w;
}
OctetsV ComplementSemestre() {
  OctetsV c(65);
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = std::uint8_t(0x80 + i);
  return c;
}
OctetsV CalendriersAnciens() {
  const OctetsV defaut = Cat({Fixe("", 10), OctetsV{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, OctetsV(28, 0),
                              OctetsV(65, 0)});
  return FichierTable(111, {defaut, Cat({Fixe("Semestre", 10), SemainesSemestre(), ComplementSemestre()})});
}
// A class "6A" on the calendar "Semestre" (its identifier where a teacher
// keeps its service).
OctetsV Classe(const CasConversion& c) {
  OctetsV f(c.taille, 0);
  f[0] = 2;
  std::memcpy(f.data() + 1, "6A", 2);
  f[std::size_t(c.genre)] = GR_Classe;
  EcrirePetitBoutiste<std::int32_t>(f.data() + c.service, 222);
  if (c.web >= 0) EcrirePetitBoutiste<std::int32_t>(f.data() + c.web, 79);
  return f;
}

class ConversionBase : public BaseEntites, public ::testing::WithParamInterface<CasConversion> {
 protected:
  // The saved base made one of an older version: its parameters' block
  // replaced by that version's, and every table file gone but the ones
  // given.
  void Vieillir(const OctetsV& bloc, const std::map<std::string, OctetsV>& fichiers) {
    ASSERT_TRUE(EnregistrerLaBase());
    application.FichierBase().Consultation = true;
    FermerBase();
    application.FichierBase().Consultation = false;
    OctetsV controle = Fichier(".SMP");
    const auto debut = std::search(controle.begin(), controle.end(), kVersionCourante.begin(), kVersionCourante.end());
    ASSERT_NE(debut, controle.end());
    controle.erase(debut, controle.end());
    controle.insert(controle.end(), bloc.begin(), bloc.end());
    outils::EcrireDisque(Chemin(".SMP"), controle);
    for (const auto& entree : std::filesystem::directory_iterator(dossier.Chemin()))
      if (entree.path().extension().string() != ".SMP") std::filesystem::remove(entree.path());
    for (const auto& [extension, octets] : fichiers) outils::EcrireDisque(Chemin(extension), octets);
  }
  static TModuleRessource& Ressources() { return *ModuleRessource(); }
  static TArticleRessource Ressource(std::uint8_t genre, std::string_view nom) {
    return essai_ressources::ArticleRessourceNomme(genre, nom);
  }
};

// The base opened (its missing files accepted), converted, saved in the
// current version and form, and read again with every field as converted.
TEST_P(ConversionBase, UneBaseAncienneEstConvertieEnregistreeEtRelueDansLaFormeCourante) {
  const CasConversion& c = GetParam();
  // Families of the stored kinds 5 and 6, which these versions read as
  // rooms (4) and teachers (1).
  Vieillir(c.bloc(), {{".RES", FichierTable(c.taille, {Professeur(c), Salle(c), Classe(c)})},
                      {".CAL", CalendriersAnciens()},
                      {".FMR", FichierTable(15, {Cat({OctetsV{5}, Fixe("Labos", 13)}),
                                                 Cat({OctetsV{6}, Fixe("Lettres", 13)})})}});

  ASSERT_TRUE(LireLaBase(Chemin())) << ::testing::PrintToString(messages);
  Servir();
  EXPECT_TRUE(application.BaseModifiee()) << "a converted base differs from its files";
  auto Verifier = [&](const char* quand) {
    const TArticleRessource p = Ressource(GR_Professeur, "DUPONT");
    EXPECT_EQ(p.Prenom.Vue(), "Anne") << quand;
    EXPECT_EQ(p.Code.Vue(), "DUP") << quand;
    EXPECT_EQ(p.EffectifSaisi, 7) << quand;
    EXPECT_EQ(p.QuotiteService, 18) << quand;
    EXPECT_EQ(p.QuotiteT1, 18) << quand;
    EXPECT_EQ(p.NombreMois, c.nombreMois >= 0 ? 10 : 12) << quand;
    if (c.web >= 0) EXPECT_EQ(p.IdentifiantWeb, 77u) << quand;
    // The surname stands for the password of the forms that had none.
    EXPECT_EQ(p.MotDePasse.Vue(), c.motDePasse >= 0 ? "secret" : c.prenom < 0 ? "DUPONT" : "") << quand;
    EXPECT_EQ(Ressource(GR_Salle, "B12").NombreSalles, 2) << quand;
    TModuleCalendrier& calendriers = *ModuleCalendrier();
    ASSERT_TRUE(calendriers.AllerA(calendriers.Identifiant(TNumeroArticle(Ressource(GR_Classe, "6A").Calendrier))))
        << quand;
    const TArticleCalendrier cal = calendriers.ArticleCourant();
    EXPECT_EQ(cal.Nom.Vue(), "Semestre") << quand;
    TModuleFamille& familles = *ModuleFamille();
    EXPECT_TRUE(familles.ChercherFamille(GF_Salles, "Labos")) << quand;
    EXPECT_TRUE(familles.ChercherFamille(GF_Professeurs, "Lettres")) << quand;
  };
  Verifier("converted");
  const TArticleRessource lu = Ressource(GR_Professeur, "DUPONT");

  // Saved: the current version and the current form of every resource.
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV controle = Fichier(".SMP");
  EXPECT_NE(std::search(controle.begin(), controle.end(), kVersionCourante.begin(), kVersionCourante.end()),
            controle.end());
  const OctetsV res = Fichier(".RES");
  EXPECT_EQ(res.size() % kTailleFormeRessource, 0u) << res.size();
  EXPECT_FALSE(application.BaseModifiee());
  // The calendars and families in their current forms, by hand.
  const OctetsV semestre = Cat({Fixe("Semestre", 30), SemainesSemestre(), ComplementSemestre()});
  const OctetsV cal = Fichier(".CAL");
  EXPECT_EQ(cal.size() % kTailleFormeCalendrier, 0u) << cal.size();
  EXPECT_NE(std::search(cal.begin(), cal.end(), semestre.begin(), semestre.end()), cal.end());
  EXPECT_EQ(Fichier(".FMR"), FichierTable(15, {Cat({OctetsV{GF_Salles}, Fixe("Labos", 13)}),
                                                Cat({OctetsV{GF_Professeurs}, Fixe("Lettres", 13)})}));

  // Read again as a base of the current version, every field as converted.
  // The statuses' file was not in the older base: the teacher, read before
  // the default statuses were made, takes one of them at this read.
  EnregistrerEtRelire();
  Verifier("read again");
  const TArticleRessource relu = Ressource(GR_Professeur, "DUPONT");
  EXPECT_EQ(relu.QuotiteT2, lu.QuotiteT2);
  EXPECT_EQ(relu.IdentifiantWeb, lu.IdentifiantWeb);
  EXPECT_NE(relu.Statut, 0u);
  // From then on nothing changes: read and saved again, byte for byte.
  ASSERT_TRUE(EnregistrerLaBase());
  std::map<std::string, OctetsV> stables;
  for (const char* e : {".RES", ".CAL", ".FMR"}) stables[e] = Fichier(e);
  EnregistrerEtRelire();
  EXPECT_FALSE(application.BaseModifiee()) << "nothing left to convert";
  Verifier("read once more");
  ASSERT_TRUE(EnregistrerLaBase());
  for (const auto& [e, octets] : stables) EXPECT_EQ(Fichier(e), octets) << e;
  EXPECT_EQ(stables[".RES"].size(), res.size());
}

// Every file save fails at its rename: a disk that refuses the new names.
class AccesSansRenommage : public fichiers::TAccesFichiersPosix {
 public:
  bool Renommer(const String&, const String&, bool) override {
    errno = EIO;
    return false;
  }
};

// A first save that fails leaves the older base as it was on disk and at
// its own version, so that a change made meanwhile goes to its files in
// their own form; the next save converts it.
TEST_P(ConversionBase, UnEnregistrementEchoueLaisseLaBaseASaVersion) {
  const CasConversion& c = GetParam();
  Vieillir(c.bloc(), {{".RES", FichierTable(c.taille, {Professeur(c), Salle(c), Classe(c)})},
                      {".CAL", CalendriersAnciens()}});
  ASSERT_TRUE(LireLaBase(Chemin())) << ::testing::PrintToString(messages);
  Servir();
  const TypeVersion lue = GlobalesBase().VersionBaseCourante;
  const OctetsV controle = Fichier(".SMP"), res = Fichier(".RES");
  AccesSansRenommage acces;
  fichiers::DefinirAccesFichiers(&acces);
  const bool enregistree = EnregistrerLaBase();
  fichiers::DefinirAccesFichiers(nullptr);
  EXPECT_FALSE(enregistree);
  EXPECT_TRUE(VersionsEgales(GlobalesBase().VersionBaseCourante, lue, 4));
  EXPECT_EQ(Fichier(".SMP"), controle);
  EXPECT_EQ(Fichier(".RES"), res);
  EXPECT_TRUE(application.BaseModifiee());

  // A change now: written in the older form, in its own slot.
  TNumeroArticle salle;
  ASSERT_TRUE(Ressources().ParcourirRessourcesDuGenre(GR_Salle, [&] {
    salle = Ressources().NumeroCourant();
    return Ressources().ArticleCourant().Nom.Vue() == "B12";
  }));
  ASSERT_TRUE(Ressources().AllerARessource(salle));
  Ressources().Article().NombreSalles = 3;
  ASSERT_TRUE(Ressources().EnregistrerEffectifCourant(Ressources().ArticleCourant().EffectifCalcule));
  const OctetsV change = Fichier(".RES");
  ASSERT_EQ(change.size(), res.size());
  // The room's slot (the second) holds its new count where the form keeps it.
  EXPECT_EQ(LirePetitBoutiste<std::int32_t>(change.data() + 2 * c.taille + std::size_t(c.service)), 3);

  // Saved at last: converted, and read again whole.
  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(Fichier(".RES").size() % kTailleFormeRessource, 0u);
  EnregistrerEtRelire();
  EXPECT_EQ(Ressource(GR_Salle, "B12").NombreSalles, 3);
  EXPECT_EQ(Ressource(GR_Professeur, "DUPONT").Prenom.Vue(), "Anne");
}

// Before its first save an older base's files stay those of its own
// version: a setting changed by a client stays in memory (the block can
// only be written in the current format, over tables still in their older
// forms), a server stopped then leaves a base its version reads, and a
// client that asks for the whole base gets the files as they are, the
// older block with its older tables. The save then converts everything,
// the setting with it.
TEST_P(ConversionBase, AvantSonPremierEnregistrementSesFichiersRestentCeuxDeSaVersion) {
  const CasConversion& c = GetParam();
  const OctetsV res = FichierTable(c.taille, {Professeur(c), Salle(c), Classe(c)});
  Vieillir(c.bloc(), {{".RES", res}, {".CAL", CalendriersAnciens()}});
  const OctetsV controle = Fichier(".SMP");
  ASSERT_TRUE(LireLaBase(Chemin())) << ::testing::PrintToString(messages);
  Servir();

  // The establishment's name, a setting of an administrator.
  EXPECT_EQ(Requete(0x80010002, 0, Cat({OctetsV{5}, OctetsV{'L', 'y', 'c', 'e', 'e'}})), OctetsV{1});
  EXPECT_EQ(ContextePlanning().Parametres.NomEtablissement.Vue(), "Lycee");
  EXPECT_EQ(Fichier(".SMP"), controle) << "a current block over older tables";
  EXPECT_EQ(Fichier(".RES"), res);
  EXPECT_TRUE(application.BaseModifiee());

  // The whole-base stream: the control file's name in a 256-byte header,
  // then one block per file of the base (size, bytes) as on disk.
  TMemoryStream flux;
  ASSERT_TRUE(EcrireBaseDansFlux(flux));
  const OctetsV& octets = flux.Octets();
  OctetsV entete(256, 0);
  entete[0] = 8;
  std::memcpy(entete.data() + 1, "Base.SMP", 8);
  ASSERT_GE(octets.size(), entete.size());
  EXPECT_EQ(OctetsV(octets.begin(), octets.begin() + 256), entete);
  std::map<std::string, OctetsV> blocs;
  std::size_t position = 256;
  for (std::int32_t i = 0; i < base->NombreFichiers(); ++i) {
    ASSERT_LE(position + 4, octets.size());
    const auto taille = std::size_t(LirePetitBoutiste<std::int32_t>(octets.data() + position));
    ASSERT_LE(position + 4 + taille, octets.size());
    blocs[base->Fichier(i)->Extension()] =
        OctetsV(octets.begin() + std::ptrdiff_t(position + 4), octets.begin() + std::ptrdiff_t(position + 4 + taille));
    position += 4 + taille;
  }
  EXPECT_EQ(position, octets.size());
  EXPECT_EQ(blocs[".SMP"], controle);
  // The block begins with the older version's words, laid by hand.
  const OctetsV bloc = c.bloc();
  EXPECT_EQ(OctetsV(blocs[".SMP"].end() - std::ptrdiff_t(bloc.size()), blocs[".SMP"].end()), bloc);
  // The teacher's password never leaves the server: blanked in the copy sent.
  CasConversion sansSecret = c;
  sansSecret.motDePasse = -1;
  EXPECT_EQ(blocs[".RES"], FichierTable(c.taille, {Professeur(sansSecret), Salle(c), Classe(c)}));
  EXPECT_EQ(blocs[".CAL"], CalendriersAnciens());

  // Saved: converted, the setting in the current block; read again.
  ASSERT_TRUE(EnregistrerLaBase());
  const OctetsV converti = Fichier(".SMP");
  EXPECT_NE(std::search(converti.begin(), converti.end(), kVersionCourante.begin(), kVersionCourante.end()),
            converti.end());
  EnregistrerEtRelire();
  EXPECT_EQ(ContextePlanning().Parametres.NomEtablissement.Vue(), "Lycee");
  EXPECT_EQ(Ressource(GR_Salle, "B12").NombreSalles, 2);
}

// Those versions had no cursus nor modules families: no stored kind reads
// as them, so such a family made or changed by a client before the first
// save is refused with nothing changed (it would read back as rooms or
// teachers). The kinds they knew go to the older file in its own kinds.
// Once converted, the base takes them.
TEST_P(ConversionBase, FamilleDUnGenreInconnuDeSaVersionRefuseeJusquALaConversion) {
  const CasConversion& c = GetParam();
  const OctetsV fmr = FichierTable(15, {Cat({OctetsV{5}, Fixe("Labos", 13)})});
  Vieillir(c.bloc(), {{".RES", FichierTable(c.taille, {Salle(c)})}, {".FMR", fmr}});
  ASSERT_TRUE(LireLaBase(Chemin())) << ::testing::PrintToString(messages);
  Servir();
  TModuleFamille& familles = *ModuleFamille();
  ASSERT_TRUE(familles.ChercherFamille(GF_Salles, "Labos"));
  const TIdentifiant labos = familles.IdentifiantCourant();
  for (const std::uint8_t genre : {GF_Cursus, GF_Modules}) {
    SCOPED_TRACE(int(genre));
    EXPECT_EQ(Requete(CM_CREER_FAMILLE, 0, Cat({OctetsV{genre}, Fixe("Parcours", 13)})), OctetsV(5, 0));
    EXPECT_EQ(Requete(CM_MODIFIER_FAMILLE, std::uint32_t(labos.Valeur), Cat({OctetsV{genre}, Fixe("Labos", 13)})),
              OctetsV{0});
    EXPECT_FALSE(familles.ChercherFamille(genre, "Parcours"));
    EXPECT_FALSE(familles.ChercherFamille(genre, "Labos"));
    EXPECT_TRUE(familles.ChercherFamille(GF_Salles, "Labos"));
    EXPECT_EQ(Fichier(".FMR"), fmr);
  }
  // Teachers, a kind both versions store as 1.
  EXPECT_EQ(IdentifiantCree(Requete(CM_CREER_FAMILLE, 0, Cat({OctetsV{GF_Professeurs}, Fixe("Lettres", 13)}))), 30);
  EXPECT_EQ(Fichier(".FMR"),
            FichierTable(15, {Cat({OctetsV{5}, Fixe("Labos", 13)}), Cat({OctetsV{1}, Fixe("Lettres", 13)})}));

  ASSERT_TRUE(EnregistrerLaBase());
  EXPECT_EQ(IdentifiantCree(Requete(CM_CREER_FAMILLE, 0, Cat({OctetsV{GF_Cursus}, Fixe("Parcours", 13)}))), 45);
  EnregistrerEtRelire();
  EXPECT_TRUE(ModuleFamille()->ChercherFamille(GF_Cursus, "Parcours"));
  EXPECT_TRUE(ModuleFamille()->ChercherFamille(GF_Professeurs, "Lettres"));
  EXPECT_TRUE(ModuleFamille()->ChercherFamille(GF_Salles, "Labos"));
}

// A copy of an older base not yet saved is written whole in the current
// version and forms (its parameters can only be written so), and reads as
// such; the base itself stays at its own version, its files untouched and
// still changed, and its next save converts it.
TEST_P(ConversionBase, UneCopieAvantLaConversionSeRelitDansLaFormeCourante) {
  const CasConversion& c = GetParam();
  const OctetsV res = FichierTable(c.taille, {Professeur(c), Salle(c), Classe(c)});
  Vieillir(c.bloc(), {{".RES", res}, {".CAL", CalendriersAnciens()}});
  const OctetsV controle = Fichier(".SMP");
  ASSERT_TRUE(LireLaBase(Chemin())) << ::testing::PrintToString(messages);
  Servir();
  const TypeVersion lue = GlobalesBase().VersionBaseCourante;
  ASSERT_TRUE(EnregistrerCopieBase(dossier.Chemin() + "/Copie.SMP", false, "", ""));
  EXPECT_TRUE(VersionsEgales(GlobalesBase().VersionBaseCourante, lue, 4));
  EXPECT_EQ(Fichier(".SMP"), controle);
  EXPECT_EQ(Fichier(".RES"), res);
  EXPECT_TRUE(application.BaseModifiee());
  const OctetsV copie = outils::LireDisque(dossier.Chemin() + "/Copie.RES");
  EXPECT_EQ(copie.size() % kTailleFormeRessource, 0u) << copie.size();
  // A change now still goes to the older file in its form.
  ASSERT_TRUE(Ressources().ParcourirRessourcesDuGenre(GR_Salle, [&] {
    return Ressources().ArticleCourant().Nom.Vue() == "B12";
  }));
  ASSERT_TRUE(Ressources().EnregistrerEffectifCourant(Ressources().ArticleCourant().EffectifCalcule));
  EXPECT_EQ(Fichier(".RES").size(), res.size());

  // The copy opened: a base of the current version with every record.
  application.FichierBase().Consultation = true;
  FermerBase();
  application.FichierBase().Consultation = false;
  const OctetsV controleCopie = outils::LireDisque(dossier.Chemin() + "/Copie.SMP");
  EXPECT_NE(std::search(controleCopie.begin(), controleCopie.end(), kVersionCourante.begin(), kVersionCourante.end()),
            controleCopie.end());
  ASSERT_TRUE(LireLaBase(dossier.Chemin() + "/Copie.SMP")) << ::testing::PrintToString(messages);
  Servir();
  EXPECT_FALSE(base->EtatActif(EB_AncienneVersion));
  EXPECT_EQ(Ressource(GR_Professeur, "DUPONT").Prenom.Vue(), "Anne");
  EXPECT_EQ(Ressource(GR_Salle, "B12").NombreSalles, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ConversionBase,
    ::testing::Values(CasConversion{"Version2080", &Bloc2080, 84, 64, 48, 68, -1, -1, -1, -1, -1},
                      CasConversion{"Version405", &essai_bloc::Bloc405, 480, 96, 56, 100, 104, 124, 92, 179, 148}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
