/*
 * Runs a pop-up window where the user picks or ticks rows of a skinned list, with a decorator
 * object supplying the rows and judging the choice. Executer stores the options and has the
 * decorator fill the rows, then shows the window; showEvent turns the options into list settings
 * and calls MettreEnPage, which rebuilds columns, size and position. Clicks change Selection, a
 * sorted vector that painting, ticking and validation share. The window ends once resultat_ is no
 * longer 0, and the last class lends its own frame to the window while it runs.
 */
#include "ui/skin/Selection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "database/translation/ChaineRessource.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "ui/kit/PiecesKit.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/BoutonSkin.h"

namespace {

const TChaineRessource kAnnuler("SVSelec", "SVSelecAnnuler", "Annuler");
const TChaineRessource kValider("SVSelec", "SVSelecValider", "Valider");
const TChaineRessource kNouveau("SVSelec", "SVSelecNouveau", "Nouveau");

// A header height factor at or below this leaves the header row at the default height.
constexpr double kFacteurNul = 1.5e-45;

// Both images are loaded at the first call, whichever one is asked for, and kept in statics, so
// the returned reference stays valid.
const QImage& Coche(bool verte) {
  static const QImage v = ImageTransparente(ChargerImage("COCHEVERTE")), g = ImageTransparente(ChargerImage("CocheGrise"));
  return verte ? v : g;
}

}  // namespace

// Builds the list and buttons and connects their handlers. The handlers read Decorateur and
// OptionsSelec when they fire, not here, because Executer sets both later.
TSVSelec::TSVSelec(const QString& legende, TSVbsSkinData* skin, QRect ancrage) {
  InitialiserFiche();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setFont(PoliceEcran("Arial", 8));
  if (skin) SetSkin(skin);
  SetCaption(legende);
  SetAide(false);
  SetConfiguration(false);
  ListeChoix = new TSVSkinListe(this);
  TZytStringList& l = ListeChoix->Liste();
  l.SetDefaultColWidth(150);
  l.SetDefaultRowHeight(18);
  l.SetFixedRows(0);
  l.SetFixedCols(0);
  l.SetColCount(1);
  l.SetCreateColor(0xFFFFFF);
  l.SetFixedColor(0xE5FFFE);
  ListeChoix->SetScrollBars(TScrollStyle::ssVertical);
  ListeChoix->LibelleExtraction().SetVisible(false);
  ListeChoix->LibelleSelection().SetVisible(false);
  ListeChoix->Arrondi().SetBordure(false);
  // With ticks, hint column 1 gives c = -1, the tick column, which has no text; column 2 gives 0,
  // the first text column. Without ticks, column 1 already gives 0.
  ListeChoix->SurAccederHint = [this](TSVSkinListe&, int colonne, int ligne, String&, int&, QString& texte) {
    const int c = colonne - 1 - ((OptionsSelec & OS_Coches) ? 1 : 0);
    texte = c < 0 ? QString() : TexteBulle(c, ligne - 1);
  };
  ListeChoix->SurAutoriserHint = [this](TSVSkinListe&, int, String&) { return (OptionsSelec & OS_BullesForcees) != 0; };
  // The row is accepted whatever the decorator answers: PeutSelectionner only decides whether a
  // double click on it may validate.
  l.SurRequeteSelection = [this](TZytCustomList& liste, TListCoord cellule) {
    ValidationDoubleClic = !Decorateur || Decorateur->PeutSelectionner(*this, cellule.Y - liste.FixedRows(), cellule.X);
    return true;
  };
  l.SurSelection = [this](TZytCustomList&) { SelectionListe(); };
  // The texts come from TexteCellule: every row is there to paint.
  l.SurAccederAuPremier = [](TZytCustomList&, TListCoord) { return true; };
  l.SurAvancer = [](TZytCustomList&, TListCoord) { return true; };
  // Typed text goes to the decorator first; -2 means it does not do the search, and ChercherTexte
  // takes over. A row found is returned counted from 1, so row 4 comes back as 5, and -1 passes
  // through unchanged as not found.
  l.SurParseur = [this](TZytCustomList&, const String& texte) -> std::int32_t {
    if ((OptionsSelec & OS_SansRecherche) || NombreLignes == 0 || texte.empty()) return -1;
    std::int32_t k = ChercherLigne(VersQString(texte));
    if (k == -2) k = ChercherTexte(VersQString(texte));
    return k >= 0 ? k + 1 : k;
  };
  // The filter sees mouse presses before the list does, which eventFilter needs to toggle ticks
  // and to catch double clicks.
  l.viewport()->installEventFilter(this);
  PanelBoutons = new QWidget(this);
  const auto bouton = [this](const TChaineRessource& texte) {
    auto* b = new TSVbsSkinButton(PanelBoutons);
    b->SetCaption(VersQString(LoadResString(texte)));
    b->resize(75, 26);
    return b;
  };
  BoutonFermer = bouton(kAnnuler);
  BoutonFermer->Cancel = true;
  BoutonFermer->OnClick = [this](TSVbsSkinButton&) { Terminer(2); };
  BoutonValider = bouton(kValider);
  // Nothing is selected yet; MettreEnPage and SelectionListe decide afterwards when the button can
  // be used.
  BoutonValider->setEnabled(false);
  BoutonValider->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([&] { Valider(); }); };
  BoutonNouveau = bouton(kNouveau);
  BoutonNouveau->OnClick = [this](TSVbsSkinButton&) {
    if (Decorateur && Decorateur->Nouveau(*this)) Rafraichir(1);
  };
  OnBoutonFermerTitreClick = [this](QWidget&) { Terminer(2); };
  QRect client = RectangleClient();
  // The difference between window and client size is the skin's border, so the client area itself
  // starts at 232 by 194.
  resize(width() - client.width() + 232, height() - client.height() + 194);
  setMinimumSize(160, 50);
  // Only an anchor at least two pixels wide and high is kept; otherwise MettreEnPage leaves the
  // window where it is.
  if (ancrage.left() < ancrage.right() && ancrage.top() < ancrage.bottom()) RectangleAncrage = ancrage;
  Disposer();
}

