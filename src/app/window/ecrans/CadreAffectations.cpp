/*
 * Drives two lists from one assignments model: the rows chosen on the left decide which group and
 * user rows the right list shows. Selections, drops and deletions go to the model as row indexes,
 * and Actualiser then sizes and redraws both lists from what the model holds. A drop and a click
 * on the right list are told apart by comparing the rows under the press and the release, read
 * through an event filter. The release is handled later, from the event queue, once the list has
 * finished with it.
 */
#include "app/window/ecrans/CadreAffectations.h"

#include <QMouseEvent>
#include <QPainter>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/Images.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/Saisies.h"
#include "ui/kit/TexteKit.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PanneauSkin.h"

namespace {

// Both panes keep a fixed width; DisposerCadre lets only their height follow the frame.
constexpr int kLargeurGauche = 250;
constexpr int kLargeurDroite = 300;

}  // namespace

// The first Actualiser comes last because it uses the left list and its title band, which are
// created here. The right list comes from the base class with one title row and no creation row,
// so grid row 1 is model row 0. Neither of its columns has an editor: changes come from a drop, a
// deletion or the chooser.
TFicheListesAffectationUtilisateurs::TFicheListesAffectationUtilisateurs(QWidget* parent, TBaseUtilisateurs& base,
                                                                         TClientBaseUtilisateurs& client,
                                                                         TSVbsSkinData* skin)
    : TCadreAdministration(parent, skin, "ListesAffectationUtilisateursAffectationUtilisateursDansLesProfils", 1,
                           false),
      modele_(std::make_unique<TModeleAffectations>(base, client)) {
  setObjectName("FicheListesAffectationUtilisateurs");
  DonnerAide(*PanelTitreListe, "MFicheAffectationUtilisateurs");
  TZytStringList& l = Liste();
  l.setObjectName("ListeProfilsUtilEtUtil");
  l.SetZytOptions(TZytOptions{AvecSuppression});
  for (std::int32_t colonne : {0, 1})
    AjouterColonne(colonne == 0 ? "00" : "01", colonne == 0 ? 60 : 150,
                   colonne == 0 ? "ListesAffectationUtilisateursSupConstCode" : "ListesAffectationUtilisateursSupConstNom",
                   nullptr,
                   [this, colonne](QPainter& p, std::int32_t ligne, const QRect& r, bool) {
                     PeindreLigne(p, ligne, r, colonne);
                   },
                   nullptr);
  // Supprimer below takes no rows, so the model must already know the selection when a deletion is
  // asked for.
  l.SurSelection = [this](TZytCustomList&) {
    std::vector<std::size_t> lignes;
    for (std::int32_t ligne : LignesSelectionnees()) lignes.push_back(std::size_t(ligne));
    modele_->Selectionner(lignes);
  };
  l.SurSuppression = [this](TZytCustomList&) {
    modele_->Supprimer();
    Actualiser();
  };
  l.SurAccederInfoFantome = [this](TZytCustomList&, int, int lig) {
    const std::int32_t ligne = LigneModele(lig);
    if (ligne < 0 || ligne >= std::int32_t(modele_->Lignes().size())) return String();
    if (modele_->Lignes()[std::size_t(ligne)].Groupe) return modele_->TexteCellule(std::size_t(ligne), 0);
    // A name made only of spaces trims to nothing, and the text of the code column then stands in
    // for it.
    const String nom = Trim(modele_->TexteCellule(std::size_t(ligne), 1));
    return nom.empty() ? Trim(modele_->TexteCellule(std::size_t(ligne), 0)) : nom;
  };
  l.viewport()->installEventFilter(this);

  TitreListeProfils = new TSVSkinPanelTitre(PanelPrincipal);
  TitreListeProfils->setObjectName("TitreListeProfils");
  ListeProfilsServeur = new TSVSkinListe(PanelPrincipal);
  TZytStringList& profils = PreparerListeLecture(*ListeProfilsServeur, "ListeProfilsServeur");
  const QString entete = VersQString(TraduireCle("ListesAffectationUtilisateursSupConstNom"));
  profils.AjouterColonne(
      "00", kLargeurGauche,
      PeintreEnteteGras(entete),
      nullptr,
      [this](TZytCustomList& s, std::int32_t, std::int32_t lig, QRect& r, TListZytDrawState) {
        QPainter* p = s.Canvas();
        // For the header, lig 0 gives -1, which wraps to the largest size_t and fails the test
        // below; lig 1 reads profile 0.
        const std::size_t ligne = std::size_t(lig - 1);
        if (!p || ligne >= modele_->Profils().size()) return;
        QFont police = p->font();
        police.setBold(modele_->ProfilServiIci(ligne));
        p->setFont(police);
        EcrireCellule(*p, r, VersQString(modele_->TexteProfil(ligne)));
      },
      nullptr, String());
  profils.Colonne(1)->Editable = false;
  profils.SurAccederAuPremier = [](TZytCustomList& s, TListCoord c) { return c.Y < s.RowCount(); };
  profils.SurAvancer = profils.SurAccederAuPremier;
  profils.SurSelection = [this](TZytCustomList& s) {
    std::vector<std::size_t> lignes;
    // Ranks start at 1 and grid rows count the header, so a selected grid row 3 reaches the model
    // as index 2.
    for (std::int32_t rang = 1; rang <= s.NombreLignesSelectionnees(); ++rang)
      lignes.push_back(std::size_t(s.LigneSelectionnee(rang) - 1));
    // The rows selected on the right belong to the previous choice of profile; left selected,
    // their indexes would point at unrelated rows of the new one.
    Liste().ViderSelection();
    modele_->SelectionnerProfils(lignes);
    Actualiser();
  };
  if (skin) {
    TitreListeProfils->SetSkin(skin);
    ListeProfilsServeur->SVSkinInformations().SetSVSkinData(skin);
  }
  resize(620, 360);
  Actualiser();
}

