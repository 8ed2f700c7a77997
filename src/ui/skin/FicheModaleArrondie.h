#pragma once
// A rounded skinned form shown modally: its result (set by its buttons'
// routines; closing it answers Cancel), its client area's size, and its
// place centred on the main window.
#include <QSize>

#include <cstdint>

#include "platform/ui/BoucleModale.h"
#include "ui/skin/FormeArrondie.h"

class TFicheModaleArrondie : public TSVSkinFormArrondie {
 public:
  explicit TFicheModaleArrondie(QWidget* parent = nullptr);

  std::int32_t ModalResult() const { return boucle_.Resultat(); }
  void SetModalResult(std::int32_t resultat) { boucle_.DefinirResultat(resultat); }
  // Shows the form modally until a result.
  std::int32_t ShowModal() { return boucle_.Executer(*this); }
  // Centres the form on the active window, else on its screen.
  void CentrerSurFichePrincipale();
  // The window grows by its frame and title band around that client area.
  void DefinirTailleClient(QSize taille);
  QSize TailleClient() const { return contentsRect().size(); }

 protected:
  void closeEvent(QCloseEvent* evenement) override;

 private:
  TBoucleModale boucle_;
};
