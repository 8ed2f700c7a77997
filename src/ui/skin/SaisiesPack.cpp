/*
 * Skins input fields and a combo box built on ordinary Qt widgets. The edits share a frame that
 * paints the skin and places a QLineEdit inside it, again whenever the size or the description
 * changes; variants add a context menu or a mask translated into Qt's syntax. The combo box paints
 * itself and builds its list window anew from Items at each opening. A click in that window closes
 * it and then takes the same route as the arrow keys, where the change event is raised.
 */
#include "ui/skin/SaisiesPack.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/SkinData.h"

QString MasqueEditionQt(const QString& masque) {
  // Fields are separated by semicolons: the first is the mask, the third the blank character.
  // Example: "!99/00;1;_" becomes "00/99;_". Even an empty mask yields one field, so champs[0]
  // exists.
  const QStringList champs = masque.split(QLatin1Char(';'));
  const QString& m = champs[0];
  // The characters Qt would interpret in a mask. A literal one gets a backslash: a plain B, for
  // instance, becomes "\B", else Qt would expect a binary digit.
  static const QString speciauxQt = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
  QString qt;
  for (int i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    switch (c.unicode()) {
      case '!': break;  // blanks trimmed: Qt keeps no such mark
      // 9 and 0 trade places: Qt requires a digit for 9 and leaves it optional for 0.
      case '9': qt += QLatin1Char('0'); break;
      case '0': qt += QLatin1Char('9'); break;
      case '#': qt += QLatin1Char('#'); break;
      case 'L': qt += QLatin1Char('A'); break;
      case 'l': qt += QLatin1Char('a'); break;
      case 'A': qt += QLatin1Char('N'); break;
      case 'a': qt += QLatin1Char('n'); break;
      case 'C': qt += QLatin1Char('X'); break;
      case 'c': qt += QLatin1Char('x'); break;
      case '>': qt += QLatin1Char('>'); break;
      case '<':
        // "<>" ends the case conversion, which Qt writes "!". The ">" is skipped so that it is not
        // read again as the start of upper case.
        if (i + 1 < m.size() && m[i + 1] == QLatin1Char('>')) {
          qt += QLatin1Char('!');
          ++i;
        } else {
          qt += QLatin1Char('<');
        }
        break;
      case '_': qt += QLatin1Char(' '); break;
      case '\\':
        // The next character is taken literally, whatever its meaning as a mask; a backslash at
        // the very end is dropped.
        if (i + 1 < m.size()) {
          ++i;
          if (speciauxQt.contains(m[i])) qt += QLatin1Char('\\');
          qt += m[i];
        }
        break;
      default:
        if (speciauxQt.contains(c)) qt += QLatin1Char('\\');
        qt += c;
        break;
    }
  }
  if (champs.size() >= 3 && !champs[2].isEmpty()) qt += QLatin1Char(';') + champs[2].left(1);
  return qt;
}

// --- the frame

TCadreSaisie::TCadreSaisie(QWidget* parent, QLineEdit* edition) : TControleSkinPack(parent, "edit"), edition_(edition) {
  GenreRegion = 0;
  edition_->setParent(this);
  edition_->setFrame(false);
  // Focus given to the frame goes to the edit, which does the typing.
  setFocusProxy(edition_);
  resize(121, 17);
  // Needed besides resizeEvent, because Qt holds back the resize event of a widget that is not yet
  // shown.
  Placer();
}

void TCadreSaisie::Placer() {
  const TDescriptionSkin* d = Description();
  // A margin of 2 pixels serves until a description with a client zone is read.
  QRect zone = rect().adjusted(2, 2, -2, -2);
  if (d && !d->Client.EstVide()) zone = ClientPourTaille(*d, size());
  edition_->setGeometry(zone);
}

void TCadreSaisie::DescriptionLue(const TDescriptionSkin&) { Placer(); }

void TCadreSaisie::resizeEvent(QResizeEvent* e) {
  TControleSkinPack::resizeEvent(e);
  ProtegerQt([&] { Placer(); });
}

