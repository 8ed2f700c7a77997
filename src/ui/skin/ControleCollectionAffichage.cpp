/*
 * Shows a display collection as a strip of overlapping tabs and drops a menu of a tab's
 * sub-collection when the pointer rests on it. The strip makes one tab for each visible object; a
 * click asks the strip's permission, then the model's `Activer`, and only then are the tabs laid
 * out again and the page announced. One hover timer serves all strips and follows a single tab by
 * raw pointer, so it has to let go of a tab before that tab is freed. A closed menu is parked and
 * freed from a queued call, because its own code is still running when it reports the closing.
 */
#include "ui/skin/ControleCollectionAffichage.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/loop/BoucleMessages.h"
#include "platform/ui/MinuterieBoucle.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/CollectionAffichage.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/Menus.h"

// While true, tab clicks (through `PeutActiverPage`) and menu items do nothing, so no activation
// can start from the strip.
bool PlacementBoutonsEnCours = false;

namespace {
TPositionCurseur& PositionCurseurRoutine() {
  static TPositionCurseur routine;
  return routine;
}
// Number of living strips; the destructor that brings it to zero frees the shared timer.
int& NombreBandes() {
  static int n = 0;
  return n;
}
// Without a loop the time is 0 for every call, so two moments then never lie apart.
std::int64_t MaintenantBoucle() {
  TBoucleMessages* boucle = BoucleCourante();
  return boucle ? boucle->HorlogeBoucle().Maintenant() : 0;
}
}  // namespace

void DefinirPositionCurseur(TPositionCurseur position) { PositionCurseurRoutine() = std::move(position); }
// Falls back to the real cursor while no routine is set; setting an empty routine brings that
// fallback back.
QPoint PositionCurseur() { return PositionCurseurRoutine() ? PositionCurseurRoutine()() : QCursor::pos(); }

// ---------------------------------------------------------------------------
// Hover timer
namespace {
std::unique_ptr<TUTabTimer>& InstanceMinuterie() {
  static std::unique_ptr<TUTabTimer> instance;
  return instance;
}
}  // namespace

TUTabTimer::TUTabTimer() : minuterie_(std::make_unique<TMinuterieBoucle>()) {
  minuterie_->SurTop = [this] { ProtegerQt([this] { Top(); }); };
}

// Does not create the timer and may answer null, so destructors can ask for it without bringing it
// back to life; `Obtenir` is the call that makes it.
TUTabTimer* TUTabTimer::Instance() { return InstanceMinuterie().get(); }
TUTabTimer& TUTabTimer::Obtenir() {
  if (!InstanceMinuterie()) InstanceMinuterie().reset(new TUTabTimer());
  return *InstanceMinuterie();
}
void TUTabTimer::Liberer() { InstanceMinuterie().reset(); }

bool TUTabTimer::Actif() const { return minuterie_->Actif(); }

// The timer follows one tab at a time: starting on another replaces the former and counts its
// delay from zero.
void TUTabTimer::Demarrer(TGraphicTab& onglet) {
  onglet_ = &onglet;
  Ecoule = 0;
  minuterie_->Demarrer(kPas);
}

// Stops the ticks only; the tab stays recorded, which is why code that frees a tab also calls
// `Oublier`.
void TUTabTimer::Arreter() { minuterie_->Arreter(); }

