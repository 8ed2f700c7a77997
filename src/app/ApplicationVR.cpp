#include "app/ApplicationVR.h"

#include <cstdlib>
#include <ctime>
#include <typeinfo>

#include "kernel/values/Version.h"
#include "network/bases/NetSessionDeTravail.h"
#include "planning/base/BaseNetlib.h"
#include "planning/base/IdentiteProduit.h"
#include "planning/base/TablesBase.h"

VR_CLASSE_IMPL(TApplicationVR)
VR_CLASSE_IMPL(TApplicationVRBase)

void TApplicationVR::Initialiser() {
  HookIdentiteProduit = &InitialiserIdentiteProduit;
  TypeVersion identite{};
  HookIdentiteProduit(identite);
  Nom = TexteVersionProduit(identite, 1, false, true, GV_Serveur);
  // The skinned message and wait routines belong to the screens; a headless
  // server keeps the plain ones, which log and answer the default button.
  TApplicationCommuneSorvane::Initialiser();
  // No check of the operating system's version: the program is built for
  // the one it runs on.
  CreerDonneesSkin();
  InstallerGestionnaireBulles();
  std::srand(unsigned(std::time(nullptr)));
}

void TApplicationVR::Terminer() { TApplicationCommuneSorvane::Terminer(); }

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
  auto* vr = dynamic_cast<TApplicationVR*>(&InstanceApplication());
  if (!vr) throw std::bad_cast();
  return *vr;
}
