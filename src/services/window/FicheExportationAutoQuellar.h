#pragma once
// The automatic export's settings dialog: export on or off, at a fixed hour
// or every n hours, the target folder under the folders' root, and whether
// the groups the export makes are kept. Every rule is the settings editing
// object's (services/ExportationAuto.h); the dialog shows its state after
// each click and hands back its record, unchanged unless validated.
#include <QLabel>

#include "platform/ui/BoucleModale.h"
#include "services/ExportationAuto.h"
#include "ui/skin/FormeArrondie.h"

class TSVFlatBoutonImage;
class TSVSkinCheckBox;
class TSVSkinPuceTitre;
class TSVSkinRadioButton;
class TSVbsSkinButton;
class TSVbsSkinComboBox;
class TSVbsSkinEdit;

class TFicheExportationAutoQuellar : public TSVSkinFormArrondie {
 public:
  // Made through TSVCustomFormArrondie::Creer: the controls are built by
  // InitialiserFiche, once the form's band exists.
  explicit TFicheExportationAutoQuellar(QWidget* parent = nullptr);
  void InitialiserFiche() override;

  void ChargerParametres(const TypeParametresExportAutoQuellar& parametres);
  const TypeParametresExportAutoQuellar& Parametres() const { return saisie_.Parametres; }
  const TSaisieExportationAuto& Saisie() const { return saisie_; }
  // Modal: 1 when validated, 2 on "Annuler", the band's close, or a
  // validation that closes without changing the record.
  std::int32_t Executer();
  // The clicks on the hour panel and on the folder button.
  void SaisirHeure();
  void ChoisirDossier();
  // "Valider": the record taken from the controls when its folder exists;
  // False, with a box, when the dialog stays open.
  bool Valider();

  TSVSkinCheckBox* CheckBoxActiver = nullptr;
  TSVSkinRadioButton *RadioHeureFixe = nullptr, *RadioIntervalleHeures = nullptr;
  TSVSkinRadioButton *RadioFermeture = nullptr, *RadioSave = nullptr;
  TSVbsSkinEdit* PanelHeureExport = nullptr;
  TSVbsSkinComboBox* CBFrequence = nullptr;
  QLabel* LabelCheminPrincipal = nullptr;
  TSVbsSkinEdit* EditChemin1Etab = nullptr;
  TSVFlatBoutonImage* ParcourirOne = nullptr;
  TSVSkinPuceTitre *PuceTitreGroupe = nullptr, *PuceTitreCours = nullptr;
  QLabel *LabelModification = nullptr, *LabelCommentaire = nullptr;
  TSVSkinRadioButton *RadioConserver = nullptr, *RadioSupprimer = nullptr;
  TSVbsSkinButton *BtnFermer = nullptr, *BtnValider = nullptr;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  // The controls from the editing object, firing nothing.
  void Montrer();
  // The moment radios' and the check box's state into the editing object.
  void LireControles();
  TSaisieExportationAuto saisie_;
  TBoucleModale boucle_;
  bool affichage_ = false;
};
