/*
 * Builds the application's numbered skins and makes them reachable through the global
 * HookSkinApplication. Starting creates the skins and then sets the hook; ending clears the hook
 * and then frees them. Each skin data is first told the set its pictures are drawn in, and only a
 * further set recolours them. CreerDonneesSkin can later replace one skin by a file's, with its
 * named pictures.
 */
#include "ui/skin/SkinsApplication.h"

#include "platform/ui/Images.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/SkinData.h"

namespace {

// The set every skin data starts in; the application then gives skins 0
// and 1 their own.
constexpr int kJeuCreation = 3;

}  // namespace

const std::vector<const char*>& ImagesSkinApplication(int numero) {
  // Built once, at the first call. The number is used as an index unchecked, so the caller must
  // keep it in range, as CreerDonneesSkin does.
  static const std::array<std::vector<const char*>, kNombreSkinsApplication> noms = {{
      {"+AjoutItem", "+RetraitItem", "BtnVide", "Btn3Points", "Btn3PointsPetit", "ModifEnMultiSelection",
       "FlecheVersLeHautPourListe", "FlecheVersLeBasPourListe", "crayon", "DeployerDetailLigne", "choixFamille",
       "IntervertirColonne", "CumulSombre", "CumulFonce", "CumulMoyen", "CumulClair", "CumulLight",
       "BtnPeriodeSkine"},
      {"+AjoutItem", "+RetraitItem", "BtnVide", "Btn3Points", "Btn3PointsPetit", "ModifEnMultiSelection",
       "TriCurseur", "FlecheVersLeHautPourListe", "FlecheVersLeBasPourListe", "AgrandissementFicheCours", "crayon",
       "DeployerDetailLigne", "Impportrait1ZYT", "Impportrait2ZYTHorizontal", "Impportrait2ZYTVertical",
       "Impportrait3ZYTHorizontal", "Impportrait3ZYTVertical", "Impportrait4ZYT", "Impportrait6ZYTHorizontal",
       "Impportrait6ZYTVertical", "ImpPaysage1ZYT", "ImpPaysage2ZYTHorizontal", "ImpPaysage2ZYTVertical",
       "ImpPaysage3ZYTHorizontal", "ImpPaysage3ZYTVertical", "ImpPaysage4ZYT", "ImpPaysage6ZYTHorizontal",
       "ImpPaysage6ZYTVertical", "CumulFonce", "CumulMoyen", "CumulClair", "CumulLight", "BtnPeriodeSkine",
       "choixFamille", "IntervertirColonne", "FlechePermutationVerticale"},
      {"Btn3PointsPetit", "BtnPeriodeSkine"},
      {"+AjoutItem", "BtnPeriodeSkine", "AgrandissementFicheCours"},
  }};
  return noms[std::size_t(numero)];
}

TSkinsApplication::TSkinsApplication() = default;

TSkinsApplication::TSkinsApplication(int jeuPrincipal) {
  for (int i = 0; i < kNombreSkinsApplication; ++i) {
    auto skin = std::make_unique<TSVbsSkinData>();
    skin->ChargerDefaut();
    // The compiled-in pictures are drawn in the creation set: the first set
    // given says so, the second recolours them.
    skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuCreation]);
    // Skin 0 takes the main set asked for and the others take set 0. The index is not checked
    // here.
    skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[std::size_t(i == 0 ? jeuPrincipal : 0)]);
    skins_[std::size_t(i)] = std::move(skin);
  }
}

TSkinsApplication::~TSkinsApplication() = default;

TSVbsSkinData* TSkinsApplication::DonneesSkin(int numero) const {
  // Only the low seven bits choose the skin: 129 gives skin 1.
  const int n = numero & 0x7F;
  return n < kNombreSkinsApplication ? skins_[std::size_t(n)].get() : nullptr;
}

bool TSkinsApplication::CreerDonneesSkin(int numero, const String& fichier, String& erreur) {
  // Unlike DonneesSkin, this does not mask the number, and a refusal leaves `erreur` untouched.
  if (numero < 0 || numero >= kNombreSkinsApplication) return false;
  auto skin = std::make_unique<TSVbsSkinData>();
  // False does not mean that no skin is installed: ChargerFichier has then loaded the compiled-in
  // one, which takes the place all the same.
  bool lu = true;
  if (fichier.empty())
    skin->ChargerDefaut();
  else
    lu = skin->ChargerFichier(fichier, erreur);
  // Only the pictures the program carries: a name it lacks is left out,
  // and asking for it gives none.
  for (const char* nom : ImagesSkinApplication(numero))
    if (ImageExiste(nom)) skin->AjouterImage(ChargerImage(nom), nom);
  // Given after the pictures are added, so that the reference copies include them.
  skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuCreation]);
  // The former skin is freed here, and pointers obtained from DonneesSkin or ImageSkin for this
  // number die with it.
  skins_[std::size_t(numero)] = std::move(skin);
  return lu;
}

const QImage* TSkinsApplication::ImageSkin(const String& nom, int numero) const {
  TSVbsSkinData* skin = DonneesSkin(numero);
  return skin ? skin->ImageParNom(nom) : nullptr;
}

namespace {

std::unique_ptr<TSkinsApplication>& Skins() {
  static std::unique_ptr<TSkinsApplication> skins;
  return skins;
}

}  // namespace

void DefinirSkinsApplication(const TSkinsApplication* skins) {
  if (skins)
    HookSkinApplication = [skins](int numero) { return skins->DonneesSkin(numero); };
  else
    HookSkinApplication = nullptr;
}

void DemarrerSkinsApplication(int jeuPrincipal) {
  Skins() = std::make_unique<TSkinsApplication>(jeuPrincipal);
  DefinirSkinsApplication(Skins().get());
}

void TerminerSkinsApplication() {
  // Cleared first, so that the hook never leads to freed skins.
  DefinirSkinsApplication(nullptr);
  Skins().reset();
}
