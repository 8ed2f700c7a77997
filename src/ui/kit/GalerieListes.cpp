// The lists' screens in the gallery: fixed rows and columns, right fixed
// columns, the creation row with its indicators and label, a selection,
// grey lines on silver, a column being sized, an entry over a cell, the
// drag ghost in red and green, a title hint and the sort strip.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/Fantome.h"
#include "ui/kit/GalerieKit.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/ListeTriee.h"
#include "ui/kit/Saisies.h"
#include "ui/kit/TexteKit.h"

namespace {

const char* const kNoms[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand",
                             "Leroy", "Moreau", "Simon", "Laurent", "Lefebvre", "Michel", "Garcia", "David"};
const char* const kPrenoms[] = {"Jeanne", "Paul", "Louise", "Hugo", "Emma", "Jules", "Alice", "Louis"};

// A generated table as the owner: its cursor moves with the list's pull.
struct TTableGeneree {
  // The current data row, counted from 0 without the fixed rows. The list's callbacks set it and
  // the cell drawing reads it.
  std::int32_t courante = 0;
  // Computes a cell from the row number alone, so any number of rows costs no storage and each run
  // gives the same text. Row 5 gives "Richard", "Hugo" (35 % 8 = 3), "1005" and "Salle 105". The
  // step of 7 passes through all eight first names before repeating.
  String Cellule(std::int32_t colonne) const {
    switch (colonne) {
      case 1: return kNoms[std::size_t(courante) % std::size(kNoms)];
      case 2: return kPrenoms[std::size_t(courante * 7) % std::size(kPrenoms)];
      case 3: return std::to_string(1000 + courante);
      default: return "Salle " + std::to_string(100 + courante % 30);
    }
  }
};

// Connects the list to the table: the list asks for a row through the two callbacks, then the
// drawing routines read the cells of that row. The callbacks share ownership of the table, which
// therefore lives as long as one of them does.
void Brancher(TZytStringList& l, std::shared_ptr<TTableGeneree> table) {
  l.SurAccederAuPremier = [table](TZytCustomList& s, TListCoord c) {
    table->courante = c.Y - s.FixedRows();
    return true;
  };
  // The row is derived from the coordinate, not incremented, so skipped rows cause no drift.
  // FixedRows() is read at each call, so a screen may change it after the connection.
  l.SurAvancer = [table](TZytCustomList& s, TListCoord c) {
    table->courante = c.Y - s.FixedRows();
    return true;
  };
  // The accented letters are single bytes that VersQString converts. A hexadecimal escape runs on
  // through every hexadecimal digit after it; here the following n and r end it.
  const char* titres[] = {"Nom", "Pr\xE9nom", "Num\xE9ro", "Salle"};
  for (int i = 1; i <= 4; ++i) {
    // The lambda copies the array of pointers, since `titres` disappears on return; the literals
    // themselves remain.
    l.AjouterColonne(
        titres[i - 1], i == 1 ? 90 : 70,
        [i, titres](TZytCustomList& s, std::int32_t, std::int32_t, QRect& r, TListZytDrawState) {
          if (QPainter* p = s.Canvas()) EcrireTexte(*p, r.adjusted(3, 0, -3, 0), VersQString(titres[i - 1]), DT_VCENTER | DT_SINGLELINE);
        },
        nullptr,
        [i, table](TZytCustomList& s, std::int32_t, std::int32_t, QRect& r, TListZytDrawState) {
          // The canvas is tested before use, so a call made without a painter draws nothing.
          if (QPainter* p = s.Canvas())
            EcrireTexte(*p, r.adjusted(3, 0, -3, 0), VersQString(table->Cellule(i)), DT_VCENTER | DT_SINGLELINE);
        },
        nullptr, i == 1 ? "Nom de l'enseignant" : "");
  }
}

std::unique_ptr<QWidget> Planche(int largeur, int hauteur) {
  auto planche = std::make_unique<QWidget>();
  planche->resize(largeur, hauteur);
  planche->setAutoFillBackground(true);
  return planche;
}

// The list belongs to the board, so the returned reference is valid only while the board lives.
// The callbacks are connected before the row count is given, so that the list already has its
// source when it gets its rows.
TZytStringList& Liste(QWidget& planche, QRect geometrie, int lignes) {
  auto* l = new TZytStringList(&planche);
  l->setGeometry(geometrie);
  // A list not shown yet has not laid its viewport out: the cells' places
  // need it.
  QResizeEvent taille(geometrie.size(), QSize());
  QApplication::sendEvent(l, &taille);
  Brancher(*l, std::make_shared<TTableGeneree>());
  l->ActualiserLignes(lignes, 0, 0);
  return *l;
}

// The ghost must have been placed, and so shown, beforehand. The first repaint may resize a bubble
// to its text, the second paints it at that size.
QImage Capturer(TFantome* f) {
  f->repaint();
  f->repaint();
  return f->grab().toImage();
}

// The drag ghost coloured for a deletion and for a move (outside the list),
// and a title hint, drawn side by side.
class TPlancheFantomesListe : public QWidget {
 public:
  // For each still the caption comes before PlacerFantome, which takes the width from it, and the
  // capture before the next creation, which deletes the ghost that `f` points to.
  TPlancheFantomesListe() {
    resize(360, 110);
    setAutoFillBackground(true);
    TInfosListeFantome infos;
    infos.DefaultColWidth = 120;
    infos.DefaultRowHeight = 22;
    infos.ModeEdition = 4;
    TFantome* f = CreerFantomeSelection(infos);
    f->Caption = QStringLiteral("Martin Jeanne");
    f->Couleur = clRed;
    PlacerFantome(QPoint(100, 100), false);
    rouge_ = Capturer(f);
    // Any mode other than 4 makes the creator choose green.
    infos.ModeEdition = 64;
    f = CreerFantomeSelection(infos);
    f->Caption = QStringLiteral("Martin Jeanne");
    f->Couleur = clGreen;
    PlacerFantome(QPoint(100, 100), false);
    vert_ = Capturer(f);
    infos.AvecCouleursSkin = true;
    f = CreerFantomeInfo(infos);
    f->Caption = QStringLiteral("Nom de l'enseignant");
    PlacerFantome(QPoint(100, 100), true);
    titre_ = Capturer(f);
    LibererFantome();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(10, 10, rouge_);
    p.drawImage(10, 50, vert_);
    p.drawImage(160, 10, titre_);
  }