// One tick of the hover logic. With a menu open it only decides whether the pointer still
// justifies it; with none it either ends the hover or counts towards opening the menu.
void TUTabTimer::Top() {
  TGraphicTab* onglet = onglet_;
  if (!onglet) {
    Arreter();
    return;
  }
  // While the button is held on the tab, the count stands still and no menu opens or closes.
  if (onglet->Presse()) return;
  TSVControleCollectionAffichage& controle = onglet->Controle();
  const QPoint curseur = PositionCurseur();
  const QPoint dansOnglet = onglet->mapFromGlobal(curseur);
  const bool surControle = controle.rect().contains(controle.mapFromGlobal(curseur));
  if (TSVPopupMenu* menu = controle.MenuOuvert()) {
    if (surControle && (onglet->ContientPoint(dansOnglet) || onglet->SousLOnglet(curseur))) return;
    // The pointer on the menu (or one of its sub-menus) keeps it open.
    if (menu->geometry().contains(curseur)) return;
    for (QMenu* sous : menu->findChildren<QMenu*>())
      if (sous->isVisible() && sous->geometry().contains(curseur)) return;
    controle.FermerMenu();
    return;
  }
  if (!surControle || !onglet->ContientPoint(dansOnglet)) {
    onglet->Quitter();
    return;
  }
  // Shortly after a menu was closed the delay is skipped, so moving along the strip opens the next
  // tab's menu on the first tick.
  const bool fermeRecemment = MenuDejaFerme && MaintenantBoucle() - MomentFermeture < kDelaiSurvol;
  // With a step of 100 and a delay of 250, `Ecoule` goes 100, 200, 250, and the third tick goes on
  // to open the menu. It then stays at 250, so when `OuvrirMenu` refuses, the next tick asks
  // again.
  if (!fermeRecemment && Ecoule < kDelaiSurvol) {
    Ecoule = std::min(Ecoule + kPas, kDelaiSurvol);
    if (Ecoule < kDelaiSurvol) return;
  }
  controle.OuvrirMenu(*onglet);
}

// ---------------------------------------------------------------------------
// Tab
TGraphicTab::TGraphicTab(TSVControleCollectionAffichage& controle, TObjetAffichage& objet)
    : QWidget(&controle), controle_(controle), objet_(&objet) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  conseil_ = objet.Conseil;
  // Both conditions count: an active object in a disabled strip gets a disabled tab. `changeEvent`
  // applies the same rule later.
  setEnabled(objet.Actif && controle.isEnabled());
  resize(40, controle.HauteurOnglet());
  // The strip is three pixels higher than its tabs, so a tab placed at 3 ends exactly at the
  // strip's lower edge.
  move(x(), 3);
  texte_ = objet.Libelle;
}

// The timer holds a raw pointer to the tab it follows; without this, the next tick would use a
// freed tab.
TGraphicTab::~TGraphicTab() {
  if (TUTabTimer* minuterie = TUTabTimer::Instance(); minuterie && minuterie->Onglet() == this) {
    minuterie->Arreter();
    minuterie->Oublier();
  }
}

void TGraphicTab::SetTexte(const String& texte) {
  texte_ = texte;
  update();
}

// Disabled wins over current, and current over hovered. `LargeurPour` measures with this font, so
// a tab's width depends on its state and a change of current object needs a new layout.
QFont TGraphicTab::PoliceTexte() const {
  if (!isEnabled() || !controle_.isEnabled()) {
    QFont p = controle_.PoliceDesactive;
    p.setBold(false);
    return p;
  }
  if (controle_.ObjetCourant() == objet_) return controle_.PoliceCourant;
  if (survole_) return controle_.PoliceSurvol;
  return controle_.PoliceControle;
}

// `genreLibelle` 1 asks for the short caption, with the full one as fallback when it is empty. A
// text 50 wide with margin 10 and radius 5 gives 65; one 12 wide would give 27 and is raised to
// 40.
int TGraphicTab::LargeurPour(int genreLibelle) const {
  const String& texte = genreLibelle == 1 && !objet_->LibelleCourt.empty() ? objet_->LibelleCourt : objet_->Libelle;
  const int l = QFontMetrics(PoliceTexte()).horizontalAdvance(VersQString(texte)) + controle_.MargeTexte +
                controle_.RayonCourbure;
  return std::max(l, 40);
}

// Rounds the upper right corner. With width 100, height 20 and radius 10, the rectangle covers x 0
// to 90 and the ellipse x 80 to 100 and y 0 to 40; the clip keeps its upper half, whose edge
// reaches 100 only at the bottom.
QRegion TGraphicTab::Region() const {
  const int r = controle_.RayonCourbure;
  QRegion region(0, 0, std::max(0, width() - r), height());
  region += QRegion(width() - 2 * r, 0, 2 * r, 2 * height(), QRegion::Ellipse);
  return region & QRegion(rect());
}

TColor TGraphicTab::CouleurSurvol() const { return objet_->CouleurActive(); }

QPoint TGraphicTab::PositionTexte() const {
  const int h = QFontMetrics(PoliceTexte()).height();
  return {controle_.MargeTexte, (height() - h) / 2};
}

