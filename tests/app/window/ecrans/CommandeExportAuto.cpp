// The export settings command of the program's form, with the services'
// windows: the dialog opens on the base's record, its validation stores
// the new record in the base parameters, and its cancellation stores
// nothing new.
#include <QApplication>
#include <QTimer>

#include <filesystem>

#include "EcransEssai.h"
#include "app/CommandesBase.h"
#include "planning/base/ContextePlanning.h"
#include "services/window/FicheExportationAutoQuellar.h"
#include "services/window/ServicesCommandesFenetre.h"
#include "support/DossierTemporaire.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"

namespace {

using namespace essai_ecrans;

// Runs `geste` on the export dialog once it is shown.
class TGesteDialogue {
 public:
  // Build this before the call that opens the dialog: the search starts here and runs from the
  // event loop while `Executer` is still in progress.
  explicit TGesteDialogue(std::function<void(TFicheExportationAutoQuellar&)> geste) : geste_(std::move(geste)) {
    Armer();
  }
  bool vu = false;

 private:
  void Armer() {
    // `garde_` is the timer's context, so destroying this object drops a pending shot and the
    // lambda never runs on a dead `this`.
    QTimer::singleShot(10, &garde_, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TFicheExportationAutoQuellar*>(w); f && f->isVisible()) {
          vu = true;
          geste_(*f);
          // Returning without rearming makes the gesture run at most once; until a visible dialog
          // is found, the search repeats every 10 ms.
          return;
        }
      Armer();
    });
  }
  std::function<void(TFicheExportationAutoQuellar&)> geste_;
  QObject garde_;
};

using CommandeExportAuto = EcransEssai;

TEST_F(CommandeExportAuto, LaValidationRangeLeReglageDansLaBaseEtLAnnulationRien) {
  TDossierTemporaire racine;
  // The record's relative "quellar/" names this folder once joined to the root set below.
  std::filesystem::create_directories(racine.Chemin() + "/quellar");
  TParametresBase& parametres = ContextePlanning().Parametres;
  parametres.RacineDossiers = racine.Chemin();
  TypeParametresExportAutoQuellar depart;
  depart.Repertoire.Affecter("quellar/");
  depart.Moment = 3;
  depart.Frequence = 6;
  parametres.ExportAuto = depart;
  TServicesCommandesFenetre services;
  TCommandesBase commandes(*application, services);

  {
    // The inner block ends this helper before the next one is armed, so a search still pending
    // cannot act on the second dialog.
    TGesteDialogue annuler([](TFicheExportationAutoQuellar& f) {
      f.CheckBoxActiver->OnClick(*f.CheckBoxActiver);
      f.BtnFermer->OnClick(*f.BtnFermer);
    });
    commandes.Executer(TCommandeBase::ParametresExport, "ADM");
    EXPECT_TRUE(annuler.vu);
    EXPECT_TRUE(parametres.ExportAuto.Egal(depart));
  }
  TGesteDialogue valider([](TFicheExportationAutoQuellar& f) {
    // The state is set before the handler is called, so the handler finds the box checked.
    f.CheckBoxActiver->SetChecked(true);
    f.CheckBoxActiver->OnClick(*f.CheckBoxActiver);
    f.BtnValider->OnClick(*f.BtnValider);
  });
  EXPECT_TRUE(commandes.Executer(TCommandeBase::ParametresExport, "ADM")) << Journal();
  EXPECT_TRUE(valider.vu);
  EXPECT_TRUE(parametres.ExportAuto.Actif);
  // The gesture touched only the check box, so 3, 6 and "quellar/" must come through the dialog
  // unchanged.
  EXPECT_EQ(parametres.ExportAuto.Moment, 3);
  EXPECT_EQ(parametres.ExportAuto.Frequence, 6);
  EXPECT_EQ(parametres.ExportAuto.Repertoire.Vue(), "quellar/");
  // `parametres` refers to the planning context's own record, hence the return to default values;
  // a failed EXPECT does not skip this line.
  parametres.ExportAuto = TypeParametresExportAutoQuellar{};
}

}  // namespace
