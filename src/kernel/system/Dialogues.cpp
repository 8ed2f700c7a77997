/*
 * Sends dialog requests through hooks that a window layer can replace. Most wrapper functions fill
 * an empty hook with a routine for a server without screens, then call a copy of the hook; most of
 * those routines log the request through Consigner, and none waits for a user.
 * MasquerPatienceGlobale and TPatience2 leave an empty hook empty. AfficherMessage also counts
 * open modal messages, which MessageModalAffiche reads.
 */
#include "kernel/system/Dialogues.h"

#include <cstdio>

#include "kernel/traces/Traceur.h"

VR_CLASSE_IMPL(TPatience2)

THookAfficherMessage HookAfficherMessage;
THookAfficherMessageAvecDelai HookAfficherMessageAvecDelai;
THookPatienterPendant HookPatienterPendant;
THookPatienterPendantAvecDonnee HookPatienterPendantAvecDonnee;
THookPatienterPendantAvecSuivi HookPatienterPendantAvecSuivi;
THookAfficherMessagesEnAttente HookAfficherMessagesEnAttente;
THookAfficherConfirmationDeuxCases HookAfficherConfirmationDeuxCases;
THookPatience2 HookPatience2;
THookMasquerPatienceGlobale HookMasquerPatienceGlobale;
THookDialogueEnregistrer HookDialogueEnregistrer;
THookDialogueOuvrir HookDialogueOuvrir;
THookChoisirRepertoire HookChoisirRepertoire;

namespace {

// Without screens a message is only worth something in the trace and on the
// console that runs the server.
void Consigner(const String& genre, const String& titre, const String& texte) {
  // An empty title drops its part: "Message : Titre : Texte" becomes "Message : Texte". The trace
  // gets the line as it is, the console a UTF-8 copy.
  String ligne = genre + " : ";
  if (!titre.empty()) ligne += titre + " : ";
  ligne += texte;
  TraceurParDefaut()->Tracer(ligne);
  const String utf8 = Cp1252VersUtf8(ligne);
  std::fprintf(stderr, "%s\n", utf8.c_str());
}

// The folder and the name as the dialog would have proposed them.
String DossierEtNom(const String& dossier, const String& nom) {
  // The empty case comes first because back() needs at least one character. "/data" and "/data/"
  // with "a.txt" both give "/data/a.txt".
  if (dossier.empty()) return nom;
  return dossier.back() == '/' ? dossier + nom : dossier + "/" + nom;
}

}  // namespace

// Answers mrOk when the Ok button is among those offered and mrOui otherwise, so a yes/no question
// is taken as yes. With afficher false the answer is the same and only the log line is left out.
std::int32_t AfficherMessageParDefaut(bool afficher, const String& texte, const String& titre, std::uint8_t,
                                      std::uint8_t boutons, TObject*, bool) {
  if (afficher) Consigner("Message", titre, texte);
  return (boutons & BoutonOk) ? mrOk : mrOui;
}

// Ignores the delay: the line is written at once and control returns.
void AfficherMessageAvecDelaiParDefaut(const String& texte, const String& titre, std::int32_t, std::uint8_t,
                                       std::uint8_t, bool) {
  Consigner("Message", titre, texte);
}

// Logs first, so the line is there while the routine works and even if it throws. The routine runs
// on the calling thread and ends before this returns.
void PatienterPendantParDefaut(const String& texte, const std::function<void()>& routine) {
  Consigner("Attente", String(), texte);
  routine();
}

namespace {
// Per thread, so a message open in one thread does not count in another; a number and not a flag,
// because messages can nest.
thread_local int profondeurMessage_ = 0;
}  // namespace

std::int32_t AfficherMessage(bool afficher, const String& texte, const String& titre, std::uint8_t genre,
                             std::uint8_t boutons, TObject* controle, bool modal) {
  // The default stays in the hook after the first call, so a later test for an empty hook finds it
  // set.
  if (!HookAfficherMessage) HookAfficherMessage = &AfficherMessageParDefaut;
  // A copy: the routine may replace the hook while it runs.
  const THookAfficherMessage hook = HookAfficherMessage;
  // Counted while it is up: what runs meanwhile (the loop turns under a
  // modal box) may wait for the answer.
  struct TProfondeur {
    explicit TProfondeur(bool compte) : compte_(compte) { profondeurMessage_ += compte_ ? 1 : 0; }
    // Runs also when the hook throws; compte_ makes it take back exactly what the constructor
    // added.
    ~TProfondeur() { profondeurMessage_ -= compte_ ? 1 : 0; }
    bool compte_;
  } profondeur(afficher && modal);
  return hook(afficher, texte, titre, genre, boutons, controle, modal);
}

bool MessageModalAffiche() { return profondeurMessage_ > 0; }

void AfficherMessageAvecDelai(const String& texte, const String& titre, std::int32_t delaiMs, std::uint8_t genre,
                              std::uint8_t boutons, bool afficherMaintenant) {
  if (!HookAfficherMessageAvecDelai) HookAfficherMessageAvecDelai = &AfficherMessageAvecDelaiParDefaut;
  const THookAfficherMessageAvecDelai hook = HookAfficherMessageAvecDelai;
  hook(texte, titre, delaiMs, genre, boutons, afficherMaintenant);
}

void PatienterPendant(const String& texte, const std::function<void()>& routine) {
  if (!HookPatienterPendant) HookPatienterPendant = &PatienterPendantParDefaut;
  const THookPatienterPendant hook = HookPatienterPendant;
  hook(texte, routine);
}

void PatienterPendantAvecDonneeParDefaut(const String& texte, const std::function<void()>& routine) {
  Consigner("Attente", String(), texte);
  routine();
}

