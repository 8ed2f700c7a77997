#pragma once
// The mail settings dialog: sender, SMTP server and port, its login, and
// the proxy; "Tester les paramètres" opens a session with the values typed
// and says how it went; "Valider" closes only once every required field is
// filled, focusing the first one missing. The password is shown masked and
// never in clear, and is not put back in the field from anything but the
// record it edits.
#include <QLabel>

#include "services/ParametresInternet.h"
#include "platform/ui/BoucleModale.h"
#include "ui/skin/FormeArrondie.h"

class TSVSkinCheckBox;
class TSVSkinGroupBox;
class TSVSkinPanel;
class TSVbsSkinButton;
class TSVbsSkinEdit;
class TSVbsSkinPasswordEdit;

class TFicheParametresInternet : public TSVSkinFormArrondie {
 public:
  // Made through TSVCustomFormArrondie::Creer: the controls are built by
  // InitialiserFiche, once the form's band exists.
  explicit TFicheParametresInternet(QWidget* parent = nullptr);
  ~TFicheParametresInternet() override;
  void InitialiserFiche() override;

  void RemplirSaisie(const TypeParametresInternet& parametres);
  // The fields into the record; an error (shown) leaves it as it was.
  bool LireSaisie(TypeParametresInternet& parametres);
  // Modal: 1 on "Valider", 2 on "Annuler" or the band's close.
  std::int32_t Executer();
  // The checks of "Valider" and "Tester": empty ports take their default,
  // then the first required field missing gets the focus and its box.
  bool Valider();
  void Tester();

  TSVbsSkinEdit *EditName = nullptr, *EditEmail = nullptr, *EditReplyTo = nullptr;
  TSVbsSkinEdit *EditSmtp = nullptr, *EditPortSmtp = nullptr;
  TSVSkinCheckBox* CheckBoxRequiertAuthentification = nullptr;
  TSVSkinPanel* PanelAuthentificationSMTP = nullptr;
  TSVbsSkinEdit* EditNomCompteSMTP = nullptr;
  TSVbsSkinPasswordEdit* EditMotDePasseSMTP = nullptr;
  TSVSkinCheckBox* CBProxy = nullptr;
  TSVSkinPanel* PanelProxy = nullptr;
  TSVbsSkinEdit *EditAdresseProxy = nullptr, *EditPortProxy = nullptr;
  TSVbsSkinButton *BtnTester = nullptr, *BtnAnnuler = nullptr, *BtnValider = nullptr;

 protected:
  void showEvent(QShowEvent* evenement) override;

 private:
  TSaisieParametresInternet Saisie() const;
  void Activer();
  bool renseigne_ = false;
  TBoucleModale boucle_;
};

// Puts the dialog behind the services' request for the mail settings.
void InstallerDialogueParametresInternet();
