#pragma once
// The kit's form: a top-level window with a modal result, shown modally in
// a nested loop (TBoucleModale) and given the form-level key routine. A
// button of the kit sets the result of the form it lies on; a result other
// than 0 ends the modal display. Enter and Escape go to the visible kit
// buttons marked Default and Cancel.
#include <QWidget>

#include <cstdint>

#include "platform/ui/BoucleModale.h"
#include "platform/ui/ClavierForme.h"

// Centres a window on the active window, or on its screen when it is the
// active one or none is.
void CentrerSurFenetreActive(QWidget& fenetre);

class TFormeKit : public QWidget {
 public:
  explicit TFormeKit(QWidget* parent = nullptr, Qt::WindowFlags drapeaux = Qt::Dialog);

  std::int32_t ModalResult() const { return boucle_.Resultat(); }
  void SetModalResult(std::int32_t resultat) { boucle_.DefinirResultat(resultat); }
  // Shows the form modally until a result; closing it by its close box
  // answers 2.
  std::int32_t ShowModal();
  bool EnModal() const { return boucle_.EnCours(); }
  TClavierForme& Clavier() { return *clavier_; }
  // Centres the form on the active window, else on the screen that holds it.
  void CentrerSurFichePrincipale();

  // The form a widget lies on, or null.
  static TFormeKit* FormeDe(QWidget* controle);

 protected:
  void closeEvent(QCloseEvent* evenement) override;

 private:
  TBoucleModale boucle_;
  TClavierForme* clavier_ = nullptr;
};
