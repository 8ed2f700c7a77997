/*
 * Keeps track of application windows through the addresses of their callers' variables. Creating a
 * window registers its variable; releasing it only queues the variable, and the window is deleted
 * at the next creation or on an explicit call. Secondary windows can also be dismissed together,
 * and the hint classes are set here.
 */
#include "ui/skin/FichesApplication.h"

#include <QApplication>

#include <algorithm>
#include <vector>

#include "ui/kit/FormeKit.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/Bulles.h"

namespace {

// Holds addresses, not copies: a registered variable must outlive its entry here and in EnAttente.
std::vector<QPointer<QWidget>*>& Gerees() {
  static std::vector<QPointer<QWidget>*> liste;
  return liste;
}

std::vector<QPointer<QWidget>*>& EnAttente() {
  static std::vector<QPointer<QWidget>*> liste;
  return liste;
}

}  // namespace

void CreerFicheGeree(const TFabriqueFiche& fabrique, QPointer<QWidget>& variable) {
  // Emptied first because the variable may itself be queued; emptying afterwards would delete the
  // new window.
  LibererFichesEnAttente();
  variable = fabrique();
  auto& g = Gerees();
  if (std::find(g.begin(), g.end(), &variable) == g.end()) g.push_back(&variable);
}

bool LibererFicheGeree(QPointer<QWidget>& variable) {
  auto& g = Gerees();
  const auto it = std::find(g.begin(), g.end(), &variable);
  if (it == g.end()) return false;
  g.erase(it);
  auto& a = EnAttente();
  if (variable && std::find(a.begin(), a.end(), &variable) == a.end()) a.push_back(&variable);
  return true;
}

void LibererFichesEnAttente() {
  auto& a = EnAttente();
  while (!a.empty()) {
    QPointer<QWidget>* variable = a.back();
    // Removed before the delete, so a destructor that calls back here does not meet the same
    // entry.
    a.pop_back();
    delete variable->data();
    *variable = nullptr;
  }
}

std::size_t NombreFichesGerees() { return Gerees().size(); }

bool FermerFichesSecondaires(QWidget* principale) {
  bool ferme = false;
  // Guarded pointers, since dismissing one window may destroy another in the list.
  std::vector<QPointer<QWidget>> vues;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == principale || w->objectName() == QLatin1String("FicheProfile")) continue;
    // Hidden windows are passed over, except AttenteReponseServeur.
    if (!w->isVisible() && w->objectName() != QLatin1String("AttenteReponseServeur")) continue;
    vues.emplace_back(w);
  }
  for (const QPointer<QWidget>& w : vues) {
    if (!w) continue;
    // Closed directly: a modal form ends with the cancel result.
    if (auto* forme = dynamic_cast<TFormeKit*>(w.data()); forme && forme->EnModal()) {
      forme->SetModalResult(2);
    } else if (w->isModal()) {
      w->close();
    } else {
      w->hide();
    }
    ferme = true;
  }
  return ferme;
}

void InstallerGestionnaireBulles(THintManager& gestionnaire) {
  gestionnaire.ClasseParDefaut = &ClasseSVHintBulle();
  gestionnaire.Associer<TZytStringList>(ClasseSVHintArrondiBlanc());
}

TBullesApplication::TBullesApplication()
    : gestionnaire_(std::make_unique<THintManager>()), affichage_(std::make_unique<TAffichageBulles>()) {
  InstallerGestionnaireBulles(*gestionnaire_);
  // The display only borrows the manager, which gestionnaire_ owns.
  affichage_->Gestionnaire = gestionnaire_.get();
}

TBullesApplication::~TBullesApplication() = default;
