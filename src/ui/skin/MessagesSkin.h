#pragma once
// The message boxes: information, confirmation, the help mascot and the
// skinned general box, each a dialog box with its style (title colour and
// picture, default buttons, default focus).
//
// The queue: an information box asked for while another message box is on
// screen, or without the modal flag, waits in a process-wide queue instead
// of piling up; the queued boxes are shown one after the other, each after
// the previous one closes, starting when an information box closes or, at
// the latest, at the next idle once no message box is shown (so that no
// information waits for ever). A box that hosts a control is never queued.
// Boxes marked for release are freed once shown, queued ones after their
// turn; at the end of the program the boxes still queued are freed unseen.
#include "ui/skin/BoiteDialogue.h"

class TSVCustomMessage : public TSVCustomBoiteDeDialogue {
 public:
  TSVCustomMessage() = default;
  ~TSVCustomMessage() override;

  // The base's building, then the message's style and picture.
  void InitialiserBoite(TSVBDBoutons boutons, const QString& legende, const TFabriqueCadre& cadre,
                        const QImage* image, TSVbsSkinData* skin) override;
  virtual void AppliquerStyleMessage();
  virtual void ChargerImageTitre() {}
  virtual void FocaliserBoutonParDefaut();
  // The queue's rule, then the box shown modally.
  void Executer(bool modal) override;

  bool AvecFileAttente = false;
  // Freed once it has been shown (by its caller, or after its turn in the queue).
  bool LibererApresAffichage = false;
  // Set while a caller's control is lent to the box: shown at once, never queued.
  bool HebergeControle = false;
  // Whether the box now waits in the queue.
  bool EnFile() const;

  // Message boxes shown modally right now.
  static int NombreMessagesAffiches();
  static bool EnCours() { return NombreMessagesAffiches() > 0; }
  // Boxes waiting; whether the queue exists (it goes as soon as it is empty).
  static std::size_t NombreEnFile();
  static bool FileExiste();
  // Shows the queued boxes one after another when no message box is up;
  // the result of the last one shown, 2 when none was.
  static std::int32_t AfficherFile();
  // Frees the boxes still waiting (the end of the program).
  static void ViderFile();

 protected:
  void showEvent(QShowEvent* evenement) override;
  void SurChangementSkin(TSVbsSkinData& skin) override;
  // The colour set of the box: its skin's, else the first predefined one.
  const std::array<TColor, 7>& Couleurs() const;
  void SetCouleurTitre(TColor couleur);
};

// The boxes whose only button is Close.
class TSVMessagesInformations : public TSVCustomMessage {
 public:
  // With {Close}, and the band's close button shown again.
  void CreerInformation(const QString& legende, const TFabriqueCadre& cadre, TSVbsSkinData* skin);
  void FocaliserBoutonParDefaut() override;
};

class TSVCustomInformation : public TSVMessagesInformations {
 public:
  void AppliquerStyleMessage() override;
  void ChargerImageTitre() override;
};

class TSVInformation : public TSVCustomInformation {
 public:
  // "Information - " and the application's name.
  static std::unique_ptr<TSVInformation> Creer(const TFabriqueCadre& cadre = {}, TSVbsSkinData* skin = nullptr);
};

class TSVcustomConfirmation : public TSVCustomMessage {
 public:
  void AppliquerStyleMessage() override;
  void ChargerImageTitre() override;
};

class TSVConfirmation : public TSVcustomConfirmation {
 public:
  // "Confirmation - " and the application's name; Yes and No unless given.
  static std::unique_ptr<TSVConfirmation> Creer(TSVBDBoutons boutons = EnsembleBoutons({SVBYes, SVBNo}),
                                                const TFabriqueCadre& cadre = {}, TSVbsSkinData* skin = nullptr);
};

class TSVCustomMrFiche : public TSVMessagesInformations {
 public:
  void AppliquerStyleMessage() override;
  void ChargerImageTitre() override;
};

class TSVMrFiche : public TSVCustomMrFiche {
 public:
  static std::unique_ptr<TSVMrFiche> Creer(const QString& legende = {}, const TFabriqueCadre& cadre = {},
                                           TSVbsSkinData* skin = nullptr);
};

// The skinned general box: its band in the skin's dialog colours, drawn
// active or inactive with the window.
class TSVCustomSkinBoiteDeDialogue : public TSVBoiteDeDialogueGenerale {
 public:
  void InitialiserBoite(TSVBDBoutons boutons, const QString& legende, const TFabriqueCadre& cadre,
                        const QImage* image, TSVbsSkinData* skin) override;
  TSVCustomPanelTitre* CreerPanelTitre() override;

 protected:
  void SurChangementSkin(TSVbsSkinData& skin) override;
  void changeEvent(QEvent* evenement) override;
};

class TSVSkinBoiteDeDialogue : public TSVCustomSkinBoiteDeDialogue {};

// "Information - " or "Confirmation - " and the application's name.
QString LegendeMessage(bool confirmation);