TSVSelec::~TSVSelec() = default;

TSVSelec* TSVSelec::Creer(const QString& legende, TSVbsSkinData* skin, QRect ancrage) {
  return new TSVSelec(legende, skin, ancrage);
}

// The sign is kept because RepartirLargeurs reads it: a positive width can stretch, a negative one
// is fixed. Widths under 10 are raised to 10, so 4 becomes 10 and -3 becomes -10, while 0 stays 0.
void TSVSelec::DefinirLargeursColonnes(std::vector<std::int32_t> largeurs) {
  for (auto& l : largeurs)
    if (l != 0 && std::abs(l) < 10) l = l < 0 ? -10 : 10;
  LargeursColonnes = std::move(largeurs);
}

// Sets how ChercherTexte works: whether it may rely on sorted rows, where it starts and which
// column it reads.
void TSVSelec::DefinirRecherche(bool triee, std::int32_t premiereLigne, std::int32_t colonne) {
  RechercheTriee = triee;
  PremiereLigneRecherche = premiereLigne;
  ColonneRecherche = colonne;
}

// Puts the frame above the list. The widths are shared out from the frame's width before it
// changes parent. Qt hides a widget when its parent changes, hence the show. As a child the frame
// would be destroyed with the window, so it has to be detached before that, as closeEvent and
// TSVDecoSelec::Executer do.
void TSVSelec::Decorer(QWidget& cadre, bool ajuster) {
  if (ajuster) RepartirLargeurs(cadre.width(), true);
  cadre.setParent(this);
  cadre_ = &cadre;
  cadre.show();
  Disposer();
}

// --- Layout

void TSVSelec::Disposer() {
  // resizeEvent comes here too, so nothing is laid out as long as there is no list.
  if (!ListeChoix) return;
  const QRect c = RectangleClient();
  int haut = c.top();
  if (cadre_) {
    cadre_->setGeometry(c.left(), haut, c.width(), cadre_->height());
    haut += cadre_->height();
  }
  const int hBoutons = 26;
  // QRect::bottom is the last row inside the rectangle, hence the + 1. The list then takes what is
  // left between the frame and this panel, and the max calls keep sizes from going negative in a
  // tiny window.
  PanelBoutons->setGeometry(c.left() + kMarge, c.bottom() + 1 - kMarge - hBoutons, std::max(0, c.width() - 2 * kMarge),
                            hBoutons);
  ListeChoix->setGeometry(c.left() + kMarge, haut + kMarge, std::max(0, c.width() - 2 * kMarge),
                          std::max(0, PanelBoutons->y() - kMarge - (haut + kMarge)));
  // Buttons are packed from the right edge. With three 75 pixel buttons in a panel 300 wide they
  // land at 225, 150 and 75. isVisibleTo ignores whether the window itself is shown yet, so a
  // hidden button takes no room even during the first layout.
  int x = PanelBoutons->width();
  for (TSVbsSkinButton* b : {BoutonFermer, BoutonValider, BoutonNouveau})
    if (b->isVisibleTo(PanelBoutons)) {
      x -= b->width();
      b->move(x, 0);
    }
}

