#pragma once
// The program's about box: the logo, the product's version text, and the
// publisher's contact lines. The web and e-mail labels open their link on a
// click (http or https, and mailto), through the screens' link opener.
#include <QLabel>

#include "ui/skin/FicheModaleArrondie.h"

class TSVbsSkinButton;

class TAboutBox : public TFicheModaleArrondie {
 public:
  TAboutBox();
  QLabel* Libelle(const char* nom) const;
  TSVbsSkinButton& BoutonOk() { return *ok_; }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  TSVbsSkinButton* ok_ = nullptr;
  QLabel* web_ = nullptr;
  QLabel* courriel_ = nullptr;
};

// Shows the about box modally.
void AfficherAPropos();
