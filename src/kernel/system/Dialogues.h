#pragma once
// The message boxes and wait screens of the whole system, reached through
// replaceable hooks: lower layers call these entry points and never know what
// shows them. Until the screens are installed, the plain defaults show nothing
// and block nothing: they write the text to the trace and to stderr, answer
// the box's default button and run the job at once. A headless server keeps
// them.
#include <cstdint>
#include <functional>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"

// Kind of a message box.
inline constexpr std::uint8_t GenreMessageInformation = 0;
inline constexpr std::uint8_t GenreMessageConfirmation = 1;
inline constexpr std::uint8_t GenreMessageConseil = 2;
inline constexpr std::uint8_t GenreMessageInformation2 = 3;
inline constexpr std::uint8_t GenreMessageAide = 4;
inline constexpr std::uint8_t GenreMessageAlerte = 5;

// Button set: one bit per button (bit 5 unused).
inline constexpr std::uint8_t BoutonOui = 0x01;
inline constexpr std::uint8_t BoutonNon = 0x02;
inline constexpr std::uint8_t BoutonAnnuler = 0x04;
inline constexpr std::uint8_t BoutonOk = 0x08;
inline constexpr std::uint8_t BoutonReessayer = 0x10;
inline constexpr std::uint8_t BoutonOuiPourTous = 0x40;
inline constexpr std::uint8_t BoutonNonPourTous = 0x80;

// Modal results (the platform's dialog results, extended by 9 and 10).
inline constexpr std::int32_t mrAucun = 0;
inline constexpr std::int32_t mrOk = 1;
inline constexpr std::int32_t mrAnnuler = 2;
inline constexpr std::int32_t mrReessayer = 4;
inline constexpr std::int32_t mrOui = 6;
inline constexpr std::int32_t mrNon = 7;
inline constexpr std::int32_t mrNonPourTous = 9;
inline constexpr std::int32_t mrOuiPourTous = 10;

// (show, text, title, kind, button set, hosted control or null, modal) -> modal result.
using THookAfficherMessage = std::function<std::int32_t(bool afficher, const String& texte, const String& titre,
                                                        std::uint8_t genre, std::uint8_t boutons,
                                                        TObject* controle, bool modal)>;
// (text, title, delay in ms, kind, button set, show now).
using THookAfficherMessageAvecDelai =
    std::function<void(const String& texte, const String& titre, std::int32_t delaiMs, std::uint8_t genre,
                       std::uint8_t boutons, bool afficherMaintenant)>;
// (text, job): must run the job once and let its exception through.
using THookPatienterPendant = std::function<void(const String& texte, const std::function<void()>& routine)>;
// (text, job bound to its object): as above.
using THookPatienterPendantAvecDonnee =
    std::function<void(const String& texte, const std::function<void()>& routine)>;
// (text, job taking one reference, that reference): the wait screen stays
// reachable by the running job.
using THookPatienterPendantAvecSuivi =
    std::function<void(const String& texte, const std::function<void(void*)>& routine, void* donnee)>;
// Shows the messages kept waiting -> the result of the last one shown (2
// when none was).
using THookAfficherMessagesEnAttente = std::function<std::int32_t()>;
// (text, two check-box captions, their states in and out, title) -> modal result.
using THookAfficherConfirmationDeuxCases =
    std::function<std::int32_t(const String& texte, const String& case1, const String& case2, bool& etat1,
                               bool& etat2, const String& titre)>;
// (text, shown): the plain wait window appears or goes.
using THookPatience2 = std::function<void(const String& texte, bool visible)>;
// Hides the global wait screen, whatever shows it.
using THookMasquerPatienceGlobale = std::function<void()>;
// (title, proposed file name, initial folder, chosen path) -> True when the
// user chose a path, which is then in `chemin` (a full name).
using THookDialogueEnregistrer = std::function<bool(const String& titre, const String& nomFichier,
                                                    const String& dossier, String& chemin)>;

// (title, filter, initial folder, chosen path) -> True when the user chose an
// existing file, whose full name is then in `chemin`.
using THookDialogueOuvrir = std::function<bool(const String& titre, const String& filtre, const String& dossier,
                                               String& chemin)>;
// (title, button caption, folder) -> True when the user chose a folder, whose
// full path is then in `dossier`; False leaves it as it was.
using THookChoisirRepertoire = std::function<bool(const String& titre, const String& bouton, String& dossier)>;

