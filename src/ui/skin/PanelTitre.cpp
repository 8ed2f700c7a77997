/*
 * Builds and lays out a title band, follows the mouse over it and shows its hints; two derived
 * bands take their colours and fonts from a skin. Setters that affect the geometry finish with one
 * layout pass, which places the buttons from the right edge, gives the caption the width that is
 * left and may change the band's height. Pointer moves seen by the band, and entries into its
 * children seen through the event filter, lead to one tracking method. When the hovered child
 * changes, a wait starts; at its end the child's tooltip text appears in a balloon that a second
 * timer removes.
 */
#include "ui/skin/PanelTitre.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/SkinData.h"

std::function<void(const String&)> HookAfficherAide;
std::function<String(const String&)> HookTitreAide;

namespace {

constexpr int kBouton = 18;

// The band's buttons take strips of five 18-pixel pictures; a project
// picture drawn as a single face (or fewer) gives that face to every state.
QImage BandeDeCinq(const QImage& image) {
  // Five faces of 18 pixels make 90: a picture at least that wide is used as it is. One 54 pixels
  // wide is cut to its first 18 x 18 pixels, which are repeated in the five cells.
  if (image.width() >= 5 * kBouton) return image;
  QImage bande(5 * kBouton, kBouton, QImage::Format_ARGB32);
  bande.fill(Qt::transparent);
  QPainter p(&bande);
  for (int i = 0; i < 5; ++i) p.drawImage(QPoint(i * kBouton, 0), image, QRect(0, 0, kBouton, kBouton));
  return bande;
}

bool MemeNom(const String& a, const String& b) { return VersQString(a).compare(VersQString(b), Qt::CaseInsensitive) == 0; }

}  // namespace

TSVCustomPanelTitre::TSVCustomPanelTitre(QWidget* parent)
    : TSVCustomPanelArrondi(parent), label_(new QLabel(this)), transmetteur_(this) {
  SetBorderWidth(0);
  setFont(PoliceEcran("Arial", 8, true));
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  SetColor(JeuxCouleursPredefinis()[0].Couleurs[5]);
  label_->setWordWrap(true);
  label_->setAttribute(Qt::WA_TranslucentBackground);
  label_->setAutoFillBackground(false);
  // The label covers part of the band and receives the mouse there itself; the filter lets the
  // band see those events.
  label_->installEventFilter(this);
  // Without tracking, Qt sends moves only while a button is held, and going from a child back to
  // the bare band would leave that child hovered.
  setMouseTracking(true);
  Disposer();
}

// The balloon holds a pointer to proprietesBulle_, which is declared after bulle_ and so destroyed
// before it. Releasing the balloon here keeps that pointer valid for as long as the balloon lives.
TSVCustomPanelTitre::~TSVCustomPanelTitre() { LibererBulle(); }

void TSVCustomPanelTitre::SetCaption(const QString& v) {
  label_->setText(v);
  Disposer();
}

void TSVCustomPanelTitre::SetImage(const QImage& v) {
  image_ = v;
  if (image_.isNull()) {
    delete controleImage_;
    controleImage_ = nullptr;
  } else {
    if (!controleImage_) {
      controleImage_ = new QLabel(this);
      controleImage_->setAttribute(Qt::WA_TranslucentBackground);
      controleImage_->installEventFilter(this);
      controleImage_->show();
    }
    // A picture with its own transparency goes on a ground of the
    // transparent colour first, so that both kinds end up keyed on it.
    const QImage fond = image_.hasAlphaChannel() ? DessinerSurFond(image_, transparente_) : image_;
    controleImage_->setPixmap(QPixmap::fromImage(RendreTransparente(fond, transparente_)));
  }
  Disposer();
}

void TSVCustomPanelTitre::SetImageTransparentColor(TColor v) {
  transparente_ = v;
  // image_ holds the picture as it was given, before any keying, so the new colour can be applied
  // from the start. The copy keeps the argument apart from the member that SetImage assigns.
  SetImage(QImage(image_));
}

TSVFlatBoutonImage* TSVCustomPanelTitre::CreerBouton(const String& image) {
  auto* b = new TSVFlatBoutonImage(this);
  b->SetTransparent(true);
  // An empty name leaves the button without a picture, as for the tool buttons, whose caller
  // receives the button and can set one.
  if (!image.empty()) b->SetImage(BandeDeCinq(ChargerImage(image)));
  b->resize(kBouton, kBouton);
  b->installEventFilter(this);
  b->show();
  return b;
}

