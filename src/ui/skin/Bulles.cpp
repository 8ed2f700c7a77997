/*
 * Replaces Qt's tooltips with hint windows of selectable shape. TAffichageBulles filters the
 * application's events, starts a pause when the pointer reaches a widget with tooltip text, then
 * creates, measures and activates one window, which it destroys on leaving, on a hiding event or
 * after a delay. An optional THintManager picks the window class and supplies the properties.
 * Measuring must come before activation, because the shaped windows compute their corner radius in
 * CalculerRectangle and use it for the mask and the text when painting.
 */
#include "ui/skin/Bulles.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/Regions.h"
#include "ui/kit/CouleursKit.h"

namespace {

template <class C>
TClasseFenetreBulle Classe(const char* nom) {
  // Pairs a name with a factory. The public functions below each keep their result in a static, so
  // the pointers that the manager stores stay valid and identify the class.
  return {nom, [] { return std::unique_ptr<THintWindow>(new C()); }};
}

// The text's rectangle as the hint windows measure it: word breaks, no
// accelerator, at most the width given.
QRect MesurerTexte(const QFont& police, int largeurMax, const QString& texte) {
  // One pixel is enough: the painter is there for its font measurements, and DT_CALCRECT draws
  // nothing.
  QImage image(1, 1, QImage::Format_ARGB32);
  QPainter p(&image);
  p.setFont(police);
  return DessinerTexte(p, QRect(0, 0, largeurMax, 0), texte, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace

const TClasseFenetreBulle& ClasseHintWindow() {
  static const TClasseFenetreBulle c = Classe<THintWindow>("THintWindow");
  return c;
}
const TClasseFenetreBulle& ClasseSVHint() {
  static const TClasseFenetreBulle c = Classe<TSVHint>("TSVHint");
  return c;
}
const TClasseFenetreBulle& ClasseSVHintSansAnimation() {
  static const TClasseFenetreBulle c = Classe<TSVHintSansAnimation>("TSVHintSansAnimation");
  return c;
}
const TClasseFenetreBulle& ClasseSVHintBulle() {
  static const TClasseFenetreBulle c = Classe<TSVHintBulle>("TSVHintBulle");
  return c;
}
const TClasseFenetreBulle& ClasseSVHintArrondi() {
  static const TClasseFenetreBulle c = Classe<TSVHintArrondi>("TSVHintArrondi");
  return c;
}
const TClasseFenetreBulle& ClasseSVHintArrondiBlanc() {
  static const TClasseFenetreBulle c = Classe<TSVHintArrondiBlanc>("TSVHintArrondiBlanc");
  return c;
}

THintWindow::THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  QPalette p = palette();
  p.setColor(QPalette::Window, CouleurQt(CouleurSysteme(TCouleurSysteme::FondBulle)));
  setPalette(p);
  setAutoFillBackground(true);
}

QRect THintWindow::CalculerRectangle(int largeurMax, const QString& texte) {
  QRect r = MesurerTexte(font(), largeurMax, texte);
  // The 6 and 2 pixels match the margins of paintEvent, 3 on each side and 1 above and below;
  // changing one without the other would wrap the text differently from its measure.
  r.setWidth(r.width() + 6);
  r.setHeight(r.height() + 2);
  // Brought back to the origin so that the caller can simply translate it to the wanted position.
  return r.translated(-r.topLeft());
}

void THintWindow::ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData>) {
  texte_ = texte;
  setGeometry(rectangle);
  show();
  update();
}

bool THintWindow::MasqueSurEvenement(QEvent::Type type) const {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
    case QEvent::NonClientAreaMouseMove:
      return true;
    default:
      return false;
  }
}

void THintWindow::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    DessinerTexte(p, rect().adjusted(3, 1, -3, -1), texte_, DT_WORDBREAK | DT_NOPREFIX);
  });
}

