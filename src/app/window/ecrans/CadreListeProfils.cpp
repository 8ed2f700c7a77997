/*
 * Shows the server profiles of one model in a grid whose columns, painters and cell editors are
 * set up from a single table. Name and port entries, detachments and deletions go to the model,
 * and Actualiser then reads it again, sizes the list, updates the buttons and ends an entry whose
 * profile has gone. A row index holds only until the model's next refresh, so a typed entry
 * remembers the profile's number and looks its row up again afterwards. The selection is handed to
 * the model before the buttons' states are read.
 */
#include "app/window/ecrans/CadreListeProfils.h"

#include <QPainter>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Dialogues.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Images.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/SaisiePort.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanneauSkin.h"

namespace {

using M = TModeleListeProfilsServeur;

// The first field is a column's identity, not its position: "09" is the sixth entry. Callbacks
// that receive a position turn it into this name, then into the model's column through
// ColonneDuNom, so a name must stay unique here.
constexpr TDefinitionColonne<M::TColonne> kColonnes[] = {
    {"00", 16, "ListeProfilsServeurEtat", "ListeProfilsServeurEslPrincipalEtatConnexion", M::Etat},
    {"01", 150, "ListeProfilsServeurLabel", nullptr, M::Nom},
    {"02", 150, "ListeProfilsServeurBaseAssociee", nullptr, M::Base},
    {"03", 100, "ListeProfilsServeurEcrClientNouveauPoste", nullptr, M::Machine},
    {"04", 60, "ListeProfilsServeurAdminist", "ListeProfilsServeurEslPrincipalAdministrateurs", M::Administrateurs},
    {"09", 60, "ListeProfilsServeurEcrParametresServeurPortTCP", nullptr, M::Port},
};

M::TColonne ColonneDuNom(const String& nom) {
  for (const auto& c : kColonnes)
    if (nom == c.nom) return c.colonne;
  // An unknown name counts as the state column, which has no cell editor.
  return M::Etat;
}

// The row of a profile number now, -1 when the profile has gone.
std::int32_t LigneDuProfil(M& modele, std::int32_t numero) {
  for (std::int32_t l = 0; l < modele.Lignes(); ++l)
    if (modele.NumeroProfil(l) == numero) return l;
  return -1;
}

}  // namespace