QPoint TGraphicTab::PositionMenu() const { return mapToGlobal(QPoint(0, height())); }

// Tests the rounded shape, not the rectangle, since neighbouring tabs overlap.
bool TGraphicTab::ContientPoint(const QPoint& pointClient) const { return Region().contains(pointClient); }

// Answers false here, so in `Top` only the tab's own shape keeps its menu open from the strip's
// side.
bool TGraphicTab::SousLOnglet(const QPoint&) const { return false; }

// Does nothing for a disabled tab or the object already current; the strip is asked before the
// timer or the stacking order is touched.
void TGraphicTab::ActiverOnglet() {
  if (!isEnabled() || !controle_.isEnabled() || objet_->EstCourant()) return;
  if (!controle_.PeutActiverPage(*this)) return;
  if (TUTabTimer* minuterie = TUTabTimer::Instance()) minuterie->Arreter();
  raise();
  // Handlers run by `Activer` may rebuild the strip and delete this tab; once the guard is null,
  // no member may be read.
  QPointer<TGraphicTab> garde(this);
  if (!objet_->Activer(false, true) || !garde) return;
  controle_.DisposerOnglets();
  controle_.PageActivee(*this, false);
}

void TGraphicTab::Entrer() {
  if (!isEnabled()) return;
  // A tab can still be marked hovered because `Quitter` does nothing while a menu is open;
  // clearing the others keeps a single highlight.
  for (TGraphicTab* autre : controle_.Onglets())
    if (autre != this && autre->survole_) autre->Quitter();
  survole_ = true;
  if (controle_.OnPageEnter) controle_.OnPageEnter(controle_, *objet_);
  update();
  // Has to come after the loop above: `Quitter` on another tab stops the shared timer.
  TUTabTimer::Obtenir().Demarrer(*this);
}

// Refuses while a menu is open, so the tab keeps its highlight under its menu; `MenuFerme` calls
// it again afterwards.
void TGraphicTab::Quitter() {
  TUTabTimer* minuterie = TUTabTimer::Instance();
  if (!isEnabled() || !minuterie || controle_.MenuOuvert()) return;
  minuterie->Arreter();
  if (minuterie->Onglet() == this) minuterie->Oublier();
  minuterie->Ecoule = 0;
  // The timer is reset in either case, but the leave event and repaint happen only for a tab that
  // was hovered.
  if (!survole_) return;
  survole_ = false;
  if (controle_.OnPageLeave) controle_.OnPageLeave(controle_, *objet_);
  update();
}

void TGraphicTab::enterEvent(QEnterEvent*) {
  ProtegerQt([&] { Entrer(); });
}

void TGraphicTab::leaveEvent(QEvent*) {
  ProtegerQt([&] { Quitter(); });
}

void TGraphicTab::mousePressEvent(QMouseEvent* evenement) {
  ProtegerQt([&] {
    if (evenement->button() == Qt::LeftButton && ContientPoint(evenement->position().toPoint())) presse_ = true;
  });
}

void TGraphicTab::mouseReleaseEvent(QMouseEvent* evenement) {
  ProtegerQt([&] {
    if (evenement->button() != Qt::LeftButton || !presse_) return;
    // Cleared first, because the activation may delete this tab.
    presse_ = false;
    ActiverOnglet();
  });
}

void TGraphicTab::contextMenuEvent(QContextMenuEvent* evenement) {
  ProtegerQt([&] {
    if (ContientPoint(evenement->pos())) controle_.OuvrirMenu(*this);
  });
}

// The mask follows the size, so the cut corner shows the neighbour underneath and leaves it the
// mouse.
void TGraphicTab::resizeEvent(QResizeEvent*) { setMask(Region()); }

