/*
 * Edits the user groups: a list on the left and, for the selected group, its categories, rights
 * and automatic disconnection on the right. The constructor builds each widget once, with a hidden
 * group box per category of each kind; after that Remplir copies the model's state into them and
 * DisposerCadre places them. A user's action goes to the model first, then Remplir or Actualiser
 * reads the result back, so the widgets hold no state of their own. While Remplir runs,
 * remplissage_ makes the selection and click handlers return at once.
 */
#include "app/window/ecrans/CadreProfilsUtilisateurs.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "database/translation/Dictionnaire.h"
#include "network/users/ArticlesUtilisateurs.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PanneauSkin.h"
#include "ui/skin/PanneauxPack.h"

namespace {

using M = TModeleProfilsUtilisateurs;

constexpr int kLargeurGauche = 240;
// The step from one check box to the next, gap included: PlacerContenu takes 4 pixels off, so the
// control itself is 18 high.
constexpr int kHauteurCase = 22;

// The caption of each rights group box.
const std::map<std::string, const char*> kTitresBoites = {
    {"GBAutorisationMatiere", "SupConstAutorisationsMatieres"},
    {"GBAutorisationProf", "SupConstAutorisationsEnseignants"},
    {"GBAutorisationDiplome", "SupConstAutorisationDiplomes"},
    {"GBAutorisationSalle", "SupConstAutorisationsSalles"},
    {"GBAutorisationCours", "SupConstAutorisationsCours"},
    {"GBAutorisationGeneraliteModif", "SupConstAutorisationsGeneral"},
    {"GBAutorisationMatiereModif", "SupConstAutorisationsMatiereModif"},
    {"GBAutorisationProfModif", "SupConstAutorisationsProfModif"},
    {"GBAutorisationDiplomeModif", "SupConstAutorisationsDiplomeModif"},
    {"GBAutorisationSalleModif", "SupConstAutorisationsSalles"},
    {"GBAutorisationCoursModif", "SupConstAutorisationsCoursModif"},
    {"GBAutorisationCursusModif", "SupConstAutorisationsCursusModif"},
};

// The headings and notes of the group boxes whose rights fall into parts:
// a heading goes before the check box named, a note (no check box named)
// after the last one.
struct TIntertitre {
  // Object name of the group box, compared as text with the category's BoiteGroupe.
  const char* boite;
  // Object name of the check box the heading precedes; null makes the entry a note.
  const char* avant;
  // Object name given to the label.
  const char* nom;
  // Translation key of the label's text.
  const char* cle;
};
// The entries are matched by exact text against the model's box and check box names, so a name
// changed there must be changed here too; an entry that matches nothing simply creates no label.
constexpr TIntertitre kIntertitres[] = {
    {"GBAutorisationDiplomeModif", "SBCreerDiplome1", "LabelDiplomes", "SupConstDiplomes2"},
    {"GBAutorisationDiplomeModif", "SBCreerTD1", "LabelTDEtOptions", "SupConstTDEtOptions"},
    {"GBAutorisationDiplomeModif", "SBCreerEleve1", "LabelEtudiants", "EcrLstSelectionEleves"},
    {"GBAutorisationSalleModif", "SBReserversalleModif1", "LabelGestionSalles",
     "EcrListeProfilsUtilisateurGestionSallesCours"},
    {"GBAutorisationSalleModif", nullptr, "LabelSalleModif", "EcrListeProfilsUtilisateurExplication"},
    {"GBAutorisationCoursModif", "SBRechercheSalleModif1", "LabelGestionSalles2",
     "EcrListeProfilsUtilisateurGestionSallesCours"},
    {"GBAutorisationCoursModif", nullptr, "LabelCoursModif", "EcrListeProfilsUtilisateurExplication"},
};

// Word wrap is more than appearance here: PlacerContenu takes a label without it for a heading,
// where a column may break, and one with it for a note.
QLabel* Intertitre(QWidget* boite, const TIntertitre& t) {
  auto* label = new QLabel(VersQString(TraduireCle(t.cle)), boite);
  label->setObjectName(t.nom);
  if (t.avant) {
    QFont gras = label->font();
    gras.setBold(true);
    label->setFont(gras);
  } else {
    label->setWordWrap(true);
  }
  return label;
}

// Turns a group's number, which identifies it, into its present row in the model by a linear
// search; -1 when no row has that number. A row found earlier may be wrong once the model has been
// reread.
std::int32_t LigneDuGroupe(M& modele, std::int32_t numero) {
  for (std::int32_t l = 0; l < modele.Lignes(); ++l)
    if (modele.NumeroGroupe(l) == numero) return l;
  return -1;
}

}  // namespace