// With two title rows and a creation row, grid row 3 is model row 0, and LigneModele gives -1 for
// the rows above. Both buttons must exist before the closing Actualiser, which sets their enabled
// state through MettreAJourBoutons.
TFrameListeProfilsServeur::TFrameListeProfilsServeur(QWidget* parent, TBaseUtilisateurs& base,
                                                     TClientBaseUtilisateurs& client, bool modeService,
                                                     TSVbsSkinData* skin)
    : TCadreAdministration(parent, skin, "ListeProfilsServeurAdministrationServeurs", 2, true),
      modele_(std::make_unique<M>(base, client, modeService)) {
  setObjectName("FrameListeProfilsServeur");
  TZytStringList& l = Liste();
  l.setObjectName("ListeProfils");
  l.SetZytOptions(TZytOptions{AvecMultiSelec, AvecCreation, AvecSuppression, AvecModification});
  l.LibelleCreationCourt = TraduireCle("SupConstNouveau1");
  l.LibelleCreationLong = TraduireCle("EcrlisteProfilsServeurCliquez");
  for (const auto& d : kColonnes) {
    const M::TColonne colonne = d.colonne;
    TEditeurCellule editer;
    // The state column falls to the default and keeps an empty editor. Each of the others clears
    // the go-on flag, so the grid does not carry on by itself after the cell.
    switch (colonne) {
      case M::Nom:
        // A negative row is let through here, unlike in the other editors: it is the creation row,
        // where a profile starts from its name.
        editer = [this](std::int32_t ligne, TListCoord, TypeToucheDeValidation& t, bool& c) {
          EditerNom(ligne, t);
          c = false;
        };
        break;
      case M::Port:
        editer = [this](std::int32_t ligne, TListCoord, TypeToucheDeValidation& t, bool& c) {
          if (ligne >= 0) EditerPort(ligne, t);
          c = false;
        };
        break;
      case M::Base:
        editer = [this](std::int32_t ligne, TListCoord, TypeToucheDeValidation&, bool& c) {
          c = false;
          if (ligne >= 0) modele_->ChargerPlanning(ligne);
        };
        break;
      case M::Machine:
        editer = [this](std::int32_t ligne, TListCoord, TypeToucheDeValidation&, bool& c) {
          c = false;
          // The list is refreshed only when the model reports that the machine was detached.
          if (ligne >= 0 && modele_->DetacherMachine(ligne)) Actualiser();
        };
        break;
      case M::Administrateurs:
        editer = [this](std::int32_t ligne, TListCoord, TypeToucheDeValidation&, bool& c) {
          c = false;
          if (ligne < 0) return;
          auto choix = modele_->ChoixAdministrateurs(ligne);
          // The tests run left to right: the window opens only if the model gives a choice and the
          // host has set a chooser, and the refresh needs a validated answer.
          if (choix && ChoisirAdministrateurs && ChoisirAdministrateurs(*choix, *ListeSkin)) Actualiser();
        };
        break;
      default:
        break;
    }
    AjouterColonne(d.nom, d.largeur, d.entete, d.titre,
                   [this, colonne](QPainter& p, std::int32_t ligne, const QRect& r, bool sel) {
                     Peindre(p, colonne, ligne, r, sel);
                   },
                   editer);
  }
  // The name is typed first in a creation.
  l.SetOrdreEdition(l.NumeroColonneParNom("01"), 1);

  l.SurRequeteCreation = [this](TZytCustomList&, TListCoord) { return modele_->CreationPermise(); };
  l.SurRequeteModification = [this](TZytCustomList&, TListCoord c) {
    String nom;
    // Cells count columns from 0 and positions start at 1, so X = 0 asks for position 1, the "00"
    // column.
    Liste().NomColonneALaPosition(c.X + 1, nom);
    return modele_->ModificationPermise(LigneModele(c.Y), ColonneDuNom(nom));
  };
  l.SurRequeteSuppression = [this](TZytCustomList&, TListCoord c) {
    return modele_->SuppressionPermise(LigneModele(c.Y));
  };
  l.SurSuppression = [this](TZytCustomList&) { Supprimer(); };
  l.SurSelection = [this](TZytCustomList&) { MettreAJourBoutons(); };
  l.SurAccederInfoFantome = [this](TZytCustomList&, int, int lig) {
    return modele_->TexteCellule(LigneModele(lig), M::Nom);
  };
  // Nothing is left to do at the end of an edit: EditerNom and EditerPort hand their values to the
  // model themselves.
  l.SurTerminerEdition = [](TZytCustomList&) {};
  ListeSkin->SurAccederHint = [this](TSVSkinListe&, int position, int ligne, String& nom, int&, QString& texte) {
    Liste().NomColonneALaPosition(position, nom);
    // The position already starts at 1 here, so it needs no + 1, while the row is brought back to
    // 0: ligne 1 asks for the hint of model row 0.
    texte = VersQString(modele_->Bulle(ligne - 1, ColonneDuNom(nom)));
  };
  ListeSkin->SurAutoriserHint = [](TSVSkinListe&, int, String& nom) { return nom == "00" || nom == "02"; };

  BtnCreerRaccourci = new TSVbsSkinButton(PanelPrincipal);
  BtnCreerRaccourci->setObjectName("BtnCreerRaccourci");
  BtnCreerRaccourci->SetCaption(VersQString(TraduireCle("ListeProfilsServeurListeSimpleProfilsServeurCreerRaccourciServeur")));
  BtnCreerRaccourci->OnClick = [this](TSVbsSkinButton&) { CreerRaccourci(); };
  BtnSupprimerPlanning = new TSVbsSkinButton(PanelPrincipal);
  BtnSupprimerPlanning->setObjectName("BtnSupprimerPlanning");
  BtnSupprimerPlanning->SetCaption(
      VersQString(TraduireCle("ListeProfilsServeurListeSimpleProfilsServeurSupprimerPlanningSelectionne")));
  BtnSupprimerPlanning->OnClick = [this](TSVbsSkinButton&) { Supprimer(); };
  for (TSVbsSkinButton* b : {BtnCreerRaccourci, BtnSupprimerPlanning}) {
    // The width follows the translated caption but never drops below 120: a text of 90 pixels
    // gives 114 and so 120, one of 150 gives 174.
    b->resize(std::max(120, QFontMetrics(b->font()).horizontalAdvance(b->Caption()) + 24), 25);
    b->setEnabled(false);
    if (skin) b->SVSkinInformations().SetSVSkinData(skin);
  }
  resize(560, 300);
  Actualiser();
}

TFrameListeProfilsServeur::~TFrameListeProfilsServeur() = default;

// VerifierSaisie comes last, once the list and the buttons match the refreshed model, because it
// may end an entry in progress.
void TFrameListeProfilsServeur::Actualiser() {
  modele_->Actualiser();
  Liste().ActualiserLignes(modele_->Lignes(), 1, 0);
  Liste().Redessiner();
  MettreAJourBoutons();
  VerifierSaisie();
}

// Refreshes the model so that the answer is current. The list's row count is not updated here, and
// row indexes taken before the call may no longer name the same profiles.
bool TFrameListeProfilsServeur::Existe(std::int32_t numero) {
  modele_->Actualiser();
  return LigneDuProfil(*modele_, numero) >= 0;
}

void TFrameListeProfilsServeur::DisposerCadre() {
  Disposer({BtnSupprimerPlanning, BtnCreerRaccourci});
  const std::int32_t n = Liste().NumeroColonneParNom("01");
  // Positions start at 1, so a result of 0 or less is treated as no such column and the width is
  // left alone.
  if (n > 0) Liste().SetLargeurColonne(n, ListeSkin->LargeurColonneAjusteeParNom("01"));
}

