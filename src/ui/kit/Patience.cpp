/*
 * Builds two wait forms and runs jobs behind them. Each constructor sizes its form from the text
 * and then centres it; showing the form creates the object that disables the other windows, and
 * hiding it drops that object. Executer ties a form to one job, run in the caller's own thread,
 * whereas Patience2ParDefaut keeps its forms in a list until a later call hides them.
 */
#include "ui/kit/Patience.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QPixmap>

#include <vector>

#include "platform/ui/Images.h"
#include "ui/kit/PiecesKit.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "platform/ui/Fenetres.h"

// May stay empty: Executer tests it before the call. Forms shown by Patience2ParDefaut do not go
// through it.
std::function<void(QWidget& forme)> SurFormeAttenteMontree;

namespace {

QFont PoliceTexte() {
  QFont police(QString::fromLatin1(kFacePolice));
  police.setPixelSize(13);
  police.setBold(true);
  return police;
}

// Needs the form's final size, so the constructors call it last. A form 172 wide over a window at
// left 100 and 800 wide goes to 100 + (800 - 172) / 2 = 414. With neither an active window nor a
// screen, the form stays where it is.
void CentrerSurActive(QWidget& forme) {
  QRect zone;
  if (QWidget* active = QApplication::activeWindow(); active && active != &forme)
    zone = active->frameGeometry();
  else if (QScreen* ecran = QApplication::primaryScreen())
    zone = ecran->geometry();
  if (!zone.isEmpty()) forme.move(zone.left() + (zone.width() - forme.width()) / 2,
                                  zone.top() + (zone.height() - forme.height()) / 2);
}

// Shown and painted at once; hidden and freed in every case.
template <class Forme>
void Executer(std::unique_ptr<Forme> forme, const std::function<void()>& routine) {
  // Declared before the form is shown, so its destructor hides and frees the form on a normal
  // return and also when show, the hook or the job raises.
  struct TFin {
    std::unique_ptr<Forme>& forme;
    ~TFin() {
      forme->hide();
      forme.reset();
    }
  } fin{forme};
  forme->show();
  // Paints at once: the job holds this thread, and a queued paint would wait until events are
  // served again.
  forme->repaint();
  if (SurFormeAttenteMontree) SurFormeAttenteMontree(*forme);
  routine();
}

}  // namespace

