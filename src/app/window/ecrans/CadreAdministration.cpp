/*
 * Gives the administration screens their common frame: a title panel, a skinned list and a row of
 * buttons under it. The list's fixed rows are the title rows and, where records can be created,
 * one creation row; LigneModele and LigneGrille convert between grid rows and model rows, so the
 * painters and editors given to AjouterColonne work on model rows. The frame also follows the
 * record being edited: TSuiviSaisie notes its number, VerifierSaisie ends the edit when the record
 * is gone, and Disparu tells the user.
 */
#include "app/window/ecrans/CadreAdministration.h"

#include <QPainter>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/TexteQt.h"
#include "kernel/system/Dialogues.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/Saisies.h"
#include "ui/kit/TexteKit.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PanneauSkin.h"
#include "ui/skin/SkinData.h"

TCadreAdministration::TCadreAdministration(QWidget* parent, TSVbsSkinData* skin, const String& cleTitre,
                                           int lignesTitre, bool creation)
    : TSVSkinFrame(parent, skin), lignesFixes_(lignesTitre + (creation ? 1 : 0)) {
  PanelPrincipal = new TSVSkinPanel(this);
  PanelPrincipal->setObjectName("PanelPrincipal");
  PanelTitreListe = new TSVSkinPanelTitre(PanelPrincipal);
  PanelTitreListe->setObjectName("PanelTitreListe");
  PanelTitreListe->SetCaption(VersQString(" " + TraduireCle(cleTitre.c_str())));
  ListeSkin = new TSVSkinListe(PanelPrincipal);
  TZytStringList& l = Liste();
  l.SetFixedCols(0);
  l.SetFixedRows(lignesFixes_);
  l.SetRowCount(lignesFixes_);
  l.LignesTitreUnies = lignesTitre;
  l.SetOptions(TListOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  l.AvecCouleursSkin = true;
  // Rows are found by the grid row the list paints: no current record to
  // move, so the access events only say whether the row exists.
  l.SurAccederAuPremier = [this](TZytCustomList&, TListCoord c) { return LigneModele(c.Y) >= 0; };
  l.SurAvancer = l.SurAccederAuPremier;
  // Without a skin the parts are left as made, and CouleurJeu falls back on the default colour
  // set.
  if (skin) {
    PanelPrincipal->SetSkin(skin);
    PanelTitreListe->SetSkin(skin);
    ListeSkin->SVSkinInformations().SetSVSkinData(skin);
  }
}

TZytStringList& TCadreAdministration::Liste() { return ListeSkin->Liste(); }

void TCadreAdministration::DonnerAide(TSVSkinPanelTitre& titre, const char* identifiant) {
  titre.SetIdentifiantAide(identifiant);
  titre.SetBoutonAide(true);
}

// Answers -1 for a title row, the creation row or a row past the end. With 3 fixed rows out of 8,
// grid rows 3 to 7 give 0 to 4, while 2 and 8 give -1.
std::int32_t TCadreAdministration::LigneModele(std::int32_t ligneGrille) {
  const std::int32_t l = ligneGrille - lignesFixes_;
  return l >= 0 && ligneGrille < Liste().RowCount() ? l : -1;
}

// The plain inverse, with no check of the range: the caller passes a row that exists.
std::int32_t TCadreAdministration::LigneGrille(std::int32_t ligneModele) { return ligneModele + lignesFixes_; }

std::vector<std::int32_t> TCadreAdministration::LignesSelectionnees() {
  std::vector<std::int32_t> lignes;
  for (std::int32_t rang = 1; rang <= Liste().NombreLignesSelectionnees(); ++rang)
    lignes.push_back(Liste().LigneSelectionnee(rang) - 1);
  return lignes;
}

// Adds a column from a painter and an editor that may each be empty: without a painter the cells
// get no drawing from here, and without an editor the column is read-only. The translated heading
// is also kept in Entetes under the column's name.
void TCadreAdministration::AjouterColonne(const String& nom, std::int32_t largeur, const char* cleEntete,
                                          const char* cleTitre, TPeintreCellule peindre, TEditeurCellule editer) {
  const QString entete = VersQString(TraduireCle(cleEntete));
  Entetes[nom] = entete;
  // The title text over both title rows, which make one area (no line
  // between them): each title cell draws its part of it, clipped to itself
  // and, below the first, to the line's place above it.
  auto titre = [this, entete](TZytCustomList& liste, std::int32_t col, std::int32_t lig, QRect& r,
                              TListZytDrawState) {
    QPainter* p = liste.Canvas();
    if (!p) return;
    // The creation row is the last fixed row and does not belong to the title, so it is taken off
    // while the list has that option.
    const std::int32_t titres = lignesFixes_ - (liste.ZytOptions().Contient(AvecCreation) ? 1 : 0);
    const QRect zone = liste.RectangleCellules(col, 0, col, std::max(0, titres - 1));
    p->save();
    p->setClipRect(lig > 0 ? QRect(QPoint(r.left(), liste.RectangleCellules(col, lig - 1, col, lig - 1).bottom() + 1),
                                   r.bottomRight())
                           : r);
    QFont gras = p->font();
    gras.setBold(true);
    p->setFont(gras);
    // White goes first, one pixel down and to the right, and the real colour over it; the other
    // way round the white would cover the text.
    p->setPen(Qt::white);
    EcrireTexte(*p, zone.translated(1, 1), entete, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    p->setPen(CouleurQt(liste.GetCouleurTexteFixe()));
    EcrireTexte(*p, zone, entete, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    p->restore();
  };
  auto donnee = [this, peindre](TZytCustomList& liste, std::int32_t, std::int32_t lig, QRect& r,
                                TListZytDrawState etat) {
    QPainter* p = liste.Canvas();
    const std::int32_t ligne = LigneModele(lig);
    if (!p || ligne < 0 || !peindre) return;
    p->save();
    peindre(*p, ligne, r, etat.Contient(gdSelected));
    p->restore();
  };
  TEditionColonne edition;
  if (editer)
    edition = [this, editer](TZytCustomList&, std::int32_t col, std::int32_t lig, TypeToucheDeValidation& touche,
                             bool& continuer) {
      // The editor receives -1 on the creation row, meaning a new record: with 3 fixed rows, grid
      // row 2 gives -1 and grid row 3 gives model row 0. The grid position is passed along
      // unchanged.
      const std::int32_t creation = lignesFixes_ - 1;
      editer(lig == creation && Liste().ZytOptions().Contient(AvecCreation) ? -1 : LigneModele(lig), {col, lig},
             touche, continuer);
    };
  Liste().AjouterColonne(nom, largeur, titre, nullptr, donnee, edition, cleTitre ? TraduireCle(cleTitre) : String());
  if (!editer) Liste().Colonne(Liste().NombreColonnes())->Editable = false;
}

// The heading is moved into the painter returned, which can therefore outlive the caller's string.
TPeintreColonne TCadreAdministration::PeintreEnteteGras(QString entete) {
  return [entete = std::move(entete)](TZytCustomList& s, std::int32_t, std::int32_t, QRect& r, TListZytDrawState) {
    if (QPainter* p = s.Canvas()) {
      QFont gras = p->font();
      gras.setBold(true);
      p->setFont(gras);
      EcrireCellule(*p, r, entete, true);
    }
  };
}

// Sets up the list as a plain table with one title row and no list option, hence no creation row,
// and returns it so that the caller can add its columns.
TZytStringList& TCadreAdministration::PreparerListeLecture(TSVSkinListe& hote, const char* nom) {
  TZytStringList& l = hote.Liste();
  l.setObjectName(nom);
  l.SetFixedCols(0);
  l.SetFixedRows(1);
  l.SetZytOptions(TZytOptions{});
  l.AvecCouleursSkin = true;
  return l;
}

void TCadreAdministration::EcrireCellule(QPainter& p, const QRect& r, const QString& texte, bool centre) {
  EcrireTexte(p, QRect(r.left() + 1, r.top() + 2, r.width() - 2, r.height() - 2), texte,
              (centre ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_NOPREFIX);
}

// The shade indexes the colour table directly when there is no skin, so it has to be a valid index
// of Couleurs.
std::int32_t TCadreAdministration::CouleurJeu(int nuance) {
  TSVbsSkinData* skin = ListeSkin->SVSkinInformations().GetSVSkinData();
  return skin ? skin->Couleur(nuance) : JeuxCouleursPredefinis()[kJeuDefaut].Couleurs[std::size_t(nuance)];
}

void TCadreAdministration::Ombrer(QPainter& p, const QRect& r) {
  p.fillRect(r, CouleurQt(TSVSkinListe::CouleurListeSkinee(Liste())));
}

// Places the buttons from right to left in the order given, the first one rightmost. In a frame
// 400 wide, buttons of 100 and 80 start at 298 and 218. The list takes the height left between the
// title and the tallest button.
void TCadreAdministration::Disposer(const std::vector<QWidget*>& boutons) {
  PanelPrincipal->setGeometry(rect());
  const int bord = 2;
  const int largeur = width() - 2 * bord;
  PanelTitreListe->setGeometry(bord, bord, largeur, PanelTitreListe->height());
  // In Qt bottom() is the last pixel inside, so 1 is added to get below the title before the gap
  // of 5.
  const int haut = PanelTitreListe->geometry().bottom() + 1 + 5;
  int hauteurBoutons = 0;
  int droite = bord + largeur;
  for (QWidget* b : boutons) {
    // Visibility is asked relative to the frame, so the layout is also right before the frame
    // itself is shown; a hidden button takes no room.
    if (!b->isVisibleTo(this)) continue;
    hauteurBoutons = std::max(hauteurBoutons, b->height() + 5);
    b->move(droite - b->width(), height() - bord - b->height());
    droite -= b->width();
  }
  // A frame too low for its parts gives the list a height of 0, not a negative one.
  ListeSkin->setGeometry(bord, haut, largeur, std::max(0, height() - haut - bord - hauteurBoutons - 5));
}

void TCadreAdministration::resizeEvent(QResizeEvent* evenement) {
  TSVSkinFrame::resizeEvent(evenement);
  DisposerCadre();
}

// Lives as long as one edit. The frame holds a single number, 0 meaning no existing record to
// follow, so two of these must not overlap: the end of one would stop the other's tracking.
TCadreAdministration::TSuiviSaisie::TSuiviSaisie(TCadreAdministration& cadre, std::int32_t numero) : cadre_(cadre) {
  cadre_.numeroSaisi_ = numero;
  cadre_.disparu_ = false;
}

TCadreAdministration::TSuiviSaisie::~TSuiviSaisie() { cadre_.numeroSaisi_ = 0; }

// True when VerifierSaisie has already seen the record go or when it is missing now; number 0
// counts as present. Each call that answers true shows the message again, so one call per edit is
// enough.
bool TCadreAdministration::TSuiviSaisie::Disparu() {
  if (!cadre_.disparu_ && (cadre_.numeroSaisi_ == 0 || cadre_.Existe(cadre_.numeroSaisi_))) return false;
  AfficherMessage(true, TraduireCle("EcrAdminEnregistrementSupprimeDurantSaisie"), String(), GenreMessageInformation2,
                  BoutonOk);
  return true;
}

void TCadreAdministration::VerifierSaisie() {
  if (numeroSaisi_ == 0 || disparu_ || Existe(numeroSaisi_)) return;
  // The flag is raised before the edit is ended, so that a second call during that step returns at
  // once and Disparu then knows why the edit stopped.
  disparu_ = true;
  TerminerSaisieEnCours(true);
}