// The order of the steps settles which look wins. The fill of a profile served here covers the
// shade, and the red of a machine cell that is not local replaces the white pen. A selected cell
// gets neither background, but keeps the italic and the red.
void TFrameListeProfilsServeur::Peindre(QPainter& p, M::TColonne colonne, std::int32_t ligne, const QRect& r,
                                        bool selectionnee) {
  const bool local = modele_->Local(ligne);
  QFont police = p.font();
  police.setItalic(!local);
  p.setFont(police);
  if (!selectionnee && modele_->Ombree(ligne, colonne)) Ombrer(p, r);
  if (!selectionnee && modele_->ServiIci(ligne)) {
    p.fillRect(r, CouleurQt(CouleurJeu(5)));
    p.setPen(Qt::white);
  }
  const String texte = modele_->TexteCellule(ligne, colonne);
  if (colonne == M::Etat) {
    // For the state column the model's text is the name of a picture, not words to write.
    p.drawImage(r.left(), r.top() + 2, ImageTransparente(ChargerImage(texte)));
    return;
  }
  if (colonne == M::Machine && !local) p.setPen(Qt::red);
  EcrireCellule(p, r, VersQString(texte), colonne == M::Port);
}

// A new profile is tracked under number 0, an existing one under its own. A profile in service is
// refused without a word, whereas EditerPort leaves the model to answer.
void TFrameListeProfilsServeur::EditerNom(std::int32_t ligne, TypeToucheDeValidation& touche) {
  const bool creation = ligne < 0;
  std::int32_t numero = 0;
  String nom;
  if (!creation) {
    if (ligne >= modele_->Lignes() || modele_->EtatProfil(ligne) == M::TEtat::EnService) return;
    numero = modele_->NumeroProfil(ligne);
    nom = modele_->TexteCellule(ligne, M::Nom);
  }
  const TListCoord cellule = Liste().Courante();
  // Must be alive before the entry opens and until it ends, since refreshes can arrive while the
  // user types and find the profile gone.
  TSuiviSaisie suivi(*this, numero);
  const bool saisi =
      SaisirTexteDansCellule(Liste(), sdTexte, cellule.X, cellule.Y, 32, true, false, nullptr, touche, nom);
  // Tested before saisi: an entry ended because its profile went comes back cancelled, and the
  // plain return below would skip both the box and the refresh.
  if (suivi.Disparu()) return Actualiser();
  if (!saisi) return;
  if (creation) {
    modele_->SaisirNom(M::kLigneCreation, nom);
  } else {
    modele_->Actualiser();
    // Rows may have moved during typing: a profile numbered 7 that was on row 2 can now be on row
    // 4, and the old index would rename its neighbour.
    modele_->SaisirNom(LigneDuProfil(*modele_, numero), nom);
  }
  Actualiser();
}

void TFrameListeProfilsServeur::EditerPort(std::int32_t ligne, TypeToucheDeValidation& touche) {
  // Only the upper bound is tested, because the column's editor has already turned away the
  // creation row.
  if (ligne >= modele_->Lignes()) return;
  if (modele_->EtatProfil(ligne) == M::TEtat::EnService) {
    modele_->SaisirPort(ligne, String());  // the model's box for a profile in service
    return;
  }
  const std::int32_t numero = modele_->NumeroProfil(ligne);
  String port = modele_->TexteCellule(ligne, M::Port);
  const TListCoord cellule = Liste().Courante();
  TSuiviSaisie suivi(*this, numero);
  const bool saisi = SaisirPortDansCellule(port, 1, Liste(), cellule.X, cellule.Y, touche, true);
  if (suivi.Disparu()) return Actualiser();
  if (!saisi) return;
  // As for the name, the number taken before the entry is looked up in fresh rows, not the index
  // the entry started from.
  modele_->Actualiser();
  modele_->SaisirPort(LigneDuProfil(*modele_, numero), port);
  Actualiser();
}

void TFrameListeProfilsServeur::MettreAJourBoutons() {
  // The selection goes in first, so that both answers below are about the rows selected now.
  modele_->Selectionner(LignesSelectionnees());
  BtnCreerRaccourci->setEnabled(modele_->RaccourciActif());
  BtnSupprimerPlanning->setEnabled(modele_->SuppressionActive());
}

void TFrameListeProfilsServeur::Supprimer() {
  const auto lignes = LignesSelectionnees();
  if (lignes.empty()) return;
  // Cleared only when the model reports success. After row 2 is deleted the old row 3 takes its
  // index, and a kept selection would fall on that other profile. A refusal leaves the selection
  // as it was.
  if (modele_->Supprimer(lignes.front())) Liste().ViderSelection();
  Actualiser();
}

void TFrameListeProfilsServeur::CreerRaccourci() {
  // An entry still open is dealt with first, and a true result abandons the shortcut. The
  // selection is then sent again, because CreerRaccourci is given no row.
  if (TerminerSaisieEnCours(false)) return;
  MettreAJourBoutons();
  modele_->CreerRaccourci();
}
