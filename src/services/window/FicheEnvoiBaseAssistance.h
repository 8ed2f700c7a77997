#pragma once
// The form of the base sent to the support service: the recipient, the
// contact, the sender and his telephone (direct line or switchboard), the
// establishment, the problem's description and the base to send. It says
// before "Envoyer" what goes and to whom: the base's files, zipped, to the
// recipient typed. "Envoyer" closes only once the entry passes its checks,
// each refusal focusing its field.
#include <QLabel>

#include "platform/ui/BoucleModale.h"
#include "services/CourrierAssistance.h"
#include "ui/skin/FormeArrondie.h"

class TSVSkinMemoScrollBars;
class TSVSkinRadioButton;
class TSVbsSkinButton;
class TSVbsSkinEdit;
class TSVbsSkinMaskEdit;

class TFicheEnvoieBaseAsssitance : public TSVSkinFormArrondie {
 public:
  // Made through TSVCustomFormArrondie::Creer, on the mail it fills.
  TFicheEnvoieBaseAsssitance(TCourrierAssistanceVR& courrier, QWidget* parent = nullptr);
  void InitialiserFiche() override;
  // 1 on "Envoyer" once the entry passes, 2 on "Annuler".
  std::int32_t Executer();
  // The fields into the mail, then its checks: true when the form may close.
  bool Valider();
  // The telephone typed, as the mail keeps it and the field shows it again.
  void ValiderTelephone();

  TSVbsSkinEdit *EditEmailDest = nullptr, *EditContact = nullptr, *EditNomExpediteur = nullptr;
  TSVbsSkinMaskEdit* EditTelephone = nullptr;
  TSVSkinRadioButton *RBDirect = nullptr, *RBStandard = nullptr;
  TSVbsSkinEdit* EditNomEtablissement = nullptr;
  TSVSkinMemoScrollBars* MemoDescription = nullptr;
  TSVbsSkinEdit* EditNomFichier = nullptr;
  TSVbsSkinButton *BtnParcourir = nullptr, *BtnAnnuler = nullptr, *BtnValider = nullptr;
  QLabel* LabelEnvoi = nullptr;

 private:
  void Copier();
  void DireEnvoi();
  TCourrierAssistanceVR& courrier_;
  TBoucleModale boucle_;
};

// Puts the form behind the services' request for the support mail.
void InstallerFicheEnvoiBaseAssistance();
