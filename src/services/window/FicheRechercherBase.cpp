/*
 * Builds the search window and passes its clicks to the search object, which holds the start
 * folder, the rows and the counters. While the walk runs inside LancerRecherche, the callbacks set
 * in the constructor add an item per file and refresh the counters. A list item carries its path,
 * and LigneSelectionnee uses that path to get back to the search object's row, since the list and
 * the rows may stand in different orders. A successful opening ends the window with result 1, the
 * cancel button with result 2.
 */
#include "services/window/FicheRechercherBase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "database/translation/Dictionnaire.h"
#include "kernel/arrays/ElementsArray.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/PiecesKit.h"
#include "kernel/system/Dialogues.h"
#include "ui/skin/BoutonImage.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/PanneauxPack.h"

namespace {
constexpr int kLargeur = 626;
constexpr int kHauteur = 439;
QString Cle(const char* cle) { return TexteCle(String(cle)); }
// The path of an item, by which its row is found again.
constexpr int kRoleChemin = Qt::UserRole + 1;
}  // namespace

// The search object exists before the body runs, because the path field is filled from it and the
// callbacks are hung on it. The signals are connected last, once the controls their routines use
// have been made.
TFicheRechercherBase::TFicheRechercherBase() : recherche_(std::make_unique<TRechercheBase>()) {
  setObjectName("FicheRechercherBase");
  DefinirTailleClient(QSize(kLargeur, kHauteur));
  setFixedSize(size());
  setFont(PoliceEcran("Arial", 9));
  SetCaption(Cle("EcrRechercheBaseRechercheDeBase"));
  // The controls lie on the client area, inside the frame and the band.
  client_ = new QWidget(this);
  client_->setObjectName("Client");
  client_->setGeometry(contentsRect());
  auto* groupe = new TSVGroupBox(client_);
  groupe->setObjectName("GroupBox1");
  groupe->SetCaption(" " + Cle("EcrRechercherBaseRechFichiers") + " ");
  groupe->setGeometry(8, 8, kLargeur - 16, 88);
  auto* label1 = new QLabel(Cle("SupConstNom") + " :", groupe);
  label1->setObjectName("Label1");
  label1->setGeometry(12, 24, 60, 18);
  combo_ = new QComboBox(groupe);
  combo_->setObjectName("ComboRech");
  combo_->setGeometry(80, 22, 220, 21);
  combo_->addItem(Cle("EcrRechercherBaseComboRech1"));
  combo_->setCurrentIndex(0);
  editNom_ = new QLineEdit(Cle("EcrRechercherBaseComboRech1"), groupe);
  editNom_->setObjectName("EditNom");
  // The edit covers the left 200 of the combo's 220 pixels, which leaves the last 20 to open the
  // list. It must stay raised above the combo to take the typing.
  editNom_->setGeometry(80, 22, 200, 21);
  editNom_->raise();
  auto* label3 = new QLabel(Cle("SupConstDans"), groupe);
  label3->setObjectName("Label3");
  label3->setGeometry(12, 54, 60, 18);
  editPath_ = new QLineEdit(VersQString(recherche_->DossierDepart()), groupe);
  editPath_->setObjectName("EditPath");
  editPath_->setReadOnly(true);
  editPath_->setFont(PoliceEcran("Arial", 9, true));
  editPath_->setGeometry(80, 52, 390, 21);
  modifier_ = new TSVFlatBoutonImage(groupe);
  modifier_->setObjectName("BtnModifier");
  modifier_->ChargerImage("Btn3Points");
  modifier_->move(476, 52);
  rechercher_ = new TSVbsSkinButton(groupe);
  rechercher_->setObjectName("Rechercher");
  rechercher_->SetCaption(Cle("EcrRechercherBase"));
  rechercher_->setGeometry(groupe->width() - 112, 20, 100, 25);
  arreter_ = new TSVbsSkinButton(groupe);
  arreter_->setObjectName("Arreter");
  arreter_->SetCaption(Cle("EcrRechercherBaseArreter"));
  arreter_->setGeometry(groupe->width() - 112, 50, 100, 25);
  arreter_->setEnabled(false);

  auto* label4 = new QLabel(Cle("EcrRechercherBaseResultats"), client_);
  label4->setObjectName("Label4");
  label4->setGeometry(8, 104, 100, 18);
  trouve_ = new QLabel(client_);
  trouve_->setObjectName("PanelTrouve");
  trouve_->setGeometry(110, 104, kLargeur - 118, 18);
  liste_ = new TSVbsSkinListView(client_);
  liste_->setObjectName("ListeRecherche");
  // The height is 439 - 126 - 70 = 243, so the list ends at 369, ten pixels above the buttons at
  // 439 - 60 = 379.
  liste_->setGeometry(8, 126, kLargeur - 16, kHauteur - 126 - 70);
  liste_->setRootIsDecorated(false);
  liste_->setSelectionMode(QAbstractItemView::SingleSelection);
  liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
  liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  liste_->setUniformRowHeights(true);
  liste_->setHeaderLabels({Cle("SupConstNom"), Cle("EcrRechercherBaseDansDossier"), Cle("EcrRechercherBaseTaille"),
                           Cle("EcrRechercherBaseModifie")});
  liste_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  // Without clickable sections the header would not emit sectionClicked, on which TrierColonne
  // depends.
  liste_->header()->setSectionsClickable(true);
  // A stretched last section would ignore the width DisposerColonnes gives to column 3.
  liste_->header()->setStretchLastSection(false);
  // Two objects are watched: the list for the Delete key, its viewport for the changes of width.
  liste_->installEventFilter(this);
  liste_->viewport()->installEventFilter(this);
  DisposerColonnes();

  ouvrir_ = new TSVbsSkinButton(client_);
  ouvrir_->setObjectName("OuvrirFichier");
  ouvrir_->SetCaption(Cle("EcrRechercherBaseOuvrirFichier"));
  ouvrir_->setGeometry(kLargeur - 220, kHauteur - 60, 100, 25);
  ouvrir_->setEnabled(false);
  annuler_ = new TSVbsSkinButton(client_);
  annuler_->setObjectName("Annuler");
  annuler_->SetCaption(Cle("SupConstAnnuler"));
  annuler_->setGeometry(kLargeur - 112, kHauteur - 60, 100, 25);
  annuler_->Cancel = true;
  annuler_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(2); };
  verrouillage_ = new QLabel(Cle("EcrRechercheBaseVerrouillageAutoInactif"), client_);
  verrouillage_->setObjectName("PanelverrouillageAuto");
  verrouillage_->setFont(PoliceEcran("Arial", 9, true));
  verrouillage_->setGeometry(8, kHauteur - 28, kLargeur - 16, 20);

  // A new pattern disables opening until a row is selected again, and an empty one cannot be
  // searched.
  QObject::connect(editNom_, &QLineEdit::textChanged, this, [this](const QString& texte) {
    ouvrir_->setEnabled(false);
    rechercher_->setEnabled(!texte.isEmpty());
  });
  // Setting the edit's text runs the handler above when the text differs, so the search button
  // follows the combo too.
  QObject::connect(combo_, &QComboBox::currentTextChanged, this, [this](const QString& texte) {
    ouvrir_->setEnabled(false);
    editNom_->setText(texte);
  });
  QObject::connect(liste_, &QTreeWidget::itemSelectionChanged, this, [this] { ProtegerQt([this] { SelectionChangee(); }); });
  QObject::connect(liste_, &QTreeWidget::itemDoubleClicked, this, [this] { ProtegerQt([this] { OuvrirSelection(); }); });
  QObject::connect(liste_->header(), &QHeaderView::sectionClicked, this,
                   [this](int colonne) { ProtegerQt([&] { TrierColonne(colonne); }); });
  rechercher_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { LancerRecherche(); }); };
  arreter_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { ArreterRecherche(); }); };
  ouvrir_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { OuvrirSelection(); }); };
  modifier_->OnClick = [this](TSVFlatBoutonImage&) {
    ProtegerQt([this] {
      // The dialog works on a copy: when it is cancelled, neither the search object nor the field
      // has changed.
      String dossier = recherche_->DossierDepart();
      if (!ChoisirRepertoireDialogue(TraduireCle("EcrRechercherBaseDans"), TraduireCle("SupConstValider"),
                                      dossier))
        return;
      recherche_->DefinirDossierDepart(dossier);
      editPath_->setText(VersQString(dossier));
    });
  };
  // Items come with the unsorted form of the size, and the list takes ownership of each one.
  recherche_->SurFichier = [this](const TLigneRecherche& ligne) { liste_->addTopLevelItem(Element(ligne, false)); };
  recherche_->SurDossier = [this] { trouve_->setText(VersQString(recherche_->TexteCompteurs())); };
}

