#pragma once
// The settings of the remembered bases: how many (1 to 20) the reopen menu
// keeps. "Valider" stays disabled while the chosen number is the current one.
#include <functional>

#include "ui/skin/FicheModaleArrondie.h"

class TSVbsSkinButton;
class TSVbsSkinComboBox;

class TFicheNombreBases : public TFicheModaleArrondie {
 public:
  TFicheNombreBases();
  TSVbsSkinComboBox& ComboNombreBases() { return *combo_; }
  TSVbsSkinButton& BoutonValider() { return *valider_; }
  TSVbsSkinButton& BoutonAnnuler() { return *annuler_; }
  // The buttons follow the chosen number.
  void MettreAJour();
  // The number stored, then the owner told (its menu rebuilt).
  std::function<void()> SurChangementNombreBases;

 private:
  TSVbsSkinComboBox* combo_ = nullptr;
  TSVbsSkinButton* valider_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
};

// Shows the settings modally; true when a new number was stored.
bool AfficherParametrageBases(const std::function<void()>& surChangement);
