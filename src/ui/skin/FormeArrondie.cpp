/*
 * Runs a frameless top-level window that does the work of its own frame: margins, title band,
 * outline, moving and resizing. Construction is in two steps, because InitialiserFiche calls the
 * virtual CreerPanelTitre; the band does not exist before it has run. Changes of size or border go
 * through Marges, which insets the client area, and Disposer, which places the band and has the
 * outline rebuilt. Mouse presses on the form or its band are sorted by ZoneA and become a gesture
 * that later moves apply to the window geometry. The skinned form adds a skinned band and takes
 * its colours from the skin.
 */
#include "ui/skin/FormeArrondie.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/ui/ClavierForme.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/SkinData.h"

// The band is not made here, since a virtual call from a constructor would not reach the
// CreerPanelTitre of a derived class.
TSVCustomFormArrondie::TSVCustomFormArrondie(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), arrondi_(this) {}

// Defined here because the header only declares TClavierForme, and unique_ptr needs the complete
// type to destroy it.
TSVCustomFormArrondie::~TSVCustomFormArrondie() = default;

// To be run once, after construction, as Creer does. The setters of the skinned form use titre_
// without a test and so depend on it.
void TSVCustomFormArrondie::InitialiserFiche() {
  const auto& jeu0 = JeuxCouleursPredefinis()[0].Couleurs;
  arrondi_.SetRayonCourbure(8);
  arrondi_.SetParentRayonCourbure(false);
  arrondi_.SetParentCoinsArrondis(false);
  arrondi_.SetBordure(true);
  arrondi_.SetLargeurBordure(2);
  arrondi_.CouleurBordure().SetCouleurActive(jeu0[5]);
  color_ = jeu0[0];
  resize(424, 211);
  titre_ = CreerPanelTitre();
  titre_->setParent(this);
  titre_->CreeParFiche = true;
  titre_->SetBoutonAide(false);
  titre_->SetBoutonFermer(true);
  titre_->SetBoutonConfiguration(false);
  titre_->SetImage(QImage());
  titre_->SetVertAutoSize(true);
  titre_->SetVerticalAlignment(TAlignementVertical::Centre);
  titre_->SetBasculeCours(false);
  titre_->Arrondi().SetParentCoinsArrondis(false);
  titre_->Arrondi().SetParentRayonCourbure(false);
  // The window grows or shrinks with the band so that the client height stays the same. If the
  // band goes from 20 to 26 with a border of 4, the top margin goes from 28 to 34 and a height of
  // 211 becomes 217, leaving 179 for the client both times.
  titre_->SurHauteurChange = [this](QWidget&, int ancienne, int nouvelle) {
    arrondi_.SetRegionAReconstruire(true);
    Marges();
    resize(width(), height() + nouvelle - ancienne);
  };
  // The handler runs before the closing, while the form is still open.
  titre_->OnFermerClick = [this](QWidget&) {
    if (OnBoutonFermerTitreClick) OnBoutonFermerTitreClick(*this);
    close();
  };
  // A help identifier, with the help button shown, takes precedence over the form's own handler.
  titre_->OnAideClick = [this](QWidget&) {
    if (titre_->BoutonAide() && !identifiantAide_.empty()) {
      if (HookAfficherAide) HookAfficherAide(identifiantAide_);
    } else if (OnBoutonAideTitreClick) {
      OnBoutonAideTitreClick(*this);
    }
    Redisposer();
  };
  titre_->OnConfigurationClick = [this](QWidget&) {
    if (OnBoutonConfigutationTitreClick) OnBoutonConfigutationTitreClick(*this);
    Redisposer();
  };
  // Presses on the band or its label are delivered to those widgets and not to the form, so the
  // filter watches both for dragging.
  titre_->installEventFilter(this);
  titre_->Label()->installEventFilter(this);
  titre_->show();
  clavier_ = std::make_unique<TClavierForme>(*this);
  // Only Escape without a modifier closes the form; any other key gives false.
  clavier_->SurTouche = [this](QKeyEvent& touche) {
    if (touche.key() != Qt::Key_Escape || touche.modifiers() != Qt::NoModifier) return false;
    close();
    return true;
  };
  Marges();
  Disposer();
}

