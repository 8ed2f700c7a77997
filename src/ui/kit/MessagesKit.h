#pragma once
// The kit's message window, the plain routine behind AfficherMessage under
// the window (kernel/system/Dialogues.h): messages are queued in a table of
// pending messages and shown one after the other, in the order they were
// asked, each in a form built from a model's panels: the kind's colour and
// picture on the left, title and text on white (with a scroll bar when
// long), the buttons of the set from the right.
//
// A message asked while another is up (from a timer or a socket event
// served by the box's loop) answers 2 at once and is shown after it.
// Before the module starts and after it ends, the headless routine (the
// log and the box's default button) answers.
//
// Invariants:
//  1. Outside AfficherMessagesEnAttente the guard is clear; inside it is set.
//  2. A record leaves the table, and its text is freed, once its message has
//     been shown, also when showing it raised.
//  3. The model's three panels and a hosted control are back where they were
//     when no message form exists.
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"
#include "ui/kit/BoutonRapide.h"
#include "ui/kit/FormeKit.h"
#include "ui/kit/Panneaux.h"
#include "ui/kit/ZytTimer.h"

// A control handed to AfficherMessage to be shown in the box in place of
// the title and text.
class TControleHeberge : public TObject {
  VR_CLASSE(TControleHeberge, TObject)
  explicit TControleHeberge(QWidget* controle = nullptr) : Controle(controle) {}
  QPointer<QWidget> Controle;
};

// The model whose panels every message form borrows; never shown.
class TZytMessageJPEG : public QWidget {
 public:
  TZytMessageJPEG();

  TZytPanel* PanelTitreTexteScrollbar = nullptr;
  QWidget* PanelTitreEtTexte = nullptr;
  QLabel* LabelTitre = nullptr;
  QLabel* LabelTexte = nullptr;
  QScrollBar* ScrollBarTitreEtTexte = nullptr;
  TZytPanel* PanelPourLesImages = nullptr;
  QLabel* ImageInformationND = nullptr;
  QLabel* ImageConfirmationND = nullptr;
  QLabel* ImageAideND = nullptr;
  TZytPanel* PanelPourLesBoutons = nullptr;
  TZytSpeedButton* BoutonMDBYes = nullptr;
  TZytSpeedButton* BoutonMDBNo = nullptr;
  TZytSpeedButton* BoutonMDBCancel = nullptr;
  TZytSpeedButton* BoutonMDBOk = nullptr;
  TZytSpeedButton* BoutonMDBYesToAll = nullptr;
  TZytSpeedButton* BoutonMDBNoToAll = nullptr;
  // Width already taken by the buttons placed from the right.
  int LargeurPrise = 0;

  // Shows the button left of those placed.
  void PlacerBoutonMessage(TZytSpeedButton& bouton);
  // Gives the three panels back to the model, hidden.
  void ReprendrePanneaux();
};

class TZytMessageForm : public TFormeKit {
 public:
  TZytMessageForm();
  // Gives the model's panels back before they would go with the form.
  ~TZytMessageForm() override;
  // Closes the form with result 1 (the delay has run out).
  void DelaiEcoule() { SetModalResult(1); }
  TZytTimer* Minuterie = nullptr;

 protected:
  void resizeEvent(QResizeEvent* evenement) override;
};

namespace kit {

// The plain routines installed into the hooks under the window.
std::int32_t AfficherMessageParDefaut(bool afficher, const String& texte, const String& titre, std::uint8_t genre,
                                      std::uint8_t boutons, TObject* controle, bool modal);
void AfficherMessageAvecDelaiParDefaut(const String& texte, const String& titre, std::int32_t delaiMs,
                                       std::uint8_t genre, std::uint8_t boutons, bool afficherMaintenant);
std::int32_t AfficherMessagesEnAttente();

}  // namespace kit

// Module start and end: the program's name, the model, the table.
void DemarrerModuleVclDialogue();
void TerminerModuleVclDialogue();
bool ModuleVclDialogueDemarre();
TZytMessageJPEG* ModeleFicheMessage();
std::size_t NombreMessagesEnAttente();
const String& NomExecutable();

void MettreMessageEnAttente(const String& texte, const String& titre, std::uint8_t genre, std::uint8_t boutons,
                            QWidget* controle, std::int32_t delaiMs);
// Builds the form of one message (the caller shows and frees it; the
// panels go back to the model through ReprendrePanneaux).
std::unique_ptr<TZytMessageForm> CreerFicheMessage(const String& texte, const String& titre, std::uint8_t genre,
                                                   std::uint8_t boutons, QWidget* controle, std::int32_t delaiMs);
// The caption word of a kind and a set ("Information", "Confirmation"...),
// empty above 5; the colour of a kind.
String MotGenreMessage(std::uint8_t genre, std::uint8_t boutons);
TColor CouleurGenreMessage(std::uint8_t genre);

// Called with each message form just before it is shown: the gallery and
// the tests look at it there (a test raises from it to check the clean-up).
extern std::function<void(TZytMessageForm&)> SurFicheMessageAvantAffichage;