void TSVCustomPanelTitre::SetBoutonFermer(bool v) {
  if (v == BoutonFermer()) return;
  if (v) {
    fermer_ = CreerBouton("CroixPourFermetureFenetre");
    fermer_->OnClick = [this](TSVFlatBoutonImage& b) {
      if (OnFermerClick) OnFermerClick(b);
    };
  } else {
    delete fermer_;
    fermer_ = nullptr;
  }
  Disposer();
}

void TSVCustomPanelTitre::SetBoutonAide(bool v) {
  if (v == BoutonAide()) return;
  if (v) {
    aide_ = CreerBouton("MonsieurFiche");
    // The hint may have been set while there was no button, so it is kept in hintAide_ and given
    // to each new one.
    aide_->setToolTip(hintAide_);
    aide_->OnClick = [this](TSVFlatBoutonImage& b) {
      // An identifier takes the click for the application's help; OnAideClick is raised only when
      // the identifier is empty.
      if (!identifiantAide_.empty()) {
        if (HookAfficherAide) HookAfficherAide(identifiantAide_);
      } else if (OnAideClick) {
        OnAideClick(b);
      }
    };
  } else {
    delete aide_;
    aide_ = nullptr;
  }
  Disposer();
}

void TSVCustomPanelTitre::SetBoutonConfiguration(bool v) {
  if (v == BoutonConfiguration()) return;
  if (v) {
    configuration_ = CreerBouton("OutilsPourBandeauTitre");
    configuration_->OnClick = [this](TSVFlatBoutonImage& b) {
      if (OnConfigurationClick) OnConfigurationClick(b);
    };
  } else {
    delete configuration_;
    configuration_ = nullptr;
  }
  Disposer();
}

bool TSVCustomPanelTitre::BoutonConfigurationEnabled() const {
  return configuration_ != nullptr && ActifPropre(*configuration_);
}

void TSVCustomPanelTitre::SetBoutonConfigurationEnabled(bool v) {
  // The state lives in the button alone: without a button the call has no effect, and a button
  // made later does not remember it.
  if (configuration_) configuration_->setEnabled(v);
}

void TSVCustomPanelTitre::SetBasculeCours(bool v) {
  if (v == BasculeCours()) return;
  if (v) {
    selection_ = CreerBouton("AfficherCoursSelection");
    tous_ = CreerBouton("AfficherCoursTous");
    // Both buttons do the same thing, since only the one for the current state is shown. They are
    // made and deleted together, which is why testing selection_ is enough elsewhere.
    selection_->OnClick = tous_->OnClick = [this](TSVFlatBoutonImage&) { Basculer(); };
    selection_->setVisible(afficherSelection_);
    tous_->setVisible(!afficherSelection_);
  } else {
    delete selection_;
    delete tous_;
    selection_ = tous_ = nullptr;
  }
  Disposer();
}

void TSVCustomPanelTitre::SetAfficherCoursSelection(bool v) {
  afficherSelection_ = v;
  if (selection_) {
    selection_->setVisible(v);
    tous_->setVisible(!v);
  }
  // The button just shown may still have an old position, because the layout places only the
  // visible one of the two.
  Disposer();
}

void TSVCustomPanelTitre::Basculer() {
  // The state changes first, so a handler of OnBasculeCoursClick reads the new one. Setting the
  // state from code does not raise the event.
  SetAfficherCoursSelection(!afficherSelection_);
  if (OnBasculeCoursClick) OnBasculeCoursClick(*this);
}

void TSVCustomPanelTitre::SetIdentifiantAide(const String& v) {
  identifiantAide_ = v;
  // The title is asked for once, here, and replaces a hint set earlier. With an empty identifier
  // or no hook yet, the hint becomes empty.
  SetHintBoutonAide(!v.empty() && HookTitreAide ? VersQString(HookTitreAide(v)) : QString());
}

void TSVCustomPanelTitre::SetHintBoutonAide(const QString& v) {
  hintAide_ = v;
  if (aide_) aide_->setToolTip(v);
}

void TSVCustomPanelTitre::SetVertAutoSize(bool v) {
  vertAutoSize_ = v;
  Disposer();
}

void TSVCustomPanelTitre::SetAlignment(TAlignementTitre v) {
  alignement_ = v;
  Disposer();
}

void TSVCustomPanelTitre::SetVerticalAlignment(TAlignementVertical v) {
  alignementVertical_ = v;
  Disposer();
}

void TSVCustomPanelTitre::SetDegrade(bool v) {
  degrade_ = v;
  update();
}

void TSVCustomPanelTitre::SetCouleurDebutDegrade(TColor v) {
  debut_ = v;
  update();
}