// donnee reaches the routine as it came; nothing here reads or frees it.
void PatienterPendantAvecSuiviParDefaut(const String& texte, const std::function<void(void*)>& routine,
                                        void* donnee) {
  Consigner("Attente", String(), texte);
  routine(donnee);
}

void PatienterPendantAvecDonnee(const String& texte, const std::function<void()>& routine) {
  if (!HookPatienterPendantAvecDonnee) HookPatienterPendantAvecDonnee = &PatienterPendantAvecDonneeParDefaut;
  const THookPatienterPendantAvecDonnee hook = HookPatienterPendantAvecDonnee;
  hook(texte, routine);
}

void PatienterPendantAvecSuivi(const String& texte, const std::function<void(void*)>& routine, void* donnee) {
  if (!HookPatienterPendantAvecSuivi) HookPatienterPendantAvecSuivi = &PatienterPendantAvecSuiviParDefaut;
  const THookPatienterPendantAvecSuivi hook = HookPatienterPendantAvecSuivi;
  hook(texte, routine, donnee);
}

// Logs nothing and answers as if cancelled.
std::int32_t AfficherMessagesEnAttenteParDefaut() { return mrAnnuler; }

std::int32_t AfficherMessagesEnAttente() {
  if (!HookAfficherMessagesEnAttente) HookAfficherMessagesEnAttente = &AfficherMessagesEnAttenteParDefaut;
  const THookAfficherMessagesEnAttente hook = HookAfficherMessagesEnAttente;
  return hook();
}

// Writes the boxes with the states they came with and leaves etat1 and etat2 unchanged: "Supprimer
// ?" with case1 "Tout" ticked gives "Supprimer ? [x] Tout". A box with an empty label is left out.
std::int32_t AfficherConfirmationDeuxCasesParDefaut(const String& texte, const String& case1, const String& case2,
                                                    bool& etat1, bool& etat2, const String& titre) {
  String ligne = texte;
  if (!case1.empty()) ligne += " [" + String(etat1 ? "x" : " ") + "] " + case1;
  if (!case2.empty()) ligne += " [" + String(etat2 ? "x" : " ") + "] " + case2;
  Consigner("Message", titre, ligne);
  return mrOui;
}

std::int32_t AfficherConfirmationDeuxCases(const String& texte, const String& case1, const String& case2,
                                           bool& etat1, bool& etat2, const String& titre) {
  if (!HookAfficherConfirmationDeuxCases)
    HookAfficherConfirmationDeuxCases = &AfficherConfirmationDeuxCasesParDefaut;
  const THookAfficherConfirmationDeuxCases hook = HookAfficherConfirmationDeuxCases;
  return hook(texte, case1, case2, etat1, etat2, titre);
}

void MasquerPatienceGlobale() {
  // Without screens the wait screen was only a log line: nothing to hide.
  if (!HookMasquerPatienceGlobale) return;
  const THookMasquerPatienceGlobale hook = HookMasquerPatienceGlobale;
  hook();
}

// Leaves the path parameter untouched, so after false the caller's chemin holds whatever it held
// before.
bool DialogueEnregistrerParDefaut(const String& titre, const String& nomFichier, const String& dossier,
                                  String&) {
  Consigner("Dialogue", titre, "aucun choix possible sans écran ("_cp + DossierEtNom(dossier, nomFichier) + ")");
  return false;
}

bool DialogueEnregistrer(const String& titre, const String& nomFichier, const String& dossier, String& chemin) {
  if (!HookDialogueEnregistrer) HookDialogueEnregistrer = &DialogueEnregistrerParDefaut;
  const THookDialogueEnregistrer hook = HookDialogueEnregistrer;
  return hook(titre, nomFichier, dossier, chemin);
}

// The filter is ignored and the path is not written.
bool DialogueOuvrirParDefaut(const String& titre, const String&, const String& dossier, String&) {
  Consigner("Dialogue", titre, "aucun choix possible sans écran ("_cp + dossier + ")");
  return false;
}

// dossier is both the proposed folder and the place for the answer; here it is only read, so the
// caller keeps its proposal.
bool ChoisirRepertoireParDefaut(const String& titre, const String&, String& dossier) {
  Consigner("Dialogue", titre, "aucun choix possible sans écran ("_cp + dossier + ")");
  return false;
}

bool DialogueOuvrir(const String& titre, const String& filtre, const String& dossier, String& chemin) {
  if (!HookDialogueOuvrir) HookDialogueOuvrir = &DialogueOuvrirParDefaut;
  const THookDialogueOuvrir hook = HookDialogueOuvrir;
  return hook(titre, filtre, dossier, chemin);
}

bool ChoisirRepertoireDialogue(const String& titre, const String& bouton, String& dossier) {
  if (!HookChoisirRepertoire) HookChoisirRepertoire = &ChoisirRepertoireParDefaut;
  const THookChoisirRepertoire hook = HookChoisirRepertoire;
  return hook(titre, bouton, dossier);
}

TPatience2::~TPatience2() {
  // Gives a hook that saw Show its matching call with false.
  if (visible_) Hide();
}

void TPatience2::Show() {
  if (visible_) return;
  // Set before the hook runs, so a Show made from inside the hook does nothing.
  visible_ = true;
  // This hook is read afresh at each call and gets no default: one installed between Show and Hide
  // receives only the hiding call.
  if (HookPatience2)
    HookPatience2(Texte, true);
  else
    Consigner("Attente", String(), Texte);
}

void TPatience2::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (HookPatience2) HookPatience2(Texte, false);
}