TSVCustomPanelTitre* TSVCustomFormArrondie::CreerPanelTitre() {
  auto* titre = new TSVPanelTitre(this);
  titre->setFont(PoliceEcran("Arial", 9, true));
  QPalette p = titre->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  titre->setPalette(p);
  titre->SetColor(JeuxCouleursPredefinis()[0].Couleurs[5]);
  return titre;
}

void TSVCustomFormArrondie::AjouterBoutonTitre(int position, const String& nom) {
  titre_->AjouterBoutonOutil(position, nom);
  Redisposer();
}

void TSVCustomFormArrondie::SupprimerBoutonTitre(const String& nom) {
  titre_->SupprimerBoutonOutil(nom);
  Redisposer();
}

// With a border of 4 and a band 24 high, the top margin is 4 + 24 + 4 = 32 and the others are 4.
// Without the band all four are equal.
void TSVCustomFormArrondie::Marges() {
  const int haut = avecTitre_ && titre_ ? titre_->height() + 4 : 0;
  setContentsMargins(borderWidth_, borderWidth_ + haut, borderWidth_, borderWidth_);
}

void TSVCustomFormArrondie::SetAvecTitre(bool v) {
  if (v == avecTitre_) return;
  // Measured before the flag and the margins change, so the client keeps its height. With a client
  // of 175, a border of 4 and a band of 24, hiding the band takes the window from 211 to 183.
  const int hauteurClient = contentsRect().height();
  avecTitre_ = v;
  if (titre_) titre_->setVisible(v);
  Marges();
  const QMargins m = contentsMargins();
  resize(width(), hauteurClient + m.top() + m.bottom());
  // Called directly because the resize event of a hidden window is delayed until it is shown.
  Disposer();
}

// The border cannot go below the outline's thickness plus about a third of its radius, which keeps
// the client off the curve of the corners. With the initial 2 and 8, 8 * 0.3 rounds to 2 and the
// minimum is 4, so asking for 1 gives 4.
void TSVCustomFormArrondie::SetBorderWidth(int v) {
  const int minimum = int(arrondi_.LargeurBordure()) + int(std::lround(arrondi_.RayonCourbure() * 0.3));
  borderWidth_ = std::max(v, minimum);
  Marges();
  Disposer();
}

void TSVCustomFormArrondie::SetColor(TColor v) {
  color_ = v;
  update();
}

// The button's hint is the title the hook finds for the identifier; with no identifier or no hook
// it is cleared. Before the band exists, only the identifier is stored.
void TSVCustomFormArrondie::SetIdentifiantAide(const String& v) {
  identifiantAide_ = v;
  if (titre_) titre_->SetHintBoutonAide(!v.empty() && HookTitreAide ? VersQString(HookTitreAide(v)) : QString());
}

QRect TSVCustomFormArrondie::RectangleGrip() const {
  const int l = MetriquesSysteme().LargeurBarreVerticale, h = MetriquesSysteme().HauteurBarreHorizontale;
  return QRect(width() - l, height() - h, l, h);
}

// When the form is resizeable, the edges win over the band, so its topmost pixels resize instead
// of moving. The grip is tested before the edges, as it overlaps two of them. For a height of 211,
// the bottom zone starts at y = 204 and the top one ends at y = 7. Corners other than the grip
// count as bottom or top, or as right before left.
int TSVCustomFormArrondie::ZoneA(QPoint p) const {
  if (!rect().contains(p)) return 0;
  int zone = zfClient;
  if (avecTitre_ && titre_ && titre_->geometry().contains(p)) {
    QWidget* c = titre_->childAt(p - titre_->pos());
    zone = dynamic_cast<TSVFlatBoutonImage*>(c) ? zfBoutonTitre : zfTitre;
  }
  if (Resizeable) {
    if (RectangleGrip().contains(p)) return zfBasDroite;
    if (std::abs(p.y() - height()) <= 7) return zfBas;
    if (std::abs(p.x() - width()) <= 7) return zfDroite;
    if (std::abs(p.y()) < 8) return zfHaut;
    if (std::abs(p.x()) < 8) return zfGauche;
  }
  return zone;
}

