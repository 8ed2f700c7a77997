/*
 * Shows the users as a grid whose rows come from modele_, and sends edits, toggles and deletions
 * to that same model. The column callbacks wired in the constructor lead to Peindre for drawing
 * and to Saisir for typed values, while the two picture columns toggle directly. A change ends in
 * Actualiser, which re-reads the model before resizing and redrawing the grid. Rows can shift
 * while a cell editor is open, so Saisir holds on to the user's number and finds the row again
 * afterwards.
 */
#include "app/window/ecrans/CadreListeUtilisateurs.h"

#include <QPainter>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/Images.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/ListeSkin.h"

namespace {

using M = TModeleListeUtilisateurs;

// The order here is the order on screen. The short names are the link back from a grid position to
// a model column, so the constructor's lookups depend on them being distinct.
constexpr TDefinitionColonne<M::TColonne> kColonnes[] = {
    {"00", 60, "EcrListeUtilisateursCode", nullptr, M::Code},
    {"01", 160, "ListeUtilisateursSupConstNom", nullptr, M::Nom},
    {"02", 32, "ListeUtilisateursSupConstAdministrateurs", "ListeUtilisateursAutorisesAdministrateurs",
     M::Administrateur},
    {"03", 160, "EcrListeUtilisateursMotDePasse", nullptr, M::MotDePasse},
    {"04", 20, "EcrListeUtilisateursV", "EcrListeUtilisateursHintVerrouillageMotDePasse", M::Modifiable},
};

}  // namespace

TFicheListeUtilisateurs::TFicheListeUtilisateurs(QWidget* parent, TBaseUtilisateurs& base,
                                                 TClientBaseUtilisateurs& client, TSVbsSkinData* skin)
    : TCadreAdministration(parent, skin, "SupConstUtilisateurs1", 1, true),
      modele_(std::make_unique<M>(base, client)) {
  setObjectName("FicheListeUtilisateurs");
  DonnerAide(*PanelTitreListe, "MFicheUtilisateurs");
  TZytStringList& l = Liste();
  l.setObjectName("ListeUtilisateurs");
  l.SetZytOptions(TZytOptions{AvecMultiSelec, AvecCreation, AvecSuppression, AvecModification});
  l.LibelleCreationCourt = l.LibelleCreationLong = TraduireCle("EcrListeUtilisateursCliquez");
  for (const auto& d : kColonnes) {
    const M::TColonne colonne = d.colonne;
    TEditeurCellule editer;
    if (colonne == M::Code || colonne == M::Nom || colonne == M::MotDePasse) {
      editer = [this, colonne](std::int32_t ligne, TListCoord cellule, TypeToucheDeValidation& t, bool& c) {
        Saisir(colonne, ligne, cellule, t, c);
      };
    } else {
      // A toggle completes at once, so the entry never moves on to another cell. A negative row is
      // the creation row, which has no user to toggle.
      editer = [this, colonne](std::int32_t ligne, TListCoord, TypeToucheDeValidation&, bool& c) {
        c = false;
        if (ligne < 0) return;
        if (colonne == M::Administrateur ? modele_->BasculerAdministrateur(ligne)
                                         : modele_->BasculerModifiable(ligne))
          Actualiser();
      };
    }
    AjouterColonne(d.nom, d.largeur, d.entete, d.titre,
                   [this, colonne](QPainter& p, std::int32_t ligne, const QRect& r, bool sel) {
                     Peindre(p, colonne, ligne, r, sel);
                   },
                   editer);
  }
  l.SetOrdreEdition(l.NumeroColonneParNom("00"), 1);
  // The grid allows several selected rows, but a deletion goes ahead with exactly one. The
  // selection is kept when the model refuses, and the list is re-read in both cases.
  l.SurSuppression = [this](TZytCustomList&) {
    const auto lignes = LignesSelectionnees();
    if (lignes.size() != 1) return;
    if (modele_->Supprimer(lignes.front())) Liste().ViderSelection();
    Actualiser();
  };
  // A user without a name is shown by his code, so the text is not blank for want of a name.
  l.SurAccederInfoFantome = [this](TZytCustomList&, int, int lig) {
    const std::int32_t ligne = LigneModele(lig);
    const String nom = modele_->TexteCellule(ligne, M::Nom);
    return nom.empty() ? modele_->TexteCellule(ligne, M::Code) : nom;
  };
  // Down the same column, to the next user without the value just typed.
  l.SurContinuerEdition = [this](TZytCustomList& liste, TListCoord cellule, TypeToucheDeValidation touche,
                                 TListCoord& offset) {
    if (liste.ModeEdition == 2) return ContinuerEditionParDefaut(liste, cellule, touche, offset);
    String nom;
    // Positions count from 1 and cell columns from 0, hence the + 1.
    Liste().NomColonneALaPosition(cellule.X + 1, nom);
    M::TColonne colonne = M::Code;
    for (const auto& d : kColonnes)
      if (nom == d.nom) colonne = d.colonne;
    const std::int32_t suivante = modele_->LigneSuivanteVide(LigneModele(cellule.Y), colonne);
    // The offset is relative to the current cell: from grid row 4 to grid row 7 it is {0, 3}. When
    // nobody below lacks the value, adding the whole row count points past the last row.
    offset = {0, suivante < 0 ? liste.RowCount() : LigneGrille(suivante) - cellule.Y};
  };
  ListeSkin->SurAccederHint = [this](TSVSkinListe&, int position, int ligne, String& nom, int&, QString& texte) {
    Liste().NomColonneALaPosition(position, nom);
    // Grid row 1 is model row 0, under the single header row. Columns other than code and name
    // leave the hint text as it was received.
    for (const auto& d : kColonnes)
      if (nom == d.nom && (d.colonne == M::Code || d.colonne == M::Nom))
        texte = VersQString(modele_->TexteCellule(ligne - 1, d.colonne));
  };
  resize(480, 300);
  Actualiser();
}

