#pragma once
// The application's skin data: four of them, numbered 0 (the main skin) to
// 3, each with the pictures of its number added by name. A number reads its
// low seven bits; beyond the four there is none. Starting them puts them
// behind HookSkinApplication, where the wait and message routines find
// theirs.
#include <QImage>

#include <array>
#include <memory>

#include "platform/rtl/Chaine.h"

class TSVbsSkinData;

inline constexpr int kNombreSkinsApplication = 4;

class TSkinsApplication {
 public:
  // No skin data yet: CreerDonneesSkin makes them one by one.
  TSkinsApplication();
  // The four from the compiled-in skin at once, skin 0 in colour set
  // `jeuPrincipal`, the others in the dialogs' set 0.
  explicit TSkinsApplication(int jeuPrincipal);
  ~TSkinsApplication();
  TSkinsApplication(const TSkinsApplication&) = delete;
  TSkinsApplication& operator=(const TSkinsApplication&) = delete;

  TSVbsSkinData* DonneesSkin(int numero) const;
  // Skin data `numero` (0 to 3) made afresh: from the skin file when
  // `fichier` is not empty (a file that does not read leaves the
  // compiled-in skin and its message in `erreur`), else the compiled-in
  // skin; then the pictures of its number and the predefined colour set 3.
  // False when the file did not read.
  bool CreerDonneesSkin(int numero, const String& fichier, String& erreur);
  // The named picture of skin data `numero`, or null.
  const QImage* ImageSkin(const String& nom, int numero) const;

 private:
  std::array<std::unique_ptr<TSVbsSkinData>, kNombreSkinsApplication> skins_;
};

// The names of the pictures each skin data carries.
const std::vector<const char*>& ImagesSkinApplication(int numero);

// The colour set of skin 0 in the server program.
inline constexpr int kJeuSkinServeur = 6;

// Makes the skins and sets HookSkinApplication; TerminerSkinsApplication
// clears the hook and frees them.
void DemarrerSkinsApplication(int jeuPrincipal);
void TerminerSkinsApplication();
// Puts the skins given behind HookSkinApplication (none: clears the hook).
void DefinirSkinsApplication(const TSkinsApplication* skins);