TFicheListesAffectationUtilisateurs::~TFicheListesAffectationUtilisateurs() = default;

// The model is refreshed first because the left title and both row counts are read from it. The
// painters check their index against the model at each call, so a list that still counts a
// vanished row draws nothing for it.
void TFicheListesAffectationUtilisateurs::Actualiser() {
  modele_->Actualiser();
  TZytStringList& profils = ListeProfilsServeur->Liste();
  profils.ActualiserLignes(std::int32_t(modele_->Profils().size()), 1, 0);
  profils.Redessiner();
  TitreListeProfils->SetCaption(VersQString(modele_->TitreProfils()));
  Liste().ActualiserLignes(std::int32_t(modele_->Lignes().size()), 1, 0);
  Liste().Redessiner();
}

void TFicheListesAffectationUtilisateurs::PeindreLigne(QPainter& p, std::int32_t ligne, const QRect& r,
                                                       std::int32_t colonne) {
  if (ligne >= std::int32_t(modele_->Lignes().size())) return;
  const TModeleAffectations::TLigne& l = modele_->Lignes()[std::size_t(ligne)];
  if (!l.Groupe) {
    EcrireCellule(p, r, VersQString(modele_->TexteCellule(std::size_t(ligne), colonne)));
    return;
  }
  // A group row is one cell across both columns: each column draws its part.
  const std::int32_t grille = LigneGrille(ligne);
  const QRect rangee = Liste().RectangleCellules(0, grille, 1, grille);
  // Both columns draw the picture and the whole text at the same coordinates, so without the clip
  // each would paint over the other. A title too long for the 60-pixel first column is simply
  // continued by the second.
  p.setClipRect(r);
  QFont gras = p.font();
  gras.setBold(true);
  p.setFont(gras);
  p.drawImage(rangee.left() + 4, rangee.top() + 4, ImageTransparente(ChargerImage("+AjoutItem")));
  // A row 210 pixels wide leaves 185 for the text: 24 are kept on the left for the picture and 1
  // on the right.
  EcrireTexte(p, QRect(rangee.left() + 24, rangee.top() + 2, rangee.width() - 25, rangee.height() - 2),
              VersQString(modele_->TexteCellule(std::size_t(ligne), 0)), DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// The title row and rows past the model's end both give -1, so callers need only one sign test
// before casting to size_t.
std::int32_t TFicheListesAffectationUtilisateurs::LigneSouris(QPoint p) {
  const TListCoord c = Liste().CelluleSouris(p.x(), p.y());
  const std::int32_t ligne = LigneModele(c.Y);
  return ligne >= 0 && ligne < std::int32_t(modele_->Lignes().size()) ? ligne : -1;
}

// A release outside the viewport is ignored here, because a row dragged out is reported by the
// list through SurSuppression. Two different rows make a drop; the same row twice is a click,
// which goes on to the chooser only when the model has a target group.
void TFicheListesAffectationUtilisateurs::Relacher(QPoint p) {
  if (!Liste().viewport()->rect().contains(p)) return;
  LigneArrivee = LigneSouris(p);
  if (LigneDepart < 0 || LigneArrivee < 0) return;
  if (LigneArrivee != LigneDepart) {
    modele_->Deposer(std::size_t(LigneDepart), std::size_t(LigneArrivee));
    Actualiser();
    return;
  }
  if (TerminerSaisieEnCours(false)) return;
  if (modele_->GroupeCible() == 0) return;
  auto choix = modele_->ChoixUtilisateurs();
  // No window opens when the model offers no choice or the host has set no chooser. The refresh
  // that follows does not depend on the window's answer.
  if (choix && ChoisirUtilisateursGroupe) ChoisirUtilisateursGroupe(*choix, *ListeSkin);
  Actualiser();
}

bool TFicheListesAffectationUtilisateurs::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == Liste().viewport() && evenement->type() == QEvent::MouseButtonPress) {
    LigneDepart = LigneSouris(static_cast<QMouseEvent*>(evenement)->position().toPoint());
  } else if (objet == Liste().viewport() && evenement->type() == QEvent::MouseButtonRelease) {
    // After the list's own handling of the release (its selection, its drag).
    const QPoint p = static_cast<QMouseEvent*>(evenement)->position().toPoint();
    // The position is copied because the event no longer exists when the queued call runs. The
    // frame may also be destroyed in between, hence the guard.
    QPointer<TFicheListesAffectationUtilisateurs> garde(this);
    QMetaObject::invokeMethod(this, [this, garde, p] { if (garde) Relacher(p); }, Qt::QueuedConnection);
  }
  return TCadreAdministration::eventFilter(objet, evenement);
}