// The hooks, empty at load; an entry point called while its hook is empty
// stores the plain default in it first. The application installs its own
// routines once, at start-up.
extern THookAfficherMessage HookAfficherMessage;
extern THookAfficherMessageAvecDelai HookAfficherMessageAvecDelai;
extern THookPatienterPendant HookPatienterPendant;
extern THookPatienterPendantAvecDonnee HookPatienterPendantAvecDonnee;
extern THookPatienterPendantAvecSuivi HookPatienterPendantAvecSuivi;
extern THookAfficherMessagesEnAttente HookAfficherMessagesEnAttente;
extern THookAfficherConfirmationDeuxCases HookAfficherConfirmationDeuxCases;
extern THookPatience2 HookPatience2;
extern THookMasquerPatienceGlobale HookMasquerPatienceGlobale;
extern THookDialogueEnregistrer HookDialogueEnregistrer;
extern THookDialogueOuvrir HookDialogueOuvrir;
extern THookChoisirRepertoire HookChoisirRepertoire;

// The one message box of the system. Callers pass show and modal true.
std::int32_t AfficherMessage(bool afficher, const String& texte, const String& titre, std::uint8_t genre,
                             std::uint8_t boutons, TObject* controle = nullptr, bool modal = true);
// Whether a modal message box is up (AfficherMessage has not answered yet).
bool MessageModalAffiche();
// A message that closes by itself after the delay (callers pass 5000 or 10000).
void AfficherMessageAvecDelai(const String& texte, const String& titre, std::int32_t delaiMs,
                              std::uint8_t genre = GenreMessageInformation2, std::uint8_t boutons = BoutonOk,
                              bool afficherMaintenant = true);
// Runs the job under a wait screen showing the text.
void PatienterPendant(const String& texte, const std::function<void()>& routine);
void PatienterPendantAvecDonnee(const String& texte, const std::function<void()>& routine);
void PatienterPendantAvecSuivi(const String& texte, const std::function<void(void*)>& routine, void* donnee);
void MasquerPatienceGlobale();
// Shows every message kept waiting (asked without the modal flag, or while
// another was up); answers the result of the last one, 2 when none. The
// main window calls it each time it refreshes its commands.
std::int32_t AfficherMessagesEnAttente();
// A confirmation with two check boxes whose states come back in etat1 and
// etat2; the modal result.
std::int32_t AfficherConfirmationDeuxCases(const String& texte, const String& case1, const String& case2,
                                           bool& etat1, bool& etat2, const String& titre);
// The save dialog: True with the chosen full name in `chemin`, False when
// the user cancelled. Without screens nobody can choose: the default logs
// the question and answers False.
bool DialogueEnregistrer(const String& titre, const String& nomFichier, const String& dossier, String& chemin);
// The open dialog and the folder choice; without screens both log the
// question and answer False, leaving `chemin` and `dossier` unchanged.
bool DialogueOuvrir(const String& titre, const String& filtre, const String& dossier, String& chemin);
bool ChoisirRepertoireDialogue(const String& titre, const String& bouton, String& dossier);

// The plain defaults. A box not shown answers its default button: OK (1) when
// the set holds OK, else Yes (6).
std::int32_t AfficherMessageParDefaut(bool afficher, const String& texte, const String& titre, std::uint8_t genre,
                                      std::uint8_t boutons, TObject* controle, bool modal);
void AfficherMessageAvecDelaiParDefaut(const String& texte, const String& titre, std::int32_t delaiMs,
                                       std::uint8_t genre, std::uint8_t boutons, bool afficherMaintenant);
void PatienterPendantParDefaut(const String& texte, const std::function<void()>& routine);
void PatienterPendantAvecDonneeParDefaut(const String& texte, const std::function<void()>& routine);
void PatienterPendantAvecSuiviParDefaut(const String& texte, const std::function<void(void*)>& routine,
                                        void* donnee);
// Without screens nothing is ever kept waiting.
std::int32_t AfficherMessagesEnAttenteParDefaut();
// Logs the question and answers Yes, the states unchanged.
std::int32_t AfficherConfirmationDeuxCasesParDefaut(const String& texte, const String& case1, const String& case2,
                                                    bool& etat1, bool& etat2, const String& titre);
bool DialogueEnregistrerParDefaut(const String& titre, const String& nomFichier, const String& dossier,
                                  String& chemin);
bool DialogueOuvrirParDefaut(const String& titre, const String& filtre, const String& dossier, String& chemin);
bool ChoisirRepertoireParDefaut(const String& titre, const String& bouton, String& dossier);

// The small wait window shown around a short wait the caller runs itself:
// made with its text, shown, hidden, freed. Freed while shown, it hides first.
class TPatience2 : public TObject {
  VR_CLASSE(TPatience2, TObject)
  TPatience2(TObject* proprietaire, const String& texte) : Proprietaire(proprietaire), Texte(texte) {}
  ~TPatience2() override;

  void Show();
  void Hide();
  bool Visible() const { return visible_; }

  TObject* Proprietaire = nullptr;
  String Texte;

 private:
  bool visible_ = false;
};
