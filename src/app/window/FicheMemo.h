#pragma once
// The entry of a text of several lines in a window of its own (the message
// sent to connected users): Enter validates, Shift + Enter breaks the line,
// the text is cut at its maximum length, and the window opens at the size
// the user last gave one in the process.
#include <QLabel>

#include <cstdint>

#include "platform/rtl/Chaine.h"
#include "ui/skin/FicheModaleArrondie.h"

class TSVSkinMemo;
class TSVbsSkinButton;

class TFicheMemo : public TFicheModaleArrondie {
 public:
  TFicheMemo();

  QLabel& LabelMemo() { return *label_; }
  TSVSkinMemo& MemoTexte() { return *memo_; }
  TSVbsSkinButton& BtnValider() { return *valider_; }
  TSVbsSkinButton& BtnAnnule() { return *annuler_; }
  QLabel& LabelRetourALaLigne() { return *aide_; }
  void DefinirLongueurMaximale(std::int32_t longueur) { longueurMaximale_ = longueur; }
  void DefinirEditable(bool editable);
  String Texte() const;

  // The size every memo window of the process opens at (539 x 155 at first).
  static QSize TailleMemorisee();

 protected:
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Disposer();
  void Couper();

  QLabel* label_ = nullptr;
  TSVSkinMemo* memo_ = nullptr;
  QWidget* panelBoutons_ = nullptr;
  QLabel* aide_ = nullptr;
  TSVbsSkinButton* annuler_ = nullptr;
  TSVbsSkinButton* valider_ = nullptr;
  QLabel* retaillage_ = nullptr;
  std::int32_t longueurMaximale_ = 0;
  bool coupe_ = false;
};

// Asks for a text: the window placed at (gauche, haut) when either is not 0,
// else centred on the main window; True when validated, the text then
// holding what was typed.
bool SaisirMemo(const String& titre, const String& libelle, std::int32_t gauche, std::int32_t haut,
                std::int32_t longueurMaximale, String& texte, bool editable);
