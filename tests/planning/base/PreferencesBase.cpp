// The preference block of the control file: the current layout written and
// read back, the layouts of older bases read and upgraded, a damaged block
// refused with the reason of its stop. Every expected block is laid out by
// hand (OutilsBloc.h).
#include "planning/base/PreferencesBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OutilsBloc.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "network/bases/NetBase.h"
#include "network/bases/NetGlobales.h"
#include "planning/base/ContextePlanning.h"
#include "support/DossierTemporaire.h"

using namespace essai_bloc;

namespace {

class Preferences : public ::testing::Test {
 protected:
  Preferences() { planning->Parametres.PremiereDate = kPremiereDate; }
  TParametresBase& P() { return planning->Parametres; }
  TGrillePlaces& G() { return planning->Grille; }
  // The parameters and the grid of a process that has just started.
  void Oublier() {
    P() = TParametresBase();
    G() = TGrillePlaces();
    planning->DerniersNumerosArticles.fill(TNumeroArticle());
  }

  TContextePlanningLocal planning;
};

TEST_F(Preferences, LeBlocDUneBaseNeuveOctetPourOctet) {
  const OctetsV attendu = BlocParDefaut();
  ASSERT_EQ(attendu.size(), 1048u);
  EXPECT_EQ(EcrirePreferencesBase(*planning), attendu);
}

// The comparison without building the block answers as comparing with the
// block built would: its own block is equal; one byte changed anywhere (a
// reserved word of the header included, every byte of every hour label and
// record number), in its low or its high bit, a byte less or more, is not.
TEST_F(Preferences, LaComparaisonSansConstruireLeBlocVoitChaqueOctet) {
  const OctetsV bloc = EcrirePreferencesBase(*planning);
  ASSERT_EQ(bloc.size(), 1048u);
  EXPECT_TRUE(PreferencesBaseEgales(*planning, bloc));
  for (std::size_t position = 0; position < bloc.size(); ++position)
    for (std::uint8_t bit : {0x01, 0x80}) {
      OctetsV autre = bloc;
      autre[position] ^= bit;
      EXPECT_FALSE(PreferencesBaseEgales(*planning, autre)) << position << " " << int(bit);
    }
  OctetsV court(bloc.begin(), bloc.end() - 1), long_ = bloc;
  long_.push_back(0);
  EXPECT_FALSE(PreferencesBaseEgales(*planning, court));
  EXPECT_FALSE(PreferencesBaseEgales(*planning, long_));
  EXPECT_FALSE(PreferencesBaseEgales(*planning, {}));
}

// Every value set goes to its place and comes back; the reserved words are 0.
TEST_F(Preferences, ToutCeQuiEstEcritEstRelu) {
  ASSERT_TRUE(G().Definir(5, 8, 4));
  P().JoursOuvres.Definir(0b00111110);
  LibellesHeuresParDefaut(P().LibellesHeures, G());
  P().LibellesHeures[1][3].VisibleImpression = 0;
  P().ApportProfesseurAnnuel = false;
  P().ApportProfesseurParDefaut = -4;
  P().MaxHSAProfesseur = 77;
  P().PlaceDemiJournee = 16;
  P().EspacementMinimumClasse = 3;
  P().DemiPension = {true, 15, 19, 2, 5};
  P().RegroupementAutourDP = true;
  P().OptionPreferences2 = true;
  P().GestionParEleves = true;
  P().GestionEffectif = true;
  P().DomaineVerrouillage = {1, 2, 3, 4, 5, 6, 7};
  P().InfosVerification[19] = 9;
  P().FichierRacineHTML = "site/index.html";
  P().OptionFichierRacineHTML = true;
  P().NomEtablissement.Affecter("Lyc\xE9" "e du Parc");
  P().Sauvegarde = {true, 6, {}, 46001.5};
  P().Sauvegarde.Repertoire.Affecter("sauvegardes");
  P().Archivage.NombreArchives = 4;
  P().Archivage.Heure = 0.25;
  P().Archivage.Repertoire.Affecter("archives");
  P().ClotureAutomatique = true;
  P().ConserverTrace = true;
  P().JoursConservationJournal = 30;
  P().ParametresSites[0] = 0x55;
  P().LienSelonAutresClasses = true;
  P().ExportAuto.Repertoire.Affecter("export");
  P().ExportAuto.Moment = 3;
  P().ExportAuto.ConserverRegroupements = 0;
  P().ActivationModulesEtCursus = true;
  P().ActivationCFA = true;
  planning->DerniersNumerosArticles[41] = TNumeroArticle(123456);
  const OctetsV bloc = EcrirePreferencesBase(*planning);
  for (std::size_t mot = 26; mot < 32; ++mot) EXPECT_EQ(bloc[2 * mot] | bloc[2 * mot + 1], 0) << mot;

  Oublier();
  ASSERT_EQ(LirePreferencesBase(*planning, bloc), 0);
  EXPECT_EQ(EcrirePreferencesBase(*planning), bloc);
  EXPECT_EQ(G().PlacesParJour, 32);
  EXPECT_EQ(G().NombreJours, 5);
  EXPECT_EQ(G().PlacesGrille, 160);
  EXPECT_EQ(G().MotsPlacesGrille, 6);
  EXPECT_EQ(P().LibellesHeures[0][4].Libelle.Vue(), "09h00");
  EXPECT_EQ(P().NomEtablissement.Vue(), "Lyc\xE9" "e du Parc");
  EXPECT_EQ(P().Sauvegarde.Repertoire.Vue(), "sauvegardes");
  EXPECT_EQ(P().DemiPension.Debut, 15u);
  EXPECT_TRUE(P().ParametresSitesLus);
  EXPECT_EQ(planning->DerniersNumerosArticles[41], TNumeroArticle(123456));
  EXPECT_FALSE(GlobalesBase().LectureBaseInterrompue);
}

TEST_F(Preferences, UnBlocDeVersion405EstLuEtMisAJour) {
  ASSERT_EQ(LirePreferencesBase(*planning, Bloc405()), 0);
  EXPECT_EQ(GlobalesBase().VersionBaseCourante.Partie1, 4u);
  EXPECT_EQ(GlobalesBase().VersionBaseCourante.Partie3, 5u);
  EXPECT_EQ(P().JoursOuvres.Jours(), 0x3E);
  EXPECT_EQ(G().NombreJours, 5);
  EXPECT_EQ(G().PlacesGrille, 100);
  EXPECT_EQ(P().PlaceDemiJournee, 10);  // 30 is beyond a day of 20 places
  EXPECT_EQ(P().EspacementMinimumClasse, 2);
  EXPECT_EQ(P().EspacementMinimumProfesseur, 3);
  EXPECT_FALSE(P().ApportProfesseurAnnuel);
  EXPECT_EQ(P().NombreMoisProfesseurParDefaut, 10);
  EXPECT_TRUE(P().DemiPension.Activation);
  EXPECT_EQ(P().DemiPension.Debut, 9u);
  EXPECT_EQ(P().DemiPension.Fin, 13u);
  EXPECT_EQ(P().DemiPension.DureeService, 2u);
  EXPECT_EQ(P().DemiPension.GenresRessources, 5);
  EXPECT_FALSE(P().OptionPreferences1);
  EXPECT_TRUE(P().OptionPreferences2);
  EXPECT_TRUE(P().GestionParEleves);
  EXPECT_FALSE(P().GestionEffectif);
  EXPECT_EQ(P().ApportProfesseurParDefaut, 7);
  EXPECT_EQ(P().SeuilHSSProfesseur, 3600);
  EXPECT_EQ(P().MaxHSAProfesseur, 12000);
  EXPECT_EQ(P().CycleT1Professeur, 4);
  EXPECT_EQ(P().T3MinHSProfesseur, 18000);
  EXPECT_EQ(P().PremiereDate, 45900.0);
  EXPECT_EQ(P().DomaineVerrouillage[6], 0x80);
  EXPECT_EQ(P().InfosVerification[19], 0x42);
  EXPECT_EQ(P().LibellesHeures[0][0].Libelle.Vue(), "07h45");
  EXPECT_EQ(P().LibellesHeures[1][19].VisibleImpression, 1);
  // The 30 kinds of the 140-byte row; values 7 and 20 to 23 dropped.
  const std::int32_t attendu[42] = {1000, 1001, 1002, 1003, 0,    1004, 1005, 1006, 1008, 1009, 1010,
                                    1011, 1012, 1013, 1014, 0,    0,    1015, 1016, 1017, 1018, 0,
                                    1019, 0,    0,    0,    0,    1024, 1025, 1026, 1027, 0,    1028,
                                    1029, 1030, 1031, 1032, 1033, 1034, 0,    0,    0};
  for (std::size_t genre = 0; genre < 42; ++genre)
    EXPECT_EQ(planning->DerniersNumerosArticles[genre], TNumeroArticle(std::uint32_t(attendu[genre]))) << genre;
  EXPECT_EQ(P().FichierRacineHTML, "pub.html");
  EXPECT_EQ(P().NomEtablissement.Vue(), "Coll\xE8" "ge");
  EXPECT_EQ(P().Sauvegarde.Repertoire.Vue(), "sauve");
  EXPECT_EQ(P().Sauvegarde.Frequence, 24);
  EXPECT_EQ(P().Archivage.NombreArchives, 3);
  EXPECT_EQ(P().Archivage.ProchainArchivage, 45902.0);
  EXPECT_TRUE(P().ClotureAutomatique);
  EXPECT_TRUE(P().ConserverTrace);
  EXPECT_EQ(P().JoursConservationJournal, 9);
  EXPECT_FALSE(P().ParametresSitesLus);  // the sites take their defaults
  EXPECT_FALSE(P().LienSelonAutresClasses);
  EXPECT_EQ(P().ExportAuto.Frequence, 12);
  // Written again in the current layout: version 6.0.7.2, 42 kinds.
  const OctetsV nouveau = EcrirePreferencesBase(*planning);
  EXPECT_EQ(OctetsV(nouveau.begin(), nouveau.begin() + 6), Octets({"06 00 00 00 07 00"}));
  EXPECT_EQ(nouveau[12], 0x3E);
  Oublier();
  ASSERT_EQ(LirePreferencesBase(*planning, nouveau), 0);
  EXPECT_EQ(EcrirePreferencesBase(*planning), nouveau);
}

// A base of version 2.0.80: the default contribution in word 6 (in weeks),
// no working days, a 172-byte block before the first date, the locked weeks
// given by a date, 7-byte labels whose flags the reader gives, no record numbers.
TEST_F(Preferences, UnBlocDeVersion2080EstLuEtMisAJour) {
  Bloc b;
  b.EnTete({2, 0, 80, 20, 6, 10, 3, 10, 0, 1, 9, 0, 0, 0, 0, 0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  b.Zeros(172).F64(45000.0).F64(45021.0).Zeros(14);
  for (int place = 0; place < 20; ++place) b.Court(place == 0 ? " 8h00" : "09h00", 6).Court("10h00", 6);
  b.Fin();
  ASSERT_EQ(LirePreferencesBase(*planning, b.o), 0);
  EXPECT_EQ(P().ApportProfesseurParDefaut, 156);
  EXPECT_TRUE(P().ApportProfesseurAnnuel);
  EXPECT_EQ(P().JoursOuvres.Jours(), 126);
  EXPECT_EQ(G().NombreJours, 6);
  EXPECT_EQ(P().EspacementMinimumClasse, 1);
  EXPECT_EQ(P().EspacementMinimumProfesseur, 0);
  EXPECT_EQ(P().NombreMoisProfesseurParDefaut, 12);
  EXPECT_FALSE(P().DemiPension.Activation);
  EXPECT_EQ(P().DemiPension.Debut, 8u);
  EXPECT_TRUE(P().OptionPreferences1);
  EXPECT_TRUE(P().GestionEffectif);
  EXPECT_FALSE(P().GestionParEleves);
  EXPECT_EQ(P().PremiereDate, 45000.0);
  EXPECT_EQ(P().DomaineVerrouillage[0], 0x07);  // three whole weeks
  EXPECT_EQ(P().LibellesHeures[0][0].Libelle.Vue(), "08h00");
  EXPECT_EQ(P().LibellesHeures[0][2].VisibleEcran, 1);
  EXPECT_EQ(P().LibellesHeures[0][3].VisibleEcran, 0);
  EXPECT_EQ(P().LibellesHeures[1][19].VisibleEcran, 1);
  EXPECT_EQ(P().LibellesHeures[1][18].VisibleEcran, 0);
  EXPECT_EQ(P().DemiPension.GenresRessources, 29);
  EXPECT_EQ(P().NomEtablissement.Vue(), "Etablissement");
  EXPECT_EQ(P().JoursConservationJournal, 5);
  for (TNumeroArticle numero : planning->DerniersNumerosArticles) EXPECT_EQ(numero, TNumeroArticle());
}

// A base of version 3.1.5: the old publication settings and records after
// the backup settings are read and set aside; a 100-byte block of record numbers.
TEST_F(Preferences, UnBlocDeVersion315SauteLaPublicationDeLEpoque) {
  Bloc b;
  b.EnTete({3, 1, 5, 20, 5, 10, 0x1F, 10, 0, 0, 0, 0, 0, 0, 1, 0, 12, 0, 9, 13, 2, 0, 0, 0, 1, 1});
  b.I32(5).I32(99);                                          // contribution, then a value set aside
  b.I32(1).I32(2).I32(3).I32(4).I32(0x11).I32(0x22).I32(6).I32(7);  // items 2-5, two set aside, 6, 7
  b.F64(45500.0).Zeros(7).Zeros(7).Zeros(14).Zeros(20);
  for (int place = 0; place < 20; ++place) b.Court("12h00", 6).Octet(1).Octet(1).Court("", 6).Octet(0).Octet(0);
  for (int i = 0; i < 25; ++i) b.I32(500 + i);
  b.Octet(29).Texte("p.html").Court("Ecole", 255);
  b.Octet(0).I32(0).Texte("").F64(0).Octet(0).F64(0).I32(2).Texte("").F64(0);
  b.Zeros(7 + 1 + 1 + 1 + 256 + 1 + 3 * 256 + 7 + 1 + 1).Texte("a").Texte("bb").Texte("").Texte("dddd");
  b.Zeros(1 + 1 + 1 + 256).Zeros(7 + 7 + 1 + 1 + 1 + 4 * 4);
  b.I32(2).I32(8).Zeros(16);
  b.Fin();
  ASSERT_EQ(LirePreferencesBase(*planning, b.o), 0) << int(GlobalesBase().MotifInterruptionLecture);
  EXPECT_EQ(P().ApportProfesseurParDefaut, 5);
  EXPECT_EQ(P().SeuilHSSProfesseur, 1);
  EXPECT_EQ(P().MaxHSAProfesseur, 4);
  EXPECT_EQ(P().CycleT1Professeur, 6);
  EXPECT_EQ(P().T3MinHSProfesseur, 7);
  EXPECT_EQ(P().Archivage.NombreArchives, 2);
  EXPECT_EQ(PlaceDeMidi(P().LibellesHeures, G()), 0);
  EXPECT_EQ(planning->DerniersNumerosArticles[35], TNumeroArticle(524));
  EXPECT_EQ(planning->DerniersNumerosArticles[8], TNumeroArticle(505));
  EXPECT_EQ(planning->DerniersNumerosArticles[4], TNumeroArticle());
  EXPECT_EQ(P().NomEtablissement.Vue(), "Ecole");
}

struct CasDommage {
  const char* nom;
  std::size_t octet;  // the byte changed; past the block: cut to this size
  std::uint8_t valeur;
  std::uint8_t motif;
};

class BlocEndommage : public Preferences, public ::testing::WithParamInterface<CasDommage> {};

// A header whose grid the labels and the places cannot hold, a value that
// runs past the end, a missing end marker: the block is refused with the
// reason of its stop, and never divides by zero or writes past the labels.
TEST_P(BlocEndommage, EstRefuseAvecLeMotifDeSonArret) {
  const CasDommage& c = GetParam();
  OctetsV bloc = BlocParDefaut();
  if (c.octet < bloc.size())
    bloc[c.octet] = c.valeur;
  else
    bloc.resize(c.octet - bloc.size());
  EXPECT_EQ(LirePreferencesBase(*planning, bloc), c.motif);
  EXPECT_TRUE(GlobalesBase().LectureBaseInterrompue);
  EXPECT_EQ(GlobalesBase().MotifInterruptionLecture, c.motif);
  EXPECT_LE(G().PlacesParJour, TGrillePlaces::kPlacesParJourMax);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, BlocEndommage,
    ::testing::Values(CasDommage{"AucuneHeure", 10, 0, 5}, CasDommage{"TroisPlacesParHeure", 6, 30, 5},
                      CasDommage{"PlacesSansHeuresEntieres", 6, 21, 5}, CasDommage{"CentCinquantePlaces", 6, 150, 5},
                      CasDommage{"VingtCinqHeures", 10, 25, 5}, CasDommage{"AucunJour", 8, 0, 5},
                      CasDommage{"HuitJours", 8, 8, 5}, CasDommage{"AucunJourOuvre", 12, 0, 5},
                      CasDommage{"PremierMotUn", 0, 1, 4}, CasDommage{"VersionPlusRecente", 4, 8, 3},
                      CasDommage{"MarqueurDeFinAbsent", 1048 + 1040, 0, 5},
                      CasDommage{"MarqueurDeFinFaux", 1046, 'X', 5},
                      CasDommage{"CoupeDansLesLibelles", 1048 + 200, 0, 5},
                      CasDommage{"EnTeteCoupe", 1048 + 40, 0, 5}, CasDommage{"Vide", 1048 + 0, 0, 6},
                      CasDommage{"TexteAuDelaDeLaFin", 656, 0xFF, 5}),
    [](const auto& info) { return std::string(info.param.nom); });

// A first date that is no number, or whose year leaves the date scale, was
// read as it stood; with automatic closing on, every later open converted
// it to an integer.
TEST_F(Preferences, UnePremiereDateHorsEchelleEndommageLeBloc) {
  for (double date : {std::nan(""), 1e300, -1e300, 2958465.0, -693594.0}) {
    OctetsV bloc = BlocParDefaut();
    std::memcpy(bloc.data() + 92, &date, 8);
    GlobalesBase().LectureBaseInterrompue = false;
    EXPECT_EQ(LirePreferencesBase(*planning, bloc), 5) << date;
    EXPECT_TRUE(GlobalesBase().LectureBaseInterrompue) << date;
    EXPECT_TRUE(PremiereDateValide(P().PremiereDate)) << date;
  }
  // The last first date whose year the scale holds is read.
  OctetsV bloc = BlocParDefaut();
  const double derniere = 2958465.0 - 364;
  std::memcpy(bloc.data() + 92, &derniere, 8);
  GlobalesBase().LectureBaseInterrompue = false;
  EXPECT_EQ(LirePreferencesBase(*planning, bloc), 0);
  EXPECT_EQ(P().PremiereDate, derniere);
}

TEST_F(Preferences, UnBlocVideArreteLaLectureSurSonPropreMessage) {
  std::vector<String> titres;
  const THookAfficherMessage precedent = HookAfficherMessage;
  HookAfficherMessage = [&titres](bool, const String&, const String& titre, std::uint8_t, std::uint8_t, TObject*,
                                  bool) {
    titres.push_back(titre);
    return mrOk;
  };
  EXPECT_EQ(LirePreferencesBase(*planning, {}), kMotifBlocVide);
  HookAfficherMessage = precedent;
  EXPECT_EQ(titres, std::vector<String>{TraduireCle("SupPrefeErreur")});
  EXPECT_FALSE(titres.front().empty());
  EXPECT_EQ(GlobalesBase().MotifInterruptionLecture, 6);
}

TEST_F(Preferences, RienNEstLuPendantLeChargementSousLeFichierDeControle) {
  GlobalesBase().ChargementBaseEnCours = true;
  OctetsV bloc = BlocParDefaut();
  bloc[8] = 3;
  EXPECT_EQ(LirePreferencesBase(*planning, bloc), 0);
  EXPECT_EQ(G().NombreJours, 1);
  EXPECT_FALSE(GlobalesBase().LectureBaseInterrompue);
}

}  // namespace

namespace {

TNetBase* gBase0 = nullptr;
TNetBase* FournirBase0(std::int32_t numero) { return numero == 0 ? gBase0 : nullptr; }

// A base of three section files, whatever its version.
class TBaseTroisFichiers : public TNetBase {
 public:
  TBaseTroisFichiers() : TNetBase(TypeVersion::De("Base", 1), TClasseFormatter::De<TBinaryFormatter>()) {}

 protected:
  void DeclarerTables(const TypeVersion&) override {
    for (const char* extension : {".AAA", ".BBB", ".CCC"}) FichierPourDonnee(extension);
  }
};

// The block read for network base 0, whose control file and first section
// file are on disk and whose two other section files are not; the user's
// answers scripted.
class PreferencesDeLaBase : public Preferences {
 protected:
  PreferencesDeLaBase() {
    EXPECT_TRUE(base.Renommer(dossier.Chemin() + "/Base.SMP", false));
    Creer(".SMP");
    Creer(".AAA");
    gBase0 = &base;
    GlobalesBase().FournisseurNetBase = &FournirBase0;
    precedent = HookAfficherMessage;
    HookAfficherMessage = [this](bool, const String& texte, const String& titre, std::uint8_t genre,
                                 std::uint8_t boutons, TObject*, bool) {
      questions.push_back({texte, titre, genre, boutons});
      return reponse;
    };
  }
  ~PreferencesDeLaBase() override {
    HookAfficherMessage = precedent;
    gBase0 = nullptr;
  }
  void Creer(const char* extension) { std::ofstream(dossier.Chemin() + "/Base" + extension) << "x"; }

  struct Question {
    String texte, titre;
    std::uint8_t genre, boutons;
  };
  TDossierTemporaire dossier;
  TBaseTroisFichiers base;
  THookAfficherMessage precedent;
  std::vector<Question> questions;
  std::int32_t reponse = mrOui;
};

struct CasFichiers {
  const char* nom;
  std::int32_t reponse;
  bool tousPresents, enCreation;
  std::uint8_t motif;
  bool question;
};

class FichiersDeLaBase : public PreferencesDeLaBase, public ::testing::WithParamInterface<CasFichiers> {};

// Files missing: the user is asked whether to read on; anything but yes
// stops the reading after the record numbers, before the settings. A base
// whose files are all there, or a base being made, is not asked about.
TEST_P(FichiersDeLaBase, ManquantsLaLectureContinueSurUnOui) {
  const CasFichiers& c = GetParam();
  reponse = c.reponse;
  if (c.tousPresents) {
    Creer(".BBB");
    Creer(".CCC");
  }
  if (c.enCreation) base.ActiverEtat(EB_NouvelleBase);
  OctetsV bloc = BlocParDefaut();
  bloc[487] = 7;    // the last record number of kind 0
  bloc[662] = 'X';  // the establishment name
  EXPECT_EQ(LirePreferencesBase(*planning, bloc), c.motif);
  EXPECT_EQ(GlobalesBase().LectureBaseInterrompue, c.motif != 0);
  EXPECT_EQ(GlobalesBase().MotifInterruptionLecture, c.motif);
  EXPECT_EQ(planning->DerniersNumerosArticles[0], TNumeroArticle(7));
  EXPECT_EQ(P().NomEtablissement.Vue(), c.motif ? "Etablissement" : "Xtablissement");
  ASSERT_EQ(questions.size(), c.question ? 1u : 0u);
  if (!c.question) return;
  EXPECT_EQ(questions[0].texte, "Il manque 2 fichier(s) de la base. Voulez-vous continuer la lecture ?");
  EXPECT_EQ(questions[0].titre, "Base incompl\xE8" "te");
  EXPECT_EQ(questions[0].genre, GenreMessageConfirmation);
  EXPECT_EQ(questions[0].boutons, BoutonOui | BoutonNon);
}

INSTANTIATE_TEST_SUITE_P(Cas, FichiersDeLaBase,
                         ::testing::Values(CasFichiers{"Oui", mrOui, false, false, 0, true},
                                           CasFichiers{"Non", mrNon, false, false, kMotifFichiersManquants, true},
                                           CasFichiers{"Annuler", mrAnnuler, false, false, 6, true},
                                           CasFichiers{"TousPresents", mrNon, true, false, 0, false},
                                           CasFichiers{"BaseEnCreation", mrNon, false, true, 0, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A base converted from the older file form keeps the grid in force: its
// labels, of one place an hour with breaks between the places, are brought
// to the half hours, each old boundary keeping its label.
TEST_F(PreferencesDeLaBase, UneBaseConvertieReechantillonneSesLibelles) {
  Creer(".BBB");
  Creer(".CCC");
  base.ActiverEtat(EB_Conversion);
  ASSERT_TRUE(G().Definir(6, 4, 2));
  OctetsV bloc = BlocParDefaut();
  bloc[6] = 3;   // places per day
  bloc[10] = 3;  // hours per day
  const OctetsV libelles = Bloc()
                               .Court("08h00", 6).Octet(1).Octet(1).Court("08h55", 6).Octet(1).Octet(1)
                               .Court("09h00", 6).Octet(1).Octet(1).Court("10h00", 6).Octet(1).Octet(1)
                               .Court("10h05", 6).Octet(1).Octet(1).Court("11h00", 6).Octet(1).Octet(1)
                               .o;
  bloc.erase(bloc.begin() + 127, bloc.begin() + 127 + 18 * 20);
  bloc.insert(bloc.begin() + 127, libelles.begin(), libelles.end());
  ASSERT_EQ(LirePreferencesBase(*planning, bloc), 0) << int(GlobalesBase().MotifInterruptionLecture);
  EXPECT_EQ(G().PlacesParJour, 8);
  const char* debuts[] = {"08h00", "08h30", "09h00", "09h30", "10h05", "10h35", "11h00", "11h30"};
  const char* fins[] = {"08h30", "08h55", "09h30", "10h00", "10h35", "11h00", "11h30", "12h00"};
  for (std::size_t place = 0; place < 8; ++place) {
    EXPECT_EQ(P().LibellesHeures[0][place].Libelle.Vue(), debuts[place]) << place;
    EXPECT_EQ(P().LibellesHeures[1][place].Libelle.Vue(), fins[place]) << place;
  }
  EXPECT_TRUE(questions.empty());
}

}  // namespace
