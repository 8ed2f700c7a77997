#pragma once
// The server's security settings: a level from 1 to 4, the management mode of
// the address rules, the application filter, and the address ranges and kind
// links. They are kept as one line of text in the rules file next to the
// program ("serveur.txt"), applied to the data server's black-list and to the
// presence limiter of its UDP server, and the connections are recorded daily
// in HTML files.
//
// A text is read whole before anything is applied: a text with a bad field
// changes nothing (the rules, the level and the file stay as they were) and
// the fault is answered, so the server never runs without its rules. A good
// text is applied, then saved atomically.
//
// Text: "version 1.0" first, then in any order, separated by ";":
//   NiveauSecurite:<level>
//   BOOLEAN:GererParInterdiction:<0|1>   BOOLEAN:FiltrageDesApplications:<0|1>
//   IP:<address1>:<address2>:<kind text>:<second kind text>   a range
//   IP:::<kind text>:<application kind text>                  a kind link
// Unknown field names are ignored, and so is an unknown Boolean; a kind text
// that is none of the nine (spelt as the rules files spell them) is a bad
// field, so that a misspelt forbidden range never becomes no rule at all.
//
// States: 1. built: the default text, applied to nothing; 2. attached: the
// level applied to the black-list and the limiter; 3. read: the rules of the
// file (or the defaults, when the file is missing or bad) applied.
// Invariant: the text in force (TexteParametres) always reads without fault,
// and the settings and the black-list hold what it says.
#include <cstdint>
#include <vector>

#include "kernel/objects/Objet.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Chaine.h"

class TClassBlackListageClientServeur;
class TClassLimitationDemandeDePresence;
class TErreur;

class TClassParametreSecuriteClientServeur : public TObject {
  VR_CLASSE(TClassParametreSecuriteClientServeur, TObject)
  // The clock is not owned; none means the process's clock.
  explicit TClassParametreSecuriteClientServeur(IHorloge* horloge = nullptr);

  // A text longer than this is refused before it is read.
  static constexpr std::size_t kTailleMaximaleTexte = 1 << 20;

  struct TPlageTexte {
    String Adresse1;
    String Adresse2;
    std::int32_t Genre = 0;
  };
  struct TLienTexte {
    std::int32_t Genre = 0;
    std::int32_t GenreApplication = 0;
  };
  // A text read, before it is applied.
  struct TRegles {
    std::int32_t NiveauSecurite = 3;
    std::uint8_t GererParInterdiction = 1;
    std::uint8_t FiltrageDesApplications = 0;
    std::vector<TPlageTexte> Plages;
    std::vector<TLienTexte> Liens;
  };

  TClassBlackListageClientServeur* BlackListe = nullptr;         // not owned
  TClassLimitationDemandeDePresence* LimiteurPresence = nullptr;  // not owned
  String NomFichier = "serveur.txt";
  String DossierEnregistrements = "journaux";
  String SousDossierEnregistrements = "connexions_relais";
  // The folder of the rules file and of the recordings; empty for the
  // program's folder.
  String Dossier;
  std::uint8_t GererParInterdiction = 1;
  std::uint8_t FiltrageDesApplications = 0;
  std::int32_t NiveauSecurite = 3;

  // Keeps both and applies the current level to them.
  void Attacher(TClassBlackListageClientServeur* blackListe, TClassLimitationDemandeDePresence* limiteur);
  // The first line of the rules file becomes the text and is applied; a
  // missing file is written with the current text, which is applied. When the
  // file cannot be read or holds a bad text, the current rules are applied,
  // the file is left for the administrator to mend, and the fault is answered.
  TErreur* Lire();
  // Reads the text whole; when it is good, applies it and saves it as the
  // rules file. Nothing when all went well; else the error (the rules are
  // unchanged unless only the save failed).
  TErreur* Appliquer(const String& texte);
  // The reading alone: `regles` starts from what the caller puts in it (the
  // fields the text lacks keep their value) and is changed only when the
  // text is good.
  static TErreur* Analyser(const String& texte, TRegles& regles);

  // The text of the level and the two settings; ranges and links are not part
  // of it (the security screen appends them).
  String Texte() const;
  // The text last applied.
  const String& TexteParametres() const { return texte_; }
  TRegles Regles() const { return regles_; }

  void AppliquerNiveau();
  void AppliquerNiveauPresence();
  bool EnregistrementConnexionsActif() const;
  std::int32_t IntervalleEnregistrementConnexions() const;  // milliseconds

  String ListeDemandesDePresence() const;
  String ListeAdressesSurveillees() const;
  String ListeIdentificationsSurveillees() const;

  // Appends one recording to the day's file of the recordings folder.
  TErreur* EnregistrerConnexions();
  String CheminFichier() const;
  String CheminEnregistrements() const;

 private:
  IHorloge& LHorloge() const { return horloge_ ? *horloge_ : Horloge(); }
  void AppliquerRegles(const TRegles& regles);
  TErreur* Enregistrer();

  IHorloge* horloge_ = nullptr;
  String texte_;
  TRegles regles_;
};
