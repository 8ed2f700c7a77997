#pragma once
// The screen of the connection tab: the state of the road to the controller
// (its text, the endless gauge while the controller is searched or the link
// opens, the countdown of the data server's stop while the controller is
// away), how the controller is found (UDP search on a port, or a direct
// connection to an address and a TCP port), the default values and the
// connect or disconnect button. The values are the controller connection's
// and the main window object's; they are written to the registry when the
// screen closes.
#include <QLabel>
#include <QWidget>

#include "app/window/EcransAffichages.h"

class TFormServeurPrincipalNouveau;
class TSVbsSkinButton;
class TSVbsSkinEdit;
class TSVGaugeInfinie;
class TSVSkinRadioButton;
class TSVPanelArrondi;

// A typed address that is not an IP address, shaped as the address edit's
// mask "!000\.000\.000\.000" shapes it, blanks removed.
String AdresseSelonMasque(const String& texte);

class TFicheParametresServeur : public QWidget, public IEcranAffichage {
 public:
  TFicheParametresServeur(QWidget* parent, TFormServeurPrincipalNouveau& fiche);
  ~TFicheParametresServeur() override;

  void ActualiserEcran() override;

  // The in-place entries over the edits (a click on them).
  void SaisirPort(bool udp);
  void SaisirAdresse();
  void Defaut();
  void Connecter();

  QLabel& LabelTitre() { return *titre_; }
  QLabel& LabelDesactivationAutomatique() { return *desactivation_; }
  TSVGaugeInfinie& JaugeRecherche() { return *jauge_; }
  TSVSkinRadioButton& RBRechercheUDP() { return *udp_; }
  TSVSkinRadioButton& RBRechercheTCP() { return *tcp_; }
  TSVbsSkinEdit& PanelSaisiePortUDP() { return *portUdp_; }
  TSVbsSkinEdit& PanelSaisieAdresseIP() { return *adresse_; }
  TSVbsSkinEdit& PanelSaisiePortTCP() { return *portTcp_; }
  TSVbsSkinButton& BtnConnecter() { return *connecter_; }
  TSVbsSkinButton& BtnDefaut() { return *defaut_; }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  TFormServeurPrincipalNouveau& fiche_;
  TSVPanelArrondi* recherche_ = nullptr;
  QLabel* titre_ = nullptr;
  QLabel* desactivation_ = nullptr;
  TSVGaugeInfinie* jauge_ = nullptr;
  TSVSkinRadioButton* udp_ = nullptr;
  TSVSkinRadioButton* tcp_ = nullptr;
  TSVbsSkinEdit* portUdp_ = nullptr;
  TSVbsSkinEdit* adresse_ = nullptr;
  TSVbsSkinEdit* portTcp_ = nullptr;
  TSVbsSkinButton* connecter_ = nullptr;
  TSVbsSkinButton* defaut_ = nullptr;
};
