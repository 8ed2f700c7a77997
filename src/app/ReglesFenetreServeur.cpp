/*
 * Turns a snapshot of the server's state into what the main window shows and what closing it asks
 * first, without touching a window. AffichageFenetre builds its answer afresh from its argument,
 * so nothing is remembered between two states, and Element reads that answer back by component
 * name. The caption and the closing rules are likewise computed from their arguments. Only
 * TTraceFenetre holds a resource: a file opened at construction and written line by line, at a
 * level that NiveauTraceFenetre can read from the registry.
 */
#include "app/ReglesFenetreServeur.h"

#include <filesystem>

#include "kernel/system/RegistreComposant.h"
#include "kernel/values/Version.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/VieBase.h"
#include "platform/rtl/Chaine.h"

namespace {

// One range for both the display and FermetureGardee, so the administration tabs and the check at
// closing cannot drift apart.
bool DansLeService(std::int32_t etat) { return etat >= 7 && etat <= 22; }

}  // namespace

const TDisponibilite& TAffichageFenetre::Element(const std::string& nom) const {
  // Static because a reference is returned. An unknown name answers hidden and disabled, whereas a
  // default TDisponibilite would be visible. A found element's reference lives no longer than this
  // object's map.
  static const TDisponibilite kAbsent{false, false};
  const auto i = Elements.find(nom);
  return i == Elements.end() ? kAbsent : i->second;
}

TAffichageFenetre AffichageFenetre(const TEtatFenetreServeur& e) {
  TAffichageFenetre a;
  auto& el = a.Elements;
  const bool dans = DansLeService(e.Etat);

  // The buttons of the title panel.
  a.LibelleOuvrirPlanning =
      TexteCle(e.ProfilServi ? "VrServeurPrincipalNouveauFermer" : "VrServeurPrincipalNouveauOuvrir");
  a.ConseilOuvrirPlanning =
      TexteCle(e.ProfilServi ? "VrServeurPrincipalNouveauFermerPlanning" : "VrServeurPrincipalNouveauOuvrirPlanning");
  el["BtnOuvrirPlanning"] = {true, dans};
  el["CmdOuvrirPlanning"] = {true, dans};
  const bool dupliquer = e.ProfilServi && e.ControleurTcp;
  el["BtnDupliquerPlanning"] = {dupliquer, dupliquer};
  el["CmdDupliquerPlanning"] = {dupliquer, dupliquer};
  // Changing the base needs the data server stopped: while it serves, the two buttons below stay
  // visible but disabled.
  const bool changerBase = e.ProfilServi && e.ControleurTcp && !e.ServeurActif;
  el["BtnNouvelle"] = {true, changerBase};
  el["BtnOuvrir"] = {true, changerBase};
  el["BtnAfficherConnectes"] = {true, e.ServeurActif};
  el["BtnSauvegarde"] = {true, e.ProfilServi && e.BaseChargee};
  // One button with two roles: while serving it stops the service and is enabled unconditionally,
  // otherwise it needs a loaded base and the controller's link.
  if (e.ServeurActif) {
    el["BtnMettreEnServiceBase"] = {true, true};
    a.LibelleMettreEnService = TexteCle("SupConstArrêter_la_mise_en_service6"_cp.c_str());
  } else {
    el["BtnMettreEnServiceBase"] = {true, e.BaseChargee && e.ControleurTcp};
    a.LibelleMettreEnService = TexteCle("VrServeurPrincipalNouveauMettreEnServicePlanning");
  }
  el["MenuWeb"] = {true, true};
  el["CmdMessagerieElectronique"] = {true, true};
  // The two flags are independent here: with the link up and no profile served, the menu is
  // enabled but hidden.
  el["MenuAssistance"] = {e.ProfilServi, e.ControleurTcp};
  el["CmdEnvoiBaseAssistance"] = {true, e.ControleurTcp};

  // The menus.
  el["CmdModifierMotDePasse"] = {true, e.ControleurTcp};
  // A decides what is shown, B what is enabled; B implies A, so nothing in this group is enabled
  // while hidden. Serving without an exclusive client gives A true and B false: the base commands
  // show disabled, while the three of the second loop stay usable.
  const bool A = e.ProfilServi && !e.ModeExclusif;
  const bool B = A && !e.ServeurActif;
  for (const char* nom : {"CmdNouvelleBase", "CmdChargerBase", "RechargerBase", "RechercherBase", "CmdConvertirunebase",
                          "CmdRecupererBase", "CmdArchiverCompacter"})
    el[nom] = {A, B};
  for (const char* nom : {"ExportAutoQuellar", "CmdVerifierBase", "CmdCreerCopieBase"}) el[nom] = {A, A};
  el["CmdEnregistrer"] = {A, B && e.BaseChargee};
  el["CmdEnregistrerSous"] = {A, B && e.BaseChargee};
  el["Trait4Fichier"] = {A, false};
  el["CmdCreerRaccourci"] = {e.ProfilServi, e.ProfilServi && !e.ModeService};
  el["CmdActiverRechercheControleur"] = {true, true};
  // TCP is tested first, so with both flags set the caption is the one for the link, not for the
  // search.
  a.LibelleRechercheControleur = TexteCle(e.ControleurTcp   ? "VRserveurPrincipalNouveauArreterConnection"
                                          : e.ControleurUdp ? "VRserveurPrincipalNouveauArreterRechercheControleur"
                                                            : "VRserveurPrincipalNouveauRelancerConnection");
  el["CmdQuitter"] = {true, true};

  // The tabs and the state texts.
  a.OngletsAdministration = dans;
  if (dans) {
    a.TexteEtat = TexteCle(!e.ProfilServi   ? "VrServeurPrincipalNouveauAucunPlaaning"
                           : e.ServeurActif ? "VrServeurPrincipalNouveauPlanningEnService"
                                            : "VrServeurPrincipalNouveauPlanningOuvert");
  } else {
    // Outside 7 to 22, only states 3 and 5 read as a search under way; 0, 1, 2, 4 and 6 take the
    // suspended text.
    a.TexteEtat = TexteCle(e.Etat == 3 || e.Etat == 5 ? "VrServeurPrincipalNouveaurecherche"
                                                      : "VrServeurPrincipalNouveauRechercherSuspendue");
  }
  a.LabelTitre = TexteCle("SupConstServeur1") + " " + TexteCle("SupConstVardello2") + " - " + a.TexteEtat;

  a.LignesSauvegarde = e.ProfilServi && e.BaseChargee;
  if (a.LignesSauvegarde) {
    a.LigneSauvegarde = e.SauvegardeActive ? e.DossierSauvegarde : TexteCle("VrServeurPrincipalNouveauDesactivee");
    a.LigneArchivage = e.ArchivageActif ? e.DossierArchivage : TexteCle("VrServeurPrincipalNouveauDesactive");
  }
  return a;
}