void TSVHint::ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees) {
  // The base gets no data because the properties are still to be read from it below.
  THintWindow::ActiverBulle(rectangle, texte, nullptr);
  // The window keeps the properties; the data object ends here.
  if (donnees && donnees->Proprietes) proprietes_ = *donnees->Proprietes;
}

bool TSVHint::MasqueSurEvenement(QEvent::Type type) const {
  if (proprietes_.MasquageStandard) return THintWindow::MasqueSurEvenement(type);
  // Unlike the standard list, a key press leaves the hint up, while a button release and the
  // application's activation also close it.
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
    case QEvent::NonClientAreaMouseMove:
      return true;
    default:
      return false;
  }
}

// At most 8 and at most half the shorter side, so the corners cannot overlap: 106 x 15 gives 7.
int RayonBulle(const QRect& r) { return std::min({r.width() / 2, r.height() / 2, 8}); }

// Places the bubble against the control and inside the screen, and reports in coin which corner
// carries the tail: 0 top left, 1 top right, 2 bottom left, 3 bottom right. Edges are computed as
// left + width because QRect's right() is one less.
QRect PositionnerBulle(const QRect& controle, QRect r, const QRect& bureau, int& coin) {
  const int cl = controle.left(), ct = controle.top();
  const int cr = controle.left() + controle.width(), cb = controle.top() + controle.height();
  auto droite = [&] { return r.left() + r.width(); };
  auto bas = [&] { return r.top() + r.height(); };
  if (cb < r.top())
    r.moveTop(cb);
  else if (bas() < ct)
    r.moveTop(ct - r.height());
  const int bureauDroite = bureau.left() + bureau.width(), bureauBas = bureau.top() + bureau.height();
  if (bas() > bureauBas) r.translate(0, -(bas() - bureauBas));
  if (droite() > bureauDroite) r.translate(-(droite() - bureauDroite), 0);
  if (r.left() < bureau.left()) r.translate(bureau.left() - r.left(), 0);
  if (r.top() < bureau.top()) r.translate(0, bureau.top() - r.top());
  bool aDroite = false, enBas = false;
  // Pushed back by the screen, the bubble may cover the control; its edge then goes to the
  // control's centre. For a 60 x 20 control at (1200, 980), a 200 x 60 bubble asked at (1210,
  // 1010) on a 1280 x 1024 screen is first moved to (1080, 964), then to (1030, 930) with coin 3,
  // its tail pointing at (1230, 990).
  if (r.left() < cl && droite() > cr) r.moveLeft((cl + cr) / 2 - r.width());
  if (r.left() < cl) aDroite = true;
  if (r.top() < ct && bas() > cb) r.moveTop((ct + cb) / 2 - r.height());
  if (r.top() < ct) enBas = true;
  coin = (enBas ? 2 : 0) + (aDroite ? 1 : 0);
  return r;
}

// The body of the table (10, 10)-(W + 1, H + 1) and its kin, in our regions
// that cover exactly their rectangle.
QRegion RegionBulle(int W, int H, int r, int coin) {
  // The body leaves 10 pixels free on the two sides next to the tail, whose tip is the window's
  // corner. For coin 0 and r = 8 the triangle is (10, 18), (0, 0), (18, 10), joining the body
  // where its rounding ends.
  const int d = 2 * r;
  QRegion corps;
  std::vector<QPoint> triangle;
  switch (coin) {
    case 0:
      corps = RegionRectangleArrondi(10, 10, W, H, d, d);
      triangle = {{10, r + 10}, {0, 0}, {r + 10, 10}};
      break;
    case 1:
      corps = RegionRectangleArrondi(0, 10, W - 10, H, d, d);
      triangle = {{W - r - 10, 10}, {W, 0}, {W - 10, r + 10}};
      break;
    case 2:
      corps = RegionRectangleArrondi(10, 0, W, H - 10, d, d);
      triangle = {{10, H - r - 10}, {0, H}, {r + 10, H - 10}};
      break;
    default:
      corps = RegionRectangleArrondi(0, 0, W - 10, H - 10, d, d);
      triangle = {{W - 10, H - r - 10}, {W, H}, {W - r - 10, H - 10}};
      break;
  }
  return corps + RegionPolygone(triangle);
}