// Posted rather than run at once, so the repaint is asked for after the current handler has
// returned to the event loop. Qt owns and deletes the event.
void TSVCustomFormArrondie::Redisposer() { QCoreApplication::postEvent(this, new QEvent(kEvenementRedisposition)); }

void TSVCustomFormArrondie::customEvent(QEvent* evenement) {
  if (evenement->type() == kEvenementRedisposition) {
    ++redispositions_;
    if (titre_) titre_->update();
  }
}

// The band follows the form's rounding only while the border is on; otherwise its corners are
// square. At a width of 424 it is 416 wide, 4 from each side.
void TSVCustomFormArrondie::Disposer() {
  arrondi_.SetRegionAReconstruire(true);
  if (titre_) {
    if (avecTitre_) {
      titre_->Arrondi().SetRayonCourbure(arrondi_.Bordure() ? arrondi_.RayonCourbure() : 0);
      titre_->Arrondi().SetCoinsArrondis(arrondi_.Bordure() ? arrondi_.CoinsArrondis() : 0);
      titre_->setGeometry(4, 4, std::max(0, width() - 8), titre_->height());
      titre_->Disposer();
      Redisposer();
    } else {
      // The hidden band loses its width but keeps its height, which Marges needs when the band
      // comes back.
      titre_->setGeometry(0, 0, 0, titre_->height());
    }
  }
  arrondi_.RafraichirCadre();
  update();
}

void TSVCustomFormArrondie::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  Disposer();
}

void TSVCustomFormArrondie::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter p(this);
    p.fillRect(rect(), CouleurQt(color_));
    arrondi_.Dessiner(true, p, rect(), region_);
  });
}

void TSVCustomFormArrondie::changeEvent(QEvent* evenement) {
  if (evenement->type() == QEvent::ActivationChange) {
    SurActivation(isActiveWindow());
    update();
  }
  QWidget::changeEvent(evenement);
}

// Notes the zone, the pointer and the geometry at the start. The pointer is in screen coordinates
// because the window itself moves during the gesture. False means that the point starts no
// gesture.
bool TSVCustomFormArrondie::CommencerGeste(QPoint fenetre, QPoint ecran) {
  const int zone = ZoneA(fenetre);
  if (zone == zfClient || zone == zfBoutonTitre || zone == 0) return false;
  geste_ = zone;
  origineGeste_ = ecran;
  geometrieGeste_ = geometry();
  return true;
}

// Each move is computed from the starting geometry, not from the previous one, so after hitting
// the minimum size the edge meets the pointer again at the same place. The opposite edge stays
// fixed. With a border of 4 and a band of 24 the minimum is 36 between the edges, that is 37
// pixels, since right() of a QRect is left + width - 1.
void TSVCustomFormArrondie::ContinuerGeste(QPoint ecran) {
  const QPoint d = ecran - origineGeste_;
  QRect g = geometrieGeste_;
  const int minimum = 2 * borderWidth_ + (avecTitre_ && titre_ ? titre_->height() + 4 : 0);
  switch (geste_) {
    case zfTitre: g.moveTopLeft(g.topLeft() + d); break;
    case zfDroite: g.setRight(std::max(g.left() + minimum, g.right() + d.x())); break;
    case zfBas: g.setBottom(std::max(g.top() + minimum, g.bottom() + d.y())); break;
    case zfBasDroite:
      g.setRight(std::max(g.left() + minimum, g.right() + d.x()));
      g.setBottom(std::max(g.top() + minimum, g.bottom() + d.y()));
      break;
    case zfGauche: g.setLeft(std::min(g.right() - minimum, g.left() + d.x())); break;
    case zfHaut: g.setTop(std::min(g.bottom() - minimum, g.top() + d.y())); break;
    default: return;
  }
  setGeometry(g);
}