void TGraphicTab::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    setMask(Region());
    QPainter peintre(this);
    const bool actif = isEnabled() && controle_.isEnabled();
    const bool courant = controle_.ObjetCourant() == objet_;
    TColor fond = controle_.CouleurNonSelectionne;
    if (actif && courant)
      fond = objet_->CouleurActive();
    else if (actif && survole_)
      fond = CouleurSurvol();
    QPainterPath chemin;
    chemin.addRegion(Region());
    peintre.fillPath(chemin, CouleurQt(fond));
    const QFont police = PoliceTexte();
    TColor couleurTexte = controle_.CouleurPoliceControle;
    if (!actif)
      couleurTexte = controle_.CouleurPoliceDesactive;
    else if (courant)
      couleurTexte = controle_.CouleurPoliceCourant;
    else if (survole_)
      couleurTexte = controle_.CouleurPoliceSurvol;
    peintre.setFont(police);
    peintre.setPen(CouleurQt(couleurTexte));
    const QPoint origine = PositionTexte();
    peintre.drawText(QRect(origine, QSize(width() - origine.x(), QFontMetrics(police).height())),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, VersQString(texte_));
    PeindreApres(peintre);
  });
}

// Called last in `paintEvent` with its painter, so whatever is drawn here lies over the background
// and caption.
void TGraphicTab::PeindreApres(QPainter&) {}

