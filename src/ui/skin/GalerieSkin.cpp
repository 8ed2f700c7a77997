/*
 * Builds the sample screens of the skinned controls and registers each one under a name. A screen
 * is either a live panel with child controls or a TPlanche that paints a picture, often captured
 * from windows that are destroyed before the routine returns. The skins come from SkinEnJeu, which
 * keeps one per colour set, so the pointers given to controls stay valid. In the panel screens the
 * children are created first and the skin is set on the panel afterwards. Registration starts the
 * colour module before anything else and ends with the dialog screens.
 */
#include "ui/skin/GalerieSkin.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <map>
#include <memory>

#include "platform/loop/BoucleMessages.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/RenduPng.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/Bulles.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/FichePatience.h"
#include "ui/skin/FormeArrondie.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/JaugeInfinie.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/Memos.h"
#include "ui/skin/Menus.h"
#include "ui/skin/PanneauSkin.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/PuceTitre.h"
#include "ui/skin/SkinData.h"

namespace {

// The default skin in one colour set, kept for the gallery's life.
TSVbsSkinData& SkinEnJeu(int jeu) {
  static std::map<int, std::unique_ptr<TSVbsSkinData>> skins;
  // The first request for a set inserts an empty entry, which is filled just below. Each skin sits
  // on the heap at a fixed address, so adding another set later does not move those already in
  // use.
  auto& s = skins[jeu];
  if (!s) {
    s = std::make_unique<TSVbsSkinData>();
    s->ChargerDefaut();
    s->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
    s->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[std::size_t(jeu)]);
  }
  return *s;
}

// A widget that paints with a routine.
class TPlanche : public QWidget {
 public:
  // With WA_OpaquePaintEvent Qt does not clear the background, so paintEvent has to cover the
  // whole widget itself before the routine draws.
  TPlanche(QSize taille, std::function<void(QPainter&)> dessin) : dessin_(std::move(dessin)) {
    resize(taille);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Runs at each repaint, long after the screen's routine has ended, so what it needs must be
    // captured by copy. It must also hold a routine: a screen with nothing to paint passes an
    // empty lambda, since calling an empty std::function throws.
    dessin_(p);
  }

 private:
  std::function<void(QPainter&)> dessin_;
};

std::unique_ptr<QWidget> JeuxCouleurs() {
  // The seven swatches start at x = 106 and are 28 apart, so the last one ends at 106 + 6 * 28 +
  // 26 = 300 in a width of 306. Each set takes a row of 22 pixels, with 4 spare above and below.
  return std::make_unique<TPlanche>(QSize(7 * 28 + 110, kNombreJeuxCouleurs * 22 + 8), [](QPainter& p) {
    p.setFont(PoliceEcran("Arial", 8));
    for (int j = 0; j < kNombreJeuxCouleurs; ++j) {
      const auto& jeu = JeuxCouleursPredefinis()[std::size_t(j)];
      const int y = 4 + j * 22;
      p.setPen(Qt::black);
      p.drawText(QRect(4, y, 100, 20), Qt::AlignVCenter, QString::number(j) + "  " + VersQString(jeu.Nom));
      for (int i = 0; i < 7; ++i) p.fillRect(106 + i * 28, y, 26, 20, CouleurQt(jeu.Couleurs[std::size_t(i)]));
    }
  });
}

std::unique_ptr<QWidget> ImagesRecolorees() {
  const char* noms[] = {"bouton", "defilementv", "defilementh", "jauge", "puces", "saisie", "boutonmask"};
  return std::make_unique<TPlanche>(QSize(460, kNombreJeuxCouleurs * 90 + 8), [noms](QPainter& p) {
    p.setFont(PoliceEcran("Arial", 8));
    for (int j = 0; j < kNombreJeuxCouleurs; ++j) {
      // The skin of each set is built the first time the sheet is painted and reused at later
      // repaints.
      TSVbsSkinData& skin = SkinEnJeu(j);
      const int y = 4 + j * 90;
      p.setPen(Qt::black);
      p.drawText(4, y + 12, VersQString(JeuxCouleursPredefinis()[std::size_t(j)].Nom));
      int x = 70;
      for (const char* nom : noms) {
        const int i = skin.IndiceImage(nom);
        // A name the skin does not know gives a negative index. It is skipped before x moves, so
        // it leaves no gap in the row.
        if (i < 0) continue;
        const QImage& image = skin.Images()[std::size_t(i)];
        p.drawImage(x, y, image);
        x += image.width() + 6;
      }
    }
  });
}

