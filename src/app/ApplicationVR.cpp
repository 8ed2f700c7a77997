/*
 * Starts and stops the product layer of the application around its parent's steps. Initialiser
 * puts the identity and the screen routines in place before the parent's initialisation, then
 * makes the skins, hints, wait screen and print definition; Terminer runs the parent first and
 * releases these afterwards. The skin methods ask HabillageApplication for the screens at each
 * call and fall back to null, zero or an empty text without them. InstanceApplicationVR gives
 * typed access to the running application.
 */
#include "app/ApplicationVR.h"

#include <cstdlib>
#include <ctime>
#include <typeinfo>

#include "app/DefinitionImpression.h"
#include "app/HabillageApplication.h"
#include "database/translation/Dictionnaire.h"
#include "kernel/values/Version.h"
#include "network/bases/NetSessionDeTravail.h"
#include "planning/base/BaseNetlib.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/TablesBase.h"

VR_CLASSE_IMPL(TApplicationVR)
VR_CLASSE_IMPL(TApplicationVRBase)

TApplicationVR::TApplicationVR() = default;
TApplicationVR::~TApplicationVR() = default;

void TApplicationVR::Initialiser() {
  HookIdentiteProduit = &InitialiserIdentiteProduit;
  TypeVersion identite{};
  HookIdentiteProduit(identite);
  // The identity goes through the hook just set, and Nom is set on each call, nested ones
  // included.
  Nom = TexteVersionProduit(identite, 1, false, true, GV_Serveur);
  // The skinned message and wait routines belong to the screens; a headless
  // server keeps the plain ones, which log and answer the default button.
  IHabillageApplication* habillage = HabillageApplication();
  // Taken before the parent's Initialiser runs, so 0 means the outermost call. A later, nested
  // call repeats the identity and the parent's steps, then leaves at the early return, which keeps
  // the skins and the print definition from being made twice.
  const bool premier = CompteurInitialisation() == 0;
  if (habillage && premier) habillage->InstallerRoutines();
  TApplicationCommuneSorvane::Initialiser();
  if (!premier) return;
  // No check of the operating system's version: the program is built for
  // the one it runs on.
  habille_ = habillage != nullptr;
  CreerDonneesSkin();
  InstallerGestionnaireBulles();
  if (habillage) habillage->CreerPatienceGlobale(TraduireCle("SupFichierChargementEnCours"));
  // The class comes from a virtual method, so a derived application can supply its own print
  // definition, or none by returning null.
  if (const TClass* classe = ClasseDefinitionImpression()) {
    definitionImpression_.reset(dynamic_cast<TDefinitionImpression*>(classe->CreerVierge()));
    if (definitionImpression_) definitionImpression_->Initialiser();
  }
  std::srand(unsigned(std::time(nullptr)));
}

void TApplicationVR::Terminer() {
  // The mirror of Initialiser: read before the parent's Terminer, a count of 1 marks the last
  // closing. With any other count the definition and the screens stay for the calls still open.
  const bool dernier = CompteurInitialisation() == 1;
  TApplicationCommuneSorvane::Terminer();
  if (!dernier) return;
  definitionImpression_.reset();
  // The screens are closed only if they were present at the first initialisation, which habille_
  // remembers.
  if (IHabillageApplication* habillage = HabillageApplication(); habillage && habille_) habillage->Terminer();
  habille_ = false;
}

void TApplicationVR::CreerDonneesSkin() {
  IHabillageApplication* habillage = HabillageApplication();
  if (!habillage) return;
  String fichier;
  bool trouve = false;
  // Once found, the same file serves the remaining numbers without another search. If the first
  // search fails and the second succeeds, number 0 gets an empty path and numbers 1 to 3 share the
  // file.
  for (int numero = 0; numero < 4; ++numero) {
    if (!trouve) trouve = TrouverFichierSkin(fichier);
    habillage->CreerDonneesSkin(numero, trouve ? fichier : String());
  }
}

void TApplicationVR::InstallerGestionnaireBulles() {
  if (IHabillageApplication* habillage = HabillageApplication()) habillage->InstallerGestionnaireBulles();
}

const TClass* TApplicationVR::ClasseDefinitionImpression() { return &TDefinitionImpression::Classe(); }

std::int32_t TApplicationVR::AfficherAideMFiche(const String& cle) {
  IHabillageApplication* habillage = HabillageApplication();
  return habillage && !cle.empty() ? habillage->AfficherAideMFiche(cle) : 0;
}

String TApplicationVR::TitreAideMFiche(const String& nom) {
  IHabillageApplication* habillage = HabillageApplication();
  return habillage ? habillage->TitreAideMFiche(nom) : String();
}

TSVbsSkinData* TApplicationVR::DonneesSkin(int numero) const {
  IHabillageApplication* habillage = HabillageApplication();
  return habillage ? habillage->DonneesSkin(numero) : nullptr;
}

TObject* TApplicationVR::CreerFicheAvecSkin(const TFabriqueFiche& fabrique, const TVariableFiche& variable) {
  TObject* fiche = CreerFiche(fabrique, variable);
  if (IHabillageApplication* habillage = HabillageApplication(); habillage && fiche) habillage->LierSkin(fiche, 1);
  return fiche;
}

TApplicationVRBase::TApplicationVRBase() = default;
TApplicationVRBase::~TApplicationVRBase() = default;

namespace {
TNetSessionDeTravail* SessionSimple(TNetBase* base) { return new TNetSessionDeTravail(base); }
}  // namespace

TNetBase* TApplicationVRBase::CreerNetBase() { return new TSupNetBase(&SessionSimple); }

// The persistent base offers no steps of its own around a network save or
// load yet: the base's own reading and writing carry them.
void TApplicationVRBase::DebuterTraitementBase() {}
void TApplicationVRBase::TerminerTraitementBase() {}

TApplicationVR& InstanceApplicationVR() {
  // A reference cannot be null, so an application of another class ends in std::bad_cast.
  auto* vr = dynamic_cast<TApplicationVR*>(&InstanceApplication());
  if (!vr) throw std::bad_cast();
  return *vr;
}
