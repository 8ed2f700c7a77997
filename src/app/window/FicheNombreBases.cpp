/*
 * Runs a small modal dialog that picks how many bases are remembered. The combo opens on the
 * stored number, and each change of it goes to MettreAJour, which compares the choice with the
 * stored number and sets the buttons. Validating stores the choice, calls the owner's callback and
 * closes with result 1; cancelling closes with 2 and stores nothing.
 */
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
  DefinirTailleClient(QSize(334, 85));
  setFixedSize(size());
  // The content lies on the client area, inside the frame and the band.
  auto* client = new QWidget(this);
  client->setObjectName("Client");
  client->setGeometry(contentsRect());
  setFont(PoliceEcran("Arial", 9));
  SetCaption(TexteCle(String("ReouvertureBasesParametrage")));
  auto* nombre = new QLabel(TexteCle(String("ReouvertureBasesNBPrecedentesBases")), client);
  nombre->setObjectName("LabelNombreBases");
  nombre->setGeometry(12, 14, 120, 16);
  auto* afficher = new QLabel(TexteCle(String("ReouvertureBasesAfficherMenuRouvrir")), client);
  afficher->setObjectName("LabelAfficherMenuRouvrir");
  afficher->setGeometry(190, 14, 140, 16);
  combo_ = new TSVbsSkinComboBox(client);
  combo_->setObjectName("ComboNombreBases");
  combo_->setGeometry(135, 10, 50, 21);
  for (int i = 1; i <= 20; ++i) combo_->Items.push_back(QString::number(i));
  // Item 0 reads "1", so index and number differ by one: a stored 5 selects index 4.
  combo_->SetItemIndex(NombreBasesMemorisees() - 1);
  // Set after the first selection, so that selection can't reach MettreAJour while the button
  // pointers are still null.
  combo_->OnChange = [this](TSVbsSkinComboBox&) { ProtegerQt([this] { MettreAJour(); }); };
  annuler_ = new TSVbsSkinButton(client);
  annuler_->setObjectName("BtnAnnuler");
  annuler_->SetCaption(TexteCle(String("ReouvertureBasesAnnuler")));
  annuler_->setGeometry(334 - 176, 50, 78, 24);
  annuler_->Cancel = true;
  annuler_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(2); };
  valider_ = new TSVbsSkinButton(client);
  valider_->setObjectName("BtnValider");
  valider_->SetCaption(TexteCle(String("ReouvertureBasesValider")));
  valider_->setGeometry(334 - 90, 50, 78, 24);
  valider_->OnClick = [this](TSVbsSkinButton&) {
    ProtegerQt([this] {
      // Stored before the callback runs, so an owner that reads the number there gets the new one.
      DefinirNombreBasesMemorisees(combo_->ItemIndex() + 1);
      if (SurChangementNombreBases) SurChangementNombreBases();
      SetModalResult(1);
    });
  };
  MettreAJour();
}

void TFicheNombreBases::MettreAJour() {
  const bool change = combo_->ItemIndex() + 1 != NombreBasesMemorisees();
  // Enabled before the focus moves, since a disabled widget can't take it.
  valider_->setEnabled(change);
  (change ? static_cast<QWidget*>(valider_) : annuler_)->setFocus();
}

bool AfficherParametrageBases(const std::function<void()>& surChangement) {
  TFicheNombreBases fiche;
  fiche.SurChangementNombreBases = surChangement;
  fiche.CentrerSurFichePrincipale();
  return fiche.ShowModal() == 1;
}