// Builds the whole menu tree anew at each opening, so it reflects the current captions, visibility
// and current path. Without a sub-collection the menu comes back empty and `OuvrirMenu` drops it.
std::unique_ptr<TSVPopupMenu> TGraphicTab::CreerMenu() {
  auto menu = std::make_unique<TSVPopupMenu>(&controle_);
  menu->setObjectName(VersQString(objet_->Nom));
  const TTeinte sombre = TUtilitairesCouleur::CouleurVersTSL(objet_->CouleurBordure());
  const TTeinte base = TUtilitairesCouleur::CouleurVersTSL(objet_->CouleurFond());
  // The bar is the border colour with less saturation and lightness: S 0.8 and L 0.5 become 0.5
  // and 0.43. The gradient's end moves the background colour the opposite way.
  menu->BarColor = TUtilitairesCouleur::TSLVersCouleur(sombre.H, sombre.S - 0.3f, sombre.L - 0.07f);
  menu->Color = menu->BarColor;
  menu->EndGradientColor = TUtilitairesCouleur::TSLVersCouleur(base.H, base.S + 0.3f, base.L + 0.07f);
  menu->BorderColor = objet_->CouleurBordure();
  menu->CheckedColor = objet_->CouleurBordure();
  menu->SelectedColor = objet_->CouleurSelection();
  menu->SelectedBorderColor = objet_->CouleurSelection();
  menu->SeparatorColor = objet_->CouleurSelection();
  menu->Degrade = true;
  menu->MenuItemHeight = 20;
  menu->BarWidth = 26;
  menu->FlatMenu = true;
  menu->PositionnementLikeBarMenu = true;
  // Item actions run after this function has returned, so they copy this pointer and the element's
  // instead of referring to locals. The elements must outlive the menu.
  TSVControleCollectionAffichage* controle = &controle_;
  // A `std::function` because the lambda calls itself for sub-menus; its captures by reference
  // hold only during this call.
  std::function<void(TSVPopupMenu&, TCollectionAffichage&)> remplir = [&](TSVPopupMenu& m,
                                                                          TCollectionAffichage& collection) {
    for (std::int32_t i = 0; i < collection.Nombre(); ++i) {
      TObjetAffichage* enfant = collection.Element(i);
      if (!enfant->Visible) continue;
      // An element without a caption still gets a readable entry: its name and a fixed remark.
      const String legende = enfant->Libelle.empty() ? enfant->Nom + " Oubli de la description !" : enfant->Libelle;
      TCollectionAffichage* sous = enfant->SousCollection();
      QAction* action = nullptr;
      // An element whose children are all hidden becomes an ordinary item that can be chosen, not
      // an empty sub-menu.
      if (sous && sous->NombreVisibles() > 0) {
        TSVPopupMenu* sousMenu = m.AjouterSousMenu(legende);
        remplir(*sousMenu, *sous);
        action = sousMenu->menuAction();
      } else {
        action = m.AjouterItem(legende, [controle, enfant] {
          if (PlacementBoutonsEnCours) return;
          // Activates the ancestors too, since the item may lie several levels below the current
          // path. When a handler refuses, the strip is left as it is.
          if (enfant->Activer(true, true)) controle->ConstruireOnglets(true);
        });
      }
      if (const QImage* image = enfant->Image()) action->setIcon(QIcon(QPixmap::fromImage(*image)));
      if (controle_.CocheSurMenuObjetCourant && enfant->EstCourant()) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  };
  if (TCollectionAffichage* sous = objet_->SousCollection()) remplir(*menu, *sous);
  return menu;
}

// ---------------------------------------------------------------------------
// Strip
TSVControleCollectionAffichage::TSVControleCollectionAffichage(QWidget* parent) : QWidget(parent) {
  ++NombreBandes();
  // Must precede `CouleursParDefaut`, which derives the other fonts from this one.
  PoliceControle = PoliceEcran("Arial", 9);
  SetHauteurOnglet(20);
  CouleursParDefaut();
  setAutoFillBackground(false);
}

// Menus go first, as their actions point to this strip, then the tabs, which refer to it until
// their own destructors end. The timer goes last because freeing tabs still consults it.
TSVControleCollectionAffichage::~TSVControleCollectionAffichage() {
  menu_.reset();
  menuAFreer_.reset();
  ViderOnglets();
  if (--NombreBandes() == 0) TUTabTimer::Liberer();
}

// Copies `PoliceControle`, so it has to be called again for a new base font to reach the other
// states. The disabled font is bold here, but `PoliceTexte` takes the bold off.
void TSVControleCollectionAffichage::CouleursParDefaut() {
  PoliceCourant = PoliceControle;
  PoliceCourant.setBold(true);
  PoliceDesactive = PoliceCourant;
  PoliceSurvol = PoliceCourant;
  CouleurPoliceControle = 0;
  CouleurPoliceCourant = 0;
  CouleurPoliceDesactive = 0x808080;
  CouleurPoliceSurvol = 0xFFFFFF;
}

void TSVControleCollectionAffichage::SetHauteurOnglet(int valeur) {
  hauteurOnglet_ = valeur;
  setFixedHeight(valeur + 3);
  for (TGraphicTab* onglet : onglets_) onglet->resize(onglet->width(), valeur);
}

// None for a disabled strip, so no tab is drawn as current then; layout and page events read the
// collection directly instead.
TObjetAffichage* TSVControleCollectionAffichage::ObjetCourant() const {
  return collection_ && isEnabled() ? collection_->Courant() : nullptr;
}

TGraphicTab* TSVControleCollectionAffichage::OngletDe(const TObjetAffichage* objet) const {
  for (TGraphicTab* onglet : onglets_)
    if (&onglet->Objet() == objet) return onglet;
  return nullptr;
}

TGraphicTab* TSVControleCollectionAffichage::CreerOnglet(TObjetAffichage& objet) { return new TGraphicTab(*this, objet); }

// Deletes the tabs at once, so a tab method that can lead here must not touch its members
// afterwards.
void TSVControleCollectionAffichage::ViderOnglets() {
  if (TUTabTimer* minuterie = TUTabTimer::Instance()) {
    minuterie->Arreter();
    minuterie->Oublier();
  }
  for (TGraphicTab* onglet : onglets_) delete onglet;
  onglets_.clear();
}

void TSVControleCollectionAffichage::AfficherCollection(TCollectionAffichage* collection) {
  collection_ = collection;
  ViderOnglets();
  if (!collection_) return;
  TObjetAffichage* courant = collection_->Courant();
  // When the current object is missing, hidden or inactive, the visible element with the highest
  // index replaces it, without any event: of four elements with the last hidden, index 2. If none
  // is visible, the choice stays as it was.
  if (isEnabled() && (!courant || !courant->Visible || !courant->Actif)) {
    for (std::int32_t i = collection_->Nombre() - 1; i >= 0; --i)
      if (collection_->Element(i)->Visible) {
        collection_->SetCourant(collection_->Element(i));
        break;
      }
  }
  // Runs backwards, so `onglets_` holds the tabs by descending index; `DisposerOnglets` and
  // `OrdonnerOnglets` rely on that order.
  for (std::int32_t i = collection_->Nombre() - 1; i >= 0; --i) {
    TObjetAffichage* objet = collection_->Element(i);
    if (!objet->Visible) continue;
    TGraphicTab* onglet = CreerOnglet(*objet);
    onglet->show();
    onglets_.push_back(onglet);
  }
  DisposerOnglets();
  // Announces the first page although nobody clicked, so that the listener can show it.
  if (TGraphicTab* onglet = OngletDe(collection_->Courant())) PageActivee(*onglet, true);
}

// With `garder` the tabs stay and are only laid out and announced. Otherwise they are matched to
// the collection: from tabs C, B, A, with B now hidden and D added, C and A are reused, D is made
// and B is deleted.
void TSVControleCollectionAffichage::ConstruireOnglets(bool garder) {
  if (!collection_) return;
  if (!garder) {
    std::vector<TGraphicTab*> nouveaux;
    std::vector<TGraphicTab*> anciens = onglets_;
    for (std::int32_t i = collection_->Nombre() - 1; i >= 0; --i) {
      TObjetAffichage* objet = collection_->Element(i);
      if (!objet->Visible) continue;
      auto it = std::find_if(anciens.begin(), anciens.end(), [&](TGraphicTab* o) { return &o->Objet() == objet; });
      if (it != anciens.end()) {
        (*it)->setEnabled(objet->Actif && isEnabled());
        nouveaux.push_back(*it);
        anciens.erase(it);
      } else {
        TGraphicTab* onglet = CreerOnglet(*objet);
        onglet->show();
        nouveaux.push_back(onglet);
      }
    }
    // Tabs of hidden or vanished objects.
    for (TGraphicTab* onglet : anciens) {
      if (TUTabTimer* minuterie = TUTabTimer::Instance(); minuterie && minuterie->Onglet() == onglet) {
        minuterie->Arreter();
        minuterie->Oublier();
      }
      // Until the assignment below, `onglets_` still lists the deleted tabs, so nothing called
      // from this loop may walk it.
      delete onglet;
    }
    onglets_ = std::move(nouveaux);
  }
  if (TGraphicTab* onglet = OngletDe(collection_->Courant())) {
    onglet->raise();
    DisposerOnglets();
    PageActivee(*onglet, false);
  }
  // Serves the case where the current object has no tab; after `PageActivee` it is a second pass.
  DisposerOnglets();
}

void TSVControleCollectionAffichage::DisposerOnglets() {
  if (onglets_.empty()) return;
  // Collection order is the reverse of the list's.
  std::vector<TGraphicTab*> ordre(onglets_.rbegin(), onglets_.rend());
  const int ancienGenre = genreLibelle_;
  int genre = 1;
  for (int g = 0; g <= 1; ++g) {
    // Three tabs of 100 with an overlap of 10 need 8 - 20 + 300 = 288. A strip 289 wide shows full
    // captions; at 288 the strict comparison fails and the short ones are tried. They are used
    // even if they do not fit either.
    int total = 8 - Chevauchement * (int(ordre.size()) - 1);
    for (TGraphicTab* onglet : ordre) total += onglet->LargeurPour(g);
    if (total < width()) {
      genre = g;
      break;
    }
  }
  genreLibelle_ = genre;
  if (Alignement == TAlignementOnglets::Gauche) {
    // With the same three tabs the left edges fall at 8, 98 and 188.
    int x = 8;
    for (TGraphicTab* onglet : ordre) {
      const int l = onglet->LargeurPour(genre);
      onglet->setGeometry(x, 3, l, hauteurOnglet_);
      x += l - Chevauchement;
    }
  } else {
    // Placed from the last tab leftwards, so the reading order stays that of the collection: in a
    // strip 400 wide the edges are 292, 202 and 112.
    int x = width() - 8;
    for (auto it = ordre.rbegin(); it != ordre.rend(); ++it) {
      const int l = (*it)->LargeurPour(genre);
      (*it)->setGeometry(x - l, 3, l, hauteurOnglet_);
      x -= l - Chevauchement;
    }
  }
  for (TGraphicTab* onglet : ordre) {
    TObjetAffichage& objet = onglet->Objet();
    onglet->SetTexte(genre == 1 && !objet.LibelleCourt.empty() ? objet.LibelleCourt : objet.Libelle);
  }
  OrdonnerOnglets();
  // Called only on a switch between full and short captions, once geometry and texts are in place.
  if (genre != ancienGenre) ApresChangementLibelles();
  update();
}

void TSVControleCollectionAffichage::OrdonnerOnglets() {
  // Raising by descending index leaves each tab above its right neighbour; the current one is then
  // raised over them all.
  for (TGraphicTab* onglet : onglets_) onglet->raise();
  if (collection_)
    if (TGraphicTab* courant = OngletDe(collection_->Courant())) courant->raise();
}

bool TSVControleCollectionAffichage::PeutActiverPage(TGraphicTab& onglet) {
  if (PlacementBoutonsEnCours) return false;
  if (!OnQueryPageActivate) return true;
  // Starts true, so a handler acts only to refuse.
  bool autorise = true;
  OnQueryPageActivate(*this, onglet.Objet(), autorise);
  return autorise;
}

void TSVControleCollectionAffichage::PageActivee(TGraphicTab& onglet, bool) {
  if (OnPageActivate) OnPageActivate(*this, onglet.Objet());
}

TSVPopupMenu* TSVControleCollectionAffichage::MenuOuvert() const {
  return menu_ && menu_->isVisible() ? menu_.get() : nullptr;
}

// Answers false when the pointer is no longer on the tab's shape or when there is nothing to list.
bool TSVControleCollectionAffichage::OuvrirMenu(TGraphicTab& onglet) {
  if (!onglet.ContientPoint(onglet.mapFromGlobal(PositionCurseur()))) return false;
  // Frees the parked menu before closing the open one, because `MenuFerme` parks that one in the
  // same place.
  LibererMenuFerme();
  FermerMenu();
  auto menu = onglet.CreerMenu();
  if (!menu || menu->actions().isEmpty()) return false;
  menu_ = std::move(menu);
  menu_->OnPopupClosed = [this](TSVPopupMenu&) { MenuFerme(); };
  menu_->Popup(onglet.PositionMenu());
  return true;
}

// Only closes: `menu_` is released by `MenuFerme`, set as the closing handler.
void TSVControleCollectionAffichage::FermerMenu() {
  if (menu_ && menu_->isVisible()) menu_->close();
}

void TSVControleCollectionAffichage::MenuFerme() {
  TUTabTimer& minuterie = TUTabTimer::Obtenir();
  minuterie.MomentFermeture = MaintenantBoucle();
  minuterie.MenuDejaFerme = true;
  minuterie.Arreter();
  // Read before `Oublier`, as it is needed below.
  TGraphicTab* onglet = minuterie.Onglet();
  minuterie.Oublier();
  // The menu's own routine is still running: it is freed later, by the strip.
  menuAFreer_ = std::move(menu_);
  // Runs once control is back in the event loop. If the strip dies first, Qt drops the call and
  // the destructor frees the menu.
  QMetaObject::invokeMethod(this, [this] { LibererMenuFerme(); }, Qt::QueuedConnection);
  // Works only because `menu_` was emptied above; `Quitter` would otherwise see an open menu. If
  // the pointer is still on the tab, it stays highlighted with the timer stopped, so the menu does
  // not reopen by itself.
  if (onglet && !onglet->ContientPoint(onglet->mapFromGlobal(PositionCurseur()))) onglet->Quitter();
}

void TSVControleCollectionAffichage::LibererMenuFerme() { menuAFreer_.reset(); }

void TSVControleCollectionAffichage::paintEvent(QPaintEvent*) {
  ProtegerQt([&] {
    QPainter peintre(this);
    peintre.fillRect(rect(), CouleurQt(Color));
  });
}

void TSVControleCollectionAffichage::resizeEvent(QResizeEvent*) {
  // A new width can switch between full and short captions, and moves tabs aligned to the right.
  ProtegerQt([&] { DisposerOnglets(); });
}

void TSVControleCollectionAffichage::changeEvent(QEvent* evenement) {
  QWidget::changeEvent(evenement);
  if (evenement->type() != QEvent::EnabledChange) return;
  ProtegerQt([&] {
    // Tabs of inactive objects stay disabled when the strip is enabled again. The layout follows
    // because the disabled font has other widths.
    for (TGraphicTab* onglet : onglets_) onglet->setEnabled(isEnabled() && onglet->Objet().Actif);
    DisposerOnglets();
    ApresChangementActivation();
  });
}
