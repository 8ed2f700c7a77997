#pragma once
// Language change: the language file "Config.lng" of the program's folder
// names the language module of each locale and, optionally, where a fresh
// copy of it is fetched. A change loads the module named for the locale, asks
// every subscriber whether it accepts it, makes it the resource module of
// every module of the program and tells the subscribers to switch.
#include <cstdint>
#include <functional>

#include "database/translation/ModulesRessources.h"
#include "kernel/objects/Objet.h"
#include "kernel/arrays/Arrays.h"
#include "platform/rtl/Chaine.h"

class TBoucleMessages;
class TTelechargementsHttp;

// Receives the lines a language change writes down; may be empty.
using TJournalLangue = std::function<void(const String& ligne)>;

class INotifiableChangementDeLangue : public virtual IInterface {
 public:
  VR_GUID("{6A839580-0498-4E00-B216-1882F1485993}");
  // False refuses the change.
  virtual bool PreparerChangementDeLangue(HMODULE module) = 0;
  virtual void AppliquerChangementDeLangue(HMODULE module) = 0;
};

// The subscribers, in subscription order, each once.
class TListeNotifiables : public TArrayOfIInterface {
 public:
  TListeNotifiables();

  // Loads the module file, refreshes it first when an update location is
  // given (on the loop set by DefinirBoucleMiseAJour), asks the subscribers,
  // installs the module and tells them. True when the module was installed.
  static bool ChangerModule(const String& cheminModule, const String& cheminMiseAJour,
                            const TJournalLangue& journal);
};

class TChangementDeLangue {
 public:
  TChangementDeLangue() = delete;
  // False when it was subscribed already.
  static bool Abonner(INotifiableChangementDeLangue* notifiable);
  // False when it was not subscribed.
  static bool Desabonner(INotifiableChangementDeLangue* notifiable);
};

// The process-wide state behind the class operations.
class TImplChangementDeLangue {
 public:
  TImplChangementDeLangue() = delete;
  // The list, or null when nobody subscribes.
  static TListeNotifiables* Liste();
  // The downloads of the refreshes, or null when no loop was given.
  static TTelechargementsHttp* Telechargements();
  // Forgets the language file and stops the refreshes under way.
  static void Finaliser();
};

// Locale 0 is the user's (from LANG; French when LANG gives none); other
// numbers are the usual locale identifiers. False when the locale is unknown.
bool NomsLocale(std::uint32_t locale, String& langue, String& pays);

// Full path of the language module of the locale, or the empty text.
String NomModuleDeLangue(std::uint32_t locale);
// The update location, or the empty text.
String LireCheminMiseAJour();
// The text of "Config.lng", read once and kept; empty when absent or unreadable.
String ContenuFichierLangue();
// True when a language module was loaded and installed.
bool ChangerLangue(std::uint32_t locale, const TJournalLangue& journal = {});

// True for a bare file name, which cannot leave the folder it is joined to.
bool EstNomFichierNu(const String& nom);

// The folder of the language file and the modules, ending with "/"; the
// program's folder unless set (tests set their own).
const String& RepertoireLangue();
void DefinirRepertoireLangue(const String& repertoire);
// The loop on whose worker threads refreshes run; without one the local
// module is used as it is. Null stops the refreshes under way.
void DefinirBoucleMiseAJour(TBoucleMessages* boucle);

// Module start-up and exit.
void FinaliserChangementDeLangue();