std::unique_ptr<QWidget> PanneauxArrondis() {
  auto fond = std::make_unique<TPlanche>(QSize(380, 130), [](QPainter&) {});
  TSVbsSkinData& skin = SkinEnJeu(3);
  struct {
    TCoinsArrondis coins;
    int x;
  } cas[] = {{Coin(akBasDroit), 10}, {kTousLesCoins, 130}, {kCoinsParDefaut, 250}};
  // Three panels that differ only in their rounded corners: one corner, all of them, and the
  // default choice. They are 110 wide and start 120 apart; the sheet is their parent and frees
  // them.
  for (const auto& c : cas) {
    auto* panneau = new TSVSkinPanelArrondi(fond.get());
    panneau->setGeometry(c.x, 10, 110, 110);
    panneau->SetSkin(&skin);
    panneau->Arrondi().SetRayonCourbure(14);
    panneau->Arrondi().SetCoinsArrondis(c.coins);
    panneau->Arrondi().SetBordure(true);
  }
  return fond;
}

// A hint window as it shows (its shape as transparency).
QImage CaptureBulle(THintWindow& bulle) {
  bulle.show();
  return RendreImage(bulle);
}

std::unique_ptr<QWidget> Bulles() {
  std::vector<QImage> images;
  for (int coin = 0; coin < 4; ++coin) {
    TSVHintBulle bulle;
    const QString texte = QStringLiteral("Une bulle dont la queue vise son contr\u00f4le");
    // The rectangle is worked out for a width of 300 first, then the corner is chosen and the hint
    // activated. A new hint for each corner keeps one setting from affecting the next.
    const QRect r = bulle.CalculerRectangle(300, texte);
    bulle.SetCoin(coin);
    bulle.ActiverBulle(r, texte, nullptr);
    images.push_back(CaptureBulle(bulle));
  }
  TSVHintArrondiBlanc blanc;
  const QString texte = QStringLiteral("Texte entier de la cellule");
  blanc.ActiverBulle(blanc.CalculerRectangle(300, texte), texte, nullptr);
  images.push_back(CaptureBulle(blanc));
  // The lambda keeps its own copy of the pictures, as the hints are gone by then. They are laid
  // out two to a row: the fifth one, index 4, lands at x = 10 and y = 10 + 2 * 70 = 150.
  return std::make_unique<TPlanche>(QSize(520, 220), [images](QPainter& p) {
    p.fillRect(0, 0, 520, 220, QColor(0xE0, 0xE0, 0xE0));
    for (std::size_t i = 0; i < images.size(); ++i)
      p.drawImage(QPoint(10 + int(i % 2) * 250, 10 + int(i / 2) * 70), images[i]);
  });
}

