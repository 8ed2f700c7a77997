#pragma once
// The automatic export of the open base to the sibling product's dBase
// files, which the main window's export timer runs, and the rules of its
// settings dialog without the dialog.
//
// The export works on a copy of the base's tables (ExportationDBase.h):
// the base is never changed by it, so there is nothing to undo and nothing
// any client, journal or section file could see; only the groups the export
// made, when the settings keep them, are then created through the ordinary
// commands (and broadcast like any change).
#include <cstdint>
#include <functional>

#include "app/PlanificationBase.h"
#include "planning/base/ParametresBase.h"
#include "platform/rtl/Chaine.h"
#include "services/ExportationDBase.h"

// The folder of the settings under the folders' root, when it exists;
// empty otherwise (refused, or missing).
String DossierExportAuto(const String& racine, std::string_view repertoire);

// Runs the export when the settings are on, the moment given is theirs and
// is 2 (a fixed hour) or 3 (every n hours), the groupings option is 0 or 1
// and the folder exists under the root; does nothing otherwise. True when
// an export ran and every file was written. The groups the export made are
// created (with their members) when ConserverRegroupements is 1.
bool LancerExportationAutoQuellar(const TypeParametresExportAutoQuellar& parametres, std::uint8_t moment,
                                  TResultatEcritureDBase* resultat = nullptr);

// The export the program's timer runs (installed by the program's modules).
class TExportationAutoQuellar : public IExportationAuto {
 public:
  void LancerExportationAutoQuellar(const TypeParametresExportAutoQuellar& parametres, std::uint8_t moment) override;
};

// The settings dialog's state and rules, without the dialog.
//
// States: loaded (Charger: the record copied and shown), being edited (the
// fields below changed by the user), closed (Valider answered Valide or
// FermeeSansChangement). The record handed back is the loaded one unless
// Valider answered Valide.
class TSaisieExportationAuto {
 public:
  // The record the dialog holds, handed back to the settings command.
  TypeParametresExportAutoQuellar Parametres;

  // What the controls show.
  bool Activer = false;
  bool HeureFixe = false, Intervalle = false, Fermeture = false, Sauvegarde = false;
  bool Conserver = false, Supprimer = false;
  String Heure;                    // "hh:nn"
  std::int32_t IndexFrequence = 0;  // 0 for 2 hours ... 10 for 12
  String Chemin;
  // Which controls are enabled.
  bool ModificationActive = false, MomentsActifs = false, RegroupementsActifs = false;
  bool HeureActive = false, FrequenceActive = false;

  void Charger(const TypeParametresExportAutoQuellar& parametres);
  // After loading and after a click on the check box or either moment radio.
  void AppliquerRegle();
  // A typed time ("hh" separator "mm", or blank): False, with the message
  // to show, when it is no valid time; else the panel shows it "hh:nn".
  bool SaisirHeure(std::string_view texte, String& message);
  // A folder chosen in the folder dialog, shown with a closing separator.
  void ChoisirDossier(std::string_view dossier);

  enum class TIssue { Valide, ResteOuverte, FermeeSansChangement };
  // The validation button: the folder (under `racine`) checked; when the
  // dialog stays open, the message box's text and title.
  TIssue Valider(const String& racine, String& message, String& titre);
};
