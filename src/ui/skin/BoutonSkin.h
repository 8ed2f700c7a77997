#pragma once
// The skinned button of every dialog, message box and screen: drawn from
// the skin's "button" description (its plain look without one), with its
// own mouse, keyboard and focus handling, radio-like groups, the graphic
// chart (the width follows the caption) and alignment groups (buttons of a
// group stay side by side when one of them changes width).
#include <QAction>
#include <QImage>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/ClavierForme.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/Dessin.h"

enum TLeftRight : std::uint8_t { taLeftJustify = 0, taRightJustify = 1 };

class TSVbsSkinButton : public TControleSkinPack, public IControleClavier {
 public:
  explicit TSVbsSkinButton(QWidget* parent = nullptr);
  ~TSVbsSkinButton() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v);
  bool UseSkinSize() const { return useSkinSize_; }
  void SetUseSkinSize(bool v);
  bool AllowAllUp = false;
  bool CanFocused() const { return canFocused_; }
  void SetCanFocused(bool v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& v);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  TDispositionGlyphe Layout() const { return layout_; }
  void SetLayout(TDispositionGlyphe v);
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  bool Cancel = false;
  std::int32_t ModalResult = 0;
  bool CharteGraphique() const { return charte_; }
  void SetCharteGraphique(bool v);
  TLeftRight GroupeAlignement() const { return groupeAlignement_; }
  void SetGroupeAlignement(TLeftRight v);
  int GroupeAlignementIndex() const { return groupeAlignementIndex_; }
  void SetGroupeAlignementIndex(int v);
  std::function<void(TSVbsSkinButton&)> OnClick;
  // A linked action runs on the click unless OnClick was set for the
  // button itself; its picture fills an empty glyph whenever the action
  // changes. Not owned.
  QAction* Action() const { return action_; }
  void SetAction(QAction* action);
  bool UseSkinFont = true;
  QFont DefaultFont;

  // The width the graphic chart gives the caption.
  int LargeurCharteGraphique() const;
  void AppliquerCharteGraphique();
  void AlignerGroupe();
  // The buttons of the alignment group, sorted by left edge.
  std::vector<TSVbsSkinButton*> ListerGroupeAlignement(bool trier) const;
  void RelacherGroupe();
  // The click: the form's modal result, then OnClick, else the linked
  // action.
  virtual void ExecuterClic();
  // The glyph image drawn for a face pressed or not, active (hot) or not,
  // counted from 1; and the one the button shows now.
  int NumeroGlyphe(bool enfonce, bool actif) const;
  int NumeroGlyphe() const;
  bool Chaud() const { return chaud_; }
  // Whether Enter clicks it now.
  bool DefautActif() const;

  // The form-level key routine's accelerator.
  QString TexteAccelerateur() const override { return caption_; }
  void ActiverAccelerateur() override;

 protected:
  virtual void DessinerFace(QPainter& peintre, QSize taille, const QRect& source, bool enfonce, bool actif,
                            QRect& zoneTexte);
  void DescriptionLue(const TDescriptionSkin& description) override;
  void Oublier() override;
  void Peindre(QPainter& peintre) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;
  void keyReleaseEvent(QKeyEvent* evenement) override;
  void focusInEvent(QFocusEvent* evenement) override;
  void focusOutEvent(QFocusEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;

 private:
  bool AspectEnfonce() const;
  void PeindreSansSkin(QPainter& peintre);
  bool PeutPrendreFocus() const;
  void Appuyer();
  QFont PoliceLegende(bool gras) const;
  void SuivreFenetre();

  QString caption_;
  bool useSkinSize_ = true, canFocused_ = true, down_ = false, default_ = false, charte_ = true;
  QPointer<QAction> action_;
  QMetaObject::Connection lienAction_;
  void ActionChangee();
  int groupIndex_ = 0, numGlyphs_ = 1, margin_ = -1, spacing_ = 0, groupeAlignementIndex_ = -1;
  TDispositionGlyphe layout_ = TDispositionGlyphe::blGlyphLeft;
  TLeftRight groupeAlignement_ = taRightJustify;
  QImage glyph_;
  bool chaud_ = false, tenu_ = false, basAuClic_ = false;
  // Kept from the description.
  QRect rectNormal_, rectChaud_, rectEnfonce_, rectInactif_;
  TColor couleurNormale_ = 0, couleurChaude_ = 0, couleurEnfoncee_ = 0, couleurInactive_ = 0x808080;
  QWidget* fenetreSuivie_ = nullptr;
};
