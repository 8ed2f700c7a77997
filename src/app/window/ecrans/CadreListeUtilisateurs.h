#pragma once
// The users list: one row per user in code order (never the guest), the
// creation row makes a user by its code; a double click edits the code, the
// name or the password in place, or toggles the potential administrator and
// whether the user may change his password; a row dragged out deletes him.
// After a value typed where it was empty, the entry goes down the same
// column to the next user who lacks it.
#include <memory>

#include "app/admin/ListeUtilisateurs.h"
#include "app/window/ecrans/CadreAdministration.h"

class TFicheListeUtilisateurs : public TCadreAdministration {
 public:
  TFicheListeUtilisateurs(QWidget* parent, TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                          TSVbsSkinData* skin = nullptr);
  ~TFicheListeUtilisateurs() override;

  TModeleListeUtilisateurs& Modele() { return *modele_; }
  void Actualiser() override;
  bool Existe(std::int32_t numero) override;

 protected:
  void DisposerCadre() override;

 private:
  void Peindre(QPainter& p, TModeleListeUtilisateurs::TColonne colonne, std::int32_t ligne, const QRect& r,
               bool selectionnee);
  // The entry of a code, name or password in the cell; `continuer` when a
  // value was typed where there was none.
  void Saisir(TModeleListeUtilisateurs::TColonne colonne, std::int32_t ligne, TListCoord cellule,
              TypeToucheDeValidation& touche, bool& continuer);
  std::int32_t LigneDuNumero(std::int32_t numero);

  std::unique_ptr<TModeleListeUtilisateurs> modele_;
};