void TSVSelec::resizeEvent(QResizeEvent* e) {
  TSVSkinFormArrondie::resizeEvent(e);
  ProtegerQt([&] { Disposer(); });
}

void TSVSelec::MettreEnPage() {
  // Clearing and restoring the list's selection below can fire SurSelection; this flag makes
  // SelectionListe ignore it, otherwise Selection would be overwritten while it is being read.
  miseEnPage_ = true;
  TZytStringList& l = ListeChoix->Liste();
  const int entetes = int(HauteursEntetes.size());
  // Rows the window makes room for: all of them when NombreLignesVisibles is 0, otherwise that
  // number at most. With 10 asked, 25 rows give 10, 6 rows give 6 and a single row gives 2.
  const int v = NombreLignesVisibles == 0              ? NombreLignes
                : NombreLignesVisibles < NombreLignes ? NombreLignesVisibles
                                                       : std::max(NombreLignes, 2);
  const int f = v + entetes;
  l.SetRowCount(entetes + NombreLignes);
  l.SetFixedRows(entetes);
  l.ViderSelection();
  // Collects the height that headers take beyond the default, for the window height below. At a
  // default of 18, a factor of 2 makes a row of 36 and adds 18.
  enPlus_ = 0;
  for (int i = 0; i < entetes; ++i)
    if (HauteursEntetes[std::size_t(i)] > kFacteurNul) {
      const int h = int(std::floor(l.DefaultRowHeight() * HauteursEntetes[std::size_t(i)] + kFacteurNul));
      l.SetRowHeights(i, h);
      enPlus_ += h - l.DefaultRowHeight();
    }
  TListOptions o = l.Options();
  o = (OptionsSelec & OS_SansLignesVerticales) ? o.Sans(goFixedVertLine).Sans(goVertLine)
                                               : o.Avec(goFixedVertLine).Avec(goVertLine);
  l.SetOptions(o);
  // The list counts selected rows from 1, Selection from 0. Tick mode does not get here, since
  // Executer forces OS_SansSelection with it; its Selection can hold negative values that are not
  // rows.
  if (!(OptionsSelec & OS_SansSelection))
    for (std::int32_t s : Selection) l.SelectionnerLigne(s + 1);
  BoutonValider->setEnabled((OptionsSelec & OS_SansSelection) || !Selection.empty());
  // Columns are rebuilt at each layout. The tick column comes first, which is why the handlers
  // subtract 1 from the column number when OS_Coches is set.
  l.SupprimerColonnes();
  if (OptionsSelec & OS_Coches)
    l.AjouterColonne("Check", Coche(true).width() + 2, {}, {},
                     [this](TZytCustomList& liste, std::int32_t, std::int32_t ligne, QRect& r, TListZytDrawState) {
                       PeindreCoche(liste, ligne, r);
                     },
                     {}, String());
  for (std::size_t j = 0; j < LargeursColonnes.size(); ++j) {
    const auto peintre = [this](TZytCustomList& liste, std::int32_t colonne, std::int32_t ligne, QRect& r,
                                TListZytDrawState etat) { PeindreCellule(liste, colonne, ligne, r, etat); };
    // The sign of the width only matters to RepartirLargeurs, so the column takes the absolute
    // value.
    l.AjouterColonne("TSVSelec_" + std::to_string(j + 1), std::abs(LargeursColonnes[j]), peintre, peintre, peintre,
                     [this](TZytCustomList& liste, std::int32_t colonne, std::int32_t ligne, TypeToucheDeValidation&,
                            bool& continuer) {
                       continuer = false;
                       // A click the decorator has dealt with must not also validate the window
                       // when it turns out to be a double click.
                       if (TraiterClicCellule(ligne - liste.FixedRows(), colonne - ((OptionsSelec & OS_Coches) ? 1 : 0)))
                         ValidationDoubleClic = false;
                     },
                     String());
  }
  // The client size the rows and buttons need.
  const QRect client = RectangleClient();
  const int largeurClient = ListeChoix->LargeurNecessaire() + 2 * kMarge;
  // f counts header rows at the default height, so enPlus_ adds what taller headers need; 26 is
  // the button height used in Disposer.
  const int hauteurClient = kMarge + (l.DefaultRowHeight() + l.ListLineWidth()) * f + kMarge + l.ListLineWidth() +
                            26 + 2 * kMarge + enPlus_ + (cadre_ ? cadre_->height() : 0);
  resize(std::max(minimumWidth(), width() - client.width() + largeurClient), height() - client.height() + hauteurClient);
  // Beside the anchor, kept on its screen.
  if (RectangleAncrage.isValid()) {
    const QRect R = RectangleAncrage;
    QScreen* ecran = QGuiApplication::screenAt(R.center());
    if (!ecran) ecran = QGuiApplication::primaryScreen();
    const QRect M = ecran->geometry();
    // Starts 5 pixels right of and below the anchor; dx and dy are how far the window would run
    // past the screen's right and bottom edges.
    int x = R.right() + 1 + 5, y = R.bottom() + 1 + 5;
    const int dx = x + width() - (M.left() + M.width()), dy = y + height() - (M.top() + M.height());
    // Past one edge only, the window slides back along that axis. On a 1000 by 800 screen at 0,0,
    // a 300 by 200 window with an anchor ending at x 899, y 299 starts at 905,305; dx is 205 and
    // dy -295, so x becomes 700.
    if (dx > 0 && dy <= 0) x -= dx;
    else if (dy > 0 && dx <= 0) y -= dy;
    else if (dx > 0 && dy > 0) {
      // Sliding back on both axes could cover the anchor, so the window moves to its other side on
      // one axis: above it when the window is at least as tall as wide, left of it otherwise.
      if (width() <= height()) {
        y = R.top() - height() - 5;
        x -= dx;
      } else {
        x = R.left() - width() - 5;
        y -= dy;
      }
    }
    move(x, y);
    // Outside modal mode the anchor serves once, so a later Rafraichir does not pull back a window
    // the user has moved.
    if (!(OptionsSelec & OS_Modale)) RectangleAncrage = QRect();
  }
  Disposer();
  l.viewport()->update();
  miseEnPage_ = false;
}

