/*
 * Assembles a skinned list from a hosted string list, a strip for sort cursors and two scroll
 * panels, and keeps their geometry, colours and events in step. Changes to bars, labels and
 * buttons go through ActualiserAscenseurs, which decides which panels show and ends in Disposer,
 * which places the children according to their visibility. Colours arrive through AppliquerSkin,
 * and jeu_ remembers the set in use so that pictures can be converted from it to the next. Mouse
 * events of the children reach eventFilter, which leads to the sort choice, the cell hint or the
 * context menu.
 */
#include "ui/skin/ListeSkin.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QToolTip>

#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/Dessin.h"
#include "ui/skin/Menus.h"
#include "ui/kit/PiecesKit.h"
#include "ui/skin/Recoloration.h"
#include "ui/skin/SkinData.h"

namespace {

// The colour set the list is drawn in before it has a skin.
constexpr int kJeuListe = 3;
// Indexed like BoutonsNiveau: a list with n levels uses the first n pictures, and button i stands
// for level n - i.
constexpr const char* kImagesNiveaux[5] = {"CumulLight", "CumulClair", "CumulMoyen", "CumulFonce", "CumulSombre"};

// A picture drawn in one colour set, recoloured into another.
void RecolorerImage(QImage& image, const TJeuxCouleurs& de, const TJeuxCouleurs& vers) {
  // A null picture is left alone, and equal sets would change nothing.
  if (image.isNull() || de == vers) return;
  TBitmapChangeColor changement;
  for (int i = 6; i >= 0; --i) changement.AjouterCouple(de.Couleurs[std::size_t(i)], vers.Couleurs[std::size_t(i)]);
  // The grey exemption has to be lifted before Appliquer runs, and it is lifted when colour 6 of
  // the target set is itself grey.
  if (TUtilitairesCouleur::EstGris(vers.Couleurs[6])) changement.IgnorerGris = false;
  changement.Appliquer(image);
}

void Colorer(QLabel& l, TColor fond, TColor texte) {
  QPalette p = l.palette();
  p.setColor(QPalette::Window, CouleurQt(fond));
  p.setColor(QPalette::WindowText, CouleurQt(texte));
  l.setPalette(p);
}

}  // namespace

// --- Count labels

void TInfosLibelle::SetCaption(const QString& v) {
  label_.setText(v);
  // With autosize on, the label takes the width of the text plus 10 pixels at its current height,
  // and the panel is arranged again around the new width.
  if (autosize_) {
    label_.resize(TSVRetaillageObjet::LargeurTexte(label_.font(), v) + 10, label_.height());
    liste_.AscenseurH().Disposer();
  }
}

void TInfosLibelle::SetWidth(int v) {
  // While autosize is on the text decides the width, so a width set by hand is ignored.
  if (autosize_) return;
  label_.resize(v, label_.height());
  liste_.AscenseurH().Disposer();
}

void TInfosLibelle::SetAutosize(bool v) {
  autosize_ = v;
  // Switching autosize off keeps the width reached so far.
  if (!v) return;
  label_.resize(TSVRetaillageObjet::LargeurTexte(label_.font(), label_.text()), label_.height());
  liste_.AscenseurH().Disposer();
}

// Goes through the whole list and not just the panel: a visible label is enough to make the
// horizontal panel appear, which takes height from the hosted list.
void TInfosLibelle::SetVisible(bool v) {
  label_.setVisible(v);
  liste_.ActualiserAscenseurs();
}

// --- The list

TSVSkinListe::TSVSkinListe(QWidget* parent) : TSVPanelArrondi(parent), skinnable_(this) {
  skinnable_.SurChangementSkin = [this](TSVbsSkinData& skin) { AppliquerSkin(skin); };
  Arrondi().SetParentRayonCourbure(false);
  Arrondi().SetParentCoinsArrondis(false);
  Arrondi().SetRayonCourbure(8);
  Arrondi().SetCoinsArrondis(Coin(akBasDroit));
  SetBevelOuter(TBevelCut::bvNone);

  bandeau_ = new QWidget(this);
  bandeau_->setAutoFillBackground(true);
  bandeau_->installEventFilter(this);

  liste_ = new TZytStringList(this);
  liste_->SetScrollBars(TScrollStyle::ssNone);
  // ListeSkineeHote refuses a list without this flag, so it is what lets the hosted list find this
  // panel and its colours.
  liste_->AvecCouleursSkin = true;
  liste_->SetCreateBitmap(TCreateBitmap::cbNone);
  liste_->SetBorderStyle(TBorderStyle::bsNone);
  liste_->setFocusPolicy(Qt::ClickFocus);
  liste_->viewport()->installEventFilter(this);
  liste_->installEventFilter(this);

  // Both panels must exist before SetScrollBars, SetNombreTris and AppliquerCouleurs below, which
  // dereference them.
  ascenseurV_ = new TSVAscenseurVListe(*this);
  ascenseurH_ = new TSVAscenseurHListe(*this);
  libelleExtraction_ = std::make_unique<TInfosLibelle>(*this, *ascenseurH_->LabelExtraction);
  libelleSelection_ = std::make_unique<TInfosLibelle>(*this, *ascenseurH_->LabelSelection);

  SetScrollBars(TScrollStyle::ssBoth);
  // SetNombreTris hides the strip and redoes the layout when the number differs from the current
  // one, so the field must not already be 0 here.
  nombreTris_ = 2;
  SetNombreTris(0);

  RelayerEvenements();
  AccrocherGlisser(*this);

  // Passing false also means the virtual creation colours are not asked for while a derived class
  // is still unconstructed.
  AppliquerCouleurs(JeuxCouleursPredefinis()[kJeuListe], false);
  resize(liste_->ColCount() * liste_->DefaultColWidth(), liste_->RowCount() * liste_->DefaultRowHeight());
}

