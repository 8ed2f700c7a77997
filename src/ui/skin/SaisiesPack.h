#pragma once
// The pack's stand-ins that take text: the edit (a line edit in a skinned
// frame, with the skinned edit menu, its caret back to the start when it
// loses the focus), the mask edit (the screens' masks translated into
// Qt's), the password edit (the one password field of the program: no
// menu, copy, cut, drag or trace), and the combo box with its popup list,
// whose width can follow its items.
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ChampMotDePasse.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/Menus.h"

// The screens' edit mask ("mask;keep literals;blank") as Qt's input mask:
// 0 required digit, 9 optional digit, L/l letter, A/a letter or digit,
// C/c any character, > upper and < lower case, <> no change, \ the next
// character as it stands, ! (blanks trimmed) dropped; others are literals.
QString MasqueEditionQt(const QString& masque);

// A skinned frame around a line edit of type E, which fills its client
// rectangle.
class TCadreSaisie : public TControleSkinPack {
 public:
  TCadreSaisie(QWidget* parent, QLineEdit* edition);
  QLineEdit& Edition() { return *edition_; }
  QString Text() const { return edition_->text(); }
  void SetText(const QString& v) { edition_->setText(v); }
  bool ReadOnly() const { return edition_->isReadOnly(); }
  void SetReadOnly(bool v) { edition_->setReadOnly(v); }

 protected:
  void Peindre(QPainter& peintre) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void DescriptionLue(const TDescriptionSkin& description) override;
  void Placer();

 private:
  QLineEdit* edition_;
};

class TSVbsSkinEdit : public TCadreSaisie {
 public:
  explicit TSVbsSkinEdit(QWidget* parent = nullptr);
  std::function<void(TSVPopupMenu& menu)> OnPopup;
  TSVSkinPopupMenu* MenuContextuel() const { return menu_.get(); }
  // Builds the edit menu and opens it at the point (screen coordinates).
  void OuvrirMenu(const QPoint& point);

 protected:
  TSVbsSkinEdit(QWidget* parent, QLineEdit* edition);
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  std::unique_ptr<TSVSkinPopupMenu> menu_;
};

class TSVbsSkinMaskEdit : public TSVbsSkinEdit {
 public:
  explicit TSVbsSkinMaskEdit(QWidget* parent = nullptr);
  const QString& EditMask() const { return masque_; }
  void SetEditMask(const QString& v);

 private:
  QString masque_;
};

class TSVbsSkinPasswordEdit : public TCadreSaisie {
 public:
  explicit TSVbsSkinPasswordEdit(QWidget* parent = nullptr);
  TChampMotDePasse& Champ() { return static_cast<TChampMotDePasse&>(Edition()); }
};

class TSVbsSkinComboBox;

// The dropped list of a combo box: its own scroll bar is a skinned one.
class TSVbsPopupListBox : public QWidget {
 public:
  explicit TSVbsPopupListBox(TSVbsSkinComboBox& combo);
  QListWidget& Liste() { return *liste_; }
  TSVbsSkinScrollBar& Barre() { return *barre_; }

 protected:
  void hideEvent(QHideEvent* evenement) override;

 private:
  QListWidget* liste_;
  TSVbsSkinScrollBar* barre_;
};

class TSVbsSkinComboBox : public TControleSkinPack {
 public:
  explicit TSVbsSkinComboBox(QWidget* parent = nullptr);
  ~TSVbsSkinComboBox() override;

  std::vector<QString> Items;
  int ItemIndex() const { return index_; }
  void SetItemIndex(int v);
  QString Text() const;
  int DropDownCount = 8;
  // 0: the list takes the combo box's width.
  int ListBoxWidth = 0;
  bool AutoListSize = false;
  std::function<void(TSVbsSkinComboBox&)> OnChange;

  // No item selected, then all items removed.
  void Vider();
  void DeroulerListe();
  void FermerListe();
  TSVbsPopupListBox* ListeDeroulee() const { return liste_.get(); }
  // The font the list draws its items with.
  QFont PoliceListe();
  // The width of the scroll bar of the list.
  static constexpr int kLargeurBarreListe = 17;

 protected:
  void Peindre(QPainter& peintre) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;

 private:
  friend class TSVbsPopupListBox;
  void Choisir(int index);
  int index_ = -1;
  std::unique_ptr<TSVbsPopupListBox> liste_;
};