QRect TSVHintBulle::CalculerRectangle(int, const QString& texte) {
  // The width asked for is ignored: text wraps at 194, and the base adds 6.
  QRect r = THintWindow::CalculerRectangle(200 - 6, texte);
  rayon_ = RayonBulle(r);
  // Room for the rounding on both sides and for the tail. A 100 x 14 text measures 106 x 16 with
  // its margins, gets radius 8 and ends as 132 x 26.
  r.setWidth(r.width() + 2 * rayon_ + 10);
  r.setHeight(r.height() + 10);
  return r;
}

void TSVHintBulle::ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees) {
  if (donnees && donnees->Controle) {
    QWidget* c = donnees->Controle;
    const QRect controle(c->mapToGlobal(QPoint(0, 0)), c->size());
    const QScreen* ecran = QGuiApplication::screenAt(controle.center());
    // screenAt returns null when the control's centre lies outside every screen.
    if (!ecran) ecran = QGuiApplication::primaryScreen();
    rectangle = PositionnerBulle(controle, rectangle, ecran ? ecran->geometry() : QRect(0, 0, 1280, 1024), coin_);
  }
  TSVHint::ActiverBulle(rectangle, texte, std::move(donnees));
  // The mask waits for the next paint, when the window has its final size.
  aReconstruire_ = true;
}

void TSVHintBulle::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    if (aReconstruire_) {
      setMask(RegionBulle(width(), height(), rayon_, coin_));
      aReconstruire_ = false;
    }
    QPainter p(this);
    EncadrerRegion(p, mask(), Qt::black, 1, 1);
    QRect t = rect();
    // Keeps the text out of the strip that holds the tail: left for coins 0 and 2, top for 0 and
    // 1.
    if (coin_ == 0 || coin_ == 2)
      t.setLeft(t.left() + 10);
    else
      t.setRight(t.right() - 10);
    if (coin_ <= 1)
      t.setTop(t.top() + 10);
    else
      t.setBottom(t.bottom() - 10);
    t.adjust(rayon_, 1, -rayon_, -1);
    p.setPen(palette().color(QPalette::WindowText));
    ::DessinerTexte(p, t, texte_, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  });
}

QRect TSVHintArrondi::CalculerRectangle(int largeurMax, const QString& texte) {
  QRect r = THintWindow::CalculerRectangle(largeurMax, texte);
  rayon_ = RayonBulle(r);
  r.setWidth(r.width() + 2 * rayon_);
  return r;
}

void TSVHintArrondi::ActiverBulle(QRect rectangle, const QString& texte, std::unique_ptr<TSVHintData> donnees) {
  TSVHint::ActiverBulle(rectangle, texte, std::move(donnees));
  aReconstruire_ = true;
}

void TSVHintArrondi::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    if (aReconstruire_) {
      setMask(RegionRectangleArrondi(0, 0, width(), height(), 2 * rayon_, 2 * rayon_));
      aReconstruire_ = false;
    }
    QPainter p(this);
    EncadrerRegion(p, mask(), Qt::black, 1, 1);
    QRect t = rect().adjusted(rayon_, 1, -rayon_, -1);
    t.setTop(t.top() + 1);
    DessinerTexte(p, t);
  });
}