// Draws the check boxes and radio buttons by state across and by availability down, then a row of
// held ones. The row where actif is 0 is the enabled one; the value 1 gives the disabled row.
std::unique_ptr<QWidget> Cases(int jeu) {
  auto fond = std::make_unique<TSVSkinPanel>();
  fond->resize(420, 150);
  fond->SetBevelOuter(TBevelCut::bvNone);
  TSVbsSkinData& skin = SkinEnJeu(jeu);
  const char* etats[] = {"Non coch\u00e9e", "Coch\u00e9e", "Gris\u00e9e"};
  for (int actif = 0; actif < 2; ++actif)
    for (int e = 0; e < 3; ++e) {
      auto* c = new TSVSkinCheckBox(fond.get());
      c->SetAllowGrayed(true);
      c->CocherSansEvenement(e == 1);
      // The third column is left unchecked by the line above and gets its greyed state here, which
      // is a third state and not the disabled look.
      if (e == 2) c->SetState(cbGrayed);
      c->SetCaption(QString::fromUtf8(etats[e]));
      c->move(10 + e * 130, 10 + actif * 60);
      c->setEnabled(actif == 0);
      if (e < 2) {
        auto* r = new TSVSkinRadioButton(fond.get());
        // Gives the indices 0, 1, 10 and 11, so each of these radio buttons is alone in its group
        // and checking one does not clear another.
        r->SetGroupeIndex(actif * 10 + e);
        r->CocherSansEvenement(e == 1);
        r->SetCaption(e == 1 ? "Radio coch\u00e9" : "Radio");
        r->move(10 + e * 130, 35 + actif * 60);
        r->setEnabled(actif == 0);
      }
    }
  // Held: the left button down on them.
  for (int i = 0; i < 2; ++i) {
    // The casts bring both kinds to their common base, because the two branches of a conditional
    // expression must agree on one type.
    TSVCustomCBRB* c = i == 0 ? static_cast<TSVCustomCBRB*>(new TSVSkinCheckBox(fond.get()))
                              : static_cast<TSVCustomCBRB*>(new TSVSkinRadioButton(fond.get()));
    c->SetCaption(i == 0 ? "Case tenue" : "Radio tenu");
    c->move(10 + i * 130, 122);
    // A press with no release after it leaves the control in its held look. sendEvent delivers it
    // before returning, so the event can be a local.
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &appui);
  }
  // Set once on the panel, after all the controls have been added; none of them is given a skin by
  // itself.
  fond->SetSkin(&skin);
  return fond;
}

std::unique_ptr<QWidget> Groupes() {
  auto fond = std::make_unique<TSVSkinPanel>();
  fond->resize(440, 150);
  fond->SetBevelOuter(TBevelCut::bvNone);
  for (int i = 0; i < 2; ++i) {
    // Both kinds of group are handled through their common base, so the shared steps after the
    // branch are written once. Captions and the heading's check box are set on the concrete type
    // inside it.
    TSVCustomGroupBox* groupe;
    if (i == 0) {
      auto* g = new TSVSkinGroupBox(fond.get());
      g->SetCaption("Sauvegardes");
      groupe = g;
    } else {
      auto* g = new TSVSkinCheckBoxGroupBox(fond.get());
      g->SetCaption("Archivage automatique");
      g->SetCBChecked(true);
      groupe = g;
    }
    groupe->setGeometry(10 + i * 215, 10, 205, 130);
    // The inner controls are placed from the corner of the client area, 4 and 30 pixels below its
    // top, so they stay clear of the frame and caption of either kind of group.
    const QRect client = groupe->contentsRect();
    auto* c = new TSVSkinCheckBox(groupe);
    c->SetCaption("Chaque jour");
    c->CocherSansEvenement(true);
    c->move(client.topLeft() + QPoint(4, 4));
    auto* r = new TSVSkinRadioButton(groupe);
    r->SetCaption("Chaque semaine");
    r->move(client.topLeft() + QPoint(4, 30));
    // The second group is disabled after its controls have been added, to show how a disabled
    // group looks with content in it.
    groupe->SetEnabled(i == 0);
  }
  fond->SetSkin(&SkinEnJeu(3));
  return fond;
}

// Makes a strip of five cells of 24 by 24, one for each button state, with the skin's own colours.
// Magenta is left wherever the rounded shapes do not reach.
QImage BandeBoutons() {
  TSVbsSkinData& skin = SkinEnJeu(3);
  QImage bande(5 * 24, 24, QImage::Format_ARGB32);
  bande.fill(Qt::magenta);
  QPainter p(&bande);
  const int tons[5] = {1, 0, 3, 4, 2};  // normal, disabled, pressed, down, hot
  for (int i = 0; i < 5; ++i) {
    p.setPen(CouleurQt(skin.Couleur(5)));
    // The table gives the colour's index in the skin for each cell: cell 1, the disabled one,
    // takes tons[1] = 0 and so colour 0.
    p.setBrush(CouleurQt(skin.Couleur(tons[i])));
    p.drawRoundedRect(QRect(i * 24 + 1, 1, 21, 21), 4, 4);
  }
  return bande;
}