// Shares width l among the positive columns in proportion to their present widths; zero and
// negative ones keep theirs. If l ends up at 500, widths -50, 100 and 200 become -50, 150 and 300.
// Returns false, with no width changed, if a stretched column would fall under 10.
bool TSVSelec::RepartirLargeurs(int l, bool brute) {
  int fixe = (OptionsSelec & OS_Coches) ? Coche(true).width() + 2 : 0;
  int somme = 0;
  for (int w : LargeursColonnes) {
    if (w <= 0) fixe += std::abs(w);
    else somme += w;
  }
  // No stretchable column: nothing to share, and the division by somme below must not run.
  if (somme == 0) return true;
  const int m = ListeChoix->LargeurMinimale();
  if (!brute) l -= m;
  // l is raised to what the window's minimum width gives the list and to the fixed columns' total,
  // so what remains after subtracting fixe cannot be negative.
  l = std::max({l, minimumWidth() + 2 * kMarge - m, fixe});
  l -= fixe;
  std::vector<int> nouvelles = LargeursColonnes;
  int total = 0, derniere = -1;
  for (std::size_t i = 0; i < nouvelles.size(); ++i)
    if (LargeursColonnes[i] > 0) {
      nouvelles[i] = l * LargeursColonnes[i] / somme;
      if (nouvelles[i] < 10) return false;
      total += nouvelles[i];
      derniere = int(i);
    }
  // The last stretched column takes the pixels lost in integer division: 100 over three equal
  // columns gives 33, 33 and 34.
  if (derniere >= 0) nouvelles[std::size_t(derniere)] += l - total;
  LargeursColonnes = nouvelles;
  return true;
}

// --- Running

std::int32_t TSVSelec::Executer(INotifiableSelec* decorateur, TypeOptionsSelec options) {
  // Returns the result code, or 0 at once in non-blocking mode. The options must be in place
  // before Initialiser and Remplir, which receive this window and may read them.
  Decorateur = decorateur;
  OptionsSelec = options;
  // Ticks replace the list's own selection, so both selection modes are settled here and the rest
  // of the code need not test the combination.
  if (OptionsSelec & OS_Coches) OptionsSelec = TypeOptionsSelec((OptionsSelec & ~OS_MultiSelection) | OS_SansSelection);
  Resizeable = (OptionsSelec & OS_Redimensionnable) != 0;
  resultat_ = 0;
  std::vector<std::int32_t> s;
  if (Decorateur) {
    Decorateur->Initialiser(*this);
    // Remplir returning true means the window must not open, and the caller gets 3.
    if (Decorateur->Remplir(*this, s, 0, NombreLignes)) {
      close();
      return 3;
    }
  }
  Selection = s;
  // Contient, Ajouter and Retirer search by bisection, so the rows supplied by the decorator must
  // be sorted first.
  std::sort(Selection.begin(), Selection.end());
  if (OptionsSelec & OS_Modale) {
    const std::int32_t r = boucle_.Executer(*this);
    return resultat_ != 0 ? resultat_ : r;
  }
  show();
  if (OptionsSelec & OS_NonBloquante) return 0;
  // The window may be destroyed while events are processed. The guard is tested before any member
  // is read, and a vanished window returns 3, as does an application shutting down before there is
  // a result.
  QPointer<TSVSelec> garde(this);
  QEventLoop boucle;
  while (garde && resultat_ == 0 && !QCoreApplication::closingDown()) boucle.processEvents(QEventLoop::WaitForMoreEvents);
  return garde ? (resultat_ != 0 ? resultat_ : 3) : 3;
}

