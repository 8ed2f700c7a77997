#pragma once
// The application's skin data: four of them, made from the compiled-in
// skin, each with its colour set (skin 0 in the program's own set, the
// others in the dialogs' set 0). A number reads its low seven bits; beyond
// the four there is none. Starting them puts them behind
// HookSkinApplication, where the wait and message routines find theirs.
#include <array>
#include <memory>

class TSVbsSkinData;

inline constexpr int kNombreSkinsApplication = 4;

class TSkinsApplication {
 public:
  // `jeuPrincipal`: the colour set of skin 0.
  explicit TSkinsApplication(int jeuPrincipal);
  ~TSkinsApplication();
  TSkinsApplication(const TSkinsApplication&) = delete;
  TSkinsApplication& operator=(const TSkinsApplication&) = delete;

  TSVbsSkinData* DonneesSkin(int numero) const;

 private:
  std::array<std::unique_ptr<TSVbsSkinData>, kNombreSkinsApplication> skins_;
};

// The colour set of skin 0 in the server program.
inline constexpr int kJeuSkinServeur = 6;

// Makes the skins and sets HookSkinApplication; TerminerSkinsApplication
// clears the hook and frees them.
void DemarrerSkinsApplication(int jeuPrincipal);
void TerminerSkinsApplication();
