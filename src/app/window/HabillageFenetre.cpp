/*
 * Makes and owns the application's skins, hint manager and global wait screen, and ties forms to a
 * skin. The skins' holder appears with the first CreerDonneesSkin; until then DonneesSkin answers
 * null, so AppliquerJeuCouleurs and LierSkin change nothing. The wait screen takes skin 1 as it
 * stands when made, so that skin has to be created before it. Terminer undoes all of this and also
 * runs from the destructor.
 */
#include "app/window/HabillageFenetre.h"

#include "kernel/system/Dialogues.h"
#include "platform/ui/TexteQt.h"
#include "ui/skin/EditeurRiche.h"
#include "ui/skin/FichesApplication.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PatienceSkin.h"
#include "ui/skin/RoutinesMessages.h"
#include "ui/skin/SkinData.h"
#include "ui/skin/Skinnable.h"
#include "ui/skin/SkinsApplication.h"

THabillageFenetre::THabillageFenetre() = default;

THabillageFenetre::~THabillageFenetre() { Terminer(); }

void THabillageFenetre::InstallerRoutines() { InstallerRoutinesSkin(); }

void THabillageFenetre::CreerDonneesSkin(int numero, const String& fichier) {
  if (!skins_) {
    skins_ = std::make_unique<TSkinsApplication>();
    DefinirSkinsApplication(skins_.get());
  }
  String erreur;
  // A file that does not read leaves the compiled-in skin; the trace says why.
  if (!skins_->CreerDonneesSkin(numero, fichier, erreur)) JournaliserUi(erreur);
}

void THabillageFenetre::AppliquerJeuCouleurs(int numero, std::int32_t jeu) {
  TSVbsSkinData* skin = DonneesSkin(numero);
  // The set's number is checked before it indexes the table; one out of range leaves the skin's
  // colours as they are.
  if (skin && jeu >= 0 && jeu < kNombreJeuxCouleurs) skin->SetSkinJeuxCouleurs(JeuxCouleursPredefinis()[std::size_t(jeu)]);
}

TSVbsSkinData* THabillageFenetre::DonneesSkin(int numero) const {
  return skins_ ? skins_->DonneesSkin(numero) : nullptr;
}

void THabillageFenetre::InstallerGestionnaireBulles() {
  if (!bulles_) bulles_ = std::make_unique<TBullesApplication>();
}

void THabillageFenetre::CreerPatienceGlobale(const String& texte) {
  // The former wait screen goes first, so that a repeated call does not leave two.
  delete PatienceGlobale.data();
  PatienceGlobale = new TSVSkinPatience(nullptr, DonneesSkin(1), SVPOPourcentageProgression, texte);
}

bool THabillageFenetre::LierSkin(TObject* fiche, int numero) {
  auto* skinnable = dynamic_cast<ISVSkinnable*>(fiche);
  TSVbsSkinData* skin = DonneesSkin(numero);
  if (!skinnable || !skin) return false;
  skinnable->SVSkinInformations().SetSVSkinData(skin);
  return true;
}

// The leading :: reaches the free function; without it the method would call itself without end.
std::int32_t THabillageFenetre::AfficherAideMFiche(const String& cle) { return ::AfficherAideMFiche(cle); }

String THabillageFenetre::TitreAideMFiche(const String& nom) { return ::TitreAideMFiche(nom); }

void THabillageFenetre::Terminer() {
  delete PatienceGlobale.data();
  TerminerRoutinesSkin();
  // Back to the logging defaults: nothing skinned outlives the skins.
  HookAfficherMessage = nullptr;
  HookAfficherMessageAvecDelai = nullptr;
  HookAfficherMessagesEnAttente = nullptr;
  HookAfficherConfirmationDeuxCases = nullptr;
  HookPatienterPendant = nullptr;
  HookPatienterPendantAvecDonnee = nullptr;
  HookPatienterPendantAvecSuivi = nullptr;
  HookMasquerPatienceGlobale = nullptr;
  bulles_.reset();
  // The global pointer is withdrawn before the skins are freed, so that it does not point to a
  // destroyed object.
  if (skins_) DefinirSkinsApplication(nullptr);
  skins_.reset();
}
