#pragma once
// The one field of every password the screens take: masked with "*", no
// copy, cut or drag (Qt's password mode refuses them), no context menu, no
// hint, no accessible text but the mask, never traced. Its text goes to the
// one call that needs it, and the field is emptied when its window closes
// or hides.
#include <QLineEdit>

#include "platform/rtl/Chaine.h"

class TChampMotDePasse : public QLineEdit {
 public:
  explicit TChampMotDePasse(QWidget* parent = nullptr);
  ~TChampMotDePasse() override;

  // The password as typed (Windows-1252), for the call that checks or sends it.
  String MotDePasse() const;
  void Vider();

 protected:
  bool event(QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QWidget* fenetreSurveillee_ = nullptr;
};