TSVSkinListe::~TSVSkinListe() {
  // The list's relays point here: cut before the children go.
  for (const auto& couper : coupures_) couper();
}

// Stores the set in jeu_ and hands its colours to the panel, the list, the bars, the labels, the
// strip and the menu. Pictures are not touched here: AppliquerSkin converts them afterwards and
// needs the previous jeu_ for it.
void TSVSkinListe::AppliquerCouleurs(const TJeuxCouleurs& jeu, bool skin) {
  jeu_ = jeu;
  const auto& c = jeu.Couleurs;
  SetColor(c[3]);
  liste_->SetFixedColor(c[0]);
  liste_->SetCouleurTexteFixe(c[5]);
  liste_->SetColor(0xFFFFFF);
  liste_->SetCouleurSelection(CouleurSysteme(TCouleurSysteme::Surbrillance));
  liste_->SetCouleurFondHorsCellules(c[0]);
  liste_->SetCouleurLignes(c[3]);
  liste_->SetCouleurLignesFixes(c[3]);
  // Before a skin the creation row stays white with its own text colour.
  liste_->SetCreateColor(skin ? CouleurCreation() : TColor(0xFFFFFF));
  if (skin) liste_->SetCouleurTexteCreation(CouleurTexteCreation());
  ascenseurV_->SetColor(c[3]);
  ascenseurH_->SetColor(c[3]);
  Colorer(*ascenseurH_->LabelExtraction, c[5], 0xFFFFFF);
  Colorer(*ascenseurH_->LabelSelection, 0x808080, 0xFFFFFF);
  QPalette p = bandeau_->palette();
  p.setColor(QPalette::Window, CouleurQt(c[0]));
  bandeau_->setPalette(p);
  // The menu may not exist yet; ConstruireMenuTris then takes the same colours from jeu_ when it
  // creates one.
  if (menuTris_) {
    menuTris_->Color = menuTris_->BarColor = c[3];
    menuTris_->SelectedColor = c[5];
    menuTris_->SelectedBorderColor = c[3];
  }
  update();
}

void TSVSkinListe::AppliquerSkin(TSVbsSkinData& skin) {
  // Copied first, because AppliquerCouleurs overwrites jeu_ while the button pictures are still
  // drawn in the old set.
  const TJeuxCouleurs avant = jeu_;
  AppliquerCouleurs(skin.SkinJeuxCouleurs(), true);
  // The pictures of the buttons and cursors follow the skin's colours.
  const auto recolorer = [&](TSVFlatBoutonImage* b) {
    if (!b) return;
    QImage image = b->BandeImages();
    RecolorerImage(image, avant, jeu_);
    b->SetImage(image);
  };
  recolorer(ascenseurV_->BoutonCle);
  recolorer(ascenseurV_->BoutonDeploiement);
  recolorer(ascenseurV_->BoutonStat);
  for (TSVFlatBoutonImage* b : ascenseurV_->BoutonsNiveau) recolorer(b);
  // Buttons are converted from their present picture, but cursors start again from the loaded one,
  // so the source set here is the predefined one and not avant.
  for (TCurseurTriSkin* c : curseurs_)
    if (c) {
      QImage image = ImageTransparente(ChargerImage("TriCurseur"));
      RecolorerImage(image, JeuxCouleursPredefinis()[kJeuListe], jeu_);
      c->AppliquerImage(image);
    }
}

// --- Layout

TScrollStyle TSVSkinListe::ScrollBars() const {
  return barreV_ && barreH_ ? TScrollStyle::ssBoth
         : barreV_          ? TScrollStyle::ssVertical
         : barreH_          ? TScrollStyle::ssHorizontal
                            : TScrollStyle::ssNone;
}

