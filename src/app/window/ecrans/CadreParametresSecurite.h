#pragma once
// The security settings: the level on a slider with its description, the
// privileged addresses, the controlled addresses managed by prohibition or
// by authorisation, and the filtering of the web applications with their
// address lists and rules. Each address list enters a range in its creation
// row, from then to, and deletes one dragged out. Every change is applied at
// once by the model; there is no validation button.
#include <QLabel>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/admin/ParametresSecuriteEcran.h"
#include "app/window/ecrans/CadreAdministration.h"

class TSVSkinCheckBox;
class TSVSkinCheckBoxGroupBox;
class TSVSkinGroupBox;
class TSVSkinPuceTitre;
class TSVSkinRadioButton;
class TSVbsSkinSlider;

class TFicheParametreSecuriteClientServeur : public TCadreAdministration {
 public:
  // `apresApplication`: what the main window does after each change (its
  // connection-recording timer).
  TFicheParametreSecuriteClientServeur(QWidget* parent, TClassParametreSecuriteClientServeur& parametres,
                                       std::function<void()> apresApplication, TSVbsSkinData* skin = nullptr);
  ~TFicheParametreSecuriteClientServeur() override;

  TModeleParametreSecurite& Modele() { return *modele_; }
  void Actualiser() override {}

  TSVSkinGroupBox* GroupBoxNiveauSecurite = nullptr;
  TSVbsSkinSlider* TrackBarNiveauSecurite = nullptr;
  std::array<QLabel*, 4> PanneauxNiveau{};  // ZytPanelTexteNiveauDesactive ... Eleve
  QLabel* LabelTitreTexteNiveauSecurite = nullptr;
  QLabel* LabelProtectionDesIdentifiants = nullptr;
  QLabel* LabeljournalisationSaturation = nullptr;
  QLabel* LabelLimitationDuNombreDeTentative = nullptr;
  TSVSkinGroupBox* GroupBoxPrivilegiees = nullptr;
  TSVSkinGroupBox* GroupBoxAddressesControlees = nullptr;
  TSVSkinRadioButton* RadioButtonadresseinterdiction = nullptr;
  TSVSkinRadioButton* RadioButtonadresseautorisation = nullptr;
  TSVSkinCheckBoxGroupBox* GroupBoxadressevardellonet = nullptr;
  TSVSkinCheckBoxGroupBox* GroupBoxAdresseServeur = nullptr;
  // The rule check boxes in the order of the model's rules.
  std::array<TSVSkinCheckBox*, 5> CasesRegles{};

  // An address list: its skinned list and the kind it shows now.
  struct TListeAdresses {
    TSVSkinListe* Liste = nullptr;
    std::int32_t Genre = 0;
  };
  // Privileged, controlled, web front end, servers, web service.
  std::array<TListeAdresses, 5> Listes;
  TListeAdresses& ListeControlee() { return Listes[1]; }
  TListeAdresses& ListeWeb() { return Listes[2]; }

  // The lists, the enabled states and the level's description as the model
  // has them.
  void MettreAJour();

 protected:
  void DisposerCadre() override;

 private:
  TSVSkinListe* CreerListe(QWidget* parent, std::size_t rang, std::int32_t genre);
  void ChangerNiveau();

  std::unique_ptr<TModeleParametreSecurite> modele_;
  bool chargement_ = true;
};