TFicheProfilsUtilisateurs::TFicheProfilsUtilisateurs(QWidget* parent, TBaseUtilisateurs& base,
                                                     TClientBaseUtilisateurs& client, TSVbsSkinData* skin)
    : TCadreAdministration(parent, skin, "SupConstProfils_dutilisation2", 1, true),
      modele_(std::make_unique<M>(base, client)) {
  setObjectName("FicheProfilsUtilisateurs");
  DonnerAide(*PanelTitreListe, "MFicheProfilsUtilisation");
  TZytStringList& l = Liste();
  l.setObjectName("ListeProfilsUtilisateurs");
  l.SetZytOptions(TZytOptions{AvecCreation, AvecSuppression, AvecModification});
  l.LibelleCreationCourt = TraduireCle("SupConstNouveau1");
  l.LibelleCreationLong = TraduireCle("EcrListeProfilsUtilisateursCliquez");
  // Builds the painter of one column. The column number is captured by value because the painter
  // runs long after this call has returned. A selected row is not shaded, so its selection stays
  // visible.
  auto peindre = [this](std::int32_t colonne) {
    return [this, colonne](QPainter& p, std::int32_t ligne, const QRect& r, bool sel) {
      if (!sel && modele_->Ombree(ligne)) Ombrer(p, r);
      EcrireCellule(p, r, VersQString(modele_->TexteCellule(ligne, colonne)));
    };
  };
  AjouterColonne("00", 150, "SupConstNom", nullptr, peindre(0),
                 [this](std::int32_t ligne, TListCoord cellule, TypeToucheDeValidation& touche, bool& continuer) {
                   // A negative row is the creation row: it starts from an empty name and the
                   // number 0. For a real row the number is kept, not the row, since the rows may
                   // change while the name is being typed.
                   continuer = false;
                   const std::int32_t numero = ligne < 0 ? 0 : modele_->NumeroGroupe(ligne);
                   String nom = ligne < 0 ? String() : modele_->TexteCellule(ligne, 0);
                   TSuiviSaisie suivi(*this, numero);
                   const bool saisi = SaisirTexteDansCellule(Liste(), sdTexte, cellule.X, cellule.Y, 32, true, true,
                                                             nullptr, touche, nom);
                   // If the tracker reports the group gone, the typed name is dropped and the list
                   // is reread.
                   if (suivi.Disparu()) return Actualiser();
                   if (!saisi) return;
                   // The model is reread before the name is stored, and the row is looked up again
                   // by number: a group that was on row 3 when the entry opened may be on row 4 by
                   // now, and the old row would rename its neighbour.
                   modele_->Actualiser();
                   modele_->SaisirNom(ligne < 0 ? M::kLigneCreation : LigneDuGroupe(*modele_, numero), nom);
                   Actualiser();
                 });
  AjouterColonne("01", 60, "SupConstType1", nullptr, peindre(1),
                 [this](std::int32_t ligne, TListCoord, TypeToucheDeValidation&, bool& continuer) {
                   continuer = false;
                   if (ligne < 0 || !modele_->BasculerGenre(ligne)) return;
                   // The two kinds have different categories and boxes, so the old kind's box and
                   // category selection are cleared before the refresh shows those of the new
                   // kind.
                   for (auto& [cle, boite] : boites_) boite->hide();
                   ListeCategorie->Liste().ViderSelection();
                   Actualiser();
                 });
  l.SetOrdreEdition(l.NumeroColonneParNom("00"), 1);
  l.SurRequeteModification = [this](TZytCustomList&, TListCoord c) {
    return modele_->ModificationPermise(LigneModele(c.Y));
  };
  // Deletion follows the same rule as modification: a group that may not be modified may not be
  // dragged out either.
  l.SurRequeteSuppression = l.SurRequeteModification;
  l.SurSuppression = [this](TZytCustomList&) {
    const auto lignes = LignesSelectionnees();
    if (lignes.empty() || !modele_->Supprimer(lignes.front())) return;
    // The selection is emptied in the grid and in the model before the refresh, as the deleted
    // row's index now belongs to another group or to none.
    Liste().ViderSelection();
    modele_->Selectionner({});
    Actualiser();
  };
  l.SurSelection = [this](TZytCustomList&) { SelectionnerGroupes(); };
  l.SurAccederInfoFantome = [this](TZytCustomList&, int, int) {
    const auto lignes = LignesSelectionnees();
    return lignes.empty() ? String() : modele_->TexteCellule(lignes.front(), 0);
  };

  PanelTitreAutorisations = new TSVSkinPanelTitre(PanelPrincipal);
  PanelTitreAutorisations->setObjectName("PanelTitreAutorisations");
  DonnerAide(*PanelTitreAutorisations, "MFicheProfil");
  PanelDetailsAutorisations = new TSVSkinPanel(PanelPrincipal);
  PanelDetailsAutorisations->setObjectName("PanelDetailsAutorisations");
  ListeCategorie = new TSVSkinListe(PanelDetailsAutorisations);
  TZytStringList& categories = PreparerListeLecture(*ListeCategorie, "ListeCategorie");
  const QString entete = VersQString(TraduireCle("SupConstCategorie"));
  categories.AjouterColonne(
      "0", 132,
      PeintreEnteteGras(entete),
      nullptr,
      [this](TZytCustomList& s, std::int32_t, std::int32_t lig, QRect& r, TListZytDrawState) {
        QPainter* p = s.Canvas();
        const auto visibles = modele_->CategoriesVisibles();
        // Row 0 is the heading, so grid row 1 paints the first visible category. The visible list
        // holds indexes into the seven categories of the kind, hence the double lookup.
        const std::int32_t rang = lig - 1;
        if (!p || rang < 0 || rang >= std::int32_t(visibles.size())) return;
        EcrireCellule(*p, r, VersQString(M::TexteCategorie(Categories()[std::size_t(visibles[std::size_t(rang)])])));
      },
      nullptr, String());
  categories.Colonne(1)->Editable = false;
  categories.SurAccederAuPremier = [](TZytCustomList& s, TListCoord c) { return c.Y < s.RowCount(); };
  categories.SurAvancer = categories.SurAccederAuPremier;
  categories.SurSelection = [this](TZytCustomList& s) {
    // Selections made by Remplir itself are ignored, and so is anything but exactly one selected
    // row; the 1 subtracted is the heading row.
    if (remplissage_ || s.NombreLignesSelectionnees() != 1) return;
    modele_->SelectionnerCategorie(s.LigneSelectionnee(1) - 1);
    MontrerCategorie();
  };

  // One group box per category of each kind, with its check boxes.
  for (bool consultation : {false, true}) {
    const auto& liste = consultation ? M::kCategoriesConsultation : M::kCategoriesModification;
    for (std::int32_t k = 0; k < 7; ++k) {
      const M::TCategorie& categorie = liste[std::size_t(k)];
      // A category without a box name or without rights gets no box; Remplir then finds no entry
      // for it and shows none.
      if (!categorie.BoiteGroupe || categorie.Cases.empty()) continue;
      auto* boite = new TSVSkinGroupBox(PanelDetailsAutorisations);
      boite->setObjectName(categorie.BoiteGroupe);
      if (auto t = kTitresBoites.find(categorie.BoiteGroupe); t != kTitresBoites.end())
        boite->SetCaption(VersQString(TraduireCle(t->second)));
      boite->hide();
      // The order of insertion is the order of display: headings go in just before their check
      // box, and the notes follow once the check boxes are done.
      std::vector<QWidget*>& contenu = contenus_[boite];
      for (const M::TCase& c : categorie.Cases) {
        for (const TIntertitre& t : kIntertitres)
          if (t.avant && std::strcmp(t.boite, categorie.BoiteGroupe) == 0 && std::strcmp(t.avant, c.Nom) == 0)
            contenu.push_back(Intertitre(boite, t));
        auto* caseACocher = new TSVSkinCheckBox(boite);
        caseACocher->setObjectName(c.Nom);
        caseACocher->SetCaption(VersQString(M::TexteCase(c)));
        contenu.push_back(caseACocher);
        const std::uint8_t droit = c.Droit;
        caseACocher->OnClick = [this, droit](TSVCustomCBRB& cb) {
          if (remplissage_ || !cb.isEnabled()) return;
          modele_->CocherDroit(droit, cb.Checked());
          // Everything is read back from the model, since a changed right may alter the ticked or
          // enabled state of other check boxes, not only the one clicked.
          Remplir();
        };
        if (skin) caseACocher->SetSkin(skin);
      }
      for (const TIntertitre& t : kIntertitres)
        if (!t.avant && std::strcmp(t.boite, categorie.BoiteGroupe) == 0) contenu.push_back(Intertitre(boite, t));
      if (skin) boite->SetSkin(skin);
      boites_[{consultation, k}] = boite;
    }
  }

  GBDeconnexionAutomatique = new TSVSkinGroupBox(PanelDetailsAutorisations);
  GBDeconnexionAutomatique->setObjectName("GBDeconnexionAutomatique");
  GBDeconnexionAutomatique->SetCaption(VersQString(TraduireCle("EcrListeProfilsUtilisateurDeconnexionAutomatique")));
  CBDeconnexionAutomatique = new TSVSkinCheckBox(GBDeconnexionAutomatique);
  CBDeconnexionAutomatique->setObjectName("CBDeconnexionAutomatique");
  EditDelaiDeconnexion = new TSVbsSkinPanelEdit(GBDeconnexionAutomatique);
  EditDelaiDeconnexion->setObjectName("EditDelaiDeconnexion");
  EditDelaiDeconnexion->installEventFilter(this);
  LabelFinDeconnexionAutomatique = new QLabel(GBDeconnexionAutomatique);
  LabelFinDeconnexionAutomatique->setObjectName("LabelFinDeconnexionAutomatique");
  LabelFinDeconnexionAutomatique->installEventFilter(this);
  // The sentence around the delay: its start on the check box, its end
  // after the edit.
  const String phrase = TraduireCle("EcrListeProfilsUtilisateurDelaiDeconnexion");
  // The marker is four characters long, and cutting at p + 3 keeps its last space for the label.
  // With "After %d minutes", p is 5: the check box gets "After" and the label " minutes". Without
  // the marker the whole sentence goes on the check box and the label stays empty.
  const std::size_t p = phrase.find(" %d ");
  CBDeconnexionAutomatique->SetCaption(VersQString(p == String::npos ? phrase : phrase.substr(0, p)));
  LabelFinDeconnexionAutomatique->setText(p == String::npos ? QString() : VersQString(phrase.substr(p + 3)));
  CBDeconnexionAutomatique->SetAutoSize(true);
  CBDeconnexionAutomatique->move(10, 22);
  // The check box must have its final size here, because the edit is placed from its right edge
  // and the label from the edit's. QRect::right() is the last pixel inside, hence the + 1 in both.
  CBDeconnexionAutomatique->Dimensionner();
  EditDelaiDeconnexion->setGeometry(CBDeconnexionAutomatique->geometry().right() + 1 - 3, 20, 44, 20);
  LabelFinDeconnexionAutomatique->adjustSize();
  LabelFinDeconnexionAutomatique->move(EditDelaiDeconnexion->geometry().right() + 1 + 2, 22);
  CBDeconnexionAutomatique->OnClick = [this](TSVCustomCBRB& cb) {
    if (remplissage_) return;
    modele_->CocherDeconnexion(cb.Checked());
    Remplir();
  };
  if (skin) {
    PanelTitreAutorisations->SetSkin(skin);
    static_cast<TSVSkinPanel*>(PanelDetailsAutorisations)->SetSkin(skin);
    ListeCategorie->SVSkinInformations().SetSVSkinData(skin);
    GBDeconnexionAutomatique->SetSkin(skin);
    CBDeconnexionAutomatique->SetSkin(skin);
  }
  resize(760, 420);
  // Comes last because the refresh writes to the widgets created above.
  Actualiser();
}