String TitreFenetre(const String& codeAdministrateur) {
  TypeVersion identite{};
  InitialiserIdentiteProduit(identite);
  String titre = TexteVersionProduit(identite, 4, true, true, GV_Serveur);
  if (!codeAdministrateur.empty()) titre += " - " + codeAdministrateur + " " + TexteCle("EslPrincipalConnecte");
  return titre;
}

TFermetureFenetre PremiereEtapeFermeture(bool serveurActif, std::int32_t clientsConnectes) {
  // The client count matters only while serving: (false, 3) closes at once, (true, 3) gives
  // DesactiverServeur and (true, 0) gives Confirmer.
  if (!serveurActif) return TFermetureFenetre::Fermer;
  return clientsConnectes > 0 ? TFermetureFenetre::DesactiverServeur : TFermetureFenetre::Confirmer;
}

bool FermetureGardee(std::int32_t etat) { return DansLeService(etat); }

TTraceFenetre::TTraceFenetre(const String& dossier, std::int32_t niveau) : niveau_(niveau) {
  // An empty folder gives a bare name, relative to the current directory. The path is set even at
  // level 0, so Chemin answers although no file is opened.
  chemin_ = dossier.empty() ? String("VrServeur.Trace") : dossier + "/VrServeur.Trace";
  if (niveau_ <= 0) return;
  std::error_code ec;
  const std::filesystem::path chemin(Cp1252VersUtf8(chemin_));
  // Each run starts a new trace.
  std::filesystem::remove(chemin, ec);
  fichier_.open(chemin, std::ios::binary | std::ios::app);
}

void TTraceFenetre::Tracer(const String& texte) {
  // When the file could not be opened the stream is in a failed state, and lines are dropped
  // silently instead of disturbing the window.
  if (niveau_ <= 0 || !fichier_) return;
  fichier_ << texte << "\r\n";
  // Flushed at each line, so the last lines are not left in the buffer if the program ends
  // abruptly.
  fichier_.flush();
}

std::int32_t NiveauTraceFenetre(const String& cleProgramme) {
  ComposantRegistre::TRegistre registre;
  registre.SetRacine(cleProgramme);
  return registre.LireEntierUtilisateur("Traces", 0);
}
