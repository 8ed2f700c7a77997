#pragma once
// The security summary: a snapshot of the client addresses the data
// server's watch has seen (last contact, address, black-listed, suspensions)
// sorted by the column under the list's one sort cursor, the times of the
// last presence-request floods, and the reminder of the level. The snapshot
// changes only when "Rafraichir" is pressed.
#include <QLabel>

#include <memory>

#include "app/admin/PanneauSecurite.h"
#include "app/window/ecrans/CadreAdministration.h"

class TFichePanneauControleSecuriteClientServeur : public TCadreAdministration {
 public:
  TFichePanneauControleSecuriteClientServeur(QWidget* parent, const TClassParametreSecuriteClientServeur& parametres,
                                             TSVbsSkinData* skin = nullptr);
  ~TFichePanneauControleSecuriteClientServeur() override;

  TModelePanneauControleSecurite& Modele() { return *modele_; }
  // The reminder texts of the level read at creation.
  void Actualiser() override;

  QLabel* LabelIPPosteConnecte = nullptr;
  TSVbsSkinButton* ZytSpeedButtonRafraichir = nullptr;
  TSVSkinPanelTitre* Labeltitredernieresaturation = nullptr;
  TSVSkinListe* ZytStringListSaturation = nullptr;
  QLabel* LabelRappelNiveauSecurite = nullptr;

  // The addresses in the order of the rows.
  const std::vector<TModelePanneauControleSecurite::TAdresse>& AdressesAffichees() const { return adresses_; }
  // The address list again, in the order of its sort cursor.
  void Reconstruire();

 protected:
  void DisposerCadre() override;

 private:
  std::unique_ptr<TModelePanneauControleSecurite> modele_;
  std::vector<TModelePanneauControleSecurite::TAdresse> adresses_;
  std::vector<TDateTime> saturations_;
  bool reconstruction_ = false;
};
