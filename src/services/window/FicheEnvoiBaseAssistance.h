#pragma once
// The form of the base sent to the support service: the recipient, the
// contact, the sender and his telephone (direct line or switchboard), the
// establishment, the problem's description and the base to send. It says
// before "Envoyer" what goes and to whom: the base's files, zipped, to the
// recipient typed. "Envoyer" closes only once the entry passes its checks,
// each refusal focusing its field. The names and addresses are typed on one
// line each (a pasted text keeps its first line), so nothing typed there can
// break a mail header.
#include <QLabel>

#include "platform/ui/BoucleModale.h"
#include "services/CourrierAssistance.h"
#include "ui/skin/FormeArrondie.h"

class TSVSkinMemoScrollBars;
class TSVSkinRadioButton;
class TSVbsSkinButton;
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
  // Leaving the base's field: the path is kept when it is empty or names a
  // file; otherwise a box says so and the field takes the focus back, unless
  // the focus went to "Annuler". The field then shows the path kept.
  void VerifierBase();

  TSVSkinMemoScrollBars *EditEmailDest = nullptr, *EditContact = nullptr, *EditNomExpediteur = nullptr;
  TSVbsSkinMaskEdit* EditTelephone = nullptr;
  TSVSkinRadioButton *RBDirect = nullptr, *RBStandard = nullptr;
  TSVSkinMemoScrollBars* EditNomEtablissement = nullptr;
  TSVSkinMemoScrollBars* MemoDescription = nullptr;
  TSVSkinMemoScrollBars* EditNomFichier = nullptr;
  TSVbsSkinButton *BtnParcourir = nullptr, *BtnAnnuler = nullptr, *BtnValider = nullptr;
  QLabel* LabelEnvoi = nullptr;

 private:
  void Copier();
  void DireEnvoi();
  TCourrierAssistanceVR& courrier_;
  TBoucleModale boucle_;
  bool verificationBase_ = false;
};

// Puts the form behind the services' request for the support mail.
void InstallerFicheEnvoiBaseAssistance();