// Button visibility and minimum width are set before MettreEnPage because the layout reads both.
// RendreSelectionVisible comes last, once the rows exist and are selected.
void TSVSelec::showEvent(QShowEvent* e) {
  TSVSkinFormArrondie::showEvent(e);
  ProtegerQt([&] {
    TZytStringList& l = ListeChoix->Liste();
    TZytOptions o;
    if (OptionsSelec & OS_SansSelection) o = o.Avec(SansSelection);
    else if (OptionsSelec & OS_MultiSelection) o = o.Avec(AvecMultiSelec);
    if (OptionsSelec & OS_Modification) o = o.Avec(AvecModification);
    if (OptionsSelec & OS_Creation) o = o.Avec(AvecCreation);
    l.SetZytOptions(o);
    BoutonNouveau->setVisible((OptionsSelec & OS_BoutonNouveau) != 0);
    setMinimumWidth(BoutonFermer->width() + BoutonValider->width() + 2 * kMarge +
                    ((OptionsSelec & OS_BoutonNouveau) ? BoutonNouveau->width() : 0));
    MettreEnPage();
    if (!(OptionsSelec & OS_SansSelection)) l.RendreSelectionVisible();
  });
}

// Codes used here: 0 still running, 1 validated, 2 cancelled, 3 ended because Remplir returned
// true. A running modal loop is given the code; otherwise the window is closed.
void TSVSelec::Terminer(std::int32_t r) {
  resultat_ = r;
  if (boucle_.EnCours()) boucle_.DefinirResultat(r);
  else close();
}

void TSVSelec::closeEvent(QCloseEvent* e) {
  // A close that gave no result counts as a cancel; a code already set by Terminer is kept.
  if (resultat_ == 0) resultat_ = 2;
  if (boucle_.EnCours()) boucle_.DefinirResultat(resultat_);
  e->accept();
  if (OptionsSelec & OS_NonBloquante) {
    // The decorator's frame goes back to its user, and the decorator
    // forgets this window, before the window frees itself.
    if (cadre_) cadre_->setParent(nullptr);
    cadre_ = nullptr;
    if (Decorateur) Decorateur->FenetreLiberee(*this);
    Decorateur = nullptr;
    // The window is still inside its own event handler, so deletion has to wait for the event
    // loop. Nobody waits on a non-blocking window, which is why it frees itself.
    deleteLater();
  }
}

// Hiding the window without closing it would leave the loop in Executer waiting for a result, so
// it counts as a cancel.
void TSVSelec::hideEvent(QHideEvent* e) {
  TSVSkinFormArrondie::hideEvent(e);
  if (!(OptionsSelec & OS_ResterOuverte) && resultat_ == 0 && !boucle_.EnCours() && isWindow() &&
      !(OptionsSelec & OS_Modale))
    resultat_ = 2;
}

// Activating another window of the program cancels this one. When another application takes the
// focus, activeWindow() is null and the window stays open.
void TSVSelec::changeEvent(QEvent* e) {
  TSVSkinFormArrondie::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !(OptionsSelec & OS_ResterOuverte) &&
      !(OptionsSelec & OS_Modale) && QApplication::activeWindow() && QApplication::activeWindow() != this)
    Terminer(resultat_ != 0 ? resultat_ : 2);
}

// With no decorator, the choice is accepted as it is. If the decorator refuses, the rows are
// filled again with the list s it was given, and the window stays open unless Remplir returns
// true.
void TSVSelec::Valider() {
  if (!Decorateur) return Terminer(1);
  std::vector<std::int32_t> s = Selection;
  if (Decorateur->Valider(*this, s)) return Terminer(1);
  if (Decorateur->Remplir(*this, s, 0, NombreLignes)) return Terminer(3);
  Selection = s;
  std::sort(Selection.begin(), Selection.end());
  MettreEnPage();
}