// Both callbacks capture this window, so they are emptied before its members go.
TFicheRechercherBase::~TFicheRechercherBase() {
  recherche_->SurFichier = nullptr;
  recherche_->SurDossier = nullptr;
}

// The two fixed columns take 175 pixels and 20 more stay free; the name and folder share the rest
// one to two. A viewport of 606 leaves 411: 274 for the folder and 137 for the name.
void TFicheRechercherBase::DisposerColonnes() {
  const int reste = liste_->viewport()->width() - 195;
  liste_->setColumnWidth(3, 105);
  liste_->setColumnWidth(2, 70);
  liste_->setColumnWidth(1, reste * 2 / 3);
  liste_->setColumnWidth(0, reste / 3);
}

void TFicheRechercherBase::resizeEvent(QResizeEvent* evenement) {
  TFicheModaleArrondie::resizeEvent(evenement);
  ProtegerQt([this] {
    if (client_) client_->setGeometry(contentsRect());
    DisposerColonnes();
  });
}

// The item is returned without an owner, and the caller must hand it to the list. The flag "trie"
// only changes how the size is written.
QTreeWidgetItem* TFicheRechercherBase::Element(const TLigneRecherche& ligne, bool trie) {
  auto* element = new QTreeWidgetItem;
  element->setText(0, VersQString(ligne.Nom));
  element->setText(1, VersQString(ligne.Dossier));
  element->setText(2, VersQString(TexteTailleRecherche(ligne.Taille, trie)));
  element->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  element->setText(3, VersQString(DateHeureEnTexte(ligne.Date)));
  element->setData(0, kRoleChemin, VersQString(ligne.Chemin()));
  // One picture of ours per kind: a base's control file, or any other file.
  static const QIcon base(QPixmap::fromImage(ImageTransparente(ChargerImage("RechercheFichierBase"))));
  // Being static, the two icons are loaded with the first item and shared by those that follow.
  static const QIcon autre(QPixmap::fromImage(ImageTransparente(ChargerImage("RechercheFichierAutre"))));
  // The name is upper-cased first, so "lycee.smp" gets the base's picture just as "LYCEE.SMP"
  // does.
  element->setIcon(0, UpperCaseAscii(ligne.Nom).find(".SMP") != String::npos ? base : autre);
  return element;
}

