/*
 * Registers five sample screens by name, each with a function that makes the widget and fills it
 * with invented values. The search window is built directly, the four others through
 * TSVCustomFormArrondie::Creer. EcranArchivage also writes into the planning context's parameters,
 * which other code shares, and must do so before its form is made.
 */
#include "services/window/GalerieServices.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include "planning/base/ContextePlanning.h"
#include "platform/ui/Galerie.h"
#include "services/window/DialogueParametresInternet.h"
#include "services/window/FicheArchivageEtSauvegarde.h"
#include "services/window/FicheEnvoiBaseAssistance.h"
#include "services/window/FicheExportationAutoQuellar.h"
#include "services/window/FicheRechercherBase.h"

namespace {

std::unique_ptr<QWidget> EcranExportationAuto() {
  TypeParametresExportAutoQuellar p;
  p.Repertoire.Affecter("quellar/");
  p.Actif = true;
  p.Moment = 2;
  // An hour is held as a fraction of the day: 18.5 / 24 is about 0.771, or 18:30.
  p.Heure = 18.5 / 24;
  auto fiche = TSVCustomFormArrondie::Creer<TFicheExportationAutoQuellar>();
  fiche->ChargerParametres(p);
  return fiche;
}

std::unique_ptr<QWidget> EcranParametresInternet() {
  TypeParametresInternet p;
  p.Renseigne = true;
  p.NomServeur = "127.0.0.1";
  p.PortIpServeur = 2525;
  p.AdresseExpediteur = "lycee@exemple.test";
  auto fiche = TSVCustomFormArrondie::Creer<TFicheParametresInternet>();
  fiche->RemplirSaisie(p);
  return fiche;
}

// The support form filled as a person would before "Envoyer".
std::unique_ptr<QWidget> EcranEnvoiAssistance() {
  // Static, so the record outlives this call for as long as the form may refer to it; a second
  // call fills the same record again.
  static TCourrierAssistanceVR courrier;
  courrier.Destinataire = "assistance@exemple.test";
  courrier.Contact = "Mme Durand";
  courrier.Expediteur = "M. Martin";
  // The literal is cut after \xE9 because a hexadecimal escape takes in every hexadecimal digit
  // that follows, and the next letter, "e", is one.
  courrier.Etablissement = "Lyc\xE9" "e Jean Moulin";
  courrier.Telephone = "0102030405";
  courrier.Description = {"La base ne s'ouvre plus depuis la mise \xE0 jour.", "Le journal signale une erreur."};
  courrier.CheminBase = "/srv/bases/Lycee.SMP";
  return TSVCustomFormArrondie::Creer<TFicheEnvoieBaseAsssitance>(courrier);
}

// The backup settings of a sample base, its folders under a folder of its
// own (closing the form re-plans backups and purges old archives there).
std::unique_ptr<QWidget> EcranArchivage() {
  // QTemporaryDir removes its folder when destroyed; static, it lasts beyond this function, while
  // the form still uses the path.
  static QTemporaryDir racine;
  TParametresBase& p = ContextePlanning().Parametres;
  p.RacineDossiers = racine.path().toStdString();
  p.Sauvegarde.Active = true;
  p.Sauvegarde.Frequence = 6;
  p.Sauvegarde.Repertoire.Affecter("sauvegardes/");
  p.Archivage.Active = true;
  // 22.5 / 24 is 0.9375, or 22:30.
  p.Archivage.Heure = 22.5 / 24;
  p.Archivage.NombreArchives = 15;
  p.Archivage.Repertoire.Affecter("archives/");
  return TSVCustomFormArrondie::Creer<TFicheArchivageEtSauvegarde>();
}

}  // namespace

void EnregistrerEcransServices() {
  EnregistrerEcran("services-envoi-assistance", EcranEnvoiAssistance);
  EnregistrerEcran("services-archivage-sauvegarde", EcranArchivage);
  EnregistrerEcran("services-exportation-auto", EcranExportationAuto);
  EnregistrerEcran("services-recherche-base", [] {
    auto fiche = std::make_unique<TFicheRechercherBase>();
    // A folder named here: the one the window starts from varies by run.
    fiche->EditPath().setText(QStringLiteral("/srv/vardello/bases"));
    return fiche;
  });
  EnregistrerEcran("services-parametres-internet", EcranParametresInternet);
}