TFicheListeUtilisateurs::~TFicheListeUtilisateurs() = default;

// The order matters: the row count comes from the refreshed model, and VerifierSaisie runs once
// model and grid agree.
void TFicheListeUtilisateurs::Actualiser() {
  modele_->Actualiser();
  Liste().ActualiserLignes(modele_->Lignes(), 1, 0);
  Liste().Redessiner();
  VerifierSaisie();
}

// Searches the rows as last read, so callers refresh the model first. Returns -1 when the user is
// gone.
std::int32_t TFicheListeUtilisateurs::LigneDuNumero(std::int32_t numero) {
  for (std::int32_t l = 0; l < modele_->Lignes(); ++l)
    if (modele_->NumeroUtilisateur(l) == numero) return l;
  return -1;
}

bool TFicheListeUtilisateurs::Existe(std::int32_t numero) {
  modele_->Actualiser();
  return LigneDuNumero(numero) >= 0;
}

// The list never gets wider than its columns need: given 600 for a need of 450 it becomes 450, and
// given 400 it stays at 400.
void TFicheListeUtilisateurs::DisposerCadre() {
  Disposer({});
  QRect r = ListeSkin->geometry();
  r.setWidth(std::min(r.width(), ListeSkin->LargeurNecessaire()));
  ListeSkin->setGeometry(r);
}

void TFicheListeUtilisateurs::Peindre(QPainter& p, M::TColonne colonne, std::int32_t ligne, const QRect& r,
                                      bool selectionnee) {
  if (!selectionnee && modele_->Ombree(ligne, colonne)) Ombrer(p, r);
  const String texte = modele_->TexteCellule(ligne, colonne);
  // For these two columns the cell text is the name of a picture to load, and an empty text means
  // no picture.
  if (colonne == M::Administrateur || colonne == M::Modifiable) {
    // The pictures stand on the cell's colour: their fuchsia is the see-through one.
    if (!texte.empty())
      p.drawImage(r.left() + (colonne == M::Administrateur ? 7 : 0), r.top() + 2, ImageTransparente(ChargerImage(texte)));
    return;
  }
  EcrireCellule(p, r, VersQString(texte));
}

void TFicheListeUtilisateurs::Saisir(M::TColonne colonne, std::int32_t ligne, TListCoord cellule,
                                     TypeToucheDeValidation& touche, bool& continuer) {
  continuer = false;
  const bool creation = ligne < 0;
  // There is no user yet on the creation row to carry a name or password, so only the code can be
  // typed there.
  if (creation && colonne != M::Code) return;
  if (!creation && ligne >= modele_->Lignes()) return;
  std::int32_t numero = 0;
  bool vide = true;
  String texte;
  if (!creation) {
    numero = modele_->NumeroUtilisateur(ligne);
    // The model's refusals (the supervisor's code, name and password) come
    // before any entry.
    if (!modele_->Utilisateur(ligne)) return;
    // The setter is called with an empty text just to obtain the model's refusal; no editor opens.
    // The supervisor's password goes on to the permission test below.
    if (modele_->TexteCellule(ligne, M::Code) == kCodeSuperviseur && colonne != M::MotDePasse) {
      if (colonne == M::Code) modele_->SaisirCode(ligne, String());
      else modele_->SaisirNom(ligne, String());
      return;
    }
    if (colonne == M::MotDePasse && !modele_->MotDePassePermis(ligne)) return;
    // Noted before the entry, because the decision to go on to the next user depends on what the
    // cell held beforehand.
    vide = modele_->TexteCellule(ligne, colonne).empty();
    if (colonne != M::MotDePasse) texte = modele_->TexteCellule(ligne, colonne);
  }
  // Must exist before the editor opens, so that it can tell afterwards whether this user
  // disappeared meanwhile.
  TSuiviSaisie suivi(*this, numero);
  bool saisi;
  if (colonne == M::MotDePasse) {
    // The entry starts empty: a password is never put back on the screen.
    saisi = SaisirMotDePasseDansCellule(Liste(), sdTexte, cellule.X, cellule.Y,
                                        std::int32_t(M::kLongueurMotDePasse), false, nullptr, touche, texte);
  } else {
    const bool code = colonne == M::Code;
    saisi = SaisirTexteDansCellule(Liste(), sdTexte, cellule.X, cellule.Y,
                                   std::int32_t(code ? M::kLongueurCode : M::kLongueurNom), true, code, nullptr,
                                   touche, texte);
  }
  if (suivi.Disparu()) return Actualiser();
  if (!saisi) return;
  // The row is looked up again by number: if a user above was deleted during the entry, row 3 has
  // become row 2, and the old index would change somebody else.
  const std::int32_t maintenant = creation ? M::kLigneCreation : (modele_->Actualiser(), LigneDuNumero(numero));
  bool envoye = false;
  switch (colonne) {
    case M::Code:
      envoye = modele_->SaisirCode(maintenant, texte);
      break;
    case M::Nom:
      envoye = modele_->SaisirNom(maintenant, texte);
      break;
    default:
      envoye = modele_->SaisirMotDePasse(maintenant, texte);
      break;
  }
  // Goes on only after an accepted value filled an empty cell of an existing user and the editor
  // was not left by losing focus. Replacing a name or creating a user therefore stops here.
  continuer = envoye && !creation && vide && (EtatSaisie & kSaisieToucheOuSortie) && !(EtatSaisie & kSaisieFocusPerdu);
  Actualiser();
}
