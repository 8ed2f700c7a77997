/*
 * Runs the modal choosers of the administration. The two user choosers fill a TEcranSelec with
 * columns painted straight from their model, then go through Executer to AfficherSelection, which
 * places the window and enters its loop; a button or a click leads to Valider, whose callback
 * hands the choice to the model before result 1 closes the window. The planning chooser uses a
 * TSVSelecAvecHandlers instead, with TFrameDecoSelecPlanning supplying the rows and keeping the
 * chosen one. The painters and callbacks hold references to the model, which must therefore
 * outlive the loop.
 */
#include "app/window/EcranSelec.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ListeSkin.h"

namespace {

constexpr int kLargeurClient = 282;
constexpr int kHauteurClient = 288;
constexpr int kHauteurBoutons = 30;

// Asked of the current style at each call, so the window's width follows the scroll bar really
// drawn.
int LargeurAscenseur() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The widget's rectangle in screen coordinates, the form AfficherSelection expects.
QRect RectangleEcran(QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }
QRect EcranDe(QWidget& w) {
  // The widget's own screen, else the primary one, else a fixed 1024 by 768 area so that the
  // placement still has bounds to work with.
  QScreen* ecran = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  return ecran ? ecran->geometry() : QRect(0, 0, 1024, 768);
}

// A column of a chooser: a text or the check picture, centred with its margins.
TPeintreColonne Peintre(std::function<QString(std::int32_t)> texte, int marge, bool gras = false,
                        std::int32_t lignesFixes = 0) {
  // The routine gets a model index, not a grid row: with lignesFixes at 1, grid row 3 asks for
  // texte(2). The heading painters leave it at 0 and ignore the index.
  return [texte = std::move(texte), marge, gras, lignesFixes](TZytCustomList& liste, std::int32_t, std::int32_t lig,
                                                              QRect& r, TListZytDrawState) {
    QPainter* p = liste.Canvas();
    if (!p) return;
    // Saved and restored around the drawing, otherwise the font set here would carry over to the
    // next cell painted.
    p->save();
    QFont police = p->font();
    police.setBold(gras);
    p->setFont(police);
    DessinerTexte(*p, r.adjusted(marge, 2, -marge, -2), texte(lig - lignesFixes),
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    p->restore();
  };
}

// The caller owns the window; both choosers put it in a unique_ptr at once.
TEcranSelec* CreerEcran() {
  auto* ecran = new TEcranSelec;
  ecran->SetCaption(TexteCle(String("EcranSelectionEcrSelecUtilisateurs")));
  ecran->BoutonValider().SetCaption(TexteCle(String("EcranSelectionSupConstValider")));
  ecran->BoutonAnnuler().SetCaption(TexteCle(String("EcranSelectionSupConstFermer")));
  return ecran;
}

// Runs an action from the loop once the window has shown (a test's hook).
class TQuandAffichee : public QObject {
 public:
  // The window is the parent, so Qt deletes this object with it and nobody has to keep the
  // pointer.
  TQuandAffichee(QWidget& fenetre, std::function<void()> action) : QObject(&fenetre), action_(std::move(action)) {
    fenetre.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* evenement) override {
    if (evenement->type() == QEvent::Show && action_) {
      // Taken out of the member before it is queued, so a second Show finds nothing left and the
      // action runs once.
      auto action = std::move(action_);
      action_ = nullptr;
      // Queued rather than called, so the action starts from the event loop after the Show event
      // has been dealt with; Qt drops it if this object is destroyed first.
      QMetaObject::invokeMethod(this, [action] { ProtegerQt([&] { action(); }); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

std::int32_t Executer(TEcranSelec& ecran, QRect rectangle, const QRect& zone, std::function<bool()> validation) {
  // The hook is tested here to avoid a needless filter, and again when the action runs, since it
  // may have been emptied in between.
  if (SurEcranSelecAffiche) {
    TEcranSelec* e = &ecran;
    new TQuandAffichee(ecran, [e] {
      if (SurEcranSelecAffiche) SurEcranSelecAffiche(*e);
    });
  }
  return ecran.AfficherSelection(rectangle, zone, std::move(validation));
}

// A plain left click (no Ctrl nor Shift) on a row of the chooser's list:
// the routine gets the grid row, before the list takes the event.
class TClicLigne : public QObject {
 public:
  // Listens to the viewport, which receives the list's mouse events, so the positions are already
  // in the coordinates CelluleSouris is given. The chooser owns this object.
  TClicLigne(TEcranSelec& ecran, QEvent::Type genre, std::function<void(std::int32_t)> routine)
      : QObject(&ecran), ecran_(ecran), genre_(genre), routine_(std::move(routine)) {
    ecran.Liste().viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* evenement) override {
    if (evenement->type() != genre_) return false;
    auto* souris = static_cast<QMouseEvent*>(evenement);
    if (souris->button() != Qt::LeftButton || (souris->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
      return false;
    const TListCoord c = ecran_.Liste().CelluleSouris(int(souris->position().x()), int(souris->position().y()));
    // Refuses the fixed rows and any place outside the rows: with one fixed row and a row count of
    // 5, rows 1 to 4 pass.
    if (c.Y < ecran_.Liste().FixedRows() || c.Y >= ecran_.Liste().RowCount()) return false;
    ProtegerQt([&] { routine_(c.Y); });
    // The event is not consumed, so the list still does its own selection with the same click.
    return false;
  }

 private:
  TEcranSelec& ecran_;
  QEvent::Type genre_;
  std::function<void(std::int32_t)> routine_;
};

}  // namespace

// Creates the list without columns or rows: each chooser adds its own, then calls AjusterLargeur.
// The buttons get no position here, resizeEvent gives it.
TEcranSelec::TEcranSelec() {
  setObjectName("ChoixUtilisateurs");
  DefinirTailleClient(QSize(kLargeurClient, kHauteurClient));
  setFont(PoliceEcran("Arial", 9));
  liste_ = new TSVSkinListe(this);
  liste_->setObjectName("ListeSelection");
  liste_->setFont(PoliceEcran("Arial", 12, true));
  TZytStringList& l = Liste();
  l.SetFixedCols(0);
  l.SetDefaultRowHeight(17);
  panelBoutons_ = new QWidget(this);
  panelBoutons_->setObjectName("PanelBoutons");
  annuler_ = new TSVbsSkinButton(panelBoutons_);
  annuler_->setObjectName("BoutonAnnuler");
  annuler_->Cancel = true;
  annuler_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(2); };
  valider_ = new TSVbsSkinButton(panelBoutons_);
  valider_->setObjectName("BoutonValider");
  valider_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Valider(); }); };
}

TZytStringList& TEcranSelec::Liste() { return liste_->Liste(); }

void TEcranSelec::resizeEvent(QResizeEvent* evenement) {
  TFicheModaleArrondie::resizeEvent(evenement);
  ProtegerQt([this] {
    const QRect c = contentsRect();
    // QRect::bottom is the last pixel inside, hence the + 1: for a content 288 high starting at 0,
    // the strip covers 258 to 287 and the list takes the 258 pixels above.
    panelBoutons_->setGeometry(c.left(), c.bottom() + 1 - kHauteurBoutons, c.width(), kHauteurBoutons);
    liste_->setGeometry(c.left(), c.top(), c.width(), c.height() - kHauteurBoutons);
    // Cancel takes the left half, Validate the right one.
    const int moitie = c.width() / 2;
    // Both buttons keep 2 pixels above and below, so 26 in height. With an odd width, the halving
    // leaves one pixel free on the right.
    annuler_->setGeometry(0, 2, moitie, kHauteurBoutons - 4);
    valider_->setGeometry(moitie, 2, moitie, kHauteurBoutons - 4);
  });
}

void TEcranSelec::AjusterLargeur(std::int32_t largeurColonnes) {
  // Only the width changes. Columns of 210 with a scroll bar of 17 would give 210 + 17 + 8 = 235.
  DefinirTailleClient(QSize(largeurColonnes + LargeurAscenseur() + 8, TailleClient().height()));
}

QPoint TEcranSelec::Placement(QRect rectangle, const QRect& ecran) const {
  // The rules work on the screen of the list, from its corner.
  const QRect r = rectangle.translated(-ecran.topLeft());
  const QPoint actuel = pos() - ecran.topLeft();
  // QRect::right is the last pixel inside, so the + 1 gives the outer edge: a list at 80 and 100
  // wide has right() at 179 and passes 180.
  const TPlacementSelection p =
      PlacerSelection(r.left(), r.top(), r.right() + 1, width(), height(), ecran.width(), ecran.height(), actuel.x(),
                      actuel.y());
  return QPoint(p.Gauche, p.Haut) + ecran.topLeft();
}

std::int32_t TEcranSelec::AfficherSelection(QRect rectangle, const QRect& ecran, std::function<bool()> validation) {
  Liste().Redessiner();
  // Placement reads the window's current width and height, so the size must be settled before this
  // call.
  move(Placement(rectangle, ecran));
  validation_ = std::move(validation);
  return ShowModal();
}

void TEcranSelec::Valider() {
  // A validation that answers false keeps the window open; without one, the choice is accepted
  // directly.
  if (validation_ && !validation_()) return;
  SetModalResult(1);
}

// Ticks go into the model as they are clicked, but its Valider is called only on validation, not
// on Cancel.
bool ChoisirAdministrateursProfil(TModeleChoixAdministrateurs& choix, QWidget& aCote) {
  if (!choix.Ouvert()) return false;
  std::unique_ptr<TEcranSelec> ecran(CreerEcran());
  TZytStringList& l = ecran->Liste();
  l.SetFixedRows(1);
  // One heading row above the model's lines, so grid row g shows line g - 1.
  l.SetRowCount(1 + std::int32_t(choix.Lignes().size()));
  l.SetOptions(TListOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
  l.SetZytOptions(TZytOptions{AvecModification});
  const QImage coche = ImageTransparente(ChargerImage("COCHEVERTE"));
  // Gives null outside the model's lines, and the painters then leave the cell empty.
  auto ligne = [&choix](std::int32_t i) -> const TLigneSelectionUtilisateur* {
    return i >= 0 && i < std::int32_t(choix.Lignes().size()) ? &choix.Lignes()[std::size_t(i)] : nullptr;
  };
  // Centres the picture in the cell: one 15 wide in a column of 45 starts 15 pixels from its left.
  auto image = [coche](TZytCustomList& liste, std::int32_t, std::int32_t, QRect& r, bool montrer) {
    if (QPainter* p = liste.Canvas(); p && montrer)
      p->drawImage(QPoint(r.left() + (r.width() - coche.width()) / 2, r.top() + (r.height() - coche.height()) / 2),
                   coche);
  };
  // The heading always shows the check picture; a row shows it only while its user is ticked.
  l.AjouterColonne("1", 45,
                   [image](TZytCustomList& li, std::int32_t c, std::int32_t g, QRect& r, TListZytDrawState) {
                     image(li, c, g, r, true);
                   },
                   nullptr,
                   [image, ligne](TZytCustomList& li, std::int32_t c, std::int32_t g, QRect& r, TListZytDrawState) {
                     const auto* u = ligne(g - 1);
                     image(li, c, g, r, u && u->Choisi);
                   },
                   nullptr, String());
  l.AjouterColonne("2", 45, Peintre([](std::int32_t) { return TexteCle(String("EcranSelectionCode")); }, 1, true),
                   nullptr, Peintre([ligne](std::int32_t i) {
                     const auto* u = ligne(i);
                     return u ? VersQString(u->Code) : QString();
                   }, 2, false, 1),
                   nullptr, String());
  l.AjouterColonne("3", 120, Peintre([](std::int32_t) { return TexteCle(String("EcranSelectionNom")); }, 1, true),
                   nullptr, Peintre([ligne](std::int32_t i) {
                     const auto* u = ligne(i);
                     return u ? VersQString(u->Nom) : QString();
                   }, 2, false, 1),
                   nullptr, String());
  // Columns are numbered from 1. None takes typing, although the list has AvecModification set.
  for (std::int32_t c = 1; c <= 3; ++c) l.Colonne(c)->Editable = false;
  // A click on a row ticks or unticks it (the keys only move in the list).
  new TClicLigne(*ecran, QEvent::MouseButtonPress, [&choix, &l](std::int32_t ligne) {
    // Checked again against the model's present lines, because the grid's row count was set once,
    // at opening.
    if (ligne >= 1 && ligne - 1 < std::int32_t(choix.Lignes().size())) {
      choix.Basculer(std::size_t(ligne - 1));
      l.RedessinerLigne(ligne);
    }
  });
  ecran->AjusterLargeur(45 + 45 + 120);
  const QRect rectangle = RectangleEcran(aCote);
  return Executer(*ecran, rectangle, EcranDe(aCote), [&choix] {
           choix.Valider();
           return true;
         }) == 1;
}

// The choice stays in the list's selection until validation, when the callback below turns it into
// model indexes.
bool ChoisirUtilisateursGroupe(TModeleChoixUtilisateursGroupe& choix, QWidget& dessus) {
  if (!choix.Ouvert()) return false;
  std::unique_ptr<TEcranSelec> ecran(CreerEcran());
  TZytStringList& l = ecran->Liste();
  // Without a heading, grid row and model index are the same, which is why the painters keep
  // lignesFixes at 0.
  l.SetFixedRows(0);
  l.SetRowCount(std::int32_t(choix.Lignes().size()));
  l.SetOptions(TListOptions{goHorzLine, goRangeSelect});
  l.SetZytOptions(TZytOptions{AvecMultiSelec, AvecModification});
  auto ligne = [&choix](std::int32_t i) -> const TLigneSelectionUtilisateur* {
    return i >= 0 && i < std::int32_t(choix.Lignes().size()) ? &choix.Lignes()[std::size_t(i)] : nullptr;
  };
  l.AjouterColonne("1", 80, nullptr, nullptr, Peintre([ligne](std::int32_t i) {
                     const auto* u = ligne(i);
                     return u ? VersQString(u->Code) : QString();
                   }, 2),
                   nullptr, String());
  l.AjouterColonne("2", 100, nullptr, nullptr, Peintre([ligne](std::int32_t i) {
                     const auto* u = ligne(i);
                     return u ? VersQString(u->Nom) : QString();
                   }, 2),
                   nullptr, String());
  for (std::int32_t c = 1; c <= 2; ++c) l.Colonne(c)->Editable = false;
  auto valider = [&choix, &l, ligne] {
    std::vector<std::size_t> selection;
    // Ranks and the rows returned both count from 1 here: a returned row of 1 becomes model index
    // 0. A row without a model line is left out.
    for (std::int32_t rang = 1; rang <= l.NombreLignesSelectionnees(); ++rang)
      if (const std::int32_t r = l.LigneSelectionnee(rang) - 1; ligne(r)) selection.push_back(std::size_t(r));
    // The model is called only with at least one index.
    if (!selection.empty()) choix.Valider(selection);
    return true;
  };
  // A plain click on a row chooses it at once, once the list has selected
  // it (a click with Ctrl or Shift adds to the selection).
  TEcranSelec* e = ecran.get();
  new TClicLigne(*ecran, QEvent::MouseButtonRelease, [e](std::int32_t) {
    // The filter sees the release before the list does; the zero timer puts the validation after
    // that event, when the selection is up to date. With the window as context, the timer is
    // dropped if the window goes first.
    QTimer::singleShot(0, e, [e] { ProtegerQt([e] { e->Valider(); }); });
  });
  const QRect rectangle = RectangleEcran(dessus);
  return Executer(*ecran, rectangle, EcranDe(dessus), valider) == 1;
}

// ---------------------------------------------------------------------------
TFrameDecoSelecPlanning::TFrameDecoSelecPlanning(TBaseUtilisateurs& base, std::int32_t courant,
                                                 bool sansProfilsEnService, bool seulementActifs)
    : modele_(base, courant, sansProfilsEnService, seulementActifs) {
  // It shows nothing of its own: the window's list starts under its title
  // (a frame left at a widget's default height pushed the rows to the
  // bottom of a tall empty window).
  resize(width(), 0);
}

// Keeps the first selected row, or -1 for none, and accepts in both cases.
bool TFrameDecoSelecPlanning::Valider(TSVSelec&, const std::vector<std::int32_t>& selection) {
  choisie_ = selection.empty() ? -1 : selection.front();
  return true;
}

bool TFrameDecoSelecPlanning::Remplir(TSVSelec&, std::vector<std::int32_t>& selection, std::int32_t,
                                      std::int32_t& nombreLignes) {
  // The window learns its number of rows from the model here; their texts are asked for
  // separately, by the routine of ChoisirPlanning.
  nombreLignes = std::int32_t(modele_.Profils().size());
  selection.clear();
  // Opens on the current profile's row; a negative row means that nothing is selected beforehand.
  if (const std::int32_t l = modele_.LigneCourante(); l >= 0) selection.push_back(l);
  return false;
}

// Keeps the chosen row in step while the user moves in the list, by the same rule as Valider.
void TFrameDecoSelecPlanning::SelectionChangee(TSVSelec&, const std::vector<std::int32_t>& selection) {
  choisie_ = selection.empty() ? -1 : selection.front();
}

std::int32_t ChoisirPlanning(TBaseUtilisateurs& base, std::int32_t courant, QRect rectangle, bool sansProfilsEnService,
                             bool seulementActifs) {
  TFrameDecoSelecPlanning deco(base, courant, sansProfilsEnService, seulementActifs);
  TFrameDecoSelecPlanning* d = &deco;
  // The text goes back through the last parameter; the other drawing parameters are left as
  // received.
  auto texte = [d](TSVSelec&, std::int32_t, std::int32_t ligne, bool, QFont&, QBrush&, QRect&, int&, QString& t) {
    t = VersQString(d->Modele().Texte(ligne));
  };
  std::unique_ptr<TSVSelecAvecHandlers> fenetre(new TSVSelecAvecHandlers(
      TexteCle(String("SupSelectionPlanningSelectionPlannings")), nullptr, rectangle, texte, nullptr, nullptr));
  fenetre->setObjectName("SelectionPlanning");
  fenetre->DefinirLargeursColonnes({140});
  fenetre->DefinirNombreLignesVisibles(10);
  if (SurChoixPlanningAffiche) {
    TSVSelecAvecHandlers* f = fenetre.get();
    new TQuandAffichee(*f, [f, d] {
      if (SurChoixPlanningAffiche) SurChoixPlanningAffiche(*f, *d);
    });
  }
  // Any result other than 1 counts as a cancel and gives 0.
  if (deco.Executer(*fenetre, OS_Modale | OS_SansLignesVerticales, true) != 1) return 0;
  // Turns the row kept by the decorator into the model's answer; the row may still be -1 here.
  return deco.Modele().Choisir(deco.LigneChoisie());
}