void TCadreSaisie::Peindre(QPainter& p) {
  const TDescriptionSkin* d = Description();
  const QImage image = ImageSkin();
  if (d && !image.isNull()) {
    DessinerRetaille(p, image, d->Normal.VersQRect(), rect(), *d);
    return;
  }
  p.fillRect(rect(), Qt::white);
  p.setPen(CouleurQt(0x7F9DB9));
  // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
  // reduction.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- edits

TSVbsSkinEdit::TSVbsSkinEdit(QWidget* parent) : TSVbsSkinEdit(parent, new QLineEdit) {}

TSVbsSkinEdit::TSVbsSkinEdit(QWidget* parent, QLineEdit* edition) : TCadreSaisie(parent, edition) {
  Edition().setContextMenuPolicy(Qt::DefaultContextMenu);
  Edition().installEventFilter(this);
}

void TSVbsSkinEdit::OuvrirMenu(const QPoint& point) {
  QLineEdit& e = Edition();
  // The menu is rebuilt at each opening, so its entries match the edit's current state; the member
  // keeps it alive after this call.
  menu_ = std::make_unique<TSVSkinPopupMenu>(this);
  menu_->PopupComponent = this;
  TEtatEdition etat;
  etat.PeutAnnuler = e.isUndoAvailable() && !e.isReadOnly();
  etat.Selection = e.hasSelectedText();
  etat.LectureSeule = e.isReadOnly();
  etat.PressePapiersTexte = PressePapiersATexte();
  // Without a selection selectionStart is -1, so the lengths decide: "abc" with nothing selected
  // compares 0 with 3 and gives false, while an empty text counts as wholly selected.
  etat.ToutSelectionne = e.selectionStart() <= 0 && e.selectedText().size() == e.text().size();
  // The actions hold a guarded pointer, so one run after the edit has gone does nothing.
  QPointer<QLineEdit> garde(&e);
  TActionsEdition actions;
  actions.Annuler = [garde] { if (garde) garde->undo(); };
  actions.Couper = [garde] { if (garde) garde->cut(); };
  actions.Copier = [garde] { if (garde) garde->copy(); };
  actions.Coller = [garde] { if (garde) garde->paste(); };
  actions.Supprimer = [garde] { if (garde) garde->del(); };
  actions.ToutSelectionner = [garde] { if (garde) garde->selectAll(); };
  RemplirMenuEdition(*menu_, etat, actions);
  // Called once the menu is filled and before it shows, so the handler can still change the
  // entries.
  if (OnPopup) OnPopup(*menu_);
  menu_->Popup(point);
}

bool TSVbsSkinEdit::eventFilter(QObject* objet, QEvent* e) {
  if (objet != &Edition()) return false;
  if (e->type() == QEvent::ContextMenu) {
    auto* demande = static_cast<QContextMenuEvent*>(e);
    // A request from the keyboard has no useful mouse position, so the menu opens at the centre of
    // the frame.
    const QPoint point = demande->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center())
                                                                          : demande->globalPos();
    ProtegerQt([&] { OuvrirMenu(point); });
    // Consumed, otherwise the QLineEdit would open its own menu as well.
    return true;
  }
  if (e->type() == QEvent::FocusOut) {
    // Leaving: the caret back to the start of the text, the selection dropped.
    Edition().deselect();
    Edition().setCursorPosition(0);
  }
  return false;
}

TSVbsSkinMaskEdit::TSVbsSkinMaskEdit(QWidget* parent) : TSVbsSkinEdit(parent) {}

void TSVbsSkinMaskEdit::SetEditMask(const QString& v) {
  masque_ = v;
  Edition().setInputMask(MasqueEditionQt(v));
}

TSVbsSkinPasswordEdit::TSVbsSkinPasswordEdit(QWidget* parent) : TCadreSaisie(parent, new TChampMotDePasse) {}

// --- combo box