// The two flags record which bars were asked for. A panel can stay visible without its bar when it
// carries a label or a button, so its visibility is left to ActualiserAscenseurs.
void TSVSkinListe::SetScrollBars(TScrollStyle v) {
  barreV_ = v == TScrollStyle::ssVertical || v == TScrollStyle::ssBoth;
  barreH_ = v == TScrollStyle::ssHorizontal || v == TScrollStyle::ssBoth;
  ascenseurV_->Barre().setVisible(barreV_);
  ascenseurH_->Barre().setVisible(barreH_);
  ActualiserAscenseurs();
}

void TSVSkinListe::ActualiserAscenseurs() {
  // isVisibleTo tells whether the widget would show once its parent does, so the answer holds even
  // before the screen is displayed. An absent button counts as hidden.
  const auto visible = [](QWidget* w) { return w && w->isVisibleTo(w->parentWidget()); };
  ascenseurH_->setVisible(visible(&ascenseurH_->Barre()) || visible(ascenseurH_->LabelExtraction) ||
                          visible(ascenseurH_->LabelSelection));
  ascenseurV_->setVisible(visible(&ascenseurV_->Barre()) || visible(ascenseurV_->BoutonCle) ||
                          visible(ascenseurV_->BoutonDeploiement) || visible(ascenseurV_->BoutonStat) ||
                          nombreNiveaux_ > 0);
  ascenseurH_->Disposer();
  ascenseurV_->Disposer();
  // The corner between the two bars is the rounded one.
  const bool deux = ascenseurH_->isVisibleTo(this) && ascenseurV_->isVisibleTo(this);
  Arrondi().SetCoinsArrondis(deux ? Coin(akBasDroit) : 0);
  Disposer();
}

// Places the children by hand: the strip takes 13 pixels plus 1 of gap, each scroll panel 17. At
// 200 by 100 with everything shown, the strip is at (1, 1) sized 198 by 13, the vertical panel at
// (183, 14) sized 17 by 69, the horizontal one at (0, 83) sized 183 by 17, and the list at (1, 15)
// sized 182 by 68. Sizes are held at 0 or more when the panel is too small.
void TSVSkinListe::Disposer() {
  const int W = width(), H = height();
  const bool bandeau = bandeau_->isVisibleTo(this);
  const int S = bandeau ? 13 : 0, s = bandeau ? 1 : 0;
  const bool v = ascenseurV_->isVisibleTo(this), h = ascenseurH_->isVisibleTo(this);
  const int V = v ? 17 : 0, B = h ? 17 : 0;
  bandeau_->setGeometry(1, 1, std::max(0, W - 2), S);
  ascenseurV_->setGeometry(W - V, S + s, V, std::max(0, H - B - s * (S + 1)));
  ascenseurH_->setGeometry(0, H - B, std::max(0, W - V), B);
  const int T = s + S + 1;
  liste_->setGeometry(1, T, std::max(0, v ? W - 18 : W - 2), std::max(0, h ? H - T - 17 : H - T - 1));
  // Comes last, because the cursors stand on columns of the list that has just been placed.
  ReplacerCurseursTri();
}

// Both ranges are computed before the thumbs are placed, since a thumb position has meaning within
// its range. Disposer should have run first when the size has changed, as in resizeEvent.
void TSVSkinListe::RecalculerDefilement() {
  ascenseurV_->Recalculer();
  ascenseurH_->Recalculer();
  ascenseurV_->SynchroniserPosition();
  ascenseurH_->SynchroniserPosition();
}

void TSVSkinListe::resizeEvent(QResizeEvent* e) {
  TSVPanelArrondi::resizeEvent(e);
  ProtegerQt([&] {
    Disposer();
    RecalculerDefilement();
  });
}

// --- Columns and widths

std::int32_t TSVSkinListe::AjouterColonne(const String& nom, std::int32_t largeur, const String& titre) {
  // A name longer than 30 characters is registered under its first 30. The new column widens the
  // list, hence the new horizontal range.
  const std::int32_t n = liste_->AjouterColonne(nom.substr(0, 30), largeur, {}, {}, {}, {}, titre);
  ascenseurH_->Recalculer();
  return n;
}

// The panel width at which the columns fit without scrolling. Columns of 100, 50 and 50 with lines
// of 1 and a 17 pixel vertical panel give 1 + 202 + 17 = 220, and a single border adds 4. No line
// is counted after the last column.
int TSVSkinListe::LargeurNecessaire() {
  TypeInfosDessinListe I;
  liste_->CalculerInfosFixes(I);
  int l = 1;
  for (int c = 0; c < liste_->ColCount(); ++c) l += liste_->GetColWidths(c) + (c + 1 < liste_->ColCount() ? I.LargeurLigneHorizontale : 0);
  l += ascenseurV_->isVisibleTo(this) ? ascenseurV_->width() : 1;
  if (liste_->BorderStyle() == TBorderStyle::bsSingle) l += 4;
  return l;
}