// Rechercher returns when the walk is over, so the lines after it restore the buttons for a
// finished walk and a stopped one alike. A refused pattern leaves the window as it was.
void TFicheRechercherBase::LancerRecherche() {
  String saisie = DepuisQString(editNom_->text());
  if (!recherche_->PreparerMotif(saisie)) return;
  // This comes before the buttons are set: a changed text fires textChanged, which would enable
  // the search button again during the walk.
  editNom_->setText(VersQString(saisie));
  arreter_->setEnabled(true);
  annuler_->setEnabled(false);
  ouvrir_->setEnabled(false);
  rechercher_->setEnabled(false);
  liste_->clear();
  // The list keeps itself in name order as the files come.
  liste_->setSortingEnabled(true);
  liste_->sortByColumn(0, Qt::AscendingOrder);
  // The window may be destroyed while the walk lets the loop run; the guard is then null and no
  // member may be touched.
  QPointer<TFicheRechercherBase> garde(this);
  recherche_->Rechercher();
  if (!garde) return;
  annuler_->setEnabled(true);
  arreter_->setEnabled(false);
  rechercher_->setEnabled(true);
  trouve_->setText(VersQString(recherche_->TexteCompteurs()));
}

// This only asks for the stop. The buttons come back in LancerRecherche, once Rechercher has
// returned.
void TFicheRechercherBase::ArreterRecherche() {
  ouvrir_->setEnabled(false);
  recherche_->Arreter();
}