void TSVCustomPanelTitre::SetCouleurFinDegrade(TColor v) {
  fin_ = v;
  update();
}

TSVFlatBoutonImage* TSVCustomPanelTitre::AjouterBoutonOutil(int position, const String& nom) {
  if (!outils_) outils_ = std::make_unique<std::vector<std::pair<String, TSVFlatBoutonImage*>>>();
  auto* b = CreerBouton(String());
  // Position 0 is the place nearest the fixed buttons, and higher positions go further left. Names
  // are not compared with those present; a search by name then finds the first of two equal ones.
  if (position < 0 || position > int(outils_->size())) {
    outils_->emplace_back(nom, b);
  } else {
    outils_->insert(outils_->begin() + position, {nom, b});
  }
  Disposer();
  return b;
}

TSVFlatBoutonImage* TSVCustomPanelTitre::BoutonOutil(const String& nom) const {
  if (!outils_) return nullptr;
  for (const auto& [n, b] : *outils_)
    if (MemeNom(n, nom)) return b;
  return nullptr;
}

void TSVCustomPanelTitre::SupprimerBoutonOutil(const String& nom) {
  if (!outils_) return;
  const auto it = std::find_if(outils_->begin(), outils_->end(), [&](const auto& e) { return MemeNom(e.first, nom); });
  if (it == outils_->end()) return;
  delete it->second;
  outils_->erase(it);
  // The list exists only while it has a button, which is what AListeBoutonsOutils answers.
  if (outils_->empty()) outils_.reset();
  Disposer();
}

void TSVCustomPanelTitre::SetEnabled(bool actif) {
  setEnabled(actif);
  transmetteur_.Transmettre(actif);
}

void TSVCustomPanelTitre::Disposer() {
  // The resize below comes back here through resizeEvent, and a SurHauteurChange handler may call
  // setters that lay out too. Such nested calls return at once, and the outer pass goes on with
  // the height it reads afterwards.
  if (disposant_) return;
  disposant_ = true;
  Arrondi().SetRegionAReconstruire(true);
  int x = width();
  std::vector<QWidget*> boutons;
  for (QWidget* b : {static_cast<QWidget*>(fermer_), static_cast<QWidget*>(configuration_),
                     static_cast<QWidget*>(aide_)})
    if (b) boutons.push_back(b);
  if (selection_) boutons.push_back(afficherSelection_ ? selection_ : tous_);
  if (outils_)
    for (const auto& e : *outils_)
      if (!e.second->isHidden()) boutons.push_back(e.second);
  for (QWidget* b : boutons) {
    // Each button takes 26 pixels, 18 for itself and 8 of gap at its right. In a band 300 wide,
    // the close button goes to 274 and the help button to 248 when there is no configuration
    // button.
    b->setGeometry(x - 26, b->y(), kBouton, kBouton);
    x = x - 26;
  }
  int c = 0;
  if (controleImage_) {
    controleImage_->setGeometry(8, controleImage_->y(), kBouton, kBouton);
    c = 26;
  }
  // What is left between the picture and the last button: with x at 248 and a picture (c = 26),
  // the caption starts at 34, is 214 wide and ends at 248. A band too narrow gives 0, not a
  // negative width.
  const int largeur = std::max(0, x - c - 8);
  label_->setAlignment((alignement_ == TAlignementTitre::Gauche   ? Qt::AlignLeft
                        : alignement_ == TAlignementTitre::Droite ? Qt::AlignRight
                                                                  : Qt::AlignHCenter) |
                       Qt::AlignTop);
  const int hauteurLabel = label_->text().isEmpty() ? 0 : label_->heightForWidth(std::max(1, largeur));
  label_->setGeometry(c + 8, label_->y(), largeur, std::max(0, hauteurLabel));
  if (vertAutoSize_) {
    // The caption gets 4 pixels above and below, so a text 30 high makes a band of 38. The minimum
    // of 22 is a button with 2 pixels on each side, and also the height for an empty caption.
    const int h = std::max(22, label_->height() + 8);
    if (h != height()) {
      const int ancienne = height();
      resize(width(), h);
      if (SurHauteurChange) SurHauteurChange(*this, ancienne, h);
    }
  }
  // Read again because the automatic height, or the handler told of it, may have changed it.
  const int H = height();
  int hautLabel = 0, hautBoutons = 0;
  switch (alignementVertical_) {
    case TAlignementVertical::Centre:
      hautLabel = (H - label_->height()) / 2;
      hautBoutons = (H - kBouton) / 2;
      break;
    case TAlignementVertical::Bas:
      hautBoutons = std::max(0, H - 20);
      hautLabel = std::max(0, H - label_->height() - 4);
      break;
    case TAlignementVertical::Haut:
      hautLabel = std::min(H, 4);
      hautBoutons = std::min(H, 2);
      break;
  }
  label_->move(label_->x(), hautLabel);
  for (QWidget* b : boutons) b->move(b->x(), hautBoutons);
  if (controleImage_) controleImage_->move(controleImage_->x(), hautBoutons);
  disposant_ = false;
  update();
}