std::unique_ptr<QWidget> BoutonsPlats() {
  auto fond = std::make_unique<TPlanche>(QSize(5 * 34 + 10, 44), [](QPainter&) {});
  const QImage bande = BandeBoutons();
  // Each button is brought into one state by the means a user or a program would use, and its
  // caption is that state's number. The numbers follow the cell order of the strip: 0 normal, 1
  // disabled, 2 pressed, 3 down, 4 hot.
  for (int etat = 0; etat < 5; ++etat) {
    auto* b = new TSVFlatBoutonImage(fond.get());
    b->SetImage(bande);
    b->move(10 + etat * 34, 10);
    b->SetCaption(QString::number(etat));
    switch (etat) {
      case 1: b->setEnabled(false); break;
      // The press is sent without a release, so the button is still held when the picture is
      // taken.
      case 2: {
        QMouseEvent appui(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &appui);
        break;
      }
      case 3:
        b->GroupIndex = 1;
        b->SetEnfonce(true);
        break;
      case 4: {
        // There is no real pointer over the button, so an enter event is made up to give the hot
        // look.
        QEnterEvent entree(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(b, &entree);
        break;
      }
      default: break;
    }
  }
  return fond;
}

// Title bands: the plain band's gradient, the main and secondary skinned
// bands with their buttons, the dialog band active and inactive, and a
// caption on three lines that grew its band.
std::unique_ptr<QWidget> BandesTitre() {
  auto fond = std::make_unique<TSVSkinPanel>();
  fond->resize(420, 250);
  fond->SetBevelOuter(TBevelCut::bvNone);
  auto* simple = new TSVPanelTitre(fond.get());
  simple->setGeometry(10, 10, 400, 22);
  simple->SetCaption("Bandeau simple");
  simple->SetBoutonFermer(true);
  auto* principal = new TSVSkinPanelTitre(fond.get());
  principal->setGeometry(10, 42, 400, 22);
  principal->SetCaption("Cours de la semaine");
  principal->SetBoutonFermer(true);
  principal->SetBoutonAide(true);
  principal->SetBoutonConfiguration(true);
  principal->SetBasculeCours(true);
  // Only the 18 by 18 pixels at the top left of the picture are used, which fits the band's height
  // of 22.
  principal->SetImage(ChargerImage("MonsieurFiche").copy(0, 0, 18, 18));
  auto* secondaire = new TSVSkinPanelTitre(fond.get());
  secondaire->setGeometry(10, 74, 400, 22);
  secondaire->SetTypeTitre(EnumTypeTitre::TT_Secondaire);
  secondaire->SetCaption("Bandeau secondaire");
  secondaire->SetBoutonFermer(true);
  auto* actif = new TSVSkinPanelTitreDlg(fond.get());
  actif->setGeometry(10, 106, 400, 22);
  actif->SetCaption("Dialogue actif");
  actif->SetBoutonFermer(true);
  actif->SetBoutonAide(true);
  auto* inactif = new TSVSkinPanelTitreDlg(fond.get());
  inactif->setGeometry(10, 138, 400, 22);
  inactif->SetCaption("Dialogue inactif");
  inactif->SetActive(false);
  inactif->SetBoutonFermer(true);
  auto* lignes = new TSVSkinPanelTitre(fond.get());
  // Placed last because this band becomes taller than the 22 pixels it is given: from y = 170
  // there are 80 pixels left to grow into without covering another band.
  lignes->setGeometry(10, 170, 400, 22);
  lignes->SetCaption("Un titre\nsur trois\nlignes");
  lignes->SetBoutonFermer(true);
  fond->SetSkin(&SkinEnJeu(3));
  // Lays the bands out once their captions, buttons and skin are all set. The casts give the list
  // a single element type, which the loop needs in order to deduce it.
  for (auto* b : {static_cast<TSVCustomPanelTitre*>(simple), static_cast<TSVCustomPanelTitre*>(principal),
                  static_cast<TSVCustomPanelTitre*>(secondaire), static_cast<TSVCustomPanelTitre*>(actif),
                  static_cast<TSVCustomPanelTitre*>(inactif), static_cast<TSVCustomPanelTitre*>(lignes)})
    b->Disposer();
  return fond;
}

// A skinned rounded form: its border, its dialog band with help and close
// buttons and a skinned check box in its client area.
std::unique_ptr<QWidget> FormeArrondie() {
  auto forme = TSVCustomFormArrondie::Creer<TSVSkinFormArrondie>();
  forme->SetCaption("Fiche arrondie");
  forme->SetAide(true);
  forme->Resizeable = true;
  auto* c = new TSVSkinCheckBox(forme.get());
  c->SetCaption("Dans la zone cliente");
  // The client rectangle is asked for after the caption and the help button have been set, and the
  // check box goes 10 pixels inside it. Fixed coordinates could end up under the title band.
  c->setGeometry(forme->RectangleClient().left() + 10, forme->RectangleClient().top() + 10, 200, 20);
  forme->SetSkin(&SkinEnJeu(3));
  return forme;
}

std::unique_ptr<QWidget> Puces() {
  auto fond = std::make_unique<TSVSkinPanel>();
  fond->resize(300, 100);
  fond->SetBevelOuter(TBevelCut::bvNone);
  auto* simple = new TSVPuceTitre(fond.get());
  QImage puce(12, 12, QImage::Format_ARGB32);
  puce.fill(Qt::transparent);
  {
    // The inner block ends the painter before the picture is handed to the control, so the image
    // is complete and no longer being drawn on.
    QPainter p(&puce);
    p.setBrush(Qt::darkBlue);
    p.drawRect(2, 2, 8, 8);
  }
  simple->SetPicture(puce);
  simple->SetCaption("Titre simple");
  simple->setGeometry(10, 10, 280, 20);
  auto* skinne = new TSVSkinPuceTitre(fond.get());
  skinne->SetCaption("Titre du skin");
  skinne->setGeometry(10, 40, 280, 20);
  // A skin without the bullet description: the grey disc.
  static TSVbsSkinData sansPuce;
  // The static skin is filled on the first call only; later calls find it no longer empty. Its
  // content has a single description, "button", which is what makes the bullet's description
  // absent.
  if (sansPuce.Vide()) {
    TContenuSkin contenu;
    TDescriptionSkin bouton;
    bouton.Nom = "button";
    contenu.Descriptions.push_back(bouton);
    String erreur;
    sansPuce.ChargerContenu(contenu, "galerie", erreur);
    sansPuce.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuDefaut]);
  }
  auto* gris = new TSVSkinPuceTitre(fond.get());
  gris->SetCaption("Sans description de puce");
  gris->setGeometry(10, 70, 280, 20);
  fond->SetSkin(&SkinEnJeu(6));
  // This comes after the panel's skin so that nothing the panel passes to its children can replace
  // the skin chosen for this one bullet.
  gris->SetSkin(&sansPuce);
  return fond;
}

