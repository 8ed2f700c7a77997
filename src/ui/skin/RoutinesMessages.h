#pragma once
// The skinned routines behind the system's message entry points
// (kernel/system/Dialogues.h): the kind, the button set and the optional
// hosted control of a message become one of the skinned boxes, shown, and
// its modal result given back; and the boxes that close by themselves
// after a delay. InstallerRoutinesSkin puts them, and the skinned wait
// routines, into the hooks when the window runs.
//
// Every box these routines make is freed once it has closed, a queued one
// after its turn; a lent control goes back to its parent also when showing
// the box raised.
#include <cstdint>
#include <memory>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"
#include "platform/ui/MinuterieBoucle.h"
#include "ui/skin/CadreMessage.h"

// The delay of a box that closes by itself.
class ISVDelaiMessage {
 public:
  virtual ~ISVDelaiMessage() = default;
  // The timer's interval, 0 without a timer.
  virtual std::uint32_t GetDelai() const = 0;
  // 0 frees the timer; any other value starts the countdown again from now.
  virtual void SetDelai(std::uint32_t ms) = 0;
  // The box's modal result becomes 1; a box shown modally closes.
  virtual void Expirer() = 0;
};

class TSVCustomDelai : public ISVDelaiMessage {
 public:
  explicit TSVCustomDelai(TSVCustomBoiteDeDialogue* boite) : boite_(boite) {}
  std::uint32_t GetDelai() const override;
  void SetDelai(std::uint32_t ms) override;
  void Expirer() override;

 private:
  TSVCustomBoiteDeDialogue* boite_;
  std::unique_ptr<TMinuterieBoucle> minuterie_;
};

// A message box of class B that closes by itself.
template <class B>
class TAvecDelai : public B {
 public:
  TAvecDelai() : delai_(this) {}
  ISVDelaiMessage& Delai() { return delai_; }

 private:
  TSVCustomDelai delai_;
};

using TSVSkinBoiteDeDialogueNCheckBoxAvecDelai = TAvecDelai<TSVSkinBoiteDeDialogueNCheckBox>;
using TSVConfirmationNCheckBoxAvecDelai = TAvecDelai<TSVConfirmationNCheckBox>;
using TSVInformationNCheckBoxAvecDelai = TAvecDelai<TSVInformationNCheckBox>;
using TSVMrFicheNCheckBoxAvecDelai = TAvecDelai<TSVMrFicheNCheckBox>;

// The dialog buttons of the entry points' button byte.
TSVBDBoutons BoutonsDuMessage(std::uint8_t boutons);

// (show, text, title, kind, buttons, hosted control or null, modal) -> modal result.
std::int32_t AfficherMessageSkin(bool afficher, const String& texte, const String& titre, std::uint8_t genre,
                                 std::uint8_t boutons, TObject* controle, bool modal);
void AfficherMessageAvecDelaiSkin(const String& texte, const String& titre, std::int32_t delaiMs,
                                  std::uint8_t genre, std::uint8_t boutons, bool afficherMaintenant);

// The skin of the message boxes: the application's skin data 1 (none
// before the window program has set it).
TSVbsSkinData* SkinMessages();

// Puts the skinned message, delayed-message, two-choice confirmation and
// wait routines into the
// hooks (the window runs); TerminerRoutinesSkin frees the boxes still
// waiting in the queue.
void InstallerRoutinesSkin();
void TerminerRoutinesSkin();