void TSVCustomPanelTitre::PeindreFond(QPainter& peintre) {
  Peindre(peintre);
  // Drawn after the plain ground and over the whole band, so the gradient covers the colour when
  // it is on.
  if (degrade_) TSVDessinerObjet::DessinerDegrade(peintre, rect(), 1, {debut_, fin_}, true);
}

void TSVCustomPanelTitre::resizeEvent(QResizeEvent* evenement) {
  TSVCustomPanelArrondi::resizeEvent(evenement);
  Disposer();
}

void TSVCustomPanelTitre::mousePressEvent(QMouseEvent* evenement) {
  if (OnMouseDown) OnMouseDown(*this, *evenement);
  TSVCustomPanelArrondi::mousePressEvent(evenement);
}

void TSVCustomPanelTitre::mouseReleaseEvent(QMouseEvent* evenement) {
  // Qt sends the release to the widget that took the press even when the pointer has left it, so a
  // press dragged out of the band is not a click.
  if (rect().contains(evenement->position().toPoint()) && OnClick) OnClick(*this);
  TSVCustomPanelArrondi::mouseReleaseEvent(evenement);
}

void TSVCustomPanelTitre::mouseMoveEvent(QMouseEvent* evenement) {
  SurvolerPosition(evenement->position().toPoint().x(), evenement->position().toPoint().y());
  TSVCustomPanelArrondi::mouseMoveEvent(evenement);
}

void TSVCustomPanelTitre::leaveEvent(QEvent* evenement) {
  // A point outside the band normally finds no child, which cancels a pending wait and removes the
  // balloon.
  SurvolerPosition(-1, -1);
  TSVCustomPanelArrondi::leaveEvent(evenement);
}

bool TSVCustomPanelTitre::eventFilter(QObject* objet, QEvent* evenement) {
  auto* w = qobject_cast<QWidget*>(objet);
  if (!w || w->parentWidget() != this) return false;
  switch (evenement->type()) {
    case QEvent::ToolTip:
      return true;  // the band shows its own balloons
    case QEvent::Enter: {
      // An enter event on a child stands for the pointer being on it, so its centre is enough to
      // find it.
      const QPoint centre = w->geometry().center();
      SurvolerPosition(centre.x(), centre.y());
      break;
    }
    case QEvent::MouseButtonPress:
      if (w == label_ && OnMouseDown) OnMouseDown(*label_, *static_cast<QMouseEvent*>(evenement));
      if (w == label_) clicLabel_ = true;
      break;
    case QEvent::MouseButtonRelease:
      if (w == label_ && clicLabel_) {
        // The flag ties the release to a press that began on the label, and is cleared even when
        // the release falls outside it.
        clicLabel_ = false;
        if (label_->rect().contains(static_cast<QMouseEvent*>(evenement)->position().toPoint()) && OnClick)
          OnClick(*this);
      }
      break;
    default:
      break;
  }
  return false;
}

QWidget* TSVCustomPanelTitre::ControleA(int x, int y) const {
  // Qt keeps the children in stacking order, the topmost last, hence the walk from the end. Hidden
  // children are passed over because the unseen button of the toggle can share the place of the
  // shown one.
  const QList<QWidget*> enfants = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (auto it = enfants.rbegin(); it != enfants.rend(); ++it) {
    QWidget* w = *it;
    if (!w->isHidden() && w->isEnabled() && w->geometry().contains(x, y)) return w;
  }
  return nullptr;
}

bool TSVCustomPanelTitre::SurvolerPosition(int x, int y) {
  QWidget* c = ControleA(x, y);
  // Moves inside the same control change nothing, so they neither restart the wait nor remove a
  // balloon already shown.
  if (c == survole_) return false;
  ArreterMinuteries();
  LibererBulle();
  survole_ = c;
  if (c) {
    if (!attente_) {
      attente_ = std::make_unique<TMinuterieBoucle>();
      attente_->SurTop = [this] { AfficherBulle(); };
      masquage_ = std::make_unique<TMinuterieBoucle>();
      masquage_->SurTop = [this] {
        masquage_->Arreter();
        LibererBulle();
      };
    }
    attente_->Demarrer(HintPause);
  }
  return true;
}