TSVbsPopupListBox::TSVbsPopupListBox(TSVbsSkinComboBox& combo)
    : QWidget(&combo, Qt::Popup | Qt::FramelessWindowHint) {
  liste_ = new QListWidget(this);
  liste_->setFrameShape(QFrame::NoFrame);
  // The list's own bars are hidden but still do the scrolling: the vertical one is tied both ways
  // to the skinned bar. The exchange ends by itself, since Qt emits valueChanged only when the
  // value differs.
  liste_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  liste_->setFont(combo.PoliceListe());
  barre_ = new TSVbsSkinScrollBar(this, TScrollBarKind::sbVertical);
  barre_->SVSkinInformations().SetSVSkinData(combo.SkinPack());
  QPointer<TSVbsSkinComboBox> garde(&combo);
  barre_->OnChange = [this](TSVbsSkinScrollBar& b) { liste_->verticalScrollBar()->setValue(b.Position()); };
  connect(liste_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { barre_->SetPosition(v); });
  connect(liste_, &QListWidget::itemClicked, this, [this, garde](QListWidgetItem* item) {
    if (!garde) return;
    // The row is read while the list is still there; closing before choosing lets OnChange run
    // with the list already gone.
    const int index = liste_->row(item);
    garde->FermerListe();  // frees this list
    garde->Choisir(index);
  });
}

void TSVbsPopupListBox::hideEvent(QHideEvent* e) { QWidget::hideEvent(e); }

TSVbsSkinComboBox::TSVbsSkinComboBox(QWidget* parent) : TControleSkinPack(parent, "combobox") {
  GenreRegion = 1;
  setFocusPolicy(Qt::StrongFocus);
  resize(145, 17);
}

TSVbsSkinComboBox::~TSVbsSkinComboBox() = default;

void TSVbsSkinComboBox::SetItemIndex(int v) {
  // An index out of range means no choice. No event is raised here; that is left to Choisir.
  if (v < -1 || v >= int(Items.size())) v = -1;
  index_ = v;
  update();
}

QString TSVbsSkinComboBox::Text() const { return index_ >= 0 ? Items[std::size_t(index_)] : QString(); }

void TSVbsSkinComboBox::Vider() {
  // The index goes first, so that it never points into an emptied Items.
  SetItemIndex(-1);
  Items.clear();
}

void TSVbsSkinComboBox::Choisir(int index) {
  if (index == index_) return;
  SetItemIndex(index);
  if (OnChange) {
    // Run from a copy, so that a handler which reassigns OnChange does not destroy the function
    // being executed.
    const auto routine = OnChange;
    routine(*this);
  }
}

QFont TSVbsSkinComboBox::PoliceListe() {
  QFont police = font();
  if (const TDescriptionSkin* d = Description()) {
    if (!d->Police.empty()) police.setFamily(VersQString(d->Police));
    // Qt accepts positive pixel sizes only; with 0 or less the widget's own size stays.
    if (d->HauteurPolice > 0) police.setPixelSize(d->HauteurPolice);
    police.setBold(d->StylePolice & fsGras);
    police.setItalic(d->StylePolice & fsItalique);
  }
  return police;
}

