/*
 * Registers named builders, each of which makes a widget in a fixed state and hands its ownership
 * to the gallery through a unique_ptr. Most set properties directly; the ghost board stores images
 * taken in its constructor, and the held button receives a synthetic mouse press. The folder
 * dialog runs the event loop until its list has settled, because its content arrives
 * asynchronously.
 */
#include "ui/kit/GalerieKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

#include "kernel/system/Dialogues.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/Images.h"
#include "ui/kit/BoutonRapide.h"
#include "ui/kit/ChoixRepertoire.h"
#include "ui/kit/Fantome.h"
#include "ui/kit/MessagesKit.h"
#include "ui/kit/Panneaux.h"
#include "ui/kit/Patience.h"

namespace {

// A still of the ghost: the ghost is a window of its own, drawn here on a
// plain background.
class TPlancheFantomes : public QWidget {
 public:
  // Each creation frees the ghost before it, so every still is copied into an image before the
  // next one is made. The last ghost is freed explicitly, otherwise it would stay on the screen.
  TPlancheFantomes() {
    resize(300, 120);
    setAutoFillBackground(true);
    TInfosListeFantome liste;
    liste.DefaultColWidth = 90;
    liste.DefaultRowHeight = 20;
    liste.AvecCouleursSkin = true;
    glisse_ = QImage(Capturer(CreerFantomeSelection(liste)));
    liste.AvecCouleursSkin = false;
    simple_ = QImage(Capturer(CreerFantomeSelection(liste)));
    liste.AvecCouleursSkin = true;
    TFantome* info = CreerFantomeInfo(liste);
    // The caption is set before Capturer, whose PlacerFantome call measures it for the width.
    info->Caption = QStringLiteral("Professeur principal");
    bulle_ = Capturer(info);
    LibererFantome();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(10, 10, glisse_);
    p.drawImage(10, 50, simple_);
    p.drawImage(130, 10, bulle_);
  }

 private:
  static QImage Capturer(TFantome* f) {
    // Placing also shows the window, which the repaints need: Qt ignores repaint() on a hidden
    // widget.
    PlacerFantome(QPoint(100, 100), true);
    // The first paint sizes a bubble to its text, the second draws it so.
    f->repaint();
    f->repaint();
    // The grab is a full rectangle, so pixels outside the mask are set to 0, fully transparent;
    // this needs a format with an alpha channel.
    QImage image = f->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!f->mask().isEmpty())
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (!f->mask().contains(QPoint(x, y))) image.setPixel(x, y, 0);
    return image;
  }
  QImage glisse_, simple_, bulle_;
};

// The down state is the mouse held on the button.
void Enfoncer(TZytSpeedButton& bouton) {
  // The event is delivered directly and no release follows, so the button is still held when the
  // picture is taken.
  QMouseEvent appui(QEvent::MouseButtonPress, QPointF(5, 5), bouton.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bouton, &appui);
}

std::unique_ptr<QWidget> BoutonsQuatreEtats() {
  auto planche = std::make_unique<QWidget>();
  planche->resize(4 * 90 + 10, 40);
  const char* legendes[] = {"Haut", "Inactif", "Enfonce", "Exclusif"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new TZytSpeedButton(planche.get());
    b->setGeometry(5 + i * 90, 7, 85, 25);
    b->SetCaption(QString::fromLatin1(legendes[i]));
    b->SetGlyphTransparentColor(clFuchsia);
    b->SetGlyph(ChargerImage("COCHEVERTE"));
    b->SetTransparent(false);
    if (i == 1) b->setEnabled(false);
    if (i == 3) {
      b->SetGroupIndex(1);
      b->SetDown(true);
    }
    // The press comes after the geometry is set, so that (5, 5) lies inside the 85 x 25 button.
    if (i == 2) Enfoncer(*b);
  }
  return planche;
}

}  // namespace