// The same sum as LargeurNecessaire with the columns themselves at width 0, leaving the lines, the
// margins, the vertical panel and the border.
int TSVSkinListe::LargeurMinimale() {
  TypeInfosDessinListe I;
  liste_->CalculerInfosFixes(I);
  int l = 1 + std::max(0, liste_->ColCount() - 1) * I.LargeurLigneHorizontale;
  l += ascenseurV_->isVisibleTo(this) ? ascenseurV_->width() : 1;
  if (liste_->BorderStyle() == TBorderStyle::bsSingle) l += 4;
  return l;
}

// The width that makes this column absorb the difference between the panel and what the columns
// need. In a panel of 300 that needs 220, a column of 50 becomes 130. The result is not bounded
// and can be negative when the panel is much too narrow.
int TSVSkinListe::LargeurColonneAjustee(int numero) {
  return width() + liste_->LargeurColonne(numero) - LargeurNecessaire();
}

int TSVSkinListe::LargeurColonneAjusteeParNom(const String& nom) {
  const int n = liste_->NumeroColonneParNom(nom);
  // An unknown name gives 0.
  return n == -1 ? 0 : LargeurColonneAjustee(n);
}

int TSVSkinListe::XColonne(const String& nom) { return liste_->PositionColonne(nom); }

// Fixed columns do not scroll, so an x over them is returned as it is. Beyond them the widths and
// lines of the columns scrolled off on the left are added: with FixedCols 1, LeftCol 3, columns 1
// and 2 of 60 and 40 and lines of 1, x 200 becomes 302.
int TSVSkinListe::XBandeauVersListe(int x) {
  TypeInfosDessinListe I;
  liste_->CalculerInfosFixes(I);
  if (x < I.LimiteColonnesFixes) return x;
  int decalage = 0;
  for (int c = liste_->FixedCols(); c < liste_->LeftCol(); ++c) decalage += liste_->GetColWidths(c) + I.LargeurLigneVerticale;
  return x + decalage;
}

// The reverse of XBandeauVersListe: with the same figures 302 comes back as 200. A position in a
// scrolled-off column gives an x left of the fixed limit, possibly negative.
int TSVSkinListe::XListeVersBandeau(int x) {
  TypeInfosDessinListe I;
  liste_->CalculerInfosFixes(I);
  if (x < I.LimiteColonnesFixes) return x;
  int decalage = 0;
  for (int c = liste_->FixedCols(); c < liste_->LeftCol(); ++c) decalage += liste_->GetColWidths(c) + I.LargeurLigneVerticale;
  return x - decalage;
}

// --- Sort cursors

void TSVSkinListe::SetNombreTris(int n) {
  // Numbers outside 0 to 2 are brought back to the nearest bound.
  n = std::clamp(n, 0, 2);
  if (n != nombreTris_) {
    nombreTris_ = n;
    for (int i = 1; i <= 2; ++i) {
      // Surplus cursors are hidden and not deleted, so they keep their column and reappear with
      // it.
      if (i > n) {
        if (curseurs_[std::size_t(i - 1)]) curseurs_[std::size_t(i - 1)]->hide();
        continue;
      }
      // A cursor is created the first time it is needed. It takes the skin's colours at once,
      // because AppliquerSkin reaches the cursors that exist when it runs.
      if (!curseurs_[std::size_t(i - 1)]) {
        auto* c = new TCurseurTriSkin(*this, i);
        if (TSVbsSkinData* skin = skinnable_.GetSVSkinData()) {
          QImage image = ImageTransparente(ChargerImage("TriCurseur"));
          RecolorerImage(image, JeuxCouleursPredefinis()[kJeuListe], skin->SkinJeuxCouleurs());
          c->AppliquerImage(image);
        }
        // eventFilter applies the same height whenever the strip is resized: 13 gives 11.
        c->resize(c->width(), std::max(0, bandeau_->height() - 2));
        curseurs_[std::size_t(i - 1)] = c;
      }
      curseurs_[std::size_t(i - 1)]->show();
    }
    // The strip's visibility must be settled before Disposer, which reads it to reserve the space.
    bandeau_->setVisible(n > 0);
    Disposer();
  }
  // Runs even when the number is unchanged, which refreshes the menu texts from the cursor labels.
  ConstruireMenuTris();
}

String TSVSkinListe::ColonneTri(int i) const {
  // Empty when the cursor was not created or stands on no column.
  TCurseurTriSkin* c = CurseurTri(i);
  if (!c || c->Colonne() <= 0) return {};
  String nom;
  liste_->NomColonne(c->Colonne(), nom);
  return nom;
}