// commande is handed to Remplir: 0 on opening and after a refused validation, 1 after a new item
// or a cell click that asks for a refill. Selection is replaced only if the window goes on.
void TSVSelec::Rafraichir(std::int32_t commande) {
  if (!Decorateur) return;
  std::vector<std::int32_t> s = Selection;
  if (Decorateur->Remplir(*this, s, commande, NombreLignes)) return Terminer(3);
  Selection = s;
  std::sort(Selection.begin(), Selection.end());
  Decorateur->SelectionChangee(*this, Selection);
  MettreEnPage();
}

// --- Selection and ticks

bool TSVSelec::Contient(std::int32_t v) const { return std::binary_search(Selection.begin(), Selection.end(), v); }
// Inserts at the sorted position and skips a value already there, so Selection stays ordered and
// free of duplicates.
void TSVSelec::Ajouter(std::int32_t v) {
  const auto it = std::lower_bound(Selection.begin(), Selection.end(), v);
  if (it == Selection.end() || *it != v) Selection.insert(it, v);
}
void TSVSelec::Retirer(std::int32_t v) {
  const auto it = std::lower_bound(Selection.begin(), Selection.end(), v);
  if (it != Selection.end() && *it == v) Selection.erase(it);
}

// Rebuilds Selection from the list, turning its rows counted from 1 into rows counted from 0;
// values under 1 are not rows and are skipped.
void TSVSelec::SelectionListe() {
  if (miseEnPage_ || (OptionsSelec & OS_SansSelection)) return;
  TZytStringList& l = ListeChoix->Liste();
  Selection.clear();
  for (int i = 1; i <= l.NombreLignesSelectionnees(); ++i) {
    const std::int32_t r = l.LigneSelectionnee(i);
    if (r >= 1) Ajouter(r - 1);
  }
  BoutonValider->setEnabled(!Selection.empty());
  if (!Selection.empty()) BoutonValider->setFocus();
  if (Decorateur) Decorateur->SelectionChangee(*this, Selection);
}

// In tick mode Selection holds the user's changes: r for a row ticked, -r - 1 for a row unticked,
// so row 3 is stored as 3 or -4 and row 0 as 0 or -1. A row with neither shows the decorator's
// state: 0 empty, 1 green, 2 grey.
int TSVSelec::EtatCoche(std::int32_t r) {
  if (Contient(r)) return 1;
  if (Contient(-r - 1)) return 0;
  return Decorateur ? Decorateur->EtatLigne(*this, r) : 0;
}

// A row back in the decorator's state d leaves no entry. With d = 0, the first click adds r and
// the second removes it; with d = 1, the first adds -r - 1 and the second removes it.
void TSVSelec::Basculer(std::int32_t r) {
  const int d = Decorateur ? Decorateur->EtatLigne(*this, r) : 0;
  const int t = EtatCoche(r);
  Retirer(r);
  Retirer(-r - 1);
  // Grey goes ticked, unticked, then back to grey.
  if (t == d || (d == 2 && t == 1)) Ajouter(t == 1 ? -r - 1 : r);
  ListeChoix->Liste().RedessinerLigne(r + ListeChoix->Liste().FixedRows());
  ListeChoix->Liste().viewport()->update();
  if (Decorateur) Decorateur->SelectionChangee(*this, Selection);
}

// Takes the row without headers and the column without the tick column. The decorator answers 0 if
// the click is not its concern, 1 to have the rows filled again, 2 for a repaint; any other value
// counts as handled with nothing more to do.
bool TSVSelec::TraiterClicCellule(std::int32_t ligne, std::int32_t colonne) {
  if (!Decorateur) return false;
  TZytStringList& l = ListeChoix->Liste();
  const QRect r = l.RectangleEcranCellule(colonne + ((OptionsSelec & OS_Coches) ? 1 : 0), ligne + l.FixedRows());
  const std::uint8_t reponse = Decorateur->CliquerCellule(*this, ligne, colonne, r);
  if (reponse == 0) return false;
  if (reponse == 1) Rafraichir(1);
  else if (reponse == 2) l.viewport()->update();
  return true;
}

