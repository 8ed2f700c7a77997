// The base commands' services with their windows: the mail settings command
// and the backup settings command each show their window, and the window's
// "Annuler" / "Fermer" ends the command without storing anything new; every
// services window renders in the gallery.
#include "services/window/ServicesCommandesFenetre.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "OutilsServices.h"
#include "database/translation/ChangementDeLangue.h"
#include "services/window/DialogueParametresInternet.h"
#include "services/window/FicheArchivageEtSauvegarde.h"
#include "services/window/GalerieServices.h"
#include "platform/ui/Galerie.h"
#include "support/DossierTemporaire.h"
#include "ui/kit/InstallationKit.h"
#include "ui/skin/BoutonSkin.h"

namespace {

using namespace essai_services;

// Presses a button of the first shown window of class F once one is up,
// looking again at each turn of the loop until then.
template <class F>
class TFermeture {
 public:
  explicit TFermeture(std::function<TSVbsSkinButton*(F&)> bouton) : bouton_(std::move(bouton)) { Armer(); }
  bool vu = false;

 private:
  void Armer() {
    QTimer::singleShot(10, &garde_, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<F*>(w); f && f->isVisible()) {
          vu = true;
          TSVbsSkinButton* b = bouton_(*f);
          b->OnClick(*b);
          return;
        }
      Armer();
    });
  }
  std::function<TSVbsSkinButton*(F&)> bouton_;
  QObject garde_;
};

class ServicesFenetre : public BaseServices {
 protected:
  ServicesFenetre() {
    static const bool francais =
        TListeNotifiables::ChangerModule(VR_SOURCE_DIR "/data/langues/Francais.xml", String(), nullptr);
    EXPECT_TRUE(francais);
    DemarrerKit();
  }
  ~ServicesFenetre() override { TerminerKit(); }
  TRegistreTemporaire registre;
};

TEST_F(ServicesFenetre, LesCommandesMontrentLeursFenetresEtLAnnulationNeStockeRien) {
  TServicesCommandesFenetre services;
  {
    TFermeture<TFicheParametresInternet> annuler([](TFicheParametresInternet& f) { return f.BtnAnnuler; });
    EXPECT_FALSE(services.ParametrerMessagerie());
    EXPECT_TRUE(annuler.vu);
  }
  TypeParametresInternet lus;
  LireParametresInternet(lus);
  EXPECT_FALSE(lus.Renseigne);

  const TypeParametresSauvegarde avant = planning->Parametres.Sauvegarde;
  TFermeture<TFicheArchivageEtSauvegarde> fermer([](TFicheArchivageEtSauvegarde& f) { return f.OkButton; });
  services.ParametrerSauvegardes();
  EXPECT_TRUE(fermer.vu);
  EXPECT_TRUE(planning->Parametres.Sauvegarde.Egal(avant));
}

TEST_F(ServicesFenetre, ChaqueFenetreDesServicesSeRendDansLaGalerie) {
  EnregistrerEcransServices();
  TDossierTemporaire sortie;
  EXPECT_EQ(RendreGalerie(sortie.Chemin()), std::vector<String>{});
  for (const char* nom : {"services-exportation-auto", "services-parametres-internet", "services-envoi-assistance",
                          "services-archivage-sauvegarde"})
    EXPECT_TRUE(std::filesystem::exists(sortie.Chemin() + "/" + nom + ".png")) << nom;
}

}  // namespace