void TSVSkinListe::SetColonneTri(int i, const String& nom) {
  if (i != 1 && i != 2) return;
  // Asking for a cursor that does not exist raises the number of sorts: cursor 2 on a list without
  // sorts creates both. After this the pointer used below is not null.
  if (!CurseurTri(i)) {
    const int n = nombreTris_;
    SetNombreTris(std::max(n, i));
  }
  CurseurTri(i)->PlacerSurColonneParNom(nom);
}

void TSVSkinListe::ConstruireMenuTris() {
  // The menu is first created at two sorts, since a single cursor needs no choice. Once created,
  // it is refilled even if the number drops.
  if (!menuTris_ && nombreTris_ < 2) return;
  if (!menuTris_) {
    menuTris_ = std::make_unique<TSVPopupMenu>(this);
    menuTris_->Degrade = false;
    menuTris_->BarWidth = 10;
    const auto& c = jeu_.Couleurs;
    menuTris_->Color = menuTris_->BarColor = c[3];
    menuTris_->SelectedColor = c[5];
    menuTris_->SelectedBorderColor = c[3];
  }
  menuTris_->clear();
  for (int i = 1; i <= nombreTris_; ++i) {
    TCurseurTriSkin* c = CurseurTri(i);
    const QString texte = c && !c->Libelle->text().isEmpty() ? c->Libelle->text() : QStringLiteral("Trier");
    menuTris_->AjouterItem(DepuisQString(texte), [this, i] { ChoisirTriMenu(i); });
  }
}

void TSVSkinListe::ReplacerCurseursTri() {
  TCurseurTriSkin *c1 = curseurs_[0], *c2 = curseurs_[1];
  // A hidden column sends its cursor to a neighbour, so each cursor is told to avoid the other's
  // column while both are placed again. The mark is cleared at the end, because a later move onto
  // the other's column is allowed and ChangerTri treats it as an exchange.
  if (c1 && c2) {
    c1->ColonneAEviter = c2->Colonne();
    c2->ColonneAEviter = c1->Colonne();
  }
  for (TCurseurTriSkin* c : curseurs_)
    if (c && c->Colonne() > 0) c->PlacerSurColonne(c->Colonne());
  for (TCurseurTriSkin* c : curseurs_)
    if (c) c->ColonneAEviter = 0;
}

// Decides which event a cursor move raises. With two sorts both cursors must stand on a column
// before a sort is announced, with one sort the first is enough; an unchanged column passes in
// either case. `force` makes the same column count as a change.
void TSVSkinListe::ChangerTri(TCurseurTriSkin& curseur, bool force, int precedente, int nouvelle) {
  if (nombreTris_ == 0 || (curseur.Numero() == 2 && nombreTris_ < 2)) return;
  const bool inchange = !force && nouvelle == precedente;
  bool places;
  if (nombreTris_ == 2) {
    TCurseurTriSkin* c1 = curseurs_[0];
    TCurseurTriSkin* c2 = curseurs_[1];
    places = c1 && c2 && c1->Colonne() > 0 && c2->Colonne() > 0;
    TCurseurTriSkin* autre = curseur.Numero() == 2 ? c1 : c2;
    // With cursor 1 on column 3 and cursor 2 on column 5, moving cursor 1 to 5 sends cursor 2 to
    // 3. Clearing `places` then makes this call return without raising an event itself.
    if (autre && nouvelle != precedente && autre->Colonne() == nouvelle && precedente > 0) {
      // Taken the other's column: the other moves to the one left.
      autre->ColonneAEviter = nouvelle;
      autre->PlacerSurColonne(precedente);
      autre->ColonneAEviter = 0;
      places = false;
    }
  } else {
    places = curseurs_[0] && curseurs_[0]->Colonne() > 0;
  }
  if (!places && !inchange) return;
  if (places || inchange) {
    const TTris tris = Tris;
    // Choosing the column a cursor already stands on reverses the order when the user did it; the
    // same placement made by the program asks for an ordinary sort.
    if (inchange && ActionUtilisateurTri) {
      if (SurInverserTri) SurInverserTri(*this, tris);
    } else if (SurTrierColonnes) {
      SurTrierColonnes(*this, tris);
    }
  }
  // The flag serves for one decision, so a later placement by the program is not taken for the
  // user's.
  ActionUtilisateurTri = false;
  liste_->viewport()->update();
  liste_->RendreSelectionVisible();
}

// Strip and list both start at x 1, so the strip's x needs correcting for scrolling alone. The
// column name is kept in ColonneCliquee because, with two sorts, the choice of cursor comes later
// from the menu.
void TSVSkinListe::ChoisirColonneBandeau(int x) {
  String nom;
  liste_->NomColonneAuPoint(XBandeauVersListe(x), nom);
  ColonneCliquee = VersQString(nom);
  if (nombreTris_ == 1) ChoisirTriMenu(1);
  else if (nombreTris_ == 2 && menuTris_) menuTris_->Popup(bandeau_->mapToGlobal(QPoint(x, bandeau_->height())));
}

