#pragma once
// What the application object asks of the platform beyond the loop: the
// screens. The program sets one before it runs the application when it opens
// a window (the window layer implements it over Qt); without one the server
// is headless: the loop runs by itself, the main window's view writes to the
// log, and there is nothing to show or to destroy.
#include <memory>

class TBoucleMessages;
class TFormServeurPrincipalNouveau;
class IVueServeurPrincipal;

class IPlateformeApplication {
 public:
  virtual ~IPlateformeApplication() = default;
  // Runs the loop until its quit message and answers the quit code (with a
  // window, under the toolkit's own loop, which must serve the loop's
  // descriptors and timers and run its idle and end work as Executer does).
  virtual int ExecuterBoucle(TBoucleMessages& boucle) = 0;
  // The main window's screen, made when the main window's object is made.
  virtual std::unique_ptr<IVueServeurPrincipal> CreerVue(TFormServeurPrincipalNouveau& fiche) = 0;
  // Before the loop: the main window shown (or left minimised).
  virtual void AfficherFichePrincipale() = 0;
  // At the end: every window hidden and every remaining form destroyed.
  virtual void DetruireFiches() = 0;
};

// The platform in force; null (the default) for a headless server. Not owned.
IPlateformeApplication* PlateformeApplication();
void DefinirPlateformeApplication(IPlateformeApplication* plateforme);