TFicheProfilsUtilisateurs::~TFicheProfilsUtilisateurs() = default;

const std::array<M::TCategorie, 7>& TFicheProfilsUtilisateurs::Categories() const {
  return Consultation() ? M::kCategoriesConsultation : M::kCategoriesModification;
}

// The kind is deduced from the number of visible categories: five means consultation, any other
// number modification. A change to the categories the model shows must keep this distinction, as
// the box lookup and the category names both rest on it.
bool TFicheProfilsUtilisateurs::Consultation() const {
  return const_cast<M&>(*modele_).CategoriesVisibles().size() == 5;
}

// Tests visibility relative to the frame, so the answer is right even before the frame itself is
// on screen. A hidden details panel makes it null.
TSVSkinGroupBox* TFicheProfilsUtilisateurs::BoiteVisible() {
  for (auto& [cle, boite] : boites_)
    if (boite->isVisibleTo(this)) return boite;
  return nullptr;
}

// Null when the category has no box, when no child bears the name, or when that child is not a
// check box.
TSVSkinCheckBox* TFicheProfilsUtilisateurs::CaseACocher(bool consultation, std::int32_t categorie, const char* nom) {
  auto it = boites_.find({consultation, categorie});
  // Our controls carry no Qt meta-object: found by name, then checked by type.
  return it == boites_.end() ? nullptr : dynamic_cast<TSVSkinCheckBox*>(it->second->findChild<QWidget*>(nom));
}