void TSVHintArrondi::DessinerTexte(QPainter& p, const QRect& rectangle) {
  p.setPen(palette().color(QPalette::WindowText));
  ::DessinerTexte(p, rectangle, texte_, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

TSVHintArrondiBlanc::TSVHintArrondiBlanc() {
  // Runs after the base constructor, so white replaces the hint colour set there.
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

THintManager::THintManager() : ClasseParDefaut(&ClasseHintWindow()) {}

void THintManager::ChoisirFenetreBulle(QString& texte, bool&, THintInfo& info) {
  if (texte.isEmpty()) return;
  const TClasseFenetreBulle* classe = nullptr;
  // The most precise choice wins: the control itself, then its class, then the default. The class
  // is the exact run-time type, so an entry for a base class does not cover its descendants.
  if (auto i = ClassesParControle.find(info.Controle.data()); i != ClassesParControle.end()) classe = i->second;
  if (!classe && info.Controle) {
    const QWidget& controle = *info.Controle;
    if (auto i = ClassesParClasse.find(std::type_index(typeid(controle))); i != ClassesParClasse.end())
      classe = i->second;
  }
  info.Classe = classe ? classe : ClasseParDefaut;
  // Holds a pointer to the manager's properties, not a copy; TSVHint copies them on activation.
  info.Donnees = std::make_unique<TSVHintData>(TSVHintData{&Proprietes, info.Controle});
}

TAffichageBulles::TAffichageBulles() {
  pause_.SurTop = [this] {
    // The text is read when the pause ends, so a tooltip changed meanwhile shows its new text.
    if (survole_) Montrer(survole_->toolTip(), pointSurvol_ + QPoint(0, 20), survole_);
  };
  masquage_.SurTop = [this] { Annuler(); };
  qApp->installEventFilter(this);
}

TAffichageBulles::~TAffichageBulles() { qApp->removeEventFilter(this); }

void TAffichageBulles::Montrer(const QString& texte, QPoint ecran, QWidget* source) {
  // Closes the previous hint first, so there is at most one window, and an empty text amounts to
  // hiding.
  Annuler();
  if (texte.isEmpty()) return;
  QString t = texte;
  bool peutMontrer = true;
  THintInfo info;
  info.Controle = source;
  info.Classe = &ClasseHintWindow();
  info.Position = ecran;
  info.LargeurMax = LargeurMax;
  if (Gestionnaire) Gestionnaire->ChoisirFenetreBulle(t, peutMontrer, info);
  // Tested again because the manager receives both the text and the permission by reference and
  // may change them.
  if (!peutMontrer || t.isEmpty()) return;
  fenetre_ = info.Classe->Creer();
  const QRect r = fenetre_->CalculerRectangle(info.LargeurMax, t).translated(info.Position);
  fenetre_->ActiverBulle(r, t, std::move(info.Donnees));
  // With 0 the hint has no time limit and stays until an event or the pointer's leaving closes it.
  if (HintHidePause) masquage_.Demarrer(HintHidePause, true);
}

void TAffichageBulles::Annuler() {
  masquage_.Arreter();
  fenetre_.reset();
}

bool TAffichageBulles::eventFilter(QObject* objet, QEvent* e) {
  // Qt's own tooltips never show: hints are ours.
  if (e->type() == QEvent::ToolTip) return true;
  // Placed before the widget test, because application activation events are sent to the
  // application object, which is no widget.
  if (fenetre_ && fenetre_->MasqueSurEvenement(e->type())) Annuler();
  auto* w = qobject_cast<QWidget*>(objet);
  if (!w || dynamic_cast<THintWindow*>(w)) return false;
  if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
    if (w->toolTip().isEmpty()) return false;
    // Further moves over the same widget do not restart the pause, so a hint closed by a click
    // does not return until the pointer has left the widget or visited another one with a tooltip.
    if (survole_ != w) {
      Annuler();
      survole_ = w;
      pointSurvol_ = e->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(e)->globalPosition().toPoint()
                                                    : static_cast<QEnterEvent*>(e)->globalPosition().toPoint();
      pause_.Demarrer(HintPause, true);
    }
  } else if (e->type() == QEvent::Leave && survole_ == w) {
    pause_.Arreter();
    survole_ = nullptr;
    Annuler();
  }
  return false;
}
