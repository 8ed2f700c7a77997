// The automatic export: when it does nothing, the groups it keeps (made
// through the ordinary commands, broadcast, and the only change the base
// shows), the timer of the program's wiring that runs it, and the rules of
// its settings dialog.
#include "services/ExportationAuto.h"

#include <gtest/gtest.h>

#include <set>

#include "BaseExport.h"
#include "planning/tables/RelationRessource.h"
#include "platform/loop/Horloge.h"

namespace {

using namespace essai_export;

class ExportationAuto : public Exportation {
 protected:
  // Course 1 placed on weeks 1 and 2 with P, C1 and C2.
  void PreparerCours() {
    const Semaines s12 = Semaines::De({1, 2});
    Preparer({SlotCours(kCoursSimple, kEtatPose, s12, 4, 2, 0)}, {{1, 'P', s12}, {1, '1', s12}, {1, '2', s12}});
    ContextePlanning().Parametres.RacineDossiers = dossier.Chemin();
    fs::create_directories(dossier.Chemin() + "/quellar");
    dossierExport = dossier.Chemin() + "/quellar";
  }
  TypeParametresExportAutoQuellar Reglages(std::uint8_t moment, std::uint8_t conserver = 1) const {
    TypeParametresExportAutoQuellar p;
    p.Actif = true;
    p.Moment = moment;
    p.Frequence = 2;
    p.ConserverRegroupements = conserver;
    p.Repertoire.Affecter("quellar/");
    return p;
  }
  std::size_t FichiersEcrits() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dossierExport)) ++n;
    return n;
  }
  // The base as a client streams it, by file.
  std::map<std::string, OctetsV> Flux() const {
    std::vector<std::pair<std::string, OctetsV>> blocs;
    BlocsDuFlux(blocs);
    return std::map<std::string, OctetsV>(blocs.begin(), blocs.end());
  }
  // The members of the group of that name (record numbers), empty when none.
  static std::set<std::uint32_t> Membres(const std::string& nom) {
    TModuleRessource& r = *ModuleRessource();
    TNumeroArticle groupe;
    r.Parcourir([&] {
      if (r.ArticleCourant().Genre == GR_Groupe && r.ArticleCourant().Nom.Vue() == nom) groupe = r.NumeroCourant();
      return false;
    });
    std::set<std::uint32_t> membres;
    TModuleRelationRessource& rr = *ModuleRelationRessource();
    rr.Parcourir([&] {
      const auto& a = *reinterpret_cast<const TArticleRelationRessource*>(XiVue(rr.Poignee()));
      if (groupe.Valeur && a.Ressource1 == groupe.Valeur) membres.insert(a.Ressource2);
      return false;
    });
    return membres;
  }
};