void TFicheProfilsUtilisateurs::Actualiser() {
  modele_->Actualiser();
  Liste().ActualiserLignes(modele_->Lignes(), 1, 0);
  Liste().Redessiner();
  Remplir();
  VerifierSaisie();
}

// Rereads the model first, so that a group deleted elsewhere since the last refresh is not
// reported as present.
bool TFicheProfilsUtilisateurs::Existe(std::int32_t numero) {
  modele_->Actualiser();
  return LigneDuGroupe(*modele_, numero) >= 0;
}

void TFicheProfilsUtilisateurs::SelectionnerGroupes() {
  modele_->Selectionner(LignesSelectionnees());
  MontrerCategorie();
}

void TFicheProfilsUtilisateurs::MontrerCategorie() {
  Remplir();
  DisposerCadre();
}

// The right side as the model has it now: title, categories and their
// selection, the shown box's check boxes, the disconnection.
void TFicheProfilsUtilisateurs::Remplir() {
  // Must be reset on every way out: an early return added below would leave the click and category
  // handlers deaf.
  remplissage_ = true;
  PanelTitreAutorisations->SetCaption(VersQString(modele_->TitreAutorisations()));
  PanelDetailsAutorisations->setVisible(modele_->DetailsVisibles());
  const auto visibles = modele_->CategoriesVisibles();
  TZytStringList& categories = ListeCategorie->Liste();
  categories.ActualiserLignes(std::int32_t(visibles.size()), 1, 0);
  // A current category that is not visible gives a rank equal to the list's size, and nothing is
  // selected. With visible categories 0, 2, 3 and 2 current, the rank is 1 and grid row 2 is
  // selected, below the heading.
  const auto rang = std::find(visibles.begin(), visibles.end(), modele_->CategorieCourante()) - visibles.begin();
  if (rang < std::ptrdiff_t(visibles.size())) categories.SelectionnerSeuleSansDemander(std::int32_t(rang) + 1);
  categories.Redessiner();
  // The group box of the current category of the group's kind, alone.
  const auto montree = modele_->DetailsVisibles() ? boites_.find({Consultation(), modele_->CategorieCourante()})
                                                  : boites_.end();
  // With the details hidden, montree is end() and so each box is hidden. This must come before
  // BoiteVisible below, which finds the box by its visibility.
  for (auto it = boites_.begin(); it != boites_.end(); ++it) it->second->setVisible(it == montree);
  if (TSVSkinGroupBox* boite = BoiteVisible()) {
    for (const M::TEtatCase& e : modele_->Cases()) {
      if (auto* cb = dynamic_cast<TSVSkinCheckBox*>(boite->findChild<QWidget*>(e.Case->Nom))) {
        cb->CocherSansEvenement(e.Cochee);
        cb->setEnabled(e.Active);
      }
    }
  }
  if (modele_->DetailsVisibles()) {
    const bool deconnexion = modele_->DeconnexionAutomatique();
    CBDeconnexionAutomatique->CocherSansEvenement(deconnexion);
    EditDelaiDeconnexion->setEnabled(deconnexion);
    EditDelaiDeconnexion->SetCaption(QString::number(modele_->DelaiMinutes()));
  }
  remplissage_ = false;
}

