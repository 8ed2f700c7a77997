#pragma once
// The base sent to the support service: the content of the mail (the
// sender's details, the problem, the base chosen), the checks of its entry,
// its HTML page, and the sending: the base packed into a zip archive in a
// private temporary folder and attached to the mail, which goes only over
// TLS since it carries the whole base.
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/values/Version.h"
#include "platform/rtl/Chaine.h"

class TResultat;

class TCourrierAssistanceVR {
 public:
  TCourrierAssistanceVR();

  // The open base and its establishment, the product, the support mailbox.
  void Initialiser();
  static String TelephonePourSaisie(const String& texte);
  void DefinirTelephone(const String& texte);
  String TelephoneFormate() const;
  // 0 the entry may close; 1 a base path names no file; 2 to 6 an empty
  // description, establishment, sender, telephone, recipient.
  std::int32_t VerifierSaisie() const;
  String Titre() const;
  String PageHtml() const;
  // Sends the mail, shows its outcome; true when it is not an error.
  bool Envoyer();
  // The same without showing anything: the outcome (temporary), never null.
  TResultat* EnvoyerSansAffichage();

  TypeVersion IdentiteProduit{};
  String CheminBase;
  String CheminArchive;
  std::vector<String> Description;
  String Etablissement;
  String Expediteur;
  String Telephone;
  bool LigneDirecte = true;
  String Contact;
  String Destinataire;
};

// The form, shown modally on the mail: the user fills it; true on OK (the
// form checked the entry with VerifierSaisie). Set by the window layer;
// without screens nobody can fill it: nothing is sent.
using THookFicheEnvoiBaseAssistance = std::function<bool(TCourrierAssistanceVR& courrier)>;
extern THookFicheEnvoiBaseAssistance HookFicheEnvoiBaseAssistance;

// The main window's "Envoyer la base au sav" command: true when the mail
// went out. The temporary folder is gone afterwards, whatever happened.
bool EnvoyerBaseAssistance();
