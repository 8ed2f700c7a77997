#pragma once
// The kit's tests: a loop on a fixed clock driven by Qt through the bridge,
// the kit's modules started and its routines in the hooks; every hook and
// window put back afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "kernel/system/Dialogues.h"
#include "support/ui/Fenetre.h"
#include "ui/kit/InstallationKit.h"
#include "ui/kit/MessagesKit.h"
#include "ui/kit/Patience.h"

class FixtureKit : public test_fenetre::TBoucleFixe {
 protected:
  void SetUp() override {
    TBoucleFixe::SetUp();
    DemarrerKit();
    InstallerRoutinesKit();
  }
  void TearDown() override {
    SurFicheMessageAvantAffichage = nullptr;
    SurFormeAttenteMontree = nullptr;
    TerminerKit();
    HookAfficherMessage = nullptr;
    HookAfficherMessageAvecDelai = nullptr;
    HookAfficherMessagesEnAttente = nullptr;
    HookPatienterPendant = nullptr;
    HookPatienterPendantAvecDonnee = nullptr;
    HookPatienterPendantAvecSuivi = nullptr;
    HookPatience2 = nullptr;
    HookDialogueOuvrir = nullptr;
    HookDialogueEnregistrer = nullptr;
    HookChoisirRepertoire = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
    TBoucleFixe::TearDown();
  }
  // Runs the action from Qt's loop once the current handler has returned
  // (inside a box's own loop when a box is up).
  static void Ensuite(std::function<void()> action) {
    QMetaObject::invokeMethod(qApp, [action] { action(); }, Qt::QueuedConnection);
  }
};
