// The application's skins: four skin data by number (the low seven bits),
// skin 0 in the program's colour set and the others in the dialogs' set,
// and the hooks that find them.
#include <gtest/gtest.h>

#include <QImage>

#include "kernel/system/Dialogues.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/RoutinesMessages.h"
#include "ui/skin/SkinData.h"
#include "ui/skin/SkinsApplication.h"

namespace {

TEST(SkinsApplication, QuatreSkinsParNumeroSurSeptBitsDansLeursJeux) {
  TSkinsApplication skins(kJeuSkinServeur);
  for (int n : {4, 132, 127}) EXPECT_EQ(skins.DonneesSkin(n), nullptr) << n;
  EXPECT_EQ(skins.DonneesSkin(129), skins.DonneesSkin(1));
  ASSERT_NE(skins.DonneesSkin(0), nullptr);
  EXPECT_EQ(skins.DonneesSkin(0)->SkinJeuxCouleurs(), JeuxCouleursPredefinis()[kJeuSkinServeur]);
  for (int n : {1, 2, 3}) EXPECT_EQ(skins.DonneesSkin(n)->SkinJeuxCouleurs(), JeuxCouleursPredefinis()[0]) << n;
}

// Their pictures are drawn in their sets: the skins made at once show the
// button as a skin drawn in the reference set and then given that set (the
// compiled-in pictures were once left in the reference set's olive).
TEST(SkinsApplication, LesImagesDesSkinsFaitsDUnCoupSontDansLeursJeux) {
  TSkinsApplication skins(kJeuSkinServeur);
  auto bouton = [](const TSVbsSkinData& skin) {
    const TDescriptionSkin* d = skin.Description(skin.IndiceDescription("button"));
    return d ? skin.ImageDescription(*d) : QImage();
  };
  for (int numero : {0, 1}) {
    SCOPED_TRACE(numero);
    const std::size_t jeu = numero == 0 ? std::size_t(kJeuSkinServeur) : 0;
    TSVbsSkinData reference, attendu;
    reference.ChargerDefaut();
    reference.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
    attendu.ChargerDefaut();
    attendu.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[kJeuReference]);
    attendu.SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[jeu]);
    const QImage image = bouton(*skins.DonneesSkin(numero));
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(bouton(attendu) == bouton(reference)) << "the set recolours the button";
    EXPECT_TRUE(image == bouton(attendu));
  }
}

TEST(SkinsApplication, LesRoutinesDuSkinEntrentDansLesCrochetsEtTrouventLeSkinDesDialogues) {
  DemarrerSkinsApplication(kJeuSkinServeur);
  ASSERT_TRUE(HookSkinApplication);
  EXPECT_EQ(SkinMessages(), HookSkinApplication(1));
  InstallerRoutinesSkin();
  const auto* routine = HookAfficherMessage.target<std::int32_t (*)(bool, const String&, const String&, std::uint8_t,
                                                                     std::uint8_t, TObject*, bool)>();
  ASSERT_NE(routine, nullptr);
  EXPECT_EQ(*routine, &AfficherMessageSkin);
  TerminerRoutinesSkin();
  TerminerSkinsApplication();
  EXPECT_FALSE(HookSkinApplication);
  EXPECT_EQ(SkinMessages(), nullptr);
  HookAfficherMessage = nullptr;
  HookAfficherMessageAvecDelai = nullptr;
  HookAfficherMessagesEnAttente = nullptr;
  HookAfficherConfirmationDeuxCases = nullptr;
  HookPatienterPendant = nullptr;
  HookPatienterPendantAvecDonnee = nullptr;
  HookPatienterPendantAvecSuivi = nullptr;
  HookMasquerPatienceGlobale = nullptr;
}

}  // namespace