 private:
  QImage rouge_, vert_, titre_;
};

}  // namespace

void EnregistrerEcransListes() {
  EnregistrerEcran("liste-fixes-selection-creation", [] {
    auto planche = Planche(420, 230);
    TZytStringList& l = Liste(*planche, QRect(10, 10, 400, 210), 40);
    l.SetFixedCols(1);
    l.AvecCouleursSkin = true;
    l.SetZytOptions({AvecMultiSelec, AvecCreation});
    l.SetFixedRows(2);
    l.LibelleCreationLong = "Nouvel enseignant";
    l.LibelleCreationCourt = "Nouveau";
    // With two fixed rows the data begin at grid row 2, so grid row 5 shows table row 3, "Thomas".
    // Leaving row 4 out puts a gap in the selection.
    for (int r : {2, 3, 5}) l.SelectionnerLigne(r);
    return planche;
  });
  EnregistrerEcran("liste-cent-mille-lignes", [] {
    auto planche = Planche(420, 230);
    TZytStringList& l = Liste(*planche, QRect(10, 10, 400, 210), 100000);
    l.SetTopRow(50000);
    // Two rows below the top row, so that the selection falls within the picture.
    l.SelectionnerLigne(50002);
    return planche;
  });
  EnregistrerEcran("liste-colonnes-fixes-droite", [] {
    auto planche = Planche(300, 200);
    TZytStringList& l = Liste(*planche, QRect(10, 10, 280, 180), 40);
    l.SetFixedCols(1);
    l.SetRightFixedCols(1);
    l.SetLeftCol(2);
    return planche;
  });
  EnregistrerEcran("liste-lignes-grises-sur-argent", [] {
    auto planche = Planche(360, 160);
    TZytStringList& l = Liste(*planche, QRect(10, 10, 340, 140), 4);
    l.SetColor(0xC0C0C0);
    l.SelectionnerLigne(2);
    return planche;
  });
  EnregistrerEcran("liste-colonne-retaillee", [] {
    auto planche = Planche(360, 160);
    TZytStringList& l = Liste(*planche, QRect(10, 10, 340, 140), 10);
    // Column sizing is enabled before the press, which is meant to take hold of a column edge.
    l.SetOptions(l.Options().Avec(goColSizing));
    const QRect titre = l.RectangleCellule(1, 0);
    // QRect::right() is the last pixel inside the cell, so one more is the boundary itself: a cell
    // at x = 0 and 90 wide has its right at 89 and the press falls at 90. The height is the middle
    // of the title row.
    const QPointF bord(titre.right() + 1, titre.center().y());
    QMouseEvent appui(QEvent::MouseButtonPress, bord, l.viewport()->mapToGlobal(bord), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(l.viewport(), &appui);
    const QPointF plus = bord + QPointF(40, 0);
    // As in a real drag, the move names no changed button but reports the left one as held. No
    // release is sent, so the picture shows the sizing in progress, 40 pixels to the right.
    QMouseEvent bouge(QEvent::MouseMove, plus, l.viewport()->mapToGlobal(plus), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(l.viewport(), &bouge);
    return planche;
  });
  EnregistrerEcran("liste-saisie-en-place", [] {
    auto planche = Planche(360, 160);
    TZytStringList& l = Liste(*planche, QRect(10, 10, 340, 140), 10);
    // The field is a child of the viewport, so the cell's rectangle serves as its geometry without
    // conversion.
    auto* champ = new TChampsSaisieSimple(l.viewport(), false);
    const QRect r = l.RectangleCellule(1, 2);
    // One pixel less in each direction leaves the cell's last column and row of pixels uncovered.
    champ->setGeometry(r.left(), r.top(), r.width() - 1, r.height() - 1);
    champ->setTextMargins(2, 0, 2, 0);
    champ->setText(QStringLiteral("Nouveau nom"));
    champ->setCursorPosition(0);
    champ->show();
    return planche;
  });
  EnregistrerEcran("liste-fantomes-et-titre", [] { return std::make_unique<TPlancheFantomesListe>(); });
  EnregistrerEcran("liste-triee-curseurs", [] {
    auto planche = Planche(420, 200);
    auto* t = new TZytSortedStringList(planche.get());
    t->setGeometry(10, 10, 400, 180);
    // The callbacks go on the inner list, while the row count is given through the sorted list
    // around it.
    Brancher(t->Liste(), std::make_shared<TTableGeneree>());
    t->ActualiserLignes(20, 0, 0);
    // The number of sorts is set before cursors 1 and 2 are addressed; they are counted from 1.
    t->SetNombreTris(2);
    t->Curseur(1).SetColonne(1);
    t->Curseur(2).SetColonne(3);
    return planche;
  });
}
