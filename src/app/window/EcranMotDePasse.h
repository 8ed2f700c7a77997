#pragma once
// The password change of a user of the users base: his code, his current
// password, the new one twice. The dialog draws the state of its model
// (TModeleMotDePasse): which fields take input, the validation button, and
// the end (validated, or cancelled by the user, by the third wrong current
// password or by a user who may not change his password).
#include <memory>

#include "app/admin/MotDePasseEcran.h"
#include "ui/skin/FicheModaleArrondie.h"

class TSVbsSkinButton;
class TSVbsSkinEdit;
class TSVbsSkinPasswordEdit;
class QLineEdit;

class TEcranMotDePasse : public TFicheModaleArrondie {
 public:
  TEcranMotDePasse(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);
  ~TEcranMotDePasse() override;

  TModeleMotDePasse& Modele() { return modele_; }
  TSVbsSkinEdit& PUserName() { return *code_; }
  TSVbsSkinPasswordEdit& POldPassword() { return *ancien_; }
  TSVbsSkinPasswordEdit& PNewPassword() { return *nouveau_; }
  TSVbsSkinPasswordEdit& PConfirmation() { return *confirmation_; }
  TSVbsSkinButton& BValider() { return *valider_; }
  TSVbsSkinButton& BAnnuler() { return *annuler_; }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  // The fields and the button follow the model; its end closes the dialog.
  void Suivre();
  TModeleMotDePasse modele_;
  TSVbsSkinEdit* code_ = nullptr;
  TSVbsSkinPasswordEdit* ancien_ = nullptr;
  TSVbsSkinPasswordEdit* nouveau_ = nullptr;
  TSVbsSkinPasswordEdit* confirmation_ = nullptr;
  TSVbsSkinButton* valider_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
  bool suivi_ = false;
};

// The command's dialog, modal; true when a new password was sent.
bool ModifierMotDePasseUtilisateur();