void TSVbsSkinComboBox::DeroulerListe() {
  const bool avecBarre = int(Items.size()) > DropDownCount;
  // Example: a longest item of 180 pixels asks for 200. A control 145 wide gets a list of 200,
  // plus the bar if there is one; a control 250 wide gives 0, which below means the control's own
  // width.
  if (AutoListSize) {
    const QFontMetrics mesure(PoliceListe());
    int w = 0;
    for (const QString& item : Items) w = std::max(w, mesure.horizontalAdvance(item));
    ListBoxWidth = w + 20;
    if (width() >= w + 20) ListBoxWidth = 0;
    else if (avecBarre) ListBoxWidth += kLargeurBarreListe;
  }
  liste_ = std::make_unique<TSVbsPopupListBox>(*this);
  QListWidget& liste = liste_->Liste();
  for (const QString& item : Items) liste.addItem(item);
  if (index_ >= 0) liste.setCurrentRow(index_);
  // sizeHintForRow answers -1 for an empty list, hence the minimum.
  const int hauteurItem = std::max(1, liste.sizeHintForRow(0));
  // 30 items with a DropDownCount of 8 give 8 lines, no items give 1. The inner max keeps the
  // upper bound from falling below the lower, which std::clamp does not allow.
  const int lignes = std::clamp(int(Items.size()), 1, std::max(1, DropDownCount));
  const int largeur = ListBoxWidth > 0 ? ListBoxWidth : width();
  const int hauteur = lignes * hauteurItem + 2;
  liste_->resize(largeur, hauteur);
  const int largeurListe = avecBarre ? largeur - kLargeurBarreListe - 1 : largeur - 2;
  liste.setGeometry(1, 1, std::max(0, largeurListe), hauteur - 2);
  liste_->Barre().setGeometry(largeur - kLargeurBarreListe - 1, 1, kLargeurBarreListe, hauteur - 2);
  liste_->Barre().setVisible(avecBarre);
  liste_->Barre().SetRange(0, int(Items.size()) - 1, lignes, liste.verticalScrollBar()->value());
  // The list is a window of its own despite its parent, so it is placed in screen coordinates.
  liste_->move(mapToGlobal(QPoint(0, height())));
  liste_->show();
}

void TSVbsSkinComboBox::FermerListe() {
  if (!liste_) return;
  liste_->hide();
  // Deletion waits for the event loop, because this can be called from a signal of the list
  // itself.
  liste_.release()->deleteLater();
}

void TSVbsSkinComboBox::Peindre(QPainter& p) {
  const TDescriptionSkin* d = Description();
  const QImage image = ImageSkin();
  // Leaves a square on the right, as wide as the control is high, for the button; a skin with its
  // own button image corrects this below.
  QRect texte = rect().adjusted(3, 1, -height(), -1);
  if (d && !image.isNull()) {
    DessinerRetaille(p, image, d->Normal.VersQRect(), rect(), *d);
    if (!d->Enfonce.EstVide()) {
      const QRect bouton(width() - d->Enfonce.Largeur(), 0, d->Enfonce.Largeur(), height());
      p.drawImage(bouton, image, d->Enfonce.VersQRect());
      texte.setRight(bouton.left() - 2);
    }
  } else {
    p.fillRect(rect(), Qt::white);
    p.setPen(CouleurQt(0x7F9DB9));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect bouton(width() - height(), 1, height() - 1, height() - 2);
    p.fillRect(bouton, CouleurQt(0xE0E0E0));
    p.setBrush(CouleurQt(0x404040));
    p.setPen(Qt::NoPen);
    const QPoint c = bouton.center();
    p.drawPolygon(QPolygon({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 3, c.y() - 1), QPoint(c.x(), c.y() + 2)}));
  }
  p.setPen(palette().color(QPalette::Text));
  p.setFont(font());
  p.drawText(texte, Qt::AlignVCenter | Qt::AlignLeft, Text());
}

void TSVbsSkinComboBox::mousePressEvent(QMouseEvent* e) {
  ProtegerQt([&] {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    if (liste_) FermerListe();
    else DeroulerListe();
  });
}

void TSVbsSkinComboBox::keyPressEvent(QKeyEvent* e) {
  ProtegerQt([&] {
    // Alt+Down must be tested before plain Down. The arrows stop at the ends: on the last item
    // Down gives the same index, so Choisir raises nothing. With no choice yet, Up picks item 0,
    // and with no items both stay at -1.
    if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) DeroulerListe();
    else if (e->key() == Qt::Key_Down) Choisir(std::min(index_ + 1, int(Items.size()) - 1));
    else if (e->key() == Qt::Key_Up) Choisir(std::max(index_ - 1, Items.empty() ? -1 : 0));
    else e->ignore();
  });
}