void TSVCustomFormArrondie::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && CommencerGeste(e->position().toPoint(), e->globalPosition().toPoint()))
    return;
  QWidget::mousePressEvent(e);
}

void TSVCustomFormArrondie::mouseMoveEvent(QMouseEvent* e) {
  if (geste_) return ContinuerGeste(e->globalPosition().toPoint());
  QWidget::mouseMoveEvent(e);
}

void TSVCustomFormArrondie::mouseReleaseEvent(QMouseEvent* e) {
  if (geste_ && e->button() == Qt::LeftButton) {
    geste_ = 0;
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

// Always answers false, so the band still gets its own mouse events. The type is checked before
// the cast to QMouseEvent, and the position is mapped from the band or label to the form, whose
// coordinates ZoneA expects.
bool TSVCustomFormArrondie::eventFilter(QObject* objet, QEvent* evenement) {
  auto* w = qobject_cast<QWidget*>(objet);
  if (!w || !titre_ || (w != titre_ && w != titre_->Label())) return false;
  const QEvent::Type type = evenement->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* e = static_cast<QMouseEvent*>(evenement);
  switch (type) {
    case QEvent::MouseButtonPress:
      if (e->button() == Qt::LeftButton) {
        CommencerGeste(w->mapTo(this, e->position().toPoint()), e->globalPosition().toPoint());
      }
      break;
    case QEvent::MouseMove:
      if (geste_) ContinuerGeste(e->globalPosition().toPoint());
      break;
    case QEvent::MouseButtonRelease:
      if (e->button() == Qt::LeftButton) geste_ = 0;
      break;
    default:
      break;
  }
  return false;
}

// --- the skinned form ---

TSVSkinFormArrondie::TSVSkinFormArrondie(QWidget* parent) : TSVCustomFormArrondie(parent), TAvecSkin(this) {}

void TSVSkinFormArrondie::InitialiserFiche() {
  TSVCustomFormArrondie::InitialiserFiche();
  // Set after the base routine, so the band and the default colours are in place before a skin can
  // replace them.
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
}

TSVCustomPanelTitre* TSVSkinFormArrondie::CreerPanelTitre() { return new TSVSkinPanelTitreDlg(this); }

// Uses the same colour indexes as the defaults, 0 for the background and 5 for the border. The
// callback comes last, so that it can override them.
void TSVSkinFormArrondie::AppliquerSkin(TSVbsSkinData& skin) {
  SetColor(skin.Couleur(0));
  Arrondi().CouleurBordure().SetCouleurActive(skin.Couleur(5));
  if (OnPostInitSkinData) OnPostInitSkinData(skin);
}

// The band draws the caption, while the window title serves the system, which has no title bar of
// its own to show here.
void TSVSkinFormArrondie::SetCaption(const QString& v) {
  titre_->SetCaption(v);
  setWindowTitle(v);
  Redisposer();
}

void TSVSkinFormArrondie::SetAide(bool v) {
  titre_->SetBoutonAide(v);
  Redisposer();
}

void TSVSkinFormArrondie::SetFermer(bool v) {
  titre_->SetBoutonFermer(v);
  Redisposer();
}

void TSVSkinFormArrondie::SetConfiguration(bool v) {
  titre_->SetBoutonConfiguration(v);
  Redisposer();
}

void TSVSkinFormArrondie::SetImage(const QImage& v) {
  titre_->SetImage(v);
  Redisposer();
}

void TSVSkinFormArrondie::paintEvent(QPaintEvent* evenement) {
  // Comes before the base painting, so that colours set through AppliquerSkin by then are used in
  // this same pass.
  skinnable_.AssurerSkin();
  TSVCustomFormArrondie::paintEvent(evenement);
}

void TSVSkinFormArrondie::SurActivation(bool active) {
  // The cast gives null when a derived class supplies another kind of band, which is then left
  // alone.
  if (auto* dlg = dynamic_cast<TSVSkinPanelTitreDlg*>(titre_)) dlg->SetActive(active);
}

// Hidden windows are searched too, and the first match is returned, in whatever order Qt lists
// them.
QWidget* ChercherFicheParNom(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName().compare(nom, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}