TFormeAttente::TFormeAttente(QWidget* proprietaire)
    : QWidget(proprietaire, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {}

void TFormeAttente::showEvent(QShowEvent*) {
  // Created on show and not in the constructor, so a form that is built but never shown disables
  // nothing.
  ProtegerQt([&] { desactivees_ = std::make_unique<TFenetresDesactivees>(this); });
}

void TFormeAttente::hideEvent(QHideEvent*) {
  ProtegerQt([&] { desactivees_.reset(); });
}

TPatienter::TPatienter(QWidget* proprietaire, const String& texte) : TFormeAttente(proprietaire) {
  setObjectName(QStringLiteral("Patienter"));
  setFixedSize(172, 203);
  Panel1 = new TZytPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->SetColor(clWhite);
  Panel1->SetBevelWidth(2);
  DefinirAlign(*Panel1, alClient);
  Texte = new TGraphicPanel(Panel1);
  Texte->setObjectName(QStringLiteral("Texte"));
  Texte->resize(168, 31);
  Texte->SetBevelOuter(TBevelCut::bvNone);
  Texte->SetColor(clNavy);
  QPalette p = Texte->palette();
  // Peindre takes the caption's pen from this palette role.
  p.setColor(QPalette::WindowText, Qt::white);
  Texte->setPalette(p);
  Texte->setFont(PoliceTexte());
  DefinirAlign(*Texte, alBottom);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(QPixmap::fromImage(ImageTransparente(ChargerImage("ImagePatienter"))));
  DefinirAlign(*Image1, alClient);
  // Qt holds back the resize events of hidden widgets, so both levels are aligned by hand, the
  // form first because the panel's contents depend on its size. The width of Texte read below
  // relies on this.
  AlignerEnfants(*this, rect());
  AlignerEnfants(*Panel1, Panel1->contentsRect());
  // The text measured in the face at 10 points, bold.
  QFont mesure = PoliceEcran("Arial", 10, true);
  const int w = QFontMetrics(mesure).horizontalAdvance(VersQString(texte));
  // The band starts at 172 - 2 * 2 = 168 wide. A text of 164 still fits; one of 180 widens the
  // form to 196 and the band to 192.
  if (Texte->width() < w + 4) {
    setFixedSize(w + 16, height());
    AlignerEnfants(*this, rect());
    AlignerEnfants(*Panel1, Panel1->contentsRect());
  }
  Texte->SetCaption(VersQString(texte));
  CentrerSurActive(*this);
}

kit::TPatience2::TPatience2(QWidget* proprietaire, const String& texte) : TFormeAttente(proprietaire) {
  setObjectName(QStringLiteral("Patience2"));
  setFixedSize(218, 49);
  Panel1 = new TZytPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->SetColor(clBlue);
  Panel1->SetBevelInner(TBevelCut::bvLowered);
  DefinirAlign(*Panel1, alClient);
  // Gives Panel1 its real height, which the vertical centring of the text reads below.
  AlignerEnfants(*this, rect());
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(3, 8, 38, 32);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(QPixmap::fromImage(ImageTransparente(ChargerImage("PATIENCE2"))));
  Texte = new QLabel(Panel1);
  Texte->setObjectName(QStringLiteral("Texte"));
  // Keeps a text that contains tags from being read as rich text.
  Texte->setTextFormat(Qt::PlainText);
  Texte->setWordWrap(true);
  Texte->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Texte->setFont(PoliceTexte());
  QPalette p = Texte->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  Texte->setPalette(p);
  Texte->setText(VersQString(texte));
  // The 160 used for wrapping must match the label's width set below, or the measured height would
  // not fit the lines shown.
  const int hauteur =
      QFontMetrics(Texte->font()).boundingRect(QRect(0, 0, 160, 100000), Qt::TextWordWrap, Texte->text()).height();
  // In a panel 49 high, a text of 34 starts at (49 - 34) / 2 = 7. A text of 49 or more starts at 0
  // and is cut at the bottom, since the form does not grow.
  const int haut = hauteur < Panel1->height() ? (Panel1->height() - hauteur) / 2 : 0;
  Texte->setGeometry(48, haut, 160, hauteur);
  CentrerSurActive(*this);
}

void kit::PatienterPendantParDefaut(const String& texte, const std::function<void()>& routine) {
  Executer(std::make_unique<TPatienter>(nullptr, texte), routine);
}

void kit::PatienterPendantAvecDonneeParDefaut(const String& texte, const std::function<void()>& routine) {
  Executer(std::make_unique<TPatienter>(nullptr, texte), routine);
}

// The lambda may hold routine and donnee by reference because Executer runs it before returning.
void kit::PatienterPendantAvecSuiviParDefaut(const String& texte, const std::function<void(void*)>& routine,
                                             void* donnee) {
  Executer(std::make_unique<kit::TPatience2>(nullptr, texte), [&] { routine(donnee); });
}

// Forms are found again by their text. The same text shown twice makes two entries, and each hide
// call removes the latest one; a text that is not in the list changes nothing.
void kit::Patience2ParDefaut(const String& texte, bool visible) {
  static std::vector<std::pair<String, std::unique_ptr<kit::TPatience2>>> ouvertes;
  if (visible) {
    auto forme = std::make_unique<kit::TPatience2>(nullptr, texte);
    forme->show();
    forme->repaint();
    ouvertes.emplace_back(texte, std::move(forme));
    return;
  }
  for (auto it = ouvertes.rbegin(); it != ouvertes.rend(); ++it)
    if (it->first == texte) {
      it->second->hide();
      // The base of a reverse iterator lies one element further on, so next is needed to erase the
      // form just hidden. The return must follow, as the erase invalidates the iterator.
      ouvertes.erase(std::next(it).base());
      return;
    }
}
