#pragma once
// The window of the clients connected to the data server: one row per
// client with its kind, station, code, user, state, number and time
// connected; the selected clients disconnected after one confirmation, or
// sent a text typed in the memo window. The rows are the data server's table
// read again at each refresh (the main window refreshes this window when the
// clients change); a row is found again by its connection number, never
// kept across a box.
#include <memory>

#include "app/admin/UtilisateursConnectes.h"
#include "app/window/ecrans/Actualisable.h"
#include "ui/skin/FicheModaleArrondie.h"

class TSVSkinListe;
class TSVbsSkinButton;
class TZytStringList;

class TFormListeUtilisateursConnectes : public TFicheModaleArrondie, public IActualisable {
 public:
  TFormListeUtilisateursConnectes(TSvServeur& serveur, TBaseUtilisateurs& base);
  ~TFormListeUtilisateursConnectes() override;

  void Actualiser() override;

  TModeleUtilisateursConnectes& Modele() { return *modele_; }
  TSVSkinListe& ListeConnexions() { return *liste_; }
  TZytStringList& Liste();
  TSVbsSkinButton& BtnDeconnecter() { return *deconnecter_; }
  TSVbsSkinButton& BtnEnvoyerMessage() { return *envoyer_; }
  TSVbsSkinButton& OkButton() { return *ok_; }
  // Rows painted since the window was made (a row counts once per paint).
  std::int64_t LignesPeintes() const { return lignesPeintes_; }

  void Deconnecter();
  void EnvoyerMessage();

 private:
  void SelectionChangee();
  void Peindre(QPainter& p, std::int32_t colonne, std::int32_t ligne, const QRect& r, bool selectionnee);

  std::unique_ptr<TModeleUtilisateursConnectes> modele_;
  TSVSkinListe* liste_ = nullptr;
  TSVbsSkinButton* deconnecter_ = nullptr;
  TSVbsSkinButton* envoyer_ = nullptr;
  TSVbsSkinButton* ok_ = nullptr;
  std::int64_t lignesPeintes_ = 0;
  std::int32_t derniereLignePeinte_ = -1;
  bool detruite_ = false;
};
