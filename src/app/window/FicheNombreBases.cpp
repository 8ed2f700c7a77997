#include "app/window/FicheNombreBases.h"

#include <QLabel>

#include "kernel/system/Registre.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/SaisiesPack.h"

TFicheNombreBases::TFicheNombreBases() {
  setObjectName("FicheNombreBases");
  setFixedSize(334, 85);
  setFont(PoliceEcran("Arial", 9));
  setWindowTitle(TexteCle(String("ReouvertureBasesParametrage")));
  auto* nombre = new QLabel(TexteCle(String("ReouvertureBasesNBPrecedentesBases")), this);
  nombre->setObjectName("LabelNombreBases");
  nombre->setGeometry(12, 14, 120, 16);
  auto* afficher = new QLabel(TexteCle(String("ReouvertureBasesAfficherMenuRouvrir")), this);
  afficher->setObjectName("LabelAfficherMenuRouvrir");
  afficher->setGeometry(190, 14, 140, 16);
  combo_ = new TSVbsSkinComboBox(this);
  combo_->setObjectName("ComboNombreBases");
  combo_->setGeometry(135, 10, 50, 21);
  for (int i = 1; i <= 20; ++i) combo_->Items.push_back(QString::number(i));
  combo_->SetItemIndex(NombreBasesMemorisees() - 1);
  combo_->OnChange = [this](TSVbsSkinComboBox&) { ProtegerQt([this] { MettreAJour(); }); };
  annuler_ = new TSVbsSkinButton(this);
  annuler_->setObjectName("BtnAnnuler");
  annuler_->SetCaption(TexteCle(String("ReouvertureBasesAnnuler")));
  annuler_->setGeometry(334 - 176, 50, 78, 24);
  annuler_->Cancel = true;
  annuler_->ModalResult = 2;
  valider_ = new TSVbsSkinButton(this);
  valider_->setObjectName("BtnValider");
  valider_->SetCaption(TexteCle(String("ReouvertureBasesValider")));
  valider_->setGeometry(334 - 90, 50, 78, 24);
  valider_->ModalResult = 1;
  valider_->OnClick = [this](TSVbsSkinButton&) {
    ProtegerQt([this] {
      DefinirNombreBasesMemorisees(combo_->ItemIndex() + 1);
      if (SurChangementNombreBases) SurChangementNombreBases();
    });
  };
  MettreAJour();
}

void TFicheNombreBases::MettreAJour() {
  const bool change = combo_->ItemIndex() + 1 != NombreBasesMemorisees();
  valider_->setEnabled(change);
  (change ? static_cast<QWidget*>(valider_) : annuler_)->setFocus();
}

bool AfficherParametrageBases(const std::function<void()>& surChangement) {
  TFicheNombreBases fiche;
  fiche.SurChangementNombreBases = surChangement;
  fiche.CentrerSurFichePrincipale();
  return fiche.ShowModal() == 1;
}
