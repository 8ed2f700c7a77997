#pragma once
// The dialog of the weekly grid's shape, before a base is created or
// converted: the working days (a click on a day's cell turns it on or off),
// the hours of a day, the time step and, for a new base, the CFA option. It
// edits a copy of the values (TSaisieGrille); the caller applies them only
// when the dialog is validated. A grid without any working day is refused
// with a message and the dialog stays open.
#include <QWidget>

#include <array>

#include "app/ParametresGrille.h"
#include "ui/skin/FicheModaleArrondie.h"

class TSVbsSkinButton;
class TSVbsSkinComboBox;
class TSVSkinCheckBox;
class TSVSkinGroupBox;
class TSVSkinRadioButton;

// The seven day cells, Monday to Sunday, 47 pixels each: white for a
// working day, grey for another.
class TListeJoursOuvres : public QWidget {
 public:
  TListeJoursOuvres(QWidget* parent, TSaisieGrille& saisie);
  // The day (1 to 7) of the cell at a point, 0 outside the cells.
  std::int32_t JourDuPoint(QPoint point) const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;

 private:
  TSaisieGrille& saisie_;
};

class TFicheParametresAutorisations : public TFicheModaleArrondie {
 public:
  explicit TFicheParametresAutorisations(TSaisieGrille& saisie);

  TListeJoursOuvres& ListeJoursOuvres() { return *jours_; }
  TSVbsSkinComboBox& ComboBox1() { return *heures_; }
  TSVSkinRadioButton& RadioPas(int i) { return *pas_[std::size_t(i)]; }
  TSVSkinGroupBox& GroupBoxCFA() { return *groupeCfa_; }
  TSVSkinCheckBox& CheckBoxActiverCFA() { return *cfa_; }
  TSVbsSkinButton& OKBtn() { return *ok_; }
  TSVbsSkinButton& CancelBtn() { return *annuler_; }
  // The OK button's work: the values into the copy, refused without a
  // working day (message, the dialog stays).
  void Valider();

 private:
  TSaisieGrille& saisie_;
  TListeJoursOuvres* jours_ = nullptr;
  TSVbsSkinComboBox* heures_ = nullptr;
  std::array<TSVSkinRadioButton*, 4> pas_{};
  TSVSkinGroupBox* groupeCfa_ = nullptr;
  TSVSkinCheckBox* cfa_ = nullptr;
  TSVbsSkinButton* ok_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
};

// Shows the dialog modally over `saisie`; true when validated.
bool ParametrerGrilleHoraire(TSaisieGrille& saisie);
