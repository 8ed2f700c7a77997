#pragma once
// The application's bookkeeping of its windows and hints: forms created
// and released through it (a released form is freed later, at the next
// creation or when asked, so that a form may release itself from its own
// handlers), the closing of every secondary window, and the hint manager
// (balloons by default, the white rounded hint over the kit's lists).
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class THintManager;
class TAffichageBulles;

using TFabriqueFiche = std::function<QWidget*()>;

// Creates a form into the variable and keeps the variable in the managed
// list (the forms waiting to be freed are freed first).
void CreerFicheGeree(const TFabriqueFiche& fabrique, QPointer<QWidget>& variable);
// False when the variable is not managed; else it leaves the list and its
// form waits to be freed.
bool LibererFicheGeree(QPointer<QWidget>& variable);
// Frees the waiting forms, last first, each variable set to none.
void LibererFichesEnAttente();
std::size_t NombreFichesGerees();

// Closes every window of the program but `principale` (none: no
// exception), the form named "FicheProfile" and hidden forms (except the
// one named "AttenteReponseServeur"): a modal one ends with the cancel
// result, the others are hidden; any other visible window is closed.
// Whether anything was closed.
bool FermerFichesSecondaires(QWidget* principale);

// The hint manager of the window, for the life of the object (the loop
// must exist): the default class is the balloon, the kit's lists take the
// white rounded hint.
class TBullesApplication {
 public:
  TBullesApplication();
  ~TBullesApplication();
  THintManager& Gestionnaire() { return *gestionnaire_; }
  TAffichageBulles& Affichage() { return *affichage_; }

 private:
  std::unique_ptr<THintManager> gestionnaire_;
  std::unique_ptr<TAffichageBulles> affichage_;
};
void InstallerGestionnaireBulles(THintManager& gestionnaire);
