/*
 * Starts and ends the kit's modules and fills the message, wait and dialog hooks with the kit's
 * own routines. InstallerRoutinesKit is separate from DemarrerKit and overwrites whatever the
 * hooks held.
 */
#include "ui/kit/InstallationKit.h"

#include "kernel/system/Dialogues.h"
#include "ui/kit/ChoixRepertoire.h"
#include "ui/kit/HintKit.h"
#include "ui/kit/Imprimante.h"
#include "ui/kit/Liste.h"
#include "ui/kit/MessagesKit.h"
#include "ui/kit/Patience.h"
#include "ui/kit/Saisies.h"

void DemarrerKit() {
  DemarrerModuleVclDialogue();
  DemarrerImprimante();
  DemarrerModuleListe();
  DemarrerModuleSaisies();
  DemarrerModuleHint();
}

void TerminerKit() {
  // The printer ends before the dialog module, the reverse of their start; a document still open
  // is ended by its destructor.
  TerminerImprimante();
  TerminerModuleVclDialogue();
}

void InstallerRoutinesKit() {
  HookAfficherMessage = &kit::AfficherMessageParDefaut;
  HookAfficherMessageAvecDelai = &kit::AfficherMessageAvecDelaiParDefaut;
  HookAfficherMessagesEnAttente = &kit::AfficherMessagesEnAttente;
  HookPatienterPendant = &kit::PatienterPendantParDefaut;
  HookPatienterPendantAvecDonnee = &kit::PatienterPendantAvecDonneeParDefaut;
  HookPatienterPendantAvecSuivi = &kit::PatienterPendantAvecSuiviParDefaut;
  HookPatience2 = &kit::Patience2ParDefaut;
  HookDialogueOuvrir = &kit::DialogueOuvrirParDefaut;
  HookDialogueEnregistrer = &kit::DialogueEnregistrerParDefaut;
  HookChoisirRepertoire = &kit::ChoisirRepertoireParDefaut;
}
