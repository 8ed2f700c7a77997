#pragma once
// What the password dialog does, without the dialog: a user of the users base
// types his code, his current password and the new one twice; the new
// password goes to the controller in the user's record, and the local users
// table changes when the controller sends the record back.
//
// States: 0 nothing valid; 1 the code is a known user's; 2 the current
// password was checked and the user may change it; 3 the new password and
// its confirmation are also equal. The current password is checked only when
// the user asks (Enter in its field), and each wrong check uses one of three
// attempts: nothing tells a right password from a wrong one before that.
// Password fields take their text upper-cased, as typed.
#include <cstdint>

#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

class TModeleMotDePasse {
 public:
  enum class TFin { EnCours, Ok, Annule };

  TModeleMotDePasse(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);

  // Each field's text changed (the code as typed so far); a disabled field
  // takes nothing. A code that is a user's whose password he may not change
  // ends the dialog with its box.
  void SaisirCode(const String& code);
  void SaisirAncien(const String& texte);
  void SaisirNouveau(const String& texte);
  void SaisirConfirmation(const String& texte);

  // Enter in the current password: checks it. A wrong one shows its box and
  // uses an attempt; the third ends the dialog, cancelled.
  void ValiderAncien();
  // Enter in the confirmation: validates at state 3, else shows its box.
  void ValiderConfirmation();
  // The validation button (enabled at state 3 only). The new password (the
  // empty-password marker when empty) goes to the controller; when it cannot
  // be sent the dialog says so and stays open.
  void Valider();
  void Annuler() { fin_ = TFin::Annule; }

  std::uint8_t Etat() const { return etat_; }
  std::int32_t EssaisRestants() const { return essais_; }
  TFin Fin() const { return fin_; }
  const String& Code() const { return code_; }
  const String& Ancien() const { return ancien_; }
  const String& Nouveau() const { return nouveau_; }
  const String& Confirmation() const { return confirmation_; }
  bool AncienActif() const { return ancienActif_; }
  bool NouveauxActifs() const { return nouveauxActifs_; }
  bool ValiderActif() const { return validerActif_; }

  static constexpr std::int32_t kEssais = 3;

 private:
  // Evaluates the state again and, when it changed, the enabled fields (a
  // field disabled is emptied).
  void Controler();
  bool AncienJuste() const;

  TBaseUtilisateurs& base_;
  TClientBaseUtilisateurs& client_;
  String code_, ancien_, nouveau_, confirmation_;
  std::int32_t numeroUtilisateur_ = 0;  // the user of the code, 0 when none
  // The current password was checked right for that user and that text.
  bool ancienVerifie_ = false;
  std::uint8_t etat_ = 0;
  std::int32_t essais_ = kEssais;
  TFin fin_ = TFin::EnCours;
  // As the dialog is shown: every field enabled, the button not.
  bool ancienActif_ = true, nouveauxActifs_ = true, validerActif_ = false;
};