void TSVCustomPanelTitre::ArreterMinuteries() {
  if (attente_) attente_->Arreter();
  if (masquage_) masquage_->Arreter();
}

void TSVCustomPanelTitre::AfficherBulle() {
  // Stopped at its first tick, so that one hover shows one balloon. The control may have been
  // deleted or hidden during the wait; survole_ is then null or no longer visible, and nothing is
  // shown.
  attente_->Arreter();
  QWidget* c = survole_;
  if (!c || !c->isVisible() || c->toolTip().isEmpty()) return;
  // 2500 is also an upper limit: a HintHidePause of 1000 is kept, one of 4000 becomes 2500.
  masquage_->Demarrer(std::min<std::uint32_t>(HintHidePause, 2500));
  bulle_ = ClasseSVHintBulle().Creer();
  QRect r = bulle_->CalculerRectangle(250, c->toolTip());
  // The balloon's corner goes to the control's centre in screen coordinates: for an 18 x 18 button
  // at (100, 50), that is (108, 58).
  r.moveTopLeft(c->mapToGlobal(c->rect().center()));
  auto donnees = std::make_unique<TSVHintData>();
  donnees->Proprietes = &proprietesBulle_;
  donnees->Controle = c;
  bulle_->ActiverBulle(r, c->toolTip(), std::move(donnees));
}

void TSVCustomPanelTitre::LibererBulle() { bulle_.reset(); }

// --- skinned bands ---

TSVSkinPanelTitre::TSVSkinPanelTitre(QWidget* parent) : TSVCustomPanelTitre(parent), TAvecSkin(this) {
  Arrondi().SetParentRayonCourbure(false);
  Arrondi().SetParentCoinsArrondis(false);
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
}

void TSVSkinPanelTitre::SetTypeTitre(EnumTypeTitre v) {
  type_ = v;
  // Without a skin the type is only stored, and AppliquerSkin reads it when one arrives.
  if (Skin()) AppliquerSkin(*Skin());
}

void TSVSkinPanelTitre::AppliquerSkin(TSVbsSkinData& skin) {
  const bool principal = type_ == EnumTypeTitre::TT_Principal;
  SetColor(skin.Couleur(principal ? 5 : 3));
  // The main band runs from colour 5 to colour 3; the secondary one has colour 3 at both ends, so
  // its gradient is flat.
  SetCouleurDebutDegrade(skin.Couleur(principal ? 5 : 3));
  SetCouleurFinDegrade(skin.Couleur(3));
  AppliquerPoliceSkin(*this, skin.Police(principal ? 3 : 5));
  // Another font can wrap the caption differently and so change the band's height.
  Disposer();
}

void TSVSkinPanelTitre::paintEvent(QPaintEvent* evenement) {
  skinnable_.AssurerSkin();
  TSVCustomPanelTitre::paintEvent(evenement);
}

TSVSkinPanelTitreDlg::TSVSkinPanelTitreDlg(QWidget* parent) : TSVCustomPanelTitre(parent), TAvecSkin(this) {
  Arrondi().SetParentRayonCourbure(false);
  Arrondi().SetParentCoinsArrondis(false);
  SetDegrade(false);
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
}

void TSVSkinPanelTitreDlg::SetActive(bool v) {
  active_ = v;
  if (Skin()) AppliquerSkin(*Skin());
}

void TSVSkinPanelTitreDlg::AppliquerSkin(TSVbsSkinData& skin) {
  if (active_) {
    SetColor(skin.Couleur(5));
    AppliquerPoliceSkin(*this, skin.Police(3));
  } else {
    SetColor(skin.Couleur(3));
    const TPoliceSkin& p6 = skin.Police(6);
    // Read before the new font is applied. Font 6 keeps its own colour only when the band already
    // writes in it; otherwise the text takes colour 0. The change is made on a copy, so the skin's
    // font stays as it is.
    const QColor q = palette().color(QPalette::WindowText);
    const TColor texte = TUtilitairesCouleur::RGBVersCouleur(q.red(), q.green(), q.blue());
    TPoliceSkin police = p6;
    police.Couleur = texte == p6.Couleur ? texte : skin.Couleur(0);
    AppliquerPoliceSkin(*this, police);
  }
  // Equal ends keep the band in one colour even if the gradient is turned on.
  SetCouleurDebutDegrade(Color());
  SetCouleurFinDegrade(Color());
  Disposer();
}

void TSVSkinPanelTitreDlg::paintEvent(QPaintEvent* evenement) {
  skinnable_.AssurerSkin();
  TSVCustomPanelTitre::paintEvent(evenement);
}
