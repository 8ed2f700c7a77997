#pragma once
// The user groups: on the left the groups by name with their kind (the
// creation row makes one by its name, a double click renames it or switches
// it between modification and consultation, a row dragged out deletes it);
// on the right, for the one selected group, its rights by category, one
// check box per right, and its automatic disconnection after a delay typed
// in minutes.
#include <QLabel>

#include <map>
#include <vector>
#include <memory>

#include "app/admin/ProfilsUtilisateurs.h"
#include "app/window/ecrans/CadreAdministration.h"

class TSVSkinCheckBox;
class TSVSkinGroupBox;
class TSVbsSkinPanelEdit;

class TFicheProfilsUtilisateurs : public TCadreAdministration {
 public:
  TFicheProfilsUtilisateurs(QWidget* parent, TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                            TSVbsSkinData* skin = nullptr);
  ~TFicheProfilsUtilisateurs() override;

  TModeleProfilsUtilisateurs& Modele() { return *modele_; }
  void Actualiser() override;
  bool Existe(std::int32_t numero) override;

  TSVSkinPanelTitre* PanelTitreAutorisations = nullptr;
  QWidget* PanelDetailsAutorisations = nullptr;
  TSVSkinListe* ListeCategorie = nullptr;
  TSVSkinGroupBox* GBDeconnexionAutomatique = nullptr;
  TSVSkinCheckBox* CBDeconnexionAutomatique = nullptr;
  TSVbsSkinPanelEdit* EditDelaiDeconnexion = nullptr;
  QLabel* LabelFinDeconnexionAutomatique = nullptr;
  // The rights group box shown, null when none.
  TSVSkinGroupBox* BoiteVisible();
  // A check box by its name in the group box of a kind's category.
  TSVSkinCheckBox* CaseACocher(bool consultation, std::int32_t categorie, const char* nom);
  // The delay's entry (a click on its edit).
  void SaisirDelai();

 protected:
  void DisposerCadre() override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Remplir();
  void SelectionnerGroupes();
  void MontrerCategorie();
  void PlacerContenu(QWidget& boite);
  const std::array<TModeleProfilsUtilisateurs::TCategorie, 7>& Categories() const;
  bool Consultation() const;

  std::unique_ptr<TModeleProfilsUtilisateurs> modele_;
  // (consultation, category) -> its group box.
  std::map<std::pair<bool, std::int32_t>, TSVSkinGroupBox*> boites_;
  // Each group box's headings, check boxes and notes, in their order.
  std::map<QWidget*, std::vector<QWidget*>> contenus_;
  bool remplissage_ = false;
};
