// The dialog boxes, lists and rich texts of the skinned layer in the
// gallery: the message boxes of each style, the question with choices, the
// skinned list with its strip, counts and levels, a selection window with
// ticks, one decorated and not waited for, and a help page.
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <memory>

#include "platform/ui/DessinTexte.h"
#include "platform/ui/Galerie.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/TexteKit.h"
#include "ui/skin/CadreMessage.h"
#include "ui/skin/EditeurRiche.h"
#include "ui/skin/GalerieSkin.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelChoix.h"
#include "ui/skin/Selection.h"
#include "ui/skin/SkinData.h"

namespace {

// Builds the skin on the first call and hands back the same object afterwards. The screens pass
// its address to their windows, and some of those windows outlive the routine that made them, so
// the skin must be static and not a local of a screen.
TSVbsSkinData& SkinDialogues() {
  static std::unique_ptr<TSVbsSkinData> skin;
  if (!skin) {
    skin = std::make_unique<TSVbsSkinData>();
    skin->ChargerDefaut();
    // The dialogs' colour set, as the application gives its skin 1.
    skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
    // This set goes on second, after the reference set. SkinEnJeu in GalerieSkin.cpp makes the
    // same two calls in the same order; a change to one belongs in the other too.
    skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[0]);
  }
  return *skin;
}

// Several windows drawn side by side on one picture.
class TPlancheBoites : public QWidget {
 public:
  // A new QImage holds undefined pixels, so the fill has to come before the first Poser. The grey
  // stays visible wherever no window is drawn.
  explicit TPlancheBoites(QSize taille) {
    resize(taille);
    image_ = QImage(taille, QImage::Format_ARGB32);
    image_.fill(QColor(235, 235, 235));
  }
  // Shows the window, copies its pixels onto the sheet at the given point and hides it again. Only
  // the picture is kept, so the caller may free the window as soon as this returns. What falls
  // outside the sheet is cut off, so the caller picks the sheet's size and the points together.
  void Poser(QWidget& fenetre, QPoint ou) {
    fenetre.show();
    QPainter p(&image_);
    p.drawImage(ou, fenetre.grab().toImage());
    fenetre.hide();
  }

 protected:
  // Paints from the stored picture alone: the windows that were drawn may be long gone by the time
  // Qt asks for a repaint.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image_);
  }

 private:
  QImage image_;
};

// The four boxes are locals that end with this routine; the sheet that is returned holds only
// their pictures. The second column starts at x = 480 and the second row at y = 250.
std::unique_ptr<QWidget> Messages() {
  auto planche = std::make_unique<TPlancheBoites>(QSize(940, 760));
  auto info = CreerBoiteMessage<TSVInformationNCheckBox>(&SkinDialogues());
  info->Textes().SetTitreMessage(QStringLiteral("Sauvegarde"));
  info->Textes().SetMessage(QStringLiteral("La base a ete enregistree dans cours.vrb."));
  planche->Poser(*info, QPoint(10, 10));
  // The box has two answers here; the text calls that follow add a check box among the texts and
  // another caption for the one at the bottom.
  auto confirmation = CreerBoiteMessage<TSVConfirmationNCheckBox>(EnsembleBoutons({SVBYes, SVBNo}), &SkinDialogues());
  confirmation->Textes().SetTitreMessage(QStringLiteral("Suppression"));
  confirmation->Textes().SetMessage(QStringLiteral("Supprimer les 12 cours selectionnes ?"));
  confirmation->Textes().AjouterCheckBox(QStringLiteral("Supprimer aussi les seances placees"), 0, {}, -1, true, {});
  confirmation->Textes().SetTexteCheckBoxBas(QStringLiteral("Ne plus poser la question"));
  planche->Poser(*confirmation, QPoint(480, 10));
  auto aide = CreerBoiteMessage<TSVMrFicheNCheckBox>(QStringLiteral("Aide : les salles"), &SkinDialogues());
  aide->Textes().SetMessage(QStringLiteral("Une salle se reserve depuis la grille de la semaine."));
  planche->Poser(*aide, QPoint(10, 250));
  auto generale = CreerBoiteMessage<TSVSkinBoiteDeDialogueNCheckBox>(
      EnsembleBoutons({SVBYes, SVBYesToAll, SVBNo, SVBCancel}), QStringLiteral("Importation"), &SkinDialogues());
  QStringList lignes;
  // Forty numbered lines, joined with 39 line breaks and none at the end, give the general box a
  // message much longer than those of the other three.
  for (int i = 1; i <= 40; ++i) lignes << QStringLiteral("Ligne %1 : professeur deja present dans la base.").arg(i);
  generale->Textes().SetMessage(lignes.join(QLatin1Char('\n')));
  planche->Poser(*generale, QPoint(480, 250));
  return planche;
}

