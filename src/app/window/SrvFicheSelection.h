#pragma once
// The plain selection window of the application: a list of two columns
// and two buttons, on top of the other windows. It is sized to its rows
// within two thirds of the screen, takes the first row at its showing,
// validates through a routine given to it (or at once), and gives up with
// Cancel when another window is activated.
#include <cstdint>
#include <functional>
#include <vector>

#include <QSize>

#include "platform/rtl/Chaine.h"
#include "ui/kit/FormeKit.h"

class TSVbsSkinButton;
class TZytStringList;

// The window's frame as the sizing rule counts it.
struct TMetriquesFicheSelection {
  int HauteurTitre = 0;    // the caption
  int CadreX = 0, CadreY = 0;  // one side of the dialog frame
  int Ascenseur = 16;      // a vertical scroll bar's width
  int HauteurBoutons = 30;  // the buttons' panel
};

// The size for that many rows of that height and those columns, for a
// window whose top is `haut` on a screen `hauteurEcran` high: within two
// thirds of the screen (or the room below the top), never below 200 high;
// the scroll bar's width added when the rows do not fit.
QSize TailleFicheSelection(std::int32_t lignes, std::int32_t hauteurLigne, const std::vector<int>& largeurs, int haut,
                           int hauteurEcran, const TMetriquesFicheSelection& m);

class TSrvFicheSelection : public TFormeKit {
 public:
  TSrvFicheSelection();

  TZytStringList& SrvListeSelection() { return *liste_; }
  TSVbsSkinButton& BoutonValider() { return *valider_; }
  TSVbsSkinButton& BoutonAnnuler() { return *annuler_; }
  // False keeps the window open.
  std::function<bool()> Validation;
  // The text of a cell (column 1 or 2, row from 0).
  std::function<String(std::int32_t colonne, std::int32_t ligne)> Texte;
  // The row a typed text designates, -1 for none.
  std::function<std::int32_t(const String& texte)> Parseur;

  void Valider();
  // The size follows the rows, on the window's screen.
  void AjusterTaille();

 protected:
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Brancher();

  TZytStringList* liste_ = nullptr;
  QWidget* panelBoutons_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
  TSVbsSkinButton* valider_ = nullptr;
};
