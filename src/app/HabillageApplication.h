#pragma once
// What the product class asks of the screens to give the server its face:
// the skinned message and wait routines in the hooks, the four skin data,
// the hint manager, the global wait screen, the help pages and the skin of
// a form. The window layer implements it and sets it before the application
// runs; a headless server has none, and the product class's skin
// operations then do nothing (the hooks keep their logging defaults).
#include <cstdint>

#include "kernel/objects/Objet.h"
#include "platform/rtl/Chaine.h"

class TSVbsSkinData;

class IHabillageApplication {
 public:
  virtual ~IHabillageApplication() = default;
  // The skinned message, delayed-message and wait routines into the hooks.
  virtual void InstallerRoutines() = 0;
  // Makes skin data `numero` (replacing one made before): from the skin file
  // when `fichier` is not empty, else the compiled-in skin; then its named
  // pictures and the predefined colour set 3.
  virtual void CreerDonneesSkin(int numero, const String& fichier) = 0;
  // Gives skin data `numero` the predefined colour set `jeu`.
  virtual void AppliquerJeuCouleurs(int numero, std::int32_t jeu) = 0;
  // Skin data `numero` (its low seven bits), or null.
  virtual TSVbsSkinData* DonneesSkin(int numero) const = 0;
  virtual void InstallerGestionnaireBulles() = 0;
  // The global wait screen, hidden, with the dialogs' skin.
  virtual void CreerPatienceGlobale(const String& texte) = 0;
  // Binds skin data `numero` to a form that is skinnable; false otherwise.
  virtual bool LierSkin(TObject* fiche, int numero) = 0;
  virtual std::int32_t AfficherAideMFiche(const String& cle) = 0;
  virtual String TitreAideMFiche(const String& nom) = 0;
  // Frees what the calls above made and puts the hooks back to their
  // defaults.
  virtual void Terminer() = 0;
};

// The screens in force; null (the default) for a headless server. Not owned.
IHabillageApplication* HabillageApplication();
void DefinirHabillageApplication(IHabillageApplication* habillage);

inline constexpr const char* kNomFichierSkinApplication = "VRSkin2008.skn";
// The user hive's key naming the folder the skin file is copied from.
inline constexpr const char* kCleSkinApplication = "Software\\Sorvane\\Skin";

// The skin file beside the program (`chemin`, whether found). When the user
// hive's key names a folder (the value named by the program's full path,
// else "VRSkin2008") whose skin file is newer than the local one, or the
// local one is missing, it is copied beside the program and made writable.
// When the file is still missing, the information "ApplicationVRSkinFileAbsent"
// is asked without the modal flag, so that the start-up never waits on it.
bool TrouverFichierSkin(String& chemin);
// The same beside the program `cheminProgramme` of the folder `dossierProgramme`
// (ending with '/').
bool TrouverFichierSkinDans(const String& dossierProgramme, const String& cheminProgramme, String& chemin);