// Unlike the message boxes, this screen returns the live window itself, so the form must own
// everything that it shows after the routine ends.
std::unique_ptr<QWidget> Choix() {
  auto fiche = std::make_unique<TConfirmation>();
  // Entries 0 and 1 are filled here and the count 2 is passed separately below. Adding a choice
  // means changing both, or the panel and the entries disagree.
  TChoixMessage choix;
  choix[0] = {QStringLiteral("Copier les seances"), {}, true};
  choix[1] = {QStringLiteral("Copier les absences"), {}, false};
  QWidget* conteneur = fiche->CreerPanelZYTMessageAvecCheckBox(
      QStringLiteral("Duplication"), QStringLiteral("Dupliquer la semaine 12 sur la semaine 13 ?"), 418, 118, 418,
      false, false, 2, choix);
  // The panel is built first because its size decides that of the form around it.
  fiche->resize(conteneur->size());
  fiche->show();
  return fiche;
}

// The list stores no cell texts. Its walking events set the current record, and each column's
// drawing routine then works out its text from that record's number, so drawing depends on the
// event having run for the row.
std::unique_ptr<QWidget> Liste() {
  auto liste = std::make_unique<TSVSkinListe>();
  TZytStringList& l = liste->Liste();
  const char* const noms[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand"};
  // Shared and not a plain local: the list paints after this routine has returned. The lambdas
  // copy the pointer, so the walking events and the drawing routines still see one and the same
  // number.
  auto courante = std::make_shared<int>(0);
  // Turns a grid row into a record number by taking off the fixed rows. With one fixed row, grid
  // row 1 gives record 0, which is "Martin".
  l.SurAccederAuPremier = [courante](TZytCustomList& s, TListCoord c) {
    *courante = c.Y - s.FixedRows();
    return true;
  };
  // The same routine serves for moving on, since it computes the record from the row it receives
  // and not from the previous record. Nothing drifts if rows are visited twice or out of order.
  l.SurAvancer = l.SurAccederAuPremier;
  const char* const titres[] = {"Nom", "Classe", "Heures"};
  // The lambdas capture the loop index and the text arrays by copy, because those locals no longer
  // exist when the list paints. The strings themselves are literals and last as long as the
  // program.
  for (int i = 0; i < 3; ++i)
    l.AjouterColonne(titres[i], i == 0 ? 110 : 70,
                     [i, titres](TZytCustomList& s, std::int32_t, std::int32_t, QRect& r, TListZytDrawState) {
                       // Without a painter there is nothing to draw on and the heading is skipped.
                       // The text is held 3 pixels off both sides of its cell.
                       if (QPainter* p = s.Canvas())
                         EcrireTexte(*p, r.adjusted(3, 0, -3, 0), VersQString(titres[i]), DT_VCENTER | DT_SINGLELINE);
                     },
                     nullptr,
                     [i, courante, noms](TZytCustomList& s, std::int32_t, std::int32_t, QRect& r, TListZytDrawState) {
                       QPainter* p = s.Canvas();
                       if (!p) return;
                       // The texts repeat so that a few values fill many rows. Record 9 shows
                       // "Bernard" (9 % 8 = 1), "4e B" (3 + 9 % 4 = 4) and 22 hours (18 + 9 % 5 =
                       // 22).
                       const QString t = i == 0   ? QString::fromLatin1(noms[*courante % 8])
                                         : i == 1 ? QStringLiteral("%1e B").arg(3 + *courante % 4)
                                                  : QString::number(18 + *courante % 5);
                       EcrireTexte(*p, r.adjusted(3, 0, -3, 0), t, DT_VCENTER | DT_SINGLELINE);
                     },
                     nullptr, String());
  // The events subtract the fixed rows from the grid row, so with one fixed row these 41 rows
  // would stand for records 0 to 39.
  l.SetRowCount(41);
  l.SelectionnerLigne(2);
  liste->SetNombreTris(2);
  liste->SetNombreNiveaux(3);
  liste->SetAvecBoutonCle(true);
  liste->resize(300, 240);
  liste->SVSkinInformations().SetSVSkinData(&SkinDialogues());
  liste->show();
  // The ranks 1 and 2 go with the two sorts asked for above, and the names are those of the column
  // titles. Another sort needs a higher number there too.
  liste->SetColonneTri(1, "Nom");
  liste->SetColonneTri(2, "Classe");
  liste->RecalculerDefilement();
  // Raised by hand as the last step, once the rows, the selection, the sorts and the scrolling
  // have been set.
  l.SurAfficherInfos(l);
  return liste;
}

class TFenetreGalerie : public TSVSelec {
 public:
  using TSVSelec::TSVSelec;
  // Answers with an empty text for a row outside 0 to 5, negative rows included, so the array is
  // not read out of bounds. The column is ignored, since the window has a single one.
  QString TexteCellule(std::int32_t, std::int32_t ligne, bool, QFont&, QBrush&, QRect&, int&) override {
    static const char* const salles[] = {"Salle 101", "Salle 102", "Gymnase", "Laboratoire", "CDI", "Salle 204"};
    return ligne >= 0 && ligne < 6 ? QString::fromLatin1(salles[ligne]) : QString();
  }
};

// Answers the selection window's questions with fixed values and keeps no state of its own, so one
// shared object is enough for the screen however often it is built.
class TDecoGalerie : public INotifiableSelec {
 public:
  void Initialiser(TSVSelec&) override {}
  bool Nouveau(TSVSelec&) override { return false; }
  void SelectionChangee(TSVSelec&, const std::vector<std::int32_t>&) override {}
  bool PeutSelectionner(TSVSelec&, std::int32_t, std::int32_t) override { return true; }
  std::uint8_t CliquerCellule(TSVSelec&, std::int32_t, std::int32_t, QRect) override { return 0; }
  std::int32_t Chercher(TSVSelec&, const QString&) override { return -2; }
  bool Valider(TSVSelec&, const std::vector<std::int32_t>&) override { return true; }
  // The row count must match the six room names of TFenetreGalerie::TexteCellule; a larger one
  // would add rows with empty texts.
  bool Remplir(TSVSelec&, std::vector<std::int32_t>& s, std::int32_t, std::int32_t& n) override {
    n = 6;
    s = {1, -4};
    return false;
  }
  // Row 2 ("Gymnase") gets state 2, row 3 ("Laboratoire") state 1 and the others 0, so that one
  // picture holds the three values side by side.
  int EtatLigne(TSVSelec&, std::int32_t ligne) override { return ligne == 2 ? 2 : ligne == 3 ? 1 : 0; }
};

std::unique_ptr<QWidget> Selection() {
  auto fenetre = std::make_unique<TFenetreGalerie>(QStringLiteral("Salles"), &SkinDialogues());
  // Static because the window is returned to the gallery and was given this object's address; a
  // local would be gone while the window still exists.
  static TDecoGalerie deco;
  fenetre->DefinirLargeursColonnes({120});
  // Runs without waiting, so the call comes back with the window still up and the routine can
  // return it.
  fenetre->Executer(&deco, OS_Coches | OS_NonBloquante | OS_ResterOuverte);
  // The gallery keeps the window: it must not free itself.
  fenetre->OptionsSelec = TypeOptionsSelec(fenetre->OptionsSelec & ~OS_NonBloquante);
  return fenetre;
}

// The decorating frame of a selection window: a line of its own above the
// list, the rows and the choices made before.
class TFenetreGalerieDecoSelec : public TSVDecoSelec {
 public:
  // The frame is made without a parent and with a size of its own; the window it decorates is only
  // named later, when Executer is called on it.
  TFenetreGalerieDecoSelec() : TSVDecoSelec(nullptr, &SkinDialogues()) {
    resize(260, 28);
    (new QLabel(QStringLiteral("Professeurs a prevenir du changement de salle :"), this))->move(8, 7);
  }
  bool Valider(TSVSelec&, const std::vector<std::int32_t>&) override { return true; }
  // Seven rows, one for each name in SelectionDecoree, with rows 1 and 4 ("Bernard" and "Robert")
  // already chosen.
  bool Remplir(TSVSelec&, std::vector<std::int32_t>& s, std::int32_t, std::int32_t& n) override {
    n = 7;
    s = {1, 4};
    return false;
  }
};

// A window that is not waited for, with its texts from routines and the
// decorating frame on top. It frees itself when it closes and gives the
// frame back first: the picture is taken, the window closed and freed, and
// the frame goes with this routine.
std::unique_ptr<QWidget> SelectionDecoree() {
  static const char* const noms[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit"};
  // Held by a plain pointer on purpose: the window deletes itself on closing, and a unique_ptr
  // would delete it a second time.
  auto* fenetre = new TSVSelecAvecHandlers(
      QStringLiteral("Professeurs"), &SkinDialogues(), {},
      [](TSVSelec&, std::int32_t colonne, std::int32_t ligne, bool, QFont&, QBrush&, QRect&, int& format,
         QString& texte) {
        // A negative row is the heading. For the others the hours follow from the row number: row
        // 3 shows "Thomas" and 12 + 3 * 2 = 18.
        if (ligne < 0) texte = colonne == 0 ? QStringLiteral("Nom") : QStringLiteral("Heures");
        else if (colonne == 0) texte = QString::fromLatin1(noms[ligne % 7]);
        else texte = QString::number(12 + ligne * 2);
        format = colonne == 1 ? 1 : 0;
      },
      nullptr, nullptr);
  // Declared before the guard below, so it is destroyed after it. The guard's destructor still
  // needs a living frame to detach.
  TFenetreGalerieDecoSelec deco;
  // A window still there at the end (a failure on the way, or one that did
  // not free itself on closing) is freed here, the frame taken off it first;
  // the screen then fails.
  struct TReste {
    // QPointer turns null by itself when the window is destroyed. Both the destructor and the test
    // after closing rely on this to learn whether the window is still there.
    QPointer<TSVSelec> fenetre;
    QWidget& cadre;
    ~TReste() {
      if (!fenetre) return;
      // A Qt parent deletes its children, and this frame lives on the stack. It has to leave the
      // window before the window is deleted.
      cadre.setParent(nullptr);
      delete fenetre.data();
    }
  } reste{fenetre, deco};
  fenetre->DefinirLargeursColonnes({170, 70});
  fenetre->DefinirHauteursEntetes({1.0});
  deco.Executer(*fenetre, OS_NonBloquante | OS_MultiSelection, false);
  // The size is read after Executer, when the frame is in place. The 20 extra pixels leave a
  // margin of 10 on each side.
  auto planche = std::make_unique<TPlancheBoites>(fenetre->size() + QSize(20, 20));
  planche->Poser(*fenetre, QPoint(10, 10));
  fenetre->close();
  // A deferred deletion normally waits for the event loop. This delivers it at once, for whatever
  // objects have one pending, so that the window is gone before the frame's lifetime ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (reste.fenetre) return nullptr;
  return planche;
}

// Fills the editor, then takes the picture of the box it hands out, on a sheet of exactly that
// box's size. The editor is a local and is released on return.
std::unique_ptr<QWidget> Aide() {
  auto editeur = std::make_unique<TSVTraductionEditeur>(nullptr, &SkinDialogues(), true);
  editeur->SetTitre(QStringLiteral("Aide : la grille de la semaine"));
  editeur->SetTexteRiche(QStringLiteral(
      "<p><b>La grille</b> montre les cours de la semaine choisie.</p><p>Un cours se deplace en le "
      "<i>glissant</i> vers un autre creneau ; <font color=\"#C00000\">une seance verrouillee</font> ne bouge "
      "pas.</p><p>Voir aussi <a href=\"https://exemple.org/aide\">l'aide en ligne</a>.</p>"));
  // The page's size is given in twips, hence the conversion from 360 by 160 pixels. It is set
  // before the box is asked for and measured.
  editeur->SetHeader({PixelsVersTwips(360), PixelsVersTwips(160)});
  auto* boite = editeur->BoiteCourante();
  // The picture is taken now; the editor and its box may go.
  auto planche = std::make_unique<TPlancheBoites>(boite->size());
  planche->Poser(*boite, QPoint(0, 0));
  return planche;
}

// The boxes a layer's message takes when it hosts a control of its own:
// information, confirmation and the general box around a small frame, and
// the translation editor as a frame in design mode.
std::unique_ptr<QWidget> BoitesHebergeantes() {
  auto planche = std::make_unique<TPlancheBoites>(QSize(940, 420));
  // Gives back a routine and not a frame, because the box decides when to build its content and
  // under which parent. The frame and its label belong to their Qt parents. Only the text's
  // pointer is captured, which is enough for literals.
  auto cadre = [](const char* texte) -> TFabriqueCadre {
    return [texte](QWidget* parent) -> TSVFrame* {
      auto* c = new TSVFrame(parent);
      (new QLabel(QString::fromLatin1(texte), c))->move(16, 16);
      return c;
    };
  };
  // Sets the client area and not the outer size, so the three boxes offer their hosted frames the
  // same room whatever borders and buttons each style adds.
  auto taille = [](TSVCustomBoiteDeDialogue& boite) {
    boite.SetClientWidth(420);
    boite.SetClientHeight(90);
  };
  auto info = TSVInformation::Creer(cadre("Trois cours ont ete places."), &SkinDialogues());
  taille(*info);
  planche->Poser(*info, QPoint(10, 10));
  auto confirmation = TSVConfirmation::Creer(EnsembleBoutons({SVBYes, SVBNo}),
                                             cadre("Placer les cours sur les semaines libres ?"), &SkinDialogues());
  taille(*confirmation);
  planche->Poser(*confirmation, QPoint(480, 10));
  auto generale = TSVCustomBoiteDeDialogue::Creer<TSVSkinBoiteDeDialogue>(
      EnsembleBoutons({SVBOK, SVBCancel}), QStringLiteral("Exportation"), cadre("Le dossier d'export est vide."),
      nullptr, &SkinDialogues());
  taille(*generale);
  planche->Poser(*generale, QPoint(10, 210));
  // A local without a parent: it is drawn like the boxes and destroyed at the end of the routine,
  // when the sheet already has its picture.
  TSVTraductionEditeur editeur(nullptr, &SkinDialogues());
  editeur.ModeEditeur = SVMConception;
  editeur.resize(440, 180);
  editeur.SetTypeCourant(SVAucun);
  editeur.SetTitre(QStringLiteral("Texte de la page"));
  editeur.SetTexteRiche(QStringLiteral("<p><b>Cours</b> de la semaine 12 : <i>trois seances</i> placees.</p>"));
  planche->Poser(editeur, QPoint(480, 210));
  return planche;
}

}  // namespace

// Hands over each screen's name with the routine that builds it. EnregistrerEcransSkin calls this
// last, after it has started the colour module.
void EnregistrerEcransBoites() {
  EnregistrerEcran("skin-boites-hebergeantes", BoitesHebergeantes);
  EnregistrerEcran("skin-boites-messages", Messages);
  EnregistrerEcran("skin-panneau-choix", Choix);
  EnregistrerEcran("skin-liste", Liste);
  EnregistrerEcran("skin-selection", Selection);
  EnregistrerEcran("skin-selection-decoree", SelectionDecoree);
  EnregistrerEcran("skin-page-aide", Aide);
}