TEST_F(ExportationAuto, RienSansReglageCompletOuSansDossierSousLaRacine) {
  PreparerCours();
  struct Cas {
    const char* nom;
    std::function<void(TypeParametresExportAutoQuellar&)> changer;
    std::uint8_t moment;
  };
  const std::vector<Cas> cas = {
      {"inactif", [](auto& p) { p.Actif = false; }, 3},
      {"a la fermeture", [](auto& p) { p.Moment = 0; }, 0},
      {"a l'enregistrement", [](auto& p) { p.Moment = 1; }, 1},
      {"autre moment", [](auto&) {}, 2},
      {"option inconnue", [](auto& p) { p.ConserverRegroupements = 2; }, 3},
      {"dossier absent", [](auto& p) { p.Repertoire.Affecter("absent"); }, 3},
      {"hors de la racine", [](auto& p) { p.Repertoire.Affecter("../quellar"); }, 3},
      {"chemin absolu", [this](auto& p) { p.Repertoire.Affecter(dossierExport); }, 3},
  };
  const auto avant = Flux();
  for (const Cas& c : cas) {
    TypeParametresExportAutoQuellar p = Reglages(3);
    c.changer(p);
    EXPECT_FALSE(LancerExportationAutoQuellar(p, c.moment)) << c.nom;
    EXPECT_EQ(FichiersEcrits(), 0u) << c.nom;
  }
  EXPECT_EQ(Flux(), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExportationAuto, GroupesConservesCreesAvecLeursMembresDiffusesEtSeulChangementDeLaBase) {
  PreparerCours();
  const auto avant = Flux();
  ASSERT_TRUE(LancerExportationAutoQuellar(Reglages(3), 3));
  EXPECT_EQ(FichiersEcrits(), 19u);
  EXPECT_EQ(Membres("_GR_00001"), (std::set<std::uint32_t>{C1.Valeur, C2.Valeur}));

  // Only the resources (the group, and the classes' counts it changed) and
  // the resource relations (its members) differ; the courses were split in
  // the export's copy only.
  const auto apres = Flux();
  std::set<std::string> differents;
  for (const auto& [extension, octets] : apres)
    if (avant.count(extension) == 0 || avant.at(extension) != octets) differents.insert(extension);
  std::set<std::string> attendus;
  for (const TDescriptionTable* d : {&DescriptionRessource(), &DescriptionRelationRessource()}) {
    std::string e = d->Extension;
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    attendus.insert(e);
  }
  std::set<std::string> hors;
  std::set_difference(differents.begin(), differents.end(), attendus.begin(), attendus.end(),
                      std::inserter(hors, hors.end()));
  // The control file and the journal move with any change.
  hors.erase(".SMP");
  EXPECT_TRUE(hors.empty()) << *hors.begin();
  EXPECT_TRUE(differents.count(*attendus.begin()));

  // Broadcast: the creation of the group and its memberships, nothing of
  // the courses.
  EXPECT_FALSE(Diffusions(kGenreTableRessource).empty());
  EXPECT_EQ(Diffusions(kGenreTableRelationRessource), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_TRUE(Diffusions(kGenreTableCours).empty());
  EXPECT_TRUE(Diffusions(kGenreTableRelationCours).empty());

  // A second export finds the group: it makes none and adds nothing.
  serveur.modifications.clear();
  ASSERT_TRUE(LancerExportationAutoQuellar(Reglages(3), 3));
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(fs::exists(dossierExport + "/ZYT_COURS.BAK"));
}

TEST_F(ExportationAuto, SansConserverLaBaseResteIdentique) {
  PreparerCours();
  const auto avant = Flux();
  ASSERT_TRUE(LancerExportationAutoQuellar(Reglages(2, 0), 2));
  EXPECT_EQ(FichiersEcrits(), 19u);
  EXPECT_EQ(Flux(), avant);
  EXPECT_TRUE(serveur.modifications.empty());
  EXPECT_TRUE(Membres("_GR_00001").empty());
}

// The program's wiring: the timer of the planning, on the loop's clock,
// runs the export its modules installed.
TEST_F(ExportationAuto, LeTimerDuProgrammeLanceLExportInstalleParSesModules) {
  PreparerCours();
  ASSERT_NE(::ExportationAuto(), nullptr);
  THorlogeManuelle horloge{46373.5, 1000};
  TBoucleMessages boucle{horloge};
  TParametresBase& parametres = ContextePlanning().Parametres;
  parametres.ExportAuto = Reglages(3);
  TPlanificationBase planification{boucle, parametres};
  planification.Travaux.EcrireParametres = [] {};
  planification.PlanifierExportAuto();
  ASSERT_EQ(planification.IntervalleExport(), 2u * 3600000u);
  horloge.Avancer(2 * 3600000);
  boucle.TraiterMessages();
  EXPECT_EQ(FichiersEcrits(), 19u);
  EXPECT_EQ(Membres("_GR_00001").size(), 2u);
  EXPECT_EQ(planification.IntervalleExport(), 2u * 3600000u) << "planned again";
  parametres.ExportAuto = TypeParametresExportAutoQuellar{};
}

// --- the settings dialog's rules

TEST(SaisieExportationAuto, ChargementMontreLeReglageEtLaRegleActiveLesControles) {
  TypeParametresExportAutoQuellar p;
  p.Repertoire.Affecter("q/");
  p.Heure = 18.5 / 24;
  p.Frequence = 5;
  TSaisieExportationAuto s;
  s.Charger(p);  // off, moment 0: the fixed hour is proposed
  EXPECT_TRUE(s.HeureFixe);
  EXPECT_FALSE(s.Fermeture);
  EXPECT_EQ(s.Heure, "18:30");
  EXPECT_EQ(s.IndexFrequence, 3);
  EXPECT_TRUE(s.Conserver);
  EXPECT_FALSE(s.MomentsActifs || s.HeureActive || s.FrequenceActive || s.RegroupementsActifs);
  s.Activer = true;
  s.AppliquerRegle();
  EXPECT_TRUE(s.MomentsActifs && s.RegroupementsActifs && s.ModificationActive && s.HeureActive);
  EXPECT_FALSE(s.FrequenceActive);
  s.HeureFixe = false;
  s.Intervalle = true;
  s.AppliquerRegle();
  EXPECT_TRUE(s.FrequenceActive);
  EXPECT_FALSE(s.HeureActive);
}

TEST(SaisieExportationAuto, HeureSaisieValideeEtMontreeAvecDeuxPoints) {
  struct Cas {
    const char* saisie;
    bool valide;
    const char* montre;
  };
  for (const Cas& c : {Cas{"07h30", true, "07:30"}, Cas{"7h05", true, "07:05"}, Cas{"23h59", true, "23:59"},
                       Cas{"24h00", false, "18:00"}, Cas{"12h60", false, "18:00"}, Cas{"1230", false, "18:00"},
                       Cas{"  ", true, ""}}) {
    TSaisieExportationAuto s;
    s.Charger(TypeParametresExportAutoQuellar{});
    String message;
    EXPECT_EQ(s.SaisirHeure(c.saisie, message), c.valide) << c.saisie;
    EXPECT_EQ(s.Heure, c.montre) << c.saisie;
    EXPECT_EQ(message.empty(), c.valide) << c.saisie;
  }
}

TEST(SaisieExportationAuto, ValidationSelonDossierEtActivation) {
  TDossierTemporaire racine;
  std::filesystem::create_directories(racine.Chemin() + "/q");
  TypeParametresExportAutoQuellar charge;
  charge.Repertoire.Affecter("ancien");
  charge.Actif = false;

  // Off, the folder gone: closed, the record as loaded.
  TSaisieExportationAuto s;
  s.Charger(charge);
  String message, titre;
  EXPECT_EQ(s.Valider(racine.Chemin(), message, titre), TSaisieExportationAuto::TIssue::FermeeSansChangement);
  EXPECT_TRUE(s.Parametres.Egal(charge));

  // On, the folder gone: stays open with the box's texts.
  s.Activer = true;
  EXPECT_EQ(s.Valider(racine.Chemin(), message, titre), TSaisieExportationAuto::TIssue::ResteOuverte);
  EXPECT_NE(message.find("ancien"), String::npos);
  EXPECT_EQ(titre, TexteCle("EcrExportationAutoQuellarTitreRepInexistant"));
  EXPECT_TRUE(s.Parametres.Egal(charge));

  // An existing folder: the record made from the controls.
  s.ChoisirDossier("q");
  EXPECT_EQ(s.Chemin, "q/");
  s.HeureFixe = false;
  s.Intervalle = true;
  s.IndexFrequence = 4;
  s.Supprimer = true;
  s.Conserver = false;
  String m;
  ASSERT_TRUE(s.SaisirHeure("06h15", m));
  EXPECT_EQ(s.Valider(racine.Chemin(), message, titre), TSaisieExportationAuto::TIssue::Valide);
  EXPECT_TRUE(s.Parametres.Actif);
  EXPECT_EQ(s.Parametres.Moment, 3);
  EXPECT_EQ(s.Parametres.Frequence, 6);
  EXPECT_EQ(s.Parametres.ConserverRegroupements, 0);
  EXPECT_EQ(s.Parametres.Repertoire.Vue(), "q/");
  EXPECT_DOUBLE_EQ(s.Parametres.Heure, 6.25 / 24);
}

}  // namespace