// The skinned buttons (normal, default, disabled, a group with one down, a
// glyph) and progress gauges in the skin's colour and in red, one without
// skin.
std::unique_ptr<QWidget> BoutonsPack() {
  auto fond = std::make_unique<TSVSkinPanel>();
  fond->resize(420, 170);
  fond->SetBevelOuter(TBevelCut::bvNone);
  int x = 10;
  for (const char* legende : {"Valider", "Annuler", "Enregistrer les modifications"}) {
    auto* b = new TSVbsSkinButton(fond.get());
    b->SetGroupeAlignement(taLeftJustify);
    b->move(x, 10);
    b->SetCaption(QString::fromLatin1(legende));
    // The width is read after the caption has been set, so a button that grows with its text still
    // leaves a gap of 6 before the next.
    x += b->width() + 6;
  }
  auto* inactif = new TSVbsSkinButton(fond.get());
  inactif->move(10, 44);
  inactif->SetCaption(QStringLiteral("Inactif"));
  inactif->setEnabled(false);
  for (int i = 0; i < 3; ++i) {
    auto* b = new TSVbsSkinButton(fond.get());
    b->SetGroupIndex(1);
    b->move(100 + i * 80, 44);
    b->SetCaption(QStringLiteral("Semaine %1").arg(i + 1));
    // The three buttons share group 1 and only the middle one, "Semaine 2", is down.
    b->SetDown(i == 1);
  }
  // Colours are written with blue in the high byte: 0x0000FF is red and 0xFF8000 a shade of blue.
  // The values cover a low, a high and a full gauge.
  const std::pair<TColor, int> jauges[3] = {{0x33FF33, 30}, {0x0000FF, 70}, {0xFF8000, 100}};
  for (int i = 0; i < 3; ++i) {
    auto* j = new TSVbsSkinGauge(fond.get());
    j->setGeometry(10, 84 + i * 24, 300, 16);
    j->SetSVCouleur(jauges[i].first);
    j->SetValue(jauges[i].second);
    j->SetShowPercent(true);
  }
  fond->SetSkin(&SkinEnJeu(3));
  return fond;
}