// The group is noted before the entry opens, and the delay is stored only if that group is still
// the selected one afterwards; otherwise the minutes would go to another group. The refresh at the
// end puts the model's value back in the edit, also after a cancelled entry.
void TFicheProfilsUtilisateurs::SaisirDelai() {
  if (!EditDelaiDeconnexion->isEnabled()) return;
  const std::int32_t groupe = modele_->GroupeSelectionne();
  String texte = std::to_string(modele_->DelaiMinutes());
  TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
  TSuiviSaisie suivi(*this, groupe);
  const bool saisi = SaisirNombreDansRect(*EditDelaiDeconnexion, sdEntierLong, EditDelaiDeconnexion->RectangleEdition(0),
                                          "9999", false, true, true, nullptr, touche, texte, false);
  if (suivi.Disparu()) return Actualiser();
  if (saisi && modele_->GroupeSelectionne() == groupe) modele_->SaisirDelai(texte);
  Actualiser();
}

// Receives the events of the edit and the end label, on which the constructor installed it. A left
// press on the edit opens the delay's entry, and one on the label toggles the check box, so the
// whole sentence reacts to the click. Both presses are consumed; other events go to the base
// class.
bool TFicheProfilsUtilisateurs::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) {
    if (objet == EditDelaiDeconnexion) {
      SaisirDelai();
      return true;
    }
    if (objet == LabelFinDeconnexionAutomatique && CBDeconnexionAutomatique->isEnabled()) {
      CBDeconnexionAutomatique->SetChecked(!CBDeconnexionAutomatique->Checked());
      return true;
    }
  }
  return TCadreAdministration::eventFilter(objet, evenement);
}

