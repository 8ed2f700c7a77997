#include "platform/ui/BoucleModale.h"

#include <QApplication>
#include <QEventLoop>

namespace {

// The platform's dialog result of a window closed without an answer.
constexpr std::int32_t kResultatAnnuler = 2;

}  // namespace

TBoucleModale::~TBoucleModale() {
  if (boucle_) boucle_->exit(0);
}

std::int32_t TBoucleModale::Executer(QWidget& fenetre) {
  resultat_ = 0;
  QPointer<QWidget> garde(&fenetre);
  fenetre.setWindowModality(Qt::ApplicationModal);
  fenetre.show();
  QEventLoop boucle;
  boucle_ = &boucle;
  // A loop started after the application was told to quit returns at once.
  if (resultat_ == 0) boucle.exec(QEventLoop::DialogExec);
  boucle_ = nullptr;
  if (resultat_ == 0) resultat_ = kResultatAnnuler;
  if (garde) {
    garde->hide();
    garde->setWindowModality(Qt::NonModal);
  }
  return resultat_;
}

void TBoucleModale::DefinirResultat(std::int32_t resultat) {
  resultat_ = resultat;
  if (resultat != 0 && boucle_) boucle_->exit(0);
}

TFenetresDesactivees::TFenetresDesactivees(const QWidget* sauf) {
  for (QWidget* fenetre : QApplication::topLevelWidgets())
    if (fenetre != sauf && fenetre->isVisible() && fenetre->isEnabled()) {
      fenetres_.emplace_back(fenetre);
      fenetre->setEnabled(false);
    }
}

void TFenetresDesactivees::Reactiver() {
  for (auto& fenetre : fenetres_)
    if (fenetre) fenetre->setEnabled(true);
  fenetres_.clear();
}