// A wait window with a progress gauge, its percentage, a secondary line
// and the interrupt button.
std::unique_ptr<QWidget> PatienceProgression() {
  // The flags ask for the percentage, the secondary line and the interrupt button; without the
  // matching flag, the text and value set below would have no reason to show.
  auto p = std::make_unique<TSVSkinPatience>(
      nullptr, &SkinEnJeu(3),
      SVPOPourcentageProgression | SVPOInfoSecondaire | SVPOAvecInterruption, "Enregistrement de la base");
  p->SetTexteInfoProgression("Cours : 412 sur 1 030");
  // Agrees with the text above: 412 out of 1030 is 40 percent.
  p->SetValeur(40);
  return p;
}

// A wait window with the endless gauge (still without the loop).
std::unique_ptr<QWidget> PatienceInfinie() {
  return std::make_unique<TSVSkinPatience>(nullptr, &SkinEnJeu(6), SVPOInfinie,
                                           "Lecture de la base en cours, veuillez ne pas fermer le programme");
}

// A memo with its bar beside it, and the memo panel with its own bars and
// a text longer than it shows.
std::unique_ptr<QWidget> Memos() {
  auto fond = std::make_unique<TSVSkinPanel>();
  fond->resize(420, 150);
  fond->SetBevelOuter(TBevelCut::bvNone);
  auto* memo = new TSVSkinMemo(fond.get());
  memo->setGeometry(10, 10, 180, 120);
  auto* barre = new TSVbsSkinScrollBar(fond.get());
  barre->setGeometry(192, 10, 17, 120);
  // The bar is a sibling of the memo, placed 2 pixels to its right (10 + 180 + 2 = 192), and this
  // call is what links the two.
  memo->SetVScrollBar(barre);
  QString texte;
  for (int i = 1; i <= 20; ++i) texte += QStringLiteral("Ligne de trace %1\n").arg(i);
  memo->setPlainText(texte);
  auto* panneau = new TSVSkinMemoScrollBars(fond.get());
  panneau->setGeometry(220, 10, 190, 120);
  panneau->SetScrollBars(TMemoArrondi::ssBoth);
  // The limit of 30 lines is above the eight lines of the text given next, so the limit does not
  // come into play here.
  panneau->Memo().NombreMaxLignes = 30;
  panneau->SetTexte("Un texte saisi sur plusieurs lignes, dont une bien trop longue pour la largeur du cadre.\n"
                    "Deuxieme ligne\nTroisieme ligne\nQuatrieme ligne\nCinquieme ligne\nSixieme ligne\n"
                    "Septieme ligne\nHuitieme ligne");
  fond->SetSkin(&SkinEnJeu(3));
  fond->show();
  // Qt holds back resize events while a widget is hidden and sends them when it is shown. The bars
  // are therefore refreshed after show, when text, skin and visible size are all settled.
  memo->MettreAJourAscenseur();
  panneau->Memo().ActualiserBarres();
  return fond;
}