void TFicheProfilsUtilisateurs::DisposerCadre() {
  PanelPrincipal->setGeometry(rect());
  const int bord = 2;
  PanelTitreListe->setGeometry(bord, bord, kLargeurGauche, PanelTitreListe->height());
  const int haut = PanelTitreListe->geometry().bottom() + 1 + 5;
  ListeSkin->setGeometry(bord, haut, kLargeurGauche, std::max(0, height() - haut - bord));
  Liste().SetLargeurColonne(Liste().NumeroColonneParNom("00"), ListeSkin->LargeurColonneAjusteeParNom("00"));
  // The right side starts at 2 + 240 + 10 = 252; in a frame 760 wide that leaves 506 pixels, with
  // the 2 pixel border. The max calls keep sizes from going negative in a very small frame.
  const int gauche = bord + kLargeurGauche + 10;
  const int largeur = std::max(0, width() - gauche - bord);
  PanelTitreAutorisations->setGeometry(gauche, bord, largeur, PanelTitreAutorisations->height());
  PanelDetailsAutorisations->setGeometry(gauche, haut, largeur, std::max(0, height() - haut - bord));
  const int hDeconnexion = 56;
  const int hCategories = std::max(0, PanelDetailsAutorisations->height() - hDeconnexion - 10);
  // The categories' names whole: where the font needs more than the
  // column's 132 pixels, the column and the list widen together.
  const QFontMetrics mesure(ListeCategorie->Liste().font());
  int colonne = 132;
  // Both kinds are measured, whichever is shown, so the list keeps its width when a group changes
  // kind.
  for (const auto* liste : {&M::kCategoriesModification, &M::kCategoriesConsultation})
    for (const M::TCategorie& c : *liste)
      colonne = std::max(colonne, mesure.horizontalAdvance(VersQString(M::TexteCategorie(c))) + 8);
  TZytStringList& categories = ListeCategorie->Liste();
  categories.SetLargeurColonneParNom("0", colonne);
  // The list stays 28 pixels wider than its column: a column of 150 gives a list of 178.
  ListeCategorie->setGeometry(0, 0, 160 + colonne - 132, hCategories);
  const int xBoites = ListeCategorie->LargeurNecessaire() + 10;
  for (auto& [cle, boite] : boites_) {
    boite->setGeometry(xBoites, 0, std::max(0, largeur - xBoites), std::min(hCategories, 250));
    // Needs the geometry set just above, as the columns are worked out from the box's size.
    PlacerContenu(*boite);
  }
  GBDeconnexionAutomatique->setGeometry(0, hCategories + 10, largeur, hDeconnexion);
}

