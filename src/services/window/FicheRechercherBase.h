#pragma once
// The window of the search for base files: the name pattern, the start
// folder, the search and its stop, the counters, the files found (sorted as
// they come, then by any column clicked), a file deleted after a yes, the
// chosen base opened. The walk runs inside the search button's click and
// lets the loop run once per folder, so the window repaints and its Stop
// acts while it walks; a selection in the list stops the walk too.
#include <QWidget>

#include <memory>

#include "services/RechercherBase.h"
#include "ui/skin/FicheModaleArrondie.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class TSVbsSkinButton;
class TSVbsSkinListView;
class TSVFlatBoutonImage;

class TFicheRechercherBase : public TFicheModaleArrondie {
 public:
  TFicheRechercherBase();
  ~TFicheRechercherBase() override;

  TRechercheBase& Recherche() { return *recherche_; }
  QLineEdit& EditNom() { return *editNom_; }
  QComboBox& ComboRech() { return *combo_; }
  QLineEdit& EditPath() { return *editPath_; }
  TSVFlatBoutonImage& BtnModifier() { return *modifier_; }
  TSVbsSkinButton& Rechercher() { return *rechercher_; }
  TSVbsSkinButton& Arreter() { return *arreter_; }
  TSVbsSkinButton& OuvrirFichier() { return *ouvrir_; }
  TSVbsSkinButton& Annuler() { return *annuler_; }
  QLabel& PanelTrouve() { return *trouve_; }
  TSVbsSkinListView& ListeRecherche() { return *liste_; }

  void LancerRecherche();
  void ArreterRecherche();
  // The list again from the walk's rows in the order of the column.
  void TrierColonne(int colonne);
  void SelectionChangee();
  void SupprimerSelection();
  void OuvrirSelection();
  // The columns' widths from the list's width.
  void DisposerColonnes();

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
  // Closed (its band's button, Escape) while it walks: the walk ends too.
  void closeEvent(QCloseEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QTreeWidgetItem* Element(const TLigneRecherche& ligne, bool trie);
  // The walk's row of the selected item, found again by its path.
  std::int64_t LigneSelectionnee() const;

  std::unique_ptr<TRechercheBase> recherche_;
  QWidget* client_ = nullptr;
  QLineEdit* editNom_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* editPath_ = nullptr;
  TSVFlatBoutonImage* modifier_ = nullptr;
  TSVbsSkinButton* rechercher_ = nullptr;
  TSVbsSkinButton* arreter_ = nullptr;
  TSVbsSkinButton* ouvrir_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
  QLabel* trouve_ = nullptr;
  TSVbsSkinListView* liste_ = nullptr;
  QLabel* verrouillage_ = nullptr;
};

// Shows the search window modally.
void AfficherRechercherBase();
