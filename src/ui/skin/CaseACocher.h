#pragma once
// Our own check boxes and radio buttons: a flat square or circle with a
// one-pixel border, a filled square or dot as the mark, colours from the
// colour sets, sizing to the caption, word wrap and a transparent mode. Both
// draw the whole control off screen and copy it in one operation.
//
// Writing Checked with its value fires nothing; State always fires;
// CocherSansEvenement never. A click (mouse, Space or Enter) toggles: a
// check box advances its state, a radio button checks itself and unchecks
// the others of its group (same parent, same GroupeIndex, 0 included),
// which also leave the Tab order. Space and Enter do not toggle a radio
// button.
#include <QImage>
#include <QWidget>

#include <functional>

#include "platform/ui/ClavierForme.h"
#include "platform/ui/Couleurs.h"
#include "ui/skin/Skinnable.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TSVCustomCBRB : public QWidget, public IControleClavier {
 public:
  explicit TSVCustomCBRB(QWidget* parent = nullptr);

  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  void CocherSansEvenement(bool v);
  TCheckBoxState EtatCoche() const { return etat_; }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TColor CouleurCoche() const { return couleurCoche_; }
  void SetCouleurCoche(TColor v);
  TColor CouleurEnfonce() const { return couleurEnfonce_; }
  void SetCouleurEnfonce(TColor v);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  // The background: the parent's colour while ParentColor.
  TColor Color() const;
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
  void SetTabStop(bool v) { setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus); }
  bool SourisTenue() const { return tenue_; }

  std::function<void(TSVCustomCBRB& controle)> OnClick, OnDblClick;

  // The control as it paints itself, at its size.
  QImage Rendre();
  // Sizes the control to its caption (when AutoSize).
  void Dimensionner();
  // The width its box and caption take on one line.
  int LargeurSurUneLigne() const;
  // The height it takes at that width, its caption wrapped to the width.
  int HauteurEnveloppee(int largeur) const;
  // A click of the control: what a mouse click, Space or Enter do.
  void Cliquer0();
  // The caption's accelerator: the focus, then the click.
  QString TexteAccelerateur() const override { return caption_; }
  void ActiverAccelerateur() override;

 protected:
  virtual bool DessinerFocus() const { return TabStop() && hasFocus(); }
  virtual void Cliquer() = 0;
  virtual void Basculer() = 0;
  virtual bool PeutBasculer() const = 0;
  virtual bool EstCaseACocher() const = 0;

  void paintEvent(QPaintEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void keyReleaseEvent(QKeyEvent* evenement) override;
  void focusInEvent(QFocusEvent* evenement) override;
  void focusOutEvent(QFocusEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;

  bool checked_ = false;
  TCheckBoxState etat_ = cbUnchecked;

 private:
  int LargeurBoite() const { return 11; }
  bool allowGrayed_ = false, autoSize_ = true, wordWrap_ = false, transparent_ = false;
  TColor couleurCoche_, couleurEnfonce_;
  TColor color_ = 0xFFFFFF;
  bool parentColor_ = true;
  bool tenue_ = false;
  bool creation_ = true;
  QString caption_;
};

class TSVCustomCheckBox : public TSVCustomCBRB {
 public:
  explicit TSVCustomCheckBox(QWidget* parent = nullptr);
  TCheckBoxState State() const { return etat_; }
  // Always fires OnClick, also with the current state.
  void SetState(TCheckBoxState v);
  void AvancerEtat();

 protected:
  void Cliquer() override;
  void Basculer() override;
  bool PeutBasculer() const override { return true; }
  bool EstCaseACocher() const override { return true; }
  void paintEvent(QPaintEvent* evenement) override;

 private:
  bool enPeinture_ = false;
};

class TSVCustomRadioButton : public TSVCustomCBRB {
 public:
  explicit TSVCustomRadioButton(QWidget* parent = nullptr);
  int GroupeIndex() const { return groupeIndex_; }
  void SetGroupeIndex(int v) { groupeIndex_ = v; }

 protected:
  void Cliquer() override;
  void Basculer() override;
  bool PeutBasculer() const override { return false; }
  bool EstCaseACocher() const override { return false; }
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void focusInEvent(QFocusEvent* evenement) override;
  void focusOutEvent(QFocusEvent* evenement) override;

 private:
  void LibererGroupe();
  int groupeIndex_ = 0;
};

// The skinned forms: the mark in colour 5 of the skin's set, the held
// interior in colour 3 (check box), the background in colour 0 unless the
// parent's colour is taken, the skin's fonts 1 (check box) and 0 (radio).
class TSVSkinCheckBox : public TSVCustomCheckBox, public TAvecSkin {
 public:
  explicit TSVSkinCheckBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};

class TSVSkinRadioButton : public TSVCustomRadioButton, public TAvecSkin {
 public:
  explicit TSVSkinRadioButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};