// The box's headings, check boxes and notes down one column, or two when
// one is not high enough: the second starts at the heading (or else the
// check box) that would pass the bottom, so that a heading stays with its
// check boxes. A check box whose caption does not fit its column goes on two
// lines rather than lose its end, as long as the box still holds them all.
void TFicheProfilsUtilisateurs::PlacerContenu(QWidget& boite) {
  const std::vector<QWidget*>& contenu = contenus_[&boite];
  const int haut = 22, bas = boite.height() - 6, marge = 10;
  // Lays out the contents and tells whether they all end above the bottom. envelopper allows long
  // captions two lines; poser moves the widgets, and without it the call is only a trial that
  // touches nothing.
  auto disposer = [&](bool envelopper, bool poser) {
    auto enveloppee = [envelopper](QWidget* w, int largeur) {
      auto* c = dynamic_cast<TSVCustomCBRB*>(w);
      return envelopper && c && c->LargeurSurUneLigne() > largeur;
    };
    // Height of an item with its 4 pixel gap below, at the given column width. A note depends on
    // that width, so heights must be computed again once the column is narrowed.
    auto hauteur = [&](QWidget* w, int largeur) {
      if (enveloppee(w, largeur))
        return std::max(kHauteurCase, static_cast<TSVCustomCBRB*>(w)->HauteurEnveloppee(largeur) + 4);
      auto* label = dynamic_cast<QLabel*>(w);
      if (!label) return kHauteurCase;
      return (label->wordWrap() ? label->heightForWidth(largeur) : label->sizeHint().height()) + 4;
    };
    // Width of a single column. A box 300 wide gives 280, or two columns of (300 - 30) / 2 = 135
    // starting at 10 and 155. In a box 250 high the bottom is 244: ten check boxes end at 22 + 220
    // = 242 and fit, an eleventh calls for the second column.
    const int pleine = std::max(0, boite.width() - 2 * marge);
    int total = haut;
    for (QWidget* w : contenu) total += hauteur(w, pleine);
    const bool deux = total > bas;
    const int largeur = deux ? std::max(0, (boite.width() - 3 * marge) / 2) : pleine;
    // Where the second column starts.
    std::size_t coupure = contenu.size();
    if (deux) {
      int y = haut;
      std::size_t dernierTitre = 0;
      for (std::size_t i = 0; i < contenu.size(); ++i) {
        auto* label = dynamic_cast<QLabel*>(contenu[i]);
        if (label && !label->wordWrap()) dernierTitre = i;
        y += hauteur(contenu[i], largeur);
        if (y > bas) {
          // A heading at index 0 does not count, since breaking there would leave the first column
          // empty; the item that overflows then starts the second one. With headings at 0 and 5
          // and an overflow at 8, the break is at 5.
          coupure = dernierTitre > 0 ? dernierTitre : i;
          break;
        }
      }
    }
    int x = marge, y = haut;
    bool tient = true;
    for (std::size_t i = 0; i < contenu.size(); ++i) {
      if (i == coupure) {
        x += largeur + marge;
        y = haut;
      }
      const int h = hauteur(contenu[i], largeur);
      tient = tient && y + h - 4 <= bas;
      if (poser) {
        // Set on each placing, to false as well, so that a check box wrapped earlier returns to
        // one line when its column has become wide enough.
        if (auto* c = dynamic_cast<TSVCustomCBRB*>(contenu[i])) c->SetWordWrap(enveloppee(c, largeur));
        contenu[i]->setGeometry(x, y, largeur, h - 4);
      }
      y += h;
    }
    return tient;
  };
  // The inner call runs first as a trial with wrapping; its result decides whether the real
  // placing wraps. If wrapping would overflow the box, the captions stay on one line.
  disposer(disposer(true, false), true);
}
