#pragma once
// The backup and archive settings form: backups on or off with their period
// and folder, archives on or off with their time, count and folder, and the
// reset to defaults. Each setting is a rule of the editing object, which
// re-plans backups and archives after each change; the records reach the
// base parameters when the form goes. In exclusive use every setting is
// disabled and a label says why.
#include <QLabel>

#include <memory>

#include "app/window/ecrans/Actualisable.h"
#include "platform/ui/BoucleModale.h"
#include "services/ArchivageEtSauvegarde.h"
#include "ui/skin/FormeArrondie.h"

class TSVSkinCheckBoxGroupBox;
class TSVbsSkinButton;
class TSVbsSkinComboBox;
class TSVbsSkinEdit;

class TFicheArchivageEtSauvegarde : public TSVSkinFormArrondie, public IActualisable {
 public:
  // Made through TSVCustomFormArrondie::Creer: the controls are built by
  // InitialiserFiche, once the form's band exists.
  explicit TFicheArchivageEtSauvegarde(QWidget* parent = nullptr);
  // Hands the records back (the editing's end).
  ~TFicheArchivageEtSauvegarde() override;
  void InitialiserFiche() override;

  TEditionArchivageEtSauvegarde& Edition() { return *edition_; }
  void Actualiser() override;
  // Modal until "Fermer" or the band's close.
  std::int32_t Executer();
  // The clicks on the two value panels: an entry over each.
  void SaisirHeure();
  void SaisirNombre();

  QLabel* LabelModificationImpossible = nullptr;
  TSVSkinCheckBoxGroupBox* CheckBoxActiverSauvegarde = nullptr;
  TSVbsSkinComboBox* ComboBoxFrequenceSauvegardes = nullptr;
  TSVbsSkinEdit* LabelCheminRepertoireSauv = nullptr;
  TSVbsSkinButton* BtnParcourir = nullptr;
  TSVSkinCheckBoxGroupBox* CheckBoxActiverArchivage = nullptr;
  TSVbsSkinEdit* PanelHoraireArchivage = nullptr;
  TSVbsSkinEdit* PanelNbArchivesConservees = nullptr;
  TSVbsSkinEdit* LabelCheminRepertoireArch = nullptr;
  TSVbsSkinButton* BtnParcourirBis = nullptr;
  TSVbsSkinButton* BtnDefaut = nullptr;
  TSVbsSkinButton* OkButton = nullptr;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Remplir();
  std::unique_ptr<TEditionArchivageEtSauvegarde> edition_;
  TBoucleModale boucle_;
  bool actualisation_ = false;
};
