#pragma once
// The assignments: on the left the server profiles the opening user
// administers; on the right, for the one chosen, every group followed by
// its users on that profile. A user row dragged onto a group row moves the
// user to that group; a click on a group opens the chooser of users to add;
// a user row dragged out of the list withdraws the user from the profile.
#include <functional>
#include <memory>

#include "app/admin/Affectations.h"
#include "app/window/ecrans/CadreAdministration.h"

class TFicheListesAffectationUtilisateurs : public TCadreAdministration {
 public:
  TFicheListesAffectationUtilisateurs(QWidget* parent, TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                      TSVbsSkinData* skin = nullptr);
  ~TFicheListesAffectationUtilisateurs() override;

  TModeleAffectations& Modele() { return *modele_; }
  void Actualiser() override;

  TSVSkinPanelTitre* TitreListeProfils = nullptr;
  TSVSkinListe* ListeProfilsServeur = nullptr;
  // The users chooser window over the list (the host's): true when validated.
  std::function<bool(TModeleChoixUtilisateursGroupe& choix, QWidget& dessus)> ChoisirUtilisateursGroupe;
  // The data rows (from 0) under the last press and release, -1 outside.
  std::int32_t LigneDepart = -1, LigneArrivee = -1;

 protected:
  void DisposerCadre() override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void PeindreLigne(QPainter& p, std::int32_t ligne, const QRect& r, std::int32_t colonne);
  std::int32_t LigneSouris(QPoint p);
  void Relacher(QPoint p);

  std::unique_ptr<TModeleAffectations> modele_;
};