// The endless gauge at three moments of its run (a loop of its own, on a
// clock that the screen moves), recoloured red, and without picture.
std::unique_ptr<QWidget> JaugesInfinies() {
  QImage planche(420, 140, QImage::Format_ARGB32);
  planche.fill(CouleurQt(JeuxCouleursPredefinis()[0].Couleurs[0]));
  {
    THorlogeManuelle horloge;
    TBoucleMessages boucle(horloge);
    // The loop below is a local of this block, so the previous current loop is remembered here and
    // put back before the block ends; otherwise the current loop would point at a destroyed
    // object.
    TBoucleMessages* avant = BoucleCourante();
    DefinirBoucleCourante(&boucle);
    QPainter p(&planche);
    // Order matters: the gauge is shown first, then the clock moves, then the picture is taken, so
    // the time passes while the gauge is up. The width is forced to 400 but the height stays the
    // gauge's own, which the callers use to place the next one.
    const auto image = [&](TSVGaugeInfinie& jauge, int ms, int y) {
      jauge.resize(400, jauge.height());
      jauge.show();
      horloge.Avancer(ms);
      p.drawImage(10, y, jauge.grab().toImage());
      jauge.hide();
    };
    int y = 8;
    // The clock is shared and not set back, so these steps add up to 5000 ms. Each gauge is new
    // and is shown just before its own step.
    for (int ms : {0, 1500, 3500}) {
      TSVGaugeInfinie jauge;
      image(jauge, ms, y);
      y += jauge.height() + 6;
    }
    TSVGaugeInfinie rouge;
    rouge.SetCouleur(0x0000FF);
    rouge.SetChangeCouleurPicture(true);
    image(rouge, 2000, y);
    y += rouge.height() + 6;
    TSVGaugeInfinie carres;
    carres.SetPicture(QImage());
    carres.SetCouleur(0xFF8000);
    image(carres, 1200, y);
    DefinirBoucleCourante(avant);
  }
  // The painter ended with the block above, so the picture is complete when the lambda copies it.
  return std::make_unique<TPlanche>(planche.size(), [planche](QPainter& p) { p.drawImage(0, 0, planche); });
}

// The main menu's bar with a drop-down menu below it, and a skinned popup
// menu: title, side bar, gradient, check marks, a picture, a selected item,
// a separator and the window's rounded outline (square at the top left).
std::unique_ptr<QWidget> Menus() {
  QImage planche(460, 300, QImage::Format_ARGB32);
  planche.fill(CouleurQt(JeuxCouleursPredefinis()[0].Couleurs[0]));
  QPainter p(&planche);
  // Copies a window onto the sheet, clipped to its mask when it has one; the mask is moved to the
  // same point as the picture. Saving and restoring the painter keeps that clip from cutting the
  // next window.
  const auto poser = [&](QWidget& menu, QPoint ou) {
    const QImage image = menu.grab().toImage();
    p.save();
    if (!menu.mask().isEmpty()) p.setClipRegion(menu.mask().translated(ou));
    p.drawImage(ou, image);
    p.restore();
  };
  QWidget fenetre;
  fenetre.resize(220, 24);
  auto* barre = new TSVMainMenu(&fenetre);
  barre->Color = 0x996633;
  barre->setGeometry(0, 0, 220, 22);
  TSVPopupMenu* fichier = barre->AjouterMenu("&Fichier");
  barre->AjouterMenu("&Edition");
  barre->AjouterMenu("&Aide");
  fichier->Color = 0xFFFFFF;
  fichier->EndGradientColor = 0xE0C8B0;
  fichier->FontColor = 0x000000;
  fichier->AjouterItem("&Ouvrir une base", [] {})->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  fichier->AjouterItem("&Enregistrer", [] {});
  fichier->AjouterItem("-");
  fichier->AjouterItem("&Quitter", [] {});
  fenetre.show();
  poser(fenetre, QPoint(10, 10));
  // popup returns at once, where exec would wait for a choice, so the open menu can be captured on
  // the next line. It is drawn at y = 32, just under the bar: 10 for the window plus the bar's 22.
  fichier->popup(QPoint(0, 0));
  poser(*fichier, QPoint(10, 32));
  fichier->hide();

  TSVSkinPanel hote;
  // Declared after its host, so it is destroyed before it. The skin is set on the host before the
  // menu is opened.
  TSVSkinPopupMenu menu(&hote);
  hote.SetSkin(&SkinEnJeu(3));
  menu.PopupComponent = &hote;
  menu.CheckedColor = 0xF0E0C0;
  menu.AjouterItem("Cours de la &semaine");
  QAction* coche = menu.AjouterItem("&Afficher les salles", [] {});
  coche->setCheckable(true);
  coche->setChecked(true);
  QAction* image = menu.AjouterItem("&Imprimer", [] {});
  QPixmap icone(16, 16);
  icone.fill(Qt::transparent);
  {
    // The block ends the painter before the pixmap is turned into an icon. The clear fill above
    // matters too, since a new pixmap's content is undefined.
    QPainter pi(&icone);
    pi.setBrush(QColor(40, 90, 200));
    pi.drawRect(2, 2, 11, 11);
  }
  image->setIcon(QIcon(icone));
  image->setCheckable(true);
  image->setChecked(true);
  menu.AjouterItem("-");
  QAction* choisi = menu.AjouterItem("&Fermer", [] {});
  menu.AjouterItem("Inactif", [] {})->setEnabled(false);
  menu.Popup(QPoint(0, 0));
  // The selected item is chosen once the menu is open and before the picture is taken, as no mouse
  // or key does it here.
  menu.setActiveAction(choisi);
  poser(menu, QPoint(240, 10));
  menu.hide();
  // This painter lives as long as the routine, so it is ended by hand before the picture is copied
  // into the sheet's lambda.
  p.end();
  return std::make_unique<TPlanche>(planche.size(), [planche](QPainter& q) { q.drawImage(0, 0, planche); });
}