void TSVSkinListe::ChoisirTriMenu(int numero) {
  // Raised around the placement so that ChangerTri can recognise a user action, and lowered
  // afterwards because ChangerTri can return before clearing it.
  ActionUtilisateurTri = true;
  if (TCurseurTriSkin* c = CurseurTri(numero)) c->PlacerSurColonneParNom(DepuisQString(ColonneCliquee));
  ActionUtilisateurTri = false;
}

// --- Buttons and levels

TSVFlatBoutonImage* TSVSkinListe::CreerBouton(const String& nom) {
  auto* b = new TSVFlatBoutonImage(ascenseurV_);
  // The loaded picture is in the colours of set 3. Bringing it to the skin's set now keeps the
  // button in step with jeu_, which AppliquerSkin takes as the source of its next conversion.
  QImage image = FacesBouton(ChargerImage(nom), b->TransparentColor());
  if (TSVbsSkinData* skin = skinnable_.GetSVSkinData())
    RecolorerImage(image, JeuxCouleursPredefinis()[kJeuListe], skin->SkinJeuxCouleurs());
  b->SetImage(image);
  // Added after construction, the button has to be hooked here for drags over it to reach the
  // list.
  AccrocherGlisser(*b);
  return b;
}

namespace {

bool Montre(const QWidget* w) { return w && w->isVisibleTo(w->parentWidget()); }

}  // namespace

bool TSVSkinListe::AvecBoutonCle() const { return Montre(ascenseurV_->BoutonCle); }
bool TSVSkinListe::AvecBoutonDeploiement() const { return Montre(ascenseurV_->BoutonDeploiement); }
bool TSVSkinListe::AvecBoutonStat() const { return Montre(ascenseurV_->BoutonStat); }

void TSVSkinListe::SetAvecBoutonCle(bool v) {
  // An existing button is deleted and made anew even when v is true. The pointer is nulled because
  // ActualiserAscenseurs and the getters test it.
  delete ascenseurV_->BoutonCle;
  ascenseurV_->BoutonCle = nullptr;
  if (v) {
    ascenseurV_->BoutonCle = CreerBouton("ClefPourListe");
    ascenseurV_->BoutonCle->OnClick = [this](TSVFlatBoutonImage&) {
      if (OnBoutonCleClick) OnBoutonCleClick(*this);
    };
    // Qt keeps a child added to an already visible parent hidden until it is shown explicitly, and
    // the panel's own visibility depends on this button.
    ascenseurV_->BoutonCle->show();
  }
  ActualiserAscenseurs();
}

void TSVSkinListe::SetAvecBoutonDeploiement(bool v) {
  delete ascenseurV_->BoutonDeploiement;
  ascenseurV_->BoutonDeploiement = nullptr;
  if (v) {
    auto* b = CreerBouton("DeployerPourListe");
    // Its group differs from the statistics button's, so the two pressed states stay independent.
    // EstDeployee reads this state, and recreating the button loses it.
    b->GroupIndex = 2;
    b->SetAllowAllUp(true);
    b->OnClick = [this](TSVFlatBoutonImage&) {
      if (OnBoutonDeploiementClick) OnBoutonDeploiementClick(*this);
    };
    b->show();
    ascenseurV_->BoutonDeploiement = b;
  }
  ActualiserAscenseurs();
}

void TSVSkinListe::SetAvecBoutonStat(bool v) {
  delete ascenseurV_->BoutonStat;
  ascenseurV_->BoutonStat = nullptr;
  if (v) {
    auto* b = CreerBouton("BtnListeVide");
    b->SetCaption(QStringLiteral("%"));
    b->setFont(PoliceEcran("Arial", 9, true));
    b->GroupIndex = 3;
    b->SetAllowAllUp(true);
    b->OnClick = [this](TSVFlatBoutonImage&) {
      if (OnBoutonStatClick) OnBoutonStatClick(*this);
    };
    b->show();
    ascenseurV_->BoutonStat = b;
  }
  ActualiserAscenseurs();
}

bool TSVSkinListe::EstDeployee() const { return ascenseurV_->BoutonDeploiement && ascenseurV_->BoutonDeploiement->GetEnfonce(); }
void TSVSkinListe::SetEstDeployee(bool v) {
  // Without the button the value is dropped, and EstDeployee stays false.
  if (ascenseurV_->BoutonDeploiement) ascenseurV_->BoutonDeploiement->SetEnfonce(v);
}
bool TSVSkinListe::EstStatistique() const { return ascenseurV_->BoutonStat && ascenseurV_->BoutonStat->GetEnfonce(); }
void TSVSkinListe::SetEstStatistique(bool v) {
  if (ascenseurV_->BoutonStat) ascenseurV_->BoutonStat->SetEnfonce(v);
}