void EnregistrerEcransKit() {
  struct TJeu {
    const char* nom;
    std::uint8_t genre, boutons;
  };
  // The button sets add up as bits, in agreement with the screen names: 1 oui, 2 non, 4 annuler, 8
  // ok. Thus 5 is oui and annuler, and 12 is annuler and ok.
  for (const TJeu& j : {TJeu{"kit-message-oui-non-annuler", GenreMessageConfirmation, 7},
                        TJeu{"kit-message-oui-non", GenreMessageConfirmation, 3},
                        TJeu{"kit-message-annuler-ok", GenreMessageAide, 12}, TJeu{"kit-message-ok", 0, 8},
                        TJeu{"kit-message-oui-annuler", GenreMessageConseil, 5},
                        TJeu{"kit-message-tous", GenreMessageAlerte, 0xC3}}) {
    // `j` is captured by value because the list it refers to is gone once the loop ends.
    EnregistrerEcran(j.nom, [j] {
      std::unique_ptr<QWidget> forme =
          CreerFicheMessage("La base a été modifiée.\\crlf\\Voulez-vous l'enregistrer ?"_cp, "Enregistrement",
                            j.genre, j.boutons, nullptr, 0);
      forme->show();
      return forme;
    });
  }
  EnregistrerEcran("kit-message-long", [] {
    String texte;
    for (int i = 1; i <= 40; ++i) texte += "Ligne " + std::to_string(i) + " d'un long message\\crlf\\";
    std::unique_ptr<QWidget> forme = CreerFicheMessage(texte, "Un long message", GenreMessageInformation2, 8, nullptr, 0);
    forme->show();
    return forme;
  });
  EnregistrerEcran("kit-patienter", [] { return std::make_unique<TPatienter>(nullptr, "Lecture de la base"); });
  EnregistrerEcran("kit-patience2",
                   [] { return std::make_unique<kit::TPatience2>(nullptr, "Conversion de la base\nau format courant"); });
  EnregistrerEcran("kit-bouton-quatre-etats", [] { return BoutonsQuatreEtats(); });
  EnregistrerEcran("kit-panneaux", [] {
    auto planche = std::make_unique<QWidget>();
    planche->resize(400, 60);
    const TBevelCut coupes[][2] = {{TBevelCut::bvRaised, TBevelCut::bvNone},
                                   {TBevelCut::bvLowered, TBevelCut::bvNone},
                                   {TBevelCut::bvRaised, TBevelCut::bvLowered}};
    for (int i = 0; i < 3; ++i) {
      auto* p = new TZytPanel(planche.get());
      p->setGeometry(5 + i * 130, 10, 120, 41);
      p->SetBevelOuter(coupes[i][0]);
      p->SetBevelInner(coupes[i][1]);
      p->SetBorderWidth(i == 2 ? 2 : 0);
      p->SetCaption(QStringLiteral("&Panneau %1").arg(i + 1));
    }
    return planche;
  });
  EnregistrerEcran("kit-fantomes", [] { return std::make_unique<TPlancheFantomes>(); });
  EnregistrerEcran("kit-choix-repertoire", [] {
    auto dialogue = std::make_unique<TChoixRepertoireDialog>();
    // A folder of the font package, whose content does not change.
    dialogue->setDirectory(QStringLiteral("/usr/share/fonts"));
    dialogue->setViewMode(QFileDialog::List);
    dialogue->ButtonAction()->setText(QStringLiteral("Choisir"));
    dialogue->resize(560, 380);
    dialogue->show();
    // The list fills itself from another thread, then sorts itself: the
    // still waits until the folder is read and its rows have stayed the same
    // for a while, so that two runs draw the same picture.
    if (auto* liste = dialogue->findChild<QListView*>(QStringLiteral("listView"))) {
      // Set by directoryLoaded; until then no pass counts as stable, however steady the row count
      // is.
      bool lu = false;
      QMetaObject::Connection lecture;
      if (auto* modele = qobject_cast<QFileSystemModel*>(liste->model()))
        lecture = QObject::connect(modele, &QFileSystemModel::directoryLoaded, dialogue.get(), [&lu] { lu = true; });
      QElapsedTimer attente;
      attente.start();
      int lignes = -1, stables = 0;
      // The 5 second limit ends the wait for a folder that is missing, empty or never reported as
      // loaded; the picture is then taken as it stands.
      while (stables < 4 && attente.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const int n = liste->model()->rowCount(liste->rootIndex());
        // Once the folder is read, counts of 0, 12, 12, 12, 12, 12 give 0, 0, 1, 2, 3, 4 and end
        // the loop. A single change of the count starts again from 0.
        stables = lu && n > 0 && n == lignes ? stables + 1 : 0;
        lignes = n;
      }
      // The slot writes to the local `lu` by reference while the dialog outlives this block, so
      // the connection must be cut here.
      QObject::disconnect(lecture);
    }
    return dialogue;
  });
  EnregistrerEcransListes();
}