void TFicheListesAffectationUtilisateurs::DisposerCadre() {
  PanelPrincipal->setGeometry(rect());
  const int bord = 2;
  TitreListeProfils->setGeometry(bord, bord, kLargeurGauche, TitreListeProfils->height());
  // QRect::bottom() is top + height - 1, hence the + 1 before the 5-pixel gap. A band 20 high
  // placed at 2 has its bottom at 21, so the lists start at 27, and a frame 360 high gives them
  // 360 - 27 - 2 = 331.
  const int haut = TitreListeProfils->geometry().bottom() + 1 + 5;
  const int hauteur = std::max(0, height() - haut - bord);
  ListeProfilsServeur->setGeometry(bord, haut, kLargeurGauche, hauteur);
  // Asked for after setGeometry, so that the adjusted width matches the list's new size.
  ListeProfilsServeur->Liste().SetLargeurColonne(1, ListeProfilsServeur->LargeurColonneAjusteeParNom("00"));
  const int gauche = bord + kLargeurGauche + 10;
  PanelTitreListe->setGeometry(gauche, bord, kLargeurDroite, PanelTitreListe->height());
  ListeSkin->setGeometry(gauche, haut, kLargeurDroite, hauteur);
  Liste().SetLargeurColonne(Liste().NumeroColonneParNom("01"), ListeSkin->LargeurColonneAjusteeParNom("01"));
}
