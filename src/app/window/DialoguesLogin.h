#pragma once
// The two login windows: the server's own login (TEcranIdentificationServeur,
// made once, shown and hidden by the road to the controller), whose entries
// become the login the main window's object sends, and the confirmation of an
// administrator before a protected action (TPasswordDlgSkinee, one showing
// per attempt of VerifierLogin). Codes are three capitals; the password sits
// in the password field only (never drawn, copied or traced) and is emptied
// each time the window shows.
#include <QLabel>

#include <functional>

#include "app/VerificationLogin.h"
#include "platform/rtl/Chaine.h"
#include "ui/kit/FormeKit.h"

class TFormServeurPrincipalNouveau;
class TSVbsSkinButton;
class TSVbsSkinEdit;
class TSVbsSkinPasswordEdit;

// The fields of both windows: a code field (three capitals once left) and
// a password field; Enter moves from one to the next and to the button.
class TFicheLogin : public TFormeKit {
 public:
  TFicheLogin(int largeur, int hauteur, const char* cleCode, const char* cleMotDePasse, const char* cleValider,
              const char* cleAnnuler);
  TSVbsSkinEdit& EditLogin() { return *login_; }
  TSVbsSkinPasswordEdit& EditMotDePasse() { return *motDePasse_; }
  TSVbsSkinButton& BoutonValider() { return *valider_; }
  TSVbsSkinButton& BoutonAnnuler() { return *annuler_; }
  String Code() const;
  // Both texts in capitals (the code field's and, as typed, the password's).
  void MettreEnMajuscules();

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  TSVbsSkinEdit* login_ = nullptr;
  TSVbsSkinPasswordEdit* motDePasse_ = nullptr;
  TSVbsSkinButton* valider_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
};

class TEcranIdentificationServeur : public TFicheLogin, public ISaisieLogin {
 public:
  explicit TEcranIdentificationServeur(TFormServeurPrincipalNouveau& fiche);

  // Shown (code "SPR", password empty, the profile check, focus on the code)
  // or hidden (the road still asking the login stops its search).
  void Montrer();
  void Cacher();
  void Valider();

  bool Saisir(const String&, bool, String&, String&) override { return false; }
  void Informer(const String& texte) override;

 protected:
  void closeEvent(QCloseEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;

 private:
  void VerifierProfil();
  TFormServeurPrincipalNouveau& fiche_;
  bool enMasquage_ = false;
};

class TPasswordDlgSkinee : public TFicheLogin, public ISaisieLogin {
 public:
  TPasswordDlgSkinee();
  // One showing: the proposed code (fixed unless `codeModifiable`), the
  // password empty; false when cancelled.
  bool Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) override;
  void Informer(const String& texte) override;
  // Before the showing: a script of the test steps, run once the window is
  // up (tests).
  std::function<void(TPasswordDlgSkinee&)> SurAffichage;
};

// The confirmation dialog the main window's checks use: each call makes a
// fresh dialog for one VerifierLogin.
class TSaisieLoginFenetre : public ISaisieLogin {
 public:
  bool Saisir(const String& codePropose, bool codeModifiable, String& code, String& motDePasse) override;
  void Informer(const String& texte) override;
  std::function<void(TPasswordDlgSkinee&)> SurAffichage;
};
