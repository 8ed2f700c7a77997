#pragma once
// The server's main window until its screens come: the version text as its
// title and the state of the road to the controller. Closing it ends the
// program as SIGTERM does: the application stops, then the loop's quit.
#include <QLabel>
#include <QWidget>

#include "app/FormServeurPrincipalNouveau.h"

class TFenetreServeur : public QWidget {
 public:
  TFenetreServeur(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& application);

  // Reads the road's state; the bridge calls it after every pass, so it
  // costs nothing while nothing happens.
  void Actualiser();
  static String TexteEtat(TEtatServeur etat);

 protected:
  void closeEvent(QCloseEvent* evenement) override;

 private:
  TBoucleMessages& boucle_;
  TFormServeurPrincipalNouveau& application_;
  QLabel* etat_ = nullptr;
  String texteAffiche_;
  bool fermee_ = false;
};
