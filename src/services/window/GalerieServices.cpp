#include "services/window/GalerieServices.h"

#include "platform/ui/Galerie.h"
#include "services/window/DialogueParametresInternet.h"
#include "services/window/FicheExportationAutoQuellar.h"

namespace {

std::unique_ptr<QWidget> EcranExportationAuto() {
  TypeParametresExportAutoQuellar p;
  p.Repertoire.Affecter("quellar/");
  p.Actif = true;
  p.Moment = 2;
  p.Heure = 18.5 / 24;
  auto fiche = TSVCustomFormArrondie::Creer<TFicheExportationAutoQuellar>();
  fiche->ChargerParametres(p);
  return fiche;
}

std::unique_ptr<QWidget> EcranParametresInternet() {
  TypeParametresInternet p;
  p.Renseigne = true;
  p.NomServeur = "127.0.0.1";
  p.PortIpServeur = 2525;
  p.AdresseExpediteur = "lycee@exemple.test";
  auto fiche = TSVCustomFormArrondie::Creer<TFicheParametresInternet>();
  fiche->RemplirSaisie(p);
  return fiche;
}

}  // namespace

void EnregistrerEcransServices() {
  EnregistrerEcran("services-exportation-auto", EcranExportationAuto);
  EnregistrerEcran("services-parametres-internet", EcranParametresInternet);
}