// Returns true to keep a mouse event from the list. The tick mode toggles on the press and judges
// the double click that follows; the other mode leaves selection to the list and only catches the
// double click that validates.
bool TSVSelec::eventFilter(QObject* objet, QEvent* e) {
  if (!ListeChoix || objet != ListeChoix->Liste().viewport()) return TSVSkinFormArrondie::eventFilter(objet, e);
  const bool simple = e->type() == QEvent::MouseButtonPress, double_ = e->type() == QEvent::MouseButtonDblClick;
  if (!simple && !double_) return false;
  auto* m = static_cast<QMouseEvent*>(e);
  TZytStringList& l = ListeChoix->Liste();
  const TListCoord cellule = l.CelluleSouris(int(m->position().x()), int(m->position().y()));
  const std::int32_t r = cellule.Y - l.FixedRows();
  const std::int32_t c = cellule.X - ((OptionsSelec & OS_Coches) ? 1 : 0);
  bool pris = false;
  ProtegerQt([&] {
    if (OptionsSelec & OS_Coches) {
      const bool selectionnable = r >= 0 && r < NombreLignes && (!Decorateur || Decorateur->PeutSelectionner(*this, r, c));
      if (simple && selectionnable) {
        // Noted before toggling: a double click validates only if its first press made the very
        // first change.
        ValidationDoubleClic = Selection.empty();
        Basculer(r);
        pris = true;
      } else if (double_) {
        if (TraiterClicCellule(r, c)) {
          // The first press has already toggled the row; toggling again brings a row that started
          // at 0 or 1 back to where it was.
          if (selectionnable) Basculer(r);
        } else if (selectionnable && ValidationDoubleClic && Selection.size() == 1) {
          Valider();
        }
        pris = true;
      }
    } else if (double_ && ValidationDoubleClic && !Selection.empty() &&
               !(m->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
      // Cleared before validating, so that if the decorator refuses and the window stays open,
      // another selection request has to allow it again.
      ValidationDoubleClic = false;
      Valider();
      pris = true;
    }
  });
  return pris;
}

// --- Painting and search

QString TSVSelec::TexteCellule(std::int32_t, std::int32_t, bool, QFont&, QBrush&, QRect&, int&) { return {}; }
// Returning true keeps PeindreCoche from drawing its image; PeindreCellule ignores the answer, as
// its text is already drawn.
bool TSVSelec::DessinerCellule(std::int32_t, std::int32_t, bool, QPainter&, QRect) { return false; }
QString TSVSelec::TexteBulle(std::int32_t, std::int32_t) { return {}; }

TSVSelecAvecHandlers::TSVSelecAvecHandlers(const QString& legende, TSVbsSkinData* skin, QRect ancrage,
                                           TSurTexteCellule surTexteCellule, TSurDessinerCellule surDessinerCellule,
                                           TSurTexteBulle surTexteBulle)
    : TSVSelec(legende, skin, ancrage),
      SurTexteCellule(std::move(surTexteCellule)),
      SurDessinerCellule(std::move(surDessinerCellule)),
      SurTexteBulle(std::move(surTexteBulle)) {}

// Each handler may be empty: the cell then has no text, no drawing of its own or no hint, as in
// the base class.
QString TSVSelecAvecHandlers::TexteCellule(std::int32_t colonne, std::int32_t ligne, bool selectionnee, QFont& police,
                                           QBrush& pinceau, QRect& rectangle, int& format) {
  QString texte;
  if (SurTexteCellule) SurTexteCellule(*this, colonne, ligne, selectionnee, police, pinceau, rectangle, format, texte);
  return texte;
}

bool TSVSelecAvecHandlers::DessinerCellule(std::int32_t colonne, std::int32_t ligne, bool selectionnee,
                                           QPainter& canvas, QRect rectangle) {
  return SurDessinerCellule && SurDessinerCellule(*this, colonne, ligne, selectionnee, canvas, rectangle);
}

QString TSVSelecAvecHandlers::TexteBulle(std::int32_t colonne, std::int32_t ligne) {
  QString texte;
  if (SurTexteBulle) SurTexteBulle(*this, colonne, ligne, texte);
  return texte;
}

// -2 sends the list's search on to ChercherTexte.
std::int32_t TSVSelec::ChercherLigne(const QString& texte) {
  return Decorateur ? Decorateur->Chercher(*this, texte) : -2;
}

void TSVSelec::PeindreCellule(TZytCustomList& liste, std::int32_t colonne, std::int32_t ligne, QRect& rectangle,
                              TListZytDrawState etat) {
  QPainter* p = liste.Canvas();
  if (!p) return;
  // Header rows come out negative: with two headers they are -2 and -1. TexteCellule gets them
  // too, and their text starts out centred.
  const std::int32_t r = ligne - liste.FixedRows();
  const std::int32_t c = colonne - ((OptionsSelec & OS_Coches) ? 1 : 0);
  int format = (r < 0 || (OptionsSelec & OS_TexteCentre)) ? 1 : 0;
  // In tick mode a row counts as chosen once the user has changed it, in either direction.
  const bool choisie = (OptionsSelec & OS_Coches) ? (Contient(r) || Contient(-r - 1)) : etat.Contient(gdSelected);
  p->save();
  QFont police = p->font();
  QBrush pinceau = p->brush();
  QRect zone = rectangle;
  // Called before anything is painted, because it may change the font, brush, area and alignment
  // used just below.
  const QString texte = r < NombreLignes ? TexteCellule(c, r, choisie, police, pinceau, zone, format) : QString();
  p->setFont(police);
  p->fillRect(zone, pinceau);
  p->drawText(zone.adjusted(2, 2, -2, -2),
              (format == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, texte);
  // Drawn over the text, and on the whole cell even if TexteCellule narrowed its own area.
  DessinerCellule(c, r, choisie, *p, rectangle);
  p->restore();
}

void TSVSelec::PeindreCoche(TZytCustomList& liste, std::int32_t ligne, QRect& rectangle) {
  QPainter* p = liste.Canvas();
  if (!p) return;
  const std::int32_t r = ligne - liste.FixedRows();
  // Header rows show the green tick; other rows show their state.
  const int etat = r < 0 ? 1 : EtatCoche(r);
  p->fillRect(rectangle, p->brush());
  // Column -1 stands for the tick column. The decorating call comes first in the test so that it
  // also runs for rows with no tick.
  if (DessinerCellule(-1, r, false, *p, rectangle) || etat == 0) return;
  const QImage& image = Coche(etat == 1);
  p->drawImage(rectangle.center() - QPoint(image.width() / 2, image.height() / 2), image);
}

// With sorted rows, returns the first cell not before the text, or the last row if there is none:
// for Alpha, Delta and Mike, "C" gives row 1 and "Z" row 2. The rows must follow the same
// case-insensitive order. Unsorted, it wants a cell starting with the text and otherwise returns
// -1, as it does in both modes with no row to scan.
std::int32_t TSVSelec::ChercherTexte(const QString& texte) {
  const QRect rangee(0, 0, ListeChoix->Liste().width(), ListeChoix->Liste().DefaultRowHeight());
  std::int32_t derniere = -1;
  for (std::int32_t r = PremiereLigneRecherche; r < NombreLignes; ++r) {
    // Throwaway drawing settings: the search reads the same text the cells paint, without
    // painting.
    QFont police;
    QBrush pinceau;
    QRect zone = rangee;
    int format = 0;
    const QString cellule = TexteCellule(ColonneRecherche, r, false, police, pinceau, zone, format).trimmed();
    derniere = r;
    if (RechercheTriee) {
      if (QString::compare(cellule, texte, Qt::CaseInsensitive) >= 0) return r;
    } else if (cellule.startsWith(texte, Qt::CaseInsensitive)) {
      return r;
    }
  }
  return RechercheTriee ? derniere : -1;
}

// --- The decorator

TSVDecoSelec::TSVDecoSelec(QWidget* parent, TSVbsSkinData* skin) : TSVSkinFrame(parent, skin) {}

// If the frame goes first, the window must stop calling it; a window that has since taken another
// decorator is left alone.
TSVDecoSelec::~TSVDecoSelec() {
  if (fenetre_ && fenetre_->Decorateur == this) fenetre_->Decorateur = nullptr;
}

void TSVDecoSelec::FenetreLiberee(TSVSelec& fenetre) {
  if (fenetre_ == &fenetre) fenetre_ = nullptr;
}

std::int32_t TSVDecoSelec::Executer(TSVSelec& fenetre, TypeOptionsSelec options, bool avecPolice) {
  // Done before the frame becomes the window's child, since Qt then resolves its font against the
  // window's.
  if (avecPolice) fenetre.setFont(font());
  fenetre.Decorer(*this, false);
  fenetre_ = &fenetre;
  // Its destructor takes the frame back however Executer ends, exceptions included, so destroying
  // the window does not destroy the frame. A non-blocking window is still open at that point, and
  // its closeEvent gives the frame back instead.
  struct TRetour {
    TSVDecoSelec& deco;
    QPointer<TSVSelec> fenetre;
    bool nonBloquante;
    ~TRetour() {
      if (nonBloquante) return;
      deco.setParent(nullptr);
      deco.fenetre_ = nullptr;
    }
  } retour{*this, &fenetre, (options & OS_NonBloquante) != 0};
  return fenetre.Executer(this, options);
}