void TSVSkinListe::SetNombreNiveaux(int n) {
  // A number outside 0 to 5 is ignored, not clamped, and an unchanged one keeps the existing
  // buttons.
  if (n < 0 || n > 5 || n == nombreNiveaux_) return;
  for (int i = 0; i < 5; ++i) {
    delete ascenseurV_->BoutonsNiveau[std::size_t(i)];
    ascenseurV_->BoutonsNiveau[std::size_t(i)] = nullptr;
  }
  nombreNiveaux_ = n;
  if (n == 0) {
    // The no-accumulation button survives a change from one number of levels to another and goes
    // when no level is left.
    delete ascenseurV_->BoutonsNiveau[5];
    ascenseurV_->BoutonsNiveau[5] = nullptr;
  } else {
    for (int i = 0; i < n; ++i) {
      TSVFlatBoutonImage* b = CreerBouton(kImagesNiveaux[i]);
      b->resize(15, 15);
      b->setProperty("vrTag", i);
      b->OnClick = [this, i](TSVFlatBoutonImage&) { CliquerNiveau(i); };
      b->show();
      ascenseurV_->BoutonsNiveau[std::size_t(i)] = b;
    }
  }
  LegenderNiveaux();
  // -1 marks the level as unset, which lets SetNiveauCourant accept 0 even without the
  // no-accumulation button. The starting level is then 0 for no levels and 1 for one to five.
  niveauCourant_ = -1;
  SetNiveauCourant(n < 2 ? n : 1);
}

void TSVSkinListe::LegenderNiveaux() {
  for (int i = 0; i < 5; ++i)
    if (TSVFlatBoutonImage* b = ascenseurV_->BoutonsNiveau[std::size_t(i)]; Montre(b)) {
      b->setFont(PoliceEcran("Arial", 8, true));
      // Captions count down: three levels read 3, 2, 1 from button 0 on, the values CliquerNiveau
      // derives from the tags.
      b->SetCaption(QString::number(nombreNiveaux_ - i));
      b->update();
    }
  if (nombreNiveaux_ == 0) SetAvecBoutonSansCumul(false);
  ActualiserAscenseurs();
}

void TSVSkinListe::SetNiveauCourant(int v) {
  // Refuses a level outside 0 to the number of levels. Level 0 also needs the no-accumulation
  // button to be shown, except just after SetNombreNiveaux has reset the level. No event is
  // raised.
  if (v < 0 || v > nombreNiveaux_ || v == niveauCourant_) return;
  if (v == 0 && !AvecBoutonSansCumul() && niveauCourant_ != -1) return;
  niveauCourant_ = v;
}

bool TSVSkinListe::AvecBoutonSansCumul() const { return Montre(ascenseurV_->BoutonsNiveau[5]); }

void TSVSkinListe::SetAvecBoutonSansCumul(bool v) {
  if (v && nombreNiveaux_ == 0) return;
  // A reference to the array slot, so the button created below is stored there. Once created it is
  // hidden or shown, not deleted.
  TSVFlatBoutonImage*& b = ascenseurV_->BoutonsNiveau[5];
  if (b) {
    b->setVisible(v);
  } else if (v) {
    b = CreerBouton("CumulSans");
    b->resize(15, 15);
    b->setProperty("vrTag", 5);
    b->OnClick = [this](TSVFlatBoutonImage&) { CliquerNiveau(5); };
    b->show();
  }
  ActualiserAscenseurs();
}

void TSVSkinListe::CliquerNiveau(int tag) {
  // With three levels, tag 0 gives level 3, tag 2 gives level 1, and tag 5 gives 0 for no
  // accumulation.
  const int v = tag == 5 ? 0 : nombreNiveaux_ - tag;
  if (v >= 0 && v <= nombreNiveaux_) niveauCourant_ = v;
  // Raised even when the level clicked is already the current one; the handler can read
  // NiveauCourant, which is set by now.
  if (OnBoutonNiveauClick) OnBoutonNiveauClick(*this);
}

// --- Counts, hints, menu

void TSVSkinListe::ActualiserCompteurs() {
  // A count is written to a label that is shown and still automatic; clearing Automatique leaves
  // the caption to the screen. Fixed rows are not counted: 101 rows with one header give 100.
  if (libelleExtraction_->Visible() && libelleExtraction_->Automatique)
    libelleExtraction_->SetCaption(QString::number(liste_->RowCount() - liste_->FixedRows()));
  if (libelleSelection_->Visible() && libelleSelection_->Automatique)
    libelleSelection_->SetCaption(QString::number(liste_->NombreLignesSelectionnees()));
  if (SurAfficherInfos) SurAfficherInfos(*this);
}

