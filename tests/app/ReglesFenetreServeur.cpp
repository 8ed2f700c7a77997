// The main window's rules without the window: which menu items and buttons
// are shown and enabled in each state of the server, the captions and the
// title and state texts, the closing rules and the trace file.
#include "app/ReglesFenetreServeur.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "planning/base/VieBase.h"
#include "support/DossierTemporaire.h"

namespace {

// A state of the server and the elements enabled in it (every element not
// listed is disabled), and those hidden.
struct CasFenetre {
  // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* nom;
  TEtatFenetreServeur etat;
  // Enabled and hidden are judged separately: an element may stand in both sets, as MenuAssistance
  // does when logged in without a planning.
  std::set<std::string> actifs;
  std::set<std::string> caches;
};

// Fills only the fields the menu rules vary here. The others, such as ControleurUdp and the backup
// settings, keep their defaults until a test sets them.
TEtatFenetreServeur Etat(std::int32_t etat, bool profil, bool base, bool tcp, bool actif, bool exclusif = false,
                         bool service = false) {
  TEtatFenetreServeur e;
  e.Etat = etat;
  e.ProfilServi = profil;
  e.BaseChargee = base;
  e.ControleurTcp = tcp;
  e.ServeurActif = actif;
  e.ModeExclusif = exclusif;
  e.ModeService = service;
  return e;
}

// Enabled in every case below, with or without a controller or a planning.
const std::set<std::string> kToujours = {"MenuWeb", "CmdMessagerieElectronique", "CmdActiverRechercheControleur",
                                         "CmdQuitter"};
// Hidden as long as no planning is served to this server, that is with ProfilServi false.
const std::set<std::string> kSansProfilCaches = {
    "BtnDupliquerPlanning", "CmdDupliquerPlanning", "MenuAssistance", "CmdNouvelleBase",   "CmdChargerBase",
    "RechargerBase",        "RechercherBase",       "CmdConvertirunebase", "CmdRecupererBase", "CmdArchiverCompacter",
    "ExportAutoQuellar",    "CmdVerifierBase",      "CmdCreerCopieBase",   "CmdEnregistrer",   "CmdEnregistrerSous",
    "Trait4Fichier",        "CmdCreerRaccourci"};
// The first set is taken by value and grown, so the shared constants stay unchanged. Names present
// in both are kept once, which lets the cases overlap freely.
std::set<std::string> Plus(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}
// What replaces or reworks the base: enabled only while it is loaded and not yet served, and
// hidden when a client holds it alone.
const std::set<std::string> kBaseLibre = {"CmdNouvelleBase", "CmdChargerBase", "RechargerBase", "RechercherBase",
                                          "CmdConvertirunebase", "CmdRecupererBase", "CmdArchiverCompacter"};
// Enabled with a planning whether or not it is served, even without the controller; exclusive use
// alone takes them away.
const std::set<std::string> kToujoursAvecProfil = {"ExportAutoQuellar", "CmdVerifierBase", "CmdCreerCopieBase"};

class RegleFenetre : public ::testing::TestWithParam<CasFenetre> {};

TEST_P(RegleFenetre, ElementsActifsEtVisiblesSelonLEtat) {
  const CasFenetre& cas = GetParam();
  const TAffichageFenetre a = AffichageFenetre(cas.etat);
  // Goes through what the rules return, so an element added there must be enabled in the cases
  // that list it, and disabled and visible in those that do not.
  for (const auto& [nom, d] : a.Elements) {
    EXPECT_EQ(d.Actif, cas.actifs.count(nom) == 1) << nom;
    EXPECT_EQ(d.Visible, cas.caches.count(nom) == 0) << nom;
  }
  // The loop above never meets a name the rules do not return; this one catches an expected
  // element that is missing or misspelt.
  for (const std::string& nom : cas.actifs) EXPECT_TRUE(a.Elements.count(nom)) << nom;
}

// The flags matter as much as the state number. In the last case the state is 1, yet the profile,
// the base and the active server keep the base's items enabled, while those needing the link are
// disabled and the two duplication ones hidden. Between served and exclusive use both have state
// 22: saving is disabled in each, but hidden only in the second.
INSTANTIATE_TEST_SUITE_P(
    Fenetre, RegleFenetre,
    ::testing::Values(
        // Searching the controller: nothing of a planning, no tab but the
        // connection's.
        CasFenetre{"EnRecherche", Etat(3, false, false, false, false), kToujours, kSansProfilCaches},
        // Linked and logged in, no planning served yet.
        CasFenetre{"ConnecteSansPlanning", Etat(12, false, false, true, false),
                   Plus(kToujours, {"BtnOuvrirPlanning", "CmdOuvrirPlanning", "CmdModifierMotDePasse",
                                    "CmdEnvoiBaseAssistance", "MenuAssistance"}),
                   Plus(kSansProfilCaches, {})},
        // A planning open, its base loaded, not served yet: the base may change.
        CasFenetre{"PlanningOuvertBaseChargee", Etat(16, true, true, true, false),
                   Plus(Plus(Plus(kToujours, kBaseLibre), kToujoursAvecProfil),
                        {"BtnOuvrirPlanning", "CmdOuvrirPlanning", "CmdModifierMotDePasse", "CmdEnvoiBaseAssistance",
                         "MenuAssistance", "BtnDupliquerPlanning", "CmdDupliquerPlanning", "BtnNouvelle", "BtnOuvrir",
                         "BtnSauvegarde", "BtnMettreEnServiceBase", "CmdEnregistrer", "CmdEnregistrerSous",
                         "CmdCreerRaccourci"}),
                   {}},
        // Served: the base is the clients' now.
        CasFenetre{"PlanningEnService", Etat(22, true, true, true, true),
                   Plus(Plus(kToujours, kToujoursAvecProfil),
                        {"BtnOuvrirPlanning", "CmdOuvrirPlanning", "CmdModifierMotDePasse", "CmdEnvoiBaseAssistance",
                         "MenuAssistance", "BtnDupliquerPlanning", "CmdDupliquerPlanning", "BtnAfficherConnectes",
                         "BtnSauvegarde", "BtnMettreEnServiceBase", "CmdCreerRaccourci"}),
                   {}},
        // A client holds the base alone: the base's items go.
        CasFenetre{"UsageExclusif", Etat(22, true, true, true, true, true),
                   Plus(kToujours, {"BtnOuvrirPlanning", "CmdOuvrirPlanning", "CmdModifierMotDePasse",
                                    "CmdEnvoiBaseAssistance", "MenuAssistance", "BtnDupliquerPlanning",
                                    "CmdDupliquerPlanning", "BtnAfficherConnectes", "BtnSauvegarde",
                                    "BtnMettreEnServiceBase", "CmdCreerRaccourci"}),
                   Plus(kBaseLibre, Plus(kToujoursAvecProfil, {"CmdEnregistrer", "CmdEnregistrerSous", "Trait4Fichier"}))},
        // The controller gone while serving (the countdown runs): still
        // served, nothing that needs the controller.
        CasFenetre{"ServiSansControleurEnModeService", Etat(1, true, true, false, true, false, true),
                   Plus(Plus(kToujours, kToujoursAvecProfil), {"BtnAfficherConnectes", "BtnSauvegarde",
                                                                "BtnMettreEnServiceBase"}),
                   {"BtnDupliquerPlanning", "CmdDupliquerPlanning"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(TextesFenetre, EtatEtLibellesSuiventLaRouteEtLePlanning) {
  struct Cas {
    TEtatFenetreServeur etat;
    const char* texte;
    // Whether the administration tabs are shown; the connection's own is not counted here.
    bool onglets;
  };
  // The states are picked around the changes of text: 3 and 5 are searching, 1 and 6 suspended.
  // The tabs appear between 6 and 7, where the link is up in both, so the state number decides and
  // not ControleurTcp.
  for (const Cas& c : {Cas{Etat(3, false, false, false, false), "VrServeurPrincipalNouveaurecherche", false},
                       Cas{Etat(5, false, false, false, false), "VrServeurPrincipalNouveaurecherche", false},
                       Cas{Etat(1, false, false, false, false), "VrServeurPrincipalNouveauRechercherSuspendue", false},
                       Cas{Etat(6, false, false, true, false), "VrServeurPrincipalNouveauRechercherSuspendue", false},
                       Cas{Etat(7, false, false, true, false), "VrServeurPrincipalNouveauAucunPlaaning", true},
                       Cas{Etat(16, true, true, true, false), "VrServeurPrincipalNouveauPlanningOuvert", true},
                       Cas{Etat(22, true, true, true, true), "VrServeurPrincipalNouveauPlanningEnService", true}}) {
    const TAffichageFenetre a = AffichageFenetre(c.etat);
    EXPECT_EQ(a.TexteEtat, TexteCle(c.texte)) << c.etat.Etat;
    EXPECT_EQ(a.OngletsAdministration, c.onglets) << c.etat.Etat;
    // The title ends with the very text of the state, so the two cannot disagree.
    EXPECT_EQ(a.LabelTitre,
              TexteCle("SupConstServeur1") + " " + TexteCle("SupConstVardello2") + " - " + TexteCle(c.texte));
  }
  TEtatFenetreServeur e = Etat(22, true, true, true, true);
  EXPECT_EQ(AffichageFenetre(e).LibelleOuvrirPlanning, TexteCle("VrServeurPrincipalNouveauFermer"));
  // The key itself holds an accent, so it goes through _cp before the lookup.
  EXPECT_EQ(AffichageFenetre(e).LibelleMettreEnService, TexteCle("SupConstArrêter_la_mise_en_service6"_cp.c_str()));
  EXPECT_EQ(AffichageFenetre(e).LibelleRechercheControleur, TexteCle("VRserveurPrincipalNouveauArreterConnection"));
  e = Etat(3, false, false, false, false);
  // Three captions for one command: with the TCP link it stops the connection, with the UDP search
  // alone it stops the search, and with neither it starts again.
  e.ControleurUdp = true;
  EXPECT_EQ(AffichageFenetre(e).LibelleOuvrirPlanning, TexteCle("VrServeurPrincipalNouveauOuvrir"));
  EXPECT_EQ(AffichageFenetre(e).LibelleMettreEnService, TexteCle("VrServeurPrincipalNouveauMettreEnServicePlanning"));
  EXPECT_EQ(AffichageFenetre(e).LibelleRechercheControleur,
            TexteCle("VRserveurPrincipalNouveauArreterRechercheControleur"));
  e.ControleurUdp = false;
  EXPECT_EQ(AffichageFenetre(e).LibelleRechercheControleur, TexteCle("VRserveurPrincipalNouveauRelancerConnection"));
}

TEST(TextesFenetre, LignesDeSauvegardeDossierOuDesactiveeSeulementAvecUneBase) {
  TEtatFenetreServeur e = Etat(16, true, true, true, false);
  e.SauvegardeActive = true;
  e.DossierSauvegarde = "/srv/Sauvegardes/Lycee";
  // A folder alone is not enough: only the backup is switched on, so the archive line reads as
  // disabled in spite of its path.
  e.DossierArchivage = "/srv/Archives/Lycee";
  TAffichageFenetre a = AffichageFenetre(e);
  EXPECT_TRUE(a.LignesSauvegarde);
  EXPECT_EQ(a.LigneSauvegarde, "/srv/Sauvegardes/Lycee");
  EXPECT_EQ(a.LigneArchivage, TexteCle("VrServeurPrincipalNouveauDesactive"));
  // The backup stays switched on, but without a base the lines are hidden and their text emptied.
  e.BaseChargee = false;
  a = AffichageFenetre(e);
  EXPECT_FALSE(a.LignesSauvegarde);
  EXPECT_TRUE(a.LigneSauvegarde.empty());
}

TEST(TextesFenetre, TitreLaVersionSeuleSansAdministrateurPuisSonCodeConnecte) {
  // The version text is not fixed here: it serves as the base for the second title, so a change of
  // version does not break the test.
  const String seul = TitreFenetre("");
  EXPECT_FALSE(seul.empty());
  EXPECT_EQ(seul.find(" - ADM"), String::npos);
  EXPECT_EQ(TitreFenetre("ADM"), seul + " - ADM " + TexteCle("EslPrincipalConnecte"));
}

TEST(FermetureFenetre, ClientsConnectesPassentParLaDesactivationEtLesEtatsDeServiceParLaGarde) {
  // An inactive server closes at once whatever the count passed, here 3. An active one asks for
  // confirmation with no client, and goes through deactivation as soon as there are some.
  EXPECT_EQ(PremiereEtapeFermeture(false, 3), TFermetureFenetre::Fermer);
  EXPECT_EQ(PremiereEtapeFermeture(true, 0), TFermetureFenetre::Confirmer);
  EXPECT_EQ(PremiereEtapeFermeture(true, 2), TFermetureFenetre::DesactiverServeur);
  // Every state from 0 to 22 is tried: the guard starts at 7, the same threshold as the
  // administration tabs.
  for (std::int32_t etat = 0; etat <= 22; ++etat) EXPECT_EQ(FermetureGardee(etat), etat >= 7) << etat;
}

TEST(TraceFenetre, NiveauPositifRepartDUnFichierNeufNiveauNulNEcritRien) {
  TDossierTemporaire dossier;
  const std::string chemin = dossier.Chemin() + "/VrServeur.Trace";
  // The stream is a temporary, closed at the end of the statement, so the old line is on disk
  // before any trace object starts.
  std::ofstream(chemin) << "trace d'hier\n";
  {
    // The inner block destroys the trace object before the file is read back, so nothing can
    // remain in a buffer.
    TTraceFenetre nulle(dossier.Chemin(), 0);
    nulle.Tracer("rien");
  }
  std::ifstream f0(chemin);
  // The whole file is compared, which shows both that "rien" was not written and that the old line
  // was not erased.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f0), {}), "trace d'hier\n") << "level 0 keeps the file";
  {
    TTraceFenetre trace(dossier.Chemin(), 1);
    trace.Tracer("TFormServeurPrincipalNouveau.VerifierLoginAdministrateur() --->");
  }
  std::ifstream f1(chemin);
  // The old line is gone and the new one ends in CR LF, added by Tracer since the text passed in
  // has no line ending.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f1), {}),
            "TFormServeurPrincipalNouveau.VerifierLoginAdministrateur() --->\r\n");
}

}  // namespace