// The error window: its text, the details in the trace, the close button.
std::unique_ptr<QWidget> FichePatienceErreur() {
  auto fiche = CreerFichePatience(&SkinEnJeu(3), "Vardello Serveur", "La base n'a pas pu etre ouverte.", false, true,
                                  false, false);
  fiche->show();
  // The details are sent after the window is shown. Each of the two lines ends with a break of its
  // own, so further traces would start on a new line.
  fiche->Tracer("Fichier : cours.vrb\nErreur de lecture a l'octet 4096\n");
  return fiche;
}

}  // namespace

// The colour module is started before the first registration and so before a screen can ask for a
// skin. Cases takes a parameter, so it is wrapped in a lambda for each colour set. The navigation
// bar's screen is not included: EnregistrerEcransOnglets has to be called separately.
void EnregistrerEcransSkin() {
  DemarrerModuleCouleurs();
  EnregistrerEcran("skin-jeux-couleurs", JeuxCouleurs);
  EnregistrerEcran("skin-images-recolorees", ImagesRecolorees);
  EnregistrerEcran("skin-panneaux-arrondis", PanneauxArrondis);
  EnregistrerEcran("skin-bulles", Bulles);
  EnregistrerEcran("skin-cases-jeu0", [] { return Cases(0); });
  EnregistrerEcran("skin-cases-jeu3", [] { return Cases(3); });
  EnregistrerEcran("skin-groupes", Groupes);
  EnregistrerEcran("skin-boutons-plats", BoutonsPlats);
  EnregistrerEcran("skin-puces", Puces);
  EnregistrerEcran("skin-bandeaux-titre", BandesTitre);
  EnregistrerEcran("skin-forme-arrondie", FormeArrondie);
  EnregistrerEcran("skin-boutons-pack", BoutonsPack);
  EnregistrerEcran("skin-patience-progression", PatienceProgression);
  EnregistrerEcran("skin-patience-infinie", PatienceInfinie);
  EnregistrerEcran("skin-memos", Memos);
  EnregistrerEcran("skin-jauges-infinies", JaugesInfinies);
  EnregistrerEcran("skin-menus", Menus);
  EnregistrerEcran("skin-fiche-patience", FichePatienceErreur);
  EnregistrerEcransBoites();
}