void TSVSkinListe::SuivreHint(int x, int y) {
  const TListCoord cellule = liste_->CelluleSouris(x, y);
  // Columns and data rows are counted from 1 here. With one fixed row, cell row 1 is data row 1
  // and the header gives 0, which clears the hint below.
  const int c = cellule.X + 1, l = cellule.Y - liste_->FixedRows() + 1;
  const auto effacer = [&] {
    liste_->Hint.clear();
    QToolTip::hideText();
    DerniereColonneBulle = DerniereLigneBulle = 0;
  };
  if (!liste_->ShowHint || c < 1 || l < 1) return effacer();
  // The hint for this cell is already up, so moving within the cell does not call the handlers
  // again.
  if (c == DerniereColonneBulle && l == DerniereLigneBulle) return;
  String colonne;
  int marge = 0;
  QString texte;
  if (SurAccederHint) {
    SurAccederHint(*this, c, l, colonne, marge, texte);
    liste_->Hint = texte;
  }
  // A handler that answers true shows the hint without measuring. Otherwise it is shown when text
  // and margin exceed the column width less 4: in a column of 100 with a margin of 6, a text of 90
  // hides it and one of 91 shows it.
  if (!SurAutoriserHint || !SurAutoriserHint(*this, l, colonne)) {
    const int largeur = TSVRetaillageObjet::LargeurTexte(liste_->font(), liste_->Hint) + marge;
    if (largeur <= liste_->LargeurColonneParNom(colonne) - 4) return effacer();
  }
  QToolTip::showText(liste_->viewport()->mapToGlobal(QPoint(x, y)), liste_->Hint, liste_->viewport());
  DerniereColonneBulle = c;
  DerniereLigneBulle = l;
}

// The result says whether the request was handled, not whether a menu opened: a click on an
// unselected row opens nothing and still returns true, so eventFilter consumes the event.
bool TSVSkinListe::OuvrirMenuContextuel(const QPoint* souris) {
  if (!PopupMenu) return false;
  if (!souris) {
    PopupMenu(mapToGlobal(QPoint(0, 0)));
    return true;
  }
  const TListCoord cellule = liste_->CelluleSouris(souris->x(), souris->y());
  const int ligne = cellule.Y - liste_->FixedRows() + 1;
  if (ligne >= 1 && liste_->EstLigneSelectionnee(ligne)) PopupMenu(liste_->viewport()->mapToGlobal(*souris));
  return true;
}

bool TSVSkinListe::eventFilter(QObject* objet, QEvent* e) {
  // Drag events are offered first, and one that is taken goes no further.
  if (RelayerGlisser(objet, e)) return true;
  if (objet == bandeau_) {
    if (e->type() == QEvent::Resize)
      for (TCurseurTriSkin* c : curseurs_)
        if (c) c->resize(c->width(), std::max(0, bandeau_->height() - 2));
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
      ProtegerQt([&] { ChoisirColonneBandeau(int(static_cast<QMouseEvent*>(e)->position().x())); });
    // The strip's events are observed but not consumed here, so the strip still receives them.
    return false;
  }
  if (objet == liste_->viewport() && e->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
    ProtegerQt([&] { SuivreHint(p.x(), p.y()); });
  }
  if ((objet == liste_ || objet == liste_->viewport()) && e->type() == QEvent::ContextMenu && PopupMenu) {
    auto* m = static_cast<QContextMenuEvent*>(e);
    bool pris = false;
    ProtegerQt([&] {
      if (m->reason() == QContextMenuEvent::Keyboard) {
        pris = OuvrirMenuContextuel(nullptr);
      } else {
        // The position is relative to the widget that got the event, while the cell lookup uses
        // viewport coordinates.
        const QPoint p = objet == liste_ ? liste_->viewport()->mapFrom(liste_, m->pos()) : m->pos();
        pris = OuvrirMenuContextuel(&p);
      }
    });
    if (pris) return true;
  }
  if (objet == liste_->viewport() && e->type() == QEvent::Enter) {
    liste_->Hint.clear();
    QToolTip::hideText();
  }
  return TSVPanelArrondi::eventFilter(objet, e);
}

TSVSkinListe* TSVSkinListe::ListeSkineeHote(const TZytCustomList& liste) {
  // The host is found through the direct parent, so a flagged list placed in another container has
  // none.
  if (!liste.AvecCouleursSkin) return nullptr;
  return dynamic_cast<TSVSkinListe*>(liste.parentWidget());
}

TColor TSVSkinListe::CouleurListeSkinee(const TZytCustomList& liste) {
  TSVSkinListe* hote = ListeSkineeHote(liste);
  if (!hote) return 0xFFFFFF;
  TSVbsSkinData* skin = hote->SVSkinInformations().GetSVSkinData();
  return skin ? skin->Couleur(1) : 0x808080;
}