// The column number is cast straight to TColonneRecherche, so the list's four columns must keep
// that enumeration's order.
void TFicheRechercherBase::TrierColonne(int colonne) {
  ouvrir_->setEnabled(false);
  if (colonne < 0 || colonne > 3) return;
  recherche_->Trier(TColonneRecherche(colonne));
  // With its own sorting left on, the list would rearrange the items by their text and undo the
  // order of the rows. LancerRecherche turns it on again.
  liste_->setSortingEnabled(false);
  liste_->clear();
  QList<QTreeWidgetItem*> elements;
  for (const TLigneRecherche& ligne : recherche_->Lignes()) elements.push_back(Element(ligne, true));
  liste_->addTopLevelItems(elements);
}

// Gives -1 when nothing is selected or when the path has no row. The item's position would not do,
// as the list may be sorted apart from the rows.
std::int64_t TFicheRechercherBase::LigneSelectionnee() const {
  const QList<QTreeWidgetItem*> choisis = liste_->selectedItems();
  if (choisis.isEmpty()) return -1;
  const String chemin = DepuisQString(choisis.front()->data(0, kRoleChemin).toString());
  const auto& lignes = recherche_->Lignes();
  for (std::size_t i = 0; i < lignes.size(); ++i)
    if (lignes[i].Chemin() == chemin) return std::int64_t(i);
  return -1;
}

// With an empty selection the walk goes on and the open button keeps its state; the methods that
// clear the list disable it themselves.
void TFicheRechercherBase::SelectionChangee() {
  if (liste_->selectedItems().isEmpty()) return;
  // A choice in the list ends a walk in progress at its next folder.
  recherche_->Arreter();
  const std::int64_t ligne = LigneSelectionnee();
  ouvrir_->setEnabled(ligne >= 0 && recherche_->PeutOuvrir(std::size_t(ligne)));
}

void TFicheRechercherBase::SupprimerSelection() {
  const QList<QTreeWidgetItem*> choisis = liste_->selectedItems();
  const std::int64_t ligne = LigneSelectionnee();
  if (ligne < 0 || choisis.isEmpty()) return;
  // The path is copied out now, because the item may be gone after the call to Supprimer.
  const String chemin = DepuisQString(choisis.front()->data(0, kRoleChemin).toString());
  if (!recherche_->Supprimer(std::size_t(ligne))) return;
  // The box ran the loop: the item is found again by its path.
  for (int i = 0; i < liste_->topLevelItemCount(); ++i)
    if (DepuisQString(liste_->topLevelItem(i)->data(0, kRoleChemin).toString()) == chemin) {
      // Taking the item out ends the list's ownership, so it has to be deleted here.
      delete liste_->takeTopLevelItem(i);
      break;
    }
  ouvrir_->setEnabled(false);
}

// A selection asks the walk to stop, but it may still be running when the double click comes;
// opening is then refused. A failed opening leaves the window up.
void TFicheRechercherBase::OuvrirSelection() {
  const std::int64_t ligne = LigneSelectionnee();
  if (ligne < 0 || recherche_->EnCours()) return;
  if (recherche_->Ouvrir(std::size_t(ligne))) SetModalResult(1);
}

void TFicheRechercherBase::closeEvent(QCloseEvent* evenement) {
  recherche_->Arreter();
  TFicheModaleArrondie::closeEvent(evenement);
}

// The resize is passed on so that the viewport still handles it, while the Delete key is consumed
// here, whether or not a row was deleted.
bool TFicheRechercherBase::eventFilter(QObject* objet, QEvent* evenement) {
  // The columns share the list's width each time it changes.
  if (objet == liste_->viewport() && evenement->type() == QEvent::Resize) {
    ProtegerQt([this] { DisposerColonnes(); });
    return false;
  }
  if (objet == liste_ && evenement->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Delete) {
    ProtegerQt([this] { SupprimerSelection(); });
    return true;
  }
  return false;
}

void AfficherRechercherBase() {
  TFicheRechercherBase fiche;
  fiche.CentrerSurFichePrincipale();
  fiche.ShowModal();
}
